// A game the computer players play: three computer seats, played by the game's own turn phase,
// beside a scripted human, 20 turns on a generated planet. Played twice from the same seeds it saves the same game byte for byte, and
// the saved game's hash is pinned, so every build and compiler must reproduce it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/computer_game.h"
#include "support/net_world_fixture.h"
#include "support/state_image.h"
#include "support/temp_folder.h"

namespace computer_game_hashes_test {

// The hash (FNV-1a) of the saved game after turn 20 of the game below (taken in turn 21's phase,
// once its computer turns have run). It moves whenever the computer players come to act
// differently, or the saved event log or the local generator does: last when the scripted human's
// events came to be logged (the saved game holds its log, and each entry's film draws the local
// generator).
constexpr uint64_t kSavedGameHash = 0x008B0D7236F76E19ull;

std::string Hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
  return text;
}

TEST(ComputerGameHashes, TwoRunsSaveTheSameGameWithThePinnedHash) {
  TempFolder folder;
  ComputerGameOptions options;
  options.throughTurnPhase = true;
  const ComputerGameRun first = PlayComputerGame(options, folder.path());
  ASSERT_TRUE(ComputersSeated(first, options.computers));
  ASSERT_EQ(first.turnsPlayed, options.turns);
  ASSERT_FALSE(first.saved.empty());

  const ComputerGameRun second = PlayComputerGame(options, folder.path());
  EXPECT_EQ(SaveDifference(first.saved, second.saved), "");
  EXPECT_EQ(FirstDifference(first.image, second.image), "");
  EXPECT_EQ(Hex(Fnv1a(first.saved.data(), first.saved.size())), Hex(kSavedGameHash));
}

}  // namespace computer_game_hashes_test
