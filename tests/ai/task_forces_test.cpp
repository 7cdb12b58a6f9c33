// The computer players' task forces: slot choice, membership and the one-force queries, over a
// short chain of fixture territories.
#include "ai/computer_player.h"
#include "ai/task_forces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/sea_transport.h"
#include "ai/unit_jobs.h"
#include "engine/game/debug_aids.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "ai/continents.h"
#include "commands/command_layer.h"
#include "engine/economy/materials.h"
#include "engine/military/units.h"
#include "engine/military/reachability.h"
#include "support/analysis_fixture.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace task_forces_test {

// Seat 1 is the computer player under test; seat 2 owns territory 3 of the chain and plays the
// enemy or the outsider.
constexpr int kSeat = 1;

// The chain built by the fixture occupies indices 1 to 3 in the order of its list, so T(1) and
// T(2) belong to kSeat and T(3) does not.
tagTer* T(int n) { return &territory[n]; }

// Every seat's forces free and no jobs: how each test starts and leaves the tables.
void ClearForcesAndJobs() {
  // The tables are globals that outlive a test, so every seat's row is reset, not just the one the
  // tests write to.
  for (auto& row : taskForce) {
    for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
  }
  // CreateTaskForce also files a job that names its force by slot number. Jobs therefore have to
  // go together with the forces, or a later FindJob could match one left over from another test.
  CleanUpJobs();
}

// Fixture with two own territories and one of seat 2 in a row. The helpers write forces straight
// into the global row of kSeat, so a test decides exactly which slots are taken and nothing else,
// such as a job, comes into being.
class TaskForceTest : public ::testing::Test {
 protected:
  // The table-driven tests call this again for each case, so it has to rebuild the world, the
  // controller and both tables from any state a previous case left.
  void SetUp() override {
    BuildUnitChain({{.terrain = 1, .owner = kSeat}, {.terrain = 1, .owner = kSeat},
                    {.terrain = 1, .owner = 2}});
    // Boarding rules act only for computer seats; with a human controller StrangeCargo would leave
    // the cargo alone and its tests would prove nothing.
    player[kSeat].controller = CONTROLLER_FIRST_COMPUTER;
    ClearForcesAndJobs();
  }
  void TearDown() override { ClearForcesAndJobs(); }

  // Puts a unit of kSeat on territory t. A test passes gid only when the identifier itself
  // matters, as with 40000 for one that overflows a signed 16-bit field. The null check is EXPECT
  // rather than ASSERT because an ASSERT can only be used in a function returning void.
  static tagArmy* Unit(int type, int t = 1, int gid = 0) {
    tagArmy* a = PlaceUnitRecord(t, kSeat, type, false, gid);
    EXPECT_NE(a, nullptr);
    return a;
  }
  // A busy force in slot with the given priority, written directly.
  static TASK_FORCE& Busy(int slot, int priority) {
    // Four fields are overwritten and the rest of the record stays, so a second call on the same
    // slot changes the priority but keeps the members listed there.
    TASK_FORCE& tf = taskForce[kSeat][slot];
    // Any goal other than NO_TF_GOAL marks the slot as taken.
    tf.goal = LAND_DEFEND_TF;
    tf.owner = kSeat;
    tf.priority = static_cast<int16_t>(priority);
    // data[0] is the wanted size. At 1, a force with a single member has nobody to spare, and with
    // two members it does.
    tf.data[0] = 1;
    return tf;
  }
  // An infantry of own that joined ferry as cargo in transit.
  static tagArmy* CargoOnLoan(TASK_FORCE& own, TASK_FORCE& ferry) {
    // The order of the steps matters: the unit joins its own force first, then gets the transit
    // flag, then joins the ferry. Without the flag the second AddToTaskForce would move it out of
    // its own force instead of listing it in both.
    tagArmy* cargo = Unit(INFANTRY1);
    AddToTaskForce(&own, cargo);
    cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);
    AddToTaskForce(&ferry, cargo);
    return cargo;
  }
  // For cargo on loan this holds the assignment the unit had before it joined the ferry; for an
  // ordinary member it is 0. TaskForceSize relies on the difference.
  static int Transit(const TASK_FORCE& tf, int m) { return PACKED_GET(tf.transit, m); }
  // Identifiers are read back as signed 16-bit values, so 40000 comes out as -25536. A negative
  // value can also be a request for a unit class, so the sign alone does not tell the two apart.
  static int Id(const TASK_FORCE& tf, int m) { return PACKED_GET(tf.armyID, m); }
  // The assignment is the slot number plus one, which leaves 0 to mean free: a member of slot 7
  // carries 8, and a member of the reserve in slot 0 carries 1.
  static int Assignment(const tagArmy* a) { return a->aiAssignment; }
};

// GetTaskForce looks for the lowest priority, and a free slot ranks like priority 0. A busy force
// at 1 thus loses to a free slot, while one at -3 is displaced before any free slot is used.
TEST_F(TaskForceTest, SlotChoiceTakesTheLowestPriorityFirstOnTies) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> busy;  // slot, priority
    int expected;
  };
  std::vector<std::pair<int, int>> full;
  // Slots 1 and up get priorities from 100 to 106, so none of them can tie with the two lowered to
  // 3 below.
  for (int s = 1; s < TASK_FORCES_PER_SEAT; ++s) full.push_back({s, 100 + s % 7});
  // Entry i of the vector describes slot i + 1, since the loop starts at slot 1; hence the
  // subtraction.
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
    // Busy touches only the slots a case names, so the previous case's forces have to be wiped
    // first.
    for (TASK_FORCE& tf : taskForce[kSeat]) tf = TASK_FORCE{};
    for (auto [slot, priority] : c.busy) Busy(slot, priority);
    EXPECT_EQ(GetTaskForce(kSeat), c.expected) << c.what;
  }
  // The reserve slot is never handed out, however unimportant its record looks.
  for (TASK_FORCE& tf : taskForce[kSeat]) tf = TASK_FORCE{};
  // With all the other slots tied at 10, the answer is the lowest-numbered of them. Slot 0 at
  // -30000 would win by far if the search included it.
  for (int s = 1; s < TASK_FORCES_PER_SEAT; ++s) Busy(s, 10);
  taskForce[kSeat][0].priority = -30000;
  EXPECT_EQ(GetTaskForce(kSeat), 1);
}

// A full row forces the creation to displace somebody. Slot 7 alone sits at 40 among forces at
// 500, so it is the one to go, and its member must come out free.
TEST_F(TaskForceTest, CreationFillsTheRecordSpawnsItsJobAndDisplacesTheOldForce) {
  for (int s = 1; s < TASK_FORCES_PER_SEAT; ++s) Busy(s, 500);
  // Only the priority really changes here, from 500 to 40.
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
  // A new force wants one unit until something raises the figure.
  EXPECT_EQ(tf->data[0], 1);
  EXPECT_EQ(TaskForceSize(tf), 0);
  EXPECT_EQ(Assignment(old), 0) << "the displaced force's member is free again";

  // The probe describes the job to look for. A field at -1 is not compared: the job found has
  // priority 300 although the probe says -1. What selects it is the type and the slot number in
  // data[0].
  tagJob probe{};
  probe.jobType = FILL_TASKFORCE;
  probe.minister = -1;
  probe.priority = -1;
  // All data fields are set to -1 first; the slot number must be written after this loop or it
  // would be wiped.
  for (int& d : probe.data) d = -1;
  probe.data[0] = 7;
  const tagJob* job = FindJob(kSeat, &probe);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->priority, 300);

  // The reserve always lives in slot 0.
  EXPECT_EQ(CreateTaskForce(kSeat, 0, -1, nullptr, RESERVE_TF, 10), &taskForce[kSeat][0]);
}

