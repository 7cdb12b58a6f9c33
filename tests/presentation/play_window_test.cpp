// The play window on the null backend: the hot-spot table and GetMousePos, the full redraw's
// order, the per-screen tick and edge scrolling, the scroll bars, and mouse input from the
// injected pointer routed to the handlers of the views and screens (recorded through the hook
// table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/economy/labour.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/game/startup_entry.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/territory_names.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx_display_fixture.h"
#include "platform/input.h"
#include "platform/windows.h"
#include "presentation/dialog_drawing.h"
#include "presentation/game_drawing.h"
#include "presentation/main_window.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "presentation/window_hooks.h"
#include "support/fixture_world.h"
#include "support/null_backend_harness.h"
#include "support/temp_folder.h"
#include "window_test_fixture.h"

namespace play_window_test {

// Puts a space before each value, so the result can be joined straight onto a handler's name:
// Args({3, 4}) gives " 3 4", and "setMapScroll" + that reads "setMapScroll 3 4". An empty list
// gives an empty string.
std::string Args(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += " " + std::to_string(v);
  return s;
}

// The main and play windows with every handler of the hook table that these tests watch writing
// a line into `calls`.
class PlayWindowTest : public window_test::GameWindowsTest {
 protected:
  // A fatal failure in the base set-up ends this one too, so the recorders go in only once the
  // windows are known to stand. The order matters: hooks replaced here override whatever the base
  // fixture left in the table.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameWindowsTest::SetUp());
    RecordHooks();
  }
  // The input test hands over the address of a table that lives in its own body. That body has
  // ended by the time this runs, so the address is withdrawn before anything else is torn down.
  void TearDown() override {
    UseScreenTable(nullptr);
    NullBackendTest::TearDown();
  }

  // The parameter types are deduced from the hook itself, so one template serves hooks of
  // different signatures, provided they return nothing and their arguments convert to int. The
  // lambda keeps its own copy of the name and a pointer to the fixture, which must outlive the
  // hook's last call.
  template <typename... A>
  void RecordArgs(std::function<void(A...)>& hook, const std::string& name) {
    hook = [this, name](A... a) { calls.push_back(name + Args({static_cast<int>(a)...})); };
  }
  // The text written into `calls` is what the tests compare, and it is not always the hook's own
  // name: tryToZoomIntoTerritory is written as "zoom" and invalidateSatelliteView as "satellite".
  // A change of a label here has to be repeated in the expected lists below. Tests may replace
  // single hooks afterwards.
  void RecordHooks() {
    Record(windowHooks.drawWorld, "drawWorld");
    Record(windowHooks.draw3DWorld, "draw3DWorld");
    Record(windowHooks.drawSettlement, "drawSettlement");
    Record(windowHooks.birthSettlementSprites, "birthSettlementSprites");
    RecordArgs(windowHooks.initWorldView, "initWorldView");
    Record(windowHooks.init3DWorldView, "init3DWorldView");
    RecordArgs(windowHooks.initSettlementView, "initSettlementView");
    RecordArgs(windowHooks.initSatelliteView, "initSatelliteView");
    RecordArgs(windowHooks.setMapScroll, "setMapScroll");
    RecordArgs(windowHooks.set3DMapScroll, "set3DMapScroll");
    RecordArgs(windowHooks.setSettlementScroll, "setSettlementScroll");
    // This hook returns a value, so RecordArgs does not fit and the line is written by hand. The
    // first number is the direction, 0 left, 1 right, 2 up and 3 down, and the second is the
    // amount, so "scrollMap 3 1" is one step down.
    windowHooks.scrollMap = [this](int d, int a) {
      calls.push_back("scrollMap" + Args({d, a}));
      return 0;
    };
    windowHooks.scrollTech = [this](int d, int a) {
      calls.push_back("scrollTech" + Args({d, a}));
      return 0;
    };
    RecordArgs(windowHooks.centerOnPos, "centerOnPos");
    RecordArgs(windowHooks.activateTerritory, "activateTerritory");
    Record(windowHooks.tryToZoomIntoTerritory, "zoom");
    Record(windowHooks.invalidateSatelliteView, "satellite");
    Record(windowHooks.invalidateProductionIcons, "production");
    Record(windowHooks.invalidateResearchBar, "research");
    Record(windowHooks.invalidateMorale, "morale");
    RecordArgs(windowHooks.mouseDownOnWorldMap, "mouseDownOnWorldMap");
    RecordArgs(windowHooks.mouseDownOnSettlement, "mouseDownOnSettlement");
    RecordArgs(windowHooks.rightMouseDownOnWorldMap, "rightMouseDownOnWorldMap");
    RecordArgs(windowHooks.mouseDblClkOnWorldMap, "mouseDblClkOnWorldMap");
    RecordArgs(windowHooks.mouseDblClkOnSettlement, "mouseDblClkOnSettlement");
    RecordArgs(windowHooks.taxesSetNewTerritory, "taxesSetNewTerritory");
    RecordArgs(windowHooks.buildingMouseDown, "buildingMouseDown");
    RecordArgs(windowHooks.colonyAssistantMouseDown, "colonyAssistantMouseDown");
    RecordArgs(windowHooks.armyMouseDown, "armyMouseDown");
    RecordArgs(windowHooks.processArmyDialogRightClick, "processArmyDialogRightClick");
    // Set by hand because the window handle is left out of the record: the expected lines name the
    // topic and the flag alone.
    windowHooks.showHelp = [this](plat::HWND, int topic, int flag) {
      calls.push_back("showHelp" + Args({topic, flag}));
    };
    Record(windowHooks.dragDropCancel, "dragDropCancel");
    RecordArgs(windowHooks.dragDropEnd, "dragDropEnd");
    Record(windowHooks.updateAutoTurns, "updateAutoTurns");
    Record(windowHooks.updateScreenAnimations, "updateScreenAnimations");
    Record(windowHooks.updateCombatAnimations, "updateCombatAnimations");
    // The member is read at the time of the call, so a test can start or end a drag by assigning
    // `dragging`, without installing the hook again.
    windowHooks.dragDropActive = [this] { return dragging; };
    // The satellite map of these tests: one tile per 10 pixels, and a last column that lies
    // off the planet.
    windowHooks.getSatelliteTile = [](int px, int py, int* tx, int* ty) {
      *tx = px >= 140 ? -1 : px / 10;
      *ty = py / 10;
    };
  }

