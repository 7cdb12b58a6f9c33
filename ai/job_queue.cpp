#include "ai/job_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_services.h"
#include "ai/material_jobs.h"
#include "engine/economy/building_tables.h"
#include "engine/game/campaign.h"
#include "engine/game/debug_aids.h"
#include "engine/economy/production.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/unit_tables.h"
#include "engine/state/building_types.h"
#include "engine/state/packed_arrays.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production_queue.h"
#include "engine/game/campaign.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "platform/state_reset.h"

int32_t jobPassCapHits = 0;
JobListCheck jobListCheck;

namespace {

bool SeatInRange(int p) { return p >= 0 && p < NUM_SEATS; }

// A job's data may come from a saved game and be as large as the file says: sums with it stop at
// the ends of the range instead of wrapping.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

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

// --- the order of a pass ---------------------------------------------------------------------

// While ServiceAllJobs runs for a seat, the seat's unblocked jobs are kept in the order
// GetBestJob answers them: greatest priority first, nearest the front of the list on ties. A
// job's place in the list is its ordinal: counted from the front as the pass begins, and below
// every other for a job put at the front later. Every write of a job's priority or blocked flag,
// and every job put in or taken out of the list, goes through this file and tells the order
// (PassNote, PassJoin, PassLeave); a record freed and taken again is told apart by its generation.
// The order is a heap of entries; a job's entry stands only while its stamp is the job's last,
// and stale entries are dropped as they come to the top.
struct PassKey {
  int32_t priority;
  int32_t index;
  int64_t ordinal;
  uint32_t stamp;
};
// The heap's comparison: true when a is serviced after b.
bool ServicedAfter(const PassKey& a, const PassKey& b) {
  if (a.priority != b.priority) return a.priority < b.priority;
  return a.ordinal > b.ordinal;
}
struct PassRecord {
  bool member = false;  // in the kept seat's list
  bool queued = false;  // unblocked, with an entry of this stamp in the heap
  uint32_t generation = 0;
  uint32_t stamp = 0;
  int32_t priority = 0;
  int64_t ordinal = 0;
  int32_t kind = 0;  // the job's kind when it joined
};
// A job of one kind in the kept list: its ordinal and record. An entry stands while the record
// still holds the job it was made for, at that ordinal.
using KindEntry = std::pair<int64_t, int32_t>;
struct PassOrder {
  int seat = -1;  // -1: no pass is kept
  int64_t front = 0;
  std::vector<PassKey> heap;
  std::vector<int32_t> members;
  // The jobs of each kind in list order, for FindJob; with a job of a kind outside the table
  // (which a probe of any kind matches) every probe walks the list.
  std::vector<std::vector<KindEntry>> byKind = std::vector<std::vector<KindEntry>>(TOTAL_JOB_TYPES);
  int oddKinds = 0;
};
PassOrder passOrder;
PassRecord passRecord[JOB_POOL_SIZE];

// The job's record in the pool, or -1 for a head node or anything outside the pool.
int PoolIndex(const tagJob* job) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(&job_pool_detail::jobPool[0]);
  const uintptr_t at = reinterpret_cast<uintptr_t>(job);
  if (at < first) return -1;
  const uintptr_t i = (at - first) / sizeof(tagJob);
  if (i >= static_cast<uintptr_t>(JOB_POOL_SIZE) || (at - first) % sizeof(tagJob) != 0) return -1;
  return static_cast<int>(i);
}

// Whether record i still holds the job the order met there.
bool Holds(const PassRecord& r, int i) {
  return r.member && job_pool_detail::jobTaken[i] && r.generation == job_pool_detail::jobGeneration[i];
}

// The job's priority or blocked flag may have changed.
void PassNote(const tagJob* job) {
  if (passOrder.seat < 0) return;
  const int i = PoolIndex(job);
  if (i < 0) return;
  PassRecord& r = passRecord[i];
  if (!Holds(r, i)) return;
  const bool ready = job->blocked == 0;
  if (ready == r.queued && (!ready || r.priority == job->priority)) return;  // its entry holds
  ++r.stamp;
  r.queued = ready;
  r.priority = job->priority;
  if (!ready) return;
  passOrder.heap.push_back(PassKey{r.priority, i, r.ordinal, r.stamp});
  std::push_heap(passOrder.heap.begin(), passOrder.heap.end(), ServicedAfter);
}

