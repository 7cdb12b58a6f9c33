// A drawing test's set-up of the game's palette, and what puts back what its set-up of the game's
// surfaces left: the surfaces of slots 1 and on, the main window and its device context, and the
// palettes.
#pragma once

#include <cstddef>

#include "engine/game/message_pump.h"
#include "engine/world/world_generation.h"
#include "presentation/game_drawing.h"
#include "platform/windows.h"

// On an open display: offscreen ports at 8 bits, and the game palette made the application's
// palette for `window` as the main window.
inline void UseGamePalette(plat::HWND window) {
  SetOffscreenAllocation(8);
  for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  hMainWnd = window;
  GetSysColors();
  SetRGBPalette();
}

inline void DestroyGameSurfaces() {
  for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
  hMainWnd = 0;
  hPalApp = nullptr;
  hPalOld = nullptr;
  mainWndHDC = nullptr;
}
