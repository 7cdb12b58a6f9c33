// The computer players' unit jobs: the best unit per class, the searches for a producing
// territory, and the four services on the small economy of the production fixture (seat 0 holds
// territory 1 with a factory, a City Center and a missile base, and coastal territory 3 with a
// shipyard on sea 4; seat 1 holds territory 2 between them).
#include "ai/unit_jobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/computer_player.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/sea_transport.h"
#include "ai/task_forces.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/campaign.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"
#include "support/generator_state.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/unit_fixture.h"

namespace unit_jobs_test {
namespace {

constexpr int kSeat = 0;
constexpr int kOther = 1;
constexpr int kCoast = 3;
constexpr int kSea = 4;

// Value copy of the part of a job record the tests compare, so an expected queue can be written as
// literals. Equality covers all four fields, so an expectation has to spell out d2 even where the
// job leaves it 0.
struct JobView {
  int type;
  int d0, d1, d2;
  bool operator==(const JobView&) const = default;
};

// gtest finds this through the namespace of JobView and prints the fields when a comparison fails;
// without it the failure would show raw bytes.
std::ostream& operator<<(std::ostream& os, const JobView& j) {
  return os << "{" << j.type << ": " << j.d0 << ", " << j.d1 << ", " << j.d2 << "}";
}

// The seat's jobs of one kind, front to back, as kind and first three data entries.
std::vector<JobView> Jobs(int kind, int p = kSeat) {
  // The result is a copy, so it stays valid when a later service call adds jobs to the queue or
  // ends them.
  std::vector<JobView> out;
  // The links are references, not pointers, so each step goes through ResolveJob. The walk starts
  // behind the queue head and stops at the first reference that resolves to null.
  for (tagJob* j = ResolveJob(jobQueue[p].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
    if (j->jobType == kind) out.push_back({j->jobType, j->data[0], j->data[1], j->data[2]});
  }
  return out;
}

// Clears the seat's bit alone, so what other seats know stays. For seat 0 the mask is ~1: a
// whoKnows of 3 becomes 2.
void ForgetTechnologies(int p) {
  for (TECH& tech : technology) tech.whoKnows = static_cast<int16_t>(tech.whoKnows & ~(1 << p));
}
// Sets a single technology and none that might lead up to it. That is how a case gets a gap, such
// as ASSAULT_ARMOR known while SURFACE_AIR_MISSILES is not.
void Learn(int p, int tech) {
  technology[tech].whoKnows = static_cast<int16_t>(technology[tech].whoKnows | (1 << p));
}

// Base of all the tests here. Forces, jobs and the territory ring are globals shared by the whole
// test program, so each test starts from a rebuilt world with no forces and no jobs, and clears
// both again when it ends.
class UnitJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildEconomyWorld();
    ClearForces();
    CleanUpJobs();
    // The ring is linked after the world is built because it is made of the seat's territories.
    // FindBestUnitTerr walks this ring, so a test that skipped the step could find no producer.
    LinkMyTerritories(&player[kSeat], tLoop);
  }
  void TearDown() override {
    ClearForces();
    CleanUpJobs();
  }
  // Resets the forces of every seat, not just the one under test. Armies are not touched, so an
  // army keeps its aiAssignment; tests that clear in mid-run have to deal with the armies
  // themselves.
  static void ClearForces() {
    for (auto& row : taskForce) {
      for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
    }
  }
  // A standing job of the kind with its data, as a spawn leaves it.
  static tagJob* Job(int kind, std::initializer_list<int> data) {
    tagJob* job = NewJob();
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
    // functions returning void.
    EXPECT_NE(job, nullptr);
    job->jobType = kind;
    job->minister = WAR_MIN;
    job->priority = 40;
    // Entries past the end of the list keep what NewJob left in them. The list must not be longer
    // than the job's data array, as nothing checks the index.
    int i = 0;
    for (int v : data) job->data[i++] = v;
    // The job goes into the seat's queue and is not merely allocated, so Jobs() of the same kind
    // lists it together with whatever a service spawns.
    AddJobA(kSeat, job);
    return job;
  }
  static UnitList* Queue(int t, int uq) { return GetQueuePointer(&territory[t], uq); }
  // Queues a paid unit as the queueing rule does.
  static void Queued(int t, int type) { ASSERT_EQ(_QueueUnit(&territory[t], kSeat, type), 0); }
  // Labour the head entry of a queue still needs.
  static void SetHeadLabor(UnitList* q, int labor) {
    // ResetIterance puts the list's cursor on the head entry, and SetLabor writes to the entry
    // under the cursor, so the order matters. Both report 1 on success; on an empty queue there
    // would be no entry to write to.
    ASSERT_EQ(q->ResetIterance(), 1);
    ASSERT_EQ(q->SetLabor(labor), 1);
  }
};

// --- the best unit per class -------------------------------------------------------------------

TEST_F(UnitJobsTest, BestUnitIsTheMostAdvancedKnownTypeOfTheClass) {
  // One row: the class asked for, the only technologies the seat knows, and the type that must
  // come back.
  struct Case {
    int unitClass;
    std::vector<int> techs;
    int expected;
  };
  // The type returned need not belong to the class asked for. UC_BATTLESHIP falls back to
  // SHIP_TRANSPORT when nothing is known, and UC_SPY and UC_SUB give PLANE3 once CLOAKING is
  // known. Callers that need a true member of the class have to allow for this, as the task force
  // tests further down show.
  const Case cases[] = {
      {UC_TROOPER, {}, INFANTRY1},
      {UC_TROOPER, {SURFACE_AIR_MISSILES}, INFANTRY2},
      {UC_TROOPER, {ASSAULT_ARMOR}, INFANTRY4},  // the higher type wins even with a gap below
      {UC_TROOPER, {SURFACE_AIR_MISSILES, ANTI_MATTER_RIFLE}, INFANTRY3},
      {UC_ARTILLERY, {}, ARTILLERY1},
      {UC_ARTILLERY, {FUSION_CANNON, ANTI_MATTER_BEAM}, ARTILLERY4},
      {UC_BOMBER, {}, PLANE1},
      {UC_BOMBER, {STARFLARE_BOMB}, PLANE2},
      {UC_BOMBER, {CLOAKING, STARFLARE_BOMB}, PLANE3},
      {UC_TRANSPORT, {CLOAKING}, SHIP_TRANSPORT},
      {UC_BATTLESHIP, {}, SHIP_TRANSPORT},
      {UC_BATTLESHIP, {FUSION_CANNON}, AAV},
      {UC_BATTLESHIP, {FUSION_CANNON, SHOCKWAVE_PROJECTOR}, SHIP_BATTLESHIP},
      {UC_BATTLESHIP, {IONIC_WEAPONS}, SHIP_CARRIER},
      {UC_GENERAL, {}, GENERAL},
      {UC_SPY, {CLOAKING}, PLANE3},
      {UC_SPY, {}, SCOUT},                                      // troopers cannot spy
      {UC_SPY, {ADVANCED_CLOAKING}, INFANTRY1},                 // they can: the trooper line
      {UC_SPY, {ADVANCED_CLOAKING, ASSAULT_ARMOR}, INFANTRY4},
      {UC_COLONIZER, {}, COLONIZER},
      {UC_MISSILE, {}, MISSILEUNIT1},
      {UC_MISSILE, {IONIC_WEAPONS}, MISSILEUNIT2},
      {UC_MISSILE, {ANTI_MATTER_BEAM, IONIC_WEAPONS}, MISSILEUNIT3},
      {UC_MEDIC, {}, MEDIC},
      {UC_AAV, {}, AAV},
      {UC_ACOM, {}, AIR_COMMAND},
      {UC_DEST, {}, DESTROYER},
      {UC_SUB, {}, SUBMARINE},
      {UC_SUB, {CLOAKING}, PLANE3},
      {UC_SEA_COLONIZER, {}, SEA_COLONIZER},
      {UC_AEGIS, {}, SEA_COMMAND},
      {UC_FSHIP, {}, FLAK_SHIP},
      {UC_SIEGE, {}, SIEGE_CRUISER},
      // Nothing can be ordered for these.
      {UC_NOCLASS, {}, NO_UNIT},
      {UC_FORT, {CLOAKING}, NO_UNIT},
      {UC_MINE, {}, NO_UNIT},
      {21, {}, NO_UNIT},
      {-1, {}, NO_UNIT},
  };
  for (const Case& c : cases) {
    // Knowledge must not leak from one row to the next. With ASSAULT_ARMOR left over from the
    // third trooper row, the fourth would give INFANTRY4 where INFANTRY3 is expected.
    ForgetTechnologies(kSeat);
    for (int tech : c.techs) Learn(kSeat, tech);
    EXPECT_EQ(GetBestUnit(kSeat, c.unitClass), c.expected) << "class " << c.unitClass;
  }
  // A seat number just outside either end of the range gives NO_UNIT, the same answer as a class
  // without units.
  EXPECT_EQ(GetBestUnit(-1, UC_TROOPER), NO_UNIT);
  EXPECT_EQ(GetBestUnit(NUM_SEATS, UC_TROOPER), NO_UNIT);
}

TEST_F(UnitJobsTest, EveryOrderableClassGivesATypeSomeQueueProduces) {
  for (int cls = UC_TROOPER; cls <= UC_SIEGE; ++cls) {
    // Forts lie inside the range of class numbers, but their best unit is NO_UNIT and its queue is
    // NO_QUEUE, so the check cannot hold for them.
    if (cls == UC_FORT) continue;
    EXPECT_NE(GetQueueType(GetBestUnit(kSeat, cls)), NO_QUEUE) << "class " << cls;
  }
}

TEST_F(UnitJobsTest, QueueOfATypeFollowsItsClass) {
  // The rows with NO_QUEUE cover three kinds of input: no type at all, types that exist but are
  // not made in a queue (forts and mines), and numbers outside the table on both sides,
  // TOTAL_UNIT_TYPES being the first one past its end.
  const struct {
    int type;
    int queue;
  } cases[] = {
      {INFANTRY1, LAND_QUEUE},       {ARTILLERY4, LAND_QUEUE},   {MILITIA, LAND_QUEUE},
      {PLANE2, AIR_QUEUE},           {AIR_COMMAND, AIR_QUEUE},   {SHIP_TRANSPORT, SEA_QUEUE},
      {AAV, SEA_QUEUE},              {SUBMARINE, SEA_QUEUE},     {SIEGE_CRUISER, SEA_QUEUE},
      {SEA_COLONIZER, SEA_QUEUE},    {GENERAL, SPECIAL_QUEUE},   {SCOUT, SPECIAL_QUEUE},
      {COLONIZER, SPECIAL_QUEUE},    {MEDIC, SPECIAL_QUEUE},     {MISSILEUNIT3, MISSILE_QUEUE},
      {NO_UNIT, NO_QUEUE},           {FORTUNIT1, NO_QUEUE},      {SEA_FORT_UNIT, NO_QUEUE},
      {LAND_MINE, NO_QUEUE},         {TOTAL_UNIT_TYPES, NO_QUEUE}, {-3, NO_QUEUE},
  };
  for (const auto& c : cases) EXPECT_EQ(GetQueueType(c.type), c.queue) << "type " << c.type;
}

TEST_F(UnitJobsTest, NextArmyTechIsTheNextTypesTechnologyWhileUnknown) {
  // A technology the seat already knows is answered with NO_TECH, so the table needs a seat that
  // knows none.
  ForgetTechnologies(kSeat);
  // The upgrade line is not the same as the list GetBestUnit picks from. The step after
  // SHIP_TRANSPORT is the technology of SHIP_BATTLESHIP; the AAV, which FUSION_CANNON brings, is
  // not a step in between.
  const struct {
    int type;
    int expected;
  } cases[] = {
      {INFANTRY1, SURFACE_AIR_MISSILES}, {INFANTRY3, ASSAULT_ARMOR}, {PLANE1, STARFLARE_BOMB},
      {SHIP_TRANSPORT, SHOCKWAVE_PROJECTOR}, {MISSILEUNIT2, ANTI_MATTER_BEAM},
      // The end of a line, and lines nothing upgrades.
      {INFANTRY4, NO_TECH}, {ARTILLERY4, NO_TECH}, {SHIP_CARRIER, NO_TECH}, {GENERAL, NO_TECH},
      {NO_UNIT, NO_TECH}, {-1, NO_TECH},
  };
  for (const auto& c : cases) EXPECT_EQ(GetNextArmyTech(kSeat, c.type), c.expected) << c.type;
  // Knowing the next type's technology ends the answer; the function does not look further along
  // the line. INFANTRY3 is still unknown here, yet INFANTRY1 gives NO_TECH and not the technology
  // for INFANTRY3.
  Learn(kSeat, SURFACE_AIR_MISSILES);
  EXPECT_EQ(GetNextArmyTech(kSeat, INFANTRY1), NO_TECH);
}

TEST_F(UnitJobsTest, NoUnitTypeAndBannedTypesSpawnNoRequest) {
  EXPECT_EQ(SpawnCreateUnitJob(kSeat, WAR_MIN, 10, NO_UNIT, -1, 1), nullptr);
  // UC_FORT has no best unit, so this passes NO_UNIT on. A caller may hand the result of
  // GetBestUnit straight to the spawn without testing it first.
  EXPECT_EQ(SpawnCreateUnitJob(kSeat, WAR_MIN, 10, GetBestUnit(kSeat, UC_FORT), -1, 1), nullptr);
  // The campaign globals are not reset by the fixture's TearDown, so they are put back by hand.
  // The checks in between are EXPECTs, so a failing one still reaches the lines that restore them.
  const int savedGame = CampaignGameNumber;
  const int32_t savedFlags = fCampaignFeaturesFlags;
  CampaignGameNumber = 1;
  // The feature constant is a bit number, hence the shift. Under the same flags the plane is
  // refused and the infantry goes through, so the ban applies by type and not to the request as a
  // whole.
  fCampaignFeaturesFlags = 1 << NO_AIR_UNITS;
  EXPECT_EQ(SpawnCreateUnitJob(kSeat, WAR_MIN, 10, PLANE1, -1, 1), nullptr);
  EXPECT_NE(SpawnCreateUnitJob(kSeat, WAR_MIN, 10, INFANTRY1, -1, 1), nullptr);
  CampaignGameNumber = savedGame;
  fCampaignFeaturesFlags = savedFlags;
  // One job for four calls: a refused spawn leaves nothing behind in the queue. The -1 is the
  // delivery target and means that any place will do.
  EXPECT_EQ(Jobs(CREATE_UNIT), (std::vector<JobView>{{CREATE_UNIT, INFANTRY1, -1, 0}}));
}

// --- one territory -------------------------------------------------------------------------------

TEST_F(UnitJobsTest, TerritoryTestsReadQueuesAndProducers) {
  tagTer* home = &territory[1];
  EXPECT_EQ(CanBuildUnit(home, INFANTRY1), 1);   // factory
  EXPECT_EQ(CanBuildUnit(home, COLONIZER), 1);   // City Center
  EXPECT_EQ(CanBuildUnit(home, PLANE1), 0);      // no airport
  EXPECT_EQ(CanBuildUnit(home, SHIP_TRANSPORT), 0);
  EXPECT_EQ(CanBuildUnit(&territory[kCoast], SHIP_TRANSPORT), 1);
  EXPECT_EQ(CanBuildUnit(home, FORTUNIT1), 0);
  // A producer still under construction does not count.
  PlaceBuildingRecord(kCoast, AIRPORT1, 30, 50);
  EXPECT_EQ(CanBuildUnit(&territory[kCoast], PLANE1), 0);

  // An empty queue is an ordinary input: no such unit is waiting and the labour sum is 0.
  EXPECT_EQ(IncompleteUnitInQueue(home, INFANTRY1), 0);
  EXPECT_EQ(SumLaborNeeded(home, INFANTRY1), 0);
  Queued(1, ARTILLERY1);
  Queued(1, INFANTRY1);
  Queued(1, INFANTRY1);
  EXPECT_EQ(IncompleteUnitInQueue(home, INFANTRY1), 1);
  // Types are matched exactly, so INFANTRY1 in the queue does not count as INFANTRY2 although both
  // are troopers.
  EXPECT_EQ(IncompleteUnitInQueue(home, INFANTRY2), 0);
  // From the head up to and including the first unit of the type.
  EXPECT_EQ(SumLaborNeeded(home, INFANTRY1),
            unitStats[ARTILLERY1].laborToBuild + unitStats[INFANTRY1].laborToBuild);
  EXPECT_EQ(SumLaborNeeded(home, ARTILLERY1), unitStats[ARTILLERY1].laborToBuild);
}

TEST_F(UnitJobsTest, ABuildingWithRoomForLabourMeansNoNewProducerIsNeeded) {
  tagBuilding* factory = BuildingAt(&territory[1], 14);
  ASSERT_NE(factory, nullptr);
  // Empties all five worker groups of the factory, so that the only labour in it is what the test
  // puts there.
  for (int s = 0; s < 5; ++s) SetWorkers(factory, s, 0);
  EXPECT_EQ(NeedBuildUnitsBldg(&territory[1], LAND_QUEUE), 0);
  // One group holding MaxLabor fills the whole building, the other four being 0. With no room left
  // in the only factory the answer turns to 1, a new producer is needed.
  SetWorkers(factory, 4, MaxLabor(factory));
  EXPECT_EQ(NeedBuildUnitsBldg(&territory[1], LAND_QUEUE), 1);
  // Another producer of the queue with room.
  PlaceBuildingRecord(1, FACTORY1, 28);
  EXPECT_EQ(NeedBuildUnitsBldg(&territory[1], LAND_QUEUE), 0);
  // No producer of the queue at all.
  EXPECT_EQ(NeedBuildUnitsBldg(&territory[1], AIR_QUEUE), 1);
}

TEST_F(UnitJobsTest, TrainingCentreIsTheOwnLandOrACoastForShips) {
  // The only centre in this world stands on territory 3, so each lookup gives either 3 or nothing.
  PlaceBuildingRecord(kCoast, MILITARY_CENTER, 30);
  tagArmy* trooperAtCentre = PlaceUnitRecord(kCoast, kSeat, INFANTRY1);
  tagArmy* trooperAtHome = PlaceUnitRecord(1, kSeat, INFANTRY1);
  tagArmy* trooperAbroad = PlaceUnitRecord(2, kSeat, INFANTRY1);
  tagArmy* ship = PlaceUnitRecord(kSea, kSeat, SHIP_TRANSPORT);
  tagArmy* strangerShip = PlaceUnitRecord(kSea, kOther, SHIP_TRANSPORT);
  // The territory is passed beside the army and may differ from where the army stands. The last
  // row relies on this: it uses the trooper placed in territory 1 but asks about sea 4.
  const struct {
    const char* what;
    tagArmy* a;
    int where;
    int expected;
  } cases[] = {
      {"own land with a centre", trooperAtCentre, kCoast, kCoast},
      {"own land without one", trooperAtHome, 1, 0},
      {"another seat's land", trooperAbroad, 2, 0},
      {"a ship off a coast with a centre", ship, kSea, kCoast},
      {"a ship whose coast belongs to another seat", strangerShip, kSea, 0},
      {"a land unit at sea", trooperAtHome, kSea, 0},
  };
  for (const auto& c : cases) {
    tagTer* centre = FindTrainingCenterForArmy(c.a, &territory[c.where]);
    // Null is turned into 0 for the comparison; no row uses 0 as a real territory, so the two
    // cannot be confused.
    EXPECT_EQ(centre != nullptr ? centre->tNum : 0, c.expected) << c.what;
  }
}

// --- searches ------------------------------------------------------------------------------------

namespace {

// Land 1-2-3 is one land mass (all of it the seat's, so no border stands in the way), sea 4
// borders it and land 5, which lies beyond; sea 6 is another sea.
void LandAcrossTheSea() {
  // The fixture gives territory 2 to the other seat, which would put a border between 1 and 3.
  territory[2].owner = kSeat;
  territory[kSea].continent = 2;
  territory[5].continent = 1;
  territory[6].continent = 3;
  // Runs last so that it works from the continent numbers just written.
  InitContinents();
}

}  // namespace

TEST_F(UnitJobsTest, DeliveryGoesOverLandOrTheSeaAndShipsNeedASafeSea) {
  LandAcrossTheSea();
  // The second and third rows differ in oceanOK alone, so the flag decides for a land unit. A ship
  // does not depend on it: from the coast it passes with 0, and from inland territory 1 it fails
  // even with 1.
  const struct {
    const char* what;
    int src, dst, type, oceanOK;
    int expected;
  } cases[] = {
      {"over land", 1, kCoast, INFANTRY1, 0, 1},
      {"across the sea, not allowed", 1, 5, INFANTRY1, 0, 0},
      {"across the sea, allowed", 1, 5, INFANTRY1, 1, 1},
      {"a ship from the coast", kCoast, 5, SHIP_TRANSPORT, 0, 1},
      {"a ship from inland", 1, 5, SHIP_TRANSPORT, 1, 0},
      {"nowhere in particular", 1, 0, SHIP_TRANSPORT, 0, 1},
  };
  for (const auto& c : cases) {
    // A 0 in the table stands for no destination, passed as null. In that case even a ship built
    // inland counts as deliverable, since there is nowhere it has to get to.
    tagTer* dst = c.dst != 0 ? &territory[c.dst] : nullptr;
    EXPECT_EQ(CanDeliverUnit(&territory[c.src], dst, c.type, c.oceanOK), c.expected) << c.what;
  }
  // A strength of 1 is already enough to close the sea. The same trip passed in the table with
  // oceanOK 0, so the change from 1 to 0 comes from the fleet.
  territory[kSea].ai.eTotalStr = 1;  // an enemy fleet on the only sea
  EXPECT_EQ(CanDeliverUnit(&territory[kCoast], &territory[5], SHIP_TRANSPORT, 1), 0);
}

TEST_F(UnitJobsTest, ProducerSearchTakesTheShortestQueueFirstOnTies) {
  PlaceBuildingRecord(kCoast, FACTORY1, 30);
  // Both empty: the first of the ring.
  tagTer* t = FindBestUnitTerr(INFANTRY1, nullptr, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tNum, 1);
  // Queue lengths in territories 1 and 3 go from 0/0 to 1/0 and then 1/1, and the answers from 1
  // to 3 and back to 1. A later territory wins only when its queue is strictly shorter. Both get
  // the same type, so the labour waiting is equal at the end as well.
  Queued(1, ARTILLERY1);
  t = FindBestUnitTerr(INFANTRY1, nullptr, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tNum, kCoast);
  Queued(kCoast, ARTILLERY1);
  t = FindBestUnitTerr(INFANTRY1, nullptr, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tNum, 1);
  // The other seat's factory in territory 2 is never looked at, nor anything off the ring.
  EXPECT_EQ(FindBestUnitTerr(PLANE1, nullptr, 0), nullptr);
  // With the ring cut to nothing, the factory in territory 1 is no longer found although the seat
  // still owns it: the search goes by the ring and not by ownership.
  tLoopLength = 0;
  EXPECT_EQ(FindBestUnitTerr(INFANTRY1, nullptr, 0), nullptr);
}

TEST_F(UnitJobsTest, SearchesLeaveTheWorldAndTheGameGeneratorAsFound) {
  // Gives FindIncompleteUnit an unfinished unit to come across, so that its search does not run on
  // empty queues alone.
  Queued(1, INFANTRY1);
  std::vector<char> before(sizeof territory);
  std::memcpy(before.data(), territory, sizeof territory);
  // Taken after the set-up, which may use the generator itself, so that a difference can only come
  // from the searches.
  const GeneratorState generator = SaveGenerator();
  for (int oceanOK : {0, 1}) {
    // The results are dropped on purpose; this test is about side effects. Both values of oceanOK
    // are tried so that the land and the sea paths run.
    FindIncompleteUnit(INFANTRY1, &territory[5], oceanOK);
    FindBestUnitTerr(INFANTRY1, &territory[5], oceanOK);
    FindBestUnitBldgTerr(PLANE1, &territory[5], oceanOK);
    FindBestUnitBldgTerr(SHIP_TRANSPORT, &territory[5], oceanOK);
    CanDeliverUnit(&territory[1], &territory[kCoast], PLANE1, oceanOK);
  }
  EXPECT_EQ(SaveGenerator(), generator);
  // Only the first TERRITORY_SAVED_SIZE bytes of each record are compared, so a search may use the
  // rest of the record as scratch space. Comparing record by record lets a failure name the
  // territory.
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    EXPECT_EQ(std::memcmp(before.data() + n * sizeof(tagTer), &territory[n],
                          TERRITORY_SAVED_SIZE),
              0)
        << "territory " << n;
  }
}

