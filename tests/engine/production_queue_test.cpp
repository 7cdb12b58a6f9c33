#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/production_queue.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"

namespace production_queue_test {

// Packed record fields are compared through a copy, never bound to a reference.
template <typename T>
T ByValue(T v) {
  return v;
}

UnitTaskStats Entry(int type, int labor = 10, int credits = 0) {
  UnitTaskStats e{};
  e.chType = static_cast<int8_t>(type);
  e.shTaskLaborToComplete = static_cast<int16_t>(labor);
  int32_t m[TOTAL_MATERIALS] = {};
  m[CREDITS] = credits;
  std::memcpy(e.iMaterials, m, sizeof m);
  return e;
}

// Types from head to tail; leaves the iterator at the end.
std::vector<int> Types(UnitList& q) {
  std::vector<int> out;
  for (int more = q.ResetIterance(); more; more = q.Iterate()) out.push_back(q.Type());
  return out;
}

class ProductionQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildFixtureWorld(); }
};

TEST_F(ProductionQueueTest, InsertGoesBeforeTheIteratorAndDeleteStepsBack) {
  UnitList q;
  for (int type : {1, 2, 3}) {
    const UnitTaskStats e = Entry(type);
    ASSERT_EQ(q.EnQueue(&e), 1);
  }
  // Iterator on the middle entry: the copy goes before it and takes the iterator.
  q.ResetIterance();
  q.Iterate();
  const UnitTaskStats a = Entry(10);
  const UnitTaskStats b = Entry(11);
  ASSERT_EQ(q.Insert(&a), 1);
  EXPECT_EQ(q.Type(), 10);
  ASSERT_EQ(q.Insert(&b), 1);  // without moving: before the first copy
  EXPECT_EQ(q.Type(), 11);
  EXPECT_EQ(Types(q), (std::vector<int>{1, 11, 10, 2, 3}));

  // Deleting an inner entry leaves the iterator on the entry before it.
  q.ResetIterance();
  q.Iterate();
  q.Iterate();  // on 10
  ASSERT_EQ(q.Delete(), 1);
  EXPECT_EQ(q.Type(), 11);
  // Deleting the head with the iterator on it leaves the iterator on the new head.
  q.ResetIterance();
  ASSERT_EQ(q.Delete(), 1);
  EXPECT_EQ(q.Type(), 11);
  EXPECT_EQ(Types(q), (std::vector<int>{11, 2, 3}));
  EXPECT_EQ(q.Length(), 3);

  // With no iterator an insert becomes the new head.
  EXPECT_EQ(q.Iterate(), 0);
  const UnitTaskStats c = Entry(12);
  ASSERT_EQ(q.Insert(&c), 1);
  EXPECT_EQ(Types(q), (std::vector<int>{12, 11, 2, 3}));
}

TEST_F(ProductionQueueTest, EmptyingByDeleteAndDeQueueClearsTheIterator) {
  UnitList q;
  const UnitTaskStats e = Entry(5, 40, 35);
  ASSERT_EQ(q.EnQueue(&e), 1);
  q.ResetIterance();
  ASSERT_EQ(q.Delete(), 1);
  EXPECT_EQ(q.Length(), 0);
  EXPECT_EQ(q.Iterate(), 0);
  EXPECT_EQ(q.Delete(), 0);

  // DeQueue on an empty queue reports 0 and leaves out as it was.
  UnitTaskStats out = Entry(7, 3, 9);
  EXPECT_EQ(q.DeQueue(&out), 0);
  EXPECT_EQ(ByValue(out.chType), 7);
  EXPECT_EQ(ByValue(out.shTaskLaborToComplete), 3);

  // DeQueue with the iterator on the head moves it to the next entry.
  const UnitTaskStats f = Entry(6, 20);
  ASSERT_EQ(q.EnQueue(&e), 1);
  ASSERT_EQ(q.EnQueue(&f), 1);
  q.ResetIterance();
  ASSERT_EQ(q.DeQueue(&out), 1);
  EXPECT_EQ(ByValue(out.chType), 5);
  EXPECT_EQ(ByValue(out.shTaskLaborToComplete), 40);
  int32_t m[TOTAL_MATERIALS];
  std::memcpy(m, out.iMaterials, sizeof m);
  EXPECT_EQ(m[CREDITS], 35);
  EXPECT_EQ(q.Type(), 6);
  EXPECT_EQ(UnitEntriesInUse(), 1);
}

