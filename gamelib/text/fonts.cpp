/*
 * Draws and measures text with one current bitmap font, whose fields are cached in globals.
 * InitGLFont must come first, since it allocates the glyph buffer, row colours and palettes;
 * FSetFont then locks a font, has FontProblem check its tables, and caches their offsets.
 * Measuring and drawing both go through LookUp, which turns a character into a glyph index and its
 * table entry. FDrawChar expands that glyph to one byte a pixel, clips it and hands it to a blit
 * routine chosen by effect, depth and background. Later code indexes the font without bounds
 * checks, relying on what FontProblem established.
 */
#include "gamelib/text/fonts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "gamelib/core/error_log.h"
#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/res/little_endian_fields.h"
#include "gamelib/res/resource_library.h"

// Non-null exactly while a font is selected and locked; the two base pointers below point into its
// block and are valid only that long.
MPHandle _FFontHandle = nullptr;
const uint8_t* _FFontBase = nullptr;
const uint8_t* _FFontInfoBase = nullptr;
int16_t _FFontAscent = 0;
int16_t _FFontDescent = 0;
int16_t _FFontWidthMax = 0;
int16_t _FFontLeading = 0;
int16_t _FFontHeight = 0;
uint16_t _FFirstChar = 0;
uint16_t _FLastChar = 0;
int16_t _FKernMax = 0;
// In bytes, while the font record counts the row in 16-bit words.
int32_t _FFontStrikeWidth = 0;
// This offset and the next are in bytes from _FFontInfoBase, not from the start of the font.
int32_t _FOWTableOffset = 0;
int32_t _FLocTableOffset = 0;
// A glyph index, not a character code: the missing-character glyph sits just after the last
// character's. A font of characters 32 to 126 has it at 95.
uint16_t _FUndefinedChar = 0;
// Extra pixels after each character, and below after each space; FSetFont sets both back to 0, so
// set them after selecting a font.
int16_t _FChExtra = 0;
int16_t _FSpExtra = 0;
int32_t _FPenX = 0;
int32_t _FPenY = 0;
uint32_t _FFontForeColor = 0;
uint32_t _FFontBackColor = FONT_NO_BACKGROUND;
uint32_t _FFontSelectionForeColor = 0;
uint32_t _FFontSelectionBackColor = 0;
// One palette index for each glyph row. FDrawChar takes its ink from here, not from
// _FFontForeColor.
uint32_t* _FForeColorRangeList = nullptr;
const uint32_t* _fLastColorRangeList = nullptr;
int32_t _FFontBlitEffect = 0;
// Holds one glyph at a time, one byte a pixel, rebuilt by each FDrawChar that gets as far as
// drawing.
uint8_t* _FPixelBuffer = nullptr;
// The copy handed to the 16-bit blit routines, collapsed to 16-bit colours when the depth is 16.
// _FPaletteFull keeps the full entries, which ColorIndex needs for matching.
KVPalette* _FPalette = nullptr;
KVPalette* _FPaletteFull = nullptr;
// Borrowed from the caller, so the table must outlive its use here.
const FCharTranslateList* fcTranslateTable = nullptr;
int32_t gTabStopWidth = 48;

namespace {

// Record field offsets.
enum : int32_t {
  kFirstChar = 2,
  kLastChar = 4,
  kWidMax = 6,
  kKernMax = 8,
  kFRectHeight = 14,
  kOWTLoc = 16,
  kAscent = 18,
  kDescent = 20,
  kLeading = 22,
  kRowWords = 24,
  kStrike = 26,
};
constexpr uint16_t kMissingEntry = 0xFFFF;
constexpr int16_t kSpace = 32;

// Each bit of a byte (first bit first) as a byte of 0xFF in memory order.
constexpr uint64_t ExpandBits(uint32_t byte) {
  // The lowest byte is the leftmost pixel once stored on a little-endian machine: 0xA0, with bits
  // one and three set, gives 0x0000000000FF00FF.
  uint64_t m = 0;
  for (int b = 0; b < 8; ++b)
    if (byte & (0x80u >> b)) m |= 0xFFull << (8 * b);
  return m;
}
constexpr auto kExpandBits = [] {
  std::array<uint64_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) t[i] = ExpandBits(i);
  return t;
}();
static_assert(std::endian::native == std::endian::little, "glyph rows are stored eight bytes at a time");

