/*
 * Checks, draws and edits tile images held as raw bytes, reading their head fields through
 * little-endian accessors. Loading runs ValidateTile once, and the later row, run and palette
 * walks trust the counts and offsets it accepted instead of checking them again. TileDrawEx clips
 * the tile to the draw clip, prepares colours and calls a routine from the blitter tables, so
 * those tables must already be set for the port and tile depth. Drawing can change the tile
 * itself: 16-bit pixels are converted in place, and palette 0 is collapsed in place unless a copy
 * is asked for. The collapsed copy and the padded colour words live in file-wide buffers that
 * later draws reuse.
 */
#include "gamelib/gfx/tiles.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "gamelib/core/byte_utils.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/res/little_endian_fields.h"

namespace {

// Masks the part of a palette's info that tells which collapse, if any, it has been through.
constexpr int16_t kCollapseBits = 0xF;

uint8_t* Bytes(TileHdr* t) { return reinterpret_cast<uint8_t*>(t); }
const uint8_t* Bytes(const TileHdr* t) { return reinterpret_cast<const uint8_t*>(t); }

uint16_t Load16(const uint8_t* p) { return ReadLE16(p); }
void Store16(uint8_t* p, uint32_t v) { WriteLE16(p, v); }

// Colour words for indices a palette does not reach read as black, so that every index of an
// 8-bit tile has a word to draw with.
uint16_t sgPaddedColours[KV_PALETTE_MAX_COLORS];

// The last palette collapsed from a copy, kept with the bytes it was made from: tiles drawn one
// after another mostly share their palette, and comparing it costs less than collapsing again.
struct CopyCollapse {
  alignas(4) uint8_t source[KV_PALETTE_HEAD_BYTES + 4 * KV_PALETTE_MAX_COLORS];
  int32_t bytes = 0;
  int32_t type = 0;
  uint16_t words[KV_PALETTE_MAX_COLORS];
};
// There is one entry, so alternating between two palettes collapses on each call. A returned
// pointer to its words holds only until the next call that misses.
CopyCollapse sgCopyCollapse;

// Colour words of palette `pal` collapsed to `type` without changing it: a copy in the scratch
// palette is collapsed, as every 8-bit art drawn with copies shares one scratch palette.
const uint16_t* CollapsedCopy(const KVPalette* pal, int32_t type) {
  CopyCollapse& c = sgCopyCollapse;
  const int32_t bytes = KVPaletteBytes(pal->colorCount);
  // A hit needs the same length, target format and bytes. Comparing contents rather than addresses
  // notices a palette edited in place and also lets separate tiles with equal palettes share the
  // result. This comes before the scratch palette test because a hit does not need the scratch
  // palette.
  if (c.bytes == bytes && c.type == type && std::memcmp(c.source, pal, static_cast<size_t>(bytes)) == 0) return c.words;
  if (gpScratchPalette == nullptr) return nullptr;
  // The key is taken from the uncollapsed input. Collapsing rewrites the scratch palette, so bytes
  // saved from there afterwards would not match the caller's palette next time.
  std::memcpy(c.source, pal, static_cast<size_t>(bytes));
  ExMove(pal, gpScratchPalette, static_cast<uint32_t>(bytes));
  CollapseKVPalette(gpScratchPalette, type);
  const int32_t n = gpScratchPalette->colorCount;
  std::memcpy(c.words, KVPaletteWords(gpScratchPalette), 2 * static_cast<size_t>(n));
  // Clears the words past the palette's end, which could otherwise still hold colours from a
  // longer palette collapsed earlier.
  std::memset(c.words + n, 0, 2 * static_cast<size_t>(KV_PALETTE_MAX_COLORS - n));
  c.bytes = bytes;
  c.type = type;
  return c.words;
}

// 5-5-5 to 5-6-5 (the new low green bit is 0) and back.
uint16_t To565(uint16_t v) { return static_cast<uint16_t>(((v << 1) & 0xFFC0) | (v & 0x1F)); }
// Drops the low green bit, so 0xFFDF returns to 0x7FFF, but 0xFFFF also becomes 0x7FFF and a round
// trip from 5-6-5 can lose that bit.
uint16_t To555(uint16_t v) { return static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x1F)); }

