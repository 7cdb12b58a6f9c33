// The event-log screen on the null display with the stand-in library's "D905", over the 4 by 4
// fixture planet: which queue and buttons it opens on (battles, none, the end of the game), the
// list's rows, the turn label, a battle site clicked and replayed over the log, closing (the
// research tree once a turn, the world map's hot spot), the map's scale and the smallest items,
// the advisor's film and still, a quick click, a missing template, and the screen hashed at
// both depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/command_line.h"
#include "engine/game/debug_aids.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/game/startup.h"
#include "engine/military/battle_records.h"
#include "engine/military/combat_phase.h"
#include "engine/world/map.h"
#include "engine/world/world_generation.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/path_translation.h"
#include "presentation/combat_view.h"
#include "presentation/game_drawing.h"
#include "presentation/headfilm/head_caches.h"
#include "presentation/headfilm/head_dictionary.h"
#include "presentation/headfilm/head_film.h"
#include "presentation/headfilm/head_presenter.h"
#include "presentation/play_window.h"
#include "presentation/turn_phase.h"
#include "presentation/window_hooks.h"
#include "screens/event_log.h"
#include "screens/event_log_screen.h"
#include "screens/help_tree.h"
#include "screens/landing_fixture.h"
#include "screens/message_box_fixture.h"
#include "screens/research_tree.h"
#include "screens/screens_services.h"
#include "support/game_state_reset.h"
#include "support/head_film_stand_in.h"
#include "support/state_image.h"
#include "support/temp_folder.h"

namespace event_log_screen_test {

using screen_fixture::ScreenTest;
using namespace landing_fixture;

// Log entries of the queues: 0 battles, 1 the game's course, 2 colonies, 4 production, 5 goods.
struct Entry {
  EVENT_LIST code;
  const char* text;
};
constexpr Entry kBattle = {E_WE_FIGHT, "Our troops fought in Plains 6."};
constexpr Entry kHungry = {E_NEED_FOOD, "Forest 3 is starving."};
constexpr Entry kBuilt = {E_BUILD_DONE, "A farm was finished in Plains 6."};
constexpr Entry kQueueEmpty = {E_TQ_EMPTY, "Research waits for your choice."};
constexpr Entry kShipped = {E_SHIPMENT, "Wood has just been shipped from Alpha to Beta."};
constexpr Entry kWon = {E_WE_WON, "The planet is ours."};
constexpr Entry kPlague = {E_PLAGUE, "Plague in Swamp 7."};

bool Disabled(SMenu* menu, int id) { return (FindSMenuItemID(menu, id)->flags & SM_FLAG_DISABLED) != 0; }
bool Checked(SMenu* menu, int id) { return (FindSMenuItemID(menu, id)->flags & SM_FLAG_CHECKED) != 0; }
bool Shown(SMenu* menu, int id) { return FindSMenuItemID(menu, id)->visible >= 1; }
RECT Rect(SMenu* menu, int id) {
  RECT r{};
  GetSMenuItemGlobalRect(FindSMenuItemID(menu, id), &r);
  return r;
}
std::string Text(SMenu* menu, int id) {
  const SMenuItem* item = FindSMenuItemID(menu, id);
  return item->itemText != nullptr ? item->itemText : "";
}
std::vector<std::string> Rows(SMenu* menu) {
  std::vector<std::string> rows;
  const int n = SendSMenuItemMessage(menu, ELOG_LIST, SM_BY_ID, SMM_SUB_COUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char text[1024] = {};
    SendSMenuItemMessage(menu, ELOG_LIST, SM_BY_ID, SMM_SUB_GET_TEXT, i, reinterpret_cast<intptr_t>(text));
    rows.emplace_back(text);
  }
  return rows;
}
// The queue buttons enabled, by queue.
std::vector<int> EnabledQueues(SMenu* menu) {
  std::vector<int> queues;
  for (int q = 0; q < 6; ++q) {
    if (!Disabled(menu, ELOG_FILTER_FIRST + q)) queues.push_back(q);
  }
  return queues;
}

class EventLogScreenTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseViewCombat();
    CloseEventLog();
    windowHooks = WindowHooks{};
    ForgetPicture();
    DestroyWinGSurface(kPlaySurface);
    ScreenTest::TearDown();
    ResetGameState();
  }

  // The display with the play surface, the fixture planet, a human Human in seat 0 against a
  // computer, turn 7, the world map's hot spot active, an empty log.
  void Begin(int depth) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport), 1);
    BuildGridWorld();
    SetSeats({0, 1}, 0, 0);
    player[0].race = HUMAN;
    player[1].race = MAUG;
    gameTurn = 7;
    curDialog = DLG_NONE;
    hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320};
    // The combat view's opening over a settlement is the settlement view's: noted, not drawn.
    windowHooks.initCombatView = [this](int, int, int t, int) { viewOpenedOn = t; };
    DoClearEventLog();
  }

  static void Log(const Entry& e) { ASSERT_GE(SaveEventText(e.text, e.code, static_cast<int>(std::strlen(e.text))), 0); }

  // A battle of the local seat (defending) kept in territory t.
  static BATTLE* KeepBattle(int slot, int t, int def = 0, int inv = 1) {
    BATTLE& b = g_aBattles[slot];
    b.pTerr = &territory[t];
    b.idDef = static_cast<int16_t>(def);
    b.idInv = static_cast<int16_t>(inv);
    b.participants = static_cast<uint8_t>((1u << def) | (1u << inv));
    g_battleKept[slot] = 1;
    return &b;
  }

  // A click in the middle of r, with polls of the log between the steps.
  void ClickAt(const RECT& r) { input->ClickPolled(r, CheckInterfaceDialog); }

  int viewOpenedOn = 0;
};