// job now stands in seat p's list, at the given ordinal.
void PassJoin(int p, const tagJob* job, int64_t ordinal) {
  if (passOrder.seat < 0 || p != passOrder.seat) return;
  const int i = PoolIndex(job);
  if (i < 0 || !job_pool_detail::jobTaken[i]) return;
  PassRecord& r = passRecord[i];
  if (Holds(r, i)) return;  // met twice in a damaged list
  if (!r.member) passOrder.members.push_back(i);
  r.member = true;
  r.queued = false;  // any entry left by an earlier holder of the record is stale
  ++r.stamp;
  r.generation = job_pool_detail::jobGeneration[i];
  r.ordinal = ordinal;
  r.kind = job->jobType;
  if (r.kind >= 0 && r.kind < TOTAL_JOB_TYPES) {
    std::vector<KindEntry>& jobs = passOrder.byKind[static_cast<size_t>(r.kind)];
    const KindEntry entry{ordinal, i};
    jobs.insert(std::upper_bound(jobs.begin(), jobs.end(), entry), entry);
  } else {
    ++passOrder.oddKinds;
  }
  PassNote(job);
}

// job is about to leave the list and the pool.
void PassLeave(const tagJob* job) {
  if (passOrder.seat < 0) return;
  const int i = PoolIndex(job);
  if (i < 0) return;
  PassRecord& r = passRecord[i];
  if (!Holds(r, i)) return;
  r.member = false;
  r.queued = false;
  ++r.stamp;
}

void EndPassOrder() {
  for (int32_t i : passOrder.members) passRecord[i] = PassRecord{};
  passOrder.members.clear();
  passOrder.heap.clear();
  for (std::vector<KindEntry>& jobs : passOrder.byKind) jobs.clear();
  passOrder.oddKinds = 0;
  passOrder.seat = -1;
  passOrder.front = 0;
}

// Keeps seat p's order for the life of one pass; a pass within another keeps none.
class KeptPassOrder {
 public:
  explicit KeptPassOrder(int p) : keeps_(passOrder.seat < 0) {
    if (!keeps_) return;
    passOrder.seat = p;
    tagJob* j = ResolveJob(jobQueue[p].nextJob);
    for (int steps = 0; j != nullptr && steps < JOB_POOL_SIZE; ++steps) {
      PassJoin(p, j, steps);
      j = ResolveJob(j->nextJob);
    }
  }
  ~KeptPassOrder() {
    if (keeps_) EndPassOrder();
  }
  KeptPassOrder(const KeptPassOrder&) = delete;
  KeptPassOrder& operator=(const KeptPassOrder&) = delete;

 private:
  bool keeps_;
};

// The first job of the kept order that still stands. Stale entries are dropped on the way, and
// so are records freed behind the order's back (a whole list returned to the pool).
tagJob* KeptBestJob() {
  std::vector<PassKey>& heap = passOrder.heap;
  while (!heap.empty()) {
    const PassKey& top = heap.front();
    const PassRecord& r = passRecord[top.index];
    if (r.queued && r.stamp == top.stamp && Holds(r, top.index)) {
      return &job_pool_detail::jobPool[top.index];
    }
    std::pop_heap(heap.begin(), heap.end(), ServicedAfter);
    heap.pop_back();
  }
  return nullptr;
}

tagJob* FreshBestJob(int p) {
  // The walk of ForEachJob, written out.
  tagJob* best = nullptr;
  int32_t bestPriority = 0;
  tagJob* j = ResolveJob(jobQueue[p].nextJob);
  for (int steps = 0; j != nullptr && steps < JOB_POOL_SIZE; ++steps) {
    if (j->blocked == 0 && (best == nullptr || j->priority > bestPriority)) {
      best = j;
      bestPriority = j->priority;
    }
    j = ResolveJob(j->nextJob);
  }
  return best;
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
tagJob* Spawn(int p, const tagJob& probe, int override);

// A copy of the probe at the front of seat p's list; nullptr when the pool is full.
tagJob* Insert(int p, const tagJob& probe) {
  tagJob* job = NewJob();
  if (job == nullptr) return nullptr;
  *job = probe;
  AddJobA(p, job);
  return job;
}

// A request of the kind with its data entries in order; the entries not given are 0.
tagJob* SpawnOf(int p, int kind, MINISTERS minister, int priority,
                std::initializer_list<int> data, int override) {
  tagJob probe = Probe(kind, minister, priority);
  int i = 0;
  for (int value : data) probe.data[i++] = value;
  return Spawn(p, probe, override);
}

tagJob* Spawn(int p, const tagJob& probe, int override) {
  if (!SeatInRange(p)) return nullptr;
  if (tagJob* found = FindJob(p, &probe)) {
    if (override != 0 && probe.priority > found->priority) {
      found->priority = probe.priority;
      PassNote(found);
    }
    return found;
  }
  return Insert(p, probe);
}

}  // namespace

