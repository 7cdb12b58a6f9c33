// One whole turn of a game of seven computer seats on a huge planet: the turn start, the seven
// computer turns in the empire-control phase, and every rule phase after it. The games of seeds 1
// to 3 (autogame --computers 7 --size huge --seed N) are each played headless once to turn 60 and
// once to turn 150 and saved as that turn begins; every
// iteration loads the saved game (outside the timing) and plays that one turn.
//
// The figure that counts is turn_cpu_ms, the processor time of the playing thread per turn, held
// against target_ms (12 ms); within_target is 1 when the turn stays within it. A game that cannot
// be played to its turn, saved or loaded ends the program with status 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "ai/computer_player.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/session_loop.h"
#include "engine/state/globals.h"
#include "tools/headless_game.h"

namespace {

// Processor time a computer turn may take on a huge planet with seven computer seats.
constexpr double kTargetMs = 12.0;
constexpr int kIterations = 5;

[[noreturn]] void FixtureFailed(const char* what, int seed, int turn) {
  std::fprintf(stderr, "computer_turn_bench: %s (seed %d, turn %d)\n", what, seed, turn);
  std::exit(1);
}

// The saved game of the seed as the turn begins, written once per program.
const std::string& SavedGamePath(int seed, int turn) {
  static std::map<std::pair<int, int>, std::string> paths;
  auto found = paths.find({seed, turn});
  if (found != paths.end()) return found->second;
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("kestrane-computer-turn-bench-" + std::to_string(seed) + "-" +
                             std::to_string(turn) + ".SAV"))
                               .string();
  HeadlessOptions o;
  o.computers = 7;
  o.size = WT_HUGE;
  o.turns = turn;
  o.gameSeed = static_cast<uint32_t>(seed);  // the computers' own generator as autogame seeds it
  o.savePath = file;
  const HeadlessResult r = PlayHeadlessGame(o);
  for (const std::string& fault : r.broken) std::fprintf(stderr, "broken: %s\n", fault.c_str());
  if (r.saved.empty()) FixtureFailed("the game could not be played to its saved turn", seed, turn);
  return paths.emplace(std::make_pair(seed, turn), file).first->second;
}

double ThreadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_ComputerTurn(benchmark::State& state) {
  const int seed = static_cast<int>(state.range(0));
  const int turn = static_cast<int>(state.range(1));
  const std::string& path = SavedGamePath(seed, turn);
  // The game's own presentation without a front end: the computer seats play first in the
  // empire-control phase and end their own turns.
  gameHooks = GameHooks{};
  // Counts the computer turns played (each begins with the same first step).
  int64_t computerTurns = 0;
  gameHooks.trace = [&computerTurns](const char* step) {
    if (std::strcmp(step, kQuorStepNames[0]) == 0) ++computerTurns;
  };
  double turnMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    gameOver = 0;
    const bool loaded = LoadHeadlessSavedGame(path);
    if (!loaded || gameTurn != turn) FixtureFailed("the saved game did not load", seed, turn);
    state.ResumeTiming();
    const double start = ThreadMs();
    PlayTurn();
    turnMs += ThreadMs() - start;
  }
  const double perTurn = turnMs / static_cast<double>(state.iterations());
  state.counters["turn_cpu_ms"] = perTurn;
  state.counters["target_ms"] = kTargetMs;
  state.counters["within_target"] = perTurn <= kTargetMs ? 1 : 0;
  state.counters["computer_turns"] =
      benchmark::Counter(static_cast<double>(computerTurns), benchmark::Counter::kAvgIterations);
  gameHooks = GameHooks{};
}
BENCHMARK(BM_ComputerTurn)
    ->ArgNames({"seed", "turn"})
    ->ArgsProduct({{1, 2, 3}, {60, 150}})
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

}  // namespace
