/*
 * Ties each window to a drawing surface through the number kept in its window long. A size message
 * replaces the surface, painting looks it up and copies the dirty rectangle out, and destruction
 * gives it up. Pixels leave by one of two routes: a DIB port is blitted to the device context,
 * another port type is copied to the screen port in screen coordinates. ShowPixels shares both
 * routes but builds and drops its surface within one call.
 */
#include "presentation/surface_windows.h"

#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/input/event_pump.h"
#include "platform/windows.h"
#include "presentation/game_drawing.h"

namespace {

// The range is tested before dib is indexed; 0 means no surface, so slot 0 never passes.
bool HasSurface(int n) { return n >= 1 && n < kSurfaceSlots && dib[n].pOffport != nullptr; }

// Copies src of a DIB port to dst of dc with the application palette realised.
void CopyDibPort(Offport* port, plat::HDC dc, const RECT& src, const RECT& dst) {
  plat::HPALETTE old = nullptr;
  if (hPalApp != nullptr) {
    old = plat::SelectPalette(dc, hPalApp, false);
    plat::RealizePalette(dc);
  }
  GLBitmapBlt(port->bitmap, dc, &src, &dst, plat::SRCCOPY);
  // Puts the previous palette back, as a background one, so the caller's DC does not keep hPalApp
  // selected.
  if (hPalApp != nullptr) plat::SelectPalette(dc, old, true);
}

// Copies src of a port to dst of the screen port (screen coordinates).
void CopyToScreen(Offport* port, const RECT& src, const RECT& dst) {
  OffportToOffportEx(port, &GamelibOffport, &src, &dst, &port->clipRect, &GamelibOffport.clipRect, 0);
}

}  // namespace

int SurfaceOfWindow(plat::HWND window) {
  return static_cast<int>(plat::GetWindowLongA(window, kSurfaceNumberLong));
}

plat::LRESULT WinGWndProc(plat::HWND window, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_SIZE:
      WinGWndSize(window, lParam, nullptr);
      return 0;
    case plat::WM_ERASEBKGND:
      // Nonzero reports the background as erased, so nothing is filled in before the paint copy.
      return 1;
    case plat::WM_PAINT:
      WinGWndPaint(window);
      return 0;
    case plat::WM_DESTROY:
      WinGWndDestroy(window);
      return 0;
    default:
      if (IsMouseButtonMessage(message)) {
        // The original wParam is dropped: its place carries the button message itself.
        plat::PostMessage(plat::GetParent(window), kSurfaceWindowMouse, message, lParam);
        return 0;
      }
      return plat::DefWindowProcA(window, message, wParam, lParam);
  }
}

int WinGWndSize(plat::HWND window, plat::LPARAM size, Offport* port) {
  const int current = SurfaceOfWindow(window);
  // The old surface goes first, which frees its slot for the search below, and the number is
  // zeroed so that a later early return leaves no stale one.
  if (current != 0) {
    DestroyWinGSurface(current);
    plat::SetWindowLongA(window, kSurfaceNumberLong, 0);
  }
  // A size of 0x00C80140 gives w = 320 and h = 200.
  const int w = plat::LOWORD(static_cast<uintptr_t>(size));
  const int h = plat::HIWORD(static_cast<uintptr_t>(size));
  if (w == 0 || h == 0) return 0;
  const int n = GetFreeSurface();
  if (n < 1) return 0;
  if (!BuildWinGSurface(n, w, h, port)) return 0;
  if (port == nullptr) {
    SetActiveSurface(n);
    ClipRect(0, 0, w, h, 0, 1);
    SetActiveSurface(kPlaySurface);
  }
  // Stored only after a successful build, so a nonzero number stands for a built surface.
  plat::SetWindowLongA(window, kSurfaceNumberLong, n);
  return 1;
}

void WinGWndDestroy(plat::HWND window) {
  const int n = SurfaceOfWindow(window);
  if (n == 0) return;
  DestroyWinGSurface(n);
  plat::SetWindowLongA(window, kSurfaceNumberLong, 0);
}

void WinGWndPaint(plat::HWND window) {
  plat::PAINTSTRUCT ps = {};
  plat::HDC dc = plat::BeginPaint(window, &ps);
  const int n = SurfaceOfWindow(window);
  if (dc != nullptr && HasSurface(n)) {
    Offport* port = dib[n].pOffport;
    const RECT r = ps.rcPaint;
    // The cursor goes into the play port only for the copy, so the port itself never keeps it.
    const bool withCursor = port == gpPlayOffport;
    if (withCursor) GLCursorDraw(0, 1);
    if (port->type == OFFPORT_DIB) {
      CopyDibPort(port, dc, r, r);
    } else {
      RECT screen = {};
      plat::GetWindowRect(window, &screen);
      // For a window at (100, 50), a dirty rectangle of (10, 20, 40, 60) becomes (110, 70, 140,
      // 110).
      const RECT dst = {screen.left + r.left, screen.top + r.top, screen.left + r.right, screen.top + r.bottom};
      CopyToScreen(port, r, dst);
    }
    if (withCursor) GLCursorErase();
  }
  plat::GdiFlush();
  // Reached without a surface too: BeginPaint needs its EndPaint.
  plat::EndPaint(window, &ps);
}

int ShowPixels(plat::HDC dc, const RECT* rect, const uint8_t* pixels, int w, int h) {
  if (dc == nullptr || rect == nullptr || pixels == nullptr || w <= 0 || h <= 0) return 0;
  // With every slot taken there is nowhere to compose the picture: it is not shown.
  const int n = GetFreeSurface();
  if (n < 1 || !BuildWinGSurface(n, w, h, nullptr)) return 0;
  SetActiveSurface(n);
  ClipBlit(pixels, 0, 0, w, h, w, 1);
  Offport* port = dib[n].pOffport;
  const RECT src = {0, 0, w, h};
  int shown = 1;
  if (port->type == OFFPORT_DIB) {
    // Only rect's left and top are used; the picture keeps its own size.
    const RECT dst = {rect->left, rect->top, rect->left + w, rect->top + h};
    CopyDibPort(port, dc, src, dst);
  } else {
    plat::POINT origin = {};
    if (plat::GetDCOrgEx(dc, &origin)) {
      const RECT dst = {origin.x + rect->left, origin.y + rect->top, origin.x + rect->left + w,
                        origin.y + rect->top + h};
      CopyToScreen(port, src, dst);
    } else {
      shown = 0;
    }
  }
  // Runs for a failed origin lookup as well, so the borrowed slot is returned either way.
  DestroyWinGSurface(n);
  SetActiveSurface(kPlaySurface);
  return shown;
}