// The queue and buttons the screen opens on: without battles the first queue that has entries,
// pressed, the map button greyed; with battles queue 0 on the map; at the end of the game queue
// 1, with queue 0's button only when there were battles. The list holds the queue's texts in
// log order, and the turn is labelled.
TEST_F(EventLogScreenTest, ItOpensOnTheQueueTheTurnCallsFor) {
  struct Case {
    const char* what;
    std::vector<Entry> log;
    int filter;  // -1: none pressed (the list of queue 0 shows)
    std::vector<int> enabled;
    bool map;
    bool mapButton;
    std::vector<std::string> rows;  // when the list shows
  };
  const Case cases[] = {
      {"no battles", {kBuilt, kHungry, kShipped, kQueueEmpty, kHungry}, 2, {2, 4, 5}, false, false,
       {kHungry.text, kHungry.text}},
      {"battles", {kHungry, kBattle, kPlague}, 0, {0, 1, 2}, true, true, {}},
      {"game end with battles", {kBattle, kWon, kPlague}, 1, {0, 1}, false, false, {kWon.text, kPlague.text}},
      {"game end without", {kHungry, kPlague, kWon}, 1, {1}, false, false, {kPlague.text, kWon.text}},
      // Nothing to press: queue 0's list, empty, with the map button that serves queue 0.
      {"an empty log", {}, -1, {}, false, true, {}},
  };
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  // The research tree was seen this turn: closing the log opens nothing over the screen below.
  techTreeOpenedThisTurn = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoClearEventLog();
    for (const Entry& e : c.log) ASSERT_NO_FATAL_FAILURE(Log(e));
    ASSERT_EQ(InitEventLog(), 1);
    SMenu* menu = EventLogMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(curDialog, DLG_EVENT_LOG);
    EXPECT_EQ(inEventLog, 1);
    EXPECT_EQ(currFilter, std::max(c.filter, 0));
    EXPECT_EQ(EnabledQueues(menu), c.enabled);
    for (int q = 0; q < 6; ++q) EXPECT_EQ(Checked(menu, ELOG_FILTER_FIRST + q), q == c.filter) << q;
    EXPECT_EQ(Shown(menu, ELOG_MAP), c.map);
    EXPECT_EQ(Shown(menu, ELOG_LIST), !c.map);
    EXPECT_EQ(!Disabled(menu, ELOG_MAP_BUTTON), c.mapButton);
    if (!c.map) {
      EXPECT_EQ(Rows(menu), c.rows);
    }
    EXPECT_EQ(Text(menu, ELOG_TURN), "TURN:  7");
    CloseEventLog();
    EXPECT_EQ(curDialog, DLG_NONE);
    EXPECT_EQ(inEventLog, 0);
  }
}

