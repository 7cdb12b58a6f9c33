// The settlement view's mouse on a hand-built settlement: which building a grid position names,
// the presses, double clicks and drags given to the play window as platform messages, and what
// each drop sends (the commands recorded, the boxes answered from a queue, the screens that are
// not built recorded by their stand-ins).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/game/profile.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx_display_fixture.h"
#include "gamelib/library_display_fixture.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "presentation/drag_drop.h"
#include "presentation/game_drawing.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/settlement_ground.h"
#include "presentation/settlement_mouse.h"
#include "presentation/sound_call_hooks.h"
#include "presentation/sprite_tables.h"
#include "presentation/window_hooks.h"
#include "screens/buildings_screen.h"
#include "screens/building_list.h"
#include "screens/screens_services.h"
#include "support/command_recorder.h"
#include "support/fake_transport.h"
#include "support/labour_fixture.h"
#include "support/message_box_recorder.h"
#include "support/net_world_fixture.h"
#include "support/settlement_builder.h"
#include "game_surfaces_teardown.h"

namespace settlement_mouse_test {

constexpr int kTer = kSettlementTer;
constexpr const char* kAdvice = "Derev's Advice";

// A small opaque picture for the sprite rows a drag shows (the loaded sprite file is not needed).
struct Picture {
  // The buffer holds 120 bytes because frame 0 is declared 10 wide and 12 high; change one and the
  // other must follow, or a drag would read past the pixels.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(10 * 12, 0x44);
  objcel frames[2] = {{0, 0, 10, 12, nullptr, 0}, {0, 0, 0, 0, nullptr, 0}};
  // The frame keeps a bare pointer into this object's own vector. A copied Picture would still
  // point at the original's pixels, so tests hand out frames from a Picture that outlives its use.
  Picture() { frames[0].pixelData = pixels.data(); }
};

// The settlement view current with its map area as the play window lays it out: 640 by 320 at
// the top-left, a back buffer of that size, not scrolled.
void LayOutSettlementMap() {
  // The hot spot starts at 0,0 and matches the back buffer's size, so with both scrolls at zero a
  // play-window point is also a point of the map picture. Middle and the fixed off-grid points in
  // the tests count on this. DemolitionMarks calls it too, without opening a window.
  curDialog = DLG_SETTLEMENT;
  hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320, "Settlement"};
  maxBackBufW = 640;
  maxBackBufH = 320;
  SetupBackBuf(0, 0, 640, 320);
  setScrollLeft = setScrollTop = 0;
}

// Drives the real window procedure: the helpers post messages to the test window and pump them
// until the queue is empty, so a test can check drag state, commands and boxes straight after a
// call. The recorders are members and World does not clear them, so a test that rebuilds the world
// in a loop clears them itself or counts across both worlds.
class SettlementMouse : public LibraryDisplayTest {
 protected:
  void SetUp() override {
    LibraryDisplayTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartLibraryDisplay(8));
    SetOffscreenAllocation(8);
    hMainWnd = window;
    GetSysColors();
    SetRGBPalette();
    // The surface is 640 by 480 while the settlement view takes the upper 320 rows, which leaves
    // points such as 300,400 inside the window but outside the view.
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 640, 480, nullptr), 1);
    SetActiveSurface(kPlaySurface);
    hWorldMap = window;
    // Sends the messages that Pump dispatches to the play window's own procedure; without it Press
    // and Release would not reach the settlement mouse code.
    plat::SetWindowProc(window, BackWndProc);
    // Comes last because the settlement is laid out for the surface and window prepared above.
    World({});
  }

  void TearDown() override {
    // A failed ASSERT can leave a test in mid-drag, so the drag ends while the surfaces it draws
    // on still exist.
    DragDropCancel();
    DestroyGameSurfaces();
    StopLibraryDisplay();
    ResetDrawingState();
    curDialog = DLG_NONE;
    LibraryDisplayTest::TearDown();
  }

  // The settlement shown in the view (640 by 320 at the play window's top-left, not scrolled),
  // every seat rich enough for any building, and pictures for every row a drag shows.
  void World(const SettlementWorld& options) {
    BuildSettlementWorld(options);
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      // The stock is put both in the seats' stores and in the territory's own, so a refused drop
      // in these tests comes from the site or the sight and not from a shortage.
      for (int s = 0; s < NUM_SEATS; ++s) PACKED_SET(player[s].materials, m, 100000);
      PACKED_SET(territory[kTer].materials, m, 100000);
    }
    // Sets the seven low bits of whoKnows for each technology, so that no building type is held
    // back for want of a discovery.
    for (TECH& tech : technology) tech.whoKnows = 0x7F;
    activeSettlement = &territory[kTer];
    activeTerritory = kTer;
    LayOutSettlementMap();
    for (int row = 0; row < kNumCritters; ++row) {
      // Row 16 is the demolish picture and gets a frame whatever its count says. The other rows
      // are filled where the frame count is above zero, so a drag finds pixels without the sprite
      // file.
      if (CritterFrameCount(row) > 0 || row == 16) SetCritterFrames(row, picture.frames);
    }
  }

  static tagTer& Ter() { return territory[kTer]; }

  // The play-window point at the middle of grid position pos.
 public:
  // Turns a position into column and row, six to a row: position 20 is column 2, row 3. Adding 50
  // and 25 goes from the tile's screen corner to its middle. It is public because DemolitionMarks,
  // which does not derive from this fixture, calls it as well.
  static plat::POINT Middle(int pos) {
    int sx = 0, sy = 0;
    GetSettlementScreenCoord(pos % 6, pos / 6, &sx, &sy);
    return plat::POINT{sx + 50, sy + 25};
  }

 protected:

  // Messages to the play window, through the queue as the backend gives them.
  void Post(uint32_t message, plat::WPARAM wParam, plat::POINT p) {
    // The point travels as two 16-bit halves of lParam, x low and y high, so it must be in window
    // coordinates and fit a word.
    plat::PostMessage(window, message, wParam, plat::MAKELPARAM(p.x, p.y));
    Pump();
  }
  void Key(uint32_t message, uint32_t vk) {
    plat::PostMessage(window, message, vk, 0);
    Pump();
  }
  static void Pump() {
    // Runs until the queue is empty, which also covers messages that a handler posts while it
    // works.
    plat::MSG m;
    while (plat::PeekMessage(&m, 0, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
  }
  void Press(plat::POINT p, plat::WPARAM keys = 0) { Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON | keys, p); }
  // No button flag is set here, since on a button-up message the left button is already up; the
  // press and the double click do carry it.
  void Release(plat::POINT p, plat::WPARAM keys = 0) { Post(plat::WM_LBUTTONUP, keys, p); }
  void DoubleClick(plat::POINT p, plat::WPARAM keys = 0) { Post(plat::WM_LBUTTONDBLCLK, plat::MK_LBUTTON | keys, p); }
  // A colonist dragged from one point to another, Alt held over the drop when asked.
  void DragColonist(plat::POINT from, plat::POINT to, bool alt = false) {
    Press(from);
    // A failed ASSERT leaves just this helper and the calling test goes on, so later failures in
    // that test may merely follow from a drag that did not start.
    ASSERT_EQ(DragDropActive(), 1) << "no colonist drag started";
    Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, to);
    // Alt goes down after the drag has started and before the release, because the drop is what
    // looks at it. It comes up again afterwards so that the next drag in the same test moves a
    // single colonist.
    if (alt) Key(plat::WM_SYSKEYDOWN, plat::VK_MENU);
    Release(to);
    if (alt) Key(plat::WM_KEYUP, plat::VK_MENU);
  }

  // The positions of the commands of one code, in the order sent (the position word of each).
  std::vector<int> Sent(int code, int word) const {
    std::vector<int> v;
    for (const RecordedCommand& c : rec.commands())
      if (c.code == code) v.push_back(word < 0 ? c.item : c.data[word]);
    return v;
  }
  std::vector<std::string> StandIns() const { return screenStandIns.calls; }

  Picture picture;
  MessageBoxRecorder boxes;
  CommandRecorder rec;
};

