/*
 * Feeds network capsules to the player-command handlers, and calls the matching Send functions
 * directly, on a small world with three seats. Most tests replace the executor hooks with
 * recorders, so a test compares the text lines gathered in calls with those it expects, along with
 * the negotiation, pact and seat state the command left behind. The same capsule is often run
 * under different local seats, since what a handler does depends on whether this machine is the
 * master, the addressed seat or a bystander. Hooks, calls and game state are globals, so each test
 * starts from SetUp, and loops reset whatever the previous case left.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "commands/network_services.h"
#include "commands/player_hook_recorder.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "platform/clock.h"
#include "support/fixture_world.h"

namespace player_commands_test {

using namespace player_hooks;

// Looks up the handler by the capsule's code and runs it at once, with no transport between. The
// capsule is taken by value, so a handler that writes into it changes this copy and not the
// test's. A missing handler is recorded as a failure and gives 0, which keeps the null pointer
// from being called.
int RunNet(_capsule cap) {
  const auto run = CommandHandler(cap.capType);
  EXPECT_NE(run, nullptr) << "code " << static_cast<int>(cap.capType);
  return run != nullptr ? run(&cap) : 0;
}

// The three seats of SetUpThreeSeats, without a network game unless a test starts one.
class PlayerCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpThreeSeats(); }
  // The hooks are globals and some tests install lambdas that refer to their own local variables.
  // Both sets are put back here so that no later test calls into a finished one.
  void TearDown() override {
    ResetExecutorHooks();
    gameHooks = GameHooks{};
  }

  // A started network game; this machine plays seat local.
  static void StartNetworkGame(int local) {
    // The master is fixed at seat 0, so local 0 makes this machine the master and 1 or 2 makes it
    // a slave. Seat controllers stay as SetUpThreeSeats left them: with local 1, seat 1 is still
    // marked as a remote human, and localHumanPlayer alone says that it plays here.
    netType = 8;
    netGameStarted = 1;
    localHumanPlayer = local;
    gameMaster = 0;
  }
};

using Calls = std::vector<std::string>;

// --- decoding ------------------------------------------------------------------------------------

TEST_F(PlayerCommandsTest, NetFunctionsDecodeTheirWordsIntoTheExecutorsArguments) {
  struct Case {
    const char* name;
    _capsule cap;
    Calls expected;
  };
  // Capsule words are 16 bits wide and unsigned, so a negative amount travels as its two's
  // complement: 0xFFFB is 65531, which the handler must read as 65531 - 65536 = -5. The 300 in the
  // purchase shows that the amount is not cut to a byte.
  const Case cases[] = {
      {"black resource, a sale is negative", Generic(43, 1, 4, 0xFFFB, 2), {"BlackResource(1,4,-5,2)"}},
      {"black resource, a purchase", Generic(43, 0, 10, 300, 1), {"BlackResource(0,10,300,1)"}},
      {"black unit", Generic(44, 2, 24, 3), {"BlackUnit(2,24,3)"}},
      {"black tech", Generic(45, 1, 47), {"BlackTech(1,47)"}},
      {"black info", Generic(46, 0, 4), {"BlackInfo(0,4)"}},
      {"home", Generic(48, 2, 3), {"SelectHome(2,3)"}},
      {"race", Generic(49, 1, 6, 4), {"SelectRace(1,6)"}},
      {"standard chat from another human", Generic(14, 1, 0x05, 36, 7),
       {"LogAIChat(1,5,36,7,0,0,0)"}},
      {"custom chat from another human", Text(15, 1, 0x7F, "hello"),
       {"LogAIChat(1,127,-2,\"hello\",0,0,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder appends to one shared list, so lines from the previous case would otherwise be
    // compared again.
    calls.clear();
    RunNet(c.cap);
    EXPECT_EQ(calls, c.expected);
  }
  EXPECT_EQ(chSkillLevel[1], 0) << "the race carries the seat's skill, taken only while the seat chooses its race";
}

TEST_F(PlayerCommandsTest, ReceivedTextsAreBoundedAndNeverFormats) {
  // A chat line of 60 characters with no end of its own, and format directives in it.
  const std::string chat = "%s%n%x" + std::string(54, 'c');
  StartNetworkGame(0);
  RunNet(Text(15, 1, 2, chat));
  ASSERT_EQ(calls.size(), 1u);
  // The six characters of directives and 54 letters fill all 60 text bytes. The last byte gives
  // way to the terminator, so 59 characters arrive, with the directives still as plain text.
  EXPECT_EQ(calls[0], "LogAIChat(1,2,-2,\"" + chat.substr(0, 59) + "\",0,0,0)");

  // A name keeps 31 characters and its end, and nothing of a longer name.
  std::memset(player[1].szPlayerName, 'x', PLAYER_NAME_SIZE);
  // The field was filled with x beforehand, so a missing terminator or an untouched byte would
  // show up in the comparisons below.
  RunNet(Text(76, 1, 0, std::string(60, 'N')));
  EXPECT_EQ(std::string(player[1].szPlayerName), std::string(31, 'N'));
  RunNet(Text(76, 1, 0, "Ann"));
  // Built with an explicit length so that the bytes behind the terminator are compared too: after
  // "Ann" the rest of the 31 N's must have been overwritten with zeros.
  const std::string name(player[1].szPlayerName, PLAYER_NAME_SIZE);
  EXPECT_EQ(name, "Ann" + std::string(PLAYER_NAME_SIZE - 3, '\0'));
}

// --- chat and special events ---------------------------------------------------------------------

// Each machine queues a line once: the sender's ring has it already, and on the master the
// computer players queued their own.
TEST_F(PlayerCommandsTest, ChatIsQueuedOnlyWhereItIsNotAlreadyQueued) {
  struct Case {
    const char* name;
    int local;  // this machine's seat; seat 0 is the master
    int from;
    bool logged;
  };
  const Case cases[] = {
      {"master, a slave's human", 0, 1, true},
      {"master, its own line", 0, 0, false},
      {"master, a computer", 0, 2, false},
      {"slave, the master's human", 1, 0, true},
      {"slave, a computer", 1, 2, true},
      {"slave, its own line", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartNetworkGame(c.local);
    calls.clear();
    EXPECT_EQ(RunNet(Generic(14, c.from, 1, 3, 4)), 1);
    EXPECT_EQ(RunNet(Text(15, c.from, 1, "hi")), 1);
    // Two capsules were run, one standard and one custom line, so a case logs both or neither. The
    // handlers return 1 either way: a line left out as already queued still counts as handled.
    EXPECT_EQ(calls.size(), c.logged ? 2u : 0u);
  }
}

TEST_F(PlayerCommandsTest, SpecialEventsAreLoggedOnlyOnSlaves) {
  // The item word packs two values: 0x030A holds 3 in its high byte and 10 in its low byte. They
  // come out as the second and fourth arguments of LogAIChat, with -1 as the type between them.
  const _capsule event = Generic(16, 2, (0x03 << 8) | 10, 5, 6);
  RunNet(event);  // no network game
  StartNetworkGame(0);
  RunNet(event);
  EXPECT_TRUE(calls.empty());

  StartNetworkGame(1);
  RunNet(event);
  EXPECT_EQ(calls, (Calls{"LogAIChat(2,3,-1,10,5,6,0)"}));
}

// --- negotiation ---------------------------------------------------------------------------------

struct OfferCase {
  // One offer and its outcome, used for both pacts and sales. The asked field says whether a hook
  // must be called on this machine; if not, answer has no effect and the buyer's state must stay
  // as it was.
  const char* name;
  int local;         // this machine's seat
  int buyer;         // 0 local human, 1 remote human, 2 computer
  NEG_STATUS before;  // the buyer's state when the offer arrives
  int answer;        // what the asked side answers
  bool asked;
  NEG_STATUS seller;  // the seller's state afterwards
};

// A buyer that is already negotiating is turned away before anyone is asked, so the last two rows
// give answer 1 and still expect no call. PROPOSE_NEG as the result means that the seller goes on
// waiting, because the answer has to come from another machine.
const OfferCase kOfferCases[] = {
    {"the buyer's own machine accepts", 0, 0, NO_NEG, 1, true, ACCEPT_NEG},
    {"the buyer's own machine rejects", 1, 1, NO_NEG, 0, true, REJECT_NEG},
    {"the master accepts for a computer", 0, 2, NO_NEG, 1, true, ACCEPT_NEG},
    {"the master rejects for a computer", 0, 2, NO_NEG, 0, true, REJECT_NEG},
    {"a slave does not answer for a computer", 1, 2, NO_NEG, 1, false, PROPOSE_NEG},
    {"another human's machine does nothing", 0, 1, NO_NEG, 1, false, PROPOSE_NEG},
    {"a negotiating buyer makes the seller busy", 0, 2, PROPOSE_NEG, 1, false, BUSY_NEG},
    {"a busy buyer makes the seller busy", 1, 1, BUSY_NEG, 1, false, BUSY_NEG},
};

// The seller: the seat after the buyer.
int SellerOf(int buyer) { return (buyer + 1) % 3; }

TEST_F(PlayerCommandsTest, AnOfferIsAnsweredOnTheBuyersMachine) {
  for (const bool pact : {false, true}) {
    for (const OfferCase& c : kOfferCases) {
      SCOPED_TRACE(std::string(pact ? "pact: " : "sale: ") + c.name);
      StartNetworkGame(c.local);
      // Buyers 0, 1 and 2 get sellers 1, 2 and 0, so the two always differ and the state writes
      // below do not overwrite each other.
      const int seller = SellerOf(c.buyer);
      // A state left by the previous row could make the next buyer look busy, so all seats are
      // cleared before the two under test are set.
      for (auto& s : negStatus) s = NO_NEG;
      negStatus[seller] = PROPOSE_NEG;
      negStatus[c.buyer] = c.before;
      hookAnswer = c.answer;
      calls.clear();

      // A pact offer carries the pact mask in the item word and then both seats. A sale carries
      // the commodity there, followed by the two territories, the amount and the price; seat p
      // owns territory p + 1, hence the added ones.
      const _capsule offer = pact ? Generic(62, seller, 6, seller, c.buyer)
                                  : Generic(41, seller, 3, seller + 1, c.buyer + 1, 70, 255);
      EXPECT_EQ(RunNet(offer), 1);

      EXPECT_EQ(negStatus[seller], c.seller);
      // Once asked, the buyer is free again whether it accepted or rejected; the outcome is kept
      // in the seller's state alone.
      EXPECT_EQ(negStatus[c.buyer], c.asked ? NO_NEG : c.before);
      Calls expected;
      if (c.asked) {
        char line[80];
        if (pact && c.buyer == 2) {
          std::snprintf(line, sizeof line, "AskAIForPact(%d,2,6)", seller);
        } else if (pact) {
          // The dialog is given the seller's race, not its seat: for buyer 0 the seller is seat 1
          // with race 3, so the line reads RunPactOfferDialog(6,3).
          std::snprintf(line, sizeof line, "RunPactOfferDialog(6,%d)", player[seller].race);
        } else {
          std::snprintf(line, sizeof line, "%s(%d,%d,3,70,255)",
                        c.buyer == 2 ? "SellToAI" : "SellToPlayer", seller + 1, c.buyer + 1);
        }
        expected.emplace_back(line);
      }
      EXPECT_EQ(calls, expected);
    }
  }
}

TEST_F(PlayerCommandsTest, TheBuyerIsBusyWhileItDecides) {
  NEG_STATUS whileAsked = NO_NEG;
  // The hook below captures nothing, so it reaches the local variable through this static pointer.
  static NEG_STATUS* seen;
  seen = &whileAsked;
  executorHooks.sellToPlayer = [](tagTer*, tagTer* to, int, int, int) {
    *seen = negStatus[to->owner];
    return 1;
  };
  negStatus[1] = PROPOSE_NEG;
  RunNet(Generic(41, 1, 3, 2, 1, 5, 10));
  // The state was read from inside the hook, while the question was open. It has to be set before
  // asking, because that is what turns away a second offer arriving during the decision.
  EXPECT_EQ(whileAsked, PROPOSE_NEG);
  EXPECT_EQ(negStatus[0], NO_NEG);
  EXPECT_EQ(negStatus[1], ACCEPT_NEG);
}

TEST_F(PlayerCommandsTest, AnOfferTheSaleCannotCarryIsRefused) {
  // The seller proposes as the trade screen does, then offers.
  const std::pair<int, int> offers[] = {{10, -1}, {10, 256}, {10, 0x10000}, {-1, 9}, {0x10000, 9}};
  for (const auto& [amount, price] : offers) {
    SCOPED_TRACE(std::to_string(amount) + " at " + std::to_string(price));
    calls.clear();
    // Territory 1 belongs to seat 0 and territory 3 to seat 2, so seat 0 is the seller and seat 2
    // the buyer. The state is set anew for each pair because a refusal leaves REJECT_NEG behind.
    negStatus[0] = PROPOSE_NEG;
    negStatus[2] = NO_NEG;
    EXPECT_EQ(SendOfferSale(&territory[1], &territory[3], 2, amount, price), 0);
    EXPECT_TRUE(calls.empty()) << "nobody was asked";
    EXPECT_EQ(negStatus[0], REJECT_NEG) << "the seller does not wait for an answer";
    EXPECT_EQ(negStatus[2], NO_NEG);
  }
  // Nor a black-market deal whose amount a signed word cannot carry.
  calls.clear();
  // Each amount is one step outside the signed 16-bit range: 0x8000 is 32768 against a limit of
  // 32767, and -0x8001 is -32769 against -32768.
  EXPECT_EQ(SendBlackResource(&player[0], 1, 0x8000, 1), 0);
  EXPECT_EQ(SendBlackResource(&player[0], 1, -0x8001, 1), 0);
  EXPECT_TRUE(calls.empty());

  // A forged offer with such a price is rejected without asking.
  negStatus[1] = PROPOSE_NEG;
  RunNet(Generic(41, 1, 3, 2, 1, 5, 256));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(negStatus[1], REJECT_NEG);

  hookAnswer = 1;
  negStatus[0] = PROPOSE_NEG;
  // The largest values a sale can carry, 65535 at 255, must arrive unchanged. With no network game
  // the buyer answers inside this call, so the result can be checked right after it.
  EXPECT_EQ(SendOfferSale(&territory[1], &territory[3], 2, 0xFFFF, 255), 1);
  EXPECT_EQ(calls, (Calls{"SellToAI(1,3,2,65535,255)"}));
  EXPECT_EQ(negStatus[0], ACCEPT_NEG);
}

TEST_F(PlayerCommandsTest, OffersWithoutANetworkGameAreAnsweredAtOnce) {
  hookAnswer = 1;
  negStatus[0] = PROPOSE_NEG;
  EXPECT_EQ(SendOfferPact(0, 2, 1), 1);
  EXPECT_EQ(calls, (Calls{"AskAIForPact(0,2,1)"}));
  EXPECT_EQ(negStatus[0], ACCEPT_NEG);
  EXPECT_EQ(negStatus[2], NO_NEG);

  // An offer to a seat that is negotiating asks nobody.
  calls.clear();
  // The first offer left the seller at ACCEPT_NEG, so it has to propose again before the next one.
  negStatus[0] = PROPOSE_NEG;
  negStatus[2] = PROPOSE_NEG;
  EXPECT_EQ(SendOfferPact(0, 2, 1), 0);
  EXPECT_EQ(SendOfferSale(&territory[1], &territory[3], 2, 10, 9), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(negStatus[0], BUSY_NEG);
  EXPECT_EQ(negStatus[2], PROPOSE_NEG);
}

TEST_F(PlayerCommandsTest, NegotiationStatusIsSetOnceByItsIssuer) {
  // The issuing machine set it before it sent; the others take it from the capsule.
  negStatus[2] = NO_NEG;
  // The first word names the issuer. Seat 0 plays on this machine, so its own capsule is ignored
  // here, while the same capsule from seat 1 is applied.
  RunNet(Generic(40, 0, 2, ACCEPT_NEG));
  EXPECT_EQ(negStatus[2], NO_NEG);
  RunNet(Generic(40, 1, 2, ACCEPT_NEG));
  EXPECT_EQ(negStatus[2], ACCEPT_NEG);

  EXPECT_EQ(SendSetNegStatus(1, BUSY_NEG), 1);
  EXPECT_EQ(negStatus[1], BUSY_NEG);
}

// --- pacts ---------------------------------------------------------------------------------------

int32_t Alliance(int p1, int p2) { return PACKED_GET(player[p1].alliance, p2); }
// The pact as the other players see it, stored apart from the real one. The two differ after a
// backstab, which clears the real entry and leaves this one.
int32_t PublicAlliance(int p1, int p2) { return PACKED_GET(player[p1].pubAlliance, p2); }

TEST_F(PlayerCommandsTest, PactCommandsWithoutANetworkGameRunAtOnce) {
  EXPECT_EQ(SendMakePact(1, 2, 4), 1);
  EXPECT_EQ(Alliance(1, 2), 4);
  EXPECT_EQ(Alliance(2, 1), 4);

  // Clears the pact of mask 4 made above in the real table, while the public table still shows 4.
  EXPECT_EQ(SendBackstab(1, 2, 4), 1);
  EXPECT_EQ(Alliance(1, 2), 0);
  EXPECT_EQ(PublicAlliance(1, 2), 4) << "a backstab stays hidden";

  EXPECT_EQ(SendMakePact(0, 1, 8), 1);
  EXPECT_EQ(SendBreakPact(0, 1, 8), 1);
  EXPECT_EQ(Alliance(0, 1), 0);
  EXPECT_EQ(Alliance(1, 0), 0);

  // The rule refuses when pacts are switched off; nothing changes.
  allowAlliances = 0;
  EXPECT_EQ(SendMakePact(0, 1, 8), 0);
  EXPECT_EQ(Alliance(0, 1), 0);
}

TEST_F(PlayerCommandsTest, ABrokenPactReachesItsVictim) {
  std::vector<std::string> boxes;
  gameHooks.userMessage = [&](const char* title, const char* text, int style, int art) {
    boxes.push_back(std::string(title) + "|" + text + "|" + std::to_string(style) + "|" +
                    std::to_string(art));
    return 1;
  };
  struct Case {
    const char* name;
    int local;
    int breaker;
    int victim;
    std::vector<std::string> boxes;
    Calls calls;
  };
  // Builds the expected message box as title, text, style and art, joined as the hook above joins
  // them. The argument is the breaker's race, which is its seat plus 2: breaker 1 gives race 3.
  const auto box = [](int race) {
    return "Pact Broken|The " + std::string(raceNames[race]) +
           " have broken their Technology pact with you|4|20";
  };
  // A computer victim reacts on the master alone, so that one machine decides for it. A human
  // victim is told on its own machine, with a box and then a film; the name PickVideo returns is
  // the one handed to the dialog.
  const Case cases[] = {
      {"a computer victim, on the master", 0, 1, 2, {}, {"RespondToBrokenPact(2,1,8,0)"}},
      {"a computer victim, on a slave", 1, 0, 2, {}, {}},
      {"this machine's seat", 0, 1, 0, {box(3)},
       {"PickVideo(3,20,-1)", "RunHeadScreenDialog(FILM,null)"}},
      {"this slave's seat", 1, 0, 1, {box(2)},
       {"PickVideo(2,20,-1)", "RunHeadScreenDialog(FILM,null)"}},
      {"another machine's seat", 0, 2, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartNetworkGame(c.local);
    calls.clear();
    boxes.clear();
    // Each case breaks the pact, so it has to be made again first. A failure stops the test here,
    // since without a pact there would be nothing to break.
    ASSERT_EQ(MakePact(c.breaker, c.victim, 8), 1);
    EXPECT_EQ(RunNet(Generic(64, c.breaker, 8, c.breaker, c.victim)), 1);
    EXPECT_EQ(Alliance(c.breaker, c.victim), 0);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(calls, c.calls);
  }

  // A pact the rule cannot break tells nobody.
  allowAlliances = 0;
  calls.clear();
  EXPECT_EQ(RunNet(Generic(64, 1, 8, 1, 0)), 0);
  // No clearing of boxes is needed before this check, because the last case above expects it
  // empty.
  EXPECT_TRUE(boxes.empty() && calls.empty());
}

// --- the rest ------------------------------------------------------------------------------------

TEST_F(PlayerCommandsTest, HandOverMessagesRaiseTheirFlags) {
  newMasterReady = 0;
  newMasterFinished = 0;
  numLoggedPlayers = 1;
  RunNet(Generic(53, 1, 0));
  RunNet(Generic(3, 1, 0));
  EXPECT_EQ(newMasterReady, 1);
  EXPECT_EQ(newMasterFinished, 1);

  // Only the master counts the answers.
  RunNet(Generic(54, 1, 0));
  // Seat 2 is not the master, so the second answer must leave the count alone: the first raised it
  // from 1 to 2, and 2 is what remains.
  StartNetworkGame(2);
  RunNet(Generic(54, 1, 0));
  EXPECT_EQ(numLoggedPlayers, 2);
}

TEST_F(PlayerCommandsTest, AReceivedSurrenderTakesTheSeatOutOnlyInANetworkGame) {
  // Replaces the message hook with one that simply returns 1, so a message raised by the surrender
  // needs nobody to answer it.
  gameHooks.userMessage = [](const char*, const char*, int, int) { return 1; };
  const auto seat2 = [] {
    const int controller = player[2].controller;
    const int owner = territory[3].owner;
    return std::vector<int>{controller, owner};
  };
  RunNet(Generic(13, 2, 0));
  EXPECT_EQ(seat2(), (std::vector<int>{CONTROLLER_FIRST_COMPUTER, 2}));
  StartNetworkGame(1);
  RunNet(Generic(13, 2, 0));
  // The seat is emptied and its territory has no owner, shown as -1; the earlier run without a
  // network game left both as they were.
  EXPECT_EQ(seat2(), (std::vector<int>{CONTROLLER_EMPTY, -1}));
}

TEST_F(PlayerCommandsTest, SelectionsWithoutANetworkGameRunAtOnce) {
  EXPECT_EQ(SendSelectRace(1, 5), 1);
  EXPECT_EQ(SendSelectHome(1, 4), 1);
  EXPECT_EQ(SendBlackTech(&player[2], 7), 1);
  EXPECT_EQ(calls, (Calls{"SelectRace(1,5)", "SelectHome(1,4)", "BlackTech(2,7)"}));
  // Chat and names travel only in a network game: LogAIChat has queued the line here.
  EXPECT_EQ(SendStandardChat(0, 2, 1, 1), 0);
  EXPECT_EQ(SendMyName(0, "Ann"), 0);
  // Still the three selections from above, so neither refused call reached a hook.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(PlayerCommandsTest, DefaultHooksRecordSelectionsAndLetTheComputerAnswerOffers) {
  // Removes the recorders installed by SetUp, so the default executors run and the checks below
  // look at game state instead of calls.
  ResetExecutorHooks();
  const auto seat1 = [] {
    const int race = player[1].race;
    const int home = player[1].homeTerritory;
    const int owner = territory[4].owner;
    return std::vector<int>{race, home, owner};
  };
  // The race screen's executor takes a race only from the seat whose turn it is on the running
  // screen: with no screen up the seat keeps the race it has.
  const int race = player[1].race;
  SendSelectRace(1, 6);
  SendSelectHome(1, 4);
  EXPECT_EQ(seat1(), (std::vector<int>{race, 4, 1}));
  // Out-of-range choices change nothing.
  SendSelectRace(1, 7);
  // The first number past the last territory, the nearest value that must be refused.
  SendSelectHome(1, LastTerritoryNumber() + 1);
  EXPECT_EQ(seat1(), (std::vector<int>{race, 4, 1}));

  // The computer at seat 2 answers for itself: it turns down a seat it dislikes.
  feelingsTowards[2][0] = -10;
  // Seat 2's feeling towards seat 0 was made negative above, and the offer is answered within the
  // send, so the rejection shows in the seller's state at once.
  negStatus[0] = PROPOSE_NEG;
  SendOfferPact(0, 2, 1);
  EXPECT_EQ(negStatus[0], REJECT_NEG);
  feelingsTowards[2][0] = 0;
  const int32_t credits = PACKED_GET(player[1].materials, 0);
  EXPECT_EQ(SendBlackResource(&player[1], 1, 5, 2), 0);
  const int32_t after = PACKED_GET(player[1].materials, 0);
  // The default executor reports 0 for the deal, and the seat's materials must then be unchanged.
  EXPECT_EQ(after, credits);
}

TEST_F(PlayerCommandsTest, StandInsRunNothing) {
  for (const int code : {9, 12, 57, 58, 59, 60, 61, 68, 69, 70, 71, 72}) {
    SCOPED_TRACE(code);
    // These codes do have a handler, which RunNet checks, so the 0 comes from the handler itself.
    EXPECT_EQ(RunNet(Generic(code, 0, 1, 2, 3, 4, 5)), 0);
  }
  for (const int code : {0, 1, 10, 29, 47, 77}) {
    // These codes have no handler at all. The table is asked directly because RunNet would record
    // a missing handler as a failure.
    EXPECT_EQ(CommandHandler(code), nullptr) << code;
  }
}

}  // namespace player_commands_test
