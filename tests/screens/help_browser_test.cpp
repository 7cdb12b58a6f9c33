// The help tree and the help browser on the null display with the stand-in library's "D026": the
// tree's links and texts (every page other screens open exists, every string and film resolves),
// ShowHelp's pages, walking with the buttons (wrapping at both ends, up to the parent's row, a
// page without parent going nowhere), the buttons each page allows, the leaf's text, the film,
// the tab-stop width and the play port given back on closing, help from a message box, and the
// browser hashed at 8 and 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/executor_hooks.h"
#include "engine/economy/building_tables.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "gamelib/text/fonts.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/program_resources.h"
#include "presentation/headfilm/head_presenter.h"
#include "screens/help_browser.h"
#include "screens/help_tree.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"
#include "tools/program_resource_writer.h"

namespace help_browser_test {

std::string HelpString(int id) {
  char text[1024];
  return LoadHelpString(id, text, sizeof text) ? std::string(text) : std::string();
}

std::string Title(const HELP_MENU* page) { return page != nullptr ? HelpString(page->menuText) : "(none)"; }

// Every page of the tree, depth first from the overview.
void Collect(HELP_MENU* page, std::vector<HELP_MENU*>* out) {
  out->push_back(page);
  for (int i = 0; i < page->numChildren; ++i) Collect(&page->child[i], out);
}

// --- the tree ---------------------------------------------------------------------------------

// Every child points back at its parent with its own index, and only the overview has no parent;
// categories and topics allow the buttons that lead somewhere.
TEST(HelpTreeTest, EveryPageIsLinkedToItsParentAtItsIndex) {
  InitHelp();
  std::vector<HELP_MENU*> pages;
  Collect(HelpOverview(), &pages);
  EXPECT_EQ(helpOverview.numChildren, kHelpCategoryCount);
  EXPECT_EQ(helpOverview.parent, nullptr);
  EXPECT_EQ(helpOverview.buttons, kHelpOpenBit);
  for (HELP_MENU* page : pages) {
    SCOPED_TRACE(Title(page));
    for (int i = 0; i < page->numChildren; ++i) {
      EXPECT_EQ(page->child[i].parent, page);
      EXPECT_EQ(page->child[i].myIndex, i);
      EXPECT_NE(page->child[i].buttons & kHelpUpBit, 0);
      EXPECT_NE(page->child[i].buttons & kHelpNextBit, 0);
      EXPECT_NE(page->child[i].buttons & kHelpPreviousBit, 0);
    }
    EXPECT_EQ((page->buttons & kHelpOpenBit) != 0, page->numChildren > 0);
    if (page != HelpOverview()) {
      EXPECT_NE(page->parent, nullptr);
    }
  }
  EXPECT_EQ(pages.size(), 1u + kHelpCategoryCount + 37u + kHelpResourcePages);
}

// Every page has a title and a body, its second block when it names one, and a film that exists
// among the narrator's films (or the narrator's random pick).
TEST(HelpTreeTest, EveryStringAndFilmResolves) {
  InitHelp();
  std::vector<HELP_MENU*> pages;
  Collect(HelpOverview(), &pages);
  const std::filesystem::path films = std::filesystem::path(KESTRANE_BINARY_DIR "/game/gamedata/KESTRANE");
  std::string narrator = kHeadRaceFolders[7].voiceFolder;
  for (char& c : narrator)
    if (c == '\\') c = '/';
  int withFilm = 0;
  for (const HELP_MENU* page : pages) {
    SCOPED_TRACE(Title(page));
    EXPECT_FALSE(HelpString(page->menuText).empty());
    EXPECT_FALSE(HelpString(page->description).empty());
    if (page->listing != 0) {
      EXPECT_FALSE(HelpString(page->listing).empty());
    }
    if (page->video == 0) continue;
    ++withFilm;
    const std::string film = HelpString(page->video);
    ASSERT_EQ(film.size(), 7u) << film;
    EXPECT_EQ(HeadRaceOfId(film.c_str()), 7) << film;
    if (film != "NNOPENA") {
      EXPECT_TRUE(std::filesystem::exists(films / narrator / (film + ".SCT"))) << film;
    }
  }
  EXPECT_EQ(withFilm, 1 + kHelpCategoryCount);
  // An id the tree does not use has no string.
  EXPECT_EQ(HelpString(0), "");
  EXPECT_EQ(HelpString(8001), "");
  EXPECT_EQ(HelpString(9003), "");
}

// The pages other screens open exist under the names they use, and the technology and building
// pages are written from the game's tables at t - 1 and 46 + type.
TEST(HelpTreeTest, ThePagesOtherScreensOpenExist) {
  InitHelp();
  for (const char* title : {"On-Line Help System", "Terrain Info", "Oceans", "Plains", "Forests", "Swamps",
                            "Mountains", "Wastelands", "Military Units", "Taxation", "Technology"}) {
    EXPECT_NE(FindHelpPage(title), nullptr) << title;
  }
  EXPECT_EQ(FindHelpPage("On-Line Help System"), HelpOverview());
  EXPECT_EQ(FindHelpPage("Terrain Info"), TerrainInfoHelpPage());
  EXPECT_EQ(FindHelpPage("Military Units"), MilitaryUnitsHelpPage());
  EXPECT_EQ(FindHelpPage("No Such Page"), nullptr);
  const char* terrains[] = {"Oceans", "Plains", "Forests", "Swamps", "Mountains", "Wastelands"};
  for (int k = 0; k < NUM_BASE_TERRAINS; ++k) EXPECT_EQ(Title(TerrainHelpPageNode(TERRAIN_SEA + k)), terrains[k]);
  for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) EXPECT_EQ(Title(RaceHelpPage(r)), raceNames[r]);
  for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) EXPECT_EQ(RaceHelpPage(r)->parent, &helpCategories[kHelpRaces]);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(BlackMarketHelpPage(p)->parent, &helpCategories[kHelpBlackMarket]);
  EXPECT_EQ(Title(PactHelpPage()), "Pacts");
  EXPECT_EQ(Title(ColonyAssistantHelpPage()), "The Colony Assistant");
  for (int t = 1; t <= kHelpTechnologyPages; ++t) {
    ASSERT_EQ(TechnologyHelpPage(t), &resourceHelp[t - 1]);
    EXPECT_EQ(Title(TechnologyHelpPage(t)), technology[t].name) << t;
  }
  for (int type = 1; type <= kHelpBuildingPages; ++type) {
    ASSERT_EQ(BuildingHelpPage(type), &resourceHelp[46 + type]);
    EXPECT_EQ(Title(BuildingHelpPage(type)), buildingStats[type].name) << type;
  }
  for (int bad : {0, -1, 48}) {
    EXPECT_EQ(TechnologyHelpPage(bad), nullptr);
    EXPECT_EQ(BuildingHelpPage(bad), nullptr);
  }
  EXPECT_EQ(RaceHelpPage(7), nullptr);
  EXPECT_EQ(BlackMarketHelpPage(4), nullptr);
  EXPECT_EQ(TerrainHelpPageNode(6), nullptr);
  // A technology's page names its price and prerequisites from the table.
  const std::string listing = HelpString(TechnologyHelpPage(HOVERWAY)->listing);
  EXPECT_NE(listing.find(std::to_string(technology[HOVERWAY].cost)), std::string::npos) << listing;
  for (int16_t r : technology[HOVERWAY].requires_)
    if (r > 0) {
      EXPECT_NE(listing.find(technology[r].name), std::string::npos) << listing;
    }
}

