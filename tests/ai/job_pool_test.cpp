/*
 * Checks the fixed-size pool of job records and the numbered references that link jobs into one
 * list per seat. Value 0 means no job, 1 to NUM_SEATS are the seats' list heads, and the pool's
 * records follow from NUM_SEATS + 1. NewJob takes a record, JobRefOf and ResolveJob convert
 * between pointer and number, and FreeJob gives the record back. Pool and heads are global, so the
 * fixture cleans them around each test.
 */
#include "ai/job_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "ai/ai_services.h"

namespace {

class JobPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { CleanUpJobs(); }
  void TearDown() override { CleanUpJobs(); }
};

// Compares raw bytes, so a field left over from an earlier use shows up whichever one it is. The
// static object is zero-initialized, padding included.
bool IsZero(const tagJob& j) {
  static const tagJob zero{};
  return std::memcmp(&j, &zero, sizeof j) == 0;
}

TEST_F(JobPoolTest, FillsToItsSizeThenRefusesAndAFreedRecordIsTakenAgain) {
  std::vector<tagJob*> taken;
  std::set<uint32_t> refs;
  for (int i = 0; i < JOB_POOL_SIZE; ++i) {
    tagJob* j = NewJob();
    ASSERT_NE(j, nullptr) << "record " << i;
    ASSERT_TRUE(IsZero(*j));
    // Mark every record so a later take shows it was zeroed again.
    j->jobType = CREATE_BLDG;
    j->data[9] = i;
    const JobRef r = JobRefOf(j);
    // Values up to NUM_SEATS belong to the list heads; a pool record numbered there would resolve
    // to a head.
    ASSERT_GT(r.value, static_cast<uint32_t>(NUM_SEATS));
    ASSERT_EQ(ResolveJob(r), j);
    refs.insert(r.value);
    taken.push_back(j);
  }
  // The set drops duplicates, so a full count proves that no two records share a reference.
  EXPECT_EQ(refs.size(), static_cast<size_t>(JOB_POOL_SIZE));
  EXPECT_EQ(JobsInUse(), JOB_POOL_SIZE);
  // Read beforehand because the counter may already hold refusals from earlier tests.
  const int32_t refusals = jobPoolRefusals;
  EXPECT_EQ(NewJob(), nullptr);
  EXPECT_EQ(JobsInUse(), JOB_POOL_SIZE);
  EXPECT_EQ(jobPoolRefusals, refusals + 1) << "each refusal is counted";

  tagJob* middle = taken[JOB_POOL_SIZE / 2];
  const JobRef middleRef = JobRefOf(middle);
  FreeJob(middle);
  EXPECT_EQ(JobsInUse(), JOB_POOL_SIZE - 1);
  EXPECT_EQ(ResolveJob(middleRef), nullptr);
  EXPECT_EQ(JobRefOf(middle).value, 0u);

  // In a full pool the freed record is the only one available, so it must come back, with its
  // CREATE_BLDG mark and data wiped.
  tagJob* again = NewJob();
  EXPECT_EQ(again, middle);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(IsZero(*again));
  EXPECT_EQ(NewJob(), nullptr);
}

TEST_F(JobPoolTest, TakesTheLowestFreeRecord) {
  tagJob* a = NewJob();
  tagJob* b = NewJob();
  tagJob* c = NewJob();
  ASSERT_TRUE(a && b && c);
  // c is freed before a, so reuse in order of freeing would hand out c first.
  FreeJob(c);
  FreeJob(a);
  // a's record is the lowest free one, then c's, then a new one beyond.
  EXPECT_EQ(NewJob(), a);
  EXPECT_EQ(NewJob(), c);
  tagJob* d = NewJob();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(JobRefOf(d).value, JobRefOf(c).value + 1);
}

