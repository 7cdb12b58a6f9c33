// The buildings screen on the fixture settlement: the colonist pool and its cells, presses with
// Ctrl, Shift and Alt and the drops that follow them (each change one command of its kind), the
// refusals, the on/off switch, the texts of the slots and the unit queue, the launch site, the
// loop sound, a building that goes while the screen is up, what opening and closing leave alone,
// and its pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/debug_aids.h"
#include "engine/state/ai_records.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_drawing.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/windows.h"
#include "gamelib/sound/sound_manager.h"
#include "presentation/drag_drop.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "presentation/sound_call_hooks.h"
#include "presentation/sound_effects.h"
#include "presentation/window_hooks.h"
#include "presentation/world_map_mouse.h"
#include "screens/buildings_screen.h"
#include "screens/guy_pool.h"
#include "screens/help_tree.h"
#include "screens/port_selection.h"
#include "screens/screens_services.h"
#include "message_box_fixture.h"
#include "support/command_recorder.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/held_keys.h"
#include "support/labour_fixture.h"
#include "support/message_box_recorder.h"
#include "support/net_world_fixture.h"
#include "support/settlement_builder.h"
#include "support/settlement_screens.h"
#include "support/state_image.h"
#include "support/temp_folder.h"
#include "support/unit_list_recorder.h"
#include "tools/resource_library_writer.h"
#include "tools/wave_writer.h"

namespace buildings_screen_test {

using screen_fixture::ScreenTest;
using namespace buildings_screen;

// A position on the 640 by 480 play port, in the form the press and drop helpers below pass on to
// the screen.
struct Point {
  int x, y;
};

// The middle of pool cell (row, col).
Point CellPoint(int row, int col) {
  // A pool cell is 23 wide and 21 high, so adding 11 and 10 to its corner lands in the middle.
  // Cell (1, 12) starts at x 102 + 12 * 23 = 378 and y 324 + 21 = 345, which gives the point (389,
  // 355).
  int x = 0, y = 0;
  GetCoords(&x, &y, row, col);
  return Point{x + 11, y + 10};
}

// The middle of a hot spot.
Point SpotPoint(int spot) {
  // Reads the hot spot as it stands at the moment of the call. The slot and pool spots get their
  // places when the screen opens, so ask for a point only after Open.
  const HOTSPOT& h = hotSpot[spot];
  return Point{h.x + h.w / 2, h.y + h.h / 2};
}

// Counts over the whole array, including columns a short row does not use; those hold kNone and so
// count for neither workers nor open places.
int CountCells(int state) {
  int n = 0;
  for (const auto& row : guyArray)
    for (const int cell : row) n += cell == state ? 1 : 0;
  return n;
}

// Keeps the order and the repeats, so comparing the result with a list checks which commands went
// out, how many, and in what order.
std::vector<std::string> Kinds(const CommandRecorder& r) {
  std::vector<std::string> kinds;
  for (const RecordedCommand& c : r.commands()) kinds.push_back(c.kind);
  return kinds;
}

// Common ground for the tests: the fixture settlement on an 8-bit play port, with helpers that
// either click menu items through the polled input or call the screen's press and drop handlers
// directly. The direct helpers read key state as it is at that moment, so a HeldKeys must be alive
// around them.
class BuildingsScreenTest : public ScreenTest {
 protected:
  // A failed ASSERT in Begin leaves only Begin, so the wrapper is needed to stop here instead of
  // running a test on a half-built fixture.
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Begin(8));
  }

  // The screen is closed and the drag dropped while the surface and the game state still exist;
  // the state is reset last. CloseBuilding also runs here after tests that closed the screen
  // themselves, so it has to accept having nothing open.
  void TearDown() override {
    CloseBuilding();
    DragDropCancel();
    windowHooks = WindowHooks{};
    soundCallHooks = SoundCallHooks{};
    DestroyWinGSurface(kPlaySurface);
    ScreenTest::TearDown();
    ResetGameState();
  }

  // Builds the fixture at the given colour depth. Apart from SetUp, the picture tests call it once
  // per case, which is why the depth is a parameter.
  void Begin(int depth) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    if (depth == 8) {
      // The play port in the play palette, which the building and colonist pictures are drawn for.
      std::memcpy(pfinalPal, planetsPal.data(), sizeof pfinalPal);
      // The port and palette in place are released before their pointers are overwritten below.
      DisposeOffport2(gpPlayOffport);
      DeallocMPHandle(palette);
      palette = MakeTestPalette(screen_fixture::PlayColour, 3);
      gpPlayOffport = MemoryPort(640, 480, depth, palette);
      ASSERT_NE(gpPlayOffport, nullptr);
      // Cleared by rowBytes rather than by width, since a row may be padded. Starting from zeros
      // keeps a stored picture from depending on what the memory held before.
      std::memset(gpPlayOffport->base, 0, static_cast<size_t>(gpPlayOffport->rowBytes) * gpPlayOffport->height);
    }
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport), 1);
    s = BuildScreenSettlement();
    ASSERT_NE(s.farm, nullptr);
    localHumanPlayer = 0;
    human = &player[0];
    curDialog = DLG_SETTLEMENT;
    // The map and satellite spots are set by hand as a settlement view would leave them: opening
    // the building screen switches the map's spot off and closing it brings it back, which later
    // tests check.
    hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320, nullptr};
    hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  }

  // The ASSERTs leave only this helper when they fail; the calling test goes on unless it checks
  // for that itself.
  void Open(tagBuilding* b) {
    ASSERT_EQ(InitBuildingScreen(b), 1);
    ASSERT_EQ(curDialog, DLG_BUILDING);
  }

  // A click on an item of the screen, with polls of the dispatch between the steps.
  void ClickItem(int32_t id) {
    RECT r{};
    SMenuItem* item = FindSMenuItemID(BuildingMenu(), id);
    ASSERT_NE(item, nullptr) << id;
    GetSMenuItemGlobalRect(item, &r);
    // The screen hides an item by moving it to x 640 or beyond. Without this check a click on a
    // hidden item would simply miss, and the test would fail later with a less telling message.
    ASSERT_LT(r.left, 640) << "item " << id << " is off the screen";
    input->ClickPolled(r, [] { CheckInterfaceDialog(); });
  }

  // Calls the press handler with a hot spot of the caller's choosing, so no hot spot look-up takes
  // place; the caller must name the spot that matches the point.
  static void Press(Point p, int spot) { BuildingMouseDown(p.x, p.y, 0, 0, 0, spot); }
  // Each pool row has one hot spot, numbered upwards from kFirstPoolHotSpot; the column is found
  // from the point alone.
  static void PressCell(int row, int col) { Press(CellPoint(row, col), kFirstPoolHotSpot + row); }
  // The drag is ended before the point is handed over. The source hot spot and the marks must
  // outlast that cancel, because the drop handler still needs them.
  static void Drop(Point p) {
    DragDropCancel();
    BuildingDropPeople(p.x, p.y);
  }

  // Slots count from 1 here, and kHousingTask asks for the housing label instead.
  static std::string LabelText(int slot) {
    char text[600];
    GetTaskProductionText(slot, text, sizeof text);
    return text;
  }

  // Moves workers of the farm's wood slot (3) to `wood`, taking them from or giving them to the
  // first housing, so that the settlement's labour stays settled.
  void SetFarmWood(int wood) {
    // Slot 3 is labor[2], as the array counts from 0. Going from 3 to 8 gives a delta of 5, so the
    // first housing loses 5; going back to 3 gives -5 and returns them. The caller must see that
    // the housing has enough to give.
    const int delta = wood - WorkersOf(s.farm).labor[2];
    SetWorkers(s.farm, 2, wood);
    SetWorkers(s.housing, 1, WorkersOf(s.housing).labor[1] - delta);
  }

  // Holds pointers into the game's records. A test that builds the settlement again has to assign
  // the result here, as the loops below do, before using any of them.
  ScreenSettlement s;
};

