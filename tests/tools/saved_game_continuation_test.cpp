// A saved game plays on as the game it was saved from: a game of four computer seats beside an
// idle human, saved as turn 60 begins and loaded as a player loads it, plays the next 40 turns to
// the same state as the game that was never saved, turn by turn, on three seeds and every planet
// size. Nothing is carried across the load but the file: the save starts both generators, the
// machine-local one too, on the turn seed it writes, and the load starts them on it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/job_pool.h"
#include "engine/save/loading.h"
#include "engine/state/globals.h"
#include "engine/state/territory_record.h"
#include "engine/world/map.h"
#include "engine/world/planet_choice.h"
#include "support/game_state_reset.h"
#include "support/sanitizer_build.h"
#include "support/state_image.h"
#include "support/temp_folder.h"
#include "tools/headless_game.h"

namespace {

constexpr int kSaveTurn = 60;
constexpr int kTurnsAfter = SanitizerOr(4, 40);

struct Continuation {
  uint32_t seed;
  int size;
};

// The game as a turn begins: the state a saved game keeps, independent of where records sit in
// their pools (with both generators), and the computer players' tables (task forces without
// their pool references, war states, feelings and every job list).
struct TurnState {
  StateImage game;
  std::vector<uint8_t> computers;
};

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

StateImage::Section SectionNamed(const StateImage& image, const std::string& name) {
  for (const StateImage::Section& s : image.sections) {
    if (s.name == name) return s;
  }
  ADD_FAILURE() << "no section " << name;
  return {name, 0, 0, 0};
}

// The game image less what no saved game holds: territory 0 (the planet's own ocean, made anew
// with the world) and the records past the planet's territories, the territories' flags outside the saved ones (the reach searches' marks),
// and the tiles of the map array outside the planet.
StateImage SavedPartOfGame() {
  StateImage image = TakeCanonicalImage();
  const StateImage::Section ters = SectionNamed(image, "territories");
  for (size_t n = 0, at = ters.offset; at < ters.offset + ters.size; ++n, at += ters.recordSize) {
    if (n == 0 || n > static_cast<size_t>(LastTerritoryNumber())) {
      std::fill_n(image.bytes.begin() + static_cast<std::ptrdiff_t>(at), ters.recordSize, 0);
      continue;
    }
    uint8_t* flags = image.bytes.data() + at + offsetof(tagTer, flags);
    uint32_t value = 0;
    std::memcpy(&value, flags, sizeof value);
    value &= TER_FLAGS_SAVED;
    std::memcpy(flags, &value, sizeof value);
  }
  const StateImage::Section tiles = SectionNamed(image, "world tiles");
  for (int y = 0; y < MAX_WORLD_SIZE; ++y) {
    for (int x = 0; x < MAX_WORLD_SIZE; ++x) {
      if (y < world.h && x < world.w) continue;
      const size_t at = tiles.offset + (static_cast<size_t>(y) * MAX_WORLD_SIZE + x) * sizeof(TILE);
      std::fill_n(image.bytes.begin() + static_cast<std::ptrdiff_t>(at), sizeof(TILE), 0);
    }
  }
  return image;
}

TurnState TakeTurnState() {
  TurnState s;
  s.game = SavedPartOfGame();
  for (const auto& row : taskForce) {
    for (TASK_FORCE tf : row) {
      for (ArmyRef& r : tf.army) r = ArmyRef{};
      Append(s.computers, &tf, sizeof tf);
    }
  }
  Append(s.computers, atWarWith, sizeof atWarWith);
  Append(s.computers, feelingsTowards, sizeof feelingsTowards);
  Append(s.computers, stableFeelings, sizeof stableFeelings);
  for (const tagJob& head : jobQueue) {
    for (const tagJob* j = &head; j != nullptr; j = ResolveJob(j->nextJob)) {
      tagJob copy = *j;
      copy.nextJob = JobRef{};
      copy.prevJob = JobRef{};
      Append(s.computers, &copy, sizeof copy);
    }
  }
  return s;
}

// The state as every turn after kSaveTurn begins, by turn.
using States = std::map<int, TurnState>;

HeadlessOptions Options(const Continuation& c, States* states) {
  HeadlessOptions o;
  o.computers = 4;
  o.idleHuman = true;
  o.size = c.size;
  o.turns = kSaveTurn + kTurnsAfter;
  o.gameSeed = c.seed;
  o.computerSeed = c.seed * 7919u + 1;
  o.atTurnStart = [states](int turn) {
    if (turn > kSaveTurn) (*states)[turn] = TakeTurnState();
  };
  return o;
}

class SavedGameContinuation : public ::testing::TestWithParam<Continuation> {
 protected:
  void SetUp() override { ResetGameState(); }
  void TearDown() override { ResetGameState(); }
};

// Plays the game of c to the save turn and on to kTurnsAfter turns later, keeping the state as
// every turn after the save begins; then loads the saved game as a player does (the file's local
// seat takes this machine) and plays it on as far. Where the two first part, or "" when they
// never do.
std::string FirstPartingTurn(const Continuation& c) {
  TempFolder folder;
  States unsaved;
  HeadlessOptions o = Options(c, &unsaved);
  o.saveTurn = kSaveTurn;
  o.savePath = folder / "at-save-turn.SAV";
  const HeadlessResult first = PlayHeadlessGame(o);
  EXPECT_FALSE(first.saved.empty());
  EXPECT_EQ(first.broken, std::vector<std::string>{});
  // A game won before the last turn is compared as far as it went.
  if (!first.won) {
    EXPECT_EQ(unsaved.size(), static_cast<size_t>(kTurnsAfter));
  }

  ResetGameState();
  if (DoLoadGameData(o.savePath.c_str(), 1) != 1 || gameTurn != kSaveTurn) return "the load";
  States loaded;
  const HeadlessResult second = ContinueHeadlessGame(Options(c, &loaded));
  EXPECT_EQ(second.broken, std::vector<std::string>{});
  EXPECT_EQ(loaded.size(), unsaved.size());
  for (const auto& [turn, state] : unsaved) {
    const TurnState& other = loaded[turn];
    if (state.computers != other.computers) {
      return "turn " + std::to_string(turn) + ": the computer players' tables";
    }
    const std::string where = FirstDifference(state.game, other.game);
    if (!where.empty()) return "turn " + std::to_string(turn) + ": " + where;
  }
  return "";
}

TEST_P(SavedGameContinuation, PlaysOnAsTheUnsavedGame) {
  EXPECT_EQ(FirstPartingTurn(GetParam()), "");
}

std::vector<Continuation> Cases() {
  std::vector<Continuation> cases;
  // Under the sanitizers one seed; else three.
  for (uint32_t seed = 1; seed <= static_cast<uint32_t>(SanitizerOr(1, 3)); ++seed) {
    for (int size : {WT_SMALL, WT_MEDIUM, WT_LARGE, WT_HUGE}) cases.push_back({seed, size});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SeedsAndSizes, SavedGameContinuation, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Continuation>& info) {
                           return "seed" + std::to_string(info.param.seed) + "_size" +
                                  std::to_string(info.param.size);
                         });

}  // namespace

