// The key and mouse rings filled through the real message pump on the null backend, the
// clock, the library's generator and the counted component start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/input/clock_and_random.h"
#include "gamelib/input/com_library.h"
#include "gamelib/input/event_pump.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"
#include "platform/timers.h"
#include "platform/windows.h"
#include "support/null_backend_harness.h"

namespace {

class InputTest : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    window_ = RecordingWindow::Create(plat::CS_DBLCLKS);
    glProcessSystemEvents = 0;  // as the game runs
    bActive = 0;
    bRunInBackground = 0;
    InitGLKeys();
    InitGLMouse();
    MSFlush();
    ProcessSystemEventsEx(0);  // the window's own start-up messages
  }
  void TearDown() override {
    ShutdownGLKeys();
    ShutdownGLMouse();
    glProcessSystemEvents = 1;
    NullBackendTest::TearDown();
  }
  plat::HWND window_ = 0;
};

std::vector<int32_t> DrainKeys() {
  std::vector<int32_t> out;
  while (!KBufferEmpty()) out.push_back(KRemoveEx());
  return out;
}

TEST_F(InputTest, TheNullBackendCountsAsActiveSoThePumpNeverWaits) {
  EXPECT_EQ(bActive, 1);
  plat::null::Focus(false);
  ProcessSystemEventsEx(0);
  EXPECT_EQ(bActive, 0);
  plat::null::Focus(true);
  ProcessSystemEventsEx(0);
  EXPECT_EQ(bActive, 1);
}

TEST_F(InputTest, TypedCharactersFillTheRingWhichKeepsTheLast19) {
  const std::string typed = "abcdefghijklmnopqrstuvwxy";  // 25 characters
  for (char c : typed) plat::null::KeyPress(static_cast<uint32_t>(std::toupper(c)));
  // With pumping off the query answers from the ring alone.
  EXPECT_EQ(KRdy(), 0);
  ProcessSystemEventsEx(0);
  std::string got;
  while (KRdy()) got.push_back(static_cast<char>(KGet()));
  EXPECT_EQ(got, typed.substr(6));
}

TEST_F(InputTest, SpecialKeysAndCharactersCarryTheirCodesAndModifiers) {
  plat::null::KeyDown(plat::VK_CONTROL);
  plat::null::KeyPress(plat::VK_F12);
  plat::null::KeyUp(plat::VK_CONTROL);
  plat::null::KeyDown(plat::VK_SHIFT);
  plat::null::KeyPress('A');
  plat::null::KeyUp(plat::VK_SHIFT);
  plat::null::KeyPress(plat::VK_LEFT);
  plat::null::KeyDown(plat::VK_MENU);
  plat::null::KeyPress(plat::VK_F1);
  plat::null::KeyUp(plat::VK_MENU);
  plat::null::KeyPress(plat::VK_F5 + 10);  // F15
  ProcessSystemEventsEx(0);
  EXPECT_EQ(DrainKeys(), (std::vector<int32_t>{283 | 0x8 << 16, 65 | 0x4 << 16, 262, 272 | 0x4000 << 16, 286}));
  // The filter took the special keys' key-downs: the window never saw them.
  for (const auto& e : RecordingWindow::Log()) EXPECT_NE(e.message, plat::WM_CHAR);
}

TEST_F(InputTest, KGetPumpsWhileItWaitsInsteadOfSpinning) {
  plat::null::KeyPress(plat::VK_HOME);
  EXPECT_EQ(KBufferEmpty(), 1);
  EXPECT_EQ(KGet(), 263);
  // A key posted only later, by a timer, is waited for.
  plat::SetTimer(window_, 1, 100, [](plat::HWND, uint32_t, uintptr_t, uint32_t) {
    plat::null::KeyPress(plat::VK_END);
  });
  EXPECT_EQ(KGet(), 261);
  EXPECT_EQ(plat::GetTickCount(), kStartTick + 100);
}

