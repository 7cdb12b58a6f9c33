/*
 * Replays a pseudo-random script of economy commands and production passes from a fresh world and
 * compares images of the whole run's final state, so that one seed must give one game.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/economy/production_queue.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"
#include "support/state_image.h"

namespace {

struct RunResult {
  StateImage image;
  int units = 0;
};

// A game's worth of commands and production passes: the commands' arguments come from a script
// generator seeded with seed (mostly sensible, sometimes not), the game generator from the same
// seed.
RunResult ScriptedRun(uint32_t seed) {
  ResetGameState();
  BuildEconomyWorld();
  territory[1].fCircularQueue = 1 << LAND_QUEUE;
  MySrand(seed);
  // The script has its own generator, so draws made by the game do not shift the commands. The raw
  // output is reduced with a modulo because the standard library's distributions may differ
  // between implementations.
  std::mt19937 script(seed);
  const auto pick = [&script](int n) { return static_cast<int>(script() % static_cast<uint32_t>(n)); };
  // Identifiers count up from 5001, so no two commands of a run share one.
  int ids = 5000;
  const auto arg = [&](EconomyArg kind) {
    switch (kind) {
      case EconomyArg::kTerritory: return pick(7);
      case EconomyArg::kSeat: return pick(4);
      case EconomyArg::kKind: return pick(12);
      case EconomyArg::kAmount: return pick(30);
      case EconomyArg::kType: return pick(48);
      case EconomyArg::kId: return ++ids;
    }
    return 0;
  };
  for (int step = 0; step < 400; ++step) RunEconomyStep(pick(kEconomySteps), arg);
  RunResult result;
  result.image = TakeStateImage();
  for (const tagArmy& a : armies) result.units += a.type != NO_UNIT ? 1 : 0;
  return result;
}

TEST(EconomyDeterminism, ScriptedCommandsAndProductionFromOneSeedGiveTheSameGameTwice) {
  for (const uint32_t seed : {1u, 77u, 2024u}) {
    const RunResult first = ScriptedRun(seed);
    const RunResult second = ScriptedRun(seed);
    EXPECT_EQ(FirstDifference(first.image, second.image), "") << "seed " << seed;
    EXPECT_EQ(first.image.hash, second.image.hash) << "seed " << seed;
    // Without units the two runs could agree merely because nothing happened.
    EXPECT_GT(first.units, 0) << "the script built units, seed " << seed;
  }
  // Different seeds must differ, or the hash comparison above would prove nothing.
  EXPECT_NE(ScriptedRun(1).image.hash, ScriptedRun(2).image.hash);
}

}  // namespace
