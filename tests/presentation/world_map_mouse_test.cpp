// The world map's mouse on the fixture planet: which marker a point names, the territory under a
// drop point, the three handlers, and what each drop sends (the commands recorded, the boxes
// answered from a queue, the army screen opened and what it selects, the screens that are not
// built recorded by their stand-ins and the move amount by its recorder).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_table.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "gamelib/core/memory_handles.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/res/resource_library.h"
#include "platform/messages.h"
#include "presentation/balloon_help.h"
#include "presentation/drag_drop.h"
#include "presentation/map_navigation.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/sprite_tables.h"
#include "presentation/unit_markers.h"
#include "presentation/window_hooks.h"
#include "presentation/world_map_mouse.h"
#include "presentation/world_view.h"
#include "presentation/world_view_harness.h"
#include "screens/army_screen.h"
#include "screens/screens_services.h"
#include "screens/unit_properties.h"
#include "support/command_recorder.h"
#include "support/map_fixture.h"
#include "support/move_amount_recorder.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace world_map_mouse_test {

constexpr int kTile = 32;
constexpr int kUpper = 4;   // pixel rows into a tile: its upper half
constexpr int kLower = 20;  // and its lower half

class MapMouse : public world_view_harness::MapViewTest {
 public:
  uint32_t Pixel(int x, int y) const { return At(x, y); }

 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Begin(8));
    RecordMoveAmounts();
    home = fixture.home[0];
    hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, "Satellite Map"};
    resourcesVisible = 0;
    Base(home, &bx, &by);
    Show(bx, by);
  }

  static void Base(int t, int* x, int* y) {
    ASSERT_TRUE(LayerAnchor(&territory[t], static_cast<uint8_t>(territory[t].milBaseTile), 0, 0, x, y));
  }

  // Gives t every tile of its 4 by 3 marker block, so every spot of it is t's.
  static void ClaimBlock(int t) {
    int x = 0, y = 0;
    Base(t, &x, &y);
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 4; ++dx)
        if (TILE* tile = TileAt(x + dx, y + dy)) tile->tNum = static_cast<int16_t>(t);
  }

  // Scrolls so that tile (tx, ty) is on the map area, away from its edges.
  void Show(int tx, int ty) {
    scrollLeft = std::clamp(tx - 6, 0, std::max(0, scrollRight));
    scrollTop = std::clamp(ty - 3, 0, std::max(0, scrollBottom));
  }

  // Play-window point `down` pixel rows into tile (tx, ty), which must be on the map area.
  ScreenPoint On(int tx, int ty, int down = 8) {
    int sx = 0, sy = 0;
    GetWorldScreenCoord(tx, ty, &sx, &sy);
    EXPECT_TRUE(sx >= 0 && sx < 640 && sy >= 0 && sy < kMapAreaHeight) << tx << "," << ty;
    return ScreenPoint{sx + 8, sy + down};
  }

  // A tile of t (scrolled into view) and a point on it.
  ScreenPoint PointOf(int t) {
    for (int y = 0; y < world.h; ++y)
      for (int x = 0; x < world.w; ++x)
        if (TileOwner(x, y) == t) {
          Show(x, y);
          return On(x, y);
        }
    ADD_FAILURE() << "territory " << t << " has no tile";
    return ScreenPoint{-1, -1};
  }

  // The marker at spot (dx, dy) of t's block, upper or lower half.
  int Spot(int t, int dx, int dy, bool upper = true, int allowEnemy = 0) {
    int x = 0, y = 0;
    Base(t, &x, &y);
    Show(x, y);
    const ScreenPoint p = On(x + dx, y + dy, upper ? kUpper : kLower);
    return FindWorldSprite(x + dx, y + dy, p.x, p.y, allowEnemy);
  }

  // The army screen goes with the views.
  void ReleaseViews() override {
    CloseArmy();
    gpPlayOffport = nullptr;
    hWorldMap = 0;
  }

  // The territory the army screen shows, 0 while it is closed.
  static int ArmyShows() { return ArmyMenu() != nullptr ? armyScreen.curTerritory : 0; }
  // The units selected on it, by identifier.
  static std::vector<int> SelectedIds() {
    std::vector<int> ids;
    for (const ROW& r : rowArry)
      for (const UNIT_DISPLAY& cell : r.units)
        if (cell.status == kCellSelected) ids.push_back(cell.armyPtr->globalID);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::vector<std::string> StandInCalls() const { return screenStandIns.calls; }
  // The numbers of the last call of `name`, or {} when it was not called.
  std::vector<int> ArgsOf(const std::string& name) const {
    for (size_t i = screenStandIns.calls.size(); i-- > 0;) {
      if (screenStandIns.calls[i] == name) return screenStandIns.callArgs[i];
    }
    return {};
  }

  // The troopers (or any stack kind) of seat 0 standing in t.
  static std::vector<int> OwnUnits(int t, int stackKind) {
    std::vector<int> ids;
    for (const tagArmy& a : armies) {
      if (a.type == NO_UNIT || a.owner != 0 || a.curTerritory != TerRefFromNumber(t)) continue;
      const int kind = IsSeaTerritory(territory[t]) ? GetSeaUnitStackType(a.unitClass)
                                                    : GetLandUnitStackType(a.unitClass);
      if (kind == stackKind) ids.push_back(a.globalID);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static std::vector<int> MovedIds(const CommandRecorder& rec) {
    std::vector<int> ids;
    for (const RecordedCommand& c : rec.commands())
      if (c.code == CMD_MOVE_UNIT) ids.push_back(c.item);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  int home = 0;
  int bx = 0, by = 0;
  ScriptedFrontEnd boxes;
};

// --- which marker a point names ---------------------------------------------------------------------

TEST_F(MapMouse, FindWorldSpriteNamesTheMarkerOfEachSpot) {
  ClaimBlock(home);
  // Units: seat 0's stacks of every kind, and three foreign races (two badges on spot 1, one on 2).
  struct Case {
    const char* what;
    int dx, dy;
    bool upper;
    int expected;
  };
  const Case units[] = {
      {"spot 0 upper: artillery", 0, 0, true, 1000},
      {"spot 0 lower: troopers", 0, 0, false, 1001},
      {"spot 1: the first foreign race", 1, 0, true, 9000},
      {"spot 2: the second", 2, 0, false, 9001},
      {"spot 3: three races need no third tile", 3, 0, true, -1},
      {"spot 4 upper: aircraft", 0, 1, true, 1002},
      {"spot 4 lower: specialists", 0, 1, false, 1003},
      {"spot 7: missiles", 3, 1, true, 1004},
      {"spot 5: nothing", 1, 1, true, -1},
      {"spot 10: the colonists", 2, 2, true, home},
      {"spot 11: nothing", 3, 2, true, -1},
      {"right of the block", 4, 0, true, -1},
      {"below the block", 0, 3, true, -1},
      {"left of the block", -1, 0, true, -1},
  };
  for (const Case& c : units) EXPECT_EQ(Spot(home, c.dx, c.dy, c.upper), c.expected) << c.what;

  // Material figures: spots 0..9 by the panel's rows, a material the territory lacks answers -1.
  resourcesVisible = 1;
  PACKED_SET(territory[home].materials, respic[9][2], 0);
  for (int spot = 0; spot <= 9; ++spot) {
    EXPECT_EQ(Spot(home, spot % 4, spot / 4), spot == 9 ? -1 : 0xF000 + spot) << "figure " << spot;
  }
  EXPECT_EQ(Spot(home, 2, 2), home) << "the colonists show with the figures too";
  EXPECT_EQ(Spot(home, 3, 2), -1);
}

TEST_F(MapMouse, AnotherSeatsFiguresAndColonistsCountOnlyWhenAllowed) {
  const int other = fixture.home[1];
  ClaimBlock(other);
  resourcesVisible = 1;
  PACKED_SET(territory[other].materials, respic[0][2], 50);
  EXPECT_EQ(Spot(other, 0, 0, true, 0), -1);
  EXPECT_EQ(Spot(other, 0, 0, true, 1), 0xF000);
  EXPECT_EQ(Spot(other, 2, 2, true, 0), -1);
  EXPECT_EQ(Spot(other, 2, 2, true, 1), other);
  territory[other].population = 0;
  EXPECT_EQ(Spot(other, 2, 2, true, 1), -1) << "no colonists to drag";
}

TEST_F(MapMouse, AtSeaTheTransportMarkerTellsALoadedTransport) {
  const int sea = fixture.sea;
  ASSERT_NE(sea, 0);
  ClaimBlock(sea);
  EXPECT_EQ(Spot(sea, 0, 0, false), 1005);
  EXPECT_EQ(Spot(sea, 0, 1, false), 1003) << "the destroyer";
  for (int slot = 0; slot < 3; ++slot) PACKED_SET(fixture.transport->cargo, slot, NO_ARMY_REF);
  EXPECT_EQ(Spot(sea, 0, 0, false), 1001);
}

TEST_F(MapMouse, ANewSpotOrTerritoryStartsTheUnitIndexAgain) {
  ClaimBlock(home);
  Spot(home, 0, 0);
  stackIndexSelected = 3;
  Spot(home, 0, 0, false);
  EXPECT_EQ(stackIndexSelected, 3) << "the same spot keeps it";
  Spot(home, 0, 1);
  EXPECT_EQ(stackIndexSelected, 0);
  EXPECT_EQ(stackSpotSelected, 4);
  stackIndexSelected = 2;
  const int other = fixture.home[1];
  ClaimBlock(other);
  Spot(other, 0, 1);
  EXPECT_EQ(stackIndexSelected, 0) << "spot 4 of another territory";
}

TEST_F(MapMouse, NoBaseTileOrNoTerritoryNamesNoMarker) {
  ClaimBlock(home);
  const ScreenPoint p = On(bx, by, kLower);
  territory[home].milBaseTile = static_cast<int8_t>(255);
  EXPECT_EQ(FindWorldSprite(bx, by, p.x, p.y, 1), -1);
  territory[home].milBaseTile = static_cast<int8_t>(territory[home].numTiles);
  EXPECT_EQ(FindWorldSprite(bx, by, p.x, p.y, 1), -1) << "an entry past the list";
  EXPECT_EQ(FindWorldSprite(-1, 0, 0, 0, 1), -1);
  EXPECT_EQ(FindWorldSprite(world.w, 0, 0, 0, 1), -1);
  worldMap[0][0].tNum = 0;
  EXPECT_EQ(FindWorldSprite(0, 0, 0, 0, 1), -1);
}

// --- the territory under a point -----------------------------------------------------------------------

TEST_F(MapMouse, GetTerrReadsTheMapTheSatelliteAndTheArmyRows) {
  const ScreenPoint p = PointOf(fixture.second);
  EXPECT_EQ(GetTerr(p.x, p.y), fixture.second);

  int sx = -1, sy = -1;
  windowHooks.getSatelliteTile = [&](int, int, int* tx, int* ty) {
    *tx = sx;
    *ty = sy;
  };
  sx = bx;
  sy = by;
  const int baseOwner = TileOwner(bx, by);
  EXPECT_EQ(GetTerr(kSatelliteX + 10, kSatelliteY + 10), baseOwner);
  sx = world.w;
  EXPECT_EQ(GetTerr(kSatelliteX + 10, kSatelliteY + 10), 0) << "a satellite point off the planet";

  curDialog = DLG_ARMY;
  hotSpot[13] = HOTSPOT{1, 1, 107, 367, 360, 37, "Unit Row 1 "};
  EXPECT_EQ(GetTerr(120, 370), activeTerritory);
  hotSpot[13].active = 0;
  EXPECT_EQ(GetTerr(120, 370), 0) << "the rows closed";
  curDialog = DLG_WORLD;

  // A map tile off the planet, and tiles that name no territory of this planet.
  scrollLeft = world.w - 2;
  EXPECT_EQ(GetTerr(3 * kTile, 8), 0);
  for (int bad : {0, -1, world.numTerritories + 1, 500}) {
    worldMap[0][0].tNum = static_cast<int16_t>(bad);
    scrollLeft = scrollTop = 0;
    EXPECT_EQ(GetTerr(8, 8), 0) << "tile of territory " << bad;
  }
}

// --- the handlers ------------------------------------------------------------------------------------------

TEST_F(MapMouse, APressOffThePlanetOrOnNoTerritoryDoesNothing) {
  const int active = activeTerritory;
  const int32_t flags = territory[active].flags;
  scrollLeft = world.w - 1;  // the second column of the map area is off the planet
  MouseDownOnWorldMap(kTile + 8, 8, kTile + 8, 8, 0);
  RightMouseDownOnWorldMap(kTile + 8, 8, kTile + 8, 8);
  MouseDblClkOnWorldMap(kTile + 8, 8);
  scrollLeft = scrollTop = 0;
  worldMap[0][0].tNum = 0;
  MouseDownOnWorldMap(8, 8, 8, 8, 0);
  RightMouseDownOnWorldMap(8, 8, 8, 8);
  EXPECT_EQ(activeTerritory, active);
  EXPECT_EQ(territory[active].flags, flags);
  EXPECT_TRUE(StandInCalls().empty());
  EXPECT_EQ(DragDropActive(), 0);
}

TEST_F(MapMouse, APressMakesTheTerritoryActiveAndClearsHighlights) {
  const int target = fixture.second;
  const ScreenPoint p = PointOf(target);
  selectedArmy = &armies[0];
  ASSERT_EQ(InitArmy(home), 1);
  ASSERT_EQ(curDialog, DLG_ARMY);
  const int highlighted = fixture.highlighted;
  ASSERT_NE(territory[highlighted].flags & TER_FLAG_SELECTED2, 0);
  int tx = 0, ty = 0;
  GetWorldTile(p.x, p.y, &tx, &ty);
  ASSERT_EQ(FindWorldSprite(tx, ty, p.x, p.y, 0), -1) << "pick a point without a marker";
  MouseDownOnWorldMap(p.x, p.y, p.x, p.y, 0);
  EXPECT_EQ(activeTerritory, target);
  EXPECT_NE(territory[target].flags & TER_FLAG_SELECTED, 0);
  EXPECT_EQ(territory[home].flags & TER_FLAG_SELECTED, 0);
  EXPECT_EQ(territory[highlighted].flags & TER_FLAG_SELECTED2, 0);
  EXPECT_EQ(selectedArmy, nullptr);
  EXPECT_EQ(ArmyShows(), target) << "the army screen follows";
  EXPECT_TRUE(StandInCalls().empty());
}

TEST_F(MapMouse, InTheEditorAPressOnAnotherSeatsLandMakesThatSeatLocal) {
  worldGen = 1;
  const ScreenPoint p = PointOf(fixture.home[2]);
  MouseDownOnWorldMap(p.x, p.y, p.x, p.y, 0);
  EXPECT_EQ(activeTerritory, fixture.home[2]);
  EXPECT_EQ(localHumanPlayer, 2);
  worldGen = 0;
}

TEST_F(MapMouse, ADoubleClickZoomsOnlyWhereThereIsNoMarker) {
  ClaimBlock(home);
  const ScreenPoint marker = On(bx, by, kLower);
  MouseDblClkOnWorldMap(marker.x, marker.y);
  EXPECT_EQ(curDialog, DLG_WORLD);
  const ScreenPoint bare = On(bx + 1, by + 1);
  MouseDblClkOnWorldMap(bare.x, bare.y);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT) << "the settlement of the territory opened";
  EXPECT_EQ(activeTerritory, home);
}

TEST_F(MapMouse, SelectNextArmyStepsThroughTheKindAndWraps) {
  // The own units of the trooper's kind in the active territory, in the order the map lists them.
  tagTer* ter = &territory[home];
  tagArmy* first = GetViewableArmy(ter, 0, 0, 0);
  ASSERT_NE(first, nullptr);
  std::vector<tagArmy*> listed;
  for (int n = 0; tagArmy* a = GetViewableArmy(ter, 0, n, 0); ++n) listed.push_back(a);
  ASSERT_GT(listed.size(), 1u);
  selectedArmy = first;
  stackIndexSelected = 0;
  for (size_t k = 1; k <= listed.size(); ++k) {
    SelectNextArmy();
    EXPECT_EQ(selectedArmy, listed[k % listed.size()]) << "step " << k;
  }
  EXPECT_EQ(stackIndexSelected, 0);
}

TEST_F(MapMouse, OnTheReliefASpotsHalvesAreMeasuredFromThirtyTwoPixelsAboveTheTile) {
  ClaimBlock(home);
  worldMapMode = 1;
  const HOTSPOT& map = hotSpot[kMapHotSpot];
  // A point `down` rows into the relief tile (tx, ty), on its middle column, relative to the map.
  const auto reliefPoint = [&](int tx, int ty, int down) {
    _3DScrollLeft = tx - ty - 8;
    _3DScrollTop = (tx + ty) / 2 - 4;
    int sx = 0, sy = 0;
    Get3DWorldScreenCoord(tx, ty, &sx, &sy);
    const ScreenPoint p{sx - map.x, sy - 32 - map.y + down};
    int x = -1, y = -1;
    Get3DWorldTile(p.x, p.y, &x, &y);
    EXPECT_TRUE(x == tx && y == ty) << "the point lies on " << x << "," << y;
    return p;
  };
  struct Case {
    int dx, dy, down, expected;
  };
  const Case cases[] = {
      {0, 0, kUpper, 1000}, {0, 0, 15, 1000}, {0, 0, 16, 1001}, {0, 0, 31, 1001},
      {0, 1, kUpper, 1002}, {0, 1, kLower, 1003},
  };
  for (const Case& c : cases) {
    const ScreenPoint p = reliefPoint(bx + c.dx, by + c.dy, c.down);
    EXPECT_EQ(FindWorldSprite(bx + c.dx, by + c.dy, p.x, p.y, 0), c.expected)
        << "spot " << c.dx + 4 * c.dy << ", " << c.down << " rows down";
  }
  // A press reads the relief's tile too: the specialists of spot 4's lower half are dragged.
  const ScreenPoint p = reliefPoint(bx, by + 1, kLower);
  MouseDownOnWorldMap(p.x + map.x, p.y + map.y, p.x, p.y, 0);
  EXPECT_EQ(DragDropActive(), 1);
  EXPECT_EQ(armyStackDrag, 3);
  EXPECT_EQ(armySourceTer, home);
  DragDropCancel();
  worldMapMode = 0;
}

TEST_F(MapMouse, APressStartsTheDragOfTheMarkerItHits) {
  const int race = player[0].race;
  const int sea = fixture.sea;
  ASSERT_NE(sea, 0);
  ClaimBlock(home);
  ClaimBlock(sea);
  const auto press = [&](int t, int dx, int dy, bool upper) {
    DragDropCancel();
    armyStackDrag = armySourceTer = movePopSource = resourceDrag = resourceSourceTer = -1;
    int x = 0, y = 0;
    Base(t, &x, &y);
    Show(x, y);
    const ScreenPoint p = On(x + dx, y + dy, upper ? kUpper : kLower);
    MouseDownOnWorldMap(p.x, p.y, p.x, p.y, 0);
    EXPECT_EQ(activeTerritory, t);
  };
  // Own stacks: a 16 by 16 frame of the local race's marker set, hung by its middle.
  struct StackCase {
    const char* what;
    int t, dx, dy;
    bool upper;
    int kind, frame;
  };
  const StackCase stacks[] = {
      {"artillery", home, 0, 0, true, 0, kMarkerArtillery},
      {"troopers", home, 0, 0, false, 1, kMarkerTrooper},
      {"aircraft", home, 0, 1, true, 2, kMarkerAir},
      {"specialists", home, 0, 1, false, 3, kMarkerSpecialist},
      {"missiles", home, 3, 1, true, 4, kMarkerMissile},
      {"loaded transports", sea, 0, 0, false, 1, kMarkerLoadedTransport},
      {"warships", sea, 0, 1, false, 3, kMarkerWarship},
  };
  for (const StackCase& c : stacks) {
    press(c.t, c.dx, c.dy, c.upper);
    ASSERT_EQ(DragDropActive(), 1) << c.what;
    EXPECT_EQ(dragDrop.s, nullptr) << c.what << ": a frame of the marker art";
    EXPECT_EQ(dragDrop.part, kOwnMarkerSet + race) << c.what;
    EXPECT_EQ(dragDrop.dir, c.frame) << c.what;
    EXPECT_EQ(dragDrop.w, 16);
    EXPECT_EQ(dragDrop.h, 16);
    EXPECT_EQ(dragDrop.basePoint, kDragAnchorCentre) << c.what;
    EXPECT_EQ(dragDrop.callback, &DropWorldMapArmy) << c.what;
    EXPECT_EQ(armyStackDrag, c.kind) << c.what;
    EXPECT_EQ(armySourceTer, c.t) << c.what;
  }
  for (int slot = 0; slot < 3; ++slot) PACKED_SET(fixture.transport->cargo, slot, NO_ARMY_REF);
  press(sea, 0, 0, false);
  EXPECT_EQ(dragDrop.dir, kMarkerTransport) << "an empty transport";
  EXPECT_EQ(armyStackDrag, 1);

  // Foreign units start no drag.
  press(home, 1, 0, true);
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_EQ(armyStackDrag, -1);

  // The colonists: the owner race's colonist picture.
  press(home, 2, 2, true);
  ASSERT_EQ(DragDropActive(), 1);
  const objcel* colonist = CritterFrame(kCritterCitiz + race, 0);
  ASSERT_NE(colonist, nullptr);
  EXPECT_EQ(dragDrop.s, colonist->pixelData);
  EXPECT_EQ(dragDrop.basePoint, kDragAnchorCentre);
  EXPECT_EQ(dragDrop.callback, &DropPopulation);
  EXPECT_EQ(movePopSource, home);

  // A material figure of an own territory: its legend picture; iron is the fourth figure.
  resourcesVisible = 1;
  press(home, 3, 0, true);
  ASSERT_EQ(DragDropActive(), 1);
  const objcel* legend = CritterFrame(kCritterResleg30, respic[3][3]);
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(dragDrop.s, legend->pixelData);
  EXPECT_EQ(dragDrop.basePoint, kDragAnchorCentre);
  EXPECT_EQ(dragDrop.callback, &DropResource);
  EXPECT_EQ(resourceDrag, IRON);
  EXPECT_EQ(resourceSourceTer, home);
  DragDropCancel();
}

TEST_F(MapMouse, ARightClickOffMarkersZoomsAndOnAFigureOpensTheArmyScreen) {
  ClaimBlock(home);
  const ScreenPoint bare = On(bx + 1, by + 1);
  RightMouseDownOnWorldMap(bare.x, bare.y, bare.x, bare.y);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT) << "the settlement of the territory opened";
  EXPECT_TRUE(StandInCalls().empty());

  curDialog = DLG_WORLD;
  resourcesVisible = 1;
  const ScreenPoint food = On(bx, by);
  RightMouseDownOnWorldMap(food.x, food.y, food.x, food.y);
  EXPECT_EQ(curDialog, DLG_ARMY);
  EXPECT_EQ(ArmyShows(), home);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_TRUE(StandInCalls().empty());
}

TEST_F(MapMouse, ARightClickOnAStackOpensTheArmyScreenWithItSelected) {
  ClaimBlock(home);
  // The properties dialog draws in the play window; Cancel answers it once it is up.
  gpPlayOffport = dib[kPlaySurface].pOffport;
  hWorldMap = window;
  bool shown = false;
  input->AfterPolls(2, [this, &shown] {
    shown = UnitPropMenu() != nullptr;
    input->ClickAt([] {
      RECT r{};
      if (SMenuItem* item = FindSMenuItemID(UnitPropMenu(), UP_CANCEL)) GetSMenuItemGlobalRect(item, &r);
      return r;
    })();
  });
  ScreenPoint p = On(bx, by, kLower);
  RightMouseDownOnWorldMap(p.x, p.y, p.x, p.y);
  EXPECT_EQ(ArmyShows(), home);
  EXPECT_EQ(SelectedIds(), OwnUnits(home, 1)) << "the troopers";
  EXPECT_TRUE(shown) << "their properties";
  EXPECT_EQ(input->pendingActions(), 0);
  EXPECT_TRUE(StandInCalls().empty());

  // Foreign units: the army screen alone, nothing selected.
  CloseArmy();
  screenStandIns = StandInRecord{};
  p = On(bx + 1, by);
  RightMouseDownOnWorldMap(p.x, p.y, p.x, p.y);
  EXPECT_EQ(ArmyShows(), home);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_TRUE(StandInCalls().empty());
  // The army screen already up opens nothing more for foreign units.
  RightMouseDownOnWorldMap(p.x, p.y, p.x, p.y);
  EXPECT_EQ(ArmyShows(), home);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_TRUE(StandInCalls().empty());
}

// A stack whose units the army screen cannot list selects nothing there, and no properties dialog
// opens: two transports a row, two hundred of them, fill the table before the troopers' rows.
TEST_F(MapMouse, ARightClickOnAStackTheArmyScreenCannotListOpensNoProperties) {
  ClaimBlock(home);
  gpPlayOffport = dib[kPlaySurface].pOffport;
  hWorldMap = window;
  ASSERT_FALSE(OwnUnits(home, 1).empty());
  for (int i = 0; i < 2 * kArmyRows; ++i) ASSERT_NE(PlaceUnitRecord(home, 0, SHIP_TRANSPORT), nullptr) << i;
  // Were the dialog to open, this would close it (a dialog left up would hold the test).
  bool shown = false;
  input->AfterPolls(2, [this, &shown] {
    if (UnitPropMenu() == nullptr) return;
    shown = true;
    input->ClickAt([] {
      RECT r{};
      if (SMenuItem* item = FindSMenuItemID(UnitPropMenu(), UP_CANCEL)) GetSMenuItemGlobalRect(item, &r);
      return r;
    })();
  });
  const ScreenPoint p = On(bx, by, kLower);
  RightMouseDownOnWorldMap(p.x, p.y, p.x, p.y);
  EXPECT_EQ(ArmyShows(), home);
  EXPECT_EQ(armyScreen.totalRows, kArmyRows);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_FALSE(shown);
  EXPECT_EQ(UnitPropMenu(), nullptr);
  EXPECT_TRUE(StandInCalls().empty());
}

// --- drags through the play window ------------------------------------------------------------------

// The frame (set, frame) of the marker art as it shows at (x, y): opaque pixels by position, the
// transparent ones left out (they differ between two backgrounds).
std::vector<std::pair<int, uint32_t>> MarkerPixels(const MapMouse& t, int set, int frame,
                                                   int x, int y) {
  KVLibData handle = GetKvLibDataHandleEx(nullptr, IMAG_TYPE_CODE, KVLibCode('U', 'I', '0', '1'), 0, KVLIB_ADD_REF);
  if (handle == nullptr) return {};
  auto* image = static_cast<ImageDef*>(LockMPHandle(KvLibMemHandle(handle), 1));
  std::vector<uint32_t> on[2];
  for (int k = 0; k < 2; ++k) {
    SetActiveSurface(kPlaySurface);
    ClipRect(0, 0, 640, 480, 150 + k, 1);
    DrawUnitArt(image, set, frame, x, y);
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) on[k].push_back(t.Pixel(x + i, y + j));
  }
  LockMPHandle(KvLibMemHandle(handle), 0);
  DisposeKvLibDataHandleEx(handle, 1);
  std::vector<std::pair<int, uint32_t>> opaque;
  for (size_t i = 0; i < on[0].size(); ++i)
    if (on[0][i] == on[1][i]) opaque.emplace_back(static_cast<int>(i), on[0][i]);
  return opaque;
}

