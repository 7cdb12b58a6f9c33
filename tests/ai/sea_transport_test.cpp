// Computer players' sea transport forces: the territory searches, the cargo bookkeeping and the
// force's turn, over a planet of two coasts and a sea of two territories.
#include "ai/sea_transport.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/computer_player.h"
#include "ai/continents.h"
#include "ai/job_pool.h"
#include "ai/task_forces.h"
#include "engine/game/pacts.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "support/unit_fixture.h"

namespace sea_transport_test {

// Seat 0 (a computer player) holds the near coast and the sea by it; across the sea the far
// coast is nobody's, with seat 1 at its end.
//
//   1 - 2 - 3 (sea) - 4 (sea) - 5 - 6 - 7
//   near land (0)   sea (1)         far land (2)
constexpr int kSeat = 0;
constexpr int kEnemy = 1;
constexpr int kAlly = 2;
constexpr int kInland = 1;
constexpr int kCoast = 2;
constexpr int kHomeSea = 3;
constexpr int kOpenSea = 4;
constexpr int kFarCoast = 5;
constexpr int kTarget = 6;
constexpr int kEnemyHome = 7;

tagTer* T(int n) { return &territory[n]; }
int Number(const tagTer* t) { return t == nullptr ? 0 : t->tNum; }
int NumberOf(TerRef r) { return TerRefNumber(r); }

void ClearForces() {
  for (auto& row : taskForce) {
    for (TASK_FORCE& tf : row) tf = TASK_FORCE{};
  }
}

void Link(int a, int b) {
  AddConnection(territory[a], b);
  AddConnection(territory[b], a);
}

void Unlink(int a, int b) {
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    tagTer& t = territory[from];
    PACKED_SET(t.connections, to / 16,
               static_cast<int16_t>(PACKED_GET(t.connections, to / 16) & ~(1 << (to % 16))));
  }
}

class SeaTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildUnitChain({{.terrain = 1, .owner = kSeat, .continent = 0},
                    {.terrain = 1, .owner = kSeat, .continent = 0},
                    {.terrain = 0, .owner = kSeat, .continent = 1},
                    {.terrain = 0, .owner = -1, .continent = 1},
                    {.terrain = 1, .owner = -1, .continent = 2},
                    {.terrain = 1, .owner = -1, .continent = 2},
                    {.terrain = 1, .owner = kEnemy, .continent = 2}});
    player[kSeat].controller = CONTROLLER_FIRST_COMPUTER;
    InitContinents();
    ClearForces();
    CleanUpJobs();
    Relink();
  }
  void TearDown() override {
    ClearForces();
    CleanUpJobs();
    tLoopLength = 0;
  }

  // The seat's ring, as its turn builds it, after owners changed.
  static void Relink() { LinkMyTerritories(&player[kSeat], tLoop); }

  static tagArmy* Unit(int t, int type, int owner = kSeat) {
    tagArmy* a = PlaceUnitRecord(t, owner, type);
    EXPECT_NE(a, nullptr);
    return a;
  }
  static TASK_FORCE* Force(int goal, int dst) {
    TASK_FORCE* tf = CreateTaskForce(kSeat, -1, -1, dst > 0 ? T(dst) : nullptr, goal, 50);
    EXPECT_NE(tf, nullptr);
    return tf;
  }
  static int SlotOf(const TASK_FORCE* tf) { return static_cast<int>(tf - taskForce[kSeat]); }
  static bool InTransit(const tagArmy* a) { return (a->flags & ARMY_IN_TRANSIT) != 0; }
  // a joins home as an ordinary member, then rides with transport as cargo.
  static void Cargo(TASK_FORCE* transport, tagArmy* a, TASK_FORCE* home) {
    AddToTaskForce(home, a);
    a->flags = static_cast<int16_t>(a->flags | ARMY_IN_TRANSIT);
    AddToTaskForce(transport, a);
    ASSERT_GE(FindArmyInTF(transport, a), 0);
    ASSERT_GE(FindArmyInTF(home, a), 0);
  }
};

// --- the searches --------------------------------------------------------------------------------

