// Computer players' feelings: start values, spreading through pacts, decay, and the war chances.
#include "ai/feelings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "ai/ai_chat.h"
#include "ai/ai_pacts.h"
#include "ai/ai_services.h"
#include "ai/world_analysis.h"
#include "commands/command_layer.h"
#include "commands/executor_hooks.h"
#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "support/game_state_reset.h"
#include "support/local_draws.h"
#include "support/pact_masks.h"

namespace feelings_test {

enum { CHCHT, CYTH, HUMAN_RACE, MAUG, RELU, TARTH, UVA };

class FeelingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    numPlayers = 4;
    const int races[4] = {HUMAN_RACE, CYTH, MAUG, TARTH};
    for (int i = 0; i < 4; ++i) {
      player[i].controller = i == 0 ? 1 : static_cast<int8_t>(3 + i);
      player[i].race = static_cast<int8_t>(races[i]);
      chSkillLevel[i] = 2;
      playerStr[i] = 100;
    }
    CampaignGameNumber = 0;
    allowAlliances = 1;
    localHumanPlayer = 0;
    gameMaster = 0;
    gameTurn = 20;
    chats.clear();
    executorHooks.logAIChat = [](int from, int toMask, int type, intptr_t d0, int d1, int, int) {
      chats.push_back({from, toMask, type, static_cast<int>(d0), d1});
    };
  }
  void TearDown() override { ResetExecutorHooks(); }

  // A special chat line as the computer players queue it.
  struct Chat {
    int from, toMask, type, event, a;
    bool operator==(const Chat&) const = default;
    friend void PrintTo(const Chat& c, std::ostream* os) {
      *os << "{from " << c.from << " to " << c.toMask << " type " << c.type << " event " << c.event
          << " a " << c.a << "}";
    }
  };
  static std::vector<Chat> chats;
};

std::vector<FeelingsTest::Chat> FeelingsTest::chats;


TEST_F(FeelingsTest, ChangesClampAndHalveTowardZero) {
  feelingsTowards[1][2] = 48;
  stableFeelings[1][2] = -45;
  AdjustAIFeelings(1, 2, 10);
  EXPECT_EQ(feelingsTowards[1][2], 50);
  EXPECT_EQ(stableFeelings[1][2], -40);
  feelingsTowards[1][2] = 0;
  stableFeelings[1][2] = -45;
  AdjustAIFeelings(1, 2, -11);
  EXPECT_EQ(feelingsTowards[1][2], -11);
  EXPECT_EQ(stableFeelings[1][2], -50);
}

TEST_F(FeelingsTest, ChangeSpreadsToPublicPactPartnersRoundedTowardZero) {
  ASSERT_EQ(MakePact(2, 3, 16), 1);  // other (2) holds a victory pact with 3
  ASSERT_EQ(MakePact(0, 1, 8), 1);   // 0 holds a technology pact with me (1)
  AdjustAIFeelings(1, 2, -5);
  EXPECT_EQ(feelingsTowards[1][2], -5);
  EXPECT_EQ(stableFeelings[1][2], -2);
  EXPECT_EQ(feelingsTowards[1][3], -3);  // 3d/4
  EXPECT_EQ(stableFeelings[1][3], -1);   // 3d/8
  EXPECT_EQ(feelingsTowards[0][2], -2);  // d/2
  EXPECT_EQ(stableFeelings[0][2], -1);   // d/4
}

TEST_F(FeelingsTest, TopSkillFreezesFeelingsAndSparesOtherComputers) {
  chSkillLevel[1] = 4;
  feelingsTowards[1][2] = -50;
  AdjustAIFeelings(1, 2, 30);
  EXPECT_EQ(feelingsTowards[1][2], -50);
  EXPECT_EQ(StartWar(1, 2), 0);
  EXPECT_EQ(atWarWith[1], 0);
  feelingsTowards[1][0] = -50;
  EXPECT_EQ(StartWar(1, 0), 1);
}