// A repeating queue takes its head and appends it again: the order turns round, the iteration
// runs off the end and starts again from the new head.
TEST_F(ProductionQueueTest, CircularRequeueWrapsTheOrder) {
  UnitList q;
  for (int type : {1, 5, 9}) {
    const UnitTaskStats e = Entry(type, type * 10);
    ASSERT_EQ(q.EnQueue(&e), 1);
  }
  std::vector<std::vector<int>> orders;
  for (int turn = 0; turn < 4; ++turn) {
    orders.push_back(Types(q));
    EXPECT_EQ(q.Iterate(), 0);  // stays off the end
    UnitTaskStats done{};
    ASSERT_EQ(q.DeQueue(&done), 1);
    ASSERT_EQ(q.EnQueue(&done), 1);
  }
  EXPECT_EQ(orders, (std::vector<std::vector<int>>{{1, 5, 9}, {5, 9, 1}, {9, 1, 5}, {1, 5, 9}}));
  ASSERT_EQ(q.ResetIterance(), 1);
  EXPECT_EQ(q.Labor(), 50);
  EXPECT_EQ(UnitEntriesInUse(), 3);
}

TEST_F(ProductionQueueTest, InvalidEntriesAndValuesAreRefused) {
  UnitList q;
  UnitTaskStats negativeMaterial = Entry(1);
  int32_t m[TOTAL_MATERIALS] = {};
  m[IRON] = -1;
  std::memcpy(negativeMaterial.iMaterials, m, sizeof m);
  const UnitTaskStats bad[] = {Entry(0), Entry(39), Entry(-3), Entry(1, -1), negativeMaterial};
  for (const UnitTaskStats& e : bad) {
    EXPECT_EQ(q.EnQueue(&e), 0);
    EXPECT_EQ(q.Insert(&e), 0);
  }
  EXPECT_EQ(q.EnQueue(nullptr), 0);
  EXPECT_EQ(q.Length(), 0);
  EXPECT_EQ(UnitEntriesInUse(), 0);

  const UnitTaskStats ok = Entry(38, 5);
  ASSERT_EQ(q.EnQueue(&ok), 1);
  q.ResetIterance();
  EXPECT_EQ(q.SetType(39), 0);
  EXPECT_EQ(q.SetLabor(-1), 0);
  EXPECT_EQ(q.SetMaterials(m), 0);
  EXPECT_EQ(q.Type(), 38);
  EXPECT_EQ(q.Labor(), 5);
  EXPECT_EQ(q.SetLabor(0), 1);
  EXPECT_EQ(q.Labor(), 0);
}

TEST_F(ProductionQueueTest, AQueueStopsAtTheLengthASavedGameCanHold) {
  UnitList q;
  const UnitTaskStats e = Entry(1);
  for (int i = 0; i < MAX_QUEUE_ENTRIES; ++i) ASSERT_EQ(q.EnQueue(&e), 1) << i;
  EXPECT_EQ(q.EnQueue(&e), 0);
  q.ResetIterance();
  EXPECT_EQ(q.Insert(&e), 0);
  EXPECT_EQ(q.Length(), MAX_QUEUE_ENTRIES);
}

