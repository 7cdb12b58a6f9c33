// The program resources: the compiler's refusals, the same bytes from every run of the tool, and
// the built kestrane.res holding every resource the program asks for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/accelerators.h"
#include "platform/dialogs.h"
#include "platform/program_resources.h"
#include "support/temp_folder.h"
#include "tools/program_resource_writer.h"
#include "tools/run_program.h"

namespace program_resource_test {

using namespace plat;

// The directory macros are string literals, joined to the rest of each path at compile time.
const std::string kBuiltFile = KESTRANE_BINARY_DIR "/game/kestrane.res";
const std::string kSourceFile = KESTRANE_SOURCE_DIR "/assets/program/program.txt";
const std::string kHelpSourceFile = KESTRANE_SOURCE_DIR "/assets/program/help.txt";

// A file that cannot be opened gives an empty vector, not an error, so callers that compare two
// results must first check that one is not empty.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProgramResourceSource, MistakesAreRefusedWithTheirLine) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"STRING 1 \"unclosed", "src:1: a text without its closing quote"},
      {"# comment\n\nSTRING 70000 \"x\"", "src:3: an id is a number"},
      {"STRING 1 x", "src:1: expected STRING ID"},
      {"ACCELERATORS 5\nCtrl+Q 1\n", "END missing"},
      {"ACCELERATORS 5\nHyper+Q 1\nEND", "src:2: unknown key Hyper+Q"},
      {"ACCELERATORS 5\nCtrl+'q' 1\nEND", "src:2: a character key takes no Ctrl"},
      {"ACCELERATORS 5\nQ 70000\nEND", "src:2: a command is a number"},
      {"ACCELERATORS 5\nEND", "src:2: an accelerator table needs at least one key"},
      {"BITMAP 2 stone 8 8", "src:1: unknown recipe stone"},
      {"BITMAP 2 paper 0 8", "src:1: a size is 1 to 1024"},
      {"ICON 3 emblem 2000", "src:1: a size is 1 to 1024"},
      {"DIALOG 1 0 0 10 10 \"x\" WS_FANCY\nEND", "src:1: unknown style WS_FANCY"},
      {"DIALOG 1 0 0 10 10 \"x\"\nEDIT 3 0 0 -5 10 \"\"\nEND", "src:2: expected x, y, width and height"},
      {"DIALOG 1 0 0 10 10 \"x\"\nEDIT 3 0 0 5 10 noquote\nEND", "src:2: expected CLASS ID"},
      {"DIALOG 1 0 0 10 10\nEND", "src:1: expected DIALOG ID"},
      {"FROB 1", "src:1: unknown statement FROB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<ProgramResourceEntry> out;
    std::string error;
    EXPECT_FALSE(CompileProgramText(c.source, "src", &out, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Two resources of one type and id compile but make no file.
  std::vector<ProgramResourceEntry> twice;
  std::string error;
  ASSERT_TRUE(CompileProgramText("STRING 1 \"a\"\nSTRING 1 \"b\"\n", "src", &twice, &error)) << error;
  std::vector<uint8_t> image;
  EXPECT_FALSE(BuildProgramResourceFile(twice, &image, &error));
  EXPECT_NE(error.find("given twice"), std::string::npos) << error;
}

// Compiles one source holding all three kinds of resource and checks the results in source order:
// out[0] is the key table, out[1] the string and out[2] the dialog.
TEST(ProgramResourceSource, KeysStylesAndEscapesCompileToTheirValues) {
  std::vector<ProgramResourceEntry> out;
  std::string error;
  ASSERT_TRUE(CompileProgramText("ACCELERATORS 9\n Ctrl+Shift+F11 1\n Alt+PageDown 2\n '+' 3\n 7 4\nEND\n"
                                 "STRING 2 \"say \\\"hi\\\"\\\\\\tnow\"\n"
                                 "DIALOG 5 1 2 30 40 \"t\" 0x10|DS_CENTER\n"
                                 "  \"Custom\" -1 0 0 1 1 \"\" HIDDEN|WS_TABSTOP\n"
                                 "END\n",
                                 "src", &out, &error))
      << error;
  ASSERT_EQ(out.size(), 3u);
  // Each key takes six bytes: flags, a zero, the key and the command, the last two as
  // little-endian 16-bit numbers. A bare 7 is a virtual key, while a quoted '+' is a character and
  // has no flags. The last entry is not marked in any way.
  const std::vector<uint8_t> keys = {
      FVIRTKEY | FCONTROL | FSHIFT, 0, VK_F1 + 10, 0, 1, 0,  // Ctrl+Shift+F11
      FVIRTKEY | FALT, 0, VK_NEXT, 0, 2, 0,                  // Alt+PageDown
      0, 0, '+', 0, 3, 0,                                    // the character '+'
      FVIRTKEY, 0, '7', 0, 4, 0};
  EXPECT_EQ(out[0].type, RT_ACCELERATOR);
  EXPECT_EQ(out[0].bytes, keys);
  EXPECT_EQ(std::string(out[1].bytes.begin(), out[1].bytes.end()), "say \"hi\"\\\tnow");
  DialogTemplate d;
  ASSERT_TRUE(DecodeDialogTemplate(out[2].bytes, &d, &error)) << error;
  // The styles written in the source are added to the popup and visible bits that a dialog gets by
  // itself. Controls likewise start from WS_CHILD, and HIDDEN is the word that leaves out
  // WS_VISIBLE.
  EXPECT_EQ(d.style, WS_POPUP | WS_VISIBLE | 0x10u | DS_CENTER);
  ASSERT_EQ(d.items.size(), 1u);
  EXPECT_EQ(d.items[0].className, "Custom");
  EXPECT_EQ(d.items[0].style, WS_CHILD | WS_TABSTOP);  // HIDDEN: not visible
}

TEST(ProgramResourceFile, KassetWritesTheSameBytesEveryTimeAndTheBuildUsedThem) {
  TempFolder dir;
  std::vector<std::vector<uint8_t>> runs;
  for (const char* name : {"a.res", "b.res"}) {
    // Each run is a process of its own, so bytes that depended on memory addresses or leftover
    // state could show up as a difference between the two files.
    const ProgramRun run = RunProgram(
        {KESTRANE_KASSET_PROGRAM, "program", dir / name, "--source", kSourceFile, "--source", kHelpSourceFile});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
    runs.push_back(ReadAll(dir / name));
  }
  // Two unreadable files would compare equal as empty vectors, so this must hold before the
  // comparisons mean anything.
  ASSERT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
  // This holds only while the build makes its file from sources that give the same bytes as these
  // two, in this order. A source added to the build must be added to the command above as well.
  EXPECT_EQ(runs[0], ReadAll(kBuiltFile));
  // A bad source fails with its line, and usage mistakes with the usage.
  std::ofstream(dir / "bad.txt") << "STRING 1 \"ok\"\nBITMAP 2 nothing 1 1\n";
  ProgramRun bad = RunProgram({KESTRANE_KASSET_PROGRAM, "program", dir / "c.res", "--source", dir / "bad.txt"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("bad.txt:2: unknown recipe nothing"), std::string::npos) << bad.output;
  // A refused source must leave no output behind, not even a partial file.
  EXPECT_FALSE(std::filesystem::exists(dir / "c.res"));
  bad = RunProgram({KESTRANE_KASSET_PROGRAM, "program", dir / "c.res"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("usage: kasset program OUT --source TEXTFILE"), std::string::npos) << bad.output;
  // Several sources make one file; an id two of them give is refused.
  std::ofstream(dir / "one.txt") << "STRING 1 \"first\"\n";
  std::ofstream(dir / "two.txt") << "STRING 2 \"second\"\n";
  std::ofstream(dir / "again.txt") << "STRING 1 \"again\"\n";
  const ProgramRun both =
      RunProgram({KESTRANE_KASSET_PROGRAM, "program", dir / "d.res", "--source", dir / "one.txt", "--source", dir / "two.txt"});
  ASSERT_TRUE(both.exited && both.exitCode == 0) << both.output;
  std::string why;
  // Loading replaces what the lookups in this process see, so the reset further down is needed to
  // keep d.res from serving later tests.
  ASSERT_TRUE(LoadProgramResourceFile(dir / "d.res", &why)) << why;
  char text[16];
  // The result is the length without the closing zero: 5 for "first", 6 for "second".
  EXPECT_EQ(plat::LoadStringA(0, 1, text, sizeof text), 5);
  EXPECT_STREQ(text, "first");
  EXPECT_EQ(plat::LoadStringA(0, 2, text, sizeof text), 6);
  EXPECT_STREQ(text, "second");
  ResetProgramResources();
  bad = RunProgram({KESTRANE_KASSET_PROGRAM, "program", dir / "e.res", "--source", dir / "one.txt", "--source",
                    dir / "again.txt"});
  EXPECT_EQ(bad.exitCode, 1) << bad.output;
  EXPECT_NE(bad.output.find("given twice"), std::string::npos) << bad.output;
  // The message names the later of the two sources, the one that repeats the id.
  EXPECT_NE(bad.output.find("again.txt"), std::string::npos) << bad.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "e.res"));
}

// Loads the built file afresh for each test and drops it afterwards, so that tests relying on the
// default lookup do not find it already loaded. A failed load in SetUp is fatal, and the test body
// is then skipped.
class BuiltProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(LoadProgramResourceFile(kBuiltFile, &why)) << why;
  }
  void TearDown() override { ResetProgramResources(); }
};

// Every resource the program asks for, from the file the build laid beside it.
TEST_F(BuiltProgramResources, HoldEveryResourceTheProgramLoads) {
  // The computer players' special-event texts.
  std::vector<int> numbers;
  // The three ranges are inclusive and give 210, 3 and 18 numbers, 231 texts in all. The gaps
  // between them are not checked.
  for (int n = 6001; n <= 6210; ++n) numbers.push_back(n);
  for (int n = 7160; n <= 7162; ++n) numbers.push_back(n);
  for (int n = 7193; n <= 7210; ++n) numbers.push_back(n);
  for (int n : numbers) {
    SCOPED_TRACE(n);
    char text[512];
    const int length = LoadStringA(0, static_cast<uint32_t>(n), text, sizeof text);
    EXPECT_GT(length, 10);
    EXPECT_NE(std::strstr(text, "%"), nullptr);  // each takes at least one argument
  }

  // Accelerator table 400: the main window's keys and their commands.
  HACCEL table = LoadAcceleratorsA(0, MAKEINTRESOURCEA(400));
  ASSERT_NE(table, nullptr);
  // Every key in the table is a virtual key, letters included, which is why 'N' and the others are
  // upper case. V is the plain key, C adds Ctrl and S adds Shift. The function keys count up from
  // VK_F1, so VK_F1 + 10 is F11.
  const uint8_t V = FVIRTKEY, C = FVIRTKEY | FCONTROL, S = FVIRTKEY | FSHIFT;
  const std::vector<ACCEL> expected = {
      {C, 'N', 110},          {C, 'S', 130},           {V, VK_LEFT, 401},      {V, VK_RIGHT, 402},
      {V, VK_UP, 403},        {V, VK_DOWN, 404},       {S, VK_INSERT, 409},    {V, VK_SPACE, 429},
      {V, VK_TAB, 630},       {S, VK_TAB, 640},        {V, VK_ADD, 650},       {V, VK_SUBTRACT, 651},
      {C, VK_F1, 961},        {C, 'U', 417},           {C, VK_F1 + 10, 420},   {C, VK_F1 + 11, 421},
      {C, VK_F1 + 9, 423},    {C, VK_F1 + 8, 424},     {C, VK_F1 + 4, 425},    {C, VK_F1 + 5, 426},
      {C, VK_F1 + 6, 427},    {C, VK_F1 + 7, 428},     {C, VK_F1 + 3, 432}};
  // Called with a null buffer, the function returns the number of entries, which sizes the vector
  // for the second call.
  std::vector<ACCEL> got(static_cast<size_t>(CopyAcceleratorTableA(table, nullptr, 0)));
  CopyAcceleratorTableA(table, got.data(), static_cast<int>(got.size()));
  ASSERT_EQ(got.size(), expected.size());
  // Entries are compared by position, so reordering the table in the source fails here even when
  // the keys stay the same.
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].fVirt, expected[i].fVirt);
    EXPECT_EQ(got[i].key, expected[i].key);
    EXPECT_EQ(got[i].cmd, expected[i].cmd);
  }

  // Bitmap 2, the dialogs' paper: 8 bits, 128 by 64, mostly the cream static colour (246) with
  // grain in white, silver and greys. Bitmap 55, the buttons' grey: a fine checkerboard.
  struct Picture {
    uint16_t type;
    uint32_t id;
    int w, h;
  };
  for (const Picture& p : {Picture{RT_BITMAP, 2, 128, 64}, Picture{RT_BITMAP, 55, 8, 8},
                           Picture{RT_ICON, 3, 32, 32}, Picture{RT_ICON, 4, 16, 16}}) {
    SCOPED_TRACE(p.id);
    const std::span<const uint8_t> dib = FindProgramResource(p.type, p.id);
    // This must pass before the header is copied, or a short or missing resource would be read
    // past its end.
    ASSERT_TRUE(CheckPackedDib(dib, nullptr));
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biWidth, p.w);
    // Icons are held to their plain height too: icon 3 must say 32, not the doubled height that
    // Windows icon images use to make room for a mask.
    EXPECT_EQ(h.biHeight, p.h);
    EXPECT_EQ(h.biBitCount, 8);
  }
  HBITMAP paper = LoadBitmapA(0, MAKEINTRESOURCEA(2));
  ASSERT_NE(paper, nullptr);
  DeleteObject(paper);
  const std::span<const uint8_t> dib = FindProgramResource(RT_BITMAP, 2);
  // Skips the 40-byte header and 256 palette entries of 4 bytes. A row of 128 pixels is already a
  // multiple of 4 bytes, so the rows have no padding and what remains is 8192 pixel indices.
  const std::span<const uint8_t> pixels = dib.subspan(40 + 1024);
  int cream = 0, grain = 0;
  for (uint8_t px : pixels) {
    cream += px == 246;
    grain += px == 255 || px == 7 || px == 247 || px == 248;
  }
  // Of 8192 pixels more than 4915 must be cream and more than 409 grain. The exact sum then rules
  // out any other index, and any extra bytes after the pixels.
  EXPECT_GT(cream, 128 * 64 * 6 / 10);
  EXPECT_GT(grain, 128 * 64 / 20);
  EXPECT_EQ(cream + grain, 128 * 64);
  EXPECT_NE(LoadIconA(0, MAKEINTRESOURCEA(3)), 0);
  EXPECT_NE(LoadIconA(0, MAKEINTRESOURCEA(4)), 0);

  // The player-name dialog: the name in edit 14, OK the default button, Cancel.
  DialogTemplate name;
  ASSERT_TRUE(FindDialogTemplate(MAKEINTRESOURCEA(100), &name));
  EXPECT_EQ(name.cx, 300);
  int found = 0;
  for (const DialogItemTemplate& c : name.items) {
    if (c.id == 14) found += c.className == "EDIT" && (c.style & WS_TABSTOP);
    // Button kinds are values in the low style bits, not separate flags, so the mask is needed
    // before comparing. Testing the bit alone would also accept other kinds.
    if (c.id == IDOK) found += c.className == "BUTTON" && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (c.id == IDCANCEL) found += c.className == "BUTTON";
  }
  EXPECT_EQ(found, 3);
}

