#include "ai/job_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "ai/ai_services.h"
#include "engine/economy/building_tables.h"
#include "engine/game/debug_aids.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production_queue.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/queue_record.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"

namespace job_queue_test {

// Tests use kSeat + 1 as the other seat, so that seat must exist as well. The value also shows in
// the expected title "Jobs for player #2".
constexpr int kSeat = 2;

// Gives a test an empty set of jobs and a way to stand in for service routines. Besides jobs and
// routines it restores just this seat's ai record; a test that depends on territories, armies or
// task forces has to set them up itself.
class JobQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CleanUpJobs();
    // Tests overwrite minister priorities, so the whole record is kept and written back in
    // TearDown.
    saved_ = player[kSeat].ai;
  }
  void TearDown() override {
    for (auto& [kind, routine] : replaced_) ReplaceJobService(kind, routine);
    CleanUpJobs();
    player[kSeat].ai = saved_;
  }
  void Stand(int kind, JobServiceRoutine routine) {
    // ReplaceJobService hands back the routine it displaces, and that is what TearDown needs to
    // restore the table.
    replaced_.push_back({kind, ReplaceJobService(kind, routine)});
  }
  // The seat's jobs front to back.
  static std::vector<tagJob*> List(int p) {
    std::vector<tagJob*> out;
    // Starts from the head's nextJob, so the head node itself is not in the result, and ends at
    // the first reference that resolves to null.
    for (tagJob* j = ResolveJob(jobQueue[p].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
      out.push_back(j);
    }
    return out;
  }

 private:
  // Copy of the seat's ai record as SetUp found it.
  ENEMY_AI saved_{};
  // Pairs of job kind and displaced routine, in the order Stand was called.
  std::vector<std::pair<int, JobServiceRoutine>> replaced_;
};

TEST_F(JobQueueTest, ListLinksBothWaysAndRemovalKeepsThemWhole) {
  // Spawned in the order c, b, a so that the list reads a, b, c.
  tagJob* c = SpawnLearnTechJob(kSeat, TECH_MIN, 1, 3, 0);
  tagJob* b = SpawnLearnTechJob(kSeat, TECH_MIN, 1, 2, 0);
  tagJob* a = SpawnLearnTechJob(kSeat, TECH_MIN, 1, 1, 0);
  ASSERT_EQ(List(kSeat), (std::vector<tagJob*>{a, b, c}));
  const JobRef headRef = JobRefOf(&jobQueue[kSeat]);
  const JobRef aPrev = a->prevJob;
  // The first job's back link names the head node rather than nothing, so removing the first job
  // needs the same relinking as removing one from the middle.
  EXPECT_EQ(aPrev.value, headRef.value);
  const JobRef cPrev = c->prevJob;
  EXPECT_EQ(cPrev.value, JobRefOf(b).value);

  // Counts records taken from the pool. Comparing it around RemoveJob shows that removal returns
  // the record as well as unlinking it.
  const int before = JobsInUse();
  EXPECT_EQ(RemoveJob(b), 1);
  EXPECT_EQ(JobsInUse(), before - 1);
  ASSERT_EQ(List(kSeat), (std::vector<tagJob*>{a, c}));
  const JobRef cPrevAfter = c->prevJob;
  EXPECT_EQ(cPrevAfter.value, JobRefOf(a).value);
  EXPECT_EQ(RemoveJob(a), 1);
  const JobRef first = jobQueue[kSeat].nextJob;
  // With a gone, the head itself has to point at c.
  EXPECT_EQ(first.value, JobRefOf(c).value);

  // Neither a head node nor nothing is removed; a null job is not linked.
  EXPECT_EQ(RemoveJob(&jobQueue[kSeat]), 0);
  EXPECT_EQ(RemoveJob(nullptr), 0);
  EXPECT_EQ(AddJobA(kSeat, nullptr), 0);
  EXPECT_EQ(List(kSeat), (std::vector<tagJob*>{c}));
  EXPECT_TRUE(List(kSeat + 1).empty());
}

TEST_F(JobQueueTest, MatchTreatsMinusOneAsAnyKindOrValue) {
  // A match needs both the kind and the data to agree, with -1 on either side agreeing with
  // anything. In the row with kinds LEARN_TECH and -1 the kinds agree, but data 5 against 6 still
  // gives 0.
  struct Case {
    int type1, type2, d1, d2;
    int match;
  } cases[] = {
      {LEARN_TECH, LEARN_TECH, 5, 5, 1},  {LEARN_TECH, LEARN_TECH, 5, 6, 0},
      {LEARN_TECH, STOCKPILE, 5, 5, 0},   {-1, STOCKPILE, 5, 5, 1},
      {LEARN_TECH, -1, 5, 6, 0},          {LEARN_TECH, LEARN_TECH, -1, 6, 1},
      {LEARN_TECH, LEARN_TECH, 6, -1, 1},
  };
  for (const Case& c : cases) {
    tagJob a{}, b{};
    a.jobType = c.type1;
    b.jobType = c.type2;
    // The value goes into the last of the ten data slots, so a comparison that stopped early would
    // see equal zeros and fail the 5 against 6 row.
    a.data[9] = c.d1;
    b.data[9] = c.d2;
    EXPECT_EQ(MatchFields(&a, &b), c.match) << c.type1 << " " << c.type2 << " " << c.d1 << " "
                                             << c.d2;
  }
  EXPECT_EQ(FindJob(kSeat, nullptr), nullptr);
}

