// Buildings: the executors that the construction, creation and demolition commands run.
#pragma once
#include <cstdint>

struct PLAYER;
struct tagTer;
struct tagBuilding;

// Starts a building of type at settlement tile where of t, paid by t's owner, with identifier
// gid. Returns the new building, or null when the site, the pool or the price refuses it.
tagBuilding* _StartConstruction(tagTer* t, int type, int where, int16_t gid);
// Creates a finished, paid building with identifier gid; where -1 (0xFFFF) lets the rule find a
// site. Returns the new building or null.
tagBuilding* CreateBuilding(tagTer* t, int type, int16_t gid, int16_t where);
// Removes the building anchored at where and refunds half its price to p and t. p is null for
// an unowned territory (the scenario editor refunds nothing). upgrade is not used.
void _DemolishBuilding(PLAYER* p, tagTer* t, int where, int upgrade);

// Empties the building pool and links its free list.
void InitBuildingArray();
// Number of settlement tiles a building type covers along one side (1, 2 or 3).
int BuildingSize(int type);
// Charges the penalties for the shrines demolished this turn.
void PenalizeShrineDemolisher();