// --- the pool ---------------------------------------------------------------------------------------

TEST_F(BuildingsScreenTest, SixtyHousingPlacesShowFiftyInRowsOfTwelveThirteenThirteenTwelve) {
  ASSERT_EQ(CountHousingPool(s.ter), kHousingPlaces);
  Open(s.farm);
  SetupGuyPool(0, 0, 0);
  ClickItem(BLD_SELECT_HOUSING);
  EXPECT_EQ(buildingScreen.selectedTask, kHousingTask);
  EXPECT_EQ(CountCells(guy_pool::kWorker), kIdleWorkers);
  // The settlement has sixty places but the pool draws at most fifty cells, so the open ones are
  // what the idle workers leave of fifty, not of sixty.
  EXPECT_EQ(CountCells(guy_pool::kOpenPlace), 50 - kIdleWorkers);
  // 12 + 13 + 13 + 12 = 50, the most the pool can show.
  const int rowPlaces[4] = {12, 13, 13, 12};
  for (int r = 0; r < 4; ++r) {
    int places = 0;
    for (int c = 0; c < guy_pool::kColumns; ++c) places += guyArray[r][c] != guy_pool::kNone ? 1 : 0;
    EXPECT_EQ(places, rowPlaces[r]) << "row " << r;
    const HOTSPOT& h = hotSpot[kFirstPoolHotSpot + r];
    EXPECT_EQ(h.active, 1) << r;
    // A row's hot spot covers just its used places. Row 1 starts at y 345 and is 23 * 13 = 299
    // wide, while row 0 with 12 places is 276 wide and ends at x 378.
    EXPECT_EQ((std::vector<int>{h.x, h.y, h.w, h.h}), (std::vector<int>{102, 324 + 21 * r, 23 * rowPlaces[r], 21})) << r;
  }
  int row = -1, col = -1;
  // (350 - 324) / 21 gives row 1 and (390 - 102) / 23 gives column 12. The same x at y 330 falls
  // in row 0, past its last place, and must be refused.
  ASSERT_TRUE(GetIndices(390, 350, &row, &col));
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(1, 12));
  EXPECT_FALSE(GetIndices(390, 330, &row, &col)) << "row 0 has 12 places";

  // Three workers of a slot: one partly used row, the other rows' hot spots off.
  ClickItem(SelectItem(3));
  EXPECT_EQ(CountCells(guy_pool::kWorker), kFarmWoodWorkers);
  // The farm's wood slot has eight places, so three workers leave five open cells.
  EXPECT_EQ(CountCells(guy_pool::kOpenPlace), 8 - kFarmWoodWorkers);
  EXPECT_EQ(hotSpot[kFirstPoolHotSpot].active, 1);
  for (int r = 1; r < 4; ++r) EXPECT_EQ(hotSpot[kFirstPoolHotSpot + r].active, 0) << r;

  // No other number can be focused: it would read past the building's five labour values.
  for (int task : {0, kHousingTask + 1, -1}) {
    // A refused number must leave both the selection and the pool untouched, hence the two checks.
    BuildingSetFocus(task);
    EXPECT_EQ(buildingScreen.selectedTask, 3) << task;
    EXPECT_EQ(CountCells(guy_pool::kWorker), kFarmWoodWorkers) << task;
  }
}

TEST_F(BuildingsScreenTest, PlainCtrlAndShiftPressesMarkAsTheKeysSay) {
  // Eight workers fill the slot's eight places, so the cells pressed below all hold a colonist
  // that can be marked.
  SetFarmWood(8);
  Open(s.farm);
  ClickItem(SelectItem(3));
  // Walks the places by number and lets PlaceCell turn each into a cell, so the result comes out
  // in ascending order. For this slot's eight places, number k is cell (0, k).
  auto marked = [] {
    std::vector<int> v;
    for (int k = 0; k < guy_pool::kMostPlaces; ++k) {
      int r = 0, c = 0;
      guy_pool::PlaceCell(k, &r, &c);
      if (guyArray[r][c] == guy_pool::kMarked) v.push_back(k);
    }
    return v;
  };
  PressCell(0, 2);
  EXPECT_EQ(marked(), (std::vector<int>{2}));
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    PressCell(0, 5);
    PressCell(0, 2);  // toggled off again
  }
  EXPECT_EQ(marked(), (std::vector<int>{5}));
  {
    HeldKeys shift({plat::VK_SHIFT});
    PressCell(0, 1);  // from the last clicked cell (2, which Ctrl left last) back to 1
  }
  // The Shift run covers 1 to 2 and is added to what was marked, so 5 stays.
  EXPECT_EQ(marked(), (std::vector<int>{1, 2, 5}));
  PressCell(0, 7);
  EXPECT_EQ(marked(), (std::vector<int>{7})) << "a plain press clears the other marks";
  // Slot k has hot spot k + 1, so slot 3 gives 4. A press in the pool counts as a drag from the
  // selected slot, not from the pool row's own spot.
  EXPECT_EQ(buildingScreen.iSourceHS, 4) << "the drag starts from the selected slot";
}

// --- drops ------------------------------------------------------------------------------------------

TEST_F(BuildingsScreenTest, ThreeCtrlMarkedWorkersDroppedOnAnotherSlotMoveExactlyThreeInOneTasksAndOneFlagsCommand) {
  SetFarmWood(6);
  Open(s.farm);
  ClickItem(LockItem(2));  // the food slot is locked in the fixture
  // These five bits are the slot locks, slot k holding 0x100 << (k - 1). The food slot is slot 2,
  // bit 0x200, and the click has just cleared it.
  ASSERT_EQ(s.farm->flags & 0x1F00, 0);
  ClickItem(SelectItem(3));
  // Created only after the unlocking click, so that click's own command is not in the list.
  CommandRecorder commands;
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    PressCell(0, 0);
    PressCell(0, 3);
    PressCell(0, 5);
  }
  // Hot spot 3 belongs to slot 2, the food slot. Three of six wood workers leave, so both slots
  // end at 3.
  Drop(SpotPoint(3));
  // One pair of commands carries the whole move, however many colonists were marked; a command for
  // each colonist would make this list longer.
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"BuildingTasks", "BuildingFlags"})) << commands.Listing();
  EXPECT_EQ(WorkersOf(s.farm).labor[1], 3);
  EXPECT_EQ(WorkersOf(s.farm).labor[2], 3);
  EXPECT_EQ(CountCells(guy_pool::kMarked), 0) << "the pool is built again";
  EXPECT_EQ(CountCells(guy_pool::kWorker), 3);
}

