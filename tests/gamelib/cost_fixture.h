// Shared by the tests that hold a reader to its cost on a hostile input: the wall time of a call
// and how far it raised the process's peak of resident memory.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "support/sanitizer_build.h"

// Time limits are loose under the sanitizers, which slow such work ten times or more.
constexpr double kSanitizerSlowdown = SanitizerOr(20, 1);

struct CallCost {
  double seconds = 0;
  int64_t peakGrowthBytes = 0;
};

// The process's peak resident size in bytes.
inline int64_t PeakResidentBytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<int64_t>(u.ru_maxrss) * 1024;
}

// Lowers the recorded peak to what is resident now, so that the next peak is the call's own.
// Where the kernel does not allow it the peak stays the process's highest so far, and the growth
// measured is a lower bound (each test runs in a process of its own in the suite's runs).
inline void ResetPeakResident() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return;
  const char five = '5';
  (void)!write(fd, &five, 1);
  close(fd);
}

template <typename F>
CallCost MeasureCall(F&& call) {
  ResetPeakResident();
  const int64_t before = PeakResidentBytes();
  const auto start = std::chrono::steady_clock::now();
  call();
  const auto end = std::chrono::steady_clock::now();
  CallCost c;
  c.seconds = std::chrono::duration<double>(end - start).count();
  c.peakGrowthBytes = PeakResidentBytes() - before;
  return c;
}
