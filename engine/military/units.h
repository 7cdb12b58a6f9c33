// Units: the executors that the unit creation and disband commands run.
#pragma once
#include <cstdint>

struct tagTer;
struct tagArmy;

// Creates a unit of type for seat who in t with identifier gid. Returns it, or null when t has
// no room for it or the pool is exhausted.
tagArmy* CreateUnit(tagTer* t, int who, int type, int16_t gid);
// Disbands the unit: half its price comes back, a colonizer's people rejoin its territory.
void _DisbandUnit(tagArmy* army);

// Empties the unit pool and links its free list.
void InitArmyArray();
// Moves a unit from its territory's defenders to the invaders of t.
void MoveArmyToInvaders(tagArmy* army, tagTer* t);
