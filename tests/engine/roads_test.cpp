#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/state/globals.h"
#include "engine/world/roads.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"

namespace {

// --- world map ---------------------------------------------------------------------------------

class WorldRoadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFixtureWorld();
    for (auto& row : worldMap) {
      for (TILE& tile : row) {
        tile.terrainTile = 3;  // plains everywhere
        tile.roads = 0;
      }
    }
    SetPeople(1, 0, 500, 100);
    SetPeople(2, 0, 500, 100);
    SetPeople(3, 1, 500, 100);
  }

  // Every map tile carrying road bits, with its bits.
  static std::vector<std::vector<int>> RoadTiles() {
    std::vector<std::vector<int>> out;
    for (int y = 0; y < MAX_WORLD_SIZE; ++y) {
      for (int x = 0; x < MAX_WORLD_SIZE; ++x) {
        if (worldMap[y][x].roads != 0) out.push_back({x, y, worldMap[y][x].roads});
      }
    }
    return out;
  }
};

// Settlement tiles in the fixture world: territory t's is column 5 t - 1, row 2.
TEST_F(WorldRoadsTest, NeighbouringTerritoriesOfTheLocalHumanAreJoinedOnce) {
  worldMap[10][10].roads = ROAD_EAST;  // outside every territory: never touched
  worldMap[0][0].roads = ROAD_SOUTH;   // a stale road of territory 1 is cleared
  FixWorldRoads();

  const std::vector<std::vector<int>> expected = {
      {4, 2, ROAD_EAST},
      {5, 2, ROAD_EAST | ROAD_WEST},
      {6, 2, ROAD_EAST | ROAD_WEST},
      {7, 2, ROAD_EAST | ROAD_WEST},
      {8, 2, ROAD_EAST | ROAD_WEST},
      {9, 2, ROAD_WEST},
      {10, 10, ROAD_EAST},
  };
  EXPECT_EQ(RoadTiles(), expected) << "the road back from 2 to 1 runs on the same tiles";
}

TEST_F(WorldRoadsTest, ForeignOrEmptyTerritoriesGetNoRoad) {
  SetPeople(2, 1, 500, 100);  // 1 and 3 are ours, with another player's territory between
  FixWorldRoads();
  EXPECT_TRUE(RoadTiles().empty());

  SetPeople(2, 0, 0, 100);  // ours but nobody lives there
  FixWorldRoads();
  EXPECT_TRUE(RoadTiles().empty());

  localHumanPlayer = 1;  // on the other player's machine, its own territory 3 has no neighbour
  SetPeople(2, 0, 500, 100);
  FixWorldRoads();
  EXPECT_TRUE(RoadTiles().empty());
  localHumanPlayer = 0;
}

TEST_F(WorldRoadsTest, SearchCostsFollowTerrainAndTheTraceTakesTheCheaperWay) {
  // Wasteland (30) across row 2 and mountains (5) across row 1, columns 1 to 3 of territory 1:
  // the cheapest way from (0, 2) to (4, 2) goes round through row 3 on plains (2).
  for (int x = 1; x <= 3; ++x) {
    worldMap[2][x].terrainTile = 6;
    worldMap[1][x].terrainTile = 5;
  }
  WorldFindPath(0, 2, 4, 2);
  EXPECT_EQ(int{worldMap[2][0].temp}, 0);
  EXPECT_EQ(int{worldMap[3][0].temp}, 2);
  EXPECT_EQ(int{worldMap[3][3].temp}, 8);
  EXPECT_EQ(int{worldMap[2][4].temp}, UNVISITED_COST) << "the goal keeps its unvisited cost";
  WorldTraceBack(0, 2, 4, 2);
  EXPECT_EQ(int{worldMap[2][4].roads}, ROAD_SOUTH);
  EXPECT_EQ(int{worldMap[3][4].roads}, ROAD_NORTH | ROAD_WEST);
  EXPECT_EQ(int{worldMap[3][0].roads}, ROAD_NORTH | ROAD_EAST);
  EXPECT_EQ(int{worldMap[2][0].roads}, ROAD_SOUTH);
  for (int x = 1; x <= 3; ++x) EXPECT_EQ(int{worldMap[2][x].roads}, 0);
}

