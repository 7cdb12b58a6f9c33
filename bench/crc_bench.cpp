// The game-state checksum against zlib's crc32 on the same buffers: a small record and a whole
// saved game's worth of bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gamelib/core/crc32.h"

namespace {

// Both run over the first bytes of one random megabyte.
const uint8_t* Bytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(size_t{1} << 20);
    std::mt19937 rng(5);
    for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
    return b;
  }();
  return bytes.data();
}

void BM_CalculateBufferCRC(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const uint8_t* p = Bytes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalculateBufferCRC(p, static_cast<uint32_t>(size)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const uint8_t* p = Bytes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32_z(crc32_z(0L, Z_NULL, 0), p, size));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_CalculateBufferCRC)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(4096)->Arg(1 << 20);
