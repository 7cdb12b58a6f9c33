// The army screen over the fixture planet's map, on a territory of units of every row kind: the
// row table, the cell under the mouse, clicks with and without Shift and Ctrl, drops on the map,
// disbanding, scrolling, the play window's hot spots, what it leaves unchanged, and its pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_table.h"
#include "ai/world_analysis.h"
#include "engine/game/debug_aids.h"
#include "engine/game/session_loop.h"
#include "engine/military/missions.h"
#include "engine/state/army_record.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/messages.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "presentation/unit_markers.h"
#include "presentation/world_map_mouse.h"
#include "presentation/world_view.h"
#include "presentation/world_view_harness.h"
#include "screens/army_screen.h"
#include "screens/help_tree.h"
#include "screens/screens_services.h"
#include "screens/unit_properties.h"
#include "support/army_territory.h"
#include "support/command_recorder.h"
#include "support/held_keys.h"
#include "support/message_box_recorder.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace army_screen_test {

// A play-window point in the middle of a cell of visible row v, column c.
struct Point {
  int x, y;
};
Point CellPoint(int v, int c) { return Point{kArmyGridLeft + kArmyCellWidth * c + 18, kArmyGridTop + kArmyCellHeight * v + 18}; }

class ArmyScreen : public world_view_harness::MapViewTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open(8)); }

  void Open(int depth) {
    ASSERT_NO_FATAL_FAILURE(Begin(depth));
    gpPlayOffport = dib[kPlaySurface].pOffport;
    hWorldMap = window;
    localHumanPlayer = 0;
    units = PlaceArmyTerritory(fixture.second, fixture.home[0], fixture.movedFrom);
    ASSERT_NE(units.movedIn, nullptr) << "the unit pool ran out";
    ShowTerritory(fixture.home[0]);
    // The screen shows the active territory, as the map's handlers keep it.
    activeTerritory = units.ter;
    ASSERT_EQ(InitArmy(units.ter), 1);
    ASSERT_EQ(curDialog, DLG_ARMY);
  }

  void ReleaseViews() override {
    CloseArmy();
    DragDropCancel();
    gpPlayOffport = nullptr;
    hWorldMap = 0;
    hMainWnd = 0;
  }

  // Scrolls the map so that a tile of t is in view; that tile's point on the play window.
  Point ShowTerritory(int t) {
    for (int y = 0; y < world.h; ++y)
      for (int x = 0; x < world.w; ++x)
        if (TileOwner(x, y) == t) {
          scrollLeft = std::clamp(x - 6, 0, std::max(0, static_cast<int>(scrollRight)));
          scrollTop = std::clamp(y - 3, 0, std::max(0, static_cast<int>(scrollBottom)));
          int sx = 0, sy = 0;
          GetWorldScreenCoord(x, y, &sx, &sy);
          return Point{sx + 8, sy + 8};
        }
    ADD_FAILURE() << "territory " << t << " has no tile";
    return Point{-1, -1};
  }

  // A land territory where no unit stands, none of the fixture's named ones.
  int EmptyTerritory() const {
    for (int t = 1; t <= LastTerritoryNumber(); ++t) {
      if (!IsRealTerritory(territory[t]) || IsSeaTerritory(territory[t])) continue;
      if (t == units.ter || t == units.elsewhere || t == units.movedFrom) continue;
      bool used = false;
      for (const tagArmy& a : armies) used = used || (a.type != NO_UNIT && a.curTerritory == TerRefFromNumber(t));
      if (!used) return t;
    }
    ADD_FAILURE() << "no empty territory";
    return units.ter;
  }

  // Answers the unit properties dialog with Cancel at its second poll; *shown tells whether it
  // was up then.
  void CancelPropertiesWhenShown(bool* shown) {
    input->AfterPolls(2, [this, shown] {
      *shown = UnitPropMenu() != nullptr;
      input->ClickAt([] {
        RECT r{};
        if (SMenuItem* item = FindSMenuItemID(UnitPropMenu(), UP_CANCEL)) GetSMenuItemGlobalRect(item, &r);
        return r;
      })();
    });
  }

  static void Click(Point p) { ArmyMouseDown(p.x, p.y, 0, 0, 0, kArmyFirstRowHotSpot); }

  // The units selected, in reading order.
  static std::vector<tagArmy*> Selected() {
    std::vector<tagArmy*> v;
    for (const ROW& r : rowArry)
      for (const UNIT_DISPLAY& cell : r.units)
        if (cell.status == kCellSelected) v.push_back(cell.armyPtr);
    return v;
  }

  static std::vector<int> IdsOf(const std::vector<RecordedCommand>& commands, int code) {
    std::vector<int> ids;
    for (const RecordedCommand& c : commands)
      if (c.code == code) ids.push_back(c.item);
    return ids;
  }

  static std::vector<int> IdsOf(const std::vector<tagArmy*>& units) {
    std::vector<int> ids;
    for (const tagArmy* a : units) ids.push_back(a->globalID);
    return ids;
  }

  ArmyTerritory units;
};

