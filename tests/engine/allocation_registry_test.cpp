/*
 * Checks a registry that hands out zero-filled heap blocks, records each in a fixed table of named
 * slots and frees only what it has recorded. After each call the tests look straight into the
 * shared globals: the slot table, the count and the byte total. Trouble is reported as text, so
 * the fixture installs a receiver that gathers the texts for comparison. The expected counts and
 * slot numbers assume a registry that is empty when a test starts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "engine/game/debug_aids.h"
#include "support/sanitizer_build.h"

namespace allocation_registry_test {

// Texts in the order they arrived. SetUp clears the list, so a test sees only its own.
std::vector<std::string> sinkTexts;
// Copies the text into a string, so the caller's buffer may be reused after the call.
void CollectText(const char* text) { sinkTexts.emplace_back(text); }

// Compares byte by byte; a size of zero or less gives true without reading the block.
bool AllZero(const void* block, long size) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (long i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

class AllocationRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    sinkTexts.clear();
    SetDebugReceiver(&CollectText);
  }
};

TEST_F(AllocationRegistry, RecordsZeroFilledBlocksAndFreesThemOnce) {
  // Dirty a block and give it back, so a non-clearing allocator would likely hand the same
  // bytes out again.
  void* dirty = AllocMem("Scratch", 4096);
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty, 0xAB, 4096);
  ASSERT_EQ(FreeMem(dirty), 1);

  void* block = AllocMem("Height Map", 4096);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(AllZero(block, 4096));
  // The scratch block's slot was given back, so this block is alone in the table and sits in slot
  // 0.
  EXPECT_EQ(numAllocs, 1);
  EXPECT_EQ(RecordedAllocBytes(), 4096);
  EXPECT_EQ(alloc[0].ptr, block);
  EXPECT_EQ(alloc[0].active, 1);
  EXPECT_EQ(alloc[0].size, 4096);
  EXPECT_STREQ(alloc[0].bufName, "Height Map");

  EXPECT_EQ(FreeMem(block), 1);
  EXPECT_EQ(numAllocs, 0);
  EXPECT_EQ(alloc[0].ptr, nullptr);
  EXPECT_EQ(alloc[0].active, 0);
  EXPECT_EQ(RecordedAllocBytes(), 0);

  // A second free of the same pointer, a null pointer and memory the registry never handed out
  // are all refused without touching the count.
  EXPECT_EQ(FreeMem(block), 0);
  EXPECT_EQ(FreeMem(nullptr), 0);
  int local = 0;
  EXPECT_EQ(FreeMem(&local), 0);
  EXPECT_EQ(numAllocs, 0);
  // Refusing a free is silent; in these tests only allocations send texts.
  EXPECT_TRUE(sinkTexts.empty());
}

TEST_F(AllocationRegistry, NamesAreCutToFifteenCharacters) {
  struct Case {
    const char* name;
    const char* recorded;
  };
  // The lengths lie on both sides of the limit: 20 and 16 characters are cut to 15, while 15 and 0
  // stay whole.
  const Case cases[] = {
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},  // 20 characters
      {"Exactly15Chars!", "Exactly15Chars!"},
      {"Sixteen chars!!!", "Sixteen chars!!"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the table before each name, so that the block always lands in slot 0, where the
    // check looks.
    InitMemAlloc();
    void* block = AllocMem(c.name, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(alloc[0].bufName, c.recorded);
  }
}

TEST_F(AllocationRegistry, FreedSlotIsReusedFirst) {
  void* blocks[3];
  for (void*& b : blocks) b = AllocMem("Block", 16);
  ASSERT_EQ(FreeMem(blocks[1]), 1);
  void* again = AllocMem("Again", 32);
  // Slots 0 and 2 are still taken; the new block fills the gap at 1 instead of going to slot 3.
  EXPECT_EQ(alloc[1].ptr, again);
  EXPECT_STREQ(alloc[1].bufName, "Again");
  EXPECT_EQ(numAllocs, 3);
  EXPECT_EQ(RecordedAllocBytes(), 16 + 32 + 16);
}

TEST_F(AllocationRegistry, SixtyFifthBlockIsHandedOutUnrecorded) {
  for (int i = 0; i < kMaxAllocs; ++i) ASSERT_NE(AllocMem("Filler", 8), nullptr);
  ASSERT_EQ(numAllocs, kMaxAllocs);
  ASSERT_TRUE(sinkTexts.empty());

  // With every slot taken the caller still gets a usable zeroed block, and a single text is the
  // only sign that it went unrecorded.
  void* extra = AllocMem("Overflow", 256);
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(AllZero(extra, 256));
  EXPECT_EQ(numAllocs, kMaxAllocs);
  EXPECT_EQ(sinkTexts, std::vector<std::string>{"Too many Allocations to record!"});
  for (const MEM_ALLOC& slot : alloc) EXPECT_NE(slot.ptr, extra);

  // The registry does not know the block: it is neither freed nor counted.
  EXPECT_EQ(FreeMem(extra), 0);
  EXPECT_EQ(numAllocs, kMaxAllocs);
  // FreeMem has refused the block, so the test still owns it and must return it to the C heap
  // itself.
  std::free(extra);
}

TEST_F(AllocationRegistry, InitMemAllocFreesEveryRecordedBlock) {
  std::vector<void*> blocks;
  // Sizes run from 100 to 109, 1045 bytes in all, which the reset must bring back to 0.
  for (int i = 0; i < 10; ++i) blocks.push_back(AllocMem("Game", 100 + i));
  ASSERT_EQ(numAllocs, 10);

  InitMemAlloc();
  EXPECT_EQ(numAllocs, 0);
  EXPECT_EQ(RecordedAllocBytes(), 0);
  for (const MEM_ALLOC& slot : alloc) {
    EXPECT_EQ(slot.ptr, nullptr);
    EXPECT_EQ(slot.active, 0);
  }
  // Those blocks are gone from the registry; freeing one again is refused.
  EXPECT_EQ(FreeMem(blocks[3]), 0);
  // The registry is usable again from its first slot.
  void* fresh = AllocMem("Next Game", 10);
  EXPECT_EQ(alloc[0].ptr, fresh);
}

TEST_F(AllocationRegistry, RefusedAllocationReturnsNullAndReports) {
#ifdef KESTRANE_TEST_UNDER_ASAN
  // The skip returns from the test body, so the oversized request below is not made in such a
  // build.
  GTEST_SKIP() << "the sanitizer's allocator stops the program on impossible requests";
#endif
  EXPECT_EQ(AllocMem("Impossible", LONG_MAX), nullptr);
  EXPECT_EQ(numAllocs, 0);
  EXPECT_EQ(alloc[0].ptr, nullptr);
  ASSERT_EQ(sinkTexts.size(), 1u);
  const std::string expectedStart =
      "Memory Allocation of Impossible buffer of " + std::to_string(LONG_MAX) +
      " bytes failed! Error code 0x";
  // Searching backwards from position 0 can match only at the start, so this compares the
  // beginning of the text and leaves the digits of the error code open.
  EXPECT_EQ(sinkTexts[0].rfind(expectedStart, 0), 0u) << sinkTexts[0];
}

TEST_F(AllocationRegistry, NegativeSizeIsRefused) {
  EXPECT_EQ(AllocMem("Negative", -1), nullptr);
  EXPECT_EQ(numAllocs, 0);
  ASSERT_EQ(sinkTexts.size(), 1u);
  // Here the error code is fixed as well, so the whole text is compared.
  EXPECT_EQ(sinkTexts[0], "Memory Allocation of Negative buffer of -1 bytes failed! Error code 0x000016");
}

}  // namespace allocation_registry_test
