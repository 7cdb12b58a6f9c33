// What a Send function reports must be what happened to its command.
#include <gtest/gtest.h>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "engine/state/globals.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/net_world_fixture.h"

namespace {

// A started three-seat game on the master's machine, which hears seats 1 and 2 at their peers.
class CommandOutcome : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    gameTurn = 2;
    numPlayers = 3;
    JoinNetGame(0);
    for (int p = 1; p < 3; ++p) playerRefs[p] = SeatPeer(p);
  }

  FakeTransport fake{true};
};

// On the master, a computer seat's command is not sent once the game has ended while it waited
// for earlier capsules; the Send function must not report the previous command's acceptance.
TEST_F(CommandOutcome, AComputerCommandDroppedAtTheGamesEndIsNotReportedAsAccepted) {
  player[2].controller = 3;  // a computer seat, played on the master
  ASSERT_EQ(SendSetResearch(2, 4), 1);  // accepted: the master's answer state says so
  const int chosen = player[2].curTechProject;
  // A capsule is waiting, so the next computer command drains first; the game ends meanwhile.
  fake.QueueGeneric(SeatPeer(1), false, CMD_TURN_DONE, C_GENERIC{1, 2, 0, 0, 0, 0});
  gameOver = 1;
  const std::size_t sentBefore = fake.sent().size();
  EXPECT_EQ(SendSetResearch(2, 6), 0);
  EXPECT_EQ(fake.sent().size(), sentBefore);
  const int after = player[2].curTechProject;
  EXPECT_EQ(after, chosen);
}

// Unit queueing answers with the queue's word, and a refusal's word always has a bit of 0xF001
// set (0 would read as "queued"): also when the master refuses the command for its fields,
// before any queue was asked.
TEST_F(CommandOutcome, ARefusedQueueingCarriesARefusalWord) {
  // Seat 1 asks for a unit of a type that does not exist, in a territory it does not hold.
  fake.QueueGeneric(SeatPeer(1), false, 23, C_GENERIC{1, 200, 1, 0, 0, 0});
  ASSERT_EQ(RetrieveNetCapsule(), 1);
  ASSERT_EQ(fake.sent().size(), 1u);
  const _capsule answer = fake.SentCapsule(0);
  EXPECT_EQ(answer.capType, CMD_NAK);
  const C_GENERIC words = ReadGeneric(answer);
  EXPECT_EQ(words.dItem, 23);
  EXPECT_NE(words.dData1 & 0xF001, 0) << "word " << words.dData1;
}

}  // namespace
