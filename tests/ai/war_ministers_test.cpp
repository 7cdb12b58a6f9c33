// The defence and war ministers: the forts, sea manipulators and research they ask for, and the
// defending, mine-laying, harbour, attack, hunting and shrine forces they raise, each shown as
// the seat's job list and task-force list after one call.
#include "ai/war_ministers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/building_jobs.h"
#include "ai/computer_player.h"
#include "ai/continents.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/settle_forces.h"
#include "ai/task_forces.h"
#include "ai/world_analysis.h"
#include "engine/game/campaign.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/state/building_types.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "support/analysis_fixture.h"
#include "support/labour_fixture.h"

namespace war_ministers_test {

constexpr int kSeat = kAnalysisSeat;    // computer: territories 1 and 2
constexpr int kEnemy = kAnalysisEnemy;  // territory 3, next to 2

const char* const kJobNames[TOTAL_JOB_TYPES] = {
    "NULL",
    "HEAD",
    "CREATE_BLDG",
    "BUILD_BLDG",
    "FILL_TASKFORCE",
    "CREATE_UNIT",
    "BUILD_UNIT",
    "LEARN_TECH",
    "GET_MATERIAL",
    "MAINTAIN_MORALE",
    "GROW_POPULATION",
    "HEAL_PLAGUE",
    "STOCKPILE",
    "MAINTAIN_UNIT",
};
const char* const kMinisterNames[TOTAL_MINISTERS] = {"defence",  "war",  "government",
                                                     "economic", "tech", "labour"};

// Seat p's jobs, one line each, sorted: "kind minister priority data0 data1 data2", or for a
// task-force job "FILL_TASKFORCE minister priority goal-of-its-force".
std::vector<std::string> Jobs(int p) {
  std::vector<std::string> lines;
  tagJob* job = ResolveJob(jobQueue[p].nextJob);
  for (int steps = 0; job != nullptr && steps < JOB_POOL_SIZE; ++steps) {
    const tagJob j = *job;
    std::string line = std::string(kJobNames[j.jobType]) + " " + kMinisterNames[j.minister] + " " +
                       std::to_string(j.priority) + " ";
    if (j.jobType == FILL_TASKFORCE) {
      const int goal = taskForce[p][j.data[0]].goal;
      line += goalNames[goal];
    } else {
      line += std::to_string(j.data[0]) + " " + std::to_string(j.data[1]) + " " +
              std::to_string(j.data[2]);
    }
    lines.push_back(line);
    job = ResolveJob(j.nextJob);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Seat p's task forces, one line each ("goal dst enemy priority"), sorted.
std::vector<std::string> Forces(int p) {
  std::vector<std::string> lines;
  for (const TASK_FORCE& slot : taskForce[p]) {
    const TASK_FORCE tf = slot;
    if (tf.goal == NO_TF_GOAL) continue;
    const tagTer* dst = ResolveTerritory(tf.dst);
    lines.push_back(std::string(goalNames[tf.goal]) + " " +
                    std::to_string(dst == nullptr ? 0 : dst->tNum) + " " +
                    std::to_string(tf.enemy) + " " + std::to_string(tf.priority));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

void Learn(int p, int tech) {
  technology[tech].whoKnows = static_cast<int16_t>(technology[tech].whoKnows | (1 << p));
}

void ClearTaskForces() {
  for (auto& row : taskForce) {
    for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
  }
}

class WarMinisters : public ::testing::Test {
 protected:
  void SetUp() override {
    CleanUpJobs();
    ClearTaskForces();
    BuildAnalysisWorld();
    UseFixtureRatings();
    SetupMinisters(kSeat, myGuys, 1);  // defence 20, war 10
    defenseStyle[kSeat] = NORMAL_DEFENSE;
  }
  void TearDown() override {
    RestoreAnalysisRatings();
    CleanUpJobs();
  }
  // The analysis and the ring, as the turn makes them before the ministers act.
  static void Analyse() {
    AnalyzeWorld(kSeat);
    LinkMyTerritories(&player[kSeat], tLoop);
  }
};

using Lines = std::vector<std::string>;

// --- the defence minister ------------------------------------------------------------------------

// With a normal style each territory wants two forts: the bare ones get a Laser Defense order, the
// one facing the enemy a defending force; the research goes to the head of the defence list.
TEST_F(WarMinisters, DefenceOrdersFortsAndDefendsTheFront) {
  Analyse();
  GetDefenseMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat),
            (Lines{"CREATE_BLDG defence 20 29 1 1", "CREATE_BLDG defence 20 29 2 1",
                   "FILL_TASKFORCE war 20 LAND_DEFEND", "LEARN_TECH defence 20 6 0 0"}));
  EXPECT_EQ(Forces(kSeat), (Lines{"LAND_DEFEND 2 -1 20"}));
}

// Two forts satisfy a normal style until the enemy could bring more strength than the territory
// holds: then a third is ordered, and the order stands again every turn it is gone.
TEST_F(WarMinisters, AStrongerEnemyWantsAThirdFortEveryTurn) {
  for (int t : {1, 2}) {
    for (int where : {3, 9}) ASSERT_NE(PlaceAnalysisBuilding(t, FORTBLDG1, where), nullptr);
  }
  for (int i = 0; i < 6; ++i) ASSERT_NE(PlaceAnalysisUnit(3, kEnemy, ARTILLERY4), nullptr);
  Analyse();
  const int own = territory[2].ai.fTotalStr;
  const int enemyMax = territory[2].ai.eMaxTotalStr;
  ASSERT_GT(enemyMax, own) << "the enemy's tanks can reach territory 2";
  const int farEnemy = territory[1].ai.eMaxTotalStr;
  const int farOwn = territory[1].ai.fTotalStr;
  ASSERT_LE(farEnemy, farOwn) << "territory 1 lies out of their reach";

  const Lines afterOneTurn{"CREATE_BLDG defence 20 29 2 1", "FILL_TASKFORCE war 20 LAND_DEFEND",
                           "LEARN_TECH defence 20 6 0 0"};
  GetDefenseMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat), afterOneTurn);
  // The next turn finds the same wants: nothing piles up.
  GetDefenseMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat), afterOneTurn);
  // The fort order is dropped (it blocked, or the site was lost); the next turn puts it back.
  tagJob probe{};
  probe.jobType = CREATE_BLDG;
  probe.minister = DEFENSE_MIN;
  probe.data[0] = FORTBLDG1;
  probe.data[1] = 2;
  probe.data[2] = DEFEND_ME;
  ASSERT_EQ(RemoveJob(FindJob(kSeat, &probe)), 1);
  Analyse();
  GetDefenseMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat), afterOneTurn);
  EXPECT_EQ(Forces(kSeat), (Lines{"LAND_DEFEND 2 -1 20"}));
}