void BlockJob(int, tagJob* job) {
  if (job == nullptr) return;
  job->blocked = 1;
  PassNote(job);
}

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
  if (passOrder.seat == p) PassJoin(p, job, --passOrder.front);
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
  PassLeave(job);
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

namespace {

// MatchFields's test of the data entries.
bool DataMatch(const tagJob& a, const tagJob& b) {
  for (int i = 0; i < 10; ++i) {
    if (a.data[i] != b.data[i] && a.data[i] != -1 && b.data[i] != -1) return false;
  }
  return true;
}

}  // namespace

namespace {

// FindJob for the seat whose pass is kept: the first job of the probe's kind, in list order, whose
// data match. Only a kind of -1 matches across kinds, and the caller has ruled that out.
tagJob* KeptFindJob(const tagJob& probe) {
  for (const auto& [ordinal, i] : passOrder.byKind[static_cast<size_t>(probe.jobType)]) {
    const PassRecord& r = passRecord[i];
    if (!Holds(r, i) || r.ordinal != ordinal || r.kind != probe.jobType) continue;
    tagJob* j = &job_pool_detail::jobPool[i];
    if (DataMatch(*j, probe)) return j;
  }
  return nullptr;
}

tagJob* FreshFindJob(int pNum, const tagJob* job);

}  // namespace

tagJob* FindJob(int pNum, const tagJob* job) {
  if (job == nullptr || !SeatInRange(pNum)) return nullptr;
  if (passOrder.seat == pNum && passOrder.oddKinds == 0 && job->jobType >= 0 &&
      job->jobType < TOTAL_JOB_TYPES) {
    tagJob* kept = KeptFindJob(*job);
    ++jobListCheck.kept;
    if (jobListCheck.check && kept != FreshFindJob(pNum, job)) ++jobListCheck.differed;
    return kept;
  }
  return FreshFindJob(pNum, job);
}

namespace {

tagJob* FreshFindJob(int pNum, const tagJob* job) {
  // The walk of ForEachJob, written out: every spawn asks this first.
  const int kind = job->jobType;
  tagJob* j = ResolveJob(jobQueue[pNum].nextJob);
  for (int steps = 0; j != nullptr && steps < JOB_POOL_SIZE; ++steps) {
    // Most jobs of a list are of other kinds: those are passed over before the field match.
    if ((j->jobType == kind || j->jobType == -1 || kind == -1) && DataMatch(*j, *job)) return j;
    j = ResolveJob(j->nextJob);
  }
  return nullptr;
}

}  // namespace

void UnblockAllJobs(int p) {
  ForEachJob(p, [](tagJob* j) {
    j->blocked = 0;
    PassNote(j);
    return true;
  });
}

tagJob* GetBestJob(int p) {
  if (!SeatInRange(p)) return nullptr;
  if (passOrder.seat != p) return FreshBestJob(p);
  tagJob* kept = KeptBestJob();
  ++jobListCheck.kept;
  if (jobListCheck.check && kept != FreshBestJob(p)) ++jobListCheck.differed;
  return kept;
}

int CountJobs(int p) {
  int n = 0;
  ForEachJob(p, [&](tagJob*) {
    ++n;
    return true;
  });
  return n;
}

