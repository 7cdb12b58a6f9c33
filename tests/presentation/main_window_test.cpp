// The main window on the null backend: its tick and the tick's re-entry guard, the
// accelerator commands as the keys reach them through the game's pump, the close request and the
// messages that cancel work in progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/game/startup_entry.h"
#include "engine/state/globals.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/program_resources.h"
#include "platform/windows.h"
#include "presentation/main_window.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "presentation/window_hooks.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"
#include "window_test_fixture.h"

namespace main_window_test {

// The main window and the play window over it, as start-up leaves them, with every hook that a
// test may watch writing its name into `calls`.
class MainWindowTest : public window_test::GameWindowsTest {
 protected:
  void TearDown() override {
    if (hAccel != nullptr) plat::DestroyAcceleratorTable(hAccel);
    hAccel = nullptr;
    NullBackendTest::TearDown();
  }

  // Every hook of the accelerator actions, the cancels and the video.
  void RecordActions() {
    Record(windowHooks.newGame, "newGame");
    Record(windowHooks.prevResourceView, "prevResourceView");
    windowHooks.initArmy = [this](int t) { calls.push_back("initArmy " + std::to_string(t)); };
    Record(windowHooks.nextTerritory, "nextTerritory");
    Record(windowHooks.previousTerritory, "previousTerritory");
    Record(windowHooks.tryToZoomIntoTerritory, "zoom");
    Record(windowHooks.testCheatCodes, "cheatCodes");
    Record(windowHooks.placeUnit, "placeUnit");
    windowHooks.toggleHumanPlayer = [this](int s) {
      calls.push_back("toggleHumanPlayer " + std::to_string(s));
    };
    windowHooks.scrollMap = [this](int d, int a) {
      calls.push_back("scrollMap " + std::to_string(d) + " " + std::to_string(a));
      return 0;
    };
    gameHooks.saveGameDialog = [this](const char*, int*) -> const char* {
      calls.push_back("save");
      return nullptr;  // the player cancels the save screen
    };
  }