// --- which building a position names ----------------------------------------------------------------

TEST_F(SettlementMouse, BuildingHereFollowsEveryPartBackToItsAnchor) {
  // A 2 by 2 building is anchored at its lower left tile. From 13 the other parts lie at +1, -6
  // and -5, which gives 14, 7 and 8.
  tagBuilding* farm = PlaceSettlementBuilding(kTer, FARMBLDG1, 13);  // covers 13, 14, 7, 8
  tagBuilding* house = PlaceSettlementBuilding(kTer, HOUSING, 20);
  ASSERT_NE(farm, nullptr);
  ASSERT_NE(house, nullptr);
  struct Case {
    int pos;
    tagBuilding* expected;
  };
  // 35 is the last tile of the 36, so -1 and 36 probe just past each end of the grid.
  const Case cases[] = {{13, farm}, {14, farm}, {7, farm}, {8, farm}, {20, house},
                        {19, nullptr}, {0, nullptr}, {35, nullptr}, {-1, nullptr}, {36, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(BuildingHere(c.pos), c.expected) << "position " << c.pos;

  // Marks that lead off the grid or to a tile without a live building hit nothing.
  Ter().settlement[0].groundType = 0x2000;  // part 2 at column 0: its anchor would be -1
  // Part 3 lies one row above its anchor, so from 30 the anchor would be 36, one past the last
  // tile.
  Ter().settlement[30].groundType = 0x3000;  // part 3 on the last row, no building of its own
  Ter().settlement[33].groundType = 0x1100;  // a platform site whose anchor would be 45
  // The top four bits hold the part number, and a 2 by 2 building ends at part 4.
  Ter().settlement[2].groundType = 0x7000;  // no such part
  for (const int pos : {0, 30, 33, 2}) EXPECT_EQ(BuildingHere(pos), nullptr) << "position " << pos;
  // The position still holds the farm; with no settlement shown the lookup must answer null rather
  // than follow the pointer.
  activeSettlement = nullptr;
  EXPECT_EQ(BuildingHere(13), nullptr) << "no settlement shown";
}

TEST_F(SettlementMouse, BuildingHereOnASeaPlatformNamesThePlatformOrTheBuildingOnASite) {
  World({.baseTerrain = 0});
  tagBuilding* platform = PlaceSeaPlatform(kTer, 24);
  ASSERT_NE(platform, nullptr);
  const std::vector<int> sites = PlatformSiteTiles(24);
  // The platform covers 5 by 5 tiles with its anchor at the lower left: 24 is column 0, row 4. Its
  // sites are the middle of the top, right, left and bottom edges and then the centre, which is
  // column 2, row 2, position 14. Later tests pass these list indices, 0 to 4, to
  // PlaceOnPlatformSite.
  ASSERT_EQ(sites, (std::vector<int>{2, 16, 12, 26, 14}));
  for (const int s : sites) EXPECT_EQ(BuildingHere(s), platform) << "free site " << s;
  tagBuilding* hab = PlaceOnPlatformSite(kTer, 24, 4, SEA_HOUSING);
  tagBuilding* farm = PlaceOnPlatformSite(kTer, 24, 0, SEA_FARM);
  ASSERT_NE(hab, nullptr);
  ASSERT_NE(farm, nullptr);
  EXPECT_EQ(BuildingHere(14), hab);
  EXPECT_EQ(BuildingHere(2), farm);
  for (const int s : {16, 12, 26}) EXPECT_EQ(BuildingHere(s), platform) << "free site " << s;
  // Position 0 lies within the 5 by 5 square but is not one of the five sites.
  EXPECT_EQ(BuildingHere(0), nullptr) << "the platform's corner names nothing";
}

// --- presses and double clicks ------------------------------------------------------------------------

TEST_F(SettlementMouse, APressOnABuildingWithWorkersStartsAColonistDragOnlyForTheOwner) {
  PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 3});
  PlaceSettlementBuilding(kTer, POWER1, 21);
  Press(Middle(21));
  EXPECT_EQ(DragDropActive(), 0) << "no workers to drag";
  // The owner's colonist picture (another seat's race than the local one's).
  Ter().owner = 1;
  Picture citizen;
  SetCritterFrames(kCritterCitiz + player[1].race, citizen.frames);
  Press(Middle(20));
  EXPECT_EQ(DragDropActive(), 1);
  EXPECT_EQ(dragDrop.s, citizen.pixels.data()) << "the owner's colonist";
  EXPECT_EQ(dragDrop.basePoint, kDragAnchorCentre);
  EXPECT_EQ(moveLaborSourceBuilding, BuildingHere(20));
  DragDropCancel();
  // Cleared by hand so that the presses below start with no source building left from this drag.
  moveLaborSourceBuilding = nullptr;
  Ter().owner = 0;

  SetSight(kTer, 0, 3);  // scouted, not owned
  Press(Middle(20));
  EXPECT_EQ(DragDropActive(), 0);
  worldGen = 1;  // the editor moves anyone's colonists
  Press(Middle(20));
  EXPECT_EQ(DragDropActive(), 1);
  DragDropCancel();
  worldGen = 0;
  SetSight(kTer, 0, 2);
  // A shift press at sight 2 gives no survey, although a double click at that level does survey
  // empty ground, as the double click table below shows. The two paths have different limits.
  Press(Middle(20), plat::MK_SHIFT);
  EXPECT_TRUE(boxes.boxes().empty()) << "too little sight for a press";
}

