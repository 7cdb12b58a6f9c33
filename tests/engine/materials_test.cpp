/*
 * Checks how materials and credits move between territories: what a price takes, what a shipment
 * costs by route, what may be bought, and what is logged. Most tests lay out a tiny planet with
 * Build, set stocks and credits directly in the global records, call one engine function and read
 * the same records back. The random tests draw whole states through RandomState instead, and
 * compare state images or a second route search. Engine state is global, so a case starts from a
 * fresh build and takes its image only after its setup is complete.
 */
#include "engine/economy/materials.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "screens/event_log.h"
#include "support/fixture_world.h"
#include "support/game_state_reset.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"

namespace materials_test {

constexpr int kNobody = -1;
constexpr int8_t kNoContinent = -1;  // 255 as stored

// A territory's number is its place in the chain passed to Build, counted from 1, so the first
// Land of a list is territory 1. Unless a test names another continent, all land shares continent
// 0 and moving over it is no crossing.
FixtureTerritory Land(int owner, int continent = 0) {
  FixtureTerritory t;
  t.owner = owner;
  t.continent = continent;
  t.population = 500;
  return t;
}

// Terrain 0 is what makes this sea. No owner is set here, and the route tests expect a path across
// it to be level 2, the same as a path through another continent.
FixtureTerritory Sea() {
  FixtureTerritory t;
  t.terrain = 0;
  t.continent = kNoContinent;
  return t;
}

// The debug receiver is a plain function pointer and can capture nothing, so the texts it collects
// live outside the fixture. Build empties the list, or one test would see another's messages.
std::vector<std::string> debugTexts;
void CollectDebug(const char* text) { debugTexts.emplace_back(text); }

class MaterialsTest : public ::testing::Test {
 protected:
  // A chain of territories; seat p plays race p (seat 2 is Human) with the standard abilities,
  // seat 0 is the local human, and pacts are allowed.
  void Build(const std::vector<FixtureTerritory>& chain) {
    // Many tests call Build once per case, so it must wipe what the previous case left: learned
    // technologies, pacts, stocks, and the worldGen switch that turns prices off. The seats are
    // filled in after the world is laid out, and races and abilityType are set before
    // InitAbilities runs.
    ResetGameState();
    FixtureWorldOptions options;
    options.territories = chain;
    BuildFixtureWorld(options);
    numPlayers = NUM_SEATS;
    for (int p = 0; p < NUM_SEATS; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].race = static_cast<int8_t>(p);
      // Only seat 0 is a local human, which the refusal test needs: a message box is expected for
      // its territory and none for seat 1's.
      player[p].controller = p == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_FIRST_COMPUTER;
    }
    localHumanPlayer = 0;
    human = &player[0];
    allowAlliances = 1;
    abilityType = STANDARD_ABILITY;
    InitAbilities();
    events.clear();
    // Build installs this recorder each time, so a test that wants its own hook must set it after
    // Build. Pointer arguments are kept as bare numbers; they may be compared with addresses, but
    // text behind them may be gone by the time the test looks.
    gameHooks.logEvent = [this](int seat, int event, intptr_t a, intptr_t b, intptr_t c,
                                intptr_t d, intptr_t x1, intptr_t x2) {
      events.push_back(LoggedEvent{seat, event, a, b, c, d, x1, x2});
    };
    debugTexts.clear();
    SetDebugReceiver(&CollectDebug);
  }

  // No range check, on purpose: tests also pass numbers beyond the chain to see that the engine
  // refuses them.
  static tagTer* T(int n) { return &territory[n]; }
  // Amounts are read and written through the PACKED macros because these arrays sit in packed
  // records, where an element may not be aligned for a direct access.
  static int32_t Stock(int n, int m) { return PACKED_GET(territory[n].materials, m); }
  static void SetStock(int n, int m, int v) { PACKED_SET(territory[n].materials, m, v); }
  static int32_t Credits(int seat) { return PACKED_GET(player[seat].materials, CREDITS); }
  static void SetCredits(int seat, int v) { PACKED_SET(player[seat].materials, CREDITS, v); }
  static void SetNeed(int n, int m, int v) { PACKED_SET(territory[n].need, m, v); }
  // Adds one bit per seat and keeps the others: for seat 2 the bit is 1 << 2, which is 4. The cast
  // narrows the int result back to the 16-bit field.
  static void Learn(int seat, int tech) {
    technology[tech].whoKnows = static_cast<int16_t>(technology[tech].whoKnows | (1 << seat));
  }
  // Materials that are not listed stay 0 and so cost nothing. A tech of 0 means no technology is
  // required.
  static COST Price(std::initializer_list<std::pair<int, int>> materials, int tech = 0) {
    COST cost{};
    for (auto [m, amount] : materials) cost.materials[m] = amount;
    cost.tech = tech;
    return cost;
  }
  // Returns copies in the order they were logged, so the result stays valid after events is
  // cleared.
  std::vector<LoggedEvent> EventsOf(int event) const {
    std::vector<LoggedEvent> out;
    for (const LoggedEvent& e : events) {
      if (e.event == event) out.push_back(e);
    }
    return out;
  }

  std::vector<LoggedEvent> events;
};

// --- metals ---------------------------------------------------------------------------------------

