/*
 * Checks planet generation from its single steps up to finished planets. The fixture tests fill
 * the shared world, worldMap and territory records by hand or through Partition, call one step and
 * read the same records back. The whole-planet tests go through BuildPlanet and GenWorld and judge
 * the result by rule in PlanetIsSound or by bytes in HashPlanet. Generation draws from one seeded
 * generator, so many tests compare generator states: the number and order of draws decides which
 * planet a seed gives. The records outlive a test, which is why Reset and BuildPlanet clear them
 * first.
 */
#include "engine/world/world_generation.h"

#include <gtest/gtest.h>

#include "support/generator_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/world_initialisation.h"
#include "presentation/game_drawing.h"
#include "platform/messages.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"

namespace world_generation_test {
namespace {


// Filled by CollectDebug while that is installed as the debug receiver. It outlives a test, so the
// two tests that use it empty it first and put the old receiver back afterwards.
std::vector<std::string> debugTexts;
void CollectDebug(const char* text) { debugTexts.emplace_back(text); }

// Gives each test an empty 20 by 20 planet. Reset is static and separate from SetUp so that a test
// looping over seeds can start again from clean records within its own body.
class WorldGeneration : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // Empty planet records for a 20 by 20 planet of territories of 12 tiles.
  static void Reset() {
    std::memset(territory, 0, sizeof territory);
    std::memset(worldMap, 0, sizeof worldMap);
    world = WORLD{};
    world.w = 20;
    world.h = 20;
    world.terSize = 12;
    // Shares in percent by terrain number, from sea at index 0 and plains at 1 to wasteland at 5.
    // These add up to 100.
    const int8_t mix[6] = {30, 25, 15, 10, 20, 0};
    std::memcpy(world.percentTerrain, mix, sizeof mix);
  }

  // Sets the map of a w by h planet from rows of digits (territory numbers 0..9, '.' unassigned).
  static void DrawMap(const std::vector<std::string>& rows) {
    // The planet's height is the number of rows and its width the length of the first row, so all
    // rows must be equally long. The tile lists and world.numTerritories are not filled in here; a
    // test that needs them does so itself.
    ClearWorldMap();
    world.h = static_cast<int8_t>(rows.size());
    world.w = static_cast<int8_t>(rows[0].size());
    for (int y = 0; y < world.h; ++y) {
      for (int x = 0; x < world.w; ++x) {
        const char c = rows[y][x];
        worldMap[y][x].tNum = static_cast<int16_t>(c == '.' ? TILE_UNASSIGNED : c - '0');
      }
    }
  }