// --- the browser -------------------------------------------------------------------------------

class HelpBrowserTest : public screen_fixture::ScreenTest {
 protected:
  void TearDown() override {
    CloseHelpScreen();
    ScreenTest::TearDown();
  }

  void StartBrowser(int depth = 16, bool withLibrary = true) {
    Start(depth, withLibrary);
    InitHelp();
  }

  static SMenuItem* Item(int32_t id) { return FindSMenuItemID(HelpScreenMenu(), id); }
  static bool Enabled(int32_t id) { return Item(id) != nullptr && (Item(id)->flags & SM_FLAG_DISABLED) == 0; }
  static int SelectedRow() { return SendSMenuItemMessage(HelpScreenMenu(), HSI_LIST, SM_BY_ID, SMM_FIND_SELECTED, 0, 0); }
  static int Rows() { return SendSMenuItemMessage(HelpScreenMenu(), HSI_LIST, SM_BY_ID, SMM_SUB_COUNT, 0, 0); }

  // A click on an item of the open browser, polled until the browser answers or 8 polls pass.
  int Click(int32_t id) {
    const RECT r = ItemRect(HelpScreenMenu(), id);
    EXPECT_TRUE(OnScreen(r)) << "item " << id << " is not on the screen";
    input->AfterPolls(1, input->ClickAt([r] { return r; }));
    int answer = 0;
    for (int i = 0; i < 8 && answer == 0; ++i) answer = CheckHelpScreen();
    EXPECT_EQ(input->pendingActions(), 0);
    return answer;
  }
  // A click on the open browser's Close when the action runs.
  std::function<void()> ClickClose() {
    return input->ClickAt([] { return ItemRect(HelpScreenMenu(), HSI_CLOSE); });
  }
};

