// Map navigation over a 40 by 40 planet cut into 64 square territories of 5 by 5 tiles (numbered
// row by row from 1, so a territory's first tile is its top-left one): the scroll setters and
// their limits, scrolling by direction on each screen, centring on a tile, the active territory
// and its marks, stepping through the local seat's territories, the zoom into a settlement and
// the invalidation of map tiles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/visibility.h"
#include "gamelib/ui/smenu.h"
#include "presentation/balloon_help.h"
#include "presentation/drag_drop.h"
#include "presentation/main_panel.h"
#include "presentation/settlement_mouse.h"
#include "screens/screens_services.h"
#include "presentation/main_window.h"
#include "presentation/map_navigation.h"
#include "presentation/relief_map.h"
#include "presentation/window_hooks.h"
#include "screens/message_box_fixture.h"
#include "support/state_image.h"
#include "world_view_harness.h"

namespace map_navigation_test {

constexpr int kSide = 40;
constexpr int kBlock = 5;
constexpr int kPerRow = kSide / kBlock;

// The territory of the grid at tile (x, y).
int GridTerritory(int x, int y) { return (y / kBlock) * kPerRow + x / kBlock + 1; }

void BuildGrid() {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  world.w = kSide;
  world.h = kSide;
  world.numTerritories = kPerRow * kPerRow;
  territory[0].owner = OWNER_NONE;
  for (int t = 1; t <= world.numTerritories; ++t) {
    territory[t].tNum = static_cast<int16_t>(t);
    territory[t].owner = OWNER_NONE;
  }
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      worldMap[y][x].x = static_cast<int8_t>(x);
      worldMap[y][x].y = static_cast<int8_t>(y);
      const int t = GridTerritory(x, y);
      worldMap[y][x].tNum = static_cast<int16_t>(t);
      tagTer& ter = territory[t];
      ter.tileList[ter.numTiles] = TileRefAt(x, y);
      ter.numTiles = static_cast<int8_t>(ter.numTiles + 1);
    }
  }
  localHumanPlayer = 0;
  human = &player[0];
  activeTerritory = 1;
}

void Own(std::initializer_list<int> territories, int seat = 0, int visibility = ACCESS_OWN) {
  for (int t : territories) {
    territory[t].owner = static_cast<int8_t>(seat);
    PACKED_SET(territory[t].whoSees, 0, visibility);
  }
}

// The flat map of the grid laid out over the play surface (20 by 10 tiles shown); the map views'
// drawing and the panel's invalidations are recorded instead of done.
class MapNavigationTest : public world_view_harness::MapViewTest {
 protected:
  void Begin(int depth = 8) {
    ASSERT_NO_FATAL_FAILURE(MapViewTest::Begin(depth, kSide));
    BuildGrid();
    InitWorldView(0);
    ASSERT_EQ(visTilesW, 20);
    ASSERT_EQ(visTilesH, 10);
    Record(windowHooks.drawWorld, "map");
    Record(windowHooks.draw3DWorld, "relief");
    Record(windowHooks.invalidateSatelliteView, "satellite");
    Record(windowHooks.invalidateMorale, "morale");
    Record(windowHooks.invalidateProductionIcons, "production");
    windowHooks.toggleHumanPlayer = [this](int seat) { seats.push_back(seat); };
  }

  // The relief map laid out instead.
  void UseRelief() {
    worldMapMode = 1;
    SetActiveSurface(kPlaySurface);
    Init3DWorldView();
    ASSERT_EQ(_3DMapW, 640);
    ASSERT_EQ(_3DMapH, 320);
  }

  void Record(std::function<void()>& row, const std::string& name) {
    row = [this, name] { calls.push_back(name); };
  }

  std::vector<std::string> calls;
  std::vector<int> seats;
};

