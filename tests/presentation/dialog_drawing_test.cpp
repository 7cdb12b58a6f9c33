// Dialog drawing: bitmaps from resources (and resources that lie about their sizes), the paper
// pattern and its plain-grey form, the progress bar, list-item and control pictures, and the
// framed paper panel, all read back from the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx_display_fixture.h"
#include "platform/program_resources.h"
#include "platform/windows.h"
#include "presentation/dialog_drawing.h"
#include "tools/program_resource_writer.h"
#include "presentation/game_drawing.h"
#include "presentation/presentation_services.h"
#include "presentation/surface_windows.h"
#include "dialog_display_fixture.h"

namespace dialog_drawing_test {

using Bytes = std::vector<uint8_t>;

// Stores v low byte first, the order bitmap headers use, so the tests can set or spoil one header
// field by its offset. Nothing checks the bounds: at + 4 must not exceed the size of b.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap resource: header, `colours` table entries (all 0), then rows whose pixel (x, y) is
// index(x, y) packed at `bits` per pixel; the first row in the data is the bottom one.
Bytes DibResource(int w, int h, int bits, uint32_t clrUsed, int (*index)(int x, int y)) {
  // A count of 0 means the full table for the depth: at 8 bits that is 256 entries or 1024 bytes,
  // so the rows start at 40 + 1024 = 1064.
  const size_t colours = clrUsed != 0 ? clrUsed : (1u << bits);
  const int row = plat::DibRowBytes(w, bits);
  // The buffer ends exactly with the last row, so taking a single byte off is enough to make the
  // rows run past the end. It starts zeroed, which the OR in the packing below needs.
  Bytes b(40 + 4 * colours + static_cast<size_t>(row) * static_cast<size_t>(h), 0);
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<uint32_t>(w));
  Put32(b, 8, static_cast<uint32_t>(h));
  b[12] = 1;
  b[14] = static_cast<uint8_t>(bits);
  Put32(b, 32, clrUsed);
  uint8_t* rows = b.data() + 40 + 4 * colours;
  for (int y = 0; y < h; ++y) {
    // Picture row 0 goes last: with h = 64 it lies 63 rows into the data, and y = 63 lies at the
    // start.
    uint8_t* r = rows + static_cast<ptrdiff_t>(h - 1 - y) * row;
    for (int x = 0; x < w; ++x) {
      const int v = index(x, y);
      const int bit = x * bits;
      // The leftmost pixel takes the high bits of its byte. At 4 bits x = 0 shifts by 4 and x = 1
      // by 0, sharing byte 0; at 8 bits the shift is 0 throughout.
      r[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
    }
  }
  return b;
}

// Gives 150 to 213, for example (5, 3) gives 5 + 6 + 150 = 161. Such values need 8 bits per pixel.
int Diagonal(int x, int y) { return (x + 2 * y) % 64 + 150; }
// Stays within 0 to 15, so a value never spills out of its 4 bits into the neighbouring pixel.
int Nibble(int x, int y) { return (x + y) % 16; }

// Owns what the drawing tests leave behind and compares screen colours at 16-bit precision. A test
// calls Begin before it draws or asks for a palette colour, and passes each bitmap it loads
// through Keep once.
class DialogDrawing : public dialog_display::DialogDisplayTest {
 protected:
  // dialogPaper may be one of the bitmaps just deleted, so it is cleared before anything else can
  // draw with it. The base class goes last, as it drops the main window and palette state.
  void TearDown() override {
    for (plat::HBITMAP b : bitmaps_) plat::DeleteObject(b);
    dialogPaper = nullptr;  // the start-up's, which these tests stand in for
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    DialogDisplayTest::TearDown();
  }

  void Begin(int depth) { StartDialogDisplay(depth); }

  // Hands the bitmap to TearDown for deletion and returns it unchanged, so it can wrap a load
  // inside an expectation. Null passes through unrecorded, which lets refused loads use it too.
  plat::HBITMAP Keep(plat::HBITMAP b) {
    if (b != nullptr) bitmaps_.push_back(b);
    return b;
  }

