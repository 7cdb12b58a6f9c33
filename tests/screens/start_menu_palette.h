// The colours the setup screens show in at 8 bits: the game's setup palette (planetsPal's entries
// 10 to 245 between the display's static colours), put on the screen as the game does
// (SetRGBPalette through the main window) and on the play port and the screen port, so that
// menus match their colours against it. For the start and rules screen tests.
#pragma once

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/game_drawing.h"

namespace start_menu_palette {

// The game's palette as it stood before InstallSetupPalette, given back by ForgetSetupPalette.
inline PLANET_RGBQUAD savedPalette[256] = {};
inline bool paletteSaved = false;

// After the screen fixture's Start(8): replaces its test palette (held in `palette`) by the setup
// palette on the screen, the play port and the screen port.
inline void InstallSetupPalette(MPRefHandle& palette, plat::HWND window) {
  if (!paletteSaved) std::copy(std::begin(pfinalPal), std::end(pfinalPal), savedPalette);
  paletteSaved = true;
  for (int i = 10; i <= 245; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  hMainWnd = window;
  GetSysColors();
  SetRGBPalette();
  MPRefHandle setup = MakeTestPalette(
      [](int i) { return KVRGB{pfinalPal[i].rgbRed, pfinalPal[i].rgbGreen, pfinalPal[i].rgbBlue, 0}; }, 3);
  ASSERT_NE(setup, nullptr);
  SetOffportPalette(gpPlayOffport, setup);
  SetOffportPalette(&GamelibOffport, setup);
  if (palette != nullptr) DeallocMPHandle(palette);
  palette = setup;
}

// Puts back what InstallSetupPalette changed in the game's palette globals.
inline void ForgetSetupPalette() {
  if (paletteSaved) std::copy(std::begin(savedPalette), std::end(savedPalette), pfinalPal);
  paletteSaved = false;
  hMainWnd = 0;
  hPalApp = nullptr;
  hPalOld = nullptr;
  mainWndHDC = nullptr;
}

}  // namespace start_menu_palette
