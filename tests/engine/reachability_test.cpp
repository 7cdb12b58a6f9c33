/*
 * Checks the movement search on small territory graphs with hand-worked costs, then on random
 * graphs against a second, plain least-cost calculation. BuildGraph rewrites the global territory
 * records, FlagReachableTerritories or FindPathToDst writes one seat's costs and a flag bit into
 * them, and Cost, Costs and Flagged read the results back. Pacts, units, buildings and worldGen
 * are global state too, which BuildGraph leaves alone, so a test that needs them sets them
 * separately. The graph has to come before the buildings, since rebuilding it wipes the settlement
 * grids, and the whole setup has to stand before the search runs.
 */
#include <gtest/gtest.h>

#include "engine/state/packed_arrays.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "engine/military/reachability.h"
#include "engine/military/units.h"
#include "engine/economy/buildings.h"
#include "engine/state/globals.h"
#include "engine/state/building_types.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "support/labour_fixture.h"
#include "support/unit_fixture.h"

namespace reachability_test {

constexpr int kSea = 0;
constexpr int kLand = 1;
constexpr int kNobody = -1;
// What a cost reads when the search did not get there; barred territories and those beyond the
// budget look the same in an expected list.
constexpr int kNoCost = UNREACHED_COST;

// Entry i of a spec list becomes territory i + 1. With notReal defaulted, a two-value brace gives
// an ordinary territory.
struct TerSpec {
  int terrain;
  int owner;
  bool notReal = false;
};

// One direction only: b becomes a neighbour of a, not the reverse, which is why BuildGraph calls
// this twice for an edge.
void Link(int a, int b) {
  AddConnection(territory[a], b);
}

// Territories 1..n as given, joined both ways along edges; record 0 is not a territory.
void BuildGraph(const std::vector<TerSpec>& specs, const std::vector<std::pair<int, int>>& edges) {
  // Cases rebuild the graph in a loop, so connections, costs, flags and settlements of the
  // previous one must go. A zeroed owner means seat 0, hence record 0 is then marked unowned and
  // not real by hand.
  std::memset(territory, 0, sizeof territory);
  territory[0].flags = TER_FLAG_NOT_REAL;
  territory[0].owner = OWNER_NONE;
  world.numTerritories = static_cast<int16_t>(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    tagTer& t = territory[i + 1];
    t.tNum = static_cast<int16_t>(i + 1);
    t.numTiles = 1;
    t.baseTerrain = static_cast<int8_t>(specs[i].terrain);
    t.owner = static_cast<int8_t>(specs[i].owner);
    if (specs[i].notReal) t.flags = TER_FLAG_NOT_REAL;
  }
  for (const auto& [a, b] : edges) {
    Link(a, b);
    Link(b, a);
  }
}

// Chain(4) gives 1-2, 2-3, 3-4; for n of 1 or less there are no edges.
std::vector<std::pair<int, int>> Chain(int n) {
  std::vector<std::pair<int, int>> edges;
  for (int i = 1; i < n; ++i) edges.emplace_back(i, i + 1);
  return edges;
}

int Cost(int t, int p) { return PACKED_GET(territory[t].costToReach, p); }

// Element 0 is territory 1, so a list here is one shorter than the oracle's, which keeps an unused
// slot 0.
std::vector<int> Costs(int n, int p) {
  std::vector<int> out;
  for (int t = 1; t <= n; ++t) out.push_back(Cost(t, p));
  return out;
}

// Lists territories in ascending order that have at least one bit of flag set; a flag of 0 matches
// nothing.
std::vector<int> Flagged(int n, int flag) {
  std::vector<int> out;
  for (int t = 1; t <= n; ++t) {
    if (territory[t].flags & flag) out.push_back(t);
  }
  return out;
}

// Sets only p's side of the pact and replaces the whole mask, so a later call drops the pacts set
// before it.
void SetRealPact(int p, int q, int32_t mask) { PACKED_SET(player[p].alliance, q, mask); }

void Agree(int p, int q, int32_t mask) {
  SetRealPact(p, q, mask);
  SetRealPact(q, p, mask);
}


struct ChainCase {
  const char* what;
  std::vector<int> owners;
  int moves;
  std::vector<int> expected;
};

// Seat 0 walks a chain of five land territories from territory 1.
TEST(Reachability, GroundCostsFollowWhoOwnsTheTerritoryLeft) {
  // Budgets are inclusive. In the fourth case the steps cost 2, 5 and 5, so territory 4 is reached
  // at exactly 12 and territory 5 would need 17. In the third, 2 + 5 = 7 fits into 10, but the
  // next step would make 12. The last case shows that even 50 points do not buy a way out of
  // foreign land.
  const std::vector<ChainCase> cases = {
      {"own land costs 1 a step", {0, 0, 0, 0, 0}, 3, {0, 1, 2, 3, kNoCost}},
      {"own into unowned, no further with 3", {0, kNobody, kNobody, kNobody, kNobody}, 3,
       {0, 2, kNoCost, kNoCost, kNoCost}},
      {"out of unowned costs 5", {0, kNobody, kNobody, kNobody, kNobody}, 10,
       {0, 2, 7, kNoCost, kNoCost}},
      {"an unowned start costs 2 to leave", {kNobody, kNobody, kNobody, kNobody, kNobody}, 12,
       {0, 2, 7, 12, kNoCost}},
      {"foreign land stops the unit", {0, 1, 0, 0, 0}, 50, {0, 2, kNoCost, kNoCost, kNoCost}},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TerSpec> specs;
    for (int o : c.owners) specs.push_back({kLand, o});
    BuildGraph(specs, Chain(5));
    FlagReachableTerritories(&territory[1], c.moves, GROUND, 0, 0x2000);
    EXPECT_EQ(Costs(5, 0), c.expected);
    // Flag and cost must tell the same story: a territory carries the bit exactly when it has a
    // cost, the start included.
    std::vector<int> reached;
    for (int t = 1; t <= 5; ++t) {
      if (c.expected[t - 1] != kNoCost) reached.push_back(t);
    }
    EXPECT_EQ(Flagged(5, 0x2000), reached);
  }
}

TEST(Reachability, MilitaryAlliesCountAsFriendlyAndNonAggressionBarsEntry) {
  BuildGraph({{kLand, 0}, {kLand, 1}, {kLand, 1}, {kLand, 2}}, Chain(4));
  Agree(0, 1, ALLIANCE_MILITARY);
  FlagReachableTerritories(&territory[1], 10, GROUND, 0, 0x2000);
  // Through the ally at 1 a step; leaving the ally into seat 2's land costs 2.
  EXPECT_EQ(Costs(4, 0), (std::vector<int>{0, 1, 2, 4}));

  // The new mask replaces the military one while the graph stays as it is, so this search must
  // also overwrite the costs of the one before. Flying is used because terrain cannot bar it: only
  // the pact explains the closed territory 2.
  Agree(0, 1, ALLIANCE_NON_AGGRESSION);
  FlagReachableTerritories(&territory[1], 10, FLYS, 0, 0x2000);
  EXPECT_EQ(Costs(4, 0), (std::vector<int>{0, kNoCost, kNoCost, kNoCost}));
}

TEST(Reachability, EachStyleEntersOnlyItsOwnKindOfTerritory) {
  // Own land 1, own sea 2, own land 3, foreign sea 4 beyond it.
  struct StyleCase {
    int style;
    std::vector<int> expected;
  };
  // Land 3 lies behind sea 2, so a ground unit stops at once and a floating one after the sea. The
  // amphibious unit pays 1 + 1 on its own territories and 2 to enter the foreign sea, 4 in all,
  // while a flyer pays 1 whoever owns the territory.
  const std::vector<StyleCase> cases = {
      {GROUND, {0, kNoCost, kNoCost, kNoCost}},
      {GROUND_NO_DEPOTS, {0, kNoCost, kNoCost, kNoCost}},
      {FLOATS, {0, 1, kNoCost, kNoCost}},
      {AMPHIB, {0, 1, 2, 4}},
      {FLYS, {0, 1, 2, 3}},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.style);
    BuildGraph({{kLand, 0}, {kSea, 0}, {kLand, 0}, {kSea, 1}}, Chain(4));
    FlagReachableTerritories(&territory[1], 5, c.style, 0, 0x2000);
    EXPECT_EQ(Costs(4, 0), c.expected);
  }
}

