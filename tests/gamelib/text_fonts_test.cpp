// Bitmap fonts: the fonts the build renders, glyph lookup, metrics, colours, the font stack, and
// glyphs drawn on 8- and 16-bit ports; fonts that reach outside their bytes are refused.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "gamelib/res/little_endian_fields.h"
#include "gamelib/res/resource_library.h"
#include "text_fixture.h"
#include "tools/font_writer.h"

namespace {

// Ink columns of one row of the port, as a string ('#' ink, '.' anything else).
std::string RowInk(const Offport* port, int y, int x0, int x1, uint32_t ink) {
  // Column x0 is the first character and x1 is left out, so the string is x1 - x0 long.
  std::string s;
  for (int x = x0; x < x1; ++x) s += TextTest::PixelOf(port, x, y) == ink ? '#' : '.';
  return s;
}

// The build's library holds the fonts of assets/fonts.txt, each glyph as FreeType draws it.
TEST_F(TextTest, TheBuiltFontsHoldFreeTypesMonoBitmaps) {
  // The library manager starts first and empties the translators; the font layer registers its own.
  ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
  ASSERT_EQ(InitGLFont(40, 40), 1);
  MPHandle lib = AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam");
  ASSERT_NE(lib, nullptr) << "the build writes game/kestkav.cam";
  std::vector<FontListEntry> list;
  std::string why;
  ASSERT_TRUE(ReadFontList(KESTRANE_SOURCE_DIR "/assets/fonts.txt", &list, &why)) << why;
  ASSERT_GE(list.size(), 3u);
  const std::map<std::string, std::string> faces = {{"sans", KESTRANE_FONT_SANS}, {"sans-bold", KESTRANE_FONT_SANS_BOLD}};
  FT_Library ft;
  ASSERT_EQ(FT_Init_FreeType(&ft), 0);
  for (const FontListEntry& f : list) {
    SCOPED_TRACE(f.name);
    MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, FONT_RESOURCE_TYPE, static_cast<intptr_t>(f.id), KVLIB_ID_VALUE, KVLIB_ADD_REF));
    ASSERT_NE(h, nullptr);
    FSetFont(h);
    // A font that fails its checks or does not fit the buffers is not selected, so the current
    // font tells whether the call worked.
    ASSERT_EQ(FGetFont(), h) << "within the buffers of InitGLFont(40, 40)";
    EXPECT_EQ(_FFirstChar, 32);
    EXPECT_EQ(_FLastChar, 255);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(ft, faces.at(f.face).c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(f.pixelSize));
    int missing = 0;
    for (int code = 32; code <= 255; ++code) {
      // The table has one 16-bit word for each character from 32 on: the image offset in the high
      // byte, the advance in the low byte, and 0xFFFF for a missing character. Code 65 is word 33.
      const uint16_t e = ReadLE16(_FFontInfoBase + _FOWTableOffset + 2 * (code - 32));
      const uint32_t u = Windows1252ToUnicode(static_cast<uint8_t>(code));
      const FT_UInt index = u ? FT_Get_Char_Index(face, u) : 0;
      if (index == 0) {
        EXPECT_EQ(e, 0xFFFF) << code;
        ++missing;
        continue;
      }
      ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO), 0);
      const FT_GlyphSlot g = face->glyph;
      ASSERT_NE(e, 0xFFFF) << code;
      // FreeType gives the advance in 64ths of a pixel, and adding 32 rounds to the nearest: 420
      // is 6.56 pixels and becomes 452 >> 6 = 7.
      EXPECT_EQ(e & 0xFF, (g->advance.x + 32) >> 6) << code;
      // The space is left out because selecting a font clears the space's image offset, so it need
      // not match FreeType's.
      if (code != 32) {
        EXPECT_EQ(static_cast<int8_t>(e >> 8) + _FKernMax, g->bitmap_left) << code;
      }
      const int loc = ReadLE16(_FFontInfoBase + _FLocTableOffset + 2 * (code - 32));
      // A glyph's width is the distance to the next location, so the table goes on past the last
      // character: code 255 reads entries 223 and 224.
      const int next = ReadLE16(_FFontInfoBase + _FLocTableOffset + 2 * (code - 31));
      ASSERT_EQ(next - loc, static_cast<int>(g->bitmap.width)) << code;
      for (int row = 0; row < _FFontHeight; ++row) {
        for (int x = 0; x < next - loc; ++x) {
          const int bit = loc + x;
          // The strike starts 26 bytes into the record and keeps all glyphs side by side in each
          // row. The leftmost pixel of a byte is its high bit.
          const bool strike = (_FFontInfoBase[26 + row * _FFontStrikeWidth + bit / 8] >> (7 - bit % 8)) & 1;
          // Turns a font row into a row of FreeType's bitmap. With an ascent of 12 and a bitmap
          // top of 9, font row 3 is bitmap row 0, and rows outside the bitmap must have no ink.
          const int y = row - (_FFontAscent - g->bitmap_top);
          const bool ft = y >= 0 && y < static_cast<int>(g->bitmap.rows) &&
                          ((g->bitmap.buffer[y * g->bitmap.pitch + x / 8] >> (7 - x % 8)) & 1);
          ASSERT_EQ(strike, ft) << "character " << code << " row " << row << " column " << x;
        }
      }
    }
    EXPECT_GE(missing, 5) << "the codes Windows-1252 leaves unmapped";
    // The missing-character glyph is a box.
    EXPECT_NE(ReadLE16(_FFontInfoBase + _FOWTableOffset + 2 * _FUndefinedChar), 0xFFFF);
    // 0x81 has no character in Windows-1252 and 300 lies outside the font, so both take the width
    // of the missing glyph.
    EXPECT_EQ(FCharWidth(0x81), FCharWidth(300));
    FT_Done_Face(face);
    FDisposeFontRef(h);
  }
  FT_Done_FreeType(ft);
  ShutdownKvLibProcessing();
}