// --- CREATE_UNIT -----------------------------------------------------------------------------

TEST_F(UnitJobsTest, CreateUnitHandsAQueuedUnitToABuildJob) {
  Queued(1, INFANTRY1);
  tagJob* job = Job(CREATE_UNIT, {INFANTRY1, -1});
  // An unfinished unit of the wanted type is looked for before a new one is ordered, so the
  // request takes over the one already paid for.
  ServiceCreateUnitJob(kSeat, job);
  EXPECT_EQ(job->done, 1);
  // The data of a BUILD_UNIT job are the territory that builds, the type and the delivery target,
  // here carried over as -1 from the request.
  EXPECT_EQ(Jobs(BUILD_UNIT), (std::vector<JobView>{{BUILD_UNIT, 1, INFANTRY1, -1}}));
  EXPECT_EQ(Queue(1, LAND_QUEUE)->Length(), 1);  // nothing queued twice
}

TEST_F(UnitJobsTest, CreateUnitQueuesAndPaysThenHandsOver) {
  // Read before the service so that the drop shows the unit was paid for. The test asks only that
  // credits fell and does not fix the amount.
  const int credits = Credits(kSeat);
  tagJob* job = Job(CREATE_UNIT, {INFANTRY1, -1});
  ServiceCreateUnitJob(kSeat, job);
  EXPECT_EQ(job->done, 1);
  UnitList* q = Queue(1, LAND_QUEUE);
  ASSERT_EQ(q->Length(), 1);
  ASSERT_EQ(q->ResetIterance(), 1);
  EXPECT_EQ(q->Type(), INFANTRY1);
  EXPECT_LT(Credits(kSeat), credits);
  EXPECT_EQ(Jobs(BUILD_UNIT), (std::vector<JobView>{{BUILD_UNIT, 1, INFANTRY1, -1}}));
}

