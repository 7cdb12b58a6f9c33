// The landing screen on the null display with the stand-in library's "D013", over the 4 by 4
// fixture planet: the order seats land in, computer landings (beside a colony when nothing else
// is left, the planet rejected when there is no land at all), selection by scripted clicks, the
// double click that lands, the balloon texts, the executor's refusals, a landing that arrives
// under another screen, the computer's scores, the map's scale rule, a seat nobody played, and
// the screen hashed at both depths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/player_commands.h"
#include "engine/game/computer_seats.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu.h"
#include "platform/clock.h"
#include "screens/landing.h"
#include "screens/landing_fixture.h"
#include "screens/help_closer.h"
#include "screens/help_tree.h"
#include "screens/message_box_fixture.h"
#include "screens/screens_services.h"
#include "support/command_recorder.h"
#include "support/fixture_world.h"
#include "support/game_state_reset.h"
#include "engine/world/planet_choice.h"
#include "engine/world/world_generation.h"

namespace landing_test {

using screen_fixture::ScreenTest;
using namespace landing_fixture;

class LandingTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseLanding();
    inPickTerritory = 0;
    ForgetPicture();
    gameHooks = GameHooks{};
    ScreenTest::TearDown();
  }

  // The display, the fixture planet and the seats.
  void Begin(int depth, std::initializer_list<int> order, int local, int skill) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    hIntroWnd = hWorldMap;
    hWorldMap = 0;
    curDialog = DLG_RACELAND_BG;
    BuildGridWorld();
    SetSeats(order, local, skill);
  }

  // Opens the screen as SelectHomeTerritories does.
  void Open() {
    inPickTerritory = 1;
    ASSERT_EQ(InitLanding(), 1);
    DrawLanding();
  }

  // Polls the open screen until every seat has landed, landing the local human on its current
  // selection whenever it chooses; the seats in the order they came to choose.
  std::vector<int> RunRing(int maxPolls = 200) {
    std::vector<int> ring{landing.curPlayer};
    for (int i = 0; i < maxPolls && landing.endNow == 0; ++i) {
      if (landing.curPlayer == localHumanPlayer && player[localHumanPlayer].controller == CONTROLLER_LOCAL_HUMAN) {
        SendSelectHome(localHumanPlayer, landing.curTerritory);
      } else {
        CheckLanding();
      }
      if (landing.endNow == 0 && landing.curPlayer != ring.back()) ring.push_back(landing.curPlayer);
    }
    return ring;
  }

  // Each case of a table on a fresh display and game state.
  void ResetBeforeCase() {
    if (started_) {
      TearDown();
      ResetGameState();
      SetUp();
    }
    started_ = true;
  }
  bool started_ = false;

  // A watchdog for the modal loop: still running after this many polls ends the session.
  void Watchdog(int polls = 400) {
    input->AfterPolls(polls, [] {
      ADD_FAILURE() << "the landing screen never ended";
      sessionDone = 1;
    });
  }
};

