#include "ai/material_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/facilities.h"
#include "ai/job_queue.h"
#include "commands/command_layer.h"
#include "commands/world_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "support/command_recorder.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/sanitizer_build.h"
#include "support/unit_fixture.h"
#include "tools/headless_game.h"

namespace material_jobs_test {

constexpr int kSeat = 1;
constexpr int kOther = 2;
// Seat 1 holds territories 1 (populous), 2 and 3; seat 2 holds 4.
constexpr int kHome = 1;
constexpr int kFarmland = 2;
constexpr int kOutpost = 3;
constexpr int kForeign = 4;

tagTer* T(int n) { return &territory[n]; }

int WorkersOn(tagBuilding* b, int task) {
  const int slot = GetTask(b, task);
  return slot < 0 ? 0 : WorkersOf(b).labor[slot];
}
int Flags(const tagBuilding* b) { return b->flags; }
int Population(int t) { return territory[t].population; }

void SwitchOff(tagBuilding* b) { b->flags = static_cast<int16_t>(b->flags & ~BLDG_FLAG_ON); }
void MarkTried(tagBuilding* b) { b->flags = static_cast<int16_t>(b->flags | AI_BLDG_TRIED_TAG); }

// Gives b an upgrade slot (slot 0), as an upgrading building has.
void GiveUpgradeSlot(tagBuilding* b) {
  char* field = reinterpret_cast<char*>(b) + offsetof(tagBuilding, availableTasks);
  int8_t tasks[5];
  std::memcpy(tasks, field, sizeof tasks);
  tasks[0] = UPGRADE;
  std::memcpy(field, tasks, sizeof tasks);
}

// Every job of the seat, front to back.
std::vector<tagJob> Jobs(int p) {
  std::vector<tagJob> out;
  for (tagJob* j = ResolveJob(jobQueue[p].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
    out.push_back(*j);
  }
  return out;
}

std::vector<tagJob> JobsOfKind(int p, int kind) {
  std::vector<tagJob> out;
  for (const tagJob& j : Jobs(p)) {
    if (j.jobType == kind) out.push_back(j);
  }
  return out;
}

// A small empire: seat 1's three plains territories, each with yields of every kind on every
// tile, and seat 2's neighbour. No building stands until a test places one; every territory's
// workers sit in housing once HouseEveryone runs.
class MaterialJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureWorldOptions options;
    const FixtureTerritory plains{.terrain = 1, .owner = kSeat, .morale = 100,
                                  .food = 20000, .energy = 20000, .wood = 20000,
                                  .iron = 20000, .endurium = 20000};
    FixtureTerritory home = plains;
    home.population = 1000;
    FixtureTerritory farmland = plains;
    farmland.population = 300;
    FixtureTerritory outpost = plains;
    outpost.population = 100;
    FixtureTerritory foreign = plains;
    foreign.owner = kOther;
    foreign.population = 1000;
    options.territories = {home, farmland, outpost, foreign};
    BuildFixtureWorld(options);
    SeatPlayers(3);
    for (int t = 1; t <= 4; ++t) {
      ReadyTerritory(t, territory[t].owner, territory[t].population, territory[t].morale);
    }
    ClearBuildingRecords();
    CleanUpJobs();
    for (int p = 0; p < 3; ++p) SetCredits(p, 1000);
    std::memset(reserve, 0, sizeof reserve);
    LinkMyTerritories(&player[kSeat], tLoop);
  }
  void TearDown() override {
    CleanUpJobs();
    std::memset(reserve, 0, sizeof reserve);
  }

  static tagBuilding* Place(int t, int type, int where) {
    tagBuilding* b = PlaceBuildingRecord(t, type, where);
    FixupBuildingArray();
    return b;
  }
  // Roomy housing on tile 0 of every territory, filled from the people (a worker per 100).
  static void HouseEveryone() {
    for (int t = 1; t <= 4; ++t) Place(t, HOUSING3, 0);
    for (int t = 1; t <= 4; ++t) VerifyLaborUnits(T(t));
  }
  static void Know(int tech) { technology[tech].whoKnows |= 1 << kSeat; }
  // Sets territory t's stock of m so that the seat's stock plus expected change is `amount`.
  static void SetOnHand(int t, int m, int amount) {
    SetStock(t, m, 0);
    SetStock(t, m, amount - MaterialOnHand(kSeat, m));
  }
};

// --- tables -------------------------------------------------------------------------------------

TEST_F(MaterialJobsTest, EveryTaskIsOfferedByTheBuildingRaisedForIt) {
  // Forts defend by standing: DEFEND_ME has no slot.
  for (int task = CONSTRUCTION; task < TOTAL_TASKS; ++task) {
    const int type = task2bldg[task];
    if (type == 0) continue;
    bool offered = false;
    for (const int8_t slotTask : buildingStats[type].tasks) offered = offered || slotTask == task;
    EXPECT_TRUE(offered) << "task " << task << " building " << type;
  }
  // Every material's task is one a building is raised for, so a demand can always ask for one.
  for (int m = 0; m < TOTAL_MATERIALS; ++m) EXPECT_NE(task2bldg[material2task[m]], 0) << m;
}

// --- materials on hand ---------------------------------------------------------------------------

TEST_F(MaterialJobsTest, MetalValueWeighsTheMetalsOverTheWholeEmpire) {
  struct Row {
    int iron, steel, endurium, triidium, value;
  };
  const Row rows[] = {
      {0, 0, 0, 0, 0},   {60, 0, 0, 0, 60},  {0, 10, 0, 0, 50},
      {0, 0, 10, 0, 50}, {0, 0, 0, 10, 100}, {4, 3, 2, 1, 39},
  };
  for (const Row& r : rows) {
    // Split between two territories: the value is the seat's, not one territory's.
    SetStock(kHome, IRON, r.iron / 2);
    SetStock(kFarmland, IRON, r.iron - r.iron / 2);
    SetStock(kHome, STEEL, r.steel);
    SetStock(kFarmland, ENDURIUM, r.endurium);
    SetStock(kOutpost, TRIIDIUM, r.triidium);
    SetStock(kForeign, TRIIDIUM, 500);  // another seat's metal counts for nothing
    EXPECT_EQ(MetalValue(kSeat), r.value) << r.iron << " " << r.steel;
  }
}

// --- the GET_MATERIAL service --------------------------------------------------------------------

TEST_F(MaterialJobsTest, DemandAlreadyMetBlocksAndIsGoneAfterThePass) {
  HouseEveryone();
  tagBuilding* farm = Place(kHome, FARMBLDG1, 8);
  SetOnHand(kHome, FOOD, 250);
  ASSERT_EQ(MaterialOnHand(kSeat, FOOD), 250);
  tagJob* job = SpawnGetMaterialJob(kSeat, LABOR_MIN, 500, FOOD, 200, 0);
  ASSERT_NE(job, nullptr);
  ServiceGetMaterialJob(kSeat, job);
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 0);

  ServiceAllJobs(kSeat);
  EXPECT_TRUE(Jobs(kSeat).empty());
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 0);

  // Exactly the amount on hand is met too.
  tagJob* exact = SpawnGetMaterialJob(kSeat, LABOR_MIN, 500, FOOD, 250, 0);
  ServiceGetMaterialJob(kSeat, exact);
  EXPECT_EQ(exact->blocked, 1);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 0);
}

