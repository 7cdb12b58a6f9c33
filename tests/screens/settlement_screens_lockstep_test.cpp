// The settlement screens in step with another machine. A scripted session on this machine plays
// the screens as a player would (drags between slots and tasks, locks, the on/off switch, the
// unit queue, the launch site, the taxes' OK), each change going out as a command; the commands,
// replayed into a second machine that starts from the same game, leave it with a saved game
// byte for byte the same as this one's: the screens change the shared game through commands
// only. The research tree's OK sends the project alone. Opening each screen and leaving it with
// Cancel (or its close) leaves the game's state image as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/economy/labour.h"
#include "engine/game/random.h"
#include "engine/economy/research.h"
#include "engine/state/globals.h"
#include "engine/state/technology_list.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "engine/state/packed_arrays.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/satellite_map.h"
#include "presentation/screen_dispatch.h"
#include "screens/building_list.h"
#include "screens/buildings_screen.h"
#include "screens/colony_assistant.h"
#include "screens/guy_pool.h"
#include "screens/message_box_fixture.h"
#include "screens/port_selection.h"
#include "screens/research_tree.h"
#include "screens/screens_services.h"
#include "screens/taxes.h"
#include "support/command_recorder.h"
#include "support/game_state_reset.h"
#include "support/held_keys.h"
#include "support/net_world_fixture.h"
#include "support/settlement_builder.h"
#include "support/settlement_screens.h"
#include "support/state_image.h"
#include "support/temp_folder.h"
#include "support/unit_list_recorder.h"

namespace settlement_screens_lockstep_test {

using screen_fixture::ScreenTest;

std::vector<_capsule>* capsuleSink = nullptr;

// The capsules sent since `from` of them had been, by command code.
std::vector<int> SentSince(size_t from) {
  std::vector<int> codes;
  if (capsuleSink == nullptr) return codes;
  for (size_t i = from; i < capsuleSink->size(); ++i) codes.push_back((*capsuleSink)[i].capType);
  return codes;
}
size_t SentSoFar() { return capsuleSink != nullptr ? capsuleSink->size() : 0; }

// Every capsule this machine sends while alive, in order.
class CapsuleTap {
 public:
  CapsuleTap() : before_(commandListener) {
    capsuleSink = &sent;
    commandListener = [](const _capsule& cap) { capsuleSink->push_back(cap); };
  }
  ~CapsuleTap() {
    commandListener = before_;
    capsuleSink = nullptr;
  }
  CapsuleTap(const CapsuleTap&) = delete;
  CapsuleTap& operator=(const CapsuleTap&) = delete;
  std::vector<_capsule> sent;