// The first chooser comes from the computer skill (skill 0 the first in race order, so a human
// playing first lands first; skill 1 the seat at index seats / 2; skill 2 at seats * 3 / 4;
// skills 3 and 4 a synchronised draw), in a network game the last in race order; the ring runs
// backwards through the race order until it comes round again. Every seat lands once, on its
// own land.
TEST_F(LandingTest, TheFirstChooserComesFromTheSkillAndTheRingRunsBackwards) {
  struct Case {
    const char* name;
    std::initializer_list<int> order;
    int local, skill;
    std::vector<int> ring;
    uint32_t seed = 0;
    int net = 0;
  };
  const Case cases[] = {
      {"skill 0: the human first", {0, 1, 2}, 0, 0, {0, 2, 1}},
      {"skill 1, four seats: index 2", {3, 1, 2, 0}, 0, 1, {2, 1, 3, 0}},
      {"skill 1, three seats: index 1", {2, 0, 1}, 0, 1, {0, 2, 1}},
      {"skill 2, four seats: index 3", {3, 1, 2, 0}, 1, 2, {0, 2, 1, 3}},
      {"skill 2, three seats: index 2", {2, 0, 1}, 1, 2, {1, 0, 2}},
      // The synchronised generator from these seeds draws index 1 of 4 and index 2 of 3.
      {"skill 3: the draw, index 1", {3, 1, 2, 0}, 0, 3, {1, 3, 0, 2}, 123456789},
      {"skill 4: the draw, index 2", {2, 0, 1}, 0, 4, {1, 0, 2}, 77777},
      {"a network game: the last index", {3, 1, 2, 0}, 0, 0, {0, 2, 1, 3}, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetBeforeCase();
    ASSERT_NO_FATAL_FAILURE(Begin(16, c.order, c.local, c.skill));
    MySrand(c.seed);
    netType = c.net;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(landing.firstPlayerToPick, c.ring.front());
    EXPECT_EQ(RunRing(), c.ring);
    EXPECT_EQ(landing.endNow, 1);
    EXPECT_EQ(map_ok, 1);
    for (int p = 0; p < numPlayers; ++p) {
      const int home = player[p].homeTerritory;
      ASSERT_TRUE(home >= 1 && home <= 16) << "seat " << p;
      EXPECT_EQ(territory[home].owner, p);
      EXPECT_NE(territory[home].baseTerrain, TERRAIN_SEA);
      EXPECT_NE(territory[home].baseTerrain, TERRAIN_WASTELAND);
    }
    CloseLanding();
    EXPECT_EQ(curDialog, DLG_RACELAND_BG);
  }
}

// The chooser is shown by the text under the map: the local human is asked to choose with OK
// enabled; any other chooser is waited for with OK greyed, after a second's pause (on the
// library's clock). The ring's end pauses a second too, unless the local human chose last.
TEST_F(LandingTest, TheChooserIsShownAndOthersAreWaitedForASecond) {
  const auto okGreyed = [] { return (FindSMenuItemID(LandingMenu(), LAND_OK)->flags & SM_FLAG_DISABLED) != 0; };
  const auto text = [](const char* format, int seat) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, raceNames[player[seat].race]);
    return std::string(buffer);
  };
  const char* const kAsk = "%s colony leader, please select your landing site.";
  const char* const kWait = "Please wait while the %s colony leader chooses a landing site...";

  // The human first, the computer last.
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, 0, 0));
  uint32_t start = plat::GetTickCount();
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_LT(plat::GetTickCount() - start, 1000u);
  EXPECT_EQ(landing.mapText, text(kAsk, 0));
  EXPECT_FALSE(okGreyed());
  start = plat::GetTickCount();
  SelectHome(0, 6);
  EXPECT_GE(plat::GetTickCount() - start, 1000u);
  EXPECT_LT(plat::GetTickCount() - start, 2000u);
  EXPECT_EQ(landing.mapText, text(kWait, 1));
  EXPECT_TRUE(okGreyed());
  start = plat::GetTickCount();
  CheckLanding();
  EXPECT_EQ(landing.endNow, 1);
  EXPECT_GE(plat::GetTickCount() - start, 1000u) << "the computer chose last";
  CloseLanding();

  // The computer first, the human last.
  SetSeats({1, 0}, 0, 0);
  BuildGridWorld();
  start = plat::GetTickCount();
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_GE(plat::GetTickCount() - start, 1000u);
  EXPECT_EQ(landing.mapText, text(kWait, 1));
  EXPECT_TRUE(okGreyed());
  CheckLanding();
  ASSERT_EQ(landing.curPlayer, 0);
  EXPECT_EQ(landing.mapText, text(kAsk, 0));
  EXPECT_FALSE(okGreyed());
  start = plat::GetTickCount();
  SelectHome(0, landing.curTerritory);
  EXPECT_EQ(landing.endNow, 1);
  EXPECT_LT(plat::GetTickCount() - start, 1000u) << "the human chose last";
}

// Seats 5 and 6 (not playing) hold land such that every free land territory borders a colony:
// the first computer finds nothing away from colonies and lands beside one; adjacency then stays
// allowed for the second, which lands beside a colony as well.
TEST_F(LandingTest, AComputerWithoutAFreeSiteLandsBesideAColonyAndAdjacencyStaysAllowed) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, -1, 0));
  for (int t : {3, 6}) territory[t].owner = 5;
  for (int t : {12, 15}) territory[t].owner = 6;
  ASSERT_EQ(AutoSelectHomeTerritory(0, 1, 0), -1) << "the fixture leaves a free site";
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(landing.curPlayer, 0);
  EXPECT_EQ(landing.adjacent, 0);
  CheckLanding();
  const int first = player[0].homeTerritory;
  ASSERT_GE(first, 1);
  EXPECT_EQ(landing.adjacent, 1);
  EXPECT_EQ(landing.curPlayer, 1);
  CheckLanding();
  const int second = player[1].homeTerritory;
  ASSERT_GE(second, 1);
  EXPECT_NE(second, first);
  EXPECT_EQ(landing.adjacent, 1);
  EXPECT_EQ(landing.endNow, 1);
  EXPECT_EQ(map_ok, 1);
  // Both stand next to another seat's land.
  for (int home : {first, second}) {
    bool besideOther = false;
    for (int n = 1; n <= 16; ++n) {
      if (IsConnected(territory[home], n) && IsSeat(territory[n].owner) && territory[n].owner != territory[home].owner) {
        besideOther = true;
      }
    }
    EXPECT_TRUE(besideOther) << "territory " << home;
  }
}

