// Computer players' trade: topping stocks up from the black market, selling surpluses to it or
// to another seat, the price offered, and the answer to other seats' offers.
#include "ai/trade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/economy/black_market.h"
#include "engine/economy/buildings.h"
#include "engine/economy/materials.h"
#include "engine/game/random.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "support/fake_transport.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/local_draws.h"
#include "support/net_world_fixture.h"
#include "support/no_answer_endings.h"
#include "support/production_fixture.h"

namespace trade_test {
namespace {

constexpr int kSeat = 1;   // the computer that trades
constexpr int kOther = 2;  // another computer
constexpr int kCultureRow = 27;

void SetCulture(int t, int count) { PACKED_SET(territory[t].ai.nBuildings, CLASS_CULTURE, count); }

// Seat 1 (a computer) holds territories 1-3, seat 2 (a computer) territory 4 and seat 0 (the
// local human and master) territory 5, all land in a row, nobody living anywhere, so nothing is
// expected to come in or go out. Every seat knows transporters (transport is free) and has
// 1000 credits; territories 1, 4 and 5 hold 300 of every material, 2 and 3 none, so nothing is
// bought or sold until a test says otherwise. Seat 1's race trades only where there is culture: territories 1-3 have
// some. Territory 4 has finished housing; every feeling is 0.
class Trade : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureWorldOptions options;
    for (int owner : {kSeat, kSeat, kSeat, kOther, 0}) {
      options.territories.push_back({.terrain = 1, .owner = owner, .morale = 100});
    }
    BuildFixtureWorld(options);
    SeatPlayers(3);
    player[kSeat].controller = CONTROLLER_FIRST_COMPUTER;
    player[kOther].controller = CONTROLLER_FIRST_COMPUTER;
    localHumanPlayer = 0;
    gameMaster = 0;
    gameTurn = 24;
    ClearBuildingRecords();
    for (int t = 1; t <= 5; ++t) {
      ReadyTerritory(t, territory[t].owner, 0, 100);
      for (int m = FOOD; m <= ART_OBJECTS; ++m) SetStock(t, m, t == 2 || t == 3 ? 0 : 300);
    }
    for (int t = 1; t <= 3; ++t) SetCulture(t, 1);
    PlaceBuildingRecord(4, HOUSING, 0);
    FixupBuildingArray();
    for (int p = 0; p < 3; ++p) {
      SetCredits(p, 1000);
      technology[TRANSPORTERS].whoKnows = static_cast<int16_t>(technology[TRANSPORTERS].whoKnows | 1 << p);
    }
    ability[kCultureRow][player[kSeat].race] = 20;
    LinkMyTerritories(&player[kSeat], tLoop);
  }
  void TearDown() override { ResetExecutorHooks(); }

  // The first draw keeps the surplus for the black market (& 7 not 0).
  static void NoOfferFirst() {
    SeedWhere([] { return (LocalRand() & 7) != 0; });
  }
  // The first draw offers the surplus to a seat first and the next, % 100, is answer (the
  // buyer's decision in a local game).
  static void OfferFirst(int answer) {
    SeedWhere([answer] { return (LocalRand() & 7) == 0 && LocalRand() % 100 == answer; });
  }
};

// --- the supply and the wants ---------------------------------------------------------------

TEST_F(Trade, SupplyIsTheStockWhenNothingIsExpectedAndTheWantsAreGapsNeverBelowZero) {
  SetStock(1, FOOD, 80);
  SetStock(2, WOOD, 600);
  InitBuySell(kSeat);
  EXPECT_EQ(ai_supply[FOOD], 80);
  EXPECT_EQ(ai_supply[WOOD], 900);
  EXPECT_EQ(ai_supply[CREDITS], 1000);
  EXPECT_EQ(WantToBuy(FOOD, 100), 20);
  EXPECT_EQ(WantToBuy(WOOD, 100), 0);
  EXPECT_EQ(WantToSell(WOOD, 500), 400);
  EXPECT_EQ(WantToSell(FOOD, 500), 0);
  EXPECT_EQ(WantToSell(FOOD, 80), 0);
  InitBuySell(-1);
  EXPECT_EQ(ai_supply[CREDITS], 0);
}