TEST_F(MapMouse, ADraggedMarkerFollowsTheCursorAndAReleaseAtHomeLeavesTheMapAsItWas) {
  ClaimBlock(home);
  const int race = player[0].race;
  // Specialists (the colonizer's stack) on spot 4, lower half: frame 4 of the race's set.
  const ScreenPoint press = On(bx, by + 1, kLower);
  const ScreenPoint moves[] = {On(bx + 1, by + 1, 12), On(bx + 2, by, 20)};
  std::vector<std::vector<std::pair<int, uint32_t>>> expected;
  for (const ScreenPoint& p : moves) expected.push_back(MarkerPixels(*this, kOwnMarkerSet + race, kMarkerSpecialist, p.x - 8, p.y - 8));
  ASSERT_GT(expected[0].size(), 20u) << "the marker art is missing";
  Clear();
  RedrawWorldMap();

  BackWndLButtonDown(plat::MAKELPARAM(press.x, press.y), plat::MK_LBUTTON);
  ASSERT_EQ(DragDropActive(), 1);
  EXPECT_EQ(armyStackDrag, 3);
  EXPECT_EQ(armySourceTer, home);
  const std::vector<uint32_t> afterPress = Snapshot();
  for (size_t k = 0; k < 2; ++k) {
    const ScreenPoint p = moves[k];
    BackWndMouseMove(plat::MAKELPARAM(p.x, p.y), plat::MK_LBUTTON);
    int wrong = 0;
    for (const auto& [i, v] : expected[k]) wrong += At(p.x - 8 + i % 16, p.y - 8 + i / 16) != v ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "move " << k;
  }
  EXPECT_EQ(dragLeftTerritory, 0);
  BackWndLButtonUp(plat::MAKELPARAM(moves[1].x, moves[1].y), 0);
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_TRUE(Snapshot() == afterPress) << "the map differs from the one after the press";
  EXPECT_EQ(ArmyShows(), home);
  EXPECT_EQ(SelectedIds(), OwnUnits(home, 3));
}

