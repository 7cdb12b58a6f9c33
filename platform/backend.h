// The backend that shows the framebuffer and brings input: "sdl2" for play, "null" for tests
// and headless runs. A backend is always chosen by name; none is ever substituted for another.
#pragma once
#include <cstdint>
#include <string_view>

namespace plat {

struct DisplayConfig {
  bool windowed = false;  // a 640 by 480 window instead of the full desktop
  int depth = 16;         // 8 or 16
  bool rgb555 = false;    // 16-bit pixels as 5-5-5 (null backend only)
  bool virtualClock = false;
  int windowScale = 1;    // a window's size in screen pixels per framebuffer pixel
};

// Opens the named backend and the display; false (with the reason on standard error) when the
// name is unknown, the backend was not built, or it cannot start. Closes a backend already open.
bool OpenBackend(std::string_view name, const DisplayConfig& config);
void CloseBackend();
// The open backend's name, or "" when none is open.
const char* BackendName();
bool BackendAvailable(std::string_view name);

// What a backend provides. The platform calls these on the main thread except `wake`.
struct Backend {
  const char* name;
  bool (*open)(const DisplayConfig& config);
  void (*close)();
  // Moves pending input into the queue and presents the framebuffer when due.
  void (*pump)();
  // Blocks until input may have arrived or `ms` passed.
  void (*wait)(uint32_t ms);
  // Ends a `wait` early; any thread.
  void (*wake)();
  // The system cursor was shown, hidden or moved by the program.
  void (*showCursor)(bool visible);
  void (*warpCursor)(int x, int y);
  int (*messageBox)(const char* text, const char* caption, uint32_t type);
  bool (*modeSupported)(int width, int height, int depth);
};

const Backend* ActiveBackend();

}  // namespace plat
