// World generation: whole planets by size, and the partition alone (base blocks, growth and
// terrains) without the relief picture and settlement set-up.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_generation.h"
#include "engine/world/world_initialisation.h"
#include "planet_setup.h"

namespace {

void BM_GenWorld(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  uint32_t seed = 1;
  for (auto _ : state) {
    SetUpPlanet(size, seed++);
    GenWorld();
    benchmark::DoNotOptimize(world.numTerritories);
  }
  FreeWorldView();
  state.SetLabel(std::to_string(worldSize[size]) + " tiles a side");
}
BENCHMARK(BM_GenWorld)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One accepted partition: base blocks, growth, validation and terrains, as GenWorld repeats them
// until a planet is usable.
void BM_Partition(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  uint32_t seed = 1;
  for (auto _ : state) {
    SetUpPlanet(size, seed++);
    int ok = 0;
    while (!ok) {
      world.randSeed1 = MyRand();
      MySrand(static_cast<uint32_t>(world.randSeed1));
      world.numTerritories = static_cast<int16_t>(StartTerritoryCount());
      ClearWorldMap();
      for (tagTer& ter : territory) ter.numTiles = 0;
      for (int t = 1; t <= world.numTerritories; ++t) PlaceMilBase(t);
      ok = FillWorld() && ValidateWorld() && SetTerritories();
    }
    benchmark::DoNotOptimize(world.numTerritories);
  }
  state.SetLabel(std::to_string(worldSize[size]) + " tiles a side");
}
BENCHMARK(BM_Partition)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
