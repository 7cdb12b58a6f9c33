#include "presentation/turn_phase.h"

#include "ai/ai_chat.h"
#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/computer_events.h"
#include "ai/computer_player.h"
#include "commands/command_layer.h"
#include "commands/net_intake.h"
#include "commands/turn_commands.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/sort_orders.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/game/profile.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/state_reset.h"
#include "presentation/main_panel_routines.h"
#include "presentation/play_window.h"
#include "presentation/settlement_view.h"
#include "screens/event_log.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"

int32_t clocksRunning = 0;
uint32_t turnClockStart = 0;
int32_t displayTime = 0;
int32_t drawTime = 0;
int32_t doScreenAnims = 1;
uint32_t lastTime = 0;
int32_t inEventLog = 0;
int32_t settlementAnimSteps = 0;
int32_t worldAnimSteps = 0;
TurnPhaseHooks turnPhaseHooks;

namespace {

constexpr const char* kRelaxTitle = "Relax, colony leader.";
constexpr const char* kRelaxText =
    "Your turn has been logged. (You probably push elevator buttons a million times too, don't "
    "you)?";
constexpr int kRelaxStyle = MB_STYLE_OK_ONLY;
constexpr int kRelaxPicture = 4;

constexpr const char* kContinueTitle = "Continue Turn";
constexpr const char* kContinueText =
    "Your opponents are still not done with their turns.\n\nWhile you wait you can keep working "
    "on your colony.  This turn is not over until everyone either presses their End Turn button "
    "or the timer runs out.";
constexpr int kContinuePicture = 2;

// How long the phase's loop rests when no message waits.
constexpr uint32_t kIdleRestMs = 5;

// The seats the phase plays: 0..numPlayers-1.
int SeatsInPlay() {
  if (numPlayers < 0) return 0;
  return numPlayers < NUM_SEATS ? numPlayers : NUM_SEATS;
}

bool IsLocalSeat(int seat) { return seat >= 0 && seat < NUM_SEATS && seat == localHumanPlayer; }

bool LocalSeatFinished() {
  return localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS &&
         player[localHumanPlayer].turnFinished != 0;
}

bool EveryLiveSeatFinished() { return PlayersFinished() >= NumAlivePlayers(); }

bool OnMapScreen() { return curDialog == DLG_WORLD || curDialog == DLG_SETTLEMENT; }

// The game master owes a computer seat its turn.
bool ComputerTurnsOwed() {
  if (!IsGameMaster()) return false;
  for (int s = 0; s < SeatsInPlay(); ++s) {
    if (IsComputerController(player[s].controller) && player[s].turnFinished == 0) return true;
  }
  return false;
}

// The phase as a headless driver plays it: the computer seats first (unless the driver plays
// them), then the driver's turn for the humans.
void DriverPhase() {
  // Every machine is in this phase together, so the computer players may now react to events at
  // once: their commands run everywhere in the same place.
  inEmpireControlPhase = 1;
  // The computer seats play first; a game loaded meanwhile has its computer turns run afresh.
  if (!gameHooks.computerSeatsScripted) {
    PlayComputerTurnPhase();
  } else {
    // Without the computer turns here, their events are still owed to them before the phase.
    HandleQueuedComputerEvents();
  }
  gameHooks.empireControlPhase();
  inEmpireControlPhase = 0;
  // Chats not played by the end of the phase are dropped.
  ClearAIChat();
}

// Pumps one message; true when the program is quitting.
bool PumpOne() {
  if (CheckMessages() != 0) return true;
  if (plat::QueuedMessageCount() == 0) plat::SleepMs(kIdleRestMs);
  return sessionDone != 0;
}

// The turn-start event log and the wait while it is open; true when the program is quitting.
bool ShowTurnStartEventLog() {
  inEventLog = 0;
  if (turnPhaseHooks.turnStartEventLog) {
    turnPhaseHooks.turnStartEventLog();
  } else {
    TurnStartEventLog();
  }
  while (inEventLog != 0) {
    if (sessionDone != 0 || PumpOne()) return true;
  }
  return false;
}

// What the phase does after each pass's computer turns.
enum class PassEnd { kPhaseOver, kLoadedGame };

// Steps 3 to 6 of a pass: the event log, the redraw, and the message loop until every live seat
// has finished, the game ends, the program quits or a game is loaded.
PassEnd PlayersTurn(bool redraw) {
  if (skipGameSetup == 0 && gameTurn != 1) {
    if (ShowTurnStartEventLog()) return PassEnd::kPhaseOver;
    redraw = true;
  }
  skipGameSetup = 0;
  if (redraw) RedrawBackWnd();
  if (EveryLiveSeatFinished()) return PassEnd::kPhaseOver;
  for (;;) {
    if (gameOver != 0 || EveryLiveSeatFinished()) return PassEnd::kPhaseOver;
    if (OnMapScreen()) PlayAIChat();
    if (PumpOne()) return PassEnd::kPhaseOver;
    if (newGameLoaded != 0) return PassEnd::kLoadedGame;
  }
}

// The phase at the map.
void InteractivePhase() {
  // Events of the human's orders reach the computer players at once, as during their turns.
  inEmpireControlPhase = 1;
  for (;;) {
    newGameLoaded = 0;
    MoveArmiesToDst();
    UpdateGlobalStats(human);
    RedrawWorldMap();
    RedrawSatellite();
    RedrawMorale();
    RedrawResearch();
    RedrawProduction();
    DrawWhosDone();
    DoAIChats();
    SetPlayerColors();
    bool redraw = false;
    if (!gameHooks.computerSeatsScripted) {
      redraw = ComputerTurnsOwed();
      // A game loaded during a computer turn is played from the top.
      if (RunComputerTurns() != 0) continue;
    } else {
      HandleQueuedComputerEvents();
    }
    if (PlayersTurn(redraw) == PassEnd::kPhaseOver) break;
  }
  ClearAIChat();
  clocksRunning = 0;
  DrawTimeLeft(0);
  DrawWhosDone();
  inEmpireControlPhase = 0;
}

// Ends the turn of every live seat that has not finished.
void FinishEveryLiveSeat() {
  for (int s = 0; s < SeatsInPlay(); ++s) {
    if (IsPlayedSeat(player[s].controller) && player[s].turnFinished == 0) SendTurnDone(s);
  }
}

void ShowTimeLeft(int remaining) {
  if (remaining == displayTime) return;
  displayTime = remaining;
  DrawTimeLeft(remaining);
}

}  // namespace

