// The golden game on every compiler and build: its canonical images after the pinned turns carry
// the pinned section hashes, and a build that parts from them names the first section that
// differs.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/golden_game.h"

namespace {

TEST(GoldenGameHashes, ImagesAfterThePinnedTurnsHaveThePinnedHashes) {
  int last = 0;
  for (const GoldenPin& pin : GoldenPins()) last = std::max(last, pin.turn);
  const GoldenGameRun run = PlayGoldenGame({.turns = last});
  ASSERT_EQ(run.images.size(), static_cast<size_t>(last));
  for (const GoldenPin& pin : GoldenPins()) {
    EXPECT_EQ(CompareWithPin(run.images[static_cast<size_t>(pin.turn - 1)], pin), "");
  }
}

}  // namespace
