/*
 * Finds local generator seeds by trying them upward from 0 until the draws that follow satisfy a
 * test.
 */
#include "support/local_draws.h"

#include <cstdint>

#include "engine/game/random.h"

void SeedWhere(const std::function<bool()>& fits) {
  for (uint32_t seed = 0;; ++seed) {
    LocalSrand(seed);
    if (fits()) {
      // Testing used up draws, so the seed is set again.
      LocalSrand(seed);
      return;
    }
  }
}

void NextDraws(const std::vector<int>& values) {
  SeedWhere([&] {
    for (int v : values) {
      if (static_cast<int>(LocalRand() % 100) != v && v >= 0) return false;
    }
    return true;
  });
}

int ChanceOf(const std::function<int()>& decide) {
  for (int d = 0; d < 100; ++d) {
    NextDraws({d});
    if (decide() == 0) return d;
  }
  return 100;
}