// The limits given to InitGLFont. FontProblem refuses any font beyond them, which is what keeps
// FDrawChar inside _FPixelBuffer and the row colours.
int32_t maxGlyphHeight = 0;
int32_t maxGlyphWidth = 0;

// The handle is stored without a lock of its own, so a pushed font must stay loaded until it is
// popped.
struct SavedFont {
  MPHandle font;
  uint32_t fore;
  uint32_t back;
  uint32_t selectionFore;
  uint32_t selectionBack;
};
SavedFont* fontStack = nullptr;
int32_t fontStackDepth = 0;

uint16_t RecordWord(int32_t offset) { return ReadLE16(_FFontInfoBase + offset); }
uint16_t OWEntry(int32_t glyph) { return ReadLE16(_FFontInfoBase + _FOWTableOffset + 2 * glyph); }
// Gives the glyph's first bit column in the strike. The table has one entry past the
// missing-character glyph, so reading glyph + 1 for the end column is valid for that glyph too.
uint16_t LocEntry(int32_t glyph) { return ReadLE16(_FFontInfoBase + _FLocTableOffset + 2 * glyph); }

// Why a font cannot be used with the buffers of InitGLFont, or null when it can.
const char* FontProblem(const uint8_t* base, int64_t size) {
  // The font starts with a length byte and its name, then a word count that includes its own word,
  // then the record. A name of 5 bytes puts the count at 6, and a count of 1 puts the record at 8.
  // Each position is checked before anything is read through it.
  if (size < 1) return "no name";
  const int64_t countAt = 1 + static_cast<int64_t>(base[0]);
  if (countAt + 2 > size) return "the name runs past the font";
  const int64_t recordAt = countAt + 2 * static_cast<int64_t>(ReadLE16(base + countAt));
  if (recordAt + kStrike > size) return "the record runs past the font";
  const uint8_t* rec = base + recordAt;
  const int64_t recordSize = size - recordAt;
  const int32_t first = ReadLE16(rec + kFirstChar), last = ReadLE16(rec + kLastChar);
  if (first > last) return "the last character comes before the first";
  const int32_t height = ReadLE16(rec + kFRectHeight);
  if (height != ReadLE16(rec + kAscent) + ReadLE16(rec + kDescent)) return "the glyph height is not ascent + descent";
  if (height > maxGlyphHeight) return "glyphs taller than the glyph buffer";
  // Glyph rows are stored one after another, each kRowWords words long, directly after the 26-byte
  // record.
  const int64_t strikeEnd = kStrike + 2 * static_cast<int64_t>(ReadLE16(rec + kRowWords)) * height;
  // One entry for each character, one for the missing-character glyph and one that closes the
  // table: characters 32 to 126 make 97.
  const int64_t entries = last - first + 3;
  // The stored offset counts words from its own field. The location table has as many entries and
  // ends where this table begins.
  const int64_t owAt = kOWTLoc + 2 * static_cast<int64_t>(ReadLE16(rec + kOWTLoc));
  const int64_t locAt = owAt - 2 * entries;
  if (locAt < strikeEnd || owAt + 2 * entries > recordSize) return "tables overlapping the strike or past the font";
  const int64_t strikeBits = 16 * static_cast<int64_t>(ReadLE16(rec + kRowWords));
  const int32_t kern = static_cast<int16_t>(ReadLE16(rec + kKernMax));
  // LookUp falls back on this glyph without a further test, so a font lacking it cannot be used.
  if (ReadLE16(rec + owAt + 2 * (entries - 2)) == kMissingEntry) return "no missing-character glyph";
  // Stops before the closing entry, which is no glyph and only gives the last one its end column.
  for (int64_t i = 0; i + 1 < entries; ++i) {
    const uint16_t e = ReadLE16(rec + owAt + 2 * i);
    if (e == kMissingEntry) continue;
    const int32_t loc = ReadLE16(rec + locAt + 2 * i), nextLoc = ReadLE16(rec + locAt + 2 * i + 2);
    if (loc > nextLoc || nextLoc > strikeBits) return "a glyph outside the strike";
    const int32_t width = e & 0xFF;
    // The space never shifts (its offset is cleared when the font is selected).
    const int32_t lskip = first + i == kSpace ? 0 : static_cast<int8_t>(e >> 8) + kern;
    // Only a shift to the right needs room in the buffer; a negative one moves the drawing
    // position instead.
    if (width + std::max(lskip, 0) > maxGlyphWidth) return "a glyph wider than the glyph buffer";
  }
  return nullptr;
}

