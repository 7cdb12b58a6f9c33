// Bitmap fonts: one current font, a pen, per-row foreground colours, a background colour (or
// none), selection colours, an optional character translation, and a 20-deep stack of saved
// states. Glyphs are expanded from the font's 1-bit strike into palette indices and handed to
// the blitter tables, through the font's own palette on 16-bit ports.
//
// A 'FONT' resource (loaded reference-counted: a 16-bit count, then the bytes): a counted name,
// a word count N, and N words after that count the font record (little-endian words):
// fontType, firstChar, lastChar, widMax, kernMax, nDescent, fRectWidth, fRectHeight, owTLoc,
// ascent, descent, leading, rowWords, then the strike (fRectHeight rows of rowWords words, most
// significant bit first), the location table and, at record byte 16 + 2 × owTLoc, the
// offset/width table (lastChar − firstChar + 3 entries each; 0xFFFF marks a missing glyph; entry
// lastChar − firstChar + 1 is the missing-character glyph).
//
// A font is checked whole when it is selected: one whose tables, strike or glyphs reach outside
// its bytes or beyond the glyph buffer of InitGLFont is logged and not selected.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/palettes.h"
#include "platform/win_types.h"

struct FFontInfoRec {
  const uint8_t* fontBase;
  int16_t ascent;
  int16_t descent;
  int16_t widthMax;
  int16_t leading;
};

struct FCharTranslateEntry {
  int16_t from;
  int16_t to;
};

struct FCharTranslateList {
  int16_t count;
  const FCharTranslateEntry* entries;
};

constexpr uint32_t FONT_RESOURCE_TYPE = 0x544E4F46;  // 'FONT'
constexpr int32_t kFontStackDepth = 20;
constexpr uint32_t FONT_NO_BACKGROUND = 0xFF;
constexpr int32_t kFontPaletteBytes = 8 + 4 * 256;
// The largest glyph buffer InitGLFont sets up, in rows and in columns.
constexpr int32_t kFontMaxGlyphSize = 1024;

// --- the global font state ----------------------------------------------------------------------

extern MPHandle _FFontHandle;
extern const uint8_t* _FFontBase;      // the resource bytes (after the count); null without a font
extern const uint8_t* _FFontInfoBase;  // the font record
extern int16_t _FFontAscent;
extern int16_t _FFontDescent;
extern int16_t _FFontWidthMax;
extern int16_t _FFontLeading;
extern int16_t _FFontHeight;
extern uint16_t _FFirstChar;
extern uint16_t _FLastChar;
extern int16_t _FKernMax;
extern int32_t _FFontStrikeWidth;  // bytes per strike row
extern int32_t _FOWTableOffset;    // from the record
extern int32_t _FLocTableOffset;
extern uint16_t _FUndefinedChar;
extern int16_t _FChExtra;
extern int16_t _FSpExtra;
extern int32_t _FPenX;
extern int32_t _FPenY;  // the baseline
extern uint32_t _FFontForeColor;
extern uint32_t _FFontBackColor;  // FONT_NO_BACKGROUND: glyphs drawn transparent
extern uint32_t _FFontSelectionForeColor;
extern uint32_t _FFontSelectionBackColor;
extern uint32_t* _FForeColorRangeList;  // one palette index per glyph row
extern const uint32_t* _fLastColorRangeList;
extern int32_t _FFontBlitEffect;
extern uint8_t* _FPixelBuffer;
extern KVPalette* _FPalette;      // collapsed to the port's words for 16-bit drawing
extern KVPalette* _FPaletteFull;  // never collapsed; entry 255 reserved
extern const FCharTranslateList* fcTranslateTable;
extern int32_t gTabStopWidth;

// --- set-up ------------------------------------------------------------------------------------

// Buffers for glyphs of at most maxHeight rows and maxWidth columns; registers 'FONT'. 1, or 0
// when memory runs out.
int32_t InitGLFont(int32_t maxHeight, int32_t maxWidth);
void ShutdownGLFont();

// --- selection ----------------------------------------------------------------------------------

void FSetFont(MPHandle hFont);
MPHandle FGetFont();
// Null: the current font. No font is current afterwards if it was.
void FUnlockFont(MPHandle font);
void FDisposeFontRef(MPHandle hFont);
// Saves font, fore, back, selection fore and back, then selects hFont when not null. A 21st
// push, or a pop with nothing saved, ends the program.
void FPushFont(MPHandle hFont);
// Restores font, fore and back (not the selection colours).
void FPopFont();
// The font record of the font bytes at base.
const uint8_t* FPointFontSubHeader(const uint8_t* base);
void FGetFontInfo(FFontInfoRec* info);

// --- colours and effects -------------------------------------------------------------------------
// A colour with bit 31 set is RGB 0x80RRGGBB, matched in the full palette; else a palette index.

KVPalette* FSetPalette(const KVPalette* pPal);
void FSetForeColor(uint32_t color);
// One colour per glyph row (ascent + descent of them).
void FSetForeColorRangeList(const uint32_t* list);
void FSetBackColor(uint32_t color);
void FSetSelectionBackColor(uint32_t color);
void FSetSelectionForeColor(uint32_t color);
uint32_t FGetForeColor();
uint32_t FGetBackColor();
uint32_t FGetSelectionBackColor();
uint32_t FGetSelectionForeColor();
void FSetDrawEffect(int32_t effect);
int16_t FTranslateChar(int16_t ch);
void FSetTranslationTable(const FCharTranslateList* list);

// --- metrics (0 without a font) ---------------------------------------------------------------
// Characters are codes 0..255; strings are counted (length byte first) or zero-terminated.

int16_t FCharWidth(int16_t ch);
int16_t FCharDisp(int16_t ch);
int16_t FStringWidth(const uint8_t* chStr);
int16_t FCStringWidth(const char* chStr);
void FCharBounds(int16_t ch, RECT* r);
void FStringBounds(const uint8_t* chStr, RECT* r);
void FCStringBounds(const char* chStr, RECT* r);

// --- drawing -----------------------------------------------------------------------------------

void FSetPen(int32_t x, int32_t y);
void FDrawChar(int16_t ch);
void FDrawString(const uint8_t* chStr);
void FDrawCString(const char* chStr);
