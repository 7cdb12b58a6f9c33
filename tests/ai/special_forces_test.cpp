// The special-purpose task forces (shamans, shrine seekers, sea sieges, mine layers) and the
// training every force does while it waits.
#include "ai/special_forces.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/task_forces.h"
#include "ai/unit_jobs.h"
#include "engine/military/missions.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "engine/state/unit_types.h"
#include "support/labour_fixture.h"
#include "support/task_force_world.h"
#include "support/unit_fixture.h"

namespace {

// Shared by the tests below. SetUp of the base world leaves territory 1 with the seat and sea 6
// with the enemy, so a test sets owners only where it needs something else.
class SpecialForceTest : public TaskForceWorld {
 protected:
  static int DstOf(const TASK_FORCE& tf) { return static_cast<int>(tf.dst.value); }
  // Settlement tiles 0..bonusTiles-1 of t get a bonus, the rest none.
  static void Bonuses(int t, int bonusTiles) {
    // Writes both the ones and the zeros, so a second call on the same territory leaves nothing of
    // the first behind.
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      T(t)->settlement[i].bonus = static_cast<int8_t>(i < bonusTiles ? 1 : 0);
    }
  }
  static void Shrine(int t, int status) {
    // The status is kept per seat: -1 is unknown, 0 and 1 are the two explored results. Only the
    // entry of kForceSeat changes.
    PACKED_SET(T(t)->shrinePresent, kForceSeat, int32_t{status});
  }
};

TEST_F(SpecialForceTest, ShamansDanceWhereMostTilesLackABonus) {
  struct Case {
    const char* what;
    int pop1, bare1;  // people and tiles without a bonus in own territories 1 and 2
    int pop2, bare2;
    int expected;  // 0: the force disbands
  };
  const Case cases[] = {
      {"no own territory has people", 0, 36, 0, 36, 0},
      {"every populated tile already has a bonus", 50, 0, 0, 36, 0},
      {"the barer territory", 50, 30, 50, 34, 2},
      {"the first of equals", 50, 36, 50, 36, 1},
      {"an empty territory does not count, however bare", 0, 36, 50, 1, 2},
  };
  for (const Case& c : cases) {
    // The framework has already run SetUp once. Running it again for each case drops the units,
    // the force and the bonuses of the case before.
    SetUp();
    T(2)->owner = kForceSeat;
    T(1)->population = static_cast<int16_t>(c.pop1);
    T(2)->population = static_cast<int16_t>(c.pop2);
    // The table counts bare tiles and the helper counts tiles with a bonus, hence the subtraction:
    // 30 bare tiles against 34 makes territory 2 the better place to dance.
    Bonuses(1, SETTLEMENT_TILES - c.bare1);
    Bonuses(2, SETTLEMENT_TILES - c.bare2);
    // The force starts with destination 0, so a 1 or 2 read back later must have been chosen by
    // SpecialForces.
    TASK_FORCE& tf = Force(3, SPECIAL_TF, 0, -1);
    AddToTaskForce(&tf, Unit(GENERAL, 1));
    SpecialForces(&tf);
    if (c.expected == 0) {
      EXPECT_EQ(tf.goal, NO_TF_GOAL) << c.what;
    } else {
      EXPECT_EQ(tf.goal, SPECIAL_TF) << c.what;
      EXPECT_EQ(DstOf(tf), c.expected) << c.what;
    }
  }
}

TEST_F(SpecialForceTest, ShrineSeekersGoWhereTheStatusIsUnknownUntilNoneIsLeft) {
  TASK_FORCE& tf = Force(3, LAND_SHRINE_TF, 0, -1);
  // Without a member nothing happens, not even the end of the force.
  FindShrines(&tf);
  EXPECT_EQ(tf.goal, LAND_SHRINE_TF);

  AddToTaskForce(&tf, Unit(SCOUT, 4));
  // Two unknowns are needed to tell distance from index order: seen from territory 4 the search
  // must prefer 3, although 1 has the lower number.
  Shrine(1, -1);
  Shrine(3, -1);
  FindShrines(&tf);
  EXPECT_EQ(tf.goal, LAND_SHRINE_TF);
  EXPECT_EQ(DstOf(tf), 3) << "the nearer unknown, not the first";

  Shrine(3, 1);  // explored: a shrine
  FindShrines(&tf);
  EXPECT_EQ(DstOf(tf), 1);

  // Finding no shrine settles a territory just as finding one does. With 3 and 1 both explored
  // nothing is left to seek, and the force, which has a member this time, ends.
  Shrine(1, 0);
  FindShrines(&tf);
  EXPECT_EQ(tf.goal, NO_TF_GOAL);
}

