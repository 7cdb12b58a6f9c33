#include <gtest/gtest.h>

#include "engine/state/packed_arrays.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/research.h"
#include "engine/game/pacts.h"
#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "screens/event_log.h"
#include "support/fixture_world.h"

namespace research_test {

// Packed record fields are compared through a copy, never bound to a reference.
template <typename T>
T ByValue(T v) {
  return v;
}

struct LoggedEvent {
  int seat;
  int event;
  intptr_t a;
  intptr_t b;
};

int16_t Invested(int tech, int seat) { return PACKED_GET(technology[tech].amountInvested, seat); }
void SetInvested(int tech, int seat, int16_t amount) {
  PACKED_SET(technology[tech].amountInvested, seat, amount);
}
int32_t Stock(int t, int material) { return PACKED_GET(territory[t].materials, material); }
void SetStock(int t, int material, int32_t amount) {
  PACKED_SET(territory[t].materials, material, amount);
}

bool Knows(int seat, int tech) { return (technology[tech].whoKnows & (1 << seat)) != 0; }
bool Open(int seat, int tech) { return (technology[tech].whoCanBuild & (1 << seat)) != 0; }

// Seat 0 is the local human; seats 0 to 2 play, each in its own fixture territory.
class ResearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int p = 0; p < NUM_SEATS; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].race = static_cast<int8_t>(p);
      player[p].controller = p == 0 ? CONTROLLER_LOCAL_HUMAN
                                    : (p < numPlayers ? CONTROLLER_FIRST_COMPUTER : CONTROLLER_EMPTY);
    }
    BuildFixtureWorld();
    for (int t = 1; t <= 3; ++t) {
      territory[t].owner = static_cast<int8_t>(t - 1);
      territory[t].population = 400;
    }
    InitTech();
    gameHooks.logEvent = [this](int seat, int event, intptr_t a, intptr_t b, intptr_t, intptr_t,
                                intptr_t, intptr_t) { events.push_back({seat, event, a, b}); };
  }

  // Jump research belongs to a race, not a seat: seat 2 plays the Uva Mosk here (and seat 6 the
  // Human) so that a lookup by seat number instead of race would pick the wrong seat.
  static void GiveSeat2JumpResearch() {
    player[2].race = UVAMOSK;
    player[6].race = HUMAN;
    ability[JUMP_RESEARCH_ABILITY_ROW][UVAMOSK] = 1;
  }
  // Gives seat who every technology in the list, in order.
  void Learn(int who, std::initializer_list<int> techs) {
    for (int t : techs) DiscoverTech(who, &technology[t]);
  }
  std::vector<int> EventsOf(int event) const {
    std::vector<int> out;
    for (const auto& e : events) {
      if (e.event == event) out.push_back(e.seat);
    }
    return out;
  }

  std::vector<LoggedEvent> events;
};

TEST_F(ResearchTest, InitTechOpensTheFirstLevelToTheSeatsInPlay) {
  SetInvested(METALLURGY, 1, 40);
  technology[FLAK].whoKnows = 0x7F;
  TechNodeRef q{0};
  ASSERT_EQ(AddQueueTech(&q, METALLURGY), 1);
  player[0].headTech = q;

  InitTech();

  for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) {
    EXPECT_EQ(technology[t].whoCanBuild, t <= ELECTRONIC_TECH ? 0x7 : 0) << t;
    EXPECT_EQ(technology[t].whoKnows, 0) << t;
  }
  EXPECT_EQ(Invested(METALLURGY, 1), 0);
  EXPECT_EQ(ByValue(player[0].headTech.value), 0u);
  EXPECT_EQ(TechNodesInUse(), 0);
}

