/*
 * Builds small planets directly in the global territory array and checks what the AI analysis
 * derives from them: continents, regions, presences, landing scores and debug dumps. BuildPlanet
 * lays out the land, SetContinents numbers the connected areas, InitContinents fills the records,
 * and the later passes read both, so that order matters in the tests that use them. Continents,
 * regions and players are globals shared by the tests, and BuildPlanet clears only the
 * territories; a test must set up whatever else it relies on. The expected values are worked out
 * by hand, mostly from one ten-territory islands planet.
 */
#include "ai/continents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ai/world_analysis.h"
#include "engine/game/debug_aids.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "support/analysis_fixture.h"

namespace continents_test {

// Written to baseTerrain as they stand; the region test also uses them as indexes into tType.
constexpr int kSea = 0;
constexpr int kPlains = 1;
constexpr int kForest = 2;
constexpr int kSwamp = 3;
constexpr int kMountains = 4;
constexpr int kWaste = 5;

// Adds b to a's connections only; a border open both ways takes a second call with the arguments
// swapped.
void Link(int a, int b) {
  AddConnection(territory[a], b);
}

// With real = false the territory gets no tiles and the not-real flag, but it can still have
// connections and an owner.
struct Spec {
  int terrain;
  bool real = true;
};

// Territories 1..n of the given terrains, unowned, joined both ways along edges.
void BuildPlanet(const std::vector<Spec>& specs, const std::vector<std::pair<int, int>>& edges) {
  std::memset(territory, 0, sizeof territory);
  // Record 0 is no territory: specs[0] becomes territory 1, so edges and expected values count
  // from 1.
  territory[0].flags = TER_FLAG_NOT_REAL;
  world.numTerritories = static_cast<int16_t>(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    tagTer& t = territory[i + 1];
    t.tNum = static_cast<int16_t>(i + 1);
    // The memset left owner 0, which is a real seat, so unowned land has to be marked explicitly.
    t.owner = OWNER_NONE;
    t.baseTerrain = static_cast<int8_t>(specs[i].terrain);
    t.numTiles = specs[i].real ? 4 : 0;
    if (!specs[i].real) t.flags = TER_FLAG_NOT_REAL;
  }
  for (const auto& [a, b] : edges) {
    Link(a, b);
    Link(b, a);
  }
}

// Entry 0 of the result is territory 1. The byte is read as unsigned so that it compares with
// CONTINENT_NONE without sign extension.
std::vector<int> ContinentNumbers() {
  std::vector<int> out;
  for (int t = 1; t <= world.numTerritories; ++t) out.push_back(static_cast<uint8_t>(territory[t].continent));
  return out;
}

// Builds a continent set: Bits({0, 2, 4}) is 1 + 4 + 16 = 21. Entries must be 0 to 31, since a
// wider shift of a 32-bit value is undefined.
uint32_t Bits(std::initializer_list<int> list) {
  uint32_t b = 0;
  for (int i : list) b |= 1u << i;
  return b;
}

// Two land masses around one sea and a lake inside the second:
//   land 1-2 | sea 3-4 | land 5-6-7 around lake 8; territory 9 owns no tiles; island 10 in sea 4.
std::vector<Spec> IslandsSpecs() {
  return {{kPlains}, {kForest}, {kSea},  {kSea},        {kSwamp},
          {kMountains}, {kWaste}, {kSea}, {kPlains, false}, {kPlains}};
}
// The edge 4-5 is the only link from the sea to the second land, and the lake 8 touches 6 and 7
// but not 5. The edge 9-2 joins the not-real territory to real land, so the tests can show that it
// is left out although it is connected.
std::vector<std::pair<int, int>> IslandsEdges() {
  return {{1, 2}, {2, 3}, {1, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {6, 8}, {7, 8}, {4, 10}, {9, 2}};
}

TEST(Continents, AreasAreNumberedByTheirLowestTerritory) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  territory[3].owner = 2;  // ownership does not split an area
  const int count = SetContinents();
  EXPECT_EQ(count, 5);
  // Scanning upwards, 1 opens continent 0, 3 opens 1, 5 opens 2, 8 opens 3 and 10 opens 4.
  // Territory 9 uses up no number, so the count is 5 and 10 directly follows the lake.
  EXPECT_EQ(ContinentNumbers(), (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 3, CONTINENT_NONE, 4}));