// --- the rows -----------------------------------------------------------------------------------

TEST_F(ArmyScreen, RowsHoldEachKindInItsLayoutOwnUnitsFirst) {
  struct Expected {
    int kind;
    std::vector<std::pair<int, tagArmy*>> cells;  // column, unit
  };
  std::vector<Expected> expected = {
      {kRowCruisers, {{0, units.armedCruiser}, {1, units.missile}, {3, units.bareCruiser}}},
      {kRowTransports,
       {{0, units.fullTransport}, {1, units.fullCargo[0]}, {2, units.fullCargo[1]}, {3, units.fullCargo[2]},
        {6, units.oneTransport}, {7, units.oneCargo}}},
      {kRowTroopers, {}},
      {kRowTroopers, {{0, units.troopers[10]}, {1, units.troopers[11]}}},
      {kRowVehicles, {{0, units.artillery}}},
      {kRowAir, {{0, units.bomber}}},
      {kRowMissiles, {{0, units.awayMissile}}},
      {kRowTroopers, {{0, units.foreign}}},  // seat 1's race after the local one's
  };
  for (int c = 0; c < 10; ++c) expected[2].cells.push_back({c, units.troopers[static_cast<size_t>(c)]});

  ASSERT_EQ(armyScreen.totalRows, static_cast<int>(expected.size()));
  for (size_t r = 0; r < expected.size(); ++r) {
    const ROW& row = rowArry[r];
    EXPECT_FALSE(row.isEmpty) << "row " << r;
    EXPECT_EQ(row.unitClass, expected[r].kind) << "row " << r;
    std::vector<std::pair<int, tagArmy*>> cells;
    for (int c = 0; c < kArmyColumns; ++c) {
      if (row.units[c].status != kCellEmpty) cells.push_back({c, row.units[c].armyPtr});
      EXPECT_TRUE(row.units[c].status == kCellEmpty || row.units[c].status == kCellShown) << r << "," << c;
    }
    EXPECT_EQ(cells, expected[r].cells) << "row " << r;
  }
  EXPECT_TRUE(rowArry[expected.size()].isEmpty);
  // Each unit once: the spying and the moved-in units not at all, cargo only behind its carrier.
  int listed = 0;
  for (const ROW& row : rowArry)
    for (const UNIT_DISPLAY& cell : row.units) listed += cell.status != kCellEmpty ? 1 : 0;
  EXPECT_EQ(listed, 25);
}

// The rows list the other seats' units the map shows here: the spy, the unit still under the
// cover it took at the turn's start and the unit that moved in stay off; the debug view shows the
// first two, and the unit that moved in where it started.
TEST_F(ArmyScreen, OtherSeatsUnitsAreListedAsTheMapShowsThem) {
  ASSERT_NE(units.undercover, nullptr);
  // By where it is seen alone the unit under cover would be listed here.
  ASSERT_EQ(WhereSeeArmy(units.undercover, 0), &territory[units.ter]);

  auto listedForeign = [] {
    std::vector<tagArmy*> v;
    for (const ROW& r : rowArry)
      for (const UNIT_DISPLAY& cell : r.units)
        if (cell.status != kCellEmpty && cell.armyPtr->owner != 0) v.push_back(cell.armyPtr);
    return v;
  };
  // The other seats' units the map counts on its markers.
  auto mapCount = [](int t) {
    int byRace[kMarkerRaces] = {};
    int byStack[kNumStackKinds] = {};
    int loaded = 0;
    CountNumVisibleArmies(&territory[t], byRace, byStack, &loaded);
    int n = 0;
    for (int r : byRace) n += r;
    return n;
  };
  auto has = [](const std::vector<tagArmy*>& v, const tagArmy* a) { return std::find(v.begin(), v.end(), a) != v.end(); };

  struct Case {
    int debug;
    int shown;  // territory
    std::vector<tagArmy*> in, out;
  };
  const std::vector<Case> cases = {
      {0, units.ter, {units.foreign}, {units.spy, units.undercover, units.movedIn}},
      {0, units.movedFrom, {units.movedIn}, {units.spy, units.undercover}},
      {1, units.ter, {units.foreign, units.spy, units.undercover}, {units.movedIn}},
      {1, units.movedFrom, {units.movedIn}, {units.spy, units.undercover}},
  };
  for (const Case& c : cases) {
    debugVar2 = c.debug;
    armyScreen.curTerritory = c.shown;
    FillRows();
    const std::vector<tagArmy*> listed = listedForeign();
    for (const tagArmy* a : c.in) EXPECT_TRUE(has(listed, a)) << "debug " << c.debug << " territory " << c.shown;
    for (const tagArmy* a : c.out) EXPECT_FALSE(has(listed, a)) << "debug " << c.debug << " territory " << c.shown;
    EXPECT_EQ(mapCount(c.shown), static_cast<int>(listed.size()))
        << "the map's count, debug " << c.debug << " territory " << c.shown;
  }
  debugVar2 = 0;

  // Aboard another seat's transport: the trooper shows behind it, the spy does not.
  const int t = EmptyTerritory();
  territory[t].whoSees[0] = 4;
  tagArmy* transport = PlaceUnitRecord(t, 1, SHIP_TRANSPORT, true);
  tagArmy* trooper = PlaceUnitRecord(t, 1, INFANTRY1, true);
  tagArmy* spy = PlaceUnitRecord(t, 1, SCOUT, true);
  ASSERT_NE(spy, nullptr);
  PutAboard(trooper, transport);
  PutAboard(spy, transport);
  spy->mission = MISSION_SPY;
  spy->flags |= ARMY_FLAG_COVERT;
  armyScreen.curTerritory = t;
  ASSERT_EQ(FillRows(), 1);
  EXPECT_EQ(listedForeign(), (std::vector<tagArmy*>{transport, trooper}));
  EXPECT_EQ(rowArry[0].units[2].status, kCellEmpty);
}

