// The display object and the small GDI on the null backend: surfaces over the framebuffer,
// keyed blits, mode changes, DIB sections copied to a window across depths, and palettes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"

namespace {

using Display = NullBackendTest;

// Backing memory for a BITMAPINFO and the colour table that runs on behind its header. The 1024
// bytes hold 256 entries of 4 bytes, or the three masks of a 16-bit layout, and start as zeros.
// The pointer from info() is good only while the Dib lives.
struct Dib {
  std::vector<uint8_t> storage = std::vector<uint8_t>(sizeof(plat::BITMAPINFOHEADER) + 1024);
  plat::BITMAPINFO* info() { return reinterpret_cast<plat::BITMAPINFO*>(storage.data()); }
};

// A top-down DIB section of w by h; 16-bit with the given green mask (0x07E0 or 0x03E0).
plat::HBITMAP MakeDib(int w, int h, int bits, void** pixels, uint32_t greenMask = 0x07E0,
                      const plat::RGBQUAD* colours = nullptr) {
  Dib dib;
  // The negative height makes the section top-down, so the first row behind *pixels is the top row
  // of the picture.
  dib.info()->bmiHeader = plat::BITMAPINFOHEADER{sizeof(plat::BITMAPINFOHEADER), w, -h, 1,
                                                 static_cast<uint16_t>(bits), plat::BI_RGB, 0, 0, 0, 0, 0};
  if (bits == 16) {
    // With BI_BITFIELDS three masks stand where the colour table would be, in the order red,
    // green, blue. Green 0x07E0 goes with red 0xF800 (5-6-5), any other value with red 0x7C00
    // (5-5-5); blue is 0x1F in both.
    dib.info()->bmiHeader.biCompression = plat::BI_BITFIELDS;
    const uint32_t masks[3] = {greenMask == 0x07E0 ? 0xF800u : 0x7C00u, greenMask, 0x1F};
    std::memcpy(dib.info()->bmiColors, masks, sizeof masks);
  } else if (colours) {
    // Reads exactly 256 entries, so a caller's table must be that long. Without a table the
    // entries stay zero.
    std::memcpy(dib.info()->bmiColors, colours, 256 * sizeof(plat::RGBQUAD));
  }
  // The header dies with this call. The caller keeps the handle, which it must delete, and draws
  // through *pixels.
  return plat::CreateDIBSection(nullptr, dib.info(), plat::DIB_RGB_COLORS, pixels, nullptr, 0);
}

// Blits the bitmap's top-left width by height pixels to (x, y) in the window's own coordinates, by
// way of a memory DC. The old object is selected back before the DC goes, so the bitmap is free
// again and callers may change or delete it at once.
void CopyToWindow(plat::HWND w, plat::HBITMAP bitmap, int x, int y, int width, int height) {
  plat::HDC windowDC = plat::GetDC(w);
  plat::HDC mem = plat::CreateCompatibleDC(windowDC);
  plat::HGDIOBJ old = plat::SelectObject(mem, bitmap);
  EXPECT_TRUE(plat::BitBlt(windowDC, x, y, width, height, mem, 0, 0, plat::SRCCOPY));
  plat::SelectObject(mem, old);
  plat::DeleteDC(mem);
  plat::ReleaseDC(w, windowDC);
}

TEST_F(Display, PrimarySurfaceIsTheFramebufferAndTheBackBufferStaysIdle) {
  RecordingWindow::Create();
  // Null class and title match any top-level window, which here is the one just created.
  const plat::HWND w = plat::FindWindowA(nullptr, nullptr);
  plat::IDirectDraw* dd = nullptr;
  ASSERT_EQ(plat::DirectDrawCreate(nullptr, &dd, nullptr), plat::DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(w, plat::DDSCL_EXCLUSIVE | plat::DDSCL_FULLSCREEN), plat::DD_OK);
  // Neither the 24-bit depth nor the 800 by 600 size is on offer; both are refused before the mode
  // that the rest of the test draws in is set.
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 24), plat::DDERR_INVALIDMODE);
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 16), plat::DDERR_INVALIDMODE);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16), plat::DD_OK);
  plat::DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = plat::DDSD_CAPS | plat::DDSD_BACKBUFFERCOUNT;
  // One back buffer is created along with the primary surface and is fetched from it below, not
  // created separately.
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = plat::DDSCAPS_PRIMARYSURFACE | plat::DDSCAPS_FLIP | plat::DDSCAPS_COMPLEX;
  plat::IDirectDrawSurface* primary = nullptr;
  ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), plat::DD_OK);
  plat::DDSCAPS caps{plat::DDSCAPS_BACKBUFFER};
  plat::IDirectDrawSurface* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), plat::DD_OK);
  plat::DDPIXELFORMAT pf{};
  primary->GetPixelFormat(&pf);
  EXPECT_EQ(pf.dwFlags & plat::DDPF_RGB, plat::DDPF_RGB);
  EXPECT_EQ(pf.dwRBitMask, 0xF800u);

  plat::DDSURFACEDESC locked{};
  locked.dwSize = sizeof locked;
  ASSERT_EQ(primary->Lock(nullptr, &locked, plat::DDLOCK_WAIT, nullptr), plat::DD_OK);
  EXPECT_EQ(locked.lpSurface, plat::FramebufferBits());
  // 640 pixels of 2 bytes make a row of 1280 bytes with no padding.
  EXPECT_EQ(locked.lPitch, 1280);
  const uint16_t white = 0xFFFF;
  // Byte offset 10 * 1280 + 2 * 20 = 12840 is pixel (20, 10), the one read back below.
  std::memcpy(static_cast<uint8_t*>(locked.lpSurface) + 10 * locked.lPitch + 2 * 20, &white, 2);
  EXPECT_EQ(primary->Unlock(nullptr), plat::DD_OK);
  // A lock is good for one unlock; the second has nothing to release and must say so.
  EXPECT_EQ(primary->Unlock(nullptr), plat::DDERR_NOTLOCKED);
  // The write shows without a flip or a blit, because the locked memory is the framebuffer itself.
  EXPECT_EQ(PixelRGB(20, 10), 0xFFFFFFu);

  // Drawing into the back buffer never reaches the screen.
  plat::DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  // 0x001F is full blue in 5-6-5, so a fill that leaked to the screen would turn the black pixel
  // (0, 0) blue.
  fx.dwFillColor = 0x001F;
  EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, &fx), plat::DD_OK);
  EXPECT_EQ(PixelRGB(0, 0), 0u);
  back->Release();
  primary->Release();
  dd->Release();
}

