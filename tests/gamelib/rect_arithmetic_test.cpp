/*
 * Checks the rectangle helpers with small hand-worked cases, several kept in tables of inputs and
 * wanted results. Helpers that change a rectangle do so in place, so a table test works on a copy
 * and then compares all four edges through RectIs, which prints both rectangles on a mismatch. A
 * rectangle without width or without height counts as empty.
 */
#include <gtest/gtest.h>

#include "gamelib/gfx/rectangles.h"

namespace rect_arithmetic_test {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& got, const RECT& want) {
  if (Same(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.left << ", " << got.top << ", " << got.right
                                       << ", " << got.bottom << ") want (" << want.left << ", "
                                       << want.top << ", " << want.right << ", " << want.bottom << ")";
}

// The second rectangle grows to the box around both: {10, 10, 20, 20} added to {0, 0, 5, 5} keeps
// the smaller left and top and takes the larger right and bottom, giving {0, 0, 20, 20}.
TEST(RectArithmetic, AddWidensOrReplacesAnEmptyTarget) {
  struct Case {
    RECT r1, r2, want;
  } cases[] = {
      {{10, 10, 20, 20}, {0, 0, 5, 5}, {0, 0, 20, 20}},
      {{10, 10, 20, 20}, {0, 0, 0, 5}, {10, 10, 20, 20}},   // empty target becomes r1
      {{30, 30, 30, 30}, {0, 0, 5, 5}, {0, 0, 30, 30}},     // an empty r1 still stretches
      {{-5, 2, 3, 4}, {0, 0, 10, 10}, {-5, 0, 10, 10}},
  };
  for (auto& c : cases) {
    RECT r2 = c.r2;
    AddGLRect(&c.r1, &r2);
    EXPECT_TRUE(RectIs(r2, c.want));
  }
}

TEST(RectArithmetic, ClipNormalizeOffsetAndEmptiness) {
  RECT r = {0, 0, 100, 100};
  const RECT clip = {50, -10, 200, 60};
  // The overlap has the larger left and top and the smaller right and bottom: max(0, 50) = 50,
  // max(0, -10) = 0, min(100, 200) = 100, min(100, 60) = 60.
  EXPECT_EQ(ClipGLRect(&r, &clip), 1);
  EXPECT_TRUE(RectIs(r, {50, 0, 100, 60}));

  RECT apart = {0, 0, 10, 10};
  const RECT far = {20, 20, 30, 30};
  EXPECT_EQ(ClipGLRect(&apart, &far), 0);
  EXPECT_EQ(EmptyGLRect(&apart), 1);

  RECT edge = {0, 0, 10, 10};
  const RECT neighbour = {10, 0, 20, 10};
  // Left and right both end at 10, so the width is zero and the result is 0.
  EXPECT_EQ(ClipGLRect(&edge, &neighbour), 0) << "a shared edge is no area";

  RECT reversed = {30, 40, 10, 5};
  EXPECT_EQ(NormalizeGLRect(&reversed), &reversed);
  EXPECT_TRUE(RectIs(reversed, {10, 5, 30, 40}));

  // Works on the normalized {10, 5, 30, 40}: both x values lose 10 and both y values gain 5.
  OffsetGLRect(&reversed, -10, 5);
  EXPECT_TRUE(RectIs(reversed, {0, 10, 20, 45}));
  EXPECT_EQ(EmptyGLRect(&reversed), 0);
  const RECT line = {0, 0, 10, 0};
  EXPECT_EQ(EmptyGLRect(&line), 1);
}

TEST(RectArithmetic, SubtractPullsEdgesAwayFromTheFirstRectangle) {
  struct Case {
    RECT r1, r2, want;
    int empty;
  } cases[] = {
      // r1 above-left of r2 and overlapping: every edge of r2 is pulled, leaving it empty.
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {10, 10, 0, 0}, 1},
      // r1 entirely below r2: the precondition fails and r2 is unchanged.
      {{0, 30, 10, 40}, {0, 0, 10, 10}, {0, 0, 10, 10}, 0},
      // r1 entirely right of r2: likewise.
      {{30, 0, 40, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, 0},
  };
  for (auto& c : cases) {
    RECT r2 = c.r2;
    // The result tells whether r2 ended up empty. In the first row its left and top move to r1's
    // right and bottom, 10 and 10, and its right and bottom to r1's left and top, 0 and 0.
    EXPECT_EQ(SubtractGLRect(&c.r1, &r2), c.empty);
    EXPECT_TRUE(RectIs(r2, c.want));
  }
}

TEST(RectArithmetic, PointTestsDifferOnlyAtTheFarEdges) {
  // PtInGLRect leaves out the right and bottom edges and PtOnGLRect takes them in, so (30, 40) is
  // on the rectangle but not in it, while (31, 40) is neither.
  const RECT r = {10, 20, 30, 40};
  struct Case {
    int x, y, in, on;
  } cases[] = {
      {10, 20, 1, 1}, {29, 39, 1, 1}, {30, 40, 0, 1}, {30, 25, 0, 1},
      {15, 40, 0, 1}, {9, 25, 0, 0},  {31, 40, 0, 0}, {15, 41, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PtInGLRect(&r, c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_EQ(PtOnGLRect(&r, c.x, c.y), c.on) << c.x << "," << c.y;
  }
}

}  // namespace rect_arithmetic_test
