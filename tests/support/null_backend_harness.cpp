/*
 * Drives the platform layer without a real screen or input. OpenDisplay sets up the null backend
 * and its clock, RecordingWindow logs what its windows receive, and ScriptPump feeds scripted
 * steps to loops that pump events. The log and the script are shared by the whole process, so they
 * outlive a single display.
 */
#include "null_backend_harness.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/windows.h"

void NullBackendTest::OpenDisplay(int depth, bool rgb555, bool windowed) {
  plat::DisplayConfig config;
  config.depth = depth;
  config.rgb555 = rgb555;
  config.windowed = windowed;
  config.virtualClock = true;
  ASSERT_TRUE(plat::OpenBackend("null", config));
  plat::SetVirtualClock(kStartTick);
  // The log outlives the display, so entries from earlier windows must go.
  RecordingWindow::Log().clear();
}

std::vector<plat::MSG> NullBackendTest::Drain() {
  std::vector<plat::MSG> out;
  plat::MSG msg;
  while (plat::PeekMessage(&msg, plat::PM_REMOVE)) {
    out.push_back(msg);
    if (msg.message == plat::WM_PAINT) plat::ValidateRect(msg.hwnd, nullptr);
    if (out.size() > 10000) break;  // a queue that never empties is a failure of its own
  }
  return out;
}

void NullBackendTest::ExpectHash(uint64_t expected, const std::string& label) const {
  const uint64_t got = Hash();
  if (got == expected) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + label + ".png";
  // Written only on a mismatch, under a relative name such as Suite.Test-label.png.
  plat::null::WritePng(name);
  ADD_FAILURE() << "framebuffer hash of " << label << " is 0x" << std::hex << got
                << ", expected 0x" << expected << "; the screen is in " << name;
}

std::vector<RecordingWindow::Entry>& RecordingWindow::Log() {
  static std::vector<Entry> log;
  return log;
}

plat::LRESULT RecordingWindow::Proc(plat::HWND hwnd, uint32_t message, plat::WPARAM w,
                                    plat::LPARAM l) {
  // Recorded before the default handling, so messages that handling sends to the window come later
  // in the log.
  Log().push_back(Entry{hwnd, message, w, l});
  return plat::DefWindowProcA(hwnd, message, w, l);
}

std::deque<std::function<void()>> pumpScript;

void ScriptPump() {
  if (!pumpScript.empty()) {
    // The step leaves the queue before it runs, so it may append steps or enter another pumping
    // loop without being run twice.
    auto step = std::move(pumpScript.front());
    pumpScript.pop_front();
    step();
  }
  if (const plat::Backend* b = plat::ActiveBackend()) b->pump();
}

bool RegisterClassOnce(const char* name, plat::WNDPROC proc, uint32_t classStyle) {
  plat::WNDCLASSEXA wc;
  if (plat::GetClassInfoExA(0, name, &wc)) return true;
  wc = plat::WNDCLASSEXA{};
  wc.style = classStyle;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = 16;
  wc.lpszClassName = name;
  return plat::RegisterClassExA(&wc) != 0;
}

plat::HWND RecordingWindow::Create(uint32_t classStyle, uint32_t style, plat::HWND parent, int x,
                                   int y, int w, int h, uint32_t exStyle) {
  // The style is part of the name, so each style gets its own class: 8 gives Recording8.
  const std::string name = "Recording" + std::to_string(classStyle);
  if (!RegisterClassOnce(name.c_str(), Proc, classStyle)) return 0;
  return plat::CreateWindowExA(exStyle, name.c_str(), "", style | plat::WS_VISIBLE, x, y, w, h,
                               parent, 0, 0, nullptr);
}
