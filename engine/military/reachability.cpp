#include "engine/military/reachability.h"

#include <algorithm>
#include <iterator>

#include "engine/game/pacts.h"
#include "engine/military/cargo.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"

tagTer* searchStart = nullptr;
tagTer* dstT = nullptr;
int32_t bestCostToGoal = 10000;

namespace {

// Costs of a search run for no seat; indexed by territory number.
int16_t scratchCost[NUM_TERRITORY_RECORDS];
// Per seat; only ever compared with an earlier reading of itself.
uint64_t moveCostResets[NUM_SEATS] = {};

// Costs are stored in 16 bits; a larger budget could not be told apart from overflow.
constexpr int kMaxMoves = 30000;

int TerritoryIndex(const tagTer* t) { return static_cast<int>(t - territory); }

int GetCost(const tagTer* t, int pNum) {
  if (!IsSeat(pNum)) return scratchCost[TerritoryIndex(t)];
  return PACKED_GET(t->costToReach, pNum);
}

void PutCost(tagTer* t, int pNum, int cost) {
  if (!IsSeat(pNum)) {
    scratchCost[TerritoryIndex(t)] = static_cast<int16_t>(cost);
    return;
  }
  PACKED_SET(t->costToReach, pNum, cost);
}

bool IsMilitaryAlly(int pNum, int owner) {
  return IsSeat(pNum) && IsSeat(owner) && owner != pNum &&
         HasPactType(pNum, owner, ALLIANCE_MILITARY) != 0;
}


bool IsSea(const tagTer* t) { return IsSeaTerritory(*t); }

// Where complete fuel depots stand, as one reading of the building pool found them.
struct DepotTable {
  bool stray = false;  // a complete depot whose territory number is no record's
  bool at[NUM_TERRITORY_RECORDS] = {};

  void Read() {
    *this = DepotTable{};
    for (const tagBuilding& b : building) {
      if (b.buildingClass != CLASS_DEPOT || b.type == NO_BUILDING || b.laborToComplete != 0) {
        continue;
      }
      if (b.tNum < 0 || b.tNum >= NUM_TERRITORY_RECORDS) {
        stray = true;
      } else {
        at[b.tNum] = true;
      }
    }
  }
  bool operator==(const DepotTable& o) const {
    return stray == o.stray && std::equal(std::begin(at), std::end(at), std::begin(o.at));
  }
};

// The reading the searches share while a DepotsKept lives (read at the first search that asks).
int depotsKeptDepth = 0;
bool sharedDepotsRead = false;
DepotTable sharedDepots;

const DepotTable& SharedDepots() {
  if (!sharedDepotsRead) {
    sharedDepots.Read();
    sharedDepotsRead = true;
  } else {
    ++depotsKeptCheck.kept;
    if (depotsKeptCheck.check) {
      DepotTable fresh;
      fresh.Read();
      if (!(fresh == sharedDepots)) ++depotsKeptCheck.differed;
    }
  }
  return sharedDepots;
}

// The searching seat's pacts with every seat, looked up once per search, and where the fuel depots
// stand: nothing a search does changes a pact or a building.
struct SeatTerms {
  bool nonAggression[NUM_SEATS] = {};
  bool military[NUM_SEATS] = {};
  bool victory[NUM_SEATS] = {};

  explicit SeatTerms(int pNum) {
    if (!IsSeat(pNum)) return;
    for (int owner = 0; owner < NUM_SEATS; ++owner) {
      // Without any pact toward the owner (the usual case) none of the three holds.
      if (owner == pNum || HasAPact(pNum, owner) == 0) continue;
      nonAggression[owner] = HasPactType(pNum, owner, ALLIANCE_NON_AGGRESSION) != 0;
      military[owner] = HasPactType(pNum, owner, ALLIANCE_MILITARY) != 0;
      victory[owner] = HasPactType(pNum, owner, ALLIANCE_VICTORY) != 0;
    }
  }
  // IsMilitaryAlly for the searching seat.
  bool MilitaryAlly(int owner) const { return IsSeat(owner) && military[owner]; }
  // IsFriendlyOwner for the searching seat.
  bool Friendly(int pNum, int owner) const { return owner == pNum || MilitaryAlly(owner); }

  // Whether t may hold a complete fuel depot: the building pool is read once, at the first
  // question of the search (no search builds, finishes or pulls down anything), and only a
  // territory whose number a complete depot record carries is looked at on its grid. Most
  // games have no depot at all.
  // While a DepotsKept lives, the searches share one reading.
  bool MayHoldDepot(const tagTer* t) const {
    if (depots == nullptr) {
      if (depotsKeptDepth > 0) {
        depots = &SharedDepots();
      } else {
        ownDepots.Read();
        depots = &ownDepots;
      }
    }
    const int n = t->tNum;
    return depots->stray || n < 0 || n >= NUM_TERRITORY_RECORDS || depots->at[n];
  }