TEST_F(BuildingsScreenTest, AltOntoHousingMovesUntilThePoolIsFullAndAFullPoolSaysSo) {
  // Housing with two places free: the first three luxury housings full, the fourth 13 of 15.
  SetFarmWood(6);
  int extra = 0;
  for (int where = 0; where < 4; ++where) {
    tagBuilding* house = BuildingAt(s.ter, where);
    // Three houses at 15 and one at 13 hold 58 of the 60 places, leaving two free.
    const int want = where == 3 ? 13 : 15;
    extra += want - WorkersOf(house).labor[1];
    SetWorkers(house, 1, want);
  }
  // The workers added to the houses have to exist in the population as well, which counts 100 for
  // each: five more workers mean 500 more people.
  s.ter->population += 100 * extra;
  ASSERT_EQ(CountHousingPool(s.ter) - CountHousingLabor(s.ter), 2);
  Open(s.farm);
  ClickItem(SelectItem(3));
  MessageBoxRecorder boxes;
  CommandRecorder commands;
  {
    HeldKeys alt({plat::VK_MENU});
    // The press is on the slot's label, not on a pool cell, so no single colonist is marked and
    // Alt alone decides how many move.
    Press(SpotPoint(4), 4);
    Drop(SpotPoint(kHousingHotSpot));
  }
  EXPECT_EQ(WorkersOf(s.farm).labor[2], 4);
  EXPECT_EQ(CountHousingLabor(s.ter), kHousingPlaces);
  EXPECT_TRUE(boxes.boxes().empty()) << "the pool filled after the first colonist";
  // Here each colonist housed is a command of its own: two free places give two
  // ReassignLaborByTask, followed by the closing pair for the building.
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"ReassignLaborByTask", "ReassignLaborByTask", "BuildingTasks",
                                                       "BuildingFlags"}));
  commands.Clear();
  {
    // The same drag again, now with no place free: nobody moves and the box appears. The first
    // drag showed none because it had moved someone before the pool filled.
    HeldKeys alt({plat::VK_MENU});
    Press(SpotPoint(4), 4);
    Drop(SpotPoint(kHousingHotSpot));
  }
  EXPECT_EQ(WorkersOf(s.farm).labor[2], 4);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"The housing pool is full."}));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, kBuildingAdviceTitle);
  EXPECT_EQ(boxes.boxes()[0].art, kBuildingDragArt);
}

TEST_F(BuildingsScreenTest, DropsTheScreenRefusesSayWhyAndSendNothing) {
  struct Case {
    const char* what;
    int wood;          // farm workers on slot 3 before
    int source;        // hot spot pressed
    Point at;          // where the drop lands (-1: the target hot spot's middle)
    int target;
    std::string text;  // "" for no box
  };
  const std::string full =
      "This Farm already has its maximum number of colonists.  There is no room for any more colonists to work "
      "here.";
  const Case cases[] = {
      {"onto a locked slot", 3, 4, {-1, -1}, 3, "You can not drag colonists to a locked task."},
      {"from housing into a full building", 8, kHousingHotSpot, {-1, -1}, 4, full},
      {"onto the picture", 3, 4, {60, 60}, 0,
       "You may only drag colonists to Task Buttons, the Labor Pool, the Housing Pool, and the Satellite Map. Try "
       "again."},
      {"back onto its own slot", 3, 4, {-1, -1}, 4, ""},
      {"from the locked slot", 3, 3, {-1, -1}, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseBuilding();
    // Set while the screen is closed, so Open builds its pool from the new figures. With 8 the
    // farm is at its limit, which is what the second case needs.
    SetFarmWood(c.wood);
    Open(s.farm);
    // Food, wood and housing are all compared, so a colonist moved in either direction would show.
    const std::vector<int> before = {WorkersOf(s.farm).labor[1], WorkersOf(s.farm).labor[2], CountHousingLabor(s.ter)};
    MessageBoxRecorder boxes;
    CommandRecorder commands;
    // A locked slot's label starts nothing; the drop is then what the player would see of a drag
    // from it.
    buildingScreen.iSourceHS = c.source;
    Drop(c.at.x >= 0 ? c.at : SpotPoint(c.target));
    EXPECT_EQ(boxes.Texts(), c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
    EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
    EXPECT_EQ((std::vector<int>{WorkersOf(s.farm).labor[1], WorkersOf(s.farm).labor[2], CountHousingLabor(s.ter)}),
              before);
  }
}

TEST_F(BuildingsScreenTest, APressOnALockedSlotStartsNoDrag) {
  Open(s.farm);
  // Zeroed first, so a source left from before cannot be taken for one set by the press.
  buildingScreen.iSourceHS = 0;
  Press(SpotPoint(3), 3);
  EXPECT_EQ(buildingScreen.iSourceHS, 0);
  Press(SpotPoint(4), 4);
  EXPECT_EQ(buildingScreen.iSourceHS, 4);
}

TEST_F(BuildingsScreenTest, ASatelliteDropWithHousingSelectedNamesNoSlotAndSendsTheBuilding) {
  Open(s.farm);
  int16_t tile = 0, task = 0;
  BuildingsScreenSelection(&tile, &task);
  // The tile is the farm's, and the task counts from 0: index 1 is slot 2, the first that has
  // work, while the menu items count slots from 1.
  EXPECT_EQ(std::make_pair(tile, task), std::make_pair(int16_t{31}, int16_t{1})) << "the first slot with a task";
  ClickItem(BLD_SELECT_HOUSING);
  BuildingsScreenSelection(&tile, &task);
  // Housing is not a slot, so the answer is the same pair of -1 that a closed screen gives; a
  // caller cannot tell the two apart from these values.
  EXPECT_EQ(std::make_pair(tile, task), std::make_pair(int16_t{-1}, int16_t{-1}));
  CommandRecorder commands;
  // The source is set directly, as no press is made; a housing source has no slot to name.
  buildingScreen.iSourceHS = kHousingHotSpot;
  Drop(SpotPoint(kSatelliteHotSpot));
  EXPECT_EQ(movePopSource, 0) << "the map's drop took the colonists' source";
  // The building's tasks and flags are sent although no colonist has changed place on the screen
  // itself.
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"BuildingTasks", "BuildingFlags"}));
  CloseBuilding();
  BuildingsScreenSelection(&tile, &task);
  EXPECT_EQ(std::make_pair(tile, task), std::make_pair(int16_t{-1}, int16_t{-1})) << "closed";
}

TEST_F(BuildingsScreenTest, ThePlayWindowHandsPoolPressesToTheScreen) {
  SetFarmWood(5);
  Open(s.farm);
  ClickItem(SelectItem(3));
  const Point p = CellPoint(0, 4);
  // The press enters through the window's handler with the point packed in one value, so the hot
  // spot under it has to be found on the way, a step PressCell skips.
  BackWndLButtonDown(plat::MAKELPARAM(p.x, p.y), 0);
  EXPECT_EQ(guyArray[0][4], guy_pool::kMarked);
}

