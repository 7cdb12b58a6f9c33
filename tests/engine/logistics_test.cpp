/*
 * Checks the economy rules of a turn on a small row of territories: taxes, food, energy, army
 * upkeep, growth, morale, unrest, stock limits and population moves, and at the end the phase that
 * runs the steps in order. A typical test builds the world, sets a few fields, calls one rule and
 * reads back stocks, credits, seat flags or logged events. The rules work on global state, so a
 * test that plays several games calls ResetGameState before each new world. Where pool order might
 * matter, the same game is played from a plain and a compacted pool and the two Outcome texts must
 * match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/game/campaign.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/military/battle_map.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "screens/event_log.h"
#include "support/event_recorder.h"
#include "support/fixture_world.h"
#include "support/game_state_reset.h"
#include "support/labour_fixture.h"
#include "support/pool_compaction.h"
#include "support/production_fixture.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace logistics_test {

// The numbers follow the row, so kFarm borders kHome and kNeighbour, and goods sent from seat 0 to
// kWild have to cross seat 1's land.
constexpr int kHome = 1;
constexpr int kFarm = 2;
constexpr int kNeighbour = 3;
constexpr int kWild = 4;  // nobody's

// Territories count from 1; record 0 is no territory.
tagTer* T(int n) { return &territory[n]; }

// Four land territories in a row: seat 0 holds 1 and 2, seat 1 holds 3, 4 is nobody's. Seats
// play with neutral abilities.
void BuildWorld(int seats = 2) {
  FixtureWorldOptions options;
  options.landCount = 4;
  BuildFixtureWorld(options);
  SeatPlayers(seats);
  ReadyTerritory(kHome, 0, 0);
  ReadyTerritory(kFarm, 0, 0);
  ReadyTerritory(kNeighbour, 1, 0);
  // Clears the stocks of all four, nobody's land included, so a test starts with just the goods it
  // sets itself.
  for (int t = 1; t <= 4; ++t) {
    for (int m = 0; m < TOTAL_MATERIALS; ++m) SetStock(t, m, 0);
  }
}

// Returns the last unit placed, or null for a count of 0, so a caller that may pass 0 must not use
// the result.
tagArmy* Units(int t, int owner, int type, int count, int mission = 0) {
  tagArmy* last = nullptr;
  for (int i = 0; i < count; ++i) {
    last = PlaceUnitRecord(t, owner, type);
    last->mission = static_cast<int8_t>(mission);
  }
  return last;
}

int Flags(int seat) { return player[seat].eventFlags; }

// What the rules here decide, written without pool indices or references, so that games played
// from differently ordered pools can be compared: stocks, people and buildings of every
// territory by tile, the seats' treasuries and marks, and the units by identifier.
std::string Outcome() {
  std::string out;
  // The space after each number keeps neighbours apart: 1 and 23 can't read the same as 12 and 3.
  const auto put = [&out](long v) { out += std::to_string(v) + ' '; };
  for (int t = 1; t <= LastTerritoryNumber(); ++t) {
    out += "\nT" + std::to_string(t) + ": ";
    for (int m = 0; m < TOTAL_MATERIALS; ++m) put(Stock(t, m));
    put(T(t)->population);
    put(T(t)->peopleStarved);
    put(T(t)->morale);
    // Going by tile gives one fixed order, wherever the building records lie in the pool.
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      const tagBuilding* b = BuildingAt(T(t), i);
      if (b == nullptr) continue;
      out += "b" + std::to_string(i) + ':';
      put(b->type);
      put(b->laborToComplete);
      // The five worker counts are packed into one field, so they are unpacked one by one.
      for (int k = 0; k < 5; ++k) put(PACKED_GET(b->laborEachTask, k));
    }
  }
  for (int p = 0; p < NUM_SEATS; ++p) {
    out += "\nP" + std::to_string(p) + ": ";
    put(Credits(p));
    put(player[p].eventFlags);
  }
  std::vector<std::pair<int, int>> units;
  for (const tagArmy& a : armies) {
    if (a.type != NO_UNIT) units.emplace_back(a.globalID, TerRefNumber(a.curTerritory));
  }
  // The walk above found the units in pool order, which may differ between two equal games;
  // sorting by identifier removes that difference.
  std::sort(units.begin(), units.end());
  out += "\nunits: ";
  for (auto [id, t] : units) out += std::to_string(id) + "@" + std::to_string(t) + ' ';
  return out;
}

// --- taxes ---------------------------------------------------------------------------------------

TEST(LogisticsTaxes, SquareRootOfPeopleTimesRateDoubledByCityAndFastProduction) {
  // Whole-number square root, rounded down. A negative argument gives the negated root of its
  // size, and the largest int gives 46340, since 46341 squared no longer fits.
  EXPECT_EQ(root(2500), 50);
  EXPECT_EQ(root(2499), 49);
  EXPECT_EQ(root(0), 0);
  EXPECT_EQ(root(-49), -7);
  EXPECT_EQ(root(INT32_MAX), 46340);

  BuildWorld();
  ASSERT_EQ(buildingStats[GOVERNMENT].buildingClass, CLASS_CITY_CENTER);
  T(kHome)->population = 2500;
  player[0].taxRate = 3;
  // The root of 2500 people is 50, and level 3 takes 100 % of it.
  EXPECT_EQ(CalcTaxes(&player[0], T(kHome)), 50);
  EXPECT_EQ(CalcTaxes(&player[1], T(kHome)), 0);  // only the owner is paid

  // The last argument is the labour still missing; at 0 the city is finished and doubles the tax.
  tagBuilding* city = PlaceBuildingRecord(kHome, GOVERNMENT, 14, 10);
  EXPECT_EQ(CalcTaxes(&player[0], T(kHome)), 50) << "an unfinished city does not count";
  city->laborToComplete = 0;
  EXPECT_EQ(CalcTaxes(&player[0], T(kHome)), 100);
  fastProduction = 1;
  EXPECT_EQ(CalcTaxes(&player[0], T(kHome)), 200);
  fastProduction = 0;

  // The local tax adds to the seat's level, held to 0..5.
  struct Case { int seatRate, local, rate, taxes; };
  // The finished city still stands, so 100 is the full amount. Level 1 brings 40 of it, and 5 + 4
  // = 9 is held to 5, which brings 150. A sum below 0, as in 3 - 9, counts as 0.
  for (const Case c : {Case{3, -3, 0, 0}, Case{3, -9, 0, 0}, Case{2, 1, 3, 100}, Case{5, 4, 5, 150},
                       Case{1, 0, 1, 40}}) {
    player[0].taxRate = static_cast<int8_t>(c.seatRate);
    T(kHome)->localTax = static_cast<int8_t>(c.local);
    EXPECT_EQ(TaxRate(&player[0], T(kHome)), c.rate) << c.seatRate << " " << c.local;
    EXPECT_EQ(CalcTaxes(&player[0], T(kHome)), c.taxes) << c.seatRate << " " << c.local;
  }

  T(kHome)->localTax = 0;
  player[0].taxRate = 3;
  T(kFarm)->population = 100;  // root 10, 100 % of it
  SetCredits(0, 7);
  CollectTaxes();
  // The 7 already there, 50 doubled by the city at home, and 10 from the farm.
  EXPECT_EQ(Credits(0), 7 + 100 + 10);
}

// --- food and energy -----------------------------------------------------------------------------

TEST(LogisticsFood, ThreeHungryTurnsStarveThePeopleAndStopGrowth) {
  BuildWorld();
  EventRecorder events;
  T(kHome)->population = 400;
  PlaceBuildingRecord(kHome, HOUSING, 0);  // room for 500
  // One ton for each 100 people.
  EXPECT_EQ(CalcFoodUpkeep(T(kHome)), 4);
  EXPECT_EQ(CalcFoodUpkeep(T(kWild)), 0);
  // One ton short of the need, so the first turn already counts as hungry and still uses up what
  // there is.
  SetStock(kHome, FOOD, 3);

  for (int turn = 1; turn <= 3; ++turn) ConsumeFood();
  EXPECT_EQ(Stock(kHome, FOOD), 0);
  EXPECT_EQ(ByValue(T(kHome)->peopleStarved), 3);
  EXPECT_EQ(events.Count(E_NEED_FOOD, 0), 1) << "told once, when the hunger starts";
  // Fills mMods, so it has to run before the modifiers are read.
  CalcTerritoryMorale(T(kHome));
  EXPECT_EQ(mMods[MM_STARVATION], -3);
  // Hunger replaces the growth with a loss: 400 less a tenth is 360.
  EXPECT_EQ(NextPopulation(T(kHome)), 360);  // -10 %

  // Plenty brings the counter down one a turn.
  SetStock(kHome, FOOD, 100);
  ConsumeFood();
  EXPECT_EQ(ByValue(T(kHome)->peopleStarved), 2);
  EXPECT_EQ(Stock(kHome, FOOD), 96);
  // The counter stops at 7.
  SetStock(kHome, FOOD, 0);
  // From 2, nine more hungry turns would make 11 without the limit.
  for (int turn = 0; turn < 9; ++turn) ConsumeFood();
  EXPECT_EQ(ByValue(T(kHome)->peopleStarved), 7);
}

TEST(LogisticsFood, UnitsEatAtHomeFromASupplierOrByShipment) {
  BuildWorld();
  SetCredits(0, 1000);
  // At home: from the territory's own stock.
  Units(kHome, 0, INFANTRY1, 2);
  // Each squad eats one ton, so 3 of the 5 are left.
  SetStock(kHome, FOOD, 5);
  ConsumeFood();
  EXPECT_EQ(Stock(kHome, FOOD), 3);
  EXPECT_EQ(Flags(0) & EVENT_FLAG_HUNGRY, 0);

  // Abroad, a plane takes its food straight from a supplier; a ground unit has it shipped in.
  ResetGameState();
  BuildWorld();
  SetCredits(0, 1000);
  SetStock(kFarm, FOOD, 10);
  Units(kWild, 0, PLANE1, 1);
  ConsumeFood();
  // One ton leaves the farm and none is left lying where the plane stands.
  EXPECT_EQ(Stock(kFarm, FOOD), 9);
  EXPECT_EQ(Stock(kWild, FOOD), 0);
  EXPECT_EQ(Flags(0) & EVENT_FLAG_HUNGRY, 0);
}

// Follows the two marks through two turns. The first hungry turn sets only the hungry mark, and
// the next PayUpkeep spares everyone. A second hungry turn adds the disband mark, on which
// PayUpkeep removes a unit and clears that mark, while the hungry one stays until the army is fed.
TEST(LogisticsFood, HungryUnitsTwoTurnsRunningCostTheCostliestUnit) {
  BuildWorld();
  EventRecorder events;
  SetCredits(0, 1000);
  Units(kWild, 0, INFANTRY1, 1);  // abroad, and seat 0 has no food anywhere
  tagArmy* cannon = Units(kWild, 0, ARTILLERY1, 1);
  // The identifier is kept because the unit's record can't be relied on once it is disbanded.
  const int cannonId = cannon->globalID;

  ConsumeFood();
  EXPECT_EQ(events.Count(E_UNIT_NOT_FED, 0), 1);
  EXPECT_EQ(Flags(0), EVENT_FLAG_HUNGRY);
  PayUpkeep();
  EXPECT_NE(UnitById(cannonId), nullptr);

  ConsumeFood();
  // Still 1: the event is logged when the hunger starts, not on each hungry turn.
  EXPECT_EQ(events.Count(E_UNIT_NOT_FED, 0), 1);
  EXPECT_EQ(Flags(0), EVENT_FLAG_HUNGRY | EVENT_FLAG_DISBAND);
  PayUpkeep();
  EXPECT_EQ(UnitById(cannonId), nullptr);
  ASSERT_EQ(events.Count(E_UNIT_DISBAND, 0), 1);
  EXPECT_EQ(events.Of(E_UNIT_DISBAND, 0)[0].b, "T4");
  EXPECT_EQ(Flags(0), EVENT_FLAG_HUNGRY);

  // Fed again, by a shipment across land that is now nobody's: the mark goes.
  T(kNeighbour)->owner = -1;
  SetStock(kHome, FOOD, 50);
  ConsumeFood();
  EXPECT_EQ(Flags(0) & EVENT_FLAG_HUNGRY, 0);
}

TEST(LogisticsFood, FeedingGoesByIdentifierWhateverThePoolOrder) {
  // A plane abroad and a squad at home (with no food of its own) both want the farm's last
  // ton: the plane takes it straight, the squad would have it shipped and pay for that. The
  // unit with the lower identifier eats, however the pool is ordered.
  const auto play = [](bool compact, bool planeFirst) {
    // Each game starts from nothing, so both get the same identifiers and their outcomes can be
    // compared.
    ResetGameState();
    BuildWorld();
    SetCredits(0, 1000);
    SetStock(kFarm, FOOD, 1);
    // Whichever unit is placed first gets the lower identifier, and that alone decides who eats.
    if (planeFirst) Units(kWild, 0, PLANE1, 1);
    Units(kHome, 0, INFANTRY1, 1);
    if (!planeFirst) Units(kWild, 0, PLANE1, 1);
    // Comes after all units are placed: records may move, but the identifiers stay.
    if (compact) CompactPools();
    ConsumeFood();
    EXPECT_EQ(Stock(kFarm, FOOD), 0);
    // One ton for two mouths leaves somebody hungry in either order.
    EXPECT_EQ(Flags(0), EVENT_FLAG_HUNGRY);
    EXPECT_EQ(Credits(0) < 1000, !planeFirst) << "only a shipment costs";
    return Outcome();
  };
  for (const bool planeFirst : {true, false}) {
    EXPECT_EQ(play(false, planeFirst), play(true, planeFirst)) << planeFirst;
  }
}

TEST(LogisticsEnergy, AShortfallLowersTheSupplyToHalfAtWorst) {
  BuildWorld();
  EventRecorder events;
  PlaceBuildingRecord(kHome, FACTORY1, 0);
  const int upkeep = buildingStats[FACTORY1].energyUpkeep;
  // With an upkeep above 1, one ton less than needed is still a partial supply and differs from
  // the empty stock tested below.
  ASSERT_GT(upkeep, 1);
  EXPECT_EQ(CalcEnergyUpkeep(T(kHome)), upkeep);
  PlaceBuildingRecord(kHome, FACTORY1, 2, 30);  // unfinished: no energy
  tagBuilding* off = PlaceBuildingRecord(kHome, FACTORY1, 4);
  // A building that is switched off needs no energy either, so the total stays that of the first
  // factory.
  off->flags = static_cast<int16_t>(off->flags & ~BLDG_FLAG_ON);
  EXPECT_EQ(CalcEnergyUpkeep(T(kHome)), upkeep);

  struct Case { int stock, supply, left; };
  // The supply is the share of the need that was met, in percent. An empty stock would give 0 and
  // is raised to 50. What exists is used up in a shortfall.
  for (const Case c : {Case{upkeep + 5, 100, 5}, Case{upkeep - 1, (upkeep - 1) * 100 / upkeep, 0},
                       Case{0, 50, 0}}) {
    SetStock(kHome, ENERGY, c.stock);
    ConsumeEnergy();
    EXPECT_EQ(ByValue(T(kHome)->energySupply), std::max(c.supply, 50)) << c.stock;
    EXPECT_EQ(Stock(kHome, ENERGY), c.left) << c.stock;
  }
  // The first case had enough and logs nothing. The second event belongs to the empty stock, which
  // is why it reports 50.
  ASSERT_EQ(events.Count(E_NEED_ENERGY, 0), 2);
  EXPECT_EQ(events.Of(E_NEED_ENERGY, 0)[1].b, "50");
}

// --- army upkeep ---------------------------------------------------------------------------------

TEST(LogisticsUpkeep, GrowsWithTheSquareOfEachKindOfUnit) {
  // Exponent 0 gives 1, and a negative one gives 0 instead of a fraction.
  EXPECT_EQ(RaiseToPower(3, 2), 9);
  EXPECT_EQ(RaiseToPower(5, 0), 1);
  EXPECT_EQ(RaiseToPower(5, -1), 0);

  struct Case { int troops, armour, planes, ships, upkeep; };
  const int armourUpkeep = unitStats[ARTILLERY1].upkeep;
  const int planeUpkeep = unitStats[PLANE1].upkeep;
  const int shipUpkeep = unitStats[SHIP_BATTLESHIP].upkeep;
  // Each kind pays its unit upkeep plus the square of its own number, weighted 1 for troops, 2 for
  // armour and 3 for planes and ships. Three troops cost 3 + 9 = 12. At 21 troops one further
  // credit is due. Kinds are squared apart, so one trooper and three ships give 1 and 27, not the
  // square of four.
  for (const Case c : {Case{3, 0, 0, 0, 3 + 9}, Case{21, 0, 0, 0, 21 + 441 + 1},
                       Case{0, 2, 0, 0, 2 * armourUpkeep + 2 * 4},
                       Case{0, 0, 2, 0, 2 * planeUpkeep + 3 * 4},
                       Case{1, 0, 0, 3, 1 + 1 + 3 * shipUpkeep + 3 * 9}}) {
    ResetGameState();
    BuildWorld();
    Units(kHome, 0, INFANTRY1, c.troops);
    Units(kHome, 0, ARTILLERY1, c.armour);
    Units(kHome, 0, PLANE1, c.planes);
    Units(kHome, 0, SHIP_BATTLESHIP, c.ships);
    Units(kHome, 1, INFANTRY1, 4);  // another seat's army costs seat 0 nothing
    EXPECT_EQ(CalcUpkeep(0), c.upkeep) << c.troops << " " << c.armour << " " << c.planes << " " << c.ships;
  }
}

TEST(LogisticsUpkeep, AnArmyUnpaidTwoTurnsLosesItsCostliestUnit) {
  BuildWorld();
  EventRecorder events;
  // Two units of the dearest type: the less experienced one goes.
  Units(kHome, 0, INFANTRY1, 5);
  tagArmy* veteran = Units(kHome, 0, ARTILLERY1, 1);
  veteran->experience = 300;
  tagArmy* recruit = Units(kFarm, 0, ARTILLERY1, 1);
  recruit->experience = 20;
  const int veteranId = veteran->globalID;
  const int recruitId = recruit->globalID;
  // The army has to cost more than the 30 credits, or it would simply be paid.
  ASSERT_GT(CalcUpkeep(0), 30);
  SetCredits(0, 30);

  // The first unpaid turn takes what is there, sets the mark and logs the event, but nobody leaves
  // yet.
  PayUpkeep();
  EXPECT_EQ(Credits(0), 0) << "never below 0";
  EXPECT_EQ(events.Count(E_UNIT_NOT_PAID, 0), 1);
  EXPECT_EQ(Flags(0), EVENT_FLAG_UNPAID);
  EXPECT_NE(UnitById(recruitId), nullptr);

  PayUpkeep();
  // The treasury was at 0 and could pay nothing, so the balance is just the refund, half the
  // credits the unit cost.
  EXPECT_EQ(Credits(0), unitCostToBuild[ARTILLERY1][CREDITS] / 2) << "the disbanded unit's refund";
  EXPECT_EQ(events.Count(E_UNIT_NOT_PAID, 0), 1);
  EXPECT_EQ(UnitById(recruitId), nullptr);
  EXPECT_NE(UnitById(veteranId), nullptr);
  ASSERT_EQ(events.Count(E_UNIT_DISBAND, 0), 1);
  EXPECT_EQ(events.Of(E_UNIT_DISBAND, 0)[0].b, "T2");
  // Disbanding a unit does not lift the mark; it goes only when the upkeep is paid in full.
  EXPECT_EQ(Flags(0), EVENT_FLAG_UNPAID);

  // Paid again: the mark goes and nobody else is disbanded.
  SetCredits(0, 10000);
  PayUpkeep();
  EXPECT_EQ(Flags(0), 0);
  EXPECT_EQ(events.Count(E_UNIT_DISBAND, 0), 1);
}

TEST(LogisticsUpkeep, AnEmptyTreasuryStaysEmpty) {
  BuildWorld();
  Units(kHome, 0, INFANTRY1, 7);  // 7 + 49 = 56
  SetCredits(0, 0);
  // Owes 56 with nothing in hand, and the balance must not turn negative.
  PayUpkeep();
  EXPECT_EQ(Credits(0), 0);
  SetCredits(0, 100);
  PayUpkeep();
  EXPECT_EQ(Credits(0), 44);
}

TEST(LogisticsUpkeep, EqualCostAndExperienceTakeTheLowestIdentifierWhateverThePool) {
  const auto play = [](bool compact) {
    ResetGameState();
    BuildWorld();
    // Four equal units, spread over two territories, so neither cost, experience nor place can
    // settle the choice.
    for (int i = 0; i < 4; ++i) Units(i % 2 == 0 ? kHome : kFarm, 0, ARTILLERY1, 1);
    if (compact) CompactPools();
    // Called directly, which removes a unit without two unpaid turns first.
    EnforceUpkeep(0);
    return Outcome();
  };
  EXPECT_EQ(play(false), play(true));
  ResetGameState();
  BuildWorld();
  const int first = Units(kHome, 0, ARTILLERY1, 1)->globalID;
  Units(kFarm, 0, ARTILLERY1, 1);
  CompactPools();
  EnforceUpkeep(0);
  // Of two equal units the one placed first has the lower identifier and goes, also after
  // compaction.
  EXPECT_EQ(UnitById(first), nullptr);
}

// --- population ----------------------------------------------------------------------------------

TEST(LogisticsGrowth, GrowthByTerrainCrowdingAndHunger) {
  struct Case { const char* name; int terrain, people, housing, starved, fast, next; };
  // Expected numbers: 400 people grow 7 % to 428, or 14 % to 456 with fast production, and hunger
  // takes a tenth. The colony of 50 gains 5 by its rate and 20 on top. 490 would pass the 500 that
  // fit and stops there.
  for (const Case c : {
           Case{"plains, room for 500", 1, 400, HOUSING, 0, 0, 428},
           Case{"fast production doubles the rate", 1, 400, HOUSING, 0, 1, 456},
           Case{"starving", 1, 400, HOUSING, 2, 0, 360},
           Case{"a small colony gets 20 more", 1, 50, HOUSING, 0, 0, 75},
           Case{"no change becomes 25", 5, 10, HOUSING, 0, 0, 35},
           Case{"never above the room", 1, 490, HOUSING, 0, 0, 500},
           Case{"above the room falls to it", 1, 700, HOUSING, 0, 0, 500},
           Case{"no housing at all", 1, 300, NO_BUILDING, 0, 0, 0},
       }) {
    ResetGameState();
    FixtureWorldOptions options;
    FixtureTerritory land;
    land.terrain = c.terrain;
    land.owner = 0;
    options.territories = {land};
    BuildFixtureWorld(options);
    SeatPlayers(1);
    ReadyTerritory(1, 0, c.people);
    if (c.housing != NO_BUILDING) PlaceBuildingRecord(1, c.housing, 0);
    T(1)->peopleStarved = static_cast<int8_t>(c.starved);
    fastProduction = c.fast;
    EventRecorder events;
    // With 0 the growth is worked out but not stored; with 1 it is.
    GrowPopulation(0);
    EXPECT_EQ(ByValue(T(1)->population), c.people) << c.name << ": only the phase changes it";
    GrowPopulation(1);
    EXPECT_EQ(ByValue(T(1)->population), c.next) << c.name;
    // The stored rate is the real change in percent, after all limits: 50 to 75 gives 50.
    EXPECT_EQ(ByValue(T(1)->growthRate), (c.next - c.people) * 100 / c.people) << c.name;
    // The event needs both a change and a filled territory, so 490 to 500 logs it and so does the
    // fall from 700 to 500.
    const bool full = c.next != c.people && c.next >= MaxPop(T(1));
    EXPECT_EQ(events.Count(E_MAX_POP_HOUSING, 0), full ? 1 : 0) << c.name;
  }
}

TEST(LogisticsGrowth, ACampaignWithBarrenColonistsStopsTheCampaignSeatOnEveryMachine) {
  BuildWorld();
  for (const int t : {kHome, kNeighbour}) {
    T(t)->population = 400;
    PlaceBuildingRecord(t, HOUSING, 0);
  }
  CampaignGameNumber = 19;
  fCampaignFeaturesFlags = 1 << COLONISTS_CANT_REPRODUCE;
  // Stops here if the number and the flag don't switch the feature on, as the checks below would
  // then prove nothing.
  ASSERT_TRUE(IsFeatureOn(COLONISTS_CANT_REPRODUCE));
  // A network game as seat 1 sees it: the game master's seat 0 is the campaign's player.
  netType = 1;
  gameMaster = 0;
  // If the local seat decided, this machine would stop seat 1 and the master's machine seat 0, and
  // their games would drift apart. Seat 0 must be the one that stands still here too.
  localHumanPlayer = 1;
  GrowPopulation(1);
  EXPECT_EQ(ByValue(T(kHome)->population), 400);
  EXPECT_EQ(ByValue(T(kNeighbour)->population), 428);
  // Without the feature everybody grows.
  fCampaignFeaturesFlags = 0;
  GrowPopulation(1);
  EXPECT_EQ(ByValue(T(kHome)->population), 428);
}

// --- morale --------------------------------------------------------------------------------------

TEST(LogisticsMorale, RisesTenAtMostAndFallsAnyAmount) {
  BuildWorld();
  T(kHome)->population = 300;
  T(kHome)->morale = 40;
  player[0].taxRate = 0;           // +10
  SetStock(kHome, ART_OBJECTS, 9); // +10
  // The target is 40 + 10 + 10 = 60, but a turn may add no more than 10, so 50 comes out while
  // MM_TOTAL keeps the 60.
  EXPECT_EQ(CalcTerritoryMorale(T(kHome)), 50);
  EXPECT_EQ(mMods[MM_TOTAL], 60);
  EXPECT_EQ(mMods[MM_TAXES], 10);
  EXPECT_EQ(mMods[MM_ART], 10);
  // As with the growth, 0 only calculates and 1 stores.
  CalcMorale(0);
  EXPECT_EQ(ByValue(T(kHome)->morale), 40) << "stored only in the phase";
  CalcMorale(1);
  EXPECT_EQ(ByValue(T(kHome)->morale), 50);

  // 90 falls to 0: heavy taxes, the worst hunger, crowding and many patrols on a minefield.
  T(kFarm)->morale = 90;
  T(kFarm)->population = 4000;     // plains hold 2000 before crowding
  T(kFarm)->peopleStarved = 7;
  T(kFarm)->isMined = 1;
  player[0].taxRate = 5;
  Units(kFarm, 0, INFANTRY1, 45, MISSION_PATROL);
  // The four penalties checked below add up to -94, and 90 - 94 is held at 0. A fall has no limit
  // per turn.
  EXPECT_EQ(CalcTerritoryMorale(T(kFarm)), 0);
  EXPECT_EQ(mMods[MM_OVERCROWDING], -12);
  EXPECT_EQ(mMods[MM_STARVATION], -20);
  EXPECT_EQ(mMods[MM_PATROLS], -47);
  EXPECT_EQ(mMods[MM_TAXES], -15);
  // The 45 patrols plus 2 for the minefield.
  EXPECT_EQ(UnitsPatroling(T(kFarm)), 47);

  // Nobody's land is content; a race that never riots sits at 80.
  EXPECT_EQ(CalcTerritoryMorale(T(kWild)), 100);
  // The ability type has to be chosen before InitAbilities, which sets the table up from it.
  abilityType = STANDARD_ABILITY;
  InitAbilities();
  player[0].race = 1;  // row 27 is 0
  ASSERT_EQ(RaceAbility(1, 27), 0);
  // The same wretched farm now gives 80, and the patrol modifier left from the last call is back
  // at 0.
  EXPECT_EQ(CalcTerritoryMorale(T(kFarm)), 80);
  EXPECT_EQ(mMods[MM_PATROLS], 0);
}

TEST(LogisticsMorale, SuppressionHospitalsCultureAndCloning) {
  BuildWorld();
  T(kHome)->population = 1000;
  T(kHome)->morale = 50;
  player[0].taxRate = 2;  // 0
  tagArmy* guard = Units(kHome, 0, INFANTRY1, 1, MISSION_SUPPRESS);
  Units(kHome, 0, INFANTRY1, 1, MISSION_PATROL);
  // Only the unit on suppression counts, with its full attack strength; the one on patrol shows up
  // under the patrols instead.
  EXPECT_EQ(UnitsOppressing(T(kHome)), ArmyAttackStr(guard));
  tagBuilding* hospital = PlaceBuildingRecord(kHome, HOSPITAL, 0);
  SetWorkers(hospital, 0, 2);
  tagBuilding* clones = PlaceBuildingRecord(kHome, CLONING_CENTER, 2);
  SetWorkers(clones, 0, 3);
  CalcTerritoryMorale(T(kHome));
  EXPECT_EQ(mMods[MM_SUPPRESSION], ArmyAttackStr(guard));
  EXPECT_EQ(mMods[MM_PATROLS], -1);
  // The product is divided by 100 last, so fast production doubles it before rounding and can give
  // one more than twice the plain result.
  EXPECT_EQ(mMods[MM_HOSPITALS], laborTable[3][2] * 2 / 100);
  // One point lost per cloning worker, and two with fast production.
  EXPECT_EQ(mMods[MM_CLONING], -3);
  fastProduction = 1;
  CalcTerritoryMorale(T(kHome));
  EXPECT_EQ(mMods[MM_HOSPITALS], laborTable[3][2] * 4 / 100);
  EXPECT_EQ(mMods[MM_CLONING], -6);
  fastProduction = 0;
  hospital->flags = static_cast<int16_t>(hospital->flags & ~BLDG_FLAG_ON);
  CalcTerritoryMorale(T(kHome));
  EXPECT_EQ(mMods[MM_HOSPITALS], 0) << "a switched-off hospital heals nobody";

  // Culture counts up to 25, from paid buildings only.
  EXPECT_EQ(mMods[MM_CULTURE], 0);
  tagBuilding* theatre = PlaceBuildingRecord(kHome, CULTURE1, 22);
  SetWorkers(theatre, 1, 4);
  CalcTerritoryMorale(T(kHome));
  const int culture = mMods[MM_CULTURE];
  // One theatre has to have an effect at all, or the limit below could not be reached.
  EXPECT_GT(culture, 0);
  for (const int tile : {4, 24, 26}) SetWorkers(PlaceBuildingRecord(kHome, CULTURE1, tile), 1, 4);
  CalcTerritoryMorale(T(kHome));
  // Makes sure four theatres would pass 25, so the next check really meets the limit.
  ASSERT_GT(4 * culture, 25);
  EXPECT_EQ(mMods[MM_CULTURE], 25);
  for (const int tile : {4, 22, 24, 26}) {
    tagBuilding* b = BuildingAt(T(kHome), tile);
    // Clears only the paid mark; workers and buildings stay, which pins the loss of culture on the
    // missing pay.
    b->flags = static_cast<int16_t>(b->flags & ~BLDG_FLAG_PAID);
  }
  CalcTerritoryMorale(T(kHome));
  EXPECT_EQ(mMods[MM_CULTURE], 0);
}

// --- attack strength -----------------------------------------------------------------------------

TEST(LogisticsAttackStrength, FrenzyRaceBonusAndAnUnpaidArmy) {
  BuildWorld(7);
  abilityType = STANDARD_ABILITY;
  InitAbilities();
  const int base = unitStats[INFANTRY1].attStr;
  struct Case { const char* name; int race, type, orders, flags, strength; };
  // The gifts depend on the race: 2 goes berserk, 5 is a juggernaut and also adds 2 to troops and
  // takes 1 from the transport. Doubling comes first, then the bonus, then the halving for an
  // unpaid or hungry army, so a berserk unpaid unit is back at its base. The result never falls
  // below 1.
  for (const Case c : {
           Case{"plain trooper", 0, INFANTRY1, 0, 0, base},
           Case{"berserk without the gift", 0, INFANTRY1, ORDERS_BERSERK, 0, base},
           Case{"berserk with it", 2, INFANTRY1, ORDERS_BERSERK, 0, 2 * base},
           Case{"juggernaut with it, plus the troop bonus", 5, INFANTRY1, ORDERS_JUGGERNAUT, 0,
                2 * base + 2},
           Case{"juggernaut asked of a race without it", 2, INFANTRY1, ORDERS_JUGGERNAUT, 0, base},
           Case{"unpaid halves", 2, INFANTRY1, ORDERS_BERSERK, EVENT_FLAG_UNPAID, base},
           Case{"hungry halves", 0, ARTILLERY1, 0, EVENT_FLAG_HUNGRY,
                std::max(unitStats[ARTILLERY1].attStr / 2, 1)},
           Case{"a negative bonus leaves 1 at least", 5, SHIP_TRANSPORT, 0, EVENT_FLAG_UNPAID,
                std::max((unitStats[SHIP_TRANSPORT].attStr - 1) / 2, 1)},
       }) {
    player[3].race = static_cast<int8_t>(c.race);
    player[3].eventFlags = static_cast<int8_t>(c.flags);
    // Each case adds another unit to the territory, which does no harm because the strength is
    // asked of a single record.
    tagArmy* a = PlaceUnitRecord(kHome, 3, c.type);
    a->orders = static_cast<int8_t>(c.orders);
    EXPECT_EQ(ArmyAttackStr(a), c.strength) << c.name;
  }
}

// --- unrest --------------------------------------------------------------------------------------

TEST(LogisticsUnrest, RiotsWarningsAndContentment) {
  // Race row 27 is 20 at neutral abilities: below 20 a riot may break out, below 40 people grumble.
  struct Case { int morale, tax; bool unhappy, riotOrAlmost; };
  // The tax decides the direction: at morale 30, level 5 makes it fall and people complain, while
  // level 0 lets it rise and all stays quiet. At 5 a riot is possible, but the draw decides
  // whether it breaks out, so the test adds both events together.
  for (const Case c : {Case{30, 5, true, false}, Case{30, 0, false, false},  // rising: quiet
                       Case{50, 5, false, false}, Case{5, 5, false, true}}) {
    ResetGameState();
    BuildWorld();
    EventRecorder events;
    T(kHome)->population = 800;
    T(kHome)->morale = static_cast<int8_t>(c.morale);
    player[0].taxRate = static_cast<int8_t>(c.tax);
    CheckRevolts(T(kHome));
    EXPECT_EQ(events.Count(E_COL_UNHAPPY, 0), c.unhappy ? 1 : 0) << c.morale << " " << c.tax;
    EXPECT_EQ(events.Count(E_RIOT, 0) + events.Count(E_ALMOST_RIOT, 0), c.riotOrAlmost ? 1 : 0)
        << c.morale << " " << c.tax;
  }

  // Over many seeds riots come about as often as the morale gap says, and kill the idle.
  int riots = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    ResetGameState();
    BuildWorld();
    EventRecorder events;
    T(kHome)->population = 800;
    T(kHome)->morale = 0;
    player[0].taxRate = 5;
    int happy = 0, sad = 0;
    // Read before CheckRevolts, since a riot changes the population these numbers come from.
    GetHappySadPeople(T(kHome), &happy, &sad);
    // Seeded right before the draw, so nothing done while building the world shifts the result.
    MySrand(seed);
    CheckRevolts(T(kHome));
    if (events.Count(E_RIOT, 0) == 1) {
      ++riots;
      // Each unhappy head stands for 50 people, and a riot kills them all.
      EXPECT_EQ(ByValue(T(kHome)->population), 800 - sad * 50);
    } else {
      EXPECT_EQ(events.Count(E_ALMOST_RIOT, 0), 1);
      EXPECT_EQ(ByValue(T(kHome)->population), 800);
    }
  }
  // A wide window, 10 % to about a third of the 200 seeds, so the test checks the order of
  // magnitude and not an exact chance.
  EXPECT_GT(riots, 20);
  EXPECT_LT(riots, 65);
}

TEST(LogisticsUnrest, ARiotBreaksBuildingsButNeverASeaPlatform) {
  BuildWorld();
  EventRecorder events;
  T(kHome)->population = 900;
  T(kHome)->morale = 0;  // a quarter of the buildings break
  std::vector<tagBuilding*> buildings;
  // Every second tile from 0 to 28, which makes 15 buildings.
  for (int tile = 0; tile < 30; tile += 2) buildings.push_back(PlaceBuildingRecord(kHome, HOUSING, tile));
  tagBuilding* half = buildings[1];
  COST cost{};
  GetBuildingCost(&player[0], HOUSING, 1, &cost);
  // Barely begun, with one unit of labour done. Breaking adds half the full labour, which would
  // pass the total and is therefore held to it.
  half->laborToComplete = static_cast<int16_t>(cost.labor - 1);
  // The second argument is the number of dead: 900 - 150 = 750.
  DoRiot(T(kHome), 150);
  EXPECT_EQ(ByValue(T(kHome)->population), 750);
  int broken = 0;
  for (tagBuilding* b : buildings) {
    const int labor = b->laborToComplete;
    if (b == half) {
      EXPECT_TRUE(labor == cost.labor - 1 || labor == cost.labor) << "capped at the full labour";
      broken += labor == cost.labor ? 1 : 0;
    } else {
      // A finished building has nothing left to do, so breaking sets it to half the full labour.
      EXPECT_TRUE(labor == 0 || labor == cost.labor / 2) << labor;
      broken += labor != 0 ? 1 : 0;
    }
  }
  // The draws must hit some buildings but not all 15, as a quarter is expected.
  EXPECT_GT(broken, 0);
  EXPECT_LT(broken, 15);
  // One event for each broken building, the unfinished one included.
  EXPECT_EQ(events.Count(E_BLD_BROKE, 0), broken);

  // The same riot from a compacted pool breaks the same buildings.
  const auto play = [](bool compact) {
    ResetGameState();
    BuildWorld();
    T(kHome)->morale = 0;
    for (int tile = 0; tile < 30; tile += 3) PlaceBuildingRecord(kHome, HOUSING, tile);
    if (compact) CompactPools();
    // The seed is set after compaction so both games draw the same numbers. They agree only if the
    // buildings are visited in an order that does not come from the pool.
    MySrand(77);
    DoRiot(T(kHome), 0);
    return Outcome();
  };
  EXPECT_EQ(play(false), play(true));
}

TEST(LogisticsUnrest, SuppressedPeopleDefectToTheNearestEnemy) {
  BuildWorld();
  EventRecorder events;
  T(kFarm)->population = 600;
  T(kFarm)->morale = 10;
  T(kNeighbour)->population = 100;
  // Enough suppression that the first draw is always below it.
  Units(kFarm, 0, ARTILLERY1, 100, MISSION_SUPPRESS);
  ASSERT_GE(UnitsOppressing(T(kFarm)), 100);
  EXPECT_EQ(FindEnemyTerritory(T(kFarm)), T(kNeighbour));
  // Land without an owner has no enemy to defect to.
  EXPECT_EQ(FindEnemyTerritory(T(kWild)), nullptr);
  CheckRevolts(T(kFarm));
  const int left = T(kFarm)->population;
  EXPECT_LT(left, 600);
  // At least 50 people stay behind, however many leave.
  EXPECT_GE(left, 50);
  // Defectors move instead of dying: 600 and 100 still add up to 700.
  EXPECT_EQ(T(kNeighbour)->population + left, 700);
  // Both sides hear of it, the seat that lost the people and the seat that gained them.
  EXPECT_EQ(events.Count(E_DEFECT, 0), 1);
  EXPECT_EQ(events.Count(E_ENEMY_DEFECT, 1), 1);
  // Morale 10 is low enough for a riot, but here the suppressed people leave instead.
  EXPECT_EQ(events.Count(E_RIOT, 0), 0);
}

// --- clean-up ------------------------------------------------------------------------------------

TEST(LogisticsCleanUp, StocksAreHeldToTenThousand) {
  BuildWorld();
  SetStock(kHome, FOOD, 12000);
  // Nobody's land is held to the limit as well, and exactly 10000 is left as it is.
  SetStock(kWild, ART_OBJECTS, 10001);
  SetStock(kFarm, IRON, 10000);
  SetCredits(0, 50000);
  CleanUpBuildings();
  EXPECT_EQ(Stock(kHome, FOOD), 10000);
  EXPECT_EQ(Stock(kWild, ART_OBJECTS), 10000);
  EXPECT_EQ(Stock(kFarm, IRON), 10000);
  EXPECT_EQ(Credits(0), 50000) << "the treasury has no such limit";
}

TEST(LogisticsCleanUp, OwnedBuildingsTakeTheTasksTheirOwnerKnows) {
  BuildWorld();
  tagBuilding* owned = PlaceBuildingRecord(kHome, RESEARCH1, 14);
  tagBuilding* wild = PlaceBuildingRecord(kWild, RESEARCH1, 14);
  // The fresh record offers the electronics task, so its disappearance below is the work of
  // UpdateBuildingTasks.
  ASSERT_EQ(WorkersOf(owned).task[2], BUILD_ELEC);
  technology[ELECTRONIC_TECH].whoKnows = 0;
  UpdateBuildingTasks();
  EXPECT_EQ(WorkersOf(owned).task[2], NO_TASK) << "not without electronics";
  EXPECT_EQ(WorkersOf(owned).task[1], RESEARCH_TECH);
  EXPECT_EQ(WorkersOf(wild).task[2], BUILD_ELEC) << "nobody's buildings are left alone";
  // Bit 0 is seat 0. The task comes back, so the list is worked out anew each time and not merely
  // cut down.
  technology[ELECTRONIC_TECH].whoKnows = 1;
  // The clean-up refreshes the tasks too, so no separate call is needed.
  CleanUpBuildings();
  EXPECT_EQ(WorkersOf(owned).task[2], BUILD_ELEC);
}

// --- population moves ----------------------------------------------------------------------------

TEST(LogisticsMovePopulation, PaysAQuarterMixesMoraleAndRefusesBadArguments) {
  BuildWorld();
  // Every successful move changes both territories and the treasury, so each call starts from
  // these numbers again.
  const auto reset = [] {
    T(kHome)->population = 600;
    T(kHome)->morale = 80;
    T(kFarm)->population = 100;
    T(kFarm)->morale = 40;
    SetCredits(0, 1000);
  };
  PlaceBuildingRecord(kFarm, HOUSING, 0);  // room for 500
  reset();
  EXPECT_EQ(_MovePopulation(T(kHome), T(kFarm), 100, 0, -1, -1), 1);
  EXPECT_EQ(Credits(0), 975);
  EXPECT_EQ(ByValue(T(kHome)->population), 500);
  EXPECT_EQ(ByValue(T(kFarm)->population), 200);
  // The mean weighted by people: 100 at 80 joining 100 at 40 gives 60.
  EXPECT_EQ(ByValue(T(kFarm)->morale), 60);
  reset();
  EXPECT_EQ(_MovePopulation(T(kHome), T(kFarm), 1, 1, -1, -1), 1);
  // A quarter of one person would round to nothing, yet 1 credit is charged.
  EXPECT_EQ(Credits(0), 999);

  T(kWild)->flags |= TER_FLAG_NOT_REAL;
  struct Case { const char* name; tagTer* s; tagTer* d; int num; int credits; int building, task; };
  const Case refused[] = {
      {"nobody moves", T(kHome), T(kFarm), 0, 1000, -1, -1},
      {"a negative count", T(kHome), T(kFarm), -40, 1000, -1, -1},
      {"to itself", T(kHome), T(kHome), 10, 1000, -1, -1},
      {"to another seat", T(kHome), T(kNeighbour), 10, 1000, -1, -1},
      {"from nobody's land", T(kWild), T(kFarm), 10, 1000, -1, -1},
      {"a territory that is not real", T(kHome), T(kWild), 10, 1000, -1, -1},
      {"no territory", T(kHome), nullptr, 10, 1000, -1, -1},
      {"record 0, which is no territory", T(kHome), &territory[0], 10, 1000, -1, -1},
      {"more than live there", T(kHome), T(kFarm), 601, 1000, -1, -1},
      {"more than any territory holds", T(kHome), T(kFarm), INT32_MAX, 1000, -1, -1},
      {"more than the room", T(kHome), T(kFarm), 401, 1000, -1, -1},
      {"too few credits", T(kHome), T(kFarm), 100, 24, -1, -1},
      {"no room where they go", T(kFarm), T(kHome), 10, 1000, -1, -1},
      {"a tile without a building", T(kHome), T(kFarm), 10, 1000, 20, 0},
  };
  // Several cases sit right at an edge: 601 of 600 people, 401 more where 400 fit, 24 credits for
  // a price of 25. The home territory has no housing, so nobody can move there.
  for (const Case& c : refused) {
    reset();
    SetCredits(0, c.credits);
    // Taken after the credits are set, so any difference comes from the refused call. A refusal
    // must change nothing at all, not even part of the move.
    const StateImage before = TakeStateImage();
    EXPECT_EQ(_MovePopulation(c.s, c.d, c.num, 0, c.building, c.task), 0) << c.name;
    EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << c.name;
  }
}

TEST(LogisticsMovePopulation, AWorkerLeavesItsSlotAndThePlagueTravels) {
  BuildWorld();
  T(kHome)->population = 600;
  T(kFarm)->population = 100;
  SetCredits(0, 1000);
  PlaceBuildingRecord(kFarm, HOUSING, 0);
  tagBuilding* farm = PlaceBuildingRecord(kHome, FARMBLDG1, 14);
  SetWorkers(farm, 1, 2);
  // An empty slot or one out of range is refused; a worked one gives up its worker.
  for (const int slot : {2, 5, -3}) {
    // Slots run from 0 to 4: 2 exists but is empty, while 5 and -3 lie outside and must be refused
    // before they are used as an index.
    EXPECT_EQ(_MovePopulation(T(kHome), T(kFarm), 100, 0, 14, slot), 0) << slot;
  }
  EXPECT_EQ(_MovePopulation(T(kHome), T(kFarm), 100, 0, 15, 1), 0) << "not the anchor tile";
  T(kHome)->flags |= TER_FLAG_PLAGUE;
  EXPECT_EQ(_MovePopulation(T(kHome), T(kFarm), 100, 0, 14, 1), 1);
  // One worker stands for the 100 people who left, so the slot goes from 2 to 1.
  EXPECT_EQ(WorkersOf(farm).labor[1], 1);
  // Only the successful move was paid for, a quarter of 100; the refused ones cost nothing.
  EXPECT_EQ(Credits(0), 975);
  bool carried = false;
  for (const RND_EVENT& ev : randomEvent) {
    // A type 1 event on the farm is the sign that the newcomers brought the plague.
    if (ev.type == 1 && TerRefNumber(ev.t) == kFarm) carried = true;
  }
  EXPECT_TRUE(carried);
}

// --- the phase -----------------------------------------------------------------------------------

std::vector<int> phaseSteps;
// Kept outside the test because the hook below captures nothing. Entry i belongs to step i + 1.
std::vector<int> creditsAtStep;

TEST(LogisticsPhaseOrder, SeventeenStepsInOrderWithTheirEffects) {
  BuildWorld();
  T(kHome)->population = 2500;  // taxes 50 at level 2's 75 %: root 50 * 75 / 100 = 37
  player[0].taxRate = 2;
  PlaceBuildingRecord(kHome, HOUSING, 0);
  Units(kHome, 0, INFANTRY1, 3);  // upkeep 12
  SetCredits(0, 1000);
  SetStock(kHome, FOOD, 100);
  SetStock(kHome, IRON, 20000);
  T(kHome)->healing = 9;
  phaseSteps.clear();
  creditsAtStep.clear();
  // Called by the phase at each step. It notes the step and seat 0's credits, which shows where in
  // the order the money changes.
  logisticsStepHook = [](int step) {
    phaseSteps.push_back(step);
    creditsAtStep.push_back(Credits(0));
  };
  LogisticsPhase();
  // Taken out again, or a phase run by a later test would go on filling these lists.
  logisticsStepHook = nullptr;

  std::vector<int> expected;
  for (int s = 1; s <= 17; ++s) expected.push_back(s);
  ASSERT_EQ(phaseSteps, expected);
  EXPECT_EQ(creditsAtStep[2], 1000) << "before the taxes";
  // The readings at steps 3 and 4 lie on either side of the tax, 37 credits.
  EXPECT_EQ(creditsAtStep[3], 1037) << "after the taxes";
  EXPECT_EQ(creditsAtStep[8], 1037) << "before the upkeep";
  // The three squads cost 3 + 9 = 12, taken between the readings at steps 9 and 10.
  EXPECT_EQ(creditsAtStep[9], 1025) << "after the upkeep";
  // 2500 people eat 25 tons and the three squads one each, which leaves 72.
  EXPECT_EQ(Stock(kHome, FOOD), 100 - 25 - 3);
  EXPECT_EQ(Stock(kHome, IRON), 10000) << "cleaned up at the end";
  EXPECT_EQ(ByValue(T(kHome)->healing), 0);
  // The tax and the food above were still reckoned on 2500 people, so the cut to the 500 that fit
  // comes after both.
  EXPECT_EQ(ByValue(T(kHome)->population), 500) << "held to the housing";
}

}  // namespace logistics_test