TEST_F(MapMouse, TroopersDraggedOntoANeighbourThroughThePlayWindowMove) {
  ClaimBlock(home);
  CommandRecorder rec;
  const std::vector<int> troopers = OwnUnits(home, 1);
  // The neighbour's tile nearest the base tile, in view with it.
  int nx = -1, ny = -1, best = 1 << 20;
  for (int y = 0; y < world.h; ++y)
    for (int x = 0; x < world.w; ++x)
      if (TileOwner(x, y) == fixture.second && std::abs(x - bx) + std::abs(y - by) < best) {
        best = std::abs(x - bx) + std::abs(y - by);
        nx = x;
        ny = y;
      }
  ASSERT_LT(std::abs(ny - by), 6);
  scrollTop = std::max(0, std::min(by, ny) - 2);
  const ScreenPoint press = On(bx, by, kLower);
  const ScreenPoint drop = On(nx, ny);
  BackWndLButtonDown(plat::MAKELPARAM(press.x, press.y), plat::MK_LBUTTON);
  ASSERT_EQ(DragDropActive(), 1);
  BackWndMouseMove(plat::MAKELPARAM(drop.x, drop.y), plat::MK_LBUTTON);
  EXPECT_EQ(dragLeftTerritory, 1);
  BackWndLButtonUp(plat::MAKELPARAM(drop.x, drop.y), 0);
  EXPECT_EQ(MovedIds(rec), troopers) << rec.Listing();
  EXPECT_TRUE(StandInCalls().empty());
}