// Nothing is loaded by hand here: after the reset, the string lookup itself has to search for the
// file. The paths are made canonical because the same file may be spelled differently in each. The
// final reset drops what the lookup loaded.
TEST(ProgramResourceDefault, TheFirstLookupFindsTheBuiltFile) {
  ResetProgramResources();
  char text[512];
  EXPECT_GT(LoadStringA(0, 6001, text, sizeof text), 0);
  EXPECT_EQ(std::filesystem::weakly_canonical(ProgramResourcePath()), std::filesystem::weakly_canonical(kBuiltFile));
  ResetProgramResources();
}

// Says where the first lookup found the resources and whether a string came from them. Not a
// test of its own: the test below runs it in a copy of this program placed outside the build.
TEST(ProgramResourceDefault, DISABLED_SayWhereTheResourcesCameFrom) {
  ResetProgramResources();
  char text[512];
  const bool found = LoadStringA(0, 6001, text, sizeof text) > 0;
  // The next test parses this line, so its wording, brackets and closing newline must change
  // together with the code there.
  std::printf("resources from [%s] %s\n", ProgramResourcePath().c_str(), found ? "found" : "none");
}

// An installed copy of a program reads the file in its own folder and never the build's.
TEST(ProgramResourceDefault, AProgramOutsideTheBuildTreeReadsOnlyItsOwnFolder) {
  TempFolder dir;
  const std::string copy = dir / "program";
  // The link is resolved first so that the program file itself is copied. The copy keeps its
  // permissions and can be run.
  std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), copy);
  const std::vector<std::string> args = {copy, "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=ProgramResourceDefault.DISABLED_SayWhereTheResourcesCameFrom"};
  // Reduces the output to the canonical path, a space and the closing word. The 16 is the length
  // of "resources from [", so "resources from [] none" becomes " none" with nothing before the
  // space.
  const auto said = [](const ProgramRun& run) {
    const size_t open = run.output.find("resources from [");
    const size_t close = run.output.find("] ", open);
    if (open == std::string::npos || close == std::string::npos) return std::string("(nothing said)");
    const std::string path = run.output.substr(open + 16, close - open - 16);
    const std::string rest = run.output.substr(close + 2, run.output.find('\n', close) - close - 2);
    return (path.empty() ? std::string() : std::filesystem::weakly_canonical(path).string()) + " " + rest;
  };
  // The copy runs one test of its own: a shard of the parent's run would leave it none.
  const char* shards = std::getenv("GTEST_TOTAL_SHARDS");
  const char* index = std::getenv("GTEST_SHARD_INDEX");
  // The values are copied because the pointers from getenv may no longer be valid once the
  // variables are unset.
  const std::string savedShards = shards != nullptr ? shards : "";
  const std::string savedIndex = index != nullptr ? index : "";
  unsetenv("GTEST_TOTAL_SHARDS");
  unsetenv("GTEST_SHARD_INDEX");
  // Restores the variables in its destructor, so they come back even when an ASSERT leaves the
  // test early. It holds references, so the saved strings must be declared before it. An empty
  // string stands for a variable that was not set, which then stays unset.
  struct RestoreShards {
    const std::string& shards;
    const std::string& index;
    ~RestoreShards() {
      if (!shards.empty()) setenv("GTEST_TOTAL_SHARDS", shards.c_str(), 1);
      if (!index.empty()) setenv("GTEST_SHARD_INDEX", index.c_str(), 1);
    }
  } restore{savedShards, savedIndex};
  ProgramRun run = RunProgram(args);
  ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
  // The build's file exists at this point, yet the copy must not find it. Only after the file is
  // placed beside the copy may the same command report a path.
  EXPECT_EQ(said(run), " none") << run.output;

  std::filesystem::copy_file(kBuiltFile, dir / "kestrane.res");
  run = RunProgram(args);
  ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
  EXPECT_EQ(said(run), std::filesystem::weakly_canonical(dir / "kestrane.res").string() + " found") << run.output;
}

}  // namespace program_resource_test
