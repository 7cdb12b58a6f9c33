// Tiles: the library's unit of bitmap art. A tile is the 'TILE' byte image as loaded: a 26-byte
// head, the pixels (solid rows, transparent rows or packed runs of 8-bit indices or 16-bit
// pixels) and optional palettes. Drawing clips it to the draw clip and hands the visible part
// to the blitter tables; 16-bit tiles are converted in place to the port's pixel format, and an
// 8-bit tile's palette 0 is collapsed to pixel words for 16-bit ports.
//
// Fields are read and written through the accessors below, never through a cast struct: a tile
// may sit at any address inside a larger block.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/res/resource_library.h"

// The tile's byte image; only its address is ever held.
struct TileHdr;

constexpr uint32_t TILE_TYPE_CODE = KVLibCode('T', 'I', 'L', 'E');
constexpr int32_t kTileHdrSize = 26;

enum : int16_t {
  TILE_SOLID = 1,
  TILE_TRANSPARENT = 2,
  TILE_PRLE = 3,
};

// info bits.
enum : int16_t {
  TILE_INFO_DEPTH_BITS = 0x3,  // bytes per pixel - 1
  TILE_INFO_565 = 0x4,         // 16-bit pixels are 5-6-5 (clear: 5-5-5)
  TILE_INFO_MIRRORED = 0x8,
};

// Byte offsets of the head's fields.
enum : int32_t {
  TILE_OFF_TYPE = 0,
  TILE_OFF_HEIGHT = 2,
  TILE_OFF_WIDTH = 4,
  TILE_OFF_ROWBYTES = 6,
  TILE_OFF_INFO = 8,
  TILE_OFF_XORIGIN = 10,
  TILE_OFF_YORIGIN = 12,
  TILE_OFF_BLITEFFECT = 14,
  TILE_OFF_KEYCOLOR = 16,
  TILE_OFF_PALETTECOUNT = 20,
  TILE_OFF_PALETTEOFFSET = 22,
};

// A run's count word: bits 0-14 the pixel count, bit 15 on the row's last run.
constexpr uint16_t kPRLELastRun = 0x8000;

// --- fields ------------------------------------------------------------------------------------

int16_t TileField16(const TileHdr* t, int32_t offset);
void SetTileField16(TileHdr* t, int32_t offset, int32_t value);
inline int16_t TileType(const TileHdr* t) { return TileField16(t, TILE_OFF_TYPE); }
inline int16_t TileHeight(const TileHdr* t) { return TileField16(t, TILE_OFF_HEIGHT); }
inline int16_t TileWidth(const TileHdr* t) { return TileField16(t, TILE_OFF_WIDTH); }
inline int16_t TileRowBytes(const TileHdr* t) { return TileField16(t, TILE_OFF_ROWBYTES); }
inline int16_t TileInfo(const TileHdr* t) { return TileField16(t, TILE_OFF_INFO); }
inline int16_t TileXOrigin(const TileHdr* t) { return TileField16(t, TILE_OFF_XORIGIN); }
inline int16_t TileYOrigin(const TileHdr* t) { return TileField16(t, TILE_OFF_YORIGIN); }
inline int16_t TileBlitEffect(const TileHdr* t) { return TileField16(t, TILE_OFF_BLITEFFECT); }
inline int16_t TilePaletteCount(const TileHdr* t) { return TileField16(t, TILE_OFF_PALETTECOUNT); }
int32_t TilePaletteOffset(const TileHdr* t);
uint32_t TileKeyColor(const TileHdr* t);
// 1 or 2.
inline int32_t TileBytesPer(const TileHdr* t) { return (TileInfo(t) & TILE_INFO_DEPTH_BITS) + 1; }
// 8 or 16: the tile's side of a blitter mode.
inline int32_t TileDepth(const TileHdr* t) { return 8 * TileBytesPer(t); }
uint8_t* TileData(TileHdr* t);
const uint8_t* TileData(const TileHdr* t);

// --- loading -----------------------------------------------------------------------------------

// 1 when `size` bytes at p are a tile that every operation here can use without reading or
// writing outside it: a known type and depth, sizes that fit, every packed row's runs in order
// inside the row and the tile, and every palette (at most 256 entries, at an even offset)
// inside the tile.
int32_t ValidateTile(const uint8_t* p, int64_t size);
// The 'TILE' translator: the raw load, refused (the entry stays unloaded) for a tile that does
// not validate.
intptr_t KVLibTILETranslator(MPHandle lib, uint32_t typeID, intptr_t dataID, KVLibDataEntry* entry, int32_t msg);

// --- drawing -------------------------------------------------------------------------------------

// Draws the tile with its origin at (x, y) into the active port through the current blitter
// tables (chosen by the caller for the pair port depth, tile depth). copyPalette: collapse a
// scratch copy of palette 0 for an 8-bit tile on a 16-bit port instead of the tile's own.
void TileDrawEx(TileHdr* pTile, int32_t x, int32_t y, int32_t effect, int32_t copyPalette);

// --- palettes -----------------------------------------------------------------------------------

// Palette num inside the tile; null when num is not below paletteCount.
KVPalette* PointTILEPalette(TileHdr* tile, int32_t num);
// A new handle holding a copy of palette num, reference count 0; null when it does not exist.
MPRefHandle GetTILEPaletteHandle(TileHdr* tile, int32_t num);
// The 16-bit word of entry index of a collapsed palette. For a palette not yet collapsed: the
// entry as a pixel of the active port (a 5-5-5 or 5-6-5 word on 16-bit ports, the index itself
// on 8-bit ports or with no port). 0 for an index outside the palette.
uint32_t GetKVPaletteColor(const KVPalette* cyp, int32_t index);

struct GLColorList {
  int32_t count;
  uint32_t colors[1];  // count values
};
// 4 + 4 * colorCount bytes of fixed memory with count set; null when out of memory.
GLColorList* AllocGLColorList(int32_t colorCount);
// An RGB colour (bit 31 set) with a palette becomes the nearest entry's index; anything else
// is returned unchanged.
uint32_t GLColorToValue(uint32_t color, const KVPalette* pPalette);

// --- pixels ---------------------------------------------------------------------------------------

// 0 outside the tile; else the result of the lookup for the tile's type.
int32_t GetTilePixelValue(const TileHdr* pTile, int32_t x, int32_t y, int32_t* value);
int32_t GetSolidTilePixelValue(const TileHdr* pTile, int32_t x, int32_t y, int32_t* value);
// 0 when x lies in no run of row y.
int32_t GetPRLETilePixelValue(const TileHdr* pTile, int32_t x, int32_t y, int32_t* value);

// --- mirroring and pixel formats -------------------------------------------------------------------

// Mirrors an 8-bit tile's rows in place and toggles its mirrored bit; 16-bit tiles stay.
void MirrorTile(TileHdr* pTile);
// Brings a solid or transparent tile to the mirrored state `state`; packed tiles stay.
void FlipTileHoriz(TileHdr* pTile, int32_t state);
// Converts a 16-bit tile in place to format 2 (5-5-5) or 3 (5-6-5) when it is in the other one.
void ConvertTilePixelFormat(TileHdr* pTile, int32_t format);
void ConvertTile16_1_to_2(TileHdr* pTile);
void ConvertTile16_2_to_1(TileHdr* pTile);
void ConvertTilePRLE16_1_to_2(TileHdr* pTile);
void ConvertTilePRLE16_2_to_1(TileHdr* pTile);