TEST_F(MaterialsTest, MetalPricesTakeTheValuableMetalsFirstUnlessTheyWouldOverpay) {
  // A metal price is stated in iron value: triidium counts 10, endurium and steel 5 each, iron 1.
  // A dearer metal is taken while it fits into what is still owed, and overpaying is the last
  // resort, when the cheaper metals cannot cover the rest.
  struct Case {
    int price;
    int triidium, endurium, steel, iron;  // in the territory
    int takeTriidium, takeEndurium, takeSteel, takeIron;
    int code;
  };
  // First row: 2 triidium pay 20 of 30 and 10 iron the rest. In the fifth, endurium and steel pay
  // 5 each, leaving 2 of 12 for iron. In the last, 10 + 5 falls short of 30; the metals found are
  // still taken, and the code carries the bit of iron, the material the price names.
  const std::vector<Case> cases = {
      {30, 2, 0, 0, 15, 2, 0, 0, 10, 0},
      {3, 1, 0, 0, 10, 0, 0, 0, 3, 0},   // the triidium is passed over
      {15, 2, 0, 0, 10, 1, 0, 0, 5, 0},  // one triidium, then the second is worth too much
      {3, 1, 0, 0, 2, 1, 0, 0, 0, 0},    // nothing cheaper covers it: the triidium overpays
      {12, 0, 1, 1, 5, 0, 1, 1, 2, 0},
      {30, 1, 0, 0, 5, 1, 0, 0, 5, 1 << IRON},  // 15 of 30 found
  };
  for (const Case& c : cases) {
    Build({Land(0)});
    SetStock(1, TRIIDIUM, c.triidium);
    SetStock(1, ENDURIUM, c.endurium);
    SetStock(1, STEEL, c.steel);
    SetStock(1, IRON, c.iron);
    const COST cost = Price({{IRON, c.price}});
    int32_t dst[TOTAL_MATERIALS] = {};
    EXPECT_EQ(CollectRequiredResources(T(1), &cost, dst), c.code) << c.price;
    EXPECT_EQ(dst[TRIIDIUM], c.takeTriidium) << c.price;
    EXPECT_EQ(dst[ENDURIUM], c.takeEndurium) << c.price;
    EXPECT_EQ(dst[STEEL], c.takeSteel) << c.price;
    EXPECT_EQ(dst[IRON], c.takeIron) << c.price;
    EXPECT_EQ(Stock(1, TRIIDIUM), c.triidium - c.takeTriidium);
    EXPECT_EQ(Stock(1, IRON), c.iron - c.takeIron);
  }
  // One each of iron, steel, endurium and triidium, so this pins the value of every metal at once,
  // 21 in all. The four entries before them are not metals.
  const int32_t mixed[TOTAL_MATERIALS] = {0, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(CalcCollectedMetals(mixed), 1 + 5 + 5 + 10);
}

TEST_F(MaterialsTest, WhatADestinationAlreadyHoldsCountsTowardThePrice) {
  Build({Land(0)});
  SetStock(1, IRON, 50);
  SetStock(1, FOOD, 50);
  const COST cost = Price({{IRON, 30}, {FOOD, 20}});
  // Only the gap is collected. Food needs 20 - 15 = 5 more; the 2 triidium already cover 20 of the
  // 30 iron, so 10 iron are taken and the triidium stay as they are.
  int32_t dst[TOTAL_MATERIALS] = {0, 15, 0, 0, 0, 0, 0, 2};  // 15 food, 2 triidium (20 iron)
  EXPECT_EQ(CollectRequiredResources(T(1), &cost, dst), 0);
  EXPECT_EQ(dst[FOOD], 20);
  EXPECT_EQ(dst[IRON], 10);
  EXPECT_EQ(Stock(1, FOOD), 45);
  EXPECT_EQ(Stock(1, IRON), 40);
}

// --- routes and their price -------------------------------------------------------------------------

TEST_F(MaterialsTest, CostForPathByLevelTechnologyAndRace) {
  struct Case {
    int seat;  // seat 2 plays the Humans
    int tech;
    int costs[4];
  };
  // The base price is 2 plus the level. Humans pay 1 less at each level, hoverways save 1 at level
  // 0 only, and transporters make every level free. A Human with hoverways gets 2 - 1 - 1 = 0 on
  // own land.
  const std::vector<Case> cases = {
      {0, NO_TECH, {2, 3, 4, 5}},
      {0, HOVERWAY, {1, 3, 4, 5}},
      {0, TRANSPORTERS, {0, 0, 0, 0}},
      {2, NO_TECH, {1, 2, 3, 4}},
      {2, HOVERWAY, {0, 2, 3, 4}},  // never below 0
      {2, TRANSPORTERS, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Build({Land(0)});
    if (c.tech != NO_TECH) Learn(c.seat, c.tech);
    for (int level = 0; level < 4; ++level) {
      EXPECT_EQ(CostForPath(level, c.seat), c.costs[level])
          << "seat " << c.seat << " tech " << c.tech << " level " << level;
    }
  }
}

// The level is set by the worst step the best route must take, not by its length. Entering the
// destination is judged more mildly than passing through: a stranger's land is level 3 on the way
// but level 1 as the goal.
TEST_F(MaterialsTest, RouteLevelIsTheFewestKindsOfTerritoryCrossed) {
  struct Case {
    const char* what;
    std::vector<FixtureTerritory> chain;  // goods go from 1 to the last, for seat 0
    bool pact;                            // seat 0 and seat 1 hold a military pact
    int level;
  };
  const std::vector<Case> cases = {
      {"own land", {Land(0), Land(0), Land(0)}, false, 0},
      {"through nobody's land", {Land(0), Land(kNobody), Land(0)}, false, 1},
      {"through an ally", {Land(0), Land(1), Land(0)}, true, 1},
      {"onto another continent", {Land(0), Land(0, 1), Land(0, 1)}, false, 2},
      {"across the sea", {Land(0), Sea(), Land(0)}, false, 2},
      {"through a stranger", {Land(0), Land(1), Land(0)}, false, 3},
      {"to a stranger next door", {Land(0), Land(1)}, false, 1},
      {"to own land over a strait", {Land(0), Land(0, 1)}, false, 1},
  };
  for (const Case& c : cases) {
    Build(c.chain);
    if (c.pact) {
      // MakePact must succeed, or the ally row would quietly become the stranger row and expect
      // the wrong level.
      ASSERT_EQ(MakePact(0, 1, ALLIANCE_MILITARY), 1);
    }
    const int last = static_cast<int>(c.chain.size());
    EXPECT_EQ(FindTransportPath(T(1), T(last), 0), c.level) << c.what;
    // The overhead is found without naming a seat, so it must come from the owner of the source
    // territory, here seat 0. Comparing with CostForPath ties the two functions together instead
    // of repeating the prices.
    EXPECT_EQ(CalcTransferOverhead(T(1), T(last)), CostForPath(c.level, 0)) << c.what;
  }
  Build({Land(kNobody), Land(0)});
  EXPECT_EQ(CalcTransferOverhead(T(1), T(2)), 0) << "nobody pays for an unowned source";
}

// --- collection along routes ------------------------------------------------------------------------

TEST_F(MaterialsTest, ShippingIsBoundBySurplusCreditsAndStorage) {
  // The amount shipped is the smallest of four limits: the amount asked, the supplier's stock
  // above its own need, the free storage at the destination, and what the credits pay for at the
  // route's price.
  struct Case {
    const char* what;
    int credits;
    bool transporters;
    int supplierStock, supplierNeed, destinationStock, amount;
    int shipped, paid;
    bool blockade;  // supplies exist but the credits do not reach them
  };
  // Territory 2 supplies territory 1 over own land: 2 credits a unit, 0 with transporters.
  const std::vector<Case> cases = {
      {"plenty", 1000, false, 100, 0, 0, 30, 30, 60, false},
      {"credits for 5 units", 11, false, 100, 0, 0, 30, 5, 10, true},
      {"only the surplus", 1000, false, 100, 80, 0, 30, 20, 40, false},
      {"a supplier that needs all it has", 1000, false, 100, 100, 0, 30, 0, 0, false},
      {"storage full but 4", 1000, false, 100, 0, MAX_MATERIAL_STOCK - 4, 30, 4, 8, false},
      {"no credits", 0, false, 100, 0, 0, 30, 0, 0, true},
      {"no credits, free route", 0, true, 100, 0, 0, 30, 0, 0, false},
      {"free route, few credits", 1, true, 100, 0, 0, 30, 30, 0, false},
      {"free route, surplus bound", 1, true, 100, 75, 0, 30, 25, 0, false},
      {"free route, storage bound", 1, true, 100, 0, MAX_MATERIAL_STOCK - 7, 30, 7, 0, false},
  };
  for (const Case& c : cases) {
    Build({Land(0), Land(0)});
    if (c.transporters) Learn(0, TRANSPORTERS);
    SetCredits(0, c.credits);
    SetStock(2, FOOD, c.supplierStock);
    SetNeed(2, FOOD, c.supplierNeed);
    SetStock(1, FOOD, c.destinationStock);
    // Started at -1, a value no row expects, so a call that fails to write its outputs is noticed.
    int left = -1;
    int cost = -1;
    const int result = CollectMaterial(T(1), 0, FOOD, c.amount, 1, &left, &cost);
    EXPECT_EQ(Stock(1, FOOD), c.destinationStock + c.shipped) << c.what;
    EXPECT_EQ(Stock(2, FOOD), c.supplierStock - c.shipped) << c.what;
    EXPECT_EQ(left, c.amount - c.shipped) << c.what;
    EXPECT_EQ(cost, c.paid) << c.what;
    // The return value is the cost only when the whole amount arrived; otherwise it is -1, though
    // units that did ship stay shipped and paid for. A caller learns about a partial delivery from
    // left and cost.
    EXPECT_EQ(result, c.shipped == c.amount ? c.paid : -1) << c.what;
    EXPECT_EQ(Credits(0), c.credits - c.paid) << c.what;
    // A blockade is reported only when credits are the limit. Running out of surplus or of storage
    // is no blockade, so those rows expect no event.
    EXPECT_EQ(EventsOf(E_BLOCKADE).size(), c.blockade ? 1u : 0u) << c.what;
  }
}

TEST_F(MaterialsTest, TheFirstSupplierInNumberOrderWithAnAffordableRouteShips) {
  // 3 wants food. 1 has food behind a stranger's land (2): that route is never searched. 5 and
  // 6 have food over the sea, on another continent (level 2, 4 credits a unit).
  Build({Land(0), Land(1), Land(0), Sea(), Land(0, 1), Land(0, 1)});
  SetStock(1, FOOD, 50);
  SetStock(5, FOOD, 10);
  SetStock(6, FOOD, 50);
  SetCredits(0, 1000);
  int left = 0;
  int cost = 0;
  // Territory 5 gives all of its 10 units and 6 the remaining 5, so one call can draw on several
  // suppliers and leaves one shipment line for each.
  EXPECT_EQ(CollectMaterial(T(3), 0, FOOD, 15, 1, &left, &cost), 15 * 4);
  EXPECT_EQ(Stock(1, FOOD), 50) << "behind a stranger's land";
  EXPECT_EQ(Stock(5, FOOD), 0) << "first in number order";
  EXPECT_EQ(Stock(6, FOOD), 45) << "then the next";
  ASSERT_EQ(numShipments, 2);
  EXPECT_EQ(shipment[0].src, 5);
  EXPECT_EQ(shipment[0].amount, 10);
  EXPECT_EQ(shipment[0].cost, 40);
  EXPECT_EQ(shipment[1].src, 6);

  // Credits for the sea route but not 4 a unit any more: 3 credits stop it; no supplier is
  // affordable, and the owner hears of the blockade because food exists.
  SetCredits(0, 3);
  // Territory 6 still holds 45 food, but one unit costs 4 and there are only 3 credits. Nothing
  // ships and all 5 units remain wanted.
  EXPECT_EQ(CollectMaterial(T(3), 0, FOOD, 5, 1, &left, &cost), -1);
  EXPECT_EQ(left, 5);
  ASSERT_EQ(EventsOf(E_BLOCKADE).size(), 1u);
  const LoggedEvent blockade = EventsOf(E_BLOCKADE)[0];
  EXPECT_EQ(blockade.seat, 0);
  EXPECT_EQ(blockade.a, reinterpret_cast<intptr_t>(T(3)));
  EXPECT_STREQ(reinterpret_cast<const char*>(blockade.b), "food");
  EXPECT_EQ(blockade.c, 3);
  EXPECT_EQ(blockade.d, FOOD);

  // Nothing anywhere: no blockade to report.
  events.clear();
  EXPECT_EQ(CollectMaterial(T(3), 0, WOOD, 5, 1, &left, &cost), -1);
  EXPECT_TRUE(EventsOf(E_BLOCKADE).empty());
}

// The last argument chooses between an estimate, which returns the credits the import would cost,
// and the real import, which returns 0 on success. Both return -1 when the value cannot be
// reached.
TEST_F(MaterialsTest, MetalsAreImportedMostValuableFirst) {
  Build({Land(0), Land(0)});
  SetCredits(0, 1000);
  SetStock(2, TRIIDIUM, 1);
  SetStock(2, STEEL, 3);
  SetStock(2, IRON, 100);
  // 27 of metal value: 1 triidium (10), then 4 steel wanted, 3 found (15), then 2 iron.
  EXPECT_EQ(ImportMetals(T(1), 27, 0), (1 + 3 + 2) * 2) << "the estimate";
  EXPECT_EQ(Stock(2, STEEL), 3) << "an estimate moves nothing";
  EXPECT_EQ(ImportMetals(T(1), 27, 1), 0);
  EXPECT_EQ(Stock(1, TRIIDIUM), 1);
  EXPECT_EQ(Stock(1, STEEL), 3);
  EXPECT_EQ(Stock(1, IRON), 2);
  EXPECT_EQ(Credits(0), 1000 - 12);
  EXPECT_EQ(ImportMetals(T(1), 200, 1), -1) << "98 iron is all that is left";
}

// Surplus and credits are ample, so the final stocks do not depend on the order of the rounds.
// Food moves 25 units to territory 1 and 10 to territory 3. Energy is bound by surplus: territory
// 1 holds 30 and needs 10, so territory 2 gets 20 of the 40 it wants.
TEST_F(MaterialsTest, LogisticsFillsEveryNeedInRoundsOfTen) {
  Build({Land(0), Land(0), Land(0)});
  SetCredits(0, 1000);
  SetNeed(1, FOOD, 25);
  SetNeed(3, FOOD, 12);
  SetStock(3, FOOD, 2);
  SetStock(2, FOOD, 100);
  SetNeed(2, ENERGY, 40);
  SetStock(1, ENERGY, 30);  // 1 keeps what it needs, not more
  SetNeed(1, ENERGY, 10);
  DistributeWantedMaterials();
  EXPECT_EQ(Stock(1, FOOD), 25);
  EXPECT_EQ(Stock(3, FOOD), 12);
  EXPECT_EQ(Stock(2, FOOD), 100 - 25 - 10);
  EXPECT_EQ(Stock(2, ENERGY), 20);
  EXPECT_EQ(Stock(1, ENERGY), 10);
  EXPECT_EQ(Credits(0), 1000 - 2 * (25 + 10 + 20));
}

// --- affordability ---------------------------------------------------------------------------------

TEST_F(MaterialsTest, CanAffordNamesWhatIsMissing) {
  struct Case {
    const char* what;
    int credits;
    int localFood, elsewhereFood;  // in territory 1, in territory 2 (2 credits a unit)
    bool knowsCloning;
    COST cost;
    int code;
  };
  const COST food20 = Price({{CREDITS, 10}, {FOOD, 20}});
  const COST clone = Price({{CREDITS, 10}}, CLONING);
  // The code is a set of bits, one per missing material; credits are material 0 and so appear as
  // 1. Ten of the 20 food must be shipped at 2 a unit, so price and shipping need 10 + 20 = 30
  // credits. At 29 the price alone is covered and AFFORD_NO_IMPORT joins the credits bit; at 5 not
  // even the price is, and the bit stands alone.
  const std::vector<Case> cases = {
      {"all at hand", 10, 20, 0, false, food20, 0},
      {"shipping paid", 30, 10, 100, false, food20, 0},
      {"price but not the shipping", 29, 10, 100, false, food20, AFFORD_NO_IMPORT | 1},
      {"not even the shipping", 19, 10, 100, false, food20, AFFORD_NO_IMPORT | 1},
      {"not even the price", 5, 20, 0, false, food20, 1},
      {"food nowhere", 100, 10, 0, false, food20, AFFORD_NO_IMPORT | (1 << FOOD)},
      {"no technology", 100, 0, 0, false, clone, AFFORD_NO_TECH},
      {"technology known", 100, 0, 0, true, clone, 0},
  };
  for (const Case& c : cases) {
    Build({Land(0), Land(0)});
    SetCredits(0, c.credits);
    SetStock(1, FOOD, c.localFood);
    SetStock(2, FOOD, c.elsewhereFood);
    if (c.knowsCloning) Learn(0, CLONING);
    EXPECT_EQ(CanAfford(&player[0], T(1), &c.cost), c.code) << c.what;
  }
}

TEST_F(MaterialsTest, AMaterialIsNamedOnlyWhenTheOwnerHasItNowhere) {
  // Iron in another territory of the owner, but behind a stranger: it cannot be shipped, yet
  // the owner has it, so only the import is named.
  Build({Land(0), Land(1), Land(0)});
  SetCredits(0, 1000);
  SetStock(3, STEEL, 10);  // 50 iron of value
  const COST iron = Price({{IRON, 40}});
  // The 10 steel are worth 50 iron, enough for a price of 40, so iron is not named as missing. A
  // price of 60 exceeds what the owner holds anywhere, and then the iron bit is set as well.
  EXPECT_EQ(CanAfford(&player[0], T(1), &iron), AFFORD_NO_IMPORT);
  // Asking for iron counts every metal by its value, so 10 steel answer for exactly 50. Asking for
  // steel counts the bars themselves.
  EXPECT_EQ(HaveMaterial(0, IRON, 50), 1);
  EXPECT_EQ(HaveMaterial(0, IRON, 51), 0);
  EXPECT_EQ(HaveMaterial(0, STEEL, 10), 1);
  const COST more = Price({{IRON, 60}});
  EXPECT_EQ(CanAfford(&player[0], T(1), &more), AFFORD_NO_IMPORT | (1 << IRON));
}

// Covers the two ways these checks say no: -1 for arguments that do not name a real building,
// owner, seat or price, and a code of 0 or more for a question that could be answered.
TEST_F(MaterialsTest, CanBuildAndCanAffordRefuseWhatNamesNothing) {
  Build({Land(0), Land(kNobody)});
  SetCredits(0, 100000);
  // Stocks and credits are far above any need, so a refusal below can only come from a bad
  // argument and not from a shortage.
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) SetStock(1, m, 1000);
  EXPECT_EQ(CanBuild(FACTORY1, T(1)), 0);
  EXPECT_EQ(CanBuild(NO_BUILDING, T(1)), 0) << "no building costs nothing";
  for (const int bad : {-1, int{TOTAL_BUILDINGS}, 127}) EXPECT_EQ(CanBuild(bad, T(1)), -1) << bad;
  EXPECT_EQ(CanBuild(FACTORY1, T(2)), -1) << "unowned";
  EXPECT_EQ(CanBuild(FACTORY1, nullptr), -1);
  EXPECT_EQ(CanBuild(FACTORY1, &territory[0]), -1);
  // Owner 9 is not a seat, so using it as an index would read outside the player records. It has
  // to be checked before the owner is looked up.
  territory[1].owner = 9;
  EXPECT_EQ(CanBuild(FACTORY1, T(1)), -1) << "a stray owner byte";

  const COST cost = Price({{CREDITS, 10}});
  EXPECT_EQ(CanAfford(nullptr, T(1), &cost), -1);
  // An exact copy of seat 0's record. Its contents are in order, so the refusal must rest on where
  // the record lies and not on what it holds.
  PLAYER stray = player[0];
  EXPECT_EQ(CanAfford(&stray, T(1), &cost), -1) << "not a seat record";
  EXPECT_EQ(CanAfford(&player[0], T(1), nullptr), -1);

  // The scenario editor prices nothing.
  worldGen = 1;
  SetCredits(0, 0);
  EXPECT_EQ(CanBuild(GOVERNMENT, T(2)), 0);
  EXPECT_EQ(CanBuild(TOTAL_BUILDINGS, T(2)), -1);
  EXPECT_EQ(CanAfford(&player[0], T(1), &cost), 0);
}

// --- payment ---------------------------------------------------------------------------------------

TEST_F(MaterialsTest, PaymentTakesThePriceIntoTheItemAndShipsTheRest) {
  Build({Land(0), Land(0)});
  SetCredits(0, 200);
  SetStock(1, FOOD, 5);
  SetStock(1, IRON, 100);
  SetStock(2, FOOD, 50);
  const COST cost = Price({{CREDITS, 100}, {FOOD, 20}, {IRON, 30}});
  int32_t dst[TOTAL_MATERIALS] = {};
  EXPECT_EQ(PayForItem(&player[0], T(1), &cost, dst), 0);
  EXPECT_EQ(dst[CREDITS], 100);
  EXPECT_EQ(dst[FOOD], 20);
  EXPECT_EQ(dst[IRON], 30);
  // The 5 local food go first and the other 15 are shipped at 2 a unit, so 200 - 100 - 30 leaves
  // 70. The iron is all local and costs no credits beyond the price.
  EXPECT_EQ(Credits(0), 200 - 100 - 15 * 2);
  EXPECT_EQ(Stock(1, FOOD), 0);
  EXPECT_EQ(Stock(2, FOOD), 35);
  EXPECT_EQ(Stock(1, IRON), 70);

  // A refused price takes nothing at all (a payment forgets the suppliers it starts from).
  ClearSuppliers();
  const StateImage before = TakeStateImage();
  int32_t second[TOTAL_MATERIALS] = {};
  // The 70 credits left are below the price of 100, so the code is the credits bit alone. The
  // refusal comes before anything is collected, which the image comparison proves for the whole
  // state.
  EXPECT_EQ(PayForItem(&player[0], T(1), &cost, second), 1);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  for (int32_t m : second) EXPECT_EQ(m, 0);

  // The scenario editor takes nothing either, and calls it paid.
  worldGen = 1;
  EXPECT_EQ(PayForItem(&player[0], T(1), &cost, second), 0);
  EXPECT_EQ(Credits(0), 70);
  for (int32_t m : second) EXPECT_EQ(m, 0);
}

TEST_F(MaterialsTest, PaymentChoosesItsSuppliersAfreshWhateverAnEarlierOneLeft) {
  // 2 sells food over own land (2 a unit); 4 over the sea (4 a unit). A supplier left behind by
  // an earlier collection (not saved with the game) must not decide where the goods come from.
  Build({Land(0), Land(0), Sea(), Land(0, 1)});
  SetStock(2, FOOD, 50);
  SetStock(4, FOOD, 50);
  SetCredits(0, 100);
  // Plants a leftover supplier with a recorded cost of 2, as cheap as the own-land route really
  // is. A payment that trusted it would draw on territory 4; the stocks below show that 2
  // delivered, at 10 * 2 = 20 credits.
  territory[1].supplier = TerRefFromNumber(4);
  territory[1].costToImport = 2;
  const COST cost = Price({{FOOD, 10}});
  int32_t dst[TOTAL_MATERIALS] = {};
  ASSERT_EQ(PayForItem(&player[0], T(1), &cost, dst), 0);
  EXPECT_EQ(Stock(2, FOOD), 40);
  EXPECT_EQ(Stock(4, FOOD), 50);
  EXPECT_EQ(Credits(0), 80);
}

TEST_F(MaterialsTest, AShortfallAfterTheEstimateGivesBackWhatThePaymentTook) {
  // The estimate may ship into a territory in several rounds below the storage limit; the real
  // shipping stops at 10000. 10005 energy then falls 5 short.
  Build({Land(0), Land(0)});
  SetCredits(0, 5000);
  SetStock(1, ENERGY, 9000);
  SetStock(2, ENERGY, 2000);
  const COST cost = Price({{CREDITS, 100}, {ENERGY, 10005}, {WOOD, 5}});
  SetStock(1, WOOD, 5);
  ASSERT_EQ(CanAfford(&player[0], T(1), &cost), 0);
  // The 3 units in the last listed slot are not part of the price. They show that giving back
  // restores dst to what it was and does not simply clear it.
  int32_t dst[TOTAL_MATERIALS] = {0, 0, 0, 0, 0, 0, 0, 0, 3};  // held from before
  // Territory 1 has room for only 1000 more energy, so 10000 is the most it can offer toward
  // 10005. CanAfford had just said yes, so callers must check the payment's own result as well.
  EXPECT_EQ(PayForItem(&player[0], T(1), &cost, dst), 1 << ENERGY);
  const int32_t unchanged[TOTAL_MATERIALS] = {0, 0, 0, 0, 0, 0, 0, 0, 3};
  EXPECT_EQ(std::memcmp(dst, unchanged, sizeof dst), 0);
  // The price's credits came back; the 1000 units shipped stay shipped and paid for.
  EXPECT_EQ(Credits(0), 5000 - 1000 * 2);
  EXPECT_EQ(Stock(1, ENERGY), MAX_MATERIAL_STOCK);
  EXPECT_EQ(Stock(2, ENERGY), 1000);
  EXPECT_EQ(Stock(1, WOOD), 5);
}

// --- the queries change nothing ------------------------------------------------------------------

// A random fixture state: owners, continents, stocks, needs, suppliers left behind, reach marks
// of an earlier movement search, pacts, technologies and credits.
void RandomState(std::mt19937& rng, int& count) {
  std::uniform_int_distribution<int> pick(0, 99);
  // Gives 2 to 8 territories, few enough for the route test to try every pair.
  count = 2 + pick(rng) % 7;
  std::vector<FixtureTerritory> chain;
  for (int t = 1; t <= count; ++t) {
    FixtureTerritory ter;
    ter.terrain = pick(rng) < 20 ? 0 : 1 + pick(rng) % 4;
    ter.owner = pick(rng) < 25 ? -1 : pick(rng) % 3;
    ter.continent = pick(rng) % 2;
    ter.population = 100 * (pick(rng) % 10);
    chain.push_back(ter);
  }
  FixtureWorldOptions options;
  options.territories = chain;
  BuildFixtureWorld(options);
  for (int t = 1; t <= count; ++t) {
    tagTer& ter = territory[t];
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      PACKED_SET(ter.materials, m, pick(rng) < 30 ? 0 : pick(rng) * (1 + pick(rng) % 20));
      PACKED_SET(ter.need, m, pick(rng) < 60 ? 0 : pick(rng));
    }
    // Reach costs, reach flags and suppliers are filled with leftovers on purpose. A query that
    // uses them as scratch space would otherwise find zeros, restore zeros, and hide the damage.
    for (int p = 0; p < NUM_SEATS; ++p) PACKED_SET(ter.costToReach, p, pick(rng) % 7);
    ter.flags = static_cast<int32_t>(pick(rng) < 50 ? 0x2000 << (pick(rng) % 7) : 0);
    ter.supplier = TerRefFromNumber(pick(rng) % (count + 1));
    ter.costToImport = static_cast<int16_t>(pick(rng) % 6);
  }
  numPlayers = NUM_SEATS;
  allowAlliances = 1;
  for (int p = 0; p < NUM_SEATS; ++p) {
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p);
    player[p].controller = CONTROLLER_FIRST_COMPUTER;
    PACKED_SET(player[p].materials, CREDITS, pick(rng) * pick(rng) / 10);
  }
  InitAbilities();
  if (pick(rng) < 50) MakePact(0, 1, ALLIANCE_MILITARY);
  for (const int tech : {HOVERWAY, TRANSPORTERS, CLONING, NUCLEAR_FUSION}) {
    if (pick(rng) < 30) technology[tech].whoKnows = static_cast<int16_t>(pick(rng) & 0x7F);
  }
}

