// Text in the GDI's stock fonts on the null backend: DrawTextA's measuring (DT_CALCRECT), lines,
// word breaks, tabs, prefixes, alignment, background modes and clipping, TextOutA, extents and
// metrics, at 8 and 16 bits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "support/null_backend_harness.h"
#include "tests/platform/gdi_canvas.h"

namespace gdi_text_test {

using gdi_canvas::Canvas;
using gdi_canvas::Joined;
using plat::RGB;

using GdiText = NullBackendTest;

constexpr uint8_t kInk = 200;
constexpr uint8_t kPaper = 60;

int Extent(plat::HDC dc, const std::string& s) {
  plat::SIZE size{-1, -1};
  EXPECT_TRUE(plat::GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &size));
  return size.cx;
}

int LineHeight(plat::HDC dc) {
  plat::TEXTMETRICA tm;
  EXPECT_TRUE(plat::GetTextMetricsA(dc, &tm));
  return tm.tmHeight;
}

// DT_CALCRECT from (10, 20) with the given width: the rectangle's size and the result.
struct Measured {
  int width, height, result;
};
Measured Measure(plat::HDC dc, const char* text, uint32_t format, int width = 1000) {
  RECT r{10, 20, 10 + width, 20 + 5};
  const int result = plat::DrawTextA(dc, text, -1, &r, format | plat::DT_CALCRECT);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  return Measured{r.right - r.left, r.bottom - r.top, result};
}

TEST_F(GdiText, StockFontsHaveTheirMetricsAndEveryCharacterHasInk) {
  struct Font {
    int index;
    int height;
    bool fixed;
  };
  const Font fonts[] = {{plat::SYSTEM_FONT, 16, false}, {plat::ANSI_VAR_FONT, 14, false},
                        {plat::ANSI_FIXED_FONT, 16, true}, {plat::OEM_FIXED_FONT, 16, true},
                        {plat::DEFAULT_GUI_FONT, 14, false}};
  for (const Font& f : fonts) {
    SCOPED_TRACE(f.index);
    Canvas canvas(24, 16, 8);
    plat::SelectObject(canvas.dc, plat::GetStockObject(f.index));
    plat::TEXTMETRICA tm;
    ASSERT_TRUE(plat::GetTextMetricsA(canvas.dc, &tm));
    EXPECT_EQ(tm.tmHeight, f.height);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, f.height);
    EXPECT_GT(tm.tmAveCharWidth, 3);
    EXPECT_LE(tm.tmMaxCharWidth, 16);
    EXPECT_EQ((tm.tmPitchAndFamily & 1) != 0, !f.fixed);
    EXPECT_EQ(Extent(canvas.dc, "iiii") == Extent(canvas.dc, "WWWW"), f.fixed);
    // Each printable character draws inside its advance and its cell; the blank draws nothing.
    plat::SetTextColor(canvas.dc, RGB(kInk, kInk, kInk));
    plat::SetBkMode(canvas.dc, plat::TRANSPARENT);
    for (int c = 32; c < 256; ++c) {
      if (c == 127 || (c >= 128 && c < 160) || c == 160) continue;  // controls, specials, no-break blank
      const char ch = static_cast<char>(c);
      canvas.Fill(0);
      ASSERT_TRUE(plat::TextOutA(canvas.dc, 4, 0, &ch, 1));
      const RECT ink = canvas.Bounds(kInk);
      if (c == ' ') {
        EXPECT_EQ(canvas.Count(kInk), 0);
        continue;
      }
      EXPECT_GT(canvas.Count(kInk), 0) << "character " << c;
      EXPECT_GE(ink.left, 4) << c;
      EXPECT_LE(ink.right, 4 + Extent(canvas.dc, std::string(1, ch))) << c;
    }
  }
  // Characters the fonts lack show as '?'.
  Canvas a(16, 16, 8), b(16, 16, 8);
  plat::TextOutA(a.dc, 0, 0, "\x01", 1);
  plat::TextOutA(b.dc, 0, 0, "?", 1);
  EXPECT_EQ(Joined(a.Picture({{0, '.'}, {255, 'w'}})), Joined(b.Picture({{0, '.'}, {255, 'w'}})));
  EXPECT_EQ(Extent(a.dc, "\x81"), Extent(a.dc, "?"));
}