TEST_F(TextTest, MissingAndOutsideCharactersUseTheMissingGlyph) {
  TestFont f;
  f.glyphs['A'] = TestGlyph{.missing = true};
  f.missing = TestGlyph{9, 1, 5, false, [](int r, int c) { return r == 2 || c == 0; }};
  Select(f);
  UsePort(16);
  const uint32_t ink = Word(40);
  FSetForeColor(40);
  // Three ways to have no glyph: 'A' is in range but marked missing, 200 lies above the font's
  // last character and 5 below its first.
  for (const int16_t ch : {int16_t{'A'}, int16_t{200}, int16_t{5}}) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(FCharWidth(ch), 9);
    EXPECT_EQ(FCharDisp(ch), 9);
    DRect(0, 0, 200, 100, 7);
    FSetPen(10, 20);
    FDrawChar(ch);
    EXPECT_EQ(_FPenX, 19);
    // The baseline is 20 and the ascent 9, so glyph row 2 is at y 13. The pen at 10 plus the
    // offset of 1 puts the ink at 11 to 15, after three empty columns counted from 8.
    EXPECT_EQ(RowInk(port, 20 - 9 + 2, 8, 20, ink), "...#####....");
    EXPECT_EQ(RowInk(port, 20 - 9 + 5, 8, 20, ink), "...#........");
  }
}

TEST_F(TextTest, TheBackColourFillsTheGlyphBoxUnlessItIsNone) {
  TestFont f;
  f.glyphs['x'] = TestGlyph{6, 1, 3, false, [](int r, int) { return r == 4; }};  // shifted one right
  Select(f);
  for (const int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    UsePort(depth);
    // An 8-bit port stores the palette index itself, a 16-bit port the word that the palette gives
    // for it.
    const uint32_t ink = depth == 8 ? 50 : Word(50), back = depth == 8 ? 60 : Word(60);
    const uint32_t ground = Pixel(0, 0);
    FSetForeColor(50);
    FSetBackColor(FONT_NO_BACKGROUND);
    FSetPen(20, 30);
    FDrawChar('x');
    EXPECT_EQ(Pixel(21, 30 - 9 + 4), ink);
    EXPECT_EQ(Pixel(20, 30 - 9 + 4), ground);
    EXPECT_EQ(Pixel(21, 30 - 9), ground) << "background pixels stay";
    FSetBackColor(60);
    // With an advance of 6 and 12 rows, the box covers x 40 to 45 and y 21 to 32. The checks below
    // look just inside and just outside these edges.
    FSetPen(40, 30);
    FDrawChar('x');
    EXPECT_EQ(Pixel(40, 30 - 9), back) << "the shift is back colour";
    EXPECT_EQ(Pixel(43, 30 + 2), back);
    EXPECT_EQ(Pixel(41, 30 - 9 + 4), ink);
    EXPECT_EQ(Pixel(39, 30 - 9), ground);
    EXPECT_EQ(Pixel(46, 30 - 9), ground) << "the box is the advance wide";
    EXPECT_EQ(Pixel(40, 30 + 3), ground) << "and ascent + descent high";
  }
}

