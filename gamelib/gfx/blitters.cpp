/*
 * Keeps the shared drawing state and the routine tables, and picks the current tables for a source
 * and destination depth pair. InitKVBlitter prepares the colour tables and scratch blocks, then
 * aims three table pointers at the pair's routines. BSetPoint turns a position into _dpoint, where
 * those routines start drawing.
 */
#include "gamelib/gfx/blitters.h"

#include <cstddef>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/colour_tables.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"

uint8_t* _dbase = nullptr;
int32_t _dincr = 0;
int32_t _dbytesper = 0;
uint8_t* _dpoint = nullptr;
int32_t _dx = 0;
int32_t _dy = 0;
int32_t _sx = 0;
int32_t _sy = 0;

int32_t _kvBlitDepth = 0;

KVPRLEBlitProc kvBlit8PRLE[kBlitEffects] = {BPRCopy8};
KVBlitProc kvBlit8Solid[kBlitEffects] = {BVCopy};
// The slot is not the number in the routine's name: slot 1 holds BT2Copy8, slot 2 BT1Copy8 and
// slot 6 BT3Copy8.
KVBlitProc kvBlit8Transparent[kBlitEffects] = {BTCopy8, BT2Copy8, BT1Copy8, BT4Copy8, BT5Copy8, BT6Copy8, BT3Copy8};
KVPRLEBlitProc kvBlit16PRLE[kBlitEffects] = {BPRCopy16};
// BVCopy takes its row width in bytes, not pixels, so it serves both 8-bit and 16-bit copies.
KVBlitProc kvBlit16Solid[kBlitEffects] = {BVCopy};
KVBlitProc kvBlit16Transparent[kBlitEffects] = {};
KVPRLEBlitProc kvBlit816PRLE[kBlitEffects] = {BPRCopy816, BPR2Copy816, nullptr, nullptr,
                                             nullptr,    BPR6Copy816b, nullptr, BPR7Copy816};
KVBlitProc kvBlit816Solid[kBlitEffects] = {BCopy816};
KVBlitProc kvBlit816Transparent[kBlitEffects] = {BTCopy816, BT2Copy816};

KVPRLEBlitProc* kvBlitPRLE = kvBlit8PRLE;
KVBlitProc* kvBlitSolid = kvBlit8Solid;
KVBlitProc* kvBlitTransparent = kvBlit8Transparent;

KVPalette* gpScratchPalette = nullptr;
uint8_t* glScratch = nullptr;

// While a table is null, the pixels that need it stay undrawn.
uint8_t* _PixTransTable1 = nullptr;
uint8_t* _PixTransTable2 = nullptr;
uint8_t* _PixTransTable3 = nullptr;
uint8_t* _InvMap = nullptr;
uint8_t* _ptRedTable = nullptr;
uint8_t* _ptGreenTable = nullptr;
uint8_t* _ptBlueTable = nullptr;

namespace {

// The three tables of each depth pair that has routines.
struct BlitMode {
  int32_t pair;
  KVPRLEBlitProc* prle;
  KVBlitProc* solid;
  KVBlitProc* transparent;
};

const BlitMode kModes[] = {
    {KV_BLIT_16_16, kvBlit16PRLE, kvBlit16Solid, kvBlit16Transparent},
    {KV_BLIT_8_8, kvBlit8PRLE, kvBlit8Solid, kvBlit8Transparent},
    {KV_BLIT_8_16, kvBlit816PRLE, kvBlit816Solid, kvBlit816Transparent},
};

// 0 is the display's depth; a single depth means the same depth on both sides.
int32_t PairOf(int32_t depth) {
  // A depth of 16 becomes 0x00100010; a value of 0x10000 or more is already a pair and passes
  // unchanged.
  if (depth == 0) depth = glPixDepth;
  return depth > 0 && depth < 0x10000 ? depth << 16 | depth : depth;
}

}  // namespace

// With _dincr 640 and _dbytesper 2, the point (3, 2) lies 2 * 640 + 3 * 2 = 1286 bytes past
// _dbase. Call it again after changing any of these, as _dpoint does not follow.
void BSetPoint(int32_t x, int32_t y) {
  _dx = x;
  _dy = y;
  // Without an active port there is nothing to point into.
  _dpoint = _dbase == nullptr
                ? nullptr
                : _dbase + static_cast<ptrdiff_t>(y) * _dincr + static_cast<ptrdiff_t>(x) * _dbytesper;
}

void InitKVBlitterTables() {
  if (glUsePixDepth == 16) {
    // Format 2 has 5 green bits, the others 6.
    kvBlit816PRLE[5] = glUsePixFormat == 2 ? BPR6Copy816a : BPR6Copy816b;
    Build16BitColorSpaceTables(glUsePixFormat);
  }
  // A table that cannot be made stays absent, and what needs it draws nothing.
  InitTransparencyPercentages();
  Init16BitLargeDarknessTable(50, 6);
  Init16BitSmallDarknessTable(50, 12);
  Init16BitLargeLightnessTable(10, 6);
  Init16BitSmallLightnessTable(30, 12);
  if (glScratch == nullptr) glScratch = static_cast<uint8_t*>(AllocMPPtr(kScratchBytes));
}

// 1 means the pair has tables; single effect slots may still be null.
int32_t KVBlitterSupports(int32_t pair) {
  pair = PairOf(pair);
  for (const BlitMode& m : kModes)
    if (m.pair == pair) return 1;
  return 0;
}

// Returns the earlier pair, which can be passed back to restore it. An unsupported depth leaves
// the current tables in place and returns the same value, so ask KVBlitterSupports first.
int32_t InitKVBlitter(int32_t depth) {
  int32_t previous = _kvBlitDepth;
  if (_kvBlitDepth == 0) {
    InitKVBlitterTables();
    if (gpScratchPalette == nullptr) gpScratchPalette = static_cast<KVPalette*>(AllocMPPtr(kScratchPaletteBytes));
    previous = KV_BLIT_8_8;
  }
  depth = PairOf(depth);
  for (const BlitMode& m : kModes) {
    if (m.pair != depth) continue;
    kvBlitPRLE = m.prle;
    kvBlitSolid = m.solid;
    kvBlitTransparent = m.transparent;
    _kvBlitDepth = depth;
    return previous;
  }
  return previous;
}

void ShutDownKVBlitter() {
  FreeColorEffectTables();
  DeallocMPPtr(glScratch);
  glScratch = nullptr;
  DeallocMPPtr(gpScratchPalette);
  gpScratchPalette = nullptr;
  ResetDClipStack();
  // Zero makes the next InitKVBlitter run the set-up again.
  _kvBlitDepth = 0;
}
