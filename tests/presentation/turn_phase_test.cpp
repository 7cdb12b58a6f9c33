// The human turn phase on the null display with the stand-in library's message box: the phase
// ending once every live seat has finished, the end-turn action and its two boxes, the turn
// clocks on the virtual clock through the play window's tick, the turn lights, the seat counts,
// the animation timing, the standing orders of the local human's armies, the computer turns run
// inside the phase, and the turn-start event log's wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_chat.h"
#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "commands/command_table.h"
#include "commands/turn_commands.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/profile.h"
#include "engine/game/turn_barriers.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "gamelib/ui/smenu.h"
#include "presentation/main_panel.h"
#include "presentation/play_window.h"
#include "presentation/turn_phase.h"
#include "presentation/window_hooks.h"
#include "screens/message_box.h"
#include "screens/message_box_fixture.h"
#include "support/analysis_fixture.h"
#include "support/command_recorder.h"
#include "support/unit_fixture.h"
#include "engine/military/unit_tables.h"
#include "engine/state/unit_types.h"

namespace turn_phase_test {

using screen_fixture::ScreenTest;

int V(int value) { return value; }

// What a box showed while it was up.
struct SeenBox {
  std::string title;
  std::string text;
  int picture = -1;
  const HELP_MENU* help = nullptr;
  bool okShown = false;
  bool cancelShown = false;
};

class TurnPhaseTest : public ScreenTest {
 protected:
  // Seats 0..n-1 with the controllers given, none finished; seat 0 is the local human and the
  // game master. The first turn, so the phase opens no event log.
  void Seats(std::initializer_list<int> controllers) {
    numPlayers = static_cast<int32_t>(controllers.size());
    int s = 0;
    for (int c : controllers) {
      player[s].controller = static_cast<int8_t>(c);
      player[s].turnFinished = 0;
      ++s;
    }
    for (; s < NUM_SEATS; ++s) player[s].controller = CONTROLLER_EMPTY;
    localHumanPlayer = gameMaster = 0;
    human = &player[0];
    gameTurn = 1;
  }

  // A phase or wait still running after this many polls is ended by ending the session (and the
  // test fails).
  void Watchdog(int polls = 400) {
    input->AfterPolls(polls, [] {
      ADD_FAILURE() << "the wait never ended";
      sessionDone = 1;
    });
  }

  // The main panel's end-turn button, pressed: the press reaches a window as a message, so the
  // end-turn action runs from the pump as the button's would (and its own waits pump in turn).
  // For one run of a table of cases (run, of the runs counted so far): the end-turn press at
  // poll pressAt and, should the phase not end, a failure at poll 60 that ends the session.
  // What an earlier run left scheduled does nothing.
  void PressThenWatch(int run, const int& runs, int pressAt) {
    input->AfterPolls(pressAt, [run, &runs, press = PressEndTurn()] {
      if (run == runs) press();
    });
    input->AfterPolls(60, [run, &runs] {
      if (run != runs) return;
      ADD_FAILURE() << "the phase never ended";
      sessionDone = 1;
    });
  }

  std::function<void()> PressEndTurn() {
    if (button_ == 0) {
      RegisterClassOnce("TurnPhaseEndTurnButton", ButtonProc);
      button_ = plat::CreateWindowExA(0, "TurnPhaseEndTurnButton", "", plat::WS_CHILD, 0, 0, 1, 1,
                                      window, 0, 0, nullptr);
    }
    const plat::HWND button = button_;
    return [button] { plat::PostMessage(button, kPress, 0, 0); };
  }

  void ForgetBoxes() {
    boxes.clear();
    lastSeen_ = nullptr;
  }

  // Notes every box that comes up, once, at each poll from now on.
  void WatchBoxes() {
    input->AfterPolls(0, [this] {
      if (pCurMessage != nullptr && pCurMessage != lastSeen_) {
        lastSeen_ = pCurMessage;
        SeenBox seen{pCurMessage->MessTitle, pCurMessage->MessText, pCurMessage->MessPic,
                     pCurMessage->MessAdv};
        if (SMenu* m = pCurMessage->menu()) {
          seen.okShown = OnScreen(ItemRect(m, MBI_OK));
          seen.cancelShown = OnScreen(ItemRect(m, MBI_CANCEL));
        }
        boxes.push_back(seen);
      }
      if (pCurMessage == nullptr) lastSeen_ = nullptr;
      WatchBoxes();
    });
  }

  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const SeenBox& b : boxes) titles.push_back(b.title);
    return titles;
  }

  std::vector<SeenBox> boxes;

 private:
  static constexpr uint32_t kPress = 0x0400 + 77;  // a message of the program's own range
  static plat::LRESULT ButtonProc(plat::HWND w, uint32_t message, plat::WPARAM wp, plat::LPARAM lp) {
    if (message == kPress) {
      EndTurn();
      return 0;
    }
    return plat::DefWindowProcA(w, message, wp, lp);
  }
  const UserMessageObject* lastSeen_ = nullptr;
  plat::HWND button_ = 0;
};

