// The computer players' task forces: slot choice, membership and the one-force queries, over a
// short chain of fixture territories.
#include "ai/task_forces.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "support/unit_fixture.h"

namespace {

constexpr int kSeat = 1;

tagTer* T(int n) { return &territory[n]; }

class TaskForceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildUnitChain({{.terrain = 1, .owner = kSeat}, {.terrain = 1, .owner = kSeat},
                    {.terrain = 1, .owner = 2}});
    for (auto& row : taskForce) {
      for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
    }
    CleanUpJobs();
  }
  void TearDown() override {
    for (auto& row : taskForce) {
      for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
    }
    CleanUpJobs();
  }

  static tagArmy* Unit(int type, int t = 1, int gid = 0) {
    tagArmy* a = PlaceUnitRecord(t, kSeat, type, false, gid);
    EXPECT_NE(a, nullptr);
    return a;
  }
  // A busy force in slot with the given priority, written directly.
  static TASK_FORCE& Busy(int slot, int priority) {
    TASK_FORCE& tf = taskForce[kSeat][slot];
    tf.goal = LAND_DEFEND_TF;
    tf.owner = kSeat;
    tf.priority = static_cast<int16_t>(priority);
    tf.data[0] = 1;
    return tf;
  }
  static int Transit(const TASK_FORCE& tf, int m) { return PACKED_GET(tf.transit, m); }
  static int Id(const TASK_FORCE& tf, int m) { return PACKED_GET(tf.armyID, m); }
  static int Assignment(const tagArmy* a) { return a->aiAssignment; }
};

TEST_F(TaskForceTest, SlotChoiceTakesTheLowestPriorityFirstOnTies) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> busy;  // slot, priority
    int expected;
  };
  std::vector<std::pair<int, int>> full;
  for (int s = 1; s < TASK_FORCES_PER_SEAT; ++s) full.push_back({s, 100 + s % 7});
  full[20 - 1].second = 3;  // slot 20 and 33 share the lowest priority
  full[33 - 1].second = 3;
  const std::vector<Case> cases = {
      {"empty row: the first slot after the reserve", {}, 1},
      {"busy slots with positive priority lose to a free one", {{1, 50}, {2, 1}, {3, 9}}, 4},
      {"a negative priority is displaced before a free slot", {{1, 50}, {5, -3}}, 5},
      {"the most negative wins", {{3, -1}, {4, -300}, {9, -300}}, 4},
      {"a full row reuses the least important, lowest-numbered on ties", full, 20},
  };
  for (const Case& c : cases) {
    for (TASK_FORCE& tf : taskForce[kSeat]) tf = TASK_FORCE{};
    for (auto [slot, priority] : c.busy) Busy(slot, priority);
    EXPECT_EQ(GetTaskForce(kSeat), c.expected) << c.what;
  }
  // The reserve slot is never handed out, however unimportant its record looks.
  for (TASK_FORCE& tf : taskForce[kSeat]) tf = TASK_FORCE{};
  for (int s = 1; s < TASK_FORCES_PER_SEAT; ++s) Busy(s, 10);
  taskForce[kSeat][0].priority = -30000;
  EXPECT_EQ(GetTaskForce(kSeat), 1);
}

TEST_F(TaskForceTest, CreationFillsTheRecordSpawnsItsJobAndDisplacesTheOldForce) {
  for (int s = 1; s < TASK_FORCES_PER_SEAT; ++s) Busy(s, 500);
  Busy(7, 40);
  tagArmy* old = Unit(INFANTRY1);
  AddToTaskForce(&taskForce[kSeat][7], old);
  ASSERT_EQ(Assignment(old), 8);

  TASK_FORCE* tf = CreateTaskForce(kSeat, -1, 2, T(3), LAND_ATTACK_TF, 300);
  ASSERT_EQ(tf, &taskForce[kSeat][7]);
  EXPECT_EQ(tf->goal, LAND_ATTACK_TF);
  EXPECT_EQ(tf->enemy, 2);
  EXPECT_EQ(tf->owner, kSeat);
  EXPECT_EQ(tf->rNum, -1);
  EXPECT_EQ(tf->priority, 300);
  EXPECT_EQ(ResolveTerritory(tf->dst), T(3));
  EXPECT_EQ(tf->data[0], 1);
  EXPECT_EQ(TaskForceSize(tf), 0);
  EXPECT_EQ(Assignment(old), 0) << "the displaced force's member is free again";

  tagJob probe{};
  probe.jobType = FILL_TASKFORCE;
  probe.minister = -1;
  probe.priority = -1;
  for (int& d : probe.data) d = -1;
  probe.data[0] = 7;
  const tagJob* job = FindJob(kSeat, &probe);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->priority, 300);

  // The reserve always lives in slot 0.
  EXPECT_EQ(CreateTaskForce(kSeat, 0, -1, nullptr, RESERVE_TF, 10), &taskForce[kSeat][0]);
}