// A computer seat with no land at all, even beside others: the planet is rejected (map_ok 0, as
// on every machine) and nothing is written outside the territories.
TEST_F(LandingTest, AComputerWithNoLandAtAllRejectsThePlanet) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, -1, 0));
  for (int t = 1; t <= 16; ++t) {
    if (territory[t].baseTerrain != TERRAIN_SEA && territory[t].baseTerrain != TERRAIN_WASTELAND) territory[t].owner = 6;
  }
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(territory), reinterpret_cast<uint8_t*>(territory) + sizeof territory);
  Watchdog();
  SelectHomeTerritories();
  EXPECT_EQ(map_ok, 0);
  EXPECT_EQ(gameOver, 0);
  EXPECT_EQ(inPickTerritory, 0);
  EXPECT_FALSE(LandingOpen());
  EXPECT_EQ(player[0].homeTerritory, 0);
  const std::vector<uint8_t> after(reinterpret_cast<uint8_t*>(territory), reinterpret_cast<uint8_t*>(territory) + sizeof territory);
  EXPECT_EQ(after, before);
}

// Clicks in the map select: a click on a territory marked not to land on (sea, wasteland,
// beside a colony) keeps the previous selection, a click on free land moves it.
TEST_F(LandingTest, AClickOnATerritoryMarkedNotToLandKeepsTheSelection) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, 0, 0));
  territory[12].owner = 1;
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(landing.curPlayer, 0);
  EXPECT_EQ(landing.curTerritory, 2) << "the lowest free land";
  struct Case {
    int clicked;
    int selected;
  };
  const Case cases[] = {{1, 2}, {9, 2}, {8, 2}, {11, 2}, {12, 2}, {15, 15}, {16, 15}, {6, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE("click on " + std::to_string(c.clicked));
    const POINT p = TerritoryPoint(c.clicked);
    input->Click(p.x, p.y);
    for (int i = 0; i < 3; ++i) CheckLanding();
    EXPECT_EQ(landing.curTerritory, c.selected);
    for (int t = 1; t <= 16; ++t) {
      EXPECT_EQ((territory[t].flags & kLandingMarkSelected) != 0, t == c.selected) << "territory " << t;
    }
  }
  EXPECT_EQ(landing.curPlayer, 0) << "a click does not land";
}

// A double click in the map lands the human there: command 48 for (seat, territory) goes out,
// the executor sets the home and the ring moves on to the computer, which lands, and the screen
// ends.
TEST_F(LandingTest, ADoubleClickInTheMapLandsThere) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, 0, 0));
  CommandRecorder recorder;
  const POINT p = TerritoryPoint(11);
  input->AfterPolls(2, [this, p] { input->DoubleClick(p.x, p.y); });
  Watchdog();
  SelectHomeTerritories();
  const std::vector<RecordedCommand> sent = recorder.Sent(0, 48);
  ASSERT_EQ(sent.size(), 1u) << recorder.Listing();
  EXPECT_EQ(sent[0].item, 11);
  EXPECT_EQ(player[0].homeTerritory, 11);
  EXPECT_EQ(territory[11].owner, 0);
  EXPECT_GE(player[1].homeTerritory, 1);
  EXPECT_EQ(recorder.Sent(1, 48).size(), 0u) << "computers land without a command";
  EXPECT_EQ(map_ok, 1);
  EXPECT_EQ(gameOver, 0);
  EXPECT_EQ(curDialog, DLG_RACELAND_BG);
  // The screen's marks are gone with it.
  for (int t = 0; t <= 16; ++t) EXPECT_EQ(territory[t].flags & (kLandingMarkSelected | kLandingMarkNoLanding), 0);
}

