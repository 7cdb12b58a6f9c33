// What a computer player's razing of an empty, outgunned territory does to its stocks: whatever
// it holds goes to the black market, and a stock below zero (a debt the territory carries) is
// left alone rather than bought back.
#include <gtest/gtest.h>

#include <cstdint>

#include "ai/computer_player.h"
#include "engine/economy/black_market.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/analysis_fixture.h"
#include "support/labour_fixture.h"

namespace raze_sale_test {

constexpr int kSeat = kAnalysisSeat;  // owns territories 1 and 2

TEST(RazeSale, StocksAreSoldAndNoNegativeStockIsTurnedIntoAPurchase) {
  BuildAnalysisWorld();
  SetPeople(2, kSeat, 0, 100);
  territory[2].ai.eMaxTotalStr = 100;  // outgunned: razed without a draw
  territory[2].ai.fDefenseStr = 10;
  for (int m = FOOD; m <= ART_OBJECTS; ++m) PACKED_SET(territory[2].materials, m, 0);
  PACKED_SET(territory[2].materials, FOOD, -50);
  PACKED_SET(territory[2].materials, WOOD, 40);
  PACKED_SET(player[kSeat].materials, CREDITS, 1000);

  RazeTerritory(kSeat, &territory[2]);

  const int food = PACKED_GET(territory[2].materials, FOOD);
  const int wood = PACKED_GET(territory[2].materials, WOOD);
  const int credits = PACKED_GET(player[kSeat].materials, CREDITS);
  EXPECT_EQ(food, -50) << "a debt is not paid off with a purchase";
  EXPECT_EQ(wood, 0);
  EXPECT_EQ(credits, 1000 + 40 * skirBuyPrice[WOOD]);
}

}  // namespace raze_sale_test