// Walks one packed row from its offset-table entry: visit(end, count, pixels) for each run
// until the last. The tile has been validated.
template <typename Visit>
void ForEachRun(const TileHdr* t, int32_t y, Visit visit) {
  const uint8_t* data = TileData(t);
  // Row offsets count from the start of the pixel data, not from the start of the tile.
  const uint8_t* run = data + ReadLE32(data + 4 * static_cast<size_t>(y));
  const int32_t bpp = TileBytesPer(t);
  for (;;) {
    // Each run starts with two 16-bit words: the column just past its last pixel, then the count
    // with the last-run flag. The first run is read before any test, so even a blank row needs one
    // run, for instance with end 0, count 0 and the flag set.
    const int32_t end = Load16(run);
    const uint16_t word = Load16(run + 2);
    const int32_t n = word & 0x7FFF;
    if (!visit(end, n, run + 4)) return;
    if (word & kPRLELastRun) return;
    // Skips the four head bytes and the pixels: three 16-bit pixels make a step of 4 + 3 * 2 = 10
    // bytes.
    run += 4 + static_cast<size_t>(n) * bpp;
  }
}

// Rewrites every pixel word of a 16-bit tile through convert.
template <typename Convert>
void ConvertWords(TileHdr* pTile, Convert convert) {
  const int32_t height = TileHeight(pTile), width = TileWidth(pTile);
  if (TileType(pTile) == TILE_PRLE) {
    for (int32_t y = 0; y < height; ++y) {
      ForEachRun(pTile, y, [&](int32_t, int32_t n, const uint8_t* pixels) {
        uint8_t* p = const_cast<uint8_t*>(pixels);
        for (int32_t k = 0; k < n; ++k) Store16(p + 2 * k, convert(Load16(p + 2 * k)));
        return true;
      });
    }
    return;
  }
  uint8_t* row = TileData(pTile);
  for (int32_t y = 0; y < height; ++y, row += TileRowBytes(pTile))
    for (int32_t x = 0; x < width; ++x) Store16(row + 2 * x, convert(Load16(row + 2 * x)));
}

void SetInfoBit(TileHdr* t, int16_t bit, bool on) {
  const int32_t info = TileInfo(t);
  SetTileField16(t, TILE_OFF_INFO, on ? (info | bit) : (info & ~bit));
}

}  // namespace

// --- fields ---------------------------------------------------------------------------------------

int16_t TileField16(const TileHdr* t, int32_t offset) { return static_cast<int16_t>(ReadLE16(Bytes(t) + offset)); }
void SetTileField16(TileHdr* t, int32_t offset, int32_t value) { WriteLE16(Bytes(t) + offset, static_cast<uint32_t>(value)); }
// The field starts at byte 22 and fills the head up to 26. It is not on a four-byte boundary even
// in an aligned tile, hence the byte-based read.
int32_t TilePaletteOffset(const TileHdr* t) { return static_cast<int32_t>(ReadLE32(Bytes(t) + TILE_OFF_PALETTEOFFSET)); }
uint32_t TileKeyColor(const TileHdr* t) { return ReadLE32(Bytes(t) + TILE_OFF_KEYCOLOR); }
uint8_t* TileData(TileHdr* t) { return Bytes(t) + kTileHdrSize; }
const uint8_t* TileData(const TileHdr* t) { return Bytes(t) + kTileHdrSize; }

// --- loading ----------------------------------------------------------------------------------------