  // The first half of a generation attempt: base blocks and growth.
  static int Partition(uint32_t seed) {
    MySrand(seed);
    world.numTerritories = static_cast<int16_t>(StartTerritoryCount());
    ClearWorldMap();
    // PlaceMilBase lowers world.numTerritories when it finds no room for a block, so the bound is
    // read again on each pass and not copied beforehand.
    for (int t = 1; t <= world.numTerritories; ++t) PlaceMilBase(t);
    return FillWorld();
  }
};

// The count is the planet's tiles divided by the territory size, rounded down: 25 by 25 at 16
// gives 625 / 16 = 39. The result is then held between twice the players plus one and 104.
TEST_F(WorldGeneration, StartCountFollowsSizeTerritorySizeAndPlayers) {
  struct Case {
    int side, terSize, players, expected;
  };
  const Case cases[] = {
      {20, 12, 3, 33},   // 400 / 12
      {20, 20, 7, 20},   // the seven-player minimum of 15 is below it
      {20, 8, 3, 33},    // a territory size below 12 counts as 12
      {20, 0, 3, 33},
      {40, 12, 3, 104},  // 133 is capped
      {20, 40, 7, 15},   // raised to 2 x 7 + 1
      {25, 16, 2, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " " << c.terSize << " " << c.players);
    world.w = world.h = static_cast<int8_t>(c.side);
    world.terSize = static_cast<int8_t>(c.terSize);
    numPlayers = c.players;
    EXPECT_EQ(StartTerritoryCount(), c.expected);
  }
}

// A bit is set where the neighbour in that direction has another owner. Tile (1, 1) has 2 to the
// east and north-east and 3 on the three southern sides, while its north, west and north-west are
// still territory 1.
TEST_F(WorldGeneration, BorderBitsFollowEdgesAndNeighbours) {
  DrawMap({
      "1122",
      "1122",
      "3333",
  });
  struct Case {
    int x, y, tNum, expected;
  };
  const Case cases[] = {
      // North-west corner: nothing off the map to the west or north, south-east differs.
      {0, 0, 1, 0},
      {1, 0, 1, BORDER_E | BORDER_SE},
      {0, 1, 1, BORDER_S | BORDER_SE},
      {1, 1, 1, BORDER_E | BORDER_NE | BORDER_S | BORDER_SW | BORDER_SE},
      // East edge: off the map to the east always counts, off to the north never does.
      {3, 0, 2, BORDER_E | BORDER_SE},
      {3, 1, 2, BORDER_E | BORDER_NE | BORDER_S | BORDER_SW | BORDER_SE},
      // South edge: everything below the planet counts; the corner off west and south does not.
      {0, 2, 3, BORDER_N | BORDER_NE | BORDER_S | BORDER_SE},
      {3, 2, 3, BORDER_N | BORDER_NW | BORDER_E | BORDER_NE | BORDER_S | BORDER_SW | BORDER_SE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(GetBorder(c.x, c.y, c.tNum), c.expected);
  }
}

TEST_F(WorldGeneration, TileListsAreRowMajorAndBordersAndConnectionsFollowTheMap) {
  DrawMap({
      "11223",
      "14423",
      "55553",
  });
  world.numTerritories = 5;
  for (int t = 1; t <= 5; ++t) SortTileList(t);
  ASSERT_EQ(territory[3].numTiles, 3);
  EXPECT_EQ(territory[3].tileList[0], TileRefAt(4, 0));
  EXPECT_EQ(territory[3].tileList[2], TileRefAt(4, 2));
  // The entry after the last tile is zero, so nothing of a longer earlier list is left directly
  // behind it.
  EXPECT_EQ(territory[3].tileList[3], TileRef{0});
  ASSERT_EQ(territory[1].numTiles, 3);
  EXPECT_EQ(territory[1].tileList[1], TileRefAt(1, 0));
  EXPECT_EQ(territory[1].tileList[2], TileRefAt(0, 1));
  // The map is indexed row first, but GetBorder takes the column first, so both sides mean the
  // tile at column 0, row 1. The stored border is a signed byte, and the cast keeps a set top bit
  // from turning the value negative.
  EXPECT_EQ(static_cast<uint8_t>(worldMap[1][0].border), GetBorder(0, 1, 1));
  EXPECT_EQ(worldMap[0][0].border, static_cast<int8_t>(BORDER_SE));

  for (int t = 1; t <= 5; ++t) MakeConnections(t);
  const std::set<int> expected[6] = {{}, {2, 4, 5}, {1, 3, 4, 5}, {2, 5}, {1, 2, 5}, {1, 2, 3, 4}};
  for (int t = 1; t <= 5; ++t) {
    std::set<int> got;
    // All records are asked, not just 1 to 5, so a stray connection to record 0 or to an unused
    // one would show as well.
    for (int u = 0; u < NUM_TERRITORY_RECORDS; ++u) {
      if (IsConnected(territory[t], u)) got.insert(u);
    }
    EXPECT_EQ(got, expected[t]) << "territory " << t;
  }
}

TEST_F(WorldGeneration, LooseNeighbourDrawsOnlyAboveTheSoftLimit) {
  DrawMap({
      "1.2.",
      "....",
  });
  // Tile (1, 0) has territory 1 to the west and 2 to the east.
  const int west = 3;
  // Directions are numbered north 0, south 1, east 2, west 3. The border bits run in another
  // order, shown in ExpectedBorder, so the two cannot be swapped.
  const int east = 2;
  MySrand(99);
  struct Case {
    int tiles;
    bool draws;
  };
  // The values sit on both sides of the limits: 28 tiles still join freely, 29 need a lucky draw,
  // and 48 is full.
  const Case cases[] = {{12, false}, {28, false}, {29, true}, {47, true}, {48, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiles);
    territory[1].numTiles = static_cast<int8_t>(c.tiles);
    for (int attempt = 0; attempt < 12; ++attempt) {
      const GeneratorState before = SaveGenerator();
      // The draw is looked at in advance and taken back, so the expected answer is known before
      // LooseTryNeighbor makes the same draw.
      const bool drawZero = MyRandom(6) == 0;
      const GeneratorState afterDraw = SaveGenerator();
      RestoreGenerator(before);
      const int got = LooseTryNeighbor(1, 0, west);
      if (!c.draws) {
        EXPECT_EQ(SaveGenerator(), before);
        EXPECT_EQ(got, 1);
        // Without a draw the generator stands still, so further attempts would repeat the first
        // one exactly.
        break;
      }
      EXPECT_EQ(SaveGenerator(), afterDraw);
      // Above the soft limit a tile joins when the draw of six gives 0. At 48 tiles the draw is
      // still made, but the answer is -1 whatever it gives.
      EXPECT_EQ(got, (drawZero && c.tiles < 48) ? 1 : -1);
    }
    // The desperate test has no soft limit and no draw.
    const GeneratorState before = SaveGenerator();
    EXPECT_EQ(DesperateTryNeighbor(1, 0, west), c.tiles < 48 ? 1 : -1);
    EXPECT_EQ(SaveGenerator(), before);
  }
  // Unassigned neighbours and neighbours off the planet give -1 without a draw.
  const GeneratorState before = SaveGenerator();
  EXPECT_EQ(LooseTryNeighbor(1, 0, 1), -1);  // south: unassigned
  EXPECT_EQ(LooseTryNeighbor(0, 0, 0), -1);  // north: off the planet
  EXPECT_EQ(LooseTryNeighbor(3, 0, 2), -1);  // east: off the planet
  EXPECT_EQ(DesperateTryNeighbor(0, 0, 3), -1);
  EXPECT_EQ(SaveGenerator(), before);
  territory[2].numTiles = 3;
  // The answer is the neighbour's territory number, not a yes or no; with 3 tiles territory 2 is
  // below the soft limit.
  EXPECT_EQ(LooseTryNeighbor(1, 0, east), 2);
}

TEST_F(WorldGeneration, BaseBlocksAreFourColumnsWideOrTheCountDrops) {
  MySrand(4711);
  ClearWorldMap();
  world.numTerritories = 30;
  for (int t = 1; t <= 5; ++t) {
    PlaceMilBase(t);
    // The bounding box is taken over the whole map array, not just the planet, so a block reaching
    // over the edge is caught by the checks against world.w and world.h.
    int minX = 99, minY = 99, maxX = -1, maxY = -1, count = 0;
    for (int y = 0; y < MAX_WORLD_SIZE; ++y) {
      for (int x = 0; x < MAX_WORLD_SIZE; ++x) {
        if (worldMap[y][x].tNum != t) continue;
        ++count;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    SCOPED_TRACE(t);
    EXPECT_EQ(maxX - minX + 1, 4);
    EXPECT_TRUE(maxY - minY + 1 == 3 || maxY - minY + 1 == 4);
    EXPECT_EQ(count, (maxX - minX + 1) * (maxY - minY + 1));  // a solid rectangle
    EXPECT_EQ(territory[t].numTiles, count);
    EXPECT_LT(maxX, world.w);
    EXPECT_LT(maxY, world.h);
  }
  EXPECT_EQ(world.numTerritories, 30);

  // A full map refuses the block after 121 attempts of three draws each.
  for (auto& row : worldMap) {
    for (TILE& tile : row) tile.tNum = 1;
  }
  const GeneratorState before = SaveGenerator();
  // Makes the 363 draws of a refused block in advance to learn the state it should end in. The
  // bound of 2 has no meaning here, as long as a call moves the generator on equally for any
  // bound.
  for (int i = 0; i < 121 * 3; ++i) MyRandom(2);
  const GeneratorState expected = SaveGenerator();
  RestoreGenerator(before);
  territory[6].numTiles = 0;
  PlaceMilBase(6);
  // A refused block takes one territory off the planned count, here 30 to 29, and leaves the
  // record without tiles.
  EXPECT_EQ(world.numTerritories, 29);
  EXPECT_EQ(territory[6].numTiles, 0);
  EXPECT_EQ(SaveGenerator(), expected);
}

// Each territory that growth produces is one orthogonally connected piece of at most 48 tiles.
TEST_F(WorldGeneration, GrowthCoversThePlanetWithConnectedTerritories) {
  const int sides[] = {20, 27, 40};
  for (int side : sides) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << side << " seed " << seed);
      Reset();
      world.w = world.h = static_cast<int8_t>(side);
      ASSERT_EQ(Partition(seed), 1);
      ASSERT_LE(world.numTerritories, HIGHEST_TILE_OWNER);
      std::vector<int> count(NUM_TERRITORY_RECORDS, 0);
      for (int y = 0; y < world.h; ++y) {
        for (int x = 0; x < world.w; ++x) {
          const int t = worldMap[y][x].tNum;
          ASSERT_GE(t, 1);
          ASSERT_LE(t, world.numTerritories);
          ++count[t];
        }
      }
      for (int t = 1; t <= world.numTerritories; ++t) {
        // This comparison has to come before TempTileList, which counts the tiles from the map
        // again and would hide a count that growth had got wrong.
        ASSERT_EQ(count[t], territory[t].numTiles) << "territory " << t;
        ASSERT_LE(count[t], MAX_TILES_PER_TERRITORY);
        // A territory number may end up owning nothing; there is no first tile to start from then.
        if (count[t] == 0) continue;
        // Flood from the first tile over orthogonal neighbours of the same territory.
        TempTileList(t);
        std::set<int> seen;
        // A tile is handled as one number, row times WORLD_MAP_STRIDE plus column, and split again
        // with the remainder and the quotient below.
        std::vector<int> todo{RefIndex(territory[t].tileList[0])};
        while (!todo.empty()) {
          const int at = todo.back();
          todo.pop_back();
          // A tile can be pushed by several neighbours before its turn comes; the failed insert
          // drops the repeats.
          if (!seen.insert(at).second) continue;
          const int x = at % WORLD_MAP_STRIDE, y = at / WORLD_MAP_STRIDE;
          for (int d = 0; d < 4; ++d) {
            const int nx = x + walkX[d], ny = y + walkY[d];
            if (nx < 0 || ny < 0 || nx >= world.w || ny >= world.h) continue;
            if (worldMap[ny][nx].tNum == t) todo.push_back(ny * WORLD_MAP_STRIDE + nx);
          }
        }
        // A second, separate piece of the territory would not be reached, leaving fewer tiles seen
        // than counted.
        EXPECT_EQ(static_cast<int>(seen.size()), count[t]) << "territory " << t;
      }
    }
  }
}

// Tiles walled in by full territories open new territories, but never above 110.
TEST_F(WorldGeneration, WalledInTilesOpenNewTerritoriesWithinTheTable) {
  const std::vector<std::string> rows = {
      "..1222",
      "..1222",
      "111222",
      "222222",
  };
  DrawMap(rows);
  // The counts are set by hand and do not match the drawn map. They make the walls full, so the
  // four open tiles have no neighbour they could join.
  territory[1].numTiles = 48;  // full: nothing more joins either
  territory[2].numTiles = 48;
  world.numTerritories = 2;
  MySrand(5);
  EXPECT_EQ(FillWorld(), 1);
  // One new territory takes the whole 2 by 2 gap, as its later tiles join the first.
  EXPECT_EQ(world.numTerritories, 3);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(worldMap[y][x].tNum, 3);
  }
  EXPECT_EQ(territory[3].numTiles, 4);

