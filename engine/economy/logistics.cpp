#include "engine/economy/logistics.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void LogisticsPhase() {}
void CleanUpBuildings() {}
void UpdateBuildingTasks() {}
void CalcMorale(int logisticsPhase) {}