TEST(Reachability, ACheaperWayReopensATerritoryAlreadyReached) {
  // 1 (own) reaches 4 first through unowned 2 (2 + 5), then through own 3 (1 + 1).
  BuildGraph({{kLand, 0}, {kLand, kNobody}, {kLand, 0}, {kLand, 0}}, {{1, 2}, {2, 4}, {1, 3}, {3, 4}});
  // Budget 10 admits both ways, so the 7 written first has to be lowered to 2. A search that
  // closed a territory at its first visit would fail here.
  FlagReachableTerritories(&territory[1], 10, GROUND, 0, 0x2000);
  EXPECT_EQ(Cost(4, 0), 2);
  EXPECT_EQ(Cost(2, 0), 2);
}

TEST(Reachability, ASearchWithoutAFlagBitFindsTheLeastCostsOfTerritoriesLoweredTwice) {
  // Own 1 - 2 - 3 - 4 and unowned 5 beside 1; every other territory borders both 4 and 5. All
  // of them are reached first out of 5 (2 + 5) and then again, cheaper, out of 4 (3 + 1): with
  // no flag bit to tell a territory already met, each of them is met twice.
  std::vector<TerSpec> specs = {{kLand, 0}, {kLand, 0}, {kLand, 0}, {kLand, 0}, {kLand, kNobody}};
  std::vector<std::pair<int, int>> edges = {{1, 2}, {2, 3}, {3, 4}, {1, 5}};
  // Uses the whole territory array apart from record 0, so the search runs with as many
  // territories as the records can hold.
  const int last = NUM_TERRITORY_RECORDS - 1;
  for (int t = 6; t <= last; ++t) {
    specs.push_back({kLand, 0});
    edges.emplace_back(4, t);
    edges.emplace_back(5, t);
  }
  BuildGraph(specs, edges);
  for (const int flag : {0, 0x2000}) {
    SCOPED_TRACE(flag);
    // A budget of 7 is just enough for the dearer way (2 + 5); with less, the second, cheaper
    // visit would never have a cost to lower.
    FlagReachableTerritories(&territory[1], 7, GROUND, 0, flag);
    // Costs of territories 1 to 5 in order; the resize then fills the rest with 4, three steps
    // along the own chain plus one out of territory 4.
    std::vector<int> want = {0, 1, 2, 3, 2};
    want.resize(static_cast<size_t>(last), 4);
    EXPECT_EQ(Costs(last, 0), want);
  }
}