TEST_F(SeaTransportTest, SafePortIsASeaFreeOfEnemiesTouchingTheDestination) {
  Link(kCoast, kOpenSea);  // the coast now borders both sea territories
  T(kHomeSea)->ai.fTotalStr = 5;
  T(kOpenSea)->ai.fTotalStr = 9;
  struct Case {
    const char* what;
    int t;
    int dest;
    int expected;
  };
  const Case cases[] = {
      {"a sea territory is its own port", kOpenSea, -1, kOpenSea},
      {"the strongest sea neighbour", kCoast, -1, kOpenSea},
      {"a sea touching the destination's continent", kCoast, kTarget, kOpenSea},
      {"the destination's own sea", kCoast, kHomeSea, kOpenSea},
      {"inland: no sea neighbour", kInland, -1, 0},
      {"far coast: its only sea neighbour", kFarCoast, -1, kOpenSea},
  };
  for (const Case& c : cases) EXPECT_EQ(Number(GetSafePort(T(c.t), c.dest)), c.expected) << c.what;

  T(kOpenSea)->ai.fTotalStr = 5;
  EXPECT_EQ(GetSafePort(T(kCoast), -1), T(kHomeSea)) << "equal strength: the first";
  T(kHomeSea)->ai.eTotalStr = 1;
  EXPECT_EQ(GetSafePort(T(kCoast), -1), T(kOpenSea)) << "enemy ships make a sea unsafe";
  T(kOpenSea)->ai.eTotalStr = 3;
  EXPECT_EQ(GetSafePort(T(kCoast), -1), nullptr);
  EXPECT_EQ(GetSafePort(nullptr, -1), nullptr);

  // A destination whose continent the sea does not touch.
  T(kHomeSea)->ai.eTotalStr = 0;
  T(kOpenSea)->ai.eTotalStr = 0;
  continent[2].adjacentContinents = 0;
  EXPECT_EQ(GetSafePort(T(kCoast), kTarget), nullptr);
  // Without a destination every sea counts, whatever its number.
  territory[kHomeSea].continent = 20;
  territory[kOpenSea].continent = 20;
  EXPECT_EQ(GetSafePort(T(kCoast), -1), T(kHomeSea));
}

TEST_F(SeaTransportTest, SafePortIsTheFirstOwnTerritoryOnTheShipsSea) {
  EXPECT_EQ(SafePort(T(kOpenSea)), T(kCoast)) << "the inland territory and the own sea lie off it";
  EXPECT_EQ(SafePort(T(kFarCoast)), nullptr) << "no own territory borders the far land";
  Link(kInland, kOpenSea);
  InitContinents();
  EXPECT_EQ(SafePort(T(kOpenSea)), T(kInland)) << "ring order: the lowest number first";
  EXPECT_EQ(SafePort(nullptr), nullptr);
  // A seat without territory has an empty ring.
  for (int t : {kInland, kCoast, kHomeSea}) territory[t].owner = OWNER_NONE;
  Relink();
  EXPECT_EQ(SafePort(T(kOpenSea)), nullptr);
}

TEST_F(SeaTransportTest, CostToReachMeasuresAndLeavesTheReachMarksAsFound) {
  const int mark = 0x2000 << kSeat;
  territory[kInland].flags |= mark;  // left by someone else's search
  territory[100].flags |= mark;      // beyond the planet's territories
  const int near = CostToReach(T(kHomeSea), T(kFarCoast), kSeat, AMPHIB);
  const int far = CostToReach(T(kHomeSea), T(kTarget), kSeat, AMPHIB);
  EXPECT_GT(near, 0);
  EXPECT_GT(far, near);
  EXPECT_LT(far, UNREACHED_COST);
  EXPECT_EQ(CostToReach(T(kTarget), T(kTarget), kSeat, AMPHIB), 0);
  for (int t = 1; t <= world.numTerritories; ++t) {
    EXPECT_EQ(territory[t].flags & mark, t == kInland ? mark : 0) << t;
  }
  EXPECT_EQ(territory[100].flags & mark, mark);
  // Ships keep to the sea; the far land is cut off for everyone once the strait is.
  EXPECT_EQ(CostToReach(T(kHomeSea), T(kFarCoast), kSeat, FLOATS), UNREACHED_COST);
  Unlink(kOpenSea, kFarCoast);
  EXPECT_EQ(CostToReach(T(kHomeSea), T(kFarCoast), kSeat, AMPHIB), UNREACHED_COST);
  EXPECT_EQ(CostToReach(nullptr, T(kFarCoast), kSeat, AMPHIB), UNREACHED_COST);
  EXPECT_EQ(CostToReach(T(kHomeSea), nullptr, kSeat, AMPHIB), UNREACHED_COST);
  EXPECT_EQ(CostToReach(T(kHomeSea), T(kFarCoast), 7, AMPHIB), UNREACHED_COST);
}

TEST_F(SeaTransportTest, StagePointIsOnTheShipsSeaAndOpenToTheCargosSide) {
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  EXPECT_EQ(FindStagePoint(tf, T(kOpenSea), T(kInland)), T(kHomeSea))
      << "the open sea lies beyond the own sea, off the cargo's land";
  EXPECT_EQ(FindStagePoint(tf, T(kHomeSea), T(kCoast)), T(kHomeSea));

  // The own sea changes hands.
  territory[kHomeSea].owner = kEnemy;
  EXPECT_EQ(FindStagePoint(tf, T(kOpenSea), T(kInland)), nullptr) << "an enemy's sea is no stop";
  territory[kHomeSea].owner = kAlly;
  MakePact(kSeat, kAlly, ALLIANCE_MILITARY);
  EXPECT_EQ(FindStagePoint(tf, T(kOpenSea), T(kInland)), T(kHomeSea)) << "a military ally's is";

  EXPECT_EQ(FindStagePoint(nullptr, T(kOpenSea), T(kInland)), nullptr);
  EXPECT_EQ(FindStagePoint(tf, nullptr, T(kInland)), nullptr);
  EXPECT_EQ(FindStagePoint(tf, T(kOpenSea), nullptr), nullptr);
}

