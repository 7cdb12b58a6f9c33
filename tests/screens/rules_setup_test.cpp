// The game rules screen on the null display with the stand-in library's "D014": the clocks read
// back from their boxes, the threshold items each victory kind shows, what a network game forces
// and what Cancel gives back, the remembered city choice, the screen over an existing world (its
// seat buttons, the settlements recomputed, pacts ended), the two timers that never run together,
// a missing template, and the screen hashed at both depths. Answers come from scripted clicks
// inside the screen's own polls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "gamelib/ui/smenu_messages.h"
#include "platform/null/null_backend.h"
#include "screens/help_closer.h"
#include "screens/message_box_fixture.h"
#include "screens/rules_setup.h"
#include "screens/screens_services.h"
#include "screens/start_menu.h"
#include "screens/start_menu_palette.h"

namespace rules_setup_test {

using screen_fixture::ScreenTest;

int abilitiesBuilt = 0;
std::vector<int> settlementsBuilt;

class RulesSetupTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    abilitiesBuilt = 0;
    settlementsBuilt.clear();
    setupWorldRoutines.initAbilities = [] { ++abilitiesBuilt; };
    setupWorldRoutines.initSettlements = [](int initTypes) { settlementsBuilt.push_back(initTypes); };
    // The rules of a new single-player game.
    netType = 0;
    worldGen = 0;
    numPlayers = 4;
    gameVictoryType = MANIFEST_DESTINY;
    citiesToWin = 5;
    numShrinesToWin = 3;
    numTurnsToWin = 5;
    computerSkill = 2;
    eventsOn = 1;
    allowAlliances = 1;
    fastProduction = 0;
    fUseWorldSpecificResources = 0;
    autoTimer = 0;
    autoTimerClock = 120;
    lastPlayerTimer = 0;
    lastPlayerClock = 60;
    abilityType = STANDARD_ABILITY;
  }
  void TearDown() override {
    CloseSetup();
    CloseGameStartBG();
    start_menu_palette::ForgetSetupPalette();
    ScreenTest::TearDown();
  }
  // Before the first game: the screen shows in the intro window.
  void StartSetup(int depth = 16, bool withLibrary = true) {
    ASSERT_NO_FATAL_FAILURE(Start(depth, withLibrary));
    hIntroWnd = hWorldMap;
    hWorldMap = 0;
    curDialog = DLG_GAMESTART_BG;
  }

  static bool Shown(int32_t id) {
    const SMenuItem* item = FindSMenuItemID(SetupMenu(), id);
    return item != nullptr && item->visible > 0 && (item->flags & SM_FLAG_DISABLED) == 0;
  }
  static bool Checked(int32_t id) {
    const SMenuItem* item = FindSMenuItemID(SetupMenu(), id);
    return item != nullptr && (item->flags & SM_FLAG_CHECKED) != 0;
  }
  static std::string Text(int32_t id) {
    const SMenuItem* item = FindSMenuItemID(SetupMenu(), id);
    return item != nullptr && item->itemText != nullptr ? item->itemText : "";
  }
  static void SetText(int32_t id, const char* text) {
    SendSMenuItemMessage(SetupMenu(), id, SM_BY_ID, SMM_SET_TEXT, 0, reinterpret_cast<intptr_t>(text));
  }
  // A click on an item of the open screen, polled until it is taken: the screen's answer (0
  // while it stays open).
  int Click(int32_t id) {
    const RECT r = ItemRect(SetupMenu(), id);
    EXPECT_TRUE(OnScreen(r)) << "item " << id << " is not on the screen";
    input->AfterPolls(1, input->ClickAt([r] { return r; }));
    int answer = 0;
    for (int i = 0; i < 8 && answer == 0; ++i) answer = CheckSetup();
    EXPECT_EQ(input->pendingActions(), 0);
    return answer;
  }
};