TEST_F(TaskForceTest, PriorityIsClampedToSixteenBitsSoTheUrgentForceIsNotDisplacedFirst) {
  struct Case {
    int given;
    int stored;
  };
  for (const Case c : {Case{100000, 32767}, Case{-100000, -32768}, Case{32767, 32767},
                       Case{-5, -5}}) {
    for (TASK_FORCE& tf : taskForce[kSeat]) tf = TASK_FORCE{};
    TASK_FORCE* tf = CreateTaskForce(kSeat, -1, -1, T(2), LAND_DEFEND_TF, c.given);
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(tf->priority, c.stored) << c.given;
  }
  // With every other slot busy at 100, the urgent force survives the next creation.
  for (TASK_FORCE& tf : taskForce[kSeat]) tf = TASK_FORCE{};
  for (int s = 2; s < TASK_FORCES_PER_SEAT; ++s) Busy(s, 100);
  TASK_FORCE* urgent = CreateTaskForce(kSeat, -1, -1, T(2), LAND_DEFEND_TF, 100000);
  ASSERT_EQ(urgent, &taskForce[kSeat][1]);
  EXPECT_NE(CreateTaskForce(kSeat, -1, -1, T(3), LAND_ATTACK_TF, 200), urgent);
  EXPECT_EQ(urgent->goal, LAND_DEFEND_TF);
}

TEST_F(TaskForceTest, AddingFillsTheLowestEmptySlotOnceAndMovesTheUnitOutOfItsOldForce) {
  TASK_FORCE& a = Busy(2, 10);
  TASK_FORCE& b = Busy(3, 10);
  tagArmy* u1 = Unit(INFANTRY1);
  tagArmy* u2 = Unit(INFANTRY2);
  AddToTaskForce(&a, u1);
  AddToTaskForce(&a, u2);
  AddToTaskForce(&a, u1);  // already a member
  EXPECT_EQ(FindArmyInTF(&a, u1), 0);
  EXPECT_EQ(FindArmyInTF(&a, u2), 1);
  EXPECT_EQ(TaskForceSize(&a), 2);
  EXPECT_EQ(Assignment(u1), 3);

  AddToTaskForce(&b, u1);
  EXPECT_EQ(FindArmyInTF(&a, u1), -1);
  EXPECT_EQ(Id(a, 0), 0);
  EXPECT_EQ(FindArmyInTF(&b, u1), 0);
  EXPECT_EQ(Assignment(u1), 4);

  // A gap is refilled first; a full force takes nobody.
  tagArmy* u3 = Unit(MILITIA);
  AddToTaskForce(&a, u3);
  EXPECT_EQ(FindArmyInTF(&a, u3), 0);
  for (int i = 0; i < 14; ++i) AddToTaskForce(&a, Unit(MILITIA, 2));
  ASSERT_EQ(TaskForceSize(&a), 16);
  tagArmy* extra = Unit(MILITIA);
  AddToTaskForce(&a, extra);
  EXPECT_EQ(FindArmyInTF(&a, extra), -1);
  EXPECT_EQ(Assignment(extra), 0);
  EXPECT_EQ(TaskForceSize(&a), 16);
}