TEST_F(ProductionQueueTest, AppendingManyAtOnceIsAllOrNothing) {
  UnitList q;
  const UnitTaskStats first = Entry(3);
  ASSERT_EQ(q.EnQueue(&first), 1);
  const UnitTaskStats more[] = {Entry(5), Entry(9), Entry(12)};
  ASSERT_EQ(q.EnQueueAll(more, 3), 1);
  EXPECT_EQ(Types(q), (std::vector<int>{3, 5, 9, 12}));

  // An invalid entry anywhere, or one entry too many, leaves the queue as it was.
  const UnitTaskStats bad[] = {Entry(5), Entry(TOTAL_UNIT_TYPES)};
  EXPECT_EQ(q.EnQueueAll(bad, 2), 0);
  std::vector<UnitTaskStats> tooMany(MAX_QUEUE_ENTRIES - 3, Entry(1));
  EXPECT_EQ(q.EnQueueAll(tooMany.data(), static_cast<int>(tooMany.size())), 0);
  EXPECT_EQ(Types(q), (std::vector<int>{3, 5, 9, 12}));
  EXPECT_EQ(UnitEntriesInUse(), 4);
  tooMany.pop_back();
  EXPECT_EQ(q.EnQueueAll(tooMany.data(), static_cast<int>(tooMany.size())), 1);
  EXPECT_EQ(q.Length(), MAX_QUEUE_ENTRIES);
}

TEST_F(ProductionQueueTest, FullPoolsRefuseCleanly) {
  // Every pool list full to its limit uses the whole entry pool.
  std::vector<UnitListRef> lists;
  for (int i = 0; i < UNIT_LIST_POOL_SIZE; ++i) {
    const UnitListRef r = NewUnitList(0, LAND_QUEUE);
    ASSERT_NE(ByValue(r.value), 0u) << i;
    lists.push_back(r);
  }
  EXPECT_EQ(ByValue(NewUnitList(0, LAND_QUEUE).value), 0u);
  const UnitTaskStats e = Entry(2);
  for (UnitListRef r : lists) {
    UnitList* q = ResolveUnitList(r);
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < MAX_QUEUE_ENTRIES; ++i) ASSERT_EQ(q->EnQueue(&e), 1);
  }
  EXPECT_EQ(UnitEntriesInUse(), UNIT_ENTRY_POOL_SIZE);

  // A queue outside the pool is refused its entry and stays as it was.
  {
    UnitList extra;
    EXPECT_EQ(extra.EnQueue(&e), 0);
    EXPECT_EQ(extra.EnQueueAll(&e, 1), 0);
    EXPECT_EQ(extra.Insert(&e), 0);
    EXPECT_EQ(extra.Length(), 0);
    EXPECT_EQ(extra.ResetIterance(), 0);
  }
  // A territory gets no queues from a full list pool, and nothing breaks on the way.
  CreateTerritoryQueues(&territory[1]);
  for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
    EXPECT_EQ(GetQueuePointer(&territory[1], uq), nullptr);
  }

  // Freeing one list lets exactly its entries be used again.
  FreeUnitList(lists.front());
  EXPECT_EQ(UnitEntriesInUse(), UNIT_ENTRY_POOL_SIZE - MAX_QUEUE_ENTRIES);
  UnitList again;
  EXPECT_EQ(again.EnQueue(&e), 1);
  // A batch the pool cannot supply whole (126 entries are left) takes nothing.
  {
    UnitList batchQueue;
    const std::vector<UnitTaskStats> batch(MAX_QUEUE_ENTRIES, e);
    EXPECT_EQ(batchQueue.EnQueueAll(batch.data(), MAX_QUEUE_ENTRIES), 0);
    EXPECT_EQ(batchQueue.Length(), 0);
    EXPECT_EQ(UnitEntriesInUse(), UNIT_ENTRY_POOL_SIZE - MAX_QUEUE_ENTRIES + 1);
  }
  for (UnitListRef r : lists) FreeUnitList(r);
  again.Clear();
  EXPECT_EQ(UnitListsInUse(), 0);
  EXPECT_EQ(UnitEntriesInUse(), 0);
}