  // A child window of the main window, its DC's origin at (x, y).
  plat::HWND Child(int x, int y, int w, int h) {
    return RecordingWindow::Create(0, plat::WS_CHILD, window, x, y, w, h);
  }

  // The mask keeps the top 5, 6 and 5 bits of red, green and blue, which is what a 16-bit pixel
  // can hold; a full 0xFF therefore reads as 0xF8 or 0xFC.
  uint32_t Shown(int x, int y) const { return PixelRGB(x, y) & 0xF8FCF8; }
  // Gives the expected colour of a palette index under the same mask as Shown. It reads pfinalPal,
  // which is filled by StartDialogDisplay, so it means nothing before Begin.
  static uint32_t Colour(int index) {
    const PLANET_RGBQUAD q = pfinalPal[index];
    return (static_cast<uint32_t>(q.rgbRed) << 16 | static_cast<uint32_t>(q.rgbGreen) << 8 | q.rgbBlue) & 0xF8FCF8;
  }
  static constexpr uint32_t kNavy = 0x000080;
  static constexpr uint32_t kWhite = 0xF8FCF8;
  static constexpr uint32_t kLightGrey = 0xC0C0C0;

  std::vector<plat::HBITMAP> bitmaps_;
};

// The tables hold zeros and two of them are shorter than the indexes used, yet the expected
// colours come from the program's palette. Pixel values are thus palette indexes, whatever the
// resource's own table says.
TEST_F(DialogDrawing, BitmapResourcesTakeTheirColourTableAndRowsAsTheySay) {
  Begin(16);
  const struct {
    const char* name;
    int bits;
    uint32_t clrUsed;
    int (*index)(int, int);
  } cases[] = {{"8-bit, full table", 8, 0, Diagonal}, {"8-bit, 16 colours", 8, 16, Diagonal},
               {"4-bit", 4, 0, Nibble}, {"4-bit, 3 colours", 4, 3, Nibble}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes res = DibResource(128, 64, c.bits, c.clrUsed, c.index);
    plat::HDC dc = plat::GetDC(window);
    plat::HBITMAP b = Keep(LoadDIBFromBytes(dc, res.data(), res.size()));
    ASSERT_NE(b, nullptr);
    const size_t colours = c.clrUsed != 0 ? c.clrUsed : (1u << c.bits);
    // DIBits must point at the rows inside the caller's bytes, not at a copy: for 4 bits and 3
    // colours that is 40 + 12 = 52 bytes in.
    EXPECT_EQ(DIBits, res.data() + 40 + 4 * colours);
    GDIBlit(dc, b, 0, 0, 128, 64);
    plat::ReleaseDC(window, dc);
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 3}, {127, 63}, {64, 10}}) {
      EXPECT_EQ(Shown(x, y), Colour(c.index(x, y))) << x << "," << y;
    }
  }
}

