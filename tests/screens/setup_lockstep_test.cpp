// Two machines set up the same game in step: the master (seat 0's machine) runs the race ring
// and the landing screen with seat 1 playing at a remote machine and seat 2 a computer, and
// records every capsule it sends; a slave run (seat 1's machine) from the same seeds and planet,
// fed the master's capsules as the network would deliver them, ends with the same races, the
// same first chooser on the landing screen and the same landings in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_table.h"
#include "commands/executor_hooks.h"
#include "commands/command_layer.h"
#include "commands/net_intake.h"
#include "commands/player_commands.h"
#include "engine/game/computer_seats.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "screens/landing.h"
#include "screens/landing_fixture.h"
#include "screens/message_box_fixture.h"
#include "screens/race_selection.h"
#include "screens/screens_services.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/net_world_fixture.h"

namespace setup_lockstep_test {

using screen_fixture::ScreenTest;
using namespace landing_fixture;

constexpr uint32_t kSeed = 4242;
// The humans' choices: seat 0 at the master, seat 1 at the slave.
constexpr int kSeat0Race = 4;
constexpr int kSeat1Race = 6;
constexpr int kSeat0Home = 6;
constexpr int kSeat1Home = 15;

struct Outcome {
  std::array<int, 3> races{};
  std::array<int, 3> homes{};
  std::array<int, 17> owners{};
  std::vector<int> landingOrder;  // seats in the order they landed
};

class SetupLockstepTest : public ScreenTest {
 protected:
  void TearDown() override {
    ResetExecutorHooks();
    landingOrder = nullptr;
    CloseLanding();
    inPickTerritory = 0;
    ForgetPicture();
    ScreenTest::TearDown();
  }

  // A started network game of three seats on the fixture planet; this machine plays `local`.
  void StartGame(int local, FakeTransport& net) {
    ASSERT_NO_FATAL_FAILURE(Start(16));
    hIntroWnd = hWorldMap;
    hWorldMap = 0;
    curDialog = DLG_RACELAND_BG;
    net.SetIdlePollLimit(1000000);
    MySrand(kSeed);
    BuildGridWorld();
    SetSeats({0, 1, 2}, local, 3);
    player[0].controller = local == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_REMOTE_HUMAN;
    player[1].controller = local == 1 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_REMOTE_HUMAN;
    player[2].controller = CONTROLLER_FIRST_COMPUTER;
    for (int p = 0; p < 3; ++p) player[p].race = static_cast<int8_t>(RACE_NONE);
    netType = 8;
    netGameStarted = 1;
    localHumanPlayer = local;
    human = &player[local];
    gameMaster = 0;
    for (int p = 1; p < NUM_SEATS; ++p) playerRefs[p] = SeatPeer(p);
    if (local != 0) net.SetMasterPeer(kMasterPeer);
  }

  // The landing screen until every seat has landed; this machine's human double-clicks its home
  // when its turn comes. The seats in the order they landed (a landing may come inside another's
  // wait: a command arriving while this machine's own landing waits for its reflection).
  std::vector<int> RunLanding(int home) {
    std::vector<int> order;
    landingOrder = &order;
    executorHooks.selectHome = RecordingSelectHome;
    inPickTerritory = 1;
    EXPECT_EQ(InitLanding(), 1);
    firstChooser = landing.firstPlayerToPick;
    bool clicked = false;
    for (int i = 0; i < 400 && landing.endNow == 0; ++i) {
      if (landing.curPlayer == localHumanPlayer && !clicked) {
        const POINT p = TerritoryPoint(home);
        input->DoubleClick(p.x, p.y);
        clicked = true;
      }
      CheckLanding();
      NoteLandings();
    }
    EXPECT_EQ(landing.endNow, 1) << "the landing screen never ended";
    CloseLanding();
    inPickTerritory = 0;
    ResetExecutorHooks();
    landingOrder = nullptr;
    return order;
  }

  static std::vector<int>* landingOrder;
  int firstChooser = -1;

  static void NoteLandings() {
    if (landingOrder == nullptr) return;
    for (int p = 0; p < 3; ++p) {
      const bool noted = std::find(landingOrder->begin(), landingOrder->end(), p) != landingOrder->end();
      if (!noted && player[p].homeTerritory >= 1) landingOrder->push_back(p);
    }
  }
  // Landings before this one (one may be running around this call) are noted first.
  static void RecordingSelectHome(int pNum, int tNum) {
    NoteLandings();
    SelectHome(pNum, tNum);
    NoteLandings();
  }

