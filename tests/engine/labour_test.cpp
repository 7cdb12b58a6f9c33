/*
 * Checks how the workers of one territory are counted, placed in the task slots of its buildings
 * and moved between them. Population and morale give the number of working people;
 * VerifyLaborUnits then fits the slots to that number, clipping when there are too few and sending
 * the surplus to housing as far as there is room. The other calls move workers by hand, spread
 * them inside one building or tally them for the assistant table. Tests place building records and
 * workers directly in a fixture world, so a test must call the verification itself unless the call
 * it checks does so.
 */
#include <gtest/gtest.h>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/production_queue.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"

namespace {

// Territories 2 and 3 appear only where a building must lie elsewhere or where the territory
// number enters the result.
constexpr int kTer = 1;

class LabourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFixtureWorld();
    ClearBuildingRecords();
    for (int p = 0; p < NUM_SEATS; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].race = HUMAN;
    }
    // With each ability at 100 the limits are the plain ones: 5 places in HOUSING, 10 in HOUSING2.
    // A test that needs scaled room raises its own row afterwards.
    for (int row = 0; row < ABILITY_ROWS; ++row) {
      for (int r = 0; r < NUM_SEATS; ++r) ability[row][r] = 100;
    }
    SetPeople(kTer, 0, 1000, 100);  // ten workers
  }

  tagTer* Ter() { return &territory[kTer]; }

  // Every worker of the territory that stands in some slot.
  int Placed() {
    // Housed people count as placed too, so the working people minus this total are the idle ones.
    int total = 0;
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      const tagBuilding* b = ResolveBuilding(Ter()->settlement[k].building);
      if (b != nullptr) total += TotalLabor(b);
    }
    return total;
  }
};

// One morale case. Happy people are those who work and sad people the idle ones, both counted in
// hundreds of the population.
struct MoraleCase {
  int population;
  int morale;
  int happy;
  int sad;
};

TEST_F(LabourTest, WorkingAndIdlePeopleFollowMoraleRoundedUpToTens) {
  // The share is applied to the population and cut to whole hundreds, and the rest are idle: at
  // morale 0, 25 % of 1000 is 250 people, so 2 work and 8 do not.
  const MoraleCase cases[] = {
      {1000, 55, 7, 3},   // 60: 60 + 40 / 4 = 70 %
      {1000, 0, 2, 8},    // a quarter of the people always work
      {1000, 100, 10, 0},
      {1000, 50, 6, 4},   // 50 + 12 (a quarter rounded toward zero) = 62 %
      {1000, 41, 6, 4},   // rounds up to 50
      {50, 0, 1, 0},      // any people give at least one worker; idle never below 0
      {0, 80, 0, 0},
      {1000, 120, 10, 0}, // morale beyond 100 makes no more workers than people
      {1000, -20, 1, 9},  // below 0: -20 + 120 / 4 = 10 %
      {2000, -15, 3, 17}, // rounds up to -10: -10 + 110 / 4 = 17 %
      {1000, -80, 1, 9},  // a negative share still leaves one worker
  };
  for (const MoraleCase& c : cases) {
    SetPeople(kTer, 0, c.population, c.morale);
    // Starting at -1 makes a result that was never written fail, even in the case that expects
    // zeros.
    int happy = -1;
    int sad = -1;
    GetHappySadPeople(Ter(), &happy, &sad);
    EXPECT_EQ(happy, c.happy) << c.population << " at " << c.morale;
    EXPECT_EQ(sad, c.sad) << c.population << " at " << c.morale;
  }
}

TEST_F(LabourTest, LandingCreatesTheCityCenterBeforeHousingAndEveryoneStaysIdleUntilHousingComes) {
  InitBuildingArray();
  // Verification runs inside creation; with no housing at all it must still end.
  tagBuilding* city = CreateBuilding(Ter(), GOVERNMENT, 1, -1);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(Placed(), 0);

  tagBuilding* home = CreateBuilding(Ter(), HOUSING, 2, -1);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(CountHousingLabor(Ter()), 5);
  // The idle are offered to housing only; the city center gets nobody from the verification.
  EXPECT_EQ(TotalLabor(city), 0);
  EXPECT_EQ(Placed(), 5) << "ten working people, room for five; the rest stay idle";

  // A new mine takes the housed workers, up to its limit; housing then fills up again.
  tagBuilding* mine = CreateBuilding(Ter(), MINEBLDG1, 3, -1);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(TotalLabor(mine), 5);
  VerifyLaborUnits(Ter());
  EXPECT_EQ(CountHousingLabor(Ter()), 5);
  EXPECT_EQ(Placed(), 10);
}

