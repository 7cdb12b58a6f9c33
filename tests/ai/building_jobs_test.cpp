// The computer players' building jobs: site scoring with the defence grid, the choice of a
// territory, the two job services and fort replacement, and the ministers' claims, over a short
// chain of fixture territories (each east of the one before).
#include "ai/building_jobs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/settle_forces.h"
#include "ai/task_forces.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/game/campaign.h"
#include "engine/game/random.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"
#include "support/fixture_world.h"
#include "support/generator_state.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"

namespace building_jobs_test {

constexpr int kSeat = 1;
constexpr int kEnemy = 2;

tagTer* T(int n) { return &territory[n]; }

struct LandRequest {
  int p, priority, reason;
  bool operator==(const LandRequest&) const = default;
};
std::vector<LandRequest> landRequests;
void RecordLandRequest(int p, int priority, int reason) {
  landRequests.push_back({p, priority, reason});
}

class BuildingJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CleanUpJobs();
    landRequests.clear();
    saved_ = ReplaceLandRequest(RecordLandRequest);
  }
  void TearDown() override {
    ReplaceLandRequest(saved_);
    CleanUpJobs();
  }

  // The chain as given, three seats playing, every territory ready for building and the seat's
  // ring linked.
  static void World(std::vector<FixtureTerritory> chain) {
    FixtureWorldOptions options;
    options.territories = std::move(chain);
    BuildFixtureWorld(options);
    SeatPlayers(3);
    for (int t = 1; t <= world.numTerritories; ++t) {
      ReadyTerritory(t, territory[t].owner, territory[t].population, territory[t].morale);
    }
    FixupBuildingArray();
    LinkMyTerritories(&player[kSeat], tLoop);
  }
  static void Count(int t, int cls, int n) { PACKED_SET(territory[t].ai.nBuildings, cls, n); }
  static void Learn(int tech) { technology[tech].whoKnows |= 1 << kSeat; }
  static void FillStocks(int t, int amount) {
    for (int m = 1; m < TOTAL_MATERIALS; ++m) SetStock(t, m, amount);
  }
  // Every settlement tile of t made worthless ground.
  static void NoSites(int t) {
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      S_TILE tile = territory[t].settlement[i];
      tile.groundType = GROUND_UNBUILDABLE;
      territory[t].settlement[i] = tile;
    }
  }
  static tagJob* Job(int kind, std::initializer_list<int> data) {
    tagJob probe{};
    probe.jobType = kind;
    for (int& d : probe.data) d = -1;
    int i = 0;
    for (int d : data) probe.data[i++] = d;
    return FindJob(kSeat, &probe);
  }

  // A Laser Defense on tile 20 of the seat's territory 1; the seat knows Energy Defense and has
  // credits enough, but no materials.
  static void LaserDefenseWorld() {
    World({{.terrain = 1, .owner = kSeat, .population = 500}});
    Learn(ENERGY_DEFENSE);
    PlaceBuildingRecord(1, FORTBLDG1, 20);
    FixupBuildingArray();
    SetCredits(kSeat, 100000);
  }
  // job blocked, waiting for a LEARN_TECH job of tech with its minister and priority.
  static void ExpectWaitsToLearn(const tagJob* job, int tech, int minister, int priority) {
    EXPECT_EQ(ByValue(job->blocked), 1);
    EXPECT_EQ(ByValue(job->done), 0);
    tagJob* learn = Job(LEARN_TECH, {tech});
    ASSERT_NE(learn, nullptr) << "no LEARN_TECH for " << tech;
    EXPECT_EQ(ByValue(learn->minister), minister);
    EXPECT_EQ(ByValue(learn->priority), priority);
  }

 private:
  LandRequestRoutine saved_ = nullptr;
};

// --- site scores ----------------------------------------------------------------------------------

struct ScoreCase {
  const char* what;
  int type;
  int reason;
  int terrain;
  std::vector<std::array<int, 2>> counts;  // analysis counts: class, buildings
  int expectedScore;
  int expectedValue;
};

