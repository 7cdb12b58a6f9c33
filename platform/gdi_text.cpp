// Text in the stock fonts: DrawTextA's lines, word breaks, tabs, prefixes, alignment and
// measuring, TextOutA, extents and metrics.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/stock_font.h"

namespace plat {
namespace {

using gdi::DrawTarget;

// Falls back to the system stock font when the DC yields no font object or one without a font
// record, so callers hold a usable reference and need no null check.
const StockFont& FontIn(HDC dc) {
  const GdiObject* f = gdi::FontOf(dc);
  return f && f->font ? *f->font : SystemStockFont();
}

// Run sets the character and its flags. The final x comes from Place, as does a tab's advance,
// which stays 0 until the tab's position on its line is known.
struct Glyph {
  uint8_t c;
  bool underline;
  bool tab;
  int x;  // from the line's start
  int advance;
};

struct Line {
  std::vector<Glyph> glyphs;
  int width = 0;
};

// Places a run of characters on lines: hard breaks (unless single-line), tab stops and, with
// word breaks, soft breaks at blanks when a line would pass `maxWidth`. A word wider than the
// width keeps a line of its own, whole.
class Layout {
 public:
  Layout(const StockFont& font, uint32_t format, int tabChars, int maxWidth)
      : font_(font), format_(format), maxWidth_(maxWidth) {
    // Kept at 1 or more because Place takes a remainder by it; DT_TABSTOP with a zero second byte
    // would otherwise divide by zero.
    tabWidth_ = std::max(1, tabChars * font.AverageWidth());
  }

  // Collects glyphs up to each hard break and hands them to Break, which appends finished lines to
  // lines_. The result is moved out at the end, so a Layout serves one call.
  std::vector<Line> Run(const char* text, int count) {
    std::vector<Glyph> line;
    const bool single = (format_ & DT_SINGLELINE) != 0;
    const bool prefix = (format_ & DT_NOPREFIX) == 0;
    bool underlineNext = false;
    for (int i = 0; i < count; ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      if (c == '\r' || c == '\n') {
        // In single-line mode line ends vanish without leaving a glyph, so the text on both sides
        // joins up.
        if (single) continue;
        // "\r\n" counts as one break, while "\n\r" makes two.
        if (c == '\r' && i + 1 < count && text[i + 1] == '\n') ++i;
        Break(line);
        continue;
      }
      if (prefix && c == '&') {
        if (i + 1 < count && text[i + 1] == '&') {
          ++i;
        } else {
          // The mark itself takes no space and waits for the next glyph stored, even across a line
          // break. A lone '&' at the end of the text just disappears.
          underlineNext = true;
          continue;
        }
      }
      // Without DT_EXPANDTABS a tab is an ordinary character with the font's own advance.
      const bool tab = c == '\t' && (format_ & DT_EXPANDTABS);
      line.push_back(Glyph{c, underlineNext, tab, 0, tab ? 0 : font_.Advance(c)});
      underlineNext = false;
    }
    // Text ending in a line break gets no extra empty line. Text that left no glyphs, such as a
    // single "&", still gives one empty line and so one line of height; a count of 0 gives none.
    if (!line.empty() || (lines_.empty() && count > 0)) Break(line);
    return std::move(lines_);
  }

 private:
  // Positions of the glyphs from `first` on, starting at x; returns the end.
  int Place(std::vector<Glyph>& g, size_t first, int x) const {
    for (size_t i = first; i < g.size(); ++i) {
      g[i].x = x;
      // Advances to the next multiple of the tab width: with 64, a tab at x = 20 is 44 wide, and
      // one at x = 64 is a full 64.
      if (g[i].tab) g[i].advance = tabWidth_ - x % tabWidth_;
      x += g[i].advance;
    }
    return x;
  }

  // Splits one hard line into output lines. Each pass copies what is left and places it from 0, so
  // tab stops count from the new line's start. With 10-pixel glyphs and a width of 50, "hello
  // world" first overflows at index 5, the blank: "hello" is emitted and the next pass starts at
  // "world".
  void Break(std::vector<Glyph>& g) {
    const bool wrap = (format_ & DT_WORDBREAK) && !(format_ & DT_SINGLELINE);
    size_t pos = 0;
    const size_t n = g.size();
    while (true) {
      std::vector<Glyph> rest(g.begin() + static_cast<ptrdiff_t>(pos), g.end());
      Place(rest, 0, 0);
      // The first glyph that does not fit.
      size_t end = 0;
      while (end < rest.size() && rest[end].x + rest[end].advance <= maxWidth_) ++end;
      if (!wrap || end == rest.size()) {
        Emit(rest);
        break;
      }
      // Break at the last blank up to it; a word with no blank before it runs on whole to the
      // next blank.
      size_t cut = end;
      while (cut > 0 && rest[cut].c != ' ') --cut;
      if (rest[cut].c != ' ' || cut == 0) {
        // Starting at 1 or later makes each pass consume a glyph even when the first one is too
        // wide; otherwise the loop would not end.
        cut = std::max<size_t>(end, 1);
        while (cut < rest.size() && rest[cut].c != ' ') ++cut;
      }
      // Blanks before the break are trimmed too, so they don't count in the width used for
      // centring and right alignment.
      size_t keep = cut;
      while (keep > 0 && rest[keep - 1].c == ' ') --keep;
      std::vector<Glyph> head(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(keep));
      Emit(head);
      // The blanks at the break are dropped.
      size_t next = pos + cut;
      while (next < n && g[next].c == ' ') ++next;
      // Only blanks were left, so no empty line follows.
      if (next == n) break;
      pos = next;
    }
    // Run goes on filling this same vector with the next hard line.
    g.clear();
  }

