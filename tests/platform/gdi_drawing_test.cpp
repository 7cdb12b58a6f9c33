// GDI drawing on the null backend: lines, rectangles, brushes, pattern blits, stock objects,
// clipping, colour matching and the DC's origin, read back pixel by pixel at 8 and 16 bits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"
#include "tests/platform/gdi_canvas.h"

namespace gdi_drawing_test {

using gdi_canvas::Canvas;
using gdi_canvas::Joined;
using plat::RGB;

using GdiDrawing = NullBackendTest;

constexpr uint8_t kPen = 200;
constexpr uint8_t kBrush = 100;

// Each case: a pen line from one point to another on a 10 by 6 canvas, and the pixels it sets.
struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
  std::vector<std::string> picture;
};

TEST_F(GdiDrawing, LinesLeaveTheirEndPointUndrawnAtBothDepths) {
  const std::vector<LineCase> cases = {
      {"right", 2, 1, 7, 1, {"..........", "..#####...", "..........", "..........", "..........", ".........."}},
      {"left", 7, 1, 2, 1, {"..........", "...#####..", "..........", "..........", "..........", ".........."}},
      {"down", 1, 0, 1, 4, {".#........", ".#........", ".#........", ".#........", "..........", ".........."}},
      {"diagonal", 0, 0, 4, 4, {"#.........", ".#........", "..#.......", "...#......", "..........", ".........."}},
      {"shallow", 0, 0, 8, 2, {"##........", "..####....", "......##..", "..........", "..........", ".........."}},
      {"steep up", 9, 5, 8, 0, {"..........", "........#.", "........#.", ".........#", ".........#", ".........#"}},
      {"off the canvas", -5, 3, 20, 3, {"..........", "..........", "..........", "##########", "..........", ".........."}},
      {"one point", 3, 3, 3, 3, {"..........", "..........", "..........", "..........", "..........", ".........."}},
  };
  for (int bpp : {8, 16}) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp) + " bits");
      Canvas canvas(10, 6, bpp);
      plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, RGB(kPen, kPen, kPen));
      plat::HGDIOBJ oldPen = plat::SelectObject(canvas.dc, pen);
      ASSERT_TRUE(plat::MoveToEx(canvas.dc, c.x0, c.y0, nullptr));
      ASSERT_TRUE(plat::LineTo(canvas.dc, c.x1, c.y1));
      EXPECT_EQ(Joined(canvas.Picture({{canvas.Grey(0), '.'}, {canvas.Grey(kPen), '#'}})), Joined(c.picture));
      // The current position moved to the end: a second LineTo continues from there.
      POINT at;
      plat::MoveToEx(canvas.dc, 0, 0, &at);
      EXPECT_EQ(at.x, c.x1);
      EXPECT_EQ(at.y, c.y1);
      plat::SelectObject(canvas.dc, oldPen);
      EXPECT_TRUE(plat::DeleteObject(pen));
    }
  }
}

TEST_F(GdiDrawing, NullAndWidePens) {
  Canvas canvas(8, 8, 8);
  // The null pen moves without drawing; a 3-pixel pen paints a square around each point.
  plat::SelectObject(canvas.dc, plat::GetStockObject(plat::NULL_PEN));
  plat::MoveToEx(canvas.dc, 0, 0, nullptr);
  EXPECT_TRUE(plat::LineTo(canvas.dc, 7, 7));
  EXPECT_EQ(canvas.Count(0), 64);
  plat::HPEN wide = plat::CreatePen(plat::PS_SOLID, 3, RGB(kPen, kPen, kPen));
  plat::SelectObject(canvas.dc, wide);
  plat::MoveToEx(canvas.dc, 2, 4, nullptr);
  plat::LineTo(canvas.dc, 5, 4);
  EXPECT_EQ(Joined(canvas.Picture({{0, '.'}, {kPen, '#'}})),
            Joined({"........", "........", "........", ".#####..", ".#####..", ".#####..", "........", "........"}));
  // Styles other than solid, null and inside-frame are not offered.
  EXPECT_EQ(plat::CreatePen(plat::PS_DOT, 1, 0), nullptr);
  EXPECT_EQ(plat::CreatePen(plat::PS_SOLID, -1, 0), nullptr);
  // Still selected: it cannot go until something else takes its place.
  EXPECT_FALSE(plat::DeleteObject(wide));
  plat::SelectObject(canvas.dc, plat::GetStockObject(plat::BLACK_PEN));
  EXPECT_TRUE(plat::DeleteObject(wide));
}

