// The computer players' unit ratings, reach tests and staged moves, over small chains of
// fixture territories.
#include "ai/army_moves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "engine/economy/buildings.h"
#include "engine/economy/materials.h"
#include "engine/game/race_abilities.h"
#include "engine/military/battle_map.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/scripted_front_end.h"
#include "support/unit_fixture.h"

namespace {

tagTer* T(int n) { return &territory[n]; }
int Number(TerRef r) { return TerRefNumber(r); }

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

int TypeNamed(const char* name) {
  for (int type = 0; type < TOTAL_UNIT_TYPES; ++type) {
    if (std::strcmp(unitStats[type].name, name) == 0) return type;
  }
  return -1;
}

TEST(AIArmyRatingTable, EachUnitIsRatedUnderItsOwnName) {
  // The designers' list is not in type order: looking the names up in the unit table catches a
  // column read as if it were.
  struct Case {
    const char* name;
    int rating;
  };
  const Case cases[] = {
      {"Laser Squad", 18},         {"Shockwave Carrier", 170},   {"Militia", 5},
      {"Command Corps", 13},       {"Holocaust Cannon", 600},    {"Anti Matter Defense", 500},
      {"Torpedo Fort", 200},       {"Attack Submarine", 130},    {"Supernova Spyjet", 260},
      {"Sea Transport", 80},       {"Shockwave Dreadnought", 160}, {"Sea Mine", 150},
      {"Air Command", 30},         {"Siege Missile", 50},        {"No Unit", 0},
  };
  for (const Case& c : cases) {
    const int type = TypeNamed(c.name);
    ASSERT_GE(type, 0) << c.name;
    EXPECT_EQ(AIArmyRatingTable[type], c.rating) << c.name;
  }
  // Every unit the game has is in the list.
  for (int type = NO_UNIT + 1; type < TOTAL_UNIT_TYPES; ++type) {
    EXPECT_GT(AIArmyRatingTable[type], 0) << unitStats[type].name;
  }
}

TEST(ArmyRating, AccuracyTimesBaseWorthTruncated) {
  Chain({Land(0, 0), Land(1, 0)});
  const int32_t savedRule = abilityType;
  abilityType = STANDARD_ABILITY;
  player[1].race = 6;  // the race whose units aim 20 points better
  InitAbilities();
  chSkillLevel[0] = 2;  // no skill modifier
  chSkillLevel[1] = 1;  // -5

  tagArmy* cannon = Unit(1, 0, ARTILLERY4);
  cannon->experience = 0;
  ASSERT_EQ(ArmyAccuracy(cannon), 50);
  EXPECT_EQ(ArmyRating(cannon), 300);

  tagArmy* militia = Unit(2, 1, MILITIA);
  militia->experience = 500;  // elite: +30
  ASSERT_EQ(ArmyAccuracy(militia), 95);
  EXPECT_EQ(ArmyRating(militia), 4) << "95 * 5 / 100 truncates";

  // A fresh unit of a type: no experience.
  EXPECT_EQ(UnitTypeRating(0, ARTILLERY4), 300);
  EXPECT_EQ(UnitTypeRating(1, MILITIA), 65 * 5 / 100) << "50 + 20 - 5";
  EXPECT_EQ(UnitTypeRating(0, NO_UNIT), 0);
  EXPECT_EQ(ArmyRating(nullptr), 0);
  abilityType = savedRule;
  InitAbilities();
}

TEST(FortUnitOfBuilding, FortsFightAsTheirOwnUnits) {
  struct Case {
    int building;
    int unit;
  };
  const Case cases[] = {
      {FORTBLDG1, FORTUNIT1}, {FORTBLDG4, FORTUNIT4}, {FORTBLDG2, FORTUNIT2},
      {FORTBLDG3, FORTUNIT3}, {SEA_FORT_BLDG, SEA_FORT_UNIT},
      {FORTBLDG3 + 1, NO_UNIT}, {0, NO_UNIT}, {-1, NO_UNIT},
  };
  for (const Case& c : cases) EXPECT_EQ(FortUnitOfBuilding(c.building), c.unit) << c.building;
  // Building number minus ten would name the submarine (130).
  EXPECT_EQ(AIArmyRatingTable[FortUnitOfBuilding(SEA_FORT_BLDG)], 200);
}

// --- StageTo -----------------------------------------------------------------------------------

void SetPlanesReach(int t, int seat, int value) {
  PACKED_SET(territory[t].whichPlanesReach, seat, static_cast<int8_t>(value));
}

TEST(StageTo, AUnitAlreadyThereNeedsNoMove) {
  ScriptedFrontEnd fe;
  Chain({Land(0, 0), Land(0, 0), Land(0, 0)});
  tagArmy* a = Unit(2, 0, INFANTRY1);
  a->dst = TerRefFromNumber(2);
  EXPECT_EQ(StageTo(a, T(2), 0), 1);
  EXPECT_EQ(Number(a->curTerritory), 2);
  EXPECT_EQ(Number(a->dst), 2);
  EXPECT_EQ(movingArmy, nullptr);
  EXPECT_TRUE(fe.messages.empty());
}

TEST(StageTo, MovesOneStageAndReturnsTheMoveResult) {
  Chain({Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0)});
  tagArmy* a = Unit(1, 0, INFANTRY1);
  EXPECT_EQ(GetMove(a, T(6)), T(4)) << "three points through own land";
  EXPECT_EQ(StageTo(a, T(6), 0), 1);
  EXPECT_EQ(Number(a->curTerritory), 4);
  EXPECT_EQ(movingArmy, nullptr);
}

