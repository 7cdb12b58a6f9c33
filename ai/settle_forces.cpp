#include "ai/settle_forces.h"

int ScoreTerritory(tagTer*, int, int) { return 0; }
int FindFriendlyBorder(int, tagTer*) { return 0; }
tagTer* SearchWorldForResource(int, int, int) { return nullptr; }
void ColonizeTerritory(TASK_FORCE*) {}
void DefendTerritory(TASK_FORCE*) {}
void Explore(TASK_FORCE*) {}
int TerritoryStrength(tagTer*) { return 0; }
int TerritoryBordersRegion(tagTer*, int) { return 0; }
