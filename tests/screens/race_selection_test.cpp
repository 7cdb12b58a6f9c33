// The race selection screen on the null display with the stand-in library, driven by scripted
// input inside its own loop: the ring of three seats alone (the human first, each computer after
// a second of the virtual clock), held races greyed and never suggested, quitting, a network
// load's races, the race command the OK button sends, the executor by where a command falls in
// the ring (kept before the seat's turn, taken at it, ignored after it), machines whose rings lag
// ending alike, and the screen hashed at both depths.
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
#include "screens/help_closer.h"
#include "screens/help_tree.h"
#include "screens/message_box_fixture.h"
#include "screens/race_land_background.h"
#include "screens/race_selection.h"
#include "screens/screens_services.h"
#include "screens/start_menu_palette.h"
#include "support/command_recorder.h"

namespace race_selection_test {

using screen_fixture::ScreenTest;

class RaceSelectionTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseRaceSelect();
    CloseRaceLandBG();
    start_menu_palette::ForgetSetupPalette();
    ScreenTest::TearDown();
  }
  // The display, the library and the race background open; at 8 bits under the setup palette the
  // game has installed by then.
  void Open(int depth = 16) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    if (depth == 8) {
      ASSERT_NO_FATAL_FAILURE(start_menu_palette::InstallSetupPalette(palette, window));
    }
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

// Help opens the browser at the page of the race shown; closing it returns to the race screen.
TEST_F(RaceSelectionTest, HelpOpensTheShownRacesPage) {
  Open();
  Seats({CONTROLLER_LOCAL_HUMAN, 3});
  helpBrowserRecord = HelpBrowserRecord{};
  input->AfterPolls(3, Click(Race2Button(4)));
  input->AfterPolls(7, [this] {
    Click(RSI_HELP)();
    help_closer::CloseHelpWhenItOpens(input.get());
  });
  bool backOnRaces = false;
  input->AfterPolls(40, [&] { backOnRaces = curDialog == DLG_RACESELECT && RaceSelectMenu() != nullptr; });
  input->AfterPolls(41, Click(RSI_QUIT));
  Watchdog(200);
  SelectRaces();
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, RaceHelpPage(4));
  EXPECT_TRUE(backOnRaces);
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

// The executor by where a command falls in the ring: the chooser takes a race nobody holds, with
// the skill level that came along; a command for a seat whose turn is still to come is kept (one
// per seat, the newer) and taken when the turn comes, unless its race is held by then, and the
// ring then waits for the seat's next command; a seat whose turn is over, or a command with no
// screen running, changes nothing.
TEST_F(RaceSelectionTest, TheExecutorActsByWhereTheCommandFallsInTheRing) {
  Open();
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN, 3});
  SelectRace(1, 3);
  EXPECT_TRUE(IsNoRace(player[1].race));
  EXPECT_EQ(numSelections, 0) << "kept with no screen running";
  MySrand(5);
  struct Seen {
    int race = -2, skill = -2, current = -2, kept = -2;
  };
  auto seen = [](int seat) { return Seen{player[seat].race, chSkillLevel[seat], curPlayer, numSelections}; };
  Seen early, newer, heldForChooser, heldAtTurn, afterTurn;
  RaceSelection keptEarly{}, keptNewer{};
  input->AfterPolls(2, [&] {
    Arrives(1, 3, 4);  // seat 0 chooses: seat 1's turn is to come
    early = seen(1);
    keptEarly = selections[0];
    Arrives(1, 1, 4);  // the newer is kept; seat 0 takes race 1 before seat 1's turn comes
    newer = seen(1);
    keptNewer = selections[0];
    player[2].race = 6;  // a computer seat holds 6 until its turn
    SelectRace(0, 6);
    heldForChooser = seen(0);
    player[2].race = static_cast<int8_t>(RACE_NONE);
  });
  input->AfterPolls(3, Click(Race2Button(1)));
  input->AfterPolls(7, Click(RSI_OK));
  input->AfterPolls(14, [&] {
    heldAtTurn = seen(1);
    Arrives(1, 2, 0);
  });
  input->AfterPolls(16, [&] {
    Arrives(1, 5, 1);  // seat 1's turn is over
    afterTurn = seen(1);
  });
  Watchdog();
  SelectRaces();
  EXPECT_TRUE(IsNoRace(static_cast<int8_t>(early.race)));
  EXPECT_EQ(early.skill, 3);
  EXPECT_EQ(early.current, 0);
  EXPECT_EQ(early.kept, 1);
  EXPECT_EQ(keptEarly.player, 1);
  EXPECT_EQ(keptEarly.race, 3);
  EXPECT_EQ(keptEarly.skill, 4);
  EXPECT_EQ(newer.kept, 1);
  EXPECT_EQ(keptNewer.race, 1);
  EXPECT_TRUE(IsNoRace(static_cast<int8_t>(heldForChooser.race)));
  EXPECT_EQ(heldForChooser.current, 0);
  // Seat 1's turn came with race 1 held: the kept command was dropped and the ring waits.
  EXPECT_TRUE(IsNoRace(static_cast<int8_t>(heldAtTurn.race)));
  EXPECT_EQ(heldAtTurn.skill, 3);
  EXPECT_EQ(heldAtTurn.current, 1);
  EXPECT_EQ(heldAtTurn.kept, 0);
  EXPECT_EQ(afterTurn.race, 2);
  EXPECT_EQ(afterTurn.skill, 0);
  EXPECT_EQ(afterTurn.kept, 0);
  EXPECT_EQ(player[0].race, 1);
  EXPECT_EQ(player[1].race, 2);
  EXPECT_EQ(chSkillLevel[1], 0);
  EXPECT_GE(player[2].race, 0);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(gameOver, 0);
  // The screen closed: the ring is over.
  const int8_t race2 = player[2].race;
  SelectRace(2, race2 == 0 ? 3 : 0);
  EXPECT_EQ(player[2].race, race2);
  EXPECT_EQ(numSelections, 0);
}

