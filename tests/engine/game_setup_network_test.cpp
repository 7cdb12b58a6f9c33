// The setup step machine's network paths: a game launched by a match-making service (new game,
// load, join), the host's wait for players, the slave's wait for the start, and state 65's
// network load on the master and on a slave, the session functions answering from their table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/network_services.h"
#include "engine/game/game_setup.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "platform/messages.h"
#include "screens/message_box.h"
#include "tests/engine/game_setup_fixture.h"

namespace game_setup_network_test {

using game_setup_fixture::SetupMachineTest;
using States = std::vector<int>;
using game_setup_fixture::Lines;

// A launch file as a match-making service writes one for a new game: the rules differ from every
// start value, the planet is a standard medium one.
const Lines kMeta = {{"File Type", "new_game"}, {"Version", "34"}, {"Name", "Evening match"}};
const Lines kScenario = {
    {"Players", "4"},            {"Victory Condition", "conquest"}, {"Win Cities", "7"},
    {"Win Shrines", "3"},        {"Win Turns", "5"},                {"AI Skill Level", "1"},
    {"Random Events", "false"},  {"Allow Alliances", "false"},      {"Fast Production", "true"},
    {"World Resources", "true"}, {"Last Player Timer", "false"},     {"Last Player Clock", "960"},
    {"Auto Timer", "true"},      {"Auto Timer Clock", "3"},         {"Racial Abilities", "no_ability"},
};
const Lines kWorld = {{"Type", "medium"},        {"Size", "25"},
                      {"Color", "earthlike"},    {"Percent Oceans", "40"},
                      {"Percent Plains", "20"},  {"Percent Forests", "10"},
                      {"Percent Swamps", "10"},  {"Percent Mountains", "10"},
                      {"Percent Wastelands", "10"}};

Lines Startup(const char* role, const char* save) {
  return {{"Role", role}, {"Save File", save}, {"Master Address", "10.0.0.7"}};
}

class GameSetupNetwork : public SetupMachineTest {
 protected:
  void WriteNewGameLaunch(const char* role) {
    WriteLaunchFile({{"Meta", kMeta}, {"Scenario Options", kScenario}, {"World", kWorld},
                     {"Startup", Startup(role, "saves\\game1.sav")}});
  }
  // Every poll of the host's box, one more machine logs in.
  void JoinOnePerPoll() {
    onPoll = [] {
      ++numLoggedPlayers;
      return 0;
    };
  }
};

TEST_F(GameSetupNetwork, ALaunchedNewGameHostsWithTheLaunchFilesRules) {
  CopyDemo(kDemoMultiplayerSave, kDemoMultiplayerSave);  // which it must not load
  WriteNewGameLaunch("master");
  chMSGameType = 1 | 16;
  networkSessionAnswers.services = 8 | 4;
  networkSessionAnswers.initialize = 1;
  networkSessionAnswers.masterGame = 77;
  JoinOnePerPoll();
  // Every rule starts away from the launch file's value.
  eventsOn = 1;
  fUseWorldSpecificResources = 0;
  lastPlayerTimer = 1;
  EXPECT_EQ(GetGameOptions(), 1);
  EXPECT_EQ(states, (States{51, 52, 54, 57, 58, 59, 62, 65, 66, 67, 68}));
  EXPECT_STREQ(loadMultiGame, "");
  EXPECT_EQ(loadNetGame, 0);
  EXPECT_EQ(raceScreens, 0) << "no network load";
  // The fifteen rule values of the launch file.
  EXPECT_EQ(numPlayers, 4);
  EXPECT_EQ(gameVictoryType, 1);
  EXPECT_EQ(citiesToWin, 7);
  EXPECT_EQ(numShrinesToWin, 3);
  EXPECT_EQ(numTurnsToWin, 5);
  EXPECT_EQ(computerSkill, 3);  // the key's value plus 2
  EXPECT_EQ(eventsOn, 0);
  EXPECT_EQ(allowAlliances, 0);
  EXPECT_EQ(fastProduction, 1);
  EXPECT_EQ(fUseWorldSpecificResources, 1);
  EXPECT_EQ(lastPlayerTimer, 0);
  EXPECT_EQ(lastPlayerClock, 960);
  EXPECT_EQ(autoTimer, 1);
  EXPECT_EQ(autoTimerClock, 3);
  EXPECT_EQ(abilityType, NO_ABILITY);
  // Hosted over TCP/IP under the launch file's name.
  EXPECT_EQ(masterType, 0);
  EXPECT_EQ(netType, 8);
  // A new game's launch file names no game: the hosted game keeps its name.
  EXPECT_STREQ(multiGameName, "Game 1");
  EXPECT_EQ(networkSessionAnswers.asked.hostedName, "Game 1");
  EXPECT_EQ(multiGameNumber, 77);
  EXPECT_EQ(optionWorldSize, WT_MEDIUM);
  EXPECT_EQ(world.w, 25);
  EXPECT_EQ(networkSessionAnswers.asked.closes, 1);
  EXPECT_EQ(networkSessionAnswers.asked.slaveInfos, 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GameSetupNetwork, WithoutTcpIpALaunchedGameGoesBackToTheStartMenu) {
  WriteNewGameLaunch("master");
  struct Case {
    int services, initialize;
    const char* text;
  };
  const Case cases[] = {
      {4, 1,
       "The TCP/IP (Internet) service is not available.  Please exit the game and make sure that "
       "you have TCP/IP installed and that it is configured correctly."},
      {8, 0,
       "The TCP/IP (Internet) service could not be initialized.  Please exit the game and make "
       "sure that your TCP/IP settings are correct."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.services);
    states.clear();
    boxes.clear();
    chMSGameType = 1 | 16;
    networkSessionAnswers.services = c.services;
    networkSessionAnswers.initialize = c.initialize;
    startMenu = {12};
    EXPECT_EQ(GetGameOptions(), 0);
    EXPECT_EQ(states, (States{51, 52, 54, 52, 50}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Network Error");
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(chMSGameType, 0);
    EXPECT_TRUE(startMenu.empty()) << "the start menu ran for the player";
  }
}

TEST_F(GameSetupNetwork, ALaunchedLoadIsTheMastersAlone) {
  CopyDemo(kDemoMultiplayerSave, "match.SAV");
  const Lines meta = {{"File Type", "saved_game"}, {"Version", "34"}, {"Name", "Evening match"}};
  // The master loads the launch file's saved game.
  WriteLaunchFile({{"Meta", meta}, {"Startup", Startup("master", "match.SAV")}});
  chMSGameType = 2 | 16;
  EXPECT_EQ(GetGameType(), DLG_GAMESTART_LOAD);
  EXPECT_EQ(GetLoadGame(), DLG_MULTI_SETUP);
  EXPECT_STREQ(loadMultiGame, "match.SAV");
  EXPECT_EQ(loadNetGame, 1);
  EXPECT_EQ(numPlayers, 4);
  // The hosted game takes the launch file's name and, with a save pending, waits for players.
  EXPECT_EQ(GetGameName(), DLG_MASTER_WAIT);
  EXPECT_STREQ(multiGameName, "Evening match");

  // A machine the launch file does not name as master joins instead of loading ...
  WriteLaunchFile({{"Meta", meta}, {"Startup", Startup("slave", "match.SAV")}});
  chMSGameType = 2;
  EXPECT_EQ(GetGameType(), DLG_MULTI_SETUP);
  EXPECT_STREQ(loadMultiGame, "");
  // ... and, asked to load all the same, is told so and goes back to the start menu.
  EXPECT_EQ(GetLoadGame(), DLG_TYPE);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Load Game Error");
  EXPECT_EQ(chMSGameType, 0);
  EXPECT_STREQ(loadMultiGame, "");
  EXPECT_EQ(loadNetGame, 0);
}

TEST_F(GameSetupNetwork, ALaunchedSlaveJoinsTheMastersAddress) {
  WriteNewGameLaunch("slave");
  chMSGameType = 1;
  networkSessionAnswers.services = 8;
  networkSessionAnswers.initialize = 1;
  networkSessionAnswers.enterGameAt = 1;
  joinGame = {5};
  selectedGame = 2;
  networkSessionAnswers.onEnterGame = [] { netGameStarted = 1; };
  EXPECT_EQ(GetGameOptions(), 1);
  EXPECT_EQ(states, (States{51, 52, 54, 61, 63, 65, 66, 67, 68}));
  EXPECT_EQ(masterType, 1);
  EXPECT_EQ(networkSessionAnswers.asked.address, "10.0.0.7");
  EXPECT_EQ(networkSessionAnswers.asked.enteredGame, 2);
  EXPECT_EQ(chMSGameType, 0);

  // The address refused, or the join screen cancelled: the start menu, launch dropped.
  for (int refused = 0; refused < 2; ++refused) {
    SCOPED_TRACE(refused);
    chMSGameType = 1;
    networkSessionAnswers.enterGameAt = refused ? 0 : 1;
    joinGame = {6};
    EXPECT_EQ(GetSelectGame(), DLG_TYPE);
    EXPECT_EQ(chMSGameType, 0);
  }
  // Not launched, a cancelled join goes back to the multiplayer screen.
  joinGame = {6};
  EXPECT_EQ(GetSelectGame(), DLG_MULTI_SETUP);
}

TEST_F(GameSetupNetwork, TheHostsBoxCountsThePlayersWhoJoined) {
  netType = 8;
  numPlayers = 3;
  int polls = 0;
  onPoll = [&polls] {
    ++polls;
    if (polls == 2) numLoggedPlayers = 2;
    return polls == 4 ? 3 : 0;  // OK once two are in
  };
  EXPECT_EQ(WaitForPlayers(), 1);
  ASSERT_EQ(polledTexts.size(), 2u);
  EXPECT_EQ(polledTitles[0], "Waiting for More Players");
  EXPECT_EQ(polledTexts[0], "Kestrane 2 is waiting for 3 players.\n\nOnly you have joined so far.");
  EXPECT_EQ(polledTexts[1], "Waiting for 3 players.\n\nIncluding you, the game now has 2 players.");
  EXPECT_EQ(networkSessionAnswers.asked.closes, 1);
  EXPECT_EQ(pCurMessage, nullptr);

  // Cancel: 2, the game stays open; a quit ends the wait as Cancel does.
  polledTexts.clear();
  polledTitles.clear();
  netType = 2;
  onPoll = [] { return 4; };
  EXPECT_EQ(WaitForPlayers(), 2);
  EXPECT_EQ(polledTitles[0], "Waiting for Connect");
  onPoll = [] {
    sessionDone = 1;
    return 0;
  };
  EXPECT_EQ(WaitForPlayers(), 2);
  EXPECT_EQ(networkSessionAnswers.asked.closes, 1);
  EXPECT_EQ(pCurMessage, nullptr);
}

TEST_F(GameSetupNetwork, TheMasterWaitEndsByItsOutcome) {
  struct Case {
    const char* name;
    int netType, services, initialize, masterGame;
    bool launched;
    int poll;  // the box's answer
    int next;
    const char* errorTitle;
  };
  const Case cases[] = {
      {"all joined", 8, 8, 1, 5, false, 0, DLG_SELECT_RACE, nullptr},
      {"cancelled", 8, 8, 1, 5, false, 4, DLG_MULTI_SETUP, nullptr},
      {"cancelled, launched", 8, 8, 1, 5, true, 4, DLG_TYPE, nullptr},
      {"service missing", 4, 8, 1, 5, false, 0, DLG_MULTI_SETUP, "Netbios Error"},
      {"serial service fails", 2, 2, 0, 5, false, 0, DLG_MULTI_SETUP, "Serial Error"},
      {"no game hosted", 8, 8, 1, 0, true, 0, DLG_TYPE, "Netbios Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    networkSessionAnswers = NetworkSessionAnswers{};
    netType = c.netType;
    networkSessionAnswers.services = c.services;
    networkSessionAnswers.initialize = c.initialize;
    networkSessionAnswers.masterGame = c.masterGame;
    chMSGameType = c.launched ? 1 | 16 : 0;
    numPlayers = 2;
    const int answer = c.poll;
    onPoll = [answer] {
      if (answer != 0) return answer;
      ++numLoggedPlayers;
      return 0;
    };
    EXPECT_EQ(MasterWait(), c.next);
    if (c.errorTitle != nullptr) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, c.errorTitle);
      EXPECT_EQ(boxes[0].text, "Couldn't initialize connection.");
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(multiGameNumber, c.masterGame);
      EXPECT_EQ(networkSessionAnswers.asked.slaveInfos, c.next == DLG_SELECT_RACE ? 1 : 0);
    }
    if (c.launched) {
      EXPECT_EQ(chMSGameType, 0);
    }
    EXPECT_EQ(pCurMessage, nullptr) << "every box closed";
  }
}

TEST_F(GameSetupNetwork, ASlavesCancelEndsTheSession) {
  EXPECT_EQ(SlaveWait(), DLG_MULTI_SETUP) << "no game chosen";
  selectedGame = 1;
  onPoll = [] { return 4; };
  EXPECT_EQ(SlaveWait(), DLG_MULTI_SETUP);
  EXPECT_EQ(sessionDone, 1);
  EXPECT_EQ(polledTitles.back(), "Waiting for Game");
  EXPECT_EQ(polledTexts.back(), "Kestrane 2 is waiting for the master computer to start the game.");
  EXPECT_EQ(networkSessionAnswers.asked.enteredGame, 1);

  sessionDone = 0;
  chMSGameType = 1;
  EXPECT_EQ(SlaveWait(), DLG_TYPE);
  EXPECT_EQ(sessionDone, 1);
  EXPECT_EQ(chMSGameType, 0);

  // The master starts the game while the box is up.
  sessionDone = 0;
  chMSGameType = 1;
  onPoll = [] {
    netGameStarted = 1;
    return 0;
  };
  EXPECT_EQ(SlaveWait(), DLG_SELECT_RACE);
  EXPECT_EQ(sessionDone, 0);
  EXPECT_EQ(chMSGameType, 0);
  EXPECT_EQ(pCurMessage, nullptr);
}

// The host of the multiplayer demonstration: the game is named, the players wait, the races are
// chosen and the master sends the saved game; the loaded game skips the setup.
TEST_F(GameSetupNetwork, TheMasterLoadsTheMultiplayerSaveAfterTheRaces) {
  CopyDemo(kDemoMultiplayerSave, kDemoMultiplayerSave);
  startMenu = {5};
  onMultiSetup = [] {
    masterType = 0;
    netType = 8;
  };
  multiSetup = {3};
  hostName = {5};
  networkSessionAnswers.services = 8;
  networkSessionAnswers.initialize = 1;
  networkSessionAnswers.masterGame = 3;
  networkSessionAnswers.loadNetGame = 1;
  std::string loading;
  networkSessionAnswers.onLoadNetGame = [&loading] { loading = loadMultiGame; };
  JoinOnePerPoll();
  gameSeed = 4242;
  MySrand(1);
  EXPECT_EQ(GetGameOptions(), 1);
  EXPECT_EQ(states, (States{51, 52, 54, 57, 62, 65, 68}));
  EXPECT_EQ(raceScreens, 1);
  EXPECT_EQ(loading, kDemoMultiplayerSave);
  EXPECT_EQ(skipGameSetup, 1);
  // The synchronised generator was seeded with gameSeed before the races were chosen.
  const int drawn = MyRand("after");
  MySrand(4242);
  EXPECT_EQ(drawn, MyRand("after"));

  // A send that fails leaves nothing pending and the planet as it was.
  states.clear();
  world = WORLD{};
  world.w = world.h = 20;
  skipGameSetup = 0;
  startMenu = {5, 12};
  multiSetup = {3};
  hostName = {5};
  networkSessionAnswers.loadNetGame = 0;
  EXPECT_EQ(GetGameOptions(), 0);
  EXPECT_EQ(states, (States{51, 52, 54, 57, 62, 65, 52, 50}));
  EXPECT_EQ(world.w, 20);
  EXPECT_EQ(loadNetGame, 0);
  EXPECT_EQ(skipGameSetup, 0);
}

// A slave's state 65: after the race screen it waits for the master's game, and a quit ends the
// wait (and the session) as well.
TEST_F(GameSetupNetwork, ASlavesNetworkLoadWaitsForTheGameOrAQuit) {
  loadNetGame = 1;
  int pumps = 0;
  static int* counter = nullptr;
  counter = &pumps;
  plat::SetEventPump([] {
    if (++*counter == 3) loadNetDone = 1;
  });
  loadNetDone = 1;  // left from before: cleared when the races are chosen
  EXPECT_EQ(GetRace(), DLG_EXIT);
  EXPECT_EQ(raceScreens, 1);
  EXPECT_GE(pumps, 3);
  EXPECT_EQ(skipGameSetup, 1);

  skipGameSetup = 0;
  plat::SetEventPump(nullptr);
  plat::PostQuitMessage(0);
  EXPECT_EQ(GetRace(), DLG_QUITGAME);
  EXPECT_EQ(sessionDone, 1);
  EXPECT_EQ(skipGameSetup, 0);

  // Without a network load state 65 only moves on.
  loadNetGame = 0;
  EXPECT_EQ(GetRace(), DLG_BUILD_WORLD);
  EXPECT_EQ(raceScreens, 2);
}

}  // namespace game_setup_network_test
