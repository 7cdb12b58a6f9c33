// Headless games between computer players: the argument reader, the turn-time summary, the
// invariant checks on hand-made faults, whole games (observer, idle human, seven computers), the
// autogame program, saved-game determinism, and the long sweep over planet sizes and seat counts.
#include "tools/headless_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/job_pool.h"
#include "ai/job_queue.h"
#include "ai/computer_player.h"
#include "ai/task_forces.h"
#include "ai/world_analysis.h"
#include "commands/executor_hooks.h"
#include "engine/state/territory_record.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "engine/state/globals.h"
#include "engine/military/battle_records.h"
#include "engine/military/combat_phase.h"
#include "engine/state/packed_arrays.h"
#include "run_program.h"
#include "support/game_state_reset.h"
#include "support/net_world_fixture.h"
#include "support/sanitizer_build.h"
#include "support/temp_folder.h"
#include "support/unit_fixture.h"

namespace {

// --- arguments ----------------------------------------------------------------------------------

struct ArgsCase {
  std::vector<std::string> args;
  bool ok;
  std::string errorPart;  // for a refusal: part of the reason
};

bool Parse(const std::vector<std::string>& args, HeadlessOptions* o, std::string* error) {
  std::vector<const char*> argv{"autogame"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseHeadlessArgs(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(HeadlessArgs, ReadsEveryOption) {
  HeadlessOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--computers", "6", "--size", "huge", "--turns", "90", "--seed", "4000000000",
                     "--computer-seed", "17", "--victory", "shrines", "--idle-human",
                     "--drain-chats", "--events", "--csv", "a.csv", "--save", "b.sav", "--save-turn",
                     "40"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.computers, 6);
  EXPECT_EQ(o.size, WT_HUGE);
  EXPECT_EQ(o.turns, 90);
  EXPECT_EQ(o.gameSeed, 4000000000u);
  EXPECT_EQ(o.computerSeed, 17u);
  EXPECT_EQ(o.victoryType, 2);
  EXPECT_TRUE(o.idleHuman);
  EXPECT_TRUE(o.drainChats);
  EXPECT_TRUE(o.events);
  EXPECT_EQ(o.csvPath, "a.csv");
  EXPECT_EQ(o.savePath, "b.sav");
  EXPECT_EQ(o.saveTurn, 40);
  EXPECT_FALSE(HeadlessOptions{}.events) << "random events are off unless asked for";
  // Sizes and victory types also go by number.
  ASSERT_TRUE(Parse({"--size", "0", "--victory", "1"}, &o, &error)) << error;
  EXPECT_EQ(o.size, WT_SMALL);
  EXPECT_EQ(o.victoryType, 1);
}

TEST(HeadlessArgs, RefusesWhatNoGameCanTake) {
  const ArgsCase cases[] = {
      {{"--computers", "0"}, false, "--computers"},
      {{"--computers", "8"}, false, "--computers"},
      {{"--computers", "3x"}, false, "--computers"},
      {{"--computers"}, false, "--computers"},
      {{"--turns", "-1"}, false, "--turns"},
      {{"--size", "enormous"}, false, "--size"},
      {{"--size", "4"}, false, "--size"},
      {{"--victory", "3"}, false, "--victory"},
      {{"--seed", "4294967296"}, false, "--seed"},
      {{"--csv"}, false, "--csv"},
      {{"--frobnicate"}, false, "--frobnicate"},
      // Seven computers beside a human need eight seats.
      {{"--computers", "7", "--idle-human"}, false, "at most 6"},
      {{"--idle-human", "--computers", "6"}, true, ""},
  };
  for (const ArgsCase& c : cases) {
    HeadlessOptions o;
    o.turns = 33;
    std::string error;
    const bool ok = Parse(c.args, &o, &error);
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(ok, c.ok) << joined;
    if (!c.ok) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << joined << ": " << error;
      EXPECT_EQ(o.turns, 33) << "a refused command line changes nothing: " << joined;
    }
  }
}

// --- timings ------------------------------------------------------------------------------------

TEST(HeadlessTimings, MeanMedianMaximumAndComputerShare) {
  const std::vector<TurnTiming> odd = {{1, 4, 1}, {2, 10, 5}, {3, 1, 0}};
  TimingSummary s = SummariseTimings(odd);
  EXPECT_DOUBLE_EQ(s.meanMs, 5);
  EXPECT_DOUBLE_EQ(s.medianMs, 4);
  EXPECT_DOUBLE_EQ(s.maxMs, 10);
  EXPECT_DOUBLE_EQ(s.computerShare, 6.0 / 15.0);

  const std::vector<TurnTiming> even = {{1, 8, 8}, {2, 2, 0}, {3, 6, 0}, {4, 4, 0}};
  s = SummariseTimings(even);
  EXPECT_DOUBLE_EQ(s.medianMs, 5);
  EXPECT_DOUBLE_EQ(s.computerShare, 0.4);

  s = SummariseTimings({});
  EXPECT_DOUBLE_EQ(s.meanMs, 0);
  EXPECT_DOUBLE_EQ(s.computerShare, 0);
  EXPECT_NE(TimingText(SummariseTimings(odd)).find("median 4.00 ms"), std::string::npos);
}

// --- invariants ---------------------------------------------------------------------------------

// Two computer seats on a chain of three territories, nothing else.
class HeadlessInvariants : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildUnitChain({{.terrain = 1, .owner = 0}, {.terrain = 1, .owner = 1}, {.terrain = 1}});
    player[0].controller = CONTROLLER_FIRST_COMPUTER;
    player[1].controller = CONTROLLER_FIRST_COMPUTER;
    player[2].controller = CONTROLLER_LOCAL_HUMAN;
  }
  static bool Names(const std::vector<std::string>& faults, const std::string& part) {
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return f.find(part) != std::string::npos; });
  }
};

