// Shared by the window tests: the main window and the play window over it as start-up makes them
// on the null backend, a recorder for the rows of the hook table, and the game's pump for input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/startup_entry.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"
#include "support/null_backend_harness.h"

namespace window_test {

class GameWindowsTest : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    // The classes as start-up registers them, and the two windows as it makes them.
    ASSERT_EQ(InitFirstInstance(0), 1);
    hMainWnd = plat::CreateWindowExA(0, "QuonMainWnd", "Kestrane 2: Altar Strife", plat::WS_POPUP,
                                     0, 0, 640, 480, 0, 0, 0, nullptr);
    ASSERT_NE(hMainWnd, 0);
    plat::ShowWindow(hMainWnd, plat::SW_SHOW);
    plat::SetActiveWindow(hMainWnd);
    plat::SetFocus(hMainWnd);
    play = plat::CreateWindowExA(0, "QuonBackground", "",
                                 plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_CLIPSIBLINGS |
                                     plat::WS_CLIPCHILDREN,
                                 0, 0, 640, 480, hMainWnd, 0, 0, nullptr);
    ASSERT_NE(play, 0);
    // What its size message does once a surface stands over the play port (the game library's
    // display is not started here, so none is built).
    hWorldMap = play;
  }

  // A hook that writes its name into `calls`.
  void Record(std::function<void()>& hook, const std::string& name) {
    hook = [this, name] { calls.push_back(name); };
  }
  // Every input message waiting now, through the game's pump (paint and timers stay queued).
  void PumpInput() {
    for (int i = 0; i < 256 && plat::QueuedMessageCount() > 0; ++i) CheckMessages();
  }

  plat::HWND play = 0;
  std::vector<std::string> calls;
};

}  // namespace window_test
