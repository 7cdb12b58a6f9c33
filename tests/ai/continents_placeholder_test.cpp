// The continents: a territory marked as not real, though it has tiles, stays out
// of the numbering, the continent records and the landing statistics.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/continents.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

// Plains 1 - plains 2 - plains 3 in a row; 2 carries tiles but is marked as not real.
void RowWithPlaceholder() {
  std::memset(territory, 0, sizeof territory);
  territory[0].flags = TER_FLAG_NOT_REAL;
  world.numTerritories = 3;
  for (int t = 1; t <= 3; ++t) {
    territory[t].tNum = static_cast<int16_t>(t);
    territory[t].owner = OWNER_NONE;
    territory[t].baseTerrain = 1;
    territory[t].numTiles = 4;
  }
  territory[2].flags = TER_FLAG_NOT_REAL;
  for (const auto& [a, b] : {std::pair{1, 2}, std::pair{2, 3}}) {
    AddConnection(territory[a], b);
    AddConnection(territory[b], a);
  }
}

TEST(ContinentPlaceholders, AMarkedPlaceholderWithTilesStaysOutOfEveryStatistic) {
  RowWithPlaceholder();
  EXPECT_EQ(SetContinents(), 2) << "1 and 3 are joined only through the placeholder";
  EXPECT_EQ(static_cast<uint8_t>(territory[1].continent), 0);
  EXPECT_EQ(static_cast<uint8_t>(territory[2].continent), CONTINENT_NONE);
  EXPECT_EQ(static_cast<uint8_t>(territory[3].continent), 1);
  InitContinents();
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const int32_t adjacent = continent[c].adjacentContinents;
    EXPECT_EQ(adjacent, 0);
  }
  GetContinentLandingStats();
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const int nTer = continent[c].nTer;
    EXPECT_EQ(nTer, 1);
  }
}

// A neighbour marked as not real is no adjacent land.
TEST(ContinentPlaceholders, APlaceholderIsNoAdjacentLand) {
  RowWithPlaceholder();
  EXPECT_EQ(NumAdjacentLand(&territory[1]), 0);
  EXPECT_EQ(NumAdjacentLand(&territory[3]), 0);
}

}  // namespace