// Without "D905" the screen does not open and nothing of the screen below changes.
TEST_F(EventLogScreenTest, WithoutItsTemplateNothingOpens) {
  ASSERT_NO_FATAL_FAILURE(Start(16, /*withLibrary=*/false));
  curDialog = DLG_WORLD;
  hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320};
  DoClearEventLog();
  ASSERT_NO_FATAL_FAILURE(Log(kBattle));
  EXPECT_EQ(InitEventLog(), 0);
  EXPECT_EQ(EventLogMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_WORLD);
  EXPECT_EQ(inEventLog, 0);
  EXPECT_EQ(hotSpot[kMapHotSpot].active, 1);
  EXPECT_EQ(CheckEventLog(), 0);
  curDialog = DLG_NONE;
}

// The buttons switch queues; the map button turns queue 0 between map and list, and marks the
// battles for the player.
TEST_F(EventLogScreenTest, TheButtonsSwitchQueuesAndTheBattleQueueBetweenMapAndList) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  for (const Entry& e : {kBattle, kHungry, kBuilt, kBattle}) ASSERT_NO_FATAL_FAILURE(Log(e));
  ASSERT_EQ(InitEventLog(), 1);
  SMenu* menu = EventLogMenu();
  ClickAt(Rect(menu, ELOG_FILTER_FIRST + 4));
  EXPECT_EQ(currFilter, 4);
  EXPECT_EQ(Rows(menu), std::vector<std::string>{kBuilt.text});
  EXPECT_TRUE(Disabled(menu, ELOG_MAP_BUTTON));
  ClickAt(Rect(menu, ELOG_FILTER_FIRST));
  EXPECT_EQ(currFilter, 0);
  EXPECT_TRUE(Shown(menu, ELOG_MAP));
  EXPECT_EQ(showingBattles, 0);
  ClickAt(Rect(menu, ELOG_MAP_BUTTON));
  EXPECT_EQ(displayBattleMap, 0);
  EXPECT_EQ(showingBattles, 1);
  EXPECT_FALSE(Shown(menu, ELOG_MAP));
  EXPECT_EQ(Rows(menu), (std::vector<std::string>{kBattle.text, kBattle.text}));
  ClickAt(Rect(menu, ELOG_MAP_BUTTON));
  EXPECT_EQ(displayBattleMap, 1);
  EXPECT_TRUE(Shown(menu, ELOG_MAP));
  // Help opens the browser at the event log's page, over the log, which is current again after.
  input->AfterPolls(1, [] { sessionDone = 1; });
  ClickAt(Rect(menu, ELOG_HELP));
  sessionDone = 0;
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, &helpCategories[kHelpEventLog]);
  EXPECT_EQ(curDialog, DLG_EVENT_LOG);
  ClickAt(Rect(menu, ELOG_CLOSE));
  EXPECT_EQ(EventLogMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_NONE);
}

// A click on a battle site replays its battle in the combat view over the log; closing the view
// gives the log back, current and enabled. A click where the local seat did not fight starts
// nothing.
TEST_F(EventLogScreenTest, ABattleSiteClickedIsReplayedAndClosingReturnsToTheLog) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  ClearBattlePools();
  BATTLE* ours = KeepBattle(2, 7);
  KeepBattle(4, 11, 1, 2);  // others fought in 11
  ASSERT_NO_FATAL_FAILURE(Log(kBattle));
  ASSERT_EQ(InitEventLog(), 1);
  SMenu* menu = EventLogMenu();
  ASSERT_TRUE(Shown(menu, ELOG_MAP));
  EXPECT_EQ(territory[7].flags & 0x4, 0);
  EXPECT_NE(territory[11].flags & 0x4, 0);
  EXPECT_NE(territory[6].flags & 0x4, 0);
  // The reveal-all switch marks the other seats' battles as well.
  debugVar2 = 1;
  MarkBattleSites();
  EXPECT_EQ(territory[11].flags & 0x4, 0);
  EXPECT_NE(territory[6].flags & 0x4, 0);
  debugVar2 = 0;
  MarkBattleSites();
  EXPECT_NE(territory[11].flags & 0x4, 0);
  const SatelliteScale s = EventLogMapScale();
  ASSERT_GT(s.size, 0);
  // The middle tile of territory r (row, column of the 4 by 4 grid) on the map.
  const auto site = [&](int t) {
    const RECT map = Rect(menu, ELOG_MAP);
    const int tx = ((t - 1) % 4) * kSide + 2, ty = ((t - 1) / 4) * kSide + 2;
    const int x = map.left + SatelliteAxisOrigin(tx, s.size, s.extras) + s.size / 2;
    const int y = map.top + SatelliteAxisOrigin(ty, s.size, s.rowExtras) + s.size / 2;
    return RECT{x, y, x + 1, y + 1};
  };
  ClickAt(site(11));
  ClickAt(site(6));
  EXPECT_EQ(curDialog, DLG_EVENT_LOG);
  EXPECT_EQ(battleSite, 0);
  EXPECT_EQ(IsViewCombatOpen(), false);

  ClickAt(site(7));
  EXPECT_EQ(battleSite, 7);
  EXPECT_NE(territory[7].flags & 0x2, 0);
  ASSERT_EQ(curDialog, DLG_COMBAT);
  EXPECT_EQ(activeBattle, ours);
  EXPECT_EQ(isCombatReplay, 1);
  EXPECT_EQ(viewOpenedOn, 7);
  EXPECT_EQ(showingBattles, 1);
  EXPECT_NE(EventLogMenu()->info & SM_INFO_DISABLED, 0) << "the log waits under the view";
  CloseViewCombat();
  EXPECT_EQ(curDialog, DLG_EVENT_LOG);
  EXPECT_EQ(EventLogMenu(), menu);
  EXPECT_EQ(EventLogMenu()->info & SM_INFO_DISABLED, 0);
  EXPECT_EQ(isCombatReplay, 0);
  // A report while the view is the current screen starts nothing more.
  ASSERT_EQ(InitViewCombat(ours), 1);
  CombatReport(ours);
  EXPECT_EQ(isCombatReplay, 0);
}

