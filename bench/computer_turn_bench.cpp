// One whole turn of a game of seven computer seats on a huge planet: the turn start, the seven
// computer turns in the empire-control phase, and every rule phase after it. The game is played
// headless to turn 60 on fixed seeds once; every iteration loads the game as turn 60 begins
// (outside the timing) and plays that one turn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ai/computer_player.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "tools/headless_game.h"

namespace {

constexpr int kTurn = 60;

// The saved game as turn kTurn begins, written once per program.
const std::string& SavedGamePath() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / "kestrane-computer-turn-bench.SAV").string();
    HeadlessOptions o;
    o.computers = 7;
    o.size = WT_HUGE;
    o.turns = kTurn;
    o.gameSeed = 1;
    o.computerSeed = 1;
    o.savePath = file;
    const HeadlessResult r = PlayHeadlessGame(o);
    for (const std::string& fault : r.broken) std::fprintf(stderr, "broken: %s\n", fault.c_str());
    return r.saved.empty() ? std::string() : file;
  }();
  return path;
}

void BM_ComputerTurn(benchmark::State& state) {
  const std::string& path = SavedGamePath();
  if (path.empty()) {
    state.SkipWithError("the game could not be played to its saved turn");
    return;
  }
  // The game's own presentation without a front end: the computer seats play first in the
  // empire-control phase and end their own turns.
  gameHooks = GameHooks{};
  // Counts the computer turns played (each begins with the same first step).
  int64_t computerTurns = 0;
  gameHooks.trace = [&computerTurns](const char* step) {
    if (std::strcmp(step, kQuorStepNames[0]) == 0) ++computerTurns;
  };
  for (auto _ : state) {
    state.PauseTiming();
    gameOver = 0;
    const bool loaded = LoadHeadlessSavedGame(path);
    state.ResumeTiming();
    if (!loaded || gameTurn != kTurn) {
      state.SkipWithError("the saved game did not load");
      break;
    }
    PlayTurn();
  }
  state.counters["computer_turns"] =
      benchmark::Counter(static_cast<double>(computerTurns), benchmark::Counter::kAvgIterations);
  gameHooks = GameHooks{};
}
BENCHMARK(BM_ComputerTurn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
