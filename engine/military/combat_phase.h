// Combat resolution and the pre-battle copies of settlements.
#pragma once
#include "engine/state/records.h"

void CombatResolutionPhase();
void ResetCombat();
void SaveBuildingState(tagTer* pTerr);