TEST_F(GdiDrawing, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  struct Case {
    const char* name;
    int pen;    // stock pen or -1 for a grey pen
    int brush;  // stock brush or -1 for a grey brush
    int l, t, r, b;
    std::vector<std::string> picture;
  };
  const std::vector<Case> cases = {
      {"pen and brush", -1, -1, 1, 1, 7, 5, {"........", ".######.", ".#oooo#.", ".#oooo#.", ".######.", "........"}},
      {"null pen: one narrower and shorter", plat::NULL_PEN, -1, 1, 1, 7, 5, {"........", ".ooooo..", ".ooooo..", ".ooooo..", "........", "........"}},
      {"null brush", -1, plat::NULL_BRUSH, 1, 1, 7, 5, {"........", ".######.", ".#....#.", ".#....#.", ".######.", "........"}},
      {"swapped corners", -1, -1, 7, 5, 1, 1, {"........", ".######.", ".#oooo#.", ".#oooo#.", ".######.", "........"}},
      {"two wide", -1, -1, 2, 1, 4, 5, {"........", "..##....", "..##....", "..##....", "..##....", "........"}},
      {"empty", -1, -1, 3, 3, 3, 5, {"........", "........", "........", "........", "........", "........"}},
  };
  for (int bpp : {8, 16}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp) + " bits");
      Canvas canvas(8, 6, bpp);
      plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, RGB(kPen, kPen, kPen));
      plat::HBRUSH brush = plat::CreateSolidBrush(RGB(kBrush, kBrush, kBrush));
      plat::SelectObject(canvas.dc, c.pen < 0 ? pen : plat::GetStockObject(c.pen));
      plat::SelectObject(canvas.dc, c.brush < 0 ? brush : plat::GetStockObject(c.brush));
      EXPECT_TRUE(plat::Rectangle(canvas.dc, c.l, c.t, c.r, c.b));
      EXPECT_EQ(Joined(canvas.Picture({{canvas.Grey(0), '.'}, {canvas.Grey(kPen), '#'}, {canvas.Grey(kBrush), 'o'}})),
                Joined(c.picture));
      plat::SelectObject(canvas.dc, plat::GetStockObject(plat::BLACK_PEN));
      plat::SelectObject(canvas.dc, plat::GetStockObject(plat::WHITE_BRUSH));
      EXPECT_TRUE(plat::DeleteObject(pen));
      EXPECT_TRUE(plat::DeleteObject(brush));
    }
  }
}

