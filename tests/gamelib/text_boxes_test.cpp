// Text boxes on a fixed-width test font (every character 6 pixels, lines of 9 + 3 + 2): line
// breaking, tabs, bullets, centring, drawing in parts, selection deletion, caret and hit tests,
// and a text scene drawn at both depths against stored hashes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gamelib/core/crc32.h"
#include "gamelib/text/text_boxes.h"
#include "text_fixture.h"

namespace {

// Selects a font whose characters advance by 6 pixels, except for three: '|' (10), 'M' (38) and
// '{' (7). The expected positions in the tests are sums of these. A test that needs other glyphs
// selects its own font over this one.
class TextBoxTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    TestFont f;
    f.glyphs['|'] = TestGlyph{10, 0, 1};
    f.glyphs['M'] = TestGlyph{38, 0, 5};
    f.glyphs['{'] = TestGlyph{7, 0, 3};
    // Glyph shapes that tell characters apart in the drawn scene.
    f.plain.ink = [](int r, int c) { return (r * 3 + c * 5) % 7 < 3; };
    Select(f);
  }

  struct Line {
    int32_t count, pixels, result;
  };
  // Measures one line starting at p. A search of -1 looks for no character, and an indent
  // character of 0 turns bullets off. Pass nextIndent to carry a hanging indent from one line to
  // the next; without it each call starts from 0.
  static Line Measure(const char* p, int32_t width, int32_t search = -1, int32_t indentChar = 0,
                      int32_t* nextIndent = nullptr) {
    Line l{};
    int32_t local = 0;
    l.result = CalcTBLine(p, width, search, &l.count, &l.pixels, indentChar, nextIndent ? nextIndent : &local);
    return l;
  }
};

TEST_F(TextBoxTest, TwoWordsBreakAfterTheFirstAndTheSpaceIsSkipped) {
  const char* text = "one two";
  // 36 pixels hold six characters and the text needs seven, 42 pixels. The line goes back to the
  // space, which leaves "one": 3 characters, 18 pixels.
  const Line first = Measure(text, 36);
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(first.pixels, 18);
  const char* second = SkipWS(text + first.count);
  EXPECT_EQ(second, text + 4);
  EXPECT_EQ(Measure(second, 36).count, 3);
  int32_t widest = 0;
  EXPECT_EQ(CalcTextBoxHeight(text, 36, &widest, 0), 2);
  EXPECT_EQ(widest, 18);
  EXPECT_EQ(CalcTextBoxHeight(text, 42, nullptr, 0), 1);
  EXPECT_EQ(CalcTextBoxHeight("", 42, nullptr, 0), 0);
  EXPECT_EQ(CalcTextBoxHeight(nullptr, 42, nullptr, 0), 0);
}

TEST_F(TextBoxTest, ALongWordBreaksAfterTheCharacterThatCrossedTheEdge) {
  const Line l = Measure("abcdefghij", 20);
  // Three characters end at 18 and the fourth at 24, past the edge at 20. The fourth is counted in
  // the line but its pixels are not, so count and pixels describe different lengths here.
  EXPECT_EQ(l.count, 4);
  EXPECT_EQ(l.pixels, 18);
  // Narrower than any character: still one character a line.
  EXPECT_EQ(Measure("abc", 3).count, 1);
  EXPECT_EQ(CalcTextBoxHeight("abc", 3, nullptr, 0), 3);
}

TEST_F(TextBoxTest, LineBreaksPairUpOnlyAsThirteenTenOrTenThirteen) {
  struct Case {
    const char* text;
    int32_t lines;
  };
  // A break at the very end of the text adds no line ("a\n" is 1), while one at the start makes an
  // empty first line ("\nb" is 2).
  for (const Case c : {Case{"a\r\nb", 2}, Case{"a\n\rb", 2}, Case{"a\n\nb", 3}, Case{"a\r\rb", 3}, Case{"a\r\n\r\nb", 3},
                       Case{"a\n", 1}, Case{"\nb", 2}}) {
    EXPECT_EQ(CalcTextBoxHeight(c.text, 100, nullptr, 0), c.lines) << c.text;
  }
  EXPECT_EQ(SkipWS("  \r\n\r\nx"), std::string_view("  \r\n\r\nx").data() + 4);
}

