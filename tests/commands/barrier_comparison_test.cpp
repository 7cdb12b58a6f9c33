// The master's barrier compares every slave's random value with its own, whenever the slave's
// arrival happened to be dispatched: a slave that reaches the barrier first (the master was still
// busy with its computer players, pumping commands meanwhile) is compared all the same.
#include <gtest/gtest.h>

#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "engine/game/random.h"
#include "engine/game/turn_barriers.h"
#include "engine/state/globals.h"
#include "presentation/presentation_services.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/generator_state.h"
#include "support/net_world_fixture.h"

namespace {

TEST(BarrierComparison, AnEarlyArrivalWithAnotherValueStillCausesAReseed) {
  for (const bool differs : {false, true}) {
    SCOPED_TRACE(differs ? "the slave's value differs" : "the values agree");
    ResetGameState();
    gameTurn = 5;
    FakeTransport fake(true);
    JoinNetGame(0);
    numPlayers = 2;  // two machines: the master and seat 1's
    numLoggedPlayers = 2;
    playerRefs[1] = SeatPeer(1);
    MySrand(4242);
    const GeneratorState start = SaveGenerator();
    const int32_t masterValue = MyRand();  // what the master will draw at the barrier
    RestoreGenerator(start);

    // The slave arrives while the master still works on its turn; the master's pump runs it.
    fake.BarrierArrival(SeatPeer(1), 1, gameTurn, differs ? masterValue ^ 0x5A5A : masterValue);
    MainWndTimer();
    ASSERT_EQ(fake.Remaining(), 0u);
    WaitSync("test");
    std::vector<int> expected = {CMD_ACK, CMD_BARRIER_REACHED};
    if (differs) expected.push_back(CMD_RESEED);
    expected.push_back(CMD_BARRIER_RELEASED);
    EXPECT_EQ(fake.SentCodes(), expected);
  }
}

}  // namespace
