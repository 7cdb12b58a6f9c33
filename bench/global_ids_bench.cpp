// Handing out a global identifier with both pools full: every call checks the pools for the
// number, since a loaded counter can lie below identifiers in use.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/game/global_ids.h"
#include "engine/state/globals.h"

namespace {

void BM_GetGlobalIDWithFullPools(benchmark::State& state) {
  std::memset(building, 0, sizeof building);
  std::memset(armies, 0, sizeof armies);
  // Live identifiers 1..1760, so a counter started below them skips the whole block once and
  // then hands out new numbers.
  for (int i = 0; i < BUILDING_POOL_SIZE; ++i) {
    building[i].type = 1;
    building[i].globalID = static_cast<uint16_t>(i + 1);
  }
  for (int i = 0; i < ARMY_POOL_SIZE; ++i) {
    armies[i].type = 1;
    armies[i].globalID = static_cast<uint16_t>(BUILDING_POOL_SIZE + i + 1);
  }
  curGlobalID = BUILDING_POOL_SIZE + ARMY_POOL_SIZE;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetGlobalID());
    // Stay in the range above the live block.
    if (curGlobalID > 60000) curGlobalID = BUILDING_POOL_SIZE + ARMY_POOL_SIZE;
  }
}
BENCHMARK(BM_GetGlobalIDWithFullPools);

}  // namespace
