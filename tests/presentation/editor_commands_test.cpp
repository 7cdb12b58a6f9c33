// The hidden command dialog and the editor's keyboard commands on the fixture planet: each code
// typed into the real dialog and what it changes, the research dialog's list, the local-seat
// switch, the commands reached through the main window's command keys (and refused in a network
// game or outside the editor), and the two dialogs' looks at 8 and 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "commands/executor_hooks.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/units.h"
#include "engine/world/map.h"
#include "engine/world/visibility.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "platform/program_resources.h"
#include "presentation/editor_commands.h"
#include "presentation/presentation_services.h"
#include "screens/screens_services.h"
#include "screens/segue_screens.h"
#include "support/map_fixture.h"
#include "support/null_backend_harness.h"
#include "support/production_fixture.h"
#include "support/unit_list_recorder.h"
#include "gamelib/gfx_display_fixture.h"
#include "presentation/game_drawing.h"
#include "dialog_display_fixture.h"
#include "window_test_fixture.h"

namespace editor_commands_test {

// The dialog being run, caught as it starts, and whether every scripted step ran before it ended.
plat::HWND shown = 0;
plat::DLGPROC watched = nullptr;

plat::INT_PTR Watch(plat::HWND d, uint32_t m, plat::WPARAM wp, plat::LPARAM lp) {
  if (m == plat::WM_INITDIALOG) shown = d;
  return watched(d, m, wp, lp);
}

// What the talking-head hook was asked to show.
int filmsShown = 0;
std::string lastFilm;
const char* lastText = "unset";

struct SeenBox {
  std::string title, text;
  int style, art;
};

// A pump step that waits (one pump at a time) until the technology dialog is up, then runs
// `step` on it.
std::function<void()> WhenTechDialog(std::function<void(plat::HWND)> step) {
  return [step] {
    const plat::HWND active = plat::GetActiveWindow();
    if (active == 0 || plat::GetDlgItem(active, kCheatTechList) == 0) {
      pumpScript.push_front(WhenTechDialog(step));
      return;
    }
    step(active);
  };
}

class EditorCommandsTest : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    fixture = BuildMapFixture(20);
    activeTerritory = fixture.home[0];
    gameHooks.userMessage = [this](const char* title, const char* text, int style, int art) {
      boxes.push_back(SeenBox{title, text, style, art});
      return 1;
    };
    plat::SetEventPump(ScriptPump);
  }
  void TearDown() override {
    pumpScript.clear();
    NullBackendTest::TearDown();
  }

  // Runs a dialog of the program's templates with its procedure; the steps run one per pump.
  // The answer, and in `allRan` whether the dialog was still up for every step.
  plat::INT_PTR RunDialog(int templateId, plat::DLGPROC proc, std::deque<std::function<void()>> steps) {
    shown = 0;
    watched = proc;
    pumpScript = std::move(steps);
    const plat::INT_PTR answer =
        plat::DialogBoxParamA(0, plat::MAKEINTRESOURCEA(templateId), 0, Watch, 0);
    allRan = pumpScript.empty();
    pumpScript.clear();
    return answer;
  }
  // The command dialog: the text typed, then Enter.
  plat::INT_PTR Type(const std::string& text) {
    return RunDialog(kCommandDialog, GetCommandDialog,
                     {[] {}, [text] { plat::null::TypeText(text); },
                      [] { plat::null::KeyPress(plat::VK_RETURN); }});
  }

  MapFixture fixture;
  std::vector<SeenBox> boxes;
  bool allRan = false;
};

int Stock(int t, int m) { return PACKED_GET(territory[t].materials, m); }
int Credits(int seat) { return PACKED_GET(player[seat].materials, CREDITS); }
bool Knows(int seat, int tech) { return (technology[tech].whoKnows & (1 << seat)) != 0; }

