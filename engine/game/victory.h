// Victory, elimination and scores.
#pragma once
#include "engine/state/records.h"

void InitVictory(int fNewGame);
void CountCities();
void VictoryDeterminationPhase();
void CalculatePlayersScores();