// --- the phase and the end-turn action ---------------------------------------------------------

// Every computer seat finished before the human's part: the human's one end of turn ends the
// phase at once, with no box; the phase then stops the clock and blanks its seconds.
TEST_F(TurnPhaseTest, WithEveryComputerFinishedOneEndTurnEndsThePhaseWithoutABox) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER, CONTROLLER_FIRST_COMPUTER});
  player[1].turnFinished = player[2].turnFinished = 1;
  StartAutoTimer(90);
  CommandRecorder recorder;
  WatchBoxes();
  int pollAtEnd = -1;
  input->AfterPolls(3, [&, press = PressEndTurn()] {
    press();
    pollAtEnd = input->polls();
  });
  Watchdog();

  EmpireControlPhase();

  EXPECT_NE(pollAtEnd, -1) << "the phase ended before the human's end of turn";
  EXPECT_LE(input->polls(), pollAtEnd + 1) << "the phase went on after every seat had finished";
  EXPECT_EQ(V(player[0].turnFinished), 1);
  EXPECT_EQ(recorder.Sent(0, CMD_TURN_DONE).size(), 1u);
  EXPECT_TRUE(boxes.empty()) << BoxTitles().front();
  EXPECT_EQ(pCurMessage, nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(clocksRunning, 0);
  EXPECT_EQ(drawTime, 0);
  EXPECT_EQ(sessionDone, 0);
}

// A second end of turn is told that the turn was logged, and sends nothing more.
TEST_F(TurnPhaseTest, PressingEndTurnTwiceShowsRelaxAndSendsOneTurnDone) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER});
  player[1].turnFinished = 1;
  CommandRecorder recorder;
  WatchBoxes();
  EndTurn();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(V(player[0].turnFinished), 1);

  input->AfterPolls(3, ClickOnCurrentBox(MBI_OK));
  Watchdog();
  EndTurn();

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Relax, colony leader.");
  EXPECT_EQ(boxes[0].text,
            "Your turn has been logged. (You probably push elevator buttons a million times too, "
            "don't you)?");
  EXPECT_EQ(boxes[0].picture, 4);
  EXPECT_EQ(boxes[0].help, nullptr);
  EXPECT_TRUE(boxes[0].okShown);
  EXPECT_FALSE(boxes[0].cancelShown);
  EXPECT_EQ(recorder.Sent(0, CMD_TURN_DONE).size(), 1u);
  EXPECT_EQ(V(player[0].turnFinished), 1);
  EXPECT_EQ(pCurMessage, nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// Away from the map views the end-turn action does nothing.
TEST_F(TurnPhaseTest, EndTurnActsOnlyOnTheMapViews) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER});
  player[1].turnFinished = 1;
  for (DIALOG_TYPE d : {DLG_BUILDING, DLG_ARMY, DLG_TECH_TREE}) {
    curDialog = d;
    EndTurn();
    EXPECT_EQ(V(player[0].turnFinished), 0) << d;
  }
  curDialog = DLG_WORLD;
  EndTurn();
  EXPECT_EQ(V(player[0].turnFinished), 1);
}

