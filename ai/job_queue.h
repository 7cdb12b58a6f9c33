// A computer seat's job list: standing requests (create a building, staff one, get a material,
// learn a technology, fill a task force ...) that the ministers and the per-turn maintenance pass
// spawn with a priority, and that the scheduler services once per turn in priority order until
// every job has finished or blocked. Equal requests merge instead of piling up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ai/job_pool.h"
#include "engine/economy/labour.h"
#include "engine/state/ai_records.h"

struct tagTer;
struct tagBuilding;

// Jobs of this priority or more are urgent: one that blocks drops to its minister's priority.
inline constexpr int URGENT_JOB_PRIORITY = 5001;
// Services of one pass before the rest of the jobs are blocked: 10,000 plus this many per job
// standing when the pass begins. A service routine that reports progress without making any
// would otherwise keep the pass going for ever.
inline constexpr int JOB_SERVICE_BASE_CAP = 10000;
inline constexpr int JOB_SERVICES_PER_JOB = 20;
// Passes that ran into that cap since the program started (a diagnostic; never saved).
extern int32_t jobPassCapHits;
// Answers about a seat's list that are kept instead of walked for: while ServiceAllJobs runs,
// GetBestJob answers from an order the pass keeps up to date with every write this file makes to
// a job's priority, blocked flag and list, and FindJob walks only the seat's jobs of the probe's
// kind, which the pass keeps in list order; SpawnMaintainanceJobs finds the building jobs it
// merges into from one walk. With check on, each kept answer is also worked out by a walk of the list:
// kept counts the kept answers, differed those that did not equal the walk's.
struct JobListCheck {
  bool check = false;
  int64_t kept = 0;
  int64_t differed = 0;
};
extern JobListCheck jobListCheck;

// --- list operations ------------------------------------------------------------------------
// Links job directly after seat p's head node. 0 for a null job or a seat out of range.
int AddJobA(int p, tagJob* job);
// Unlinks job from its neighbours and returns it to the pool. 0 for null or a head node.
int RemoveJob(tagJob* job);
// 1 when the kinds are equal or either is -1, and each data entry is equal or either is -1.
int MatchFields(const tagJob* job1, const tagJob* job2);
// The first job of seat p's list that matches the probe; nullptr if none.
tagJob* FindJob(int pNum, const tagJob* job);
void UnblockAllJobs(int p);
// The unblocked job of greatest priority, the one nearest the front on ties; nullptr if none.
tagJob* GetBestJob(int p);
// Runs the service routine of the job's kind; kinds without one are left alone.
void ServiceJob(int p, tagJob* job);
// One turn's pass over seat p's jobs (unblock, service by priority, age, drop materials).
void ServiceAllJobs(int p);
// Removes every GET_MATERIAL job of seat p.
void KillExpiredJobs(int p);
// The per-turn jobs for p's task forces, units, unit queues and buildings.
void SpawnMaintainanceJobs(int p);
// Jobs of seat p in list order.
int CountJobs(int p);
// Returns every job of seat p's list to the pool and leaves the list empty.
void RemoveAllJobs(int p);

// --- helpers of the service routines --------------------------------------------------------
// The first building of t, by settlement tile, with room for a worker and a slot offering the
// task; nullptr if none.
tagBuilding* FindLaborSlot(tagTer* t, BUILDING_TASKS taskType);
// With preferedT: 1 when it has no such slot. Without: 1 when none of seat p's territories has.
int NeedBuilding(int p, BUILDING_TASKS taskType, tagTer* preferedT);
// Output of t's slots offering the task with their present workers, or with every building
// full when potential is set. 0 for an unowned territory.
int CountTerrProduction(tagTer* t, BUILDING_TASKS taskType, int potential);
// The same over seat p's territories.
int CountEmpireProduction(int p, BUILDING_TASKS taskType, int potential);

// --- spawning -------------------------------------------------------------------------------
// Each returns the job that now stands for the request: the new one, or the equal one it merged
// into (with override set that one keeps the larger priority). nullptr when the pool is full,
// and for an air-related building when the campaign has no air units.
tagJob* SpawnCreateBldgJob(int p, MINISTERS minister, int priority, int type, int territory,
                           int reason, int override);
tagJob* SpawnBuildBldgJob(int p, MINISTERS minister, int priority, int territory, int where,
                          int override);
tagJob* SpawnTaskforceJob(int p, MINISTERS minister, int priority, int slot, int override);
tagJob* SpawnCreateUnitJob(int p, MINISTERS minister, int priority, int unitType, int destination,
                           int override);
tagJob* SpawnBuildUnitJob(int p, MINISTERS minister, int priority, int territory, int unitType,
                          int extra, int override);
// nullptr also for a technology the seat's race may never research.
tagJob* SpawnLearnTechJob(int p, MINISTERS minister, int priority, int tech, int override);
// Any demand for the same material matches: the amounts add up and the job is unblocked.
tagJob* SpawnGetMaterialJob(int p, MINISTERS minister, int priority, int material, int amount,
                            int override);
tagJob* SpawnMaintainMoraleJob(int p, MINISTERS minister, int priority, int territory,
                               int override);
tagJob* SpawnPopulationJob(int p, MINISTERS minister, int priority, int territory, int override);
tagJob* SpawnHealPlagueJob(int p, MINISTERS minister, int priority, int territory, int override);
tagJob* SpawnStockpileJob(int p, MINISTERS minister, int priority, int material, int override);
tagJob* SpawnMaintainUnitJob(int p, MINISTERS minister, int priority, int armyID, int override);

// --- service routines -----------------------------------------------------------------------
// Each either finishes the job (done), blocks it, or makes one step of progress through the
// command layer. Until the building, material, unit, technology and territory jobs are built,
// these block the job and do nothing else.
// Marks the job as unable to progress for the rest of this pass.
void BlockJob(int p, tagJob* job);

using JobServiceRoutine = void (*)(int p, tagJob* job);
void ServiceCreateBldgJob(int p, tagJob* job);
void ServiceBuildBldgJob(int p, tagJob* job);
void ServiceTaskforceJob(int p, tagJob* job);
void ServiceCreateUnitJob(int p, tagJob* job);
void ServiceBuildUnitJob(int p, tagJob* job);
void ServiceLearnTechJob(int p, tagJob* job);
void ServiceGetMaterialJob(int p, tagJob* job);
void ServiceMaintainMoraleJob(int p, tagJob* job);
void ServicePopulationJob(int p, tagJob* job);
void ServiceHealPlagueJob(int p, tagJob* job);
void ServiceStockpileJob(int p, tagJob* job);
void ServiceMaintainUnitJob(int p, tagJob* job);
// Puts routine in the service table for kind and gives back the one it replaced (nullptr for a
// kind out of range). For tests and tools that stand in for a kind's service.
JobServiceRoutine ReplaceJobService(int kind, JobServiceRoutine routine);

// --- debug listing --------------------------------------------------------------------------
// The lines of seat p's job listing: for each kind in order, each job's
// "Job Type: ...  Minister: ...  Priority: ..." line followed by its data lines.
std::vector<std::string> AIJobLines(int p);
// Hands each of p's jobs to the debug sink as three lines: "Job Type: %s", "    Minister: %s",
// "    Priority: %d".
void DumpJobs(int p);
// The listing's title: "Jobs for player #p, the <seat's name>".
std::string AIJobsTitle(int p);