TEST_F(WorldRoadsTest, UnreachableGoalLeavesNoRoadBits) {
  SetPeople(3, 0, 500, 100);
  SetPeople(2, 1, 500, 100);
  WorldFindPath(4, 2, 14, 2);
  WorldTraceBack(4, 2, 14, 2);
  EXPECT_TRUE(RoadTiles().empty());
  EXPECT_EQ(OnWorld(-1, 0), 0);
  EXPECT_EQ(OnWorld(0, 20), 0);
  EXPECT_EQ(OnWorld(7, 2), 0);  // the other player's territory between
  EXPECT_EQ(OnWorld(2, 2), 1);
}

// --- settlements -------------------------------------------------------------------------------

class SettlementRoadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFixtureWorld();
    ClearBuildingRecords();
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      S_TILE tile = Ter()->settlement[k];
      tile.groundType = 0;  // Clear
      tile.roads = 0;
      Ter()->settlement[k] = tile;
    }
  }

  static tagTer* Ter() { return &territory[1]; }
  static int Roads(int x, int y) { return Ter()->settlement[y * SETTLEMENT_SIDE + x].roads; }
  static void SetGround(int x, int y, int ground) {
    Ter()->settlement[y * SETTLEMENT_SIDE + x].groundType = static_cast<int16_t>(ground);
  }
  static int RoadTileCount() {
    int n = 0;
    for (int k = 0; k < SETTLEMENT_TILES; ++k) n += Ter()->settlement[k].roads != 0;
    return n;
  }
};

TEST_F(SettlementRoadsTest, RoadGoesRoundRockyGround) {
  SetGround(1, 0, 4);  // Rocky: 10, against 2 + 2 + 2 through the row below
  SettlementFill(Ter(), 0, 2);
  EXPECT_EQ(int{Ter()->settlement[2].temp}, 8);
  SettlementTraceBack(Ter(), 2);
  EXPECT_EQ(Roads(0, 0), ROAD_SOUTH);
  EXPECT_EQ(Roads(0, 1), ROAD_NORTH | ROAD_EAST);
  EXPECT_EQ(Roads(1, 1), ROAD_WEST | ROAD_EAST);
  EXPECT_EQ(Roads(2, 1), ROAD_WEST | ROAD_NORTH);
  EXPECT_EQ(Roads(2, 0), ROAD_SOUTH);
  EXPECT_EQ(Roads(1, 0), 0);
  EXPECT_EQ(RoadTileCount(), 5);
}

TEST_F(SettlementRoadsTest, ExistingRoadsAreCheapAndEndTheTrace) {
  // A road already runs down column 3; a path from (0, 5) to (5, 5) along the bottom row meets
  // it at (3, 5) and stops there.
  for (int y = 0; y < SETTLEMENT_SIDE; ++y) {
    Ter()->settlement[y * SETTLEMENT_SIDE + 3].roads = ROAD_NORTH | ROAD_SOUTH;
  }
  SettlementFill(Ter(), 30, 35);
  EXPECT_EQ(int{Ter()->settlement[33].temp}, 2 + 2 + 1);
  SettlementTraceBack(Ter(), 35);
  EXPECT_EQ(Roads(5, 5), ROAD_WEST);
  EXPECT_EQ(Roads(4, 5), ROAD_EAST | ROAD_WEST);
  EXPECT_EQ(Roads(3, 5), ROAD_NORTH | ROAD_SOUTH | ROAD_EAST);
  EXPECT_EQ(Roads(2, 5), 0) << "the trace ended on the road it met";
}

TEST_F(SettlementRoadsTest, UnreachableGoalLeavesNoRoadBits) {
  // The right halves of two-tile buildings are never entered.
  SetGround(1, 0, 0x2000);
  SetGround(0, 1, 0x2000);
  SettlementFill(Ter(), 14, 0);
  SettlementTraceBack(Ter(), 0);
  EXPECT_EQ(RoadTileCount(), 0);
  EXPECT_EQ(int{Ter()->settlement[0].temp}, UNVISITED_COST);
}

