// End-of-turn unit processing.
#pragma once
#include "engine/state/records.h"

// 1 when the unit is on one of the covert missions.
int UnitSpying(const tagArmy* army);
void MarkPlaneRanges();
void ResetUnits(tagTer* t);
void FixOverstacking(tagTer* t);
void CheckDiscovery(tagTer* t, int who, int type);
