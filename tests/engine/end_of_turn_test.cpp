/*
 * Checks what happens to units, territories and shrines when a turn ends, on a small chain of
 * territories. The tests put records straight into the pools, run one or more steps and then look
 * units up again by identifier, because a step may delete the record behind a pointer.
 * MarkPlaneRanges stores each seat's reach in the territories and ResetUnits judges planes by it,
 * so ranges are marked again after a base or the fuel technology changes. Where both run,
 * FixOverstacking follows ResetUnits and removes what the reset left in place. Reported events are
 * collected in a recorder that the tests count from.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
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
#include "support/unit_checks.h"
#include "support/unit_fixture.h"

namespace end_of_turn_test {

tagTer* T(int n) { return &territory[n]; }

// The seven-territory land chain with a sea at its end (territory 8); seat 0 owns territory 1.
class EndOfTurnTest : public ::testing::Test {
 protected:
  // One past the land count set in SetUp; the two must change together.
  static constexpr int kSea = 8;

  // Every territory is first made unowned and unpeopled, so a test sees just the owners and people
  // it adds besides seat 0's 500 in territory 1. The cruiser test also calls this by hand to start
  // over.
  void SetUp() override {
    FixtureWorldOptions options;
    options.landCount = 7;
    BuildFixtureWorld(options);
    SeatPlayers(3);
    allowAlliances = 1;
    for (int t = 1; t <= world.numTerritories; ++t) ReadyTerritory(t, -1, 0);
    ReadyTerritory(1, 0, 500);
  }

  // A lower value means that more plane types can get there. In the range test 9 is within a
  // fighter's reach, 10 within a bomber's, 11 still within a spyjet's, and 12 means out of range.
  int Reach(int t, int seat) const { return PACKED_GET(territory[t].whichPlanesReach, seat); }

  EventRecorder log;
};

// --- plane ranges ---------------------------------------------------------------------------------

TEST_F(EndOfTurnTest, PlanesOutsideTheirFuelRangeCrash) {
  // The airport in territory 1 is the only base, so the cost of territory t is t - 1: a fighter in
  // territory 4 is at cost 3.
  PlaceBuildingRecord(1, AIRPORT1, 3);
  struct Case {
    const char* name;
    bool fuel;
    int type, t;
    bool covert, defender;
    bool survives;
  };
  // With the fuel a fighter survives to cost 3, a bomber and an air command at cost 4 and a spyjet
  // at cost 5. Without it the fighter is already lost at cost 3. A covert plane is spared out of
  // range as an invader, but not as a defender.
  const Case cases[] = {
      {"fighter at cost 3", true, PLANE1, 4, false, false, true},
      {"fighter at cost 4", true, PLANE1, 5, false, false, false},
      {"fighter at cost 6", true, PLANE1, 7, false, false, false},
      {"spyjet at cost 5", true, PLANE3, 6, false, false, true},
      {"bomber at cost 4", true, PLANE2, 5, false, false, true},
      {"fighter at cost 3 without the fuel", false, PLANE1, 4, false, false, false},
      {"spyjet at cost 4 without the fuel", false, PLANE3, 5, false, false, true},
      {"air command at cost 4", true, AIR_COMMAND, 5, false, false, true},
      {"air command at cost 5", true, AIR_COMMAND, 6, false, false, false},
      {"covert invader out of range", true, PLANE3, 7, true, false, true},
      {"covert defender out of range", true, PLANE3, 7, true, true, false},
  };
  for (const Case& c : cases) {
    // Bit 0 is seat 0's knowledge. The ranges depend on it, so they are marked again for each
    // case.
    technology[NEUTRIONIC_FUEL].whoKnows = c.fuel ? 1 : 0;
    MarkPlaneRanges();
    if (c.defender) T(c.t)->owner = 0;
    tagArmy* plane = PlaceUnitRecord(c.t, 0, c.type, !c.defender);
    if (c.covert) plane->mission = MISSION_SPY;
    const int gid = plane->globalID;
    ResetUnits(T(c.t));
    EXPECT_EQ(UnitById(gid) != nullptr, c.survives) << c.name;
    EXPECT_EQ(log.Count(E_PLANE_CRASH, 0), c.survives ? 0 : 1) << c.name;
    // Survivor, ownership and log are cleared, so that the next case starts from the same world.
    if (UnitById(gid) != nullptr) DeleteUnit(UnitById(gid));
    T(c.t)->owner = OWNER_NONE;
    log.events.clear();
  }
  technology[NEUTRIONIC_FUEL].whoKnows = 1;
  MarkPlaneRanges();
  // Costs 0 to 3 read 9, cost 4 reads 10, cost 5 reads 11, and costs 6 and 7 are out of range.
  const std::vector<int> expected = {9, 9, 9, 9, 10, 11, 12, 12};  // territories 1..8
  for (int t = 1; t <= kSea; ++t) EXPECT_EQ(Reach(t, 0), expected[t - 1]) << "territory " << t;
  EXPECT_EQ(Reach(4, 1), 12) << "another seat's planes have no range here";
}

// The nearest base decides. The carrier in territory 8 serves the far end of the chain, which the
// depot in territory 1 cannot reach.
TEST_F(EndOfTurnTest, CarrierExtendsTheRangeFromWhereverItIs) {
  PlaceBuildingRecord(1, DEPOTBLDG, 3);
  PlaceUnitRecord(kSea, 0, SHIP_CARRIER, true);
  MarkPlaneRanges();
  EXPECT_EQ(Reach(7, 0), 9) << "one step from the carrier";
  EXPECT_EQ(Reach(5, 0), 10) << "four from the depot, three from the carrier";
  // Territory 6 is five steps from the depot but two from the carrier, so the carrier is what
  // keeps this fighter alive.
  const int gid = PlaceUnitRecord(6, 0, PLANE1, true)->globalID;
  ResetUnits(T(6));
  EXPECT_NE(UnitById(gid), nullptr);
  // An unfinished depot gives no range.
  BuildingAt(T(1), 3)->laborToComplete = 5;
  // With the carrier gone the unfinished depot is the last base left, and even its own territory
  // must then read out of range. The stored ranges are stale until they are marked again.
  DeleteUnit(ListHead(InvadersOf(T(kSea))));
  MarkPlaneRanges();
  EXPECT_EQ(Reach(1, 0), 12);
}

// --- conquest and lists ---------------------------------------------------------------------------

TEST_F(EndOfTurnTest, UnpeopledTerritoryPassesToTheOnlyInvaderOnTheGround) {
  // Seat 0's mine bit, which must be cleared when the territory changes hands.
  T(3)->isMined = 1 << 0;
  const int tank = PlaceUnitRecord(3, 1, ARTILLERY1, true)->globalID;
  const int jet = PlaceUnitRecord(3, 1, PLANE1, true)->globalID;  // follows the ground units
  technology[NEUTRIONIC_FUEL].whoKnows = 0;
  // A base of seat 1 one step away keeps the jet in range, so that it is there to follow the
  // ground unit.
  PlaceBuildingRecord(2, AIRPORT1, 3);
  T(2)->owner = 1;
  MarkPlaneRanges();
  ResetUnits(T(3));
  EXPECT_EQ(T(3)->owner, 1);
  EXPECT_EQ(T(3)->isMined, 0);
  // WhereIsUnit gives the territory's number for a unit among the defenders and the negated number
  // for one among the invaders. The conquerors have thus changed lists: 3, not -3.
  EXPECT_EQ(WhereIsUnit(tank), 3);
  EXPECT_EQ(WhereIsUnit(jet), 3);

  struct Case {
    const char* name;
    int population;
    std::vector<int> seats;  // a surface unit of each
    int covertSeat;          // a covert scout of this seat too, -1 none
  };
  // Each case breaks one condition of the takeover: the land must be unpeopled, one seat alone
  // must be on the ground, and a covert unit makes no claim.
  const Case held[] = {
      {"peopled", 100, {1}, -1},
      {"two seats on the ground", 0, {1, 2}, -1},
      {"a covert scout only", 0, {}, 1},
  };
  for (const Case& c : held) {
    ReadyTerritory(4, -1, c.population);
    for (const int seat : c.seats) PlaceUnitRecord(4, seat, INFANTRY1, true);
    if (c.covertSeat >= 0) PlaceUnitRecord(4, c.covertSeat, SCOUT, true)->mission = MISSION_SPY;
    ResetUnits(T(4));
    EXPECT_EQ(T(4)->owner, OWNER_NONE) << c.name;
    EXPECT_EQ(ListHead(DefendersOf(T(4))), nullptr) << c.name;
    while (tagArmy* a = ListHead(InvadersOf(T(4)))) DeleteUnit(a);
  }
}

// On its own land a seat holds with any ground unit, even beside a foe's. On a foe's land it holds
// once the people are gone, and on unowned land if no other seat has an overt ground unit there. A
// plane alone does not hold, and a foe's spy does not contest.
TEST_F(EndOfTurnTest, FriendlyGroundUnitsByOwnerPeopleAndCover) {
  struct Case {
    const char* name;
    int owner, population;
    std::vector<std::pair<int, int>> units;  // seat, type (SCOUT on a spy mission)
    int who;
    int holds;
  };
  const Case cases[] = {
      {"own land, only a plane", 0, 500, {{0, PLANE1}}, 0, 0},
      {"own land with a trooper beside a foe's", 0, 500, {{0, INFANTRY1}, {1, INFANTRY1}}, 0, 1},
      {"foe's land, alone", 1, 500, {{0, INFANTRY1}}, 0, 0},
      {"foe's empty land, alone", 1, 0, {{0, AAV}}, 0, 1},
      {"empty land, two seats", -1, 0, {{0, INFANTRY1}, {2, INFANTRY1}}, 0, 0},
      {"empty land, a foe's spy beside", -1, 0, {{0, INFANTRY1}, {2, SCOUT}}, 0, 1},
      {"empty land, only a foe", -1, 0, {{2, INFANTRY1}}, 0, 0},
      {"nothing at all", -1, 0, {}, 0, 0},
  };
  for (const Case& c : cases) {
    ReadyTerritory(5, c.owner, c.population);
    for (const auto& [seat, type] : c.units) {
      // The owner's units go among the defenders, all others among the invaders.
      tagArmy* a = PlaceUnitRecord(5, seat, type, seat != c.owner);
      if (type == SCOUT) a->mission = MISSION_SPY;
    }
    EXPECT_EQ(FriendlyGroundUnits(T(5), c.who), c.holds) << c.name;
    for (ArmyList list : {InvadersOf(T(5)), DefendersOf(T(5))}) {
      while (tagArmy* a = ListHead(list)) DeleteUnit(a);
    }
  }
}

// By the end of the turn the battles are over, so a hostile invader still present proves that the
// defenders lost, and those that fought are deleted. The 300 people keep the land with seat 1, and
// the attacker stays an invader until FixOverstacking removes it.
TEST_F(EndOfTurnTest, HostileInvadersLeftMeanTheDefendersLost) {
  ReadyTerritory(2, 1, 300);
  const int guard = PlaceUnitRecord(2, 1, INFANTRY1)->globalID;
  tagArmy* watcher = PlaceUnitRecord(2, 1, SCOUT);
  watcher->mission = MISSION_HUNT;  // covert, so it is no defender that lost
  const int attacker = PlaceUnitRecord(2, 0, INFANTRY1, true)->globalID;
  ResetUnits(T(2));
  EXPECT_EQ(UnitById(guard), nullptr);
  EXPECT_EQ(WhereIsUnit(watcher->globalID), 2) << "its owner's, so back among the defenders";
  EXPECT_EQ(WhereIsUnit(attacker), -2) << "peopled land is not taken without a battle";
  EXPECT_EQ(T(2)->owner, 1);
  FixOverstacking(T(2));
  EXPECT_EQ(UnitById(attacker), nullptr) << "nobody's ally, so it goes too";

  // A military ally's units are no attackers and stay.
  ASSERT_EQ(MakePact(0, 1, ALLIANCE_MILITARY), 1);
  // The same line-up as before, now under a military pact: the guest is not counted as a combat
  // invader, so neither unit is lost.
  const int guest = PlaceUnitRecord(2, 0, INFANTRY1, true)->globalID;
  const int guard2 = PlaceUnitRecord(2, 1, INFANTRY1)->globalID;
  EXPECT_EQ(CombatInvaders(T(2)), 0);
  ResetUnits(T(2));
  FixOverstacking(T(2));
  EXPECT_EQ(WhereIsUnit(guest), -2);
  EXPECT_EQ(WhereIsUnit(guard2), 2);
}

// Foreign units among the defenders are sorted three ways: an overt unit without a pact is
// deleted, while a military ally's unit and a covert one move to the invaders and read -2.
TEST_F(EndOfTurnTest, OnlyTheOwnersUnitsStayAmongTheDefenders) {
  ReadyTerritory(2, 1, 300);
  ASSERT_EQ(MakePact(1, 2, ALLIANCE_MILITARY), 1);
  const int stray = PlaceUnitRecord(2, 0, INFANTRY1)->globalID;
  const int ally = PlaceUnitRecord(2, 2, INFANTRY1)->globalID;
  tagArmy* spy = PlaceUnitRecord(2, 0, SCOUT);
  spy->mission = MISSION_SPY;
  const int own = PlaceUnitRecord(2, 1, INFANTRY1)->globalID;
  FixOverstacking(T(2));
  EXPECT_EQ(UnitById(stray), nullptr);
  EXPECT_EQ(WhereIsUnit(ally), -2);
  EXPECT_EQ(WhereIsUnit(spy->globalID), -2);
  EXPECT_EQ(WhereIsUnit(own), 2);
}

// Both jets are within range of the airport, so neither crashes and only the list they end up in
// is tested. Territory 2 has no people and no ground unit, which is not enough to keep a jet among
// the defenders, even its owner's.
TEST_F(EndOfTurnTest, PlanesWithoutGroundAndForeignSpiesLeaveTheDefenders) {
  PlaceBuildingRecord(1, AIRPORT1, 3);
  MarkPlaneRanges();
  ReadyTerritory(2, 0, 0);  // seat 0's, unpeopled, nothing on the ground
  const int jet = PlaceUnitRecord(2, 0, PLANE1)->globalID;
  const int foreignSpy = PlaceUnitRecord(2, 1, SCOUT)->globalID;
  UnitById(foreignSpy)->mission = MISSION_SPY;
  const int homeJet = PlaceUnitRecord(1, 0, PLANE1)->globalID;  // peopled and owned: stays
  ResetUnits(T(2));
  ResetUnits(T(1));
  EXPECT_EQ(WhereIsUnit(jet), -2);
  EXPECT_EQ(WhereIsUnit(foreignSpy), -2);
  EXPECT_EQ(WhereIsUnit(homeJet), 1);
}

// --- overstacking ---------------------------------------------------------------------------------

TEST_F(EndOfTurnTest, FifthMissileGoesByLevelTypeExperienceAndIdentifier) {
  // One missile of a case's five has to go, since four may stay. The fields are compared in the
  // order of the test's name.
  struct Missile {
    int gid, type, level, experience;
  };
  struct Case {
    const char* name;
    std::vector<Missile> missiles;
    int deleted;
  };
  // Each case makes the earlier criteria tie. In the first, level 0 loses despite 150 experience.
  // In the second, missile 4 has the lower type but is saved by its level, so 2 goes. In the
  // third, 20 loses to 21. In the last, 4 goes although 9 was placed first.
  const Case cases[] = {
      {"lowest level",
       {{1, 16, 1, 0}, {2, 16, 0, 150}, {3, 16, 1, 0}, {4, 16, 2, 0}, {5, 16, 1, 0}},
       2},
      {"then lowest type",
       {{1, 18, 0, 0}, {2, 17, 0, 0}, {3, 18, 0, 0}, {4, 17, 1, 0}, {5, 18, 0, 0}},
       2},
      {"then lowest experience",
       {{1, 16, 0, 50}, {2, 16, 0, 50}, {3, 16, 0, 20}, {4, 16, 0, 90}, {5, 16, 0, 21}},
       3},
      {"then lowest identifier",
       {{9, 16, 0, 0}, {4, 16, 0, 0}, {7, 16, 0, 0}, {5, 16, 0, 0}, {6, 16, 0, 0}},
       4},
  };
  PlaceBuildingRecord(1, MISSILEBLDG1, 3);
  for (const Case& c : cases) {
    for (const Missile& m : c.missiles) {
      tagArmy* a = PlaceUnitRecord(1, 0, m.type, false, m.gid);
      a->level = static_cast<int16_t>(m.level);
      a->experience = static_cast<int16_t>(m.experience);
    }
    // Its identifier of 100 keeps clear of the missiles' own.
    PlaceUnitRecord(1, 0, INFANTRY1, false, 100);  // any number of troopers
    FixOverstacking(T(1));
    EXPECT_EQ(UnitById(c.deleted), nullptr) << c.name;
    ASSERT_EQ(log.Count(E_UNIT_OVERSTACK, 0), 1) << c.name;
    EXPECT_EQ(log.events.back().a, "U:Unit #" + std::to_string(c.deleted)) << c.name;
    EXPECT_EQ(log.events.back().b, "T1") << c.name;
    int left = 0;
    while (tagArmy* a = ListHead(DefendersOf(T(1)))) {
      left += 1;
      DeleteUnit(a);
    }
    // Four missiles and the trooper.
    EXPECT_EQ(left, 5) << c.name;
    log.events.clear();
  }
}

// Eight missiles in one place are fine while no seat has more than four. The ninth is seat 2's
// fifth, so seat 2 loses one and seat 1 none.
TEST_F(EndOfTurnTest, InvadingMissilesAreCountedPerSeat) {
  for (int i = 0; i < 4; ++i) {
    PlaceUnitRecord(kSea, 1, MISSILEUNIT1, true);
    PlaceUnitRecord(kSea, 2, MISSILEUNIT1, true);
  }
  FixOverstacking(T(kSea));
  EXPECT_EQ(log.Count(E_UNIT_OVERSTACK), 0);
  PlaceUnitRecord(kSea, 2, MISSILEUNIT1, true);
  FixOverstacking(T(kSea));
  EXPECT_EQ(log.Count(E_UNIT_OVERSTACK, 2), 1);
  EXPECT_EQ(log.Count(E_UNIT_OVERSTACK), 1);
}

// --- renewal --------------------------------------------------------------------------------------

TEST_F(EndOfTurnTest, EveryUnitIsRenewedRepairedOrSetToTrain) {
  PlaceBuildingRecord(1, MILITARY_CENTER, 3);
  // No moves left and stale references to territory 2: renewal must restore the moves and point
  // both references to territory 1, where the unit stands.
  tagArmy* moved = PlaceUnitRecord(1, 0, INFANTRY1);
  moved->movesLeft = 0;
  moved->startTerritory = TerRefFromNumber(2);
  moved->homeTerritory = TerRefFromNumber(2);
  // Damage comes before training, even with a training center in the same territory.
  tagArmy* hurt = PlaceUnitRecord(1, 0, INFANTRY1);
  hurt->damage = 30;
  // A spy keeps its mission although it is damaged, and its covert flag has to be set from that
  // mission.
  tagArmy* hurtSpy = PlaceUnitRecord(2, 0, SCOUT, true);
  hurtSpy->damage = 30;
  hurtSpy->mission = MISSION_SPY;
  tagArmy* elsewhere = PlaceUnitRecord(3, 0, INFANTRY1, true);  // no training center there
  tagArmy* missile = PlaceUnitRecord(1, 0, MISSILEUNIT1);
  // Gives seat 0 a training center on the coast beside the sea. Its ship can train from there,
  // while seat 1's ship in the same waters has no center of its own.
  ReadyTerritory(7, 0, 100);
  PlaceBuildingRecord(7, MILITARY_CENTER, 3);
  tagArmy* ship = PlaceUnitRecord(kSea, 0, DESTROYER, true);  // off seat 0's coast at 7
  tagArmy* farShip = PlaceUnitRecord(kSea, 1, DESTROYER, true);

  ResetUnits(T(5));  // any territory renews every unit
  EXPECT_EQ(moved->movesLeft, 3);
  EXPECT_EQ(TerRefNumber(ByValue(moved->startTerritory)), 1);
  EXPECT_EQ(TerRefNumber(ByValue(moved->homeTerritory)), 1);
  EXPECT_EQ(moved->mission, MISSION_TRAIN) << "trains once its moves are renewed";
  EXPECT_EQ(hurt->mission, MISSION_REPAIR);
  EXPECT_EQ(hurtSpy->mission, MISSION_SPY);
  EXPECT_EQ(ByValue(hurtSpy->flags) & ARMY_FLAG_COVERT, ARMY_FLAG_COVERT);
  EXPECT_EQ(ByValue(moved->flags) & ARMY_FLAG_COVERT, 0);
  EXPECT_EQ(elsewhere->mission, MISSION_NONE);
  EXPECT_EQ(missile->mission, MISSION_NONE);
  EXPECT_EQ(ship->mission, MISSION_TRAIN);
  EXPECT_EQ(farShip->mission, MISSION_NONE);
  // What the renewal gave is what the default mission rule gives.
  for (tagArmy* a : {moved, elsewhere, missile, ship, farShip}) {
    const int given = a->mission;
    // The mission is cleared so that the rule has to choose again. It returns 1 when it assigns
    // training and 0 when it leaves the unit without a mission.
    a->mission = MISSION_NONE;
    EXPECT_EQ(AssignDefaultMission(a), given == MISSION_TRAIN ? 1 : 0);
    EXPECT_EQ(a->mission, given);
  }

  EXPECT_EQ(FirstUncleanFreeRecord(), -1) << "free records are not written";
}

// Over a turn reset's pass the renewals share one map of the training centers: a unit renewed
// later in the pass trains as with a map of its own, and a center switched off behind the pass's
// back is caught by the check.
TEST_F(EndOfTurnTest, RenewalsOfAPassShareTheTrainingCentersAndTheCheckCatchesAChange) {
  tagBuilding* center = PlaceBuildingRecord(1, MILITARY_CENTER, 3);
  tagArmy* soldier = PlaceUnitRecord(1, 0, INFANTRY1);
  trainingCentersCheck = TrainingCentersCheck{.check = true};
  {
    // The shared map lasts as long as this object, so the inner scope is the pass.
    const TrainingCentersKept kept;
    ResetUnits(T(2));
    EXPECT_EQ(soldier->mission, MISSION_TRAIN);
    // Cleared so that the second reset must assign training again, this time from the map kept by
    // the first; that reuse is the one counted below.
    soldier->mission = MISSION_NONE;
    ResetUnits(T(3));
    EXPECT_EQ(soldier->mission, MISSION_TRAIN);
    EXPECT_EQ(trainingCentersCheck.kept, 1);
    EXPECT_EQ(trainingCentersCheck.differed, 0);

    // The kept map still lists this center, so a fresh one no longer matches it and the next reset
    // must report one difference.
    center->flags = static_cast<int16_t>(center->flags & ~BLDG_FLAG_ON);  // not a pass's write
    soldier->mission = MISSION_NONE;
    ResetUnits(T(4));
    EXPECT_EQ(trainingCentersCheck.differed, 1);
  }
  // Without a pass every renewal maps the centers itself.
  trainingCentersCheck = TrainingCentersCheck{};
  soldier->mission = MISSION_NONE;
  ResetUnits(T(5));
  EXPECT_EQ(soldier->mission, MISSION_NONE) << "the center is switched off";
  EXPECT_EQ(trainingCentersCheck.kept, 0);
}

TEST_F(EndOfTurnTest, CruisersWithoutMissilesAreArmedByIdentifierWhateverThePoolOrder) {
  // Which new missile goes with which cruiser (and so each missile's identifier) must not depend
  // on where the records lie in the pool.
  std::vector<std::pair<int, int>> pairs[2];
  for (int run = 0; run < 2; ++run) {
    // The framework runs SetUp once per test, so the second run rebuilds the world itself.
    ResetGameState();
    SetUp();
    // Placed out of identifier order, so that arming in pool order would give a different result
    // from arming by identifier.
    for (const int gid : {9, 5, 7}) PlaceUnitRecord(kSea, 0, SIEGE_CRUISER, true, gid);
    tagArmy* armed = UnitById(7);
    PutAboard(PlaceUnitRecord(kSea, 0, SIEGE_MISSILE, true, 8), armed);
    // The second run moves the records within the pools before arming; identifiers stay the same.
    if (run == 1) CompactPools();
    ResetUnits(T(kSea));
    for (const int gid : {5, 7, 9}) {
      const tagArmy* missile = CargoSlot(UnitById(gid), 0);
      ASSERT_NE(missile, nullptr) << gid;
      // The link goes both ways: the cruiser's first slot holds the missile, and the missile's
      // first slot points back to the cruiser.
      EXPECT_EQ(CargoSlot(missile, 0), UnitById(gid)) << gid;
      pairs[run].emplace_back(gid, missile->globalID);
    }
  }
  EXPECT_EQ(pairs[0], pairs[1]);
  EXPECT_EQ(pairs[0][1].second, 8) << "the armed cruiser keeps its missile";
  // The pairs are stored in the order 5, 7, 9, so this compares the new missiles of cruisers 5 and
  // 9.
  EXPECT_LT(pairs[0][0].second, pairs[0][2].second) << "the lower identifier is armed first";
}

// --- discoveries ----------------------------------------------------------------------------------

TEST_F(EndOfTurnTest, ColonistsFindTheShrineAndTellTheirIntelligencePartners) {
  gameVictoryType = ALTAR_STRIFE;
  // The pact has to exist before the discovery, as the partner is told at that moment.
  ASSERT_EQ(MakePact(0, 1, ALLIANCE_INTELLIGENCE), 1);
  PlaceBuildingRecord(1, SHRINE, 3);
  ResetUnits(T(1));
  // Bits 0 and 1: the finder and its partner both know now, each through its own kind of event.
  EXPECT_EQ(T(1)->shrineDetected, 0b011);
  ASSERT_EQ(log.Count(E_NATIVE_SHRINE, 0), 1);
  EXPECT_EQ(log.Of(E_NATIVE_SHRINE)[0].a, "T1");
  ASSERT_EQ(log.Count(E_ENEMY_SHRINE, 1), 1);
  EXPECT_EQ(log.Of(E_ENEMY_SHRINE)[0].a, "ChCh't");
  EXPECT_EQ(log.Of(E_ENEMY_SHRINE)[0].x1, 0);
  EXPECT_EQ(log.Count(E_FRIEND_SHRINE), 0);

  // Known already: no second report and no draw.
  const uint32_t lo = MyRandLow();
  ResetUnits(T(1));
  EXPECT_EQ(log.Count(E_NATIVE_SHRINE), 1);
  // An unchanged synchronised generator shows that no chance was rolled for a shrine already
  // known.
  EXPECT_EQ(MyRandLow(), lo);
}

// The colonists search on behalf of their owner. Without one there is nobody to tell, so not even
// a draw may be made.
TEST_F(EndOfTurnTest, PeopledTerritoryWithoutOwnerLooksForNothing) {
  ReadyTerritory(4, -1, 200);
  PlaceBuildingRecord(4, SHRINE, 3);
  const uint32_t lo = MyRandLow();
  ResetUnits(T(4));
  EXPECT_EQ(T(4)->shrineDetected, 0);
  EXPECT_EQ(MyRandLow(), lo);
  EXPECT_TRUE(log.events.empty());
}

// The chance is a percentage that depends on where the unit is: on land the ground types are
// certain to find a shrine, at sea the submarine is. The command units have half a chance, and the
// planes and the destroyer none.
TEST_F(EndOfTurnTest, ShrineDetectionByTerrainAndType) {
  struct Case {
    int t, type, chance;
  };
  const Case cases[] = {
      {1, INFANTRY1, 100}, {1, AAV, 100},          {1, AIR_COMMAND, 50}, {1, PLANE3, 0},
      {kSea, SUBMARINE, 100}, {kSea, SEA_COMMAND, 50}, {kSea, DESTROYER, 0}, {kSea, PLANE1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectsShrine(T(c.t), c.type), c.chance) << c.t << " " << c.type;
  }
}

TEST_F(EndOfTurnTest, FlyingUnitsFindShrinesButNeverTheArtifact) {
  PlaceBuildingRecord(3, SHRINE, 3);
  T(3)->flags |= TER_FLAG_TREASURE;
  // Seat 0 knows the shrine already, which leaves the artifact as the thing to be found. The plane
  // must leave its flag set; the trooper clears it.
  T(3)->shrineDetected = 1;
  CheckDiscovery(T(3), 0, PLANE1);
  EXPECT_NE(T(3)->flags & TER_FLAG_TREASURE, 0);
  CheckDiscovery(T(3), 0, INFANTRY1);
  EXPECT_EQ(T(3)->flags & TER_FLAG_TREASURE, 0) << "the artifact is found and gone";
  // Either event may report the find, so the two counts are added and must come to one.
  EXPECT_EQ(log.Count(E_ARTIFACT, 0) + log.Count(E_TREASURE, 0), 1);
}

}  // namespace end_of_turn_test