// ShowHelp opens the overview, a category or a category's topic; numbers the tree does not have
// open the overview.
TEST_F(HelpBrowserTest, ShowHelpOpensThePageOfItsNumbersOrTheOverview) {
  StartBrowser(16, /*withLibrary=*/false);  // the browser cannot open: only the request is seen
  struct Case {
    int category, detail;
    HELP_MENU* page;
  };
  const Case cases[] = {
      {-1, 0, HelpOverview()},
      {-1, -1, HelpOverview()},
      {2, -1, &helpCategories[2]},
      {9, 1, &helpCategories[9].child[1]},
      {1, 5, TerrainHelpPageNode(5)},
      {99, 0, HelpOverview()},
      {kHelpCategoryCount, -1, HelpOverview()},
      {2, 99, HelpOverview()},
      {4, -2, &helpCategories[4]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.category) + ", " + std::to_string(c.detail));
    const int before = helpBrowserRecord.opened;
    ShowHelp(nullptr, c.category, c.detail);
    EXPECT_EQ(helpBrowserRecord.opened, before + 1);
    EXPECT_EQ(helpBrowserRecord.lastNode, c.page);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  }
  EXPECT_EQ(Title(&helpCategories[9].child[1]), "Mouse and Keys");
}

// Next after the last topic shows the first, Previous before the first the last; Up shows the
// parent with the page's row selected; Open shows the selected child.
TEST_F(HelpBrowserTest, TheButtonsWalkTheTreeAndWrapAtBothEnds) {
  StartBrowser();
  ASSERT_EQ(InitHelpScreen(TerrainInfoHelpPage()), 1);
  EXPECT_EQ(curDialog, DLG_HELP);
  EXPECT_EQ(Rows(), 6);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(Click(HSI_OPEN), 0);
  EXPECT_EQ(Title(HelpScreenPage()), "Oceans");
  EXPECT_EQ(Click(HSI_PREVIOUS), 0);
  EXPECT_EQ(Title(HelpScreenPage()), "Wastelands");
  EXPECT_EQ(Click(HSI_NEXT), 0);
  EXPECT_EQ(Title(HelpScreenPage()), "Oceans");
  EXPECT_EQ(Click(HSI_NEXT), 0);
  EXPECT_EQ(Title(HelpScreenPage()), "Plains");
  EXPECT_EQ(Click(HSI_UP), 0);
  EXPECT_EQ(HelpScreenPage(), TerrainInfoHelpPage());
  EXPECT_EQ(SelectedRow(), 1);
  // Up on a category: the overview, with that category's row selected.
  EXPECT_EQ(Click(HSI_UP), 0);
  EXPECT_EQ(HelpScreenPage(), HelpOverview());
  EXPECT_EQ(SelectedRow(), kHelpTerrain);
  EXPECT_EQ(Rows(), kHelpCategoryCount);
  // Categories wrap too.
  ASSERT_EQ(SendSMenuItemMessage(HelpScreenMenu(), HSI_LIST, SM_BY_ID, SMM_SUB_SELECT, kHelpColonies, 0), 1);
  EXPECT_EQ(Click(HSI_OPEN), 0);
  EXPECT_EQ(HelpScreenPage(), &helpCategories[kHelpColonies]);
  EXPECT_EQ(Click(HSI_NEXT), 0);
  EXPECT_EQ(HelpScreenPage(), &helpCategories[0]);
  EXPECT_EQ(Click(HSI_CLOSE), HSI_CLOSE);
}