void ClearCurrent() {
  _FFontHandle = nullptr;
  _FFontBase = nullptr;
  _FFontInfoBase = nullptr;
  _FFontAscent = _FFontDescent = _FFontWidthMax = _FFontLeading = _FFontHeight = 0;
  _FFirstChar = _FLastChar = _FUndefinedChar = 0;
  _FKernMax = 0;
  _FFontStrikeWidth = _FOWTableOffset = _FLocTableOffset = 0;
}

// A colour argument as a palette index.
uint32_t ColorIndex(uint32_t color) {
  // Bit 31 marks a colour given as red, green and blue: 0x80FF0000 looks for pure red in the full
  // palette. Without the bit the value is already an index and passes unchanged.
  if (!(color & 0x80000000u)) return color;
  if (_FPaletteFull == nullptr) return 0;
  return FindColorMatch(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                        static_cast<uint8_t>(color), _FPaletteFull);
}

struct Glyph {
  int32_t index;
  uint16_t entry;
  bool space;
};

// The glyph a character is drawn with: the missing-character glyph for codes outside the font
// and for entries marked missing.
Glyph LookUp(int16_t ch) {
  const int32_t code = static_cast<uint16_t>(FTranslateChar(ch));
  // Judged by the translated code, not by the glyph found, so a space draws no ink and takes
  // _FSpExtra even in a font that has no glyph for it.
  Glyph g{_FUndefinedChar, 0, code == kSpace};
  if (code >= _FFirstChar && code <= _FLastChar) {
    const uint16_t e = OWEntry(code - _FFirstChar);
    if (e != kMissingEntry) g.index = code - _FFirstChar;
  }
  g.entry = OWEntry(g.index);
  return g;
}

int32_t Advance(const Glyph& g) { return g.entry & 0xFF; }
// The high byte is signed: entry 0xFE07 is a width of 7 and an offset of -2.
int32_t ImageOffset(const Glyph& g) { return static_cast<int8_t>(g.entry >> 8); }
int32_t Extra(const Glyph& g) { return g.space ? _FSpExtra : _FChExtra; }

template <typename Next>
void Bounds(Next next, RECT* r) {
  // Measures from a pen at 0; a negative value from next ends the text. With a kerning of -1, two
  // glyphs of width 7 and offset 0 start at -1 and 5 and end at 12, so the box runs from -1 to 12.
  int32_t p = 0, smallest = 0;
  for (int16_t ch = next(); ch >= 0; ch = next()) {
    const Glyph g = LookUp(ch);
    const int32_t left = ImageOffset(g) + p + _FKernMax;
    smallest = std::min(smallest, left);
    p = left + Advance(g) + Extra(g);
  }
  *r = RECT{smallest, -_FFontAscent, p, _FFontDescent};
}

}  // namespace

// --- set-up ---------------------------------------------------------------------------------------

