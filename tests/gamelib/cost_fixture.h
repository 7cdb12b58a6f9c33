// Shared by the tests that hold a reader to its cost on a hostile input: the processor time of a
// call (its thread's, user and system, so that a loaded machine that keeps the test waiting does
// not count) and how far it raised the process's peak of resident memory.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "support/sanitizer_build.h"

// Time limits are loose under the sanitizers, which slow such work ten times or more.
constexpr double kSanitizerSlowdown = SanitizerOr(20, 1);

struct CallCost {
  double cpuSeconds = 0;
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

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
CallCost MeasureCall(F&& call) {
  ResetPeakResident();
  const int64_t before = PeakResidentBytes();
  const double start = ThreadCpuSeconds();
  call();
  CallCost c;
  c.cpuSeconds = ThreadCpuSeconds() - start;
  c.peakGrowthBytes = PeakResidentBytes() - before;
  return c;
}