TEST_F(HeadlessInvariants, SoundRecordsGiveNoFault) {
  feelingsTowards[0][1] = 50;
  stableFeelings[1][0] = -50;
  atWarWith[0] = 1 << 1;
  EXPECT_EQ(CheckComputerInvariants(), std::vector<std::string>{});
}

TEST_F(HeadlessInvariants, EachFaultIsNamedWithItsSeat) {
  struct Case {
    const char* what;
    void (*spoil)();
    const char* part;
  };
  const Case cases[] = {
      {"feeling above range", [] { feelingsTowards[1][0] = 51; }, "seat 1: feeling toward 0 is 51"},
      {"stable feeling below range", [] { stableFeelings[0][1] = -51; },
       "seat 0: stable feeling toward 1 is -51"},
      {"two wars", [] { atWarWith[0] = (1 << 1) | (1 << 2); }, "seat 0: at war with mask 6"},
      {"war on itself", [] { atWarWith[1] = 1 << 1; }, "seat 1: at war with itself"},
      {"unknown goal", [] { taskForce[1][3].goal = TOTAL_TF_GOALS; taskForce[1][3].owner = 1; },
       "seat 1: task force 3 has goal"},
      {"force of another seat",
       [] {
         taskForce[0][0].goal = RESERVE_TF;
         taskForce[0][0].owner = 1;
       },
       "seat 0: task force 0 names owner 1"},
  };
  for (const Case& c : cases) {
    ResetGameState();
    SetUp();
    c.spoil();
    const std::vector<std::string> faults = CheckComputerInvariants();
    EXPECT_TRUE(Names(faults, c.part)) << c.what << ": " << ::testing::PrintToString(faults);
  }
}