  // Territory 9 with tiles of its own but still marked as no real territory: beside land 2, yet
  // on no continent and in no count.
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  territory[9].numTiles = 4;
  // Guards the premise: with tiles present, the flag alone has to keep the territory out.
  ASSERT_NE(territory[9].flags & TER_FLAG_NOT_REAL, 0);
  SetContinents();
  InitContinents();
  EXPECT_EQ(static_cast<uint8_t>(territory[9].continent), CONTINENT_NONE);
  GetContinentLandingStats();
  // Territories 1 and 2; a count of 3 would mean that 9 had been added.
  EXPECT_EQ(continent[0].nTer, 2);
}

TEST(Continents, AreasBeyondTheTableKeepNoContinent) {
  // Forty islands without neighbours: more areas than continent records.
  BuildPlanet(std::vector<Spec>(40, Spec{kPlains}), {});
  const int count = SetContinents();
  EXPECT_EQ(count, MAX_CONTINENTS);
  for (int t = 1; t <= 40; ++t) {
    SCOPED_TRACE(t);
    // Without edges each island is an area of its own, so territory t gets number t - 1 until the
    // records run out.
    const int expected = t <= MAX_CONTINENTS ? t - 1 : CONTINENT_NONE;
    EXPECT_EQ(static_cast<uint8_t>(territory[t].continent), expected);
  }
  InitContinents();  // tolerates territories without a continent
  // The last record must be filled like the others; cType 1 is land and 0 is sea.
  EXPECT_EQ(continent[MAX_CONTINENTS - 1].cType, 1);
}

TEST(Continents, RecordsHoldKindTerrainsAndNeighbours) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  numContinents = SetContinents();
  InitContinents();
  // Continents: 0 land {1,2}, 1 sea {3,4}, 2 land {5,6,7}, 3 lake {8}, 4 island {10}.
  struct Expect {
    int c;
    int cType;
    int terrainTypes;
    uint32_t adjacent;
    uint32_t adjacentLand;
  };
  const std::vector<Expect> expected = {
      {0, 1, 8 | 4, Bits({1}), Bits({2, 4})},
      {1, 0, 0, Bits({0, 2, 4}), 0},
      {2, 1, 1 | 2 | 22, Bits({1, 3}), Bits({0, 4})},
      {3, 0, 0, Bits({2}), 0},
      {4, 1, 8, Bits({1}), Bits({0, 2})},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.c);
    const AI_CONTINENT rec = continent[e.c];
    EXPECT_EQ(rec.cType, e.cType);
    EXPECT_EQ(rec.terrainTypes, e.terrainTypes);
    EXPECT_EQ(static_cast<uint32_t>(rec.adjacentContinents), e.adjacent);
    EXPECT_EQ(static_cast<uint32_t>(rec.adjacentLandContinents), e.adjacentLand);
  }
  // A territory's own sets: land 2 touches sea 1 and, across it, continents 0, 2 and 4.
  EXPECT_EQ(static_cast<uint32_t>(territory[2].adjacentContinents), Bits({1}));
  // Unlike the continent's record, a territory's set includes its own continent: 0 is in here but
  // not in record 0.
  EXPECT_EQ(static_cast<uint32_t>(territory[2].adjacentLandContinents), Bits({0, 2, 4}));
  // Land 5 touches only its own continent's land and the sea; 6 also the lake.
  EXPECT_EQ(static_cast<uint32_t>(territory[6].adjacentContinents), Bits({3}));
  // The lake borders continent 2 only, so looking across it from 6 leads back to 6's own
  // continent.
  EXPECT_EQ(static_cast<uint32_t>(territory[6].adjacentLandContinents), Bits({2}));
  // Sea territories get no land-continent set.
  EXPECT_EQ(static_cast<uint32_t>(territory[3].adjacentLandContinents), 0u);
  // The not-real record stays out of everything.
  EXPECT_EQ(static_cast<uint32_t>(territory[9].adjacentContinents), 0u);
}

