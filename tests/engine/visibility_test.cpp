// Visibility, sea manipulation and discoveries on the fixture chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/game/debug_aids.h"
#include "engine/game/random.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/visibility.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"
#include "support/fixture_world.h"
#include "support/generator_state.h"
#include "support/labour_fixture.h"
#include "support/pool_compaction.h"
#include "support/production_fixture.h"
#include "support/scripted_front_end.h"
#include "support/unit_fixture.h"

namespace visibility_test {

tagTer* T(int n) { return &territory[n]; }

// An owner is a seat number, or -1 for nobody. Terrain 1 makes a territory land and 0 makes it
// sea, as the Sea helper below does.
FixtureTerritory Land(int owner) { return {.terrain = 1, .owner = owner}; }
FixtureTerritory Sea(int owner) { return {.terrain = 0, .owner = owner}; }

// The list becomes territories 1, 2, 3 and so on, each bordering the one before and the one after
// it. World({Land(0), Land(-1)}) thus gives territory 1 to seat 0 and leaves 2 to nobody.
// Distances in these tests are differences of territory numbers.
void World(const std::vector<FixtureTerritory>& chain, int seats = 4) {
  BuildFixtureWorld({.territories = chain});
  SeatPlayers(seats);
  for (int t = 1; t <= world.numTerritories; ++t) ReadyTerritory(t, territory[t].owner, 0);
}

// The mask is written into both seats' packed entries, so the pact reads the same from either
// side.
void Pact(int p, int q, int32_t mask) {
  PACKED_SET(player[p].alliance, q, mask);
  PACKED_SET(player[q].alliance, p, mask);
}

// Reads the level stored in the territory, so CalcWhoSeesWhat must have run after the last change
// to land, buildings or pacts. TerAccessLevel is the call that works a level out directly.
int Sees(int t, int seat) { return PACKED_GET(territory[t].whoSees, seat); }

// --- visibility -------------------------------------------------------------------------------

TEST(Visibility, ACityCenterIsKnownToEverySeatAndAPartnersLandIsScoutedNeverOwn) {
  // Seven land territories: seat 0 holds 1, seat 1 holds 7 with a City Center, the rest are
  // nobody's; seat 2 is seat 1's intelligence partner, seat 3 nobody's.
  World({Land(0), Land(-1), Land(-1), Land(-1), Land(-1), Land(-1), Land(1)});
  PlaceBuildingRecord(7, GOVERNMENT, 14);
  Pact(1, 2, ALLIANCE_INTELLIGENCE);
  CalcWhoSeesWhat();
  EXPECT_EQ(Sees(7, 1), ACCESS_OWN);
  EXPECT_EQ(Sees(7, 0), ACCESS_CITY) << "no unit or land anywhere near";
  EXPECT_EQ(Sees(7, 3), ACCESS_CITY);
  EXPECT_EQ(Sees(7, 2), ACCESS_SCOUTED) << "the partner's own land";
  EXPECT_EQ(Sees(6, 2), ACCESS_SCOUTED) << "beside the partner's land";
  // Territory 4 is three steps from seat 0's land at 1, whereas territory 2, checked next, borders
  // it.
  EXPECT_EQ(Sees(4, 0), ACCESS_NONE);
  EXPECT_EQ(Sees(2, 0), ACCESS_SCOUTED);
  // Seat 2 owns no land here, so the pact has nothing to show seat 1, while seat 1's territory 7
  // is shown to seat 2.
  EXPECT_EQ(Sees(1, 1), ACCESS_NONE) << "partners share only one way round here";
}

// Territory 5 is four steps from seat 0's one territory, so the level is ACCESS_NONE until a
// case's setup changes something. A higher level is therefore the work of that setup alone.
TEST(Visibility, UnitsSatellitesAndSwitchesRaiseWhatASeatKnows) {
  // Seat 0 holds territory 1 of seven; everything it may learn of territory 5.
  struct Case {
    const char* what;
    std::function<void()> setup;
    int level;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, ACCESS_NONE},
      {"a unit among its invaders", [] { PlaceUnitRecord(5, 0, SCOUT, true); }, ACCESS_SCOUTED},
      {"a unit among its defenders", [] { PlaceUnitRecord(5, 0, SCOUT); }, ACCESS_NONE},
      {"a unit among a neighbour's invaders", [] { PlaceUnitRecord(4, 0, SCOUT, true); },
       ACCESS_SCOUTED},
      {"an Air Command two steps off", [] { PlaceUnitRecord(3, 0, AIR_COMMAND); }, ACCESS_SCOUTED},
      {"an Air Command three steps off", [] { PlaceUnitRecord(2, 0, AIR_COMMAND); }, ACCESS_NONE},
      {"satellites", [] { technology[ORBITAL_SURVEILLANCE_SYSTEMS].whoKnows = 1; },
       ACCESS_SATELLITE},
      {"satellites in an outage",
       [] {
         // whoKnows has one bit per seat, bit 0 for seat 0, so the value 1 gives the technology to
         // seat 0 alone.
         technology[ORBITAL_SURVEILLANCE_SYSTEMS].whoKnows = 1;
         randomEventFlags = 1;
       },
       ACCESS_NONE},
      {"satellites blocked by a weather station",
       [] {
         technology[ORBITAL_SURVEILLANCE_SYSTEMS].whoKnows = 1;
         SEA_MANIPULATION sm{};
         // This list is also one bit per seat: 1 blocks the satellites of seat 0, the seat this
         // table asks about.
         sm.chSatelliteBlockList = 1;
         territory[5].seaManipulation = sm;
       },
       ACCESS_NONE},
      {"the scenario editor", [] { worldGen = 1; }, ACCESS_SCOUTED},
      {"the reveal switch for the local human", [] { debugVar2 = 1; }, ACCESS_OWN},
      {"the world-view cheat, satellite", [] { worldView = 1; }, ACCESS_SATELLITE},
      {"the world-view cheat, scouted", [] { worldView = 2; }, ACCESS_SCOUTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World({Land(0), Land(-1), Land(-1), Land(-1), Land(-1), Land(-1), Land(1)});
    InitArmyArray();
    // The technology and the switches are globals that the setups write to, so they are put back
    // before each case. Otherwise the satellites of one case would still be up in the next.
    technology[ORBITAL_SURVEILLANCE_SYSTEMS].whoKnows = 0;
    randomEventFlags = 0;
    worldGen = 0;
    debugVar2 = 0;
    worldView = 0;
    c.setup();
    EXPECT_EQ(TerAccessLevel(T(5), 0), c.level);
  }
  // The last case leaves worldView at 2, which would lift the level in the check below and in
  // later tests.
  worldGen = 0;
  debugVar2 = 0;
  worldView = 0;
  // A seat at another machine is not the local human: the switches show it nothing.
  World({Land(0), Land(-1), Land(-1), Land(-1), Land(-1), Land(-1), Land(1)});
  debugVar2 = 1;
  EXPECT_EQ(TerAccessLevel(T(5), 1), ACCESS_NONE);
  debugVar2 = 0;
}

// --- sea manipulation -------------------------------------------------------------------------

// Land of seat 1, seat 0's sea with the stations, nobody's land, nobody's sea.
void StationWorld(int type, int stations) {
  World({Land(1), Sea(0), Land(-1), Sea(-1)});
  InitArmyArray();
  ClearBuildingRecords();
  // Each station stands on a tile of its own: three of them take tiles 10, 11 and 12 of territory
  // 2.
  for (int i = 0; i < stations; ++i) PlaceBuildingRecord(2, type, 10 + i);
}

SEA_MANIPULATION Block(int t) { return territory[t].seaManipulation; }

TEST(SeaManipulation, AWeatherStationDownsPlanesAroundItFloodsForeignLandAndFeedsItsOwn) {
  StationWorld(SEA_WCS_BLDG, 1);
  // The argument says whether the generator may be used. With 0 no flood is rolled; with 1,
  // further down, lands 1 and 3 take one roll each.
  SeaManipulationFlagTerritories(0);
  for (const int t : {1, 2, 3}) {
    EXPECT_EQ(Block(t).chPlaneDownPercent, 25) << t;
    EXPECT_EQ(Block(t).chManipulationSource, 1) << t;
  }
  EXPECT_EQ(Block(4).chPlaneDownPercent, 0) << "not beside the station";
  EXPECT_EQ(Block(2).chFoodBonusPercent, 40);
  // 0x7E has bits 1 to 6 set and bit 0 clear, bit 0 being the station's own seat. The list is not
  // cut down to the four seats in play.
  EXPECT_EQ(Block(2).chSatelliteBlockList, 0x7E) << "every seat without a pact";
  EXPECT_EQ(Block(1).chFoodBonusPercent, 0);
  EXPECT_EQ(Block(1).fFloodHere, 0) << "no flood marks without the generator";

  // A flying unit of the station's seat (or a partner's) shields its territory from the
  // downing only: the food bonus and the flood roll stay.
  Pact(0, 3, ALLIANCE_NON_AGGRESSION);
  PlaceUnitRecord(2, 0, PLANE1);
  // The final true puts the unit among the invaders. Seat 3's aircraft shields territory 1 through
  // its pact with seat 0, although it does not defend there.
  PlaceUnitRecord(1, 3, AIR_COMMAND, true);
  PlaceUnitRecord(3, 1, PLANE1, true);  // seat 1 has no pact: no shield
  const GeneratorState before = SaveGenerator();
  SeaManipulationFlagTerritories(1);
  EXPECT_EQ(DrawsBetween(before, SaveGenerator()), 2) << "a roll each for lands 1 and 3";
  EXPECT_EQ(Block(2).chPlaneDownPercent, 0);
  EXPECT_EQ(Block(2).chFoodBonusPercent, 40);
  // The pact takes seat 3 off the list: 0x7E without bit 3, which is 8, is 0x76.
  EXPECT_EQ(Block(2).chSatelliteBlockList, 0x76) << "not the partner";
  EXPECT_EQ(Block(1).chPlaneDownPercent, 0);
  EXPECT_EQ(Block(3).chPlaneDownPercent, 25);
}

// One station gives 25 percent downing and 40 percent food. Three would give 75 and 120, and both
// are held at 50; the vortex's sinking percentage has the same ceiling.
TEST(SeaManipulation, StationsAddUpToHalf) {
  StationWorld(SEA_WCS_BLDG, 3);
  SeaManipulationFlagTerritories(0);
  EXPECT_EQ(Block(2).chPlaneDownPercent, 50);
  EXPECT_EQ(Block(2).chFoodBonusPercent, 50);
  StationWorld(SEA_TVG_BLDG, 3);
  SeaManipulationFlagTerritories(0);
  EXPECT_EQ(Block(2).chShipSinkPercent, 50);
}

TEST(SeaManipulation, ATidalVortexActsOnSeaOnlyAndShipsOrAmphibiansShieldIt) {
  StationWorld(SEA_TVG_BLDG, 1);
  SeaManipulationFlagTerritories(1);
  for (const int t : {1, 3}) {
    // Comparing the whole block with a zeroed one catches a change to any field of the land
    // territories, not just to the sinking percentage.
    const SEA_MANIPULATION zero{};
    EXPECT_EQ(std::memcmp(&territory[t].seaManipulation, &zero, sizeof zero), 0) << t;
  }
  EXPECT_EQ(Block(2).chShipSinkPercent, 25);
  EXPECT_EQ(Block(2).chManipulationSource, 1);

  for (const int type : {SHIP_BATTLESHIP, AAV}) {
    // The world is built afresh for each unit type, so the battleship cannot be what shields the
    // sea when the AAV is tried.
    StationWorld(SEA_TVG_BLDG, 1);
    PlaceUnitRecord(2, 0, type);
    SeaManipulationFlagTerritories(1);
    EXPECT_EQ(Block(2).chShipSinkPercent, 0) << type;
  }
  // A plane is no shield against the vortex; a station being built or switched off does nothing.
  StationWorld(SEA_TVG_BLDG, 0);
  PlaceUnitRecord(2, 0, PLANE1);
  // StationWorld was asked for no stations so that this test can place one itself and keep its
  // record, whose state is changed between the calls below.
  tagBuilding* b = PlaceBuildingRecord(2, SEA_TVG_BLDG, 10);
  SeaManipulationFlagTerritories(1);
  EXPECT_EQ(Block(2).chShipSinkPercent, 25);
  b->flags = static_cast<int16_t>(b->flags & ~BLDG_FLAG_ON);
  SeaManipulationFlagTerritories(1);
  // The percentage drops from 25 to 0 without the world being rebuilt, so each call has to work
  // the marks out again and not add to the old ones.
  EXPECT_EQ(Block(2).chShipSinkPercent, 0);
  b->flags = static_cast<int16_t>(b->flags | BLDG_FLAG_ON);
  // The station is switched on again first, so the outstanding labour is the one thing left that
  // can keep it idle.
  b->laborToComplete = 10;
  SeaManipulationFlagTerritories(1);
  EXPECT_EQ(Block(2).chShipSinkPercent, 0);
}

TEST(SeaManipulation, SubmarinesNeverSinkAndEverySinkingIsReported) {
  ScriptedFrontEnd fe;
  // Two vortex generators of seat 0 in its sea 2: half of the ships there sink each turn. Seat
  // 1's ships are no shield for it.
  StationWorld(SEA_TVG_BLDG, 2);
  // Identifiers are kept rather than record pointers, because a sunk unit's record is given up and
  // UnitById then returns null.
  const int sub = PlaceUnitRecord(2, 1, SUBMARINE, true)->globalID;
  const int ship = PlaceUnitRecord(2, 1, SHIP_BATTLESHIP, true)->globalID;
  // Sinking is a matter of a roll, so turns are repeated until the battleship is gone. At one half
  // a turn, it outlasts 30 turns about once in a billion. The submarine goes through the same
  // turns.
  for (int turn = 0; turn < 30 && UnitById(ship) != nullptr; ++turn) SeaManipulationEffects();
  EXPECT_NE(UnitById(sub), nullptr);
  EXPECT_EQ(UnitById(ship), nullptr);
  std::vector<int> seen;
  for (const LoggedEvent& e : fe.events) seen.push_back(e.seat * 1000 + e.event);
  // Seat and event are packed into one number so that one comparison fixes who is told what, and
  // in which order. Exactly two entries also means that the submarine caused no report.
  EXPECT_EQ(seen, (std::vector<int>{0 * 1000 + E_SINK_SHIP_FOE, 1 * 1000 + E_SHIP_SUNK}));
}

// Ships and planes of several seats under two vortex generators and two weather stations.
void CrowdedSea() {
  World({Land(1), Sea(0), Land(-1), Sea(-1)});
  InitArmyArray();
  ClearBuildingRecords();
  for (int i = 0; i < 2; ++i) PlaceBuildingRecord(2, SEA_TVG_BLDG, 10 + i);
  for (int i = 0; i < 2; ++i) PlaceBuildingRecord(2, SEA_WCS_BLDG, 20 + i);
  const int types[] = {SHIP_BATTLESHIP, PLANE1, SHIP_TRANSPORT, DESTROYER, PLANE2, AAV};
  // Even i puts a unit of seat 1 in sea 2, odd i a unit of seat 2 on land 1. The identifiers fall
  // from 500 to 500 - 17 * 23 = 109 as the pool fills.
  for (int i = 0; i < 24; ++i) {
    // Identifiers out of pool order, so that pool order and identifier order differ.
    PlaceUnitRecord(i % 2 == 0 ? 2 : 1, 1 + i % 2, types[i % 6], true, 500 - 17 * i);
  }
}

TEST(SeaManipulation, RollsGoByIdentifierWhateverThePoolOrder) {
  std::set<int> survivors[2];
  GeneratorState after[2];
  for (int run = 0; run < 2; ++run) {
    CrowdedSea();
    // Seeding comes after the world is built, so both runs enter the effects with the same
    // generator state and differ in pool order alone.
    MySrand(77);
    if (run == 1) CompactPools();
    SeaManipulationEffects();
    for (const tagArmy& a : armies) {
      // Type 0 marks an unused slot in the pool.
      if (a.type != 0) survivors[run].insert(a.globalID);
    }
    after[run] = SaveGenerator();
  }
  EXPECT_EQ(survivors[0], survivors[1]);
  // If all units or none went down, the two sets would be equal whatever the order of the rolls,
  // and the comparison above would prove nothing.
  EXPECT_LT(survivors[0].size(), 24u) << "some went down";
  EXPECT_GT(survivors[0].size(), 0u);
  EXPECT_TRUE(after[0] == after[1]);
}

// --- discoveries ------------------------------------------------------------------------------

// A land shrine on territory t whose random task is task (the task follows territory + tile).
void PlaceShrineWithTask(int t, int landTaskIndex) {
  // The tile is chosen so that (t + tile) % 9 gives the wanted task. The remainder is taken twice
  // because t may exceed the index: for task 0 on territory 1, -1 becomes 8, and 1 + 8 = 9 leaves
  // 0.
  const int where = ((landTaskIndex - t) % 9 + 9) % 9;
  PlaceBuildingRecord(t, HIDDEN_SHRINE, where);
  territory[t].flags |= TER_FLAG_TREASURE;
}

TEST(Discoveries, TreasureGoesToTheTreasuryOrTheSeatsStore) {
  struct Case {
    const char* what;
    int taskIndex;  // 8 trade (credits), 0 iron
    int home;
    int material;
    int storedIn;  // territory, 0 for the treasury
  };
  const Case cases[] = {
      {"credits, no home territory", 8, -1, CREDITS, 0},
      {"iron to the home territory", 0, 3, IRON, 3},
      {"iron, home outside the planet: the first own territory", 0, 500, IRON, 2},
      {"iron, no home territory", 0, -1, IRON, 2},
      {"iron, home taken by seat 1: the first own territory, never the conqueror", 0, 4, IRON, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFrontEnd fe;
    World({Land(-1), Land(0), Land(0), Land(1)});
    ClearBuildingRecords();
    PlaceShrineWithTask(1, c.taskIndex);
    player[0].homeTerritory = static_cast<int16_t>(c.home);
    SetCredits(0, 100);
    const GeneratorState g = SaveGenerator();
    // The amount is foretold by making the same draw from the same state and then restoring the
    // generator. This holds while the amount is the first draw FindTreasure makes and the bounds
    // here match its own.
    const int amount = MyRandom(c.material == CREDITS ? 1000 : 400);
    RestoreGenerator(g);
    ASSERT_EQ(FindTreasure(T(1), 0), 1);
    if (c.storedIn == 0) {
      EXPECT_EQ(Credits(0), 100 + amount);
    } else {
      EXPECT_EQ(Stock(c.storedIn, c.material), amount);
    }
    EXPECT_EQ(Stock(4, c.material), 0) << "another seat's territory gains nothing";
    EXPECT_EQ(territory[1].flags & TER_FLAG_TREASURE, 0);
    ASSERT_EQ(fe.events.size(), 1u);
    EXPECT_EQ(fe.events[0].event, E_TREASURE);
    EXPECT_EQ(fe.events[0].b, amount);
  }
  World({Land(-1), Land(0)});
  ClearBuildingRecords();
  EXPECT_EQ(FindTreasure(T(1), 0), 0) << "no shrine, no treasure";
}

// Seeds the generator so that the artifact draw gives k (1..6).
void SeedArtifactDraw(int k) {
  // k has to lie in 1 to 6: the loop ends when a seed gives k and in no other way.
  for (uint32_t seed = 1;; ++seed) {
    MySrand(seed);
    if (MyRandom(6) + 1 == k) {
      // The trial draw moved the generator on, so it is seeded again to let FindArtifact make that
      // same draw.
      MySrand(seed);
      return;
    }
  }
}

void Knows(int seat, int first, int last) {
  // The bit is added to whoKnows, so what other seats know is kept; both ends of the range are
  // included.
  for (int t = first; t <= last; ++t) technology[t].whoKnows |= static_cast<int16_t>(1 << seat);
}

// With 1 to 4 known, the unknown ones start 5, 6, 7, so a draw of 3 gives 7. With 1 to 44 known,
// the fourth unknown would be 48, which is past the end of the table, and nothing is found.
TEST(Discoveries, AnArtifactIsTheKthUnknownTechnologyOrOneWithinTwoLevelsBeforeIt) {
  struct Case {
    const char* what;
    int knownUpTo;  // seat 0 knows technologies 1 to this
    int k;
    int found;      // 0 for none
  };
  const Case cases[] = {
      {"the third unknown", 4, 3, 7},
      // Known up to level 5 (technology 41): 47 is level 8, so the walk goes back to 46 (7).
      {"too far ahead, back within two levels", 41, 6, 46},
      {"fewer unknown than the draw", 44, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFrontEnd fe;
    World({Land(0), Land(1), Land(2)});
    ClearBuildingRecords();
    for (TECH& t : technology) t.whoKnows = 0;
    Knows(0, 1, c.knownUpTo);
    Pact(0, 2, ALLIANCE_TECHNOLOGY);
    territory[1].flags |= TER_FLAG_TREASURE;
    SeedArtifactDraw(c.k);
    EXPECT_EQ(FindArtifact(T(1), 0), c.found != 0 ? 1 : 0);
    for (int tech = c.knownUpTo + 1; tech < TOTAL_TECHNOLOGIES; ++tech) {
      // Bits 1, 2 and 4 stand for seats 0, 1 and 2. Seat 2 learns the find through its technology
      // pact, while seat 1 must gain nothing.
      EXPECT_EQ((technology[tech].whoKnows & 1) != 0, tech == c.found) << tech;
      EXPECT_EQ((technology[tech].whoKnows & 4) != 0, tech == c.found) << "the partner";
      EXPECT_EQ(technology[tech].whoKnows & 2, 0) << "no pact, nothing learnt";
    }
    // A search that finds nothing leaves the flag in place, so the territory keeps its treasure.
    EXPECT_EQ(territory[1].flags & TER_FLAG_TREASURE, c.found != 0 ? 0 : TER_FLAG_TREASURE);
  }
}

}  // namespace visibility_test
