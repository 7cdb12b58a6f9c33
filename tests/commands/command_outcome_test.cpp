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

namespace {

// Unit queueing answers with the queue's word, and a refusal's word always has a bit of 0xF001
// set (0 would read as "queued"): also when the master refuses the command for its fields,
// before any queue was asked.
TEST(CommandOutcome, ARefusedQueueingCarriesARefusalWord) {
  ResetGameState();
  gameTurn = 2;
  numPlayers = 3;
  for (int p = 0; p < 3; ++p) player[p].controller = 1;
  FakeTransport fake(true);
  netType = 8;
  netGameStarted = 1;
  gameMaster = 0;
  localHumanPlayer = 0;
  numLoggedPlayers = 3;
  playerRefs[1] = kSeat1;
  // Seat 1 asks for a unit of a type that does not exist, in a territory it does not hold.
  fake.QueueGeneric(kSeat1, false, 23, C_GENERIC{1, 200, 1, 0, 0, 0});
  ASSERT_EQ(RetrieveNetCapsule(), 1);
  ASSERT_EQ(fake.sent().size(), 1u);
  const _capsule answer = fake.SentCapsule(0);
  EXPECT_EQ(answer.capType, CMD_NAK);
  const C_GENERIC words = ReadGeneric(answer);
  EXPECT_EQ(words.dItem, 23);
  EXPECT_NE(words.dData1 & 0xF001, 0) << "word " << words.dData1;
}

}  // namespace