TEST_F(JobQueueTest, EqualRequestsGiveOneJobAndOverrideKeepsTheHigherPriority) {
  // With override the larger priority wins whichever came first: 20 then 40 and 40 then 20 both
  // end at 40, and -5 then -3 ends at -3. Without it the standing 20 stays although 40 was asked
  // for.
  struct Case {
    int first, second, override, expected;
  } cases[] = {{20, 40, 1, 40}, {40, 20, 1, 40}, {20, 40, 0, 20}, {-5, -3, 1, -3}};
  for (const Case& c : cases) {
    CleanUpJobs();
    tagJob* a = SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, c.first, 12, 4, 1, 0);
    tagJob* b = SpawnCreateBldgJob(kSeat, DEFENSE_MIN, c.second, 12, 4, 1, c.override);
    EXPECT_EQ(a, b);
    ASSERT_EQ(List(kSeat).size(), 1u);
    EXPECT_EQ(a->priority, c.expected) << c.first << " then " << c.second;
    // The second request came from DEFENSE_MIN, yet the job keeps the minister that first asked
    // for it.
    EXPECT_EQ(a->minister, ECONOMIC_MIN);
  }
  // A different reason, territory or building type is another request.
  SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 1, 12, 4, 2, 0);
  // Three spawns, each differing from the standing job in one data value, make four jobs with the
  // one left by the last row above.
  SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 1, 12, 5, 1, 0);
  SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 1, 13, 4, 1, 0);
  EXPECT_EQ(List(kSeat).size(), 4u);
  // "Best territory" (-1) already answers any territory's request.
  CleanUpJobs();
  // The standing job holds -1 as its territory, which matches the 7 of the later request, so no
  // second job is made.
  tagJob* best = SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 1, 12, -1, 1, 0);
  EXPECT_EQ(SpawnCreateBldgJob(kSeat, ECONOMIC_MIN, 1, 12, 7, 1, 0), best);
  // Requests of another seat are that seat's.
  EXPECT_NE(SpawnCreateBldgJob(kSeat + 1, ECONOMIC_MIN, 1, 12, 7, 1, 0), best);
}

// The amount must stay out of the comparison that finds the standing demand: 300 and 200 differ,
// yet both belong to one job. Its data[1] goes 300, 500, 501 as requests arrive, while the
// priority moves from 10 to 30 only when the override argument is 1.
TEST_F(JobQueueTest, MaterialDemandsAddUpAndUnblock) {
  constexpr int kSteel = 3;
  tagJob* steel = SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 10, kSteel, 300, 0);
  ASSERT_NE(steel, nullptr);
  // Blocked by hand, as a pass would leave it. The next request has to clear the flag, or the
  // larger demand would be passed over.
  steel->blocked = 1;
  tagJob* again = SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 30, kSteel, 200, 0);
  EXPECT_EQ(again, steel);
  EXPECT_EQ(steel->data[1], 500);
  EXPECT_EQ(steel->blocked, 0);
  EXPECT_EQ(steel->priority, 10);
  SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 30, kSteel, 1, 1);
  EXPECT_EQ(steel->priority, 30);
  EXPECT_EQ(steel->data[1], 501);
  EXPECT_NE(SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 30, kSteel + 1, 1, 1), steel);
  EXPECT_EQ(List(kSeat).size(), 2u);
}

// Data[0] of the jobs in the order they were serviced. It stands outside the test because a
// service routine receives nothing but the seat and the job.
std::vector<int> serviced;
int blockFromCall = 0;
// The current job is recorded before the size is tested, so blockFromCall = 3 means the third call
// is the first to block.
void RecordAndBlockLater(int, tagJob* job) {
  serviced.push_back(job->data[0]);
  if (static_cast<int>(serviced.size()) >= blockFromCall) job->blocked = 1;
}

// Jobs 1, 2 and 3 start at 40, 40 and 30. Job 1 is serviced and falls to 30, then job 2 falls to
// 30, so all three tie. From the third call on each service blocks its job and adds one: 1, 2 and
// 3 go in list order and end at 31.
TEST_F(JobQueueTest, PassRunsHighestFirstNearestTheFrontOnTiesAndAgesPriorities) {
  Stand(LEARN_TECH, RecordAndBlockLater);
  serviced.clear();
  blockFromCall = 3;
  // Spawning puts each job at the front, so jobs 1, 2, 3 stand in that order.
  SpawnLearnTechJob(kSeat, TECH_MIN, 30, 3, 0);
  SpawnLearnTechJob(kSeat, TECH_MIN, 40, 2, 0);
  SpawnLearnTechJob(kSeat, TECH_MIN, 40, 1, 0);
  ServiceAllJobs(kSeat);
  EXPECT_EQ(serviced, (std::vector<int>{1, 2, 1, 2, 3}));
  for (tagJob* j : List(kSeat)) EXPECT_EQ(j->priority, 31) << j->data[0];
}

// An urgent job that gets blocked does not age by one but falls back to its minister's priority:
// 100000 becomes 25. The 5000 job still counts as ordinary and becomes 5001.
TEST_F(JobQueueTest, BlockedJobsGainOneAndUrgentOnesDropToTheirMinister) {
  player[kSeat].ai.minister[WAR_MIN].priority = 25;
  // A service that can never progress blocks every job.
  Stand(FILL_TASKFORCE, BlockJob);
  tagJob* ordinary = SpawnTaskforceJob(kSeat, WAR_MIN, 7, 0, 0);
  tagJob* urgent = SpawnTaskforceJob(kSeat, WAR_MIN, 100000, 1, 0);
  tagJob* edge = SpawnTaskforceJob(kSeat, WAR_MIN, 5000, 2, 0);
  tagJob* strayMinister = SpawnTaskforceJob(kSeat, WAR_MIN, 50000, 3, 0);
  // A minister number outside the table must not be used as an index; the urgent job then falls to
  // 0 in place of a minister's priority.
  strayMinister->minister = 99;
  ServiceAllJobs(kSeat);
  EXPECT_EQ(ordinary->priority, 8);
  EXPECT_EQ(urgent->priority, 25);
  EXPECT_EQ(edge->priority, 5001);
  EXPECT_EQ(strayMinister->priority, 0);
  for (tagJob* j : List(kSeat)) EXPECT_EQ(j->blocked, 1);
}

