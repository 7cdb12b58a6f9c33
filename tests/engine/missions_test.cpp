/*
 * Checks unit missions and orders against a small world of five territories and three seats that
 * the fixture rebuilds for a test. The first tests ask the legality functions directly; the later
 * ones store a mission in a unit record, run ProcessUnitOrders with pass 1 or 2, and then compare
 * unit records, territory data and recorded events. The engine works on global state, so a unit
 * left over from one loop round would act again in the next, and loops delete their units for that
 * reason. Where chance decides, a test seeds the generator, peeks at the coming draws and derives
 * the expected result from them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production.h"
#include "engine/game/random.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "screens/event_log.h"
#include "support/event_recorder.h"
#include "support/fixture_world.h"
#include "support/game_state_reset.h"
#include "support/labour_fixture.h"
#include "support/pool_compaction.h"
#include "support/production_fixture.h"
#include "support/unit_fixture.h"

namespace missions_test {

// Seat 0's land, seat 1's land beside it, nobody's land, seat 1's sea, seat 0's land beyond it.
constexpr int kHome = 1;
constexpr int kEnemy = 2;
constexpr int kWild = 3;
constexpr int kSea = 4;
constexpr int kCoast = 5;

tagTer* T(int n) { return &territory[n]; }

// The next draws of the game generator, which is left as it was.
std::vector<int> Peek(std::initializer_list<int> mods) {
  // Both state words are saved and put back, so the engine code that runs next sees exactly the
  // values returned here. The moduli must be listed in the order in which that code draws, and
  // nothing may draw in between.
  const uint32_t lo = MyRandLow();
  const uint32_t hi = MyRandHigh();
  std::vector<int> draws;
  for (const int mod : mods) draws.push_back(MyRandom(mod));
  MyRandSetState(lo, hi);
  return draws;
}

// Comparing this pair with StateAfterDraws(n) checks how many draws the engine made, which the
// outcome alone does not show.
std::pair<uint32_t, uint32_t> GeneratorState() { return {MyRandLow(), MyRandHigh()}; }

// The generator's state after n more draws; the generator is left as it was.
std::pair<uint32_t, uint32_t> StateAfterDraws(int n) {
  // Steps the real generator and then restores it, so it can be called before the code under test
  // without changing that code's rolls.
  const auto now = GeneratorState();
  for (int i = 0; i < n; ++i) MyRandom(100);
  const auto after = GeneratorState();
  MyRandSetState(now.first, now.second);
  return after;
}

// Returns int, so gtest compares and prints a mission as a number whatever type the field is
// stored in.
int Mission(const tagArmy* a) { return a->mission; }

// The world is built in SetUp, so a test body starts from a ready map and adds only the units,
// buildings, abilities and technologies it needs. The recorder is a member and therefore exists
// before SetUp runs and outlives the test body.
class MissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureWorldOptions options;
    // The entries are numbered from 1 in list order, which is what ties them to kHome through
    // kCoast; inserting one in the middle would shift the constants after it.
    options.territories = {
        {.terrain = 1, .owner = 0, .population = 500},
        {.terrain = 1, .owner = 1, .population = 500},
        {.terrain = 1},
        {.terrain = 0, .owner = 1},
        {.terrain = 1, .owner = 0, .population = 300},
    };
    BuildFixtureWorld(options);
    // Seats 0 to 2 are played, so a race number such as 5 stands for a race that nobody plays in
    // the transfer tests.
    SeatPlayers(3);
    // Runs from 1 through numTerritories inclusive and reads owner and population back from the
    // world just built, so BuildFixtureWorld has to come first.
    for (int t = 1; t <= world.numTerritories; ++t) {
      ReadyTerritory(t, territory[t].owner, territory[t].population);
    }
  }

  // A unit of seat 0 on mission m in t, among the invaders unless seat 0 owns t.
  tagArmy* Agent(int t, int type, int mission, int gid = 0) {
    // The fourth argument puts the unit among the invaders when true. In kHome and kCoast the
    // agent is a defender; in kEnemy, kSea and the unowned kWild it is an invader.
    tagArmy* a = PlaceUnitRecord(t, 0, type, territory[t].owner != 0, gid);
    a->mission = static_cast<int8_t>(mission);
    return a;
  }

  EventRecorder log;
};

// --- legality -----------------------------------------------------------------------------------

TEST_F(MissionsTest, LegalMissionsByTypePlaceStateAndAbilities) {
  // whoKnows holds one bit per seat, so the value 1 gives the technology to seat 0 alone. The last
  // two checks of this test rely on seat 1's bit being clear.
  for (const int tech : {UNCLOAKING, PROXIMITY_DETECTORS}) technology[tech].whoKnows = 1;  // seat 0
  T(kSea)->isSeaShelf = 1;
  // This center makes training legal for the infantry in kHome. The infantry in kCoast and the
  // destroyer in kSea are still expected to be refused, so its effect must not spread to them.
  PlaceBuildingRecord(kHome, MILITARY_CENTER, 3);
  ability[47][2] = 1;  // race 2 may subvert
  ability[57][2] = 1;  // and dance
  ability[54][2] = 1;  // and spy with troopers

  // One row holds a unit, the mission asked about, the race that asks and the expected answer.
  // prep changes the unit or the world after placement; left empty, it converts to false and is
  // skipped.
  struct Case {
    const char* name;
    int t, type, mission, race;
    int legal;
    std::function<void(tagArmy*)> prep = {};
  };
  const auto moved = [](tagArmy* a) { a->movesLeft = 0; };
  const auto damaged = [](tagArmy* a) { a->damage = 10; };
  // Refusals are mostly paired with a row that differs in one respect and is accepted, so a
  // failure points at one rule. The poison row uses race 2, which has the three ability rows set
  // above but not the one poison needs.
  const Case cases[] = {
      {"missile, no mission", kHome, MISSILEUNIT1, MISSION_NONE, 0, 1},
      {"missile, patrol", kHome, MISSILEUNIT1, MISSION_PATROL, 0, 0},
      {"missile, repair when damaged", kHome, MISSILEUNIT1, MISSION_REPAIR, 0, 0, damaged},
      // Transfers: never to the asker's own race, only to a race someone plays (races 0..2).
      {"transfer to a played race", kHome, INFANTRY1, MISSION_TRANSFER_FIRST + 1, 0, 1},
      {"transfer to the owner's race", kHome, INFANTRY1, MISSION_TRANSFER_FIRST, 0, 0},
      {"transfer to an absent race", kHome, INFANTRY1, MISSION_TRANSFER_FIRST + 5, 0, 0},
      // Asked for seat 1's unit (race 1): its own race is refused, the local seat's is not.
      {"seat 1 to the local race", kEnemy, INFANTRY1, MISSION_TRANSFER_FIRST, 1, 1},
      {"seat 1 to its own race", kEnemy, INFANTRY1, MISSION_TRANSFER_FIRST + 1, 1, 0},
      {"scout spies", kEnemy, SCOUT, MISSION_SPY, 0, 1},
      {"spyjet spies", kHome, PLANE3, MISSION_SPY, 0, 1},
      {"trooper does not spy", kHome, INFANTRY1, MISSION_SPY, 0, 0},
      {"scout subverts with the ability", kHome, SCOUT, MISSION_SUBVERT, 2, 1},
      {"scout without it", kHome, SCOUT, MISSION_SUBVERT, 0, 0},
      {"trooper never subverts", kHome, INFANTRY1, MISSION_SUBVERT, 2, 0},
      {"poison needs its row", kHome, SCOUT, MISSION_POISON_LAND, 2, 0},
      {"general dances with the ability", kHome, GENERAL, MISSION_SHAMAN_DANCE, 2, 1},
      {"scout does not dance", kHome, SCOUT, MISSION_SHAMAN_DANCE, 2, 0},
      {"repair when damaged", kHome, INFANTRY1, MISSION_REPAIR, 0, 1, damaged},
      {"repair after moving", kHome, INFANTRY1, MISSION_REPAIR, 0, 0,
       [&](tagArmy* a) {
         // Damage alone would make the repair legal, as the row before shows, so the refusal here
         // can come only from the spent movement.
         damaged(a);
         moved(a);
       }},
      {"repair undamaged", kHome, INFANTRY1, MISSION_REPAIR, 0, 0},
      {"submarine steals technology", kSea, SUBMARINE, MISSION_STEAL_TECH, 0, 1},
      {"destroyer does not", kSea, DESTROYER, MISSION_STEAL_TECH, 0, 0},
      {"scout disarms mines", kEnemy, SCOUT, MISSION_DISARM_MINES, 0, 1},
      {"colonizer settles", kWild, COLONIZER, MISSION_BUILD_SETTLEMENT, 0, 1},
      {"scout does not settle", kWild, SCOUT, MISSION_BUILD_SETTLEMENT, 0, 0},
      {"suppress unmoved", kHome, INFANTRY1, MISSION_SUPPRESS, 0, 1},
      {"suppress after moving", kHome, INFANTRY1, MISSION_SUPPRESS, 0, 0, moved},
      {"medic patrols", kHome, MEDIC, MISSION_PATROL, 0, 1},
      {"cannon does not patrol", kHome, ARTILLERY1, MISSION_PATROL, 0, 0},
      {"sea colonizer on a shelf", kSea, SEA_COLONIZER, MISSION_BUILD_PLATFORM, 0, 1},
      {"sea colonizer off a shelf", kSea, SEA_COLONIZER, MISSION_BUILD_PLATFORM, 0, 0,
       [](tagArmy*) { T(kSea)->isSeaShelf = 0; }},
      {"trains beside a training center", kHome, INFANTRY1, MISSION_TRAIN, 0, 1},
      {"not after moving", kHome, INFANTRY1, MISSION_TRAIN, 0, 0, moved},
      {"not with 399 experience", kHome, INFANTRY1, MISSION_TRAIN, 0, 0,
       [](tagArmy* a) { a->experience = 399; }},
      {"not without a center", kCoast, INFANTRY1, MISSION_TRAIN, 0, 0},
      {"a ship off a coast without one", kSea, DESTROYER, MISSION_TRAIN, 0, 0},
      {"submarine runs silent", kSea, SUBMARINE, MISSION_SILENT_RUNNING, 0, 1},
      {"submarine hunts", kSea, SUBMARINE, MISSION_HUNT, 0, 1},
      {"destroyer does not run silent", kSea, DESTROYER, MISSION_SILENT_RUNNING, 0, 0},
      {"destroyer searches", kSea, DESTROYER, MISSION_UNDERWATER_SEARCH, 0, 1},
      {"colonizer mines land", kHome, COLONIZER, MISSION_MINE_TERRITORY, 0, 1},
      {"transport mines the sea", kSea, SHIP_TRANSPORT, MISSION_MINE_TERRITORY, 0, 1},
      {"general uncloaks", kHome, GENERAL, MISSION_UNCLOAK, 0, 1},
      {"scout does not uncloak", kHome, SCOUT, MISSION_UNCLOAK, 0, 0},
      {"no mission", kHome, INFANTRY1, MISSION_NONE, 0, 1},
      {"past the list", kHome, INFANTRY1, NUM_MISSIONS, 0, 0},
      {"negative", kHome, INFANTRY1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    // One case clears the shelf in its prep, so it is set again before each case to keep the
    // result independent of the order of the table.
    T(kSea)->isSeaShelf = 1;
    // The unit placed belongs to seat 0 in all rows, including those named for seat 1; there the
    // race argument alone makes race 1 the asker.
    tagArmy* a = PlaceUnitRecord(c.t, 0, c.type, territory[c.t].owner != 0);
    if (c.prep) c.prep(a);
    EXPECT_EQ(IsLegalMission(a, c.mission, c.race), c.legal) << c.name;
    DeleteUnit(a);
  }

  // The seat without the technologies may neither mine nor uncloak.
  tagArmy* colonizer = PlaceUnitRecord(kEnemy, 1, COLONIZER);
  tagArmy* general = PlaceUnitRecord(kEnemy, 1, GENERAL);
  EXPECT_EQ(IsLegalMission(colonizer, MISSION_MINE_TERRITORY, 1), 0);
  EXPECT_EQ(IsLegalMission(general, MISSION_UNCLOAK, 1), 0);
}

TEST_F(MissionsTest, ShipsTrainOffAnOwnCoastWithATrainingCenter) {
  // The ship is an invader in seat 1's sea. The checks go from no center, to one on seat 1's land,
  // to one on seat 0's own coast, and only the last may change the answer.
  tagArmy* ship = PlaceUnitRecord(kSea, 0, DESTROYER, true);
  EXPECT_EQ(CanTrain(ship), 0);
  PlaceBuildingRecord(kEnemy, MILITARY_CENTER, 3);  // seat 1's coast does not count
  EXPECT_EQ(CanTrain(ship), 0);
  tagBuilding* center = PlaceBuildingRecord(kCoast, MILITARY_CENTER, 3);
  EXPECT_EQ(CanTrain(ship), 1);
  EXPECT_EQ(CntTrainCtr(T(kCoast)), 1);
  // Only a finished, paid center that is switched on trains.
  for (const auto& spoil : std::vector<std::function<void()>>{
           [&] { center->laborToComplete = 10; },
           [&] { center->flags = BLDG_FLAG_ON; },
           [&] { center->flags = BLDG_FLAG_PAID; }}) {
    // Puts the center back in full working order before spoiling it, so exactly one condition
    // fails per round: labour outstanding, then not paid, then not switched on.
    center->laborToComplete = 0;
    center->flags = BLDG_FLAG_ON | BLDG_FLAG_PAID;
    spoil();
    EXPECT_EQ(CntTrainCtr(T(kCoast)), 0);
    EXPECT_EQ(CanTrain(ship), 0);
  }
}

TEST_F(MissionsTest, TrainingCenterMapAgreesWithEachTerritorysCount) {
  // Compares the map with two sources, the expected set and CntTrainCtr for the same record, so
  // the bulk scan and the single count cannot drift apart unnoticed. Entry 0 must stay false, and
  // the loop runs over all remaining records, beyond the five in use.
  const auto expectMap = [](std::set<int> with, const char* step) {
    TrainingCenterMap map;
    MapTrainingCenters(&map);
    EXPECT_FALSE(map.has[0]) << step;
    for (int n = 1; n < NUM_TERRITORY_RECORDS; ++n) {
      EXPECT_EQ(map.has[n], with.count(n) == 1) << step << ", territory " << n;
      EXPECT_EQ(map.has[n], CntTrainCtr(T(n)) > 0) << step << ", territory " << n;
    }
  };
  PlaceBuildingRecord(kCoast, MILITARY_CENTER, 3);
  PlaceBuildingRecord(kHome, MILITARY_CENTER, 10);
  PlaceBuildingRecord(kEnemy, MILITARY_CENTER, 3)->flags = BLDG_FLAG_PAID;  // switched off
  // A center no tile names, and one whose tile names it but which stands elsewhere.
  PlaceBuildingRecord(kWild, MILITARY_CENTER, 7);
  // The tile is copied out, changed and stored back whole. Without its reference the center on
  // tile 7 still exists as a building record but must not be counted.
  S_TILE tile = territory[kWild].settlement[7];
  tile.building = NO_BUILDING_REF;
  territory[kWild].settlement[7] = tile;
  // Tile 8 names this center while the center itself says position 9. The two disagree, so kWild
  // is missing from the expected set.
  PlaceBuildingRecord(kWild, MILITARY_CENTER, 8)->position = 9;
  expectMap({kHome, kCoast}, "numbered records");

  // A record holding another territory's number: the coast's center counts on its tile there.
  territory[kSea].tNum = kCoast;
  tile = territory[kSea].settlement[3];
  // The sea's tile 3 now points at the coast's center, whose territory number and position both
  // match what that record claims. The map is therefore true for kSea as well as kCoast: entries
  // go by record index, not by the number stored inside the record.
  tile.building = territory[kCoast].settlement[3].building;
  territory[kSea].settlement[3] = tile;
  expectMap({kHome, kCoast, kSea}, "a record with a foreign number");
}

TEST_F(MissionsTest, SpyingTypesByAbilityAndCloaking) {
  ability[54][1] = 1;  // seat 1's troopers and medics spy
  // Seat 2 spies through this technology alone, which covers its transport and medic but not its
  // artillery. Seat 1 has the ability instead, which covers infantry and medics but not
  // transports. The last two rows of the table check that types outside the valid range give 0.
  technology[ADVANCED_CLOAKING].whoKnows = 1 << 2;
  struct Case {
    int seat, type, spies;
  };
  const Case cases[] = {
      {0, SCOUT, 1},          {0, PLANE3, 1},         {0, INFANTRY1, 0},
      {0, SHIP_TRANSPORT, 0}, {1, INFANTRY3, 1},      {1, MEDIC, 1},
      {1, SHIP_TRANSPORT, 0}, {2, SHIP_TRANSPORT, 1}, {2, MEDIC, 1},
      {2, ARTILLERY1, 0},     {0, NO_UNIT, 0},        {0, TOTAL_UNIT_TYPES, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanSpyByType(c.seat, c.type), c.spies) << "seat " << c.seat << " type " << c.type;
  }
}

TEST_F(MissionsTest, LegalOrdersByClassMoveStyleAndTechnology) {
  // With the ability present, the refusal for the cannon comes from its type and not from the
  // race.
  ability[33][0] = 100;  // race 0 may go berserk
  struct Case {
    const char* name;
    int type, order, legal;
  };
  const Case cases[] = {
      {"berserk trooper", INFANTRY1, ORDERS_BERSERK, 1},
      {"berserk cannon", ARTILLERY1, ORDERS_BERSERK, 0},
      {"juggernaut without the ability", INFANTRY1, ORDERS_JUGGERNAUT, 0},
      {"attack housing", INFANTRY1, ORDERS_ATTACK_HOUSING, 0},
      {"attack sea platforms", SHIP_BATTLESHIP, ORDERS_ATTACK_SEA_PLATFORMS, 0},
      {"missile, combat support", MISSILEUNIT1, ORDERS_COMBAT_SUPPORT, 0},
      {"missile, forts", MISSILEUNIT1, ORDERS_ATTACK_FORTS, 1},
      {"missile, units without targetting", MISSILEUNIT1, ORDERS_ATTACK_UNITS, 0},
      {"plane avoids mines", PLANE1, ORDERS_AVOID_MINES, 0},
      {"trooper avoids mines", INFANTRY1, ORDERS_AVOID_MINES, 1},
      {"AAV at ocean controls", AAV, ORDERS_ATTACK_OCEAN_CONTROLS, 1},
      {"trooper at ocean controls", INFANTRY1, ORDERS_ATTACK_OCEAN_CONTROLS, 0},
      {"past the list", INFANTRY1, NUM_ORDERS, 0},
  };
  for (const Case& c : cases) {
    tagArmy* a = PlaceUnitRecord(kHome, 0, c.type);
    EXPECT_EQ(IsLegalOrders(a, c.order, 0), c.legal) << c.name;
  }
  // The same order was refused to a missile in the table above; the technology is the difference,
  // tried here on a second missile type.
  technology[TARGETTING_COMPUTERS].whoKnows = 1;
  EXPECT_EQ(IsLegalOrders(PlaceUnitRecord(kHome, 0, MISSILEUNIT2), ORDERS_ATTACK_UNITS, 0), 1);

  // A ship takes every order but those aimed inland.
  const std::set<int> inland = {7, 9, 11, 12, 13, 14, 18, 19, 20, 24};
  tagArmy* ship = PlaceUnitRecord(kSea, 0, SHIP_BATTLESHIP, true);
  for (int order = ORDERS_ATTACK_UNITS; order < NUM_ORDERS; ++order) {
    // These four are refused to the ship for reasons other than being aimed inland. Berserk is
    // among them although race 0 has the ability. The loop starts at ORDERS_ATTACK_UNITS, so lower
    // order numbers are not covered.
    const bool never = order == ORDERS_BERSERK || order == ORDERS_JUGGERNAUT ||
                       order == ORDERS_ATTACK_HOUSING || order == ORDERS_ATTACK_SEA_PLATFORMS;
    EXPECT_EQ(IsLegalOrders(ship, order, 0), never || inland.count(order) ? 0 : 1) << order;
  }
}

// --- being caught ---------------------------------------------------------------------------------

TEST_F(MissionsTest, ScoutWithoutRiskRowsOrPatrolsIsNeverCaught) {
  // No ability row or patrol adds risk here, so the chance is 0 and no roll may lead to capture.
  // The spy is deleted at the end of a round, which is why 60 rounds give exactly 60 reports.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    MySrand(seed);
    tagArmy* spy = Agent(kEnemy, SCOUT, MISSION_SPY);
    ProcessUnitOrders(2);
    ASSERT_EQ(spy->type, SCOUT) << "seed " << seed;
    EXPECT_GE(ByValue(spy->experience), 30);
    DeleteUnit(spy);
  }
  EXPECT_EQ(log.Count(E_UNIT_SPYING, 0), 60);
  EXPECT_EQ(log.Count(E_CAUGHT_SPYING), 0);
  EXPECT_EQ(log.Of(E_UNIT_SPYING)[0].x1, 1) << "the spied seat as extra value";
}

TEST_F(MissionsTest, EachLevelHalvesTheRiskOfBeingCaught) {
  // The chance of 50 checked below is 20 from the spy's race, 10 from the owner's race, and the
  // remaining 20 from the two patrolling infantry.
  ability[48][0] = 20;  // the spy's race
  ability[49][1] = 10;  // the spied owner's race
  for (int i = 0; i < 2; ++i) PlaceUnitRecord(kEnemy, 1, INFANTRY1)->mission = MISSION_PATROL;
  tagArmy* probe = Agent(kEnemy, SCOUT, MISSION_STEAL_TECH);
  ASSERT_EQ(SpyCaughtChance(probe, T(kEnemy)), 50);
  DeleteUnit(probe);

  // Difficulty 2 makes the risk 100; each level halves it. A stored level beyond 0..2 counts as
  // the nearest one.
  struct Case {
    int level, risk;
  };
  // Level 1 halves 100 to 50, so a roll of 49 is a capture and 50 is not. Level 2 gives 25, and
  // level 7 is treated the same; level -3 counts as 0 and keeps the full 100.
  for (const Case c : {Case{0, 100}, Case{1, 50}, Case{2, 25}, Case{7, 25}, Case{-3, 100}}) {
    int caught = 0;
    for (uint32_t seed = 1; seed <= 80; ++seed) {
      MySrand(seed);
      tagArmy* spy = Agent(kEnemy, SCOUT, MISSION_STEAL_TECH);
      spy->level = static_cast<int16_t>(c.level);
      const int roll = Peek({100})[0];
      const int was = WasSpyCaught(T(kEnemy), spy, 2);
      EXPECT_EQ(was, roll < c.risk ? 1 : 0) << "level " << c.level << " seed " << seed;
      caught += was;
      // A caught spy has already been deleted by WasSpyCaught, so only a survivor is removed here.
      // Deleting without the test would act on a record that is gone.
      if (!was) DeleteUnit(spy);
    }
    // Guards against an empty success: if no seed led to a capture at the reduced risks, the
    // comparison above would never have tried that side.
    if (c.risk < 100) {
      EXPECT_GT(caught, 0) << "level " << c.level;
    }
  }
}

TEST_F(MissionsTest, CaughtSpyIsReportedDeletedAndDoesNothing) {
  // A risk of 100 at level 0 makes capture certain for any roll, so no seed is needed.
  ability[48][0] = 100;
  SetStock(kEnemy, FOOD, 100);
  struct Case {
    int type, mission;
    EVENT_LIST ownEvent;
  };
  for (const Case c : {Case{SCOUT, MISSION_STEAL_RESOURCES, E_CAUGHT_SPYING},
                       Case{PLANE3, MISSION_SPY, E_CAUGHT_SPY_MACHINE}}) {
    const size_t before = log.events.size();
    // The identifier is kept instead of the pointer, because the unit is expected to be deleted
    // during the pass.
    const int gid = Agent(kEnemy, c.type, c.mission)->globalID;
    ProcessUnitOrders(2);
    EXPECT_EQ(UnitById(gid), nullptr);
    // Exactly two new events means that the mission itself reported nothing. Each report names the
    // other side: the spy's owner reads about seat 1, the victim about seat 0.
    ASSERT_EQ(log.events.size(), before + 2) << "the two reports, nothing else";
    const RecordedEvent own = log.events[before];
    const RecordedEvent victim = log.events[before + 1];
    EXPECT_EQ(own.seat, 0);
    EXPECT_EQ(own.event, c.ownEvent);
    EXPECT_EQ(own.a, "Cyth");
    EXPECT_EQ(own.c, "T2");
    EXPECT_EQ(own.x1, 1);
    EXPECT_EQ(victim.seat, 1);
    EXPECT_EQ(victim.event, E_CAUGHT_SPY);
    EXPECT_EQ(victim.a, "ChCh't");
    EXPECT_EQ(victim.x1, 0);
  }
  EXPECT_EQ(Stock(kEnemy, FOOD), 100);
}

// --- pass 1 -----------------------------------------------------------------------------------

TEST_F(MissionsTest, SabotagePrefersUnitsAndCapturesMissiles) {
  // A finished factory stands beside the units to show that units are preferred. Among the units
  // the infantry has the lowest identifier, 10, but is no target, so the plane with 40 is chosen
  // over the cannon with 50.
  PlaceBuildingRecord(kEnemy, FACTORY1, 3);
  PlaceUnitRecord(kEnemy, 1, INFANTRY1, false, 10);  // not a target
  PlaceUnitRecord(kEnemy, 1, ARTILLERY1, false, 50);
  PlaceUnitRecord(kEnemy, 1, PLANE1, false, 40);
  Agent(kEnemy, SCOUT, MISSION_SABOTAGE, 90);

  ProcessUnitOrders(1);
  EXPECT_EQ(UnitById(40), nullptr) << "the lowest identifier among the targets";
  EXPECT_NE(UnitById(50), nullptr);
  EXPECT_NE(UnitById(10), nullptr);
  ASSERT_EQ(log.Count(E_UNIT_SABOTAGE, 0), 1);
  EXPECT_EQ(log.Of(E_UNIT_SABOTAGE)[0].b, "U:Unit #40");
  EXPECT_EQ(log.Count(E_ENEMY_SABOTAGE, 1), 1);
  EXPECT_EQ(ByValue(BuildingAt(T(kEnemy), 3)->laborToComplete), 0) << "the factory is spared";

  // A missile is taken, not destroyed: it changes sides and joins the invaders.
  PlaceUnitRecord(kEnemy, 1, MISSILEUNIT1, false, 30);
  // The scout still has its sabotage mission from the first pass, so running the pass again is
  // enough. Missile 30 now comes before cannon 50.
  ProcessUnitOrders(1);
  // WhereIsUnit gives the territory number negated for a unit among the invaders, so -2 means that
  // the missile now stands with seat 0's side in kEnemy.
  EXPECT_EQ(WhereIsUnit(30), -kEnemy);
  EXPECT_EQ(UnitById(30)->owner, 0);
  EXPECT_NE(UnitById(50), nullptr);
  ASSERT_EQ(log.Count(E_MISSILE_BOMBARDED, 0), 1);
  EXPECT_EQ(log.Count(E_MISSILE_SABOTAGE, 1), 1);
  EXPECT_EQ(log.Of(E_MISSILE_BOMBARDED)[0].x1, 0);
  EXPECT_EQ(log.Of(E_MISSILE_BOMBARDED)[0].x2, kEnemy);
}

TEST_F(MissionsTest, CapturedSiegeMissileLeavesItsCruiserWhichIsArmedAgain) {
  tagArmy* cruiser = PlaceUnitRecord(kSea, 1, SIEGE_CRUISER, false, 20);
  PutAboard(PlaceUnitRecord(kSea, 1, SIEGE_MISSILE, false, 21), cruiser);
  tagArmy* ship = PlaceUnitRecord(kSea, 0, SHIP_TRANSPORT, true, 22);
  tagArmy* scout = Agent(kSea, SCOUT, MISSION_SABOTAGE, 23);
  PutAboard(scout, ship);

  ProcessUnitOrders(1);
  tagArmy* missile = UnitById(21);
  ASSERT_NE(missile, nullptr);
  EXPECT_EQ(missile->owner, 0);
  // Slot 0 of cargo names its carrier and slot 0 of the cruiser names its missile. Both ends of
  // the link have to be cut, or one record would still point at a unit on the other side.
  EXPECT_EQ(CargoSlot(missile, 0), nullptr);
  EXPECT_EQ(CargoSlot(cruiser, 0), nullptr);

  // Left alone at sea, the cruiser gets a new missile at the turn's end.
  DeleteUnit(ship);
  DeleteUnit(missile);
  ResetUnits(T(kSea));
  tagArmy* fresh = CargoSlot(cruiser, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->type, SIEGE_MISSILE);
  EXPECT_EQ(fresh->owner, 1);
  EXPECT_EQ(CargoSlot(fresh, 0), cruiser);
}

TEST_F(MissionsTest, SabotagedBuildingNeedsFiftyLabourMoreOnEachLowDrawUpToItsPrice) {
  PlaceBuildingRecord(kEnemy, MINEBLDG1, 9, 30);  // unfinished: no target
  PlaceBuildingRecord(kEnemy, FARMBLDG1, 10);     // not a target class
  tagBuilding* factory = PlaceBuildingRecord(kEnemy, FACTORY1, 3);  // built with 100 labour
  tagBuilding* plant = PlaceBuildingRecord(kEnemy, POWER1, 4);      // with 50
  // The unfinished mine and the farm were placed earlier, yet neither may be picked, which leaves
  // the factory ahead of the plant.
  ASSERT_EQ(GetLowestIDBuilding(T(kEnemy)), factory);

  // Draws: the catch, then one after each hit that leaves the building below its price.
  int once = 0;
  int twice = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    MySrand(seed);
    const std::vector<int> d = Peek({100, 100, 100});
    const auto afterTwo = StateAfterDraws(2);
    // An unfinished building is no target, so without this reset the second round would pass over
    // the factory and hit the plant.
    factory->laborToComplete = 0;
    tagArmy* scout = Agent(kEnemy, SCOUT, MISSION_SABOTAGE);
    ProcessUnitOrders(1);
    // The first hit adds 50. A second draw of 24 adds another 50 and reaches the price of 100,
    // while 25 stops at 50. Both paths use two draws, the catch and this one, so the generator
    // must end in the same state.
    const int expected = d[1] < 25 ? 100 : 50;
    EXPECT_EQ(ByValue(factory->laborToComplete), expected) << "seed " << seed;
    EXPECT_EQ(GeneratorState(), afterTwo) << "no draw once the price is reached, seed " << seed;
    (expected == 50 ? once : twice) += 1;
    DeleteUnit(scout);
  }
  EXPECT_GT(once, 0);
  EXPECT_GT(twice, 0);
  EXPECT_EQ(ByValue(plant->laborToComplete), 0);
  ASSERT_GE(log.Count(E_ENEMY_SABOTAGE, 1), 1);
  EXPECT_EQ(log.Of(E_ENEMY_SABOTAGE)[0].b, buildingStats[FACTORY1].name);

  // The plant's price is reached by the first hit.
  factory->laborToComplete = 10;
  MySrand(5);
  const auto afterOne = StateAfterDraws(1);
  Agent(kEnemy, SCOUT, MISSION_SABOTAGE);
  ProcessUnitOrders(1);
  EXPECT_EQ(ByValue(plant->laborToComplete), 50);
  EXPECT_EQ(GeneratorState(), afterOne);
}

TEST_F(MissionsTest, SabotagedFactoryKeepsARepairCrewAndProductionGoesOn) {
  PlaceBuildingRecord(kEnemy, HOUSING, 0);
  tagBuilding* factory = PlaceBuildingRecord(kEnemy, FACTORY1, 3);
  // Two groups of four workers are set, eight in all. After the sabotage only four remain, and the
  // first slot has to hold the construction task.
  SetWorkers(factory, 1, 4);
  SetWorkers(factory, 4, 4);
  FixupBuildingArray();
  Agent(kEnemy, SCOUT, MISSION_SABOTAGE);
  ProcessUnitOrders(1);
  // No seed is fixed here, so the labour may be 50 or 100; the test needs only that the factory is
  // unfinished.
  ASSERT_GT(ByValue(factory->laborToComplete), 0);
  const SlotWorkers crew = WorkersOf(factory);
  int workers = 0;
  for (const int n : crew.labor) workers += n;
  EXPECT_EQ(workers, 4);
  EXPECT_EQ(crew.task[0], CONSTRUCTION) << "it works at its rebuilding";
  // The production passes take it as the unfinished building it is.
  ProcessBuildings(1, 1);
  ProcessBuildings(2, 1);
}

TEST_F(MissionsTest, RepairHuntAndTrainOfPassOne) {
  // The two repair units both lose their mission, but only the damaged one is reported. The two
  // trainees sit on either side of the limit: 399 experience ends training, 398 continues it.
  tagArmy* hurt = Agent(kHome, INFANTRY1, MISSION_REPAIR);
  hurt->damage = 40;
  tagArmy* whole = Agent(kHome, INFANTRY1, MISSION_REPAIR);
  tagArmy* veteran = Agent(kHome, INFANTRY1, MISSION_TRAIN);
  veteran->experience = 399;
  tagArmy* trainee = Agent(kHome, INFANTRY1, MISSION_TRAIN);
  trainee->experience = 398;
  tagArmy* hunter = Agent(kSea, SUBMARINE, MISSION_HUNT);
  tagArmy* prey = PlaceUnitRecord(kSea, 1, SHIP_TRANSPORT);
  prey->mission = MISSION_SPY;  // hidden: nothing to surface for

  ProcessUnitOrders(1);
  EXPECT_EQ(ByValue(hurt->damage), 0);
  EXPECT_EQ(Mission(hurt), MISSION_NONE);
  EXPECT_EQ(Mission(whole), MISSION_NONE);
  EXPECT_EQ(log.Count(E_UNIT_REPAIRED, 0), 1);
  EXPECT_EQ(Mission(veteran), MISSION_NONE);
  EXPECT_EQ(Mission(trainee), MISSION_TRAIN);
  EXPECT_EQ(Mission(hunter), MISSION_HUNT);

  // Dropping the covert mission makes the transport visible, which is the only change between the
  // two passes.
  prey->mission = MISSION_NONE;
  ProcessUnitOrders(1);
  EXPECT_EQ(Mission(hunter), MISSION_NONE) << "surfaced to fight the transport";
}

TEST_F(MissionsTest, DisarmingMinesKillsTheScoutOrClearsTheFieldByLevel) {
  int died = 0;
  int cleared = 0;
  int failed = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    MySrand(seed);
    // Bit 1 marks the field as seat 1's. It is laid again each round because a successful round
    // clears it.
    T(kEnemy)->isMined = 1 << 1;
    tagArmy* scout = Agent(kEnemy, SCOUT, MISSION_DISARM_MINES);
    const int level = static_cast<int>(seed % 3);
    scout->level = static_cast<int16_t>(level);
    const int gid = scout->globalID;
    const std::vector<int> d = Peek({100, 100, 100});  // the catch, death, success
    ProcessUnitOrders(1);
    // Death is decided before success, so a roll of 19 kills the scout and leaves the field as it
    // was, whatever the third draw says. The scout is then gone, and the round ends without
    // deleting it.
    if (d[1] < 20) {
      EXPECT_EQ(UnitById(gid), nullptr) << seed;
      EXPECT_EQ(T(kEnemy)->isMined, 1 << 1);
      ++died;
      continue;
    }
    ASSERT_NE(UnitById(gid), nullptr) << seed;
    // The chance is 20, 30 or 40 for levels 0, 1 and 2. At level 2 a roll of 39 clears the field
    // and 40 does not.
    const bool success = d[2] < level * 10 + 20;
    EXPECT_EQ(T(kEnemy)->isMined, success ? 0 : 1 << 1) << seed;
    (success ? cleared : failed) += 1;
    DeleteUnit(scout);
  }
  EXPECT_GT(died, 0);
  EXPECT_GT(cleared, 0);
  EXPECT_GT(failed, 0);
  // Failure reports match deaths alone, so a scout that survives without clearing the field is not
  // reported.
  EXPECT_EQ(log.Count(E_DISARM_MINE_FAILURE, 0), died);
  EXPECT_EQ(log.Count(E_DISARM_MINE_SUCCESS, 0), cleared);
  EXPECT_EQ(log.Count(E_OPPONENT_DISARMED_MINES, 1), cleared);

  // Nothing to disarm: no draw at all.
  T(kEnemy)->isMined = 0;
  Agent(kEnemy, SCOUT, MISSION_DISARM_MINES);
  const uint32_t lo = MyRandLow();
  ProcessUnitOrders(1);
  // Not even the roll for being caught is made when there is no field.
  EXPECT_EQ(MyRandLow(), lo);
}

TEST_F(MissionsTest, SilentRunningSurvivesUncloakingButNotAlwaysASearch) {
  // Seat 1's covert transport and submarine (newest at the head, so it draws first).
  tagArmy* covert = PlaceUnitRecord(kSea, 1, SHIP_TRANSPORT);
  tagArmy* sub = PlaceUnitRecord(kSea, 1, SUBMARINE);
  tagArmy* command = Agent(kSea, SEA_COMMAND, MISSION_UNCLOAK);
  int lost = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    MySrand(seed);
    covert->mission = MISSION_SPY;
    sub->mission = MISSION_SILENT_RUNNING;
    // The first value goes to the submarine and the second to the transport. The submarine uses up
    // its draw although uncloaking cannot reveal it, so the transport's result must be read from
    // d[1].
    const std::vector<int> d = Peek({2, 2});
    ProcessUnitOrders(1);
    EXPECT_EQ(Mission(sub), MISSION_SILENT_RUNNING);
    EXPECT_EQ(Mission(covert), d[1] == 0 ? MISSION_NONE : MISSION_SPY) << "seed " << seed;
    lost += Mission(covert) == MISSION_NONE;
  }
  EXPECT_GT(lost, 0);
  EXPECT_LT(lost, 40);
  EXPECT_EQ(Mission(command), MISSION_UNCLOAK);

  command->mission = MISSION_UNDERWATER_SEARCH;
  // With no covert mission left on the transport, the submarine is the only unit to roll for, and
  // one peeked value is enough. It is found on rolls 0 to 49.
  covert->mission = MISSION_NONE;
  int found = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    MySrand(seed);
    sub->mission = MISSION_SILENT_RUNNING;
    command->type = DESTROYER;
    const int roll = Peek({100})[0];
    ProcessUnitOrders(1);
    EXPECT_EQ(Mission(sub), roll < 50 ? MISSION_NONE : MISSION_SILENT_RUNNING) << seed;
    found += Mission(sub) == MISSION_NONE;
  }
  EXPECT_GT(found, 0);
  EXPECT_LT(found, 40);
}

TEST_F(MissionsTest, LoadedTransportPassesWithItsCargoEachReportedOnce) {
  // The sea belongs to seat 1, so the transfer goes to the territory's owner, and the ship changes
  // from invader to defender. The positive value from WhereIsUnit below shows that.
  tagArmy* ship = Agent(kSea, SHIP_TRANSPORT, MISSION_TRANSFER_FIRST + 1);
  std::vector<tagArmy*> cargo;
  for (const int type : {INFANTRY1, ARTILLERY1, SCOUT}) {
    cargo.push_back(Agent(kSea, type, type == SCOUT ? MISSION_SPY : MISSION_NONE));
    PutAboard(cargo.back(), ship);
  }

  ProcessUnitOrders(1);
  EXPECT_EQ(ship->owner, 1);
  EXPECT_EQ(WhereIsUnit(ship->globalID), kSea) << "among its new owner's defenders";
  for (tagArmy* a : cargo) {
    EXPECT_EQ(a->owner, 1);
    EXPECT_EQ(Mission(a), MISSION_NONE);
    EXPECT_EQ(CargoSlot(a, 0), ship) << "still aboard";
  }
  // A multiset ignores the order of the reports but keeps repeats, so a unit reported twice makes
  // the comparison fail.
  std::multiset<std::string> given;
  for (const RecordedEvent& e : log.Of(E_UNIT_GIVEN_TO_ME, 1)) {
    given.insert(e.b);
    EXPECT_EQ(e.a, "ChCh't");
    EXPECT_EQ(e.x1, 0) << "the giver";
  }
  std::multiset<std::string> expected;
  for (tagArmy* a : cargo) expected.insert("U:" + std::string(a->name));
  expected.insert("U:" + std::string(ship->name));
  EXPECT_EQ(given, expected);
  EXPECT_EQ(log.Count(E_UNIT_TRANSFERED, 0), 4);

  // The end of the turn brings the cargo to its carrier's side; the sea's checks hold.
  ResetUnits(T(kSea));
  FixOverstacking(T(kSea));
  for (tagArmy* a : cargo) EXPECT_EQ(WhereIsUnit(a->globalID), kSea);
}

TEST_F(MissionsTest, RefusedTransfersAreReportedAndChangeNothing) {
  struct Case {
    const char* name;
    int t, type, race;
    int reports;
  };
  // The first two refusals are reported to the player; a race that nobody plays is passed over
  // silently. In all three the unit keeps its owner and its transfer mission.
  const Case cases[] = {
      {"to a seat that does not own the territory", kHome, INFANTRY1, 1, 1},
      {"on the ground at sea", kSea, INFANTRY1, 1, 1},
      {"to a race nobody plays", kEnemy, INFANTRY1, 5, 0},
  };
  for (const Case& c : cases) {
    const size_t before = log.events.size();
    tagArmy* a = Agent(c.t, c.type, MISSION_TRANSFER_FIRST + c.race);
    ProcessUnitOrders(1);
    EXPECT_EQ(a->owner, 0) << c.name;
    EXPECT_EQ(Mission(a), MISSION_TRANSFER_FIRST + c.race) << c.name;
    EXPECT_EQ(log.events.size(), before + static_cast<size_t>(c.reports)) << c.name;
    if (c.reports) {
      EXPECT_EQ(log.events.back().event, E_UNIT_CANT_TRANSFER) << c.name;
    }
    DeleteUnit(a);
  }
}

// --- pass 2 -----------------------------------------------------------------------------------

TEST_F(MissionsTest, StealResourcesTakesThreeQuartersOfTheRichestByTurn) {
  // Clears whatever the fixture put in stock, so that only food and energy can be chosen.
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) SetStock(kEnemy, m, 0);
  SetStock(kEnemy, FOOD, 100);
  SetStock(kEnemy, ENERGY, 80);
  // Both of seat 0's territories start with the same amount, so the stock cannot be what selects
  // the receiver.
  SetStock(kHome, ENERGY, 5);
  SetStock(kCoast, ENERGY, 5);
  Agent(kEnemy, SCOUT, MISSION_STEAL_RESOURCES);

  ProcessUnitOrders(2);
  EXPECT_EQ(Stock(kEnemy, FOOD), 100);
  // Three quarters of 80 is 60, which leaves 20 here and brings kHome from 5 to 65. Food stays at
  // 100 although it is the larger amount, so raw quantity does not decide the choice.
  EXPECT_EQ(Stock(kEnemy, ENERGY), 20);
  EXPECT_EQ(Stock(kHome, ENERGY), 65) << "the closest own territory";
  EXPECT_EQ(Stock(kCoast, ENERGY), 5);
  ASSERT_EQ(log.Count(E_UNIT_ROBBING, 0), 1);
  EXPECT_EQ(log.Of(E_UNIT_ROBBING)[0].b, "60");
  EXPECT_EQ(log.Count(E_ENEMY_ROBBED, 1), 1);

  // Nothing left worth taking: nothing happens.
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) SetStock(kEnemy, m, 0);
  ProcessUnitOrders(2);
  EXPECT_EQ(log.Count(E_UNIT_ROBBING), 1);
  EXPECT_EQ(Stock(kHome, ENERGY), 65);
}

TEST_F(MissionsTest, SpySubvertAndPoisonActInEnemyTerritoryOnly) {
  // Set low enough that one subversion would take it below zero, which tests the lower limit.
  T(kEnemy)->morale = 15;
  tagArmy* subverter = Agent(kEnemy, SCOUT, MISSION_SUBVERT);
  tagArmy* poisoner = Agent(kEnemy, SCOUT, MISSION_POISON_LAND);
  tagArmy* idle = Agent(kWild, SCOUT, MISSION_SPY);  // nobody's land is no enemy's
  ProcessUnitOrders(2);
  EXPECT_EQ(T(kEnemy)->morale, 0) << "never below 0";
  ASSERT_EQ(log.Count(E_ENEMY_SUBVERTING, 1), 1);
  EXPECT_EQ(log.Of(E_ENEMY_SUBVERTING)[0].x2, kEnemy);
  EXPECT_EQ(log.Count(E_ENEMY_POISONING, 1), 1);
  bool plague = false;
  // Searches all event slots instead of assuming which one is used, and matches type, territory
  // and timer together in a single slot.
  for (const RND_EVENT& ev : randomEvent) {
    plague = plague || (ev.type == 3 && ByValue(ev.t) == TerRefFromNumber(kEnemy) && ev.timer == 2);
  }
  EXPECT_TRUE(plague) << "the crop plague waits in its slot";
  EXPECT_GT(ByValue(subverter->experience), 0);
  EXPECT_GT(ByValue(poisoner->experience), 0);
  EXPECT_EQ(ByValue(idle->experience), 0);
  EXPECT_EQ(log.Count(E_UNIT_SPYING), 0);
}

TEST_F(MissionsTest, StolenTechnologyIsOneTheVictimKnowsAndTheThiefDoesNot) {
  ability[50][0] = 100;
  // Rocketry is known to both seats and is therefore no candidate. Cloaking is known only to the
  // victim, so the theft has one possible result and needs no seed.
  technology[ROCKETRY].whoKnows = (1 << 0) | (1 << 1);
  technology[CLOAKING].whoKnows = 1 << 1;
  tagArmy* thief = Agent(kEnemy, SCOUT, MISSION_STEAL_TECH);
  ProcessUnitOrders(2);
  EXPECT_NE(technology[CLOAKING].whoKnows & 1, 0);
  ASSERT_EQ(log.Count(E_UNIT_STOLE_TECH, 0), 1);
  EXPECT_EQ(log.Of(E_UNIT_STOLE_TECH)[0].b, technology[CLOAKING].name);

  // Nothing left to steal: the spy saw it all the same. A failed roll reports nothing.
  ProcessUnitOrders(2);
  EXPECT_EQ(log.Count(E_UNIT_SAWTECH, 0), 1);
  ability[50][0] = 0;
  const int experience = thief->experience;
  ProcessUnitOrders(2);
  // The sum stays at 2, one theft and one sighting, so the third pass, whose success chance is 0,
  // added neither report.
  EXPECT_EQ(log.Count(E_UNIT_SAWTECH, 0) + log.Count(E_UNIT_STOLE_TECH, 0), 2);
  EXPECT_GT(ByValue(thief->experience), experience) << "experience either way";
}

TEST_F(MissionsTest, ExperienceReportsTheNewLevelOnceAndStopsAtFiveHundred) {
  tagArmy* spy = Agent(kEnemy, SCOUT, MISSION_SPY);
  // A spying scout gains at least 30, as the test over sixty seeds checks, so 90 becomes 120 or
  // more and the unit reaches level 1 in one pass.
  spy->experience = 90;
  ProcessUnitOrders(2);
  EXPECT_EQ(ByValue(spy->level), 1);
  EXPECT_EQ(log.Count(E_UNIT_VETERAN, 0), 1);
  spy->experience = 400;
  ProcessUnitOrders(2);
  EXPECT_EQ(ByValue(spy->level), 2);
  EXPECT_EQ(log.Count(E_UNIT_ELITE, 0), 1);
  spy->experience = 500;
  ProcessUnitOrders(2);
  EXPECT_EQ(ByValue(spy->experience), 500);
  EXPECT_EQ(log.Count(E_UNIT_VETERAN) + log.Count(E_UNIT_ELITE), 2);
}

TEST_F(MissionsTest, SettlingWhereHousingStandsDisbandsTheColonizerIntoThePeople) {
  PlaceBuildingRecord(kHome, HOUSING, 0);
  T(kHome)->population = 100;
  const int room = MaxPop(T(kHome));
  // Without room above 100 the population could not grow, and the check below would prove nothing.
  ASSERT_GT(room, 100);
  const int gid = Agent(kHome, COLONIZER, MISSION_BUILD_SETTLEMENT)->globalID;
  ProcessUnitOrders(2);
  EXPECT_EQ(UnitById(gid), nullptr);
  // The colonizer adds 100 people to the 100 already there, limited by the room: with a room of
  // 150 the result would be 150, not 200.
  EXPECT_EQ(T(kHome)->population, std::min(200, room));
  EXPECT_EQ(log.Count(E_UNIT_RECOLONIZE, 0), 1);
  EXPECT_EQ(log.Count(E_UNIT_COLONIZED), 0);
}

TEST_F(MissionsTest, ColonizerFoundsASettlementOnNobodysLandButNotOnAnEnemys) {
  FixupBuildingArray();
  const int settler = Agent(kWild, COLONIZER, MISSION_BUILD_SETTLEMENT)->globalID;
  const int intruder = Agent(kEnemy, COLONIZER, MISSION_BUILD_SETTLEMENT)->globalID;
  ProcessUnitOrders(2);
  EXPECT_EQ(UnitById(settler), nullptr);
  EXPECT_EQ(T(kWild)->owner, 0);
  EXPECT_EQ(T(kWild)->population, 100);
  EXPECT_GE(FindBuilding(T(kWild), CLASS_HOUSING, 0), 0);
  EXPECT_EQ(log.Count(E_UNIT_COLONIZED, 0), 1);
  EXPECT_NE(UnitById(intruder), nullptr);
  EXPECT_EQ(T(kEnemy)->owner, 1);
}

TEST_F(MissionsTest, MinesReplaceAnotherSeatsFieldAndUseUpTheLayer) {
  technology[PROXIMITY_DETECTORS].whoKnows = 1;
  T(kHome)->isMined = 1 << 1;
  const int gid = Agent(kHome, COLONIZER, MISSION_MINE_TERRITORY)->globalID;
  ProcessUnitOrders(2);
  // The whole mask is replaced. Adding seat 0's bit to seat 1's would have given 3.
  EXPECT_EQ(T(kHome)->isMined, 1);
  EXPECT_EQ(UnitById(gid), nullptr);
}

// --- the pass as a whole ------------------------------------------------------------------------

TEST_F(MissionsTest, PassGoesByIdentifierAndSkipsUnitsDeletedOnTheWay) {
  // The saboteur (identifier 60) destroys the cannon (70) before the cannon's turn comes: no
  // repair is reported for it. With the identifiers the other way round the cannon is repaired
  // first.
  for (const bool saboteurFirst : {true, false}) {
    // The fixture runs SetUp only once per test, so the reset and rebuild are done by hand to give
    // both orders the same start. The local recorder keeps the counts of the two rounds apart.
    ResetGameState();
    SetUp();
    EventRecorder events;
    tagArmy* cannon = PlaceUnitRecord(kEnemy, 1, ARTILLERY1, false, saboteurFirst ? 70 : 50);
    cannon->damage = 20;
    cannon->mission = MISSION_REPAIR;
    Agent(kEnemy, SCOUT, MISSION_SABOTAGE, 60);
    ProcessUnitOrders(1);
    // The cannon is destroyed in both rounds. With identifier 50 it acts before the scout's 60 and
    // is repaired first; with 70 it is gone before its turn comes.
    EXPECT_EQ(events.Count(E_UNIT_SABOTAGE), 1);
    EXPECT_EQ(events.Count(E_UNIT_REPAIRED), saboteurFirst ? 0 : 1);
  }
}

TEST_F(MissionsTest, PoolOrderDoesNotChangeWhatAPassDoes) {
  // Three spies whose experience gains come from successive draws; placed so that pool order
  // and identifier order differ, then again after the pool is compacted into another order.
  std::vector<int> gains[2];
  for (int run = 0; run < 2; ++run) {
    ResetGameState();
    SetUp();
    for (const int gid : {30, 10, 20}) Agent(kEnemy, SCOUT, MISSION_SPY, gid);
    if (run == 1) CompactPools();
    // Seeded after placement and compaction, so both runs begin the pass with the same sequence of
    // draws.
    MySrand(99);
    ProcessUnitOrders(2);
    // Units are looked up by identifier, since compaction may have moved their records, and the
    // gains are collected in identifier order so that the two runs line up.
    for (const int gid : {10, 20, 30}) gains[run].push_back(UnitById(gid)->experience);
  }
  EXPECT_EQ(gains[0], gains[1]);
  // If all spies gained the same amount, equal lists would say nothing about the order in which
  // they were processed.
  EXPECT_NE(gains[0][0], gains[0][1]);
}

}  // namespace missions_test
