// Review checks of the computer players' staged moves and reach tests: the territory a staged move
// attacks from, and reach by style where the unit's own tests leave gaps.
#include <gtest/gtest.h>

#include <vector>

#include "ai/army_moves.h"
#include "ai/ai_services.h"
#include "engine/economy/materials.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "support/fixture_world.h"
#include "support/unit_fixture.h"

namespace {

tagTer* T(int n) { return &territory[n]; }

FixtureTerritory Land(int owner, int cont) { return {.terrain = 1, .owner = owner, .continent = cont}; }
FixtureTerritory Sea(int cont) { return {.terrain = 0, .owner = -1, .continent = cont}; }

void Chain(const std::vector<FixtureTerritory>& chain) {
  BuildUnitChain(chain);
  for (AI_CONTINENT& c : continent) c = AI_CONTINENT{};
}

tagArmy* Unit(int t, int owner, int type) {
  tagArmy* a = PlaceUnitRecord(t, owner, type);
  a->startTerritory = a->curTerritory;
  a->movesLeft = unitStats[a->type].movePts;
  return a;
}

TEST(ReviewStageTo, AttacksFromTheOwnTerritoryNearestTheDestination) {
  // Seat 0's infantry in territory 1 goes to territory 3; the move names as its home territory
  // the first territory of the walk back from 3 that seat 0 holds, else the start.
  struct Case {
    const char* what;
    int owner2;
    int owner3;
    int home;
  };
  const Case cases[] = {
      {"through own land into the enemy", 0, 1, 2},
      {"through own land into unowned land", 0, -1, 2},
      {"into own land", 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain({Land(0, 0), Land(c.owner2, 0), Land(c.owner3, 0)});
    player[0].controller = CONTROLLER_FIRST_COMPUTER;
    tagArmy* a = Unit(1, 0, INFANTRY1);
    ASSERT_EQ(GetMove(a, T(3)), T(3));
    ASSERT_EQ(StageTo(a, T(3), 0), 1);
    EXPECT_EQ(TerRefNumber(a->curTerritory), 3);
    EXPECT_EQ(TerRefNumber(a->homeTerritory), c.home);
  }
}

TEST(ReviewStageTo, NoStageLeavesTheUnitWhereItStarted) {
  // Two land masses with nothing between them.
  Chain({Land(0, 0), Land(-1, 1)});
  territory[1].connections[0] = 0;
  territory[2].connections[0] = 0;
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  tagArmy* a = Unit(1, 0, INFANTRY1);
  EXPECT_EQ(GetMove(a, T(2)), T(1));
  EXPECT_EQ(StageTo(a, T(2), 0), 0);
  EXPECT_EQ(TerRefNumber(a->curTerritory), 1);
  EXPECT_EQ(movingArmy, nullptr);
}

TEST(ReviewArmyCanReach, GroundUnitsNeverReachTheSeaAndPlanesGoByRange) {
  // 1, 2: seat 0's land on continent 0; 3: sea (continent 1); 4: unowned land, continent 2.
  struct Case {
    const char* what;
    int type;
    int dst;
    int oceanOK;
    int result;
  };
  const Case cases[] = {
      {"ground into the sea", INFANTRY1, 3, 1, 0},
      {"amphibious into the sea", AAV, 3, 0, 1},
      {"fighter over the sea", PLANE1, 3, 0, 1},
      {"ship onto land", SHIP_BATTLESHIP, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain({Land(0, 0), Land(0, 0), Sea(1), Land(-1, 2)});
    tagArmy* a = Unit(c.type == SHIP_BATTLESHIP ? 3 : 1, 0, c.type);
    EXPECT_EQ(ArmyCanReach(a, T(c.dst), c.oceanOK), c.result)
        << "route level " << FindTransportPath(ResolveTerritory(a->startTerritory), T(c.dst), 0);
  }
}

}  // namespace

namespace {

// Finding R2-1: the reach test the staged moves stand on finds nothing yet, so a ground unit never
// boards a ship on its way to the sea and no unit ever has a safe retreat. Enable once fixed.
TEST(ReviewStageTo, DISABLED_AGroundUnitBoundForTheSeaBoardsAnOwnTransport) {
  // 1: seat 0's land; 2: seat 0's sea with its transport.
  Chain({Land(0, 0), {.terrain = 0, .owner = 0, .continent = 1}});
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  tagArmy* ship = Unit(2, 0, SHIP_TRANSPORT);
  tagArmy* a = Unit(1, 0, INFANTRY1);
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(GetMove(a, T(2)), T(2));
  EXPECT_EQ(StageTo(a, T(2), 0), 1);
  EXPECT_EQ(TerRefNumber(a->curTerritory), 2);
}

TEST(ReviewFindSafeRetreat, DISABLED_TheLastTerritoryInReach) {
  // Own land 1 - 2 - 3 - 4 - 5 - 6: an infantry in 2 reaches 1 and 3..5 (three points).
  Chain({Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0)});
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  tagArmy* a = Unit(2, 0, INFANTRY1);
  ASSERT_EQ(GetMove(a, T(6)), T(5));
  EXPECT_EQ(FindSafeRetreat(T(2), a), T(5));
  EXPECT_EQ(FindSafeRetreat(T(5), a), T(4)) << "never the territory it leaves";
}

}  // namespace
