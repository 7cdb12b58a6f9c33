// Multimedia timers on a thread of our own. Callbacks run on that thread only; they must not
// draw or touch the game's state, only signal the main thread or work on their own data.
//
// timeKillEvent guarantees that no callback of the timer starts after it returns; called from
// another thread it also waits for a callback that is running. Called from inside the timer's
// own callback it marks the timer dead and returns at once.
//
// On the virtual clock (clock.h) timers fire as the clock is advanced: AdvanceVirtualClock
// returns only after every callback due by the new time has run.
#pragma once
#include <cstdint>

namespace plat {

using MMRESULT = uint32_t;
using LPTIMECALLBACK = void (*)(uint32_t timerId, uint32_t msg, uintptr_t user, uintptr_t dw1,
                                uintptr_t dw2);

constexpr uint32_t TIME_ONESHOT = 0x0000;
constexpr uint32_t TIME_PERIODIC = 0x0001;
constexpr uint32_t TIME_CALLBACK_FUNCTION = 0x0000;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Returns the timer id, 0 on failure. A periodic timer that falls behind skips the missed
// periods instead of firing them back to back. `resolution` is accepted and ignored.
uint32_t timeSetEvent(uint32_t delayMs, uint32_t resolution, LPTIMECALLBACK callback,
                      uintptr_t user, uint32_t flags);
MMRESULT timeKillEvent(uint32_t timerId);
uint32_t timeGetTime();
MMRESULT timeBeginPeriod(uint32_t ms);
MMRESULT timeEndPeriod(uint32_t ms);

// Kills every timer and stops the thread (the backend's close does this).
void ShutdownTimers();

}  // namespace plat