TEST(Reachability, SearchesSkipRecordsThatAreNotTerritories) {
  BuildGraph({{kLand, 0}, {kLand, 0, true}, {kLand, 0}}, Chain(3));
  // Territory 2 is own land and the unit flies, so nothing but its not-real flag can stop the
  // search. Territory 3 is an ordinary one that has no other way in.
  FlagReachableTerritories(&territory[1], 5, FLYS, 0, 0x2000);
  EXPECT_EQ(Costs(3, 0), (std::vector<int>{0, kNoCost, kNoCost}));
}

TEST(Reachability, FlagAndCostsOfAnEarlierSearchAreCleared) {
  BuildGraph({{kLand, 0}, {kLand, 0}, {kLand, 0}}, Chain(3));
  FlagReachableTerritories(&territory[1], 5, GROUND, 0, 0x2000);
  ASSERT_EQ(Flagged(3, 0x2000), (std::vector<int>{1, 2, 3}));
  territory[3].flags = territory[3].flags | 0x4;  // another mark stays
  // With no moves even the start is not reached: it gets neither the flag nor a cost of 0. What is
  // left to see is therefore purely the clearing of the earlier search.
  FlagReachableTerritories(&territory[3], 0, GROUND, 0, 0x2000);
  EXPECT_TRUE(Flagged(3, 0x2000).empty());
  EXPECT_EQ(Costs(3, 0), (std::vector<int>{kNoCost, kNoCost, kNoCost}));
  EXPECT_NE(territory[3].flags & 0x4, 0);
}