TEST_F(MaterialJobsTest, ADemandReadsTheStockAfreshOnceAnythingMayHaveChangedIt) {
  HouseEveryone();
  tagBuilding* farm = Place(kFarmland, FARMBLDG1, 8);
  SetOnHand(kHome, ENERGY, 500);
  SetOnHand(kHome, FOOD, 250);
  // Called on their own, one after the other: the food demand sees the stock cut after the met
  // energy demand.
  tagJob* met = SpawnGetMaterialJob(kSeat, LABOR_MIN, 90, ENERGY, 200, 0);
  ServiceGetMaterialJob(kSeat, met);
  ASSERT_EQ(met->blocked, 1);
  SetOnHand(kHome, FOOD, 100);
  tagJob* unmet = SpawnGetMaterialJob(kSeat, LABOR_MIN, 90, FOOD, 150, 0);
  ServiceGetMaterialJob(kSeat, unmet);
  EXPECT_EQ(unmet->blocked, 0);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 1);
  CleanUpJobs();

  // In one pass: a met demand, then another job's service that cuts the food, then a food demand
  // the cut leaves short, which pulls workers.
  SetOnHand(kHome, FOOD, 250);
  SpawnGetMaterialJob(kSeat, LABOR_MIN, 90, ENERGY, 200, 0);
  tagJob* cut = NewJob();
  ASSERT_NE(cut, nullptr);
  cut->jobType = HEAL_PLAGUE;
  cut->priority = 80;
  AddJobA(kSeat, cut);
  SpawnGetMaterialJob(kSeat, LABOR_MIN, 70, FOOD, 150, 0);
  struct Restore {
    JobServiceRoutine old;
    ~Restore() { ReplaceJobService(HEAL_PLAGUE, old); }
  } restore{ReplaceJobService(HEAL_PLAGUE, [](int, tagJob* job) {
    SetOnHand(kHome, FOOD, 100);
    job->done = 1;
  })};
  ServiceAllJobs(kSeat);
  EXPECT_GT(WorkersOn(farm, GROW_FOOD), 1);
}

TEST_F(MaterialJobsTest, DemandPullsWorkersUntilTheForecastMeetsIt) {
  HouseEveryone();
  tagBuilding* farm = Place(kFarmland, FARMBLDG1, 8);
  SetOnHand(kHome, FOOD, 100);
  const int housed = CountHousingLabor(T(kFarmland));
  ASSERT_EQ(housed, 3);
  // One worker's food is enough: the job places one and then blocks on the met demand.
  SpawnGetMaterialJob(kSeat, LABOR_MIN, 500, FOOD, 101, 0);
  ServiceAllJobs(kSeat);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 1);
  EXPECT_EQ(CountHousingLabor(T(kFarmland)), housed - 1);
  EXPECT_TRUE(Jobs(kSeat).empty());

  // A demand beyond what the farm can give takes every worker of the territory it can, then the
  // job blocks (the farm still has room, so no building is asked for) and expires.
  SpawnGetMaterialJob(kSeat, LABOR_MIN, 500, FOOD, 100000, 0);
  ServiceAllJobs(kSeat);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), housed);
  EXPECT_EQ(CountHousingLabor(T(kFarmland)), 0);
  EXPECT_TRUE(Jobs(kSeat).empty());
}

TEST_F(MaterialJobsTest, AWorkerWhoAddsNothingIsNoProgress) {
  territory[kFarmland].population = 600;
  HouseEveryone();
  // A farm on barren ground: its first worker grows the least there is, the next ones no more.
  tagBuilding* farm = Place(kFarmland, FARMBLDG1, 8);
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    S_TILE tile = territory[kFarmland].settlement[where];
    tile.food = 0;
    territory[kFarmland].settlement[where] = tile;
  }
  ASSERT_EQ(CountHousingLabor(T(kFarmland)), 6);
  EXPECT_EQ(AssignTaskLabor(kSeat, nullptr, GROW_FOOD, 1, 1, 0), 1);

  // Placement counts food, not heads: the second worker moves, yet nothing is gained.
  EXPECT_EQ(AssignTaskLabor(kSeat, nullptr, GROW_FOOD, 1, 1, 0), 0);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 2);

  // So a demand does not stay open on such a worker: the first try and the retry with a budget
  // each move one, then the job blocks (the farm still has room: no building is asked for)
  // and the rest of the territory's workers stay at home.
  tagJob* job = SpawnGetMaterialJob(kSeat, LABOR_MIN, 500, FOOD, 100000, 0);
  ServiceGetMaterialJob(kSeat, job);
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 4);
  EXPECT_EQ(CountHousingLabor(T(kFarmland)), 2);
  EXPECT_EQ(Jobs(kSeat).size(), 1u);
}

TEST_F(MaterialJobsTest, DemandThatCannotBePlacedAsksForTechnologyOrBuilding) {
  struct Row {
    const char* name;
    bool metallurgy;
    bool factory;
    int learnTech;  // technology asked for, 0 none
    int building;   // type asked for, 0 none
  };
  const Row rows[] = {
      {"no metallurgy", false, false, METALLURGY, 0},
      {"no metallurgy, factory standing", false, true, METALLURGY, 0},
      {"no factory", true, false, 0, FACTORY1},
      {"factory with room but nobody housed", true, true, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    // No housing: no worker can be placed anywhere.
    if (r.metallurgy) Know(METALLURGY);
    if (r.factory) Place(kHome, FACTORY1, 8);
    tagJob* job = SpawnGetMaterialJob(kSeat, WAR_MIN, 700, STEEL, 50, 0);
    ServiceGetMaterialJob(kSeat, job);
    EXPECT_EQ(job->blocked, 1);
    const std::vector<tagJob> learn = JobsOfKind(kSeat, LEARN_TECH);
    const std::vector<tagJob> create = JobsOfKind(kSeat, CREATE_BLDG);
    if (r.learnTech != 0) {
      ASSERT_EQ(learn.size(), 1u);
      EXPECT_EQ(learn[0].data[0], r.learnTech);
      EXPECT_EQ(learn[0].minister, WAR_MIN);
      EXPECT_EQ(learn[0].priority, 700);
    } else {
      EXPECT_TRUE(learn.empty());
    }
    if (r.building != 0) {
      ASSERT_EQ(create.size(), 1u);
      EXPECT_EQ(create[0].data[0], r.building);
      EXPECT_EQ(create[0].data[1], -1);
      EXPECT_EQ(create[0].data[2], BUILD_STEEL);
      EXPECT_EQ(create[0].minister, WAR_MIN);
      EXPECT_EQ(create[0].priority, 700);
    } else {
      EXPECT_TRUE(create.empty());
    }
    TearDown();
  }
}

// --- metals --------------------------------------------------------------------------------------

TEST_F(MaterialJobsTest, IronDemandTriesTheMetalsWhoseInputsAreOnHand) {
  for (const int tech : {TRIIDIUM_TECH, ENDURIUM_TECH, METALLURGY}) Know(tech);
  SetOnHand(kHome, STEEL, 10);
  ASSERT_EQ(MetalValue(kSeat), 50);

  // Met by the metal value: nothing is asked for.
  tagJob* met = SpawnGetMaterialJob(kSeat, WAR_MIN, 900, IRON, 50, 0);
  ServiceGetMaterialJob(kSeat, met);
  EXPECT_EQ(met->blocked, 1);
  EXPECT_EQ(Jobs(kSeat).size(), 1u);
  CleanUpJobs();

  // 60 is not met. Triidium needs endurium and steel needs iron, neither on hand: only endurium
  // and then iron are tried, each asking for a mine by the economy minister.
  tagJob* job = SpawnGetMaterialJob(kSeat, WAR_MIN, 900, IRON, 60, 0);
  ServiceGetMaterialJob(kSeat, job);
  EXPECT_EQ(job->blocked, 1);
  const std::vector<tagJob> create = JobsOfKind(kSeat, CREATE_BLDG);
  ASSERT_EQ(create.size(), 2u);
  // New jobs go to the front: the later request comes first.
  EXPECT_EQ(create[1].data[2], MINE_ENDURIUM);
  EXPECT_EQ(create[0].data[2], MINE_IRON);
  for (const tagJob& c : create) {
    EXPECT_EQ(c.data[0], MINEBLDG1);
    EXPECT_EQ(c.data[1], -1);
    EXPECT_EQ(c.minister, ECONOMIC_MIN);
    EXPECT_EQ(c.priority, 900);
  }
}

TEST_F(MaterialJobsTest, IronDemandPlacesOnTheFirstMetalThatTakesAWorker) {
  HouseEveryone();
  tagBuilding* mine = Place(kHome, MINEBLDG1, 8);
  tagBuilding* factory = Place(kHome, FACTORY1, 20);
  SetOnHand(kHome, STEEL, 10);
  SetOnHand(kHome, IRON, 0);
  SetOnHand(kHome, ENDURIUM, 0);

  // Without the technologies only iron can be mined.
  tagJob* job = SpawnGetMaterialJob(kSeat, WAR_MIN, 900, IRON, 10000, 0);
  ServiceGetMaterialJob(kSeat, job);
  EXPECT_EQ(job->blocked, 0);
  EXPECT_EQ(WorkersOn(mine, MINE_IRON), 1);
  EXPECT_EQ(WorkersOn(mine, MINE_ENDURIUM), 0);

  // With endurium on hand and every technology, triidium comes first.
  for (const int tech : {TRIIDIUM_TECH, ENDURIUM_TECH, METALLURGY}) Know(tech);
  SetOnHand(kHome, ENDURIUM, 5);
  ServiceGetMaterialJob(kSeat, job);
  EXPECT_EQ(job->blocked, 0);
  EXPECT_EQ(WorkersOn(factory, BUILD_TRIIDIUM), 1);
  EXPECT_TRUE(JobsOfKind(kSeat, CREATE_BLDG).empty());
}

// --- stockpiles ----------------------------------------------------------------------------------

TEST_F(MaterialJobsTest, StockpileTakesAWorkerEachServiceAndNeverFinishes) {
  HouseEveryone();
  tagBuilding* farm = Place(kFarmland, FARMBLDG1, 8);
  const int housed = CountHousingLabor(T(kFarmland));
  ASSERT_GE(housed, 2);
  tagJob* job = SpawnStockpileJob(kSeat, LABOR_MIN, 10, FOOD, 0);
  ServiceStockpileJob(kSeat, job);
  EXPECT_EQ(job->blocked, 0);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 1);

  ServiceAllJobs(kSeat);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), housed);
  ASSERT_EQ(Jobs(kSeat).size(), 1u);  // still standing for the next turn
  EXPECT_EQ(Jobs(kSeat)[0].done, 0);
  EXPECT_EQ(Jobs(kSeat)[0].blocked, 1);
}