// A job left unblocked loses ten a service; one read from a file near the bottom of the range
// stays there instead of wrapping round to the most urgent job of all.
void LeaveOpen(int, tagJob*) {}

// LeaveOpen never blocks, so the only job is serviced repeatedly in one pass. Taking ten from
// INT32_MIN + 3 would already pass the end of the range, and the value must hold there through the
// later services too.
TEST_F(JobQueueTest, AgingAFileLoadedPriorityStopsAtTheEndOfTheRange) {
  Stand(STOCKPILE, LeaveOpen);
  tagJob* low = SpawnStockpileJob(kSeat, ECONOMIC_MIN, 0, 1, 0);
  low->priority = INT32_MIN + 3;
  ServiceAllJobs(kSeat);
  EXPECT_EQ(low->priority, INT32_MIN);
}

// Leaves the freeing to the pass, which has to notice the done flag after the service returns.
void FinishJob(int, tagJob* job) { job->done = 1; }
// Frees the record while the pass is still working on it, so the pass may not treat the pointer as
// its job once the service has returned.
void RemoveItself(int, tagJob* job) { RemoveJob(job); }

// Five jobs leave in three ways or stay: the stockpile job is marked done, the unit job removes
// itself, and the two material demands are dropped although their service merely blocked them.
// Only the blocked LEARN_TECH job remains, hence before + 1 records in use.
TEST_F(JobQueueTest, PassFreesFinishedJobsAndEveryMaterialDemand) {
  Stand(STOCKPILE, FinishJob);
  Stand(CREATE_UNIT, RemoveItself);
  // Material demands wait here: what the real service asks for is not this pass's concern.
  Stand(GET_MATERIAL, BlockJob);
  Stand(LEARN_TECH, BlockJob);  // a job that waits stays
  const int before = JobsInUse();
  SpawnStockpileJob(kSeat, ECONOMIC_MIN, 5, 1, 0);
  SpawnCreateUnitJob(kSeat, WAR_MIN, 50, 1, -1, 0);
  SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 5, 1, 10, 0);
  SpawnLearnTechJob(kSeat, TECH_MIN, 5, 4, 0);
  SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 5, 2, 10, 0);
  ServiceAllJobs(kSeat);
  const std::vector<tagJob*> left = List(kSeat);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->jobType, LEARN_TECH);
  EXPECT_EQ(JobsInUse(), before + 1);

  // An empty list: nothing happens.
  CleanUpJobs();
  ServiceAllJobs(kSeat);
  EXPECT_TRUE(List(kSeat).empty());
}

// Number of calls made to CountProgress; the test sets it to zero before its pass.
int progressCalls = 0;
void CountProgress(int, tagJob*) { ++progressCalls; }

// The cap grows with the number of jobs, here five units and one stray, which is why it is worked
// out with 6.
TEST_F(JobQueueTest, ServiceThatNeverBlocksStopsAtTheCap) {
  Stand(MAINTAIN_UNIT, CountProgress);
  progressCalls = 0;
  for (int id = 0; id < 5; ++id) SpawnMaintainUnitJob(kSeat, WAR_MIN, 10, id, 0);
  tagJob* stray = NewJob();  // a kind nothing services must not hold the pass either
  AddJobA(kSeat, stray);
  ServiceAllJobs(kSeat);
  const int cap = JOB_SERVICE_BASE_CAP + JOB_SERVICES_PER_JOB * 6;
  EXPECT_EQ(progressCalls, cap - 1);  // one service went to the stray job, which blocked
  int total = 0;
  for (tagJob* j : List(kSeat)) {
    // No routine blocked the unit jobs, so reaching the cap must itself leave them blocked.
    EXPECT_EQ(j->blocked, 1);
    if (j->jobType == MAINTAIN_UNIT) total += 10 - j->priority;
  }
  // Each progressing service takes ten from one job, so the drops add up to ten for each counted
  // call. Being blocked at the cap must therefore not change a priority.
  EXPECT_EQ(total, 10 * (cap - 1));
}

// The pass keeps its jobs in the order it services them. Each row's first service makes one kind
// of change to the rest of the list; every service records its job and blocks it. The order
// must come out as a walk of the list gives it, in every row.
std::vector<int> passServiced;
// The change a test wants made from inside the first service, or null for none. A plain function
// pointer, so the lambdas given to it cannot capture and must use globals or statics.
void (*firstServiceChange)() = nullptr;