 private:
  CommandListener before_;
};

POINT Middle(const HOTSPOT& h) { return POINT{h.x + h.w / 2, h.y + h.h / 2}; }

int HotSpotAt(POINT p) {
  int rx = 0, ry = 0;
  return GetMousePos(p.x, p.y, &rx, &ry);
}

int ButtonOfTask(int task) {
  for (int i = 0; i < kColonyAssistantButtons; ++i)
    if (DisplayGrid[i] == task) return i;
  return -1;
}

class SettlementScreensLockstepTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Start(8));
    ASSERT_EQ(BuildWinGSurface(kPlaySurface, 0, 0, gpPlayOffport), 1);
  }

  void TearDown() override {
    CloseTechTree();
    CloseTaxes();
    CloseSelectPort();
    CloseBuilding();
    CloseBuildingList();
    CloseColonyAssistant();
    DragDropCancel();
    DestroyWinGSurface(kPlaySurface);
    ScreenTest::TearDown();
    ResetGameState();
  }

  // The settlement with a researcher, plenty in the stores (so that queueing pays), on the
  // settlement view; the same game on every call.
  void BuildSettlementGame() {
    s = BuildScreenSettlement();
    ASSERT_NE(s.farm, nullptr);
    BuildResearchSeat();
    for (int m = 0; m < TOTAL_MATERIALS; ++m) {
      PACKED_SET(player[0].materials, m, 100000);
      PACKED_SET(s.ter->materials, m, 100000);
    }
    localHumanPlayer = 0;
    human = &player[0];
    activeTerritory = kSettlementTer;
    activeSettlement = s.ter;
    curDialog = DLG_SETTLEMENT;
    hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320, nullptr};
    hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  }

  // A click on an item of the open screen, completed by the screens' polls.
  void ClickItem(SMenu* (*menu)(), int32_t id) {
    const RECT r = ItemRect(menu(), id);
    ASSERT_TRUE(OnScreen(r)) << "item " << id << " is not on the screen";
    input->ClickPolled(r, [] { CheckInterfaceDialog(); });
  }

  // --- the colony assistant ---
  void AssistantDrag(int fromTask, int toTask, bool all) {
    const POINT from = Middle(hotSpot[kCaFirstButtonHotSpot + ButtonOfTask(fromTask)]);
    const POINT to = Middle(hotSpot[kCaFirstButtonHotSpot + ButtonOfTask(toTask)]);
    HeldKeys keys(all ? std::initializer_list<uint32_t>{plat::VK_MENU} : std::initializer_list<uint32_t>{});
    ColonyAssistantMouseDown(from.x, from.y, 0, 0, 0, HotSpotAt(from));
    ColonyAssistantDropPeople(to.x, to.y);
    DragDropCancel();
  }
  void AssistantSession() {
    const size_t from = SentSoFar();
    ASSERT_EQ(InitColonyAssistant(s.ter), 1);
    // One wood worker to the factory's units, then the rest of them back to the farm's wood;
    // the land units' queue optimised.
    AssistantDrag(MAKE_WOOD, BUILD_UNITS_LAND_ROW, false);
    AssistantDrag(BUILD_UNITS_LAND_ROW, MAKE_WOOD, true);
    ClickItem(ColonyAssistantMenu, CA_FIRST_TASK + 2 * ButtonOfTask(BUILD_UNITS_LAND_ROW));
    ClickItem(ColonyAssistantMenu, CA_OPTIMIZE);
    ClickItem(ColonyAssistantMenu, CA_CLOSE);
    EXPECT_EQ(ColonyAssistantMenu(), nullptr);
    EXPECT_GE(SentSince(from).size(), 2u) << "the assistant's drags";
  }

  static constexpr int BUILD_UNITS_LAND_ROW = kCaFirstQueueTask;

  // --- the buildings screen ---
  static POINT CellPoint(int row, int col) {
    int x = 0, y = 0;
    GetCoords(&x, &y, row, col);
    return POINT{x + 11, y + 10};
  }
  static void PressCell(int row, int col) {
    const POINT p = CellPoint(row, col);
    BuildingMouseDown(p.x, p.y, 0, 0, 0, kFirstPoolHotSpot + row);
  }
  static void PressSpot(int spot) {
    const POINT p = Middle(hotSpot[spot]);
    BuildingMouseDown(p.x, p.y, 0, 0, 0, spot);
  }
  static void DropOn(int spot) {
    const POINT p = Middle(hotSpot[spot]);
    DragDropCancel();
    BuildingDropPeople(p.x, p.y);
  }
  void OpenBuilding(tagBuilding* b) {
    curDialog = DLG_SETTLEMENT;
    ASSERT_EQ(InitBuildingScreen(b), 1);
    ASSERT_EQ(curDialog, DLG_BUILDING);
  }
  void BuildingsSession() {
    using namespace buildings_screen;
    const size_t from = SentSoFar();
    // The farm: slot 2 unlocked, two marked wood workers dropped on it, the rest of the wood
    // workers sent home with Alt, slot 3 locked.
    ASSERT_NO_FATAL_FAILURE(OpenBuilding(s.farm));
    ClickItem(BuildingMenu, LockItem(2));
    ClickItem(BuildingMenu, SelectItem(3));
    {
      HeldKeys ctrl({plat::VK_CONTROL});
      PressCell(0, 0);
      PressCell(0, 2);
    }
    DropOn(kFirstTaskHotSpot + 1);
    {
      HeldKeys alt({plat::VK_MENU});
      PressSpot(kFirstTaskHotSpot + 2);
      DropOn(kHousingHotSpot);
    }
    ClickItem(BuildingMenu, LockItem(3));
    ClickItem(BuildingMenu, BLD_OK);
    EXPECT_EQ(BuildingMenu(), nullptr);
    // The factory: its queue made circular, an infantry queued and the first entry taken out,
    // then switched off (every worker home, flag 4 at close).
    ASSERT_NO_FATAL_FAILURE(OpenBuilding(s.factory));
    ClickItem(BuildingMenu, SelectItem(kUnitSlot));
    ClickItem(BuildingMenu, BLD_CIRCULAR);
    RecordUnitLists();
    screenStandIns.Queue("RunUnitListDialog", INFANTRY1);
    ClickItem(BuildingMenu, BLD_ADD_UNIT);
    SendSMenuItemMessage(BuildingMenu(), BLD_QUEUE_LIST, SM_BY_ID, SMM_SUB_SELECT, 0, 0);
    ClickItem(BuildingMenu, BLD_REMOVE_UNIT);
    ClickItem(BuildingMenu, BLD_ON_OFF);
    ClickItem(BuildingMenu, BLD_OK);
    EXPECT_EQ(BuildingMenu(), nullptr);
    const std::vector<int> codes = SentSince(from);
    for (int code : {CMD_QUEUE_UNIT, CMD_UNQUEUE_UNIT})
      EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 1) << "command " << code;
    EXPECT_GE(codes.size(), 10u) << "the buildings screen's drags, locks and switch";
  }

  // --- the taxes ---
  void TaxesSession() {
    const size_t from = SentSoFar();
    curDialog = DLG_SETTLEMENT;
    activeTerritory = kSettlementTer;
    ASSERT_EQ(InitTaxes(), 1);
    ClickItem(TaxesMenu, TAX_GLOBAL_LAST);
    ClickItem(TaxesMenu, TAX_LOCAL_INCREASED);
    ClickItem(TaxesMenu, TAX_OK);
    EXPECT_EQ(TaxesMenu(), nullptr);
    // The seat's level, and the adjustment of its one territory.
    EXPECT_EQ(SentSince(from), (std::vector<int>{CMD_SET_TAX, CMD_SET_LOCAL_TAX}));
  }

  // --- the launch site, on the shipyard's world ---
  void BuildShipyardGame() {
    yard = BuildShipyardWorld(2);
    ASSERT_NE(yard, nullptr);
    localHumanPlayer = 0;
    human = &player[0];
    activeTerritory = 2;
    activeSettlement = &territory[2];
    curDialog = DLG_SETTLEMENT;
    portNum = territory[2].port;
    portChanged = 0;
    hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320, nullptr};
    hotSpot[kSatelliteHotSpot] = HOTSPOT{1, 1, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize, nullptr};
  }
  // The middle of a tile of territory t on the open picker's map.
  static RECT PickerPoint(int t) {
    const RECT r = ItemRect(SelectPortMenu(), 2);
    const SatelliteScale sc = SatelliteScaleFor(r.right - r.left, r.bottom - r.top, PlanetWidth(), PlanetHeight());
    for (int ty = 0; ty < PlanetHeight(); ++ty)
      for (int tx = 0; tx < PlanetWidth(); ++tx) {
        if (worldMap[ty][tx].tNum != t) continue;
        const int x = r.left + SatelliteAxisOrigin(tx, sc.size, sc.extras) + sc.size / 2;
        const int y = r.top + SatelliteAxisOrigin(ty, sc.size, sc.rowExtras) + sc.size / 2;
        return RECT{x, y, x + 1, y + 1};
      }
    return RECT{-1, -1, -1, -1};
  }
  void PortSession() {
    using namespace buildings_screen;
    const size_t from = SentSoFar();
    ASSERT_NO_FATAL_FAILURE(OpenBuilding(yard));
    const int other = territory[2].port == 3 ? 4 : 3;
    ClickItem(BuildingMenu, BLD_LAUNCH_SITE);
    ASSERT_NE(SelectPortMenu(), nullptr);
    input->ClickPolled(PickerPoint(other), [] { CheckInterfaceDialog(); });
    EXPECT_EQ(portNum, other);
    ClickItem(SelectPortMenu, 6);
    EXPECT_EQ(SelectPortMenu(), nullptr);
    for (int i = 0; i < 5; ++i) CheckInterfaceDialog();
    // Two of the yard's workers home, the slot locked.
    {
      HeldKeys alt({plat::VK_MENU});
      PressSpot(kFirstTaskHotSpot + 1);
      DropOn(kHousingHotSpot);
    }
    ClickItem(BuildingMenu, LockItem(2));
    ClickItem(BuildingMenu, BLD_OK);
    EXPECT_EQ(territory[2].port, other);
    const std::vector<int> codes = SentSince(from);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CMD_SET_PORT), 1) << "the launch site is sent once";
  }

  // The session on this machine, its commands, and this machine's saved game; then the same game
  // built on a second machine, the commands replayed into it, and its saved game.
  void ExpectReplayGivesTheSameGame(const std::function<void()>& build, const std::function<void()>& session,
                                    size_t leastCommands) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(build());
    const std::vector<uint8_t> start = SavedGameBytes(folder.path());
    std::vector<_capsule> sent;
    {
      CapsuleTap tap;
      ASSERT_NO_FATAL_FAILURE(session());
      sent = tap.sent;
    }
    ASSERT_GE(sent.size(), leastCommands);
    const std::vector<uint8_t> here = SavedGameBytes(folder.path());
    ASSERT_FALSE(here.empty());
    ASSERT_NE(SaveDifference(start, here), "") << "the session changed nothing";

    // The second machine: everything reset (TearDown ends with the state reset).
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(build());
    for (_capsule& cap : sent) MasterDispatchNetMessage(&cap, 1);
    const std::vector<uint8_t> there = SavedGameBytes(folder.path());
    EXPECT_EQ(SaveDifference(here, there), "");
  }

  ScreenSettlement s;
  tagBuilding* yard = nullptr;
};

