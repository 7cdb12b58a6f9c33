// Settling and defending task forces: what a territory is worth, which one to settle next, the
// requests for land, and the turns of the expanding and defending forces, on a row of fixture
// territories.
#include "ai/settle_forces.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ai/ai_services.h"
#include "ai/building_jobs.h"
#include "ai/continents.h"
#include "ai/job_pool.h"
#include "ai/task_forces.h"
#include "ai/war_ministers.h"
#include "engine/game/random.h"
#include "engine/military/missions.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "support/labour_fixture.h"
#include "support/unit_fixture.h"

namespace settle_forces_test {

constexpr int kSeat = 0;
constexpr int kEnemy = 1;
constexpr int kAlly = 2;

tagTer* T(int n) { return &territory[n]; }

void ClearTaskForces() {
  for (auto& row : taskForce) {
    for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
  }
}

class SettleForcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTaskForces();
    CleanUpJobs();
    savedVictory_ = gameVictoryType;
    gameVictoryType = MANIFEST_DESTINY;
  }
  void TearDown() override {
    ClearTaskForces();
    CleanUpJobs();
    gameVictoryType = savedVictory_;
  }

  // The row of territories, every one reachable for kSeat (distance 0) and seen only dimly.
  static void Row(const std::vector<FixtureTerritory>& chain) {
    BuildUnitChain(chain);
    for (int n = 1; n <= world.numTerritories; ++n) {
      T(n)->population = static_cast<int16_t>(chain[static_cast<size_t>(n - 1)].population);
      T(n)->ai.distToMe = 0;
    }
  }
  static void SeeWell(int n, int seat = kSeat) { PACKED_SET(T(n)->whoSees, seat, int8_t{3}); }
  static void MilitaryPact(int a, int b) {
    PACKED_SET(player[a].alliance, b, int32_t{ALLIANCE_MILITARY});
    PACKED_SET(player[b].alliance, a, int32_t{ALLIANCE_MILITARY});
  }
  static void NoPacts() {
    for (int a = 0; a < NUM_SEATS; ++a) {
      for (int b = 0; b < NUM_SEATS; ++b) PACKED_SET(player[a].alliance, b, int32_t{0});
    }
  }
  // A force of kSeat with the goal bound for territory dst, holding the units given.
  static TASK_FORCE* Force(int goal, int dst, const std::vector<tagArmy*>& members) {
    TASK_FORCE* tf = CreateTaskForce(kSeat, -1, -1, T(dst), goal, 10);
    EXPECT_NE(tf, nullptr);
    for (tagArmy* a : members) AddToTaskForce(tf, a);
    return tf;
  }
  static tagArmy* Unit(int type, int where) { return PlaceUnitRecord(where, kSeat, type); }

 private:
  int8_t savedVictory_ = 0;
};

// --- valuation ------------------------------------------------------------------------------------

TEST_F(SettleForcesTest, DimlySeenTerritoryScoresByBuildingsShrineAndEnemyStrengthOnly) {
  struct Case {
    const char* what;
    bool platform, city;
    int victory, shrine, enemyStrength;
    int expected;
  };
  const std::vector<Case> cases = {
      {"nothing at all", false, false, MANIFEST_DESTINY, 0, 0, 0},
      {"enemy strength makes it negative", false, false, MANIFEST_DESTINY, 0, 700, -700},
      {"sea platform", true, false, MANIFEST_DESTINY, 0, 0, 100},
      {"city centre, settling victory", false, true, MANIFEST_DESTINY, 0, 0, 100},
      {"city centre, other victory", false, true, ALTAR_STRIFE, 0, 0, 5},
      {"known shrine, shrine victory", false, false, ALTAR_STRIFE, 1, 0, 200},
      {"known shrine, other victory", false, false, MANIFEST_DESTINY, 2, 0, 5},
      {"shrine not known to the seat", false, false, ALTAR_STRIFE, -1, 0, 0},
      {"everything", true, true, ALTAR_STRIFE, 1, 50, 100 + 5 + 200 - 50},
  };
  for (const Case& c : cases) {
    Row({{.owner = kSeat}, {.terrain = 1, .tiles = {{.index = 3, .food = 9, .bonus = 1}}}});
    // Stocks and bonus tiles count only for a territory the seat knows well.
    PACKED_SET(T(2)->materials, 0, int32_t{400});
    PACKED_SET(T(2)->whoSees, kSeat, int8_t{2});
    if (c.platform) PlaceBuildingRecord(2, SEA_PLATFORM, 0);
    if (c.city) PlaceBuildingRecord(2, GOVERNMENT, 7);
    gameVictoryType = static_cast<int8_t>(c.victory);
    PACKED_SET(T(2)->shrinePresent, kSeat, int32_t{c.shrine});
    T(2)->ai.eMaxTotalStr = c.enemyStrength;
    EXPECT_EQ(ScoreTerritory(T(2), NEED_SPACE, kSeat), c.expected) << c.what;
  }
}