TEST_F(LabourTest, VerificationFillsHousingInTileOrderAndLeavesTheSurplusIdle) {
  // The later tile is placed first, so the order of the records and the order of the tiles differ
  // and the result shows which one counts.
  tagBuilding* second = PlaceBuildingRecord(kTer, HOUSING, 20);
  tagBuilding* first = PlaceBuildingRecord(kTer, HOUSING2, 3);
  SetPeople(kTer, 0, 2000, 100);  // twenty workers, room for fifteen
  VerifyLaborUnits(Ter());
  EXPECT_EQ(WorkersOf(first).labor[1], 10);
  EXPECT_EQ(WorkersOf(second).labor[1], 5);

  // Housing room scales with the owner's race.
  ability[HOUSING_ABILITY_ROW][HUMAN] = 200;
  VerifyLaborUnits(Ter());
  EXPECT_EQ(WorkersOf(first).labor[1], 15) << "those housed stay; the new room takes the idle";
  EXPECT_EQ(WorkersOf(second).labor[1], 5);
}

TEST_F(LabourTest, VerificationClipsToWorkingPeopleServingFoodEnergyAndCultureFirst) {
  // Housing is present to show that it gets only what the task slots leave over, here nothing.
  tagBuilding* home = PlaceBuildingRecord(kTer, HOUSING, 0);
  tagBuilding* factory = PlaceBuildingRecord(kTer, FACTORY1, 1);
  tagBuilding* farm = PlaceBuildingRecord(kTer, FARMBLDG1, 2);
  SetWorkers(factory, 1, 4);  // TRADE
  SetWorkers(farm, 1, 5);     // GROW_FOOD
  SetWorkers(farm, 2, 3);     // MAKE_WOOD
  // The lock of slot n is BLDG_FLAG_TASK_LOCK0 shifted left by n, so this locks slot 1.
  factory->flags = static_cast<int16_t>(factory->flags | (BLDG_FLAG_TASK_LOCK0 << 1));
  SetPeople(kTer, 0, 1000, 55);  // seven workers for twelve places

  VerifyLaborUnits(Ter());

  EXPECT_EQ(WorkersOf(farm).labor[1], 5);  // food first, though the farm lies after the factory
  // Of seven workers food keeps five. The last two stay with trade on tile 1, and wood on tile 2
  // loses its three.
  EXPECT_EQ(WorkersOf(factory).labor[1], 2);
  EXPECT_EQ(WorkersOf(farm).labor[2], 0);
  EXPECT_EQ(TotalLabor(home), 0);
  EXPECT_EQ(factory->flags & (BLDG_FLAG_TASK_LOCK0 << 1), 0) << "a clipped slot loses its lock";
}

TEST_F(LabourTest, VerificationKeepsHousingUpgradeWorkersBeforeItsTenants) {
  tagBuilding* home = PlaceBuildingRecord(kTer, HOUSING, 0);
  // Fills in the tasks the owner can do, which puts the upgrade in slot 0; slot 1 holds the
  // tenants.
  GetBuildingTasks(&player[0], home);
  ASSERT_EQ(WorkersOf(home).task[0], UPGRADE);
  SetWorkers(home, 0, 2);
  SetWorkers(home, 1, 3);
  home->flags = static_cast<int16_t>(home->flags | BLDG_FLAG_TASK_LOCK0 |
                                     (BLDG_FLAG_TASK_LOCK0 << 1));
  SetPeople(kTer, 0, 300, 100);  // three workers for five places

  VerifyLaborUnits(Ter());

  EXPECT_EQ(WorkersOf(home).labor[0], 2);
  // Three workers less the two on the upgrade leave one of the three tenants, and the clipped slot
  // loses its lock.
  EXPECT_EQ(WorkersOf(home).labor[1], 1);
  EXPECT_NE(home->flags & BLDG_FLAG_TASK_LOCK0, 0) << "the upgrade kept its workers and lock";
  EXPECT_EQ(home->flags & (BLDG_FLAG_TASK_LOCK0 << 1), 0);
}