TEST_F(MaterialJobsTest, IronStockpileFeedsTheBestMetalAndIron) {
  HouseEveryone();
  tagBuilding* mine = Place(kHome, MINEBLDG1, 8);
  Know(ENDURIUM_TECH);
  tagJob* job = SpawnStockpileJob(kSeat, ECONOMIC_MIN, 10, IRON, 0);
  ServiceStockpileJob(kSeat, job);
  EXPECT_EQ(job->blocked, 0);
  EXPECT_EQ(WorkersOn(mine, MINE_ENDURIUM), 1);
  EXPECT_EQ(WorkersOn(mine, MINE_IRON), 1);

  // StockpileMetals alone: nothing to place anywhere blocks.
  CleanUpJobs();
  SetUp();
  tagJob* idle = SpawnStockpileJob(kSeat, ECONOMIC_MIN, 10, IRON, 0);
  StockpileMetals(kSeat, idle);
  EXPECT_EQ(idle->blocked, 1);
}

// --- the producer search -------------------------------------------------------------------------

TEST_F(MaterialJobsTest, BestProducerSkipsWhatCannotTakeTheWork) {
  struct Row {
    const char* name;
    void (*spoil)(tagBuilding* farm);
    int canUpgrade;
    bool found;
  };
  const Row rows[] = {
      {"as placed", [](tagBuilding*) {}, 0, true},
      {"switched off", SwitchOff, 0, false},
      {"already tried", MarkTried, 0, false},
      {"full", [](tagBuilding* b) { SetWorkers(b, GetTask(b, GROW_FOOD), MaxLabor(b)); }, 0, false},
      {"upgrading", GiveUpgradeSlot, 0, false},
      {"upgrading, second search", GiveUpgradeSlot, 1, true},
      {"another seat's", [](tagBuilding* b) { b->tNum = kForeign; }, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearBuildingRecords();
    tagBuilding* farm = Place(kHome, FARMBLDG1, 8);
    r.spoil(farm);
    tagBuilding* found = FindBestProducer(kSeat, GROW_FOOD, nullptr, r.canUpgrade);
    EXPECT_EQ(found, r.found ? farm : nullptr);
    if (r.found) {
      EXPECT_NE(Flags(farm) & AI_BLDG_TRIED_TAG, 0);
    }
  }
  // Housing takes people even when full; a named territory limits the search.
  ClearBuildingRecords();
  tagBuilding* house = Place(kHome, HOUSING, 0);
  SetWorkers(house, GetTask(house, HOUSE_PEOPLE), MaxLabor(house));
  EXPECT_EQ(FindBestProducer(kSeat, HOUSE_PEOPLE, nullptr, 0), house);
  tagBuilding* farm = Place(kHome, FARMBLDG1, 8);
  EXPECT_EQ(FindBestProducer(kSeat, GROW_FOOD, T(kFarmland), 0), nullptr);
  EXPECT_EQ(FindBestProducer(kSeat, GROW_FOOD, T(kHome), 0), farm);
}

TEST_F(MaterialJobsTest, BestProducerTakesTheLargestYieldThenTheLowestIdentifier) {
  // Two equal farms: the one with the lower identifier wins wherever it sits in the pool.
  tagBuilding* first = Place(kHome, FARMBLDG1, 8);
  tagBuilding* second = Place(kFarmland, FARMBLDG1, 8);
  first->globalID = 900;
  second->globalID = 300;
  EXPECT_EQ(FindBestProducer(kSeat, GROW_FOOD, nullptr, 0), second);
  EXPECT_EQ(FindBestProducer(kSeat, GROW_FOOD, nullptr, 0), first);
  EXPECT_EQ(FindBestProducer(kSeat, GROW_FOOD, nullptr, 0), nullptr);

  // A richer field beats the identifier.
  ClearAIBldgTags();
  for (const int where : {2, 3, 8, 9, 14, 15}) {
    S_TILE tile = territory[kHome].settlement[where];
    tile.food = 30000;
    territory[kHome].settlement[where] = tile;
  }
  EXPECT_EQ(FindBestProducer(kSeat, GROW_FOOD, nullptr, 0), first);
}

TEST_F(MaterialJobsTest, ProducerWithQueuedUnitsIsTheLastResort) {
  HouseEveryone();
  tagBuilding* busy = Place(kHome, FACTORY1, 8);
  tagBuilding* idle = Place(kFarmland, FACTORY1, 8);
  UnitTaskStats entry{};
  entry.chType = INFANTRY1;
  ASSERT_EQ(GetQueuePointer(T(kHome), LAND_QUEUE)->EnQueue(&entry), 1);

  EXPECT_EQ(FindBestProducer(kSeat, TRADE, nullptr, 0), idle);
  EXPECT_EQ(FindBestProducer(kSeat, TRADE, nullptr, 0), nullptr);  // never in the first search
  EXPECT_EQ(FindBestProducer(kSeat, TRADE, nullptr, 1), busy);
  // Unit work is what the queue wants: the queue does not count against it.
  ClearAIBldgTags();
  idle->globalID = 900;
  busy->globalID = 100;
  EXPECT_EQ(FindBestProducer(kSeat, BUILD_UNITS, nullptr, 0), busy);

  // Placement takes the idle factory while it has room and only then the busy one.
  ClearAIBldgTags();
  SetWorkers(idle, GetTask(idle, TRADE), MaxLabor(idle) - 1);
  EXPECT_GT(AssignTaskLabor(kSeat, nullptr, TRADE, 1, 1, 0), 0);
  EXPECT_EQ(WorkersOn(idle, TRADE), MaxLabor(idle));
  EXPECT_EQ(WorkersOn(busy, TRADE), 0);
  EXPECT_GT(AssignTaskLabor(kSeat, nullptr, TRADE, 1, 1, 0), 0);
  EXPECT_EQ(WorkersOn(busy, TRADE), 1);
}

// --- placing workers -----------------------------------------------------------------------------

TEST_F(MaterialJobsTest, AssignTaskLaborPlacesUpToTheLimitAndLeavesNoTags) {
  HouseEveryone();
  tagBuilding* homeFarm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* farmlandFarm = Place(kFarmland, FARMBLDG1, 8);
  const int perWorker =
      PartialProduction(&player[kSeat], T(kHome), 8, GetTask(homeFarm, GROW_FOOD), 1);
  ASSERT_GT(perWorker, 0);

  // Three workers at most, far more food wanted: exactly three move, all from one territory's
  // housing into its own farm.
  const int gained = AssignTaskLabor(kSeat, nullptr, GROW_FOOD, 100000, 3, 0);
  EXPECT_GT(gained, 0);
  EXPECT_EQ(WorkersOn(homeFarm, GROW_FOOD) + WorkersOn(farmlandFarm, GROW_FOOD), 3);
  for (const tagBuilding& b : building) EXPECT_EQ(Flags(&b) & AI_BLDG_TRIED_TAG, 0);

  // Limited to one territory.
  const int before = WorkersOn(homeFarm, GROW_FOOD);
  EXPECT_GT(AssignTaskLabor(kSeat, T(kFarmland), GROW_FOOD, 1, 1, 0), 0);
  EXPECT_EQ(WorkersOn(homeFarm, GROW_FOOD), before);

  // Nothing to place on: 0, nothing moves.
  EXPECT_EQ(AssignTaskLabor(kSeat, nullptr, RESEARCH_TECH, 1, 1, 10000), 0);
  EXPECT_EQ(AssignTaskLabor(kSeat, nullptr, GROW_FOOD, 0, 5, 0), 0);
  EXPECT_EQ(AssignTaskLabor(kSeat, nullptr, GROW_FOOD, 5, 0, 0), 0);
}

TEST_F(MaterialJobsTest, PeopleAreBroughtInOnlyWithBudgetAndReserve) {
  HouseEveryone();
  // The outpost's only worker already farms: its housing is empty.
  tagBuilding* farm = Place(kOutpost, FARMBLDG1, 8);
  ASSERT_EQ(CountHousingLabor(T(kOutpost)), 1);
  ASSERT_GT(AssignTaskLabor(kSeat, T(kOutpost), GROW_FOOD, 1, 1, 0), 0);
  ASSERT_EQ(CountHousingLabor(T(kOutpost)), 0);

  // No reserve: the budget alone brings nobody.
  EXPECT_EQ(AssignTaskLabor(kSeat, T(kOutpost), GROW_FOOD, 1, 1, 10000), 0);
  EXPECT_EQ(Population(kOutpost), 100);

  reserve[CREDITS] = 25;
  // A reserve but no budget: still nobody.
  EXPECT_EQ(AssignTaskLabor(kSeat, T(kOutpost), GROW_FOOD, 1, 1, 0), 0);
  EXPECT_EQ(Population(kOutpost), 100);

  // Both: 100 people come from the first territory with people to spare, and one of them works.
  const int credits = Credits(kSeat);
  EXPECT_GT(AssignTaskLabor(kSeat, T(kOutpost), GROW_FOOD, 1, 1, 10000), 0);
  EXPECT_EQ(Population(kOutpost), 200);
  EXPECT_EQ(Population(kHome), 900);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 2);
  EXPECT_EQ(Credits(kSeat), credits - 25);
}