// OK reads both clocks from their boxes: no number counts as 0, and each is kept within 3 to 960
// seconds.
TEST_F(RulesSetupTest, OkReadsTheClocksWithinThreeTo960Seconds) {
  struct Case {
    const char* text;
    int seconds;
  };
  const Case cases[] = {{"0", 3},   {"2", 3},     {"abc", 3},   {"5000", 960}, {"240", 240},
                        {"3", 3},   {"960", 960}, {"12abc", 12}, {"-40", 3},   {"99999999999999999999", 960},
                        {"", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartSetup();
    ASSERT_EQ(InitSetup(), 1);
    SetText(SETUP_LAST_PLAYER_CLOCK, c.text);
    SetText(SETUP_TURN_CLOCK, c.text);
    EXPECT_EQ(Click(SETUP_OK), SETUP_OK);
    EXPECT_EQ(lastPlayerClock, c.seconds);
    EXPECT_EQ(autoTimerClock, c.seconds);
    EXPECT_EQ(SetupMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
    TearDown();
    SetUp();
  }
  // Only the first 128 characters of a box are read: a number after them is not seen.
  StartSetup();
  ASSERT_EQ(InitSetup(), 1);
  const std::string late = std::string(kSetupClockTextMax, ' ') + "500";
  const std::string early = std::string(kSetupClockTextMax - 3, ' ') + "500";
  SetText(SETUP_LAST_PLAYER_CLOCK, late.c_str());
  SetText(SETUP_TURN_CLOCK, early.c_str());
  ASSERT_EQ(Text(SETUP_LAST_PLAYER_CLOCK), late) << "the box holds the whole text";
  EXPECT_EQ(Click(SETUP_OK), SETUP_OK);
  EXPECT_EQ(lastPlayerClock, 3);
  EXPECT_EQ(autoTimerClock, 500);
}

// The clocks open as numbers with their whole text selected; the screen opens over the one below
// and closes back to it.
TEST_F(RulesSetupTest, TheClocksOpenAsNumbersAndCancelReturnsToTheScreenBelow) {
  StartSetup();
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_EQ(curDialog, DLG_GAME_SETUP);
  EXPECT_EQ(Text(SETUP_TURN_CLOCK), "120");
  EXPECT_EQ(Text(SETUP_LAST_PLAYER_CLOCK), "60");
  EXPECT_EQ(Click(SETUP_CANCEL), SETUP_CANCEL);
  EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
  EXPECT_EQ(autoTimerClock, 120);
  EXPECT_EQ(lastPlayerClock, 60);
}

// Conquest shows no threshold; Altar Strife the shrines and turns; the first kind the five city
// buttons with the remembered choice still checked. The description follows the kind.
TEST_F(RulesSetupTest, EachVictoryKindShowsItsThresholds) {
  StartSetup();
  citiesToWin = 7;  // the fourth city choice
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_EQ(optionCitiesToWin, 3);
  auto shownBetween = [](int32_t first, int32_t last) {
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id)
      if (Shown(id)) ids.push_back(id);
    return ids;
  };
  const std::vector<int32_t> cities = {18, 19, 20, 21, 22};
  const std::vector<int32_t> shrinesAndTurns = {12, 13, 14, 15, 16, 17};
  EXPECT_EQ(shownBetween(12, 22), cities);
  EXPECT_TRUE(Checked(21));
  EXPECT_EQ(Text(SETUP_DESCRIPTION), SZ_VICTORY_DESCRIPTIONS[0]);

  EXPECT_EQ(Click(10), 0);
  EXPECT_EQ(gameVictoryType, CONQUEST);
  EXPECT_TRUE(shownBetween(12, 22).empty());
  EXPECT_EQ(Text(SETUP_DESCRIPTION), "Win by totally eliminating your opponents.");

  EXPECT_EQ(Click(11), 0);
  EXPECT_EQ(gameVictoryType, ALTAR_STRIFE);
  EXPECT_EQ(shownBetween(12, 22), shrinesAndTurns);
  EXPECT_TRUE(Checked(13));  // 3 shrines
  EXPECT_TRUE(Checked(16));  // 5 turns
  EXPECT_EQ(Click(14), 0);
  EXPECT_EQ(numShrinesToWin, 5);
  EXPECT_EQ(Click(17), 0);
  EXPECT_EQ(numTurnsToWin, 8);

  EXPECT_EQ(Click(9), 0);
  EXPECT_EQ(gameVictoryType, MANIFEST_DESTINY);
  EXPECT_EQ(shownBetween(12, 22), cities);
  EXPECT_TRUE(Checked(21));
  EXPECT_EQ(citiesToWin, 7);
  EXPECT_EQ(Click(22), 0);
  EXPECT_EQ(citiesToWin, 10);
  EXPECT_EQ(optionCitiesToWin, 4);

  // Cancel gives every rule back; the remembered choices stay as chosen.
  EXPECT_EQ(Click(SETUP_CANCEL), SETUP_CANCEL);
  EXPECT_EQ(gameVictoryType, MANIFEST_DESTINY);
  EXPECT_EQ(citiesToWin, 7);
  EXPECT_EQ(numShrinesToWin, 3);
  EXPECT_EQ(numTurnsToWin, 5);
  EXPECT_EQ(optionCitiesToWin, 4);
  EXPECT_EQ(shrineTableEntry, 2);
  EXPECT_EQ(turnTableEntry, 2);
}

// The sixth city value (50) is not offered: the screen opens on the remembered choice and sets
// the rule to it. A value no table holds keeps each remembered index.
TEST_F(RulesSetupTest, ValuesNotOfferedOpenAsTheRememberedChoice) {
  StartSetup();
  citiesToWin = 50;
  optionCitiesToWin = 2;
  numShrinesToWin = 4;
  shrineTableEntry = 0;
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_EQ(optionCitiesToWin, 2);
  EXPECT_EQ(citiesToWin, 5);
  EXPECT_TRUE(Checked(20));
  EXPECT_EQ(shrineTableEntry, 0);
  EXPECT_TRUE(Checked(12));
  EXPECT_EQ(iOrigCitiesToWin, 5);
}

// Every other choice sets its rule; the check boxes flip theirs.
TEST_F(RulesSetupTest, ClicksSetTheirRules) {
  StartSetup();
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_TRUE(Checked(5));   // 4 players
  EXPECT_TRUE(Checked(25));  // skill 2
  EXPECT_TRUE(Checked(40));
  EXPECT_TRUE(Checked(28));
  EXPECT_TRUE(Checked(29));
  EXPECT_FALSE(Checked(30));
  struct Case {
    int32_t id;
    int32_t* rule;
    int value;
  };
  const Case cases[] = {
      {8, &numPlayers, 7},        {3, &numPlayers, 2},       {27, &computerSkill, 4},
      {23, &computerSkill, 0},    {42, &abilityType, 2},     {41, &abilityType, 1},
      {28, &eventsOn, 0},         {30, &fastProduction, 1},  {31, &fUseWorldSpecificResources, 1},
      {29, &allowAlliances, 0},   {29, &allowAlliances, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Click(c.id), 0);
    EXPECT_EQ(*c.rule, c.value);
  }
  EXPECT_EQ(Click(SETUP_OK), SETUP_OK);
  EXPECT_EQ(numPlayers, 2);
  EXPECT_EQ(abilityType, 1);
  // Without a world OK touches neither abilities nor settlements.
  EXPECT_EQ(abilitiesBuilt, 0);
  EXPECT_TRUE(settlementsBuilt.empty());
}

// A network game opens with fast production, the turn timer and its 240 seconds, whatever they
// were; Cancel gives the timers back as they were and keeps fast production on.
TEST_F(RulesSetupTest, ANetworkGameForcesTheTurnTimerAndCancelGivesBackTheTimers) {
  StartSetup();
  netType = 1;
  fastProduction = 0;
  autoTimer = 0;
  autoTimerClock = 100;
  lastPlayerTimer = 1;
  lastPlayerClock = 50;
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_EQ(fastProduction, 1);
  EXPECT_EQ(autoTimer, 1);
  EXPECT_EQ(autoTimerClock, 240);
  EXPECT_EQ(lastPlayerTimer, 0) << "the two timers never run together";
  EXPECT_TRUE(Checked(SETUP_FAST_PRODUCTION));
  EXPECT_TRUE(Checked(SETUP_TURN_TIMER));
  EXPECT_FALSE(Checked(SETUP_LAST_PLAYER_TIMER));
  EXPECT_EQ(Text(SETUP_TURN_CLOCK), "240");
  EXPECT_TRUE(Shown(SETUP_LAST_PLAYER_TIMER)) << "a network game offers the last-player timer";

  // The timers exclude each other.
  EXPECT_EQ(Click(SETUP_LAST_PLAYER_TIMER), 0);
  EXPECT_EQ(lastPlayerTimer, 1);
  EXPECT_EQ(autoTimer, 0);
  EXPECT_FALSE(Checked(SETUP_TURN_TIMER));
  EXPECT_EQ(Click(SETUP_TURN_TIMER), 0);
  EXPECT_EQ(autoTimer, 1);
  EXPECT_EQ(lastPlayerTimer, 0);
  EXPECT_FALSE(Checked(SETUP_LAST_PLAYER_TIMER));

  SetText(SETUP_TURN_CLOCK, "500");
  EXPECT_EQ(Click(SETUP_CANCEL), SETUP_CANCEL);
  EXPECT_EQ(autoTimer, 0);
  EXPECT_EQ(autoTimerClock, 100);
  EXPECT_EQ(lastPlayerTimer, 1);
  EXPECT_EQ(lastPlayerClock, 50);
  EXPECT_EQ(fastProduction, 1);
}

// Cancel gives back every rule the screen changed, whichever item changed it.
TEST_F(RulesSetupTest, CancelGivesBackEveryRuleItChanged) {
  StartSetup();
  // A network game whose timers already stand as the network forces them, so that only the
  // clicks below change the rules.
  netType = 1;
  fastProduction = 1;
  autoTimer = 1;
  autoTimerClock = 240;
  struct Rule {
    const char* name;
    int32_t* value;
  };
  const Rule rules[] = {
      {"numPlayers", &numPlayers},
      {"numShrinesToWin", &numShrinesToWin},
      {"numTurnsToWin", &numTurnsToWin},
      {"citiesToWin", &citiesToWin},
      {"computerSkill", &computerSkill},
      {"eventsOn", &eventsOn},
      {"allowAlliances", &allowAlliances},
      {"fastProduction", &fastProduction},
      {"fUseWorldSpecificResources", &fUseWorldSpecificResources},
      {"autoTimer", &autoTimer},
      {"lastPlayerTimer", &lastPlayerTimer},
      {"lastPlayerClock", &lastPlayerClock},
      {"autoTimerClock", &autoTimerClock},
      {"abilityType", &abilityType},
  };
  std::vector<int32_t> before;
  for (const Rule& r : rules) before.push_back(*r.value);
  const int8_t victoryBefore = gameVictoryType;
  ASSERT_EQ(InitSetup(), 1);
  // Seats, shrines and turns (shown under Altar Strife), cities (under the first kind), then
  // conquest; skill, every check box, the last-player timer (which stops the turn timer) and the
  // abilities.
  for (int32_t id : {8, 11, 14, 17, 9, 22, 10, 27, 28, 29, 30, 31, 32, 42}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Click(id), 0);
  }
  for (size_t i = 0; i < std::size(rules); ++i) {
    if (rules[i].value == &lastPlayerClock || rules[i].value == &autoTimerClock) continue;  // read only by OK
    EXPECT_NE(*rules[i].value, before[i]) << rules[i].name << " was not changed";
  }
  EXPECT_NE(gameVictoryType, victoryBefore);
  EXPECT_EQ(Click(SETUP_CANCEL), SETUP_CANCEL);
  for (size_t i = 0; i < std::size(rules); ++i) EXPECT_EQ(*rules[i].value, before[i]) << rules[i].name;
  EXPECT_EQ(gameVictoryType, victoryBefore);
}