TEST_F(ProductionQueueTest, CreateThenDeleteReturnsThePoolsToEmpty) {
  const int count = world.numTerritories;
  for (int t = 1; t <= count; ++t) CreateTerritoryQueues(&territory[t]);
  EXPECT_EQ(UnitListsInUse(), count * NUM_PRODUCTION_QUEUES);
  for (int t = 1; t <= count; ++t) {
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      UnitList* q = GetQueuePointer(&territory[t], uq);
      ASSERT_NE(q, nullptr);
      EXPECT_EQ(q->Length(), 0);
      const UnitTaskStats e = Entry(uq);
      for (int i = 0; i < t; ++i) ASSERT_EQ(q->EnQueue(&e), 1);
    }
  }
  // Creating again replaces the queues instead of leaking the old ones.
  CreateTerritoryQueues(&territory[1]);
  EXPECT_EQ(UnitListsInUse(), count * NUM_PRODUCTION_QUEUES);
  EXPECT_EQ(GetQueuePointer(&territory[1], LAND_QUEUE)->Length(), 0);

  for (int t = 1; t <= count; ++t) DeleteTerritoryQueues(&territory[t]);
  EXPECT_EQ(UnitListsInUse(), 0);
  EXPECT_EQ(UnitEntriesInUse(), 0);
  EXPECT_EQ(ByValue(territory[2].pQSpecialQueue.value), 0u);
}

TEST_F(ProductionQueueTest, StaleAndForeignReferencesAreNotFollowed) {
  CreateTerritoryQueues(&territory[1]);
  const UnitListRef old = territory[1].pQLandQueue;
  DeleteTerritoryQueues(&territory[1]);
  // Territory 2 now holds the freed slots.
  CreateTerritoryQueues(&territory[2]);
  UnitList* theirs = GetQueuePointer(&territory[2], LAND_QUEUE);
  ASSERT_NE(theirs, nullptr);
  const UnitTaskStats e = Entry(3);
  ASSERT_EQ(theirs->EnQueue(&e), 1);

  territory[1].pQLandQueue = old;          // stale: names territory 2's queue now
  territory[1].pQSeaQueue = UnitListRef{0xFFFFFFFFu};  // outside the pool
  territory[1].pQAirQueue = territory[2].pQSeaQueue;   // another kind
  EXPECT_EQ(GetQueuePointer(&territory[1], LAND_QUEUE), nullptr);
  EXPECT_EQ(GetQueuePointer(&territory[1], SEA_QUEUE), nullptr);
  EXPECT_EQ(GetQueuePointer(&territory[1], AIR_QUEUE), nullptr);
  EXPECT_EQ(ResolveUnitList(UnitListRef{0xFFFFFFFFu}), nullptr);

  // Deleting territory 1's queues must not free territory 2's.
  DeleteTerritoryQueues(&territory[1]);
  EXPECT_EQ(ByValue(territory[1].pQLandQueue.value), 0u);
  ASSERT_EQ(GetQueuePointer(&territory[2], LAND_QUEUE), theirs);
  EXPECT_EQ(theirs->Length(), 1);
  EXPECT_EQ(UnitListsInUse(), NUM_PRODUCTION_QUEUES);

  for (int uq : {0, 6, -1}) EXPECT_EQ(GetQueuePointer(&territory[2], uq), nullptr);
  EXPECT_EQ(GetQueuePointer(nullptr, LAND_QUEUE), nullptr);
}

// A territory record cleared without deleting its queues orphans them; creating the territory's
// queues again takes them back.
TEST_F(ProductionQueueTest, QueuesOrphanedByAClearedRecordAreReclaimed) {
  CreateTerritoryQueues(&territory[3]);
  tagTer& t = territory[3];
  t.pQLandQueue = t.pQSeaQueue = t.pQAirQueue = t.pQMissileQueue = t.pQSpecialQueue = UnitListRef{0};
  CreateTerritoryQueues(&territory[3]);
  EXPECT_EQ(UnitListsInUse(), NUM_PRODUCTION_QUEUES);
}