// Each query is run on random arguments and the full state compared before and after. Return
// values are ignored, since only side effects matter here; the functions that can also act are
// called with 0 as their action argument.
TEST_F(MaterialsTest, QueriesLeaveEveryRecordAsTheyFoundIt) {
  std::mt19937 rng(20240917);
  std::uniform_int_distribution<int> pick(0, 99);
  for (int round = 0; round < 300; ++round) {
    int count = 0;
    RandomState(rng, count);
    const StateImage before = TakeStateImage();
    const int t = 1 + pick(rng) % count;
    const int u = 1 + pick(rng) % count;
    COST cost{};
    for (int m = 0; m < TOTAL_MATERIALS; ++m) cost.materials[m] = pick(rng) < 50 ? 0 : pick(rng);
    cost.tech = pick(rng) < 70 ? 0 : pick(rng) % TOTAL_TECHNOLOGIES;
    for (int seat = 0; seat < 3; ++seat) CanAfford(&player[seat], T(t), &cost);
    // The number starts at -1, so refused building numbers are tried as well as real ones.
    CanBuild(pick(rng) % (TOTAL_BUILDINGS + 2) - 1, T(t));
    CostToCollectMaterials(T(t), cost.materials);
    CalcTransferOverhead(T(t), T(u));
    FindTransportPath(T(t), T(u), pick(rng) % 3);
    int left = 0;
    int paid = 0;
    CollectMaterial(T(t), pick(rng) % 3, 1 + pick(rng) % 10, pick(rng), 0, &left, &paid);
    ImportMetals(T(t), pick(rng) * 3, 0);
    // An assertion rather than an expectation: it stops at the first round that changes something,
    // and the fixed seed leads back to the same round.
    ASSERT_EQ(FirstDifference(before, TakeStateImage()), "") << "round " << round;
  }
}

