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
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "planet_setup.h"
#include "platform/backend.h"
#include "platform/windows.h"
#include "presentation/screen_dispatch.h"
#include "screens/landing.h"
#include "screens/race_selection.h"
#include "screens/screens_services.h"

namespace {

// Milliseconds for one opening and drawing of the screen.
constexpr double kTargetMs = 20.0;

plat::HWND MakeWindow() {
  plat::WNDCLASSEXA wc{};
  wc.lpfnWndProc = plat::DefWindowProcA;
  wc.cbWndExtra = 16;
  wc.lpszClassName = "BenchLanding";
  if (!plat::RegisterClassExA(&wc)) return 0;
  return plat::CreateWindowExA(0, "BenchLanding", "", 0x80000000u | plat::WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
}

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
  plat::DisplayConfig config;
  config.windowed = true;
  config.depth = depth;
  config.virtualClock = true;
  if (!plat::OpenBackend("null", config)) {
    state.SkipWithError("the null backend did not open");
    return;
  }
  const plat::HWND window = MakeWindow();
  if (window == 0 || InitGLDirectDraw(window, 0, 640, 480, depth) != 1) {
    state.SkipWithError("the display did not start");
    plat::CloseBackend();
    return;
  }
  InitKVBlitter(0);
  InitKvLibProcessing(10, 1);
  InitGLFont(40, 40);
  if (AddKvLibDesciptor(KESTRANE_STAND_IN_LIBRARY) == nullptr) {
    state.SkipWithError("the stand-in library did not open");
    return;
  }
  URSetMax(0, 0, 640, 480);
  URSetOrigin(0, 0);
  URClear(0);
  SetOffscreenAllocation(8);
  gpPlayOffport = AllocateOffport2(640, 480, depth);
  MPRefHandle palette = nullptr;
  if (depth == 8) {
    palette = CreateKVPalette(256, 0);
    auto* p = static_cast<KVPalette*>(LockMPHandle(palette, 1));
    for (int i = 0; i < 256; ++i)
      KVPaletteEntries(p)[i] = KVRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), 0};
    LockMPHandle(palette, 0);
    SetMPRefHandleCount(palette, 3);
    SetOffportPalette(gpPlayOffport, palette);
    SetOffportPalette(&GamelibOffport, palette);
  }
  InitKVBlitter(depth);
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
  DisposeOffport2(gpPlayOffport);
  gpPlayOffport = nullptr;
  ShutdownGLFont();
  ShutdownKvLibProcessing();
  ShutdownGLDirectDraw();
  plat::CloseBackend();
  if (palette != nullptr) DeallocMPHandle(palette);
}
BENCHMARK(BM_LandingOpenedAndDrawn)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
