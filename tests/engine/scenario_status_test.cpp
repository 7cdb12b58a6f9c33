// A seat's standing: the status box's text, surrender and the local human's surrender prompt,
// and the automatic choice of his next research project.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/scenario_status.h"
#include "engine/game/victory.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"
#include "support/production_fixture.h"
#include "support/scripted_front_end.h"
#include "support/unit_fixture.h"

namespace {

const std::string kSep = "-------------------------------------------------------\n";

// The field is cleared first because strncpy writes no closing zero when the name fills every byte
// it may copy. The last byte is never copied to, so an overlong name is cut.
void Name(int seat, const char* name) {
  std::memset(player[seat].szPlayerName, 0, sizeof player[seat].szPlayerName);
  std::strncpy(player[seat].szPlayerName, name, sizeof player[seat].szPlayerName - 1);
}

// Seat 0 the local human, seat 1 a computer.
void HumanAgainstComputer() {
  SeatPlayers(2);
  localHumanPlayer = 0;
  player[1].controller = CONTROLLER_FIRST_COMPUTER;
}

// Tests here write the game's globals directly and read the whole box text back. The campaign
// marks are cleared before and after each test because they are shared state that an applied
// scenario could carry into the next one.
class ScenarioStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearCampaignMarks();
    HumanAgainstComputer();
    // One bit for each seat that began the game: 0x3 is seats 0 and 1. A bit whose seat has no
    // player left gives a defeated row, as 0x7 does for seat 2 below.
    fOriginalPlayers = 0x3;
    Name(0, "Ann");
    Name(1, "Bob");
    chSkillLevel[1] = 4;
  }
  void TearDown() override { ClearCampaignMarks(); }
  // The scenario is picked through the global, so it is set before the features are applied. A
  // failed ASSERT leaves only this helper, and the calling test runs on. Tests that want other
  // limits write them after this call.
  static void Play(int number) {
    CampaignGameNumber = number;
    ASSERT_EQ(ApplyCampaignFeatures(1), 1);
  }
};

// One set of globals goes through all three victory types, so just the condition line, the table
// header and the count column change. Conquest leaves the column blank although seat 0 still has
// its 2 city centers.
TEST_F(ScenarioStatus, EachVictoryTypeHasItsConditionHeaderAndRows) {
  curCitiesToWin = 4;
  cities[0] = 2;
  ScoreArray[0].iScore = 694;
  fOriginalPlayers = 0x7;  // seat 2 began the game and is gone
  chSkillLevel[2] = 9;     // a level from a damaged file
  gameVictoryType = MANIFEST_DESTINY;
  EXPECT_EQ(ScenarioStatusText(),
            "Victory Condition: Manifest Destiny - 4 City Centers\n"
            "Score: 694\n" +
                kSep + "Race   City Ctrs.\tPlayer Name (Skill Level)\n" + kSep +
                "ChCh't\t  2 \tAnn  (Fair Fight)\n"
                "Cyth\t     \tBob  (Supercharged)\n"
                "Human\tdefeated\t  (Custom)\n" +
                kSep);

  gameVictoryType = CONQUEST;
  EXPECT_EQ(ScenarioStatusText(),
            "Victory Condition: Conquest\n"
            "Score: 694\n" +
                kSep + "Race\t\tPlayer Name (Skill Level)\n" + kSep +
                "ChCh't\t     \tAnn  (Fair Fight)\n"
                "Cyth\t     \tBob  (Supercharged)\n"
                "Human\tdefeated\t  (Custom)\n" +
                kSep);

  gameVictoryType = ALTAR_STRIFE;
  numShrinesToWin = 3;
  numTurnsToWin = 5;
  shrines[0] = 1;
  EXPECT_EQ(ScenarioStatusText(),
            "Vict. Cond.: Altar Strife - 3 Shrines for 5 Turns\n"
            "Score: 694\n" +
                kSep + "Race     Shrines\tPlayer Name (Skill Level)\n" + kSep +
                "ChCh't\t  1 \tAnn  (Fair Fight)\n"
                "Cyth\t     \tBob  (Supercharged)\n"
                "Human\tdefeated\t  (Custom)\n" +
                kSep);
}