TEST_F(MaterialJobsTest, FillCriticalBuildingRefusesWhatItCannotStaff) {
  HouseEveryone();
  tagBuilding* farm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* foreignFarm = Place(kForeign, FARMBLDG1, 8);
  int maxLabor = 5;
  int budget = 0;
  EXPECT_EQ(FillCriticalBuildingWithLabor(nullptr, GROW_FOOD, 1, &maxLabor, &budget), 0);
  EXPECT_EQ(FillCriticalBuildingWithLabor(farm, RESEARCH_TECH, 1, &maxLabor, &budget), 0);
  territory[kForeign].owner = OWNER_NONE;
  EXPECT_EQ(FillCriticalBuildingWithLabor(foreignFarm, GROW_FOOD, 1, &maxLabor, &budget), 0);
  EXPECT_EQ(maxLabor, 5);
  // Stops at the required amount and counts the workers it used.
  EXPECT_GT(FillCriticalBuildingWithLabor(farm, GROW_FOOD, 1, &maxLabor, &budget), 0);
  EXPECT_EQ(maxLabor, 4);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 1);
  // A negative limit means no worker at all.
  int negative = -1;
  EXPECT_EQ(FillCriticalBuildingWithLabor(farm, GROW_FOOD, 100000, &negative, &budget), 0);
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 1);
}

// --- people to spare -----------------------------------------------------------------------------

