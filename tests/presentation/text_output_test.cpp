// Text output on fixture fonts whose every advance the tests choose: the two slots and their
// line heights, measuring lines and tab stops, alignment, breaking into lines (a long word, and a
// character wider than the line), drawing with the pen, the tabs and the line breaks, and a card
// of texts that must hash the same at 8 and 16 bits.
#include "presentation/text_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamelib/core/crc32.h"
#include "gamelib/font_fixture.h"
#include "gamelib/gfx/drawing_primitives.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx_display_fixture.h"
#include "engine/world/world_generation.h"
#include "gamelib/res/resource_library.h"
#include "presentation/game_drawing.h"
#include "presentation/presentation_services.h"
#include "support/temp_folder.h"
#include "tools/resource_library_writer.h"

namespace text_output_test {

constexpr uint32_t kWideFont = KVLibCode('F', 'N', 'T', '0');
constexpr uint32_t kNarrowFont = KVLibCode('F', 'N', 'T', '1');

// Slot 0's font: ascent 9 + descent 3, so lines 13 apart. 'a' advances 5, 'b' 11, 'c' 16, '|' 2
// (one column of ink), a space and everything else 6.
TestFont WideFont() {
  TestFont f;
  f.ascent = 9;
  f.descent = 3;
  f.plain = TestGlyph{6, 0, 5};
  f.plain.ink = [](int r, int c) { return (r + c) % 4 != 0; };
  f.glyphs['a'] = TestGlyph{5, 0, 4};
  f.glyphs['b'] = TestGlyph{11, 0, 10};
  f.glyphs['c'] = TestGlyph{16, 0, 15};
  f.glyphs['|'] = TestGlyph{2, 0, 1};
  return f;
}

// Slot 1's font: ascent 6 + descent 2, every character 4 wide.
TestFont NarrowFont() {
  TestFont f;
  f.ascent = 6;
  f.descent = 2;
  f.plain = TestGlyph{4, 0, 3};
  f.glyphs['|'] = TestGlyph{2, 0, 1};
  return f;
}

constexpr int kWideTallest = 12;
constexpr int kNarrowTallest = 8;

// Colour i of the game palette; no two alike, and entry 100 the nearest to white.
PLANET_RGBQUAD GameColour(int i) {
  if (i == 100) return PLANET_RGBQUAD{250, 250, 250, 0};
  return PLANET_RGBQUAD{static_cast<uint8_t>(i * 3 % 200), static_cast<uint8_t>(i % 128),
                        static_cast<uint8_t>((255 - i) % 200), 0};
}

class TextOutput : public GfxDisplayTest {
 protected:
  void TearDown() override {
    UnloadAllSprites();
    ActivateOffport(nullptr);
    if (port != nullptr) DisposeOffport2(port);
    port = nullptr;
    ShutdownKvLibProcessing();
    ShutdownGLFont();
    if (screenPalette != nullptr) DeallocMPHandle(screenPalette);
    screenPalette = nullptr;
    GfxDisplayTest::TearDown();
  }