// Every tile yields food 3, wood 2, energy 4, iron 5 and endurium 1 (4 once weighed), so
// Q = 9 + 4 + 16 + 25 + 16 = 70 and every tile scores alike: the first legal tile in
// centre-first order (14) is the one taken. Nobody lives there and nothing stands there, so no
// people or jobs move the score.
TEST_F(BuildingJobsTest, TileScoresFollowTheBuildingClass) {
  const std::vector<ScoreCase> cases = {
      {"farm for food", FARMBLDG1, GROW_FOOD, 1, {}, 9 + 2 - (16 + 25 + 16) / 2, 3},
      {"farm for wood", FARMBLDG1, MAKE_WOOD, 1, {}, 4 + 3 - (16 + 25 + 16) / 2, 2},
      {"mine for iron", MINEBLDG1, MINE_IRON, 1, {}, 25 + 4 - (16 + 9 + 4) / 2, 5},
      {"mine for endurium", MINEBLDG1, MINE_ENDURIUM, 1, {}, 16 + 5 - (16 + 9 + 4) / 2, 4},
      {"power", POWER1, MAKE_ENERGY, 1, {}, 16 - (9 + 4 + 25 + 16) / 2, 4},
      {"power beside research", POWER1, MAKE_ENERGY, 1, {{CLASS_RESEARCH, 1}}, -11 + 100, 4},
      {"factory", FACTORY1, 0, 1, {{CLASS_MINE, 2}}, 5000 + 2000 - 70, 0},
      {"factory in mountains", FACTORY1, 0, 4, {{CLASS_MINE, 2}}, 5000 + 2000 + 500 - 70, 0},
      {"research without power", RESEARCH1, 0, 1, {}, -70, 0},
      {"research in a swamp", RESEARCH1, 0, 3, {{CLASS_POWER, 3}}, 5000 + 3000 + 500 - 70, 0},
      {"second research", RESEARCH1, 0, 1, {{CLASS_POWER, 3}, {CLASS_RESEARCH, 1}},
       5000 + (3000 >> 1) - 70, 0},
      {"third research", RESEARCH1, 0, 1, {{CLASS_POWER, 3}, {CLASS_RESEARCH, 2}},
       NO_SITE_SCORE, 0},
      {"culture", CULTURE1, 0, 1, {}, 5000 - 70, 0},
      {"second culture", CULTURE1, 0, 1, {{CLASS_CULTURE, 1}}, NO_SITE_SCORE, 0},
      {"airport in a swamp", AIRPORT1, 0, 3, {}, 5000 - 70 - 500, 0},
      {"airport in mountains", AIRPORT1, 0, 4, {}, 5000 - 70 - 250, 0},
      {"missile base", MISSILEBLDG1, 0, 1, {}, 5000 - 70, 0},
      {"second missile base", MISSILEBLDG1, 0, 1, {{CLASS_MISSILE, 1}}, NO_SITE_SCORE, 0},
      {"cloning", CLONING_CENTER, 0, 1, {}, 5000 - 70, 0},
      {"second cloning", CLONING_CENTER, 0, 1, {{CLASS_CLONING, 1}}, NO_SITE_SCORE, 0},
      {"wanted fort", FORTBLDG1, 0, 1, {}, -70, 0},
      {"fort enough", FORTBLDG1, 0, 1, {{CLASS_FORT, 2}}, NO_SITE_SCORE, 0},
      {"hospital", HOSPITAL, 0, 1, {}, 5000 - 70, 0},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    World({{.terrain = c.terrain, .owner = kSeat, .food = 300, .energy = 400, .wood = 200,
            .iron = 500, .endurium = 100}});
    for (const auto& [cls, n] : c.counts) Count(1, cls, n);
    int spot = -2;
    int value = -2;
    EXPECT_EQ(FindBestTile(T(1), c.type, c.reason, &spot, &value), c.expectedScore);
    EXPECT_EQ(spot, 14);
    EXPECT_EQ(value, c.expectedValue);
  }
}

TEST_F(BuildingJobsTest, PortsServeTheContinentTheirReasonNames) {
  World({{.terrain = 3, .owner = kSeat}, {.terrain = 0, .continent = 1}});
  territory[1].adjacentContinents = 1 << 1;
  int spot = -1;
  int value = 0;
  EXPECT_EQ(FindBestTile(T(1), PORTBLDG1, 1, &spot, &value), 5000 - 500);
  EXPECT_EQ(FindBestTile(T(1), PORTBLDG1, 2, &spot, &value), NO_SITE_SCORE);
  territory[1].adjacentContinents = 0;
  territory[1].adjacentLandContinents = 1 << 2;
  EXPECT_EQ(FindBestTile(T(1), PORTBLDG1, 2, &spot, &value), 5000 - 500);
  EXPECT_EQ(FindBestTile(T(1), PORTBLDG1, 40, &spot, &value), NO_SITE_SCORE);
}

TEST_F(BuildingJobsTest, BestTileWinsOnlyWhenStrictlyBetterAndPeopleAndJobsCount) {
  World({{.terrain = 1, .owner = kSeat, .iron = 100,
          .tiles = {{.index = 2, .iron = 900}, {.index = 35, .iron = 900}}}});
  int spot = -1;
  int value = 0;
  // Tiles 2 and 35 tie; 2 comes first in centre-first order. (A one-tile mine, so that each
  // tile is weighed alone.)
  EXPECT_EQ(FindBestTile(T(1), MINEBLDG2, MINE_IRON, &spot, &value), 81);
  EXPECT_EQ(spot, 2);
  EXPECT_EQ(value, 9);

  // Workers at hand raise a site's worth, places to work lower it (housing is no work).
  territory[1].population = 500;
  int happy = 0;
  int sad = 0;
  GetHappySadPeople(T(1), &happy, &sad);
  ASSERT_GT(happy, 0);
  PlaceBuildingRecord(1, HOUSING, 0);
  tagBuilding* farm = PlaceBuildingRecord(1, FARMBLDG1, 33);
  const int jobs = MaxLabor(farm);
  ASSERT_GT(jobs, 0);
  EXPECT_EQ(FindBestTile(T(1), MINEBLDG2, MINE_IRON, &spot, &value), 81 + 100 * (happy - jobs));
  EXPECT_EQ(spot, 2);
}

TEST_F(BuildingJobsTest, TooManyResearchBuildingsScoreNothingYetANamedTerritoryGetsTheFirstTile) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kSeat, .population = 500}});
  Count(1, CLASS_RESEARCH, 2);
  Count(2, CLASS_RESEARCH, 2);
  PlaceBuildingRecord(1, HOUSING, 14);  // the centre is taken: 15 is the first legal tile
  FixupBuildingArray();
  int spot = -1;
  int value = 0;
  EXPECT_EQ(FindBestTile(T(1), RESEARCH1, 0, &spot, &value), NO_SITE_SCORE);
  EXPECT_EQ(spot, 15);

  // Asked for anywhere, neither territory is chosen; named, the building goes on that tile.
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, RESEARCH1, -1, 0), nullptr);
  Count(2, CLASS_RESEARCH, 1);
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, RESEARCH1, -1, 0), T(2));
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, RESEARCH1, 1, 0), T(1));

  SetCredits(kSeat, 100000);
  FillStocks(1, 10000);
  tagBuilding* b = StartAIBuilding(kSeat, T(1), RESEARCH1, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ByValue(b->position), 15);
  EXPECT_EQ(BuildingAt(T(1), 15), b);
}