// A 4 by 2 pattern bitmap of greys 10, 20, ... 80 (8-bit, its own grey table).
plat::HBITMAP PatternBitmap() {
  std::vector<uint8_t> storage(sizeof(plat::BITMAPINFOHEADER) + 256 * sizeof(plat::RGBQUAD));
  auto* info = reinterpret_cast<plat::BITMAPINFO*>(storage.data());
  info->bmiHeader = plat::BITMAPINFOHEADER{sizeof(plat::BITMAPINFOHEADER), 4, -2, 1, 8, plat::BI_RGB, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i) info->bmiColors[i] = plat::RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  void* bits = nullptr;
  plat::HBITMAP b = plat::CreateDIBSection(nullptr, info, plat::DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<uint8_t*>(bits);
  for (int i = 0; i < 8; ++i) p[(i / 4) * 4 + i % 4] = static_cast<uint8_t>(10 * (i + 1));
  return b;
}

TEST_F(GdiDrawing, BrushesFillRectanglesAndPatternsTileFromTheDcOrigin) {
  for (int bpp : {8, 16}) {
    SCOPED_TRACE(bpp);
    Canvas canvas(8, 4, bpp);
    plat::HBITMAP pattern = PatternBitmap();
    plat::HBRUSH brush = plat::CreatePatternBrush(pattern);
    ASSERT_NE(brush, nullptr);
    // The brush keeps its own copy: the bitmap may go first.
    EXPECT_TRUE(plat::DeleteObject(pattern));
    const RECT r{1, 1, 7, 4};
    EXPECT_EQ(plat::FillRect(canvas.dc, &r, brush), 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= 1 && x < 7 && y >= 1;
        const uint8_t grey = inside ? static_cast<uint8_t>(10 * ((y % 2) * 4 + x % 4 + 1)) : 0;
        EXPECT_EQ(canvas.At(x, y), canvas.Grey(grey)) << x << "," << y;
      }
    // A solid brush, and FillRect never touches the pen.
    plat::HBRUSH solid = plat::CreateSolidBrush(RGB(kBrush, kBrush, kBrush));
    const RECT all{0, 0, 8, 4};
    EXPECT_EQ(plat::FillRect(canvas.dc, &all, solid), 1);
    EXPECT_EQ(canvas.Count(canvas.Grey(kBrush)), 32);
    EXPECT_EQ(plat::FillRect(canvas.dc, &all, nullptr), 0);
    EXPECT_EQ(plat::FillRect(canvas.dc, nullptr, solid), 0);
    plat::LOGBRUSH lb{plat::BS_PATTERN, 0, 0};
    EXPECT_EQ(plat::CreateBrushIndirect(&lb), nullptr);  // no bitmap
    lb = plat::LOGBRUSH{plat::BS_SOLID, RGB(kPen, kPen, kPen), 0};
    plat::HBRUSH viaLog = plat::CreateBrushIndirect(&lb);
    EXPECT_EQ(plat::FillRect(canvas.dc, &all, viaLog), 1);
    EXPECT_EQ(canvas.Count(canvas.Grey(kPen)), 32);
    // A frame one pixel inside, and an inversion.
    canvas.Fill(0);
    const RECT frame{1, 0, 6, 3};
    EXPECT_EQ(plat::FrameRect(canvas.dc, &frame, solid), 1);
    const RECT invert{0, 1, 3, 2};
    EXPECT_EQ(plat::InvertRect(canvas.dc, &invert), 1);
    const uint32_t ones = bpp == 8 ? 0xFF : 0xFFFF;
    EXPECT_EQ(Joined(canvas.Picture({{0, '.'}, {canvas.Grey(kBrush), 'o'}, {ones, 'I'},
                                     {canvas.Grey(kBrush) ^ ones, 'x'}})),
              Joined({".ooooo..", "IxI..o..", ".ooooo..", "........"}));
    EXPECT_TRUE(plat::DeleteObject(brush));
    EXPECT_TRUE(plat::DeleteObject(solid));
    EXPECT_TRUE(plat::DeleteObject(viaLog));
  }
}

TEST_F(GdiDrawing, PatBltOperations) {
  for (int bpp : {8, 16}) {
    SCOPED_TRACE(bpp);
    Canvas canvas(6, 2, bpp);
    plat::HBRUSH brush = plat::CreateSolidBrush(RGB(kBrush, kBrush, kBrush));
    plat::SelectObject(canvas.dc, brush);
    const uint32_t ones = bpp == 8 ? 0xFF : 0xFFFF;
    const uint32_t b = canvas.Grey(kBrush);
    // Negative sizes reach left and up from the point.
    EXPECT_TRUE(plat::PatBlt(canvas.dc, 3, 2, -2, -2, plat::PATCOPY));
    EXPECT_EQ(canvas.At(0, 0), 0u);
    EXPECT_EQ(canvas.At(1, 0), b);
    EXPECT_EQ(canvas.At(2, 1), b);
    EXPECT_EQ(canvas.At(3, 1), 0u);
    EXPECT_TRUE(plat::PatBlt(canvas.dc, 2, 0, 2, 1, plat::PATINVERT));
    EXPECT_EQ(canvas.At(2, 0), 0u);  // brush xor brush
    EXPECT_EQ(canvas.At(3, 0), b);   // black xor brush
    EXPECT_TRUE(plat::PatBlt(canvas.dc, 0, 1, 6, 1, plat::DSTINVERT));
    EXPECT_EQ(canvas.At(0, 1), ones);
    EXPECT_EQ(canvas.At(1, 1), b ^ ones);
    EXPECT_TRUE(plat::PatBlt(canvas.dc, 4, 0, 2, 2, plat::WHITENESS));
    EXPECT_EQ(canvas.At(5, 0), canvas.Grey(255));
    EXPECT_TRUE(plat::PatBlt(canvas.dc, 5, 0, 1, 2, plat::BLACKNESS));
    EXPECT_EQ(canvas.At(5, 1), 0u);
    EXPECT_EQ(canvas.At(4, 1), canvas.Grey(255));
    // BitBlt takes the pattern operations too; other operations are refused.
    EXPECT_TRUE(plat::BitBlt(canvas.dc, 0, 0, 1, 1, nullptr, 0, 0, plat::PATCOPY));
    EXPECT_EQ(canvas.At(0, 0), b);
    EXPECT_FALSE(plat::PatBlt(canvas.dc, 0, 0, 1, 1, plat::SRCCOPY));
    // The null brush paints nothing.
    plat::SelectObject(canvas.dc, plat::GetStockObject(plat::NULL_BRUSH));
    EXPECT_TRUE(plat::PatBlt(canvas.dc, 0, 0, 6, 2, plat::PATCOPY));
    EXPECT_EQ(canvas.At(1, 0), b);
    EXPECT_TRUE(plat::DeleteObject(brush));
  }
}

TEST_F(GdiDrawing, StockObjectsAreSharedDefaultsThatSurviveDeletion) {
  Canvas canvas(4, 4, 8);
  // A new DC holds the black pen, the white brush and the system font.
  plat::HGDIOBJ whiteBrush = plat::GetStockObject(plat::WHITE_BRUSH);
  plat::HGDIOBJ blackPen = plat::GetStockObject(plat::BLACK_PEN);
  plat::HGDIOBJ systemFont = plat::GetStockObject(plat::SYSTEM_FONT);
  EXPECT_EQ(plat::SelectObject(canvas.dc, plat::GetStockObject(plat::NULL_BRUSH)), whiteBrush);
  EXPECT_EQ(plat::SelectObject(canvas.dc, plat::GetStockObject(plat::NULL_PEN)), blackPen);
  EXPECT_EQ(plat::SelectObject(canvas.dc, plat::GetStockObject(plat::ANSI_VAR_FONT)), systemFont);
  EXPECT_EQ(plat::GetStockObject(plat::WHITE_BRUSH), whiteBrush);
  EXPECT_EQ(plat::GetStockObject(9), nullptr);
  EXPECT_EQ(plat::GetStockObject(-1), nullptr);
  EXPECT_EQ(plat::GetStockObject(18), nullptr);
  // Deleting a stock object succeeds and changes nothing.
  EXPECT_TRUE(plat::DeleteObject(whiteBrush));
  const RECT all{0, 0, 4, 4};
  // The stock greys, each on an 8-bit DIB with a grey ramp.
  const std::pair<int, uint8_t> greys[] = {{plat::WHITE_BRUSH, 255}, {plat::LTGRAY_BRUSH, 192},
                                           {plat::GRAY_BRUSH, 128},  {plat::DKGRAY_BRUSH, 64},
                                           {plat::BLACK_BRUSH, 0}};
  for (const auto& [index, grey] : greys) {
    EXPECT_EQ(plat::FillRect(canvas.dc, &all, plat::GetStockObject(index)), 1);
    EXPECT_EQ(canvas.At(2, 2), grey) << index;
  }
  plat::SelectObject(canvas.dc, plat::GetStockObject(plat::WHITE_PEN));
  plat::MoveToEx(canvas.dc, 0, 0, nullptr);
  plat::LineTo(canvas.dc, 4, 0);
  EXPECT_EQ(canvas.At(3, 0), 255u);
  // The default palette holds the twenty static colours.
  plat::PALETTEENTRY e[20];
  EXPECT_EQ(plat::GetPaletteEntries(plat::GetStockObject(plat::DEFAULT_PALETTE), 0, 20, e), 20u);
  EXPECT_EQ(e[4].peBlue, 128);
  EXPECT_EQ(e[19].peRed, 255);
  EXPECT_EQ(e[19].peBlue, 255);
}

TEST_F(GdiDrawing, EveryCallStaysInsideTheClipRectangle) {
  for (int bpp : {8, 16}) {
    SCOPED_TRACE(bpp);
    Canvas canvas(10, 6, bpp);
    RECT box;
    EXPECT_EQ(plat::GetClipBox(canvas.dc, &box), plat::SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 6);
    EXPECT_EQ(plat::IntersectClipRect(canvas.dc, 2, 1, 20, 5), plat::SIMPLEREGION);
    EXPECT_EQ(plat::IntersectClipRect(canvas.dc, -5, -5, 8, 4), plat::SIMPLEREGION);
    EXPECT_EQ(plat::GetClipBox(canvas.dc, &box), plat::SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 4);

    const uint32_t pen = canvas.Grey(kPen);
    plat::HPEN p = plat::CreatePen(plat::PS_SOLID, 1, RGB(kPen, kPen, kPen));
    plat::SelectObject(canvas.dc, p);
    plat::HBRUSH b = plat::CreateSolidBrush(RGB(kBrush, kBrush, kBrush));
    plat::SelectObject(canvas.dc, b);
    // Each primitive over the whole canvas leaves the outside of (2, 1)-(8, 4) black.
    auto expectInside = [&](const char* what) {
      SCOPED_TRACE(what);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
          if (x < 2 || x >= 8 || y < 1 || y >= 4) {
            EXPECT_EQ(canvas.At(x, y), 0u) << x << "," << y;
          }
      canvas.Fill(0);
    };
    plat::MoveToEx(canvas.dc, 0, 2, nullptr);
    plat::LineTo(canvas.dc, 10, 2);
    EXPECT_EQ(canvas.Count(pen), 6);
    expectInside("LineTo");
    plat::Rectangle(canvas.dc, 0, 0, 10, 6);
    EXPECT_EQ(canvas.Count(canvas.Grey(kBrush)), 18);
    expectInside("Rectangle");
    const RECT all{0, 0, 10, 6};
    plat::FillRect(canvas.dc, &all, b);
    expectInside("FillRect");
    plat::PatBlt(canvas.dc, 0, 0, 10, 6, plat::DSTINVERT);
    expectInside("PatBlt");
    plat::BitBlt(canvas.dc, 0, 0, 10, 6, nullptr, 0, 0, plat::WHITENESS);
    expectInside("BitBlt");
    plat::SetPixel(canvas.dc, 0, 0, RGB(kPen, kPen, kPen));
    EXPECT_EQ(plat::GetPixel(canvas.dc, 0, 0), plat::CLR_INVALID);
    expectInside("SetPixel");
    plat::SetBkMode(canvas.dc, plat::OPAQUE);
    RECT text = all;
    plat::DrawTextA(canvas.dc, "WWWW", -1, &text, plat::DT_NOCLIP);
    expectInside("DrawTextA");
    {
      Canvas source(10, 6, bpp);
      source.Fill(pen);
      plat::BitBlt(canvas.dc, 0, 0, 10, 6, source.dc, 0, 0, plat::SRCCOPY);
      EXPECT_EQ(canvas.Count(pen), 18);
      expectInside("BitBlt copy");
      plat::StretchBlt(canvas.dc, 0, 0, 10, 6, source.dc, 0, 0, 5, 3, plat::SRCCOPY);
      EXPECT_EQ(canvas.Count(pen), 18);
      expectInside("StretchBlt");
    }

    // A region replaces the clip; null takes it away; a region that misses is empty.
    plat::HRGN region = plat::CreateRectRgn(9, 5, 0, 4);  // corners in any order
    EXPECT_EQ(reinterpret_cast<intptr_t>(plat::SelectObject(canvas.dc, region)), plat::SIMPLEREGION);
    plat::GetClipBox(canvas.dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.right, 9);
    EXPECT_EQ(box.bottom, 5);
    // The DC keeps its own copy: the region may be deleted at once.
    EXPECT_TRUE(plat::DeleteObject(region));
    plat::FillRect(canvas.dc, &all, b);
    EXPECT_EQ(canvas.Count(canvas.Grey(kBrush)), 9);
    EXPECT_EQ(plat::IntersectClipRect(canvas.dc, 20, 20, 30, 30), plat::NULLREGION);
    canvas.Fill(0);
    plat::FillRect(canvas.dc, &all, b);
    EXPECT_EQ(canvas.Count(0), 60);
    EXPECT_EQ(plat::SelectClipRgn(canvas.dc, nullptr), plat::SIMPLEREGION);
    plat::FillRect(canvas.dc, &all, b);
    EXPECT_EQ(canvas.Count(canvas.Grey(kBrush)), 60);
    EXPECT_EQ(plat::SelectClipRgn(canvas.dc, reinterpret_cast<plat::HRGN>(p)), plat::ERROR);
    EXPECT_EQ(plat::GetClipBox(canvas.dc, nullptr), plat::ERROR);

    plat::SelectObject(canvas.dc, plat::GetStockObject(plat::BLACK_PEN));
    plat::SelectObject(canvas.dc, plat::GetStockObject(plat::WHITE_BRUSH));
    plat::DeleteObject(p);
    plat::DeleteObject(b);
  }
}

TEST_F(GdiDrawing, WindowDcsDrawAtTheirWindowAndKnowTheirOrigin) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    OpenDisplay(depth);
    const plat::HWND parent = RecordingWindow::Create(0, 0x80000000u, 0, 30, 40, 100, 50);
    const plat::HWND child = RecordingWindow::Create(0, plat::WS_CHILD, parent, 10, 5, 20, 20);
    plat::HDC dc = plat::GetDC(parent);
    plat::HDC childDc = plat::GetDC(child);
    plat::HDC screen = plat::GetDC(0);
    POINT org{-1, -1};
    EXPECT_TRUE(plat::GetDCOrgEx(dc, &org));
    EXPECT_EQ(org.x, 30);
    EXPECT_EQ(org.y, 40);
    EXPECT_TRUE(plat::GetDCOrgEx(childDc, &org));
    EXPECT_EQ(org.x, 40);
    EXPECT_EQ(org.y, 45);
    EXPECT_TRUE(plat::GetDCOrgEx(screen, &org));
    EXPECT_EQ(org.x, 0);
    EXPECT_EQ(org.y, 0);
    EXPECT_FALSE(plat::GetDCOrgEx(dc, nullptr));

    // The window's own rectangle is its clip: the fill stops at its right and bottom edges.
    RECT box;
    plat::GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 50);
    const RECT r{90, 45, 200, 200};
    EXPECT_EQ(plat::FillRect(dc, &r, plat::GetStockObject(plat::WHITE_BRUSH)), 1);
    EXPECT_EQ(PixelRGB(30 + 90, 40 + 45), 0xFFFFFFu);
    EXPECT_EQ(PixelRGB(30 + 99, 40 + 49), 0xFFFFFFu);
    EXPECT_EQ(PixelRGB(30 + 100, 40 + 49), 0u);
    EXPECT_EQ(PixelRGB(30 + 99, 40 + 50), 0u);
    EXPECT_EQ(plat::GetPixel(dc, 95, 47), RGB(255, 255, 255));
    plat::MoveToEx(childDc, 0, 0, nullptr);
    plat::SelectObject(childDc, plat::GetStockObject(plat::WHITE_PEN));
    plat::LineTo(childDc, 3, 0);
    EXPECT_EQ(PixelRGB(42, 45), 0xFFFFFFu);
    EXPECT_EQ(PixelRGB(43, 45), 0u);
    EXPECT_TRUE(plat::TakeFramebufferDirty());

    plat::ReleaseDC(0, screen);
    plat::ReleaseDC(child, childDc);
    // A DC whose window has gone draws nothing and has no origin.
    plat::DestroyWindow(parent);
    EXPECT_FALSE(plat::GetDCOrgEx(dc, &org));
    EXPECT_EQ(plat::FillRect(dc, &r, plat::GetStockObject(plat::WHITE_BRUSH)), 0);
    plat::ReleaseDC(parent, dc);
  }
}

