/*
 * Builds, copies and converts palette records, matches colours against them and turns RGB values
 * into pixel values. Functions given a handle lock the block just while they use it, and the
 * readers first ask KVPaletteUsableCount how many entries may be touched. Functions given a
 * KVPalette pointer do no locking, so the record must stay in place during the call. The low bits
 * of info steer the flow: once CollapseKVPalette has run, the entries are pixel words and the RGB
 * readers report nothing. On 8-bit ports RGBToPixel goes through ReadKVPaletteEntries into
 * FindColorMatchIn.
 */
#include "gamelib/gfx/palettes.h"

#include <algorithm>
#include <cstring>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"

namespace {

// Masks the part of info that tells how the entries are stored. Code that reads entries as KVRGB
// must find these bits zero first, or it would take packed words for colours.
constexpr int16_t kCollapseBits = 0x000F;

// The head of a locked palette block; its size has been checked to hold it.
KVPalette ReadHead(const uint8_t* block) {
  KVPalette head;
  std::memcpy(&head, block, sizeof(head));
  return head;
}

// Keeps the top five bits of each channel and leaves bit 15 clear: (255, 128, 8) gives 31, 16 and
// 1, packed as 0x7E01.
uint16_t To555(const KVRGB& c) {
  return static_cast<uint16_t>(((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3));
}

// Green keeps six bits here, so red moves up one place: (255, 128, 8) gives 31, 32 and 1, packed
// as 0xFC01.
uint16_t To565(const KVRGB& c) {
  return static_cast<uint16_t>(((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3));
}

}  // namespace

MPRefHandle CreateKVPalette(int32_t colorCount, int32_t rangeCount) {
  // colorCount is stored as an int16_t, so a larger count would turn negative in the record.
  if (colorCount < 0 || colorCount > 0x7FFF) return nullptr;
  MPRefHandle h = AllocMPHandle(KVPaletteBytes(colorCount));
  auto* p = static_cast<KVPalette*>(LockMPHandle(h, 1));
  if (p == nullptr) return nullptr;
  std::memset(p, 0, static_cast<size_t>(KVPaletteBytes(colorCount)));
  p->colorCount = static_cast<int16_t>(colorCount);
  KVRGB* rgb = KVPaletteEntries(p);
  for (int32_t i = 0; i < colorCount; ++i) {
    // The ramp wraps after 255: entry 256 is black again.
    const auto level = static_cast<uint8_t>(i);
    rgb[i] = KVRGB{level, level, level, 0};
  }
  LockMPHandle(h, 0);
  return h;
}

MPRefHandle DuplicateKVPalette(MPRefHandle h) {
  if (h == nullptr) return nullptr;
  MPRefHandle copy = MPDuplicateHandle(h);
  if (copy != nullptr) SetMPRefHandleCount(copy, 0);
  return copy;
}

// The local struct repeats the layout of LOGPALETTE with room for 256 entries, because the
// platform type declares just one. A collapsed palette reads as zero entries and so gets no GDI
// palette.
plat::HPALETTE KVPaletteToHPALETTE(MPRefHandle h) {
  KVRGB rgb[KV_PALETTE_MAX_COLORS];
  const int32_t count = ReadKVPaletteEntries(h, rgb);
  struct {
    uint16_t palVersion;
    uint16_t palNumEntries;
    plat::PALETTEENTRY entries[KV_PALETTE_MAX_COLORS];
  } logical = {0x300, static_cast<uint16_t>(count), {}};
  for (int32_t i = 0; i < count; ++i)
    logical.entries[i] = plat::PALETTEENTRY{rgb[i].red, rgb[i].green, rgb[i].blue, plat::PC_NOCOLLAPSE};
  return plat::CreatePalette(reinterpret_cast<const plat::LOGPALETTE*>(&logical));
}

MPRefHandle HPALETTEToKVPalette(plat::HPALETTE hPal) {
  plat::PALETTEENTRY entries[KV_PALETTE_MAX_COLORS];
  const auto n = static_cast<int32_t>(plat::GetPaletteEntries(hPal, 0, KV_PALETTE_MAX_COLORS, entries));
  if (n <= 0) return nullptr;
  MPRefHandle h = CreateKVPalette(n, 0);
  auto* p = static_cast<KVPalette*>(LockMPHandle(h, 1));
  if (p == nullptr) return nullptr;
  // The GDI flags are dropped, so each entry takes part in colour matching.
  for (int32_t i = 0; i < n; ++i) KVPaletteEntries(p)[i] = KVRGB{entries[i].peRed, entries[i].peGreen, entries[i].peBlue, 0};
  LockMPHandle(h, 0);
  return h;
}

int32_t KVPaletteUsableCount(MPRefHandle h) {
  const int32_t size = GetMPHandleSize(h);
  // The head is read from the block below, so a block shorter than the head must be turned away
  // first.
  if (size < KV_PALETTE_HEAD_BYTES) return 0;
  const auto* block = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  if (block == nullptr) return 0;
  const KVPalette head = ReadHead(block);
  LockMPHandle(h, 0);
  // Collapsing does not shrink the block, so four bytes per entry holds for both layouts. A
  // 408-byte block fits 100 entries, and a colorCount of 256 in it yields 100; a negative
  // colorCount yields 0.
  const int32_t fits = (size - KV_PALETTE_HEAD_BYTES) / 4;
  return std::max(0, std::min({static_cast<int32_t>(head.colorCount), KV_PALETTE_MAX_COLORS, fits}));
}

int32_t ReadKVPaletteEntries(MPRefHandle h, KVRGB out[KV_PALETTE_MAX_COLORS]) {
  // Clearing comes before any early return, so out is fully defined even when 0 is returned.
  std::memset(out, 0, sizeof(KVRGB) * KV_PALETTE_MAX_COLORS);
  const int32_t count = KVPaletteUsableCount(h);
  if (count == 0) return 0;
  const auto* block = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  if (block == nullptr) return 0;
  const KVPalette head = ReadHead(block);
  int32_t read = 0;
  if ((head.info & kCollapseBits) == 0) {
    std::memcpy(out, block + KV_PALETTE_HEAD_BYTES, sizeof(KVRGB) * static_cast<size_t>(count));
    read = count;
  }
  LockMPHandle(h, 0);
  return read;
}

// out must have 1032 bytes: the 8-byte head and 256 entries of 4 bytes. Its refCount stays 0, as
// the copy is not a counted handle.
int32_t CopyKVPaletteRecord(MPRefHandle h, KVPalette* out) {
  std::memset(out, 0, static_cast<size_t>(KVPaletteBytes(KV_PALETTE_MAX_COLORS)));
  const int32_t count = KVPaletteUsableCount(h);
  if (count == 0) return 0;
  const auto* block = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  if (block == nullptr) return 0;
  const KVPalette head = ReadHead(block);
  out->colorCount = static_cast<int16_t>(count);
  out->rangeCount = head.rangeCount;
  out->info = head.info;
  std::memcpy(KVPaletteEntries(out), block + KV_PALETTE_HEAD_BYTES, sizeof(KVRGB) * static_cast<size_t>(count));
  LockMPHandle(h, 0);
  return count;
}

// A linear search with green weighted most. For (10, 10, 10), black scores 900 and (12, 10, 10)
// scores 12, so the latter wins. The strict comparison keeps the lower index on a tie. The index
// is returned as a byte, so count should not exceed 256.
uint8_t FindColorMatchIn(uint8_t r, uint8_t g, uint8_t b, const KVRGB* entries, int32_t count) {
  int32_t best = 0;
  int32_t bestDistance = 0x7FFFFFFF;
  for (int32_t i = 0; i < count; ++i) {
    const KVRGB& e = entries[i];
    if (e.flags & KVRGB_NO_MATCH) continue;
    const int32_t dr = r - e.red, dg = g - e.green, db = b - e.blue;
    const int32_t d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
      // Nothing can beat a distance of 0, and stopping here still returns the first exact match.
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t FindColorMatch(uint8_t r, uint8_t g, uint8_t b, const KVPalette* palette) {
  if (palette == nullptr || palette->colorCount <= 0) return 0;
  return FindColorMatchIn(r, g, b, KVPaletteEntries(palette), palette->colorCount);
}

uint8_t FindTransparentColor(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2,
                             int16_t percent, const KVPalette* palette) {
  // Integer interpolation per channel: from 200 to 100 at 25 percent is 200 - 2500 / 100 = 175. A
  // percent between 0 and 100 keeps the result between the two colours and within a byte.
  const auto mix = [percent](int32_t c1, int32_t c2) {
    return static_cast<uint8_t>(c1 + (c2 - c1) * percent / 100);
  };
  return FindColorMatch(mix(r1, r2), mix(g1, g2), mix(b1, b2), palette);
}

uint32_t RGBToPixel(const Offport* pOffport, uint32_t color) {
  if (pOffport == nullptr) return 0;
  switch (pOffport->depth) {
    case 8: {
      if (pOffport->palette == nullptr) return 0;
      KVRGB entries[KV_PALETTE_MAX_COLORS];
      const int32_t count = ReadKVPaletteEntries(pOffport->palette, entries);
      return FindColorMatchIn(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                              static_cast<uint8_t>(color), entries, count);
    }
    case 16:
      // The shifts move each channel's top bits straight into place, giving the same words as
      // To555 and To565: 0xFF8008 becomes 0x7E01 here and 0xFC01 for format 3.
      if (pOffport->pixFormat == 2)
        return ((color >> 9) & 0x7C00) | ((color >> 6) & 0x03E0) | ((color >> 3) & 0x001F);
      if (pOffport->pixFormat == 3)
        return ((color >> 8) & 0xF800) | ((color >> 5) & 0x07E0) | ((color >> 3) & 0x001F);
      return 0;
    case 24:
    case 32:
      return color & 0xFFFFFF;
    default:
      return 0;
  }
}

int32_t DepthFromBytesPer(int32_t bytesPer) {
  switch (bytesPer) {
    case 1: return 8;
    case 2: return 16;
    case 3: return 24;
    case 4: return 32;
    default: return glPixDepth;
  }
}

// Visits the whole cube once per entry and keeps the nearest entry so far in rgbmap, with its
// distance in dist_buf. KVRGB_NO_MATCH is not consulted, so flagged entries can be chosen too.
void _MakeInvCMap(int32_t colors, const KVPalette* colormap, int32_t bits, uint32_t* dist_buf, uint8_t* rgbmap) {
  if (bits < 1 || bits > 8 || dist_buf == nullptr || rgbmap == nullptr) return;
  const int32_t side = 1 << bits;
  const int32_t cells = side * side * side;
  const int32_t x = 1 << (8 - bits);  // cell width in channel units
  if (colormap != nullptr) colors = std::min(colors, static_cast<int32_t>(colormap->colorCount));
  if (colormap == nullptr || colors <= 0) {
    std::memset(rgbmap, 0, static_cast<size_t>(cells));
    for (int32_t i = 0; i < cells; ++i) dist_buf[i] = 0xFFFFFFFFu;
    return;
  }
  const KVRGB* entries = KVPaletteEntries(colormap);
  for (int32_t i = 0; i < colors; ++i) {
    const KVRGB& c = entries[i];
    // Distances along each axis are stepped incrementally: moving one cell from centre u to
    // u + x changes (u - c)^2 by 2x(u - c) + x^2.
    int32_t rdist = (x / 2 - c.red) * (x / 2 - c.red);
    // With bits = 4, x is 16 and the first centre is 8. For red 20 the distance starts at 144 and
    // the step is -128, giving 16 for centre 24; the step then grows by 512 to 384, giving 400 for
    // centre 40.
    int32_t rinc = 2 * x * (x / 2 - c.red) + x * x;
    int32_t cell = 0;
    for (int32_t ri = 0; ri < side; ++ri, rdist += rinc, rinc += 2 * x * x) {
      int32_t gdist = rdist + (x / 2 - c.green) * (x / 2 - c.green);
      int32_t ginc = 2 * x * (x / 2 - c.green) + x * x;
      for (int32_t gi = 0; gi < side; ++gi, gdist += ginc, ginc += 2 * x * x) {
        int32_t bdist = gdist + (x / 2 - c.blue) * (x / 2 - c.blue);
        int32_t binc = 2 * x * (x / 2 - c.blue) + x * x;
        for (int32_t bi = 0; bi < side; ++bi, ++cell, bdist += binc, binc += 2 * x * x) {
          const auto d = static_cast<uint32_t>(bdist);
          // Entry 0 fills each cell unconditionally, so dist_buf needs no preparation by the
          // caller.
          if (i == 0 || d < dist_buf[cell]) {
            dist_buf[cell] = d;
            rgbmap[cell] = static_cast<uint8_t>(i);
          }
        }
      }
    }
  }
}

// map must hold 4096 bytes. The distances take 16384 bytes of glScratch, whose contents are
// overwritten, or of the static table. Both are shared between calls, so one map must be finished
// before another is begun.
void MakeInvCMap(const KVPalette* palette, uint8_t* map) {
  static uint32_t fallback[4096];
  uint32_t* dist = glScratch != nullptr ? reinterpret_cast<uint32_t*>(glScratch) : fallback;
  _MakeInvCMap(254, palette, 4, dist, map);
}

// The RGB values are lost, while colorCount and the block size stay the same. An already collapsed
// palette is left alone because its words would otherwise be packed again as if they were colours.
void CollapseKVPalette(KVPalette* cyp, int32_t type) {
  if (cyp == nullptr || (cyp->info & kCollapseBits) != 0) return;
  if (type != KV_COLLAPSE_555 && type != KV_COLLAPSE_565) return;
  const KVRGB* rgb = KVPaletteEntries(cyp);
  KVRGB16* words = KVPaletteWords(cyp);
  // Word i lies at or before entry i, so a forward pass reads every entry before overwriting it.
  for (int32_t i = 0; i < cyp->colorCount; ++i) {
    // Entry i is copied out first because word 0 overlaps entry 0. Later words fall on entries
    // already read: word 3 takes bytes 14 and 15, inside entry 1.
    const KVRGB c = rgb[i];
    words[i] = type == KV_COLLAPSE_555 ? To555(c) : To565(c);
  }
  // The type values 1 and 2 are themselves the low bits of info; the higher bits are kept.
  cyp->info = static_cast<int16_t>((cyp->info & ~kCollapseBits) | type);
}

// Gives the word CollapseKVPalette would store for one entry, without changing the palette.
uint32_t CollapseKVColor(const KVPalette* cyp, int32_t type, int32_t index) {
  if (cyp == nullptr || (cyp->info & kCollapseBits) != 0) return 0;
  if (index < 0 || index >= cyp->colorCount) return 0;
  const KVRGB c = KVPaletteEntries(cyp)[index];
  if (type == KV_COLLAPSE_555) return To555(c);
  if (type == KV_COLLAPSE_565) return To565(c);
  return 0;
}
