// The setup step machine on one machine: the paths through the start menu, its sub-menus, the
// rules, planet and custom planet screens; the demonstration games; the multiplayer load and what
// an abandoned one leaves; the setup palette; the memory question; the bounded names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/game/game_setup.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/save/loading.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "engine/world/world_generation.h"
#include "platform/path_translation.h"
#include "presentation/presentation_services.h"
#include "tests/engine/game_setup_fixture.h"

namespace game_setup_test {

using game_setup_fixture::SetupMachineTest;
using States = std::vector<int>;

// Runs the setup steps against scripted screen answers and compares the steps taken, the value
// returned and the globals left behind. A test fills the answer queues, then calls either the
// whole machine through GetGameOptions or RunSession, or a single step function whose return value
// names the next screen. Answers are taken from a queue in order, so the same screen can reply
// differently on a second visit. Message boxes and opened sub-menus are recorded in lists that the
// tests read back afterwards.
class GameSetup : public SetupMachineTest {};

TEST_F(GameSetup, PathsThroughTheStartMenuAndItsScreens) {
  struct Case {
    const char* name;
    // Button answers in the order the screens use them up; a screen visited twice needs two
    // entries.
    std::vector<int> start, sub, rules;
    // The planet size chosen and the button pressed: 12 accepts the size, 13 cancels back to the
    // rules.
    std::vector<std::pair<int, int>> size;
    // 59 accepts the custom planet, 60 goes back to the size screen.
    std::vector<int> custom;
    // The step numbers expected, in order; accepted setups end in 68 and quits in 50.
    States path;
    int result;
  };
  // In the size-cancelled case, rules answer 44 leads to step 59, where 13 returns to 58. The
  // second 44 leads to 59 again, the custom size opens 60, its answer 60 returns to 59, and the
  // small size goes on to 65.
  const Case cases[] = {
      {"new game with the current settings", {6}, {}, {}, {}, {}, {51, 52, 65, 66, 67, 68}, 1},
      {"load screen back, then quit", {10, 12}, {}, {}, {}, {}, {51, 52, 46, 52, 50}, 0},
      {"editor: rules, a custom planet",
       {9}, {13}, {44}, {{WT_CUSTOM, 12}}, {59},
       {51, 52, 47, 58, 59, 60, 65, 66, 67, 68}, 1},
      {"editor: rules cancelled", {9, 12}, {13}, {45}, {}, {}, {51, 52, 47, 58, 52, 50}, 0},
      {"editor: load a scenario", {9, 12}, {14}, {}, {}, {}, {51, 52, 47, 46, 52, 50}, 0},
      {"editor: sub-menu gone", {9, 12}, {}, {}, {}, {}, {51, 52, 47, 52, 50}, 0},
      {"planet size cancelled goes back to the rules, custom cancelled to the size",
       {9}, {13}, {44, 44}, {{WT_LARGE, 13}, {WT_CUSTOM, 12}, {WT_SMALL, 12}}, {60},
       {51, 52, 47, 58, 59, 58, 59, 60, 59, 65, 66, 67, 68}, 1},
      {"nothing, high scores, web site, then a quit",
       {7, 8, 11, 12}, {}, {}, {}, {}, {51, 52, 52, 52, 52, 50}, 0},
      {"an unknown answer quits", {3}, {}, {}, {}, {}, {51, 52, 50}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    states.clear();
    startMenu.assign(c.start.begin(), c.start.end());
    subMenu.assign(c.sub.begin(), c.sub.end());
    rules.assign(c.rules.begin(), c.rules.end());
    planetSize.assign(c.size.begin(), c.size.end());
    planetOptions.assign(c.custom.begin(), c.custom.end());
    // An editor case can leave this mode set, and the next case must not start with it.
    worldGen = 0;
    EXPECT_EQ(GetGameOptions(), c.result);
    EXPECT_EQ(states, c.path);
    // A leftover answer means a screen was shown less often than scripted, so both the queues and
    // the path have to match.
    EXPECT_TRUE(startMenu.empty() && subMenu.empty() && rules.empty() && planetSize.empty() &&
                planetOptions.empty())
        << "every scripted answer was taken";
  }
  // The counts run over all the cases; only the case with answers 8 and 11 opens these two, so
  // each ends at one.
  EXPECT_EQ(highScoresShown, 1);
  EXPECT_EQ(webSiteShown, 1);
}

TEST_F(GameSetup, WithoutTheDriversOverrideTheSessionRunsTheMachine) {
  // With an override installed RunSession would bypass the machine, and the path below would prove
  // nothing.
  ASSERT_FALSE(gameHooks.getGameOptions);
  startMenu = {12};
  RunSession();
  EXPECT_EQ(states, (States{51, 52, 50}));
  EXPECT_TRUE(startMenu.empty());

  // The override, where a driver installs one, stands for the whole machine.
  states.clear();
  // Returns 0, the same result as a quit. No recorded step afterwards shows that the machine was
  // not entered at all.
  gameHooks.getGameOptions = [] { return 0; };
  RunSession();
  EXPECT_TRUE(states.empty());
}

TEST_F(GameSetup, TheStartMenuClearsTheNetworkRolesAndRaisesTheSeats) {
  // Each global starts away from its expected value, so the checks fail if the start menu leaves
  // one alone.
  netType = 8;
  masterType = 1;
  gameMaster = 3;
  worldGen = 1;
  numPlayers = 1;
  // Answer 9 enters the editor, whose sub-menu has no scripted answer and so falls back to the
  // start menu, where 12 quits.
  startMenu = {9, 12};
  EXPECT_EQ(GetGameOptions(), 0);
  EXPECT_EQ(netType, 0);
  EXPECT_EQ(masterType, 0);
  EXPECT_EQ(gameMaster, 0);
  EXPECT_EQ(numPlayers, 2);
  EXPECT_EQ(worldGen, 0) << "the second visit of the start menu clears the editor mode the first set";
  EXPECT_EQ(subMenusOpened, (std::vector<int>{DLG_GAMESTART_SCENARIOTYPE}));
  // The colour is drawn at random, so only its range of 0 to 5 can be checked.
  EXPECT_GE(world.color, 0);
  EXPECT_LT(world.color, 6);
}

TEST_F(GameSetup, TheStartMenuAndThePlanetStepInstallTheSetupPalette) {
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step == 0 ? "start menu" : "planet step");
    // The filler shows up any entry the step fails to write, and wipes what the first round
    // installed before the second is tested.
    std::memset(pfinalPal, 0x5A, sizeof pfinalPal);
    if (step == 0) {
      // No answer is scripted, so the step ends in a quit; the palette must be installed even
      // then.
      EXPECT_EQ(GetGameType(), DLG_QUITGAME);
    } else {
      EXPECT_EQ(GetPlanetType(), DLG_RULES);  // the size screen cancelled
    }
    // Entries below 10 and above 245 are left out of the comparison.
    for (int i = 10; i <= 245; ++i) {
      const PLANET_RGBQUAD want = planetsPal[static_cast<size_t>(i)];
      ASSERT_EQ(std::memcmp(&pfinalPal[i], &want, sizeof want), 0) << "entry " << i;
    }
  }
}

