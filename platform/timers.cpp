#include "platform/timers.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/windows_internal.h"

namespace plat {
namespace {

struct Timer {
  uint32_t period;
  uint32_t due;
  LPTIMECALLBACK callback;
  uintptr_t user;
  bool periodic;
  bool dead = false;
};

struct TimerThread {
  std::mutex mutex;
  std::condition_variable cv;      // wakes the thread
  std::condition_variable doneCv;  // a callback finished, or the thread went idle
  std::map<uint32_t, Timer> timers;
  uint32_t nextId = 1;
  uint32_t running = 0;  // id of the callback running now, 0 for none
  bool stop = false;
  bool idle = true;       // waiting with nothing due (as of the last look)
  uint64_t kicks = 0;     // clock moves the thread has been told of
  uint64_t seenKicks = 0; // ... and has looked at
  std::thread thread;
  std::thread::id threadId;
};

TimerThread& T() {
  static TimerThread* t = new TimerThread;
  return *t;
}

bool Due(const Timer& t, uint32_t now) { return static_cast<int32_t>(now - t.due) >= 0; }

void Run() {
  TimerThread& t = T();
  std::unique_lock<std::mutex> lock(t.mutex);
  while (!t.stop) {
    const uint32_t now = GetTickCount();
    t.seenKicks = t.kicks;
    // The earliest due timer that is alive.
    uint32_t id = 0;
    for (auto& [tid, timer] : t.timers) {
      if (timer.dead || !Due(timer, now)) continue;
      if (!id || static_cast<int32_t>(timer.due - t.timers[id].due) < 0) id = tid;
    }
    if (id) {
      Timer& timer = t.timers[id];
      const LPTIMECALLBACK cb = timer.callback;
      const uintptr_t user = timer.user;
      if (timer.periodic) {
        timer.due += timer.period;
        // Behind by a whole period or more: skip what was missed.
        if (static_cast<int32_t>(now - timer.due) >= 0) timer.due = now + timer.period;
      } else {
        timer.dead = true;
      }
      t.running = id;
      t.idle = false;
      lock.unlock();
      cb(id, 0, user, 0, 0);
      lock.lock();
      t.running = 0;
      // Timers killed (or one-shots done) go once no callback uses them.
      for (auto it = t.timers.begin(); it != t.timers.end();)
        it = it->second.dead ? t.timers.erase(it) : std::next(it);
      t.doneCv.notify_all();
      continue;
    }
    t.idle = true;
    t.doneCv.notify_all();
    if (UsingVirtualClock()) {
      t.cv.wait(lock, [&] { return t.stop || t.kicks != t.seenKicks; });
      continue;
    }
    uint32_t wait = 1000;
    for (auto& [tid, timer] : t.timers) {
      if (timer.dead) continue;
      const int32_t left = static_cast<int32_t>(timer.due - now);
      if (left >= 0 && static_cast<uint32_t>(left) < wait) wait = static_cast<uint32_t>(left);
    }
    t.cv.wait_for(lock, std::chrono::milliseconds(wait),
                  [&] { return t.stop || t.kicks != t.seenKicks; });
  }
}

// The virtual clock moved: let the thread run what is now due before returning.
void OnClockMoved() {
  TimerThread& t = T();
  std::unique_lock<std::mutex> lock(t.mutex);
  if (!t.thread.joinable()) return;
  ++t.kicks;
  t.cv.notify_all();
  if (std::this_thread::get_id() == t.threadId || !UsingVirtualClock()) return;
  const uint64_t target = t.kicks;
  t.doneCv.wait(lock, [&] { return t.stop || (t.seenKicks >= target && t.idle); });
}

void EnsureThread(TimerThread& t) {
  if (t.thread.joinable()) return;
  t.stop = false;
  t.thread = std::thread(Run);
  t.threadId = t.thread.get_id();
  SetClockListener(OnClockMoved);
}

}  // namespace

namespace detail {
bool NextMultimediaTimerDue(uint32_t* due) {
  TimerThread& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  bool any = false;
  const uint32_t now = GetTickCount();
  for (auto& [id, timer] : t.timers) {
    if (timer.dead) continue;
    if (!any || static_cast<int32_t>((timer.due - now) - (*due - now)) < 0) *due = timer.due;
    any = true;
  }
  return any;
}
}  // namespace detail

uint32_t timeSetEvent(uint32_t delayMs, uint32_t, LPTIMECALLBACK callback, uintptr_t user,
                      uint32_t flags) {
  if (!callback || delayMs == 0) return 0;
  TimerThread& t = T();
  std::lock_guard<std::mutex> lock(t.mutex);
  EnsureThread(t);
  const uint32_t id = t.nextId++;
  if (t.nextId == 0) t.nextId = 1;
  t.timers[id] = Timer{delayMs, GetTickCount() + delayMs, callback, user,
                       (flags & TIME_PERIODIC) != 0};
  t.cv.notify_all();
  return id;
}

MMRESULT timeKillEvent(uint32_t id) {
  TimerThread& t = T();
  std::unique_lock<std::mutex> lock(t.mutex);
  auto it = t.timers.find(id);
  if (it == t.timers.end() || it->second.dead) return MMSYSERR_INVALPARAM;
  it->second.dead = true;
  if (t.running == id && std::this_thread::get_id() != t.threadId) {
    // The callback is running on the timer thread: return once it has finished.
    t.doneCv.wait(lock, [&] { return t.running != id; });
  } else if (t.running != id) {
    t.timers.erase(id);
  }
  return TIMERR_NOERROR;
}

uint32_t timeGetTime() { return GetTickCount(); }
MMRESULT timeBeginPeriod(uint32_t) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(uint32_t) { return TIMERR_NOERROR; }

void ShutdownTimers() {
  TimerThread& t = T();
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    for (auto& [id, timer] : t.timers) timer.dead = true;
    t.stop = true;
    t.cv.notify_all();
    thread = std::move(t.thread);
  }
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.timers.clear();
  t.stop = false;
  t.running = 0;
  t.idle = true;
  t.threadId = {};
}

}  // namespace plat