// A campaign without air units bars the Flak Launcher, and with it every fort order.
TEST_F(WarMinisters, NoFortsWhereTheCampaignForbidsAirUnits) {
  CampaignGameNumber = 1;
  fCampaignFeaturesFlags = 1 << NO_AIR_UNITS;
  Learn(kSeat, FLAK);
  Analyse();
  GetDefenseMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat),
            (Lines{"FILL_TASKFORCE war 20 LAND_DEFEND", "LEARN_TECH defence 20 23 0 0"}));
  EXPECT_EQ(Forces(kSeat), (Lines{"LAND_DEFEND 2 -1 20"}));
  EXPECT_EQ(NeedsFlak(&territory[1]), 0);
}

// Learning Energy Defense turns the defence minister's Laser Defense orders into Energy Defense
// ones; a Laser Defense another minister asked for is not the defence minister's to drop.
TEST_F(WarMinisters, LaserOrdersGoOnceEnergyDefenseIsKnown) {
  Analyse();
  ASSERT_NE(SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 5, FORTBLDG1, 1, TRADE, 0), nullptr);
  GetDefenseMinisterJobs(kSeat);
  ASSERT_EQ(Jobs(kSeat),
            (Lines{"CREATE_BLDG defence 20 29 1 1", "CREATE_BLDG defence 20 29 2 1",
                   "CREATE_BLDG economic 5 29 1 14", "FILL_TASKFORCE war 20 LAND_DEFEND",
                   "LEARN_TECH defence 20 6 0 0"}));
  Learn(kSeat, ENERGY_DEFENSE);
  GetDefenseMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat),
            (Lines{"CREATE_BLDG defence 20 31 1 1", "CREATE_BLDG defence 20 31 2 1",
                   "CREATE_BLDG economic 5 29 1 14", "FILL_TASKFORCE war 20 LAND_DEFEND",
                   "LEARN_TECH defence 20 6 0 0"}));
  // Anti Matter Defense makes the Energy Defense orders obsolete in turn.
  Learn(kSeat, ANTI_MATTER_DEFENSE);
  DestroyObsoleteJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat),
            (Lines{"CREATE_BLDG economic 5 29 1 14", "FILL_TASKFORCE war 20 LAND_DEFEND",
                   "LEARN_TECH defence 20 6 0 0"}));
}

