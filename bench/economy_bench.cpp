// Economy queries as the build screen asks them: whether each of the 48 building types can be
// afforded in one territory of a large seven-seat planet whose materials lie in the owner's
// other territories, so that every price is an estimate of shipping along routes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/economy/materials.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/planet_choice.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/map.h"
#include "engine/world/world_generation.h"

namespace {

constexpr int kSeats = 7;

// Generates the planet. Seat 0 holds a cluster around its first land territory (home), grown
// breadth first over the map to a seventh of the land; the rest of the land is dealt out to
// seats 1 to 6 in turn. Home holds nothing. Normally the materials lie in the far half of the
// cluster; blockaded, the cluster holds nothing, a stranger holds the seas, and seat 0's
// materials lie in territories dealt to it among strangers' land, which few routes below the
// foreign level reach: most suppliers are searched and refused.
int SetUpSevenSeatPlanet(uint32_t seed, bool blocked) {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  LocalSrand(seed);
  SetStandardPlanet(WT_LARGE);
  numPlayers = kSeats;
  gameOver = 0;
  worldGen = 0;
  MySrand(seed);
  world.randSeed1 = MyRand();
  world.randSeed2 = MyRand();
  GenWorld();
  for (int p = 0; p < kSeats; ++p) {
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p);
    player[p].controller = CONTROLLER_FIRST_COMPUTER;
    PACKED_SET(player[p].materials, CREDITS, 1000000);
  }
  abilityType = STANDARD_ABILITY;
  InitAbilities();
  // Seat 0 knows everything, so that only the materials decide.
  for (TECH& tech : technology) tech.whoKnows = 1;

  const int last = world.numTerritories;
  const auto isLand = [](int t) {
    return IsRealTerritory(territory[t]) && territory[t].baseTerrain != 0;
  };
  int land = 0;
  int home = 0;
  for (int t = 1; t <= last; ++t) {
    territory[t].owner = OWNER_NONE;
    if (!isLand(t)) continue;
    ++land;
    if (home == 0) home = t;
  }
  if (home == 0) return 0;

  std::vector<int> cluster;
  std::vector<bool> seen(static_cast<size_t>(last) + 1, false);
  std::vector<int> queue = {home};
  seen[static_cast<size_t>(home)] = true;
  for (size_t i = 0; i < queue.size() && static_cast<int>(cluster.size()) < land / kSeats; ++i) {
    const int t = queue[i];
    if (isLand(t)) cluster.push_back(t);
    for (int u = 1; u <= last; ++u) {
      if (seen[static_cast<size_t>(u)] || !IsConnected(territory[t], u)) continue;
      if (!IsRealTerritory(territory[u])) continue;
      seen[static_cast<size_t>(u)] = true;
      queue.push_back(u);
    }
  }
  for (int t : cluster) territory[t].owner = 0;
  int dealt = 0;
  for (int t = 1; t <= last; ++t) {
    if (!isLand(t) || territory[t].owner == 0) continue;
    // Blockaded, seat 0 takes its turn in the deal too.
    const int seat = blocked ? dealt % kSeats : 1 + dealt % (kSeats - 1);
    ++dealt;
    territory[t].owner = static_cast<int8_t>(seat);
    if (seat != 0) continue;
    for (int m = FOOD; m < TOTAL_MATERIALS; ++m) PACKED_SET(territory[t].materials, m, 2000);
  }
  if (!blocked) {
    for (size_t i = cluster.size() / 2; i < cluster.size(); ++i) {
      for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
        PACKED_SET(territory[cluster[i]].materials, m, 2000);
      }
    }
  }
  for (int t = 1; t <= last; ++t) {
    territory[t].population = isLand(t) ? 1000 : 0;
    // Blockaded, a stranger holds the seas as well.
    if (blocked && !isLand(t) && IsRealTerritory(territory[t])) territory[t].owner = 1;
  }
  return home;
}

void RunCanBuildAll(benchmark::State& state, bool blocked) {
  const int home = SetUpSevenSeatPlanet(7, blocked);
  if (home == 0) {
    state.SkipWithError("no land for seat 0");
    return;
  }
  int affordable = 0;
  for (auto _ : state) {
    affordable = 0;
    for (int type = 0; type < TOTAL_BUILDINGS; ++type) {
      if (CanBuild(type, &territory[home]) == 0) ++affordable;
    }
    benchmark::DoNotOptimize(affordable);
  }
  FreeWorldView();
  state.SetLabel(std::to_string(world.numTerritories) + " territories, " +
                 std::to_string(affordable) + " of 48 affordable");
}

void BM_CanAffordAll48(benchmark::State& state) { RunCanBuildAll(state, false); }
BENCHMARK(BM_CanAffordAll48)->Unit(benchmark::kMicrosecond);

void BM_CanAffordAll48Blockaded(benchmark::State& state) { RunCanBuildAll(state, true); }
BENCHMARK(BM_CanAffordAll48Blockaded)->Unit(benchmark::kMicrosecond);

}  // namespace