TEST_F(HeadlessInvariants, ASeatThatLeftTheGameHoldsNothing) {
  // Seat 3 has left (or never joined) the game.
  ASSERT_EQ(static_cast<int>(player[3].controller), CONTROLLER_EMPTY);
  const struct {
    const char* what;
    void (*spoil)();
    const char* part;
  } cases[] = {
      {"a job", [] { SpawnStockpileJob(3, ECONOMIC_MIN, 10, IRON, 0); }, "seat 3: left the game holding 1 jobs"},
      {"a task force",
       [] {
         taskForce[3][4].goal = LAND_DEFEND_TF;
         taskForce[3][4].owner = 3;
       },
       "seat 3: left the game holding task force 4"},
      {"a war", [] { atWarWith[3] = 1 << 0; }, "seat 3: left the game at war with mask 1"},
  };
  for (const auto& c : cases) {
    ResetGameState();
    SetUp();
    c.spoil();
    const std::vector<std::string> faults = CheckComputerInvariants();
    EXPECT_TRUE(Names(faults, c.part)) << c.what << ": " << ::testing::PrintToString(faults);
  }
}

TEST_F(HeadlessInvariants, SeatsWithoutComputerAreNotChecked) {
  feelingsTowards[2][0] = 99;   // the human seat's table is unused
  atWarWith[2] = 3;
  EXPECT_EQ(CheckComputerInvariants(), std::vector<std::string>{});
}

TEST_F(HeadlessInvariants, AUnitInTwoForcesIsAFaultButCargoInTransitIsNot) {
  tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
  ASSERT_NE(a, nullptr);
  for (int slot : {0, 1}) {
    TASK_FORCE tf = taskForce[0][slot];
    tf.goal = LAND_DEFEND_TF;
    tf.owner = 0;
    tf.armyID[0] = static_cast<int16_t>(a->globalID);
    taskForce[0][slot] = tf;
  }
  EXPECT_TRUE(Names(CheckComputerInvariants(), "in two task forces"));
  a->flags = static_cast<int16_t>(a->flags | ARMY_IN_TRANSIT);
  EXPECT_EQ(CheckComputerInvariants(), std::vector<std::string>{});
}

TEST_F(HeadlessInvariants, ABrokenJobListIsAFault) {
  tagJob* first = NewJob();
  tagJob* second = NewJob();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  jobQueue[0].nextJob = JobRefOf(first);
  first->prevJob = JobRefOf(&jobQueue[0]);
  first->nextJob = JobRefOf(second);
  second->prevJob = JobRefOf(&jobQueue[0]);  // should name first
  EXPECT_TRUE(Names(CheckComputerInvariants(), "seat 0: job list broken"));
  second->prevJob = JobRefOf(first);
  EXPECT_EQ(CheckComputerInvariants(), std::vector<std::string>{});
}

// --- whole games --------------------------------------------------------------------------------

HeadlessOptions Game(int computers, int size, int turns, uint32_t seed) {
  HeadlessOptions o;
  o.computers = computers;
  o.size = size;
  o.turns = turns;
  o.gameSeed = seed;
  o.computerSeed = seed * 7919u + 1;
  return o;
}

// A seat's controller, read by value out of its packed record.
int Controller(int seat) { return player[seat].controller; }

// The rows of one turn, by seat.
std::map<int, SeatRow> RowsOf(const HeadlessResult& r, int turn) {
  std::map<int, SeatRow> rows;
  for (const SeatRow& row : r.rows) {
    if (row.turn == turn) rows[row.seat] = row;
  }
  return rows;
}

std::string Broken(const HeadlessResult& r) {
  std::string text;
  for (size_t i = 0; i < r.broken.size() && i < 10; ++i) text += r.broken[i] + "\n";
  return text;
}