void RemoveAllJobs(int p) {
  if (!SeatInRange(p)) return;
  ForEachJob(p, [](tagJob* j) {
    PassLeave(j);
    FreeJob(j);
    return true;
  });
  tagJob& head = jobQueue[p];
  head = tagJob{};
  head.jobType = HEAD_JOB;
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
  const KeptPassOrder order(p);
  for (tagJob* job = GetBestJob(p); job != nullptr; job = GetBestJob(p)) {
    if (services >= cap) {
      ++jobPassCapHits;
      // The pass has run far past anything real progress needs: the rest waits for next turn.
      ForEachJob(p, [](tagJob* j) {
        j->blocked = 1;
        PassNote(j);
        return true;
      });
      break;
    }
    ++services;
    if (ServiceOf(job->jobType) == nullptr) {
      job->blocked = 1;  // a kind nothing services can never progress
      PassNote(job);
    } else {
      // A routine finishes its job through done; one that freed it leaves nothing to age, even
      // when a request it made afterwards has been given the same record.
      const uint32_t generation = JobGeneration(job);
      ServiceJob(p, job);
      if (JobRefOf(job).value == 0 || JobGeneration(job) != generation) continue;
    }
    if (job->blocked == 0) {
      job->priority = SaturatingAdd(job->priority, -10);
    } else if (job->priority >= URGENT_JOB_PRIORITY) {
      job->priority = MinisterPriority(p, job->minister);
    } else {
      job->priority += 1;
    }
    PassNote(job);  // the service's own writes to the job, and its new age
    if (job->done != 0) RemoveJob(job);
  }
  KillExpiredJobs(p);
}

KESTRANE_STATE_RESET(kResetState, [] {
  EndPassOrder();
  jobListCheck = JobListCheck{};
});

void KillExpiredJobs(int p) {
  ForEachJob(p, [](tagJob* j) {
    if (j->jobType == GET_MATERIAL) RemoveJob(j);
    return true;
  });
}

// --- spawning -------------------------------------------------------------------------------

tagJob* SpawnCreateBldgJob(int p, MINISTERS minister, int priority, int type, int territory,
                           int reason, int override) {
  // A campaign without air units asks for none of their buildings either.
  if (IsAirBuildingExcluded(type)) return nullptr;
  return SpawnOf(p, CREATE_BLDG, minister, priority, {type, territory, reason}, override);
}

tagJob* SpawnBuildBldgJob(int p, MINISTERS minister, int priority, int territory, int where,
                          int override) {
  return SpawnOf(p, BUILD_BLDG, minister, priority, {territory, where}, override);
}

tagJob* SpawnTaskforceJob(int p, MINISTERS minister, int priority, int slot, int override) {
  return SpawnOf(p, FILL_TASKFORCE, minister, priority, {slot}, override);
}

tagJob* SpawnCreateUnitJob(int p, MINISTERS minister, int priority, int unitType, int destination,
                           int override) {
  // No type (a class nothing is ordered for) and a type the campaign bans ask for nothing.
  if (!IsUnitType(unitType) || IsAirUnitExcluded(unitType)) return nullptr;
  return SpawnOf(p, CREATE_UNIT, minister, priority, {unitType, destination}, override);
}

tagJob* SpawnBuildUnitJob(int p, MINISTERS minister, int priority, int territory, int unitType,
                          int extra, int override) {
  return SpawnOf(p, BUILD_UNIT, minister, priority, {territory, unitType, extra}, override);
}

tagJob* SpawnLearnTechJob(int p, MINISTERS minister, int priority, int tech, int override) {
  // A technology the seat's race may never research would stand in the list for ever.
  if (!SeatInRange(p) || CanResearchTech(static_cast<uint8_t>(player[p].race), tech) == 0) {
    return nullptr;
  }
  return SpawnOf(p, LEARN_TECH, minister, priority, {tech}, override);
}

tagJob* SpawnGetMaterialJob(int p, MINISTERS minister, int priority, int material, int amount,
                            int override) {
  if (!SeatInRange(p)) return nullptr;
  tagJob probe = Probe(GET_MATERIAL, minister, priority);
  probe.data[0] = material;
  probe.data[1] = -1;  // any demand for the material
  if (tagJob* found = FindJob(p, &probe)) {
    found->blocked = 0;
    found->data[1] = SaturatingAdd(found->data[1], amount);
    if (override != 0 && priority > found->priority) found->priority = priority;
    PassNote(found);
    return found;
  }
  probe.data[1] = amount;
  return Insert(p, probe);
}

tagJob* SpawnMaintainMoraleJob(int p, MINISTERS minister, int priority, int territory,
                               int override) {
  return SpawnOf(p, MAINTAIN_MORALE, minister, priority, {territory}, override);
}