  // The map is drawn again because the first fill has given the gap to territory 3.
  DrawMap(rows);
  territory[1].numTiles = 48;
  territory[2].numTiles = 48;
  // With the count already at its highest value no new territory may open. FillWorld gives up with
  // 0, leaves the gap unassigned and does not touch the record above.
  world.numTerritories = HIGHEST_TILE_OWNER;
  EXPECT_EQ(FillWorld(), 0);
  EXPECT_EQ(world.numTerritories, HIGHEST_TILE_OWNER);
  EXPECT_EQ(worldMap[0][0].tNum, TILE_UNASSIGNED);
  EXPECT_EQ(territory[MAX_TERRITORY_NUMBER].numTiles, 0);
}

TEST_F(WorldGeneration, OceansFloodConnectedLandWithinTheirSize) {
  DrawMap({
      "11223",
      "14423",
      "55553",
  });
  world.numTerritories = 6;  // record 6 owns nothing
  for (int t = 1; t <= 6; ++t) {
    // The flood travels along the connections and passes over records without tiles, so both lists
    // must be built before FillOcean is called.
    TempTileList(t);
    MakeConnections(t);
    territory[t].baseTerrain = TERRAIN_PLAINS;
  }
  // Depth first in ascending number: 1, then its first neighbour 2, then 2's first land one 3.
  maxOceanSize = 3;
  oceanSize = 0;
  FillOcean(1);
  EXPECT_EQ(oceanSize, 3);
  // The two counters move together: for each territory flooded, oceanSize goes up by one and
  // maxOceanSize, the room left, goes down by one.
  EXPECT_EQ(maxOceanSize, 0);
  const int terrainAfter[7] = {0, 0, 0, 0, 1, 1, 1};
  for (int t = 1; t <= 6; ++t) EXPECT_EQ(territory[t].baseTerrain, terrainAfter[t]) << t;

  // A start that is already sea, or owns no tiles, adds nothing.
  maxOceanSize = 5;
  oceanSize = 0;
  FillOcean(2);
  FillOcean(6);
  FillOcean(0);
  EXPECT_EQ(oceanSize, 0);
  EXPECT_EQ(territory[4].baseTerrain, TERRAIN_PLAINS);
  EXPECT_EQ(territory[6].baseTerrain, TERRAIN_PLAINS);
}

// Records without tiles are skipped here and in CountReal, because the territory count can include
// numbers that own nothing on the map.
int CountTerrain(int terrain) {
  int n = 0;
  for (int t = 1; t <= world.numTerritories; ++t) {
    if (territory[t].numTiles > 0 && territory[t].baseTerrain == terrain) ++n;
  }
  return n;
}

int CountReal() {
  int n = 0;
  for (int t = 1; t <= world.numTerritories; ++t) n += territory[t].numTiles > 0 ? 1 : 0;
  return n;
}