TEST_F(GameSetup, TheSinglePlayerDemonstrationLoadsAndSkipsTheSetup) {
  CopyDemo(kDemoSinglePlayerSave, kDemoSinglePlayerSave);
  startMenu = {4};
  EXPECT_EQ(GetGameOptions(), 1);
  // The path jumps from 52 to 68, passing over steps 65 to 67 that a new game goes through.
  EXPECT_EQ(states, (States{51, 52, 68}));
  EXPECT_EQ(skipGameSetup, 1);
  EXPECT_EQ(gameTurn, 3) << "autogame saved it as turn 3 began";
  EXPECT_EQ(numPlayers, 3);
  EXPECT_EQ(player[localHumanPlayer].controller, CONTROLLER_LOCAL_HUMAN);
  EXPECT_TRUE(boxes.empty());

  // Played again from the settlement view with the same planet in memory (the start menu's planet
  // type drawn as the saved one), so the load keeps the view: the demonstration still opens on the
  // world map.
  uint32_t seed = 1;
  while (LocalSrand(seed), LocalRand() % 6 != world.color) ++seed;
  // The search has already used up the matching draw. Seeding again makes it the first draw the
  // start menu takes, so the planet type comes out equal to the saved one.
  LocalSrand(seed);
  curDialog = DLG_SETTLEMENT;
  startMenu = {4};
  EXPECT_EQ(GetGameOptions(), 1);
  EXPECT_EQ(curDialog, DLG_WORLD);
}