TEST_F(TaskForceTest, CargoInTransitIsOnLoanAndKeepsItsOwnForce) {
  TASK_FORCE& own = Busy(4, 10);
  TASK_FORCE& ferry = Busy(6, 10);
  ferry.goal = TRANSPORT_UNITS_TF;
  tagArmy* ship = Unit(SHIP_TRANSPORT);
  tagArmy* cargo = Unit(INFANTRY1);
  AddToTaskForce(&ferry, ship);
  AddToTaskForce(&own, cargo);
  cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);

  AddToTaskForce(&ferry, cargo);
  EXPECT_EQ(FindArmyInTF(&own, cargo), 0) << "still listed by its own force";
  EXPECT_EQ(FindArmyInTF(&ferry, cargo), 1);
  EXPECT_EQ(Transit(ferry, 1), 5) << "the assignment it had";
  EXPECT_EQ(Assignment(cargo), 7);
  EXPECT_EQ(TaskForceSize(&ferry), 1) << "cargo on loan is not counted";
  EXPECT_EQ(TaskForceSize(&own), 1);

  // Disbanding the ferry leaves the cargo's assignment and flag alone.
  DisbandTaskForce(&ferry);
  EXPECT_EQ(ferry.goal, NO_TF_GOAL);
  EXPECT_EQ(Assignment(cargo), 7);
  EXPECT_NE(cargo->flags & ARMY_IN_TRANSIT, 0);
  EXPECT_EQ(Assignment(ship), 0);

  // Its assignment now names a free slot: leaving still ends with no assignment and no flag.
  RemoveArmyFromTaskForce(cargo);
  EXPECT_EQ(Assignment(cargo), 0);
  EXPECT_EQ(cargo->flags & ARMY_IN_TRANSIT, 0);
  EXPECT_EQ(FindArmyInTF(&own, cargo), 0) << "a force that named it elsewhere is not touched";
}

TEST_F(TaskForceTest, ASlotOnceUsedByCargoCountsTheNextOrdinaryMember) {
  TASK_FORCE& own = Busy(4, 10);
  TASK_FORCE& ferry = Busy(6, 10);
  tagArmy* cargo = Unit(INFANTRY1);
  AddToTaskForce(&own, cargo);
  cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);
  AddToTaskForce(&ferry, cargo);
  ASSERT_NE(Transit(ferry, 0), 0);
  RemoveArmyFromTaskForce(cargo);

  tagArmy* next = Unit(INFANTRY2);
  AddToTaskForce(&ferry, next);
  EXPECT_EQ(FindArmyInTF(&ferry, next), 0);
  EXPECT_EQ(Transit(ferry, 0), 0);
  EXPECT_EQ(TaskForceSize(&ferry), 1);
}

TEST_F(TaskForceTest, ATransportLeavingTakesItsCargoOutOfTheirForces) {
  TASK_FORCE& ferry = Busy(6, 10);
  TASK_FORCE& other = Busy(8, 10);
  tagArmy* ship = Unit(SHIP_TRANSPORT);
  tagArmy* c1 = Unit(INFANTRY1);
  tagArmy* c2 = Unit(ARTILLERY1);
  tagArmy* ashore = Unit(INFANTRY2);
  AddToTaskForce(&ferry, ship);
  AddToTaskForce(&ferry, c1);
  AddToTaskForce(&other, c2);
  AddToTaskForce(&other, ashore);
  PutAboard(c1, ship);
  PutAboard(c2, ship);

  RemoveArmyFromTaskForce(ship);
  for (const tagArmy* a : {ship, c1, c2}) EXPECT_EQ(Assignment(a), 0) << a->type;
  EXPECT_EQ(TaskForceSize(&ferry), 0);
  EXPECT_EQ(FindArmyInTF(&other, c2), -1);
  EXPECT_EQ(FindArmyInTF(&other, ashore), 1) << "a unit not aboard stays";
}

