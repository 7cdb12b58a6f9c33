// Saving, restoring and comparing the synchronised generator in tests.
#pragma once
#include <cstdint>

#include "engine/game/random.h"

struct GeneratorState {
  uint32_t lo;
  uint32_t hi;
  bool operator==(const GeneratorState&) const = default;
};

inline GeneratorState SaveGenerator() { return {MyRandLow(), MyRandHigh()}; }
inline void RestoreGenerator(GeneratorState s) { MyRandSetState(s.lo, s.hi); }

// How many draws lie between two states (each draw moves the state the same way whatever its
// modulus); -1 when `after` is not reached within `limit` draws.
inline int DrawsBetween(GeneratorState before, GeneratorState after, int limit = 1000000) {
  const GeneratorState saved = SaveGenerator();
  RestoreGenerator(before);
  int n = 0;
  while (!(SaveGenerator() == after)) {
    if (n == limit) {
      n = -1;
      break;
    }
    MyRandom(1);
    ++n;
  }
  RestoreGenerator(saved);
  return n;
}