TEST_F(SettlementMouse, ShiftClickSurveysALandTileEvenUnderABuildingButNotAtSea) {
  PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 3});
  Press(Middle(20), plat::MK_SHIFT);
  EXPECT_EQ(DragDropActive(), 0) << "the survey, not a drag";
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Mineral Survey");
  EXPECT_EQ(boxes.boxes()[0].style, 4);
  EXPECT_EQ(boxes.boxes()[0].art, 15);

  // This point is inside the 640 by 320 view but in its lower left corner, which the slanted grid
  // does not reach.
  Press(plat::POINT{5, 300}, plat::MK_SHIFT);
  EXPECT_EQ(boxes.boxes().size(), 1u) << "off the grid";

  World({.baseTerrain = 0});
  PlaceSeaPlatform(kTer, 24);
  Press(Middle(3), plat::MK_SHIFT);
  Press(Middle(14), plat::MK_SHIFT);
  // World leaves the recorder alone, so the one box is still the survey from land; the two presses
  // at sea, on open water and on the platform's centre, added none.
  EXPECT_TRUE(boxes.boxes().size() == 1u) << "no survey at sea";
}

TEST_F(SettlementMouse, TheSurveyNamesBonusGroundAndTerrainWithTheFiveYields) {
  SetTileGround(kTer, 9, 0);
  SetTileBonus(kTer, 9, 1);
  // Yields are stored in hundredths and cut to whole numbers: wood 300 reads 3 and energy 150
  // reads 1. Food 800 would read 8, but this fertile tile shows 12, half as much again. The
  // missing space after the colon for iron and endurium belongs to the expected text.
  S_TILE& tile = Ter().settlement[9];
  tile.food = 800;
  tile.wood = 300;
  tile.energy = 150;
  tile.iron = 300;
  tile.endurium = 100;
  SetTileGround(kTer, 10, 4);
  SetTileBonus(kTer, 10, 4);
  SetTileGround(kTer, 11, 255);
  SetTileGround(kTer, 12, 3);
  EXPECT_EQ(MineralSurveyText(&Ter(), 9),
            "Fertile Clear Plains\n\nFood: 12\nWood: 3\nEnergy: 1\nIron:3\nEndurium:1\n");
  // Comparing a prefix checks the bonus and ground names and leaves the yields of these tiles out
  // of it.
  EXPECT_EQ(MineralSurveyText(&Ter(), 10).substr(0, 20), "Mineral-rich Rocky P");
  EXPECT_EQ(MineralSurveyText(&Ter(), 11).substr(0, 10), "Wet Plains");
  EXPECT_EQ(MineralSurveyText(&Ter(), 12).substr(0, 21), "Densely Wooded Plains");
  // Bonus codes and ground bytes outside the tables name nothing.
  SetTileBonus(kTer, 12, 77);
  SetTileGround(kTer, 13, 9);
  EXPECT_EQ(MineralSurveyText(&Ter(), 12).substr(0, 21), "Densely Wooded Plains");
  // Ground 9 has no name, so the text starts with the space that would have followed it.
  EXPECT_EQ(MineralSurveyText(&Ter(), 13).substr(0, 8), " Plains\n");
  // Position 36 is one past the grid and gives an empty text instead of reading beyond the tiles.
  EXPECT_EQ(MineralSurveyText(&Ter(), 36), "");

  Post(plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, Middle(9));
  ASSERT_EQ(boxes.boxes().size(), 1u) << "the right button surveys an empty tile";
  EXPECT_EQ(boxes.boxes()[0].text, MineralSurveyText(&Ter(), 9));
}

TEST_F(SettlementMouse, InTheEditorASurveyOpensTheTileDialogForThatTile) {
  worldGen = 1;
  // Starts at a value other than 17, so the check below proves that the call set it.
  editTile = 0;
  activeTerritory = 0;  // the dialog itself then opens nothing (its own tests drive it)
  ShowTileStats(17);
  EXPECT_EQ(editTile, 17);
  EXPECT_TRUE(boxes.boxes().empty()) << "no survey box in the editor";
}

