/*
 * Runs the byte helpers on small arrays. The move, fill and mirror checks compare the whole array
 * after the call, so a byte written outside the requested range fails as surely as a wrong byte
 * inside it.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>

#include "gamelib/core/byte_utils.h"

namespace {

TEST(CoreByteUtils, MoveHandlesOverlapInBothDirections) {
  const struct {
    uint32_t from;
    uint32_t to;
    uint32_t count;
  } cases[] = {
      {0, 3, 8},  // destination above the source: copied back to front
      {3, 0, 8},  // destination below: front to back
      {2, 3, 1},  {4, 4, 6}, {0, 11, 5}, {5, 5, 0},
  };
  for (const auto& c : cases) {
    std::array<uint8_t, 16> buf;
    std::iota(buf.begin(), buf.end(), 1);
    std::array<uint8_t, 16> expected = buf;
    // Expected bytes come from the still untouched buf. For {0, 3, 8}, positions 3 to 10 become 1
    // to 8, while a plain ascending copy in place would give 1, 2, 3, 1, 2, 3, 1, 2.
    for (uint32_t i = 0; i < c.count; ++i) expected[c.to + i] = buf[c.from + i];
    ExMove(buf.data() + c.from, buf.data() + c.to, c.count);
    EXPECT_EQ(buf, expected) << c.from << " -> " << c.to << " x " << c.count;
  }
}

TEST(CoreByteUtils, FillAndMirror) {
  std::array<uint8_t, 6> buf{1, 2, 3, 4, 5, 6};
  ExFill(buf.data() + 1, 0, 0xEE);
  EXPECT_EQ(buf, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
  ExFill(buf.data() + 1, 3, 0xEE);
  EXPECT_EQ(buf, (std::array<uint8_t, 6>{1, 0xEE, 0xEE, 0xEE, 5, 6}));
  MemFillBytes(buf.data(), 2, 7);
  EXPECT_EQ(buf, (std::array<uint8_t, 6>{7, 7, 0xEE, 0xEE, 5, 6}));

  std::array<uint8_t, 5> odd{1, 2, 3, 4, 5};
  // With an odd length the middle byte, 3 here, has no partner and keeps its place.
  ByteMirror(odd.data(), 5);
  EXPECT_EQ(odd, (std::array<uint8_t, 5>{5, 4, 3, 2, 1}));
  std::array<uint8_t, 4> even{1, 2, 3, 4};
  ByteMirror(even.data(), 4);
  EXPECT_EQ(even, (std::array<uint8_t, 4>{4, 3, 2, 1}));
  ByteMirror(even.data(), 0);
  EXPECT_EQ(even, (std::array<uint8_t, 4>{4, 3, 2, 1}));
}

TEST(CoreByteUtils, IndexAndSwaps) {
  const char* s = "KVLB.cam";
  EXPECT_EQ(sindex(s, '.'), s + 4);
  EXPECT_EQ(sindex(s, 'K'), s);
  EXPECT_EQ(sindex(s, 'z'), s + 8);  // the terminator
  EXPECT_EQ(sindex(s, '\0'), s + 8);

  EXPECT_EQ(BWSwap(0x1234), 0x3412);
  EXPECT_EQ(BLSwap(0x12345678u), 0x78563412u);
  EXPECT_EQ(BLSwap(BLSwap(0xCAFEF00Du)), 0xCAFEF00Du);
}

}  // namespace