TEST_F(BuildingJobsTest, NoLegalTileGivesNoSiteAndNoTile) {
  World({{.terrain = 1, .owner = kSeat, .population = 500, .food = 300}});
  NoSites(1);
  int spot = 7;
  int value = 7;
  EXPECT_EQ(FindBestTile(T(1), HOSPITAL, 0, &spot, &value), NO_SITE_SCORE);
  EXPECT_EQ(spot, -1);
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, HOSPITAL, -1, 0), nullptr);
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, HOSPITAL, 1, 0), nullptr);
  EXPECT_EQ(StartAIBuilding(kSeat, nullptr, HOSPITAL, 0), nullptr);
  EXPECT_EQ(FindBestTile(nullptr, HOSPITAL, 0, &spot, &value), NO_SITE_SCORE);
  EXPECT_EQ(spot, -1);
}

TEST_F(BuildingJobsTest, NamedTerritoryMustBeOwnedPeopledAndHaveASite) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kSeat},
         {.terrain = 1, .owner = kEnemy, .population = 500}});
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, HOSPITAL, 1, 0), T(1));
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, HOSPITAL, 2, 0), nullptr);  // nobody lives there
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, HOSPITAL, 3, 0), nullptr);  // another seat's
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, HOSPITAL, 0, 0), nullptr);
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, HOSPITAL, 112, 0), nullptr);
  // Anywhere: only the peopled territory of the ring.
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, HOSPITAL, -1, 0), T(1));
}

TEST_F(BuildingJobsTest, SeaShrineSiteSearchLeavesTheGameGeneratorAlone) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 0, .owner = kSeat, .population = 100}});
  const GeneratorState before = SaveGenerator();
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, SEA_SHRINE, 2, 0), T(2));
  EXPECT_EQ(FindBestBuildingTerritory(kSeat, SEA_SHRINE, 1, 0), nullptr);  // on land
  EXPECT_EQ(SaveGenerator(), before);
}

// --- the defence grid -----------------------------------------------------------------------------

TEST_F(BuildingJobsTest, FrontsReachThroughEmptyLandAndLeaveTheSearchFlagsAsFound) {
  // 1 seat - 2 seat (the one graded) - 3 empty - 4 enemy; 5 enemy also borders 2 from the east.
  World({{.terrain = 1, .owner = kSeat, .population = 100},
         {.terrain = 1, .owner = kSeat, .population = 100},
         {.terrain = 1},
         {.terrain = 1, .owner = kEnemy, .population = 100},
         {.terrain = 1, .owner = kEnemy, .population = 100}});
  AddConnection(territory[2], 5);
  AddConnection(territory[5], 2);
  const int32_t search = 512 << kSeat;
  territory[4].flags |= search;  // left by someone else: must be there afterwards
  std::array<int32_t, NUM_TERRITORY_RECORDS> flags{};
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) flags[n] = territory[n].flags;

  // Two enemies to the east are one eastern front.
  EXPECT_EQ(CalcDefFronts(T(2), kSeat), 2);
  EXPECT_EQ(EnemyFront(T(3), kSeat), 1);
  EXPECT_EQ(EnemyFront(T(1), kSeat), 0);
  EXPECT_EQ(CalcDefFronts(T(2), -1), 0);
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) EXPECT_EQ(ByValue(territory[n].flags), flags[n]) << n;

  int grid[SETTLEMENT_TILES];
  CalcDefGrid(T(2), grid);
  for (int i = 0; i < SETTLEMENT_TILES; ++i) EXPECT_EQ(grid[i], std::max(0, eastDef[i])) << i;

  // The enemy also on the west: both tables count, each tile at its better value.
  territory[1].owner = kEnemy;
  EXPECT_EQ(CalcDefFronts(T(2), kSeat), 2 | 8);
  CalcDefGrid(T(2), grid);
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    EXPECT_EQ(grid[i], std::max({0, eastDef[i], westDef[i]})) << i;
  }
}

// The front search as first written: every record number in turn, asking whether t connects to
// it, with its own marks.
bool ReferenceFront(const tagTer* t, int p, std::array<bool, NUM_TERRITORY_RECORDS>& seen) {
  if (t->population > 0) {
    const int owner = t->owner;
    if (owner == p) return false;
    return owner < 0 || owner >= NUM_SEATS || HasPactType(p, owner, 2) == 0;
  }
  seen[t - territory] = true;
  for (int n = 1; n < NUM_TERRITORY_RECORDS; ++n) {
    if (!IsConnected(*t, n) || seen[n]) continue;
    if (ReferenceFront(&territory[n], p, seen)) return true;
  }
  return false;
}

// Random links between the eight territories and to records past them (one way or both, bit 0
// of the first word set too), random owners and people: each territory's fronts and whether it
// is on one are those of the search over every record number, and the search flags found on the
// records are there afterwards.
TEST_F(BuildingJobsTest, FrontsFollowEveryLinkOnRandomMaps) {
  std::vector<FixtureTerritory> chain(kMaxFixtureTerritories);
  World(chain);
  std::mt19937 random(8);
  auto pick = [&random](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  const int32_t search = 512 << kSeat;
  int fronts = 0;
  for (int round = 0; round < 200; ++round) {
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
      for (int16_t& w : territory[n].connections) w = 0;
      territory[n].flags = pick(0, 3) == 0 ? territory[n].flags | search : territory[n].flags & ~search;
    }
    for (int n = 1; n <= kMaxFixtureTerritories; ++n) {
      territory[n].owner = pick(-1, 3);
      territory[n].population = static_cast<int16_t>(pick(0, 1) * 100);
      for (int links = pick(0, 3); links > 0; --links) {
        const int u = pick(0, 9) == 0 ? pick(0, NUM_TERRITORY_RECORDS - 1)
                                      : pick(1, kMaxFixtureTerritories);
        AddConnection(territory[n], u);
        if (pick(0, 3) != 0) AddConnection(territory[u], n);
      }
    }
    std::array<int32_t, NUM_TERRITORY_RECORDS> flags{};
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) flags[n] = territory[n].flags;
    for (int n = 1; n <= kMaxFixtureTerritories; ++n) {
      tagTer* t = T(n);
      int expected = 0;
      for (int u = 1; u < NUM_TERRITORY_RECORDS; ++u) {
        if (!IsConnected(*t, u)) continue;
        std::array<bool, NUM_TERRITORY_RECORDS> seen{};
        if (ReferenceFront(&territory[u], kSeat, seen)) expected |= AttackDir(&territory[u], t, 0);
      }
      std::array<bool, NUM_TERRITORY_RECORDS> seen{};
      const int onFront = ReferenceFront(t, kSeat, seen) ? 1 : 0;
      ASSERT_EQ(CalcDefFronts(t, kSeat), expected) << "round " << round << " territory " << n;
      ASSERT_EQ(EnemyFront(t, kSeat), onFront) << "round " << round << " territory " << n;
      fronts += expected != 0;
    }
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) ASSERT_EQ(ByValue(territory[n].flags), flags[n]) << n;
  }
  EXPECT_GT(fronts, 100);
}

