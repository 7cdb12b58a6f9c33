// Shared by the tests that draw the program's dialogs: the display at a depth in the planets'
// palette with the main window over it and pattern fills on, and the main window's palette and
// DC forgotten again afterwards.
#pragma once

#include <cstddef>

#include "engine/world/world_generation.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/game_drawing.h"
#include "presentation/presentation_services.h"

namespace dialog_display {

class DialogDisplayTest : public GfxDisplayTest {
 protected:
  void TearDown() override {
    hMainWnd = 0;
    hPalApp = nullptr;
    mainWndHDC = nullptr;
    GfxDisplayTest::TearDown();
  }

  void StartDialogDisplay(int depth) {
    Start(depth);
    SetOffscreenAllocation(5);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    hMainWnd = window;
    GetSysColors();
    SetRGBPalette();
    allowPatternFill = 1;
  }
};

}  // namespace dialog_display
