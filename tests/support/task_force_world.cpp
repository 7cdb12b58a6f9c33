/*
 * Lays out a small test world directly in the game's global tables and gives tests short helpers
 * to change it. SetUp has to build the territories before anything is placed on them, and the
 * helpers then write into the same globals. TearDown clears the forces, wars and race abilities
 * again. WorldImage::Take copies raw records, so a test can compare the world before and after a
 * search.
 */
#include "support/task_force_world.h"

#include "ai/ai_services.h"
#include "ai/job_queue.h"
#include "ai/task_forces.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/territory_record.h"
#include "engine/world/map.h"
#include "support/production_fixture.h"
#include "support/unit_fixture.h"

namespace {

// Also ends every war, so SetUp must declare its wars after this call.
void ClearForces() {
  for (auto& row : taskForce) {
    for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
  }
  for (int32_t& w : atWarWith) w = 0;
  CleanUpJobs();
}

}  // namespace

void TaskForceWorld::SetUp() {
  BuildUnitChain({
      {.terrain = 1, .owner = kForceSeat, .continent = 0},
      {.terrain = 1, .owner = -1, .continent = 0},
      {.terrain = 1, .owner = kForceEnemy, .continent = 0},
      {.terrain = 1, .owner = kForceEnemy, .continent = 0},
      {.terrain = 0, .owner = -1, .continent = 1},
      {.terrain = 0, .owner = kForceEnemy, .continent = 1},
      {.terrain = 1, .owner = kForceOther, .continent = 2},
  });
  // The pass needs one call for each direction.
  AddConnection(territory[2], 4);
  AddConnection(territory[4], 2);
  for (int n = 1; n <= world.numTerritories; ++n) {
    tagTer& t = territory[n];
    t.ai = AI_TERRITORY{};
    for (int p = 0; p < NUM_SEATS; ++p) {
      PACKED_SET(t.whoSees, p, int8_t{1});
      PACKED_SET(t.shrinePresent, p, int32_t{0});
    }
  }
  ClearForces();
  // Each entry is a bit mask of enemy seats: seat 1 gets 1 << 2 = 4 and seat 2 gets 1 << 1 = 2.
  atWarWith[kForceSeat] = 1 << kForceEnemy;
  atWarWith[kForceEnemy] = 1 << kForceSeat;
}

void TaskForceWorld::TearDown() {
  ClearForces();
  abilityType = NO_ABILITY;
  InitAbilities();
}

tagTer* TaskForceWorld::T(int n) { return &territory[n]; }

tagArmy* TaskForceWorld::Unit(int type, int t, int owner, int gid) {
  tagArmy* a = PlaceUnitRecord(t, owner, type, false, gid);
  // A failed expectation does not stop the test, so the caller can still receive null.
  EXPECT_NE(a, nullptr);
  return a;
}

TASK_FORCE& TaskForceWorld::Force(int slot, int goal, int dst, int enemy, int priority) {
  TASK_FORCE& tf = taskForce[kForceSeat][slot];
  // Clears what an earlier force left in the slot. The returned reference is the table entry
  // itself, so a test can go on to set other fields.
  tf = TASK_FORCE{};
  tf.goal = goal;
  tf.owner = kForceSeat;
  tf.enemy = static_cast<int16_t>(enemy);
  tf.priority = static_cast<int16_t>(priority);
  tf.dst = TerRefFromNumber(dst);
  tf.data[0] = 1;
  return tf;
}

// Replaces the earlier masks instead of adding to them, in both alliance and pubAlliance.
void TaskForceWorld::Pact(int a, int b, int32_t mask) {
  PACKED_SET(player[a].alliance, b, mask);
  PACKED_SET(player[b].alliance, a, mask);
  PACKED_SET(player[a].pubAlliance, b, mask);
  PACKED_SET(player[b].pubAlliance, a, mask);
}

void TaskForceWorld::Race(int p, int race) {
  player[p].race = static_cast<int8_t>(race);
  // This setting is global, not per seat, and must be in place before InitAbilities runs.
  abilityType = STANDARD_ABILITY;
  InitAbilities();
}

WorldImage WorldImage::Take() {
  WorldImage w;
  for (const tagTer& t : territory) {
    const auto* p = reinterpret_cast<const unsigned char*>(&t);
    w.bytes.insert(w.bytes.end(), p, p + TERRITORY_SAVED_SIZE);
  }
  // Takes the whole pool, so a change in an unused record also makes two images unequal.
  const auto* a = reinterpret_cast<const unsigned char*>(armies);
  w.bytes.insert(w.bytes.end(), a, a + sizeof armies);
  const auto* b = reinterpret_cast<const unsigned char*>(building);
  w.bytes.insert(w.bytes.end(), b, b + sizeof building);
  w.syncLo = random_state::syncLo;
  w.syncHi = random_state::syncHi;
  return w;
}