int32_t ValidateTile(const uint8_t* p, int64_t size) {
  if (p == nullptr || size < kTileHdrSize) return 0;
  const auto* t = reinterpret_cast<const TileHdr*>(p);
  const int32_t type = TileType(t), height = TileHeight(t), width = TileWidth(t);
  const int32_t info = TileInfo(t);
  if (type < TILE_SOLID || type > TILE_PRLE || height < 0 || width < 0) return 0;
  // The two depth bits can hold 0 to 3, but only 0 (8-bit) and 1 (16-bit) have pixel walks here.
  if ((info & TILE_INFO_DEPTH_BITS) > 1) return 0;
  const int64_t bpp = (info & TILE_INFO_DEPTH_BITS) + 1;
  const int64_t dataSize = size - kTileHdrSize;
  // Drawing rewrites pixels and palettes in place, and walks rows, runs and palettes by what
  // their heads say: the parts must not share bytes, or a rewrite would change a later walk.
  // Parts as [start, end) from the start of the tile.
  std::vector<std::pair<int64_t, int64_t>> parts, runLists;
  if (type != TILE_PRLE) {
    // The row routines step by width pixels plus the skip: rows hold exactly width pixels.
    if (TileRowBytes(t) != width * bpp || static_cast<int64_t>(TileRowBytes(t)) * height > dataSize) return 0;
    parts.emplace_back(kTileHdrSize, kTileHdrSize + static_cast<int64_t>(TileRowBytes(t)) * height);
  } else {
    if (4 * static_cast<int64_t>(height) > dataSize) return 0;
    parts.emplace_back(kTileHdrSize, kTileHdrSize + 4 * static_cast<int64_t>(height));
    const uint8_t* data = p + kTileHdrSize;
    for (int32_t y = 0; y < height; ++y) {
      // Positions are kept in 64 bits so that a large stored offset plus run sizes cannot wrap
      // round and pass the size tests.
      const int64_t first = ReadLE32(data + 4 * static_cast<size_t>(y));
      int64_t at = first;
      int32_t covered = 0;  // runs must start at or after the previous run's end
      for (;;) {
        // The run head must fit before it is read. Each turn moves on by at least four bytes, so a
        // list without a last-run flag ends here rather than looping forever.
        if (at + 4 > dataSize) return 0;
        const int32_t end = ReadLE16(data + at);
        const uint16_t word = ReadLE16(data + at + 2);
        const int32_t n = word & 0x7FFF;
        // With covered at 5, a run ending at 9 with 4 pixels starts at 5 and passes, while one
        // ending at 8 with 4 pixels starts at 4 and is refused. As covered begins at 0, a run
        // longer than its own end column fails too.
        if (end > width || end - n < covered) return 0;
        at += 4 + n * bpp;
        if (at > dataSize) return 0;
        covered = end;
        if (word & kPRLELastRun) break;
      }
      runLists.emplace_back(kTileHdrSize + first, kTileHdrSize + at);
    }
  }
  const int32_t count = TilePaletteCount(t);
  if (count < 0) return 0;
  if (count > 0) {
    const int64_t first = TilePaletteOffset(t);
    int64_t at = first;
    // Palettes are read as records: at an even offset, past the head.
    if (at < kTileHdrSize || (at & 1) != 0) return 0;
    // Palettes lie back to back with varying lengths, so each colour count must be checked before
    // it can give the position of the next palette.
    for (int32_t i = 0; i < count; ++i) {
      if (at + KV_PALETTE_HEAD_BYTES > size) return 0;
      const int32_t colors = static_cast<int16_t>(ReadLE16(p + at + 2));
      if (colors < 0 || colors > KV_PALETTE_MAX_COLORS) return 0;
      at += KVPaletteBytes(colors);
      if (at > size) return 0;
    }
    parts.emplace_back(first, at);
  }
  // Rows may share one run list; any other overlap is refused.
  std::sort(runLists.begin(), runLists.end());
  // Lists that start at the same byte are walked identically and so have equal ends, which makes
  // shared lists exact duplicates that unique removes.
  runLists.erase(std::unique(runLists.begin(), runLists.end()), runLists.end());
  parts.insert(parts.end(), runLists.begin(), runLists.end());
  std::sort(parts.begin(), parts.end());
  // After sorting by start, comparing neighbours is enough. A part starting at 30 after one that
  // ends at 34 is refused, while one starting at 34 just touches it and passes.
  for (size_t i = 1; i < parts.size(); ++i)
    if (parts[i].first < parts[i - 1].second) return 0;
  return 1;
}

intptr_t KVLibTILETranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg) {
  const intptr_t result = KVLibDefTranslator(lib, typeID, dataID, entry, msg);
  // Only a successful load that produced a handle is checked; other messages and failed loads keep
  // the default translator's answer.
  if (msg != KVLIB_MSG_LOAD || result == 0 || entry->handle == nullptr) return result;
  MPHandle h = KvLibMemHandle(entry->handle);
  const auto* p = static_cast<const uint8_t*>(LockMPHandle(h, 1));
  // Both the bytes and the size are used while the handle is locked, and the lock is released
  // before the result is acted on.
  const int32_t valid = ValidateTile(p, GetMPHandleSize(h));
  LockMPHandle(h, 0);
  if (valid) return result;
  // A malformed tile stays unloaded: lookups answer null.
  DeallocMPHandle(h);
  // The entry supplied the handle just released, so it must stop naming it.
  ClearKvLibDataHandle(entry);
  return 0;
}

// --- drawing -----------------------------------------------------------------------------------------