// Looks the job up at the moment of the change, since a pointer taken earlier could refer to a
// record that has been freed and used again. Returns null when no such job stands.
tagJob* StockpileJobOf(int material) {
  for (tagJob* j = ResolveJob(jobQueue[kSeat].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
    if (j->jobType == STOCKPILE && j->data[0] == material) return j;
  }
  return nullptr;
}
tagJob* MaterialDemandOf(int material) {
  for (tagJob* j = ResolveJob(jobQueue[kSeat].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
    if (j->jobType == GET_MATERIAL && j->data[0] == material) return j;
  }
  return nullptr;
}

// Material demands are recorded as 100 plus the material, so the demand for 5 shows as 105 and
// cannot be confused with stockpile job 5. Recording comes before the change because the change
// may free the job being serviced.
void RecordChangeAndBlock(int p, tagJob* job) {
  passServiced.push_back(job->jobType == GET_MATERIAL ? 100 + job->data[0] : job->data[0]);
  if (passServiced.size() == 1 && firstServiceChange != nullptr) firstServiceChange();
  // The change may have returned this very job to the pool.
  if (JobRefOf(job).value != 0) BlockJob(p, job);
}

// Switches the list check on with fresh counts for as long as it lives. The destructor resets it
// even when a failed ASSERT leaves the test early, so later tests do not run with the check on.
struct CheckedJobList {
  CheckedJobList() { jobListCheck = JobListCheck{.check = true}; }
  ~CheckedJobList() { jobListCheck = JobListCheck{}; }
};

// Every row starts from the same five jobs and changes the list once, during the service of job 1.
// For instance, a new job 7 at 40 ties with job 2 but stands nearer the front, so 7 goes before 2;
// raising job 4 to 60 puts it straight after 1.
TEST_F(JobQueueTest, KeptPassOrderFollowsEveryKindOfChangeToTheList) {
  Stand(STOCKPILE, RecordChangeAndBlock);
  Stand(GET_MATERIAL, RecordChangeAndBlock);
  struct Case {
    const char* change;
    void (*apply)();
    std::vector<int> order;
  };
  const Case cases[] = {
      {"nothing", [] {}, {1, 2, 3, 4, 105}},
      {"a new job at the front",
       [] { SpawnStockpileJob(kSeat, ECONOMIC_MIN, 45, 9, 0); }, {1, 9, 2, 3, 4, 105}},
      {"a new job ties with one behind it and goes first",
       [] { SpawnStockpileJob(kSeat, ECONOMIC_MIN, 40, 7, 0); }, {1, 7, 2, 3, 4, 105}},
      {"a merge raises a later job",
       [] { SpawnStockpileJob(kSeat, ECONOMIC_MIN, 60, 4, 1); }, {1, 4, 2, 3, 105}},
      {"a merge without override leaves it",
       [] { SpawnStockpileJob(kSeat, ECONOMIC_MIN, 60, 4, 0); }, {1, 2, 3, 4, 105}},
      {"another job blocked", [] { BlockJob(kSeat, StockpileJobOf(2)); }, {1, 3, 4, 105}},
      {"another job removed", [] { RemoveJob(StockpileJobOf(3)); }, {1, 2, 4, 105}},
      {"a record freed and taken again",
       [] {
         // The removed job had priority 40 and its replacement has 35, so an entry still held for
         // the old job would give the wrong place: 8 belongs ahead of job 3 at 30.
         RemoveJob(StockpileJobOf(2));
         SpawnStockpileJob(kSeat, ECONOMIC_MIN, 35, 8, 0);
       },
       {1, 8, 3, 4, 105}},
      {"a blocked demand unblocked and raised by a merge",
       [] {
         // Blocking takes the demand out of the pass; the merge then unblocks it and raises it
         // from 10 to 45, which brings it back ahead of job 2 at 40.
         BlockJob(kSeat, MaterialDemandOf(5));
         SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 45, 5, 1, 1);
       },
       {1, 105, 2, 3, 4}},
      {"every job returned to the pool", [] { RemoveAllJobs(kSeat); }, {1}},
      {"the maintenance pass of another seat",
       [] { SpawnStockpileJob(kSeat + 1, ECONOMIC_MIN, 99, 6, 0); }, {1, 2, 3, 4, 105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    CleanUpJobs();
    SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 10, 5, 3, 0);
    // Spawning from 4 down to 1 leaves job 1 in front, and 60 - 10 * id gives it the highest
    // priority.
    for (int id = 4; id >= 1; --id) SpawnStockpileJob(kSeat, ECONOMIC_MIN, 60 - 10 * id, id, 0);
    // Front to back: 1 (50), 2 (40), 3 (30), 4 (20), the demand for material 5 (10).
    passServiced.clear();
    firstServiceChange = c.apply;
    const CheckedJobList checked;
    ServiceAllJobs(kSeat);
    EXPECT_EQ(passServiced, c.order);
    // Guards against an empty success: differed would also be 0 if the kept order had never been
    // used.
    EXPECT_GT(jobListCheck.kept, 0);
    EXPECT_EQ(jobListCheck.differed, 0);
  }
  firstServiceChange = nullptr;
  // The last row spawned a job for the other seat, and that seat's list was not serviced.
  RemoveAllJobs(kSeat + 1);
}

// A job of kind -1 matches a probe of any kind: while one stands, a spawn during the pass must
// still merge into it as a walk of the list would.
TEST_F(JobQueueTest, ASpawnDuringThePassMergesIntoAJobOfAnyKind) {
  // The wildcard job holds 9 and the spawn asks for material 9, so a lookup by exact kind would
  // miss it and make a fifth job.
  Stand(STOCKPILE, RecordChangeAndBlock);
  tagJob* any = NewJob();
  ASSERT_NE(any, nullptr);
  any->jobType = -1;
  any->data[0] = 9;
  // Blocked from the start so that the pass does not service it and it is still standing when the
  // spawn comes.
  any->blocked = 1;
  AddJobA(kSeat, any);
  for (int id = 3; id >= 1; --id) SpawnStockpileJob(kSeat, ECONOMIC_MIN, 10 * id, id, 0);
  passServiced.clear();
  // Static because the lambda below cannot capture; it carries the spawn's result out to the test.
  static tagJob* merged = nullptr;
  firstServiceChange = [] { merged = SpawnStockpileJob(kSeat, ECONOMIC_MIN, 5, 9, 0); };
  const CheckedJobList checked;
  ServiceAllJobs(kSeat);
  firstServiceChange = nullptr;
  EXPECT_EQ(merged, any);
  EXPECT_EQ(List(kSeat).size(), 4u);
  EXPECT_GT(jobListCheck.kept, 0);
  EXPECT_EQ(jobListCheck.differed, 0);
}

// Shows that the check used by the tests above can fail. Job 3 at 30 is serviced first and then
// job 1 is set directly to 99: a walk of the list would now choose job 1, while the kept order
// still has job 2 at 20 next.
TEST_F(JobQueueTest, KeptPassOrderCheckCatchesAPriorityWrittenBehindItsBack) {
  Stand(STOCKPILE, RecordChangeAndBlock);
  for (int id = 3; id >= 1; --id) SpawnStockpileJob(kSeat, ECONOMIC_MIN, 10 * id, id, 0);
  passServiced.clear();
  // A planted stale write: the least urgent job jumps ahead without the file that keeps the order.
  firstServiceChange = [] { StockpileJobOf(1)->priority = 99; };
  const CheckedJobList checked;
  ServiceAllJobs(kSeat);
  firstServiceChange = nullptr;
  EXPECT_GT(jobListCheck.differed, 0);
}

TEST_F(JobQueueTest, FullPoolRefusesNewJobsButStillMerges) {
  tagJob* standing = SpawnLearnTechJob(kSeat, TECH_MIN, 5, 1, 0);
  // Records taken from the pool but linked to no list. They use up every free record, and as no
  // list leads to them they are given back by hand at the end.
  std::vector<tagJob*> filler;
  while (tagJob* j = NewJob()) filler.push_back(j);
  EXPECT_EQ(SpawnLearnTechJob(kSeat, TECH_MIN, 5, 2, 0), nullptr);
  EXPECT_EQ(SpawnGetMaterialJob(kSeat, TECH_MIN, 5, 2, 7, 0), nullptr);
  // An equal request needs no new record, so it still works with the pool empty and raises the
  // priority from 5 to 9.
  EXPECT_EQ(SpawnLearnTechJob(kSeat, TECH_MIN, 9, 1, 1), standing);
  EXPECT_EQ(standing->priority, 9);
  EXPECT_EQ(List(kSeat).size(), 1u);
  for (tagJob* j : filler) FreeJob(j);
}

TEST_F(JobQueueTest, EverySpawnFillsItsKindAndData) {
  // The spawns run while the table is being filled, so all twelve jobs stand in the list together
  // before the first check.
  struct Case {
    tagJob* job;
    int kind;
    std::vector<int> data;
  } cases[] = {
      {SpawnCreateBldgJob(kSeat, LABOR_MIN, 1, 8, 9, 10, 0), CREATE_BLDG, {8, 9, 10}},
      {SpawnBuildBldgJob(kSeat, LABOR_MIN, 1, 9, 35, 0), BUILD_BLDG, {9, 35}},
      {SpawnTaskforceJob(kSeat, LABOR_MIN, 1, 49, 0), FILL_TASKFORCE, {49}},
      {SpawnCreateUnitJob(kSeat, LABOR_MIN, 1, 20, -1, 0), CREATE_UNIT, {20, -1}},
      {SpawnBuildUnitJob(kSeat, LABOR_MIN, 1, 9, 20, -1, 0), BUILD_UNIT, {9, 20, -1}},
      {SpawnLearnTechJob(kSeat, LABOR_MIN, 1, 46, 0), LEARN_TECH, {46}},
      {SpawnGetMaterialJob(kSeat, LABOR_MIN, 1, 10, 77, 0), GET_MATERIAL, {10, 77}},
      {SpawnMaintainMoraleJob(kSeat, LABOR_MIN, 1, 9, 0), MAINTAIN_MORALE, {9}},
      {SpawnPopulationJob(kSeat, LABOR_MIN, 1, 9, 0), GROW_POPULATION, {9}},
      {SpawnHealPlagueJob(kSeat, LABOR_MIN, 1, 9, 0), HEAL_PLAGUE, {9}},
      {SpawnStockpileJob(kSeat, LABOR_MIN, 1, 10, 0), STOCKPILE, {10}},
      {SpawnMaintainUnitJob(kSeat, LABOR_MIN, 1, 40000, 0), MAINTAIN_UNIT, {40000}},
  };
  // Twelve jobs show that no request merged into another, although several carry the same data 9.
  EXPECT_EQ(List(kSeat).size(), 12u);
  for (const Case& c : cases) {
    ASSERT_NE(c.job, nullptr) << c.kind;
    EXPECT_EQ(c.job->jobType, c.kind);
    EXPECT_EQ(c.job->minister, LABOR_MIN);
    EXPECT_EQ(c.job->blocked, 0);
    EXPECT_EQ(c.job->done, 0);
    for (int i = 0; i < 10; ++i) {
      // Slots a kind does not use must be 0. Matching compares all ten, so a value left over from
      // a record's earlier use would make two equal requests look different.
      const int want = i < static_cast<int>(c.data.size()) ? c.data[i] : 0;
      EXPECT_EQ(c.job->data[i], want) << c.kind << " data " << i;
    }
  }
  // Every kind has its service routine in the dispatch.
  for (const Case& c : cases) {
    // The table is read by swapping in null and is put right at once with the routine that came
    // back.
    const JobServiceRoutine routine = ReplaceJobService(c.kind, nullptr);
    EXPECT_NE(routine, nullptr) << c.kind;
    ReplaceJobService(c.kind, routine);
  }
}


// The seat's jobs as (kind, data[0], data[1], priority), in list order.
using JobRow = std::tuple<int, int, int, int>;
// Copies the values out, so a whole list can be compared with an expected one in a single check.
std::vector<JobRow> Rows(int p) {
  std::vector<JobRow> rows;
  for (tagJob* j = ResolveJob(jobQueue[p].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
    rows.emplace_back(j->jobType, j->data[0], j->data[1], j->priority);
  }
  return rows;
}

// Puts a building on the given tile under the given minister; with upgrade set it also lists
// UPGRADE among the building's available tasks, which is what makes the maintenance pass treat it
// as upgradable.
tagBuilding* PlaceFor(int tNum, int type, int where, MINISTERS minister, bool upgrade) {
  tagBuilding* b = PlaceBuildingRecord(tNum, type, where);
  b->minister = minister;
  if (upgrade) PACKED_SET(b->availableTasks, 4, UPGRADE);
  return b;
}

TEST_F(JobQueueTest, MaintenanceSpawnsForTaskForcesUnitsQueuesAndBuildings) {
  FixtureWorldOptions options;
  options.territories = {{.terrain = 1, .owner = kSeat, .population = 100},
                         {.terrain = 1, .owner = kSeat + 1},
                         {.terrain = 1, .owner = kSeat}};
  BuildFixtureWorld(options);
  ClearBuildingRecords();
  ENEMY_AI& ai = player[kSeat].ai;
  ai.minister[WAR_MIN].priority = 30;
  ai.minister[ECONOMIC_MIN].priority = 20;
  ai.minister[GOVERNMENT_MIN].priority = 10;

  // The goal is what makes a task force count: force 4 gets a job, and the seat's other forces get
  // none.
  taskForce[kSeat][4].goal = 2;
  taskForce[kSeat + 1][5].goal = 2;  // another seat's
  armies[10].type = INFANTRY1;
  armies[10].owner = kSeat;
  // Above 32767, so the identifier has to reach the job as an unsigned value; read as signed 16
  // bits it would turn negative.
  armies[10].globalID = 40000;
  armies[11].type = INFANTRY1;
  armies[11].owner = kSeat + 1;
  armies[11].globalID = 41;
  armies[12].type = 0;  // a free record
  armies[12].owner = kSeat;
  armies[12].globalID = 42;

  territory[3].pQLandQueue = NewUnitList(3, LAND_QUEUE);
  UnitList* land = GetQueuePointer(&territory[3], LAND_QUEUE);
  ASSERT_NE(land, nullptr);
  // The third entry repeats the first type and merges into its job, so three queue entries give
  // two BUILD_UNIT jobs.
  for (int type : {1, 2, 1}) {
    UnitTaskStats entry{};
    entry.chType = static_cast<int8_t>(type);
    ASSERT_EQ(land->EnQueue(&entry), 1);
  }

  PlaceFor(1, FARMBLDG1, 0, ECONOMIC_MIN, true);     // upgradable: urgent
  PlaceFor(1, FARMBLDG1, 2, ECONOMIC_MIN, false);    // its minister's priority
  PlaceFor(1, CULTURE1, 4, GOVERNMENT_MIN, true);    // culture is never pressed to upgrade
  PlaceFor(1, HOUSING, 12, GOVERNMENT_MIN, true);    // nor housing, while there is room
  PlaceFor(2, FARMBLDG1, 0, ECONOMIC_MIN, true);     // another seat's territory
  tagBuilding* stray = PlaceFor(3, FARMBLDG1, 0, ECONOMIC_MIN, false);
  stray->minister = 40;  // out of range: the labour minister's

  ai.minister[LABOR_MIN].priority = 5;
  // The housing rule needs ground for more housing. If the two limits were equal, the second half
  // of the test could not show it.
  ASSERT_NE(MaxPop(&territory[1]), TerMaxPop(&territory[1]));
  // One above MaxPop leaves the housing at its minister's 10. Further down the population is set
  // to exactly MaxPop, and the same building gets 100000.
  territory[1].population = static_cast<int16_t>(MaxPop(&territory[1]) + 1);
  SpawnMaintainanceJobs(kSeat);

  // Written in the order the pass spawns: task forces, units, then the seat's territories by
  // number, with queued units before buildings in territory 3. Territory 2 is missing because
  // another seat owns it.
  std::vector<JobRow> want = {
      {FILL_TASKFORCE, 4, 0, 30},
      {MAINTAIN_UNIT, 40000, 0, 30},
      {BUILD_BLDG, 1, 0, 100000},
      {BUILD_BLDG, 1, 2, 20},
      {BUILD_BLDG, 1, 4, 10},
      {BUILD_BLDG, 1, 12, 10},
      {BUILD_UNIT, 3, INFANTRY1, 30},
      {BUILD_UNIT, 3, INFANTRY1 + 1, 30},
      {BUILD_BLDG, 3, 0, 5},
  };
  std::reverse(want.begin(), want.end());  // each spawn goes to the front
  EXPECT_EQ(Rows(kSeat), want);

  // Full housing beside ground for more: the housing is pressed to grow.
  CleanUpJobs();
  territory[1].population = static_cast<int16_t>(MaxPop(&territory[1]));
  SpawnMaintainanceJobs(kSeat);
  // Built as the pass would build it, with the unused data left at zero, because FindJob compares
  // those slots too.
  tagJob probe{};
  probe.jobType = BUILD_BLDG;
  probe.data[0] = 1;
  probe.data[1] = 12;
  tagJob* housing = FindJob(kSeat, &probe);
  ASSERT_NE(housing, nullptr);
  EXPECT_EQ(housing->priority, 100000);
  // A second run merges into the standing jobs.
  const int jobs = CountJobs(kSeat);
  SpawnMaintainanceJobs(kSeat);
  EXPECT_EQ(CountJobs(kSeat), jobs);
}

// The maintenance pass finds the building jobs it merges into from one walk of the list. Each
// row stands jobs in the list first; every answer must be the job FindJob would give.
TEST_F(JobQueueTest, MaintenanceMergesIntoTheBuildingJobAWalkWouldFind) {
  FixtureWorldOptions options;
  options.territories = {{.terrain = 1, .owner = kSeat, .population = 100}};
  BuildFixtureWorld(options);
  ClearBuildingRecords();
  player[kSeat].ai.minister[ECONOMIC_MIN].priority = 20;
  PlaceFor(1, FARMBLDG1, 0, ECONOMIC_MIN, false);
  PlaceFor(1, FARMBLDG1, 2, ECONOMIC_MIN, false);
  struct Case {
    const char* standing;
    std::vector<std::vector<int>> jobs;  // kind and data, spawned in this order
    int forTile2;                        // building jobs whose data a walk matches to tile 2
    int total;                           // jobs in the list afterwards
  };
  const Case cases[] = {
      {"nothing", {}, 1, 2},
      {"an equal job behind others", {{BUILD_BLDG, 1, 2}, {STOCKPILE, 3}}, 1, 3},
      {"two equal jobs: the first is taken", {{BUILD_BLDG, 1, 2}, {BUILD_BLDG, 1, 2}}, 2, 3},
      {"a job with more data is no match", {{BUILD_BLDG, 1, 2, 7}}, 2, 3},
      {"a job of another territory", {{BUILD_BLDG, 2, 2}}, 1, 3},
      {"a wildcard tile takes both buildings", {{BUILD_BLDG, 1, -1}}, 1, 1},
      {"a wildcard kind takes the probe of its tile", {{-1, 1, 2}}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standing);
    CleanUpJobs();
    for (const std::vector<int>& j : c.jobs) {
      // Made by hand because a spawn would merge the second of two equal jobs into the first and
      // cannot give a job the kind -1.
      tagJob* job = NewJob();
      ASSERT_NE(job, nullptr);
      job->jobType = j[0];
      // Entry 0 of the row is the kind, so the data values are shifted down by one.
      for (size_t i = 1; i < j.size(); ++i) job->data[i - 1] = j[i];
      AddJobA(kSeat, job);
    }
    const CheckedJobList checked;
    SpawnMaintainanceJobs(kSeat);
    EXPECT_EQ(jobListCheck.differed, 0);
    int forTile2 = 0;
    for (tagJob* j : List(kSeat)) {
      // Looks at the first two data values alone, so the job with the extra 7 counts for tile 2
      // although it is no match for the probe.
      if ((j->jobType == BUILD_BLDG || j->jobType == -1) && j->data[0] == 1 &&
          (j->data[1] == 2 || j->data[1] == -1)) {
        ++forTile2;
      }
    }
    EXPECT_EQ(forTile2, c.forTile2);
    EXPECT_EQ(static_cast<int>(List(kSeat).size()), c.total);
  }
}

// Territory 1 has one fully staffed farm and one with a single worker, territory 2 has no
// buildings, and territory 3 gives the other seat an unstaffed farm. The answers depend on whether
// a building doing the task still has room for a worker.
TEST_F(JobQueueTest, LabourSlotsAndProductionCounts) {
  FixtureWorldOptions options;
  options.territories = {{.terrain = 1, .owner = kSeat, .population = 100, .food = 3},
                         {.terrain = 1, .owner = kSeat, .food = 3},
                         {.terrain = 1, .owner = kSeat + 1, .food = 3}};
  BuildFixtureWorld(options);
  ClearBuildingRecords();
  tagBuilding* full = PlaceBuildingRecord(1, FARMBLDG1, 0);
  tagBuilding* open = PlaceBuildingRecord(1, FARMBLDG1, 2);
  PlaceBuildingRecord(3, FARMBLDG1, 0);
  // Both farms are of one type, so the slot found on the first is used for the second as well.
  const int slot = GetTask(full, GROW_FOOD);
  ASSERT_GE(slot, 0);
  SetWorkers(full, slot, MaxLabor(full));
  SetWorkers(open, slot, 1);

  // The full farm comes first but has no room, so the search has to go on to the second.
  EXPECT_EQ(FindLaborSlot(&territory[1], GROW_FOOD), open);
  EXPECT_EQ(FindLaborSlot(&territory[1], RESEARCH_TECH), nullptr);
  EXPECT_EQ(FindLaborSlot(&territory[2], GROW_FOOD), nullptr);
  EXPECT_EQ(FindLaborSlot(nullptr, GROW_FOOD), nullptr);
  // A null territory asks about all the seat's territories: the half-empty farm is enough for 0,
  // whereas territory 2 on its own needs a building and gives 1.
  EXPECT_EQ(NeedBuilding(kSeat, GROW_FOOD, nullptr), 0);
  EXPECT_EQ(NeedBuilding(kSeat, GROW_FOOD, &territory[2]), 1);
  EXPECT_EQ(NeedBuilding(kSeat, GROW_FOOD, &territory[1]), 0);
  EXPECT_EQ(NeedBuilding(kSeat, RESEARCH_TECH, nullptr), 1);
  SetWorkers(open, slot, MaxLabor(open));
  EXPECT_EQ(NeedBuilding(kSeat, GROW_FOOD, nullptr), 1);  // every slot taken
  EXPECT_EQ(NeedBuilding(kSeat + 1, GROW_FOOD, nullptr), 0);

  // Both farms full: the present output is the potential one; emptying one farm lowers only the
  // present output, and the seat's total is its own territories' alone.
  const int fullNow = CountTerrProduction(&territory[1], GROW_FOOD, 0);
  EXPECT_GT(fullNow, 0);
  EXPECT_EQ(CountTerrProduction(&territory[1], GROW_FOOD, 1), fullNow);
  SetWorkers(open, slot, 0);
  const int half = CountTerrProduction(&territory[1], GROW_FOOD, 0);
  EXPECT_GT(half, 0);
  EXPECT_LT(half, fullNow);
  EXPECT_EQ(CountTerrProduction(&territory[1], GROW_FOOD, 1), fullNow);
  EXPECT_EQ(CountEmpireProduction(kSeat, GROW_FOOD, 0), half);
  EXPECT_EQ(CountEmpireProduction(kSeat, GROW_FOOD, 1), fullNow);
  EXPECT_EQ(CountTerrProduction(&territory[1], RESEARCH_TECH, 1), 0);
  // A territory without an owner produces nothing, not even as potential output, although its
  // farms still stand.
  territory[1].owner = -1;
  EXPECT_EQ(CountTerrProduction(&territory[1], GROW_FOOD, 1), 0);
}

// The spawns mix the kinds on purpose, and the listing must bring them together. Within a kind the
// list order holds, so the job spawned last comes first: the damaged CREATE_BLDG job stands above
// the farm one.
TEST_F(JobQueueTest, ListingGroupsJobsByKindWithTheirData) {
  FixtureWorldOptions options;
  options.territories = {{.terrain = 1, .owner = kSeat}};
  BuildFixtureWorld(options);
  std::snprintf(territory[1].name, sizeof territory[1].name, "%s", "Vessa");
  std::snprintf(player[kSeat].szPlayerName, sizeof player[kSeat].szPlayerName, "%s", "Ilk");
  SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 7, 3, 500, 0);
  SpawnCreateBldgJob(kSeat, LABOR_MIN, 12, FARMBLDG1, -1, GROW_FOOD, 0);
  SpawnMaintainMoraleJob(kSeat, GOVERNMENT_MIN, -4, 1, 0);
  // Building type 99 and reason 77 have no names, so the listing must print the bare numbers
  // rather than read outside its name tables.
  tagJob* odd = SpawnCreateBldgJob(kSeat, LABOR_MIN, 1, 99, 1, 77, 0);
  odd->minister = 9;  // as a damaged save could hold it
  // A task-force job names the force's goal, not the slot it sits in.
  taskForce[kSeat][4].goal = 2;
  SpawnTaskforceJob(kSeat, WAR_MIN, 3, 4, 0);
  // One past the last valid slot, which must be listed as "None" without reading a task force
  // there.
  SpawnTaskforceJob(kSeat, WAR_MIN, 3, TASK_FORCES_PER_SEAT, 0);
  // Taken from the table, so the expected lines stay right if the building is renamed.
  const std::string farm = buildingStats[FARMBLDG1].name;
  const std::vector<std::string> want = {
      "Job Type: CREATE_BLDG  Minister: 9  Priority: 1",
      "Building Type: 99",
      "Territory: Vessa",
      "Reason: 77",
      "Job Type: CREATE_BLDG  Minister: LABOR_MIN  Priority: 12",
      "Building Type: " + farm,
      "Territory: Best",
      "Reason: GROW_FOOD",
      "Job Type: FILL_TASKFORCE  Minister: WAR_MIN  Priority: 3",
      "Taskforce Type: None",
      "Job Type: FILL_TASKFORCE  Minister: WAR_MIN  Priority: 3",
      "Taskforce Type: 2",
      "Job Type: GET_MATERIAL  Minister: ECONOMIC_MIN  Priority: 7",
      std::string("Material: ") + SZ_RESOURCE_NAMES[3],
      "Demand: 500",
      "Job Type: MAINTAIN_MORALE  Minister: GOVERNMENT_MIN  Priority: -4",
      "Territory: Vessa",
  };
  EXPECT_EQ(AIJobLines(kSeat), want);
  // The debug dump names the same jobs, three lines each, a damaged minister as its number.
  static std::vector<std::string> dumped;
  dumped.clear();
  const DebugReceiver before = SetDebugReceiver([](const char* text) { dumped.emplace_back(text); });
  DumpJobs(kSeat);
  // Put back before the first ASSERT, so that a failure does not leave the test's receiver in
  // place.
  SetDebugReceiver(before);
  // Six jobs at three lines each.
  ASSERT_EQ(dumped.size(), 18u);
  std::vector<std::string> dumpedTypes, listedTypes;
  for (size_t i = 0; i < dumped.size(); i += 3) {
    dumpedTypes.push_back(dumped[i]);
    // A search limited to position 0 tests for a prefix without looking through the rest of the
    // line.
    EXPECT_EQ(dumped[i + 1].rfind("    Minister: ", 0), 0u) << dumped[i + 1];
    EXPECT_EQ(dumped[i + 2].rfind("    Priority: ", 0), 0u) << dumped[i + 2];
  }
  for (const std::string& line : want) {
    // The listing has kind, minister and priority on one line and the dump splits them, so the
    // line is cut at "  Minister" to leave text that equals the dump's first line.
    if (line.rfind("Job Type: ", 0) == 0) listedTypes.push_back(line.substr(0, line.find("  Minister")));
  }
  // Sorted because the comparison is about which jobs are named, not the order in which the two
  // outputs name them.
  std::sort(dumpedTypes.begin(), dumpedTypes.end());
  std::sort(listedTypes.begin(), listedTypes.end());
  EXPECT_EQ(dumpedTypes, listedTypes);
  EXPECT_NE(std::find(dumped.begin(), dumped.end(), "    Minister: 9"), dumped.end());
  EXPECT_EQ(AIJobsTitle(kSeat), "Jobs for player #2, the Ilk");
  EXPECT_TRUE(AIJobLines(kSeat + 1).empty());
  // TearDown does not restore task forces, and a goal left here would give this seat an extra job
  // in a later maintenance pass.
  taskForce[kSeat][4] = TASK_FORCE{};
}

}  // namespace job_queue_test