TEST_F(SettlementMouse, ADoubleClickSurveysEmptyGroundAndOpensOwnBuildings) {
  // The buildings screen's template.
  ASSERT_NE(AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam"), nullptr);
  PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 3});
  struct Case {
    const char* what;
    // Runs after the defaults are restored for the case, so each entry changes just the sight or
    // the editor flag it is about.
    std::function<void()> setup;
    int pos;
    plat::WPARAM keys;
    bool opens;  // the building's screen
    int surveys;
  };
  // Sight 4 is the owner's level and opens the building. At 3 an enemy building neither opens nor
  // gives a survey, at 2 empty ground can still be surveyed, and at 1 nothing happens. In the
  // editor, sight 3 is enough to open the building.
  const Case cases[] = {
      {"empty land", [] {}, 9, 0, false, 1},
      {"own building", [] {}, 20, 0, true, 0},
      {"shift on a building", [] {}, 20, plat::MK_SHIFT, false, 1},
      {"scouted building", [] { SetSight(kTer, 0, 3); }, 20, 0, false, 0},
      {"scouted empty land", [] { SetSight(kTer, 0, 2); }, 9, 0, false, 1},
      {"too little sight", [] { SetSight(kTer, 0, 1); }, 9, 0, false, 0},
      {"the editor opens anyone's", [] { SetSight(kTer, 0, 3); worldGen = 1; }, 20, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSight(kTer, 0, 4);
    worldGen = 0;
    boxes.Clear();
    screenStandIns.calls.clear();
    c.setup();
    DoubleClick(Middle(c.pos), c.keys);
    // Read before CloseBuilding below, which ends the screen that this pointer describes.
    const tagBuilding* shown = BuildingShown();
    EXPECT_EQ(shown != nullptr, c.opens);
    if (shown != nullptr) {
      EXPECT_EQ(shown->position, 20);
    }
    CloseBuilding();
    // The buildings screen may have become the current dialog; the next double click must find the
    // settlement view current again.
    curDialog = DLG_SETTLEMENT;
    int surveys = 0;
    for (const RecordedBox& b : boxes.boxes()) surveys += b.title == "Mineral Survey" ? 1 : 0;
    EXPECT_EQ(surveys, c.surveys);
  }
}

TEST_F(SettlementMouse, SetBuildingProductionRefusesAnotherSeatsBuildingAndIgnoresThePlatform) {
  tagBuilding* house = PlaceSettlementBuilding(kTer, HOUSING, 20);
  SetSight(kTer, 0, 3);
  SetBuildingProduction(house, window);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, kAdvice);
  EXPECT_EQ(boxes.boxes()[0].text,
            "You are not able to change the production of your opponent's buildings.\n\nHowever, "
            "congratulations on your clever idea!");
  EXPECT_EQ(boxes.boxes()[0].art, 9);
  EXPECT_TRUE(StandIns().empty());

  World({.baseTerrain = 0});
  SetBuildingProduction(PlaceSeaPlatform(kTer, 24), window);
  EXPECT_TRUE(StandIns().empty());
  // The count is still the one box from the refused production above, so the platform call opened
  // neither a box nor a screen.
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

// --- colonist drops --------------------------------------------------------------------------------

TEST_F(SettlementMouse, AColonistDroppedOnAnotherBuildingMovesOne) {
  tagBuilding* house = PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 5});
  tagBuilding* farm = PlaceSettlementBuilding(kTer, FARMBLDG1, 13);
  // 7 is not the farm's anchor, so the move must go through the same part lookup as BuildingHere
  // to reach the building at 13.
  DragColonist(Middle(20), Middle(7));  // the farm's part 3
  EXPECT_EQ(rec.commands().size(), 1u) << rec.Listing();
  EXPECT_EQ(TotalLabor(house), 4);
  EXPECT_EQ(TotalLabor(farm), 1);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(moveLaborSourceBuilding, nullptr);
}

TEST_F(SettlementMouse, WithAltTheDropFillsTheTargetAsFarAsTheSourceAndRoomAllow) {
  struct Case {
    int workers;  // of the source
    int room;     // of the target
    int moved;
    int sent;     // moves sent, a refused one included
  };
  // With room 3, three moves go out and the target is full without a refusal. With room 1 the
  // first move already fills it, yet the repeat step sends one more, which is refused: one moved,
  // two sent. With two workers and room 4 the empty source ends it at two.
  const Case cases[] = {
      {5, 4, 4, 4},
      {5, 3, 3, 3},
      // "At least one more" onto the now full target is refused and ends the repeats quietly.
      {5, 1, 1, 2},
      {2, 4, 2, 2},  // the source empties
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.workers << " onto " << c.room);
    World({});
    rec.Clear();
    boxes.Clear();
    tagBuilding* source = PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = c.workers});
    tagBuilding* target = PlaceSettlementBuilding(kTer, RESEARCH1, 22);
    const int max = MaxLabor(target);
    ASSERT_GE(max, c.room);
    // Leaves exactly the wanted room by filling the rest: the target gets its maximum less the
    // room. When the two are equal it stays empty.
    if (max > c.room) SetWorkers(target, 1, max - c.room);
    const int before = TotalLabor(target);
    DragColonist(Middle(20), Middle(22), true);
    EXPECT_EQ(TotalLabor(target) - before, c.moved);
    EXPECT_EQ(TotalLabor(source), c.workers - c.moved);
    // Counts commands sent, not colonists moved, which is how the quietly refused extra move shows
    // up.
    EXPECT_EQ(static_cast<int>(rec.commands().size()), c.sent) << rec.Listing();
    EXPECT_TRUE(boxes.boxes().empty());
  }
  // Without Alt one colonist moves.
  World({});
  rec.Clear();
  PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 5});
  tagBuilding* target = PlaceSettlementBuilding(kTer, RESEARCH1, 22);
  DragColonist(Middle(20), Middle(22));
  EXPECT_EQ(TotalLabor(target), 1);
}