TEST_F(GdiText, MeasuringLinesBreaksTabsAndPrefixes) {
  Canvas canvas(8, 8, 8);
  for (int font : {plat::SYSTEM_FONT, plat::ANSI_VAR_FONT}) {
    SCOPED_TRACE(font);
    plat::HDC dc = canvas.dc;
    plat::SelectObject(dc, plat::GetStockObject(font));
    const int h = LineHeight(dc);
    plat::TEXTMETRICA tm;
    plat::GetTextMetricsA(dc, &tm);
    const int tab = 8 * tm.tmAveCharWidth;
    const int wordsTwo = Extent(dc, "aaa aaa");
    struct Case {
      const char* text;
      uint32_t format;
      int width;  // of the rectangle measured in
      int expectWidth, expectHeight;
    };
    const std::vector<Case> cases = {
        {"Hello", 0, 1000, Extent(dc, "Hello"), h},
        {"", 0, 1000, 0, 0},
        {"a\nbb\r\nccc", 0, 1000, Extent(dc, "ccc"), 3 * h},
        {"a\nbb\r\nccc", plat::DT_SINGLELINE, 1000, Extent(dc, "abbccc"), h},
        {"aaa aaa aaa", plat::DT_WORDBREAK, wordsTwo, wordsTwo, 2 * h},
        {"aaa aaa aaa", plat::DT_WORDBREAK, wordsTwo - 1, Extent(dc, "aaa"), 3 * h},
        {"aaa aaa aaa", plat::DT_WORDBREAK | plat::DT_SINGLELINE, 5, Extent(dc, "aaa aaa aaa"), h},
        {"aaa   aaa", plat::DT_WORDBREAK, Extent(dc, "aaa "), Extent(dc, "aaa"), 2 * h},  // blanks at a break go
        {"abcdefghij xy", plat::DT_WORDBREAK, 10, Extent(dc, "abcdefghij"), 2 * h},       // a long word stays whole
        {"a\tb", plat::DT_EXPANDTABS, 1000, tab + Extent(dc, "b"), h},
        {"\t\tb", plat::DT_EXPANDTABS, 1000, 2 * tab + Extent(dc, "b"), h},
        {"&File", 0, 1000, Extent(dc, "File"), h},
        {"&File", plat::DT_NOPREFIX, 1000, Extent(dc, "&File"), h},
        {"a&&b", 0, 1000, Extent(dc, "a&b"), h},
        {"centred\ntwo", plat::DT_CENTER, 1000, Extent(dc, "centred"), 2 * h},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      const Measured m = Measure(dc, c.text, c.format, c.width);
      EXPECT_EQ(m.width, c.expectWidth);
      EXPECT_EQ(m.height, c.expectHeight);
      EXPECT_EQ(m.result, c.expectHeight);
    }
  }
  // Errors: no DC, no text, no rectangle, a bad count.
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(plat::DrawTextA(nullptr, "x", -1, &r, 0), 0);
  EXPECT_EQ(plat::DrawTextA(canvas.dc, nullptr, -1, &r, 0), 0);
  EXPECT_EQ(plat::DrawTextA(canvas.dc, "x", -1, nullptr, 0), 0);
  EXPECT_EQ(plat::DrawTextA(canvas.dc, "x", -2, &r, 0), 0);
  EXPECT_EQ(plat::DrawTextA(canvas.dc, "xyz", 1, &r, plat::DT_CALCRECT), LineHeight(canvas.dc));
  EXPECT_EQ(r.right, Extent(canvas.dc, "x"));
  plat::SIZE size;
  EXPECT_FALSE(plat::GetTextExtentPoint32A(canvas.dc, "x", -1, &size));
  // A long text breaks in time proportional to its length: 40000 words, one to a line.
  std::string many;
  for (int i = 0; i < 40000; ++i) many += "word ";
  const auto start = std::chrono::steady_clock::now();
  const Measured m = Measure(canvas.dc, many.c_str(), plat::DT_WORDBREAK, Extent(canvas.dc, "word"));
  EXPECT_EQ(m.height, 40000 * LineHeight(canvas.dc));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(plat::TextOutA(canvas.dc, 0, 0, "x", -1));
}

// Draws a text with DrawTextA, and again with TextOutA at (x, y) on a second canvas; both
// pictures must match.
void ExpectDrawnAt(int bpp, const char* text, uint32_t format, const RECT& rect, int x, int y) {
  SCOPED_TRACE(std::string(text) + " format " + std::to_string(format));
  Canvas drawn(80, 40, bpp), expected(80, 40, bpp);
  for (Canvas* c : {&drawn, &expected}) {
    plat::SetTextColor(c->dc, RGB(kInk, kInk, kInk));
    plat::SetBkMode(c->dc, plat::TRANSPARENT);
    plat::SelectObject(c->dc, plat::GetStockObject(plat::ANSI_VAR_FONT));
  }
  RECT r = rect;
  plat::DrawTextA(drawn.dc, text, -1, &r, format);
  plat::TextOutA(expected.dc, x, y, text, static_cast<int>(std::string(text).size()));
  const std::map<uint32_t, char> legend{{drawn.Grey(0), '.'}, {drawn.Grey(kInk), '#'}};
  EXPECT_EQ(Joined(drawn.Picture(legend)), Joined(expected.Picture(legend)));
  EXPECT_GT(drawn.Count(drawn.Grey(kInk)), 0);
}