TEST_F(UnitJobsTest, CreateUnitNobodyCanBuildAsksForTheProducerAndWaits) {
  tagJob* job = Job(CREATE_UNIT, {PLANE1, -1});
  ServiceCreateUnitJob(kSeat, job);
  // Not done but blocked: the request stays in the queue and can be served again once the airport
  // exists.
  EXPECT_EQ(job->done, 0);
  EXPECT_EQ(job->blocked, 1);
  // The expected site depends on the free space in the fixture. FindConstructionSite gives -1 when
  // an airport does not fit, and then the coast is the only other territory the seat has.
  const int site = FindConstructionSite(&territory[1], AIRPORT1) != -1 ? 1 : kCoast;
  EXPECT_EQ(Jobs(CREATE_BLDG), (std::vector<JobView>{{CREATE_BLDG, AIRPORT1, site, BUILD_UNITS}}));
  EXPECT_EQ(Queue(1, AIR_QUEUE)->Length(), 0);
}

TEST_F(UnitJobsTest, CreateUnitWithoutItsTechnologyAsksForResearch) {
  // The factory in territory 1 makes troopers, so the missing technology is the only thing that
  // holds this request up.
  ForgetTechnologies(kSeat);
  tagJob* job = Job(CREATE_UNIT, {INFANTRY2, -1});
  ServiceCreateUnitJob(kSeat, job);
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(job->done, 0);
  EXPECT_EQ(Jobs(LEARN_TECH), (std::vector<JobView>{{LEARN_TECH, SURFACE_AIR_MISSILES, 0, 0}}));
  EXPECT_EQ(Queue(1, LAND_QUEUE)->Length(), 0);
}