TEST(Continents, ReloadRebuildsTheSameRecords) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  SetContinents();
  InitContinents();
  std::vector<AI_CONTINENT> first(continent, continent + MAX_CONTINENTS);
  const int32_t t6 = territory[6].adjacentLandContinents;
  // Runs on records that are already filled, so anything added to old values instead of being
  // rebuilt would differ from the first pass.
  InitContinents();
  // A byte comparison of the whole table, which also covers the records past the five continents
  // in use.
  EXPECT_EQ(std::memcmp(first.data(), continent, sizeof continent), 0);
  const int32_t again = territory[6].adjacentLandContinents;
  EXPECT_EQ(again, t6);
}

TEST(Continents, ShrineKnowledgeAndSpyCountersStartOver) {
  BuildPlanet({{kSea}, {kSea}, {kPlains}, {kWaste}, {kMountains}}, {});
  territory[2].isSeaShelf = 1;
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    // memset writes bytes, so each 32-bit spy counter starts as 0x07070707 and each shrine entry
    // as 0x01010101. Neither is an expected result, so an entry that the reset skips shows up.
    std::memset(territory[t].spiesPresent, 7, sizeof territory[t].spiesPresent);
    std::memset(territory[t].shrinePresent, 1, sizeof territory[t].shrinePresent);
  }
  ResetSpecialAIFields();
  // Indexed by territory: 0 for open sea and waste, -1 for the sea shelf, plains and mountains.
  const int expected[] = {0, 0, -1, -1, 0, -1};  // record 0 counts as open sea
  for (int t = 0; t <= 5; ++t) {
    SCOPED_TRACE(t);
    int32_t shrines[NUM_SEATS];
    std::memcpy(shrines, territory[t].shrinePresent, sizeof shrines);
    for (int p = 0; p < NUM_SEATS; ++p) EXPECT_EQ(shrines[p], expected[t]);
  }
  // Spy counters must be zero in every record, not just in the five territories of this planet.
  for (const tagTer& t : territory) {
    int32_t spies[NUM_SEATS][NUM_SEATS];
    std::memcpy(spies, t.spiesPresent, sizeof spies);
    for (const auto& row : spies) {
      for (int32_t v : row) EXPECT_EQ(v, 0);
    }
  }
}

// --- regions -------------------------------------------------------------------------------------

int RegionOf(int t) { return static_cast<uint8_t>(territory[t].ai.rNum); }

// Combines the flags of all records, so a mark left on a single territory is enough to fail a
// check.
int32_t AllFlags() {
  int32_t all = 0;
  for (const tagTer& t : territory) all |= t.flags;
  return all;
}

// The islands with owners: 1 seat 0, 2 unowned, 5-6 seat 1, 7 seat 3 (touching 5 and 6),
// 10 seat 2, the not-real 9 seat 0.
void OwnedIslands() {
  // The extra edge 5-7 makes 7 touch both territories of seat 1. Only the continents are set up
  // here; callers still have to run SetTerritoryRegions and then AnalyzeRegions, since the second
  // works on the numbers given by the first.
  auto edges = IslandsEdges();
  edges.emplace_back(5, 7);
  BuildPlanet(IslandsSpecs(), edges);
  const std::pair<int, int> owners[] = {{1, 0}, {5, 1}, {6, 1}, {7, 3}, {10, 2}, {9, 0}};
  for (const auto& [t, o] : owners) territory[t].owner = static_cast<int8_t>(o);
  // The two populations add up to the 150 expected for region 1.
  territory[5].population = 100;
  territory[6].population = 50;
  SetContinents();
  InitContinents();
}

