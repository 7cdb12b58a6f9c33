#include "engine/game/pacts.h"

// Placeholders until the pact rules are written: no mask changes.

int MakePact(int p1, int p2, int pType) { return 0; }

int BreakPact(int p1, int p2, int pType) { return 0; }

int Backstab(int p1, int p2, int pType) { return 0; }

void CheckForBackstabs() {}