  // Presses a key with modifiers held around it and lets the pump take it.
  void PressKey(uint32_t vk, const std::vector<uint32_t>& held = {}) {
    for (uint32_t m : held) plat::InputKey(m, true);
    plat::InputKey(vk, true);
    plat::InputKey(vk, false);
    for (uint32_t m : held) plat::InputKey(m, false);
    PumpInput();
  }
  // The program's accelerator table, as start-up loads it.
  void UseCommandTable() {
    hAccel = plat::LoadAcceleratorsA(0, plat::MAKEINTRESOURCEA(400));
    ASSERT_NE(hAccel, nullptr);
  }
  // Paint messages are not what these tests look at.
  void Validate() {
    plat::ValidateRect(hMainWnd, nullptr);
    plat::ValidateRect(play, nullptr);
  }

};

TEST_F(MainWindowTest, TimerTicksEvery66MsWithoutPilingUp) {
  int serviced = 0;
  windowHooks.serviceVideo = [&] { ++serviced; };
  // The play window's tick is left out: it would tick the main window's work too.
  plat::KillTimer(play, kWindowTimerId);
  Validate();
  Step(65);
  for (int i = 0; i < 8; ++i) CheckMessages();
  EXPECT_EQ(serviced, 0);
  Step(1);
  for (int i = 0; i < 8; ++i) CheckMessages();
  EXPECT_EQ(serviced, 1);
  // A pump that was away for five periods sees one tick, not five.
  Step(5 * 66);
  for (int i = 0; i < 8; ++i) CheckMessages();
  EXPECT_EQ(serviced, 2);
  // With a main window the pump does not tick by itself; without one (headless) each poll ticks.
  for (int i = 0; i < 8; ++i) CheckMessages();
  EXPECT_EQ(serviced, 2);
  const plat::HWND main = hMainWnd;
  hMainWnd = 0;
  CheckMessages();
  CheckMessages();
  hMainWnd = main;
  EXPECT_EQ(serviced, 4);
}

TEST_F(MainWindowTest, ReenteredTickOnlyServicesTheVideo) {
  int serviced = 0, balloonTicks = 0;
  windowHooks.serviceVideo = [&] { ++serviced; };
  // A command dispatched within the tick pumps and so ticks again.
  windowHooks.incBalloonHelpTime = [&] {
    ++balloonTicks;
    EXPECT_EQ(inMainWndTimer, 1);
    MainWndTimer();
  };
  MainWndTimer();
  EXPECT_EQ(serviced, 2);
  EXPECT_EQ(balloonTicks, 1);
  EXPECT_EQ(inMainWndTimer, 0);
  // The next tick runs in full again.
  MainWndTimer();
  EXPECT_EQ(serviced, 4);
  EXPECT_EQ(balloonTicks, 2);
}

TEST_F(MainWindowTest, CursorAndBalloonTimeOnlyWhileTheMainWindowIsActive) {
  int balloonTicks = 0;
  windowHooks.incBalloonHelpTime = [&] { ++balloonTicks; };
  MainWndTimer();
  EXPECT_EQ(balloonTicks, 1);
  const plat::HWND other = RecordingWindow::Create();
  plat::SetActiveWindow(other);
  MainWndTimer();
  EXPECT_EQ(balloonTicks, 1);
}

// The program's table holds the keys of the command rows, and each key reaches its own command
// with exactly its modifiers: a plain key does not shadow its Shift or Ctrl form.
TEST_F(MainWindowTest, EveryCommandKeyTranslatesToItsCommand) {
  UseCommandTable();
  const std::span<const MainWndCommandRow> rows = MainWndCommandTable();
  std::vector<plat::ACCEL> entries(rows.size() + 1);
  ASSERT_EQ(plat::CopyAcceleratorTableA(hAccel, entries.data(), static_cast<int>(entries.size())),
            static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(entries[i].fVirt, rows[i].keyFlags) << rows[i].command;
    EXPECT_EQ(entries[i].key, rows[i].key) << rows[i].command;
    EXPECT_EQ(entries[i].cmd, rows[i].command) << rows[i].command;
  }
  const plat::HWND target = RecordingWindow::Create();
  RecordingWindow::Log().clear();
  for (const MainWndCommandRow& row : MainWndCommandTable()) {
    RecordingWindow::Log().clear();
    if ((row.keyFlags & plat::FCONTROL) != 0) plat::InputKey(plat::VK_CONTROL, true);
    if ((row.keyFlags & plat::FSHIFT) != 0) plat::InputKey(plat::VK_SHIFT, true);
    plat::InputKey(row.key, true);
    plat::InputKey(row.key, false);
    if ((row.keyFlags & plat::FSHIFT) != 0) plat::InputKey(plat::VK_SHIFT, false);
    if ((row.keyFlags & plat::FCONTROL) != 0) plat::InputKey(plat::VK_CONTROL, false);
    std::vector<int> commands;
    plat::MSG msg;
    for (int i = 0; i < 32 && plat::QueuedMessageCount() > 0; ++i) {
      if (!plat::PeekMessage(&msg, plat::PM_REMOVE)) break;
      plat::TranslateAcceleratorA(target, hAccel, &msg);
    }
    for (const auto& e : RecordingWindow::Log()) {
      if (e.message == plat::WM_COMMAND) commands.push_back(plat::LOWORD(e.wParam));
    }
    EXPECT_EQ(commands, std::vector<int>{row.command}) << "command " << row.command;
  }
}

struct CommandCase {
  const char* name;
  uint32_t key;
  std::vector<uint32_t> held;
  int dialog;
  int inGame;
  int worldGen;
  int dontProcess;
  std::vector<std::string> expected;
};

TEST_F(MainWindowTest, CommandsActOnlyOnTheirScreensInAGame) {
  const std::vector<CommandCase> cases = {
      {"Ctrl+S on the world map", 'S', {plat::VK_CONTROL}, DLG_WORLD, 1, 0, 0, {"save"}},
      {"Ctrl+S in the settlement view", 'S', {plat::VK_CONTROL}, DLG_SETTLEMENT, 1, 0, 0,
       {"save"}},
      {"Ctrl+S on the buildings screen", 'S', {plat::VK_CONTROL}, DLG_BUILDING, 1, 0, 0, {}},
      {"Ctrl+S at the start menu", 'S', {plat::VK_CONTROL}, DLG_WORLD, 0, 0, 0, {}},
      {"Ctrl+S while a screen pumps", 'S', {plat::VK_CONTROL}, DLG_WORLD, 1, 0, 1, {}},
      {"plain S is no command", 'S', {}, DLG_WORLD, 1, 0, 0, {}},
      {"keypad + on the world map", plat::VK_ADD, {}, DLG_WORLD, 1, 0, 0, {"zoom"}},
      {"keypad + in the settlement view", plat::VK_ADD, {}, DLG_SETTLEMENT, 1, 0, 0, {}},
      {"keypad - in the settlement view", plat::VK_SUBTRACT, {}, DLG_SETTLEMENT, 1, 0, 0,
       {"zoom"}},
      {"keypad - on the world map", plat::VK_SUBTRACT, {}, DLG_WORLD, 1, 0, 0, {}},
      {"left arrow", plat::VK_LEFT, {}, DLG_WORLD, 1, 0, 0, {"scrollMap 0 1"}},
      {"down arrow", plat::VK_DOWN, {}, DLG_SETTLEMENT, 1, 0, 0, {"scrollMap 3 1"}},
      {"Tab", plat::VK_TAB, {}, DLG_WORLD, 1, 0, 0, {"nextTerritory"}},
      {"Shift+Tab", plat::VK_TAB, {plat::VK_SHIFT}, DLG_WORLD, 1, 0, 0, {"previousTerritory"}},
      {"Space", plat::VK_SPACE, {}, DLG_WORLD, 1, 0, 0, {"initArmy 4"}},
      {"Ctrl+F9 outside the editor", plat::VK_F9, {plat::VK_CONTROL}, DLG_WORLD, 1, 0, 0, {}},
      {"Ctrl+F9 in the editor", plat::VK_F9, {plat::VK_CONTROL}, DLG_WORLD, 1, 1, 0,
       {"toggleHumanPlayer -1"}},
      {"Ctrl+U outside the editor", 'U', {plat::VK_CONTROL}, DLG_SETTLEMENT, 1, 0, 0, {}},
      {"Ctrl+U in the editor", 'U', {plat::VK_CONTROL}, DLG_SETTLEMENT, 1, 1, 0, {"placeUnit"}},
      {"Ctrl+U in the editor while a screen pumps", 'U', {plat::VK_CONTROL}, DLG_SETTLEMENT, 1,
       1, 1, {}},
      {"Ctrl+F1", plat::VK_F1, {plat::VK_CONTROL}, DLG_SETTLEMENT, 1, 0, 0, {"cheatCodes"}},
  };
  UseCommandTable();
  RecordActions();
  activeTerritory = 4;
  for (const CommandCase& c : cases) {
    calls.clear();
    curDialog = static_cast<DIALOG_TYPE>(c.dialog);
    inGame = c.inGame;
    worldGen = static_cast<int8_t>(c.worldGen);
    dontProcessMessages = c.dontProcess;
    PressKey(c.key, c.held);
    EXPECT_EQ(calls, c.expected) << c.name;
  }
}

TEST_F(MainWindowTest, UnknownCommandIsDropped) {
  RecordActions();
  inGame = 1;
  curDialog = DLG_WORLD;
  plat::SendMessageA(hMainWnd, plat::WM_COMMAND, 999, 0);
  plat::SendMessageA(hMainWnd, plat::WM_COMMAND, plat::MAKEWPARAM(404, 1), 0);
  EXPECT_EQ(calls, std::vector<std::string>{"scrollMap 3 1"});
}

// --- the close request -------------------------------------------------------------------------

struct CloseCase {
  const char* name;
  int turn;
  int answer;          // the box's answer before the first turn, else the exit-save screen's
  bool saveSucceeds;   // when the exit-save screen asks to save
  bool ends;
};

TEST_F(MainWindowTest, CloseRequestAsksAndEndsTheSessionWithoutShuttingDown) {
  const TempFolder folder;
  const std::string path = folder / "exit.SAV";
  const std::vector<CloseCase> cases = {
      {"start menu, cancel", 0, 2, false, false},
      {"start menu, OK", 0, 1, false, true},
      {"in a game, cancel", 3, 2, false, false},
      {"in a game, save fails", 3, 1, false, false},
      {"in a game, save works", 3, 1, true, true},
      {"in a game, don't save", 3, 7, false, true},
  };
  for (const CloseCase& c : cases) {
    gameOver = 0;
    sessionDone = 0;
    inGame = c.turn >= 1 ? 1 : 0;
    gameTurn = c.turn;
    std::filesystem::remove(path);
    std::vector<std::string> boxes;
    int exitSaveShown = 0;
    gameHooks.userMessage = [&](const char* title, const char* text, int style, int art) {
      boxes.push_back(std::string(title) + "|" + text + "|" + std::to_string(style) + "|" +
                      std::to_string(art));
      return c.answer;
    };
    gameHooks.exitSaveDialog = [&] {
      ++exitSaveShown;
      return c.answer;
    };
    gameHooks.saveGameDialog = [&](const char*, int*) -> const char* {
      return c.saveSucceeds ? path.c_str() : nullptr;
    };
    plat::InputClose();
    PumpInput();
    if (c.turn == 0) {
      EXPECT_EQ(boxes, std::vector<std::string>{
                           "Exit Game|Are you sure you want to exit Kestrane 2?|24|4"})
          << c.name;
      EXPECT_EQ(exitSaveShown, 0) << c.name;
    } else {
      EXPECT_EQ(exitSaveShown, 1) << c.name;
      EXPECT_EQ(std::filesystem::exists(path), c.saveSucceeds) << c.name;
    }
    EXPECT_EQ(gameOver, c.ends ? 1 : 0) << c.name;
    EXPECT_EQ(sessionDone, c.ends ? 1 : 0) << c.name;
    // Nothing was shut down under the loops: the game is still in play and the windows stand
    // until the entry point ends the program.
    EXPECT_EQ(inGame, c.turn >= 1 ? 1 : 0) << c.name;
    EXPECT_TRUE(plat::IsWindow(hMainWnd)) << c.name;
    EXPECT_EQ(hWorldMap, play) << c.name;
  }
}

// A modal screen of the test below: its poll pumps with the windows kept off the input, as
// screens do; it never answers by itself.
int modalPolls = 0;
int modalClosed = 0;
int OpenModal() { return 1; }
void DrawModal() {}
int PollModal() {
  ++modalPolls;
  dontProcessMessages = 1;
  CheckMessages();
  dontProcessMessages = 0;
  return modalPolls > 50 ? 99 : 0;
}
void CloseModal() { ++modalClosed; }

TEST_F(MainWindowTest, ClosingUnderAModalScreenEndsItsLoopWithItsFailureAnswer) {
  modalPolls = 0;
  modalClosed = 0;
  inGame = 1;
  gameTurn = 2;
  gameHooks.exitSaveDialog = [] { return 7; };
  PumpInput();
  plat::InputClose();  // the only message waiting
  EXPECT_EQ(RunInterfaceScreen(OpenModal, DrawModal, PollModal, CloseModal, 17), 17);
  EXPECT_EQ(modalPolls, 1);
  EXPECT_EQ(modalClosed, 1);
  EXPECT_EQ(sessionDone, 1);
  EXPECT_EQ(gameOver, 1);
  EXPECT_EQ(inGame, 1);  // the program's end has not run under the loop
}

TEST_F(MainWindowTest, DestroyingTheMainWindowEndsTheSession) {
  plat::DestroyWindow(hMainWnd);
  EXPECT_EQ(gameOver, 1);
  EXPECT_EQ(sessionDone, 1);
  EXPECT_EQ(hMainWnd, 0);
  // The play window went with it, and interface invalidations no longer name it.
  EXPECT_EQ(hWorldMap, 0);
}

// --- keys, activation and size -----------------------------------------------------------------

TEST_F(MainWindowTest, KeysReachThePlayWindowUnlessAScreenPumps) {
  glProcessSystemEvents = 0;  // as the game runs the key ring: the test reads it without pumping
  KFlush();
  plat::SendMessageA(hMainWnd, plat::WM_CHAR, 'k', 0);
  ASSERT_NE(KRdy(), 0);
  EXPECT_EQ(KGet(), 'k');
  dontProcessMessages = 1;
  plat::SendMessageA(hMainWnd, plat::WM_CHAR, 'j', 0);
  EXPECT_EQ(KRdy(), 0);
}

TEST_F(MainWindowTest, DeactivationCancelsWorkInProgress) {
  Record(windowHooks.dragDropCancel, "dragDropCancel");
  Record(windowHooks.endBalloonHelp, "endBalloonHelp");
  Record(windowHooks.endVideo, "endVideo");
  Record(windowHooks.endNarrator, "endNarrator");
  Record(windowHooks.redrawVideo, "redrawVideo");
  plat::SendMessageA(hMainWnd, plat::WM_ACTIVATE, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"dragDropCancel", "endBalloonHelp"}));
  calls.clear();
  plat::SendMessageA(hMainWnd, plat::WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"endVideo", "endNarrator", "dragDropCancel",
                                             "endBalloonHelp"}));
  calls.clear();
  // Coming back sets the palette and redraws a video instead.
  plat::SendMessageA(hMainWnd, plat::WM_ACTIVATE, 1, 0);
  plat::SendMessageA(hMainWnd, plat::WM_PALETTECHANGED, static_cast<plat::WPARAM>(hMainWnd), 0);
  plat::SendMessageA(hMainWnd, plat::WM_PALETTECHANGED, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"redrawVideo", "redrawVideo"}));
}

