#include "engine/economy/production.h"

// Placeholder until the production rules are written: buildings yield nothing, so every
// comparison of outputs in the labour rules sees equal values.

void BuildingProduction(PLAYER* p, tagTer* t, int which, int* tasks, int potential) {}

int PartialProduction(PLAYER* p, tagTer* t, int which, int taskNum, int labor) { return 0; }