// Cutting 100000 down to 16 bits would give -31072, a negative priority that GetTaskForce
// displaces even before a free slot. Clamping to 32767 keeps the most urgent force the last to go.
// In the other direction -100000 would have turned into +31072.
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
  // Slot 1 is left free so that the urgent force lands there, and it is then the first slot the
  // next search looks at.
  for (int s = 2; s < TASK_FORCES_PER_SEAT; ++s) Busy(s, 100);
  TASK_FORCE* urgent = CreateTaskForce(kSeat, -1, -1, T(2), LAND_DEFEND_TF, 100000);
  ASSERT_EQ(urgent, &taskForce[kSeat][1]);
  // The row is full now, so the second creation has to displace a force at 100 and not the one
  // clamped to 32767.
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
  // Adding a member again must not use up a second slot; the size stays 2.
  AddToTaskForce(&a, u1);  // already a member
  EXPECT_EQ(FindArmyInTF(&a, u1), 0);
  EXPECT_EQ(FindArmyInTF(&a, u2), 1);
  EXPECT_EQ(TaskForceSize(&a), 2);
  EXPECT_EQ(Assignment(u1), 3);

  AddToTaskForce(&b, u1);
  EXPECT_EQ(FindArmyInTF(&a, u1), -1);
  // Leaving writes 0 into the slot and the others do not move up, so u2 stays at index 1 and index
  // 0 is a gap.
  EXPECT_EQ(Id(a, 0), 0);
  EXPECT_EQ(FindArmyInTF(&b, u1), 0);
  EXPECT_EQ(Assignment(u1), 4);

  // A gap is refilled first; a full force takes nobody.
  tagArmy* u3 = Unit(MILITIA);
  AddToTaskForce(&a, u3);
  EXPECT_EQ(FindArmyInTF(&a, u3), 0);
  // u3 and u2 hold slots 0 and 1, so 14 more make the 16 a force can list.
  for (int i = 0; i < 14; ++i) AddToTaskForce(&a, Unit(MILITIA, 2));
  ASSERT_EQ(TaskForceSize(&a), 16);
  tagArmy* extra = Unit(MILITIA);
  AddToTaskForce(&a, extra);
  EXPECT_EQ(FindArmyInTF(&a, extra), -1);
  // A refused unit must stay free. If it were given an assignment without being listed, no force
  // would use it and no search for free units would find it.
  EXPECT_EQ(Assignment(extra), 0);
  EXPECT_EQ(TaskForceSize(&a), 16);
}

// Follows one unit through a loan: it is listed in slot 4 and slot 6 at once, its assignment names
// the ferry meanwhile, and the transit value in the ferry remembers the way back.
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
  // The own force is slot 4, so the remembered assignment is 5, while the unit's current one
  // becomes 7 for slot 6.
  EXPECT_EQ(Transit(ferry, 1), 5) << "the assignment it had";
  EXPECT_EQ(Assignment(cargo), 7);
  EXPECT_EQ(TaskForceSize(&ferry), 1) << "cargo on loan is not counted";
  EXPECT_EQ(TaskForceSize(&own), 1);

  // Disbanding the ferry hands the cargo back to its own force.
  DisbandTaskForce(&ferry);
  EXPECT_EQ(ferry.goal, NO_TF_GOAL);
  // The hand-back uses the remembered value 5, and only because the force in slot 4 still lists
  // the unit.
  EXPECT_EQ(Assignment(cargo), 5);
  EXPECT_EQ(cargo->flags & ARMY_IN_TRANSIT, 0);
  // The ship was an ordinary member with nothing remembered, so it becomes free.
  EXPECT_EQ(Assignment(ship), 0);
  EXPECT_EQ(FindArmyInTF(&own, cargo), 0);

  // Cargo whose own force went meanwhile is free once the ferry goes.
  cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);
  // Slot 8 makes the loan's assignment 9, and the remembered one is 5 again.
  TASK_FORCE& ferry2 = Busy(8, 10);
  AddToTaskForce(&ferry2, cargo);
  // The unit's assignment names slot 8 by now, so disbanding slot 4 drops the listing there but
  // must not reset the assignment.
  DisbandTaskForce(&own);
  EXPECT_EQ(Assignment(cargo), 9) << "the own force going leaves the loan alone";
  DisbandTaskForce(&ferry2);
  // The remembered 5 now points at a force that is gone. Restoring it blindly would tie the unit
  // to a free slot, so it ends at 0.
  EXPECT_EQ(Assignment(cargo), 0);
  EXPECT_EQ(cargo->flags & ARMY_IN_TRANSIT, 0);
}

TEST_F(TaskForceTest, CargoLeavingDropsBothListingsEvenWhenItsAssignmentIsStale) {
  TASK_FORCE& own = Busy(4, 10);
  TASK_FORCE& ferry = Busy(6, 10);
  tagArmy* cargo = CargoOnLoan(own, ferry);
  // Removal is final, unlike disbanding the ferry: the unit leaves both forces and does not fall
  // back to its own.
  RemoveArmyFromTaskForce(cargo);
  EXPECT_EQ(FindArmyInTF(&own, cargo), -1);
  EXPECT_EQ(FindArmyInTF(&ferry, cargo), -1);
  EXPECT_EQ(Assignment(cargo), 0);
  EXPECT_EQ(cargo->flags & ARMY_IN_TRANSIT, 0);

  // An assignment naming a slot that lists nothing (as an older game may leave it).
  AddToTaskForce(&own, cargo);
  // 30 names slot 29, which is free. Removal therefore has to find the listing in slot 4 by
  // searching for the unit, not by following its assignment.
  cargo->aiAssignment = 30;
  cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);
  RemoveArmyFromTaskForce(cargo);
  EXPECT_EQ(Assignment(cargo), 0);
  EXPECT_EQ(cargo->flags & ARMY_IN_TRANSIT, 0);
  EXPECT_EQ(FindArmyInTF(&own, cargo), -1);
}

TEST_F(TaskForceTest, ASlotOnceUsedByCargoCountsTheNextOrdinaryMember) {
  TASK_FORCE& own = Busy(4, 10);
  TASK_FORCE& ferry = Busy(6, 10);
  tagArmy* cargo = CargoOnLoan(own, ferry);
  // Makes sure the slot really held a loan, as otherwise the zero checked further down would prove
  // nothing.
  ASSERT_NE(Transit(ferry, 0), 0);
  RemoveArmyFromTaskForce(cargo);

  tagArmy* next = Unit(INFANTRY2);
  // The new member reuses index 0. If the old transit value stayed there, TaskForceSize would take
  // the infantry for cargo on loan and return 0 instead of 1.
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
  // One passenger is in the ship's force and the other is not. What counts is who is aboard, so
  // both must be released with the ship.
  PutAboard(c1, ship);
  PutAboard(c2, ship);

  RemoveArmyFromTaskForce(ship);
  for (const tagArmy* a : {ship, c1, c2}) EXPECT_EQ(Assignment(a), 0) << a->type;
  EXPECT_EQ(TaskForceSize(&ferry), 0);
  EXPECT_EQ(FindArmyInTF(&other, c2), -1);
  // The index is still 1 although index 0 has been vacated.
  EXPECT_EQ(FindArmyInTF(&other, ashore), 1) << "a unit not aboard stays";
}