// What one discovery opens, for an ordinary seat and for one with jump research.
TEST_F(ResearchTest, DiscoveryOpensTechnologiesWhosePrerequisitesAreKnown) {
  GiveSeat2JumpResearch();
  EXPECT_EQ(WhoHasJumpResearch(), 0x4);
  Learn(1, {METALLURGY});
  Learn(2, {METALLURGY});
  const struct {
    int tech;
    bool ordinary;
    bool jump;
  } cases[] = {
      {AUTOMATION, true, true},          {HOVERWAY, true, true},
      {MOLECULAR_BONDING, true, true},   {SYNTHETIC_FERTILIZER, false, true},
      {FUSION_CANNON, false, true},      {CLONING, false, false},
      {ADVANCED_STRUCTURES, false, false}, {METALLURGY, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Open(1, c.tech), c.ordinary) << c.tech;
    EXPECT_EQ(Open(2, c.tech), c.jump) << c.tech;
  }
  EXPECT_TRUE(Knows(1, METALLURGY));
  EXPECT_FALSE(Knows(0, METALLURGY));
  EXPECT_TRUE(Open(0, METALLURGY));
}

TEST_F(ResearchTest, QueuedPrerequisitesMakeATechnologyAvailable) {
  GiveSeat2JumpResearch();
  Learn(1, {NUCLEAR_FUSION});
  Learn(2, {ADVANCED_MEDICINE});
  Learn(1, {ADVANCED_MEDICINE});

  TechNodeRef q{0};
  EXPECT_EQ(IsAvailable(1, q, FUSION_CANNON), 0);  // Metallurgy is neither known nor queued
  ASSERT_EQ(AddQueueTech(&q, METALLURGY), 1);
  EXPECT_EQ(IsAvailable(1, q, FUSION_CANNON), 1);
  ASSERT_EQ(AddQueueTech(&q, FUSION_CANNON), 1);

  // Zero Friction Hulls needs Shockwave Projector and Cloning: both queued for an ordinary seat,
  // one for a seat with jump research.
  TechNodeRef j{0};
  ASSERT_EQ(AddQueueTech(&j, SHOCKWAVE_PROJECTOR), 1);
  EXPECT_EQ(IsAvailable(2, j, ZERO_FRICTION_HULLS), 1);
  EXPECT_EQ(IsAvailable(1, j, ZERO_FRICTION_HULLS), 0);
  ASSERT_EQ(AddQueueTech(&j, CLONING), 1);
  EXPECT_EQ(IsAvailable(1, j, ZERO_FRICTION_HULLS), 1);

  // Known technologies, Time Dilation and values outside the table never go into a queue.
  for (int tech : {int{NUCLEAR_FUSION}, int{TIME_DILATION}, int{NO_TECH}, int{TOTAL_TECHNOLOGIES}, -1, 1000}) {
    EXPECT_EQ(IsAvailable(1, q, tech), 0) << tech;
  }
  EXPECT_EQ(IsAvailable(-1, q, METALLURGY), 0);
  EXPECT_EQ(IsAvailable(NUM_SEATS, q, METALLURGY), 0);

  // Without Metallurgy, Fusion Cannon is stranded.
  ASSERT_EQ(RemoveQueueTech(&q, &technology[METALLURGY]), 1);
  FixQueue(1, &q);
  EXPECT_EQ(GetHeadTech(q), -1);
  ClearTechQueue(&j);
  EXPECT_EQ(TechNodesInUse(), 0);
}

