/*
 * Breaks zero-terminated text into lines that fit a width, then draws, measures and searches those
 * lines, and deletes selected text. The routines that walk the lines share one cycle: CalcTBLine
 * measures the line at a pointer, the pointer advances by the count it gives, and SkipWS steps
 * over the white space before the next line. Widths, heights and colours come from the global font
 * state, so the same font must be current when a text is measured and when it is drawn. Drawing
 * moves the pen and switches the back colour and the blitter, and puts the last two back at the
 * end.
 */
#include "gamelib/text/text_boxes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/text/fonts.h"

namespace {

constexpr uint8_t kTab = 9;
constexpr uint8_t kSpace = 32;
constexpr uint8_t kBullet = 0xFA;

bool IsBreak(uint8_t c) { return c == 13 || c == 10; }

// 13 10 and 10 13 are one break.
int32_t BreakLength(const uint8_t* p) {
  // Reading p[1] stays within the text because p[0] is a break and not the terminating zero. Two
  // equal codes are two breaks: 13 13 gives 1 here, and the second 13 then makes an empty line.
  return ((p[0] == 13 && p[1] == 10) || (p[0] == 10 && p[1] == 13)) ? 2 : 1;
}

// A stop width of zero or less falls back to 48, which also keeps NextTab from dividing by zero.
// With 48, NextTab takes both 48 and 50 to 96.
int32_t TabWidth() { return gTabStopWidth > 0 ? gTabStopWidth : 48; }
// The next tab stop strictly after x.
int32_t NextTab(int32_t x) { return (x / TabWidth() + 1) * TabWidth(); }

// What one character moves the pen on a line, by the rules the line breaker uses.
int32_t CharAdvance(uint8_t c, int32_t x) {
  // A tab's width depends on where it starts: with stops every 48 pixels it is 46 from x = 50 and
  // 48 from x = 96.
  if (c == kTab) return NextTab(x) - x;
  if (c < kSpace) return 0;
  return FCharDisp(c);
}

int32_t LineHeight() { return _FFontAscent + _FFontDescent + _FFontLeading; }

// The back colour as a pixel of the active port, as glyph backgrounds are drawn.
uint32_t BackPixel() {
  const uint32_t index = _FFontBackColor & 0xFF;
  // Without a 16-bit port or a palette, the index itself serves as the pixel.
  if (gpActiveOffport == nullptr || gpActiveOffport->depth != 16 || _FPalette == nullptr) return index;
  if (_FPalette->info & 0xF) return KVPaletteWords(_FPalette)[index];
  const KVRGB e = KVPaletteEntries(_FPaletteFull)[index];
  return RGBToPixel(gpActiveOffport, static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 | e.blue);
}

uint32_t SelectionPixel() {
  if (_FPaletteFull == nullptr) return 0;
  const KVRGB e = KVPaletteEntries(_FPaletteFull)[_FFontSelectionBackColor & 0xFF];
  return RGBToPixel(gpActiveOffport, static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 | e.blue);
}

}  // namespace