TEST_F(GameSetup, TheDemonstrationsAreFoundBesideTheProgram) {
  // Nothing in the current folder: the build's game folder holds both.
  struct ProgramFolder {
    ProgramFolder() { plat::SetProgramFolder(std::string(KESTRANE_BINARY_DIR) + "/game"); }
    // Puts the folder back however the test ends, so later tests don't find the demonstrations
    // there.
    ~ProgramFolder() { plat::SetProgramFolder(""); }
  } beside;
  startMenu = {4};
  EXPECT_EQ(GetGameOptions(), 1);
  EXPECT_EQ(states, (States{51, 52, 68}));
  EXPECT_EQ(gameTurn, 3);
  // Start menu answer 4 opens the single-player demonstration, so the multiplayer one is passed to
  // its loader directly.
  EXPECT_EQ(DoLoadMulti(DemonstrationPath(kDemoMultiplayerSave).c_str()), DLG_MULTI_SETUP);
  EXPECT_EQ(numPlayers, 4);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GameSetup, AMissingDemonstrationGoesBackToTheStartMenu) {
  // The second answer is needed because the failed load shows the start menu again: 52 appears
  // twice in the path before the quit.
  startMenu = {4, 12};
  EXPECT_EQ(GetGameOptions(), 0);
  EXPECT_EQ(states, (States{51, 52, 52, 50}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Load Game Error");
  EXPECT_EQ(skipGameSetup, 0);
}

TEST_F(GameSetup, AMultiplayerSaveGivesItsSeatsAndRacesAndUnclaimsEverySeat) {
  CopyDemo(kDemoMultiplayerSave, "four.SAV");
  // A seat other than the first, so the loop below can tell that the local seat is kept by its
  // number.
  localHumanPlayer = 2;
  EXPECT_EQ(DoLoadMulti("four.SAV"), DLG_MULTI_SETUP);
  EXPECT_STREQ(loadMultiGame, "four.SAV");
  EXPECT_EQ(loadNetGame, 1);
  EXPECT_EQ(numPlayers, 4);
  int races = 0;
  // Counts the set bits, one for each race; four seats must give four different races.
  for (int r = 0; r < 7; ++r) races += (loadMultiRaces >> r) & 1;
  EXPECT_EQ(races, 4);
  for (int p = 0; p < NUM_SEATS; ++p) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(IsNoRace(player[p].race));
    EXPECT_EQ(player[p].controller, p == 2 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_EMPTY);
  }
  // The whole record is compared byte by byte, so the expected one is filled the same way, padding
  // included.
  WORLD filled;
  std::memset(&filled, 0xFF, sizeof filled);
  EXPECT_EQ(std::memcmp(&world, &filled, sizeof world), 0) << "the load will find the planet changed";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GameSetup, AZeroSeatSaveIsRefusedWithNothingPending) {
  // A saved game whose seats nobody plays.
  CopyDemo(kDemoSinglePlayerSave, "demo.SAV");
  // A real game is loaded first so that the file saved below is well formed and differs only in
  // having no seat in play.
  ASSERT_EQ(DoLoadGameData("demo.SAV", 1), 1);
  for (PLAYER& p : player) p.controller = CONTROLLER_EMPTY;
  ASSERT_EQ(SaveGame("empty.SAV", 0, 0), 1);

  world = WORLD{};
  world.w = world.h = 25;
  world.terSize = 14;
  const WORLD before = world;
  // Set to a nonzero value so that the check for 0 shows the refusal clears it.
  chMSGameType = 2 | 16;
  EXPECT_EQ(DoLoadMulti("empty.SAV"), DLG_TYPE);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Load Game Error");
  EXPECT_EQ(boxes[0].text, "empty.SAV is not a valid saved game.  Unable to load game.");
  EXPECT_STREQ(loadMultiGame, "");
  EXPECT_EQ(loadNetGame, 0);
  EXPECT_EQ(chMSGameType, 0);
  EXPECT_EQ(std::memcmp(&world, &before, sizeof world), 0) << "the planet record is the one before";

  // A null name takes the same way back to the start menu, and the planet is again left alone.
  EXPECT_EQ(DoLoadMulti(nullptr), DLG_TYPE);
  EXPECT_EQ(std::memcmp(&world, &before, sizeof world), 0);
}

// An abandoned multiplayer load leaves the planet as it was: for a new game with the current
// settings, and for the custom planet screen, which starts from the planet record.
TEST_F(GameSetup, AnAbandonedMultiplayerLoadRestoresThePlanet) {
  CopyDemo(kDemoMultiplayerSave, kDemoMultiplayerSave);
  world = WORLD{};
  world.w = world.h = 35;
  world.terSize = 16;
  // Gives the terrains 10 to 15, a different value each, so a mix restored in the wrong order
  // would show.
  for (int i = 0; i < 6; ++i) world.percentTerrain[i] = static_cast<int8_t>(10 + i);

  // Answer 5 opens the multiplayer load, the setup screen's 4 abandons it at step 54, and 6 then
  // starts a game with the current settings.
  startMenu = {5, 6};
  multiSetup = {4};
  EXPECT_EQ(GetGameOptions(), 1);
  EXPECT_EQ(states, (States{51, 52, 54, 52, 65, 66, 67, 68}));
  EXPECT_EQ(loadNetGame, 0) << "no network load runs";
  EXPECT_STREQ(loadMultiGame, "");
  EXPECT_EQ(raceScreens, 0);
  EXPECT_EQ(world.w, 35);
  EXPECT_EQ(world.h, 35);
  EXPECT_EQ(world.terSize, 16);
  EXPECT_EQ(world.percentTerrain[5], 15);

  states.clear();
  WORLD seen{};
  startMenu = {5, 9};
  multiSetup = {4};
  subMenu = {13};
  rules = {44};
  planetSize = {{WT_CUSTOM, 12}};
  planetOptions = {59};
  // Copies the planet as the custom planet screen sees it, before later steps can change it.
  onPlanetOptions = [&seen] { seen = world; };
  EXPECT_EQ(GetGameOptions(), 1);
  EXPECT_EQ(states, (States{51, 52, 54, 52, 47, 58, 59, 60, 65, 66, 67, 68}));
  EXPECT_EQ(seen.w, 35);
  EXPECT_EQ(seen.terSize, 16);
  EXPECT_EQ(seen.percentTerrain[0], 10);
}

TEST_F(GameSetup, TheMemoryQuestionComesAbove900Tiles) {
  machineMegabytesOverride = 8;
  struct Case {
    int w, h;
    int answer;  // 1 OK: go back, 2 Cancel: play on
    bool asked;
    int next;
  };
  // 30 by 30 is exactly 900 and is not asked about; its unused answer 1 would have led back to the
  // custom planet. 17 by 53 is 901, the smallest count above the limit.
  const Case cases[] = {
      {30, 30, 1, false, DLG_SELECT_RACE},  // 900 tiles
      {17, 53, 1, true, DLG_CUSTOM_PLANET},  // 901 tiles, back to the custom planet
      {17, 53, 2, true, DLG_SELECT_RACE},
      {40, 40, 2, true, DLG_SELECT_RACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " by " << c.h << " answer " << c.answer);
    boxes.clear();
    // Replaces the whole queue, since the case without a question leaves its answer behind.
    messageAnswers = {c.answer};
    planetOptions = {59};
    // Stands in for the player typing a size: the step reads the planet record after the screen
    // closes.
    onPlanetOptions = [&c] {
      world.w = static_cast<int8_t>(c.w);
      world.h = static_cast<int8_t>(c.h);
    };
    EXPECT_EQ(GetCustomPlanet(), c.next);
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes[0].title, "Possible memory shortage");
      EXPECT_EQ(boxes[0].text,
                "This machine has 8 megabytes of memory.  You will probably have problems playing "
                "with this large a world map. \n\nWould you like to go back to select a game with "
                "a smaller world?");
    }
  }
  machineMegabytesOverride = 12;
  // 1600 tiles, well above the limit, so only the larger memory can explain the missing question.
  onPlanetOptions = [] { world.w = world.h = 40; };
  planetOptions = {59};
  boxes.clear();
  EXPECT_EQ(GetCustomPlanet(), DLG_SELECT_RACE);
  EXPECT_TRUE(boxes.empty()) << "12 megabytes are enough";
  netType = 8;
  planetOptions = {59};
  EXPECT_EQ(GetCustomPlanet(), DLG_MASTER_WAIT) << "a network game waits for the others";
  planetOptions = {60};
  EXPECT_EQ(GetCustomPlanet(), DLG_PLANET);
}

