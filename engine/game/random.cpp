/*
 * Steps two independent linear congruential generators: a synchronised one held as two 32-bit
 * halves and a machine-local one. Both synchronised draws advance the same state, so one extra or
 * missing call shifts what follows.
 */
#include "engine/game/random.h"

namespace {
uint32_t syncLo = 0;
uint32_t syncHi = 0;
uint32_t localState = 0;
}  // namespace

void MySrand(uint32_t seed) {
  syncLo = seed;
  syncHi = 0;
}

int MyRand(const char* /*whereFrom*/) {
  // Only the low half moves, wrapping at 32 bits; after MySrand(0) the first two results are 0 and
  // 346.
  syncLo = syncLo * 0x015A4E35u + 1u;
  return static_cast<int>((syncLo >> 16) & 0x7FFF);
}

int32_t MyRandom(int32_t mod, const char* /*whereFrom*/) {
  if (mod == 0) return 0;
  uint64_t state = (static_cast<uint64_t>(syncHi) << 32) | syncLo;
  state = state * 0x0000015A00004E35ull + 1u;
  syncLo = static_cast<uint32_t>(state);
  syncHi = static_cast<uint32_t>(state >> 32);
  // Clearing the top bit keeps the remainder non-negative.
  const int32_t value = static_cast<int32_t>(syncHi & 0x7FFFFFFFu);
  return value % mod;
}

uint32_t MyRandLow() { return syncLo; }
uint32_t MyRandHigh() { return syncHi; }
void MyRandSetState(uint32_t lo, uint32_t hi) {
  syncLo = lo;
  syncHi = hi;
}

int LocalRand() {
  localState = localState * 1103515245u + 12345u;
  return static_cast<int>((localState >> 16) & 0x7FFF);
}

void LocalSrand(uint32_t seed) { localState = seed; }
uint32_t LocalRandState() { return localState; }
