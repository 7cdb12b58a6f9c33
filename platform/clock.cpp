/*
 * Gives milliseconds either from the steady clock or from a counter that moves only when advanced
 * or set. Each such move stores the new time first and then calls the listeners on the same
 * thread, so they already read the new value.
 */
#include "platform/clock.h"
#include "platform/state_reset.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace plat {
namespace {
std::atomic<bool> virtualOn{false};
std::atomic<uint32_t> virtualNow{0};
std::atomic<ClockListener> listener{nullptr};
constexpr int kMaxExtraListeners = 4;
std::atomic<ClockListener> extraListeners[kMaxExtraListeners] = {};

// Fixed on first use, so real ticks count from about the first reading, not from system start.
std::chrono::steady_clock::time_point Start() {
  static const auto start = std::chrono::steady_clock::now();
  return start;
}

void Notify() {
  if (ClockListener l = listener.load()) l();
  for (auto& extra : extraListeners)
    if (ClockListener l = extra.load()) l();
}
}  // namespace

uint32_t GetTickCount() {
  if (virtualOn.load()) return virtualNow.load();
  const auto elapsed = std::chrono::steady_clock::now() - Start();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Changes only which clock is read; the virtual time keeps its value across switches.
void UseVirtualClock(bool on) { virtualOn.store(on); }
bool UsingVirtualClock() { return virtualOn.load(); }

void AdvanceVirtualClock(uint32_t ms) {
  virtualNow.fetch_add(ms);
  Notify();
}

void SetVirtualClock(uint32_t now) {
  virtualNow.store(now);
  Notify();
}

void SleepMs(uint32_t ms) {
  if (virtualOn.load()) {
    AdvanceVirtualClock(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClockListener(ClockListener l) { listener.store(l); }

void AddClockListener(ClockListener l) {
  for (auto& extra : extraListeners) {
    ClockListener expected = nullptr;
    // A slot already holding `l` ends the search and an empty one takes it. A failed exchange
    // leaves the slot's holder in `expected`, which catches another thread adding the same
    // listener at that moment.
    if (extra.load() == l || extra.compare_exchange_strong(expected, l) || expected == l) return;
  }
}

}  // namespace plat

KESTRANE_STATE_RESET(kResetDevices + 1, [] {
  plat::UseVirtualClock(false);
});
