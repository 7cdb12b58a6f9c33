// Shared by the menu and screen tests: the null display at a chosen depth on a window that takes
// double clicks, the library's display on it, the library manager, the font layer, scripted input
// and the update rectangles over the whole screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"
#include "support/scripted_input.h"

class LibraryDisplayTest : public NullBackendTest {
 protected:
  void StartLibraryDisplay(int depth) {
    OpenDisplay(depth);
    window = RecordingWindow::Create(plat::CS_DBLCLKS);
    ASSERT_NE(window, 0);
    ASSERT_EQ(InitGLDirectDraw(window, 0, 640, 480, depth), 1);
    InitKVBlitter(0);
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    ASSERT_EQ(InitGLFont(40, 40), 1);  // after the library manager: it registers the 'FONT' translator
    input = std::make_unique<ScriptedInput>();
    URSetMax(0, 0, 640, 480);
    URSetOrigin(0, 0);
    URClear(0);
  }

  // Stops the input, the library manager and the font layer, lets the palette go and empties the
  // update rectangles; the display stays for the caller to put back.
  void StopLibraryDisplay() {
    input.reset();
    ShutdownKvLibProcessing();
    ShutdownGLFont();
    if (palette != nullptr) DeallocMPHandle(palette);
    palette = nullptr;
    URClear(0);
    URClear(1);
  }

  plat::HWND window = 0;
  MPRefHandle palette = nullptr;  // the screen palette, when a test makes one
  std::unique_ptr<ScriptedInput> input;
};
