// The widget toolkit's model: menus built from templates compiled by the asset tool, placement,
// template faults refused without reading past the resource, the string table's absence, art,
// removal, disposal of the tooltip provider, parts, and the menu colours taken from a palette.
#include <gtest/gtest.h>

#include "cost_fixture.h"
#include "gamelib/res/string_tables.h"
#include "platform/path_translation.h"
#include "support/temp_folder.h"
#include "tools/little_endian_writer.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Builds menus from templates and checks the fields, return values and log lines that result.
// Templates arrive in three ways: as source text that Load compiles, as raw words that OpenRaw
// puts into a library so that they can be malformed, and as words in memory that may hold
// addresses. A menu and its items share one movable block behind a handle, so tests that add or
// remove items by handle unlock it first, then lock it again and fetch their pointers anew. The
// colour tests at the end choose their own depth.
Bytes Words(std::initializer_list<int32_t> words) {
  Bytes b;
  for (int32_t w : words) PutU32(b, static_cast<uint32_t>(w));
  return b;
}

class SMenuModel : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Start(16);
  }
  // A library holding the template words as they stand, under kMenuId.
  void OpenRaw(const Bytes& words) {
    // The words are stored without passing through CompileMenuSource, so a test can hold a
    // template that breaks the format.
    LibraryContents c = BaseLibrary();
    AddLibraryResource(&c, FourCharCode("SMNU"), LibraryResource{kMenuId, "raw", words});
    OpenContents(c);
  }
};

// A place of -1 asks for centring: a menu on the screen, an item inside its menu.
TEST_F(SMenuModel, CentredMenusAndItemsRoundTowardZero) {
  SMenu* menu = Load(
      "menu rect -1 -1 300 201\n"
      "button rect -1 -1 101 20 id 1\n");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->x, 170);
  EXPECT_EQ(menu->y, 139);  // (480 - 201) / 2
  // (300 - 101) / 2 is 99.5, cut to 99. The offset is relative to the menu, so the menu's own x of
  // 170 is not in it.
  EXPECT_EQ(Item(menu, 1)->dx, 99);
  EXPECT_EQ(Item(menu, 1)->dy, 90);  // (201 - 20) / 2
}

TEST_F(SMenuModel, AHeaderOnlyTemplateBuildsNoItems) {
  const std::string source = "menu rect 0 0 100 100 info 0x40\n";
  SMenu* menu = Load(source);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->itemCount, 0);
  EXPECT_EQ(menu->info, 0x40);
  CompiledMenu compiled;
  std::string error;
  ASSERT_TRUE(CompileMenuSource(source, &compiled, &error));
  const Bytes bytes = MenuTemplateBytes(compiled);
  MPHandle h = menus_.back();
  // Load does not give out the template's bytes, so the same source is compiled again here. With
  // no item record after the header, the call answers 0 and leaves the menu as it was.
  EXPECT_EQ(AddSMenuItem(h, 0, SMenuResourceTemplate(bytes.data(), static_cast<int32_t>(bytes.size()))), 0);
  EXPECT_EQ(menu->itemCount, 0);
}

// The words of a record take effect in their order. The first picture names its art while its
// style is not yet set, so the art is skipped for good; the second sets the style first and gets
// both the art and its size.
TEST_F(SMenuModel, ArtLoadsOnlyWhenItsKindCameFirst) {
  SMenu* menu = Load(
      "menu rect 0 0 200 100\n"
      "picture art ART1 style 2 part 1 rect 0 0 -1 -1 id 1\n"
      "picture style 2 art ART1 part 1 rect 0 0 -1 -1 id 2\n");
  ASSERT_NE(menu, nullptr);
  const SMenuItem* late = Item(menu, 1);
  EXPECT_EQ(late->itemArt, nullptr);
  EXPECT_EQ(late->artID, 0u);
  EXPECT_EQ(late->width, -1);  // nothing to take the size from
  const SMenuItem* art = Item(menu, 2);
  EXPECT_NE(art->itemArt, nullptr);
  EXPECT_EQ(art->artID, kArtId);
  EXPECT_EQ(art->width, kArtW);
  EXPECT_EQ(art->height, kArtH);
}

