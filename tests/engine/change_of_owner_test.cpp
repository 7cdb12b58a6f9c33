// A territory changing hands: its people, taxes and queues go with the old owner.
#include <gtest/gtest.h>

#include "engine/economy/production_queue.h"
#include "engine/game/scenario_status.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"
#include "support/production_fixture.h"

namespace {

constexpr int kMoraleRow = 27;

class ChangeOfOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildFixtureWorld();
    SeatPlayers(3);
    ReadyTerritory(1, 0, 700, 35);
    tagTer& t = territory[1];
    t.localTax = 9;
    t.peopleStarved = 4;
    t.fCircularQueue = 1;
    UnitTaskStats e{};
    e.chType = 1;
    e.shTaskLaborToComplete = 10;
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      ASSERT_EQ(GetQueuePointer(&t, uq)->EnQueue(&e), 1);
    }
  }
};

TEST_F(ChangeOfOwnerTest, ANewOwnerGetsAnEmptyColonyAndMoraleByItsRace) {
  for (const auto& [owner, morale] : {std::pair{1, 80}, std::pair{2, 100}}) {
    SetUp();
    ability[kMoraleRow][1] = 0;  // seat p plays race p
    ability[kMoraleRow][2] = 20;
    SetNewTerritoryOwner(&territory[1], owner);
    const tagTer& t = territory[1];
    EXPECT_EQ(t.owner, owner);
    EXPECT_EQ(t.morale, morale);
    EXPECT_EQ(ByValue(t.population), 0);
    EXPECT_EQ(t.localTax, 0);
    EXPECT_EQ(t.peopleStarved, 0);
    EXPECT_EQ(t.fCircularQueue, 0);
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      const UnitList* q = GetQueuePointer(&territory[1], uq);
      ASSERT_NE(q, nullptr) << uq;
      EXPECT_EQ(q->Length(), 0) << uq;
    }
  }
}

TEST_F(ChangeOfOwnerTest, GivenToNobodyItKeepsItsMorale) {
  SetNewTerritoryOwner(&territory[1], -1);
  EXPECT_EQ(territory[1].owner, OWNER_NONE);
  EXPECT_EQ(territory[1].morale, 35);
  EXPECT_EQ(ByValue(territory[1].population), 0);
  EXPECT_EQ(GetQueuePointer(&territory[1], LAND_QUEUE)->Length(), 0);

  // An owner that is neither a seat nor nobody (a peer's damaged value) changes nothing.
  for (const int stray : {7, 100, -2}) {
    SetUp();
    SetNewTerritoryOwner(&territory[1], stray);
    EXPECT_EQ(territory[1].owner, 0) << stray;
    EXPECT_EQ(ByValue(territory[1].population), 700) << stray;
    EXPECT_EQ(territory[1].localTax, 9) << stray;
    EXPECT_EQ(GetQueuePointer(&territory[1], LAND_QUEUE)->Length(), 1) << stray;
  }
  // A seat playing no race gets the new owner's morale without reading the ability table.
  SetUp();
  player[1].race = static_cast<int8_t>(RACE_NONE);
  SetNewTerritoryOwner(&territory[1], 1);
  EXPECT_EQ(territory[1].morale, 80);
  SetNewTerritoryOwner(nullptr, 1);  // no territory: nothing to do
  SetNewTerritoryOwner(&territory[0], 1);
  EXPECT_EQ(territory[0].owner, 0);
}

}  // namespace
