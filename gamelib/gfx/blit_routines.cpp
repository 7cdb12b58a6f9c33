// The blit routines behind the blitter tables, and the rectangle fill and effect routines.
// They draw from _dpoint, one row per step, each row _dincr bytes below the previous one.
// Pixels are read and written through memcpy so that odd source offsets (run-length data) and
// any row pitch are safe; the compiler turns these into plain loads and stores.
#include <cstring>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/colour_tables.h"

namespace {

constexpr uint8_t kClear = 255;   // never drawn by the transparent routines
constexpr uint8_t kShade = 254;   // shades the destination (8-bit effects 1 and 2)
constexpr uint8_t kShadow = 247;  // 247 and up: shadow levels of the 8-to-16 effects

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, sizeof(v)); }

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// A shadow value v of 247..255 selects level (v + 1) & 7.
inline int32_t ShadowLevel(uint8_t v) { return (v + 1) & 7; }

// The pixel's HSV value goes through the value table; hue and saturation stay.
inline uint16_t ThroughValueTable(uint16_t pixel, const uint16_t* table) {
  const uint16_t w = gRGB_HSVTable16[pixel];
  return gHSV_RGBTable16[(w & 0xFFC0) | (table[w & 63] & 63)];
}

// Per channel: source + T[(destination - source) mod 512], kept to the channel's width.
template <int GreenBits>
inline uint16_t Translucent(uint16_t s, uint16_t d, const uint16_t* t) {
  constexpr int kGreenShift = 5;
  constexpr int kRedShift = 5 + GreenBits;
  constexpr uint32_t kGreenMask = (1u << GreenBits) - 1;
  const uint32_t sr = (s >> kRedShift) & 31, sg = (s >> kGreenShift) & kGreenMask, sb = s & 31;
  const uint32_t dr = (d >> kRedShift) & 31, dg = (d >> kGreenShift) & kGreenMask, db = d & 31;
  const uint32_t r = (sr + t[(dr - sr) & 511]) & 31;
  const uint32_t g = (sg + t[(dg - sg) & 511]) & kGreenMask;
  const uint32_t b = (sb + t[(db - sb) & 511]) & 31;
  return static_cast<uint16_t>((r << kRedShift) | (g << kGreenShift) | b);
}

// Runs `row(src, dst)` over each row; src advances by srcRowBytes + skip.
template <typename Row>
inline void EachRow(const uint8_t* src, int32_t rows, int32_t srcRowBytes, int32_t skip, Row row) {
  uint8_t* dst = _dpoint;
  for (int32_t y = 0; y < rows; ++y) {
    row(src, dst);
    src += srcRowBytes + skip;
    dst += _dincr;
  }
}

// Walks the packed runs of rows skipTop.. and hands each visible piece to
// draw(pixels, count, destination); `bpp` bytes per stored pixel.
template <int Bpp, typename Draw>
inline void WalkRuns(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                     Draw draw) {
  const int32_t right = skipLeft + columns;
  uint8_t* dstRow = _dpoint;
  for (int32_t y = skipTop; y < skipTop + rows; ++y, dstRow += _dincr) {
    const uint8_t* run = data + Load32(data + 4 * static_cast<size_t>(y));
    for (;;) {
      const int32_t end = Load16(run);
      const uint16_t word = Load16(run + 2);
      const int32_t n = word & 0x7FFF;
      const bool last = (word & 0x8000) != 0;
      const uint8_t* pixels = run + 4;
      if (end <= skipLeft) {
        if (last) break;
        run = pixels + n * Bpp;
        continue;
      }
      const int32_t over = end > right ? end - right : 0;
      const int32_t visible = (end < right ? end : right) - skipLeft;
      const int32_t inside = n - over;  // pixels left of the right edge
      if (inside > 0) {
        if (inside >= visible) {
          draw(pixels + (inside - visible) * Bpp, visible, dstRow);
        } else {
          draw(pixels, inside, dstRow + (visible - inside) * _dbytesper);
        }
      }
      if (over > 0 || last) break;
      run = pixels + n * Bpp;
    }
  }
}

}  // namespace

// --- solid and transparent rows -------------------------------------------------------------------

void BVCopy(const uint8_t* src, int32_t rows, int32_t bytes, int32_t skip, const uint16_t*) {
  if (bytes <= 0) return;
  // A copy inside one port may overlap.
  EachRow(src, rows, bytes, skip, [bytes](const uint8_t* s, uint8_t* d) { std::memmove(d, s, static_cast<size_t>(bytes)); });
}