TEST_F(BuildingJobsTest, MilitaryAlliesAndOwnLandAreNoFront) {
  World({{.terrain = 1, .owner = kSeat, .population = 100},
         {.terrain = 1},
         {.terrain = 1, .owner = kEnemy, .population = 100}});
  EXPECT_EQ(CalcDefFronts(T(1), kSeat), 2);
  allowAlliances = 1;
  PACKED_SET(player[kSeat].alliance, kEnemy, 2);
  EXPECT_EQ(CalcDefFronts(T(1), kSeat), 0);
  // Nobody on the far side of the empty land at all.
  territory[3].population = 0;
  territory[3].owner = -1;
  EXPECT_EQ(CalcDefFronts(T(1), kSeat), 0);
}

TEST_F(BuildingJobsTest, FortsFaceTheFrontAndFlakLaunchersHideFromIt) {
  World({{.terrain = 1, .owner = kSeat},
         {.terrain = 1, .owner = kEnemy, .population = 100}});
  int spot = -1;
  int value = 0;
  // eastDef is 9 on tiles 17 and 23 of the eastern column; 17 comes first.
  EXPECT_EQ(FindBestTile(T(1), FORTBLDG1, DEFEND_ME, &spot, &value), 900);
  EXPECT_EQ(spot, 17);
  EXPECT_EQ(FindBestTile(T(1), FORTBLDG4, DEFEND_ME, &spot, &value), 0);
  EXPECT_EQ(spot, 14);
  // Other buildings keep away from the front: 50 per point.
  EXPECT_EQ(FindBestTile(T(1), HOSPITAL, 0, &spot, &value), 5000);
  EXPECT_EQ(spot, 14);
}

// --- forts ------------------------------------------------------------------------------------------

TEST_F(BuildingJobsTest, FortReplacementAndTheTechnologyToLearn) {
  struct Case {
    int type;
    bool energy, antiMatter, sea;
    int replacement, tech;
  };
  const std::vector<Case> cases = {
      {FORTBLDG1, false, false, false, FORTBLDG1, ENERGY_DEFENSE},
      {FORTBLDG1, true, false, false, FORTBLDG2, ANTI_MATTER_DEFENSE},
      {FORTBLDG1, true, true, false, FORTBLDG3, 0},
      {FORTBLDG1, false, true, false, FORTBLDG3, ENERGY_DEFENSE},
      {FORTBLDG4, true, false, false, FORTBLDG4, ANTI_MATTER_DEFENSE},
      {FORTBLDG4, false, true, false, FORTBLDG3, 0},
      {FORTBLDG2, true, false, false, FORTBLDG2, ANTI_MATTER_DEFENSE},
      {FORTBLDG2, true, true, false, FORTBLDG3, 0},
      {FORTBLDG3, true, true, false, FORTBLDG3, 0},
      {SEA_FORT_BLDG, true, true, true, SEA_FORT_BLDG, 0},
      {FORTBLDG1, true, true, true, FORTBLDG1, 0},  // at sea nothing replaces a fort
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " energy " << c.energy
                                    << " anti-matter " << c.antiMatter << " sea " << c.sea);
    World({{.terrain = c.sea ? 0 : 1, .owner = kSeat}});
    technology[ENERGY_DEFENSE].whoKnows = 0;
    technology[ANTI_MATTER_DEFENSE].whoKnows = 0;
    if (c.energy) Learn(ENERGY_DEFENSE);
    if (c.antiMatter) Learn(ANTI_MATTER_DEFENSE);
    EXPECT_EQ(GetBestReplacement(kSeat, T(1), c.type), c.replacement);
    // Only a fort nothing better replaces asks for a technology.
    if (c.replacement == c.type) {
      EXPECT_EQ(GetBestTech(kSeat, T(1), c.type), c.tech);
    }
  }
}