TEST_F(TaskForceTest, CleanUpDropsGoneMembersAndKeepsHighIdentifiers) {
  TASK_FORCE& tf = Busy(2, 10);
  // Stored as -25536. A clean-up that compared the signed value with the unit's unsigned
  // identifier, or took a negative value for an empty slot, would drop this healthy member.
  tagArmy* high = Unit(INFANTRY1, 1, 40000);
  tagArmy* dead = Unit(INFANTRY1);
  tagArmy* traded = Unit(INFANTRY1);
  tagArmy* reused = Unit(INFANTRY1);
  for (tagArmy* a : {high, dead, traded, reused}) AddToTaskForce(&tf, a);
  ASSERT_EQ(TaskForceSize(&tf), 4);
  EXPECT_LT(Id(tf, 0), 0) << "the identifier is kept in 16 signed bits";

  // The next lines make three members invalid in three ways: the unit is dead, it has changed
  // owner, or its record now carries another identifier.
  dead->type = NO_UNIT;
  traded->owner = 2;
  reused->globalID = static_cast<uint16_t>(reused->globalID + 1000);  // the record holds another unit
  // Stands for the assignment of the unit that took over the record; it must still be 9 at the
  // end.
  reused->aiAssignment = 9;
  CleanUpTaskForces(kSeat);

  EXPECT_EQ(FindArmyInTF(&tf, high), 0);
  EXPECT_EQ(TaskForceSize(&tf), 1);
  // The survivor is at index 0, and the three invalid listings leave empty slots behind it.
  for (int m = 1; m < 4; ++m) EXPECT_EQ(Id(tf, m), 0) << m;
  EXPECT_EQ(Assignment(traded), 3) << "a dropped unit's own assignment is left as it is";

  // Disbanding never touches the unit that took over a member's record.
  AddToTaskForce(&tf, Unit(INFANTRY2));
  // Builds a listing whose reference leads to a live record but whose identifier, 77, is not that
  // record's. Disbanding must compare the two before it clears an assignment through the
  // reference.
  PACKED_SET(tf.army, 3, ArmyRefOf(reused));
  PACKED_SET(tf.armyID, 3, int16_t{77});
  DisbandTaskForce(&tf);
  EXPECT_EQ(Assignment(reused), 9);
  EXPECT_EQ(Assignment(high), 0);
}

// StrangeCargo works in two stages. It takes the cargo out of its force at once and either adds it
// to the ship's force or puts it down for disbanding; DisbandStrangeCargo carries out the second
// part later, when no caller is still using the unit.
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
    // Starts each case with fresh units and an empty row, because a disbanded cargo or a ferry
    // with another goal would spill into the next one.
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
    // The identifier is kept because the pointer must not be used to ask about the unit once it
    // may have been disbanded.
    const int gid = cargo->globalID;

    StrangeCargo(ship, cargo);
    EXPECT_EQ(FindArmyInTF(&own, cargo), -1) << c.shipGoal << " " << c.cargoType;
    EXPECT_NE(UnitById(gid), nullptr) << "the unit outlives the boarding that found it";
    // Runs in the joining cases too, which shows that a unit accepted by the ship's force was not
    // put down for disbanding.
    DisbandStrangeCargo();
    if (c.joins) {
      // The ship holds index 0, so the cargo comes second, and slot 5 gives assignment 6.
      EXPECT_EQ(FindArmyInTF(&taskForce[kSeat][5], cargo), 1) << c.shipGoal << " " << c.cargoType;
      EXPECT_EQ(Assignment(cargo), 6);
    } else {
      EXPECT_EQ(UnitById(gid), nullptr) << c.shipGoal << " " << c.cargoType;
    }
  }
}

// Boarding changes nothing where no computer turn runs, for a seat a person plays, or aboard
// another seat's transport: only a computer seat's forces on the master are the business here.
TEST_F(TaskForceTest, StrangeCargoLeavesEverythingOutsideItsOwnComputerSeat) {
  struct Case {
    const char* what;
    bool master;
    int controller;
    int shipOwner;
  };
  const Case cases[] = {
      {"a machine that runs no computer turns", false, CONTROLLER_FIRST_COMPUTER, kSeat},
      {"a seat a person plays", true, CONTROLLER_LOCAL_HUMAN, kSeat},
      {"another seat's transport", true, CONTROLLER_FIRST_COMPUTER, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    TASK_FORCE& own = Busy(3, 10);
    tagArmy* ship = PlaceUnitRecord(1, c.shipOwner, SHIP_TRANSPORT);
    ASSERT_NE(ship, nullptr);
    // 5 names slot 4 while the cargo belongs to slot 3, so the ship does not share the cargo's
    // force and only the condition under test keeps the cargo where it is.
    ship->aiAssignment = 5;
    tagArmy* cargo = Unit(INFANTRY1);
    AddToTaskForce(&own, cargo);
    player[kSeat].controller = static_cast<int8_t>(c.controller);
    const int32_t savedMaster = gameMaster;
    // A machine is the master when gameMaster equals its localHumanPlayer, so adding one makes
    // this machine an ordinary participant.
    gameMaster = c.master ? localHumanPlayer : localHumanPlayer + 1;
    StrangeCargo(ship, cargo);
    gameMaster = savedMaster;
    // Called with the master restored, so that a unit wrongly put down for disbanding would really
    // disappear and fail the last check.
    DisbandStrangeCargo();
    EXPECT_EQ(FindArmyInTF(&own, cargo), 0);
    EXPECT_EQ(Assignment(cargo), 4);
    EXPECT_NE(UnitById(cargo->globalID), nullptr);
  }
}

// A disband still waiting when the game ends belongs to that game: a unit of the next one that
// happens to carry the same identifier and owner stays.
TEST_F(TaskForceTest, AWaitingDisbandEndsWithItsGame) {
  TASK_FORCE& own = Busy(3, 10);
  tagArmy* ship = Unit(SHIP_TRANSPORT);
  tagArmy* cargo = Unit(INFANTRY1);
  AddToTaskForce(&own, cargo);
  // The ship has no force, so the cargo cannot join one and is put down for disbanding.
  StrangeCargo(ship, cargo);
  const int gid = cargo->globalID;
  ClearComputerPlayerState();  // what a new game or a load does to the computer players' records
  DisbandStrangeCargo();
  EXPECT_NE(UnitById(gid), nullptr);
}

// Members are put at indices 3, 5, 9 and 11 so that the gaps between them show whether each query
// skips empty slots and goes by index.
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
  // The tie is a precondition: only with equal ratings does the choice of strong over twin show
  // that the first one wins.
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
  // The same cargo aboard the same ship counts again once the goal is no longer transport, so the
  // total returns to the full sum.
  tf.goal = LAND_ATTACK_TF;
  EXPECT_EQ(TaskForceStrength(&tf), all);

  // The first occupied slot now refers to a dead unit, so the leader is the next one along, at
  // index 5.
  weak->type = NO_UNIT;
  EXPECT_EQ(GetTaskForceLeader(&tf), strong) << "a gone member leads nothing";
}

// A unit can match several classes: AAV answers to both UC_BATTLESHIP and UC_ARTILLERY but not to
// UC_TROOPER. The second half checks the goal and class families as bit sets, so that one wrong
// goal or class shows up.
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
  // UC_NOCLASS is a special case that tests membership: it matches a unit that is in a force and
  // not a free one.
  EXPECT_EQ(MatchClass(free, UC_NOCLASS), 0);
  AddToTaskForce(&Busy(2, 1), free);
  EXPECT_EQ(MatchClass(free, UC_NOCLASS), 1);

  TASK_FORCE probe{};
  int land = 0;
  int attack = 0;
  for (int g = 0; g < TOTAL_TF_GOALS; ++g) {
    probe.goal = g;
    // The function returns 0 or 1, so shifting by the goal number gathers the answers in one mask
    // with a bit per goal.
    land |= IsLandForce(&probe) << g;
    attack |= IsAttackForce(&probe) << g;
  }
  // Bits 2 to 7 are set, so the land forces are exactly the goals 2 to 7.
  EXPECT_EQ(land, 0b11111100);
  // Of the six attacking goals only 3 and 4 are land forces as well; the rest lie outside that
  // range.
  EXPECT_EQ(attack, (1 << 3) | (1 << 4) | (1 << 11) | (1 << 12) | (1 << 18) | (1 << 19));
  int landClasses = 0;
  int seaClasses = 0;
  for (int c = 0; c < 21; ++c) {
    landClasses |= IsLandUnitClass(c) << c;
    seaClasses |= IsSeaUnitClass(c) << c;
  }
  // No class may be both land and sea. UC_AAV is not a land class even though its unit crosses
  // both.
  EXPECT_EQ(landClasses & seaClasses, 0);
  EXPECT_TRUE(IsLandUnitClass(UC_MINE) && IsLandUnitClass(UC_FORT) && !IsLandUnitClass(UC_AAV));
  EXPECT_TRUE(IsSeaUnitClass(UC_SIEGE) && !IsSeaUnitClass(UC_BOMBER));
}