TEST_F(SettleForcesTest, WellKnownTerritoryAddsBonusTilesBuildingsAndStocks) {
  Row({{.owner = kSeat},
       {.terrain = 1,
        .tiles = {{.index = 3, .bonus = 1}, {.index = 20, .bonus = 4}}}});
  PlaceBuildingRecord(2, HOUSING, 10);
  for (int m = 0; m < TOTAL_MATERIALS; ++m) PACKED_SET(T(2)->materials, m, int32_t{m + 1});
  SeeWell(2);
  // Housing has no yield of its own worth valuing: the site adds nothing.
  const int stocks = TOTAL_MATERIALS * (TOTAL_MATERIALS + 1) / 2;
  EXPECT_EQ(ScoreTerritory(T(2), NEED_SPACE, kSeat), 2 + 1 + stocks);
  // Another seat that does not know it sees none of that.
  EXPECT_EQ(ScoreTerritory(T(2), NEED_SPACE, kEnemy), 0);
}

TEST_F(SettleForcesTest, WellKnownTerritoryIsWorthItsBestSiteForTheReason) {
  Row({{.owner = kSeat},
       {.terrain = 1, .food = 1, .tiles = {{.index = 8, .food = 7}, {.index = 9, .wood = 6}}}});
  SeeWell(2);
  for (int why : {NEED_FOOD, NEED_WOOD}) {
    int spot = -1;
    int value = 0;
    FindBestTile(T(2), FARMBLDG1, why == NEED_FOOD ? GROW_FOOD : MAKE_WOOD, &spot, &value);
    ASSERT_GE(spot, 0);
    // The site's yield, not its score (which weighs squares and people), is what counts.
    EXPECT_EQ(ScoreTerritory(T(2), why, kSeat), value) << why;
  }
}

TEST_F(SettleForcesTest, SeaCountsEachWellKnownPortOnItsCoastOnce) {
  // 1 land (port) - 2 land (port) - 3 sea - 4 land (port) - 5 land
  Row({{.owner = kEnemy}, {.owner = kEnemy}, {.terrain = 0}, {.owner = kEnemy}, {}});
  PlaceBuildingRecord(1, PORTBLDG1, 0);
  PlaceBuildingRecord(2, PORTBLDG1, 0);
  PlaceBuildingRecord(2, PORTBLDG2, 20);  // a second port on the same coast counts no more
  PlaceBuildingRecord(4, PORTBLDG1, 0);
  for (int n : {1, 2, 4}) SeeWell(n);
  EXPECT_EQ(ScoreTerritory(T(3), NEED_SPACE, kSeat), 200);  // 1 is no neighbour of the sea
  PACKED_SET(T(4)->whoSees, kSeat, int8_t{1});
  EXPECT_EQ(ScoreTerritory(T(3), NEED_SPACE, kSeat), 100);  // only known ports count
  EXPECT_EQ(ScoreTerritory(T(5), NEED_SPACE, kSeat), 0);    // land gets no harbour bonus
}

// --- choosing a territory -------------------------------------------------------------------------

