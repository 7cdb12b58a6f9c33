// The program resource reader: a file made by the writer loads and answers the Win32 calls, and
// every damaged or hostile file is refused as a whole without reading outside its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/accelerators.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/null/null_backend.h"
#include "platform/program_resources.h"
#include "support/named_pipe.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"
#include "tools/program_resource_writer.h"

namespace program_resource_reader_test {

using namespace plat;

// The tests below repeat these ids, texts and sizes, so a change here must be carried over to
// them. The doubled backslash puts a backslash and an n into the source text, which the resource
// compiler turns into one line break.
constexpr char kSource[] =
    "STRING 7 \"seven\"\n"
    "STRING 300 \"A %s text\\non two lines\"\n"
    "ACCELERATORS 400\n"
    "  Ctrl+S 130\n"
    "  'k' 12\n"
    "END\n"
    "BITMAP 2 gray 8 4\n"
    "ICON 3 emblem 16\n"
    "DIALOG 100 10 20 200 100 \"Box\" WS_POPUP|DS_MODALFRAME\n"
    "  EDIT 14 5 5 100 20 \"name\" WS_TABSTOP\n"
    "  BUTTON 1 5 40 60 20 \"OK\" WS_TABSTOP|BS_DEFPUSHBUTTON\n"
    "END\n";

// Compiles the text and builds the file in memory, so the reader is tested against the writer's
// real output. A failure is recorded but does not stop the caller, since gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::vector<uint8_t> Image() {
  std::vector<ProgramResourceEntry> entries;
  std::string error;
  EXPECT_TRUE(CompileProgramText(kSource, "fixture", &entries, &error)) << error;
  std::vector<uint8_t> image;
  EXPECT_TRUE(BuildProgramResourceFile(entries, &image, &error)) << error;
  return image;
}

// Offsets into the fixture image, from its directory.
struct Entry {
  // Damage to the directory is written relative to this position, damage to the resource's own
  // bytes relative to offset, which counts from the start of the file.
  size_t at;  // the directory entry
  uint16_t type;
  uint32_t id, offset, size;
};
// Reads the low byte first: 90 01 00 00 in hex gives 400. The top byte is widened to unsigned
// before the shift, because a value of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Writes in the order Get32 reads, so 300 becomes 2C 01 00 00 in hex. It overwrites four bytes in
// place, and the image keeps its length.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Matches type and id together, since an id identifies a resource only within its type. When
// nothing matches, the test is marked as failed and gets an entry of zeros.
Entry Find(const std::vector<uint8_t>& b, uint16_t type, uint32_t id) {
  const uint32_t count = Get32(b, 8);
  for (uint32_t i = 0; i < count; ++i) {
    // The header takes 12 bytes, with the count at 8, and each entry takes 16, so the third entry
    // starts at 12 + 16 * 2 = 44.
    const size_t at = 12 + 16 * i;
    const Entry e{at, static_cast<uint16_t>(b[at] | b[at + 1] << 8), Get32(b, at + 4), Get32(b, at + 8), Get32(b, at + 12)};
    if (e.type == type && e.id == id) return e;
  }
  ADD_FAILURE() << "no resource " << type << "/" << id;
  return {};
}

class ProgramResourceReader : public ::testing::Test {
 protected:
  // Loaded resources are shared by the whole process, so they are dropped before the next test can
  // see them.
  void TearDown() override { ResetProgramResources(); }
};

