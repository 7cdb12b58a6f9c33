// A short headless game of computer seats alone: its saved game, as turn 10 begins, is pinned by
// hash, so every build and compiler must play the computers' turns alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

#include "support/state_image.h"
#include "support/temp_folder.h"
#include "tools/headless_game.h"

namespace headless_game_hash_test {

// FNV-1a of the saved game below. It moves whenever the computer players come to act
// differently. (The game is saved as the game saves, with the new random sequence it starts.)
constexpr uint64_t kSavedGameHash = 0x8FCC0EF13B445D93ull;

TEST(HeadlessGameHashes, ShortComputerGameSavesThePinnedGame) {
  TempFolder folder;
  HeadlessOptions o;
  o.computers = 4;
  o.size = WT_SMALL;
  o.turns = 10;
  o.gameSeed = 2024;
  o.computerSeed = 77;
  o.savePath = folder / "turn10.SAV";
  const HeadlessResult r = PlayHeadlessGame(o);
  ASSERT_FALSE(r.saved.empty());
  EXPECT_EQ(r.broken.size(), 0u);
  const uint64_t hash = Fnv1a(r.saved.data(), r.saved.size());
  EXPECT_EQ(hash, kSavedGameHash) << std::hex << std::uppercase << "0x" << hash;
}

}  // namespace headless_game_hash_test