  mutable const DepotTable* depots = nullptr;
  mutable DepotTable ownDepots;
};

// The two step rules sit in the inner loop of every search: inlined there, they are worked out
// for the search's style and seat.
[[gnu::always_inline]] inline bool StepIsLegal(const tagTer* t, tagTer* t1, int style, int pNum,
                                               const SeatTerms& terms) {
  if (IsSea(t1)) {
    switch (style) {
      case FLOATS:
      case FLYS:
      case AMPHIB:
        break;
      case GROUND_BOARD_SHIP:
        // Boarding: from land into an own sea territory whose defenders hold a transport with
        // a free slot.
        if (IsSea(t) || t1->owner != pNum ||
            FindTransport(ResolveArmy(t1->defenders)) == nullptr) {
          return false;
        }
        break;
      default:
        return false;
    }
  } else if (style == FLOATS) {
    return false;
  }
  const int owner = t1->owner;
  if (IsSeat(pNum) && IsSeat(owner) && owner != pNum) {
    if (terms.nonAggression[owner]) return false;
    if (terms.military[owner] && !terms.victory[owner] &&
        FindCompletedBuilding(t1, CLASS_CITY_CENTER, 0) >= 0) {
      return false;
    }
  }
  return true;
}

[[gnu::always_inline]] inline int StepCost(const tagTer* t, const tagTer* t1, int cost, int style,
                                           int pNum, const SeatTerms& terms) {
  if (worldGen) return cost;
  int next = cost;
  const bool bothLand = !IsSea(t) && !IsSea(t1);
  if (style == FLYS) {
    next += 1;
  } else if (terms.Friendly(pNum, t->owner) && terms.Friendly(pNum, t1->owner) &&
             (style == FLOATS || style == AMPHIB || bothLand)) {
    next += 1;
  } else if (t->owner == pNum || t == searchStart || terms.MilitaryAlly(t->owner)) {
    next += 2;
  } else if (IsNoOwner(t->owner)) {
    next += 5;
  } else {
    next += 1000;  // whoever enters foreign land stops there
  }
  if (t1->owner == pNum && (style == AMPHIB || style == GROUND) && terms.MayHoldDepot(t1) &&
      FindCompletedBuilding(t1, CLASS_DEPOT, 0) >= 0) {
    next = next > 0 ? next - 1 : 0;
  }
  return next;
}

// The search without a destination, in order of cost: each territory is settled once, at its
// least cost, so no branch is walked again when a cheaper way turns up later. Its result is the
// depth-first search's (least costs are unique; the property test holds the two equal). Since
// the costs and flags it leaves do not depend on which of two equally cheap territories is
// settled first, the territories waiting to be settled are kept in any order.
void LeastCostSearch(tagTer* s, int moves, int style, int pNum, int flag) {
  const SeatTerms terms(pNum);
  // Whether a territory has been reached; its cost here mirrors the stored one from then on.
  bool listed[NUM_TERRITORY_RECORDS] = {};
  int cost[NUM_TERRITORY_RECORDS];
  // Reached territories not settled yet, by number.
  int open[NUM_TERRITORY_RECORDS];
  int openCount = 0;
  const int start = TerritoryIndex(s);
  s->flags = s->flags | flag;
  PutCost(s, pNum, 0);
  listed[start] = true;
  cost[start] = 0;
  open[openCount++] = start;
  // No step costs less than nothing, so no waiting territory is cheaper than the last one
  // settled: the first one as cheap as that is the first cheapest, and the pick ends there.
  int least = 0;
  while (openCount > 0) {
    int pick = 0;
    if (cost[open[0]] != least) {
      for (int i = 1; i < openCount; ++i) {
        const int c = cost[open[i]];
        if (c < cost[open[pick]]) {
          pick = i;
          if (c == least) break;
        }
      }
    }
    const int n = open[pick];
    open[pick] = open[--openCount];
    tagTer* t = &territory[n];
    const int here = cost[n];
    least = here;
    ForEachNeighbour(t, [&](tagTer* t1) {
      const int u = TerritoryIndex(t1);
      // No step costs less than nothing: a territory already as cheap as here stays as it is.
      if (listed[u] && cost[u] <= here) return;
      if (!StepIsLegal(t, t1, style, pNum, terms)) return;
      const int next = StepCost(t, t1, here, style, pNum, terms);
      if (next > moves || next >= (listed[u] ? cost[u] : GetCost(t1, pNum))) return;
      if (!listed[u]) {
        listed[u] = true;
        open[openCount++] = u;
      }
      cost[u] = next;
      t1->flags = t1->flags | flag;
      PutCost(t1, pNum, next);
    });
  }
}

// One step of the search toward a destination (RecursiveFlagNext) with the seat's pacts looked up.
void FlagNext(tagTer* t, int enterCost, int moves, int style, int pNum, int flag,
              const SeatTerms& terms) {
  if (enterCost <= moves) {
    t->flags = t->flags | flag;
    PutCost(t, pNum, enterCost);
  }
  if (t == dstT) {
    if (enterCost < bestCostToGoal) bestCostToGoal = enterCost;
    return;
  }
  // A territory reached with every point spent still leads on through steps that cost nothing
  // (into an own territory with a fuel depot).
  if (enterCost >= bestCostToGoal || enterCost > moves) return;
  // Neighbours in ascending territory number.
  ForEachNeighbour(t, [&](tagTer* t1) {
    // No step costs less than nothing: a territory already as cheap as here is not entered.
    if (GetCost(t1, pNum) <= enterCost) return;
    if (!StepIsLegal(t, t1, style, pNum, terms)) return;
    const int next = StepCost(t, t1, enterCost, style, pNum, terms);
    if (next <= moves && next < bestCostToGoal && next < GetCost(t1, pNum)) {
      FlagNext(t1, next, moves, style, pNum, flag, terms);
    }
  });
}

void StartSearch(tagTer* s, tagTer* d, int moves, int moveStyle, int pNum, int flag) {
  UnFlagAllTerritories(flag);
  SetMoveCost(UNREACHED_COST, pNum);
  searchStart = s;
  dstT = d;
  bestCostToGoal = 10000;
  if (s == nullptr || moves == 0) return;
  if (moves > kMaxMoves) moves = kMaxMoves;
  if (d == nullptr) {
    LeastCostSearch(s, moves, moveStyle, pNum, flag);
  } else {
    FlagNext(s, 0, moves, moveStyle, pNum, flag, SeatTerms(pNum));
  }
}

}  // namespace

