#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/colour_tables.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// A memory port of the given depth and format, active and cleared, with the draw clip on it.
class Primitives : public testing::Test {
 protected:
  void SetUp() override {
    savedDepth = glUsePixDepth;
    savedFormat = glUsePixFormat;
    ShutDownKVBlitter();
  }
  void TearDown() override {
    ActivateOffport(nullptr);
    DisposeOffport(&port);
    ShutDownKVBlitter();
    glUsePixDepth = savedDepth;
    glUsePixFormat = savedFormat;
  }

  void Open(int depth, int16_t format, int w = 32, int h = 24) {
    glUsePixDepth = depth;
    glUsePixFormat = format;
    InitKVBlitter(depth);
    ASSERT_EQ(AllocateMemoryOffport(&port, w, h, depth), 1);
    port.pixFormat = format;
    std::memset(port.base, 0, static_cast<size_t>(port.rowBytes * port.height));
    ASSERT_EQ(ActivateOffport(&port), 1);
    SetDClip(&port.clipRect);
  }

  uint32_t At(int x, int y) const {
    const uint8_t* p = port.base + y * port.rowBytes + x * ((port.depth + 7) / 8);
    return port.depth == 8 ? p[0] : static_cast<uint32_t>(p[0] | p[1] << 8);
  }
  void Put(int x, int y, uint32_t v) {
    uint8_t* p = port.base + y * port.rowBytes + x * ((port.depth + 7) / 8);
    p[0] = static_cast<uint8_t>(v);
    if (port.depth == 16) p[1] = static_cast<uint8_t>(v >> 8);
  }
  Points Set() const {
    Points out;
    for (int y = 0; y < port.height; ++y)
      for (int x = 0; x < port.width; ++x)
        if (At(x, y) != 0) out.insert({x, y});
    return out;
  }
  std::vector<uint8_t> Bytes() const { return {port.base, port.base + port.rowBytes * port.height}; }
  void Clear() { std::memset(port.base, 0, static_cast<size_t>(port.rowBytes * port.height)); }

  Offport port = {};
  int32_t savedDepth = 0, savedFormat = 0;
};

TEST_F(Primitives, RectanglesFillWithinTheClipAndThePort) {
  Open(8, PIXFORMAT_INDEXED8);
  const RECT clip = {4, 4, 20, 12};
  SetDClip(&clip);
  DRect(0, 0, 4, 30, 9);  // right edge on the clip's left edge
  DRect(0, 0, 30, 4, 9);  // bottom edge on the clip's top edge
  EXPECT_TRUE(Set().empty());

  DRect(-100, -100, 100, 100, 7);
  Points want;
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 20; ++x) want.insert({x, y});
  EXPECT_EQ(Set(), want);
  EXPECT_EQ(At(4, 4), 7u);

  // A clip wider than the port does not let a rectangle write beyond it.
  Clear();
  const RECT wide = {-50, -50, 500, 500};
  SetDClip(&wide);
  DRect(-10, -10, 1000, 1000, 3);
  EXPECT_EQ(Set().size(), static_cast<size_t>(32 * 24));

  // Without an active port nothing is drawn.
  Clear();
  ActivateOffport(nullptr);
  DRect(0, 0, 10, 10, 5);
  ActivateOffport(&port);
  EXPECT_TRUE(Set().empty());
}

TEST_F(Primitives, ColoursArePixelValuesUnlessMarkedRGB) {
  Open(16, PIXFORMAT_565);
  DRect(0, 0, 3, 1, 0x80FF0000);  // pure red as RGB
  DRect(0, 1, 3, 2, 0x00FF0000);  // the same number as a pixel value: its low word
  DRect(0, 2, 3, 3, 0x1234);
  EXPECT_EQ(At(2, 0), 0xF800u);
  EXPECT_EQ(At(2, 1), 0x0000u);
  EXPECT_EQ(At(2, 2), 0x1234u);

  ActivateOffport(nullptr);
  DisposeOffport(&port);
  Open(8, PIXFORMAT_INDEXED8);
  MPHandle greys = CreateKVPalette(256, 0);
  SetOffportPalette(&port, greys);
  DRect(0, 0, 2, 1, 0x80101010);
  EXPECT_EQ(At(1, 0), 0x10u);
}

TEST_F(Primitives, FramesAreFourRectanglesInside) {
  Open(8, PIXFORMAT_INDEXED8);
  DFrameRect(3, 3, 4, 4, 1);
  EXPECT_EQ(Set(), (Points{{3, 3}}));

  Clear();
  DFrameRect(2, 5, 7, 9, 1);
  Points want;
  for (int x = 2; x < 7; ++x) want.insert({x, 5}), want.insert({x, 8});
  for (int y = 5; y < 9; ++y) want.insert({2, y}), want.insert({6, y});
  EXPECT_EQ(Set(), want);
}