int32_t InitGLFont(int32_t maxHeight, int32_t maxWidth) {
  // Checked before anything is torn down, so a bad call leaves an earlier set-up working.
  if (maxHeight <= 0 || maxWidth <= 0 || maxHeight > kFontMaxGlyphSize || maxWidth > kFontMaxGlyphSize) return 0;
  ShutdownGLFont();
  maxGlyphHeight = maxHeight;
  maxGlyphWidth = maxWidth;
  // A glyph shifted right writes its shift past its last row, and rows are written eight bytes
  // at a time: room for one more row and a word.
  _FPixelBuffer = static_cast<uint8_t*>(AllocMPPtr(maxHeight * maxWidth + maxWidth + 8));
  // As many rows as the tallest font allowed, so selecting another font needs no new list.
  _FForeColorRangeList = static_cast<uint32_t*>(AllocMPPtr(maxHeight * static_cast<int32_t>(sizeof(uint32_t))));
  _FPalette = static_cast<KVPalette*>(AllocMPPtr(kFontPaletteBytes));
  _FPaletteFull = static_cast<KVPalette*>(AllocMPPtr(kFontPaletteBytes));
  if (fontStack == nullptr) fontStack = static_cast<SavedFont*>(AllocMPPtr(kFontStackDepth * sizeof(SavedFont)));
  // ShutdownGLFont also handles a half-finished set-up, so it gives back whatever was allocated.
  if (!_FPixelBuffer || !_FForeColorRangeList || !_FPalette || !_FPaletteFull || !fontStack) {
    ShutdownGLFont();
    return 0;
  }
  std::memset(_FForeColorRangeList, 0, sizeof(uint32_t) * static_cast<size_t>(maxHeight));
  std::memset(_FPalette, 0, kFontPaletteBytes);
  std::memset(_FPaletteFull, 0, kFontPaletteBytes);
  fontStackDepth = 0;
  ClearCurrent();
  _FFontBlitEffect = 0;
  _FChExtra = _FSpExtra = 0;
  _FFontForeColor = 0;
  _FFontBackColor = FONT_NO_BACKGROUND;
  _FFontSelectionForeColor = _FFontSelectionBackColor = 0;
  _fLastColorRangeList = nullptr;
  fcTranslateTable = nullptr;
  KVLibRegisterTranslator(FONT_RESOURCE_TYPE, KVLibDefRefTranslator);
  return 1;
}

void ShutdownGLFont() {
  // Must come first, while the handle is still known: null stands for the current font. With
  // _FPixelBuffer null afterwards, FSetFont selects nothing until the next InitGLFont.
  FUnlockFont(nullptr);
  DeallocMPPtr(_FPixelBuffer);
  DeallocMPPtr(_FForeColorRangeList);
  DeallocMPPtr(_FPalette);
  DeallocMPPtr(_FPaletteFull);
  DeallocMPPtr(fontStack);
  _FPixelBuffer = nullptr;
  _FForeColorRangeList = nullptr;
  _FPalette = _FPaletteFull = nullptr;
  fontStack = nullptr;
  fontStackDepth = 0;
  maxGlyphHeight = maxGlyphWidth = 0;
}

// --- selection ------------------------------------------------------------------------------------

