// One computer seat's world analysis on the largest generated planet, held by seven seats with
// 560 units and 1200 buildings spread over their territories (records written straight into the
// pools). Every seat sees every territory; the unit ratings are the computer players' own.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ai/continents.h"
#include "ai/world_analysis.h"
#include "engine/economy/building_tables.h"
#include "engine/game/random.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/planet_choice.h"
#include "engine/world/world_generation.h"
#include "planet_setup.h"

namespace {

constexpr int kSeats = 7;
constexpr int kUnits = 560;
constexpr int kBuildings = 1200;

// Land units of several styles (ground, air, amphibious) and ships, in turn.
constexpr int kLandTypes[] = {INFANTRY1, INFANTRY2, INFANTRY3, INFANTRY4, SCOUT, MEDIC, AAV};
constexpr int kSeaTypes[] = {DESTROYER, SUBMARINE, FLAK_SHIP, SIEGE_CRUISER};
constexpr int kBuildingTypes[] = {HOUSING, FARMBLDG1, MINEBLDG1, POWER1, FACTORY1, RESEARCH1,
                                  CULTURE1, FORTBLDG1, FORTBLDG2, BUNKER, HOSPITAL, DEPOTBLDG};

void PopulatePlanet() {
  SetUpPlanet(WT_HUGE, 5);
  GenWorld();
  numContinents = SetContinents();
  InitContinents();
  numPlayers = kSeats;
  for (int p = 0; p < kSeats; ++p) player[p].controller = CONTROLLER_FIRST_COMPUTER;
  const int last = LastTerritoryNumber();
  int land = 0;
  for (int t = 1; t <= last; ++t) {
    tagTer& ter = territory[t];
    for (int p = 0; p < kSeats; ++p) ter.whoSees[p] = 2;
    if (!IsRealTerritory(ter) || IsSeaTerritory(ter)) continue;
    ter.owner = static_cast<int8_t>(land % kSeats);
    ter.population = static_cast<int16_t>(20 + land % 30);
    ter.morale = 100;
    ++land;
  }
  std::memset(armies, 0, sizeof armies);
  int placed = 0;
  for (int i = 0; placed < kUnits; ++i) {
    const int t = 1 + i % last;
    const tagTer& ter = territory[t];
    if (!IsRealTerritory(ter)) continue;
    tagArmy& a = armies[placed];
    const bool sea = IsSeaTerritory(ter);
    a.globalID = static_cast<uint16_t>(placed + 1);
    a.type = static_cast<int8_t>(sea ? kSeaTypes[i % 4] : kLandTypes[i % 7]);
    a.unitClass = unitStats[a.type].unitClass;
    a.owner = static_cast<int8_t>(sea ? i % kSeats : ter.owner);
    a.movesLeft = unitStats[a.type].movePts;
    a.startTerritory = a.curTerritory = a.homeTerritory = TerRefFromNumber(t);
    ++placed;
  }
  std::memset(building, 0, sizeof building);
  int built = 0;
  for (int i = 0; built < kBuildings; ++i) {
    const int t = 1 + i % last;
    const tagTer& ter = territory[t];
    if (!IsRealTerritory(ter) || IsSeaTerritory(ter)) continue;
    tagBuilding& b = building[built];
    b.globalID = static_cast<uint16_t>(built + 1);
    b.type = static_cast<int8_t>(kBuildingTypes[i % 12]);
    b.buildingClass = buildingStats[b.type].buildingClass;
    b.tNum = static_cast<int16_t>(t);
    ++built;
  }
}

void BM_AnalyzeWorld(benchmark::State& state) {
  PopulatePlanet();
  int seat = 0;
  for (auto _ : state) {
    AnalyzeWorld(seat);
    seat = (seat + 1) % kSeats;
    benchmark::DoNotOptimize(playerStr[0]);
  }
  state.counters["territories"] = world.numTerritories;
  state.counters["units"] = kUnits;
  state.counters["buildings"] = kBuildings;
}
BENCHMARK(BM_AnalyzeWorld)->Unit(benchmark::kMillisecond);

}  // namespace
