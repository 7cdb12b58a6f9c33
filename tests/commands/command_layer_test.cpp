#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "platform/clock.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"

extern int playersSynched;
extern int randSyncNeeded;
extern int32_t randSyncValue;

namespace {

// Seat 0 plays here and is the master; no network game; barrier counters and seats cleared.
class CommandLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  static void Reset() {
    ResetGameState();
    gameTurn = 1;
  }

  // A network game in progress, with this machine as master or as a slave.
  static void StartNetworkGame(bool master) {
    netType = 8;
    netGameStarted = 1;
    localHumanPlayer = master ? 0 : 1;
    gameMaster = 0;
  }
};

struct BarrierCase {
  const char* name;
  bool network;
  int local;
  int order;
  int data1;
  int data2;
  int32_t masterValue;
  int result;
  int synched;
  int needed;
};

TEST_F(CommandLayerTest, BarrierCommandsReachTheirHandlers) {
  const BarrierCase cases[] = {
      {"master, same value", false, 0, 51, 0x2345, 0x0001, 0x12345, 1, 1, 0},
      {"master, other value", false, 0, 51, 0x2345, 0x0001, 0x12346, 1, 1, 1},
      {"master, high half differs", false, 0, 51, 0x2345, 0x0001, 0x02345, 1, 1, 1},
      {"master, words cut to 16 bits", false, 0, 51, 0x12345, 0x0000, 0x02345, 1, 1, 0},
      {"network master counts", true, 0, 51, 0x0007, 0x0000, 0x00007, 1, 1, 0},
      {"slave ignores an arrival", false, 1, 51, 0x0007, 0x0000, 0x00008, 1, 0, 0},
      {"slave released", false, 1, 52, 0, 0, 0, 1, 1, 0},
      {"master ignores a release", false, 0, 52, 0, 0, 0, 1, 0, 0},
      {"network slave sends to the master", true, 1, 52, 0, 0, 0, 0, 0, 0},
  };
  for (const BarrierCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.network) StartNetworkGame(c.local == 0);
    localHumanPlayer = c.local;
    randSyncValue = c.masterValue;
    EXPECT_EQ(Broadcast(c.local, c.order, gameTurn, c.data1, c.data2, 0, 0), c.result);
    EXPECT_EQ(playersSynched, c.synched);
    EXPECT_EQ(randSyncNeeded, c.needed);
  }
}

TEST_F(CommandLayerTest, MasterCountsEveryArrival) {
  numPlayers = 4;
  randSyncValue = 5;
  Broadcast(1, CMD_BARRIER_REACHED, gameTurn, 5, 0, 0, 0);
  Broadcast(2, CMD_BARRIER_REACHED, gameTurn, 5, 0, 0, 0);
  EXPECT_EQ(playersSynched, 2);
  EXPECT_EQ(randSyncNeeded, 0);
  Broadcast(3, CMD_BARRIER_REACHED, gameTurn, 6, 0, 0, 0);
  EXPECT_EQ(playersSynched, 3);
  EXPECT_EQ(randSyncNeeded, 1);
}

TEST_F(CommandLayerTest, ReceivedBarrierCapsulesAreReadAtTheirWireOffsets) {
  // 90-byte image: payload from offset 22, data word 1 at 26, data word 2 at 28, little-endian.
  uint8_t image[90] = {};
  image[8] = CMD_BARRIER_REACHED;
  image[26] = 0x45;
  image[27] = 0x23;
  image[28] = 0x01;
  image[29] = 0x00;
  _capsule cap{};
  ASSERT_TRUE(DecodeCapsule(image, &cap));

  randSyncValue = 0x12345;
  NetWaitSync(&cap);
  EXPECT_EQ(playersSynched, 1);
  EXPECT_EQ(randSyncNeeded, 0);
  image[28] = 0x02;
  ASSERT_TRUE(DecodeCapsule(image, &cap));
  NetWaitSync(&cap);
  EXPECT_EQ(playersSynched, 2);
  EXPECT_EQ(randSyncNeeded, 1);

  playersSynched = 0;
  NetSyncDone(&cap);  // the master is not released by its own release
  EXPECT_EQ(playersSynched, 0);
  localHumanPlayer = 1;
  NetSyncDone(&cap);
  EXPECT_EQ(playersSynched, 1);
}

TEST_F(CommandLayerTest, TurnDoneMarksOnlyThatSeat) {
  SendTurnDone(2);
  for (int p = 0; p < NUM_SEATS; ++p) {
    EXPECT_EQ(player[p].turnFinished, p == 2 ? 1 : 0) << "seat " << p;
  }
  SendTurnDone(2);  // a second time changes nothing
  EXPECT_EQ(player[2].turnFinished, 1);

  // Seats outside the table are refused rather than written past it.
  SendTurnDone(-1);
  SendTurnDone(NUM_SEATS);
  int finished = 0;
  for (const PLAYER& p : player) finished += p.turnFinished;
  EXPECT_EQ(finished, 1);
}

