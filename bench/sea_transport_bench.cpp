// The searches of a sea transport force on the largest planet the tables hold (111 territories,
// seven seats, 560 units): where a ship meets its cargo and where it puts the cargo ashore. Each
// prices its candidates with one bounded path search per leg.
#include <benchmark/benchmark.h>

#include "ai/ai_services.h"
#include "ai/continents.h"
#include "ai/sea_transport.h"
#include "ai/task_forces.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/world/map.h"
#include "largest_game.h"

namespace {

constexpr int kSeat = 1;

struct Crossing {
  TASK_FORCE* tf = nullptr;
  tagTer* sea = nullptr;    // where the ship is
  tagTer* cargo = nullptr;  // open land by that sea, where the cargo waits
  tagTer* dst = nullptr;    // land across the sea: the last land bordering it, not the cargo's
};

// The planet with its continents numbered, and a transport force of seat 1 with the first sea
// territory of the seat with land open to the seat (its own or nobody's) on one side and other
// land on another.
Crossing SetUpCrossing() {
  static Crossing crossing;
  static bool done = false;
  if (done) return crossing;
  done = true;
  BuildLargestPlanet();
  SeatLargestGame();
  PlaceLargestGameArmies();
  numContinents = SetContinents();
  InitContinents();
  const int last = LastTerritoryNumber();
  for (int s = 1; s <= last && crossing.dst == nullptr; ++s) {
    tagTer* sea = &territory[s];
    // The stage point is on the ship's sea and must be open to the seat.
    if (!IsSeaTerritory(*sea) || sea->owner != kSeat) continue;
    tagTer* mine = nullptr;
    tagTer* other = nullptr;
    for (int n = 1; n <= last; ++n) {
      tagTer* t = &territory[n];
      if (IsSeaTerritory(*t) || !TerritoriesAreAdjacent(sea, t)) continue;
      if (mine == nullptr && (t->owner == kSeat || IsNoOwner(t->owner))) {
        mine = t;
      } else if (mine != nullptr && t != mine) {
        other = t;
      }
    }
    if (mine != nullptr && other != nullptr) crossing = {nullptr, sea, mine, other};
  }
  for (TASK_FORCE& tf : taskForce[kSeat]) tf = TASK_FORCE{};
  crossing.tf = &taskForce[kSeat][1];
  crossing.tf->goal = TRANSPORT_UNITS_TF;
  crossing.tf->owner = kSeat;
  crossing.tf->data[0] = 1;
  crossing.tf->dst = TerRefOf(crossing.dst);
  return crossing;
}

tagTer* StagePoint(const Crossing& c) { return FindStagePoint(c.tf, c.sea, c.cargo); }
tagTer* LandingPoint(const Crossing& c) { return FindLandingPoint(c.tf, c.sea, c.dst); }

// One search per run; "found" is the number of the territory it chose (0 for none).
template <tagTer* (*Search)(const Crossing&)>
void BM_Search(benchmark::State& state) {
  const Crossing c = SetUpCrossing();
  tagTer* found = nullptr;
  for (auto _ : state) {
    found = Search(c);
    benchmark::DoNotOptimize(found);
  }
  state.counters["territories"] = world.numTerritories;
  state.counters["found"] = found != nullptr ? found->tNum : 0;
}
BENCHMARK_TEMPLATE(BM_Search, StagePoint)->Name("BM_FindStagePoint")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Search, LandingPoint)
    ->Name("BM_FindLandingPoint")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