TEST(Regions, OwnersConnectedLandFormsRegionsWithTheirBorders) {
  OwnedIslands();
  SetTerritoryRegions(0);
  EXPECT_EQ(AllFlags() & (0x2000 << 0), 0) << "reach marks left behind";
  constexpr int kNone = REGION_NONE;
  // Continent 2 splits by owner: 5 and 6 form region 1, 7 forms region 2. Sea, the lake and
  // unowned land get no region, and neither does 9, although it has an owner.
  const std::vector<int> expected = {0, kNone, kNone, kNone, 1, 1, 2, kNone, kNone, 3};
  std::vector<int> got;
  for (int t = 1; t <= 10; ++t) got.push_back(RegionOf(t));
  EXPECT_EQ(got, expected);

  AnalyzeRegions(0);
  // neuBorder counts unowned land territories beside the region and eBorder those of other owners,
  // each territory once; whoEBorder has one bit per such owner. Region 2 is territory 7, which
  // touches 5 and 6 of seat 1: eBorder 2, whoEBorder 1 << 1. neighbours is the union of the
  // members' connections, so region 1 lists its own 5 and 6, which touch each other. The last row
  // is a record past the regions in use: owner and cNum are -1, but rNum is still its index.
  struct Expect {
    int r, cNum, owner, nTer, population, neuBorder, eBorder, whoEBorder;
    std::vector<int> neighbours;
  };
  const std::vector<Expect> table = {
      {0, 0, 0, 1, 0, 1, 0, 0, {2, 3}},             // unowned land 2 borders it; sea 3 does not count
      {1, 2, 1, 2, 150, 0, 1, 1 << 3, {4, 5, 6, 7, 8}},  // 7 counts once though it touches both
      {2, 2, 3, 1, 0, 0, 2, 1 << 1, {5, 6, 8}},
      {3, 4, 2, 1, 0, 0, 0, 0, {4}},
      {4, -1, -1, 0, 0, 0, 0, 0, {}},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(e.r);
    const AI_REGION& reg = region[e.r];
    EXPECT_EQ(reg.rNum, e.r);
    EXPECT_EQ(reg.cNum, e.cNum);
    EXPECT_EQ(reg.owner, e.owner);
    EXPECT_EQ(reg.nTer, e.nTer);
    EXPECT_EQ(reg.population, e.population);
    EXPECT_EQ(reg.neuBorder, e.neuBorder);
    EXPECT_EQ(reg.eBorder, e.eBorder);
    EXPECT_EQ(reg.whoEBorder, e.whoEBorder);
    std::vector<int> neighbours;
    for (int u = 0; u < NUM_TERRITORY_RECORDS; ++u) {
      // connections packs 16 territories into a word: territory 20 is bit 4 of word 1.
      if ((reg.connections[u / 16] >> (u % 16)) & 1) neighbours.push_back(u);
    }
    EXPECT_EQ(neighbours, e.neighbours);
  }
  EXPECT_EQ(region[1].tType[kSwamp], 1);
  EXPECT_EQ(region[1].tType[kMountains], 1);
  EXPECT_EQ(AllFlags() & (0x2000 << 0), 0) << "reach marks left behind";
}

TEST(Regions, SeatsOwnTerritoryIsNoEnemyBorder) {
  OwnedIslands();
  SetTerritoryRegions(1);
  AnalyzeRegions(1);  // seen by seat 1, its own region {5, 6} no longer counts against region 2
  // Seen by seat 0 in the test above, the same border counted 2.
  EXPECT_EQ(region[2].eBorder, 0);
  EXPECT_EQ(region[1].eBorder, 1);
}