TEST_F(TaskForceTest, SupportNeedsStartAtSixMembersAndEndWithTheSupportUnit) {
  TASK_FORCE& tf = Busy(2, 10);
  for (int i = 0; i < 5; ++i) AddToTaskForce(&tf, Unit(INFANTRY1));
  // This makes six members but only five that count towards support, which is why the next
  // infantry tips the balance.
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
  // Scored before the destination is set, because a force without one gives -1 to any candidate;
  // the order of these three lines matters.
  const int medicBase = ScoreTFArmy(&tf, medic);
  tf.dst = TerRefOf(T(2));
  const int medicScore = ScoreTFArmy(&tf, medic);
  EXPECT_EQ(medicBase, -1) << "no destination";
  // The 10000 is the bonus for support the force lacks. It disappears in the last check, when a
  // medic has joined, while the 100000 stays.
  EXPECT_EQ(medicScore, ArmyRating(medic) + 100000 + 10000);
  EXPECT_EQ(ScoreTFArmy(&tf, general), ArmyRating(general) + 100000 + 10000);
  EXPECT_EQ(ScoreTFArmy(nullptr, general), -1);
  AddToTaskForce(&tf, medic);
  EXPECT_EQ(TFNeedsMedic(&tf), 0);
  EXPECT_EQ(ScoreTFArmy(&tf, Unit(MEDIC)), ArmyRating(medic) + 100000);
}

// ReinforceTaskForce returns a wanted size between 1 and 16, starting from the current size and
// comparing the force's strength with the enemy values stored on the target territory.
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
  // Without a territory there is nothing to compare with, so the current size comes back.
  EXPECT_EQ(ReinforceTaskForce(&tf, nullptr), 2);

  // Enemy just over 10 per cent ahead: a full force; at the margin, the size stays.
  t->ai.eDefenseStr = mine * 13 / 10;
  EXPECT_EQ(ReinforceTaskForce(&tf, t), 16);
  t->ai.eDefenseStr = mine;
  EXPECT_EQ(ReinforceTaskForce(&tf, t), 2);
  // Stronger even without the best member: one fewer wanted.
  t->ai.eDefenseStr = 0;
  // Without its best member the force is worth ArmyRating(b), and the enemy is set one below that.
  // The difference asserted next is therefore -1, just enough to let one unit go: two members
  // become a wanted size of 1.
  t->ai.eMaxTotalStr = ArmyRating(b) - 1;
  ASSERT_LT(t->ai.eMaxTotalStr + ArmyRating(a) - mine, 0);
  EXPECT_EQ(ReinforceTaskForce(&tf, t), 1);
  t->ai = AI_TERRITORY{};
}

// The searches return the lowest slot that fits. Slots 4 and 9 share a goal and differ in enemy,
// and slot 12 has another goal, so each condition is needed to reach its match.
TEST_F(TaskForceTest, RowLookupsGoBySlotOrder) {
  Busy(4, 1).enemy = 2;
  Busy(9, 1).enemy = 0;
  Busy(12, 1).goal = LAND_ATTACK_TF;
  taskForce[kSeat][12].enemy = 2;
  taskForce[kSeat][12].dst = TerRefOf(T(3));
  EXPECT_EQ(FindTaskForce(kSeat, LAND_DEFEND_TF), &taskForce[kSeat][4]);
  // Slot 4 has the right goal but enemy 2, so the search must go on to slot 9.
  EXPECT_EQ(FindTFEnemy(kSeat, LAND_DEFEND_TF, 0), &taskForce[kSeat][9]);
  EXPECT_EQ(FindTFEnemy(kSeat, LAND_ATTACK_TF, 2), &taskForce[kSeat][12]);
  EXPECT_EQ(FindTFTarget(kSeat, LAND_ATTACK_TF, T(3)), &taskForce[kSeat][12]);
  EXPECT_EQ(FindTFTarget(kSeat, LAND_ATTACK_TF, T(2)), nullptr);
  EXPECT_EQ(CountNumTaskForces(kSeat, LAND_DEFEND_TF), 2);
  EXPECT_EQ(CountNumTaskForces(kSeat + 1, LAND_DEFEND_TF), 0);
  EXPECT_EQ(FindTaskForce(kSeat, SEA_SPY_TF), nullptr);
}

// --- filling ---------------------------------------------------------------------------------

TEST_F(TaskForceTest, FillingWaitsForTheLeaderThenTakesTheBestAvailableUpToTheWantedSize) {
  // An expanding force needs a colonizer as its leader before it accepts anybody else.
  TASK_FORCE* tf = CreateTaskForce(kSeat, -1, -1, T(2), LAND_EXPAND_TF, 50);
  ASSERT_NE(tf, nullptr);
  tf->data[0] = 3;
  tagArmy* weak = Unit(MILITIA);
  tagArmy* mid = Unit(INFANTRY2);
  tagArmy* strong = Unit(ARTILLERY4);
  // A strong unit its own force cannot spare stays there.
  TASK_FORCE& busy = Busy(9, 10);
  tagArmy* held = Unit(ARTILLERY4);
  // The force wants one unit and has one, so it cannot spare this gun even though a better force
  // could use it.
  AddToTaskForce(&busy, held);

  FillTaskForce(tf);
  EXPECT_EQ(GetTaskForceLeader(tf), nullptr) << "no colonizer: nobody joins";
  for (const tagArmy* a : {weak, mid, strong}) EXPECT_EQ(Assignment(a), 0);

  tagArmy* colonizer = Unit(COLONIZER, 2);
  FillTaskForce(tf);
  EXPECT_EQ(FindArmyInTF(tf, colonizer), 0) << "the leader comes first";
  // The wanted size of 3 includes the leader, which leaves two places; they go to the artillery
  // and the infantry, and the militia scores too low.
  EXPECT_EQ(TaskForceSize(tf), 3);
  EXPECT_GE(FindArmyInTF(tf, strong), 0);
  EXPECT_GE(FindArmyInTF(tf, mid), 0);
  EXPECT_EQ(FindArmyInTF(tf, weak), -1);
  EXPECT_EQ(FindArmyInTF(&busy, held), 0);

  // Once its force holds more than it wants, a member may be taken.
  busy.data[0] = 0;
  // This opens exactly one more place. The gun is now available, because its force holds one and
  // wants none, and it outscores the militia that is also free.
  tf->data[0] = 4;
  FillTaskForce(tf);
  EXPECT_GE(FindArmyInTF(tf, held), 0);
  EXPECT_EQ(FindArmyInTF(&busy, held), -1);
  EXPECT_EQ(FindArmyInTF(tf, weak), -1);
}

TEST_F(TaskForceTest, AWantedSizeAboveSixteenStopsAtAFullForce) {
  TASK_FORCE* tf = CreateTaskForce(kSeat, -1, -1, T(2), LAND_DEFEND_TF, 50);
  // The wanted size can never be reached, so filling has to stop when the 16 slots are taken even
  // though four units remain available.
  tf->data[0] = 40;
  for (int i = 0; i < 20; ++i) Unit(INFANTRY1);
  FillTaskForce(tf);
  EXPECT_EQ(TaskForceSize(tf), 16);
}

