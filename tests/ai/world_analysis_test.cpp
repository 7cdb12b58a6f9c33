#include "ai/army_moves.h"
#include "ai/world_analysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/game/debug_aids.h"
#include "engine/game/victory.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "ai/ai_services.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/analysis_fixture.h"
#include "support/state_image.h"

namespace world_analysis_test {

class WorldAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildAnalysisWorld();
    UseFixtureRatings();
  }
  void TearDown() override { RestoreAnalysisRatings(); }
};

// A packed field's value, so that the test macros bind no reference to it.
int V(int value) { return value; }

int Spies(int t, int p, int q) { return PACKED_GET(territory[t].spiesPresent[p], q); }

// --- who sees which army where -------------------------------------------------------------------

TEST_F(WorldAnalysis, WhereSeeArmyFollowsOwnerSightSpyingAndDebugView) {
  // An enemy unit that has moved on from its start territory 3 into territory 2.
  tagArmy* a = PlaceAnalysisUnit(3, kAnalysisEnemy, INFANTRY1);
  ASSERT_NE(a, nullptr);
  a->curTerritory = TerRefFromNumber(2);

  struct Case {
    const char* what;
    int viewer;
    int sight;     // viewer's whoSees of the start territory
    bool spying;
    int debug;
    int expected;  // territory number, 0 for none
  };
  const Case cases[] = {
      {"owner sees it where it is", kAnalysisEnemy, 0, false, 0, 2},
      {"owner sees its spy too", kAnalysisEnemy, 0, true, 0, 2},
      {"computer sees it at its start", kAnalysisSeat, 0, false, 0, 3},
      {"computer never sees a spy", kAnalysisSeat, 3, true, 0, 0},
      {"human at sight 1 does not", kAnalysisAlly, 1, false, 0, 0},
      {"human at sight 2 does", kAnalysisAlly, 2, false, 0, 3},
      {"human never sees a spy by sight", kAnalysisAlly, 3, true, 0, 0},
  };
  player[kAnalysisAlly].controller = CONTROLLER_REMOTE_HUMAN;
  for (const Case& c : cases) {
    territory[3].whoSees[c.viewer] = static_cast<int8_t>(c.sight);
    a->mission = c.spying ? MISSION_SPY : 0;
    a->flags = static_cast<int16_t>(c.spying ? ARMY_FLAG_COVERT : 0);
    debugVar2 = c.debug;
    const tagTer* seen = WhereSeeArmy(a, c.viewer);
    EXPECT_EQ(seen == nullptr ? 0 : seen->tNum, c.expected) << c.what;
  }

  // The local human's debug view shows even a spy, and only to the local human.
  a->mission = MISSION_SPY;
  a->flags = ARMY_FLAG_COVERT;
  debugVar2 = 1;
  territory[3].whoSees[kAnalysisAlly] = 0;
  localHumanPlayer = kAnalysisAlly;
  const tagTer* local = WhereSeeArmy(a, kAnalysisAlly);
  EXPECT_EQ(local == nullptr ? 0 : local->tNum, 3);
  localHumanPlayer = kAnalysisEnemy;
  EXPECT_EQ(WhereSeeArmy(a, kAnalysisAlly), nullptr);
  debugVar2 = 0;

  tagArmy freeRecord{};
  EXPECT_EQ(WhereSeeArmy(&freeRecord, kAnalysisSeat), nullptr);
  EXPECT_EQ(WhereSeeArmy(nullptr, kAnalysisSeat), nullptr);
}

// --- strengths ------------------------------------------------------------------------------------