// The settlement walk as a plain depth-first recursion over the tiles, each step priced by the
// tile it enters, no step as dear as the best way to the end found so far: the reference the
// fill is held against, cost for cost.
struct ReferenceWalk {
  const tagTer* t;
  int end;
  int maxWeight = UNVISITED_COST;
  int16_t temp[SETTLEMENT_TILES];

  void Recurse(int pos, int weight) {
    temp[pos] = static_cast<int16_t>(weight);
    if (pos == end) {
      maxWeight = weight;
      return;
    }
    const int x = pos % SETTLEMENT_SIDE;
    const int y = pos / SETTLEMENT_SIDE;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + xMove[d];
      const int ny = y + yMove[d];
      if (nx < 0 || ny < 0 || nx >= SETTLEMENT_SIDE || ny >= SETTLEMENT_SIDE) continue;
      const int n = ny * SETTLEMENT_SIDE + nx;
      const S_TILE& tile = t->settlement[n];
      if (((tile.groundType >> 8) & 0xFF) == 0x20) continue;  // a building's right half
      int step = 0;
      if (tile.roads != 0) {
        step = ROAD_TILE_COST;
      } else if ((tile.groundType & 0xFF) == 0xFF) {
        step = WATER_ROAD_COST;
      } else {
        const int code = tile.groundType & 0xFF;
        step = code < 7 ? searchWeightTable[code] : searchWeightTable[5];
      }
      const int cost = weight + step;
      if (cost < temp[n] && cost < maxWeight) Recurse(n, cost);
    }
  }
};

// Random settlements of every ground (the table's codes, codes past it, water, roads and the
// right halves of buildings), ends on the start, off the grid and unreachable: the fill leaves
// every tile's cost as the plain recursion does, the least costs match it below the end's cost,
// and the roads traced from it match.
TEST_F(SettlementRoadsTest, TheFillLeavesTheCostsOfAPlainRecursionOnRandomSettlements) {
  std::mt19937 random(36);
  auto pick = [&random](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  const int grounds[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 0xFF, 0x2000, 0x2003, 0x1000};
  for (int round = 0; round < 400; ++round) {
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      S_TILE tile = Ter()->settlement[k];
      tile.groundType = static_cast<int16_t>(grounds[pick(0, 12)]);
      tile.roads = static_cast<int8_t>(pick(0, 4) == 0 ? ROAD_NORTH : 0);
      tile.temp = static_cast<int16_t>(pick(-5, 100));  // whatever the last search left
      Ter()->settlement[k] = tile;
    }
    const int start = pick(0, SETTLEMENT_TILES - 1);
    int end = pick(0, 9) == 0 ? -1 : pick(0, SETTLEMENT_TILES - 1);
    if (round % 25 == 0) end = start;
    ReferenceWalk reference{Ter(), end};
    for (int16_t& v : reference.temp) v = UNVISITED_COST;
    reference.Recurse(start, 0);
    SettlementFill(Ter(), start, end);
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      ASSERT_EQ(Ter()->settlement[k].temp, reference.temp[k]) << "round " << round << " tile " << k;
    }
    if (end < 0) continue;
    // The least costs agree below the end's cost and reach it everywhere else.
    SettlementLeastCosts(Ter(), start, end);
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      if (reference.temp[k] < reference.temp[end]) {
        ASSERT_EQ(Ter()->settlement[k].temp, reference.temp[k]) << "round " << round << " tile " << k;
      } else {
        ASSERT_GE(Ter()->settlement[k].temp, reference.temp[end]) << "round " << round << " tile " << k;
      }
    }
    for (int k = 0; k < SETTLEMENT_TILES; ++k) Ter()->settlement[k].temp = reference.temp[k];
    // The trace reads only the costs, so its roads follow.
    std::vector<int> before;
    for (int k = 0; k < SETTLEMENT_TILES; ++k) before.push_back(Ter()->settlement[k].roads);
    SettlementTraceBack(Ter(), end);
    std::vector<int> ours;
    for (int k = 0; k < SETTLEMENT_TILES; ++k) ours.push_back(Ter()->settlement[k].roads);
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      Ter()->settlement[k].roads = static_cast<int8_t>(before[k]);
      Ter()->settlement[k].temp = reference.temp[k];
    }
    SettlementTraceBack(Ter(), end);
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      ASSERT_EQ(Ter()->settlement[k].roads, ours[k]) << "round " << round << " tile " << k;
    }
  }
}