  // Fills in the place and the active flag and leaves border and helpText as they were. The last
  // two sizes are a width and a height, not a far corner: 200, 200, 50, 50 covers 200 to 249 both
  // ways.
  void SetHotSpot(int i, int x, int y, int w, int h, int active = 1) {
    hotSpot[i].x = x;
    hotSpot[i].y = y;
    hotSpot[i].w = w;
    hotSpot[i].h = h;
    hotSpot[i].active = active;
  }
  // The world map's area as the flat view lays it out, and the satellite map.
  void MapLayout() {
    SetHotSpot(kMapHotSpot, 0, 0, 640, 320);
    SetHotSpot(kSatelliteHotSpot, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize);
  }

  // What the dragDropActive hook answers; 0 means that nothing is being dragged.
  int dragging = 0;
  // Has an effect only in the tick test, which installs a combatPaused hook that returns it.
  int paused = 0;
};

// --- hot spots ---------------------------------------------------------------------------------

TEST_F(PlayWindowTest, GetMousePosAnswersOnTheMapScreensByIndexOrder) {
  // The entries overlap on purpose, so that the result shows both rules at once: inactive entries
  // are passed over, and among the active ones the lowest index is taken.
  SetHotSpot(0, 0, 0, 100, 100);
  SetHotSpot(2, 200, 200, 50, 50, 0);  // inactive, over entry 3
  SetHotSpot(3, 200, 200, 50, 50);
  SetHotSpot(5, 210, 210, 10, 10);  // inside entry 3: the lower index wins
  SetHotSpot(39, 600, 400, 5, 5);
  struct Case {
    int dialog, x, y, index, rx, ry;
  };
  // The point (212, 215) lies in entries 2, 3 and 5. Entry 2 is inactive, so entry 3 answers, with
  // the position measured from its corner: 212 - 200 = 12 and 215 - 200 = 15. Entry 5 would have
  // given 2 and 5. A miss answers -1 and hands the point back unchanged, and so do the last four
  // screens, although (50, 50) lies inside entry 0.
  const std::vector<Case> cases = {
      {DLG_WORLD, 0, 0, 0, 0, 0},
      {DLG_WORLD, 99, 99, 0, 99, 99},
      {DLG_WORLD, 100, 50, -1, 100, 50},  // right edge is outside
      {DLG_SETTLEMENT, 212, 215, 3, 12, 15},
      {DLG_BUILDING, 249, 249, 3, 49, 49},
      {DLG_COLONY_ASSISTANT, 604, 404, 39, 4, 4},
      {DLG_TAXES, 605, 400, -1, 605, 400},
      {DLG_ARMY, 50, 50, 0, 50, 50},
      {DLG_COMBAT, 50, 50, -1, 50, 50},
      {DLG_TECH_TREE, 50, 50, -1, 50, 50},
      {DLG_EVENT_LOG, 50, 50, -1, 50, 50},
      {DLG_MESSAGE, 50, 50, -1, 50, 50},
  };
  for (const Case& c : cases) {
    curDialog = static_cast<DIALOG_TYPE>(c.dialog);
    // No case expects -7, so an output that the call fails to write shows up as a difference, on a
    // miss as well.
    int rx = -7, ry = -7;
    EXPECT_EQ(GetMousePos(c.x, c.y, &rx, &ry), c.index) << c.dialog << " " << c.x << "," << c.y;
    EXPECT_EQ(rx, c.rx) << c.dialog << " " << c.x << "," << c.y;
    EXPECT_EQ(ry, c.ry) << c.dialog << " " << c.x << "," << c.y;
  }
}

TEST_F(PlayWindowTest, HotSpotsStartInactiveWithTheirLabels) {
  for (int i = 0; i < kNumHotSpots; ++i) {
    EXPECT_EQ(hotSpot[i].active, 0) << i;
    EXPECT_EQ(hotSpot[i].border, 1) << i;
    // A missing label ends the test here, with the index of the entry in the message, before the
    // spot checks of single labels below.
    ASSERT_NE(hotSpot[i].helpText, nullptr) << i;
  }
  EXPECT_STREQ(hotSpot[0].helpText, "World Map");
  EXPECT_STREQ(hotSpot[1].helpText, "Satellite Map");
  // The comparison is exact, and the space at the end belongs to the label.
  EXPECT_STREQ(hotSpot[15].helpText, "Unit Row 3 ");
  EXPECT_STREQ(hotSpot[39].helpText, "CA Task24");
}

TEST_F(PlayWindowTest, FullRedrawPlacesTheSatelliteMapExceptOnEventLogAndPortSelection) {
  for (int dialog : {DLG_WORLD, DLG_SETTLEMENT, DLG_BUILDING, DLG_EVENT_LOG, DLG_SELECT_PORT}) {
    // Set afresh for each screen, because a redraw that places the map overwrites these numbers.
    // Without this the event log would be tested on the place the buildings screen had just left,
    // and a map wrongly kept could not be told from one wrongly placed.
    SetHotSpot(kSatelliteHotSpot, 10, 20, 30, 40, 0);  // a screen's own map item
    curDialog = static_cast<DIALOG_TYPE>(dialog);
    RedrawBackWnd();
    const HOTSPOT& s = hotSpot[kSatelliteHotSpot];
    // On the two screens that are left out the entry must come back whole, its inactive flag
    // included, and not just its position.
    const bool placed = dialog != DLG_EVENT_LOG && dialog != DLG_SELECT_PORT;
    EXPECT_EQ(s.active, placed ? 1 : 0) << dialog;
    EXPECT_EQ(s.x, placed ? 486 : 10) << dialog;
    EXPECT_EQ(s.y, placed ? 325 : 20) << dialog;
    EXPECT_EQ(s.w, placed ? 145 : 30) << dialog;
    EXPECT_EQ(s.h, placed ? 145 : 40) << dialog;
  }
}

TEST_F(PlayWindowTest, FullRedrawOfTheWorldMapInOrder) {
  curDialog = DLG_WORLD;
  screenLayout = 0;
  worldMapMode = 0;
  // Two different values, so the expected "setMapScroll 3 4" proves that the redraw sets the
  // scroll position again after it initialises the view, with left and top in the right order.
  scrollLeft = 3;
  scrollTop = 4;
  RedrawBackWnd();
  // The whole list is compared, so an extra call or a changed order fails too. The views are set
  // up before anything is drawn: the drag is cancelled, the map view is initialised and scrolled,
  // the satellite view is initialised, and only then does drawWorld run.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "dragDropCancel", "initWorldView 0", "setMapScroll 3 4",
                       "initSatelliteView 0", "drawWorld", "satellite", "production", "morale",
                       "research"}));
  // The three-dimensional map in the other layout: the panel's icons and bar are not there.
  calls.clear();
  // Both settings change together. The map mode swaps the init and draw calls, and the layout
  // number appears as the 1 in "initSatelliteView 1". The scroll position is still set through
  // setMapScroll with 3 and 4.
  worldMapMode = 1;
  screenLayout = 1;
  RedrawBackWnd();
  EXPECT_EQ(calls, (std::vector<std::string>{"dragDropCancel", "init3DWorldView",
                                             "setMapScroll 3 4", "initSatelliteView 1",
                                             "draw3DWorld", "satellite", "morale"}));
}

