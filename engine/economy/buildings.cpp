#include "engine/economy/buildings.h"

// Placeholders until the building rules are written: nothing is built or removed.

tagBuilding* _StartConstruction(tagTer* t, int type, int where, int16_t gid) { return nullptr; }

tagBuilding* CreateBuilding(tagTer* t, int type, int16_t gid, int16_t where) { return nullptr; }

void _DemolishBuilding(PLAYER* p, tagTer* t, int where, int upgrade) {}

void InitBuildingArray() {}
int BuildingSize(int type) { return 1; }
void PenalizeShrineDemolisher() {}
