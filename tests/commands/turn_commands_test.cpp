#include <gtest/gtest.h>

#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/network_services.h"
#include "engine/game/random.h"
#include "engine/game/turn_barriers.h"
#include "engine/state/globals.h"
#include "presentation/presentation_services.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/generator_state.h"

namespace turn_commands_test {

constexpr NetPeer kMasterPeer = 7;
constexpr NetPeer kSeat1Peer = 11;
constexpr NetPeer kSeat2Peer = 12;

// Three seats in play on three machines: seat 0 on the master, seats 1 and 2 on slaves.
class TurnCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    gameTurn = 4;
    numPlayers = 3;
    for (int p = 0; p < 3; ++p) player[p].controller = 1;
  }

  static void Join(FakeTransport& fake, int seat) {
    netType = 8;
    netGameStarted = 1;
    gameMaster = 0;
    localHumanPlayer = seat;
    numLoggedPlayers = 3;
    if (seat == 0) {
      playerRefs[1] = kSeat1Peer;
      playerRefs[2] = kSeat2Peer;
    } else {
      fake.SetMasterPeer(kMasterPeer);
    }
  }

  // Seats 0 and 1 have ended the turn, seat 2 as given; this machine plays seat.
  void StartTurnEnd(FakeTransport& fake, int seat, bool seat2Finished) {
    SetUp();
    Join(fake, seat);
    player[0].turnFinished = 1;
    player[1].turnFinished = 1;
    player[2].turnFinished = seat2Finished ? 1 : 0;
  }

  static C_GENERIC Words(int p, int item) {
    return C_GENERIC{static_cast<uint16_t>(p), static_cast<uint16_t>(item), 0, 0, 0, 0};
  }
};