TEST_F(GameSetup, TheUnusedSubMenuStepsAndTheGameStyle) {
  // The first two answers go to the two GetLoadType calls and the third to GetMap.
  subMenu = {12, 11, 5};
  EXPECT_EQ(GetLoadType(), DLG_LOAD_GAME);
  EXPECT_EQ(GetLoadType(), DLG_TYPE);
  EXPECT_EQ(GetMap(), DLG_TYPE);
  EXPECT_EQ(subMenusOpened, (std::vector<int>{DLG_GAMESTART_LOAD, DLG_GAMESTART_LOAD, DLG_GAMESTART_MAP}));

  const std::pair<int, int> styles[] = {{2, DLG_TYPE}, {10, DLG_RULES}, {11, DLG_MULTI_SETUP},
                                        {12, DLG_EMAIL}, {1, DLG_TYPE}};
  for (const auto& [button, next] : styles) {
    // Set again for every button, because each call is expected to clear all three.
    netType = 8;
    masterType = 1;
    gameMaster = 2;
    gameStyle = {button};
    EXPECT_EQ(GetGameStyle(), next) << button;
    EXPECT_EQ(netType + masterType + gameMaster, 0);
  }
  EXPECT_EQ(GetEmailSetup(), DLG_STYLE);
}

// A standard planet draws from the machine-local generator in a fixed order: the type, the huge
// planets' mix, then one draw per terrain for the types that shift the mix. The next draw after
// the planet shows how many were taken.
TEST_F(GameSetup, AStandardPlanetDrawsItsTypeMixAndShiftsInOrder) {
  const int sides[4] = {20, 25, 35, 40};
  // One row for each planet type and one column for each terrain. The empty rows belong to types
  // 2, 3 and 5, which leave the mix alone.
  const int shift[6][6] = {{10, -2, -2, -2, -2, -2}, {-5, -7, 10, 5, -1, -2}, {},
                           {},                       {-10, 2, 2, 2, 2, 2},    {}};
  int typesSeen = 0, alternatives = 0, kept = 0, shifted = 0;
  for (int size = WT_SMALL; size <= WT_HUGE; ++size) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      SCOPED_TRACE(testing::Message() << "size " << size << " seed " << seed);
      LocalSrand(seed);
      // Enough for the longest run: the type, the mix, six terrains, and the draw that follows
      // them.
      int draws[9];
      for (int& d : draws) d = LocalRand();
      // Rewinds the generator so that the planet receives the very numbers just recorded.
      LocalSrand(seed);
      SetStandardPlanet(size);
      const int type = draws[0] % 6;
      ASSERT_EQ(world.color, type);
      typesSeen |= 1 << type;
      EXPECT_EQ(world.w, sides[size]);
      EXPECT_EQ(world.h, sides[size]);
      // One huge planet in five takes row 4 of the mixes, giving a terrain size of 20 instead of
      // 18. The second draw is used up for every size, though only the huge one acts on it.
      const bool alternative = size == WT_HUGE && draws[1] % 5 == 0;
      alternatives += alternative;
      const int row = alternative ? 4 : size;
      EXPECT_EQ(world.terSize, 12 + 2 * row);
      const bool shifts = type == 0 || type == 1 || type == 4;
      for (int i = 0; i < 6; ++i) {
        // A remainder of 0 keeps the default share. For type 0, a remainder of 1 or 2 on the first
        // terrain adds 10 to it.
        const bool applied = shifts && draws[2 + i] % 3 != 0;
        (applied ? shifted : kept) += shifts;
        EXPECT_EQ(world.percentTerrain[i], defPercentTerrain[row][i] + (applied ? shift[type][i] : 0))
            << "terrain " << i;
      }
      // Types that shift take 1 + 1 + 6 = 8 draws, so the next is number 8 counting from zero; the
      // others take 2.
      EXPECT_EQ(LocalRand(), draws[shifts ? 8 : 2]) << "the draws the planet took";
    }
  }
  // Six bits set: the 200 seeds reached all six types, so no branch above went untested.
  EXPECT_EQ(typesSeen, 0x3F);
  EXPECT_GT(alternatives, 0);
  EXPECT_GT(kept, 0);
  EXPECT_GT(shifted, kept) << "two shifts in three are applied";
}

TEST_F(GameSetup, NamesAreCutToTheirBuffers) {
  // Far longer than the buffer; a length of 1023 shows that the copy was cut and still ended with
  // a terminator.
  const std::string longPath(2000, 'p');
  SetLoadMultiGame(longPath.c_str());
  EXPECT_EQ(std::strlen(loadMultiGame), 1023u);
  const std::string longName(100, 'n');
  SetMultiGameName(longName.c_str());
  EXPECT_EQ(std::string(multiGameName), std::string(63, 'n'));
  // A null name empties the buffer instead of keeping the earlier name.
  SetMultiGameName(nullptr);
  EXPECT_STREQ(multiGameName, "");
}

// Uses no fixture, so no scripted setup comes between the starting values and these checks.
TEST(GameSetupStart, TheVariablesStartAsTheGameExpects) {
  EXPECT_STREQ(multiGameName, "Game 1");
  EXPECT_EQ(selectedGame, -1);
  EXPECT_STREQ(loadMultiGame, "");
  EXPECT_EQ(optionWorldSize, WT_MEDIUM);
}

}  // namespace game_setup_test
