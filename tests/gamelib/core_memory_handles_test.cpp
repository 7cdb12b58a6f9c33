/*
 * Checks the memory manager as its callers see it: handles that are locked to reach their bytes,
 * fixed blocks reached by plain pointer, memory pools and intrusive linked lists. Success codes
 * differ between calls: resizing answers 0 when it worked, inserting answers 1. Handle tests that
 * look at bytes build blocks with HandleWith and read them back through Contents. The pool test
 * switches one global active pool and ends with none active, while every list test starts from a
 * fresh five-node list.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "gamelib/core/memory_handles.h"

namespace {

// Copies the bytes out between a lock and its matching unlock, so the lock count afterwards is
// what it was before and a later resize is not held up.
std::vector<uint8_t> Contents(MPHandle h) {
  const int32_t size = GetMPHandleSize(h);
  const auto* p = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  std::vector<uint8_t> out(p, p + size);
  LockMPHandle(h, 0);
  return out;
}

// The list must not be empty: CopyToMPHandle answers null for a length of 0, as CopiesAndFlags
// checks.
MPHandle HandleWith(std::vector<uint8_t> bytes) {
  return CopyToMPHandle(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(CoreMemoryHandles, LocksCountAndPinTheBlock) {
  MPHandle h = AllocMPHandle(16);
  ASSERT_NE(h, nullptr);
  void* first = LockMPHandle(h, 1);
  // Locks nest: the second one returns the same address and raises the count to 2, so two unlocks
  // are needed before the block may grow.
  void* second = LockMPHandle(h, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(GetMPHandleLockState(h), 2);

  // Locked, the block may not move: growing fails, shrinking stays in place.
  EXPECT_EQ(ResizeMPHandle(h, 64), 1);
  EXPECT_EQ(ResizeMPHandle(h, 8), 0);
  EXPECT_EQ(GetMPHandleSize(h), 8);
  // Unlocking returns null rather than the address, and takes off one lock only.
  EXPECT_EQ(LockMPHandle(h, 0), nullptr);
  EXPECT_EQ(GetMPHandleLockState(h), 1);
  EXPECT_EQ(ResizeMPHandle(h, 64), 1);  // one lock is still held
  LockMPHandle(h, 0);
  EXPECT_EQ(GetMPHandleLockState(h), 0);
  LockMPHandle(h, 0);  // unlocking an unlocked block changes nothing
  EXPECT_EQ(GetMPHandleLockState(h), 0);
  // With the count at 0, the growth to 64 that was refused twice above goes through.
  EXPECT_EQ(ResizeMPHandle(h, 64), 0);
  EXPECT_EQ(GetMPHandleSize(h), 64);
  DeallocMPHandle(h);
}

TEST(CoreMemoryHandles, ResizeKeepsContentsUpToTheSmallerSize) {
  MPHandle h = HandleWith({1, 2, 3, 4, 5, 6});
  ASSERT_EQ(ResizeMPHandle(h, 3), 0);
  EXPECT_EQ(Contents(h), (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_EQ(ResizeMPHandle(h, 5), 0);
  // Growing from 3 to 5 promises only the first three bytes; the two new ones have no set value,
  // so they are left out of the comparison.
  const std::vector<uint8_t> grown = Contents(h);
  ASSERT_EQ(grown.size(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(grown.begin(), grown.begin() + 3), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ResizeMPHandle(h, -1), 1);
  DeallocMPHandle(h);
}

TEST(CoreMemoryHandles, FreedHandlesAreRecognised) {
  MPHandle h = AllocMPHandle(4);
  DeallocMPHandle(h);
  // Even if the new block lands in the old slot, its handle must differ, or the stale h would
  // reach the new block.
  MPHandle reused = AllocMPHandle(4);  // may take the same slot
  EXPECT_NE(reused, h);
  EXPECT_EQ(LockMPHandle(h, 1), nullptr);
  EXPECT_EQ(GetMPHandleSize(h), 0);
  EXPECT_EQ(ResizeMPHandle(h, 8), 1);
  EXPECT_EQ(MPDuplicateHandle(h), nullptr);
  DeallocMPHandle(h);  // a second free does nothing
  // Size 4 shows that the second free through h did not release the block now owned by reused.
  EXPECT_EQ(GetMPHandleSize(reused), 4);
  DeallocMPHandle(reused);
  EXPECT_EQ(LockMPHandle(nullptr, 1), nullptr);
  EXPECT_EQ(AllocMPHandle(-1), nullptr);
}

TEST(CoreMemoryHandles, InsertOpensAGap) {
  MPHandle h = HandleWith({1, 2, 3, 4, 5, 6});
  // Four bytes open at offset 2: 1 and 2 stay at 0-1, while 3 to 6 move up to offsets 6-9. The gap
  // at 2-5 has no promised contents and is not compared.
  ASSERT_EQ(InsertMPHandle(h, 2, 4), 1);
  const std::vector<uint8_t> c = Contents(h);
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ((std::vector<uint8_t>{c[0], c[1], c[6], c[7], c[8], c[9]}),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(InsertMPHandle(h, 10, 2), 1);  // at the end: just grows
  EXPECT_EQ(GetMPHandleSize(h), 12);
  // Offset 12, the current end, is the last one allowed; 13 and -1 are refused with 0 and leave
  // the size alone.
  EXPECT_EQ(InsertMPHandle(h, 13, 1), 0);
  EXPECT_EQ(InsertMPHandle(h, -1, 1), 0);
  EXPECT_EQ(GetMPHandleSize(h), 12);
  DeallocMPHandle(h);
}

TEST(CoreMemoryHandles, CopiesAndFlags) {
  MPHandle h = HandleWith({7, 8, 9});
  MPHandle copy = MPDuplicateHandle(h);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(Contents(copy), (std::vector<uint8_t>{7, 8, 9}));
  DeallocMPHandle(copy);

  MPHandle empty = AllocMPHandle(0);
  EXPECT_EQ(MPDuplicateHandle(empty), nullptr);
  DeallocMPHandle(empty);
  const uint8_t byte = 1;
  EXPECT_EQ(CopyToMPHandle(&byte, 0), nullptr);

  EXPECT_EQ(GetMPHandlePurgeState(h), 0);
  // The 5 reads back as 0x100, so the state is an on/off flag and not a stored number.
  SetMPHandlePurgeState(h, 5);
  EXPECT_EQ(GetMPHandlePurgeState(h), 0x100);
  SetMPHandlePurgeState(h, 0);
  EXPECT_EQ(GetMPHandlePurgeState(h), 0);
  DeallocMPHandle(h);
}

TEST(CoreMemoryHandles, ReferenceCounts) {
  MPRefHandle zero = AllocMPHandle(sizeof(MPRefType) + 4);
  SetMPRefHandleCount(zero, 0);
  EXPECT_EQ(GetMPRefHandleCount(zero), 0);
  EXPECT_EQ(DeallocMPRefHandle(zero), 0);  // made with 0: freed by its first release
  // A failed lock proves that the block was really freed, not just counted down to 0.
  EXPECT_EQ(LockMPHandle(zero, 1), nullptr);

  MPRefHandle shared = AllocMPHandle(sizeof(MPRefType) + 4);
  SetMPRefHandleCount(shared, 1);
  AddRefMPRefHandle(shared);
  EXPECT_EQ(GetMPRefHandleCount(shared), 2);
  // The release returns the count that is left, and the block lives on while that is above 0.
  EXPECT_EQ(DeallocMPRefHandle(shared), 1);
  EXPECT_EQ(GetMPHandleSize(shared), static_cast<int32_t>(sizeof(MPRefType) + 4));
  // Setting a count returns the one it replaces, here 1. The three releases below then give 2, 1
  // and 0, and the last frees the block.
  EXPECT_EQ(SetMPRefHandleCount(shared, 3), 1);
  EXPECT_EQ(DeallocMPRefHandle(shared), 2);
  EXPECT_EQ(DeallocMPRefHandle(shared), 1);
  EXPECT_EQ(DeallocMPRefHandle(shared), 0);
  EXPECT_EQ(GetMPHandleSize(shared), 0);

  EXPECT_EQ(DeallocMPRefHandle(nullptr), 0);
  EXPECT_EQ(GetMPRefHandleCount(nullptr), 0);
  EXPECT_EQ(SetMPRefHandleCount(nullptr, 4), 0);
  AddRefMPRefHandle(nullptr);
}

TEST(CoreMemoryHandles, HandlesFromManyThreads) {
  std::vector<std::thread> threads;
  // One counter per thread, so the workers never write the same int and need no lock; the result
  // is read only after the joins.
  std::array<int, 4> failures{};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        MPHandle h = AllocMPHandle(8);
        auto* p = static_cast<uint8_t*>(LockMPHandle(h, 1));
        // The fill is the thread's own number, so a block handed to two threads at once would show
        // a foreign value.
        std::memset(p, t, 8);
        LockMPHandle(h, 0);
        ResizeMPHandle(h, 16);
        // The resize may have moved the block, so the earlier pointer is stale and must be fetched
        // again. Byte 7 is the last of the original eight that growth has to keep.
        p = static_cast<uint8_t*>(LockMPHandle(h, 1));
        if (p[7] != t) ++failures[static_cast<size_t>(t)];
        LockMPHandle(h, 0);
        DeallocMPHandle(h);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures, (std::array<int, 4>{}));
}

TEST(CoreFixedBlocks, SizesAndInPlaceResizing) {
  void* p = PGetMem(5);
  ASSERT_NE(p, nullptr);
  // A request for 5 bytes is rounded up, and the block reports the rounded size.
  EXPECT_EQ(GetMPPtrSize(p), 8);
  EXPECT_EQ(PGetMem(0), nullptr);
  EXPECT_EQ(PGetMem(-3), nullptr);
  EXPECT_EQ(ResizeMPPtr(p, 16), 1);  // cannot grow where it lies
  EXPECT_EQ(ResizeMPPtr(p, 4), 0);
  EXPECT_EQ(GetMPPtrSize(p), 4);
  // The block shrank to 4 but still remembers its room for 8, so growing back succeeds in place.
  EXPECT_EQ(ResizeMPPtr(p, 8), 0);  // back within what it had
  ExFreeMem(p);

  void* q = AllocMPPtr(100);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 16, 0u);
  EXPECT_EQ(GetMPPtrSize(q), 100);
  DeallocMPPtr(q);
  EXPECT_EQ(ExGetDOSMem(10), nullptr);
  EXPECT_EQ(ExGetMaxMem(1), 0u);
  EXPECT_GT(ExGetMaxMem(0), 0u);
  EXPECT_EQ(InitGLMMgr(2048000, 8192000), 1);
}

TEST(CoreMemPools, ActivationAndBookkeeping) {
  // Allocating a pool also makes it the active one, as the next check and the one for other show.
  MemPool* pool = AllocNewMemPool(2048000, 1024);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(GetActiveMemPool(), pool);
  EXPECT_EQ(pool->len, 0);

  MemPool* other = AllocNewMemPool(0, 0);
  EXPECT_EQ(GetActiveMemPool(), other);
  // Activation returns the pool that was active before.
  EXPECT_EQ(ActivateMemPool(pool), other);
  // Setting the hint returns the old one and writes both the active pool and the global
  // MPFreeHint.
  EXPECT_EQ(MPSetFreeHint(7), 0);
  EXPECT_EQ(pool->freeHint, 7);
  EXPECT_EQ(MPFreeHint, 7);
  ActivateMemPool(other);
  EXPECT_EQ(MPFreeHint, 0);  // each pool brings its own hint
  ActivateMemPool(pool);
  EXPECT_EQ(MPFreeHint, 7);

  MPUserFreeProc proc = [](int32_t) -> int32_t { return 0; };
  EXPECT_EQ(MPSetUserFreeProc(proc), nullptr);
  EXPECT_EQ(MPSetUserFreeProc(nullptr), proc);

  DeallocMemPool(other);  // not the active one
  EXPECT_EQ(GetActiveMemPool(), pool);
  // Null stands for the active pool; afterwards no pool is active and the global handle sets are
  // gone.
  DeallocMemPool(nullptr);  // the active one
  EXPECT_EQ(GetActiveMemPool(), nullptr);
  EXPECT_EQ(memPoolHandleSets, nullptr);

  MemPoolReport report{};
  EXPECT_EQ(GetMPReport(&report), 0);
  EXPECT_GT(report.freeMem, 0);
  EXPECT_EQ(report.largestBlock, report.freeMem);
  EXPECT_GE(report.totalMem, report.freeMem);
  EXPECT_EQ(report.setsInUse, 0);
}

// Five nodes with their values, attached at the tail.
struct Item {
  // Must stay the first member: Forward and Backward cast a node's address straight to Item.
  GLListNode link;
  int value;
};

class CoreLists : public ::testing::Test {
 protected:
  void SetUp() override {
    GLList_Init(&list_, 42);
    for (int i = 0; i < 5; ++i) {
      items_[i].value = i;
      items_[i].link = {nullptr, nullptr};
      // A null third argument appends at the tail, which gives the order 0 to 4.
      GLList_Attach(&list_, &items_[i].link, nullptr);
    }
  }
  std::vector<int> Forward() const {
    std::vector<int> out;
    for (GLListNode* n = list_.pHead; n != nullptr; n = n->pNext) {
      out.push_back(reinterpret_cast<Item*>(n)->value);
    }
    return out;
  }
  std::vector<int> Backward() const {
    std::vector<int> out;
    for (GLListNode* n = list_.pTail; n != nullptr; n = n->pPrev) {
      // Walking from the tail, each value goes in at the front, so the result reads head to tail
      // and can be compared directly with Forward.
      out.insert(out.begin(), reinterpret_cast<Item*>(n)->value);
    }
    return out;
  }

  GLListHeader list_;
  // Five items are attached in SetUp; 5 and 6 are spare for the insertion test. The list points
  // into this array, so the items must not move.
  std::array<Item, 7> items_{};
};

TEST_F(CoreLists, InsertBeforeKeepsBothDirectionsInStep) {
  items_[5].value = 5;
  // The new node goes in front of the one given last, and is itself the return value.
  EXPECT_EQ(GLList_Attach(&list_, &items_[5].link, &items_[2].link), &items_[5].link);
  EXPECT_EQ(Forward(), (std::vector<int>{0, 1, 5, 2, 3, 4}));
  EXPECT_EQ(Backward(), Forward());
  EXPECT_EQ(GLList_NodeCount(&list_), 6);

  items_[6].value = 6;
  GLList_Attach(&list_, &items_[6].link, &items_[0].link);  // before the head
  EXPECT_EQ(list_.pHead, &items_[6].link);
  EXPECT_EQ(Forward(), (std::vector<int>{6, 0, 1, 5, 2, 3, 4}));
  EXPECT_EQ(Backward(), Forward());
  EXPECT_EQ(list_.type, 42);
}

TEST_F(CoreLists, RemoveHeadMiddleAndTail) {
  GLList_Remove(&list_, &items_[0].link);
  GLList_Remove(&list_, &items_[2].link);
  GLList_Remove(&list_, &items_[4].link);
  EXPECT_EQ(Forward(), (std::vector<int>{1, 3}));
  EXPECT_EQ(Backward(), Forward());
  EXPECT_EQ(items_[2].link.pPrev, nullptr);
  EXPECT_EQ(items_[2].link.pNext, nullptr);
  GLList_Remove(&list_, &items_[1].link);
  // Item 3 is now the only node, both head and tail, so removing it must clear both ends.
  GLList_Remove(&list_, &items_[3].link);
  EXPECT_EQ(list_.pHead, nullptr);
  EXPECT_EQ(list_.pTail, nullptr);
  EXPECT_EQ(GLList_NodeCount(&list_), 0);
}

TEST_F(CoreLists, IndexedLookup) {
  EXPECT_EQ(GLList_FindItemIndexed(&list_, 0), &items_[0].link);
  EXPECT_EQ(GLList_FindItemIndexed(&list_, 4), &items_[4].link);
  EXPECT_EQ(GLList_FindItemIndexed(&list_, 5), nullptr);
  EXPECT_EQ(GLList_FindItemIndexed(&list_, -1), nullptr);

  GLListHeader* fresh = GLList_Alloc(3, 24);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->type, 3);
  EXPECT_EQ(GLList_NodeCount(fresh), 0);
  // The 24 extra bytes are allocated in one block with the header, so a single DeallocMPPtr frees
  // them together.
  EXPECT_EQ(GetMPPtrSize(fresh), static_cast<int32_t>(sizeof(GLListHeader) + 24));
  DeallocMPPtr(fresh);
}

}  // namespace