TEST_F(SeaTransportTest, StagePointCostsWhatTheSlowerOfShipAndCargoNeeds) {
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  // The coast borders both sea territories, and the cargo waits there while the ship lies in the
  // open sea. Ship to the own sea: 2 (out of nobody's water); cargo to it: 1. Ship staying: 0;
  // cargo to the open sea: 2. Both cost 2: the first wins.
  Link(kCoast, kOpenSea);
  EXPECT_EQ(FindStagePoint(tf, T(kOpenSea), T(kCoast)), T(kHomeSea));
  // The two seas swap owners: the first now costs 2 for both; the ship need not move and the
  // cargo reaches its sea for 1.
  territory[kHomeSea].owner = OWNER_NONE;
  territory[kOpenSea].owner = kSeat;
  EXPECT_EQ(FindStagePoint(tf, T(kOpenSea), T(kCoast)), T(kOpenSea));
}

TEST_F(SeaTransportTest, LandingPointIsOnTheDestinationsShoreOpenToTheForce) {
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  tagArmy* ship = Unit(kOpenSea, SHIP_TRANSPORT);
  AddToTaskForce(tf, ship);
  tagArmy* troop = Unit(kOpenSea, INFANTRY1);
  AddToTaskForce(tf, troop);

  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kTarget)), T(kFarCoast));
  EXPECT_EQ(FindLandingPoint(tf, T(kHomeSea), T(kTarget)), T(kFarCoast)) << "any part of the sea";
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kEnemyHome)), T(kFarCoast));

  territory[kFarCoast].owner = kEnemy;
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kTarget)), nullptr) << "an enemy shore";
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kFarCoast)), T(kFarCoast))
      << "the destination itself may be the enemy's";
  territory[kFarCoast].owner = kAlly;
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kTarget)), nullptr) << "no pact yet";
  MakePact(kSeat, kAlly, ALLIANCE_MILITARY);
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kTarget)), T(kFarCoast)) << "a military ally's";
  // The shore must lead on to the destination over open ground.
  territory[kTarget].owner = kEnemy;
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kEnemyHome)), nullptr);

  EXPECT_EQ(FindLandingPoint(nullptr, T(kOpenSea), T(kTarget)), nullptr);
  EXPECT_EQ(FindLandingPoint(tf, nullptr, T(kTarget)), nullptr);
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), nullptr), nullptr);
}

TEST_F(SeaTransportTest, LandingPointCostsTheSailAndTheWalkOn) {
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  AddToTaskForce(tf, Unit(kOpenSea, SHIP_TRANSPORT));
  // The target reaches the sea too: sailing there costs no more than to the far coast, and no
  // walk is left.
  Link(kTarget, kOpenSea);
  InitContinents();
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kTarget)), T(kTarget));
  EXPECT_EQ(FindLandingPoint(tf, T(kOpenSea), T(kEnemyHome)), T(kTarget))
      << "one step short of the enemy's land beats two";
}

// The first crossing start, as the plain walk finds it: a stage point and then a landing point
// tried from every territory in number order.
int PlainCrossingStart(TASK_FORCE* tf, tagTer* src, tagTer* dst) {
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t)) continue;
    if (FindStagePoint(tf, t, src) != nullptr && FindLandingPoint(tf, t, dst) != nullptr) return n;
  }
  return -1;
}

// Every territory record's travel cost and flags for the seat, as a search leaves them.
std::vector<int> SearchTraces() {
  std::vector<int> out;
  for (const tagTer& t : territory) {
    out.push_back(PACKED_GET(t.costToReach, kSeat));
    out.push_back(t.flags);
  }
  return out;
}

// Costs left by an earlier search, so that a walk that searched less than the plain one shows.
void StaleCosts() {
  for (tagTer& t : territory) PACKED_SET(t.costToReach, kSeat, int16_t{777});
}

