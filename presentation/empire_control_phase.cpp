// The turn phase of the null presentation. It lives apart from the other presentation services
// because it runs the computer players, which stand above the presentation layer.
#include "ai/ai_services.h"
#include "ai/computer_events.h"
#include "ai/computer_player.h"
#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "presentation/presentation_services.h"

// A seat left unassigned (127) or unclaimed is nobody's: the phase never waits for it, as it
// never waits for an empty seat.
int PlayersFinished() {
  int finished = 0;
  for (int p = 0; p < NUM_SEATS; ++p) {
    if (IsPlayedSeat(player[p].controller) && player[p].turnFinished != 0) ++finished;
  }
  if (worldGen && finished == 0 && player[0].turnFinished != 0) return 1;
  return finished;
}

int NumAlivePlayers() {
  int alive = 0;
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
    if (IsPlayedSeat(player[p].controller)) ++alive;
  }
  if (worldGen && alive < 1) return 1;
  return alive;
}

void EmpireControlPhase() {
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
  if (gameHooks.empireControlPhase) gameHooks.empireControlPhase();
  inEmpireControlPhase = 0;
  // Chats not played by the end of the phase are dropped.
  ClearAIChat();
}