TEST_F(GdiText, AlignmentPlacesTheLineInItsRectangle) {
  for (int bpp : {8, 16}) {
    SCOPED_TRACE(bpp);
    Canvas probe(1, 1, bpp);
    plat::SelectObject(probe.dc, plat::GetStockObject(plat::ANSI_VAR_FONT));
    const int w = Extent(probe.dc, "Hi!");
    const int h = LineHeight(probe.dc);
    const RECT box{4, 3, 74, 36};  // 33 high: an odd space to centre in
    ExpectDrawnAt(bpp, "Hi!", 0, box, 4, 3);
    ExpectDrawnAt(bpp, "Hi!", plat::DT_RIGHT, box, 74 - w, 3);
    ExpectDrawnAt(bpp, "Hi!", plat::DT_CENTER, box, 4 + (70 - w) / 2, 3);
    ExpectDrawnAt(bpp, "Hi!", plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE, box, 4 + (70 - w) / 2,
                  3 + (33 - h) / 2);
    ExpectDrawnAt(bpp, "Hi!", plat::DT_BOTTOM | plat::DT_SINGLELINE, box, 4, 36 - h);
    // Vertical placement needs a single line.
    ExpectDrawnAt(bpp, "Hi!", plat::DT_VCENTER, box, 4, 3);
    // The result: the height, or with vertical placement the offset of the text's bottom.
    RECT r = box;
    EXPECT_EQ(plat::DrawTextA(probe.dc, "Hi!", -1, &r, plat::DT_VCENTER | plat::DT_SINGLELINE), (33 - h) / 2 + h);
    EXPECT_EQ(plat::DrawTextA(probe.dc, "Hi!", -1, &r, plat::DT_BOTTOM | plat::DT_SINGLELINE), 33);
    EXPECT_EQ(plat::DrawTextA(probe.dc, "a\nb", -1, &r, 0), 2 * h);
  }
}

TEST_F(GdiText, LinesStackAndWrappedLinesAlignEachOnItsOwn) {
  Canvas probe(1, 1, 8);
  plat::SelectObject(probe.dc, plat::GetStockObject(plat::ANSI_VAR_FONT));
  const int h = LineHeight(probe.dc);
  const int width = Extent(probe.dc, "one two");
  // Two wrapped lines, centred: the second as TextOutA would put "three" centred one line down.
  Canvas drawn(80, 40, 8), expected(80, 40, 8);
  for (Canvas* c : {&drawn, &expected}) {
    plat::SelectObject(c->dc, plat::GetStockObject(plat::ANSI_VAR_FONT));
    plat::SetBkMode(c->dc, plat::TRANSPARENT);
    plat::SetTextColor(c->dc, RGB(kInk, kInk, kInk));
  }
  RECT r{0, 0, width, 40};
  plat::DrawTextA(drawn.dc, "one two three", -1, &r, plat::DT_WORDBREAK | plat::DT_CENTER);
  plat::TextOutA(expected.dc, 0, 0, "one two", 7);
  plat::TextOutA(expected.dc, (width - Extent(probe.dc, "three")) / 2, h, "three", 5);
  const std::map<uint32_t, char> legend{{0, '.'}, {kInk, '#'}};
  EXPECT_EQ(Joined(drawn.Picture(legend)), Joined(expected.Picture(legend)));

  // Tabs: every 8 average widths, or every n with DT_TABSTOP (n in the second byte, which then
  // holds no flags).
  plat::TEXTMETRICA tm;
  plat::GetTextMetricsA(probe.dc, &tm);
  for (const auto& [format, stop] : {std::pair<uint32_t, int>{plat::DT_EXPANDTABS, 8},
                                     {plat::DT_EXPANDTABS | plat::DT_TABSTOP | (2u << 8), 2}}) {
    SCOPED_TRACE(stop);
    drawn.Fill(0);
    expected.Fill(0);
    RECT all{0, 0, 80, 40};
    plat::DrawTextA(drawn.dc, "a\tb", -1, &all, format);
    plat::TextOutA(expected.dc, 0, 0, "a", 1);
    plat::TextOutA(expected.dc, stop * tm.tmAveCharWidth, 0, "b", 1);
    EXPECT_EQ(Joined(drawn.Picture(legend)), Joined(expected.Picture(legend)));
  }
}