TEST_F(SeaTransportTest, CrossingSearchesLeftOutAnswerAndLeaveCostsAsThePlainOnes) {
  struct Case {
    const char* what;
    int src, dst;
    void (*change)();
    int expected;  // the plain walk's answer: the cases cover found and not found
  };
  const Case cases[] = {
      {"the cargo on the coast", kCoast, kTarget, [] {}, kHomeSea},
      {"the cargo inland, bound for the enemy", kInland, kEnemyHome, [] {}, kHomeSea},
      {"an enemy holds the own sea: no stage point", kCoast, kTarget,
       [] { territory[kHomeSea].owner = kEnemy; }, -1},
      {"the strait is cut: no landing point", kCoast, kTarget, [] { Unlink(kOpenSea, kFarCoast); },
       -1},
      {"an enemy shore", kCoast, kTarget, [] { territory[kFarCoast].owner = kEnemy; }, -1},
      {"the coast borders the open sea too", kCoast, kTarget, [] { Link(kCoast, kOpenSea); },
       kHomeSea},
      {"the cargo across the sea, bound home", kFarCoast, kInland, [] {}, kHomeSea},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.change();
    InitContinents();
    TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, c.dst);
    AddToTaskForce(tf, Unit(kOpenSea, SHIP_TRANSPORT));
    AddToTaskForce(tf, Unit(kOpenSea, INFANTRY1));
    StaleCosts();
    const int plain = PlainCrossingStart(tf, T(c.src), T(c.dst));
    const std::vector<int> plainTraces = SearchTraces();
    EXPECT_EQ(plain, c.expected);
    StaleCosts();
    EXPECT_EQ(FirstCrossingStart(tf, T(c.src), T(c.dst)), plain);
    EXPECT_EQ(SearchTraces(), plainTraces);
    // From every place, the one-search answers are the two searches' answers.
    CrossingPlaces places(tf, T(c.src), T(c.dst));
    for (int here = 1; here <= LastTerritoryNumber(); ++here) {
      SCOPED_TRACE(here);
      const bool lands = FindLandingPoint(tf, T(here), T(c.dst)) != nullptr;
      const bool stages = FindStagePoint(tf, T(here), T(c.src)) != nullptr;
      EXPECT_EQ(places.ShipFinds(T(here), true), stages && lands);
      EXPECT_EQ(places.ShipFinds(T(here), false), lands);
      EXPECT_FALSE(places.NoStagePoint(T(here)) && stages);
      EXPECT_FALSE(places.NoLandingPoint(T(here)) && lands);
    }
  }
}

TEST_F(SeaTransportTest, RoomIsCheckedForTheGroundMembersAfterTheLeader) {
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  tagArmy* troop = Unit(kCoast, INFANTRY1);
  AddToTaskForce(tf, troop);
  // A ground unit finds room at sea only aboard a transport, and the own sea has none.
  EXPECT_EQ(RoomForGroundUnits(T(kHomeSea), tf), 1) << "slot 0 is not checked";
  tagArmy* second = Unit(kCoast, INFANTRY2);
  AddToTaskForce(tf, second);
  EXPECT_EQ(RoomForGroundUnits(T(kHomeSea), tf), 0);
  EXPECT_EQ(RoomForGroundUnits(T(kFarCoast), tf), 1);
  Unit(kHomeSea, SHIP_TRANSPORT);
  EXPECT_EQ(RoomForGroundUnits(T(kHomeSea), tf), 1);
  // Only ground units need the room.
  RemoveArmyFromTaskForce(second);
  AddToTaskForce(tf, Unit(kCoast, PLANE1));
  EXPECT_EQ(RoomForGroundUnits(T(kOpenSea), tf), 1);
  EXPECT_EQ(RoomForGroundUnits(nullptr, tf), 0);
  EXPECT_EQ(RoomForGroundUnits(T(kFarCoast), nullptr), 0);
}

// --- cargo bookkeeping ---------------------------------------------------------------------------

TEST_F(SeaTransportTest, CargoQueriesCountOnlyUnitsInTransit) {
  TASK_FORCE* home = Force(LAND_ATTACK_TF, kTarget);
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  tagArmy* ship = Unit(kHomeSea, SHIP_TRANSPORT);
  AddToTaskForce(tf, ship);
  EXPECT_EQ(HasCargo(tf), 0) << "a ship alone";
  EXPECT_EQ(LoadingCargo(tf), nullptr);
  EXPECT_EQ(DeliveredCargo(tf), 1) << "no cargo counts as delivered";

  tagArmy* escort = Unit(kInland, INFANTRY1);  // an ordinary ground member is no cargo
  AddToTaskForce(tf, escort);
  EXPECT_EQ(HasCargo(tf), 1);
  EXPECT_EQ(LoadingCargo(tf), nullptr);

  tagArmy* aboard = Unit(kHomeSea, INFANTRY1);
  PutAboard(aboard, ship);
  Cargo(tf, aboard, home);
  tagArmy* ashore = Unit(kCoast, INFANTRY2);
  Cargo(tf, ashore, home);
  EXPECT_EQ(LoadingCargo(tf), T(kCoast)) << "the unit aboard waits no longer";
  EXPECT_EQ(TransportTFFull(tf), 0);
  EXPECT_EQ(TaskForceSize(tf), 2) << "cargo on loan is not counted";
  Cargo(tf, Unit(kInland, INFANTRY1), home);
  EXPECT_EQ(TransportTFFull(tf), 1) << "three in transit";
  EXPECT_EQ(DeliveredCargo(tf), 0);

  EXPECT_EQ(HasCargo(static_cast<TASK_FORCE*>(nullptr)), 0);
  EXPECT_EQ(TransportTFFull(nullptr), 0);
  EXPECT_EQ(LoadingCargo(nullptr), nullptr);
  EXPECT_EQ(DeliveredCargo(nullptr), 0);
}