// Every code of the table typed into the dialog, in any case: the dialog's answer, and the film
// and segue arguments where they come with the code. Unknown text, overlong or odd film codes and
// segue numbers with no picture answer nothing and store nothing.
TEST_F(EditorCommandsTest, TheCommandDialogAnswersTheCodeTyped) {
  struct Case {
    const char* typed;
    int answer;
    const char* film;  // headCode afterwards
    int segue;         // whichSegue afterwards
  };
  const Case cases[] = {
      {"take it up", CHEAT_RESOURCES, "", 0},
      {"K73", CHEAT_ALL_RESEARCH, "", 0},
      {"Flonkers", CHEAT_RESEARCH, "", 0},
      {"door5door", CHEAT_POPULATION, "", 0},
      {"kip", CHEAT_SHOW_SATELLITE, "", 0},
      {"MUDPIE", CHEAT_SHOW_SCOUTED, "", 0},
      {"velocity", CHEAT_AI_FRIENDS, "", 0},
      {"drboot", CHEAT_SOCK_PUPPET, "", 0},
      {"plumbery", CHEAT_NEXT_SEAT, "", 0},
      {"zap", CHEAT_END_ALL_TURNS, "", 0},
      {"wub ccab", CHEAT_SAY, "CCAB", 0},
      {"glide 3", CHEAT_SEGUE, "CCAB", 3},
      {"xyz", CHEAT_NONE, "CCAB", 3},
      {"kip ", CHEAT_NONE, "CCAB", 3},            // the whole text must match
      {"take it up please", CHEAT_NONE, "CCAB", 3},
      {"wub abcdefgh", CHEAT_SAY, "ABCDEFGH", 3},  // eight letters fit
      {"wub abcdefghi", CHEAT_NONE, "ABCDEFGH", 3},
      {"wub ../x", CHEAT_NONE, "ABCDEFGH", 3},
      {"wub", CHEAT_NONE, "ABCDEFGH", 3},
      {"glide 7", CHEAT_NONE, "ABCDEFGH", 3},
      {"glide -1", CHEAT_NONE, "ABCDEFGH", 3},
      {"glide", CHEAT_SEGUE, "ABCDEFGH", 3},  // no number: the last picture again
      {"glide x", CHEAT_SEGUE, "ABCDEFGH", 3},
      {"glide 0", CHEAT_SEGUE, "ABCDEFGH", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Type(c.typed), c.answer);
    EXPECT_TRUE(allRan);
    EXPECT_STREQ(headCode, c.film);
    EXPECT_EQ(whichSegue, c.segue);
  }
  // Cancel answers nothing whatever was typed.
  EXPECT_EQ(RunDialog(kCommandDialog, GetCommandDialog,
                      {[] {}, [] { plat::null::TypeText("kip"); },
                       [] { plat::null::KeyPress(plat::VK_ESCAPE); }}),
            CHEAT_NONE);
  // Only the first 63 characters typed count: a film code that ends on the 63rd is kept whole,
  // one character further it loses its last letter.
  const std::string fits = "wub" + std::string(56, ' ') + "ccab";
  ASSERT_EQ(fits.size(), 63u);
  EXPECT_EQ(Type(fits), CHEAT_SAY);
  EXPECT_STREQ(headCode, "CCAB");
  EXPECT_EQ(Type("wub" + std::string(57, ' ') + "ccab"), CHEAT_SAY);
  EXPECT_STREQ(headCode, "CCA");
  EXPECT_EQ(MatchCheatCode(("wub" + std::string(57, ' ') + "ccab").c_str()), CHEAT_SAY);
  EXPECT_STREQ(headCode, "CCA");
  EXPECT_EQ(MatchCheatCode(nullptr), CHEAT_NONE);
}

// The dialog opens centred, a third of the way down, with the focus on the edit.
TEST_F(EditorCommandsTest, TheCommandDialogOpensCentredOnTheEdit) {
  RECT where{};
  plat::HWND focus = 0, edit = 0;
  EXPECT_EQ(RunDialog(kCommandDialog, GetCommandDialog,
                      {[] {},
                       [&] {
                         plat::GetWindowRect(shown, &where);
                         focus = plat::GetFocus();
                         edit = plat::GetDlgItem(shown, kCommandEdit);
                       },
                       [] { plat::null::TypeText("zap"); },
                       [] { plat::null::KeyPress(plat::VK_RETURN); }}),
            CHEAT_END_ALL_TURNS);
  EXPECT_NE(edit, 0);
  EXPECT_EQ(focus, edit);
  EXPECT_EQ(where.left, (640 - (where.right - where.left)) / 2);
  EXPECT_EQ(where.top, (480 - (where.bottom - where.top)) / 3);
}

