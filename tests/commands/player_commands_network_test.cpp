// The player commands between machines, with scripted peers: what a slave sends, what the master
// makes of it, and the negotiation, chat and disconnection paths.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/command_table.h"
#include "commands/executor_hooks.h"
#include "commands/player_hook_recorder.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "platform/clock.h"
#include "support/fake_transport.h"

namespace player_commands_network_test {

using namespace player_hooks;
using Calls = std::vector<std::string>;

constexpr NetPeer kMasterPeer = 0x5000;
constexpr NetPeer kSeat1Peer = 0x5001;

// SetUpThreeSeats in a started network game: seat 0's machine is the master, seat 1 plays at a
// slave; this machine plays seat local.
class PlayerNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpThreeSeats();
    plat::UseVirtualClock(true);
  }
  void TearDown() override {
    ResetExecutorHooks();
    gameHooks = GameHooks{};
  }

  static void JoinAs(int local, FakeTransport& net) {
    netType = 8;
    netGameStarted = 1;
    localHumanPlayer = local;
    gameMaster = 0;
    player[0].controller = local == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_REMOTE_HUMAN;
    player[1].controller = local == 1 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_REMOTE_HUMAN;
    playerRefs[1] = kSeat1Peer;
    if (local != 0) net.SetMasterPeer(kMasterPeer);
  }
};

C_GENERIC Words(const _capsule& cap) { return ReadGeneric(cap); }

std::vector<int> AsVector(const C_GENERIC& g) {
  return {g.dPlayerNum, g.dItem, g.dData1, g.dData2, g.dData3, g.dData4};
}

int32_t Alliance(int p1, int p2) { return PACKED_GET(player[p1].alliance, p2); }

enum class Wait { None, Ack, Reflect };

struct SlaveCase {
  const char* name;
  int code;
  std::function<int()> send;
  std::vector<int> words;  // P, I, D1..D4 as sent
  Wait wait;
  Calls ranOnReflection;  // what this slave ran once the master's reflection arrived
  int idWord = -1;        // the word the master numbers the creation in, -1 none
};

// The identifier the scripted master writes into a creation's reflection.
constexpr uint16_t kMasterFreshId = 0x321;