TEST_F(UnitJobsTest, CreateUnitShortOfCreditsAsksForThemAndWaits) {
  SetCredits(kSeat, 0);
  tagJob* job = Job(CREATE_UNIT, {INFANTRY1, -1});
  ServiceCreateUnitJob(kSeat, job);
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(job->done, 0);
  EXPECT_EQ(Queue(1, LAND_QUEUE)->Length(), 0);
  // More than one material may be asked for, so the loop picks out the request for credits. The
  // amount has to cover at least the full price of the unit, because the seat starts with 0.
  bool creditsAsked = false;
  for (const JobView& j : Jobs(GET_MATERIAL)) {
    if (j.d0 == CREDITS) creditsAsked = j.d1 >= unitCostToBuild[INFANTRY1][CREDITS];
  }
  EXPECT_TRUE(creditsAsked);
  EXPECT_TRUE(Jobs(BUILD_UNIT).empty());
}

TEST_F(UnitJobsTest, QueueingRefusedAtExecutionEndsTheRequest) {
  // A colonizer takes 100 colonists, which territory 1 no longer has.
  territory[1].population = 100;
  tagJob* job = Job(CREATE_UNIT, {COLONIZER, -1});
  ServiceCreateUnitJob(kSeat, job);
  // A refusal by the queueing rule itself ends the request. That differs from a missing producer,
  // technology or credits, each of which leaves it open and blocked.
  EXPECT_EQ(job->done, 1);
  EXPECT_EQ(Queue(1, SPECIAL_QUEUE)->Length(), 0);
  EXPECT_TRUE(Jobs(BUILD_UNIT).empty());
}

TEST_F(UnitJobsTest, CreateUnitAsksEachSearchItsOwnDeliveryQuestion) {
  LandAcrossTheSea();
  // An infantry unit reaches 5 only by sea: the search that allows the sea finds territory 1
  // although the one before it, which does not, found nothing there.
  tagJob* job = Job(CREATE_UNIT, {INFANTRY1, 5});
  ServiceCreateUnitJob(kSeat, job);
  // The unit is queued in territory 1, although its way to 5 leads over water.
  EXPECT_EQ(job->done, 1);
  EXPECT_EQ(Queue(1, LAND_QUEUE)->Length(), 1);

  // Each service sees the world as it is then: a ship for 5 waits while an enemy fleet holds the
  // only sea, and is queued once the fleet has gone.
  territory[kSea].ai.eTotalStr = 1;
  // Ships start from territory 3, the one with the shipyard. Sea 4 is their only way to 5, so a
  // single point of enemy strength there leaves no usable producer.
  tagJob* ship = Job(CREATE_UNIT, {SHIP_TRANSPORT, 5});
  ServiceCreateUnitJob(kSeat, ship);
  EXPECT_EQ(ship->done, 0);
  EXPECT_EQ(ship->blocked, 1);
  EXPECT_EQ(Queue(kCoast, SEA_QUEUE)->Length(), 0);
  territory[kSea].ai.eTotalStr = 0;
  // The same job record is served again. The blocked mark left by the first call does not keep the
  // second from queueing the ship.
  ServiceCreateUnitJob(kSeat, ship);
  EXPECT_EQ(ship->done, 1);
  EXPECT_EQ(Queue(kCoast, SEA_QUEUE)->Length(), 1);
}

