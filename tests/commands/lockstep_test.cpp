// Lock-step: a session of commands played on the master (its own seat's through the Send
// functions, a slave's as capsules from that slave's peer) leaves a stream of capsules behind;
// a slave that starts from the same world and takes that stream from the master ends with the
// same saved game, byte for byte. The stream is the same in every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "engine/economy/buildings.h"
#include "engine/game/random.h"
#include "engine/military/units.h"
#include "engine/state/building_record.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "screens/event_log.h"
#include "support/fake_transport.h"
#include "support/net_world_fixture.h"
#include "support/state_image.h"
#include "support/temp_folder.h"

namespace lockstep_test {

// The hash of the master's outgoing stream of the session below (every message's destination
// and bytes, in order). The optimised and sanitizer builds agree on it.
constexpr uint64_t kSessionStreamHash = 0x3a3dfd4a2bf1ab7cull;

constexpr int kSlaveSeat = 1;

C_GENERIC Words(int p, int i, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0) {
  return C_GENERIC{static_cast<uint16_t>(p),  static_cast<uint16_t>(i),
                   static_cast<uint16_t>(d1), static_cast<uint16_t>(d2),
                   static_cast<uint16_t>(d3), static_cast<uint16_t>(d4)};
}

int HiLo(int hi, int lo) { return (hi << 8) | lo; }

tagArmy* Unit(uint16_t id) { return FindLiveArmy(id); }
tagBuilding* Building(uint16_t id) { return FindLiveBuilding(id); }

// One capsule from the slave that plays seat 1, taken and dispatched by the master.
void FromSlave(FakeTransport& fake, int code, const C_GENERIC& words) {
  fake.QueueGeneric(SeatPeer(kSlaveSeat), false, code, words);
  EXPECT_EQ(RetrieveNetCapsule(), 1) << "code " << code;
  EXPECT_EQ(fake.Remaining(), 0u) << "code " << code;
}

struct Session {
  std::vector<FakeTransport::SentMessage> stream;
  std::vector<uint8_t> saved;
  int nextRandom = 0;  // the synchronised generator's next draw, which a saved game leaves out
};

// About thirty commands of moves, building, labour, transfers, pacts and creations, from the
// master's seat 0 and from the slave's seat 1, interleaved. Each is one that the rules accept
// in this world, so that the stream carries their reflections.
Session PlayOnTheMaster(const std::string& folder) {
  BuildNetWorld();
  FakeTransport fake(true);
  JoinNetGame(0);
  playerRefs[1] = SeatPeer(1);
  playerRefs[2] = SeatPeer(2);

  EXPECT_EQ(SendMoveUnit(Unit(kSeat0Infantry), &territory[2], nullptr), 1);
  FromSlave(fake, 19, Words(1, kSeat1Infantry, 3, 0));
  EXPECT_NE(SendStartConstruction(&territory[1], FARMBLDG1, 8), nullptr);
  FromSlave(fake, 21, Words(1, HiLo(FARMBLDG1, 2), 0, 8));
  const int32_t tasks[5] = {2, 0, 0, 0, 0};
  EXPECT_EQ(SendBuildingTasks(&territory[1], Building(kSeat0Factory), tasks, 0), 1);
  FromSlave(fake, 25, Words(1, kSeat1Factory, HiLo(1, 0), 0, 0, 0));
  EXPECT_EQ(SendReassignLabor(&territory[1], Building(kSeat0City), Building(kSeat0Factory)), 1);
  FromSlave(fake, 26, Words(1, kSeat1Factory, BLDG_FLAG_ON | BLDG_FLAG_TASK_LOCK0, 0));
  EXPECT_EQ(SendAutoAssignLabor(&territory[1], 3, Building(kSeat0Missiles), 0, 0), 1);
  FromSlave(fake, 33, Words(1, 2, 0xFFFF, 4));
  // The slave's people have nowhere to live at sea: refused, so neither run nor reflected.
  FromSlave(fake, 32, Words(1, 10, 2, 6, 0xFFFF, 0xFFFF));
  FromSlave(fake, 28, Words(1, 2));
  int32_t amounts[TOTAL_MATERIALS] = {};
  amounts[1] = 5;
  amounts[4] = 7;
  EXPECT_EQ(SendTransferMaterials(&territory[1], &territory[3], amounts), 1);
  FromSlave(fake, 39, Words(1, HiLo(2, 6), 2, 9));
  EXPECT_EQ(SendSellMaterials(&territory[1], &territory[2], 3, 6, 12), 1);
  EXPECT_EQ(SendSetTaxRate(0, 3), 1);
  FromSlave(fake, 35, Words(1, 4));
  EXPECT_EQ(SendSetLocalTaxRate(0, 3, 1), 1);
  EXPECT_EQ(SendSetResearch(0, 5), 1);
  FromSlave(fake, 34, Words(1, 7));
  EXPECT_EQ(SendMakePact(0, 2, 1), 1);
  FromSlave(fake, 63, Words(1, 1, 1, 0));
  EXPECT_NE(SendCreateUnit(&territory[3], 0, INFANTRY1), nullptr);
  EXPECT_NE(SendCreateBldg(&territory[3], FARMBLDG1, -1), nullptr);
  EXPECT_EQ(SendQueueUnit(&territory[1], &player[0], INFANTRY1), 0);
  FromSlave(fake, 23, Words(1, INFANTRY1, 2));
  EXPECT_EQ(SendDisbandUnit(Unit(kSeat0Colonizer)), 1);
  FromSlave(fake, 20, Words(1, kSeat1Plane));
  SendArmyStats(Unit(kSeat0Plane), 1);
  SendReseed(0x2468ACE);
  EXPECT_EQ(SendBreakPact(0, 2, 1), 1);
  FromSlave(fake, 64, Words(1, 1, 1, 0));
  EXPECT_EQ(SendDemolishBuilding(&territory[3], 0, 0), 1);
  FromSlave(fake, 22, Words(1, 2, 14, 0));

  Session session;
  session.stream = fake.sent();
  MakeLocalSeat(0);
  // Each machine logs its own player's events; the rest of the game is what must agree.
  DoClearEventLog();
  session.saved = SavedGameBytes(folder);
  session.nextRandom = MyRand();
  return session;
}

// The same start as a slave playing seat 1: every message the master sent to every machine or
// to seat 1, from the master's peer, in order.
Session ReplayOnASlave(const std::vector<FakeTransport::SentMessage>& stream,
                       const std::string& folder, std::vector<uint8_t>* start) {
  BuildNetWorld();
  FakeTransport fake(false);
  fake.SetMasterPeer(kMasterPeer);
  JoinNetGame(kSlaveSeat);
  MakeLocalSeat(0);
  *start = SavedGameBytes(folder);
  MakeLocalSeat(kSlaveSeat);
  fake.QueueSentTo(kMasterPeer, SeatPeer(kSlaveSeat), stream);
  while (fake.Remaining() > 0) EXPECT_EQ(RetrieveNetCapsule(), 1);
  // A slave answers nothing it is given from the master.
  EXPECT_TRUE(fake.sent().empty());
  MakeLocalSeat(0);
  Session session;
  DoClearEventLog();
  session.saved = SavedGameBytes(folder);
  session.nextRandom = MyRand();
  return session;
}

uint64_t StreamHash(const std::vector<FakeTransport::SentMessage>& stream) {
  uint64_t hash = kFnvOffsetBasis;
  for (const FakeTransport::SentMessage& m : stream) {
    const uint32_t dest = m.dest;
    hash = Fnv1a(&dest, sizeof dest, hash);
    hash = Fnv1a(m.bytes.data(), m.bytes.size(), hash);
  }
  return hash;
}

TEST(LockStep, ASlaveFedTheMastersStreamSavesTheSameGame) {
  TempFolder folder;
  BuildNetWorld();
  const std::vector<uint8_t> masterStart = SavedGameBytes(folder.path());

  const Session master = PlayOnTheMaster(folder.path());
  ASSERT_FALSE(master.saved.empty());
  ASSERT_NE(SaveDifference(master.saved, masterStart), "") << "the session changed nothing";
  // Every command but the population move was accepted: the stream holds their reflections, and
  // the slave got one refusal.
  int reflections = 0;
  int refusals = 0;
  for (const FakeTransport::SentMessage& m : master.stream) {
    _capsule cap{};
    ASSERT_TRUE(DecodeCapsule(m.bytes, &cap));
    if (cap.capType == CMD_NAK) ++refusals;
    if (m.dest == kNoPeer) ++reflections;
  }
  EXPECT_EQ(refusals, 1);
  EXPECT_GE(reflections, 30);

  std::vector<uint8_t> slaveStart;
  const Session slave = ReplayOnASlave(master.stream, folder.path(), &slaveStart);
  ASSERT_EQ(SaveDifference(slaveStart, masterStart), "");
  EXPECT_EQ(SaveDifference(slave.saved, master.saved), "");
  EXPECT_EQ(slave.nextRandom, master.nextRandom);
}

TEST(LockStep, TheMastersStreamRepeatsExactly) {
  TempFolder folder;
  const Session first = PlayOnTheMaster(folder.path());
  const Session second = PlayOnTheMaster(folder.path());
  ASSERT_EQ(first.stream.size(), second.stream.size());
  for (size_t i = 0; i < first.stream.size(); ++i) {
    EXPECT_EQ(first.stream[i].dest, second.stream[i].dest) << "message " << i;
    EXPECT_TRUE(first.stream[i].bytes == second.stream[i].bytes) << "message " << i;
  }
  EXPECT_EQ(SaveDifference(first.saved, second.saved), "");
  EXPECT_EQ(StreamHash(first.stream), kSessionStreamHash);
}

TEST(NetWorld, SavesAndReloadsToTheSameBytes) {
  TempFolder folder;
  BuildNetWorld();
  ASSERT_EQ(PoolFault(), nullptr);
  const std::vector<uint8_t> saved = SavedGameBytes(folder.path());
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(SaveAndReload(folder.path()));
  EXPECT_EQ(PoolFault(), nullptr);
  EXPECT_EQ(SavedGameBytes(folder.path()), saved);
}

}  // namespace lockstep_test