void TileDrawEx(TileHdr* pTile, int32_t x, int32_t y, int32_t effect, int32_t copyPalette) {
  // The effect indexes the blitter tables directly, so it has to be in range before any lookup.
  if (pTile == nullptr || effect < 0 || effect >= kBlitEffects) return;
  // Routines chosen for another source depth would walk the pixels with the wrong stride.
  if ((_kvBlitDepth & 0xFFFF) != TileDepth(pTile)) return;
  const int32_t width = TileWidth(pTile), height = TileHeight(pTile), type = TileType(pTile);
  x -= TileXOrigin(pTile);
  y -= TileYOrigin(pTile);
  if (x + width < _dcleft || x >= _dcright || y + height < _dctop || y >= _dcbottom) return;

  // Take a clip from 100 to 120 and a 40-pixel row at x = 90. The left cut gives skipLeft 10,
  // columns 30 and x 100; the right cut then adds 10, leaving skipRow 20 and columns 20. After
  // drawing 20 pixels, skipping 20 lands on the first visible column of the next row.
  int32_t rows = height, columns = width, skipTop = 0, skipLeft = 0, skipRow = 0;
  if (x < _dcleft) {
    skipLeft = _dcleft - x;
    skipRow = skipLeft;
    columns -= skipLeft;
    x = _dcleft;
  }
  if (x + columns >= _dcright) {
    skipRow += x + columns - _dcright;
    columns = _dcright - x;
  }
  if (y < _dctop) {
    skipTop = _dctop - y;
    rows -= skipTop;
    y = _dctop;
  }
  if (y + rows >= _dcbottom) rows = _dcbottom - y;
  // The early test lets through a tile that merely touches the left or top edge of the clip; its
  // zero columns or rows stop here.
  if (columns <= 0 || rows <= 0) return;

  BSetPoint(x, y);
  const int32_t bpp = TileBytesPer(pTile);
  const uint8_t* data = TileData(pTile);
  // The first visible pixel of an unpacked tile. Packed tiles are passed the data start and the
  // skips instead, since their rows are found through the offset table.
  const uint8_t* source = data + static_cast<size_t>(TileRowBytes(pTile)) * skipTop + static_cast<size_t>(bpp) * skipLeft;

  if (_kvBlitDepth == KV_BLIT_8_16) {
    KVPalette* pal = PointTILEPalette(pTile, 0);
    if (pal == nullptr || gpActiveOffport == nullptr) return;
    const int32_t collapse = gpActiveOffport->pixFormat == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565;
    const uint16_t* colours = nullptr;
    if (copyPalette) {
      colours = CollapsedCopy(pal, collapse);
      if (colours == nullptr) return;
    } else {
      CollapseKVPalette(pal, collapse);
      colours = KVPaletteWords(pal);
      // An 8-bit pixel can name an entry beyond a short palette. With 16 colours, entries 16 and
      // up get word 0 in the padded table instead of being read past the palette's words.
      if (pal->colorCount < KV_PALETTE_MAX_COLORS) {
        std::memcpy(sgPaddedColours, colours, 2 * static_cast<size_t>(pal->colorCount));
        std::memset(sgPaddedColours + pal->colorCount, 0,
                    2 * static_cast<size_t>(KV_PALETTE_MAX_COLORS - pal->colorCount));
        colours = sgPaddedColours;
      }
    }
    if (type == TILE_TRANSPARENT) {
      // A null table entry means the effect has no routine for this tile type in the current
      // tables, and nothing is drawn.
      if (kvBlitTransparent[effect]) kvBlitTransparent[effect](source, rows, columns, skipRow, colours);
    } else if (type == TILE_SOLID) {
      if (kvBlitSolid[effect]) kvBlitSolid[effect](source, rows, columns, skipRow, colours);
    } else if (type == TILE_PRLE) {
      if (kvBlitPRLE[effect]) kvBlitPRLE[effect](data, skipTop, skipLeft, rows, columns, colours);
    }
    return;
  }

  // Must come before the blit, which copies words in the port's format. The tile stays converted,
  // so further draws to ports of the same format skip the work; 8-bit tiles pass through
  // unchanged.
  if (gpActiveOffport != nullptr) ConvertTilePixelFormat(pTile, gpActiveOffport->pixFormat);
  if (type == TILE_TRANSPARENT) {
    if (kvBlitTransparent[effect]) kvBlitTransparent[effect](source, rows, columns, skipRow, nullptr);
  } else if (type == TILE_SOLID) {
    // Both counts must be doubled together: 20 columns with a skip of 20 pixels become 40 and 40
    // bytes. The transparent and packed routines keep counting pixels.
    if (_kvBlitDepth == KV_BLIT_16_16) {
      columns *= 2;  // the solid routine counts bytes
      skipRow *= 2;
    }
    if (kvBlitSolid[effect]) kvBlitSolid[effect](source, rows, columns, skipRow, nullptr);
  } else if (type == TILE_PRLE) {
    if (kvBlitPRLE[effect]) kvBlitPRLE[effect](data, skipTop, skipLeft, rows, columns, nullptr);
  }
}