// Scans forward adding up widths and remembers where the last word ended; when a later character
// overflows, the line falls back to that place. With 10-pixel characters and room for 45, "one
// two" records 3 characters and 30 pixels at the space, crosses at the t with 50, and gives 3 and
// 30. *nextIndent is input as well as output: pass the same variable, started at 0, for successive
// lines of one text.
int32_t CalcTBLine(const char* p, int32_t lineWidthMax, int32_t searchOffset, int32_t* lineCharWidth,
                   int32_t* linePixWidth, int32_t indentChar, int32_t* nextIndent) {
  int32_t unusedIndent = 0;
  if (nextIndent == nullptr) nextIndent = &unusedIndent;
  const auto* s = reinterpret_cast<const uint8_t*>(p);
  int32_t thisIndent = *nextIndent;
  if (s != nullptr && indentChar != 0 && (s[0] == '{' || s[0] == kBullet)) {
    // The bullet line starts at the edge; the lines wrapped after it hang at the bullet's text.
    int32_t indent = FCharDisp(s[0]);
    // If '{' advances 8 pixels and a space 4, "{ text" gives the wrapped lines an indent of 12.
    for (const uint8_t* q = s + 1; *q == kSpace; ++q) indent += FCharDisp(kSpace);
    *nextIndent = indent;
    thisIndent = 0;
  }
  int32_t index = 0, width = 0, lastWidth = 0, searchPos = -1;
  uint8_t lastChar = kSpace;
  int32_t breakCount = -1, breakWidth = 0;
  bool done = false;
  // The widths below count from the indent, so it is taken off the room here and added back to the
  // results at the end.
  const int32_t room = lineWidthMax - thisIndent;
  while (s != nullptr) {
    const uint8_t c = s[index];
    // Comes before the test for zero so that the offset of the terminating zero can have an x too.
    if (index == searchOffset) searchPos = width;
    if (c == 0) break;
    lastWidth = width;
    if (IsBreak(c)) {
      if (lastChar > kSpace) {
        breakCount = index;
        breakWidth = width;
      }
      *nextIndent = 0;  // a hard break ends the hanging indent
      done = true;
      break;
    }
    ++index;
    if (c == kSpace) {
      // Only the first space after a word marks a place to break, so further spaces add nothing to
      // the line's count or width.
      if (lastChar > kSpace) {
        breakCount = index - 1;
        breakWidth = width;
      }
      width += FCharDisp(kSpace);
    } else if (c == kTab) {
      width = NextTab(width);
    } else if (c > kSpace) {
      width += FCharDisp(c);
    }
    // A space records its break before this test, so a word that just fits stays on the line even
    // when the space after it overflows.
    if (width > room) {
      done = true;
      break;
    }
    lastChar = c;
  }
  if (!done && lastChar > kSpace) {
    breakCount = index;  // the whole rest fits
    breakWidth = width;
  }
  if (breakCount < 0) {
    // One long word, or only white space: the line ends after the character that crossed.
    breakCount = index;
    breakWidth = lastWidth;
  }
  // An offset beyond the break point belongs to later text. One exactly at it has the x of the
  // line's end and counts as on this line.
  if (searchPos > breakWidth) searchPos = -1;
  if (lineCharWidth != nullptr) *lineCharWidth = breakCount;
  if (linePixWidth != nullptr) *linePixWidth = breakWidth + thisIndent;
  return searchPos < 0 ? -1 : searchPos + thisIndent;
}

// Stopping after one break leaves a second one to form an empty line, and spaces that follow the
// break stay to indent the next line. The bytes are compared unsigned, since with a signed char
// the codes from 128 up would pass as white space.
const char* SkipWS(const char* pLine) {
  if (pLine == nullptr) return nullptr;
  const auto* p = reinterpret_cast<const uint8_t*>(pLine);
  while (*p != 0 && *p <= kSpace) {
    if (IsBreak(*p)) {
      p += BreakLength(p);
      break;
    }
    ++p;
  }
  return reinterpret_cast<const char*>(p);
}

// A break that ends the text adds no line: "a" followed by 13 10 counts as one. Null or empty text
// gives 0.
int32_t CalcTextBoxHeight(const char* pText, int32_t lineWidthMax, int32_t* maxWidth, int32_t indentChar) {
  int32_t lines = 0, widest = 0, nextIndent = 0;
  for (const char* p = pText; p != nullptr && *p != '\0';) {
    int32_t count = 0, pix = 0;
    CalcTBLine(p, lineWidthMax, -1, &count, &pix, indentChar, &nextIndent);
    p = SkipWS(p + count);
    ++lines;
    widest = std::max(widest, pix);
  }
  if (maxWidth != nullptr) *maxWidth = widest;
  return lines;
}