TEST(Reachability, PathSearchStopsAtTheDestinationWithItsLeastCost) {
  // Two ways from 1 to 5: the long own chain 1-2-3-5 and the short 1-4-5 through unowned 4.
  BuildGraph({{kLand, 0}, {kLand, 0}, {kLand, 0}, {kLand, kNobody}, {kLand, 0}, {kLand, 0}},
             {{1, 2}, {2, 3}, {3, 5}, {1, 4}, {4, 5}, {5, 6}});
  // The chain costs 1 + 1 + 1 = 3 and the short way 2 + 5 = 7. Both fit the budget, so fewer steps
  // must not win over the lower cost.
  FindPathToDst(&territory[1], &territory[5], 10, GROUND, 0, 0x2000);
  EXPECT_EQ(Cost(5, 0), 3);
  // Territory 6 would cost 3 + 1 = 4, well within 10, so only stopping at the destination keeps it
  // unreached.
  EXPECT_EQ(Cost(6, 0), kNoCost) << "the search went through its destination";
  // The search leaves its result and its two ends in globals as well as in the territory records.
  EXPECT_EQ(bestCostToGoal, 3);
  EXPECT_EQ(dstT, &territory[5]);
  EXPECT_EQ(searchStart, &territory[1]);

  // One point short of the least cost. The 3 from the search above must not survive as if it were
  // a result.
  FindPathToDst(&territory[1], &territory[5], 2, GROUND, 0, 0x2000);
  EXPECT_EQ(Cost(5, 0), kNoCost);
}

TEST(Reachability, InTheEditorEveryLegalStepIsFree) {
  // Free steps do not lift the rules on entry: the sea stays closed to a ground unit. The budget
  // is 1 and not 0 because a search without moves reaches nothing at all.
  worldGen = 1;
  BuildGraph({{kLand, 0}, {kLand, 1}, {kLand, kNobody}, {kSea, kNobody}}, Chain(4));
  FlagReachableTerritories(&territory[1], 1, GROUND, 0, 0x2000);
  EXPECT_EQ(Costs(4, 0), (std::vector<int>{0, 0, 0, kNoCost}));
}

TEST(Reachability, ASearchForNoSeatWritesNoSeatsCostsAndNothingBesideThem) {
  BuildGraph({{kLand, kNobody}, {kLand, kNobody}, {kSea, kNobody}, {kLand, kNobody}}, Chain(4));
  for (int t = 0; t <= 4; ++t) {
    // Seven different values, one per seat, and a byte pattern in the ai block, so that a write
    // through seat number -1 shows up wherever it lands in these fields.
    int16_t c[NUM_SEATS] = {11, 12, 13, 14, 15, 16, 17};
    std::memcpy(territory[t].costToReach, c, sizeof c);
    std::memset(&territory[t].ai, 0x5A, sizeof territory[t].ai);
  }
  std::vector<tagTer> before(territory, territory + 5);

  FlagReachableTerritories(&territory[1], 500, GROUND, -1, 0x2000);

  EXPECT_EQ(Flagged(4, 0x2000), (std::vector<int>{1, 2}));
  // Unowned land has owner -1, the same number as the seat searched for, so the step costs 1 as on
  // own land. The sea at 3 keeps territory 4 closed despite 500 points.
  EXPECT_EQ(ReachCost(&territory[2], -1), 1);
  EXPECT_EQ(ReachCost(&territory[4], -1), kNoCost);
  for (int t = 0; t <= 4; ++t) {
    SCOPED_TRACE(t);
    // Works on a copy with the old flags put back, so one comparison covers all the other bytes of
    // the record.
    tagTer now = territory[t];
    now.flags = before[t].flags;  // the search may only have added its flag
    EXPECT_EQ(std::memcmp(&now, &before[t], sizeof now), 0);
  }
}