TEST_F(WorldAnalysis, ArmiesCountOnTheirSideAndWhereTheyReach) {
  tagArmy* enemy = PlaceAnalysisUnit(3, kAnalysisEnemy, INFANTRY1);
  tagArmy* ally = PlaceAnalysisUnit(5, kAnalysisAlly, INFANTRY1);
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(ally, nullptr);
  const int32_t flagsBefore = territory[2].flags;

  AnalyzeWorld(kAnalysisSeat);

  const int r = FixtureTypeRating(kAnalysisEnemy, INFANTRY1);
  const AI_TERRITORY at3 = territory[3].ai;
  // Beside the unit, the territory's militia defends it.
  EXPECT_EQ(V(at3.eGroundStr), r);
  EXPECT_GT(V(at3.eDefenseStr), 0);
  EXPECT_EQ(V(at3.eTotalStr), r + V(at3.eDefenseStr));
  EXPECT_EQ(V(at3.fTotalStr), 0);
  EXPECT_EQ(PACKED_GET(at3.eUnitsPresent, unitStats[INFANTRY1].unitClass), 1);
  // The ally's unit is friendly.
  const AI_TERRITORY at5 = territory[5].ai;
  EXPECT_EQ(V(at5.fTotalStr) - V(at5.fDefenseStr), FixtureTypeRating(kAnalysisAlly, INFANTRY1));
  EXPECT_EQ(V(at5.eTotalStr), 0);
  // The enemy reaches its neighbour this turn; the island is out of everyone's reach.
  EXPECT_EQ(V(territory[2].ai.eMaxTotalStr), r);
  EXPECT_EQ(V(territory[2].ai.eMaxGroundStr), r);
  EXPECT_EQ(V(territory[kAnalysisIsland].ai.eMaxTotalStr), 0);
  EXPECT_EQ(playerStr[kAnalysisEnemy], r + V(at3.eDefenseStr));
  EXPECT_EQ(PACKED_GET(continent[0].totalStr, kAnalysisEnemy), r);
  // The reach marks are gone again.
  EXPECT_EQ(V(territory[2].flags), flagsBefore);
}

// Units of a seat that search from the same place take over the reach of the one before: the
// strengths still count every unit where it reaches, and the reach costs the seat is left with
// are those of its last unit's search, as if every unit had searched.
TEST_F(WorldAnalysis, UnitsThatSearchAlikeCountEachWhereItReachesAndLeaveTheLastSearch) {
  // In pool order: from 3, from 5 (another place between), from 3 again twice.
  const int starts[] = {3, 5, 3, 3};
  for (int start : starts) ASSERT_NE(PlaceAnalysisUnit(start, kAnalysisEnemy, INFANTRY1), nullptr);
  ASSERT_NE(PlaceAnalysisUnit(3, kAnalysisAlly, INFANTRY1), nullptr);

  AnalyzeWorld(kAnalysisSeat);

  std::vector<int> left;
  std::vector<int> maxGround;
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    left.push_back(ReachCost(&territory[t], kAnalysisEnemy));
    maxGround.push_back(territory[t].ai.eMaxGroundStr);
  }
  // Every unit's own search, one after another.
  const int r = FixtureTypeRating(kAnalysisEnemy, INFANTRY1);
  const int32_t flag = 0x10000000;
  std::vector<int> want(NUM_TERRITORY_RECORDS, 0);
  for (int start : starts) {
    FlagReachableTerritories(&territory[start], unitStats[INFANTRY1].movePts,
                             StyleOf(INFANTRY1), kAnalysisEnemy, flag);
    for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
      if ((territory[t].flags & flag) != 0) want[t] += r;
      territory[t].flags &= ~flag;
    }
  }
  EXPECT_EQ(maxGround, want);
  EXPECT_EQ(want[2], 3 * r);  // the units at 3 reach their neighbour
  EXPECT_EQ(want[kAnalysisIsland], 0);
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    EXPECT_EQ(left[t], ReachCost(&territory[t], kAnalysisEnemy)) << t;
  }
}

TEST_F(WorldAnalysis, FortsRateAsTheirOwnUnits) {
  struct Case {
    int building;
    int unit;
  };
  const Case forts[] = {{FORTBLDG1, FORTUNIT1}, {FORTBLDG4, FORTUNIT4}, {FORTBLDG2, FORTUNIT2},
                        {FORTBLDG3, FORTUNIT3}, {SEA_FORT_BLDG, SEA_FORT_UNIT}};
  for (const Case& c : forts) EXPECT_EQ(FortUnitOfBuilding(c.building), c.unit) << c.building;
  EXPECT_EQ(FortUnitOfBuilding(FACTORY1), NO_UNIT);

  // A torpedo fort in the enemy's territory defends it as a sea fort, not as a submarine.
  tagBuilding* fort = PlaceAnalysisBuilding(3, SEA_FORT_BLDG, 8);
  ASSERT_NE(fort, nullptr);
  fort->buildingClass = CLASS_FORT;
  AnalyzeBuildingStrengths(kAnalysisSeat);
  EXPECT_EQ(V(territory[3].ai.eDefenseStr), FixtureTypeRating(kAnalysisEnemy, SEA_FORT_UNIT));
  EXPECT_EQ(V(territory[3].ai.eTotalStr), FixtureTypeRating(kAnalysisEnemy, SEA_FORT_UNIT));
  EXPECT_EQ(PACKED_GET(territory[3].ai.nBuildings, CLASS_FORT), 1);
}