TEST_F(ArmyScreen, TheLocalRaceComesFirstWhateverItIs) {
  for (int race : {0, 2, 6}) {
    player[0].race = static_cast<int8_t>(race);
    player[1].race = 1;
    ASSERT_EQ(FillRows(), 8) << race;
    EXPECT_EQ(rowArry[0].units[0].armyPtr, units.armedCruiser) << race;
    EXPECT_EQ(rowArry[7].units[0].armyPtr, units.foreign) << race;
  }
}

TEST_F(ArmyScreen, FillingStopsAtTheLastRow) {
  // Two transports a row: 240 of them would need 120 rows.
  int placed = 0;
  const int t = EmptyTerritory();
  territory[t].whoSees[0] = 4;
  for (int i = 0; i < 240 && PlaceUnitRecord(t, 0, SHIP_TRANSPORT) != nullptr; ++i) ++placed;
  ASSERT_GT(placed, 2 * kArmyRows) << "the pool ran out";
  armyScreen.curTerritory = t;
  EXPECT_EQ(FillRows(), kArmyRows);
  for (const ROW& row : rowArry) {
    EXPECT_FALSE(row.isEmpty);
    EXPECT_EQ(row.units[0].status, kCellShown);
    EXPECT_EQ(row.units[6].status, kCellShown);
  }
}

TEST_F(ArmyScreen, AMissileShowsBehindItsCruiserOnlyWhereBothStand) {
  EXPECT_EQ(IsCargo(units.missile), 1);
  EXPECT_EQ(IsCargo(units.awayMissile), 0);
  EXPECT_EQ(IsCargo(units.oneCargo), 1);
  EXPECT_EQ(IsCargo(units.armedCruiser), 0) << "a cruiser holds its missile but is never cargo";
  EXPECT_EQ(IsCargo(units.fullTransport), 0);
  EXPECT_EQ(IsCargo(units.troopers[0]), 0);
}

