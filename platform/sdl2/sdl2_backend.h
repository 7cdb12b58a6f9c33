// The SDL2 backend: the framebuffer shown full screen on the desktop (or in a window), scaled
// by whole-pixel nearest sampling into a letterboxed 640 by 480 logical area.
#pragma once
#include "platform/backend.h"

namespace plat {
extern const Backend kSdl2Backend;
}

namespace plat::sdl2 {
// Converts and presents the framebuffer now, whatever the dirty state (benchmarks use it).
void PresentNow();
}  // namespace plat::sdl2