TEST_F(MainWindowTest, EraseBackgroundPaintsTheWholeWindowBlack) {
  const plat::HDC dc = plat::GetDC(hMainWnd);
  ASSERT_NE(dc, nullptr);
  plat::BitBlt(dc, 0, 0, 640, 480, nullptr, 0, 0, plat::WHITENESS);
  ASSERT_EQ(PixelRGB(320, 240), 0xFFFFFFu);
  plat::SelectObject(dc, plat::GetStockObject(plat::WHITE_BRUSH));
  EXPECT_EQ(plat::SendMessageA(hMainWnd, plat::WM_ERASEBKGND, reinterpret_cast<plat::WPARAM>(dc),
                               0),
            1);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{320, 240}, std::pair{639, 479}}) {
    EXPECT_EQ(PixelRGB(x, y), 0u) << x << "," << y;
  }
  // The DC keeps the brush it had.
  plat::PatBlt(dc, 0, 0, 4, 4, plat::PATCOPY);
  EXPECT_EQ(PixelRGB(1, 1), 0xFFFFFFu);
  plat::ReleaseDC(hMainWnd, dc);
}

TEST_F(MainWindowTest, SizeMessageRecordsTheClientAndMinimising) {
  plat::SendMessageA(hMainWnd, plat::WM_SIZE, 1, plat::MAKELPARAM(0, 0));
  EXPECT_EQ(isMinimized, 1);
  plat::SendMessageA(hMainWnd, plat::WM_SIZE, 0, plat::MAKELPARAM(640, 480));
  EXPECT_EQ(isMinimized, 0);
  EXPECT_EQ(clientWidth, 640);
  EXPECT_EQ(clientHeight, 480);
}

}  // namespace main_window_test