// With no land left for the human, OK and a double click send nothing and the ring waits; the
// player can still ask for another planet. Quit ends the game.
TEST_F(LandingTest, LandingWithNothingSelectableSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, 0, 0));
  for (int t = 1; t <= 16; ++t) {
    if (territory[t].baseTerrain != TERRAIN_SEA && territory[t].baseTerrain != TERRAIN_WASTELAND) territory[t].owner = 6;
  }
  CommandRecorder recorder;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(landing.curTerritory, -1);
  const RECT ok = ItemRect(LandingMenu(), LAND_OK);
  input->Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
  for (int i = 0; i < 4; ++i) CheckLanding();
  const POINT p = TerritoryPoint(6);
  input->DoubleClick(p.x, p.y);
  for (int i = 0; i < 4; ++i) CheckLanding();
  EXPECT_TRUE(recorder.commands().empty()) << recorder.Listing();
  EXPECT_EQ(landing.curPlayer, 0);
  EXPECT_EQ(landing.endNow, 0);
  const RECT reject = ItemRect(LandingMenu(), LAND_REJECT);
  input->Click((reject.left + reject.right) / 2, (reject.top + reject.bottom) / 2);
  for (int i = 0; i < 4 && landing.endNow == 0; ++i) CheckLanding();
  EXPECT_EQ(landing.endNow, 1);
  EXPECT_EQ(map_ok, 0);
  EXPECT_EQ(gameOver, 0);
  CloseLanding();

  SetSeats({0, 1}, 0, 0);
  BuildGridWorld();
  ASSERT_NO_FATAL_FAILURE(Open());
  const RECT quit = ItemRect(LandingMenu(), LAND_QUIT);
  input->Click((quit.left + quit.right) / 2, (quit.top + quit.bottom) / 2);
  for (int i = 0; i < 4 && landing.endNow == 0; ++i) CheckLanding();
  EXPECT_EQ(landing.endNow, 1);
  EXPECT_EQ(gameOver, 1);
}

// The balloon on each kind of territory; an owned one names its owner's race. A right press in
// the map turns balloon help on, its release turns it off; off, there is no balloon.
TEST_F(LandingTest, BalloonTextsNameTheTerritoryAndWhyALandingIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, 0, 0));
  player[1].race = MAUG;
  territory[12].owner = 1;
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(PickTerritoryMouseOnWhat(TerritoryPoint(12)), nullptr) << "balloon help is off";
  const POINT at = TerritoryPoint(12);
  input->MoveTo(at.x, at.y);
  input->Press(plat::MouseButton::Right);
  for (int i = 0; i < 2; ++i) CheckLanding();
  ASSERT_EQ(landing.inBalloonHelp, 1);
  DrawLanding();
  struct Case {
    int t;
    std::string text;
  };
  const Case cases[] = {
      {12, "Mountains 12\nTerrain Type: Mountains\n\n26 building sites\n2 adjacent land territories\n\nCan't Land: Owned by Maug\n"},
      {1, "Sea 1\nTerrain Type: Sea\n\n0 building sites\n2 adjacent land territories\n\nCan't Land: Ocean Territory\n"},
      {9, "Wasteland 9\nTerrain Type: Wasteland\n\n36 building sites\n2 adjacent land territories\n\nCan't Land: Wasteland Territory\n"},
      {8, "Plains 8\nTerrain Type: Plains\n\n36 building sites\n2 adjacent land territories\n\nCan't Land: Adjacent to enemy colony.\n"},
      {6, "Plains 6\nTerrain Type: Plains\n\n36 building sites\n4 adjacent land territories\n\nWe may land here.\n"},
  };
  for (const Case& c : cases) {
    const char* text = PickTerritoryMouseOnWhat(TerritoryPoint(c.t));
    ASSERT_NE(text, nullptr) << c.t;
    EXPECT_EQ(std::string(text), c.text);
  }
  // Outside the map, nothing.
  EXPECT_EQ(PickTerritoryMouseOnWhat(POINT{kLandingMapLeft - 1, 100}), nullptr);
  // A name filling its whole field, without a terminator, is cut to the field.
  std::memset(territory[6].name, 'N', sizeof territory[6].name);
  const std::string cut = PickTerritoryMouseOnWhat(TerritoryPoint(6));
  EXPECT_EQ(cut.substr(0, sizeof territory[6].name + 1), std::string(sizeof territory[6].name, 'N') + "\n");
  EXPECT_LT(cut.size(), static_cast<size_t>(kLandingBalloonSize));

  input->Release(plat::MouseButton::Right);
  for (int i = 0; i < 2; ++i) CheckLanding();
  EXPECT_EQ(landing.inBalloonHelp, 0);
  EXPECT_EQ(PickTerritoryMouseOnWhat(TerritoryPoint(6)), nullptr);
}

