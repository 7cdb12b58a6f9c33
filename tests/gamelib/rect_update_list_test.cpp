/*
 * Tests the per-page lists of screen rectangles that need redrawing. The lists, their limiting
 * area and their origin are global state, so the fixture resets all of it before and after each
 * test. Tests feed rectangles in through URAdd, which clips, merges, trims or appends them, and
 * read the outcome back through Page. The hand-worked cases fix the exact stored rectangles and
 * their order, and a randomized test at the end checks that no added pixel inside the area is
 * lost.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "gamelib/gfx/update_rectangles.h"

// Found by argument lookup, so they live beside RECT in the global namespace.
static bool operator==(const RECT& a, const RECT& b) {
  // Lets EXPECT_EQ compare whole std::vector<RECT> pages, element by element and in order.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GoogleTest uses this to print the rectangles of a failed comparison as edges instead of raw
// bytes.
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

class UpdateRectangles : public ::testing::Test {
 protected:
  void SetUp() override { Reset(0, 0, 640, 480, 0, 0); }
  void TearDown() override { Reset(0, 0, 640, 480, 0, 0); }

  // Sets the area (left, top, right, bottom) and the origin, then empties each page, so that no
  // rectangle recorded under an earlier area survives.
  static void Reset(int l, int t, int r, int b, int ox, int oy) {
    URSetMax(l, t, r, b);
    URSetOrigin(ox, oy);
    for (int p = 0; p < kURPageCount; ++p) URClear(p);
  }

  // Copies a page out in stored order, so the tests that use it also pin down which slot a
  // rectangle lands in.
  static std::vector<RECT> Page(int page) {
    std::vector<RECT> out;
    for (int i = 0; i < URCount(page); ++i) {
      RECT r = {};
      URGetRect(i, page, &r);
      out.push_back(r);
    }
    return out;
  }
};

// Overlap is weighed against the area of either rectangle. {0, 0, 100, 100} and {50, 0, 150, 100}
// share 5000 of 10000 pixels, exactly half, and merge; with {90, 0, 200, 100} only 1000 are
// shared, so the newcomer's left edge moves from 90 to 100 instead. In the chained case {50, 0,
// 250, 100} first joins the left rectangle as {0, 0, 250, 100}, which then covers half of {200, 0,
// 300, 100} and absorbs it too.
TEST_F(UpdateRectangles, AdditionsMergeTrimOrAppend) {
  struct Case {
    const char* what;
    std::vector<RECT> added;
    std::vector<RECT> page;
  } cases[] = {
      {"half of either area overlapped: merge", {{0, 0, 100, 100}, {50, 0, 150, 100}}, {{0, 0, 150, 100}}},
      {"small overlap, left corners inside: trim left",
       {{0, 0, 100, 100}, {90, 0, 200, 100}},
       {{0, 0, 100, 100}, {100, 0, 200, 100}}},
      {"small rectangle inside a big one merges away", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
      {"shared edge touches but does not merge",
       {{0, 0, 10, 10}, {10, 0, 20, 10}},
       {{0, 0, 10, 10}, {10, 0, 20, 10}}},
      {"top corners inside: trim top",
       {{0, 0, 100, 100}, {0, 90, 100, 200}},
       {{0, 0, 100, 100}, {0, 100, 100, 200}}},
      {"right corners inside: trim right",
       {{100, 0, 200, 100}, {0, 0, 110, 100}},
       {{100, 0, 200, 100}, {0, 0, 100, 100}}},
      {"bottom corners inside: trim bottom",
       {{0, 100, 100, 200}, {0, 0, 100, 110}},
       {{0, 100, 100, 200}, {0, 0, 100, 100}}},
      {"a merge that reaches a third rectangle merges again",
       {{0, 0, 100, 100}, {200, 0, 300, 100}, {50, 0, 250, 100}},
       {{0, 0, 300, 100}}},
      {"apart rectangles are kept apart", {{0, 0, 10, 10}, {300, 300, 310, 310}}, {{0, 0, 10, 10}, {300, 300, 310, 310}}},
      {"outside the area is ignored", {{700, 0, 800, 10}, {0, -50, 10, -1}}, {}},
      {"partly outside is clipped", {{600, 400, 700, 500}}, {{600, 400, 640, 480}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share page 0, so each must start from an empty list.
    URClear(0);
    for (const RECT& r : c.added) URAdd(&r, 0);
    EXPECT_EQ(Page(0), c.page);
  }
}

TEST_F(UpdateRectangles, NullAddsTheWholeArea) {
  URAdd(nullptr, 0);
  EXPECT_EQ(Page(0), (std::vector<RECT>{{0, 0, 640, 480}}));
  const RECT small = {5, 5, 10, 10};
  // Lies wholly inside the stored area, so it merges away without changing it.
  URAdd(&small, 0);
  EXPECT_EQ(Page(0), (std::vector<RECT>{{0, 0, 640, 480}}));
}

TEST_F(UpdateRectangles, AFullPageCollapsesIntoTheWholeArea) {
  std::vector<RECT> spread;
  for (int i = 0; i < kURPageSize; ++i) {
    // Lays out a grid of five columns with 90 pixels between neighbours, so nothing merges: i = 7
    // gives column 2, row 1 and {200, 100, 210, 110}.
    const RECT r = {(i % 5) * 100, (i / 5) * 100, (i % 5) * 100 + 10, (i / 5) * 100 + 10};
    URAdd(&r, 0);
    spread.push_back(r);
  }
  // The collapse below means something only if the page is really full and still holds each
  // rectangle unchanged.
  ASSERT_EQ(Page(0), spread);
  // Even an addition that would merge with a stored rectangle collapses a full page.
  const RECT merging = {0, 0, 10, 10};
  URAdd(&merging, 0);
  EXPECT_EQ(Page(0), (std::vector<RECT>{{0, 0, 640, 480}}));
}

TEST_F(UpdateRectangles, OriginAndAreaMapCallerCoordinatesToTheScreen) {
  Reset(100, 50, 420, 290, 10, 20);
  // The area seen in caller coordinates: subtract its corner (100, 50) and add the origin (10,
  // 20), so right is 420 - 100 + 10 = 330 and bottom is 290 - 50 + 20 = 260.
  EXPECT_EQ(_URMaxO, (RECT{10, 20, 330, 260}));
  const RECT r = {10, 20, 30, 40};
  URAdd(&r, 0);
  const RECT spill = {300, 250, 400, 400};  // partly beyond the area's far corner
  URAdd(&spill, 0);
  const RECT before = {0, 0, 9, 19};  // entirely before the origin
  URAdd(&before, 0);
  // Going to the screen adds 90 to x and 30 to y. {10, 20, 30, 40} becomes {100, 50, 120, 70}; the
  // second starts at (390, 280) and is clipped to (420, 290); the third ends at (99, 49), before
  // the area begins, and is dropped.
  EXPECT_EQ(Page(0), (std::vector<RECT>{{100, 50, 120, 70}, {390, 280, 420, 290}}));
  URClear(0);
  URAdd(nullptr, 0);
  EXPECT_EQ(Page(0), (std::vector<RECT>{{100, 50, 420, 290}}));
}

TEST_F(UpdateRectangles, PagesAreIndependentAndBadIndicesAreHarmless) {
  const RECT a = {0, 0, 10, 10};
  const RECT b = {20, 20, 30, 30};
  URAdd(&a, 0);
  URAdd(&b, 1);
  URAdd(&b, 2);
  URAdd(&b, -1);
  EXPECT_EQ(Page(0), std::vector<RECT>{a});
  EXPECT_EQ(Page(1), std::vector<RECT>{b});
  EXPECT_EQ(URCount(2), 0);

  RECT out = {1, 2, 3, 4};
  URGetRect(1, 0, &out);
  URGetRect(-1, 0, &out);
  URGetRect(0, 5, &out);
  // None of the three reads named a stored rectangle, so the caller's rectangle keeps its old
  // values.
  EXPECT_EQ(out, (RECT{1, 2, 3, 4}));

  URClear(1);
  EXPECT_EQ(URCount(1), 0);
  EXPECT_EQ(URCount(0), 1);
}

TEST_F(UpdateRectangles, ScrollDropsWhatLeavesAndClipsTheRest) {
  const RECT a = {0, 0, 50, 50};
  const RECT b = {200, 0, 260, 50};
  const RECT c = {600, 0, 630, 50};
  URAdd(&a, 0);
  URAdd(&b, 0);
  URAdd(&c, 0);
  // The result is the number of rectangles left on the page. Moving a by -100 puts it at x -100 to
  // -50, outside the area.
  EXPECT_EQ(URScroll(0, -100, 10), 2);
  // a leaves the area; the last rectangle takes its slot.
  EXPECT_EQ(Page(0), (std::vector<RECT>{{500, 10, 530, 60}, {100, 10, 160, 60}}));
  EXPECT_EQ(URScroll(0, 0, 450), 2);
  EXPECT_EQ(Page(0), (std::vector<RECT>{{500, 460, 530, 480}, {100, 460, 160, 480}}));
  // 460 + INT32_MAX does not fit in 32 bits. The rectangles must count as gone, not wrap round to
  // a position that looks valid.
  EXPECT_EQ(URScroll(0, 0, INT32_MAX), 0);
}

// Whatever the order of additions, the page stays within its limits and the stored
// rectangles cover every pixel that was added.
TEST_F(UpdateRectangles, StoredRectanglesAlwaysCoverEveryAddition) {
  // A small area keeps the pixel maps cheap and makes overlaps frequent.
  constexpr int W = 64, H = 48;
  // The fixed seed repeats the same sequence on each run, so a reported round can be reproduced.
  std::mt19937 gen(12345);
  for (int round = 0; round < 300; ++round) {
    Reset(0, 0, W, H, 0, 0);
    std::vector<unsigned char> wanted(W * H, 0);
    const int additions = 1 + static_cast<int>(gen() % 30);
    for (int k = 0; k < additions; ++k) {
      RECT r;
      // Left runs from -10 to 73 and width from 0 to 29, so the additions include empty rectangles
      // and ones partly or wholly outside the area.
      r.left = static_cast<int>(gen() % (W + 20)) - 10;
      r.top = static_cast<int>(gen() % (H + 20)) - 10;
      r.right = r.left + static_cast<int>(gen() % 30);
      r.bottom = r.top + static_cast<int>(gen() % 30);
      URAdd(&r, 0);
      for (int y = std::max(r.top, 0); y < std::min(r.bottom, H); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, W); ++x) wanted[y * W + x] = 1;

      ASSERT_LE(URCount(0), kURPageSize);
      // Rebuilt after each addition, because a merge or a collapse can rewrite rectangles stored
      // earlier; wanted keeps growing for the whole round.
      std::vector<unsigned char> covered(W * H, 0);
      for (const RECT& s : Page(0)) {
        ASSERT_GE(s.left, 0);
        ASSERT_GE(s.top, 0);
        ASSERT_LE(s.right, W);
        ASSERT_LE(s.bottom, H);
        for (int y = s.top; y < s.bottom; ++y)
          for (int x = s.left; x < s.right; ++x) covered[y * W + x] = 1;
      }
      // The check goes one way only. A merged rectangle is the box around its parts, so it may
      // cover pixels that nobody asked for.
      for (int i = 0; i < W * H; ++i)
        ASSERT_TRUE(!wanted[i] || covered[i]) << "round " << round << " pixel " << i % W << "," << i / W;
    }
  }
}

}  // namespace
