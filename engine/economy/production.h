// Production: what the buildings of a territory yield from their workers.
#pragma once

struct PLAYER;
struct tagTer;

// Output of each of the five slots of the building anchored at tile which of t, for seat p:
// with potential the full output its type could give, else that of its present workers. tasks
// is left untouched when the tile has no building.
void BuildingProduction(PLAYER* p, tagTer* t, int which, int* tasks, int potential);
// Output of slot taskNum of the building anchored at tile which of t if it had labor workers.
int PartialProduction(PLAYER* p, tagTer* t, int which, int taskNum, int labor);