void BTCopy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t*) {
  EachRow(src, rows, columns, skip, [columns](const uint8_t* __restrict s, uint8_t* __restrict d) {
    for (int32_t i = 0; i < columns; ++i) d[i] = s[i] == kClear ? d[i] : s[i];
  });
}

void BT2Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t*) {
  const uint8_t* shade = _PixTransTable2;
  EachRow(src, rows, columns, skip, [columns, shade](const uint8_t* s, uint8_t* d) {
    for (int32_t i = 0; i < columns; ++i) {
      const uint8_t v = s[i];
      if (v == kClear) continue;
      if (v == kShade) {
        if (shade != nullptr) d[i] = shade[d[i]];
      } else {
        d[i] = v;
      }
    }
  });
}

void BT1Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t*) {
  const uint8_t* shade = _PixTransTable2;
  const uint8_t* remap = _PixTransTable1;
  EachRow(src, rows, columns, skip, [columns, shade, remap](const uint8_t* s, uint8_t* d) {
    for (int32_t i = 0; i < columns; ++i) {
      const uint8_t v = s[i];
      if (v == kClear) continue;
      if (v == kShade) {
        if (shade != nullptr) d[i] = shade[d[i]];
      } else if (remap != nullptr) {
        d[i] = remap[v];
      }
    }
  });
}

namespace {

// Every destination pixel under a drawn source pixel goes through the table.
void TableUnderSource(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint8_t* table) {
  if (table == nullptr) return;
  EachRow(src, rows, columns, skip, [columns, table](const uint8_t* s, uint8_t* d) {
    for (int32_t i = 0; i < columns; ++i)
      if (s[i] != kClear) d[i] = table[d[i]];
  });
}

}  // namespace

void BT4Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t*) {
  TableUnderSource(src, rows, columns, skip, _PixTransTable2);
}

void BT5Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t*) {
  TableUnderSource(src, rows, columns, skip, _PixTransTable1);
}

void BT6Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t*) {
  const uint8_t* red = _ptRedTable;
  const uint8_t* green = _ptGreenTable;
  const uint8_t* blue = _ptBlueTable;
  const uint8_t* pct = pt8PercentTable;
  const uint8_t* inv = _InvMap;
  if (red == nullptr || green == nullptr || blue == nullptr || pct == nullptr || inv == nullptr) return;
  EachRow(src, rows, columns, skip, [=](const uint8_t* s, uint8_t* d) {
    for (int32_t i = 0; i < columns; ++i) {
      const uint8_t v = s[i];
      if (v >= kShade) continue;
      const uint8_t w = d[i];
      const auto mix = [pct, v, w](const uint8_t* t) {
        return static_cast<uint32_t>(static_cast<uint8_t>(t[v] + pct[(t[w] - t[v]) & 511]) & 0xF0);
      };
      d[i] = inv[(mix(red) << 4) | mix(green) | (mix(blue) >> 4)];
    }
  });
}

void BT3Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t*) {
  const uint8_t* blend = _PixTransTable3;
  if (blend == nullptr) return;
  EachRow(src, rows, columns, skip, [columns, blend](const uint8_t* s, uint8_t* d) {
    for (int32_t i = 0; i < columns; ++i)
      if (s[i] != kClear) d[i] = blend[s[i] * 256 + d[i]];
  });
}

namespace {

// Large 8-to-16 copies look pixels up two at a time: a table of every pair of source indices,
// built from the colour words and kept while they stay the same. Building it costs about as much
// as converting 50000 pixels the plain way, so smaller copies do without it.
constexpr int64_t kPairTablePixels = 65536;

struct PairTable {
  uint16_t colours[256];
  uint32_t pairs[65536];  // index low byte | high byte << 8 -> both words, first pixel low
  bool built;
};
PairTable pairTable;

const uint32_t* PairsFor(const uint16_t* colours) {
  PairTable& t = pairTable;
  if (!t.built || std::memcmp(t.colours, colours, sizeof(t.colours)) != 0) {
    std::memcpy(t.colours, colours, sizeof(t.colours));
    for (int32_t high = 0; high < 256; ++high) {
      const uint32_t second = uint32_t{colours[high]} << 16;
      uint32_t* row = t.pairs + high * 256;
      for (int32_t low = 0; low < 256; ++low) row[low] = colours[low] | second;
    }
    t.built = true;
  }
  return t.pairs;
}

}  // namespace

