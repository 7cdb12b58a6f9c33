// Unit rules on a generated large planet: the closest own territory by air (the steal-resources
// mission's search).
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/game/random.h"
#include "engine/military/movement.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"

namespace {

void GenerateLargePlanet(uint32_t seed) {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  LocalSrand(seed);
  SetStandardPlanet(WT_LARGE);
  numPlayers = 4;
  gameOver = 0;
  worldGen = 0;
  MySrand(seed);
  world.randSeed1 = MyRand();
  world.randSeed2 = MyRand();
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

}  // namespace