TEST_F(PlayWindowTest, FullRedrawOfTheSettlementViewOpensItOnTheActiveSettlement) {
  BuildFixtureWorld();
  activeTerritory = 2;
  const TILE* tile = SettlementMapTile(territory[2]);
  // The tile's column and row are worked out from this pointer below, so a fixture without a
  // settlement has to stop the test here.
  ASSERT_NE(tile, nullptr);
  curDialog = DLG_SETTLEMENT;
  screenLayout = 0;
  RedrawBackWnd();
  ASSERT_FALSE(calls.empty());
  // The entry at index 1 is the view's initialisation, which comes straight after the cancelled
  // drag. Its arguments are the layout, 0, followed by the column and the row of the settlement's
  // tile.
  EXPECT_EQ(calls[1], "initSettlementView 0" + Args({TileColumn(tile), TileRow(tile)}));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "drawSettlement"), calls.end());

  // The combat replay opens on the battle's territory, one tile aside for a battle in the field.
  RecordArgs(windowHooks.initCombatView, "initCombatView");
  // The loop value becomes the hook's third output. With 1 the replay opens on the settlement's
  // own column, with 0 one column to the right; the row stays the same in both.
  for (int inSettlement : {1, 0}) {
    calls.clear();
    // Stands in for the battle being replayed. Territory 2 decides where the view opens, and both
    // 2 and 5 must come through as the last two arguments of initCombatView.
    windowHooks.activeBattle = [inSettlement](int* t, int* battle, int* settled) {
      *t = 2;
      *battle = 5;
      *settled = inSettlement;
      return true;
    };
    curDialog = DLG_COMBAT;
    RedrawBackWnd();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "initCombatView" + Args({TileColumn(tile) + (inSettlement ? 0 : 1),
                                                 TileRow(tile), 2, 5}));
    // The replay is drawn by the settlement view's draw routine, directly after the view is
    // initialised, with no scroll or satellite set-up in between.
    EXPECT_EQ(calls[2], "drawSettlement");
  }
}