// Each page enables the buttons its bits allow; a page that allows Next and Previous but has no
// parent stays where it is (nothing to walk).
TEST_F(HelpBrowserTest, ButtonsFollowThePagesBitsAndAPageWithoutParentGoesNowhere) {
  StartBrowser();
  struct Case {
    HELP_MENU* page;
    bool open, up, previous, next;
  };
  const Case cases[] = {
      {HelpOverview(), true, false, false, false},
      {&helpCategories[kHelpTaxation], true, true, true, true},
      {TerrainHelpPageNode(0), false, true, true, true},
      {TechnologyHelpPage(1), false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Title(c.page));
    ASSERT_EQ(InitHelpScreen(c.page), 1);
    EXPECT_EQ(Enabled(HSI_OPEN), c.open);
    EXPECT_EQ(Enabled(HSI_UP), c.up);
    EXPECT_EQ(Enabled(HSI_PREVIOUS), c.previous);
    EXPECT_EQ(Enabled(HSI_NEXT), c.next);
    EXPECT_TRUE(Enabled(HSI_CLOSE));
    CloseHelpScreen();
  }
  HELP_MENU orphan = *TerrainHelpPageNode(2);
  orphan.parent = nullptr;
  orphan.buttons = kHelpUpBit | kHelpNextBit | kHelpPreviousBit;
  ASSERT_EQ(InitHelpScreen(&orphan), 1);
  for (int32_t id : {HSI_NEXT, HSI_PREVIOUS, HSI_UP}) {
    EXPECT_EQ(Click(id), 0);
    EXPECT_EQ(HelpScreenPage(), &orphan);
  }
}

// A leaf shows "title\n\nlisting\n\ndescription" (the listing only when it has one); a page with
// children shows its body. The film plays only for a page that names one.
TEST_F(HelpBrowserTest, ALeafShowsItsThreeTextsAndAPageWithoutFilmShowsNone) {
  StartBrowser();
  const HELP_MENU* oceans = TerrainHelpPageNode(0);
  ASSERT_EQ(InitHelpScreen(TerrainHelpPageNode(0)), 1);
  EXPECT_EQ(std::string(HelpScreenText()),
            HelpString(oceans->menuText) + "\n\n" + HelpString(oceans->listing) + "\n\n" + HelpString(oceans->description));
  EXPECT_FALSE(HelpScreenHasFilm());
  EXPECT_FALSE(OnScreen(ItemRect(HelpScreenMenu(), HSI_FILM)));
  CloseHelpScreen();
  const HELP_MENU* reading = &helpCategories[kHelpEventLog].child[0];
  ASSERT_EQ(reading->listing, 0);
  ASSERT_EQ(InitHelpScreen(&helpCategories[kHelpEventLog].child[0]), 1);
  EXPECT_EQ(std::string(HelpScreenText()), HelpString(reading->menuText) + "\n\n" + HelpString(reading->description));
  CloseHelpScreen();
  // The overview: its body, its categories listed, the narrator speaking (his still, as the
  // tests' game has no film folder).
  ASSERT_EQ(InitHelpScreen(nullptr), 1);
  EXPECT_EQ(std::string(HelpScreenText()), HelpString(helpOverview.description));
  EXPECT_TRUE(HelpScreenHasFilm());
  EXPECT_TRUE(OnScreen(ItemRect(HelpScreenMenu(), HSI_FILM)));
}