// Saved records whose carrier slots and units disagree: a unit is shown behind a carrier only when
// it names that carrier back and is seen there, so nothing shows twice and nothing hidden shows.
TEST_F(ArmyScreen, CarrierSlotsTheirUnitsDoNotConfirmShowNobodyTwiceAndNothingHidden) {
  struct Case {
    const char* what;
    tagArmy* carrier;
    tagArmy* named;  // written into the carrier's first slot
    enum { kKeeps, kForgets, kNamesCarrier } unitSlot;  // what the named unit's own first slot holds
    bool shown;      // the named unit is listed (once) or not at all
  };
  const Case cases[] = {
      {"a load that names no carrier", units.fullTransport, units.fullCargo[0], Case::kForgets, true},
      {"a trooper in a cruiser's slot", units.bareCruiser, units.troopers[0], Case::kKeeps, true},
      {"another cruiser's missile", units.bareCruiser, units.missile, Case::kKeeps, true},
      {"a spying foreign unit that names the cruiser", units.bareCruiser, units.spy, Case::kNamesCarrier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ArmyRef carrierSlot = PACKED_GET(c.carrier->cargo, 0);
    const ArmyRef unitSlot = PACKED_GET(c.named->cargo, 0);
    PACKED_SET(c.carrier->cargo, 0, ArmyRefOf(c.named));
    if (c.unitSlot == Case::kForgets) PACKED_SET(c.named->cargo, 0, ArmyRef{});
    if (c.unitSlot == Case::kNamesCarrier) PACKED_SET(c.named->cargo, 0, ArmyRefOf(c.carrier));
    FillRows();
    std::map<const tagArmy*, int> seen;
    for (const ROW& row : rowArry)
      for (const UNIT_DISPLAY& cell : row.units)
        if (cell.status != kCellEmpty) ++seen[cell.armyPtr];
    for (const auto& [unit, times] : seen) EXPECT_EQ(times, 1) << "unit " << unit->globalID;
    EXPECT_EQ(seen.count(c.named), c.shown ? 1u : 0u);
    // The carrier itself is still there, and the rest of the table with it.
    EXPECT_EQ(seen.count(c.carrier), 1u);
    EXPECT_EQ(seen.count(units.oneCargo), 1u);
    PACKED_SET(c.carrier->cargo, 0, carrierSlot);
    PACKED_SET(c.named->cargo, 0, unitSlot);
  }
  FillRows();
  EXPECT_EQ(rowArry[0].units[1].armyPtr, units.missile) << "the records put back show as before";
}

// --- the mouse -----------------------------------------------------------------------------------

TEST_F(ArmyScreen, TheCellUnderAPoint) {
  struct Case {
    int x, y;
    bool hit;
    int row, col;
  };
  const Case cases[] = {
      {143, 380, true, 0, 1},  {142, 403, true, 0, 0},  {107, 367, true, 0, 0},  {142, 404, true, 1, 0},
      {215, 380, true, 0, 3},  {466, 445, true, 2, 9},  {106, 380, false, 0, 0}, {300, 479, false, 0, 0},
      {468, 380, false, 0, 0}, {150, 366, false, 0, 0},
      {214, 380, false, 0, 0},  // column 2 of the cruisers' row holds nothing
  };
  for (const Case& c : cases) {
    int row = -1, col = -1;
    EXPECT_EQ(GetArmyIndices(c.x, c.y, &row, &col), c.hit) << c.x << "," << c.y;
    if (!c.hit) continue;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(col, c.col) << c.x << "," << c.y;
  }
}

TEST_F(ArmyScreen, PlainClicksSelectOneOwnUnitAndStartItsDrag) {
  Click(CellPoint(2, 4));
  EXPECT_EQ(Selected(), std::vector<tagArmy*>{units.troopers[4]});
  ASSERT_EQ(DragDropActive(), 1);
  EXPECT_EQ(dragDrop.callback, &ArmyDropPeople);
  const objcel* pic = GetArmyPic(0, INFANTRY1);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(dragDrop.s, pic->pixelData);
  EXPECT_EQ(dragDrop.basePoint, kDragAnchorCentre);
  DragDropCancel();

  Click(CellPoint(1, 7));
  EXPECT_EQ(Selected(), std::vector<tagArmy*>{units.oneCargo}) << "a plain click deselects the others";
  DragDropCancel();

  // Empty space: nothing selected, no drag.
  Click(CellPoint(0, 2));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_EQ(IsEmpty(), 1);
}

TEST_F(ArmyScreen, AnotherPlayersUnitIsNeverSelected) {
  // Rows 5-7 in view: the foreign unit at visible row 2.
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_PAGE_DOWN, 0, 0);
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_PAGE_DOWN, 0, 0);
  ASSERT_EQ(armyScreen.curRow, 5);
  Click(CellPoint(2, 0));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(DragDropActive(), 0);
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    Click(CellPoint(2, 0));
  }
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(SelectAllUnits(), 24) << "every own unit listed, the foreign one left out";
  EXPECT_EQ(rowArry[7].units[0].status, kCellShown);
}

TEST_F(ArmyScreen, CtrlTogglesAndShiftSelectsARun) {
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    Click(CellPoint(2, 1));
    Click(CellPoint(2, 3));
    DragDropCancel();
    EXPECT_EQ(Selected(), (std::vector<tagArmy*>{units.troopers[1], units.troopers[3]}));
    Click(CellPoint(2, 1));
    DragDropCancel();
    EXPECT_EQ(Selected(), std::vector<tagArmy*>{units.troopers[3]});
  }
  {
    // From the cell clicked last (2, 1) to the one clicked, in reading order.
    HeldKeys shift({plat::VK_SHIFT});
    Click(CellPoint(1, 7));
    DragDropCancel();
  }
  EXPECT_EQ(Selected(), (std::vector<tagArmy*>{units.oneCargo, units.troopers[0], units.troopers[1],
                                               units.troopers[3]}));
}

