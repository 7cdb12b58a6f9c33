// Monotonic millisecond clock. Headless runs and tests can switch to a virtual clock that
// moves only when told to, so waits and timers behave the same on every run.
#pragma once
#include <cstdint>

namespace plat {

uint32_t GetTickCount();              // milliseconds, wraps like the 32-bit original
void UseVirtualClock(bool on);        // tests and headless runs
bool UsingVirtualClock();
// Moves the virtual clock on and lets the timer thread run every callback now due.
void AdvanceVirtualClock(uint32_t ms);
void SetVirtualClock(uint32_t now);
void SleepMs(uint32_t ms);            // real sleep; on the virtual clock, advances it instead

// Called after the virtual clock moved (the timer thread installs it).
using ClockListener = void (*)();
void SetClockListener(ClockListener listener);
// Further listeners, called after that one, in the order added (at most 4; adding one twice
// adds it once). For devices that follow the clock, such as the wave output.
void AddClockListener(ClockListener listener);

}  // namespace plat