// --- palettes ------------------------------------------------------------------------------------------

KVPalette* PointTILEPalette(TileHdr* tile, int32_t num) {
  if (tile == nullptr || num < 0 || num >= TilePaletteCount(tile)) return nullptr;
  uint8_t* p = Bytes(tile) + TilePaletteOffset(tile);
  // There is no table of palette positions, so palette num is reached by stepping over the ones
  // before it by their colour counts.
  for (int32_t i = 0; i < num; ++i) p += KVPaletteBytes(static_cast<int16_t>(ReadLE16(p + 2)));
  return reinterpret_cast<KVPalette*>(p);
}

MPRefHandle GetTILEPaletteHandle(TileHdr* tile, int32_t num) {
  KVPalette* pal = PointTILEPalette(tile, num);
  if (pal == nullptr) return nullptr;
  MPRefHandle h = CopyToMPHandle(pal, KVPaletteBytes(pal->colorCount));
  if (h != nullptr) SetMPRefHandleCount(h, 0);
  return h;
}

uint32_t GetKVPaletteColor(const KVPalette* cyp, int32_t index) {
  if (cyp == nullptr || index < 0 || index >= cyp->colorCount) return 0;
  const int32_t collapsed = cyp->info & kCollapseBits;
  // After a collapse the palette holds pixel words rather than colour entries, so the word is
  // returned in the format it was collapsed to, whatever the active port uses.
  if (collapsed == KV_COLLAPSE_555 || collapsed == KV_COLLAPSE_565) return KVPaletteWords(cyp)[index];
  if (collapsed != 0) return 0;
  if (gpActiveOffport == nullptr || gpActiveOffport->depth != 16) return static_cast<uint32_t>(index);
  return CollapseKVColor(cyp, gpActiveOffport->pixFormat == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565,
                         index);
}

GLColorList* AllocGLColorList(int32_t colorCount) {
  // Keeps 4 + 4 * colorCount within a signed 32-bit size: the largest count allowed, 536870910,
  // gives 2147483644.
  if (colorCount < 0 || colorCount > (0x7FFFFFFF - 4) / 4) return nullptr;
  auto* list = static_cast<GLColorList*>(AllocMPPtr(4 + 4 * colorCount));
  if (list != nullptr) list->count = colorCount;
  return list;
}

uint32_t GLColorToValue(uint32_t color, const KVPalette* pPalette) {
  // Bit 31 marks an RGB value, with red in bits 16-23, green in 8-15 and blue in 0-7: 0x80FF8000
  // is looked up as 255, 128, 0.
  if ((color & 0x80000000u) == 0 || pPalette == nullptr) return color;
  return FindColorMatch(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                        static_cast<uint8_t>(color), pPalette) &
         0xFF;
}

// --- pixels ----------------------------------------------------------------------------------------------

int32_t GetTilePixelValue(const TileHdr* pTile, int32_t x, int32_t y, int32_t* value) {
  if (pTile == nullptr || x < 0 || y < 0 || x >= TileWidth(pTile) || y >= TileHeight(pTile)) return 0;
  return TileType(pTile) == TILE_PRLE ? GetPRLETilePixelValue(pTile, x, y, value)
                                      : GetSolidTilePixelValue(pTile, x, y, value);
}

int32_t GetSolidTilePixelValue(const TileHdr* pTile, int32_t x, int32_t y, int32_t* value) {
  const int32_t bpp = TileBytesPer(pTile);
  // Does no range check of its own: x and y must already lie inside the tile, as GetTilePixelValue
  // ensures.
  const uint8_t* p = TileData(pTile) + static_cast<size_t>(y) * TileRowBytes(pTile) + static_cast<size_t>(x) * bpp;
  if (value != nullptr) *value = bpp == 1 ? *p : Load16(p);
  return 1;
}