TEST_F(Display, SameDepthBltSkipsTheSourceKeyAndRefusesOtherDepthsAndScaling) {
  plat::IDirectDraw* dd = nullptr;
  ASSERT_EQ(plat::DirectDrawCreate(nullptr, &dd, nullptr), plat::DD_OK);
  // Makes an offscreen surface of the given size and depth: 8 bits is palette-indexed, anything
  // else RGB. A failed creation is only recorded here, and the caller gets whatever the call left
  // in s, null at first. The caller releases the surface.
  auto make = [&](int w, int h, int bits) {
    plat::DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
    d.dwWidth = static_cast<uint32_t>(w);
    d.dwHeight = static_cast<uint32_t>(h);
    d.ddsCaps.dwCaps = plat::DDSCAPS_OFFSCREENPLAIN;
    d.ddpfPixelFormat.dwFlags = bits == 8 ? plat::DDPF_PALETTEINDEXED8 : plat::DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = static_cast<uint32_t>(bits);
    plat::IDirectDrawSurface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), plat::DD_OK);
    return s;
  };
  plat::IDirectDrawSurface* src = make(4, 1, 8);
  plat::IDirectDrawSurface* dst = make(4, 1, 8);
  plat::IDirectDrawSurface* wide = make(4, 1, 16);
  plat::DDSURFACEDESC l{};
  l.dwSize = sizeof l;
  src->Lock(nullptr, &l, 0, nullptr);
  const uint8_t srcRow[4] = {1, 255, 3, 255};
  std::memcpy(l.lpSurface, srcRow, 4);
  src->Unlock(nullptr);
  dst->Lock(nullptr, &l, 0, nullptr);
  // The target starts as all 9s, so a pixel that the key skips can be told from one that was
  // copied.
  std::memset(l.lpSurface, 9, 4);
  // The pointer is used again after Unlock, so this test relies on the surface's memory staying
  // where it is.
  auto* dstBits = static_cast<uint8_t*>(l.lpSurface);
  dst->Unlock(nullptr);
  plat::DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  // The key is a range from low to high; 255 to 255 makes just that one index transparent.
  fx.ddckSrcColorkey = {255, 255};
  EXPECT_EQ(dst->Blt(nullptr, src, nullptr, plat::DDBLT_KEYSRCOVERRIDE | plat::DDBLT_WAIT, &fx), plat::DD_OK);
  // The source 1, 255, 3, 255 over 9, 9, 9, 9 leaves 1, 9, 3, 9.
  EXPECT_EQ(std::vector<uint8_t>(dstBits, dstBits + 4), (std::vector<uint8_t>{1, 9, 3, 9}));
  EXPECT_EQ(wide->Blt(nullptr, src, nullptr, plat::DDBLT_WAIT, nullptr), plat::DDERR_INVALIDPIXELFORMAT);
  // The right and bottom edges are exclusive, so this is 2 by 1 pixels. Against the whole 4 by 1
  // source it would need scaling.
  plat::RECT half = {0, 0, 2, 1};
  EXPECT_EQ(dst->Blt(&half, src, nullptr, plat::DDBLT_WAIT, nullptr), plat::DDERR_UNSUPPORTED);
  // Columns 3 and 4 of a surface whose last column is 3. The source is also 2 by 1, so the sizes
  // agree and only the bounds can cause the refusal.
  plat::RECT outside = {3, 0, 5, 1};
  EXPECT_EQ(dst->Blt(&outside, src, &half, plat::DDBLT_WAIT, nullptr), plat::DDERR_INVALIDRECT);
  src->Release();
  dst->Release();
  wide->Release();
  dd->Release();
}