TEST_F(ArmyScreen, ShiftBeforeAnyClickRunsFromTheFirstVisibleCell) {
  {
    HeldKeys shift({plat::VK_SHIFT});
    Click(CellPoint(1, 2));
  }
  DragDropCancel();
  EXPECT_EQ(Selected(), (std::vector<tagArmy*>{units.armedCruiser, units.missile, units.bareCruiser,
                                               units.fullTransport, units.fullCargo[0], units.fullCargo[1]}));
  // An empty cell before the remembered one selects nothing.
  ClearUnits();
  Click(CellPoint(1, 7));
  DragDropCancel();
  ClearUnits();
  {
    HeldKeys shift({plat::VK_SHIFT});
    Click(CellPoint(1, 4));
  }
  EXPECT_TRUE(Selected().empty());
}

TEST_F(ArmyScreen, ScrollingToTwoShowsRowsTwoToFourWithTheirHotSpots) {
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_LINE_DOWN, 0, 0);
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_LINE_DOWN, 0, 0);
  ASSERT_EQ(armyScreen.curRow, 2);
  for (int v = 0; v < kArmyVisibleRows; ++v) {
    const HOTSPOT& h = hotSpot[kArmyFirstRowHotSpot + v];
    EXPECT_EQ(h.active, 1) << v;
    EXPECT_EQ(h.x, 107);
    EXPECT_EQ(h.y, 367 + 37 * v);
    EXPECT_EQ(h.w, 360);
    EXPECT_EQ(h.h, 37);
    int x = 0, y = 0;
    ASSERT_TRUE(GetArmyCoords(v, 0, &x, &y));
    EXPECT_EQ(y, 367 + 37 * v);
  }
  int row = 0, col = 0;
  ASSERT_TRUE(GetArmyIndices(110, 370, &row, &col));
  EXPECT_EQ(row, 2);
  ASSERT_TRUE(GetArmyIndices(110, 441, &row, &col));
  EXPECT_EQ(row, 4);
  Click(CellPoint(1, 1));
  DragDropCancel();
  EXPECT_EQ(Selected(), std::vector<tagArmy*>{units.troopers[11]});

  // The bar stops at the last page; a territory of one row leaves hot spots 14 and 15 off.
  for (int i = 0; i < 10; ++i) SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_LINE_DOWN, 0, 0);
  EXPECT_EQ(armyScreen.curRow, 5);
  const int lone = EmptyTerritory();
  territory[lone].whoSees[0] = 4;
  PlaceUnitRecord(lone, 0, MEDIC);
  ChangeDisplayedArmyTerritory(lone);
  EXPECT_EQ(armyScreen.curRow, 0);
  EXPECT_EQ(armyScreen.totalRows, 1);
  EXPECT_EQ(hotSpot[13].active, 1);
  EXPECT_EQ(hotSpot[14].active, 0);
  EXPECT_EQ(hotSpot[15].active, 0);
}

TEST_F(ArmyScreen, SelectAllUnitsOfTypeCountsOwnUnitsByStackKindOnLandAndAtSea) {
  struct Case {
    bool sea;
    int kind;
    int count;
  };
  // Own units listed: 2 cruisers, 2 transports, 14 troopers (12, and one aboard each transport),
  // 2 artillery (one aboard), a medic (aboard), a bomber and 2 missiles.
  const Case cases[] = {
      {false, 0, 2}, {false, 1, 14}, {false, 2, 1}, {false, 3, 1}, {false, 4, 2},
      {true, 0, 0},  {true, 1, 2},   {true, 2, 1},  {true, 3, 2},  {true, 4, 2},
  };
  for (const Case& c : cases) {
    territory[units.ter].baseTerrain = c.sea ? TERRAIN_SEA : TERRAIN_PLAINS;
    ClearUnits();
    EXPECT_EQ(SelectAllUnitsOfType(c.kind), c.count) << (c.sea ? "sea " : "land ") << c.kind;
    EXPECT_EQ(static_cast<int>(Selected().size()), c.count) << (c.sea ? "sea " : "land ") << c.kind;
  }
  // Other selections stay.
  ClearUnits();
  Click(CellPoint(0, 0));
  DragDropCancel();
  EXPECT_EQ(SelectAllUnitsOfType(2), 1);
  EXPECT_EQ(Selected(), (std::vector<tagArmy*>{units.armedCruiser, units.bomber}));
}

// --- drops ---------------------------------------------------------------------------------------