void FlagReachableTerritories(tagTer* t, int moves, int moveStyle, int pNum, int flag) {
  StartSearch(t, nullptr, moves, moveStyle, pNum, flag);
}

void FindPathToDst(tagTer* s, tagTer* d, int moves, int moveStyle, int pNum, int flag) {
  StartSearch(s, d, moves, moveStyle, pNum, flag);
}

bool ReadReachOutcome(int pNum, int flag, ReachOutcome* out) {
  if (!IsSeat(pNum) || out == nullptr) return false;
  const int last = LastTerritoryNumber();
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    out->marked[n] = (territory[n].flags & flag) != 0;
    out->cost[n] = static_cast<int16_t>(GetCost(&territory[n], pNum));
    if (n > last && out->marked[n]) return false;
  }
  return true;
}

void PutReachOutcome(tagTer* s, int pNum, int flag, const ReachOutcome& outcome) {
  UnFlagAllTerritories(flag);
  SetMoveCost(UNREACHED_COST, pNum);
  searchStart = s;
  dstT = nullptr;
  bestCostToGoal = 10000;
  // Only the records up to the last territory can have been marked (ReadReachOutcome), and only
  // the marked ones were given a cost of their own.
  const int last = std::min(LastTerritoryNumber(), NUM_TERRITORY_RECORDS - 1);
  for (int n = 0; n <= last; ++n) {
    if (!outcome.marked[n]) continue;
    territory[n].flags = territory[n].flags | flag;
    PutCost(&territory[n], pNum, outcome.cost[n]);
  }
}

DepotsKeptCheck depotsKeptCheck;

DepotsKept::DepotsKept() {
  if (depotsKeptDepth++ == 0) sharedDepotsRead = false;
}

DepotsKept::~DepotsKept() {
  if (--depotsKeptDepth == 0) sharedDepotsRead = false;
}

uint64_t MoveCostResets(int pNum) { return IsSeat(pNum) ? moveCostResets[pNum] : 0; }

void SetMoveCost(int howMuch, int pNum) {
  if (IsSeat(pNum)) ++moveCostResets[pNum];
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) PutCost(&territory[t], pNum, howMuch);
}

void RecursiveFlagNext(tagTer* t, int enterCost, int moves, int style, int pNum, int flag) {
  FlagNext(t, enterCost, moves, style, pNum, flag, SeatTerms(pNum));
}

int ReachCost(const tagTer* t, int pNum) {
  if (t == nullptr || t < territory || t >= territory + NUM_TERRITORY_RECORDS) return UNREACHED_COST;
  return GetCost(t, pNum);
}

int IsFriendlyOwner(int pNum, int owner) { return owner == pNum || IsMilitaryAlly(pNum, owner); }