TEST_F(SeaTransportTest, CargoIsDeliveredOnTheDestinationsLandWithAWayThereOverLand) {
  TASK_FORCE* home = Force(LAND_ATTACK_TF, kTarget);
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  tagArmy* a = Unit(kFarCoast, INFANTRY1);
  Cargo(tf, a, home);
  EXPECT_EQ(DeliveredCargo(tf), 1);
  tagArmy* b = Unit(kOpenSea, INFANTRY1);
  Cargo(tf, b, home);
  EXPECT_EQ(DeliveredCargo(tf), 0) << "one still at sea";
  b->curTerritory = TerRefFromNumber(kEnemyHome);
  EXPECT_EQ(DeliveredCargo(tf), 1) << "the destination is next door";
  // Same land, but the way to the destination runs through a stranger's ground.
  tf->dst = TerRefFromNumber(kFarCoast);
  territory[kTarget].owner = kEnemy;
  EXPECT_EQ(DeliveredCargo(tf), 0);
}

TEST_F(SeaTransportTest, RemoveCargoSendsEachUnitBackToTheForceThatStillListsIt) {
  TASK_FORCE* stays = Force(LAND_ATTACK_TF, kTarget);
  TASK_FORCE* gone = Force(LAND_DEFEND_TF, kTarget);
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  tagArmy* ship = Unit(kHomeSea, SHIP_TRANSPORT);
  AddToTaskForce(tf, ship);
  tagArmy* a = Unit(kCoast, INFANTRY1);
  tagArmy* b = Unit(kCoast, INFANTRY2);
  Cargo(tf, a, stays);
  Cargo(tf, b, gone);
  const int sizeBefore = TaskForceSize(stays);
  DisbandTaskForce(gone);  // b's own force is gone while it travels
  ASSERT_TRUE(InTransit(b));

  RemoveCargo(tf);
  EXPECT_FALSE(InTransit(a));
  EXPECT_FALSE(InTransit(b));
  EXPECT_EQ(a->aiAssignment, SlotOf(stays) + 1);
  EXPECT_EQ(b->aiAssignment, 0);
  EXPECT_EQ(FindArmyInTF(tf, a), -1);
  EXPECT_EQ(FindArmyInTF(tf, b), -1);
  EXPECT_EQ(FindArmyInTF(stays, a), 0);
  EXPECT_EQ(TaskForceSize(stays), sizeBefore);
  EXPECT_EQ(ship->aiAssignment, SlotOf(tf) + 1) << "the ship is no cargo";
  EXPECT_EQ(FindArmyInTF(tf, ship), 0);
  RemoveCargo(nullptr);
}

TEST_F(SeaTransportTest, AFloaterWithoutAFirstMemberIsDisbanded) {
  TASK_FORCE* home = Force(LAND_ATTACK_TF, kTarget);
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  tagArmy* ship = Unit(kHomeSea, SHIP_TRANSPORT);
  AddToTaskForce(tf, ship);
  tagArmy* a = Unit(kCoast, INFANTRY1);
  Cargo(tf, a, home);
  DoFloater(tf);
  EXPECT_EQ(tf->goal, TRANSPORT_UNITS_TF) << "the ship holds slot 0";
  RemoveArmyFromTaskForce(ship);
  DoFloater(tf);
  EXPECT_EQ(tf->goal, NO_TF_GOAL);
  EXPECT_EQ(a->aiAssignment, SlotOf(home) + 1) << "its cargo went home first";
  EXPECT_FALSE(InTransit(a));
  DoFloater(nullptr);
}

// --- the force's turn ----------------------------------------------------------------------------

