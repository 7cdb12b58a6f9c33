#include "engine/game/late_arrivals.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void LateArrival() {}
