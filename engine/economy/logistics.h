// The logistics phase: taxes, production, needs, food, energy, upkeep, growth, morale.
#pragma once
#include "engine/state/records.h"

void LogisticsPhase();
void CleanUpBuildings();
void UpdateBuildingTasks();
void CalcMorale(int logisticsPhase);