class CrossingTest : public SeaTransportTest {
 protected:
  void SetUp() override {
    SeaTransportTest::SetUp();
    home = Force(LAND_ATTACK_TF, kTarget);
    tf = Force(TRANSPORT_UNITS_TF, kTarget);
  }
  tagArmy* Ship(int t) {
    tagArmy* s = Unit(t, SHIP_TRANSPORT);
    AddToTaskForce(tf, s);
    return s;
  }
  tagArmy* Troop(int t, tagArmy* aboard = nullptr) {
    tagArmy* a = Unit(t, INFANTRY1);
    if (aboard != nullptr) PutAboard(a, aboard);
    Cargo(tf, a, home);
    return a;
  }
  // The force is gone and its cargo is back in its own force, out of transit.
  void ExpectEndedWithCargoHome(tagArmy* a) {
    EXPECT_EQ(tf->goal, NO_TF_GOAL);
    EXPECT_FALSE(InTransit(a));
    EXPECT_EQ(a->aiAssignment, SlotOf(home) + 1);
    EXPECT_GE(FindArmyInTF(home, a), 0);
  }

  TASK_FORCE* home = nullptr;
  TASK_FORCE* tf = nullptr;
};

TEST_F(CrossingTest, AForceWithoutGroundUnitsDisbands) {
  tagArmy* ship = Ship(kHomeSea);
  tagArmy* plane = Unit(kCoast, PLANE1);
  AddToTaskForce(tf, plane);
  GetShipAndCross(tf);
  EXPECT_EQ(tf->goal, NO_TF_GOAL);
  EXPECT_EQ(ship->aiAssignment, 0);
  EXPECT_EQ(plane->aiAssignment, 0);
}

TEST_F(CrossingTest, WithoutAShipOnlyTheCargoWaits) {
  tagArmy* escort = Unit(kHomeSea, SHIP_BATTLESHIP);
  AddToTaskForce(tf, escort);
  tagArmy* walker = Unit(kInland, INFANTRY1);  // a member, but no cargo
  AddToTaskForce(tf, walker);
  tagArmy* a = Troop(kCoast);
  GetShipAndCross(tf);
  EXPECT_EQ(tf->goal, TRANSPORT_UNITS_TF);
  EXPECT_EQ(escort->aiAssignment, 0);
  EXPECT_EQ(walker->aiAssignment, 0);
  EXPECT_EQ(FindArmyInTF(tf, escort), -1);
  EXPECT_GE(FindArmyInTF(tf, a), 0);
  EXPECT_TRUE(InTransit(a));
  EXPECT_EQ(NumberOf(a->curTerritory), kCoast);
}

// Cargo whose own force is gone has nothing to wait for: without a ship it is let go (free for the
// next force that wants it), while cargo its force still lists keeps waiting aboard. The force
// itself keeps waiting for as long as any cargo is left.
TEST_F(CrossingTest, WithoutAShipCargoWhoseOwnForceIsGoneIsLetGo) {
  tagArmy* waiting = Troop(kCoast);
  TASK_FORCE* other = Force(LAND_EXPAND_TF, kTarget);
  tagArmy* settler = Unit(kCoast, COLONIZER);
  Cargo(tf, settler, other);
  DisbandTaskForce(other);  // its target is gone; the settler in transit stays aboard
  ASSERT_TRUE(InTransit(settler));
  ASSERT_GE(FindArmyInTF(tf, settler), 0);

  GetShipAndCross(tf);
  EXPECT_FALSE(InTransit(settler));
  EXPECT_EQ(settler->aiAssignment, 0);
  EXPECT_EQ(FindArmyInTF(tf, settler), -1);
  EXPECT_TRUE(IsAvailable(settler));
  EXPECT_TRUE(InTransit(waiting));
  EXPECT_GE(FindArmyInTF(tf, waiting), 0);
  EXPECT_EQ(tf->goal, TRANSPORT_UNITS_TF);

  // A slot handed to a new force does not make the cargo that force's.
  tagArmy* second = Unit(kCoast, COLONIZER);
  TASK_FORCE* again = Force(LAND_EXPAND_TF, kTarget);
  const int slot = SlotOf(again);
  Cargo(tf, second, again);
  DisbandTaskForce(again);
  TASK_FORCE* reuse = Force(LAND_DEFEND_TF, kTarget);
  ASSERT_EQ(SlotOf(reuse), slot);
  GetShipAndCross(tf);
  EXPECT_FALSE(InTransit(second));
  EXPECT_EQ(second->aiAssignment, 0);
  EXPECT_EQ(FindArmyInTF(reuse, second), -1);

  // With only cargo that has a force to go back to, nothing changes.
  GetShipAndCross(tf);
  EXPECT_TRUE(InTransit(waiting));
  EXPECT_GE(FindArmyInTF(tf, waiting), 0);
  EXPECT_GE(FindArmyInTF(home, waiting), 0);
  EXPECT_EQ(tf->goal, TRANSPORT_UNITS_TF);
}

TEST_F(CrossingTest, WithNoStagePointTheCargoGoesHomeAndTheForceDisbands) {
  Ship(kOpenSea);
  tagArmy* a = Troop(kInland);
  territory[kHomeSea].owner = kEnemy;  // the only sea by the cargo's land
  GetShipAndCross(tf);
  ExpectEndedWithCargoHome(a);
}

