/*
 * Checks palette records from colour matching through to conversion into pixels, GDI palettes,
 * packed 16-bit words and inverse colour maps. Most tests build a record in plain memory and pass
 * its pointer straight to the function; those that need a memory handle copy the same bytes into a
 * block, which the test then frees. The head's colour count is set apart from the bytes really
 * present in several cases, because readers must go by the smaller of the two. Inverse maps are
 * compared with a slow exhaustive search instead of stored results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"

namespace {

// A palette record image in plain memory: head, then the entries.
struct PaletteImage {
  // get() points into this vector, so the pointer holds only as long as the vector is not resized.
  std::vector<uint8_t> bytes;

  explicit PaletteImage(const std::vector<KVRGB>& entries) : bytes(KVPaletteBytes(static_cast<int32_t>(entries.size()))) {
    KVPalette head = {0, static_cast<int16_t>(entries.size()), 0, 0};
    std::memcpy(bytes.data(), &head, sizeof(head));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!entries.empty()) std::memcpy(bytes.data() + 8, entries.data(), entries.size() * sizeof(KVRGB));
  }
  KVPalette* get() { return reinterpret_cast<KVPalette*>(bytes.data()); }
};

std::vector<KVRGB> Greys(int n) {
  std::vector<KVRGB> out;
  // The cast wraps at 256, so entry 256 is black again.
  for (int i = 0; i < n; ++i) out.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0});
  return out;
}

// A handle whose block is the given bytes, as a loaded 'PALT' resource would be.
MPHandle Block(const std::vector<uint8_t>& bytes) {
  return CopyToMPHandle(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(GfxPalettes, ColourMatchingWeighsChannelsSkipsFlaggedEntriesAndPrefersTheFirst) {
  std::vector<KVRGB> e(10, KVRGB{200, 200, 200, 0});
  e[3] = e[7] = {10, 20, 30, 0};
  PaletteImage twins(e);
  // Entries 3 and 7 are equal, so the lower index wins until it is flagged; after that the search
  // passes over it and finds 7.
  EXPECT_EQ(FindColorMatch(10, 20, 30, twins.get()), 3);
  KVPaletteEntries(twins.get())[3].flags = KVRGB_NO_MATCH;
  EXPECT_EQ(FindColorMatch(10, 20, 30, twins.get()), 7);

  // Green weighs 4, red 3, blue 2: (0, 9, 0) is 324 away, (0, 0, 10) only 200, whatever the order.
  PaletteImage weighted({{0, 9, 0, 0}, {0, 0, 10, 0}});
  EXPECT_EQ(FindColorMatch(0, 0, 0, weighted.get()), 1);

  // Equally far: the lower index.
  PaletteImage tie({{255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 10, 0}});
  // Both candidates differ by 5 in blue, which makes 2 * 25 = 50 for each.
  EXPECT_EQ(FindColorMatch(0, 0, 5, tie.get()), 1);

  PaletteImage empty({});
  // With nothing to choose from, the answer is index 0. The same holds when every entry is
  // flagged, even though entry 1 below would match exactly.
  EXPECT_EQ(FindColorMatch(1, 2, 3, empty.get()), 0);
  PaletteImage allFlagged({{0, 0, 0, 1}, {9, 9, 9, 1}});
  EXPECT_EQ(FindColorMatch(9, 9, 9, allFlagged.get()), 0);
}

TEST(GfxPalettes, TransparentColourLiesPercentOfTheWay) {
  PaletteImage p({{0, 0, 0, 0}, {200, 100, 50, 0}, {100, 50, 25, 0}, {50, 25, 12, 0}});
  // Half of the way from black to (200, 100, 50) is (100, 50, 25), which is entry 2. At 25 percent
  // the target is about (50, 25, 12), entry 3.
  EXPECT_EQ(FindTransparentColor(0, 0, 0, 200, 100, 50, 50, p.get()), 2);
  EXPECT_EQ(FindTransparentColor(0, 0, 0, 200, 100, 50, 25, p.get()), 3);
  // Zero percent gives the first colour and 100 percent the second, so the two ends are not
  // swapped.
  EXPECT_EQ(FindTransparentColor(200, 100, 50, 0, 0, 0, 0, p.get()), 1);
  EXPECT_EQ(FindTransparentColor(200, 100, 50, 0, 0, 0, 100, p.get()), 0);
}

TEST(GfxPalettes, RGBToPixelByPortFormat) {
  MPHandle pal = CreateKVPalette(256, 0);  // grey ramp
  // The format decides how a colour is packed and the top byte of the colour is ignored. For
  // 0x123456 the 5-bit channels are 0x12 >> 3 = 2, 0x34 >> 3 = 6 and 0x56 >> 3 = 10, while 565
  // keeps six bits of green, 0x34 >> 2 = 13. Indexed ports look the colour up in their palette and
  // give 0 without one.
  struct Case {
    int32_t depth;
    int16_t pixFormat;
    MPHandle palette;
    uint32_t color;
    uint32_t pixel;
  } cases[] = {
      {16, PIXFORMAT_555, nullptr, 0xFFFFFF, 0x7FFF},
      {16, PIXFORMAT_565, nullptr, 0xFFFFFF, 0xFFFF},
      {32, PIXFORMAT_TRUECOLOR, nullptr, 0xFFFFFF, 0xFFFFFF},
      {24, PIXFORMAT_TRUECOLOR, nullptr, 0x80123456, 0x123456},
      {8, PIXFORMAT_INDEXED8, nullptr, 0xFFFFFF, 0},
      {16, PIXFORMAT_555, nullptr, 0x80123456, (2u << 10) | (6u << 5) | 10u},
      {16, PIXFORMAT_565, nullptr, 0x123456, (2u << 11) | (13u << 5) | 10u},
      {16, PIXFORMAT_INDEXED8, nullptr, 0xFFFFFF, 0},  // a 16-bit port without a 16-bit format
      {8, PIXFORMAT_INDEXED8, pal, 0x404040, 0x40},
      {8, PIXFORMAT_INDEXED8, pal, 0x80FFFFFF, 0xFF},
      {4, PIXFORMAT_INDEXED8, nullptr, 0xFFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " format " << c.pixFormat << " colour " << std::hex << c.color);
    // The port starts zeroed and gets only the three fields that the conversion is tested on.
    Offport port = {};
    port.depth = c.depth;
    port.pixFormat = c.pixFormat;
    port.palette = c.palette;
    EXPECT_EQ(RGBToPixel(&port, c.color), c.pixel);
  }
  DeallocMPHandle(pal);
}

TEST(GfxPalettes, CreatedPalettesAreGreyRampsWithCountZero) {
  MPHandle h = CreateKVPalette(3, 5);
  ASSERT_NE(h, nullptr);
  // The block is an 8-byte head and 4 bytes per entry, 20 bytes in all.
  EXPECT_EQ(GetMPHandleSize(h), 8 + 3 * 4);
  const auto* p = static_cast<const KVPalette*>(LockMPHandle(h, 1));
  EXPECT_EQ(p->refCount, 0);
  EXPECT_EQ(p->colorCount, 3);
  EXPECT_EQ(p->rangeCount, 0);
  EXPECT_EQ(p->info, 0);
  for (int i = 0; i < 3; ++i) {
    const KVRGB e = KVPaletteEntries(p)[i];
    EXPECT_EQ(e.red, i);
    EXPECT_EQ(e.green, i);
    EXPECT_EQ(e.blue, i);
    EXPECT_EQ(e.flags, 0);
  }
  LockMPHandle(h, 0);

  // A copy is a separate block that starts uncounted.
  SetMPRefHandleCount(h, 4);
  MPHandle copy = DuplicateKVPalette(h);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(GetMPRefHandleCount(copy), 0);
  EXPECT_EQ(GetMPRefHandleCount(h), 4);
  EXPECT_EQ(DuplicateKVPalette(nullptr), nullptr);
  DeallocMPHandle(copy);
  DeallocMPHandle(h);

  // The ramp wraps at 256; counts that a record cannot hold are refused.
  MPHandle big = CreateKVPalette(300, 0);
  const auto* pb = static_cast<const KVPalette*>(LockMPHandle(big, 1));
  EXPECT_EQ(KVPaletteEntries(pb)[256].red, 0);
  // Entry 299 holds 299 - 256 = 43.
  EXPECT_EQ(KVPaletteEntries(pb)[299].red, 43);
  LockMPHandle(big, 0);
  DeallocMPHandle(big);
  EXPECT_EQ(CreateKVPalette(-1, 0), nullptr);
  // The count field is a signed 16-bit number, so 0x8000 is the first count that does not fit.
  EXPECT_EQ(CreateKVPalette(0x8000, 0), nullptr);
}

TEST(GfxPalettes, UsableEntriesNeverPassTheBlockOr256) {
  struct Case {
    const char* what;
    int16_t claimed;
    int32_t stored;
    int32_t usable;
  } cases[] = {
      {"as claimed", 16, 16, 16},
      {"claims more entries than its bytes", 300, 10, 10},
      {"more than 256 entries", 1000, 1000, 256},
      {"a negative count", -5, 4, 0},
      {"head only", 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaletteImage image(Greys(c.stored));
    KVPalette head = {0, c.claimed, 0, 0};
    // Overwriting the head after the image is built lets the claimed count differ from the entries
    // stored. The usable count is the smallest of claim, stored entries and 256, and never below
    // 0: a claim of 300 with 10 stored gives 10.
    std::memcpy(image.bytes.data(), &head, sizeof(head));
    MPHandle h = Block(image.bytes);
    EXPECT_EQ(KVPaletteUsableCount(h), c.usable);
    KVRGB out[256];
    // The fill pattern would show through in any entry that the read leaves alone; all 256 must be
    // written, those past the usable count with zeros.
    std::memset(out, 0x5A, sizeof(out));
    EXPECT_EQ(ReadKVPaletteEntries(h, out), c.usable);
    for (int i = 0; i < 256; ++i) {
      const uint8_t want = i < c.usable ? static_cast<uint8_t>(i) : 0;
      ASSERT_EQ(out[i].red, want) << "entry " << i;
      ASSERT_EQ(out[i].flags, 0) << "entry " << i;
    }
    DeallocMPHandle(h);
  }
  // A block too short for the head, and no block at all.
  MPHandle stub = Block({1, 0, 2});
  // Three bytes cannot hold the 8-byte head, so the count in it must not be looked at.
  EXPECT_EQ(KVPaletteUsableCount(stub), 0);
  DeallocMPHandle(stub);
  EXPECT_EQ(KVPaletteUsableCount(nullptr), 0);
}

TEST(GfxPalettes, GDIPalettesBothWays) {
  PaletteImage image({{10, 20, 30, 1}, {40, 50, 60, 0}, {70, 80, 90, 0}});
  MPHandle h = Block(image.bytes);
  plat::HPALETTE gdi = KVPaletteToHPALETTE(h);
  ASSERT_NE(gdi, nullptr);
  plat::PALETTEENTRY e[4] = {};
  // Four entries are asked for and three returned, which shows that the GDI palette is no larger
  // than the record.
  ASSERT_EQ(plat::GetPaletteEntries(gdi, 0, 4, e), 3u);
  EXPECT_EQ(e[0].peRed, 10);
  EXPECT_EQ(e[2].peBlue, 90);
  // The source entry's matching flag is replaced by the GDI flag and not carried over, which is
  // why the way back yields 0.
  EXPECT_EQ(e[0].peFlags, plat::PC_NOCOLLAPSE);

  MPHandle back = HPALETTEToKVPalette(gdi);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(GetMPRefHandleCount(back), 0);
  KVRGB out[256];
  ASSERT_EQ(ReadKVPaletteEntries(back, out), 3);
  EXPECT_EQ(out[1].green, 50);
  EXPECT_EQ(out[0].flags, 0);  // GDI palettes carry no matching flags
  plat::DeleteObject(gdi);
  DeallocMPHandle(back);
  DeallocMPHandle(h);

  // A record that claims more than it holds gives only what it holds; none gives no palette.
  PaletteImage five(Greys(5));
  KVPalette head = {0, 300, 0, 0};
  std::memcpy(five.bytes.data(), &head, sizeof(head));
  MPHandle damaged = Block(five.bytes);
  gdi = KVPaletteToHPALETTE(damaged);
  // With a null buffer GetPaletteEntries just returns the number of entries in the palette.
  EXPECT_EQ(plat::GetPaletteEntries(gdi, 0, 0, nullptr), 5u);
  plat::DeleteObject(gdi);
  DeallocMPHandle(damaged);
  EXPECT_EQ(KVPaletteToHPALETTE(nullptr), nullptr);
  EXPECT_EQ(HPALETTEToKVPalette(nullptr), nullptr);
}

TEST(GfxPalettes, CollapsingTurnsEntriesIntoPixelWordsOnce) {
  PaletteImage p({{255, 255, 255, 0}, {0x12, 0x34, 0x56, 1}, {8, 4, 8, 0}});
  // Entry 1 is flagged against matching, but that has no bearing on packing its colour.
  EXPECT_EQ(CollapseKVColor(p.get(), KV_COLLAPSE_555, 1), (2u << 10) | (6u << 5) | 10u);
  EXPECT_EQ(CollapseKVColor(p.get(), KV_COLLAPSE_565, 1), (2u << 11) | (13u << 5) | 10u);
  // 3 is not a known packing, so the answer is 0; CollapseKVPalette likewise leaves the record
  // unchanged for 0 and 3.
  EXPECT_EQ(CollapseKVColor(p.get(), 3, 1), 0u);
  EXPECT_EQ(CollapseKVColor(p.get(), KV_COLLAPSE_555, 3), 0u);  // beyond the entries

  PaletteImage untouched({{1, 2, 3, 4}});
  const std::vector<uint8_t> before = untouched.bytes;
  CollapseKVPalette(untouched.get(), 0);
  CollapseKVPalette(untouched.get(), 3);
  EXPECT_EQ(untouched.bytes, before);

  CollapseKVPalette(p.get(), KV_COLLAPSE_565);
  // The low four bits of info record which packing the entries now have, and this is what stops a
  // second collapse.
  EXPECT_EQ(p.get()->info & 0xF, 2);
  const KVRGB16* words = KVPaletteWords(p.get());
  EXPECT_EQ(words[0], 0xFFFF);
  EXPECT_EQ(words[1], (2u << 11) | (13u << 5) | 10u);
  // For (8, 4, 8) the channels become 8 >> 3 = 1, 4 >> 2 = 1 and 8 >> 3 = 1.
  EXPECT_EQ(words[2], (1u << 11) | (1u << 5) | 1u);
  // Collapsed already: neither a second collapse nor a colour query reads the words as entries.
  const std::vector<uint8_t> collapsed = p.bytes;
  CollapseKVPalette(p.get(), KV_COLLAPSE_555);
  EXPECT_EQ(p.bytes, collapsed);
  // Entry 0 was white and would give 0xFFFF if it were still read as a colour.
  EXPECT_EQ(CollapseKVColor(p.get(), KV_COLLAPSE_565, 0), 0u);

  PaletteImage q({{255, 0, 0, 0}});
  q.get()->info = 0x30;  // other info bits survive
  CollapseKVPalette(q.get(), KV_COLLAPSE_555);
  // The packing number 1 is added to the bits already there: 0x30 | 1 = 0x31.
  EXPECT_EQ(q.get()->info, 0x31);
  EXPECT_EQ(KVPaletteWords(q.get())[0], 0x7C00);
}

TEST(GfxPalettes, DepthFromBytesPer) {
  EXPECT_EQ(DepthFromBytesPer(1), 8);
  EXPECT_EQ(DepthFromBytesPer(2), 16);
  EXPECT_EQ(DepthFromBytesPer(3), 24);
  EXPECT_EQ(DepthFromBytesPer(4), 32);
}

// Every cell against every colour, the obvious way.
std::vector<uint8_t> BruteForceInvMap(const std::vector<KVRGB>& pal, int colors, int bits) {
  // Each channel is cut into side steps of x values. With 4 bits that is 16 steps of 16.
  const int side = 1 << bits, x = 1 << (8 - bits);
  std::vector<uint8_t> map(static_cast<size_t>(side * side * side));
  for (int r = 0; r < side; ++r)
    for (int g = 0; g < side; ++g)
      for (int b = 0; b < side; ++b) {
        // Distances are measured from the middle of a cell, so with 4 bits the first cell stands
        // for 8 and the last for 248.
        const int cr = r * x + x / 2, cg = g * x + x / 2, cb = b * x + x / 2;
        // The starting distance lies above the largest possible one, about 3 * 255 * 255 = 195075,
        // so the first entry always replaces it.
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < colors; ++i) {
          const int dr = cr - pal[i].red, dg = cg - pal[i].green, db = cb - pal[i].blue;
          const int d = dr * dr + dg * dg + db * db;
          // The strict comparison keeps the earlier entry on a tie, the rule that the duplicated
          // entry in the test below relies on.
          if (d < bestD) bestD = d, best = i;
        }
        // Red is the most significant part of the cell index and blue the least.
        map[static_cast<size_t>((r * side + g) * side + b)] = static_cast<uint8_t>(best);
      }
  return map;
}

TEST(GfxPalettes, InverseColourMapEqualsBruteForce) {
  // The fixed seed makes the generator give the same sequence on each run, so a failure can be
  // repeated.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<KVRGB> pal(256);
  for (KVRGB& e : pal) e = {static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)), 1};
  pal[17] = pal[90];  // a tie between two entries goes to the lower one
  PaletteImage image(pal);

  // 16 steps for each of three channels make 4096 cells.
  std::vector<uint8_t> map(4096);
  MakeInvCMap(image.get(), map.data());
  EXPECT_EQ(map, BruteForceInvMap(pal, 254, 4));  // flags are not consulted; 254 entries

  for (int bits : {1, 3, 5}) {
    SCOPED_TRACE(bits);
    const size_t cells = size_t{1} << (3 * bits);
    std::vector<uint8_t> m(cells);
    // The caller supplies the distance buffer, with one element per cell just like the map: 32768
    // of each for 5 bits.
    std::vector<uint32_t> dist(cells);
    _MakeInvCMap(100, image.get(), bits, dist.data(), m.data());
    EXPECT_EQ(m, BruteForceInvMap(pal, 100, bits));
  }

  // A palette smaller than 254 entries: only its own entries take part (the sanitizer build
  // catches any read past the record).
  std::vector<KVRGB> small(pal.begin(), pal.begin() + 12);
  PaletteImage smallImage(small);
  MakeInvCMap(smallImage.get(), map.data());
  EXPECT_EQ(map, BruteForceInvMap(small, 12, 4));
}

}  // namespace