// Seat 1's machine sends each command to the master with the catalogue's words, waits as its
// row says, and runs it only when the master's reflection arrives.
TEST_F(PlayerNetworkTest, ASlaveSendsTheCatalogueWordsAndRunsTheReflection) {
  const SlaveCase cases[] = {
      {"black resource", 43, [] { return SendBlackResource(&player[1], 4, -5, 2); },
       {1, 4, 0xFFFB, 2, 0, 0}, Wait::Reflect, {"BlackResource(1,4,-5,2)"}},
      {"black unit", 44, [] { return SendBlackUnit(&player[1], 24, 2); }, {1, 24, 2, 0, 0, 0},
       Wait::Reflect, {"BlackUnit(1,24,2)"}, WI_D2},
      {"black tech", 45, [] { return SendBlackTech(&player[1], 47); }, {1, 47, 0, 0, 0, 0},
       Wait::Reflect, {"BlackTech(1,47)"}},
      {"black info", 46, [] { return SendBlackInfo(&player[1], 3); }, {1, 3, 0, 0, 0, 0},
       Wait::Reflect, {"BlackInfo(1,3)"}},
      {"home", 48, [] { return SendSelectHome(1, 2); }, {1, 2, 0, 0, 0, 0}, Wait::Reflect,
       {"SelectHome(1,2)"}},
      {"race and skill", 49, [] { return SendSelectRace(1, 5); }, {1, 5, 3, 0, 0, 0},
       Wait::Reflect, {"SelectRace(1,5)"}},
      {"make pact", 63, [] { return SendMakePact(1, 2, 4); }, {1, 4, 1, 2, 0, 0}, Wait::Reflect,
       {}},
      {"break pact", 64, [] { return SendBreakPact(1, 2, 4); }, {1, 4, 1, 2, 0, 0},
       Wait::Reflect, {}},
      {"backstab", 65, [] { return SendBackstab(2, 1, 8); }, {1, 8, 2, 1, 0, 0}, Wait::Reflect,
       {}},
      {"standard chat", 14, [] { return SendStandardChat(1, 5, 36, 7); }, {1, 5, 36, 7, 0, 0},
       Wait::None, {}},
      {"negotiation state", 40, [] { return SendSetNegStatus(2, ACCEPT_NEG); },
       {1, 2, ACCEPT_NEG, 0, 0, 0}, Wait::None, {}},
      {"sale offer", 41, [] { return SendOfferSale(&territory[2], &territory[3], 3, 70, 200); },
       {1, 3, 2, 3, 70, 200}, Wait::Ack, {}},
      {"pact offer", 62, [] { return SendOfferPact(1, 2, 6); }, {1, 6, 1, 2, 0, 0}, Wait::Ack,
       {}},
      {"new master ready", 53, [] { return SendNewMasterReady(); }, {1, 0, 0, 0, 0, 0},
       Wait::None, {}},
      {"answer to the new master", 54, [] { return SendAnswerNewMaster(); }, {1, 0, 0, 0, 0, 0},
       Wait::None, {}},
      {"hand-over finished", 3, [] { return SendNewMasterFinished(); }, {1, 0, 0, 0, 0, 0},
       Wait::None, {}},
  };
  for (const SlaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpThreeSeats();
    for (auto& s : negStatus) s = NO_NEG;
    chSkillLevel[1] = 3;
    FakeTransport net(false);
    JoinAs(1, net);
    if (c.wait != Wait::None) {
      net.AwaitSend();
      net.Acknowledge(kMasterPeer, 0, c.code);
      if (c.wait == Wait::Reflect) {
        net.ReflectSent(kMasterPeer, [&c](_capsule& cap) {
          if (c.idWord < 0) return;
          C_GENERIC g = ReadGeneric(cap);
          if (c.idWord == WI_D2) g.dData2 = kMasterFreshId;
          WriteGeneric(cap, g);
        });
      }
    }

    EXPECT_EQ(c.send(), 1);

    ASSERT_GE(net.sent().size(), 1u);
    EXPECT_EQ(net.sent()[0].dest, kNoPeer) << "to the master";
    const _capsule sent = net.SentCapsule(0);
    EXPECT_EQ(sent.capType, c.code);
    EXPECT_EQ(AsVector(Words(sent)), c.words);
    EXPECT_EQ(net.sent().size(), 1u) << "nothing else is sent";
    EXPECT_EQ(net.Remaining(), 0u);
    EXPECT_EQ(calls, c.ranOnReflection);
  }
}

TEST_F(PlayerNetworkTest, ASlaveRunsNothingTheMasterRefused) {
  FakeTransport net(false);
  JoinAs(1, net);
  net.AwaitSend();
  net.Refuse(kMasterPeer, 0, 63);
  EXPECT_EQ(SendMakePact(1, 2, 4), 0);
  EXPECT_EQ(Alliance(1, 2), 0);

  net.AwaitSend();
  net.Acknowledge(kMasterPeer, 0, 63);
  net.ReflectSent(kMasterPeer);
  EXPECT_EQ(SendMakePact(1, 2, 4), 1);
  EXPECT_EQ(Alliance(1, 2), 4);
  EXPECT_EQ(Alliance(2, 1), 4);
}

TEST_F(PlayerNetworkTest, TextsTravelInTheTextView) {
  FakeTransport net(false);
  JoinAs(1, net);
  EXPECT_EQ(SendCustomChat(1, 6, "hello there"), 1);
  EXPECT_EQ(SendMyName(1, "Ann"), 1);
  ASSERT_EQ(net.sent().size(), 2u);
  const _capsule chat = net.SentCapsule(0);
  const _capsule name = net.SentCapsule(1);
  EXPECT_EQ(chat.capType, 15);
  EXPECT_EQ(name.capType, 76);
  const C_TEXTDATA chatText = ReadTextData(chat);
  const C_TEXTDATA nameText = ReadTextData(name);
  EXPECT_EQ(chatText.dPlayerNum, 1);
  EXPECT_EQ(chatText.dData, 6);
  EXPECT_STREQ(chatText.text, "hello there");
  EXPECT_EQ(nameText.dData, 0);
  EXPECT_STREQ(nameText.text, "Ann");

  // The master takes both from seat 1's peer, acknowledges and reflects them.
  SetUpThreeSeats();
  FakeTransport master(true);
  JoinAs(0, master);
  master.QueueCapsule(kSeat1Peer, chat);
  master.QueueCapsule(kSeat1Peer, name);
  EXPECT_EQ(RetrieveNetCapsule(), 1);
  EXPECT_EQ(RetrieveNetCapsule(), 1);
  EXPECT_EQ(calls, (Calls{"LogAIChat(1,6,-2,\"hello there\",0,0,0)"}));
  EXPECT_STREQ(player[1].szPlayerName, "Ann");
  EXPECT_EQ(master.SentCodes(), (std::vector<int>{CMD_ACK, 15, CMD_ACK, 76}));
}

