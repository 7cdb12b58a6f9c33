#include "engine/military/movement.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void FlagReachableTerritories(tagTer* t, int moves, int moveStyle, int player, int flag) {}