TEST_F(WorldGeneration, TerrainsFollowTheMixAndLeaveLandForEveryPlayer) {
  struct Case {
    const char* name;
    int8_t mix[6];
    int players;
  };
  const Case cases[] = {
      {"no sea, all plains", {0, 100, 0, 0, 0, 0}, 3},
      {"all wasteland", {0, 0, 0, 0, 0, 100}, 7},
      {"all sea", {100, 0, 0, 0, 0, 0}, 7},
      {"mostly sea", {75, 5, 5, 5, 5, 5}, 5},
      {"standard", {30, 25, 15, 10, 20, 0}, 3},
      // The sea share is spread over the land terrains, here all of it to plains.
      {"half sea, land all plains", {50, 50, 0, 0, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    for (uint32_t seed = 11; seed <= 14; ++seed) {
      SCOPED_TRACE(testing::Message() << c.name << " seed " << seed);
      // Every seed needs clean records, since SetTerritories leaves terrains behind. Reset also
      // puts the standard mix back, so the case's own mix has to be copied in after it.
      Reset();
      numPlayers = c.players;
      std::memcpy(world.percentTerrain, c.mix, sizeof c.mix);
      ASSERT_EQ(Partition(seed), 1);
      ASSERT_EQ(SetTerritories(), 1);
      const int real = CountReal();
      const int sea = CountTerrain(TERRAIN_SEA);
      const int habitable = real - sea - CountTerrain(TERRAIN_WASTELAND);
      EXPECT_GE(habitable, numPlayers);
      // Sea may take all real territories but one more than there are players. With 33 real ones
      // and 5 players that is at most 27.
      EXPECT_LE(sea, std::max(0, real - numPlayers - 1));
      if (c.mix[0] == 0) {
        EXPECT_EQ(sea, 0);
      }
      // When plains have the only land share, every territory that is not sea has to be plains. A
      // wasteland or repaired territory of another kind would break this.
      if (c.mix[2] == 0 && c.mix[3] == 0 && c.mix[4] == 0 && c.mix[5] == 0 && c.mix[1] > 0) {
        EXPECT_EQ(CountTerrain(TERRAIN_PLAINS), real - sea);
      }
      for (int t = 1; t <= world.numTerritories; ++t) {
        EXPECT_GE(territory[t].baseTerrain, TERRAIN_SEA);
        EXPECT_LE(territory[t].baseTerrain, TERRAIN_WASTELAND);
      }
    }
  }
}

// With no sea and only wasteland in the mix, the terrains come from one draw of 100 each
// (0 gives plains), no ocean is flooded, and every missing habitable territory is repaired by
// drawing the territory, then the draw of 100, then the draw of 4.
TEST_F(WorldGeneration, HabitableRepairsDrawTerritoryThenHundredThenFour) {
  const int8_t mix[6] = {0, 0, 0, 0, 0, 100};
  for (uint32_t seed = 21; seed <= 26; ++seed) {
    SCOPED_TRACE(seed);
    Reset();
    numPlayers = 7;
    std::memcpy(world.percentTerrain, mix, sizeof mix);
    ASSERT_EQ(Partition(seed), 1);
    const int n = world.numTerritories;
    // Saved after Partition, so that the forecast below and SetTerritories itself set out from the
    // same state.
    const GeneratorState start = SaveGenerator();

    std::vector<int> want(n + 1, -1);
    int habitable = 0;
    for (int t = 1; t <= n; ++t) {
      // A draw is made for every number, including those without tiles, but only a territory with
      // tiles counts towards the habitable ones.
      want[t] = MyRandom(100) == 0 ? TERRAIN_PLAINS : TERRAIN_WASTELAND;
      if (territory[t].numTiles > 0 && want[t] == TERRAIN_PLAINS) ++habitable;
    }
    int repairs = 0;
    while (habitable < numPlayers) {
      // The draw gives 0 to n - 1, so the last territory is not picked. A pick of 0, of a record
      // without tiles or of a territory that is already habitable costs one draw and is repeated.
      const int u = MyRandom(n);
      if (u == 0 || territory[u].numTiles == 0 || want[u] == TERRAIN_PLAINS ||
          (want[u] >= TERRAIN_FOREST && want[u] <= TERRAIN_MOUNTAINS)) {
        continue;
      }
      const int r = MyRandom(100);
      // The draw of four is made even when the draw of a hundred gave 0 and its value goes unused.
      // Leaving it out would shift all later draws.
      const int four = MyRandom(4) + 1;
      want[u] = r == 0 ? TERRAIN_PLAINS : four;
      ++habitable;
      ++repairs;
    }
    const GeneratorState end = SaveGenerator();
    // Makes sure that the seed has really led through the repairs; otherwise their draw order
    // would go untested.
    ASSERT_GT(repairs, 0);

    RestoreGenerator(start);
    ASSERT_EQ(SetTerritories(), 1);
    for (int t = 1; t <= n; ++t) {
      if (territory[t].numTiles > 0) {
        EXPECT_EQ(territory[t].baseTerrain, want[t]) << t;
      }
    }
    // Equal end states show that no draw was added or left out, which equal terrains alone would
    // not prove.
    EXPECT_EQ(SaveGenerator(), end);
  }
}

TEST_F(WorldGeneration, TooFewTerritoriesForThePlayersIsRefusedNotLoopedOn) {
  DrawMap({
      "1122",
      "1122",
  });
  // At most three territories cannot give five players a habitable one each. Repairs could go on
  // without end here, so SetTerritories has to answer 0.
  world.numTerritories = 3;
  numPlayers = 5;
  const int8_t mix[6] = {0, 0, 0, 0, 0, 100};
  std::memcpy(world.percentTerrain, mix, sizeof mix);
  MySrand(1);
  EXPECT_EQ(SetTerritories(), 0);
}

TEST_F(WorldGeneration, CleanUpGivesLeftoversToRecordZeroAndReportsPlanetTiles) {
  DrawMap({
      "11.",
      "111",
  });
  territory[1].numTiles = 5;
  // A record that owns nothing on this map is given a count too, so that the last check covers
  // records beyond those in use.
  territory[111].numTiles = 3;
  debugTexts.clear();
  const DebugReceiver old = SetDebugReceiver(CollectDebug);
  CleanUpWorld();
  SetDebugReceiver(old);
  EXPECT_EQ(worldMap[0][2].tNum, 0);
  EXPECT_EQ(worldMap[39][39].tNum, 0);  // entries off the planet too, silently
  EXPECT_EQ(worldMap[1][1].tNum, 1);
  // The planet has one unassigned tile, hence one text. The many entries outside its 3 by 2 area
  // are changed without a word.
  ASSERT_EQ(debugTexts.size(), 1u);
  // rfind with position 0 tests whether the text begins with these words; what follows the seed
  // label is left open.
  EXPECT_EQ(debugTexts[0].rfind("Unassigned tile at (2, 0)\nWorldSeed1 = ", 0), 0u);
  for (const tagTer& ter : territory) EXPECT_EQ(ter.numTiles, 0);
}

TEST_F(WorldGeneration, NeighbourHelpers) {
  DrawMap({
      "1122",
      "1342",
      "5555",
  });
  world.numTerritories = 5;
  for (int t = 1; t <= 5; ++t) {
    TempTileList(t);
    MakeConnections(t);
  }
  // West first, then north, east, south; nothing off the planet.
  EXPECT_EQ(TileTouchesTerritory(2, 1, 3), BORDER_W);
  // Tile (1, 1) has territory 1 both to the west and to the north, and tile (2, 1) has 2 both to
  // the north and to the east. One bit comes back, for the first side found, not a mask of all of
  // them.
  EXPECT_EQ(TileTouchesTerritory(1, 1, 1), BORDER_W);
  EXPECT_EQ(TileTouchesTerritory(2, 1, 2), BORDER_N);
  EXPECT_EQ(TileTouchesTerritory(1, 1, 4), BORDER_E);
  EXPECT_EQ(TileTouchesTerritory(1, 1, 5), BORDER_S);
  EXPECT_EQ(TileTouchesTerritory(0, 0, 5), 0);

  // Every pick is a tile-owning neighbour; each of territory 3's neighbours comes up.
  MySrand(3);
  std::set<int> picks;
  for (int i = 0; i < 200; ++i) picks.insert(PickNeighborTerritory(3));
  EXPECT_EQ(picks, (std::set<int>{1, 4, 5}));
  territory[9].numTiles = 0;
  // A territory without neighbours gives -1, so the caller must check the answer before using it
  // as an index.
  EXPECT_EQ(PickNeighborTerritory(9), -1);

  EXPECT_EQ(MapReplace(3, 4), 1);
  EXPECT_EQ(worldMap[1][1].tNum, 4);
  EXPECT_EQ(territory[3].numTiles, 0);
  EXPECT_EQ(territory[4].numTiles, 2);
}

TEST_F(WorldGeneration, MapReplaceKeepsTheReceivingTerritoryWithinItsTileList) {
  // A 10 by 10 planet: territory 1 has 40 tiles, 2 has 8 and 3 has 9; 4 takes the rest.
  const auto draw = [] {
    ClearWorldMap();
    world.w = 10;
    world.h = 10;
    world.numTerritories = 4;
    for (int i = 0; i < 100; ++i) {
      const int t = i < 40 ? 1 : i < 48 ? 2 : i < 57 ? 3 : 4;
      worldMap[i / 10][i % 10].tNum = static_cast<int16_t>(t);
    }
    for (int t = 1; t <= 4; ++t) TempTileList(t);
  };
  // Territory 4 holds the remaining 43 tiles. A tile list takes 48, so 40 + 8 fits, 40 + 9 does
  // not, and 43 + 9 = 52 does not either.
  const struct {
    int from, to, done, fromTiles, toTiles;
  } cases[] = {
      {2, 1, 1, 0, 48},   // exactly fills the list
      {3, 1, 0, 9, 40},   // one tile too many: nothing moves
      {3, 2, 1, 0, 17},
      {4, 3, 0, 43, 9},
      {2, 2, 1, 8, 8},    // onto itself
      {2, 112, 0, 8, 0},  // no such record
  };
  for (const auto& c : cases) {
    draw();
    // The owners are copied beforehand so that the map can be checked tile by tile: a refused move
    // must not leave even part of the tiles changed.
    std::vector<int16_t> owners;
    for (int i = 0; i < 100; ++i) owners.push_back(worldMap[i / 10][i % 10].tNum);
    EXPECT_EQ(MapReplace(c.from, c.to), c.done) << c.from << " to " << c.to;
    EXPECT_EQ(territory[c.from].numTiles, c.fromTiles) << c.from << " to " << c.to;
    // The receiver 112 lies outside the territory table and must not be read here.
    if (c.to < NUM_TERRITORY_RECORDS) {
      EXPECT_EQ(territory[c.to].numTiles, c.toTiles) << c.from << " to " << c.to;
    }
    for (int i = 0; i < 100; ++i) {
      const bool moved = c.done && owners[i] == c.from;
      ASSERT_EQ(worldMap[i / 10][i % 10].tNum, moved ? c.to : owners[i]) << i;
    }
    // The counts still match the map: listing the receiver again finds as many tiles.
    if (c.done) {
      TempTileList(c.to);
      EXPECT_EQ(territory[c.to].numTiles, c.toTiles);
    }
  }
}

}  // namespace

namespace {

TEST(PlanetChoice, StandardPlanetsTakeSizeMixAndTypeShifts) {
  const int sides[4] = {20, 25, 35, 40};
  const int mixes[5][6] = {
      {25, 27, 13, 13, 17, 5}, {36, 21, 11, 11, 14, 7}, {42, 18, 11, 9, 12, 8},
      {42, 16, 13, 9, 11, 9},  {60, 13, 10, 6, 9, 2},
  };
  // One row per planet type and one column per terrain. Each row adds up to 0, so a planet that
  // takes all its shifts keeps a total of 100, while one that takes some of them may not.
  const int shift[6][6] = {
      {10, -2, -2, -2, -2, -2}, {-5, -7, 10, 5, -1, -2}, {}, {}, {-10, 2, 2, 2, 2, 2}, {},
  };
  for (int size = 0; size < 4; ++size) {
    int alternatives = 0;
    bool partlyShifted = false;
    std::set<int> types;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      SCOPED_TRACE(testing::Message() << "size " << size << " seed " << seed);
      LocalSrand(seed);
      SetStandardPlanet(size);
      EXPECT_EQ(world.w, sides[size]);
      EXPECT_EQ(world.h, sides[size]);
      const int type = world.color;
      ASSERT_GE(type, 0);
      ASSERT_LT(type, 6);
      types.insert(type);
      // The territory size tells which row of the mixes was used, since it is 12 + 2 * row: 12,
      // 14, 16 and 18 belong to the four sizes, and 20 to the extra row 4.
      const int row = world.terSize == 20 ? 4 : size;
      EXPECT_EQ(world.terSize, 12 + 2 * row);
      if (row == 4) {
        EXPECT_EQ(size, 3) << "only huge planets take the mostly-ocean mix";
        ++alternatives;
      }
      int shifted = 0;
      for (int i = 0; i < 6; ++i) {
        const int got = world.percentTerrain[i];
        const int base = mixes[row][i];
        EXPECT_TRUE(got == base || got == base + shift[type][i]) << "terrain " << i;
        if (shift[type][i] != 0 && got != base) ++shifted;
      }
      // Types 0, 1 and 4 shift all six terrains and the others none. A planet with one to five
      // shifted shares can therefore arise only if the terrains are decided separately.
      if (shifted > 0 && shifted < 6) partlyShifted = true;
    }
    EXPECT_EQ(types.size(), 6u);
    if (size == 3) {
      EXPECT_GT(alternatives, 10);  // about one planet in five
    }
    // Each terrain's shift is drawn on its own.
    EXPECT_TRUE(partlyShifted);
  }
}

// Each value is moved to the nearest allowed one: colour to 0 to 6, side to 20 to 40, sea to 0 to
// 75 and territory size to 12 to 20.
TEST(PlanetChoice, CustomPlanetsAreHeldToWhatTheMapCanTake) {
  struct Case {
    int color, side, sea, terSize;
    int wantColor, wantSide, wantSea, wantTerSize;
  };
  const Case cases[] = {
      {6, 30, 40, 16, 6, 30, 40, 16},   // a valid custom planet is copied as it is
      {9, 60, 90, 3, 6, 40, 75, 12},    // too large everything
      {-1, 5, -4, 90, 0, 20, 0, 20},    // too small everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    WORLD planet{};
    planet.color = static_cast<int8_t>(c.color);
    planet.w = static_cast<int8_t>(c.side);
    planet.h = 33;  // the side length is taken from the width alone
    const int8_t mix[6] = {static_cast<int8_t>(c.sea), 20, 10, 10, 10, 10};
    std::memcpy(planet.percentTerrain, mix, sizeof mix);
    planet.terSize = static_cast<int8_t>(c.terSize);
    SetCustomPlanet(planet);
    EXPECT_EQ(world.color, c.wantColor);
    EXPECT_EQ(world.w, c.wantSide);
    EXPECT_EQ(world.h, c.wantSide);
    EXPECT_EQ(world.percentTerrain[0], c.wantSea);
    // The land shares are copied unchanged even when the sea share is cut from 90 to 75, so the
    // mix need not add up to 100 afterwards.
    EXPECT_EQ(world.percentTerrain[1], 20);
    EXPECT_EQ(world.terSize, c.wantTerSize);
  }
}

TEST(PlanetChoice, LargePlanetsOnSmallMachinesAskFirst) {
  struct Case {
    int side, megabytes, answer;
    bool asked;
    int result;
  };
  const Case cases[] = {
      {30, 4, 1, false, 1},   // 900 tiles never ask
      {31, 4, 1, true, 0},    // OK: go back for a smaller planet
      {31, 11, 2, true, 1},   // Cancel: play on anyway
      {40, 12, 1, false, 1},  // enough memory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " " << c.megabytes);
    ScriptedFrontEnd front;
    // An answer is queued for the cases that should not ask, too. Whether a question came up is
    // read from the recorded messages, not from the answer.
    front.QueueMessageAnswer(c.answer);
    world.w = world.h = static_cast<int8_t>(c.side);
    // The memory size is passed in, so the result does not depend on the machine running the test.
    // The question needs both more than 900 tiles, as 31 by 31 = 961, and less than 12 megabytes.
    EXPECT_EQ(TestMemoryForWorldMap(c.megabytes), c.result);
    EXPECT_EQ(front.messages.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(front.messages[0], "Possible memory shortage");
    }
  }
  EXPECT_GT(MachineMegabytes(), 0);
}

}  // namespace

