// GDI bitmaps on the null backend: StretchBlt's nearest-pixel scaling, mirroring and depth
// conversion, device bitmaps made from DIB bits, and the sizes both refuse.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"
#include "tests/platform/gdi_canvas.h"

namespace gdi_bitmap_test {

using gdi_canvas::Canvas;
using gdi_canvas::To565;
using plat::RGB;

using GdiBitmap = NullBackendTest;

// A 4 by 2 source whose pixel (x, y) is grey 10 * (4y + x + 1).
void FillSource(Canvas& c) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.Set(x, y, c.Grey(static_cast<uint8_t>(10 * (4 * y + x + 1))));
}

// The canvas's raw pixels, and what a table of grey levels would store.
std::vector<std::vector<uint32_t>> Raw(const Canvas& c) {
  std::vector<std::vector<uint32_t>> out(static_cast<size_t>(c.h));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) out[static_cast<size_t>(y)].push_back(c.At(x, y));
  return out;
}
std::vector<std::vector<uint32_t>> Raw(const Canvas& c, const std::vector<std::vector<int>>& greys) {
  std::vector<std::vector<uint32_t>> out;
  for (const auto& row : greys) {
    out.emplace_back();
    for (int v : row) out.back().push_back(c.Grey(static_cast<uint8_t>(v)));
  }
  return out;
}

