// The few operations of the neighbouring subsystems that their contracts define completely and
// that the engine's rules rely on: seat counts, territory marks, stacking categories, building
// sites, adjacency, task slots and clearing the event log.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/ai_services.h"
#include "engine/state/globals.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"

namespace {

class ContractQueriesTest : public ::testing::Test {
 protected:
  // Seats are zeroed before each test, so a test that needs players must set numPlayers itself.
  void SetUp() override { numPlayers = 0; }
};

TEST_F(ContractQueriesTest, CountHumanPlayersCountsHumansBelowNumPlayers) {
  // Controllers 1 and 2 count as human; 3, 0, 127 and 255, which is -1 as an int8_t, do not. Seats
  // 0, 2 and 6 therefore make 3 with seven players, and 2 once seat 6 drops out.
  const int8_t controllers[NUM_SEATS] = {1, 3, 2, 0, 127, static_cast<int8_t>(255), 2};
  for (int p = 0; p < NUM_SEATS; ++p) player[p].controller = controllers[p];
  numPlayers = 7;
  EXPECT_EQ(CountHumanPlayers(), 3);
  numPlayers = 6;  // seat 6 is outside the game
  EXPECT_EQ(CountHumanPlayers(), 2);
  numPlayers = 1;
  EXPECT_EQ(CountHumanPlayers(), 1);
}

TEST_F(ContractQueriesTest, UnFlagAllTerritoriesClearsOnlyTheMask) {
  for (tagTer& t : territory) t.flags = 0x7 | 0x100;
  // Mask 6 covers bits 1 and 2, so 0x107 becomes 0x101: bit 0 and the high bit 0x100 must survive
  // in every record.
  UnFlagAllTerritories(6);
  for (int i = 0; i < NUM_TERRITORY_RECORDS; ++i) {
    const int32_t flags = territory[i].flags;
    ASSERT_EQ(flags, 0x1 | 0x100) << "record " << i;
  }
}

TEST_F(ContractQueriesTest, StackingCategoriesByClass) {
  // Expected land and sea categories for every unit class, in class order.
  const int land[TOTAL_UNIT_CLASSES] = {0, 0, 1, 2, 0, 0, 0, 0, 1, 3, 0,
                                        0, 1, 2, 0, 0, 0, 0, 0, 0, 0};
  const int sea[TOTAL_UNIT_CLASSES] = {1, 1, 1, 2, 0, 0, 1, 1, 1, 3, 1,
                                       1, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  // Only unitClass varies while the rest of the unit stays zero. Land and sea categories differ
  // for some classes: class 12 is 1 on land and 0 at sea, while class 9 is 3 in both.
  tagArmy unit{};
  for (int c = 0; c < TOTAL_UNIT_CLASSES; ++c) {
    unit.unitClass = static_cast<int8_t>(c);
    EXPECT_EQ(GetLandUnitType(&unit), land[c]) << "class " << c;
    EXPECT_EQ(GetSeaUnitType(&unit), sea[c]) << "class " << c;
  }
}

TEST_F(ContractQueriesTest, BuildingSitesLeaveOutWaterAndWorthlessGround) {
  tagTer& t = territory[3];
  for (int i = 0; i < SETTLEMENT_TILES; ++i) t.settlement[i].groundType = 0;  // clear ground
  t.settlement[0].groundType = 0x00FF;                      // water
  t.settlement[1].groundType = 0x0005;                      // worthless
  t.settlement[2].groundType = static_cast<int16_t>(0x3005);  // worthless under a building mark
  t.settlement[3].groundType = 0x0100;                      // platform site on clear ground
  t.settlement[4].groundType = 0x0006;                      // wet ground is buildable
  // Tiles 0, 1 and 2 drop out. 0x3005 still counts as worthless because its low byte is 5, while
  // 0x0100 has low byte 0 and stays buildable.
  EXPECT_EQ(NumBuildingSites(&t), SETTLEMENT_TILES - 3);
  EXPECT_EQ(NumBuildingSites(nullptr), 0);
}

TEST_F(ContractQueriesTest, AdjacencyReadsTheNeighbourBits) {
  tagTer& a = territory[1];
  // Neighbour n is bit n % 16 of word n / 16. The picks sit on word edges: 15 is the top bit of
  // word 0, 16 the lowest bit of word 1, and 111 the top bit of word 6.
  for (int n : {15, 16, 111}) {
    a.connections[n / 16] = static_cast<int16_t>(a.connections[n / 16] | (1 << (n % 16)));
  }
  for (int n = 1; n < NUM_TERRITORY_RECORDS; ++n) territory[n].tNum = static_cast<int16_t>(n);
  EXPECT_EQ(TerritoriesAreAdjacent(&a, &territory[15]), 1);
  EXPECT_EQ(TerritoriesAreAdjacent(&a, &territory[16]), 1);
  EXPECT_EQ(TerritoriesAreAdjacent(&a, &territory[111]), 1);
  // 14 and 17 lie right beside set bits, so a shift or word index that is off by one would show
  // here.
  EXPECT_EQ(TerritoriesAreAdjacent(&a, &territory[14]), 0);
  EXPECT_EQ(TerritoriesAreAdjacent(&a, &territory[17]), 0);
  EXPECT_EQ(TerritoriesAreAdjacent(&a, nullptr), 0);
  EXPECT_EQ(TerritoriesAreAdjacent(nullptr, &territory[15]), 0);
}

TEST_F(ContractQueriesTest, GetTaskFindsTheFirstSlotOfferingTheTask) {
  tagBuilding b{};
  const int8_t tasks[BUILDING_TASK_SLOTS] = {0, 12, 7, 12, 3};
  std::memcpy(b.availableTasks, tasks, sizeof tasks);
  EXPECT_EQ(GetTask(&b, 12), 1);
  EXPECT_EQ(GetTask(&b, 3), 4);
  // Task 0 is matched like any other value, here in slot 0; -1 is kept for a task not offered or a
  // null building.
  EXPECT_EQ(GetTask(&b, 0), 0);
  EXPECT_EQ(GetTask(&b, 9), -1);
  EXPECT_EQ(GetTask(nullptr, 12), -1);
}

TEST_F(ContractQueriesTest, ClearingTheEventLogEmptiesEveryEntry) {
  numEvents = 3;
  // Every entry is filled although numEvents is 3, so clearing only the counted entries would fail
  // the byte comparison below.
  for (EVENT_LOG& e : eventLog) {
    e.type = E_NEW_TECH;
    e.text = 5;
    e.head = 2;
    e.exData[0] = 1;
    e.exData[1] = 9;
  }
  DoClearEventLog();
  EXPECT_EQ(numEvents, 0);
  const EVENT_LOG empty{};
  for (const EVENT_LOG& e : eventLog) EXPECT_EQ(std::memcmp(&e, &empty, sizeof e), 0);
}

}  // namespace