// A finished building of type on territory t; the grid is made all Clear ground first.
void Build(int t, int type) {
  // BuildGraph leaves each tile at x 0, y 0, so the grid gets its coordinates here, row by row:
  // tile SETTLEMENT_SIDE + 1 becomes x 1, y 1.
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    S_TILE s = territory[t].settlement[k];
    s.x = static_cast<int8_t>(k % SETTLEMENT_SIDE);
    s.y = static_cast<int8_t>(k / SETTLEMENT_SIDE);
    territory[t].settlement[k] = s;
  }
  // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
  ASSERT_NE(CreateBuilding(&territory[t], type, 1, -1), nullptr);
}


TEST(ReachabilityWithBuildings, AnOwnFuelDepotSavesAPointForGroundAndAmphibiousSearches) {
  struct DepotCase {
    int style;
    int depotOwner;
    std::vector<int> expected;
  };
  // The saving goes with the territory entered, not the one left: the step into 2 costs 1 - 1 = 0,
  // the step on to 3 the full 1. Flying units and the style without depots pay 1 for both.
  const std::vector<DepotCase> cases = {
      {AMPHIB, 0, {0, 0, 1}},
      {GROUND, 0, {0, 0, 1}},
      {GROUND_NO_DEPOTS, 0, {0, 1, 2}},
      {FLYS, 0, {0, 1, 2}},
      {GROUND, 1, {0, 2, kNoCost}},  // someone else's depot saves nothing
  };
  for (const DepotCase& c : cases) {
    SCOPED_TRACE(c.style);
    BuildGraph({{kLand, 0}, {kLand, c.depotOwner}, {kLand, 0}}, Chain(3));
    InitBuildingArray();
    // Must follow BuildGraph, which would zero the settlement tiles and with them the depot.
    Build(2, DEPOTBLDG);
    FlagReachableTerritories(&territory[1], 5, c.style, 0, 0x2000);
    EXPECT_EQ(Costs(3, 0), c.expected);
  }
}

TEST(ReachabilityWithBuildings, AnAllysCityIsClosedWithoutAVictoryPact) {
  struct PactCase {
    const char* what;
    int32_t pact;
    bool city;
    int expected;
  };
  // A military ally's city is stricter than no pact at all: without one the city can be entered as
  // foreign land for 2, with one it is closed. A victory pact opens it at the friendly price of 1.
  const std::vector<PactCase> cases = {
      {"military pact, no city", ALLIANCE_MILITARY, false, 1},
      {"military pact, city", ALLIANCE_MILITARY, true, kNoCost},
      {"victory pact, city", ALLIANCE_VICTORY, true, 1},
      {"no pact, city", ALLIANCE_NONE, true, 2},
  };
  for (const PactCase& c : cases) {
    SCOPED_TRACE(c.what);
    BuildGraph({{kLand, 0}, {kLand, 1}}, Chain(2));
    InitBuildingArray();
    if (c.city) Build(2, GOVERNMENT);
    Agree(0, 1, c.pact);
    FlagReachableTerritories(&territory[1], 5, GROUND, 0, 0x2000);
    EXPECT_EQ(Cost(2, 0), c.expected);
  }
}


