// Monotonic millisecond clock. Headless runs and tests can switch to a virtual clock that
// moves only when told to, so waits and timers behave the same on every run.
#pragma once
#include <cstdint>

namespace plat {

uint32_t GetTickCount();              // milliseconds, wraps like the 32-bit original
void UseVirtualClock(bool on);        // tests and headless runs
void AdvanceVirtualClock(uint32_t ms);
void SleepMs(uint32_t ms);            // real sleep; on the virtual clock, advances it instead

}  // namespace plat