// While the screen runs, the executor lands only the seat choosing, only on real land with tiles
// that is not marked against landing; everything else changes nothing, alike on every machine.
TEST_F(LandingTest, TheExecutorIgnoresLandingsTheRingDoesNotAllow) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, 0, 0));
  territory[7].numTiles = 0;  // a record without tiles
  territory[3].owner = 1;     // its neighbours 2 and 7 are marked
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(landing.curPlayer, 0);
  struct Case {
    const char* name;
    int seat, t;
  };
  const Case cases[] = {
      {"a seat not choosing", 1, 6}, {"sea", 0, 1},        {"wasteland", 0, 9},     {"marked beside a colony", 0, 2},
      {"another seat's land", 0, 3}, {"no tiles", 0, 7},   {"territory 0", 0, 0},   {"past the last", 0, 17},
      {"not a seat", 7, 6},          {"not a seat", -1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectHome(c.seat, c.t);
    EXPECT_EQ(landing.curPlayer, 0);
    EXPECT_EQ(player[0].homeTerritory, 0);
    EXPECT_EQ(player[1].homeTerritory, 0);
    EXPECT_EQ(territory[6].owner, OWNER_NONE);
  }
  SelectHome(0, 6);
  EXPECT_EQ(player[0].homeTerritory, 6);
  EXPECT_EQ(territory[6].owner, 0);
  EXPECT_EQ(landing.curPlayer, 1) << "the ring moved on";
}

// A landing that arrives while another screen (the help browser) stands over this one lands at
// once, and the ring moves on when the landing screen is current again, not before and not twice.
TEST_F(LandingTest, ALandingUnderAnotherScreenMovesTheRingWhenTheScreenIsCurrentAgain) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1, 2}, 0, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(landing.curPlayer, 0);
  curDialog = DLG_HELP;
  SelectHome(0, 11);
  EXPECT_EQ(player[0].homeTerritory, 11);
  EXPECT_EQ(landing.curPlayer, 0);
  CheckLanding();
  EXPECT_EQ(landing.curPlayer, 0) << "the help browser is still up";
  curDialog = DLG_LANDING;
  CheckLanding();
  EXPECT_NE(landing.curPlayer, 0) << "the ring moved on";
  RunRing();
  EXPECT_EQ(landing.endNow, 1);
  EXPECT_EQ(player[0].homeTerritory, 11);
  EXPECT_GE(player[1].homeTerritory, 1);
  EXPECT_GE(player[2].homeTerritory, 1);
}

// A remote human's landings may reach a machine before that seat's turn there (another machine
// may be ahead), at its turn, or while this machine still waits at the barrier before the
// screen. Whenever they come, the seat lands on the first of them that is allowed at its turn,
// as every machine does. Race order 0, 2, 1 with skill 0: seat 0 (here) lands on 6, then seat
// 1 (remote), whose landings are 7 (beside 6 by then), 15 and 12; then the computer at seat 2.
TEST_F(LandingTest, ARemoteSeatLandsOnItsFirstAllowedLandingWheneverTheLandingsCame) {
  struct Case {
    const char* name;
    std::vector<int> beforeOpen, beforeTurn, atTurn;
  };
  const Case cases[] = {
      {"all before its turn", {}, {7, 15, 12}, {}},
      {"all at its turn", {}, {}, {7, 15, 12}},
      {"the refused one before, the others at its turn", {}, {7}, {15, 12}},
      {"twice the refused one, then the others", {}, {7, 7}, {15, 12}},
      {"sea is never held", {}, {16, 15, 12}, {}},
      {"while this machine waits at the barrier", {7, 15}, {12}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetBeforeCase();
    ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 2, 1}, 0, 0));
    player[1].controller = CONTROLLER_REMOTE_HUMAN;
    // As SelectHomeTerritories holds landings from its barrier on.
    landing.collecting = 1;
    for (int t : c.beforeOpen) SelectHome(1, t);
    EXPECT_EQ(player[1].homeTerritory, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(landing.curPlayer, 0);
    for (int t : c.beforeTurn) SelectHome(1, t);
    EXPECT_EQ(player[1].homeTerritory, 0);
    EXPECT_EQ(territory[15].owner, OWNER_NONE);
    SelectHome(0, 6);
    EXPECT_EQ(player[0].homeTerritory, 6);
    if (!c.atTurn.empty()) {
      ASSERT_EQ(landing.curPlayer, 1);
      EXPECT_EQ(player[1].homeTerritory, 0);
    }
    for (int t : c.atTurn) SelectHome(1, t);
    for (int i = 0; i < 4 && landing.endNow == 0; ++i) CheckLanding();
    EXPECT_EQ(landing.endNow, 1);
    EXPECT_EQ(player[1].homeTerritory, 15);
    EXPECT_EQ(territory[15].owner, 1);
    EXPECT_EQ(territory[12].owner == 1 || territory[7].owner == 1, false);
    EXPECT_GE(player[2].homeTerritory, 1);
    // A seat that has landed is not held again.
    SelectHome(1, 8);
    EXPECT_EQ(player[1].homeTerritory, 15);
    CloseLanding();
    landing.collecting = 0;
  }
}

