// Surface windows: slots taken and given back as windows are sized and destroyed, the paint
// that copies a surface to the screen (with the cursor drawn only for the copy), mouse buttons
// passed to the parent, and ShowPixels borrowing a slot for one call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/gfx_art_fixture.h"
#include "platform/windows.h"
#include "presentation/game_drawing.h"
#include "presentation/game_library.h"
#include "presentation/surface_windows.h"

namespace surface_windows_test {

constexpr uint32_t kCursorSet = 1000;
constexpr uint16_t kCursorColour = 40;
constexpr uint16_t kCursorWord = 0xF800;

// A cursor of one 4 by 5 frame: index 40 at 8 bits, pure red at 16.
LibraryContents CursorLibrary(int depth) {
  TileImage image{4, 5, depth / 8, true, std::vector<uint16_t>(20, depth == 8 ? kCursorColour : kCursorWord)};
  Bytes tile;
  EXPECT_TRUE(BuildTile(image, TileSpec{}, &tile));
  return CursorLibraryOf(kCursorSet, {tile});
}

class SurfaceWindows : public ArtTest {
 protected:
  void TearDown() override {
    ShutdownGLCursor();
    for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
    if (gpPlayOffport != nullptr) DisposeOffport2(gpPlayOffport);
    gpPlayOffport = nullptr;
    hMainWnd = 0;
    hPalApp = nullptr;
    mainWndHDC = nullptr;
    ArtTest::TearDown();
  }

  // The display at the depth with the default palette; new ports are DIB sections unless asked
  // for plain memory.
  void Begin(int depth, bool memoryPorts = false) {
    Start(depth);
    SetOffscreenAllocation(memoryPorts ? 8 : 5);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = window;
    GetSysColors();
    SetRGBPalette();
    ASSERT_TRUE(RegisterClassOnce("QuonWinG", WinGWndProc));
  }

  plat::HWND SurfaceWindow(int x, int y, int w, int h) {
    return plat::CreateWindowExA(0, "QuonWinG", "", plat::WS_CHILD | plat::WS_VISIBLE, x, y, w, h, window, 0, 0,
                                 nullptr);
  }

  // The play port, wrapped by a surface window the way the play window does.
  plat::HWND PlayWindow(int x, int y, int w, int h) {
    gpPlayOffport = AllocateOffport2(w, h, 0);
    EXPECT_NE(gpPlayOffport, nullptr);
    plat::HWND wnd = SurfaceWindow(x, y, w, h);
    EXPECT_EQ(WinGWndSize(wnd, plat::MAKELPARAM(w, h), gpPlayOffport), 1);
    return wnd;
  }

  static void Fill(Offport* port, uint8_t index) {
    for (int y = 0; y < port->height; ++y) {
      uint8_t* row = port->base + y * port->rowBytes;
      if (port->depth == 8) {
        std::memset(row, index, static_cast<size_t>(port->width));
      } else {
        const PLANET_RGBQUAD q = pfinalPal[index];
        const auto word = static_cast<uint16_t>(
            port->pixFormat == PIXFORMAT_555 ? (q.rgbRed >> 3) << 10 | (q.rgbGreen >> 3) << 5 | q.rgbBlue >> 3
                                             : (q.rgbRed >> 3) << 11 | (q.rgbGreen >> 2) << 5 | q.rgbBlue >> 3);
        for (int x = 0; x < port->width; ++x) std::memcpy(row + 2 * x, &word, 2);
      }
    }
  }

  static std::vector<uint8_t> PlayPortBytes() {
    return std::vector<uint8_t>(gpPlayOffport->base,
                                gpPlayOffport->base + gpPlayOffport->rowBytes * gpPlayOffport->height);
  }
  // The image as the pointer over the play port at the port's (30, 40), and the port filled with
  // index 150 under it; the port's bytes then.
  static std::vector<uint8_t> ShowPointerOverFilledPlayPort(MPHandle image) {
    GLCursorActivate(gpPlayOffport);
    GLSetCursorIMAG(image);
    GLCursorShow(1);
    plat::SetCursorPos(30, 40);
    GLCursorUpdate();
    Fill(gpPlayOffport, 150);
    return PlayPortBytes();
  }