// The battle map marks the territories for its own display only: opening the log on its map,
// polls, a battle site replayed and closed, and closing the log leave the game as it was.
TEST_F(EventLogScreenTest, TheBattleMapsMarksGoWithTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  ClearBattlePools();
  KeepBattle(2, 7);
  ASSERT_NO_FATAL_FAILURE(Log(kBattle));
  const StateImage before = TakeStateImage();
  const uint32_t localGenerator = LocalRandState();
  ASSERT_EQ(InitEventLog(), 1);
  SMenu* menu = EventLogMenu();
  ASSERT_TRUE(Shown(menu, ELOG_MAP));
  ASSERT_NE(territory[6].flags & 0x4, 0) << "a site without a battle is marked while the map shows";
  for (int i = 0; i < 100; ++i) CheckInterfaceDialog();
  const SatelliteScale s = EventLogMapScale();
  ASSERT_GT(s.size, 0);
  const RECT map = Rect(menu, ELOG_MAP);
  const int x = map.left + SatelliteAxisOrigin(2 * kSide + 2, s.size, s.extras) + s.size / 2;
  const int y = map.top + SatelliteAxisOrigin(kSide + 2, s.size, s.rowExtras) + s.size / 2;
  ClickAt(RECT{x, y, x + 1, y + 1});  // territory 7, the battle's
  ASSERT_NE(territory[7].flags & 0x2, 0);
  ASSERT_EQ(curDialog, DLG_COMBAT);
  CloseViewCombat();
  ClickAt(Rect(EventLogMenu(), ELOG_CLOSE));
  ASSERT_EQ(EventLogMenu(), nullptr);
  LocalSrand(localGenerator);
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

// A quick click: its press and release reach the mouse buffer before the poll that sees the
// press (the play window polls only on its messages, and the poll pumps both): it acts at once.
// So does Close's key.
TEST_F(EventLogScreenTest, AQuickClickActsInThePollThatSeesIt) {
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key ? "key" : "click");
    ASSERT_NO_FATAL_FAILURE(Begin(16));
    ASSERT_NO_FATAL_FAILURE(Log(kHungry));
    ASSERT_EQ(InitEventLog(), 1);
    const RECT r = Rect(EventLogMenu(), ELOG_CLOSE);
    input->MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    CheckInterfaceDialog();
    if (key) {
      input->Key(plat::VK_ESCAPE);
    } else {
      input->Press();
      input->Release();
    }
    EXPECT_EQ(CheckInterfaceDialog(), 1);
    EXPECT_EQ(EventLogMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_NONE);
    TearDown();
    SetUp();
  }
}

