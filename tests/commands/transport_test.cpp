#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/transport.h"
#include "engine/state/globals.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"

extern int playersSynched;
extern int randSyncNeeded;
extern int32_t randSyncValue;

namespace transport_test {

constexpr NetPeer kMaster = 0x1001;
constexpr NetPeer kSlave1 = 0x2002;
constexpr NetPeer kSlave2 = 0x3003;

_capsule Command(int code, const C_GENERIC& words, uint8_t destination = CAP_DEST_ALL) {
  _capsule cap{};
  cap.capGameNum = 1;
  cap.capDestination = destination;
  cap.capType = static_cast<uint8_t>(code);
  cap.capLength = kCapsuleSize;
  WriteGeneric(cap, words);
  return cap;
}

std::vector<uint8_t> Image(const _capsule& cap) {
  const CapsuleImage image = EncodeCapsule(cap);
  return std::vector<uint8_t>(image.begin(), image.end());
}

// Takes every waiting capsule and gives back their codes and senders.
std::vector<std::pair<int, NetPeer>> Drain() {
  std::vector<std::pair<int, NetPeer>> got;
  while (std::optional<_capsule> cap = NetReceiveCapsule()) {
    const _capsule c = *cap;
    got.emplace_back(ByValue(c.capType), ByValue(c.capNetOrigin));
  }
  return got;
}

TEST(Transport, NothingInstalledSendsAndReceivesNothing) {
  InstallNetTransport(nullptr);
  const _capsule cap = Command(19, C_GENERIC{1, 2, 3, 4, 0, 0});
  EXPECT_EQ(NetSendCapsule(&cap, kNoPeer), -1);
  EXPECT_EQ(IsNetQueueEmpty(), 1);
  EXPECT_FALSE(NetReceiveCapsule().has_value());
}

TEST(Transport, SendsTheWireImageToItsDestination) {
  FakeTransport fake(false);
  const _capsule toMaster = Command(19, C_GENERIC{1, 0x0203, 7, 0, 0, 0});
  const _capsule direct = Command(66, C_GENERIC{0, 19, 0, 0, 0, 0});
  EXPECT_EQ(NetSendCapsule(&toMaster, kNoPeer), 0);
  EXPECT_EQ(NetSendCapsule(&direct, kSlave2), 0);
  EXPECT_EQ(NetSendCapsule(nullptr, kNoPeer), -1);
  fake.RefuseSends(true);
  EXPECT_EQ(NetSendCapsule(&toMaster, kNoPeer), -1);  // the network refused it

  ASSERT_EQ(fake.sent().size(), 2u);
  EXPECT_EQ(fake.sent()[0].dest, kNoPeer);
  EXPECT_EQ(fake.sent()[0].bytes, Image(toMaster));
  EXPECT_EQ(fake.sent()[1].dest, kSlave2);
  EXPECT_EQ(fake.sent()[1].bytes, Image(direct));
  EXPECT_EQ(fake.SentCodes(), (std::vector<int>{19, 66}));
}

// What a peer writes into the sender field does not matter: the receiver names the sender. The
// handle is this machine's own, so the capsule sent on (the master's reflection) carries 0 there.
TEST(Transport, ReceivedCapsuleNamesItsSender) {
  FakeTransport fake(true);
  const _capsule command = Command(19, C_GENERIC{1, 2, 3, 4, 0, 0});
  std::vector<uint8_t> forged = Image(command);
  forged[4] = 0x01;  // kMaster, little-endian
  forged[5] = 0x10;
  fake.QueueBytes(kSlave1, forged);

  const std::optional<_capsule> got = NetReceiveCapsule();
  ASSERT_TRUE(got.has_value());
  const _capsule cap = *got;
  EXPECT_EQ(ByValue(cap.capNetOrigin), kSlave1);

  ASSERT_EQ(NetSendCapsule(&cap, kNoPeer), 0);
  ASSERT_EQ(fake.sent().size(), 1u);
  std::vector<uint8_t> reflected = forged;
  reflected[4] = 0;
  reflected[5] = 0;
  EXPECT_EQ(fake.sent()[0].bytes, reflected);
  EXPECT_EQ(reflected, Image(command));
}

TEST(Transport, MessagesNotOfNinetyBytesAreDropped) {
  FakeTransport fake(true);
  const std::vector<uint8_t> good = Image(Command(19, C_GENERIC{1, 2, 3, 4, 0, 0}));
  std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  fake.QueueBytes(kSlave1, {});
  fake.QueueBytes(kSlave1, shorter);
  fake.QueueBytes(kSlave1, longer);
  fake.QueueBytes(kSlave1, std::vector<uint8_t>(2 * kCapsuleSize, 0x13));
  fake.QueueCapsule(kSlave2, Command(20, C_GENERIC{2, 5, 0, 0, 0, 0}));
  fake.QueueBytes(kSlave1, shorter);

  EXPECT_EQ(Drain(), (std::vector<std::pair<int, NetPeer>>{{20, kSlave2}}));
  EXPECT_EQ(fake.Remaining(), 0u);
}

// Capsules for the master alone (the join request, the state check) reach only the host.
TEST(Transport, CapsulesForTheMasterAloneReachOnlyTheHost) {
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host ? "host" : "joined machine");
    FakeTransport fake(host);
    fake.QueueCapsule(kSlave1, Command(9, C_GENERIC{}, CAP_DEST_MASTER));
    fake.QueueCapsule(kMaster, Command(12, C_GENERIC{}, 0));  // game start for slave index 0
    fake.QueueCapsule(kMaster, Command(52, C_GENERIC{}));
    std::vector<std::pair<int, NetPeer>> expected;
    if (host) expected.emplace_back(9, kSlave1);
    expected.emplace_back(12, kMaster);
    expected.emplace_back(52, kMaster);
    EXPECT_EQ(Drain(), expected);
  }
}