// --- locks, the switch and the circular queue ----------------------------------------------------------

TEST_F(BuildingsScreenTest, ALockClickSendsTheFlagsValueWithTheBitFlipped) {
  Open(s.farm);
  CommandRecorder commands;
  ClickItem(LockItem(3));
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"BuildingFlags"}));
  // The food slot's lock 0x200 was already set; the click adds slot 3's 0x400, which makes 0x600.
  // The value sent holds all locks together, so the other one must survive.
  EXPECT_EQ(s.farm->flags & 0x1F00, 0x600);
  EXPECT_NE(s.farm->flags & BLDG_FLAG_ON, 0);
}

TEST_F(BuildingsScreenTest, SwitchingOffEmptiesEverySlotIntoHousingAndTheBuildingStopsOnlyAtClose) {
  // Bit 0x1000 is slot 5's lock. Switching off has to empty a locked slot too, and release its
  // lock.
  s.factory->flags = static_cast<int16_t>(s.factory->flags | 0x1000);  // the unit slot locked
  Open(s.factory);
  CommandRecorder commands;
  ClickItem(BLD_ON_OFF);
  EXPECT_EQ(buildingScreen.isActive, 0);
  EXPECT_EQ(TotalLabor(s.factory), 0);
  EXPECT_EQ(CountHousingLabor(s.ter), kIdleWorkers + kFactoryUnitWorkers);
  // The screen's own copy of the locks is cleared at once, while the building's flags below still
  // carry 0x1000 until the screen closes.
  EXPECT_EQ(buildingScreen.locks, 0);
  EXPECT_NE(s.factory->flags & BLDG_FLAG_ON, 0) << "still working until the screen closes";
  EXPECT_EQ(s.factory->flags & 0x1F00, 0x1000);
  // A slot's hot spot is its number plus 1. They go inactive together with housing, so an emptied
  // building takes no drops.
  for (int k = 1; k <= kBuildingSlots; ++k) EXPECT_EQ(hotSpot[k + 1].active, 0) << k;
  EXPECT_EQ(hotSpot[kHousingHotSpot].active, 0);
  // One reassignment for each worker, and no flags command yet.
  EXPECT_EQ(commands.commands().size(), static_cast<size_t>(kFactoryUnitWorkers));
  for (const RecordedCommand& c : commands.commands()) EXPECT_EQ(c.kind, "ReassignLaborByTask");
  commands.Clear();
  ClickItem(BLD_OK);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  // Closing sends the pending change in a single flags command, which clears the on bit and the
  // left-over lock together.
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"BuildingFlags"}));
  EXPECT_EQ(s.factory->flags & BLDG_FLAG_ON, 0);
  EXPECT_EQ(s.factory->flags & 0x1F00, 0);
}

// Switched off and on again (or opened on a building that is off and switched on), the slots and
// the housing pool come back where the screen keeps them, with their hot spots.
TEST_F(BuildingsScreenTest, SwitchingBackOnBringsTheSlotsAndHousingBack) {
  for (const bool startsOff : {false, true}) {
    SCOPED_TRACE(startsOff ? "opened switched off" : "switched off here");
    CloseBuilding();
    // The first pass leaves the factory changed, so the second starts from a new settlement.
    s = BuildScreenSettlement();
    curDialog = DLG_SETTLEMENT;
    if (startsOff) s.factory->flags = static_cast<int16_t>(s.factory->flags & ~BLDG_FLAG_ON);
    Open(s.factory);
    std::vector<RECT> shown;
    if (!startsOff) {
      // Where the labels stood before switching off. For a building opened switched off there is
      // no such record, so that pass can only check that the labels are on the screen and agree
      // with their hot spots.
      for (int k = 1; k <= kBuildingSlots; ++k) shown.push_back(ScreenTest::ItemRect(BuildingMenu(), LabelItem(k)));
      ClickItem(BLD_ON_OFF);
      ASSERT_EQ(buildingScreen.isActive, 0);
    }
    EXPECT_GE(ScreenTest::ItemRect(BuildingMenu(), LabelItem(1)).left, 640) << "off: no slots";
    ClickItem(BLD_ON_OFF);
    ASSERT_EQ(buildingScreen.isActive, 1);
    int used = 0;
    for (int k = 1; k <= kBuildingSlots; ++k) {
      // A slot without a task stays hidden even when the building is on.
      if (WorkersOf(s.factory).task[k - 1] == NO_TASK) continue;
      ++used;
      const RECT r = ScreenTest::ItemRect(BuildingMenu(), LabelItem(k));
      EXPECT_LT(r.left, 640) << "slot " << k;
      EXPECT_EQ(hotSpot[k + 1].active, 1) << k;
      EXPECT_EQ((std::vector<int>{hotSpot[k + 1].x, hotSpot[k + 1].y}), (std::vector<int>{r.left, r.top})) << k;
      if (!shown.empty()) {
        EXPECT_EQ(r.left, shown[k - 1].left) << k;
      }
    }
    // Without this the loop would pass on a factory whose slots were all skipped.
    EXPECT_GT(used, 0);
    EXPECT_LT(ScreenTest::ItemRect(BuildingMenu(), BLD_LABEL_HOUSING).left, 640);
    EXPECT_EQ(hotSpot[kHousingHotSpot].active, 1);
  }
}

TEST_F(BuildingsScreenTest, APaidBuildingWithoutUpkeepCannotBeSwitchedOff) {
  Open(s.farm);
  // The farm stands for a building with no upkeep only as long as the table says so; the check
  // makes a changed table fail here and not at the disabled switch.
  ASSERT_EQ(buildingStats[FARMBLDG1].energyUpkeep, 0);
  EXPECT_NE(FindSMenuItemID(BuildingMenu(), BLD_ON_OFF)->flags & SM_FLAG_DISABLED, 0);
  CloseBuilding();
  Open(s.factory);
  EXPECT_EQ(FindSMenuItemID(BuildingMenu(), BLD_ON_OFF)->flags & SM_FLAG_DISABLED, 0) << "a factory uses energy";
}

TEST_F(BuildingsScreenTest, TheCircularCheckBoxFlipsTheQueueBitThroughOneTasksCommand) {
  Open(s.factory);
  ClickItem(SelectItem(kUnitSlot));
  // The settlement keeps one bit per queue, at the queue's number. It must start clear for the
  // click to set it.
  const int bit = 1 << LAND_QUEUE;
  ASSERT_EQ(s.ter->fCircularQueue & bit, 0);
  CommandRecorder commands;
  ClickItem(BLD_CIRCULAR);
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"BuildingTasks", "BuildingFlags"}));
  EXPECT_EQ(s.ter->fCircularQueue & bit, bit);
  EXPECT_NE(FindSMenuItemID(BuildingMenu(), BLD_CIRCULAR)->flags & SM_FLAG_CHECKED, 0);
  EXPECT_EQ(WorkersOf(s.factory).labor[4], kFactoryUnitWorkers) << "the workers travel unchanged";
}

// --- texts ------------------------------------------------------------------------------------------