TEST(HeadlessGame, WatchingSeatSitsPastTheComputers) {
  const HeadlessOptions o = Game(3, WT_SMALL, 8, 5);
  std::vector<int> controllersSeen;
  HeadlessOptions watched = o;
  watched.afterTurn = [&](int turn) {
    if (turn != 1) return;
    EXPECT_EQ(localHumanPlayer, 3);
    EXPECT_EQ(gameMaster, 3);
    EXPECT_EQ(numPlayers, 3);
    EXPECT_EQ(Controller(3), CONTROLLER_EMPTY);
    EXPECT_FALSE(IsNoRace(player[3].race)) << "the log picks films by the local race";
    for (int p = 0; p < 3; ++p) controllersSeen.push_back(player[p].controller);
  };
  const HeadlessResult r = PlayHeadlessGame(watched);
  EXPECT_EQ(r.localSeat, 3);
  EXPECT_EQ(controllersSeen, std::vector<int>(3, CONTROLLER_FIRST_COMPUTER));
  EXPECT_EQ(r.turnsPlayed, 8);
  EXPECT_EQ(r.broken, std::vector<std::string>{});
  // A row per played seat and turn, and a timing for every turn whose rules ran.
  EXPECT_EQ(r.rows.size(), 3u * 8u);
  EXPECT_EQ(r.timings.size(), 7u);
  for (const TurnTiming& t : r.timings) EXPECT_GE(t.totalMs, t.computerMs);
  for (const auto& [seat, row] : RowsOf(r, 8)) {
    EXPECT_GE(row.territories, 1) << "seat " << seat << " landed";
    EXPECT_GT(row.population, 0) << "seat " << seat;
  }
}

TEST(HeadlessGame, IdleHumanEndsEveryTurnBesideTheComputers) {
  HeadlessOptions o = Game(2, WT_SMALL, 8, 6);
  o.idleHuman = true;
  int ended = 0;
  o.afterTurn = [&](int turn) {
    // A film for the idle human is counted and closes at once: nobody watches.
    if (turn <= 2) {
      EXPECT_EQ(RunHeadScreenDialog("HCSTARA", nullptr), 1);
    }
    EXPECT_EQ(localHumanPlayer, 0);
    EXPECT_EQ(Controller(0), CONTROLLER_LOCAL_HUMAN);
    EXPECT_EQ(Controller(1), CONTROLLER_FIRST_COMPUTER);
    EXPECT_EQ(Controller(2), CONTROLLER_FIRST_COMPUTER);
    ++ended;
  };
  const HeadlessResult r = PlayHeadlessGame(o);
  EXPECT_EQ(r.turnsPlayed, 8);
  EXPECT_EQ(ended, 8);
  EXPECT_EQ(r.filmsShown, 2);
  EXPECT_EQ(executorHooks.runHeadScreenDialog, DefaultExecutorHooks().runHeadScreenDialog);
  EXPECT_EQ(r.rows.size(), 3u * 8u);
  EXPECT_EQ(r.broken, std::vector<std::string>{});
}

TEST(HeadlessGame, SevenComputersLeaveNoSeatFree) {
  const HeadlessResult r = PlayHeadlessGame(Game(7, WT_MEDIUM, 4, 7));
  EXPECT_EQ(r.localSeat, 0);
  EXPECT_EQ(r.turnsPlayed, 4);
  const std::map<int, SeatRow> rows = RowsOf(r, 4);
  ASSERT_EQ(rows.size(), 7u);
  for (const auto& [seat, row] : rows) EXPECT_EQ(row.controller, CONTROLLER_FIRST_COMPUTER) << seat;
  EXPECT_EQ(r.broken, std::vector<std::string>{});
}

