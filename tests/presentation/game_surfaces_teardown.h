// Puts back what a drawing test's set-up of the game's surfaces left: the surfaces of slots 1 and
// on, the main window and its device context, and the palettes.
#pragma once

#include "engine/game/message_pump.h"
#include "presentation/game_drawing.h"

inline void DestroyGameSurfaces() {
  for (int n = 1; n < kSurfaceSlots; ++n) DestroyWinGSurface(n);
  hMainWnd = 0;
  hPalApp = nullptr;
  hPalOld = nullptr;
  mainWndHDC = nullptr;
}