// While another seat plays on, the end of turn waits in the "Continue Turn" box: its button takes
// the end back and play goes on; the other seat's end arriving instead ends the wait with the
// turn still ended.
TEST_F(TurnPhaseTest, TheContinueTurnBoxTakesTheEndBackOrWaitsForTheOthers) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN});
  CommandRecorder recorder;
  WatchBoxes();
  bool finishedWhileWaiting = false;
  input->AfterPolls(2, [&] { finishedWhileWaiting = player[0].turnFinished != 0; });
  input->AfterPolls(4, ClickOnCurrentBox(MBI_CANCEL));
  Watchdog();
  EndTurn();

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Continue Turn");
  EXPECT_EQ(boxes[0].text,
            "Your opponents are still not done with their turns.\n\nWhile you wait you can keep "
            "working on your colony.  This turn is not over until everyone either presses their "
            "End Turn button or the timer runs out.");
  EXPECT_EQ(boxes[0].picture, 2);
  EXPECT_EQ(boxes[0].help, nullptr);
  EXPECT_FALSE(boxes[0].okShown);
  EXPECT_TRUE(boxes[0].cancelShown);
  EXPECT_TRUE(finishedWhileWaiting);
  EXPECT_EQ(V(player[0].turnFinished), 0) << "the button re-opens the turn";
  EXPECT_EQ(recorder.Sent(0, CMD_TURN_DONE).size(), 1u);
  EXPECT_EQ(recorder.Sent(0, CMD_UN_END_TURN).size(), 1u);
  EXPECT_EQ(pCurMessage, nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);

  // Ended again; the remote seat's end arrives while the box is up.
  ForgetBoxes();
  recorder.Clear();
  input->AfterPolls(3, [] { SendTurnDone(1); });
  Watchdog();
  EndTurn();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Continue Turn");
  EXPECT_EQ(V(player[0].turnFinished), 1);
  EXPECT_EQ(V(player[1].turnFinished), 1);
  EXPECT_TRUE(recorder.Sent(0, CMD_UN_END_TURN).empty());
  EXPECT_EQ(pCurMessage, nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// The wait also ends when the game ends under it.
TEST_F(TurnPhaseTest, TheContinueTurnWaitEndsWithTheGame) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN});
  input->AfterPolls(3, [] { gameOver = 1; });
  Watchdog();
  EndTurn();
  EXPECT_EQ(pCurMessage, nullptr);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(V(player[0].turnFinished), 1);
}

// --- seat counts --------------------------------------------------------------------------------

// Live seats and finished seats are counted over one range, seats 0..numPlayers-1; empty seats
// (controller 0), seats nobody took (127) and seats past numPlayers are not live.
TEST_F(TurnPhaseTest, CountsTakeTheLiveSeatsBelowNumPlayers) {
  struct Case {
    const char* name;
    std::vector<int> controllers;  // seats 0..6
    int numPlayers;
    std::vector<int> finished;
    int alive, done, humans, computers;
  };
  const int kUnassigned = static_cast<int8_t>(CONTROLLER_UNASSIGNED);
  const std::vector<Case> cases = {
      {"three empty seats", {1, 0, 3, 0, 0, 0, 0}, 5, {0, 2}, 2, 2, 1, 1},
      {"a finished computer past numPlayers", {1, 2, 3, 0, 0, 0, 3}, 3, {0, 6}, 3, 1, 2, 1},
      {"an unassigned seat", {1, kUnassigned, 4, 0, 0, 0, 0}, 3, {1, 2}, 2, 1, 1, 1},
      {"nobody finished", {1, 2, 2, 3, 5, 0, 0}, 5, {}, 5, 0, 3, 2},
  };
  for (const Case& c : cases) {
    for (int s = 0; s < NUM_SEATS; ++s) {
      player[s].controller = static_cast<int8_t>(c.controllers[static_cast<size_t>(s)]);
      player[s].turnFinished = 0;
    }
    for (int s : c.finished) player[s].turnFinished = 1;
    numPlayers = c.numPlayers;
    EXPECT_EQ(NumAlivePlayers(), c.alive) << c.name;
    EXPECT_EQ(PlayersFinished(), c.done) << c.name;
    EXPECT_EQ(CountHumanPlayers(), c.humans) << c.name;
    EXPECT_EQ(CountComputerPlayers(), c.computers) << c.name;
  }
  // The scenario editor: its lone seat 0 counts as one, finished once it has ended the turn.
  worldGen = 1;
  numPlayers = 0;
  for (PLAYER& p : player) p = PLAYER{};
  EXPECT_EQ(NumAlivePlayers(), 1);
  EXPECT_EQ(PlayersFinished(), 0);
  player[0].turnFinished = 1;
  EXPECT_EQ(PlayersFinished(), 1);
}

