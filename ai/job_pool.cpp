#include "ai/job_pool.h"

#include <cstdint>
#include <cstring>
#include <functional>

#include "platform/state_reset.h"

tagJob jobQueue[NUM_SEATS];
int32_t jobPoolRefusals = 0;

namespace job_pool_detail {
tagJob jobPool[JOB_POOL_SIZE];
uint8_t jobTaken[JOB_POOL_SIZE];
// Counts the takes of each record, so that a holder can tell the record it had from the same
// record freed and handed out again.
uint32_t jobGeneration[JOB_POOL_SIZE];
}  // namespace job_pool_detail

using job_pool_detail::FIRST_POOL_REF;
using job_pool_detail::jobPool;
using job_pool_detail::jobTaken;
using job_pool_detail::jobGeneration;

namespace {

// No record below this index is free; NewJob always takes the lowest free record, so the pool's
// layout depends only on the order of takes and frees.
int firstMaybeFree = 0;
int jobsTaken = 0;

// Index of p within [base, base + n), or -1. Compares through std::less, which orders unrelated
// pointers too.
int IndexIn(const tagJob* p, const tagJob* base, int n) {
  std::less<const tagJob*> before;
  if (p == nullptr || before(p, base) || !before(p, base + n)) return -1;
  return static_cast<int>(p - base);
}

void Release(int i) {
  jobPool[i] = tagJob{};
  jobTaken[i] = 0;
  --jobsTaken;
  if (i < firstMaybeFree) firstMaybeFree = i;
}

}  // namespace

tagJob* NewJob() {
  for (int i = firstMaybeFree; i < JOB_POOL_SIZE; ++i) {
    if (jobTaken[i]) continue;
    jobTaken[i] = 1;
    ++jobGeneration[i];
    ++jobsTaken;
    firstMaybeFree = i + 1;
    jobPool[i] = tagJob{};
    return &jobPool[i];
  }
  firstMaybeFree = JOB_POOL_SIZE;
  ++jobPoolRefusals;
  return nullptr;
}

void FreeJob(tagJob* job) {
  const int i = IndexIn(job, jobPool, JOB_POOL_SIZE);
  if (i >= 0 && jobTaken[i]) Release(i);
}

JobRef JobRefOf(const tagJob* job) {
  const int head = IndexIn(job, jobQueue, NUM_SEATS);
  if (head >= 0) return JobRef{static_cast<uint32_t>(head + 1)};
  const int i = IndexIn(job, jobPool, JOB_POOL_SIZE);
  if (i >= 0 && jobTaken[i]) return JobRef{FIRST_POOL_REF + static_cast<uint32_t>(i)};
  return JobRef{0};
}

void InitAllJobs() {
  for (tagJob& head : jobQueue) {
    head = tagJob{};
    head.jobType = HEAD_JOB;
  }
}

void CleanUpJobs() {
  // A reset ends every job. Walking the lists alone would keep any record a damaged or foreign
  // head no longer reaches, so the whole pool is returned.
  for (int i = 0; i < JOB_POOL_SIZE; ++i) {
    if (jobTaken[i]) Release(i);
  }
  firstMaybeFree = 0;
  InitAllJobs();
}

int JobsInUse() { return jobsTaken; }

uint32_t JobGeneration(const tagJob* job) {
  const int i = IndexIn(job, jobPool, JOB_POOL_SIZE);
  return i >= 0 ? jobGeneration[i] : 0;
}

KESTRANE_STATE_RESET(kResetState + 1, [] {
  // After the computer players have given their jobs back.
  std::memset(jobQueue, 0, sizeof jobQueue);
});