// A technology can stand before the prerequisite it counts on; taking that prerequisite out must
// still drop it.
TEST_F(ResearchTest, FixQueueDropsEverythingThatLostItsPrerequisites) {
  Learn(1, {NUCLEAR_FUSION});
  TechNodeRef q{0};
  for (int tech : {METALLURGY, NEUTRIONIC_FUEL, FUSION_CANNON}) ASSERT_EQ(AddQueueTech(&q, tech), 1);
  ASSERT_EQ(IsAvailable(1, q, ENDURIUM_TECH), 1);
  ASSERT_EQ(AddQueueTech(&q, ENDURIUM_TECH), 1);
  // Reorder to Endurium, Fusion Cannon, Neutrionic Fuel, Metallurgy.
  TechNodeRef r{0};
  for (int tech : {ENDURIUM_TECH, FUSION_CANNON, NEUTRIONIC_FUEL, METALLURGY}) {
    ASSERT_EQ(AddQueueTech(&r, tech), 1);
  }
  ClearTechQueue(&q);
  FixQueue(1, &r);
  EXPECT_EQ(FoundQueueTech(r, ENDURIUM_TECH), 1);

  ASSERT_EQ(RemoveQueueTech(&r, &technology[METALLURGY]), 1);
  FixQueue(1, &r);
  EXPECT_EQ(FoundQueueTech(r, FUSION_CANNON), 0);
  EXPECT_EQ(FoundQueueTech(r, ENDURIUM_TECH), 0);
  EXPECT_EQ(GetHeadTech(r), NEUTRIONIC_FUEL);
  ClearTechQueue(&r);
}

TEST_F(ResearchTest, QueueOperations) {
  TechNodeRef q{0};
  EXPECT_EQ(GetHeadTech(q), -1);
  for (int tech : {METALLURGY, HOVERWAY, AUTOMATION}) ASSERT_EQ(AddQueueTech(&q, tech), 1);
  EXPECT_EQ(AddQueueTech(&q, HOVERWAY), 0);
  for (int bad : {int{NO_TECH}, int{TOTAL_TECHNOLOGIES}, -5}) EXPECT_EQ(AddQueueTech(&q, bad), 0) << bad;
  EXPECT_EQ(AddQueueTech(nullptr, FLAK), 0);
  EXPECT_EQ(FoundQueueTech(q, METALLURGY), 1);
  EXPECT_EQ(FoundQueueTech(q, AUTOMATION), 3);
  EXPECT_EQ(FoundQueueTech(q, FLAK), 0);
  EXPECT_EQ(TechNodesInUse(), 3);

  EXPECT_EQ(RemoveQueueTech(&q, &technology[FLAK]), 0);
  TECH outside = technology[HOVERWAY];
  EXPECT_EQ(RemoveQueueTech(&q, &outside), 0);  // not a row of the table
  ASSERT_EQ(RemoveQueueTech(&q, &technology[METALLURGY]), 1);
  EXPECT_EQ(GetHeadTech(q), HOVERWAY);
  EXPECT_EQ(FoundQueueTech(q, AUTOMATION), 2);

  TechNodeRef copy{0};
  ASSERT_EQ(AddQueueTech(&copy, FLAK), 1);
  ASSERT_EQ(CopyTechQueue(q, &copy), 1);  // replaces, and frees what copy held
  EXPECT_EQ(GetHeadTech(copy), HOVERWAY);
  EXPECT_EQ(FoundQueueTech(copy, FLAK), 0);
  EXPECT_EQ(TechNodesInUse(), 4);
  ASSERT_EQ(RemoveQueueTech(&copy, &technology[HOVERWAY]), 1);
  EXPECT_EQ(GetHeadTech(q), HOVERWAY);  // the copy shares no node with its source

  MoveTechQueue(&copy, &q);
  EXPECT_EQ(ByValue(copy.value), 0u);
  EXPECT_EQ(GetHeadTech(q), AUTOMATION);
  EXPECT_EQ(FoundQueueTech(q, HOVERWAY), 0);
  EXPECT_EQ(TechNodesInUse(), 1);
  ClearTechQueue(&q);
  EXPECT_EQ(ByValue(q.value), 0u);
  EXPECT_EQ(TechNodesInUse(), 0);
}

