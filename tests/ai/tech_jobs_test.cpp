// The technology and territory jobs: research, cloning, morale and plague, each serviced on one
// fixture territory of the seat, and the forecast of this turn's research.
#include "ai/tech_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "ai/ai_services.h"
#include "ai/economy_ministers.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "support/fake_transport.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/net_world_fixture.h"
#include "support/production_fixture.h"

namespace tech_jobs_test {

constexpr int kSeat = 1;
constexpr int kHome = 1;
constexpr int kOther = 2;

// A job as the list holds it: kind and first three data entries.
using JobKey = std::array<int, 4>;

struct Outcome {
  bool done = false;
  bool blocked = false;
  std::vector<JobKey> spawned;  // jobs that came with the service, front of the list first
};

class TechJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CleanUpJobs();
    BuildFixtureWorld({.territories = {{.owner = kSeat}, {.owner = 0}}});
    SeatPlayers(3);
    ClearBuildingRecords();
    ReadyTerritory(kHome, kSeat, 400, 60);
    ReadyTerritory(kOther, 0, 300, 60);
    InitTech();
    player[kSeat].curTechProject = NO_TECH;
  }
  void TearDown() override {
    CleanUpJobs();
    CampaignGameNumber = 0;
    ClearCampaignMarks();
    InitTech();
    for (int p = 0; p < NUM_SEATS; ++p) player[p].curTechProject = NO_TECH;
  }

  static tagTer* Home() { return &territory[kHome]; }
  static void Learn(int tech) { DiscoverTech(kSeat, &technology[tech]); }
  static void Invest(int tech, int points) {
    PACKED_SET(technology[tech].amountInvested, kSeat, static_cast<int16_t>(points));
  }
  static int Cost(int tech) { return GetTechCost(&player[kSeat], &technology[tech]); }

  // Workers on b's slot offering task.
  static void Staff(tagBuilding* b, int task, int workers) {
    const int slot = GetTask(b, task);
    ASSERT_GE(slot, 0) << task;
    SetWorkers(b, slot, workers);
  }

  static std::vector<JobKey> Jobs() {
    std::vector<JobKey> out;
    for (tagJob* j = ResolveJob(jobQueue[kSeat].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
      out.push_back({j->jobType, j->data[0], j->data[1], j->data[2]});
    }
    return out;
  }
  // Services job once with routine and reports what came of it.
  static Outcome Service(void (*routine)(int, tagJob*), tagJob* job) {
    const std::vector<JobKey> before = Jobs();
    routine(kSeat, job);
    Outcome out;
    out.done = job->done != 0;
    out.blocked = job->blocked != 0;
    for (const JobKey& k : Jobs()) {
      if (std::find(before.begin(), before.end(), k) == before.end()) out.spawned.push_back(k);
    }
    return out;
  }
  static tagJob* FindSpawned(int kind, int data0) {
    for (tagJob* j = ResolveJob(jobQueue[kSeat].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
      if (j->jobType == kind && j->data[0] == data0) return j;
    }
    return nullptr;
  }
};

// --- the research forecast ---------------------------------------------------------------------

TEST_F(TechJobsTest, ResearchCompletesWhenInvestmentAndThisTurnsResearchReachTheCost) {
  EXPECT_EQ(FinishTechNextTurn(kSeat), 0) << "no project";
  player[kSeat].curTechProject = METALLURGY;
  const int cost = Cost(METALLURGY);
  ASSERT_GT(cost, 1);
  struct Case {
    int invested, expected;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {cost - 1, 0}, {cost, 1}}) {
    Invest(METALLURGY, c.invested);
    EXPECT_EQ(FinishTechNextTurn(kSeat), c.expected) << c.invested;
  }

  // This turn's research of the whole empire counts, the other seat's does not.
  Staff(PlaceBuildingRecord(kHome, RESEARCH1, 0), RESEARCH_TECH, 2);
  Staff(PlaceBuildingRecord(kOther, RESEARCH1, 0), RESEARCH_TECH, 4);
  const int research = CountEmpireProduction(kSeat, RESEARCH_TECH, 0);
  ASSERT_GT(research, 0);
  Invest(METALLURGY, cost - research - 1);
  EXPECT_EQ(FinishTechNextTurn(kSeat), 0);
  Invest(METALLURGY, cost - research);
  EXPECT_EQ(FinishTechNextTurn(kSeat), 1);
  EXPECT_EQ(FinishTechNextTurn(-1), 0);
  EXPECT_EQ(FinishTechNextTurn(NUM_SEATS), 0);
}

