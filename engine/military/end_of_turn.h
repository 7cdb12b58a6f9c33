// End-of-turn unit processing.
#pragma once
#include "engine/state/records.h"

// 1 when the unit is on one of the covert missions.
int UnitSpying(const tagArmy* army);
void MarkPlaneRanges();
void ResetUnits(tagTer* t);
void FixOverstacking(tagTer* t);
void CheckDiscovery(tagTer* t, int who, int type);
// Experience level: 0 below 100 points, 1 from 100 to 400, 2 above 400.
int GetLevel(int experience);