tagJob* SpawnPopulationJob(int p, MINISTERS minister, int priority, int territory, int override) {
  return SpawnOf(p, GROW_POPULATION, minister, priority, {territory}, override);
}

tagJob* SpawnHealPlagueJob(int p, MINISTERS minister, int priority, int territory, int override) {
  return SpawnOf(p, HEAL_PLAGUE, minister, priority, {territory}, override);
}

tagJob* SpawnStockpileJob(int p, MINISTERS minister, int priority, int material, int override) {
  return SpawnOf(p, STOCKPILE, minister, priority, {material}, override);
}

tagJob* SpawnMaintainUnitJob(int p, MINISTERS minister, int priority, int armyID, int override) {
  return SpawnOf(p, MAINTAIN_UNIT, minister, priority, {armyID}, override);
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

namespace {

// The building jobs of one seat's list by territory and tile, the first of each in list order:
// the answers FindJob gives a building job's probe, worked out with one walk. They hold while
// nothing but new building jobs at the front changes the list, and only when no job of the list
// could match a probe through a wildcard (a kind of -1, or a building job with a -1 entry); with
// one, usable() is false and each probe walks the list.
class BuildingJobIndex {
 public:
  explicit BuildingJobIndex(int p)
      : first_(static_cast<size_t>(MAX_TERRITORY_NUMBER + 1) * SETTLEMENT_TILES, nullptr) {
    tagJob* j = ResolveJob(jobQueue[p].nextJob);
    for (int steps = 0; j != nullptr && steps < JOB_POOL_SIZE; ++steps) {
      if (j->jobType == -1) usable_ = false;
      if (j->jobType == BUILD_BLDG) {
        bool plain = true;  // no entry past the territory and tile
        for (int i = 0; i < 10; ++i) {
          if (j->data[i] == -1) usable_ = false;
          if (i >= 2 && j->data[i] != 0) plain = false;
        }
        tagJob** slot = Slot(j->data[0], j->data[1]);
        if (plain && slot != nullptr && *slot == nullptr) *slot = j;
      }
      j = ResolveJob(j->nextJob);
    }
  }
  bool usable() const { return usable_; }
  // The place of territory n's tile where; nullptr outside the planet.
  tagJob** Slot(int n, int where) {
    if (n < 0 || n > MAX_TERRITORY_NUMBER || where < 0 || where >= SETTLEMENT_TILES) return nullptr;
    return &first_[static_cast<size_t>(n) * SETTLEMENT_TILES + where];
  }

 private:
  std::vector<tagJob*> first_;
  bool usable_ = true;
};

// SpawnBuildBldgJob without override, answered from the index when it can be.
tagJob* SpawnBuildingJobIndexed(BuildingJobIndex& index, int p, MINISTERS minister, int priority,
                                int n, int where) {
  tagJob** slot = index.usable() ? index.Slot(n, where) : nullptr;
  if (slot == nullptr) return SpawnBuildBldgJob(p, minister, priority, n, where, 0);
  ++jobListCheck.kept;
  if (jobListCheck.check) {
    tagJob probe = Probe(BUILD_BLDG, minister, priority);
    probe.data[0] = n;
    probe.data[1] = where;
    if (FindJob(p, &probe) != *slot) ++jobListCheck.differed;
  }
  if (*slot != nullptr) return *slot;
  tagJob probe = Probe(BUILD_BLDG, minister, priority);
  probe.data[0] = n;
  probe.data[1] = where;
  *slot = Insert(p, probe);
  return *slot;
}

}  // namespace

void SpawnMaintainanceJobs(int p) {
  if (!SeatInRange(p)) return;
  const int war = MinisterPriority(p, WAR_MIN);
  for (int slot = 0; slot < TASK_FORCES_PER_SEAT; ++slot) {
    const int32_t goal = taskForce[p][slot].goal;
    if (goal != 0) SpawnTaskforceJob(p, WAR_MIN, war, slot, 0);
  }
  // By ascending identifier: equal priorities are serviced nearest the front, so the list's order
  // must not depend on where a load or a resend has put the units in their pool.
  int order[ARMY_POOL_SIZE];
  const int units = UsedUnitsByGlobalID(order);
  for (int i = 0; i < units; ++i) {
    const tagArmy& a = armies[order[i]];
    const int owner = a.owner;
    if (owner == p) SpawnMaintainUnitJob(p, WAR_MIN, war, a.globalID, 0);
  }
  // From here on the list only gains unit and building jobs at its front.
  BuildingJobIndex buildingJobs(p);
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
      tagJob* job = SpawnBuildingJobIndexed(buildingJobs, p, static_cast<MINISTERS>(minister),
                                            MinisterPriority(p, minister), n, b->position);
      if (job == nullptr) continue;
      const int cls = b->buildingClass;
      const bool upgrade = GetTask(b, UPGRADE) >= 0 && cls != CLASS_HOUSING && cls != CLASS_CULTURE;
      if (upgrade || (housingFull && cls == CLASS_HOUSING)) {
        job->priority = 100000;
        PassNote(job);
      }
    }
  });
}