TEST_F(WarMinisters, FortAndManipulatorChoices) {
  tagTer* land = &territory[1];
  tagTer* sea = &territory[kAnalysisSea];
  // Which fort: a land territory by what p knows and whether its forts leave the air open.
  struct FortCase {
    const char* name;
    std::vector<int> known;
    std::vector<int> standing;  // fort types already in the land territory
    int landFort, flak;
  };
  const FortCase forts[] = {
      {"nothing known", {}, {}, FORTBLDG1, 0},
      {"energy defense", {ENERGY_DEFENSE}, {}, FORTBLDG2, 0},
      {"flak without ground forts", {FLAK, ENERGY_DEFENSE}, {}, FORTBLDG2, 0},
      {"flak over ground forts", {FLAK}, {FORTBLDG1}, FORTBLDG4, 1},
      {"anti matter beats flak", {FLAK, ANTI_MATTER_DEFENSE}, {FORTBLDG2}, FORTBLDG3, 1},
      {"flak launchers do not count", {FLAK}, {FORTBLDG4, FORTBLDG4}, FORTBLDG1, 0},
      {"anti matter forts cover the air", {FLAK}, {FORTBLDG1, FORTBLDG3}, FORTBLDG1, 0},
      {"two ground forts against one", {FLAK}, {FORTBLDG1, FORTBLDG2, FORTBLDG3}, FORTBLDG4, 1},
  };
  for (const FortCase& c : forts) {
    SCOPED_TRACE(c.name);
    ClearBuildingRecords();
    for (auto& row : technology) row.whoKnows = 0;
    for (int tech : c.known) Learn(kSeat, tech);
    int where = 0;
    for (int type : c.standing) ASSERT_NE(PlaceAnalysisBuilding(1, type, where++), nullptr);
    EXPECT_EQ(NeedsFlak(land), c.flak);
    EXPECT_EQ(BestFort(kSeat, land), c.landFort);
  }

  // At sea the Torpedo Fort, or a Flak Launcher over a Torpedo Fort.
  ClearBuildingRecords();
  for (auto& row : technology) row.whoKnows = 0;
  EXPECT_EQ(BestFort(kSeat, sea), SEA_FORT_BLDG);
  Learn(kSeat, FLAK);
  EXPECT_EQ(BestFort(kSeat, sea), SEA_FORT_BLDG);
  ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_FORT_BLDG, 0), nullptr);
  EXPECT_EQ(BestFort(kSeat, sea), FORTBLDG4);
  Learn(kSeat, ANTI_MATTER_DEFENSE);
  EXPECT_EQ(BestFort(kSeat, sea), FORTBLDG4) << "anti matter defense stands on land only";

  // Sea manipulators: only on a Sea Platform, each kind once.
  ClearBuildingRecords();
  Learn(kSeat, VORTEX_EMITTERS);
  Learn(kSeat, ELECTROSTATIC_GENERATORS);
  EXPECT_EQ(BestSeaManip(kSeat, sea), 0) << "no platform";
  EXPECT_EQ(BestSeaManip(kSeat, land), 0);
  ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_PLATFORM, 14), nullptr);
  EXPECT_EQ(BestSeaManip(kSeat, sea), SEA_TVG_BLDG);
  ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_TVG_BLDG, 1), nullptr);
  EXPECT_EQ(BestSeaManip(kSeat, sea), SEA_WCS_BLDG);
  ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_WCS_BLDG, 2), nullptr);
  EXPECT_EQ(BestSeaManip(kSeat, sea), 0);

  // Obsolete forts, by what p knows.
  struct ObsoleteCase {
    int tech;  // the one technology known (0 none)
    int laser, flak, energy, antiMatter, torpedo;
  };
  const ObsoleteCase obsolete[] = {
      {0, 0, 0, 0, 0, 0},
      {ENERGY_DEFENSE, 1, 0, 0, 0, 0},
      {ANTI_MATTER_DEFENSE, 1, 1, 1, 0, 0},
  };
  for (const ObsoleteCase& c : obsolete) {
    SCOPED_TRACE(c.tech);
    for (auto& row : technology) row.whoKnows = 0;
    if (c.tech != 0) Learn(kSeat, c.tech);
    EXPECT_EQ(IsObsoleteFort(kSeat, FORTBLDG1), c.laser);
    EXPECT_EQ(IsObsoleteFort(kSeat, FORTBLDG4), c.flak);
    EXPECT_EQ(IsObsoleteFort(kSeat, FORTBLDG2), c.energy);
    EXPECT_EQ(IsObsoleteFort(kSeat, FORTBLDG3), c.antiMatter);
    EXPECT_EQ(IsObsoleteFort(kSeat, SEA_FORT_BLDG), c.torpedo);
  }
}

