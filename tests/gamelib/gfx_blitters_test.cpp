/*
 * Holds the blitters to slow reference rules: a test draws with a routine on one canvas, works out
 * the same result pixel by pixel on a copy, and compares the bytes. Row routines are checked
 * against a rule per pixel, run-length routines against a rule per run, because there one pixel
 * can decide how its neighbours are drawn. Drawing goes through global state, so a test calls
 * Target on its canvas, then BSetPoint, then the routine. The fixtures set up and tear down the
 * blitter's global tables and depths around each test. The last tests cover how the blitter picks
 * its mode and routines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/colour_tables.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/palettes.h"

namespace {

// A destination with padding bytes at the end of every row, so that a routine that strays past
// its columns or mis-steps a row shows.
struct Canvas {
  // The pitch is the row step in bytes, six more than the pixels need: 48 pixels of 2 bytes give
  // 102.
  int width, height, bpp, pitch;
  std::vector<uint8_t> bytes;

  Canvas(int w, int h, int bytesPer) : width(w), height(h), bpp(bytesPer), pitch(w * bytesPer + 6) {
    bytes.assign(static_cast<size_t>(pitch * h), 0);
  }
  // Makes this canvas the global drawing destination. Only a raw pointer is handed over, so the
  // canvas must outlive the drawing and its vector must not be resized in between.
  void Target() const {
    _dbase = const_cast<uint8_t*>(bytes.data());
    _dincr = pitch;
    _dbytesper = bpp;
  }
  uint32_t Get(int x, int y) const {
    const uint8_t* p = &bytes[static_cast<size_t>(y * pitch + x * bpp)];
    // Two-byte pixels are stored low byte first, so the bytes 34 12 read as 0x1234; Put writes
    // them the same way round.
    return bpp == 1 ? p[0] : static_cast<uint32_t>(p[0] | p[1] << 8);
  }
  void Put(int x, int y, uint32_t v) {
    uint8_t* p = &bytes[static_cast<size_t>(y * pitch + x * bpp)];
    p[0] = static_cast<uint8_t>(v);
    if (bpp == 2) p[1] = static_cast<uint8_t>(v >> 8);
  }
};

// Source pixel values: a fair share of the values that routines treat specially.
uint32_t Pixel8(std::mt19937& rng) {
  // Out of 100 draws, 15 give 255, 10 give 254 and 15 give something from 247 to 254. The other 60
  // are spread over all values, so they can hit the special ones too.
  const uint32_t r = rng() % 100;
  if (r < 15) return 255;
  if (r < 25) return 254;
  if (r < 40) return 247 + rng() % 8;
  return rng() % 256;
}

void Randomise(Canvas& c, std::mt19937& rng) {
  // The row padding is filled as well, so a stray write there shows up against the untouched copy.
  for (uint8_t& b : c.bytes) b = static_cast<uint8_t>(rng());
}

// The 16-bit value-table step: hue and saturation kept, value through the table.
uint16_t Shadowed(uint16_t d, const uint16_t* t) {
  if (t == nullptr) return d;
  // The table word holds the value in its low six bits and hue and saturation in the upper ten.
  // Only the low part is replaced through t before the word is turned back into a pixel.
  const uint16_t w = gRGB_HSVTable16[d];
  return gHSV_RGBTable16[(w & 0xFFC0) | t[w & 63]];
}

// Per channel s + T[(d - s) mod 512], kept to the channel width.
uint16_t Mixed(uint16_t s, uint16_t d, const uint16_t* t, int greenBits) {
  // Red sits above green, so its shift depends on the green width: 10 with five green bits, 11
  // with six.
  const int shifts[3] = {5 + greenBits, 5, 0};
  const int widths[3] = {5, greenBits, 5};
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t mask = (1u << widths[c]) - 1;
    const uint32_t sc = (s >> shifts[c]) & mask, dc = (d >> shifts[c]) & mask;
    // A negative difference wraps into the upper half of the 512 entries: s 20 and d 10 give -10,
    // index 502. A table entry of -5 is stored as 0xFFFB, and 20 + 0xFFFB masked to five bits is
    // 15, so the mask also undoes the wrap in the sum.
    out |= ((sc + t[(dc - sc) & 511]) & mask) << shifts[c];
  }
  return static_cast<uint16_t>(out);
}

// What one source pixel s does to destination pixel d; -1 leaves it.
using PixelRule = std::function<int64_t(uint32_t s, uint32_t d, const uint16_t* colours)>;

// Pairs a routine with the bytes per pixel on each side and the rule it must match. The test sizes
// its canvases from these, so a wrong depth here would make the routine and the rule read
// different pixels.
struct RowCase {
  const char* name;
  KVBlitProc routine;
  int srcBpp, dstBpp;
  PixelRule rule;
};

// A signed 64-bit result keeps -1 apart from every pixel value. In the conditionals below it also
// widens the unsigned side, so -1 is not turned into a large pixel number.
int64_t Keep() { return -1; }

const std::vector<RowCase>& RowCases() {
  // The list is built once, but the rules look up the global tables when they are called. That is
  // why the same cases serve with the 8-bit tables present and absent.
  static const std::vector<RowCase> cases = {
      {"BVCopy 8", BVCopy, 1, 1, [](uint32_t s, uint32_t, const uint16_t*) -> int64_t { return s; }},
      {"BVCopy 16", BVCopy, 2, 2, [](uint32_t s, uint32_t, const uint16_t*) -> int64_t { return s; }},
      {"BTCopy8", BTCopy8, 1, 1, [](uint32_t s, uint32_t, const uint16_t*) -> int64_t { return s == 255 ? Keep() : s; }},
      {"BT2Copy8", BT2Copy8, 1, 1,
       [](uint32_t s, uint32_t d, const uint16_t*) -> int64_t {
         if (s == 255) return Keep();
         // A source of 254 shades what is already there: the destination pixel is the index, not
         // the source. Without the table the pixel stays.
         if (s == 254) return _PixTransTable2 ? _PixTransTable2[d] : Keep();
         return s;
       }},
      {"BT1Copy8", BT1Copy8, 1, 1,
       [](uint32_t s, uint32_t d, const uint16_t*) -> int64_t {
         if (s == 255) return Keep();
         if (s == 254) return _PixTransTable2 ? _PixTransTable2[d] : Keep();
         // Differs from BT2Copy8 only here: ordinary pixels are remapped through the first table,
         // and are left undrawn when it is absent.
         return _PixTransTable1 ? _PixTransTable1[s] : Keep();
       }},
      {"BT4Copy8", BT4Copy8, 1, 1,
       [](uint32_t s, uint32_t d, const uint16_t*) -> int64_t {
         // The source is only a mask here: wherever it is not 255, the destination is recoloured
         // through the table and the source value itself plays no part.
         return s != 255 && _PixTransTable2 ? _PixTransTable2[d] : Keep();
       }},
      {"BT5Copy8", BT5Copy8, 1, 1,
       [](uint32_t s, uint32_t d, const uint16_t*) -> int64_t {
         return s != 255 && _PixTransTable1 ? _PixTransTable1[d] : Keep();
       }},
      {"BT6Copy8", BT6Copy8, 1, 1,
       [](uint32_t s, uint32_t d, const uint16_t*) -> int64_t {
         // Needs all five tables; if one is missing nothing is drawn. Both 254 and 255 leave the
         // destination alone.
         if (s >= 254 || !_ptRedTable || !_ptGreenTable || !_ptBlueTable || !pt8PercentTable || !_InvMap) return Keep();
         uint32_t m[3];
         const uint8_t* t[3] = {_ptRedTable, _ptGreenTable, _ptBlueTable};
         for (int c = 0; c < 3; ++c)
           m[c] = static_cast<uint8_t>(t[c][s] + pt8PercentTable[(t[c][d] - t[c][s]) & 511]) & 0xF0;
         // Only the high nibble of each channel counts, packed into a 12-bit index: 0xA0, 0xB0 and
         // 0xC0 give 0xABC. The map therefore needs 4096 entries.
         return _InvMap[(m[0] << 4) | m[1] | (m[2] >> 4)];
       }},
      {"BT3Copy8", BT3Copy8, 1, 1,
       [](uint32_t s, uint32_t d, const uint16_t*) -> int64_t {
         // The table is a 256 by 256 grid with a row per source value: source 2 over destination 5
         // reads entry 517.
         return s != 255 && _PixTransTable3 ? _PixTransTable3[s * 256 + d] : Keep();
       }},
      {"BCopy816", BCopy816, 1, 2, [](uint32_t s, uint32_t, const uint16_t* c) -> int64_t { return c[s]; }},
      {"BTCopy816", BTCopy816, 1, 2,
       [](uint32_t s, uint32_t, const uint16_t* c) -> int64_t { return s == 255 ? Keep() : c[s]; }},
      {"BT2Copy816", BT2Copy816, 1, 2,
       [](uint32_t s, uint32_t d, const uint16_t* c) -> int64_t {
         if (s == 255) return Keep();
         // The eight values 247 to 254 map to tables 0 to 7: 247 + 1 is 248, whose low three bits
         // are 0, and 250 gives 3.
         if (s >= 247) return Shadowed(static_cast<uint16_t>(d), g816LargeDarknessPercentTables[(s + 1) & 7]);
         return c[s];
       }},
  };
  return cases;
}

// Packed runs of a random sprite, and the same runs kept for the reference.
struct PackedRun {
  int start;
  std::vector<uint32_t> pixels;
};

// Holds one sprite twice: rows for the reference rule, data as the bytes the routine reads. Both
// are made together in MakePacked and must describe the same runs.
struct Packed {
  int width, height, bpp;
  std::vector<std::vector<PackedRun>> rows;
  std::vector<uint8_t> data;
};

// Builds a sprite whose data opens with one 4-byte offset per row, counted from the start of the
// data. Each run follows as a 16-bit end column, a 16-bit word and its pixels. The word holds the
// pixel count, with the top bit set on the row's last run.
Packed MakePacked(std::mt19937& rng, int width, int height, int bpp) {
  Packed p{width, height, bpp, {}, {}};
  p.rows.resize(static_cast<size_t>(height));
  for (auto& row : p.rows) {
    int col = 0;
    for (;;) {
      const int gap = static_cast<int>(rng() % 4), n = static_cast<int>(rng() % 7);
      // The gap and length are drawn before the test, so a run that would pass the right edge ends
      // the row instead of being cut. Both may be 0, so touching runs and runs without pixels
      // occur too.
      if (col + gap + n > width || rng() % 6 == 0) break;
      PackedRun r{col + gap, {}};
      for (int i = 0; i < n; ++i) r.pixels.push_back(bpp == 1 ? Pixel8(rng) : rng() % 65536);
      row.push_back(r);
      col += gap + n;
    }
    // Every row needs at least one header, because the mark that ends a row sits in a run's word.
    if (row.empty()) row.push_back(PackedRun{static_cast<int>(rng() % (width + 1)), {}});  // a header without pixels
  }
  std::vector<uint8_t>& d = p.data;
  d.resize(4 * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Taken before the row's runs are appended, so it points at the first header. For row 0 it
    // equals the size of the offset table, 4 times the height.
    const auto offset = static_cast<uint32_t>(d.size());
    std::memcpy(&d[4 * static_cast<size_t>(y)], &offset, 4);
    const auto& runs = p.rows[static_cast<size_t>(y)];
    for (size_t k = 0; k < runs.size(); ++k) {
      const PackedRun& r = runs[k];
      const auto n = static_cast<uint16_t>(r.pixels.size());
      // The header stores the column after the last pixel, not the start: a run starting at 6 with
      // four pixels has end 10, and as the last of its row the word 0x8004.
      const auto end = static_cast<uint16_t>(r.start + n);
      const auto word = static_cast<uint16_t>(n | (k + 1 == runs.size() ? 0x8000 : 0));
      d.push_back(static_cast<uint8_t>(end));
      d.push_back(static_cast<uint8_t>(end >> 8));
      d.push_back(static_cast<uint8_t>(word));
      d.push_back(static_cast<uint8_t>(word >> 8));
      for (uint32_t v : r.pixels) {
        d.push_back(static_cast<uint8_t>(v));
        if (bpp == 2) d.push_back(static_cast<uint8_t>(v >> 8));
      }
    }
  }
  return p;
}

// How a run's visible pixels (in column order) are drawn, given the destination pixels.
using RunRule = std::function<void(const std::vector<uint32_t>& px, std::vector<uint32_t>& dst,
                                   std::vector<bool>& drawn, const uint16_t* colours)>;

// Like RowCase, but the rule sees the visible part of a whole run at once, because the first
// pixel, or one further left, can decide what happens to the rest.
struct RunCase {
  const char* name;
  KVPRLEBlitProc routine;
  int srcBpp, dstBpp;
  RunRule rule;
};

void AllThrough(const std::vector<uint32_t>& px, std::vector<uint32_t>& dst, std::vector<bool>& drawn,
                const std::function<uint32_t(uint32_t, uint32_t)>& f) {
  // Needs dst and drawn to be as long as px already; each pixel is marked as drawn even if f
  // returns the old colour.
  for (size_t i = 0; i < px.size(); ++i) dst[i] = f(px[i], dst[i]), drawn[i] = true;
}

RunRule ShadowRule(uint16_t* const* tables) {
  // Captures the address of the table array, not its entries, so the tables are read when the rule
  // runs and not when the static list of cases is built.
  return [tables](const std::vector<uint32_t>& px, std::vector<uint32_t>& dst, std::vector<bool>& drawn,
                  const uint16_t* c) {
    if (px.empty()) return;
    // The first visible pixel decides for the whole run, so clipping away its left end can change
    // how the rest is drawn. In a shadow run even an ordinary pixel darkens: 12 picks table 5,
    // since 13 & 7 is 5.
    const bool shadow = px[0] >= 247;
    AllThrough(px, dst, drawn, [&](uint32_t p, uint32_t d) -> uint32_t {
      return shadow ? Shadowed(static_cast<uint16_t>(d), tables[(p + 1) & 7]) : c[p];
    });
  };
}

RunRule TranslucentRule(int greenBits) {
  return [greenBits](const std::vector<uint32_t>& px, std::vector<uint32_t>& dst, std::vector<bool>& drawn,
                     const uint16_t* c) {
    // Stops at the first value of 247 or more; the pixels after it stay undrawn even if they are
    // ordinary.
    for (size_t i = 0; i < px.size() && px[i] < 247; ++i) {
      dst[i] = Mixed(c[px[i]], static_cast<uint16_t>(dst[i]), pt16PercentTable, greenBits);
      drawn[i] = true;
    }
  };
}

const std::vector<RunCase>& RunCases() {
  static const std::vector<RunCase> cases = {
      {"BPRCopy8", BPRCopy8, 1, 1,
       [](auto& px, auto& dst, auto& drawn, const uint16_t*) { AllThrough(px, dst, drawn, [](uint32_t p, uint32_t) { return p; }); }},
      {"BPRCopy16", BPRCopy16, 2, 2,
       [](auto& px, auto& dst, auto& drawn, const uint16_t*) { AllThrough(px, dst, drawn, [](uint32_t p, uint32_t) { return p; }); }},
      {"BPRCopy816", BPRCopy816, 1, 2,
       [](auto& px, auto& dst, auto& drawn, const uint16_t* c) {
         AllThrough(px, dst, drawn, [c](uint32_t p, uint32_t) -> uint32_t { return c[p]; });
       }},
      {"BPR2Copy816", BPR2Copy816, 1, 2, ShadowRule(g816LargeDarknessPercentTables)},
      {"BPR7Copy816", BPR7Copy816, 1, 2, ShadowRule(g816SmallEffectPercentTables)},
      {"BPR6Copy816a", BPR6Copy816a, 1, 2, TranslucentRule(5)},
      {"BPR6Copy816b", BPR6Copy816b, 1, 2, TranslucentRule(6)},
  };
  return cases;
}

// Gives each test an initialised blitter for a 16-bit display and random lookup tables, and puts
// the global depth and format back afterwards.
class Blitters : public testing::Test {
 protected:
  void SetUp() override {
    ShutDownKVBlitter();
    savedDepth = glUsePixDepth;
    savedFormat = glUsePixFormat;
    glUsePixDepth = 16;
    // Depth and format must be set before InitKVBlitter, which chooses the translucent run routine
    // by the format; 3 selects the one with six green bits.
    glUsePixFormat = 3;
    InitKVBlitter(KV_BLIT_8_8);
    for (auto& t : {&remap, &shade, &red, &green, &blue}) {
      t->resize(256);
      for (uint8_t& v : *t) v = static_cast<uint8_t>(rng());
    }
    // The sizes follow from the indexes: 256 by 256 for source and destination together, and 4096
    // for the 12-bit inverse map.
    blend.resize(65536);
    for (uint8_t& v : blend) v = static_cast<uint8_t>(rng());
    inv.resize(4096);
    for (uint8_t& v : inv) v = static_cast<uint8_t>(rng());
    for (uint16_t& w : colours) w = static_cast<uint16_t>(rng());
  }
  void TearDown() override {
    // The globals point into this fixture's vectors, which are destroyed after TearDown, so they
    // are cleared first. The same goes for _dbase, left pointing at a canvas that is already gone.
    Supply8BitTables(false);
    ShutDownKVBlitter();
    glUsePixDepth = savedDepth;
    glUsePixFormat = savedFormat;
    _dbase = nullptr;
  }

  // Switches all the 8-bit tables together, so the tests see either a full set or none.
  void Supply8BitTables(bool on) {
    _PixTransTable1 = on ? remap.data() : nullptr;
    _PixTransTable2 = on ? shade.data() : nullptr;
    _PixTransTable3 = on ? blend.data() : nullptr;
    _ptRedTable = on ? red.data() : nullptr;
    _ptGreenTable = on ? green.data() : nullptr;
    _ptBlueTable = on ? blue.data() : nullptr;
    _InvMap = on ? inv.data() : nullptr;
    pt8PercentTable = on ? pt8PercentTableBase + 3 * kPercentTableEntries : nullptr;
  }

  // The fixed seed gives the same sequence on each run, so a failing trial number can be
  // reproduced.
  std::mt19937 rng{20240611};
  int32_t savedDepth = 0, savedFormat = 0;
  std::vector<uint8_t> remap, shade, red, green, blue, blend, inv;
  uint16_t colours[256];
};

// Each row routine on random sources and destinations, given the visible part of a random
// source rectangle as callers pass it (pointer to its corner, skip to the next row).
TEST_F(Blitters, RowRoutinesEqualThePerPixelRuleOnRandomClippedWork) {
  // The second pass runs without the 8-bit tables, where routines that need one must leave the
  // pixels as they were.
  for (bool tables : {true, false}) {
    Supply8BitTables(tables);
    for (const RowCase& c : RowCases()) {
      SCOPED_TRACE(testing::Message() << c.name << (tables ? "" : ", 8-bit tables absent"));
      for (int trial = 0; trial < 40; ++trial) {
        Canvas src(1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 20), c.srcBpp);
        for (int y = 0; y < src.height; ++y)
          for (int x = 0; x < src.width; ++x) src.Put(x, y, c.srcBpp == 1 ? Pixel8(rng) : rng() % 65536);
        const int sx = static_cast<int>(rng() % src.width), sy = static_cast<int>(rng() % src.height);
        // Width and height can come out as 0, so empty work is covered: the routine must then
        // change nothing.
        const int w = static_cast<int>(rng() % (src.width - sx + 1)), h = static_cast<int>(rng() % (src.height - sy + 1));
        Canvas dst(48, 24, c.dstBpp);
        Randomise(dst, rng);
        // The source is at most 40 by 20 and the canvas 48 by 24, so the rectangle fits and these
        // ranges are never empty.
        const int dx = static_cast<int>(rng() % (dst.width - w + 1)), dy = static_cast<int>(rng() % (dst.height - h + 1));

        Canvas want = dst;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            // Reads the destination from dst, which is still undrawn at this point, so the rule
            // sees the old pixels.
            const int64_t v = c.rule(src.Get(sx + x, sy + y), dst.Get(dx + x, dy + y), colours);
            if (v >= 0) want.Put(dx + x, dy + y, static_cast<uint32_t>(v));
          }

        dst.Target();
        BSetPoint(dx, dy);
        const uint8_t* corner = &src.bytes[static_cast<size_t>(sy * src.pitch + sx * src.bpp)];
        const int units = c.routine == BVCopy ? w * c.srcBpp : w;  // the solid copy counts bytes
        // The fourth argument steps from the end of one visible row to the start of the next. With
        // a source 20 wide at one byte the pitch is 26, and 8 visible pixels leave a skip of 18.
        c.routine(corner, h, units, src.pitch - w * c.srcBpp, colours);
        ASSERT_EQ(dst.bytes, want.bytes) << "trial " << trial << ": " << w << "x" << h << " from (" << sx << ", "
                                         << sy << ") to (" << dx << ", " << dy << ")";
      }
    }
  }
}

// Copies of 65536 pixels and more take the two-pixel table, which must follow a change of colours.
TEST_F(Blitters, LargeEightToSixteenCopiesFollowTheColours) {
  // 301 by 230 is 69230 pixels, and the narrower 297 by 230 is still 68310, so every round stays
  // above 65536.
  Canvas src(301, 230, 1);
  for (uint8_t& b : src.bytes) b = static_cast<uint8_t>(rng());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round != 2) {
      for (uint16_t& w : colours) w = static_cast<uint16_t>(rng());  // the third round reuses the second's
    }
    // The two widths leave 5 and 1 pixels after the eights, so the ends of rows are checked with
    // different remainders.
    const int w = round == 0 ? 301 : 297, h = 230;  // widths of 37 eights and a few more
    Canvas dst(301, 230, 2);
    Randomise(dst, rng);
    Canvas want = dst;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) want.Put(x, y, colours[src.Get(x, y)]);
    dst.Target();
    BSetPoint(0, 0);
    BCopy816(src.bytes.data(), h, w, src.pitch - w, colours);
    ASSERT_EQ(dst.bytes, want.bytes);
  }
}

// Each run-length routine on random sprites, drawn through random windows (skipTop, skipLeft,
// rows, columns) as tile drawing clips them.
TEST_F(Blitters, RunRoutinesEqualTheRunRuleOnRandomClippedWork) {
  for (int32_t table : {1, 4, 8}) {
    // Only the translucent rule and its routines read this table; both take it from the same
    // global, so they mix with the same strength.
    pt16PercentTable = pt16PercentTableBase + table * kPercentTableEntries;
    for (const RunCase& c : RunCases()) {
      SCOPED_TRACE(testing::Message() << c.name << ", percent table " << table);
      for (int trial = 0; trial < 40; ++trial) {
        const Packed sprite = MakePacked(rng, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 12), c.srcBpp);
        const int skipTop = static_cast<int>(rng() % sprite.height);
        const int rows = static_cast<int>(rng() % (sprite.height - skipTop + 1));
        // May equal the sprite's width, which leaves 0 columns, just as rows may be 0.
        const int skipLeft = static_cast<int>(rng() % (sprite.width + 1));
        const int columns = static_cast<int>(rng() % (sprite.width - skipLeft + 1));
        Canvas dst(48, 16, c.dstBpp);
        Randomise(dst, rng);
        const int dx = static_cast<int>(rng() % (dst.width - columns + 1)), dy = static_cast<int>(rng() % (dst.height - rows + 1));

        Canvas want = dst;
        for (int r = 0; r < rows; ++r) {
          for (const PackedRun& run : sprite.rows[static_cast<size_t>(skipTop + r)]) {
            // Clips the run to the window in sprite columns. A run over columns 6-9 with skipLeft
            // 7 and 5 columns gives from 7 and to 10, so its last three pixels land at columns
            // 0-2. Runs without pixels drop out at the test below.
            const int from = std::max(run.start, skipLeft);
            const int to = std::min(run.start + static_cast<int>(run.pixels.size()), skipLeft + columns);
            if (from >= to) continue;
            std::vector<uint32_t> px(run.pixels.begin() + (from - run.start), run.pixels.begin() + (to - run.start));
            std::vector<uint32_t> under;
            for (int x = from; x < to; ++x) under.push_back(want.Get(dx + x - skipLeft, dy + r));
            std::vector<bool> drawn(px.size(), false);
            c.rule(px, under, drawn, colours);
            // Pixels the rule did not mark stay as they were, such as those after a shadow value
            // in a translucent run.
            for (int x = from; x < to; ++x)
              if (drawn[static_cast<size_t>(x - from)]) want.Put(dx + x - skipLeft, dy + r, under[static_cast<size_t>(x - from)]);
          }
        }

        dst.Target();
        BSetPoint(dx, dy);
        c.routine(sprite.data.data(), skipTop, skipLeft, rows, columns, colours);
        ASSERT_EQ(dst.bytes, want.bytes) << "trial " << trial << ": rows " << skipTop << "+" << rows << ", columns "
                                         << skipLeft << "+" << columns;
      }
    }
  }
}

// One run of end 10 and four pixels (columns 6-9), alone on its row.
std::vector<uint8_t> OneRun(const std::vector<uint8_t>& pixels, int end) {
  // The first four bytes are the single row's offset, 4, which is just past the table itself. Then
  // come end and count with their high bytes, 0x80 being the last-run mark, so both numbers must
  // stay below 256.
  std::vector<uint8_t> d = {4, 0, 0, 0, static_cast<uint8_t>(end), 0, static_cast<uint8_t>(pixels.size()), 0x80};
  for (uint8_t p : pixels) d.push_back(p);
  return d;
}

TEST_F(Blitters, RunWindowsAtTheRunEdges) {
  // The run covers columns 6-9. The windows below cut its left end, cut its right end, start just
  // past it, fit it exactly, and let in only its first pixel.
  const std::vector<uint8_t> run = OneRun({1, 2, 3, 4}, 10);
  struct Case {
    int skipLeft, columns;
    std::vector<uint8_t> row;  // destination after drawing onto zeros
  } cases[] = {
      {7, 5, {2, 3, 4, 0, 0, 0, 0, 0, 0, 0}},  // pixels 1-3 at columns 0-2
      {0, 8, {0, 0, 0, 0, 0, 0, 1, 2, 0, 0}},  // pixels 0-1 at columns 6-7, the row ends there
      {10, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {6, 4, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}},
      {5, 2, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skipLeft " << c.skipLeft << ", columns " << c.columns);
    Canvas dst(10, 1, 1);
    dst.Target();
    BSetPoint(0, 0);
    BPRCopy8(run.data(), 0, c.skipLeft, 1, c.columns);
    EXPECT_EQ(std::vector<uint8_t>(dst.bytes.begin(), dst.bytes.begin() + 10), c.row);
  }
  // A run ending at column 7 lies wholly left of skipLeft 7.
  const std::vector<uint8_t> early = OneRun({9, 9, 9}, 7);
  Canvas dst(10, 1, 1);
  dst.Target();
  BSetPoint(0, 0);
  BPRCopy8(early.data(), 0, 7, 1, 3);
  // The comparison is with a fresh canvas of zeros, so it also covers the padding.
  EXPECT_EQ(dst.bytes, Canvas(10, 1, 1).bytes);
}

TEST_F(Blitters, EightToSixteenRunEffects) {
  // One colour for every index, so the expected words do not depend on which ordinary pixel was
  // drawn.
  for (uint16_t& w : colours) w = 0x1234;
  const uint16_t under = 0xF800 | 0x0400 | 0x10;  // a mid colour with some value to take away

  // Effect 1: a run starting with a shadow value darkens all its pixels, each by its own level;
  // one starting with an ordinary value draws everything through the colour words.
  Canvas dst(3, 1, 2);
  for (int x = 0; x < 3; ++x) dst.Put(x, 0, under);
  dst.Target();
  BSetPoint(0, 0);
  std::vector<uint8_t> shadowRun = OneRun({250, 250, 12}, 3);
  kvBlit816PRLE[1](shadowRun.data(), 0, 0, 1, 3, colours);
  EXPECT_EQ(dst.Get(0, 0), Shadowed(under, g816LargeDarknessPercentTables[3]));
  EXPECT_EQ(dst.Get(1, 0), Shadowed(under, g816LargeDarknessPercentTables[3]));
  // The 12 follows a shadow value, so it darkens with its own table, 5, instead of being drawn as
  // a colour.
  EXPECT_EQ(dst.Get(2, 0), Shadowed(under, g816LargeDarknessPercentTables[5]));
  // Guards against a table that changes nothing, with which the checks above would pass without
  // any darkening.
  EXPECT_NE(dst.Get(2, 0), under);

  Canvas plain(2, 1, 2);
  plain.Target();
  BSetPoint(0, 0);
  std::vector<uint8_t> colourRun = OneRun({12, 250}, 2);
  // Here 12 comes first, so the following 250 is not a shadow but an index into the colours.
  kvBlit816PRLE[1](colourRun.data(), 0, 0, 1, 2, colours);
  EXPECT_EQ(plain.Get(0, 0), 0x1234u);
  EXPECT_EQ(plain.Get(1, 0), 0x1234u);

  // Effect 5: a shadow value ends the translucent run's drawing.
  Canvas mix(4, 1, 2);
  for (int x = 0; x < 4; ++x) mix.Put(x, 0, under);
  mix.Target();
  BSetPoint(0, 0);
  std::vector<uint8_t> glassRun = OneRun({5, 6, 250, 7}, 4);
  kvBlit816PRLE[5](glassRun.data(), 0, 0, 1, 4, colours);
  // Six green bits, because SetUp chose display format 3 before the blitter was initialised.
  EXPECT_EQ(mix.Get(0, 0), Mixed(0x1234, under, pt16PercentTable, 6));
  EXPECT_EQ(mix.Get(1, 0), Mixed(0x1234, under, pt16PercentTable, 6));
  EXPECT_NE(mix.Get(0, 0), under);
  EXPECT_EQ(mix.Get(2, 0), under);
  // The 7 is an ordinary value, but it comes after the 250 and so is not drawn.
  EXPECT_EQ(mix.Get(3, 0), under);
}

TEST_F(Blitters, EightBitShadeEffect) {
  Supply8BitTables(true);
  const uint8_t source[3] = {255, 254, 17};
  Canvas dst(3, 1, 1);
  for (int x = 0; x < 3; ++x) dst.Put(x, 0, 40);
  dst.Target();
  BSetPoint(0, 0);
  // All three treatments show in one row: 255 leaves the 40, 254 replaces it with its shade, and
  // 17 is copied. The colour argument is null because 8-bit output does not use it.
  kvBlit8Transparent[1](source, 1, 3, 0, nullptr);
  EXPECT_EQ(dst.Get(0, 0), 40u);
  EXPECT_EQ(dst.Get(1, 0), shade[40]);
  EXPECT_EQ(dst.Get(2, 0), 17u);
}

// With tables made from a real palette, the translucent 8-bit mix lands between the two colours.
TEST_F(Blitters, EightBitTranslucencyMixesThroughTheInverseMap) {
  std::vector<uint8_t> image(KVPaletteBytes(256));
  KVPalette head = {0, 256, 0, 0};
  // The header goes in first, so that the buffer is a palette of 256 entries before its entries
  // are filled and MakeInvCMap reads it.
  std::memcpy(image.data(), &head, sizeof(head));
  auto* pal = reinterpret_cast<KVPalette*>(image.data());
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<uint8_t>(i);
    KVPaletteEntries(pal)[i] = KVRGB{level, level, level, 0};
    // Replaces the random channel tables with the same grey ramp as the palette, so that an index
    // and its brightness are the same number.
    red[static_cast<size_t>(i)] = green[static_cast<size_t>(i)] = blue[static_cast<size_t>(i)] = level;
  }
  MakeInvCMap(pal, inv.data());
  Supply8BitTables(true);
  pt8PercentTable = pt8PercentTableBase + 4 * kPercentTableEntries;  // 50 %
  const uint8_t source[2] = {0, 254};
  Canvas dst(2, 1, 1);
  dst.Put(0, 0, 224);
  dst.Put(1, 0, 224);
  dst.Target();
  BSetPoint(0, 0);
  BT6Copy8(source, 1, 2, 0, nullptr);
  // In each channel 112 is 0x70, which gives cell 0x777 of the map. Its centre 0x78 is 120, and
  // the grey ramp has that exact level at index 120.
  EXPECT_EQ(dst.Get(0, 0), 120u);  // black half over 224: 112, kept to the nibble, matched to cell 7's centre
  EXPECT_EQ(dst.Get(1, 0), 224u);  // 254 is not mixed
}

TEST_F(Blitters, FillRepeatsThePatternAndEndsWithItsLowBytes) {
  Canvas dst(8, 2, 1);
  dst.Target();
  BSetPoint(0, 0);
  // Seven bytes are one whole pattern, then its two low bytes, then its lowest byte again. The
  // last byte is therefore 0x44 and not the 0x22 that would come next in the pattern.
  BVFill(1, 7, 0x11223344);
  const std::vector<uint8_t> first(dst.bytes.begin(), dst.bytes.begin() + 8);
  EXPECT_EQ(first, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x44, 0}));
  EXPECT_EQ(dst.Get(0, 1), 0u);

  // Lengths 0 to 13 cover each remainder from 0 to 3, with and without whole patterns before it.
  // The fill starts at column 1 and covers two of the three rows, so writes before, after or below
  // it would show.
  for (int bytes = 0; bytes <= 13; ++bytes) {
    SCOPED_TRACE(bytes);
    Canvas c(16, 3, 1);
    Randomise(c, rng);
    Canvas want = c;
    const uint8_t p[4] = {0x44, 0x33, 0x22, 0x11};
    for (int y = 0; y < 2; ++y) {
      for (int i = 0; i < (bytes & ~3); ++i) want.Put(1 + i, y, p[i & 3]);
      int i = bytes & ~3;
      // For 7 bytes i is 4 here: the pair goes to columns 5 and 6, then i becomes 6 and the single
      // byte goes to column 7.
      if (bytes & 2) want.Put(1 + i, y, 0x44), want.Put(2 + i, y, 0x33), i += 2;
      if (bytes & 1) want.Put(1 + i, y, 0x44);
    }
    c.Target();
    BSetPoint(1, 0);
    BVFill(2, bytes, 0x11223344);
    EXPECT_EQ(c.bytes, want.bytes);
  }
}

TEST_F(Blitters, RectangleEffectsEqualThePerPixelRule) {
  struct Case {
    const char* name;
    std::function<void(int, int)> run;
    std::function<uint16_t(uint16_t)> rule;
  };
  const uint16_t colour = 0x5A5A;
  // Set before the cases run; the blend routines and the reference rule both read this global at
  // the time of the call.
  pt16PercentTable = pt16PercentTableBase + 2 * kPercentTableEntries;
  const Case cases[] = {
      {"darken 0", [](int r, int c) { B1Effect16(r, c, 0); }, [](uint16_t d) { return Shadowed(d, g816LargeDarknessPercentTables[0]); }},
      {"darken 7", [](int r, int c) { B1Effect16(r, c, 7); }, [](uint16_t d) { return Shadowed(d, g816LargeDarknessPercentTables[7]); }},
      {"lighten 4", [](int r, int c) { B2Effect16(r, c, 4); }, [](uint16_t d) { return Shadowed(d, g816LargeLightnessPercentTables[4]); }},
      {"blend 5-5-5", [=](int r, int c) { B3Effect16a(r, c, colour); }, [=](uint16_t d) { return Mixed(colour, d, pt16PercentTable, 5); }},
      {"blend 5-6-5", [=](int r, int c) { B3Effect16b(r, c, colour); }, [=](uint16_t d) { return Mixed(colour, d, pt16PercentTable, 6); }},
      {"level past the tables", [](int r, int c) { B1Effect16(r, c, 8); }, [](uint16_t d) { return d; }},
      {"lightness level below 0", [](int r, int c) { B2Effect16(r, c, -1); }, [](uint16_t d) { return d; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas dst(20, 10, 2);
    Randomise(dst, rng);
    Canvas want = dst;
    // The rectangle of 5 rows and 11 columns at (3, 2) covers x 3 to 13 and y 2 to 6; everything
    // outside it must stay untouched. For levels outside 0 to 7 the rule returns the pixel itself,
    // so the whole canvas must be unchanged.
    for (int y = 2; y < 7; ++y)
      for (int x = 3; x < 14; ++x) want.Put(x, y, c.rule(static_cast<uint16_t>(dst.Get(x, y))));
    dst.Target();
    BSetPoint(3, 2);
    c.run(5, 11);
    EXPECT_EQ(dst.bytes, want.bytes);
  }
}

class BlitterModes : public testing::Test {
 protected:
  void SetUp() override {
    // Starts each test with no mode set, which matters because InitKVBlitter's result depends on
    // the mode before it.
    ShutDownKVBlitter();
    saved = glPixDepth;
  }
  void TearDown() override {
    ShutDownKVBlitter();
    glPixDepth = saved;
  }
  int32_t saved = 0;
};

TEST_F(BlitterModes, ModesSwitchAndRestore) {
  glPixDepth = 8;
  // The argument 0 takes the depth from glPixDepth, 8 here, for both sides. With no mode set
  // before, the call returns the mode it has just set.
  EXPECT_EQ(InitKVBlitter(0), KV_BLIT_8_8);
  EXPECT_EQ(_kvBlitDepth, KV_BLIT_8_8);
  EXPECT_EQ(kvBlitTransparent, kvBlit8Transparent);
  EXPECT_NE(gpScratchPalette, nullptr);
  EXPECT_NE(glScratch, nullptr);

  // From now on the call returns the mode it replaces. The high half of the argument is the
  // destination depth and the low half the source: 0x100008 draws 8-bit sources to 16 bits.
  EXPECT_EQ(InitKVBlitter(0x100008), KV_BLIT_8_8);
  EXPECT_EQ(kvBlitSolid, kvBlit816Solid);
  // A pair without routines changes nothing.
  EXPECT_EQ(InitKVBlitter(0x180008), KV_BLIT_8_16);
  EXPECT_EQ(_kvBlitDepth, KV_BLIT_8_16);
  EXPECT_EQ(kvBlitSolid, kvBlit816Solid);
  // A single depth means the same depth on both sides.
  EXPECT_EQ(InitKVBlitter(16), KV_BLIT_8_16);
  EXPECT_EQ(kvBlitPRLE, kvBlit16PRLE);
  // Returns the mode the single depth 16 had set, which confirms that it stood for 16 on both
  // sides.
  EXPECT_EQ(InitKVBlitter(KV_BLIT_8_16), KV_BLIT_16_16);

  EXPECT_TRUE(KVBlitterSupports(KV_BLIT_16_16));
  // A single depth is accepted here too and is read as the same depth on both sides.
  EXPECT_TRUE(KVBlitterSupports(8));
  EXPECT_FALSE(KVBlitterSupports(0x100020));
  EXPECT_FALSE(KVBlitterSupports(24));

  ShutDownKVBlitter();
  EXPECT_EQ(_kvBlitDepth, 0);
  EXPECT_EQ(gpScratchPalette, nullptr);
}

TEST_F(BlitterModes, TranslucentRunRoutineFollowsTheDisplayFormat) {
  const int32_t savedUse = glUsePixDepth, savedFormat = glUsePixFormat;
  glUsePixDepth = 16;
  glUsePixFormat = 2;
  InitKVBlitter(KV_BLIT_8_16);
  EXPECT_EQ(kvBlit816PRLE[5], BPR6Copy816a);
  // Both halves of the test ask for the same mode, so the blitter is shut down in between and the
  // second call starts from no mode with the new format.
  ShutDownKVBlitter();
  glUsePixFormat = 3;
  InitKVBlitter(KV_BLIT_8_16);
  EXPECT_EQ(kvBlit816PRLE[5], BPR6Copy816b);
  // The fixture restores only glPixDepth, so the test puts these two globals back itself.
  glUsePixDepth = savedUse;
  glUsePixFormat = savedFormat;
}

}  // namespace