// A leaf's three texts are held whole however long each is; a text longer than 1023 characters
// is cut there.
TEST_F(HelpBrowserTest, ALeafHoldsItsThreeLongTextsWhole) {
  StartBrowser();
  const std::string title(900, 'T'), listing(1023, 'L'), body(1500, 'B');
  const std::string source = "STRING 1 \"" + title + "\"\nSTRING 2 \"" + listing + "\"\nSTRING 3 \"" + body + "\"\n";
  std::vector<ProgramResourceEntry> entries;
  std::vector<uint8_t> image;
  std::string why;
  ASSERT_TRUE(CompileProgramText(source, "long.txt", &entries, &why)) << why;
  ASSERT_TRUE(BuildProgramResourceFile(entries, &image, &why)) << why;
  ASSERT_TRUE(plat::UseProgramResourceImage(image, &why)) << why;
  HELP_MENU leaf = *TerrainHelpPageNode(0);
  leaf.menuText = 1;
  leaf.listing = 2;
  leaf.description = 3;
  leaf.video = 0;
  const bool opened = InitHelpScreen(&leaf) == 1;
  const std::string shown = HelpScreenText();
  CloseHelpScreen();
  plat::ResetProgramResources();
  ASSERT_TRUE(opened);
  EXPECT_EQ(shown, title + "\n\n" + listing + "\n\n" + body.substr(0, 1023));
}

// A 4-character picture code as the library's resource types are kept: first character lowest.
constexpr uint32_t Code(const char (&c)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(c[0])) | static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(c[3])) << 24;
}

// The pictures: the page's own and the selected child's; a list selection moves the child's
// picture along (a technology's icon, a building's picture), and a set the image lacks draws
// nothing and does not fail.
TEST_F(HelpBrowserTest, PicturesFollowThePageAndTheSelectedRow) {
  StartBrowser();
  ASSERT_EQ(InitHelpScreen(TerrainInfoHelpPage()), 1);
  EXPECT_EQ(HelpPictureFrame(0), 0);
  EXPECT_EQ(HelpPictureFrame(1), -1);
  EXPECT_EQ(Item(HSI_PICTURE)->artID, Code("PLNT"));
  EXPECT_EQ(Item(HSI_PICTURE)->part, 60005);
  CloseHelpScreen();
  ASSERT_EQ(InitHelpScreen(&helpCategories[kHelpTechnology]), 1);
  EXPECT_EQ(HelpPictureFrame(0), -1);
  EXPECT_EQ(HelpPictureFrame(1), 0);
  EXPECT_EQ(Item(HSI_CHILD_PICTURE)->part, 1);
  SendSMenuItemMessage(HelpScreenMenu(), HSI_LIST, SM_BY_ID, SMM_SUB_SELECT, 4, 0);
  EXPECT_EQ(Item(HSI_CHILD_PICTURE)->part, 5);
  int32_t w = 0, h = 0;
  EXPECT_EQ(GetSMenuItemArtSize(Item(HSI_CHILD_PICTURE), 0, 0, 0, &w, &h), 1);
  EXPECT_EQ(w, 46);
  EXPECT_EQ(h, 46);
  SendSMenuItemMessage(HelpScreenMenu(), HSI_CHILD_PICTURE, SM_BY_ID, SMM_SET_PART, 4711, 0);
  DrawHelpScreen();
  EXPECT_FALSE(OnScreen(ItemRect(HelpScreenMenu(), HSI_PICTURE)));
  CloseHelpScreen();
  ASSERT_EQ(InitHelpScreen(BuildingHelpPage(14)), 1);
  EXPECT_EQ(Item(HSI_PICTURE)->artID, Code("BU01"));
  EXPECT_EQ(Item(HSI_PICTURE)->part, 14);
  EXPECT_EQ(GetSMenuItemArtSize(Item(HSI_PICTURE), 0, 0, 0, &w, &h), 1);
  EXPECT_EQ(w, 77);
  EXPECT_EQ(h, 63);
}