TEST(Regions, PopulationHoldsAtTheSixteenBitLimit) {
  BuildPlanet({{kPlains}, {kForest}, {kPlains}}, {{1, 2}, {2, 3}});
  for (int t = 1; t <= 3; ++t) {
    territory[t].owner = 0;
    // Three times 20000 is 60000, past the 32767 a signed 16-bit field can hold; wrapped round it
    // would read -5536, so the sum has to stop at the limit.
    territory[t].population = 20000;
  }
  SetTerritoryRegions(0);
  AnalyzeRegions(0);
  EXPECT_EQ(region[0].nTer, 3);
  EXPECT_EQ(region[0].population, INT16_MAX);
}

TEST(Regions, PastThirtyTwoRegionsTerritoriesKeepNone) {
  BuildPlanet(std::vector<Spec>(40, Spec{kPlains}), {});
  // One owner for all forty, but no edges, so each territory still makes a region of its own.
  for (int t = 1; t <= 40; ++t) territory[t].owner = 4;
  SetTerritoryRegions(4);
  for (int t = 1; t <= 40; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(RegionOf(t), t <= MAX_REGIONS ? t - 1 : REGION_NONE);
  }
}

// --- presences -----------------------------------------------------------------------------------

// Continents of the islands: 0 land {1,2}, 1 sea {3,4}, 2 land {5,6,7}, 3 lake {8}, 4 island {10}.
TEST(Presences, FirstHoldingRuleWins) {
  constexpr int kSeat = 2;
  constexpr int kViewer = 0;
  // setup runs after InitContinents and before CalcContinentPresences, so it can write strengths,
  // counts and owners directly, without units or buildings.
  struct Case {
    const char* what;
    int c;
    std::function<void()> setup;
    int expected;
  };
  const std::vector<Case> cases = {
      {"nothing", 2, [] {}, NO_PRESENCE},
      {"city center", 2,
       [] {
         // Building counts lie seat by seat, at seat * NUM_BUILDING_CLASSES + class. The entry for
         // 17 alone gives SETTLED_CONTINENT in the next case, so setting both shows that the city
         // rule is tried first.
         PACKED_SET(continent[2].nBuildings, kSeat * NUM_BUILDING_CLASSES + 9, int16_t{1});
         PACKED_SET(continent[2].nBuildings, kSeat * NUM_BUILDING_CLASSES + 17, int16_t{1});
       },
       HAVE_CITY},
      {"housing", 2, [] { PACKED_SET(continent[2].nBuildings, kSeat * NUM_BUILDING_CLASSES + 17, int16_t{1}); },
       SETTLED_CONTINENT},
      {"army on it", 2,
       [] {
         // Strength on the land and on the sea beside it: the land rule must win over HAVE_SHIP.
         PACKED_SET(continent[2].totalStr, kSeat, 5);
         PACKED_SET(continent[1].groundStr, kSeat, 5);
       },
       ON_CONTINENT},
      {"ship on the adjacent sea", 2, [] { PACKED_SET(continent[1].groundStr, kSeat, 5); }, HAVE_SHIP},
      {"ship on a sea not next to it", 3, [] { PACKED_SET(continent[1].groundStr, kSeat, 5); }, NO_PRESENCE},
      {"another seat's army", 2, [] { PACKED_SET(continent[2].totalStr, kSeat + 1, 5); }, NO_PRESENCE},
      {"coastal territory across the sea", 2,
       [] {
         // Territory 1 touches sea 3, whose continent also borders continent 2. The whoSees entry
         // is needed too: the same ownership without it gives NO_PRESENCE further down.
         territory[1].owner = kSeat;
         territory[1].whoSees[kViewer] = 1;
       },
       HAVE_PORT_TER},
      {"port across the sea", 2,
       [] {
         // Territory 1 alone would give HAVE_PORT_TER, and it comes before 2; the port in 2 must
         // still decide the result.
         territory[1].owner = kSeat;
         territory[1].whoSees[kViewer] = 1;
         territory[2].owner = kSeat;
         territory[2].whoSees[kViewer] = 1;
         PACKED_SET(territory[2].ai.nBuildings, 7, int16_t{1});
       },
       HAVE_PORT},
      {"territory the viewer never saw", 2, [] { territory[1].owner = kSeat; }, NO_PRESENCE},
      {"inland territory one sea away", 0,
       [] {
         // Territory 6 touches only land and the lake, so it is no coastal territory towards
         // continent 0. What counts is that its continent lies across the sea from there.
         territory[6].owner = kSeat;
         territory[6].whoSees[kViewer] = 1;
       },
       ON_ADJACENT_LAND},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BuildPlanet(IslandsSpecs(), IslandsEdges());
    SetContinents();
    // Also clears what the previous case wrote: the strength on sea 1 from the ship cases would
    // otherwise turn the later NO_PRESENCE cases into HAVE_SHIP.
    InitContinents();
    k.setup();
    CalcContinentPresences(kViewer);
    const int32_t stored = PACKED_GET(continent[k.c].presence, kSeat);
    EXPECT_EQ(stored, k.expected) << presenceString[stored];
  }
}