// Landing commands for computer seats are never taken (computers land by the computer's choice,
// alike on every machine), nor a second one for a seat that has landed, also while its landing
// waits under another screen for the ring to move on.
TEST_F(LandingTest, LandingCommandsForComputersOrSeatsThatLandedChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1, 2}, 0, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(landing.curPlayer, 0);
  SelectHome(1, 15);
  SelectHome(2, 15);
  EXPECT_EQ(landing.heldCount[1] + landing.heldCount[2], 0);
  curDialog = DLG_HELP;
  SelectHome(0, 11);
  SelectHome(0, 6);
  EXPECT_EQ(player[0].homeTerritory, 11);
  EXPECT_EQ(territory[6].owner, OWNER_NONE);
  EXPECT_EQ(landing.heldCount[0], 0);
  curDialog = DLG_LANDING;
  for (int i = 0; i < 6 && landing.endNow == 0; ++i) CheckLanding();
  EXPECT_EQ(landing.endNow, 1);
  EXPECT_EQ(player[0].homeTerritory, 11);
  // The computers landed where they chose, away from 11 and its neighbours.
  for (int p : {1, 2}) {
    const int home = player[p].homeTerritory;
    ASSERT_GE(home, 1) << p;
    EXPECT_EQ(territory[home].owner, p);
    EXPECT_FALSE(IsConnected(territory[11], home)) << p;
  }
  EXPECT_EQ(territory[15].owner, OWNER_NONE);
}

// The terrain help asks for the page of the selected territory's base terrain (the browser
// stand-in opens at its overview); in a network game "New Planet" is greyed and does nothing, as
// another planet would be made on this machine alone.
TEST_F(LandingTest, TerrainHelpNamesItsPageAndANetworkGameKeepsItsPlanet) {
  const char* const pages[] = {"Oceans", "Plains", "Forests", "Swamps", "Mountains", "Wastelands"};
  for (int k = 0; k < NUM_BASE_TERRAINS; ++k) EXPECT_STREQ(TerrainHelpPage(k), pages[k]);
  EXPECT_EQ(TerrainHelpPage(NUM_BASE_TERRAINS), nullptr);

  ASSERT_NO_FATAL_FAILURE(Begin(16, {0, 1}, 0, 0));
  netType = 8;
  ASSERT_NO_FATAL_FAILURE(Open());
  const auto click = [this](int item) {
    const RECT r = ItemRect(LandingMenu(), item);
    input->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int i = 0; i < 4; ++i) CheckLanding();
  };
  // The computer landed first (a network game starts at the last index), on 8.
  for (int t : {3, 14, 5}) {
    SCOPED_TRACE(t);
    const POINT p = TerritoryPoint(t);
    input->Click(p.x, p.y);
    for (int i = 0; i < 3; ++i) CheckLanding();
    ASSERT_EQ(landing.curTerritory, t);
    const int opened = helpBrowserRecord.opened;
    help_closer::CloseHelpWhenItOpens(input.get());
    click(LAND_HELP);
    EXPECT_EQ(helpBrowserRecord.opened, opened + 1);
    // The browser opened at the terrain's own page.
    EXPECT_EQ(helpBrowserRecord.lastNode, TerrainHelpPageNode(territory[t].baseTerrain));
    EXPECT_STREQ(landing.helpPage, TerrainHelpPage(territory[t].baseTerrain));
  }
  click(LAND_REJECT);
  EXPECT_EQ(landing.endNow, 0);
  EXPECT_EQ(map_ok, 1);
}

