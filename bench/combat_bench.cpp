// The largest battle a turn can hold: 839 warriors (the whole warrior pool) on a settlement
// filled with buildings whose workers turn out as militia, with forts, a minefield, and the unit
// pool full of invaders and defenders. Fought once as the combat phase fights it, and replayed
// as the combat view does, one round per tick of its 66 ms timer; a round must fit in a tick
// and the whole battle should take under 2 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/game/global_ids.h"
#include "engine/economy/buildings.h"
#include "engine/game/race_abilities.h"
#include "engine/military/battle_simulation.h"
#include "engine/military/combat_phase.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "presentation/presentation_services.h"
#include "planet_setup.h"

namespace {

struct Ground {
  int settlement = 0;  // seat 0's, under attack
  int home = 0;        // seat 1's, beside it
};

// The generated planet as it came out, before any seat holds anything.
std::vector<tagTer> savedTerritories;

Ground GeneratePlanetOnce() {
  static Ground ground;
  if (ground.settlement != 0) {
    std::memcpy(territory, savedTerritories.data(), sizeof territory);
    return ground;
  }
  SetUpPlanet(WT_MEDIUM, 839);
  GenWorld();
  FreeWorldView();
  savedTerritories.assign(std::begin(territory), std::end(territory));
  for (int t = 1; t <= world.numTerritories && ground.settlement == 0; ++t) {
    if (!IsRealTerritory(territory[t]) || IsSeaTerritory(territory[t])) continue;
    for (int u = 1; u <= world.numTerritories; ++u) {
      const tagTer& n = territory[u];
      if (u != t && IsConnected(territory[t], u) && IsRealTerritory(n) && !IsSeaTerritory(n)) {
        ground = Ground{t, u};
        break;
      }
    }
  }
  return ground;
}

void SetWorkers(tagBuilding* b, int workers) { PACKED_SET(b->laborEachTask, 1, workers); }

tagArmy* PlaceUnit(tagTer* t, int owner, int type, bool invader, int from) {
  tagArmy* a = AllocArmy(invader ? InvadersOf(t) : DefendersOf(t));
  if (a == nullptr) return nullptr;
  a->globalID = GetGlobalID();
  a->type = static_cast<int8_t>(type);
  a->unitClass = unitStats[type].unitClass;
  a->owner = static_cast<int8_t>(owner);
  a->movesLeft = unitStats[type].movePts;
  a->retreat = 100;
  a->startTerritory = TerRefFromNumber(from);
  a->curTerritory = TerRefFromNumber(t->tNum);
  a->homeTerritory = TerRefFromNumber(from);
  return a;
}

// Sets the battle up afresh: a full settlement of seat 0 with workers and forts, seat 0's
// minefield, and every unit record in use, most of them invading from seat 1's land.
Ground StageFullBattle() {
  const Ground g = GeneratePlanetOnce();
  numPlayers = 2;
  for (int p = 0; p < NUM_SEATS; ++p) {
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p);
    player[p].controller = p < 2 ? CONTROLLER_FIRST_COMPUTER : CONTROLLER_EMPTY;
    chSkillLevel[p] = 2;
  }
  abilityType = STANDARD_ABILITY;
  InitAbilities();
  InitArmyArray();
  InitBuildingArray();
  curGlobalID = 1;
  tagTer* t = &territory[g.settlement];
  t->owner = 0;
  t->population = 20000;
  t->orgPopulation = 20000;
  t->isMined = 1;
  territory[g.home].owner = 1;
  territory[g.home].population = 1000;
  static constexpr int kTypes[] = {GOVERNMENT, FORTBLDG3, FORTBLDG4, FORTBLDG2, FORTBLDG1,
                                   POWER1,     HOSPITAL,  FACTORY1,  HOUSING,   FARMBLDG1,
                                   RESEARCH1,  CULTURE1,  MINEBLDG1, DEPOTBLDG, HOUSING2};
  for (int misses = 0, n = 0; misses < static_cast<int>(std::size(kTypes)); ++n) {
    tagBuilding* b = CreateBuilding(t, kTypes[n % std::size(kTypes)],
                                    static_cast<int16_t>(GetGlobalID()), -1);
    if (b == nullptr) {
      ++misses;
      continue;
    }
    misses = 0;
  }
  // Staffed after the building, which re-balances the territory's labour as it goes: far more
  // hands than the slots hold, so that the militia fill the warrior pool.
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if (tagBuilding* b = BuildingAt(t, i); b != nullptr) SetWorkers(b, 40);
  }
  static constexpr int kInvaders[] = {INFANTRY1, INFANTRY2, INFANTRY3, ARTILLERY1,
                                      ARTILLERY2, PLANE1,   GENERAL,   MEDIC};
  static constexpr int kDefenders[] = {INFANTRY1, INFANTRY2, ARTILLERY1, AAV};
  for (int n = 0;; ++n) {
    const bool invader = n % 4 != 3;
    const int type = invader ? kInvaders[n % std::size(kInvaders)]
                             : kDefenders[(n / 4) % std::size(kDefenders)];
    if (PlaceUnit(t, invader ? 1 : 0, type, invader, invader ? g.home : g.settlement) == nullptr) {
      break;
    }
  }
  return g;
}

int WarriorsIn(const BATTLE& b) {
  int n = 0;
  for (const WARRIOR* w = b.pHeadWarrior; w != nullptr; w = w->pNext) ++n;
  return n;
}

void BM_CombatFullSettlementFight(benchmark::State& state) {
  Ground g;
  for (auto _ : state) {
    state.PauseTiming();
    g = StageFullBattle();
    ResetCombat();
    for (BATTLE& b : g_aBattles) b.randSeed = 1;
    state.ResumeTiming();
    DoCombat(&territory[g.settlement]);
  }
  const BATTLE* b = IsBattleHere(g.settlement, 0);
  if (b == nullptr) {
    state.SkipWithError("no battle was fought");
    return;
  }
  state.counters["warriors"] = WarriorsIn(*b);
  state.counters["rounds"] = g_currRound;
}
BENCHMARK(BM_CombatFullSettlementFight)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CombatFullSettlementReplay(benchmark::State& state) {
  const Ground g = StageFullBattle();
  ResetCombat();
  for (BATTLE& b : g_aBattles) b.randSeed = 1;
  DoCombat(&territory[g.settlement]);
  BATTLE* b = IsBattleHere(g.settlement, 0);
  if (b == nullptr) {
    state.SkipWithError("no battle was fought");
    return;
  }
  double slowest = 0;
  uint32_t rounds = 0;
  for (auto _ : state) {
    isCombatReplay = 1;
    ResetBattle(b);
    rounds = 0;
    for (bool more = true; more;) {
      const auto start = std::chrono::steady_clock::now();
      more = FightRound() != 0;
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      slowest = std::max(slowest, took.count());
      ++rounds;
    }
    isCombatReplay = 0;
  }
  state.counters["warriors"] = WarriorsIn(*b);
  state.counters["rounds"] = rounds;
  state.counters["slowest_round_ms"] = slowest;
}
BENCHMARK(BM_CombatFullSettlementReplay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
