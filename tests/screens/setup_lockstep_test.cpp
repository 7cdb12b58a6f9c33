// Two machines set up the same game in step: the master (seat 0's machine) runs the race screen
// and the landing screen with seat 1 playing at a remote machine and seat 2 a computer, and
// records every capsule it sends with how many of the remote machine's capsules it had taken by
// then; a slave run (seat 1's machine) from the same seeds and planet, fed the master's capsules
// as the network would deliver them, ends with the same races, the same order of choice, the same
// first chooser on the landing screen and the same landings in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_table.h"
#include "commands/executor_hooks.h"
#include "commands/command_layer.h"
#include "commands/net_intake.h"
#include "commands/player_commands.h"
#include "engine/game/computer_seats.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/game/turn_barriers.h"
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
  std::array<int, 3> raceOrder{};
  std::array<int, 3> homes{};
  std::array<int, 17> owners{};
  std::vector<int> landingOrder;  // seats in the order they landed
};

// The master's transport: each message it sends is noted with the number of the remote
// machine's capsules it had taken by then, so that a replay holds it back until then.
class RecordingTransport : public FakeTransport {
 public:
  RecordingTransport() : FakeTransport(true) {}
  bool Send(NetPeer dest, std::span<const uint8_t> message) override {
    takenAtSend.push_back(queued - static_cast<int>(Remaining()));
    return FakeTransport::Send(dest, message);
  }
  // The remote machine's capsule, as it arrives from its peer.
  void FromSeat1(int code, const C_GENERIC& words) {
    ++queued;
    QueueGeneric(SeatPeer(1), false, code, words);
  }
  void BarrierFromSeat1() {
    ++queued;
    BarrierArrival(SeatPeer(1), 1, gameTurn, 0);
  }
  int queued = 0;
  std::vector<int> takenAtSend;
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
    numLoggedPlayers = 2;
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

  // The race screen until every seat has a race; this machine's human clicks its race and OK
  // when its turn comes, and `onTurn` runs inside the pump whenever the seat choosing changes.
  void RunRaces(int race, std::function<void(int)> onTurn = {}, std::function<void()> onRingStarted = {}) {
    races_ = RaceWatch{};
    races_.alive = true;
    races_.race = race;
    races_.onTurn = std::move(onTurn);
    races_.onRingStarted = std::move(onRingStarted);
    input->AfterPolls(0, [this] { WatchRaces(); });
    input->AfterPolls(2000, [this] {
      if (!races_.alive) return;
      ADD_FAILURE() << "the race screen never ended";
      sessionDone = 1;
    });
    // The race screen's barrier shows its "Re-synching Machines" box once its clock has run long
    // enough; the clock starts here, as the engine's set-up starts it before the screen.
    InitDelayCount();
    SelectRaces();
    races_.alive = false;
    EXPECT_EQ(gameOver, 0);
    EXPECT_TRUE(races_.chosen);
  }

  // What the race watcher keeps between passes of the pump; actions left over once the screen
  // has ended do nothing.
  struct RaceWatch {
    bool alive = false;
    bool chosen = false;
    bool ticking = false;
    int seen = -1;
    int race = 0;
    std::function<void(int)> onTurn;
    std::function<void()> onRingStarted;  // once, when the first seat's turn has begun
  };
  RaceWatch races_;

  void WatchRaces() {
    if (!races_.alive || RaceSelectMenu() == nullptr) return;
    if (numRacesSelected >= 1 && races_.onRingStarted) {
      std::function<void()> started = std::move(races_.onRingStarted);
      races_.onRingStarted = nullptr;
      started();
    }
    // The main window's tick, which takes the commands that arrived, runs inside the pump; this
    // run has no main window, so the watcher stands in for it.
    if (!races_.ticking) {
      races_.ticking = true;
      while (races_.alive && RetrieveNetCapsule() != 0) {
      }
      races_.ticking = false;
    }
    if (curPlayer != races_.seen) {
      races_.seen = curPlayer;
      if (races_.onTurn) races_.onTurn(curPlayer);
    }
    if (curPlayer == localHumanPlayer && !races_.chosen) {
      races_.chosen = true;
      const int race = races_.race;
      input->AfterPolls(1, input->ClickAt([race] { return ItemRect(RaceSelectMenu(), Race2Button(race)); }));
      input->AfterPolls(4, input->ClickAt([] { return ItemRect(RaceSelectMenu(), RSI_OK); }));
    }
    if (endNow == 0) input->AfterPolls(0, [this] { WatchRaces(); });
  }