TEST_F(CrossingTest, WithNoDestinationTheForceEnds) {
  tagArmy* ship = Ship(kOpenSea);
  tagArmy* a = Troop(kOpenSea, ship);
  tf->dst = NO_TER_REF;
  GetShipAndCross(tf);
  ExpectEndedWithCargoHome(a);
  GetShipAndCross(nullptr);
}

TEST_F(CrossingTest, WithNoShoreToLandOnTheForceHeadsForASafePortOrEnds) {
  tagArmy* ship = Ship(kOpenSea);
  tagArmy* a = Troop(kOpenSea, ship);
  territory[kFarCoast].owner = kEnemy;
  territory[kTarget].owner = kEnemy;
  // Home waters: the own coast borders the ship's sea; the ship sails for it.
  GetShipAndCross(tf);
  EXPECT_EQ(tf->goal, TRANSPORT_UNITS_TF);
  EXPECT_EQ(NumberOf(tf->dst), kCoast);
  EXPECT_TRUE(InTransit(a));

  // No own land on this sea at all: nothing to steer for, so the cargo goes home.
  tf->dst = TerRefFromNumber(kTarget);
  for (int t : {kInland, kCoast}) territory[t].owner = OWNER_NONE;
  Relink();
  GetShipAndCross(tf);
  ExpectEndedWithCargoHome(a);
}

TEST_F(CrossingTest, AForceShortOfStrengthAsksForMoreAndWaits) {
  tagArmy* ship = Ship(kHomeSea);
  tagArmy* a = Troop(kHomeSea, ship);
  // A strong enemy fleet holds the sea on the way to the far coast.
  T(kHomeSea)->ai.eDefenseStr = 100000;
  T(kOpenSea)->ai.eDefenseStr = 100000;
  GetShipAndCross(tf);
  EXPECT_EQ(tf->goal, TRANSPORT_UNITS_TF);
  EXPECT_EQ(tf->data[0], 16);
  EXPECT_EQ(NumberOf(ship->curTerritory), kHomeSea);
  EXPECT_TRUE(InTransit(a));
}

// --- crossings that move units ---------------------------------------------------------------------

// Every unit of the seat begins a new turn where it stands, with full move points.
void NextTurn() {
  for (tagArmy& a : armies) {
    if (a.type == NO_UNIT || a.owner != kSeat) continue;
    a.startTerritory = a.curTerritory;
    a.movesLeft = unitStats[a.type].movePts;
  }
}

TEST_F(CrossingTest, LandingNextToTheShipTakesOnlyTheCargoAshore) {
  tagArmy* ship = Ship(kOpenSea);
  tagArmy* a = Troop(kOpenSea, ship);
  GetShipAndCross(tf);
  EXPECT_EQ(NumberOf(a->curTerritory), kFarCoast);
  EXPECT_EQ(NumberOf(ship->curTerritory), kOpenSea) << "the ship stays";
  ExpectEndedWithCargoHome(a);
}

TEST_F(CrossingTest, TheCargoWalksAboardCrossesAndLands) {
  tagArmy* ship = Ship(kOpenSea);
  tagArmy* a = Troop(kInland);
  // Turn 1: the ship comes to the own sea and the unit walks aboard there; then it sails.
  int turns = 0;
  while (tf->goal != NO_TF_GOAL && turns < 4) {
    GetShipAndCross(tf);
    NextTurn();
    ++turns;
    if (turns == 1) {
      EXPECT_EQ(NumberOf(ship->curTerritory), kHomeSea);
      EXPECT_EQ(CargoSlot(a, 0), ship) << "aboard";
    }
  }
  EXPECT_LE(turns, 3);
  EXPECT_EQ(NumberOf(a->curTerritory), kFarCoast);
  ExpectEndedWithCargoHome(a);
}

TEST_F(CrossingTest, CargoThatBoardsSailsOnInTheSameTurn) {
  tagArmy* ship = Ship(kHomeSea);
  tagArmy* a = Troop(kCoast);
  GetShipAndCross(tf);
  EXPECT_EQ(CargoSlot(a, 0), ship) << "aboard";
  EXPECT_EQ(NumberOf(ship->curTerritory), kOpenSea) << "the ship sailed on toward the far coast";
  EXPECT_EQ(NumberOf(a->curTerritory), kOpenSea);
  EXPECT_EQ(tf->goal, TRANSPORT_UNITS_TF);
}