// Each setter raises, then lowers (the flat and relief maps), except the settlement view's, which
// lowers first so that a back buffer smaller than the view leaves 0 rather than a negative offset.
TEST_F(MapNavigationTest, ScrollSettersHoldEachViewToItsLimits) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  const struct {
    int left, top, wantLeft, wantTop;
  } flat[] = {{-5, 100, 0, 30}, {25, 3, 20, 3}, {7, -1, 7, 0}};
  for (const auto& c : flat) {
    SetMapScroll(c.left, c.top);
    EXPECT_EQ(scrollLeft, c.wantLeft) << c.left << "," << c.top;
    EXPECT_EQ(scrollTop, c.wantTop) << c.left << "," << c.top;
  }
  ASSERT_NO_FATAL_FAILURE(UseRelief());
  const struct {
    int left, top, wantLeft, wantTop;
  } relief[] = {{-50, 40, -40, 30}, {5, -1, 5, 0}, {99, 12, 20, 12}};
  for (const auto& c : relief) {
    Set3DMapScroll(c.left, c.top);
    EXPECT_EQ(_3DScrollLeft, c.wantLeft) << c.left << "," << c.top;
    EXPECT_EQ(_3DScrollTop, c.wantTop) << c.left << "," << c.top;
  }
  // The settlement view: the map area of 640 by 320 less 16-pixel scroll bars.
  hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320, "World Map"};
  leftScrollSize = 16;
  bottomScrollSize = 16;
  const struct {
    int bufW, bufH, left, top, wantLeft, wantTop;
  } settlement[] = {
      {1000, 600, -3, 900, 0, 296},  // limits 1000 - 624 and 600 - 304
      {1000, 600, 100, 50, 100, 50},
      {300, 200, 50, 50, 0, 0},      // a buffer smaller than the view
  };
  for (const auto& c : settlement) {
    backBufW = c.bufW;
    backBufH = c.bufH;
    SetSettlementScroll(c.left, c.top);
    EXPECT_EQ(setScrollLeft, c.wantLeft) << c.bufW << ": " << c.left << "," << c.top;
    EXPECT_EQ(setScrollTop, c.wantTop) << c.bufW << ": " << c.left << "," << c.top;
  }
}

// ScrollMap moves the world map in the projection in use on the world map and the army screen,
// answering the new value along the moved axis and redrawing the map and the satellite map;
// elsewhere it answers 0 and does nothing. The arrow keys scroll one tile.
TEST_F(MapNavigationTest, ScrollMapMovesOnlyTheWorldMapScreens) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  SetMapScroll(5, 5);
  curDialog = DLG_BUILDING;
  EXPECT_EQ(ScrollMap(1, 2), 0);
  EXPECT_EQ(scrollLeft, 5);
  EXPECT_TRUE(calls.empty());

  const struct {
    DIALOG_TYPE screen;
    int direction, amount, answer, left, top;
  } flat[] = {
      {DLG_WORLD, 1, 2, 7, 7, 5}, {DLG_WORLD, 0, 10, 0, 0, 5}, {DLG_ARMY, 3, 40, 30, 0, 30},
      {DLG_ARMY, 2, 1, 29, 0, 29},
  };
  for (const auto& c : flat) {
    curDialog = c.screen;
    calls.clear();
    EXPECT_EQ(ScrollMap(c.direction, c.amount), c.answer) << c.direction;
    EXPECT_EQ(scrollLeft, c.left) << c.direction;
    EXPECT_EQ(scrollTop, c.top) << c.direction;
    EXPECT_EQ(calls, (std::vector<std::string>{"map", "satellite"}));
  }

  ASSERT_NO_FATAL_FAILURE(UseRelief());
  curDialog = DLG_WORLD;
  Set3DMapScroll(0, 0);
  EXPECT_EQ(ScrollMap(0, 50), -40);
  EXPECT_EQ(ScrollMap(3, 3), 3);
  EXPECT_EQ(_3DScrollLeft, -40);
  EXPECT_EQ(scrollLeft, 0) << "the flat map's position stays";

  // Two presses of the right arrow through the accelerator table.
  worldMapMode = 0;
  inGame = 1;
  SetMapScroll(0, 0);
  MainWndCommand(0, 402);
  MainWndCommand(0, 402);
  EXPECT_EQ(scrollLeft, 2);
  MainWndCommand(0, 404);
  EXPECT_EQ(scrollTop, 1);
}

