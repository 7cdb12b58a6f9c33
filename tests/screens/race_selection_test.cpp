// The race selection screen on the null display with the stand-in library, driven by scripted
// input inside its own loop: the ring of three seats alone (the human first, each computer after
// a second of the virtual clock), held races greyed and never suggested, quitting, a network
// load's races, the race command the OK button sends, the executor's refusals (a seat not
// choosing, a held race, no screen) and its early selections, and the screen hashed at both
// depths.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_table.h"
#include "commands/player_commands.h"
#include "engine/game/computer_seats.h"
#include "engine/game/game_setup.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "gamelib/ui/smenu.h"
#include "platform/clock.h"
#include "screens/message_box_fixture.h"
#include "screens/race_land_background.h"
#include "screens/race_selection.h"
#include "screens/screens_services.h"
#include "support/command_recorder.h"

namespace race_selection_test {

using screen_fixture::ScreenTest;

class RaceSelectionTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseRaceSelect();
    CloseRaceLandBG();
    ScreenTest::TearDown();
  }
  // The display, the library and the race background open.
  void Open(int depth = 16) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    ASSERT_EQ(InitRaceLandBG(), 1);
  }
  // Seats of these controllers, none with a race, skill 3; the local human is the first seat of
  // controller 1 (seat 0 when none is).
  static void Seats(std::initializer_list<int> controllers) {
    numPlayers = static_cast<int>(controllers.size());
    localHumanPlayer = 0;
    int p = 0;
    for (int c : controllers) {
      player[p].controller = static_cast<int8_t>(c);
      player[p].race = static_cast<int8_t>(RACE_NONE);
      chSkillLevel[p] = 3;
      ++p;
    }
    for (int c = 0; c < numPlayers; ++c) {
      if (player[c].controller == CONTROLLER_LOCAL_HUMAN) {
        localHumanPlayer = c;
        break;
      }
    }
    netType = 0;
    netGameStarted = 0;
    gameOver = 0;
  }
  // A watchdog for the screen's loop: still running after this many polls, the session ends and
  // the test fails.
  void Watchdog(int polls = 5000) {
    input->AfterPolls(polls, [] {
      if (RaceSelectMenu() == nullptr) return;
      ADD_FAILURE() << "the race screen never ended";
      sessionDone = 1;
    });
  }
  std::function<void()> Click(int id) {
    return input->ClickAt([id] { return ItemRect(RaceSelectMenu(), id); });
  }
  static int ItemState(int id) {
    SMenu* m = RaceSelectMenu();
    const SMenuItem* item = m != nullptr ? FindSMenuItemID(m, id) : nullptr;
    return item != nullptr ? GetSMenuItemState(item) : -1;
  }
  static std::string ItemText(int id) {
    SMenu* m = RaceSelectMenu();
    const SMenuItem* item = m != nullptr ? FindSMenuItemID(m, id) : nullptr;
    return item != nullptr && item->itemText != nullptr ? item->itemText : "";
  }
  static std::vector<int> Order() { return {raceSelectOrder, raceSelectOrder + numRacesSelected}; }
  // A race command as it arrives from the network: seat, race and skill.
  static int Arrives(int seat, int race, int skill) {
    _capsule cap{};
    cap.capType = CMD_SELECT_RACE;
    cap.capDestination = CAP_DEST_ALL;
    cap.capLength = kCapsuleSize;
    WriteGeneric(cap, C_GENERIC{static_cast<uint16_t>(seat), static_cast<uint16_t>(race), static_cast<uint16_t>(skill),
                                0, 0, 0});
    return NetSelectRace(&cap);
  }
};