TEST_F(BuildingsScreenTest, AConstructionSiteShowsItsFirstSlotAloneWithTheTimeToFinish) {
  // Every slot, housing and pool spot is switched on beforehand, so the inactive ones below were
  // switched off by the opening and not merely never set.
  for (int spot = 2; spot <= 12; ++spot) hotSpot[spot] = HOTSPOT{1, 1, 0, 0, 10, 10, nullptr};
  Open(s.site);
  EXPECT_EQ(hotSpot[2].active, 1);
  // The construction slot's four places fill pool row 0 alone; 12 is cleared.
  for (int spot = 3; spot <= 12; ++spot) {
    const bool on = spot == kHousingHotSpot || spot == kFirstPoolHotSpot;
    EXPECT_EQ(hotSpot[spot].active, on ? 1 : 0) << spot;
  }
  EXPECT_EQ(hotSpot[kMapHotSpot].active, 0) << "the map is switched off";
  // Nobody works on the site, so it makes no progress each turn and the time is Never.
  EXPECT_EQ(LabelText(1), "Construction\n 0 / 4  Never");
  struct Case {
    int toComplete, perTurn;
    const char* when;
  };
  // The turns are the work left divided by the work per turn, rounded up: 100 at 30 is 4, and 100
  // at 250 still takes 1. Zero per turn has to be caught before the division, and a count of 2500
  // gets its thousands separator.
  const Case cases[] = {{100, 30, "4 turns"}, {100, 100, "1 turn"}, {100, 250, "1 turn"}, {2500, 1, "2,500 turns"},
                        {100, 0, "Never"}};
  for (const Case& c : cases) {
    s.site->laborToComplete = static_cast<int16_t>(c.toComplete);
    buildingScreen.production[0] = c.perTurn;
    char when[64];
    TimeToCompletionText(when, sizeof when);
    EXPECT_STREQ(when, c.when) << c.toComplete << " at " << c.perTurn;
  }
  s.site->laborToComplete = 100;
  buildingScreen.production[0] = 30;
  EXPECT_EQ(LabelText(1), "Construction\n 0 / 4  4 turns");
  char text[64] = "Time:";
  // The text is added to what the buffer already holds, so the caller must pass a terminated
  // string with room to spare.
  SetProductionAmount(text, sizeof text, 0);
  EXPECT_STREQ(text, "Time: 4 turns");
}

TEST_F(BuildingsScreenTest, SlotHousingAndLabourTextsCarryTheirFigures) {
  Open(s.farm);
  // The figure after the places is the screen's computed production, kept from index 0, so slot 3
  // reads entry 2.
  EXPECT_EQ(LabelText(3), "Wood\n 3 / 8   " + std::to_string(buildingScreen.production[2]));
  EXPECT_GT(buildingScreen.production[2], 0);
  EXPECT_EQ(LabelText(kHousingTask), "House Populace\n " + std::to_string(kIdleWorkers));
  char text[256];
  LaborPowerText(text, sizeof text);
  EXPECT_STREQ(text, "Labor Assigned\t: 3/8\nEnergy Use\t: 0");
  CloseBuilding();
  Open(s.site);
  LaborPowerText(text, sizeof text);
  EXPECT_STREQ(text, "Labor Assigned\t: 0/4\nEnergy Use\t: 0");
  CloseBuilding();

  // A factory still going up uses its energy once completed; another player's building, with the
  // whole map revealed, names the minister running it (and its places even while switched off).
  curDialog = DLG_SETTLEMENT;
  Open(s.factory);
  // Taken from the table so that the expected text follows it; it must be above zero or the energy
  // line would not tell a factory from a farm.
  const int upkeep = buildingStats[s.factory->type].energyUpkeep;
  ASSERT_GT(upkeep, 0);
  const std::string energy = "Energy Use\t: " + std::to_string(upkeep);
  s.factory->minister = TECH_MIN;
  struct Case {
    int toComplete;
    bool foreign;
    int isActive;
    std::string tail;  // after "Labor Assigned\t: 4/<places>\n" and the energy line
  };
  const Case cases[] = {
      {0, false, 1, ""},
      {50, false, 1, "\n   (when completed)"},
      {0, false, 0, ""},
      {0, true, 0, "\nRun By\t: TECH_MIN"},
      {50, true, 1, "\n   (when completed)\nRun By\t: TECH_MIN"},
  };
  // The fields are changed under the open screen, without opening it again, so the text must be
  // worked out from their present values at each call.
  for (const Case& c : cases) {
    s.factory->laborToComplete = static_cast<int16_t>(c.toComplete);
    // A building of one's own that is switched off offers 0 places, while a foreign one shows its
    // full number whatever the switch says.
    const int places = c.foreign || c.isActive != 0 ? MaxLabor(s.factory) : 0;
    ASSERT_TRUE(c.isActive == 0 || places > 0);
    const std::string want = "Labor Assigned\t: 4/" + std::to_string(places) + "\n" + energy + c.tail;
    // The factory belongs to player 0, so playing as player 1 is what makes it foreign.
    localHumanPlayer = c.foreign ? 1 : 0;
    debugVar2 = c.foreign ? 1 : 0;
    buildingScreen.isActive = c.isActive;
    LaborPowerText(text, sizeof text);
    EXPECT_EQ(std::string(text), want) << c.toComplete << " " << c.foreign << " " << c.isActive;
  }
  localHumanPlayer = 0;
  debugVar2 = 0;
  s.factory->laborToComplete = 0;
}

// --- the unit queue ----------------------------------------------------------------------------------

class BuildingQueueTest : public BuildingsScreenTest {
 protected:
  // Selecting the unit slot is part of opening: the queue's list and buttons are used only after
  // it.
  void OpenQueue() {
    Open(s.factory);
    ClickItem(SelectItem(kUnitSlot));
    ASSERT_EQ(buildingScreen.selectedTask, kUnitSlot);
  }
  static int Rows() { return SendSMenuItemMessage(BuildingMenu(), BLD_QUEUE_LIST, SM_BY_ID, SMM_SUB_COUNT, 0, 0); }
  static std::string Status(int row) {
    char text[64];
    QueueStatusText(row, text, sizeof text);
    return text;
  }
  // Sets the work left on entry `which` of the land queue, counted from 0, and can also deliver
  // all its materials. The reset must come first, because the changes act on the entry the walk
  // stands on.
  void Rewrite(int which, int labour, bool paid) {
    UnitList* q = GetQueuePointer(s.ter, LAND_QUEUE);
    q->ResetIterance();
    for (int i = 0; i < which; ++i) q->Iterate();
    q->SetLabor(labour);
    if (paid) {
      int32_t m[TOTAL_MATERIALS];
      // Reads the present amounts first, so entries outside the range copied below keep their
      // values when the array is written back.
      q->Materials(m);
      COST cost{};
      GetUnitCost(&player[0], q->Type(), &cost);
      for (int k = FOOD; k <= ART_OBJECTS; ++k) m[k] = cost.materials[k];
      q->SetMaterials(m);
    }
  }
};

