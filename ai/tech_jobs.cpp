#include "ai/tech_jobs.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "ai/economy_ministers.h"
#include "ai/job_queue.h"
#include "ai/material_jobs.h"
#include "commands/world_commands.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

namespace {

// Credits a labour request may spend on bringing people in from another territory when no idle
// worker can be moved.
constexpr int IMPORT_BUDGET = 10000;
// Morale the culture modifier adds at most.
constexpr int MAX_CULTURE_MORALE = 25;

bool IsTechnology(int tech) { return tech > NO_TECH && tech < TOTAL_TECHNOLOGIES; }

bool Knows(int p, int tech) { return ((technology[tech].whoKnows >> p) & 1) != 0; }

void Done(tagJob* job) { job->done = 1; }

// Workers on task (in t, or anywhere for null): first those who can be moved without cost, then
// people brought in. true when any were placed.
bool PutLabourOn(int p, tagTer* t, BUILDING_TASKS task, int required, int maxLabor) {
  return AssignTaskLaborOrImport(p, t, task, required, maxLabor, IMPORT_BUDGET) > 0;
}

// The territory a job names while p holds it with people in it; null otherwise.
tagTer* OwnPopulatedTerritory(int p, int tNum) {
  tagTer* t = ResolveTerritory(TerRefFromNumber(tNum));
  if (t == nullptr || t->owner != p || t->population <= 0) return nullptr;
  return t;
}

// The morale of t and the culture part of it. The modifiers are the screens' copy of the last
// evaluation, so they are put back as they were.
void MoraleOf(const tagTer* t, int* morale, int* culture) {
  int shown[MORALE_MODIFIER_COUNT];
  std::copy(std::begin(mMods), std::end(mMods), shown);
  *morale = CalcTerritoryMorale(t);
  *culture = mMods[MM_CULTURE];
  std::copy(std::begin(shown), std::end(shown), mMods);
}

// The building job of a territory job: its type in t with the job's minister and priority.
void AskForBuilding(int p, const tagJob* job, int type, const tagTer* t, BUILDING_TASKS reason) {
  SpawnCreateBldgJob(p, static_cast<MINISTERS>(job->minister), job->priority, type,
                     TerRefNumber(TerRefOf(t)), reason, 1);
}

void AskForTech(int p, const tagJob* job, int tech, int override) {
  SpawnLearnTechJob(p, static_cast<MINISTERS>(job->minister), job->priority, tech, override);
}

struct TechNeed {
  int tech;
  int override;  // of the LEARN_TECH request
};
struct BuildingNeed {
  int buildingClass;  // any building of the class will do
  int type;           // the type to ask for
};

// The last steps of a territory job: people on the task; failing that, the technology the task's
// building needs, or the building itself. The job waits for whatever it asked for.
void StaffOrBuild(int p, tagJob* job, tagTer* t, BUILDING_TASKS task, TechNeed tech,
                  BuildingNeed need) {
  if (PutLabourOn(p, t, task, 1, 1)) return;
  if (!Knows(p, tech.tech)) {
    AskForTech(p, job, tech.tech, tech.override);
  } else if (FindBuilding(t, need.buildingClass, 0) < 0) {
    AskForBuilding(p, job, need.type, t, task);
  }
  BlockJob(p, job);
}

bool SeatInRange(int p) { return p >= 0 && p < NUM_SEATS; }

}  // namespace

int FinishTechNextTurn(int pNum) {
  if (!SeatInRange(pNum)) return 0;
  const int project = player[pNum].curTechProject;
  if (!IsTechnology(project)) return 0;
  const TECH& tech = technology[project];
  const int64_t total = int64_t{PACKED_GET(tech.amountInvested, pNum)} +
                        CountEmpireProduction(pNum, RESEARCH_TECH, 0);
  // Research completes once the investment reaches the cost.
  return total >= GetTechCost(&player[pNum], &tech) ? 1 : 0;
}

void ServiceLearnTechJob(int p, tagJob* job) {
  if (job == nullptr) return;
  const int tech = job->data[0];
  if (!SeatInRange(p) || !IsTechnology(tech) || Knows(p, tech)) {
    Done(job);
    return;
  }
  const int project = player[p].curTechProject;
  if (IsTechnology(project) && !Knows(p, project)) {
    if (project != tech || FinishTechNextTurn(p) != 0) {
      BlockJob(p, job);
      return;
    }
    if (PutLabourOn(p, nullptr, RESEARCH_TECH, 10000, 1)) return;
    if (NeedBuilding(p, RESEARCH_TECH, nullptr) != 0) {
      SpawnCreateBldgJob(p, TECH_MIN, job->priority, RESEARCH1, -1, RESEARCH_TECH, 1);
      Done(job);
      return;
    }
    BlockJob(p, job);
    return;
  }
  const int legal = GetFirstLegalTech(p, static_cast<TECHNOLOGY_LIST>(tech));
  if (legal == tech) {
    // A refused command leaves the project unset: waiting beats asking again in this pass.
    if (SendSetResearch(p, tech) == 0 || player[p].curTechProject != tech) BlockJob(p, job);
    return;
  }
  if (IsTechnology(legal)) {
    AskForTech(p, job, legal, 1);
    BlockJob(p, job);
    return;
  }
  Done(job);
}

void ServicePopulationJob(int p, tagJob* job) {
  if (job == nullptr) return;
  tagTer* t = OwnPopulatedTerritory(p, job->data[0]);
  if (t == nullptr || MaxPop(t) <= t->population + CountTerrProduction(t, CLONE, 0)) {
    Done(job);
    return;
  }
  StaffOrBuild(p, job, t, CLONE, {CLONING, 1}, {CLASS_CLONING, CLONING_CENTER});
}

void ServiceMaintainMoraleJob(int p, tagJob* job) {
  if (job == nullptr) return;
  tagTer* t = OwnPopulatedTerritory(p, job->data[0]);
  int morale = 100;
  int culture = MAX_CULTURE_MORALE;
  if (t != nullptr) MoraleOf(t, &morale, &culture);
  if (t == nullptr || morale >= 100 || culture >= MAX_CULTURE_MORALE) {
    Done(job);
    return;
  }
  if (PutLabourOn(p, t, CULTURE_PEOPLE, 1, 1)) return;
  if (NeedBuilding(p, CULTURE_PEOPLE, t) != 0 && CountBuildings(t, CLASS_CULTURE) < 2) {
    AskForBuilding(p, job, CULTURE1, t, CULTURE_PEOPLE);
  }
  BlockJob(p, job);
}

void ServiceHealPlagueJob(int p, tagJob* job) {
  if (job == nullptr) return;
  tagTer* t = OwnPopulatedTerritory(p, job->data[0]);
  if (t == nullptr || CountTerrProduction(t, HEAL_MILITIA, 0) != 0) {
    Done(job);
    return;
  }
  StaffOrBuild(p, job, t, HEAL_MILITIA, {ADVANCED_MEDICINE, 0}, {CLASS_HOSPITAL, HOSPITAL});
}
