// The screens around a turn and the end of a game.
//
// LogEvent into a full log: 50 entries of equal weight and a text store over half full, so that
// every new event sorts the log, evicts its oldest entry, closes up the text store, formats the
// new text and chooses its film. Target: kLogEventTargetUs per event.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/state/globals.h"
#include "screens/event_log.h"
// The help browser's benchmark
#include "engine/game/startup.h"
#include "platform/null/null_backend.h"
#include "presentation/screen_dispatch.h"
#include "screens/help_browser.h"
#include "screens/screens_services.h"
#include "support/screen_bench_display.h"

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

// --- the help browser ---------------------------------------------------------------------------
//
// The help browser opened over the play port at the overview (its twelve categories listed, the
// narrator's picture) and drawn to the screen (null backend), as the game shows it, with its
// template, fonts and pictures from the stand-in library the build writes. Target: opened and
// drawn within kHelpTargetMs, at 8 and at 16 bits. Each pass also closes it.

namespace {

constexpr double kHelpTargetMs = 20.0;

bool OpenAndDrawHelp() {
  if (InitHelpScreen(HelpOverview()) != 1) return false;
  DrawInterfaceDialog();
  return true;
}

void BM_HelpBrowserOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  ScreenBenchDisplay display;
  const char* failure = display.Open(depth, "BenchHelp");
  hWorldMap = display.window();
  curDialog = DLG_SETTLEMENT;
  InitHelp();
  if (failure == nullptr) {
    const uint64_t under = plat::null::FramebufferHash();
    if (!OpenAndDrawHelp()) {
      failure = "the help browser did not open";
    } else if (plat::null::FramebufferHash() == under) {
      failure = "the help browser drew nothing";
    }
    CloseHelpScreen();
  }
  if (failure != nullptr) {
    state.SkipWithError(failure);
  } else {
    double total = 0, slowest = 0;
    int passes = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      if (!OpenAndDrawHelp()) {
        state.SkipWithError("the help browser did not open again");
        break;
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      benchmark::DoNotOptimize(gpPlayOffport->base);
      CloseHelpScreen();
      total += ms;
      slowest = std::max(slowest, ms);
      ++passes;
    }
    const double mean = passes > 0 ? total / passes : 0;
    state.counters["open_draw_ms"] = mean;
    state.counters["slowest_ms"] = slowest;
    state.counters["target_ms"] = kHelpTargetMs;
    state.counters["within_target"] = mean <= kHelpTargetMs ? 1 : 0;
  }
  hWorldMap = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_HelpBrowserOpenedAndDrawn)->ArgNames({"depth"})->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
