// The software pixel engine: the blitter destination (a point of the active port), the blit mode
// with its nine routine tables, the row and run-length routines behind them, and the rectangle
// fill and effect routines. The routines never clip and never check their arguments: callers
// cut the work to the draw clip (draw_clip.h) and pass only the visible part.
#pragma once

#include <cstdint>

#include "gamelib/gfx/palettes.h"

// --- destination state ------------------------------------------------------------------------

// Base, row bytes and bytes per pixel of the active port (loaded when a port is activated).
extern uint8_t* _dbase;
extern int32_t _dincr;
extern int32_t _dbytesper;
// Where the next routine starts drawing, and that point's coordinates.
extern uint8_t* _dpoint;
extern int32_t _dx;
extern int32_t _dy;
// The last source point taken with BSetOffportPoint.
extern int32_t _sx;
extern int32_t _sy;

void BSetPoint(int32_t x, int32_t y);

// --- mode and tables --------------------------------------------------------------------------

// Row routines: draw `columns` pixels (bytes, for BVCopy) of each of `rows` rows from src, then
// advance src by `skip` bytes and the destination by one row. `colours` (the collapsed palette's
// words) is read only by the 8-to-16 routines.
using KVBlitProc = void (*)(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip,
                            const uint16_t* colours);
// Run-length routines: rows skipTop.. of the packed runs at data, visible columns
// skipLeft..skipLeft+columns-1.
using KVPRLEBlitProc = void (*)(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows,
                                int32_t columns, const uint16_t* colours);

constexpr int32_t kBlitEffects = 8;
constexpr int32_t KV_BLIT_8_8 = 0x80008;
constexpr int32_t KV_BLIT_16_16 = 0x100010;
constexpr int32_t KV_BLIT_8_16 = 0x100008;

// destination depth << 16 | source depth; 0 before the first InitKVBlitter.
extern int32_t _kvBlitDepth;
extern KVPRLEBlitProc* kvBlitPRLE;
extern KVBlitProc* kvBlitSolid;
extern KVBlitProc* kvBlitTransparent;

extern KVPRLEBlitProc kvBlit8PRLE[kBlitEffects];
extern KVBlitProc kvBlit8Solid[kBlitEffects];
extern KVBlitProc kvBlit8Transparent[kBlitEffects];
extern KVPRLEBlitProc kvBlit16PRLE[kBlitEffects];
extern KVBlitProc kvBlit16Solid[kBlitEffects];
extern KVBlitProc kvBlit16Transparent[kBlitEffects];
extern KVPRLEBlitProc kvBlit816PRLE[kBlitEffects];
extern KVBlitProc kvBlit816Solid[kBlitEffects];
extern KVBlitProc kvBlit816Transparent[kBlitEffects];

// Scratch storage made by the first InitKVBlitter: a palette of 256 entries and 16384 bytes.
constexpr int32_t kScratchPaletteBytes = 8 + 4 * 256;
constexpr int32_t kScratchBytes = 16384;
extern KVPalette* gpScratchPalette;
extern uint8_t* glScratch;

// Selects the tables for a depth pair and returns the previous mode, for the caller to pass back.
// 0 means the display's depth; a value below 0x10000 means (depth, depth); otherwise
// destination << 16 | source. A pair without routines changes nothing.
int32_t InitKVBlitter(int32_t depth);
// 1 when the pair (in InitKVBlitter's form) has routine tables. Copies for other pairs are refused.
int32_t KVBlitterSupports(int32_t pair);
void ShutDownKVBlitter();
void InitKVBlitterTables();

// --- 8-bit effect tables ----------------------------------------------------------------------
// Supplied by whoever sets up 8-bit effects; while one is null, a pixel that needs it is left
// as it is.

extern uint8_t* _PixTransTable1;  // remap: index -> index (256)
extern uint8_t* _PixTransTable2;  // shade: index -> darker index (256)
extern uint8_t* _PixTransTable3;  // blend: source * 256 + destination -> index (65536)
extern uint8_t* _InvMap;          // red4 << 8 | green4 << 4 | blue4 -> index (4096)
extern uint8_t* _ptRedTable;      // index -> red (256)
extern uint8_t* _ptGreenTable;
extern uint8_t* _ptBlueTable;

// --- routines -----------------------------------------------------------------------------------

void BVCopy(const uint8_t* src, int32_t rows, int32_t bytes, int32_t skip, const uint16_t* colours = nullptr);
// 8-bit transparent routines: source 255 is never drawn.
void BTCopy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours = nullptr);
// 254 shades the destination, others are copied.
void BT2Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours = nullptr);
// 254 shades the destination, others v write remap[v].
void BT1Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours = nullptr);
// Shades the destination under every drawn source pixel.
void BT4Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours = nullptr);
// Remaps the destination under every drawn source pixel.
void BT5Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours = nullptr);
// Translucent mix under source pixels below 254.
void BT6Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours = nullptr);
// blend[source * 256 + destination] under every drawn source pixel.
void BT3Copy8(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours = nullptr);
// 8-bit source onto 16 bits through colours.
void BCopy816(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours);
void BTCopy816(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours);
// 247-254 darken the destination by shadow level (v + 1) & 7.
void BT2Copy816(const uint8_t* src, int32_t rows, int32_t columns, int32_t skip, const uint16_t* colours);

void BPRCopy8(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
              const uint16_t* colours = nullptr);
void BPRCopy16(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
               const uint16_t* colours = nullptr);
void BPRCopy816(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                const uint16_t* colours);
// A run whose first drawn pixel is 247 or more is a shadow run (large darkness tables).
void BPR2Copy816(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                 const uint16_t* colours);
// Shadow runs through the small tables: levels 0-3 darken, 4-7 lighten.
void BPR7Copy816(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                 const uint16_t* colours);
// Translucent runs onto 5-5-5 (a) or 5-6-5 (b); a pixel of 247 or more ends the run's drawing.
void BPR6Copy816a(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                  const uint16_t* colours);
void BPR6Copy816b(const uint8_t* data, int32_t skipTop, int32_t skipLeft, int32_t rows, int32_t columns,
                  const uint16_t* colours);

// Fills `bytes` bytes of each row with the pattern's bytes repeated; a remainder of 2 or 3 takes
// the pattern's low word, then a remainder of 1 or 3 its low byte.
void BVFill(int32_t rows, int32_t bytes, uint32_t pattern);
// 16-bit pixels darkened or lightened through large value table `level` (0-7).
void B1Effect16(int32_t rows, int32_t columns, int32_t level);
void B2Effect16(int32_t rows, int32_t columns, int32_t level);
// 5-5-5 (a) or 5-6-5 (b) pixels mixed with the colour through the current 16-bit percent table.
void B3Effect16a(int32_t rows, int32_t columns, uint32_t colour);
void B3Effect16b(int32_t rows, int32_t columns, uint32_t colour);