// Two live seats among three empty ones, both finished: the phase ends without waiting.
TEST_F(TurnPhaseTest, ThePhaseEndsAtOnceWhenBothLiveSeatsHaveFinished) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_EMPTY, CONTROLLER_FIRST_COMPUTER, CONTROLLER_EMPTY,
         CONTROLLER_EMPTY});
  player[0].turnFinished = player[2].turnFinished = 1;
  Watchdog(50);
  EmpireControlPhase();
  EXPECT_EQ(input->polls(), 0);
  EXPECT_EQ(sessionDone, 0);
}

// --- turn clocks --------------------------------------------------------------------------------

// Finishing the second-to-last live seat starts the last-player clock; it counts down on the
// play window's tick and, run out, ends the last seat's turn. The barriers' own start time and
// the clock's do not move each other.
TEST_F(TurnPhaseTest, TheLastPlayerClockEndsTheLastSeatsTurn) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN, CONTROLLER_FIRST_COMPUTER});
  lastPlayerTimer = 1;
  lastPlayerClock = 30;
  updateAnims = 1;
  CommandRecorder recorder;
  startTime = 12345;  // a barrier's wait

  SendTurnDone(2);
  EXPECT_EQ(clocksRunning, 0) << "two seats still play";
  const uint32_t started = plat::GetTickCount();
  SendTurnDone(1);
  EXPECT_EQ(clocksRunning, 1);
  EXPECT_EQ(drawTime, 30);
  EXPECT_EQ(turnClockStart, started);
  EXPECT_EQ(startTime, 12345u);

  Step(5000);
  InitDelayCount();  // a barrier starts its wait
  EXPECT_EQ(turnClockStart, started);
  // A seat taking its end back and ending again leaves the running clock as it is.
  _UnEndTurn(1, gameTurn);
  SendTurnDone(1);
  EXPECT_EQ(turnClockStart, started);
  EXPECT_EQ(clocksRunning, 1);

  Step(5000);
  BackWndTimer();
  EXPECT_EQ(drawTime, 20);
  EXPECT_EQ(displayTime, 20);
  Step(19999);
  BackWndTimer();
  EXPECT_EQ(drawTime, 1);
  EXPECT_EQ(V(player[0].turnFinished), 0);
  Step(1);
  BackWndTimer();
  EXPECT_EQ(V(player[0].turnFinished), 1);
  EXPECT_EQ(clocksRunning, 0);
  EXPECT_EQ(drawTime, 0);
  EXPECT_EQ(recorder.Sent(0, CMD_TURN_DONE).size(), 1u);
  // Run out, the clock does nothing more.
  Step(5000);
  BackWndTimer();
  EXPECT_EQ(recorder.Sent(0, CMD_TURN_DONE).size(), 1u);
}

// The turn clock: running out ends every live seat's unfinished turn (a computer's and a remote
// human's included), not an empty seat's nor one past numPlayers. It counts down on the world
// map and the other screens while the phase runs (updateAnims), and stands outside it.
TEST_F(TurnPhaseTest, TheTurnClockEndsEveryUnfinishedLiveTurnOnAnyScreen) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN, CONTROLLER_FIRST_COMPUTER,
         CONTROLLER_EMPTY});
  player[5].controller = CONTROLLER_FIRST_COMPUTER;  // past numPlayers
  autoTimer = 1;
  autoTimerClock = 60;
  StartAutoTimer(autoTimerClock);
  EXPECT_EQ(drawTime, 60);

  curDialog = DLG_WORLD;
  updateAnims = 0;
  Step(15000);
  BackWndTimer();
  EXPECT_EQ(drawTime, 60) << "outside the phase the seconds stand";
  updateAnims = 1;
  BackWndTimer();
  EXPECT_EQ(drawTime, 45);
  curDialog = DLG_BUILDING;
  Step(15000);
  BackWndTimer();
  EXPECT_EQ(drawTime, 30);

  Step(30000);
  BackWndTimer();
  for (int s : {0, 1, 2}) EXPECT_EQ(V(player[s].turnFinished), 1) << s;
  for (int s : {3, 5}) EXPECT_EQ(V(player[s].turnFinished), 0) << s;
  EXPECT_EQ(clocksRunning, 0);
  EXPECT_EQ(drawTime, 0);
}

// --- turn lights --------------------------------------------------------------------------------