// --- what the mouse may change -------------------------------------------------------------------------

// The state image with the territories' active and highlight marks (flags 0x1, 0x2) left out: the
// per-turn state check leaves them out too, so each machine may mark its own.
StateImage ImageWithoutMarks() {
  std::vector<int32_t> saved;
  for (tagTer& t : territory) {
    saved.push_back(t.flags);
    t.flags &= ~(TER_FLAG_SELECTED | TER_FLAG_SELECTED2);
  }
  StateImage image = TakeStateImage();
  for (size_t i = 0; i < saved.size(); ++i) territory[i].flags = saved[i];
  return image;
}

TEST_F(MapMouse, DragsBalloonsAndNavigationChangeOnlyTheMarks) {
  ClaimBlock(home);
  RedrawWorldMap();
  const StateImage before = ImageWithoutMarks();
  const StateImage full = TakeStateImage();
  const auto press = [](ScreenPoint p) { BackWndLButtonDown(plat::MAKELPARAM(p.x, p.y), plat::MK_LBUTTON); };
  const auto move = [](ScreenPoint p) { BackWndMouseMove(plat::MAKELPARAM(p.x, p.y), plat::MK_LBUTTON); };
  const ScreenPoint elsewhere = PointOf(fixture.second);
  Show(bx, by);
  // Drags of a stack, the colonists and a material, each moved over another territory and
  // cancelled; a drag of foreign units does not start.
  for (ScreenPoint p : {On(bx, by, kLower), On(bx + 2, by + 2), On(bx + 1, by)}) {
    press(p);
    move(On(bx + 3, by + 2));
    move(elsewhere);
    DragDropCancel();
  }
  resourcesVisible = 1;
  press(On(bx, by));
  move(elsewhere);
  DragDropCancel();
  resourcesVisible = 0;
  // Presses and double clicks on other territories and on markers; navigation.
  press(elsewhere);
  MouseDblClkOnWorldMap(On(bx, by).x, On(bx, by).y);
  BackWndLButtonUp(plat::MAKELPARAM(10, 10), 0);
  ScrollMap(1, 1);
  ScrollMap(3, 2);
  CenterOnPos(bx, by);
  NextTerritory();
  PreviousTerritory();
  ActivateTerritory(fixture.home[1], 0);
  // Balloon help resting over the map.
  balloonHelpEnabled = 1;
  for (int tick = 0; tick < 8; ++tick) IncBalloonHelpTime();
  EndBalloonHelp();

  EXPECT_EQ(FirstDifference(ImageWithoutMarks(), before), "");
  EXPECT_NE(FirstDifference(TakeStateImage(), full), "") << "the active territory's mark moved";
}

