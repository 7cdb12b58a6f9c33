// The data files the build lays beside the program, read back the way the game reads them: every
// font, palette, image set, menu, still, string, key table, bitmap, icon and dialog the code asks
// for is there and is what its users expect. And the asset tool, run with the build's own
// commands, writes the same bytes every time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_chat.h"
#include "gamelib/gfx_art_fixture.h"
#include "gamelib/res/string_tables.h"
#include "gamelib/text/fonts.h"
#include "platform/accelerators.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/program_resources.h"
#include "presentation/dialog_drawing.h"
#include "presentation/game_library.h"
#include "presentation/main_window.h"
#include "presentation/text_output.h"
#include "run_program.h"
#include "support/temp_folder.h"
#include "tools/font_writer.h"
#include "tools/program_resource_writer.h"

namespace built_data_manifest_test {

const std::string kGameFolder = KESTRANE_BINARY_DIR "/game";
const std::string kMainLibrary = kGameFolder + "/kestkav.cam";
const std::string kCinematics = kGameFolder + "/gamedata/KESTRANE/kestcine.cam";
const std::string kProgramResources = kGameFolder + "/kestrane.res";
const std::string kAssets = KESTRANE_SOURCE_DIR "/assets";

constexpr uint32_t Code(const char* id) { return KVLibCode(id[0], id[1], id[2], id[3]); }

// The ids below are the ones the code names.
static_assert(Code("SM09") == kSmallStaticFontID && Code("KS02") == kLargeStaticFontID);

enum class Kind { kFont, kPalette, kImageSet, kMenu, kStill, kStrings, kAccelerators, kBitmap, kIcon, kDialog };

// One resource the game asks for. `number` is the set, table or resource number where the kind
// has one; `w` and `h` the size its users lay out for (0: not fixed); `count` the frames, items
// or entries it must hold (0: not fixed).
struct Entry {
  Kind kind;
  const char* id;
  uint32_t number;
  int w, h;
  int count;
};

const Entry kManifest[] = {
    // The static fonts start-up puts in the text slots, and the message box's own two.
    {Kind::kFont, "SM09", 0, 0, 0, 0},
    {Kind::kFont, "KS02", 0, 0, 0, 0},
    {Kind::kFont, "MN12", 0, 0, 0, 0},
    {Kind::kFont, "MB14", 0, 0, 0, 0},
    // The tooltips', the menus' and the message box's palettes.
    {Kind::kPalette, "TTIP", 0, 0, 0, 256},
    {Kind::kPalette, "MENU", 0, 0, 0, 256},
    {Kind::kPalette, "MBOX", 0, 0, 0, 256},
    {Kind::kPalette, "RLND", 0, 0, 0, 256},
    // The start background's: the colours of its picture.
    {Kind::kPalette, "D009", 0, 0, 0, 256},
    // The game's pointer: an animated set.
    {Kind::kImageSet, "CRSR", 1000, 0, 0, 4},
    // The message box: its template, string table, font, palette and picture.
    {Kind::kMenu, "D003", 0, 380, 220, 7},
    // The cinematics library's cards.
    {Kind::kStill, "I000", 0, 640, 480, 0},
    {Kind::kStill, "I001", 0, 640, 480, 0},
    {Kind::kStill, "I002", 0, 640, 480, 0},
    {Kind::kStill, "I003", 0, 640, 480, 0},
    {Kind::kStill, "I004", 0, 640, 480, 0},
    {Kind::kStill, "I005", 0, 640, 480, 0},
    // The program's resources.
    {Kind::kStrings, "computer players' special events", 0, 0, 0, 0},
    {Kind::kAccelerators, "main window keys", 400, 0, 0, 0},
    {Kind::kBitmap, "dialog paper", 2, 128, 64, 8},
    {Kind::kBitmap, "button grey", 55, 8, 8, 8},
    {Kind::kIcon, "program icon", 3, 32, 32, 0},
    {Kind::kIcon, "small icon", 4, 16, 16, 0},
    {Kind::kDialog, "player name", 100, 300, 120, 4},
};

// The message box shows picture part 9000 + the number its caller passes; callers pass 0 to 20.
constexpr uint32_t kFirstBoxPicture = 9000;
constexpr uint32_t kLastBoxPicture = 9020;
constexpr int kBoxPictureSide = 48;

class BuiltData : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    StartInMemory(8);
    ASSERT_EQ(InitGLFont(40, 40), 1);  // after the library manager, which empties the translators
    InitGLPict(0);
    mainLib_ = AddKvLibDesciptor(kMainLibrary.c_str());
    ASSERT_NE(mainLib_, nullptr) << "the build writes " << kMainLibrary;
    cineLib_ = AddKvLibDesciptor(kCinematics.c_str());
    ASSERT_NE(cineLib_, nullptr) << "the build writes " << kCinematics;
    std::string why;
    ASSERT_TRUE(plat::LoadProgramResourceFile(kProgramResources, &why)) << why;
    ASSERT_TRUE(ReadFontList(kAssets + "/fonts.txt", &fonts_, &why)) << why;
  }
  void TearDown() override {
    plat::ResetProgramResources();
    FSetFont(nullptr);
    ShutdownGLFont();
    ArtTest::TearDown();
  }

  void CheckFont(const Entry& e) {
    int size = 0;
    for (const FontListEntry& f : fonts_)
      if (f.id == Code(e.id)) size = f.pixelSize;
    ASSERT_GT(size, 0) << "listed in assets/fonts.txt";
    MPHandle h = LoadCountedResource(kResFont, Code(e.id));
    ASSERT_NE(h, nullptr);
    FSetFont(h);
    ASSERT_EQ(FGetFont(), h) << "fits the glyph buffers the game sets up";
    EXPECT_EQ(_FFirstChar, 32);
    EXPECT_EQ(_FLastChar, 255);
    FFontInfoRec info{};
    FGetFontInfo(&info);
    EXPECT_GE(info.ascent + info.descent, size);
    EXPECT_LE(info.ascent + info.descent, 2 * size);
    // Every letter of a box's text has a glyph of some width.
    for (char ch : std::string("Exit Game? 0123456789")) EXPECT_GT(FCharWidth(static_cast<uint8_t>(ch)), 0) << ch;
    FSetFont(nullptr);
    ReleaseResource(h);
  }

  void CheckPalette(const Entry& e) {
    MPHandle h = LoadCountedResource(kResPalette, Code(e.id));
    ASSERT_NE(h, nullptr);
    const auto* pal = static_cast<const KVPalette*>(LockMPHandle(h, 1));
    ASSERT_EQ(pal->colorCount, e.count);
    const KVRGB* c = KVPaletteEntries(const_cast<KVPalette*>(pal));
    // The static colours (0-9, 246-255) are the same in every palette: the box's pictures and
    // the pointer are drawn in them over any screen.
    std::vector<uint32_t> statics;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255})
      statics.push_back(uint32_t{c[i].red} << 16 | uint32_t{c[i].green} << 8 | c[i].blue);
    EXPECT_EQ(statics.front(), 0u) << "black";
    EXPECT_EQ(statics.back(), 0xFFFFFFu) << "white";
    if (staticColours_.empty()) staticColours_ = statics;
    EXPECT_EQ(statics, staticColours_) << "the static colours differ from the first palette's";
    LockMPHandle(h, 0);
    ReleaseResource(h);
  }

  void CheckImageSet(const Entry& e) {
    MPHandle h = LoadCountedResource(kResImageSet, Code(e.id));
    ASSERT_NE(h, nullptr);
    auto* image = static_cast<ImageDef*>(LockMPHandle(h, 1));
    ImageSetDef* set = ImgGetSetDef(image, e.number);
    ASSERT_NE(set, nullptr);
    EXPECT_GT(ImgSetAnimBaseRate(set), 0) << "animated";
    ImageFrameListHeader* list = ImgGetFrameList(image, e.number, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImgFrameListFrames(list), e.count);
    for (int frame = 0; frame < ImgFrameListFrames(list); ++frame) {
      RECT r{};
      ASSERT_EQ(ImgGetRect(image, e.number, 0, frame, &r), 1) << frame;
      EXPECT_GT(r.right - r.left, 0) << frame;
      EXPECT_GT(r.bottom - r.top, 0) << frame;
      EXPECT_NE(ImgGetTileEx(image, e.number, 0, frame), nullptr) << frame;
    }
    LockMPHandle(h, 0);
    ReleaseResource(h);
  }

  void CheckMenu(const Entry& e) {
    // The template's own strings, in the table of the same id.
    MPHandle table = LoadKVStrTbl(nullptr, Code(e.id));
    ASSERT_NE(table, nullptr) << "STRT";
    std::set<std::string> strings;
    for (int i = 0; const char* s = GetKVStrPtr(table, 0, i); ++i) strings.insert(s);
    UnloadKVStrTbl(table);
    for (const char* label : {"OK", "Cancel", "Help"}) EXPECT_EQ(strings.count(label), 1u) << label;

    MPHandle hMenu = GetSMenu(nullptr, Code(e.id));
    ASSERT_NE(hMenu, nullptr);
    auto* menu = static_cast<SMenu*>(LockMPHandle(hMenu, 1));
    EXPECT_EQ(menu->itemCount, e.count);
    EXPECT_EQ(menu->width, e.w);
    EXPECT_EQ(menu->height, e.h);
    EXPECT_NE(menu->menuFont, nullptr) << "MN12";
    EXPECT_NE(menu->hPalette, nullptr) << "MBOX";
    const std::map<int, const char*> buttons = {{3, "OK"}, {4, "Cancel"}, {5, "Help"}};
    for (const auto& [id, label] : buttons) {
      SMenuItem* item = FindSMenuItemID(menu, id);
      ASSERT_NE(item, nullptr) << id;
      EXPECT_STREQ(item->itemText, label);
    }
    for (int id : {1, 6, 7}) EXPECT_NE(FindSMenuItemID(menu, id), nullptr) << id;
    EXPECT_NE(FindSMenuItemID(menu, 6)->itemFont, nullptr) << "the title's MB14";
    SMenuItem* picture = FindSMenuItemID(menu, 2);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->itemArt, nullptr) << "MPIC";
    EXPECT_EQ(picture->part, static_cast<int32_t>(kFirstBoxPicture));
    const uint32_t art = picture->artID;
    LockMPHandle(hMenu, 0);
    DisposeSMenu(hMenu);

    // Every picture a box can be opened with, one tile of the picture item's size each.
    MPHandle h = LoadCountedResource(kResImageSet, art);
    ASSERT_NE(h, nullptr);
    auto* image = static_cast<ImageDef*>(LockMPHandle(h, 1));
    for (uint32_t part = kFirstBoxPicture; part <= kLastBoxPicture; ++part) {
      SCOPED_TRACE(part);
      RECT r{};
      ASSERT_EQ(ImgGetRect(image, part, 0, 0, &r), 1);
      EXPECT_EQ(r.right - r.left, kBoxPictureSide);
      EXPECT_EQ(r.bottom - r.top, kBoxPictureSide);
      EXPECT_NE(ImgGetTileEx(image, part, 0, 0), nullptr);
    }
    LockMPHandle(h, 0);
    ReleaseResource(h);
  }

  void CheckStill(const Entry& e) {
    auto* pict = static_cast<Offport*>(GetKvLibDataHandleEx(cineLib_, PICT_TYPE_CODE,
                                                                 static_cast<intptr_t>(Code(e.id)), 0, 0));
    ASSERT_NE(pict, nullptr);
    EXPECT_EQ(pict->width, e.w);
    EXPECT_EQ(pict->height, e.h);
    EXPECT_EQ(pict->depth, 8);
    KVRGB entries[256];
    EXPECT_GT(ReadKVPaletteEntries(pict->palette, entries), 0) << "its own colours";
    // Not left blank.
    std::set<uint8_t> used(pict->base, pict->base + static_cast<size_t>(pict->rowBytes) * pict->height);
    EXPECT_GE(used.size(), 8u);
    // The main library holds no stills: the game must find them in the cinematics library.
    EXPECT_EQ(GetKvLibDataHandleEx(mainLib_, PICT_TYPE_CODE, static_cast<intptr_t>(Code(e.id)), 0, 0), nullptr);
  }

  // Every string number the computer players' table names, each a format that fits its event;
  // and the program's string table holds nothing else.
  static void CheckStrings() {
    std::set<uint32_t> asked;
    for (int race = 0; race < CHAT_RACES; ++race)
      for (int event = 0; event < TOTAL_AI_EVENTS; ++event)
        for (int variant = 0; variant < 3; ++variant) {
          const uint32_t n = aiSpecialText[race][event][variant];
          SCOPED_TRACE(n);
          asked.insert(n);
          char text[MAX_SPECIAL_TEXT + 1];
          const int length = plat::LoadStringA(0, n, text, sizeof text);
          ASSERT_GT(length, 0);
          EXPECT_LT(length, MAX_SPECIAL_TEXT) << "cut by the game's buffer";
          EXPECT_EQ(SpecialTextFits(event, text), 1) << text;
        }
    std::vector<ProgramResourceEntry> compiled;
    std::string why;
    ASSERT_TRUE(CompileProgramText(ReadWholeFile(kAssets + "/program/program.txt"), "program.txt", &compiled, &why)) << why;
    std::set<uint32_t> held;
    for (const ProgramResourceEntry& r : compiled)
      if (r.type == plat::RT_STRING) held.insert(r.id);
    EXPECT_EQ(held, asked);
  }

  // Table 400 is the main window's command table, key for key and in its order.
  static void CheckAccelerators(const Entry& e) {
    plat::HACCEL table = plat::LoadAcceleratorsA(0, plat::MAKEINTRESOURCEA(e.number));
    ASSERT_NE(table, nullptr);
    std::vector<plat::ACCEL> got(static_cast<size_t>(plat::CopyAcceleratorTableA(table, nullptr, 0)));
    plat::CopyAcceleratorTableA(table, got.data(), static_cast<int>(got.size()));
    const std::span<const MainWndCommandRow> rows = MainWndCommandTable();
    ASSERT_EQ(got.size(), rows.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(rows[i].command);
      EXPECT_EQ(got[i].fVirt, rows[i].keyFlags);
      EXPECT_EQ(got[i].key, rows[i].key);
      EXPECT_EQ(got[i].cmd, rows[i].command);
    }
  }

  // As a bitmap of its own (8 bits, its colours) and as the game loads it for the screen.
  void CheckBitmap(const Entry& e) {
    plat::HBITMAP own = plat::LoadBitmapA(0, plat::MAKEINTRESOURCEA(e.number));
    ASSERT_NE(own, nullptr);
    plat::BITMAP b{};
    ASSERT_GT(plat::GetObjectA(own, sizeof b, &b), 0);
    EXPECT_EQ(b.bmWidth, e.w);
    EXPECT_EQ(b.bmHeight, e.h);
    EXPECT_EQ(b.bmBitsPixel, e.count);
    plat::DeleteObject(own);
    plat::HBITMAP screen = LoadDIB(window, static_cast<int>(e.number));
    ASSERT_NE(screen, nullptr);
    ASSERT_GT(plat::GetObjectA(screen, sizeof b, &b), 0);
    EXPECT_EQ(b.bmWidth, e.w);
    EXPECT_EQ(b.bmHeight, e.h);
    plat::DeleteObject(screen);
  }

  static void CheckIcon(const Entry& e) {
    const plat::HICON icon = plat::LoadIconA(0, plat::MAKEINTRESOURCEA(e.number));
    ASSERT_NE(icon, 0);
    const std::span<const uint8_t> dib = plat::IconImage(icon);
    std::string why;
    ASSERT_TRUE(plat::CheckPackedDib(dib, &why)) << why;
    plat::BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biWidth, e.w);
    EXPECT_EQ(h.biHeight, e.h);
  }

  // The player-name dialog: centred where the intro window puts it, the name in edit 14, OK the
  // default button, and Cancel.
  static void CheckDialog(const Entry& e) {
    plat::DialogTemplate d;
    ASSERT_TRUE(plat::FindDialogTemplate(plat::MAKEINTRESOURCEA(e.number), &d));
    EXPECT_EQ(d.cx, e.w);
    EXPECT_EQ(d.cy, e.h);
    EXPECT_EQ(d.x, (640 - e.w) / 2);
    EXPECT_EQ(d.y, 93);
    ASSERT_EQ(static_cast<int>(d.items.size()), e.count);
    int found = 0;
    for (const plat::DialogItemTemplate& c : d.items) {
      if (c.id == 14) found += c.className == "EDIT" && (c.style & plat::WS_TABSTOP) != 0;
      if (c.id == plat::IDOK)
        found += c.className == "BUTTON" && (c.style & plat::BS_TYPEMASK) == plat::BS_DEFPUSHBUTTON;
      if (c.id == plat::IDCANCEL) found += c.className == "BUTTON";
    }
    EXPECT_EQ(found, 3);
  }

  MPHandle mainLib_ = nullptr;
  MPHandle cineLib_ = nullptr;
  std::vector<FontListEntry> fonts_;
  std::vector<uint32_t> staticColours_;
};