TEST_F(ProgramResourceReader, AWrittenFileAnswersEveryCall) {
  ASSERT_TRUE(UseProgramResourceImage(Image()));
  char text[64];
  EXPECT_EQ(LoadStringA(0, 7, text, sizeof text), 5);
  EXPECT_STREQ(text, "seven");
  // The "%s" is copied as plain text, and the line break counts as one of the 22 characters.
  EXPECT_EQ(LoadStringA(0, 300, text, sizeof text), 22);
  EXPECT_STREQ(text, "A %s text\non two lines");
  // Cut to the buffer; no room at all copies nothing; a missing string leaves "".
  EXPECT_EQ(LoadStringA(0, 7, text, 3), 2);
  EXPECT_STREQ(text, "se");
  // A buffer of one byte has room only for the closing zero.
  EXPECT_EQ(LoadStringA(0, 7, text, 1), 0);
  EXPECT_STREQ(text, "");
  // Old text in the buffer shows that the call itself writes the empty string.
  std::strcpy(text, "stale");
  EXPECT_EQ(LoadStringA(0, 8, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(LoadStringA(0, 7, nullptr, 10), 0);

  HACCEL table = LoadAcceleratorsA(0, MAKEINTRESOURCEA(400));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(LoadAcceleratorsA(0, MAKEINTRESOURCEA(400)), table);  // one shared table
  EXPECT_TRUE(DestroyAcceleratorTable(table));                    // which stays
  // Four slots for two entries, so the result of 2 comes from the table and not from the room
  // given.
  ACCEL entries[4] = {};
  ASSERT_EQ(CopyAcceleratorTableA(table, entries, 4), 2);
  EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(entries[0].key, 'S');
  EXPECT_EQ(entries[0].cmd, 130);
  EXPECT_EQ(entries[1].fVirt, 0);
  EXPECT_EQ(entries[1].key, 'k');
  EXPECT_EQ(LoadAcceleratorsA(0, MAKEINTRESOURCEA(401)), nullptr);
  EXPECT_EQ(LoadAcceleratorsA(0, "BYNAME"), nullptr);

  // The bitmap keeps its pixels and colours: gray alternates silver (7) and white (255).
  HBITMAP bitmap = LoadBitmapA(0, MAKEINTRESOURCEA(2));
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(192, 192, 192));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
  // Row 3 is the last of four and starts with the other colour than row 0, so a bitmap loaded
  // upside down would fail here.
  EXPECT_EQ(GetPixel(dc, 0, 3), RGB(255, 255, 255));
  // The bitmap must be out of the device context before DeleteObject, as GDI does not delete a
  // selected bitmap.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  EXPECT_EQ(LoadBitmapA(0, MAKEINTRESOURCEA(3)), nullptr);  // an icon is not a bitmap

  const HICON icon = LoadIconA(0, MAKEINTRESOURCEA(3));
  EXPECT_NE(icon, 0);
  EXPECT_TRUE(CheckPackedDib(IconImage(icon), nullptr));
  EXPECT_EQ(LoadIconA(0, MAKEINTRESOURCEA(4)), 0);
  EXPECT_TRUE(IconImage(12345).empty());

  DialogTemplate d;
  ASSERT_TRUE(FindDialogTemplate(MAKEINTRESOURCEA(100), &d));
  EXPECT_EQ(d.caption, "Box");
  // The source text does not name WS_VISIBLE; it is added to the dialog, and WS_CHILD and
  // WS_VISIBLE are added to each control.
  EXPECT_EQ(d.style, WS_POPUP | WS_VISIBLE | DS_MODALFRAME);
  EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{10, 20, 200, 100}));
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[0].className, "EDIT");
  EXPECT_EQ(d.items[0].id, 14);
  EXPECT_EQ(d.items[0].text, "name");
  EXPECT_EQ(d.items[0].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  // The button kind is a number in the low style bits and not a flag of its own, so it is masked
  // out before comparing.
  EXPECT_EQ(d.items[1].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_FALSE(FindDialogTemplate(MAKEINTRESOURCEA(101), &d));
}

TEST_F(ProgramResourceReader, EveryCutOfAGoodFileIsRefused) {
  const std::vector<uint8_t> image = Image();
  // Runs from the empty file up to one byte short of the whole image.
  for (size_t n = 0; n < image.size(); ++n) {
    std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<ProgramResource> out;
    std::string why;
    ASSERT_FALSE(ParseProgramResources(cut, &out, &why)) << n;
    EXPECT_FALSE(why.empty());
  }
}

TEST_F(ProgramResourceReader, HostileFilesAreRefusedAsAWhole) {
  const std::vector<uint8_t> good = Image();
  const Entry text = Find(good, RT_STRING, 7);
  const Entry keys = Find(good, RT_ACCELERATOR, 400);
  const Entry bitmap = Find(good, RT_BITMAP, 2);
  const Entry dialog = Find(good, RT_DIALOG, 100);
  struct Case {
    const char* name;
    // Changes bytes in place without resizing, so the positions found in the good image also hold
    // for its copy.
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Each case breaks one rule. The wrapping size matters because offset + 0xFFFFFFFF in 32 bits is
  // offset - 1, which would seem to lie inside the file. Two-byte dialog fields also have their
  // low byte first: 44 and 1 make 44 + 256 = 300 controls, and 0xFF with 0x7F makes a caption
  // length of 32767. A high byte of 0xFF turns the width 200 into -56.
  const std::vector<Case> cases = {
      {"another magic", [](auto& b) { b[0] = 'X'; }},
      {"another version", [](auto& b) { b[4] = 2; }},
      {"reserved bits", [](auto& b) { b[6] = 1; }},
      {"a count beyond the file", [](auto& b) { Put32(b, 8, Get32(b, 8) + 1); }},
      {"the largest count", [](auto& b) { Put32(b, 8, 0xFFFFFFFFu); }},
      {"entry flags", [&](auto& b) { b[text.at + 2] = 1; }},
      {"an unknown type", [&](auto& b) { b[keys.at] = 77; }},
      {"bytes inside the directory", [&](auto& b) { Put32(b, text.at + 8, 12); }},
      {"an offset past the end", [&](auto& b) { Put32(b, text.at + 8, static_cast<uint32_t>(b.size()) + 1); }},
      {"a size that wraps", [&](auto& b) { Put32(b, text.at + 12, 0xFFFFFFFFu); }},
      {"entries out of order", [&](auto& b) {
         // Only the two directory entries trade places; each still points at its own data, so the
         // order is the one thing wrong.
         for (int i = 0; i < 16; ++i) std::swap(b[keys.at + static_cast<size_t>(i)], b[bitmap.at + static_cast<size_t>(i)]);
       }},
      {"an entry repeated", [&](auto& b) { std::memcpy(&b[text.at + 16], &b[text.at], 16); }},
      {"a zero inside a string", [&](auto& b) { b[text.offset + 2] = 0; }},
      {"a table that is not whole entries", [&](auto& b) { Put32(b, keys.at + 12, keys.size - 1); }},
      {"a bitmap header of another size", [&](auto& b) { b[bitmap.offset] = 41; }},
      {"a 4-bit bitmap", [&](auto& b) { b[bitmap.offset + 14] = 4; }},
      {"a bitmap 0 wide", [&](auto& b) { Put32(b, bitmap.offset + 4, 0); }},
      {"a bitmap 5000 wide", [&](auto& b) { Put32(b, bitmap.offset + 4, 5000); }},
      {"a bitmap taller than its rows", [&](auto& b) { Put32(b, bitmap.offset + 8, 5); }},
      {"300 colours", [&](auto& b) { Put32(b, bitmap.offset + 32, 300); }},
      {"a bitmap one byte short", [&](auto& b) { Put32(b, bitmap.at + 12, bitmap.size - 1); }},
      {"a dialog of negative width", [&](auto& b) { b[dialog.offset + 13] = 0xFF; }},
      {"a dialog with more controls than bytes", [&](auto& b) { b[dialog.offset + 16] = 3; }},
      {"a dialog with 300 controls", [&](auto& b) { b[dialog.offset + 16] = 44; b[dialog.offset + 17] = 1; }},
      {"a caption longer than the dialog", [&](auto& b) { b[dialog.offset + 18] = 0xFF; b[dialog.offset + 19] = 0x7F; }},
      {"a dialog one byte short", [&](auto& b) { Put32(b, dialog.at + 12, dialog.size - 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = good;
    c.damage(bad);
    std::string why;
    EXPECT_FALSE(UseProgramResourceImage(bad, &why));
    EXPECT_FALSE(why.empty());
    // Nothing of the refused file is used, and nothing else takes its place.
    char s[16] = "stale";
    // String 7 is intact in many of these files, yet one bad resource elsewhere must keep it from
    // being served.
    EXPECT_EQ(LoadStringA(0, 7, s, sizeof s), 0);
    EXPECT_EQ(LoadAcceleratorsA(0, MAKEINTRESOURCEA(400)), nullptr);
  }
  // The undamaged image loads after all the refusals, so it was the damage that was refused and a
  // refusal does not block a later load.
  EXPECT_TRUE(UseProgramResourceImage(good));
}

TEST_F(ProgramResourceReader, DialogTemplatesRoundTripAndRefuseBadControls) {
  DialogTemplate d;
  d.style = WS_POPUP;
  // A position may be negative, unlike a width or height, and its sign must survive the round
  // trip.
  d.x = -5;
  d.cx = 100;
  d.cy = 50;
  d.caption = "C";
  DialogItemTemplate c;
  c.className = "LISTBOX";
  c.id = -1;
  c.style = WS_CHILD | LBS_OWNERDRAWFIXED;
  c.cx = 10;
  c.cy = 10;
  // Exactly at the limit, so the single character added in a case below takes it over.
  c.text = std::string(kMaxDialogTextBytes, 'x');
  d.items = {c};
  DialogTemplate back;
  std::string why;
  // Shows that the base template is good, so each later refusal comes from the one change made to
  // it.
  ASSERT_TRUE(DecodeDialogTemplate(EncodeDialogTemplate(d), &back, &why)) << why;
  EXPECT_EQ(back.x, -5);
  EXPECT_EQ(back.items[0].id, -1);
  EXPECT_EQ(back.items[0].text.size(), kMaxDialogTextBytes);

  const std::vector<std::pair<const char*, std::function<void(DialogTemplate&)>>> bad = {
      {"an empty class name", [](DialogTemplate& t) { t.items[0].className.clear(); }},
      {"a long class name", [](DialogTemplate& t) { t.items[0].className.assign(kMaxDialogClassBytes + 1, 'A'); }},
      {"a text over the limit", [](DialogTemplate& t) { t.items[0].text.push_back('y'); }},
      {"a control of negative height", [](DialogTemplate& t) { t.items[0].cy = -1; }},
      {"too many controls", [](DialogTemplate& t) { t.items.resize(kMaxDialogControls + 1, t.items[0]); }},
  };
  for (const auto& [name, damage] : bad) {
    SCOPED_TRACE(name);
    DialogTemplate t = d;
    damage(t);
    // The encoder writes the bad template as it is, and the decoder is the one to refuse it. Only
    // the verdict is wanted, so no output template is passed.
    EXPECT_FALSE(DecodeDialogTemplate(EncodeDialogTemplate(t), nullptr, &why));
  }
}

TEST_F(ProgramResourceReader, AMissingFileLeavesNoResourcesAndTheNextLoadReplacesThem) {
  ASSERT_TRUE(UseProgramResourceImage(Image()));
  std::string why;
  // A failed load also drops the resources that were in use, as the empty string lookup below
  // shows.
  EXPECT_FALSE(LoadProgramResourceFile("/no/such/folder/kestrane.res", &why));
  EXPECT_NE(why.find("/no/such/folder"), std::string::npos);
  char s[16];
  EXPECT_EQ(LoadStringA(0, 7, s, sizeof s), 0);
  EXPECT_EQ(ProgramResourcePath(), "");
  ASSERT_TRUE(UseProgramResourceImage(Image()));
  EXPECT_EQ(LoadStringA(0, 7, s, sizeof s), 5);
}

TEST_F(ProgramResourceReader, APipeUnderTheFileNameIsRefusedWithoutWaitingForAWriter) {
  TempFolder dir;
  const std::string pipe = dir / "kestrane.res";
  if (!MakeNamedPipe(pipe)) GTEST_SKIP() << "no named pipes here";
  // Starts as true, so only a finished call that returned false can pass the check below.
  bool loaded = true;
  std::string why;
  // Opening a pipe for reading normally waits until something opens it for writing, which would
  // hang the program at start.
  EXPECT_TRUE(ReturnsPromptly(pipe, [&] { loaded = LoadProgramResourceFile(pipe, &why); }));
  EXPECT_FALSE(loaded);
  EXPECT_NE(why.find("not a file"), std::string::npos) << why;
}

using LoadedAccelerators = NullBackendTest;

TEST_F(LoadedAccelerators, TurnTheirKeysIntoCommandsAndLeaveOtherKeys) {
  ASSERT_TRUE(UseProgramResourceImage(Image()));
  HACCEL table = LoadAcceleratorsA(0, MAKEINTRESOURCEA(400));
  ASSERT_NE(table, nullptr);
  const HWND main = RecordingWindow::Create();
  // Ctrl must be down while the first S is pressed and up before the second, because only the
  // first may match the Ctrl+S entry.
  null::KeyDown(VK_CONTROL);
  null::KeyPress('S');
  null::KeyUp(VK_CONTROL);
  null::KeyPress('S');  // without Ctrl: a plain key, typed
  null::TypeText("k");  // the character entry
  MSG msg;
  while (PeekMessage(&msg, PM_REMOVE)) {
    // The table sees each message first. Only a message it leaves alone goes on to
    // TranslateMessage, which makes the WM_CHAR for a typed key; the 'k' entry matches such a
    // character message.
    if (!TranslateAcceleratorA(main, table, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  std::vector<WPARAM> commands;
  int typedS = 0;
  for (const RecordingWindow::Entry& e : RecordingWindow::Log()) {
    if (e.message == WM_COMMAND) commands.push_back(e.wParam);
    // The plain S key types a small letter as Shift is not held, and the comparison adds 1 for
    // each such character.
    typedS += e.message == WM_CHAR && e.wParam == 's';
  }
  // The high word 1 marks a command as coming from an accelerator, so command 130 arrives as 65536
  // + 130 = 65666.
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(130, 1), MAKEWPARAM(12, 1)}));
  EXPECT_EQ(typedS, 1);
  // This test runs on another fixture, whose code here has no reset, so it drops the resources
  // itself.
  ResetProgramResources();
}

}  // namespace program_resource_reader_test
