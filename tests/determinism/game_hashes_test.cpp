// The same game on every compiler and build: the state after five headless turns on generated
// planets, pinned by its hash. The optimised, sanitizer and clang builds all run this.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/game_state_reset.h"
#include "support/headless_game.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"

namespace {

// Each section's own hash, so that two builds' failure messages show where they part.
std::string SectionHashes(const StateImage& image) {
  std::string out;
  for (const StateImage::Section& s : image.sections) {
    char line[96];
    std::snprintf(line, sizeof line, "\n  %-24s %016llx", s.name.c_str(),
                  static_cast<unsigned long long>(SectionHash(image, s)));
    out += line;
  }
  return out;
}

struct PinnedGame {
  GeneratedGame game;
  uint64_t hash;
};

TEST(GameHashes, FiveTurnsOnGeneratedPlanetsGiveThePinnedState) {
  const PinnedGame pinned[] = {
      {{.seed = 1, .seats = 3, .size = WT_SMALL, .turns = 5}, 0x4C19D3821468A6F6ull},
      {{.seed = 77, .seats = 5, .size = WT_MEDIUM, .turns = 5}, 0x49534EEE67A80939ull},
      {{.seed = 2024, .seats = 7, .size = WT_LARGE, .turns = 5}, 0xF1C8FABCC368DF00ull},
  };
  for (const PinnedGame& p : pinned) {
    SCOPED_TRACE(testing::Message() << "seed " << p.game.seed);
    ResetGameState();
    ScriptedFrontEnd fe;
    PlayGeneratedGame(p.game, fe);
    ASSERT_EQ(fe.turnsPlayed, 5);
    const StateImage image = TakeStateImage();
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%016llXull", static_cast<unsigned long long>(image.hash));
    EXPECT_EQ(image.hash, p.hash) << hex << SectionHashes(image);
  }
}

}  // namespace