TEST_F(TurnCommandsTest, TakingBackTheEndOfTheTurnNeedsASeatStillPlaying) {
  struct Case {
    const char* name;
    bool seat2Finished;
    int answer;     // the master's answer to seat 1's take-back
    int finished1;  // seat 1's flag afterwards
  };
  const Case cases[] = {
      {"another seat still plays", false, CMD_ACK, 0},
      {"every seat has finished", true, CMD_NAK, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On the master: the rule decides, the answer goes to seat 1's machine.
    {
      FakeTransport fake(true);
      StartTurnEnd(fake, 0, c.seat2Finished);
      fake.QueueGeneric(kSeat1Peer, false, CMD_UN_END_TURN, Words(1, gameTurn));
      MainWndTimer();
      ASSERT_GE(fake.sent().size(), 1u);
      EXPECT_EQ(fake.SentCapsule(0).capType, c.answer);
      EXPECT_EQ(fake.sent()[0].dest, kSeat1Peer);
      EXPECT_EQ(fake.sent().size(), c.answer == CMD_ACK ? 2u : 1u);  // reflected when accepted
      EXPECT_EQ(player[1].turnFinished, c.finished1);
    }
    // On seat 1's machine: the Send function returns what the master decided.
    {
      FakeTransport fake(false);
      StartTurnEnd(fake, 1, c.seat2Finished);
      fake.AwaitSend();
      if (c.answer == CMD_ACK) {
        fake.Acknowledge(kMasterPeer, 0, CMD_UN_END_TURN);
        fake.ReflectSent(kMasterPeer);
      } else {
        fake.Refuse(kMasterPeer, 0, CMD_UN_END_TURN);
      }
      EXPECT_EQ(SendUnEndTurn(1), c.answer == CMD_ACK ? 1 : 0);
      EXPECT_EQ(player[1].turnFinished, c.finished1);
      EXPECT_EQ(fake.SentCodes(), std::vector<int>{CMD_UN_END_TURN});
    }
  }
  // Without a network game the take-back is immediate, and only for the current turn.
  SetUp();
  player[1].turnFinished = 1;
  EXPECT_EQ(SendUnEndTurn(1), 1);
  EXPECT_EQ(player[1].turnFinished, 0);
  player[1].turnFinished = 1;
  _UnEndTurn(1, gameTurn - 1);
  EXPECT_EQ(player[1].turnFinished, 1);
}

TEST_F(TurnCommandsTest, TurnDoneCountsOnlyForTheCurrentTurn) {
  FakeTransport fake(false);
  Join(fake, 1);
  fake.QueueGeneric(kMasterPeer, true, CMD_TURN_DONE, Words(2, gameTurn - 1));
  fake.QueueGeneric(kMasterPeer, true, CMD_TURN_DONE, Words(0, gameTurn));
  MainWndTimer();
  EXPECT_EQ(player[2].turnFinished, 0);
  EXPECT_EQ(player[0].turnFinished, 1);

  // This seat's own end is marked at once and sent once.
  SendTurnDone(1);
  SendTurnDone(1);
  EXPECT_EQ(player[1].turnFinished, 1);
  EXPECT_EQ(fake.SentCodes(), std::vector<int>{CMD_TURN_DONE});
}

TEST_F(TurnCommandsTest, OnlyTheMasterForcesTheEndOfTheTurn) {
  {
    FakeTransport fake(false);
    Join(fake, 1);
    SendForceEndTurn();
    EXPECT_TRUE(fake.sent().empty());
    EXPECT_EQ(player[0].turnFinished, 0);
  }
  SetUp();
  FakeTransport fake(true);
  Join(fake, 0);
  SendForceEndTurn();
  for (const PLAYER& p : player) EXPECT_EQ(p.turnFinished, 1);
  EXPECT_EQ(fake.SentCodes(), std::vector<int>{CMD_FORCE_END_TURN});
}

// The master's barrier with two slaves: it waits for both arrivals, reseeds once when a value
// differs, then releases; the reseed leaves every machine's generator on one sequence.
TEST_F(TurnCommandsTest, MasterBarrierWaitsForEverySlaveAndReseedsOnce) {
  for (const bool differs : {false, true}) {
    SCOPED_TRACE(differs ? "one slave's value differs" : "all values agree");
    SetUp();
    FakeTransport fake(true);
    Join(fake, 0);
    MySrand(777);
    const GeneratorState start = SaveGenerator();
    const int32_t masterValue = MyRand();  // the value the master will draw at the barrier
    RestoreGenerator(start);

    fake.BarrierArrival(kSeat1Peer, 1, gameTurn, masterValue);
    // The second slave arrives late, while the master keeps polling: a release after the first
    // arrival would go out before it.
    fake.HoldForPolls(20);
    fake.BarrierArrival(kSeat2Peer, 2, gameTurn, differs ? masterValue + 1 : masterValue);
    WaitSync("test");

    std::vector<int> expected = {CMD_ACK, CMD_BARRIER_REACHED, CMD_ACK, CMD_BARRIER_REACHED};
    if (differs) expected.push_back(CMD_RESEED);
    expected.push_back(CMD_BARRIER_RELEASED);
    EXPECT_EQ(fake.SentCodes(), expected);
    EXPECT_EQ(playersSynched, 0);
    EXPECT_EQ(fake.Remaining(), 0u);
    if (!differs) continue;

    // Every machine reseeds from the reseed capsule: the master's next draws are those of a
    // generator seeded with the carried seed.
    const C_GENERIC reseed = ReadGeneric(fake.SentCapsule(4));
    const uint32_t seed = reseed.dData1 | (static_cast<uint32_t>(reseed.dData2) << 16);
    const GeneratorState after = SaveGenerator();
    MySrand(seed);
    std::vector<int> slaveDraws;
    for (int i = 0; i < 4; ++i) slaveDraws.push_back(MyRand());
    RestoreGenerator(after);
    std::vector<int> masterDraws;
    for (int i = 0; i < 4; ++i) masterDraws.push_back(MyRand());
    EXPECT_EQ(masterDraws, slaveDraws);
  }
}

TEST_F(TurnCommandsTest, SlaveBarrierReportsItsValueAndWaitsForTheRelease) {
  FakeTransport fake(false);
  Join(fake, 1);
  MySrand(99);
  const GeneratorState start = SaveGenerator();
  const auto value = static_cast<uint32_t>(MyRand());
  RestoreGenerator(start);
  fake.AwaitSend();
  // Reflections of other arrivals do not release the slave.
  fake.BarrierArrival(kMasterPeer, 2, gameTurn, 5);
  fake.BarrierRelease(kMasterPeer, 0, gameTurn);
  WaitSync("test");
  ASSERT_EQ(fake.sent().size(), 1u);
  const C_GENERIC arrival = ReadGeneric(fake.SentCapsule(0));
  EXPECT_EQ(fake.SentCapsule(0).capType, CMD_BARRIER_REACHED);
  EXPECT_EQ(arrival.dPlayerNum, 1);
  EXPECT_EQ(arrival.dItem, gameTurn);
  EXPECT_EQ(arrival.dData1, value & 0xFFFF);
  EXPECT_EQ(arrival.dData2, value >> 16);
  EXPECT_EQ(fake.Remaining(), 0u);
  EXPECT_EQ(playersSynched, 0);
  EXPECT_EQ(dontProcessMessages, 0);
}

}  // namespace turn_commands_test
