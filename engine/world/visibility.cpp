#include "engine/world/visibility.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void CalcWhoSeesWhat() {}
int TerAccessLevel(const tagTer* t, int who) { return 4; }
void SeaManipulationFlagTerritories(int fUseRandom) {}
void SeaManipulationEffects() {}