TEST_F(TaskForceTest, CleanUpDropsGoneMembersAndKeepsHighIdentifiers) {
  TASK_FORCE& tf = Busy(2, 10);
  tagArmy* high = Unit(INFANTRY1, 1, 40000);
  tagArmy* dead = Unit(INFANTRY1);
  tagArmy* traded = Unit(INFANTRY1);
  tagArmy* reused = Unit(INFANTRY1);
  for (tagArmy* a : {high, dead, traded, reused}) AddToTaskForce(&tf, a);
  ASSERT_EQ(TaskForceSize(&tf), 4);
  EXPECT_LT(Id(tf, 0), 0) << "the identifier is kept in 16 signed bits";

  dead->type = NO_UNIT;
  traded->owner = 2;
  reused->globalID = static_cast<uint16_t>(reused->globalID + 1000);  // the record holds another unit
  reused->aiAssignment = 9;
  CleanUpTaskForces(kSeat);

  EXPECT_EQ(FindArmyInTF(&tf, high), 0);
  EXPECT_EQ(TaskForceSize(&tf), 1);
  for (int m = 1; m < 4; ++m) EXPECT_EQ(Id(tf, m), 0) << m;
  EXPECT_EQ(Assignment(traded), 3) << "a dropped unit's own assignment is left as it is";

  // Disbanding never touches the unit that took over a member's record.
  AddToTaskForce(&tf, Unit(INFANTRY2));
  PACKED_SET(tf.army, 3, ArmyRefOf(reused));
  PACKED_SET(tf.armyID, 3, int16_t{77});
  DisbandTaskForce(&tf);
  EXPECT_EQ(Assignment(reused), 9);
  EXPECT_EQ(Assignment(high), 0);
}

TEST_F(TaskForceTest, StrangeCargoJoinsTheShipsForceOrIsDisbanded) {
  struct Case {
    int shipGoal;  // 0: the ship has no force
    int cargoType;
    bool joins;
  };
  const Case cases[] = {
      {LAND_ATTACK_TF, INFANTRY1, true},     {TRANSPORT_UNITS_TF, ARTILLERY2, true},
      {TRANSPORT_UNITS_TF, GENERAL, true},   {TRANSPORT_UNITS_TF, COLONIZER, false},
      {LAND_HUNT_TF, SCOUT, true},           {LAND_HUNT_TF, INFANTRY1, false},
      {LAND_DEFEND_TF, INFANTRY1, false},    {0, INFANTRY1, false},
  };
  for (const Case& c : cases) {
    SetUp();
    TASK_FORCE& own = Busy(3, 10);
    tagArmy* ship = Unit(SHIP_TRANSPORT);
    if (c.shipGoal != 0) {
      TASK_FORCE& ferry = Busy(5, 10);
      ferry.goal = c.shipGoal;
      AddToTaskForce(&ferry, ship);
    }
    tagArmy* cargo = Unit(c.cargoType);
    AddToTaskForce(&own, cargo);
    const int gid = cargo->globalID;

    StrangeCargo(ship, cargo);
    EXPECT_EQ(FindArmyInTF(&own, cargo), -1) << c.shipGoal << " " << c.cargoType;
    if (c.joins) {
      EXPECT_EQ(FindArmyInTF(&taskForce[kSeat][5], cargo), 1) << c.shipGoal << " " << c.cargoType;
      EXPECT_EQ(Assignment(cargo), 6);
    } else {
      EXPECT_EQ(UnitById(gid), nullptr) << c.shipGoal << " " << c.cargoType;
    }
  }
}

TEST_F(TaskForceTest, StrangeCargoLeavesEverythingOnAMachineThatRunsNoComputerTurns) {
  TASK_FORCE& own = Busy(3, 10);
  tagArmy* ship = Unit(SHIP_TRANSPORT);
  tagArmy* cargo = Unit(INFANTRY1);
  AddToTaskForce(&own, cargo);
  const int32_t savedMaster = gameMaster;
  gameMaster = localHumanPlayer + 1;
  StrangeCargo(ship, cargo);
  gameMaster = savedMaster;
  EXPECT_EQ(FindArmyInTF(&own, cargo), 0);
  EXPECT_NE(UnitById(cargo->globalID), nullptr);
}