// The route level by definition: the first level at which a walk that takes only the steps the
// level allows gets from s to d.
int LevelByWalks(int s, int d, int seat) {
  const int last = LastTerritoryNumber();
  for (int level = ROUTE_OWN; level < ROUTE_FOREIGN; ++level) {
    std::vector<bool> reached(NUM_TERRITORY_RECORDS, false);
    std::vector<int> stack = {s};
    // Territories are marked when pushed, not when popped, so each enters the stack once and loops
    // in the map cannot keep the walk going.
    reached[s] = true;
    while (!stack.empty()) {
      const int t = stack.back();
      stack.pop_back();
      if (t == d) return level;
      for (int u = 1; u <= last; ++u) {
        if (reached[u] || !IsConnected(territory[t], u) || !IsRealTerritory(territory[u])) continue;
        // The goal d is passed along because the last step is judged differently from a step
        // through the same territory.
        if (RouteLevelToEnter(territory[t], u, d, seat) > level) continue;
        reached[u] = true;
        stack.push_back(u);
      }
    }
  }
  // The highest level is never walked: it is the answer whenever the lower ones fail, including
  // when no connection exists at all.
  return ROUTE_FOREIGN;
}

// Connections are bit sets of 16-bit words and must be set on both sides, or the route would exist
// in one direction only. Territory y is bit y % 16 of word y / 16: number 5 is bit 5 of word 0,
// number 17 bit 1 of word 1.
void Link(int a, int b) {
  for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
    // Read as unsigned, so a word with its top bit set does not spread that sign into the higher
    // bits of the int.
    const int bits = static_cast<uint16_t>(PACKED_GET(territory[x].connections, y / 16));
    PACKED_SET(territory[x].connections, y / 16, static_cast<int16_t>(bits | 1 << (y % 16)));
  }
}