// A joined machine knows the master's peer, which a hand-over changes; the machine that takes
// the master's place becomes the host and from then on takes the capsules meant for the master.
TEST(Transport, TheMasterPeerFollowsTheSession) {
  InstallNetTransport(nullptr);
  EXPECT_EQ(NetMasterPeer(), kNoPeer);

  FakeTransport fake(false);
  EXPECT_EQ(NetMasterPeer(), kNoPeer);  // not found yet
  fake.SetMasterPeer(kMaster);
  EXPECT_EQ(NetMasterPeer(), kMaster);
  fake.QueueCapsule(kSlave2, Command(68, C_GENERIC{2, 1, 0, 0, 0, 0}, CAP_DEST_MASTER));
  EXPECT_EQ(IsNetQueueEmpty(), 1);

  fake.SetMasterPeer(kSlave1);  // the master left; seat 1's machine took over
  EXPECT_EQ(NetMasterPeer(), kSlave1);

  fake.SetHost(true);  // this machine took over
  EXPECT_EQ(NetMasterPeer(), kNoPeer);
  fake.QueueCapsule(kSlave2, Command(68, C_GENERIC{2, 1, 0, 0, 0, 0}, CAP_DEST_MASTER));
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, NetPeer>>{{68, kSlave2}}));
}

// The queue test holds the capsule it found; it is taken once, in order, and forgotten when
// another transport is installed.
TEST(Transport, QueueTestHoldsTheNextCapsule) {
  {
    FakeTransport fake(true);
    fake.QueueCapsule(kSlave1, Command(19, C_GENERIC{}));
    fake.QueueCapsule(kSlave2, Command(20, C_GENERIC{}));
    EXPECT_EQ(IsNetQueueEmpty(), 0);
    EXPECT_EQ(IsNetQueueEmpty(), 0);
    EXPECT_EQ(fake.Remaining(), 1u);  // only the first was taken from the network
    EXPECT_EQ(Drain(), (std::vector<std::pair<int, NetPeer>>{{19, kSlave1}, {20, kSlave2}}));
    EXPECT_EQ(IsNetQueueEmpty(), 1);

    fake.QueueCapsule(kSlave1, Command(21, C_GENERIC{}));
    EXPECT_EQ(IsNetQueueEmpty(), 0);
  }
  FakeTransport next(true);
  EXPECT_EQ(IsNetQueueEmpty(), 1);
}

