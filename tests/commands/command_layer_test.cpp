#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/game/debug_aids.h"
#include "engine/game/random.h"
#include "engine/military/units.h"
#include "commands/network_services.h"
#include "engine/state/globals.h"
#include "presentation/presentation_services.h"
#include "platform/clock.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"

extern int playersSynched;
extern int randSyncNeeded;
extern int32_t randSyncValue;

namespace command_layer_test {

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
  static std::string note;
  const DebugReceiver previous = SetDebugReceiver([](const char* text) { note = text; });
  SendReseed(seed);
  SetDebugReceiver(previous);
  EXPECT_EQ(Draws(&SyncDraw), sync);
  EXPECT_EQ(Draws(&LocalRand), local);
  EXPECT_EQ(note, "Reseeded with seed 8765ABCD");
}

TEST_F(CommandLayerTest, CreationHandsOutOneIdentifierOnlyWhereItRuns) {
  tagTer& t = territory[5];
  struct Creator {
    const char* name;
    std::function<void()> create;
    int syncCode;  // the synchronised variants pass a barrier and wait for the master's answer
    int sendCode;  // construction sends its command and waits for the master's answer; a
                   // slave's creation sends nothing (only the master creates)
  };
  const Creator creators[] = {
      {"SendStartConstruction", [&] { SendStartConstruction(&t, 1, 14); }, 0,
       CMD_START_CONSTRUCTION},
      {"SendCreateBldg", [&] { SendCreateBldg(&t, 1, -1); }, 0, 0},
      {"SendCreateUnit", [&] { SendCreateUnit(&t, 0, 1); }, 0, 0},
      {"SyncCreateUnit", [&] { SyncCreateUnit(&t, 0, 1); }, CMD_CREATE_UNIT, 0},
      {"SyncCreateBuilding", [&] { SyncCreateBuilding(&t, 1); }, CMD_CREATE_BUILDING, 0},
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
    } else if (c.sendCode != 0) {
      fake.AwaitSend();  // the command, which the master refuses
      fake.Refuse(kMaster, 0, c.sendCode);
    }
    curGlobalID = 41;
    c.create();
    EXPECT_EQ(curGlobalID, 41u);
    EXPECT_EQ(fake.Remaining(), 0u);
  }
}


// --- the network path, with a scripted transport ---------------------------------------------------

constexpr NetPeer kMasterPeer = 7;
constexpr NetPeer kSeat1Peer = 11;
constexpr NetPeer kSeat2Peer = 12;
constexpr int kUnusedCode = 10;  // no row: the master passes its own on, nothing runs anywhere

// A started three-seat game with this machine as master (seat 0) or as the slave of seat 1; the
// master knows the peers of seats 1 and 2, the slave knows the master's.
class NetworkPathTest : public CommandLayerTest {
 protected:
  void Join(FakeTransport& fake, bool master) {
    StartNetworkGame(master);
    numPlayers = 3;
    numLoggedPlayers = 3;
    multiGameNumber = 3;
    fake.SetGameNumber(3);
    if (master) {
      playerRefs[1] = kSeat1Peer;
      playerRefs[2] = kSeat2Peer;
    } else {
      fake.SetMasterPeer(kMasterPeer);
    }
  }

  static C_GENERIC Words(int p, int item, int d1 = 0, int d2 = 0) {
    return C_GENERIC{static_cast<uint16_t>(p), static_cast<uint16_t>(item),
                     static_cast<uint16_t>(d1), static_cast<uint16_t>(d2), 0, 0};
  }
};

// The header every capsule built in a network game carries: game number, origin, destination 254
// and the length 90 at offset 14; everything not written is zero.
CapsuleImage ExpectedHeader(uint8_t origin, uint8_t code) {
  CapsuleImage image{};
  image[0] = 3;
  image[1] = origin;
  image[2] = 254;
  image[8] = code;
  image[14] = 90;
  return image;
}

CapsuleImage SentImage(const FakeTransport& fake, std::size_t i) {
  CapsuleImage image{};
  EXPECT_LT(i, fake.sent().size());
  if (i < fake.sent().size()) {
    EXPECT_EQ(fake.sent()[i].bytes.size(), kCapsuleSize);
    std::copy_n(fake.sent()[i].bytes.begin(), std::min(kCapsuleSize, fake.sent()[i].bytes.size()),
                image.begin());
  }
  return image;
}

