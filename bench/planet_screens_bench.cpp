// The planet size screen and the custom planet screen opened over the intro window and drawn to
// the screen, as game setup shows them: their templates, fonts, palette and 145 by 145 planet
// pictures loaded from the stand-in library the build writes, the screen's whole area drawn
// through the update rectangles into the play port and copied to the display (null backend).
// Each pass opens, draws and closes the screen. Reported against target_ms (20 ms for the
// opening and drawing); within_target is 1 when the mean stays within it. A fixture that cannot
// be built, or a screen that does not open, reports an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "engine/game/startup.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "screens/planet_screens.h"
#include "screens/screens_services.h"
#include "support/screen_bench_display.h"
#include "support/screen_pass_times.h"

namespace {

constexpr double kTargetMs = 20.0;

// Whether the first pass left the screen's frame and the middle of its planet in the play port:
// pixels that the cleared port does not hold.
bool DrewTheScreen(bool custom) {
  const int frameX = 124, frameY = 14;
  const int planetX = 123 + (custom ? 53 : 47) + 72, planetY = 13 + (custom ? 113 : 96) + 72;
  const auto pixel = [](int x, int y) {
    const uint8_t* row = gpPlayOffport->base + static_cast<ptrdiff_t>(y) * gpPlayOffport->rowBytes;
    return gpPlayOffport->depth == 8 ? uint32_t{row[x]} : uint32_t{reinterpret_cast<const uint16_t*>(row)[x]};
  };
  return pixel(frameX, frameY) != 0 && pixel(planetX, planetY) != 0;
}

// range(0): depth; range(1): 59 the planet size screen, 60 the custom planet screen.
void BM_PlanetScreenOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const bool custom = state.range(1) == DLG_CUSTOM_PLANET;
  ScreenBenchDisplay display;
  if (const char* failure = display.Open(depth, "BenchIntro")) {
    state.SkipWithError(failure);
    return;
  }
  std::memset(gpPlayOffport->base, 0, static_cast<size_t>(gpPlayOffport->rowBytes) * gpPlayOffport->height);
  const plat::HWND window = display.window();
  // During setup the screens show in the intro window; there is no play window yet.
  hIntroWnd = window;
  hWorldMap = 0;
  curDialog = DLG_NONE;
  optionWorldSize = WT_LARGE;
  world.w = world.h = 35;
  world.color = 3;
  const int8_t shares[6] = {36, 21, 11, 11, 14, 7};
  std::copy(std::begin(shares), std::end(shares), world.percentTerrain);

  ScreenPassTimes times;
  for (auto _ : state) {
    times.Start();
    // Alternate the type so that every opening also moves the picture.
    world.color = static_cast<int8_t>(times.passes() % kNumPlanetColours);
    const int opened = custom ? InitPlanetOptions() : InitPlanetSize();
    if (opened != 1) {
      state.SkipWithError("the screen did not open");
      break;
    }
    if (custom) {
      DrawPlanetOptions();
    } else {
      DrawPlanetSize();
    }
    const double ms = times.Stop();
    benchmark::DoNotOptimize(gpPlayOffport->base);
    if (times.passes() == 1 && !DrewTheScreen(custom)) {
      state.SkipWithError("the screen drew nothing where its frame and planet stand");
      break;
    }
    if (custom) {
      ClosePlanetOptions();
    } else {
      ClosePlanetSize();
    }
    state.SetIterationTime(ms / 1000.0);
  }
  times.Report(state, kTargetMs);
  hIntroWnd = 0;
  curDialog = DLG_NONE;
  display.Close();
}
BENCHMARK(BM_PlanetScreenOpenedAndDrawn)
    ->ArgsProduct({{8, 16}, {DLG_PLANET, DLG_CUSTOM_PLANET}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