TEST_F(BuiltData, EveryResourceTheGameAsksForLoadsAndFitsItsUse) {
  for (const Entry& e : kManifest) {
    SCOPED_TRACE(e.id);
    switch (e.kind) {
      case Kind::kFont: CheckFont(e); break;
      case Kind::kPalette: CheckPalette(e); break;
      case Kind::kImageSet: CheckImageSet(e); break;
      case Kind::kMenu: CheckMenu(e); break;
      case Kind::kStill: CheckStill(e); break;
      case Kind::kStrings: CheckStrings(); break;
      case Kind::kAccelerators: CheckAccelerators(e); break;
      case Kind::kBitmap: CheckBitmap(e); break;
      case Kind::kIcon: CheckIcon(e); break;
      case Kind::kDialog: CheckDialog(e); break;
    }
  }
}

// The build's three commands (the custom commands in CMakeLists.txt), each writing its file to
// the same place under `root` as the build does under its own folder.
struct BuildStep {
  std::string file;  // under the game folder
  std::vector<std::string> args;
};

// The library's arguments as the build passes them to kasset (the build writes them out, one a
// line), after the library command and its output file.
std::vector<std::string> LibraryArguments(const std::string& output) {
  std::vector<std::string> args = {"library", output};
  std::istringstream lines(ReadWholeFile(std::string(KESTRANE_BINARY_DIR) + "/kestkav_arguments.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) args.push_back(line);
  }
  return args;
}

std::vector<BuildStep> BuildSteps(const std::string& root) {
  const std::string game = root + "/game";
  return {
      {"kestkav.cam", LibraryArguments(game + "/kestkav.cam")},
      {"gamedata/KESTRANE/kestcine.cam",
       {"cinema", game + "/gamedata/KESTRANE/kestcine.cam", kAssets + "/stills.txt", kAssets + "/videos/INT1.txt",
        kAssets + "/videos/INT2.txt", kAssets + "/videos/GDEF.txt", kAssets + "/videos/GVIC.txt",
        kAssets + "/videos/CDEF.txt"}},
      {"kestrane.res",
       {"program", game + "/kestrane.res", "--source", kAssets + "/program/program.txt", "--source",
        kAssets + "/program/help.txt"}},
  };
}

// Where two files' bytes first differ ("" when they are the same), for a readable failure.
std::string Difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
         std::to_string(at);
}