// In a network game each seat's light shows that seat's own finished state; outside one, or once
// the game is over, the lights are left as they are.
TEST_F(TurnPhaseTest, EachLightShowsItsOwnSeat) {
  Start(16);
  ASSERT_EQ(InitMainInterface(), 1);
  const auto lit = [](int s) { return IsSMenuItemChecked(FindSMenuItemID(gpMainInterface, MI_FIRST_LIGHT + s)); };
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_REMOTE_HUMAN, CONTROLLER_REMOTE_HUMAN,
         CONTROLLER_FIRST_COMPUTER});
  netType = 1;
  const int finished[NUM_SEATS] = {1, 0, 1, 0, 0, 0, 0};
  for (int s = 0; s < NUM_SEATS; ++s) player[s].turnFinished = static_cast<char>(finished[s]);
  DrawWhosDone();
  for (int s = 0; s < 4; ++s) EXPECT_EQ(lit(s), finished[s]) << s;

  // A take-back redraws them.
  _UnEndTurn(2, gameTurn);
  EXPECT_EQ(lit(2), 0);
  EXPECT_EQ(lit(0), 1);

  player[3].turnFinished = 1;
  gameOver = 1;
  DrawWhosDone();
  EXPECT_EQ(lit(3), 0);
  gameOver = 0;
  netType = 0;
  DrawWhosDone();
  EXPECT_EQ(lit(3), 0);
  netType = 1;
  DrawWhosDone();
  EXPECT_EQ(lit(3), 1);
  CloseMainInterface();
}

// --- animation timing ---------------------------------------------------------------------------

// Steps of 66 ms since the last one, at most 8 after a stall; a tick with no whole step leaves
// the last time alone. The settlement view (any screen but the world map) takes them; the flat
// world map takes its own, the three-dimensional one none.
TEST_F(TurnPhaseTest, AnimationStepsAreTimedAndCappedAfterAStall) {
  Start(16);
  curDialog = DLG_SETTLEMENT;
  UpdateScreenAnimations();
  EXPECT_EQ(lastTime, plat::GetTickCount()) << "the first tick only starts the timing";
  EXPECT_EQ(settlementAnimSteps, 0);

  Step(1000);
  UpdateScreenAnimations();
  EXPECT_EQ(settlementAnimSteps, 8);
  EXPECT_EQ(lastTime, plat::GetTickCount());

  const uint32_t before = lastTime;
  Step(65);
  UpdateScreenAnimations();
  EXPECT_EQ(settlementAnimSteps, 8);
  EXPECT_EQ(lastTime, before);
  Step(1);
  UpdateScreenAnimations();
  EXPECT_EQ(settlementAnimSteps, 9);

  curDialog = DLG_WORLD;
  worldMapMode = 0;
  Step(200);
  UpdateScreenAnimations();
  EXPECT_EQ(worldAnimSteps, 3);
  worldMapMode = 1;
  Step(200);
  UpdateScreenAnimations();
  EXPECT_EQ(worldAnimSteps, 3);
  EXPECT_EQ(settlementAnimSteps, 9);
  EXPECT_EQ(lastTime, plat::GetTickCount());

  // A last time ahead of the clock is only taken back to now.
  lastTime = plat::GetTickCount() + 500;
  curDialog = DLG_SETTLEMENT;
  UpdateScreenAnimations();
  EXPECT_EQ(lastTime, plat::GetTickCount());
  EXPECT_EQ(settlementAnimSteps, 9);

  doScreenAnims = 0;
  Step(500);
  UpdateScreenAnimations();
  EXPECT_EQ(settlementAnimSteps, 9);
}

// The play window's tick animates the settlement view while the phase runs, but not under a drag.
TEST_F(TurnPhaseTest, TheTickAnimatesTheSettlementViewUnlessADragIsOn) {
  Start(16);
  curDialog = DLG_SETTLEMENT;
  updateAnims = 1;
  BackWndTimer();
  Step(132);
  BackWndTimer();
  EXPECT_EQ(settlementAnimSteps, 2);
  windowHooks.dragDropActive = [] { return 1; };
  Step(132);
  BackWndTimer();
  EXPECT_EQ(settlementAnimSteps, 2);
}

// --- standing orders ----------------------------------------------------------------------------

FixtureTerritory Land(int owner) { return {.terrain = 1, .owner = owner, .continent = 0}; }