TEST_F(Display, DibSectionsReachTheScreenAcrossSixteenBitLayouts) {
  // Two screen layouts times two bitmap layouts give four pairs: two with equal layouts and two
  // that need converting.
  for (bool screen555 : {false, true}) {
    OpenDisplay(16, screen555);
    // The window covers screen columns 100 to 299 and rows 50 to 149; the positions checked below
    // follow from that.
    const plat::HWND w = RecordingWindow::Create(0, plat::WS_POPUP, 0, 100, 50, 200, 100);
    for (uint32_t green : {0x07E0u, 0x03E0u}) {
      void* bits = nullptr;
      plat::HBITMAP dib = MakeDib(2, 1, 16, &bits, green);
      ASSERT_NE(dib, nullptr);
      // Pure red and pure green at full strength in the DIB's own layout.
      const uint16_t px[2] = {static_cast<uint16_t>(green == 0x07E0 ? 0xF800 : 0x7C00),
                              static_cast<uint16_t>(green)};
      std::memcpy(bits, px, sizeof px);
      CopyToWindow(w, dib, 3, 4, 2, 1);  // window coordinates
      // Window position (3, 4) is screen pixel (103, 54). Full strength must come out as 0xFF
      // whether the channel has 5 or 6 bits, so a conversion that only shifts bits would fail.
      EXPECT_EQ(PixelRGB(103, 54), 0xFF0000u) << "screen555 " << screen555 << " green " << green;
      EXPECT_EQ(PixelRGB(104, 54), 0x00FF00u) << "screen555 " << screen555 << " green " << green;
      plat::DeleteObject(dib);
    }
    // A copy is cut to the window: nothing lands right of it.
    void* bits = nullptr;
    plat::HBITMAP dib = MakeDib(8, 1, 16, &bits);
    std::memset(bits, 0xFF, 16);
    // The copy starts at screen column 296. Pixels 0 to 3 land on 296 to 299, and pixels 4 to 7
    // would fall on 300 to 303, outside the window.
    CopyToWindow(w, dib, 196, 0, 8, 1);
    EXPECT_EQ(PixelRGB(299, 50), 0xFFFFFFu);
    EXPECT_EQ(PixelRGB(300, 50), 0u);
    plat::DeleteObject(dib);
  }
}

