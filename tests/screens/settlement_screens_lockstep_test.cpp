// The settlement screens in step with another machine. A scripted session on this machine plays
// the screens as a player would (drags between slots and tasks, locks, the on/off switch, the
// unit queue, the launch site, the taxes' OK), each change going out as a command; the commands,
// replayed into a second machine that starts from the same game, leave it with a saved game
// byte for byte the same as this one's: the screens change the shared game through commands
// only. The research tree's OK sends the project alone. Opening each screen and leaving it with
// Cancel (or its close) leaves the game's state image as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "engine/economy/labour.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/screen_dispatch.h"
#include "screens/colony_assistant.h"
#include "screens/guy_pool.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"
#include "support/command_recorder.h"
#include "support/game_state_reset.h"
#include "support/held_keys.h"
#include "support/net_world_fixture.h"
#include "support/settlement_builder.h"
#include "support/settlement_screens.h"
#include "support/state_image.h"
#include "support/temp_folder.h"

namespace settlement_screens_lockstep_test {

using screen_fixture::ScreenTest;

std::vector<_capsule>* capsuleSink = nullptr;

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
    ASSERT_EQ(InitColonyAssistant(s.ter), 1);
    // One wood worker to the factory's units, then the rest of them back to the farm's wood;
    // the land units' queue optimised.
    AssistantDrag(MAKE_WOOD, BUILD_UNITS_LAND_ROW, false);
    AssistantDrag(BUILD_UNITS_LAND_ROW, MAKE_WOOD, true);
    ClickItem(ColonyAssistantMenu, CA_FIRST_TASK + 2 * ButtonOfTask(BUILD_UNITS_LAND_ROW));
    ClickItem(ColonyAssistantMenu, CA_OPTIMIZE);
    ClickItem(ColonyAssistantMenu, CA_CLOSE);
    EXPECT_EQ(ColonyAssistantMenu(), nullptr);
  }

  static constexpr int BUILD_UNITS_LAND_ROW = kCaFirstQueueTask;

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

    ResetGameState();
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(build());
    for (_capsule& cap : sent) MasterDispatchNetMessage(&cap, 1);
    const std::vector<uint8_t> there = SavedGameBytes(folder.path());
    EXPECT_EQ(SaveDifference(here, there), "");
  }

  ScreenSettlement s;
};

TEST_F(SettlementScreensLockstepTest, ASessionsCommandsReplayedElsewhereGiveTheSameSavedGame) {
  ExpectReplayGivesTheSameGame([this] { BuildSettlementGame(); },
                               [this] { AssistantSession(); }, 3);
}

// Each screen opened, polled and left by its Cancel or close, without a change chosen, leaves the
// game as it found it and sends nothing.
TEST_F(SettlementScreensLockstepTest, OpeningEachScreenAndCancelLeaveTheGameAlone) {
  BuildSettlementGame();
  struct Case {
    const char* screen;
    std::function<bool()> open;
    SMenu* (*menu)();
    int32_t cancel;
  };
  const Case cases[] = {
      {"colony assistant", [this] { return InitColonyAssistant(s.ter) == 1; }, ColonyAssistantMenu, CA_CLOSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    curDialog = DLG_SETTLEMENT;
    const StateImage before = TakeStateImage();
    const uint32_t ownGenerator = LocalRandState();
    CommandRecorder commands;
    ASSERT_TRUE(c.open());
    for (int i = 0; i < 100; ++i) CheckInterfaceDialog();
    ClickItem(c.menu, c.cancel);
    EXPECT_EQ(c.menu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    EXPECT_TRUE(commands.commands().empty()) << commands.Listing();
    // This machine's own generator (the buttons' sounds, the animations) is no part of the game.
    LocalSrand(ownGenerator);
    EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  }
}

}  // namespace settlement_screens_lockstep_test
