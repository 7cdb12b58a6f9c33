#include "ai/job_queue.h"

#include <cstdio>

#include "ai/ai_services.h"
#include "engine/economy/production.h"
#include "engine/state/building_types.h"
#include "engine/state/packed_arrays.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production_queue.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

bool SeatInRange(int p) { return p >= 0 && p < NUM_SEATS; }

// Walks seat p's list front to back. A list never holds more records than the pool, so a walk
// that goes on longer has met a loop and stops.
template <typename Visit>
void ForEachJob(int p, Visit visit) {
  if (!SeatInRange(p)) return;
  tagJob* job = ResolveJob(jobQueue[p].nextJob);
  for (int steps = 0; job != nullptr && steps < JOB_POOL_SIZE; ++steps) {
    tagJob* next = ResolveJob(job->nextJob);  // taken first: visit may free the job
    if (!visit(job)) return;
    job = next;
  }
}

void BlockJob(int, tagJob* job) { job->blocked = 1; }

JobServiceRoutine jobService[TOTAL_JOB_TYPES] = {
    nullptr,                   // NULL_JOB
    nullptr,                   // HEAD_JOB
    ServiceCreateBldgJob,      // CREATE_BLDG
    ServiceBuildBldgJob,       // BUILD_BLDG
    ServiceTaskforceJob,       // FILL_TASKFORCE
    ServiceCreateUnitJob,      // CREATE_UNIT
    ServiceBuildUnitJob,       // BUILD_UNIT
    ServiceLearnTechJob,       // LEARN_TECH
    ServiceGetMaterialJob,     // GET_MATERIAL
    ServiceMaintainMoraleJob,  // MAINTAIN_MORALE
    ServicePopulationJob,      // GROW_POPULATION
    ServiceHealPlagueJob,      // HEAL_PLAGUE
    ServiceStockpileJob,       // STOCKPILE
    ServiceMaintainUnitJob,    // MAINTAIN_UNIT
};

JobServiceRoutine ServiceOf(int kind) {
  return kind >= 0 && kind < TOTAL_JOB_TYPES ? jobService[kind] : nullptr;
}

// The default priority of the seat's minister; 0 for a minister out of range.
int MinisterPriority(int p, int minister) {
  if (!SeatInRange(p) || minister < 0 || minister >= TOTAL_MINISTERS) return 0;
  return player[p].ai.minister[minister].priority;
}

tagJob Probe(int kind, MINISTERS minister, int priority) {
  tagJob probe{};
  probe.jobType = kind;
  probe.minister = minister;
  probe.priority = priority;
  return probe;
}

// The rule every spawn follows: an equal job takes the request (with override, at the larger
// priority); otherwise a copy of the probe goes to the front of the list.
tagJob* Spawn(int p, const tagJob& probe, int override) {
  if (!SeatInRange(p)) return nullptr;
  if (tagJob* found = FindJob(p, &probe)) {
    if (override != 0 && probe.priority > found->priority) found->priority = probe.priority;
    return found;
  }
  tagJob* job = NewJob();
  if (job == nullptr) return nullptr;
  *job = probe;
  AddJobA(p, job);
  return job;
}

}  // namespace

// --- service placeholders -------------------------------------------------------------------

void ServiceCreateBldgJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceBuildBldgJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceTaskforceJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceCreateUnitJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceBuildUnitJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceLearnTechJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceGetMaterialJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceMaintainMoraleJob(int p, tagJob* job) { BlockJob(p, job); }
void ServicePopulationJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceHealPlagueJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceStockpileJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceMaintainUnitJob(int p, tagJob* job) { BlockJob(p, job); }

JobServiceRoutine ReplaceJobService(int kind, JobServiceRoutine routine) {
  if (kind < 0 || kind >= TOTAL_JOB_TYPES) return nullptr;
  JobServiceRoutine old = jobService[kind];
  jobService[kind] = routine;
  return old;
}

// --- list operations ------------------------------------------------------------------------