TEST_F(PlayWindowTest, ASizeWithoutASurfaceLeavesThePlayWindowUnsetAndUndrawn) {
  // Cleared first, so that the check after the message shows whether handling the size has set it
  // again.
  hWorldMap = 0;
  curDialog = DLG_WORLD;
  // The size message carries the width in the low half of its last argument and the height in the
  // high half, here both 0, which leaves no area to build a surface for.
  plat::SendMessageA(play, plat::WM_SIZE, 0, plat::MAKELPARAM(0, 0));
  EXPECT_EQ(hWorldMap, 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlayWindowTest, MapRedrawDrawsTheViewAndInvalidatesOnlyTheMapArea) {
  Record(windowHooks.dragDropEraseSprite, "erase");
  Record(windowHooks.dragDropRefreshSprite, "refresh");
  // The two strips have different sizes, so the expected rectangle tells which one is taken from
  // the width and which from the height.
  windowHooks.mapScrollState = [] {
    MapScrollState s;
    s.leftScrollSize = 16;
    s.bottomScrollSize = 12;
    return s;
  };
  SetHotSpot(kMapHotSpot, 8, 4, 600, 300);
  worldMapMode = 0;
  struct Case {
    int dialog;
    std::vector<std::string> expected;
    bool invalidates;
  };
  // Three behaviours are covered. Map and settlement screens erase the dragged sprite, draw, put
  // the sprite back and mark the area for painting. The replay draws but neither restores the
  // sprite nor marks anything. The other screens draw no view.
  const std::vector<Case> cases = {
      {DLG_WORLD, {"erase", "drawWorld", "refresh"}, true},
      {DLG_ARMY, {"erase", "drawWorld", "refresh"}, true},
      {DLG_SETTLEMENT, {"erase", "birthSettlementSprites", "drawSettlement", "refresh"}, true},
      {DLG_COMBAT, {"erase", "drawSettlement"}, false},
      {DLG_BUILDING, {"erase", "refresh"}, false},
      {DLG_COLONY_ASSISTANT, {"erase", "refresh"}, false},
      {DLG_EVENT_LOG, {"erase"}, false},
  };
  for (const Case& c : cases) {
    calls.clear();
    curDialog = static_cast<DIALOG_TYPE>(c.dialog);
    // Empties the window's update region, so that what GetUpdateRect reports further down was
    // added by this one redraw and not left over from the case before.
    plat::ValidateRect(play, nullptr);
    RedrawWorldMap();
    EXPECT_EQ(calls, c.expected) << c.dialog;
    plat::RECT r{};
    const bool invalid = plat::GetUpdateRect(play, &r, false);
    EXPECT_EQ(invalid, c.invalidates) << c.dialog;
    if (invalid) {
      EXPECT_EQ(r.left, 8) << c.dialog;
      EXPECT_EQ(r.top, 4) << c.dialog;
      // The scroll bars' strips are not repainted: the area ends at 8 + 600 - 16 = 592 across and
      // 4 + 300 - 12 = 292 down, where the full hot spot would reach 608 and 304.
      EXPECT_EQ(r.right, 8 + 600 - 16) << c.dialog;
      EXPECT_EQ(r.bottom, 4 + 300 - 12) << c.dialog;
    }
  }
}

// --- the tick ----------------------------------------------------------------------------------

struct TickCase {
  // Printed when a case fails, since the same screen appears in several rows that differ only in
  // their flags.
  const char* name;
  int dialog;
  // Copied into the global of the same name; the rows named after the turn phase have it at 1.
  int updateAnims;
  // Copied into the fixture's member, which the dragDropActive hook reports.
  int dragging;
  int paused;
  std::vector<std::string> expected;
};

TEST_F(PlayWindowTest, TickRunsTheCurrentScreensWork) {
  windowHooks.combatPaused = [this] { return paused; };
  // Held at the left edge for the whole table, so a screen that scrolls at the edges shows it as
  // direction 0 with amount 1. The replay and the buildings screen record no scroll from the same
  // position.
  plat::SetCursorPos(0, 200);  // on the left edge
  // Rows for one screen differ in a single flag, which isolates its effect. For the settlement,
  // updateAnims adds updateAutoTurns and updateScreenAnimations, and a drag then takes the second
  // away again. The replay calls updateAutoTurns even with updateAnims at 0, paused or not.
  const std::vector<TickCase> cases = {
      {"world map", DLG_WORLD, 0, 0, 0, {"scrollMap 0 1"}},
      {"world map in the turn phase", DLG_WORLD, 1, 0, 0, {"updateAutoTurns", "scrollMap 0 1"}},
      {"settlement, animations off", DLG_SETTLEMENT, 0, 0, 0, {"scrollMap 0 1"}},
      {"settlement", DLG_SETTLEMENT, 1, 0, 0,
       {"updateAutoTurns", "updateScreenAnimations", "scrollMap 0 1"}},
      {"settlement while dragging", DLG_SETTLEMENT, 1, 1, 0,
       {"updateAutoTurns", "scrollMap 0 1"}},
      {"combat replay", DLG_COMBAT, 0, 0, 0, {"updateCombatAnimations", "updateAutoTurns"}},
      {"combat replay paused", DLG_COMBAT, 0, 0, 1, {"updateAutoTurns"}},
      {"research tree", DLG_TECH_TREE, 0, 0, 0, {"scrollTech 0 1"}},
      {"army screen", DLG_ARMY, 0, 0, 0, {"scrollMap 0 1"}},
      {"research tree in the turn phase", DLG_TECH_TREE, 1, 0, 0,
       {"updateAutoTurns", "scrollTech 0 1"}},
      {"army screen in the turn phase", DLG_ARMY, 1, 0, 0, {"updateAutoTurns", "scrollMap 0 1"}},
      {"buildings screen", DLG_BUILDING, 0, 0, 0, {}},
      {"buildings screen in the turn phase", DLG_BUILDING, 1, 0, 0, {"updateAutoTurns"}},
  };
  for (const TickCase& c : cases) {
    calls.clear();
    curDialog = static_cast<DIALOG_TYPE>(c.dialog);
    updateAnims = c.updateAnims;
    dragging = c.dragging;
    paused = c.paused;
    BackWndTimer();
    EXPECT_EQ(calls, c.expected) << c.name;
  }
  // Nothing while the view switches or a video plays; the main window's tick still runs.
  int serviced = 0;
  windowHooks.serviceVideo = [&] { ++serviced; };
  // The first pass has sprites loading and no video, the second a video and no loading, so each
  // condition is shown to stop the screen's work by itself. The cursor is still at the edge, so a
  // tick that went on would record a scroll.
  for (int stop = 0; stop < 2; ++stop) {
    calls.clear();
    windowHooks.loadingSprites = [stop] { return stop == 0 ? 1 : 0; };
    windowHooks.videoPlaying = [stop] { return stop == 1 ? 1 : 0; };
    curDialog = DLG_WORLD;
    BackWndTimer();
    EXPECT_TRUE(calls.empty()) << stop;
  }
  // One call for each of the two stopped ticks: the video is serviced even when the screen's own
  // work is skipped.
  EXPECT_EQ(serviced, 2);
}

TEST_F(PlayWindowTest, EdgeScrollingAtTheCornerScrollsTwiceInOneTick) {
  struct Case {
    int x, y;
    std::vector<std::string> expected;
  };
  // The outermost pixels count as the edge, 0 and 639 across and 0 and 479 down. A corner touches
  // two edges and gives two scrolls, the sideways one first. The last two cases lie one pixel
  // inside and give none.
  const std::vector<Case> cases = {
      {0, 479, {"scrollMap 0 1", "scrollMap 3 1"}},
      {639, 0, {"scrollMap 1 1", "scrollMap 2 1"}},
      {1, 478, {}},
      {638, 1, {}},
  };
  curDialog = DLG_WORLD;
  // With the main window's timer gone, the scrolls counted below can come only from the play
  // window's timer. A second tick would double the expected lines.
  plat::KillTimer(hMainWnd, kWindowTimerId);
  for (const Case& c : cases) {
    calls.clear();
    plat::InputMouseMove(c.x, c.y);
    PumpInput();
    calls.clear();  // the move itself is no scroll
    // Nothing is left to paint in either window, so the message turns below are not spent on
    // repaints and no drawing calls get into the record.
    plat::ValidateRect(hMainWnd, nullptr);
    plat::ValidateRect(play, nullptr);
    // Moves the time on by one tick's length, so the corner cases must show one scroll per edge
    // and no repeats.
    Step(kWindowTickMs);
    // The tick arrives through the play window's own timer.
    for (int i = 0; i < 4; ++i) CheckMessages();
    EXPECT_EQ(calls, c.expected) << c.x << "," << c.y;
  }
}

// --- scroll bars -------------------------------------------------------------------------------

TEST_F(PlayWindowTest, ScrollBarsScrollByTheirCodes) {
  // The numbers differ from one another, so an expected line shows which field was used: 5 and 4
  // are the page steps, 30 and 20 the full ranges, and the rest are the positions of the other
  // views.
  windowHooks.mapScrollState = [] {
    MapScrollState s;
    s.scrollPageLR = 5;
    s.scrollPageTB = 4;
    s.scrollRight = 30;
    s.scrollBottom = 20;
    s.minScrollX3D = -12;
    s.scroll3DLeft = 7;
    s.scroll3DTop = 8;
    s.settlementLeft = 64;
    s.settlementTop = 32;
    return s;
  };
  // The standard horizontal and vertical scroll messages.
  constexpr uint32_t kH = 0x0114, kV = 0x0115;
  struct Case {
    int dialog;
    int mode3D;
    uint32_t bar;
    plat::WPARAM wParam;
    std::vector<std::string> expected;
  };
  // The low half of wParam is the scroll code, the high half the thumb's position. Codes 0 and 1
  // move one step, 2 and 3 a page, and 6 and 7 the full range, which reaches the end from any
  // position. For the thumb, 4 and 5, the other axis keeps its value: 9 across gives "9 2" on the
  // flat map. On the relief map the position counts from the minimum, so -12 + 9 = -3.
  const std::vector<Case> cases = {
      {DLG_WORLD, 0, kH, 0, {"scrollMap 0 1"}},
      {DLG_WORLD, 0, kV, 1, {"scrollMap 3 1"}},
      {DLG_WORLD, 0, kH, 3, {"scrollMap 1 5"}},
      {DLG_WORLD, 0, kV, 2, {"scrollMap 2 4"}},
      {DLG_WORLD, 0, kH, 6, {"scrollMap 0 30"}},
      {DLG_WORLD, 0, kV, 7, {"scrollMap 3 20"}},
      {DLG_WORLD, 0, kH, 8, {}},  // end of scrolling, and anything past it
      {DLG_WORLD, 0, kH, plat::MAKEWPARAM(5, 9), {"setMapScroll 9 2", "satellite"}},
      {DLG_WORLD, 0, kV, plat::MAKEWPARAM(4, 6), {"setMapScroll 1 6", "satellite"}},
      {DLG_WORLD, 1, kH, plat::MAKEWPARAM(4, 9), {"set3DMapScroll -3 8", "satellite"}},
      {DLG_ARMY, 0, kH, plat::MAKEWPARAM(4, 9), {"setMapScroll 9 2", "satellite"}},
      {DLG_ARMY, 0, kV, plat::MAKEWPARAM(4, 9), {"satellite"}},
      {DLG_SETTLEMENT, 0, kV, plat::MAKEWPARAM(4, 99),
       {"setSettlementScroll 64 99", "birthSettlementSprites", "drawSettlement", "satellite"}},
  };
  // The flat map's starting position, which the thumb cases show on the axis that is not being
  // moved.
  scrollLeft = 1;
  scrollTop = 2;
  for (const Case& c : cases) {
    calls.clear();
    curDialog = static_cast<DIALOG_TYPE>(c.dialog);
    worldMapMode = static_cast<int8_t>(c.mode3D);
    plat::SendMessageA(play, c.bar, c.wParam, 0);
    // The map redraw of the thumb is left out but for the settlement view's own drawing.
    std::vector<std::string> seen;
    for (const std::string& s : calls) {
      if (s != "drawWorld" && s != "draw3DWorld") seen.push_back(s);
    }
    EXPECT_EQ(seen, c.expected) << c.dialog << " " << c.bar << " " << c.wParam;
  }
  // While a screen pumps its own loop the bars still work.
  calls.clear();
  curDialog = DLG_WORLD;
  dontProcessMessages = 1;
  // Code 1 on the horizontal bar is one step to the right, which is still carried out with
  // dontProcessMessages set. The mouse tests below show that presses and moves are not.
  plat::SendMessageA(play, kH, 1, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"scrollMap 1 1"});
}