// Ground units board only in their own seat's sea. A ship alone in an unpeopled sea takes it at
// the end of the turn, so the cargo boards the turn after; where something keeps the ship from
// taking it, the cargo could never board, and the force gives its cargo back and ends.
TEST_F(CrossingTest, AStagePointTheShipCannotTakeEndsTheForceOnceTheShipWaitsThere) {
  struct Case {
    const char* what;
    int owner;       // of the sea by the cargo's coast, where the ship waits
    int population;  // of that sea
    int guard;       // another seat's ship there, or -1
    bool ends;
  };
  const Case cases[] = {
      {"nobody's empty sea: the ship takes it", OWNER_NONE, 0, -1, false},
      {"an ally's empty sea: the ship takes it", kAlly, 0, -1, false},
      {"an ally's sea with the ally's ship", kAlly, 0, kAlly, true},
      {"an ally's peopled sea", kAlly, 100, -1, true},
      {"nobody's sea with an ally's ship", OWNER_NONE, 0, kAlly, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();  // a fresh planet, forces and units for each case
    MakePact(kSeat, kAlly, ALLIANCE_MILITARY);
    territory[kHomeSea].owner = static_cast<int8_t>(c.owner);
    territory[kHomeSea].population = c.population;
    Relink();
    if (c.guard >= 0) Unit(kHomeSea, SHIP_BATTLESHIP, c.guard);
    tagArmy* ship = PlaceUnitRecord(kHomeSea, kSeat, SHIP_TRANSPORT, /*invader=*/true);
    ASSERT_NE(ship, nullptr);
    AddToTaskForce(tf, ship);
    tagArmy* a = Troop(kCoast);
    ASSERT_EQ(FindStagePoint(tf, T(kHomeSea), T(kCoast)), T(kHomeSea));

    GetShipAndCross(tf);
    if (c.ends) {
      ExpectEndedWithCargoHome(a);
      EXPECT_EQ(ship->aiAssignment, 0);
      continue;
    }
    // The ship waits in the sea it takes at the end of the turn; then the cargo walks aboard.
    EXPECT_EQ(tf->goal, TRANSPORT_UNITS_TF);
    EXPECT_TRUE(InTransit(a));
    ResetUnits(T(kHomeSea));
    EXPECT_EQ(territory[kHomeSea].owner, kSeat);
    NextTurn();
    GetShipAndCross(tf);
    EXPECT_EQ(CargoSlot(a, 0), ship) << "aboard";
  }
}

TEST_F(SeaTransportTest, AUnitBoundOverseasJoinsATransportForceThatCarriesIt) {
  TASK_FORCE* attack = Force(LAND_ATTACK_TF, kTarget);
  tagArmy* a = Unit(kCoast, INFANTRY1);
  AddToTaskForce(attack, a);
  tagArmy* ship = Unit(kOpenSea, SHIP_TRANSPORT);
  // No way over land: the unit becomes cargo of a new transport force bound for the target.
  EXPECT_EQ(StageTo(a, T(kTarget), 0), 0);
  ASSERT_TRUE(InTransit(a));
  TASK_FORCE* tf = &taskForce[kSeat][a->aiAssignment - 1];
  ASSERT_EQ(tf->goal, TRANSPORT_UNITS_TF);
  EXPECT_EQ(NumberOf(tf->dst), kTarget);
  EXPECT_GE(FindArmyInTF(attack, a), 0) << "still listed in its own force";
  EXPECT_EQ(FindTransportTF(kSeat, T(kTarget)), tf) << "room for more cargo";
  EXPECT_EQ(FindTransportTF(kSeat, nullptr), nullptr);

  FillTaskForce(tf);
  ASSERT_EQ(FindUnitInTF(tf, SHIP_TRANSPORT), ship) << "the free ship leads it";
  int turns = 0;
  while (tf->goal != NO_TF_GOAL && turns < 4) {
    GetShipAndCross(tf);
    NextTurn();
    ++turns;
  }
  EXPECT_EQ(tf->goal, NO_TF_GOAL);
  EXPECT_EQ(NumberOf(a->curTerritory), kFarCoast);
  EXPECT_FALSE(InTransit(a));
  EXPECT_EQ(a->aiAssignment, SlotOf(attack) + 1) << "back in the attack force";
  EXPECT_EQ(ship->aiAssignment, 0);
}

TEST_F(SeaTransportTest, AFullTransportForceIsPassedOver) {
  TASK_FORCE* home = Force(LAND_ATTACK_TF, kTarget);
  TASK_FORCE* tf = Force(TRANSPORT_UNITS_TF, kTarget);
  for (int i = 0; i < 2; ++i) Cargo(tf, Unit(kCoast, INFANTRY1), home);
  EXPECT_EQ(FindTransportTF(kSeat, T(kFarCoast)), tf) << "bound for the same land";
  Cargo(tf, Unit(kCoast, INFANTRY1), home);
  EXPECT_EQ(FindTransportTF(kSeat, T(kFarCoast)), nullptr);
}

}  // namespace sea_transport_test