void FSetFont(MPHandle hFont) {
  // The old font is let go before the new one is tried, so a font that fails to lock or is refused
  // leaves none selected. A null handle simply deselects.
  if (hFont != _FFontHandle) FUnlockFont(_FFontHandle);
  if (hFont == nullptr || _FPixelBuffer == nullptr) return;
  const bool already = hFont == _FFontHandle;
  uint8_t* block = nullptr;
  // The current font already holds its lock; it is checked and cached again without taking a
  // second one.
  if (already) {
    block = const_cast<uint8_t*>(_FFontBase) - sizeof(MPRefType);
  } else {
    MoveMPHandleLow(hFont);
    block = static_cast<uint8_t*>(LockMPHandle(hFont, 1));
    if (block == nullptr) return;
  }
  // The block begins with an MPRefType header, which belongs neither to the font nor to its size.
  const int64_t size = static_cast<int64_t>(GetMPHandleSize(hFont)) - static_cast<int64_t>(sizeof(MPRefType));
  uint8_t* base = block + sizeof(MPRefType);
  if (const char* problem = FontProblem(base, size)) {
    if (GLErrLogLevel & GL_LOG_FILE_ERRORS) WriteErrLog("Font not selected: %s\r\n", problem);
    // Gives back the lock taken above, or the one held since the font was first selected.
    LockMPHandle(hFont, 0);
    ClearCurrent();
    return;
  }
  _FFontHandle = hFont;
  _FFontBase = base;
  _FFontInfoBase = FPointFontSubHeader(base);
  _FFirstChar = RecordWord(kFirstChar);
  _FLastChar = RecordWord(kLastChar);
  _FFontWidthMax = static_cast<int16_t>(RecordWord(kWidMax));
  _FKernMax = static_cast<int16_t>(RecordWord(kKernMax));
  _FFontHeight = static_cast<int16_t>(RecordWord(kFRectHeight));
  _FFontAscent = static_cast<int16_t>(RecordWord(kAscent));
  _FFontDescent = static_cast<int16_t>(RecordWord(kDescent));
  _FFontLeading = static_cast<int16_t>(RecordWord(kLeading));
  _FFontStrikeWidth = 2 * RecordWord(kRowWords);
  // From here on the record is known to be consistent: this index and the two table offsets repeat
  // the arithmetic of FontProblem and must change together with it.
  _FUndefinedChar = static_cast<uint16_t>(_FLastChar - _FFirstChar + 1);
  _FOWTableOffset = 2 * RecordWord(kOWTLoc) + 16;
  _FLocTableOffset = _FOWTableOffset - 2 * (_FUndefinedChar + 2);
  _FChExtra = _FSpExtra = 0;
  // The space draws at the pen: its image offset goes, when the font has a space glyph.
  if (_FFirstChar <= kSpace && kSpace <= _FLastChar) {
    // Reaches the entry through base because _FFontInfoBase is const. The write changes the loaded
    // font itself: byte 1 is the high half of the little-endian entry, the image offset, and the
    // width in byte 0 stays.
    uint8_t* entry = base + (_FFontInfoBase - base) + _FOWTableOffset + 2 * (kSpace - _FFirstChar);
    if (ReadLE16(entry) != kMissingEntry) entry[1] = 0;
  }
}

MPHandle FGetFont() { return _FFontHandle; }

void FUnlockFont(MPHandle font) {
  if (font == nullptr) font = _FFontHandle;
  // Only the current font holds a lock of ours.
  if (font == nullptr || font != _FFontHandle) return;
  LockMPHandle(font, 0);
  ClearCurrent();
}

void FDisposeFontRef(MPHandle hFont) {
  if (hFont == nullptr) return;
  // Unlocked before the reference is given back, so that the cached pointers never outlast the
  // font's block.
  if (hFont == _FFontHandle) FUnlockFont(hFont);
  DisposeKvLibDataHandleEx(hFont, 1);
}

void FPushFont(MPHandle hFont) {
  if (fontStack == nullptr || fontStackDepth >= kFontStackDepth) debugfail(__LINE__, "fonts");
  fontStack[fontStackDepth++] =
      SavedFont{_FFontHandle, _FFontForeColor, _FFontBackColor, _FFontSelectionForeColor, _FFontSelectionBackColor};
  // A null handle keeps the current font and only saves the state.
  if (hFont != nullptr) FSetFont(hFont);
}

void FPopFont() {
  if (fontStack == nullptr || fontStackDepth <= 0) debugfail(__LINE__, "fonts");
  const SavedFont s = fontStack[--fontStackDepth];
  // If nothing was selected at the push, the saved handle is null and this deselects the current
  // font.
  FSetFont(s.font);
  FSetForeColor(s.fore);
  FSetBackColor(s.back);
}

// Reads without any bounds check, so the font must have passed FontProblem or be known to be well
// formed.
const uint8_t* FPointFontSubHeader(const uint8_t* base) {
  if (base == nullptr) return nullptr;
  const uint8_t* count = base + 1 + base[0];
  return count + 2 * ReadLE16(count);
}

void FGetFontInfo(FFontInfoRec* info) {
  if (info == nullptr) return;
  *info = FFontInfoRec{_FFontBase, _FFontAscent, _FFontDescent, _FFontWidthMax, _FFontLeading};
}

// --- colours and effects --------------------------------------------------------------------------

