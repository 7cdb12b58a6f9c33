/*
 * Checks the lookup tables behind 16-bit colour effects: conversion between RGB and HSV, signed
 * percentage shares, darkening and lightening steps, and whole-pixel conversion in both
 * directions. The tables are globals that the Init and Build calls fill. The fixture builds the
 * percentage tables before a test and calls ShutDownKVBlitter after it, while the conversion and
 * colour space tests run without it. The colour space test rebuilds one shared pair of tables per
 * pixel format, so it has to read them before the next build.
 */
#include <gtest/gtest.h>

#include "gamelib/core/crc32.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/colour_tables.h"

namespace {

// Signed fields let a negative hue show. The HSVToRGB test reuses the type for red, green and blue
// in that order.
struct HSV {
  int32_t h, s, v;
  bool operator==(const HSV&) const = default;
};

std::ostream& operator<<(std::ostream& os, const HSV& c) { return os << "(" << c.h << ", " << c.s << ", " << c.v << ")"; }

TEST(GfxColourTables, RGBToHSVTruncatesAndLeavesTheHueUnwrapped) {
  struct Case {
    double r, g, b;
    HSV want;
  } cases[] = {
      {1, 0, 1, {-42, 255, 255}},  // magenta-leaning red: negative hue
      {0, 0, 0, {0, 0, 0}},
      {1, 0, 0, {0, 255, 255}},
      {0, 1, 0, {85, 255, 255}},
      {0, 0, 1, {170, 255, 255}},
      {0.5, 0.5, 0.5, {0, 0, 127}},
      {1, 1, 0.998, {0, 0, 255}},  // saturation truncates to 0: no hue
      {0.5, 0.25, 0, {21, 255, 127}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << ", " << c.g << ", " << c.b);
    // No expected result contains -1, so an output that is never written fails the comparison.
    HSV got = {-1, -1, -1};
    RGBToHSV(c.r, c.g, c.b, &got.h, &got.s, &got.v);
    EXPECT_EQ(got, c.want);
  }
}

TEST(GfxColourTables, HSVToRGBBySector) {
  struct Case {
    double h, s, v;
    HSV want;  // red, green, blue
  } cases[] = {
      {0.3, 0, 0.5, {127, 127, 127}},
      {0, 1, 1, {255, 0, 0}},
      {1, 1, 1, {255, 0, 0}},  // a hue of 1 is 0
      {2.5 / 6, 1, 1, {0, 255, 127}},
      {4.5 / 6, 1, 1, {127, 0, 255}},
      {0.5 / 6, 1, 1, {255, 127, 0}},
      {5.5 / 6, 0.5, 1, {255, 127, 191}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ", " << c.s << ", " << c.v);
    HSV got = {-1, -1, -1};
    HSVToRGB(c.h, c.s, c.v, &got.h, &got.s, &got.v);
    EXPECT_EQ(got, c.want);
  }
  // Outside the six sectors the outputs are left as they were.
  HSV untouched = {7, 8, 9};
  HSVToRGB(1.5, 1, 1, &untouched.h, &untouched.s, &untouched.v);
  EXPECT_EQ(untouched, (HSV{7, 8, 9}));
}

class GfxColourTablesBuilt : public testing::Test {
 protected:
  // The percentage tables come first; the darkness and lightness tables are built by the tests
  // that need them.
  void SetUp() override { ASSERT_EQ(InitTransparencyPercentages(), 1); }
  void TearDown() override { ShutDownKVBlitter(); }
};

TEST_F(GfxColourTablesBuilt, PercentageTablesHoldSignedShares) {
  const uint8_t* t10 = pt8PercentTableBase;
  EXPECT_EQ(t10[255], 25);
  EXPECT_EQ(t10[256], 231);  // -25 as a byte
  EXPECT_EQ(t10[511], 0);
  EXPECT_EQ(t10[0], 0);
  // Table n starts n * kPercentTableEntries in and holds (n + 1) * 10 percent, so offset 8 is 90 %
  // and offset 4 is 50 %. Entries from 256 up hold the negative shares, stored as bytes.
  const uint8_t* t90 = pt8PercentTableBase + 8 * kPercentTableEntries;
  EXPECT_EQ(t90[100], 90);
  EXPECT_EQ(t90[411], static_cast<uint8_t>(-90));
  // The 16-bit tables hold the same bytes as words; the current one starts at 50 %.
  for (int i = 0; i < kPercentTableCount * kPercentTableEntries; ++i)
    ASSERT_EQ(pt16PercentTableBase[i], pt8PercentTableBase[i]) << i;
  EXPECT_EQ(pt16PercentTable, pt16PercentTableBase + 4 * kPercentTableEntries);
  EXPECT_EQ(pt16PercentTable[200], 100);
}

TEST_F(GfxColourTablesBuilt, DarknessAndLightnessTables) {
  ASSERT_EQ(Init16BitLargeDarknessTable(50, 6), 1);
  ASSERT_EQ(Init16BitSmallDarknessTable(50, 12), 1);
  ASSERT_EQ(Init16BitLargeLightnessTable(10, 6), 1);
  ASSERT_EQ(Init16BitSmallLightnessTable(30, 12), 1);
  // Table k keeps start + k * step percent of a level: 50 + 7 * 6 = 92 for the last.
  const int largeDarkPercent[8] = {50, 56, 62, 68, 74, 80, 86, 92};
  // The amount added is (start + k * step) percent of 32, truncated: for k = 3, 28 % of 32 is
  // 8.96, giving 8. Sums stop at 63, the top of a 6-bit level.
  const int largeLightAdd[8] = {3, 5, 7, 8, 10, 12, 14, 16};
  const int smallDarkPercent[4] = {50, 62, 74, 86};
  const int smallLightAdd[4] = {9, 13, 17, 21};
  for (int v = 0; v < 64; ++v) {
    for (int k = 0; k < 8; ++k) {
      ASSERT_EQ(g816LargeDarknessPercentTables[k][v], v * largeDarkPercent[k] / 100) << k << " " << v;
      ASSERT_EQ(g816LargeLightnessPercentTables[k][v], std::min(63, v + largeLightAdd[k])) << k << " " << v;
    }
    // Both small effects share one array: darkness in tables 0 to 3, lightness in 4 to 7.
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(g816SmallEffectPercentTables[k][v], v * smallDarkPercent[k] / 100) << k << " " << v;
      ASSERT_EQ(g816SmallEffectPercentTables[4 + k][v], std::min(63, v + smallLightAdd[k])) << k << " " << v;
    }
  }
  EXPECT_EQ(g816LargeLightnessPercentTables[7][60], 63);
  // A second build reuses the blocks.
  uint16_t* block = g816LargeDarknessPercentTables[0];
  ASSERT_EQ(Init16BitLargeDarknessTable(40, 1), 1);
  EXPECT_EQ(g816LargeDarknessPercentTables[0], block);
  // The new contents prove the reused block was refilled: 40 + 7 * 1 = 47 percent, and 50 * 47 /
  // 100 = 23.
  EXPECT_EQ(g816LargeDarknessPercentTables[7][50], 50 * 47 / 100);
}