// Seven seats, every one but the chooser's with commands before its turn, some twice: one kept per
// seat, the newer, within the seven places; a seat unclaimed when its command came and claimed by a
// human before its turn takes it too. Each turn takes its kept race as the command would, and the
// ring moves on; one held by then waits for the seat's next command.
TEST_F(RaceSelectionTest, EarlyCommandsKeepOnePerSeatAndMoveTheRingWhenTaken) {
  Open();
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN, CONTROLLER_REMOTE_HUMAN, CONTROLLER_REMOTE_HUMAN,
         CONTROLLER_REMOTE_HUMAN, CONTROLLER_REMOTE_HUMAN, CONTROLLER_UNASSIGNED});
  MySrand(8);
  std::vector<RaceSelection> kept;
  input->AfterPolls(2, [&] {
    for (int seat = 1; seat < NUM_SEATS; ++seat) SelectRace(seat, 6 - seat);  // 5 4 3 2 1 0
    for (int seat = 1; seat < NUM_SEATS; ++seat) SelectRace(seat, seat);      // the newer: 1 .. 6
    SelectRace(4, 0);  // the newest for seat 4: race 0, which seat 0 takes first
    kept.assign(selections, selections + numSelections);
    player[6].controller = CONTROLLER_REMOTE_HUMAN;  // a human joined and claimed the seat
  });
  input->AfterPolls(3, Click(Race2Button(0)));
  input->AfterPolls(7, Click(RSI_OK));
  int waitingAt = -1;
  std::function<void()> atSeat4 = [&] {
    if (curPlayer != 4) {
      input->AfterPolls(1, atSeat4);
      return;
    }
    waitingAt = IsNoRace(player[4].race) ? curPlayer : -1;
    Arrives(4, 4, 2);
  };
  input->AfterPolls(8, atSeat4);
  Watchdog();
  SelectRaces();
  ASSERT_EQ(kept.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(kept[i].player, i + 1);
    EXPECT_EQ(kept[i].race, i + 1 == 4 ? 0 : i + 1);
  }
  for (int seat = 0; seat < NUM_SEATS; ++seat) EXPECT_EQ(player[seat].race, seat) << seat;
  EXPECT_EQ(waitingAt, 4);
  EXPECT_EQ(chSkillLevel[4], 2);
  EXPECT_EQ(numSelections, 0);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(gameOver, 0);
}