// In a network game the surrendering machine pauses a second after sending, so the command
// leaves before its own game is torn down; without a network there is nothing to wait for.
TEST_F(CommandLayerTest, SurrenderPausesOnlyInANetworkGame) {
  struct Case {
    const char* name;
    bool network;
    bool master;
    uint32_t pause;
  };
  const Case cases[] = {
      {"no network game", false, true, 0},
      {"network master", true, true, 1000},
      {"network slave", true, false, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    plat::UseVirtualClock(true);
    if (c.network) StartNetworkGame(c.master);
    const uint32_t before = plat::GetTickCount();
    SendSurrender(localHumanPlayer);
    EXPECT_EQ(plat::GetTickCount() - before, c.pause);
  }
}

std::vector<int> Draws(int (*draw)()) {
  std::vector<int> values;
  for (int i = 0; i < 5; ++i) values.push_back(draw());
  return values;
}

int SyncDraw() { return MyRand(); }

TEST_F(CommandLayerTest, ReseedSeedsBothGenerators) {
  struct Case {
    const char* name;
    bool network;
    bool master;
    bool reseeds;
  };
  const Case cases[] = {
      {"no network game", false, true, true},
      {"network master runs the reseed", true, true, true},
      {"network slave waits for the master's reseed", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.network) StartNetworkGame(c.master);
    MySrand(987654);
    LocalSrand(424242);
    MyRand();
    LocalRand();
    const uint32_t lo = MyRandLow();
    const uint32_t hi = MyRandHigh();
    const uint32_t local = LocalRandState();

    SendReseed(1);
    if (c.reseeds) {
      EXPECT_EQ(Draws(&SyncDraw), (std::vector<int>{346, 130, 10982, 1090, 11656}));
      EXPECT_EQ(Draws(&LocalRand), (std::vector<int>{16838, 5758, 10113, 17515, 31051}));
    } else {
      EXPECT_EQ(MyRandLow(), lo);
      EXPECT_EQ(MyRandHigh(), hi);
      EXPECT_EQ(LocalRandState(), local);
    }
  }
}

TEST_F(CommandLayerTest, ReseedCarriesAllThirtyTwoBits) {
  const int32_t seed = static_cast<int32_t>(0x8765ABCDu);
  MySrand(0x8765ABCDu);
  LocalSrand(0x8765ABCDu);
  const std::vector<int> sync = Draws(&SyncDraw);
  const std::vector<int> local = Draws(&LocalRand);

  StartNetworkGame(true);  // the master's path goes through the command's two 16-bit halves
  SendReseed(seed);
  EXPECT_EQ(Draws(&SyncDraw), sync);
  EXPECT_EQ(Draws(&LocalRand), local);
}

TEST_F(CommandLayerTest, CreationHandsOutOneIdentifierOnlyWhereItRuns) {
  tagTer& t = territory[5];
  struct Creator {
    const char* name;
    std::function<void()> create;
    int syncCode;  // the synchronised variants pass a barrier and wait for the master's answer
  };
  const Creator creators[] = {
      {"SendStartConstruction", [&] { SendStartConstruction(&t, 1, 14); }, 0},
      {"SendCreateBldg", [&] { SendCreateBldg(&t, 1, -1); }, 0},
      {"SendCreateUnit", [&] { SendCreateUnit(&t, 0, 1); }, 0},
      {"SyncCreateUnit", [&] { SyncCreateUnit(&t, 0, 1); }, CMD_CREATE_UNIT},
      {"SyncCreateBuilding", [&] { SyncCreateBuilding(&t, 1); }, CMD_CREATE_BUILDING},
  };
  for (const Creator& c : creators) {
    SCOPED_TRACE(c.name);
    Reset();
    curGlobalID = 41;
    c.create();
    EXPECT_EQ(curGlobalID, 42u);

    // A slave never hands out identifiers: the master writes them into the command.
    Reset();
    StartNetworkGame(false);
    numLoggedPlayers = 2;
    FakeTransport fake(false);
    constexpr NetPeer kMaster = 7;
    fake.SetMasterPeer(kMaster);
    if (c.syncCode != 0) {
      fake.AwaitSend();  // the arrival at the barrier
      fake.BarrierRelease(kMaster, 0, gameTurn);
      fake.Refuse(kMaster, 0, c.syncCode);
    }
    curGlobalID = 41;
    c.create();
    EXPECT_EQ(curGlobalID, 41u);
    EXPECT_EQ(fake.Remaining(), 0u);
  }
}

}  // namespace