  static uint32_t Rgb(int index) {
    const PLANET_RGBQUAD q = pfinalPal[index];
    return static_cast<uint32_t>(q.rgbRed) << 16 | static_cast<uint32_t>(q.rgbGreen) << 8 | q.rgbBlue;
  }
  // The screen's colour, cut to what a 5-6-5 pixel keeps, so both depths compare alike.
  uint32_t Shown(int x, int y) const { return PixelRGB(x, y) & 0xF8FCF8; }
  static uint32_t Expected(int index) { return Rgb(index) & 0xF8FCF8; }
};

TEST_F(SurfaceWindows, ZeroSizeLeavesNoSurfaceAndTheNextSizeTakesTheLowestSlot) {
  Begin(16);
  plat::HWND a = SurfaceWindow(0, 0, 40, 30);
  plat::HWND b = SurfaceWindow(50, 0, 40, 30);
  ASSERT_NE(b, 0);
  EXPECT_EQ(SurfaceOfWindow(a), 1);
  EXPECT_EQ(SurfaceOfWindow(b), 2);
  EXPECT_EQ(dib[2].w, 40);
  // A new port starts cleared to index 0.
  EXPECT_EQ(dib[2].pixels[5], 0);
  EXPECT_EQ(WinGWndSize(a, plat::MAKELPARAM(0, 0), nullptr), 0);
  EXPECT_EQ(SurfaceOfWindow(a), 0);
  EXPECT_EQ(dib[1].pOffport, nullptr);
  EXPECT_EQ(WinGWndSize(a, plat::MAKELPARAM(12, 0), nullptr), 0);
  EXPECT_EQ(WinGWndSize(a, plat::MAKELPARAM(12, 8), nullptr), 1);
  EXPECT_EQ(SurfaceOfWindow(a), 1);
  EXPECT_EQ(dib[1].h, 8);
  plat::DestroyWindow(b);
  EXPECT_EQ(dib[2].pOffport, nullptr);
  EXPECT_EQ(GetFreeSurface(), 2);
}

TEST_F(SurfaceWindows, TwoWindowsAndShowPixelsUseThreeSlotsThenSlotOneIsActive) {
  Begin(16);
  PlayWindow(0, 0, 64, 48);
  plat::HWND other = SurfaceWindow(100, 100, 30, 20);
  EXPECT_EQ(SurfaceOfWindow(other), 2);
  Offport* play = dib[1].pOffport;
  Offport* second = dib[2].pOffport;
  SetActiveSurface(2);
  // Fill slots 3 to 8 so that ShowPixels can only take slot 9: it must still show the picture.
  for (int n = 3; n <= 8; ++n) ASSERT_EQ(BuildWinGSurface(n, 4, 4, nullptr), 1);
  std::vector<uint8_t> pic(6 * 4, 150);
  plat::HDC dc = plat::GetDC(window);
  const RECT at = {200, 100, 0, 0};
  EXPECT_EQ(ShowPixels(dc, &at, pic.data(), 6, 4), 1);
  EXPECT_EQ(Shown(200, 100), Expected(150));
  EXPECT_EQ(Shown(205, 103), Expected(150));
  EXPECT_NE(Shown(206, 103), Expected(150));
  EXPECT_EQ(GetFreeSurface(), 9);
  EXPECT_EQ(activeSurface, 1);
  EXPECT_EQ(dib[1].pOffport, play);
  EXPECT_EQ(dib[2].pOffport, second);
  for (int n = 3; n <= 8; ++n) DestroyWinGSurface(n);
  EXPECT_EQ(ShowPixels(dc, &at, pic.data(), 6, 4), 1);
  EXPECT_EQ(GetFreeSurface(), 3);

  // With all nine slots held the picture is not shown and nothing is touched.
  for (int n = 3; n <= 9; ++n) ASSERT_EQ(BuildWinGSurface(n, 4, 4, nullptr), 1);
  const RECT elsewhere = {300, 100, 0, 0};
  EXPECT_EQ(ShowPixels(dc, &elsewhere, pic.data(), 6, 4), 0);
  EXPECT_NE(Shown(300, 100), Expected(150));
  for (int n = 1; n <= 9; ++n) EXPECT_NE(dib[n].pOffport, nullptr) << n;
  plat::ReleaseDC(window, dc);
}

TEST_F(SurfaceWindows, ShowPixelsFromPlainMemoryGoesToTheDCsScreenOrigin) {
  Begin(8, true);
  plat::HWND child = SurfaceWindow(100, 60, 50, 40);
  std::vector<uint8_t> pic(3 * 2);
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = static_cast<uint8_t>(150 + i);
  plat::HDC dc = plat::GetDC(child);
  const RECT at = {10, 5, 0, 0};
  EXPECT_EQ(ShowPixels(dc, &at, pic.data(), 3, 2), 1);
  plat::ReleaseDC(child, dc);
  EXPECT_EQ(Shown(110, 65), Expected(150));
  EXPECT_EQ(Shown(112, 66), Expected(155));
  EXPECT_EQ(activeSurface, 1);  // the window's own surface took slot 1
}

TEST_F(SurfaceWindows, PaintShowsTheCursorButThePortKeepsNone) {
  for (bool memoryPorts : {false, true}) {
    for (int depth : {8, 16}) {
      SCOPED_TRACE(std::to_string(depth) + (memoryPorts ? " memory" : " DIB"));
      Begin(depth, memoryPorts);
      plat::HWND play = PlayWindow(20, 10, 100, 80);
      MPHandle lib = OpenLibrary(CursorLibrary(depth));
      MPHandle image = KvLibMemHandle(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, 1, 0, 0));
      ASSERT_NE(image, nullptr);
      const std::vector<uint8_t> before = ShowPointerOverFilledPlayPort(image);

      plat::InvalidateRect(play, nullptr, false);
      plat::UpdateWindow(play);
      // The port's (30, 40) is the screen's (50, 50).
      const uint32_t cursor = depth == 8 ? Expected(kCursorColour) : 0xF80000u;
      EXPECT_EQ(Shown(50, 50), cursor);
      EXPECT_EQ(Shown(53, 54), cursor);
      EXPECT_EQ(Shown(54, 54), Expected(150));
      EXPECT_EQ(Shown(20, 10), Expected(150));
      EXPECT_EQ(Shown(119, 89), Expected(150));
      EXPECT_NE(Shown(120, 89), Expected(150));
      EXPECT_EQ(PlayPortBytes(), before);

      // Any other surface is copied without the cursor.
      plat::HWND other = SurfaceWindow(200, 100, 40, 40);
      SetActiveSurface(SurfaceOfWindow(other));
      ClipRect(0, 0, 40, 40, 150, 1);
      plat::SetCursorPos(10, 10);
      GLCursorActivate(dib[SurfaceOfWindow(other)].pOffport);
      GLCursorUpdate();
      plat::InvalidateRect(other, nullptr, false);
      plat::UpdateWindow(other);
      EXPECT_EQ(Shown(210, 110), Expected(150));
      EXPECT_EQ(Shown(239, 139), Expected(150));
      TearDown();
      SetUp();
    }
  }
}

