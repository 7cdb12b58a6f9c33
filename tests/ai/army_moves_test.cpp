// The computer players' unit ratings, reach tests and staged moves, over small chains of
// fixture territories.
#include "ai/army_moves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "ai/material_jobs.h"
#include "ai/task_forces.h"
#include "engine/economy/buildings.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/military/battle_map.h"
#include "engine/military/missions.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/scripted_front_end.h"
#include "support/unit_fixture.h"

namespace army_moves_test {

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

// The stage search marks territories in their saved flags; a computer's question must leave them
// as it found them, set or clear.
TEST(StageTo, TheStageSearchLeavesTheTerritoryMarksAsFound) {
  Chain({Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0)});
  tagArmy* a = Unit(1, 0, INFANTRY1);
  territory[5].flags = territory[5].flags | (0x2000 << 0);
  std::vector<int32_t> before;
  for (int n = 0; n <= 6; ++n) before.push_back(territory[n].flags);
  EXPECT_EQ(GetMove(a, T(6)), T(4));
  for (int n = 0; n <= 6; ++n) {
    const int32_t now = territory[n].flags;
    EXPECT_EQ(now, before[n]) << "territory " << n;
  }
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

// A flyer's search is kept through a computer turn: asked again from the same territory it is
// put back on the records as a fresh search leaves them (costs and marks), a pact made between
// two asks is searched afresh, and an owner written behind the commands' back is caught by the
// check.
TEST(FlyerReach, KeptSearchesLeaveTheRecordsAsAFreshOneAndTheCheckCatchesAStaleOwner) {
  Chain({Land(0, 0), Land(0, 0), Land(1, 0), Land(1, 0), Land(0, 0)});
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  tagArmy* plane = Unit(1, 0, PLANE1);
  ASSERT_EQ(unitStats[PLANE1].moveStyle, FLYS);
  const auto records = [] {
    std::vector<int> out;
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
      out.push_back(ReachCost(T(n), 0));
      out.push_back(territory[n].flags);
    }
    return out;
  };
  seatStatisticsCheck = SeatStatisticsCheck{.check = true};
  {
    const KeepSeatStatistics keep;
    ASSERT_EQ(FlyerReach(plane, T(5)), 1);
    const std::vector<int> fresh = records();
    const int64_t kept = seatStatisticsCheck.kept;
    ASSERT_EQ(FlyerReach(plane, T(5)), 1);
    EXPECT_GT(seatStatisticsCheck.kept, kept) << "the second ask takes the kept search";
    EXPECT_EQ(records(), fresh);
    EXPECT_EQ(seatStatisticsCheck.differed, 0);

    // No flying over a seat it has promised not to attack.
    ASSERT_EQ(MakePact(0, 1, ALLIANCE_NON_AGGRESSION), 1);
    EXPECT_EQ(FlyerReach(plane, T(5)), 0);
    EXPECT_EQ(seatStatisticsCheck.differed, 0);

    // The land changes hands without a command: the kept search no longer holds.
    territory[3].owner = 0;
    territory[4].owner = 0;
    FlyerReach(plane, T(5));
    EXPECT_GT(seatStatisticsCheck.differed, 0);
  }
  // Outside a computer turn every search is walked.
  seatStatisticsCheck = SeatStatisticsCheck{};
  EXPECT_EQ(FlyerReach(plane, T(5)), 1);
  EXPECT_EQ(seatStatisticsCheck.kept, 0);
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
  // on continent 2, which continent 0 touches by land when the case says so; 6: unowned land on
  // continent 2 beside 5, joined by land to 3 in the cases that go there.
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
      {"ground into the sea", INFANTRY1, 4, true, 1, 1, 0},
      {"amphibious into the sea", AAV, 4, false, 1, 0, 1},
      {"ground, land route onto another continent, no ocean", INFANTRY1, 6, true, 1, 0, 0},
      {"ground, land route onto another continent, linked", INFANTRY1, 6, true, 1, 1, 1},
      {"ground, land route onto another continent, not linked", INFANTRY1, 6, false, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain({Land(0, 0), Land(0, 0), Land(-1, 0), Sea(1), Land(-1, 2), Land(-1, 2)});
    if (c.dst == 6) {  // a land bridge from 3 straight to 6
      AddConnection(territory[3], 6);
      AddConnection(territory[6], 3);
    }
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

// --- presence, spies, giving a territory up ------------------------------------------------------

TEST(TerritoryPresence, ArmiesThatTheSeatSeesInTheTerritory) {
  // Seat 1 looks for seat 2's armies in territory 2. Seat 2's unit stands in 2 unless the case
  // moves it; seat 1 sees territory 2 at the case's level.
  struct Case {
    const char* what;
    int viewerController;
    int sight;
    int mission;
    int standsIn;
    int owner;
    int result;
  };
  const Case cases[] = {
      {"human viewer, seen", CONTROLLER_LOCAL_HUMAN, 2, MISSION_NONE, 2, 2, 1},
      {"human viewer, barely seen", CONTROLLER_REMOTE_HUMAN, 1, MISSION_NONE, 2, 2, 0},
      {"computer viewer sees every open unit", CONTROLLER_FIRST_COMPUTER, 0, MISSION_NONE, 2, 2, 1},
      {"a spying unit hides from a computer", CONTROLLER_FIRST_COMPUTER, 0, MISSION_SPY, 2, 2, 0},
      {"a spying unit hides from a human", CONTROLLER_REMOTE_HUMAN, 3, MISSION_SPY, 2, 2, 0},
      {"the unit stands elsewhere", CONTROLLER_REMOTE_HUMAN, 3, MISSION_NONE, 3, 2, 0},
      {"another seat's unit", CONTROLLER_REMOTE_HUMAN, 3, MISSION_NONE, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain({Land(0, 0), Land(2, 0), Land(-1, 0)});
    localHumanPlayer = 0;
    player[1].controller = static_cast<int8_t>(c.viewerController);
    territory[2].whoSees[1] = static_cast<int8_t>(c.sight);
    territory[3].whoSees[1] = static_cast<int8_t>(c.sight);
    tagArmy* a = Unit(c.standsIn, c.owner, SCOUT);
    a->mission = static_cast<int8_t>(c.mission);
    EXPECT_EQ(TerritoryPresence(1, T(2), 2), c.result);
  }
  // The seat always knows where its own units are.
  Chain({Land(0, 0), Land(2, 0)});
  Unit(1, 0, SCOUT)->mission = MISSION_SPY;
  EXPECT_EQ(TerritoryPresence(0, T(1), 0), 1);
  EXPECT_EQ(TerritoryPresence(0, T(2), 0), 0);
  EXPECT_EQ(TerritoryPresence(0, nullptr, 0), 0);
  EXPECT_EQ(TerritoryPresence(0, T(1), NUM_SEATS), 0);
}

TEST(FirstSpyMission, MinesFirstThenTheSabotageMissionsThenTechnology) {
  Chain({Land(0, 0), Sea(1)});
  struct Case {
    int type;
    int t;
    int mission;
  };
  const Case cases[] = {
      {SCOUT, 1, MISSION_DISARM_MINES},
      {SUBMARINE, 2, MISSION_STEAL_TECH},
      {INFANTRY1, 1, MISSION_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstSpyMission(Unit(c.t, 0, c.type), player[1].race), c.mission) << c.type;
  }
  EXPECT_EQ(FirstSpyMission(nullptr, 0), MISSION_NONE);
}

// Seat 0 gives up territory 1 (500 people, housing and a factory). Its other territories: 2 with
// housing and some people, 4 without housing, 5 with housing; seat 1 holds 3 with housing.
struct AbandonWorld {
  AbandonWorld() {
    Chain({Land(0, 0), Land(0, 0), Land(1, 0), Land(0, 0), Land(0, 0)});
    SetCredits(0, 100000);
    PlaceBuildingRecord(1, HOUSING, 0);
    PlaceBuildingRecord(1, HOUSING, 3);
    factory = PlaceBuildingRecord(1, FACTORY1, 24);
    for (const int t : {2, 3, 5}) PlaceBuildingRecord(t, HOUSING, 0);
    FixupBuildingArray();  // the placed records join the pool's lists, so they can come down
    SetPeople(1, 0, 500, 80);
    SetPeople(2, 0, MaxPop(T(2)) - 40, 80);
    SetPeople(3, 1, 0, 80);
    SetPeople(5, 0, 0, 80);
    mine = Unit(1, 0, INFANTRY1);
    theirs = PlaceUnitRecord(1, 1, INFANTRY1, true);
    elsewhere = Unit(2, 0, INFANTRY1);
  }
  int Housing(int t) const {
    int n = 0;
    for (int where = 0; where < SETTLEMENT_TILES; ++where) {
      const tagBuilding* b = BuildingAt(T(t), where);
      if (b != nullptr && b->buildingClass == CLASS_HOUSING) ++n;
    }
    return n;
  }
  tagBuilding* factory;
  tagArmy* mine;
  tagArmy* theirs;
  tagArmy* elsewhere;
};

TEST(AbandonTerritory, PeopleMoveIntoOwnHousingAndTheHousingComesDown) {
  AbandonWorld w;
  const int gidMine = w.mine->globalID;
  const int gidTheirs = w.theirs->globalID;
  const int gidElsewhere = w.elsewhere->globalID;
  ASSERT_GT(MaxPop(T(5)), 460) << "territory 5 must take the rest";
  AbandonTerritory(0, T(1));

  // Seat 1's territory 3 is in reach but no retreat, and 4 lies behind it: the unit goes to 2.
  EXPECT_EQ(WhereIsUnit(gidMine), 2);
  EXPECT_NE(UnitById(gidTheirs), nullptr);
  EXPECT_EQ(WhereIsUnit(gidElsewhere), 2);

  // 40 fill territory 2, the other 460 go on to 5; the other seat and the unhoused get none.
  EXPECT_EQ(territory[2].population, MaxPop(T(2)));
  EXPECT_EQ(territory[5].population, 460);
  EXPECT_EQ(territory[3].population, 0);
  EXPECT_EQ(territory[4].population, 0);
  EXPECT_EQ(territory[1].population, 0);
  EXPECT_EQ(w.Housing(1), 0);
  EXPECT_EQ(BuildingAt(T(1), 24), w.factory) << "only housing is demolished";
  EXPECT_EQ(w.Housing(2), 1);
}

TEST(AbandonTerritory, PeopleWithoutRoomStayAndAnotherSeatsLandIsLeftAlone) {
  {
    // No room anywhere: the people stay, the housing still comes down.
    AbandonWorld w;
    SetPeople(2, 0, MaxPop(T(2)), 80);
    SetPeople(5, 0, MaxPop(T(5)), 80);
    AbandonTerritory(0, T(1));
    EXPECT_EQ(territory[1].population, 500);
    EXPECT_EQ(w.Housing(1), 0);
  }
  {
    // Seat 1 leaves seat 0's territory: only seat 1's own unit goes, and as its one neighbour in
    // reach is seat 0's, it is disbanded.
    AbandonWorld w;
    const int gidMine = w.mine->globalID;
    const int gidTheirs = w.theirs->globalID;
    AbandonTerritory(1, T(1));
    EXPECT_EQ(UnitById(gidTheirs), nullptr);
    EXPECT_EQ(WhereIsUnit(gidMine), 1);
    EXPECT_EQ(territory[1].population, 500);
    EXPECT_EQ(w.Housing(1), 2);
  }
}

// Pacts on for the test's life, seats p and q holding a military pact (or none) both ways.
struct MilitaryPact {
  MilitaryPact(int p, int q, bool held = true) : saved(allowAlliances) {
    allowAlliances = 1;
    const int32_t mask = held ? int32_t{ALLIANCE_MILITARY} : 0;
    PACKED_SET(player[p].alliance, q, mask);
    PACKED_SET(player[q].alliance, p, mask);
  }
  ~MilitaryPact() { allowAlliances = saved; }
  int32_t saved;
};

TEST(AbandonTerritory, EachUnitRetreatsToTheLastSafeTerritoryInReachOrIsDisbanded) {
  // Seat 0 (a computer) gives up territory 1 of a row of five, its unit standing there.
  constexpr int kDisbanded = 0;
  struct Case {
    const char* what;
    std::vector<int> owners;
    int type;
    bool militaryPact;  // between seats 0 and 1
    bool isolated;      // territories 1 and 2 lose their connections
    int endsIn;
  };
  const Case cases[] = {
      {"own land: the last within three points", {0, 0, 0, 0, 0}, INFANTRY1, false, false, 4},
      {"another seat's land is no retreat", {0, 0, 1, 0, 0}, INFANTRY1, false, false, 2},
      {"a military ally's land is", {0, 0, 1, 0, 0}, INFANTRY1, true, false, 4},
      {"unowned land is (entered as an invader)", {0, -1, -1, -1, -1}, INFANTRY1, false, false, -2},
      {"nothing in reach", {0, 0, 0, 0, 0}, INFANTRY1, false, true, kDisbanded},
      {"nothing but other seats' land", {0, 1, 1, 1, 1}, INFANTRY1, false, false, kDisbanded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FixtureTerritory> row;
    for (const int owner : c.owners) row.push_back(Land(owner, 0));
    Chain(row);
    player[0].controller = CONTROLLER_FIRST_COMPUTER;
    const MilitaryPact pact(0, 1, c.militaryPact);
    if (c.isolated) {
      for (const int t : {1, 2}) {
        for (int w = 0; w < 7; ++w) PACKED_SET(territory[t].connections, w, int16_t{0});
      }
    }
    const int gid = Unit(1, 0, c.type)->globalID;
    AbandonTerritory(0, T(1));
    if (c.endsIn == kDisbanded) {
      EXPECT_EQ(UnitById(gid), nullptr);
    } else {
      EXPECT_EQ(WhereIsUnit(gid), c.endsIn);
    }
  }
}

TEST(AbandonTerritory, AUnitWhoseRetreatSendsNoMoveIsDisbanded) {
  // The bomber reaches seat 0's other territory, but would crash there: a computer's move is
  // dropped, so the unit cannot leave.
  Chain({Land(0, 0), Land(0, 0)});
  player[0].controller = CONTROLLER_FIRST_COMPUTER;
  tagArmy* bomber = Unit(1, 0, PLANE1);
  SetPlanesReach(2, 0, PLANE1 + 1);
  const int gid = bomber->globalID;
  ASSERT_EQ(FindSafeRetreat(T(1), bomber), T(2));
  AbandonTerritory(0, T(1));
  EXPECT_EQ(UnitById(gid), nullptr);
}

TEST(RequestDefenseForce, TheForceIsLookedForInTheAllysRow) {
  // Seat 0 asks its military ally, seat 2, to defend its land 1 or its sea 2.
  Chain({Land(0, 0), {.terrain = 0, .owner = 0, .continent = 1}});
  const MilitaryPact pact(0, 2);
  for (auto& row : taskForce) {
    for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
  }
  auto bound = [](int p, int slot, int goal, int t) {
    taskForce[p][slot].goal = goal;
    taskForce[p][slot].dst = TerRefFromNumber(t);
  };
  bound(0, 0, LAND_DEFEND_TF, 1);  // the asking seat's own force is not the one
  bound(0, 1, SEA_DEFEND_TF, 2);
  bound(2, 1, LAND_DEFEND_TF, 2);  // same goal, other territory
  bound(2, 3, LAND_DEFEND_TF, 1);
  bound(2, 4, SEA_DEFEND_TF, 2);
  bound(2, 7, LAND_DEFEND_TF, 1);
  EXPECT_EQ(RequestDefenseForce(0, T(1), 2), &taskForce[2][3]) << "the first match in slot order";
  EXPECT_EQ(RequestDefenseForce(0, T(2), 2), &taskForce[2][4]) << "at sea, a sea force";
  EXPECT_EQ(RequestDefenseForce(0, T(1), 1), nullptr) << "seat 1 is no military ally";
  EXPECT_EQ(RequestDefenseForce(0, T(1), 0), nullptr) << "nobody is its own ally";
}

// --- CanReach ------------------------------------------------------------------------------------

TEST(CanReach, WithinTheUnitsPointsFromWhereItStartedTheTurn) {
  // Own land 1..5 and own sea 6 beside 5.
  Chain({Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0), Land(0, 0),
         {.terrain = 0, .owner = 0, .continent = 1}});
  tagArmy* a = Unit(2, 0, INFANTRY1);
  ASSERT_EQ(unitStats[INFANTRY1].movePts, 3);
  struct Case {
    int t;
    int result;
  };
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{5, 1}, Case{6, 0}}) {
    EXPECT_EQ(CanReach(a, T(c.t)), c.result) << c.t;
  }
  // Moved on to 4 this turn: still measured from 2.
  tagArmy* marker = Unit(1, 0, INFANTRY1);
  a->curTerritory = TerRefFromNumber(4);
  movingArmy = marker;
  EXPECT_EQ(CanReach(a, T(5)), 1);
  EXPECT_EQ(movingArmy, marker) << "the caller's moving unit is given back";
  movingArmy = nullptr;
  // From 4, the sea is within reach only with a transport there to board.
  tagArmy* b = Unit(4, 0, INFANTRY1);
  EXPECT_EQ(CanReach(b, T(6)), 0);
  ASSERT_NE(Unit(6, 0, SHIP_TRANSPORT), nullptr);
  EXPECT_EQ(CanReach(b, T(6)), 1);
  EXPECT_EQ(CanReach(nullptr, T(6)), 0);
  EXPECT_EQ(CanReach(b, nullptr), 0);
}

TEST(StageTo, ALongWalkBackKeepsEveryTerritoryOfThePath) {
  // Eighty territories in a row, all of seat 1 (a military ally of seat 0) except seat 0's
  // start 1 and its territory 5. The walk back from 80 passes 75 territories before 5, the first
  // of seat 0's it meets: the move names 5 as the unit's home only if none of the walk was
  // dropped. The fixture builds eight; the rest are copies of the eighth.
  constexpr int kLast = 80;
  std::vector<FixtureTerritory> row(kMaxFixtureTerritories, Land(1, 0));
  row[0] = Land(0, 0);
  row[4] = Land(0, 0);
  Chain(row);
  for (int t = kMaxFixtureTerritories + 1; t <= kLast; ++t) {
    territory[t] = territory[kMaxFixtureTerritories];
    territory[t].tNum = static_cast<int16_t>(t);
    for (int w = 0; w < 7; ++w) PACKED_SET(territory[t].connections, w, int16_t{0});
    AddConnection(territory[t], t - 1);
    AddConnection(territory[t - 1], t);
  }
  world.numTerritories = kLast;
  const MilitaryPact pact(0, 1);
  tagArmy* a = Unit(1, 0, INFANTRY1);
  EXPECT_EQ(StageTo(a, T(kLast), 0), 1);
  EXPECT_EQ(Number(a->curTerritory), 4);
  EXPECT_EQ(Number(a->homeTerritory), 5);
}

}  // namespace army_moves_test