KVPalette* FSetPalette(const KVPalette* pPal) {
  // Null changes nothing and just returns the palette in use. Colours already set keep their old
  // indices after a change of palette, so set red-green-blue colours after this call.
  if (pPal == nullptr || _FPalette == nullptr) return _FPalette;
  // The buffers hold 256 entries; a count beyond that is the caller's mistake, not ours to copy.
  const int32_t count = std::clamp<int32_t>(pPal->colorCount, 0, KV_PALETTE_MAX_COLORS);
  for (KVPalette* to : {_FPalette, _FPaletteFull}) {
    std::memset(to, 0, kFontPaletteBytes);
    std::memcpy(to, pPal, static_cast<size_t>(KVPaletteBytes(count)));
    to->colorCount = static_cast<int16_t>(count);
  }
  // Index 255 is the byte a transparent glyph uses for its background, so the copy searched by
  // ColorIndex has it marked.
  KVPaletteEntries(_FPaletteFull)[255].flags |= KVRGB_NO_MATCH;
  // An active offscreen port decides the pixel format; the display's is used only when there is
  // none.
  int32_t depth = glUsePixDepth, format = glUsePixFormat;
  if (gpActiveOffport != nullptr) {
    depth = gpActiveOffport->depth;
    format = gpActiveOffport->pixFormat;
  }
  if (depth == 16) CollapseKVPalette(_FPalette, format == PIXFORMAT_555 ? KV_COLLAPSE_555 : KV_COLLAPSE_565);
  return _FPalette;
}

void FSetForeColor(uint32_t color) {
  _FFontForeColor = ColorIndex(color);
  // Every row, so that a font selected later draws in this colour too.
  for (int32_t r = 0; _FForeColorRangeList != nullptr && r < maxGlyphHeight; ++r) _FForeColorRangeList[r] = _FFontForeColor;
  _fLastColorRangeList = nullptr;
}

void FSetForeColorRangeList(const uint32_t* list) {
  if (list == nullptr || _FForeColorRangeList == nullptr) return;
  // Needs a selected font: with none, the height is 0 and no row changes. The list must hold at
  // least ascent + descent entries, up to the buffer's limit. The colours are copied, so editing
  // the list later has no effect until it is set again.
  const int32_t rows = std::min<int32_t>(_FFontAscent + _FFontDescent, maxGlyphHeight);
  for (int32_t r = 0; r < rows; ++r) _FForeColorRangeList[r] = ColorIndex(list[r]);
  _fLastColorRangeList = list;
}

void FSetBackColor(uint32_t color) { _FFontBackColor = ColorIndex(color); }
void FSetSelectionBackColor(uint32_t color) { _FFontSelectionBackColor = ColorIndex(color); }
void FSetSelectionForeColor(uint32_t color) { _FFontSelectionForeColor = ColorIndex(color); }
uint32_t FGetForeColor() { return _FFontForeColor; }
uint32_t FGetBackColor() { return _FFontBackColor; }
uint32_t FGetSelectionBackColor() { return _FFontSelectionBackColor; }
uint32_t FGetSelectionForeColor() { return _FFontSelectionForeColor; }
// Stored unchecked; FDrawChar tests the range and draws nothing for an effect outside it.
void FSetDrawEffect(int32_t effect) { _FFontBlitEffect = effect; }

int16_t FTranslateChar(int16_t ch) {
  const FCharTranslateList* t = fcTranslateTable;
  if (t == nullptr || t->entries == nullptr) return ch;
  // The first match wins and its result is not translated again.
  for (int32_t i = 0; i < t->count; ++i)
    if (t->entries[i].from == ch) return t->entries[i].to;
  return ch;
}

void FSetTranslationTable(const FCharTranslateList* list) { fcTranslateTable = list; }

// --- metrics ----------------------------------------------------------------------------------------

int16_t FCharWidth(int16_t ch) {
  if (_FFontBase == nullptr) return 0;
  const Glyph g = LookUp(ch);
  // Kerning is counted for everything but the space, whereas FCharDisp leaves it out.
  return static_cast<int16_t>(Advance(g) + (g.space ? _FSpExtra : _FChExtra + _FKernMax));
}

int16_t FCharDisp(int16_t ch) {
  if (_FFontBase == nullptr) return 0;
  const Glyph g = LookUp(ch);
  // The same sum by which FDrawChar moves the pen, so it predicts where the next character starts.
  return static_cast<int16_t>(Advance(g) + Extra(g));
}

