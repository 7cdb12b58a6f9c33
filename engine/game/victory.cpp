#include "engine/game/victory.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void InitVictory(int fNewGame) {}
void CountCities() {}
void VictoryDeterminationPhase() {}
void CalculatePlayersScores() {}