TEST_F(UnitJobsTest, CreateUnitOfNoQueueableTypeEnds) {
  // The element type is spelled out because the list mixes unit constants with a plain number, and
  // a bare braced list is only deduced when all its elements have one type.
  for (int type : std::initializer_list<int>{NO_UNIT, FORTUNIT2, LAND_MINE, 77}) {
    tagJob* job = Job(CREATE_UNIT, {type, -1});
    ServiceCreateUnitJob(kSeat, job);
    EXPECT_EQ(job->done, 1) << type;
  }
  // None of the four leaves a follow-up job behind; a request for a building or for research would
  // keep the seat busy over a unit it can never queue.
  EXPECT_EQ(Jobs(CREATE_BLDG).size() + Jobs(BUILD_UNIT).size() + Jobs(LEARN_TECH).size(), 0u);
}

// --- BUILD_UNIT ------------------------------------------------------------------------------

TEST_F(UnitJobsTest, BuildUnitEndsOnceTheUnitLeftTheQueueOrTheTerritoryWasLost) {
  // Nothing was queued, so the unit counts as having left the queue and there is no more work for
  // the job.
  tagJob* gone = Job(BUILD_UNIT, {1, INFANTRY1, -1});
  ServiceBuildUnitJob(kSeat, gone);
  EXPECT_EQ(gone->done, 1);

  Queued(1, INFANTRY1);
  // The owner changes after the unit was queued, so the unit is still there and the loss of the
  // territory is what ends the job.
  territory[1].owner = kOther;
  tagJob* lost = Job(BUILD_UNIT, {1, INFANTRY1, -1});
  ServiceBuildUnitJob(kSeat, lost);
  EXPECT_EQ(lost->done, 1);

  // These numbers reach the service as the territory of the job, and it has to dismiss them before
  // using them as an index.
  for (int t : {-1, 0, 200}) {
    tagJob* nowhere = Job(BUILD_UNIT, {t, INFANTRY1, -1});
    ServiceBuildUnitJob(kSeat, nowhere);
    EXPECT_EQ(nowhere->done, 1) << t;
  }
}

TEST_F(UnitJobsTest, BuildUnitWithEnoughLabourWaitsAndNamesTheShipsPort) {
  Queued(kCoast, SHIP_TRANSPORT);
  // The shipyard must already supply some labour. With the head entry then set to need just 1, any
  // positive amount is enough and the service has no reason to add workers.
  ASSERT_GT(TotalUnitLabor(&territory[kCoast], SEA_QUEUE), 0);
  SetHeadLabor(Queue(kCoast, SEA_QUEUE), 1);
  // Cleared first, so that sea 4 found there afterwards must have been written by the service.
  territory[kCoast].port = 0;
  tagJob* job = Job(BUILD_UNIT, {kCoast, SHIP_TRANSPORT, -1});
  ServiceBuildUnitJob(kSeat, job);
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(job->done, 0);
  EXPECT_EQ(territory[kCoast].port, kSea);
  EXPECT_TRUE(Jobs(CREATE_BLDG).empty());
}

TEST_F(UnitJobsTest, ShipWithoutASafePortWaits) {
  Queued(kCoast, SHIP_TRANSPORT);
  SetHeadLabor(Queue(kCoast, SEA_QUEUE), 1);
  territory[kCoast].port = 0;
  // The set-up matches the test before except for this fleet, so the port staying 0 is due to the
  // danger at sea. The job waits and does not end, as the sea may be clear again later.
  territory[kSea].ai.eTotalStr = 500;  // an enemy fleet off the only coast
  tagJob* job = Job(BUILD_UNIT, {kCoast, SHIP_TRANSPORT, -1});
  ServiceBuildUnitJob(kSeat, job);
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(job->done, 0);
  EXPECT_EQ(territory[kCoast].port, 0);
  EXPECT_TRUE(Jobs(CREATE_BLDG).empty());
}

TEST_F(UnitJobsTest, BuildUnitPutsAnIdleWorkerOnTheQueueAndStaysOpen) {
  Queued(1, INFANTRY1);
  // Far more than the factory can supply, so the service cannot decide that the labour is already
  // enough.
  SetHeadLabor(Queue(1, LAND_QUEUE), 30000);
  tagBuilding* factory = BuildingAt(&territory[1], 14);
  ASSERT_NE(factory, nullptr);
  // The factory has to be empty so that there is room for a worker; a full one would lead to a
  // request for another producer instead.
  for (int s = 0; s < 5; ++s) SetWorkers(factory, s, 0);
  SetWorkers(BuildingAt(&territory[1], 0), 1, 4);  // idle people in the housing
  const int before = TotalUnitLabor(&territory[1], LAND_QUEUE);
  tagJob* job = Job(BUILD_UNIT, {1, INFANTRY1, -1});
  ServiceBuildUnitJob(kSeat, job);
  // Neither blocked nor done: the job made progress but the unit still needs labour, so it can be
  // served again to add more people.
  EXPECT_EQ(job->blocked, 0);
  EXPECT_EQ(job->done, 0);
  EXPECT_GT(TotalUnitLabor(&territory[1], LAND_QUEUE), before);
  EXPECT_TRUE(Jobs(CREATE_BLDG).empty());
}

TEST_F(UnitJobsTest, BuildUnitWithAFullProducerAsksForAnother) {
  Queued(1, INFANTRY1);
  tagBuilding* factory = BuildingAt(&territory[1], 14);
  ASSERT_NE(factory, nullptr);
  // Four groups are cleared and the fifth then takes MaxLabor, which leaves the factory exactly
  // full.
  for (int s = 0; s < 4; ++s) SetWorkers(factory, s, 0);
  SetWorkers(factory, 4, MaxLabor(factory));
  SetHeadLabor(Queue(1, LAND_QUEUE), 30000);
  tagJob* job = Job(BUILD_UNIT, {1, INFANTRY1, -1});
  ServiceBuildUnitJob(kSeat, job);
  EXPECT_EQ(job->blocked, 1);
  // The new factory is asked for in territory 1, where the unit waits, because labour elsewhere
  // does not work on that queue.
  EXPECT_EQ(Jobs(CREATE_BLDG), (std::vector<JobView>{{CREATE_BLDG, FACTORY1, 1, BUILD_UNITS}}));
}

// --- MAINTAIN_UNIT ---------------------------------------------------------------------------

TEST_F(UnitJobsTest, MaintainUnitEndsForUnitsGoneOrLost) {
  tagArmy* stranger = PlaceUnitRecord(2, kOther, INFANTRY1);
  // Besides the plainly invalid ids there are two special ones. 65536 + 3 would turn into 3 if cut
  // to 16 bits, so it has to be rejected at full width. The last is a real army that belongs to
  // the other seat.
  for (int id : {0, -5, 65536 + 3, 9999, static_cast<int>(stranger->globalID)}) {
    tagJob* job = Job(MAINTAIN_UNIT, {id});
    ServiceMaintainUnitJob(kSeat, job);
    EXPECT_EQ(job->done, 1) << id;
  }
  EXPECT_TRUE(Jobs(LEARN_TECH).empty());
}

TEST_F(UnitJobsTest, MaintainUnitAsksForTheNextTypesTechnologyAndEndsWithoutTraining) {
  ForgetTechnologies(kSeat);
  tagArmy* a = PlaceUnitRecord(1, kSeat, INFANTRY1);
  tagJob* job = Job(MAINTAIN_UNIT, {a->globalID});
  ServiceMaintainUnitJob(kSeat, job);
  // The two results are independent: the research is asked for although the unit cannot train
  // here, and the job ends because there is no training centre.
  EXPECT_EQ(job->done, 1);
  EXPECT_EQ(Jobs(LEARN_TECH), (std::vector<JobView>{{LEARN_TECH, SURFACE_AIR_MISSILES, 0, 0}}));
}