// --- buying ---------------------------------------------------------------------------------

TEST_F(Trade, AComputerWith80FoodBuysTheMissing20At2CreditsEach) {
  SetStock(1, FOOD, 80);
  SetStock(2, FOOD, 0);
  SetStock(3, FOOD, 0);
  NoOfferFirst();
  TradeResources(kSeat);
  EXPECT_EQ(Credits(kSeat), 960);
  for (int m = WOOD; m <= ART_OBJECTS; ++m) EXPECT_EQ(Stock(1, m), 300) << "material " << m;
  EXPECT_EQ(Stock(1, FOOD) + Stock(2, FOOD) + Stock(3, FOOD), 100);
}

TEST_F(Trade, PurchasesKeep100CreditsBack) {
  struct Case {
    int credits, mat, want, bought;
  } const cases[] = {
      {130, FOOD, 20, 15},          // (130 - 100) / 2
      {1000, FOOD, 20, 20},         // the want, not the purse, limits
      {100, FOOD, 20, 0},           // nothing to spare
      {50, FOOD, 20, 0},            // in debt to the rule already
      {1000, ART_OBJECTS, 20, 7},   // (1000 - 100) / 125
      {1000, WOOD, 0, 0},           // nothing wanted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.credits << " credits, material " << c.mat);
    SetCredits(kSeat, c.credits);
    for (int t = 1; t <= 3; ++t) SetStock(t, c.mat, 0);
    InitBuySell(kSeat);
    EXPECT_EQ(GetResource(kSeat, c.mat, c.want), c.bought > 0 ? 1 : 0);
    EXPECT_EQ(Stock(1, c.mat) + Stock(2, c.mat) + Stock(3, c.mat), c.bought);
    EXPECT_EQ(Credits(kSeat), c.credits - c.bought * skirSellPrice[c.mat]);
  }
}

TEST_F(Trade, PurchasesGoToTheHappiestTerritoryFitToTradeTheLastOnTies) {
  territory[1].morale = 90;
  territory[2].morale = 100;
  territory[3].morale = 90;
  SetCulture(2, 0);  // the happiest has no culture, which this race needs
  InitBuySell(kSeat);
  ASSERT_EQ(GetResource(kSeat, FOOD, 10), 1);
  EXPECT_EQ(Stock(3, FOOD), 10);

  // A race that does not need culture trades from anywhere.
  ability[kCultureRow][player[kSeat].race] = 0;
  ASSERT_EQ(GetResource(kSeat, FOOD, 10), 1);
  EXPECT_EQ(Stock(2, FOOD), 10);

  // Nowhere fit: nothing is bought.
  ability[kCultureRow][player[kSeat].race] = 20;
  for (int t = 1; t <= 3; ++t) SetCulture(t, 0);
  EXPECT_EQ(GetResource(kSeat, FOOD, 10), 0);
  EXPECT_EQ(Credits(kSeat), 1000 - 2 * 20);
}

// --- selling to the black market --------------------------------------------------------------

TEST_F(Trade, AComputerWith700WoodSells200FromItsRichestContentedTerritory) {
  SetStock(1, WOOD, 300);
  SetStock(2, WOOD, 400);  // richer, but too unhappy to sell from
  SetStock(3, WOOD, 0);
  territory[2].morale = 79;
  NoOfferFirst();
  TradeResources(kSeat);
  EXPECT_EQ(Stock(1, WOOD), 100);
  EXPECT_EQ(Stock(2, WOOD), 400);
  EXPECT_EQ(Credits(kSeat), 1000 + 200 * skirBuyPrice[WOOD]);
}

