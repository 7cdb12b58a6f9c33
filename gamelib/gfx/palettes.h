// Palettes: the library's own reference-counted palette record, its 'PALT' resource image,
// colour matching, RGB colours turned into pixel values of a port, the inverse colour map, and
// palettes collapsed into 16-bit pixel words for drawing 8-bit art on 16-bit ports.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "platform/gdi.h"

struct Offport;

// One palette entry. flags bit 0: the entry takes no part in colour matching.
struct KVRGB {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t flags;
};
static_assert(sizeof(KVRGB) == 4);

// The head of a palette record; colorCount entries follow it at byte 8 (KVRGB, or 16-bit pixel
// words once collapsed). The block in memory is the 'PALT' image byte for byte.
struct KVPalette {
  int16_t refCount;
  int16_t colorCount;
  int16_t rangeCount;
  // Low four bits: 0 = entries are KVRGB, 1 = collapsed to 5-5-5 words, 2 = to 5-6-5 words.
  int16_t info;
};
static_assert(sizeof(KVPalette) == 8);

using KVRGB16 = uint16_t;

constexpr int32_t KV_PALETTE_HEAD_BYTES = 8;
constexpr int32_t KV_PALETTE_MAX_COLORS = 256;  // what any port or colour table can take
constexpr int16_t KVRGB_NO_MATCH = 0x1;         // entry flag

inline KVRGB* KVPaletteEntries(KVPalette* p) {
  return reinterpret_cast<KVRGB*>(reinterpret_cast<uint8_t*>(p) + KV_PALETTE_HEAD_BYTES);
}
inline const KVRGB* KVPaletteEntries(const KVPalette* p) {
  return reinterpret_cast<const KVRGB*>(reinterpret_cast<const uint8_t*>(p) + KV_PALETTE_HEAD_BYTES);
}
inline KVRGB16* KVPaletteWords(KVPalette* p) {
  return reinterpret_cast<KVRGB16*>(reinterpret_cast<uint8_t*>(p) + KV_PALETTE_HEAD_BYTES);
}
inline const KVRGB16* KVPaletteWords(const KVPalette* p) {
  return reinterpret_cast<const KVRGB16*>(reinterpret_cast<const uint8_t*>(p) + KV_PALETTE_HEAD_BYTES);
}
inline int32_t KVPaletteBytes(int32_t colorCount) { return KV_PALETTE_HEAD_BYTES + 4 * colorCount; }

// --- palette handles ----------------------------------------------------------------------------

// A zeroed record of colorCount grey-ramp entries (i, i, i) with count 0; rangeCount is not
// stored. Null for a negative count, one beyond 32767, or no memory.
MPRefHandle CreateKVPalette(int32_t colorCount, int32_t rangeCount);
// A copy of the whole block with its count at 0; null for null.
MPRefHandle DuplicateKVPalette(MPRefHandle h);

// The entries of a palette handle that can really be read: colorCount, but never more than 256
// nor more than the block holds ((size - 8) / 4); 0 for null or a damaged record. Every path that
// copies a palette handle's entries into a fixed table takes at most this many.
int32_t KVPaletteUsableCount(MPRefHandle h);
// Copies the usable entries of h into out[0..255] and makes the rest black with flags 0; returns
// the usable count. A collapsed palette has no RGB entries: all black, 0.
int32_t ReadKVPaletteEntries(MPRefHandle h, KVRGB out[KV_PALETTE_MAX_COLORS]);

// Copies the record of h into out (room for 256 entries): its head with the usable count and
// its info, and the usable entries as they stand (RGB entries, or the pixel words of a collapsed
// record); every later entry is 0. Returns the usable count.
int32_t CopyKVPaletteRecord(MPRefHandle h, KVPalette* out);

// A GDI palette of the usable entries, each marked PC_NOCOLLAPSE; null when there are none.
plat::HPALETTE KVPaletteToHPALETTE(MPRefHandle h);
// A new palette (count 0) of the GDI palette's entries, at most 256; null for an empty palette.
MPRefHandle HPALETTEToKVPalette(plat::HPALETTE hPal);

// --- colour matching ----------------------------------------------------------------------------

// The first entry nearest to (r, g, b) by 3 dr^2 + 4 dg^2 + 2 db^2, skipping entries flagged
// KVRGB_NO_MATCH; 0 for an empty palette or when every entry is skipped.
uint8_t FindColorMatch(uint8_t r, uint8_t g, uint8_t b, const KVPalette* palette);
// The same over a plain entry array.
uint8_t FindColorMatchIn(uint8_t r, uint8_t g, uint8_t b, const KVRGB* entries, int32_t count);
// The entry nearest to the colour percent % of the way from the first colour to the second.
uint8_t FindTransparentColor(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2,
                             int16_t percent, const KVPalette* palette);

// The pixel value of the RGB colour 0x..RRGGBB on the port: a palette match on 8 bits (0 without
// a palette), a 5-5-5 or 5-6-5 word on 16 bits, the colour itself on 24 and 32 bits, else 0.
uint32_t RGBToPixel(const Offport* pOffport, uint32_t color);

// 8, 16, 24, 32 for 1 to 4 bytes per pixel; glPixDepth for anything else.
int32_t DepthFromBytesPer(int32_t bytesPer);

// --- inverse colour map -------------------------------------------------------------------------

// For every cell of a cube of 2^bits cells per channel, the index of the nearest of the palette's
// first `colors` entries to the cell's centre (plain squared distance, ties to the lower index).
// rgbmap and dist_buf hold 2^(3 bits) entries, red outermost. Entries beyond the palette's own
// count are never read.
void _MakeInvCMap(int32_t colors, const KVPalette* colormap, int32_t bits, uint32_t* dist_buf, uint8_t* rgbmap);
// The 4096-cell map (4 bits per channel) of the palette's first 254 entries.
void MakeInvCMap(const KVPalette* palette, uint8_t* map);

// --- collapsed palettes -------------------------------------------------------------------------

enum : int32_t { KV_COLLAPSE_555 = 1, KV_COLLAPSE_565 = 2 };

// Turns the entries of an uncollapsed palette into 5-5-5 (type 1) or 5-6-5 (type 2) pixel words
// in place and records the type in info; anything else is left as it is.
void CollapseKVPalette(KVPalette* cyp, int32_t type);
// Entry index of an uncollapsed palette as a 5-5-5 or 5-6-5 word; 0 for a collapsed palette,
// another type or an index outside the palette.
uint32_t CollapseKVColor(const KVPalette* cyp, int32_t type, int32_t index);