int32_t GetPRLETilePixelValue(const TileHdr* pTile, int32_t x, int32_t y, int32_t* value) {
  // Only y needs checking, as it selects the offset-table entry; an x outside the row simply
  // matches no run.
  if (pTile == nullptr || y < 0 || y >= TileHeight(pTile)) return 0;
  const int32_t bpp = TileBytesPer(pTile);
  int32_t found = 0;
  ForEachRun(pTile, y, [&](int32_t end, int32_t n, const uint8_t* pixels) {
    // A run ending at 8 with 3 pixels covers columns 5, 6 and 7. Column 4 stops the search as a
    // gap, and column 8 moves on to the next run.
    const int32_t start = end - n;
    if (x < start) return false;  // a gap before this run; runs ascend
    if (x >= end) return true;
    const uint8_t* p = pixels + static_cast<size_t>(x - start) * bpp;
    if (value != nullptr) *value = bpp == 1 ? *p : Load16(p);
    found = 1;
    return false;
  });
  return found;
}

// --- mirroring and pixel formats --------------------------------------------------------------------------

void MirrorTile(TileHdr* pTile) {
  // Packed tiles have no rows of rowBytes to reverse.
  if (pTile == nullptr || TileBytesPer(pTile) != 1 || TileType(pTile) == TILE_PRLE) return;
  const int32_t width = TileWidth(pTile), height = TileHeight(pTile);
  uint8_t* row = TileData(pTile);
  for (int32_t y = 0; y < height; ++y, row += TileRowBytes(pTile)) ByteMirror(row, width);
  const int32_t xorigin = TileXOrigin(pTile);
  // Keeps the origin on the same part of the picture: in a 10-pixel row, origin 3 becomes 7, and a
  // second mirroring brings it back to 3. An origin outside the row is left as it is.
  if (xorigin >= 0 && xorigin <= width) SetTileField16(pTile, TILE_OFF_XORIGIN, width - xorigin);
  SetTileField16(pTile, TILE_OFF_INFO, TileInfo(pTile) ^ TILE_INFO_MIRRORED);
}

void FlipTileHoriz(TileHdr* pTile, int32_t state) {
  if (pTile == nullptr) return;
  const int32_t type = TileType(pTile);
  if (type != TILE_SOLID && type != TILE_TRANSPARENT) return;
  const bool mirrored = (TileInfo(pTile) & TILE_INFO_MIRRORED) != 0;
  // Any nonzero state means mirrored. Mirroring happens only when the recorded bit differs, so
  // repeating a call with the same state changes nothing more.
  if (mirrored != (state != 0)) MirrorTile(pTile);
}

void ConvertTilePixelFormat(TileHdr* pTile, int32_t format) {
  if (pTile == nullptr || TileBytesPer(pTile) != 2) return;
  // The info bit is the only record of the current format; a format other than the two handled
  // below leaves the tile alone.
  const bool is565 = (TileInfo(pTile) & TILE_INFO_565) != 0;
  const bool prle = TileType(pTile) == TILE_PRLE;
  if (format == PIXFORMAT_555 && is565) {
    prle ? ConvertTilePRLE16_2_to_1(pTile) : ConvertTile16_2_to_1(pTile);
  } else if (format == PIXFORMAT_565 && !is565) {
    prle ? ConvertTilePRLE16_1_to_2(pTile) : ConvertTile16_1_to_2(pTile);
  }
}

void ConvertTile16_1_to_2(TileHdr* pTile) {
  ConvertWords(pTile, To565);
  // The bit has to change along with the words, or the next draw would shift pixels that are
  // already converted. The caller must pass a 16-bit tile in 5-5-5, since neither is tested here.
  SetInfoBit(pTile, TILE_INFO_565, true);
}

void ConvertTile16_2_to_1(TileHdr* pTile) {
  ConvertWords(pTile, To555);
  SetInfoBit(pTile, TILE_INFO_565, false);
}

// ConvertWords chooses between rows and runs by the tile's type, so the packed variants need no
// code of their own.
void ConvertTilePRLE16_1_to_2(TileHdr* pTile) { ConvertTile16_1_to_2(pTile); }
void ConvertTilePRLE16_2_to_1(TileHdr* pTile) { ConvertTile16_2_to_1(pTile); }