// --- the mouse ---------------------------------------------------------------------------------

TEST_F(PlayWindowTest, HeldButtonAndMovesRepeatThePressUnlessShiftIsHeld) {
  curDialog = DLG_WORLD;
  MapLayout();
  plat::InputMouseMove(100, 100);
  plat::InputMouseButton(plat::MouseButton::Left, true, 100, 100);
  PumpInput();
  // (Moves waiting together are merged, as the system's queue does: each is taken alone.)
  plat::InputMouseMove(110, 100);
  PumpInput();
  plat::InputMouseMove(120, 105);
  PumpInput();
  // The position appears twice, first in the play window and then relative to the hot spot. The
  // two agree here because the map's entry starts at (0, 0).
  EXPECT_EQ(calls, (std::vector<std::string>{"mouseDownOnWorldMap 100 100 100 100 1",
                                             "mouseDownOnWorldMap 110 100 110 100 1",
                                             "mouseDownOnWorldMap 120 105 120 105 1"}));
  calls.clear();
  // The button is still down from before, so it is the shift key alone that keeps this move from
  // counting as another press.
  plat::InputKey(plat::VK_SHIFT, true);
  plat::InputMouseMove(130, 105);
  PumpInput();
  EXPECT_TRUE(calls.empty());
  plat::InputKey(plat::VK_SHIFT, false);
  plat::InputMouseButton(plat::MouseButton::Left, false, 130, 105);
  plat::InputMouseMove(140, 105);
  PumpInput();
  // The release drops nothing that is not dragged, and a move without the button is no press.
  EXPECT_EQ(calls, std::vector<std::string>{"dragDropEnd 130 105"});
  // While a screen pumps its own loop the play window takes no mouse input.
  calls.clear();
  dontProcessMessages = 1;
  plat::InputMouseButton(plat::MouseButton::Left, true, 140, 105);
  plat::InputMouseMove(150, 105);
  PumpInput();
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlayWindowTest, APressDuringADragDropsIt) {
  curDialog = DLG_WORLD;
  MapLayout();
  // Set before any message, so the press below arrives while a drag is already going on.
  dragging = 1;
  // Returns whether the drag took the move. Here it did, so the move is not passed on as a press
  // on the map, although the button is down and the point lies inside the map's entry.
  windowHooks.dragDropMoveMouse = [this](int x, int y) {
    calls.push_back("dragDropMoveMouse" + Args({x, y}));
    return dragging;
  };
  plat::SendMessageA(play, plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MAKELPARAM(30, 40));
  plat::SendMessageA(play, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(31, 41));
  EXPECT_EQ(calls, (std::vector<std::string>{"dragDropMoveMouse 30 40", "dragDropEnd 31 41"}));
  // The release of the panel button that started a drag leaves it, once.
  calls.clear();
  dragging = 0;
  fDragDropOverride = 1;
  plat::SendMessageA(play, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(32, 42));
  // The first release uses up the flag and is not recorded at all. The second, with the flag back
  // at 0, ends the drag in the ordinary way.
  EXPECT_EQ(fDragDropOverride, 0);
  EXPECT_TRUE(calls.empty());
  plat::SendMessageA(play, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(33, 43));
  EXPECT_EQ(calls, std::vector<std::string>{"dragDropEnd 33 43"});
}

struct ClickCase {
  const char* name;
  int dialog;
  // The window message to send, which selects between press, double click and right press at the
  // same point.
  uint32_t message;
  int x, y;
  std::vector<std::string> expected;
};