// Both pictures are drawn centred in (66, 36)-(214, 184), whatever their size: the page's own
// (Terrain Info's planet) and a selected child's (the overview's Terrain Info row).
TEST_F(HelpBrowserTest, PicturesAreDrawnCentredInTheirFrame) {
  StartBrowser();
  // The left column between the title and the film: only the pictures draw there.
  const RECT column = {0, 30, 230, 207};
  auto snapshot = [&] {
    InvalidateInterfaceDialog();
    DrawInterfaceDialog();
    std::vector<uint32_t> pixels;
    for (int y = column.top; y < column.bottom; ++y)
      for (int x = column.left; x < column.right; ++x) pixels.push_back(PortPixel(x, y));
    return pixels;
  };
  // The box of the pixels that differ between two snapshots.
  auto changed = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const int w = column.right - column.left;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        const int x = column.left + static_cast<int>(i % w), y = column.top + static_cast<int>(i / w);
        box = {std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
               std::max<int>(box.bottom, y + 1)};
      }
    return box;
  };
  auto expectCentred = [](const RECT& box, int32_t w, int32_t h) {
    EXPECT_EQ(box.right - box.left, w);
    EXPECT_EQ(box.bottom - box.top, h);
    EXPECT_EQ(box.left, kHelpPictureRect.left + (148 - w) / 2);
    EXPECT_EQ(box.top, kHelpPictureRect.top + (148 - h) / 2);
  };
  // The overview lists Getting Started first (no picture); selecting Terrain Info shows its.
  ASSERT_EQ(InitHelpScreen(nullptr), 1);
  const std::vector<uint32_t> plain = snapshot();
  ASSERT_EQ(SendSMenuItemMessage(HelpScreenMenu(), HSI_LIST, SM_BY_ID, SMM_SUB_SELECT, kHelpTerrain, 0), 1);
  EXPECT_EQ(HelpPictureFrame(1), 0);
  int32_t w = 0, h = 0;
  ASSERT_EQ(GetSMenuItemArtSize(Item(HSI_CHILD_PICTURE), 0, 0, 0, &w, &h), 1);
  ASSERT_GT(w, 20);
  ASSERT_GT(h, 20);
  ASSERT_LE(w, 148);
  ASSERT_LE(h, 148);
  const std::vector<uint32_t> withChild = snapshot();
  {
    SCOPED_TRACE("the selected child's picture");
    expectCentred(changed(plain, withChild), w, h);
  }
  CloseHelpScreen();
  // Terrain Info's own picture against Taxation, which has none.
  ASSERT_EQ(InitHelpScreen(&helpCategories[kHelpTaxation]), 1);
  const std::vector<uint32_t> none = snapshot();
  CloseHelpScreen();
  ASSERT_EQ(InitHelpScreen(TerrainInfoHelpPage()), 1);
  const std::vector<uint32_t> own = snapshot();
  SCOPED_TRACE("the page's own picture");
  expectCentred(changed(none, own), w, h);
}