// --- whole planets --------------------------------------------------------------------------

namespace {

// The settings BuildPlanet copies into world. The name also becomes part of the generated test
// names, so it must consist of letters, digits and underscores.
struct PlanetKind {
  const char* name;
  int side;
  int terSize;
  int8_t mix[6];
  int color;
};

// The four standard sizes with their standard mixes, and a custom planet.
const PlanetKind kPlanetKinds[] = {
    {"small", 20, 12, {25, 27, 13, 13, 17, 5}, 0},
    {"medium", 25, 14, {36, 21, 11, 11, 14, 7}, 1},
    {"large", 35, 16, {42, 18, 11, 9, 12, 8}, 4},
    {"huge", 40, 18, {42, 16, 13, 9, 11, 9}, 5},
    {"custom", 32, 13, {20, 10, 10, 10, 10, 40}, 6},
};

// The long runs: every build sweeps the first seeds of each planet kind; the optimised build
// sweeps the rest too, re-rolls more often and repeats every kind.
constexpr uint32_t kFirstSweepSeeds = 3;
[[maybe_unused]] constexpr uint32_t kSweepSeeds = 200;  // the optimised build only
constexpr uint32_t kSweepChunk = 25;
#ifdef KESTRANE_SANITIZED
constexpr int kReRolls = 10;
constexpr size_t kRepeatedKinds = 1;
#else
constexpr int kReRolls = 100;
constexpr size_t kRepeatedKinds = std::size(kPlanetKinds);
#endif

// Starts a new game's planet as the game set-up does: cleared records, seeded generator, the
// two world seeds drawn, then generation. Settlement resources follow the planet's colours, as
// the set-up's default has it.
void BuildPlanet(const PlanetKind& kind, uint32_t seed, int players) {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  world = WORLD{};
  world.w = world.h = static_cast<int8_t>(kind.side);
  world.terSize = static_cast<int8_t>(kind.terSize);
  world.color = static_cast<int8_t>(kind.color);
  std::memcpy(world.percentTerrain, kind.mix, sizeof kind.mix);
  numPlayers = players;
  fUseWorldSpecificResources = 1;
  // GenWorld reports a cancel or a failure by setting gameOver, so it has to be 0 beforehand for
  // the tests to read it as the result.
  gameOver = 0;
  worldGen = 0;
  MySrand(seed);
  // These two draws come out of the same generator that builds the planet. Moving or dropping them
  // would change the planet of every seed, the pinned ones included.
  world.randSeed1 = MyRand();
  world.randSeed2 = MyRand();
  GenWorld();
}

// Border bits as the rule states them, from the map alone.
int ExpectedBorder(int x, int y) {
  // Position i in both tables belongs to bit i of the border: north, west, south, east, then
  // north-west, north-east, south-west and south-east.
  static constexpr int dx[8] = {0, -1, 0, 1, -1, 1, -1, 1};
  static constexpr int dy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
  int bits = 0;
  for (int i = 0; i < 8; ++i) {
    const int nx = x + dx[i], ny = y + dy[i];
    // The test for west and north comes first, so a corner neighbour that is off the planet on two
    // sides, such as south-west of the bottom left tile, sets no bit.
    if (nx < 0 || ny < 0) continue;
    if (nx >= world.w || ny >= world.h) {
      bits |= 1 << i;
    } else if (worldMap[ny][nx].tNum != worldMap[y][x].tNum) {
      bits |= 1 << i;
    }
  }
  return bits;
}

// Every rule a finished planet keeps; the first broken one is reported.
::testing::AssertionResult PlanetIsSound() {
  const int n = world.numTerritories;
  if (n < 1 || n > MAX_TERRITORY_NUMBER) return ::testing::AssertionFailure() << "count " << n;
  std::vector<int> count(NUM_TERRITORY_RECORDS, 0);
  std::vector<std::set<int>> adjacent(NUM_TERRITORY_RECORDS);
  for (int y = 0; y < world.h; ++y) {
    for (int x = 0; x < world.w; ++x) {
      const TILE& tile = worldMap[y][x];
      const int t = tile.tNum;
      // The last record, number n, is kept free of tiles, so an owner must lie below n as well as
      // within the range allowed to tile owners.
      if (t < 1 || t > HIGHEST_TILE_OWNER || t >= n) {
        return ::testing::AssertionFailure() << "tile (" << x << ", " << y << ") owner " << t;
      }
      if (tile.x != x || tile.y != y) return ::testing::AssertionFailure() << "tile position";
      if (static_cast<uint8_t>(tile.border) != ExpectedBorder(x, y)) {
        return ::testing::AssertionFailure()
               << "border of (" << x << ", " << y << ") " << int(uint8_t(tile.border))
               << " expected " << ExpectedBorder(x, y);
      }
      ++count[t];
      for (int d = 0; d < 4; ++d) {
        const int nx = x + walkX[d], ny = y + walkY[d];
        if (nx < 0 || ny < 0 || nx >= world.w || ny >= world.h) continue;
        // The neighbours are gathered from the map itself, as a second source to hold the stored
        // connections against.
        if (worldMap[ny][nx].tNum != t) adjacent[t].insert(worldMap[ny][nx].tNum);
      }
    }
  }
  int habitable = 0;
  for (int t = 1; t <= n; ++t) {
    const tagTer& ter = territory[t];
    if (ter.numTiles != count[t]) return ::testing::AssertionFailure() << t << " tile count";
    if (count[t] == 0) {
      // A number without tiles is allowed, but it has to carry the flag; the remaining rules make
      // no sense for it and are skipped.
      if ((ter.flags & TER_FLAG_NOT_REAL) == 0) {
        return ::testing::AssertionFailure() << t << " owns nothing but is real";
      }
      continue;
    }
    if (ter.flags & TER_FLAG_NOT_REAL) return ::testing::AssertionFailure() << t << " not real";
    if (ter.tNum != t) return ::testing::AssertionFailure() << t << " tNum";
    for (int i = 0; i < ter.numTiles; ++i) {
      const TileRef ref = ter.tileList[i];
      // Strictly rising positions rule out repeats. Together with the right owner and the right
      // number of entries, this means the list holds exactly the territory's tiles in row order.
      if (worldMap[TileRefRow(ref)][TileRefColumn(ref)].tNum != t ||
          (i > 0 && RefIndex(ref) <= RefIndex(ter.tileList[i - 1]))) {
        return ::testing::AssertionFailure() << t << " tile list";
      }
    }
    // Both values are positions in the tile list, not map tiles. Read as unsigned, a negative one
    // becomes large and fails the range check.
    const int base = static_cast<uint8_t>(ter.milBaseTile);
    const int site = static_cast<uint8_t>(ter.settlementTile);
    if (base >= ter.numTiles || site >= ter.numTiles) {
      return ::testing::AssertionFailure() << t << " base " << base << " settlement " << site;
    }
    std::set<int> neighbours;
    for (int u = 0; u < NUM_TERRITORY_RECORDS; ++u) {
      if (IsConnected(ter, u)) neighbours.insert(u);
    }
    if (neighbours != adjacent[t]) return ::testing::AssertionFailure() << t << " neighbours";
    for (int u : neighbours) {
      if (u == t || !IsConnected(territory[u], t)) {
        return ::testing::AssertionFailure() << t << " and " << u << " not symmetric";
      }
    }
    if (ter.baseTerrain < TERRAIN_SEA || ter.baseTerrain > TERRAIN_WASTELAND) {
      return ::testing::AssertionFailure() << t << " terrain " << int(ter.baseTerrain);
    }
    if (ter.baseTerrain != TERRAIN_SEA && ter.baseTerrain != TERRAIN_WASTELAND) ++habitable;
    // The settlement grid below is checked for land alone; a sea territory has passed once its
    // terrain is in range.
    if (ter.baseTerrain == TERRAIN_SEA) continue;
    int sites = 0;
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      const S_TILE& s = ter.settlement[k];
      const int ground = GroundKind(s.groundType);
      // The grid is six tiles wide and stored row by row: entry 14 must be at column 2, row 2.
      if (s.x != k % 6 || s.y != k / 6) return ::testing::AssertionFailure() << t << " grid";
      if (ground > 6 && ground != GROUND_WATER) {
        return ::testing::AssertionFailure() << t << " ground " << ground;
      }
      if (ground != GROUND_WATER) ++sites;
      const int bonus = s.bonus;
      // 0 means no bonus. The range is tested before bonusToLand is indexed, so a bad value cannot
      // read outside the table; after that the bonus must lie on the ground it belongs to.
      if (bonus != 0 && (bonus < 1 || bonus > 6 || bonus == 5 || bonusToLand[bonus] != ground)) {
        return ::testing::AssertionFailure() << t << " bonus " << bonus << " on " << ground;
      }
    }
    if (sites < 8) return ::testing::AssertionFailure() << t << " has " << sites << " sites";
  }
  if (habitable < numPlayers) return ::testing::AssertionFailure() << "habitable " << habitable;
  const tagTer& last = territory[n];
  if (last.numTiles != 0 || (last.flags & TER_FLAG_NOT_REAL) == 0) {
    return ::testing::AssertionFailure() << "the last record owns tiles";
  }
  return ::testing::AssertionSuccess();
}