TEST(HeadlessGame, RowsCountEachSeatsCreditsUnitsAndBattles) {
  // Seats on a small planet that meet early: the first battles are fought by turn 2.
  HeadlessOptions o = Game(4, WT_SMALL, 12, 7);
  o.victoryType = 1;
  // What the game holds as each turn's rows are taken: the stock, the units, and the battles the
  // last combat phase kept (its records stay until the next one begins).
  std::map<std::pair<int, int>, std::vector<int>> seen;
  o.afterTurn = [&](int turn) {
    for (int p = 0; p < numPlayers; ++p) {
      int units = 0;
      for (const tagArmy& a : armies) units += a.type != NO_UNIT && a.owner == p ? 1 : 0;
      int battles = 0;
      for (uint32_t i = 0; i < numBattles && i < MAX_BATTLES; ++i) {
        battles += g_battleKept[i] != 0 && ((g_aBattles[i].participants >> p) & 1) != 0 ? 1 : 0;
      }
      seen[{turn, p}] = {PACKED_GET(player[p].materials, CREDITS), player[p].techBonus, units,
                         battles};
    }
  };
  const HeadlessResult r = PlayHeadlessGame(o);
  EXPECT_EQ(r.broken, std::vector<std::string>{});
  int battles = 0, units = 0, credits = 0;
  for (const SeatRow& row : r.rows) {
    const std::vector<int>& game = seen[{row.turn, row.seat}];
    ASSERT_EQ(game.size(), 4u);
    EXPECT_EQ(std::vector<int>({row.credits, row.research, row.units, row.battles}), game)
        << "turn " << row.turn << " seat " << row.seat;
    battles += row.battles;
    units += row.units;
    credits += row.credits;
  }
  EXPECT_GT(battles, 1) << "a battle counts for each seat that fought in it";
  EXPECT_GT(units, 0);
  EXPECT_GT(credits, 0);
  // The new columns come after the old ones, in the order of the header.
  const SeatRow& last = r.rows.back();
  const std::string line = CsvLine(last);
  const std::string tail = "," + std::to_string(last.refused) + "," + std::to_string(last.credits) +
                           "," + std::to_string(last.research) + "," + std::to_string(last.units) +
                           "," + std::to_string(last.battles);
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  EXPECT_EQ(CsvHeader().substr(CsvHeader().find(",refused")), ",refused,credits,research,units,battles");
}

TEST(HeadlessGame, RandomEventsHappenOnlyWhenAskedFor) {
  for (const bool events : {false, true}) {
    ResetGameState();
    HeadlessOptions o = Game(3, WT_SMALL, 25, 4);
    o.events = events;
    int drawn = 0;
    int flagged = 0;
    o.afterTurn = [&](int) {
      flagged += eventsOn != 0 ? 1 : 0;
      for (const RND_EVENT& ev : randomEvent) drawn += ev.type != 0 ? 1 : 0;
    };
    const HeadlessResult r = PlayHeadlessGame(o);
    EXPECT_EQ(r.broken, std::vector<std::string>{});
    EXPECT_EQ(flagged, events ? 25 : 0);
    // From turn 9 on, every turn whose slot is free draws an event; most are over within their
    // turn, but a plague drawn before turn 26 waits in its slot.
    if (events) {
      EXPECT_GT(drawn, 0);
    } else {
      EXPECT_EQ(drawn, 0);
    }
  }
}

TEST(HeadlessGame, AJobRefusedByAFullPoolIsReportedWithItsTurn) {
  HeadlessOptions o = Game(2, WT_SMALL, 4, 8);
  std::vector<tagJob*> held;
  o.afterTurn = [&](int turn) {
    if (turn != 2) return;
    // Every free record is taken outside the lists: the next computer turn finds the pool full.
    for (tagJob* j = NewJob(); j != nullptr; j = NewJob()) held.push_back(j);
  };
  const HeadlessResult r = PlayHeadlessGame(o);
  for (tagJob* j : held) FreeJob(j);
  ASSERT_FALSE(r.broken.empty());
  // The filling ends on one refusal; the computers' turn 3 asks for more.
  const std::string first = r.broken.front();
  EXPECT_EQ(first.rfind("turn 3: ", 0), 0u) << Broken(r);
  EXPECT_NE(first.find("jobs refused by the full job pool"), std::string::npos) << first;
  EXPECT_GT(std::atoi(first.c_str() + std::string("turn 3: ").size()), 1) << first;
}

