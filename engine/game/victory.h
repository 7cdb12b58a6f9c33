// Victory, elimination and scores.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

// --- victory state ---------------------------------------------------------------------------
// Per seat, recounted by CountCities at every check.
extern int32_t cities[NUM_SEATS];        // territories holding a finished City Center
extern int32_t territories[NUM_SEATS];   // real territories owned
extern int32_t shrines[NUM_SEATS];       // shrines counted for the seat (victory-pact partners too)
extern int32_t totalShrinesOnWorld;      // shrine buildings on the planet, finished or not
extern int32_t curCitiesToWin;           // City Center target; raised after a tie
extern int32_t shrineTurns[NUM_SEATS];   // consecutive turns with enough shrines; saved
extern int16_t completedVictoryConditions[NUM_SEATS];  // met at the previous check; saved
extern int16_t winners[NUM_SEATS];       // wins this turn
extern int32_t numWinners;               // winners found this turn
extern int32_t gameWon;                  // the game has been decided

// Race names of this turn's winners, joined by ", ".
const char* WinnersText();

// Every value above back to zero, as the program starts.
void ClearVictoryState();
void InitVictory(int fNewGame);
void CountCities();
void VictoryDeterminationPhase();
// Takes a seat out of the game with the announcement that fits it.
void KillOffPlayer(int seat);
// Clears seat off the planet: its units are deleted, and every territory it owns loses its
// buildings (shrines too unless fKeepShrines, refunds to the seat) and then its people and
// owner. Elimination keeps the shrines, a surrender does not.
void RemoveSeatFromPlanet(int seat, int fKeepShrines);
// Takes a seat out of the game: units deleted, territories emptied, buildings but shrines
// demolished, controller 0.
void KillPlayersStuff(int seat);
// Seats a human plays, over all seats.
int HumanSeatCount();
// Fills iScore of every seat below numPlayers; returns 1.
int CalculatePlayersScores();
