/*
 * Sets up the world analysis tests: a small planet, units and buildings on it, and predictable
 * ratings. BuildAnalysisWorld has the row of territories built first, then cuts the last one loose
 * and sets controllers, sight and the pact; units and buildings are placed into the finished
 * world. UseFixtureRatings and RestoreAnalysisRatings belong in a pair around a test and share the
 * saved hooks.
 */
#include "support/analysis_fixture.h"

#include "ai/world_analysis.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/unit_fixture.h"

namespace {

WorldAnalysisHooks savedHooks{};
bool hooksSaved = false;

int FixtureArmyRating(const tagArmy* army) {
  return army == nullptr ? 0 : FixtureTypeRating(army->owner, army->type);
}

// Clears only a's link to b, so cutting a connection takes one call each way. Links are packed
// sixteen to a word: b = 6 is bit 6 of word 0, b = 18 is bit 2 of word 1.
void Unlink(int a, int b) {
  tagTer& t = territory[a];
  const int word = b / 16;
  const int bit = b % 16;
  PACKED_SET(t.connections, word, PACKED_GET(t.connections, word) & ~(1 << bit));
}

}  // namespace

void BuildAnalysisWorld() {
  FixtureWorldOptions options;
  options.territories = {
      {.terrain = 1, .owner = 0, .continent = 0, .population = 40, .morale = 100},
      {.terrain = 1, .owner = 0, .continent = 0, .population = 30, .morale = 100},
      {.terrain = 2, .owner = 1, .continent = 0, .population = 20, .morale = 100},
      {.terrain = 0, .owner = -1, .continent = 1},
      {.terrain = 1, .owner = 2, .continent = 2, .population = 10, .morale = 100},
      {.terrain = 1, .owner = -1, .continent = 3},
  };
  BuildFixtureWorld(options);
  SeatPlayers(3);
  player[kAnalysisSeat].controller = CONTROLLER_FIRST_COMPUTER;
  player[kAnalysisEnemy].controller = CONTROLLER_LOCAL_HUMAN;
  localHumanPlayer = kAnalysisEnemy;
  // The island stands alone.
  Unlink(5, kAnalysisIsland);
  Unlink(kAnalysisIsland, 5);
  for (int t = 1; t <= world.numTerritories; ++t) {
    for (int p = 0; p < NUM_SEATS; ++p) territory[t].whoSees[p] = 1;
  }
  MakePact(kAnalysisSeat, kAnalysisAlly, 2);
}

tagArmy* PlaceAnalysisUnit(int tNum, int owner, int type) {
  // A unit standing where its owner does not rule is placed as an invader, which includes unowned
  // land and sea (owner -1).
  return PlaceUnitRecord(tNum, owner, type, territory[tNum].owner != owner);
}

tagBuilding* PlaceAnalysisBuilding(int tNum, int type, int where) {
  return PlaceBuildingRecord(tNum, type, where);
}

int FixtureTypeRating(int /*owner*/, int type) { return 1000 + 10 * type; }

void UseFixtureRatings() {
  // Saving again on a second call would store the fixture's own ratings as the ones to restore.
  if (!hooksSaved) savedHooks = worldAnalysisHooks;
  hooksSaved = true;
  worldAnalysisHooks.armyRating = FixtureArmyRating;
  worldAnalysisHooks.unitTypeRating = FixtureTypeRating;
}

void RestoreAnalysisRatings() {
  if (hooksSaved) worldAnalysisHooks = savedHooks;
  hooksSaved = false;
}