// Closing gives the world map its hot spot back; a turn whose log asks for research opens the
// research tree at the first closing only, even when the log is opened again.
TEST_F(EventLogScreenTest, ClosingOpensTheResearchTreeOnceATurnAndRestoresTheWorldMap) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  // The tree, when the closing opened it, is counted and closed again.
  int treeOpenings = 0;
  const auto closeTree = [&treeOpenings] {
    if (TechTreeMenu() == nullptr) return;
    EXPECT_EQ(curDialog, DLG_TECH_TREE);
    ++treeOpenings;
    CloseTechTree();
  };
  // Without a research event nothing opens.
  ASSERT_NO_FATAL_FAILURE(Log(kHungry));
  ASSERT_EQ(InitEventLog(), 1);
  EXPECT_EQ(hotSpot[kMapHotSpot].active, 0);
  CloseEventLog();
  closeTree();
  EXPECT_EQ(hotSpot[kMapHotSpot].active, 1);
  EXPECT_EQ(treeOpenings, 0);

  ASSERT_NO_FATAL_FAILURE(Log(kQueueEmpty));
  techTreeOpenedThisTurn = 0;
  for (int opening = 0; opening < 2; ++opening) {
    ASSERT_EQ(InitEventLog(), 1);
    ClickAt(Rect(EventLogMenu(), ELOG_CLOSE));
    ASSERT_EQ(EventLogMenu(), nullptr);
    closeTree();
    EXPECT_EQ(treeOpenings, 1) << "opening " << opening;
  }
  // A world map that took no clicks before keeps taking none.
  hotSpot[kMapHotSpot].active = 0;
  ASSERT_EQ(InitEventLog(), 1);
  CloseEventLog();
  EXPECT_EQ(hotSpot[kMapHotSpot].active, 0);
}

// The map's scale is the smaller whole number of pixels per tile across and down; an item with
// fewer pixels than the world has tiles shows no map (no picture, no division by its scale) and
// takes no clicks.
TEST_F(EventLogScreenTest, TheMapScalesByWholePixelsAndAnItemTooSmallShowsNoMap) {
  struct Case {
    int itemW, itemH, worldW, worldH;
    int size;
  };
  const Case cases[] = {
      {200, 150, 40, 30, 5},
      {340, 340, 20, 20, 17},
      {392, 340, 40, 40, 8},
      {39, 300, 40, 30, 0},
      {200, 29, 40, 30, 0},
  };
  ASSERT_NO_FATAL_FAILURE(Begin(8));
  ClearBattlePools();
  KeepBattle(0, 1);
  ASSERT_NO_FATAL_FAILURE(Log(kBattle));
  ASSERT_EQ(InitEventLog(), 1);
  SMenu* menu = EventLogMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.itemW) + "x" + std::to_string(c.itemH));
    world.w = c.worldW;
    world.h = c.worldH;
    const RECT r{258, 56, 258 + c.itemW, 56 + c.itemH};
    SendSMenuItemMessage(menu, ELOG_MAP, SM_BY_ID, SMM_SET_RECT, 0, reinterpret_cast<intptr_t>(&r));
    SendSMenuItemMessage(menu, ELOG_MAP, SM_BY_ID, SMM_INIT, 0, 0);
    EXPECT_EQ(EventLogMapScale().size, c.size);
    EXPECT_EQ(EventLogMapPictureBytes(), c.size > 0 ? c.itemW * c.itemH : 0);
    InvalidateEventLog();
    DrawEventLog();
    // Territory 1, in the map's corner, holds a battle: a map replays it, no map starts nothing.
    ClickAt(RECT{259, 57, 260, 58});
    EXPECT_EQ(curDialog, c.size > 0 ? DLG_COMBAT : DLG_EVENT_LOG);
    CloseViewCombat();
    ASSERT_EQ(curDialog, DLG_EVENT_LOG);
  }
}

// The advisor: a row whose entry has a film plays it at (16, 83); a row without one shows the
// local race's still there.
class EventLogFilmTest : public EventLogScreenTest {
 protected:
  void TearDown() override {
    CloseEventLog();
    delete pHeadMainCache;
    pHeadMainCache = nullptr;
    EventLogScreenTest::TearDown();
  }
  // The CD with one film of two frames (blue, then red) under the name `film` of the human
  // advisor, and its subtitle.
  void MakeFilm(const std::string& film) {
    plat::SetGameDataFolder(data.path());
    head_film_stand_in::WriteHumanFilm(data / "KESTRANE/", film);
    const HeadDictionaryImages dict = BuildHeadDictionary({{film, {'S', 'a', 'y', 0}}});
    head_film_stand_in::WriteStandInFile("chat.HDX", dict.index);
    head_film_stand_in::WriteStandInFile("chat.HDD", dict.data);
    ASSERT_EQ(OpenHeadDictionary("chat"), 1);
    ASSERT_TRUE(head_film_stand_in::UseStandInCd());
    videoOn = soundOn = subTitlesOn = 1;
  }
  TempFolder data;
};