TEST_F(LabourTest, SwitchedOffBuildingLosesItsWorkersToHousing) {
  tagBuilding* home = PlaceBuildingRecord(kTer, HOUSING2, 0);
  tagBuilding* lab = PlaceBuildingRecord(kTer, RESEARCH1, 1);
  SetWorkers(lab, 1, 4);
  SetWorkers(home, 1, 6);
  // The switch goes through this call because it also moves the workers out; a bare write to flags
  // would leave them in the lab.
  _SetBuildingFlags(lab, lab->flags & ~BLDG_FLAG_ON, 0);
  EXPECT_EQ(TotalLabor(lab), 0);
  // Six tenants and the four from the lab just fill the ten places of HOUSING2.
  EXPECT_EQ(WorkersOf(home).labor[1], 10);
}

TEST_F(LabourTest, ReassignByTaskIgnoresLocksButRefusesEmptySourcesFullTargetsAndBadArguments) {
  tagBuilding* home = PlaceBuildingRecord(kTer, HOUSING, 0);
  tagBuilding* farm = PlaceBuildingRecord(kTer, FARMBLDG1, 1);
  tagBuilding* elsewhere = PlaceBuildingRecord(2, FARMBLDG1, 1);
  SetWorkers(home, 1, 3);
  home->flags = static_cast<int16_t>(home->flags | (BLDG_FLAG_TASK_LOCK0 << 1));

  // Moves exactly one worker, although the source slot is locked.
  EXPECT_EQ(_ReassignLaborByTask(Ter(), home, 1, farm, 1), 1);
  EXPECT_EQ(WorkersOf(home).labor[1], 2);
  EXPECT_EQ(WorkersOf(farm).labor[1], 1);

  EXPECT_EQ(_ReassignLaborByTask(Ter(), farm, 2, home, 1), 0) << "empty source slot";
  SetWorkers(farm, 2, 7);  // the farm holds 8, its limit
  EXPECT_EQ(_ReassignLaborByTask(Ter(), home, 1, farm, 1), 0) << "full target";
  // The building's total stays at 8, so its limit does not stand in the way.
  EXPECT_EQ(_ReassignLaborByTask(Ter(), farm, 2, farm, 1), 1) << "within a full building";

  EXPECT_EQ(_ReassignLaborByTask(Ter(), home, 5, farm, 1), 0);
  EXPECT_EQ(_ReassignLaborByTask(Ter(), home, -1, farm, 1), 0);
  // Both buildings must lie in the territory passed in.
  EXPECT_EQ(_ReassignLaborByTask(Ter(), home, 1, elsewhere, 1), 0);
  EXPECT_EQ(_ReassignLaborByTask(Ter(), home, 1, nullptr, 1), 0);
  EXPECT_EQ(_ReassignLaborByTask(nullptr, home, 1, farm, 1), 0);
  // None of the refused calls may have taken a worker from the source.
  EXPECT_EQ(WorkersOf(home).labor[1], 2);
}

TEST_F(LabourTest, ReassignRespectsLocksAndTakesFromHousingFirst) {
  tagBuilding* home = PlaceBuildingRecord(kTer, HOUSING, 0);
  tagBuilding* farm = PlaceBuildingRecord(kTer, FARMBLDG1, 1);
  SetWorkers(home, 1, 3);
  SetWorkers(farm, 1, 2);

  EXPECT_EQ(_ReassignLabor(Ter(), home, farm), 1);
  EXPECT_EQ(WorkersOf(home).labor[1], 2);
  // Slot 1 of the farm has two workers and slot 2 none, so slot 2 is chosen.
  EXPECT_EQ(WorkersOf(farm).labor[2], 1) << "the emptier task gets the worker";

  farm->flags = static_cast<int16_t>(farm->flags | (BLDG_FLAG_TASK_LOCK0 << 1) |
                                     (BLDG_FLAG_TASK_LOCK0 << 2));
  EXPECT_EQ(_ReassignLabor(Ter(), home, farm), 0) << "every task of the target locked";
  // The farm's three workers all stand in slots 1 and 2, both locked, so there is nobody to take.
  EXPECT_EQ(_ReassignLabor(Ter(), farm, home), 0) << "every worker of the source locked";
  EXPECT_EQ(TotalLabor(home) + TotalLabor(farm), 5);
}

