#include "engine/military/units.h"

// Placeholders until the unit rules are written: no unit is created or removed.

tagArmy* CreateUnit(tagTer* t, int who, int type, int16_t gid) { return nullptr; }

void _DisbandUnit(tagArmy* army) {}

void InitArmyArray() {}
void MoveArmyToInvaders(tagArmy* army, tagTer* t) {}
