// The settlements the buildings, building list, port, colony assistant and research screens are
// tested on: what each promises (workers, locks, the queue and its shortfall, housing places,
// reachable seas, the researcher) holds for the rules the screens ask, and the labour check a
// screen runs when it closes finds nothing to change.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/state/globals.h"
#include "engine/state/technology_list.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "support/labour_fixture.h"
#include "support/settlement_screens.h"

namespace settlement_screens_fixture_test {

// Entries fills a buffer sized for the longest queue and returns how many entries it wrote; the
// vector is then cut to that count. A building without a queue gives an empty vector, so callers
// check the size before indexing.
std::vector<UnitTaskStats> QueueOf(const tagBuilding* b) {
  std::vector<UnitTaskStats> entries(MAX_QUEUE_ENTRIES);
  const UnitList* q = BuildingQueue(b);
  entries.resize(q == nullptr ? 0 : static_cast<size_t>(q->Entries(entries.data(), MAX_QUEUE_ENTRIES)));
  return entries;
}

// The mask keeps bits 8 to 12, one lock bit for each of the five slots: slot 1 is 0x100, slot 2 is
// 0x200, slot 5 is 0x1000. The building's other flags drop out.
int LockBits(const tagBuilding* b) { return b->flags & 0x1F00; }

// The sea territories a shipyard in t may launch into: real sea neighbours with world tiles.
std::set<int> ReachableSeas(const tagTer& t) {
  std::set<int> seas;
  // The bound is inclusive because territory numbers run up to numTerritories itself.
  for (int n = 0; n <= world.numTerritories; ++n) {
    const tagTer& u = territory[n];
    if (IsConnected(t, n) && IsSeaTerritory(u) && IsRealTerritory(u) && u.numTiles > 0) {
      seas.insert(n);
    }
  }
  return seas;
}

TEST(SettlementScreensFixture, FarmHasThreeWoodWorkersOfEightAndItsFoodSlotLocked) {
  const ScreenSettlement s = BuildScreenSettlement();
  ASSERT_NE(s.farm, nullptr);
  EXPECT_EQ(s.farm->type, FARMBLDG1);
  EXPECT_EQ(s.farm->laborToComplete, 0);
  EXPECT_EQ(MaxLabor(s.farm), 8);
  EXPECT_EQ(VerifyMaxLabor(s.farm), 8) << "the farm is switched on";
  // The arrays count from 0 and the slots from 1, so index 1 is slot 2, the locked food slot
  // without workers, and index 2 is slot 3. The total of 3 shows that no other slot holds anyone.
  const SlotWorkers w = WorkersOf(s.farm);
  EXPECT_EQ(w.task[1], GROW_FOOD);
  EXPECT_EQ(w.task[2], MAKE_WOOD);
  EXPECT_EQ(w.labor[1], 0);
  EXPECT_EQ(w.labor[2], 3);
  EXPECT_EQ(TotalLabor(s.farm), 3);
  EXPECT_EQ(LockBits(s.farm), 0x200) << "slot 2 alone is locked";
  EXPECT_NE(s.farm->flags & BLDG_FLAG_PAID, 0);
}

TEST(SettlementScreensFixture, FactoryQueuesTwoUnitsTheFirstShortOfIron) {
  const ScreenSettlement s = BuildScreenSettlement();
  ASSERT_NE(s.factory, nullptr);
  EXPECT_EQ(buildingStats[s.factory->type].queueType, LAND_QUEUE);
  EXPECT_EQ(WorkersOf(s.factory).task[4], BUILD_UNITS);
  EXPECT_EQ(WorkersOf(s.factory).labor[4], kFactoryUnitWorkers);
  EXPECT_GT(TotalUnitLabor(s.ter, LAND_QUEUE), 0) << "the queue advances every turn";

  const std::vector<UnitTaskStats> queue = QueueOf(s.factory);
  // This stops the test before queue[0] and queue[1] are read from a shorter queue.
  ASSERT_EQ(queue.size(), 2u);
  COST first{};
  GetUnitCost(&player[0], queue[0].chType, &first);
  EXPECT_EQ(queue[0].chType, ARTILLERY1);
  EXPECT_EQ(CalcCollectedMetals(queue[0].iMaterials), kShortIron);
  EXPECT_LT(CalcCollectedMetals(queue[0].iMaterials), first.materials[IRON]);
  EXPECT_EQ(first.materials[IRON], 25);
  // Every material numbered before IRON is covered in full, so a scan in index order meets its
  // first shortfall at iron, where less than the 25 needed has been collected.
  for (int m = FOOD; m < IRON; ++m) {
    EXPECT_GE(queue[0].iMaterials[m], first.materials[m]) << "iron is the first shortfall";
  }
  // The labour still to do equals the unit's whole labour cost, so no work has gone into the first
  // entry yet.
  EXPECT_EQ(queue[0].shTaskLaborToComplete, first.labor);

  COST second{};
  GetUnitCost(&player[0], queue[1].chType, &second);
  EXPECT_EQ(queue[1].chType, INFANTRY1);
  EXPECT_TRUE(UnitEntryIsPaid(queue[1].chType, queue[1].iMaterials));
  EXPECT_FALSE(UnitEntryIsPaid(queue[0].chType, queue[0].iMaterials));
}

TEST(SettlementScreensFixture, SiteHousingAndUniversityAreWhatTheScreensShow) {
  const ScreenSettlement s = BuildScreenSettlement();
  ASSERT_NE(s.site, nullptr);
  EXPECT_EQ(s.site->laborToComplete, 100);
  EXPECT_EQ(TotalLabor(s.site), 0);
  EXPECT_EQ(WorkersOf(s.site).task[0], CONSTRUCTION);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(WorkersOf(s.site).task[k], 0) << "slot " << k + 1;

  ASSERT_NE(s.housing, nullptr);
  EXPECT_EQ(CountHousingPool(s.ter), kHousingPlaces);
  EXPECT_EQ(CountHousingLabor(s.ter), kIdleWorkers);
  EXPECT_EQ(TotalLabor(s.housing), kIdleWorkers) << "the idle live in the first housing";

  ASSERT_NE(s.university, nullptr);
  EXPECT_EQ(TotalLabor(s.university), kUniversityWorkers);

  int happy = 0, sad = 0;
  GetHappySadPeople(s.ter, &happy, &sad);
  // The happy count equals the sum of all four groups of workers, so nobody is missing from the
  // settlement or counted twice.
  EXPECT_EQ(happy, kFarmWoodWorkers + kFactoryUnitWorkers + kUniversityWorkers + kIdleWorkers);
  EXPECT_EQ(sad, 0);
  EXPECT_EQ(s.ter->owner, 0);
  EXPECT_EQ(localHumanPlayer, 0);
}

TEST(SettlementScreensFixture, TheLabourCheckOfAClosingScreenChangesNothing) {
  const ScreenSettlement s = BuildScreenSettlement();
  // The copy is taken after the settlement is built and before the check runs. Comparing raw bytes
  // catches a change to any field, not just to worker counts.
  std::vector<char> before(sizeof building);
  std::memcpy(before.data(), building, sizeof building);
  VerifyLaborUnits(s.ter);
  EXPECT_EQ(std::memcmp(before.data(), building, sizeof building), 0);
}

struct ShipyardCase {
  int seas;
  std::set<int> reachable;
  int anotherSea;  // a sea of the world that is not beside the shipyard
};

// With two seas the yard in territory 2 must reach exactly 3 and 4, though sea 6 exists; with none
// it must reach nothing, though sea 4 exists. Comparing whole sets also catches an extra sea.
TEST(SettlementScreensFixture, ShipyardWorldsOfferTheirSeasAndNoOthers) {
  for (const ShipyardCase& c : {ShipyardCase{2, {3, 4}, 6}, ShipyardCase{0, {}, 4}}) {
    SCOPED_TRACE(c.seas);
    const tagBuilding* yard = BuildShipyardWorld(c.seas);
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->buildingClass, CLASS_PORT);
    EXPECT_EQ(yard->laborToComplete, 0);
    EXPECT_NE(yard->flags & BLDG_FLAG_ON, 0);
    const tagTer& t = territory[yard->tNum];
    EXPECT_EQ(yard->tNum, 2);
    EXPECT_EQ(t.owner, 0);
    EXPECT_FALSE(IsSeaTerritory(t));
    EXPECT_EQ(ReachableSeas(t), c.reachable);
    EXPECT_TRUE(IsSeaTerritory(territory[c.anotherSea]));
    // Port 3 gives 1 + 0 and port 0 gives 0 + 1, while an unreachable port such as 6 gives 0 and
    // fails. Port 0 beside reachable seas would pass here, so the next check ties 0 to an empty
    // set.
    EXPECT_EQ(c.reachable.count(t.port) + (t.port == 0 ? 1u : 0u), 1u)
        << "the port is a reachable sea, or none without one";
    EXPECT_EQ(t.port == 0, c.reachable.empty());
  }
}

TEST(SettlementScreensFixture, ResearchSeatKnowsNothingQueuesNothingAndResearches) {
  BuildScreenSettlement();
  BuildResearchSeat();
  const PLAYER& seat = player[0];
  EXPECT_EQ(GetHeadTech(seat.headTech), -1);
  EXPECT_EQ(seat.curTechProject, NO_TECH);
  EXPECT_EQ(seat.techBonus, kResearchRate);
  int open = 0;
  for (int tech = 1; tech < TOTAL_TECHNOLOGIES; ++tech) {
    // Bit 0 of whoKnows belongs to seat 0, the seat under test.
    EXPECT_EQ(technology[tech].whoKnows & 1, 0) << technology[tech].name;
    if (technology[tech].level == 1 && IsAvailable(0, seat.headTech, tech)) ++open;
  }
  EXPECT_GT(open, 0);
  EXPECT_TRUE(IsAvailable(0, seat.headTech, METALLURGY));
  EXPECT_GT(GetResearchETA(&seat, METALLURGY), 0) << "a project advances at the seat's rate";
  EXPECT_NE(NextAvailTech(&seat, 0), 0);
}

}  // namespace settlement_screens_fixture_test
