// The noise the sound and music synthesizers mix in: a small xorshift generator of our own, so
// the same seed gives the same samples on every system. The offset keeps two users' streams from
// starting alike for equal seeds.
#pragma once

#include <cstdint>

struct SynthNoise {
  uint32_t state;
  SynthNoise(uint32_t seed, uint32_t offset) : state(seed * 2654435761u + offset) {
    if (state == 0) state = 1;
  }
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // -1..1
  double Signed() { return static_cast<double>(Next()) / 2147483648.0 - 1.0; }
  // 0..1
  double Unit() { return static_cast<double>(Next()) / 4294967296.0; }
};