// Without a network the last-player timer is off and greyed, and a click on it does nothing.
TEST_F(RulesSetupTest, ASinglePlayerGameGreysTheLastPlayerTimer) {
  StartSetup();
  lastPlayerTimer = 1;
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_EQ(lastPlayerTimer, 0);
  EXPECT_FALSE(Shown(SETUP_LAST_PLAYER_TIMER));
  EXPECT_FALSE(Shown(SETUP_LAST_PLAYER_CAPTION));
  input->AfterPolls(1, input->ClickAt([] { return ItemRect(SetupMenu(), SETUP_LAST_PLAYER_TIMER); }));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(CheckSetup(), 0);
  EXPECT_EQ(lastPlayerTimer, 0);
  EXPECT_EQ(Click(SETUP_CANCEL), SETUP_CANCEL);
  EXPECT_EQ(lastPlayerTimer, 1) << "Cancel gives back the timer as it was before the screen";
}

// Over an existing world (the editor's rules command, in the play window): the seat buttons give
// way to item 52; OK rebuilds the abilities and, only when the world-resources switch changed,
// recomputes the settlements' yields; alliances switched off end every pact at once, and Cancel
// does not bring them back.
TEST_F(RulesSetupTest, OverAnExistingWorld) {
  Start(16);
  curDialog = DLG_WORLD;
  worldGen = 1;
  ASSERT_EQ(InitSetup(), 1);
  for (int32_t id = SETUP_PLAYERS_FIRST; id <= SETUP_PLAYERS_LAST; ++id) EXPECT_FALSE(Shown(id)) << id;
  EXPECT_TRUE(Shown(SETUP_WORLD_SEATS));
  EXPECT_EQ(Click(SETUP_OK), SETUP_OK);
  EXPECT_EQ(abilitiesBuilt, 1);
  EXPECT_TRUE(settlementsBuilt.empty()) << "the switch did not change";
  EXPECT_EQ(curDialog, DLG_WORLD);

  ASSERT_EQ(InitSetup(), 1);
  EXPECT_EQ(Click(SETUP_WORLD_RESOURCES), 0);
  EXPECT_EQ(Click(SETUP_OK), SETUP_OK);
  EXPECT_EQ(abilitiesBuilt, 2);
  EXPECT_EQ(settlementsBuilt, std::vector<int>{0});
  EXPECT_EQ(fUseWorldSpecificResources, 1);

  // Switched on and off again: no change, no recompute.
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_EQ(Click(SETUP_WORLD_RESOURCES), 0);
  EXPECT_EQ(Click(SETUP_WORLD_RESOURCES), 0);
  EXPECT_EQ(Click(SETUP_OK), SETUP_OK);
  EXPECT_EQ(settlementsBuilt.size(), 1u);

  for (PLAYER& p : player)
    for (int q = 0; q < NUM_SEATS; ++q) PACKED_SET(p.alliance, q, 3);
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_EQ(Click(SETUP_ALLIANCES), 0);
  EXPECT_EQ(allowAlliances, 0);
  for (const PLAYER& p : player)
    for (int q = 0; q < NUM_SEATS; ++q) EXPECT_EQ(PACKED_GET(p.alliance, q), 0);
  EXPECT_EQ(Click(SETUP_CANCEL), SETUP_CANCEL);
  EXPECT_EQ(allowAlliances, 1);
  for (const PLAYER& p : player)
    for (int q = 0; q < NUM_SEATS; ++q) EXPECT_EQ(PACKED_GET(p.alliance, q), 0);
  EXPECT_EQ(abilitiesBuilt, 3) << "Cancel rebuilds nothing";
}