TEST_F(Display, EightBitCopiesGoThroughTheColourTableAndTheRealisedPalette) {
  OpenDisplay(8);
  const plat::HWND w = RecordingWindow::Create();
  plat::RGBQUAD colours[256] = {};
  // Entry i is blue i and red 255 - i, so all 256 colours differ and each has one exact match in
  // the palette.
  for (int i = 0; i < 256; ++i)
    colours[i] = plat::RGBQUAD{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 0};
  // The game's palette realised into the screen (all 256 entries, statics given up).
  std::vector<uint8_t> lp(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
  auto* log = reinterpret_cast<plat::LOGPALETTE*>(lp.data());
  log->palVersion = 0x300;
  log->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) log->palPalEntry[i] = {colours[i].rgbRed, 0, colours[i].rgbBlue, 0};
  plat::HPALETTE pal = plat::CreatePalette(log);
  plat::HDC dc = plat::GetDC(w);
  // This has to come before RealizePalette, which otherwise may not take the entries kept for
  // static colours.
  plat::SetSystemPaletteUse(dc, plat::SYSPAL_NOSTATIC);
  plat::SelectPalette(dc, pal, false);
  // Selecting alone does not change the screen's palette; realising does, and returns how many
  // entries changed.
  EXPECT_GT(plat::RealizePalette(dc), 0u);
  void* bits = nullptr;
  plat::HBITMAP dib = MakeDib(4, 1, 8, &bits, 0, colours);
  const uint8_t row[4] = {0, 10, 200, 255};
  std::memcpy(bits, row, 4);
  CopyToWindow(w, dib, 0, 0, 4, 1);
  // The table equals the palette: the indices land as they are.
  EXPECT_EQ(std::vector<uint8_t>(plat::FramebufferBits(), plat::FramebufferBits() + 4),
            std::vector<uint8_t>(row, row + 4));
  // Another table maps each colour to the nearest one the screen shows.
  plat::HDC mem = plat::CreateCompatibleDC(dc);
  // The bitmap stays selected in mem until the end, because SetDIBColorTable works on the section
  // selected into the DC.
  plat::SelectObject(mem, dib);
  // Index 10 gets colour 200 and index 200 gets colour 10, one entry per call.
  plat::RGBQUAD swapped[2] = {colours[200], colours[10]};
  EXPECT_EQ(plat::SetDIBColorTable(mem, 10, 1, swapped), 1u);
  EXPECT_EQ(plat::SetDIBColorTable(mem, 200, 1, swapped + 1), 1u);
  EXPECT_TRUE(plat::BitBlt(dc, 0, 0, 4, 1, mem, 0, 0, plat::SRCCOPY));
  // Pixel 1 still holds index 10 in the bitmap, but its table colour is now colours[200]. The
  // screen shows exactly that at entry 200, so 200 is written; pixel 2 goes from 200 to 10 in the
  // same way.
  EXPECT_EQ(plat::FramebufferBits()[1], 200);
  EXPECT_EQ(plat::FramebufferBits()[2], 10);
  // Realising another palette recolours what is already on the screen.
  const uint32_t before = PixelRGB(1, 0);
  log->palPalEntry[200] = {1, 2, 3, 0};
  plat::HPALETTE other = plat::CreatePalette(log);
  plat::SelectPalette(dc, other, false);
  // Only entry 200 differs from the palette realised before, hence a count of 1.
  EXPECT_EQ(plat::RealizePalette(dc), 1u);
  EXPECT_NE(PixelRGB(1, 0), before);
  EXPECT_EQ(PixelRGB(1, 0), 0x010203u);
  // While the system keeps its static colours, entries 0-9 and 246-255 are not taken.
  plat::SetSystemPaletteUse(dc, plat::SYSPAL_STATIC);
  // Entry 0 lies in the reserved range and entry 100 outside it, so one realisation shows both
  // outcomes.
  log->palPalEntry[0] = {9, 9, 9, 0};
  log->palPalEntry[100] = {7, 7, 7, 0};
  plat::HPALETTE third = plat::CreatePalette(log);
  plat::SelectPalette(dc, third, false);
  plat::RealizePalette(dc);
  plat::PALETTEENTRY hw[256];
  plat::GetSystemPaletteEntries(dc, 0, 256, hw);
  EXPECT_NE(hw[0].peRed, 9);
  EXPECT_EQ(hw[100].peRed, 7);
  plat::SelectObject(mem, nullptr);
  plat::DeleteDC(mem);
  plat::ReleaseDC(w, dc);
  for (plat::HGDIOBJ o : {dib, pal, other, third}) plat::DeleteObject(o);
}