TEST_F(JobPoolTest, HeadNodesAreReferableAndNeverFreed) {
  InitAllJobs();
  for (int p = 0; p < NUM_SEATS; ++p) {
    const JobRef r = JobRefOf(&jobQueue[p]);
    EXPECT_EQ(r.value, static_cast<uint32_t>(p + 1));
    EXPECT_EQ(ResolveJob(r), &jobQueue[p]);
  }
  // Freeing a head changes nothing and takes nothing from the pool.
  jobQueue[3].nextJob = JobRef{42};
  FreeJob(&jobQueue[3]);
  const int32_t headType = jobQueue[3].jobType;
  const JobRef headNext = jobQueue[3].nextJob;
  EXPECT_EQ(headType, HEAD_JOB);
  EXPECT_EQ(headNext.value, 42u);
  EXPECT_EQ(JobsInUse(), 0);

  // A first job links back to its head through the shared numbering.
  tagJob* first = NewJob();
  ASSERT_NE(first, nullptr);
  first->prevJob = JobRefOf(&jobQueue[2]);
  jobQueue[2].nextJob = JobRefOf(first);
  EXPECT_EQ(ResolveJob(ResolveJob(jobQueue[2].nextJob)->prevJob), &jobQueue[2]);
}

TEST_F(JobPoolTest, ForeignAndDeadReferencesResolveToNothing) {
  tagJob* j = NewJob();
  ASSERT_NE(j, nullptr);
  const uint32_t firstPoolRef = NUM_SEATS + 1;
  // Only the first record is taken, so the second is in range but free. Valid pool references end
  // at NUM_SEATS + JOB_POOL_SIZE.
  const uint32_t cases[] = {0u, firstPoolRef + 1 /* free record */,
                            firstPoolRef + JOB_POOL_SIZE /* one past the pool */, 0xFFFFFFFFu};
  for (uint32_t v : cases) EXPECT_EQ(ResolveJob(JobRef{v}), nullptr) << v;
  EXPECT_EQ(ResolveJob(JobRef{firstPoolRef}), j);

  tagJob outside{};
  EXPECT_EQ(JobRefOf(&outside).value, 0u);
  EXPECT_EQ(JobRefOf(nullptr).value, 0u);
  FreeJob(&outside);
  FreeJob(nullptr);
  EXPECT_EQ(JobsInUse(), 1);
  // A second free of the same record does nothing.
  FreeJob(j);
  FreeJob(j);
  EXPECT_EQ(JobsInUse(), 0);
}

TEST_F(JobPoolTest, CleanUpFreesListedAndStrayJobsAndResetsTheHeads) {
  InitAllJobs();
  // Seat 0: a list of two jobs; seat 5's head is damaged; one job belongs to no list.
  tagJob* a = NewJob();
  tagJob* b = NewJob();
  // No head leads to this job, so a cleanup that only followed the lists would leave it in use.
  tagJob* stray = NewJob();
  ASSERT_TRUE(a && b && stray);
  jobQueue[0].nextJob = JobRefOf(a);
  a->prevJob = JobRefOf(&jobQueue[0]);
  a->nextJob = JobRefOf(b);
  b->prevJob = JobRefOf(a);
  jobQueue[5].jobType = NULL_JOB;
  jobQueue[5].priority = 77;

  CleanUpJobs();
  EXPECT_EQ(JobsInUse(), 0);
  for (int p = 0; p < NUM_SEATS; ++p) {
    // A clean head is zero except for its type, so the comparison also catches stale links and the
    // priority of 77.
    tagJob expected{};
    expected.jobType = HEAD_JOB;
    EXPECT_EQ(std::memcmp(&jobQueue[p], &expected, sizeof expected), 0) << "seat " << p;
  }
  // The whole pool is available again.
  int n = 0;
  while (NewJob() != nullptr) ++n;
  EXPECT_EQ(n, JOB_POOL_SIZE);
}

TEST_F(JobPoolTest, InitAllJobsFreesNothing) {
  tagJob* j = NewJob();
  ASSERT_NE(j, nullptr);
  jobQueue[1].nextJob = JobRefOf(j);
  // Only the heads are reset: the job loses its link from seat 1 but still occupies its record.
  InitAllJobs();
  const JobRef headNext = jobQueue[1].nextJob;
  EXPECT_EQ(headNext.value, 0u);
  EXPECT_EQ(JobsInUse(), 1);
  EXPECT_EQ(ResolveJob(JobRef{NUM_SEATS + 1}), j);
}

TEST_F(JobPoolTest, ResettingTheComputerPlayersFreesTheJobs) {
  for (int i = 0; i < 10; ++i) ASSERT_NE(NewJob(), nullptr);
  ResetAllAIs();
  EXPECT_EQ(JobsInUse(), 0);
  for (const tagJob& head : jobQueue) {
    const int32_t type = head.jobType;
    EXPECT_EQ(type, HEAD_JOB);
  }
}

}  // namespace