TEST_F(SettlementMouse, ColonistsDroppedOnTheirOwnBuildingOrAPlatformMoveNothing) {
  PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 5});
  DragColonist(Middle(20), Middle(20));
  World({.baseTerrain = 0});
  PlaceSeaPlatform(kTer, 24);
  PlaceOnPlatformSite(kTer, 24, 4, SEA_HOUSING, {.workers = 5});
  DragColonist(Middle(14), Middle(16));  // a free site names the platform
  // The recorders are not cleared between the two drags, so these checks cover both the drop on
  // the own building and the one on the platform.
  EXPECT_TRUE(rec.commands().empty()) << rec.Listing();
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SettlementMouse, RefusedColonistDropsSayWhy) {
  struct Case {
    const char* what;
    std::function<void(tagBuilding* source, tagBuilding* target)> setup;
    // A function rather than a ready point, so that Middle is worked out after the case's world
    // and its view are set up.
    plat::POINT (*to)();
    const char* text;
  };
  // Sets bits 8 to 12, the five lock bits, together; the cast is needed because the or operation
  // widens the flags to int.
  const auto lockAll = [](tagBuilding* b) { b->flags = static_cast<int16_t>(b->flags | 0x1F00); };
  const Case cases[] = {
      {"off the grid", [](tagBuilding*, tagBuilding*) {}, [] { return plat::POINT{5, 300}; },
       "Colonists may only be put on buildings that are inside the settlement."},
      {"an empty tile", [](tagBuilding*, tagBuilding*) {}, [] { return Middle(0); },
       "You cannot place colonists over empty squares.  Colonists must be put on buildings or construction "
       "sites."},
      {"locked source", [&](tagBuilding* s, tagBuilding*) { lockAll(s); }, [] { return Middle(22); },
       "All tasks in this Housing are locked. You must unlock some if you want to move a colonist from here."},
      {"locked target", [&](tagBuilding*, tagBuilding* t) { lockAll(t); }, [] { return Middle(22); },
       "You can not drop colonists on this University while all its tasks are locked."},
      {"full target", [](tagBuilding*, tagBuilding* t) { SetWorkers(t, 1, MaxLabor(t)); }, [] { return Middle(22); },
       "This University already has its maximum number of colonists.  There is no room for any more colonists to "
       "work here."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World({});
    boxes.Clear();
    tagBuilding* source = PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 5});
    tagBuilding* target = PlaceSettlementBuilding(kTer, RESEARCH1, 22);
    c.setup(source, target);
    DragColonist(Middle(20), c.to());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, kAdvice);
    EXPECT_EQ(boxes.boxes()[0].text, c.text);
    EXPECT_EQ(boxes.boxes()[0].art, 11);
    // A refused drop must leave the source's five workers where they were.
    EXPECT_EQ(TotalLabor(source), 5);
  }
  // A drop outside the view (another hot spot) says nothing.
  World({});
  boxes.Clear();
  PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 5});
  // Row 400 lies below the view, which ends at 320, so the drop finds no settlement hot spot. The
  // point 5,300 above is inside the view and therefore does earn a message.
  DragColonist(Middle(20), plat::POINT{300, 400});
  EXPECT_TRUE(boxes.boxes().empty());
}

// --- building drops ------------------------------------------------------------------------------------

TEST_F(SettlementMouse, TheBuildButtonDragsTheChosenBuildingAndTheNextPressPlacesIt) {
  // The list answers in the player's place, told the territory it lists for.
  static std::vector<int> asked;
  static int listAnswer;
  asked.clear();
  listAnswer = 0;
  buildingListAnswer = [](tagTer* t) {
    asked.push_back(t != nullptr ? t->tNum : -1);
    return listAnswer;
  };
  // Nothing chosen: no drag.
  SelectBuilding();
  EXPECT_EQ(asked, std::vector<int>{kTer});
  EXPECT_EQ(DragDropActive(), 0);

  listAnswer = POWER1;
  // SelectBuilding is given no point, so the cursor is placed over the map before it starts the
  // drag.
  plat::SetCursorPos(Middle(21).x, Middle(21).y);
  SelectBuilding();
  EXPECT_EQ(asked, (std::vector<int>{kTer, kTer}));
  ASSERT_EQ(DragDropActive(), 1);
  EXPECT_EQ(dragDrop.basePoint, kDragAnchorLow) << "a size-1 building hangs 25 pixels above the point";
  EXPECT_EQ(dropBuildingType, POWER1);
  // This drag works by two clicks: it survives the button-up that belongs to the build button and
  // drops on the next press. A colonist drag drops on the release instead.
  Release(Middle(21));
  EXPECT_EQ(DragDropActive(), 1) << "the release of the button's own press does not drop";
  Post(plat::WM_MOUSEMOVE, 0, Middle(27));
  Press(Middle(27));
  EXPECT_EQ(DragDropActive(), 0);
  EXPECT_EQ(Sent(CMD_START_CONSTRUCTION, 1), std::vector<int>{27}) << rec.Listing();
  ASSERT_NE(BuildingAt(&Ter(), 27), nullptr);
  EXPECT_EQ(BuildingAt(&Ter(), 27)->type, POWER1);

  // A housing shows its art in the local race's style; a 2 by 2 building hangs 50 pixels above
  // the point, the platform from its middle.
  struct Case {
    int type;
    int row;
    int anchor;
  };
  player[0].race = 3;
  // Race 3 is added to the housing's base picture row; the other two types use their row
  // unchanged.
  const Case drags[] = {{HOUSING, buildingStats[HOUSING].critterType + 3, kDragAnchorLow},
                        {FARMBLDG1, buildingStats[FARMBLDG1].critterType, kDragAnchorHigh},
                        {SEA_PLATFORM, buildingStats[SEA_PLATFORM].critterType, kDragAnchorCentre}};
  for (const Case& c : drags) {
    SCOPED_TRACE(c.type);
    Picture art;
    SetCritterFrames(c.row, art.frames);
    StartBuildingDrop(c.type);
    ASSERT_EQ(DragDropActive(), 1);
    EXPECT_EQ(dragDrop.s, art.pixels.data());
    EXPECT_EQ(dragDrop.basePoint, c.anchor);
    DragDropCancel();
    // The local picture dies at the end of this pass, so the row goes back to the fixture's
    // picture before its pixels are freed.
    SetCritterFrames(c.row, picture.frames);
  }

  // Another seat's settlement, or outside the settlement view: no list.
  asked.clear();
  SetSight(kTer, 0, 3);
  Ter().owner = 1;
  SelectBuilding();
  ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Sorry.  You can only create buildings in territories you own."});
  curDialog = DLG_WORLD;
  SelectBuilding();
  EXPECT_TRUE(asked.empty());
  // Takes the hook out again so that later tests do not get this test's answers.
  buildingListAnswer = nullptr;
}