TEST_F(ResearchTest, DeadReferencesReadAsAnEmptyQueue) {
  TechNodeRef q{0};
  ASSERT_EQ(AddQueueTech(&q, METALLURGY), 1);
  const TechNodeRef stale = q;
  ClearTechQueue(&q);
  for (TechNodeRef r : {stale, TechNodeRef{TECH_NODE_POOL_SIZE + 1}, TechNodeRef{0xFFFFFFFFu}}) {
    EXPECT_EQ(ResolveTechNode(r), nullptr);
    EXPECT_EQ(GetHeadTech(r), -1);
    EXPECT_EQ(FoundQueueTech(r, METALLURGY), 0);
    TechNodeRef h = r;
    ClearTechQueue(&h);  // frees nothing that is not its own
    EXPECT_EQ(AddQueueTech(&h, FLAK), 1);
    EXPECT_EQ(GetHeadTech(h), FLAK);
    ClearTechQueue(&h);
  }

  // A tail whose link names a freed node ends there.
  TechNodeRef a{0};
  TechNodeRef b{0};
  ASSERT_EQ(AddQueueTech(&a, METALLURGY), 1);
  ASSERT_EQ(AddQueueTech(&b, FLAK), 1);
  ResolveTechNode(a)->nextTech = b;  // the chains share a node
  ClearTechQueue(&b);
  EXPECT_EQ(FoundQueueTech(a, FLAK), 0);
  EXPECT_EQ(AddQueueTech(&a, HOVERWAY), 1);
  EXPECT_EQ(FoundQueueTech(a, HOVERWAY), 2);
  ClearTechQueue(&a);
  EXPECT_EQ(TechNodesInUse(), 0);
}

TEST_F(ResearchTest, AFullNodePoolRefusesCleanly) {
  std::vector<TechNodeRef> queues(TECH_NODE_POOL_SIZE / (TOTAL_TECHNOLOGIES - 1));
  for (TechNodeRef& q : queues) {
    for (int t = 1; t < TOTAL_TECHNOLOGIES; ++t) ASSERT_EQ(AddQueueTech(&q, t), 1);
  }
  EXPECT_EQ(TechNodesInUse(), TECH_NODE_POOL_SIZE);

  // Each queue holds every technology once: a queue full of them never needs more.
  EXPECT_EQ(AddQueueTech(&queues[0], METALLURGY), 0);
  // The pool is full: nothing new is added, and a copy leaves its target as it was.
  ClearTechQueue(&queues[1]);
  TechNodeRef small{0};
  ASSERT_EQ(AddQueueTech(&small, FLAK), 1);
  ASSERT_EQ(AddQueueTech(&small, HOVERWAY), 1);
  for (int t = 1; t < TOTAL_TECHNOLOGIES - 2; ++t) ASSERT_EQ(AddQueueTech(&queues[1], t), 1);
  EXPECT_EQ(TechNodesInUse(), TECH_NODE_POOL_SIZE);
  EXPECT_EQ(AddQueueTech(&queues[1], TRANSPORTERS), 0);
  EXPECT_EQ(FoundQueueTech(queues[1], TRANSPORTERS), 0);
  EXPECT_EQ(CopyTechQueue(queues[2], &small), 0);
  EXPECT_EQ(GetHeadTech(small), FLAK);
  EXPECT_EQ(FoundQueueTech(small, HOVERWAY), 2);
  EXPECT_EQ(TechNodesInUse(), TECH_NODE_POOL_SIZE);

  ClearTechQueue(&small);
  for (TechNodeRef& q : queues) ClearTechQueue(&q);
  EXPECT_EQ(TechNodesInUse(), 0);
}

