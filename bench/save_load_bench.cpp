// Saving and loading the largest game the tables hold: a 40 by 40 planet of 111 territories, 1200
// buildings, 560 units, every production queue full, 50 event-log entries, job lists and task
// forces for every seat. A save or a load must fit well inside one tick of the play window
// (66 ms, kTargetMs: a mean over it fails the benchmark). Measured: the whole operations
// (SaveGame, DoLoadGameData with every step after the sections), and the sections alone through
// one open file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/ai_services.h"
#include "ai/job_pool.h"
#include "engine/game/global_ids.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random_events.h"
#include "engine/game/session_loop.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/save/loading.h"
#include "engine/save/saved_game_format.h"
#include "engine/save/saving.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "largest_game.h"
#include "screens/event_log.h"

namespace {

constexpr int kTerritories = kLargestTerritories;

void FillQueues() {
  UnitTaskStats entry{};
  entry.shTaskLaborToComplete = 40;
  for (int m = 0; m < TOTAL_MATERIALS; ++m) entry.iMaterials[m] = m;
  for (int n = 1; n <= kTerritories; ++n) {
    CreateTerritoryQueues(&territory[n]);
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      UnitList* q = GetQueuePointer(&territory[n], uq);
      for (int k = 0; q != nullptr && k < MAX_QUEUE_ENTRIES; ++k) {
        entry.chType = static_cast<int8_t>(1 + (n + k) % (TOTAL_UNIT_TYPES - 1));
        q->EnQueue(&entry);
      }
    }
  }
}

// The research queue of the local human.
void FillResearch() {
  TechNodeRef head{0};
  for (int tech = 1; tech <= 20; ++tech) AddQueueTech(&head, tech);
  player[0].headTech = head;
}

void FillComputerPlayers() {
  CleanUpJobs();
  for (int p = 0; p < NUM_SEATS; ++p) {
    tagJob* last = &jobQueue[p];
    for (int k = 0; k < 100; ++k) {
      tagJob* job = NewJob();
      if (job == nullptr) break;
      job->jobType = CREATE_BLDG + k % (TOTAL_JOB_TYPES - CREATE_BLDG);
      job->priority = k;
      job->prevJob = JobRefOf(last);
      last->nextJob = JobRefOf(job);
      last = job;
    }
    for (int i = 0; i < TASK_FORCES_PER_SEAT; ++i) {
      TASK_FORCE& tf = taskForce[p][i];
      tf = TASK_FORCE{};
      tf.goal = 1;
      tf.reason = 1;
      tf.enemy = -1;
      tf.owner = static_cast<int16_t>(p);
      tf.dst = TerRefFromNumber(i % kTerritories + 1);
      tf.data[0] = 1 + i % TASK_FORCE_MEMBERS;  // members wanted
    }
  }
  for (int i = 0; i < RANDOM_EVENT_SLOTS; ++i) {
    randomEvent[i].type = 1 + i % 9;
    randomEvent[i].t = TerRefFromNumber(i + 1);
    randomEvent[i].timer = 3;
  }
}

void FillEventLog() {
  DoClearEventLog();
  const std::string text(55, 'e');
  for (int i = 0; i < EVENT_LOG_SIZE; ++i) {
    SaveEventText(text.c_str(), E_UNIT_VETERAN, static_cast<int>(text.size()));
  }
}

char folder[] = "/tmp/kestrane-bench-save-XXXXXX";
bool fixtureLoads = false;

// A save or a load must fit well inside one tick of the play window.
constexpr double kTargetMs = 66.0;

// The sections of the game in memory, written to name through one open file.
int WriteHugeGame(const char* name) {
  const plat::HANDLE h =
      plat::CreateFileA(name, plat::GENERIC_WRITE, 0, nullptr, plat::CREATE_ALWAYS, 0, 0);
  if (h == plat::INVALID_HANDLE_VALUE) return 0;
  const int ok = WriteAllSections(h);
  plat::CloseHandle(h);
  return ok;
}

