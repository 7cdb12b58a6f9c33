// A command dispatched while a wait pumps may itself open a screen from which the player issues
// another command and waits for it. Both waits must end: the inner one may not swallow the
// answer the outer one is waiting for.
#include <gtest/gtest.h>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/state/globals.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/net_world_fixture.h"

namespace nested_wait_test {

constexpr int kOfferPact = 62;
constexpr int kSetNegStatus = 40;

int innerResult = -1;

// The pact offer's screen: while it is open, the player picks a research (a command that waits
// for its reflection), then declines the pact.
int PickResearchThenDecline(int /*mask*/, int /*race*/) {
  innerResult = SendSetResearch(1, 5);
  return 0;
}

// Puts the default hooks back however the test ends.
struct HookGuard {
  HookGuard() { ResetExecutorHooks(); }
  ~HookGuard() { ResetExecutorHooks(); }
};

TEST(NestedWait, TheOuterWaitKeepsItsAnswer) {
  ResetGameState();
  const HookGuard hooks;
  gameTurn = 3;
  numPlayers = 3;
  FakeTransport fake(false);
  JoinNetGame(1);
  fake.SetMasterPeer(kMasterPeer);
  player[1].turnFinished = 1;
  executorHooks.runPactOfferDialog = PickResearchThenDecline;
  innerResult = -1;

  // Seat 1 takes back its end of the turn (message 1). Before the master's answer, seat 0's pact
  // offer to seat 1 arrives; its screen sends the buyer's status (message 2) and the research
  // (message 3). The master answers and reflects each in the order it got them.
  fake.AwaitSend();
  fake.QueueGeneric(kMasterPeer, true, kOfferPact, C_GENERIC{0, 1, 0, 1, 0, 0});
  fake.Acknowledge(kMasterPeer, 0, CMD_UN_END_TURN);
  fake.ReflectSent(kMasterPeer);
  fake.AwaitSend();
  fake.Acknowledge(kMasterPeer, 0, kSetNegStatus);
  fake.ReflectSent(kMasterPeer);
  fake.AwaitSend();
  fake.Acknowledge(kMasterPeer, 0, CMD_SET_RESEARCH);
  fake.ReflectSent(kMasterPeer);

  int outer = -1;
  EXPECT_NO_THROW(outer = SendUnEndTurn(1));
  EXPECT_EQ(innerResult, 1);
  EXPECT_EQ(outer, 1);
  const int finished1 = player[1].turnFinished;
  EXPECT_EQ(finished1, 0);
}

}  // namespace nested_wait_test