// The analysis' own strengths decide the army rules: seat 1 (no land across the sea) has a unit
// on seat 2's land, or only a ship on the sea beside it.
TEST(Presences, ArmiesOnAContinentOrOnlyOnTheSeaBesideIt) {
  for (const bool landed : {true, false}) {
    SCOPED_TRACE(landed ? "unit on the land" : "ship on the sea");
    InitArmyArray();
    BuildAnalysisWorld();
    InitContinents();
    if (landed) {
      PlaceAnalysisUnit(5, kAnalysisEnemy, INFANTRY1);
    } else {
      PlaceAnalysisUnit(kAnalysisSea, kAnalysisEnemy, DESTROYER);
    }
    AnalyzeWorld(kAnalysisSeat);
    const int32_t across = PACKED_GET(continent[2].presence, kAnalysisEnemy);
    const int32_t island = PACKED_GET(continent[3].presence, kAnalysisEnemy);
    EXPECT_EQ(across, landed ? ON_CONTINENT : HAVE_SHIP) << presenceString[across];
    EXPECT_EQ(island, NO_PRESENCE) << "the island touches no sea: " << presenceString[island];
  }
}

// --- opponent strengths --------------------------------------------------------------------------

TEST(Presences, OpponentStrengthsSkipOwnUnplayedAndVictoryPartners) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  std::memset(player, 0, sizeof player);
  numPlayers = NUM_SEATS;
  allowAlliances = 1;
  for (int p = 0; p < 4; ++p) player[p].controller = CONTROLLER_FIRST_COMPUTER;
  player[4].controller = static_cast<int8_t>(CONTROLLER_UNASSIGNED);
  // Seat: ground, total on continent 0.
  const int32_t strengths[][2] = {{900, 900}, {40, 70}, {60, 60}, {500, 800}, {1000, 1000}};
  for (int p = 0; p < 5; ++p) {
    PACKED_SET(continent[0].groundStr, p, strengths[p][0]);
    PACKED_SET(continent[0].totalStr, p, strengths[p][1]);
  }
  PACKED_SET(continent[5].totalStr, 0, 100);  // only the analysing seat: no opponent
  PACKED_SET(player[0].alliance, 3, int32_t{ALLIANCE_VICTORY});
  continent[7].eTotalStr = 33;  // stale value from an earlier analysis
  SetContinentEnemyStrengths(0);
  const int32_t ground0 = continent[0].eGroundStr;
  const int32_t total0 = continent[0].eTotalStr;
  const int32_t total5 = continent[5].eTotalStr;
  const int32_t total7 = continent[7].eTotalStr;
  EXPECT_EQ(ground0, 60);
  EXPECT_EQ(total0, 70);
  EXPECT_EQ(total5, 0);
  EXPECT_EQ(total7, 0);
  // Players and the alliance switch outlive the test, so they are cleared for the tests that
  // follow.
  std::memset(player, 0, sizeof player);
  allowAlliances = 0;
}

// --- landing statistics ---------------------------------------------------------------------------