TEST_F(UnitJobsTest, MaintainUnitPutsAWorkerOnTrainingAndStaysOpen) {
  PlaceBuildingRecord(1, MILITARY_CENTER, 30);
  SetWorkers(BuildingAt(&territory[1], 0), 1, 4);  // idle people in the housing
  // INFANTRY4 is the end of its line and has no next technology, which leaves training as the only
  // thing the service can do.
  tagArmy* a = PlaceUnitRecord(1, kSeat, INFANTRY4);
  ASSERT_EQ(CanTrain(a), 1);
  tagJob* job = Job(MAINTAIN_UNIT, {a->globalID});
  ServiceMaintainUnitJob(kSeat, job);
  // As with BUILD_UNIT, a service that placed a worker leaves the job open and unblocked so that
  // it can be served again.
  EXPECT_EQ(job->blocked, 0);
  EXPECT_EQ(job->done, 0);
  EXPECT_GT(CountTerrProduction(&territory[1], TRAIN_UNITS, 0), 0);
}

TEST_F(UnitJobsTest, MaintainUnitWaitsWhenTheCentreAlreadyTrainsEnough) {
  tagBuilding* centre = PlaceBuildingRecord(1, MILITARY_CENTER, 30);
  // Staffed before the service runs; the assertion below makes sure these two people really yield
  // training.
  SetWorkers(centre, 1, 2);
  ASSERT_GT(CountTerrProduction(&territory[1], TRAIN_UNITS, 0), 0);
  tagArmy* a = PlaceUnitRecord(1, kSeat, INFANTRY4);
  a->experience = 398;  // one point short of the most training gives
  ASSERT_EQ(CanTrain(a), 1);
  tagJob* job = Job(MAINTAIN_UNIT, {a->globalID});
  ServiceMaintainUnitJob(kSeat, job);
  // One point of experience is missing and the centre already yields at least one, so another
  // worker would be wasted. The job waits for the training to take effect.
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(job->done, 0);
}

// --- FILL_TASKFORCE ------------------------------------------------------------------------------

class FillForceTest : public UnitJobsTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first because the technologies are cleared on top of it. After
    // that the best types are the first of each line: INFANTRY1, ARTILLERY1 and PLANE1.
    UnitJobsTest::SetUp();
    ForgetTechnologies(kSeat);
  }
  // Fills in a force as the filling service reads it. The destination is stored as a territory
  // reference and not as a plain number, and data[0] is how many members the force wants. Members
  // are not touched, so the slot must have been cleared before.
  static TASK_FORCE* Force(int slot, int goal, int dst, int wanted) {
    TASK_FORCE* tf = &taskForce[kSeat][slot];
    tf->goal = goal;
    tf->owner = kSeat;
    tf->enemy = -1;
    tf->dst = TerRefFromNumber(dst);
    tf->priority = 40;
    tf->data[0] = wanted;
    return tf;
  }
};

TEST_F(FillForceTest, AMissingLeaderIsTheOnlyOrder) {
  PlaceUnitRecord(1, kSeat, INFANTRY1);  // a free trooper the force must not take yet
  TASK_FORCE* tf = Force(3, LAND_EXPAND_TF, 5, 4);
  tagJob* job = Job(FILL_TASKFORCE, {3});
  ServiceTaskforceJob(kSeat, job);
  // The trooper in territory 1 would suit the force, but nothing is taken until the leader is
  // there.
  EXPECT_EQ(TaskForceSize(tf), 0);
  EXPECT_EQ(Jobs(CREATE_UNIT), (std::vector<JobView>{{CREATE_UNIT, COLONIZER, 5, 0}}));
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(job->done, 0);
}

TEST_F(FillForceTest, AMissingTransportWithNoCargoWaitingIsDeliveredAnywhere) {
  Force(4, TRANSPORT_UNITS_TF, 5, 1);
  tagJob* job = Job(FILL_TASKFORCE, {4});
  ServiceTaskforceJob(kSeat, job);
  // The -1 shows that the force's own target 5 is not used for the ship: with no cargo waiting
  // there is no particular place where it is needed.
  EXPECT_EQ(Jobs(CREATE_UNIT), (std::vector<JobView>{{CREATE_UNIT, SHIP_TRANSPORT, -1, 0}}));
}

TEST_F(FillForceTest, AnUnprovenMemberOfTheBestTypeOrdersOneMore) {
  // In each row the force wants one member and has one, so any order is for a better unit and not
  // for a gap. Only a veteran of the best known type leaves nothing to improve.
  const struct {
    const char* what;
    std::vector<int> techs;
    int experience;
    std::vector<JobView> expected;
  } cases[] = {
      {"best type, level 0", {}, 0, {{CREATE_UNIT, INFANTRY1, 1, 0}}},
      {"best type, veteran", {}, 150, {}},
      {"a veteran of an older type than the best", {SURFACE_AIR_MISSILES}, 150,
       {{CREATE_UNIT, INFANTRY2, 1, 0}}},
  };
  for (const auto& c : cases) {
    // Forces, jobs and knowledge are reset for each row; otherwise the order from the first row
    // would still be in the queue when the second expects none.
    ClearForces();
    CleanUpJobs();
    ForgetTechnologies(kSeat);
    for (int tech : c.techs) Learn(kSeat, tech);
    TASK_FORCE* tf = Force(2, LAND_DEFEND_TF, 1, 1);
    tagArmy* a = PlaceUnitRecord(1, kSeat, INFANTRY1);
    a->experience = static_cast<int16_t>(c.experience);
    AddToTaskForce(tf, a);
    tagJob* job = Job(FILL_TASKFORCE, {2});
    ServiceTaskforceJob(kSeat, job);
    EXPECT_EQ(Jobs(CREATE_UNIT), c.expected) << c.what;
    // Done even in the rows that place an order, because the force is at full strength. A force
    // with a gap stays open and blocked.
    EXPECT_EQ(job->done, 1) << c.what;
    a->type = NO_UNIT;  // gone before the next case
  }
}

TEST_F(FillForceTest, ABetterFreeUnitTakesTheSlotAndTheOldOneGoesToTheReserve) {
  // The replaced unit needs somewhere to go; the reserve sits in slot 0 and has room for 16.
  TASK_FORCE* reserve = Force(0, RESERVE_TF, 0, 16);
  TASK_FORCE* tf = Force(2, LAND_DEFEND_TF, 1, 1);
  tagArmy* weak = PlaceUnitRecord(1, kSeat, INFANTRY1);
  weak->experience = 150;
  AddToTaskForce(tf, weak);
  tagArmy* strong = PlaceUnitRecord(1, kSeat, INFANTRY4);
  tagJob* job = Job(FILL_TASKFORCE, {2});
  ServiceTaskforceJob(kSeat, job);
  // FindArmyInTF gives the member slot, or -1 when the army is not in the force. The newcomer
  // takes over slot 0, the very place of the old member.
  EXPECT_EQ(FindArmyInTF(tf, strong), 0);
  EXPECT_EQ(FindArmyInTF(tf, weak), -1);
  // An assignment is the force's slot plus one, so that 0 can mean no force. Slot 2 gives 3 for
  // the newcomer, and the reserve in slot 0 gives 1 for the old member.
  EXPECT_EQ(strong->aiAssignment, 3);
  EXPECT_EQ(weak->aiAssignment, 1);
  EXPECT_GE(FindArmyInTF(reserve, weak), 0);
  EXPECT_EQ(job->done, 1);
}