TEST(StageTo, APlaneThatWouldCrash) {
  struct Case {
    const char* what;
    int controller;
    int localSeat;
    int answer;  // 0: no box expected
    int result;
    int endsIn;
    int dst;
  };
  const Case cases[] = {
      {"computer: dropped silently", CONTROLLER_FIRST_COMPUTER, 1, 0, 0, 1, 3},
      {"local human cancels: stays, no destination", CONTROLLER_LOCAL_HUMAN, 0, 2, 0, 1, 0},
      {"local human insists: moves", CONTROLLER_LOCAL_HUMAN, 0, 1, 1, 2, 3},
      {"remote human: asked at its own machine", CONTROLLER_REMOTE_HUMAN, 1, 0, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFrontEnd fe;
    if (c.answer != 0) fe.QueueMessageAnswer(c.answer);
    Chain({Land(0, 0), Land(0, 0), Land(0, 0)});
    player[0].controller = static_cast<int8_t>(c.controller);
    localHumanPlayer = c.localSeat;
    tagArmy* bomber = Unit(1, 0, PLANE2);
    bomber->dst = TerRefFromNumber(3);
    // Planes of the bomber's type or below crash in territory 2.
    SetPlanesReach(2, 0, PLANE2 + 1);
    ASSERT_EQ(GetMove(bomber, T(2)), T(2));
    EXPECT_EQ(StageTo(bomber, T(2), 0), c.result);
    EXPECT_EQ(Number(bomber->curTerritory), c.endsIn);
    EXPECT_EQ(Number(bomber->dst), c.dst);
    EXPECT_EQ(fe.messages.size(), c.answer != 0 ? 1u : 0u);
    if (!fe.messages.empty()) {
      EXPECT_EQ(fe.messages[0], "WARNING!  WARNING!  PLANE CRASH!");
      EXPECT_EQ(fe.messagePictures[0], 13);
    }
  }
}

TEST(StageTo, PlanesWithinRangeAndAirCommandLimits) {
  struct Case {
    int type;
    int reach;
    int moves;
  };
  const Case cases[] = {
      {PLANE2, PLANE2, 1},      // its own type reaches
      {PLANE2, PLANE2 + 1, 0},  // only bigger ones do
      {AIR_COMMAND, 10, 1},
      {AIR_COMMAND, 11, 0},
  };
  for (const Case& c : cases) {
    Chain({Land(0, 0), Land(0, 0)});
    player[0].controller = CONTROLLER_FIRST_COMPUTER;
    tagArmy* a = Unit(1, 0, c.type);
    SetPlanesReach(2, 0, c.reach);
    EXPECT_EQ(FlyerReach(a, T(2)), c.moves) << c.type << " reach " << c.reach;
    EXPECT_EQ(StageTo(a, T(2), 0), c.moves) << c.type << " reach " << c.reach;
  }
}

TEST(FlyerReach, AMissileMustReachItsTargetWhileAPlaneMayStageTowardIt) {
  for (const int type : {int{MISSILEUNIT1}, int{PLANE1}}) {
    Chain({Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0)});
    tagArmy* a = Unit(1, 0, type);
    const int range = unitStats[type].movePts;
    ASSERT_EQ(unitStats[type].moveStyle, FLYS);
    ASSERT_LT(range + 2, 8) << "the chain must reach past the range";
    EXPECT_EQ(FlyerReach(a, T(1 + range)), 1) << type;
    EXPECT_EQ(ArmyCanReach(a, T(1 + range), 0), 1) << type;
    const int beyond = type == MISSILEUNIT1 ? 0 : 1;
    EXPECT_EQ(FlyerReach(a, T(2 + range)), beyond) << type;
    if (type == MISSILEUNIT1) {
      EXPECT_EQ(StageTo(a, T(2 + range), 0), 0);
      EXPECT_EQ(Number(a->curTerritory), 1) << "a missile is not sent part of the way";
    }
  }
}

