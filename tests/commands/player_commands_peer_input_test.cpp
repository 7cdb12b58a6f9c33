// Peer input and hand-over messages of the player commands at the master's dispatcher: what a
// slave may make every machine do.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "commands/network_services.h"
#include "commands/player_commands.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "platform/clock.h"
#include "support/fake_transport.h"
#include "support/net_world_fixture.h"
#include "support/temp_folder.h"

namespace player_commands_review_test {
namespace {

constexpr int kSeat0Land = 1;

_capsule FromSeat(int code, int p, int i = 0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0) {
  _capsule cap{};
  cap.capGameNum = kNetGameNumber;
  cap.capDestination = CAP_DEST_ALL;
  cap.capType = static_cast<uint8_t>(code);
  cap.capLength = kCapsuleSize;
  WriteGeneric(cap, C_GENERIC{static_cast<uint16_t>(p), static_cast<uint16_t>(i),
                              static_cast<uint16_t>(d1), static_cast<uint16_t>(d2),
                              static_cast<uint16_t>(d3), static_cast<uint16_t>(d4)});
  return cap;
}

class PlayerCommandsFromPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildNetWorld();
    newMasterReady = 0;
    newMasterFinished = 0;
  }
  void TearDown() override { ResetExecutorHooks(); }

  // The master (seat 0) takes cap from seat 1's peer.
  static void MasterTakes(FakeTransport& fake, const _capsule& cap) {
    JoinNetGame(0);
    playerRefs[1] = SeatPeer(1);
    playerRefs[2] = SeatPeer(2);
    fake.QueueCapsule(SeatPeer(1), cap);
    RetrieveNetCapsule();
  }
};

// Only the machine that has become the new master ends a hand-over: it sends code 3 as the
// master itself. A slave's 3 would end every other machine's wait for the new master.
TEST_F(PlayerCommandsFromPeers, AHandOverIsNotFinishedByASlave) {
  FakeTransport fake(true);
  MasterTakes(fake, FromSeat(3, 1));
  EXPECT_EQ(newMasterFinished, 0);
  for (std::size_t i = 0; i < fake.sent().size(); ++i) {
    EXPECT_NE(fake.SentCapsule(i).capType, 3) << "reflected to every slave";
  }
}

// A landing takes a territory nobody holds; a slave's home command naming the master's land
// would hand it over on every machine.
TEST_F(PlayerCommandsFromPeers, ALandingDoesNotTakeAnotherSeatsTerritory) {
  FakeTransport fake(true);
  MasterTakes(fake, FromSeat(48, 1, kSeat0Land));
  const int owner = territory[kSeat0Land].owner;
  EXPECT_EQ(owner, 0);
  ASSERT_FALSE(fake.sent().empty());
  EXPECT_EQ(fake.SentCapsule(0).capType, CMD_NAK);
}

// The sale that follows an offer carries its price in a byte: the master refuses an offer whose
// price the sale cannot carry rather than acknowledging and reflecting it.
TEST_F(PlayerCommandsFromPeers, TheMasterRefusesAnOfferPricedAboveAByte) {
  FakeTransport fake(true);
  MasterTakes(fake, FromSeat(41, 1, 1, 2, kSeat0Land, 5, 256));
  const std::vector<int> codes = fake.SentCodes();
  EXPECT_EQ(codes, (std::vector<int>{CMD_NAK}));
}

// After a hand-over the new master counts the remaining machines' answers (54). It never took
// their join requests, so it knows their peers only from the session. Off until the hand-over
// gives the new master the peers of the seats (playerRefs), which its dispatcher checks.
TEST_F(PlayerCommandsFromPeers, DISABLED_TheNewMasterCountsTheAnswers) {
  FakeTransport fake(true);
  JoinNetGame(0);
  // Seat 1's machine has become the master; seat 0 has left. Nothing filled its seat table.
  player[0].controller = CONTROLLER_EMPTY;
  localHumanPlayer = 1;
  gameMaster = 1;
  for (auto& r : playerRefs) r = kNoPeer;
  numLoggedPlayers = 1;
  fake.QueueCapsule(SeatPeer(2), FromSeat(54, 2));
  RetrieveNetCapsule();
  EXPECT_EQ(numLoggedPlayers, 2);
}

}  // namespace