TEST_F(FeelingsTest, WarChancesAtEqualStrength) {
  struct Case {
    int feeling, start, end;
  } cases[] = {{-50, 75, 125}, {9, 1, 51}, {11, -1, 48}, {50, -50, 0}};
  for (const Case& c : cases) {
    feelingsTowards[1][2] = c.feeling;
    EXPECT_EQ(StartWarChance(1, 2), c.start) << c.feeling;
    EXPECT_EQ(EndWarChance(1, 2), c.end) << c.feeling;
  }
  playerStr[1] = playerStr[2] = 0;  // no strength on either side: the strength term is 0
  feelingsTowards[1][2] = -50;
  EXPECT_EQ(StartWarChance(1, 2), 75);
  EXPECT_EQ(EndWarChance(1, 2), 125);
  playerStr[1] = 300;
  playerStr[2] = 100;
  EXPECT_EQ(StartWarChance(1, 2), 75 + 12);
}

TEST_F(FeelingsTest, WarAtFullLikingNeverEnds) {
  atWarWith[1] = 1 << 2;
  feelingsTowards[1][2] = 50;
  for (int i = 0; i < 200; ++i) ConsiderEndWars(1);
  EXPECT_EQ(atWarWith[1], 1 << 2);
}

TEST_F(FeelingsTest, StartingAWarEndsTheOtherOne) {
  atWarWith[1] = 1 << 3;
  feelingsTowards[1][2] = -20;
  EXPECT_EQ(StartWar(1, 2), 1);
  EXPECT_EQ(atWarWith[1], 1 << 2);
  EXPECT_EQ(StartWar(1, 2), 0);
  feelingsTowards[1][3] = 10;
  EXPECT_EQ(StartWar(1, 3), 0);
  player[2].controller = 0;
  EndWarsWithDeadPlayers(1);
  EXPECT_EQ(atWarWith[1], 0);
}

TEST_F(FeelingsTest, FriendsCodeMakesEveryComputerMakePeaceWithTheLocalHuman) {
  localHumanPlayer = 0;
  atWarWith[1] = 1 << 0;
  atWarWith[2] = 1 << 3;
  feelingsTowards[1][0] = stableFeelings[1][0] = -40;
  AIFriends();
  EXPECT_EQ(atWarWith[1], 0);
  EXPECT_EQ(atWarWith[2], 1 << 3);
  for (int p = 1; p < 4; ++p) {
    EXPECT_EQ(feelingsTowards[p][0], 50) << p;
    EXPECT_EQ(stableFeelings[p][0], 50) << p;
  }
  EXPECT_EQ(feelingsTowards[0][0], 0);
}

TEST_F(FeelingsTest, StartFromRaceTableAndSkill) {
  chSkillLevel[1] = 0;  // easy: friendlier to humans, harsher to computers
  chSkillLevel[2] = 3;
  InitAIFeelings();
  EXPECT_EQ(feelingsTowards[1][0], 0 + 20);     // Cyth toward human
  EXPECT_EQ(feelingsTowards[1][2], 0 - 20);     // Cyth toward computer Maug
  EXPECT_EQ(feelingsTowards[2][1], -20 + 10);   // Maug toward computer Cyth
  EXPECT_EQ(feelingsTowards[2][0], 0 - 10);
  EXPECT_EQ(feelingsTowards[0][1], 0);          // the human seat has no feelings
  EXPECT_EQ(stableFeelings[2][1], -10);
  // A seat without a race takes no table value.
  player[3].race = -1;
  InitLateFeelings(3);
  EXPECT_EQ(feelingsTowards[3][1], 0);
  EXPECT_EQ(feelingsTowards[1][3], -20);
}