  void Emit(std::vector<Glyph>& g) {
    Line line;
    line.width = Place(g, 0, 0);
    line.glyphs = std::move(g);
    lines_.push_back(std::move(line));
  }

  const StockFont& font_;
  uint32_t format_;
  int maxWidth_;
  int tabWidth_ = 8;
  std::vector<Line> lines_;
};

// Draws one glyph's pixels with its cell's top-left at (x, y) in surface coordinates.
void DrawGlyph(DrawTarget& t, const StockFont& font, const Glyph& g, int64_t x, int64_t y, uint32_t raw) {
  // A tab has no pixels of its own; in opaque mode DrawLine has already filled its background.
  if (g.tab) return;
  const StockGlyph& glyph = font.Glyph(g.c);
  for (int row = 0; row < font.height; ++row) {
    const int64_t py = y + row;
    if (py < t.clip.top || py >= t.clip.bottom) continue;
    uint32_t bits = glyph.rows[row];
    // The underline is the second row below the ascent. It replaces the glyph's own bits there and
    // spans the advance, up to 16 pixels.
    if (g.underline && row == font.ascent + 1) bits = 0xFFFF;
    for (int col = 0; col < g.advance && col < 16 && bits; ++col) {
      // The leftmost pixel is the 0x8000 bit.
      if (!(bits & (0x8000u >> col))) continue;
      const int64_t px = x + col;
      if (px >= t.clip.left && px < t.clip.right)
        gdi::PutRaw(t.s, static_cast<int>(px), static_cast<int>(py), raw);
    }
  }
}

void DrawLine(DrawTarget& t, HDC dc, const StockFont& font, const Line& line, int64_t x, int64_t y) {
  // The background covers the line's width and the font's height, not the external leading, and
  // goes down before the glyphs so that it can't cover them.
  if (dc->bkMode == OPAQUE && line.width > 0) {
    RECT box{static_cast<int32_t>(std::clamp<int64_t>(x, t.clip.left, t.clip.right)),
             static_cast<int32_t>(std::clamp<int64_t>(y, t.clip.top, t.clip.bottom)),
             static_cast<int32_t>(std::clamp<int64_t>(x + line.width, t.clip.left, t.clip.right)),
             static_cast<int32_t>(std::clamp<int64_t>(y + font.height, t.clip.top, t.clip.bottom))};
    t.FillSolid(box, t.Resolve(dc->bkColor));
  }
  const uint32_t raw = t.Resolve(dc->textColor);
  for (const Glyph& g : line.glyphs) DrawGlyph(t, font, g, x + g.x, y, raw);
}

// Null text becomes -1 and other negative counts pass through, so the caller's single count < 0
// test rejects both.
int Length(const char* text, int count) {
  if (!text) return -1;
  if (count == -1) return static_cast<int>(std::strlen(text));
  return count;
}

}  // namespace

int DrawTextA(HDC dc, const char* text, int count, RECT* rect, uint32_t format) {
  count = Length(text, count);
  if (!gdi::ValidDC(dc) || !rect || count < 0) return 0;
  // With DT_TABSTOP the second byte is the tab width in characters, not flags.
  const int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
  // Those bits double as flags: a tab width of 4 is 0x400, which would read as DT_CALCRECT below.
  if (format & DT_TABSTOP) format &= ~0xFF00u;
  const StockFont& font = FontIn(dc);
  const int lineHeight = font.height + ((format & DT_EXTERNALLEADING) ? font.externalLeading : 0);
  const int64_t width = int64_t{rect->right} - rect->left;
  // An inverted rectangle counts as width 0, where word wrapping puts each word on its own line.
  Layout layout(font, format, tabChars, static_cast<int>(std::clamp<int64_t>(width, 0, 1 << 30)));
  const std::vector<Line> lines = layout.Run(text, count);
  const int height = static_cast<int>(lines.size()) * lineHeight;
  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);