TEST_F(MaterialsTest, RouteLevelsEqualTheWalkOfEachLevelOnRandomPlanets) {
  std::mt19937 rng(20251217);
  std::uniform_int_distribution<int> pick(0, 99);
  int levels[ROUTE_FOREIGN + 1] = {};
  for (int round = 0; round < 200; ++round) {
    int count = 0;
    RandomState(rng, count);
    // Short cuts besides the chain, so that routes have choices.
    for (int extra = pick(rng) % 5; extra > 0; --extra) Link(1 + pick(rng) % count, 1 + pick(rng) % count);
    for (int s = 1; s <= count; ++s) {
      for (int d = 1; d <= count; ++d) {
        for (int seat = 0; seat < 3; ++seat) {
          const int level = FindTransportPath(T(s), T(d), seat);
          ASSERT_EQ(level, LevelByWalks(s, d, seat)) << "round " << round << " " << s << "->" << d;
          ++levels[level];
        }
      }
    }
  }
  // Every level occurs, so each was compared.
  for (int level = ROUTE_OWN; level <= ROUTE_FOREIGN; ++level) EXPECT_GT(levels[level], 0) << level;
}

// Replays one random series of payments, transfers and sales twice per seed and compares the final
// states. A difference means that something outside the saved records, such as an uninitialised
// value or a leftover from the first run, influenced the outcome.
TEST_F(MaterialsTest, TheSameExecutorsFromTheSameStateGiveTheSameState) {
  const auto play = [](uint32_t seed) {
    // The second run would otherwise begin with whatever the first one left wherever RandomState
    // does not write.
    ResetGameState();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    int count = 0;
    RandomState(rng, count);
    for (int step = 0; step < 60; ++step) {
      const int s = 1 + pick(rng) % count;
      const int d = 1 + pick(rng) % count;
      switch (pick(rng) % 3) {
        case 0: {
          COST cost{};
          for (int m : {CREDITS, FOOD, ENERGY, WOOD, IRON, ELECTRONICS}) {
            cost.materials[m] = pick(rng) < 50 ? 0 : pick(rng);
          }
          int32_t dst[TOTAL_MATERIALS] = {};
          // Unowned land has no paying seat. The random numbers are drawn before this check, so
          // skipping the payment does not shift the steps that follow.
          if (IsSeat(territory[s].owner)) PayForItem(&player[territory[s].owner], T(s), &cost, dst);
          break;
        }
        case 1: {
          int32_t amounts[TOTAL_MATERIALS] = {};
          amounts[1 + pick(rng) % 10] = pick(rng);
          _TransferMaterials(T(s), T(d), amounts);
          break;
        }
        default:
          _SellMaterials(T(s), T(d), 1 + pick(rng) % 10, pick(rng), pick(rng) % 20);
          break;
      }
    }
    return TakeStateImage();
  };
  for (const uint32_t seed : {1u, 77u, 4096u}) {
    const StateImage first = play(seed);
    const StateImage second = play(seed);
    EXPECT_EQ(FirstDifference(first, second), "") << "seed " << seed;
    EXPECT_EQ(first.hash, second.hash);
  }
}

