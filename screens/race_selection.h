// The race selection screen: every occupied seat takes a race in turn.
#pragma once

#include "engine/state/game_limits.h"

// The seats in the order their turn to choose came (one entry per seat); the landing screen
// lands them in the reverse order.
extern int raceSelectOrder[NUM_SEATS];
extern int numRacesSelected;