TEST_F(BuildingJobsTest, LaserDefenseGivesWayToEnergyDefenseOnTheSameTileInOneService) {
  LaserDefenseWorld();
  COST energy{};
  GetBuildingCost(&player[kSeat], FORTBLDG2, 1, &energy);
  COST laser{};
  GetBuildingCost(&player[kSeat], FORTBLDG1, 1, &laser);
  // Exactly the new fort's price less half the old one's materials, nothing more.
  std::array<int, TOTAL_MATERIALS> need{};
  bool cheaper = false;
  for (int m = 1; m < TOTAL_MATERIALS; ++m) {
    need[m] = std::max(0, energy.materials[m] - laser.materials[m] / 2);
    SetStock(1, m, need[m]);
    cheaper = cheaper || (laser.materials[m] / 2 > 0 && energy.materials[m] > 0);
  }
  ASSERT_TRUE(cheaper) << "the two forts share no material: the fixture shows nothing";

  tagJob* job = SpawnBuildBldgJob(kSeat, DEFENSE_MIN, 40, 1, 20, 0);
  ASSERT_NE(job, nullptr);
  ServiceJob(kSeat, job);
  tagBuilding* b = BuildingAt(T(1), 20);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ByValue(b->type), FORTBLDG2);
  EXPECT_NE(ByValue(b->laborToComplete), 0);
  EXPECT_EQ(ByValue(job->done), 0);
  EXPECT_EQ(ByValue(job->blocked), 0);
  // Each material asked for in the reduced amount.
  for (int m = 1; m < TOTAL_MATERIALS; ++m) {
    if (need[m] == 0) continue;
    tagJob* ask = Job(GET_MATERIAL, {m});
    ASSERT_NE(ask, nullptr) << m;
    EXPECT_EQ(ByValue(ask->data[1]), need[m]) << m;
  }
}

TEST_F(BuildingJobsTest, FortThatCannotBePaidForWaitsAndOneWithoutBetterLearns) {
  LaserDefenseWorld();
  tagJob* job = SpawnBuildBldgJob(kSeat, DEFENSE_MIN, 40, 1, 20, 0);
  ServiceJob(kSeat, job);
  EXPECT_EQ(ByValue(job->blocked), 1);
  EXPECT_EQ(ByValue(BuildingAt(T(1), 20)->type), FORTBLDG1);  // nothing demolished

  // Without Energy Defense the technology is the way forward.
  technology[ENERGY_DEFENSE].whoKnows = 0;
  job->blocked = 0;
  ServiceJob(kSeat, job);
  ExpectWaitsToLearn(job, ENERGY_DEFENSE, DEFENSE_MIN, 40);
}

TEST_F(BuildingJobsTest, FortStaysUpWhileItsReplacementCannotBeShippedIn) {
  // The seat holds the materials, but only beyond an enemy's land: nothing can be brought to the
  // fort's territory, so the new fort could not be paid for once the old one were down.
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kEnemy, .population = 100},
         {.terrain = 1, .owner = kSeat, .population = 100}});
  Learn(ENERGY_DEFENSE);
  PlaceBuildingRecord(1, FORTBLDG1, 20);
  FixupBuildingArray();
  SetCredits(kSeat, 100000);
  FillStocks(1, 0);
  FillStocks(3, 10000);
  COST energy{};
  GetBuildingCost(&player[kSeat], FORTBLDG2, 1, &energy);
  ASSERT_EQ(CostToCollectMaterials(T(1), energy.materials), -1);
  for (int m = 1; m < TOTAL_MATERIALS; ++m) {
    if (energy.materials[m] != 0) {
      ASSERT_EQ(HaveMaterial(kSeat, m, energy.materials[m]), 1) << m;
    }
  }

  tagJob* job = SpawnBuildBldgJob(kSeat, DEFENSE_MIN, 40, 1, 20, 0);
  ServiceJob(kSeat, job);
  tagBuilding* b = BuildingAt(T(1), 20);
  ASSERT_NE(b, nullptr) << "the old fort was pulled down for nothing";
  EXPECT_EQ(ByValue(b->type), FORTBLDG1);
  EXPECT_EQ(ByValue(job->blocked), 1);
  EXPECT_EQ(ByValue(job->done), 0);
}

// --- BUILD_BLDG -------------------------------------------------------------------------------------

TEST_F(BuildingJobsTest, WorkersGoToConstructionAndUpgradesUntilTheWorkIsCovered) {
  World({{.terrain = 1, .owner = kSeat, .population = 500, .morale = 100}});
  tagBuilding* housing = PlaceBuildingRecord(1, HOUSING, 0);
  const int home = GetTask(housing, HOUSE_PEOPLE);
  ASSERT_GE(home, 0);
  SetWorkers(housing, home, 5);
  tagBuilding* site = PlaceBuildingRecord(1, HOSPITAL, 14, 500);
  FixupBuildingArray();

  tagJob* job = SpawnBuildBldgJob(kSeat, LABOR_MIN, 10, 1, 14, 0);
  ServiceJob(kSeat, job);
  EXPECT_EQ(ByValue(job->blocked), 0);
  EXPECT_EQ(ByValue(job->done), 0);
  EXPECT_EQ(WorkersOf(site).labor[0], 1);
  EXPECT_EQ(WorkersOf(housing).labor[home], 4);

  // What is left is covered by the workers there: nobody more comes.
  site->laborToComplete = 1;
  ServiceJob(kSeat, job);
  EXPECT_EQ(ByValue(job->blocked), 1);
  EXPECT_EQ(WorkersOf(site).labor[0], 1);

  // An upgrade takes workers the same way while its cost is not reached.
  Learn(buildingStats[FARMBLDG2].techPre);
  tagBuilding* farm = PlaceBuildingRecord(1, FARMBLDG1, 22);
  PACKED_SET(farm->availableTasks, 4, UPGRADE);
  ASSERT_EQ(CanUpgradeBuilding(farm), 1);
  tagJob* upgrade = SpawnBuildBldgJob(kSeat, ECONOMIC_MIN, 10, 1, 22, 0);
  ServiceJob(kSeat, upgrade);
  EXPECT_EQ(ByValue(upgrade->blocked), 0);
  EXPECT_EQ(WorkersOf(farm).labor[4], 1);
  farm->laborTowardsUpgrade = static_cast<int16_t>(UpgradeCost(farm));
  ServiceJob(kSeat, upgrade);
  EXPECT_EQ(ByValue(upgrade->blocked), 1);
  EXPECT_EQ(WorkersOf(farm).labor[4], 1);
}