TEST_F(SettlementScreensLockstepTest, ASessionsCommandsReplayedElsewhereGiveTheSameSavedGame) {
  ExpectReplayGivesTheSameGame([this] { BuildSettlementGame(); },
                               [this] {
                                 AssistantSession();
                                 BuildingsSession();
                                 TaxesSession();
                               },
                               12);
}

TEST_F(SettlementScreensLockstepTest, ALaunchSiteSessionReplayedElsewhereGivesTheSameSavedGame) {
  ExpectReplayGivesTheSameGame([this] { BuildShipyardGame(); }, [this] { PortSession(); }, 3);
}

// The tree's OK sends the project and nothing else: the queue behind it stays this machine's.
// Replayed elsewhere, the project is the same.
TEST_F(SettlementScreensLockstepTest, ResearchOkSendsOnlyTheProject) {
  BuildSettlementGame();
  ASSERT_EQ(InitTechTree(), 1);
  for (int t : {METALLURGY, ADVANCED_MEDICINE}) PressTech(technology[t].dialogID);
  std::vector<_capsule> sent;
  {
    CapsuleTap tap;
    ClickItem(TechTreeMenu, TTI_OK);
    sent = tap.sent;
  }
  EXPECT_EQ(TechTreeMenu(), nullptr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].capType, CMD_SET_RESEARCH);
  EXPECT_EQ(player[0].curTechProject, METALLURGY);
  EXPECT_EQ(FoundQueueTech(player[0].headTech, ADVANCED_MEDICINE), 2);

  TearDown();
  SetUp();
  BuildSettlementGame();
  MasterDispatchNetMessage(&sent[0], 1);
  EXPECT_EQ(player[0].curTechProject, METALLURGY);
}

