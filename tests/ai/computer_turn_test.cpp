// The computer seats' events and turns as the game runs them: which events reach a computer
// player and when, and the turn routine's steps with the real routines behind them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_events.h"
#include "ai/computer_player.h"
#include "commands/command_layer.h"
#include "engine/game/debug_aids.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "support/analysis_fixture.h"
#include "support/computer_game.h"
#include "support/temp_folder.h"

namespace computer_turn_test {

int V(int value) { return value; }

struct Delivered {
  int player, event, a, b, c, d, culprit, other;
  int inPhase;
  bool operator==(const Delivered&) const = default;
};

std::vector<Delivered> delivered;
std::vector<std::string> steps;  // what the steered routines and the sink saw, in order

void Sink(int p, int event, int a, int b, int c, int d, int culprit, int other) {
  delivered.push_back({p, event, a, b, c, d, culprit, other, inEmpireControlPhase});
  steps.push_back("event " + std::to_string(p) + " " + std::to_string(event));
}

std::vector<std::string> debugLines;
void CollectDebug(const char* text) { debugLines.emplace_back(text); }

// Seven seats: the local human at 0 is the master; 1, 5 and 6 are computers, 2 a remote human,
// 3 was never taken (127), 4 is empty.
class EventRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    numPlayers = 7;
    localHumanPlayer = gameMaster = 0;
    const int8_t controllers[NUM_SEATS] = {CONTROLLER_LOCAL_HUMAN,
                                           CONTROLLER_FIRST_COMPUTER,
                                           CONTROLLER_REMOTE_HUMAN,
                                           static_cast<int8_t>(CONTROLLER_UNASSIGNED),
                                           CONTROLLER_EMPTY,
                                           CONTROLLER_FIRST_COMPUTER,
                                           CONTROLLER_FIRST_COMPUTER};
    for (int p = 0; p < NUM_SEATS; ++p) player[p].controller = controllers[p];
    computerEventSink = Sink;
    delivered.clear();
    steps.clear();
    debugLines.clear();
  }
};