TEST(Landing, ScoresFavourEmptyVariedLandAndTiesGoLow) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  SetContinents();
  InitContinents();
  // Land {5,6,7}: 3 territories, terrains 1|2|22 = 23 -> 26; land {1,2}: 2 + 12; island 10: 1 + 8.
  EXPECT_EQ(GetContinentLandingStats(), 2);
  EXPECT_EQ(continent[2].score, 26);
  EXPECT_EQ(continent[0].score, 14);
  EXPECT_EQ(continent[4].score, 9);
  // Sea is scored as well: two territories and nothing for terrain.
  EXPECT_EQ(continent[1].score, 2);
  // Owned territories, any owner, count against a continent.
  territory[5].owner = 0;
  territory[6].owner = 3;
  territory[7].owner = 3;
  // The division is in integers, so 3 / 4 adds 0 and only the terrain part 23 is left, still ahead
  // of the 14 of continent 0.
  EXPECT_EQ(GetContinentLandingStats(), 2);  // 3 / 4 + 23
  EXPECT_EQ(continent[2].eTer, 3);
  EXPECT_EQ(continent[2].nTer, 3);
  EXPECT_EQ(continent[2].score, 23);

  // Two equal islands across a strait: the lower-numbered continent.
  BuildPlanet({{kPlains}, {kSea}, {kPlains}}, {{1, 2}, {2, 3}});
  SetContinents();
  InitContinents();
  EXPECT_EQ(continent[0].score, continent[2].score);
  EXPECT_EQ(GetContinentLandingStats(), 0);
  // One territory plus 8 for plains, on either island.
  EXPECT_EQ(continent[0].score, 9);

  // Nothing to land on.
  BuildPlanet({}, {});
  SetContinents();
  InitContinents();
  // 0 is also a valid continent number, so the result alone does not tell an empty planet from a
  // choice of continent 0.
  EXPECT_EQ(GetContinentLandingStats(), 0);
}

TEST(Landing, AdjacentLandCountsLandNeighboursOnly) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  // Pairs of territory and expected count. 2 touches land 1, sea 3 and the not-real 9, and only 1
  // counts, although 9 has plains as its terrain. The count works from sea as well: 4 touches 3, 5
  // and 10, which gives 2.
  const std::pair<int, int> cases[] = {{6, 2}, {4, 2}, {3, 2}, {2, 1}, {10, 0}, {8, 2}};
  for (const auto& [t, n] : cases) {
    SCOPED_TRACE(t);
    EXPECT_EQ(NumAdjacentLand(&territory[t]), n);
  }
  EXPECT_EQ(NumAdjacentLand(nullptr), 0);
}

// --- debug views ---------------------------------------------------------------------------------

std::string captured;
// Appends, since one view can send several texts; tests clear the buffer between views.
void Capture(const char* text) { captured += text; }

// Redirects debug output for one scope, starting with an empty buffer. The destructor puts the
// former receiver back, even when a failed ASSERT leaves the test early.
struct DebugCapture {
  DebugReceiver old;
  DebugCapture() : old(SetDebugReceiver(Capture)) { captured.clear(); }
  ~DebugCapture() { SetDebugReceiver(old); }
};