plat::LRESULT PlainProc(plat::HWND h, uint32_t m, plat::WPARAM w, plat::LPARAM l) {
  return plat::DefWindowProcA(h, m, w, l);
}

TEST_F(GdiDrawing, PaintingErasesWithTheClassBrushAndStaysInTheUpdateRectangle) {
  plat::WNDCLASSEXA wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "GreyBackground";
  wc.hbrBackground = plat::GetStockObject(plat::GRAY_BRUSH);
  ASSERT_NE(plat::RegisterClassExA(&wc), 0);
  const plat::HWND w = plat::CreateWindowExA(0, "GreyBackground", "", plat::WS_POPUP | plat::WS_VISIBLE, 10, 20,
                                             50, 40, 0, 0, 0, nullptr);
  ASSERT_NE(w, 0);
  const uint32_t grey = plat::Pixel16ToRGB(gdi_canvas::To565(128, 128, 128), true);  // as 5-6-5 shows it
  plat::UpdateWindow(w);  // the first paint erases the whole window
  EXPECT_EQ(PixelRGB(10, 20), grey);
  EXPECT_EQ(PixelRGB(59, 59), grey);
  EXPECT_EQ(PixelRGB(60, 59), 0u);
  EXPECT_EQ(PixelRGB(9, 20), 0u);

  // Only the update rectangle is erased and painted.
  plat::HDC screen = plat::GetDC(0);
  plat::PatBlt(screen, 0, 0, 640, 480, plat::BLACKNESS);
  plat::ReleaseDC(0, screen);
  const RECT part{5, 6, 15, 16};
  plat::InvalidateRect(w, &part, true);
  plat::UpdateWindow(w);
  EXPECT_EQ(PixelRGB(15, 26), grey);
  EXPECT_EQ(PixelRGB(24, 35), grey);
  EXPECT_EQ(PixelRGB(25, 35), 0u);
  EXPECT_EQ(PixelRGB(14, 26), 0u);
  plat::InvalidateRect(w, &part, false);
  plat::PAINTSTRUCT ps;
  plat::HDC dc = plat::BeginPaint(w, &ps);
  const RECT all{0, 0, 50, 40};
  plat::FillRect(dc, &all, plat::GetStockObject(plat::WHITE_BRUSH));
  plat::EndPaint(w, &ps);
  EXPECT_EQ(PixelRGB(15, 26), 0xFFFFFFu);
  EXPECT_EQ(PixelRGB(25, 26), 0u);
  plat::DestroyWindow(w);
}