// A trooper of the force in slot 3 rides a ship of the transport force in slot 1. The carrier
// lists it on loan in member slot 1, so the cargo's assignment (the carrier's slot plus one, 2)
// equals that member slot's number plus one.
TEST_F(FillForceTest, CargoOnLoanIsItsOwnForcesMemberAndNotTheCarriers) {
  TASK_FORCE* transport = Force(1, TRANSPORT_UNITS_TF, 5, 1);
  TASK_FORCE* own = Force(3, LAND_ATTACK_TF, 1, 1);
  tagArmy* ship = PlaceUnitRecord(kSea, kSeat, SHIP_TRANSPORT);
  // A veteran, so that the carrier has no wish for a better ship; an unproven one would lead to an
  // order of its own and spoil the check that nothing is requested.
  ship->experience = 150;
  AddToTaskForce(transport, ship);
  tagArmy* cargo = PlaceUnitRecord(1, kSeat, INFANTRY1);
  // The trooper joins its own force, is marked as in transit, and is then listed by the carrier.
  // The assertions confirm the outcome the test depends on: it is in both forces at once, and its
  // assignment names the carrier.
  AddToTaskForce(own, cargo);
  cargo->flags = static_cast<int16_t>(cargo->flags | ARMY_IN_TRANSIT);
  AddToTaskForce(transport, cargo);
  ASSERT_EQ(FindArmyInTF(transport, cargo), 1);
  ASSERT_EQ(FindArmyInTF(own, cargo), 0);
  ASSERT_EQ(cargo->aiAssignment, 2);
  // Checked after every request. It captures by reference, so each call reads the current state of
  // both forces and of the trooper.
  const auto stillAboard = [&](const char* what) {
    EXPECT_EQ(FindArmyInTF(transport, cargo), 1) << what;
    EXPECT_EQ(FindArmyInTF(own, cargo), 0) << what;
    EXPECT_EQ(cargo->aiAssignment, 2) << what;
    EXPECT_NE(cargo->flags & ARMY_IN_TRANSIT, 0) << what;
  };

  // The carrier neither counts the fresh trooper as its own nor orders one more like it.
  RequestArmies(kSeat, Job(FILL_TASKFORCE, {1}));
  EXPECT_TRUE(Jobs(CREATE_UNIT).empty());
  stillAboard("carrier");

  // Its own force counts the trooper on its way: a veteran of the best type needs no order.
  cargo->experience = 150;
  RequestArmies(kSeat, Job(FILL_TASKFORCE, {3}));
  EXPECT_TRUE(Jobs(CREATE_UNIT).empty());
  stillAboard("own force");

  // A stronger free trooper does not pull it off the ship into the reserve.
  Force(0, RESERVE_TF, 0, 16);
  tagArmy* strong = PlaceUnitRecord(1, kSeat, INFANTRY4);
  RequestArmies(kSeat, Job(FILL_TASKFORCE, {3}));
  stillAboard("a stronger trooper free");
  // The stronger trooper stays without a force: the slot it could have taken belongs to a unit on
  // its way, and the force wants only one.
  EXPECT_EQ(strong->aiAssignment, 0);
}

TEST_F(FillForceTest, ALoadedShipIsNotSwappedForABetterEmptyOne) {
  Force(0, RESERVE_TF, 0, 16);
  TASK_FORCE* mine = Force(2, SEA_MINE_TF, kSea, 1);
  TASK_FORCE* own = Force(3, LAND_DEFEND_TF, 1, 1);
  tagArmy* loaded = PlaceUnitRecord(kSea, kSeat, SHIP_TRANSPORT);
  AddToTaskForce(mine, loaded);
  tagArmy* trooper = PlaceUnitRecord(kSea, kSeat, INFANTRY1);
  AddToTaskForce(own, trooper);
  PutAboard(trooper, loaded);
  tagArmy* veteran = PlaceUnitRecord(kSea, kSeat, SHIP_TRANSPORT);
  veteran->experience = 150;
  // Without the higher rating there would be no reason to swap, and the checks below would pass
  // even if the cargo were ignored.
  ASSERT_GT(ArmyRating(veteran), ArmyRating(loaded));

  RequestArmies(kSeat, Job(FILL_TASKFORCE, {2}));
  EXPECT_EQ(FindArmyInTF(mine, loaded), 0);
  EXPECT_EQ(FindArmyInTF(own, trooper), 0);
  // The trooper keeps the assignment of its own force, slot 3 plus one. Swapping the ship out
  // would have sent it to the reserve with the trooper still aboard.
  EXPECT_EQ(trooper->aiAssignment, 4);
  EXPECT_EQ(veteran->aiAssignment, 0);

  // Once unloaded, the better ship takes the place.
  PACKED_SET(loaded->cargo, 0, NO_ARMY_REF);
  // Only the ship's cargo entry was emptied and nothing else changed, so the cargo is what held
  // the swap back.
  RequestArmies(kSeat, Job(FILL_TASKFORCE, {2}));
  EXPECT_EQ(FindArmyInTF(mine, veteran), 0);
  // The replaced ship is now in the reserve: slot 0 plus one.
  EXPECT_EQ(loaded->aiAssignment, 1);
}

// A unit ordered for a gap must be one the force takes once it is built; otherwise the force
// orders the same unit every turn and never fills.
TEST_F(FillForceTest, AnOrderedUnitIsOneTheForceTakes) {
  // These are the cases where GetBestUnit alone would give the wrong unit. With CLOAKING known it
  // names PLANE3 for UC_SPY and UC_SUB, which the sea forces do not take, and with no warship
  // known it names SHIP_TRANSPORT for UC_BATTLESHIP. The order has to be SUBMARINE and AAV
  // instead, while the land spy force does get the jet.
  const struct {
    const char* what;
    int goal;
    std::vector<int> techs;
    int expected;
  } cases[] = {
      {"sea spy leader, spy jets known", SEA_SPY_TF, {CLOAKING}, SUBMARINE},
      {"sea shrine leader, spy jets known", SEA_SHRINE_TF, {CLOAKING}, SUBMARINE},
      {"submarine hunters, spy jets known", SEA_HUNT_TF, {CLOAKING}, SUBMARINE},
      {"sea spy leader", SEA_SPY_TF, {}, SUBMARINE},
      {"land spy leader, spy jets known", LAND_SPY_TF, {CLOAKING}, PLANE3},
      {"warships, no warship known", SEA_DEFEND_TF, {}, AAV},
      {"warships, the AAV known", SEA_DEFEND_TF, {FUSION_CANNON}, AAV},
      {"warships, a dreadnought known", SEA_DEFEND_TF, {SHOCKWAVE_PROJECTOR}, SHIP_BATTLESHIP},
  };
  for (const auto& c : cases) {
    ClearForces();
    CleanUpJobs();
    ForgetTechnologies(kSeat);
    for (int tech : c.techs) Learn(kSeat, tech);
    Force(2, c.goal, kCoast, 1);
    RequestArmies(kSeat, Job(FILL_TASKFORCE, {2}));
    EXPECT_EQ(Jobs(CREATE_UNIT), (std::vector<JobView>{{CREATE_UNIT, c.expected, kCoast, 0}}))
        << c.what;
  }

  // Every goal, knowing nothing or everything: each unit ordered for an empty force that wants a
  // full complement fits its leader's place or one of its reinforcement classes.
  for (bool knowsAll : {false, true}) {
    ForgetTechnologies(kSeat);
    if (knowsAll) {
      for (int tech = 1; tech < TOTAL_TECHNOLOGIES; ++tech) Learn(kSeat, tech);
    }
    for (int goal = LAND_EXPAND_TF; goal < TOTAL_TF_GOALS; ++goal) {
      ClearForces();
      CleanUpJobs();
      // Asks for as many members as a force can hold, so that as much of the template as possible
      // turns into orders.
      Force(2, goal, kCoast, TASK_FORCE_MEMBERS);
      RequestArmies(kSeat, Job(FILL_TASKFORCE, {2}));
      // A goal that places no order passes without a check; the test is about the fit of orders
      // and not about their number.
      for (const JobView& order : Jobs(CREATE_UNIT)) {
        // A stand-alone army record with just the type, class and owner set, enough to ask
        // MatchClass without placing anything in the world.
        tagArmy probe{};
        probe.type = static_cast<int8_t>(order.d0);
        probe.unitClass = unitStats[order.d0].unitClass;
        probe.owner = kSeat;
        // Without its leader a force orders nothing else.
        const int leader = tfTemplate[goal][0];
        bool fits = leader != UC_NOCLASS && MatchClass(&probe, leader);
        // The leader test sits in the loop condition, so for a goal with a leader the loop does
        // not run and the order has to fit the leader's place. Otherwise one matching class is
        // enough.
        for (int k = 1; leader == UC_NOCLASS && k < 16 && tfTemplate[goal][k] != 0; ++k) {
          fits = fits || MatchClass(&probe, tfTemplate[goal][k]);
        }
        EXPECT_TRUE(fits) << "goal " << goal << " ordered type " << order.d0
                          << (knowsAll ? " knowing everything" : " knowing nothing");
      }
    }
  }
}

