/*
 * Checks what _QueueUnit and _UnQueueUnit take and give back in credits, stock and colonists on a
 * small fixture world, where seat 0 owns kLand and seat 1 owns kLand2. Refused commands are tested
 * by taking an image of the state, making the calls and requiring that no difference is found. The
 * two report differently: _QueueUnit returns 0 when it has queued the unit, while _UnQueueUnit
 * returns 1 on success and 0 on refusal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/economy/production_queue.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/state_image.h"

namespace queue_commands_test {

constexpr int kLand = 1;
constexpr int kLand2 = 2;

tagTer* T(int n) { return &territory[n]; }

// Gives -1 where there is no queue, so a missing queue is not mistaken for an empty one.
int Length(int t, int uq) {
  const UnitList* q = GetQueuePointer(T(t), uq);
  return q != nullptr ? q->Length() : -1;
}

// An entry as a circular queue puts it back unpaid, holding only what it has collected since.
void PutUnpaidAtHead(int t, int uq, int type, int32_t iron = 0) {
  // The zeroed entry records no payment, which is what tells it apart from one made by _QueueUnit.
  UnitTaskStats entry{};
  entry.chType = static_cast<int8_t>(type);
  entry.shTaskLaborToComplete = static_cast<int16_t>(unitStats[type].laborToBuild);
  int32_t m[TOTAL_MATERIALS] = {};
  m[IRON] = iron;
  std::memcpy(entry.iMaterials, m, sizeof m);
  UnitList* q = GetQueuePointer(T(t), uq);
  // Insert goes by the queue's iterator, so that is moved to the head first. The tests then find
  // the entry as number 0.
  q->ResetIterance();
  ASSERT_EQ(q->Insert(&entry), 1);
}

class QueueCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFixtureWorld();
    SeatPlayers(2);
    ReadyTerritory(kLand, 0, 1000);
    ReadyTerritory(kLand2, 1, 1000);
    PlaceBuildingRecord(kLand, HOUSING, 0);
    PlaceBuildingRecord(kLand, HOUSING, 1);
  }
};

TEST_F(QueueCommandsTest, QueueingAndUnqueueingALaserSquadReturnsItsCredits) {
  SetCredits(0, 100);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, INFANTRY1), 0);
  EXPECT_EQ(Credits(0), 65);
  EXPECT_EQ(Length(kLand, LAND_QUEUE), 1);
  EXPECT_EQ(_UnQueueUnit(T(kLand), 0, LAND_QUEUE, 0), 1);
  EXPECT_EQ(Credits(0), 100);
  EXPECT_EQ(Length(kLand, LAND_QUEUE), 0);
}

// Credits and wood suffice from the start, so the first refusal is down to the colonists: 100 are
// too few, while 101 pay the 100 and leave 1. Removing the entry returns the 100 colonists, 50
// credits and 10 wood.
TEST_F(QueueCommandsTest, ColonizerNeedsMoreThanAHundredColonistsAndGivesThemBack) {
  SetCredits(0, 100);
  SetStock(kLand, WOOD, 10);
  SetPeople(kLand, 0, 100, 100);
  const StateImage before = TakeStateImage();
  EXPECT_EQ(_QueueUnit(T(kLand), 0, COLONIZER), -1);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "") << "refused at no cost";

  SetPeople(kLand, 0, 101, 100);
  ASSERT_EQ(_QueueUnit(T(kLand), 0, COLONIZER), 0);
  EXPECT_EQ(ByValue(territory[kLand].population), 1);
  EXPECT_EQ(Credits(0), 50);
  EXPECT_EQ(Stock(kLand, WOOD), 0);
  ASSERT_EQ(_UnQueueUnit(T(kLand), 0, SPECIAL_QUEUE, 0), 1);
  EXPECT_EQ(ByValue(territory[kLand].population), 101);
  EXPECT_EQ(Credits(0), 100);
  EXPECT_EQ(Stock(kLand, WOOD), 10);
}

// The refund follows what the entry holds and not the list price, or a circular queue could be
// used to create credits and colonists.
TEST_F(QueueCommandsTest, UnpaidEntryGivesBackOnlyWhatItHolds) {
  SetCredits(0, 40);
  // A colonizer back from a circular queue has paid nothing and taken no colonists.
  PutUnpaidAtHead(kLand, SPECIAL_QUEUE, COLONIZER);
  ASSERT_EQ(_UnQueueUnit(T(kLand), 0, SPECIAL_QUEUE, 0), 1);
  EXPECT_EQ(Length(kLand, SPECIAL_QUEUE), 0);
  EXPECT_EQ(Credits(0), 40) << "no credits from nothing";
  EXPECT_EQ(ByValue(territory[kLand].population), 1000) << "no colonists from nothing";

  // A cannon that has collected some iron since gives that iron back, and still no credits.
  PutUnpaidAtHead(kLand, LAND_QUEUE, ARTILLERY1, 10);
  ASSERT_EQ(_UnQueueUnit(T(kLand), 0, LAND_QUEUE, 0), 1);
  EXPECT_EQ(Credits(0), 40);
  EXPECT_EQ(Stock(kLand, IRON), 10);
}

TEST_F(QueueCommandsTest, UnqueueTakesTheNumberedEntry) {
  SetCredits(0, 1000);
  SetStock(kLand, IRON, 200);
  for (const int type : {INFANTRY1, ARTILLERY1, INFANTRY1}) {
    ASSERT_EQ(_QueueUnit(T(kLand), 0, type), 0);
  }
  EXPECT_EQ(Credits(0), 1000 - 35 - 75 - 35);
  // Entries count from 0 at the head, so 1 is the cannon. Its 75 credits come back, raising 855 to
  // 930, along with its iron, and the two squads keep their places.
  ASSERT_EQ(_UnQueueUnit(T(kLand), 0, LAND_QUEUE, 1), 1);
  EXPECT_EQ(Credits(0), 1000 - 35 - 35);
  EXPECT_EQ(Stock(kLand, IRON), 200);
  UnitList* q = GetQueuePointer(T(kLand), LAND_QUEUE);
  // ResetIterance already stands on the first entry, so a single Iterate reaches the second.
  ASSERT_TRUE(q->ResetIterance());
  EXPECT_EQ(q->Type(), INFANTRY1);
  ASSERT_TRUE(q->Iterate());
  EXPECT_EQ(q->Type(), INFANTRY1);
}

TEST_F(QueueCommandsTest, QueueCommandsFromOutsideAreRefusedBeforeAnythingIsPaid) {
  // Both seats are rich and the stock is ample, so a refusal below cannot be caused by the price.
  SetCredits(0, 10000);
  SetCredits(1, 10000);
  SetStock(kLand, IRON, 1000);
  SetStock(kLand, ELECTRONICS, 100);
  territory[3].flags |= TER_FLAG_NOT_REAL;
  // Territory 3 is given to seat 0 like kLand, so that the flag alone is the ground for refusing
  // it.
  ReadyTerritory(3, 0, 1000);
  struct Case {
    const char* name;
    tagTer* t;
    int p;
    int type;
  };
  const Case cases[] = {
      {"type 0", T(kLand), 0, 0},
      {"type 39", T(kLand), 0, 39},
      {"type -3", T(kLand), 0, -3},
      {"a fort", T(kLand), 0, FORTUNIT1},
      {"militia", T(kLand), 0, MILITIA},
      {"a torpedo fort", T(kLand), 0, SEA_FORT_UNIT},
      {"a siege missile", T(kLand), 0, SIEGE_MISSILE},
      {"a land mine", T(kLand), 0, LAND_MINE},
      {"another seat's territory", T(kLand2), 0, INFANTRY1},
      {"for another seat", T(kLand), 1, INFANTRY1},
      {"seat 7", T(kLand), 7, INFANTRY1},
      {"seat -1", T(kLand), -1, INFANTRY1},
      {"an unowned territory", T(4), 0, SHIP_TRANSPORT},
      {"no territory", nullptr, 0, INFANTRY1},
      {"record 0", &territory[0], 0, INFANTRY1},
      {"not real", T(3), 0, INFANTRY1},
  };
  const StateImage before = TakeStateImage();
  for (const Case& c : cases) {
    EXPECT_EQ(_QueueUnit(c.t, c.p, c.type), -1) << c.name;
  }
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");

  // A full queue refuses before the price is taken.
  UnitList* q = GetQueuePointer(T(kLand), LAND_QUEUE);
  UnitTaskStats filler{};
  filler.chType = INFANTRY1;
  while (q->Length() < MAX_QUEUE_ENTRIES) ASSERT_EQ(q->EnQueue(&filler), 1);
  // A new image is needed, since filling the queue has changed the state.
  const StateImage full = TakeStateImage();
  EXPECT_EQ(_QueueUnit(T(kLand), 0, INFANTRY1), -1);
  EXPECT_EQ(FirstDifference(full, TakeStateImage()), "");
}

// When the price cannot be met, the result is a set of bits for what is missing: bit 0 for
// credits, 0x1000 for the technology.
TEST_F(QueueCommandsTest, PriceThatCannotBePaidTakesNothingAndNamesWhatIsMissing) {
  SetCredits(0, 20);
  const StateImage before = TakeStateImage();
  const int poor = _QueueUnit(T(kLand), 0, INFANTRY1);
  EXPECT_NE(poor, 0);
  EXPECT_NE(poor & 1, 0) << "credits";
  SetCredits(0, 1000);
  const int untaught = _QueueUnit(T(kLand), 0, INFANTRY2);  // needs surface-to-air missiles
  EXPECT_NE(untaught & 0x1000, 0);
  // Undoes the test's own change to 1000, which would otherwise show up as a difference.
  SetCredits(0, 20);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

TEST_F(QueueCommandsTest, UnqueueFromOutsideIsRefused) {
  SetCredits(0, 100);
  // One real entry is waiting, so a call let through with the wrong seat would have something to
  // remove.
  ASSERT_EQ(_QueueUnit(T(kLand), 0, INFANTRY1), 0);
  struct Case {
    const char* name;
    tagTer* t;
    int p;
    int uq;
    int which;
  };
  const Case cases[] = {
      {"queue kind 0", T(kLand), 0, 0, 0},      {"queue kind 6", T(kLand), 0, 6, 0},
      {"queue kind -1", T(kLand), 0, -1, 0},    {"another seat", T(kLand), 1, LAND_QUEUE, 0},
      {"seat 9", T(kLand), 9, LAND_QUEUE, 0},   {"no such entry", T(kLand), 0, LAND_QUEUE, 1},
      {"a negative entry", T(kLand), 0, LAND_QUEUE, -1},
      {"an empty queue", T(kLand), 0, AIR_QUEUE, 0},
      {"no territory", nullptr, 0, LAND_QUEUE, 0},
  };
  const StateImage before = TakeStateImage();
  for (const Case& c : cases) {
    EXPECT_EQ(_UnQueueUnit(c.t, c.p, c.uq, c.which), 0) << c.name;
  }
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

}  // namespace queue_commands_test
