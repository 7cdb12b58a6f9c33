#include "presentation/text_output.h"

#include <algorithm>
#include <cstring>

#include "engine/world/world_generation.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/text/fonts.h"
#include "platform/state_reset.h"
#include "presentation/game_drawing.h"
#include "presentation/presentation_services.h"

MPHandle sgKavFonts[kStaticFontSlots] = {nullptr, nullptr};
int32_t curFont = -1;
int32_t tallestChar = 0;
int32_t defaultFont = 0;

namespace {

constexpr uint8_t kLineBreak = 10;
constexpr uint8_t kTab = 9;
constexpr uint8_t kSpace = 32;
// The library's form of RGB white, which index 255 stands for: 255 itself draws nothing.
constexpr uint32_t kRGBWhite = 0x80FFFFFF;

MPHandle SlotFont(int slot) { return sgKavFonts[slot & 1]; }

// The slot that measuring and drawing use: slot 0 until one was chosen.
int SlotInUse() { return curFont < 0 ? 0 : curFont; }

int Advance(uint8_t c) { return FCharDisp(static_cast<int16_t>(c)); }

// Ascent + descent of a slot's font, read through the font stack; 0 for an empty slot (pushing
// nothing would read whatever font happens to be current).
int SlotHeight(int slot) {
  if (SlotFont(slot) == nullptr) return 0;
  FFontInfoRec info{};
  FPushFont(SlotFont(slot));
  FGetFontInfo(&info);
  FPopFont();
  return info.ascent + info.descent;
}

// The sprite palette with its colours as red, green and blue: the palette itself while it holds
// them, else `block` filled from pfinalPal. Null while there is no sprite palette yet.
const KVPalette* SpritePaletteColours(uint8_t (&block)[KV_PALETTE_HEAD_BYTES + 4 * 256]) {
  const KVPalette* sprite = gpKestraneSpritePalette;
  if (sprite == nullptr || (sprite->info & 0xF) == 0) return sprite;
  std::memset(block, 0, sizeof block);
  auto* copy = reinterpret_cast<KVPalette*>(block);
  copy->colorCount = 256;
  KVRGB* entries = KVPaletteEntries(copy);
  for (int i = 0; i < 256; ++i) entries[i] = KVRGB{pfinalPal[i].rgbRed, pfinalPal[i].rgbGreen, pfinalPal[i].rgbBlue, 0};
  return copy;
}

}  // namespace

int InitKS2StaticFont(uint32_t fontID, int which) {
  DisposeKS2StaticFont(which);
  MPHandle h = KvLibMemHandle(
      GetKvLibDataHandleEx(nullptr, FONT_RESOURCE_TYPE, static_cast<intptr_t>(fontID), KVLIB_ID_VALUE, KVLIB_ADD_REF));
  sgKavFonts[which & 1] = h;
  // A new font in the slot in use brings its own line height.
  if ((which & 1) == curFont) tallestChar = SlotHeight(curFont);
  return h != nullptr ? 1 : 0;
}

void DisposeKS2StaticFont(int which) {
  MPHandle& slot = sgKavFonts[which & 1];
  if (slot == nullptr) return;
  FDisposeFontRef(slot);
  slot = nullptr;
}

void SetFont(int which) {
  const int slot = which & 1;
  if (slot == curFont) return;
  curFont = slot;
  tallestChar = SlotHeight(slot);
}

int FindStringWidth(const char* text) {
  MPHandle font = SlotFont(SlotInUse());
  if (text == nullptr || font == nullptr) return 0;
  FPushFont(font);
  int widest = 0, x = 0;
  for (const char* p = text; *p != 0; ++p) {
    const auto c = static_cast<uint8_t>(*p);
    if (c == kLineBreak) {
      widest = std::max(widest, x);
      x = 0;
    } else if (c == kTab) {
      x += kTextTabStop - x % kTextTabStop;
    } else {
      x += Advance(c);
    }
  }
  FPopFont();
  return std::max(widest, x);
}