struct MasterCase {
  const char* name;
  int code;
  std::vector<int> words;  // as seat 1's machine sent them
  Calls ran;
  int idWord = -1;  // the word the master numbers the creation in, -1 none
};

// The master takes seat 1's command from seat 1's peer, runs it with the decoded arguments,
// acknowledges it to that peer and reflects it to every machine.
TEST_F(PlayerNetworkTest, TheMasterDecodesASlavesCommand) {
  const MasterCase cases[] = {
      {"black resource", 43, {1, 4, 0xFFFB, 2, 0, 0}, {"BlackResource(1,4,-5,2)"}},
      {"black unit", 44, {1, 24, 2, 0, 0, 0}, {"BlackUnit(1,24,2)"}, WI_D2},
      {"black tech", 45, {1, 47, 0, 0, 0, 0}, {"BlackTech(1,47)"}},
      {"black info", 46, {1, 3, 0, 0, 0, 0}, {"BlackInfo(1,3)"}},
      {"home", 48, {1, 2, 0, 0, 0, 0}, {"SelectHome(1,2)"}},
      {"race", 49, {1, 5, 3, 0, 0, 0}, {"SelectRace(1,5)"}},
      {"standard chat of a human", 14, {1, 5, 36, 7, 0, 0}, {"LogAIChat(1,5,36,7,0,0,0)"}},
      {"make pact", 63, {1, 4, 1, 2, 0, 0}, {}},
  };
  for (const MasterCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpThreeSeats();
    FakeTransport net(true);
    JoinAs(0, net);
    net.QueueGeneric(kSeat1Peer, false, c.code,
                     C_GENERIC{static_cast<uint16_t>(c.words[0]), static_cast<uint16_t>(c.words[1]),
                               static_cast<uint16_t>(c.words[2]), static_cast<uint16_t>(c.words[3]),
                               static_cast<uint16_t>(c.words[4]),
                               static_cast<uint16_t>(c.words[5])});
    EXPECT_EQ(RetrieveNetCapsule(), 1);

    EXPECT_EQ(calls, c.ran);
    ASSERT_EQ(net.SentCodes(), (std::vector<int>{CMD_ACK, c.code}));
    EXPECT_EQ(net.sent()[0].dest, kSeat1Peer);
    EXPECT_EQ(Words(net.SentCapsule(0)).dItem, c.code);
    EXPECT_EQ(net.sent()[1].dest, kNoPeer) << "reflected to every machine";
    std::vector<int> reflected = c.words;
    if (c.idWord >= 0) {
      // The master numbered the creation with the identifier it handed out last.
      reflected[static_cast<size_t>(c.idWord)] = static_cast<int>(curGlobalID & 0xFFFF);
      EXPECT_NE(reflected[static_cast<size_t>(c.idWord)], 0);
    }
    EXPECT_EQ(AsVector(Words(net.SentCapsule(1))), reflected);
  }
  // The race came with skill 3, but no race screen runs: the skill changes only with the race.
  EXPECT_EQ(chSkillLevel[1], 0);
  EXPECT_EQ(Alliance(1, 2), 4);
}

// --- negotiation -----------------------------------------------------------------------------------

std::vector<std::vector<int>> StatusesSent(const FakeTransport& net) {
  std::vector<std::vector<int>> statuses;
  for (std::size_t i = 0; i < net.sent().size(); ++i) {
    const _capsule cap = net.SentCapsule(i);
    if (cap.capType != 40) continue;
    const C_GENERIC g = Words(cap);
    statuses.push_back({g.dItem, g.dData1});
  }
  return statuses;
}