TEST_F(SettleForcesTest, SearchPrefersFriendlyBorderThenNearnessThenValue) {
  // 1 own - 2 free - 3 free - 4 free - 5 free
  Row({{.owner = kSeat, .population = 300}, {}, {}, {}, {}});
  T(1)->ai.distToMe = 3;  // only the free ones take part
  T(2)->ai.eMaxTotalStr = 90000;  // next to own people, yet threatened
  T(2)->ai.distToMe = 2;
  T(3)->ai.distToMe = 1;  // near, worth nothing
  T(4)->ai.distToMe = 2;
  T(5)->ai.distToMe = 2;
  PACKED_SET(T(4)->shrinePresent, kSeat, int32_t{1});  // worth 5
  EXPECT_EQ(SearchWorldForResource(kSeat, NEED_SPACE, 0), T(2));
  T(1)->population = 0;  // no friendly border left anywhere
  EXPECT_EQ(SearchWorldForResource(kSeat, NEED_SPACE, 0), T(3));
  T(3)->ai.distToMe = 2;
  EXPECT_EQ(SearchWorldForResource(kSeat, NEED_SPACE, 0), T(4));
  PACKED_SET(T(4)->shrinePresent, kSeat, int32_t{0});
  EXPECT_EQ(SearchWorldForResource(kSeat, NEED_SPACE, 0), T(3));  // first on ties
}

TEST_F(SettleForcesTest, SearchTakesOnlySettleableReachableTerritoriesOfTheRightKind) {
  enum Change { kNone, kWasteland, kNoTiles, kPeople, kFar, kEnemy, kAllied, kOwn, kNoShelf };
  struct Case {
    const char* what;
    int terrain;  // of territory 2
    Change change;
    int ocean;
    bool found;
  };
  const std::vector<Case> cases = {
      {"free land", 1, kNone, 0, true},
      {"wasteland", 5, kWasteland, 0, false},
      {"no map tiles", 1, kNoTiles, 0, false},
      {"people live there", 1, kPeople, 0, false},
      {"out of reach", 1, kFar, 0, false},
      {"enemy land", 1, kEnemy, 0, false},
      {"a military ally's empty land", 1, kAllied, 0, true},
      {"own empty land", 1, kOwn, 0, true},
      {"land is never an ocean candidate", 1, kNone, 1, false},
      {"sea is never a land candidate", 0, kNone, 0, false},
      {"sea shelf", 0, kNone, 1, true},
      {"open sea off the shelf", 0, kNoShelf, 1, false},
  };
  for (const Case& c : cases) {
    Row({{}, {.terrain = c.terrain}});
    NoPacts();
    T(1)->ai.distToMe = 3;
    if (c.terrain == 0) T(2)->isSeaShelf = 1;
    switch (c.change) {
      case kNoTiles: T(2)->numTiles = 0; break;
      case kPeople: T(2)->population = 10; break;
      case kFar: T(2)->ai.distToMe = 3; break;
      case kEnemy: T(2)->owner = kEnemy; break;
      case kAllied:
        T(2)->owner = kAlly;
        MilitaryPact(kSeat, kAlly);
        break;
      case kOwn: T(2)->owner = kSeat; break;
      case kNoShelf: T(2)->isSeaShelf = 0; break;
      default: break;
    }
    EXPECT_EQ(SearchWorldForResource(kSeat, NEED_SPACE, c.ocean), c.found ? T(2) : nullptr)
        << c.what;
  }
  NoPacts();
}

TEST_F(SettleForcesTest, ValuationsLeaveTheTerritorySearchFlagsAsFound) {
  // 1 own, populated, facing 3 (enemy, populated) across the empty 2.
  Row({{.owner = kSeat, .population = 400}, {.food = 3}, {.owner = kEnemy, .population = 50}});
  for (int n = 1; n <= 3; ++n) SeeWell(n);
  std::array<int32_t, 4> before{};
  for (int n = 1; n <= 3; ++n) {
    T(n)->flags = 0x40 | (n == 2 ? (0x200 << kEnemy) : 0);  // a plague bit, a foreign mark
    before[n] = T(n)->flags;
  }
  EXPECT_EQ(SearchWorldForResource(kSeat, NEED_FOOD, 0), T(2));
  TASK_FORCE* tf = Force(LAND_DEFEND_TF, 1, {});
  DefendTerritory(tf);
  EXPECT_EQ(tf->goal, LAND_DEFEND_TF);  // 1 has a front, so it stays defended
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(T(n)->flags, before[n]) << n;
}