// The scripted peers' capsules carry what the real master and slaves would put there.
TEST(FakeTransportScript, PeersBuildTheirCapsules) {
  FakeTransport fake(false);
  fake.SetGameNumber(4);
  const _capsule move = Command(19, C_GENERIC{1, 0x0042, 9, 0, 0, 0});
  fake.Acknowledge(kMaster, 0, 19, 0x1234);
  fake.Refuse(kMaster, 0, 23, 0x1002);
  fake.Reflect(kMaster, move);
  fake.BarrierArrival(kSlave2, 2, 7, static_cast<int32_t>(0x89ABCDEFu));
  fake.BarrierRelease(kMaster, 0, 7);

  struct Expected {
    int code;
    NetPeer from;
    uint8_t origin;
    C_GENERIC words;
  };
  const Expected expected[] = {
      {66, kMaster, CAP_ORIGIN_MASTER, {0, 19, 0x1234, 0, 0, 0}},
      {67, kMaster, CAP_ORIGIN_MASTER, {0, 23, 0x1002, 0, 0, 0}},
      {19, kMaster, 0, {1, 0x0042, 9, 0, 0, 0}},  // a reflection keeps the slave's origin
      {51, kSlave2, 0, {2, 7, 0xCDEF, 0x89AB, 0, 0}},
      {52, kMaster, CAP_ORIGIN_MASTER, {0, 7, 0, 0, 0, 0}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.code);
    const std::optional<_capsule> got = NetReceiveCapsule();
    ASSERT_TRUE(got.has_value());
    const _capsule cap = *got;
    EXPECT_EQ(ByValue(cap.capType), e.code);
    EXPECT_EQ(ByValue(cap.capNetOrigin), e.from);
    EXPECT_EQ(ByValue(cap.capOrigin), e.origin);
    EXPECT_EQ(ByValue(cap.capDestination), CAP_DEST_ALL);
    EXPECT_EQ(ByValue(cap.capLength), kCapsuleSize);
    const uint8_t game = e.code == 19 ? 1 : 4;  // the reflection is the slave's own capsule
    EXPECT_EQ(ByValue(cap.capGameNum), game);
    const C_GENERIC words = ReadGeneric(cap);
    EXPECT_EQ(std::memcmp(&words, &e.words, sizeof(words)), 0);
  }
}

// Answers queued after AwaitSend arrive only once the command they answer has left.
TEST(FakeTransportScript, AnswersWaitForTheirCommand) {
  FakeTransport fake(false);
  fake.BarrierRelease(kMaster, 0, 1);
  fake.AwaitSend();
  fake.Acknowledge(kMaster, 0, 19);
  fake.AwaitSend();
  fake.Refuse(kMaster, 0, 20);

  EXPECT_EQ(Drain(), (std::vector<std::pair<int, NetPeer>>{{52, kMaster}}));
  const _capsule move = Command(19, C_GENERIC{});
  ASSERT_EQ(NetSendCapsule(&move, kNoPeer), 0);
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, NetPeer>>{{66, kMaster}}));
  ASSERT_EQ(NetSendCapsule(&move, kNoPeer), 0);
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, NetPeer>>{{67, kMaster}}));
}

