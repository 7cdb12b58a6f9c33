#include "ai/building_jobs.h"

#include "ai/job_queue.h"

const int32_t task2goal[TOTAL_TASKS] = {};
const int32_t northDef[SETTLEMENT_TILES] = {};
const int32_t southDef[SETTLEMENT_TILES] = {};
const int32_t eastDef[SETTLEMENT_TILES] = {};
const int32_t westDef[SETTLEMENT_TILES] = {};

void MinistersClaimBuildings(int p) {}

// Not built yet: a building job that cannot progress waits.
void ServiceCreateBldgJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceBuildBldgJob(int p, tagJob* job) { BlockJob(p, job); }
void ReplaceFortJob(int p, tagJob* job) { BlockJob(p, job); }
int GetBestReplacement(int p, tagTer* t, int type) { return type; }
int GetBestTech(int p, tagTer* t, int type) { return 0; }
tagTer* FindBestBuildingTerritory(int p, int type, int tNum, int reason) { return nullptr; }
tagBuilding* StartAIBuilding(int p, tagTer* t, int type, int reason) { return nullptr; }
int FindBestTile(tagTer* t, int type, int reason, int* spot, int* bestSpotValue) {
  if (spot != nullptr) *spot = -1;
  if (bestSpotValue != nullptr) *bestSpotValue = 0;
  return NO_SITE_SCORE;
}
tagBuilding* FindIncompleteBuilding(tagTer* t, int bClass) { return nullptr; }
tagBuilding* FindIncompleteBuildingInEmpire(int bClass) { return nullptr; }
void CalcDefGrid(tagTer* t, int* defenseBonus) {
  for (int i = 0; i < SETTLEMENT_TILES; ++i) defenseBonus[i] = 0;
}
int CalcDefFronts(tagTer* t, int p) { return 0; }
int EnemyFront(tagTer* t, int p) { return 0; }