TEST(Reachability, BoardingNeedsAnOwnSeaWithATransportThatHasRoom) {
  // Own land 1, sea 2 (owner varies), land 3 beyond it.
  struct BoardCase {
    const char* what;
    int seaOwner;
    bool transport;
    // Three units fill a transport, as the third case shows.
    int carried;  // units already aboard
    std::vector<int> expected;
  };
  const std::vector<BoardCase> cases = {
      // Boarding and landing each leave a territory of the seat's by a step that is not
      // land to land: 2 points each.
      {"own sea, transport with room", 0, true, 0, {0, 2, 4}},
      {"own sea, no transport", 0, false, 0, {0, kNoCost, kNoCost}},
      {"own sea, full transport", 0, true, 3, {0, kNoCost, kNoCost}},
      {"someone else's sea", 1, true, 0, {0, kNoCost, kNoCost}},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.what);
    InitArmyArray();
    BuildGraph({{kLand, 0}, {kSea, c.seaOwner}, {kLand, kNobody}}, Chain(3));
    if (c.transport) {
      // The ship belongs to the sea's owner. In the last case there is thus a transport with room,
      // and only the ownership of the sea forbids boarding.
      tagArmy* ship = PlaceUnitRecord(2, c.seaOwner, SHIP_TRANSPORT);
      for (int i = 0; i < c.carried; ++i) PutAboard(PlaceUnitRecord(2, c.seaOwner, INFANTRY1), ship);
    }
    FlagReachableTerritories(&territory[1], 4, GROUND_BOARD_SHIP, 0, 0x2000);
    EXPECT_EQ(Costs(3, 0), c.expected);
  }
}

// --- the search against a least-cost oracle ---------------------------------------------------

// The movement rules written out once more, plainly: which steps a style may take and what each
// costs. The oracle finds least costs with them by Dijkstra's method.
struct OracleWorld {
  // The vectors below have n + 1 entries, so that a territory number is the index and slot 0 stays
  // unused.
  int n;
  std::vector<int> terrain, owner;
  std::vector<bool> city, depot, transportRoom;
  std::vector<std::vector<int>> next;  // neighbours
  int pact[NUM_SEATS][NUM_SEATS];      // symmetric masks
  bool editor;
};

bool OracleHas(const OracleWorld& w, int p, int q, int32_t bit) {
  const int32_t m = w.pact[p][q];
  // A victory pact stands for the others as well, so a query for the military bit is true even if
  // only the victory bit is set. Non-aggression is the exception; otherwise victory allies would
  // be barred from each other's land.
  if (m & ALLIANCE_VICTORY) return bit != ALLIANCE_NON_AGGRESSION;
  return (m & bit) != 0;
}

bool OracleFriendly(const OracleWorld& w, int p, int owner) {
  // The owner >= 0 test must come first: an unowned territory has -1, which cannot index the pact
  // table.
  return owner == p || (owner >= 0 && OracleHas(w, p, owner, ALLIANCE_MILITARY));
}

bool OracleLegal(const OracleWorld& w, int t, int t1, int style, int p) {
  const bool sea1 = w.terrain[t1] == kSea;
  if (sea1) {
    if (style == GROUND || style == GROUND_NO_DEPOTS) return false;
    // Boarding is a step from land into an own sea with room aboard some transport. Sea to sea is
    // refused, so this style cannot sail on from where it boarded.
    if (style == GROUND_BOARD_SHIP &&
        (w.terrain[t] == kSea || w.owner[t1] != p || !w.transportRoom[t1])) {
      return false;
    }
  } else if (style == FLOATS) {
    return false;
  }
  // Own and unowned territories pass here; pacts matter only for land or sea held by another seat.
  const int o = w.owner[t1];
  if (o >= 0 && o != p) {
    if (OracleHas(w, p, o, ALLIANCE_NON_AGGRESSION)) return false;
    if (OracleHas(w, p, o, ALLIANCE_MILITARY) && !OracleHas(w, p, o, ALLIANCE_VICTORY) &&
        w.city[t1]) {
      return false;
    }
  }
  return true;
}