TEST_F(TextBoxTest, TabsMoveToTheNextStop) {
  // '|' is 10 wide and 'M' 38: a tab at 10 goes to 48, a tab at 48 to 96.
  EXPECT_EQ(Measure("|\tx", 200, 2).result, 48);
  // 10 + 38 puts the tab exactly on the stop at 48. It still moves on to the next one, so a tab
  // never has zero width.
  EXPECT_EQ(Measure("|M\tx", 200, 3).result, 96);
  gTabStopWidth = 20;
  EXPECT_EQ(Measure("|\tx", 200, 2).result, 20);
}

TEST_F(TextBoxTest, ABulletHangsTheLinesWrappedAfterItUntilALineBreak) {
  int32_t indent = 0;
  const char* text = "{ aa bb cc\ndd ee ff";
  const Line first = Measure(text, 40, -1, 1, &indent);
  EXPECT_EQ(indent, 7 + 6) << "the bullet's and the space's advance";
  // "{ aa" takes 7 + 6 + 12 = 25 pixels. With " bb" it would be 43, past the 40 allowed, so the
  // line breaks before the second word.
  EXPECT_EQ(first.count, 4);  // "{ aa": the bullet line itself starts at the edge
  EXPECT_EQ(first.pixels, 25);
  const char* p = SkipWS(text + first.count);
  // The indent from the first line comes in through the same variable. Starting at 13, "bb" ends
  // at 25 and " cc" would end at 43, so one word fits.
  const Line wrapped = Measure(p, 40, 0, 1, &indent);
  EXPECT_EQ(wrapped.result, 13) << "the wrapped line starts at the indent";
  EXPECT_EQ(wrapped.count, 2) << "in the room the indent leaves";
  EXPECT_EQ(wrapped.pixels, 13 + 12);
  EXPECT_EQ(indent, 13);
  p = SkipWS(p + wrapped.count);
  Measure(p, 40, -1, 1, &indent);
  EXPECT_EQ(indent, 0) << "its line break ends the hanging indent";
  EXPECT_EQ(Measure(SkipWS(p + 2), 40, 0, 1, &indent).result, 0);
  // Drawing and hit testing pass no indent character: bullets do not indent there.
  int32_t none = 0;
  Measure(text, 40, -1, 0, &none);
  EXPECT_EQ(none, 0);
}

TEST_F(TextBoxTest, TheCaretAfterAWrappedWordStandsOnTheFirstLine) {
  int32_t x = -1, y = -1;
  // Offset 4 is the 't' of "two", but the caret there stays behind the skipped space at 4 * 6 = 24
  // on the first line. From offset 5 on it is on the second line.
  CalcTBCharPos("one two", 36, 4, &x, &y, 0);
  EXPECT_EQ(x, 24);
  EXPECT_EQ(y, 0);
  CalcTBCharPos("one two", 36, 3, &x, &y, 0);
  EXPECT_EQ(x, 18);
  EXPECT_EQ(y, 0);
  CalcTBCharPos("one two", 36, 5, &x, &y, 0);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 12);
  CalcTBCharPos("one two", 36, 7, &x, &y, 0);
  EXPECT_EQ(x, 18) << "the end of the text";
  EXPECT_EQ(y, 12);
  CalcTBCharPos("ab\ncd", 100, 3, &x, &y, 0);
  EXPECT_EQ(x, 0) << "after a line break: the next line's start";
  EXPECT_EQ(y, 12);
}

TEST_F(TextBoxTest, HitTestsFindTheCharacterUnderThePoint) {
  char text[] = "one two";
  GLTextBox box{text, RECT{100, 50, 136, 90}, 0, 0, 0};
  int32_t at = -1;
  struct Case {
    int32_t x, y, offset;
  };
  // Offsets count from the box corner at 100,50. Point 107,63 is 7 across and 13 down: second
  // line, second character, offset 4 + 1 = 5. A point right of a line gives that line's end, and
  // one below the last line gives the end of the text.
  for (const Case c : {Case{100, 50, 0}, Case{113, 60, 2}, Case{119, 55, 3}, Case{135, 55, 3}, Case{107, 63, 5},
                       Case{130, 70, 7}, Case{101, 89, 7}}) {
    ASSERT_EQ(GLTextBoxFindCharAtXY(&box, c.x, c.y, &at), 1);
    EXPECT_EQ(at, c.offset) << c.x << "," << c.y;
  }
  EXPECT_EQ(GLTextBoxFindCharAtXY(&box, 136, 60, &at), 0);
  EXPECT_EQ(GLTextBoxFindCharAtXY(&box, 99, 60, &at), 0);
  EXPECT_EQ(GLTextBoxFindCharAtXY(nullptr, 110, 60, &at), 0);
}