// The computer's landing scores, each term pinned exactly. Two candidates in a chain of eight
// territories, 2 (between 1 and 3) and 6 (between 5 and 7), all plains unless a case says
// otherwise; the rest cannot be landed on (no settlement tile). Each case knows by how much 6
// outscores 2 without building sites; giving the one behind that many sites makes a tie, which
// the lower number (2) wins, and one site more makes it win. So a term off by one either way is
// caught.
TEST_F(LandingTest, TheComputerScoresSitesByTerrainContinentSitesNeighboursAndContacts) {
  constexpr int kA = 2, kB = 6;
  struct Case {
    const char* name;
    int difference;  // score of 6 less score of 2, without building sites
    void (*change)();
  };
  const Case cases[] = {
      {"plains and forest score 8 each", 0, [] { territory[kB].baseTerrain = TERRAIN_FOREST; }},
      {"mountains score 5", -3, [] { territory[kB].baseTerrain = TERRAIN_MOUNTAINS; }},
      {"swamp scores 3", -5, [] { territory[kB].baseTerrain = TERRAIN_SWAMP; }},
      // The sea is no land: one adjacent land territory less.
      {"touching sea: +10", 9, [] { territory[7].baseTerrain = TERRAIN_SEA; }},
      {"touching mountains: +5", 5, [] { territory[7].baseTerrain = TERRAIN_MOUNTAINS; }},
      {"touching swamp: +4", 4, [] { territory[7].baseTerrain = TERRAIN_SWAMP; }},
      {"touching forest: +3", 3, [] { territory[7].baseTerrain = TERRAIN_FOREST; }},
      // 5 sea and 7 mountains beside it, 4 swamp and 8 forest joined to it: three land
      // neighbours against two.
      {"all four contacts", 23,
       [] {
         territory[5].baseTerrain = TERRAIN_SEA;
         territory[7].baseTerrain = TERRAIN_MOUNTAINS;
         territory[4].baseTerrain = TERRAIN_SWAMP;
         territory[8].baseTerrain = TERRAIN_FOREST;
         for (int t : {4, 8}) {
           AddConnection(territory[t], kB);
           AddConnection(territory[kB], t);
         }
       }},
      {"one more adjacent land territory: +1", 1,
       [] {
         AddConnection(territory[kB], 8);
         AddConnection(territory[8], kB);
       }},
      // Four territories a continent; one of the first four owned: 4 / 2 against 4 / 1.
      {"the continent's landing score", 2,
       [] {
         for (int t = 5; t <= 8; ++t) territory[t].continent = 1;
         territory[4].owner = 5;
       }},
  };
  // Seat 0 chooses; adjacency allowed, so the owned territory of the continent case blocks
  // nothing.
  const auto build = [](const Case& c, int sitesA, int sitesB) {
    FixtureWorldOptions options;
    options.territories.resize(8);
    BuildFixtureWorld(options);
    numPlayers = 2;
    for (int t = 1; t <= 8; ++t) {
      tagTer& ter = territory[t];
      if (t != kA && t != kB) ter.settlementTile = -1;
      const int sites = t == kA ? sitesA : t == kB ? sitesB : 0;
      for (int i = 0; i < SETTLEMENT_TILES; ++i) ter.settlement[i].groundType = static_cast<int16_t>(i < sites ? 1 : GROUND_WATER);
    }
    c.change();
    InitContinents();
    return AutoSelectHomeTerritory(0, 1, 1);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int behindA = c.difference > 0 ? c.difference : 0;
    const int behindB = c.difference < 0 ? -c.difference : 0;
    EXPECT_EQ(build(c, behindA, behindB), kA) << "level: the lower number";
    EXPECT_EQ(build(c, behindA + (c.difference > 0 ? -1 : 0), behindB + (c.difference <= 0 ? 1 : 0)), kB) << "one site short";
  }
  EXPECT_EQ(terrainScore[TERRAIN_SEA], 0);
  EXPECT_EQ(terrainScore[TERRAIN_WASTELAND], 0);
}

