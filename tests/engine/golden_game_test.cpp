// The golden game: a scripted four-seat game on a generated planet with random events and a late
// arrival, played alike by every run, whatever a load would do to the pools and to the unsaved
// part of the territories. Its pinned hashes are checked by the determinism suite, which every
// build (the clang one included) runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screens/event_log.h"
#include "support/golden_game.h"

namespace golden_game_test {

#ifdef KESTRANE_SANITIZED
constexpr int kTurns = 12;  // the sanitizers play the start of the same game
#else
constexpr int kTurns = 40;
#endif

int CountEvents(const GoldenGameRun& run, std::initializer_list<int> codes) {
  return static_cast<int>(std::count_if(run.events.begin(), run.events.end(), [codes](const auto& e) {
    return std::find(codes.begin(), codes.end(), e.event) != codes.end();
  }));
}

// Images of two runs from turn `from` on; "" when every one is equal.
std::string FirstDifferentTurn(const GoldenGameRun& a, const GoldenGameRun& b, int from = 1) {
  if (a.images.size() != b.images.size()) return "the runs played different numbers of turns";
  for (size_t n = static_cast<size_t>(from - 1); n < a.images.size(); ++n) {
    const std::string where = FirstDifference(a.images[n], b.images[n]);
    if (!where.empty()) return "after turn " + std::to_string(n + 1) + ": " + where;
  }
  return "";
}

class GoldenGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { reference_ = new GoldenGameRun(PlayGoldenGame({.turns = kTurns})); }
  static void TearDownTestSuite() {
    delete reference_;
    reference_ = nullptr;
  }
  static const GoldenGameRun& Reference() { return *reference_; }

 private:
  static inline GoldenGameRun* reference_ = nullptr;
};

TEST_F(GoldenGame, TwoRunsGiveTheSameImageAfterEveryTurnAndTheSameEvents) {
  const GoldenGameRun& first = Reference();
  ASSERT_EQ(first.images.size(), static_cast<size_t>(kTurns));
  const GoldenGameRun second = PlayGoldenGame({.turns = kTurns});
  EXPECT_EQ(FirstDifferentTurn(first, second), "");
  EXPECT_TRUE(first.events == second.events);
  EXPECT_EQ(first.events.size(), second.events.size());

  // The script reached what the game is for: buildings from the start; settlements, shipments
  // between colonies, units, random events and the late arrival in the longer game.
  EXPECT_GT(CountEvents(first, {E_BUILD_START}), 0);
  EXPECT_GT(CountEvents(first, {E_BUILD_DONE}), 0);
  if (kTurns >= 20) {
    EXPECT_GT(CountEvents(first, {E_SHIPMENT}), 0);
    EXPECT_EQ(CountEvents(first, {E_LATE_ARRIVING_RACE}), 1);
    EXPECT_GT(CountEvents(first, {E_UNIT_BUILT}), 0);
    EXPECT_GT(CountEvents(first, {E_UNIT_RECOLONIZE}), 0);
    EXPECT_GT(CountEvents(first, {E_PLAGUE, E_QUAKE, E_RND_FLOOD, E_CROP_PLAGUE, E_NO_SATELLITE,
                                  E_NEW_BONUS, E_BONUS_GONE, E_HAPPY_COL, E_NATIVE_JOIN}),
              0);
  }
}

TEST_F(GoldenGame, CompactedPoolsAtTurnFifteenPlayTheSameGame) {
  const int at = std::min(15, kTurns);
  const GoldenGameRun compacted = PlayGoldenGame({.turns = kTurns, .compactAtTurn = at});
  EXPECT_EQ(FirstDifferentTurn(Reference(), compacted, at), "");
}

TEST_F(GoldenGame, ZeroedUnsavedTailsAtEveryEmpirePhasePlayTheSameGame) {
  const GoldenGameRun zeroed = PlayGoldenGame({.turns = kTurns, .zeroUnsavedTails = true});
  EXPECT_EQ(FirstDifferentTurn(Reference(), zeroed), "");
}

}  // namespace golden_game_test