TEST_F(PlayWindowTest, ClicksReachTheHandlerOfTheirHotSpotAndScreen) {
  // The satellite cases turn a tile into a territory, so the world has to exist before the first
  // click is sent.
  BuildFixtureWorld();
  MapLayout();
  SetHotSpot(2, 0, 330, 40, 40);     // a task button of the buildings screen
  SetHotSpot(8, 50, 330, 40, 40);    // a colonist row
  SetHotSpot(12, 100, 330, 40, 40);  // takes no click
  SetHotSpot(14, 150, 330, 40, 40);  // a unit row
  SetHotSpot(20, 200, 330, 40, 40);  // a colony assistant task
  const uint32_t down = plat::WM_LBUTTONDOWN, dbl = plat::WM_LBUTTONDBLCLK,
                 right = plat::WM_RBUTTONDOWN;
  // The hook of these tests divides by 10 and drops the rest: 15 becomes column 1 and 25 becomes
  // row 2.
  const int sx = kSatelliteX + 15, sy = kSatelliteY + 25;  // satellite tile (1, 2): territory 1
  // An offset of 140 is where the hook begins to answer -1 for the column. The point is still
  // inside the satellite map's entry, so the click is routed there and then has no tile to act on.
  const int offX = kSatelliteX + 140, offY = kSatelliteY + 25;  // off the planet
  // For the task button at (0, 330), a press at (5, 335) is recorded as the window position, the
  // position within the entry (5, 5), a 1, and the entry's index, 2. The same point is tried on
  // several screens, because the screen decides which handler gets the click, or whether it is
  // dropped.
  const std::vector<ClickCase> cases = {
      {"map on the world map", DLG_WORLD, down, 10, 20, {"mouseDownOnWorldMap 10 20 10 20 1"}},
      {"map in the settlement view", DLG_SETTLEMENT, down, 10, 20,
       {"mouseDownOnSettlement 10 20 10 20 1"}},
      {"map on the army screen", DLG_ARMY, down, 10, 20, {"mouseDownOnWorldMap 10 20 10 20 1"}},
      {"map on the buildings screen", DLG_BUILDING, down, 10, 20, {}},
      {"satellite on the world map", DLG_WORLD, down, sx, sy, {"centerOnPos 1 2"}},
      {"satellite on the taxes screen", DLG_TAXES, down, sx, sy, {"taxesSetNewTerritory 1 2"}},
      {"satellite off the planet", DLG_WORLD, down, offX, offY, {}},
      {"satellite off the planet, taxes", DLG_TAXES, down, offX, offY, {}},
      {"task on the buildings screen", DLG_BUILDING, down, 5, 335,
       {"buildingMouseDown 5 335 5 5 1 2"}},
      {"task on the colony assistant", DLG_COLONY_ASSISTANT, down, 5, 335, {}},
      {"row on the buildings screen", DLG_BUILDING, down, 55, 335,
       {"buildingMouseDown 55 335 5 5 1 8"}},
      {"row on the colony assistant", DLG_COLONY_ASSISTANT, down, 55, 335,
       {"colonyAssistantMouseDown 55 335 5 5 1 8"}},
      {"row 5 takes no click", DLG_BUILDING, down, 105, 335, {}},
      {"unit row", DLG_ARMY, down, 155, 335, {"armyMouseDown 155 335 5 5 1 14"}},
      {"assistant task", DLG_COLONY_ASSISTANT, down, 205, 335,
       {"colonyAssistantMouseDown 205 335 5 5 1 20"}},
      {"assistant task on the buildings screen", DLG_BUILDING, down, 205, 335, {}},
      {"double click on the world map", DLG_WORLD, dbl, 10, 20, {"mouseDblClkOnWorldMap 10 20"}},
      {"double click in the settlement view", DLG_SETTLEMENT, dbl, 10, 20,
       {"mouseDblClkOnSettlement 10 20 1"}},
      {"double click on the satellite", DLG_WORLD, dbl, sx, sy, {"activateTerritory 1 0", "zoom"}},
      {"double click off the planet", DLG_WORLD, dbl, offX, offY, {}},
      {"right click on the world map", DLG_WORLD, right, 10, 20,
       {"rightMouseDownOnWorldMap 10 20 10 20"}},
      {"right click in the settlement view", DLG_SETTLEMENT, right, 10, 20,
       {"mouseDblClkOnSettlement 10 20 0"}},
      {"right click on the map under a screen", DLG_TAXES, right, 10, 20, {"showHelp 9 1"}},
      {"right click on the satellite", DLG_WORLD, right, sx, sy, {"activateTerritory 1 0", "zoom"}},
      {"right click on a unit row", DLG_ARMY, right, 155, 335,
       {"processArmyDialogRightClick 155 335"}},
      {"right click on nothing", DLG_WORLD, right, 300, 450, {}},
  };
  for (const ClickCase& c : cases) {
    calls.clear();
    curDialog = static_cast<DIALOG_TYPE>(c.dialog);
    plat::SendMessageA(play, c.message, plat::MK_LBUTTON, plat::MAKELPARAM(c.x, c.y));
    EXPECT_EQ(calls, c.expected) << c.name;
  }
}

// The world map's own check routine for the test below: how often it polled and what it answers.
int screenPolls = 0;
// 0 leaves the message to the play window; 1 means that the screen has dealt with it.
int screenAnswer = 0;
int WorldScreenCheck() {
  ++screenPolls;
  return screenAnswer;
}

