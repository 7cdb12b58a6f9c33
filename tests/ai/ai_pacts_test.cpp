// Computer players' pacts: the chances behind every decision, the mask actually offered, the
// offer and its wait, breaking pacts and the reactions to broken ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai_chat.h"
#include "ai/ai_pacts.h"
#include "ai/ai_services.h"
#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/game/debug_aids.h"
#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "platform/messages.h"
#include "support/fake_transport.h"
#include "support/game_state_reset.h"
#include "support/local_draws.h"
#include "support/pact_masks.h"
#include "support/net_world_fixture.h"

namespace ai_pacts_test {
namespace {

// Seat 0 is the local human and master; seats 1 and 2 are computers; pacts are allowed and
// every feeling is 0.
class Pacts : public ::testing::Test {
 protected:
  // Seat 0 is human and seats 1 and 2 are computers, so most tests let seat 1 act on seat 2 and
  // use seat 0 as the third party. Turn 20 is late enough that a lastProposal of 0 never blocks an
  // offer.
  void SetUp() override {
    numPlayers = 3;
    for (int p = 0; p < 3; ++p) {
      player[p].pNum = static_cast<int8_t>(p);
      player[p].race = static_cast<int8_t>(p + 2);
    }
    player[0].controller = CONTROLLER_LOCAL_HUMAN;
    player[1].controller = CONTROLLER_FIRST_COMPUTER;
    player[2].controller = CONTROLLER_FIRST_COMPUTER + 1;
    localHumanPlayer = 0;
    gameMaster = 0;
    allowAlliances = 1;
    gameTurn = 20;
    // Offers put to a computer seat are answered inside the ProposePactTo call itself, so the
    // tests can check the result as soon as it returns.
    executorHooks.askAIForPact = ComputerAnswerToPact;
  }
  // The hooks are global function pointers and some tests replace them with their own lambdas,
  // which must not stay installed for the next test.
  void TearDown() override { ResetExecutorHooks(); }
};


// The expected values add up from a base of 20 when answering (0 when proposing) plus twice the
// feeling. Military costs 20, technology and intelligence 10 each, victory 30. A stronger or
// weaker other seat is worth +10 or -10, and a victory partner elsewhere costs 20. For example,
// every kind at feeling 50 gives 20 + 100 - 70 = 50.
TEST_F(Pacts, MakeChanceAddsKindsHeldPactsPartnersStandingAndFeeling) {
  struct Case {
    const char* name;
    int mask, isActive, feeling, held, standingOther, standingMe, victoryWith0, expected;
  };
  const Case cases[] = {
      {"answering non-aggression at feeling 0", 1, 0, 0, 0, 0, 0, 0, 20},
      {"proposing it", 1, 1, 0, 0, 0, 0, 0, 0},
      {"military costs 20", 2, 0, 30, 0, 0, 0, 0, 60},
      {"every kind at once", 30, 0, 50, 0, 0, 0, 0, 50},
      {"held non-aggression", 8, 0, 0, 1, 0, 0, 0, 20},
      {"held military, technology and intelligence", 16, 0, 25, 14, 0, 0, 0, 80},
      {"a stronger other", 1, 0, 0, 0, 5, 2, 0, 30},
      {"a weaker other", 1, 0, 10, 0, 1, 2, 0, 30},
      {"a victory partner elsewhere", 1, 0, 25, 0, 0, 0, 1, 50},
      {"feeling truncates toward zero", 1, 0, -3, 0, 0, 0, 0, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pacts already held raise the chance: with mask 14 held, a victory pact at feeling 25 comes
    // to 20 + 50 - 30 + 40 = 80. Each case rewrites all of its inputs because the state carries
    // over from the case before.
    SetMasks(1, 2, c.held);
    SetMasks(1, 0, c.victoryWith0 ? 16 : 0);
    feelingsTowards[1][2] = c.feeling;
    // Under CONQUEST the standing of the two seats is compared by territories; the side-switching
    // test uses cities under MANIFEST_DESTINY instead.
    gameVictoryType = CONQUEST;
    territories[2] = c.standingOther;
    territories[1] = c.standingMe;
    EXPECT_EQ(ChanceOf([&] { return ConsiderMakePact(1, 2, c.mask, c.isActive); }), c.expected);
  }
}

TEST_F(Pacts, NoPactIsMadeWithAnEnemyAndEveryPactIsBrokenWithOne) {
  feelingsTowards[1][2] = 50;
  // atWarWith holds one bit per seat. War overrides the feeling of 50, which would otherwise make
  // the non-aggression pact certain and rule out breaking the victory pact.
  atWarWith[1] = 1 << 2;
  EXPECT_EQ(ChanceOf([] { return ConsiderMakePact(1, 2, 1, 0); }), 0);
  EXPECT_EQ(ChanceOf([] { return ConsiderBreakPact(1, 2, 16); }), 100);
}

// The break chance is twice the dislike less the same cost per kind as when making a pact, so
// valuable pacts last longer: victory at -50 gives 100 - 30 = 70. Standing works the other way
// round here: a weaker partner adds 10 and a stronger one takes 10 off.
TEST_F(Pacts, BreakChanceFollowsKindsStandingAndDislike) {
  struct Case {
    const char* name;
    int mask, feeling, standingOther, standingMe, expected;
  } const cases[] = {
      {"indifferent, non-aggression", 1, 0, 0, 0, 0},
      {"disliked, non-aggression", 1, -20, 0, 0, 40},
      {"disliked, victory", 16, -50, 0, 0, 70},
      {"disliked, technology and intelligence", 12, -25, 0, 0, 30},
      {"a weaker other is left more readily", 1, -10, 1, 3, 30},
      {"a stronger other less readily", 1, -10, 3, 1, 10},
  };
  gameVictoryType = CONQUEST;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    feelingsTowards[1][2] = c.feeling;
    territories[2] = c.standingOther;
    territories[1] = c.standingMe;
    EXPECT_EQ(ChanceOf([&] { return ConsiderBreakPact(1, 2, c.mask); }), c.expected);
  }
}

// Masks are sums of bits: 16 victory, 8 technology, 4 intelligence, 2 military, 1 non-aggression.
// Victory asked for alone becomes 16 + 8 + 4 + 2 = 30; with technology already public it becomes
// 22.
TEST_F(Pacts, ResolveConflictsShapesTheOffer) {
  struct Case {
    const char* name;
    int asked, heldPublic, victoryElsewhere, expected;
  } const cases[] = {
      {"victory brings the three pacts it stands for", 16, 0, 0, 30},
      {"only those not yet announced", 16, 8, 0, 22},
      {"no victory beside another's victory pact", 16, 0, 1, 0},
      {"non-aggression gives way to military asked", 3, 0, 0, 2},
      {"or to military held", 9, 2, 0, 8},
      {"non-aggression alone stays", 1, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMasks(1, 2, c.heldPublic);
    // The victory pact in the way belongs to seat 2, the one receiving the offer, and not to seat
    // 1, which makes it.
    SetMasks(0, 2, c.victoryElsewhere ? 16 : 0);
    EXPECT_EQ(ResolveConflicts(1, 2, c.asked), c.expected);
  }
}

TEST_F(Pacts, TwoFriendlyComputersMakeAPactInALocalGame) {
  feelingsTowards[1][2] = 50;
  feelingsTowards[2][1] = 50;  // accepting is certain whatever the offer holds
  LocalSrand(7);
  EXPECT_EQ(ProposePactTo(1, 2), 1);
  const int made = Real(1, 2);
  EXPECT_NE(made & 1, 0) << "non-aggression is certain at feeling 50";
  EXPECT_EQ(Real(2, 1), made);
  EXPECT_EQ(Public(1, 2), made);
  EXPECT_EQ(Public(2, 1), made);
  EXPECT_EQ(negStatus[1], NO_NEG);
  EXPECT_EQ(negStatus[2], NO_NEG);
  EXPECT_EQ(feelingsTowards[1][2], 50) << "+10 is held at the top";
  EXPECT_EQ(feelingsTowards[2][1], 50);
  EXPECT_EQ(lastProposal[1][2], 20);
}

TEST_F(Pacts, AComputerOffersToTheSameSeatAtMostOnceInFiveTurns) {
  feelingsTowards[1][2] = 50;
  feelingsTowards[2][1] = 50;
  // Turn 20 is only four turns after 16, so the offer is held back; at turn 21 the gap is five and
  // it goes out.
  lastProposal[1][2] = 16;
  const uint32_t before = LocalRandState();
  EXPECT_EQ(ProposePactTo(1, 2), 0);
  EXPECT_EQ(LocalRandState(), before) << "nothing is even considered";
  EXPECT_EQ(Real(1, 2), 0);
  gameTurn = 21;
  EXPECT_EQ(ProposePactTo(1, 2), 1);
  EXPECT_EQ(lastProposal[1][2], 21);
  // The offer just made stored turn 21, so a second one in the same turn is blocked by the same
  // rule.
  EXPECT_EQ(ProposePactTo(1, 2), 0);
}

TEST_F(Pacts, ASeatWaitingForAnAnswerMakesNoSecondOffer) {
  // A reaction to a pact made during seat 1's own wait must not take over that wait.
  feelingsTowards[1][2] = 50;
  feelingsTowards[2][1] = 50;
  // Any status other than NO_NEG marks a wait in progress. Both ways of making an offer must leave
  // it alone and record no proposal turn.
  negStatus[1] = PROPOSE_NEG;
  EXPECT_EQ(ProposePactTo(1, 2), 0);
  EXPECT_EQ(SwitchSides(1, 2), 0);
  EXPECT_EQ(negStatus[1], PROPOSE_NEG);
  EXPECT_EQ(lastProposal[1][2], 0);
  EXPECT_EQ(Real(1, 2), 0);
}

TEST_F(Pacts, AVictoryOfferToASeatWithAnAnnouncedPartnerIsNeverSent) {
  // With military, technology and intelligence held, non-aggression gives way to military and only
  // victory is left to offer. Seat 2's victory pact with seat 0 then reduces that offer to
  // nothing.
  SetMasks(1, 2, 14);
  SetMasks(0, 2, 16);
  feelingsTowards[1][2] = 50;
  NextDraws({0});
  EXPECT_EQ(ProposePactTo(1, 2), 0);
  // An offer that is never sent does not start the five-turn limit, nor does it cost the feeling
  // that an unanswered one does.
  EXPECT_EQ(lastProposal[1][2], 0);
  EXPECT_EQ(Real(1, 2), 14);
  EXPECT_EQ(feelingsTowards[1][2], 50);
}

TEST_F(Pacts, AnOfferNobodyCanAnswerEndsAsNoAnswer) {
  // Seat 0 is a human at another machine, but no network game runs: the offer is never put to
  // anyone, and the wait must not last for ever.
  player[0].controller = CONTROLLER_REMOTE_HUMAN;
  localHumanPlayer = 1;
  gameMaster = 1;
  feelingsTowards[1][0] = 50;
  NextDraws({0});
  EXPECT_EQ(ProposePactTo(1, 0), 0);
  EXPECT_EQ(negStatus[1], NO_NEG);
  // Getting no answer lowers the proposer's feeling by 10, from 50 to 40.
  EXPECT_EQ(feelingsTowards[1][0], 40);
  EXPECT_EQ(Real(1, 0), 0);
}

TEST_F(Pacts, WithAlliancesOffComputersNeitherProposeNorBreakButStillAnswer) {
  allowAlliances = 0;
  SetMasks(1, 2, 1);
  // These feelings would make breaking with seat 2 and proposing to seat 0 near certain, so the
  // unchanged random state shows that the setting stops both before any draw.
  feelingsTowards[1][2] = -50;
  feelingsTowards[1][0] = 50;
  feelingsTowards[2][1] = 50;
  const uint32_t before = LocalRandState();
  EXPECT_EQ(ProposeAIPacts(1), 0);
  EXPECT_EQ(BreakAIPacts(1), 0);
  EXPECT_EQ(SwitchSides(1, 2), 0);
  EXPECT_EQ(LocalRandState(), before);
  EXPECT_EQ(Real(1, 2), 1);
  NextDraws({0});
  // The arguments are the offering seat, the answering seat and the mask: seat 2 answers seat 1's
  // military offer, and allowAlliances plays no part in that.
  EXPECT_EQ(ComputerAnswerToPact(1, 2, 2), 1);
}

TEST_F(Pacts, BreakingAVictoryPactBreaksTheThreeItStandsFor) {
  SetMasks(1, 2, 30);
  SetMasks(1, 0, 1);
  feelingsTowards[1][2] = -25;  // break chance 20, backstab chance 50
  feelingsTowards[1][0] = 10;   // liked: left alone
  // A draw succeeds when it is below the chance. The first decides the break (19 is below 20), the
  // second the backstab (99 is not below 50, so the break is open).
  NextDraws({19, 99});
  EXPECT_EQ(BreakAIPacts(1), 1);
  EXPECT_EQ(Real(1, 2), 0);
  EXPECT_EQ(Real(2, 1), 0) << "an open break ends both sides";
  EXPECT_EQ(Real(1, 0), 1);

  SetMasks(1, 2, 30);
  // Now 49 is below 50 and the break is a backstab: only seat 1's real mask is cleared, while the
  // public mask and seat 2's real mask keep all of 30.
  NextDraws({19, 49});
  EXPECT_EQ(BreakAIPacts(1), 1);
  EXPECT_EQ(Real(1, 2), 0);
  EXPECT_EQ(Public(1, 2), 30) << "a backstab stays hidden until the turn's comparison";
  EXPECT_EQ(Real(2, 1), 30);
}

TEST_F(Pacts, LesserPactsAreTriedOneByOne) {
  SetMasks(1, 2, 1 | 8 | 4);
  feelingsTowards[1][2] = -30;  // non-aggression 60, technology 50, intelligence 50
  // The limit is strict: 50 is not below the technology chance of 50, so that pact survives, while
  // 59 is below 60 and ends non-aggression.
  NextDraws({59, 50, 0, -1});   // non-aggression broken, technology kept, intelligence broken
  EXPECT_EQ(BreakAIPacts(1), 1);
  EXPECT_EQ(Real(1, 2), 8);
}

TEST_F(Pacts, BreakAllPactsEndsTheWholeMask) {
  SetMasks(1, 2, 12);
  feelingsTowards[1][2] = 0;  // backstab chance 0: an open break
  // No break chance is rolled here: at feeling 0 this mask would have a chance of -20, yet both
  // pacts end.
  BreakAllPacts(1, 2);
  EXPECT_EQ(Real(1, 2), 0);
  EXPECT_EQ(Public(2, 1), 0);
}

TEST_F(Pacts, AnswersToOffers) {
  feelingsTowards[2][1] = 0;
  // At feeling 0 a non-aggression offer has a chance of 20, so 19 is the highest draw that still
  // accepts. Accepting raises the answerer's feeling by 4.
  NextDraws({19});
  EXPECT_EQ(ComputerAnswerToPact(1, 2, 1), 1);
  EXPECT_EQ(feelingsTowards[2][1], 4);

  struct Case {
    const char* name;
    int answerer, feeling, war;
  } const refusals[] = {
      {"a human seat never answers for itself here", 0, 50, 0},
      {"a disliked offerer", 2, -1, 0},
      {"an enemy", 2, 50, 1},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    feelingsTowards[c.answerer][1] = c.feeling;
    atWarWith[c.answerer] = c.war ? 1 << 1 : 0;
    // A draw of 0 passes any positive chance, so these refusals come from the rules and not from
    // the roll. At feeling -1 the sum would still be 18, but any dislike refuses outright.
    NextDraws({0});
    EXPECT_EQ(ComputerAnswerToPact(1, c.answerer, 1), 0);
  }

  // A refusal costs 4 or gains 4 on the low bit of one draw.
  atWarWith[2] = 0;
  int lowered = 0;
  int raised = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    feelingsTowards[2][1] = -10;
    LocalSrand(seed);
    // The seed is drawn from once to see the bit, then set again so the answer meets the same
    // draw. This works because a disliked offerer is refused without an acceptance draw, leaving
    // the refusal's own draw as the first.
    const int bit = LocalRand() & 1;
    LocalSrand(seed);
    EXPECT_EQ(ComputerAnswerToPact(1, 2, 1), 0);
    EXPECT_EQ(feelingsTowards[2][1], bit ? -14 : -6);
    (bit ? lowered : raised) += 1;
  }
  EXPECT_GT(lowered, 0);
  EXPECT_GT(raised, 0);
}

// Losing non-aggression costs nothing, military 20, technology and intelligence 10 each, and
// victory another 20, so mask 30 takes 40 down to -20. A backstab costs more: 40 instead of 20 for
// military, and the full mask stops at -50.
TEST_F(Pacts, ABrokenPactLowersFeelingByItsKinds) {
  struct Case {
    int pType, backStab, expected;
  } const cases[] = {
      {1, 0, 40},   {2, 0, 20},  {8, 0, 30},  {4, 0, 30},
      {14, 0, 0},   {30, 0, -20}, {2, 1, 0},  {30, 1, -50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pType " << c.pType << " backstab " << c.backStab);
    feelingsTowards[1][2] = 40;
    ComputerPactBroken(1, 2, c.pType, c.backStab);
    EXPECT_EQ(feelingsTowards[1][2], c.expected);
  }
}

TEST_F(Pacts, ReactionsToOtherSeatsPacts) {
  // Seat 1 hates seat 0, which just allied with stronger seat 2: seat 1 urges 2 to leave it.
  static int chats;
  // The hook is a plain function pointer, so its lambda cannot capture and the counter has to be
  // static. It is cleared here because a static keeps its value when the test is repeated in one
  // process.
  chats = 0;
  executorHooks.logAIChat = [](int from, int toMask, int type, intptr_t d0, int, int, int) {
    ++chats;
    EXPECT_EQ(from, 1);
    EXPECT_EQ(toMask, 1 << 2);
    EXPECT_EQ(type, CHAT_SPECIAL_EVENT);
    EXPECT_EQ(d0, AE_BREAK_ALLY);
  };
  gameVictoryType = CONQUEST;
  territories[2] = 5;
  territories[1] = 1;
  SetMasks(0, 2, 2);
  feelingsTowards[1][0] = -20;
  feelingsTowards[1][2] = 0;
  // The first argument is the seat that reacts, the other two are the seats that made the pact.
  RespondToNewPact(1, 0, 2);
  EXPECT_EQ(chats, 1);
  EXPECT_EQ(feelingsTowards[1][2], 0);
  // A weaker b only costs feeling.
  territories[2] = 0;
  RespondToNewPact(1, 0, 2);
  EXPECT_EQ(chats, 1);
  EXPECT_EQ(feelingsTowards[1][2], -4);
  // A friend's new ally is welcomed and offered a pact.
  feelingsTowards[1][0] = 20;
  feelingsTowards[1][2] = 46;
  // Seat 2's own feeling decides its answer, so it is set high for the offer to end in a pact.
  feelingsTowards[2][1] = 50;
  RespondToNewPact(1, 0, 2);
  EXPECT_EQ(lastProposal[1][2], 20);
  EXPECT_NE(Real(1, 2) & 1, 0);
}

TEST_F(Pacts, AnAcceptedOfferIsMadeOnlyAsFarAsItStillFits) {
  // Seat 1 offers seat 2 a victory pact. While the answer is given, other commands run: the
  // case's change happens, then seat 2 accepts.
  struct Case {
    const char* name;
    void (*meanwhile)();
  } const cases[] = {
      {"seat 2 announced a victory pact with seat 0", [] { MakePact(2, 0, 16); }},
      {"seat 1 went to war with seat 2", [] { atWarWith[1] = 1 << 2; }},
      {"seat 2 left the game", [] { player[2].controller = CONTROLLER_EMPTY; }},
  };
  static void (*meanwhile)() = nullptr;
  executorHooks.askAIForPact = [](int, int, int) {
    // The change runs after the offer has been put but before the acceptance comes back, so
    // ProposePactTo has to check the pact again against the new state.
    meanwhile();
    return 1;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMasks(1, 2, 14);
    SetMasks(2, 0, 0);
    atWarWith[1] = 0;
    player[2].controller = CONTROLLER_FIRST_COMPUTER + 1;
    // Without this the proposal turn stored by the previous case would block the offer and the
    // case would pass without testing anything.
    lastProposal[1][2] = 0;
    feelingsTowards[1][2] = 40;
    meanwhile = c.meanwhile;
    NextDraws({0});
    EXPECT_EQ(ProposePactTo(1, 2), 0);
    EXPECT_EQ(Real(1, 2) & 16, 0);
    EXPECT_EQ(negStatus[1], NO_NEG);
    EXPECT_EQ(feelingsTowards[1][2], 40) << "accepted, so no slight either";
  }
}

TEST_F(Pacts, SwitchingSidesLeavesTheOldPartnerOrUrgesTheLeaderToLeaveItsOwn) {
  // Seat 3, a computer, leads the city race; seat 1 holds a victory pact with seat 2.
  numPlayers = 4;
  player[3].pNum = 3;
  player[3].race = 5;
  player[3].controller = CONTROLLER_FIRST_COMPUTER + 2;
  gameVictoryType = MANIFEST_DESTINY;
  cities[0] = cities[2] = 0;
  cities[1] = 1;
  cities[3] = 5;
  SetMasks(1, 2, 30);
  feelingsTowards[1][2] = -50;
  // SwitchSides first raises the feeling toward the leader by 20, held at 50. That is why 40
  // counts as 100 in the sum below, and why a feeling of 0 ends as 20 further down.
  feelingsTowards[1][3] = 40;
  feelingsTowards[3][1] = 50;
  // Joining 80 (20 - 30 victory - 20 partner + 10 leader ahead + 100), leaving 80, the
  // leader's answer 40 (20 - 70 + 100 - 10): all pass.
  NextDraws({79, 79, 39});
  EXPECT_EQ(SwitchSides(1, 3), 1);
  EXPECT_EQ(Real(1, 2) & 16, 0) << "the old partner is left";
  EXPECT_EQ(Real(1, 3), 30) << "the victory pact brings the three it stands for";
  EXPECT_EQ(Real(3, 1), 30);
  EXPECT_EQ(feelingsTowards[1][2], -50);
  EXPECT_EQ(feelingsTowards[1][3], 50);
  EXPECT_EQ(lastProposal[1][3], 20);
  EXPECT_EQ(negStatus[1], NO_NEG);

  // Loyal after all: the partner stays and no offer goes out, though the leader is liked more.
  SetMasks(1, 2, 30);
  SetMasks(1, 3, 0);
  lastProposal[1][3] = 0;
  feelingsTowards[1][2] = -50;
  feelingsTowards[1][3] = 0;
  // With the feeling raised to 20, joining has a chance of 20 - 30 - 20 + 10 + 40 = 20, which 0
  // passes. Leaving has 80, and a draw of 80 just fails, so the switch stops there.
  NextDraws({0, 80});
  EXPECT_EQ(SwitchSides(1, 3), 0);
  EXPECT_EQ(Real(1, 2), 30);
  EXPECT_EQ(Real(1, 3), 0);
  EXPECT_EQ(feelingsTowards[1][3], 20);
  EXPECT_EQ(lastProposal[1][3], 0);

  // The leader has a partner of its own (seat 0): seat 1 urges it to leave that one, and offers
  // nothing.
  static std::vector<std::vector<int>> chats;
  chats.clear();
  executorHooks.logAIChat = [](int from, int toMask, int type, intptr_t d0, int d1, int, int) {
    chats.push_back({from, toMask, type, static_cast<int>(d0), d1});
  };
  // Seat 1 has no partner now, so the 20 for one drops out of the joining chance and there is no
  // leaving roll.
  SetMasks(1, 2, 0);
  SetMasks(3, 0, 16);
  feelingsTowards[1][3] = 40;
  NextDraws({99});  // joining is certain: 20 - 30 + 10 + 100
  EXPECT_EQ(SwitchSides(1, 3), 0);
  // The message is addressed to seat 3 alone, by its bit. Its type is -1, unlike the
  // CHAT_SPECIAL_EVENT sent in reaction to a new pact.
  EXPECT_EQ(chats, (std::vector<std::vector<int>>{{1, 1 << 3, -1, AE_BREAK_ALLY, 0}}));
  EXPECT_EQ(Real(1, 3), 0);
  EXPECT_EQ(lastProposal[1][3], 0);
}

TEST_F(Pacts, DecisionsAreWrittenToTheDebugSink) {
  static std::vector<std::string> lines;
  lines.clear();
  // The previous receiver is kept and put back before the comparison, so later tests do not write
  // into this static list.
  const DebugReceiver before = SetDebugReceiver([](const char* text) { lines.emplace_back(text); });
  // Seat 1 is Maug (race 3), seat 2 Re'lu (race 4).
  feelingsTowards[1][2] = -25;
  feelingsTowards[2][1] = 0;
  SetMasks(1, 2, 8);
  NextDraws({0, 99});
  // Chances are logged as computed, without being held to 0..100: proposing gives -50 - 10 + 10 =
  // -50, and answering adds the base of 20 for -30.
  ConsiderMakePact(1, 2, 4, 1);
  ConsiderMakePact(1, 2, 4, 0);
  ConsiderBreakPact(1, 2, 8);
  // The draws are set afresh so that BreakAIPacts starts from a known one: 0 passes the chance of
  // 40 and 99 rules out a backstab. It logs the chance and then the break itself.
  NextDraws({0, 99});
  BreakAIPacts(1);
  // Seat 1 dislikes seat 2, so the refusal comes before any chance is worked out and only the
  // rejection line is logged.
  ComputerAnswerToPact(2, 1, 1);
  SetDebugReceiver(before);
  const std::vector<std::string> expected = {
      "The Maug propose a Intelligence pact with the Re'lu with prob -50",
      "The Maug accept a Intelligence pact with the Re'lu with prob -30",
      "The Maug break a Technology pact with the Re'lu with prob 40",
      "The Maug break a Technology pact with the Re'lu with prob 40",
      "The Maug break a Technology pact with the Re'lu",
      "The Maug reject a Non-aggression pact with the Re'lu",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace

// --- the wait in a network game ------------------------------------------------------------------

namespace net {

constexpr int kSetNegStatus = 40;
constexpr int kStandardChat = 14;

// Seat 0 is the master here, seat 1 a human at another machine, seat 2 a computer that likes
// seat 1 and offers it a pact.
// The transport must be installed between the two.
void BuildOfferWorld() {
  BuildNetWorld();
  ResetExecutorHooks();
}
// This only prepares the game and the draws; the offer itself goes out when the test calls
// ProposePactTo.
void JoinAndOffer() {
  JoinNetGame(0);
  playerRefs[1] = SeatPeer(1);
  player[2].controller = CONTROLLER_FIRST_COMPUTER;
  allowAlliances = 1;
  gameTurn = 30;
  feelingsTowards[2][1] = 50;
  NextDraws({0, 99, 99});  // non-aggression only
}

TEST(PactWait, TheRemoteAnswerEndsTheWait) {
  BuildOfferWorld();
  FakeTransport fake(true);
  JoinAndOffer();
  fake.AwaitSend();
  fake.AwaitSend();
  // The acceptance is queued under seat 1's peer, the one playerRefs was given, and is scripted
  // after two awaited sends.
  fake.QueueGeneric(SeatPeer(1), false, kSetNegStatus, C_GENERIC{1, 2, ACCEPT_NEG, 0, 0, 0});
  // The value -1 is neither result, so a call that throws before assigning cannot be taken for a
  // refusal or a success.
  int made = -1;
  EXPECT_NO_THROW(made = ProposePactTo(2, 1));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(Real(2, 1), 1);
  EXPECT_EQ(negStatus[2], NO_NEG);
  EXPECT_EQ(feelingsTowards[2][1], 50);
  // These tests have no fixture with a TearDown, so they restore the hooks themselves.
  ResetExecutorHooks();
}

// Whatever a command received during the wait does to the game, the wait ends without an answer
// once none can come.
TEST(PactWait, EndsWithoutAnAnswerWhenNoneCanCome) {
  struct Case {
    const char* name;
    void (*onChat)(int, int, int, intptr_t, int, int, int);
  } const cases[] = {
      {"the other seat loses its controller",
       [](int, int, int, intptr_t, int, int, int) { player[1].controller = CONTROLLER_EMPTY; }},
      {"the game ends", [](int, int, int, intptr_t, int, int, int) { gameOver = 1; }},
      {"the network game ends", [](int, int, int, intptr_t, int, int, int) { netGameStarted = 0; }},
      {"the player quits", [](int, int, int, intptr_t, int, int, int) { plat::PostQuitMessage(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The world is rebuilt for each case, since the one before may have ended the game, stopped
    // the network game or emptied seat 1.
    BuildOfferWorld();
    FakeTransport fake(true);
    JoinAndOffer();
    // The chat packet queued below carries no answer. Handling it calls this hook, which changes
    // the game while ProposePactTo is still waiting.
    executorHooks.logAIChat = c.onChat;
    fake.AwaitSend();
    fake.AwaitSend();
    fake.QueueGeneric(SeatPeer(1), false, kStandardChat, C_GENERIC{1, 1, 0, 0, 0, 0});
    int made = -1;
    EXPECT_NO_THROW(made = ProposePactTo(2, 1));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(Real(2, 1), 0);
    EXPECT_EQ(negStatus[2], NO_NEG);
    // A wait cut short counts as no answer and costs the same 10 as in the local game.
    EXPECT_EQ(feelingsTowards[2][1], 40);
    ResetExecutorHooks();
  }
}

}  // namespace net

}  // namespace ai_pacts_test