TEST_F(TextTest, AKernedGlyphDrawsLeftOfThePenAndStillAdvancesByItsWidth) {
  TestFont f;
  f.kernMax = -2;
  f.plain.offset = 2;  // no shift for ordinary glyphs
  f.glyphs['j'] = TestGlyph{5, 0, 4, false, [](int r, int) { return r == 6; }};  // two left of the pen
  Select(f);
  UsePort(16);
  FSetForeColor(90);
  _FChExtra = 1;
  FSetPen(50, 40);
  FDrawChar('j');
  // The kern of -2 with an offset of 0 starts the image at 48, two columns after the string's
  // first. Ordinary glyphs have an offset of 2, which cancels the kern.
  EXPECT_EQ(RowInk(port, 40 - 9 + 6, 46, 56, Word(90)), "..####....");
  EXPECT_EQ(_FPenX, 50 + 5 + 1);
  EXPECT_EQ(FCharDisp('j'), 6);
  // The width counts the advance, the extra pixel and the kern, giving 4, while the pen moves by 6
  // because the kern is left out.
  EXPECT_EQ(FCharWidth('j'), 5 + 1 - 2);
  // Every character but the space differs by the kern between width and pen advance.
  for (int16_t ch = 32; ch < 128; ++ch)
    EXPECT_EQ(FCharWidth(ch) - FCharDisp(ch), ch == 32 ? 0 : -2) << ch;
  RECT r;
  FCharBounds('j', &r);
  EXPECT_EQ(r.left, -2);
  EXPECT_EQ(r.top, -9);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 3);
}

TEST_F(TextTest, GlyphsAreCutByTheDrawClipAndOutsideOnesStillMoveThePen) {
  Select(TestFont{});
  UsePort(16);
  FSetForeColor(33);
  const RECT clip{22, 25, 100, 30};
  SetDClip(&clip);
  FSetPen(20, 30);
  FDrawChar('M');
  EXPECT_EQ(_FPenX, 26);
  // The glyph covers columns 20 to 24, and the clip's left edge at 22 leaves the last three. Top
  // and left edges belong to the clip and the bottom does not: row 25 is drawn, row 30 is not.
  EXPECT_EQ(RowInk(port, 25, 18, 28, Word(33)), "....###...");
  EXPECT_EQ(RowInk(port, 24, 18, 28, Word(33)), "..........") << "rows above the clip stay";
  EXPECT_EQ(RowInk(port, 30, 18, 28, Word(33)), "..........") << "rows below it too";
  FSetPen(150, 80);
  FDrawChar('M');
  EXPECT_EQ(_FPenX, 156);
}

TEST_F(TextTest, TwelveRowColoursColourEachRowOfTheGlyph) {
  Select(TestFont{});  // ascent 9, descent 3
  UsePort(8);
  uint32_t colours[12];
  for (int i = 0; i < 12; ++i) colours[i] = 100 + static_cast<uint32_t>(i);
  FSetForeColorRangeList(colours);
  FSetPen(10, 20);
  FDrawCString("HH");
  for (int r = 0; r < 12; ++r)
    for (int x = 10; x < 15; ++x) ASSERT_EQ(Pixel(x, 20 - 9 + r), colours[r]) << "row " << r;
  // A single colour after a gradient colours every row alike.
  FSetForeColor(0x80000000u | 0x0AF532);  // matches entry 10 exactly
  // Entry 10 of the test palette is red 10, green 245 and blue 10 * 5 = 50, which is 0x0AF532. The
  // getter gives the matched index, not the colour that was passed.
  EXPECT_EQ(FGetForeColor(), 10u);
  FDrawChar('H');
  for (int r = 0; r < 12; ++r) EXPECT_EQ(Pixel(22, 20 - 9 + r), 10u);
}

TEST_F(TextTest, PoppingRestoresFontAndColoursButNotTheSelectionColours) {
  MPHandle a = Select(TestFont{});
  TestFont wide;
  wide.plain.advance = 9;
  // Added to the fixture's list without being selected, so a is still the current font when the
  // push saves it.
  fonts.push_back(FontHandle(BuildTestFont(wide).bytes));
  MPHandle b = fonts.back();
  FSetForeColor(1);
  FSetBackColor(2);
  FSetSelectionForeColor(3);
  FSetSelectionBackColor(4);
  FPushFont(b);
  EXPECT_EQ(FGetFont(), b);
  EXPECT_EQ(FCharWidth('a'), 9);
  FSetForeColor(11);
  FSetBackColor(12);
  FSetSelectionForeColor(13);
  FSetSelectionBackColor(14);
  FPopFont();
  EXPECT_EQ(FGetFont(), a);
  EXPECT_EQ(FCharWidth('a'), 6);
  EXPECT_EQ(FGetForeColor(), 1u);
  EXPECT_EQ(FGetBackColor(), 2u);
  EXPECT_EQ(FGetSelectionForeColor(), 13u);
  EXPECT_EQ(FGetSelectionBackColor(), 14u);
  // A push without a font keeps the current one.
  FPushFont(nullptr);
  EXPECT_EQ(FGetFont(), a);
  FPopFont();
}