// The bytes of the territories, buildings and seats, and the shared generator's state.
std::vector<unsigned char> SearchedState() {
  std::vector<unsigned char> bytes;
  const auto add = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), b, b + n);
  };
  add(territory, sizeof territory);
  add(building, sizeof building);
  add(player, sizeof player);
  const uint32_t rand[2] = {MyRandLow(), MyRandHigh()};
  add(rand, sizeof rand);
  return bytes;
}

TEST_F(SettleForcesTest, SearchesForEveryReasonLeaveTheWorldAsFound) {
  // 1 own city with a port - 2 free land beside it - 3 sea shelf - 4 enemy land - 5 free land
  Row({{.owner = kSeat, .population = 400, .food = 2},
       {.food = 3, .iron = 2, .tiles = {{.index = 14, .food = 8, .bonus = 1}}},
       {.terrain = 0, .energy = 1},
       {.owner = kEnemy, .population = 80},
       {.wood = 4, .endurium = 1}});
  T(3)->isSeaShelf = 1;
  PlaceBuildingRecord(1, PORTBLDG1, 0);
  PlaceBuildingRecord(1, RESEARCH1, 10);
  PlaceBuildingRecord(5, FARMBLDG1, 7);
  for (int n = 1; n <= 5; ++n) SeeWell(n);
  const std::vector<unsigned char> before = SearchedState();
  for (int why = NEED_SPACE; why <= NEED_ENDURIUM; ++why) {
    EXPECT_NE(SearchWorldForResource(kSeat, why, 0), nullptr) << why;
    EXPECT_EQ(SearchWorldForResource(kSeat, why, 1), T(3)) << why;
    EXPECT_TRUE(SearchedState() == before) << why;
  }
}

// --- asking for land ------------------------------------------------------------------------------

TEST_F(SettleForcesTest, RequestTerritoryCreatesOneLandAndOneSeaExpansion) {
  // 1 own - 2 free land - 3 sea shelf - 4 free land (far)
  Row({{.owner = kSeat, .population = 200}, {}, {.terrain = 0}, {}});
  T(3)->isSeaShelf = 1;
  T(4)->ai.distToMe = 2;
  RequestTerritory(kSeat, 100000, NEED_FOOD);
  TASK_FORCE* land = FindTaskForce(kSeat, LAND_EXPAND_TF);
  TASK_FORCE* sea = FindTaskForce(kSeat, SEA_EXPAND_TF);
  ASSERT_NE(land, nullptr);
  ASSERT_NE(sea, nullptr);
  EXPECT_EQ(ResolveTerritory(land->dst), T(2));
  EXPECT_EQ(ResolveTerritory(sea->dst), T(3));
  // A job's priority past 16 bits stays the most urgent a force can be.
  EXPECT_EQ(int{land->priority}, 32767);
  // Why the land is wanted is not the force's to keep: it stays as creation left it.
  EXPECT_EQ(int{land->reason}, NEED_SPACE);
  EXPECT_EQ(int{sea->reason}, NEED_SPACE);
  EXPECT_EQ(int{sea->owner}, kSeat);

  // While they exist no other is made, even when a better target appears.
  T(4)->ai.distToMe = 0;
  T(4)->ai.eMaxTotalStr = -5000;
  RequestTerritory(kSeat, 5, NEED_SPACE);
  EXPECT_EQ(CountNumTaskForces(kSeat, LAND_EXPAND_TF), 1);
  EXPECT_EQ(CountNumTaskForces(kSeat, SEA_EXPAND_TF), 1);

  // Without the land force only that one is made again.
  DisbandTaskForce(land);
  RequestTerritory(kSeat, 5, NEED_SPACE);
  ASSERT_EQ(CountNumTaskForces(kSeat, LAND_EXPAND_TF), 1);
  EXPECT_EQ(ResolveTerritory(FindTaskForce(kSeat, LAND_EXPAND_TF)->dst), T(2));
  EXPECT_EQ(CountNumTaskForces(kSeat, SEA_EXPAND_TF), 1);
}