TEST_F(TextBoxTest, DeletingTheSelectionClosesTheGapAndHoldsEndsToTheText) {
  struct Case {
    int32_t start, end, forward;
    const char* left;
    int32_t caret;
  };
  // Ends in reverse order are swapped, and ends outside the text are held to it, so 3-100 leaves
  // "012". An empty selection deletes one character: at 4, forward removes the '4' and backward
  // removes the '3' and moves the caret to 3. At either end of the text there may be nothing to
  // delete.
  const Case cases[] = {
      {5, 2, 0, "0156789", 2}, {2, 5, 1, "0156789", 2},   {4, 4, 1, "012356789", 4}, {4, 4, 0, "012456789", 3},
      {10, 10, 1, "0123456789", 10}, {0, 0, 0, "0123456789", 0}, {3, 100, 0, "012", 3}, {-7, 2, 0, "23456789", 0},
  };
  for (const Case& c : cases) {
    char text[32] = "0123456789";
    std::memset(text + 11, 'Z', sizeof(text) - 11);  // beyond the text: must not move
    GLTextBox box{text, RECT{0, 0, 100, 20}, 0, c.start, c.end};
    GLTextBoxDeleteTextAtSelection(&box, c.forward);
    EXPECT_STREQ(text, c.left) << c.start << "-" << c.end;
    if (std::strcmp(c.left, "0123456789") != 0) {
      EXPECT_EQ(box.selStart, c.caret);
      EXPECT_EQ(box.selEnd, c.caret);
    }
    EXPECT_EQ(text[31], 'Z');
  }
}

TEST_F(TextBoxTest, VerticalCentringStartsTheBlockHalfWayDown) {
  UsePort(16);
  FSetForeColor(70);
  const uint32_t ink = Word(70);
  auto firstInkRow = [&] {
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if (Pixel(x, y) == ink) return y;
    return -1;
  };
  // The fixture's font has gaps in its ink, so a search for the first inked row needs a font
  // without them.
  TestFont solid;
  Select(solid);  // full ink on every row
  RECT r{10, 20, 100, 80};
  char two[] = "ab\ncd";
  DrawTextBox(two, &r, GLTB_CENTER_VERTICAL, 0);
  // The box is 60 high and two lines of 14 (9 + 3 + 2) take 28, which leaves 32 pixels, half of
  // them above the text.
  EXPECT_EQ(firstInkRow(), 20 + 16);
  DRect(0, 0, 200, 100, 7);
  char tall[] = "a\nb\nc\nd\ne\nf";
  char* rest = DrawTextBox(tall, &r, GLTB_CENTER_VERTICAL, 0);
  EXPECT_EQ(firstInkRow(), 20) << "a text taller than the box starts at its top";
  EXPECT_EQ(std::string(rest), "e\nf");
}

TEST_F(TextBoxTest, DrawingStopsAtTheBottomAndASecondCallGoesOn) {
  UsePort(8);
  char text[] = "l1\nl2\nl3\nl4";
  RECT r{0, 0, 100, 30};
  char* rest = DrawTextBox(text, &r, 0, 0);
  // Two lines of 14 fit into 30 pixels and a third would need 42. Each line with its break is 3
  // characters, so the rest starts at 6.
  EXPECT_EQ(rest, text + 6) << "the start of the first line that did not fit";
  r.top = 40;
  r.bottom = 100;
  rest = DrawTextBox(rest, &r, 0, 0);
  EXPECT_EQ(*rest, '\0');
  EXPECT_EQ(DrawTextBox(nullptr, &r, 0, 0), nullptr);
  EXPECT_EQ(GLDrawTextBox(nullptr), nullptr);
}

