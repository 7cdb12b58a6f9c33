#include "engine/economy/production_queue.h"

// Placeholder: these rules are not written yet; each step leaves the game as it is.
void CreateTerritoryQueues(tagTer* t) {}
void DeleteTerritoryQueues(tagTer* t) {}