// Walking by identifier makes the choice independent of where a unit happens to sit in the pool.
// Here the two orders contradict each other: 900 comes first in the pool, 800 by identifier.
TEST_F(TaskForceTest, PoolWalksGoByGlobalIdentifierNotByPoolOrder) {
  // Equal units: the one placed first (the lower pool record) has the higher identifier.
  tagArmy* later = Unit(INFANTRY1, 1, 900);
  tagArmy* earlier = Unit(INFANTRY1, 1, 800);
  ASSERT_LT(later, earlier);
  TASK_FORCE* tf = CreateTaskForce(kSeat, -1, -1, T(2), LAND_DEFEND_TF, 50);
  EXPECT_EQ(AllocateUnit(tf, UC_TROOPER), earlier);
  // The same unit is returned again, since the allocation only chooses a candidate and leaves the
  // joining to the caller.
  EXPECT_EQ(AllocateReinforcements(tf), earlier);

  // Starts the row afresh so that the reserve is the only force left to take the two units.
  for (TASK_FORCE& f : taskForce[kSeat]) f = TASK_FORCE{};
  CreateTaskForce(kSeat, 0, -1, nullptr, RESERVE_TF, 1);
  FillReserve(kSeat);
  EXPECT_EQ(FindArmyInTF(&taskForce[kSeat][0], earlier), 0);
  EXPECT_EQ(FindArmyInTF(&taskForce[kSeat][0], later), 1);
}

// A unit can be taken when it is free, in the reserve, or in a force with more members than it
// wants. Transit, or cargo of its own, rules it out.
TEST_F(TaskForceTest, AvailabilityAndCargo) {
  TASK_FORCE& tf = Busy(2, 10);
  CreateTaskForce(kSeat, 0, -1, nullptr, RESERVE_TF, 1);
  tagArmy* free = Unit(INFANTRY1);
  tagArmy* member = Unit(INFANTRY1);
  tagArmy* spare = Unit(INFANTRY1);
  tagArmy* reserve = Unit(INFANTRY1);
  tagArmy* rider = Unit(INFANTRY1);
  tagArmy* ship = Unit(SHIP_TRANSPORT);
  tagArmy* cruiser = Unit(SIEGE_CRUISER);
  tagArmy* missile = Unit(SIEGE_MISSILE);
  AddToTaskForce(&tf, member);
  AddToTaskForce(&taskForce[kSeat][0], reserve);
  PutAboard(rider, ship);
  PutAboard(missile, cruiser);
  EXPECT_EQ(IsAvailable(free), 1);
  EXPECT_EQ(IsAvailable(reserve), 1) << "the reserve gives its units away";
  EXPECT_EQ(IsAvailable(member), 0) << "a force at its wanted size keeps them";
  // Two members against a wanted size of 1 make either of them available, so the answer changes
  // for member although nothing about that unit has changed.
  AddToTaskForce(&tf, spare);
  EXPECT_EQ(IsAvailable(member), 1) << "one more than wanted";
  EXPECT_EQ(HasCargo(ship), 1);
  EXPECT_EQ(IsAvailable(ship), 0) << "a loaded transport stays with its cargo";
  EXPECT_EQ(HasCargo(cruiser), 0) << "a siege missile is no cargo";
  EXPECT_EQ(IsAvailable(cruiser), 1);
  // The unit is still in no force, so the flag alone makes it unavailable.
  free->flags = static_cast<int16_t>(free->flags | ARMY_IN_TRANSIT);
  EXPECT_EQ(IsAvailable(free), 0);
  EXPECT_EQ(IsAvailable(nullptr), 0);
  EXPECT_EQ(HasCargo(static_cast<tagArmy*>(nullptr)), 0);
}

TEST_F(TaskForceTest, TheReserveTakesEveryFreeUnitButMissilesWhileItHasRoom) {
  tagArmy* missile = Unit(MISSILEUNIT1);
  tagArmy* member = Unit(INFANTRY1);
  TASK_FORCE& other = Busy(4, 10);
  AddToTaskForce(&other, member);
  // A unit whose force no longer lists it (its transport force was reused under it).
  tagArmy* stale = Unit(INFANTRY2);
  // 31 names slot 30, which is free and lists nobody. Judged by its assignment alone the unit
  // would look taken for good, so FillReserve has to check the listing.
  stale->aiAssignment = 31;
  stale->flags = static_cast<int16_t>(stale->flags | ARMY_IN_TRANSIT);
  FillReserve(kSeat);
  EXPECT_EQ(Assignment(stale), 31) << "nothing happens without a reserve";

  TASK_FORCE* reserve = CreateTaskForce(kSeat, 0, -1, nullptr, RESERVE_TF, 1);
  std::vector<tagArmy*> free;
  for (int i = 0; i < 20; ++i) free.push_back(Unit(MILITIA, 2));
  FillReserve(kSeat);
  EXPECT_EQ(FindArmyInTF(reserve, missile), -1);
  EXPECT_EQ(FindArmyInTF(&other, member), 0) << "members stay where they are";
  EXPECT_EQ(FindArmyInTF(reserve, stale), 0);
  EXPECT_EQ(Assignment(stale), 1);
  EXPECT_EQ(stale->flags & ARMY_IN_TRANSIT, 0) << "joins as an ordinary member";
  EXPECT_EQ(TaskForceSize(reserve), 16);
  // The stale infantry took index 0, so free[0] to free[14] fill indices 1 to 15 and free[15] is
  // the first one turned away.
  EXPECT_EQ(FindArmyInTF(reserve, free[14]), 15);
  EXPECT_EQ(Assignment(free[15]), 0);
}