int16_t FStringWidth(const uint8_t* chStr) {
  if (chStr == nullptr || _FFontBase == nullptr) return 0;
  int32_t w = 0;
  // Byte 0 is the length, so the characters run from 1 up to and including it. The sum is kept in
  // 32 bits and narrowed only on return.
  for (int32_t i = 1; i <= chStr[0]; ++i) w += FCharWidth(chStr[i]);
  return static_cast<int16_t>(w);
}

int16_t FCStringWidth(const char* chStr) {
  if (chStr == nullptr || _FFontBase == nullptr) return 0;
  int32_t w = 0;
  // Goes through uint8_t so that codes above 127 do not turn negative where char is signed.
  for (const char* p = chStr; *p != '\0'; ++p) w += FCharWidth(static_cast<uint8_t>(*p));
  return static_cast<int16_t>(w);
}

void FCharBounds(int16_t ch, RECT* r) {
  if (r == nullptr) return;
  if (_FFontBase == nullptr) {
    *r = RECT{0, 0, 0, 0};
    return;
  }
  const Glyph g = LookUp(ch);
  *r = RECT{ImageOffset(g) + (g.space ? 0 : _FKernMax), -_FFontAscent, Advance(g), _FFontDescent};
}

void FStringBounds(const uint8_t* chStr, RECT* r) {
  if (r == nullptr) return;
  if (chStr == nullptr || _FFontBase == nullptr) {
    *r = RECT{0, 0, 0, 0};
    return;
  }
  int32_t i = 1;
  Bounds([&]() -> int16_t { return i <= chStr[0] ? chStr[i++] : -1; }, r);
}

void FCStringBounds(const char* chStr, RECT* r) {
  if (r == nullptr) return;
  if (chStr == nullptr || _FFontBase == nullptr) {
    *r = RECT{0, 0, 0, 0};
    return;
  }
  const char* p = chStr;
  Bounds(
      [&]() -> int16_t {
        const int16_t ch = static_cast<uint8_t>(*p);
        // A character that translates to 0 ends the text here as well as the terminator itself.
        if (ch == 0 || FTranslateChar(ch) == 0) return -1;
        ++p;
        return ch;
      },
      r);
}

// --- drawing ----------------------------------------------------------------------------------------

void FSetPen(int32_t x, int32_t y) {
  _FPenX = x;
  _FPenY = y;
}