// The local human's queue drives research: each discovery makes the next queued technology
// the project, and a fixed investment completes them in queue order.
TEST_F(ResearchTest, ResearchQueueCompletesInOrderUnderFixedInvestment) {
  const int order[] = {METALLURGY, AUTOMATION, NUCLEAR_FUSION, FUSION_CANNON};
  TechNodeRef q{0};
  EXPECT_EQ(IsAvailable(0, q, AUTOMATION), 0);
  for (int tech : order) {
    ASSERT_EQ(IsAvailable(0, q, tech), 1) << tech;
    ASSERT_EQ(AddQueueTech(&q, tech), 1);
  }
  player[0].headTech = q;
  _SetResearch(0, GetHeadTech(q));
  player[0].techBonus = 30;

  std::vector<std::pair<int, int>> done;  // technology, turn
  for (int turn = 1; turn <= 14; ++turn) {
    const int project = player[0].curTechProject;
    const bool openBefore = Open(0, project);
    BookKeepTech(&player[0], player[0].techBonus);
    if (Knows(0, project) && (done.empty() || done.back().first != project)) {
      EXPECT_TRUE(openBefore) << project;  // only an open technology was being researched
      done.emplace_back(project, turn);
    }
  }
  // 50 points take 2 turns at 30 a turn, 100 points take 4; nothing carries over.
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{
                      {METALLURGY, 2}, {AUTOMATION, 6}, {NUCLEAR_FUSION, 8}, {FUSION_CANNON, 12}}));
  ASSERT_EQ(EventsOf(E_NEW_TECH).size(), 4u);
  EXPECT_EQ(EventsOf(E_TQ_EMPTY), (std::vector<int>{0}));
  EXPECT_EQ(ByValue(player[0].headTech.value), 0u);
  EXPECT_EQ(TechNodesInUse(), 0);
  // Automation opened only with its prerequisite; Fusion Cannon only with both of its.
  EXPECT_TRUE(Open(0, HOVERWAY));
  EXPECT_FALSE(Open(0, ENDURIUM_TECH));
  EXPECT_EQ(ByValue(player[0].curTechProject), FUSION_CANNON);  // stays until a new one is chosen
  EXPECT_EQ(Invested(FUSION_CANNON, 0), 100);
}

TEST_F(ResearchTest, ExcessResearchBecomesElectronicsOnceAndTheFieldNeverOverflows) {
  Learn(1, {ELECTRONIC_TECH, METALLURGY});
  territory[3].owner = 1;  // seat 1 holds territories 2 and 3
  territory[3].population = 100;
  player[1].curTechProject = AUTOMATION;
  SetInvested(AUTOMATION, 1, 40);

  BookKeepTech(&player[1], 97);  // 137 of 100: 7 electronic parts, 3 to each territory
  EXPECT_TRUE(Knows(1, AUTOMATION));
  EXPECT_EQ(Stock(2, ELECTRONICS), 3);
  EXPECT_EQ(Stock(3, ELECTRONICS), 3);
  EXPECT_EQ(Invested(AUTOMATION, 1), 100);

  // The project stays set: only the new turn's 97 points are turned over, not 137 again.
  BookKeepTech(&player[1], 97);
  EXPECT_EQ(Stock(2, ELECTRONICS), 3 + 9);
  EXPECT_EQ(Stock(3, ELECTRONICS), 3 + 9);
  EXPECT_EQ(Invested(AUTOMATION, 1), 100);
  EXPECT_EQ(EventsOf(E_NEW_TECH), (std::vector<int>{1}));

  // A turn's research past the field's range still completes the project.
  territory[3].population = 0;  // only territory 2 shares now
  player[1].curTechProject = TRANSPORTERS;
  SetInvested(TRANSPORTERS, 1, 4000);
  SetStock(2, ELECTRONICS, 0);
  BookKeepTech(&player[1], INT16_MAX);
  EXPECT_TRUE(Knows(1, TRANSPORTERS));
  EXPECT_EQ(Invested(TRANSPORTERS, 1), 5000);
  EXPECT_EQ(Stock(2, ELECTRONICS), (4000 + INT16_MAX - 5000) / 5);
  EXPECT_EQ(Stock(3, ELECTRONICS), 3 + 9);

  // Without a project, research only turns into electronics, capped at the territory limit.
  player[1].curTechProject = NO_TECH;
  SetStock(2, ELECTRONICS, 9990);
  BookKeepTech(&player[1], 100);
  EXPECT_EQ(Stock(2, ELECTRONICS), 10000);
  EXPECT_EQ(Invested(NO_TECH, 1), 0);
  EXPECT_FALSE(Knows(1, NO_TECH));
}