// Three seats in a game alone: the local human chooses first with the screen's buttons (a race,
// skill 4, OK, which sends the race command with seat, race and skill); each computer then takes
// a free race a second of the virtual clock after the seat before it, and the screen closes after
// the last.
TEST_F(RaceSelectionTest, ThreeSeatsAloneTheHumanFirstThenEachComputerAfterASecond) {
  Open();
  Seats({CONTROLLER_LOCAL_HUMAN, 3, 4});
  MySrand(1234);
  LocalSrand(55);
  CommandRecorder recorder;
  std::array<uint32_t, 3> taken{};
  std::function<void()> watch = [&] {
    for (int p = 0; p < 3; ++p)
      if (taken[p] == 0 && !IsNoRace(player[p].race)) taken[p] = plat::GetTickCount();
    input->AfterPolls(1, watch);
  };
  input->AfterPolls(0, watch);
  bool humanFirst = false, okEnabled = false;
  std::string caption;
  input->AfterPolls(2, [&] {
    humanFirst = curDialog == DLG_RACESELECT && curPlayer == 0;
    okEnabled = ItemState(RSI_OK) == 0;
    caption = ItemText(RSI_CAPTION);
  });
  input->AfterPolls(3, Click(Race2Button(4)));
  input->AfterPolls(7, Click(RSI_FIRST_SKILL + 4));
  input->AfterPolls(11, Click(RSI_OK));
  Watchdog();
  SelectRaces();
  const uint32_t closed = plat::GetTickCount();

  EXPECT_TRUE(humanFirst);
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(caption, kCaptionLocalHuman);
  EXPECT_EQ(player[0].race, 4);
  EXPECT_EQ(chSkillLevel[0], 4);
  const std::vector<RecordedCommand> sent = recorder.Sent(0, CMD_SELECT_RACE);
  ASSERT_EQ(sent.size(), 1u) << recorder.Listing();
  EXPECT_EQ(sent[0].item, 4);
  EXPECT_EQ(sent[0].data[0], 4);
  EXPECT_EQ(recorder.commands().size(), 1u) << "the computers' races are no commands";
  // Every seat a race of its own.
  for (int p = 0; p < 3; ++p) {
    ASSERT_GE(player[p].race, 0);
    ASSERT_LT(player[p].race, NUM_PLAYABLE_RACES);
    for (int q = 0; q < p; ++q) EXPECT_NE(player[p].race, player[q].race);
  }
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(endNow, 1);
  EXPECT_EQ(gameOver, 0);
  EXPECT_EQ(curDialog, DLG_RACELAND_BG);
  EXPECT_EQ(RaceSelectMenu(), nullptr);
  // A second between the seats, and one after the last before the screen closes.
  EXPECT_GE(taken[1] - taken[0], 990u);
  EXPECT_LT(taken[1] - taken[0], 1100u);
  EXPECT_GE(taken[2] - taken[1], 990u);
  EXPECT_LT(taken[2] - taken[1], 1100u);
  EXPECT_GE(closed - taken[2], 990u);
}

// Races other seats hold are greyed and never suggested, whatever the draw; quitting ends the
// screen with the game over and no race taken.
TEST_F(RaceSelectionTest, HeldRacesAreGreyAndNeverSuggestedAndQuitEndsTheGame) {
  Open();
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Seats({CONTROLLER_LOCAL_HUMAN, 3, 4});
    player[1].race = 3;
    player[2].race = 5;
    MySrand(seed);
    int suggested = -1;
    std::array<int, NUM_PLAYABLE_RACES> states{};
    input->AfterPolls(2, [&] {
      suggested = optionRace;
      for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) states[r] = ItemState(Race2Button(r));
    });
    input->AfterPolls(3, Click(RSI_QUIT));
    Watchdog(100);
    SelectRaces();
    EXPECT_NE(suggested, 3);
    EXPECT_NE(suggested, 5);
    for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) EXPECT_EQ(states[r], r == 3 || r == 5 ? 2 : 0) << r;
    EXPECT_EQ(gameOver, 1);
    EXPECT_EQ(endNow, 1);
    EXPECT_TRUE(IsNoRace(player[0].race));
    EXPECT_EQ(curDialog, DLG_RACELAND_BG);
    // The suggestion for a later turn of the local human: a free race too.
    LocalSrand(seed);
    const int later = AutoSelectRace(0);
    EXPECT_TRUE(later != 3 && later != 5 && later >= 0) << later;
  }
}

// While a network saved game loads, only its races can be taken: the others are greyed, never
// suggested and never given to a computer; with all of them held there is none to give.
TEST_F(RaceSelectionTest, ALoadsRacesLimitTheChoice) {
  Open();
  Seats({CONTROLLER_LOCAL_HUMAN, 3, 4});
  loadNetGame = 1;
  loadMultiRaces = 1 << 0 | 1 << 2 | 1 << 5;
  MySrand(99);
  int suggested = -1;
  std::array<int, NUM_PLAYABLE_RACES> states{};
  input->AfterPolls(2, [&] {
    suggested = optionRace;
    for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) states[r] = ItemState(Race2Button(r));
  });
  input->AfterPolls(3, Click(RSI_OK));
  Watchdog();
  SelectRaces();
  EXPECT_TRUE(RaceAllowed(suggested)) << suggested;
  for (int r = 0; r < NUM_PLAYABLE_RACES; ++r) EXPECT_EQ(states[r], RaceAllowed(r) ? 0 : 2) << r;
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(RaceAllowed(player[p].race)) << p << ": " << int{player[p].race};
  EXPECT_EQ(gameOver, 0);
  // Every race of the load is held now: the search steps through the seven and gives none.
  EXPECT_EQ(AutoSelectRace(1), -1);
  loadNetGame = 0;
  EXPECT_GE(AutoSelectRace(1), 0);
}