// --- unit drops ------------------------------------------------------------------------------------------

TEST_F(MapMouse, ADraggedStackMovesThoseUnitsAlone) {
  CommandRecorder rec;
  const std::vector<int> troopers = OwnUnits(home, 1);
  ASSERT_EQ(troopers.size(), 2u);
  armyStackDrag = 1;
  armySourceTer = home;
  dragLeftTerritory = 1;
  const ScreenPoint p = PointOf(fixture.second);
  DropWorldMapArmy(p.x, p.y);
  EXPECT_EQ(MovedIds(rec), troopers) << rec.Listing();
  for (int id : troopers) EXPECT_EQ(UnitById(id)->dst, TerRefFromNumber(fixture.second));
  EXPECT_TRUE(StandInCalls().empty());
}

TEST_F(MapMouse, AStackReleasedAtHomeOpensTheArmyScreenWithItsKind) {
  CommandRecorder rec;
  armyStackDrag = 1;
  armySourceTer = home;
  dragLeftTerritory = 0;
  const ScreenPoint p = PointOf(home);
  DropWorldMapArmy(p.x, p.y);
  EXPECT_TRUE(rec.commands().empty());
  EXPECT_EQ(ArmyShows(), home);
  EXPECT_EQ(SelectedIds(), OwnUnits(home, 1));
}