TEST_F(MaterialJobsTest, SpareLabourRules) {
  struct Row {
    const char* name;
    int sourcePeople;
    bool plague;
    int destinationPeople;
    int credits;
    bool found;
  };
  const Row rows[] = {
      {"301 people give", 301, false, 100, 0, true},
      {"300 people do not", 300, false, 100, 0, false},
      {"plague keeps them", 1000, true, 100, 1000, false},
      {"399 fed without credits", 1000, false, 399, 0, true},
      {"400 not fed on 400 credits", 1000, false, 400, 400, false},
      {"400 fed on 401 credits", 1000, false, 400, 401, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    territory[kHome].population = static_cast<int16_t>(r.sourcePeople);
    territory[kFarmland].population = 0;  // 0 people: never a source
    territory[kOutpost].population = static_cast<int16_t>(r.destinationPeople);
    if (r.plague) territory[kHome].flags |= TER_FLAG_PLAGUE;
    HouseEveryone();
    SetCredits(kSeat, r.credits);
    EXPECT_EQ(FindSpareLabor(kSeat, T(kOutpost), tLoop), r.found ? T(kHome) : nullptr);
    TearDown();
  }
}

TEST_F(MaterialJobsTest, SpareLabourComesFromTheFirstHousedTerritoryOfTheRing) {
  territory[kFarmland].population = 800;
  HouseEveryone();
  // Territory 1's housing is empty, so 2 gives; a destination never gives to itself.
  tagBuilding* homeHousing = BuildingAt(T(kHome), 0);
  SetWorkers(homeHousing, GetTask(homeHousing, HOUSE_PEOPLE), 0);
  EXPECT_EQ(FindSpareLabor(kSeat, T(kOutpost), tLoop), T(kFarmland));
  EXPECT_EQ(FindSpareLabor(kSeat, T(kFarmland), tLoop), nullptr);
  // Only the seat's own ring: seat 2's crowded territory is not in it.
  EXPECT_EQ(FindSpareLabor(kOther, T(kForeign), tLoop), nullptr);
  EXPECT_EQ(FindSpareLabor(kSeat, nullptr, tLoop), nullptr);
}

TEST_F(MaterialJobsTest, FindLaborUsesHousingFirstAndThenBringsPeople) {
  HouseEveryone();
  // An idle worker at home: found without moving anyone.
  EXPECT_EQ(FindLabor(kSeat, T(kOutpost)), 1);
  EXPECT_EQ(Population(kOutpost), 100);

  tagBuilding* housing = BuildingAt(T(kOutpost), 0);
  SetWorkers(housing, GetTask(housing, HOUSE_PEOPLE), 0);
  struct Row {
    const char* name;
    int credits;
    int outpostPeople;
    int found;
  };
  // Housing's room bounds the people a territory holds: find it.
  const int room = MaxPop(T(kOutpost));
  const Row rows[] = {
      {"under 25 credits", 24, 100, 0},
      {"no room for 100 more", 1000, room - 99, 0},
      {"room and credits", 1000, 100, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetCredits(kSeat, r.credits);
    territory[kOutpost].population = static_cast<int16_t>(r.outpostPeople);
    const int home = Population(kHome);
    EXPECT_EQ(FindLabor(kSeat, T(kOutpost)), r.found);
    EXPECT_EQ(Population(kOutpost), r.outpostPeople + 100 * r.found);
    EXPECT_EQ(Population(kHome), home - 100 * r.found);
  }
}

// --- unit labour ---------------------------------------------------------------------------------

TEST_F(MaterialJobsTest, BuildUnitsLabourGoesToAProducerOfTheQueue) {
  HouseEveryone();
  tagBuilding* factory = Place(kHome, FACTORY1, 8);
  EXPECT_EQ(BuildUnitsLabor(kSeat, T(kHome), SEA_QUEUE), 0);
  EXPECT_EQ(WorkersOn(factory, BUILD_UNITS), 0);
  EXPECT_EQ(BuildUnitsLabor(kSeat, T(kFarmland), LAND_QUEUE), 0);
  EXPECT_EQ(BuildUnitsLabor(kSeat, T(kHome), LAND_QUEUE), 1);
  EXPECT_EQ(WorkersOn(factory, BUILD_UNITS), 1);
  for (const tagBuilding& b : building) EXPECT_EQ(Flags(&b) & AI_BLDG_TRIED_TAG, 0);

  // An upgrading producer only when no other has taken a worker.
  GiveUpgradeSlot(factory);
  EXPECT_EQ(GetBuildUnitsLabor(kSeat, T(kHome), LAND_QUEUE, 0), 0);
  EXPECT_EQ(BuildUnitsLabor(kSeat, T(kHome), LAND_QUEUE), 1);
  EXPECT_EQ(WorkersOn(factory, BUILD_UNITS), 2);
}

// --- the whole empire ----------------------------------------------------------------------------

TEST_F(MaterialJobsTest, EmpireLabourGoesHomeOnlyInTheRing) {
  HouseEveryone();
  tagBuilding* homeFarm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* foreignFarm = Place(kForeign, FARMBLDG1, 8);
  const int homeHoused = CountHousingLabor(T(kHome));
  SetWorkers(homeFarm, GetTask(homeFarm, GROW_FOOD), 2);
  tagBuilding* homeHousing = BuildingAt(T(kHome), 0);
  SetWorkers(homeHousing, GetTask(homeHousing, HOUSE_PEOPLE), homeHoused - 2);
  SetWorkers(foreignFarm, GetTask(foreignFarm, GROW_FOOD), 2);
  const int ringHoused = CountHousingLabor(kSeat, tLoop);
  EXPECT_EQ(ringHoused, CountHousingLabor(T(kHome)) + CountHousingLabor(T(kFarmland)) +
                            CountHousingLabor(T(kOutpost)));

  EmpireLaborToHousing(kSeat, tLoop);
  EXPECT_EQ(WorkersOn(homeFarm, GROW_FOOD), 0);
  EXPECT_EQ(CountHousingLabor(T(kHome)), homeHoused);
  EXPECT_EQ(CountHousingLabor(kSeat, tLoop), ringHoused + 2);
  EXPECT_EQ(WorkersOn(foreignFarm, GROW_FOOD), 2);

  // A seat without territory has an empty ring: nothing is counted or sent home.
  LinkMyTerritories(&player[0], tLoop);
  EXPECT_EQ(CountHousingLabor(0, tLoop), 0);
  EmpireLaborToHousing(0, tLoop);
  EXPECT_EQ(WorkersOn(foreignFarm, GROW_FOOD), 2);
}

TEST_F(MaterialJobsTest, ForceUsefulLabourFillsTheBackupTasksInOrder) {
  HouseEveryone();
  // Trade comes before food: the factory takes every worker of its territory it has room for.
  tagBuilding* factory = Place(kHome, FACTORY1, 8);
  tagBuilding* farm = Place(kHome, FARMBLDG1, 20);
  tagBuilding* foreignFactory = Place(kForeign, FACTORY1, 8);
  const int housed = CountHousingLabor(T(kHome));
  ASSERT_GT(housed, MaxLabor(factory));
  ForceUsefulLabor(kSeat);
  EXPECT_EQ(WorkersOn(factory, TRADE), MaxLabor(factory));
  EXPECT_EQ(WorkersOn(farm, GROW_FOOD), housed - MaxLabor(factory));
  EXPECT_EQ(CountHousingLabor(T(kHome)), 0);
  EXPECT_EQ(TotalLabor(foreignFactory), 0);
}

// The command that sends a territory's workers home.
constexpr int kResetLaborCode = 28;

// Workers of every building of territory t, housing included.
int WorkersIn(int t) {
  int sum = 0;
  for (tagBuilding& b : building) {
    if (b.type != 0 && b.tNum == t) sum += TotalLabor(&b);
  }
  return sum;
}

TEST_F(MaterialJobsTest, TurnSendsWorkersHomeAndTheStockpilesPlaceThemAgain) {
  HouseEveryone();
  tagBuilding* homeFarm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* mine = Place(kHome, MINEBLDG1, 20);
  tagBuilding* farmlandFarm = Place(kFarmland, FARMBLDG1, 8);
  // Last turn's placement: two of the farmland's three workers on its farm.
  tagBuilding* farmlandHousing = BuildingAt(T(kFarmland), 0);
  SetWorkers(farmlandHousing, GetTask(farmlandHousing, HOUSE_PEOPLE), 1);
  SetWorkers(farmlandFarm, GetTask(farmlandFarm, GROW_FOOD), 2);
  int workers[5] = {};
  for (int t = 1; t <= 4; ++t) workers[t] = WorkersIn(t);
  SpawnStockpileJob(kSeat, LABOR_MIN, 20, FOOD, 0);
  SpawnStockpileJob(kSeat, ECONOMIC_MIN, 10, IRON, 0);

  uint8_t firstTurn[sizeof building] = {};
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    CommandRecorder recorder;
    EmpireLaborToHousing(kSeat, tLoop);
    EXPECT_EQ(WorkersOn(farmlandFarm, GROW_FOOD), 0);
    ServiceAllJobs(kSeat);
    // Every move went through the command layer, in the seat's name: a reset for each of its
    // territories, then one reassignment for each worker placed.
    std::vector<int> resets;
    for (const RecordedCommand& c : recorder.Sent(kSeat, kResetLaborCode)) {
      resets.push_back(c.territory);
    }
    EXPECT_EQ(resets, (std::vector<int>{kHome, kFarmland, kOutpost}));
    EXPECT_EQ(recorder.Sent(kSeat, CMD_REASSIGN_LABOR_BY_TASK).size(),
              static_cast<size_t>(workers[kHome] + 3));
    EXPECT_EQ(recorder.commands().size(), resets.size() + workers[kHome] + 3) << recorder.Listing();
    // Workers only move: every territory keeps its count.
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(WorkersIn(t), workers[t]) << t;
    // Nobody is left idle while the farms and the mine have room.
    EXPECT_EQ(WorkersOn(farmlandFarm, GROW_FOOD), 3);
    EXPECT_EQ(WorkersOn(homeFarm, GROW_FOOD) + WorkersOn(mine, MINE_IRON), workers[kHome]);
    EXPECT_GT(WorkersOn(homeFarm, GROW_FOOD), 0);
    EXPECT_GT(WorkersOn(mine, MINE_IRON), 0);
    // Only the outpost, which has nothing to work in, keeps its worker at home.
    EXPECT_EQ(CountHousingLabor(kSeat, tLoop), CountHousingLabor(T(kOutpost)));
    EXPECT_EQ(CountHousingLabor(T(kOutpost)), 1);
    EXPECT_EQ(JobsOfKind(kSeat, STOCKPILE).size(), 2u);
    for (const tagBuilding& b : building) EXPECT_EQ(Flags(&b) & AI_BLDG_TRIED_TAG, 0);
    // The same turn again places the same workers.
    if (turn == 0) {
      std::memcpy(firstTurn, building, sizeof building);
    } else {
      EXPECT_EQ(std::memcmp(firstTurn, building, sizeof building), 0);
    }
  }
}

// --- statistics kept within a computer turn ----------------------------------------------------

// Stock plus expected change of m for the seat, worked out afresh.
int FreshOnHand(int m) {
  PLAYER_STATS stats{};
  GetPlayerStats(&stats, kSeat);
  const int64_t sum = int64_t{stats.materials[m]} + stats.newMaterials[m];
  return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Checking on and the counts at 0 for one test; off again after it.
class CheckedStatistics {
 public:
  CheckedStatistics() { seatStatisticsCheck = SeatStatisticsCheck{.check = true}; }
  ~CheckedStatistics() { seatStatisticsCheck = SeatStatisticsCheck{}; }
};

TEST_F(MaterialJobsTest, KeptStatisticsFollowEveryKindOfCommand) {
  HouseEveryone();
  tagBuilding* farm = Place(kFarmland, FARMBLDG1, 8);
  tagBuilding* homeFarm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* mine = Place(kHome, MINEBLDG1, 20);
  tagArmy* soldier = PlaceUnitRecord(kHome, kSeat, INFANTRY1);
  ASSERT_NE(soldier, nullptr);
  const CheckedStatistics checked;
  const KeepSeatStatistics keep;
  struct Write {
    const char* what;
    std::function<void()> write;
  };
  // Each kind of command a computer turn sends that moves what a seat has on hand: those that
  // work one territory alone (counted there) and those that count for the whole game.
  const std::vector<Write> writes = {
      {"a worker into the farm",
       [&] { EXPECT_EQ(AIMoveHousingLabor(T(kFarmland), farm, GetTask(farm, GROW_FOOD)), 1); }},
      {"a worker into the mine",
       [&] { EXPECT_EQ(AIMoveHousingLabor(T(kHome), mine, GetTask(mine, MINE_IRON)), 1); }},
      {"a worker between two buildings",
       [&] { EXPECT_EQ(SendReassignLabor(T(kHome), mine, homeFarm), 1); }},
      {"the farm switched off",
       [&] {
         farm->flags = static_cast<int16_t>(farm->flags & ~BLDG_FLAG_ON);
         SendBuildingFlags(T(kFarmland), farm);
       }},
      {"a territory's workers home", [&] { SendResetAllLabor(T(kHome)); }},
      {"a local tax", [&] { SendSetLocalTaxRate(kSeat, kHome, 1); }},
      {"the seat's tax", [&] { SendSetTaxRate(kSeat, 5); }},
      {"people moved",
       [&] { EXPECT_EQ(SendMovePopulation(T(kHome), T(kOutpost), 100, 0, -1, -1), 1); }},
      {"a unit disbanded", [&] { SendDisbandUnit(soldier); }},
  };
  int64_t keptBefore = 0;
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    std::vector<int> before;
    for (int m = 0; m < TOTAL_MATERIALS; ++m) before.push_back(MaterialOnHand(kSeat, m));
    w.write();
    bool changed = false;
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      EXPECT_EQ(MaterialOnHand(kSeat, m), FreshOnHand(m)) << m;
      changed = changed || MaterialOnHand(kSeat, m) != before[m];
    }
    EXPECT_TRUE(changed) << "the write must move what the seat has on hand";
    // The whole statistics and each territory's part, kept the same way, equal fresh ones.
    PLAYER_STATS kept{};
    PLAYER_STATS fresh{};
    EXPECT_EQ(SeatStatistics(&kept, kSeat), GetPlayerStats(&fresh, kSeat));
    EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0);
    for (int n : {kHome, kFarmland, kOutpost}) {
      PLAYER_STATS part{};
      CalcTerritoryProduction(T(n), &part);
      const PLAYER_STATS keptPart = TerritoryStatistics(T(n));
      EXPECT_EQ(std::memcmp(&keptPart, &part, sizeof part), 0) << n;
    }
    // Read again with nothing changed: the kept answer serves.
    EXPECT_GT(seatStatisticsCheck.kept, keptBefore);
    keptBefore = seatStatisticsCheck.kept;
  }
  EXPECT_EQ(seatStatisticsCheck.differed, 0);
}