// --- transfers and sales ------------------------------------------------------------------------

TEST_F(MaterialsTest, TransfersMoveEverythingOrNothing) {
  struct Case {
    const char* what;
    int src, dst;
    std::vector<std::pair<int, int>> amounts;
    int credits;
    int result;
  };
  // 1 and 2 are seat 0's (2 credits a unit), 3 nobody's, 4 seat 1's.
  const std::vector<Case> cases = {
      {"food and wood", 1, 2, {{FOOD, 10}, {WOOD, 5}}, 100, 30},
      {"through nobody's land to another seat", 2, 4, {{FOOD, 10}}, 100, 10 * 3},
      {"too dear", 1, 2, {{FOOD, 10}, {WOOD, 5}}, 29, -1},
      {"more than held", 1, 2, {{FOOD, 101}}, 1000, -1},
      {"a negative amount", 1, 2, {{FOOD, 10}, {WOOD, -5}}, 100, -1},
      {"from nobody's land", 3, 1, {{FOOD, 1}}, 100, -1},
      {"past the storage limit", 1, 2, {{ENERGY, 11}}, 100, -1},
      {"into territory 0", 1, 0, {{FOOD, 1}}, 100, -1},
      {"past the planet", 1, 5, {{FOOD, 1}}, 100, -1},
  };
  for (const Case& c : cases) {
    Build({Land(0), Land(0), Land(kNobody), Land(1)});
    for (int t = 1; t <= 4; ++t) {
      SetStock(t, FOOD, 100);
      SetStock(t, WOOD, 100);
    }
    SetStock(2, ENERGY, MAX_MATERIAL_STOCK - 10);
    SetStock(1, ENERGY, 100);
    SetCredits(0, c.credits);
    int32_t amounts[TOTAL_MATERIALS] = {};
    for (auto [m, n] : c.amounts) amounts[m] = n;
    const StateImage before = TakeStateImage();
    EXPECT_EQ(_TransferMaterials(T(c.src), &territory[c.dst], amounts), c.result) << c.what;
    // Unlike CollectMaterial, a transfer never ships part of the request, so a refusal must leave
    // the state as it was.
    if (c.result < 0) {
      EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << c.what;
      continue;
    }
    EXPECT_EQ(Credits(0), c.credits - c.result) << c.what;
    for (auto [m, n] : c.amounts) {
      EXPECT_EQ(Stock(c.src, m), 100 - n) << c.what;
      EXPECT_EQ(Stock(c.dst, m), 100 + n) << c.what;
    }
  }
  EXPECT_EQ(_TransferMaterials(T(1), T(2), nullptr), -1);
}