TEST_F(SMenuModel, WithoutItsStringTableAMenuHasNoTextsButCountsItsChoices) {
  const std::string source =
      "menu rect 0 0 200 100\n"
      "button text \"Go\" help \"Goes\" id 1\n"
      "popup choice \"red\" choice \"blue\" id 2\n";
  SMenu* bare = Load(source, kMenuId, false);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->textTbl, nullptr);
  EXPECT_EQ(Item(bare, 1)->itemText, nullptr);
  EXPECT_EQ(Item(bare, 1)->pHelpText, nullptr);
  // acount goes up for each choice in the template, while the list holds only choices whose text
  // was found: 2 against 0 here, and 2 with both texts once the table is there.
  EXPECT_EQ(Item(bare, 2)->acount, 2);
  EXPECT_EQ(GetSMenuListItemCount(Item(bare, 2)), 0);

  SMenu* full = Load(source, FourCharCode("D101"));
  ASSERT_NE(full, nullptr);
  EXPECT_STREQ(Item(full, 1)->itemText, "Go");
  EXPECT_STREQ(Item(full, 1)->pHelpText, "Goes");
  EXPECT_EQ(Item(full, 2)->acount, 2);
  EXPECT_STREQ(GetSMenuListItem(Item(full, 2), 1), "blue");
}

TEST_F(SMenuModel, ColourListsListEntriesAndTextRectanglesAreRead) {
  SMenu* menu = Load(
      "menu rect 0 0 200 100\n"
      "button forecolors 1 0x80FF0000 backcolors 3 1 0x20000005 3 textrect 1 2 -1 5 id 1\n"
      "listbox entry text \"One\" user 7 end entry icon ART1 set 1 dir 2 frame 1 end id 2\n");
  ASSERT_NE(menu, nullptr);
  const SMenuItem* b = Item(menu, 1);
  // The source gives a list of one colour, which sets only the first of the three states; the
  // others keep the value that defers the choice.
  EXPECT_EQ(b->itemForeColor[0], 0x80FF0000u);
  EXPECT_EQ(b->itemForeColor[1], SM_COLOR_DEFER);
  EXPECT_EQ(b->itemForeColor[2], SM_COLOR_DEFER);
  EXPECT_EQ(b->itemBackColor[0], 1u);
  EXPECT_EQ(b->itemBackColor[1], 0xC0FFFFFFu);  // bit 29 kept the default
  EXPECT_EQ(b->itemBackColor[2], 3u);
  EXPECT_EQ(b->textRect.left, 1);
  EXPECT_EQ(b->textRect.width, -1);

  SMenuItem* list = Item(menu, 2);
  ASSERT_EQ(Send(menu, 2, SMM_SUB_COUNT), 2);
  char text[8] = {};
  EXPECT_EQ(Send(menu, 2, SMM_SUB_GET_TEXT, 0, reinterpret_cast<intptr_t>(text)), 1);
  EXPECT_STREQ(text, "One");
  uint32_t user = 0;
  Send(menu, 2, SMM_SUB_GET_DATA, 0, reinterpret_cast<intptr_t>(&user));
  EXPECT_EQ(user, 7u);
  GLArtDef icon{};
  Send(menu, 2, SMM_SUB_GET_ICON, 1, reinterpret_cast<intptr_t>(&icon));
  EXPECT_EQ(icon.id, kArtId);
  EXPECT_EQ(icon.set, 1u);
  EXPECT_EQ(icon.dir, 2);
  EXPECT_EQ(icon.frame, 1);
  // The second entry has an icon but no text, and its text stays null instead of becoming an empty
  // string.
  EXPECT_EQ(SMenuListEntry(list, 1)->pText, nullptr);
}