// Mines once Proximity Detectors are known: on every peopled land territory not yet mined, but
// not where the people would riot without culture; at sea only over a finished platform. A sea
// territory with a platform also gets its manipulator order.
TEST_F(WarMinisters, MinesAndSeaManipulators) {
  tagTer& sea = territory[kAnalysisSea];
  sea.owner = kSeat;
  sea.population = 10;
  ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_PLATFORM, 14), nullptr);
  ASSERT_NE(PlaceAnalysisBuilding(1, CULTURE1, 20), nullptr);
  for (int tech : {FLAK, TARGETTING_COMPUTERS, PROXIMITY_DETECTORS, VORTEX_EMITTERS}) {
    Learn(kSeat, tech);
  }
  // One fort each is all a minimal style wants.
  defenseStyle[kSeat] = MINIMAL_DEFENSE;
  for (int t : {1, 2}) ASSERT_NE(PlaceAnalysisBuilding(t, FORTBLDG1, 3), nullptr);
  ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_FORT_BLDG, 0), nullptr);
  ASSERT_NE(SeatAbility(kSeat, 27), 0) << "the seat's people riot without culture";
  Analyse();
  GetDefenseMinisterJobs(kSeat);
  // The sea territory faces the enemy's coast as territory 2 faces its land.
  EXPECT_EQ(Forces(kSeat), (Lines{"LAND_DEFEND 2 -1 20", "LAND_MINE 1 -1 100", "SEA_DEFEND 4 -1 20",
                                  "SEA_MINE 4 -1 100"}));
  EXPECT_EQ(Jobs(kSeat),
            (Lines{"CREATE_BLDG defence 20 43 4 1", "FILL_TASKFORCE war 100 LAND_MINE",
                   "FILL_TASKFORCE war 100 SEA_MINE", "FILL_TASKFORCE war 20 LAND_DEFEND",
                   "FILL_TASKFORCE war 20 SEA_DEFEND", "LEARN_TECH defence 20 25 0 0"}));

  // Territory 1 mined, a race that keeps calm without culture, a platform still being built.
  ClearTaskForces();
  CleanUpJobs();
  territory[1].isMined = 1;
  ability[27][static_cast<uint8_t>(player[kSeat].race)] = 0;
  ClearBuildingRecords();
  for (int t : {1, 2}) ASSERT_NE(PlaceAnalysisBuilding(t, FORTBLDG1, 3), nullptr);
  ASSERT_NE(PlaceBuildingRecord(kAnalysisSea, SEA_PLATFORM, 14, 50), nullptr);
  ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_FORT_BLDG, 0), nullptr);
  Analyse();
  GetDefenseMinisterJobs(kSeat);
  EXPECT_EQ(Forces(kSeat),
            (Lines{"LAND_DEFEND 2 -1 20", "LAND_MINE 2 -1 100", "SEA_DEFEND 4 -1 20"}));
}

// A platform takes two sea manipulators at most: with two Weather Control Stations standing,
// the Tidal Vortex Generator it still lacks is not ordered; with one it is.
TEST_F(WarMinisters, TwoSeaManipulatorsFillAPlatform) {
  tagTer& sea = territory[kAnalysisSea];
  sea.owner = kSeat;
  sea.population = 10;
  Learn(kSeat, VORTEX_EMITTERS);
  struct Case {
    int stations;
    Lines jobs;
  };
  const Case cases[] = {
      {1, {"CREATE_BLDG defence 20 43 4 1"}},
      {2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stations);
    CleanUpJobs();
    ClearBuildingRecords();
    ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_PLATFORM, 14), nullptr);
    for (int i = 0; i < c.stations; ++i) {
      ASSERT_NE(PlaceAnalysisBuilding(kAnalysisSea, SEA_WCS_BLDG, 1 + i), nullptr);
    }
    Analyse();
    ASSERT_EQ(BestSeaManip(kSeat, &sea), SEA_TVG_BLDG);
    QueueSeaManip(kSeat);
    EXPECT_EQ(Jobs(kSeat), c.jobs);
  }
}

// --- harbours ------------------------------------------------------------------------------------