TEST_F(EventRouting, OnlyComputerSeatsOnTheMasterReachTheirHooksAndOnlyInThePhaseAtOnce) {
  const struct {
    const char* name;
    int seat;
    bool master;
    bool inPhase;
    int localController;
    int handled;  // 1: at once, 2: queued, 0: never
  } cases[] = {
      {"computer seat in the phase", 1, true, true, CONTROLLER_LOCAL_HUMAN, 1},
      {"computer seat in a rule phase", 5, true, false, CONTROLLER_LOCAL_HUMAN, 2},
      {"computer seat on a slave", 1, false, true, CONTROLLER_LOCAL_HUMAN, 0},
      {"computer seat on a slave in a rule phase", 1, false, false, CONTROLLER_LOCAL_HUMAN, 0},
      {"remote human", 2, true, true, CONTROLLER_LOCAL_HUMAN, 0},
      {"seat nobody took", 3, true, true, CONTROLLER_LOCAL_HUMAN, 0},
      {"empty seat", 4, true, false, CONTROLLER_LOCAL_HUMAN, 0},
      {"the local human", 0, true, true, CONTROLLER_LOCAL_HUMAN, 0},
      {"a local seat a computer plays", 0, true, true, CONTROLLER_FIRST_COMPUTER, 1},
      {"a local seat a computer plays, rule phase", 0, true, false, CONTROLLER_FIRST_COMPUTER, 2},
      {"no seat", 7, true, true, CONTROLLER_LOCAL_HUMAN, 0},
      {"negative seat", -1, true, true, CONTROLLER_LOCAL_HUMAN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearComputerEventQueue();
    delivered.clear();
    player[0].controller = static_cast<int8_t>(c.localController);
    gameMaster = c.master ? 0 : 1;
    inEmpireControlPhase = c.inPhase ? 1 : 0;
    int seen = 0;
    gameHooks.logEvent = [&seen](int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                 intptr_t) { ++seen; };

    DoClearEventLog();
    // An event whose text reads only numbers: the local human's log formats it.
    const int index = LogEvent(c.seat, E_SHRINE_LOSS, 11, 12, 13, 14);

    const bool localHuman = c.seat == 0 && c.localController == CONTROLLER_LOCAL_HUMAN;
    EXPECT_EQ(index, localHuman ? 0 : -1) << "only the local human's events are logged";
    EXPECT_EQ(seen, 1) << "the event hook still sees every event";
    const Delivered expected{c.seat, E_SHRINE_LOSS, 11, 12, 13, 14, 0, 0, 1};
    if (c.handled == 1) {
      EXPECT_EQ(delivered, std::vector<Delivered>{expected});
      EXPECT_EQ(QueuedComputerEventCount(), 0);
    } else if (c.handled == 2) {
      EXPECT_TRUE(delivered.empty());
      ASSERT_EQ(QueuedComputerEventCount(), 1);
      inEmpireControlPhase = 1;
      HandleQueuedComputerEvents();
      EXPECT_EQ(delivered, std::vector<Delivered>{expected});
    } else {
      EXPECT_TRUE(delivered.empty());
      EXPECT_EQ(QueuedComputerEventCount(), 0);
    }
  }
}

TEST_F(EventRouting, TheTwoExtraValuesTravelAtOnceAndThroughTheQueue) {
  inEmpireControlPhase = 1;
  LogEventEx(6, E_OPP_CRUSHED, 1, 2, 3, 4, 5, 6);
  inEmpireControlPhase = 0;
  LogEventEx(1, E_BACKSTAB, 0, 6, 16, 0, 6, 1);
  LogEvent(5, E_LOST_TER, 9);
  EXPECT_EQ(QueuedComputerEventCount(), 2);
  HandleQueuedComputerEvents();
  EXPECT_EQ(delivered, (std::vector<Delivered>{{6, E_OPP_CRUSHED, 1, 2, 3, 4, 5, 6, 1},
                                               {1, E_BACKSTAB, 0, 6, 16, 0, 6, 1, 0},
                                               {5, E_LOST_TER, 9, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(EventRouting, EveryWaitingEventIsKeptInOrderHoweverManyATurnLogs) {
  SetDebugReceiver(CollectDebug);
  // A queue emptied once before, so its start is no longer its first slot.
  for (int i = 0; i < 3; ++i) LogEvent(1, E_NEW_TECH, -1 - i);
  HandleQueuedComputerEvents();
  delivered.clear();

  // More events than a busy turn of seven computer seats logs (a few hundred): none is lost.
  constexpr int kEvents = 5000;
  for (int i = 0; i < kEvents; ++i) LogEvent(i % 2 ? 5 : 6, E_WE_FIGHT, i);
  ASSERT_EQ(QueuedComputerEventCount(), kEvents);
  EXPECT_EQ(V(QueuedComputerEventAt(0).a), 0);
  EXPECT_EQ(V(QueuedComputerEventAt(kEvents - 1).a), kEvents - 1);
  EXPECT_EQ(V(QueuedComputerEventAt(kEvents).player), 0) << "past the end: a zeroed event";
  EXPECT_TRUE(debugLines.empty());

  HandleQueuedComputerEvents();
  ASSERT_EQ(delivered.size(), static_cast<size_t>(kEvents));
  for (int i = 0; i < kEvents; ++i) {
    ASSERT_EQ(delivered[static_cast<size_t>(i)].a, i);
    ASSERT_EQ(delivered[static_cast<size_t>(i)].player, i % 2 ? 5 : 6);
  }
  EXPECT_EQ(QueuedComputerEventCount(), 0);

  // A new game starts with an empty queue.
  LogEvent(1, E_WE_FIGHT);
  ResetAllAIs();
  EXPECT_EQ(QueuedComputerEventCount(), 0);
  SetDebugReceiver(nullptr);
}

TEST_F(EventRouting, AQueuedEventWhoseSeatNoLongerPlaysByComputerIsDropped) {
  LogEvent(1, E_WE_FIGHT, 1);
  LogEvent(5, E_WE_FIGHT, 5);
  player[1].controller = CONTROLLER_REMOTE_HUMAN;  // a human took the seat over
  HandleQueuedComputerEvents();
  EXPECT_EQ(delivered, (std::vector<Delivered>{{5, E_WE_FIGHT, 5, 0, 0, 0, 0, 0, 0}}));
}

// A reaction that logs an event for the same seat.
void Answer(int p, int event, int a, int b, int c, int d, int culprit, int other) {
  Sink(p, event, a, b, c, d, culprit, other);
  if (event == E_WE_FIGHT) LogEvent(p, E_DEFENDED_TER, a + 1);
}

TEST_F(EventRouting, EventsThatReactionsLogWaitOutsideThePhaseAndGoAtOnceInIt) {
  computerEventSink = Answer;
  LogEvent(1, E_WE_FIGHT, 1);
  LogEvent(5, E_WE_FIGHT, 5);
  // Outside the phase each reaction's event waits for the next round: the loop cannot feed itself.
  HandleQueuedComputerEvents();
  EXPECT_EQ(steps, (std::vector<std::string>{"event 1 34", "event 5 34"}));
  EXPECT_EQ(QueuedComputerEventCount(), 2);

  steps.clear();
  LogEvent(6, E_WE_FIGHT, 6);
  inEmpireControlPhase = 1;
  HandleQueuedComputerEvents();
  EXPECT_EQ(steps, (std::vector<std::string>{"event 1 37", "event 5 37", "event 6 34",
                                             "event 6 37"}));
  EXPECT_EQ(QueuedComputerEventCount(), 0);
}

// --- the phase -----------------------------------------------------------------------------------

void NoteTurn(int p) { steps.push_back("turn " + std::to_string(p)); }
void NoteAnalysis(int p) { steps.push_back("analyse " + std::to_string(p)); }

class PhaseEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildAnalysisWorld();
    // Seat 1 is the local human and the master; 0 and 2 are computers.
    numPlayers = 3;
    gameMaster = localHumanPlayer = kAnalysisEnemy;
    player[kAnalysisEnemy].controller = CONTROLLER_LOCAL_HUMAN;
    player[0].controller = CONTROLLER_FIRST_COMPUTER;
    player[2].controller = CONTROLLER_FIRST_COMPUTER;
    for (int p = 0; p < NUM_SEATS; ++p) InitAIData(p);
    quorStepHooks.endWarsWithDeadPlayers = NoteTurn;
    quorStepHooks.analyzeWorld = NoteAnalysis;
    gameHooks.checkMessage = [] { return 0; };
    gameHooks.empireControlPhase = [] {
      steps.emplace_back("human");
      // An order of the human's that concerns a computer seat reaches it at once.
      LogEvent(2, E_CAUGHT_SPY, 7);
    };
    computerEventSink = Sink;
    delivered.clear();
    steps.clear();
  }
};

TEST_F(PhaseEvents, TheRulePhasesEventsReachTheComputersInOrderBeforeTheirTurns) {
  LogEvent(2, E_LOST_TER, 3);  // the combat of the turn before
  LogEventEx(0, E_BACKSTAB, 0, 2, 16, 0, 2, 0);
  EXPECT_TRUE(steps.empty());

  EmpireControlPhase();

  EXPECT_EQ(steps, (std::vector<std::string>{"event 2 38", "event 0 58", "analyse 0", "turn 0",
                                             "analyse 2", "turn 2", "human", "event 2 10"}));
  for (const Delivered& d : delivered) EXPECT_EQ(d.inPhase, 1);
  EXPECT_EQ(inEmpireControlPhase, 0);
  // After the phase the rules' events wait again.
  LogEvent(0, E_WE_FIGHT);
  EXPECT_EQ(QueuedComputerEventCount(), 1);
}

TEST_F(PhaseEvents, ADriverThatPlaysTheComputersItselfStillGetsTheirEventsFirst) {
  gameHooks.computerSeatsScripted = true;
  LogEvent(0, E_LOST_TER, 3);
  EmpireControlPhase();
  EXPECT_EQ(steps, (std::vector<std::string>{"event 0 38", "human", "event 2 10"}));
}

TEST_F(PhaseEvents, ComputerTurnsRunByADriverCountAsThePhase) {
  LogEvent(2, E_LOST_TER, 3);
  // Each turn causes an event for seat 2 (a battle it is drawn into, say).
  quorStepHooks.endWarsWithDeadPlayers = [](int p) {
    NoteTurn(p);
    LogEvent(2, E_WE_FIGHT);
  };
  EXPECT_EQ(RunComputerTurns(), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"event 2 38", "analyse 0", "turn 0", "event 2 34",
                                             "analyse 2", "turn 2", "event 2 34"}));
  for (const Delivered& d : delivered) EXPECT_EQ(d.inPhase, 1);
  EXPECT_EQ(inEmpireControlPhase, 0);
  EXPECT_EQ(QueuedComputerEventCount(), 0);
}

TEST_F(PhaseEvents, ASlaveNeitherQueuesNorPlays) {
  gameMaster = 0;
  LogEvent(2, E_LOST_TER, 3);
  EXPECT_EQ(QueuedComputerEventCount(), 0);
  EmpireControlPhase();
  EXPECT_EQ(steps, (std::vector<std::string>{"human"}));
}

// --- a whole game --------------------------------------------------------------------------------

// Events routed to the computer seats in a real game, and when they were logged.
struct RoutedEvents {
  int routed = 0;         // logged for a computer seat on the master
  int loggedOutside = 0;  // of those, outside the empire-control phase
  std::vector<std::string> order;  // "seat event a" of each, in the order logged
};
RoutedEvents routedEvents;

// A small game of three computer seats whose turns the game's own phase plays; install runs once,
// after the computers' first turns (the game's start resets every hook before).
ComputerGameRun PlaySmallComputerGame(uint32_t seed, int turns,
                                      const std::function<void()>& install) {
  TempFolder folder;
  ComputerGameOptions options;
  options.seed = seed;
  options.computers = 3;
  options.turns = turns;
  options.size = WT_SMALL;
  options.throughTurnPhase = true;
  bool installed = false;
  options.afterComputers = [&installed, &install] {
    if (installed) return;
    installed = true;
    install();
  };
  return PlayComputerGame(options, folder.path());
}

TEST(ComputerEventsInAGame, EveryEventOfARulePhaseArrivesInTheNextEmpirePhase) {
  routedEvents = RoutedEvents{};
  delivered.clear();
  steps.clear();
  const ComputerGameRun run = PlaySmallComputerGame(11, 12, [] {
    computerEventSink = Sink;
    gameHooks.logEvent = [previous = gameHooks.logEvent](int seat, int event, intptr_t a,
                                                         intptr_t b, intptr_t c, intptr_t d,
                                                         intptr_t x1, intptr_t x2) {
      if (previous) previous(seat, event, a, b, c, d, x1, x2);
      if (seat != localHumanPlayer && IsGameMaster() && seat >= 0 && seat < NUM_SEATS &&
          IsComputerController(player[seat].controller)) {
        ++routedEvents.routed;
        if (!inEmpireControlPhase) ++routedEvents.loggedOutside;
        routedEvents.order.push_back(std::to_string(seat) + " " + std::to_string(event) + " " +
                                     std::to_string(static_cast<int32_t>(a)));
      }
    };
  });
  ASSERT_TRUE(ComputersSeated(run, 3));
  EXPECT_GT(routedEvents.loggedOutside, 0) << "the rule phases logged nothing for the computers";
  // Everything logged reached a hook or still waits for the next phase; all of it inside a phase.
  EXPECT_EQ(static_cast<int>(delivered.size()) + QueuedComputerEventCount(), routedEvents.routed);
  for (const Delivered& d : delivered) ASSERT_EQ(d.inPhase, 1);
  // And in the order logged, the waiting ones after every delivered one.
  std::vector<std::string> deliveredOrder;
  for (const Delivered& d : delivered) {
    deliveredOrder.push_back(std::to_string(d.player) + " " + std::to_string(d.event) + " " +
                             std::to_string(d.a));
  }
  for (int i = 0; i < QueuedComputerEventCount(); ++i) {
    const QueuedComputerEvent e = QueuedComputerEventAt(i);
    deliveredOrder.push_back(std::to_string(e.player) + " " + std::to_string(e.event) + " " +
                             std::to_string(e.a));
  }
  EXPECT_EQ(deliveredOrder, routedEvents.order);
}

// --- the turn routine with its real steps ----------------------------------------------------------

// The program's routines behind the recording wrappers below.
QuorStepHooks real;

struct Call {
  std::string name;
  uint32_t localBefore;  // the local generator on entry
  uint32_t localAfter;   // and on return
  int result;
};
std::vector<Call> calls;

Call& Enter(const char* name) {
  calls.push_back({name, LocalRandState(), 0, 0});
  return calls.back();
}
template <typename Fn, typename... Args>
void Step(const char* name, Fn fn, Args... args) {
  const size_t at = calls.size();
  Enter(name);
  fn(args...);
  calls[at].localAfter = LocalRandState();
}
template <typename Fn, typename... Args>
int Query(const char* name, Fn fn, Args... args) {
  const size_t at = calls.size();
  Enter(name);
  const int result = fn(args...);
  calls[at].localAfter = LocalRandState();
  calls[at].result = result;
  return result;
}

QuorStepHooks RecordingHooks() {
  QuorStepHooks h{};
  h.endWarsWithDeadPlayers = [](int p) { Step("EndWarsWithDeadPlayers", real.endWarsWithDeadPlayers, p); };
  h.cleanUpTaskForces = [](int p) { Step("CleanUpTaskForces", real.cleanUpTaskForces, p); };
  h.empireLaborToHousing = [](int p, TER_LINK* ring) {
    Step("EmpireLaborToHousing", real.empireLaborToHousing, p, ring);
  };
  h.rateEnemies = [](int p) { Step("RateEnemies", real.rateEnemies, p); };
  h.ministersClaimBuildings = [](int p) { Step("MinistersClaimBuildings", real.ministersClaimBuildings, p); };
  h.breakAIPacts = [](int p) { return Query("BreakAIPacts", real.breakAIPacts, p); };
  h.checkDesperateWars = [](int p) { return Query("CheckDesperateWars", real.checkDesperateWars, p); };
  h.proposeAIPacts = [](int p) { return Query("ProposeAIPacts", real.proposeAIPacts, p); };
  h.analyzeWorld = [](int p) { Step("AnalyzeWorld", real.analyzeWorld, p); };
  h.considerEndWars = [](int p) { Step("ConsiderEndWars", real.considerEndWars, p); };
  h.considerStartWars = [](int p) { Step("ConsiderStartWars", real.considerStartWars, p); };
  h.getLaborMinisterJobs = [](int p) { Step("GetLaborMinisterJobs", real.getLaborMinisterJobs, p); };
  h.getDefenseMinisterJobs = [](int p) { Step("GetDefenseMinisterJobs", real.getDefenseMinisterJobs, p); };
  h.getEconomicMinisterJobs = [](int p) { Step("GetEconomicMinisterJobs", real.getEconomicMinisterJobs, p); };
  h.getTechMinisterJobs = [](int p) { Step("GetTechMinisterJobs", real.getTechMinisterJobs, p); };
  h.getGovernmentMinisterJobs = [](int p) {
    Step("GetGovernmentMinisterJobs", real.getGovernmentMinisterJobs, p);
  };
  h.getWarMinisterJobs = [](int p) { Step("GetWarMinisterJobs", real.getWarMinisterJobs, p); };
  h.spawnMaintainanceJobs = [](int p) { Step("SpawnMaintainanceJobs", real.spawnMaintainanceJobs, p); };
  h.serviceAllJobs = [](int p) { Step("ServiceAllJobs", real.serviceAllJobs, p); };
  h.processTaskForces = [](int p) { Step("ProcessTaskForces", real.processTaskForces, p); };
  h.tradeResources = [](int p) { Step("TradeResources", real.tradeResources, p); };
  h.checkBrags = [](int p, int chance) { Step("CheckBrags", real.checkBrags, p, chance); };
  return h;
}

// The first machine-local draw from generator state `state`.
int FirstDraw(uint32_t state) { return static_cast<int>(((state * 1103515245u + 12345u) >> 16) & 0x7FFF); }
uint32_t AfterOneDraw(uint32_t state) { return state * 1103515245u + 12345u; }

// Checks one computer turn's calls (from the runner's analysis to the last step) against the
// turn's documented order; the optional steps are expected exactly when their conditions held.
void CheckTurn(const std::vector<Call>& turn, int index) {
  SCOPED_TRACE("computer turn " + std::to_string(index));
  std::vector<std::string> names;
  for (const Call& c : turn) names.push_back(c.name);
  auto find = [&](const std::string& name) -> const Call* {
    for (const Call& c : turn) {
      if (c.name == name) return &c;
    }
    return nullptr;
  };
  const Call* broken = find("BreakAIPacts");
  const Call* desperate = find("CheckDesperateWars");
  const Call* processed = find("ProcessTaskForces");
  ASSERT_TRUE(broken && desperate && processed);
  // Step 11: a desperate war proposes without a draw; otherwise one draw decides.
  const bool propose = desperate->result != 0 || (FirstDraw(desperate->localAfter) & 7) == 0;
  const Call* proposed = find("ProposeAIPacts");
  int changed = broken->result;
  if (propose && proposed != nullptr) changed |= proposed->result;
  const bool trade = (FirstDraw(processed->localAfter) & 7) == 0;

  std::vector<std::string> expected = {"AnalyzeWorld", "Quor.EndWarsWithDeadPlayers",
                                       "EndWarsWithDeadPlayers", "Quor.CleanUpTaskForces",
                                       "CleanUpTaskForces", "Quor.SetMinisterPriorities",
                                       "Quor.EmpireLaborToHousing", "EmpireLaborToHousing",
                                       "Quor.ActivateAllBuildings", "Quor.ResetAITaxes",
                                       "Quor.RateEnemies", "RateEnemies",
                                       "Quor.DestroyDestroyDestroy",
                                       "Quor.MinistersClaimBuildings", "MinistersClaimBuildings",
                                       "Quor.BreakAIPacts", "BreakAIPacts", "Quor.ProposeAIPacts",
                                       "CheckDesperateWars"};
  if (propose) expected.emplace_back("ProposeAIPacts");
  expected.emplace_back("Quor.AnalyzeWorld");
  if (changed != 0) expected.emplace_back("AnalyzeWorld");
  for (const char* n : {"Quor.ConsiderWars", "ConsiderEndWars", "ConsiderStartWars",
                        "Quor.MinisterJobs", "GetLaborMinisterJobs", "GetDefenseMinisterJobs",
                        "GetEconomicMinisterJobs", "GetTechMinisterJobs",
                        "GetGovernmentMinisterJobs", "GetWarMinisterJobs", "Quor.ServiceJobs",
                        "SpawnMaintainanceJobs", "ServiceAllJobs", "Quor.ProcessTaskForces",
                        "ProcessTaskForces", "Quor.TradeResources"}) {
    expected.emplace_back(n);
  }
  if (trade) expected.emplace_back("TradeResources");
  for (const char* n : {"Quor.ShutDownUselessBuildings", "Quor.MaximizeAITaxes",
                        "Quor.CheckBrags", "CheckBrags"}) {
    expected.emplace_back(n);
  }
  ASSERT_EQ(names, expected);

  // The draws themselves: the step after the desperate-war check starts one draw later without a
  // desperate war and with no draw after one; the trade gate is one draw.
  const Call* afterCheck = &turn[static_cast<size_t>(desperate - turn.data()) + 1];
  while (afterCheck->name.rfind("Quor.", 0) == 0) ++afterCheck;
  EXPECT_EQ(afterCheck->localBefore, desperate->result != 0 ? desperate->localAfter
                                                            : AfterOneDraw(desperate->localAfter));
  const Call* afterTrade = find(trade ? "TradeResources" : "CheckBrags");
  EXPECT_EQ(afterTrade->localBefore, AfterOneDraw(processed->localAfter));
}

TEST(QuorWithItsRealSteps, EveryTurnOfAGameFollowsTheDocumentedOrderAndDraws) {
  calls.clear();
  const ComputerGameRun run = PlaySmallComputerGame(7, 10, [] {
    real = DefaultQuorStepHooks();
    quorStepHooks = RecordingHooks();
    gameHooks.trace = [previous = gameHooks.trace](const char* step) {
      if (previous) previous(step);
      if (std::strncmp(step, "Quor.", 5) == 0) Enter(step).localAfter = LocalRandState();
    };
  });
  ASSERT_TRUE(ComputersSeated(run, 3));
  // Cut the calls into turns: each computer turn starts with the runner's analysis of the seat.
  std::vector<std::vector<Call>> turns;
  std::vector<Call> current;
  for (const Call& c : calls) {
    if (c.name == "AnalyzeWorld" && !current.empty() && current.back().name == "CheckBrags") {
      turns.push_back(current);
      current.clear();
    }
    current.push_back(c);
  }
  if (!current.empty()) turns.push_back(current);
  // Turns 2 to 10 (and the computer turns of the phase after the last) of three seats.
  EXPECT_GE(turns.size(), 27u);
  int draws = 0;
  for (size_t i = 0; i < turns.size(); ++i) {
    CheckTurn(turns[i], static_cast<int>(i));
    if (HasFatalFailure()) return;
    for (const Call& c : turns[i]) {
      if (c.name == "CheckDesperateWars" && c.result == 0) ++draws;
    }
  }
  EXPECT_GT(draws, 0);
}

}  // namespace computer_turn_test