// CenterOnPos puts the first tile of the territory under the tile in the middle of the flat map,
// or the tile itself in the middle of the relief, and activates the territory; off the planet,
// on a tile of no territory and on screens other than the world map and the taxes screen it does
// nothing.
TEST_F(MapNavigationTest, CenterOnPosScrollsToTheTerritoryAndActivatesIt) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  curDialog = DLG_WORLD;
  CenterOnPos(32, 27);  // territory 47, first tile (30, 25)
  EXPECT_EQ(scrollLeft, 20);
  EXPECT_EQ(scrollTop, 20);
  EXPECT_EQ(activeTerritory, GridTerritory(30, 25));
  EXPECT_NE(territory[activeTerritory].flags & TER_FLAG_SELECTED, 0);

  curDialog = DLG_TAXES;
  CenterOnPos(2, 2);
  EXPECT_EQ(scrollLeft, 0);
  EXPECT_EQ(activeTerritory, 1);

  // The relief centres the clicked tile itself, halving the sum of its column and row towards
  // zero.
  ASSERT_NO_FATAL_FAILURE(UseRelief());
  curDialog = DLG_WORLD;
  const struct {
    int x, y, left, top;
  } relief[] = {{30, 25, -5, 22}, {32, 27, -5, 24}, {3, 8, -15, 0}, {17, 34, -27, 20}};
  for (const auto& c : relief) {
    activeTerritory = 1;
    CenterOnPos(c.x, c.y);
    EXPECT_EQ(_3DScrollLeft, c.left) << c.x << "," << c.y;
    EXPECT_EQ(_3DScrollTop, c.top) << c.x << "," << c.y;
    EXPECT_EQ(activeTerritory, GridTerritory(c.x, c.y)) << c.x << "," << c.y;
  }

  worldMapMode = 0;
  SetMapScroll(3, 4);
  activeTerritory = 2;
  worldMap[6][6].tNum = TILE_UNASSIGNED;
  worldMap[7][7].tNum = 0;
  const struct {
    const char* what;
    DIALOG_TYPE screen;
    int x, y;
  } nothing[] = {
      {"off the planet", DLG_WORLD, 45, 3},  {"a negative column", DLG_WORLD, -1, 3},
      {"an unassigned tile", DLG_WORLD, 6, 6}, {"a tile of record 0", DLG_WORLD, 7, 7},
      {"the army screen", DLG_ARMY, 12, 12},
  };
  for (const auto& c : nothing) {
    curDialog = c.screen;
    CenterOnPos(c.x, c.y);
    EXPECT_EQ(scrollLeft, 3) << c.what;
    EXPECT_EQ(scrollTop, 4) << c.what;
    EXPECT_EQ(activeTerritory, 2) << c.what;
  }
}

// A new active territory takes the mark from the old one and clears every highlight; a change
// or a forced call redraws; in the scenario editor another race's territory makes its seat the
// local one.
TEST_F(MapNavigationTest, ActivatingMovesTheMarkClearsHighlightsAndRedraws) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  curDialog = DLG_WORLD;
  activeTerritory = 3;
  territory[3].flags = TER_FLAG_SELECTED | TER_FLAG_TREASURE;
  territory[5].flags = TER_FLAG_SELECTED2;
  territory[64].flags = TER_FLAG_SELECTED2;
  ActivateTerritory(9, 0);
  EXPECT_EQ(activeTerritory, 9);
  EXPECT_EQ(territory[3].flags, TER_FLAG_TREASURE);
  EXPECT_EQ(territory[5].flags, 0);
  EXPECT_EQ(territory[64].flags, 0);
  EXPECT_EQ(territory[9].flags, TER_FLAG_SELECTED);
  EXPECT_EQ(calls, (std::vector<std::string>{"production", "morale", "map", "satellite"}));

  calls.clear();
  territory[5].flags = TER_FLAG_SELECTED2;
  ActivateTerritory(9, 0);
  EXPECT_TRUE(calls.empty()) << "the same territory, not forced";
  EXPECT_EQ(territory[5].flags, TER_FLAG_SELECTED2) << "highlights stay without a change";
  ActivateTerritory(9, 1);
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_TRUE(seats.empty());

  // The editor: another race's territory switches the local seat; unowned and own ones do not.
  territory[10].owner = 2;
  territory[11].owner = 0;
  ActivateTerritory(10, 0);
  EXPECT_TRUE(seats.empty()) << "outside the editor";
  worldGen = 1;
  for (int t : {12, 11, 10}) ActivateTerritory(t, 0);
  EXPECT_EQ(seats, std::vector<int>{2});
  // Without a row of its own the editor's seat switch runs: seat 2 becomes the local seat.
  windowHooks.toggleHumanPlayer = nullptr;
  numPlayers = 3;
  for (int s = 0; s < 3; ++s) player[s].controller = s == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_FIRST_COMPUTER;
  ActivateTerritory(12, 0);
  ActivateTerritory(10, 0);
  EXPECT_EQ(localHumanPlayer, 2);
  EXPECT_EQ(human, &player[2]);
  worldGen = 0;
}