void BCopy816(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours) {
  if (colours == nullptr) return;
  if (static_cast<int64_t>(rows) * columns >= kPairTablePixels) {
    const uint32_t* pairs = PairsFor(colours);
    EachRow(src, rows, columns, skip, [columns, colours, pairs](const uint8_t* __restrict s, uint8_t* __restrict d) {
      // Eight pixels per step: one source load, four pair lookups, two eight-byte stores.
      int32_t i = 0;
      for (; i + 8 <= columns; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, s + i, sizeof(eight));
        const uint64_t lo = uint64_t{pairs[eight & 0xFFFF]} | uint64_t{pairs[(eight >> 16) & 0xFFFF]} << 32;
        const uint64_t hi = uint64_t{pairs[(eight >> 32) & 0xFFFF]} | uint64_t{pairs[eight >> 48]} << 32;
        std::memcpy(d + 2 * i, &lo, sizeof(lo));
        std::memcpy(d + 2 * i + 8, &hi, sizeof(hi));
      }
      for (; i < columns; ++i) Store16(d + 2 * i, colours[s[i]]);
    });
    return;
  }
  EachRow(src, rows, columns, skip, [columns, colours](const uint8_t* __restrict s, uint8_t* __restrict d) {
    // Eight pixels per step: one source load, eight lookups, two eight-byte stores.
    int32_t i = 0;
    for (; i + 8 <= columns; i += 8) {
      uint64_t eight;
      std::memcpy(&eight, s + i, sizeof(eight));
      const uint64_t lo = uint64_t{colours[eight & 0xFF]} | uint64_t{colours[(eight >> 8) & 0xFF]} << 16 |
                          uint64_t{colours[(eight >> 16) & 0xFF]} << 32 | uint64_t{colours[(eight >> 24) & 0xFF]} << 48;
      const uint64_t hi = uint64_t{colours[(eight >> 32) & 0xFF]} | uint64_t{colours[(eight >> 40) & 0xFF]} << 16 |
                          uint64_t{colours[(eight >> 48) & 0xFF]} << 32 | uint64_t{colours[eight >> 56]} << 48;
      std::memcpy(d + 2 * i, &lo, sizeof(lo));
      std::memcpy(d + 2 * i + 8, &hi, sizeof(hi));
    }
    for (; i < columns; ++i) Store16(d + 2 * i, colours[s[i]]);
  });
}

void BTCopy816(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours) {
  if (colours == nullptr) return;
  EachRow(src, rows, columns, skip, [columns, colours](const uint8_t* s, uint8_t* d) {
    for (int32_t i = 0; i < columns; ++i)
      if (s[i] != kClear) Store16(d + 2 * i, colours[s[i]]);
  });
}

void BT2Copy816(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours) {
  if (colours == nullptr) return;
  EachRow(src, rows, columns, skip, [columns, colours](const uint8_t* s, uint8_t* d) {
    for (int32_t i = 0; i < columns; ++i) {
      const uint8_t v = s[i];
      if (v == kClear) continue;
      if (v >= kShadow) {
        if (const uint16_t* t = g816LargeDarknessPercentTables[ShadowLevel(v)])
          Store16(d + 2 * i, ThroughValueTable(Load16(d + 2 * i), t));
      } else {
        Store16(d + 2 * i, colours[v]);
      }
    }
  });
}

// --- packed runs ----------------------------------------------------------------------------------

void BPRCopy8(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
              const uint16_t*) {
  WalkRuns<1>(data, skipTop, skipLeft, rows, columns,
              [](const uint8_t* p, int32_t n, uint8_t* d) { std::memcpy(d, p, static_cast<size_t>(n)); });
}

void BPRCopy16(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
               const uint16_t*) {
  WalkRuns<2>(data, skipTop, skipLeft, rows, columns,
              [](const uint8_t* p, int32_t n, uint8_t* d) { std::memcpy(d, p, 2 * static_cast<size_t>(n)); });
}

void BPRCopy816(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                const uint16_t* colours) {
  if (colours == nullptr) return;
  WalkRuns<1>(data, skipTop, skipLeft, rows, columns, [colours](const uint8_t* p, int32_t n, uint8_t* d) {
    for (int32_t k = 0; k < n; ++k) Store16(d + 2 * k, colours[p[k]]);
  });
}

