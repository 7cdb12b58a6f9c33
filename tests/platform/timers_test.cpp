// Multimedia timers on their own thread: kill-and-wait, a kill from inside the callback, no
// tick after a kill, and the virtual clock driving them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/timers.h"
#include "support/null_backend_harness.h"

namespace {

using Timers = NullBackendTest;

// Counted on the timer thread and read by the tests, hence atomic. It is shared by all the
// callbacks here, so each test sets it to 0 before starting its timer.
std::atomic<int> calls{0};

// The user value carries the address of the caller's atomic, which must outlive the timer.
void CountingCallback(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
  ++calls;
  *reinterpret_cast<std::atomic<uint32_t>*>(user) = plat::GetTickCount();
}

void SelfKillingCallback(uint32_t id, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
  // The kill comes from within the callback, so it must return without waiting for that callback
  // to end.
  if (++calls == 3) {
    EXPECT_EQ(plat::timeKillEvent(id), plat::TIMERR_NOERROR);
  }
}

TEST_F(Timers, VirtualClockRunsEveryDueCallbackBeforeTheStepReturns) {
  calls = 0;
  std::atomic<uint32_t> firedAt{0};
  const uint32_t id = plat::timeSetEvent(50, 1, CountingCallback,
                                         reinterpret_cast<uintptr_t>(&firedAt), plat::TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  Step(49);
  EXPECT_EQ(calls, 0);
  Step(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(firedAt, kStartTick + 50);
  Step(50);
  EXPECT_EQ(calls, 2);
  // Far behind: the missed periods are skipped, not fired back to back.
  Step(1000);
  // The step to 1100 ms passes 20 periods of 50 ms, yet adds a single call.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(plat::timeKillEvent(id), plat::TIMERR_NOERROR);
  EXPECT_EQ(plat::timeKillEvent(id), plat::MMSYSERR_INVALPARAM);
  Step(1000);
  EXPECT_EQ(calls, 3);
}

TEST_F(Timers, OneShotFiresOnce) {
  calls = 0;
  std::atomic<uint32_t> firedAt{0};
  ASSERT_NE(plat::timeSetEvent(30, 1, CountingCallback, reinterpret_cast<uintptr_t>(&firedAt),
                               plat::TIME_ONESHOT),
            0u);
  Step(100);
  Step(100);
  EXPECT_EQ(calls, 1);
}

TEST_F(Timers, ATimerKilledInItsOwnCallbackNeverFiresAgain) {
  calls = 0;
  ASSERT_NE(plat::timeSetEvent(10, 1, SelfKillingCallback, 0, plat::TIME_PERIODIC), 0u);
  // Twenty periods fall due, but the third call kills the timer.
  for (int i = 0; i < 20; ++i) Step(10);
  EXPECT_EQ(calls, 3);
}

std::atomic<bool> inside{false};
std::atomic<bool> finished{false};
void SlowCallback(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
  // Cleared before inside is set, so a test that sees inside for the first time cannot mistake an
  // old finished for this call's end.
  finished = false;
  inside = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ++calls;
  finished = true;
}

TEST(TimersRealClock, AKillFromAnotherThreadReturnsAfterTheRunningCallbackAndNoTickFollows) {
  plat::DisplayConfig config;
  ASSERT_TRUE(plat::OpenBackend("null", config));  // the real clock
  calls = 0;
  inside = false;
  const uint32_t id = plat::timeSetEvent(5, 1, SlowCallback, 0, plat::TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // Waits for a callback to begin, so that the kill lands in its 50 ms sleep.
  for (int i = 0; i < 2000 && !inside; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(inside);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(plat::timeKillEvent(id), plat::TIMERR_NOERROR);
  EXPECT_TRUE(finished) << "the kill returned while the callback was still running";
  const int after = calls;
  // Long enough for several 5 ms periods and one whole callback, so a stray tick would show in
  // calls.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(calls, after);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  plat::CloseBackend();
}

}  // namespace
