// The session loop (one game after another) and the turn loop, with the game reset, the
// creation of a new game and the per-turn reset of the world.
#pragma once
#include "engine/state/records.h"

extern int map_ok;           // the landing screen accepted the planet
extern int showingBattles;   // the event log shows the battle report
extern int displayBattleMap; // the event log shows the battle map next
extern int activeTerritory;  // territory selected on the world map

// Runs games until the program ends (sessionDone).
void RunSession();
// One pass of the session loop: resets, sets up and plays one game. 0 when the session ends.
int PlayOneGame();
// One turn of the turn loop.
void PlayTurn();

void ResetVariables(int resetNetStuff);
int InitGame();
void InitHomeTerritory(int seat, int territoryNumber);
void SetupGameVariables();
void ResetTurn(int loadingGame);
void SaveAllBuildingStates();
void InitCurPhase();
