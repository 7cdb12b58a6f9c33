// The civil ministers: the labour, economic, technology and government turns, shown as the job
// list (and, where land is asked for, the task forces) a seat holds after one call, on a short
// chain of fixture territories.
#include "ai/economy_ministers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/continents.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/task_forces.h"
#include "ai/war_ministers.h"
#include "engine/game/global_ids.h"
#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "engine/game/race_abilities.h"
#include "engine/state/building_types.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"
#include "support/fixture_world.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"

namespace economy_ministers_test {

constexpr int kSeat = 1;

// The ministers' own priorities, distinct so that a job shows whose priority it took.
constexpr int kLaborPriority = 31;
constexpr int kEconomicPriority = 23;
constexpr int kTechPriority = 27;
constexpr int kGovernmentPriority = 19;

// One job as the list holds it; data entries a kind does not use are 0.
struct JobRow {
  int kind, minister, priority, d0 = 0, d1 = 0, d2 = 0;
  bool operator==(const JobRow&) const = default;
};
void PrintTo(const JobRow& j, std::ostream* os) {
  *os << "{kind " << j.kind << ", minister " << j.minister << ", priority " << j.priority
      << ", data " << j.d0 << "/" << j.d1 << "/" << j.d2 << "}";
}

// Seat p's jobs in the order they were first spawned (the list keeps the newest in front).
std::vector<JobRow> Jobs(int p) {
  std::vector<JobRow> rows;
  const tagJob& head = jobQueue[p];
  for (const tagJob* j = ResolveJob(head.nextJob); j != nullptr && rows.size() <= JOB_POOL_SIZE;
       j = ResolveJob(j->nextJob)) {
    rows.push_back({j->jobType, j->minister, j->priority, j->data[0], j->data[1], j->data[2]});
  }
  std::reverse(rows.begin(), rows.end());
  return rows;
}

// The jobs of one kind, in spawn order.
std::vector<JobRow> JobsOfKind(int p, int kind) {
  std::vector<JobRow> rows;
  for (const JobRow& j : Jobs(p)) {
    if (j.kind == kind) rows.push_back(j);
  }
  return rows;
}

JobRow Building(MINISTERS m, int priority, int type, int t, int reason) {
  return {CREATE_BLDG, m, priority, type, t, reason};
}
JobRow Material(MINISTERS m, int priority, int material, int amount) {
  return {GET_MATERIAL, m, priority, material, amount};
}
JobRow Stockpile(MINISTERS m, int priority, int material) {
  return {STOCKPILE, m, priority, material};
}
JobRow Learn(MINISTERS m, int priority, int tech) { return {LEARN_TECH, m, priority, tech}; }

class CivilMinistersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    CleanUpJobs();
  }
  void TearDown() override { CleanUpJobs(); }

  // The chain as given, three seats playing (with the neutral race abilities), every territory
  // ready, the research tables fresh, and seat kSeat a computer with its ministers' priorities.
  static void World(std::vector<FixtureTerritory> chain) {
    FixtureWorldOptions options;
    options.territories = std::move(chain);
    BuildFixtureWorld(options);
    SeatPlayers(3);
    for (int t = 1; t <= world.numTerritories; ++t) {
      ReadyTerritory(t, territory[t].owner, territory[t].population, territory[t].morale);
    }
    InitBuildingArray();
    InitTech();
    gameTurn = 5;
    gameVictoryType = CONQUEST;
    eventsOn = 0;
    fastProduction = 0;
    player[kSeat].controller = CONTROLLER_FIRST_COMPUTER;
    const int priorities[TOTAL_MINISTERS] = {11, 13, kGovernmentPriority, kEconomicPriority,
                                             kTechPriority, kLaborPriority};
    for (int m = 0; m < TOTAL_MINISTERS; ++m) {
      player[kSeat].ai.minister[m].priority = static_cast<int8_t>(priorities[m]);
    }
    LinkMyTerritories(&player[kSeat], tLoop);
  }
  // A finished, paid building of the type in territory n, on the first tile that takes it.
  static tagBuilding* Build(int n, int type) {
    tagBuilding* b = CreateBuilding(&territory[n], type, static_cast<int16_t>(GetGlobalID()), -1);
    EXPECT_NE(b, nullptr) << "no site for type " << type << " in " << n;
    return b;
  }
  static void Know(int tech) { technology[tech].whoKnows |= 1 << kSeat; }
  static void SetGround(int n, int i, int value) {
    S_TILE tile = territory[n].settlement[i];
    tile.groundType = static_cast<int16_t>(value);
    territory[n].settlement[i] = tile;
  }
  // The abilities of the races' own columns, with seat kSeat playing race.
  static void PlayRace(int race) {
    player[kSeat].race = static_cast<int8_t>(race);
    abilityType = STANDARD_ABILITY;
    InitAbilities();
  }
};