// A palette whose entry i is grey i, except entry 100, which is (76, 76, 76).
plat::HPALETTE GreyPalette() {
  std::vector<uint8_t> storage(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
  auto* lp = reinterpret_cast<plat::LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = plat::PALETTEENTRY{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  lp->palPalEntry[100] = plat::PALETTEENTRY{76, 76, 76, 0};
  lp->palPalEntry[76] = plat::PALETTEENTRY{1, 2, 3, 0};
  return plat::CreatePalette(lp);
}

TEST_F(GdiDrawing, ColoursMatchTheStaticColoursOrTheSelectedPaletteOnAPalettisedScreen) {
  OpenDisplay(8);
  plat::HDC screen = plat::GetDC(0);
  plat::HPALETTE pal = GreyPalette();
  plat::SelectPalette(screen, pal, false);
  plat::RealizePalette(screen);  // entries 10 to 245 now show the greys
  // Plain RGB takes the nearest of the twenty statics; PALETTERGB the nearest colour of the
  // selected palette; PALETTEINDEX the palette's entry.
  struct Case {
    plat::COLORREF colour;
    uint8_t index;
  };
  const Case cases[] = {
      {RGB(75, 75, 75), 248},              // static grey 128
      {RGB(0, 0, 130), 4},                 // static navy
      {RGB(255, 255, 255), 255},
      {plat::PALETTERGB(76, 76, 76), 100},  // entry 100; entry 76 is (1, 2, 3)
      {plat::PALETTERGB(200, 200, 200), 200},
      {plat::PALETTEINDEX(100), 100},
      {plat::PALETTEINDEX(50), 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(plat::SetPixel(screen, 5, 5, c.colour), plat::GetNearestColor(screen, c.colour));
    uint8_t index = 0;
    {
      plat::FramebufferLock lock(plat::FramebufferMutex());
      index = plat::FramebufferBits()[5 * plat::FramebufferPitch() + 5];
    }
    EXPECT_EQ(index, c.index);
  }
  // Text and pens match their colours the same way.
  plat::SetTextColor(screen, plat::PALETTERGB(76, 76, 76));
  plat::SetBkColor(screen, plat::PALETTEINDEX(50));
  RECT r{0, 100, 40, 120};
  plat::DrawTextA(screen, "I", 1, &r, 0);
  int text = 0, back = 0;
  {
    plat::FramebufferLock lock(plat::FramebufferMutex());
    for (int y = 100; y < 116; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t v = plat::FramebufferBits()[y * plat::FramebufferPitch() + x];
        text += v == 100;
        back += v == 50;
      }
  }
  EXPECT_GT(text, 5);
  EXPECT_GT(back, 10);
  // Between tests the system palette goes back to keeping its static colours.
  EXPECT_EQ(plat::SetSystemPaletteUse(screen, plat::SYSPAL_NOSTATIC), plat::SYSPAL_STATIC);
  plat::ResetRegisteredState();
  EXPECT_EQ(plat::GetSystemPaletteUse(screen), plat::SYSPAL_STATIC);
  plat::SelectPalette(screen, nullptr, false);
  plat::ReleaseDC(0, screen);
  plat::DeleteObject(pal);
}

TEST_F(GdiDrawing, ColoursOnSixteenBitDevicesAndDibColourTables) {
  // 5-6-5 screen: the colour's top bits, whatever kind of colour it is.
  OpenDisplay(16);
  plat::HDC screen = plat::GetDC(0);
  plat::SetPixel(screen, 1, 1, RGB(75, 150, 225));
  EXPECT_EQ(PixelRGB(1, 1), plat::Pixel16ToRGB(gdi_canvas::To565(75, 150, 225), true));
  plat::SetPixel(screen, 2, 1, plat::PALETTERGB(75, 150, 225));
  EXPECT_EQ(PixelRGB(2, 1), PixelRGB(1, 1));
  plat::ReleaseDC(0, screen);
  OpenDisplay(16, true);
  screen = plat::GetDC(0);
  plat::SetPixel(screen, 1, 1, RGB(75, 150, 225));
  EXPECT_EQ(PixelRGB(1, 1), plat::Pixel16ToRGB(static_cast<uint16_t>((9 << 10) | (18 << 5) | 28), false));
  plat::ReleaseDC(0, screen);

  // An 8-bit DIB section: the nearest entry of its own colour table; PALETTEINDEX indexes it.
  Canvas canvas(4, 1, 8);
  EXPECT_EQ(plat::SetPixel(canvas.dc, 0, 0, RGB(30, 40, 50)), RGB(40, 40, 40));
  EXPECT_EQ(canvas.At(0, 0), 40u);
  plat::SetPixel(canvas.dc, 1, 0, plat::PALETTEINDEX(7));
  EXPECT_EQ(canvas.At(1, 0), 7u);
  plat::BITMAP bm;
  EXPECT_EQ(plat::GetObjectA(canvas.bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 1);
  EXPECT_EQ(bm.bmWidthBytes, 4);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  EXPECT_EQ(bm.bmBits, canvas.bits);
  EXPECT_EQ(plat::GetObjectA(canvas.bitmap, sizeof bm - 1, &bm), 0);
  EXPECT_EQ(plat::GetObjectA(plat::GetStockObject(plat::BLACK_PEN), sizeof bm, &bm), 0);
  EXPECT_EQ(plat::GetPixel(canvas.dc, 1, 0), RGB(7, 7, 7));
  EXPECT_EQ(plat::GetPixel(canvas.dc, 4, 0), plat::CLR_INVALID);
}

TEST_F(GdiDrawing, NearestPaletteIndex) {
  plat::HPALETTE pal = GreyPalette();
  struct Case {
    plat::COLORREF colour;
    uint32_t index;
  };
  const Case cases[] = {
      {RGB(76, 76, 76), 100},            // exact, before the grey 76 that is not there
      {RGB(1, 2, 3), 76},                // exact beats the nearer-by-index greys
      {RGB(0, 0, 0), 0},
      {RGB(255, 255, 255), 255},
      {RGB(128, 129, 130), 129},         // nearest
      {RGB(2, 2, 2), 2},
      {plat::PALETTERGB(128, 129, 130), 129},
      {plat::PALETTEINDEX(12), 12},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::GetNearestPaletteIndex(pal, c.colour), c.index) << c.colour;
  // Of two equally near entries the first wins.
  std::vector<uint8_t> storage(sizeof(plat::LOGPALETTE) + 2 * sizeof(plat::PALETTEENTRY));
  auto* lp = reinterpret_cast<plat::LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  lp->palPalEntry[0] = plat::PALETTEENTRY{10, 0, 0, 0};
  lp->palPalEntry[1] = plat::PALETTEENTRY{0, 10, 0, 0};
  plat::HPALETTE two = plat::CreatePalette(lp);
  EXPECT_EQ(plat::GetNearestPaletteIndex(two, RGB(5, 5, 0)), 0u);
  EXPECT_EQ(plat::GetNearestPaletteIndex(nullptr, 0), plat::CLR_INVALID);
  EXPECT_EQ(plat::GetNearestPaletteIndex(plat::GetStockObject(plat::BLACK_PEN), 0), plat::CLR_INVALID);
  plat::DeleteObject(pal);
  plat::DeleteObject(two);
}

TEST_F(GdiDrawing, HostileCoordinatesAreCutNotWalked) {
  for (int bpp : {8, 16}) {
    SCOPED_TRACE(bpp);
    Canvas canvas(16, 16, bpp);
    plat::SelectObject(canvas.dc, plat::GetStockObject(plat::WHITE_PEN));
    const auto start = std::chrono::steady_clock::now();
    // A diagonal through the canvas from far outside: only its 16 visible points are visited.
    plat::MoveToEx(canvas.dc, -2000000000, -2000000000, nullptr);
    EXPECT_TRUE(plat::LineTo(canvas.dc, 2000000000, 2000000000));
    EXPECT_EQ(canvas.Count(canvas.Grey(255)), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(canvas.At(i, i), canvas.Grey(255));
    EXPECT_TRUE(plat::Rectangle(canvas.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    EXPECT_TRUE(plat::PatBlt(canvas.dc, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, plat::PATCOPY));
    EXPECT_TRUE(plat::PatBlt(canvas.dc, INT32_MIN, 0, INT32_MIN, 5, plat::PATCOPY));
    const RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(plat::FillRect(canvas.dc, &huge, plat::GetStockObject(plat::GRAY_BRUSH)), 1);
    EXPECT_EQ(canvas.Count(canvas.Grey(128)), 256);
    EXPECT_EQ(plat::IntersectClipRect(canvas.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), plat::SIMPLEREGION);
    EXPECT_TRUE(plat::StretchBlt(canvas.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, canvas.dc, 0, 0,
                                 INT32_MIN, INT32_MAX, plat::SRCCOPY));
    RECT r = huge;
    plat::DrawTextA(canvas.dc, "text", -1, &r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(plat::LineTo(nullptr, 1, 1));
    EXPECT_FALSE(plat::Rectangle(reinterpret_cast<plat::HDC>(&r), 0, 0, 1, 1));  // not a DC
  }
}

}  // namespace gdi_drawing_test