TEST_F(SettlementMouse, TheDropPointIsMovedToTheAnchorTileOfLargeBuildings) {
  dropBuildingType = FARMBLDG1;
  const plat::POINT farm = Middle(19);
  // The point stands at the middle of the 2 by 2 footprint, 50 pixels right of the anchor tile's
  // middle and at the same height. The drop must take that off again to arrive at 19, whose far
  // part is 14.
  DropBuilding(farm.x + 50, farm.y);
  EXPECT_EQ(Sent(CMD_START_CONSTRUCTION, 1), std::vector<int>{19}) << rec.Listing();
  ASSERT_NE(BuildingHere(14), nullptr);
  EXPECT_EQ(BuildingHere(14)->type, FARMBLDG1);

  World({.baseTerrain = 0});
  rec.Clear();
  dropBuildingType = SEA_PLATFORM;
  const plat::POINT platform = Middle(31);
  // For a 5 by 5 building the middle is 200 pixels right of the anchor's. Position 31 is column 1,
  // row 5, so the platform spans columns 1 to 5 and rows 1 to 5 and just fits.
  DropBuilding(platform.x + 200, platform.y);
  EXPECT_EQ(Sent(CMD_START_CONSTRUCTION, 1), std::vector<int>{31}) << rec.Listing();
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.Texts()[0];
}

TEST_F(SettlementMouse, EachRefusedSiteGivesItsText) {
  struct Case {
    const char* what;
    SettlementWorld world;
    std::function<void()> setup;
    int type;
    int pos;
    const char* text;
  };
  // Position 23 is column 5, so a farm there would need a column 6. The port case turns territory
  // 3 into land, which takes away the water next to the settlement. Terrain 0 is sea and is what
  // the platform cases start from.
  const Case cases[] = {
      {"a farm anchored in the last column", {}, [] {}, FARMBLDG1, 23,
       "This building cannot be set down here.  You have placed it over the edge of the settlement."},
      {"on another building", {}, [] { PlaceSettlementBuilding(kTer, HOUSING, 20); }, POWER1, 20,
       "Buildings cannot be built on top of each other.  Demolish a few buildings to make room for this one."},
      {"on water", {}, [] { SetTileGround(kTer, 20, 255); }, POWER1, 20,
       "There is too much water in this square.  You cannot put a building here because its foundation would "
       "sink!"},
      {"a second city center", {}, [] { PlaceSettlementBuilding(kTer, GOVERNMENT, 7); }, GOVERNMENT, 20,
       "You already have a City Center in this territory.  You cannot build another one here."},
      {"a port away from the sea", {}, [] { territory[3].baseTerrain = 1; }, PORTBLDG1, 20,
       "You can only build ports in territories that are next to water."},
      {"on worthless ground", {}, [] { SetTileGround(kTer, 20, 5); }, POWER1, 20, "You can't build on a wasteland!"},
      {"a land building on a platform site", {.baseTerrain = 0}, [] { PlaceSeaPlatform(kTer, 24); }, HOUSING, 14,
       "One can not build that building on a sea platform."},
      {"a second platform", {.baseTerrain = 0}, [] { PlaceSeaPlatform(kTer, 24); }, SEA_PLATFORM, 31,
       "You already have a Sea Platform in this territory.  You cannot build another one here."},
      {"a sea building on land", {}, [] {}, SEA_FARM, 20, "One can not build that building on land."},
      {"a second shrine", {}, [] { PlaceSettlementBuilding(kTer, SHRINE, 7); }, SHRINE, 20,
       "You already have a Shrine in this territory.  You cannot build another one here."},
      {"no settlement yet", {.population = 0}, [] {}, POWER1, 20,
       "You must start a settlement before you can make buildings there.  Give a Colonizer the 'Build "
       "Settlement' mission and move it into this territory.  The next turn the territory will be yours!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World(c.world);
    rec.Clear();
    boxes.Clear();
    // Runs after the recorders are cleared and the world is built, so the case's own tile or
    // building is what causes the refusal.
    c.setup();
    dropBuildingType = c.type;
    // Moves the point from the anchor tile to the middle of the footprint, 50 pixels for each tile
    // of size beyond the first: size 2 gives 50 and size 5 gives 200.
    const int shift = BuildingSize(c.type) == 2 ? 50 : BuildingSize(c.type) == 5 ? 200 : 0;
    const plat::POINT p = Middle(c.pos);
    DropBuilding(p.x + shift, p.y);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, kAdvice);
    EXPECT_EQ(boxes.boxes()[0].text, c.text);
    EXPECT_EQ(boxes.boxes()[0].style, 4);
    EXPECT_EQ(boxes.boxes()[0].art, 12);
    // The refusal comes before anything is sent, so no other machine hears of a bad site.
    EXPECT_TRUE(rec.commands().empty()) << rec.Listing();
  }
  // Off the grid or outside the view: nothing at all.
  World({});
  boxes.Clear();
  dropBuildingType = POWER1;
  DropBuilding(5, 300);
  DropBuilding(300, 400);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(rec.commands().empty());
}

TEST_F(SettlementMouse, TheEditorPlacesASeaPlatformDirectlyOnlyOffACoast) {
  World({.baseTerrain = 0, .owner = 1});
  worldGen = 1;
  dropBuildingType = SEA_PLATFORM;
  // The same drop is tried twice with just this flag changed, which pins the refusal on the
  // missing coast.
  Ter().isSeaShelf = 0;
  DropBuilding(Middle(31).x + 200, Middle(31).y);
  EXPECT_EQ(boxes.Texts(),
            std::vector<std::string>{"Sea Platforms must be built off a coast. You cannot build one in this territory."});
  // -1 means that no platform was found; an index of 0 or more means there is one.
  EXPECT_EQ(FindBuilding(&Ter(), CLASS_SEA_PLATFORM, 0), -1);
  Ter().isSeaShelf = 1;
  DropBuilding(Middle(31).x + 200, Middle(31).y);
  EXPECT_EQ(Ter().owner, 0) << "the editor's seat takes the territory over";
  EXPECT_GE(FindBuilding(&Ter(), CLASS_SEA_PLATFORM, 0), 0);
  EXPECT_TRUE(Sent(CMD_START_CONSTRUCTION, 1).empty()) << "not a construction";
}