TEST_F(SpecialForceTest, ASiegeWithoutItsCruiserKeepsItsSlotAndReleasesTheOthers) {
  TASK_FORCE& tf = Force(3, SEA_BESIEGE_TF, 6, kForceEnemy, 40);
  tagArmy* escort = Unit(DESTROYER, 5);
  tagArmy* loaned = Unit(INFANTRY1, 5);
  TASK_FORCE& home = Force(8, LAND_DEFEND_TF, 1, -1);
  AddToTaskForce(&home, loaned);
  // The flag has to be set before the second AddToTaskForce. It marks the unit as cargo on loan,
  // which lets the home force go on listing it while the siege lists it too.
  loaned->flags = static_cast<int16_t>(loaned->flags | ARMY_IN_TRANSIT);
  AddToTaskForce(&tf, escort);
  AddToTaskForce(&tf, loaned);

  SeaBesiege(&tf);
  EXPECT_EQ(tf.goal, SEA_BESIEGE_TF);
  EXPECT_EQ(tf.priority, 40);
  EXPECT_EQ(DstOf(tf), 6);
  EXPECT_EQ(FindArmyInTF(&tf, escort), -1);
  // An assignment is the force's slot plus one, so 0 means that the unit belongs to no force.
  EXPECT_EQ(escort->aiAssignment, 0);
  // The result is a member slot. The escort held slot 0 and its leaving does not shift the others,
  // so the loaned unit is still found in slot 1.
  EXPECT_EQ(FindArmyInTF(&tf, loaned), 1) << "cargo on loan stays";
  EXPECT_EQ(FindArmyInTF(&home, loaned), 0);

  // The target lost to the enemy ends the siege.
  T(6)->owner = -1;
  SeaBesiege(&tf);
  EXPECT_EQ(tf.goal, NO_TF_GOAL);
}

