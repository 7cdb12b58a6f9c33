// Surface windows: child windows whose client area shows one numbered drawing surface. The play
// and intro windows use the same size, paint and destroy handlers over the play port. Also
// ShowPixels, which shows an 8-bit picture in any device context through a borrowed surface.
#pragma once

#include <cstdint>

#include "gamelib/gfx/drawing_ports.h"
#include "platform/gdi.h"
#include "platform/messages.h"

// The window long at byte 12 of a surface window's extra bytes: its surface number (0: none).
inline constexpr int kSurfaceNumberLong = 12;
// Mouse buttons in a surface window reach its parent as this message: wParam the received
// message, lParam its client point.
inline constexpr uint32_t kSurfaceWindowMouse = 6666;

plat::LRESULT WinGWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam);
// Rebuilds the window's surface at the size (width in the low word, height in the high word)
// over port, or over a new port cleared to index 0 when port is null. 0 (and no surface) for a
// zero size, no free slot or a failed build.
int WinGWndSize(plat::HWND window, plat::LPARAM size, Offport* port);
void WinGWndPaint(plat::HWND window);
void WinGWndDestroy(plat::HWND window);
// The window's surface number, 0 for none.
int SurfaceOfWindow(plat::HWND window);

// Shows w by h 8-bit pixels with their top-left at rect's top-left in dc through the lowest free
// slot, which is free again afterwards, slot 1 active. 0 when nothing was shown (no slot, no
// port, or a DC whose screen origin is unknown).
int ShowPixels(plat::HDC dc, const RECT* rect, const uint8_t* pixels, int w, int h);