TEST_F(SettleForcesTest, RequestTerritoryWithNothingToSettleCreatesNothing) {
  Row({{.owner = kSeat, .population = 200}, {.owner = kEnemy}});
  RequestTerritory(kSeat, 10, NEED_SPACE);
  EXPECT_EQ(FindTaskForce(kSeat, LAND_EXPAND_TF), nullptr);
  EXPECT_EQ(FindTaskForce(kSeat, SEA_EXPAND_TF), nullptr);
}

// --- the settling force ---------------------------------------------------------------------------

TEST_F(SettleForcesTest, SettlingForceDisbandsWhenItsTargetIsNoLongerToBeHad) {
  enum Change { kSettled, kUnreachable, kEnemyTook, kNoTarget, kAllyTook };
  struct Case {
    const char* what;
    Change change;
    bool disbands;
  };
  const std::vector<Case> cases = {
      {"settled meanwhile", kSettled, true},
      {"out of reach", kUnreachable, true},
      {"taken by another seat", kEnemyTook, true},
      {"no destination", kNoTarget, true},
      {"taken by a military ally", kAllyTook, false},
  };
  for (const Case& c : cases) {
    Row({{.owner = kSeat, .population = 200}, {}, {}});
    NoPacts();
    tagArmy* colonist = Unit(COLONIZER, 1);
    TASK_FORCE* tf = Force(LAND_EXPAND_TF, 3, {colonist});
    switch (c.change) {
      case kSettled: T(3)->population = 100; break;
      case kUnreachable: T(3)->ai.distToMe = 3; break;
      case kEnemyTook: T(3)->owner = kEnemy; break;
      case kNoTarget: tf->dst = NO_TER_REF; break;
      case kAllyTook:
        T(3)->owner = kAlly;
        MilitaryPact(kSeat, kAlly);
        break;
    }
    ColonizeTerritory(tf);
    EXPECT_EQ(tf->goal, c.disbands ? NO_TF_GOAL : LAND_EXPAND_TF) << c.what;
    EXPECT_EQ(colonist->aiAssignment != 0, !c.disbands) << c.what;
  }
  NoPacts();
}

TEST_F(SettleForcesTest, SettlingForceWithoutColonistEmptiesButKeepsItsSlot) {
  Row({{.owner = kSeat, .population = 200}, {}, {}});
  tagArmy* a = Unit(INFANTRY1, 1);
  tagArmy* b = Unit(INFANTRY1, 1);
  tagArmy* seaColonist = Unit(SEA_COLONIZER, 1);  // the wrong kind for a land force
  TASK_FORCE* tf = Force(LAND_EXPAND_TF, 3, {a, b, seaColonist});
  ASSERT_EQ(TaskForceSize(tf), 3);
  ColonizeTerritory(tf);
  EXPECT_EQ(tf->goal, LAND_EXPAND_TF);
  EXPECT_EQ(ResolveTerritory(tf->dst), T(3));
  EXPECT_EQ(TaskForceSize(tf), 0);
  for (const tagArmy* u : {a, b, seaColonist}) EXPECT_EQ(u->aiAssignment, 0);
}