TEST_F(BuildingJobsTest, FinishedFarmLearnsTheTechnologyOfItsNextLevel) {
  World({{.terrain = 1, .owner = kSeat, .population = 500}});
  PlaceBuildingRecord(1, FARMBLDG1, 14);
  FixupBuildingArray();
  const int hydroponics = buildingStats[FARMBLDG2].techPre;
  ASSERT_NE(hydroponics, 0);
  tagJob* job = SpawnBuildBldgJob(kSeat, ECONOMIC_MIN, 25, 1, 14, 0);
  ServiceJob(kSeat, job);
  ExpectWaitsToLearn(job, hydroponics, ECONOMIC_MIN, 25);
}

TEST_F(BuildingJobsTest, BuildingWithNothingLeftToLearnOrGoneFinishesItsJob) {
  struct Case {
    const char* what;
    int type;
    int owner;
  };
  const std::vector<Case> cases = {
      {"last level of its class", FARMBLDG3, kSeat},
      {"shrine", SHRINE, kSeat},
      {"another seat's", FARMBLDG1, kEnemy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CleanUpJobs();
    World({{.terrain = 1, .owner = c.owner, .population = 500}});
    PlaceBuildingRecord(1, c.type, 14);
    FixupBuildingArray();
    tagJob* job = SpawnBuildBldgJob(kSeat, ECONOMIC_MIN, 25, 1, 14, 0);
    ServiceJob(kSeat, job);
    EXPECT_EQ(ByValue(job->done), 1);
    EXPECT_EQ(Job(LEARN_TECH, {}), nullptr);
  }
  // An empty tile and a territory out of range.
  for (const auto& [t, where] : std::vector<std::array<int, 2>>{{1, 3}, {0, 14}, {-1, -1}}) {
    CleanUpJobs();
    tagJob* job = SpawnBuildBldgJob(kSeat, ECONOMIC_MIN, 25, t, where, 0);
    ServiceJob(kSeat, job);
    EXPECT_EQ(ByValue(job->done), 1);
  }
}

// --- CREATE_BLDG ------------------------------------------------------------------------------------

TEST_F(BuildingJobsTest, CreateJobJoinsABuildingOfItsClassUnderConstruction) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kSeat, .population = 500}});
  PlaceBuildingRecord(2, RESEARCH1, 8, 120);
  FixupBuildingArray();
  EXPECT_EQ(FindIncompleteBuilding(T(1), CLASS_RESEARCH), nullptr);
  EXPECT_EQ(FindIncompleteBuilding(nullptr, CLASS_RESEARCH), nullptr);
  EXPECT_EQ(FindIncompleteBuildingInEmpire(CLASS_RESEARCH), BuildingAt(T(2), 8));

  tagJob* job = SpawnCreateBldgJob(kSeat, TECH_MIN, 30, RESEARCH2, -1, 0, 0);
  ServiceJob(kSeat, job);
  EXPECT_EQ(ByValue(job->done), 1);
  tagJob* build = Job(BUILD_BLDG, {2, 8});
  ASSERT_NE(build, nullptr);
  EXPECT_EQ(ByValue(build->minister), TECH_MIN);
  EXPECT_EQ(ByValue(build->priority), 30);

  // Named, only that territory counts.
  CleanUpJobs();
  job = SpawnCreateBldgJob(kSeat, TECH_MIN, 30, RESEARCH1, 1, 0, 0);
  SetCredits(kSeat, 0);
  ServiceJob(kSeat, job);
  EXPECT_EQ(Job(BUILD_BLDG, {2, 8}), nullptr);
}

TEST_F(BuildingJobsTest, NoLandForAFarmTurnsToTheSeaAndThenToTheWarMinister) {
  World({{.terrain = 1, .owner = kSeat, .population = 500}});
  NoSites(1);
  tagJob* farm = SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 300, FARMBLDG1, -1, GROW_FOOD, 0);
  ServiceJob(kSeat, farm);
  EXPECT_EQ(ByValue(farm->done), 1);
  tagJob* kelp = Job(CREATE_BLDG, {SEA_FARM, -1, GROW_FOOD});
  ASSERT_NE(kelp, nullptr);
  EXPECT_TRUE(landRequests.empty());

  ServiceJob(kSeat, kelp);
  EXPECT_EQ(ByValue(kelp->done), 1);
  EXPECT_EQ(landRequests, (std::vector<LandRequest>{{kSeat, 300, NEED_FOOD}}));

  // Power plants turn to the tidal plant; a named territory never asks for land.
  CleanUpJobs();
  landRequests.clear();
  tagJob* power = SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 20, POWER1, -1, MAKE_ENERGY, 0);
  ServiceJob(kSeat, power);
  EXPECT_NE(Job(CREATE_BLDG, {SEA_POWER, -1, MAKE_ENERGY}), nullptr);
  tagJob* named = SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 20, SEA_FARM, 1, GROW_FOOD, 0);
  ServiceJob(kSeat, named);
  EXPECT_EQ(ByValue(named->done), 1);
  tagJob* mine = SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 20, MINEBLDG1, -1, MINE_IRON, 0);
  ServiceJob(kSeat, mine);
  EXPECT_EQ(landRequests, (std::vector<LandRequest>{{kSeat, 20, NEED_IRON}}));
}