TEST_F(WorldAnalysis, MinesCountOnlyWithTheAnalysingSeatsBit) {
  territory[3].isMined = 1 << kAnalysisEnemy;  // seat 0's bit clear
  territory[1].isMined = 1 << kAnalysisSeat;
  ClearStrengthVariables();
  AnalyzeTerritoryStrengths(kAnalysisSeat);
  EXPECT_EQ(V(territory[3].ai.eDefenseStr), 0);
  EXPECT_EQ(V(territory[1].ai.fDefenseStr), FixtureTypeRating(kAnalysisSeat, LAND_MINE));
  EXPECT_EQ(playerStr[kAnalysisSeat], FixtureTypeRating(kAnalysisSeat, LAND_MINE));

  // The same mines seen by the enemy: only its own bit counts.
  ClearStrengthVariables();
  AnalyzeTerritoryStrengths(kAnalysisEnemy);
  EXPECT_EQ(V(territory[3].ai.fDefenseStr), FixtureTypeRating(kAnalysisEnemy, LAND_MINE));
  EXPECT_EQ(V(territory[1].ai.eDefenseStr), 0);
}

TEST_F(WorldAnalysis, MilitiaDefendsPeopledLandWithoutAnActiveBunker) {
  int happy = 0;
  int sad = 0;
  GetHappySadPeople(&territory[3], &happy, &sad);
  ASSERT_GT(happy, 0);
  ClearStrengthVariables();
  AnalyzeMilitiaStrengths(kAnalysisSeat);
  EXPECT_EQ(V(territory[3].ai.eDefenseStr), FixtureTypeRating(kAnalysisEnemy, MILITIA) * happy);
  EXPECT_EQ(V(territory[kAnalysisIsland].ai.fDefenseStr), 0);  // nobody's
  EXPECT_EQ(V(territory[kAnalysisSea].ai.eDefenseStr), 0);

  tagBuilding* bunker = PlaceAnalysisBuilding(3, BUNKER, 8);
  ASSERT_NE(bunker, nullptr);
  ClearStrengthVariables();
  AnalyzeMilitiaStrengths(kAnalysisSeat);
  EXPECT_EQ(V(territory[3].ai.eDefenseStr), 0);
  EXPECT_EQ(playerStr[kAnalysisEnemy], 0);
}

TEST_F(WorldAnalysis, TerritoryCountsPerContinentBySide) {
  territory[kAnalysisIsland].whoSees[kAnalysisSeat] = 0;
  ClearStrengthVariables();
  AnalyzeTerritoryStrengths(kAnalysisSeat);
  EXPECT_EQ(V(continent[0].fTer), 2);
  EXPECT_EQ(V(continent[0].eTer), 1);
  EXPECT_EQ(V(continent[1].neuTer), 1);
  EXPECT_EQ(V(continent[2].eTer), 1);  // the ally's land counts as another player's
  EXPECT_EQ(V(continent[3].neuTer), 0);  // unseen
}

// --- values, distances, spies, shrines --------------------------------------------------------

TEST_F(WorldAnalysis, ThinlySpreadTerrainKindsRaiseTheValue) {
  SetFriendlyTerValues(kAnalysisSeat);
  // Two populated plains territories: three short of five, 750 each.
  EXPECT_EQ(V(territory[1].ai.fValue), 40 + 750);
  EXPECT_EQ(V(territory[2].ai.fValue), 30 + 750);
  // Others' territories are worth their people only.
  EXPECT_EQ(V(territory[3].ai.fValue), 20);

  // A building on a settlement tile adds its credit cost, and 200 more on a bonus tile.
  tagBuilding* b = PlaceAnalysisBuilding(1, FACTORY1, 14);
  ASSERT_NE(b, nullptr);
  territory[1].settlement[14].bonus = 1;
  SetFriendlyTerValues(kAnalysisSeat);
  EXPECT_EQ(V(territory[1].ai.fValue), 40 + buildingCostToBuild[FACTORY1][CREDITS] + 200 + 750);
}