char* GLDrawTextBox(GLTextBox* pTextBox) {
  if (pTextBox == nullptr || pTextBox->pText == nullptr) return nullptr;
  const RECT box = pTextBox->r;
  const int32_t lineWidthMax = box.right - box.left;
  const int32_t lineHeight = LineHeight();
  int32_t hiStart = 0, hiEnd = 0;
  if (pTextBox->flags & GLTB_SHOW_SELECTION) {
    hiStart = std::min(pTextBox->selStart, pTextBox->selEnd);
    hiEnd = std::max(pTextBox->selStart, pTextBox->selEnd);
  }
  // The fill has to come before the back colour is replaced, because BackPixel reads it. Plain
  // glyphs are then drawn without a background and leave the fill showing.
  if (pTextBox->flags & GLTB_FILL) DRect(box.left, box.top, box.right, box.bottom, BackPixel());
  const uint32_t savedBack = _FFontBackColor;
  FSetBackColor(FONT_NO_BACKGROUND);

  int32_t baseline = box.top + _FFontAscent;
  if (pTextBox->flags & GLTB_CENTER_VERTICAL) {
    const int32_t lines = CalcTextBoxHeight(pTextBox->pText, lineWidthMax, nullptr, 0);
    // Three lines of 20 in a box 100 high start 20 lower. Text taller than the box starts at its
    // top, not above it.
    baseline += std::max(0, (box.bottom - box.top - lines * lineHeight) / 2);
  }
  const int32_t depth = gpActiveOffport != nullptr ? gpActiveOffport->depth : glPixDepth;
  const int32_t previousBlitter = InitKVBlitter(depth << 16 | 8);

  // Highlighted characters are drawn in the selection colour; the row colours go back as they
  // were afterwards. A gradient is put back from this copy: the list it was set from belongs to
  // the caller, who may have reused or freed it since.
  const uint32_t* gradient = _fLastColorRangeList;
  const int32_t gradientRows = std::min<int32_t>(_FFontAscent + _FFontDescent, kFontMaxGlyphSize);
  // Filled only for a gradient with a non-empty selection. A highlighted character implies hiStart
  // < hiEnd, so the copy back in the loop depends on the same conditions.
  std::array<uint32_t, kFontMaxGlyphSize> rowColours;
  if (gradient != nullptr && hiStart < hiEnd && _FForeColorRangeList != nullptr)
    std::copy_n(_FForeColorRangeList, gradientRows, rowColours.begin());

  char* const text = pTextBox->pText;
  char* p = text;
  int32_t nextIndent = 0;
  for (;;) {
    int32_t count = 0, pix = 0;
    CalcTBLine(p, lineWidthMax, -1, &count, &pix, 0, &nextIndent);
    int32_t penX = box.left + nextIndent;
    if (pTextBox->flags & GLTB_CENTER) penX += (lineWidthMax - nextIndent - pix) >> 1;
    FSetPen(penX, baseline);
    // The selection counts from the start of the whole text, so the line's own offset is added to
    // each k.
    const auto onChar = static_cast<int32_t>(p - text);
    for (int32_t k = 0; k < count; ++k) {
      const auto c = static_cast<uint8_t>(p[k]);
      const int32_t offset = onChar + k;
      const bool highlighted = offset >= hiStart && offset < hiEnd;
      const int32_t tabTo = box.left + NextTab(_FPenX - box.left);
      if (highlighted) {
        RECT r{_FPenX - box.left, 0, tabTo - box.left, 0};
        if (c != kTab) {
          FCharBounds(c, &r);
        } else {
          r.left = 0;
          r.right = tabTo - _FPenX;
        }
        DRect(_FPenX + r.left, baseline - (_FFontAscent + 1), _FPenX + r.right, baseline + _FFontDescent + 1,
              SelectionPixel());
      }
      if (c == kTab) {
        FSetPen(tabTo, baseline);
        continue;
      }
      // Control characters take no room on the line, so they show nothing either.
      if (c < kSpace) continue;
      if (!highlighted) {
        FDrawChar(c);
        continue;
      }
      const uint32_t fore = _FFontForeColor, back = _FFontBackColor;
      FSetForeColor(_FFontSelectionForeColor);
      FSetBackColor(_FFontSelectionBackColor);
      FDrawChar(c);
      FSetForeColor(fore);
      if (gradient != nullptr && _FForeColorRangeList != nullptr) {
        std::copy_n(rowColours.begin(), gradientRows, _FForeColorRangeList);
        _fLastColorRangeList = gradient;
      }
      FSetBackColor(back);
    }
    p = const_cast<char*>(SkipWS(p + count));
    if (*p == '\0') break;
    baseline += lineHeight;
    // The test is on the baseline, so descenders of the last line may cross the bottom. In a box
    // 50 high with ascent 12 and line height 16, baselines 12, 28 and 44 are drawn and 60 is not.
    // The first line is drawn whatever the height.
    if (baseline >= box.bottom) break;
  }
  InitKVBlitter(previousBlitter);
  FSetBackColor(savedBack);
  return p;
}

char* DrawTextBox(char* pText, const RECT* textRect, uint32_t flags, int32_t) {
  if (textRect == nullptr) return nullptr;
  GLTextBox box{pText, *textRect, flags, 0, 0};
  return GLDrawTextBox(&box);
}

