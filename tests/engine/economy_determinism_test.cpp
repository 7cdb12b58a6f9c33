#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/economy/buildings.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/random.h"
#include "engine/military/units.h"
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
  std::mt19937 script(seed);
  const auto pick = [&script](int n) { return static_cast<int>(script() % static_cast<uint32_t>(n)); };
  const auto ter = [&](int n) { return &territory[pick(n)]; };
  for (int step = 0; step < 400; ++step) {
    switch (pick(8)) {
      case 0:
        _QueueUnit(ter(7), pick(3), pick(40));
        break;
      case 1:
        _UnQueueUnit(ter(7), pick(3), pick(6), pick(3));
        break;
      case 2: {
        int32_t amounts[TOTAL_MATERIALS] = {};
        amounts[1 + pick(10)] = pick(30);
        _TransferMaterials(ter(7), ter(7), amounts);
        break;
      }
      case 3:
        _SellMaterials(ter(7), ter(7), pick(11), pick(20), pick(15));
        break;
      case 4:
        _StartConstruction(ter(7), pick(48), pick(36), static_cast<int16_t>(5000 + step));
        break;
      case 5:
        CreateUnit(ter(7), pick(3), pick(39), static_cast<int16_t>(8000 + step));
        break;
      case 6:
        ProcessBuildings(1, 1);
        ProcessBuildings(2, 1);
        break;
      default:
        BuildingsCollectMaterials();
        break;
    }
  }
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
    EXPECT_GT(first.units, 0) << "the script built units, seed " << seed;
  }
  EXPECT_NE(ScriptedRun(1).image.hash, ScriptedRun(2).image.hash);
}

}  // namespace
