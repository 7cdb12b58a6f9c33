// A test fixture on the null backend: the display open at a chosen depth, the virtual clock,
// injected input, pixel reads, framebuffer hashes and a PNG of the screen when a hash is wrong.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/messages.h"
#include "platform/null/null_backend.h"

class NullBackendTest : public ::testing::Test {
 protected:
  // The virtual clock starts here, away from 0 so that nothing depends on a zero tick count.
  static constexpr uint32_t kStartTick = 100000;

  void SetUp() override { OpenDisplay(16); }
  void TearDown() override { plat::CloseBackend(); }

  // Reopens the display (every window, timer and queued message goes).
  void OpenDisplay(int depth, bool rgb555 = false, bool windowed = true);
  // Moves the virtual clock; multimedia timers due by then have run when it returns.
  void Step(uint32_t ms) { plat::AdvanceVirtualClock(ms); }

  // Every message waiting now, taken with PeekMessage (paint and timers included; a paint
  // message is validated so that it comes once).
  std::vector<plat::MSG> Drain();

  uint32_t PixelRGB(int x, int y) const { return plat::FramebufferPixelRGB(x, y); }
  uint64_t Hash() const { return plat::null::FramebufferHash(); }
  // Fails the test when the framebuffer's hash differs, writing the screen to
  // "<test name>-<label>.png" in the working folder so the difference can be seen.
  void ExpectHash(uint64_t expected, const std::string& label) const;
};

// Input that arrives while a modal loop runs: installed with plat::SetEventPump(ScriptPump),
// each pump runs the next step of pumpScript (if any) and then the backend's own pump.
extern std::deque<std::function<void()>> pumpScript;
void ScriptPump();

// Registers a window class of the procedure (with 16 bytes of window longs) unless the open
// display has one of the name already; false when registering fails.
bool RegisterClassOnce(const char* name, plat::WNDPROC proc, uint32_t classStyle = 0);

// A window class and top-level 640 by 480 window whose procedure records every message.
struct RecordingWindow {
  struct Entry {
    plat::HWND hwnd;
    uint32_t message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
  };
  static std::vector<Entry>& Log();
  // Registers the class once per open display; `classStyle` e.g. CS_DBLCLKS.
  static plat::HWND Create(uint32_t classStyle = 0, uint32_t style = 0x80000000u /* popup */,
                           plat::HWND parent = 0, int x = 0, int y = 0, int w = 640,
                           int h = 480, uint32_t exStyle = 0);
  static plat::LRESULT Proc(plat::HWND, uint32_t, plat::WPARAM, plat::LPARAM);
};