TEST_F(LabourTest, DistributeKeepsLockedWorkersAndSpreadsTheRestWithTheRemainderFirst) {
  tagBuilding* factory = PlaceBuildingRecord(kTer, FACTORY1, 1);
  SetWorkers(factory, 1, 3);
  SetWorkers(factory, 2, 2);
  factory->flags = static_cast<int16_t>(factory->flags | (BLDG_FLAG_TASK_LOCK0 << 1));

  // Ten less the three locked leave seven for two slots: three each, and the remainder of one goes
  // to the first of them. The two already in slot 2 are spread anew.
  DistributeLabor(factory, 10);
  // Slot 1 is locked and keeps 3; slots 2 and 3 share 7 (slot 4 builds units, its queue is empty).
  const SlotWorkers w = WorkersOf(factory);
  EXPECT_EQ(w.labor[1], 3);
  EXPECT_EQ(w.labor[2], 4);
  EXPECT_EQ(w.labor[3], 3);
  EXPECT_EQ(w.labor[4], 0);

  // The fourth argument, left out for finished buildings, makes this farm a construction site.
  tagBuilding* site = PlaceBuildingRecord(kTer, FARMBLDG1, 2, 75);
  SetWorkers(site, 0, 1);
  site->flags = static_cast<int16_t>(site->flags | BLDG_FLAG_TASK_LOCK0);
  DistributeLabor(site, 3);
  EXPECT_EQ(WorkersOf(site).labor[0], 3) << "a construction site puts everyone on slot 0";
  // The lock goes even though the slot gained workers, from one to three.
  EXPECT_EQ(site->flags & BLDG_FLAG_TASK_LOCK0, 0);
}

TEST_F(LabourTest, UnitSlotTakesWorkersOnlyWhileItsQueueHasEntries) {
  CreateTerritoryQueues(Ter());
  tagBuilding* factory = PlaceBuildingRecord(kTer, FACTORY1, 1);
  // Eight over slots 1 to 3 is two each, and the whole remainder of two goes to the first slot: 4,
  // 2, 2.
  DistributeLabor(factory, 8);
  EXPECT_EQ(WorkersOf(factory).labor[1], 4);
  EXPECT_EQ(WorkersOf(factory).labor[4], 0);
  // Slots 2 and 3 tie at two workers and the lower one wins.
  EXPECT_EQ(BestAddTask(factory), 2) << "the empty unit slot is not the emptiest while idle";

  UnitTaskStats entry{};
  entry.chType = 1;
  entry.shTaskLaborToComplete = 10;
  // One entry in the land queue opens slot 4. Nine over four slots is then two each, with the
  // remainder of one in slot 1.
  ASSERT_EQ(GetQueuePointer(Ter(), LAND_QUEUE)->EnQueue(&entry), 1);
  DistributeLabor(factory, 9);
  const SlotWorkers w = WorkersOf(factory);
  EXPECT_EQ(w.labor[1], 3);
  EXPECT_EQ(w.labor[2], 2);
  EXPECT_EQ(w.labor[3], 2);
  EXPECT_EQ(w.labor[4], 2);
  // Slot 1 has the most workers, yet the unit slot is picked.
  EXPECT_EQ(BestSubTask(factory), 4) << "units in the queue give up a worker first";
  // Pairs with CreateTerritoryQueues above, so the queues do not outlive the test.
  DeleteTerritoryQueues(Ter());
}