TEST_F(TextTest, TheTwentyFirstPushEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Select(TestFont{});
  // The pushes are made in a child process, so the font stack of this process is still empty for
  // the loops that follow.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 21; ++i) FPushFont(nullptr);
      },
      ::testing::ExitedWithCode(1), "debug_chk");
  // Twenty pushes go through, which puts the limit exactly at 20. After as many pops the stack is
  // empty, and one pop more ends the program as well.
  for (int i = 0; i < 20; ++i) FPushFont(nullptr);
  for (int i = 0; i < 20; ++i) FPopFont();
  EXPECT_EXIT(FPopFont(), ::testing::ExitedWithCode(1), "debug_chk");
}

TEST_F(TextTest, TranslationMeasuresTheGlyphTranslatedTo) {
  TestFont f;
  f.last = 255;
  f.glyphs[0x82] = TestGlyph{13, 0, 5};
  Select(f);
  EXPECT_EQ(FCharWidth(0xE9), 6);
  const FCharTranslateEntry entries[] = {{0x41, 0x42}, {0xE9, 0x82}};
  const FCharTranslateList table{2, entries};
  FSetTranslationTable(&table);
  // The character is translated before it is measured, so 0xE9 now has the width of glyph 0x82.
  EXPECT_EQ(FCharWidth(0xE9), 13);
  EXPECT_EQ(FCStringWidth("\xE9\xE9"), 26);
  EXPECT_EQ(FTranslateChar(0x41), 0x42);
  EXPECT_EQ(FTranslateChar(0x43), 0x43);
}

TEST_F(TextTest, StringMetricsAddUpTheCharacters) {
  TestFont f;
  f.glyphs['i'] = TestGlyph{3, 0, 1};
  Select(f);
  const uint8_t counted[] = {3, 'a', 'i', 'a'};
  // The first byte is the length, not a character: 'a', 'i' and 'a' add up to 6 + 3 + 6 = 15.
  EXPECT_EQ(FStringWidth(counted), 15);
  EXPECT_EQ(FCStringWidth("aia"), 15);
  EXPECT_EQ(FStringWidth(nullptr), 0);
  RECT r;
  FCStringBounds("ai a", &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 21);
  EXPECT_EQ(r.top, -9);
  FFontInfoRec info;
  FGetFontInfo(&info);
  EXPECT_EQ(info.ascent, 9);
  EXPECT_EQ(info.leading, 2);
  FSetFont(nullptr);
  EXPECT_EQ(FCharWidth('a'), 0);
  EXPECT_EQ(FCStringWidth("aia"), 0);
}