TEST_F(ProductionQueueTest, RemoveQueueEntryTakesTheNumberedEntry) {
  CreateTerritoryQueues(&territory[1]);
  UnitList* q = GetQueuePointer(&territory[1], SPECIAL_QUEUE);
  ASSERT_NE(q, nullptr);
  for (int type : {15, 24, 25}) {
    const UnitTaskStats e = Entry(type, type, type * 2);
    ASSERT_EQ(q->EnQueue(&e), 1);
  }
  UnitTaskStats out{};
  ASSERT_EQ(RemoveQueueEntry(q, 1, &out), 1);
  EXPECT_EQ(ByValue(out.chType), 24);
  int32_t m[TOTAL_MATERIALS];
  std::memcpy(m, out.iMaterials, sizeof m);
  EXPECT_EQ(m[CREDITS], 48);
  EXPECT_EQ(Types(*q), (std::vector<int>{15, 25}));
  for (int which : {2, 3, -1, 1000}) EXPECT_EQ(RemoveQueueEntry(q, which, &out), 0) << which;
  EXPECT_EQ(RemoveQueueEntry(nullptr, 0, &out), 0);
  EXPECT_EQ(q->Length(), 2);
}

TEST_F(ProductionQueueTest, ABuildingFeedsItsTerritorysQueueOfItsKind) {
  InitBuildingArray();
  CreateTerritoryQueues(&territory[1]);
  tagBuilding* factory = CreateBuilding(&territory[1], FACTORY1, 1, -1);
  tagBuilding* housing = CreateBuilding(&territory[1], HOUSING, 2, -1);
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(housing, nullptr);
  EXPECT_EQ(BuildingQueue(factory), GetQueuePointer(&territory[1], LAND_QUEUE));
  EXPECT_NE(BuildingQueue(factory), nullptr);
  EXPECT_EQ(BuildingQueue(housing), nullptr);
  EXPECT_EQ(BuildingQueue(nullptr), nullptr);

  tagBuilding damaged = *factory;
  for (int tNum : {0, -1, NUM_TERRITORY_RECORDS}) {
    damaged.tNum = static_cast<int16_t>(tNum);
    EXPECT_EQ(BuildingQueue(&damaged), nullptr) << tNum;
  }
  damaged.tNum = 1;
  for (int type : {0, 48, -2}) {
    damaged.type = static_cast<int8_t>(type);
    EXPECT_EQ(BuildingQueue(&damaged), nullptr) << type;
  }
  // Without its queues the territory feeds nothing.
  DeleteTerritoryQueues(&territory[1]);
  EXPECT_EQ(BuildingQueue(factory), nullptr);
  InitBuildingArray();
}

TEST(ProductionQueueKinds, UnitClassesFeedTheirQueues) {
  const struct {
    int unitClass;
    int queue;
  } cases[] = {
      {UC_TROOPER, LAND_QUEUE},      {UC_ARTILLERY, LAND_QUEUE},  {UC_TRANSPORT, SEA_QUEUE},
      {UC_BATTLESHIP, SEA_QUEUE},    {UC_AAV, SEA_QUEUE},         {UC_DEST, SEA_QUEUE},
      {UC_SUB, SEA_QUEUE},           {UC_SEA_COLONIZER, SEA_QUEUE}, {UC_AEGIS, SEA_QUEUE},
      {UC_FSHIP, SEA_QUEUE},         {UC_SIEGE, SEA_QUEUE},       {UC_BOMBER, AIR_QUEUE},
      {UC_ACOM, AIR_QUEUE},          {UC_MISSILE, MISSILE_QUEUE}, {UC_GENERAL, SPECIAL_QUEUE},
      {UC_SPY, SPECIAL_QUEUE},       {UC_COLONIZER, SPECIAL_QUEUE}, {UC_MEDIC, SPECIAL_QUEUE},
      {UC_FORT, NO_QUEUE},           {UC_MINE, NO_QUEUE},         {UC_NOCLASS, NO_QUEUE},
      {TOTAL_UNIT_CLASSES, NO_QUEUE}, {-1, NO_QUEUE},
  };
  for (const auto& c : cases) EXPECT_EQ(QueueOfUnitClass(c.unitClass), c.queue) << c.unitClass;
}

}  // namespace production_queue_test