// The game's own pointer ('IMAG' "CRSR" of the built stand-in library) is 8-bit art: the paint
// must show it on a 16-bit play port as well as on an 8-bit one.
TEST_F(SurfaceWindows, PaintShowsTheGamesEightBitPointerAtBothDepths) {
  ASSERT_NE(AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam"), nullptr) << "the build writes game/kestkav.cam";
  for (bool memoryPorts : {false, true}) {
    for (int depth : {8, 16}) {
      SCOPED_TRACE(std::to_string(depth) + (memoryPorts ? " memory" : " DIB"));
      Begin(depth, memoryPorts);
      plat::HWND play = PlayWindow(20, 10, 100, 80);
      ASSERT_EQ(gpPlayOffport->depth, depth);
      MPHandle image = LoadCountedResource(kResImageSet, KVLibCode('C', 'R', 'S', 'R'));
      ASSERT_NE(image, nullptr);
      const std::vector<uint8_t> before = ShowPointerOverFilledPlayPort(image);

      plat::InvalidateRect(play, nullptr, false);
      plat::UpdateWindow(play);
      // The tip at the mouse (the screen's (50, 50)) is the black outline; (2, 5) below it the
      // silver body; (1, 0) beside the tip is left out and shows the port.
      EXPECT_EQ(Shown(50, 50), 0u);
      EXPECT_EQ(Shown(52, 55), 0xC0C0C0u & 0xF8FCF8);
      EXPECT_EQ(Shown(51, 50), Expected(150));
      EXPECT_EQ(Shown(70, 70), Expected(150));
      EXPECT_EQ(PlayPortBytes(), before);

      ShutdownGLCursor();
      ReleaseResource(image);
      TearDown();
      SetUp();
      ASSERT_NE(AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam"), nullptr);
    }
  }
}

TEST_F(SurfaceWindows, ButtonsGoToTheParentAndMovesDoNot) {
  Begin(16);
  plat::HWND child = SurfaceWindow(10, 10, 40, 40);
  RecordingWindow::Log().clear();
  const uint32_t buttons[] = {plat::WM_LBUTTONDOWN, plat::WM_LBUTTONUP, plat::WM_LBUTTONDBLCLK,
                              plat::WM_RBUTTONDOWN, plat::WM_RBUTTONUP, plat::WM_RBUTTONDBLCLK};
  for (uint32_t m : buttons) plat::SendMessageA(child, m, 0, plat::MAKELPARAM(3, 4));
  plat::SendMessageA(child, plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(3, 4));
  EXPECT_EQ(plat::SendMessageA(child, plat::WM_ERASEBKGND, 0, 0), 1);
  std::vector<uint32_t> forwarded;
  for (const plat::MSG& msg : Drain()) {
    if (msg.message != kSurfaceWindowMouse) continue;
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.lParam, plat::MAKELPARAM(3, 4));
    forwarded.push_back(static_cast<uint32_t>(msg.wParam));
  }
  EXPECT_EQ(forwarded, std::vector<uint32_t>(std::begin(buttons), std::end(buttons)));
}

}  // namespace surface_windows_test