int AddJobA(int p, tagJob* job) {
  if (job == nullptr || !SeatInRange(p)) return 0;
  const JobRef self = JobRefOf(job);
  if (self.value == 0 || self.value <= static_cast<uint32_t>(NUM_SEATS)) return 0;
  tagJob& head = jobQueue[p];
  if (tagJob* first = ResolveJob(head.nextJob)) first->prevJob = self;
  job->nextJob = head.nextJob;
  job->prevJob = JobRefOf(&head);
  head.nextJob = self;
  return 1;
}

int RemoveJob(tagJob* job) {
  if (job == nullptr) return 0;
  const JobRef self = JobRefOf(job);
  // Head nodes stay; a record outside the pool is not ours to unlink.
  if (self.value <= static_cast<uint32_t>(NUM_SEATS)) return 0;
  tagJob* prev = ResolveJob(job->prevJob);
  tagJob* next = ResolveJob(job->nextJob);
  if (prev != nullptr && prev->nextJob.value == self.value) prev->nextJob = job->nextJob;
  if (next != nullptr && next->prevJob.value == self.value) next->prevJob = job->prevJob;
  FreeJob(job);
  return 1;
}

int MatchFields(const tagJob* job1, const tagJob* job2) {
  if (job1 == nullptr || job2 == nullptr) return 0;
  if (job1->jobType != job2->jobType && job1->jobType != -1 && job2->jobType != -1) return 0;
  for (int i = 0; i < 10; ++i) {
    const int32_t a = job1->data[i];
    const int32_t b = job2->data[i];
    if (a != b && a != -1 && b != -1) return 0;
  }
  return 1;
}

tagJob* FindJob(int pNum, const tagJob* job) {
  if (job == nullptr) return nullptr;
  tagJob* found = nullptr;
  ForEachJob(pNum, [&](tagJob* j) {
    if (!MatchFields(j, job)) return true;
    found = j;
    return false;
  });
  return found;
}

void UnblockAllJobs(int p) {
  ForEachJob(p, [](tagJob* j) {
    j->blocked = 0;
    return true;
  });
}

tagJob* GetBestJob(int p) {
  tagJob* best = nullptr;
  ForEachJob(p, [&](tagJob* j) {
    if (j->blocked == 0 && (best == nullptr || j->priority > best->priority)) best = j;
    return true;
  });
  return best;
}

int CountJobs(int p) {
  int n = 0;
  ForEachJob(p, [&](tagJob*) {
    ++n;
    return true;
  });
  return n;
}

void ServiceJob(int p, tagJob* job) {
  if (job == nullptr) return;
  if (JobServiceRoutine routine = ServiceOf(job->jobType)) routine(p, job);
}

void ServiceAllJobs(int p) {
  if (!SeatInRange(p)) return;
  UnblockAllJobs(p);
  const long cap = JOB_SERVICE_BASE_CAP + static_cast<long>(JOB_SERVICES_PER_JOB) * CountJobs(p);
  long services = 0;
  for (tagJob* job = GetBestJob(p); job != nullptr; job = GetBestJob(p)) {
    if (services >= cap) {
      // The pass has run far past anything real progress needs: the rest waits for next turn.
      ForEachJob(p, [](tagJob* j) {
        j->blocked = 1;
        return true;
      });
      break;
    }
    ++services;
    if (ServiceOf(job->jobType) == nullptr) {
      job->blocked = 1;  // a kind nothing services can never progress
    } else {
      ServiceJob(p, job);
    }
    if (job->blocked == 0) {
      job->priority -= 10;
    } else if (job->priority >= URGENT_JOB_PRIORITY) {
      job->priority = MinisterPriority(p, job->minister);
    } else {
      job->priority += 1;
    }
    if (job->done != 0) RemoveJob(job);
  }
  KillExpiredJobs(p);
}

void KillExpiredJobs(int p) {
  ForEachJob(p, [](tagJob* j) {
    if (j->jobType == GET_MATERIAL) RemoveJob(j);
    return true;
  });
}

// --- spawning -------------------------------------------------------------------------------

