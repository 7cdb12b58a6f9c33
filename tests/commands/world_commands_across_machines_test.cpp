// World commands across machines: what the master sends must give every slave the same world.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "commands/executor_hooks.h"
#include "commands/world_commands.h"
#include "engine/economy/buildings.h"
#include "engine/military/units.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "support/fake_transport.h"
#include "support/net_world_fixture.h"
#include "support/temp_folder.h"

namespace world_commands_review_test {

constexpr int kSlaveSeat = 1;
constexpr int kSeaOfSeat1 = 6;
constexpr int kQueueUnit = 23;

// Buildings of each type in territory t, as "type:count ..." in type order.
std::string BuildingsIn(int t) {
  int count[TOTAL_BUILDINGS] = {};
  for (const tagBuilding& b : building) {
    const int type = b.type;
    if (type > 0 && type < TOTAL_BUILDINGS && b.tNum == t) ++count[type];
  }
  std::string text;
  for (int type = 1; type < TOTAL_BUILDINGS; ++type) {
    if (count[type] > 0) text += std::to_string(type) + ":" + std::to_string(count[type]) + " ";
  }
  return text;
}

// The master (seat 0) runs `play`; a slave of seat 1 that starts from the same world and takes
// every message the master sent to all machines or to it ends with the same saved game and the
// same buildings in territory t.
template <typename Play>
void ExpectSlaveFollows(int t, Play play) {
  TempFolder folder;
  BuildNetWorld();
  std::vector<FakeTransport::SentMessage> stream;
  std::vector<uint8_t> masterSaved;
  std::string masterBuildings;
  {
    FakeTransport fake(true);
    JoinNetGame(0);
    playerRefs[1] = SeatPeer(1);
    playerRefs[2] = SeatPeer(2);
    play();
    stream = fake.sent();
    masterBuildings = BuildingsIn(t);
    MakeLocalSeat(0);
    masterSaved = SavedGameBytes(folder.path());
  }
  ASSERT_FALSE(stream.empty()) << "the master sent nothing";

  BuildNetWorld();
  FakeTransport fake(false);
  fake.SetMasterPeer(kMasterPeer);
  JoinNetGame(kSlaveSeat);
  fake.QueueSentTo(kMasterPeer, SeatPeer(kSlaveSeat), stream);
  while (fake.Remaining() > 0) RetrieveNetCapsule();
  EXPECT_EQ(BuildingsIn(t), masterBuildings);
  MakeLocalSeat(0);
  EXPECT_EQ(SaveDifference(SavedGameBytes(folder.path()), masterSaved), "");
  EXPECT_EQ(PoolFault(), nullptr);
}

// A sea platform brings its housing through a second creation that the master issues while it
// runs the first. The slaves must end with both buildings, in the same records.
TEST(WorldCommandsAcrossMachines, APlatformAndItsHousingReachEverySlave) {
  ExpectSlaveFollows(kSeaOfSeat1, [] {
    tagBuilding* platform = SendCreateBldg(&territory[kSeaOfSeat1], SEA_PLATFORM, -1);
    ASSERT_NE(platform, nullptr);
    int housing = 0;
    for (const tagBuilding& b : building) {
      if (b.type == SEA_HOUSING && b.tNum == kSeaOfSeat1) ++housing;
    }
    ASSERT_EQ(housing, 1) << "the master made no housing";
  });
}

// A siege cruiser brings its missile through a second creation, issued while the first runs.
TEST(WorldCommandsAcrossMachines, ACruiserAndItsMissileLandInTheSameRecordsOnEverySlave) {
  ExpectSlaveFollows(kSeaOfSeat1, [] {
    tagArmy* cruiser = SendCreateUnit(&territory[kSeaOfSeat1], 1, SIEGE_CRUISER);
    ASSERT_NE(cruiser, nullptr);
    int missiles = 0;
    for (const tagArmy& a : armies) {
      if (a.type == SIEGE_MISSILE) ++missiles;
    }
    ASSERT_EQ(missiles, 1) << "the master made no missile";
  });
}

// A queueing the master turns down answers with a word that says so, whatever turned it down:
// the slave's Send returns that word, and 0 would mean "queued".
TEST(WorldCommandsAcrossMachines, AQueueingTheMasterRefusesAnswersWithARefusedWord) {
  struct RefusedCase {
    const char* what;
    C_GENERIC words;
  };
  const RefusedCase cases[] = {
      {"unit type 39", C_GENERIC{1, 39, 2, 0, 0, 0}},
      {"another seat's territory", C_GENERIC{1, INFANTRY1, 1, 0, 0, 0}},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNetWorld();
    FakeTransport fake(true);
    JoinNetGame(0);
    playerRefs[1] = SeatPeer(1);
    playerRefs[2] = SeatPeer(2);
    fake.QueueGeneric(SeatPeer(1), false, kQueueUnit, c.words);
    EXPECT_EQ(RetrieveNetCapsule(), 1);
    ASSERT_EQ(fake.SentCodes(), std::vector<int>{CMD_NAK});
    const C_GENERIC answer = ReadGeneric(fake.SentCapsule(0));
    EXPECT_EQ(answer.dItem, kQueueUnit);
    EXPECT_NE(answer.dData1 & 0xF001, 0) << "refused with the word " << answer.dData1;
  }
}

int innerResearch = -1;

// A pact offer's screen from which the player picks a research (a command that waits for its own
// reflection), then declines the pact.
int PickResearchThenDecline(int /*mask*/, int /*race*/) {
  innerResearch = SendSetResearch(kSlaveSeat, 5);
  return 0;
}

// A construction returns the building its reflection made, even when another command's wait ran
// inside its own: the identifier is the one the master wrote into the construction.
TEST(WorldCommandsAcrossMachines, AConstructionReturnsItsBuildingAfterANestedWait) {
  BuildNetWorld();
  ResetExecutorHooks();
  FakeTransport fake(false);
  fake.SetMasterPeer(kMasterPeer);
  JoinNetGame(kSlaveSeat);
  executorHooks.runPactOfferDialog = PickResearchThenDecline;
  innerResearch = -1;

  // The construction leaves (message 1); seat 0's pact offer to seat 1 arrives before the
  // master's answer, and its screen sends the buyer's status (2) and the research (3). The master
  // answers and reflects each in the order it got them.
  fake.AwaitSend();
  fake.QueueGeneric(kMasterPeer, true, 62, C_GENERIC{0, 1, 0, kSlaveSeat, 0, 0});
  fake.Acknowledge(kMasterPeer, 0, CMD_START_CONSTRUCTION);
  fake.ReflectSent(kMasterPeer, [](_capsule& cap) {
    C_GENERIC g = ReadGeneric(cap);
    g.dData1 = kFirstFreshId;
    WriteGeneric(cap, g);
  });
  fake.AwaitSend();
  fake.Acknowledge(kMasterPeer, 0, 40);
  fake.ReflectSent(kMasterPeer);
  fake.AwaitSend();
  fake.Acknowledge(kMasterPeer, 0, CMD_SET_RESEARCH);
  fake.ReflectSent(kMasterPeer);

  tagBuilding* b = nullptr;
  EXPECT_NO_THROW(b = SendStartConstruction(&territory[2], FARMBLDG1, 8));
  EXPECT_EQ(innerResearch, 1);
  ASSERT_NE(FindLiveBuilding(kFirstFreshId), nullptr) << "the reflection built nothing";
  EXPECT_EQ(b, FindLiveBuilding(kFirstFreshId));
  ResetExecutorHooks();
}

}  // namespace world_commands_review_test