TEST_F(GdiBitmap, StretchBltScalesByNearestPixelAndMirrors) {
  struct Case {
    const char* name;
    int x, y, w, h, sx, sy, sw, sh;
    std::vector<std::vector<int>> expected;  // the 8 by 4 destination
  };
  const std::vector<Case> cases = {
      {"same size", 0, 0, 4, 2, 0, 0, 4, 2,
       {{10, 20, 30, 40, 0, 0, 0, 0}, {50, 60, 70, 80, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"twice", 0, 0, 8, 4, 0, 0, 4, 2,
       {{10, 10, 20, 20, 30, 30, 40, 40}, {10, 10, 20, 20, 30, 30, 40, 40},
        {50, 50, 60, 60, 70, 70, 80, 80}, {50, 50, 60, 60, 70, 70, 80, 80}}},
      {"half", 1, 1, 2, 1, 0, 0, 4, 2,
       {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 10, 30, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"mirrored across", 4, 0, -4, 2, 0, 0, 4, 2,
       {{40, 30, 20, 10, 0, 0, 0, 0}, {80, 70, 60, 50, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"mirrored down by the source", 0, 0, 4, 2, 0, 2, 4, -2,
       {{50, 60, 70, 80, 0, 0, 0, 0}, {10, 20, 30, 40, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"both negative is not mirrored", 4, 2, -4, -2, 4, 2, -4, -2,
       {{10, 20, 30, 40, 0, 0, 0, 0}, {50, 60, 70, 80, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"part of the source, cut by the destination", 6, 2, 4, 4, 1, 0, 2, 2,
       {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 20, 20}, {0, 0, 0, 0, 0, 0, 20, 20}}},
      {"reaching past the source leaves the rest", 0, 0, 4, 1, 2, 0, 4, 1,
       {{30, 40, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
  };
  for (int bpp : {8, 16}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp) + " bits");
      Canvas src(4, 2, bpp);
      FillSource(src);
      Canvas dst(8, 4, bpp);
      EXPECT_TRUE(plat::StretchBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh, plat::SRCCOPY));
      EXPECT_EQ(Raw(dst), Raw(dst, c.expected));
    }
  }
}

TEST_F(GdiBitmap, StretchBltConvertsBetweenDepthsAndReadsTheScreen) {
  {
    Canvas src(4, 2, 8);
    FillSource(src);
    Canvas dst(8, 4, 16);
    EXPECT_TRUE(plat::StretchBlt(dst.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, plat::SRCCOPY));
    EXPECT_EQ(dst.At(7, 3), To565(80, 80, 80));
    EXPECT_EQ(dst.At(2, 0), To565(20, 20, 20));
  }
  {
    // 5-6-5 grey 100 widens to (99, 101, 99); the nearest grey is 100.
    Canvas src(1, 1, 16);
    src.Set(0, 0, To565(100, 100, 100));
    Canvas dst(3, 3, 8);
    EXPECT_TRUE(plat::StretchBlt(dst.dc, 0, 0, 3, 3, src.dc, 0, 0, 1, 1, plat::SRCCOPY));
    EXPECT_EQ(dst.Count(100), 9);
  }
  // From the screen into a bitmap.
  plat::HDC screen = plat::GetDC(0);
  plat::SetPixel(screen, 10, 20, RGB(255, 255, 255));
  Canvas dst(2, 2, 16);
  EXPECT_TRUE(plat::StretchBlt(dst.dc, 0, 0, 2, 2, screen, 10, 20, 1, 1, plat::SRCCOPY));
  EXPECT_EQ(dst.Count(0xFFFF), 4);
  // Filling operations ignore the source; others are refused; empty sizes do nothing.
  EXPECT_TRUE(plat::StretchBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, 0, 0, plat::BLACKNESS));
  EXPECT_EQ(dst.At(0, 0), 0u);
  EXPECT_FALSE(plat::StretchBlt(dst.dc, 0, 0, 2, 2, screen, 0, 0, 2, 2, plat::PATINVERT));
  EXPECT_FALSE(plat::StretchBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, 2, 2, plat::SRCCOPY));
  EXPECT_TRUE(plat::StretchBlt(dst.dc, 0, 0, 0, 2, screen, 0, 0, 2, 2, plat::SRCCOPY));
  EXPECT_TRUE(plat::StretchBlt(dst.dc, 0, 0, 2, 2, screen, 0, 0, 2, 0, plat::SRCCOPY));
  EXPECT_EQ(dst.At(1, 1), 0xFFFFu);
  plat::ReleaseDC(0, screen);
}

// A BITMAPINFO with room for 256 colours.
struct Info {
  std::vector<uint8_t> storage = std::vector<uint8_t>(sizeof(plat::BITMAPINFOHEADER) + 256 * 4);
  plat::BITMAPINFO* get() { return reinterpret_cast<plat::BITMAPINFO*>(storage.data()); }
  plat::BITMAPINFOHEADER& header() { return get()->bmiHeader; }
  Info(int w, int h, int bits) {
    header() = plat::BITMAPINFOHEADER{sizeof(plat::BITMAPINFOHEADER), w, h, 1, static_cast<uint16_t>(bits),
                                      plat::BI_RGB, 0, 0, 0, 0, 0};
  }
};

// The colour the screen shows at (x, y) after the bitmap is copied to the screen's (0, 0).
uint32_t ShownAt(plat::HBITMAP bitmap, int w, int h, int x, int y) {
  plat::HDC screen = plat::GetDC(0);
  plat::HDC mem = plat::CreateCompatibleDC(screen);
  plat::HGDIOBJ old = plat::SelectObject(mem, bitmap);
  EXPECT_TRUE(plat::BitBlt(screen, 0, 0, w, h, mem, 0, 0, plat::SRCCOPY));
  plat::SelectObject(mem, old);
  plat::DeleteDC(mem);
  plat::ReleaseDC(0, screen);
  return plat::FramebufferPixelRGB(x, y);
}

uint8_t ScreenIndex(int x, int y) {
  plat::FramebufferLock lock(plat::FramebufferMutex());
  return plat::FramebufferBits()[y * plat::FramebufferPitch() + x];
}

TEST_F(GdiBitmap, DeviceBitmapsFromEightBitDibsKeepIndicesOfTheRealisedPalette) {
  OpenDisplay(8);
  plat::HDC screen = plat::GetDC(0);
  // The game's way: a palette realised, then a DIB whose colour table is that palette.
  std::vector<uint8_t> lpStorage(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
  auto* lp = reinterpret_cast<plat::LOGPALETTE*>(lpStorage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  Info info(3, 2, 8);  // bottom-up
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(255 - i);
    lp->palPalEntry[i] = plat::PALETTEENTRY{v, static_cast<uint8_t>(i), 7, 0};
    info.get()->bmiColors[i] = plat::RGBQUAD{7, static_cast<uint8_t>(i), v, 0};
  }
  plat::HPALETTE pal = plat::CreatePalette(lp);
  plat::SelectPalette(screen, pal, false);
  plat::RealizePalette(screen);
  const uint8_t bits[2][4] = {{40, 41, 42, 0}, {20, 21, 22, 0}};  // the bottom row first
  plat::HBITMAP ddb = plat::CreateDIBitmap(screen, &info.header(), plat::CBM_INIT, bits, info.get(), plat::DIB_RGB_COLORS);
  ASSERT_NE(ddb, nullptr);
  EXPECT_EQ(plat::GetDeviceCaps(screen, plat::BITSPIXEL), 8);
  ShownAt(ddb, 3, 2, 0, 0);
  EXPECT_EQ(ScreenIndex(0, 0), 20);
  EXPECT_EQ(ScreenIndex(2, 0), 22);
  EXPECT_EQ(ScreenIndex(1, 1), 41);

  // A pattern brush made from it paints the same indices, tiled from the screen's (0, 0).
  plat::HBRUSH brush = plat::CreatePatternBrush(ddb);
  const RECT r{100, 100, 106, 102};
  plat::FillRect(screen, &r, brush);
  EXPECT_EQ(ScreenIndex(100, 100), 21);  // 100 mod 3 = 1
  EXPECT_EQ(ScreenIndex(102, 100), 20);
  EXPECT_EQ(ScreenIndex(104, 101), 42);

  // Colour-table indices of the DC's palette (DIB_PAL_COLORS).
  Info palInfo(2, -1, 8);
  const uint16_t indices[2] = {30, 31};
  std::memcpy(palInfo.get()->bmiColors, indices, sizeof indices);
  const uint8_t palBits[4] = {1, 0, 0, 0};
  plat::HBITMAP viaPal = plat::CreateDIBitmap(screen, &palInfo.header(), plat::CBM_INIT, palBits, palInfo.get(), plat::DIB_PAL_COLORS);
  ASSERT_NE(viaPal, nullptr);
  ShownAt(viaPal, 2, 1, 0, 0);
  EXPECT_EQ(ScreenIndex(0, 0), 31);
  EXPECT_EQ(ScreenIndex(1, 0), 30);

  plat::DeleteObject(brush);
  plat::DeleteObject(ddb);
  plat::DeleteObject(viaPal);
  plat::SelectPalette(screen, nullptr, false);
  plat::DeleteObject(pal);
  plat::ReleaseDC(0, screen);
}

TEST_F(GdiBitmap, DeviceBitmapsConvertEveryDibFormatToSixteenBits) {
  // 1, 4, 8, 16 and 24 bits, each 3 by 2 and bottom-up, each showing red, green, blue on the
  // top row and white, black, grey on the bottom row.
  const uint32_t want[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}};
  const plat::RGBQUAD table[6] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0},
                                  {255, 255, 255, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}};
  for (int bits : {4, 8, 16, 24}) {
    SCOPED_TRACE(bits);
    Info info(3, 2, bits);
    std::vector<uint8_t> data(static_cast<size_t>(2 * plat::DibRowBytes(3, bits)), 0);
    const int pitch = plat::DibRowBytes(3, bits);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        uint8_t* row = data.data() + (1 - y) * pitch;
        const int index = 3 * y + x;
        const uint32_t rgb = want[y][x];
        if (bits == 4) {
          row[x / 2] |= static_cast<uint8_t>(index << ((x & 1) ? 0 : 4));
        } else if (bits == 8) {
          row[x] = static_cast<uint8_t>(index);
        } else if (bits == 16) {  // 5-5-5 without masks
          const auto p = static_cast<uint16_t>((((rgb >> 16) & 255) >> 3) << 10 | (((rgb >> 8) & 255) >> 3) << 5 | ((rgb & 255) >> 3));
          std::memcpy(row + 2 * x, &p, 2);
        } else {
          row[3 * x] = static_cast<uint8_t>(rgb);
          row[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(rgb >> 16);
        }
      }
    if (bits <= 8) {
      std::memcpy(info.get()->bmiColors, table, sizeof table);
      info.header().biClrUsed = 6;
    }
    plat::HBITMAP ddb = plat::CreateDIBitmap(nullptr, &info.header(), plat::CBM_INIT, data.data(), info.get(), plat::DIB_RGB_COLORS);
    ASSERT_NE(ddb, nullptr);
    ShownAt(ddb, 3, 2, 0, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        // The 16-bit screen widens each channel by repeating its top bits.
        const uint32_t rgb = want[y][x];
        const uint32_t shown = plat::Pixel16ToRGB(To565(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)), true);
        const uint32_t viaFive = plat::Pixel16ToRGB(
            static_cast<uint16_t>((((rgb >> 16) & 255) >> 3) << 10 | (((rgb >> 8) & 255) >> 3) << 5 | ((rgb & 255) >> 3)), false);
        EXPECT_EQ(PixelRGB(x, y), bits == 16 ? plat::Pixel16ToRGB(To565(uint8_t(viaFive >> 16), uint8_t(viaFive >> 8), uint8_t(viaFive)), true) : shown)
            << x << "," << y;
      }
    plat::DeleteObject(ddb);
  }
  // One bit: a two-colour table, top-down rows.
  Info mono(10, -1, 1);
  const plat::RGBQUAD two[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(mono.get()->bmiColors, two, sizeof two);
  const uint8_t monoBits[4] = {0xA0, 0x40, 0, 0};  // 1010 0000 01..
  plat::HBITMAP ddb = plat::CreateDIBitmap(nullptr, &mono.header(), plat::CBM_INIT, monoBits, mono.get(), plat::DIB_RGB_COLORS);
  ASSERT_NE(ddb, nullptr);
  ShownAt(ddb, 10, 1, 0, 0);
  const uint32_t expected[10] = {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFFFF};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelRGB(x, 0), expected[x]) << x;
  plat::DeleteObject(ddb);

  // Without CBM_INIT the bitmap is black.
  Info plain(2, 2, 8);
  ddb = plat::CreateDIBitmap(nullptr, &plain.header(), 0, monoBits, plain.get(), plat::DIB_RGB_COLORS);
  ASSERT_NE(ddb, nullptr);
  plat::HDC screen = plat::GetDC(0);
  plat::PatBlt(screen, 0, 0, 2, 2, plat::WHITENESS);
  plat::ReleaseDC(0, screen);
  EXPECT_EQ(ShownAt(ddb, 2, 2, 1, 1), 0u);
  plat::DeleteObject(ddb);
}

TEST_F(GdiBitmap, HostileSizesAreRefused) {
  const uint8_t bits[16] = {};
  struct Case {
    const char* name;
    int w, h, bits;           // the new bitmap (header)
    int srcW, srcH, srcBits;  // the bits' description
    uint32_t usage;
  };
  const Case cases[] = {
      {"zero width", 0, 4, 8, 4, 4, 8, plat::DIB_RGB_COLORS},
      {"zero height", 4, 0, 8, 4, 4, 8, plat::DIB_RGB_COLORS},
      {"negative width", -4, 4, 8, 4, 4, 8, plat::DIB_RGB_COLORS},
      {"most negative height", 4, INT_MIN, 8, 4, 4, 8, plat::DIB_RGB_COLORS},
      {"too wide", 100000, 1, 8, 4, 4, 8, plat::DIB_RGB_COLORS},
      {"too many bytes", 16000, 16000, 8, 4, 4, 8, plat::DIB_RGB_COLORS},
      {"source width zero", 4, 4, 8, 0, 4, 8, plat::DIB_RGB_COLORS},
      {"source too tall", 4, 4, 8, 4, INT_MIN, 8, plat::DIB_RGB_COLORS},
      {"source bits of 7", 4, 4, 8, 4, 4, 7, plat::DIB_RGB_COLORS},
      {"unknown usage", 4, 4, 8, 4, 4, 8, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Info header(c.w, c.h, c.bits);
    Info source(c.srcW, c.srcH, c.srcBits);
    EXPECT_EQ(plat::CreateDIBitmap(nullptr, &header.header(), plat::CBM_INIT, bits, source.get(), c.usage), nullptr);
  }
  EXPECT_EQ(plat::CreateDIBitmap(nullptr, nullptr, 0, nullptr, nullptr, 0), nullptr);
  Info ok(4, 4, 8);
  EXPECT_EQ(plat::CreateDIBitmap(reinterpret_cast<plat::HDC>(&ok), &ok.header(), 0, nullptr, nullptr, 0), nullptr);
  // Other makers of bitmaps refuse what would take more than 64 MiB.
  EXPECT_EQ(plat::CreateCompatibleBitmap(nullptr, 16384, 16384), nullptr);
  Info big(16384, 16384, 32);
  EXPECT_EQ(plat::CreateDIBSection(nullptr, big.get(), plat::DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(plat::CreatePatternBrush(nullptr), nullptr);
  EXPECT_EQ(plat::CreatePatternBrush(plat::GetStockObject(plat::BLACK_BRUSH)), nullptr);
}

}  // namespace gdi_bitmap_test
