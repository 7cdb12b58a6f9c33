// Visual debugging aids switched on by glGameDebugFlags: framing update rectangles on the
// screen as they pass, and logging the mouse position.
#pragma once

#include <cstdint>

#include "gamelib/gfx/rectangles.h"

// With flag 0x1: frames r on the screen port in `color`, then waits glGameDebugUpdateRate
// milliseconds so that the frame can be seen.
void ShowGLUpdateRects(const RECT* r, uint32_t color);
// With flag 0x4: logs "Mouse Pos:x, y".
void GLDebugWriteMousePos();