// Damaged fonts are logged and not selected; nothing reads or writes outside them.
TEST_F(TextTest, FontsReachingOutsideTheirBytesOrTheBuffersAreRefused) {
  UsePort(8);
  using Damage = std::function<void(BuiltFont&)>;
  auto word = [](BuiltFont& b, size_t at, uint16_t v) {
    b.bytes[at] = static_cast<uint8_t>(v);
    b.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  struct Case {
    const char* what;
    TestFont font;
    Damage damage;
  };
  TestFont tall;
  // 35 + 6 makes 41 rows, one more than InitGLFont(40, 40) made room for.
  tall.ascent = 35;
  tall.descent = 6;
  TestFont wide;
  // The text box tests select a glyph with the same advance of 38 and no offset. The offset of 3
  // is what takes this one past the buffer.
  wide.glyphs['w'] = TestGlyph{38, 3, 5};
  // Apart from the last four, the cases overwrite one 16-bit field of a sound font. Location 40
  // belongs to character 72: a value of 1 puts it before its neighbours, and 0xFF00 puts it past
  // the strike. Word 96 of the offset table follows the 96 characters 32 to 127 and describes the
  // missing glyph, which a font must have.
  std::vector<Case> cases = {
      {"owTLoc past the end", TestFont{}, [&](BuiltFont& b) { word(b, b.record + 16, 0xFFF0); }},
      {"rowWords beyond the strike", TestFont{}, [&](BuiltFont& b) { word(b, b.record + 24, 900); }},
      {"a location past the strike", TestFont{}, [&](BuiltFont& b) { word(b, b.record + b.loc + 2 * 40, 0xFF00); }},
      {"locations running backwards", TestFont{}, [&](BuiltFont& b) { word(b, b.record + b.loc + 2 * 40, 1); }},
      {"last before first", TestFont{}, [&](BuiltFont& b) { word(b, b.record + 4, 31); }},
      {"more characters than tables", TestFont{}, [&](BuiltFont& b) { word(b, b.record + 4, 400); }},
      {"no missing glyph", TestFont{}, [&](BuiltFont& b) { word(b, b.record + b.ow + 2 * 96, 0xFFFF); }},
      {"height not ascent + descent", TestFont{}, [&](BuiltFont& b) { word(b, b.record + 14, 13); }},
      {"taller than the buffer", tall, [](BuiltFont&) {}},
      {"wider than the buffer", wide, [](BuiltFont&) {}},
      {"cut short", TestFont{}, [](BuiltFont& b) { b.bytes.erase(b.bytes.end() - 3, b.bytes.end()); }},
      {"a name past the end", TestFont{}, [](BuiltFont& b) { b.bytes.erase(b.bytes.begin() + 5, b.bytes.end()); }},
  };
  plat::SetProgramFolder(logFolder.path());
  GLErrLogLevel = GL_LOG_ON | GL_LOG_FILE_ERRORS;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltFont b = BuildTestFont(c.font);
    c.damage(b);
    fonts.push_back(FontHandle(b.bytes));
    FSetFont(fonts.back());
    EXPECT_EQ(FGetFont(), nullptr);
    EXPECT_EQ(FCharWidth('a'), 0);
    FSetPen(10, 20);
    FDrawCString("abc");
    // With no font selected the string draws nothing, and the pen does not move.
    EXPECT_EQ(_FPenX, 10);
  }
  EXPECT_NE(Log().find("Font not selected: "), std::string::npos);
}

TEST_F(TextTest, TheSpaceOffsetIsClearedOnlyInsideTheFont) {
  TestFont f;
  f.glyphs[' '] = TestGlyph{4, 3, 0};
  const BuiltFont built = BuildTestFont(f);
  MPHandle h = FontHandle(built.bytes);
  fonts.push_back(h);
  FSetFont(h);
  RECT r;
  FCharBounds(' ', &r);
  EXPECT_EQ(r.left, 0) << "the space's image offset is cleared";
  // A font whose characters start after the space: nothing of it is rewritten.
  TestFont upper;
  // In this font the space would be entry 32 - 65 = -33, which is 66 bytes ahead of the offset
  // table. Clearing its offset without a range check would change other bytes of the font.
  upper.first = 65;
  upper.last = 90;
  const BuiltFont u = BuildTestFont(upper);
  MPHandle hu = FontHandle(u.bytes);
  fonts.push_back(hu);
  FSetFont(hu);
  ASSERT_EQ(FGetFont(), hu);
  const auto* p = static_cast<const uint8_t*>(LockMPHandle(hu, 1));
  // The font's bytes start 2 bytes into the handle, and they must all be as they were built.
  EXPECT_TRUE(std::equal(u.bytes.begin(), u.bytes.end(), p + 2));
  LockMPHandle(hu, 0);
  EXPECT_EQ(FCharWidth(' '), 8) << "the missing glyph";
}

TEST_F(TextTest, APaletteOfMoreThan256ColoursIsCutTo256) {
  std::vector<uint8_t> big(8 + 4 * 300, 0);
  auto* pal = reinterpret_cast<KVPalette*>(big.data());
  pal->colorCount = 300;
  for (int i = 0; i < 300; ++i) KVPaletteEntries(pal)[i] = KVRGB{static_cast<uint8_t>(i), 9, 9, 0};
  UsePort(8);
  KVPalette* out = FSetPalette(pal);
  EXPECT_EQ(out->colorCount, 256);
  EXPECT_EQ(_FPaletteFull->colorCount, 256);
  EXPECT_TRUE(KVPaletteEntries(_FPaletteFull)[255].flags & KVRGB_NO_MATCH);
  // This is exactly entry 255 (red 255, green 9, blue 9). That entry is flagged as not to be
  // matched, so the nearest one left is 254, whose red is one less.
  FSetForeColor(0x80FF0909u);
  EXPECT_EQ(FGetForeColor(), 254u) << "entry 255 is never matched";
}

}  // namespace