// --- LEARN_TECH ----------------------------------------------------------------------------------

TEST_F(TechJobsTest, LearnTechIsDoneForNothingOrWhatIsKnown) {
  Learn(METALLURGY);
  for (int tech : {static_cast<int>(NO_TECH), static_cast<int>(METALLURGY), 99, -4}) {
    CleanUpJobs();
    tagJob* job = SpawnLearnTechJob(kSeat, TECH_MIN, 30, ROCKETRY, 0);
    ASSERT_NE(job, nullptr);
    job->data[0] = tech;  // as a saved game may hold it
    const Outcome out = Service(ServiceLearnTechJob, job);
    EXPECT_TRUE(out.done) << tech;
    EXPECT_TRUE(out.spawned.empty()) << tech;
  }
}

TEST_F(TechJobsTest, LearnTechWaitsWhileAnotherProjectRunsThenTakesOver) {
  tagJob* job = SpawnLearnTechJob(kSeat, ECONOMIC_MIN, 30, METALLURGY, 0);
  player[kSeat].curTechProject = ROCKETRY;
  Outcome out = Service(ServiceLearnTechJob, job);
  EXPECT_TRUE(out.blocked);
  EXPECT_FALSE(out.done);
  EXPECT_TRUE(out.spawned.empty());
  EXPECT_EQ(player[kSeat].curTechProject, ROCKETRY);

  // A project that is already known does not hold the job back.
  Learn(ROCKETRY);
  job->blocked = 0;
  out = Service(ServiceLearnTechJob, job);
  EXPECT_EQ(player[kSeat].curTechProject, METALLURGY);
  EXPECT_FALSE(out.blocked);
  EXPECT_FALSE(out.done);
}

TEST_F(TechJobsTest, LearnTechForAProjectFinishingThisTurnDoesNothingMore) {
  tagJob* job = SpawnLearnTechJob(kSeat, TECH_MIN, 30, METALLURGY, 0);
  player[kSeat].curTechProject = METALLURGY;
  Invest(METALLURGY, Cost(METALLURGY));
  tagBuilding* lab = PlaceBuildingRecord(kHome, RESEARCH1, 0);
  const SlotWorkers before = WorkersOf(lab);
  const Outcome out = Service(ServiceLearnTechJob, job);
  EXPECT_TRUE(out.blocked);
  EXPECT_TRUE(out.spawned.empty());
  const SlotWorkers after = WorkersOf(lab);
  EXPECT_TRUE(std::equal(std::begin(before.labor), std::end(before.labor), after.labor));
}

TEST_F(TechJobsTest, LearnTechForTheProjectWithoutLabsAsksTheTechMinisterForAUniversity) {
  tagJob* job = SpawnLearnTechJob(kSeat, WAR_MIN, 70, METALLURGY, 0);
  player[kSeat].curTechProject = METALLURGY;
  const Outcome out = Service(ServiceLearnTechJob, job);
  EXPECT_TRUE(out.done);
  ASSERT_EQ(out.spawned, (std::vector<JobKey>{{CREATE_BLDG, RESEARCH1, -1, RESEARCH_TECH}}));
  const tagJob* build = FindSpawned(CREATE_BLDG, RESEARCH1);
  EXPECT_EQ(build->minister, TECH_MIN);
  EXPECT_EQ(build->priority, 70);

  // A lab with room but nobody to put in it: nothing to build, nothing to do but wait.
  CleanUpJobs();
  Home()->population = 0;
  PlaceBuildingRecord(kHome, RESEARCH1, 0);
  job = SpawnLearnTechJob(kSeat, WAR_MIN, 70, METALLURGY, 0);
  const Outcome idle = Service(ServiceLearnTechJob, job);
  EXPECT_TRUE(idle.blocked);
  EXPECT_FALSE(idle.done);
  EXPECT_TRUE(idle.spawned.empty());
}