namespace {

// The master's answer and reflection of seat 1's player commands, as the catalogue's master
// column says: acknowledged (or refused) to seat 1's peer, then reflected to every machine; a
// surrender runs without an answer.
TEST_F(PlayerCommandsFromPeers, TheMasterAnswersAndReflectsSeatOnesCommands) {
  using Sent = FakeTransport::SentSummary;
  struct Case {
    const char* what;
    _capsule cap;
    std::vector<Sent> sent;
  };
  const Sent reflected13{13, kNoPeer, 0};
  const Case cases[] = {
      {"surrender: run, no answer, reflected", FromSeat(13, 1), {reflected13}},
      {"negotiation state", FromSeat(40, 1, 2, BUSY_NEG),
       {{CMD_ACK, SeatPeer(1), 40}, {40, kNoPeer, 2}}},
      {"break pact", FromSeat(64, 1, 8, 1, 2), {{CMD_ACK, SeatPeer(1), 64}, {64, kNoPeer, 8}}},
      {"break a pact the rule refuses", FromSeat(64, 1, 4, 1, 2), {{CMD_NAK, SeatPeer(1), 64}}},
      {"backstab", FromSeat(65, 1, 8, 1, 2), {{CMD_ACK, SeatPeer(1), 65}, {65, kNoPeer, 8}}},
      {"pact offer to a human elsewhere: answered first, asked there",
       FromSeat(62, 1, 8, 1, 2), {{CMD_ACK, SeatPeer(1), 62}, {62, kNoPeer, 8}}},
      {"new master ready", FromSeat(53, 1), {{CMD_ACK, SeatPeer(1), 53}, {53, kNoPeer, 0}}},
      {"answer to the new master", FromSeat(54, 1), {{CMD_ACK, SeatPeer(1), 54}, {54, kNoPeer, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNetWorld();
    allowAlliances = 1;
    for (auto& s : negStatus) s = NO_NEG;
    numPlayers = 3;
    FakeTransport fake(true);
    JoinNetGame(0);
    // A pact of technology (8) between seats 1 and 2. The refused break is one made while pacts
    // are switched off, which the rule refuses.
    if (c.cap.capType == 64 && ReadGeneric(c.cap).dItem == 4) allowAlliances = 0;
    MakePact(1, 2, 8);
    const int before = numLoggedPlayers;
    MasterTakes(fake, c.cap);
    const std::vector<Sent> sent = fake.SentSummaries();
    EXPECT_TRUE(sent == c.sent) << sent.size() << " capsules, first code "
                                << (sent.empty() ? -1 : sent[0].code);
    switch (c.cap.capType) {
      case 13: {
        const int controller = player[1].controller;
        EXPECT_EQ(controller, CONTROLLER_EMPTY);
        break;
      }
      case 40: EXPECT_EQ(negStatus[2], BUSY_NEG); break;
      case 53: EXPECT_EQ(newMasterReady, 1); break;
      case 54: EXPECT_EQ(numLoggedPlayers, before + 1); break;
      default: break;
    }
  }
}

}  // namespace

namespace {

// A slave's surrender names its seat, goes to the master without waiting for an answer, and
// takes the seat out on this machine as well.
TEST_F(PlayerCommandsFromPeers, ASlavesSurrenderGoesToTheMasterAndActsHere) {
  plat::UseVirtualClock(true);
  FakeTransport fake(false);
  fake.SetMasterPeer(kMasterPeer);
  JoinNetGame(1);
  SendSurrender(1);
  ASSERT_EQ(fake.sent().size(), 1u);
  EXPECT_EQ(fake.sent()[0].dest, kNoPeer);
  const _capsule sent = fake.SentCapsule(0);
  EXPECT_EQ(sent.capType, CMD_SURRENDER);
  const C_GENERIC g = ReadGeneric(sent);
  const std::vector<int> words{g.dPlayerNum, g.dItem, g.dData1, g.dData2, g.dData3, g.dData4};
  EXPECT_EQ(words, (std::vector<int>{1, 0, 0, 0, 0, 0}));
  const int controller = player[1].controller;
  EXPECT_EQ(controller, CONTROLLER_EMPTY);
}

}  // namespace

namespace {

// A proposer waits while its seat is PROPOSE_NEG. An offer the master refuses is never asked, so
// nobody else will end that wait: the refusal has to.
TEST_F(PlayerCommandsFromPeers, ARefusedOfferEndsTheProposersWait) {
  struct Case {
    const char* what;
    int (*offer)();
  };
  const Case cases[] = {
      // Non-aggression with military is no pact type.
      {"pact", [] { return SendOfferPact(1, 2, 3); }},
      // Credits are not for sale.
      {"sale", [] { return SendOfferSale(&territory[2], &territory[1], 0, 5, 9); }},
      // Nobody holds territory 5: there is no buyer to ask.
      {"sale to nobody's land", [] { return SendOfferSale(&territory[2], &territory[5], 1, 5, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildNetWorld();
    allowAlliances = 1;
    for (auto& s : negStatus) s = NO_NEG;
    negStatus[1] = PROPOSE_NEG;
    EXPECT_EQ(c.offer(), 0);
    EXPECT_NE(negStatus[1], PROPOSE_NEG);
  }
}

}  // namespace

namespace {

// The same for an offer the master refuses to a slave.
TEST_F(PlayerCommandsFromPeers, ASlavesRefusedOfferEndsItsWait) {
  FakeTransport fake(false);
  fake.SetMasterPeer(kMasterPeer);
  JoinNetGame(1);
  for (auto& s : negStatus) s = NO_NEG;
  negStatus[1] = PROPOSE_NEG;
  fake.AwaitSend();
  fake.Refuse(kMasterPeer, 0, 62);
  EXPECT_EQ(SendOfferPact(1, 2, 8), 0);
  EXPECT_EQ(negStatus[1], REJECT_NEG);
  EXPECT_EQ(fake.SentCodes(), (std::vector<int>{62})) << "nothing more goes out";

  // An accepted offer leaves the seat waiting for the buyer's answer.
  negStatus[1] = PROPOSE_NEG;
  fake.AwaitSend();
  fake.Acknowledge(kMasterPeer, 0, 62);
  EXPECT_EQ(SendOfferPact(1, 2, 8), 1);
  EXPECT_EQ(negStatus[1], PROPOSE_NEG);
}

}  // namespace

}  // namespace player_commands_review_test