// The huge game, saved once to "huge.SAV" in a folder of the run's own.
void SetUpHugeGame() {
  static bool done = false;
  if (done) return;
  done = true;
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  std::atexit([] {
    std::remove("huge.SAV");
    if (chdir("/") == 0) rmdir(folder);
  });
  gameHooks.userMessage = [](const char*, const char*, int, int) { return 1; };
  ClearGameRecords();
  gameTurn = 40;
  eventsOn = 1;
  allowAlliances = 1;
  BuildLargestPlanet();
  SeatLargestGame();
  FillResearch();
  FillQueues();
  PlaceLargestGameBuildings();
  PlaceLargestGameArmies();
  FillComputerPlayers();
  FillEventLog();
  curGlobalID = BUILDING_POOL_SIZE + ARMY_POOL_SIZE;
  // A fixture the loader refuses would leave the load benchmarks measuring nothing.
  fixtureLoads = WriteHugeGame("huge.SAV") == 1 && DoLoadGameData("huge.SAV", 1) == 1;
}

// Stops a benchmark whose fixture was not saved or does not load; true when it may run.
bool FixtureReady(benchmark::State& state) {
  SetUpHugeGame();
  if (!fixtureLoads) {
    state.SkipWithError("the largest game was not saved or is refused by the loader");
  }
  return fixtureLoads;
}

// Times each iteration's body and fails the benchmark when the mean is over the target; the
// target is reported beside the figures.
class TargetClock {
 public:
  explicit TargetClock(benchmark::State& state) : state_(state) {}
  ~TargetClock() {
    state_.counters["target_ms"] = kTargetMs;
    if (iterations_ == 0) return;
    const double meanMs = totalMs_ / static_cast<double>(iterations_);
    state_.counters["mean_ms"] = meanMs;
    if (meanMs > kTargetMs) state_.SkipWithError("the mean is over the target");
  }
  template <typename Body>
  bool Time(Body body) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = body();
    totalMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
    ++iterations_;
    return ok;
  }

 private:
  benchmark::State& state_;
  double totalMs_ = 0;
  int64_t iterations_ = 0;
};

void BM_SaveGame(benchmark::State& state) {
  if (!FixtureReady(state)) return;
  TargetClock clock(state);
  for (auto _ : state) {
    if (!clock.Time([] { return SaveGame("huge.SAV", 0, 0) == 1; })) {
      state.SkipWithError("the save failed");
      break;
    }
  }
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  if (!FixtureReady(state)) return;
  TargetClock clock(state);
  for (auto _ : state) {
    if (!clock.Time([] { return DoLoadGameData("huge.SAV", 1) == 1; })) {
      state.SkipWithError("the load failed");
      break;
    }
  }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

// The fifteen sections alone, written to and read from an open file.
void BM_WriteSections(benchmark::State& state) {
  if (!FixtureReady(state)) return;
  for (auto _ : state) {
    if (WriteHugeGame("sections.SAV") != 1) {
      state.SkipWithError("a section was not written");
      break;
    }
  }
  std::remove("sections.SAV");
}
BENCHMARK(BM_WriteSections)->Unit(benchmark::kMillisecond);

void BM_ReadSections(benchmark::State& state) {
  if (!FixtureReady(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    ResetVariables(1);
    state.ResumeTiming();
    plat::HANDLE h = plat::CreateFileA("huge.SAV", plat::GENERIC_READ, 0, nullptr,
                                       plat::OPEN_EXISTING, 0, 0);
    const bool ok = GetHeader(h) == HEADER_SUCCESS && ReadAllSections(h, 1) == 1;
    plat::CloseHandle(h);
    if (!ok) {
      state.SkipWithError("a section was not read");
      break;
    }
  }
}
BENCHMARK(BM_ReadSections)->Unit(benchmark::kMillisecond);

}  // namespace