// Two machines run the same ring from the same seeds, but a remote human's commands reach them at
// different points: on one at that seat's turn, on a lagging one before (while the local human
// still chooses, or while a computer's turn pauses). The first command names a race the local
// human takes before that seat's turn; the second a free one. Every machine ends with the same
// races, skill levels, order and synchronised draws.
TEST_F(RaceSelectionTest, MachinesWhoseRingsLagEndAlike) {
  struct Schedule {
    const char* label;
    int first;  // the seat whose turn it is when the command comes (-1: at once, poll 1)
    int second;
  };
  const Schedule schedules[] = {
      {"both at the seat's turn", 2, 2},
      {"first before the local choice, second at the turn", -1, 2},
      {"first before the local choice, second while a computer's turn pauses", -1, 1},
      {"both while a computer's turn pauses", 1, 1},
  };
  struct End {
    std::vector<int> races, skills, order;
    int nextDraw = -1;
    bool operator==(const End&) const = default;
  };
  std::vector<End> ends;
  for (const Schedule& sc : schedules) {
    SCOPED_TRACE(sc.label);
    Open();
    Seats({CONTROLLER_LOCAL_HUMAN, 3, CONTROLLER_REMOTE_HUMAN, 4});
    MySrand(31);
    LocalSrand(7);
    int sent = 0;
    std::function<void()> deliver = [&] {
      const int at = sent == 0 ? sc.first : sc.second;
      if (at >= 0 && curPlayer != at) {
        input->AfterPolls(1, deliver);
        return;
      }
      if (sent == 0) {
        Arrives(2, 0, 1);
      } else {
        Arrives(2, 5, 4);
      }
      if (++sent < 2) input->AfterPolls(1, deliver);
    };
    input->AfterPolls(1, deliver);
    input->AfterPolls(3, Click(Race2Button(0)));
    input->AfterPolls(7, Click(RSI_OK));
    Watchdog();
    SelectRaces();
    EXPECT_EQ(sent, 2);
    End end;
    for (int p = 0; p < 4; ++p) {
      end.races.push_back(player[p].race);
      end.skills.push_back(chSkillLevel[p]);
    }
    end.order = Order();
    end.nextDraw = MyRandom(1000, "test");
    ends.push_back(end);
    EXPECT_EQ(end.races[0], 0);
    EXPECT_EQ(end.races[2], 5);
    EXPECT_EQ(end.skills[2], 4);
    EXPECT_EQ(end.order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(gameOver, 0);
    CloseRaceLandBG();
    TearDown();
    SetUp();
  }
  for (size_t i = 1; i < ends.size(); ++i) EXPECT_TRUE(ends[i] == ends[0]) << schedules[i].label;
}

// A race taken while another screen (the help browser, a box) stands over this one is set at once;
// the ring moves on once the race screen is current again, or the game ends, and a second
// command for that seat meanwhile changes nothing.
TEST_F(RaceSelectionTest, ARaceTakenUnderAnotherScreenMovesTheRingWhenTheScreenIsBack) {
  struct Case {
    const char* label;
    bool gameEnds;
  };
  for (const Case& c : {Case{"the screen is current again", false}, Case{"the game ends", true}}) {
    SCOPED_TRACE(c.label);
    Open();
    Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN, 3});
    MySrand(3);
    ASSERT_EQ(InitRaceSelect(), 1);
    ASSERT_EQ(curPlayer, 0);
    curDialog = DLG_HELP;
    int raceMeanwhile = -2, chooserMeanwhile = -2;
    input->AfterPolls(2, [&] {
      raceMeanwhile = player[0].race;
      chooserMeanwhile = curPlayer;
      if (c.gameEnds) {
        gameOver = 1;
      } else {
        curDialog = DLG_RACESELECT;
      }
      SelectRace(0, 5);  // before the waiting executor has seen it
    });
    SelectRace(0, 2);
    EXPECT_EQ(raceMeanwhile, 2);
    EXPECT_EQ(chooserMeanwhile, 0);
    EXPECT_EQ(player[0].race, 2);
    EXPECT_EQ(curPlayer, 1);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1}));
    curDialog = DLG_RACESELECT;
    CloseRaceSelect();
    CloseRaceLandBG();
    TearDown();
    SetUp();
  }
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
// race, at 8 bits (under the setup palette) and 16 bits.
TEST_F(RaceSelectionTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "race-8", 0x986e806b8b5bd6aeull},
      {16, "race-16", 0xc195bf360c15c6b7ull},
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
