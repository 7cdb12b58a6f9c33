#include <gtest/gtest.h>

#include "engine/state/packed_arrays.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/military/movement.h"
#include "engine/economy/buildings.h"
#include "engine/state/globals.h"
#include "engine/state/building_types.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"

namespace {

constexpr int kSea = 0;
constexpr int kLand = 1;
constexpr int kNobody = -1;
constexpr int kNoCost = UNREACHED_COST;

struct TerSpec {
  int terrain;
  int owner;
  bool notReal = false;
};

void Link(int a, int b) {
  AddConnection(territory[a], b);
}

// Territories 1..n as given, joined both ways along edges; record 0 is not a territory.
void BuildGraph(const std::vector<TerSpec>& specs, const std::vector<std::pair<int, int>>& edges) {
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

std::vector<std::pair<int, int>> Chain(int n) {
  std::vector<std::pair<int, int>> edges;
  for (int i = 1; i < n; ++i) edges.emplace_back(i, i + 1);
  return edges;
}

int Cost(int t, int p) { return PACKED_GET(territory[t].costToReach, p); }

std::vector<int> Costs(int n, int p) {
  std::vector<int> out;
  for (int t = 1; t <= n; ++t) out.push_back(Cost(t, p));
  return out;
}

std::vector<int> Flagged(int n, int flag) {
  std::vector<int> out;
  for (int t = 1; t <= n; ++t) {
    if (territory[t].flags & flag) out.push_back(t);
  }
  return out;
}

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
  FlagReachableTerritories(&territory[1], 10, GROUND, 0, 0x2000);
  EXPECT_EQ(Cost(4, 0), 2);
  EXPECT_EQ(Cost(2, 0), 2);
}

TEST(Reachability, SearchesSkipRecordsThatAreNotTerritories) {
  BuildGraph({{kLand, 0}, {kLand, 0, true}, {kLand, 0}}, Chain(3));
  FlagReachableTerritories(&territory[1], 5, FLYS, 0, 0x2000);
  EXPECT_EQ(Costs(3, 0), (std::vector<int>{0, kNoCost, kNoCost}));
}

TEST(Reachability, FlagAndCostsOfAnEarlierSearchAreCleared) {
  BuildGraph({{kLand, 0}, {kLand, 0}, {kLand, 0}}, Chain(3));
  FlagReachableTerritories(&territory[1], 5, GROUND, 0, 0x2000);
  ASSERT_EQ(Flagged(3, 0x2000), (std::vector<int>{1, 2, 3}));
  territory[3].flags = territory[3].flags | 0x4;  // another mark stays
  FlagReachableTerritories(&territory[3], 0, GROUND, 0, 0x2000);
  EXPECT_TRUE(Flagged(3, 0x2000).empty());
  EXPECT_EQ(Costs(3, 0), (std::vector<int>{kNoCost, kNoCost, kNoCost}));
  EXPECT_NE(territory[3].flags & 0x4, 0);
}

TEST(Reachability, PathSearchStopsAtTheDestinationWithItsLeastCost) {
  // Two ways from 1 to 5: the long own chain 1-2-3-5 and the short 1-4-5 through unowned 4.
  BuildGraph({{kLand, 0}, {kLand, 0}, {kLand, 0}, {kLand, kNobody}, {kLand, 0}, {kLand, 0}},
             {{1, 2}, {2, 3}, {3, 5}, {1, 4}, {4, 5}, {5, 6}});
  FindPathToDst(&territory[1], &territory[5], 10, GROUND, 0, 0x2000);
  EXPECT_EQ(Cost(5, 0), 3);
  EXPECT_EQ(Cost(6, 0), kNoCost) << "the search went through its destination";
  EXPECT_EQ(bestCostToGoal, 3);
  EXPECT_EQ(dstT, &territory[5]);
  EXPECT_EQ(searchStart, &territory[1]);

  FindPathToDst(&territory[1], &territory[5], 2, GROUND, 0, 0x2000);
  EXPECT_EQ(Cost(5, 0), kNoCost);
}

TEST(Reachability, InTheEditorEveryLegalStepIsFree) {
  worldGen = 1;
  BuildGraph({{kLand, 0}, {kLand, 1}, {kLand, kNobody}, {kSea, kNobody}}, Chain(4));
  FlagReachableTerritories(&territory[1], 1, GROUND, 0, 0x2000);
  EXPECT_EQ(Costs(4, 0), (std::vector<int>{0, 0, 0, kNoCost}));
}

TEST(Reachability, ASearchForNoSeatWritesNoSeatsCostsAndNothingBesideThem) {
  BuildGraph({{kLand, kNobody}, {kLand, kNobody}, {kSea, kNobody}, {kLand, kNobody}}, Chain(4));
  for (int t = 0; t <= 4; ++t) {
    int16_t c[NUM_SEATS] = {11, 12, 13, 14, 15, 16, 17};
    std::memcpy(territory[t].costToReach, c, sizeof c);
    std::memset(&territory[t].ai, 0x5A, sizeof territory[t].ai);
  }
  std::vector<tagTer> before(territory, territory + 5);

  FlagReachableTerritories(&territory[1], 500, GROUND, -1, 0x2000);

  EXPECT_EQ(Flagged(4, 0x2000), (std::vector<int>{1, 2}));
  EXPECT_EQ(ReachCost(&territory[2], -1), 1);
  EXPECT_EQ(ReachCost(&territory[4], -1), kNoCost);
  for (int t = 0; t <= 4; ++t) {
    SCOPED_TRACE(t);
    tagTer now = territory[t];
    now.flags = before[t].flags;  // the search may only have added its flag
    EXPECT_EQ(std::memcmp(&now, &before[t], sizeof now), 0);
  }
}


// A finished building of type on territory t; the grid is made all Clear ground first.
void Build(int t, int type) {
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    S_TILE s = territory[t].settlement[k];
    s.x = static_cast<int8_t>(k % SETTLEMENT_SIDE);
    s.y = static_cast<int8_t>(k / SETTLEMENT_SIDE);
    territory[t].settlement[k] = s;
  }
  ASSERT_NE(CreateBuilding(&territory[t], type, 1, -1), nullptr);
}


TEST(ReachabilityWithBuildings, AnOwnFuelDepotSavesAPointForGroundAndAmphibiousSearches) {
  struct DepotCase {
    int style;
    int depotOwner;
    std::vector<int> expected;
  };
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

}  // namespace