TEST_F(NetworkPathTest, BroadcastImagesOnMasterAndSlave) {
  const std::string seventy(70, 'x');
  uint8_t block[64];
  for (int i = 0; i < 64; ++i) block[i] = static_cast<uint8_t>(0xA0 + i);

  for (const bool master : {true, false}) {
    SCOPED_TRACE(master ? "master" : "slave");
    Reset();
    FakeTransport fake(master);
    Join(fake, master);
    player[1].connectID = 0x1234;  // a slave's origin is the low byte of its seat's connectID
    const uint8_t origin = master ? 255 : 0x34;

    EXPECT_EQ(Broadcast(2, kUnusedCode, 0x0102, 0x10304, 0x0506, 0x0708, 0x090A), 1);
    EXPECT_EQ(BroadcastText(2, kUnusedCode, 0x0B0C, seventy.c_str()), 1);
    EXPECT_EQ(BroadcastBlock(block, kUnusedCode + 1, 5), 1);
    ASSERT_EQ(fake.sent().size(), 3u);
    for (const auto& message : fake.sent()) EXPECT_EQ(message.dest, kNoPeer);

    CapsuleImage generic = ExpectedHeader(origin, kUnusedCode);
    const uint8_t words[] = {2, 0, 2, 1, 4, 3, 6, 5, 8, 7, 10, 9};  // D1 cut to 16 bits
    std::copy(std::begin(words), std::end(words), generic.begin() + 22);
    EXPECT_EQ(SentImage(fake, 0), generic);

    CapsuleImage text = ExpectedHeader(origin, kUnusedCode);
    text[22] = 2;
    text[24] = 0x0C;
    text[25] = 0x0B;
    std::fill(text.begin() + 26, text.begin() + 26 + 59, 'x');  // 59 characters, NUL at 85
    EXPECT_EQ(SentImage(fake, 1), text);
    EXPECT_EQ(SentImage(fake, 1)[85], 0);

    CapsuleImage blockImage = ExpectedHeader(origin, kUnusedCode + 1);
    blockImage[22] = static_cast<uint8_t>(localHumanPlayer);  // the sender is always this seat
    std::copy(std::begin(block), std::end(block), blockImage.begin() + 24);
    EXPECT_EQ(SentImage(fake, 2), blockImage);
  }
}

TEST_F(NetworkPathTest, WithoutAStartedGameNothingIsSent) {
  FakeTransport fake(true);
  uint8_t block[64] = {};
  EXPECT_EQ(Broadcast(0, kUnusedCode, 1, 2, 3, 4, 5), 1);  // dispatched here at once
  EXPECT_EQ(BroadcastText(0, kUnusedCode, 1, "hi"), 1);
  EXPECT_EQ(BroadcastBlock(block, kUnusedCode, 0), 0);
  EXPECT_EQ(BroadcastDirect(kSeat1Peer, 0, kUnusedCode, 1, 2, 3, 4, 5), 0);
  EXPECT_TRUE(fake.sent().empty());
}

TEST_F(NetworkPathTest, WaitsTakeOneCapsuleARoundAndOnlyTheirAnswer) {
  FakeTransport fake(false);
  Join(fake, false);
  // Three releases: each one the slave runs sets playersSynched.
  for (int i = 0; i < 3; ++i) fake.BarrierRelease(kMasterPeer, 0, gameTurn);
  dontRetrieveCapsules = 1;
  EXPECT_EQ(RetrieveNetCapsule(), 0);
  EXPECT_EQ(fake.Remaining(), 3u);
  dontRetrieveCapsules = 0;
  // The round's message poll runs the timer's drain, which must leave the capsules to the round.
  PumpWaitRound();
  EXPECT_EQ(fake.Remaining(), 2u);
  EXPECT_EQ(playersSynched, 1);
  EXPECT_EQ(dontRetrieveCapsules, 0);
  EXPECT_EQ(dontProcessMessages, 0);
  inMainWndTimer = 1;  // a tick entered from inside a tick takes nothing
  MainWndTimer();
  EXPECT_EQ(fake.Remaining(), 2u);
  inMainWndTimer = 0;
  MainWndTimer();  // outside a wait the tick drains everything
  EXPECT_EQ(fake.Remaining(), 0u);
  EXPECT_EQ(inMainWndTimer, 0);

  // An answer for another code leaves the wait waiting.
  fake.Acknowledge(kMasterPeer, 0, 20);
  fake.Refuse(kMasterPeer, 0, 19);
  EXPECT_EQ(WaitCmdAck(19), CMD_ACK_REFUSED);
  EXPECT_EQ(cmdAckState, CMD_ACK_NONE);
  EXPECT_EQ(fake.Remaining(), 0u);

  // Another seat's reflection of the same code does not end this seat's wait.
  _capsule move{};
  move.capType = 19;
  move.capLength = kCapsuleSize;
  move.capDestination = CAP_DEST_ALL;
  fake.Acknowledge(kMasterPeer, 0, 19);
  WriteGeneric(move, Words(2, 0x77));
  fake.Reflect(kMasterPeer, move);
  WriteGeneric(move, Words(1, 0x78));
  fake.Reflect(kMasterPeer, move);
  fake.BarrierRelease(kMasterPeer, 0, gameTurn);  // must still be waiting afterwards
  EXPECT_EQ(WaitCmdReflect(19, 1), 1);
  EXPECT_EQ(fake.Remaining(), 1u);
  EXPECT_EQ(ReadGeneric(lastCmdCap).dItem, 0x78);
  // Each seat's reflection stays readable after other capsules have run.
  MainWndTimer();
  EXPECT_EQ(lastCmdCap.capType, CMD_BARRIER_RELEASED);
  EXPECT_EQ(ReadGeneric(ReflectedCapsule(19, 1)).dItem, 0x78);
  EXPECT_EQ(ReadGeneric(ReflectedCapsule(19, 2)).dItem, 0x77);
}