// A worker moved between slots leaves the territory's taxes, upkeep and building needs as they
// were, and the output of every building whose workers stayed: its part is worked out again
// from those kept, and equals a fresh one. A write behind the commands' back between two such
// moves (a local tax, an unpaid building's collected material, a slot's task) is caught by the
// check.
TEST_F(MaterialJobsTest, WorkerMovesKeepTheUpkeepAndTheCheckCatchesAWriteBehindIt) {
  HouseEveryone();
  tagBuilding* farm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* mine = Place(kHome, MINEBLDG1, 20);
  // Switched on and not yet paid: it lacks what its price asks.
  tagBuilding* unpaid = Place(kHome, MINEBLDG1, 14);
  unpaid->flags = static_cast<int16_t>((unpaid->flags | BLDG_FLAG_ON) & ~BLDG_FLAG_PAID);
  std::memset(unpaid->materials, 0, sizeof unpaid->materials);
  COST price{};
  GetBuildingCost(&player[kSeat], MINEBLDG1, T(kHome)->baseTerrain, &price);
  int asked = 0;  // a material of the price
  for (int m = 1; m < TOTAL_MATERIALS && asked == 0; ++m) {
    if (price.materials[m] > 0) asked = m;
  }
  ASSERT_NE(asked, 0);
  struct Behind {
    const char* what;
    std::function<void()> write;
    std::function<int(const PLAYER_STATS&)> figure;
  };
  const std::vector<Behind> writes = {
      {"a local tax", [] { territory[kHome].localTax = 1; },
       [](const PLAYER_STATS& s) { return s.taxes; }},
      {"a material collected by an unpaid building",
       [unpaid, asked] { unpaid->materials[asked] += 1; },
       [asked](const PLAYER_STATS& s) { return s.newMaterials[asked]; }},
      // The farm's workers stay: its kept output is summed under the task it had.
      {"the farm's task",
       [farm] { PACKED_SET(farm->availableTasks, GetTask(farm, GROW_FOOD), MAKE_WOOD); },
       [](const PLAYER_STATS& s) { return s.newMaterials[FOOD]; }},
  };
  for (const Behind& w : writes) {
    SCOPED_TRACE(w.what);
    const CheckedStatistics checked;
    const KeepSeatStatistics keep;
    EXPECT_EQ(AIMoveHousingLabor(T(kHome), farm, GetTask(farm, GROW_FOOD)), 1);
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      EXPECT_EQ(MaterialOnHand(kSeat, m), FreshOnHand(m)) << m;
    }
    EXPECT_EQ(seatStatisticsCheck.differed, 0);
    const int before = w.figure(TerritoryStatistics(T(kHome)));
    w.write();
    PLAYER_STATS fresh{};
    CalcTerritoryProduction(T(kHome), &fresh);
    ASSERT_NE(w.figure(fresh), before) << "the write must move the figure";
    // A worker into the mine: only the workers changed as far as the commands know.
    EXPECT_EQ(AIMoveHousingLabor(T(kHome), mine, GetTask(mine, MINE_IRON)), 1);
    static tagTer record;
    std::memcpy(&record, T(kHome), sizeof record);
    EXPECT_EQ(w.figure(TerritoryStatistics(T(kHome))), before) << "kept through the move";
    EXPECT_EQ(std::memcmp(&record, T(kHome), sizeof record), 0) << "the record as it was";
    EXPECT_GT(seatStatisticsCheck.differed, 0);
  }
}