// One -1 ends a record and a second one ends the template, so the first two cases lack two ends
// and one. The count of 0x7FFFFFFF would overflow a check that adds it to a position; it has to be
// compared with the words that are left. The last three hold an address where a resource may not
// have one.
TEST_F(SMenuModel, FaultyTemplatesAreRefusedWithoutReadingPastThem) {
  struct Case {
    const char* what;
    Bytes words;
  } cases[] = {
      {"a record without its end", Words({1000, 2, 0, 0, 10, 10})},
      {"a template without its end", Words({1000, 2, 0, 0, 10, 10, -1})},
      {"arguments past the end", Words({0, 2, 0, 0})},
      {"a colour list past the end", Words({0, 34, 3, 1})},
      {"a colour count beyond the words", Words({0, 36, 0x7FFFFFFF, -1, -1})},
      {"a list entry without its end", Words({6, 23, 7, 0, 17, 4, -1, -1})},
      {"an address for a text", Words({0, 1, 0x1000, -1, -1})},
      {"an address for a pop-up entry", Words({4, 9, 0x1000, -1, -1})},
      {"an address inside a list entry", Words({6, 23, 1, 0x1000, 24, -1, -1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each resource is copied into a block of its own size, so a read past it would be caught.
    const SMenuTemplate t = SMenuResourceTemplate(c.words.data(), static_cast<int32_t>(c.words.size()));
    // The check is tried alone first, then through GetSMenu, which must give up with null and so
    // leaves no menu to dispose of.
    EXPECT_NE(CheckSMenuTemplate(t), SMT_OK);
    // Each case stores its words under the same id, so library processing starts over before the
    // next library is opened.
    ShutdownKvLibProcessing();
    ASSERT_EQ(InitKvLibProcessing(10, 1), 1);
    ASSERT_EQ(InitGLFont(40, 40), 1);
    OpenRaw(c.words);
    EXPECT_EQ(GetSMenu(nullptr, kMenuId), nullptr);
  }
  // A ragged tail is no word: the template still needs its own ends.
  Bytes ragged = Words({1000, -1, -1});
  // Of 12 bytes 11 remain, which make two whole words, 1000 and -1. The three bytes left over are
  // ignored, so the record is ended but the template is not.
  ragged.pop_back();
  EXPECT_EQ(CheckSMenuTemplate(SMenuResourceTemplate(ragged.data(), static_cast<int32_t>(ragged.size()))),
            SMT_UNTERMINATED);
}

// Values beyond 16 bits stop at the nearest limit instead of losing their high bits. Cut off,
// 70000 would become 4464, and 0x7FFFFFFF would become -1, the mark for centring. A real -1 is in
// range and keeps its meaning.
TEST_F(SMenuModel, PlacesAndSizesFromATemplateAreHeldTo16Bits) {
  OpenRaw(Words({1000, 2, 0x7FFFFFFF, INT32_MIN, 70000, -70000, -1,
                 0, 2, 2147483000, 5, -1, 40000, 27, 99999, 42, INT32_MIN, 0, 1, 1, -1, -1}));
  MPHandle h = GetSMenu(nullptr, kMenuId);
  ASSERT_NE(h, nullptr);
  menus_.push_back(h);
  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  EXPECT_EQ(menu->x, 32767);
  EXPECT_EQ(menu->y, -32768);
  EXPECT_EQ(menu->width, 32767);
  EXPECT_EQ(menu->height, -32768);
  const SMenuItem& item = menu->menuItems[0];
  EXPECT_EQ(item.dx, 32767);
  EXPECT_EQ(item.width, -1);  // still "from the art"
  EXPECT_EQ(item.height, 32767);
  EXPECT_EQ(item.subItemWidth, 32767);
  EXPECT_EQ(item.textRect.left, -32768);
}

// acount is 2 although no choice is held, so it cannot serve as the number of choices to walk
// through; GetSMenuListItemCount answers 0.
TEST_F(SMenuModel, ChoicesOfAnItemThatIsNoPopUpAreCountedButNotKept) {
  // Its data word holds an animation frame, never an entry table.
  SMenu* menu = Load("menu rect 0 0 100 100\nbutton choice \"x\" choice \"y\" id 1\n");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Item(menu, 1)->acount, 2);
  EXPECT_EQ(Item(menu, 1)->data, 0);
  EXPECT_EQ(GetSMenuListItemCount(Item(menu, 1)), 0);
}

TEST_F(SMenuModel, AddressCodesAreTakenOnlyFromTemplatesInMemory) {
  static const char kText[] = "in memory";
  // The words are as wide as a pointer, so codes 1 and 9 can carry the address of a text. The same
  // codes are refused in a resource, whose words have 32 bits.
  const intptr_t words[] = {1000, 2, 0, 0, 100, 50, -1, 4, 1, reinterpret_cast<intptr_t>(kText),
                            9, reinterpret_cast<intptr_t>(kText), 6, 3, -1, -1};
  MPHandle h = CreateSMenuFromTemplate(SMenuMemoryTemplate(words, static_cast<int32_t>(std::size(words))), nullptr,
                                       SM_NO_STRING_TABLE);
  ASSERT_NE(h, nullptr);
  menus_.push_back(h);
  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  EXPECT_STREQ(Item(menu, 3)->itemText, kText);
  EXPECT_NE(Item(menu, 3)->itemText, kText);  // a copy
  EXPECT_STREQ(GetSMenuListItem(Item(menu, 3), 0), kText);
}

// A template cut short makes GetSMenu return null, but an unknown code, 41 here, ends the process.
// EXPECT_EXIT runs the call in a child process, so the other tests go on, and looks for the
// message in its error output.
TEST_F(SMenuModel, AnUnknownCodeStopsTheProgramWithItsMessage) {
  OpenRaw(Words({0, 6, 1, 41, 0, -1, -1}));
  EXPECT_EXIT(GetSMenu(nullptr, kMenuId), testing::ExitedWithCode(1), "Unknown opcode in SMenu item list");
}

// The three buttons stand at indices 0, 2 and 4, around the list at 1 and the bar at 3. Removing
// them moves both survivors down to 0 and 1.
TEST_F(SMenuModel, RemovingByIdRemovesEveryOneAndKeepsLinks) {
  SMenu* menu = Load(
      "menu rect 0 0 300 200\n"
      "button id 5\n"
      "listbox rect 0 0 100 100 id 1\n"
      "button id 5\n"
      "scrollbar rect 100 0 20 100 id 2\n"
      "button id 5\n");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(Send(menu, 1, SMM_LINK, 2, SM_BY_ID), 1);
  LockMPHandle(menus_.back(), 0);  // the handle shrinks: no lock may pin it
  ASSERT_EQ(RemoveSMenuItem(menus_.back(), 5, SM_BY_ID), 1);
  // The block may have moved while it was unlocked, so the old menu pointer must not be used
  // again.
  menu = static_cast<SMenu*>(LockMPHandle(menus_.back(), 1));
  ASSERT_EQ(menu->itemCount, 2);
  SMenuItem* list = Item(menu, 1);
  SMenuItem* bar = Item(menu, 2);
  EXPECT_EQ(list->index, 0);
  EXPECT_EQ(bar->index, 1);
  // A link is the partner's address inside the block. Both items have moved, so both links must
  // have been set to the new places.
  EXPECT_EQ(list->pLink, bar);
  EXPECT_EQ(bar->pLink, list);
  EXPECT_EQ(RemoveSMenuItem(menus_.back(), 5, SM_BY_ID), 0);
  // By index: the bar goes and its partner is no longer linked.
  EXPECT_EQ(RemoveSMenuItem(menus_.back(), 1, SM_BY_INDEX), 1);
  EXPECT_EQ(Item(menu, 1)->pLink, nullptr);
}

// The new items are placed by the menu's old size, then the menu is shrunk around old and new
// items together. The left edges are 50, 20 and 100 and the top edges 40, 30 and 70, which gives
// the offsets 20 and 30.
TEST_F(SMenuModel, ItemsOfAnotherTemplateGoInFrontAndTheMenuFitsThemAll) {
  SMenu* menu = Load("menu rect 100 100 300 200\nbutton rect 50 40 20 10 id 1\n");
  ASSERT_NE(menu, nullptr);
  OpenLibrary("button rect 20 30 10 10 id 2\nbutton rect -1 70 100 10 id 3\n", FourCharCode("D200"), true);
  LockMPHandle(menus_.back(), 0);  // growing: no lock may pin the handle
  ASSERT_EQ(AddSMenuItemListToMenu(nullptr, menus_.back(), FourCharCode("D200")), 1);
  menu = static_cast<SMenu*>(LockMPHandle(menus_.back(), 1));
  ASSERT_EQ(menu->itemCount, 3);
  EXPECT_EQ(menu->menuItems[0].id, 2);
  EXPECT_EQ(menu->menuItems[1].id, 3);
  EXPECT_EQ(menu->menuItems[2].id, 1);
  // The menu moved by the smallest offsets (20, 30); every item keeps its place in the port.
  EXPECT_EQ(menu->x, 120);
  EXPECT_EQ(menu->y, 130);
  EXPECT_EQ(Item(menu, 1)->dx, 30);
  EXPECT_EQ(Item(menu, 1)->dy, 10);
  EXPECT_EQ(Item(menu, 3)->dx, 80);  // centred at 100 in the menu of 300, then moved back by 20
  // Button 3 reaches furthest, to 100 + 100 = 200 and 70 + 10 = 80; less the offsets this leaves
  // 180 by 50.
  EXPECT_EQ(menu->width, 180);
  EXPECT_EQ(menu->height, 50);
  EXPECT_EQ(AddSMenuItemListToMenu(nullptr, menus_.back(), FourCharCode("NONE")), 0);
}

TEST_F(SMenuModel, AMissingItemFontIsLoggedByItsName) {
  TempFolder logs;
  plat::SetProgramFolder(logs.path());
  // Logging has to be on before Load, because the missing font is reported while the menu is
  // built.
  GLErrLogLevel = GL_LOG_ON | GL_LOG_DEFAULT_DEBUG;
  SMenu* menu = Load("menu rect 0 0 100 100\nbutton font NOPE id 1 text \"x\"\nbutton font TFNT id 2\n");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Item(menu, 1)->itemFont, nullptr);
  EXPECT_NE(Item(menu, 2)->itemFont, nullptr);
  EXPECT_EQ(SetupSMenuItemFont(Item(menu, 1), nullptr), 0);  // neither its own nor the menu's
  const std::string log = ReadWholeFile(logs / "err.log");
  EXPECT_NE(log.find("Unable to SMenu item font, NOPE\r\n"), std::string::npos) << log;
  // This message names the item by its index, 0, and not by its id, 1.
  EXPECT_NE(log.find("Could not set font for item, 0\r\n"), std::string::npos) << log;
  // The log level and the program folder are global and would otherwise carry over into later
  // tests.
  GLErrLogLevel = 0;
  plat::SetProgramFolder("");
}

TEST_F(SMenuModel, DisposalFreesTheTooltipProvidersSlot) {
  InitTTipManager(kFontId);
  auto claimNothing = [](TTipProcEntry*, int32_t, int32_t, int32_t, intptr_t, intptr_t) { return 0; };
  // All slots but one are filled, so the menu takes the last. If disposal did not give it back,
  // the final registration would answer 0.
  for (int i = 0; i < kTTipProviders - 1; ++i) ASSERT_NE(RegisterTTipProc(claimNothing, 0, 0), 0u);
  MPHandle h = LoadHandle("menu rect 0 0 100 100 info 0x4\nbutton id 1 flags 0x400\n");
  ASSERT_NE(h, nullptr);
  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  EXPECT_NE(menu->ttipID, 0u);
  EXPECT_EQ(RegisterTTipProc(claimNothing, 0, 0), 0u);  // all ten are taken
  LockMPHandle(h, 0);
  DisposeSMenu(h);
  EXPECT_NE(RegisterTTipProc(claimNothing, 0, 0), 0u);
}

// The codes are those of the template: 1 for the text, 2 for the place, 3 for the flags. Not every
// template code is accepted here, and a refused call answers 0.
TEST_F(SMenuModel, PartsAreSetAndReadByCode) {
  SMenu* menu = Load("menu rect 0 0 300 200\nbutton rect 1 2 30 40 flags 0x3 id 1 text \"a\"\n");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(SetSMenuItemPart(menu, 1, SM_BY_ID, 3, 0x10), 1);
  EXPECT_EQ(Item(menu, 1)->flags, 0x10);  // replaced, not or-ed
  EXPECT_EQ(SetSMenuItemPart(menu, 1, SM_BY_ID, 7, 0), 0);   // template-only code
  EXPECT_EQ(SetSMenuItemPart(menu, 99, SM_BY_ID, 3, 0), 0);  // no such item
  // A RECT holds edges, unlike the template's rect, which holds a width and a height: this one is
  // 50 wide and 10 high. It is set by index and read back by id from the same item.
  const RECT to{5, 6, 55, 16};
  EXPECT_EQ(SetSMenuItemPart(menu, 0, SM_BY_INDEX, 2, reinterpret_cast<intptr_t>(&to)), 1);
  RECT r{};
  EXPECT_EQ(GetSMenuItemPart(menu, 1, SM_BY_ID, 2, &r), 1);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 16);
  // The call is given no buffer size, so the buffer must have room for the whole text and its
  // closing zero.
  char text[4];
  EXPECT_EQ(GetSMenuItemPart(menu, 1, SM_BY_ID, 1, text), 1);
  EXPECT_STREQ(text, "a");
  EXPECT_EQ(GetSMenuItemPart(menu, 1, SM_BY_ID, 2, nullptr), 0);
}