TEST_F(BuildingQueueTest, TheQueueRowsShowWhatEachUnitWaitsFor) {
  OpenQueue();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Status(0), "10/25 Iron");
  const int perTurn = TotalUnitLabor(s.ter, LAND_QUEUE);
  ASSERT_GT(perTurn, 0);
  UnitTaskStats all[2];
  GetQueuePointer(s.ter, LAND_QUEUE)->Entries(all, 2);
  const int both = all[0].shTaskLaborToComplete + all[1].shTaskLaborToComplete;
  // A unit waits for those ahead of it, so the second row counts the work of both, rounded up.
  // With 25 left at 10 a turn that is (25 + 9) / 10 = 3 turns.
  const int turns = (both + perTurn - 1) / perTurn;
  EXPECT_EQ(Status(1), std::to_string(turns) + (turns == 1 ? " turn" : " turns"));

  struct Case {
    const char* what;
    int firstLabour, secondLabour;
    int workers;  // on the unit slot
    std::string first, second;
  };
  const Case cases[] = {
      {"three turns of work", perTurn * 2, perTurn, kFactoryUnitWorkers, "2 turns", "3 turns"},
      {"done but not placed", 0, 0, kFactoryUnitWorkers, "Finished: No Room", "Finished: No Room"},
      {"nobody at work", 10, 10, 0, "No labor!", "No labor!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both are paid in full, because a lack of materials would be shown in place of the labour and
    // room texts wanted here.
    Rewrite(0, c.firstLabour, true);
    Rewrite(1, c.secondLabour, true);
    SetWorkers(s.factory, 4, c.workers);
    EXPECT_EQ(Status(0), c.first);
    EXPECT_EQ(Status(1), c.second);
  }
}

TEST_F(BuildingQueueTest, QueueingIsRefusedInAShutDownOrUnpaidFactory) {
  const std::string refusal = "You may not queue units in a building which is either shut down or under construction.";
  RecordUnitLists();
  for (const bool shutDown : {true, false}) {
    SCOPED_TRACE(shutDown ? "switched off here" : "not paid for");
    CloseBuilding();
    s = BuildScreenSettlement();
    curDialog = DLG_SETTLEMENT;
    if (!shutDown) s.factory->flags = static_cast<int16_t>(s.factory->flags & ~BLDG_FLAG_PAID);
    OpenQueue();
    // The building keeps its on flag until the screen closes, so the refusal has to look at the
    // screen's own switch as well as at the building.
    if (shutDown) ClickItem(BLD_ON_OFF);
    MessageBoxRecorder boxes;
    CommandRecorder commands;
    // Opening and switching are over; what is recorded from here on belongs to the add button
    // alone.
    screenStandIns.calls.clear();
    ClickItem(BLD_ADD_UNIT);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{refusal});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].art, kBuildingQueueArt);
    EXPECT_TRUE(screenStandIns.calls.empty()) << "no unit list";
    EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
    EXPECT_EQ(Rows(), 2);
  }
}

TEST_F(BuildingQueueTest, AnAcceptedUnitIsQueuedAndARefusedOneIsExplainedAndTheListRefilled) {
  OpenQueue();
  MessageBoxRecorder boxes;
  RecordUnitLists();
  // The recorder answers in place of the unit list, as if the player had picked this unit. Each
  // answer is queued just before the click that uses it.
  screenStandIns.Queue("RunUnitListDialog", INFANTRY1);
  CommandRecorder commands;
  // Both the player's and the settlement's stores are filled, and further down both are emptied,
  // so the outcome does not depend on which of them pays.
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    PACKED_SET(player[0].materials, m, 100000);
    PACKED_SET(s.ter->materials, m, 100000);
  }
  ClickItem(BLD_ADD_UNIT);
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"QueueUnit", "BuildingTasks", "BuildingFlags"}));
  EXPECT_EQ(Rows(), 3);
  EXPECT_TRUE(boxes.boxes().empty());

  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    PACKED_SET(player[0].materials, m, 0);
    PACKED_SET(s.ter->materials, m, 0);
  }
  screenStandIns.Queue("RunUnitListDialog", INFANTRY1);
  commands.Clear();
  ClickItem(BLD_ADD_UNIT);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Not enough Stuff!");
  EXPECT_EQ(Rows(), 3) << "refilled, with nothing added";
  // The refused unit sends the same three commands as the accepted one, so the box is shown in
  // addition to the QueueUnit and not in place of it.
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"QueueUnit", "BuildingTasks", "BuildingFlags"}));
}

TEST_F(BuildingQueueTest, RemovingTakesTheSelectedUnitAndWithoutOneSaysSo) {
  OpenQueue();
  MessageBoxRecorder boxes;
  CommandRecorder commands;
  // Row -1 clears the selection, which the list may already have after opening.
  SendSMenuItemMessage(BuildingMenu(), BLD_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT, -1, 0);
  ClickItem(BLD_REMOVE_UNIT);
  EXPECT_EQ(boxes.Texts(),
            (std::vector<std::string>{"You must have a unit in the build queue selected before you can delete one."}));
  EXPECT_TRUE(commands.commands().empty());
  boxes.Clear();
  SendSMenuItemMessage(BuildingMenu(), BLD_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT, 1, 0);
  ClickItem(BLD_REMOVE_UNIT);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"UnQueueUnit"}));
  EXPECT_EQ(Rows(), 1);
  // The row count comes from the list on the screen, this one from the queue behind it; both must
  // have lost the unit.
  EXPECT_EQ(GetQueuePointer(s.ter, LAND_QUEUE)->Length(), 1);

  // The last one goes; then the empty list has nothing to take.
  SendSMenuItemMessage(BuildingMenu(), BLD_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT, 0, 0);
  ClickItem(BLD_REMOVE_UNIT);
  EXPECT_EQ(Rows(), 0);
  commands.Clear();
  // The list is empty now, so there can be no selected row and the click ends in the same refusal
  // as at the start.
  ClickItem(BLD_REMOVE_UNIT);
  EXPECT_EQ(boxes.Texts(),
            (std::vector<std::string>{"You must have a unit in the build queue selected before you can delete one."}));
  EXPECT_TRUE(commands.commands().empty());
}

// --- the launch site, the loop sound and a building that goes ----------------------------------------

TEST_F(BuildingsScreenTest, ALaunchSiteChosenOnThePickerIsSentOnce) {
  Open(s.farm);
  EXPECT_GE(ScreenTest::ItemRect(BuildingMenu(), BLD_LAUNCH_SITE).left, 640) << "a farm has no launch site";
  CloseBuilding();
  // Replaces the fixture's world with one whose shipyard stands in territory 2, the one whose port
  // is checked at the end.
  tagBuilding* yard = BuildShipyardWorld(2);
  ASSERT_NE(yard, nullptr);
  curDialog = DLG_SETTLEMENT;
  Open(yard);
  ClickItem(BLD_LAUNCH_SITE);
  ASSERT_EQ(curDialog, DLG_SELECT_PORT) << "the launch site picker opened over the screen";
  // The pick as the picker makes it (its own tests click its map), then the picker closes.
  const int other = territory[2].port == 3 ? 4 : 3;
  // The port must differ from the present one, or the last checks could not tell that the command
  // had set it: 3 is chosen unless it is already in use, then 4.
  portNum = static_cast<int16_t>(other);
  portChanged = 1;
  CloseSelectPort();
  EXPECT_EQ(curDialog, DLG_BUILDING);
  CommandRecorder commands;
  // The screen notices the pick while being polled. Several polls show that it clears portChanged
  // after sending, since otherwise each would send SetPort again.
  for (int i = 0; i < 5; ++i) CheckInterfaceDialog();
  EXPECT_EQ(Kinds(commands), (std::vector<std::string>{"SetPort"}));
  EXPECT_EQ(territory[2].port, other);
  EXPECT_EQ(portChanged, 0);
}

