/*
 * Starts the library's display on the null backend and checks what the start leaves in the
 * globals: the pixel format, the two screen ports, the clip and the surfaces. Windowed, exclusive
 * and refused starts are covered, then moving the ports with the window, reading the format
 * without a display object, and shutting down. Tests that start more than once in one body must
 * call ResetDrawingState or have had a failed start in between, since the display state is global.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gfx_display_fixture.h"
#include "platform/display.h"

namespace {

class DisplayStartup : public GfxDisplayTest {
 protected:
  // Fills whole rows by pitch, including any padding, with the framebuffer mutex held throughout.
  void FillScreen(uint8_t byte) {
    plat::FramebufferLock lock(plat::FramebufferMutex());
    std::memset(plat::FramebufferBits(), byte, static_cast<size_t>(plat::FramebufferPitch()) * plat::kScreenHeight);
  }
  // Compares only the visible bytes of each row, depth / 8 * width, and steps by pitch, so padding
  // cannot affect the answer.
  bool ScreenIs(uint8_t byte) {
    plat::FramebufferLock lock(plat::FramebufferMutex());
    const uint8_t* p = plat::FramebufferBits();
    const int bytes = plat::GetDisplayFormat().depth / 8 * plat::kScreenWidth;
    for (int y = 0; y < plat::kScreenHeight; ++y)
      for (int x = 0; x < bytes; ++x)
        if (p[y * plat::FramebufferPitch() + x] != byte) return false;
    return true;
  }
};

TEST_F(DisplayStartup, WindowedOnTheDesktopFormat) {
  struct Case {
    int depth;
    bool rgb555;
    int32_t format;
    // The format number in the log is not glPixFormat: 5-6-5 is 3 in the global and 2 in the log,
    // and 8-bit is 1 and 2.
    const char* logged;
  } cases[] = {
      {16, false, 3, "Pixel Depth: 16\r\nPixel Format: 2\r\nPixel masks: 0x00f800 0x0007e0 0x00001f 00000000\r\n"},
      {16, true, 2, "Pixel Depth: 16\r\nPixel Format: 1\r\nPixel masks: 0x007c00 0x0003e0 0x00001f 00000000\r\n"},
      {8, false, 1, "Pixel Depth: 8\r\nPixel Format: 2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << (c.rgb555 ? " 5-5-5" : ""));
    OpenDisplay(c.depth, c.rgb555);
    LogTo(GL_LOG_SERVICES);
    // The log folder lasts for the whole test, so the previous case's log must go or the check of
    // the log's beginning would read old text.
    std::filesystem::remove(logFolder / "err.log");
    // A known pattern, laid down before the start, makes any drawing by the start visible.
    FillScreen(0x5A);
    window = RecordingWindow::Create();
    ASSERT_EQ(InitGLDirectDraw(window, 0, 640, 480, c.depth), 1);
    EXPECT_EQ(glPixDepth, c.depth);
    EXPECT_EQ(glPixFormat, c.format);
    EXPECT_EQ(glUsePixDepth, c.depth);
    EXPECT_EQ(glUsePixFormat, c.format);
    // With a position of 0, rfind can match only at the very beginning, so later log lines are
    // ignored.
    EXPECT_EQ(Log().rfind("DirectDraw started:\r\n" + std::string(c.logged), 0), 0u) << Log();
    EXPECT_EQ(lpDDSBack, nullptr);
    EXPECT_EQ(GamelibOffport.surface, lpDDSPrimary);
    EXPECT_EQ(GamelibOffport.info, OFFPORT_INFO_SCREEN | OFFPORT_INFO_FRONT);
    EXPECT_EQ(GamelibOffport.depth, c.depth);
    EXPECT_EQ(GamelibOffport.pixFormat, c.format);
    EXPECT_EQ(GamelibOffport2.surface, nullptr);
    EXPECT_EQ(GamelibOffport2.info, OFFPORT_INFO_SCREEN);
    EXPECT_EQ(BWidth(), 640);
    EXPECT_EQ(BHeight(), 480);
    EXPECT_EQ(_dcright, 640);
    EXPECT_EQ(_dcbottom, 480);
    EXPECT_EQ(GamelibOffport.dx, 0);  // the window's client origin
    EXPECT_TRUE(ScreenIs(0x5A));     // a window start draws nothing
    // Shuts the display down and zeroes the format globals, so the next case cannot pass on values
    // left by this one.
    ResetDrawingState();
  }
}

TEST_F(DisplayStartup, ExclusiveSetsTheModeAndClearsTheScreen) {
  OpenDisplay(16);
  FillScreen(0xFF);
  window = RecordingWindow::Create();
  ASSERT_EQ(InitGLDirectDraw(window, 1, 640, 480, 16), 1);
  EXPECT_TRUE(ScreenIs(0));
  EXPECT_NE(lpDDSBack, nullptr);
  EXPECT_EQ(GamelibOffport2.surface, lpDDSBack);
  // Clearing the screen must leave no port active and no lock held.
  EXPECT_EQ(gpActiveOffport, nullptr);
  EXPECT_EQ(GamelibOffport.lockCount, 0);
  ResetDrawingState();

  // A 16-bit desktop switched to the 8-bit mode.
  window = RecordingWindow::Create();
  ASSERT_EQ(InitGLDirectDraw(window, 1, 640, 480, 8), 1);
  // Asks the platform rather than the library's globals, which shows that the mode really changed.
  EXPECT_EQ(plat::GetDisplayFormat().depth, 8);
  EXPECT_EQ(glPixDepth, 8);
  EXPECT_EQ(glPixFormat, 1);
}

TEST_F(DisplayStartup, ARefusedModeShowsTheFailureBox) {
  OpenDisplay(16);
  window = RecordingWindow::Create();
  // The box count is compared with its value before the start, so earlier boxes do not matter.
  const int boxes = plat::null::MessageBoxCount();
  EXPECT_EQ(InitGLDirectDraw(window, 1, 640, 480, 24), 0);
  EXPECT_EQ(plat::null::MessageBoxCount(), boxes + 1);
  const plat::null::MessageBoxRecord box = plat::null::LastMessageBox();
  EXPECT_EQ(box.text, "DirectDraw Init FAILED");
  EXPECT_EQ(box.caption, "Kavorheim Game");
  EXPECT_EQ(box.type, plat::MB_OK);
  // A failed start destroys the window it was given, so the retry needs a new one.
  EXPECT_FALSE(plat::IsWindow(window));
  EXPECT_EQ(lpDD, nullptr);
  EXPECT_EQ(lpDDSPrimary, nullptr);

  // Start-up works again afterwards.
  window = RecordingWindow::Create();
  EXPECT_EQ(InitGLDirectDraw(window, 1, 640, 480, 16), 1);
}

TEST_F(DisplayStartup, ScreenPortsFollowTheWindowUnlessExclusive) {
  Start(16);
  EXPECT_EQ(AdjustMainOffportWindowLink(window, 3, 4), 1);
  EXPECT_EQ(GamelibOffport.dx, 3);
  EXPECT_EQ(GamelibOffport.dy, 4);
  EXPECT_EQ(GamelibOffport2.dx, 3);
  ASSERT_EQ(ActivateOffport(&GamelibOffport), 1);
  // The drawing base moves by whole rows and pixels: 4 rows of pitch, then 3 pixels of 2 bytes.
  EXPECT_EQ(_dbase, plat::FramebufferBits() + 4 * plat::FramebufferPitch() + 3 * 2);
  // A move while the port is drawn into moves the drawing with it.
  EXPECT_EQ(AdjustMainOffportWindowLink(window, 0, 0), 1);
  EXPECT_EQ(_dbase, plat::FramebufferBits());
  // Set by hand to reach the exclusive branch without a mode change; the fixture's reset clears
  // it. The refused move leaves dx at 0 from the call before.
  bExclusive = 1;
  EXPECT_EQ(AdjustMainOffportWindowLink(window, 9, 9), 0);
  EXPECT_EQ(GamelibOffport.dx, 0);
}

TEST_F(DisplayStartup, FormatFromTheScreenWithoutTheDisplayObject) {
  struct Case {
    int depth;
    bool rgb555;
    int32_t format;
  } cases[] = {{16, false, 3}, {16, true, 2}, {8, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << (c.rgb555 ? " 5-5-5" : ""));
    OpenDisplay(c.depth, c.rgb555);
    ASSERT_EQ(lpDD, nullptr);
    // No reset is needed between cases, because each call replaces the depth and format of the one
    // before.
    SetupPixFormat();
    EXPECT_EQ(glPixDepth, c.depth);
    EXPECT_EQ(glPixFormat, c.format);
    EXPECT_EQ(glUsePixFormat, c.format);
  }
}

TEST_F(DisplayStartup, ShutdownLetsGoOfTheScreen) {
  Start(16);
  // An active screen port holds a screen lock, so shutdown has to deactivate the port and release
  // the lock as well as drop the surfaces. Locking the port afterwards fails.
  ASSERT_EQ(ActivateOffport(&GamelibOffport), 1);
  EXPECT_EQ(plat::ScreenLockCount(), 1);
  ShutdownGLDirectDraw();
  EXPECT_EQ(plat::ScreenLockCount(), 0);
  EXPECT_EQ(gpActiveOffport, nullptr);
  EXPECT_EQ(lpDD, nullptr);
  EXPECT_EQ(GamelibOffport.surface, nullptr);
  EXPECT_EQ(LockOffport(&GamelibOffport), 0);
}

}  // namespace