TEST_F(SettleForcesTest, SettlingForceAtItsTargetFoundsTheSettlementAndDisbands) {
  struct Case {
    int goal, terrain, colonistType, mission;
  };
  for (const Case& c : std::vector<Case>{
           {LAND_EXPAND_TF, 1, COLONIZER, MISSION_BUILD_SETTLEMENT},
           {SEA_EXPAND_TF, 0, SEA_COLONIZER, MISSION_BUILD_PLATFORM}}) {
    Row({{.owner = kSeat, .population = 200}, {.terrain = c.terrain}, {.terrain = c.terrain}});
    T(3)->isSeaShelf = 1;
    tagArmy* colonist = Unit(c.colonistType, 3);
    tagArmy* escort = Unit(c.terrain == 0 ? DESTROYER : INFANTRY1, 3);
    TASK_FORCE* tf = Force(c.goal, 3, {colonist, escort});
    ColonizeTerritory(tf);
    EXPECT_EQ(colonist->mission, c.mission) << c.goal;
    EXPECT_EQ(escort->mission, MISSION_NONE) << c.goal;  // not a mission the escort may take
    EXPECT_EQ(tf->goal, NO_TF_GOAL) << c.goal;
    EXPECT_EQ(colonist->aiAssignment, 0) << c.goal;
  }
}

TEST_F(SettleForcesTest, SettlingForceOnTheWayOrdersNothing) {
  Row({{.owner = kSeat, .population = 200}, {}, {}, {}});
  tagArmy* colonist = Unit(COLONIZER, 1);
  TASK_FORCE* tf = Force(LAND_EXPAND_TF, 4, {colonist});
  ColonizeTerritory(tf);
  EXPECT_EQ(tf->goal, LAND_EXPAND_TF);
  EXPECT_EQ(tf->data[0], 1);  // nobody threatens the target: the colonist alone will do
  EXPECT_EQ(colonist->mission, MISSION_NONE);
  EXPECT_NE(colonist->aiAssignment, 0);
}

// A target that other seats' armies can reach asks for an escort. The force waits for one while
// the seat has an army that could join it; with none to be had the colonist sets out alone rather
// than wait for armies that may never be built.
TEST_F(SettleForcesTest, ThreatenedTargetWaitsForAnEscortOnlyWhileOneCanBeHad) {
  for (const bool escortAtHand : {false, true}) {
    Row({{.owner = kSeat, .population = 200}, {}});
    T(2)->ai.eMaxTotalStr = 100;
    tagArmy* colonist = Unit(COLONIZER, 1);
    tagArmy* trooper = escortAtHand ? Unit(INFANTRY1, 1) : nullptr;
    TASK_FORCE* tf = Force(LAND_EXPAND_TF, 2, {colonist});
    ColonizeTerritory(tf);
    if (escortAtHand) {
      EXPECT_EQ(tf->goal, LAND_EXPAND_TF);
      EXPECT_EQ(tf->data[0], TASK_FORCE_MEMBERS);
      EXPECT_EQ(colonist->mission, MISSION_NONE);
      EXPECT_NE(colonist->aiAssignment, 0);
      EXPECT_EQ(trooper->aiAssignment, 0);  // the filling job, not the behaviour, takes it on
    } else {
      EXPECT_EQ(TerRefNumber(colonist->curTerritory), 2);
      EXPECT_EQ(colonist->mission, MISSION_BUILD_SETTLEMENT);
      EXPECT_EQ(tf->goal, NO_TF_GOAL);
    }
  }
}

// --- the defending force --------------------------------------------------------------------------

TEST_F(SettleForcesTest, DefendingForceKeepsToWhatItMayDefend) {
  enum Target { kNothing, kUnowned, kAllied, kEnemyLand, kOwnEmpty, kOwnNoFront, kOwnFront };
  struct Case {
    const char* what;
    Target target;
    bool stays;
  };
  const std::vector<Case> cases = {
      {"no destination", kNothing, false},
      {"unowned land", kUnowned, true},
      {"a military ally's land", kAllied, true},
      {"another seat's land", kEnemyLand, false},
      {"own empty land", kOwnEmpty, true},
      {"own settled land without a front", kOwnNoFront, false},
      {"own settled land facing an enemy", kOwnFront, true},
  };
  for (const Case& c : cases) {
    // 1 own - 2 the target - 3 beyond it - 4 free
    Row({{.owner = kSeat, .population = 200}, {}, {}, {}});
    NoPacts();
    tagArmy* guard = Unit(INFANTRY1, 2);
    TASK_FORCE* tf = Force(LAND_DEFEND_TF, 2, {guard});
    switch (c.target) {
      case kNothing: tf->dst = NO_TER_REF; break;
      case kAllied:
        T(2)->owner = kAlly;
        MilitaryPact(kSeat, kAlly);
        break;
      case kEnemyLand: T(2)->owner = kEnemy; break;
      case kOwnEmpty: T(2)->owner = kSeat; break;
      case kOwnNoFront:
        T(2)->owner = kSeat;
        T(2)->population = 100;
        break;
      case kOwnFront:
        T(2)->owner = kSeat;
        T(2)->population = 100;
        T(3)->owner = kEnemy;
        T(3)->population = 100;
        break;
      default: break;
    }
    DefendTerritory(tf);
    EXPECT_EQ(tf->goal, c.stays ? LAND_DEFEND_TF : NO_TF_GOAL) << c.what;
    if (c.stays) {
      EXPECT_GE(tf->data[0], 2) << c.what;  // never fewer than two defenders wanted
      EXPECT_EQ(guard->mission, MISSION_PATROL) << c.what;
    }
  }
  NoPacts();
}

