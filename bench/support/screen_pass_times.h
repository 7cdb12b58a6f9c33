// The timing of a screen benchmark's passes: each pass's milliseconds, their mean and the slowest,
// reported as the counters the screen benchmarks share (open_draw_ms, slowest_ms, the target and
// within_target).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "platform/null/null_backend.h"
#include "presentation/presentation_services.h"

class ScreenPassTimes {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }

  // Ends the pass begun by Start and answers its milliseconds.
  double Stop() {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    total_ += ms;
    slowest_ = std::max(slowest_, ms);
    ++passes_;
    return ms;
  }

  int passes() const { return passes_; }

  // targetCounter names the counter that carries targetMs.
  void Report(benchmark::State& state, double targetMs, const char* targetCounter = "target_ms") const {
    const double mean = passes_ > 0 ? total_ / passes_ : 0;
    state.counters["open_draw_ms"] = mean;
    state.counters["slowest_ms"] = slowest_;
    state.counters[targetCounter] = targetMs;
    state.counters["within_target"] = mean <= targetMs ? 1 : 0;
  }

 private:
  std::chrono::steady_clock::time_point start_{};
  double total_ = 0;
  double slowest_ = 0;
  int passes_ = 0;
};

// Opens and draws a screen once a pass (openAndDraw answers whether it opened), timing the opening
// and drawing but not the closing, and reports the passes against targetMs. A screen that does not
// open stops the run with notOpened.
template <class OpenAndDraw, class Close>
void TimeScreenOpenings(benchmark::State& state, OpenAndDraw openAndDraw, Close close, const char* notOpened,
                        double targetMs, const char* targetCounter = "target_ms") {
  ScreenPassTimes times;
  for (auto _ : state) {
    times.Start();
    if (!openAndDraw()) {
      state.SkipWithError(notOpened);
      break;
    }
    times.Stop();
    benchmark::DoNotOptimize(gpPlayOffport->base);
    close();
  }
  times.Report(state, targetMs, targetCounter);
}

// What a screen benchmark says when its screen fails, and its target.
struct ScreenOpenings {
  const char* notOpened;       // the first, checked opening failed
  const char* drewNothing;     // the first opening left the screen as it was
  const char* notOpenedAgain;  // a timed opening failed
  double targetMs;
  const char* targetCounter = "target_ms";
};

// No more to check of a screen than that it opens and draws.
struct NoScreenCheck {
  const char* operator()() const { return nullptr; }
};

// Unless an earlier step failed, opens and draws the screen once and checks it: it must open,
// pass `check` (which answers null or why not) and change the screen; it is closed again. Then
// times its openings (TimeScreenOpenings). The run stops with the first failure.
template <class OpenAndDraw, class Close, class Check = NoScreenCheck>
void CheckAndTimeScreenOpenings(benchmark::State& state, const char* failure, OpenAndDraw openAndDraw, Close close,
                                const ScreenOpenings& openings, Check check = {}) {
  if (failure == nullptr) {
    const uint64_t under = plat::null::FramebufferHash();
    if (!openAndDraw()) {
      failure = openings.notOpened;
    } else if (const char* why = check()) {
      failure = why;
    } else if (plat::null::FramebufferHash() == under) {
      failure = openings.drewNothing;
    }
    close();
  }
  if (failure != nullptr) {
    state.SkipWithError(failure);
    return;
  }
  TimeScreenOpenings(state, openAndDraw, close, openings.notOpenedAgain, openings.targetMs, openings.targetCounter);
}