tagJob* SpawnCreateBldgJob(int p, MINISTERS minister, int priority, int type, int territory,
                           int reason, int override) {
  tagJob probe = Probe(CREATE_BLDG, minister, priority);
  probe.data[0] = type;
  probe.data[1] = territory;
  probe.data[2] = reason;
  return Spawn(p, probe, override);
}

tagJob* SpawnBuildBldgJob(int p, MINISTERS minister, int priority, int territory, int where,
                          int override) {
  tagJob probe = Probe(BUILD_BLDG, minister, priority);
  probe.data[0] = territory;
  probe.data[1] = where;
  return Spawn(p, probe, override);
}

tagJob* SpawnTaskforceJob(int p, MINISTERS minister, int priority, int slot, int override) {
  tagJob probe = Probe(FILL_TASKFORCE, minister, priority);
  probe.data[0] = slot;
  return Spawn(p, probe, override);
}

tagJob* SpawnCreateUnitJob(int p, MINISTERS minister, int priority, int unitType, int destination,
                           int override) {
  tagJob probe = Probe(CREATE_UNIT, minister, priority);
  probe.data[0] = unitType;
  probe.data[1] = destination;
  return Spawn(p, probe, override);
}

tagJob* SpawnBuildUnitJob(int p, MINISTERS minister, int priority, int territory, int unitType,
                          int extra, int override) {
  tagJob probe = Probe(BUILD_UNIT, minister, priority);
  probe.data[0] = territory;
  probe.data[1] = unitType;
  probe.data[2] = extra;
  return Spawn(p, probe, override);
}

tagJob* SpawnLearnTechJob(int p, MINISTERS minister, int priority, int tech, int override) {
  tagJob probe = Probe(LEARN_TECH, minister, priority);
  probe.data[0] = tech;
  return Spawn(p, probe, override);
}

tagJob* SpawnGetMaterialJob(int p, MINISTERS minister, int priority, int material, int amount,
                            int override) {
  if (!SeatInRange(p)) return nullptr;
  tagJob probe = Probe(GET_MATERIAL, minister, priority);
  probe.data[0] = material;
  probe.data[1] = -1;  // any demand for the material
  if (tagJob* found = FindJob(p, &probe)) {
    found->blocked = 0;
    found->data[1] += amount;
    if (override != 0 && priority > found->priority) found->priority = priority;
    return found;
  }
  tagJob* job = NewJob();
  if (job == nullptr) return nullptr;
  probe.data[1] = amount;
  *job = probe;
  AddJobA(p, job);
  return job;
}

tagJob* SpawnMaintainMoraleJob(int p, MINISTERS minister, int priority, int territory,
                               int override) {
  tagJob probe = Probe(MAINTAIN_MORALE, minister, priority);
  probe.data[0] = territory;
  return Spawn(p, probe, override);
}

tagJob* SpawnPopulationJob(int p, MINISTERS minister, int priority, int territory, int override) {
  tagJob probe = Probe(GROW_POPULATION, minister, priority);
  probe.data[0] = territory;
  return Spawn(p, probe, override);
}

tagJob* SpawnHealPlagueJob(int p, MINISTERS minister, int priority, int territory, int override) {
  tagJob probe = Probe(HEAL_PLAGUE, minister, priority);
  probe.data[0] = territory;
  return Spawn(p, probe, override);
}

tagJob* SpawnStockpileJob(int p, MINISTERS minister, int priority, int material, int override) {
  tagJob probe = Probe(STOCKPILE, minister, priority);
  probe.data[0] = material;
  return Spawn(p, probe, override);
}

tagJob* SpawnMaintainUnitJob(int p, MINISTERS minister, int priority, int armyID, int override) {
  tagJob probe = Probe(MAINTAIN_UNIT, minister, priority);
  probe.data[0] = armyID;
  return Spawn(p, probe, override);
}

// --- the per-turn maintenance jobs ----------------------------------------------------------

