/*
 * Flips one developer switch per call and refreshes the display that goes with it.
 */
#include "engine/game/debug_switches.h"

#include "ai/ai_services.h"
#include "engine/game/debug_aids.h"
#include "engine/world/visibility.h"
#include "presentation/presentation_services.h"

void ToggleDebugOption(int n) {
  switch (n) {
    case 0:
      ShowAITaskForces();
      debugVar1 = !debugVar1;
      break;
    case 1:
      debugVar2 = !debugVar2;
      // Sight is recomputed after the flip and before the redraw, so the map shows the new state.
      CalcWhoSeesWhat();
      RedrawWorldMap();
      break;
    case 2:
      ShowMinisterStats("Debug Message");
      debugVar3 = !debugVar3;
      break;
    case 3:
      ShowAIJobs();
      debugVar4 = !debugVar4;
      break;
    default:
      break;
  }
}