TEST_F(FillForceTest, ReinforcementsFollowTheTemplateAndEqualOrdersMerge) {
  // Three members are wanted and none is there, so each of the first three classes of the template
  // gets one order.
  TASK_FORCE* tf = Force(5, LAND_DEFEND_TF, 1, 3);
  tagJob* job = Job(FILL_TASKFORCE, {5});
  ServiceTaskforceJob(kSeat, job);
  // One trooper, one artillery piece, one fighter: each class's first request outranks a second.
  EXPECT_EQ(Jobs(CREATE_UNIT), (std::vector<JobView>{{CREATE_UNIT, PLANE1, 1, 0},
                                                     {CREATE_UNIT, ARTILLERY1, 1, 0},
                                                     {CREATE_UNIT, INFANTRY1, 1, 0}}));
  // The force still has gaps, so the job stays open and waits for the units to be built.
  EXPECT_EQ(job->blocked, 1);
  EXPECT_EQ(TaskForceSize(tf), 0);
  // Another pass over the same force merges into the same three requests.
  ServiceTaskforceJob(kSeat, job);
  // The job is served while its first orders are still open. Without the merge each turn would add
  // three more requests for the same gaps.
  EXPECT_EQ(Jobs(CREATE_UNIT).size(), 3u);
}

// The filling service searches the world (reach, stage and landing points, the ship's delivery
// point); it orders units and moves them between forces, and leaves the territories and the
// game generator as it found them.
TEST_F(FillForceTest, FillingLeavesTheTerritoriesAndTheGameGeneratorAsFound) {
  // Unlike LandAcrossTheSea this leaves territory 2 with the other seat, so the searches also meet
  // a border between 1 and 3.
  territory[kSea].continent = 2;
  territory[5].continent = 1;
  InitContinents();
  Force(0, RESERVE_TF, 0, 16);
  TASK_FORCE* defend = Force(2, LAND_DEFEND_TF, kCoast, 3);
  AddToTaskForce(defend, PlaceUnitRecord(1, kSeat, INFANTRY1));
  // A free trooper of a higher type, so that the pass has a candidate to move into a force and not
  // only orders to place.
  PlaceUnitRecord(1, kSeat, INFANTRY4);
  TASK_FORCE* transport = Force(4, TRANSPORT_UNITS_TF, 5, 1);
  tagArmy* waiting = PlaceUnitRecord(kCoast, kSeat, INFANTRY1);
  waiting->flags = static_cast<int16_t>(waiting->flags | ARMY_IN_TRANSIT);
  AddToTaskForce(transport, waiting);
  // Makes sure the transport really has cargo waiting, since otherwise the search for the ship's
  // delivery point would not run.
  ASSERT_NE(LoadingCargo(transport), nullptr);
  Force(6, SEA_DEFEND_TF, kSea, 2);

  std::vector<char> before(sizeof territory);
  std::memcpy(before.data(), territory, sizeof territory);
  const GeneratorState generator = SaveGenerator();
  for (int slot : {2, 4, 6}) ServiceTaskforceJob(kSeat, Job(FILL_TASKFORCE, {slot}));
  // Shows that the services did some work; a pass that did nothing would leave the world unchanged
  // as well and prove little.
  EXPECT_FALSE(Jobs(CREATE_UNIT).empty());
  EXPECT_EQ(SaveGenerator(), generator);
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    EXPECT_EQ(std::memcmp(before.data() + n * sizeof(tagTer), &territory[n],
                          TERRITORY_SAVED_SIZE),
              0)
        << "territory " << n;
  }
}

TEST_F(FillForceTest, FreeSlotsAndTheReserveNeedNothing) {
  Force(0, RESERVE_TF, 0, 16);
  // Slot 0 is the reserve and slot 7 is cleared and unused; the other two numbers lie just outside
  // the array on either side. For all four the job ends without an order.
  for (int slot : {0, 7, -1, TASK_FORCES_PER_SEAT}) {
    tagJob* job = Job(FILL_TASKFORCE, {slot});
    ServiceTaskforceJob(kSeat, job);
    EXPECT_EQ(job->done, 1) << slot;
  }
  EXPECT_TRUE(Jobs(CREATE_UNIT).empty());
}

TEST_F(FillForceTest, OnePassTurnsAnEmptyForceIntoAQueuedUnitWithWorkers) {
  Force(6, LAND_DEFEND_TF, 1, 1);
  SetWorkers(BuildingAt(&territory[1], 0), 1, 4);  // idle people in the housing
  tagBuilding* factory = BuildingAt(&territory[1], 14);
  ASSERT_NE(factory, nullptr);
  for (int s = 0; s < 5; ++s) SetWorkers(factory, s, 0);
  // Spawned through the normal call and not with Job(), because this test runs the whole chain and
  // does not serve one job by hand.
  SpawnTaskforceJob(kSeat, WAR_MIN, 40, 6, 0);
  // A single call carries the chain through: the filling job spawns the request, and the request
  // spawns the build job. Jobs added during the pass are therefore served in the same pass.
  ServiceAllJobs(kSeat);
  // The force asked for a trooper, the request queued and paid for one in the only factory,
  // and its build job put people to work on it.
  UnitList* q = Queue(1, LAND_QUEUE);
  ASSERT_EQ(q->Length(), 1);
  ASSERT_EQ(q->ResetIterance(), 1);
  EXPECT_EQ(q->Type(), INFANTRY1);
  EXPECT_GT(TotalUnitLabor(&territory[1], LAND_QUEUE), 0);
  // The finished request has left the queue, so the pass also removes jobs that are done.
  EXPECT_TRUE(Jobs(CREATE_UNIT).empty());
  // The last entry is the force's destination, territory 1, handed on from the request to the
  // build job.
  EXPECT_EQ(Jobs(BUILD_UNIT), (std::vector<JobView>{{BUILD_UNIT, 1, INFANTRY1, 1}}));
  // The unit is queued but not built, so the force is still empty and its job stays for a later
  // turn.
  EXPECT_EQ(Jobs(FILL_TASKFORCE), (std::vector<JobView>{{FILL_TASKFORCE, 6, 0, 0}}));
}

// --- not called by the game ------------------------------------------------------------------

TEST_F(UnitJobsTest, AffordingAUnitNeedsCreditsAndFoodButColonizersAlwaysPass) {
  EXPECT_EQ(CanAffordUnit(kSeat, INFANTRY1), 1);
  SetCredits(kSeat, -100000);
  EXPECT_EQ(CanAffordUnit(kSeat, INFANTRY1), 0);
  // Colonizers pass with the same negative credits that stop the infantry, so a positive answer
  // for them says nothing about the seat's means.
  EXPECT_EQ(CanAffordUnit(kSeat, COLONIZER), 1);
  EXPECT_EQ(CanAffordUnit(kSeat, SEA_COLONIZER), 1);
  // Credits are restored first so that food is the only thing short in the last check.
  SetCredits(kSeat, 100000);
  // Food is held by each territory, so the stock of both of the seat's territories is set; one
  // left with food might still cover the unit.
  for (int t : {1, kCoast}) SetStock(t, FOOD, -100000);
  EXPECT_EQ(CanAffordUnit(kSeat, INFANTRY1), 0);
}

}  // namespace

}  // namespace unit_jobs_test