TEST_F(TextBoxTest, DrawingKeepsTheBackColourAndTheBlitterMode) {
  UsePort(16);
  FSetBackColor(5);
  const int32_t mode = InitKVBlitter(KV_BLIT_16_16);
  char text[] = "abc";
  RECT r{0, 0, 100, 30};
  DrawTextBox(text, &r, GLTB_FILL, 0);
  EXPECT_EQ(FGetBackColor(), 5u);
  EXPECT_EQ(_kvBlitDepth, KV_BLIT_16_16);
  EXPECT_EQ(Pixel(99, 29), Word(5)) << "the fill takes the back colour as the port draws it";
  InitKVBlitter(mode);
}

// Row colours set from a list stay what they were set to when a selection is drawn: the list
// is the caller's, reused or freed once the colours are set.
TEST_F(TextBoxTest, ASelectionPutsBackTheRowColoursAsTheyWereSet) {
  UsePort(8);
  auto list = std::make_unique<uint32_t[]>(12);
  for (uint32_t r = 0; r < 12; ++r) list[r] = 100 + r;
  FSetForeColor(9);
  FSetForeColorRangeList(list.get());
  // The list is overwritten and then freed, so a font layer that kept the pointer instead of the
  // twelve values could not pass the row check below.
  for (uint32_t r = 0; r < 12; ++r) list[r] = 5;
  list.reset();
  FSetSelectionForeColor(200);
  FSetSelectionBackColor(40);
  char text[] = "abc";
  GLTextBox box{text, RECT{0, 0, 100, 30}, GLTB_SHOW_SELECTION, 0, 2};
  GLDrawTextBox(&box);
  for (uint32_t r = 0; r < 12; ++r) EXPECT_EQ(_FForeColorRangeList[r], 100 + r) << "row " << r;
  EXPECT_EQ(FGetForeColor(), 9u);
}

// A scene: centred, filled, tabbed and selected text, a gradient and two fonts.
uint32_t DrawScene(TextBoxTest& t, int depth) {
  t.UsePort(depth, 320, 200, 3);
  FSetForeColor(0x80FFFF00u);
  FSetBackColor(12);
  FSetSelectionForeColor(200);
  FSetSelectionBackColor(40);
  char a[] = "Kestrane text boxes:\tcentred,\r\nfilled and wrapped at the box edge.";
  RECT r1{8, 8, 200, 80};
  GLTextBox box{a, r1, GLTB_CENTER | GLTB_FILL | GLTB_SHOW_SELECTION, 30, 12};
  GLDrawTextBox(&box);
  uint32_t gradient[12];
  // The high bit marks a colour to be matched in the palette, not an index. The largest step, 11 *
  // 0x151008 = 0xE7B058, stays within each colour byte, so no channel carries into the next.
  for (int i = 0; i < 12; ++i) gradient[i] = 0x80000000u | static_cast<uint32_t>(i * 0x151008);
  FSetForeColorRangeList(gradient);
  char b[] = "{ a bullet\tand a tab, then a long unbreakablewordthatcrosses";
  RECT r2{20, 90, 140, 190};
  DrawTextBox(b, &r2, GLTB_CENTER_VERTICAL, 1);
  FSetDrawEffect(0);
  FSetBackColor(FONT_NO_BACKGROUND);
  FSetPen(150, 150);
  FDrawCString("Pen text \xE9\x81");
  const int bytes = t.port->rowBytes * t.port->height;
  return CalculateBufferCRC(t.port->base, static_cast<uint32_t>(bytes));
}

TEST_F(TextBoxTest, ASceneGivesTheSameBytesTwiceAndItsStoredHash) {
  for (const int depth : {8, 16}) {
    // Drawing twice shows that nothing left over from the first scene changes the second; the
    // stored value then catches a change in the drawing itself.
    const uint32_t first = DrawScene(*this, depth);
    const uint32_t second = DrawScene(*this, depth);
    EXPECT_EQ(first, second) << depth;
    EXPECT_EQ(first, depth == 8 ? 0xd7dcb725u : 0xe6780b99u) << depth << " bits: 0x" << std::hex << first;
  }
}

}  // namespace
