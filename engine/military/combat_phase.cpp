#include "engine/military/combat_phase.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void CombatResolutionPhase() {}
void ResetCombat() {}
void SaveBuildingState(tagTer* pTerr) {}