TEST_F(Trade, ASaleIsHeldToTheSourcesStockAndNeedsAContentedFitTerritory) {
  SetStock(1, WOOD, 150);
  SetStock(2, WOOD, 150);  // the first of equals sells
  SetStock(3, WOOD, 400);
  SetCulture(3, 0);
  NoOfferFirst();
  InitBuySell(kSeat);
  ASSERT_EQ(SellExtraResource(kSeat, WOOD, WantToSell(WOOD, 500)), 1);
  EXPECT_EQ(Stock(1, WOOD), 0);
  EXPECT_EQ(Stock(2, WOOD), 150);
  EXPECT_EQ(Stock(3, WOOD), 400);

  for (int t = 1; t <= 3; ++t) territory[t].morale = 79;
  NoOfferFirst();
  EXPECT_EQ(SellExtraResource(kSeat, WOOD, 100), 0);
  EXPECT_EQ(SellExtraResource(kSeat, WOOD, 0), 0);
  EXPECT_EQ(Credits(kSeat), 1000 + 150 * skirBuyPrice[WOOD]);
}

TEST_F(Trade, OneTimeInEightTheSurplusIsOfferedToAnotherSeatFirst) {
  SetStock(1, WOOD, 700);
  SetStock(2, WOOD, 0);
  SetStock(3, WOOD, 0);
  SetStock(4, WOOD, 0);  // the buyer has none: it wants wood
  feelingsTowards[kOther][kSeat] = 50;
  feelingsTowards[kSeat][kOther] = 20;  // price 2, below the dealers' 3
  OfferFirst(0);
  InitBuySell(kSeat);
  ASSERT_EQ(SellExtraResource(kSeat, WOOD, 200), 1);
  const int price = OfferPrice(kSeat, kOther, WOOD, 0);
  EXPECT_EQ(Stock(1, WOOD), 500);
  EXPECT_EQ(Stock(4, WOOD), 200);
  EXPECT_EQ(Credits(kOther), 1000 - 200 * price);
  EXPECT_EQ(Credits(kSeat), 1000 + 200 * price);
  EXPECT_EQ(price, 2);
  EXPECT_EQ(feelingsTowards[kSeat][kOther], 24);
  EXPECT_EQ(feelingsTowards[kOther][kSeat], 50);
  EXPECT_EQ(negStatus[kSeat], NO_NEG);
  EXPECT_EQ(negStatus[kOther], NO_NEG);
}

TEST_F(Trade, ARefusedOfferFallsBackOnTheBlackMarket) {
  SetStock(1, WOOD, 700);
  SetStock(2, WOOD, 0);
  SetStock(3, WOOD, 0);
  feelingsTowards[kOther][kSeat] = -50;  // refuses whatever the draw
  OfferFirst(0);
  InitBuySell(kSeat);
  ASSERT_EQ(SellExtraResource(kSeat, WOOD, 200), 1);
  EXPECT_EQ(Stock(1, WOOD), 500);
  EXPECT_EQ(Stock(4, WOOD), 300);
  EXPECT_EQ(Credits(kOther), 1000);
  EXPECT_EQ(Credits(kSeat), 1000 + 200 * skirBuyPrice[WOOD]);
  EXPECT_EQ(feelingsTowards[kSeat][kOther], -4);
}

// --- the price offered ------------------------------------------------------------------------