TEST_F(GdiText, BackgroundModesPrefixesAndClipping) {
  for (int bpp : {8, 16}) {
    SCOPED_TRACE(bpp);
    Canvas canvas(60, 20, bpp);
    plat::HDC dc = canvas.dc;
    plat::SelectObject(dc, plat::GetStockObject(plat::SYSTEM_FONT));
    plat::SetTextColor(dc, RGB(kInk, kInk, kInk));
    plat::SetBkColor(dc, RGB(kPaper, kPaper, kPaper));
    const uint32_t ink = canvas.Grey(kInk), paper = canvas.Grey(kPaper);
    const int w = Extent(dc, "Ab");
    const int h = LineHeight(dc);
    // Opaque (the default) fills the text's box with the background colour.
    EXPECT_EQ(plat::GetBkMode(dc), plat::OPAQUE);
    RECT r{2, 1, 60, 20};
    plat::DrawTextA(dc, "Ab", -1, &r, 0);
    EXPECT_EQ(canvas.Count(ink) + canvas.Count(paper), w * h);
    const RECT box = canvas.Bounds(paper);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 2 + w);
    EXPECT_EQ(box.bottom, 1 + h);
    // Transparent leaves everything but the ink.
    canvas.Fill(0);
    EXPECT_EQ(plat::SetBkMode(dc, plat::TRANSPARENT), plat::OPAQUE);
    EXPECT_EQ(plat::SetBkMode(dc, 7), 0);
    plat::DrawTextA(dc, "Ab", -1, &r, 0);
    const int inkAlone = canvas.Count(ink);
    EXPECT_EQ(canvas.Count(0), 60 * 20 - inkAlone);

    // The prefix underlines the next character: one row, below the baseline, as wide as 'A'.
    canvas.Fill(0);
    plat::DrawTextA(dc, "&Ab", -1, &r, 0);
    EXPECT_GT(canvas.Count(ink), inkAlone);
    plat::TEXTMETRICA tm;
    plat::GetTextMetricsA(dc, &tm);
    const int underline = 1 + tm.tmAscent + 1;
    for (int x = 0; x < 60; ++x) {
      const bool underA = x >= 2 && x < 2 + Extent(dc, "A");
      if (underA) {
        EXPECT_EQ(canvas.At(x, underline), ink) << x;
      }
    }

    // Without DT_NOCLIP the text stays inside its rectangle; with it, it may run out.
    canvas.Fill(0);
    RECT small{2, 1, 2 + w / 2, 1 + h / 2};
    plat::DrawTextA(dc, "Ab", -1, &small, 0);
    RECT inked = canvas.Bounds(ink);
    EXPECT_GE(inked.left, small.left);
    EXPECT_LE(inked.right, small.right);
    EXPECT_LE(inked.bottom, small.bottom);
    canvas.Fill(0);
    plat::DrawTextA(dc, "Ab", -1, &small, plat::DT_NOCLIP);
    EXPECT_EQ(canvas.Count(ink), inkAlone);
    // The DC's clip holds either way.
    canvas.Fill(0);
    plat::IntersectClipRect(dc, 0, 0, 3, 20);
    plat::DrawTextA(dc, "Ab", -1, &r, plat::DT_NOCLIP);
    inked = canvas.Bounds(ink);
    EXPECT_LE(inked.right, 3);
    plat::SelectClipRgn(dc, nullptr);
    EXPECT_EQ(plat::GetTextColor(dc), RGB(kInk, kInk, kInk));
    EXPECT_EQ(plat::GetBkColor(dc), RGB(kPaper, kPaper, kPaper));
  }
}

TEST_F(GdiText, TextOnTheScreenThroughAWindowDc) {
  OpenDisplay(8);
  const plat::HWND w = RecordingWindow::Create(0, 0x80000000u, 0, 100, 50, 200, 100);
  plat::HDC dc = plat::GetDC(w);
  plat::SetTextColor(dc, RGB(255, 255, 255));
  plat::SetBkMode(dc, plat::TRANSPARENT);
  RECT r{0, 0, 200, 100};
  const int h = plat::DrawTextA(dc, "Exit", -1, &r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  EXPECT_EQ(h, (100 - 16) / 2 + 16);
  // White ink lands inside the window's middle, and nothing lands outside the window.
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (PixelRGB(x, y) != 0xFFFFFFu) continue;
      if (x >= 100 && x < 300 && y >= 50 + 42 && y < 50 + 58) {
        ++inside;
      } else {
        ++outside;
      }
    }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
  plat::ReleaseDC(w, dc);
}

}  // namespace gdi_text_test