TEST_F(MapMouse, MissilesGoOnlyToNeutralOrEnemyLand) {
  CommandRecorder rec;
  armyStackDrag = 4;
  armySourceTer = home;
  dragLeftTerritory = 1;
  const ScreenPoint p = PointOf(fixture.second);
  DropWorldMapArmy(p.x, p.y);
  EXPECT_TRUE(rec.commands().empty()) << rec.Listing();
  ASSERT_EQ(boxes.messageTexts.size(), 1u);
  EXPECT_EQ(boxes.messageTexts[0], "Missiles can only be launched into neutral or enemy territories.");
  EXPECT_EQ(boxes.messages[0], "Derev's Advice");
  EXPECT_EQ(boxes.messagePictures[0], 9);

  // The single-unit drop says the same.
  for (tagArmy& a : armies)
    if (a.type != NO_UNIT && a.unitClass == UC_MISSILE && a.owner == 0) selectedArmy = &a;
  ASSERT_NE(selectedArmy, nullptr);
  DropArmy(fixture.second, 0);
  EXPECT_EQ(boxes.messageTexts.size(), 2u);
  EXPECT_TRUE(rec.commands().empty());
}

TEST_F(MapMouse, SingleUnitDrops) {
  CommandRecorder rec;
  // Land troops aboard a transport at sea do not step onto another sea.
  int otherSea = 0;
  for (int t = 1; t <= world.numTerritories && otherSea == 0; ++t)
    if (t != fixture.sea && IsRealTerritory(territory[t]) && IsSeaTerritory(territory[t])) otherSea = t;
  ASSERT_NE(otherSea, 0);
  tagArmy* aboard = CargoSlot(fixture.transport, 0);
  ASSERT_NE(aboard, nullptr);
  selectedArmy = aboard;
  DropArmy(otherSea, 0);
  EXPECT_TRUE(rec.commands().empty());
  EXPECT_TRUE(aboard->dst.IsNull());

  // Onto its own territory: the standing order is cancelled.
  tagArmy* trooper = UnitById(OwnUnits(home, 1).front());
  trooper->dst = TerRefFromNumber(fixture.second);
  selectedArmy = trooper;
  territory[fixture.movedFrom].flags |= TER_FLAG_SELECTED2;
  DropArmy(home, 0);
  EXPECT_TRUE(trooper->dst.IsNull());
  EXPECT_TRUE(rec.commands().empty());
  EXPECT_EQ(territory[fixture.movedFrom].flags & TER_FLAG_SELECTED2, 0);

  // One unit, then with Alt every unit of its kind and owner in its list.
  DropArmy(fixture.second, 0);
  EXPECT_EQ(MovedIds(rec), std::vector<int>{trooper->globalID});
  rec.Clear();
  std::vector<int> sameKind;
  for (const tagArmy& a : armies) {
    if (a.type != NO_UNIT && a.owner == 0 && a.curTerritory == TerRefFromNumber(home) &&
        GetLandUnitType(const_cast<tagArmy*>(&a)) == GetLandUnitType(trooper) &&
        a.unitClass != UC_FORT && a.unitClass != UC_MINE) {  // these two never move
      sameKind.push_back(a.globalID);
    }
  }
  std::sort(sameKind.begin(), sameKind.end());
  ASSERT_GT(sameKind.size(), 2u);
  selectedArmy = UnitById(sameKind.front());
  DropArmy(fixture.second, 1);
  EXPECT_EQ(MovedIds(rec), sameKind) << rec.Listing();
}