// --- labour ----------------------------------------------------------------------------------------

// Two populated plains, one with plague, and a sea nobody lives on: hospitals (the plague one
// urgent), morale for every territory, culture and housing for the populated land, the food and
// art requests and the first research of the labour list. Nothing is cloned (no housing room)
// and no land is asked for (the plains are far from crowded).
TEST_F(CivilMinistersTest, LabourMinisterOnPlainsAndSea) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kSeat, .population = 300},
         {.terrain = 0, .owner = kSeat}});
  territory[1].flags |= TER_FLAG_PLAGUE;
  eventsOn = 1;
  ASSERT_NE(SeatAbility(kSeat, 27), 0);

  GetLaborMinisterJobs(kSeat);

  const std::vector<JobRow> expected = {
      Building(LABOR_MIN, 50000, HOSPITAL, 1, HEAL_MILITIA),
      Building(LABOR_MIN, kLaborPriority, HOSPITAL, 2, HEAL_MILITIA),
      {MAINTAIN_MORALE, LABOR_MIN, 9000, 1},
      Building(LABOR_MIN, kLaborPriority, CULTURE1, 1, CULTURE_PEOPLE),
      {MAINTAIN_MORALE, LABOR_MIN, 9000, 2},
      Building(LABOR_MIN, kLaborPriority, CULTURE1, 2, CULTURE_PEOPLE),
      {MAINTAIN_MORALE, LABOR_MIN, 9000, 3},
      Building(LABOR_MIN, kLaborPriority, HOUSING, 1, HOUSE_PEOPLE),
      Building(LABOR_MIN, kLaborPriority, HOUSING, 2, HOUSE_PEOPLE),
      Material(LABOR_MIN, 10000, FOOD, 100),
      Stockpile(LABOR_MIN, -4000, FOOD),
      Stockpile(LABOR_MIN, -5000, ART_OBJECTS),
      Learn(LABOR_MIN, kLaborPriority, SYNTHETIC_FERTILIZER),
  };
  EXPECT_EQ(Jobs(kSeat), expected);
  EXPECT_EQ(FindTaskForce(kSeat, LAND_EXPAND_TF), nullptr);
}

// Without random events no hospital is asked for, plague or not; a race without morale asks for
// no culture and no morale; known research moves the request down the list.
TEST_F(CivilMinistersTest, LabourMinisterWithoutEventsOrMorale) {
  World({{.terrain = 1, .owner = kSeat, .population = 500}});
  territory[1].flags |= TER_FLAG_PLAGUE;
  PlayRace(1);
  ASSERT_EQ(SeatAbility(kSeat, 27), 0);
  Know(SYNTHETIC_FERTILIZER);

  GetLaborMinisterJobs(kSeat);

  const std::vector<JobRow> expected = {
      Building(LABOR_MIN, kLaborPriority, HOUSING, 1, HOUSE_PEOPLE),
      Material(LABOR_MIN, 10000, FOOD, 100),
      Stockpile(LABOR_MIN, -4000, FOOD),
      Stockpile(LABOR_MIN, -5000, ART_OBJECTS),
      Learn(LABOR_MIN, kLaborPriority, CLONING),
  };
  EXPECT_EQ(Jobs(kSeat), expected);
}