TEST_F(TechJobsTest, LearnTechForTheProjectPutsIdlePeopleOnResearch) {
  tagJob* job = SpawnLearnTechJob(kSeat, TECH_MIN, 30, METALLURGY, 0);
  player[kSeat].curTechProject = METALLURGY;
  Staff(PlaceBuildingRecord(kHome, HOUSING, 20), HOUSE_PEOPLE, 4);  // idle, housed workers
  PlaceBuildingRecord(kHome, RESEARCH1, 0);
  const int before = CountEmpireProduction(kSeat, RESEARCH_TECH, 0);
  const Outcome out = Service(ServiceLearnTechJob, job);
  EXPECT_FALSE(out.blocked);
  EXPECT_FALSE(out.done);
  EXPECT_GT(CountEmpireProduction(kSeat, RESEARCH_TECH, 0), before);
}

TEST_F(TechJobsTest, LearnTechBehindMissingPrerequisitesAsksForTheFirstStepAndWaits) {
  tagJob* job = SpawnLearnTechJob(kSeat, ECONOMIC_MIN, 30, FUSION_CANNON, 0);
  Outcome out = Service(ServiceLearnTechJob, job);
  EXPECT_TRUE(out.blocked);
  EXPECT_EQ(out.spawned, (std::vector<JobKey>{{LEARN_TECH, METALLURGY, 0, 0}}));
  EXPECT_EQ(player[kSeat].curTechProject, NO_TECH);

  // A standing request for that step is raised to this job's priority, not doubled.
  tagJob* step = FindSpawned(LEARN_TECH, METALLURGY);
  step->priority = 5;
  job->blocked = 0;
  out = Service(ServiceLearnTechJob, job);
  EXPECT_TRUE(out.spawned.empty());
  EXPECT_EQ(step->priority, 30);

  // With nothing open on the way the job has nothing left to do.
  for (TECH& t : technology) t.whoCanBuild = 0;
  job->blocked = 0;
  out = Service(ServiceLearnTechJob, job);
  EXPECT_TRUE(out.done);
}

TEST_F(TechJobsTest, NoJobForATechnologyTheRaceMayNeverResearch) {
  player[kSeat].race = HUMAN;
  CampaignGameNumber = 15;  // technology 2 is barred to the Humans
  ASSERT_EQ(ApplyCampaignFeatures(1), 1);
  EXPECT_EQ(SpawnLearnTechJob(kSeat, TECH_MIN, 10, 2, 1), nullptr);
  EXPECT_TRUE(Jobs().empty());
  EXPECT_NE(SpawnLearnTechJob(kSeat, TECH_MIN, 10, 3, 1), nullptr);
  player[kSeat].race = MAUG;
  EXPECT_NE(SpawnLearnTechJob(kSeat, TECH_MIN, 10, 2, 1), nullptr);
}

// A computer seat played on the master of a network game: a research command that does not go
// out leaves the project unset, and the job waits instead of asking again and again in the pass.
TEST(LearnTechOnTheMaster, ACommandThatChangedNothingBlocksTheJob) {
  constexpr int kComputer = 2;
  gameTurn = 2;
  numPlayers = 3;
  FakeTransport fake{true};
  JoinNetGame(0);
  for (int p = 1; p < 3; ++p) playerRefs[p] = SeatPeer(p);
  player[kComputer].controller = CONTROLLER_FIRST_COMPUTER;
  InitTech();
  player[kComputer].curTechProject = NO_TECH;
  ASSERT_EQ(GetFirstLegalTech(kComputer, METALLURGY), METALLURGY);

  // The game ends while a capsule waits to be read: the command is dropped.
  fake.QueueGeneric(SeatPeer(1), false, CMD_TURN_DONE, C_GENERIC{1, 2, 0, 0, 0, 0});
  gameOver = 1;
  tagJob* job = SpawnLearnTechJob(kComputer, TECH_MIN, 30, METALLURGY, 0);
  ServiceLearnTechJob(kComputer, job);
  EXPECT_EQ(player[kComputer].curTechProject, NO_TECH);
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(job->done, 0);

  // Accepted, the project is set and the job goes on.
  gameOver = 0;
  job->blocked = 0;
  ServiceLearnTechJob(kComputer, job);
  EXPECT_EQ(player[kComputer].curTechProject, METALLURGY);
  EXPECT_EQ(job->blocked, 0);
  EXPECT_EQ(job->done, 0);
  CleanUpJobs();
}

