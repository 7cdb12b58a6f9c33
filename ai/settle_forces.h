// Computer players' settling and defending task forces: what a territory is worth to a seat, which
// territory to settle next, and the per-turn behaviour of the expanding and defending forces.
#pragma once

struct tagTer;
struct TASK_FORCE;

// Why a seat wants a territory (TASK_FORCE.reason; NEED_SPACE and TOTAL_WHY_GOALS sit with the
// task forces).
inline constexpr int NEED_FOOD = 1;
inline constexpr int NEED_WOOD = 2;
inline constexpr int NEED_IRON = 3;
inline constexpr int NEED_ENERGY = 4;
inline constexpr int NEED_ENDURIUM = 5;

// The value of t to pNum when it wants a territory for the reason (WHY_GOAL). 0 for a missing
// territory, seat or a reason out of range.
int ScoreTerritory(tagTer* t, int method, int pNum);
// 1 when a neighbour of t is land owned by pNum and populated.
int FindFriendlyBorder(int pNum, tagTer* t);
// The territory pNum should settle next for the reason: land, or with searchOcean a sea-shelf
// territory; null when no territory qualifies. Leaves every saved field as it found it.
tagTer* SearchWorldForResource(int pNum, int reason, int searchOcean);

// The turn of a LAND_EXPAND_TF or SEA_EXPAND_TF: gather a colonist and escort, walk them to the
// destination and found a settlement or platform there, then disband.
void ColonizeTerritory(TASK_FORCE* tf);
// The turn of a LAND_DEFEND_TF or SEA_DEFEND_TF: keep enough units on the destination, patrolling.
void DefendTerritory(TASK_FORCE* tf);

// Not called by the game itself.
// Sends tf to a territory drawn from the machine-local generator.
void Explore(TASK_FORCE* tf);
// The enemy's defence plus ground strength in t; 0 for null.
int TerritoryStrength(tagTer* t);
// 1 when t belongs to region rNum or borders it; 0 for rNum -1 or null.
int TerritoryBordersRegion(tagTer* t, int rNum);
// Keeps tf's enemy while it is a seat in the game that tf's owner is at war with; otherwise
// takes the enemy the persona picks. The enemy kept.
int ValidateEnemy(TASK_FORCE* tf);