TEST_F(LabourTest, AutoAssignMovesHousedWorkersUpToTheBuildingsLimit) {
  tagBuilding* home = PlaceBuildingRecord(kTer, HOUSING2, 0);
  tagBuilding* mine = PlaceBuildingRecord(kTer, MINEBLDG1, 1);
  VerifyLaborUnits(Ter());
  ASSERT_EQ(WorkersOf(home).labor[1], 10);

  _AutoAssignLabor(Ter(), 2, mine, 0, 0);
  EXPECT_EQ(WorkersOf(mine).labor[1], 2);
  // A count of -1 asks for as many as fit: the mine goes from 2 to its limit of 5, and housing
  // drops from 8 to 5.
  _AutoAssignLabor(Ter(), -1, mine, 0, 0);
  EXPECT_EQ(TotalLabor(mine), 5) << "capped by the mine's limit";
  EXPECT_EQ(WorkersOf(home).labor[1], 5);

  // At morale 100 this gives four workers for the ten placed. The mine keeps them and housing is
  // emptied.
  SetPeople(kTer, 0, 400, 100);
  _AutoAssignLabor(Ter(), -1, nullptr, 0, 0);  // only verifies
  EXPECT_EQ(Placed(), 4);
  EXPECT_EQ(WorkersOf(mine).labor[1], 4);

  // A locked slot keeps its workers and gets no more; the next task slot takes them.
  SetPeople(kTer, 0, 1000, 100);
  mine->flags = static_cast<int16_t>(mine->flags | (BLDG_FLAG_TASK_LOCK0 << 1));
  // The mine has four of its five places taken, so just one more worker comes in, and the lock
  // sends it to slot 2.
  _AutoAssignLabor(Ter(), -1, mine, 0, 0);
  EXPECT_EQ(WorkersOf(mine).labor[1], 4);
  EXPECT_EQ(WorkersOf(mine).labor[2], 1);
  EXPECT_NE(mine->flags & (BLDG_FLAG_TASK_LOCK0 << 1), 0);
}

TEST_F(LabourTest, TasksFollowTheOwnersTechnologiesAndDroppedWorkersMove) {
  tagBuilding* mine = PlaceBuildingRecord(kTer, MINEBLDG1, 1);
  SetWorkers(mine, 1, 1);
  SetWorkers(mine, 2, 3);  // endurium, not yet known
  GetBuildingTasks(&player[0], mine);
  SlotWorkers w = WorkersOf(mine);
  EXPECT_EQ(w.task[0], NO_TASK) << "the next mine needs a technology";
  EXPECT_EQ(w.task[1], MINE_IRON);
  EXPECT_EQ(w.task[2], NO_TASK);
  // The three workers of the dropped task join the one on iron, so nobody is lost.
  EXPECT_EQ(w.labor[1], 4);
  EXPECT_EQ(w.labor[2], 0);

  // With both technologies known to player 0, the upgrade and the endurium task appear.
  technology[ENDURIUM_TECH].whoKnows = 1;
  technology[MOLECULAR_BONDING].whoKnows = 1;
  GetBuildingTasks(&player[0], mine);
  w = WorkersOf(mine);
  EXPECT_EQ(w.task[0], UPGRADE);
  EXPECT_EQ(w.task[2], MINE_ENDURIUM);
  // A task that comes back does not call back the workers it lost earlier.
  EXPECT_EQ(w.labor[1], 4);

  tagBuilding* site = PlaceBuildingRecord(kTer, FARMBLDG1, 2, 75);
  SetWorkers(site, 0, 1);
  SetWorkers(site, 3, 2);
  GetBuildingTasks(&player[0], site);
  w = WorkersOf(site);
  EXPECT_EQ(w.task[0], CONSTRUCTION);
  // A construction site has work in slot 0 only, so the two workers of slot 3 join the one already
  // there.
  EXPECT_EQ(w.labor[0], 3);
  EXPECT_EQ(w.labor[3], 0);
}

TEST_F(LabourTest, ShrineTaskAndEfficiencyFollowTerritoryAndTile) {
  // Here k is the territory plus the tile, 3 + 9. A second argument of 1 asks for the task, 0 for
  // its efficiency.
  tagBuilding* sea = PlaceBuildingRecord(3, SEA_SHRINE, 9);  // k = 12
  EXPECT_EQ(ShrineRandomTaskValue(sea, 1), BUILD_ELEC);
  EXPECT_EQ(ShrineRandomTaskValue(sea, 0), 5);
  tagBuilding* hidden = PlaceBuildingRecord(3, HIDDEN_SHRINE, 10);  // k = 13, 13 mod 9 = 4
  EXPECT_EQ(ShrineRandomTaskValue(hidden, 1), GROW_FOOD);
  EXPECT_EQ(ShrineRandomTaskValue(hidden, 0), 100);
}

