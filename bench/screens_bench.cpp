// The screens around a turn and the end of a game.
//
// LogEvent into a full log: 50 entries of equal weight and a text store over half full, so that
// every new event sorts the log, evicts its oldest entry, closes up the text store, formats the
// new text and chooses its film. Target: kLogEventTargetUs per event.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "engine/state/globals.h"
#include "screens/event_log.h"

namespace {

constexpr double kLogEventTargetUs = 50.0;

// One local human seat of race 0 with a territory of a long name; the log filled with 50 entries
// of the same sort order as the event logged.
void FillLogForBench(tagTer* ter) {
  std::memset(ter, 0, sizeof *ter);
  std::strncpy(ter->name, "Northern Reach", sizeof ter->name - 1);
  numPlayers = 2;
  localHumanPlayer = 0;
  player[0].controller = 1;
  player[0].race = 0;
  DoClearEventLog();
  for (int i = 0; i < EVENT_LOG_SIZE; ++i) {
    LogEvent(0, E_BUILD_DONE, reinterpret_cast<intptr_t>("Hydroponic Farm"),
             reinterpret_cast<intptr_t>(ter));
  }
}

void BM_LogEventIntoAFullLog(benchmark::State& state) {
  static tagTer ter;
  FillLogForBench(&ter);
  if (numEvents != EVENT_LOG_SIZE || EventTextBytesUsed() < EVENT_BUFFER_SIZE / 2) {
    state.SkipWithError("the log could not be filled");
    return;
  }
  int64_t logged = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int index = LogEvent(0, E_BUILD_DONE, reinterpret_cast<intptr_t>("Hydroponic Farm"),
                               reinterpret_cast<intptr_t>(&ter));
    if (index != EVENT_LOG_SIZE - 1) {
      state.SkipWithError("the event was not logged at the end of a full log");
      break;
    }
    benchmark::DoNotOptimize(eventLog[index].text);
    ++logged;
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  const double perEvent = logged > 0 ? us / static_cast<double>(logged) : 0.0;
  state.counters["target_us"] = kLogEventTargetUs;
  state.counters["within_target"] = perEvent <= kLogEventTargetUs ? 1 : 0;
  DoClearEventLog();
}
BENCHMARK(BM_LogEventIntoAFullLog)->Unit(benchmark::kMicrosecond);

}  // namespace