TEST_F(MapMouse, WithAltMissilesOfTheTargetsOwnerGoOnlyBackWhereTheyStarted) {
  CommandRecorder rec;
  std::vector<tagArmy*> missiles;
  for (tagArmy& a : armies)
    if (a.type != NO_UNIT && a.unitClass == UC_MISSILE && a.owner == 0) missiles.push_back(&a);
  ASSERT_EQ(missiles.size(), 1u);
  tagArmy* stranded = PlaceUnitRecord(home, 0, missiles[0]->type);
  ASSERT_NE(stranded, nullptr);
  ASSERT_EQ(stranded->unitClass, UC_MISSILE);
  // The selected missile came from the target, the other one from home.
  tagArmy* back = missiles[0];
  back->startTerritory = TerRefFromNumber(fixture.second);
  stranded->startTerritory = TerRefFromNumber(home);
  selectedArmy = back;
  DropArmy(fixture.second, 1);
  EXPECT_TRUE(boxes.messageTexts.empty());
  EXPECT_EQ(MovedIds(rec), std::vector<int>{back->globalID}) << rec.Listing();
  EXPECT_TRUE(stranded->dst.IsNull());
}

// --- colonists ---------------------------------------------------------------------------------------------

class Colonists : public MapMouse {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapMouse::SetUp());
    source = fixture.second;  // 1500 people, housing
    target = home;            // room for 500 (MaxPop)
    territory[source].population = 500;
    territory[target].population = 0;
    ASSERT_EQ(MaxPop(&territory[target]), 500);
    PACKED_SET(player[0].materials, CREDITS, 1000);
  }
  // Drops the source's colonists on t; the move commands sent.
  std::vector<RecordedCommand> DropOn(int t) {
    CommandRecorder rec;
    movePopSource = source;
    const ScreenPoint p = PointOf(t);
    DropPopulation(p.x, p.y);
    EXPECT_EQ(movePopSource, 0);
    return rec.Sent(0, CMD_MOVE_POPULATION);
  }
  static C_GENERIC Expected(int s, int d, int num) {
    return PackCommand(Command{CMD_MOVE_POPULATION, 0, {num, 1}, s, d, -1, -1});
  }
  static void ExpectMove(const std::vector<RecordedCommand>& sent, const C_GENERIC& want) {
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].item, want.dItem);
    EXPECT_EQ(sent[0].data[0], want.dData1);
    EXPECT_EQ(sent[0].data[1], want.dData2);
    EXPECT_EQ(sent[0].data[2], want.dData3);
    EXPECT_EQ(sent[0].data[3], want.dData4);
  }
  int source = 0, target = 0;
};

TEST_F(Colonists, FewPeopleMoveOneColonistWithoutAsking) {
  territory[source].population = 150;
  ExpectMove(DropOn(target), Expected(source, target, 100));
  EXPECT_TRUE(screenStandIns.calls.empty()) << "no amount dialog";
}

TEST_F(Colonists, TheAmountDialogAndTheCreditCheck) {
  screenStandIns.Queue("RunMoveStuffDialog", 3);
  PACKED_SET(player[0].materials, CREDITS, 60);
  EXPECT_TRUE(DropOn(target).empty());
  EXPECT_EQ(ArgsOf("RunMoveStuffDialog"), (std::vector<int>{11, 500, 25}));
  ASSERT_EQ(boxes.messages.size(), 1u);
  EXPECT_EQ(boxes.messages[0], "Transfer failed");
  EXPECT_EQ(boxes.messageTexts[0], "You need 25 credits to move each colonist.");
  EXPECT_EQ(boxes.messagePictures[0], 17);

  screenStandIns.Queue("RunMoveStuffDialog", 3);
  PACKED_SET(player[0].materials, CREDITS, 100);
  const int before = territory[target].population;
  ExpectMove(DropOn(target), Expected(source, target, 300));
  EXPECT_EQ(territory[target].population, before + 300);

  // Cancel, and a number below 1, send nothing.
  for (int typed : {0, -4}) {
    screenStandIns.Queue("RunMoveStuffDialog", typed);
    EXPECT_TRUE(DropOn(target).empty()) << typed;
  }
}