// --- the phase ----------------------------------------------------------------------------------

void EmpireControlPhase() {
  if (gameHooks.empireControlPhase) {
    DriverPhase();
  } else {
    InteractivePhase();
  }
  // The taxes screen tries its rates out on the records; a turn computed with them would differ
  // from every other machine's, so whatever it still holds goes back before the turn goes on.
  CancelTaxesAtPhaseEnd();
}

void EndTurn() {
  if (!OnMapScreen()) return;
  if (LocalSeatFinished()) UserMessage(kRelaxTitle, kRelaxText, kRelaxStyle, nullptr, kRelaxPicture);
  SendTurnDone(localHumanPlayer);
  if (EveryLiveSeatFinished() || curDialog == DLG_MESSAGE) return;
  if (InitMessage(MB_TYPE_CANCEL_ONLY, kContinueTitle, kContinueText, nullptr, kContinuePicture) == 0) {
    return;
  }
  const UserMessageObject* box = pCurMessage;
  DrawMessage();
  while (gameOver == 0 && sessionDone == 0 && !EveryLiveSeatFinished() && pCurMessage == box) {
    RetrieveNetCapsule();
    if (CheckMessage() == MB_ANSWER_CANCEL && SendUnEndTurn(localHumanPlayer) != 0) break;
  }
  if (pCurMessage == box) CloseMessage();
}

// --- seat counts --------------------------------------------------------------------------------

int PlayersFinished() {
  int finished = 0;
  for (int s = 0; s < SeatsInPlay(); ++s) {
    if (IsPlayedSeat(player[s].controller) && player[s].turnFinished != 0) ++finished;
  }
  // In the scenario editor the lone seat 0 counts once it has finished.
  if (worldGen && finished == 0 && player[0].turnFinished != 0) return 1;
  return finished;
}