// The sweep runs one test per planet kind and range of seeds, so the ranges run side by side.
struct SeedRange {
  // An index into kPlanetKinds; both first and last belong to the range.
  size_t kind;
  uint32_t first;
  uint32_t last;
};

// GoogleTest finds this function through the parameter's namespace and uses it to show the range
// in place of raw bytes.
void PrintTo(const SeedRange& r, std::ostream* os) {
  *os << kPlanetKinds[r.kind].name << " seeds " << r.first << " to " << r.last;
}

std::vector<SeedRange> SweepRanges(uint32_t first, uint32_t last) {
  std::vector<SeedRange> ranges;
  for (size_t kind = 0; kind < std::size(kPlanetKinds); ++kind) {
    for (uint32_t from = first; from <= last; from += kSweepChunk) {
      // Seeds 4 to 200 in chunks of 25 give eight ranges for each kind, from 4 to 28 up to a short
      // last one from 179 to 200, which std::min cuts off.
      ranges.push_back({kind, from, std::min(last, from + kSweepChunk - 1)});
    }
  }
  return ranges;
}

// GoogleTest needs names that are unique and free of spaces and punctuation; the first small range
// becomes small_seeds_1_to_3.
std::string RangeName(const ::testing::TestParamInfo<SeedRange>& info) {
  const SeedRange& r = info.param;
  return std::string(kPlanetKinds[r.kind].name) + "_seeds_" + std::to_string(r.first) + "_to_" +
         std::to_string(r.last);
}