// --- ArmyCanReach --------------------------------------------------------------------------------

TEST(ArmyCanReach, ByStyleRouteLevelAndOcean) {
  // 1, 2: seat 0's land on continent 0; 3: unowned land on continent 0; 4: sea; 5: unowned land
  // on continent 2, which continent 0 touches by land when the case says so.
  struct Case {
    const char* what;
    int type;
    int dst;
    bool landLink;
    int level;
    int oceanOK;
    int result;
  };
  const Case cases[] = {
      {"ground, own land", INFANTRY1, 2, false, 0, 0, 1},
      {"ground, unowned land", INFANTRY1, 3, false, 1, 0, 1},
      {"ground, across the sea, no ocean", INFANTRY1, 5, false, 2, 0, 0},
      {"ground, across the sea, ocean, not linked", INFANTRY1, 5, false, 2, 1, 0},
      {"ground, across the sea, ocean, linked", INFANTRY1, 5, true, 2, 1, 1},
      {"amphibious across the sea", AAV, 5, false, 2, 0, 1},
      {"ship to the land beside it", SHIP_BATTLESHIP, 5, false, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain({Land(0, 0), Land(0, 0), Land(-1, 0), Sea(1), Land(-1, 2)});
    if (c.landLink) continent[0].adjacentLandContinents = 1 << 2;
    tagArmy* a = Unit(c.type == SHIP_BATTLESHIP ? 4 : 1, 0, c.type);
    tagTer* start = ResolveTerritory(a->startTerritory);
    ASSERT_EQ(FindTransportPath(start, T(c.dst), 0), c.level);
    EXPECT_EQ(ArmyCanReach(a, T(c.dst), c.oceanOK), c.result);
  }
}

TEST(ArmyCanReach, WithoutARouteOnlySpiesMayTry) {
  // Two land masses with nothing between them: route level 3.
  Chain({Land(0, 0), Land(-1, 1)});
  territory[1].connections[0] = 0;
  territory[2].connections[0] = 0;
  tagArmy* ground = Unit(1, 0, AAV);
  ASSERT_EQ(FindTransportPath(T(1), T(2), 0), 3);
  EXPECT_EQ(ArmyCanReach(ground, T(2), 1), 0);
}

}  // namespace