TEST_F(EventLogFilmTest, ARowWithAFilmPlaysItAndARowWithoutShowsTheStill) {
  ASSERT_NO_FATAL_FAILURE(Begin(16));
  ASSERT_NO_FATAL_FAILURE(Log(kHungry));    // the human advisor's film
  ASSERT_NO_FATAL_FAILURE(Log(kShipped));   // no film
  ASSERT_NO_FATAL_FAILURE(Log(kHungry));
  const char* film = GetEventFilm(0);
  ASSERT_NE(film, nullptr);
  ASSERT_EQ(film[0], 'H');
  ASSERT_EQ(GetEventFilm(1), nullptr);
  ASSERT_NO_FATAL_FAILURE(MakeFilm(film));

  // The first row speaks when the screen opens.
  ASSERT_EQ(InitEventLog(), 1);
  SMenu* menu = EventLogMenu();
  HeadPresenter* p = EventLogPresenter();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->film(), nullptr);
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_EQ(Text(menu, ELOG_SUBTITLE), "Say");
  EXPECT_EQ(PixelRGB(16, 83), 0x0000FFu);
  EXPECT_EQ(PixelRGB(215, 282), 0x0000FFu);
  EXPECT_NE(PixelRGB(15, 83), 0x0000FFu);
  EXPECT_EQ(Rect(menu, ELOG_STILL_FIRST + static_cast<int>(HUMAN)).left, 10000) << "the still makes way";
  // Played out (frame 1 is red), the film is finished by the screen's poll and its last picture
  // stays through a redraw of the whole screen.
  for (int tick = 0; tick < 10 && p->IsPlaying(); ++tick) {
    plat::AdvanceVirtualClock(kFilmFramePeriodMs);
    ServiceHeadFilm();
  }
  ASSERT_FALSE(p->IsPlaying());
  CheckEventLog();
  EXPECT_TRUE(p->filmFinished());
  InvalidateEventLog();
  DrawEventLog();
  EXPECT_EQ(PixelRGB(16, 83), 0xFF0000u);
  EXPECT_EQ(PixelRGB(215, 282), 0xFF0000u);

  // A row without a film: the still in the film's place.
  ClickAt(Rect(menu, ELOG_FILTER_FIRST + 5));
  ASSERT_EQ(currFilter, 5);
  SendSMenuItemMessage(menu, ELOG_LIST, SM_BY_ID, SMM_SUB_SELECT, 0, 0);
  EXPECT_EQ(p->film(), nullptr);
  const RECT still = Rect(menu, ELOG_STILL_FIRST + static_cast<int>(HUMAN));
  EXPECT_EQ(still.left, 16);
  EXPECT_EQ(still.top, 83);
  EXPECT_EQ(still.right, 216);
  EXPECT_EQ(still.bottom, 283);
  EXPECT_EQ(Text(menu, ELOG_SUBTITLE), " ");
}

// The screen over the fixture planet: on the battle map (a battle in territory 7, the site
// chosen) and on queue 1's list, at 8 and 16 bits. A wrong hash leaves the screen as a PNG.
TEST_F(EventLogScreenTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    bool map;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, true, "map-8", 0xc0be42d539d9cb62ull},
      {16, true, "map-16", 0x9fe1726385fb2db1ull},
      {8, false, "queue1-8", 0x8849cbd66c499c16ull},
      {16, false, "queue1-16", 0x5d1b9cc2e02c33b0ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth));
    territory[12].owner = 1;
    territory[7].owner = 0;
    for (int t = 1; t <= 16; ++t) SortTileList(t);
    RealizeWorldPalette();
    ClearBattlePools();
    KeepBattle(0, 7);
    for (const Entry& e : {kBattle, kPlague, kWon}) ASSERT_NO_FATAL_FAILURE(Log(e));
    ASSERT_EQ(InitEventLog(), 1);
    // The end of the game shows queue 1 first: the battles are a button away.
    if (c.map) {
      SetFilter(0);
      territory[7].flags |= 0x2;
    }
    InvalidateEventLog();
    DrawEventLog();
    ExpectHash(c.hash, c.label);
    CloseEventLog();
    TearDown();
    SetUp();
  }
}

}  // namespace event_log_screen_test