TEST_F(BuildingsScreenTest, TheLoopSoundPlaysWhileOpenAndTheMusicComesBackAtClose) {
  // The title music and the two loops as a sound library of their own.
  TempFolder folder;
  LibraryType waves{GLSND_WAVE_TYPE, 0, {}};
  // One second of sound: 22050 frames of two 16-bit channels are 22050 * 4 bytes.
  const std::vector<uint8_t> wave = BuildWaveFile(22050, 16, 2, std::vector<uint8_t>(22050 * 4, 0x40));
  const uint32_t farmLoop = buildingStats[FARMBLDG1].dialogSoundID;
  ASSERT_NE(farmLoop, 0u);
  waves.resources.push_back(LibraryResource{KVLibCode('S', '0', '1', '5'), "S015", wave});
  for (const uint32_t id : {6u, farmLoop}) waves.resources.push_back(LibraryResource{id, "loop" + std::to_string(id), wave});
  LibraryContents contents;
  contents.types.push_back(waves);
  const std::string path = folder / "sounds.cam";
  ASSERT_TRUE(WriteResourceLibrary(path, contents, kLibraryVersion1_1));
  ASSERT_NE(AddKvLibDesciptor(path.c_str()), nullptr);
  ASSERT_EQ(SoundFx_Init(1), 0);
  SoundFx_StartMusic(kMusicTitle, 0);
  // Kept so that each close can be checked to bring back this very piece and not just some music.
  const uint32_t music = sgSoundPrefs.musicSfxID;
  ASSERT_NE(sgSoundPrefs.musicBuffer, nullptr);

  std::vector<std::pair<uint32_t, uint32_t>> started;
  // Installed after the title music has begun, so that start is not among those recorded.
  soundCallHooks.startMusic = [&](uint32_t mode, uint32_t id) { started.emplace_back(mode, id); };
  struct Case {
    tagBuilding* b;
    uint32_t loop;
  };
  for (const Case& c : {Case{s.site, 6u}, Case{s.farm, farmLoop}}) {
    started.clear();
    curDialog = DLG_SETTLEMENT;
    Open(c.b);
    // Exactly one start per opening, with the loop as a given identifier. The site has a loop
    // other than the finished farm's.
    EXPECT_EQ(started, (std::vector<std::pair<uint32_t, uint32_t>>{{kMusicGiven, c.loop}}));
    EXPECT_EQ(sgSoundPrefs.musicSfxID, c.loop);
    EXPECT_NE(sgSoundPrefs.musicBuffer, nullptr);
    CloseBuilding();
    EXPECT_EQ(sgSoundPrefs.musicSfxID, music) << "the music resumed";
    EXPECT_NE(sgSoundPrefs.musicBuffer, nullptr);
  }
  // Sound stops while the library's folder still exists; the folder object goes only at the end of
  // the test.
  SoundFx_Shutdown();
}

TEST_F(BuildingsScreenTest, ABuildingThatGoesWhileTheScreenIsUpClosesItSendingNothing) {
  struct Case {
    const char* what;
    bool reuse;  // another building takes the freed record
  };
  for (const Case& c : {Case{"demolished", false}, Case{"its record reused", true}}) {
    SCOPED_TRACE(c.what);
    s = BuildScreenSettlement();
    curDialog = DLG_SETTLEMENT;
    hotSpot[kMapHotSpot].active = 1;
    Open(s.farm);
    ClickItem(LockItem(3));
    // Noted before the deletion, as the record may be taken over afterwards.
    const uint16_t id = s.farm->globalID;
    ASSERT_EQ(_DeleteBuilding(s.ter, 31), 1);
    if (c.reuse) {
      tagBuilding* next = PlaceSettlementBuilding(kSettlementTer, FARMBLDG1, 31);
      ASSERT_EQ(next, s.farm) << "the same record";
      // Every building the game makes has an identifier of its own.
      next->globalID = static_cast<uint16_t>(id + 1000);
    }
    CommandRecorder commands;
    MessageBoxRecorder boxes;
    // A single poll must be enough to notice it, and closing then must not send commands for a
    // building that no longer exists.
    CheckInterfaceDialog();
    EXPECT_EQ(BuildingMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    EXPECT_EQ(hotSpot[kMapHotSpot].active, 1);
    for (int spot = 2; spot <= 12; ++spot) EXPECT_EQ(hotSpot[spot].active, 0) << spot;
    EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
    EXPECT_TRUE(boxes.boxes().empty());
  }
}

TEST_F(BuildingsScreenTest, OpeningTicksSelectionsPressesAndCloseLeaveTheGameAlone) {
  const StateImage before = TakeStateImage();
  for (tagBuilding* b : {s.farm, s.factory, s.site, s.housing}) {
    curDialog = DLG_SETTLEMENT;
    Open(b);
    for (int i = 0; i < 100; ++i) CheckInterfaceDialog();
    ClickItem(BLD_SELECT_HOUSING);
    PressCell(0, 1);
    {
      HeldKeys shift({plat::VK_SHIFT});
      PressCell(0, 4);
    }
    // The presses begin drags; they are cancelled so that the OK click below is an ordinary one
    // and no colonist is dropped.
    DragDropCancel();
    ClickItem(BLD_OK);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  }
  const StateImage after = TakeStateImage();
  // Gives an empty string when the two images agree, and otherwise names the difference in the
  // failure.
  EXPECT_EQ(FirstDifference(before, after), "");
}

// The listener in the test below captures nothing, so it reaches the test's vector through this
// pointer. It must be set before the listener is installed.
std::vector<_capsule>* capsuleSink = nullptr;

// A session of drags, locks, the switch and the queue, its commands replayed into a second
// machine that starts from the same settlement: both end in the same state, so the screen changed
// nothing but through its commands.
TEST_F(BuildingsScreenTest, ItsCommandsReplayedElsewhereGiveTheSameGame) {
  // Run once before the session and once before the replay, so both start from the same state.
  // Anything the session relies on, such as the full stores, has to be set here and not between
  // the two.
  auto prepare = [this] {
    s = BuildScreenSettlement();
    localHumanPlayer = 0;
    human = &player[0];
    curDialog = DLG_SETTLEMENT;
    SetFarmWood(6);
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      PACKED_SET(player[0].materials, m, 100000);
      PACKED_SET(s.ter->materials, m, 100000);
    }
  };
  prepare();
  std::vector<_capsule> sent;
  capsuleSink = &sent;
  const CommandListener before = commandListener;
  commandListener = [](const _capsule& cap) { capsuleSink->push_back(cap); };
  RecordUnitLists();
  screenStandIns.Queue("RunUnitListDialog", INFANTRY1);

  Open(s.farm);
  ClickItem(LockItem(2));
  ClickItem(SelectItem(3));
  {
    HeldKeys ctrl({plat::VK_CONTROL});
    PressCell(0, 0);
    PressCell(0, 2);
  }
  // Takes the two marked wood workers to the food slot unlocked above.
  Drop(SpotPoint(3));
  {
    HeldKeys alt({plat::VK_MENU});
    Press(SpotPoint(4), 4);
    Drop(SpotPoint(kHousingHotSpot));
  }
  ClickItem(LockItem(3));
  ClickItem(BLD_OK);
  Open(s.factory);
  ClickItem(SelectItem(kUnitSlot));
  ClickItem(BLD_CIRCULAR);
  ClickItem(BLD_ADD_UNIT);
  SendSMenuItemMessage(BuildingMenu(), BLD_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT, 0, 0);
  ClickItem(BLD_REMOVE_UNIT);
  ClickItem(BLD_ON_OFF);
  ClickItem(BLD_OK);
  // The former listener returns before the replay, so nothing can be added to `sent` while the
  // loop below goes through it.
  commandListener = before;
  const StateImage here = TakeStateImage();
  // Guards against a session whose clicks had no effect: with few or no commands the comparison
  // would say little.
  ASSERT_GE(sent.size(), 10u);

  prepare();
  // The fresh settlement must differ from the session's end, or the replay could match without
  // having done anything.
  ASSERT_NE(TakeStateImage().hash, here.hash) << "the session changed the game";
  for (_capsule& cap : sent) MasterDispatchNetMessage(&cap, 1);
  const StateImage there = TakeStateImage();
  EXPECT_EQ(FirstDifference(here, there), "");
  EXPECT_EQ(here.hash, there.hash);
}