// GetBestRequest first asks for support the force needs and has not yet requested, then for the
// combat class with the fewest requests. With troopers at 3, artillery at 1 and missiles at 0 the
// answer is UC_MISSILE.
TEST_F(TaskForceTest, TheNextRequestFavoursMissingSupportThenTheLeastRequestedClass) {
  struct Case {
    const char* what;
    int goal;
    int memberType;  // six members of this type (0: none)
    int supportType; // and one more of this type (0: none)
    std::vector<std::pair<int, int>> requests;  // class, count
    int expected;
  };
  const std::vector<Case> cases = {
      {"nothing asked yet: the first class", LAND_ATTACK_TF, 0, 0, {}, UC_TROOPER},
      {"the least requested; support classes only when missing", LAND_ATTACK_TF, 0, 0,
       {{UC_TROOPER, 3}, {UC_ARTILLERY, 1}}, UC_MISSILE},
      {"six troopers want a general first", LAND_ATTACK_TF, INFANTRY1, 0, {}, UC_GENERAL},
      {"with a general, a medic", LAND_ATTACK_TF, INFANTRY1, GENERAL, {}, UC_MEDIC},
      {"a medic asked for already is not asked again", LAND_ATTACK_TF, INFANTRY1, GENERAL,
       {{UC_MEDIC, 1}}, UC_TROOPER},
      {"ships want a sea command, ordered as an aegis", SEA_ATTACK_TF, SHIP_BATTLESHIP, 0,
       {{UC_BATTLESHIP, 2}}, UC_AEGIS},
      {"no reinforcement class", LAND_SPY_TF, 0, 0, {}, 0},
      {"the reserve orders nothing", RESERVE_TF, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    TASK_FORCE& tf = Busy(2, 10);
    tf.goal = c.goal;
    // Six is the number at which a force begins to need support, so any smaller group would never
    // ask for a general or a medic.
    for (int i = 0; c.memberType != 0 && i < 6; ++i) AddToTaskForce(&tf, Unit(c.memberType));
    if (c.supportType != 0) AddToTaskForce(&tf, Unit(c.supportType));
    // Indexed by unit class, with a count of open requests for each.
    int requests[21] = {};
    for (auto [cls, n] : c.requests) requests[cls] = n;
    EXPECT_EQ(GetBestRequest(&tf, requests), c.expected) << c.what;
  }
}

// --- strengths -----------------------------------------------------------------------------------

TEST_F(TaskForceTest, RequestsCountOnlyInEmptySlotsAndTheGroundAirSumLeavesTheSeaOut) {
  TASK_FORCE& tf = Busy(2, 10);
  tagArmy* high = Unit(INFANTRY1, 1, 40000);  // its slot reads back negative
  tagArmy* ship = Unit(SHIP_BATTLESHIP);
  tagArmy* gun = Unit(ARTILLERY2);
  AddToTaskForceSlot(&tf, high, 0);
  AddToTaskForceSlot(&tf, ship, 1);
  AddToTaskForceSlot(&tf, gun, 2);
  PACKED_SET(tf.armyID, 5, static_cast<int16_t>(-UC_ARTILLERY));
  PACKED_SET(tf.armyID, 6, static_cast<int16_t>(-UC_BATTLESHIP));
  // A request is valued at the rating of the best unit type the seat has for that class, since
  // there is no unit to rate yet.
  const int landRequest = UnitTypeRating(kSeat, GetBestUnit(kSeat, UC_ARTILLERY));
  const int seaRequest = UnitTypeRating(kSeat, GetBestUnit(kSeat, UC_BATTLESHIP));

  // Starts at -1 so that a call which failed to write its result would be noticed.
  int maxStr = -1;
  const int all = ArmyRating(high) + ArmyRating(ship) + ArmyRating(gun);
  EXPECT_EQ(TaskForceStrength(&tf, &maxStr), all);
  EXPECT_EQ(maxStr, landRequest + seaRequest) << "the high identifier is a member, no request";
  EXPECT_EQ(TaskForceStrength(&tf), all);
  EXPECT_EQ(GroundAirTaskForceStrength(&tf, &maxStr), all - ArmyRating(ship));
  // The sea request is left out of the second figure just as the battleship is left out of the
  // sum.
  EXPECT_EQ(maxStr, landRequest);
  // A request is no member that died: the clean-up of every turn and of every save keeps it.
  CleanUpTaskForces(kSeat);
  EXPECT_EQ(Id(tf, 5), -UC_ARTILLERY);
  EXPECT_EQ(Id(tf, 6), -UC_BATTLESHIP);
  EXPECT_EQ(TaskForceStrength(&tf, &maxStr), all);
  EXPECT_EQ(maxStr, landRequest + seaRequest);
  EXPECT_EQ(TaskForceStrength(nullptr, &maxStr), 0);
  // Even without a force the output is written, so a caller never reads the value of an earlier
  // call.
  EXPECT_EQ(maxStr, 0);
}

// --- movement and orders ------------------------------------------------------------------------

TEST_F(TaskForceTest, MovingTakesTheMembersTheCrossingRuleNames) {
  struct Case {
    int crossOcean;
    bool trooper, missile, aav;
  };
  const Case cases[] = {
      {CO_ATTACK, true, true, true},
      {CO_NOT, true, false, true},
      {CO_SHIPS_ONLY, false, true, true},
      {CO_NON_SHIPS_ONLY, true, false, false},
  };
  for (const Case& c : cases) {
    // Puts the units back on territory 2, as a case that moved them would spoil the next.
    SetUp();
    TASK_FORCE& tf = Busy(2, 10);
    // Bound for the enemy's territory next door: a missile only flies at an enemy.
    tagArmy* trooper = Unit(INFANTRY1, 2);
    tagArmy* missile = Unit(MISSILEUNIT1, 2);
    tagArmy* aav = Unit(AAV, 2);
    tagArmy* loaned = Unit(INFANTRY2, 2);
    for (tagArmy* a : {trooper, missile, aav}) AddToTaskForce(&tf, a);
    loaned->flags = static_cast<int16_t>(loaned->flags | ARMY_IN_TRANSIT);
    AddToTaskForce(&tf, loaned);
    // The first call is made while the force has no destination, to show that the members stay;
    // the same call moves them once dst is set.
    MoveTaskForce(&tf, GO_TO_DST, c.crossOcean);
    EXPECT_EQ(trooper->curTerritory, TerRefOf(T(2))) << "no destination, no move";
    tf.dst = TerRefOf(T(3));
    MoveTaskForce(&tf, GO_TO_DST, c.crossOcean);
    const TerRef there = TerRefOf(T(3));
    EXPECT_EQ(trooper->curTerritory == there, c.trooper) << c.crossOcean;
    EXPECT_EQ(missile->curTerritory == there, c.missile) << c.crossOcean;
    EXPECT_EQ(aav->curTerritory == there, c.aav) << c.crossOcean;
    EXPECT_EQ(loaned->curTerritory, TerRefOf(T(2))) << "cargo on loan moves with its transport";
  }
}

TEST_F(TaskForceTest, OrdersGoOnlyWhereTheMissionIsLegal) {
  TASK_FORCE& tf = Busy(2, 10);
  tagArmy* spy = Unit(SCOUT);
  tagArmy* trooper = Unit(INFANTRY1);
  AddToTaskForce(&tf, spy);
  AddToTaskForce(&tf, trooper);
  const int race = player[kSeat].race;
  // Both preconditions are checked, so that the result below can only come from the legality of
  // the mission and not from a change in the unit rules.
  ASSERT_TRUE(IsLegalMission(spy, MISSION_SPY, race));
  ASSERT_FALSE(IsLegalMission(trooper, MISSION_SPY, race));
  GiveTaskForceOrders(&tf, MISSION_SPY);
  EXPECT_EQ(spy->mission, MISSION_SPY);
  EXPECT_EQ(trooper->mission, MISSION_NONE);
}

TEST_F(TaskForceTest, TheSafeTerritoryIsTheOwnOneWithTheBestBalance) {
  tagArmy* a = Unit(INFANTRY1);
  for (int n = 1; n <= 3; ++n) T(n)->ai = AI_TERRITORY{};
  EXPECT_EQ(FindSafeTerritory(a), T(1)) << "equal balance: the first";
  T(2)->ai.fTotalStr = 50;
  // Territory 3 has a hundred times the friendly strength but belongs to seat 2, so it must not be
  // chosen.
  T(3)->ai.fTotalStr = 5000;  // not ours
  EXPECT_EQ(FindSafeTerritory(a), T(2));
  // Enemy strength of two million sinks both own territories below the lowest balance the search
  // accepts, so it returns null instead of the lesser evil.
  T(1)->ai.eMaxTotalStr = 2000000;
  T(2)->ai.eMaxTotalStr = 2000000;
  EXPECT_EQ(FindSafeTerritory(a), nullptr) << "nothing above the floor";
  for (int n = 1; n <= 3; ++n) T(n)->ai = AI_TERRITORY{};
  EXPECT_EQ(FindSafeTerritory(nullptr), nullptr);
}

// --- the turn, the checks and the listing --------------------------------------------------------

std::vector<std::string> debugNotes;
// Receives the debug notes as a free function, so it collects them in a global. The text is copied
// into a string and need not outlive the call.
void KeepNote(const char* text) { debugNotes.emplace_back(text); }

TEST_F(TaskForceTest, ADuplicateIsRepairedInFavourOfTheNamedForceWithANote) {
  TASK_FORCE& a = Busy(2, 10);
  TASK_FORCE& b = Busy(5, 10);
  tagArmy* twice = Unit(INFANTRY1);
  tagArmy* cargo = Unit(INFANTRY2);
  AddToTaskForce(&b, twice);  // names slot 5
  AddToTaskForceSlot(&a, Unit(MILITIA), 0);
  // Written directly into the slot, because AddToTaskForce would move the unit from its old force
  // and never produce a duplicate.
  PACKED_SET(a.armyID, 3, static_cast<int16_t>(twice->globalID));  // a stray second listing
  PACKED_SET(a.army, 3, ArmyRefOf(twice));
  AddToTaskForce(&a, cargo);
  cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);
  AddToTaskForce(&b, cargo);  // cargo on loan: listed twice on purpose

  debugNotes.clear();
  const DebugReceiver before = SetDebugReceiver(KeepNote);
  const int found = DebugTaskForces(kSeat);
  // Restored before the checks, since a failing ASSERT leaves the test at once and would keep
  // KeepNote installed for the tests that follow.
  SetDebugReceiver(before);
  // Only the stray listing counts. The cargo is in two forces as well, but its transit flag marks
  // that as a loan.
  EXPECT_EQ(found, 1);
  ASSERT_EQ(debugNotes.size(), 1u);
  EXPECT_NE(debugNotes[0].find("DebugTaskForces"), std::string::npos);
  EXPECT_EQ(FindArmyInTF(&a, twice), -1);
  EXPECT_EQ(FindArmyInTF(&b, twice), 0);
  EXPECT_EQ(Assignment(twice), 6);
  EXPECT_GE(FindArmyInTF(&a, cargo), 0);
  EXPECT_GE(FindArmyInTF(&b, cargo), 0);
  // A second pass finds nothing, so the repair was complete.
  EXPECT_EQ(DebugTaskForces(kSeat), 0);
}

