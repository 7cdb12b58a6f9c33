// The null backend and main window a benchmark draws on, as the game opens them: windowed at a
// depth on a virtual clock, and a visible 640 by 480 top-level window.
#pragma once

#include "platform/backend.h"
#include "platform/windows.h"

// False when the null backend did not open.
inline bool OpenNullBenchBackend(int depth) {
  plat::DisplayConfig config;
  config.windowed = true;
  config.depth = depth;
  config.virtualClock = true;
  return plat::OpenBackend("null", config);
}

// Registers windowClass with the default window procedure and extraBytes of window storage
// (once per open backend; again it is refused, harmlessly), and opens the main window of it;
// 0 when the window could not be made.
inline plat::HWND OpenBenchMainWindow(const char* windowClass, int extraBytes) {
  plat::WNDCLASSEXA wc{};
  wc.lpfnWndProc = plat::DefWindowProcA;
  wc.cbWndExtra = extraBytes;
  wc.lpszClassName = windowClass;
  plat::RegisterClassExA(&wc);
  return plat::CreateWindowExA(0, windowClass, "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                               nullptr);
}