  static Outcome Collect(std::vector<int> ring) {
    Outcome o;
    for (int p = 0; p < 3; ++p) {
      o.races[static_cast<size_t>(p)] = player[p].race;
      o.homes[static_cast<size_t>(p)] = player[p].homeTerritory;
    }
    for (int t = 0; t <= 16; ++t) o.owners[static_cast<size_t>(t)] = territory[t].owner;
    o.landingOrder = std::move(ring);
    return o;
  }
};

std::vector<int>* SetupLockstepTest::landingOrder = nullptr;

TEST_F(SetupLockstepTest, ASlaveFedTheMastersCommandsSetsUpTheSameGame) {
  // --- the master ---
  std::vector<FakeTransport::SentMessage> recorded;
  Outcome master;
  {
    FakeTransport net(true);
    ASSERT_NO_FATAL_FAILURE(StartGame(0, net));
    // The race ring: the master's human, the remote human (its command comes from its peer), the
    // computer by the synchronised draw.
    EXPECT_EQ(SendSelectRace(0, kSeat0Race), 1);
    net.QueueGeneric(SeatPeer(1), false, CMD_SELECT_RACE, C_GENERIC{1, kSeat1Race, 3, 0, 0, 0});
    EXPECT_EQ(RetrieveNetCapsule(), 1);
    SelectRace(2, AutoSelectRace(2));
    // The remote human lands early: its command reaches the master while the computer, first in
    // a network game, still chooses.
    net.QueueGeneric(SeatPeer(1), false, CMD_SELECT_HOME, C_GENERIC{1, kSeat1Home, 0, 0, 0, 0});
    const std::vector<int> ring = RunLanding(kSeat0Home);
    master = Collect(ring);
    EXPECT_EQ(firstChooser, 2) << "a network game starts at the last index";
    recorded = net.sent();
    EXPECT_EQ(net.SentCodes(), (std::vector<int>{CMD_SELECT_RACE, CMD_ACK, CMD_SELECT_RACE, CMD_ACK,
                                                 CMD_SELECT_HOME, CMD_SELECT_HOME}));
  }
  EXPECT_EQ(master.landingOrder, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(master.races[0], kSeat0Race);
  EXPECT_EQ(master.races[1], kSeat1Race);
  EXPECT_EQ(master.homes[0], kSeat0Home);
  EXPECT_EQ(master.homes[1], kSeat1Home);
  ASSERT_GE(master.homes[2], 1);
  EXPECT_EQ(master.owners[static_cast<size_t>(master.homes[2])], 2);

  // --- the slave, from the same seeds ---
  TearDown();
  ResetGameState();
  SetUp();
  Outcome slave;
  {
    FakeTransport net(false);
    ASSERT_NO_FATAL_FAILURE(StartGame(1, net));
    // The master's capsules as the network delivers them: an answer to this machine's own
    // command only once that command has gone out.
    for (const FakeTransport::SentMessage& m : recorded) {
      _capsule cap{};
      ASSERT_TRUE(DecodeCapsule(m.bytes, &cap));
      if (m.dest != kNoPeer && m.dest != SeatPeer(1)) continue;
      if (cap.capType == CMD_ACK) net.AwaitSend();
      net.QueueBytes(kMasterPeer, m.bytes);
    }
    // The race ring as this machine sees it: seat 0's choice arrives, this human chooses, the
    // computer draws.
    EXPECT_EQ(RetrieveNetCapsule(), 1);
    EXPECT_EQ(SendSelectRace(1, kSeat1Race), 1);
    SelectRace(2, AutoSelectRace(2));
    const std::vector<int> ring = RunLanding(kSeat1Home);
    slave = Collect(ring);
    EXPECT_EQ(firstChooser, 2);
    EXPECT_EQ(net.Remaining(), 0u);
    EXPECT_EQ(net.SentCodes(), (std::vector<int>{CMD_SELECT_RACE, CMD_SELECT_HOME}));
  }
  EXPECT_EQ(slave.races, master.races);
  EXPECT_EQ(slave.landingOrder, master.landingOrder);
  EXPECT_EQ(slave.homes, master.homes);
  EXPECT_EQ(slave.owners, master.owners);
}

}  // namespace setup_lockstep_test