// The cost depends mostly on the territory left, and the branches are tried in order, so the cheap
// friendly step must be ruled out before the dearer ones.
int OracleStep(const OracleWorld& w, int t, int t1, int style, int p, int start) {
  if (w.editor) return 0;
  int c;
  const bool bothLand = w.terrain[t] != kSea && w.terrain[t1] != kSea;
  if (style == FLYS) {
    c = 1;
  } else if (OracleFriendly(w, p, w.owner[t]) && OracleFriendly(w, p, w.owner[t1]) &&
             (style == FLOATS || style == AMPHIB || bothLand)) {
    c = 1;
  } else if (w.owner[t] == p || t == start || OracleFriendly(w, p, w.owner[t])) {
    // The start is included whoever owns it, so a unit standing on foreign land can still leave
    // for 2.
    c = 2;
  } else if (w.owner[t] < 0) {
    c = 5;
  } else {
    // Far above the budgets used with the oracle, which end at 7, so foreign land can be entered
    // but not crossed.
    c = 1000;
  }
  // Taken off after the base cost: own land to an own depot costs 0, unowned land to an own depot
  // 4. The base is at least 1, so no step is negative, which Dijkstra's method relies on.
  if (w.owner[t1] == p && (style == AMPHIB || style == GROUND) && w.depot[t1]) c -= 1;
  return c;
}

std::vector<int> OracleCosts(const OracleWorld& w, int start, int moves, int style, int p) {
  std::vector<int> dist(static_cast<size_t>(w.n + 1), kNoCost);
  if (moves == 0) return dist;
  std::vector<bool> done(static_cast<size_t>(w.n + 1), false);
  dist[static_cast<size_t>(start)] = 0;
  for (;;) {
    int u = -1;
    // Picks the open territory with the least cost; it is final from then on, because no later
    // step can make a way cheaper.
    for (int t = 1; t <= w.n; ++t) {
      if (!done[t] && dist[t] != kNoCost && (u < 0 || dist[t] < dist[u])) u = t;
    }
    if (u < 0) break;
    done[u] = true;
    for (int v : w.next[u]) {
      if (!OracleLegal(w, u, v, style, p)) continue;
      const int c = dist[u] + OracleStep(w, u, v, style, p, start);
      if (c <= moves && c < dist[v]) dist[v] = c;
    }
  }
  return dist;
}

