// Computer players' feelings: start values, spreading through pacts, decay, and the war chances.
#include "ai/feelings.h"

#include <gtest/gtest.h>

#include "ai/ai_services.h"
#include "ai/world_analysis.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "support/game_state_reset.h"

namespace {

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
  }
};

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

TEST_F(FeelingsTest, DecayMovesOneStepTowardStable) {
  feelingsTowards[1][2] = 10;
  stableFeelings[1][2] = -5;
  feelingsTowards[2][1] = -3;
  stableFeelings[2][1] = 4;
  feelingsTowards[0][1] = 7;  // human seat: untouched
  ClearChangedAttitude();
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

}  // namespace