  static Outcome Collect(std::vector<int> ring) {
    Outcome o;
    for (int p = 0; p < 3; ++p) {
      o.races[static_cast<size_t>(p)] = player[p].race;
      o.raceOrder[static_cast<size_t>(p)] = raceSelectOrder[p];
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
  std::vector<int> takenAtSend;
  Outcome master;
  {
    RecordingTransport net;
    ASSERT_NO_FATAL_FAILURE(StartGame(0, net));
    // The remote machine reaches the race screen's barrier too, and its human answers when the
    // master's screen shows its turn.
    net.BarrierFromSeat1();
    RunRaces(kSeat0Race, [&net](int seat) {
      if (seat == 1) net.FromSeat1(CMD_SELECT_RACE, C_GENERIC{1, kSeat1Race, 3, 0, 0, 0});
    });
    // The remote human lands early: its command reaches the master while the computer, first in
    // a network game, still chooses.
    net.FromSeat1(CMD_SELECT_HOME, C_GENERIC{1, kSeat1Home, 0, 0, 0, 0});
    const std::vector<int> ring = RunLanding(kSeat0Home);
    master = Collect(ring);
    EXPECT_EQ(firstChooser, 2) << "a network game starts at the last index";
    recorded = net.sent();
    takenAtSend = net.takenAtSend;
    EXPECT_EQ(net.Remaining(), 0u);
  }
  EXPECT_EQ(master.races[0], kSeat0Race);
  EXPECT_EQ(master.races[1], kSeat1Race);
  ASSERT_GE(master.races[2], 0);
  EXPECT_EQ(master.raceOrder, (std::array<int, 3>{0, 1, 2}));
  EXPECT_EQ(master.landingOrder, (std::vector<int>{2, 1, 0}));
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
    // The master's capsules as the network delivers them: each only once this machine has sent
    // what the master had taken when it sent it. What the master sent after the race screen's
    // barrier arrives once this machine's ring has begun. (The race screen keeps no early choice
    // of a human seat: a race arriving while this machine still waits at the barrier would be
    // lost.)
    int gates = 0;
    size_t next = 0;
    const auto deliver = [&](size_t end) {
      for (; next < end; ++next) {
        const FakeTransport::SentMessage& m = recorded[next];
        if (m.dest != kNoPeer && m.dest != SeatPeer(1)) continue;
        for (; gates < takenAtSend[next]; ++gates) net.AwaitSend();
        net.QueueBytes(kMasterPeer, m.bytes);
      }
    };
    size_t release = 0;
    for (size_t i = 0; i < recorded.size(); ++i) {
      _capsule cap{};
      ASSERT_TRUE(DecodeCapsule(recorded[i].bytes, &cap));
      if (cap.capType == 52 && release == 0) release = i + 1;
    }
    ASSERT_GT(release, 0u) << "the master released its barrier";
    deliver(release);
    RunRaces(kSeat1Race, {}, [&] { deliver(recorded.size()); });
    const std::vector<int> ring = RunLanding(kSeat1Home);
    slave = Collect(ring);
    EXPECT_EQ(firstChooser, 2);
    EXPECT_EQ(net.Remaining(), 0u);
    // The barrier's arrival, the race, the home.
    EXPECT_EQ(net.SentCodes(), (std::vector<int>{51, CMD_SELECT_RACE, CMD_SELECT_HOME}));
  }
  EXPECT_EQ(slave.races, master.races);
  EXPECT_EQ(slave.raceOrder, master.raceOrder);
  EXPECT_EQ(slave.landingOrder, master.landingOrder);
  EXPECT_EQ(slave.homes, master.homes);
  EXPECT_EQ(slave.owners, master.owners);
}

// On a slave, the master's barrier release and a landing the master reflected just after it can
// come in the same pass of the pump, before this machine's landing screen is open: the landing
// waits for its seat's turn instead of landing outside the ring (where the seat would then wait
// at its turn for a command already spent). Race order 1, 0, 2 in a network game: the computer
// (2) lands first, then the master's human (0), then this machine's human (1).
TEST_F(SetupLockstepTest, ALandingThatComesWithTheBarriersReleaseWaitsForItsTurn) {
  FakeTransport net(false);
  ASSERT_NO_FATAL_FAILURE(StartGame(1, net));
  for (int p = 0; p < 3; ++p) player[p].race = static_cast<int8_t>(p);
  const int order[3] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) raceSelectOrder[i] = order[i];
  // Once this machine has arrived at the barrier: the release, then seat 0's landing.
  net.AwaitSend();
  net.BarrierRelease(kMasterPeer, 0, gameTurn);
  net.QueueGeneric(kMasterPeer, true, CMD_SELECT_HOME, C_GENERIC{0, kSeat0Home, 0, 0, 0, 0});
  // This machine's landing, accepted and reflected by the master.
  net.AwaitSend();
  net.Acknowledge(kMasterPeer, 0, CMD_SELECT_HOME);
  net.ReflectSent(kMasterPeer);

  std::vector<int> landed;
  landingOrder = &landed;
  executorHooks.selectHome = RecordingSelectHome;
  bool clicked = false;
  std::function<void()> watch = [&] {
    NoteLandings();
    if (LandingOpen() && landing.curPlayer == 1 && !clicked) {
      clicked = true;
      const POINT p = TerritoryPoint(kSeat1Home);
      input->DoubleClick(p.x, p.y);
    }
    if (inPickTerritory != 0 || !clicked) input->AfterPolls(0, watch);
  };
  input->AfterPolls(0, watch);
  input->AfterPolls(3000, [] {
    if (inPickTerritory == 0) return;
    ADD_FAILURE() << "the landing screen never ended";
    sessionDone = 1;
  });
  SelectHomeTerritories();
  NoteLandings();
  EXPECT_EQ(gameOver, 0);
  EXPECT_EQ(map_ok, 1);
  EXPECT_EQ(landed, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(player[0].homeTerritory, kSeat0Home);
  EXPECT_EQ(player[1].homeTerritory, kSeat1Home);
  EXPECT_GE(player[2].homeTerritory, 1);
  EXPECT_EQ(net.Remaining(), 0u);
  EXPECT_EQ(net.SentCodes(), (std::vector<int>{51, CMD_SELECT_HOME}));
}

}  // namespace setup_lockstep_test
