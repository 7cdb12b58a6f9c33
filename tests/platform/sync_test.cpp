// Mutex objects: recursive for their owner, exclusive between threads, and closeable, with a
// closed handle failing every call and a thread that waits on it woken with a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/sync.h"

namespace {

uint32_t TryFromAnotherThread(plat::HMUTEX m) {
  return std::async(std::launch::async, [m] {
           const uint32_t r = plat::WaitForSingleObject(m, 0);
           if (r == plat::WAIT_OBJECT_0) plat::ReleaseMutex(m);
           return r;
         })
      .get();
}

TEST(PlatformMutex, TheOwnerTakesItAgainAndOthersWaitUntilEveryLevelIsGiven) {
  plat::HMUTEX m = plat::CreateMutexA(nullptr, true, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(plat::WaitForSingleObject(m, plat::INFINITE), plat::WAIT_OBJECT_0) << "a second level";
  EXPECT_EQ(TryFromAnotherThread(m), plat::WAIT_TIMEOUT);
  EXPECT_FALSE(std::async(std::launch::async, [m] { return plat::ReleaseMutex(m); }).get())
      << "only the owner gives it up";
  EXPECT_TRUE(plat::ReleaseMutex(m));
  EXPECT_EQ(TryFromAnotherThread(m), plat::WAIT_TIMEOUT) << "one level still held";
  EXPECT_TRUE(plat::ReleaseMutex(m));
  EXPECT_FALSE(plat::ReleaseMutex(m)) << "nothing left to give";
  EXPECT_EQ(TryFromAnotherThread(m), plat::WAIT_OBJECT_0);
  EXPECT_TRUE(plat::CloseHandle(m));
  EXPECT_EQ(plat::CreateMutexA(nullptr, false, "named"), nullptr);
}

TEST(PlatformMutex, ClosingWakesAWaiterWithAFailureAndTheHandleStaysDead) {
  plat::HMUTEX m = plat::CreateMutexA(nullptr, true, nullptr);
  std::atomic<bool> waiting{false};
  auto waiter = std::async(std::launch::async, [&] {
    waiting = true;
    return plat::WaitForSingleObject(m, plat::INFINITE);
  });
  while (!waiting) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(plat::CloseHandle(m));
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(waiter.get(), plat::WAIT_FAILED);

  EXPECT_EQ(plat::WaitForSingleObject(m, 0), plat::WAIT_FAILED);
  EXPECT_FALSE(plat::ReleaseMutex(m));
  EXPECT_FALSE(plat::CloseHandle(m));
  // A new mutex never takes the closed one's handle, so a stale copy stays dead.
  plat::HMUTEX next = plat::CreateMutexA(nullptr, false, nullptr);
  EXPECT_NE(next, m);
  EXPECT_EQ(plat::WaitForSingleObject(m, 0), plat::WAIT_FAILED);
  EXPECT_TRUE(plat::CloseHandle(next));
}

}  // namespace