// --- territory jobs --------------------------------------------------------------------------------

TEST_F(TechJobsTest, TerritoryJobsEndForTerritoriesThatAreNotTheSeatsPeoples) {
  using Spawner = tagJob* (*)(int, MINISTERS, int, int, int);
  using Routine = void (*)(int, tagJob*);
  const std::vector<std::pair<Spawner, Routine>> kinds = {
      {SpawnPopulationJob, ServicePopulationJob},
      {SpawnMaintainMoraleJob, ServiceMaintainMoraleJob},
      {SpawnHealPlagueJob, ServiceHealPlagueJob}};
  territory[3].owner = kSeat;  // owned but empty
  territory[3].population = 0;
  for (const auto& [spawn, routine] : kinds) {
    for (int where : {0, kOther, 3, 200, -1}) {
      CleanUpJobs();
      tagJob* job = spawn(kSeat, LABOR_MIN, 20, where, 0);
      const Outcome out = Service(routine, job);
      EXPECT_TRUE(out.done) << where;
      EXPECT_TRUE(out.spawned.empty()) << where;
    }
  }
}

TEST_F(TechJobsTest, PopulationJobEndsOnceCloningFillsTheTerritory) {
  PlaceBuildingRecord(kHome, HOUSING, 20);
  PlaceBuildingRecord(kHome, HOUSING2, 22);
  tagBuilding* clinic = PlaceBuildingRecord(kHome, CLONING_CENTER, 0);
  Staff(clinic, CLONE, 1);
  const int cloning = CountTerrProduction(Home(), CLONE, 0);
  const int room = MaxPop(Home());
  ASSERT_GT(cloning, 0);
  ASSERT_GT(room, cloning + 1);
  Learn(CLONING);

  Home()->population = static_cast<int16_t>(room - cloning);
  tagJob* job = SpawnPopulationJob(kSeat, LABOR_MIN, 20, kHome, 0);
  EXPECT_TRUE(Service(ServicePopulationJob, job).done);

  Home()->population = static_cast<int16_t>(room - cloning - 1);
  CleanUpJobs();
  job = SpawnPopulationJob(kSeat, LABOR_MIN, 20, kHome, 0);
  EXPECT_FALSE(Service(ServicePopulationJob, job).done);
}

// Cloning and healing ask step by step: the technology, then the building, then they wait for it.
TEST_F(TechJobsTest, PopulationAndPlagueJobsAskForTechnologyThenTheirBuilding) {
  using Spawner = tagJob* (*)(int, MINISTERS, int, int, int);
  using Routine = void (*)(int, tagJob*);
  struct Kind {
    const char* what;
    Spawner spawn;
    Routine routine;
    int tech, type, task;
    int standingTechPriority;  // of an older, less urgent request for the technology, after
  };
  // Cloning insists on its technology (a standing request is raised to its priority); healing
  // only asks.
  const std::vector<Kind> kinds = {
      {"cloning", SpawnPopulationJob, ServicePopulationJob, CLONING, CLONING_CENTER, CLONE, 20},
      {"plague", SpawnHealPlagueJob, ServiceHealPlagueJob, ADVANCED_MEDICINE, HOSPITAL,
       HEAL_MILITIA, 5}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    SetUp();
    PlaceBuildingRecord(kHome, HOUSING, 20);  // room for more people
    PlaceBuildingRecord(kHome, HOUSING2, 22);
    ASSERT_GT(MaxPop(Home()), Home()->population);
    tagJob* job = k.spawn(kSeat, LABOR_MIN, 20, kHome, 0);
    Outcome out = Service(k.routine, job);
    EXPECT_TRUE(out.blocked);
    EXPECT_EQ(out.spawned, (std::vector<JobKey>{{LEARN_TECH, k.tech, 0, 0}}));
    tagJob* standing = FindSpawned(LEARN_TECH, k.tech);
    EXPECT_EQ(standing->minister, LABOR_MIN);
    standing->priority = 5;
    job->blocked = 0;
    out = Service(k.routine, job);
    EXPECT_TRUE(out.blocked);
    EXPECT_TRUE(out.spawned.empty());
    EXPECT_EQ(standing->priority, k.standingTechPriority);

    Learn(k.tech);
    job->blocked = 0;
    out = Service(k.routine, job);
    EXPECT_TRUE(out.blocked);
    EXPECT_EQ(out.spawned, (std::vector<JobKey>{{CREATE_BLDG, k.type, kHome, k.task}}));
    EXPECT_EQ(FindSpawned(CREATE_BLDG, k.type)->minister, LABOR_MIN);

    // A building still under construction is waited for.
    CleanUpJobs();
    PlaceBuildingRecord(kHome, k.type, 0, 50);
    job = k.spawn(kSeat, LABOR_MIN, 20, kHome, 0);
    out = Service(k.routine, job);
    EXPECT_TRUE(out.blocked);
    EXPECT_TRUE(out.spawned.empty());
  }
}