TEST_F(SpecialForceTest, TheLaunchSiteIsAFriendlyNeighbourOfTheTarget) {
  struct Case {
    const char* what;
    int owner5;
    int owner6;
    int32_t pact;
    int expected;
  };
  const Case cases[] = {
      {"the open sea next to the target", -1, kForceEnemy, 0, 5},
      {"another seat's sea is closed", kForceOther, kForceEnemy, 0, 0},
      {"a military ally's is open", kForceOther, kForceEnemy, ALLIANCE_MILITARY, 5},
      {"a target the enemy lost has no site", -1, kForceOther, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    T(5)->owner = static_cast<int8_t>(c.owner5);
    T(6)->owner = static_cast<int8_t>(c.owner6);
    Pact(kForceSeat, kForceOther, c.pact);
    TASK_FORCE& tf = Force(3, SEA_BESIEGE_TF, 6);
    // The cruiser already stands in sea 5 in all the cases, so being there is not enough: the
    // second case still finds no site because the sea belongs to a third seat without a pact.
    AddToTaskForce(&tf, Unit(SIEGE_CRUISER, 5, kForceSeat));
    const tagTer* site = FindLaunchSite(&tf);
    // A null site is mapped to 0 so that it can share the table's column with real territory
    // numbers.
    EXPECT_EQ(site == nullptr ? 0 : site->tNum, c.expected) << c.what;
    Pact(kForceSeat, kForceOther, 0);
  }
}

TEST_F(SpecialForceTest, ASiegeAtItsSiteKeepsTheTargetAsDestination) {
  TASK_FORCE& tf = Force(3, SEA_BESIEGE_TF, 6);
  tagArmy* cruiser = Unit(SIEGE_CRUISER, 5);
  tagArmy* missile = Unit(SIEGE_MISSILE, 5);
  PutAboard(missile, cruiser);
  AddToTaskForce(&tf, cruiser);
  // The missile is followed by its identifier, because firing it changes where its record is kept.
  // WhereIsUnit gives a plain territory number for a unit standing there and the negative number
  // for one attacking it.
  const int missileId = missile->globalID;
  SeaBesiege(&tf);
  // data[0] is the size the force wants. The missile travels as cargo and was not added, so the
  // siege has one member of the two it wants and holds its fire. The destroyer added below makes
  // it two.
  EXPECT_EQ(tf.data[0], 2) << "never fewer than two";
  EXPECT_EQ(DstOf(tf), 6);
  EXPECT_EQ(WhereIsUnit(missileId), 5) << "no strike while the siege is short";

  AddToTaskForce(&tf, Unit(DESTROYER, 5));
  SeaBesiege(&tf);
  EXPECT_EQ(tf.goal, SEA_BESIEGE_TF);
  EXPECT_EQ(DstOf(tf), 6);
  EXPECT_EQ(WhereIsUnit(missileId), -6) << "fired from the site";
}

TEST_F(SpecialForceTest, CruisersFireTheirMissilesOnlyAtTheEnemysTarget) {
  struct Case {
    const char* what;
    int targetOwner;
    int expected;  // where the missile ends: -6 attacking the target, 5 still aboard
  };
  const Case cases[] = {
      {"the enemy's sea", kForceEnemy, -6},
      {"a target that changed hands", kForceOther, 5},
  };
  for (const Case& c : cases) {
    SetUp();
    T(6)->owner = static_cast<int8_t>(c.targetOwner);
    TASK_FORCE& tf = Force(3, SEA_BESIEGE_TF, 6);
    tagArmy* cruiser = Unit(SIEGE_CRUISER, 5);
    tagArmy* missile = Unit(SIEGE_MISSILE, 5);
    PutAboard(missile, cruiser);
    // A transport's cargo is no missile.
    tagArmy* ship = Unit(SHIP_TRANSPORT, 5);
    tagArmy* troops = Unit(INFANTRY1, 5);
    PutAboard(troops, ship);
    AddToTaskForce(&tf, cruiser);
    AddToTaskForce(&tf, ship);
    const int missileId = missile->globalID;
    const int troopsId = troops->globalID;
    // Calling the launch directly bypasses the wait for enough members that SeaBesiege imposes, so
    // the owner of the target alone decides between the cases.
    LaunchMissiles(&tf);
    EXPECT_EQ(WhereIsUnit(missileId), c.expected) << c.what;
    EXPECT_EQ(WhereIsUnit(troopsId), 5) << c.what;
  }
}

TEST_F(SpecialForceTest, MineLayersNeedAColonizerOrATransportAtTheirHead) {
  struct Case {
    const char* what;
    int leaderType;  // NO_UNIT: no member
    int leaderAt;
    int expected;    // 0: the force disbands
  };
  // The leaders start next to the expected target and not on it. A force that is already on the
  // spot lays its mines and ends, which could not be told from a force that disbanded for want of
  // a layer.
  const Case cases[] = {
      {"a colonizer mines own land", COLONIZER, 2, 1},
      {"a transport mines own sea", SHIP_TRANSPORT, 6, 5},
      {"infantry lays no mines", INFANTRY1, 2, 0},
      {"a spy lays no mines", SCOUT, 2, 0},
      {"nobody to lay them", NO_UNIT, 2, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    T(5)->owner = kForceSeat;
    TASK_FORCE& tf = Force(3, c.leaderType == SHIP_TRANSPORT ? SEA_MINE_TF : LAND_MINE_TF, 0, -1);
    // With NO_UNIT the force stays empty and has to end, unlike the empty shrine force above,
    // which is left as it is.
    if (c.leaderType != NO_UNIT) AddToTaskForce(&tf, Unit(c.leaderType, c.leaderAt));
    LayMines(&tf);
    if (c.expected == 0) {
      EXPECT_EQ(tf.goal, NO_TF_GOAL) << c.what;
    } else {
      EXPECT_NE(tf.goal, NO_TF_GOAL) << c.what;
      EXPECT_EQ(DstOf(tf), c.expected) << c.what;
    }
  }
}

TEST_F(SpecialForceTest, MinesGoWhereNoneLieAndAmongPeopleOnlyBesideCulture) {
  T(2)->owner = kForceSeat;
  TASK_FORCE& tf = Force(3, LAND_MINE_TF, 0, -1);
  AddToTaskForce(&tf, Unit(COLONIZER, 1));
  // Ties go to the last candidate here, while ShamanTarget keeps the first. Territories 1 and 2
  // are both own, unmined and without people at this point.
  EXPECT_EQ(GetMineTarget(&tf), T(2)) << "the later of equals";
  T(2)->population = 40;
  EXPECT_EQ(GetMineTarget(&tf), T(1)) << "people without culture";
  PlaceBuildingRecord(2, CULTURE1, 8);
  EXPECT_EQ(GetMineTarget(&tf), T(2));
  // isMined holds one bit per seat, so this marks the territory as mined by kForceSeat. Once
  // territory 1 has the bit as well no candidate remains and the search gives null.
  T(2)->isMined = 1 << kForceSeat;
  EXPECT_EQ(GetMineTarget(&tf), T(1));
  T(1)->isMined = 1 << kForceSeat;
  EXPECT_EQ(GetMineTarget(&tf), nullptr);
}

TEST_F(SpecialForceTest, MineLayersOnTheSpotLayAndEnd) {
  // The destination is the territory where the colonizer already stands, so a single call both
  // lays the mines and releases the unit.
  TASK_FORCE& tf = Force(3, LAND_MINE_TF, 1, -1);
  tagArmy* colonizer = Unit(COLONIZER, 1);
  AddToTaskForce(&tf, colonizer);
  LayMines(&tf);
  EXPECT_EQ(tf.goal, NO_TF_GOAL);
  EXPECT_EQ(colonizer->aiAssignment, 0);
}

}  // namespace

namespace {

// Adds control over what a seat can build. Knowledge sits in the global technology table, so a
// test that teaches a technology has to take it back.
class TrainingTest : public SpecialForceTest {
 protected:
  static void Learn(int seat, int tech) {
    // One bit per seat, added to those already set, so other seats keep what they know. Forget
    // clears the whole mask for all seats.
    technology[tech].whoKnows = static_cast<int16_t>(technology[tech].whoKnows | (1 << seat));
  }
  static void Forget(int tech) { technology[tech].whoKnows = 0; }
  void TearDown() override {
    Forget(FUSION_CANNON);
    SpecialForceTest::TearDown();
  }
};

TEST_F(TrainingTest, AReserveUnitIsObsoleteOnlyWhenBetterIsBuildableAndOthersOutrankIt) {
  struct Case {
    const char* what;
    bool better;                // the seat can build a better artillery type
    std::vector<int> elsewhere;  // artillery and other types in a force other than the reserve
    std::vector<int> inReserve;  // beside the unit judged
    int expected;
  };
  const Case cases[] = {
      {"outranked and outdated", true, {ARTILLERY3}, {}, 1},
      {"nothing better to build", false, {ARTILLERY3}, {}, 0},
      {"nobody of its class elsewhere", true, {INFANTRY4}, {}, 0},
      {"an equal elsewhere keeps it", true, {ARTILLERY3, ARTILLERY1}, {}, 0},
      {"the reserve itself does not count", true, {}, {ARTILLERY3}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Forget(FUSION_CANNON);
    if (c.better) Learn(kForceSeat, FUSION_CANNON);
    // Checks the setup before the rule itself: the technology must really give a better artillery
    // type. Types of one class are compared by number, a higher one being better.
    ASSERT_EQ(GetBestUnit(kForceSeat, UC_ARTILLERY) > ARTILLERY1, c.better) << c.what;
    TASK_FORCE& reserve = Force(0, RESERVE_TF, 0, -1);
    TASK_FORCE& front = Force(5, LAND_DEFEND_TF, 1, -1);
    tagArmy* old = Unit(ARTILLERY1, 1);
    AddToTaskForce(&reserve, old);
    for (int type : c.inReserve) AddToTaskForce(&reserve, Unit(type, 1));
    for (int type : c.elsewhere) AddToTaskForce(&front, Unit(type, 1));
    // Judged before TrainUnits runs, since that call may disband the unit and leave the pointer
    // useless. This is also why the identifier is saved next.
    EXPECT_EQ(IsArmyObsolete(kForceSeat, old), c.expected) << c.what;

    // The reserve's turn disbands exactly the obsolete.
    const int gid = old->globalID;
    TrainUnits(&reserve);
    EXPECT_EQ(UnitById(gid) == nullptr, c.expected == 1) << c.what;
    if (c.expected == 1) {
      // The old unit was the first to join the reserve, so its place is member slot 0, which has
      // to be empty once it is gone.
      EXPECT_EQ(TaskForceMember(&reserve, 0), nullptr) << c.what;
    }
  }
}

TEST_F(TrainingTest, MembersTrainAtACentreOrWaitInTheSafestOwnTerritory) {
  T(4)->owner = kForceSeat;
  // A higher fTotalStr means a safer place to wait: 50 against 10 sends idle units to territory 1.
  // The force's own destination, 3, plays no part in this.
  T(1)->ai.fTotalStr = 50;
  T(4)->ai.fTotalStr = 10;
  LinkMyTerritories(&player[kForceSeat], tLoop);
  TASK_FORCE& tf = Force(3, LAND_ATTACK_TF, 3);
  tagArmy* veteran = Unit(INFANTRY1, 2);
  // Enough experience that a training centre no longer draws this unit, while the recruit keeps
  // what it was created with.
  veteran->experience = 399;
  tagArmy* recruit = Unit(INFANTRY1, 2);
  tagArmy* missile = Unit(MISSILEUNIT1, 2);
  for (tagArmy* a : {veteran, recruit, missile}) AddToTaskForce(&tf, a);

  // No training centre anywhere: everyone able to move waits where the balance is best.
  TrainUnits(&tf);
  EXPECT_EQ(veteran->curTerritory.value, 1u);
  EXPECT_EQ(recruit->curTerritory.value, 1u);
  EXPECT_EQ(missile->curTerritory.value, 2u) << "missiles stay on their pads";
  EXPECT_EQ(FindArmyTrainingSite(recruit), nullptr);

  // A training centre in the weaker territory draws the recruit, not the veteran.
  PlaceBuildingRecord(4, MILITARY_CENTER, 8);
  // Stands in for the start of a new turn: a unit whose start is its current territory can move
  // again.
  for (tagArmy* a : {veteran, recruit}) a->startTerritory = a->curTerritory;
  EXPECT_EQ(FindArmyTrainingSite(recruit), T(4));
  TrainUnits(&tf);
  EXPECT_EQ(veteran->curTerritory.value, 1u);
  EXPECT_NE(recruit->curTerritory.value, 1u) << "on its way to the centre";
  EXPECT_NE(recruit->mission, MISSION_TRAIN) << "not there yet";

  // At the centre it trains.
  recruit->startTerritory = recruit->curTerritory;
  // The way to the centre may take several turns, so the loop allows up to three and renews the
  // start territory after each. The assertion after it stops the test if the recruit has still not
  // arrived.
  for (int turn = 0; turn < 3 && recruit->curTerritory.value != 4u; ++turn) {
    TrainUnits(&tf);
    recruit->startTerritory = recruit->curTerritory;
  }
  ASSERT_EQ(recruit->curTerritory.value, 4u);
  // Training is ordered for a unit that begins the turn at the centre, so one more call is made
  // after the arrival.
  TrainUnits(&tf);
  EXPECT_EQ(recruit->mission, MISSION_TRAIN);
  EXPECT_NE(veteran->mission, MISSION_TRAIN);
}

TEST_F(SpecialForceTest, ShamansIgnoreOwnLandTheyCannotReach) {
  T(7)->owner = kForceSeat;
  T(7)->population = 50;
  // Populated and wholly bare, territory 7 would be the ideal choice, so a null target can only
  // come from its being out of reach of the unit in 1.
  Bonuses(7, 0);
  TASK_FORCE& tf = Force(3, SPECIAL_TF, 0, -1);
  AddToTaskForce(&tf, Unit(GENERAL, 1));
  EXPECT_EQ(ShamanTarget(&tf), nullptr);
  SpecialForces(&tf);
  EXPECT_EQ(tf.goal, NO_TF_GOAL);
}

TEST_F(SpecialForceTest, SearchesLeaveTheWorldAsTheyFoundIt) {
  T(2)->owner = kForceSeat;
  T(5)->owner = kForceSeat;
  // These people serve two searches: they make territory 1 the shamans' target and, as it has no
  // culture, rule it out for mines, which leaves 2.
  T(1)->population = 40;
  Shrine(3, -1);
  Shrine(6, -1);
  PlaceBuildingRecord(2, MILITARY_CENTER, 8);
  LinkMyTerritories(&player[kForceSeat], tLoop);
  TASK_FORCE& land = Force(3, LAND_MINE_TF, 0, -1);
  tagArmy* colonizer = Unit(COLONIZER, 1);
  tagArmy* scout = Unit(SCOUT, 1);
  for (tagArmy* a : {colonizer, scout}) AddToTaskForce(&land, a);
  TASK_FORCE& siege = Force(4, SEA_BESIEGE_TF, 6);
  AddToTaskForce(&siege, Unit(SIEGE_CRUISER, 5));
  // Taken after the last change to the setup, so a difference at the end can only come from the
  // searches.
  const WorldImage before = WorldImage::Take();
  // The searches are called directly and do not depend on the goal, so one land force serves for
  // shamans, shrines and mines alike.
  EXPECT_EQ(ShamanTarget(&land), T(1));
  EXPECT_EQ(ShrineTarget(&land, scout), T(3));
  EXPECT_EQ(FindLaunchSite(&siege), T(5));
  EXPECT_EQ(GetMineTarget(&land), T(2));
  EXPECT_EQ(FindArmyTrainingSite(colonizer), T(2));
  EXPECT_EQ(IsArmyObsolete(kForceSeat, colonizer), 0);
  EXPECT_TRUE(WorldImage::Take() == before);
}

}  // namespace