// Derived from UiTest directly, since SMenuModel would already have started the port at 16 bits.
class SMenuColours : public UiTest {};

TEST_F(SMenuColours, MenuColoursComeFromEntries16To66) {
  // 8 bits: each colour is the port palette's entry nearest to the menu palette's; the port
  // palette here is the menu palette reversed, so entry e is matched by 255 - e.
  Start(8);
  // With the same palette on both sides, a menu that stored its own entry numbers unmatched would
  // pass too. Reversed, entry 16 must turn into 239. Each colour takes three entries in a row, one
  // for each state.
  MPRefHandle reversed = CreateKVPalette(256, 0);
  auto* rp = static_cast<KVPalette*>(LockMPHandle(reversed, 1));
  for (int i = 0; i < 256; ++i) {
    const PaletteColor c = MenuColor(255 - i);
    KVPaletteEntries(rp)[i] = KVRGB{c.red, c.green, c.blue, 0};
  }
  LockMPHandle(reversed, 0);
  SetOffportPalette(port, reversed);
  SMenu* menu = Load("menu rect 0 0 10 10 palette MPAL\n");
  ASSERT_NE(menu, nullptr);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(menu->buttonFillColor[s], 255u - (16 + s));
    EXPECT_EQ(menu->buttonDarkEdgeColor[s], 255u - (22 + s));
    EXPECT_EQ(menu->frameFillColor[s], 255u - (32 + s));
    EXPECT_EQ(menu->fontForeColor[s], 255u - (48 + s));
    EXPECT_EQ(menu->fontBackColorHighlight[s], 255u - (54 + s));
    EXPECT_EQ(menu->checkFillColor[s], 255u - (64 + s));
    EXPECT_EQ(menu->fontButtonFillColor[s], menu->buttonFillColor[s]);
  }
  const auto* pp = static_cast<const KVPalette*>(LockMPHandle(port->palette, 1));
  // All entries were written with flags 0, so this mark was added after the palette was handed
  // over.
  EXPECT_TRUE(KVPaletteEntries(pp)[255].flags & KVRGB_NO_MATCH);
  LockMPHandle(port->palette, 0);
}

