// The computer player's per-turn steps: razing a territory with a large stock,
// and the tax descent of a race that sets local taxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "commands/executor_hooks.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "support/analysis_fixture.h"
#include "support/labour_fixture.h"

namespace review_computer_player_test {

constexpr int kSeat = kAnalysisSeat;  // owns territories 1 and 2
constexpr int kLocalTaxAbilityRow = 27;

struct Sale {
  int material, amount;
};
std::vector<Sale> sales;
int RecordSale(PLAYER*, int material, int amount, int) {
  sales.push_back({material, amount});
  return 1;
}

class ComputerPlayerTurnSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildAnalysisWorld();
    UseFixtureRatings();
    sales.clear();
  }
  void TearDown() override {
    RestoreAnalysisRatings();
    ResetExecutorHooks();
  }
};

// Razes territory 2 (empty, outgunned) holding `stock` food; the food sales offered, in order.
// The market takes each offer when `marketBuys`, else refuses it.
std::vector<int> FoodOffersOfRazing(int stock, bool marketBuys) {
  executorHooks.skirBlackResource = RecordSale;
  if (!marketBuys) {
    executorHooks.skirBlackResource = [](PLAYER* p, int m, int a, int t) {
      RecordSale(p, m, a, t);
      return 0;
    };
  }
  SetPeople(2, kSeat, 0, 100);
  territory[2].ai.eMaxTotalStr = 100;
  territory[2].ai.fDefenseStr = 10;
  PACKED_SET(territory[2].materials, FOOD, stock);
  RazeTerritory(kSeat, &territory[2]);
  std::vector<int> offers;
  for (const Sale& s : sales) {
    if (s.material == FOOD) offers.push_back(s.amount);
  }
  return offers;
}

// An empty territory the enemy outguns is cleared out: every stock of materials 1..10 goes to
// the black market, however large. One sale carries at most 16 bits, so a larger stock must
// still leave in full (in several sales), not stay behind.
TEST_F(ComputerPlayerTurnSteps, ARazedTerritorysLargeStockIsSoldInFull) {
  const std::vector<int> offers = FoodOffersOfRazing(40000, true);
  int sold = 0;
  for (int amount : offers) sold += amount;
  EXPECT_EQ(sold, -40000);
}

// A market that refuses a sale ends the selling of that material: the stock is not offered
// again and again.
TEST_F(ComputerPlayerTurnSteps, ARefusedSaleEndsTheSellingOfThatMaterial) {
  EXPECT_EQ(FoodOffersOfRazing(70000, false), std::vector<int>{-32767});
}

// A race that sets local taxes tries rates 5, 4, 3 and 2 and keeps the first at which every
// territory of its ring ends content (morale total 100 or more), lowering a discontent
// territory's local rate on the way.
TEST_F(ComputerPlayerTurnSteps, TaxesComeDownToTheFirstRateThatKeepsTheTerritoryContent) {
  ability[kLocalTaxAbilityRow][player[kSeat].race] = 1;
  // Morale total (the unclamped modifier sum) at an effective rate of 2 (no tax modifier); each case sets the base so the
  // total comes out at `atRateTwo`.
  const struct {
    int atRateTwo, rate, local;
  } cases[] = {
      {125, 5, 0},   // content even at 5 (110); no level above 5 to add
      {112, 5, -1},  // 97 at 5, relieved by one level: 102
      {102, 3, -1},  // 92 at 5 and 97 at 4 even with the relief; 102 at 3 with it
      {50, 2, -1},   // never content: the last try stands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atRateTwo);
    LinkMyTerritories(&player[kSeat], tLoop);
    tLoop[0].next = &tLoop[0];  // territory 1 alone decides
    player[kSeat].taxRate = 2;
    territory[1].localTax = 0;
    territory[1].morale = 60;
    CalcTerritoryMorale(&territory[1]);
    territory[1].morale = static_cast<int8_t>(60 + c.atRateTwo - mMods[MM_TOTAL]);
    CalcTerritoryMorale(&territory[1]);
    ASSERT_EQ(mMods[MM_TOTAL], c.atRateTwo);

    MaximizeAITaxes(kSeat);

    const int rate = player[kSeat].taxRate;
    const int local = territory[1].localTax;
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(local, c.local);
  }
}

// A finished, idle, switched-on building with an energy upkeep is switched off only when it could
// take workers at all: one that never holds any stays on.
TEST_F(ComputerPlayerTurnSteps, ABuildingThatTakesNoWorkersStaysOn) {
  int type = 0;
  for (int k = 1; k < TOTAL_BUILDINGS && type == 0; ++k) {
    if (k != HOSPITAL && buildingStats[k].maxLabor == 0 && buildingStats[k].energyUpkeep != 0) {
      type = k;
    }
  }
  if (type == 0) GTEST_SKIP() << "no building type uses energy without taking workers";
  tagBuilding* b = PlaceBuildingRecord(1, type, 7);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(MaxLabor(b), 0);
  tagBuilding* idle = PlaceBuildingRecord(1, FACTORY2, 0);
  ShutDownUselessBuildings(kSeat);
  EXPECT_NE(b->flags & BLDG_FLAG_ON, 0);
  EXPECT_EQ(idle->flags & BLDG_FLAG_ON, 0);
}

// A computer seat that has lost every territory still plays its whole turn through the game's
// own steps (analysis, jobs, taxes) and ends it; its empty ring holds no other seat's land.
TEST_F(ComputerPlayerTurnSteps, ASeatWithoutTerritoryPlaysAndEndsItsTurn) {
  numPlayers = 4;
  gameMaster = localHumanPlayer;
  player[3].controller = CONTROLLER_FIRST_COMPUTER;
  InitAIData(3);
  // Seat 0 played last, so a stale ring would still name its territories.
  LinkMyTerritories(&player[kSeat], tLoop);
  for (int p = 0; p < 3; ++p) player[p].turnFinished = 1;
  gameHooks.checkMessage = [] { return 0; };
  const uint32_t syncLo = MyRandLow();
  const uint32_t syncHi = MyRandHigh();

  EXPECT_EQ(RunComputerTurns(), 0);

  const int finished = player[3].turnFinished;
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(tLoop[0].t, nullptr);
  const int rate = player[3].taxRate;
  EXPECT_EQ(rate, 5);
  EXPECT_EQ(MyRandLow(), syncLo);
  EXPECT_EQ(MyRandHigh(), syncHi);
}

}  // namespace review_computer_player_test