tagArmy* Unit(int t, int owner, int dst, int gid = 0) {
  tagArmy* a = PlaceUnitRecord(t, owner, INFANTRY1, false, gid);
  a->startTerritory = a->curTerritory;
  a->movesLeft = unitStats[a->type].movePts;
  a->dst = TerRefFromNumber(dst);
  return a;
}

int Where(const tagArmy* a) { return TerRefNumber(a->curTerritory); }
int Dst(const tagArmy* a) { return TerRefNumber(a->dst); }

std::vector<int> MovedFrom(const CommandRecorder& recorder, int seat) {
  std::vector<int> from;
  for (const RecordedCommand& c : recorder.Sent(seat, CMD_MOVE_UNIT)) from.push_back(c.territory);
  return from;
}

// Only the local human's armies with a destination they have not reached are moved, in the
// armies' sorted order (by identifier, not by record); on the machine of a remote human, that
// human's armies are. Any army standing in its destination loses it, a computer's too; the
// others keep theirs.
TEST_F(TurnPhaseTest, StandingOrdersMoveOnlyTheLocalHumansArmies) {
  BuildUnitChain({Land(0), Land(0), Land(0), Land(0), Land(1), Land(1), Land(2), Land(2)});
  player[0].controller = CONTROLLER_LOCAL_HUMAN;
  player[1].controller = CONTROLLER_REMOTE_HUMAN;
  player[2].controller = CONTROLLER_FIRST_COMPUTER;
  localHumanPlayer = 0;
  // The earlier record carries the later identifier.
  tagArmy* east = Unit(1, 0, 4, 900);
  tagArmy* west = Unit(4, 0, 1, 100);
  tagArmy* idle = Unit(2, 0, 0);
  tagArmy* arrived = Unit(2, 0, 2);
  tagArmy* remote = Unit(5, 1, 6);
  tagArmy* remoteThere = Unit(6, 1, 6);
  tagArmy* computer = Unit(7, 2, 8);
  tagArmy* computerThere = Unit(8, 2, 8);
  ASSERT_LT(east - armies, west - armies);
  CommandRecorder recorder;

  MoveArmiesToDst();
  EXPECT_EQ(MovedFrom(recorder, 0), (std::vector<int>{4, 1})) << recorder.Listing();
  // Within the seat's own land one stage reaches the destination, which is then cleared.
  EXPECT_EQ(Where(east), 4);
  EXPECT_EQ(Dst(east), 0);
  EXPECT_EQ(Where(west), 1);
  EXPECT_EQ(Dst(west), 0);
  EXPECT_EQ(Where(idle), 2);
  EXPECT_EQ(Where(arrived), 2);
  EXPECT_EQ(Dst(arrived), 0);
  EXPECT_EQ(Where(remote), 5);
  EXPECT_EQ(Dst(remote), 6);
  EXPECT_EQ(Dst(remoteThere), 0);
  EXPECT_EQ(Where(computer), 7);
  EXPECT_EQ(Dst(computer), 8);
  EXPECT_EQ(Dst(computerThere), 0);
  EXPECT_TRUE(recorder.Sent(1, CMD_MOVE_UNIT).empty());
  EXPECT_TRUE(recorder.Sent(2, CMD_MOVE_UNIT).empty());

  // Seat 1's own machine renews seat 1's orders, and leaves seat 0's alone.
  recorder.Clear();
  east->dst = TerRefFromNumber(1);
  const int eastAt = Where(east);
  localHumanPlayer = 1;
  MoveArmiesToDst();
  EXPECT_EQ(MovedFrom(recorder, 1), (std::vector<int>{5}));
  EXPECT_TRUE(recorder.Sent(0, CMD_MOVE_UNIT).empty());
  EXPECT_EQ(Where(remote), 6);
  EXPECT_EQ(Dst(remote), 0);
  EXPECT_EQ(Where(east), eastAt);

  // A local seat that a computer plays has no standing orders.
  recorder.Clear();
  localHumanPlayer = 2;
  MoveArmiesToDst();
  EXPECT_TRUE(recorder.commands().empty()) << recorder.Listing();
  EXPECT_EQ(Where(computer), 7);
  EXPECT_EQ(Dst(computer), 8);
}

// --- the phase's passes -------------------------------------------------------------------------