TEST_F(GfxColourTablesBuilt, ShutdownDropsTheTablesAndTheCurrentOnes) {
  ASSERT_EQ(Init16BitLargeDarknessTable(50, 6), 1);
  // TearDown shuts down a second time, so the call must also work once the tables are gone.
  ShutDownKVBlitter();
  EXPECT_EQ(pt8PercentTableBase, nullptr);
  EXPECT_EQ(pt16PercentTableBase, nullptr);
  EXPECT_EQ(pt16PercentTable, nullptr);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(g816LargeDarknessPercentTables[k], nullptr);
}

uint32_t Crc(const uint16_t* table) { return CalculateBufferCRC(table, 65536 * sizeof(uint16_t)); }

TEST(GfxColourTables, ColourSpaceTables) {
  for (int32_t format : {2, 3}) {
    SCOPED_TRACE(format);
    Build16BitColorSpaceTables(format);
    const bool is555 = format == 2;
    const int greenBits = is555 ? 5 : 6;
    // Red sits above green and blue, at bit 10 in 5-5-5 and bit 11 in 5-6-5.
    const auto pixel = [&](int r, int g, int b) { return (r << (5 + greenBits)) | (g << 5) | b; };

    // Greys have no hue and no saturation, and come back grey.
    for (int level : {0, 9, 31}) {
      // The HSV word has hue in the top 5 bits, saturation in the next 5 and value in the low 6.
      // Green is doubled in 5-6-5 because its field has one more bit.
      const uint16_t w = gRGB_HSVTable16[pixel(level, is555 ? level : 2 * level, level)];
      EXPECT_EQ(w >> 6, 0) << level;
      // A 5-bit level is scaled by 8, then by 255 / 256, and loses two bits: 31 gives 248, 247,
      // then 61.
      EXPECT_EQ(w & 63, level * 8 * 255 / 256 >> 2) << level;
      const int rgb = gHSV_RGBTable16[w];
      EXPECT_EQ(rgb >> (5 + greenBits), rgb & 31) << level;
    }
    // Magenta-leaning red has a negative hue, which wraps within the hue field: -42 >> 3 = -6.
    EXPECT_EQ(gRGB_HSVTable16[pixel(31, 0, 31)] >> 11, 32 - 6);
    // Pure red: hue 0, full saturation, value 247 >> 2.
    EXPECT_EQ(gRGB_HSVTable16[pixel(31, 0, 0)], (31 << 6) | 61);
    // A 5-5-5 pixel leaves bit 15 clear, so the upper half of the table matches no pixel and stays
    // zero.
    if (is555) {
      for (int i = 0x8000; i < 0x10000; ++i) ASSERT_EQ(gRGB_HSVTable16[i], 0) << i;
    }
  }
  // Both pairs pinned, so that a change to the conversion shows.
  Build16BitColorSpaceTables(2);
  // Each build overwrites the same two tables, so the checksums must be taken before the other
  // format is built.
  EXPECT_EQ(Crc(gRGB_HSVTable16), 2063817142u);
  EXPECT_EQ(Crc(gHSV_RGBTable16), 2362935467u);
  Build16BitColorSpaceTables(3);
  EXPECT_EQ(Crc(gRGB_HSVTable16), 1954961712u);
  EXPECT_EQ(Crc(gHSV_RGBTable16), 2446063124u);
}

}  // namespace