// Run twice into two folders, the tool writes the same bytes both times, and the bytes the build
// laid beside the program: nothing of the time, the folder or the run leaks into the data.
TEST(BuiltDataFiles, KassetWritesTheBuildsFilesIdenticallyTwice) {
  TempFolder root;
  std::vector<std::vector<std::string>> runs;
  for (const char* run : {"one", "two"}) {
    SCOPED_TRACE(run);
    const std::string folder = root / run;
    std::filesystem::create_directories(folder + "/game/gamedata/KESTRANE");
    std::vector<std::string>& files = runs.emplace_back();
    for (const BuildStep& step : BuildSteps(folder)) {
      SCOPED_TRACE(step.file);
      std::vector<std::string> args = {KESTRANE_KASSET_PROGRAM};
      args.insert(args.end(), step.args.begin(), step.args.end());
      const ProgramRun ran = RunProgram(args, std::chrono::seconds(120));
      ASSERT_TRUE(ran.exited && ran.exitCode == 0) << ran.output;
      files.push_back(ReadWholeFile(folder + "/game/" + step.file));
      ASSERT_FALSE(files.back().empty());
    }
  }
  const std::vector<BuildStep> steps = BuildSteps(root / "one");
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].file);
    EXPECT_EQ(Difference(runs[0][i], runs[1][i]), "") << "the two runs";
    EXPECT_EQ(Difference(runs[0][i], ReadWholeFile(kGameFolder + "/" + steps[i].file)), "") << "the build's file";
  }
}
}  // namespace built_data_manifest_test