TEST_F(TaskForceTest, LeaderBestAndStrengthFollowTheMemberSlots) {
  TASK_FORCE& tf = Busy(2, 10);
  tf.goal = TRANSPORT_UNITS_TF;
  tagArmy* weak = Unit(MILITIA);
  tagArmy* strong = Unit(ARTILLERY4);
  tagArmy* twin = Unit(ARTILLERY4);
  tagArmy* ship = Unit(SHIP_TRANSPORT);
  AddToTaskForceSlot(&tf, weak, 3);
  AddToTaskForceSlot(&tf, strong, 5);
  AddToTaskForceSlot(&tf, twin, 9);
  AddToTaskForceSlot(&tf, ship, 11);
  ASSERT_EQ(ArmyRating(strong), ArmyRating(twin));

  EXPECT_EQ(GetTaskForceLeader(&tf), weak) << "the first occupied slot, not slot 0";
  EXPECT_EQ(GetBestArmyInTF(&tf), strong) << "the first of equals";
  EXPECT_EQ(FindUnitInTF(&tf, SHIP_TRANSPORT), ship);
  EXPECT_EQ(FindUCInTF(&tf, UC_ARTILLERY), strong);
  const int all = ArmyRating(weak) + ArmyRating(strong) + ArmyRating(twin) + ArmyRating(ship);
  EXPECT_EQ(TaskForceStrength(&tf), all);
  // Cargo aboard the carrier adds nothing to a transport force; elsewhere it counts.
  PutAboard(twin, ship);
  EXPECT_EQ(TaskForceStrength(&tf), all - ArmyRating(twin));
  tf.goal = LAND_ATTACK_TF;
  EXPECT_EQ(TaskForceStrength(&tf), all);

  weak->type = NO_UNIT;
  EXPECT_EQ(GetTaskForceLeader(&tf), strong) << "a gone member leads nothing";
}

TEST_F(TaskForceTest, MatchClassAndFamilies) {
  struct Case {
    int type;
    int unitClass;
    int matches;
  };
  const Case cases[] = {
      {INFANTRY1, UC_TROOPER, 1}, {INFANTRY1, UC_SPY, 0},     {SCOUT, UC_SPY, 1},
      {PLANE3, UC_SPY, 1},        {AAV, UC_BATTLESHIP, 1},     {AAV, UC_ARTILLERY, 1},
      {AAV, UC_TROOPER, 0},       {SHIP_BATTLESHIP, UC_BATTLESHIP, 1},
  };
  for (const Case& c : cases) {
    const tagArmy* a = Unit(c.type);
    EXPECT_EQ(MatchClass(a, c.unitClass), c.matches) << c.type << " " << c.unitClass;
  }
  tagArmy* free = Unit(INFANTRY1);
  EXPECT_EQ(MatchClass(free, UC_NOCLASS), 0);
  AddToTaskForce(&Busy(2, 1), free);
  EXPECT_EQ(MatchClass(free, UC_NOCLASS), 1);

  TASK_FORCE probe{};
  int land = 0;
  int attack = 0;
  for (int g = 0; g < TOTAL_TF_GOALS; ++g) {
    probe.goal = g;
    land |= IsLandForce(&probe) << g;
    attack |= IsAttackForce(&probe) << g;
  }
  EXPECT_EQ(land, 0b11111100);
  EXPECT_EQ(attack, (1 << 3) | (1 << 4) | (1 << 11) | (1 << 12) | (1 << 18) | (1 << 19));
  int landClasses = 0;
  int seaClasses = 0;
  for (int c = 0; c < 21; ++c) {
    landClasses |= IsLandUnitClass(c) << c;
    seaClasses |= IsSeaUnitClass(c) << c;
  }
  EXPECT_EQ(landClasses & seaClasses, 0);
  EXPECT_TRUE(IsLandUnitClass(UC_MINE) && IsLandUnitClass(UC_FORT) && !IsLandUnitClass(UC_AAV));
  EXPECT_TRUE(IsSeaUnitClass(UC_SIEGE) && !IsSeaUnitClass(UC_BOMBER));
}

