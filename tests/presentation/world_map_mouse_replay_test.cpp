// Orders given by dropping on the world map in a network game: the master's drops send commands
// that, replayed into a slave, leave it with the master's saved game.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/economy/logistics.h"
#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "platform/messages.h"
#include "presentation/drag_drop.h"
#include "presentation/play_window.h"
#include "presentation/world_map_mouse.h"
#include "presentation/world_view.h"
#include "screens/screens_services.h"
#include "support/fake_transport.h"
#include "support/move_amount_recorder.h"
#include "support/net_world_fixture.h"
#include "support/scripted_front_end.h"
#include "support/temp_folder.h"

namespace world_map_mouse_replay_test {

constexpr int kSlaveSeat = 1;
constexpr int kBlock = 5;  // each fixture territory is a 5 by 5 square of tiles, side by side

// The net world as the map shows it: the flat map at (0, 0), territory 3 with room for colonists.
void BuildMappedWorld() {
  BuildNetWorld();
  curDialog = DLG_WORLD;
  worldMapMode = 0;
  resourcesVisible = 0;
  scrollLeft = scrollTop = 0;
  hotSpot[kMapHotSpot] = HOTSPOT{1, 1, 0, 0, 640, 320, "World Map"};
  territory[3].population = 0;
  // Seat 0 sees its own land and seat 1's.
  for (int t = 1; t <= world.numTerritories; ++t) {
    if (territory[t].owner >= 0) territory[t].whoSees[territory[t].owner] = 4;
  }
  territory[2].whoSees[0] = 2;
}

// A point on territory t (1..4 lie on the map area at scroll 0).
ScreenPoint On(int t) { return ScreenPoint{((t - 1) * kBlock + 2) * 32 + 8, 2 * 32 + 8}; }

// Drops of every kind by seat 0: a trooper stack onto seat 1's land, colonists and iron to its
// own territory 3, iron onto seat 1's land (the trade screen, which sends nothing here).
void DropEverything() {
  armyStackDrag = 1;
  armySourceTer = 1;
  dragLeftTerritory = 1;
  DropWorldMapArmy(On(2).x, On(2).y);

  screenStandIns.Queue("RunMoveStuffDialog", 4);
  movePopSource = 1;
  DropPopulation(On(3).x, On(3).y);

  screenStandIns.Queue("RunMoveStuffDialog", 30);
  resourceDrag = IRON;
  resourceSourceTer = 1;
  DropResource(On(3).x, On(3).y);
  resourceSourceTer = 1;
  DropResource(On(2).x, On(2).y);
}

TEST(WorldMapMouseReplay, DropsOnAMasterReplayedIntoASlaveGiveTheSameSavedGame) {
  TempFolder folder;
  BuildMappedWorld();
  ScriptedFrontEnd boxes;  // after the reset of the world, which empties the hooks
  RecordMoveAmounts();
  ASSERT_GE(MaxPop(&territory[3]), 400);
  std::vector<FakeTransport::SentMessage> stream;
  std::vector<uint8_t> masterSaved;
  std::vector<int> codes;
  {
    FakeTransport fake(true);
    JoinNetGame(0);
    playerRefs[1] = SeatPeer(1);
    playerRefs[2] = SeatPeer(2);
    DropEverything();
    stream = fake.sent();
    codes = fake.SentCodes();
    MakeLocalSeat(0);
    masterSaved = SavedGameBytes(folder.path());
  }
  EXPECT_EQ(boxes.messages.size(), 0u);
  EXPECT_EQ(screenStandIns.calls, (std::vector<std::string>{"RunMoveStuffDialog", "RunMoveStuffDialog", "RunTrade"}));
  // The move, the colonists and one command a material.
  ASSERT_EQ(std::count(codes.begin(), codes.end(), CMD_MOVE_UNIT), 1);
  ASSERT_EQ(std::count(codes.begin(), codes.end(), CMD_MOVE_POPULATION), 1);
  ASSERT_EQ(std::count(codes.begin(), codes.end(), CMD_TRANSFER), TOTAL_MATERIALS - 1);
  EXPECT_EQ(territory[3].population, 400);

  BuildMappedWorld();
  FakeTransport fake(false);
  fake.SetMasterPeer(kMasterPeer);
  JoinNetGame(kSlaveSeat);
  fake.QueueSentTo(kMasterPeer, SeatPeer(kSlaveSeat), stream);
  while (fake.Remaining() > 0) RetrieveNetCapsule();
  EXPECT_EQ(territory[3].population, 400);
  MakeLocalSeat(0);
  EXPECT_EQ(SaveDifference(SavedGameBytes(folder.path()), masterSaved), "");
  EXPECT_EQ(PoolFault(), nullptr);
}

}  // namespace world_map_mouse_replay_test
