#include "engine/game/random_events.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void CreateRandomEvents() {}
void ClearSkirLog() {}