int FindStringHeight(const char* text) {
  if (text == nullptr || *text == 0) return 0;
  int lines = 1;
  for (const char* p = text; *p != 0; ++p)
    if (static_cast<uint8_t>(*p) == kLineBreak) ++lines;
  return lines * (tallestChar + 1);
}

int RightJustText(int w, const char* text) { return w - FindStringWidth(text); }

int CenterTextX(int w, const char* text) { return (w - FindStringWidth(text)) >> 1; }

int CenterTextY(int h, const char* text) { return (h - FindStringHeight(text)) >> 1; }

void TextOutA(int x, int y, const char* text, int colour) {
  if (text == nullptr) return;
  if (curFont < 0) SetFont(0);
  MPHandle font = SlotFont(curFont);
  if (font == nullptr) return;
  FPushFont(font);
  // The sprite blits on deeper ports leave the sprite palette collapsed to pixel words, which an
  // RGB colour (white) cannot be matched against; then its colours are taken again from
  // pfinalPal, of which it is a copy. The text palette is a copy too, so a local block will do.
  alignas(8) uint8_t fresh[KV_PALETTE_HEAD_BYTES + 4 * 256];
  FSetPalette(SpritePaletteColours(fresh));
  FSetForeColor(colour == 255 ? kRGBWhite : static_cast<uint32_t>(colour));
  FSetBackColor(FONT_NO_BACKGROUND);
  FSetPen(x, y);
  for (const char* p = text; *p != 0; ++p) {
    const auto c = static_cast<uint8_t>(*p);
    if (c == kTab) {
      // Absolute stops: the pen goes to the next multiple of 16 of the surface, rounding down.
      FSetPen((_FPenX + kTextTabStop) & ~(kTextTabStop - 1), _FPenY);
    } else if (c == kLineBreak) {
      FSetPen(x, _FPenY + tallestChar + 1);
    } else {
      FDrawChar(static_cast<int16_t>(c));
    }
  }
  FPopFont();
}

void CenteredTextOut(int x, int y, int w, int h, const char* text, int colour) {
  const int atX = w != 0 ? x + CenterTextX(w, text) : x;
  const int atY = h != 0 ? y + CenterTextY(h, text) : y;
  TextOutA(atX, atY, text, colour);
}

void RightTextOut(int x, int y, int w, const char* text, int colour) {
  TextOutA(x + RightJustText(w, text), y, text, colour);
}

void RemoveLineBreaks(char* text) {
  if (text == nullptr) return;
  for (char* p = text; *p != 0; ++p)
    if (static_cast<uint8_t>(*p) == kLineBreak) *p = static_cast<char>(kSpace);
}

// Each line is measured from its first character until it grows past maxLen or the text ends.
// A line that grew too wide is broken at the last space it holds (the character that made it
// too wide included); without one, the long word runs on and measuring goes on from the
// character that stopped it. Every line takes at least one character, so a character wider than
// maxLen on its own cannot stall the walk.
void InsertLineBreaks(char* text, int maxLen) {
  if (text == nullptr) return;
  RemoveLineBreaks(text);
  char* line = text;
  while (*line != 0) {
    int width = 0;
    char* lastSpace = nullptr;
    char* p = line;
    for (; *p != 0; ++p) {
      const auto c = static_cast<uint8_t>(*p);
      if (c == kSpace) lastSpace = p;
      width += Advance(c);
      if (width > maxLen) break;
    }
    if (*p == 0) return;  // the rest fits
    if (lastSpace != nullptr) {
      *lastSpace = static_cast<char>(kLineBreak);
      line = lastSpace + 1;
    } else {
      line = p == line ? p + 1 : p;
    }
  }
}

// The handles belong to the resource libraries, which are closed and reset on their own.
KESTRANE_STATE_RESET(kResetState, [] {
  sgKavFonts[0] = nullptr;
  sgKavFonts[1] = nullptr;
  curFont = -1;
  tallestChar = 0;
  defaultFont = 0;
});
