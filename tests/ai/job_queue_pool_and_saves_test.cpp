// The job lists where they meet the rest of the game: the per-turn maintenance pass over units
// that sit anywhere in their pool, and material demands read back from a saved game.
#include "ai/job_queue.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/game/sort_orders.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"

namespace review_job_queue_test {

constexpr int kSeat = 1;

class JobQueueAcrossTheGame : public ::testing::Test {
 protected:
  void SetUp() override {
    CleanUpJobs();
    FixtureWorldOptions options;
    options.territories = {{.terrain = 1, .owner = kSeat, .population = 10},
                           {.terrain = 1, .owner = kSeat + 1}};
    BuildFixtureWorld(options);
    ClearBuildingRecords();
    for (tagArmy& a : armies) a = tagArmy{};
  }
  void TearDown() override {
    for (tagArmy& a : armies) a = tagArmy{};
    CleanUpJobs();
  }

  // The armies' identifiers of seat kSeat's unit jobs, front to back.
  static std::vector<int> UnitJobs() {
    std::vector<int> ids;
    for (tagJob* j = ResolveJob(jobQueue[kSeat].nextJob); j != nullptr; j = ResolveJob(j->nextJob)) {
      if (j->jobType == MAINTAIN_UNIT) ids.push_back(j->data[0]);
    }
    return ids;
  }
  static void PutUnit(int index, int gid) {
    armies[index].type = INFANTRY1;
    armies[index].owner = kSeat;
    armies[index].globalID = static_cast<uint16_t>(gid);
  }
};

// The same units, wherever a load or a state resend has put them in the pool, give the same job
// list: equal priorities are serviced nearest the front first, so the list's order decides which
// unit the seat looks after first.
TEST_F(JobQueueAcrossTheGame, UnitJobsFollowIdentifiersNotPoolPlaces) {
  PutUnit(3, 70);
  PutUnit(9, 20);
  PutUnit(15, 45);
  SortArrays();
  SpawnMaintainanceJobs(kSeat);
  const std::vector<int> scattered = UnitJobs();
  ASSERT_EQ(scattered.size(), 3u);

  CleanUpJobs();
  for (tagArmy& a : armies) a = tagArmy{};
  // Compacted in identifier order.
  PutUnit(0, 20);
  PutUnit(1, 45);
  PutUnit(2, 70);
  SortArrays();
  SpawnMaintainanceJobs(kSeat);
  EXPECT_EQ(UnitJobs(), scattered);
}

// A material demand standing in a loaded game may be as large as the file says; a further
// request for the material must not wrap the demand round to a negative amount.
TEST_F(JobQueueAcrossTheGame, MaterialDemandDoesNotWrapWhenRequestsAddUp) {
  tagJob* loaded = SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 10, 3, 1, 0);
  ASSERT_NE(loaded, nullptr);
  loaded->data[1] = INT_MAX - 5;
  tagJob* merged = SpawnGetMaterialJob(kSeat, ECONOMIC_MIN, 10, 3, 100, 0);
  ASSERT_EQ(merged, loaded);
  const int demand = merged->data[1];
  EXPECT_GT(demand, 0);
}

// A service routine that frees its own job and asks for something else in the same breath: the
// new request takes the freed record, and must enter the pass as any new request does, not be
// aged as if it were the job just serviced.
void ReplaceByStockpile(int p, tagJob* job) {
  RemoveJob(job);
  SpawnStockpileJob(p, ECONOMIC_MIN, 50, 4, 0);
}

TEST_F(JobQueueAcrossTheGame, ARequestMadeInAFreedRecordIsNotAgedAsTheServicedJob) {
  const JobServiceRoutine old = ReplaceJobService(CREATE_UNIT, ReplaceByStockpile);
  tagJob* unit = SpawnCreateUnitJob(kSeat, WAR_MIN, 60, INFANTRY1, -1, 0);
  ASSERT_NE(unit, nullptr);
  ServiceAllJobs(kSeat);
  ReplaceJobService(CREATE_UNIT, old);
  tagJob* stock = ResolveJob(jobQueue[kSeat].nextJob);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->jobType, STOCKPILE);
  // Entered at 50, serviced once by its placeholder, which blocks it: 51.
  EXPECT_EQ(stock->priority, 51);
}

}  // namespace review_job_queue_test