// Random settlements with a housing and up to a dozen other buildings: joining them leaves the
// roads and every tile's cost as a fill by the plain recursion before each trace does.
TEST_F(SettlementRoadsTest, JoiningBuildingsMatchesPlainRecursionsOnRandomSettlements) {
  std::mt19937 random(6);
  auto pick = [&random](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  const int grounds[] = {0, 1, 2, 3, 4, 5, 6, 7, 0xFF, 0x2000, 0x1000};
  int joined = 0;
  for (int round = 0; round < 300; ++round) {
    ClearBuildingRecords();
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      S_TILE tile = Ter()->settlement[k];
      tile.groundType = static_cast<int16_t>(grounds[pick(0, 10)]);
      tile.roads = static_cast<int8_t>(pick(0, 5) == 0 ? ROAD_EAST : 0);
      tile.temp = static_cast<int16_t>(pick(-5, 100));
      Ter()->settlement[k] = tile;
    }
    PlaceBuildingRecord(1, HOUSING, pick(0, SETTLEMENT_TILES - 1));
    const int others = pick(0, 12);
    for (int i = 0; i < others; ++i) {
      const int where = pick(0, SETTLEMENT_TILES - 1);
      if (BuildingAt(Ter(), where) == nullptr) PlaceBuildingRecord(1, FARMBLDG3, where);
    }
    S_TILE saved[SETTLEMENT_TILES];
    for (int k = 0; k < SETTLEMENT_TILES; ++k) saved[k] = Ter()->settlement[k];

    for (int k = 0; k < SETTLEMENT_TILES; ++k) Ter()->settlement[k].roads = 0;
    const int start = FindBuilding(Ter(), CLASS_HOUSING, 0);
    ASSERT_GE(start, 0);
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      if (k == start || BuildingAt(Ter(), k) == nullptr) continue;
      ReferenceWalk reference{Ter(), k};
      for (int16_t& v : reference.temp) v = UNVISITED_COST;
      reference.Recurse(start, 0);
      for (int j = 0; j < SETTLEMENT_TILES; ++j) Ter()->settlement[j].temp = reference.temp[j];
      SettlementTraceBack(Ter(), k);
      ++joined;
    }
    S_TILE expected[SETTLEMENT_TILES];
    for (int k = 0; k < SETTLEMENT_TILES; ++k) expected[k] = Ter()->settlement[k];

    for (int k = 0; k < SETTLEMENT_TILES; ++k) Ter()->settlement[k] = saved[k];
    ConnectBuildings(Ter());
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      ASSERT_EQ(Ter()->settlement[k].roads, expected[k].roads) << "round " << round << " tile " << k;
      ASSERT_EQ(Ter()->settlement[k].temp, expected[k].temp) << "round " << round << " tile " << k;
    }
  }
  EXPECT_GT(joined, 1000) << "the rounds join many buildings";
}

TEST_F(SettlementRoadsTest, BuildingsAreJoinedToTheFirstHousing) {
  PlaceBuildingRecord(1, HOUSING, 0);
  ConnectBuildings(Ter());
  EXPECT_EQ(RoadTileCount(), 0) << "housing alone needs no road";

  SetGround(1, 0, 4);
  PlaceBuildingRecord(1, FARMBLDG3, 2);
  ConnectBuildings(Ter());
  EXPECT_EQ(Roads(0, 1), ROAD_NORTH | ROAD_EAST);
  EXPECT_EQ(Roads(2, 0), ROAD_SOUTH);
  EXPECT_EQ(RoadTileCount(), 5);

  // A reference left on tile 5 to the farm, which stands on tile 2, names no building there.
  S_TILE stale = Ter()->settlement[5];
  stale.building = Ter()->settlement[2].building;
  Ter()->settlement[5] = stale;
  ConnectBuildings(Ter());
  EXPECT_EQ(Roads(5, 0), 0);
  EXPECT_EQ(RoadTileCount(), 5);

  territory[1].baseTerrain = 0;  // nothing on a sea territory
  ConnectBuildings(Ter());
  EXPECT_EQ(RoadTileCount(), 0);
}

}  // namespace