// Territory 3, with a shipyard, taken over by the seat: its harbour opens on sea 4.
TEST_F(WarMinisters, HarbourCover) {
  struct Case {
    const char* name;
    int seaOwner, seaPeople;
    Lines forces;
  };
  const Case cases[] = {
      {"a free sea is settled", -1, 0, {"SEA_EXPAND 4 -1 20"}},
      {"an empty sea of p's is settled", kSeat, 0, {"SEA_EXPAND 4 -1 20"}},
      {"p's peopled sea covers it", kSeat, 5, {}},
      {"an enemy's empty sea is attacked", kEnemy, 0, {"AMPHIB_ATTACK 4 1 20"}},
      {"an enemy's peopled sea is attacked", kEnemy, 5, {"AMPHIB_ATTACK 4 1 20"}},
      {"a military ally's sea is left alone", kAnalysisAlly, 5, {}},
      {"nobody's peopled sea is neither", -1, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskForces();
    CleanUpJobs();
    territory[3].owner = kSeat;
    territory[kAnalysisSea].owner = static_cast<int8_t>(c.seaOwner);
    territory[kAnalysisSea].population = static_cast<int16_t>(c.seaPeople);
    DefendHarbor(kSeat, &territory[3]);
    EXPECT_EQ(Forces(kSeat), c.forces);
    // A force already bound there is not doubled.
    DefendHarbor(kSeat, &territory[3]);
    EXPECT_EQ(Forces(kSeat), c.forces);
  }
}

// The defence minister's turn covers a harbour it finds in the ring.
TEST_F(WarMinisters, TheDefenceTurnCoversItsHarbours) {
  territory[3].owner = kSeat;
  ASSERT_NE(PlaceAnalysisBuilding(3, PORTBLDG1, 0), nullptr);
  defenseStyle[kSeat] = MINIMAL_DEFENSE;
  for (int t : {1, 2, 3}) ASSERT_NE(PlaceAnalysisBuilding(t, FORTBLDG1, 3), nullptr);
  Analyse();
  GetDefenseMinisterJobs(kSeat);
  EXPECT_EQ(Forces(kSeat), (Lines{"SEA_EXPAND 4 -1 20"}));
  EXPECT_EQ(Jobs(kSeat),
            (Lines{"FILL_TASKFORCE war 20 SEA_EXPAND", "LEARN_TECH defence 20 6 0 0"}));
}

// --- the war minister --------------------------------------------------------------------------

// At peace the war minister asks for credits, keeps a reserve, builds and researches, nothing
// more, however near the other seats stand.
TEST_F(WarMinisters, AtPeaceOnlyCreditsReserveBuildingsAndResearch) {
  // Territory 1 holds a factory and enough people for it; territory 2 is crowded with work.
  territory[1].population = 1000;
  ASSERT_NE(PlaceAnalysisBuilding(1, FACTORY1, 0), nullptr);
  ASSERT_NE(PlaceAnalysisBuilding(1, HOUSING, 12), nullptr);
  ASSERT_NE(PlaceAnalysisBuilding(2, PORTBLDG1, 0), nullptr);
  Analyse();
  GetWarMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat), (Lines{"CREATE_BLDG war -1000 14 1 14", "CREATE_BLDG war -1000 35 1 18",
                                "FILL_TASKFORCE war 10 RESERVE", "GET_MATERIAL war 12000 0 100 0",
                                "LEARN_TECH war 10 1 0 0", "STOCKPILE war -2000 0 0 0"}));
  EXPECT_EQ(Forces(kSeat), (Lines{"RESERVE 0 -1 10"}));
  // A second turn adds to the credits demanded and keeps the one reserve.
  GetWarMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat), (Lines{"CREATE_BLDG war -1000 14 1 14", "CREATE_BLDG war -1000 35 1 18",
                                "FILL_TASKFORCE war 10 RESERVE", "GET_MATERIAL war 12000 0 200 0",
                                "LEARN_TECH war 10 1 0 0", "STOCKPILE war -2000 0 0 0"}));
  EXPECT_EQ(Forces(kSeat), (Lines{"RESERVE 0 -1 10"}));
  EXPECT_EQ(CountJobs(&territory[1]), 8) << "the factory's places; housing has none";
  EXPECT_EQ(CountJobs(&territory[2]), 8);
  EXPECT_EQ(CountJobs(nullptr), 0);
}

