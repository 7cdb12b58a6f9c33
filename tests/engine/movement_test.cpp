// Moving units: the move executor over the territory graph, with its costs measured from where
// each unit began the turn, boarding and landing, the siege rule, and the search helpers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/economy/buildings.h"
#include "engine/game/pacts.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/fixture_world.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/scripted_front_end.h"
#include "support/state_image.h"
#include "support/unit_fixture.h"

namespace movement_test {

tagTer* T(int n) { return &territory[n]; }
int Number(TerRef r) { return TerRefNumber(r); }

FixtureTerritory Land(int owner) { return {.terrain = 1, .owner = owner}; }
FixtureTerritory Sea(int owner) { return {.terrain = 0, .owner = owner}; }

// A chain of fixture territories 1..n as given, seats 0..2 playing.
void Chain(const std::vector<FixtureTerritory>& chain) {
  BuildUnitChain(chain);
}

// What the end of the turn does for a unit: its start is where it stands, its points are full.
void NewTurn(tagArmy* a) {
  a->startTerritory = a->curTerritory;
  a->movesLeft = unitStats[a->type].movePts;
}

// The units in use, byte for byte, and the heads of every territory's lists: what a move
// changes (the search before it leaves its marks and costs in the territories either way).
std::vector<uint8_t> UnitsImage() {
  const StateImage image = TakeStateImage();
  std::vector<uint8_t> out;
  for (const StateImage::Section& sec : image.sections) {
    if (sec.name != "units") continue;
    out.assign(image.bytes.begin() + static_cast<long>(sec.offset),
               image.bytes.begin() + static_cast<long>(sec.offset + sec.size));
  }
  for (const tagTer& t : territory) {
    for (const ArmyRef r : {ByValue(t.defenders), ByValue(t.invaders)}) {
      out.insert(out.end(), reinterpret_cast<const uint8_t*>(&r),
                 reinterpret_cast<const uint8_t*>(&r) + sizeof r);
    }
  }
  return out;
}

void MakePactBothWays(int p, int q, int32_t mask) {
  PACKED_SET(player[p].alliance, q, mask);
  PACKED_SET(player[q].alliance, p, mask);
}

TEST(MoveUnit, ThreePointsCrossThreeOwnTerritoriesOrOneStepIntoUnownedLand) {
  struct Case {
    const char* what;
    std::vector<int> owners;  // territories 1..5, land
    int dst;
    int moved;
    int movesLeft;
  };
  const std::vector<Case> cases = {
      {"three own steps", {0, 0, 0, 0, 0}, 4, 1, 0},
      {"a fourth is too far", {0, 0, 0, 0, 0}, 5, 0, 0},
      {"own into unowned costs 2", {0, -1, -1, -1, -1}, 2, 1, 1},
      {"and no further", {0, -1, -1, -1, -1}, 3, 0, 0},
      {"into foreign land costs 2 too", {0, 1, 1, 1, 1}, 2, 1, 1},
      {"an ally's land is friendly", {0, 2, 2, 2, 2}, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FixtureTerritory> chain;
    for (int o : c.owners) chain.push_back(Land(o));
    Chain(chain);
    MakePactBothWays(0, 2, ALLIANCE_MILITARY);
    tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
    EXPECT_EQ(_MoveUnit(a, T(c.dst), nullptr), c.moved);
    EXPECT_EQ(WhereIsUnit(a->globalID),
              c.moved ? (c.owners[c.dst - 1] == 0 ? c.dst : -c.dst) : 1);
    if (c.moved) {
      EXPECT_EQ(a->movesLeft, c.movesLeft);
      EXPECT_EQ(Number(a->homeTerritory), c.dst);
      EXPECT_EQ(Number(a->startTerritory), 1);
    }
  }
}

TEST(MoveUnit, AGroundUnitBoardsAnOwnTransportWithRoomAndLandsBesideIt) {
  // Own land 1, own sea 2, unowned land 3.
  Chain({Land(0), Sea(0), Land(-1)});
  tagArmy* trooper = PlaceUnitRecord(1, 0, INFANTRY1);
  EXPECT_EQ(_MoveUnit(trooper, T(2), nullptr), 0) << "no transport";

  tagArmy* ship = PlaceUnitRecord(2, 0, SHIP_TRANSPORT);
  for (int i = 0; i < 3; ++i) PutAboard(PlaceUnitRecord(2, 0, INFANTRY1), ship);
  EXPECT_EQ(_MoveUnit(trooper, T(2), nullptr), 0) << "the transport is full";
  DeleteUnit(CargoSlot(ship, 1));

  ASSERT_EQ(_MoveUnit(trooper, T(2), nullptr), 1);
  EXPECT_EQ(WhereIsUnit(trooper->globalID), 2);
  EXPECT_EQ(CargoSlot(trooper, 0), ship);
  EXPECT_EQ(CargoSlot(ship, 1), trooper);
  EXPECT_EQ(trooper->movesLeft, 1);

  // Landing costs 2 more: that waits for the next turn, which starts at sea.
  EXPECT_EQ(_MoveUnit(trooper, T(3), nullptr), 0);
  NewTurn(trooper);
  ASSERT_EQ(_MoveUnit(trooper, T(3), nullptr), 1);
  EXPECT_EQ(WhereIsUnit(trooper->globalID), -3);
  EXPECT_EQ(CargoSlot(trooper, 0), nullptr);
  EXPECT_EQ(CargoSlot(ship, 1), nullptr) << "the slot is free again";
  EXPECT_NE(CargoSlot(ship, 0), nullptr) << "the others stay aboard";
  EXPECT_NE(CargoSlot(ship, 2), nullptr);

  // A ground unit never enters someone else's sea, transport or not.
  Chain({Land(0), Sea(1), Land(-1)});
  PlaceUnitRecord(2, 0, SHIP_TRANSPORT, true);
  tagArmy* other = PlaceUnitRecord(1, 0, INFANTRY1);
  EXPECT_EQ(_MoveUnit(other, T(2), nullptr), 0);
}

TEST(MoveUnit, AGroundUnitMovedToTheSeaItIsInStaysAboard) {
  // The end of a turn that gives an unowned sea to the transport's seat relinks the cargo first
  // and the transport after it, so the transport heads the list, before its cargo.
  Chain({Land(0), Sea(0)});
  tagArmy* trooper = PlaceUnitRecord(2, 0, INFANTRY1);
  tagArmy* ship = PlaceUnitRecord(2, 0, SHIP_TRANSPORT);
  PutAboard(trooper, ship);
  ASSERT_EQ(ListHead(DefendersOf(T(2))), ship);

  ASSERT_EQ(_MoveUnit(trooper, T(2), nullptr), 1);
  EXPECT_EQ(WhereIsUnit(trooper->globalID), 2);
  EXPECT_EQ(CargoSlot(trooper, 0), ship);
  EXPECT_EQ(CargoSlot(ship, 0), trooper);
  EXPECT_EQ(CargoSlot(ship, 1), nullptr) << "aboard once";
  EXPECT_EQ(trooper->movesLeft, unitStats[INFANTRY1].movePts);
}

TEST(MoveUnit, ATransportTakesItsCargoAlong) {
  Chain({Land(0), Sea(0), Sea(-1), Land(-1)});
  tagArmy* ship = PlaceUnitRecord(2, 0, SHIP_TRANSPORT);
  tagArmy* a = PlaceUnitRecord(2, 0, INFANTRY1);
  tagArmy* b = PlaceUnitRecord(2, 0, ARTILLERY1);
  PutAboard(a, ship);
  PutAboard(b, ship);
  ASSERT_EQ(_MoveUnit(ship, T(3), nullptr), 1);
  for (const tagArmy* u : {ship, a, b}) {
    EXPECT_EQ(WhereIsUnit(u->globalID), -3);
    EXPECT_EQ(Number(u->curTerritory), 3);
  }
  EXPECT_EQ(CargoSlot(a, 0), ship);
  EXPECT_EQ(CargoSlot(ship, 1), b);
  // A ship never goes ashore.
  EXPECT_EQ(_MoveUnit(ship, T(4), nullptr), 0);
}

TEST(MoveUnit, PlanesPayOneAStepEverywhere) {
  Chain({Land(0), Land(1), Sea(-1), Land(2), Land(-1)});
  tagArmy* plane = PlaceUnitRecord(1, 0, PLANE2);  // 3 points
  EXPECT_EQ(_MoveUnit(plane, T(5), nullptr), 0);
  ASSERT_EQ(_MoveUnit(plane, T(4), nullptr), 1);
  EXPECT_EQ(plane->movesLeft, 0);
}

TEST(MoveUnit, MovesOfOneTurnCostTheWayFromTheStartAndBackIsFree) {
  Chain({Land(0), Land(0), Land(0), Land(0), Land(0)});
  tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
  ASSERT_EQ(_MoveUnit(a, T(2), nullptr), 1);
  EXPECT_EQ(a->movesLeft, 2);
  ASSERT_EQ(_MoveUnit(a, T(4), nullptr), 1) << "3 from the start, not 1 + 2";
  EXPECT_EQ(a->movesLeft, 0);
  ASSERT_EQ(_MoveUnit(a, T(1), nullptr), 1);
  EXPECT_EQ(a->movesLeft, 3);
  EXPECT_EQ(_MoveUnit(a, T(5), nullptr), 0);
  EXPECT_EQ(WhereIsUnit(a->globalID), 1);
}

TEST(MoveUnit, AnAllysCityCenterIsClosedWithoutAVictoryPact) {
  for (const int32_t pact : {int32_t{ALLIANCE_MILITARY}, ALLIANCE_MILITARY | ALLIANCE_VICTORY}) {
    Chain({Land(0), Land(1)});
    PlaceBuildingRecord(2, GOVERNMENT, 14);
    MakePactBothWays(0, 1, pact);
    tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
    EXPECT_EQ(_MoveUnit(a, T(2), nullptr), pact == ALLIANCE_MILITARY ? 0 : 1) << pact;
  }
}

TEST(MoveUnit, MissionsThatNeedTheUnitToStayEndWithTheMove) {
  Chain({Land(0), Land(0), Land(-1)});
  struct Case {
    int mission, dst, after;
  };
  const Case cases[] = {
      {MISSION_REPAIR, 2, MISSION_NONE},       {MISSION_SUPPRESS, 2, MISSION_SUPPRESS},
      {MISSION_SUPPRESS, 3, MISSION_NONE},     {MISSION_PATROL, 3, MISSION_PATROL},
  };
  for (const Case& c : cases) {
    tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
    a->mission = static_cast<int8_t>(c.mission);
    ASSERT_EQ(_MoveUnit(a, T(c.dst), T(1)), 1);
    EXPECT_EQ(a->mission, c.after) << c.mission << " to " << c.dst;
    EXPECT_EQ(Number(a->homeTerritory), 1) << "the given home territory";
  }
}

// Seat `seat`'s cruiser and missile in own sea 2 of: own land 1, own seas 2 and 3.
struct SiegePair {
  tagArmy* cruiser;
  tagArmy* missile;
};
SiegePair SiegeWorld(int seat) {
  Chain({Land(seat), Sea(seat), Sea(seat)});
  SiegePair p{PlaceUnitRecord(2, seat, SIEGE_CRUISER), PlaceUnitRecord(2, seat, SIEGE_MISSILE)};
  PutAboard(p.missile, p.cruiser);
  return p;
}

TEST(MoveUnit, ASiegeCruiserEitherMovesOrLaunchesButNotBoth) {
  for (const bool cruiserFirst : {true, false}) {
    SCOPED_TRACE(cruiserFirst ? "cruiser moved first" : "missile launched first");
    ScriptedFrontEnd fe;
    SiegePair p = SiegeWorld(0);
    tagArmy* first = cruiserFirst ? p.cruiser : p.missile;
    tagArmy* second = cruiserFirst ? p.missile : p.cruiser;
    ASSERT_EQ(_MoveUnit(first, T(cruiserFirst ? 3 : 1), nullptr), 1);
    if (cruiserFirst) {
      // The missile went along with its cruiser and may not leave it now.
      EXPECT_EQ(Number(p.missile->curTerritory), 3);
    }
    const std::vector<uint8_t> before = UnitsImage();
    EXPECT_EQ(_MoveUnit(second, T(cruiserFirst ? 2 : 3), nullptr), 0);
    EXPECT_TRUE(before == UnitsImage());
    ASSERT_EQ(fe.messageTexts.size(), 1u);
    EXPECT_EQ(fe.messageTexts[0], SZ_ARMIES);
    EXPECT_EQ(fe.messages[0], SZ_ADVICE);
  }
  // Without a move of the other, each may go.
  SiegePair p = SiegeWorld(0);
  EXPECT_EQ(_MoveUnit(p.cruiser, T(2), nullptr), 1) << "staying where it began";
  EXPECT_EQ(_MoveUnit(p.missile, T(1), nullptr), 1);
}

TEST(MoveUnit, OnlyTheLocalOwnerIsToldWhyTheSiegeRuleRefuses) {
  struct Case {
    int seat;
    int controller;
    size_t boxes;
  };
  const Case cases[] = {
      {0, CONTROLLER_LOCAL_HUMAN, 1},
      {1, CONTROLLER_REMOTE_HUMAN, 0},  // a human at another machine: told there, not here
      {2, CONTROLLER_FIRST_COMPUTER, 0},
  };
  for (const Case& c : cases) {
    ScriptedFrontEnd fe;
    SiegePair p = SiegeWorld(c.seat);
    player[c.seat].controller = static_cast<int8_t>(c.controller);
    ASSERT_EQ(_MoveUnit(p.cruiser, T(3), nullptr), 1);
    EXPECT_EQ(_MoveUnit(p.missile, T(1), nullptr), 0) << c.seat;
    EXPECT_EQ(fe.messages.size(), c.boxes) << c.seat;
  }
}

TEST(MoveUnit, CommandArgumentsThatNameNoUnitOrTerritoryAreRefused) {
  Chain({Land(0), Land(0), Land(0)});
  tagArmy* a = PlaceUnitRecord(1, 0, INFANTRY1);
  territory[3].flags |= TER_FLAG_NOT_REAL;
  tagArmy* const inside = reinterpret_cast<tagArmy*>(reinterpret_cast<char*>(a) + 6);
  struct Case {
    const char* what;
    tagArmy* unit;
    tagTer* dst;
    tagTer* home;
  };
  const Case cases[] = {
      {"no unit", nullptr, T(2), nullptr},
      {"a free record", &armies[ARMY_POOL_SIZE - 2], T(2), nullptr},
      {"inside a record", inside, T(2), nullptr},
      {"past the pool", armies + ARMY_POOL_SIZE, T(2), nullptr},
      {"no destination", a, nullptr, nullptr},
      {"record 0", a, &territory[0], nullptr},
      {"not a real territory", a, T(3), nullptr},
      {"past the table", a, territory + NUM_TERRITORY_RECORDS, nullptr},
      {"home record 0", a, T(2), &territory[0]},
      {"home not real", a, T(2), T(3)},
  };
  const StateImage before = TakeStateImage();
  for (const Case& c : cases) EXPECT_EQ(_MoveUnit(c.unit, c.dst, c.home), 0) << c.what;
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");

  // A unit its territory's lists do not hold (a damaged record) stays where it is.
  a->curTerritory = TerRefFromNumber(2);
  EXPECT_EQ(_MoveUnit(a, T(2), nullptr), 0);
}

TEST(MoveUnit, AUnitLeavesWhicheverListOfItsTerritoryHoldsIt) {
  // Territory 1 changed hands this turn: seat 0's unit is still among its defenders, seat 1's
  // among its invaders, until the end of the turn sorts them.
  Chain({Land(0), Land(0), Land(1)});
  tagArmy* stayed = PlaceUnitRecord(1, 0, INFANTRY1);
  tagArmy* newOwners = PlaceUnitRecord(1, 1, INFANTRY1, true);
  territory[1].owner = 1;
  ASSERT_EQ(_MoveUnit(stayed, T(2), nullptr), 1);
  EXPECT_EQ(WhereIsUnit(stayed->globalID), 2);
  ASSERT_EQ(_MoveUnit(newOwners, T(2), nullptr), 1);
  EXPECT_EQ(WhereIsUnit(newOwners->globalID), -2);
  EXPECT_EQ(ListHead(DefendersOf(T(1))), nullptr);
  EXPECT_EQ(ListHead(InvadersOf(T(1))), nullptr);
}

// --- search helpers ---------------------------------------------------------------------------

TEST(FindClosestTerritory, TheCheapestOwnTerritoryByAirTheLowestNumberOnATie) {
  // 1 own, 2 foreign, 3 the thief's place, 4 foreign, 5 own: 1 and 5 both lie two steps away.
  Chain({Land(0), Land(1), Land(1), Land(1), Land(0), Land(0)});
  EXPECT_EQ(FindClosestTerritory(0, T(3)), 1);
  territory[1].owner = 1;
  EXPECT_EQ(FindClosestTerritory(0, T(3)), 5);
  EXPECT_EQ(FindClosestTerritory(2, T(3)), -1) << "a seat without land";
  EXPECT_EQ(FindClosestTerritory(7, T(3)), -1);
  EXPECT_EQ(FindClosestTerritory(0, nullptr), -1);
}

TEST(SearchPathBack, WalksDownTheCostsTowardTheSearchStart) {
  // Seat 0's chain 1..6 searched from 1; the walk starts at 6.
  Chain({Land(0), Land(0), Land(0), Land(0), Land(0), Land(0)});
  FlagReachableTerritories(T(1), 10, FLYS, 0, 0x2000);
  tagTer* path[8];
  EXPECT_EQ(SearchPathBack(T(6), nullptr, 0, 2, 0, PLANE1, path, 8), 3);
  EXPECT_EQ(path[0], T(5));
  EXPECT_EQ(path[1], T(4));
  EXPECT_EQ(path[2], T(3));
  EXPECT_EQ(path[3], nullptr);

  // Within reach already: the start and its best neighbour, or the destination when seen.
  EXPECT_EQ(SearchPathBack(T(3), nullptr, 0, 2, 0, PLANE1, path, 8), 3);
  EXPECT_EQ(path[0], T(3));
  EXPECT_EQ(path[1], T(2));
  EXPECT_EQ(path[2], nullptr);
  EXPECT_EQ(SearchPathBack(T(3), T(4), 0, 2, 0, PLANE1, path, 8), 3);
  EXPECT_EQ(path[1], T(4));
  // A forced move walks on.
  EXPECT_EQ(SearchPathBack(T(3), nullptr, 0, 2, 1, PLANE1, path, 8), 2);

  // A short list is ended within its room.
  tagTer* two[2] = {T(6), T(6)};
  EXPECT_EQ(SearchPathBack(T(6), nullptr, 0, 2, 0, PLANE1, two, 2), 3);
  EXPECT_EQ(two[0], T(5));
  EXPECT_EQ(two[1], nullptr);
}

TEST(SearchPathBack, GroundUnitsThatCannotSpyAvoidForeignLand) {
  // Seat 1's land between seat 0's land 1 and the walk's start 3.
  Chain({Land(0), Land(1), Land(0)});
  FlagReachableTerritories(T(1), 10, FLYS, 0, 0x2000);
  tagTer* path[4];
  EXPECT_EQ(SearchPathBack(T(3), nullptr, 0, 0, 1, INFANTRY1, path, 4), -1);
  EXPECT_EQ(path[0], nullptr);
  EXPECT_EQ(SearchPathBack(T(3), nullptr, 0, 0, 1, SCOUT, path, 4), 1) << "a scout may";
  EXPECT_EQ(path[0], T(2));
  EXPECT_EQ(SearchPathBack(T(3), nullptr, 0, 0, 1, PLANE1, path, 4), 1) << "so may a plane";
}

}  // namespace movement_test