TEST_F(InputTest, AFocusChangeThatArrivesWhileKGetWaitsReachesBActive) {
  ASSERT_EQ(bActive, 1);
  // Nothing is queued when KGet starts to wait; then the program loses the focus and a key comes.
  const uint32_t id = plat::timeSetEvent(
      50, 1,
      [](uint32_t, uint32_t, uintptr_t window, uintptr_t, uintptr_t) {
        plat::null::Focus(false);
        plat::PostMessage(static_cast<plat::HWND>(window), plat::WM_CHAR, 'x', 0);
      },
      static_cast<uintptr_t>(window_), plat::TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(KGet(), 'x');
  EXPECT_EQ(bActive, 0);
}

TEST_F(InputTest, AFullMouseRingKeepsTheNewest20AndAPressTakesEveryOlderEvent) {
  // 12 clicks give 24 events (down, up); two of the presses become double clicks.
  for (int i = 0; i < 12; ++i) {
    plat::null::Click(plat::MouseButton::Left, 10 * i, 5);
    Step(600);  // apart: no double clicks
  }
  plat::null::Button(plat::MouseButton::Right, true, 300, 200);
  ProcessSystemEventsEx(0);
  EXPECT_EQ(evMouseAvail, 20);
  int32_t x = -1, y = -1, flags = 0;
  ASSERT_EQ(MSPress(1, &x, &y, &flags), 1);
  EXPECT_EQ(x, 110);  // the newest left press
  EXPECT_EQ(y, 5);
  EXPECT_EQ(flags & plat::MK_LBUTTON, plat::MK_LBUTTON);
  // Left: its release and the right press after it, in order.
  ASSERT_EQ(evMouseAvail, 2);
  EXPECT_EQ(MSPeekPress(2, &x, &y, nullptr), 2);
  EXPECT_EQ(MSPeekPress(2, &x, &y, nullptr), 2);  // peeking takes nothing
  EXPECT_EQ(MSRelease(1, &x, &y, nullptr), 1);
  EXPECT_EQ(x, 110);
  EXPECT_EQ(MSPress(3, &x, &y, nullptr), 2);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(evMouseAvail, 0);
  EXPECT_EQ(evMouseID, 0u);
  // Nothing buffered: 0 and where the pointer is.
  EXPECT_EQ(MSPress(1, &x, &y, nullptr), 0);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
}

TEST_F(InputTest, SequenceNumbersDoNotWrapWhenTheRingNeverEmpties) {
  // 40000 events without the ring ever emptying: a 16-bit counter would have wrapped and made
  // the newest events look older than the taken press.
  for (int i = 0; i < 20000; ++i) {
    StoreMouseEvent(plat::WM_LBUTTONDOWN, 0, i % 600, 1);
    StoreMouseEvent(plat::WM_LBUTTONUP, 0, i % 600, 2);
  }
  StoreMouseEvent(plat::WM_RBUTTONDOWN, 0, 7, 7);
  StoreMouseEvent(plat::WM_RBUTTONUP, 0, 7, 8);
  int32_t x, y;
  ASSERT_EQ(MSPress(1, &x, &y, nullptr), 1);
  EXPECT_EQ(x, 19999 % 600);
  EXPECT_EQ(evMouseAvail, 3);  // its release and the right click stay
  EXPECT_EQ(MSPress(2, &x, &y, nullptr), 2);
  EXPECT_EQ(MSRelease(2, &x, &y, nullptr), 2);
}

TEST_F(InputTest, DoubleClicksAreBufferedAsTheirOwnEvents) {
  plat::null::Click(plat::MouseButton::Left, 50, 60);
  plat::null::Click(plat::MouseButton::Left, 51, 60);
  ProcessSystemEventsEx(0);
  int32_t x, y;
  EXPECT_EQ(MSDblPress(1, &x, &y, nullptr), 1);
  EXPECT_EQ(x, 51);
  EXPECT_EQ(MSPress(1, &x, &y, nullptr), 0);  // the first press was older: gone with it
}

TEST_F(InputTest, HeldKeysAndButtonsFollowTheMessages) {
  plat::null::KeyDown(plat::VK_SHIFT);
  plat::null::Button(plat::MouseButton::Right, true, 5, 5);
  ProcessSystemEventsEx(0);
  EXPECT_EQ(KShift(), 1);
  EXPECT_EQ(KCtl(), 0);
  EXPECT_EQ(MSDown(), 0x2);
  EXPECT_EQ(GetGameKeyFlags(), 0xCu);
  const UserKeyEntry extra[] = {{'M', 0x100}};
  const UserKeyList list{1, extra};
  SetGameKeyFlagList(&list);
  plat::null::KeyDown('M');
  EXPECT_EQ(GetGameKeyFlags(), 0x10Cu);
  SetGameKeyFlagList(nullptr);
}

TEST_F(InputTest, TheCursorStaysOnTheScreen) {
  MSPlace(100, 100);
  MSMove(-500, 1000);
  int32_t x, y;
  MSPos(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 479);
}

TEST_F(InputTest, WmQuitEndsTheProgramWithExitCode0) {
  EXPECT_EXIT(
      {
        plat::PostQuitMessage(5);
        ProcessSystemEventsEx(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(InputTest, ClockTicksEvery14Milliseconds) {
  InitGLClock();
  Step(139);
  EXPECT_EQ(CTime(), 9u);
  EXPECT_EQ(CFineTime(), 139u);
  Step(1);
  EXPECT_EQ(CTime(), 10u);
  EXPECT_EQ(CTicksPerMin(), 60000u);
  // The seed folds the tick's low bits higher up.
  EXPECT_EQ(RSeed(), 10u | (10u << 21));
}

TEST(LibraryRandom, SmallRangesDrawNothingAndLargeRangesDoNotOverflow) {
  _rdm = 12345;
  EXPECT_EQ(RandomN(0), 0);
  EXPECT_EQ(RandomN(1), 0);
  EXPECT_EQ(RandomN(-7), 0);
  EXPECT_EQ(_rdm, 12345u);
  std::vector<int32_t> run;
  for (int i = 0; i < 12; ++i) run.push_back(RandomN(6));
  EXPECT_EQ(run, (std::vector<int32_t>{1, 5, 2, 3, 4, 3, 0, 4, 0, 5, 2, 3}));
  // Ranges past 0x40000000 used to divide by a negative or zero step.
  _rdm = 7;
  EXPECT_EQ(RandomN(0x7FFFFFFF), 195588);
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = RandomN(0x40000001);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 0x40000001);
  }
}

TEST(ComLibrary, OnlyTheLastCloseEndsIt) {
  gComInited = 0;
  EXPECT_EQ(InitMSCOMLibrary(), 1);
  EXPECT_EQ(InitMSCOMLibrary(), 1);
  EXPECT_EQ(gComInited, 2);
  CloseMSCOMLibrary();
  EXPECT_EQ(gComInited, 1);
  CloseMSCOMLibrary();
  CloseMSCOMLibrary();  // one close too many is harmless
  EXPECT_EQ(gComInited, 0);
}

}  // namespace