TEST(HeadlessGame, AFaultAppearingInPlayIsReportedWithItsTurn) {
  HeadlessOptions o = Game(2, WT_SMALL, 6, 8);
  o.afterTurn = [](int turn) {
    if (turn == 3) stableFeelings[0][1] = 90;
  };
  const HeadlessResult r = PlayHeadlessGame(o);
  ASSERT_FALSE(r.broken.empty());
  EXPECT_EQ(r.broken.front().rfind("turn 4 seat 0: ", 0), 0u) << r.broken.front();
}

TEST(HeadlessGame, SaveLoadSaveGivesTheSameBytes) {
  TempFolder folder;
  HeadlessOptions o = Game(4, WT_MEDIUM, 14, 9);
  o.saveTurn = 12;
  o.savePath = folder / "turn12.SAV";
  const HeadlessResult r = PlayHeadlessGame(o);
  ASSERT_FALSE(r.saved.empty());
  ASSERT_TRUE(LoadHeadlessSavedGame(o.savePath));
  EXPECT_EQ(gameTurn, 12);
  EXPECT_EQ(SaveDifference(r.saved, HeadlessSavedGame(folder.path())), "");
  EXPECT_FALSE(LoadHeadlessSavedGame(folder / "missing.SAV"));
}

constexpr int kDeterminismTurn = SanitizerOr(30, 100);

TEST(HeadlessGame, SameSeedsSaveTheSameGame) {
  TempFolder folder;
  HeadlessOptions o = Game(5, WT_LARGE, kDeterminismTurn, 11);
  o.savePath = folder / "first.SAV";
  const HeadlessResult first = PlayHeadlessGame(o);
  ResetGameState();
  o.savePath = folder / "second.SAV";
  const HeadlessResult second = PlayHeadlessGame(o);
  ASSERT_FALSE(first.saved.empty());
  EXPECT_EQ(SaveDifference(first.saved, second.saved), "");
  EXPECT_EQ(first.broken, std::vector<std::string>{});
}

// --- the program ----------------------------------------------------------------------------------

TEST(AutogameProgram, WritesRowsAndTimesAndRefusesBadArguments) {
  TempFolder folder;
  const std::string csv = folder / "rows.csv";
  const ProgramRun run = RunProgram({KESTRANE_AUTOGAME_PROGRAM, "--computers", "3", "--size",
                                     "small", "--turns", "5", "--seed", "3", "--csv", csv,
                                     "--save", folder / "end.SAV"},
                                    std::chrono::seconds(120));
  ASSERT_TRUE(run.exited) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("turns played: 5"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("median"), std::string::npos) << run.output;
  std::ifstream in(csv);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u + 3u * 5u);
  EXPECT_EQ(lines[0], CsvHeader());
  EXPECT_EQ(lines.back().rfind("5,2,3,", 0), 0u) << lines.back();
  EXPECT_TRUE(std::ifstream(folder / "end.SAV").good());

  const ProgramRun bad = RunProgram({KESTRANE_AUTOGAME_PROGRAM, "--computers", "9"});
  ASSERT_TRUE(bad.exited);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("usage: autogame"), std::string::npos) << bad.output;
}

// --- the sweep --------------------------------------------------------------------------------------

// Seed i plays seats 2 + i % 6 on planet size i % 4, so every size meets every seat count.
struct SweepCase {
  uint32_t seed;
};
std::string SweepName(const ::testing::TestParamInfo<SweepCase>& info) {
  return "seed" + std::to_string(info.param.seed);
}
[[maybe_unused]] std::vector<SweepCase> Seeds(uint32_t first, uint32_t last) {
  std::vector<SweepCase> cases;
  for (uint32_t s = first; s <= last; ++s) cases.push_back({s});
  return cases;
}

class HeadlessSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(HeadlessSweep, PlaysToTheEndWithEveryInvariantHeld) {
  const uint32_t seed = GetParam().seed;
  const HeadlessOptions o = Game(2 + static_cast<int>(seed % 6), static_cast<int>(seed % 4), 150, seed);
  const HeadlessResult r = PlayHeadlessGame(o);
  EXPECT_TRUE(r.turnsPlayed == 150 || r.won) << r.turnsPlayed << " turns";
  EXPECT_FALSE(r.passCapHit);
  EXPECT_EQ(r.broken.size(), 0u) << Broken(r);
}

// Under the sanitizers: three small games.
INSTANTIATE_TEST_SUITE_P(FirstSeeds, HeadlessSweep, ::testing::Values(SweepCase{12}, SweepCase{1}, SweepCase{6}),
                         SweepName);
#ifndef KESTRANE_TEST_UNDER_ASAN
INSTANTIATE_TEST_SUITE_P(MoreSeeds, HeadlessSweep, ::testing::ValuesIn(Seeds(13, 54)), SweepName);
#endif

// --- growth and strength ------------------------------------------------------------------------

// What the growth check learns about each seat while the game runs, beyond its figures: whether a
// colonist of its was lost to a rival who settled the same territory first (the rival's land does
// not keep an intruder), and whether any free land was open to it over land once the first race
// for land was run. Looking leaves the game as it was: the analysis is redone before every
// computer turn, and the reach marks are put back.
class GrowthWatch {
 public:
  void AfterTurn(int turn) {
    std::map<int, std::map<int, int>> now;  // seat -> colonist's global id -> its territory
    for (const tagArmy& a : armies) {
      if (a.type == COLONIZER && IsSeat(a.owner)) {
        now[a.owner][a.globalID] = TerRefNumber(a.curTerritory);
      }
    }
    for (const auto& [seat, before] : colonists_) {
      for (const auto& [id, where] : before) {
        if (now[seat].count(id) != 0 || where < 1 || where > LastTerritoryNumber()) continue;
        const tagTer& t = territory[where];
        if (t.owner != seat && IsSeat(t.owner) && t.population > 0) lostToRival_.insert(seat);
      }
    }
    colonists_ = now;
    // The first turns are the race for the land nearest the homes: a seat is walled in (or alone
    // on its island) when no free land is open to it over land from then to the end.
    if (turn < kRaceTurns) return;
    const TerritoryFlagsKept kept;
    for (int seat = 0; seat < NUM_SEATS; ++seat) {
      if (player[seat].controller < CONTROLLER_FIRST_COMPUTER) continue;
      LinkMyTerritories(&player[seat], tLoop);
      AnalyzeWorld(seat);
      if (FreeLandOverLand(seat)) openOverLand_.insert(seat);
    }
  }
  bool LostToRival(int seat) const { return lostToRival_.count(seat) != 0; }
  bool NeedsShip(int seat) const { return openOverLand_.count(seat) == 0; }

 private:
  // Land a colonist of the seat could settle without crossing the sea: empty, settleable, not
  // another seat's, and within route level 1 of the seat's land.
  static bool FreeLandOverLand(int seat) {
    for (int n = 1; n <= LastTerritoryNumber(); ++n) {
      const tagTer& t = territory[n];
      if (!IsRealTerritory(t) || IsSeaTerritory(t) || t.baseTerrain == TERRAIN_WASTELAND) continue;
      if ((t.owner != -1 && t.owner != seat) || t.population > 0) continue;
      if (t.ai.distToMe < 2) return true;
    }
    return false;
  }

  std::map<int, std::map<int, int>> colonists_;
  std::set<int> lostToRival_;
  std::set<int> openOverLand_;
  static constexpr int kRaceTurns = 3;
};

class HeadlessGrowth : public ::testing::TestWithParam<SweepCase> {};