TEST_F(MaterialsTest, ASaleChargesTheBuyerThePriceAndTheTransportAndPaysTheSellerThePrice) {
  struct Case {
    const char* what;
    int buyerCredits;
    int type, amount, price;
    int sold;
  };
  // Territory 1 (seat 0) sells to territory 2 (seat 1) next door: 3 credits a unit transport.
  const std::vector<Case> cases = {
      {"five at ten", 1000, FOOD, 5, 10, 5},
      {"what 30 credits buy", 30, FOOD, 5, 10, 2},
      {"given away, transport paid", 30, FOOD, 5, 0, 5},
      {"nothing affordable", 12, FOOD, 5, 10, 0},
      {"none asked", 1000, FOOD, 0, 10, 0},
      {"more than the seller has", 10000, FOOD, 101, 10, 0},
      {"a negative amount", 1000, FOOD, -5, 10, 0},
      {"a negative price", 1000, FOOD, 5, -10, 0},
      {"credits are not goods", 1000, CREDITS, 5, 10, 0},
      {"past the materials", 1000, TOTAL_MATERIALS, 5, 10, 0},
  };
  for (const Case& c : cases) {
    Build({Land(0), Land(1)});
    SetStock(1, FOOD, 100);
    SetCredits(0, 500);
    SetCredits(1, c.buyerCredits);
    const StateImage before = TakeStateImage();
    EXPECT_EQ(_SellMaterials(T(1), T(2), c.type, c.amount, c.price), c.sold > 0 ? 1 : 0) << c.what;
    if (c.sold == 0) {
      EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << c.what;
      continue;
    }
    EXPECT_EQ(Stock(1, FOOD), 100 - c.sold) << c.what;
    EXPECT_EQ(Stock(2, FOOD), c.sold) << c.what;
    EXPECT_EQ(Credits(1), c.buyerCredits - (c.price + 3) * c.sold) << c.what;
    // The seller receives the price only. The 3 credits of transport leave the buyer and reach
    // nobody, so the two balances do not add up to what they were.
    EXPECT_EQ(Credits(0), 500 + c.price * c.sold) << c.what;
  }
  // Nobody to pay, nobody to sell, nowhere real.
  Build({Land(0), Land(kNobody), Land(1)});
  SetStock(1, FOOD, 100);
  SetStock(2, FOOD, 100);
  SetCredits(0, 1000);
  SetCredits(1, 1000);
  EXPECT_EQ(_SellMaterials(T(1), T(2), FOOD, 5, 10), 0) << "unowned buyer";
  EXPECT_EQ(_SellMaterials(T(2), T(3), FOOD, 5, 10), 0) << "unowned seller";
  EXPECT_EQ(_SellMaterials(T(1), &territory[0], FOOD, 5, 10), 0);
  EXPECT_EQ(_SellMaterials(T(1), T(5), FOOD, 5, 10), 0) << "past the planet";
  EXPECT_EQ(Stock(1, FOOD), 100);
  EXPECT_EQ(Credits(1), 1000);
}

// --- the shipment log ------------------------------------------------------------------------------

