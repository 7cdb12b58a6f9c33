// Computer players' building jobs: CREATE_BLDG finds a territory and a tile for a new building,
// gets its technology and materials and starts it; BUILD_BLDG staffs one building while it is
// built or upgraded, learns the technology of its next level and replaces obsolete forts. Also
// the scoring of building sites with the defence grid it uses, and the ministers' claims on
// buildings. The service routines ServiceCreateBldgJob and ServiceBuildBldgJob are declared with
// the scheduler (ai/job_queue.h).
#pragma once
#include <cstdint>

#include "engine/economy/labour.h"
#include "engine/state/game_limits.h"

struct tagTer;
struct tagBuilding;
struct tagJob;

// Score of a tile that cannot or should not take the building.
inline constexpr int NO_SITE_SCORE = -1000000;

// The reason for land (WHY_GOAL) that a building's task stands for, by BUILDING_TASKS.
extern const int32_t task2goal[TOTAL_TASKS];

// Defence value of each settlement tile (row x 6 + column, row 0 at the top) against an attack
// from the north, south, east and west.
extern const int32_t northDef[SETTLEMENT_TILES];
extern const int32_t southDef[SETTLEMENT_TILES];
extern const int32_t eastDef[SETTLEMENT_TILES];
extern const int32_t westDef[SETTLEMENT_TILES];

// A BUILD_BLDG job's fort that cannot be upgraded: learns the technology of a better fort, or
// demolishes it and starts the better one on the same tile.
void ReplaceFortJob(int p, tagJob* job);
// The fort type that should stand in place of a fort of this type in t (the same when none).
int GetBestReplacement(int p, tagTer* t, int type);
// The technology p should learn for a better fort than this type in t; 0 when there is none.
int GetBestTech(int p, tagTer* t, int type);

// The territory for a new building: with tNum -1 the best-scoring populated territory of the
// ring; else territory tNum when p owns it, it has people and the type has a site there.
tagTer* FindBestBuildingTerritory(int p, int type, int tNum, int reason);
// Starts a building of the type on the best tile of t (of the ring when t is null) through the
// command layer; the new building, or null.
tagBuilding* StartAIBuilding(int p, tagTer* t, int type, int reason);
// The score of t's best tile for the type; writes the tile (-1 if none) and its yield value.
// NO_SITE_SCORE when t has no tile worth taking.
int FindBestTile(tagTer* t, int type, int reason, int* spot, int* bestSpotValue);

// The first building of t (by tile) of the class still under construction; null if none.
tagBuilding* FindIncompleteBuilding(tagTer* t, int bClass);
// The same over the territories of the ring.
tagBuilding* FindIncompleteBuildingInEmpire(int bClass);

// How a building job that finds no territory for its building asks the war minister for land
// (RequestTerritory). Puts routine in its place and gives back the one it replaced; for tests
// that record the requests.
using LandRequestRoutine = void (*)(int p, int priority, int reason);
LandRequestRoutine ReplaceLandRequest(LandRequestRoutine routine);

// Gives every unclaimed building of p's territories to the minister of its class.
void MinistersClaimBuildings(int p);

// Fills defenseBonus[36] with each tile's defence value against t's enemy fronts.
void CalcDefGrid(tagTer* t, int* defenseBonus);
// The sides (1 north, 2 east, 4 south, 8 west) from which enemies of p can reach t; 0 for p -1.
int CalcDefFronts(tagTer* t, int p);
// 1 when t is held by someone neither p nor p's military ally, or is empty land leading to such
// a territory.
int EnemyFront(tagTer* t, int p);