// Keeps offset relative to the line at p: each line's count, and the white space passed after it,
// are subtracted as p moves on.
void CalcTBCharPos(const char* pText, int32_t lineWidthMax, int32_t offset, int32_t* xp, int32_t* yp,
                   int32_t indentChar) {
  const int32_t lineHeight = _FFontAscent + _FFontDescent;
  int32_t x = 0, y = 0, nextIndent = 0, lastPix = 0, lastTop = 0;
  bool found = false;
  const auto* p = reinterpret_cast<const uint8_t*>(pText);
  while (p != nullptr && *p != 0 && !found) {
    int32_t count = 0, pix = 0;
    const int32_t at = CalcTBLine(reinterpret_cast<const char*>(p), lineWidthMax, offset, &count, &pix, indentChar,
                                  &nextIndent);
    lastPix = pix;
    lastTop = y;
    if (at != -1) {
      x = at;
      found = true;
      break;
    }
    p += count;
    offset -= count;
    y += lineHeight;
    // CalcTBLine finds offsets only up to the break, so the white space after it is walked here.
    // When "ab  cd" wraps before cd at 10 pixels a character, offset 3 becomes 1 after the count
    // of 2, the first space brings it to 0, and x is 30 on the line of ab.
    int32_t extra = 0;
    while (*p != 0 && *p <= kSpace) {
      if (IsBreak(*p)) {
        const int32_t n = BreakLength(p);
        p += n;
        offset -= n;
        break;
      }
      if (*p == kSpace) extra += FCharDisp(kSpace);
      ++p;
      if (--offset == 0) {
        // The caret stands in the white space that ends the line: on that line, after it.
        x = pix + extra;
        y -= lineHeight;
        found = true;
        break;
      }
    }
  }
  // No line claimed the offset: the caret goes to the end of the last line measured, or to 0, 0
  // for null or empty text.
  if (!found) {
    x = lastPix;
    y = lastTop;
  }
  if (xp != nullptr) *xp = x;
  if (yp != nullptr) *yp = y;
}

int32_t GLTextBoxFindCharAtXY(const GLTextBox* pTextBox, int32_t x, int32_t y, int32_t* offset) {
  if (pTextBox == nullptr || pTextBox->pText == nullptr) return 0;
  const RECT& box = pTextBox->r;
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return 0;
  x -= box.left;
  y -= box.top;
  const int32_t lineWidthMax = box.right - box.left;
  const int32_t step = _FFontAscent + _FFontDescent;
  int32_t lineTop = 0;
  if (pTextBox->flags & GLTB_CENTER_VERTICAL) {
    const int32_t lines = CalcTextBoxHeight(pTextBox->pText, lineWidthMax, nullptr, 0);
    lineTop = std::max(0, (box.bottom - box.top - lines * LineHeight()) / 2);
  }
  const char* text = pTextBox->pText;
  const char* p = text;
  int32_t nextIndent = 0, result = -1;
  while (*p != '\0' && result < 0) {
    int32_t count = 0, pix = 0;
    CalcTBLine(p, lineWidthMax, -1, &count, &pix, 0, &nextIndent);
    if (lineTop <= y && y < lineTop + step) {
      const auto lineStart = static_cast<int32_t>(p - text);
      // Stands unless a character is hit below, so a point to the right of the text gives the end
      // of its line.
      result = lineStart + count;
      int32_t pos = 0;
      for (int32_t k = 0; k < count; ++k) {
        const int32_t w = CharAdvance(static_cast<uint8_t>(p[k]), pos);
        // The right edge belongs to the next character: at 10 pixels each, x = 25 hits k = 2 and x
        // = 30 hits k = 3. Characters without width are never hit.
        if (x >= pos && x < pos + w) {
          result = lineStart + k;
          break;
        }
        pos += w;
      }
      break;
    }
    lineTop += step;
    p = SkipWS(p + count);
  }
  // When no line contains y, the walk has run to the terminating zero, so the offset is the text's
  // length and the result is still 1.
  if (offset != nullptr) *offset = result >= 0 ? result : static_cast<int32_t>(p - text);
  return 1;
}

void GLTextBoxDeleteTextAtSelection(GLTextBox* pTextBox, int32_t forward) {
  if (pTextBox == nullptr || pTextBox->pText == nullptr) return;
  char* text = pTextBox->pText;
  const auto length = static_cast<int32_t>(std::strlen(text));
  // Ends beyond the text are held to it: nothing past the terminating zero moves.
  int32_t from = std::clamp(std::min(pTextBox->selStart, pTextBox->selEnd), 0, length);
  int32_t to = std::clamp(std::max(pTextBox->selStart, pTextBox->selEnd), 0, length);
  // An empty selection grows by one character in the chosen direction. Forward at the end or
  // backward at the start there is nothing to take, and the text stays as it is.
  if (from == to) {
    if (forward) {
      if (from >= length) return;
      to = from + 1;
    } else {
      if (from == 0) return;
      from = to - 1;
    }
  }
  // Source and target can overlap, hence memmove, and the + 1 carries the terminating zero.
  // Deleting 1 to 3 of "hello" moves 5 − 3 + 1 = 3 bytes and leaves "hlo".
  std::memmove(text + from, text + to, static_cast<size_t>(length - to + 1));
  pTextBox->selStart = pTextBox->selEnd = from;
}