// The master's reflection of what this machine sent, with the identifier the master wrote in.
TEST(FakeTransportScript, ReflectsTheCommandThatWasSent) {
  FakeTransport fake(false);
  fake.AwaitSend();
  fake.Acknowledge(kMaster, 0, 21);
  fake.ReflectSent(kMaster, [](_capsule& cap) {
    C_GENERIC words = ReadGeneric(cap);
    words.dData1 = 0x0077;
    WriteGeneric(cap, words);
  });
  fake.AwaitSend();
  fake.ReflectSent(kMaster);

  _capsule build = Command(21, C_GENERIC{1, 0x0305, 0, 14, 0, 0});
  build.capDestination = CAP_DEST_MASTER;  // however it was addressed, every machine gets it
  EXPECT_EQ(IsNetQueueEmpty(), 1);
  ASSERT_EQ(NetSendCapsule(&build, kNoPeer), 0);
  std::vector<_capsule> got;
  while (std::optional<_capsule> cap = NetReceiveCapsule()) got.push_back(*cap);
  ASSERT_EQ(got.size(), 2u);
  const _capsule ack = got[0];
  EXPECT_EQ(ByValue(ack.capType), 66);
  _capsule reflected = build;
  reflected.capDestination = CAP_DEST_ALL;
  reflected.capNetOrigin = kMaster;
  WriteGeneric(reflected, C_GENERIC{1, 0x0305, 0x0077, 14, 0, 0});
  EXPECT_EQ(Image(got[1]), Image(reflected));
  const _capsule fromMaster = got[1];
  EXPECT_EQ(ByValue(fromMaster.capNetOrigin), kMaster);

  // The next reflection is of the next command.
  const _capsule move = Command(19, C_GENERIC{1, 9, 9, 0, 0, 0});
  ASSERT_EQ(NetSendCapsule(&move, kNoPeer), 0);
  const std::optional<_capsule> again = NetReceiveCapsule();
  ASSERT_TRUE(again.has_value());
  reflected = move;
  reflected.capNetOrigin = kMaster;
  EXPECT_EQ(Image(*again), Image(reflected));
}

// A loop that waits for a capsule of one code, as the command layer's waits do.
void WaitFor(int code) {
  for (;;) {
    const std::optional<_capsule> cap = NetReceiveCapsule();
    if (cap && cap->capType == code) return;
  }
}

void WaitPastTheScript() {
  try {
    WaitFor(67);
  } catch (const FakeTransport::ScriptExhausted&) {
  }
}

TEST(FakeTransportScript, AWaitOutlastingItsScriptFailsTheTest) {
  FakeTransport fake(false);
  fake.Acknowledge(kMaster, 0, 19);
  EXPECT_NONFATAL_FAILURE(WaitPastTheScript(), "a wait outlasted its script");

  // Answers held back for a command that never leaves end the same way.
  fake.AwaitSend();
  fake.Refuse(kMaster, 0, 19);
  EXPECT_NONFATAL_FAILURE(WaitPastTheScript(), "a wait outlasted its script");
  EXPECT_EQ(fake.Remaining(), 1u);

  // The held answer comes once its command has left.
  const _capsule move = Command(19, C_GENERIC{});
  ASSERT_EQ(NetSendCapsule(&move, kNoPeer), 0);
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, NetPeer>>{{67, kMaster}}));

  // A machine that drains an empty queue once a tick and sends now and then is not waiting.
  const _capsule done = Command(50, C_GENERIC{});
  for (int tick = 0; tick < 3 * FakeTransport::kIdlePollLimit; ++tick) {
    if (tick % (FakeTransport::kIdlePollLimit / 2) == 0) NetSendCapsule(&done, kNoPeer);
    EXPECT_EQ(IsNetQueueEmpty(), 1);
  }
}

// The barrier's arrival handler reads the words of capsules that came through the transport.
TEST(FakeTransportScript, MasterCountsArrivalsReceivedFromSlaves) {
  ResetGameState();
  netType = 8;
  netGameStarted = 1;
  localHumanPlayer = 0;
  gameMaster = 0;
  randSyncValue = 0x00012345;

  FakeTransport fake(true);
  fake.BarrierArrival(kSlave1, 1, 1, 0x00012345);
  fake.BarrierArrival(kSlave2, 2, 1, 0x00022345);  // differs in the high half only
  for (int arrivals = 1; arrivals <= 2; ++arrivals) {
    std::optional<_capsule> cap = NetReceiveCapsule();
    ASSERT_TRUE(cap.has_value());
    _capsule c = *cap;
    NetWaitSync(&c);
    EXPECT_EQ(playersSynched, arrivals);
    EXPECT_EQ(randSyncNeeded, arrivals == 2 ? 1 : 0);
  }
  ResetGameState();
}

}  // namespace transport_test