TEST_F(FeelingsTest, TurnUpkeepDecaysFeelingsAndForgetsTheChats) {
  feelingsTowards[1][2] = 10;
  stableFeelings[1][2] = -5;
  feelingsTowards[2][1] = -3;
  stableFeelings[2][1] = 4;
  feelingsTowards[0][1] = 7;  // human seat: untouched
  chatCount[1][0] = 3;
  chatCount[6][6] = 1;
  ClearChangedAttitude();
  for (int i = 0; i < NUM_SEATS; ++i) {
    for (int j = 0; j < NUM_SEATS; ++j) EXPECT_EQ(chatCount[i][j], 0) << i << " " << j;
  }
  EXPECT_EQ(feelingsTowards[1][2], 9);
  EXPECT_EQ(feelingsTowards[2][1], -2);
  EXPECT_EQ(feelingsTowards[0][1], 7);
  feelingsTowards[1][2] = -5;
  ClearChangedAttitude();
  EXPECT_EQ(feelingsTowards[1][2], -5);
}

TEST_F(FeelingsTest, CampaignRows) {
  // (game, my race, toward race, expected feeling, fixed) for every row of every scenario.
  struct Case {
    int game, race, toward, feeling, fixed;
  } cases[] = {
      {1, 1, 0, -20, 1},  {1, 2, 0, 0, 0},    {1, 5, 0, -20, 1},  {2, 1, 0, -20, 1},
      {2, 6, 1, -50, 0},  {2, 4, 0, -50, 0},  {3, 1, 0, -20, 1},  {4, 1, 0, -50, 0},
      {4, 5, 0, -10, 1},  {5, 1, 3, -20, 1},  {5, 3, 0, 10, 1},   {5, 5, 3, -20, 1},
      {6, 4, 2, -20, 1},  {12, 0, 6, -20, 1}, {18, 3, 3, -20, 1}, {24, 1, 5, -20, 1},
      {30, 2, 0, -20, 1}, {36, 6, 1, -20, 1}, {42, 5, 4, -20, 1}, {7, 0, 2, 20, 0},
      {7, 2, 0, 20, 0},   {7, 5, 1, 0, 0},    {8, 0, 6, 20, 0},   {8, 6, 0, 20, 0},
      {10, 3, 1, 0, 0},   {10, 5, 1, 0, 0},   {11, 3, 5, 10, 0},  {11, 5, 3, 10, 0},
      {14, 0, 2, 20, 0},  {16, 0, 2, -20, 1}, {19, 1, 3, -20, 0}, {20, 2, 3, 0, 0},
      {22, 1, 5, 20, 0},  {22, 5, 1, 20, 0},  {22, 6, 3, 10, 0},  {23, 0, 3, -50, 0},
      {23, 5, 3, -50, 0}, {26, 1, 4, -20, 0}, {26, 6, 4, -20, 0}, {27, 2, 4, -50, 0},
      {27, 5, 4, -50, 0}, {32, 0, 5, -20, 1}, {32, 0, 2, 20, 0},  {32, 2, 0, 20, 0},
      {33, 0, 5, -20, 1}, {38, 4, 6, -20, 1}, {39, 2, 3, 20, 0},  {39, 3, 2, 20, 1},
      {41, 2, 6, -50, 1}, {41, 5, 6, -50, 1},
      // no matching row: the current entry stays
      {9, 1, 0, 33, 0},   {1, 0, 1, 33, 0},   {43, 1, 0, 33, 0},  {-1, 1, 0, 33, 0},
  };
  for (const Case& c : cases) {
    CampaignGameNumber = c.game;
    player[1].race = static_cast<int8_t>(c.race);
    player[2].race = static_cast<int8_t>(c.toward);
    feelingsTowards[1][2] = 33;
    EXPECT_EQ(ApplyCampaignFeelings(1, 2), c.feeling) << c.game << " " << c.race << " " << c.toward;
    EXPECT_EQ(FixedFeelings(1, 2), c.fixed) << c.game << " " << c.race << " " << c.toward;
  }
}