std::vector<std::string> turnsSeen;
void NoteComputerTurn(int p) {
  turnsSeen.push_back("turn " + std::to_string(p) + (inComputerAI ? " in " : " out ") +
                      (pCurMessage != nullptr ? pCurMessage->MessTitle : "no box"));
}
int loadsLeft = 0;
void LoadDuringComputerTurn(int p) {
  NoteComputerTurn(p);
  if (loadsLeft > 0) {
    --loadsLeft;
    newGameLoaded = 1;
  }
}

// On the game master the phase runs each unfinished computer seat's turn under the waiting box;
// a game loaded during one starts the phase again from the top; then the human plays.
TEST_F(TurnPhaseTest, TheMasterRunsTheComputerTurnsAndAGameLoadedMeanwhileRestartsThePhase) {
  Start(16);
  BuildAnalysisWorld();
  UseFixtureRatings();
  numPlayers = 3;
  localHumanPlayer = gameMaster = kAnalysisEnemy;
  human = &player[kAnalysisEnemy];
  player[kAnalysisSeat].controller = CONTROLLER_FIRST_COMPUTER;
  player[kAnalysisEnemy].controller = CONTROLLER_LOCAL_HUMAN;
  player[kAnalysisAlly].controller = CONTROLLER_FIRST_COMPUTER;
  for (int p = 0; p < NUM_SEATS; ++p) {
    InitAIData(p);
    player[p].turnFinished = 0;
  }
  gameTurn = 1;
  turnsSeen.clear();
  loadsLeft = 1;
  quorStepHooks.endWarsWithDeadPlayers = LoadDuringComputerTurn;
  // Each pass starts with the map's redraw (the settlement view's sprites are born again).
  int passes = 0;
  windowHooks.birthSettlementSprites = [&] { ++passes; };
  input->AfterPolls(3, PressEndTurn());
  Watchdog();

  EmpireControlPhase();

  const std::string box = "Please wait...";
  EXPECT_EQ(turnsSeen, (std::vector<std::string>{"turn 0 in " + box, "turn 0 in " + box,
                                                 "turn 2 in " + box}));
  EXPECT_EQ(passes, 2) << "the loaded game starts the phase from its top";
  for (int p : {0, 1, 2}) EXPECT_EQ(V(player[p].turnFinished), 1) << p;
  EXPECT_EQ(newGameLoaded, 0);
  EXPECT_EQ(inComputerAI, 0);
  EXPECT_EQ(pCurMessage, nullptr);
  EXPECT_EQ(sessionDone, 0);
  RestoreAnalysisRatings();
}

// A slave runs no computer turn: it waits for the computer seats' ends like any other seat's.
TEST_F(TurnPhaseTest, ASlaveWaitsForTheComputerSeats) {
  Start(16);
  Seats({CONTROLLER_REMOTE_HUMAN, CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER});
  localHumanPlayer = 1;
  human = &player[1];
  player[0].turnFinished = 1;
  int computerEnded = -1;
  input->AfterPolls(2, PressEndTurn());
  input->AfterPolls(8, [&] {
    computerEnded = input->polls();
    SendTurnDone(2);  // the master's turn-done for its computer seat
  });
  Watchdog();
  EmpireControlPhase();
  EXPECT_NE(computerEnded, -1);
  for (int p : {0, 1, 2}) EXPECT_EQ(V(player[p].turnFinished), 1) << p;
}

// --- the turn-start event log -------------------------------------------------------------------

// After the first turn the phase opens the turn-start event log, waits while it is open and then
// redraws the play window whole; a quit (the quit message, or the session ending) ends the wait
// and the phase. The first turn opens no log, and a loaded game's first phase skips it once.
TEST_F(TurnPhaseTest, TheEventLogWaitEndsWhenTheLogClosesOrTheProgramQuits) {
  Start(16);
  struct Case {
    const char* name;
    int turn;
    const char* during;  // "close", "quit", "session"
    bool skip;
    bool opened, ended;  // the log opened; the human's turn ended (the phase went on)
    int redraws;         // full redraws of the play window
  };
  int runs = 0;
  const Case cases[] = {
      {"closed by the player", 4, "close", false, true, true, 1},
      {"the quit message", 4, "quit", false, true, false, 0},
      {"the session ends", 4, "session", false, true, false, 0},
      {"a loaded game's first phase", 4, "", true, false, true, 0},
      {"the first turn", 1, "", false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER});
    player[1].turnFinished = 1;
    gameTurn = c.turn;
    skipGameSetup = c.skip ? 1 : 0;
    sessionDone = gameOver = 0;
    int opened = 0;
    turnPhaseHooks.turnStartEventLog = [&] {
      ++opened;
      inEventLog = 1;
    };
    int redraws = 0;
    windowHooks.dragDropCancel = [&] { ++redraws; };  // the first thing a full redraw does
    const std::string during = c.during;
    const int run = ++runs;
    input->AfterPolls(2, [during, run, &runs] {
      if (run != runs) return;
      if (during == "close") inEventLog = 0;
      if (during == "quit") plat::PostQuitMessage(0);
      if (during == "session") sessionDone = 1;
    });
    PressThenWatch(run, runs, 5);
    EmpireControlPhase();
    EXPECT_EQ(opened, c.opened ? 1 : 0);
    EXPECT_EQ(V(player[0].turnFinished), c.ended ? 1 : 0);
    EXPECT_EQ(skipGameSetup, 0);
    EXPECT_EQ(redraws, c.redraws);
    // What this run left scheduled does nothing in the next.
    plat::ClearMessageQueue();
    inEventLog = 0;
  }
}