// Each screen opened, polled 100 times and left by its Cancel (the buildings screen, which has
// none, by OK without a change) leaves the game as it found it; those with a Cancel send nothing.
TEST_F(SettlementScreensLockstepTest, OpeningEachScreenAndCancelLeaveTheGameAlone) {
  struct Case {
    const char* screen;
    std::function<bool()> open;
    SMenu* (*menu)();
    int32_t cancel;
    int (*poll)();
    bool shipyard;
  };
  const Case cases[] = {
      {"buildings screen", [this] { return InitBuildingScreen(s.farm) == 1; }, BuildingMenu, BLD_OK, CheckInterfaceDialog, false},
      // The list's own loop polls it while it is open.
      {"building list", [this] { return InitBuildingList(s.ter) == 1; }, BuildingListMenu, kBuildingListCancel,
       +[] { return BuildingListMenu() != nullptr ? CheckBuildingList() : 0; }, false},
      {"launch site picker", [] { return InitSelectPort() == 1; }, SelectPortMenu, 7, CheckInterfaceDialog, true},
      {"colony assistant", [this] { return InitColonyAssistant(s.ter) == 1; }, ColonyAssistantMenu, CA_CLOSE,
       CheckInterfaceDialog, false},
      {"taxes", [] { return InitTaxes() == 1; }, TaxesMenu, TAX_CANCEL, CheckInterfaceDialog, false},
      {"research tree", [] { return InitTechTree() == 1; }, TechTreeMenu, TTI_CANCEL, CheckInterfaceDialog, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    if (c.shipyard) {
      BuildShipyardGame();
    } else {
      BuildSettlementGame();
    }
    const StateImage before = TakeStateImage();
    const uint32_t ownGenerator = LocalRandState();
    CommandRecorder commands;
    ASSERT_TRUE(c.open());
    for (int i = 0; i < 100; ++i) c.poll();
    const RECT r = ItemRect(c.menu(), c.cancel);
    ASSERT_TRUE(OnScreen(r));
    input->ClickPolled(r, [&c] { c.poll(); });
    EXPECT_EQ(c.menu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    if (c.cancel != BLD_OK) {
      EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
    }
    // This machine's own generator (the buttons' sounds, the animations) is no part of the game.
    LocalSrand(ownGenerator);
    EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  }
}

}  // namespace settlement_screens_lockstep_test