int NumAlivePlayers() {
  int alive = 0;
  for (int s = 0; s < SeatsInPlay(); ++s) {
    if (IsPlayedSeat(player[s].controller)) ++alive;
  }
  if (worldGen && alive < 1) return 1;
  return alive;
}

int CountHumanPlayers() {
  int humans = 0;
  for (int s = 0; s < SeatsInPlay(); ++s) {
    if (IsHumanController(player[s].controller)) ++humans;
  }
  return humans;
}

int CountComputerPlayers() {
  int computers = 0;
  for (int s = 0; s < SeatsInPlay(); ++s) {
    if (IsComputerController(player[s].controller)) ++computers;
  }
  return computers;
}

// --- clocks -------------------------------------------------------------------------------------

void StartAutoTimer(int seconds) {
  turnClockStart = plat::GetTickCount();
  clocksRunning = 1;
  DrawTimeLeft(seconds);
}

void CheckLastPlayerClock() {
  if (lastPlayerTimer == 0 || clocksRunning != 0) return;
  if (PlayersFinished() == NumAlivePlayers() - 1) StartAutoTimer(lastPlayerClock);
}

void UpdateAutoTurns() {
  const auto elapsed = static_cast<int32_t>((plat::GetTickCount() - turnClockStart) / 1000);
  if (clocksRunning == 0) return;
  int32_t remaining = 0;
  if (lastPlayerTimer != 0) {
    remaining = lastPlayerClock - elapsed;
  } else if (autoTimer != 0) {
    remaining = autoTimerClock - elapsed;
  }
  if (remaining > 0) {
    ShowTimeLeft(remaining);
    return;
  }
  clocksRunning = 0;
  FinishEveryLiveSeat();
  ShowTimeLeft(remaining);
}

void DrawTimeLeft(int seconds) {
  drawTime = seconds;
  InvalidateEndTurnButton();
}

// --- turn lights --------------------------------------------------------------------------------

void DrawWhosDone() {
  if (netType == 0 || gameOver != 0) return;
  for (int s = 0; s < SeatsInPlay(); ++s) PlayerToggleLight(player[s].turnFinished == 1, s);
}

// --- standing orders ----------------------------------------------------------------------------

void MoveArmiesToDst() {
  SortArmies();
  for (int i = 0; i < ARMY_POOL_SIZE; ++i) {
    tagArmy* a = &armies[armySortOrder[i]];
    if (a->type == NO_UNIT || a->dst.IsNull()) continue;
    // Only humans' armies have standing orders, and the machine of each human renews its own:
    // another machine moving them would send the same stage twice.
    if (a->curTerritory != a->dst && IsLocalSeat(a->owner) &&
        IsHumanController(player[a->owner].controller)) {
      StageTo(a, ResolveTerritory(a->dst), 0);
    }
    // Any army standing in its destination (one this stage brought there included) has none.
    if (a->curTerritory == a->dst) a->dst = NO_TER_REF;
  }
}

// --- animation timing ---------------------------------------------------------------------------

void UpdateWorldAnims(int steps) { worldAnimSteps += steps; }

void UpdateScreenAnimations() {
  if (doScreenAnims == 0) return;
  const uint32_t now = plat::GetTickCount();
  if (lastTime == 0 || now <= lastTime) {
    lastTime = now;
    return;
  }
  uint32_t steps = (now - lastTime) / kAnimationStepMs;
  if (steps == 0) return;
  if (steps > kMaxAnimationSteps) steps = kMaxAnimationSteps;
  lastTime = now;
  if (curDialog != DLG_WORLD) {
    settlementAnimSteps += static_cast<int32_t>(steps);
    UpdateSettlementAnims(static_cast<int>(steps));
  } else if (worldMapMode != 1) {
    UpdateWorldAnims(static_cast<int>(steps));
  }
}

KESTRANE_STATE_RESET(kResetState, [] {
  clocksRunning = 0;
  turnClockStart = 0;
  displayTime = 0;
  drawTime = 0;
  doScreenAnims = 1;
  lastTime = 0;
  inEventLog = 0;
  settlementAnimSteps = 0;
  worldAnimSteps = 0;
  turnPhaseHooks = TurnPhaseHooks{};
});
