// The three random-number generators of the game.
//
// The synchronised generator drives every rule and must draw the same sequence on every
// machine of a network game; the machine-local generator serves cosmetic and local choices.
// Draw at most once per statement: C++ leaves the order of operands unspecified.
#pragma once
#include <cstdint>

#include "platform/state_reset.h"

namespace random_state {
// Synchronised generator: 64-bit state hi:lo shared by both operations. Kept here so the draws,
// which world building makes by the million, inline.
inline uint32_t syncLo = 0;
inline uint32_t syncHi = 0;
inline uint32_t local = 0;
}  // namespace random_state

// lo = seed, hi = 0
inline void MySrand(uint32_t seed) {
  random_state::syncLo = seed;
  random_state::syncHi = 0;
}

// 32-bit step, 15-bit result. whereFrom names the caller for diagnostics only.
inline int MyRand(const char* whereFrom = "") {
  (void)whereFrom;
  random_state::syncLo = random_state::syncLo * 0x015A4E35u + 1u;
  return static_cast<int>((random_state::syncLo >> 16) & 0x7FFF);
}

// 64-bit step, result modulo mod; 0 without a draw when mod is 0.
inline int32_t MyRandom(int32_t mod, const char* whereFrom = "") {
  (void)whereFrom;
  if (mod == 0) return 0;
  uint64_t state = (static_cast<uint64_t>(random_state::syncHi) << 32) | random_state::syncLo;
  state = state * 0x0000015A00004E35ull + 1u;
  random_state::syncLo = static_cast<uint32_t>(state);
  random_state::syncHi = static_cast<uint32_t>(state >> 32);
  return static_cast<int32_t>(random_state::syncHi & 0x7FFFFFFFu) % mod;
}

inline uint32_t MyRandLow() { return random_state::syncLo; }   // tests, saved games
inline uint32_t MyRandHigh() { return random_state::syncHi; }
inline void MyRandSetState(uint32_t lo, uint32_t hi) {
  random_state::syncLo = lo;
  random_state::syncHi = hi;
}

// Machine-local generator.
inline int LocalRand() {
  random_state::local = random_state::local * 1103515245u + 12345u;
  return static_cast<int>((random_state::local >> 16) & 0x7FFF);
}
inline void LocalSrand(uint32_t seed) { random_state::local = seed; }
inline uint32_t LocalRandState() { return random_state::local; }

KESTRANE_HEADER_STATE_RESET(randomStateReset, kResetState, [] {
  MySrand(0);
  LocalSrand(0);
});