TEST_F(Colonists, MovingEveryoneAsksAboutAbandoningTheTerritory) {
  screenStandIns.Queue("RunMoveStuffDialog", 5);
  boxes.QueueMessageAnswer(2);
  EXPECT_TRUE(DropOn(target).empty());
  ASSERT_EQ(boxes.messages.size(), 1u);
  EXPECT_EQ(boxes.messages[0], "Abandoning Territory");
  EXPECT_EQ(boxes.messageTexts[0], std::string("You will abandon this territory if you move everyone out of it.\n"
                                               "Are you sure that you want to leave ") +
                                       territory[source].name + "?");
  EXPECT_EQ(boxes.messagePictures[0], 12);
  EXPECT_EQ(territory[source].population, 500);

  // A number beyond the people there moves them all (after the same question).
  screenStandIns.Queue("RunMoveStuffDialog", 9999);
  boxes.QueueMessageAnswer(1);
  ExpectMove(DropOn(target), Expected(source, target, 500));
  EXPECT_EQ(boxes.messages.size(), 2u);
}

TEST_F(Colonists, ForeignUnhousedAndFullTargetsSayWhy) {
  struct Case {
    const char* what;
    int art;
    std::string text;
  };
  // Foreign: seat 1's home.
  screenStandIns.Queue("RunMoveStuffDialog", 1);
  EXPECT_TRUE(DropOn(fixture.home[1]).empty());
  // Unhoused: an own territory without housing.
  const int bare = fixture.seenOnly;
  territory[bare].owner = 0;
  territory[bare].population = 0;
  screenStandIns.Queue("RunMoveStuffDialog", 1);
  EXPECT_TRUE(DropOn(bare).empty());
  // Full: the target at its limit.
  territory[target].population = static_cast<int16_t>(MaxPop(&territory[target]));
  screenStandIns.Queue("RunMoveStuffDialog", 1);
  EXPECT_TRUE(DropOn(target).empty());

  const std::vector<std::string> want = {
      "You can only move colonists into territories you own.",
      "You must first send a Colonizer here and give it the Build\nSettlement mission.  Then you can move "
      "colonists into this territory.",
      std::string(territory[target].name) +
          " is full of colonists.  There isn't room for more colonists to move in here.  Either you need "
          "to build more Housing or you have reached the territory's population limit.",
  };
  EXPECT_EQ(boxes.messageTexts, want);
  EXPECT_EQ(boxes.messagePictures, (std::vector<int>{11, 11, 11}));
}

TEST_F(Colonists, ASourceWithNobodyLeftMovesNobodyAndAsksNothing) {
  territory[source].population = 0;
  EXPECT_TRUE(DropOn(target).empty());
  EXPECT_TRUE(boxes.messages.empty());
  EXPECT_TRUE(screenStandIns.calls.empty());
}

TEST_F(Colonists, ADropOffBothMapsForgetsTheDrag) {
  movePopSource = source;
  CommandRecorder rec;
  DropPopulation(300, 400);  // the panel, below the map and left of the satellite map
  EXPECT_EQ(movePopSource, 0);
  EXPECT_TRUE(rec.commands().empty());
  EXPECT_TRUE(screenStandIns.calls.empty());
  // Off the planet, and on the source itself, nothing happens either.
  scrollLeft = world.w - 1;
  movePopSource = source;
  DropPopulation(kTile + 8, 8);
  EXPECT_TRUE(rec.commands().empty());
  EXPECT_TRUE(DropOn(source).empty());
  EXPECT_TRUE(boxes.messages.empty());
}

// --- materials ----------------------------------------------------------------------------------------------

TEST_F(MapMouse, MaterialDrops) {
  resourceDrag = IRON;
  resourceSourceTer = home;
  const int32_t stock = PACKED_GET(territory[home].materials, IRON);
  ASSERT_EQ(stock, 150);
  const auto drop = [&](int t) {
    CommandRecorder rec;
    const ScreenPoint p = PointOf(t);
    DropResource(p.x, p.y);
    return rec.Sent(0, CMD_TRANSFER);
  };

  // Unowned: the shipping text, nothing sent.
  const int unowned = fixture.seenOnly;
  territory[unowned].owner = -1;
  EXPECT_TRUE(drop(unowned).empty());
  ASSERT_EQ(boxes.messageTexts.size(), 1u);
  EXPECT_EQ(boxes.messageTexts[0], "You can only ship resources to territories that another colony owns.");
  EXPECT_EQ(boxes.messagePictures[0], 14);

  // Own: 40 typed moves 40 of iron and nothing else.
  screenStandIns.Queue("RunMoveStuffDialog", 40);
  const std::vector<RecordedCommand> sent = drop(fixture.second);
  EXPECT_EQ(ArgsOf("RunMoveStuffDialog")[0], IRON);
  EXPECT_EQ(ArgsOf("RunMoveStuffDialog")[1], 150);
  EXPECT_EQ(ArgsOf("RunMoveStuffDialog")[2], CalcTransferOverhead(&territory[home], &territory[fixture.second]));
  ASSERT_EQ(sent.size(), static_cast<size_t>(TOTAL_MATERIALS - 1));
  // One command a material: the material in the first data word, the amount in the second.
  for (const RecordedCommand& c : sent) {
    EXPECT_EQ(c.data[1], c.data[0] == IRON ? 40 : 0) << "material " << c.data[0];
  }

  // More than the stock moves the stock; nothing typed moves nothing.
  screenStandIns.Queue("RunMoveStuffDialog", 9999);
  const std::vector<RecordedCommand> all = drop(fixture.second);
  ASSERT_EQ(all.size(), static_cast<size_t>(TOTAL_MATERIALS - 1));
  EXPECT_EQ(all[IRON - 1].data[0], IRON);
  EXPECT_EQ(all[IRON - 1].data[1], 150);
  screenStandIns.Queue("RunMoveStuffDialog", 0);
  EXPECT_TRUE(drop(fixture.second).empty());

  // Foreign: the trade screen.
  EXPECT_TRUE(drop(fixture.home[1]).empty());
  EXPECT_EQ(ArgsOf("RunTrade"), (std::vector<int>{home, fixture.home[1], IRON}));
}

}  // namespace world_map_mouse_test
