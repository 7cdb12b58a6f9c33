// The world map views over the largest game the tables hold (40 by 40 tiles, 111 territories,
// every building and unit record in use) with its relief built, drawn into the 16-bit play port
// on the null backend as the game draws them: the relief map, and the whole play window's
// redraw beside it for comparison. Targets: each map view within kViewTargetMs. A game that
// cannot be built, or a view that draws nothing, fails the run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "largest_game.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "support/screen_bench_display.h"

namespace {

// Milliseconds for one drawing of a map view.
constexpr double kViewTargetMs = 4.0;

// The largest game with the borders of its tiles and its relief; false when the relief was not
// built.
bool MakeLargestGame() {
  gameOver = 0;
  BuildLargestPlanet();
  SeatLargestGame();
  PlaceLargestGameBuildings();
  PlaceLargestGameArmies();
  for (int t = 1; t <= kLargestTerritories; ++t) SortTileList(t);
  Make3DMap();
  return gameOver == 0 && displayColor != nullptr && displayHeight != nullptr &&
         bitmapWidth == kLargestSide * PIXELS_PER_TILE;
}

// The display at 16 bits with the game palette and surface 1 over the play port.
const char* OpenDisplay(ScreenBenchDisplay& display, const char* windowClass) {
  if (!MakeLargestGame()) return "the largest game's relief was not built";
  if (const char* failure = display.Open(16, windowClass)) return failure;
  if (BuildWinGSurface(kPlaySurface, 640, 480, gpPlayOffport) != 1) return "surface 1 was not built";
  SetActiveSurface(kPlaySurface);
  // The game palette with the planet's colours, as a loaded game has it.
  for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  RealizeWorldPalette();
  curDialog = DLG_WORLD;
  return nullptr;
}

// Whether the map area holds anything but black.
bool MapDrawn() {
  const SURFACE& s = dib[kPlaySurface];
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  for (int y = m.y; y < m.y + m.h; y += 16) {
    const auto* row = reinterpret_cast<const uint16_t*>(s.pixels + y * s.nextLine);
    for (int x = m.x; x < m.x + m.w; ++x) {
      if (row[x] != 0) return true;
    }
  }
  return false;
}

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
  territory[activeTerritory = 40].flags |= TER_FLAG_SELECTED;
  for (auto _ : state) {
    Draw3DWorld();
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  if (!MapDrawn()) state.SkipWithError("the relief drew nothing");
  state.counters["target_ms"] = kViewTargetMs;
  DestroyWinGSurface(kPlaySurface);
}
BENCHMARK(BM_Draw3DWorld)->Unit(benchmark::kMillisecond);

// The whole play window's redraw on the world map with the relief: layout, map, satellite map,
// panel items (measured beside the views, no target).
void BM_RedrawBackWnd(benchmark::State& state) {
  ScreenBenchDisplay display;
  if (const char* failure = OpenDisplay(display, "BenchRedraw")) {
    state.SkipWithError(failure);
    return;
  }
  worldMapMode = 1;
  for (auto _ : state) {
    RedrawBackWnd();
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  if (!MapDrawn()) state.SkipWithError("the redraw drew no map");
  DestroyWinGSurface(kPlaySurface);
}
BENCHMARK(BM_RedrawBackWnd)->Unit(benchmark::kMillisecond);

}  // namespace