TEST_F(TechJobsTest, MoraleJobEndsAtFullMoraleOrFullCulture) {
  tagJob* job = SpawnMaintainMoraleJob(kSeat, LABOR_MIN, 20, kHome, 0);
  Home()->morale = 100;
  Home()->population = 50;
  ASSERT_GE(CalcTerritoryMorale(Home()), 100);
  EXPECT_TRUE(Service(ServiceMaintainMoraleJob, job).done);

  // Culture already gives all it can: more would not help.
  Home()->morale = 40;
  Staff(PlaceBuildingRecord(kHome, CULTURE1, 0), CULTURE_PEOPLE, 5);
  Staff(PlaceBuildingRecord(kHome, CULTURE2, 2), CULTURE_PEOPLE, 3);
  CalcTerritoryMorale(Home());
  ASSERT_GE(mMods[MM_CULTURE], 25);
  ASSERT_LT(CalcTerritoryMorale(Home()), 100);
  CleanUpJobs();
  job = SpawnMaintainMoraleJob(kSeat, LABOR_MIN, 20, kHome, 0);
  EXPECT_TRUE(Service(ServiceMaintainMoraleJob, job).done);
}

TEST_F(TechJobsTest, MoraleJobAsksForACulturalCenterUnlessTwoStand) {
  Home()->morale = 40;
  tagJob* job = SpawnMaintainMoraleJob(kSeat, GOVERNMENT_MIN, 20, kHome, 0);
  int shownBefore[MORALE_MODIFIER_COUNT];
  mMods[MM_CULTURE] = 17;  // what a screen last showed
  std::copy(std::begin(mMods), std::end(mMods), shownBefore);
  Outcome out = Service(ServiceMaintainMoraleJob, job);
  EXPECT_TRUE(out.blocked);
  EXPECT_EQ(out.spawned,
            (std::vector<JobKey>{{CREATE_BLDG, CULTURE1, kHome, CULTURE_PEOPLE}}));
  EXPECT_TRUE(std::equal(std::begin(shownBefore), std::end(shownBefore), mMods));

  CleanUpJobs();
  PlaceBuildingRecord(kHome, CULTURE1, 0, 40);
  PlaceBuildingRecord(kHome, CULTURE2, 2, 40);
  job = SpawnMaintainMoraleJob(kSeat, GOVERNMENT_MIN, 20, kHome, 0);
  out = Service(ServiceMaintainMoraleJob, job);
  EXPECT_TRUE(out.blocked);
  EXPECT_TRUE(out.spawned.empty());
}

TEST_F(TechJobsTest, PlagueJobEndsOnceHealingRuns) {
  Learn(ADVANCED_MEDICINE);
  Staff(PlaceBuildingRecord(kHome, HOSPITAL, 0), HEAL_MILITIA, 1);
  ASSERT_GT(CountTerrProduction(Home(), HEAL_MILITIA, 0), 0);
  tagJob* job = SpawnHealPlagueJob(kSeat, LABOR_MIN, 20, kHome, 0);
  const Outcome out = Service(ServiceHealPlagueJob, job);
  EXPECT_TRUE(out.done);
  EXPECT_TRUE(out.spawned.empty());
}

}  // namespace tech_jobs_test
