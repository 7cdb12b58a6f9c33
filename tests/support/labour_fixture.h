// Hand-placed buildings and people for the labour and road tests: records are written straight
// into the pool, so the tests do not depend on the construction rules.
#pragma once

struct tagBuilding;

// Frees every building record and clears every settlement tile's building reference.
void ClearBuildingRecords();
// Puts a building of type on tile where of territory tNum, switched on, its slots holding the
// type's tasks (slot 0 CONSTRUCTION while laborToComplete is not 0). No technology gating.
tagBuilding* PlaceBuildingRecord(int tNum, int type, int where, int laborToComplete = 0);
// Sets a territory's owner, population and morale.
void SetPeople(int tNum, int owner, int population, int morale);
// Workers and task of each of b's five slots, copied out of the packed record.
struct SlotWorkers {
  int labor[5];
  int task[5];
};
SlotWorkers WorkersOf(const tagBuilding* b);
void SetWorkers(tagBuilding* b, int slot, int workers);
