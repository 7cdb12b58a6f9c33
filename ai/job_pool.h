// The computer players' job lists live in one fixed pool of tagJob records instead of single heap
// blocks. A list is a chain through nextJob/prevJob starting at the seat's head node in jobQueue;
// links are JobRefs, so the seven head nodes and the pool's records share one numbering:
//   1..7                     jobQueue[0..6] (the head nodes, always referable)
//   8..7 + JOB_POOL_SIZE     the pool's records, valid only while taken
// A reference outside those ranges, or to a free record, resolves to nullptr and is never
// followed.
#pragma once
#include <cstdint>

#include "engine/state/ai_records.h"
#include "engine/state/enums.h"
#include "engine/state/game_limits.h"
#include "engine/state/technology_list.h"
#include "engine/state/unit_types.h"

enum JOB_TYPE : int32_t {
  NULL_JOB = 0,
  HEAD_JOB = 1,
  CREATE_BLDG = 2,
  BUILD_BLDG = 3,
  FILL_TASKFORCE = 4,
  CREATE_UNIT = 5,
  BUILD_UNIT = 6,
  LEARN_TECH = 7,
  GET_MATERIAL = 8,
  MAINTAIN_MORALE = 9,
  GROW_POPULATION = 10,
  HEAL_PLAGUE = 11,
  STOCKPILE = 12,
  MAINTAIN_UNIT = 13,
  TOTAL_JOB_TYPES = 14,
};

// Worst case of jobs standing at once. Equal requests merge, so a seat holds at most one job per
// distinct request; the requests the per-turn maintenance pass spawns are bounded by the game's
// tables, the ministers' own requests are not, and get an allowance per seat:
// - one unit job per army record, plus one left over from a unit that died since its seat's
//   last pass (the pass finishes it): 2 * 560;
// - one building job per building record, plus one left over from a building lost since the last
//   pass: 2 * 1200;
// - one build-unit job per territory and queued unit type: 111 * 38 (a territory's queues can
//   name every unit type, and a territory belongs to one seat at a time);
// - morale, population and plague jobs, one each per territory: 3 * 111;
// - per seat: one job per task-force slot (50), per technology (47), two per material (demand
//   and stockpile, 2 * 11), and 256 building and unit requests from the ministers;
// - one record for a spawn's probe, taken before the merge check frees it again.
// A full pool refuses the new job (NewJob gives nullptr), and a saved game holding more jobs than
// the pool cannot be loaded.
inline constexpr int JOB_MINISTER_ALLOWANCE = 256;
inline constexpr int JOB_POOL_SIZE =
    2 * ARMY_POOL_SIZE + 2 * BUILDING_POOL_SIZE +
    MAX_TERRITORY_NUMBER * (TOTAL_UNIT_TYPES - 1) + 3 * MAX_TERRITORY_NUMBER +
    NUM_SEATS * (TASK_FORCES_PER_SEAT + (TOTAL_TECHNOLOGIES - 1) + 2 * TOTAL_MATERIALS +
                 JOB_MINISTER_ALLOWANCE) +
    1;

extern tagJob jobQueue[NUM_SEATS];  // head node of each seat's job list

// A zeroed record taken from the pool; nullptr when the pool is full.
tagJob* NewJob();
// Records NewJob could not give since the program started, the pool being full (a diagnostic;
// never saved).
extern int32_t jobPoolRefusals;
// Returns a record taken by NewJob to the pool (zeroed). A head node, a free record, nullptr or
// a pointer outside the pool is left alone. The record is not unlinked from its list.
void FreeJob(tagJob* job);
// The head node or taken record r names, or nullptr. Inline: every walk of a job list resolves
// each link.
inline tagJob* ResolveJob(JobRef r);
// The reference of a head node or a taken record; 0 for anything else.
JobRef JobRefOf(const tagJob* job);
// Makes the seven job lists empty: zeroed heads of type HEAD_JOB. Frees nothing.
void InitAllJobs();
// Frees every job of every list, and any record left outside the lists, then InitAllJobs.
void CleanUpJobs();
// How many times the pool record has been taken (0 for anything else): a record freed and taken
// again answers a different number, so a holder can tell the new request from the one it had.
uint32_t JobGeneration(const tagJob* job);
// Records taken (for pool checks).
int JobsInUse();

// --- the pool's records, for the inline resolution above --------------------------------------

namespace job_pool_detail {
inline constexpr uint32_t FIRST_POOL_REF = NUM_SEATS + 1;
extern tagJob jobPool[JOB_POOL_SIZE];
extern uint8_t jobTaken[JOB_POOL_SIZE];
extern uint32_t jobGeneration[JOB_POOL_SIZE];
}  // namespace job_pool_detail

inline tagJob* ResolveJob(JobRef r) {
  using namespace job_pool_detail;
  // The pool's records first: they are what a walk meets; 0 and the heads wrap past the pool.
  const uint32_t i = r.value - FIRST_POOL_REF;
  if (i < static_cast<uint32_t>(JOB_POOL_SIZE)) return jobTaken[i] ? &jobPool[i] : nullptr;
  if (r.value == 0 || r.value >= FIRST_POOL_REF) return nullptr;
  return &jobQueue[r.value - 1];
}