// A standing Hospital is enough; fast production wants one culture building, not two.
TEST_F(CivilMinistersTest, HospitalsAndCultureStopAtWhatStands) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kSeat, .population = 500}});
  eventsOn = 1;
  fastProduction = 1;
  Build(1, HOSPITAL);
  Build(1, CULTURE1);

  QueueHospitals(kSeat);
  QueueCultureCenters(kSeat);

  const std::vector<JobRow> expected = {
      Building(LABOR_MIN, kLaborPriority, HOSPITAL, 2, HEAL_MILITIA),
      {MAINTAIN_MORALE, LABOR_MIN, 9000, 1},
      {MAINTAIN_MORALE, LABOR_MIN, 9000, 2},
      Building(LABOR_MIN, kLaborPriority, CULTURE1, 2, CULTURE_PEOPLE),
  };
  EXPECT_EQ(Jobs(kSeat), expected);
}

// Cloning: people are grown where housing has room, but not into a territory without culture
// for a race that riots; a territory at its land limit gives up its Cloning Center.
TEST_F(CivilMinistersTest, ClonePeopleGrowsIntoHousingAndDemolishesAtTheLandLimit) {
  World({{.terrain = 1, .owner = kSeat, .population = 200},   // housing, culture: grows
         {.terrain = 1, .owner = kSeat, .population = 200},   // housing, no culture: waits
         {.terrain = 1, .owner = kSeat, .population = 100},   // at its land limit
         {.terrain = 1, .owner = kSeat, .population = 100}}); // housing full, below the limit
  for (int n : {1, 2, 4}) Build(n, HOUSING);
  Build(1, CULTURE1);
  ASSERT_EQ(MaxPop(&territory[1]), 500);
  territory[4].population = static_cast<int16_t>(MaxPop(&territory[4]));
  // Territory 3: only the square of tiles 0, 1, 6 and 7 is buildable, so its land holds
  // (4 x 139 + 50) / 100 x 100 = 600.
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if (i != 0 && i != 1 && i != 6 && i != 7) SetGround(3, i, GROUND_UNBUILDABLE);
  }
  ASSERT_EQ(TerMaxPop(&territory[3]), 600);
  territory[3].population = 600;
  tagBuilding* cloning3 = Build(3, CLONING_CENTER);
  tagBuilding* cloning4 = Build(4, CLONING_CENTER);
  ASSERT_NE(cloning3, nullptr);
  ASSERT_NE(cloning4, nullptr);
  const int where3 = cloning3->position;
  const int where4 = cloning4->position;

  ClonePeople(kSeat);

  const std::vector<JobRow> expected = {{GROW_POPULATION, LABOR_MIN, kLaborPriority, 1}};
  EXPECT_EQ(Jobs(kSeat), expected);
  EXPECT_EQ(BuildingAt(&territory[3], where3), nullptr) << "the land is full: no more cloning";
  EXPECT_EQ(CountBuildings(&territory[3], CLASS_CLONING), 0);
  EXPECT_NE(BuildingAt(&territory[4], where4), nullptr) << "more housing would still help";

  // A race that never riots clones without culture.
  CleanUpJobs();
  PlayRace(1);
  ClonePeople(kSeat);
  EXPECT_EQ(JobsOfKind(kSeat, GROW_POPULATION),
            (std::vector<JobRow>{{GROW_POPULATION, LABOR_MIN, kLaborPriority, 1},
                                 {GROW_POPULATION, LABOR_MIN, kLaborPriority, 2}}));
}

// Tile 0 is a settlement tile like any other: a Cloning Center standing there is found and
// demolished too.
TEST_F(CivilMinistersTest, ClonePeopleDemolishesACloningCenterOnTheFirstTile) {
  World({{.terrain = 1, .owner = kSeat, .population = 100}});
  tagTer* t = &territory[1];
  t->population = static_cast<int16_t>(TerMaxPop(t));
  tagBuilding* cloning =
      CreateBuilding(t, CLONING_CENTER, static_cast<int16_t>(GetGlobalID()), 0);
  ASSERT_NE(cloning, nullptr);
  ASSERT_EQ(ByValue(cloning->position), 0);
  ASSERT_LE(MaxPop(t), t->population);

  ClonePeople(kSeat);

  EXPECT_EQ(BuildingAt(t, 0), nullptr);
  EXPECT_EQ(CountBuildings(t, CLASS_CLONING), 0);
  EXPECT_TRUE(Jobs(kSeat).empty());
}

