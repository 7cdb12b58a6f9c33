// The message queue on the null backend: retrieval order, timers that never pile up, character
// translation, system keys, accelerators, double clicks and mouse targeting.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/game/message_pump.h"
#include "platform/accelerators.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"

namespace {

using plat::MSG;

// Drops everything but the message number, so a test can compare a whole order in one check;
// window and parameters need checks of their own.
std::vector<uint32_t> Numbers(const std::vector<MSG>& msgs) {
  std::vector<uint32_t> out;
  for (const MSG& m : msgs) out.push_back(m.message);
  return out;
}

// What a game loop does with each message: translate, then dispatch; returns what was seen.
std::vector<MSG> PumpTranslated(plat::HWND accelWindow = 0, plat::HACCEL accel = nullptr) {
  std::vector<MSG> seen;
  MSG msg;
  // A WM_CHAR made by TranslateMessage further down is picked up by a later turn of this same
  // loop, so the result holds characters beside the keys they came from.
  while (plat::PeekMessage(&msg, plat::PM_REMOVE)) {
    seen.push_back(msg);
    // A key taken as an accelerator is already in the result but skips TranslateMessage, so it
    // yields no character. With the default null table the test short-circuits and each message is
    // translated.
    if (accel && plat::TranslateAcceleratorA(accelWindow, accel, &msg)) continue;
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
  return seen;
}

// Keeps the full messages in their order, unlike Numbers, for tests that look at parameters or the
// target window.
std::vector<MSG> Only(const std::vector<MSG>& msgs, uint32_t message) {
  std::vector<MSG> out;
  for (const MSG& m : msgs)
    if (m.message == message) out.push_back(m);
  return out;
}

using MessageQueue = NullBackendTest;

TEST_F(MessageQueue, InputComesBeforePaintBeforeTimerBeforeQuit) {
  const plat::HWND w = RecordingWindow::Create();
  ASSERT_NE(w, 0);
  Drain();  // creation's own paint and activation
  // Set up almost backwards from the expected order: quit first, then timer, paint and input, so
  // plain first-in, first-out retrieval would fail.
  plat::PostQuitMessage(3);
  plat::SetTimer(w, 9, 50, nullptr);
  // 60 ms passes the 50 ms period once; a second tick would not be due before 100.
  Step(60);
  plat::InvalidateRect(w, nullptr, false);
  plat::null::KeyDown('Q');
  plat::PostMessage(w, plat::WM_USER, 1, 2);
  const auto got = Drain();
  EXPECT_EQ(Numbers(got), (std::vector<uint32_t>{plat::WM_KEYDOWN, plat::WM_USER, plat::WM_PAINT,
                                                 plat::WM_TIMER, plat::WM_QUIT}));
  EXPECT_EQ(got.back().wParam, 3u);
  EXPECT_EQ(got[3].wParam, 9u);
}

TEST_F(MessageQueue, ATimerLeftUnreadHasOneMessagePendingAndThenKeepsItsPeriod) {
  const plat::HWND w = RecordingWindow::Create();
  Drain();
  plat::SetTimer(w, 1, 66, nullptr);
  // 500 ms spans seven whole periods of 66 ms (7 * 66 = 462), yet a single message may wait.
  Step(500);  // the program was busy for half a second
  EXPECT_EQ(Numbers(Drain()), (std::vector<uint32_t>{plat::WM_TIMER}));
  // The period counts afresh from the 500 mark: the next tick is due at 566, so 65 ms gives
  // nothing and one more gives it. On the original grid it would have come at 528.
  Step(65);
  EXPECT_TRUE(Drain().empty());
  Step(1);
  EXPECT_EQ(Numbers(Drain()), (std::vector<uint32_t>{plat::WM_TIMER}));
  EXPECT_TRUE(plat::KillTimer(w, 1));
  Step(1000);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(MessageQueue, GetMessageOnTheVirtualClockJumpsToTheNextTimer) {
  const plat::HWND w = RecordingWindow::Create();
  Drain();
  plat::SetTimer(w, 4, 250, nullptr);
  MSG msg;
  // The test never steps the clock here; the wait itself moves it on by the timer's 250 ms, which
  // the tick count then shows.
  ASSERT_TRUE(plat::GetMessage(&msg));
  EXPECT_EQ(msg.message, plat::WM_TIMER);
  EXPECT_EQ(plat::GetTickCount(), kStartTick + 250);
  // With nothing left that could bring a message, the wait ends as the program would.
  plat::KillTimer(w, 4);
  // Nobody posted a quit: with the queue empty and the timer gone, GetMessage returns false with
  // WM_QUIT instead of blocking the test for good.
  EXPECT_FALSE(plat::GetMessage(&msg));
  EXPECT_EQ(msg.message, plat::WM_QUIT);
}

TEST_F(MessageQueue, TranslatedKeysGiveTheirCharacters) {
  RecordingWindow::Create();
  Drain();
  struct Case {
    std::vector<uint32_t> held;
    uint32_t key;
    std::vector<plat::WPARAM> chars;
  };
  // Control turns a letter into its place in the alphabet, C to 3 and Z to 26. An empty list means
  // the key must give no WM_CHAR at all.
  const Case cases[] = {
      {{plat::VK_SHIFT}, 'A', {65}},
      {{}, 'A', {'a'}},
      {{plat::VK_CONTROL}, 'C', {3}},
      {{plat::VK_CONTROL}, 'Z', {26}},
      {{}, plat::VK_RETURN, {13}},
      {{}, plat::VK_ESCAPE, {27}},
      {{}, plat::VK_BACK, {8}},
      {{}, plat::VK_TAB, {9}},
      {{}, plat::VK_F5, {}},
      {{}, plat::VK_LEFT, {}},
  };
  for (const Case& c : cases) {
    // The held keys go down before the press and up after it, so the modifier must still count for
    // the key when its message is translated, although it is up by then.
    for (uint32_t k : c.held) plat::null::KeyDown(k);
    plat::null::KeyPress(c.key);
    for (uint32_t k : c.held) plat::null::KeyUp(k);
    std::vector<plat::WPARAM> chars;
    for (const MSG& m : Only(PumpTranslated(), plat::WM_CHAR)) chars.push_back(m.wParam);
    EXPECT_EQ(chars, c.chars) << "key " << c.key;
  }
}

TEST_F(MessageQueue, TextFromTheBackendIsTypedInWindows1252AndComesRightAfterItsKey) {
  const plat::HWND w = RecordingWindow::Create();
  Drain();
  // The euro's three UTF-8 bytes become the single byte 0x80, which is the wParam expected below.
  plat::null::KeyDownWithText('E', plat::Utf8ToWindows1252("\xE2\x82\xAC"));  // the euro sign
  plat::PostMessage(w, plat::WM_USER, 0, 0);
  const auto seen = PumpTranslated();
  // WM_USER was queued before the pump translated the key, so a character simply appended to the
  // queue would come after it; it has to go in ahead.
  EXPECT_EQ(Numbers(seen), (std::vector<uint32_t>{plat::WM_KEYDOWN, plat::WM_CHAR, plat::WM_USER}));
  EXPECT_EQ(seen[1].wParam, 0x80u);
  EXPECT_EQ(plat::Utf8ToWindows1252("a\xC3\xA9\xE4\xB8\x80z"), "a\xE9z");  // no CJK in 1252
}

TEST_F(MessageQueue, AltAndF10AreSystemKeys) {
  RecordingWindow::Create();
  Drain();
  plat::null::KeyDown(plat::VK_MENU);
  plat::null::KeyPress('X');
  plat::null::KeyUp(plat::VK_MENU);
  plat::null::KeyPress(plat::VK_F10);
  plat::null::KeyPress(plat::VK_F9);
  // X counts as a system key because Alt is held, and Alt's own release is one too. F10 is one
  // with no Alt down, while F9 straight after gives ordinary messages, so the state does not
  // linger.
  EXPECT_EQ(Numbers(Drain()),
            (std::vector<uint32_t>{plat::WM_SYSKEYDOWN, plat::WM_SYSKEYDOWN, plat::WM_SYSKEYUP,
                                   plat::WM_SYSKEYUP, plat::WM_SYSKEYDOWN, plat::WM_SYSKEYUP,
                                   plat::WM_KEYDOWN, plat::WM_KEYUP}));
}

TEST_F(MessageQueue, KeyStateFollowsTheRetrievedMessageNotTheKeyboard) {
  RecordingWindow::Create();
  Drain();
  plat::null::KeyDown(plat::VK_SHIFT);
  plat::null::KeyUp(plat::VK_SHIFT);
  // Both events have happened but neither message is read: the asynchronous state already says up,
  // while GetKeyState reports down after the first retrieval and up after the second.
  EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_SHIFT), 0);
  MSG msg;
  ASSERT_TRUE(plat::PeekMessage(&msg, plat::PM_REMOVE));
  EXPECT_NE(plat::GetKeyState(plat::VK_SHIFT) & 0x8000, 0);
  ASSERT_TRUE(plat::PeekMessage(&msg, plat::PM_REMOVE));
  EXPECT_EQ(plat::GetKeyState(plat::VK_SHIFT) & 0x8000, 0);
}

// A window procedure has no return path to the test, so CommandProc leaves the command here; set
// it to 0 before each check, or an earlier command could pass for a new one.
plat::WPARAM lastCommand = 0;
plat::LRESULT CommandProc(plat::HWND h, uint32_t m, plat::WPARAM w, plat::LPARAM l) {
  if (m == plat::WM_COMMAND) lastCommand = w;
  return plat::DefWindowProcA(h, m, w, l);
}

TEST_F(MessageQueue, AcceleratorKeysBecomeCommandsAndTypeNoCharacter) {
  const plat::HWND w = RecordingWindow::Create();
  plat::SetWindowLongA(w, plat::GWL_WNDPROC, reinterpret_cast<intptr_t>(CommandProc));
  Drain();
  const plat::ACCEL table[] = {{plat::FVIRTKEY | plat::FCONTROL, 'C', 401},
                               {plat::FVIRTKEY, plat::VK_F2, 402}};
  plat::HACCEL accel = plat::CreateAcceleratorTableA(table, 2);
  // Through the game's own pump.
  hMainWnd = w;
  // CheckMessages takes no arguments, so the window and table reach it through these two globals.
  hAccel = accel;
  plat::null::KeyDown(plat::VK_CONTROL);
  plat::null::KeyPress('C');
  plat::null::KeyUp(plat::VK_CONTROL);
  lastCommand = 0;
  int chars = 0;
  // Ten rounds at most, so a queue that never empties cannot hang the test. The peek leaves the
  // message in place for CheckMessages to handle.
  for (int i = 0; i < 10 && plat::QueuedMessageCount() > 0; ++i) {
    MSG peek;
    if (plat::PeekMessage(&peek, plat::PM_NOREMOVE) && peek.message == plat::WM_CHAR) ++chars;
    CheckMessages();
  }
  // The low word is the command from the table, 401; the high word 1 marks it as coming from an
  // accelerator.
  EXPECT_EQ(lastCommand, plat::MAKEWPARAM(401, 1));
  EXPECT_EQ(chars, 0);
  // Shift+F2 is not the plain F2 entry.
  lastCommand = 0;
  // The F2 entry names no modifier, and that means none may be held: with Shift down it must not
  // match, and lastCommand stays 0.
  plat::null::KeyDown(plat::VK_SHIFT);
  plat::null::KeyPress(plat::VK_F2);
  plat::null::KeyUp(plat::VK_SHIFT);
  PumpTranslated(w, accel);
  EXPECT_EQ(lastCommand, 0u);
  plat::null::KeyPress(plat::VK_F2);
  PumpTranslated(w, accel);
  EXPECT_EQ(lastCommand, plat::MAKEWPARAM(402, 1));
  // Cleared before the table is destroyed, so the globals never point at a dead table. The checks
  // above are EXPECTs, so a failed one still gets here.
  hAccel = nullptr;
  hMainWnd = 0;
  plat::DestroyAcceleratorTable(accel);
}

TEST_F(MessageQueue, DoubleClicksNeedTheClassStyleTheTimeAndTheBox) {
  struct Case {
    uint32_t classStyle;
    uint32_t gapMs;
    int dx;
    std::vector<uint32_t> expected;
  };
  using V = std::vector<uint32_t>;
  // Both limits are inclusive: 500 ms and 2 pixels still pair, 501 ms or 3 pixels do not. When a
  // pair forms, only the second press changes, 513 to 515; its release stays 514.
  const Case cases[] = {
      {plat::CS_DBLCLKS, 200, 0, V{513, 514, 515, 514}},
      {plat::CS_DBLCLKS, 500, 2, V{513, 514, 515, 514}},
      {plat::CS_DBLCLKS, 501, 0, V{513, 514, 513, 514}},
      {plat::CS_DBLCLKS, 100, 3, V{513, 514, 513, 514}},
      {0, 100, 0, V{513, 514, 513, 514}},
  };
  for (const Case& c : cases) {
    OpenDisplay(16);
    RecordingWindow::Create(c.classStyle);
    Drain();
    plat::null::Click(plat::MouseButton::Left, 100, 100);
    Step(c.gapMs);
    plat::null::Click(plat::MouseButton::Left, 100 + c.dx, 100);
    EXPECT_EQ(Numbers(Drain()), c.expected) << "gap " << c.gapMs << " dx " << c.dx;
  }
  // A third press in time starts a new pair.
  OpenDisplay(16);
  RecordingWindow::Create(plat::CS_DBLCLKS);
  Drain();
  // No time passes between the three clicks, so the third would also be in time to pair with the
  // second; it must come as 516, not another 518.
  for (int i = 0; i < 3; ++i) plat::null::Click(plat::MouseButton::Right, 10, 10);
  EXPECT_EQ(Numbers(Drain()), (std::vector<uint32_t>{516, 517, 518, 517, 516, 517}));
}

TEST_F(MessageQueue, MouseMessagesGoToTheTopmostWindowInItsClientCoordinates) {
  const plat::HWND main = RecordingWindow::Create();
  const plat::HWND child = RecordingWindow::Create(0, plat::WS_CHILD, main, 100, 50, 200, 100);
  const plat::HWND later = RecordingWindow::Create(0, plat::WS_CHILD, main, 150, 60, 50, 50);
  const plat::HWND topmost = RecordingWindow::Create(0, plat::WS_CHILD, main, 0, 0, 120, 70,
                                                     plat::WS_EX_TOPMOST);
  Drain();
  struct Case {
    int x, y;
    plat::HWND target;
    int cx, cy;
  };
  // The expected coordinates are the point less the target's corner: (160, 70) in the window at
  // (150, 60) gives (10, 10), and (250, 120) in the one at (100, 50) gives (150, 70).
  const Case cases[] = {{110, 60, topmost, 110, 60},  // the topmost child above the earlier one
                        {160, 70, later, 10, 10},     // a later sibling above an earlier one
                        {250, 120, child, 150, 70},
                        {500, 400, main, 500, 400}};
  for (const Case& c : cases) {
    plat::null::Button(plat::MouseButton::Left, true, c.x, c.y);
    const auto got = Only(Drain(), plat::WM_LBUTTONDOWN);
    // An ASSERT, because the lines below index the first element.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, c.target);
    EXPECT_EQ(plat::GET_X_LPARAM(got[0].lParam), c.cx);
    EXPECT_EQ(plat::GET_Y_LPARAM(got[0].lParam), c.cy);
    EXPECT_EQ(got[0].wParam & plat::MK_LBUTTON, plat::MK_LBUTTON);
    // Releases the button and empties the queue, so the next case starts with nothing held or
    // waiting.
    plat::null::Button(plat::MouseButton::Left, false, c.x, c.y);
    Drain();
  }
  // Moves coalesce: only the newest position waits in the queue.
  plat::null::MouseMove(300, 300);
  plat::null::MouseMove(600, 450);
  const auto moves = Only(Drain(), plat::WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(plat::GET_X_LPARAM(moves[0].lParam), 600);
}

TEST_F(MessageQueue, PostMessageIsSafeFromOtherThreads) {
  const plat::HWND w = RecordingWindow::Create();
  Drain();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([w, t] {
      // Thread t posts under its own number, WM_USER + t, with a running count in wParam, so the
      // reader can tell whose message it has and which one should come next.
      for (int i = 0; i < 500; ++i) plat::PostMessage(w, plat::WM_USER + t, i, 0);
    });
  // All threads finish before the queue is read, so 4 * 500 = 2000 messages must be waiting.
  // Threads may interleave freely; only the order within each one is checked.
  for (auto& t : threads) t.join();
  const auto got = Drain();
  ASSERT_EQ(got.size(), 2000u);
  // Each thread's messages keep their order.
  std::vector<int> next(4, 0);
  for (const MSG& m : got) {
    const int t = static_cast<int>(m.message - plat::WM_USER);
    EXPECT_EQ(static_cast<int>(m.wParam), next[t]++);
  }
}

}  // namespace