// A placed building is heard; in the editor another seat's territory passes to the designer's
// seat first, and a sea manipulator marks the manipulated territories at once (in play they are
// marked at the next turn phase, on every machine alike).
TEST_F(SettlementMouse, APlacedBuildingSoundsAndInTheEditorASeaManipulatorMarksAtOnce) {
  struct Case {
    const char* what;
    int editor;
    int owner;
    int type;
    int ownerAfter;
    bool marked;
  };
  const Case cases[] = {
      {"in play", 0, 0, SEA_TVG_BLDG, 0, false},
      {"a vortex generator in the editor", 1, 1, SEA_TVG_BLDG, 0, true},
      {"a weather station in the editor", 1, 1, SEA_WCS_BLDG, 0, true},
      {"another sea building in the editor", 1, 1, SEA_FARM, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World({.baseTerrain = 0, .owner = c.owner});
    // Placed before the sound hook goes in, so the dropped building is the one thing that can be
    // heard.
    ASSERT_NE(PlaceSeaPlatform(kTer, 24), nullptr);
    rec.Clear();
    boxes.Clear();
    std::vector<uint32_t> sounds;
    soundCallHooks.play = [&sounds](uint32_t id, int loop, int pitch, int streamed, uint32_t pan, int fade) {
      EXPECT_EQ(std::vector<int>({loop, pitch, streamed, static_cast<int>(pan), fade}),
                std::vector<int>({0, 1, 0, 0, 0}));
      sounds.push_back(id);
    };
    // 0x5A is a filler that shows whether the marks were rewritten. It goes in after the world is
    // built and the platform placed, as either could write the marks too.
    for (tagTer& t : territory) std::memset(&t.seaManipulation, 0x5A, sizeof t.seaManipulation);
    worldGen = c.editor;
    dropBuildingType = c.type;
    DropBuilding(Middle(14).x, Middle(14).y);  // the platform's centre site
    // Switched off before the checks, so the next case builds its world outside the editor.
    worldGen = 0;
    // The hook holds a reference to this pass's sounds vector and must go before the vector does.
    soundCallHooks.play = nullptr;
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.Texts()[0];
    // The sea buildings go through the construction command even in the editor, unlike the
    // platform itself, which is placed directly.
    EXPECT_EQ(Sent(CMD_START_CONSTRUCTION, 1), std::vector<int>{14}) << rec.Listing();
    EXPECT_EQ(sounds, std::vector<uint32_t>{131});
    EXPECT_EQ(Ter().owner, c.ownerAfter);
    const auto* marks = reinterpret_cast<const uint8_t*>(&Ter().seaManipulation);
    EXPECT_EQ(marks[0] != 0x5A, c.marked);
  }
}

// --- demolition ----------------------------------------------------------------------------------------

TEST_F(SettlementMouse, TheDemolishPictureDroppedOnABuildingAsksAndDemolishes) {
  PlaceSettlementBuilding(kTer, HOUSING, 20, {.workers = 2});
  PlaceSettlementBuilding(kTer, FARMBLDG1, 13);
  Picture demolish;
  SetCritterFrames(16, demolish.frames);
  plat::SetCursorPos(100, 100);
  DemolishBuilding();
  ASSERT_EQ(DragDropActive(), 1);
  EXPECT_EQ(dragDrop.s, demolish.pixels.data()) << "the demolish picture";
  EXPECT_EQ(dragDrop.basePoint, kDragAnchorCentre);
  EXPECT_EQ(fDragDropOverride, 1);
  // The started drag keeps the picture it was given; the row itself goes back to the fixture's
  // picture so that it does not point at this test's local one.
  SetCritterFrames(16, picture.frames);
  Release(Middle(8));
  // Queues one answer, 2, which cancels. The second round queues none, and there the recorder's
  // default answer lets the demolition go ahead.
  boxes.Answer(2);
  Press(Middle(8));  // the farm's part 4
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Demolish Building");
  EXPECT_EQ(boxes.boxes()[0].text,
            "Demolishing this Farm will give you back half the resources you used to build it.  However, this "
            "building will be gone.\n\nAre you sure you want to demolish your Farm?");
  EXPECT_EQ(boxes.boxes()[0].style, 6);
  EXPECT_EQ(boxes.boxes()[0].art, 12);
  EXPECT_TRUE(rec.commands().empty()) << "cancelled";

  DemolishBuilding();
  Release(Middle(8));
  Press(Middle(8));
  // The drop was on 8, but the command names the anchor, 13, so the whole farm goes with one
  // command.
  EXPECT_EQ(Sent(CMD_DEMOLISH_BUILDING, 0), std::vector<int>{13}) << rec.Listing();
  EXPECT_EQ(BuildingHere(8), nullptr);

  // An empty tile, or another seat's settlement: nothing to ask.
  boxes.Clear();
  DropDemolish(Middle(0).x, Middle(0).y);
  Ter().owner = 1;
  DemolishBuilding();
  EXPECT_EQ(DragDropActive(), 0);
  // The list holds just the refusal, which also shows that the drop on empty tile 0 asked nothing.
  EXPECT_EQ(boxes.Texts(),
            std::vector<std::string>{"Sorry.  You cannot demolish buildings in an opponent's territory.  Nice try, though."});
}

TEST_F(SettlementMouse, APlatformGoesDownAfterTheBuildingsOnItsSitesInTheirOrder) {
  World({.baseTerrain = 0});
  PlaceSeaPlatform(kTer, 24);
  for (const int site : {0, 1, 2, 4}) {
    ASSERT_NE(PlaceOnPlatformSite(kTer, 24, site, site == 4 ? SEA_HOUSING : SEA_FARM), nullptr) << site;
  }
  // The SeaHab stands for its platform; site 3 (anchor + 2) is free.
  DropDemolish(Middle(14).x, Middle(14).y);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text,
            "Demolishing a sea platform will also destroy every building on it!\n\nAre you sure you want to "
            "demolish your sea platform?");
  // Sites 0, 1, 2 and 4 are positions 2, 16, 12 and 14, and the platform's anchor 24 comes last,
  // so no building is left standing on a missing platform. One question covers all five commands.
  EXPECT_EQ(Sent(CMD_DEMOLISH_BUILDING, 0), (std::vector<int>{2, 16, 12, 14, 24})) << rec.Listing();
  EXPECT_EQ(FindBuilding(&Ter(), CLASS_SEA_PLATFORM, 0), -1);
}

