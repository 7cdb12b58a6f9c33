// Short texts written straight into the active drawing surface by the map views and picture
// screens (names, populations, labels, yields, captions) in the game's two static bitmap fonts,
// outside the widget menus: the two font slots, measuring, breaking into lines to a width, and
// drawing left-aligned, right-aligned or centred with tab stops every 16 pixels.
//
// Texts are zero-terminated byte strings; byte 10 starts a new line, byte 9 moves to the next
// tab stop. Colours are palette indices (255 draws white) or RGB values 0x80RRGGBB.
#pragma once

#include <cstdint>

#include "gamelib/core/memory_handles.h"
#include "gamelib/res/resource_library.h"

inline constexpr int32_t kStaticFontSlots = 2;
inline constexpr int32_t kTextTabStop = 16;
// The nominal height of the static fonts.
inline constexpr int32_t fontH = 12;

// The 'FONT' handles of slots 0 and 1 (a reference each), null when not loaded.
extern MPHandle sgKavFonts[kStaticFontSlots];
// The slot in use; -1 before the first selection.
extern int32_t curFont;
// Ascent + descent of the slot in use; a line is tallestChar + 1 pixels high.
extern int32_t tallestChar;
// The slot chosen at start-up: 1 on screens at least 1000 pixels wide, else 0.
extern int32_t defaultFont;

// Loads 'FONT' fontID from the open libraries (counted) into slot (which & 1), releasing what
// the slot held; 1 when loaded, else 0 with the slot empty. Loading into the slot in use reads
// the new font's height.
int InitKS2StaticFont(uint32_t fontID, int which);
// Releases the font of slot (which & 1), if any, and empties the slot.
void DisposeKS2StaticFont(int which);
// Selects slot (which & 1); a change of slot reads the font's height into tallestChar.
void SetFont(int which);

// The width of the widest line in the current slot's font; a tab advances to the next multiple
// of 16 from the line's start.
int FindStringWidth(const char* text);
// Lines (1 for a non-empty text, plus 1 per line break; 0 for an empty text) x (tallestChar + 1).
int FindStringHeight(const char* text);
int RightJustText(int w, const char* text);
// Halved rounding down, so a text wider than w starts left of the middle.
int CenterTextX(int w, const char* text);
int CenterTextY(int h, const char* text);

// Draws text with the pen starting at (x, y), y the baseline of the first line, in the current
// slot's font (slot 0 when none was chosen), transparent behind, clipped by the draw clip.
void TextOutA(int x, int y, const char* text, int colour);
// Centred in w by h from (x, y); a w or h of 0 leaves that coordinate as given.
void CenteredTextOut(int x, int y, int w, int h, const char* text, int colour);
void RightTextOut(int x, int y, int w, const char* text, int colour);

// Every line break becomes a space.
void RemoveLineBreaks(char* text);
// Breaks text in place into lines of at most maxLen pixels in the library's current font, at
// spaces. A word wider than maxLen stays whole, and its line runs on to the next space past the
// width. Existing breaks are redone.
void InsertLineBreaks(char* text, int maxLen);

// The static fonts that start-up loads (PreloadSprites): slot 0 and slot 1.
inline constexpr uint32_t kSmallStaticFontID = KVLibCode('S', 'M', '0', '9');
inline constexpr uint32_t kLargeStaticFontID = KVLibCode('K', 'S', '0', '2');