TEST_F(FeelingsTest, AWarIsAnnouncedOnHalfTheDrawsAndPeaceAlways) {
  // Seat 1 fights 3 and turns on 2, with which it holds technology and intelligence pacts;
  // at feeling -20 the pacts go as a backstab with chance 40.
  for (int announce = 0; announce < 2; ++announce) {
    SCOPED_TRACE(announce ? "announced" : "unannounced");
    atWarWith[1] = 1 << 3;
    SetMasks(1, 2, 12);
    feelingsTowards[1][2] = -20;
    chats.clear();
    SeedWhere([&] {
      const bool openBreak = LocalRand() % 100 >= 40;
      return openBreak && ((LocalRand() & 1) == 0) == (announce == 1);
    });
    ASSERT_EQ(StartWar(1, 2), 1);
    EXPECT_EQ(atWarWith[1], 1 << 2);
    EXPECT_EQ(Real(1, 2), 0) << "the pacts with the new enemy are broken";
    EXPECT_EQ(Real(2, 1), 0) << "openly, at this draw";
    std::vector<Chat> expected = {{1, 1 << 3, -1, AE_PEACE, 0}};
    if (announce) expected.push_back({1, 1 << 2, -1, AE_WAR, 2});
    EXPECT_EQ(chats, expected);
  }
}