TEST_F(MaterialsTest, ShipmentsMergeAreReportedToTheSenderAndOverflowUnlogged) {
  Build({Land(0), Land(0), Land(1)});
  SetCredits(0, 1000);
  SetStock(2, FOOD, 100);
  SetStock(2, WOOD, 100);
  int left = 0;
  int cost = 0;
  CollectMaterial(T(1), 0, FOOD, 5, 1, &left, &cost);
  CollectMaterial(T(1), 0, FOOD, 3, 1, &left, &cost);
  CollectMaterial(T(1), 0, WOOD, 4, 1, &left, &cost);
  ASSERT_EQ(numShipments, 2);
  EXPECT_EQ(shipment[0].amount, 8) << "same source, destination and material merge";
  EXPECT_EQ(shipment[0].cost, 16);

  LogShipments();
  const std::vector<LoggedEvent> logged = EventsOf(E_SHIPMENT);
  ASSERT_EQ(logged.size(), 2u);
  // The text pointer is gone once the event is logged; the recorder keeps only the pointer, so
  // the line is checked through its numbers.
  EXPECT_EQ(logged[0].seat, 0);
  EXPECT_EQ(logged[0].b, reinterpret_cast<intptr_t>(T(2)));
  EXPECT_EQ(logged[0].c, reinterpret_cast<intptr_t>(T(1)));
  EXPECT_EQ(logged[0].d, 16);
  EXPECT_EQ(logged[0].x1, 1);
  // The last argument packs two numbers: the line's cost above the low byte and the material in
  // it. Food cost 8 * 2 = 16 and wood 4 * 2 = 8, so these are costs, not amounts.
  EXPECT_EQ(logged[0].x2, (16 << 8) | FOOD);
  EXPECT_EQ(logged[1].x2, (8 << 8) | WOOD);

  // Fill the log with distinct lines; the next shipment still happens but is not recorded.
  for (int i = numShipments; i < MAX_SHIPMENTS; ++i) RecordShipment(T(3), T(2), 100 + i, 1, 1);
  ASSERT_EQ(numShipments, MAX_SHIPMENTS);
  CollectMaterial(T(1), 0, FOOD, 2, 1, &left, &cost);  // merges into line 0
  EXPECT_EQ(shipment[0].amount, 10);
  EXPECT_TRUE(debugTexts.empty());
  SetStock(1, ENERGY, 50);
  // Goes from 1 to 2, the reverse of the earlier lines, so it cannot merge and would need a new
  // slot. The goods must move anyway, since the log is only a report.
  CollectMaterial(T(2), 0, ENERGY, 7, 1, &left, &cost);
  EXPECT_EQ(Stock(2, ENERGY), 7) << "the 251st line ships";
  EXPECT_EQ(numShipments, MAX_SHIPMENTS);
  ASSERT_EQ(debugTexts.size(), 1u);
  EXPECT_EQ(debugTexts[0], "No Slots to record Shipments");

  // A new game starts with an empty log: the last game's lines are not its to report.
  ResetVariables(1);
  EXPECT_EQ(numShipments, 0);
  events.clear();
  LogShipments();
  EXPECT_TRUE(events.empty());
}

TEST_F(MaterialsTest, ShipmentLinesReadAsAmountAndMaterial) {
  Build({Land(0), Land(0)});
  SetCredits(0, 1000);
  SetStock(2, ELECTRONICS, 100);
  int left = 0;
  int cost = 0;
  CollectMaterial(T(1), 0, ELECTRONICS, 12, 1, &left, &cost);
  std::string text;
  // The text is valid only while the hook runs, so it is copied into a string there. The recorder
  // set by Build keeps just the pointer and could not be used for this check.
  gameHooks.logEvent = [&text](int, int event, intptr_t a, intptr_t, intptr_t, intptr_t,
                               intptr_t, intptr_t) {
    if (event == E_SHIPMENT) text = reinterpret_cast<const char*>(a);
  };
  LogShipments();
  EXPECT_EQ(text, "12 electronic components");
}

// --- why a price is refused --------------------------------------------------------------------------

TEST_F(MaterialsTest, ARefusedConstructionExplainsItselfToTheLocalOwnerOnly) {
  Build({Land(0), Land(1)});
  ScriptedFrontEnd front;
  const StateImage before = TakeStateImage();
  // Territory 1 has no stocks or credits set, so both buildings are refused. The three calls lead
  // to two boxes, because the third concerns a territory of seat 1.
  EXPECT_EQ(_StartConstruction(T(1), FACTORY1, 14, 1), nullptr);
  EXPECT_EQ(_StartConstruction(T(1), CLONING_CENTER, 21, 2), nullptr);
  EXPECT_EQ(_StartConstruction(T(2), FACTORY1, 14, 3), nullptr) << "seat 1's: no box here";
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << "a refusal takes nothing";
  ASSERT_EQ(front.messages.size(), 2u);
  EXPECT_EQ(front.messages[0], "Not enough Stuff!");
  EXPECT_EQ(front.messageTexts[0],
            "To build a Factory you will need:\n"
            "100 credits and the import cost of the materials\n"
            "50 iron\n"
            "\n");
  EXPECT_EQ(front.messageTexts[1],
            "To build a Cloning Center you will need:\n"
            "250 credits and the import cost of the materials\n"
            "5 energy\n"
            "50 iron\n"
            "5 electronic parts\n"
            "\n"
            "Tech: Cloning\n");

  // Credits alone missing: the price's credits only; a technology alone: its name only.
  const COST cost = Price({{CREDITS, 75}, {IRON, 15}}, CLONING);
  char text[256];
  WhyCantBuildText("Laser Defense", 1, &cost, text, sizeof text);
  EXPECT_STREQ(text, "To build a Laser Defense you will need:\n75 credits\n\n");
  WhyCantBuildText("Laser Defense", AFFORD_NO_TECH, &cost, text, sizeof text);
  EXPECT_STREQ(text, "To build a Laser Defense you will need:\n\nTech: Cloning\n");
  // A buffer of 12 holds 11 characters and the terminating zero, exactly the text expected below.
  // A longer text is cut off, not written past the end.
  WhyCantBuildText("Laser Defense", 1, &cost, text, 12);
  EXPECT_STREQ(text, "To build a ");
}

TEST_F(MaterialsTest, APaidConstructionKeepsWhatItCollected) {
  Build({Land(0), Land(0)});
  SetCredits(0, 200);
  SetStock(2, IRON, 50);
  tagBuilding* b = _StartConstruction(T(1), FACTORY1, 14, 7);
  ASSERT_NE(b, nullptr);
  int32_t paid[TOTAL_MATERIALS];
  // Copied as bytes into a plain array, which works only as long as the building stores its
  // materials as TOTAL_MATERIALS 32-bit amounts.
  std::memcpy(paid, b->materials, sizeof paid);
  EXPECT_EQ(paid[CREDITS], 100);
  EXPECT_EQ(paid[IRON], 50);
  // Price and shipping use up the 200 credits exactly. The building holds the 100 of the price;
  // the 100 paid for shipping are not part of it.
  EXPECT_EQ(Credits(0), 200 - 100 - 50 * 2) << "50 iron shipped at 2 a unit";
  EXPECT_EQ(Stock(2, IRON), 0);
}

}  // namespace materials_test
