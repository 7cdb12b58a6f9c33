// A creation the master refuses leaves every machine's saved game as it was: the refused
// command goes nowhere, so whatever it used up on the master must not show in the master's save.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "engine/game/global_ids.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/fake_transport.h"
#include "support/net_world_fixture.h"
#include "support/temp_folder.h"

namespace {

TEST(RefusedCreation, LeavesTheMastersSaveAsEverySlavesSave) {
  TempFolder folder;
  BuildNetWorld();
  FakeTransport fake(true);
  JoinNetGame(0);
  playerRefs[1] = SeatPeer(1);
  playerRefs[2] = SeatPeer(2);
  // Seat 1 cannot pay for anything.
  PACKED_SET(player[1].materials, CREDITS, 0);
  MakeLocalSeat(0);
  // Every slave's game as it stands: a refused command never reaches them.
  const std::vector<uint8_t> slaves = SavedGameBytes(folder.path());
  ASSERT_FALSE(slaves.empty());
  const uint32_t counter = curGlobalID;

  // Seat 1 asks for a farm it cannot pay for: the rules refuse it.
  const int tile = 8;
  const uint16_t item = static_cast<uint16_t>((FARMBLDG1 << 8) | 2);
  fake.QueueGeneric(SeatPeer(1), false, CMD_START_CONSTRUCTION,
                    C_GENERIC{1, item, 0, static_cast<uint16_t>(tile), 0, 0});
  ASSERT_EQ(RetrieveNetCapsule(), 1);
  ASSERT_EQ(fake.SentCodes(), std::vector<int>{CMD_NAK});

  EXPECT_EQ(curGlobalID, counter);
  MakeLocalSeat(0);
  EXPECT_EQ(SaveDifference(SavedGameBytes(folder.path()), slaves), "");
}

}  // namespace
