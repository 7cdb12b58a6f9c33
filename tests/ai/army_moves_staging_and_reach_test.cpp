// The computer players' staged moves and reach tests: the territory a staged move
// attacks from, and reach by style where the unit's own tests leave gaps.
#include <gtest/gtest.h>

#include <cstring>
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

// A row of territories joined in order, with seat 0 played by the computer and no continent
// records from an earlier test.
void Row(const std::vector<FixtureTerritory>& row) {
  BuildUnitChain(row);
  std::memset(continent, 0, sizeof continent);
}

FixtureTerritory Plains(int owner, int cont = 0) { return {.owner = owner, .continent = cont}; }

TEST(StagedMove, AttacksFromTheOwnTerritoryNearestTheDestination) {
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
    Row({Plains(0), Plains(c.owner2), Plains(c.owner3)});
    tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
    ASSERT_EQ(GetMove(a, &territory[3]), &territory[3]);
    ASSERT_EQ(StageTo(a, &territory[3], 0), 1);
    EXPECT_EQ(TerRefNumber(a->curTerritory), 3);
    EXPECT_EQ(TerRefNumber(a->homeTerritory), c.home);
  }
}

TEST(StagedMove, NoStageLeavesTheUnitWhereItStarted) {
  // Two land masses with nothing between them.
  Row({Plains(0), Plains(-1, 1)});
  territory[1].connections[0] = 0;
  territory[2].connections[0] = 0;
  tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
  EXPECT_EQ(GetMove(a, &territory[2]), &territory[1]);
  EXPECT_EQ(StageTo(a, &territory[2], 0), 0);
  EXPECT_EQ(TerRefNumber(a->curTerritory), 1);
  EXPECT_EQ(movingArmy, nullptr);
}

TEST(ReachByStyle, GroundUnitsNeverReachTheSeaAndPlanesGoByRange) {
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
    Row({Plains(0), Plains(0), FixtureTerritory{.terrain = 0, .continent = 1}, Plains(-1, 2)});
    tagArmy* a = PlaceUnitRecord(c.type == SHIP_BATTLESHIP ? 3 : 1, 0, c.type);
    EXPECT_EQ(ArmyCanReach(a, &territory[c.dst], c.oceanOK), c.result)
        << "route level " << FindTransportPath(ResolveTerritory(a->startTerritory), &territory[c.dst], 0);
  }
}

}  // namespace

namespace {

// The reach test the staged moves stand on: a ground unit boards a ship on its way to the sea, and
// a unit's safe retreat is the last territory it reaches.
TEST(StagedMove, AGroundUnitBoundForTheSeaBoardsAnOwnTransport) {
  // 1: seat 0's land; 2: seat 0's sea with its transport.
  Row({Plains(0), {.terrain = 0, .owner = 0, .continent = 1}});
  tagArmy* ship = PlaceUnitRecord(2, 0, SHIP_TRANSPORT);
  tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(GetMove(a, &territory[2]), &territory[2]);
  EXPECT_EQ(StageTo(a, &territory[2], 0), 1);
  EXPECT_EQ(TerRefNumber(a->curTerritory), 2);
}

TEST(SafeRetreat, TheLastTerritoryInReach) {
  // Own land 1 - 2 - 3 - 4 - 5 - 6: an infantry in 2 reaches 1 and 3..5 (three points).
  Row({Plains(0), Plains(0), Plains(0), Plains(0), Plains(0), Plains(0)});
  tagArmy* a = PlaceUnitRecord(2, 0, INFANTRY1);
  ASSERT_EQ(GetMove(a, &territory[6]), &territory[5]);
  EXPECT_EQ(FindSafeRetreat(&territory[2], a), &territory[5]);
  EXPECT_EQ(FindSafeRetreat(&territory[5], a), &territory[4]) << "never the territory it leaves";
}

}  // namespace