TEST(ReachabilityProperty, TheSearchFindsTheLeastCostOfEveryTerritoryWithinReach) {
  // The fixed seed repeats the same rounds on each run with a given standard library, so a round
  // number from a failure can be found again.
  std::mt19937 gen(20240607);
  auto pick = [&gen](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  const int styles[] = {GROUND, GROUND_NO_DEPOTS, GROUND_BOARD_SHIP, FLOATS, FLYS, AMPHIB};
  // An intelligence pact is among them because it has to behave like no pact at all for movement.
  const int32_t pacts[] = {ALLIANCE_NONE, ALLIANCE_NON_AGGRESSION, ALLIANCE_MILITARY,
                           ALLIANCE_VICTORY | ALLIANCE_MILITARY, ALLIANCE_INTELLIGENCE};
  numPlayers = 4;
  for (int round = 0; round < 400; ++round) {
    OracleWorld w{};
    w.n = pick(2, 12);
    w.editor = pick(0, 19) == 0;
    w.terrain.assign(static_cast<size_t>(w.n + 1), kLand);
    w.owner.assign(static_cast<size_t>(w.n + 1), kNobody);
    w.city.assign(static_cast<size_t>(w.n + 1), false);
    w.depot.assign(static_cast<size_t>(w.n + 1), false);
    w.transportRoom.assign(static_cast<size_t>(w.n + 1), false);
    w.next.assign(static_cast<size_t>(w.n + 1), {});
    std::vector<TerSpec> specs;
    for (int t = 1; t <= w.n; ++t) {
      w.terrain[t] = pick(0, 2) == 0 ? kSea : kLand;
      w.owner[t] = pick(-1, 3);
      specs.push_back({w.terrain[t], w.owner[t]});
    }
    std::vector<std::pair<int, int>> edges;
    for (int a = 1; a <= w.n; ++a) {
      for (int b = a + 1; b <= w.n; ++b) {
        // Consecutive numbers are joined four times in five, other pairs once in six. Most graphs
        // hang together this way, yet some have parts that cannot be reached.
        if (b == a + 1 ? pick(0, 4) != 0 : pick(0, 5) == 0) {
          edges.emplace_back(a, b);
          w.next[a].push_back(b);
          w.next[b].push_back(a);
        }
      }
    }
    for (int t = 1; t <= w.n; ++t) std::sort(w.next[t].begin(), w.next[t].end());
    BuildGraph(specs, edges);
    worldGen = w.editor ? 1 : 0;
    for (int p = 0; p < 4; ++p) {
      for (int q = p + 1; q < 4; ++q) {
        // One draw serves both directions, in the oracle and through Agree in the game records, so
        // the two worlds hold the same pacts.
        w.pact[p][q] = w.pact[q][p] = pacts[pick(0, 4)];
        Agree(p, q, w.pact[p][q]);
      }
    }
    InitArmyArray();
    ClearBuildingRecords();
    for (int t = 1; t <= w.n; ++t) {
      if (w.terrain[t] == kLand && pick(0, 3) == 0) {
        w.city[t] = true;
        PlaceBuildingRecord(t, GOVERNMENT, 0);
      }
      // Drawn independently of the city, so a territory can hold both; the two buildings are
      // placed with different last arguments.
      if (w.terrain[t] == kLand && pick(0, 3) == 0) {
        w.depot[t] = true;
        PlaceBuildingRecord(t, DEPOTBLDG, 1);
      }
      // Unowned seas are left out, since a ship takes the sea's owner as its seat.
      if (w.terrain[t] == kSea && w.owner[t] >= 0 && pick(0, 1) == 0) {
        const bool full = pick(0, 2) == 0;
        tagArmy* ship = PlaceUnitRecord(t, w.owner[t], SHIP_TRANSPORT);
        for (int i = 0; full && i < 3; ++i) PutAboard(PlaceUnitRecord(t, w.owner[t], INFANTRY1), ship);
        w.transportRoom[t] = !full;
      }
    }
    const int start = pick(1, w.n);
    const int moves = pick(0, 7);
    const int style = styles[pick(0, 5)];
    const int p = pick(0, 3);
    SCOPED_TRACE(testing::Message() << "round " << round << " start " << start << " moves "
                                    << moves << " style " << style << " seat " << p);

    // Each seat uses its own bit here: 0x2000 for seat 0, 0x10000 for seat 3.
    FlagReachableTerritories(&territory[start], moves, style, p, 0x2000 << p);

    const std::vector<int> want = OracleCosts(w, start, moves, style, p);
    std::vector<int> reached;
    for (int t = 1; t <= w.n; ++t) {
      if (want[t] != kNoCost) reached.push_back(t);
    }
    EXPECT_EQ(Costs(w.n, p), std::vector<int>(want.begin() + 1, want.end()));
    EXPECT_EQ(Flagged(w.n, 0x2000 << p), reached);

    // The search toward one destination finds its least cost too (the others it may leave
    // higher, as it cuts branches).
    const int d = pick(1, w.n);
    FindPathToDst(&territory[start], &territory[d], moves, style, p, 0x2000 << p);
    // Only the destination is compared. It may be the start itself, or out of reach, in which case
    // kNoCost is expected.
    EXPECT_EQ(Cost(d, p), want[d]) << "destination " << d;
    if (HasFailure()) break;
  }
  // A round in the editor may have been the last, also after a break, and worldGen would then make
  // steps free in later tests.
  worldGen = 0;
}

}  // namespace reachability_test
