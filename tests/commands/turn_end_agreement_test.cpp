// Turn-end commands as every machine of a game sees them: what the master decided must come out
// the same on each slave, whatever that slave has already marked locally.
#include <gtest/gtest.h>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "presentation/presentation_services.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/net_world_fixture.h"

namespace {

class TurnEndAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    gameTurn = 6;
    numPlayers = 3;
    for (int p = 0; p < 3; ++p) player[p].controller = 1;
  }

  // A started three-seat game; the master plays seat 0, this machine plays seat.
  static void Join(FakeTransport& fake, int seat) {
    JoinNetGame(seat);
    if (seat == 0) {
      for (int p = 1; p < 3; ++p) playerRefs[p] = SeatPeer(p);
    } else {
      fake.SetMasterPeer(kMasterPeer);
    }
  }

  static C_GENERIC Words(int p, int item) {
    return C_GENERIC{static_cast<uint16_t>(p), static_cast<uint16_t>(item), 0, 0, 0, 0};
  }
};

// Seat 1 takes back its end of the turn while seat 2 still plays as far as the master knows, so
// the master accepts and reflects it. Seat 2's machine has meanwhile ended its own turn locally
// (its turn-done is still on the way to the master). The reflection must take seat 1's end back
// there too: the acceptance was the master's to give.
TEST_F(TurnEndAgreement, AnAcceptedTakeBackRunsOnASlaveThatHasFinishedSinceThen) {
  FakeTransport fake(false);
  Join(fake, 2);
  player[0].turnFinished = 1;
  player[1].turnFinished = 1;
  player[2].turnFinished = 1;  // this machine's own end, not yet ordered by the master
  fake.QueueGeneric(kMasterPeer, true, CMD_UN_END_TURN, Words(1, gameTurn));
  MainWndTimer();
  EXPECT_EQ(fake.Remaining(), 0u);
  EXPECT_EQ(lastCmdCap.capType, CMD_UN_END_TURN);
  const int finished1 = player[1].turnFinished;
  EXPECT_EQ(finished1, 0);  // as on the master and on seat 1's machine
}

// A seat that nobody plays (controller unassigned) never ends a turn and is waited for by no
// one: once every played seat has finished, a take-back is refused.
TEST_F(TurnEndAgreement, AnUnplayedSeatDoesNotKeepTheTurnOpen) {
  FakeTransport fake(true);
  Join(fake, 0);
  numPlayers = 4;
  player[3].controller = static_cast<int8_t>(CONTROLLER_UNASSIGNED);
  for (int p = 0; p < 3; ++p) player[p].turnFinished = 1;
  fake.QueueGeneric(SeatPeer(1), false, CMD_UN_END_TURN, Words(1, gameTurn));
  MainWndTimer();
  ASSERT_EQ(fake.sent().size(), 1u);
  EXPECT_EQ(fake.SentCapsule(0).capType, CMD_NAK);
  const int finished1 = player[1].turnFinished;
  EXPECT_EQ(finished1, 1);
}

}  // namespace