TEST_F(DialogDrawing, BitmapResourcesThatLieAreRefused) {
  Begin(16);
  const Bytes good = DibResource(16, 8, 8, 0, Diagonal);
  // Changes one header field of a sound resource, so each refusal below has a single altered field
  // to blame.
  auto with = [&](size_t at, uint32_t v) {
    Bytes b = good;
    Put32(b, at, v);
    return b;
  };
  Bytes rle = good;
  // Offset 16 is the compression field, and 1 stands for run-length coding at 8 bits.
  Put32(rle, 16, 1);
  Bytes deep = good;
  deep[14] = 24;
  Bytes truncated = good;
  truncated.resize(good.size() - 1);
  // Several values sit just past a limit: 257 colours at 8 bits, a 39-byte header, a header one
  // byte longer than the data. Others aim at arithmetic: 0x40000000 table entries of 4 bytes come
  // to 2^32, which is 0 in 32 bits, and the height 0x80000000 has no positive counterpart in 32
  // bits.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"24 bits per pixel", deep},
      {"compressed", rle},
      {"more colours than the depth has", with(32, 257)},
      {"a colour table past the end", with(32, 0x40000000)},
      {"rows past the end", truncated},
      {"a short header", with(0, 39)},
      {"a header past the end", with(0, static_cast<uint32_t>(good.size() + 1))},
      {"no width", with(4, 0)},
      {"a negative width", with(4, 0xFFFFFFF0u)},
      {"too wide", with(4, 5000)},
      {"no height", with(8, 0)},
      {"too tall upside down", with(8, static_cast<uint32_t>(-5000))},
      {"the lowest height", with(8, 0x80000000u)},
      {"fewer bytes than a header", Bytes(good.begin(), good.begin() + 39)},
  };
  // Kept for comparing addresses: a refused resource must leave the global row pointer where it
  // was.
  const uint8_t* before = DIBits;
  plat::HDC dc = plat::GetDC(window);
  for (const auto& c : cases) {
    DIBResource parts;
    EXPECT_EQ(ParseDIBResource(c.bytes.data(), c.bytes.size(), &parts), 0) << c.name;
    EXPECT_EQ(Keep(LoadDIBFromBytes(dc, c.bytes.data(), c.bytes.size())), nullptr) << c.name;
  }
  EXPECT_EQ(DIBits, before);
  // A top-down bitmap is sound.
  const Bytes topDown = with(8, static_cast<uint32_t>(-8));
  // A height of -8 takes as many row bytes as 8, so the data still fits exactly.
  EXPECT_NE(Keep(LoadDIBFromBytes(dc, topDown.data(), topDown.size())), nullptr);
  plat::ReleaseDC(window, dc);
}

TEST_F(DialogDrawing, LoadDIBFindsTheProgramsBitmapOrNothing) {
  Begin(16);
  std::vector<uint8_t> image;
  std::string why;
  ASSERT_TRUE(BuildProgramResourceFile({{plat::RT_BITMAP, 2, DibResource(128, 64, 8, 0, Diagonal)},
                                        {plat::RT_BITMAP, 7, DibResource(4, 4, 8, 16, Diagonal)}},
                                       &image, &why))
      << why;
  // Puts the built image in place of the program's resources until ResetProgramResources below,
  // with bitmaps 2 and 7 in it and no 3.
  ASSERT_TRUE(plat::UseProgramResourceImage(image, &why)) << why;
  EXPECT_NE(Keep(LoadDIB(window, 2)), nullptr);
  EXPECT_NE(Keep(LoadDIB(window, 7)), nullptr);
  EXPECT_EQ(LoadDIB(window, 3), nullptr);
  EXPECT_EQ(LoadDIB(window, -2), nullptr);
  plat::ResetProgramResources();
  // A finder the start-up installs answers instead of the resources.
  static const Bytes other = DibResource(8, 8, 8, 0, Diagonal);
  // The lambda captures nothing and can still reach the bytes because they are static. It knows id
  // 3 alone, the reverse of the resources above, so the results show which source answered.
  SetProgramBitmapFinder([](int id, const uint8_t** data, size_t* size) {
    if (id != 3) return false;
    *data = other.data();
    *size = other.size();
    return true;
  });
  EXPECT_NE(Keep(LoadDIB(window, 3)), nullptr);
  // The finder's bytes are used in place: the rows follow the 40-byte header and the 256 entries
  // of 4 bytes.
  EXPECT_EQ(DIBits, other.data() + 40 + 1024);
  EXPECT_EQ(LoadDIB(window, 2), nullptr);
  // The finder is global, so it is taken out again before other tests load bitmaps.
  SetProgramBitmapFinder(nullptr);
}