TEST_F(PlayWindowTest, InputReachesTheCurrentScreenFirst) {
  // A local copy with one routine replaced; the other screens keep theirs. It has to stay alive as
  // long as it is in use, which is why TearDown withdraws it.
  ScreenTableArray table = ScreenTable();
  table[DLG_WORLD].routines.check = WorldScreenCheck;
  UseScreenTable(&table);
  curDialog = DLG_WORLD;
  MapLayout();
  screenPolls = 0;
  // One position inside the map's entry serves all the messages, so a press that the screen leaves
  // must end in mouseDownOnWorldMap.
  const plat::LPARAM at = plat::MAKELPARAM(10, 20);
  struct Case {
    const char* name;
    uint32_t message;
    plat::WPARAM wParam;
    int answer;
    int dontProcess;
    int polls;
    std::vector<std::string> expected;
  };
  // The cases come in pairs. The same press or scroll is sent with both answers, to show that the
  // screen is asked once and that its answer alone decides whether the normal handler runs. With
  // dontProcess set, a key does not even reach the check.
  const std::vector<Case> cases = {
      {"key", plat::WM_KEYDOWN, plat::VK_F2, 0, 0, 1, {}},
      {"key while a screen pumps", plat::WM_KEYDOWN, plat::VK_F2, 0, 1, 0, {}},
      {"press the screen leaves", plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, 0, 0, 1,
       {"mouseDownOnWorldMap 10 20 10 20 1"}},
      {"press the screen takes", plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, 1, 0, 1, {}},
      {"release the screen takes", plat::WM_LBUTTONUP, 0, 1, 0, 1, {}},
      {"double click the screen takes", plat::WM_LBUTTONDBLCLK, 0, 1, 0, 1, {}},
      {"right press the screen takes", plat::WM_RBUTTONDOWN, 0, 1, 0, 1, {}},
      {"scroll the screen takes", 0x0114, 1, 1, 0, 1, {}},
      {"scroll the screen leaves", 0x0114, 1, 0, 0, 1, {"scrollMap 1 1"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    screenPolls = 0;
    screenAnswer = c.answer;
    dontProcessMessages = c.dontProcess;
    plat::SendMessageA(play, c.message, c.wParam, at);
    EXPECT_EQ(screenPolls, c.polls) << c.name;
    EXPECT_EQ(calls, c.expected) << c.name;
  }
}

// --- territories -------------------------------------------------------------------------------

TEST_F(PlayWindowTest, SatelliteOpensOnlyASettlementTheLocalSeatSees) {
  BuildFixtureWorld();
  localHumanPlayer = 0;
  screenLayout = 1;
  const TILE* settlement = SettlementMapTile(territory[2]);
  ASSERT_NE(settlement, nullptr);
  // The 1 is the layout set above; the column and the row follow it. Built from the fixture's
  // tile, so the expectation holds wherever the fixture puts the settlement.
  const std::string opened = "initSettlementView 1" +
                             Args({TileColumn(settlement), TileRow(settlement)});
  struct Case {
    int access;
    std::vector<std::string> expected;
  };
  // The limit lies between 2 and 3: an access value of 2 is not enough to open the settlement,
  // while 3 and 4 open it with the same three calls in the same order.
  const std::vector<Case> cases = {
      {3, {opened, "activateTerritory 2 1", "morale"}},
      {4, {opened, "activateTerritory 2 1", "morale"}},
      {2, {}},
  };
  for (const Case& c : cases) {
    calls.clear();
    // Writes the entry of seat 0, the local player chosen above, in the territory's packed list;
    // the other seats' entries stay as they are.
    PACKED_SET(territory[2].whoSees, 0, c.access);
    ChangeSettlementTerritory(TileColumn(settlement), TileRow(settlement));
    EXPECT_EQ(calls, c.expected) << c.access;
  }
  // A tile off the planet, one of no territory and a territory without its settlement tile do
  // nothing.
  calls.clear();
  ChangeSettlementTerritory(-1, 0);
  // Columns run from 0 to MAX_WORLD_SIZE - 1, so together with the -1 above this tries the first
  // column beyond each side.
  ChangeSettlementTerritory(MAX_WORLD_SIZE, 0);
  worldMap[0][0].tNum = TILE_UNASSIGNED;
  ChangeSettlementTerritory(0, 0);
  territory[2].settlementTile = SETTLEMENT_TILE_NONE;
  ChangeSettlementTerritory(TileColumn(settlement), TileRow(settlement));
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlayWindowTest, HoverTextNamesTheTerrainAndOwnerUnderTheSatelliteMap) {
  FixtureWorldOptions options;
  // The first number is the terrain and the second the owner's seat. Territory 1 belongs to seat
  // 0, territory 2 to nobody (-1) and territory 3 to seat 1.
  options.territories = {{1, 0}, {2, -1}, {1, 1}};
  BuildFixtureWorld(options);
  localHumanPlayer = 0;
  player[0].race = 2;
  player[1].race = 5;
  for (int t = 1; t <= 3; ++t) PACKED_SET(territory[t].whoSees, 0, 2);
  // Takes back what the loop gave for territory 3. Its owner is then reported as "Unknown" while
  // its terrain is still named, so access affects the owner's line alone.
  PACKED_SET(territory[3].whoSees, 0, 0);
  MapLayout();
  // Satellite tiles: (1, 0) in territory 1, (6, 0) in 2, (11, 0) in 3.
  auto at = [](int tx) { return plat::POINT{kSatelliteX + tx * 10 + 2, kSatelliteY + 3}; };
  curDialog = DLG_WORLD;
  // The owner appears as the name of its race, not as a seat number: seat 0 plays race 2, hence
  // raceNames[2].
  EXPECT_EQ(BackWndMouseOnWhat(at(1)),
            std::string(terrainTypes[1]) + "\nOwned by: " + raceNames[2]);
  EXPECT_EQ(BackWndMouseOnWhat(at(6)), std::string(terrainTypes[2]) + "\nOwned by: Nobody");
  EXPECT_EQ(BackWndMouseOnWhat(at(11)), std::string(terrainTypes[1]) + "\nOwned by: Unknown");
  curDialog = DLG_SETTLEMENT;
  EXPECT_EQ(BackWndMouseOnWhat(at(6)), std::string(terrainTypes[2]) + "\nOwned by: Nobody");
  // Off the satellite map, off the planet, or on another screen: no text.
  EXPECT_EQ(BackWndMouseOnWhat(plat::POINT{10, 10}), "");
  // An offset of 141 is inside the satellite map's entry, but the hook answers column -1 for it,
  // so this covers a point on the map and off the planet.
  EXPECT_EQ(BackWndMouseOnWhat(plat::POINT{kSatelliteX + 141, kSatelliteY + 3}), "");
  curDialog = DLG_TAXES;
  EXPECT_EQ(BackWndMouseOnWhat(at(1)), "");
}

TEST_F(PlayWindowTest, CountPeopleSumsTheSeatsTerritories) {
  FixtureWorldOptions options;
  // Seat 0 holds territories 1 and 3 with seat 1's territory between them, so a count that stopped
  // at the first foreign territory would come out short.
  options.territories = {{1, 0, 0, 100}, {1, 1, 0, 50}, {1, 0, 0, 30}};
  BuildFixtureWorld(options);
  int happy = 0, sad = 0, happyOne = 0, sadOne = 0;
  CountPeople(0, &happy, &sad);
  int h = 0, s = 0, expectHappy = 0, expectSad = 0;
  // The expected totals are added up from the per-territory function, so the test checks which
  // territories are summed and does not repeat the formula for happy and sad people.
  for (int t : {1, 3}) {
    GetHappySadPeople(&territory[t], &h, &s);
    expectHappy += h;
    expectSad += s;
  }
  EXPECT_EQ(happy, expectHappy);
  EXPECT_EQ(sad, expectSad);
  // Rules out a pass in which both sides are 0 because the fixture holds no people.
  EXPECT_GT(happy + sad, 0);
  CountPeople(1, &happyOne, &sadOne);
  GetHappySadPeople(&territory[2], &h, &s);
  EXPECT_EQ(happyOne, h);
  EXPECT_EQ(sadOne, s);
}

// The map redraw over a real play surface: what the views draw lands in the play surface's port,
// clipped to the map area, and the port that was active comes back.
class PlayWindowSurfaceTest : public GfxDisplayTest {
 protected:
  void SetUp() override {
    GfxDisplayTest::SetUp();
    Start(8);
    SetOffscreenAllocation(8);
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
  }
  void TearDown() override {
    // The surface was built after the base set-up, so it goes before the base tear-down.
    DestroyWinGSurface(kPlaySurface);
    GfxDisplayTest::TearDown();
  }
};

TEST_F(PlayWindowSurfaceTest, MapRedrawDrawsIntoThePlaySurfaceWithinTheMapArea) {
  hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 8, 4, 600, 300, "World Map"};
  windowHooks.mapScrollState = [] {
    MapScrollState s;
    s.leftScrollSize = 16;
    s.bottomScrollSize = 12;
    return s;
  };
  // The port and the clip area are copied at the moment a view draws. The port is put back before
  // RedrawWorldMap returns, so a look at the globals afterwards would not show what the view drew
  // with.
  struct Drawn {
    std::string what;
    Offport* port;
    RECT clip;
  };
  std::vector<Drawn> drawn;
  // Makes a hook that notes its own label. The list is held by reference, so all the hooks made
  // here add to the same one, in the order of their calls.
  auto record = [&](const char* what) {
    return [&drawn, what] { drawn.push_back({what, gpActiveOffport, clipArea}); };
  };
  windowHooks.drawWorld = record("drawWorld");
  windowHooks.birthSettlementSprites = record("birthSettlementSprites");
  windowHooks.drawSettlement = record("drawSettlement");
  // The hot spot without its scroll strips, in absolute corners: (8, 4) to (592, 292).
  const RECT mapArea{8, 4, 8 + 600 - 16, 4 + 300 - 12};
  struct Case {
    int dialog;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {DLG_WORLD, {"drawWorld"}},
      {DLG_ARMY, {"drawWorld"}},
      {DLG_SETTLEMENT, {"birthSettlementSprites", "drawSettlement"}},
      {DLG_COMBAT, {"drawSettlement"}},
  };
  worldMapMode = 0;
  for (const Case& c : cases) {
    drawn.clear();
    curDialog = static_cast<DIALOG_TYPE>(c.dialog);
    SetActiveSurface(kPlaySurface);
    ActivateOffport(nullptr);  // whatever drew last left no port active
    RedrawWorldMap();
    std::vector<std::string> names;
    for (const Drawn& d : drawn) {
      names.push_back(d.what);
      EXPECT_EQ(d.port, dib[kPlaySurface].pOffport) << c.dialog << " " << d.what;
      EXPECT_EQ(d.clip.left, mapArea.left) << c.dialog << " " << d.what;
      EXPECT_EQ(d.clip.top, mapArea.top) << c.dialog << " " << d.what;
      EXPECT_EQ(d.clip.right, mapArea.right) << c.dialog << " " << d.what;
      EXPECT_EQ(d.clip.bottom, mapArea.bottom) << c.dialog << " " << d.what;
    }
    // Also catches a redraw that calls no view at all, in which case the loop above has nothing to
    // check.
    EXPECT_EQ(names, c.expected) << c.dialog;
    // The null port activated before the redraw must be back, which shows that the earlier state
    // is restored even when it was no port.
    EXPECT_EQ(gpActiveOffport, nullptr) << c.dialog;
  }
}

TEST_F(PlayWindowSurfaceTest, ShowFrameReadsAFrameAndCentresItInItsRectangle) {
  // A sprite file with a 4 by 2 frame after 50 bytes of other frames.
  const TempFolder folder;
  {
    std::ofstream f(folder / "SPRITENW.DAT", std::ios::binary);
    const std::vector<char> lead(50, 0);
    f.write(lead.data(), static_cast<std::streamsize>(lead.size()));
    const char frame[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    f.write(frame, sizeof frame);
  }
  char old[1024];
  ASSERT_GE(PGetDefDir(old), 0);
  // ShowFrame is given no path, so the sprite file is found through the default folder. The old
  // folder is kept in `old` and set again at the end.
  ASSERT_EQ(PSetDefDir(folder.path().c_str()), 0);
  SetActiveSurface(kPlaySurface);
  const SURFACE& s = dib[kPlaySurface];
  // Goes row by row, because nextLine, the distance from one row to the next, need not equal the
  // width.
  auto clear = [&] {
    for (int y = 0; y < s.h; ++y) std::memset(s.pixels + y * s.nextLine, 0, s.w);
  };
  auto at = [&](int x, int y) { return static_cast<int>(s.pixels[y * s.nextLine + x]); };
  // Looks at the top left 40 by 40 pixels, which hold the whole target rectangle, 10 to 17 across
  // and 20 to 25 down, with a margin around it.
  auto untouched = [&] {
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (at(x, y) != 0) return false;
      }
    }
    return true;
  };
  uint8_t buffer[16] = {};

  clear();
  // A frame 4 wide and 2 high, without pixels in memory, whose 8 bytes begin at byte 50 of the
  // file, right after the leading zeros.
  const objcel frame{0, 0, 4, 2, nullptr, 50};
  EXPECT_EQ(ShowFrame(10, 20, 8, 6, &frame, buffer, sizeof buffer), 1);
  // Centred: two columns and two rows in from the rectangle's corner.
  for (int y = 0; y < 2; ++y) {
    // The margins are (8 - 4) / 2 = 2 and (6 - 2) / 2 = 2, so the frame starts at (12, 22). The
    // bytes fill it row by row: (12, 22) holds 1, (12, 23) holds 5 and (15, 23) holds 8.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(12 + x, 22 + y), 1 + y * 4 + x) << x << "," << y;
  }
  // One pixel beyond each side, left, right, above and below, must still be 0, so the frame has
  // been neither enlarged nor repeated.
  EXPECT_EQ(at(11, 22), 0);
  EXPECT_EQ(at(16, 23), 0);
  EXPECT_EQ(at(12, 21), 0);
  EXPECT_EQ(at(12, 24), 0);

  // A buffer too small for the frame, bytes past the end of the file, a frame of no size and no
  // frame at all draw nothing.
  clear();
  // The frame needs 4 * 2 = 8 bytes, so a size of 7 is the largest that must be refused.
  EXPECT_EQ(ShowFrame(10, 20, 8, 6, &frame, buffer, 7), 0);
  // The file is 58 bytes long. From byte 54 just 4 of the 8 bytes are there, and a partial read
  // must not be drawn.
  const objcel pastEnd{0, 0, 4, 2, nullptr, 54};
  EXPECT_EQ(ShowFrame(10, 20, 8, 6, &pastEnd, buffer, sizeof buffer), 0);
  const objcel empty{0, 0, 0, 2, nullptr, 50};
  EXPECT_EQ(ShowFrame(10, 20, 8, 6, &empty, buffer, sizeof buffer), 0);
  EXPECT_EQ(ShowFrame(10, 20, 8, 6, nullptr, buffer, sizeof buffer), 0);
  EXPECT_TRUE(untouched());
  PSetDefDir(old);
}

}  // namespace play_window_test