void FDrawChar(int16_t ch) {
  if (_FFontBase == nullptr) return;
  const Glyph g = LookUp(ch);
  const int32_t lskip = g.space ? 0 : ImageOffset(g) + _FKernMax;
  const int32_t width = Advance(g);
  // A glyph shifted left starts before the pen. One shifted right starts at the pen, its shift
  // being written into the buffer as background columns.
  const int32_t left = std::min(_FPenX, _FPenX + lskip);
  const int32_t right = _FPenX + width;
  const int32_t top = _FPenY - _FFontAscent;
  const int32_t bottom = _FPenY + _FFontDescent;
  const int32_t height = _FFontHeight;
  // The pen moves whether or not anything shows.
  _FPenX += width + Extra(g);
  if (!(top < _dcbottom && top + height > _dctop && left < _dcright && right > _dcleft)) return;
  if (gpActiveOffport == nullptr || _dbase == nullptr || width <= 0) return;

  const int32_t start = LocEntry(g.index);
  // The ink runs up to the next glyph's first column; a space gets none, and only its background
  // is drawn.
  const int32_t bits = g.space ? 0 : LocEntry(g.index + 1) - start;
  const bool transparent = _FFontBackColor == FONT_NO_BACKGROUND;
  const auto back = static_cast<uint8_t>(_FFontBackColor);
  // Every byte of each row's box is written below (the shift, then the width), so a transparent
  // glyph needs no fill of its own: its back colour is the transparent 0xFF.
  uint8_t* buffer = _FPixelBuffer;
  // Glyphs are packed by bits, not bytes: a start of 13 means byte 1 and a shift of 5, and 6 inked
  // columns then take 2 bytes.
  const uint8_t* strikeRow = _FFontInfoBase + kStrike + start / 8;
  const int32_t shift = start % 8;
  const int32_t inked = std::min(bits, width);
  const int32_t strikeBytes = (shift + inked + 7) / 8;
  const uint64_t backs = 0x0101010101010101ull * back;
  // The row's ink bits, first bit at the top of the word; columns past the ink are clear.
  const uint64_t inkMask = inked == 0 ? 0 : ~0ull << (64 - inked);
  for (int32_t r = 0; r < height; ++r, strikeRow += _FFontStrikeWidth) {
    uint8_t* out = buffer + r * width;
    for (int32_t k = 0; k < lskip; ++k) *out++ = back;
    const auto colour = static_cast<uint8_t>(_FForeColorRangeList[r]);
    // The whole row has to fit one 64-bit word together with its leading shift: 62 inked columns
    // at shift 3 need 65 bits and take the slower path.
    if (width <= 64 && shift + inked <= 64) {
      // Eight columns at a time; a store may run up to 7 bytes into the next row (written
      // after it) or the buffer's spare room.
      uint64_t word = 0;
      for (int32_t k = 0; k < strikeBytes; ++k) word |= static_cast<uint64_t>(strikeRow[k]) << (56 - 8 * k);
      word = (word << shift) & inkMask;
      const uint64_t colours = 0x0101010101010101ull * colour;
      // The top byte picks the mask for the next eight columns. A width of 10 takes two stores,
      // the second running 6 bytes past the row.
      for (int32_t c = 0; c < width; c += 8, word <<= 8) {
        const uint64_t m = kExpandBits[word >> 56];
        const uint64_t eight = (m & colours) | (~m & backs);
        std::memcpy(out + c, &eight, 8);
      }
    } else {
      for (int32_t c = 0; c < width; ++c) {
        const int32_t bit = shift + c;
        out[c] = c < inked && ((strikeRow[bit / 8] >> (7 - bit % 8)) & 1) ? colour : back;
      }
    }
  }

  // A glyph of 12 rows with its top at 10, clipped to 13 through 19 (_dctop 13, _dcbottom 20),
  // loses 3 rows above; 20 - 10 - 3 leaves 7 to draw.
  const int32_t topClip = std::max(0, _dctop - top);
  int32_t rows = bottom > _dcbottom ? _dcbottom - top : height;
  rows -= topClip;
  const int32_t leftClip = std::max(0, _dcleft - left);
  const int32_t rightClip = std::max(0, right - _dcright);
  const int32_t columns = width - leftClip - rightClip;
  if (rows <= 0 || columns <= 0) return;
  BSetPoint(std::max(_dcleft, left), top + topClip);
  const uint8_t* src = buffer + topClip * width + leftClip;
  // What the blit routine steps over after each row in the buffer: columns + skip is always width.
  const int32_t skip = leftClip + rightClip;
  const int32_t effect = _FFontBlitEffect;
  if (effect < 0 || effect >= kBlitEffects) return;
  // These depths pass the palette words along with the indices; the other routines get no palette.
  if (_kvBlitDepth == KV_BLIT_8_16 || _kvBlitDepth == KV_BLIT_16_16) {
    const KVBlitProc proc = transparent ? kvBlit816Transparent[effect] : kvBlit816Solid[effect];
    if (proc != nullptr) proc(src, rows, columns, skip, KVPaletteWords(_FPalette));
  } else {
    const KVBlitProc proc = transparent ? kvBlitTransparent[effect] : kvBlitSolid[effect];
    if (proc != nullptr) proc(src, rows, columns, skip, nullptr);
  }
}

void FDrawString(const uint8_t* chStr) {
  if (chStr == nullptr) return;
  for (int32_t i = 1; i <= chStr[0]; ++i) FDrawChar(chStr[i]);
}

void FDrawCString(const char* chStr) {
  if (chStr == nullptr) return;
  for (const char* p = chStr; *p != '\0'; ++p) FDrawChar(static_cast<uint8_t>(*p));
}