TEST_F(TaskForceTest, SupportNeedsStartAtSixMembersAndEndWithTheSupportUnit) {
  TASK_FORCE& tf = Busy(2, 10);
  for (int i = 0; i < 5; ++i) AddToTaskForce(&tf, Unit(INFANTRY1));
  AddToTaskForce(&tf, Unit(MISSILEUNIT1));
  EXPECT_EQ(TFNeedsMedic(&tf), 0) << "a missile is no patient";
  EXPECT_EQ(TFNeedsGeneral(&tf), 0);
  AddToTaskForce(&tf, Unit(INFANTRY2));
  EXPECT_EQ(TFNeedsMedic(&tf), 1);
  EXPECT_EQ(TFNeedsGeneral(&tf), 1);
  EXPECT_EQ(TFNeedsACom(&tf), 0);
  EXPECT_EQ(TFNeedsSCom(&tf), 0);

  tagArmy* medic = Unit(MEDIC);
  tagArmy* general = Unit(GENERAL);
  const int medicBase = ScoreTFArmy(&tf, medic);
  tf.dst = TerRefOf(T(2));
  const int medicScore = ScoreTFArmy(&tf, medic);
  EXPECT_EQ(medicBase, -1) << "no destination";
  EXPECT_EQ(medicScore, ArmyRating(medic) + 100000 + 10000);
  EXPECT_EQ(ScoreTFArmy(&tf, general), ArmyRating(general) + 100000 + 10000);
  EXPECT_EQ(ScoreTFArmy(nullptr, general), -1);
  AddToTaskForce(&tf, medic);
  EXPECT_EQ(TFNeedsMedic(&tf), 0);
  EXPECT_EQ(ScoreTFArmy(&tf, Unit(MEDIC)), ArmyRating(medic) + 100000);
}

TEST_F(TaskForceTest, WantedSizeFollowsTheStrengthAtTheTarget) {
  TASK_FORCE& tf = Busy(2, 10);
  tagTer* t = T(3);
  t->ai = AI_TERRITORY{};
  EXPECT_EQ(ReinforceTaskForce(&tf, t), 1) << "no strength anywhere: at least 1";
  tagArmy* a = Unit(ARTILLERY4);
  tagArmy* b = Unit(MILITIA);
  AddToTaskForce(&tf, a);
  AddToTaskForce(&tf, b);
  const int mine = TaskForceStrength(&tf);
  EXPECT_EQ(ReinforceTaskForce(&tf, nullptr), 2);

  // Enemy just over 10 per cent ahead: a full force; at the margin, the size stays.
  t->ai.eDefenseStr = mine * 13 / 10;
  EXPECT_EQ(ReinforceTaskForce(&tf, t), 16);
  t->ai.eDefenseStr = mine;
  EXPECT_EQ(ReinforceTaskForce(&tf, t), 2);
  // Stronger even without the best member: one fewer wanted.
  t->ai.eDefenseStr = 0;
  t->ai.eMaxTotalStr = ArmyRating(b) - 1;
  ASSERT_LT(t->ai.eMaxTotalStr + ArmyRating(a) - mine, 0);
  EXPECT_EQ(ReinforceTaskForce(&tf, t), 1);
  t->ai = AI_TERRITORY{};
}

TEST_F(TaskForceTest, RowLookupsGoBySlotOrder) {
  Busy(4, 1).enemy = 2;
  Busy(9, 1).enemy = 0;
  Busy(12, 1).goal = LAND_ATTACK_TF;
  taskForce[kSeat][12].enemy = 2;
  taskForce[kSeat][12].dst = TerRefOf(T(3));
  EXPECT_EQ(FindTaskForce(kSeat, LAND_DEFEND_TF), &taskForce[kSeat][4]);
  EXPECT_EQ(FindTFEnemy(kSeat, LAND_DEFEND_TF, 0), &taskForce[kSeat][9]);
  EXPECT_EQ(FindTFEnemy(kSeat, LAND_ATTACK_TF, 2), &taskForce[kSeat][12]);
  EXPECT_EQ(FindTFTarget(kSeat, LAND_ATTACK_TF, T(3)), &taskForce[kSeat][12]);
  EXPECT_EQ(FindTFTarget(kSeat, LAND_ATTACK_TF, T(2)), nullptr);
  EXPECT_EQ(CountNumTaskForces(kSeat, LAND_DEFEND_TF), 2);
  EXPECT_EQ(CountNumTaskForces(kSeat + 1, LAND_DEFEND_TF), 0);
  EXPECT_EQ(FindTaskForce(kSeat, SEA_SPY_TF), nullptr);
}

}  // namespace
