// The start background, the start menu and the start sub-menu on the null display with the
// stand-in library's "D007", "D008" and "D009": the buttons of each sub-menu mode and where they
// stand, the name typed into the menu (and cut to what playerName holds), the screen stack as the
// menus open and close over the background, missing templates, the background's colours against
// the setup palette it shows through at 8 bits, and the screens hashed at both depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game/profile.h"
#include "platform/null/null_backend.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"
#include "screens/start_menu.h"
#include "screens/start_menu_palette.h"

namespace start_menu_test {

using screen_fixture::ScreenTest;

class StartMenuTest : public ScreenTest {
 protected:
  // The setup steps' setting: no play window, the screens show in the intro window, no screen up.
  void StartSetup(int depth, bool withLibrary = true) {
    ASSERT_NO_FATAL_FAILURE(Start(depth, withLibrary));
    hIntroWnd = hWorldMap;
    hWorldMap = 0;
    curDialog = DLG_NONE;
  }
  void TearDown() override {
    CloseGameStartSub();
    CloseGameStart();
    CloseGameStartBG();
    std::snprintf(playerName, sizeof playerName, "%s", "New Player");
    start_menu_palette::ForgetSetupPalette();
    ScreenTest::TearDown();
  }

  static RECT RelativeRect(SMenu* menu, int32_t id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    if (item == nullptr) return RECT{-1, -1, -1, -1};
    return RECT{item->dx, item->dy, item->dx + item->width, item->dy + item->height};
  }
  std::function<void()> ClickOnSub(int32_t id) {
    return input->ClickAt([id] { return ItemRect(GameStartSubMenu(), id); });
  }
  std::function<void()> ClickOnMenu(int32_t id) {
    return input->ClickAt([id] { return ItemRect(GameStartMenu(), id); });
  }
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each mode shows its buttons where they belong and every other variant out of sight; only the
// shown ones (and 17) answer, and the answer closes the strip over the background, which is
// current again.
TEST_F(StartMenuTest, EachSubMenuModeShowsItsButtonsAtTheirRectangles) {
  StartSetup(16);
  ASSERT_EQ(InitGameStartBG(), 1);
  struct Shown {
    int32_t id;
    RECT rect;
  };
  struct Case {
    int mode;
    std::vector<Shown> shown;
    int32_t answer;  // the item clicked
  };
  const Case cases[] = {
      {DLG_GAMESTART_NEW,
       {{5, {6, 5, 138, 34}}, {6, {152, 3, 284, 32}}, {7, {295, 5, 427, 34}}, {8, {152, 36, 284, 65}}},
       8},
      {DLG_GAMESTART_MAP, {}, kGameStartSubLeave},
      {DLG_GAMESTART_LOAD, {{11, {152, 3, 284, 32}}, {12, {152, 36, 284, 65}}}, 12},
      {DLG_GAMESTART_SCENARIOTYPE, {{13, {152, 3, 284, 32}}, {14, {152, 36, 284, 65}}}, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<int32_t> visible;
    int dialogInside = -1;
    input->AfterPolls(1, [&] {
      dialogInside = curDialog;
      SMenu* menu = GameStartSubMenu();
      for (int32_t id = kGameStartSubFirst; id <= kGameStartSubLast; ++id) {
        const RECT r = RelativeRect(menu, id);
        if (OnScreen(ItemRect(menu, id))) {
          visible.push_back(id);
          bool placed = false;
          for (const Shown& s : c.shown) placed = placed || (s.id == id && SameRect(s.rect, r));
          EXPECT_TRUE(placed) << "item " << id << " at " << r.left << "," << r.top;
        } else {
          EXPECT_TRUE(SameRect(r, kGameStartSubHidden)) << "item " << id;
        }
      }
      EXPECT_TRUE(OnScreen(ItemRect(menu, kGameStartSubLeave)));
    });
    // A click on the strip away from the buttons answers nothing.
    input->AfterPolls(2, input->ClickAt([] { return RECT{102 + 6, 345 + 70, 102 + 138, 345 + 90}; }));
    input->AfterPolls(6, ClickOnSub(c.answer));
    Watchdog();
    EXPECT_EQ(RunGameStartSubDialog(c.mode), c.answer);
    EXPECT_EQ(dialogInside, c.mode);
    std::vector<int32_t> expected;
    for (const Shown& s : c.shown) expected.push_back(s.id);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(visible, expected);
    EXPECT_EQ(GameStartSubMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
    EXPECT_EQ(dontProcessMessages, 0);
  }
  // Mode 44's first variant answers 5, the one the setup steps take back to the start menu.
  input->AfterPolls(2, ClickOnSub(5));
  Watchdog();
  EXPECT_EQ(RunGameStartSubDialog(DLG_GAMESTART_NEW), 5);
}

// The variants' labels, by id, as the strip draws them.
TEST_F(StartMenuTest, TheVariantsAreLabelledByTheirIds) {
  const std::pair<int32_t, const char*> labels[] = {
      {2, "Map Editor"},          {5, "Altar Strife Campaign"}, {8, "Random Scenario"},
      {11, "Load Campaign Game"}, {12, "Load Other Single Player Game"},
      {13, "Create New Scenario"}, {14, "Load Existing Scenario"}, {16, "Load Existing Map"},
      {1, " "},                   {17, " "},
  };
  for (const auto& [id, label] : labels) EXPECT_STREQ(GameStartSubLabel(id), label) << id;
  EXPECT_STREQ(SZ_GAMESTART[12], "Player Name");
  EXPECT_STREQ(SZ_GAMESTART[28], "Load Game");
}

// The name typed replaces the one shown (its whole text is selected on opening) and reaches
// playerName when an item closes the menu, cut to 31 characters and a terminator.
TEST_F(StartMenuTest, TheTypedNameReachesPlayerNameCutToFit) {
  struct Case {
    std::string typed;
    int32_t clicked;
    std::string expected;
  };
  const std::string forty = "AbcdefghijKlmnopqrstUvwxyzabcdEfghijklmn";
  ASSERT_EQ(forty.size(), 40u);
  const Case cases[] = {
      {"Tester", GSI_NEW_GAME, "Tester"},
      {forty, GSI_LOAD, forty.substr(0, 31)},
      {"", GSI_QUIT, "New Player"},  // nothing typed: the name stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StartSetup(16);
    ASSERT_EQ(InitGameStartBG(), 1);
    std::snprintf(playerName, sizeof playerName, "%s", "New Player");
    std::string shownOnOpening;
    input->AfterPolls(1, [&] {
      const SMenuItem* name = FindSMenuItemID(GameStartMenu(), GSI_NAME);
      shownOnOpening = name != nullptr && name->itemText != nullptr ? name->itemText : "";
    });
    // A key a poll, as a hand types.
    for (size_t i = 0; i < c.typed.size(); ++i) {
      input->AfterPolls(2 + static_cast<int>(i), [this, ch = c.typed.substr(i, 1)] { input->Type(ch); });
    }
    input->AfterPolls(static_cast<int>(c.typed.size()) + 6, ClickOnMenu(c.clicked));
    Watchdog();
    EXPECT_EQ(RunGameStartDialog(), c.clicked);
    EXPECT_EQ(shownOnOpening, "New Player");
    EXPECT_EQ(std::string(playerName), c.expected);
    EXPECT_LT(std::strlen(playerName), sizeof playerName);
    EXPECT_EQ(GameStartMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
    TearDown();
    SetUp();
  }
}

// A name that fills its whole array without a terminator (a damaged profile) is shown as far as
// the array goes, and comes back terminated.
TEST_F(StartMenuTest, ANameWithoutItsTerminatorIsReadNoFurtherThanItsArray) {
  StartSetup(16);
  std::memset(playerName, 'x', sizeof playerName);
  ASSERT_EQ(InitGameStart(), 1);
  EXPECT_EQ(std::string(FindSMenuItemID(GameStartMenu(), GSI_NAME)->itemText), std::string(sizeof playerName, 'x'));
  input->AfterPolls(1, ClickOnMenu(GSI_NEW_GAME));
  int answer = 0;
  for (int i = 0; i < 8 && answer == 0; ++i) answer = CheckGameStart();
  EXPECT_EQ(answer, GSI_NEW_GAME);
  EXPECT_EQ(std::string(playerName), std::string(sizeof playerName - 1, 'x'));
}

// The start menu's own labels, and the buttons every answer of the setup steps needs.
TEST_F(StartMenuTest, TheMenuLabelsItsOwnButtonsAndOffersEveryChoice) {
  StartSetup(16);
  ASSERT_EQ(InitGameStart(), 1);
  SMenu* menu = GameStartMenu();
  EXPECT_STREQ(FindSMenuItemID(menu, GSI_SINGLE_DEMO)->itemText, "Single Player Game");
  EXPECT_STREQ(FindSMenuItemID(menu, GSI_MULTI_DEMO)->itemText, "Multi-player Game");
  EXPECT_STREQ(FindSMenuItemID(menu, GSI_WEB_SITE)->itemText, "Visit Halvoren Web Site");
  for (int32_t id = GSI_NAME; id <= GSI_QUIT; ++id) {
    const SMenuItem* item = FindSMenuItemID(menu, id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->type, id == GSI_NAME ? SM_TEXTBOX : SM_BUTTON) << id;
    const RECT r = ItemRect(menu, id);
    EXPECT_TRUE(r.left >= kGameStartRect.left && r.right <= kGameStartRect.right && r.top >= kGameStartRect.top &&
                r.bottom <= kGameStartRect.bottom)
        << id;
    if (id != GSI_NAME) {
      EXPECT_TRUE(item->itemText != nullptr && item->itemText[0] != 0) << id;
    }
  }
  CloseGameStart();
}

// The stack: background (42) over nothing, the menu (41) over it, the strip over it again. Each
// close gives back the number below, and what the screen then shows is the background alone,
// drawn through the dispatch of the number current again.
TEST_F(StartMenuTest, ClosingGivesBackTheScreenBelowAndTheBackgroundRedraws) {
  StartSetup(16);
  ASSERT_EQ(InitGameStartBG(), 1);
  EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
  DrawGameStartBG();
  const uint64_t backgroundAlone = Hash();

  ASSERT_EQ(InitGameStart(), 1);
  EXPECT_EQ(curDialog, DLG_GAMESTART);
  EXPECT_NE(GameStartBGMenu()->info & SM_INFO_DISABLED, 0) << "the background is disabled under the menu";
  DrawGameStart();
  EXPECT_NE(Hash(), backgroundAlone);
  CloseGameStart();
  EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
  EXPECT_EQ(GameStartBGMenu()->info & SM_INFO_DISABLED, 0);
  EXPECT_EQ(Hash(), backgroundAlone);

  for (int mode : {DLG_GAMESTART_NEW, DLG_GAMESTART_MAP, DLG_GAMESTART_LOAD, DLG_GAMESTART_SCENARIOTYPE}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(InitGameStartSub(mode), 1);
    EXPECT_EQ(curDialog, mode);
    DrawInterfaceDialog();
    EXPECT_NE(Hash(), backgroundAlone);
    CloseGameStartSub();
    EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
    EXPECT_EQ(Hash(), backgroundAlone);
  }
  // A second open of a screen already up is refused and keeps the stack.
  EXPECT_EQ(InitGameStartBG(), 0);
  EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
  CloseGameStartBG();
  EXPECT_EQ(curDialog, DLG_NONE);
  EXPECT_EQ(GameStartBGMenu(), nullptr);
}

// Without the templates nothing opens and nothing changes: the menu answers quit (12), the strip
// 17, the background 0. A number that is no sub-menu mode opens nothing either.
TEST_F(StartMenuTest, MissingTemplatesAnswerQuitAndLeave) {
  StartSetup(16, /*withLibrary=*/false);
  std::snprintf(playerName, sizeof playerName, "%s", "Kept");
  EXPECT_EQ(RunGameStartDialog(), GSI_QUIT);
  for (int mode : {DLG_GAMESTART_NEW, DLG_GAMESTART_MAP, DLG_GAMESTART_LOAD, DLG_GAMESTART_SCENARIOTYPE})
    EXPECT_EQ(RunGameStartSubDialog(mode), kGameStartSubLeave);
  EXPECT_EQ(InitGameStartBG(), 0);
  EXPECT_EQ(curDialog, DLG_NONE);
  EXPECT_STREQ(playerName, "Kept");
  TearDown();
  SetUp();
  StartSetup(16);
  EXPECT_EQ(RunGameStartSubDialog(DLG_GAME_SETUP), kGameStartSubLeave);
  EXPECT_EQ(curDialog, DLG_NONE);
}

// A session that ends under the menu closes it with the failure answer and the name untouched.
TEST_F(StartMenuTest, TheMenuGivesUpWhenTheSessionEnds) {
  StartSetup(16);
  std::snprintf(playerName, sizeof playerName, "%s", "Kept");
  input->AfterPolls(2, [this] { input->Type("Other"); });
  input->AfterPolls(4, [] { sessionDone = 1; });
  EXPECT_EQ(RunGameStartDialog(), GSI_QUIT);
  EXPECT_STREQ(playerName, "Kept");
  EXPECT_EQ(curDialog, DLG_NONE);
}

// The background with the start menu, and with mode 44's strip, drawn into the play port and
// copied to the screen at 8 bits (under the setup palette the game installs) and 16 bits. A wrong
// hash leaves the screen as a PNG.
TEST_F(StartMenuTest, StartMenuAndNewGameStripLookAsStored) {
  struct Case {
    int depth;
    const char* label;
    bool strip;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "start-8", false, 0x478108982197ee23ull},
      {16, "start-16", false, 0xdeea8b0ab95aae43ull},
      {8, "new-game-8", true, 0x4958173708866752ull},
      {16, "new-game-16", true, 0xbec0a9586238a16eull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartSetup(c.depth);
    if (c.depth == 8) {
      ASSERT_NO_FATAL_FAILURE(start_menu_palette::InstallSetupPalette(palette, window));
    }
    std::snprintf(playerName, sizeof playerName, "%s", "New Player");
    ASSERT_EQ(InitGameStartBG(), 1);
    DrawGameStartBG();
    if (c.strip) {
      ASSERT_EQ(InitGameStartSub(DLG_GAMESTART_NEW), 1);
    } else {
      ASSERT_EQ(InitGameStart(), 1);
    }
    DrawInterfaceDialog();
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

// At 8 bits nothing puts the background's own palette on the screen: it shows through the setup
// palette the game installed. Every entry its picture uses has the same colour in both, so the
// title screen looks alike at either depth.
TEST_F(StartMenuTest, TheBackgroundIsDrawnInTheSetupPalettesColours) {
  StartSetup(8);
  ASSERT_EQ(InitGameStartBG(), 1);
  const SMenuItem* item = FindSMenuItemID(GameStartBGMenu(), 1);
  ASSERT_NE(item, nullptr);
  const auto* pict = static_cast<const Offport*>(item->itemArt);
  ASSERT_NE(pict, nullptr);
  ASSERT_EQ(pict->depth, 8);
  ASSERT_EQ(pict->width, 640);
  ASSERT_EQ(pict->height, 480);
  bool used[256] = {};
  for (int y = 0; y < pict->height; ++y)
    for (int x = 0; x < pict->width; ++x) used[pict->base[static_cast<size_t>(y) * pict->rowBytes + x]] = true;
  MPHandle own = KvLibMemHandle(
      GetKvLibDataHandleEx(nullptr, KVLibCode('P', 'A', 'L', 'T'), KVLibCode('D', '0', '0', '9'), 0, 0));
  ASSERT_NE(own, nullptr);
  KVRGB entries[256];
  ASSERT_EQ(ReadKVPaletteEntries(own, entries), 256);
  int count = 0;
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    ++count;
    const PLANET_RGBQUAD setup = planetsPal[static_cast<size_t>(i)];
    EXPECT_TRUE(entries[i].red == setup.rgbRed && entries[i].green == setup.rgbGreen && entries[i].blue == setup.rgbBlue)
        << "entry " << i << " is " << int{entries[i].red} << "," << int{entries[i].green} << "," << int{entries[i].blue}
        << " in the picture's palette, " << int{setup.rgbRed} << "," << int{setup.rgbGreen} << "," << int{setup.rgbBlue}
        << " in the setup palette";
  }
  EXPECT_GT(count, 20) << "a picture of a few colours is no title screen";
}

}  // namespace start_menu_test