// A listing survives only if the unit's assignment names that force, and then only the first one
// in it. A unit whose named force does not list it loses its other listings and becomes free.
TEST_F(TaskForceTest, FixingAssignmentsKeepsTheFirstListingInTheNamedForce) {
  TASK_FORCE& a = Busy(2, 10);
  TASK_FORCE& b = Busy(5, 10);
  tagArmy* loose = Unit(INFANTRY1);    // no assignment, listed by identifier only
  tagArmy* twice = Unit(INFANTRY2);    // named force lists it twice
  tagArmy* orphan = Unit(ARTILLERY1);  // names a force that does not list it
  // Only the identifier is written, without a unit reference, so the repair has to recognise the
  // unit by identifier alone.
  PACKED_SET(a.armyID, 0, static_cast<int16_t>(loose->globalID));
  AddToTaskForceSlot(&b, twice, 1);
  PACKED_SET(b.armyID, 4, static_cast<int16_t>(twice->globalID));
  PACKED_SET(b.army, 4, ArmyRefOf(twice));
  PACKED_SET(a.armyID, 7, static_cast<int16_t>(twice->globalID));
  // 3 names slot 2, but the only listing is in slot 5. Neither side is believed: the listing goes
  // and the assignment becomes 0.
  orphan->aiAssignment = 3;
  PACKED_SET(b.armyID, 9, static_cast<int16_t>(orphan->globalID));
  PACKED_SET(b.army, 9, ArmyRefOf(orphan));

  FixTaskForceAssignments(kSeat);
  for (int m : {0, 7}) EXPECT_EQ(Id(a, m), 0) << m;
  EXPECT_EQ(FindArmyInTF(&b, twice), 1);
  EXPECT_EQ(Id(b, 4), 0);
  EXPECT_EQ(Id(b, 9), 0);
  EXPECT_EQ(Assignment(orphan), 0);
  EXPECT_EQ(Assignment(twice), 6);
}

TEST_F(TaskForceTest, TheTurnClearsFreeSlotsAndFillsTheReserve) {
  CreateTaskForce(kSeat, 0, -1, nullptr, RESERVE_TF, 1);
  tagArmy* u = Unit(INFANTRY1);
  TASK_FORCE& leftover = taskForce[kSeat][7];  // goal 0 with a stale member slot
  PACKED_SET(leftover.armyID, 2, int16_t{999});
  leftover.priority = 55;
  // One call does both jobs: it wipes whatever is left in slots without a goal and lets the
  // reserve pick up the free unit.
  ProcessTaskForces(kSeat);
  EXPECT_EQ(Id(leftover, 2), 0);
  EXPECT_EQ(leftover.priority, 0);
  EXPECT_EQ(FindArmyInTF(&taskForce[kSeat][0], u), 0);
}

// The listing prints a heading for each force in slot order and then a line for each occupied
// slot. Indices 3 and 4 are empty and print nothing, so the request at index 5 follows the dead
// unit directly.
TEST_F(TaskForceTest, TheListingShowsEveryForceAndItsSlots) {
  player[2].race = 3;
  TASK_FORCE* tf = CreateTaskForce(kSeat, -1, 2, T(3), LAND_ATTACK_TF, 10);
  // Appears as the second number in the heading, 2/4; the other force keeps its initial wanted
  // size and shows 0/1.
  tf->data[0] = 4;
  tf->reason = 2;
  tagArmy* a = Unit(INFANTRY1);
  tagArmy* b = Unit(INFANTRY2, 2);
  tagArmy* gone = Unit(MILITIA);
  AddToTaskForce(tf, a);
  AddToTaskForce(tf, b);
  AddToTaskForce(tf, gone);
  gone->type = NO_UNIT;
  b->flags = static_cast<int16_t>(b->flags | ARMY_IN_TRANSIT);
  PACKED_SET(tf->armyID, 5, static_cast<int16_t>(-UC_MEDIC));
  CreateTaskForce(kSeat, -1, -1, nullptr, LAND_DEFEND_TF, 5);

  const std::string ta = T(1)->name;
  const std::string tb = T(2)->name;
  const std::vector<std::string> expected = {
      std::string("LAND_ATTACK    ") + T(3)->name + "    " + raceNames[3] +
          "    NEED_WOOD   Size: 2/4",
      std::string("     ") + a->name + "  " + ta + "  " + ta,
      std::string("     ") + b->name + "  " + tb + "  " + tb + "  IN_TRANSIT",
      "     Dead Unit  ",
      "    (UC_MEDIC) ",
      "LAND_DEFEND    No Destination    No Enemy    NEED_SPACE   Size: 0/1",
  };
  EXPECT_EQ(ShowTFStats(kSeat), expected);
}

// --- across the sea: land 1, 2, 3 (all ours here) - sea 4 - land 5 (an ally's) -------------------

class SeaTaskForceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildAnalysisWorld();
    // The enemy's coast would block every route: here it is ours.
    territory[3].owner = kAnalysisSeat;
    // Comes after the world is built, so that each test starts without forces or jobs.
    ClearForcesAndJobs();
  }
  void TearDown() override {
    ClearForcesAndJobs();
    // Empties the list of units waiting to be disbanded. A test that stops early could otherwise
    // leave one there to be carried out in the next test.
    DisbandStrangeCargo();
  }
  // The counterpart of Busy for the sea world: it also sets the destination and leaves the force
  // without an enemy.
  static TASK_FORCE& Force(int slot, int goal, int dst) {
    TASK_FORCE& tf = taskForce[kAnalysisSeat][slot];
    tf.goal = goal;
    tf.owner = kAnalysisSeat;
    tf.enemy = -1;
    tf.priority = 10;
    tf.data[0] = 1;
    tf.dst = TerRefOf(T(dst));
    return tf;
  }
};

