// The golden game on every compiler and build: its canonical images after the pinned turns carry
// the pinned section hashes, and a build that parts from them names the first section that
// differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screens/event_log.h"
#include "support/golden_game.h"

namespace {

TEST(GoldenGameHashes, ImagesAfterThePinnedTurnsHaveThePinnedHashes) {
  int last = 0;
  for (const GoldenPin& pin : GoldenPins()) last = std::max(last, pin.turn);
  const GoldenGameRun run = PlayGoldenGame({.turns = last});
  ASSERT_EQ(run.images.size(), static_cast<size_t>(last));
  ASSERT_EQ(run.eventsBefore.size(), run.images.size());

  // The pins cover battles and research: before the last pinned image the seats fought and
  // learned technologies, in every build.
  int battles = 0;
  int learned = 0;
  for (size_t i = 0; i < run.eventsBefore.back(); ++i) {
    switch (run.events[i].event) {
      case E_DEFENDED_TER:
      case E_LOST_TER:
      case E_WON_INVASION:
      case E_LOST_INVASION:
      case E_LOST_INV2INV: ++battles; break;
      case E_NEW_TECH: ++learned; break;
      default: break;
    }
  }
  EXPECT_GT(battles, 0);
  EXPECT_GT(learned, 0);
  // And one pinned image holds battle records, replay snapshots included.
  size_t keptBytes = 0;
  for (const GoldenPin& pin : GoldenPins()) {
    for (const StateImage::Section& s : run.images[static_cast<size_t>(pin.turn - 1)].sections) {
      if (s.name == "kept battles") keptBytes += s.size;
    }
  }
  EXPECT_GT(keptBytes, 0u) << "no pinned image holds a battle to replay";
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