// --- the message loop ---------------------------------------------------------------------------

// The human's part ends when the game ends or the program quits, with the human's turn still
// open; a game loaded meanwhile starts the phase again from its top (the map's redraw and the
// computer turns), and the phase goes on. Whichever way it ends, the clock stops.
TEST_F(TurnPhaseTest, TheMessageLoopEndsWithTheGameOrAQuitAndRestartsForALoadedGame) {
  Start(16);
  struct Case {
    const char* name;
    const char* during;  // "game over", "quit", "load"
    bool ended;          // the human's turn ended (the phase went on to the press)
    int passes;          // passes from the phase's top
  };
  const Case cases[] = {
      {"the game ends", "game over", false, 1},
      {"the quit message", "quit", false, 1},
      {"a game loaded", "load", true, 2},
  };
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER});
    player[1].turnFinished = 1;
    sessionDone = gameOver = 0;
    curDialog = DLG_SETTLEMENT;
    StartAutoTimer(60);
    int passes = 0;
    windowHooks.birthSettlementSprites = [&] { ++passes; };  // the map's redraw at the top
    const std::string during = c.during;
    const int run = ++runs;
    input->AfterPolls(2, [during, run, &runs] {
      if (run != runs) return;
      if (during == "game over") gameOver = 1;
      if (during == "quit") plat::PostQuitMessage(0);
      if (during == "load") newGameLoaded = 1;
    });
    PressThenWatch(run, runs, 6);
    EmpireControlPhase();
    EXPECT_EQ(V(player[0].turnFinished), c.ended ? 1 : 0);
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(newGameLoaded, 0);
    EXPECT_EQ(clocksRunning, 0);
    EXPECT_EQ(drawTime, 0);
    plat::ClearMessageQueue();
  }
}

// Queued computer-player chats play one at a time between messages, only on the world map and
// in the settlement view; what is left when the phase ends is dropped.
TEST_F(TurnPhaseTest, QueuedChatsPlayOnlyOnTheMapViewsAndAreDroppedAtTheEnd) {
  Start(16);
  Seats({CONTROLLER_LOCAL_HUMAN, CONTROLLER_FIRST_COMPUTER});
  player[1].turnFinished = 1;
  // Three typed lines without text: playing one only takes it off the ring.
  for (int i = 0; i < 3; ++i) aiChatBuf[i] = AI_CHAT{.from = 1, .sendTo = 1, .type = CHAT_TEXT};
  aiChatHead = 0;
  aiChatTail = 3;
  curDialog = DLG_BUILDING;
  int playedAway = -1, playedOnMap = -1;
  input->AfterPolls(3, [&] {
    playedAway = aiChatHead;
    curDialog = DLG_SETTLEMENT;
  });
  input->AfterPolls(4, [&] { playedOnMap = aiChatHead; });
  input->AfterPolls(5, PressEndTurn());
  Watchdog(60);
  EmpireControlPhase();
  EXPECT_EQ(playedAway, 0) << "played away from the map views";
  EXPECT_GE(playedOnMap, 1);
  EXPECT_LT(playedOnMap, 3) << "more than one line a message";
  EXPECT_EQ(aiChatHead, aiChatTail);
  EXPECT_EQ(aiChatTail, 0) << "the lines left were not dropped";
}

}  // namespace turn_phase_test
