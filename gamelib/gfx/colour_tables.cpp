/*
 * Converts colours between RGB and HSV and fills lookup tables for 16-bit pixels, for value
 * changes and for scaled channel differences. A pixel can become a packed HSV word through
 * gRGB_HSVTable16, have its 6-bit value field replaced through a darkness or lightness table, and
 * return through gHSV_RGBTable16. The remaining tables live in allocated blocks, and a null
 * pointer means that a block is still to be made. Freeing sets those pointers back to null, so a
 * later set-up call allocates again.
 */
#include "gamelib/gfx/colour_tables.h"

#include <cmath>

#include "gamelib/core/memory_handles.h"

uint16_t gRGB_HSVTable16[65536];
uint16_t gHSV_RGBTable16[65536];

uint16_t* g816LargeDarknessPercentTables[8];
uint16_t* g816LargeLightnessPercentTables[8];
uint16_t* g816SmallEffectPercentTables[8];

uint8_t* pt8PercentTableBase = nullptr;
uint16_t* pt16PercentTableBase = nullptr;
uint8_t* pt8PercentTable = nullptr;
uint16_t* pt16PercentTable = nullptr;

namespace {

int32_t Trunc255(double x) { return static_cast<int32_t>(x * 255.0); }

// A block of `tables` value tables, or null.
uint16_t* AllocValueTables(int32_t tables) {
  return static_cast<uint16_t*>(AllocMPPtr(tables * kValueTableEntries * static_cast<int32_t>(sizeof(uint16_t))));
}

// A percent from 0 to 100 keeps each entry within the 6-bit value field: at 50, value 63 becomes
// 31.
void FillDarkness(uint16_t* table, int32_t percent) {
  for (int32_t v = 0; v < kValueTableEntries; ++v) table[v] = static_cast<uint16_t>(v * percent / 100);
}

// Adds a fixed step rather than scaling, so black is lightened too. At 50 percent the step is 16:
// value 40 becomes 56, and 50 would reach 66 but stops at 63, since a larger number would spill
// into the saturation bits.
void FillLightness(uint16_t* table, int32_t percent) {
  const int32_t add = 32 * percent / 100;
  for (int32_t v = 0; v < kValueTableEntries; ++v) table[v] = static_cast<uint16_t>(v + add > 63 ? 63 : v + add);
}

// The blocks are allocated once; the first table of each kind is the block's start.
int32_t BuildTables(uint16_t** tables, int32_t count, int32_t start, int32_t step, bool lighten) {
  if (tables[0] == nullptr) {
    uint16_t* block = AllocValueTables(count);
    if (block == nullptr) return 0;
    for (int32_t k = 0; k < count; ++k) tables[k] = block + k * kValueTableEntries;
  }
  // The fill runs on every call, even when the block exists, so a new start and step change the
  // tables in place and pointers to them stay valid. With start 90 and step -10, table 3 gets 60
  // percent.
  for (int32_t k = 0; k < count; ++k) {
    if (lighten) {
      FillLightness(tables[k], start + step * k);
    } else {
      FillDarkness(tables[k], start + step * k);
    }
  }
  return 1;
}

// Addresses are compared as integers because ordering pointers into unrelated blocks has no
// defined result. The size is in bytes, and the end is exclusive.
bool PointsInto(const void* p, const void* block, int32_t bytes) {
  if (p == nullptr || block == nullptr) return false;
  const auto at = reinterpret_cast<uintptr_t>(p);
  const auto start = reinterpret_cast<uintptr_t>(block);
  return at >= start && at < start + static_cast<uintptr_t>(bytes);
}

// Entry 0 is the start of the shared block, so one release covers all the tables; the other
// entries must not be freed themselves.
void FreeTables(uint16_t** tables, int32_t count) {
  DeallocMPPtr(tables[0]);
  for (int32_t k = 0; k < count; ++k) tables[k] = nullptr;
}

}  // namespace

void RGBToHSV(double r, double g, double b, int32_t* ih, int32_t* is, int32_t* iv) {
  const double max = std::fmax(r, std::fmax(g, b));
  const double min = std::fmin(r, std::fmin(g, b));
  *iv = Trunc255(max);
  const double s = max != 0.0 ? (max - min) / max : 0.0;
  *is = Trunc255(s);
  // Greys, black and near-greys whose saturation truncates to 0 leave here with hue 0. This also
  // keeps d from being zero in the divisions below.
  if (*is == 0) {
    *ih = 0;
    return;
  }
  const double d = max - min;
  double hue;
  // The largest channel picks the base of the hue: 0 for red, 2 for green, 4 for blue, in sixths
  // of the circle. For r 1, g 0, b 0.5 the hue is -0.5 sixths, which is stored as -21.
  if (r == max) {
    hue = (g - b) / d;
  } else if (g == max) {
    hue = 2.0 + (b - r) / d;
  } else {
    hue = 4.0 + (r - g) / d;
  }
  *ih = Trunc255(hue / 6.0);
}

void HSVToRGB(double h, double s, double v, int32_t* ir, int32_t* ig, int32_t* ib) {
  if (s == 0.0) {
    *ir = *ig = *ib = Trunc255(v);
    return;
  }
  // Hue 1 is the same colour as hue 0; left alone it would become sector 6 and reach the default
  // case, which writes nothing.
  if (h == 1.0) h = 0.0;
  h *= 6.0;
  // The whole part selects one of six sectors and f is the position inside it. Hue 0.5 gives
  // sector 3 with f 0, so q equals v and the result is p, v, v, a cyan.
  const double i = std::floor(h);
  const double f = h - i;
  const double p = v * (1.0 - s);
  const double q = v * (1.0 - s * f);
  const double t = v * (1.0 - s * (1.0 - f));
  double r, g, b;
  switch (static_cast<int32_t>(i)) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: return;
  }
  *ir = Trunc255(r);
  *ig = Trunc255(g);
  *ib = Trunc255(b);
}