TEST_F(LabourTest, ExecutorsRefuseOutOfRangeArguments) {
  tagBuilding* farm = PlaceBuildingRecord(kTer, FARMBLDG1, 1);
  EXPECT_EQ(_SetPort(Ter(), 0), 0);
  EXPECT_EQ(_SetPort(Ter(), 112), 0);
  EXPECT_EQ(_SetPort(Ter(), 4), 1);
  EXPECT_EQ(int{Ter()->port}, 4);

  // One negative count refuses the whole list, so the valid 2 before it is not applied either.
  const int32_t bad[5] = {0, 2, -1, 0, 0};
  EXPECT_EQ(_SetBuildingTasks(farm, bad, 1), 0);
  EXPECT_EQ(TotalLabor(farm), 0);
  const int32_t good[5] = {0, 2, 1, 0, 0};
  EXPECT_EQ(_SetBuildingTasks(farm, good, 1), 1);
  EXPECT_EQ(TotalLabor(farm), 3);
  // The last argument of the call ends up in the territory's fCircularQueue.
  EXPECT_EQ(int{Ter()->fCircularQueue}, 1);
  EXPECT_EQ(_SetBuildingTasks(nullptr, good, 1), 0);

  // Null arguments must be harmless: the farm's three workers are checked again after these calls.
  _ResetAllLabor(nullptr);
  VerifyLaborUnits(nullptr);
  _AutoAssignLabor(nullptr, -1, farm, 0, 0);
  EXPECT_EQ(TotalLabor(farm), 3);
}

TEST_F(LabourTest, AssistantTableCountsSlotsWorkersAndRoomByTaskAndQueue) {
  tagBuilding* farm = PlaceBuildingRecord(kTer, FARMBLDG1, 1);
  tagBuilding* idleFarm = PlaceBuildingRecord(kTer, FARMBLDG1, 3);
  PlaceBuildingRecord(kTer, FACTORY1, 20);
  PlaceBuildingRecord(kTer, PORTBLDG1, 22);
  SetWorkers(farm, 1, 3);
  SetWorkers(farm, 2, 1);
  // The flag is written directly, so the farm counts as switched off without any labour being
  // moved.
  idleFarm->flags = static_cast<int16_t>(idleFarm->flags & ~BLDG_FLAG_ON);

  UpdateAssistantTable(Ter());

  const TASK_INFO& food = assistantTable[GROW_FOOD];
  EXPECT_EQ(food.b, idleFarm) << "the last building seen";
  EXPECT_EQ(food.bldgs, 2);
  EXPECT_EQ(food.people, 3);
  // The running farm holds 8 and has 3 + 1 workers, which leaves 4 places; the switched-off one
  // adds its 8 empty places to offSlots.
  EXPECT_EQ(food.onSlots, 4);
  EXPECT_EQ(food.offSlots, 8);
  EXPECT_EQ(assistantTable[MAKE_WOOD].people, 1);
  // The factory and the port both trade.
  EXPECT_EQ(assistantTable[TRADE].bldgs, 2);
  EXPECT_EQ(assistantTable[BUILD_UNITS].bldgs, 0) << "units are counted by queue";
  // Rows past TOTAL_TASKS count unit building by queue: the factory serves the land queue and the
  // port the sea queue.
  EXPECT_EQ(assistantTable[int{TOTAL_TASKS} + LAND_QUEUE].bldgs, 1);
  EXPECT_EQ(assistantTable[int{TOTAL_TASKS} + SEA_QUEUE].bldgs, 1);

  // Only buildings with workers on the task give one up.
  EXPECT_EQ(GetWorstBldg(Ter(), GROW_FOOD), farm);
  EXPECT_EQ(GetWorstBldg(Ter(), CLONE), nullptr);
  EXPECT_EQ(GetWorstBldg(nullptr, GROW_FOOD), nullptr);
  EXPECT_EQ(GetBestBldg(Ter(), 99, 1), nullptr);
}

TEST_F(LabourTest, ResetSendsEveryoneHome) {
  tagBuilding* home = PlaceBuildingRecord(kTer, HOUSING, 0);
  tagBuilding* home2 = PlaceBuildingRecord(kTer, HOUSING, 5);
  tagBuilding* farm = PlaceBuildingRecord(kTer, FARMBLDG1, 1);
  SetWorkers(farm, 1, 6);
  SetPeople(kTer, 0, 800, 100);
  // The farm's six workers and the two not yet placed are housed in tile order: five on tile 0,
  // three on tile 5.
  _ResetAllLabor(Ter());
  EXPECT_EQ(TotalLabor(farm), 0);
  EXPECT_EQ(WorkersOf(home).labor[1], 5);
  EXPECT_EQ(WorkersOf(home2).labor[1], 3);
}

}  // namespace
