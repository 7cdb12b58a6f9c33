// Visibility, sea manipulation and discoveries.
#pragma once
#include "engine/state/records.h"

void CalcWhoSeesWhat();
// Access level 0-4 of seat who to territory t.
int TerAccessLevel(const tagTer* t, int who);
void SeaManipulationFlagTerritories(int fUseRandom);
void SeaManipulationEffects();