TEST_F(ArmyScreen, ADropOnTheMapMovesTheSelectionAndAltEveryOwnUnit) {
  CommandRecorder rec;
  MessageBoxRecorder boxes;
  const Point target = ShowTerritory(fixture.home[0]);
  int rx = 0, ry = 0;
  ASSERT_EQ(GetMousePos(target.x, target.y, &rx, &ry), kMapHotSpot);
  ASSERT_EQ(GetTerr(target.x, target.y), fixture.home[0]);

  Click(CellPoint(2, 0));
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    Click(CellPoint(2, 5));
  }
  DragDropEnd(target.x, target.y);
  EXPECT_EQ(IdsOf(rec.commands(), CMD_MOVE_UNIT), IdsOf({units.troopers[0], units.troopers[5]})) << rec.Listing();
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(Selected().empty()) << "the rows are rebuilt";
  EXPECT_EQ(armyScreen.curRow, 0);

  // With Alt every own unit listed is ordered, one at a time, whatever is selected.
  rec.Clear();
  // The two went on their way: ten troopers are left, one row of them.
  EXPECT_EQ(armyScreen.curTerritory, units.ter);
  EXPECT_EQ(armyScreen.totalRows, 7);
  Click(CellPoint(2, 1));
  EXPECT_EQ(DragDropActive(), 1);
  {
    HeldKeys alt({plat::VK_MENU});
    DragDropEnd(target.x, target.y);
  }
  std::vector<int> moved = IdsOf(rec.commands(), CMD_MOVE_UNIT);
  EXPECT_GE(moved.size(), 10u) << rec.Listing();
  for (int i : {1, 2, 11}) {
    EXPECT_NE(std::find(moved.begin(), moved.end(), units.troopers[static_cast<size_t>(i)]->globalID), moved.end()) << i;
  }
  EXPECT_EQ(std::find(moved.begin(), moved.end(), units.foreign->globalID), moved.end());
}

TEST_F(ArmyScreen, ADropOffTheMapsAdvisesAndOnTheRowsDoesNothing) {
  CommandRecorder rec;
  MessageBoxRecorder boxes;
  Click(CellPoint(2, 0));
  DragDropEnd(CellPoint(1, 3).x, CellPoint(1, 3).y);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(rec.commands().empty());

  Click(CellPoint(2, 0));
  DragDropEnd(40, 400);  // the buttons
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Derev's Advice");
  EXPECT_EQ(boxes.boxes()[0].text, "You May only drag and drop units to the world map or satelite view");
  EXPECT_EQ(boxes.boxes()[0].style, 4);
  EXPECT_TRUE(rec.commands().empty());
}

// --- disbanding ----------------------------------------------------------------------------------

TEST_F(ArmyScreen, AltDisbandAsksForEachListedOwnUnitOnce) {
  // Four own units and a foreign one in a territory of their own.
  const int t = EmptyTerritory();
  territory[t].whoSees[0] = 4;
  std::vector<tagArmy*> four;
  for (int type : {INFANTRY1, INFANTRY1, ARTILLERY1, PLANE1}) four.push_back(PlaceUnitRecord(t, 0, type));
  PlaceUnitRecord(t, 1, INFANTRY1, true);
  ChangeDisplayedArmyTerritory(t);
  ASSERT_EQ(armyScreen.totalRows, 4);

  const std::vector<int> ids = IdsOf(four);
  CommandRecorder rec;
  MessageBoxRecorder boxes;
  for (int answer : {1, 2, 1, 1}) boxes.Answer(answer);
  {
    HeldKeys alt({plat::VK_MENU});
    DeleteArmy();
  }
  ASSERT_EQ(boxes.boxes().size(), 4u);
  for (const RecordedBox& b : boxes.boxes()) {
    EXPECT_EQ(b.title, "Disband Unit");
    EXPECT_EQ(b.text, "Are you really sure you want to disband this unit?");
    EXPECT_EQ(b.style, 6);
  }
  EXPECT_EQ(IdsOf(rec.commands(), CMD_DISBAND_UNIT), (std::vector<int>{ids[0], ids[2], ids[3]})) << rec.Listing();
}

TEST_F(ArmyScreen, DisbandWithoutAltOffersTheFirstSelectedOnly) {
  CommandRecorder rec;
  MessageBoxRecorder boxes;
  Click(CellPoint(2, 2));
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    Click(CellPoint(2, 6));
  }
  DragDropCancel();
  boxes.Answer(2);
  DeleteArmy();
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_TRUE(rec.commands().empty());
  EXPECT_EQ(Selected().size(), 2u) << "Cancel keeps the selection";

  const int gid = units.troopers[2]->globalID;
  boxes.Answer(1);
  DeleteArmy();
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(IdsOf(rec.commands(), CMD_DISBAND_UNIT), std::vector<int>{gid});
  EXPECT_EQ(UnitById(gid), nullptr);
  EXPECT_EQ(armyScreen.totalRows, 8);

  // Nothing selected: nothing asked.
  DeleteArmy();
  EXPECT_EQ(boxes.boxes().size(), 2u);
}