TEST_F(WorldAnalysis, DistancesStayThreeWhereNoRouteLeads) {
  AnalyzeWorld(kAnalysisSeat);
  struct Case {
    int t;
    int toMe;
    int toEnemy;
  };
  // The ally's territory 5 is no origin: the enemy reaches it only across the sea (2), and the
  // island stays out of everyone's reach.
  const Case cases[] = {{1, 0, 3}, {2, 0, 1}, {3, 1, 0}, {5, 3, 2}, {kAnalysisIsland, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(V(territory[c.t].ai.distToMe), c.toMe) << c.t;
    EXPECT_EQ(V(territory[c.t].ai.distToEnemy), c.toEnemy) << c.t;
  }
}

TEST_F(WorldAnalysis, SpySightingsFadeOverTenAnalyses) {
  tagArmy* sub = PlaceAnalysisUnit(kAnalysisSea, kAnalysisEnemy, SUBMARINE);
  ASSERT_NE(sub, nullptr);
  AnalyzeWorld(kAnalysisSeat);
  EXPECT_EQ(Spies(kAnalysisSea, kAnalysisSeat, kAnalysisEnemy), 9);
  EXPECT_EQ(Spies(kAnalysisSea, kAnalysisEnemy, kAnalysisSeat), 0);  // only the analyst's row
  *sub = tagArmy{};
  for (int i = 2; i <= 10; ++i) AnalyzeWorld(kAnalysisSeat);
  EXPECT_EQ(Spies(kAnalysisSea, kAnalysisSeat, kAnalysisEnemy), 0);
  AnalyzeWorld(kAnalysisSeat);
  EXPECT_EQ(Spies(kAnalysisSea, kAnalysisSeat, kAnalysisEnemy), 0);
}

TEST_F(WorldAnalysis, ShrineKnowledgeFromDetectionSightAndSearch) {
  for (int t = 1; t <= world.numTerritories; ++t) PACKED_SET(territory[t].shrinePresent, kAnalysisSeat, -1);
  territory[2].shrineDetected = 1 << kAnalysisSeat;
  // A shrine in unowned land seen closely, and one seen from afar.
  PlaceAnalysisBuilding(kAnalysisIsland, SHRINE, 14);
  territory[kAnalysisIsland].whoSees[kAnalysisSeat] = 3;
  NoteShrines(kAnalysisSeat);
  EXPECT_EQ(PACKED_GET(territory[2].shrinePresent, kAnalysisSeat), 1);
  EXPECT_EQ(PACKED_GET(territory[kAnalysisIsland].shrinePresent, kAnalysisSeat), 1);
  // Owned land without a detected shrine is known to hold none.
  EXPECT_EQ(PACKED_GET(territory[3].shrinePresent, kAnalysisSeat), 0);
  // The sea stays unknown; another seat's knowledge is untouched.
  EXPECT_EQ(PACKED_GET(territory[kAnalysisSea].shrinePresent, kAnalysisSeat), -1);
  EXPECT_EQ(PACKED_GET(territory[2].shrinePresent, kAnalysisEnemy), 0);
}

// --- standing, uncalled helpers ----------------------------------------------------------------

TEST_F(WorldAnalysis, StandingFollowsTheVictoryCondition) {
  cities[1] = 4;
  territories[1] = 7;
  shrines[1] = 2;
  struct Case {
    int victory;
    int who;
    int expected;
  };
  const Case cases[] = {{MANIFEST_DESTINY, 1, 4}, {CONQUEST, 1, 7}, {ALTAR_STRIFE, 1, 2},
                        {ALLIANCE_VICTORY, 1, 0}, {CONQUEST, -1, 0}, {CONQUEST, 3, 0},
                        {CONQUEST, NUM_SEATS, 0}};
  for (const Case& c : cases) {
    gameVictoryType = static_cast<int8_t>(c.victory);
    EXPECT_EQ(PlayerStanding(c.who), c.expected) << c.victory << " " << c.who;
  }
  gameVictoryType = CONQUEST;
  player[1].controller = CONTROLLER_EMPTY;
  EXPECT_EQ(PlayerStanding(1), 0);
}

TEST_F(WorldAnalysis, NeighbourQueries) {
  EXPECT_EQ(TerritoryTouchesSettlement(kAnalysisSeat, &territory[3]), 1);
  EXPECT_EQ(TerritoryTouchesSettlement(kAnalysisSeat, &territory[kAnalysisSea]), 0);
  EXPECT_EQ(TerritoryTouchesEnemy(kAnalysisSeat, &territory[2]), kAnalysisEnemy);
  // Across the sea lies only the ally: an owner for the human query, no enemy.
  EXPECT_EQ(TerritoryTouchesEnemy(kAnalysisSeat, &territory[kAnalysisSea]), kAnalysisEnemy);
  EXPECT_EQ(TerritoryTouchesHuman(kAnalysisSeat, &territory[kAnalysisSea]), kAnalysisEnemy);
  territory[3].whoSees[kAnalysisSeat] = 0;
  EXPECT_EQ(TerritoryTouchesEnemy(kAnalysisSeat, &territory[kAnalysisSea]), -1);
  EXPECT_EQ(TerritoryTouchesHuman(kAnalysisSeat, &territory[kAnalysisSea]), kAnalysisAlly);
  EXPECT_EQ(TerritoryTouchesEnemy(kAnalysisSeat, nullptr), -1);
}

TEST_F(WorldAnalysis, MarkBordersAndCombatOdds) {
  territory[3].owner = OWNER_NONE;
  const int ring[] = {1, 2};
  EXPECT_EQ(MarkBorders(kAnalysisSeat, ring, 2), 1);
  EXPECT_EQ(V(territory[1].flags) & (TER_FLAG_BESIDE_UNOWNED | TER_FLAG_BESIDE_OTHERS), 0);
  EXPECT_NE(V(territory[2].flags) & TER_FLAG_BESIDE_UNOWNED, 0);
  EXPECT_NE(V(territory[2].flags) & TER_FLAG_BESIDE_OTHERS, 0);

  const int attackers[] = {INFANTRY1, INFANTRY1, 0};
  const int defenders[] = {INFANTRY1, 0};
  const int none[] = {0};
  EXPECT_EQ(CalcCombatOdds(0, 1, attackers, defenders), 2);
  // No defenders count as one point instead of dividing by zero.
  EXPECT_EQ(CalcCombatOdds(0, 1, attackers, none), 2 * FixtureTypeRating(0, INFANTRY1));
}

// --- the analysis leaves the game as it found it -----------------------------------------------

TEST_F(WorldAnalysis, LeavesNoTraceBeyondItsOwnRecords) {
  PlaceAnalysisUnit(3, kAnalysisEnemy, INFANTRY1);
  PlaceAnalysisUnit(kAnalysisSea, kAnalysisEnemy, SUBMARINE);
  PlaceAnalysisUnit(1, kAnalysisSeat, INFANTRY1);
  PlaceAnalysisBuilding(1, FACTORY1, 14);
  PlaceAnalysisBuilding(3, SEA_FORT_BLDG, 8);
  territory[3].shrineDetected = 1 << kAnalysisSeat;
  territory[2].isMined = 1 << kAnalysisSeat;

  struct Scratch {
    int32_t need[TOTAL_MATERIALS];
    int32_t produced[TOTAL_MATERIALS];
  };
  std::vector<Scratch> before(NUM_TERRITORY_RECORDS);
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    std::memcpy(before[t].need, territory[t].need, sizeof before[t].need);
    std::memcpy(before[t].produced, territory[t].produced, sizeof before[t].produced);
  }
  const StateImage start = TakeCanonicalImage();

  AnalyzeWorld(kAnalysisSeat);

  // Put back what the analysis may write: the analyst's spy row and shrine knowledge.
  int changedSpies = 0;
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    for (int q = 0; q < NUM_SEATS; ++q) {
      changedSpies += PACKED_GET(territory[t].spiesPresent[kAnalysisSeat], q) != 0;
      PACKED_SET(territory[t].spiesPresent[kAnalysisSeat], q, 0);
    }
  }
  EXPECT_EQ(changedSpies, 1);  // the submarine's sighting
  EXPECT_EQ(PACKED_GET(territory[3].shrinePresent, kAnalysisSeat), 1);
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) PACKED_SET(territory[t].shrinePresent, kAnalysisSeat, 0);

  const StateImage end = TakeCanonicalImage();
  EXPECT_EQ(FirstDifference(start, end), "");
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    EXPECT_EQ(std::memcmp(before[t].need, territory[t].need, sizeof before[t].need), 0) << t;
    EXPECT_EQ(std::memcmp(before[t].produced, territory[t].produced, sizeof before[t].produced), 0)
        << t;
  }
}

}  // namespace world_analysis_test
