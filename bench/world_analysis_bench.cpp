// One computer seat's world analysis on the largest planet the tables hold (111 territories,
// seven seats, 560 units, 1200 buildings; every seat sees every territory), which must stay well
// under 20 ms; and its route distances alone, by one search per seat and by one route search
// per pair of territories.
#include <benchmark/benchmark.h>

#include "ai/continents.h"
#include "ai/world_analysis.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "largest_game.h"

namespace {

void SetUpLargestGame() {
  static bool done = false;
  if (done) return;
  done = true;
  BuildLargestPlanet();
  SeatLargestGame();
  PlaceLargestGameBuildings();
  PlaceLargestGameArmies();
  numContinents = SetContinents();
  InitContinents();
  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    for (int p = 0; p < NUM_SEATS; ++p) territory[t].whoSees[p] = 2;
  }
}

// One run of fn for each seat in turn.
template <void (*Fn)(int)>
void BM_EachSeat(benchmark::State& state) {
  SetUpLargestGame();
  int seat = 0;
  for (auto _ : state) {
    Fn(seat);
    seat = (seat + 1) % NUM_SEATS;
    benchmark::ClobberMemory();
  }
  state.counters["territories"] = world.numTerritories;
  state.counters["units"] = ARMY_POOL_SIZE;
  state.counters["buildings"] = BUILDING_POOL_SIZE;
}
BENCHMARK_TEMPLATE(BM_EachSeat, AnalyzeWorld)->Name("BM_AnalyzeWorld")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EachSeat, CalcDistances)->Name("BM_CalcDistances")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_EachSeat, CalcDistancesPairwise)
    ->Name("BM_CalcDistancesPairwise")
    ->Unit(benchmark::kMillisecond);

}  // namespace
