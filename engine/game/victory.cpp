#include "engine/game/victory.h"

int32_t cities[NUM_SEATS];
int32_t territories[NUM_SEATS];
int32_t shrines[NUM_SEATS];
int32_t totalShrinesOnWorld = 0;
int32_t curCitiesToWin = 0;
int32_t shrineTurns[NUM_SEATS];
int16_t completedVictoryConditions[NUM_SEATS];
int16_t winners[NUM_SEATS];
int32_t numWinners = 0;
int32_t gameWon = 0;

const char* WinnersText() { return ""; }

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void InitVictory(int fNewGame) {}
void CountCities() {}
void VictoryDeterminationPhase() {}
void KillOffPlayer(int seat) {}
void KillPlayersStuff(int seat) {}
int CalculatePlayersScores() { return 1; }
