// The logistics phase: taxes, production, needs, food, energy, upkeep, growth, morale.
#pragma once
#include "engine/state/records.h"

void LogisticsPhase();
void CleanUpBuildings();
void UpdateBuildingTasks();
void CalcMorale(int logisticsPhase);

// Colonists t's ground can hold: 2000 on a sea platform, else 139 per hundred tiles of
// buildable ground, in whole hundreds. 0 for anything but a territory record.
int TerMaxPop(const tagTer* t);
// Colonists t's complete, paid housing holds (scaled by the owner's race), at most TerMaxPop.
int MaxPop(const tagTer* t);