TEST_F(DialogDrawing, PaperTilesFromTheDCsOriginOrIsPlainGreyWithOneMoreRowAndColumn) {
  Begin(16);
  const Bytes res = DibResource(128, 64, 8, 0, Diagonal);
  plat::HDC screen = plat::GetDC(window);
  dialogPaper = Keep(LoadDIBFromBytes(screen, res.data(), res.size()));
  plat::ReleaseDC(window, screen);
  ASSERT_NE(dialogPaper, nullptr);

  plat::HWND dialog = Child(100, 50, 300, 200);
  plat::HDC dc = plat::GetDC(dialog);
  // The corner is deliberately not a multiple of 128 by 64. Counted from the DC's origin, point
  // (120, 60) shows index 120 + 120 = 240, 240 % 64 + 150 = 198; counted from the rectangle's
  // corner it would show 150.
  const RECT area = {120, 60, 290, 150};
  PatternFill(dc, dialogPaper, &area, kPaperWidth, kPaperHeight);
  for (const auto& [x, y] : {std::pair{120, 60}, {127, 63}, {128, 64}, {200, 100}, {289, 149}}) {
    EXPECT_EQ(Shown(100 + x, 50 + y), Colour(Diagonal(x % 128, y % 64))) << x << "," << y;
  }
  // Right and bottom are exclusive: column 289 is the last one papered and 290 stays untouched.
  EXPECT_NE(Shown(100 + 290, 50 + 100), Colour(Diagonal(290 % 128, 100 % 64)));

  // "-p": light grey over the update rectangle and one more column and row, then the outline.
  allowPatternFill = 0;
  // Drops whatever update region the window already has, so that the one PatternErase finds is
  // exactly the rectangle invalidated next.
  plat::ValidateRect(dialog, nullptr);
  const RECT update = {10, 20, 40, 30};
  plat::InvalidateRect(dialog, &update, false);
  EXPECT_EQ(PatternErase(dialog), 1);
  EXPECT_EQ(Shown(100 + 10, 50 + 20), kLightGrey);
  // The update rectangle ends before column 40 and row 30, so this pixel belongs to the extra
  // column and row; the two checks after it show the fill goes no further.
  EXPECT_EQ(Shown(100 + 40, 50 + 30), kLightGrey);
  EXPECT_NE(Shown(100 + 41, 50 + 30), kLightGrey);
  EXPECT_NE(Shown(100 + 40, 50 + 31), kLightGrey);
  // The sunken outline of the whole dialog: dark grey at the top, white at the bottom.
  EXPECT_EQ(Shown(100 + 50, 50), 0x484848u);
  EXPECT_EQ(Shown(100 + 50, 50 + 199), kWhite);
  plat::ReleaseDC(dialog, dc);
}

