// The landing screen opened over a generated 40 by 40 planet and drawn to the screen, as the game
// shows it while the human chooses: its template and fonts from the stand-in library the build
// writes, the planet picture scaled into the map area, every territory's marks, the owners'
// banners and the text, the whole screen redrawn through the update rectangles and copied to the
// display (null backend). Target: opened and drawn within kTargetMs, at 8 and at 16 bits. Each
// pass also closes the screen. A planet that cannot be generated, or a screen that does not
// open, fails the run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/game/startup.h"
#include "engine/state/globals.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "planet_setup.h"
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "screens/landing.h"
#include "screens/race_selection.h"
#include "screens/screens_services.h"
#include "support/screen_bench_display.h"

namespace {

// Milliseconds for one opening and drawing of the screen.
constexpr double kTargetMs = 20.0;

// A 40 by 40 planet with its picture, four seats, the local human choosing first and two
// computer colonies already down.
bool MakePlanet() {
  SetUpPlanet(3, 11);
  GenWorld();
  if (gameOver != 0 || world.w != 40 || world.h != 40 || displayColor == nullptr) return false;
  numPlayers = 4;
  computerSkill = 0;
  netType = 0;
  localHumanPlayer = 0;
  human = &player[0];
  for (int p = 0; p < NUM_SEATS; ++p) {
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p < 4 ? p : RACE_NONE);
    player[p].controller = p == 0 ? CONTROLLER_LOCAL_HUMAN : p < 4 ? CONTROLLER_FIRST_COMPUTER : CONTROLLER_EMPTY;
    raceSelectOrder[p] = p;
  }
  int landed = 0;
  for (int t = 1; t <= LastTerritoryNumber() && landed < 2; ++t) {
    const tagTer& ter = territory[t];
    if (!IsRealTerritory(ter) || ter.baseTerrain == TERRAIN_SEA || ter.baseTerrain == TERRAIN_WASTELAND) continue;
    territory[t].owner = static_cast<int8_t>(landed + 1);
    player[landed + 1].homeTerritory = static_cast<int16_t>(t);
    t += 6;  // apart from each other
    ++landed;
  }
  return landed == 2;
}

void BM_LandingOpenedAndDrawn(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  if (!MakePlanet()) {
    state.SkipWithError("the 40 by 40 planet was not generated");
    return;
  }
  ScreenBenchDisplay display;
  if (const char* failure = display.Open(depth, "BenchLanding")) {
    state.SkipWithError(failure);
    return;
  }
  const plat::HWND window = display.window();
  hIntroWnd = window;
  curDialog = DLG_RACELAND_BG;
  for (auto _ : state) {
    inPickTerritory = 1;
    if (InitLanding() != 1) {
      state.SkipWithError("the landing screen did not open");
      break;
    }
    if (landing.curPlayer != 0 || landing.curTerritory < 1) {
      state.SkipWithError("the human does not choose, or has nothing to choose");
      CloseLanding();
      break;
    }
    DrawLanding();
    benchmark::DoNotOptimize(gpPlayOffport->base);
    CloseLanding();
    inPickTerritory = 0;
  }
  state.counters["target_ms"] = kTargetMs;
  hIntroWnd = 0;
  display.Close();
}
BENCHMARK(BM_LandingOpenedAndDrawn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
