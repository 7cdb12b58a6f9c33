// The event slots and the damage that quakes and floods do to a settlement.
#include <gtest/gtest.h>

#include <vector>

#include "ai/ai_services.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/game/random.h"
#include "engine/game/random_events.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"
#include "support/generator_state.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/state_image.h"

namespace {

TEST(EventSlots, EventsTakeTheFirstFreeSlotUntilAllAreTaken) {
  BuildFixtureWorld();
  ASSERT_EQ(StartEvent(RND_QUAKE), 1);
  ASSERT_EQ(StartCustomEvent(RND_CROP_PLAGUE, &territory[3], 2), 1);
  EXPECT_EQ(randomEvent[0].type, RND_QUAKE);
  EXPECT_TRUE(ByValue(randomEvent[0].t).IsNull());
  EXPECT_EQ(randomEvent[0].timer, 0);
  EXPECT_EQ(randomEvent[1].type, RND_CROP_PLAGUE);
  EXPECT_EQ(TerRefNumber(randomEvent[1].t), 3);
  EXPECT_EQ(randomEvent[1].timer, 2);

  randomEvent[0].data[2] = 9;
  EndEvent(&randomEvent[0]);
  const RND_EVENT zero{};
  EXPECT_EQ(std::memcmp(&randomEvent[0], &zero, sizeof zero), 0) << "the whole slot";
  ASSERT_EQ(StartEvent(RND_FLOOD), 1);
  EXPECT_EQ(randomEvent[0].type, RND_FLOOD) << "the freed slot is taken again";

  for (int i = 2; i < RANDOM_EVENT_SLOTS; ++i) ASSERT_EQ(StartEvent(RND_PLAGUE), 1) << i;
  EXPECT_EQ(StartEvent(RND_PLAGUE), 0);
  EXPECT_EQ(StartCustomEvent(RND_CROP_PLAGUE, &territory[1], 2), 0);

  EndEvent(&randomEvent[7]);
  for (const int type : {0, -1, 10, 255}) EXPECT_EQ(StartEvent(type), 0) << type;
  EXPECT_EQ(randomEvent[7].type, 0);
}

// A building type other than housing that costs 100 labour and takes eight workers.
int HundredLabourType() {
  for (int type = 1; type < TOTAL_BUILDINGS; ++type) {
    const BUILD_STATS& s = buildingStats[type];
    if (s.laborToBuild == 100 && s.buildingClass != CLASS_HOUSING && s.maxLabor >= 8) {
      return type;
    }
  }
  return 0;
}

// Seeds the generator so that its next draws of 100 fall below (true) or at or above (false)
// percent, in the order given.
void SeedHits(const std::vector<bool>& hits, int percent) {
  for (uint32_t seed = 1;; ++seed) {
    MySrand(seed);
    bool match = true;
    for (const bool hit : hits) match = match && ((MyRandom(100) < percent) == hit);
    if (match) {
      MySrand(seed);
      return;
    }
  }
}

class DamageSettlementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFixtureWorld();
    SeatPlayers(2);
    ReadyTerritory(1, 0, 1500);
    type_ = HundredLabourType();
    ASSERT_NE(type_, 0);
  }
  int type_ = 0;
};

TEST_F(DamageSettlementTest, NoBuildingsNoDamage) {
  const GeneratorState before = SaveGenerator();
  EXPECT_EQ(DamageSettlement(&territory[1], 100), 0);
  EXPECT_TRUE(before == SaveGenerator()) << "nothing to roll for";
}

TEST_F(DamageSettlementTest, OneHitOnAFinishedHundredLabourBuildingIsLevelThree) {
  tagBuilding* b = PlaceBuildingRecord(1, type_, 0);
  SetWorkers(b, 1, 8);
  SeedHits({true, false}, 50);
  EXPECT_EQ(DamageSettlement(&territory[1], 50), 3) << "50 of 100: 50 / 20 + 1";
  EXPECT_EQ(ByValue(b->laborToComplete), 50);
  // Without housing to take them, its workers stay where they are; nothing hangs.
  EXPECT_EQ(WorkersOf(b).task[0], CONSTRUCTION);
}

TEST_F(DamageSettlementTest, HitsStopAtTheFullLabourAndCountAgainstAllTheWork) {
  PlaceBuildingRecord(1, type_, 0);
  tagBuilding* half = PlaceBuildingRecord(1, type_, 2, 50);  // half built: 50 of work in it
  EXPECT_EQ(DamageSettlement(&territory[1], 100), 6) << "all 150 undone";
  EXPECT_EQ(ByValue(half->laborToComplete), 100);
}

TEST_F(DamageSettlementTest, AFinishedBuildingHitKeepsFourWorkersAndSendsTheRestHome) {
  tagBuilding* b = PlaceBuildingRecord(1, type_, 0);
  tagBuilding* home = PlaceBuildingRecord(1, HOUSING, 14);
  SetWorkers(b, 1, 4);
  SetWorkers(b, 2, 3);
  SetWorkers(b, 3, 1);
  const int house = GetTask(home, HOUSE_PEOPLE);
  ASSERT_GE(house, 0);
  const int room = MaxLabor(home);
  ASSERT_GE(room, 4);
  SetWorkers(home, house, room - 4);  // room for exactly the four to go
  // b is hit once, the housing not at all.
  SeedHits({true, false, false}, 50);
  const int level = DamageSettlement(&territory[1], 50);
  EXPECT_EQ(level, 50 * 100 / (100 + buildingStats[HOUSING].laborToBuild) / 20 + 1);
  EXPECT_EQ(TotalLabor(b), 4);
  EXPECT_EQ(WorkersOf(home).labor[house], room);
}

TEST_F(DamageSettlementTest, AnUnownedTerritoryIsLeftAsItIs) {
  PlaceBuildingRecord(2, type_, 0);
  territory[2].population = 300;
  const StateImage before = TakeStateImage();
  EXPECT_EQ(DamageSettlement(&territory[2], 100), 0);
  EXPECT_EQ(DamageSettlement(nullptr, 100), 0);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

}  // namespace