TEST_F(SettlementMouse, TheEditorDemolishesWithoutAsking) {
  worldGen = 1;
  PlaceSettlementBuilding(kTer, POWER1, 20);
  DropDemolish(Middle(20).x, Middle(20).y);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(Sent(CMD_DEMOLISH_BUILDING, 0), std::vector<int>{20});
}

TEST_F(SettlementMouse, DemolishingFromTheWorldMapKeepsTheShrine) {
  PlaceSettlementBuilding(kTer, HOUSING, 20);
  ASSERT_NE(PlaceSettlementBuilding(kTer, SHRINE, 9), nullptr);
  PlaceSettlementBuilding(kTer, FARMBLDG1, 13);
  PlaceSettlementBuilding(kTer, POWER1, 35);
  // With the world map current, the same button asks about the whole territory at once and starts
  // no drag.
  curDialog = DLG_WORLD;
  boxes.Answer(2);
  DemolishBuilding();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, std::string("Demolish all buildings in territory ") + Ter().name + "?");
  EXPECT_EQ(boxes.boxes()[0].style, 24);
  EXPECT_EQ(boxes.boxes()[0].art, 4);
  EXPECT_TRUE(rec.commands().empty());
  DemolishBuilding();
  // Buildings go in rising order of anchor position, and the farm appears once although it covers
  // four tiles. The shrine at 9 would have come first and is passed over.
  EXPECT_EQ(Sent(CMD_DEMOLISH_BUILDING, 0), (std::vector<int>{13, 20, 35})) << rec.Listing();
  ASSERT_NE(BuildingAt(&Ter(), 9), nullptr);
  EXPECT_EQ(BuildingAt(&Ter(), 9)->type, SHRINE);
}

// --- the sea manipulation marks after a demolition ------------------------------------------------

// The marks are synchronised records: a demolition marks them again at once only without a
// network game; in one every machine recomputes them at its next turn phase.
class DemolitionMarks : public testing::Test {
 protected:
  void SetUp() override {
    BuildNetWorld();
    boxes = std::make_unique<MessageBoxRecorder>();  // after the reset, which empties the hooks
    activeSettlement = &territory[1];
    LayOutSettlementMap();
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      // Looks the factory up by its global ID, because the drop needs a tile position and the
      // fixture's record is found by tile. The ASSERT after the loop stops the setup if it is not
      // there.
      tagBuilding* b = BuildingAt(&territory[1], i);
      if (b != nullptr && b->globalID == kSeat0Factory) factory = i;
    }
    ASSERT_GE(factory, 0);
    // The fixture places its records without the tile marks the view follows.
    tagBuilding* b = BuildingAt(&territory[1], factory);
    // Without these marks BuildingHere would find no building under the drop point, and the
    // demolition would ask nothing.
    MarkBuildingLocation(&territory[1], b, factory, BuildingSize(b->type));
    // Last in the setup, so that nothing done above can disturb the filler.
    for (tagTer& t : territory) std::memset(&t.seaManipulation, 0x5A, sizeof t.seaManipulation);
  }
  void TearDown() override { curDialog = DLG_NONE; }

  // Whether every territory still holds the marks set up above.
  static bool MarksKept() {
    // Territory numbers start at 1. Each byte is compared, so a change to any one territory's
    // marks is noticed.
    for (int t = 1; t <= LastTerritoryNumber(); ++t) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&territory[t].seaManipulation);
      for (size_t i = 0; i < sizeof territory[t].seaManipulation; ++i)
        if (bytes[i] != 0x5A) return false;
    }
    return true;
  }

  void DropOnFactory() {
    // Needs the layout from SetUp, because Middle works out screen coordinates from the current
    // scroll position.
    const plat::POINT p = SettlementMouse::Middle(factory);
    DropDemolish(p.x, p.y);
  }

  int factory = -1;
  std::unique_ptr<MessageBoxRecorder> boxes;
};

TEST_F(DemolitionMarks, WithoutANetworkGameTheyAreMarkedAgainAtOnce) {
  DropOnFactory();
  // No answer is queued, so the default lets the demolition through.
  EXPECT_EQ(boxes->boxes().size(), 1u) << "the question";
  EXPECT_EQ(BuildingAt(&territory[1], factory), nullptr);
  EXPECT_FALSE(MarksKept());
}

TEST_F(DemolitionMarks, InANetworkGameTheDemolitionAloneIsSent) {
  FakeTransport fake(true);
  JoinNetGame(0);
  // Gives seats 1 and 2 a peer each, so that the demolition has other machines to go to.
  playerRefs[1] = SeatPeer(1);
  playerRefs[2] = SeatPeer(2);
  DropOnFactory();
  const std::vector<int> codes = fake.SentCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CMD_DEMOLISH_BUILDING), 1);
  // The building is gone on this machine too, so the unchanged marks below come from skipping the
  // marking step and not from a demolition that has yet to happen.
  EXPECT_EQ(BuildingAt(&territory[1], factory), nullptr);
  EXPECT_TRUE(MarksKept());
}

}  // namespace settlement_mouse_test