// --- the play window and the screen's life ------------------------------------------------------

TEST_F(ArmyScreen, ThePlayWindowsRowHotSpotsReachTheScreen) {
  const Point p = CellPoint(2, 3);
  BackWndLButtonDown(plat::MAKELPARAM(p.x, p.y), plat::MK_LBUTTON);
  EXPECT_EQ(Selected(), std::vector<tagArmy*>{units.troopers[3]});
  EXPECT_EQ(DragDropActive(), 1);
  BackWndLButtonUp(plat::MAKELPARAM(p.x, p.y), 0);
  EXPECT_EQ(DragDropActive(), 0);

  // A right click on another own unit selects it alone and opens its properties.
  bool shown = false;
  CancelPropertiesWhenShown(&shown);
  const Point q = CellPoint(2, 5);
  BackWndRButtonDown(plat::MAKELPARAM(q.x, q.y), 0);
  EXPECT_EQ(Selected(), std::vector<tagArmy*>{units.troopers[5]});
  EXPECT_TRUE(shown);
  EXPECT_EQ(input->pendingActions(), 0);
  EXPECT_EQ(UnitPropMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_ARMY);
  // On empty space or another player's unit: nothing selected, no dialog (a dialog left up would
  // hold the test in its loop).
  const Point e = CellPoint(0, 2);
  BackWndRButtonDown(plat::MAKELPARAM(e.x, e.y), 0);
  EXPECT_TRUE(Selected().empty());
  // With Ctrl, the selection as it is: none.
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    BackWndRButtonDown(plat::MAKELPARAM(e.x, e.y), 0);
  }
  EXPECT_TRUE(Selected().empty());
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_PAGE_DOWN, 0, 0);
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_PAGE_DOWN, 0, 0);
  const Point f = CellPoint(2, 0);
  ASSERT_EQ(rowArry[armyScreen.curRow + 2].units[0].armyPtr, units.foreign);
  BackWndRButtonDown(plat::MAKELPARAM(f.x, f.y), 0);
  EXPECT_TRUE(Selected().empty());
}

// The buttons, clicked through the play window's polls: the title names the territory; Help opens
// the military units' page over the screen, Disband asks about the selected unit, Close closes.
// A right click with Shift selects the run up to the cell and opens the properties of it all;
// with Ctrl, of the selection as it is; on a unit already selected, of the whole selection.
TEST_F(ArmyScreen, RightClicksOpenThePropertiesOfTheSelection) {
  struct Step {
    const char* what;
    uint32_t key;  // held, 0 for none
    Point at;
    std::vector<tagArmy*> selected;  // after the click
  };
  const std::vector<Step> steps = {
      {"shift from the first visible cell", plat::VK_SHIFT, CellPoint(0, 1), {units.armedCruiser, units.missile}},
      {"ctrl, on empty space", plat::VK_CONTROL, CellPoint(0, 2), {units.armedCruiser, units.missile}},
      {"plain, on a selected unit", 0, CellPoint(0, 0), {units.armedCruiser, units.missile}},
      {"plain, on another unit", 0, CellPoint(2, 4), {units.troopers[4]}},
  };
  for (const Step& s : steps) {
    bool shown = false;
    CancelPropertiesWhenShown(&shown);
    if (s.key == 0) {
      ProcessArmyDialogRightClick(s.at.x, s.at.y);
    } else {
      HeldKeys held({s.key});
      ProcessArmyDialogRightClick(s.at.x, s.at.y);
    }
    EXPECT_TRUE(shown) << s.what;
    EXPECT_EQ(input->pendingActions(), 0) << s.what;
    EXPECT_EQ(Selected(), s.selected) << s.what;
    EXPECT_EQ(curDialog, DLG_ARMY) << s.what;
  }
}