TEST_F(NetworkPathTest, MasterAnswersReflectsAndRefusesBySender) {
  using Sent = FakeTransport::SentSummary;
  struct Case {
    const char* name;
    NetPeer from;
    int code;
    C_GENERIC words;
    std::vector<Sent> sent;
    int synched;  // arrivals the master counted
    bool claimsMaster = false;  // the capsule's origin byte says the master built it
  };
  const Case cases[] = {
      {"arrival: acknowledged to its peer, then reflected", kSeat1Peer, 51, Words(1, 1),
       {{66, kSeat1Peer, 51}, {51, kNoPeer, 1}}, 1},
      {"another seat's peer is not heard", kSeat2Peer, 51, Words(1, 1), {}, 0},
      {"a peer without a seat is not heard", 99, 51, Words(1, 1), {}, 0},
      {"a seat outside the game is refused, not reflected", kSeat2Peer, 51, Words(2, 1),
       {{67, kSeat2Peer, 51}}, 0},
      {"a code without a row is dropped", kSeat1Peer, kUnusedCode, Words(1, 1), {}, 0},
      {"a master-only code from a slave is not heard", kSeat1Peer, 55, Words(1, 0), {}, 0},
      {"reseed: run and reflected, no answer", kSeat1Peer, 75, Words(1, 0, 5, 0),
       {{75, kNoPeer, 0}}, 0},
      {"a pass-on code from a slave goes no further", kSeat1Peer, CMD_ACK, Words(1, 51), {}, 0},
      {"a join request is taken from any peer and not reflected", 99, 9, Words(0, 0), {}, 0},
      {"a false origin byte is answered at its peer all the same", kSeat1Peer, 51, Words(1, 1),
       {{66, kSeat1Peer, 51}, {51, kNoPeer, 1}}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    FakeTransport fake(true);
    Join(fake, true);
    if (c.words.dPlayerNum == 2) numPlayers = 2;  // seat 2 exists as a peer but not in the game
    fake.QueueGeneric(c.from, c.claimsMaster, c.code, c.words);
    MainWndTimer();
    const std::vector<Sent> sent = fake.SentSummaries();
    EXPECT_EQ(sent.size(), c.sent.size());
    EXPECT_TRUE(sent == c.sent);
    EXPECT_EQ(playersSynched, c.synched);
    // Answers name the master's seat.
    for (std::size_t i = 0; i < sent.size(); ++i) {
      if (sent[i].code == CMD_ACK || sent[i].code == CMD_NAK) {
        EXPECT_EQ(ReadGeneric(fake.SentCapsule(i)).dPlayerNum, 0);
      }
    }
    int finished = 0;
    for (const PLAYER& p : player) finished += p.turnFinished;
    EXPECT_EQ(finished, 0);
  }
}

TEST_F(NetworkPathTest, SlaveTakesOnlyTheMastersCapsules) {
  FakeTransport fake(false);
  Join(fake, false);
  fake.BarrierRelease(kSeat2Peer, 0, gameTurn);  // another slave posing as the master
  MainWndTimer();
  EXPECT_EQ(playersSynched, 0);
  EXPECT_EQ(lastCmdCap.capType, 0);
  fake.BarrierRelease(kMasterPeer, 0, gameTurn);
  MainWndTimer();
  EXPECT_EQ(playersSynched, 1);
  EXPECT_EQ(lastCmdCap.capType, CMD_BARRIER_RELEASED);

  // Without a known master nothing is taken at all.
  playersSynched = 0;
  fake.SetMasterPeer(kNoPeer);
  fake.BarrierRelease(kNoPeer, 0, gameTurn);
  MainWndTimer();
  EXPECT_EQ(playersSynched, 0);
}

// The synchronised creation over the network: the master makes the unit through the ordinary
// command and passes on its answer naming the unit; a slave sends nothing beyond its barrier
// arrival and returns the unit that the master's reflection made here.
TEST_F(NetworkPathTest, SynchronisedCreationNamesTheMastersUnitOnEveryMachine) {
  constexpr int kCoast = 3;  // seat 0's territory in the economy world
  constexpr uint16_t kGid = 0x0777;

  BuildEconomyWorld();
  FakeTransport slave(false);
  Join(slave, false);
  numLoggedPlayers = 2;
  slave.AwaitSend();  // the arrival at the barrier
  slave.BarrierRelease(kMasterPeer, 0, gameTurn);
  slave.QueueGeneric(kMasterPeer, true, CMD_CREATE_UNIT, Words(0, INFANTRY2, kCoast, kGid));
  slave.Acknowledge(kMasterPeer, 0, CMD_CREATE_UNIT, kGid);
  const tagArmy* made = SyncCreateUnit(&territory[kCoast], 0, INFANTRY2);
  ASSERT_NE(made, nullptr);
  const int gid = made->globalID;
  const int owner = made->owner;
  EXPECT_EQ(gid, kGid);
  EXPECT_EQ(owner, 0);
  EXPECT_EQ(made, FindLiveArmy(ReadGeneric(lastAckCap).dData1));
  EXPECT_EQ(slave.SentCodes(), std::vector<int>{CMD_BARRIER_REACHED});
  EXPECT_EQ(slave.Remaining(), 0u);

  Reset();
  BuildEconomyWorld();
  FakeTransport master(true);
  Join(master, true);
  numLoggedPlayers = 2;
  master.BarrierArrival(kSeat1Peer, 1, gameTurn, 0);
  const uint32_t before = curGlobalID;
  const tagArmy* own = SyncCreateUnit(&territory[kCoast], 0, INFANTRY2);
  ASSERT_NE(own, nullptr);
  const int ownGid = own->globalID;
  EXPECT_EQ(static_cast<uint32_t>(ownGid), (before + 1) & 0xFFFF);
  // Arrival answered and reflected, release, the creation's reflection, then the answer naming it.
  EXPECT_EQ(master.SentCodes(), (std::vector<int>{CMD_ACK, CMD_BARRIER_REACHED,
                                                   CMD_BARRIER_RELEASED, CMD_CREATE_UNIT,
                                                   CMD_ACK}));
  const C_GENERIC answer = ReadGeneric(master.SentCapsule(4));
  EXPECT_EQ(answer.dItem, CMD_CREATE_UNIT);
  EXPECT_EQ(answer.dData1, ownGid);
  EXPECT_EQ(ReadGeneric(master.SentCapsule(3)).dData2, ownGid);
  EXPECT_EQ(master.sent()[4].dest, kNoPeer);
}

// A computer player's command never overtakes what has already arrived: the master dispatches
// the waiting arrival (answer and reflection) before the computer's capsule goes out.
TEST_F(NetworkPathTest, AComputerSeatsCommandFollowsWhatHasArrived) {
  for (const bool computer : {false, true}) {
    SCOPED_TRACE(computer ? "computer seat" : "human seat");
    Reset();
    FakeTransport fake(true);
    Join(fake, true);
    player[2].controller = computer ? 3 : 1;
    fake.QueueGeneric(kSeat1Peer, false, CMD_BARRIER_REACHED, Words(1, gameTurn));
    EXPECT_EQ(Broadcast(2, kUnusedCode, 0, 0, 0, 0, 0), 1);
    const std::vector<int> drained = {CMD_ACK, CMD_BARRIER_REACHED, kUnusedCode};
    EXPECT_EQ(fake.SentCodes(), computer ? drained : std::vector<int>{kUnusedCode});

    // Once the game is over the computer's command is not sent at all.
    if (!computer) continue;
    fake.QueueGeneric(kSeat1Peer, false, CMD_BARRIER_REACHED, Words(1, gameTurn));
    gameOver = 1;
    EXPECT_EQ(Broadcast(2, kUnusedCode, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(fake.sent().size(), drained.size());
  }
}

// A wait has no time-out, but it ends with a refusal once the game is over: nothing more is
// taken from the network for it.
TEST_F(NetworkPathTest, AWaitEndsWhenTheGameIsOver) {
  FakeTransport fake(false);
  Join(fake, false);
  fake.BarrierRelease(kMasterPeer, 0, gameTurn);
  gameOver = 1;
  EXPECT_EQ(WaitCmdAck(19), CMD_ACK_REFUSED);
  EXPECT_EQ(WaitCmdReflect(19, 1), 0);
  EXPECT_EQ(fake.Remaining(), 1u);
  EXPECT_EQ(cmdAckState, CMD_ACK_NONE);
}

}  // namespace command_layer_test