// Every computer seat holds a second territory by turn 20: its first colonist settles, or it builds
// another. Two kinds of seat are let off with their home held, the thresholds having been set
// from what the games show:
// - a seat with no free land left that it can reach over land (alone on its island, or walled in
//   by its neighbours) settles by sea, which takes a shipyard, a ship or a sea colonist and its
//   technology: such seats first grow between turns 22 and 50;
// - a seat whose colonist a rival beat to the same territory (the two settle in the same turn and
//   the loser's colonist does not outlast the turn on the rival's land) has to build another, and
//   while its farms cannot feed its people every worker goes to food first.
TEST_P(HeadlessGrowth, EverySeatHoldsTwoTerritoriesByTurnTwenty) {
  const uint32_t seed = GetParam().seed;
  HeadlessOptions o = Game(2 + static_cast<int>(seed % 6), static_cast<int>(seed % 4), 20, seed);
  GrowthWatch watch;
  o.afterTurn = [&watch](int turn) { watch.AfterTurn(turn); };
  const HeadlessResult r = PlayHeadlessGame(o);
  ASSERT_EQ(r.turnsPlayed, 20);
  for (const auto& [seat, row] : RowsOf(r, 20)) {
    if (watch.NeedsShip(seat) || watch.LostToRival(seat)) {
      EXPECT_GE(row.territories, 1) << "seat " << seat << " of seed " << seed;
    } else {
      EXPECT_GE(row.territories, 2) << "seat " << seat << " of seed " << seed;
    }
  }
}

// In seed 4 two seats aim their colonists at land that the neighbours' colonists can reach too,
// which asks for an escort neither seat can raise.
INSTANTIATE_TEST_SUITE_P(FirstSeeds, HeadlessGrowth, ::testing::Values(SweepCase{3}, SweepCase{4}),
                         SweepName);
#ifndef KESTRANE_TEST_UNDER_ASAN
INSTANTIATE_TEST_SUITE_P(MoreSeeds, HeadlessGrowth, ::testing::ValuesIn(Seeds(101, 112)), SweepName);
#endif

// Against an idle human the computers win: in every game the leading computer seat out-scores the
// human by the last turn played, and in most games every computer seat does. By turn 100 the idle
// human has almost always been driven off the planet (score 0), so a game counts against the
// second claim when the computers knocked one of their own out too (a seat scoring 0 does not
// out-score a human scoring 0). Over seeds 201 to 240 every computer seat out-scored the human in
// 35 of 40 games (36 of 40 before the local human's event films drew the local generator the
// computer players share); a game the human left early by surrendering counts for the computers.
class HeadlessStrength : public ::testing::TestWithParam<int> {};
// The strength check is too long for the sanitizer build, which has no instance of it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HeadlessStrength);

TEST_P(HeadlessStrength, ComputersOutscoreAnIdleHuman) {
  int won = 0;
  std::string lost;
  for (uint32_t seed = 201; seed <= 210; ++seed) {
    HeadlessOptions o = Game(1 + static_cast<int>(seed % 4), static_cast<int>(seed % 4), 100, seed);
    o.idleHuman = true;
    const HeadlessResult r = PlayHeadlessGame(o);
    ResetGameState();
    EXPECT_EQ(r.broken.size(), 0u) << "seed " << seed << "\n" << Broken(r);
    const std::map<int, SeatRow> rows = RowsOf(r, r.turnsPlayed);
    const int human = rows.count(0) != 0 ? rows.at(0).score : 0;
    bool all = true;
    int leader = 0;
    for (const auto& [seat, row] : rows) {
      if (seat == 0) continue;
      leader = std::max(leader, row.score);
      if (r.turnsPlayed == 100 && row.score <= human) all = false;
    }
    EXPECT_GT(leader, human) << "seed " << seed << ": no computer seat out-scored the idle human";
    if (all) {
      ++won;
    } else {
      lost += " " + std::to_string(seed);
    }
  }
  EXPECT_GE(won, 7) << "seeds where a computer seat did not out-score the human:" << lost;
}

#ifndef KESTRANE_TEST_UNDER_ASAN
INSTANTIATE_TEST_SUITE_P(MoreSeeds, HeadlessStrength, ::testing::Values(0));
#endif

}  // namespace