TEST_F(CivilMinistersTest, NeedMoreSpaceAtHalfTheLandLimit) {
  World({{.terrain = 1, .owner = kSeat, .population = 100}});
  tagTer* t = &territory[1];
  const int limit = TerMaxPop(t);
  ASSERT_EQ(limit, 5000);
  const struct {
    const char* name;
    int turn, population, expected;
  } cases[] = {
      {"turn 1 always", 1, 100, 1},
      {"no people", 5, 0, 1},
      {"just below half", 5, 2499, 0},
      {"half exactly", 5, 2500, 1},
      {"above half", 5, 4000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gameTurn = c.turn;
    t->population = static_cast<int16_t>(c.population);
    EXPECT_EQ(NeedMoreSpace(t), c.expected);
  }
  EXPECT_EQ(NeedMoreSpace(nullptr), 0);
}

// Housing is asked for while people fill half of what housing holds and the land holds more
// than the housing could ever be made to; land is asked for once every territory is crowded.
TEST_F(CivilMinistersTest, QueueHousingAndTheRequestForLand) {
  World({{.terrain = 1, .owner = kSeat, .population = 251},  // one Housing (500): over half
         {.terrain = 1, .owner = kSeat, .population = 250},  // one Housing: half exactly
         {.terrain = 1, .owner = kSeat, .population = 3000},
         {.terrain = 1}});                                    // free land beside them
  Build(1, HOUSING);
  Build(2, HOUSING);
  // Territory 3 is crowded, but four Housing could hold 4 x 100 x 15 = 6000, more than its land
  // limit: more housing would not help.
  for (int i = 0; i < 4; ++i) Build(3, HOUSING);
  ASSERT_EQ(TerMaxPop(&territory[3]), 5000);
  ASSERT_LT(MaxPop(&territory[3]) / 2, 3000);

  QueueHousing(kSeat);
  EXPECT_EQ(Jobs(kSeat),
            (std::vector<JobRow>{Building(LABOR_MIN, kLaborPriority, HOUSING, 1, HOUSE_PEOPLE)}));
  EXPECT_EQ(FindTaskForce(kSeat, LAND_EXPAND_TF), nullptr) << "territory 2 has room";

  // Every territory at half its land limit: land is asked for, at the labour priority.
  for (int n : {1, 2, 3}) territory[n].population = 2500;
  CleanUpJobs();
  QueueHousing(kSeat);
  TASK_FORCE* tf = FindTaskForce(kSeat, LAND_EXPAND_TF);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(ByValue(tf->reason), NEED_SPACE);
  EXPECT_EQ(ByValue(tf->priority), kLaborPriority);
}

// --- economy ---------------------------------------------------------------------------------------

// Each terrain gets its own buildings at -1000, endurium mines only with the technology, and
// wasteland nothing; then the energy demand, the four stockpiles and the first research.
TEST_F(CivilMinistersTest, EconomicMinisterBuildsByTerrain) {
  World({{.terrain = 0, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 2, .owner = kSeat, .population = 500},
         {.terrain = 3, .owner = kSeat, .population = 500},
         {.terrain = 4, .owner = kSeat, .population = 500},
         {.terrain = 5, .owner = kSeat, .population = 500}});
  Build(1, SEA_PLATFORM);
  // A platform gives no work, so the sea still has room for more buildings.
  ASSERT_EQ(CountJobs(&territory[1]), 0);
  Know(METALLURGY);

  GetEconomicMinisterJobs(kSeat);

  const std::vector<JobRow> expected = {
      Material(ECONOMIC_MIN, 8000, ENERGY, 100),
      Stockpile(ECONOMIC_MIN, -2000, ENERGY),
      Stockpile(ECONOMIC_MIN, -3000, WOOD),
      Stockpile(ECONOMIC_MIN, -2000, IRON),
      Stockpile(ECONOMIC_MIN, -2000, ANTI_MATTER_PODS),
      Building(ECONOMIC_MIN, -1000, SEA_POWER, 1, MAKE_ENERGY),
      Building(ECONOMIC_MIN, -1000, SEA_FARM, 1, GROW_FOOD),
      Building(ECONOMIC_MIN, -1000, FARMBLDG1, 2, GROW_FOOD),
      Building(ECONOMIC_MIN, -1000, FARMBLDG1, 3, MAKE_WOOD),
      Building(ECONOMIC_MIN, -1000, POWER1, 4, MAKE_ENERGY),
      Building(ECONOMIC_MIN, -1000, MINEBLDG1, 5, MINE_IRON),
      Learn(ECONOMIC_MIN, kEconomicPriority, NUCLEAR_FUSION),
  };
  EXPECT_EQ(Jobs(kSeat), expected);

  CleanUpJobs();
  Know(ENDURIUM_TECH);
  QueueEconBuildings(kSeat);
  EXPECT_EQ(JobsOfKind(kSeat, CREATE_BLDG).at(4),
            Building(ECONOMIC_MIN, -1000, MINEBLDG1, 3, MINE_ENDURIUM));
}

// Job places x 100 at least the population: no room, so no economic (or technology) building.
// Housing gives no job places.
TEST_F(CivilMinistersTest, NoBuildingsWhereTheJobPlacesCoverThePeople) {
  World({{.terrain = 1, .owner = kSeat}, {.terrain = 1, .owner = kSeat}});
  for (int n : {1, 2}) {
    Build(n, FARMBLDG1);
    Build(n, HOUSING);
  }
  const int places = CountJobs(&territory[1]);
  ASSERT_GT(places, 0);
  territory[1].population = static_cast<int16_t>(places * 100);      // covered
  territory[2].population = static_cast<int16_t>(places * 100 + 1);  // one person too many

  QueueEconBuildings(kSeat);
  QueueTechBuildings(kSeat);

  const std::vector<JobRow> expected = {
      Building(ECONOMIC_MIN, -1000, FARMBLDG1, 2, GROW_FOOD),
      Building(TECH_MIN, -500, RESEARCH1, 2, TRADE),
  };
  EXPECT_EQ(Jobs(kSeat), expected);
}

// --- technology ------------------------------------------------------------------------------------

TEST_F(CivilMinistersTest, TechMinisterKeepsTheResearchGoing) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kSeat, .population = 500}});
  // Territory 2 has no square of four buildable tiles: no University, but a Tech Lab fits.
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if ((i / 6 + i % 6) % 2 != 0) SetGround(2, i, GROUND_UNBUILDABLE);
  }
  player[kSeat].curTechProject = CLONING;

  GetTechMinisterJobs(kSeat);

  const std::vector<JobRow> expected = {
      Learn(TECH_MIN, kTechPriority, CLONING),
      Building(TECH_MIN, -500, RESEARCH1, 1, TRADE),
      Building(TECH_MIN, -500, RESEARCH2, 2, TRADE),
      Stockpile(TECH_MIN, -2000, ELECTRONICS),
      Learn(TECH_MIN, kTechPriority, CHAOS_COMPUTERS),
  };
  EXPECT_EQ(Jobs(kSeat), expected);

  // A project already known, none, or one outside the table gives way to the first technology
  // open to the seat.
  Know(CLONING);
  const int open = NextAvailTech(&player[kSeat], 1);
  ASSERT_NE(open, NO_TECH);
  ASSERT_NE(open, CLONING);
  for (const int project : {static_cast<int>(CLONING), static_cast<int>(NO_TECH), -5, 120}) {
    SCOPED_TRACE(project);
    CleanUpJobs();
    player[kSeat].curTechProject = static_cast<int8_t>(project);
    GetTechMinisterJobs(kSeat);
    EXPECT_EQ(Jobs(kSeat).front(), Learn(TECH_MIN, kTechPriority, open));
  }
}

