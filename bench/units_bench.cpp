// Unit rules on a generated large planet: the closest own territory by air (the steal-resources
// mission's search), and the end-of-turn unit steps as the turn reset runs them (plane ranges,
// then every territory's reset and stacking) with the unit pool full.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/game/global_ids.h"
#include "engine/economy/buildings.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/planet_choice.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "planet_setup.h"

namespace {

void GenerateLargePlanet(uint32_t seed) {
  SetUpPlanet(WT_LARGE, seed);
  GenWorld();
  FreeWorldView();
}

// Seat 0 holds only the highest-numbered territory; the search starts from each territory in
// turn, so most searches cross the planet before they find it.
void BM_FindClosestTerritory(benchmark::State& state) {
  GenerateLargePlanet(2024);
  const int last = world.numTerritories;
  for (int t = 1; t <= last; ++t) territory[t].owner = OWNER_NONE;
  territory[last].owner = 0;
  int from = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindClosestTerritory(0, &territory[from]));
    from = from % (last - 1) + 1;
  }
  state.SetLabel(std::to_string(last) + " territories");
}
BENCHMARK(BM_FindClosestTerritory)->Unit(benchmark::kMicrosecond);

constexpr int kSeats = 7;

struct Dealt {
  std::vector<int> land;  // dealt out to the seats in turn
  std::vector<int> sea;   // each held by the seat of its place in the list
};

// Seven seats, the land and seas dealt out to them in turn, each land territory peopled; empty
// pools.
Dealt DealPlanetToSevenSeats() {
  numPlayers = kSeats;
  for (int p = 0; p < kSeats; ++p) {
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p);
    player[p].controller = CONTROLLER_FIRST_COMPUTER;
  }
  abilityType = STANDARD_ABILITY;
  InitAbilities();
  InitArmyArray();
  InitBuildingArray();
  Dealt dealt;
  for (int t = 1; t <= world.numTerritories; ++t) {
    tagTer& ter = territory[t];
    ter.owner = OWNER_NONE;
    if (!IsRealTerritory(ter)) continue;
    std::vector<int>& kind = IsSeaTerritory(ter) ? dealt.sea : dealt.land;
    ter.owner = static_cast<int8_t>(kind.size() % kSeats);
    ter.population = static_cast<int16_t>(IsSeaTerritory(ter) ? 0 : 1000);
    kind.push_back(t);
  }
  return dealt;
}

tagArmy* Make(int t, int type) {
  return CreateUnit(&territory[t], territory[t].owner, type, static_cast<int16_t>(GetGlobalID()));
}

int UnitsInUse() {
  int n = 0;
  for (const tagArmy& a : armies) n += a.type != NO_UNIT ? 1 : 0;
  return n;
}

// 559 units, every one in its owner's territory so that each turn's reset finds the same state:
// 20 airports with planes and air commands, 20 carriers (the seas taken in turn) and some armed
// siege cruisers at sea, training centers on every third land territory, and troops, covert
// scouts and damaged units spread over the land.
void ArmPlanet(const Dealt& dealt) {
  constexpr int kAirports = 20;
  constexpr size_t kCarriers = 20;
  int airports = 0;
  for (size_t i = 0; i < dealt.land.size(); ++i) {
    tagTer* t = &territory[dealt.land[i]];
    if (i % 3 == 0) CreateBuilding(t, MILITARY_CENTER, static_cast<int16_t>(GetGlobalID()), -1);
    if (airports == kAirports ||
        CreateBuilding(t, AIRPORT1, static_cast<int16_t>(GetGlobalID()), -1) == nullptr) {
      continue;
    }
    ++airports;
    Make(dealt.land[i], PLANE1);
    Make(dealt.land[i], AIR_COMMAND);
  }
  for (size_t i = 0; i < kCarriers; ++i) Make(dealt.sea[i % dealt.sea.size()], SHIP_CARRIER);
  for (size_t i = 0; i < dealt.sea.size(); i += 4) Make(dealt.sea[i], SIEGE_CRUISER);
  static constexpr int kTroops[] = {INFANTRY1, ARTILLERY1, SCOUT, INFANTRY2, MEDIC, GENERAL};
  for (size_t n = 0; UnitsInUse() < ARMY_POOL_SIZE - 1; ++n) {
    const int type = kTroops[n % std::size(kTroops)];
    tagArmy* a = Make(dealt.land[n % dealt.land.size()], type);
    if (a == nullptr) break;
    if (type == SCOUT) a->mission = MISSION_SPY;
    if (n % 11 == 0) a->damage = 20;
  }
}

void BM_TurnResetUnitSteps(benchmark::State& state) {
  GenerateLargePlanet(7);
  const Dealt dealt = DealPlanetToSevenSeats();
  if (dealt.land.size() < 20 || dealt.sea.empty()) {
    state.SkipWithError("the planet is too small");
    return;
  }
  ArmPlanet(dealt);
  // The first reset settles the missions; every later one finds the same state.
  const int last = LastTerritoryNumber();
  const auto reset = [last] {
    MarkPlaneRanges();
    for (int t = 1; t <= last; ++t) {
      ResetUnits(&territory[t]);
      FixOverstacking(&territory[t]);
    }
  };
  reset();
  const int before = UnitsInUse();
  const uint32_t ids = curGlobalID;
  for (auto _ : state) reset();
  // No unit lost or made, and no cruiser left to retry its missile.
  if (UnitsInUse() != before || curGlobalID != ids) state.SkipWithError("a reset changed the units");
  state.SetLabel(std::to_string(before) + " units, " + std::to_string(last) + " territories");
}
BENCHMARK(BM_TurnResetUnitSteps)->Unit(benchmark::kMillisecond);

}  // namespace