// The executor takes a race only from the seat whose turn it is on the running screen, and only
// one nobody holds; the skill level that comes with the command changes only with the race. The
// ring then waits for the remote human's own command.
TEST_F(RaceSelectionTest, TheExecutorTakesOnlyTheChoosersFreeRace) {
  Open();
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN, 3});
  // No screen: nothing is taken and nothing waits for the screen.
  SelectRace(1, 3);
  EXPECT_TRUE(IsNoRace(player[1].race));
  MySrand(5);
  struct Seen {
    int race1 = 0, skill1 = 0, current = -1;
  };
  Seen notChoosing, held, wrongRace;
  input->AfterPolls(2, [&] {
    Arrives(1, 3, 4);  // seat 1 is not choosing
    notChoosing = {player[1].race, chSkillLevel[1], curPlayer};
    player[2].race = 6;  // a computer seat holds 6 until its turn
    SelectRace(0, 6);
    held = {player[0].race, chSkillLevel[0], curPlayer};
    player[2].race = static_cast<int8_t>(RACE_NONE);
  });
  input->AfterPolls(3, Click(Race2Button(1)));
  input->AfterPolls(7, Click(RSI_OK));
  input->AfterPolls(14, [&] {
    Arrives(1, 1, 4);  // held by seat 0 now
    wrongRace = {player[1].race, chSkillLevel[1], curPlayer};
  });
  input->AfterPolls(16, [] { Arrives(1, 2, 0); });
  Watchdog();
  SelectRaces();
  EXPECT_TRUE(IsNoRace(static_cast<int8_t>(notChoosing.race1)));
  EXPECT_EQ(notChoosing.skill1, 3);
  EXPECT_EQ(notChoosing.current, 0);
  EXPECT_TRUE(IsNoRace(static_cast<int8_t>(held.race1)));
  EXPECT_EQ(held.current, 0);
  EXPECT_TRUE(IsNoRace(static_cast<int8_t>(wrongRace.race1)));
  EXPECT_EQ(wrongRace.skill1, 3);
  EXPECT_EQ(wrongRace.current, 1);
  EXPECT_EQ(player[0].race, 1);
  EXPECT_EQ(player[1].race, 2);
  EXPECT_EQ(chSkillLevel[1], 0);
  EXPECT_GE(player[2].race, 0);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(gameOver, 0);
}

// Races that come for seats nobody or a computer plays are kept, one per seat and the newer;
// an eighth keeps within the seven places. When such a seat is claimed by a human, its turn takes
// the kept race as its command would and the ring moves on.
TEST_F(RaceSelectionTest, EarlySelectionsKeepOnePerSeatAndMoveTheRingWhenTaken) {
  Seats({3, 4, 5, 6, 7, 8, 9});
  for (int p = 0; p < NUM_SEATS; ++p) SelectRace(p, p);
  SelectRace(3, 0);  // the eighth
  ASSERT_EQ(numSelections, NUM_SEATS);
  for (int i = 0; i < numSelections; ++i) {
    EXPECT_EQ(selections[i].player, i);
    EXPECT_EQ(selections[i].race, i == 3 ? 0 : i);
  }
  for (int p = 0; p < NUM_SEATS; ++p) EXPECT_TRUE(IsNoRace(player[p].race));

  numSelections = 0;
  Open();
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_UNASSIGNED});
  SelectRace(1, 4);
  ASSERT_EQ(numSelections, 1);
  player[1].controller = CONTROLLER_REMOTE_HUMAN;  // a human joined and claimed the seat
  MySrand(8);
  input->AfterPolls(2, Click(Race2Button(0)));
  input->AfterPolls(6, Click(RSI_OK));
  Watchdog();
  SelectRaces();
  EXPECT_EQ(player[0].race, 0);
  EXPECT_EQ(player[1].race, 4);
  EXPECT_EQ(numSelections, 0);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1}));
  EXPECT_EQ(gameOver, 0);
}

// Without its template the screen does not open, and the game cannot go on: it ends as a quit.
TEST_F(RaceSelectionTest, WithoutTheTemplateTheGameEndsAsAQuit) {
  Start(16, false);
  Seats({CONTROLLER_LOCAL_HUMAN, 3});
  SelectRaces();
  EXPECT_EQ(gameOver, 1);
  EXPECT_TRUE(IsNoRace(player[0].race));
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// The screen as the local human's turn opens it, over the background's picture of the suggested
// race, at 8 and 16 bits.
TEST_F(RaceSelectionTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "race-8", 0xe1af59932bfbb12dull},
      {16, "race-16", 0xd9cccc641073de44ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Open(c.depth);
    Seats({CONTROLLER_LOCAL_HUMAN, 3, 4});
    MySrand(2024);
    input->AfterPolls(2, [&] {
      ExpectHash(c.hash, c.label);
    });
    input->AfterPolls(3, Click(RSI_QUIT));
    Watchdog(100);
    SelectRaces();
    CloseRaceLandBG();
    TearDown();
    SetUp();
  }
}

}  // namespace race_selection_test
