// What a Send function reports must be what happened to its command.
#include <gtest/gtest.h>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "engine/state/globals.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"

namespace {

constexpr NetPeer kSeat1 = 11;

// On the master, a computer seat's command is not sent once the game has ended while it waited
// for earlier capsules; the Send function must not report the previous command's acceptance.
TEST(CommandOutcome, AComputerCommandDroppedAtTheGamesEndIsNotReportedAsAccepted) {
  ResetGameState();
  gameTurn = 2;
  numPlayers = 3;
  player[0].controller = 1;
  player[1].controller = 2;
  player[2].controller = 3;  // a computer seat, played on the master
  FakeTransport fake(true);
  netType = 8;
  netGameStarted = 1;
  gameMaster = 0;
  localHumanPlayer = 0;
  numLoggedPlayers = 2;
  playerRefs[1] = kSeat1;

  ASSERT_EQ(SendSetResearch(2, 4), 1);  // accepted: the master's answer state says so
  const int chosen = player[2].curTechProject;
  // A capsule is waiting, so the next computer command drains first; the game ends meanwhile.
  fake.QueueGeneric(kSeat1, false, CMD_TURN_DONE, C_GENERIC{1, 2, 0, 0, 0, 0});
  gameOver = 1;
  const std::size_t sentBefore = fake.sent().size();
  EXPECT_EQ(SendSetResearch(2, 6), 0);
  EXPECT_EQ(fake.sent().size(), sentBefore);
  const int after = player[2].curTechProject;
  EXPECT_EQ(after, chosen);
}

}  // namespace