void Build16BitColorSpaceTables(int32_t pixFormat) {
  const bool is555 = pixFormat == 2;
  const int32_t greenLevels = is555 ? 32 : 64;
  const int32_t redShift = is555 ? 10 : 11;
  const double greenScale = is555 ? 8.0 : 4.0;
  for (int32_t i = 0; i < 65536; ++i) gRGB_HSVTable16[i] = 0;  // 5-5-5 leaves the top half 0
  for (int32_t red = 0; red < 32; ++red) {
    for (int32_t green = 0; green < greenLevels; ++green) {
      for (int32_t blue = 0; blue < 32; ++blue) {
        int32_t h = 0, s = 0, v = 0;
        // Dividing by 256 keeps full channels just below 1: white in 5-5-5 is 0.96875, which
        // becomes 247 and a value field of 61, not 63.
        RGBToHSV(red * 8 / 256.0, green * greenScale / 256.0, blue * 8 / 256.0, &h, &s, &v);
        // Arithmetic shifts: a negative hue wraps within the 5-bit hue field.
        const int32_t word = ((h >> 3) << 11) | ((s >> 3) << 6) | (v >> 2);
        // The cast drops the sign bits above the hue field: hue -21 shifts to -3 and is kept as
        // 29, near the red end of the circle.
        gRGB_HSVTable16[(red << redShift) | (green << 5) | blue] = static_cast<uint16_t>(word);
      }
    }
  }
  for (int32_t hue = 0; hue < 32; ++hue) {
    for (int32_t sat = 0; sat < 32; ++sat) {
      for (int32_t value = 0; value < 64; ++value) {
        int32_t r = 0, g = 0, b = 0;
        // The largest hue here is 31 * 8 / 256, or 0.96875, so the sector stays within 0 to 5 and
        // the outputs are set for each entry.
        HSVToRGB(hue * 8 / 256.0, sat * 8 / 256.0, value * 4 / 256.0, &r, &g, &b);
        const int32_t pixel = is555 ? ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                                    : ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        gHSV_RGBTable16[(hue << 11) | (sat << 6) | value] = static_cast<uint16_t>(pixel);
      }
    }
  }
}

int32_t InitTransparencyPercentages() {
  if (pt8PercentTableBase == nullptr) {
    auto* base = static_cast<uint8_t*>(AllocMPPtr(kPercentTableCount * kPercentTableEntries));
    if (base == nullptr) return 0;
    for (int32_t k = 0; k < kPercentTableCount; ++k) {
      uint8_t* t = base + k * kPercentTableEntries;
      const int32_t p = 10 * (k + 1);
      for (int32_t i = 0; i < 256; ++i) {
        t[i] = static_cast<uint8_t>(i * p / 100);
        // The upper half holds negative results as bytes modulo 256. In the 50 % table entry 411
        // is -50, stored as 206; adding 206 in 8 bits subtracts 50.
        t[511 - i] = static_cast<uint8_t>(-i * p / 100);
      }
    }
    pt8PercentTableBase = base;
  }
  // If this block cannot be allocated, the 8-bit one stays, and a later call retries only this
  // part.
  if (pt16PercentTableBase == nullptr) {
    auto* base = static_cast<uint16_t*>(
        AllocMPPtr(kPercentTableCount * kPercentTableEntries * static_cast<int32_t>(sizeof(uint16_t))));
    if (base == nullptr) return 0;
    // The bytes are widened without a sign, so -50 remains 206 here and does not become 65486.
    for (int32_t i = 0; i < kPercentTableCount * kPercentTableEntries; ++i) base[i] = pt8PercentTableBase[i];
    pt16PercentTableBase = base;
    pt16PercentTable = base + kDefault16PercentTable * kPercentTableEntries;
  }
  return 1;
}

int32_t Init16BitLargeDarknessTable(int32_t start, int32_t step) {
  return BuildTables(g816LargeDarknessPercentTables, 8, start, step, false);
}

int32_t Init16BitSmallDarknessTable(int32_t start, int32_t step) {
  return BuildTables(g816SmallEffectPercentTables, 4, start, step, false);
}

int32_t Init16BitLargeLightnessTable(int32_t start, int32_t step) {
  return BuildTables(g816LargeLightnessPercentTables, 8, start, step, true);
}

// Starting at entry 4 gives the lightness tables a block of their own, so the two small sets can
// be built in either order.
int32_t Init16BitSmallLightnessTable(int32_t start, int32_t step) {
  return BuildTables(g816SmallEffectPercentTables + 4, 4, start, step, true);
}

void FreeColorEffectTables() {
  // A current table that points into a freed block goes with it.
  if (PointsInto(pt8PercentTable, pt8PercentTableBase, kPercentTableCount * kPercentTableEntries))
    pt8PercentTable = nullptr;
  // The current pointers are tested before the blocks go, while the bases are still known. The
  // factor 2 turns entries into bytes.
  if (PointsInto(pt16PercentTable, pt16PercentTableBase, kPercentTableCount * kPercentTableEntries * 2))
    pt16PercentTable = nullptr;
  DeallocMPPtr(pt8PercentTableBase);
  DeallocMPPtr(pt16PercentTableBase);
  pt8PercentTableBase = nullptr;
  pt16PercentTableBase = nullptr;
  FreeTables(g816LargeDarknessPercentTables, 8);
  FreeTables(g816LargeLightnessPercentTables, 8);
  FreeTables(g816SmallEffectPercentTables, 4);
  FreeTables(g816SmallEffectPercentTables + 4, 4);
}
