/*
 * Picks one backend by name and routes the pump and mode queries to it through `active`, which is
 * null when none is open. Opening closes the previous backend, sets the clock and pixel format,
 * starts the new backend and installs the event pump last. Closing stops the timers first, and
 * clears windows, queue and focus once the backend has closed.
 */
#include "platform/backend.h"

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/null/null_backend.h"
#include "platform/timers.h"
#include "platform/windows_internal.h"

#if KESTRANE_HAVE_SDL2
#include "platform/sdl2/sdl2_backend.h"
#endif

namespace plat {
namespace {

// Every backend this build has; the program names the one it wants.
const Backend* const kBackends[] = {
    &kNullBackend,
#if KESTRANE_HAVE_SDL2
    &kSdl2Backend,
#endif
};

const Backend* active = nullptr;
bool rgb555 = false;

const Backend* Lookup(std::string_view name) {
  for (const Backend* b : kBackends)
    if (name == b->name) return b;
  return nullptr;
}

void PumpActive() {
  if (active && active->pump) active->pump();
}

}  // namespace

bool BackendAvailable(std::string_view name) { return Lookup(name) != nullptr; }

bool OpenBackend(std::string_view name, const DisplayConfig& config) {
  CloseBackend();
  const Backend* b = Lookup(name);
  if (!b) {
    // A string_view need not end in a NUL, so its length is passed along with its data.
    std::fprintf(stderr, "Display backend \"%.*s\" is not part of this build.\n",
                 static_cast<int>(name.size()), name.data());
    return false;
  }
  if (config.depth != 8 && config.depth != 16) {
    std::fprintf(stderr, "Display depth %d is not offered (8 or 16).\n", config.depth);
    return false;
  }
  UseVirtualClock(config.virtualClock);
  PixelFormat f = config.depth == 8 ? PixelFormat8()
                  : config.rgb555   ? PixelFormat555()
                                    : PixelFormat565();
  rgb555 = config.rgb555;
  ResetDisplay();
  SetDisplayFormat(f);
  // Set before `open` so that code running inside it already finds this backend through
  // ActiveBackend; a failed open puts it back to null.
  active = b;
  if (!b->open(config)) {
    active = nullptr;
    return false;
  }
  SetEventPump(PumpActive);
  return true;
}

void CloseBackend() {
  if (!active) return;
  ShutdownTimers();
  const Backend* b = active;
  // Cleared before `close`, so a pump call during shutdown finds no backend to enter.
  active = nullptr;
  SetEventPump(nullptr);
  b->close();
  detail::ResetWindows();
  detail::ResetQueue();
  InputFocus(false);
}

const char* BackendName() { return active ? active->name : ""; }

const Backend* ActiveBackend() { return active; }

PixelFormat NativeFormat16() { return rgb555 ? PixelFormat555() : PixelFormat565(); }

bool DisplayModeSupported(int width, int height, int depth) {
  if (!active) return false;
  // A backend may leave this function null; it then gets the fixed screen size at 8 or 16 bits.
  if (active->modeSupported) return active->modeSupported(width, height, depth);
  return width == kScreenWidth && height == kScreenHeight && (depth == 8 || depth == 16);
}

}  // namespace plat