// War buildings need more than 100 people for each job place: a factory's 8 places want 801.
TEST_F(WarMinisters, WarBuildingsWaitForPeopleToSpare) {
  ASSERT_NE(PlaceAnalysisBuilding(1, FACTORY1, 0), nullptr);
  territory[2].population = 0;
  Analyse();
  ASSERT_EQ(CountJobs(&territory[1]), 8);
  struct Case {
    int people;
    Lines jobs;
  };
  const Case cases[] = {
      {800, {}},
      {801, {"CREATE_BLDG war -1000 14 1 14", "CREATE_BLDG war -1000 35 1 18"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.people);
    CleanUpJobs();
    territory[1].population = static_cast<int16_t>(c.people);
    QueueWarBuildings(kSeat);
    EXPECT_EQ(Jobs(kSeat), c.jobs);
  }
}

// At war: an attack force on the enemy's best land within reach, amphibious until p has settled
// that continent; hunters once p can find hidden units.
TEST_F(WarMinisters, AtWarAttackForces) {
  struct Case {
    const char* name;
    bool settled, cloaking, enemyPlayed;
    Lines forces;
  };
  const Case cases[] = {
      {"unsettled continent", false, false, true, {"AMPHIB_ATTACK 3 1 10"}},
      {"settled continent", true, false, true, {"LAND_ATTACK 3 1 10"}},
      {"hunters with cloaking", true, true, true, {"LAND_ATTACK 3 1 10", "LAND_HUNT 3 1 10"}},
      {"an enemy nobody plays", true, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskForces();
    CleanUpJobs();
    ClearBuildingRecords();
    for (auto& row : technology) row.whoKnows = 0;
    if (c.settled) {
      ASSERT_NE(PlaceAnalysisBuilding(1, HOUSING, 12), nullptr);
    }
    if (c.cloaking) Learn(kSeat, CLOAKING);
    player[kEnemy].controller = static_cast<int8_t>(c.enemyPlayed ? CONTROLLER_LOCAL_HUMAN : 0);
    atWarWith[kSeat] = 1 << kEnemy;
    Analyse();
    ASSERT_EQ(CanHuntByLand(kSeat), c.cloaking ? 1 : 0);
    CreateAttackForces(kSeat);
    EXPECT_EQ(Forces(kSeat), c.forces);
  }
}

// An attack force already set against the enemy is sent on to the new target when it can get
// there; one that cannot stays where it was bound and a new one is raised.
TEST_F(WarMinisters, AnAttackForceIsRedirected) {
  ASSERT_NE(PlaceAnalysisBuilding(1, HOUSING, 12), nullptr);
  atWarWith[kSeat] = 1 << kEnemy;
  Analyse();
  TASK_FORCE* old = CreateTaskForce(kSeat, -1, kEnemy, &territory[1], LAND_ATTACK_TF, 7);
  ASSERT_NE(old, nullptr);
  CreateAttackForces(kSeat);
  EXPECT_EQ(Forces(kSeat), (Lines{"LAND_ATTACK 3 1 7"}));

  // A member on the far island cannot reach territory 3.
  ClearTaskForces();
  tagArmy* stranded = PlaceAnalysisUnit(kAnalysisIsland, kSeat, INFANTRY1);
  ASSERT_NE(stranded, nullptr);
  old = CreateTaskForce(kSeat, -1, kEnemy, &territory[1], LAND_ATTACK_TF, 7);
  AddToTaskForce(old, stranded);
  ASSERT_EQ(TFCanReach(old, &territory[3], 0), 0);
  CreateAttackForces(kSeat);
  EXPECT_EQ(Forces(kSeat), (Lines{"LAND_ATTACK 1 1 7", "LAND_ATTACK 3 1 10"}));
  // The next turn finds the new force bound for the target and raises no other.
  CreateAttackForces(kSeat);
  EXPECT_EQ(Forces(kSeat), (Lines{"LAND_ATTACK 1 1 7", "LAND_ATTACK 3 1 10"}));
}

// Targets: the enemy's territories within route level 2 of p's land, the nearest level first,
// then the best to hold.
TEST_F(WarMinisters, TargetsWithinReach) {
  Analyse();
  // The enemy also holds the island and the sea.
  territory[kAnalysisIsland].owner = kEnemy;
  territory[kAnalysisSea].owner = kEnemy;
  // Territory 3 is the less valuable land: the enemy could bring strength into it.
  territory[3].ai.eMaxTotalStr = 500;
  territory[kAnalysisIsland].ai.eMaxTotalStr = 0;
  ASSERT_LT(ScoreTerritory(&territory[3], NEED_SPACE, kSeat),
            ScoreTerritory(&territory[kAnalysisIsland], NEED_SPACE, kSeat));
  struct Case {
    const char* name;
    int dist3, distIsland, distSea;
    int land, sea;  // expected targets, 0 for none
  };
  const Case cases[] = {
      {"only the neighbour is near", 1, 3, 3, 3, 0},
      {"level 2 is in reach", 3, 2, 2, kAnalysisIsland, kAnalysisSea},
      {"level 1 beats a better level 2", 1, 2, 1, 3, kAnalysisSea},
      {"the better of one level", 2, 2, 0, kAnalysisIsland, kAnalysisSea},
      {"the better of level 1", 0, 1, 0, kAnalysisIsland, kAnalysisSea},
      {"nothing in reach", 3, 3, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    territory[3].ai.distToMe = static_cast<int16_t>(c.dist3);
    territory[kAnalysisIsland].ai.distToMe = static_cast<int16_t>(c.distIsland);
    territory[kAnalysisSea].ai.distToMe = static_cast<int16_t>(c.distSea);
    const tagTer* land = GetTarget(kSeat, kEnemy, 1);
    const tagTer* sea = GetTarget(kSeat, kEnemy, 0);
    EXPECT_EQ(land == nullptr ? 0 : land->tNum, c.land);
    EXPECT_EQ(sea == nullptr ? 0 : sea->tNum, c.sea);
  }
  EXPECT_EQ(GetTarget(kSeat, kAnalysisAlly, 1), nullptr) << "the ally's land lies beyond reach";

  // Equal scores in the same level: the lower-numbered territory keeps the target, at level 1
  // and at level 2 alike.
  territory[3].ai.eMaxTotalStr = 0;
  territory[kAnalysisIsland].ai.eMaxTotalStr = 0;
  const int score3 = ScoreTerritory(&territory[3], NEED_SPACE, kSeat);
  const int scoreIsland = ScoreTerritory(&territory[kAnalysisIsland], NEED_SPACE, kSeat);
  (score3 > scoreIsland ? territory[3] : territory[kAnalysisIsland]).ai.eMaxTotalStr =
      std::abs(score3 - scoreIsland);
  ASSERT_EQ(ScoreTerritory(&territory[3], NEED_SPACE, kSeat),
            ScoreTerritory(&territory[kAnalysisIsland], NEED_SPACE, kSeat));
  for (const int level : {1, 2}) {
    SCOPED_TRACE(level);
    territory[3].ai.distToMe = static_cast<int16_t>(level);
    territory[kAnalysisIsland].ai.distToMe = static_cast<int16_t>(level);
    const tagTer* tied = GetTarget(kSeat, kEnemy, 1);
    EXPECT_EQ(tied == nullptr ? 0 : tied->tNum, 3);
  }
  // One point less for territory 3 and the island is the target.
  territory[3].ai.eMaxTotalStr = territory[3].ai.eMaxTotalStr + 1;
  const tagTer* better = GetTarget(kSeat, kEnemy, 1);
  EXPECT_EQ(better == nullptr ? 0 : better->tNum, kAnalysisIsland);

  EXPECT_EQ(GetTarget(kSeat, -1, 1), nullptr);
  EXPECT_EQ(GetTarget(kSeat, NUM_SEATS, 1), nullptr);
}

// A sea front: the enemy's sea within reach draws a sea attack and, with the hulls to find
// them, sea hunters.
TEST_F(WarMinisters, AtWarAtSea) {
  ASSERT_NE(PlaceAnalysisBuilding(1, HOUSING, 12), nullptr);
  territory[kAnalysisSea].owner = kEnemy;
  Learn(kSeat, ZERO_FRICTION_HULLS);
  atWarWith[kSeat] = 1 << kEnemy;
  Analyse();
  territory[kAnalysisSea].ai.distToMe = 2;
  // The sea is no continent of p's: the attack there goes amphibious.
  CreateAttackForces(kSeat);
  EXPECT_EQ(Forces(kSeat),
            (Lines{"AMPHIB_ATTACK 4 1 10", "LAND_ATTACK 3 1 10", "SEA_HUNT 4 1 10"}));
  EXPECT_EQ(CanHuntBySea(kSeat), 1);
  EXPECT_EQ(CanHuntByLand(kSeat), 0);
}

// --- shrines ------------------------------------------------------------------------------------

// In a shrine game the war minister goes after the shrines p knows of near its land: a free one
// is guarded, one on p's own empty land settled, an enemy's attacked while at war with its
// owner; the places p has not searched yet get a searching force each.
TEST_F(WarMinisters, ShrineForces) {
  gameVictoryType = ALTAR_STRIFE;
  territory[2].population = 0;
  Analyse();
  const auto mark = [](int t, int value, int dist) {
    PACKED_SET(territory[t].shrinePresent, kSeat, value);
    territory[t].ai.distToMe = static_cast<int16_t>(dist);
  };
  mark(1, 0, 0);                // searched, no shrine
  mark(2, 1, 0);                // p's, empty
  mark(3, 1, 1);                // the enemy's
  mark(kAnalysisSea, -1, 2);    // not searched
  mark(5, -1, 2);               // the ally's, not searched
  mark(kAnalysisIsland, 1, 2);  // nobody's
  struct Case {
    const char* name;
    bool atWar;
    Lines forces;
  };
  const Case cases[] = {
      {"at peace",
       false,
       {"LAND_DEFEND 6 -1 10", "LAND_EXPAND 2 -1 10", "LAND_SHRINE 5 -1 10", "SEA_SHRINE 4 -1 10"}},
      {"at war with the shrine's owner",
       true,
       {"LAND_ATTACK 3 1 10", "LAND_DEFEND 6 -1 10", "LAND_EXPAND 2 -1 10", "LAND_SHRINE 5 -1 10",
        "SEA_SHRINE 4 -1 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskForces();
    CleanUpJobs();
    atWarWith[kSeat] = c.atWar ? 1 << kEnemy : 0;
    CreateShrineForces(kSeat);
    EXPECT_EQ(Forces(kSeat), c.forces);
    // Another turn raises nothing new.
    CreateShrineForces(kSeat);
    EXPECT_EQ(Forces(kSeat), c.forces);
  }

  // Out of reach, nothing; a shrine at sea on p's empty water is settled only while p has no
  // sea settlers at all.
  ClearTaskForces();
  atWarWith[kSeat] = 0;
  for (int t = 1; t <= kAnalysisIsland; ++t) mark(t, 0, 0);
  mark(kAnalysisIsland, 1, 3);
  territory[kAnalysisSea].owner = kSeat;
  mark(kAnalysisSea, 1, 1);
  ASSERT_NE(CreateTaskForce(kSeat, -1, -1, &territory[1], SEA_EXPAND_TF, 3), nullptr);
  CreateShrineForces(kSeat);
  EXPECT_EQ(Forces(kSeat), (Lines{"SEA_EXPAND 1 -1 3"}));
  ClearTaskForces();
  CreateShrineForces(kSeat);
  EXPECT_EQ(Forces(kSeat), (Lines{"SEA_EXPAND 4 -1 10"}));
}

// The war minister's turn seeks shrines in a shrine game only.
TEST_F(WarMinisters, TheWarTurnSeeksShrinesInAShrineGameOnly) {
  for (const int victory : {int{ALTAR_STRIFE}, int{MANIFEST_DESTINY}}) {
    SCOPED_TRACE(victory);
    ClearTaskForces();
    CleanUpJobs();
    gameVictoryType = static_cast<int8_t>(victory);
    Analyse();
    PACKED_SET(territory[kAnalysisIsland].shrinePresent, kSeat, 1);
    territory[kAnalysisIsland].ai.distToMe = 2;
    GetWarMinisterJobs(kSeat);
    EXPECT_EQ(Forces(kSeat), victory == ALTAR_STRIFE
                                 ? (Lines{"LAND_DEFEND 6 -1 10", "RESERVE 0 -1 10"})
                                 : (Lines{"RESERVE 0 -1 10"}));
  }
}

// --- research ------------------------------------------------------------------------------------

TEST_F(WarMinisters, ResearchFollowsTheMinistersList) {
  RequestTech(kSeat, DEFENSE_MIN, defenseTechPreference);
  EXPECT_EQ(Jobs(kSeat), (Lines{"LEARN_TECH defence 20 6 0 0"}));
  // Known technologies are passed over.
  CleanUpJobs();
  for (int tech : {ADVANCED_MEDICINE, ELECTRONIC_TECH, FUSION_CANNON}) Learn(kSeat, tech);
  RequestTech(kSeat, WAR_MIN, warTechPreference);
  EXPECT_EQ(Jobs(kSeat), (Lines{"LEARN_TECH war 10 10 0 0"}));
  // Everything known: nothing asked.
  CleanUpJobs();
  for (const TECHNOLOGY_LIST* t = defenseTechPreference; *t != NO_TECH; ++t) Learn(kSeat, *t);
  RequestTech(kSeat, DEFENSE_MIN, defenseTechPreference);
  EXPECT_TRUE(Jobs(kSeat).empty());
  RequestTech(kSeat, DEFENSE_MIN, nullptr);
  RequestTech(-1, DEFENSE_MIN, warTechPreference);
  EXPECT_TRUE(Jobs(kSeat).empty());
}

// A technology the campaign bars for p's race is passed over: the list goes on to the next.
TEST_F(WarMinisters, ResearchPassesOverABarredTechnology) {
  int row = 0;
  int race = -1;
  int barred = 0;
  for (int s = 1; s <= CAMPAIGN_SCENARIOS && row == 0; ++s) {
    for (const CAMPAIGN_FEATURE& f : CampaignFeatures[s].feature) {
      if (f.attribute != CANT_RESEARCH_TECH) continue;
      const int n = f.detail[0];
      row = s;
      race = f.detail[1];
      barred = f.detail[n + 1];
      break;
    }
  }
  ASSERT_NE(row, 0) << "a scenario bars a technology";
  ASSERT_GT(barred, 0);
  CampaignGameNumber = row;
  fCampaignFeaturesFlags = 1 << CANT_RESEARCH_TECH;
  player[kSeat].race = static_cast<int8_t>(race);
  const int next = barred == ROCKETRY ? FLAK : ROCKETRY;
  const TECHNOLOGY_LIST list[] = {static_cast<TECHNOLOGY_LIST>(barred),
                                  static_cast<TECHNOLOGY_LIST>(next), NO_TECH};
  RequestTech(kSeat, TECH_MIN, list);
  const int techPriority = player[kSeat].ai.minister[TECH_MIN].priority;
  EXPECT_EQ(Jobs(kSeat), (Lines{"LEARN_TECH tech " + std::to_string(techPriority) + " " +
                                std::to_string(next) + " 0 0"}));
}

}  // namespace war_ministers_test