// Each code through TestCheatCodes on the planet: what it changes, and that the local seat (and
// no other) is marked as having cheated.
TEST_F(EditorCommandsTest, EachCodeRunsItsActionAndMarksTheLocalSeat) {
  const int home = fixture.home[0];
  for (int s = 1; s < 4; ++s) player[s].controller = CONTROLLER_FIRST_COMPUTER;
  std::vector<int16_t> people;
  for (int t = 0; t <= LastTerritoryNumber(); ++t) people.push_back(territory[t].population);
  filmsShown = 0;
  executorHooks.runHeadScreenDialog = [](const char* film, const char* text) {
    ++filmsShown;
    lastFilm = film != nullptr ? film : "null";
    lastText = text;
    return 1;
  };
  struct Case {
    const char* typed;
    std::function<void()> before;
    std::function<void()> check;
    int cheater;  // the seat marked afterwards
    // Steps for a dialog the code opens in its turn.
    std::deque<std::function<void()>> more = {};
  };
  int stocks[11] = {};
  int techListed = 0;
  int8_t othersSee[NUM_TERRITORY_RECORDS] = {};
  int credits = 0;
  const Case cases[] = {
      {"kip",
       [&othersSee] {
         CalcWhoSeesWhat();
         int hidden = 0;
         for (int t = 1; t <= LastTerritoryNumber(); ++t) {
           hidden += territory[t].whoSees[0] < ACCESS_SATELLITE ? 1 : 0;
         }
         EXPECT_GT(hidden, 0);
         for (int t = 1; t <= LastTerritoryNumber(); ++t) othersSee[t] = territory[t].whoSees[1];
       },
       [&othersSee] {
         EXPECT_EQ(worldView, 1);
         for (int t = 1; t <= LastTerritoryNumber(); ++t) {
           EXPECT_GE(territory[t].whoSees[0], ACCESS_SATELLITE) << t;
           EXPECT_EQ(territory[t].whoSees[1], othersSee[t]) << t;  // only the local seat's view
         }
       },
       0},
      {"mudpie", {},
       [] {
         EXPECT_EQ(worldView, 2);
         for (int t = 1; t <= LastTerritoryNumber(); ++t) EXPECT_GE(territory[t].whoSees[0], ACCESS_SCOUTED) << t;
       },
       0},
      {"flonkers", {},
       [&] { EXPECT_EQ(techListed, TECHNOLOGY_COUNT); },
       0,
       {WhenTechDialog([&techListed](plat::HWND d) {
          techListed = static_cast<int>(plat::SendDlgItemMessageA(d, kCheatTechList, plat::LB_GETCOUNT, 0, 0));
          plat::null::KeyPress(plat::VK_ESCAPE);
        })}},
      {"TAKE IT UP",
       [&] {
         for (int m = 0; m <= 10; ++m) stocks[m] = Stock(home, m);
         credits = Credits(0);
       },
       [&] {
         EXPECT_EQ(Stock(home, 0), stocks[0]);
         for (int m = 1; m <= 10; ++m) EXPECT_EQ(Stock(home, m), stocks[m] + 100) << m;
         EXPECT_EQ(Credits(0), credits + 5000);
         EXPECT_EQ(Credits(1), 0);
       },
       0},
      {"k73", {},
       [] {
         for (int t = 1; t < 47; ++t) EXPECT_TRUE(Knows(0, t)) << t;  // row 0 is "nothing"
         EXPECT_FALSE(Knows(0, 47));
         EXPECT_FALSE(Knows(1, 5));
       },
       0},
      {"door5door", {},
       [&people] {
         int owned = 0;
         for (int t = 1; t <= LastTerritoryNumber(); ++t) {
           if (territory[t].owner == 0) {
             ++owned;
             EXPECT_EQ(territory[t].population, MaxPop(&territory[t])) << t;
           } else {
             EXPECT_EQ(territory[t].population, people[static_cast<size_t>(t)]) << t;
           }
         }
         EXPECT_GT(owned, 1);
       },
       0},
      {"velocity", [] { feelingsTowards[2][0] = -40; },
       [] {
         for (int s = 1; s < 4; ++s) EXPECT_EQ(feelingsTowards[s][0], 50) << s;
       },
       0},
      {"drboot", {},
       [this] {
         ASSERT_EQ(boxes.size(), 1u);
         EXPECT_EQ(boxes[0].title, "DRBOOT");
         EXPECT_EQ(boxes[0].text, "This cheat will toggle the sock puppet replacing the talking heads.");
         EXPECT_EQ(boxes[0].style, 2);
         EXPECT_EQ(boxes[0].art, 0);
       },
       0},
      {"zap", {},
       [] {
         for (int s = 0; s < 4; ++s) EXPECT_EQ(player[s].turnFinished, 1) << s;
         EXPECT_EQ(player[4].turnFinished, 0);
       },
       0},
      {"wub ccab", {},
       [] {
         EXPECT_EQ(filmsShown, 1);
         EXPECT_EQ(lastFilm, "CCAB");
         EXPECT_EQ(lastText, nullptr);
       },
       0},
      {"glide 3", {},
       [] {
         // Without the screens' library the segue screen cannot open: the passage asked for is
         // kept and nothing stays open or plays.
         EXPECT_EQ(whichSegue, 3);
         EXPECT_EQ(SegueChat(), 0u);
       },
       0},
      {"plumbery", {},
       [] {
         EXPECT_EQ(localHumanPlayer, 1);
         EXPECT_EQ(human, &player[1]);
         for (int s = 0; s < 4; ++s) EXPECT_EQ(player[s].controller, CONTROLLER_LOCAL_HUMAN) << s;
         EXPECT_EQ(player[4].controller, CONTROLLER_EMPTY);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    for (int s = 0; s < NUM_SEATS; ++s) player[s].fHasCheated = 0;
    boxes.clear();
    if (c.before) c.before();
    pumpScript = {[] {}, [&c] { plat::null::TypeText(c.typed); },
                  [] { plat::null::KeyPress(plat::VK_RETURN); }};
    pumpScript.insert(pumpScript.end(), c.more.begin(), c.more.end());
    TestCheatCodes();
    c.check();
    EXPECT_TRUE(pumpScript.empty()) << "the dialog ended before its answer";
    pumpScript.clear();
    for (int s = 0; s < NUM_SEATS; ++s) EXPECT_EQ(player[s].fHasCheated, s == c.cheater ? 1 : 0) << s;
  }
}

// Cancel, an unknown code and a network game change nothing and mark nobody; in a network game
// the dialog does not even open.
TEST_F(EditorCommandsTest, NothingRunsOnCancelOnAnUnknownCodeOrInANetworkGame) {
  const int home = fixture.home[0];
  const int food = Stock(home, 1);
  const int credits = Credits(0);
  struct Case {
    const char* what;
    int net;
    std::deque<std::function<void()>> steps;
    bool opens;
  };
  const Case cases[] = {
      {"cancel", 0,
       {[] {}, [] { plat::null::TypeText("take it up"); }, [] { plat::null::KeyPress(plat::VK_ESCAPE); }},
       true},
      {"unknown", 0,
       {[] {}, [] { plat::null::TypeText("take it"); }, [] { plat::null::KeyPress(plat::VK_RETURN); }},
       true},
      {"network game", 4,
       {[] {}, [] { plat::null::TypeText("take it up"); }, [] { plat::null::KeyPress(plat::VK_RETURN); }},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    netType = c.net;
    shown = 0;
    pumpScript = c.steps;
    TestCheatCodes();
    EXPECT_EQ(pumpScript.empty(), c.opens);
    pumpScript.clear();
    EXPECT_EQ(Stock(home, 1), food);
    EXPECT_EQ(Credits(0), credits);
    for (int s = 0; s < NUM_SEATS; ++s) EXPECT_EQ(player[s].fHasCheated, 0) << s;
  }
  netType = 0;
}

// The stock code gives nothing, not even credits, to a seat that has lost its home territory.
TEST_F(EditorCommandsTest, StocksNeedAHomeTerritory) {
  const int home = fixture.home[0];
  int stocks[11] = {};
  for (int m = 0; m <= 10; ++m) stocks[m] = Stock(home, m);
  const int credits = Credits(0);
  human->homeTerritory = -1;
  CheatResources();
  for (int m = 0; m <= 10; ++m) EXPECT_EQ(Stock(home, m), stocks[m]) << m;
  EXPECT_EQ(Credits(0), credits);
}

// The research dialog lists the 48 technologies with their numbers; Discover teaches the selected
// one to the local seat, makes the next available technology its project and leaves the dialog
// open; Done closes it.
TEST_F(EditorCommandsTest, TheResearchDialogDiscoversTheSelectedTechnologyAndStaysOpen) {
  int pick = -1;
  for (int t = TECHNOLOGY_COUNT - 1; t >= 0 && pick < 0; --t) {
    if (!Knows(0, t)) pick = t;
  }
  ASSERT_GE(pick, 0);
  human->curTechProject = static_cast<int8_t>(pick);
  int count = 0;
  std::vector<std::string> names;
  bool openAfterDiscover = false;
  const plat::INT_PTR answer = RunDialog(
      kCheatTechDialog, CheatTechDialog,
      {[] {},
       [&] {
         count = static_cast<int>(plat::SendDlgItemMessageA(shown, kCheatTechList, plat::LB_GETCOUNT, 0, 0));
         for (int row = 0; row < count; ++row) {
           char name[128] = {};
           plat::SendDlgItemMessageA(shown, kCheatTechList, plat::LB_GETTEXT, static_cast<plat::WPARAM>(row),
                                     reinterpret_cast<plat::LPARAM>(name));
           const auto tech = plat::SendDlgItemMessageA(shown, kCheatTechList, plat::LB_GETITEMDATA,
                                                       static_cast<plat::WPARAM>(row), 0);
           ASSERT_GE(tech, 0);
           ASSERT_LT(tech, TECHNOLOGY_COUNT);
           EXPECT_STREQ(name, technology[tech].name);
           names.emplace_back(name);
           if (tech == pick) {
             plat::SendDlgItemMessageA(shown, kCheatTechList, plat::LB_SETCURSEL,
                                       static_cast<plat::WPARAM>(row), 0);
           }
         }
       },
       [] { plat::null::KeyPress(plat::VK_RETURN); },  // Discover is the default button
       [&] { openAfterDiscover = plat::IsWindow(shown); },
       [] { plat::null::KeyPress(plat::VK_ESCAPE); }});
  EXPECT_EQ(answer, kCheatTechDone);
  EXPECT_TRUE(allRan);
  EXPECT_TRUE(openAfterDiscover);
  EXPECT_EQ(count, TECHNOLOGY_COUNT);
  EXPECT_TRUE(Knows(0, pick));
  EXPECT_FALSE(Knows(1, pick));
  EXPECT_EQ(human->curTechProject, NextAvailTech(human, 0));

  // Discover without a selection does nothing; the Done button closes.
  const int known = [] {
    int n = 0;
    for (int t = 0; t < TECHNOLOGY_COUNT; ++t) n += Knows(0, t) ? 1 : 0;
    return n;
  }();
  EXPECT_EQ(RunDialog(kCheatTechDialog, CheatTechDialog,
                      {[] {}, [] { plat::null::KeyPress(plat::VK_RETURN); }, [] {},
                       [] {
                         RECT r;
                         plat::GetWindowRect(plat::GetDlgItem(shown, kCheatTechDone), &r);
                         plat::null::Click(plat::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                       }}),
            kCheatTechDone);
  EXPECT_TRUE(allRan);
  int knownAfter = 0;
  for (int t = 0; t < TECHNOLOGY_COUNT; ++t) knownAfter += Knows(0, t) ? 1 : 0;
  EXPECT_EQ(knownAfter, known);
}

// The local seat moves on (wrapping) or to the seat asked for; every seat with a controller
// becomes a local human; a seat outside the game changes nothing; with no seats left seat 0 stays
// local.
TEST_F(EditorCommandsTest, ToggleHumanPlayerMovesTheLocalSeat) {
  struct Case {
    int players;
    int from;
    int seat;
    int expected;
  };
  const Case cases[] = {
      {4, 0, -1, 1}, {4, 3, -1, 0}, {4, 1, 3, 3}, {4, 2, 0, 0},
      {4, 1, 4, 1},  {4, 1, 7, 1},  {4, 1, -2, 1}, {1, 0, -1, 0},
      {0, 0, -1, 0},  // every seat deleted by the editor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + " seats, from " + std::to_string(c.from) + " to " +
                 std::to_string(c.seat));
    SeatPlayers(4);
    player[2].controller = CONTROLLER_FIRST_COMPUTER;
    numPlayers = c.players;
    localHumanPlayer = c.from;
    human = &player[c.from];
    ToggleHumanPlayer(c.seat);
    EXPECT_EQ(localHumanPlayer, c.expected);
    EXPECT_EQ(human, &player[c.expected]);
    const bool changed = c.seat == -1 || (c.seat >= 0 && c.seat < c.players);
    EXPECT_EQ(player[2].controller, changed ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_FIRST_COMPUTER);
    EXPECT_EQ(player[5].controller, CONTROLLER_EMPTY);
  }
}

// Ctrl+U's unit list answer: a unit type made in the active territory for the local seat, a mine
// type mining it, anything else nothing; outside the editor nothing at all. (The list itself is
// answered here; tests/screens/unit_list_test.cpp chooses in the real one.)
TEST_F(EditorCommandsTest, PlaceUnitMakesTheChosenUnitOrLaysMines) {
  RecordUnitLists();
  const int home = fixture.home[0];
  auto units = [home] {
    int n = 0;
    ForEachInList(DefendersOf(&territory[home]), [&n](tagArmy* a) { n += a->owner == 0 ? 1 : 0; });
    return n;
  };
  worldGen = 1;
  struct Case {
    int answer;
    int unitsAdded;
    int mined;
  };
  const Case cases[] = {{5, 1, 0}, {36, 1, 0}, {0, 0, 0}, {39, 0, 0}, {-3, 0, 0}, {37, 0, 1}, {38, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    territory[home].isMined = 0;
    const int before = units();
    screenStandIns.Queue("RunUnitListDialog", c.answer);
    EditorPlaceUnit();
    EXPECT_EQ(screenStandIns.calls.back(), "RunUnitListDialog");
    EXPECT_EQ(screenStandIns.callArgs.back(), std::vector<int>{-1});  // every type
    EXPECT_EQ(units() - before, c.unitsAdded);
    EXPECT_EQ(territory[home].isMined, c.mined);
  }
  worldGen = 0;
  const size_t calls = screenStandIns.calls.size();
  screenStandIns.Queue("RunUnitListDialog", 5);
  const int before = units();
  EditorPlaceUnit();
  EXPECT_EQ(screenStandIns.calls.size(), calls);
  EXPECT_EQ(units(), before);
}

// The debug note of work without a handler.
TEST_F(EditorCommandsTest, NotImplementedLeavesADebugNote) {
  static std::vector<std::string> notes;
  notes.clear();
  const DebugReceiver old = SetDebugReceiver([](const char* text) { notes.emplace_back(text); });
  NotImplemented();
  SetDebugReceiver(old);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "Not Implemented Yet");
}

// --- through the main window's command keys ------------------------------------------------------

// The dialog that has the focus now, or 0.
plat::HWND OpenDialog() {
  const plat::HWND active = plat::GetActiveWindow();
  return active != 0 && plat::IsDialogWindow(active) ? active : 0;
}

// A pump step that waits (one pump at a time) until a dialog is up, then runs `step` on it.
std::function<void()> WhenOpen(std::function<void(plat::HWND)> step) {
  return [step] {
    const plat::HWND dialog = OpenDialog();
    if (dialog == 0) {
      pumpScript.push_front(WhenOpen(step));
      return;
    }
    step(dialog);
  };
}

class EditorCommandKeysTest : public window_test::GameWindowsTest {
 protected:
  void SetUp() override {
    GameWindowsTest::SetUp();
    fixture = BuildMapFixture(20);
    activeTerritory = fixture.home[0];
    hAccel = plat::LoadAcceleratorsA(0, plat::MAKEINTRESOURCEA(400));
    ASSERT_NE(hAccel, nullptr);
    inGame = 1;
    curDialog = DLG_WORLD;
    plat::SetEventPump(ScriptPump);
  }
  void TearDown() override {
    pumpScript.clear();
    if (hAccel != nullptr) plat::DestroyAcceleratorTable(hAccel);
    hAccel = nullptr;
    NullBackendTest::TearDown();
  }
  void PressKey(uint32_t vk, const std::vector<uint32_t>& held) {
    for (uint32_t m : held) plat::InputKey(m, true);
    plat::InputKey(vk, true);
    plat::InputKey(vk, false);
    for (uint32_t m : held) plat::InputKey(m, false);
    PumpInput();
  }

  MapFixture fixture;
};

// Ctrl+F1 opens the command dialog over the map and runs the code typed; in a network game it
// opens nothing.
TEST_F(EditorCommandKeysTest, CtrlF1OpensTheCommandDialogExceptInANetworkGame) {
  int opened = 0;
  auto script = [&opened] {
    pumpScript = {WhenOpen([&opened](plat::HWND d) {
                    ++opened;
                    plat::null::TypeText("zap");
                  }),
                  [] { plat::null::KeyPress(plat::VK_RETURN); }};
  };
  netType = 1;
  script();
  PressKey(plat::VK_F1, {plat::VK_CONTROL});
  // Pumps made while nothing opened leave the wait in the script.
  EXPECT_EQ(opened, 0);
  pumpScript.clear();
  EXPECT_EQ(player[0].turnFinished, 0);
  EXPECT_EQ(player[0].fHasCheated, 0);

  netType = 0;
  script();
  PressKey(plat::VK_F1, {plat::VK_CONTROL});
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(pumpScript.empty());
  for (int s = 0; s < 4; ++s) EXPECT_EQ(player[s].turnFinished, 1) << s;
  EXPECT_EQ(player[0].fHasCheated, 1);
}

// The editor's keys without a hook installed reach the editor commands; outside the editor they
// do nothing.
TEST_F(EditorCommandKeysTest, EditorKeysReachTheirCommandsOnlyInTheEditor) {
  const int home = fixture.home[0];
  auto units = [home] {
    int n = 0;
    ForEachInList(DefendersOf(&territory[home]), [&n](tagArmy*) { ++n; });
    return n;
  };
  for (int editor : {0, 1}) {
    SCOPED_TRACE(editor != 0 ? "in the editor" : "in play");
    worldGen = static_cast<int8_t>(editor);
    localHumanPlayer = 0;
    human = &player[0];
    const int before = units();
    screenStandIns = StandInRecord{};
    RecordUnitLists();
    screenStandIns.Queue("RunUnitListDialog", 7);
    PressKey('U', {plat::VK_CONTROL});
    EXPECT_EQ(units() - before, editor);
    EXPECT_EQ(std::count(screenStandIns.calls.begin(), screenStandIns.calls.end(), "RunUnitListDialog"), editor);

    PressKey(plat::VK_F9, {plat::VK_CONTROL});
    EXPECT_EQ(localHumanPlayer, editor);

    int listed = 0;
    pumpScript = {WhenOpen([&listed](plat::HWND d) {
                    listed = static_cast<int>(
                        plat::SendDlgItemMessageA(d, kCheatTechList, plat::LB_GETCOUNT, 0, 0));
                    plat::null::KeyPress(plat::VK_ESCAPE);
                  })};
    PressKey(plat::VK_F5, {plat::VK_CONTROL});
    EXPECT_EQ(listed, editor != 0 ? TECHNOLOGY_COUNT : 0);
    pumpScript.clear();
  }
  worldGen = 0;
}

// Ctrl+F6 lands a new race in the active territory or says why not; Ctrl+F8 gives the local seat
// another race or says that none is free. Outside the editor neither does anything.
TEST_F(EditorCommandKeysTest, AddRaceAndChangeRaceShowTheirRefusals) {
  std::vector<std::string> texts;
  std::vector<std::string> titles;
  gameHooks.userMessage = [&](const char* title, const char* text, int style, int art) {
    titles.emplace_back(title);
    texts.emplace_back(text);
    EXPECT_EQ(style, 4);
    EXPECT_EQ(art, 9);
    return 1;
  };
  int freeLand = 0;
  for (int t = 1; t <= LastTerritoryNumber() && freeLand == 0; ++t) {
    const tagTer& ter = territory[t];
    if (IsRealTerritory(ter) && ter.owner < 0 && ter.baseTerrain != TERRAIN_SEA &&
        ter.baseTerrain != TERRAIN_WASTELAND) {
      freeLand = t;
    }
  }
  ASSERT_NE(freeLand, 0);
  constexpr uint32_t kF6 = 0x75, kF8 = 0x77;
  struct Case {
    const char* what;
    int editor;
    int seats;
    int territory;
    uint32_t key;
    const char* title;  // nullptr: no box
    const char* text;
    int seatsAfter;
  };
  const Case cases[] = {
      {"another race's land", 1, 4, fixture.home[1], kF6, "Add Race Error",
       "You cannot create a landing site on another race's territory.", 4},
      {"the sea", 1, 4, fixture.sea, kF6, "Add Race Error", "That territory is not suitable as a landing site.", 4},
      {"seven seats", 1, 7, freeLand, kF6, "Add Race Error", "There are already 7 races in this scenario.", 7},
      {"free land", 1, 4, freeLand, kF6, nullptr, nullptr, 5},
      {"free land outside the editor", 0, 4, freeLand, kF6, nullptr, nullptr, 4},
      {"every race held", 1, 7, freeLand, kF8, "Rotate Race Error",
       "Can't change player's race because all are in use.", 7},
      {"a race free", 1, 4, freeLand, kF8, nullptr, nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    titles.clear();
    texts.clear();
    SeatPlayers(c.seats);
    localHumanPlayer = 0;
    human = &player[0];
    worldGen = static_cast<int8_t>(c.editor);
    activeTerritory = c.territory;
    const int raceBefore = player[0].race;
    PressKey(c.key, {plat::VK_CONTROL});
    if (c.title == nullptr) {
      EXPECT_TRUE(titles.empty());
    } else {
      ASSERT_EQ(titles.size(), 1u);
      EXPECT_EQ(titles[0], c.title);
      EXPECT_EQ(texts[0], c.text);
    }
    EXPECT_EQ(numPlayers, c.seatsAfter);
    if (c.key == kF8 && c.seats < 7) {
      EXPECT_NE(player[0].race, raceBefore);
    } else if (c.key == kF8) {
      EXPECT_EQ(player[0].race, raceBefore);
    }
  }
  worldGen = 0;
}

// Once Ctrl+F7 has removed every seat, Ctrl+F9 has no seat to move to: seat 0 stays local.
TEST_F(EditorCommandKeysTest, NextSeatAfterDeletingEveryPlayerKeepsSeatZero) {
  worldGen = 1;
  localHumanPlayer = 2;
  human = &player[2];
  PressKey(0x76 /* F7 */, {plat::VK_CONTROL});
  ASSERT_EQ(numPlayers, 0);
  PressKey(plat::VK_F9, {plat::VK_CONTROL});
  EXPECT_EQ(localHumanPlayer, 0);
  EXPECT_EQ(human, &player[0]);
  worldGen = 0;
}

// --- the dialogs' looks -----------------------------------------------------------------------------

// A pump step that runs `step` once every message queued so far (paint included) is handled,
// waiting one pump at a time until then.
std::function<void()> WhenSettled(std::function<void()> step) {
  return [step] {
    plat::MSG msg;
    if (plat::PeekMessage(&msg, plat::PM_NOREMOVE)) {
      pumpScript.push_front(WhenSettled(step));
      return;
    }
    step();
  };
}

class EditorDialogLooksTest : public dialog_display::DialogDisplayTest {
 protected:
  void TearDown() override {
    pumpScript.clear();
    if (dialogPaper != nullptr) plat::DeleteObject(dialogPaper);
    dialogPaper = nullptr;  // the start-up's, which this stands in for
    SetProgramBitmapFinder(nullptr);
    DialogDisplayTest::TearDown();
  }
  // The display at depth in the planets' palette, with the program's paper for the dialogs.
  void Begin(int depth) {
    StartDialogDisplay(depth);
    SetProgramBitmapFinder([](int id, const uint8_t** data, size_t* size) {
      const std::span<const uint8_t> bytes = plat::FindProgramResource(plat::RT_BITMAP, static_cast<uint32_t>(id));
      if (bytes.empty()) return false;
      *data = bytes.data();
      *size = bytes.size();
      return true;
    });
    dialogPaper = LoadDIB(window, 2);
    ASSERT_NE(dialogPaper, nullptr);
    plat::SetEventPump(ScriptPump);
  }
};

// The command dialog with a code typed and the technology dialog with a row selected, as they
// stand on the screen at 8 and 16 bits. A wrong hash leaves the screen as a PNG.
TEST_F(EditorDialogLooksTest, TheTwoDialogsLookAsStored) {
  struct Case {
    int depth;
    int dialog;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, kCheatTechDialog, "technologies-8", 0x5d3cad09badf84abull},
      {8, kCommandDialog, "command-8", 0x41f0f21b020dee30ull},
      {16, kCommandDialog, "command-16", 0xd54835a176bf1fd9ull},
      {16, kCheatTechDialog, "technologies-16", 0xc7fe188f85002da5ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Begin(c.depth);
    const bool command = c.dialog == kCommandDialog;
    // The dialog is painted again over whatever the display drew after it opened; once that is
    // done the picture is taken and Escape pressed in one step (a step that brings no message
    // would let the modal loop end).
    pumpScript = {[] {},
                  [command] {
                    const plat::HWND d = OpenDialog();
                    if (command) {
                      plat::null::TypeText("glide 3");
                    } else {
                      plat::SendDlgItemMessageA(d, kCheatTechList, plat::LB_SETCURSEL, 3, 0);
                    }
                    plat::InvalidateRect(d, nullptr, true);
                  },
                  WhenSettled([&c, this] {
                    ExpectHash(c.hash, c.label);
                    plat::null::KeyPress(plat::VK_ESCAPE);
                  })};
    const plat::INT_PTR answer = plat::DialogBoxParamA(0, plat::MAKEINTRESOURCEA(c.dialog), hMainWnd,
                                                       command ? GetCommandDialog : CheatTechDialog, 0);
    EXPECT_EQ(answer, command ? CHEAT_NONE : kCheatTechDone);
    EXPECT_TRUE(pumpScript.empty());
    TearDown();
    SetUp();
  }
}

}  // namespace editor_commands_test