// --- government ------------------------------------------------------------------------------------

// A territory warrants a City Center with three factories, ports and airports together, or when
// the seat has only just settled its continent; one that has a City Center asks for none.
TEST_F(CivilMinistersTest, GovernmentMinisterPlacesCities) {
  World({{.terrain = 1, .owner = kSeat, .continent = 0, .population = 900},   // 3 works
         {.terrain = 1, .owner = kSeat, .continent = 0, .population = 900},   // 2 works
         {.terrain = 1, .owner = kSeat, .continent = 1, .population = 900},   // settled
         {.terrain = 1, .owner = kSeat, .continent = 2, .population = 900},   // settled, a city
         {.terrain = 0}});
  for (int i = 0; i < 3; ++i) Build(1, FACTORY1);
  for (int i = 0; i < 2; ++i) Build(2, FACTORY1);
  Build(4, GOVERNMENT);
  PACKED_SET(continent[0].presence, kSeat, HAVE_CITY);
  PACKED_SET(continent[1].presence, kSeat, SETTLED_CONTINENT);
  PACKED_SET(continent[2].presence, kSeat, SETTLED_CONTINENT);

  GetGovernmentMinisterJobs(kSeat);

  const std::vector<JobRow> expected = {
      Building(GOVERNMENT_MIN, -1000, GOVERNMENT, 1, BUILD_UNITS),
      Building(GOVERNMENT_MIN, -1000, GOVERNMENT, 3, BUILD_UNITS),
  };
  EXPECT_EQ(Jobs(kSeat), expected);
}