TEST_F(Trade, ThePriceFallsFromTheDealersAskingPriceToTheirPayingPriceAsTheBuyerIsLiked) {
  for (int m = FOOD; m <= ART_OBJECTS; ++m) {
    SCOPED_TRACE(testing::Message() << "material " << m);
    feelingsTowards[kSeat][kOther] = 50;
    EXPECT_EQ(OfferPrice(kSeat, kOther, m, 0), skirBuyPrice[m]);
    EXPECT_EQ(OfferPrice(kSeat, kOther, m, 1), std::max(skirBuyPrice[m] - 1, 1));
    EXPECT_EQ(OfferPrice(kSeat, kOther, m, 200), 1);
    feelingsTowards[kSeat][kOther] = -10;
    EXPECT_EQ(OfferPrice(kSeat, kOther, m, 2), std::max(skirSellPrice[m] - 2, 1));
  }
  struct Case {
    int mat, feeling, cost, price;
  } const cases[] = {
      {ART_OBJECTS, 20, 0, 125 - 30 * 50 / 60},  // halfway: 100
      {ART_OBJECTS, 21, 3, 125 - 3 - 31 * 50 / 60},
      {ENDURIUM, 0, 1, 30 - 1 - 10 * 26 / 60},  // truncated: 25
      {ENDURIUM, 49, 0, 30 - 59 * 26 / 60},  // 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "material " << c.mat << " feeling " << c.feeling);
    feelingsTowards[kSeat][kOther] = c.feeling;
    EXPECT_EQ(OfferPrice(kSeat, kOther, c.mat, c.cost), c.price);
  }
}

// --- offering to another seat ---------------------------------------------------------------

