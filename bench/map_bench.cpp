// The world map views over the largest game the tables hold (40 by 40 tiles, 111 territories,
// every building and unit record in use) with its relief built, drawn into the 16-bit play port
// on the null backend as the game draws them: the flat map, the relief map, the satellite map in
// the panel's mode, the main panel opened and drawn, and the whole play window's redraw beside
// them for comparison. Targets: each map view within kViewTargetMs, the panel within
// kPanelTargetMs. A game that cannot be built, a panel that does not open, missing unit-marker
// art, or a view that draws nothing, fails the run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/res/resource_library.h"
#include "largest_game.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/main_panel.h"
#include "presentation/relief_map.h"
#include "presentation/satellite_map.h"
#include "presentation/text_output.h"
#include "presentation/world_view.h"
#include "support/largest_map_display.h"
#include "support/screen_bench_display.h"

namespace {

// Milliseconds for one drawing of a map view, and for opening and drawing the main panel.
constexpr double kViewTargetMs = 4.0;
constexpr double kPanelTargetMs = 20.0;

// The largest game with the borders of its tiles and its relief; false when the relief was not
// built.
bool MakeLargestGame() {
  gameOver = 0;
  BuildLargestMapGame();
  Make3DMap();
  return gameOver == 0 && displayColor != nullptr && displayHeight != nullptr &&
         bitmapWidth == kLargestSide * PIXELS_PER_TILE;
}

// The display at 16 bits with the game palette and surface 1 over the play port.
const char* OpenDisplay(ScreenBenchDisplay& display, const char* windowClass) {
  if (!MakeLargestGame()) return "the largest game's relief was not built";
  return OpenLargestMapDisplay(display, windowClass);
}

// Whether any pixel of the rectangle is not black.
bool Drawn(int left, int top, int w, int h) {
  const SURFACE& s = dib[kPlaySurface];
  for (int y = top; y < top + h; y += 4) {
    const auto* row = reinterpret_cast<const uint16_t*>(s.pixels + y * s.nextLine);
    for (int x = left; x < left + w; ++x) {
      if (row[x] != 0) return true;
    }
  }
  return false;
}

// Clears the play port to black.
void ClearPlayPort() {
  const SURFACE& s = dib[kPlaySurface];
  for (int y = 0; y < s.h; ++y) std::memset(s.pixels + y * s.nextLine, 0, static_cast<size_t>(s.nextLine));
}

// Whether the map area holds anything but black.
bool MapDrawn() {
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  return m.w > 0 && m.h > 0 && Drawn(m.x, m.y, m.w, m.h);
}

void BM_DrawWorld(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenDisplay(display, "BenchFlat")) {
    state.SkipWithError(failure);
    return;
  }
  worldMapMode = 0;
  InitWorldView(0);
  scrollLeft = 10;
  scrollTop = 12;
  territory[activeTerritory = 40].flags |= TER_FLAG_SELECTED;
  ClearPlayPort();
  for (auto _ : state) {
    DrawWorld();
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  if (!MapDrawn()) state.SkipWithError("the flat map drew nothing");
  state.counters["target_ms"] = kViewTargetMs;
  DestroyWinGSurface(kPlaySurface);
}
BENCHMARK(BM_DrawWorld)->Unit(benchmark::kMillisecond);

void BM_Draw3DWorld(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenDisplay(display, "BenchRelief")) {
    state.SkipWithError(failure);
    return;
  }
  worldMapMode = 1;
  Init3DWorldView();
  _3DScrollLeft = -10;
  _3DScrollTop = 12;
  // Argument 0: unit markers over the relief; 1: material figures in their place.
  resourcesVisible = static_cast<int32_t>(state.range(0));
  if (resourcesVisible == 0 &&
      GetKvLibDataEntryEx(nullptr, IMAG_TYPE_CODE, KVLibCode('U', 'I', '0', '1'), KVLIB_ID_VALUE, nullptr) == nullptr) {
    state.SkipWithError("the unit-marker art is missing");
    return;
  }
  territory[activeTerritory = 40].flags |= TER_FLAG_SELECTED;
  ClearPlayPort();
  for (auto _ : state) {
    Draw3DWorld();
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  if (!MapDrawn()) state.SkipWithError("the relief drew nothing");
  state.counters["target_ms"] = kViewTargetMs;
  resourcesVisible = 0;
  DestroyWinGSurface(kPlaySurface);
}
BENCHMARK(BM_Draw3DWorld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The satellite map in the panel's mode: the scaled planet, fog, borders, view frame and flags.
void BM_DrawSatellite(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenDisplay(display, "BenchSatellite")) {
    state.SkipWithError(failure);
    return;
  }
  worldMapMode = 1;
  Init3DWorldView();
  hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  InitSatelliteView(0);
  satelliteMode = SAT_MODE_PANEL;
  for (int t = 1; t <= kLargestTerritories; ++t) territory[t].whoSees[0] = static_cast<int8_t>(t % 3 == 0 ? 0 : 2);
  ClearPlayPort();
  for (auto _ : state) {
    DrawSatellite();
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  if (!Drawn(kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize)) {
    state.SkipWithError("the satellite map drew nothing");
  }
  state.counters["target_ms"] = kViewTargetMs;
  EndSatelliteView();
  DestroyWinGSurface(kPlaySurface);
}
BENCHMARK(BM_DrawSatellite)->Unit(benchmark::kMillisecond);

// The main panel ("D000") opened from its template and drawn whole, then closed again.
void BM_MainPanelOpenedAndDrawn(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenDisplay(display, "BenchPanel")) {
    state.SkipWithError(failure);
    return;
  }
  hWorldMap = display.window();
  worldMapMode = 1;
  Init3DWorldView();
  hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  InitSatelliteView(0);
  ClearPlayPort();
  for (auto _ : state) {
    if (InitMainInterface() == 0) {
      state.SkipWithError("the main panel did not open");
      break;
    }
    InvalidateMainInterface();
    DrawMainInterface();
    benchmark::DoNotOptimize(gpPlayOffport->base);
    CloseMainInterface();
  }
  if (!Drawn(0, 320, 640, 160)) state.SkipWithError("the main panel drew nothing");
  state.counters["target_ms"] = kPanelTargetMs;
  EndSatelliteView();
  hWorldMap = 0;
  DestroyWinGSurface(kPlaySurface);
}
BENCHMARK(BM_MainPanelOpenedAndDrawn)->Unit(benchmark::kMillisecond);

// The whole play window's redraw on the world map with the relief and the panel open: layout,
// map, satellite map, panel items (measured beside the views, no target).
void BM_RedrawBackWnd(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenDisplay(display, "BenchRedraw")) {
    state.SkipWithError(failure);
    return;
  }
  hWorldMap = display.window();
  worldMapMode = 1;
  if (InitMainInterface() == 0) {
    state.SkipWithError("the main panel did not open");
    return;
  }
  for (auto _ : state) {
    RedrawBackWnd();
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  if (!MapDrawn() || !Drawn(0, 320, 640, 160)) state.SkipWithError("the redraw drew no map or no panel");
  CloseMainInterface();
  EndSatelliteView();
  hWorldMap = 0;
  DestroyWinGSurface(kPlaySurface);
}
BENCHMARK(BM_RedrawBackWnd)->Unit(benchmark::kMillisecond);

}  // namespace