// CheckNeedTransport has to combine several conditions, and each case that expects 0 breaks one of
// them. The level is what FindTransportPath reports for the route: 0 over land, 1 to the sea
// itself and 2 across it to land.
TEST_F(SeaTaskForceTest, AGroundUnitNeedsTransportOnlyAcrossTheSeaToLinkedLand) {
  struct Case {
    const char* what;
    int type;
    int from, to;
    bool linked, inTransit;
    int level, expected;
  };
  const Case cases[] = {
      {"across the sea to linked land", INFANTRY1, 3, 5, true, false, 2, 1},
      {"from further inland", INFANTRY1, 1, 5, true, false, 2, 1},
      {"across the sea, not linked", INFANTRY1, 3, 5, false, false, 2, 0},
      {"already cargo", INFANTRY1, 3, 5, true, true, 2, 0},
      {"amphibious", AAV, 3, 5, true, false, 2, 0},
      {"to the sea itself", INFANTRY1, 3, 4, true, false, 1, 0},
      {"over land", INFANTRY1, 1, 2, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Each bit stands for a continent. Bit 0 links the far land to the home continent, and
    // clearing it cuts the link while the route stays the same.
    continent[2].adjacentLandContinents = c.linked ? 1 << 0 : 0;
    tagArmy* a = PlaceAnalysisUnit(c.from, kAnalysisSeat, c.type);
    // Confirms the route first. In the case without a link the level is still 2, so the refusal
    // comes from the link and not from a missing path.
    ASSERT_EQ(FindTransportPath(T(c.from), T(c.to), kAnalysisSeat), c.level);
    if (c.inTransit) a->flags = static_cast<int16_t>(a->flags | ARMY_IN_TRANSIT);
    EXPECT_EQ(CheckNeedTransport(a, T(c.to)), c.expected);
  }
  EXPECT_EQ(CheckNeedTransport(nullptr, T(5)), 0);
}

TEST_F(SeaTaskForceTest, ATransportForceIsReusedForTheSameLandWhileItHasRoom) {
  EXPECT_EQ(FindTransportTF(kAnalysisSeat, T(5)), nullptr);
  TASK_FORCE& elsewhere = Force(2, TRANSPORT_UNITS_TF, 1);
  TASK_FORCE& full = Force(4, TRANSPORT_UNITS_TF, 5);
  TASK_FORCE& open = Force(7, TRANSPORT_UNITS_TF, 5);
  // Right destination but wrong goal: this force must not be offered as a transport.
  Force(3, LAND_ATTACK_TF, 5);
  // Three waiting units fill a transport force, so the search goes on from slot 4 to slot 7.
  for (int i = 0; i < 3; ++i) {
    tagArmy* cargo = PlaceAnalysisUnit(2, kAnalysisSeat, INFANTRY1);
    cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);
    AddToTaskForce(&full, cargo);
  }
  EXPECT_EQ(FindTransportTF(kAnalysisSeat, T(5)), &open) << "the full one is passed over";
  // The force is bound for territory 1, which lies on the same continent as 2, so its cargo could
  // walk the rest.
  EXPECT_EQ(FindTransportTF(kAnalysisSeat, T(2)), &elsewhere) << "by continent, not territory";
  EXPECT_EQ(FindTransportTF(kAnalysisSeat, nullptr), nullptr);
  EXPECT_EQ(FindTransportTF(-1, T(5)), nullptr);
}

// Boarding: a computer player's unit aboard a transport of another force joins it when the
// force can use it, and is disbanded otherwise, once the boarding is over.
TEST_F(SeaTaskForceTest, BoardingAnotherForcesTransportJoinsItOrDisbandsAfterwards) {
  struct Case {
    const char* what;
    int shipGoal;
    bool master;
    bool joins, disbanded;
  };
  const Case cases[] = {
      {"a transport force takes a trooper", TRANSPORT_UNITS_TF, true, true, false},
      {"a defending force does not", SEA_DEFEND_TF, true, false, true},
      {"another machine leaves it to the master", SEA_DEFEND_TF, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    territory[kAnalysisSea].owner = kAnalysisSeat;  // units are built only in own waters
    tagArmy* ship = PlaceAnalysisUnit(kAnalysisSea, kAnalysisSeat, SHIP_TRANSPORT);
    TASK_FORCE& ferry = Force(5, c.shipGoal, 5);
    AddToTaskForce(&ferry, ship);
    // An identifier away from the ship's own, so that UnitById can only find the rider.
    const int gid = ship->globalID + 100;
    const int32_t savedMaster = gameMaster;
    gameMaster = c.master ? localHumanPlayer : localHumanPlayer + 1;
    ASSERT_EQ(IsGameMaster(), c.master);
    // The boarding happens inside CreateUnit, which goes on using the new unit afterwards. That is
    // why an unwanted rider may only be put down for disbanding at this point and not removed.
    tagArmy* rider = CreateUnit(T(kAnalysisSea), kAnalysisSeat, INFANTRY1, static_cast<int16_t>(gid));
    gameMaster = savedMaster;
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->type, INFANTRY1) << "the new unit outlives its boarding";
    EXPECT_EQ(CargoSlot(ship, 0), rider);
    EXPECT_EQ(FindArmyInTF(&ferry, rider) >= 0, c.joins);
    EXPECT_EQ(rider->aiAssignment, c.joins ? 6 : 0);
    // Runs with the master restored, so the third case shows that the other machine put nothing
    // down at all.
    DisbandStrangeCargo();
    EXPECT_EQ(UnitById(gid) == nullptr, c.disbanded);
  }
}

// The reach test and the choice of members search the map through the territory records; the
// game state is the same afterwards, a search some other rule left in them included.
TEST_F(SeaTaskForceTest, ReachTestsAndFillingLeaveTheGameStateAsFound) {
  territory[kAnalysisSea].owner = kAnalysisSeat;
  PlaceAnalysisUnit(kAnalysisSea, kAnalysisSeat, SHIP_TRANSPORT);
  tagArmy* near = PlaceAnalysisUnit(3, kAnalysisSeat, INFANTRY1);
  tagArmy* far = PlaceAnalysisUnit(1, kAnalysisSeat, ARTILLERY1);
  // Leaves the marks of another search in the territory records. A reach test that used the same
  // fields without putting them back would show up as a difference from the image taken below.
  FlagReachableTerritories(T(5), 4, GROUND, kAnalysisSeat, 0x2000 << kAnalysisSeat);
  TASK_FORCE& tf = Force(3, LAND_DEFEND_TF, 2);
  tf.data[0] = 2;
  const StateImage before = TakeStateImage();
  int reached = 0;
  for (tagArmy* a : {near, far}) {
    for (int t = 1; t <= 5; ++t) reached += CanReach(a, T(t));
  }
  // Guards against an empty success: if no target were reachable, an unchanged state would say
  // little about the search.
  EXPECT_GT(reached, 0);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << "after the reach tests";
  // Choosing a candidate scores units and searches the map but adds nobody to the force, so the
  // image must still match.
  EXPECT_NE(AllocateReinforcements(&tf), nullptr);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << "after scoring the candidates";
}

// A ship cannot reach a land target itself, so it is judged by whether it can pick up the waiting
// cargo and find a sea next to the destination. If it cannot, the score is -1 and it is not taken.
TEST_F(SeaTaskForceTest, ShipsAreScoredByWhetherTheyCanFetchAndLandTheCargo) {
  territory[kAnalysisSea].owner = kAnalysisSeat;
  territory[5].adjacentContinents = 1 << 1;  // the far coast borders the sea; the island does not
  tagArmy* ship = PlaceAnalysisUnit(kAnalysisSea, kAnalysisSeat, SHIP_TRANSPORT);
  TASK_FORCE& ferry = Force(5, TRANSPORT_UNITS_TF, 5);
  EXPECT_EQ(ScoreTFArmy(&ferry, ship), -1) << "no cargo waiting yet";
  tagArmy* cargo = PlaceAnalysisUnit(3, kAnalysisSeat, INFANTRY1);
  // Set before joining, so that the infantry counts as cargo to be fetched and not as an ordinary
  // member.
  cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);
  AddToTaskForce(&ferry, cargo);
  // The plain rating, without the 100000 that the medic got for a target on its own land.
  EXPECT_EQ(ScoreTFArmy(&ferry, ship), ArmyRating(ship)) << "a ship never reaches land itself";
  FillTaskForce(&ferry);
  EXPECT_EQ(FindUnitInTF(&ferry, SHIP_TRANSPORT), ship) << "the ship becomes the leader";

  // A siege force needs a landing point by the target: the island has none.
  TASK_FORCE& siege = Force(9, SEA_BESIEGE_TF, 5);
  tagArmy* cruiser = PlaceAnalysisUnit(kAnalysisSea, kAnalysisSeat, SIEGE_CRUISER);
  EXPECT_EQ(ScoreTFArmy(&siege, cruiser), ArmyRating(cruiser));
  // The island has no adjacent sea recorded, so the same cruiser that scored its full rating a
  // line earlier is now refused.
  siege.dst = TerRefOf(T(kAnalysisIsland));
  EXPECT_EQ(ScoreTFArmy(&siege, cruiser), -1);
}

}  // namespace task_forces_test