TEST_F(BuildingJobsTest, LargeBuildingWithNoRoomTakesAKnownSmallerLevelOfItsClassOnly) {
  // Buildable ground only on every other tile: no two-by-two square anywhere. The Farm and the
  // Hydroponic Farm are large, the Food Replicator is not; past it come the mines, whose Mantle
  // Drill is small too but of another class.
  const int replicator = buildingStats[FARMBLDG3].techPre;
  const int drill = buildingStats[MINEBLDG2].techPre;
  ASSERT_EQ(buildingStats[FARMBLDG1].size, 2);
  ASSERT_EQ(buildingStats[FARMBLDG2].size, 2);
  ASSERT_EQ(buildingStats[FARMBLDG3].size, 1);
  ASSERT_EQ(buildingStats[MINEBLDG2].size, 1);
  for (const bool knowsReplicator : {false, true}) {
    SCOPED_TRACE(knowsReplicator ? "Food Replicator known" : "Food Replicator unknown");
    CleanUpJobs();
    World({{.terrain = 1, .owner = kSeat, .population = 500}});
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      if ((i / 6 + i % 6) % 2 != 0) continue;
      S_TILE tile = territory[1].settlement[i];
      tile.groundType = GROUND_UNBUILDABLE;
      territory[1].settlement[i] = tile;
    }
    SetCredits(kSeat, 100000);
    FillStocks(1, 10000);
    Learn(buildingStats[FARMBLDG2].techPre);
    Learn(drill);
    if (knowsReplicator) Learn(replicator);

    tagJob* job = SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 30, FARMBLDG1, -1, GROW_FOOD, 0);
    ServiceJob(kSeat, job);
    EXPECT_EQ(ByValue(job->done), 1);
    int started = 0;
    int startedType = 0;
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      if (const tagBuilding* b = BuildingAt(T(1), i)) {
        ++started;
        startedType = b->type;
      }
    }
    if (knowsReplicator) {
      EXPECT_EQ(started, 1);
      EXPECT_EQ(startedType, FARMBLDG3);
      EXPECT_EQ(Job(CREATE_BLDG, {SEA_FARM}), nullptr);
    } else {
      EXPECT_EQ(started, 0) << "type " << startedType;
      EXPECT_NE(Job(CREATE_BLDG, {SEA_FARM, -1, GROW_FOOD}), nullptr);
    }
  }
}

TEST_F(BuildingJobsTest, CreateJobGetsTechnologyAndMaterialsThenStartsAndHandsOver) {
  World({{.terrain = 1, .owner = kSeat, .population = 500}});
  const int type = HOSPITAL;
  COST cost{};
  GetBuildingCost(&player[kSeat], type, 1, &cost);
  ASSERT_NE(cost.tech, 0);

  tagJob* job = SpawnCreateBldgJob(kSeat, LABOR_MIN, 45, type, -1, 0, 0);
  ServiceJob(kSeat, job);
  ExpectWaitsToLearn(job, cost.tech, LABOR_MIN, 45);

  // Known, but the treasury is empty: every part of the price is asked for.
  Learn(cost.tech);
  SetCredits(kSeat, 0);
  FillStocks(1, 0);
  job->blocked = 0;
  ServiceJob(kSeat, job);
  EXPECT_EQ(ByValue(job->blocked), 1);
  EXPECT_EQ(BuildingAt(T(1), 14), nullptr);
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    if (cost.materials[m] != 0) {
      EXPECT_NE(Job(GET_MATERIAL, {m}), nullptr) << m;
    }
  }

  // Paid for: the building starts on the best tile, claimed by the job's minister, and a job
  // looks after it.
  CleanUpJobs();
  SetCredits(kSeat, 100000);
  FillStocks(1, 10000);
  job = SpawnCreateBldgJob(kSeat, LABOR_MIN, 45, type, -1, 0, 0);
  ServiceJob(kSeat, job);
  EXPECT_EQ(ByValue(job->done), 1);
  tagBuilding* b = BuildingAt(T(1), 14);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ByValue(b->type), type);
  EXPECT_EQ(ByValue(b->minister), LABOR_MIN);
  tagJob* build = Job(BUILD_BLDG, {1, 14});
  ASSERT_NE(build, nullptr);
  EXPECT_EQ(ByValue(build->priority), 45);
}

TEST_F(BuildingJobsTest, CreateJobThatWaitsLeavesTheGameAsItFoundIt) {
  // Sites weighed in two territories against a front behind empty land, the price estimated with
  // imports from the stocked territory, and nothing affordable.
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1},
         {.terrain = 1, .owner = kEnemy, .population = 300}});
  Learn(buildingStats[HOSPITAL].techPre);
  FillStocks(1, 0);
  FillStocks(2, 10000);
  SetCredits(kSeat, 0);
  territory[4].flags |= 512 << kSeat;  // someone else's mark stays; the empty land gets none
  struct Saved {
    std::array<uint8_t, offsetof(tagTer, healing)> bytes;
  };
  std::vector<Saved> before(NUM_TERRITORY_RECORDS);
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    std::memcpy(before[n].bytes.data(), &territory[n], before[n].bytes.size());
  }
  const PLAYER seat = player[kSeat];
  const GeneratorState generator = SaveGenerator();

  tagJob* job = SpawnCreateBldgJob(kSeat, LABOR_MIN, 45, HOSPITAL, -1, 0, 0);
  ServiceJob(kSeat, job);
  EXPECT_EQ(ByValue(job->blocked), 1);
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    EXPECT_EQ(std::memcmp(before[n].bytes.data(), &territory[n], before[n].bytes.size()), 0) << n;
  }
  EXPECT_EQ(std::memcmp(&seat, &player[kSeat], sizeof seat), 0);
  EXPECT_EQ(SaveGenerator(), generator);
}