TEST_F(ArmyScreen, TheButtonsHelpDisbandAndClose) {
  SMenu* menu = ArmyMenu();
  auto rect = [menu](int id) {
    RECT r{};
    GetSMenuItemGlobalRect(FindSMenuItemID(menu, id), &r);
    return r;
  };
  const SMenuItem* title = FindSMenuItemID(menu, ARMY_TITLE);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->itemText, nullptr);
  EXPECT_EQ(std::string(title->itemText), std::string(territory[units.ter].name, strnlen(territory[units.ter].name, TERRITORY_NAME_SIZE)));

  helpBrowserRecord = HelpBrowserRecord{};
  input->AfterPolls(1, [] { sessionDone = 1; });
  input->ClickPolled(rect(ARMY_HELP), CheckInterfaceDialog);
  sessionDone = 0;
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, &helpCategories[kHelpMilitary]);
  EXPECT_EQ(curDialog, DLG_ARMY);

  MessageBoxRecorder boxes;
  CommandRecorder rec;
  Click(CellPoint(2, 0));
  DragDropCancel();
  boxes.Answer(2);
  input->ClickPolled(rect(ARMY_DISBAND), CheckInterfaceDialog);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Disband Unit");
  EXPECT_TRUE(rec.commands().empty());

  input->ClickPolled(rect(ARMY_CLOSE), CheckInterfaceDialog);
  EXPECT_EQ(ArmyMenu(), nullptr);
  EXPECT_EQ(curDialog, DLG_WORLD);
}

TEST_F(ArmyScreen, ClosingGivesTheMenuBackAndTheMapItsHotSpot) {
  hotSpot[kMapHotSpot].active = 0;
  for (int i = 0; i < 3; ++i) {
    CloseArmy();
    EXPECT_EQ(ArmyMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_WORLD);
    EXPECT_EQ(hotSpot[kMapHotSpot].active, 1);
    for (int h = 13; h <= 15; ++h) EXPECT_EQ(hotSpot[h].active, 0) << h;
    ASSERT_EQ(InitArmy(units.ter), 1);
    EXPECT_NE(ArmyMenu(), nullptr);
  }
  // Opening on an open screen shows the other territory in it.
  const SMenu* menu = ArmyMenu();
  ASSERT_EQ(InitArmy(units.elsewhere), 1);
  EXPECT_EQ(ArmyMenu(), menu);
  EXPECT_EQ(armyScreen.curTerritory, units.elsewhere);
  EXPECT_EQ(armyScreen.oldArmyDialog, DLG_WORLD);
}

TEST_F(ArmyScreen, OpeningTicksSelectionsAndCancelLeaveTheGameAlone) {
  CloseArmy();
  const StateImage before = TakeStateImage();
  ASSERT_EQ(InitArmy(units.ter), 1);
  for (int i = 0; i < 100; ++i) CheckInterfaceDialog();
  Click(CellPoint(2, 0));
  DragDropCancel();
  {
    HeldKeys shift({plat::VK_SHIFT});
    Click(CellPoint(2, 9));
  }
  DragDropCancel();
  SelectAllUnitsOfType(1);
  MessageBoxRecorder boxes;
  boxes.Answer(2);
  DeleteArmy();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_LINE_DOWN, 0, 0);
  CloseArmy();
  const StateImage after = TakeStateImage();
  EXPECT_EQ(FirstDifference(before, after), "");
}

}  // namespace army_screen_test

namespace army_screen_test {

// --- pictures ------------------------------------------------------------------------------------

class ArmyScreenPictures : public ArmyScreen, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {}

  // The screen over the map: a selection, and units of each experience level.
  void Draw(int depth) {
    ASSERT_NO_FATAL_FAILURE(Open(depth));
    units.troopers[1]->experience = 150;   // level 1
    units.troopers[2]->experience = 500;   // level 2
    units.armedCruiser->experience = 500;
    Click(CellPoint(2, 1));
    {
      HeldKeys ctrl({plat::VK_CONTROL});
      Click(CellPoint(0, 0));
      Click(CellPoint(1, 6));
      Click(CellPoint(2, 5));
    }
    DragDropCancel();
    RedrawWorldMap();
    InvalidateArmy();
    DrawArmy();
  }
};

TEST_P(ArmyScreenPictures, OverTheMapWithSelectionAndBadges) {
  const int depth = GetParam();
  ASSERT_NO_FATAL_FAILURE(Draw(depth));
  world_view_harness::ExpectPlaySurfaceHash(depth == 8 ? 0xe2ae7e8bfc0b9e0bull : 0xa1dff3f6abace8b5ull, "army-" + std::to_string(depth) + "-", "top");
  // Scrolled to the last page: rows 5-7, the foreign unit at the bottom.
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_PAGE_DOWN, 0, 0);
  SendSMenuItemMessage(ArmyMenu(), ARMY_SCROLL, SM_BY_ID, SMM_SB_PAGE_DOWN, 0, 0);
  ASSERT_EQ(armyScreen.curRow, 5);
  DrawArmy();
  world_view_harness::ExpectPlaySurfaceHash(depth == 8 ? 0x15449c2801497922ull : 0x714bcb8f0a14a278ull, "army-" + std::to_string(depth) + "-", "scrolled");
}

INSTANTIATE_TEST_SUITE_P(Depths, ArmyScreenPictures, ::testing::Values(8, 16));

}  // namespace army_screen_test