TEST_F(DialogDrawing, StatusBarFillsItsShareOfTheWidth) {
  Begin(16);
  plat::HWND bar = Child(0, 100, 200, 20);
  plat::HDC dc = plat::GetDC(bar);
  const RECT r = {0, 0, 200, 20};
  // The outline takes two pixels on each side, leaving columns 2 to 197. At 37 percent the bar
  // ends at column 72; 150 percent draws the same bar as 100, and 0 or less draws none.
  const struct {
    int percent;
    int lastBarColumn;  // -1: no bar
  } cases[] = {{37, 72}, {100, 197}, {150, 197}, {0, -1}, {-5, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    GDIStatusBar(dc, &r, plat::RGB(0, 0, 128), c.percent, "");
    for (int x = 2; x < 198; ++x) {
      const bool bar = x <= c.lastBarColumn;
      if (bar) {
        EXPECT_EQ(Shown(x, 110), kNavy) << x;
      } else {
        EXPECT_NE(Shown(x, 110), kNavy) << x;
      }
    }
    // Looks at the empty part a little past the bar's end, here column 72 + 3 = 75. A full bar has
    // no such part inside the outline and is skipped.
    if (c.lastBarColumn >= 0 && c.lastBarColumn + 3 < 198) {
      EXPECT_EQ(Shown(c.lastBarColumn + 3, 110), kLightGrey);
    }
  }
  // The text shows white on the bar and black on the rest.
  GDIStatusBar(dc, &r, plat::RGB(0, 0, 128), 50, "50%");
  // Counts inside the two-pixel edge, so the outline's own colours do not pass for text.
  int white = 0, black = 0;
  for (int y = 102; y < 118; ++y) {
    for (int x = 2; x < 198; ++x) {
      white += Shown(x, y) == kWhite ? 1 : 0;
      black += Shown(x, y) == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(white, 0);
  EXPECT_GT(black, 0);
  plat::ReleaseDC(bar, dc);
}

// Adds a small in-memory frame for the list and control pictures. cel_ borrows the storage of
// pixels_, so that vector must not be resized while cel_ is in use.
class ListPictures : public DialogDrawing {
 protected:
  // A 20 by 30 frame of index 150 with a column of 0 (shows the cell) at x = 3.
  void SetUp() override {
    DialogDrawing::SetUp();
    pixels_.assign(20 * 30, 150);
    for (int y = 0; y < 30; ++y) pixels_[static_cast<size_t>(y * 20 + 3)] = 0;
    cel_ = objcel{0, 0, 20, 30, pixels_.data(), 0};
  }
  std::vector<uint8_t> pixels_;
  objcel cel_{};
};

TEST_F(ListPictures, FrameSitsCentredInTheCellOnWhiteOrNavy) {
  Begin(16);
  plat::HDC dc = plat::GetDC(window);
  const struct {
    uint32_t itemState;
    uint32_t background;
  } cases[] = {{0, kWhite}, {1, kNavy}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.itemState);
    plat::DRAWITEMSTRUCT dis = {};
    dis.hDC = dc;
    dis.rcItem = RECT{100, 50, 300, 90};
    dis.itemState = c.itemState;
    ShowListBoxPic(&dis, static_cast<int>(c.itemState), &cel_, "Caption", 40, 40, plat::DT_LEFT);
    // The frame at (10, 5) of the cell: x 110 to 129, y 55 to 84.
    EXPECT_EQ(Shown(110, 55), Colour(150));
    EXPECT_EQ(Shown(129, 84), Colour(150));
    // Index 0 is transparent in a frame: column 3 lies at x = 100 + 10 + 3 = 113 and shows the
    // cell's background.
    EXPECT_EQ(Shown(113, 60), c.background);  // the frame's 0 column
    EXPECT_EQ(Shown(109, 55), c.background);
    EXPECT_EQ(Shown(130, 55), c.background);
    EXPECT_EQ(Shown(110, 54), c.background);
    EXPECT_EQ(Shown(110, 85), c.background);
    // The caption starts 8 pixels right of the cell.
    int ink = 0;
    for (int y = 50; y < 90; ++y) {
      // Covers the 40-pixel cell and the 8-pixel gap; anything that is neither background nor
      // frame would be caption text starting too early.
      for (int x = 100; x < 148; ++x) ink += Shown(x, y) != c.background && Shown(x, y) != Colour(150) ? 1 : 0;
    }
    EXPECT_EQ(ink, 0);
    for (int y = 50; y < 90; ++y) {
      for (int x = 148; x < 300; ++x) ink += Shown(x, y) != c.background ? 1 : 0;
    }
    EXPECT_GT(ink, 0);
  }
  plat::ReleaseDC(window, dc);
}

TEST_F(ListPictures, PicturesThatDoNotFitTheirBufferAreCutOrLeftOut) {
  Begin(16);
  plat::HDC dc = plat::GetDC(window);
  plat::DRAWITEMSTRUCT dis = {};
  dis.hDC = dc;
  dis.rcItem = RECT{0, 0, 100, 100};
  // A frame larger than the cell buffer that does not match the cell: no picture.
  std::vector<uint8_t> big(60 * 60, 150);
  objcel large{0, 0, 60, 60, big.data(), 0};
  // The 60 by 60 frame neither fits the buffer nor equals the 40 by 40 cell, so the cell stays
  // white.
  ShowListBoxPic(&dis, 0, &large, nullptr, 40, 40, 0);
  EXPECT_EQ(Shown(20, 20), kWhite);
  // A frame larger than its cell: only what lies inside the cell is shown.
  objcel wide{0, 0, 30, 30, big.data(), 0};
  ShowListBoxPic(&dis, 0, &wide, nullptr, 20, 20, 0);
  EXPECT_EQ(Shown(0, 0), Colour(150));
  EXPECT_EQ(Shown(19, 19), Colour(150));
  // Column 20 would still belong to the 30-wide frame, but lies just outside the 20-wide cell.
  EXPECT_EQ(Shown(20, 19), kWhite);
  // A cell beyond the buffer: nothing.
  ShowListBoxPic(&dis, 0, &cel_, nullptr, 60, 60, 0);
  // Centred in a 60 by 60 cell the 20 by 30 frame would cover (20, 15) to (39, 44), so this point
  // would show it if it were drawn.
  EXPECT_EQ(Shown(30, 30), kWhite);
  // A frame as large as its cell and 32 or more wide is shown as it is.
  objcel exact{0, 0, 60, 60, big.data(), 0};
  ShowListBoxPic(&dis, 0, &exact, nullptr, 60, 60, 0);
  EXPECT_EQ(Shown(59, 59), Colour(150));
  plat::ReleaseDC(window, dc);
}

TEST_F(ListPictures, FramesNotInMemoryAreReadFromTheSpriteFile) {
  Begin(16);
  TempFolder folder;
  {
    // The stream lives in its own block so that the file is flushed and closed before the picture
    // is read from it. It ends up 100 + 600 = 700 bytes long.
    std::ofstream f(folder / "SPRITENW.DAT", std::ios::binary);
    const std::vector<char> lead(100, 0);
    f.write(lead.data(), static_cast<std::streamsize>(lead.size()));
    f.write(reinterpret_cast<const char*>(pixels_.data()), static_cast<std::streamsize>(pixels_.size()));
  }
  char old[1024];
  // The default folder is shared by the whole program; it is saved here and put back at the end,
  // before the temporary folder goes.
  ASSERT_GE(PGetDefDir(old), 0);
  ASSERT_EQ(PSetDefDir(folder.path().c_str()), 0);
  plat::HWND control = Child(200, 100, 60, 50);
  plat::HDC dc = plat::GetDC(control);
  // With no pixels in memory, the last field gives the frame's place in the file: bytes 100 to 699
  // here. Starting at 200 instead, the 600 bytes would need a file of 800.
  objcel onDisk{0, 0, 20, 30, nullptr, 100};
  GDIShowPic(control, dc, &onDisk);
  EXPECT_EQ(Shown(205, 105), Colour(150));
  EXPECT_EQ(Shown(200, 105), 0x484848u);  // the sunken outline's left edge
  EXPECT_NE(Shown(230, 105), Colour(150));  // papered
  // A frame whose bytes run past the end of the file is not shown.
  objcel pastEnd{0, 0, 20, 30, nullptr, 200};
  const RECT blank = {0, 0, 60, 50};
  // Covers the first picture, so that it cannot be mistaken for one drawn by the next call.
  PatternFill(dc, nullptr, &blank, 1, 1);
  GDIShowPic(control, dc, &pastEnd);
  EXPECT_NE(Shown(205, 105), Colour(150));
  plat::ReleaseDC(control, dc);
  PSetDefDir(old);
}

TEST_F(DialogDrawing, ColourHandlersPaperStaticsAndLeaveLowButtonsAlone) {
  Begin(16);
  allowPatternFill = 0;
  // An unusual colour will do, as the brush is compared by handle.
  hGrayBrush = plat::CreateSolidBrush(plat::RGB(1, 2, 3));
  plat::HWND low = plat::CreateWindowExA(0, "Recording0", "", plat::WS_CHILD | plat::WS_VISIBLE, 10, 10, 40, 20, window, 9,
                                         0, nullptr);
  plat::HWND high = plat::CreateWindowExA(0, "Recording0", "", plat::WS_CHILD | plat::WS_VISIBLE, 60, 10, 40, 20, window,
                                          10, 0, nullptr);
  ASSERT_NE(low, 0);
  ASSERT_NE(high, 0);
  plat::HDC dc = plat::GetDC(high);
  // The two windows differ in control id, 9 and 10, and the lower one gets no brush. This has to
  // run first, because the call for the higher one makes the shared DC's background transparent.
  EXPECT_EQ(ColorButton(dc, low), nullptr);
  EXPECT_NE(plat::GetBkMode(dc), plat::TRANSPARENT);
  EXPECT_EQ(ColorButton(dc, high), hGrayBrush);
  EXPECT_EQ(plat::GetBkMode(dc), plat::TRANSPARENT);
  // Set back to opaque so that the transparent mode seen next is FillStatic's doing.
  plat::SetBkMode(dc, plat::OPAQUE);
  // FillStatic paints the control itself and returns the null brush, so the system has nothing
  // left to paint over it. The corners (60, 10) and (99, 29) show the whole 40 by 20 was filled.
  EXPECT_EQ(FillStatic(dc, high, nullptr), plat::GetStockObject(plat::NULL_BRUSH));
  EXPECT_EQ(plat::GetBkMode(dc), plat::TRANSPARENT);
  EXPECT_EQ(Shown(60, 10), kLightGrey);
  EXPECT_EQ(Shown(99, 29), kLightGrey);
  plat::ReleaseDC(high, dc);
  plat::DeleteObject(hGrayBrush);
  hGrayBrush = nullptr;
}

TEST_F(DialogDrawing, FramedPanelsDrawTheirStyle) {
  Begin(16);
  allowPatternFill = 0;
  ASSERT_TRUE(RegisterClassOnce("QuonCustom", CustomWnd));
  const struct {
    uint32_t style;
    uint32_t outerTop;
    uint32_t innerTop;
    int inset;
  } cases[] = {{8, kWhite, 0x484848u, 4}, {9, 0x484848u, kWhite, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    plat::HWND panel = plat::CreateWindowExA(0, "QuonCustom", "", plat::WS_CHILD | plat::WS_VISIBLE | c.style, 50, 50,
                                             100, 60, window, 0, 0, nullptr);
    // Forces the paint at once; the pixels are read straight afterwards, with no message loop
    // running in between.
    plat::UpdateWindow(panel);
    EXPECT_EQ(Shown(80, 50), c.outerTop);
    EXPECT_EQ(Shown(80, 50 + c.inset), c.innerTop);
    EXPECT_EQ(Shown(100, 80), kLightGrey);
    plat::DestroyWindow(panel);
  }
  // Style 7: a frame with cut corners, black above and left, white right and below.
  plat::HWND rounded = plat::CreateWindowExA(0, "QuonCustom", "", plat::WS_CHILD | plat::WS_VISIBLE | 7, 50, 50, 100,
                                             60, window, 0, 0, nullptr);
  plat::UpdateWindow(rounded);
  EXPECT_EQ(Shown(80, 50), 0u);
  EXPECT_EQ(Shown(50, 80), 0u);
  // The panel is 100 by 60 at (50, 50), so its last column is 149 and its last row 109.
  EXPECT_EQ(Shown(149, 80), kWhite);
  EXPECT_EQ(Shown(80, 109), kWhite);
  EXPECT_EQ(Shown(50, 50), kLightGrey);  // the corner is cut
  EXPECT_EQ(Shown(149, 109), kLightGrey);
  plat::DestroyWindow(rounded);
}

}  // namespace dialog_drawing_test
