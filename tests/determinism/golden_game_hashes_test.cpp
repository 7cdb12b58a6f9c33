// The golden game on every compiler and build: its canonical images after the pinned turns carry
// the pinned section hashes, and a build that parts from them names the first section that
// differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

  // A build that parts from the pins is told where: the first section whose hash differs.
  GoldenPin moved = GoldenPins().front();
  const StateImage& image = run.images[static_cast<size_t>(moved.turn - 1)];
  for (auto& [name, hash] : moved.sections) {
    if (std::string(name) == "territories" || std::string(name) == "units") hash ^= 1;
  }
  const std::string expected =
      "after turn " + std::to_string(moved.turn) + " the first section that differs is territories;";
  EXPECT_EQ(CompareWithPin(image, moved).rfind(expected, 0), 0u);
}

}  // namespace