// Closing on a sea station marks the seas again at once only where no other machine keeps the
// same records: in a network game the turn does it everywhere alike.
TEST_F(BuildingsScreenTest, ASeaStationMarksTheSeasAgainAtCloseOnlyOutsideANetworkGame) {
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network ? "network game" : "alone");
    CloseBuilding();
    s = BuildScreenSettlement();
    curDialog = DLG_SETTLEMENT;
    tagBuilding* station = nullptr;
    // Takes the first free tile; the loop stops as soon as a station has been placed.
    for (int where = 0; where < SETTLEMENT_TILES && station == nullptr; ++where) {
      if (BuildingAt(s.ter, where) == nullptr) station = PlaceSettlementBuilding(kSettlementTer, SEA_TVG_BLDG, where);
    }
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(station->buildingClass, CLASS_SEA_MANIPULATION);
    // Fills the marks with a pattern, so that rebuilding them shows as a changed byte even where
    // the result would have equalled the old marks.
    for (tagTer& t : territory) std::memset(&t.seaManipulation, 0x5A, sizeof t.seaManipulation);
    auto marksKept = [] {
      // Territories count from 1, so entry 0 is not looked at although it was filled.
      for (int t = 1; t <= LastTerritoryNumber(); ++t) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&territory[t].seaManipulation);
        for (size_t i = 0; i < sizeof territory[t].seaManipulation; ++i)
          if (bytes[i] != 0x5A) return false;
      }
      return true;
    };
    // Declared outside the branch so that the transport lives until the screen has closed.
    std::unique_ptr<FakeTransport> fake;
    if (network) {
      fake = std::make_unique<FakeTransport>(true);
      JoinNetGame(0);
      playerRefs[1] = SeatPeer(1);
      playerRefs[2] = SeatPeer(2);
    }
    Open(station);
    CloseBuilding();
    // The pattern survives in the network game and is overwritten when playing alone, so the
    // expected value is the flag itself.
    EXPECT_EQ(marksKept(), network);
    // Leaves the network game, so that the next pass and the clean-up are not treated as part of
    // one.
    netGameStarted = 0;
  }
}

TEST_F(BuildingsScreenTest, HelpOpensTheBuildingsPageOverTheScreen) {
  Open(s.farm);
  // Raises the end-of-session flag after one poll, so the help window opened by the click does not
  // go on waiting for input. It is lowered again right after.
  input->AfterPolls(1, [] { sessionDone = 1; });
  ClickItem(BLD_HELP);
  sessionDone = 0;
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, BuildingHelpPage(FARMBLDG1));
  EXPECT_EQ(curDialog, DLG_BUILDING);
  EXPECT_EQ(BuildingShown(), s.farm);
}

TEST_F(BuildingsScreenTest, AnotherOpeningWhileOpenAndANonBuildingAreRefused) {
  Open(s.farm);
  EXPECT_EQ(InitBuildingScreen(s.factory), 0);
  EXPECT_EQ(BuildingShown(), s.farm);
  CloseBuilding();
  tagBuilding stale = *s.farm;
  // A copy with an identifier that is not the farm's. The screen is closed by now, so the refusal
  // must come from the record and not from a screen already open.
  stale.globalID = static_cast<uint16_t>(stale.globalID + 1000);
  EXPECT_EQ(InitBuildingScreen(&stale), 0);
  EXPECT_EQ(InitBuildingScreen(nullptr), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// --- pictures -------------------------------------------------------------------------------------

class BuildingsScreenPictures : public BuildingsScreenTest {
 protected:
  // Leaves out Begin, because each case below calls it with its own depth.
  void SetUp() override { ScreenTest::SetUp(); }
};

// The farm with three of its six wood workers marked, the factory with its queue shown, and the
// building site, at 8 and 16 bits.
TEST_F(BuildingsScreenPictures, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* building;
    // One value for each building and depth. A deliberate change to the drawing needs all the
    // affected ones stored anew.
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "farm", 0xcc465561e7bb7c57ull},    {16, "farm", 0x565d26c73afc1e84ull},
      {8, "factory", 0x8890b8bc0e4a0cefull}, {16, "factory", 0xd2ffad368ccb63e9ull},
      {8, "site", 0xb4c32646d3d34e3dull},    {16, "site", 0x7a39fb3cead755a2ull},
  };
  for (const Case& c : cases) {
    const std::string label = std::string("buildings-") + c.building + "-" + std::to_string(c.depth);
    SCOPED_TRACE(label);
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth));
    const std::string which = c.building;
    if (which == "farm") {
      SetFarmWood(6);
      Open(s.farm);
      ClickItem(SelectItem(3));
      // The plain press marks cell 1 and clears other marks; the Ctrl presses then add 3 and 4.
      // The reverse order would leave just one mark.
      PressCell(0, 1);
      {
        HeldKeys ctrl({plat::VK_CONTROL});
        PressCell(0, 3);
        PressCell(0, 4);
      }
      DragDropCancel();
    } else if (which == "factory") {
      Open(s.factory);
      ClickItem(SelectItem(kUnitSlot));
    } else {
      Open(s.site);
    }
    // Invalidated first so that the whole screen is drawn, not only the parts the clicks touched.
    InvalidateBuilding();
    DrawBuilding();
    ExpectScreen(c.hash, label);
    // Each case gets a new fixture, since Begin builds everything again. The SetUp after it also
    // leaves something for the test framework's own TearDown to take down after the last case.
    TearDown();
    SetUp();
  }
}

}  // namespace buildings_screen_test