class PlanetSweep : public ::testing::TestWithParam<SeedRange> {};

TEST_P(PlanetSweep, EverySeedGivesASoundPlanet) {
  const SeedRange range = GetParam();
  const PlanetKind& kind = kPlanetKinds[range.kind];
  for (uint32_t seed = range.first; seed <= range.last; ++seed) {
    SCOPED_TRACE(testing::Message() << kind.name << " seed " << seed);
    // The player count runs through 2 to 7 with the seed, so one range covers several demands on
    // habitable land.
    BuildPlanet(kind, seed, 2 + static_cast<int>(seed % 6));
    ASSERT_EQ(gameOver, 0);
    ASSERT_NE(worldViewBuffer, nullptr);
    ASSERT_TRUE(PlanetIsSound());
  }
}

INSTANTIATE_TEST_SUITE_P(FirstSeeds, PlanetSweep,
                         ::testing::ValuesIn(SweepRanges(1, kFirstSweepSeeds)), RangeName);
#ifndef KESTRANE_SANITIZED
INSTANTIATE_TEST_SUITE_P(MoreSeeds, PlanetSweep,
                         ::testing::ValuesIn(SweepRanges(kFirstSweepSeeds + 1, kSweepSeeds)),
                         RangeName);
#endif

struct PlanetHashes {
  uint64_t map;
  uint64_t territories;
  uint64_t picture;
};

PlanetHashes HashPlanet() {
  // The records are hashed as raw memory, unused entries included, so the result depends on
  // BuildPlanet having zeroed them. The picture must exist too, which is the case after a
  // generation that was not stopped.
  return {Fnv1a(worldMap, sizeof worldMap),
          Fnv1a(territory, sizeof territory),
          Fnv1a(worldViewBuffer, 2 * static_cast<size_t>(bitmapSize))};
}

TEST(WholePlanets, SameSeedsGiveTheSameBytes) {
  for (size_t k = 0; k < kRepeatedKinds; ++k) {
    const PlanetKind& kind = kPlanetKinds[k];
    SCOPED_TRACE(kind.name);
    BuildPlanet(kind, 77, 4);
    const PlanetHashes first = HashPlanet();
    // A planet from another seed overwrites the records and the picture, so anything the third
    // build fails to clear or redraw would change a hash.
    BuildPlanet(kind, 78, 4);  // something else in between
    BuildPlanet(kind, 77, 4);
    const PlanetHashes again = HashPlanet();
    EXPECT_EQ(first.map, again.map);
    EXPECT_EQ(first.territories, again.territories);
    EXPECT_EQ(first.picture, again.picture);
  }
}

