// Production queues of the territories.
#pragma once
#include "engine/state/records.h"

// Gives territory t its five empty production queues (land, sea, air, missile, special).
void CreateTerritoryQueues(tagTer* t);
// Deletes whichever of t's five queues exist and clears the references.
void DeleteTerritoryQueues(tagTer* t);