namespace {

// The seat's territories in ascending number, the order of its ring.
template <typename Visit>
void ForEachOwnTerritory(int p, Visit visit) {
  for (int n = 1; n <= MAX_TERRITORY_NUMBER; ++n) {
    const int owner = territory[n].owner;
    if (owner == p) visit(&territory[n]);
  }
}

}  // namespace

void SpawnMaintainanceJobs(int p) {
  if (!SeatInRange(p)) return;
  const int war = MinisterPriority(p, WAR_MIN);
  for (int slot = 0; slot < TASK_FORCES_PER_SEAT; ++slot) {
    const int32_t goal = taskForce[p][slot].goal;
    if (goal != 0) SpawnTaskforceJob(p, WAR_MIN, war, slot, 0);
  }
  for (const tagArmy& a : armies) {
    const int type = a.type;
    const int owner = a.owner;
    if (type != 0 && owner == p) SpawnMaintainUnitJob(p, WAR_MIN, war, a.globalID, 0);
  }
  ForEachOwnTerritory(p, [&](tagTer* t) {
    const int n = t->tNum;
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      const UnitList* queue = GetQueuePointer(t, uq);
      if (queue == nullptr) continue;
      UnitTaskStats entries[MAX_QUEUE_ENTRIES];
      const int count = queue->Entries(entries, MAX_QUEUE_ENTRIES);
      for (int i = 0; i < count; ++i) {
        SpawnBuildUnitJob(p, WAR_MIN, war, n, entries[i].chType, -1, 0);
      }
    }
    const int population = t->population;
    const int maxPop = MaxPop(t);
    const bool housingFull = population == maxPop && maxPop != TerMaxPop(t);
    for (int where = 0; where < SETTLEMENT_TILES; ++where) {
      tagBuilding* b = BuildingAt(t, where);
      if (b == nullptr) continue;
      // A building's minister is saved with it; one out of range is the labour minister's.
      int minister = b->minister;
      if (minister < 0 || minister >= TOTAL_MINISTERS) minister = LABOR_MIN;
      tagJob* job = SpawnBuildBldgJob(p, static_cast<MINISTERS>(minister),
                                      MinisterPriority(p, minister), n, b->position, 0);
      if (job == nullptr) continue;
      const int cls = b->buildingClass;
      const bool upgrade = GetTask(b, UPGRADE) >= 0 && cls != CLASS_HOUSING && cls != CLASS_CULTURE;
      if (upgrade || (housingFull && cls == CLASS_HOUSING)) job->priority = 100000;
    }
  });
}

// --- helpers of the service routines --------------------------------------------------------

tagBuilding* FindLaborSlot(tagTer* t, BUILDING_TASKS taskType) {
  if (t == nullptr) return nullptr;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    tagBuilding* b = BuildingAt(t, where);
    if (b != nullptr && TotalLabor(b) < MaxLabor(b) && GetTask(b, taskType) >= 0) return b;
  }
  return nullptr;
}

int NeedBuilding(int p, BUILDING_TASKS taskType, tagTer* preferedT) {
  if (preferedT != nullptr) return FindLaborSlot(preferedT, taskType) == nullptr ? 1 : 0;
  bool found = false;
  ForEachOwnTerritory(p, [&](tagTer* t) {
    if (!found && FindLaborSlot(t, taskType) != nullptr) found = true;
  });
  return found ? 0 : 1;
}

int CountTerrProduction(tagTer* t, BUILDING_TASKS taskType, int potential) {
  if (t == nullptr) return 0;
  const int owner = t->owner;
  if (!SeatInRange(owner)) return 0;
  int sum = 0;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    tagBuilding* b = BuildingAt(t, where);
    const int slot = GetTask(b, taskType);
    if (slot < 0) continue;
    const int workers = potential != 0 ? MaxLabor(b) : PACKED_GET(b->laborEachTask, slot);
    sum += PartialProduction(&player[owner], t, where, slot, workers);
  }
  return sum;
}

int CountEmpireProduction(int p, BUILDING_TASKS taskType, int potential) {
  int sum = 0;
  ForEachOwnTerritory(p, [&](tagTer* t) { sum += CountTerrProduction(t, taskType, potential); });
  return sum;
}