TEST_F(Primitives, LineEdgeCases) {
  Open(8, PIXFORMAT_INDEXED8);
  struct Case {
    int x1, y1, x2, y2;
    Points want;
  } cases[] = {
      {0, 0, 3, 10, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {3, 9}, {3, 10}}},
      {0, 0, 10, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
      {5, 5, 5, 5, {{5, 5}}},
      {7, 9, 7, 4, {{7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}, {7, 9}}},
      {9, 2, 6, 2, {{6, 2}, {7, 2}, {8, 2}, {9, 2}}},
      {0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
    Clear();
    DLine(c.x1, c.y1, c.x2, c.y2, 1);
    EXPECT_EQ(Set(), c.want);
  }
}

// Any line: one pixel per step of its longer axis, both ends drawn, each pixel within half a
// pixel of the true line, and the same pixels whichever end comes first.
TEST_F(Primitives, LinesFollowTheTrueLine) {
  Open(8, PIXFORMAT_INDEXED8);
  std::mt19937 rng(77);
  for (int trial = 0; trial < 300; ++trial) {
    const int x1 = static_cast<int>(rng() % 32), y1 = static_cast<int>(rng() % 24);
    const int x2 = static_cast<int>(rng() % 32), y2 = static_cast<int>(rng() % 24);
    Clear();
    DLine(x1, y1, x2, y2, 1);
    const Points forward = Set();
    Clear();
    DLine(x2, y2, x1, y1, 1);
    ASSERT_EQ(Set(), forward) << trial;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    ASSERT_EQ(forward.size(), static_cast<size_t>(std::max(dx, dy) + 1)) << trial;
    ASSERT_TRUE(forward.count({x1, y1}) && forward.count({x2, y2})) << trial;
    for (const auto& [x, y] : forward) {
      // Distance along the minor axis from the ideal line, in pixels.
      const double off = dy > dx ? std::abs(x - (x1 + static_cast<double>(x2 - x1) * (y - y1) / (y2 - y1)))
                         : dx > 0 ? std::abs(y - (y1 + static_cast<double>(y2 - y1) * (x - x1) / (x2 - x1)))
                                  : 0.0;
      ASSERT_LE(off, 0.5 + 1e-9) << trial << " at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(Primitives, EffectsByDepth) {
  Open(8, PIXFORMAT_INDEXED8);
  DRect(0, 0, 32, 24, 5);
  const std::vector<uint8_t> grey = Bytes();
  DEffectRect(0, 0, 10, 10, 2, 0, 1);
  DEffectRect(0, 0, 10, 10, 2, 0, 3);
  EXPECT_EQ(Bytes(), grey);  // only the fill exists on 8 bits
  DEffectRect(1, 1, 3, 2, 0x1234, 0, 0);
  EXPECT_EQ(At(2, 1), 0x34u);
}

TEST_F(Primitives, SixteenBitEffectsAndTheirLimits) {
  for (int16_t format : {PIXFORMAT_555, PIXFORMAT_565}) {
    SCOPED_TRACE(format);
    Open(16, format);
    std::mt19937 rng(5);
    for (int y = 0; y < port.height; ++y)
      for (int x = 0; x < port.width; ++x) Put(x, y, rng() & (format == PIXFORMAT_555 ? 0x7FFF : 0xFFFF));
    const std::vector<uint8_t> start = Bytes();
    std::vector<uint16_t> before;
    for (int x = 0; x < 4; ++x) before.push_back(static_cast<uint16_t>(At(4 + x, 3)));

    // Levels and tables beyond the ends draw nothing.
    DEffectRect(4, 3, 8, 4, 8, 0, 1);
    DEffectRect(4, 3, 8, 4, 9, 0, 2);
    DEffectRect(4, 3, 8, 4, 9, 0x7FFF, 3);
    DEffectRect(4, 3, 8, 4, 0xFFFFFFFFu, 0x7FFF, 3);
    DEffectRect(4, 3, 8, 4, 1, 0, 4);
    EXPECT_EQ(Bytes(), start);

    DEffectRect(4, 3, 8, 4, 7, 0, 1);
    for (int x = 0; x < 4; ++x) {
      const uint16_t w = gRGB_HSVTable16[before[static_cast<size_t>(x)]];
      EXPECT_EQ(At(4 + x, 3), gHSV_RGBTable16[(w & 0xFFC0) | g816LargeDarknessPercentTables[7][w & 63]]);
    }

    // The blend picks percentage table value1 and the routine for the port's format: at 90 %
    // toward black a channel keeps a tenth of itself (modulo the table's wrap).
    DEffectRect(0, 10, 32, 11, 8, 0, 3);
    EXPECT_EQ(pt16PercentTable, pt16PercentTableBase + 8 * kPercentTableEntries);
    for (int x = 0; x < 32; ++x) {
      const uint32_t d = start[static_cast<size_t>(10 * port.rowBytes + 2 * x)] |
                         start[static_cast<size_t>(10 * port.rowBytes + 2 * x + 1)] << 8;
      const int greenBits = format == PIXFORMAT_555 ? 5 : 6;
      const uint32_t red = (d >> (5 + greenBits)) & 31, blue = d & 31;
      EXPECT_EQ((At(x, 10) >> (5 + greenBits)) & 31, (red * 90 / 100) & 31) << x;
      EXPECT_EQ(At(x, 10) & 31, (blue * 90 / 100) & 31) << x;
    }

    // An effect line touches exactly the pixels of the plain line.
    Clear();
    DLine(1, 20, 30, 14, 0x0001);
    const Points line = Set();
    Clear();
    DRect(0, 0, 32, 24, 0xFFFF);
    DEffectLine(1, 20, 30, 14, 0, 0, 0);  // a fill with 0
    Points unlit;
    for (int y = 0; y < port.height; ++y)
      for (int x = 0; x < port.width; ++x)
        if (At(x, y) == 0) unlit.insert({x, y});
    EXPECT_EQ(unlit, line);

    ActivateOffport(nullptr);
    DisposeOffport(&port);
    ShutDownKVBlitter();
  }
}

}  // namespace