// After work counted in one territory, a seat's statistics sum anew the parts of the territories
// that work touched and keep the others' as summed: a stock written into another territory
// behind the commands' back stays out of the sum, and the check catches it.
TEST_F(MaterialJobsTest, ASeatsSumTakesAnewOnlyTheWorkedTerritoriesAndTheCheckCatchesAWriteBehind) {
  HouseEveryone();
  tagBuilding* farm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* field = Place(kFarmland, FARMBLDG1, 8);
  const CheckedStatistics checked;
  const KeepSeatStatistics keep;
  const int food = MaterialOnHand(kSeat, FOOD);
  EXPECT_EQ(AIMoveHousingLabor(T(kHome), farm, GetTask(farm, GROW_FOOD)), 1);
  EXPECT_EQ(AIMoveHousingLabor(T(kFarmland), field, GetTask(field, GROW_FOOD)), 1);
  EXPECT_GT(MaterialOnHand(kSeat, FOOD), food);
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    EXPECT_EQ(MaterialOnHand(kSeat, m), FreshOnHand(m)) << m;
  }
  EXPECT_EQ(seatStatisticsCheck.differed, 0);
  const int iron = MaterialOnHand(kSeat, IRON);
  SetStock(kOutpost, IRON, Stock(kOutpost, IRON) + 1000);  // no command, no work counted
  EXPECT_EQ(AIMoveHousingLabor(T(kHome), farm, GetTask(farm, GROW_FOOD)), 1);
  EXPECT_EQ(MaterialOnHand(kSeat, IRON), iron) << "the outpost's part as summed";
  EXPECT_GT(seatStatisticsCheck.differed, 0);
}

// A fill without a budget for bringing people in ends at once in a territory with no housed
// worker, and that finding is kept through the turn until a command or a worker move in the
// territory: workers housed behind the commands' back are caught by the check, workers sent
// home by a command are found.
TEST_F(MaterialJobsTest, AFillFindsNoHousedWorkerOnceAndTheCheckCatchesWorkersHousedBehind) {
  HouseEveryone();
  tagBuilding* farm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* home = BuildingAt(T(kHome), 0);
  ASSERT_NE(home, nullptr);
  const int house = GetTask(home, HOUSE_PEOPLE);
  ASSERT_GE(house, 0);
  const int housed = PACKED_GET(home->laborEachTask, house);
  ASSERT_GT(housed, 1);
  const auto fill = [farm] {
    int maxLabor = 5;
    int budget = 0;
    return FillCriticalBuildingWithLabor(farm, GROW_FOOD, 1, &maxLabor, &budget);
  };
  const CheckedStatistics checked;
  const KeepSeatStatistics keep;
  PACKED_SET(home->laborEachTask, house, 0);  // before the turn's first look
  EXPECT_EQ(fill(), 0);
  EXPECT_EQ(fill(), 0);
  EXPECT_GT(seatStatisticsCheck.kept, 0);
  EXPECT_EQ(seatStatisticsCheck.differed, 0);
  PACKED_SET(home->laborEachTask, house, housed);  // behind the commands' back
  EXPECT_EQ(fill(), 0) << "the kept finding serves";
  const int64_t differed = seatStatisticsCheck.differed;
  EXPECT_GT(differed, 0);
  SendResetAllLabor(T(kHome));  // everyone home, through a command
  ASSERT_GT(PACKED_GET(home->laborEachTask, house), 0);
  EXPECT_GT(fill(), 0);
  EXPECT_EQ(seatStatisticsCheck.differed, differed);
}

// The first search, without a budget, passes over a producer that no housed worker can reach;
// that it found one all the same lets the second search bring people in, for one territory and
// for the whole empire, kept or not.
TEST_F(MaterialJobsTest, AProducerNoHousedWorkerReachesStillLetsPeopleBeBroughtIn) {
  for (const bool kept : {false, true}) {
    for (const int where : {kOutpost, 0}) {
      SCOPED_TRACE(testing::Message() << "kept " << kept << " territory " << where);
      SetUp();
      HouseEveryone();
      // Every other housed worker of the seat at work elsewhere: only the outpost's farm asks.
      tagBuilding* farm = Place(kOutpost, FARMBLDG1, 8);
      ASSERT_GT(AssignTaskLabor(kSeat, T(kOutpost), GROW_FOOD, 1, 1, 0), 0);
      ASSERT_EQ(CountHousingLabor(T(kOutpost)), 0);
      reserve[CREDITS] = 25;
      const CheckedStatistics checked;
      std::optional<KeepSeatStatistics> keep;
      if (kept) keep.emplace();
      tagTer* target = where == 0 ? nullptr : T(where);
      EXPECT_GT(AssignTaskLaborOrImport(kSeat, target, GROW_FOOD, 1, 1, 10000), 0);
      EXPECT_EQ(Population(kOutpost), 200);
      EXPECT_EQ(WorkersOn(farm, GROW_FOOD), 2);
      EXPECT_EQ(seatStatisticsCheck.differed, 0);
      keep.reset();
      TearDown();
    }
  }
}

// A labour search confined to one territory takes its candidates from the seat's kept list:
// each must equal the list worked out afresh for that territory, through the moves the searches
// themselves make.
TEST_F(MaterialJobsTest, OneTerritorysCandidatesComeFromTheSeatsKeptList) {
  HouseEveryone();
  Place(kHome, FARMBLDG1, 8);
  Place(kFarmland, FARMBLDG1, 8);
  Place(kHome, MINEBLDG1, 20);
  Place(kForeign, FARMBLDG1, 8);  // another seat's: never a candidate
  const CheckedStatistics checked;
  const KeepSeatStatistics keep;
  struct Search {
    int territory;  // 0 for the whole empire
    int task;
    bool gains;
  };
  const Search searches[] = {
      {kHome, GROW_FOOD, true},     {kFarmland, GROW_FOOD, true}, {kForeign, GROW_FOOD, false},
      {kOutpost, GROW_FOOD, false}, {kHome, MINE_IRON, true},     {0, GROW_FOOD, true},
      {kHome, GROW_FOOD, true},     {kFarmland, MINE_IRON, false},
  };
  for (const Search& s : searches) {
    SCOPED_TRACE(testing::Message() << "territory " << s.territory << " task " << s.task);
    tagTer* where = s.territory == 0 ? nullptr : T(s.territory);
    EXPECT_EQ(AssignTaskLaborOrImport(kSeat, where, s.task, 1, 1, 0) > 0, s.gains);
  }
  EXPECT_GT(seatStatisticsCheck.kept, 0);
  EXPECT_EQ(seatStatisticsCheck.differed, 0);
}

