/*
 * Draws and logs debugging information when the matching bit of glGameDebugFlags is set, and
 * otherwise returns at once.
 */
#include "gamelib/gfx/debug_aids.h"

#include "gamelib/core/error_log.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/input/mouse.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kFrameUpdateRects = 0x1;
constexpr int32_t kLogMousePos = 0x4;

}  // namespace

void ShowGLUpdateRects(const RECT* r, uint32_t color) {
  if (!(glGameDebugFlags & kFrameUpdateRects) || r == nullptr) return;
  // The flag and null tests come before this push, so it is always matched by the pop below.
  PushActiveOffport(&GamelibOffport);
  DFrameRect(r->left, r->top, r->right, r->bottom, color);
  // The wait sleeps a millisecond at a time so that a virtual clock moves on too.
  const uint32_t start = plat::GetTickCount();
  // A rate of zero or less skips the wait. The unsigned subtraction stays right when the tick
  // counter wraps.
  const int32_t rate = glGameDebugUpdateRate;
  while (rate > 0 && plat::GetTickCount() - start < static_cast<uint32_t>(rate)) plat::SleepMs(1);
  PopActiveOffport();
}

void GLDebugWriteMousePos() {
  if (!(glGameDebugFlags & kLogMousePos)) return;
  int32_t x = 0, y = 0;
  MSPos(&x, &y);
  WriteErrLog("Mouse Pos:%d, %d\r\n", x, y);
}