// The empire holds a factory's price, but its materials lie in a territory cut off from the one
// site: the start is refused. The job waits for next turn instead of ending, so the credit
// request it reopens (credits come from a factory's trade) cannot ask for the same factory again
// and again within one pass.
TEST_F(BuildingJobsTest, RefusedStartWaitsAndEndsThePass) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 1, .owner = kEnemy, .population = 500},
         {.terrain = 1, .owner = kSeat, .population = 500}});
  NoSites(3);
  SetCredits(kSeat, 100000);
  FillStocks(1, 0);
  FillStocks(3, 10000);
  COST cost{};
  GetBuildingCost(&player[kSeat], FACTORY1, 1, &cost);
  ASSERT_EQ(cost.tech, 0);
  ASSERT_EQ(CostToCollectMaterials(T(1), cost.materials), -1);
  ASSERT_EQ(FindBestBuildingTerritory(kSeat, FACTORY1, -1, TRADE), T(1));

  tagJob* factory = SpawnCreateBldgJob(kSeat, WAR_MIN, 40, FACTORY1, -1, TRADE, 0);
  ServiceJob(kSeat, factory);
  EXPECT_EQ(ByValue(factory->blocked), 1);
  EXPECT_EQ(ByValue(factory->done), 0);

  // A credit demand beyond the treasury, with no factory to trade in: the whole pass.
  CleanUpJobs();
  SpawnCreateBldgJob(kSeat, WAR_MIN, 40, FACTORY1, -1, TRADE, 0);
  SpawnGetMaterialJob(kSeat, WAR_MIN, 40, CREDITS, 10000000, 0);
  const int32_t capHits = jobPassCapHits;
  ServiceAllJobs(kSeat);
  EXPECT_EQ(jobPassCapHits, capHits);
  tagJob* waiting = Job(CREATE_BLDG, {FACTORY1, -1, TRADE});
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(ByValue(waiting->done), 0);
  for (int i = 0; i < SETTLEMENT_TILES; ++i) EXPECT_EQ(BuildingAt(T(1), i), nullptr) << i;
}

TEST_F(BuildingJobsTest, NothingIsBuiltAtSeaBeforeAFort) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 0, .owner = kSeat, .population = 100}});
  NoSites(1);
  FixupBuildingArray();
  ASSERT_NE(CreateBuilding(T(2), SEA_PLATFORM, 900, -1), nullptr);
  SetCredits(kSeat, 100000);
  FillStocks(2, 10000);
  Learn(buildingStats[SEA_FARM].techPre);
  ASSERT_EQ(FindBestBuildingTerritory(kSeat, SEA_FARM, 2, GROW_FOOD), T(2));
  tagJob* job = SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 60, SEA_FARM, 2, GROW_FOOD, 0);
  ServiceJob(kSeat, job);
  EXPECT_EQ(ByValue(job->blocked), 1);
  EXPECT_EQ(ByValue(job->done), 0);
  tagJob* fort = Job(CREATE_BLDG, {SEA_FORT_BLDG, 2});
  ASSERT_NE(fort, nullptr);
  EXPECT_EQ(ByValue(fort->minister), ECONOMIC_MIN);  // the job's own
  EXPECT_EQ(ByValue(fort->priority), 60);
}

TEST_F(BuildingJobsTest, CampaignWithoutAirUnitsAsksForNoAirBuilding) {
  World({{.terrain = 1, .owner = kSeat, .population = 500}});
  CampaignGameNumber = 14;
  fCampaignFeaturesFlags = 1 << NO_AIR_UNITS;
  ASSERT_EQ(IsAirBuildingExcluded(AIRPORT1), 1);
  EXPECT_EQ(SpawnCreateBldgJob(kSeat, WAR_MIN, 10, AIRPORT1, -1, 0, 0), nullptr);
  EXPECT_NE(SpawnCreateBldgJob(kSeat, WAR_MIN, 10, HOSPITAL, -1, 0, 0), nullptr);
  EXPECT_EQ(CountJobs(kSeat), 1);
}

// --- claims ---------------------------------------------------------------------------------------

TEST_F(BuildingJobsTest, MinistersClaimUnclaimedBuildingsByClass) {
  World({{.terrain = 1, .owner = kSeat, .population = 500},
         {.terrain = 0, .owner = kSeat, .population = 100},
         {.terrain = 1, .owner = kEnemy, .population = 500}});
  const std::vector<std::array<int, 3>> land = {
      // tile, type, minister
      {0, FARMBLDG1, ECONOMIC_MIN},  {2, MINEBLDG1, ECONOMIC_MIN},   {4, POWER1, ECONOMIC_MIN},
      {12, FACTORY1, WAR_MIN},      {14, PORTBLDG1, WAR_MIN},       {16, AIRPORT1, WAR_MIN},
      {18, GOVERNMENT, WAR_MIN},    {20, MISSILEBLDG1, WAR_MIN},    {22, DEPOTBLDG, WAR_MIN},
      {24, MILITARY_CENTER, WAR_MIN}, {26, RESEARCH1, TECH_MIN},    {28, SHRINE, TECH_MIN},
      {30, CULTURE1, LABOR_MIN},    {32, CLONING_CENTER, LABOR_MIN}, {34, HOSPITAL, LABOR_MIN},
      {6, HOUSING, LABOR_MIN},      {8, FORTBLDG1, DEFENSE_MIN},    {10, BUNKER, DEFENSE_MIN},
  };
  for (const auto& [where, type, minister] : land) PlaceBuildingRecord(1, type, where);
  PlaceBuildingRecord(2, SEA_SHRINE, 0);
  PlaceBuildingRecord(2, SEA_TVG_BLDG, 5);
  tagBuilding* claimed = PlaceBuildingRecord(1, FARMBLDG1, 35);
  claimed->minister = GOVERNMENT_MIN;
  tagBuilding* foreign = PlaceBuildingRecord(3, FARMBLDG1, 0);

  MinistersClaimBuildings(kSeat);
  for (const auto& [where, type, minister] : land) {
    EXPECT_EQ(ByValue(BuildingAt(T(1), where)->minister), minister) << "type " << type;
  }
  EXPECT_EQ(ByValue(BuildingAt(T(2), 0)->minister), ECONOMIC_MIN);
  EXPECT_EQ(ByValue(BuildingAt(T(2), 5)->minister), DEFENSE_MIN);
  EXPECT_EQ(ByValue(claimed->minister), GOVERNMENT_MIN);
  EXPECT_EQ(ByValue(foreign->minister), 0);
}

}  // namespace building_jobs_test
