// Pacts: the executors that the pact commands run. Masks are ALLIANCE_TYPE bits.
#pragma once

// Adds pType to both seats' real and announced masks; 1 when done.
int MakePact(int p1, int p2, int pType);
// Removes pType from both seats' real and announced masks; 1 when done.
int BreakPact(int p1, int p2, int pType);
// Removes pType from p1's real mask toward p2 only; 1 when done.
int Backstab(int p1, int p2, int pType);

// Finds the seats whose real pacts fell below their announced ones this turn.
void CheckForBackstabs();
