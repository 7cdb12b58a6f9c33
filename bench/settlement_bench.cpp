// The settlement view over the fixture settlement (every kind of building, roads, bonuses,
// terrain objects, colonists and vehicles) on a planet picture with relief, drawn into the 16-bit
// play port on the null backend with the sprite file the build writes: one frame with the sprite
// pool full (149 sprites), and the view's opening with its sprites already loaded (the relief
// painted at detail 4, the sprites born). Targets: a frame within kFrameTargetMs, an opening
// within kOpenTargetMs. A settlement that cannot be built, sprites that do not load, a pool that
// is not full or a frame that draws nothing fails the run. And the combat view: a replay tick of
// the largest fixture battle (its sprites stepped once, its frame drawn) within
// kReplayTickTargetMs, with the time of a battle round beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

#include "engine/economy/building_tables.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/combat_phase.h"
#include "engine/state/unit_types.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "gamelib/core/file_layer.h"
#include "presentation/combat_view.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/settlement_ground.h"
#include "presentation/settlement_view.h"
#include "presentation/sprite_animation.h"
#include "presentation/sprite_loader.h"
#include "presentation/sprite_tables.h"
#include "support/battle_builder.h"
#include "support/screen_bench_display.h"
#include "support/settlement_builder.h"

namespace {

constexpr double kFrameTargetMs = 4.0;
constexpr double kOpenTargetMs = 20.0;

// The fixture settlement on its picture, the display at 16 bits with the play surface, the game
// palette, the global sprites and the back buffer; null, or why it could not be had.
const char* OpenSettlement(ScreenBenchDisplay& display, int* x, int* y) {
  BuildFixtureSettlement(2);
  territory[kSettlementTer].energySupply = 50;
  if (!PaintFixturePlanetPicture()) return "the planet picture could not be made";
  if (const char* failure = display.Open(16, "BenchSettlement")) return failure;
  if (BuildWinGSurface(kPlaySurface, 640, 480, gpPlayOffport) != 1) return "surface 1 was not built";
  SetActiveSurface(kPlaySurface);
  for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
  RealizeWorldPalette();
  if (PSetDefDir(KESTRANE_GAME_FOLDER) != 0) return "the game folder is missing";
  PreloadSprites();
  if (IsSpriteLoaded(kColonistRow) == 0) return "the sprite file did not load";
  hMainWnd = display.window();
  if (AllocBackBuf() != 1 || gpBackBufOffport == nullptr) return "the back buffer was not made";
  const TILE* tile = SettlementMapTile(territory[kSettlementTer]);
  if (tile == nullptr) return "the settlement has no tile";
  *x = TileColumn(tile);
  *y = TileRow(tile);
  curDialog = DLG_SETTLEMENT;
  graphicDetail = 4;
  return nullptr;
}

void Close() {
  hMainWnd = 0;
  InitAnimArray();
  UnloadAllSprites();
  FreeBackBuf();
  FreeWorldView();
  DestroyWinGSurface(kPlaySurface);
}

// Whether the map area holds anything but black.
bool MapDrawn() {
  const HOTSPOT& m = hotSpot[kMapHotSpot];
  const SURFACE& s = dib[kPlaySurface];
  for (int y = m.y; y < m.y + m.h; y += 4) {
    const auto* row = reinterpret_cast<const uint16_t*>(s.pixels + y * s.nextLine);
    for (int x = m.x; x < m.x + m.w; ++x) {
      if (row[x] != 0) return true;
    }
  }
  return false;
}

// OpenSettlement, then the view opened on the settlement's tile; false, the benchmark skipped and
// everything closed, when the settlement could not be had.
bool OpenSettlementView(benchmark::State& state, ScreenBenchDisplay& display, int* x, int* y) {
  if (const char* failure = OpenSettlement(display, x, y)) {
    state.SkipWithError(failure);
    Close();
    return false;
  }
  InitSettlementView(0, *x, *y);
  return true;
}

int LiveSprites() {
  int n = 0;
  for (const tagAnim* a = liveHead; a != nullptr; a = a->nextNode) ++n;
  return n;
}

// One frame of the view with every sprite of the pool alive: the settlement's own, and colonists
// standing about its tiles for the rest.
void BM_DrawSettlement(benchmark::State& state) {
  ScreenBenchDisplay display;
  int x = 0, y = 0;
  if (!OpenSettlementView(state, display, &x, &y)) return;
  for (int i = 0; LiveSprites() < kMaxLiveAnims && i < kMaxLiveAnims; ++i) {
    int sx = 0, sy = 0;
    GetSettlementScreenCoord(i % 6, (i / 6) % 6, &sx, &sy);
    if (tagAnim* a = BirthCritter(kColonistRow, sx + 30 + 3 * (i % 7), sy + 30, nullptr)) {
      SetAnimPriority(a, tilePriority[(i / 6) % 6 * 6 + i % 6] * 100 + 90);
    }
  }
  if (LiveSprites() != kMaxLiveAnims) {
    state.SkipWithError("the sprite pool is not full");
    Close();
    return;
  }
  AnimDriver(1);
  PushActiveOffport(gpPlayOffport);
  for (auto _ : state) {
    DrawSettlement();
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  PopActiveOffport();
  if (!MapDrawn()) state.SkipWithError("the frame drew nothing");
  state.counters["sprites"] = LiveSprites();
  state.counters["target_ms"] = kFrameTargetMs;
  Close();
}
BENCHMARK(BM_DrawSettlement)->Unit(benchmark::kMillisecond);

// Opening the view with its sprites loaded: the ground painted at detail 4, the sprites born.
void BM_InitSettlementView(benchmark::State& state) {
  ScreenBenchDisplay display;
  int x = 0, y = 0;
  if (!OpenSettlementView(state, display, &x, &y)) return;  // the view's sprites are loaded
  if (activeSettlement != &territory[kSettlementTer] || IsSpriteLoaded(buildingStats[FACTORY1].critterType) == 0) {
    state.SkipWithError("the settlement's sprites did not load");
    Close();
    return;
  }
  for (auto _ : state) {
    InitSettlementView(0, x, y);
    benchmark::DoNotOptimize(gpBackBufOffport);
  }
  state.counters["sprites"] = LiveSprites();
  state.counters["target_ms"] = kOpenTargetMs;
  Close();
}
BENCHMARK(BM_InitSettlementView)->Unit(benchmark::kMillisecond);

// --- the combat view ---------------------------------------------------------------------------

constexpr double kReplayTickTargetMs = 4.0;

// The largest battle the fixtures build: a settlement filled with staffed buildings and forts,
// seat 0's minefield, and a hundred and twenty units, most of them invading; fought once.
BATTLE* FightLargestFixtureBattle() {
  BuildBattleWorld();
  constexpr int kStormed = 2;
  FillSettlement(kStormed, 2);
  PlaceMinefield(kStormed, 0);
  static constexpr int kInvaders[] = {INFANTRY1, INFANTRY2, INFANTRY3, ARTILLERY1, ARTILLERY2, PLANE1, GENERAL, MEDIC};
  static constexpr int kDefenders[] = {INFANTRY1, INFANTRY2, ARTILLERY1, AAV};
  int gid = 1000;
  for (int n = 0; n < 120; ++n) {
    const bool invader = n % 3 != 2;
    const int type = invader ? kInvaders[n % std::size(kInvaders)] : kDefenders[(n / 3) % std::size(kDefenders)];
    if (invader) {
      PlaceInvader(kStormed, {.type = type, .owner = 1, .gid = gid++});
    } else {
      PlaceDefender(kStormed, {.type = type, .owner = 0, .gid = gid++});
    }
  }
  CombatResolutionPhase();
  return IsBattleHere(kStormed, 0);
}

// A replay tick of that battle in the combat view, ten rounds in: every sprite steps once and the
// frame is drawn (the 16-bit play port). A round's own time (FightRound, one every
// kCombatPlaybackSpeed ticks) is measured over the whole replay and shown beside it.
void BM_CombatReplayTick(benchmark::State& state) {
  ScreenBenchDisplay display;
  BATTLE* battle = FightLargestFixtureBattle();
  const char* failure = battle == nullptr ? "no battle was fought" : nullptr;
  if (failure == nullptr && !PaintFixturePlanetPicture()) failure = "the planet picture could not be made";
  if (failure == nullptr) failure = display.Open(16, "BenchCombat");
  if (failure == nullptr && BuildWinGSurface(kPlaySurface, 640, 480, gpPlayOffport) != 1) failure = "surface 1 was not built";
  if (failure == nullptr && PSetDefDir(KESTRANE_GAME_FOLDER) != 0) failure = "the game folder is missing";
  if (failure == nullptr) {
    SetActiveSurface(kPlaySurface);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = planetsPal[static_cast<size_t>(i)];
    RealizeWorldPalette();
    PreloadSprites();
    if (IsSpriteLoaded(kColonistRow) == 0) failure = "the sprite file did not load";
  }
  if (failure == nullptr) {
    hMainWnd = display.window();
    if (AllocBackBuf() != 1 || gpBackBufOffport == nullptr) failure = "the back buffer was not made";
  }
  if (failure != nullptr) {
    state.SkipWithError(failure);
    Close();
    return;
  }
  graphicDetail = 4;
  localHumanPlayer = 0;
  curDialog = DLG_COMBAT;
  const TILE* tile = SettlementMapTile(*battle->pTerr);
  activeBattle = battle;
  isCombatReplay = 1;
  ResetBattle(battle);
  // The round's time, over the whole replay.
  double roundMs = 0, worstRoundMs = 0;
  int rounds = 0;
  while (IsBattleDone() == 0 && rounds < 2 * LAST_BATTLE_ROUND) {
    const auto start = std::chrono::steady_clock::now();
    FightRound();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    roundMs += ms;
    worstRoundMs = std::max(worstRoundMs, ms);
    ++rounds;
  }
  // The view opened on the battle's start, ten rounds played as the view plays them.
  ResetBattle(battle);
  InitCombatView(TileColumn(tile), TileRow(tile), battle->pTerr, battle);
  const int sprites = LiveSprites();
  for (int i = 0; i < 10 * kCombatPlaybackSpeed; ++i) UpdateCombatAnimations();
  PushActiveOffport(gpPlayOffport);
  for (auto _ : state) {
    AnimDriver(1);
    DrawSettlement();
    benchmark::DoNotOptimize(gpPlayOffport->base);
  }
  PopActiveOffport();
  if (!MapDrawn()) state.SkipWithError("the frame drew nothing");
  state.counters["sprites_born"] = sprites;
  state.counters["round_ms"] = rounds > 0 ? roundMs / rounds : 0;
  state.counters["worst_round_ms"] = worstRoundMs;
  state.counters["rounds"] = rounds;
  state.counters["target_ms"] = kReplayTickTargetMs;
  isCombatReplay = 0;
  activeBattle = nullptr;
  Close();
}
BENCHMARK(BM_CombatReplayTick)->Unit(benchmark::kMillisecond);

}  // namespace
