// One whole turn of a seven-computer game on a huge planet.
#include <benchmark/benchmark.h>

#include "tools/headless_game.h"

static void BM_ComputerTurn(benchmark::State& state) {
  for (auto _ : state) {
  }
}
BENCHMARK(BM_ComputerTurn);