// Tab and Shift+Tab step through the local seat's territories in number order, wrapping; with
// none but the active one they do nothing. On the world map the step centres the map, in the
// settlement view it activates the territory and opens its settlement.
TEST_F(MapNavigationTest, TabStepsThroughTheLocalSeatsTerritoriesWrapping) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  inGame = 1;
  curDialog = DLG_WORLD;
  Own({3, 20, 47});
  Own({30}, 1);
  const struct {
    int active, command, want;
  } steps[] = {
      {3, 630, 20}, {20, 630, 47}, {47, 630, 3},  // wraps from the last to 1
      {47, 640, 20}, {3, 640, 47},                // Shift+Tab wraps from 1 to the last
      {30, 630, 47}, {1, 640, 47},                // from a territory that is not the seat's
  };
  for (const auto& s : steps) {
    activeTerritory = s.active;
    MainWndCommand(0, s.command);
    EXPECT_EQ(activeTerritory, s.want) << s.active << " " << s.command;
  }
  // Territory 47's first tile is (30, 25): the map is centred on it.
  EXPECT_EQ(scrollLeft, 20);
  EXPECT_EQ(scrollTop, 20);

  // A single own territory: nothing moves.
  BuildGrid();
  Own({20});
  activeTerritory = 20;
  SetMapScroll(1, 1);
  NextTerritory();
  PreviousTerritory();
  EXPECT_EQ(activeTerritory, 20);
  EXPECT_EQ(scrollLeft, 1);

  // The settlement view opens the next territory's settlement.
  Own({33});
  territory[33].settlementTile = 0;
  std::vector<int> opened;
  windowHooks.initSettlementView = [&](int, int x, int y) { opened = {x, y}; };
  curDialog = DLG_SETTLEMENT;
  NextTerritory();
  EXPECT_EQ(activeTerritory, 33);
  EXPECT_EQ(opened, (std::vector<int>{0, 20}));
  EXPECT_EQ(scrollLeft, 1) << "the world map's position stays";
  // Other screens: nothing.
  curDialog = DLG_ARMY;
  NextTerritory();
  EXPECT_EQ(activeTerritory, 33);
}

// A tile's rectangle in the play window is invalidated: 32 by 32 at its corner on the flat map,
// 32 by 16 above its point on the relief; a territory's tiles together.
TEST_F(MapNavigationTest, InvalidationCoversTheTilesRectangles) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  hWorldMap = window;
  SetMapScroll(1, 1);
  auto invalid = [this] {
    RECT r{};
    plat::GetUpdateRect(window, &r, false);
    plat::ValidateRect(window, nullptr);
    return std::vector<int>{r.left, r.top, r.right, r.bottom};
  };
  plat::ValidateRect(window, nullptr);
  InvalidateWorldTile(4, 3);
  EXPECT_EQ(invalid(), (std::vector<int>{96, 64, 128, 96}));
  InvalidateWorldTerritory(GridTerritory(5, 5));  // tiles 5..9 by 5..9
  EXPECT_EQ(invalid(), (std::vector<int>{128, 128, 288, 288}));
  ASSERT_NO_FATAL_FAILURE(UseRelief());
  Set3DMapScroll(0, 0);
  int sx = 0, sy = 0;
  Get3DWorldScreenCoord(4, 3, &sx, &sy);
  InvalidateWorldTile(4, 3);
  EXPECT_EQ(invalid(), (std::vector<int>{sx - 16, sy - 16, sx + 16, sy}));
  hWorldMap = 0;
}

// --- the zoom between the world map and a settlement ---------------------------------------------

class ZoomTest : public screen_fixture::ScreenTest {
 protected:
  void TearDown() override {
    DragDropCancel();
    CloseMainInterface();
    DestroyWinGSurface(kPlaySurface);
    gameHooks = GameHooks{};
    ScreenTest::TearDown();
  }

  void Open() {
    ASSERT_NO_FATAL_FAILURE(Start(8));
    FixupKSPalette();
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport), 1);
    ASSERT_EQ(InitMainInterface(), 1);
    BuildGrid();
    curDialog = DLG_WORLD;
    inGame = 1;
    gameHooks.userMessage = [this](const char* title, const char* text, int style, int art) {
      boxes.push_back(std::string(title) + "|" + text + "|" + std::to_string(style) + "|" + std::to_string(art));
      return 1;
    };
  }

  int Checked(int item) { return IsSMenuItemChecked(FindSMenuItemID(gpMainInterface, item)); }

  std::vector<std::string> boxes;
};

