// The turn phase of the null presentation. It lives apart from the other presentation services
// because it runs the computer players, which stand above the presentation layer.
#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "engine/game/headless_hooks.h"
#include "presentation/presentation_services.h"

void EmpireControlPhase() {
  // The computer seats play first; a game loaded meanwhile has its computer turns run afresh.
  if (!gameHooks.computerSeatsScripted) PlayComputerTurnPhase();
  if (gameHooks.empireControlPhase) gameHooks.empireControlPhase();
  // Chats not played by the end of the phase are dropped.
  ClearAIChat();
}