// --- helpers of the service routines --------------------------------------------------------

tagBuilding* FindLaborSlot(tagTer* t, BUILDING_TASKS taskType) {
  if (t == nullptr) return nullptr;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    tagBuilding* b = BuildingAt(t, where);
    // The task first: most buildings offer other work, and the room asks the owner's race.
    if (b != nullptr && GetTask(b, taskType) >= 0 && TotalLabor(b) < MaxLabor(b)) return b;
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

// --- debug listing --------------------------------------------------------------------------

namespace {

constexpr const char* kJobTypeNames[TOTAL_JOB_TYPES] = {
    "NULL_JOB",    "HEAD_JOB",        "CREATE_BLDG",     "BUILD_BLDG",  "FILL_TASKFORCE",
    "CREATE_UNIT", "BUILD_UNIT",      "LEARN_TECH",      "GET_MATERIAL", "MAINTAIN_MORALE",
    "GROW_POPULATION", "HEAL_PLAGUE", "STOCKPILE",       "MAINTAIN_UNIT"};
constexpr const char* kMinisterNames[TOTAL_MINISTERS] = {
    "DEFENSE_MIN", "WAR_MIN", "GOVERNMENT_MIN", "ECONOMIC_MIN", "TECH_MIN", "LABOR_MIN"};
constexpr const char* kTaskNames[TOTAL_TASKS] = {
    "NO_TASK",     "DEFEND_ME",    "CONSTRUCTION",  "MINE_IRON",   "MINE_ENDURIUM",
    "RESEARCH_TECH", "BUILD_ELEC", "CULTURE_PEOPLE", "CREATE_ART", "BUILD_STEEL",
    "BUILD_TRIIDIUM", "BUILD_UNITS", "GROW_FOOD",   "MAKE_WOOD",   "TRADE",
    "MAKE_ENERGY", "BUILD_PODS",   "CLONE",         "TRAIN_UNITS", "HEAL_MILITIA",
    "HOUSE_PEOPLE", "UPGRADE"};

std::string Format(const char* format, const char* text) {
  char line[160];
  std::snprintf(line, sizeof line, format, text);
  return line;
}

std::string Format(const char* format, int value) {
  char line[160];
  std::snprintf(line, sizeof line, format, value);
  return line;
}

// Data of a job come from saved games too: every name is looked up only within its table, and a
// value outside it is shown as the number.
std::string Named(const char* const* names, int count, int value) {
  if (value >= 0 && value < count && names[value] != nullptr) return names[value];
  return std::to_string(value);
}

std::string TerritoryName(int n) {
  if (n < 1 || n > MAX_TERRITORY_NUMBER) return std::to_string(n);
  const tagTer& t = territory[n];
  return std::string(t.name, strnlen(t.name, sizeof t.name));
}

std::string BuildingName(int type) {
  return type > 0 && type < TOTAL_BUILDINGS ? buildingStats[type].name : std::to_string(type);
}

std::string UnitName(int type) {
  return type > 0 && type < TOTAL_UNIT_TYPES ? unitStats[type].name : std::to_string(type);
}

std::string TechName(int tech) {
  return tech > 0 && tech < TECHNOLOGY_COUNT && technology[tech].name != nullptr
             ? technology[tech].name
             : std::to_string(tech);
}

std::string MaterialName(int m) { return Named(SZ_RESOURCE_NAMES, TOTAL_MATERIALS, m); }

// The goal of seat p's task force in slot, as a number until the goals have names.
std::string TaskForceGoal(int p, int slot) {
  if (!SeatInRange(p) || slot < 0 || slot >= TASK_FORCES_PER_SEAT) return "None";
  const int32_t goal = taskForce[p][slot].goal;
  return std::to_string(goal);
}

void DataLines(int p, const tagJob& job, std::vector<std::string>& out) {
  const int32_t* d = job.data;
  auto territoryLine = [&](int n) {
    out.push_back(n == -1 ? std::string("Territory: Best")
                          : Format("Territory: %s", TerritoryName(n).c_str()));
  };
  switch (job.jobType) {
    case CREATE_BLDG:
      out.push_back(Format("Building Type: %s", BuildingName(d[0]).c_str()));
      territoryLine(d[1]);
      out.push_back(Format("Reason: %s", Named(kTaskNames, TOTAL_TASKS, d[2]).c_str()));
      break;
    case BUILD_BLDG: {
      territoryLine(d[0]);
      const tagBuilding* b =
          d[0] >= 1 && d[0] <= MAX_TERRITORY_NUMBER ? BuildingAt(&territory[d[0]], d[1]) : nullptr;
      char line[160];
      std::snprintf(line, sizeof line, "Location: %s - %d",
                    b != nullptr ? BuildingName(b->type).c_str() : "None", d[1]);
      out.push_back(line);
      break;
    }
    case FILL_TASKFORCE:
      out.push_back(Format("Taskforce Type: %s", TaskForceGoal(p, d[0]).c_str()));
      break;
    case CREATE_UNIT:
      out.push_back(Format("Unit Type: %s", UnitName(d[0]).c_str()));
      out.push_back(Format("Destination: %s",
                           d[1] == -1 ? "None" : TerritoryName(d[1]).c_str()));
      break;
    case BUILD_UNIT:
      territoryLine(d[0]);
      out.push_back(Format("Unit Type: %s", UnitName(d[1]).c_str()));
      break;
    case LEARN_TECH:
      out.push_back(Format("Technology: %s", TechName(d[0]).c_str()));
      break;
    case GET_MATERIAL:
      out.push_back(Format("Material: %s", MaterialName(d[0]).c_str()));
      out.push_back(Format("Demand: %d", d[1]));
      break;
    case MAINTAIN_MORALE:
    case GROW_POPULATION:
    case HEAL_PLAGUE:
      territoryLine(d[0]);
      break;
    case STOCKPILE:
      out.push_back(Format("Material: %s", MaterialName(d[0]).c_str()));
      break;
    case MAINTAIN_UNIT: {
      std::string unit = "None";
      for (const tagArmy& a : armies) {
        const int type = a.type;
        const int id = a.globalID;
        if (type != 0 && id == d[0]) {
          unit = UnitName(type);
          break;
        }
      }
      out.push_back(Format("Unit: %s", unit.c_str()));
      break;
    }
    default:
      break;
  }
}

}  // namespace

std::string AIJobsTitle(int p) {
  if (!SeatInRange(p)) return {};
  const PLAYER& seat = player[p];
  char line[160];
  std::snprintf(line, sizeof line, "Jobs for player #%d, the %.*s", p,
                static_cast<int>(strnlen(seat.szPlayerName, sizeof seat.szPlayerName)),
                seat.szPlayerName);
  return line;
}

void DumpJobs(int p) {
  ForEachJob(p, [](tagJob* j) {
    DebugMessage(Format("Job Type: %s", Named(kJobTypeNames, TOTAL_JOB_TYPES, j->jobType).c_str()).c_str());
    DebugMessage(Format("    Minister: %s", Named(kMinisterNames, TOTAL_MINISTERS, j->minister).c_str()).c_str());
    DebugMessage(Format("    Priority: %d", j->priority).c_str());
    return true;
  });
}

std::vector<std::string> AIJobLines(int p) {
  std::vector<std::string> out;
  for (int kind = 0; kind < TOTAL_JOB_TYPES; ++kind) {
    ForEachJob(p, [&](tagJob* j) {
      if (j->jobType != kind) return true;
      char line[160];
      std::snprintf(line, sizeof line, "Job Type: %s  Minister: %s  Priority: %d",
                    kJobTypeNames[kind], Named(kMinisterNames, TOTAL_MINISTERS, j->minister).c_str(),
                    j->priority);
      out.push_back(line);
      DataLines(p, *j, out);
      return true;
    });
  }
  return out;
}