// Pinned planets: a change to any step of generation, initialisation or relief shows here. When
// a change is meant, the new values are printed by the failure.
TEST(WholePlanets, PinnedSeedsKeepTheirBytes) {
  struct Pinned {
    int kind;
    uint32_t seed;
    int players;
    PlanetHashes want;
  };
  const Pinned pinned[] = {
      {0, 1000, 3, {0xCC636FE887EA02DCull, 0xFA19CFFB821A6139ull, 0x2AE2F46926180656ull}},
      {2, 1002, 5, {0x965E27A421FDD61Aull, 0xC0E5B75766A3446Cull, 0x19DA7DF946841272ull}},
      {4, 1004, 7, {0x16405F6EA5A01E87ull, 0x1BD8A52E451095E9ull, 0xD92863ABDB17FACBull}},
  };
  for (const Pinned& p : pinned) {
    SCOPED_TRACE(testing::Message() << kPlanetKinds[p.kind].name << " seed " << p.seed);
    BuildPlanet(kPlanetKinds[p.kind], p.seed, p.players);
    ASSERT_EQ(gameOver, 0);
    const PlanetHashes got = HashPlanet();
    // These checks do not stop at the first difference, so one run prints all three new values for
    // a planet.
    EXPECT_EQ(got.map, p.want.map) << std::hex << "map 0x" << got.map;
    EXPECT_EQ(got.territories, p.want.territories) << std::hex << "territories 0x"
                                                   << got.territories;
    EXPECT_EQ(got.picture, p.want.picture) << std::hex << "picture 0x" << got.picture;
  }
}

TEST(WholePlanets, ReRollsLeaveTheAllocationRegistryAsTheyFoundIt) {
  const int before = numAllocs;
  const long bytesBefore = RecordedAllocBytes();
  BuildPlanet(kPlanetKinds[0], 5, 3);
  const int withPicture = numAllocs;
  const long bytesWithPicture = RecordedAllocBytes();
  EXPECT_GT(withPicture, before);
  // The landing screen asks for another planet: generation runs again on the same records.
  for (int roll = 0; roll < kReRolls; ++roll) {
    // GenWorld is called without BuildPlanet, so the generator is not seeded again and goes on
    // from where the last planet left it. The old picture has to be released on the way, or the
    // allocation count would climb with each roll.
    GenWorld();
    ASSERT_EQ(gameOver, 0);
    ASSERT_EQ(numAllocs, withPicture) << "roll " << roll;
    ASSERT_EQ(RecordedAllocBytes(), bytesWithPicture);
  }
  FreeWorldView();
  EXPECT_EQ(numAllocs, before);
  EXPECT_EQ(RecordedAllocBytes(), bytesBefore);
}

TEST(WholePlanets, ACancelStopsGenerationWithoutAPicture) {
  const int before = numAllocs;
  // The quit message is waiting before generation starts. BuildPlanet clears gameOver but not the
  // message queue, so it is GenWorld that meets the message and sets gameOver again.
  plat::PostQuitMessage(0);
  BuildPlanet(kPlanetKinds[1], 9, 3);
  EXPECT_EQ(gameOver, 1);
  EXPECT_EQ(worldViewBuffer, nullptr);
  EXPECT_EQ(numAllocs, before);
}

TEST(WholePlanets, SettingsThatNeverGiveAUsablePlanetEndTheGame) {
  // Four tiles a side leave no base site that keeps off the planet's edges.
  PlanetKind tiny = kPlanetKinds[0];
  tiny.side = 4;
  debugTexts.clear();
  const DebugReceiver old = SetDebugReceiver(CollectDebug);
  BuildPlanet(tiny, 3, 3);
  SetDebugReceiver(old);
  EXPECT_EQ(gameOver, 1);
  EXPECT_EQ(worldViewBuffer, nullptr);
  // The test must stop here if no text came, because back() on an empty vector is undefined.
  ASSERT_FALSE(debugTexts.empty());
  EXPECT_EQ(debugTexts.back().rfind("No usable world after 1000 attempts", 0), 0u);
}

TEST(WholePlanets, AnInstalledHookBuildsThePlanetInstead) {
  int calls = 0;
  // The hook holds a reference to the local counter, so it has to be removed before this test
  // returns.
  gameHooks.generateWorld = [&calls]() { ++calls; };
  MySrand(12);
  const GeneratorState before = SaveGenerator();
  GenWorld();
  gameHooks.generateWorld = nullptr;
  EXPECT_EQ(calls, 1);
  // With a hook in place GenWorld makes no draw of its own, and no picture is made either.
  EXPECT_EQ(SaveGenerator(), before);
  EXPECT_EQ(worldViewBuffer, nullptr);
}

TEST(WorldPalette, PlanetAndFixedColoursGoToTheirEntriesOnly) {
  for (int color = 0; color < NUM_PLANET_COLORS; ++color) {
    SCOPED_TRACE(color);
    PLANET_RGBQUAD marker{1, 2, 3, 4};
    // All 256 entries start with a colour that tells them apart, so an entry that should be left
    // alone, here 80 to 143, is seen to keep it.
    for (PLANET_RGBQUAD& entry : pfinalPal) entry = marker;
    world.color = static_cast<int8_t>(color);
    RealizeWorldPalette();
    const auto planet = PlanetPalette(color);
    auto same = [](PLANET_RGBQUAD a, PLANET_RGBQUAD b) {
      return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue &&
             a.rgbReserved == b.rgbReserved;
    };
    // The play palette keeps the system's static colours at both ends.
    auto system = [](int k) {
      const plat::PALETTEENTRY c = SysPal[k];
      // The quad lists blue first and red third, the reverse of the palette entry, so the members
      // are swapped on the way.
      return PLANET_RGBQUAD{c.peBlue, c.peGreen, c.peRed, 0};
    };
    for (int i = 0; i < 256; ++i) {
      // The conditions overlap and the last one that applies decides. An entry from
      // kStaticColoursHighFirst on first gets its fixedPal colour and then the system's, and entry
      // 255 ends up white.
      PLANET_RGBQUAD want = marker;
      if (i >= 16 && i < 80) want = planet[i - 16];
      if (i >= 10 && i < 16) want = fixedPalLow[i - 10];
      if (i >= 144) want = fixedPal[i - 144];
      if (i < 10) want = system(i);
      // SysPal holds the low ten colours first and the high ones directly after them, so the first
      // high entry maps to index 10.
      if (i >= kStaticColoursHighFirst) want = system(10 + i - kStaticColoursHighFirst);
      // No display is open here, so nothing keeps the ends black and white but the palette.
      if (i == 0) want = PLANET_RGBQUAD{0, 0, 0, 0};
      if (i == 255) want = PLANET_RGBQUAD{255, 255, 255, 0};
      EXPECT_TRUE(same(pfinalPal[i], want)) << "entry " << i;
    }
  }
  // Each planet type has colours of its own.
  world.color = 0;
  RealizeWorldPalette();
  // The entry is copied because the next call of RealizeWorldPalette writes over the same table.
  // Entry 68 is within 16 to 79, the part taken from the planet's own colours.
  const PLANET_RGBQUAD water = pfinalPal[68];  // band 64, light 4
  world.color = 3;
  RealizeWorldPalette();
  EXPECT_FALSE(water.rgbRed == pfinalPal[68].rgbRed && water.rgbGreen == pfinalPal[68].rgbGreen &&
               water.rgbBlue == pfinalPal[68].rgbBlue);
}

}  // namespace

}  // namespace world_generation_test
