// A loop that polls for input rests while nothing is waiting, so an open screen does not keep a
// processor busy; on the virtual clock it leaves the time alone; a waiting message is taken at
// once.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "engine/game/message_pump.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace idle_wait_test {

TEST(IdleWait, RestsOnTheRealClockAndLeavesTheVirtualClockAlone) {
  plat::ClearMessageQueue();
  plat::UseVirtualClock(false);
  const auto wallStart = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  for (int i = 0; i < 50; ++i) IdleWait();
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  EXPECT_GE(wallMs, 150.0) << "fifty idle polls rest about 4 ms each";
  EXPECT_LT(cpuMs, wallMs / 2) << "resting, not spinning";

  plat::UseVirtualClock(true);
  plat::SetVirtualClock(1000);
  for (int i = 0; i < 50; ++i) IdleWait();
  EXPECT_EQ(plat::GetTickCount(), 1000u);
  plat::UseVirtualClock(false);
}

TEST(IdleWait, AWaitingMessageIsNotDelayed) {
  plat::UseVirtualClock(false);
  plat::ClearMessageQueue();
  ASSERT_TRUE(plat::PostMessage(0, plat::WM_USER, 0, 0));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) IdleWait();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 100.0);
  plat::ClearMessageQueue();
}

}  // namespace idle_wait_test
