#include "engine/military/end_of_turn.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
int UnitSpying(const tagArmy* army) { return 0; }
void MarkPlaneRanges() {}
void ResetUnits(tagTer* t) {}
void FixOverstacking(tagTer* t) {}
void CheckDiscovery(tagTer* t, int who, int type) {}