// At this depth the two kinds of colour are stored differently, so they cannot be exchanged: a
// plain colour is ready to be written as a pixel, while a text colour is still a number in the
// menu's palette.
TEST_F(SMenuColours, On16BitsPlainColoursArePixelWordsAndTextColoursEntryNumbers) {
  Start(16);
  SMenu* menu = Load("menu rect 0 0 10 10 palette MPAL\n");
  ASSERT_NE(menu, nullptr);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(menu->buttonFillColor[s], Word565(MenuColor(16 + s)));
    EXPECT_EQ(menu->buttonLightEdgeColor[s], Word565(MenuColor(19 + s)));
    EXPECT_EQ(menu->frameDarkEdgeColor[s], Word565(MenuColor(38 + s)));
    EXPECT_EQ(menu->checkFillColor[s], Word565(MenuColor(64 + s)));
    EXPECT_EQ(menu->fontForeColor[s], 48u + s);
    EXPECT_EQ(menu->fontForeColorHighlight[s], 51u + s);
    // These are the entries of buttonFillColor, left as numbers. The two fields are equal at 8
    // bits but not here.
    EXPECT_EQ(menu->fontButtonFillColor[s], 16u + s);
  }
}

// A list box of many entries is built in time that follows their number: each entry is filled as
// it is appended, not found again from the list's head.
TEST_F(SMenuModel, AListBoxOfFortyThousandEntriesIsBuiltInLinearTime) {
  // Searching from the head for each entry would take about 40000 x 40000 / 2 = 800 million steps.
  constexpr int kEntries = 40000;
  std::string source = "menu rect 0 0 200 100\nlistbox rect 0 0 100 80 entryheight 20 id 2";
  for (int i = 0; i < kEntries; ++i) source += " entry user " + std::to_string(i) + " end";
  source += "\n";
  OpenLibrary(source, kMenuId, false);
  MPHandle h = nullptr;
  // Only the building of the menu is measured, not the compiling of the long source.
  const CallCost cost = MeasureCall([&] { h = GetSMenu(nullptr, kMenuId); });
  ASSERT_NE(h, nullptr);
  menus_.push_back(h);
  auto* menu = static_cast<SMenu*>(LockMPHandle(h, 1));
  // The menu comes straight from GetSMenu, so the port is set and the menu initialised by hand
  // before messages are sent.
  menu->offport = port;
  InitSMenu(menu);
  ASSERT_EQ(Send(menu, 2, SMM_SUB_COUNT), kEntries);
  for (int i : {0, kEntries / 2, kEntries - 1}) {
    uint32_t user = 0;
    Send(menu, 2, SMM_SUB_GET_DATA, i, reinterpret_cast<intptr_t>(&user));
    EXPECT_EQ(user, static_cast<uint32_t>(i));
  }
  // The limit is on processor time, so that waiting for other programs does not count, and it is
  // raised for sanitizer builds.
  EXPECT_LT(cost.cpuSeconds, 0.2 * kSanitizerSlowdown);
}

}  // namespace

}  // namespace ui_test