TEST_F(Trade, TheOfferGoesToTheBestLikedSeatWithHousingThatIsNotAnEnemy) {
  // Seat 0's territory 5 gets housing too; the human accepts every offer.
  PlaceBuildingRecord(5, HOUSING, 0);
  FixupBuildingArray();
  executorHooks.sellToPlayer = [](tagTer*, tagTer*, int, int, int) { return 1; };
  struct Case {
    const char* name;
    int feelingTo0, feelingTo2, war, expectedTer;
  } const cases[] = {
      {"the better liked", 10, 5, 0, 5},
      {"equal feelings: the later territory", 5, 5, 0, 5},
      {"the better liked seat 2", 5, 10, 0, 4},
      {"not while at war with it", 5, 10, 1 << kOther, 5},
      {"nobody liked enough", -11, -11, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStock(1, ENDURIUM, 700);
    SetStock(4, ENDURIUM, 0);
    SetStock(5, ENDURIUM, 0);
    SetCredits(0, 100000);
    SetCredits(kOther, 100000);
    feelingsTowards[kSeat][0] = c.feelingTo0;
    feelingsTowards[kSeat][kOther] = c.feelingTo2;
    feelingsTowards[kOther][kSeat] = 50;
    atWarWith[kSeat] = c.war;
    NextDraws({0});
    EXPECT_EQ(SellToOpponent(kSeat, ENDURIUM, 200), c.expectedTer != 0 ? 1 : 0);
    EXPECT_EQ(Stock(4, ENDURIUM), c.expectedTer == 4 ? 200 : 0);
    EXPECT_EQ(Stock(5, ENDURIUM), c.expectedTer == 5 ? 200 : 0);
  }
}

TEST_F(Trade, NoOfferWithoutHousingControllerCreditsOrSomethingToSell) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } const cases[] = {
      {"the buyer has no housing", [] { ClearBuildingRecords(); }},
      {"the buyer's seat has nobody playing it",
       [] { player[kOther].controller = CONTROLLER_EMPTY; }},
      {"the buyer cannot pay", [] { SetCredits(kOther, 200 * 3 - 1); }},
      {"nothing to sell", [] { SetStock(1, WOOD, 0); }},
      {"the seller is negotiating already", [] { negStatus[kSeat] = REJECT_NEG; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetStock(1, WOOD, 200);
    SetStock(2, WOOD, 0);
    SetStock(3, WOOD, 0);
    feelingsTowards[kSeat][kOther] = -10;  // price 3 at free transport
    feelingsTowards[kOther][kSeat] = 50;
    SetCredits(kOther, 600);
    c.arrange();
    NextDraws({0});
    const uint32_t before = LocalRandState();
    EXPECT_EQ(SellToOpponent(kSeat, WOOD, 200), 0);
    EXPECT_EQ(LocalRandState(), before) << "nobody was asked";
    EXPECT_EQ(feelingsTowards[kSeat][kOther], -10);
    EXPECT_EQ(Stock(4, WOOD), 300);
    negStatus[kSeat] = NO_NEG;
  }
}

int Accept(tagTer*, tagTer*, int, int, int) { return 1; }
int Refuse(tagTer*, tagTer*, int, int, int) { return 0; }

TEST_F(Trade, TheAnswerMovesFeelingsAndEndsTheNegotiation) {
  struct Case {
    const char* name;
    int answer;  // the human buyer's dialog: 1 accepts
    bool busy;
    int feeling, sold;
  } const cases[] = {
      {"accepted", 1, false, 4, 200},
      {"refused", 0, false, -4, 0},
      {"the buyer was busy", 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ClearBuildingRecords();  // only the human's territory 5 has housing
    PlaceBuildingRecord(5, HOUSING, 0);
    FixupBuildingArray();
    executorHooks.sellToPlayer = c.answer != 0 ? Accept : Refuse;
    feelingsTowards[kSeat][0] = 0;
    negStatus[0] = c.busy ? PROPOSE_NEG : NO_NEG;
    SetStock(1, WOOD, 700);
    SetStock(5, WOOD, 0);
    EXPECT_EQ(SellToOpponent(kSeat, WOOD, 200), c.sold > 0 ? 1 : 0);
    EXPECT_EQ(Stock(5, WOOD), c.sold);
    EXPECT_EQ(feelingsTowards[kSeat][0], c.feeling);
    EXPECT_EQ(negStatus[kSeat], NO_NEG);
  }
}

TEST_F(Trade, AfterTheAnswerTheSupplyIsTheSellersAgain) {
  // The buyer's answer fills the supply for the buyer; the seller's turn goes on with its own.
  SetStock(1, WOOD, 700);
  SetStock(2, WOOD, 0);
  SetStock(3, WOOD, 0);
  SetStock(4, WOOD, 0);
  SetCredits(kOther, 5000);
  feelingsTowards[kOther][kSeat] = -50;  // refuses
  InitBuySell(kSeat);
  NextDraws({0});
  EXPECT_EQ(SellToOpponent(kSeat, WOOD, 200), 0);
  EXPECT_EQ(ai_supply[WOOD], 700);
  EXPECT_EQ(ai_supply[CREDITS], 1000);
}

// --- answering another seat's offer -----------------------------------------------------------

TEST_F(Trade, AnOfferAtTheDealersAskingPriceOrAboveIsAlwaysRefused) {
  for (int t = 1; t <= 3; ++t) SetStock(t, FOOD, 0);  // the computer wants food badly
  feelingsTowards[kSeat][kOther] = 50;
  SetCredits(kSeat, 100000);
  for (int m = FOOD; m <= ART_OBJECTS; ++m) {
    for (int over : {0, 1, 40}) {
      SCOPED_TRACE(testing::Message() << "material " << m << " price " << skirSellPrice[m] + over);
      for (int t = 1; t <= 3; ++t) SetStock(t, m, 0);
      EXPECT_EQ(ChanceOf([&] {
                  feelingsTowards[kSeat][kOther] = 50;
                  return ComputerAnswerToSale(&territory[4], &territory[1], m, 10,
                                              skirSellPrice[m] + over);
                }),
                0);
    }
  }
  // One below is accepted when the draw allows: the boundary is the price itself.
  NextDraws({0});
  EXPECT_EQ(ComputerAnswerToSale(&territory[4], &territory[1], FOOD, 10, skirSellPrice[FOOD] - 1), 1);
}

TEST_F(Trade, TheChanceOfAcceptingFollowsNeedFeelingAndPrice) {
  struct Case {
    const char* name;
    int stock, feeling, war, price, chance;
  } const cases[] = {
      // want 100 - 0: +50; feeling 0: +8; (3 - 2) * 10
      {"wanted, a unit below the dealers", 0, 0, 0, 2, 68},
      {"neither wanted nor surplus", 300, 0, 0, 2, 18},
      {"a surplus", 700, 0, 0, 2, 0},           // -50 + 8 + 10
      {"well liked and cheap", 300, 50, 0, 1, 70},  // 0 + 50 + 20
      {"the least liked still asked", 0, -10, 0, 2, 60},  // 50 + 0 + 10
      {"feeling's share truncates", 0, -7, 0, 2, 62},      // 50 + 150 / 60 + 10
      {"too disliked", 0, -11, 0, 1, 0},
      {"at war", 0, 50, 1 << kOther, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int t = 1; t <= 3; ++t) SetStock(t, WOOD, 0);
    SetStock(1, WOOD, c.stock);
    atWarWith[kSeat] = c.war;
    EXPECT_EQ(ChanceOf([&] {
                feelingsTowards[kSeat][kOther] = c.feeling;  // each answer moves it
                return ComputerAnswerToSale(&territory[4], &territory[1], WOOD, 10, c.price);
              }),
              c.chance);
  }
}

TEST_F(Trade, FeelingsAfterAnAnswer) {
  for (int t = 1; t <= 3; ++t) SetStock(t, FOOD, 0);
  struct Case {
    const char* name;
    std::vector<int> draws;
    int price, accepted, feeling;
  } const cases[] = {
      {"accepted", {0}, 1, 1, 4},
      {"refused, odd second draw", {99, 1}, 1, 0, -4},
      {"refused, even second draw", {99, 0}, 1, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feelingsTowards[kSeat][kOther] = 0;
    SeedWhere([&c] {
      return LocalRand() % 100 == c.draws[0] &&
             (c.draws.size() < 2 || (LocalRand() & 1) == c.draws[1]);
    });
    EXPECT_EQ(ComputerAnswerToSale(&territory[4], &territory[1], FOOD, 10, c.price), c.accepted);
    EXPECT_EQ(feelingsTowards[kSeat][kOther], c.feeling);
  }
}

TEST_F(Trade, RefusedWithoutAnyChangeWhenTheBuyerCannotOrMayNotAnswer) {
  struct Case {
    const char* name;
    int buyerTer, mat, amount, price, credits;
  } const cases[] = {
      {"the buyer is human", 5, FOOD, 10, 1, 100000},
      {"credits would fall to 100", 1, FOOD, 450, 2, 1000},  // 1000 - 900 = 100
      {"a material outside the table", 1, 11, 10, 1, 100000},
      {"credits are not a material to sell", 1, CREDITS, 10, 1, 100000},
      {"a negative amount", 1, FOOD, -10, 1, 100000},
      {"a negative price", 1, FOOD, 10, -1, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int t = 1; t <= 3; ++t) SetStock(t, FOOD, 0);
    feelingsTowards[kSeat][kOther] = 50;
    feelingsTowards[0][kOther] = 50;
    SetCredits(kSeat, c.credits);
    SetCredits(0, c.credits);
    const uint32_t before = LocalRandState();
    EXPECT_EQ(ComputerAnswerToSale(&territory[4], &territory[c.buyerTer], c.mat, c.amount, c.price), 0);
    EXPECT_EQ(LocalRandState(), before);
    EXPECT_EQ(feelingsTowards[kSeat][kOther], 50);
    EXPECT_EQ(feelingsTowards[0][kOther], 50);
  }
  EXPECT_EQ(ComputerAnswerToSale(nullptr, &territory[1], FOOD, 10, 1), 0);
  EXPECT_EQ(ComputerAnswerToSale(&territory[4], nullptr, FOOD, 10, 1), 0);
}

TEST_F(Trade, TheSaleOfferCommandAsksTheComputerBuyer) {
  // A human's offer to a computer through the command layer: the computer's answer decides it.
  for (int t = 1; t <= 3; ++t) SetStock(t, FOOD, 0);
  feelingsTowards[kSeat][0] = 50;
  SetStock(5, FOOD, 300);
  negStatus[0] = PROPOSE_NEG;
  NextDraws({0});
  SendOfferSale(&territory[5], &territory[1], FOOD, 10, 1);
  EXPECT_EQ(negStatus[0], ACCEPT_NEG);
  EXPECT_EQ(negStatus[kSeat], NO_NEG);

  negStatus[0] = PROPOSE_NEG;
  SendOfferSale(&territory[5], &territory[1], FOOD, 10, skirSellPrice[FOOD]);
  EXPECT_EQ(negStatus[0], REJECT_NEG);
}

}  // namespace

// --- the wait in a network game ------------------------------------------------------------------

namespace sale_wait {

constexpr int kSetNegStatus = 40;
constexpr int kStandardChat = 14;
constexpr int kSeller = 2;    // a computer on the master's machine, holding territory 5
constexpr int kBuyer = 1;     // a human at another machine, holding territory 2 (with housing)
constexpr int kSource = 5;

// Seat 0 is the master here. Seat 2 likes seat 1 and dislikes seat 0, so its offer goes to
// seat 1. The transport must be installed between BuildNetWorld and JoinAndOffer.
void JoinAndOffer() {
  JoinNetGame(0);
  playerRefs[kBuyer] = SeatPeer(kBuyer);
  player[kSeller].controller = CONTROLLER_FIRST_COMPUTER;
  territory[kSource].owner = kSeller;
  PACKED_SET(territory[kSource].materials, ENDURIUM, 700);
  feelingsTowards[kSeller][kBuyer] = 40;
  feelingsTowards[kSeller][0] = -50;
}

int Endurium(int t) { return PACKED_GET(territory[t].materials, ENDURIUM); }

TEST(SaleWait, TheRemoteAnswerEndsTheWait) {
  BuildNetWorld();
  FakeTransport fake(true);
  JoinAndOffer();
  const int before = Endurium(2);
  fake.AwaitSend();
  fake.AwaitSend();
  fake.QueueGeneric(SeatPeer(kBuyer), false, kSetNegStatus,
                    C_GENERIC{kBuyer, kSeller, ACCEPT_NEG, 0, 0, 0});
  int sold = -1;
  EXPECT_NO_THROW(sold = SellToOpponent(kSeller, ENDURIUM, 20));
  EXPECT_EQ(sold, 1);
  EXPECT_EQ(Endurium(kSource), 680);
  EXPECT_EQ(Endurium(2), before + 20);
  EXPECT_EQ(negStatus[kSeller], NO_NEG);
  EXPECT_EQ(feelingsTowards[kSeller][kBuyer], 44);
  ResetExecutorHooks();
}

// Whatever a command received during the wait does to the game, the wait ends without an answer
// once none can come, and nothing is sold.
TEST(SaleWait, EndsWithoutAnAnswerWhenNoneCanCome) {
  for (const NoAnswerEnding& ending : kNoAnswerEndings) {
    SCOPED_TRACE(ending.name);
    BuildNetWorld();
    FakeTransport fake(true);
    JoinAndOffer();
    const int before = Endurium(2);
    EndOnChat(ending, kBuyer);
    fake.AwaitSend();
    fake.AwaitSend();
    fake.QueueGeneric(SeatPeer(kBuyer), false, kStandardChat, C_GENERIC{1, 1, 0, 0, 0, 0});
    int sold = -1;
    EXPECT_NO_THROW(sold = SellToOpponent(kSeller, ENDURIUM, 20));
    EXPECT_EQ(sold, 0);
    EXPECT_EQ(Endurium(kSource), 700);
    EXPECT_EQ(Endurium(2), before);
    EXPECT_EQ(negStatus[kSeller], NO_NEG);
    EXPECT_EQ(feelingsTowards[kSeller][kBuyer], 36);
    ResetExecutorHooks();
  }
}

}  // namespace sale_wait

}  // namespace trade_test