TEST_F(FeelingsTest, StartWarRefusesWithoutChangeOrDraw) {
  struct Case {
    const char* name;
    int p, e, feeling, skill, war;
  } const cases[] = {
      {"no seat", 1, -1, -50, 2, 0},
      {"a seat past the table", 1, 7, -50, 2, 0},
      {"itself", 1, 1, -50, 2, 0},
      {"already at war", 1, 2, -50, 2, 1 << 2},
      {"liked enough", 1, 2, 10, 2, 0},
      {"top skill against a computer", 1, 2, -50, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chats.clear();
    SetMasks(1, 2, 8);
    atWarWith[1] = c.war;
    chSkillLevel[1] = c.skill;
    if (c.e >= 0 && c.e < 7) feelingsTowards[c.p][c.e] = c.feeling;
    const uint32_t before = LocalRandState();
    EXPECT_EQ(StartWar(c.p, c.e), 0);
    EXPECT_EQ(atWarWith[1], c.war);
    EXPECT_EQ(Real(1, 2), 8);
    EXPECT_TRUE(chats.empty());
    EXPECT_EQ(LocalRandState(), before);
  }
}

TEST_F(FeelingsTest, TheWarTargetIsTheGreatestNonNegativeChanceFirstOnTies) {
  struct Case {
    const char* name;
    int f0, f2, f3, str1, atWar, expected;  // expected war mask of seat 1 afterwards
  } const cases[] = {
      {"greatest chance", 0, -20, -10, 100, 0, 1 << 2},
      {"first on ties", -20, 0, -20, 100, 0, 1 << 0},
      {"liked seats are never targets", 10, 50, 20, 100, 0, 0},
      {"a negative chance does not count", 9, 10, 10, 0, 0, 0},
      {"no second declaration against the current enemy", 50, -50, 50, 100, 1 << 2, 1 << 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feelingsTowards[1][0] = c.f0;
    feelingsTowards[1][2] = c.f2;
    feelingsTowards[1][3] = c.f3;
    playerStr[1] = c.str1;
    atWarWith[1] = c.atWar;
    NextDraws({0, -1, -1});  // the lowest draw: any chance above 0 starts the war
    ConsiderStartWars(1);
    EXPECT_EQ(atWarWith[1], c.expected);
  }
}

TEST_F(FeelingsTest, SeatsNobodyPlaysAreNoEnemies) {
  // Seat 3 was never taken (a new game's seat left unassigned): it is no war target, and a war
  // with such a seat ends like a war with a seat that has left.
  player[3].controller = static_cast<int8_t>(CONTROLLER_UNASSIGNED);
  feelingsTowards[1][0] = feelingsTowards[1][2] = 50;
  feelingsTowards[1][3] = -50;
  for (uint32_t seed = 0; seed < 50; ++seed) {
    LocalSrand(seed);
    ConsiderStartWars(1);
    ASSERT_EQ(atWarWith[1], 0) << "seed " << seed;
  }
  atWarWith[1] = 1 << 3;
  EndWarsWithDeadPlayers(1);
  EXPECT_EQ(atWarWith[1], 0);
}

TEST_F(FeelingsTest, StrengthTermsHoldForAnyStrengths) {
  playerStr[1] = 2'000'000'000;
  playerStr[2] = 1'000'000'000;
  feelingsTowards[1][2] = 10;
  EXPECT_EQ(StartWarChance(1, 2), 8);        // 1e9 * 25 / 3e9
  EXPECT_EQ(EndWarChance(1, 2), 50 - 16);    // -1e9 * 50 / 3e9
}

TEST_F(FeelingsTest, FixedFeelingsStayFixedWhenAChangeSpreads) {
  // Seat 3 plays at the top skill level and holds a public victory pact with seat 1: what
  // seat 1 feels toward 2 reaches 3 only if 3's feelings may change.
  ASSERT_EQ(MakePact(3, 1, 16), 1);
  chSkillLevel[3] = 4;
  feelingsTowards[3][2] = 7;
  AdjustAIFeelings(1, 2, -20);
  EXPECT_EQ(feelingsTowards[1][2], -20);
  EXPECT_EQ(feelingsTowards[3][2], 7);
  chSkillLevel[3] = 2;
  AdjustAIFeelings(1, 2, -20);
  EXPECT_EQ(feelingsTowards[3][2], 7 - 15);
}

TEST_F(FeelingsTest, TheWorldEditorSetsUpEverySeatButTheLocalOne) {
  // Seat 2 is a human at another machine here; in the editor it is set up like a computer, and
  // every seat but the local one counts as a computer for the skill adjustment.
  worldGen = 1;
  player[2].controller = CONTROLLER_REMOTE_HUMAN;
  chSkillLevel[1] = chSkillLevel[2] = 0;
  InitAIFeelings();
  EXPECT_EQ(feelingsTowards[2][0], 0 + 20);    // Maug toward the local human
  EXPECT_EQ(feelingsTowards[2][1], -20 - 20);  // Maug toward Cyth, as toward a computer
  EXPECT_EQ(stableFeelings[2][1], -40);
  EXPECT_EQ(feelingsTowards[1][2], 0 - 20);    // Cyth toward the remote human seat
  EXPECT_EQ(feelingsTowards[0][1], 0) << "the local seat is not set up";
  worldGen = 0;
  InitAIFeelings();
  EXPECT_EQ(feelingsTowards[2][1], 0) << "outside the editor a human seat has no feelings";
  EXPECT_EQ(feelingsTowards[1][2], 0 + 20);
}

// --- a seat about to win ----------------------------------------------------------------------

// Seat 3 leads the city race; seat 1 is the computer looking at it; seat 0 is a human and seat
// 2 a computer. Seat 1 dislikes the leader too much to join it, so SwitchSides fails at once.
class DesperateWars : public FeelingsTest {
 protected:
  void SetUp() override {
    FeelingsTest::SetUp();
    gameVictoryType = MANIFEST_DESTINY;
    curCitiesToWin = 6;
    numShrinesToWin = 3;
    numTurnsToWin = 10;
    cities[1] = 1;
    cities[3] = 5;
    feelingsTowards[1][3] = -50;
    feelingsTowards[1][0] = 0;
  }
};

TEST_F(DesperateWars, WhoCountsAsAboutToWin) {
  struct Case {
    const char* name;
    int victory, leaderCities, myCities, leaderShrines, myShrines, leaderShrineTurns,
        victoryPact, expected;
  } const cases[] = {
      {"one city short", MANIFEST_DESTINY, 5, 1, 0, 0, 0, 0, 1},
      {"two cities short", MANIFEST_DESTINY, 4, 1, 0, 0, 0, 0, 0},
      {"not ahead of me", MANIFEST_DESTINY, 5, 5, 0, 0, 0, 0, 0},
      {"my victory partner", MANIFEST_DESTINY, 5, 1, 0, 0, 0, 16, 0},
      {"every shrine, four turns to go", ALTAR_STRIFE, 0, 0, 3, 1, 6, 0, 1},
      {"every shrine, five turns to go", ALTAR_STRIFE, 0, 0, 3, 1, 5, 0, 0},
      {"a shrine short", ALTAR_STRIFE, 0, 0, 2, 1, 9, 0, 0},
      {"cities in a shrine game", ALTAR_STRIFE, 5, 1, 0, 0, 0, 0, 0},
      {"a conquest game", CONQUEST, 5, 1, 3, 1, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gameVictoryType = static_cast<int8_t>(c.victory);
    cities[3] = c.leaderCities;
    cities[1] = c.myCities;
    shrines[3] = c.leaderShrines;
    shrines[1] = c.myShrines;
    shrineTurns[3] = c.leaderShrineTurns;
    SetMasks(1, 3, c.victoryPact);
    atWarWith[1] = 0;
    feelingsTowards[1][3] = -50;
    EXPECT_EQ(CheckDesperateWars(1), c.expected);
    EXPECT_EQ(atWarWith[1], c.expected ? 1 << 3 : 0);
  }
}

TEST_F(DesperateWars, CallsTheHumansToArmsAndDeclaresWar) {
  player[2].controller = CONTROLLER_REMOTE_HUMAN;
  player[4] = player[3];
  player[4].controller = CONTROLLER_LOCAL_HUMAN;
  numPlayers = 5;
  SetMasks(4, 3, 16);  // seat 4 already stands with the leader
  feelingsTowards[1][2] = -5;
  ASSERT_EQ(CheckDesperateWars(1), 1);
  const std::vector<Chat> expected = {
      {1, 1 << 0, -1, AE_MUST_ALLY, 3}, {1, 1 << 2, -1, AE_MUST_ALLY, 3}};
  ASSERT_GE(chats.size(), 2u);
  EXPECT_EQ(std::vector<Chat>(chats.begin(), chats.begin() + 2), expected);
  EXPECT_EQ(feelingsTowards[1][0], 20);
  EXPECT_EQ(feelingsTowards[1][2], 15);
  EXPECT_EQ(feelingsTowards[1][4], 0);
  EXPECT_EQ(atWarWith[1], 1 << 3);
  // Liked too well for a war, the leader is still the target of the call: the answer stays 1.
  atWarWith[1] = 0;
  feelingsTowards[1][3] = 40;
  EXPECT_EQ(CheckDesperateWars(1), 1);
  EXPECT_EQ(atWarWith[1], 0);
  // SwitchSides' +20 stops at 50; the leader has a partner (seat 4), so no offer is made and
  // seat 1 only urges the leader to leave it; then -20.
  EXPECT_EQ(feelingsTowards[1][3], 30);
}

TEST_F(DesperateWars, JoiningTheLeaderIsNoWar) {
  // Seat 1 likes the computer leader: it offers a victory pact, which the leader accepts.
  feelingsTowards[1][3] = 50;
  feelingsTowards[3][1] = 50;
  NextDraws({0, 0});
  EXPECT_EQ(CheckDesperateWars(1), 0);
  EXPECT_EQ(Real(1, 3) & 16, 16);
  EXPECT_EQ(atWarWith[1], 0);
  EXPECT_EQ(negStatus[1], NO_NEG);
}

TEST_F(DesperateWars, TheLeaderIsLookedAtAgainAfterTheOffer) {
  // While seat 1 waits for its answer, other commands run: here the leader joins seat 1 by
  // a pact of its own and turns the offer down. Seat 1 must not go to war with its new partner.
  feelingsTowards[1][3] = 50;
  executorHooks.askAIForPact = [](int offerer, int ai, int) {
    MakePact(ai, offerer, 16);
    return 0;
  };
  NextDraws({0});
  EXPECT_EQ(CheckDesperateWars(1), 0);
  EXPECT_EQ(atWarWith[1], 0);
  EXPECT_EQ(Real(1, 3) & 16, 16);
  // The same when the game ends during the wait.
  SetMasks(1, 3, 0);
  lastProposal[1][3] = 0;
  executorHooks.askAIForPact = [](int, int, int) {
    gameOver = 1;
    return 0;
  };
  NextDraws({0});
  EXPECT_EQ(CheckDesperateWars(1), 0);
  EXPECT_EQ(atWarWith[1], 0);
}

}  // namespace feelings_test
