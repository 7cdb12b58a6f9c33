// The race selection and world-building screens opened over the race background and drawn to the
// screen, as the game shows them: templates, fonts, palette and race pictures loaded from the
// stand-in library the build writes, the whole screen redrawn through the update rectangles and
// copied to the display (null backend). Each pass opens the screen (the race screen with its
// first turn set up), draws it and closes it; the background stays open.
// Reported against target_ms (20 ms a screen); within_target is 1 when the mean stays within it.
// A fixture that does not start fails the program.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "screens/race_land_background.h"
#include "screens/race_selection.h"
#include "screens/screens_services.h"
#include "support/screen_bench_display.h"

namespace {

constexpr double kTargetMs = 20.0;

// The display, the library and the play port at a depth, the race background open over the
// settlement view; three seats, the local human's turn. False with the reason in the state.
class Fixture {
 public:
  Fixture(benchmark::State& state, int depth) : state_(state) {
    if (const char* failure = display_.Open(depth, "BenchRace")) {
      state.SkipWithError(failure);
      return;
    }
    const plat::HWND window = display_.window();
    hWorldMap = window;
    curDialog = DLG_SETTLEMENT;
    numPlayers = 3;
    localHumanPlayer = 0;
    netType = 0;
    const int8_t controllers[3] = {CONTROLLER_LOCAL_HUMAN, 3, 4};
    for (int p = 0; p < 3; ++p) {
      player[p].controller = controllers[p];
      player[p].race = static_cast<int8_t>(RACE_NONE);
    }
    player[0].race = 2;
    if (InitRaceLandBG() != 1) {
      state.SkipWithError("the race background did not open");
      return;
    }
    ready_ = true;
  }
  ~Fixture() {
    CloseRaceLandBG();
    hWorldMap = 0;
  }
  bool ready() const { return ready_; }

 private:
  benchmark::State& state_;
  ScreenBenchDisplay display_;
  bool ready_ = false;
};

// Times each pass by the wall clock (the library's clock is virtual here) and reports the mean
// against the target.
template <typename Pass>
void Measure(benchmark::State& state, Pass pass) {
  double totalMs = 0;
  int64_t passes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!pass()) {
      state.SkipWithError("the screen did not open");
      return;
    }
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++passes;
  }
  const double mean = passes > 0 ? totalMs / static_cast<double>(passes) : 0;
  state.counters["mean_ms"] = mean;
  state.counters["target_ms"] = kTargetMs;
  state.counters["within_target"] = mean <= kTargetMs ? 1 : 0;
}

void BM_RaceScreenOpenedAndDrawn(benchmark::State& state) {
  Fixture fixture(state, static_cast<int>(state.range(0)));
  if (!fixture.ready()) return;
  MySrand(2024);
  Measure(state, [] {
    if (InitRaceSelect() != 1) return false;
    DrawRaceSelect();
    benchmark::DoNotOptimize(gpPlayOffport->base);
    CloseRaceSelect();
    return true;
  });
}
BENCHMARK(BM_RaceScreenOpenedAndDrawn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_WorldBuildingOpenedAndDrawn(benchmark::State& state) {
  Fixture fixture(state, static_cast<int>(state.range(0)));
  if (!fixture.ready()) return;
  Measure(state, [] {
    if (InitBuildWorld() != 1) return false;
    SetBuildWorldCaption("Launching Colony Ship");
    SetBuildWorldProgress(50);
    benchmark::DoNotOptimize(gpPlayOffport->base);
    CloseBuildWorld();
    return true;
  });
}
BENCHMARK(BM_WorldBuildingOpenedAndDrawn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