namespace {

// A run whose first drawn pixel is a shadow value darkens or lightens under every drawn pixel;
// any other run is drawn through the colour words, shadow values included.
void ShadowRuns(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                const uint16_t* colours, uint16_t* const* tables) {
  WalkRuns<1>(data, skipTop, skipLeft, rows, columns, [colours, tables](const uint8_t* p, int32_t n, uint8_t* d) {
    if (p[0] >= kShadow) {
      for (int32_t k = 0; k < n; ++k)
        if (const uint16_t* t = tables[ShadowLevel(p[k])]) Store16(d + 2 * k, ThroughValueTable(Load16(d + 2 * k), t));
    } else if (colours != nullptr) {
      for (int32_t k = 0; k < n; ++k) Store16(d + 2 * k, colours[p[k]]);
    }
  });
}

template <int GreenBits>
void TranslucentRuns(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                     const uint16_t* colours) {
  const uint16_t* t = pt16PercentTable;
  if (colours == nullptr || t == nullptr) return;
  WalkRuns<1>(data, skipTop, skipLeft, rows, columns, [colours, t](const uint8_t* p, int32_t n, uint8_t* d) {
    for (int32_t k = 0; k < n; ++k) {
      if (p[k] >= kShadow) break;  // the rest of the run stays undrawn
      Store16(d + 2 * k, Translucent<GreenBits>(colours[p[k]], Load16(d + 2 * k), t));
    }
  });
}

}  // namespace

void BPR2Copy816(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                 const uint16_t* colours) {
  ShadowRuns(data, skipTop, skipLeft, rows, columns, colours, g816LargeDarknessPercentTables);
}

void BPR7Copy816(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                 const uint16_t* colours) {
  ShadowRuns(data, skipTop, skipLeft, rows, columns, colours, g816SmallEffectPercentTables);
}

void BPR6Copy816a(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                  const uint16_t* colours) {
  TranslucentRuns<5>(data, skipTop, skipLeft, rows, columns, colours);
}

void BPR6Copy816b(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                  const uint16_t* colours) {
  TranslucentRuns<6>(data, skipTop, skipLeft, rows, columns, colours);
}

// --- rectangles -------------------------------------------------------------------------------------

void BVFill(int32_t rows, int32_t bytes, uint32_t pattern) {
  if (bytes <= 0) return;
  const auto b0 = static_cast<uint8_t>(pattern);
  const bool oneByte = pattern == b0 * 0x01010101u;
  const int32_t whole = bytes & ~3;
  uint8_t* row = _dpoint;
  for (int32_t y = 0; y < rows; ++y, row += _dincr) {
    if (oneByte) {
      std::memset(row, b0, static_cast<size_t>(bytes));
      continue;
    }
    for (int32_t i = 0; i < whole; i += 4) std::memcpy(row + i, &pattern, 4);
    int32_t i = whole;
    if (bytes & 2) {
      Store16(row + i, static_cast<uint16_t>(pattern));
      i += 2;
    }
    if (bytes & 1) row[i] = b0;
  }
}

namespace {

void ValueEffect(int32_t rows, int32_t columns, const uint16_t* table) {
  if (table == nullptr) return;
  uint8_t* row = _dpoint;
  for (int32_t y = 0; y < rows; ++y, row += _dincr)
    for (int32_t i = 0; i < columns; ++i) Store16(row + 2 * i, ThroughValueTable(Load16(row + 2 * i), table));
}

template <int GreenBits>
void BlendEffect(int32_t rows, int32_t columns, uint32_t colour) {
  const uint16_t* t = pt16PercentTable;
  if (t == nullptr) return;
  const auto c = static_cast<uint16_t>(colour);
  uint8_t* row = _dpoint;
  for (int32_t y = 0; y < rows; ++y, row += _dincr)
    for (int32_t i = 0; i < columns; ++i) Store16(row + 2 * i, Translucent<GreenBits>(c, Load16(row + 2 * i), t));
}

}  // namespace

void B1Effect16(int32_t rows, int32_t columns, int32_t level) {
  if (level < 0 || level > 7) return;
  ValueEffect(rows, columns, g816LargeDarknessPercentTables[level]);
}

void B2Effect16(int32_t rows, int32_t columns, int32_t level) {
  if (level < 0 || level > 7) return;
  ValueEffect(rows, columns, g816LargeLightnessPercentTables[level]);
}

void B3Effect16a(int32_t rows, int32_t columns, uint32_t colour) { BlendEffect<5>(rows, columns, colour); }

void B3Effect16b(int32_t rows, int32_t columns, uint32_t colour) { BlendEffect<6>(rows, columns, colour); }
