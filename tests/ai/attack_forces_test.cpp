// The attack task forces: when they end, the spies they call for, where they gather, the combat
// settings of the storm, the hunters' and missiles' targets.
#include "ai/attack_forces.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/task_forces.h"
#include "engine/game/random.h"
#include "engine/military/missions.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "engine/state/territory_record.h"
#include "engine/state/unit_types.h"
#include "support/labour_fixture.h"
#include "support/task_force_world.h"
#include "support/unit_fixture.h"

namespace {

// Runs the turn routines of the attack forces one call at a time on a small fixture world, and
// checks what each call leaves on the force record, its members and the territories. A test makes
// a force in a numbered slot of the seat's row, adds units to it, sets owners, strengths, mines or
// buildings, and then calls the routine. Tests that walk a table call SetUp again at the top of
// each case, so that no case inherits units, forces or owners from the one before. The small
// static readers turn record fields into plain ints for comparing and printing.
class AttackForceTest : public TaskForceWorld {
 protected:
  static int Orders(const tagArmy* a) { return a->orders; }
  static int Mission(const tagArmy* a) { return a->mission; }
  static int Retreat(const tagArmy* a) { return a->retreat; }
  static int DstOf(const TASK_FORCE& tf) { return static_cast<int>(tf.dst.value); }
};

// A force lives while its target's owner equals the force's enemy seat. The fifth case guards the
// exception: territory 2 is unowned (-1) and the force has no enemy (-1), so a bare comparison of
// the two numbers would match and wrongly keep the force.
TEST_F(AttackForceTest, ForcesEndOnceTheirTargetIsNoLongerTheEnemys) {
  using Behaviour = std::function<void(TASK_FORCE*)>;
  struct Case {
    const char* what;
    Behaviour run;
    int goal;
    int dst;
    int targetOwner;  // set on dst before the turn; -2 leaves it
    int enemy;
    bool survives;
  };
  const Behaviour attack = AttackTerritory;
  const Behaviour air = AirAttack;
  const std::vector<Case> cases = {
      {"land attack, target still held", attack, LAND_ATTACK_TF, 3, -2, kForceEnemy, true},
      {"land attack, target changed hands", attack, LAND_ATTACK_TF, 3, kForceOther, kForceEnemy,
       false},
      {"land attack, target taken by the force's owner", attack, LAND_ATTACK_TF, 3, kForceSeat,
       kForceEnemy, false},
      {"amphibious attack without a target", attack, AMPHIB_ATTACK_TF, 0, -2, kForceEnemy, false},
      {"no enemy seat: an unowned target is nobody's", attack, LAND_ATTACK_TF, 2, -2, -1, false},
      {"air attack, target still held", air, AIR_ATTACK_TF, 4, -2, kForceEnemy, true},
      {"air attack, target abandoned", air, AIR_ATTACK_TF, 4, -1, kForceEnemy, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // The marker for "leave it" is -2 because -1 is itself an owner value, unowned, which the last
    // case sets.
    if (c.targetOwner != -2) T(c.dst)->owner = static_cast<int8_t>(c.targetOwner);
    TASK_FORCE& tf = Force(3, c.goal, c.dst, c.enemy);
    tagArmy* member = Unit(INFANTRY1, 1);
    AddToTaskForce(&tf, member);
    c.run(&tf);
    EXPECT_EQ(tf.goal != NO_TF_GOAL, c.survives) << c.what;
    if (!c.survives) {
      // Ending a force must also release its members: a unit with an assignment left over would
      // still count as taken by a force that no longer exists.
      EXPECT_EQ(member->aiAssignment, 0) << c.what;
      EXPECT_EQ(TaskForceSize(&tf), 0) << c.what;
    }
  }
}

TEST_F(AttackForceTest, AnAttackCallsForSpiesOfTheTargetsKindOnce) {
  struct Case {
    int goal;
    int target;
    int spyGoal;
  };
  // The kind of spies follows the target territory, not the attack's goal: a land attack on
  // territory 3 calls for land spies, while the same goal on the sea territory 6 calls for sea
  // spies.
  for (const Case c : {Case{LAND_ATTACK_TF, 3, LAND_SPY_TF}, Case{LAND_ATTACK_TF, 6, SEA_SPY_TF},
                       Case{SEA_ATTACK_TF, 6, SEA_SPY_TF}, Case{AMPHIB_ATTACK_TF, 4, LAND_SPY_TF}}) {
    SetUp();
    // No units are added, so the call for spies cannot depend on the attack having members yet.
    TASK_FORCE& tf = Force(3, c.goal, c.target, kForceEnemy, 70);
    AttackTerritory(&tf);
    const TASK_FORCE* spies = FindTFTarget(kForceSeat, c.spyGoal, T(c.target));
    ASSERT_NE(spies, nullptr) << c.goal << " on " << c.target;
    EXPECT_EQ(spies->enemy, kForceEnemy);
    EXPECT_EQ(spies->priority, 70);
    // The other kind is counted too, since a routine that asked for both kinds would still pass
    // the search above.
    const int other = c.spyGoal == LAND_SPY_TF ? SEA_SPY_TF : LAND_SPY_TF;
    EXPECT_EQ(CountNumTaskForces(kForceSeat, other), 0) << c.goal << " on " << c.target;
    // The second turn must recognise the spies by seat, goal and target; without that check the
    // row would gain another spy force each turn.
    AttackTerritory(&tf);
    EXPECT_EQ(CountNumTaskForces(kForceSeat, c.spyGoal), 1) << "the next turn finds them";
  }
}

TEST_F(AttackForceTest, SpiesThatTakeTheAttackersOwnSlotEndItsTurn) {
  // The attack is the least important force of the row: the spies displace it.
  TASK_FORCE& tf = Force(1, LAND_ATTACK_TF, 3, kForceEnemy, -5);
  AddToTaskForce(&tf, Unit(INFANTRY1, 1));
  AttackTerritory(&tf);
  // The reference names the slot, not the attack, so it now reads the spies' record. Had the
  // attack's turn gone on after losing the slot, it would have written its own wanted size over
  // the spies' data[0] of 1.
  EXPECT_EQ(tf.goal, LAND_SPY_TF);
  EXPECT_EQ(tf.data[0], 1) << "the spies keep the size they were created with";
  EXPECT_EQ(DstOf(tf), 3);
}

TEST_F(AttackForceTest, AnAttackTrainsUntilItIsStrongEnoughThenGathersNextToTheTarget) {
  TASK_FORCE& tf = Force(3, LAND_ATTACK_TF, 3);
  tagArmy* a = Unit(INFANTRY1, 1);
  a->retreat = 30;
  AddToTaskForce(&tf, a);

  // Far outnumbered at the target: it asks for a full force and does not set out.
  T(3)->ai.eMaxTotalStr = 100000;
  // data[0] holds the number of units the force asks for. With 100000 enemy strength at the target
  // it goes to 16, and the single infantry is nowhere near enough to start.
  AttackTerritory(&tf);
  EXPECT_EQ(tf.goal, LAND_ATTACK_TF);
  EXPECT_EQ(tf.data[0], 16);
  EXPECT_EQ(DstOf(tf), 3);
  EXPECT_EQ(Retreat(a), 30) << "no combat settings while training";

  // Strong enough, away from the attack point: it keeps its target and gets no settings.
  T(3)->ai.eMaxTotalStr = 0;
  AttackTerritory(&tf);
  EXPECT_EQ(tf.goal, LAND_ATTACK_TF);
  // The request stays at 16 although the enemy strength has dropped to 0: a size once asked for is
  // not lowered here.
  EXPECT_EQ(tf.data[0], 16);
  EXPECT_EQ(DstOf(tf), 3);
  EXPECT_EQ(Retreat(a), 30);

  // Standing on the attack point: the storm's settings, and the target is the destination.
  tagArmy* b = Unit(INFANTRY1, 2);
  b->retreat = 30;
  // A second force in its own slot, whose member already stands in territory 2, the gathering
  // point beside territory 3. That position is what separates the storm from the march.
  TASK_FORCE& there = Force(4, LAND_ATTACK_TF, 3);
  AddToTaskForce(&there, b);
  AttackTerritory(&there);
  EXPECT_EQ(DstOf(there), 3);
  EXPECT_EQ(Retreat(b), 100);

  // No territory next to the target to gather in: the attack is given up.
  T(2)->owner = kForceOther;
  TASK_FORCE& cut = Force(6, LAND_ATTACK_TF, 3);
  tagArmy* c = Unit(INFANTRY1, 1);
  AddToTaskForce(&cut, c);
  AttackTerritory(&cut);
  EXPECT_EQ(cut.goal, NO_TF_GOAL);
  EXPECT_EQ(c->aiAssignment, 0);
}

TEST_F(AttackForceTest, TheStormFromTheAttackPointHeedsTheTargetsMinesAndTakesTheMissiles) {
  struct Case {
    const char* what;
    bool targetMined;
    bool pointMined;  // by the force's own seat
    int orders;
  };
  constexpr int kHuman = 2;
  const Case cases[] = {
      {"mines at the target", true, false, ORDERS_AVOID_MINES},
      {"only the own mines of the gathering point", false, true, ORDERS_ATTACK_UNITS},
      {"no mines", false, false, ORDERS_ATTACK_UNITS},
  };
  for (const Case& c : cases) {
    SetUp();
    Race(kForceSeat, kHuman);
    // isMined is a mask with one bit per seat, so the shift marks whose mines lie there. The
    // second case mines the gathering point instead of the target, which shows that the orders
    // follow the target's mines and not those where the members stand.
    T(3)->isMined = c.targetMined ? 1 << kForceEnemy : 0;
    T(2)->isMined = c.pointMined ? 1 << kForceSeat : 0;
    TASK_FORCE& tf = Force(3, LAND_ATTACK_TF, 3);
    tagArmy* trooper = Unit(INFANTRY1, 2);
    tagArmy* missile = Unit(MISSILEUNIT1, 2);
    for (tagArmy* a : {trooper, missile}) AddToTaskForce(&tf, a);
    const int trooperId = trooper->globalID;
    const int missileId = missile->globalID;
    AttackTerritory(&tf);
    EXPECT_EQ(tf.goal, LAND_ATTACK_TF) << c.what;
    EXPECT_EQ(DstOf(tf), 3) << c.what;
    EXPECT_EQ(Orders(trooper), c.orders) << c.what;
    // WhereIsUnit gives a negative number for a unit that has entered as an invader, so -3 means
    // inside territory 3, fighting for it.
    EXPECT_EQ(WhereIsUnit(trooperId), -3) << c.what << ": the trooper storms the target";
    EXPECT_EQ(WhereIsUnit(missileId), -3) << c.what << ": so does the missile";
  }
}

TEST_F(AttackForceTest, TheMarchToTheAttackPointLeavesTheMissilesBehind) {
  TASK_FORCE& tf = Force(3, LAND_ATTACK_TF, 3);
  tagArmy* trooper = Unit(INFANTRY1, 1);
  tagArmy* missile = Unit(MISSILEUNIT1, 1);
  trooper->retreat = 30;
  for (tagArmy* a : {trooper, missile}) AddToTaskForce(&tf, a);
  const int trooperId = trooper->globalID;
  const int missileId = missile->globalID;
  AttackTerritory(&tf);
  EXPECT_EQ(DstOf(tf), 3);
  EXPECT_EQ(WhereIsUnit(trooperId), -2) << "into the unowned gathering point, not the target";
  // The missile is held at its start while the trooper walks from 1 to 2. It is sent along with
  // the storm, once the force stands on the gathering point.
  EXPECT_EQ(WhereIsUnit(missileId), 1);
  EXPECT_EQ(Retreat(trooper), 30) << "no combat settings on the march";
}

TEST_F(AttackForceTest, TheAttackPointIsAFriendlyNeighbourWithTheBestBalance) {
  struct Case {
    const char* what;
    int owner2;
    int owner4;
    int32_t pact;  // between the force's seat and kForceOther
    int balance2;  // fTotalStr - eMaxTotalStr
    int balance4;
    int expected;
  };
  // An expected 0 stands for no attack point at all, since FindAttackPoint then returns null.
  const Case cases[] = {
      {"unowned beside enemy land", -1, kForceEnemy, 0, 0, 0, 2},
      {"another seat's land is no place to gather", kForceOther, kForceEnemy, 0, 0, 0, 0},
      {"a military ally's land is", kForceOther, kForceEnemy, ALLIANCE_MILITARY, 0, 0, 2},
      {"a non-aggression pact is not enough", kForceOther, kForceEnemy, ALLIANCE_NON_AGGRESSION, 0,
       0, 0},
      {"the better balance wins", -1, kForceSeat, 0, 10, 40, 4},
      {"the first of equals", kForceSeat, -1, 0, -20, -20, 2},
      {"a negative balance is still a point", -1, kForceEnemy, 0, -900000, 0, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    T(2)->owner = static_cast<int8_t>(c.owner2);
    T(4)->owner = static_cast<int8_t>(c.owner4);
    Pact(kForceSeat, kForceOther, c.pact);
    // The candidates differ by own strength alone: 10 against 40 in the fifth case makes territory
    // 4 win. The last case gives the single candidate -900000, which would be lost if the search
    // started from a best value of zero instead of taking the first candidate it finds.
    T(2)->ai.fTotalStr = c.balance2;
    T(4)->ai.fTotalStr = c.balance4;
    TASK_FORCE& tf = Force(3, LAND_ATTACK_TF, 3);
    AddToTaskForce(&tf, Unit(INFANTRY1, 1));
    const tagTer* point = FindAttackPoint(&tf);
    EXPECT_EQ(point == nullptr ? 0 : point->tNum, c.expected) << c.what;
    // Cleared by hand so that the pact does not outlast its case.
    Pact(kForceSeat, kForceOther, 0);
  }
  TASK_FORCE& none = Force(5, LAND_ATTACK_TF, 0);
  EXPECT_EQ(FindAttackPoint(&none), nullptr);
}

TEST_F(AttackForceTest, CombatSettingsFollowTheMinesTheRaceAndTheSlot) {
  struct Case {
    const char* what;
    int race;
    bool mined;
    int type;
    // The values are orders: 0 is ORDERS_ATTACK_UNITS and 4 is ORDERS_AVOID_MINES, as the storm
    // test gets for the same race without and with mines at the target; 1 is berserk and 2 is
    // juggernaut.
    std::array<int, 6> orders;  // member slots 0..5
  };
  constexpr int kHuman = 2;  // troopers may go berserk
  constexpr int kTarth = 5;  // troopers may be juggernauts
  const Case cases[] = {
      {"berserk only from slot 4 on", kHuman, false, INFANTRY1, {0, 0, 0, 0, 1, 1}},
      {"juggernaut in every slot", kTarth, false, INFANTRY1, {2, 2, 2, 2, 2, 2}},
      {"mines first", kHuman, true, INFANTRY1, {4, 4, 4, 4, 4, 4}},
      {"no avoiding mines in the air", kHuman, true, PLANE1, {0, 0, 0, 0, 0, 0}},
      {"artillery never berserk", kHuman, false, ARTILLERY1, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SetUp();
    Race(kForceSeat, c.race);
    T(3)->isMined = c.mined ? 1 << kForceEnemy : 0;
    TASK_FORCE& tf = Force(3, LAND_ATTACK_TF, 3);
    std::array<tagArmy*, 6> members{};
    // Units take member slots in the order they are added, so members[4] sits in slot 4, the first
    // that may go berserk. The reference in the loop stores each new unit back into the array for
    // the checks.
    for (tagArmy*& a : members) {
      a = Unit(c.type, 2);
      a->orders = ORDERS_ATTACK_ALL;
      // Starting at 20 makes the 100 checked below prove that the routine wrote to this member.
      a->retreat = 20;
      AddToTaskForce(&tf, a);
    }
    SetAttackForceMission(&tf);
    for (int m = 0; m < 6; ++m) {
      EXPECT_EQ(Orders(members[m]), c.orders[m]) << c.what << ", slot " << m;
      EXPECT_EQ(Retreat(members[m]), 100) << c.what;
    }
  }
}

TEST_F(AttackForceTest, CombatSettingsSpareTransfersAndEndSpying) {
  Race(kForceSeat, 2);
  TASK_FORCE& tf = Force(3, LAND_ATTACK_TF, 3);
  tagArmy* leaving = Unit(INFANTRY1, 2);
  // A mission from MISSION_TRANSFER_FIRST upward marks a unit on its way elsewhere. It is still
  // listed in the force, but overwriting its mission, orders or retreat would disturb the
  // transfer.
  leaving->mission = MISSION_TRANSFER_FIRST + 4;
  leaving->orders = ORDERS_ATTACK_ALL;
  leaving->retreat = 25;
  tagArmy* spy = Unit(SCOUT, 2);
  spy->mission = MISSION_SPY;
  // Read as a signed 16-bit number, 40000 becomes 40000 - 65536 = -25536. A member lookup that
  // narrowed the identifier would miss this unit and leave its retreat at 25.
  tagArmy* patrol = Unit(INFANTRY1, 2, kForceSeat, 40000);  // identifier above 16 signed bits
  patrol->mission = MISSION_PATROL;
  patrol->retreat = 25;
  for (tagArmy* a : {leaving, spy, patrol}) AddToTaskForce(&tf, a);

  SetAttackForceMission(&tf);
  EXPECT_EQ(Mission(leaving), MISSION_TRANSFER_FIRST + 4);
  EXPECT_EQ(Orders(leaving), ORDERS_ATTACK_ALL);
  EXPECT_EQ(Retreat(leaving), 25);
  EXPECT_EQ(Mission(spy), MISSION_NONE);
  EXPECT_EQ(Retreat(spy), 100);
  EXPECT_EQ(Mission(patrol), MISSION_PATROL) << "only spying ends";
  EXPECT_EQ(Retreat(patrol), 100) << "a member with a high identifier is a member";
}

TEST_F(AttackForceTest, HuntersPickTheWeakestUnsettledEnemyTerritoryOfTheirKind) {
  struct Case {
    const char* what;
    int goal;
    int enemy;
    int memberType;
    int memberAt;
    int expected;
  };
  const Case cases[] = {
      {"land: the weaker of the two", LAND_HUNT_TF, kForceEnemy, SCOUT, 2, 4},
      {"sea: the enemy's sea", SEA_HUNT_TF, kForceEnemy, SUBMARINE, 5, 6},
      {"no enemy seat, no prey", LAND_HUNT_TF, -1, SCOUT, 2, 0},
      {"the enemy's only land lies over the sea", LAND_HUNT_TF, kForceOther, SCOUT, 2, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    // Territory 4 is the weaker prey, 20 against 50, so the first case expects 4. The sea and
    // overseas cases show that goal and reach narrow the choice before strength is compared.
    T(3)->ai.eTotalStr = 50;
    T(4)->ai.eTotalStr = 20;
    TASK_FORCE& tf = Force(3, c.goal, 0, c.enemy);
    AddToTaskForce(&tf, Unit(c.memberType, c.memberAt));
    const tagTer* t = AcquireTarget(&tf);
    EXPECT_EQ(t == nullptr ? 0 : t->tNum, c.expected) << c.what;
  }
  // Settled land is no hunting ground; a tie goes to the first.
  T(4)->population = 10;
  T(3)->ai.eTotalStr = 50;
  TASK_FORCE& tf = Force(4, LAND_HUNT_TF, 0);
  AddToTaskForce(&tf, Unit(SCOUT, 2));
  // Territory 4 is still the weaker, at 20 from the loop's last case, so its ten people are what
  // rules it out and leaves 3.
  EXPECT_EQ(AcquireTarget(&tf), T(3));
  T(4)->population = 0;
  T(4)->ai.eTotalStr = 50;
  EXPECT_EQ(AcquireTarget(&tf), T(3));
}

TEST_F(AttackForceTest, AHuntWantsTwoAtLeastAndEndsWithoutPrey) {
  // The force starts without a target: unlike a land attack, a hunt chooses its own prey during
  // its turn, so a destination of 0 does not end it.
  TASK_FORCE& tf = Force(3, LAND_HUNT_TF, 0);
  AddToTaskForce(&tf, Unit(SCOUT, 2));
  SneakAttack(&tf);
  EXPECT_EQ(tf.goal, LAND_HUNT_TF);
  EXPECT_EQ(DstOf(tf), 3);
  EXPECT_EQ(tf.data[0], 2);

  T(3)->ai.eMaxTotalStr = 100000;
  SneakAttack(&tf);
  // The same request an outnumbered land attack makes; the two of the first turn is the floor.
  EXPECT_EQ(tf.data[0], 16) << "far outnumbered";

  // Both of the enemy's land territories the scout could hunt in are now settled. With no prey
  // left, the force ends instead of waiting.
  T(3)->population = 5;
  T(4)->population = 5;
  SneakAttack(&tf);
  EXPECT_EQ(tf.goal, NO_TF_GOAL);
}

TEST_F(AttackForceTest, HuntersFightOnlyOnceEnoughOfThemStandOnThePrey) {
  T(3)->ai.eTotalStr = 50;
  T(4)->ai.eTotalStr = 20;
  TASK_FORCE& tf = Force(3, LAND_HUNT_TF, 0);
  tagArmy* first = Unit(SCOUT, 4);
  first->retreat = 30;
  AddToTaskForce(&tf, first);
  SneakAttack(&tf);
  EXPECT_EQ(DstOf(tf), 4);
  EXPECT_EQ(Mission(first), MISSION_SPY) << "alone it keeps hiding";
  EXPECT_EQ(Retreat(first), 30);

  // The second scout brings the number on the prey to the two that a hunt asks for at least. From
  // then on spying is ended and the retreat setting goes to 100, for the unit that was already
  // there as well.
  tagArmy* second = Unit(SCOUT, 4);
  AddToTaskForce(&tf, second);
  SneakAttack(&tf);
  for (const tagArmy* a : {first, second}) {
    EXPECT_EQ(Mission(a), MISSION_NONE) << "two on the prey fight";
    EXPECT_EQ(Retreat(a), 100);
  }
}

TEST_F(AttackForceTest, AnAirStrikeWantsFourMissiles) {
  TASK_FORCE& tf = Force(3, AIR_ATTACK_TF, 3);
  std::vector<tagArmy*> missiles;
  for (int i = 0; i < 3; ++i) {
    missiles.push_back(Unit(MISSILEUNIT1, 1));
    AddToTaskForce(&tf, missiles.back());
  }
  AirAttack(&tf);
  EXPECT_EQ(tf.data[0], 4);
  EXPECT_EQ(tf.goal, AIR_ATTACK_TF);
  for (const tagArmy* m : missiles) {
    EXPECT_EQ(m->curTerritory.value, 1u) << "three missiles wait";
  }
  missiles.push_back(Unit(MISSILEUNIT1, 1));
  AddToTaskForce(&tf, missiles.back());
  AirAttack(&tf);
  for (const tagArmy* m : missiles) {
    // The check is that each missile has left territory 1; where it ends up is not tested here.
    EXPECT_NE(m->curTerritory.value, 1u) << "four fly";
  }
}

TEST_F(AttackForceTest, SofteningAsksForASiegeAndAStrikeOnce) {
  TASK_FORCE& tf = Force(3, LAND_ATTACK_TF, 3, kForceEnemy, 55);
  AskForSoften(&tf);
  // The repeat must find the siege and the strike already asked for on this target, so each goal
  // still counts one force below.
  AskForSoften(&tf);
  for (const int goal : {SEA_BESIEGE_TF, AIR_ATTACK_TF}) {
    EXPECT_EQ(CountNumTaskForces(kForceSeat, goal), 1) << goal;
    const TASK_FORCE* f = FindTFTarget(kForceSeat, goal, T(3));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->priority, 55);
    EXPECT_EQ(f->rNum, 0);
    EXPECT_EQ(f->enemy, kForceEnemy);
  }
  // The owner now differs from the force's enemy seat. The siege from the first half still stands,
  // so a count that stays at one means nothing was added for the lost target.
  T(3)->owner = kForceOther;
  TASK_FORCE& lost = Force(5, LAND_ATTACK_TF, 3);
  AskForSoften(&lost);
  EXPECT_EQ(CountNumTaskForces(kForceSeat, SEA_BESIEGE_TF), 1) << "nothing for a lost target";
}

TEST_F(AttackForceTest, NearnessCountsFloatingMembersOnlyForTheSeaTest) {
  TASK_FORCE& tf = Force(3, SEA_ATTACK_TF, 2);
  AddToTaskForce(&tf, Unit(INFANTRY1, 1));
  EXPECT_EQ(IsNearTarget(&tf), 1);
  EXPECT_EQ(IsNearSeaTarget(&tf), 1);
  // A ship far out on the sea cannot make it onto land this turn.
  AddToTaskForce(&tf, Unit(SHIP_BATTLESHIP, 6));
  // The target, territory 2, is land. The plain test passes over the battleship and still answers
  // 1 for the infantry; the sea test counts the ship, which cannot get there, and one member out
  // of reach is enough for 0.
  EXPECT_EQ(IsNearTarget(&tf), 1);
  EXPECT_EQ(IsNearSeaTarget(&tf), 0);
  tf.dst = TerRef{};
  EXPECT_EQ(IsNearTarget(&tf), 0);
  EXPECT_EQ(IsNearSeaTarget(&tf), 0);
}

TEST_F(AttackForceTest, LaunchSitesCountTheRingsMissileBases) {
  T(2)->owner = kForceSeat;
  // Builds the ring of the seat's territories that LaunchSites walks, so it must come after the
  // owner change above or territory 2 would be left out. Buildings can be placed later without
  // linking again, because they are looked up when the count is made.
  LinkMyTerritories(&player[kForceSeat], tLoop);
  EXPECT_EQ(LaunchSites(kForceSeat, tLoop), 0);
  PlaceBuildingRecord(1, MISSILEBLDG1, 7);
  PlaceBuildingRecord(2, MISSILEBLDG2, 7);
  PlaceBuildingRecord(3, MISSILEBLDG1, 7);  // the enemy's
  EXPECT_EQ(LaunchSites(kForceSeat, tLoop), 2);
}

TEST_F(AttackForceTest, AMissileSearchPicksTheRichestTargetInRange) {
  TASK_FORCE& tf = Force(3, AIR_ATTACK_TF, 0);
  for (int i = 0; i < 4; ++i) AddToTaskForce(&tf, Unit(MISSILEUNIT1, 2));
  tf.data[1] = 5;  // long enough without a target: the search runs whatever the draw
  PACKED_SET(T(4)->ai.nBuildings, CLASS_CITY_CENTER, int16_t{1});
  PACKED_SET(T(3)->ai.nBuildings, CLASS_FARM, int16_t{2});
  LocalSrand(7);

  PummelSomeone(&tf);
  EXPECT_EQ(DstOf(tf), 4) << "a city centre outweighs two farms";
  // data[1] counts the turns without a target and returns to 0 when one is found; data[2] is 1
  // after a turn that found a target and 0 otherwise.
  EXPECT_EQ(tf.data[1], 0);
  EXPECT_EQ(tf.data[2], 1);

  // Nothing in range belongs to anyone else: the count of idle turns grows.
  for (int n = 3; n <= 7; ++n) T(n)->owner = -1;
  PummelSomeone(&tf);
  EXPECT_EQ(tf.data[1], 1);
  EXPECT_EQ(tf.data[2], 0);
  EXPECT_EQ(DstOf(tf), 4) << "the last target stays";
}

// Four missiles search on a draw of 4 but not of 5, and seven search even on 7, the highest draw.
// With fewer missiles than the draw, five idle turns or exactly one launch site can still let four
// search, but three do not search even with nine idle turns and one site.
TEST_F(AttackForceTest, AMissileSearchRunsByTheDrawTheIdleTurnsAndTheLaunchSites) {
  struct Case {
    const char* what;
    int missiles;
    int idleTurns;  // data[1] before the turn
    int sites;      // own territories with a missile base
    int draw;       // the turn's draw, 4..7
    bool searches;
  };
  const Case cases[] = {
      {"three never search", 3, 9, 1, 4, false},
      {"four search on a draw of four", 4, 0, 0, 4, true},
      {"four wait on a higher draw", 4, 0, 0, 5, false},
      {"five idle turns let four search", 4, 5, 0, 7, true},
      {"so does a single launch site", 4, 0, 1, 7, true},
      {"but not two", 4, 0, 2, 7, false},
      {"seven always search", 7, 0, 0, 7, true},
  };
  for (const Case& c : cases) {
    SetUp();
    T(2)->owner = kForceSeat;
    if (c.sites >= 1) PlaceBuildingRecord(1, MISSILEBLDG1, 7);
    if (c.sites >= 2) PlaceBuildingRecord(2, MISSILEBLDG1, 7);
    LinkMyTerritories(&player[kForceSeat], tLoop);
    PACKED_SET(T(4)->ai.nBuildings, CLASS_CITY_CENTER, int16_t{1});
    TASK_FORCE& tf = Force(3, AIR_ATTACK_TF, 0);
    std::vector<int> ids;
    for (int i = 0; i < c.missiles; ++i) {
      tagArmy* m = Unit(MISSILEUNIT1, 2);
      ids.push_back(m->globalID);
      AddToTaskForce(&tf, m);
    }
    tf.data[1] = c.idleTurns;
    // A local seed whose first draw gives the case's value.
    uint32_t seed = 1;
    // The probe repeats the routine's own draw: two random bits plus four, giving 4 to 7. It stops
    // at the first seed whose opening draw is the wanted one.
    for (; seed < 100; ++seed) {
      LocalSrand(seed);
      if ((LocalRand() & 3) + 4 == c.draw) break;
    }
    ASSERT_LT(seed, 100u) << c.what;
    // The probe has used up the seed's first number, so the generator is seeded again to let
    // PummelSomeone draw that same number.
    LocalSrand(seed);
    PummelSomeone(&tf);
    EXPECT_EQ(DstOf(tf), c.searches ? 4 : 0) << c.what;
    EXPECT_EQ(tf.data[2], c.searches ? 1 : 0) << c.what;
    // A turn that does not search counts as idle as well: three missiles with nine idle turns end
    // at ten.
    EXPECT_EQ(tf.data[1], c.searches ? 0 : c.idleTurns + 1) << c.what;
    for (const int id : ids) {
      EXPECT_EQ(WhereIsUnit(id), c.searches ? -4 : 2) << c.what << ": the missiles fly at it";
    }
  }
}

TEST_F(AttackForceTest, AMissileSearchTakesOnlyWhatTheMissilesReachAndLeavesTheFlags) {
  // Fuel lets the search look one territory further than the missiles fly this turn.
  technology[NEUTRIONIC_FUEL].whoKnows = 1 << kForceSeat;
  // Everything from 2 to 5 belongs to nobody, so any enemy land lies further out than that, where
  // the wider search may look but the missiles cannot arrive this turn.
  for (int n = 2; n <= 5; ++n) T(n)->owner = -1;
  TASK_FORCE& tf = Force(3, AIR_ATTACK_TF, 0);
  for (int i = 0; i < 4; ++i) AddToTaskForce(&tf, Unit(MISSILEUNIT1, 1));
  tf.data[1] = 5;
  // A flag set beforehand tells restoring apart from clearing: a search that simply wiped its
  // marks to zero would lose it and fail the comparison.
  T(2)->flags |= TER_FLAG_TREASURE;
  const WorldImage before = WorldImage::Take();

  PummelSomeone(&tf);
  // Taken back by hand before the checks, so that the fuel does not carry over into later tests.
  technology[NEUTRIONIC_FUEL].whoKnows = 0;
  EXPECT_EQ(DstOf(tf), 0);
  EXPECT_EQ(tf.data[2], 0);
  EXPECT_TRUE(WorldImage::Take() == before) << "search flags and reach costs put back";
}

TEST_F(AttackForceTest, AttackSearchesLeaveTheWorldAsTheyFoundIt) {
  PlaceBuildingRecord(1, MISSILEBLDG1, 7);
  LinkMyTerritories(&player[kForceSeat], tLoop);
  TASK_FORCE& attack = Force(3, LAND_ATTACK_TF, 3);
  AddToTaskForce(&attack, Unit(INFANTRY1, 1));
  TASK_FORCE& near = Force(5, SEA_ATTACK_TF, 2);
  AddToTaskForce(&near, Unit(INFANTRY1, 1));
  AddToTaskForce(&near, Unit(SHIP_BATTLESHIP, 6));
  TASK_FORCE& hunt = Force(4, LAND_HUNT_TF, 0);
  AddToTaskForce(&hunt, Unit(SCOUT, 2));
  // Taken after every unit and force is in place, since placing them changes the world. The five
  // questions that follow must only read, or put back whatever they mark on the way.
  const WorldImage before = WorldImage::Take();
  EXPECT_EQ(FindAttackPoint(&attack), T(2));
  EXPECT_EQ(AcquireTarget(&hunt), T(3));
  EXPECT_EQ(LaunchSites(kForceSeat, tLoop), 1);
  EXPECT_EQ(IsNearTarget(&near), 1);
  EXPECT_EQ(IsNearSeaTarget(&near), 0);
  EXPECT_TRUE(WorldImage::Take() == before);
}

TEST_F(AttackForceTest, AMissileSearchSparesVictoryPartnersAndUnseenLand) {
  T(4)->owner = kForceOther;
  TASK_FORCE& tf = Force(3, AIR_ATTACK_TF, 0);
  for (int i = 0; i < 4; ++i) AddToTaskForce(&tf, Unit(MISSILEUNIT1, 2));
  tf.data[1] = 5;
  // Three city centres make territory 4 by far the richer target than one farm in territory 3, so
  // a choice of 3 can come only from 4 being ruled out.
  PACKED_SET(T(4)->ai.nBuildings, CLASS_CITY_CENTER, int16_t{3});
  PACKED_SET(T(3)->ai.nBuildings, CLASS_FARM, int16_t{1});
  Pact(kForceSeat, kForceOther, ALLIANCE_VICTORY);
  PummelSomeone(&tf);
  EXPECT_EQ(DstOf(tf), 3);

  Pact(kForceSeat, kForceOther, 0);
  // With the pact gone, lack of sight is the one thing left that spares territory 4.
  PACKED_SET(T(4)->whoSees, kForceSeat, int8_t{0});
  // Cleared because a turn that finds nothing keeps the last target, and the 3 from the first
  // search would then pass the check by itself.
  tf.dst = TerRef{};
  PummelSomeone(&tf);
  EXPECT_EQ(DstOf(tf), 3);
}

}  // namespace