// The map's scale: S pixels a tile and E leftover pixels spread over the first columns and rows;
// a point converts back to the tile drawn there.
TEST_F(LandingTest, TheMapScalesByWholePixelsAndClicksFindTheirTile) {
  struct Case {
    int side, size, extras;
  };
  const Case cases[] = {{20, 13, 0}, {25, 10, 10}, {35, 7, 15}, {40, 6, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    const LandingMapScale s = LandingScale(c.side, c.side);
    EXPECT_EQ(s.size, c.size);
    EXPECT_EQ(s.extras, c.extras);
    world.w = world.h = static_cast<int8_t>(c.side);
    // Every pixel of the area lies in the tile whose rectangle holds it.
    for (int px = 0; px < kLandingMapSide; ++px) {
      int tx = -1, ty = -1;
      ASSERT_TRUE(LandingMapTile(px, px, &tx, &ty)) << px;
      const POINT o = LandingTileOrigin(tx, ty);
      const int width = tx < c.extras ? c.size + 1 : c.size;
      EXPECT_TRUE(px + kLandingMapLeft >= o.x && px + kLandingMapLeft < o.x + width) << px;
      EXPECT_EQ(tx, ty);
    }
    EXPECT_FALSE(LandingMapTile(kLandingMapSide, 0, nullptr, nullptr)) << "past the last tile";
  }
  // 35 tiles: 15 columns of 8 pixels, then 7 each: pixel 119 is tile 14, 120 to 126 tile 15,
  // 127 tile 16.
  world.w = world.h = 35;
  int tx = 0, ty = 0;
  ASSERT_TRUE(LandingMapTile(119, 126, &tx, &ty));
  EXPECT_EQ(tx, 14);
  EXPECT_EQ(ty, 15);
  ASSERT_TRUE(LandingMapTile(120, 127, &tx, &ty));
  EXPECT_EQ(tx, 15);
  EXPECT_EQ(ty, 16);
}

// The screen drawn over the fixture planet while the human chooses (the satellite map with a
// selection, borders, marked land darkened at 16 bits; the owners' banners need the sprite
// rows), at 8 and 16 bits. A wrong hash leaves the screen as a PNG.
TEST_F(LandingTest, TheScreenOverTheFixturePlanetLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, "landing-8", 0x2eb00277ea780dd4ull}, {16, "landing-16", 0x6f6e67a2e0196e8ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetBeforeCase();
    ASSERT_NO_FATAL_FAILURE(Begin(c.depth, {0, 1, 2}, 0, 0));
    territory[12].owner = 1;
    territory[14].owner = 2;
    player[1].race = MAUG;
    player[2].race = TARTH;
    // The planet's colours and its borders, as world building leaves them.
    for (int t = 1; t <= 16; ++t) SortTileList(t);
    RealizeWorldPalette();
    ASSERT_NO_FATAL_FAILURE(Open());
    SelectTerritory(7, 17);  // territory 14 is owned: the selection stays
    SelectTerritory(12, 7);  // territory 7
    ASSERT_EQ(landing.curTerritory, 7);
    InvalidateLanding();
    DrawLanding();
    ExpectHash(c.hash, c.label);
    CloseLanding();
  }
}

// Without "D013" no seat can land: the game ends as a quit would, nothing is left open.
TEST_F(LandingTest, WithoutItsTemplateTheGameEndsAsAQuit) {
  ASSERT_NO_FATAL_FAILURE(Start(16, /*withLibrary=*/false));
  BuildGridWorld();
  SetSeats({0, 1}, 0, 0);
  SelectHomeTerritories();
  EXPECT_EQ(gameOver, 1);
  EXPECT_EQ(inPickTerritory, 0);
  EXPECT_FALSE(LandingOpen());
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(player[0].homeTerritory, 0);
}

// A seat that nobody took up (controller 127) and that has no home when setup ends is empty
// before the first victory check; one with a home keeps its controller.
TEST_F(LandingTest, ASeatNobodyPlayedWithoutAHomeIsEmptyWhenTheGameStarts) {
  ASSERT_NO_FATAL_FAILURE(Start(16));
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  SetStandardPlanet(0);
  gameSeed = 7;
  numPlayers = 3;
  localHumanPlayer = 0;
  worldGen = 0;
  for (int p = 0; p < NUM_SEATS; ++p) player[p].controller = CONTROLLER_EMPTY;
  player[1].controller = CONTROLLER_FIRST_COMPUTER;
  gameHooks.selectRaces = [] {
    for (int p = 0; p < 3; ++p) player[p].race = static_cast<int8_t>(p);
  };
  int rolls = 0;
  gameHooks.selectHomeTerritories = [&rolls] {
    ++rolls;
    map_ok = 1;
    // Seats 0 and 1 land; seat 2, nobody's, finds no place.
    for (int p = 0; p < 2; ++p) {
      int adjacent = 0;
      AutoLandSeat(p, &adjacent);
    }
  };
  InitGame();
  ASSERT_EQ(gameOver, 0);
  EXPECT_EQ(rolls, 1);
  EXPECT_EQ(player[2].controller, CONTROLLER_EMPTY);
  EXPECT_EQ(player[1].controller, CONTROLLER_FIRST_COMPUTER);
  EXPECT_EQ(player[0].controller, CONTROLLER_LOCAL_HUMAN);
}

}  // namespace landing_test
