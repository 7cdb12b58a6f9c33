/*
 * Wraps the game's event hook to store each event with its first four arguments turned into text,
 * then passes the raw values on to the hook that was there before. DescribeEventArg tells the
 * kinds of argument apart by where the value lies: in a pool, in the range of small numbers, or
 * elsewhere, which is read as text.
 */
#include "support/event_recorder.h"

#include <string>

#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"

namespace {

// An address anywhere inside an element gives that element's index; the end of the pool is already
// outside and gives -1.
template <typename T, size_t N>
int IndexIn(const T (&pool)[N], intptr_t v) {
  const auto first = reinterpret_cast<intptr_t>(&pool[0]);
  const auto end = reinterpret_cast<intptr_t>(&pool[0] + N);
  if (v < first || v >= end) return -1;
  return static_cast<int>((v - first) / static_cast<intptr_t>(sizeof(T)));
}

// Numbers the rules pass (amounts, seats, technologies) are far below any address.
constexpr intptr_t kLargestNumber = intptr_t{1} << 24;

}  // namespace

std::string DescribeEventArg(intptr_t v) {
  if (const int t = IndexIn(territory, v); t >= 0) return "T" + std::to_string(t);
  if (const int a = IndexIn(armies, v); a >= 0) {
    return "U:" + std::string(reinterpret_cast<const char*>(v));
  }
  // The bound is 16777216. Zero falls inside it, so a null argument becomes "0" and is never read
  // as a text.
  if (v > -kLargestNumber && v < kLargestNumber) return std::to_string(v);
  return std::string(reinterpret_cast<const char*>(v));
}

EventRecorder::EventRecorder() : previous_(gameHooks.logEvent) {
  gameHooks.logEvent = [this](int seat, int event, intptr_t a, intptr_t b, intptr_t c,
                              intptr_t d, intptr_t x1, intptr_t x2) {
    events.push_back(RecordedEvent{seat, event, DescribeEventArg(a), DescribeEventArg(b),
                                   DescribeEventArg(c), DescribeEventArg(d), x1, x2});
    if (previous_) previous_(seat, event, a, b, c, d, x1, x2);
  };
}

// Recorders that overlap must go in reverse order of their making, or an outdated hook is put
// back.
EventRecorder::~EventRecorder() { gameHooks.logEvent = previous_; }

std::vector<RecordedEvent> EventRecorder::Of(int event, int seat) const {
  std::vector<RecordedEvent> out;
  for (const RecordedEvent& e : events) {
    if (e.event == event && (seat < 0 || seat >= NUM_SEATS || e.seat == seat)) out.push_back(e);
  }
  return out;
}