// The urgent request for a City Center anywhere: always in a manifest-destiny game, otherwise
// only while the seat owns none.
TEST_F(CivilMinistersTest, UrgentCityRequestByVictoryCondition) {
  const JobRow urgent = Building(GOVERNMENT_MIN, 5001, GOVERNMENT, -1, BUILD_UNITS);
  const struct {
    const char* name;
    int victory;
    bool hasCity;
    std::vector<JobRow> expected;
  } cases[] = {
      {"manifest destiny without a city", MANIFEST_DESTINY, false, {urgent}},
      {"manifest destiny with a city", MANIFEST_DESTINY, true, {urgent}},
      {"conquest without a city", CONQUEST, false, {urgent}},
      {"conquest with a city", CONQUEST, true, {}},
      {"altar strife with a city", ALTAR_STRIFE, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    World({{.terrain = 1, .owner = kSeat, .population = 900}});
    if (c.hasCity) Build(1, GOVERNMENT);
    gameVictoryType = static_cast<int8_t>(c.victory);
    GetGovernmentMinisterJobs(kSeat);
    EXPECT_EQ(Jobs(kSeat), c.expected);
  }
}

// A blocked urgent request drops to the minister's priority; the next turn's request raises it
// again, so the request never fades while the seat has no city.
TEST_F(CivilMinistersTest, UrgentCityRequestComesBackEachTurn) {
  World({{.terrain = 1, .owner = kSeat, .population = 900}});
  GetGovernmentMinisterJobs(kSeat);
  tagJob probe{};
  probe.jobType = CREATE_BLDG;
  for (int& d : probe.data) d = -1;
  probe.data[0] = GOVERNMENT;
  tagJob* job = FindJob(kSeat, &probe);
  ASSERT_NE(job, nullptr);
  job->priority = kGovernmentPriority;  // as the scheduler leaves a blocked urgent job
  GetGovernmentMinisterJobs(kSeat);
  EXPECT_EQ(Jobs(kSeat), (std::vector<JobRow>{Building(GOVERNMENT_MIN, 5001, GOVERNMENT, -1,
                                                       BUILD_UNITS)}));
}

// The ministers walk only the seat's own land: a ring linked for another seat is linked afresh,
// and seats out of range spawn nothing.
TEST_F(CivilMinistersTest, MinistersWalkOnlyTheirOwnLand) {
  World({{.terrain = 1, .owner = kSeat, .population = 900},
         {.terrain = 1, .owner = kSeat + 1, .population = 900}});
  LinkMyTerritories(&player[kSeat + 1], tLoop);
  QueueEconBuildings(kSeat);
  EXPECT_EQ(Jobs(kSeat),
            (std::vector<JobRow>{Building(ECONOMIC_MIN, -1000, FARMBLDG1, 1, GROW_FOOD)}));
  EXPECT_TRUE(Jobs(kSeat + 1).empty());

  for (const int bad : {-1, NUM_SEATS}) {
    GetLaborMinisterJobs(bad);
    GetEconomicMinisterJobs(bad);
    GetTechMinisterJobs(bad);
    GetGovernmentMinisterJobs(bad);
  }
  EXPECT_EQ(Jobs(kSeat).size(), 1u);
}

}  // namespace economy_ministers_test