TEST_F(ResearchTest, NativeLanguagesRevealsTheShrines) {
  InitBuildingArray();
  ASSERT_NE(CreateBuilding(&territory[2], SHRINE, 1, -1), nullptr);
  for (int t = 1; t <= 3; ++t) {
    int32_t present[NUM_SEATS] = {1, 1, 1, 1, 1, 1, 1};  // stale marks from earlier turns
    std::memcpy(territory[t].shrinePresent, present, sizeof present);
  }
  territory[2].shrineDetected = 0x1;

  DiscoverTech(1, &technology[NATIVE_LANGUAGES]);

  const struct {
    int t;
    int32_t detected;
    int32_t presentForSeat1;
  } cases[] = {{1, 0, 0}, {2, 0x3, 1}, {3, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ByValue(territory[c.t].shrineDetected), c.detected) << c.t;
    EXPECT_EQ(PACKED_GET(territory[c.t].shrinePresent, 1), c.presentForSeat1) << c.t;
    // Other seats' marks are theirs.
    EXPECT_EQ(PACKED_GET(territory[c.t].shrinePresent, 0), 1) << c.t;
  }
  InitBuildingArray();
}

TEST_F(ResearchTest, TechnologyPactsShareADiscovery) {
  ASSERT_EQ(MakePact(1, 2, ALLIANCE_TECHNOLOGY), 1);
  ASSERT_EQ(MakePact(1, 0, ALLIANCE_MILITARY), 1);
  player[1].curTechProject = FLAK;
  BookKeepTech(&player[1], 200);
  EXPECT_TRUE(Knows(1, FLAK));
  EXPECT_TRUE(Knows(2, FLAK));
  EXPECT_FALSE(Knows(0, FLAK));
  EXPECT_EQ(EventsOf(E_NEW_TECH), (std::vector<int>{1}));
  ASSERT_EQ(EventsOf(E_ALLIANCE_TECH), (std::vector<int>{2}));
  for (const auto& e : events) {
    if (e.event == E_ALLIANCE_TECH) {
      EXPECT_EQ(e.b, 1);  // names the discoverer
    }
  }
  EXPECT_EQ(Invested(FLAK, 2), 0);  // the partner's own investment is untouched

  // Once known, another turn on the same project shares nothing again.
  BookKeepTech(&player[1], 200);
  EXPECT_EQ(EventsOf(E_ALLIANCE_TECH).size(), 1u);
}

TEST_F(ResearchTest, ExcessIsLostWithoutElectronicsOrPopulatedTerritories) {
  player[2].curTechProject = METALLURGY;
  BookKeepTech(&player[2], 80);
  EXPECT_TRUE(Knows(2, METALLURGY));
  EXPECT_EQ(Stock(3, ELECTRONICS), 0);

  DistributeExcess(2, ELECTRONICS, 50);
  EXPECT_EQ(Stock(3, ELECTRONICS), 50);
  territory[3].population = 0;
  DistributeExcess(2, ELECTRONICS, 50);
  EXPECT_EQ(Stock(3, ELECTRONICS), 50);
  for (int bad : {-1, NUM_SEATS}) DistributeExcess(bad, ELECTRONICS, 50);
  DistributeExcess(2, TOTAL_MATERIALS, 50);
}

TEST_F(ResearchTest, ResearchEta) {
  const struct {
    int invested;
    int rate;
    int eta;
  } cases[] = {
      {40, 30, 2}, {40, 0, 0}, {100, 30, -1}, {99, 30, 1}, {0, 100, 1}, {0, 7, 15},
  };
  for (const auto& c : cases) {
    SetInvested(AUTOMATION, 0, static_cast<int16_t>(c.invested));
    player[0].techBonus = static_cast<int16_t>(c.rate);
    EXPECT_EQ(GetResearchETA(&player[0], AUTOMATION), c.eta) << c.invested << " " << c.rate;
  }
  EXPECT_EQ(GetResearchETA(&player[0], NO_TECH), -1);
  EXPECT_EQ(GetResearchETA(&player[0], TOTAL_TECHNOLOGIES), -1);
  EXPECT_EQ(GetResearchETA(nullptr, AUTOMATION), -1);
}