// A page whose film is "NNOPENA" has the narrator speak a film picked at random for him; other
// pages name their film and pick nothing; no pick, no film.
TEST_F(HelpBrowserTest, TheRandomNarratorFilmIsPickedForTheNarrator) {
  StartBrowser();
  struct Pick {
    int race = -9, category = -9, index = -9, calls = 0;
    const char* answer = "NNOPENB";
  };
  static Pick pick;
  pick = Pick{};
  executorHooks.pickVideo = [](int race, int category, int index) {
    pick.race = race;
    pick.category = category;
    pick.index = index;
    ++pick.calls;
    return pick.answer;
  };
  ASSERT_EQ(InitHelpScreen(nullptr), 1);
  EXPECT_EQ(pick.calls, 1);
  EXPECT_EQ((std::vector<int>{pick.race, pick.category, pick.index}), (std::vector<int>{8, 0, -1}));
  EXPECT_TRUE(HelpScreenHasFilm());
  CloseHelpScreen();
  ASSERT_EQ(InitHelpScreen(TerrainInfoHelpPage()), 1);
  EXPECT_EQ(pick.calls, 1);
  EXPECT_TRUE(HelpScreenHasFilm());
  CloseHelpScreen();
  pick.answer = nullptr;
  ASSERT_EQ(InitHelpScreen(nullptr), 1);
  EXPECT_EQ(pick.calls, 2);
  EXPECT_FALSE(HelpScreenHasFilm());
  EXPECT_FALSE(OnScreen(ItemRect(HelpScreenMenu(), HSI_FILM)));
  CloseHelpScreen();
  ResetExecutorHooks();
}

// The text's tab stops are 12 pixels while the browser is up, and every closing gives back the
// width that was current when it opened.
TEST_F(HelpBrowserTest, EveryOpeningSetsTheTabStopAndEveryClosingRestoresIt) {
  StartBrowser();
  for (int32_t before : {33, 48, 20}) {
    gTabStopWidth = before;
    ASSERT_EQ(InitHelpScreen(nullptr), 1);
    EXPECT_EQ(gTabStopWidth, kHelpTabStop);
    CloseHelpScreen();
    EXPECT_EQ(gTabStopWidth, before);
  }
}

// The play port is given back byte for byte when the browser closes, and the screen below is
// current again.
TEST_F(HelpBrowserTest, ClosingGivesBackThePlayPortByteForByte) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    StartBrowser(depth);
    const size_t size = static_cast<size_t>(gpPlayOffport->rowBytes) * gpPlayOffport->height;
    auto* base = static_cast<uint8_t*>(gpPlayOffport->base);
    for (size_t i = 0; i < size; ++i) base[i] = static_cast<uint8_t>(i * 31 + i / 640);
    const std::vector<uint8_t> before(base, base + size);
    input->AfterPolls(3, ClickClose());
    RunHelpScreenDialog(&helpCategories[kHelpRaces]);
    EXPECT_EQ(input->pendingActions(), 0);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    EXPECT_EQ(HelpScreenMenu(), nullptr);
    base = static_cast<uint8_t*>(gpPlayOffport->base);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), base));
    // The copy made at the first opening is kept and used again by the next.
    const uint8_t* kept = HelpSavedScreen();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(InitHelpScreen(TerrainHelpPageNode(1)), 1);
    EXPECT_EQ(HelpSavedScreen(), kept);
    DrawHelpScreen();
    CloseHelpScreen();
    EXPECT_EQ(HelpSavedScreen(), kept);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<uint8_t*>(gpPlayOffport->base)));
    TearDown();
    SetUp();
  }
}