TEST_F(SettleForcesTest, DefendingForceGivesEachMemberTheLastMissionLegalForIt) {
  Row({{.terrain = 0, .owner = kSeat}, {.terrain = 0}});
  tagArmy* destroyer = Unit(DESTROYER, 2);
  tagArmy* infantry = Unit(INFANTRY1, 2);
  TASK_FORCE* tf = Force(SEA_DEFEND_TF, 2, {destroyer, infantry});
  DefendTerritory(tf);
  EXPECT_EQ(destroyer->mission, MISSION_UNDERWATER_SEARCH);
  EXPECT_EQ(infantry->mission, MISSION_PATROL);
  EXPECT_EQ(tf->goal, SEA_DEFEND_TF);
}

// --- the helpers nothing calls --------------------------------------------------------------------

TEST_F(SettleForcesTest, ExploreDrawsItsTargetFromTheLocalGenerator) {
  Row({{.owner = kSeat}, {}, {}, {}, {}});
  TASK_FORCE* tf = Force(LAND_DEFEND_TF, 1, {Unit(INFANTRY1, 1)});
  const uint32_t syncLo = MyRandLow();
  const uint32_t syncHi = MyRandHigh();
  std::vector<int> targets;
  for (int round = 0; round < 2; ++round) {
    LocalSrand(77);
    for (int i = 0; i < 6; ++i) {
      Explore(tf);
      const int n = TerRefNumber(tf->dst);
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 5);
      if (round == 0) targets.push_back(n);
      else EXPECT_EQ(n, targets[static_cast<size_t>(i)]);
    }
  }
  EXPECT_EQ(MyRandLow(), syncLo);
  EXPECT_EQ(MyRandHigh(), syncHi);
}

TEST_F(SettleForcesTest, TerritoryStrengthAndRegionBorders) {
  Row({{.owner = kSeat}, {}, {}});
  EXPECT_EQ(TerritoryStrength(nullptr), 0);
  T(2)->ai.eDefenseStr = 30;
  T(2)->ai.eGroundStr = 12;
  T(2)->ai.eMaxTotalStr = 999;  // what could come is not what stands there
  EXPECT_EQ(TerritoryStrength(T(2)), 42);

  const AI_REGION saved = region[4];
  region[4].connections[0] = static_cast<int16_t>(1 << 3);  // territory 3 borders region 4
  T(1)->ai.rNum = 4;
  T(2)->ai.rNum = static_cast<int8_t>(-1);
  T(3)->ai.rNum = static_cast<int8_t>(-1);
  struct Case {
    int t, rNum, expected;
  };
  for (const Case& c : std::vector<Case>{{1, 4, 1}, {3, 4, 1}, {2, 4, 0}, {1, 5, 0}, {1, -1, 0},
                                         {2, 40, 0}}) {
    EXPECT_EQ(TerritoryBordersRegion(T(c.t), c.rNum), c.expected) << c.t << " " << c.rNum;
  }
  EXPECT_EQ(TerritoryBordersRegion(nullptr, 4), 0);
  region[4] = saved;
}

}  // namespace settle_forces_test