// Route levels asked during a computer turn are kept per pair and seat while no command has run
// and the seat's military pacts stand: a pact made between two asks is heeded, and an owner
// written straight into a record (as no computer player may) is caught by the check.
TEST_F(MaterialJobsTest, KeptRouteLevelsHeedPactsAndTheCheckCatchesAnOwnerWrittenBehindThem) {
  allowAlliances = 1;
  territory[kFarmland].owner = kOther;  // between home and the outpost
  const CheckedStatistics checked;
  const KeepSeatStatistics keep;
  const auto same = [](int from, int to) {
    return KeptTransportPath(T(from), T(to), kSeat) == FindTransportPath(T(from), T(to), kSeat);
  };
  EXPECT_TRUE(same(kHome, kOutpost));
  EXPECT_TRUE(same(kHome, kOutpost));  // the kept answer
  EXPECT_GT(seatStatisticsCheck.kept, 0);
  const int stranger = FindTransportPath(T(kHome), T(kOutpost), kSeat);
  ASSERT_EQ(MakePact(kSeat, kOther, ALLIANCE_MILITARY), 1);
  ASSERT_NE(FindTransportPath(T(kHome), T(kOutpost), kSeat), stranger) << "the pact opens the way";
  EXPECT_TRUE(same(kHome, kOutpost));
  EXPECT_EQ(seatStatisticsCheck.differed, 0);

  const int allied = KeptTransportPath(T(kHome), T(kOutpost), kSeat);
  territory[kFarmland].owner = kOther + 1;  // a stranger's now, without a command
  ASSERT_NE(FindTransportPath(T(kHome), T(kOutpost), kSeat), allied);
  EXPECT_EQ(KeptTransportPath(T(kHome), T(kOutpost), kSeat), allied);
  EXPECT_EQ(seatStatisticsCheck.differed, 1);
}

TEST_F(MaterialJobsTest, AChangeThatIsNoCommandIsCaughtByTheCheck) {
  HouseEveryone();
  const CheckedStatistics checked;
  {
    const KeepSeatStatistics keep;
    const int food = MaterialOnHand(kSeat, FOOD);
    // Written straight into the record, as no computer player may: the kept answer is stale.
    SetStock(kHome, FOOD, Stock(kHome, FOOD) + 1000);
    EXPECT_EQ(MaterialOnHand(kSeat, FOOD), food);
    EXPECT_EQ(seatStatisticsCheck.differed, 1);
  }
  // Outside a computer turn nothing is kept: every answer is fresh.
  EXPECT_EQ(MaterialOnHand(kSeat, FOOD), FreshOnHand(FOOD));
  const int64_t kept = seatStatisticsCheck.kept;
  EXPECT_EQ(MaterialOnHand(kSeat, FOOD), FreshOnHand(FOOD));
  EXPECT_EQ(seatStatisticsCheck.kept, kept);
}

// A forecast takes the output of a building whose switches and workers stayed from the store;
// an output read behind the commands' back (here the production speed) is caught by the check.
TEST_F(MaterialJobsTest, KeptBuildingOutputsFollowTheWorkersAndTheCheckCatchesAWriteBehind) {
  HouseEveryone();
  tagBuilding* farm = Place(kHome, FARMBLDG1, 8);
  tagBuilding* mine = Place(kHome, MINEBLDG1, 20);
  const CheckedStatistics checked;
  const int32_t speed = fastProduction;
  {
    const KeepSeatStatistics keep;
    EXPECT_EQ(AIMoveHousingLabor(T(kHome), farm, GetTask(farm, GROW_FOOD)), 1);
    MaterialOnHand(kSeat, FOOD);
    // A worker into the mine: the territory is forecast again, the farm's output kept.
    EXPECT_EQ(AIMoveHousingLabor(T(kHome), mine, GetTask(mine, MINE_IRON)), 1);
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      EXPECT_EQ(MaterialOnHand(kSeat, m), FreshOnHand(m)) << m;
    }
    EXPECT_GT(buildingOutputsCheck.kept, 0);
    EXPECT_EQ(buildingOutputsCheck.differed, 0);
    // Written straight into the game, as no computer turn may: the kept farm output is stale.
    fastProduction = speed != 0 ? 0 : 1;
    EXPECT_EQ(AIMoveHousingLabor(T(kHome), mine, GetTask(mine, MINE_IRON)), 1);
    MaterialOnHand(kSeat, FOOD);
    EXPECT_GT(buildingOutputsCheck.differed, 0);
  }
  fastProduction = speed;
  // The outputs' check counts with the statistics' once the turn's keep ends.
  EXPECT_GT(seatStatisticsCheck.differed, 0);
  EXPECT_EQ(buildingOutputsCheck.kept, 0);
}

// The supplier searches' route levels outlive commands while the ground stays, heed a pact made
// between two searches, and an owner written behind the commands' back is caught by the check.
TEST_F(MaterialJobsTest, KeptSupplierRoutesHeedPactsAndTheCheckCatchesAnOwnerWrittenBehind) {
  allowAlliances = 1;
  territory[kFarmland].owner = kOther;  // between home and the outpost
  SetStock(kHome, IRON, 500);
  const CheckedStatistics checked;
  const auto supplier = [] {
    territory[kOutpost].supplier = NO_TER_REF;
    FindSupplier(T(kOutpost), kSeat, IRON, ROUTE_FOREIGN);
    return territory[kOutpost].costToImport;
  };
  {
    const KeepSeatStatistics keep;
    const int stranger = supplier();
    EXPECT_EQ(supplier(), stranger);
    EXPECT_GT(routeLevelsCheck.kept, 0);
    ASSERT_EQ(MakePact(kSeat, kOther, ALLIANCE_MILITARY), 1);
    const int allied = supplier();
    EXPECT_NE(allied, stranger) << "the pact opens a cheaper way";
    EXPECT_EQ(routeLevelsCheck.differed, 0);
    territory[kFarmland].owner = kOther + 1;  // a stranger's now, without a command
    EXPECT_EQ(supplier(), allied);
    EXPECT_GT(routeLevelsCheck.differed, 0);
  }
  EXPECT_GT(seatStatisticsCheck.differed, 0);
}

TEST(KeptSeatStatistics, WholeGamesKeepEveryAnswerEqualToAFreshOne) {
  // Every command a computer player sends in real play, on two sizes and seat counts.
  const CheckedStatistics checked;
  for (const auto& [computers, size, turns] : {std::tuple{4, WT_MEDIUM, SanitizerOr(12, 40)},
                                                std::tuple{7, WT_LARGE, SanitizerOr(8, 30)}}) {
    HeadlessOptions o;
    o.computers = computers;
    o.size = size;
    o.turns = turns;
    o.gameSeed = 3;
    const HeadlessResult r = PlayHeadlessGame(o);
    EXPECT_TRUE(r.broken.empty());
  }
  EXPECT_GT(seatStatisticsCheck.kept, 1000);
  EXPECT_EQ(seatStatisticsCheck.differed, 0);
}

}  // namespace material_jobs_test