TEST_F(PlayerNetworkTest, AnOfferToANegotiatingSeatMakesTheOffererBusyEverywhere) {
  for (const int local : {0, 1}) {
    SCOPED_TRACE(local == 0 ? "from the master" : "from a slave");
    SetUpThreeSeats();
    FakeTransport net(local == 0);
    JoinAs(local, net);
    for (auto& s : negStatus) s = NO_NEG;
    negStatus[local] = PROPOSE_NEG;
    negStatus[2] = PROPOSE_NEG;  // the computer is answering someone else

    EXPECT_EQ(SendOfferSale(&territory[local + 1], &territory[3], 2, 10, 9), 0);
    EXPECT_EQ(SendOfferPact(local, 2, 1), 0);

    EXPECT_EQ(net.SentCodes(), (std::vector<int>{40, 40})) << "no offer went out";
    EXPECT_EQ(StatusesSent(net), (std::vector<std::vector<int>>{{local, BUSY_NEG},
                                                                {local, BUSY_NEG}}));
    EXPECT_EQ(negStatus[local], BUSY_NEG);
    EXPECT_TRUE(calls.empty()) << "nobody was asked";
  }
}

TEST_F(PlayerNetworkTest, TheBuyersMachineSendsTheAnswerThenFreesTheBuyer) {
  struct Case {
    const char* name;
    int local;
    bool pact;
    int answer;
    Calls asked;
    std::vector<int> codes;  // sent by this machine
  };
  // Seat 0 (the master) offers to seat 1, a human at a slave; seat 1 offers to seat 2, a
  // computer, which the master answers for.
  const Case cases[] = {
      {"a human buyer accepts a sale", 1, false, 1, {"SellToPlayer(1,2,3,70,200)"}, {40, 40, 40}},
      {"a human buyer rejects a pact", 1, true, 0, {"RunPactOfferDialog(6,2)"}, {40, 40, 40}},
      {"a computer buyer accepts a pact", 0, true, 1, {"AskAIForPact(1,2,6)"},
       {CMD_ACK, 40, 40, 40, 62}},
      {"a computer buyer rejects a sale", 0, false, 0, {"SellToAI(2,3,3,70,200)"},
       {CMD_ACK, 40, 40, 40, 41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpThreeSeats();
    hookAnswer = c.answer;
    FakeTransport net(c.local == 0);
    JoinAs(c.local, net);
    for (auto& s : negStatus) s = NO_NEG;
    const int seller = c.local == 1 ? 0 : 1;
    const int buyer = c.local == 1 ? 1 : 2;
    negStatus[seller] = PROPOSE_NEG;
    const int code = c.pact ? 62 : 41;
    const C_GENERIC offer =
        c.pact ? C_GENERIC{static_cast<uint16_t>(seller), 6, static_cast<uint16_t>(seller),
                           static_cast<uint16_t>(buyer), 0, 0}
               : C_GENERIC{static_cast<uint16_t>(seller), 3, static_cast<uint16_t>(seller + 1),
                           static_cast<uint16_t>(buyer + 1), 70, 200};
    // On the slave the offer arrives as the master's reflection; the master takes it from seat 1.
    net.QueueGeneric(c.local == 1 ? kMasterPeer : kSeat1Peer, c.local == 1, code, offer);
    EXPECT_EQ(RetrieveNetCapsule(), 1);

    EXPECT_EQ(calls, c.asked);
    EXPECT_EQ(net.SentCodes(), c.codes);
    const int answer = c.answer ? ACCEPT_NEG : REJECT_NEG;
    EXPECT_EQ(StatusesSent(net), (std::vector<std::vector<int>>{
                                     {buyer, PROPOSE_NEG}, {seller, answer}, {buyer, NO_NEG}}));
    EXPECT_EQ(negStatus[seller], answer);
    EXPECT_EQ(negStatus[buyer], NO_NEG);
  }
}

// --- chat, special events, disconnection ---------------------------------------------------------

TEST_F(PlayerNetworkTest, AComputersChatIsReflectedButNotQueuedAgainOnTheMaster) {
  FakeTransport net(true);
  JoinAs(0, net);
  EXPECT_EQ(SendStandardChat(2, 3, 31, 1), 1);
  EXPECT_EQ(SendAISpecialEvent(2, 3, 10, 5, 6), 1);
  EXPECT_EQ(net.SentCodes(), (std::vector<int>{14, 16}));
  EXPECT_EQ(AsVector(Words(net.SentCapsule(0))), (std::vector<int>{2, 3, 31, 1, 0, 0}));
  EXPECT_EQ(AsVector(Words(net.SentCapsule(1))), (std::vector<int>{2, 0x030A, 5, 6, 0, 0}));
  EXPECT_EQ(cmdAckState, CMD_ACK_ACCEPTED);
  EXPECT_TRUE(calls.empty());

  // A slave queues both when the reflections arrive.
  SetUpThreeSeats();
  FakeTransport slave(false);
  JoinAs(1, slave);
  slave.QueueCapsule(kMasterPeer, net.SentCapsule(0));
  slave.QueueCapsule(kMasterPeer, net.SentCapsule(1));
  EXPECT_EQ(RetrieveNetCapsule(), 1);
  EXPECT_EQ(RetrieveNetCapsule(), 1);
  EXPECT_EQ(calls, (Calls{"LogAIChat(2,3,31,1,0,0,0)", "LogAIChat(2,3,-1,10,5,6,0)"}));
}

// A local seat that a computer plays is no human of this machine: the master's computer player
// speaks for it, so its lines arrive like any other computer's and are queued here.
TEST_F(PlayerNetworkTest, ASlaveQueuesTheLinesOfItsSeatWhenAComputerPlaysIt) {
  // The master's computer player speaks for seat 1.
  FakeTransport master(true);
  JoinAs(0, master);
  player[1].controller = CONTROLLER_FIRST_COMPUTER;
  EXPECT_EQ(SendStandardChat(1, 5, 31, 2), 1);
  EXPECT_EQ(SendCustomChat(1, 5, "hello"), 1);
  ASSERT_EQ(master.SentCodes(), (std::vector<int>{14, 15}));

  for (const bool computer : {true, false}) {
    SCOPED_TRACE(computer ? "seat 1 played by a computer" : "seat 1 played by its human");
    SetUpThreeSeats();
    FakeTransport slave(false);
    JoinAs(1, slave);
    if (computer) player[1].controller = CONTROLLER_FIRST_COMPUTER;
    slave.QueueCapsule(kMasterPeer, master.SentCapsule(0));
    slave.QueueCapsule(kMasterPeer, master.SentCapsule(1));
    EXPECT_EQ(RetrieveNetCapsule(), 1);
    EXPECT_EQ(RetrieveNetCapsule(), 1);
    // A human's own lines are in its ring already; a computer's come only from the master.
    EXPECT_EQ(calls, computer ? (Calls{"LogAIChat(1,5,31,2,0,0,0)",
                                       "LogAIChat(1,5,-2,\"hello\",0,0,0)"})
                              : Calls{});
  }
}

TEST_F(PlayerNetworkTest, ALostSessionSurrendersTheMastersSeat) {
  std::vector<std::string> boxes;
  gameHooks.userMessage = [&](const char* title, const char* text, int style, int) {
    boxes.push_back(std::string(title) + "|" + text + "|" + std::to_string(style));
    return 1;
  };
  FakeTransport net(false);
  JoinAs(1, net);
  net.QueueGeneric(kMasterPeer, true, 2, C_GENERIC{0, 0, 5, 0, 0, 0});
  EXPECT_EQ(RetrieveNetCapsule(), 1);

  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "Player Disconnected|Session #5 disconnected.|4");
  ASSERT_FALSE(net.sent().empty());
  const _capsule surrender = net.SentCapsule(0);
  EXPECT_EQ(surrender.capType, CMD_SURRENDER);
  EXPECT_EQ(Words(surrender).dPlayerNum, 0) << "the master's seat";
  const int masterSeat = player[0].controller;
  EXPECT_EQ(masterSeat, CONTROLLER_EMPTY) << "and it surrenders here too";

  // The master never hears of its own lost session.
  boxes.clear();
  SetUpThreeSeats();
  FakeTransport master(true);
  JoinAs(0, master);
  _capsule lost{};
  WriteGeneric(lost, C_GENERIC{0, 0, 5, 0, 0, 0});
  lost.capType = 2;
  EXPECT_EQ(NetError(&lost), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(master.sent().empty());
}

}  // namespace player_commands_network_test