// Help in a message box runs the browser at the box's page; closing the browser returns to the
// box, which still answers its buttons.
TEST_F(HelpBrowserTest, HelpInABoxReturnsToTheBox) {
  StartBrowser();
  ASSERT_EQ(InitMessage(MB_TYPE_OK_CANCEL, "Title", "Text", PactHelpPage(), 0), 1);
  HELP_MENU* shown = nullptr;
  input->AfterPolls(1, ClickOnCurrentBox(MBI_HELP));
  input->AfterPolls(4, [this, &shown] {
    shown = HelpScreenPage();
    ClickClose()();
  });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CheckMessage(), 0);
  EXPECT_EQ(shown, PactHelpPage());
  EXPECT_EQ(curDialog, DLG_MESSAGE);
  EXPECT_EQ(HelpScreenMenu(), nullptr);
  input->AfterPolls(1, ClickOnCurrentBox(MBI_OK));
  int answer = 0;
  for (int i = 0; i < 6 && answer == 0; ++i) answer = CheckMessage();
  EXPECT_EQ(answer, MB_ANSWER_OK);
  CloseMessage();
}

// Without its template the browser does not open and nothing changes.
TEST_F(HelpBrowserTest, WithoutItsTemplateTheBrowserOpensNothing) {
  StartBrowser(16, /*withLibrary=*/false);
  gTabStopWidth = 30;
  EXPECT_EQ(InitHelpScreen(nullptr), 0);
  RunHelpScreenDialog(nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(gTabStopWidth, 30);
  EXPECT_EQ(CheckHelpScreen(), 0);
}

// The picture window: 148 by 148, 8 pixels inside the dialog's item 43, a child of the dialog;
// no item 43, no window.
TEST_F(HelpBrowserTest, ThePictureWindowSitsInsideItem43) {
  StartBrowser();
  ASSERT_TRUE(RegisterClassOnce("QuonWinG", plat::DefWindowProcA));
  EXPECT_EQ(CreatePictureWindow(window), 0);
  const plat::HWND frame = plat::CreateWindowExA(0, "QuonWinG", nullptr, plat::WS_CHILD | plat::WS_VISIBLE, 20, 30,
                                                 170, 170, window, 43, 0, nullptr);
  ASSERT_NE(frame, 0);
  const plat::HWND picture = CreatePictureWindow(window);
  ASSERT_NE(picture, 0);
  EXPECT_EQ(plat::GetParent(picture), window);
  RECT outer{}, inner{};
  plat::GetWindowRect(frame, &outer);
  plat::GetWindowRect(picture, &inner);
  EXPECT_EQ((std::vector<int>{inner.left - outer.left, inner.top - outer.top, inner.right - inner.left,
                              inner.bottom - inner.top}),
            (std::vector<int>{8, 8, 148, 148}));
  plat::DestroyWindow(picture);
  plat::DestroyWindow(frame);
}

// The browser at the overview and at leaves, as the player sees it, at 8 and 16 bits: a terrain,
// a technology with its icon and a building with its picture. A wrong hash leaves the screen as a
// PNG.
TEST_F(HelpBrowserTest, TheBrowserLooksAsStored) {
  struct Case {
    int depth;
    HELP_MENU* page;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, nullptr, "overview-8", 0xb019c9f55b132c82ull},
      {16, nullptr, "overview-16", 0x9a49e7a6bf5ea8c2ull},
      {8, TerrainHelpPageNode(4), "leaf-8", 0x9a991e48bcf66804ull},
      {16, TerrainHelpPageNode(4), "leaf-16", 0x46a664bd52b4a37bull},
      {8, TechnologyHelpPage(1), "technology-8", 0x094f1d3f812e5523ull},
      {16, TechnologyHelpPage(1), "technology-16", 0xa2604fcb23f8a3eeull},
      {8, BuildingHelpPage(14), "building-8", 0x9a6abaf11edb9c7aull},
      {16, BuildingHelpPage(14), "building-16", 0xe912e061d5ddd7e2ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartBrowser(c.depth);
    ASSERT_EQ(InitHelpScreen(c.page), 1);
    InvalidateInterfaceDialog();
    DrawInterfaceDialog();
    ExpectScreen(c.hash, c.label);
    CloseHelpScreen();
    TearDown();
    SetUp();
  }
}

}  // namespace help_browser_test
