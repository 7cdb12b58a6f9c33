#include "ai/war_ministers.h"

#include <algorithm>

#include "ai/computer_player.h"
#include "ai/settle_forces.h"
#include "ai/task_forces.h"
#include "engine/state/ai_records.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"

const TECHNOLOGY_LIST defenseTechPreference[] = {NO_TECH};
const TECHNOLOGY_LIST warTechPreference[] = {NO_TECH};

void GetDefenseMinisterJobs(int) {}

void GetWarMinisterJobs(int) {}

void RequestTech(int, MINISTERS, const TECHNOLOGY_LIST*) {}
int BestFort(int, tagTer*) { return 0; }
int NeedsFlak(tagTer*) { return 0; }
int BestSeaManip(int, tagTer*) { return 0; }
int IsObsoleteFort(int, int) { return 0; }
tagTer* GetTarget(int, int, int) { return nullptr; }
int CanHuntByLand(int) { return 0; }
int CanHuntBySea(int) { return 0; }
void CreateAttackForces(int) {}
void CreateShrineForces(int) {}
void DefendTerritories(int) {}
void DefendHarbor(int, tagTer*) {}
void QueueSeaManip(int) {}
void DestroyObsoleteJobs(int) {}
int CountJobs(const tagTer*) { return 0; }
void QueueWarBuildings(int) {}

int GetParanoid(int p, tagTer* t) {
  if (t == nullptr || p < 0 || p >= NUM_SEATS) return 0;
  // A style outside the three known ones counts as the nearest of them.
  const int style = std::clamp<int>(defenseStyle[p], MINIMAL_DEFENSE, PARANOID_DEFENSE);
  int wanted = style - MINIMAL_DEFENSE + 1;
  const int forts = PACKED_GET(t->ai.nBuildings, CLASS_FORT);
  wanted = std::max(wanted, forts);
  const int enemyMax = t->ai.eMaxTotalStr;
  const int own = t->ai.fTotalStr;
  if (enemyMax > own) ++wanted;
  return wanted;
}

void RequestTerritory(int p, int priority, int reason) {
  if (p < 0 || p >= NUM_SEATS) return;
  for (const int goal : {LAND_EXPAND_TF, SEA_EXPAND_TF}) {
    if (FindTaskForce(p, goal) != nullptr) continue;
    tagTer* t = SearchWorldForResource(p, reason, goal == SEA_EXPAND_TF ? 1 : 0);
    if (t == nullptr) continue;
    // The reason chose the territory; the force keeps the reason creation gives it.
    CreateTaskForce(p, -1, -1, t, goal, priority);
  }
}