  // The display and the font layer at the depth, the game palette as the sprite palette, a
  // library holding both fixture fonts, and a play port of 320 by 200 cleared to index 0.
  void Begin(int depth) {
    Start(depth);
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    ASSERT_EQ(InitGLFont(40, 40), 1);
    for (int i = 0; i < 256; ++i) pfinalPal[i] = GameColour(i);
    FixupKSPalette();
    // The test's own reference, whichever port shares it.
    screenPalette = MakeTestPalette(
        [](int i) {
          const PLANET_RGBQUAD c = GameColour(i);
          return KVRGB{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
        },
        3);

    LibraryContents contents;
    AddLibraryResource(&contents, FONT_RESOURCE_TYPE, LibraryResource{kWideFont, "wide", BuildTestFont(WideFont()).bytes});
    AddLibraryResource(&contents, FONT_RESOURCE_TYPE, LibraryResource{kNarrowFont, "narrow", BuildTestFont(NarrowFont()).bytes});
    const std::string path = folder / "fonts.cam";
    ASSERT_TRUE(WriteResourceLibrary(path, contents, kLibraryVersion1_1));
    ASSERT_NE(AddKvLibDesciptor(path.c_str()), nullptr);

    port = MemoryPort(320, 200, depth, screenPalette);
    ASSERT_NE(port, nullptr);
    ActivateOffport(port);
    SetDClip(&port->clipRect);
    InitKVBlitter(port->depth << 16 | 8);
    DRect(0, 0, 320, 200, 0);
  }
  // Both fixture fonts in their slots, slot 0 selected.
  void LoadSlots() {
    ASSERT_EQ(InitKS2StaticFont(kWideFont, 0), 1);
    ASSERT_EQ(InitKS2StaticFont(kNarrowFont, 1), 1);
    SetFont(0);
  }

  uint32_t Pixel(int x, int y) const {
    return OffportPixel(port, x, y);
  }
  // The columns of row y, from 0 to `to`, that are not the background 0 ('#') or are ('.').
  std::string Ink(int y, int to) const {
    std::string s;
    for (int x = 0; x < to; ++x) s += Pixel(x, y) != 0 ? '#' : '.';
    return s;
  }
  // The leftmost column with ink in rows top..bottom-1; -1 when none.
  int FirstInkColumn(int top, int bottom) const {
    for (int x = 0; x < port->width; ++x)
      for (int y = top; y < bottom; ++y)
        if (Pixel(x, y) != 0) return x;
    return -1;
  }
  // The topmost row with ink; -1 when none.
  int FirstInkRow() const {
    for (int y = 0; y < port->height; ++y)
      for (int x = 0; x < port->width; ++x)
        if (Pixel(x, y) != 0) return y;
    return -1;
  }

  TempFolder folder;
  Offport* port = nullptr;
  MPRefHandle screenPalette = nullptr;
};

TEST_F(TextOutput, SlotsHoldTheirFontsAndSelectingOneReadsItsHeight) {
  Begin(8);
  EXPECT_EQ(curFont, -1);
  ASSERT_EQ(InitKS2StaticFont(kWideFont, 0), 1);
  ASSERT_EQ(InitKS2StaticFont(kNarrowFont, 3), 1) << "slot 3 & 1";
  EXPECT_NE(sgKavFonts[0], nullptr);
  EXPECT_NE(sgKavFonts[1], nullptr);
  EXPECT_NE(sgKavFonts[0], sgKavFonts[1]);

  SetFont(0);
  EXPECT_EQ(curFont, 0);
  EXPECT_EQ(tallestChar, kWideTallest);
  SetFont(5);
  EXPECT_EQ(curFont, 1);
  EXPECT_EQ(tallestChar, kNarrowTallest);
  EXPECT_EQ(FindStringHeight("||"), kNarrowTallest + 1);
  EXPECT_EQ(FindStringWidth("xyz"), 12) << "measured in slot 1's font";

  // Measuring and drawing push the slot's font and put the library's own back.
  MPHandle own = FontHandle(BuildTestFont(TestFont{}).bytes);
  FSetFont(own);
  EXPECT_EQ(FindStringWidth("xyz"), 12);
  TextOutA(10, 20, "xyz", 5);
  EXPECT_EQ(FGetFont(), own);
  FSetFont(nullptr);
  DeallocMPHandle(own);

  // A missing font empties the slot; an empty slot measures and draws nothing.
  EXPECT_EQ(InitKS2StaticFont(KVLibCode('N', 'O', 'N', 'E'), 1), 0);
  EXPECT_EQ(sgKavFonts[1], nullptr);
  SetFont(0);
  SetFont(1);
  EXPECT_EQ(tallestChar, 0);
  EXPECT_EQ(FindStringWidth("xyz"), 0);
  DRect(0, 0, 320, 200, 0);
  TextOutA(10, 20, "xyz", 5);
  EXPECT_EQ(FirstInkRow(), -1);

  // A font loaded into the slot in use brings its height with it.
  ASSERT_EQ(InitKS2StaticFont(kWideFont, 1), 1);
  EXPECT_EQ(curFont, 1);
  EXPECT_EQ(tallestChar, kWideTallest);

  DisposeKS2StaticFont(2);
  EXPECT_EQ(sgKavFonts[0], nullptr);
  DisposeKS2StaticFont(0);  // an empty slot: nothing happens
}

TEST_F(TextOutput, TheWidestLineAndTheLineCountMeasureAText) {
  Begin(8);
  LoadSlots();
  struct Case {
    const char* text;
    int width;
    int lines;
  } cases[] = {
      {"aaaaaaaa\nbbbbb", 55, 2},   // lines 40 and 55 wide
      {"bbbbb\naaaaaaaa", 55, 2},
      {"aaaaaaaa\n", 40, 2},        // a break at the end starts an empty line
      {"", 0, 0},
      {"\n", 0, 2},
      {"a\tb", 16 + 11, 1},         // the tab from 5 to 16
      {"c\tb", 32 + 11, 1},         // from 16 to 32
      {"\ta", 16 + 5, 1},           // from 0 to 16
      {"ab\na\t", 16, 2},           // stops count from each line's start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindStringWidth(c.text), c.width);
    EXPECT_EQ(FindStringHeight(c.text), c.lines * (kWideTallest + 1));
  }
  EXPECT_EQ(FindStringWidth(nullptr), 0);
  EXPECT_EQ(FindStringHeight(nullptr), 0);

  // Alignment: a text wider than the room starts left of it, and halves round down.
  const char* wide = "Population 100/200";
  const int w = FindStringWidth(wide);
  ASSERT_GT(w, 60);
  EXPECT_EQ(RightJustText(60, wide), 60 - w);
  EXPECT_LT(RightJustText(60, wide), 0);
  EXPECT_EQ(CenterTextX(100, "bbbbb"), 22);   // 45 / 2
  EXPECT_EQ(CenterTextX(10, "bbbbb"), -23);   // -45 / 2 rounds down
  EXPECT_EQ(CenterTextY(30, "a\na"), 2);      // (30 - 26) / 2
  EXPECT_EQ(CenterTextY(1, "a\na"), -13);     // -25 / 2 rounds down
}

TEST_F(TextOutput, TabsDrawToTheNextStopAndBreaksReturnToTheStart) {
  Begin(8);
  LoadSlots();
  struct Case {
    const char* text;
    int inkAt;  // where the final '|' is drawn, the pen starting at x 0
  } cases[] = {
      {"a\t|", 16},    // pen at 5
      {"c\t|", 32},    // pen at 16
      {"\t|", 16},     // pen at 0
      {"bbb\t|", 48},  // pen at 33
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DRect(0, 0, 320, 200, 0);
    TextOutA(0, 20, c.text, 7);
    // The '|' is one column inked from the top of the line to the bottom.
    const int x = c.inkAt;
    EXPECT_NE(Pixel(x, 20 - 9), 0u);
    EXPECT_NE(Pixel(x, 20 + 2), 0u);
    EXPECT_EQ(Pixel(x + 1, 20 - 9), 0u);
    EXPECT_EQ(Pixel(x - 1, 20 - 9), 0u) << "the tab's gap";
    EXPECT_EQ(FindStringWidth(c.text), c.inkAt + 2) << "measured as drawn from x 0";
  }

  // Away from x 0 a drawn tab goes to the surface's stops: from 3 + 5 to 16.
  DRect(0, 0, 320, 200, 0);
  TextOutA(3, 20, "a\t|", 7);
  EXPECT_NE(Pixel(16, 20 - 9), 0u);
  EXPECT_EQ(Pixel(17, 20 - 9), 0u);

  // A break goes down one line and back to the pen's starting x.
  DRect(0, 0, 320, 200, 0);
  TextOutA(30, 20, "bb\n|", 7);
  EXPECT_EQ(FirstInkColumn(20 + 13 - 9, 20 + 13 + 3), 30);
  EXPECT_NE(Pixel(30, 20 + 13 - 9), 0u);
  EXPECT_EQ(Pixel(30, 20 + 13 - 10), 0u) << "the line above ends at its descent";
  EXPECT_EQ(Pixel(31, 20 + 13 - 9), 0u);
}

TEST_F(TextOutput, CentredAndRightAlignedTextLandsWhereTheMeasuresSay) {
  Begin(8);
  LoadSlots();
  struct Case {
    int x, y, w, h;
    int left, top;  // the first ink column and row
  } cases[] = {
      {20, 30, 0, 0, 20, 30 - 9},                          // w = h = 0: at (x, y)
      {20, 30, 100, 0, 20 + (100 - 22) / 2, 30 - 9},       // "bb" is 22 wide
      {20, 30, 0, 40, 20, 30 + (40 - 13) / 2 - 9},
      {20, 30, 10, 5, 20 + ((10 - 22) >> 1), 30 + ((5 - 13) >> 1) - 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    DRect(0, 0, 320, 200, 0);
    CenteredTextOut(c.x, c.y, c.w, c.h, "bb", 7);
    EXPECT_EQ(FirstInkRow(), c.top);
    EXPECT_EQ(FirstInkColumn(0, 200), c.left);
  }
  DRect(0, 0, 320, 200, 0);
  RightTextOut(100, 50, 60, "bb|", 7);  // 24 wide: starts at 100 + 36
  EXPECT_EQ(FirstInkColumn(0, 200), 136);
  EXPECT_NE(Pixel(100 + 60 - 2, 50 - 9), 0u) << "the '|' ends the text at the right edge";

  // Index 255 draws as white (the nearest entry, 100), not as the transparent index.
  DRect(0, 0, 320, 200, 0);
  TextOutA(10, 20, "|", 255);
  EXPECT_EQ(Pixel(10, 20 - 9), 100u);
  TextOutA(10, 40, "|", 9);
  EXPECT_EQ(Pixel(10, 40 - 9), 9u);
  TextOutA(10, 60, nullptr, 9);  // nothing
}

// On a 16-bit port the text colours come from the sprite palette; white still finds its entry
// after the sprite blits collapsed that palette to pixel words.
TEST_F(TextOutput, SixteenBitTextTakesItsColoursFromTheSpritePalette) {
  Begin(16);
  LoadSlots();
  const auto word = [](PLANET_RGBQUAD c) {
    return static_cast<uint32_t>(((c.rgbRed >> 3) << 11) | ((c.rgbGreen >> 2) << 5) | (c.rgbBlue >> 3));
  };
  for (bool collapsed : {false, true}) {
    SCOPED_TRACE(collapsed ? "collapsed" : "as filled");
    if (collapsed) CollapseKVPalette(gpKestraneSpritePalette, KV_COLLAPSE_565);
    DRect(0, 0, 320, 200, 0);
    TextOutA(10, 20, "|", 9);
    TextOutA(20, 20, "|", 255);
    EXPECT_EQ(Pixel(10, 20 - 9), word(GameColour(9)));
    EXPECT_EQ(Pixel(20, 20 - 9), word(GameColour(100)));
  }

  // Collapsed already when the first text is drawn, and another palette made the text palette
  // since (as a menu drawn in between leaves its own): the colours are still the sprite ones.
  TearDown();
  GfxDisplayTest::SetUp();
  Begin(16);
  LoadSlots();
  CollapseKVPalette(gpKestraneSpritePalette, KV_COLLAPSE_565);
  MPRefHandle other = CreateKVPalette(256, 0);
  auto* p = static_cast<KVPalette*>(LockMPHandle(other, 1));
  for (int i = 0; i < 256; ++i) KVPaletteEntries(p)[i] = KVRGB{40, 80, static_cast<uint8_t>(i), 0};
  FSetPalette(p);
  LockMPHandle(other, 0);
  DeallocMPHandle(other);
  DRect(0, 0, 320, 200, 0);
  TextOutA(10, 20, "|", 9);
  TextOutA(20, 20, "|", 255);
  EXPECT_EQ(Pixel(10, 20 - 9), word(GameColour(9)));
  EXPECT_EQ(Pixel(20, 20 - 9), word(GameColour(100)));
}

TEST_F(TextOutput, DrawingBeforeAnySelectionUsesSlotZero) {
  Begin(8);
  ASSERT_EQ(InitKS2StaticFont(kWideFont, 0), 1);
  ASSERT_EQ(InitKS2StaticFont(kNarrowFont, 1), 1);
  ASSERT_EQ(curFont, -1);
  TextOutA(10, 20, "x\n|", 7);
  EXPECT_EQ(curFont, 0);
  EXPECT_EQ(tallestChar, kWideTallest);
  EXPECT_NE(Pixel(10, 20 + 13 - 9), 0u) << "the second line 13 below the first";
}

// Breaking: each case's text after InsertLineBreaks(text, maxLen), measured in the library's
// current font (the wide one).
struct BreakCase {
  const char* text;
  int maxLen;
  const char* broken;
};

void ExpectBreaks(std::initializer_list<BreakCase> cases) {
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    InsertLineBreaks(text.data(), c.maxLen);
    EXPECT_EQ(text, c.broken);
  }
}

TEST_F(TextOutput, LinesBreakAtTheLastSpaceAndLongWordsStayWhole) {
  Begin(8);
  LoadSlots();
  FSetFont(sgKavFonts[0]);
  ExpectBreaks({
      {"aaaa aaaa aaaa", 30, "aaaa\naaaa\naaaa"},
      {"aaaa aaaa", 46, "aaaa aaaa"},            // exactly 46 wide: it fits
      {"aaaa aaaa", 45, "aaaa\naaaa"},
      {"aaaa\naaaa", 100, "aaaa aaaa"},          // old breaks are redone
      {"bbbbbbbbbb", 30, "bbbbbbbbbb"},          // a long word stays whole
      // The long word's line runs on to the next space that passes the width.
      {"bbbbb aa aa", 30, "bbbbb aa\naa"},
      {"aaaaa ", 25, "aaaaa\n"},                 // the space that passes the width breaks
      {"", 10, ""},
  });
  std::string plain = "a\nb\nc";
  RemoveLineBreaks(plain.data());
  EXPECT_EQ(plain, "a b c");
  InsertLineBreaks(nullptr, 10);
  RemoveLineBreaks(nullptr);
  FSetFont(nullptr);
}

// A character wider than the whole line once made the walk stop on it for ever; every line now
// takes at least one character.
TEST_F(TextOutput, ACharacterWiderThanTheLineDoesNotStallBreaking) {
  Begin(8);
  LoadSlots();
  FSetFont(sgKavFonts[0]);
  ExpectBreaks({
      {"bb", 5, "bb"},
      {"b b", 5, "b\nb"},
      {"bbb aa", 10, "bbb\naa"},
      {"b", 1, "b"},
  });
  FSetFont(nullptr);
}

// A card of texts: both slots, colours, tabs, breaks, centred, right-aligned and clipped at the
// port's edge, copied to the screen. The same bytes every time, and the stored hash.
TEST_F(TextOutput, ATextCardHashesTheSameAtEightAndSixteenBits) {
  struct Case {
    const char* label;
    int depth;
    uint32_t portCrc;
    uint64_t screenHash;
  } cases[] = {
      {"8-bit", 8, 215274541u, 0xbc9d0b7935c7c71fu},
      {"16-bit", 16, 1863175746u, 0x1f5952f2ac09843eu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint32_t> crcs;
    for (int round = 0; round < 2; ++round) {
      Begin(c.depth);
      LoadSlots();
      DRect(0, 0, 320, 200, 12);
      TextOutA(4, 14, "Kestrane\tcolony 7\nPopulation 12/40", 255);
      CenteredTextOut(0, 40, 320, 30, "Centred\nin the band", 33);
      RightTextOut(0, 90, 316, "Yield\t+3", 101);
      SetFont(1);
      TextOutA(4, 120, "small\tfont\tstops\nsecond line", 250);
      CenteredTextOut(300, 150, 40, 0, "over the edge", 66);
      SetFont(0);
      TextOutA(-10, 196, "cut at both edges", 180);
      const uint32_t crc = CalculateBufferCRC(port->base, static_cast<uint32_t>(port->rowBytes * port->height));
      crcs.push_back(crc);
      SetDClip(&GamelibOffport.clipRect);
      const RECT at = {100, 100, 420, 300};
      OffportToOffportEx(port, &GamelibOffport, nullptr, &at, nullptr, nullptr, 0);
      if (round == 0) {
        TearDown();
        GfxDisplayTest::SetUp();
      }
    }
    EXPECT_EQ(crcs[0], crcs[1]);
    EXPECT_EQ(crcs[1], c.portCrc);
    ExpectHash(c.screenHash, c.label);
    TearDown();
    GfxDisplayTest::SetUp();
  }
}

}  // namespace text_output_test