TEST_F(ResearchTest, TimeDilationOpensLastAndPaysEveryTurn) {
  EXPECT_EQ(IsAvailable(1, TechNodeRef{0}, TIME_DILATION), 0);
  for (int t = 1; t < TRANSPORTERS; ++t) DiscoverTech(1, &technology[t]);
  EXPECT_FALSE(Open(1, TIME_DILATION));
  EXPECT_EQ(NextAvailTech(&player[1], 0), TRANSPORTERS);
  DiscoverTech(1, &technology[TRANSPORTERS]);
  EXPECT_TRUE(Open(1, TIME_DILATION));
  EXPECT_EQ(NextAvailTech(&player[1], 0), TIME_DILATION);
  DiscoverTech(1, &technology[TIME_DILATION]);
  EXPECT_EQ(NextAvailTech(&player[1], 0), 0);

  // Territory 2 is seat 1's; territory 1 is given to it too but is not a real territory.
  territory[1].owner = 1;
  territory[1].flags = TER_FLAG_NOT_REAL;
  SetStock(2, FOOD, 9950);
  DiscoverTech(4, &technology[TIME_DILATION]);  // an empty seat is not paid
  TimeDilation();
  EXPECT_EQ(ByValue(player[1].materials[CREDITS]), 250);
  EXPECT_EQ(ByValue(player[4].materials[CREDITS]), 0);
  EXPECT_EQ(ByValue(player[0].materials[CREDITS]), 0);
  EXPECT_EQ(Stock(2, FOOD), 10000);
  for (int m : {ENERGY, IRON, ELECTRONICS, ANTI_MATTER_PODS}) EXPECT_EQ(Stock(2, m), 100) << m;
  EXPECT_EQ(Stock(2, WOOD), 0);
  EXPECT_EQ(Stock(1, ENERGY), 0);
}

TEST_F(ResearchTest, SetResearchAndNextAvailRefuseOutsideValues) {
  _SetResearch(1, FLAK);
  EXPECT_EQ(ByValue(player[1].curTechProject), FLAK);
  for (auto [seat, choice] : {std::pair{1, -1}, {1, TOTAL_TECHNOLOGIES}, {-1, METALLURGY},
                              {NUM_SEATS, METALLURGY}}) {
    _SetResearch(seat, choice);
  }
  EXPECT_EQ(ByValue(player[1].curTechProject), FLAK);
  EXPECT_EQ(NextAvailTech(&player[1], 0), ADVANCED_MEDICINE);
  EXPECT_EQ(NextAvailTech(nullptr, 0), 0);
  // A seat outside the game has nothing open; Time Dilation is all that is left to it.
  EXPECT_EQ(NextAvailTech(&player[5], 0), TIME_DILATION);

  // Discoveries for seats or rows outside the tables change nothing.
  TECH copy = technology[FLAK];
  DiscoverTech(-1, &technology[FLAK]);
  DiscoverTech(NUM_SEATS, &technology[FLAK]);
  DiscoverTech(1, &copy);
  DiscoverTech(1, nullptr);
  DiscoverTech(1, &technology[NO_TECH]);
  BookKeepTech(nullptr, 500);
  for (int t = 0; t < TOTAL_TECHNOLOGIES; ++t) EXPECT_EQ(technology[t].whoKnows, 0) << t;

  // A damaged project number is no project.
  player[1].curTechProject = 100;
  BookKeepTech(&player[1], 30);
  EXPECT_EQ(EventsOf(E_NEW_TECH).size(), 0u);
}

}  // namespace research_test