// Below visibility 3 the adviser explains and the world map stays; at 3 the settlement view
// opens with the zoom button checked and the resource-view button placed, a running drag
// cancelled and the tick stopped only while the view switches; the minus key goes back.
TEST_F(ZoomTest, ZoomingNeedsASettlementTheSeatSeesWell) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Own({9}, 1, 2);
  activeTerritory = 9;
  MainWndCommand(0, 650);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Derev's Advice|You may only view settlements if they are next to your colony, you have a unit spying in "
            "them, or you have bought information from the Skirineen.|4|9");
  EXPECT_EQ(curDialog, DLG_WORLD);

  boxes.clear();
  Own({9}, 1, 3);
  static const uint8_t picture[4] = {7, 7, 7, 7};
  ASSERT_EQ(DragDropBegin(hWorldMap, picture, 50, 50, 2, 2, 0, nullptr), 1);
  int loadingWhileSwitching = -1;
  windowHooks.drawSettlement = [&] { loadingWhileSwitching = loadingSprites; };
  std::vector<std::vector<int>> opened;
  windowHooks.initSettlementView = [&](int layout, int x, int y) { opened.push_back({layout, x, y}); };
  MainWndCommand(0, 650);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(Checked(MI_ZOOM), 1);
  const RECT placed = ItemRect(gpMainInterface, MI_RESOURCE_VIEW);
  EXPECT_EQ(placed.left, 435);
  EXPECT_EQ(placed.top, 360);
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_EQ(loadingWhileSwitching, 1);
  EXPECT_EQ(loadingSprites, 0);
  // The settlement view is opened on territory 9's settlement, its first tile.
  EXPECT_EQ(opened, (std::vector<std::vector<int>>{{0, 0, 5}}));

  MainWndCommand(0, 650);  // the plus key acts on the world map only
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  MainWndCommand(0, 651);
  EXPECT_EQ(curDialog, DLG_WORLD);
  EXPECT_EQ(Checked(MI_ZOOM), 0);
  EXPECT_FALSE(OnScreen(ItemRect(gpMainInterface, MI_RESOURCE_VIEW)));
  EXPECT_EQ(loadingSprites, 0);

  // Off the two map screens the switch does nothing, and leaves the tick running.
  curDialog = DLG_TAXES;
  ToggleSettlementView();
  EXPECT_EQ(curDialog, DLG_TAXES);
  EXPECT_EQ(loadingSprites, 0);
}

}  // namespace map_navigation_test

namespace map_navigation_test {

// Navigating, dragging and balloon help over the fixture's game touch no synchronised state but
// the territories' selection and highlight bits.
class StateTest : public world_view_harness::MapViewTest {};

TEST_F(StateTest, NavigationAndDraggingChangeOnlyTheSelectionBits) {
  ASSERT_NO_FATAL_FAILURE(Begin(8, 40));
  hWorldMap = window;
  inGame = 1;
  gameHooks.userMessage = [](const char*, const char*, int, int) { return 1; };
  auto image = [] {
    std::vector<int32_t> flags;
    for (tagTer& t : territory) {
      flags.push_back(t.flags);
      t.flags &= ~(TER_FLAG_SELECTED | TER_FLAG_SELECTED2);
    }
    // The machine-local generator belongs to the views (the settlement's relief and sprites draw
    // from it), not to the game.
    const uint32_t local = LocalRandState();
    LocalSrand(0);
    const StateImage shot = TakeStateImage();
    LocalSrand(local);
    for (size_t i = 0; i < flags.size(); ++i) territory[i].flags = flags[i];
    return shot;
  };
  const StateImage before = image();
  static const uint8_t picture[16 * 16] = {};
  for (uint16_t command : {402, 404, 401, 403, 630, 640, 630, 650}) MainWndCommand(0, command);
  CenterOnPos(12, 30);
  ScrollMap(1, 3);
  ActivateTerritory(fixture.home[1], 1);
  ASSERT_EQ(DragDropBegin(window, picture, 100, 100, 16, 16, 0, nullptr), 1);
  for (int x = 0; x < 600; x += 37) DragDropMoveMouse(x, x / 3);
  DragDropEnd(300, 120);
  IncBalloonHelpTime();
  BeginBalloonHelp();
  EndBalloonHelp();
  const StateImage after = image();
  EXPECT_EQ(FirstDifference(before, after), "");
  gameHooks = GameHooks{};
  hWorldMap = 0;
}

}  // namespace map_navigation_test