// Entry 0 is territory 1, as in ContinentNumbers.
std::vector<int> DebugNumbers(int last) {
  std::vector<int> out;
  for (int t = 1; t <= last; ++t) out.push_back(territory[t].debug);
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DebugViews, RegionsShrinesAndConnectionsMarkTheMap) {
  OwnedIslands();
  SetTerritoryRegions(0);
  AnalyzeRegions(0);
  DebugCapture capture;
  DebugRegions();
  // The mark is the region number plus one, which keeps 0 free for territories without a region.
  EXPECT_EQ(DebugNumbers(10), (std::vector<int>{1, 0, 0, 0, 2, 2, 3, 0, 0, 4}));
  EXPECT_EQ(Count(captured, "Debug Region\n\nrNum\t= "), 4u);

  // The shrine mark is the entry plus one: 1 shows as 2, -1 as 0, and the untouched 0 of territory
  // 1 as 1.
  PACKED_SET(territory[5].shrinePresent, 3, 1);
  PACKED_SET(territory[6].shrinePresent, 3, -1);
  DebugShrines(3);
  EXPECT_EQ(territory[5].debug, 2);
  EXPECT_EQ(territory[6].debug, 0);
  EXPECT_EQ(territory[1].debug, 1);

  PACKED_SET(territory[4].spiesPresent[3], 1, 7);
  DebugSpies(3);
  EXPECT_EQ(territory[4].debug, 7);
  // It was 2 after the shrine view, so a view replaces the old marks instead of adding to them.
  EXPECT_EQ(territory[5].debug, 0);

  captured.clear();
  ShowConnectionsDebug(2);  // land 2 on continent 0, across sea 1 from continents 2 and 4
  size_t last = 0;
  for (const char* title : {"Continents Adjacent to this continent", "Adjacent Land Continents to this continent",
                            "Continents reachable by sea from this territory",
                            "Territories that can reach this continent by sea.",
                            "Teritories that can reach this territory by sea."}) {
    const size_t at = captured.find(title);
    // Has to come before the order check, because npos is the largest size_t and would pass it.
    ASSERT_NE(at, std::string::npos) << title;
    EXPECT_GE(at, last) << title;
    last = at;
  }
  // The last view: land across the sea from territory 2 (5 and island 10; 6 and 7 touch no sea
  // shared with it except through the lake).
  EXPECT_EQ(DebugNumbers(10), (std::vector<int>{0, 0, 0, 0, 2, 0, 0, 0, 0, 2}));
}

TEST(DebugViews, ContinentDumpNamesPresences) {
  BuildPlanet(IslandsSpecs(), IslandsEdges());
  SetContinents();
  InitContinents();
  PACKED_SET(continent[2].totalStr, 4, 12);
  CalcContinentPresences(0);
  DebugCapture capture;
  // The argument is a territory, not a continent: 6 lies on continent 2, where seat 4 has its
  // strength.
  DebugActiveContinent(6);
  EXPECT_NE(captured.find("Debug Continent 2"), std::string::npos);
  EXPECT_NE(captured.find("Player 4: ON_CONTINENT"), std::string::npos);
  EXPECT_NE(captured.find("Player 0: NO_PRESENCE"), std::string::npos);
  captured.clear();
  DebugActiveContinent(9);  // not on any continent
  EXPECT_TRUE(captured.empty());
}

TEST(DebugViews, ContinentsViewAnalysesTheSeatFirst) {
  OwnedIslands();
  std::memset(player, 0, sizeof player);
  // Without a fresh analysis, every territory would be taken as part of region 0.
  for (int t = 1; t <= 10; ++t) territory[t].ai.rNum = 0;  // stale: every territory in region 0
  DebugCapture capture;
  DebugContinents(0, 2);
  // The analysis numbered the regions afresh before they were dumped: four of them.
  EXPECT_EQ(Count(captured, "Debug Region\n\nrNum\t= "), 4u);
  EXPECT_EQ(RegionOf(2), REGION_NONE);
  EXPECT_EQ(RegionOf(10), 3);
  const size_t regions = captured.find("Debug Region");
  const size_t connections = captured.find("Continents Adjacent to this continent");
  ASSERT_NE(connections, std::string::npos);
  EXPECT_LT(regions, connections) << "regions first, then the connection views";
  // The map keeps the marks of the last connection view of territory 2.
  EXPECT_EQ(DebugNumbers(10), (std::vector<int>{0, 0, 0, 0, 2, 0, 0, 0, 0, 2}));

  captured.clear();
  // One past the last seat.
  DebugContinents(NUM_SEATS, 2);
  EXPECT_TRUE(captured.empty()) << "no seat, no view";
}

}  // namespace continents_test