// The turns left are the turns needed minus those already held: 5 - 2 = 3 for seat 0. Reaching the
// shrine goal also turns the padded count into a starred one.
TEST_F(ScenarioStatus, ASeatWithEnoughShrinesIsStarredAndTheLastOneIsAnnounced) {
  gameVictoryType = ALTAR_STRIFE;
  numShrinesToWin = 2;
  numTurnsToWin = 5;
  shrines[0] = 2;
  shrineTurns[0] = 2;
  std::string text = ScenarioStatusText();
  EXPECT_NE(text.find("ChCh't\t *2*\tAnn  (Fair Fight)\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(kSep + "*** ChCh't *** Will win in 3 turns! ***\n")) << text;

  // Both seats now hold enough shrines, yet a single announcement follows the last separator, that
  // of the higher seat. With 5 - 4 = 1 turn left the wording changes to this turn.
  shrines[1] = 3;
  shrineTurns[1] = 4;
  text = ScenarioStatusText();
  EXPECT_TRUE(text.ends_with(kSep + "*** Cyth *** Will win THIS TURN!!! ***\n")) << text;

  // The campaign seat with goals still open is no winner yet, and the box does not star it.
  Play(24);  // Altar Strife; the ChCh't must be eliminated
  // Written again after Play so that seat 0's two shrines meet the goal under this scenario too.
  // Otherwise the missing stars would prove nothing about the open goals.
  numShrinesToWin = 2;
  // Seat 1 still held three shrines, and its own announcement would put stars in the text and fail
  // the last check.
  shrines[1] = 0;
  text = ScenarioStatusText();
  EXPECT_NE(text.find("ChCh't\t  2 \tAnn"), std::string::npos) << text;
  EXPECT_EQ(text.find("***"), std::string::npos) << text;
}

TEST_F(ScenarioStatus, ACampaignShowsItsScenarioWithinTheRaceAndItsGoals) {
  player[0].race = HUMAN;
  world.numTerritories = 60;
  // The capture line takes its name from territory 57, so the test puts that record inside
  // numTerritories and gives it a tile and a name.
  territory[57].numTiles = 1;
  std::strcpy(territory[57].name, "Kell Basin");
  Play(7);
  std::string text = ScenarioStatusText();
  EXPECT_TRUE(text.starts_with("Human Campaign Scenario #1\n\nVictory Condition: Conquest\n"))
      << text;
  EXPECT_NE(text.find(kSep + "o Capture Kell Basin for 1 turns\n"
                             "o Establish Military or Victory pact with Tarth\n" +
                      kSep),
            std::string::npos)
      << text;
  SetFeatureSatisfied(ESTABLISH_GOOD_PACT);
  EXPECT_NE(ScenarioStatusText().find("x Establish Military or Victory pact with Tarth\n"),
            std::string::npos);

  // Scenario 8's only feature has no line, so no second separator either.
  Play(8);
  text = ScenarioStatusText();
  EXPECT_TRUE(text.starts_with("Human Campaign Scenario #2\n\n")) << text;
  EXPECT_NE(text.find("Score: 0\n" + kSep + "Race\t\t"), std::string::npos) << text;
}

// Each row holds a scenario's complete goal block, searched for between two separators, so a
// surplus, missing or reordered line fails too. The technology name has a fallback because
// appending a null pointer to a std::string is undefined.
TEST_F(ScenarioStatus, EveryFeatureHasItsLine) {
  const struct {
    int scenario;
    std::string lines;
  } cases[] = {
      {5, "o Lose if Maug are eliminated\n"},
      {9, "o Aircraft and their support buildings are not available\n"},
      {10, "o Establish Military or Victory pact with Tarth or Maug\n"},
      {14, "o Scenario ends after 40 turns\n"},
      {19, "o Colonists can't reproduce\n"},
      {24, std::string("o Eliminate the ChCh't\no Can't research ") +
               (technology[47].name ? technology[47].name : "") + "\n"},
      {27, "o Scenario ends after 60 turns\no Obtain 3000 steel, and 1000 endurium, and 250 "
           "triidium\n"},
      {36, std::string("o Can't research ") + (technology[47].name ? technology[47].name : "") +
               "\n"},  // the changed shrine goal shows only once it is on
      {41, "o Obtain 10 sea territories for 10 turns\n"},
      {42, "o Capture both shrines and their surrounding territories\n"},
  };
  for (const auto& c : cases) {
    Play(c.scenario);
    const std::string text = ScenarioStatusText();
    EXPECT_NE(text.find(kSep + c.lines + kSep), std::string::npos) << c.scenario << "\n" << text;
  }
  Play(36);
  // Here the satisfied mark switches the feature on instead of crossing it off: its line now
  // appears, and with an o, ahead of the research ban.
  SetFeatureSatisfied(TARTH_SPECIAL_ALTAR_STRIFE);
  EXPECT_NE(ScenarioStatusText().find(kSep + "o Destroy all shrines and your opponents' city "
                                              "centers\no Can't research "),
            std::string::npos);

  // Met goals are crossed: the resources of scenario 13 in the campaign seat's stocks.
  BuildFixtureWorld();
  // Territory 1 belongs to seat 0 and gets exactly the 5000 iron asked for, so a stock equal to
  // the goal is enough. The test sets no satisfied mark itself.
  ReadyTerritory(1, 0, 100);
  SetStock(1, IRON, 5000);
  Play(13);
  EXPECT_NE(ScenarioStatusText().find(kSep + "x Obtain 5000 iron\n" + kSep), std::string::npos);
}

TEST_F(ScenarioStatus, TheTextIsCutToWhatAMessageBoxTakes) {
  // Seven full names, full-length territory names and counts as large as a damaged file holds.
  SeatPlayers(7);
  fOriginalPlayers = 0x7F;
  for (int s = 0; s < NUM_SEATS; ++s) {
    Name(s, "Abcdefghijklmnopqrstuvwxyz01234");
    shrines[s] = 1000000000;
    chSkillLevel[s] = 4;
  }
  world.numTerritories = 40;
  for (const int t : {17, 18, 37}) {
    territory[t].numTiles = 1;
    // The name fills its whole field and has no closing zero, so a reader has to stop at the
    // field's end.
    std::memset(territory[t].name, 'n', sizeof territory[t].name);
  }
  Play(16);
  gameVictoryType = ALTAR_STRIFE;
  numShrinesToWin = 1000000000;
  numTurnsToWin = 1000000000;
  ScoreArray[0].iScore = 4294967295u;
  const std::string text = ScenarioStatusText();
  // A length equal to the limit shows that the text was cut. The checks below look at the heading,
  // the score and a seat row, which come early enough to survive.
  ASSERT_EQ(text.size(), kStatusTextLimit);
  EXPECT_TRUE(text.starts_with("ChCh't Campaign Scenario #4\n\n"));
  EXPECT_NE(text.find("Score: 4294967295\n"), std::string::npos);
  EXPECT_NE(text.find("Uva Mosk\t *1000000000*\tAbcdefghijklmnopqrstuvwxyz01234  (Supercharged)\n"),
            std::string::npos);
}

TEST_F(ScenarioStatus, TheBoxShowsTheText) {
  ScriptedFrontEnd front;
  gameVictoryType = CONQUEST;
  ShowScenarioStatus();
  ASSERT_EQ(front.messages.size(), 1u);
  EXPECT_EQ(front.messages[0], "Scenario Status");
  EXPECT_EQ(front.messagePictures[0], 9);
  EXPECT_EQ(front.messageTexts[0], ScenarioStatusText());
}

// --- surrender -----------------------------------------------------------------------------------

// Seat 0 the local human at home in 1; seat 1 a computer holding 2 (a shrine, housing, people and
// a unit) and 3.
class Surrender : public ::testing::Test {
 protected:
  // Some tests call this again to get a full world back after their first half has emptied it. The
  // recorded messages belong to the fixture's front end and are not cleared by that, so they add
  // up over the whole test.
  void SetUp() override {
    BuildFixtureWorld();
    HumanAgainstComputer();
    player[0].homeTerritory = 1;
    player[1].homeTerritory = 2;
    ReadyTerritory(1, 0, 300);
    ReadyTerritory(2, 1, 400);
    ReadyTerritory(3, 1, 200);
    ASSERT_NE(CreateBuilding(&territory[2], SHRINE, 1, -1), nullptr);
    ASSERT_NE(CreateBuilding(&territory[2], HOUSING, 2, -1), nullptr);
    ASSERT_NE(PlaceUnitRecord(2, 1, INFANTRY1), nullptr);
  }
  static int Buildings(int t, int cls) { return CountBuildings(&territory[t], cls); }
  // A record with type 0 is free, so an owner number left in it is not counted.
  static int UnitsOf(int seat) {
    int n = 0;
    for (const tagArmy& a : ArmyPool()) n += a.type != 0 && a.owner == seat;
    return n;
  }
  ScriptedFrontEnd front;
};

// Both calls empty the seat, release its land and remove its housing. The shrine is the
// difference: it goes with a surrender and stays standing after an elimination.
TEST_F(Surrender, ASurrenderLeavesNothingBehindAnEliminationKeepsTheShrines) {
  _Surrender(1);
  EXPECT_EQ(player[1].controller, CONTROLLER_EMPTY);
  EXPECT_EQ(UnitsOf(1), 0);
  for (const int t : {2, 3}) {
    EXPECT_EQ(territory[t].owner, OWNER_NONE) << t;
    EXPECT_EQ(ByValue(territory[t].population), 0) << t;
  }
  EXPECT_EQ(Buildings(2, CLASS_SHRINE), 0);
  EXPECT_EQ(CountBuildingType(&territory[2], HOUSING), 0);
  ASSERT_EQ(front.messages.size(), 1u);
  EXPECT_EQ(front.messages[0], "Opponent Surrenders");
  EXPECT_EQ(front.messagePictures[0], 5);
  EXPECT_EQ(front.messageTexts[0],
            "The Cyth colony has given up all claims to the planet.  Their colonists have left.");

  SetUp();
  KillPlayersStuff(1);
  EXPECT_EQ(player[1].controller, CONTROLLER_EMPTY);
  EXPECT_EQ(territory[2].owner, OWNER_NONE);
  EXPECT_EQ(Buildings(2, CLASS_SHRINE), 1);
  EXPECT_EQ(CountBuildingType(&territory[2], HOUSING), 0);
}

TEST_F(Surrender, NoBoxOnceTheGameIsWonAndNothingForASeatThatIsNotInTheGame) {
  gameWon = 1;
  _Surrender(1);
  EXPECT_EQ(player[1].controller, CONTROLLER_EMPTY);
  EXPECT_TRUE(front.messages.empty());

  SetUp();
  player[1].controller = CONTROLLER_EMPTY;
  // Seat 1 exists but is empty; 7 is one past the last seat, and -1 and 255 are the same byte read
  // as signed and unsigned. None of these calls may change anything, so one world serves the loop.
  for (const int who : {1, 7, -1, 255}) {
    _Surrender(who);
    EXPECT_EQ(territory[2].owner, 1) << who;
    EXPECT_EQ(Buildings(2, CLASS_SHRINE), 1) << who;
    EXPECT_EQ(UnitsOf(1), 1) << who;
  }
  EXPECT_TRUE(front.messages.empty());
}

TEST_F(Surrender, TheQuestionComesOnceEvenWhenRefused) {
  TestHumanSurrender();
  EXPECT_TRUE(front.messages.empty()) << "home still held";

  // Losing home to seat 1 raises the question. The answer is queued before the call that asks; 2
  // refuses, and both the game and the seat carry on.
  territory[1].owner = 1;
  front.QueueMessageAnswer(2);
  TestHumanSurrender();
  EXPECT_EQ(front.messages, (std::vector<std::string>{"Surrender", "Refusing Surrender"}));
  EXPECT_EQ(player[0].controller, CONTROLLER_LOCAL_HUMAN);
  EXPECT_EQ(gameOver, 0);
  // Home is still lost, so the unchanged message count shows that the question is remembered as
  // asked.
  TestHumanSurrender();
  EXPECT_EQ(front.messages.size(), 2u);
}

TEST_F(Surrender, AcceptingEndsTheGameForTheLocalHuman) {
  territory[1].owner = OWNER_NONE;  // fallen to nobody: the first other seat is the conqueror
  // No answer is queued here, and the front end's default counts as consent.
  TestHumanSurrender();
  EXPECT_EQ(front.messages, (std::vector<std::string>{"Surrender", "Accepting Surrender",
                                                      "We have lost the planet!"}));
  EXPECT_EQ(front.messageTexts[0], "Are you quite sure you wish to surrender?");
  EXPECT_EQ(front.messagePictures, (std::vector<int>{18, 18, 18}));
  EXPECT_EQ(gameOver, 1);
  EXPECT_EQ(player[0].controller, CONTROLLER_EMPTY);
  EXPECT_EQ(territory[2].owner, 1) << "the other seat plays on";
}

TEST_F(Surrender, NoQuestionWithoutAConquerorOrAHomeOnThePlanet) {
  // The first row has a proper lost home but no other player to take it. The rest have an opponent
  // but no usable home: -1, 200 beyond the fixture's territories, and 0.
  const struct {
    int home;
    int otherController;
  } cases[] = {{1, CONTROLLER_EMPTY}, {-1, CONTROLLER_FIRST_COMPUTER},
               {200, CONTROLLER_FIRST_COMPUTER}, {0, CONTROLLER_FIRST_COMPUTER}};
  for (const auto& c : cases) {
    territory[1].owner = OWNER_NONE;
    player[0].homeTerritory = static_cast<int16_t>(c.home);
    player[1].controller = static_cast<int8_t>(c.otherController);
    TestHumanSurrender();
    EXPECT_TRUE(front.messages.empty()) << c.home;
    EXPECT_EQ(player[0].homeTerritory, c.home) << c.home;
  }
}

// --- research ------------------------------------------------------------------------------------

TEST(HumanResearch, TheNextProjectIsChosenOnceTheCurrentOneIsKnown) {
  BuildFixtureWorld();
  SeatPlayers(2);
  localHumanPlayer = 0;
  InitTech();
  const int first = NextAvailTech(&player[0], 0);
  ASSERT_GT(first, 0);
  player[0].curTechProject = static_cast<int8_t>(first);
  SelectHumanTech();
  EXPECT_EQ(player[0].curTechProject, first) << "still being researched";

  DiscoverTech(0, &technology[first]);
  const int next = NextAvailTech(&player[0], 0);
  // The two must differ, or the last check would also pass if SelectHumanTech had left the old
  // project in place.
  ASSERT_NE(next, first);
  SelectHumanTech();
  EXPECT_EQ(player[0].curTechProject, next);
}

// The result goes 0, 0, 1: a rival's laboratory adds nothing, the human's own adds nothing while
// switched off, and it counts once it is on and paid for.
TEST(HumanResearch, OnlyTheHumansOwnWorkingLaboratoryCounts) {
  BuildFixtureWorld();
  SeatPlayers(2);
  localHumanPlayer = 0;
  ReadyTerritory(1, 0, 100);
  ReadyTerritory(2, 1, 100);
  tagBuilding* theirs = CreateBuilding(&territory[2], RESEARCH1, 1, -1);
  ASSERT_NE(theirs, nullptr);
  theirs->flags = static_cast<int16_t>(theirs->flags | BLDG_FLAG_ON);
  EXPECT_EQ(HumanOutputResearch(), 0);
  tagBuilding* mine = CreateBuilding(&territory[1], RESEARCH1, 2, -1);
  ASSERT_NE(mine, nullptr);
  mine->flags = static_cast<int16_t>(mine->flags & ~BLDG_FLAG_ON);
  EXPECT_EQ(HumanOutputResearch(), 0) << "switched off";
  mine->flags = static_cast<int16_t>(mine->flags | BLDG_FLAG_ON | BLDG_FLAG_PAID);
  EXPECT_EQ(HumanOutputResearch(), 1);
}

}  // namespace