// Reading rows back: an 8-bit bitmap's indices come back as they are with its colour table,
// a bottom-up header takes the rows from the bottom, and a request reaching past the bitmap or
// the header gets only the rows both hold.
TEST_F(Display, RowsReadBackCarryTheirColourTableAndStopAtTheBitmap) {
  OpenDisplay(16);
  plat::RGBQUAD colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = plat::RGBQUAD{static_cast<uint8_t>(i), 7, static_cast<uint8_t>(255 - i), 0};
  void* bits = nullptr;
  plat::HBITMAP dib = MakeDib(4, 3, 8, &bits, 0, colours);
  ASSERT_NE(dib, nullptr);
  // Row r, column c holds 10 * r + c + 1, so the rows begin with 1, 11 and 21, and i = 6 (row 1,
  // column 2) gives 13.
  for (int i = 0; i < 12; ++i) static_cast<uint8_t*>(bits)[i] = static_cast<uint8_t>(10 * (i / 4) + i % 4 + 1);
  plat::HDC screen = plat::GetDC(0);
  // A request and its expected result. The sign of headerHeight sets the row order and its size
  // limits the rows; start and lines count rows in that order.
  struct Case {
    int headerHeight;
    uint32_t start, lines;
    int copied;
    std::vector<uint8_t> rows;  // the first bytes of each copied row
  };
  // The count is the smallest of lines, header height - start and bitmap height - start, and not
  // below 0. For start 1 and 5 lines that is min(5, 2, 2) = 2.
  const Case cases[] = {
      {-3, 0, 3, 3, {1, 11, 21}},  // top-down: row 0 first
      {3, 0, 3, 3, {21, 11, 1}},   // bottom-up: the last row first
      {-3, 1, 5, 2, {11, 21}},     // past the bitmap's end
      {-1, 0, 3, 1, {1}},          // past the header's height
      {-1, 2, 3, 0, {}},           // starting beyond the header
      {-3, 3, 1, 0, {}},           // starting beyond the bitmap
  };
  for (const Case& c : cases) {
    Dib out;
    out.info()->bmiHeader = plat::BITMAPINFOHEADER{sizeof(plat::BITMAPINFOHEADER), 4, c.headerHeight, 1, 8,
                                                   plat::BI_RGB, 0, 0, 0, 0, 0};
    // Eight rows of 4 bytes are more than any case asks for, and the 0xEE filler shows where
    // writing stopped.
    std::vector<uint8_t> rows(4 * 8, 0xEE);
    EXPECT_EQ(plat::GetDIBits(screen, dib, c.start, c.lines, rows.data(), out.info(), plat::DIB_RGB_COLORS),
              c.copied)
        << c.headerHeight << " " << c.start << " " << c.lines;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(rows[4 * r], c.rows[r]) << c.headerHeight << " row " << r;
      // The last byte of a row is its first plus 3, so the whole row of 4 was copied and not just
      // its start.
      EXPECT_EQ(rows[4 * r + 3], c.rows[r] + 3) << c.headerHeight << " row " << r;
    }
    EXPECT_EQ(rows[4 * c.rows.size()], 0xEE) << "nothing written beyond the copied rows";
    if (c.copied > 0) {
      // Entry 200 was built as blue 200, green 7, red 255 - 200 = 55.
      const plat::RGBQUAD at200 = out.info()->bmiColors[200];
      EXPECT_EQ(at200.rgbBlue, 200);
      EXPECT_EQ(at200.rgbGreen, 7);
      EXPECT_EQ(at200.rgbRed, 55);
    }
  }
  plat::ReleaseDC(0, screen);
  plat::DeleteObject(dib);
}

TEST_F(Display, ACompatibleBitmapReportsTheScreenFormat) {
  for (bool screen555 : {false, true}) {
    OpenDisplay(16, screen555);
    plat::HDC screen = plat::GetDC(0);
    plat::HBITMAP bm = plat::CreateCompatibleBitmap(screen, 1, 1);
    Dib dib;
    // A bit count of 0 with no pixel buffer asks GetDIBits to describe the bitmap in the header
    // instead of copying rows.
    dib.info()->bmiHeader = plat::BITMAPINFOHEADER{sizeof(plat::BITMAPINFOHEADER), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_NE(plat::GetDIBits(screen, bm, 0, 1, nullptr, dib.info(), plat::DIB_RGB_COLORS), 0);
    EXPECT_EQ(dib.info()->bmiHeader.biBitCount, 16);
    // The second call uses the header that the first filled in. With the depth known and
    // BI_BITFIELDS set, it delivers the colour masks.
    dib.info()->bmiHeader.biCompression = plat::BI_BITFIELDS;
    ASSERT_NE(plat::GetDIBits(screen, bm, 0, 1, nullptr, dib.info(), plat::DIB_RGB_COLORS), 0);
    uint32_t masks[3];
    std::memcpy(masks, dib.info()->bmiColors, sizeof masks);
    // Green alone tells the layouts apart: 6 bits in 5-6-5, 5 bits in 5-5-5.
    EXPECT_EQ(masks[1], screen555 ? 0x03E0u : 0x07E0u);
    plat::DeleteObject(bm);
    plat::ReleaseDC(0, screen);
  }
}

}  // namespace
