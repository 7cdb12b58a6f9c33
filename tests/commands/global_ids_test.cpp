/*
 * Checks how 16-bit identifiers for buildings and armies are drawn from one shared running
 * counter, and how a record is found again by its identifier. The tests set curGlobalID and fill
 * the two pools directly, then call GetGlobalID or a finder. Debug messages are gathered in a
 * list, so a failed lookup can be checked by its text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/game/global_ids.h"
#include "engine/game/debug_aids.h"
#include "engine/state/globals.h"

namespace {

std::vector<std::string> notes;
void Collect(const char* text) { notes.emplace_back(text); }

// The debug sink watched.
class GlobalIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    notes.clear();
    SetDebugReceiver(&Collect);
  }

  static void LiveBuilding(int index, uint16_t id) {
    // A nonzero type puts the record in use; tests that want a free record set globalID alone.
    building[index].type = 1;
    building[index].globalID = id;
  }
  static void LiveArmy(int index, uint16_t id) {
    armies[index].type = 1;
    armies[index].globalID = id;
  }
};

TEST_F(GlobalIdTest, CountsUpFromTheSavedCounter) {
  EXPECT_EQ(GetGlobalID(), 1);
  EXPECT_EQ(GetGlobalID(), 2);
  EXPECT_EQ(curGlobalID, 2u);

  curGlobalID = 0x1233;
  EXPECT_EQ(GetGlobalID(), 0x1234);
  EXPECT_EQ(curGlobalID, 0x1234u);
}

TEST_F(GlobalIdTest, WrapSkipsZeroAndIdentifiersOfLiveRecords) {
  LiveBuilding(0, 1);
  LiveArmy(3, 2);
  building[7].globalID = 3;  // a free record's stale number does not hold it
  curGlobalID = 0xFFFE;

  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(GetGlobalID());
  // 0x10000 has low bits 0 and is skipped, 1 and 2 are held by live records, so 3 and 4 follow
  // 0xFFFF.
  EXPECT_EQ(ids, (std::vector<int>{0xFFFF, 3, 4}));
  EXPECT_EQ(curGlobalID, 0x10004u);
}

TEST_F(GlobalIdTest, AfterTheWrapNoIdentifierCollidesWithALiveOne) {
  // A block of live numbers, split between the two pools, right where the counter arrives.
  for (int i = 0; i < 40; ++i) {
    if (i % 2 == 0) {
      LiveBuilding(100 + i, static_cast<uint16_t>(0x20 + i));
    } else {
      LiveArmy(200 + i, static_cast<uint16_t>(0x20 + i));
    }
  }
  curGlobalID = 0x3FFF0;
  std::vector<int> ids;
  for (int i = 0; i < 60; ++i) ids.push_back(GetGlobalID());
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_NE(ids[i], 0);
    ASSERT_FALSE(ids[i] >= 0x20 && ids[i] < 0x48) << "identifier " << ids[i] << " is in use";
    // Order is not checked at identifier 1, where the wrap drops from 0xFFFF.
    if (i > 0 && ids[i] > 1) {
      EXPECT_GT(ids[i], ids[i - 1]);
    }
  }
  // Indexes 0 to 14 give 0xFFF1 to 0xFFFF, index 15 gives 1, so index 45 gives 0x1F; the 40 live
  // numbers are then jumped.
  EXPECT_EQ(ids[45], 0x1F);
  EXPECT_EQ(ids[46], 0x48);
}

TEST_F(GlobalIdTest, CounterOverflowKeepsCheckingLiveRecords) {
  LiveArmy(0, 1);
  curGlobalID = 0xFFFFFFFF;
  // The counter wraps to 0, which is skipped, and the army holds 1.
  EXPECT_EQ(GetGlobalID(), 2);
}

TEST_F(GlobalIdTest, FindsTheFirstRecordInIndexOrder) {
  building[4].globalID = 7;  // free, but earlier in the pool
  LiveBuilding(9, 7);
  armies[2].globalID = 9;
  LiveArmy(5, 9);

  EXPECT_EQ(FindBuildingByGlobalID(7), &building[4]);
  EXPECT_EQ(FindArmyByGlobalID(9), &armies[2]);
  // Only the low 16 bits name the record.
  EXPECT_EQ(FindBuildingByGlobalID(0x10007), &building[4]);
  EXPECT_EQ(FindArmyByGlobalID(0x70009), &armies[2]);
  EXPECT_TRUE(notes.empty());
}

TEST_F(GlobalIdTest, MissingRecordGivesNullAndADebugNote) {
  LiveBuilding(1, 0x1234);
  LiveArmy(1, 0x1234);

  EXPECT_EQ(FindBuildingByGlobalID(0xBEEF), nullptr);
  EXPECT_EQ(FindArmyByGlobalID(0xCAFE), nullptr);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "NULL building from FindBuildingByGlobalID, looking for: BEEF");
  EXPECT_EQ(notes[1], "NULL army from FindArmyByGlobalID, looking for: CAFE");
}

}  // namespace