  // Measuring returns before a DrawTarget exists, so it takes no drawing locks. Left and top stay
  // as given.
  if (format & DT_CALCRECT) {
    rect->right = static_cast<int32_t>(std::min<int64_t>(int64_t{rect->left} + widest, INT32_MAX));
    rect->bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{rect->top} + height, INT32_MAX));
    return height;
  }

  int64_t top = rect->top;
  const bool single = (format & DT_SINGLELINE) != 0;
  if (single && (format & DT_VCENTER))
    top = rect->top + (int64_t{rect->bottom} - rect->top - height) / 2;
  else if (single && (format & DT_BOTTOM))
    top = int64_t{rect->bottom} - height;
  // For these two alignments the result runs from the rectangle's top to the text's bottom: in a
  // 100-high rectangle, 16-high text centred starts at 42 and returns 58.
  const int result = (single && (format & (DT_VCENTER | DT_BOTTOM)))
                         ? static_cast<int>(std::clamp<int64_t>(top - rect->top + height, INT32_MIN, INT32_MAX))
                         : height;

  DrawTarget t(dc);
  if (!t.ok) return 0;
  // The rectangle is in DC coordinates and the clip in surface coordinates, hence the origin added
  // to each edge. DT_NOCLIP leaves just the DC's own clip.
  if (!(format & DT_NOCLIP)) {
    const RECT r{static_cast<int32_t>(std::clamp<int64_t>(int64_t{rect->left} + t.org.x, INT32_MIN, INT32_MAX)),
                 static_cast<int32_t>(std::clamp<int64_t>(int64_t{rect->top} + t.org.y, INT32_MIN, INT32_MAX)),
                 static_cast<int32_t>(std::clamp<int64_t>(int64_t{rect->right} + t.org.x, INT32_MIN, INT32_MAX)),
                 static_cast<int32_t>(std::clamp<int64_t>(int64_t{rect->bottom} + t.org.y, INT32_MIN, INT32_MAX))};
    t.clip = gdi::Intersect(t.clip, r);
  }
  int64_t y = top + t.org.y;
  for (const Line& line : lines) {
    // Lines only go downwards, so none after this one can show.
    if (y >= t.clip.bottom) break;
    if (y + lineHeight > t.clip.top) {
      int64_t x = rect->left;
      // A line wider than the rectangle gets a negative offset and overhangs on both sides: 140 in
      // 100 starts 20 to the left.
      if (format & DT_CENTER)
        x = rect->left + (width - line.width) / 2;
      else if (format & DT_RIGHT)
        x = int64_t{rect->right} - line.width;
      DrawLine(t, dc, font, line, x + t.org.x, y);
    }
    y += lineHeight;
  }
  return result;
}

// Every byte becomes a glyph: tabs, line ends and '&' get no special treatment, and a count of -1
// is refused rather than measured.
bool TextOutA(HDC dc, int x, int y, const char* text, int count) {
  if (!text || count < 0) return false;
  DrawTarget t(dc);
  if (!t.ok) return false;
  const StockFont& font = FontIn(dc);
  Line line;
  for (int i = 0; i < count; ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    line.glyphs.push_back(Glyph{c, false, false, line.width, font.Advance(c)});
    line.width += font.Advance(c);
  }
  DrawLine(t, dc, font, line, int64_t{x} + t.org.x, int64_t{y} + t.org.y);
  return true;
}

// Adds up the same advances as TextOutA, so the width matches what that call draws. The height is
// one line without external leading.
bool GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
  if (!gdi::ValidDC(dc) || !text || count < 0 || !size) return false;
  const StockFont& font = FontIn(dc);
  int width = 0;
  for (int i = 0; i < count; ++i) width += font.Advance(static_cast<uint8_t>(text[i]));
  *size = SIZE{width, font.height};
  return true;
}

bool GetTextMetricsA(HDC dc, TEXTMETRICA* m) {
  if (!gdi::ValidDC(dc) || !m) return false;
  const StockFont& font = FontIn(dc);
  // Fields not set below read as 0.
  std::memset(m, 0, sizeof *m);
  m->tmHeight = font.height;
  m->tmAscent = font.ascent;
  // Derived, so that ascent and descent always add up to the height.
  m->tmDescent = font.height - font.ascent;
  m->tmExternalLeading = font.externalLeading;
  m->tmAveCharWidth = font.AverageWidth();
  m->tmMaxCharWidth = font.MaxWidth();
  m->tmWeight = font.weight;
  m->tmDigitizedAspectX = 96;
  m->tmDigitizedAspectY = 96;
  // The character range, default and break characters are the same for every font.
  m->tmFirstChar = 32;
  m->tmLastChar = 255;
  m->tmDefaultChar = '?';
  m->tmBreakChar = ' ';
  // Windows sets the low bit for a variable pitch.
  m->tmPitchAndFamily = font.fixedPitch ? 0x30 : 0x21;
  m->tmCharSet = 0;
  return true;
}

}  // namespace plat