// Without a world, alliances off leave the pacts alone (there are none in play).
TEST_F(RulesSetupTest, WithoutAWorldAlliancesOffLeavesThePactTable) {
  StartSetup();
  PACKED_SET(player[1].alliance, 2, 3);
  ASSERT_EQ(InitSetup(), 1);
  EXPECT_FALSE(Shown(SETUP_WORLD_SEATS));
  EXPECT_TRUE(Shown(SETUP_PLAYERS_FIRST));
  EXPECT_EQ(Click(SETUP_ALLIANCES), 0);
  EXPECT_EQ(PACKED_GET(player[1].alliance, 2), 3);
  PACKED_SET(player[1].alliance, 2, 0);
}

// Help opens the help overview; the screen stays.
TEST_F(RulesSetupTest, HelpOpensTheOverview) {
  StartSetup();
  helpBrowserRecord = HelpBrowserRecord{};
  ASSERT_EQ(InitSetup(), 1);
  help_closer::CloseHelpWhenItOpens(input.get());
  EXPECT_EQ(Click(SETUP_HELP), 0);
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, HelpOverview());
  EXPECT_EQ(curDialog, DLG_GAME_SETUP);
}

// The modal run answers by its buttons, and without "D014" it answers Cancel with nothing
// changed.
TEST_F(RulesSetupTest, RunAnswersByItsButtonsAndCancelWithoutItsTemplate) {
  StartSetup();
  input->AfterPolls(3, input->ClickAt([] { return ItemRect(SetupMenu(), 6); }));
  input->AfterPolls(9, input->ClickAt([] { return ItemRect(SetupMenu(), SETUP_OK); }));
  input->AfterPolls(300, [] {
    ADD_FAILURE() << "the screen was never answered";
    sessionDone = 1;
  });
  EXPECT_EQ(RunSetupDialog(), SETUP_OK);
  EXPECT_EQ(numPlayers, 5);
  EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
  EXPECT_EQ(dontProcessMessages, 0);
  TearDown();
  SetUp();

  StartSetup(16, /*withLibrary=*/false);
  netType = 1;
  EXPECT_EQ(RunSetupDialog(), SETUP_CANCEL);
  EXPECT_EQ(curDialog, DLG_GAMESTART_BG);
  EXPECT_EQ(autoTimer, 0) << "nothing was forced";
  EXPECT_EQ(fastProduction, 0);
}

// The rules screen of a new game over the start background, drawn into the play port and copied
// to the screen, at 8 bits (under the setup palette the game installs) and 16 bits. A wrong hash
// leaves the screen as a PNG.
TEST_F(RulesSetupTest, TheRulesScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, "rules-8", 0xce86a07d6acbf81full}, {16, "rules-16", 0xf92283e44c52e6b5ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartSetup(c.depth);
    if (c.depth == 8) {
      ASSERT_NO_FATAL_FAILURE(start_menu_palette::InstallSetupPalette(palette, window));
    }
    curDialog = DLG_NONE;
    ASSERT_EQ(InitGameStartBG(), 1);
    DrawGameStartBG();
    ASSERT_EQ(InitSetup(), 1);
    DrawSetup();
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace rules_setup_test
