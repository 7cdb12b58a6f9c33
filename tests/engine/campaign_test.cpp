// The scenario table and the queries the other rules read it through.
#include <gtest/gtest.h>

#include "engine/economy/buildings.h"
#include "engine/economy/research.h"
#include "engine/game/campaign.h"
#include "engine/game/pacts.h"
#include "engine/game/victory.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"
#include "support/fixture_world.h"
#include "support/production_fixture.h"

namespace campaign_test {

// Writes the two globals directly and skips ApplyCampaignFeatures, so the query tests can pair any
// number with any bits, even combinations that applying a scenario would refuse or reset.
void PlayScenario(int number, uint32_t featureBits) {
  CampaignGameNumber = number;
  fCampaignFeaturesFlags = static_cast<int32_t>(featureBits);
}

// Builds the mask a scenario should switch on, with bit k set when some slot of its row lists
// feature k. The number indexes the table unchecked, so callers must pass a real row. Row 14 gives
// three bits: TIME_LIMIT, COMPUTER_CANT_WIN and LATE_ARRIVAL.
uint32_t BitsOfRow(int number) {
  uint32_t bits = 0;
  for (const CAMPAIGN_FEATURE& f : CampaignFeatures[number].feature) {
    const int a = f.attribute;
    // An unused slot holds NO_CAMPAIGN_FEATURE, which is not a bit position and must not reach the
    // shift.
    if (a != NO_CAMPAIGN_FEATURE) bits |= 1u << a;
  }
  return bits;
}

// The rows whose details other rules read as lists: every count must fit in the fifteen
// details, and the races, territories and materials they name must be real values.
TEST(CampaignTable, ListsInEveryRowFitTheirDetailsAndNameRealValues) {
  int lateArrivalRows = 0;
  // Starts at 1 because number 0 means no campaign.
  for (int s = 1; s <= CAMPAIGN_SCENARIOS; ++s) {
    for (const CAMPAIGN_FEATURE& f : CampaignFeatures[s].feature) {
      const int a = f.attribute;
      const int fSatisfied = f.fSatisfied;
      // The marks live in the same global table as the scenario data, so this holds only while
      // tests that set marks clear them again afterwards.
      EXPECT_EQ(fSatisfied, 0) << s;
      EXPECT_GE(a, NO_CAMPAIGN_FEATURE);
      EXPECT_LE(a, HOLD_OCEAN_TERRITORIES);
      switch (a) {
        case ESTABLISH_GOOD_PACT:
        case LOSE_IF_PLAYER_ELIMINATED:
        case MUST_ELIMINATE_RACE: {
          // Layout: the count, then that many races in detail[1..n]. One slot goes to the count,
          // so n can be at most 14 of the fifteen.
          const int n = f.detail[0];
          // The bounds are asserted rather than expected because n drives the indexing below; a
          // bad count must end the test before it reads past the details.
          ASSERT_GE(n, 1) << s;
          ASSERT_LT(n, CAMPAIGN_FEATURE_DETAILS) << s;
          for (int i = 1; i <= n; ++i) {
            EXPECT_GE(f.detail[i], CHCHT) << s;
            EXPECT_LE(f.detail[i], UVAMOSK) << s;
          }
          break;
        }
        case OBTAIN_TERRITORY: {
          // Layout: turns to hold, count, then the territory numbers from detail[2]. That leaves
          // room for at most 13, which scenario 42 uses in full.
          const int n = f.detail[1];
          ASSERT_GE(n, 1) << s;
          ASSERT_LE(n + 2, CAMPAIGN_FEATURE_DETAILS) << s;
          for (int i = 0; i < n; ++i) EXPECT_GT(f.detail[2 + i], 0) << s;
          break;
        }
        case CANT_RESEARCH_TECH: {
          // Layout: the count, n races in detail[1..n], then the one banned technology in detail[n
          // + 1]. With a single race the technology sits in detail[2].
          const int n = f.detail[0];
          ASSERT_GE(n, 1) << s;
          ASSERT_LE(n + 2, CAMPAIGN_FEATURE_DETAILS) << s;
          // Technologies run 0..47, the same range outside which CanResearchTech refuses
          // everybody.
          EXPECT_GE(f.detail[n + 1], 0) << s;
          EXPECT_LE(f.detail[n + 1], 47) << s;
          break;
        }
        case LATE_ARRIVAL: {
          ++lateArrivalRows;
          // Layout: the count, then pairs of entry and arrival turn. Pair i sits at 1 + 2i and 2 +
          // 2i, so seven pairs fill all fifteen details.
          const int n = f.detail[0];
          ASSERT_GE(n, 1) << s;
          ASSERT_LE(1 + 2 * n, CAMPAIGN_FEATURE_DETAILS) << s;
          for (int i = 0; i < n; ++i) {
            EXPECT_GE(f.detail[1 + 2 * i], 0) << s;
            EXPECT_LE(f.detail[1 + 2 * i], 9) << s << ": the late-arrival entries are 0..9";
            EXPECT_GT(f.detail[2 + 2 * i], 1) << s;
          }
          break;
        }
        case OBTAIN_RESOURCES: {
          // Laid out like the late arrivals: the count, then pairs of material and amount needed.
          const int n = f.detail[0];
          ASSERT_GE(n, 1) << s;
          ASSERT_LE(1 + 2 * n, CAMPAIGN_FEATURE_DETAILS) << s;
          for (int i = 0; i < n; ++i) {
            EXPECT_GE(f.detail[1 + 2 * i], CREDITS) << s;
            EXPECT_LE(f.detail[1 + 2 * i], TRIIDIUM) << s;
            EXPECT_GT(f.detail[2 + 2 * i], 0) << s;
          }
          break;
        }
        default:
          break;
      }
    }
  }
  // The total shows that the switch really reached these rows; without it, a table that had lost
  // them would still pass.
  EXPECT_EQ(lateArrivalRows, 7) << "scenarios 8, 14, 17, 20, 22, 32 and 40";
}

// Pins chosen rows value by value, so a row shifted by one or a field read from the wrong offset
// shows up even when the values still look plausible.
TEST(CampaignTable, RowsCarryTheirVictoryAndFeaturesInOrder) {
  const SCENARIO_LIST& s8 = CampaignFeatures[8];
  EXPECT_EQ(s8.victory.type, CONQUEST);
  EXPECT_EQ(s8.feature[0].attribute, LATE_ARRIVAL);
  EXPECT_EQ(s8.feature[0].detail[0], 1);
  EXPECT_EQ(s8.feature[0].detail[1], 0) << "entry 0";
  EXPECT_EQ(s8.feature[0].detail[2], 20) << "arriving at turn 20";

  const SCENARIO_LIST& s14 = CampaignFeatures[14];
  EXPECT_EQ(s14.victory.type, ALTAR_STRIFE);
  EXPECT_EQ(s14.victory.iNumBuildings, 3);
  EXPECT_EQ(s14.victory.iNumTurns, 0);
  EXPECT_EQ(s14.feature[0].attribute, TIME_LIMIT);
  EXPECT_EQ(s14.feature[0].detail[0], 40);
  EXPECT_EQ(s14.feature[1].attribute, COMPUTER_CANT_WIN);
  EXPECT_EQ(s14.feature[2].attribute, LATE_ARRIVAL);

  const SCENARIO_LIST& s22 = CampaignFeatures[22];
  EXPECT_EQ(s22.victory.type, CONQUEST);
  EXPECT_EQ(s22.feature[0].attribute, LATE_ARRIVAL);
  // Two arrivals: entry 4 at turn 20 and entry 5 at turn 30.
  const int arrivals[] = {2, 4, 20, 5, 30};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s22.feature[0].detail[i], arrivals[i]) << i;
  EXPECT_EQ(s22.feature[1].attribute, NO_CAMPAIGN_FEATURE);

  const SCENARIO_LIST& s42 = CampaignFeatures[42];
  EXPECT_EQ(s42.victory.type, ALTAR_STRIFE);
  EXPECT_EQ(s42.victory.iNumBuildings, 2);
  EXPECT_EQ(s42.victory.iNumTurns, 10);
  EXPECT_EQ(s42.feature[0].detail[0], 1) << "held for one turn";
  EXPECT_EQ(s42.feature[0].attribute, OBTAIN_TERRITORY);
  EXPECT_EQ(s42.feature[0].detail[1], 13);
  // Index 14 is the last detail there is: two leading values plus thirteen territories make
  // exactly fifteen.
  EXPECT_EQ(s42.feature[0].detail[14], 14) << "the last of the thirteen territories";

  const SCENARIO_LIST& s40 = CampaignFeatures[40];
  const int pairs[][2] = {{7, 10}, {8, 20}, {9, 30}};
  EXPECT_EQ(s40.feature[0].detail[0], 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s40.feature[0].detail[1 + 2 * i], pairs[i][0]);
    EXPECT_EQ(s40.feature[0].detail[2 + 2 * i], pairs[i][1]);
  }
}

// Two sources answer here: IsFeatureOn goes by the flag bits, while CampaignFeatureIndex and
// CampaignFeature look for the feature in the scenario's row.
TEST(CampaignQueries, FeaturesAreOnlyOnInACampaignWithTheirBitSet) {
  PlayScenario(14, BitsOfRow(14));
  EXPECT_NE(IsFeatureOn(TIME_LIMIT), 0);
  EXPECT_NE(IsFeatureOn(LATE_ARRIVAL), 0);
  EXPECT_EQ(IsFeatureOn(NO_AIR_UNITS), 0);
  EXPECT_EQ(IsFeatureOn(NO_CAMPAIGN_FEATURE), 0);
  // The index is the slot's position within the row, not the feature's own number.
  EXPECT_EQ(CampaignFeatureIndex(TIME_LIMIT), 0);
  EXPECT_EQ(CampaignFeatureIndex(COMPUTER_CANT_WIN), 1);
  EXPECT_EQ(CampaignFeatureIndex(LATE_ARRIVAL), 2);
  ASSERT_NE(CampaignFeature(LATE_ARRIVAL), nullptr);
  EXPECT_EQ(CampaignFeature(LATE_ARRIVAL)->detail[2], 25);
  EXPECT_EQ(CampaignFeature(NO_AIR_UNITS), nullptr);

  // A saved game whose bits name a feature its scenario does not list: on, but no row.
  PlayScenario(14, BitsOfRow(14) | 1u << COLONISTS_CANT_REPRODUCE);
  EXPECT_NE(IsFeatureOn(COLONISTS_CANT_REPRODUCE), 0);
  // A feature that is on may therefore still have index -1 and a null row, so code that needs the
  // details has to test the pointer and not just IsFeatureOn.
  EXPECT_EQ(CampaignFeatureIndex(COLONISTS_CANT_REPRODUCE), -1);
  EXPECT_EQ(CampaignFeature(COLONISTS_CANT_REPRODUCE), nullptr);

  // Bits beyond the features and every bit without a campaign mean nothing.
  PlayScenario(19, 0xFFFFFFFFu);
  EXPECT_NE(IsFeatureOn(COLONISTS_CANT_REPRODUCE), 0);
  // All 32 bits are set, so a zero here can only come from a range check on the feature number.
  // The check also keeps -1 from becoming a shift count.
  EXPECT_EQ(IsFeatureOn(HOLD_OCEAN_TERRITORIES + 1), 0);
  EXPECT_EQ(IsFeatureOn(31), 0);
  EXPECT_EQ(IsFeatureOn(-1), 0);
}

// Covers both edges of the table, 0/1 and 42/43, plus extreme values. With every bit set,
// IsFeatureOn can fail only because the number is not a campaign.
TEST(CampaignQueries, AScenarioNumberOutsideTheTableReadsAsNoCampaign) {
  const struct {
    int number;
    int current;
  } cases[] = {{0, 0}, {1, 1}, {42, 42}, {43, 0}, {-1, 0}, {1000000, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) {
    PlayScenario(c.number, 0xFFFFFFFFu);
    EXPECT_EQ(CurrentCampaignGame(), c.current) << c.number;
    EXPECT_EQ(IsFeatureOn(LATE_ARRIVAL) != 0, c.current != 0) << c.number;
    // Null for the valid numbers too, since neither row 1 nor row 42 lists a late arrival.
    EXPECT_EQ(CampaignFeature(LATE_ARRIVAL), nullptr) << c.number;
  }
}

// localHumanPlayer differs from machine to machine while gameMaster is shared, so a network game
// must take the seat from gameMaster or its machines would disagree about the goals.
TEST(CampaignQueries, TheCampaignSeatIsTheSameOnEveryMachineOfANetworkGame) {
  gameMaster = 2;
  localHumanPlayer = 1;
  netType = 0;
  EXPECT_EQ(CampaignSeat(), 1) << "alone, the local human";
  netType = 1;
  EXPECT_EQ(CampaignSeat(), 2);
  localHumanPlayer = 3;  // another machine of the same game
  EXPECT_EQ(CampaignSeat(), 2);
}

// --- applying a scenario ----------------------------------------------------------------------

TEST(CampaignApply, AScenarioSetsItsVictoryRulesAndFeatureBits) {
  const struct {
    int number;
    int type;
    int cities, shrines, turns;
  } cases[] = {
      {15, MANIFEST_DESTINY, 5, 9, 9},
      {14, ALTAR_STRIFE, 9, 3, 0},
      {42, ALTAR_STRIFE, 9, 2, 10},
      {16, CONQUEST, 9, 9, 9},
  };
  for (const auto& c : cases) {
    // 9 is a sentinel: a limit still at 9 afterwards was not written. The cases show that
    // MANIFEST_DESTINY sets only the cities, ALTAR_STRIFE only the shrines and turns, and CONQUEST
    // none of them.
    citiesToWin = numShrinesToWin = numTurnsToWin = 9;
    gameVictoryType = -1;
    fCampaignFeaturesFlags = 1 << NO_AIR_UNITS;  // a previous scenario's bits do not linger
    CampaignGameNumber = c.number;
    // The argument is 1 for a new game and 0 for a load; the result is 1 on success.
    EXPECT_EQ(ApplyCampaignFeatures(1), 1) << c.number;
    EXPECT_EQ(gameVictoryType, c.type) << c.number;
    EXPECT_EQ(citiesToWin, c.cities) << c.number;
    EXPECT_EQ(numShrinesToWin, c.shrines) << c.number;
    EXPECT_EQ(numTurnsToWin, c.turns) << c.number;
    EXPECT_EQ(static_cast<uint32_t>(fCampaignFeaturesFlags), BitsOfRow(c.number)) << c.number;
  }
}

// A bad number returns 0 and must leave the current rules and bits as they were. Number 0 is
// different: it succeeds, clears the feature bits and keeps the victory type.
TEST(CampaignApply, ANumberOutsideTheTableFailsAndChangesNothing) {
  for (const int number : {-1, 43, 1000}) {
    CampaignGameNumber = number;
    gameVictoryType = CONQUEST;
    fCampaignFeaturesFlags = 0x84;
    EXPECT_EQ(ApplyCampaignFeatures(0), 0) << number;
    EXPECT_EQ(gameVictoryType, CONQUEST) << number;
    EXPECT_EQ(fCampaignFeaturesFlags, 0x84) << number;
  }
  CampaignGameNumber = 0;
  gameVictoryType = ALTAR_STRIFE;
  fCampaignFeaturesFlags = 0x84;
  EXPECT_EQ(ApplyCampaignFeatures(1), 1);
  EXPECT_EQ(fCampaignFeaturesFlags, 0) << "no campaign, no features";
  EXPECT_EQ(gameVictoryType, ALTAR_STRIFE) << "the game's own rules stand";
}

TEST(CampaignApply, ANewGameClearsTheGoalsMarksALoadKeepsThem) {
  // Scenario 7 lists both of the goals marked below, so each mark has a slot to live in.
  CampaignGameNumber = 7;
  ApplyCampaignFeatures(1);
  SetFeatureSatisfied(ESTABLISH_GOOD_PACT);
  SetFeatureSatisfied(OBTAIN_TERRITORY);
  // Applying for a load leaves the marks alone; only the call with 1 wipes them.
  ApplyCampaignFeatures(0);
  EXPECT_EQ(IsFeatureSatisfied(ESTABLISH_GOOD_PACT), 1);
  EXPECT_EQ(IsFeatureSatisfied(OBTAIN_TERRITORY), 1);
  ApplyCampaignFeatures(1);
  EXPECT_EQ(IsFeatureSatisfied(ESTABLISH_GOOD_PACT), 0);
  EXPECT_EQ(IsFeatureSatisfied(OBTAIN_TERRITORY), 0);
  // This test has no fixture to tidy up after it, and marks left in the global table would reach
  // later tests.
  ClearCampaignMarks();
}

// --- goals -------------------------------------------------------------------------------------

// Territories 1..40 exist (one tile each) so that the scenario table's numbers name real ones.
class CampaignGoals : public ::testing::Test {
 protected:
  // Resets what the goal queries read: marks, territories and seats. Territories start as unowned
  // land, so a test counts only what it hands out itself.
  void SetUp() override {
    ClearCampaignMarks();
    world.numTerritories = 40;
    for (int n = 1; n <= 40; ++n) {
      territory[n].numTiles = 1;
      territory[n].baseTerrain = 1;
      territory[n].owner = OWNER_NONE;
    }
    numPlayers = 3;
    localHumanPlayer = 0;
    netType = 0;
  }
  void TearDown() override { ClearCampaignMarks(); }
  // Starts a scenario as a new game, so the bits match the row and old marks are gone. A failed
  // ASSERT leaves only this helper; the calling test carries on.
  static void Play(int number) {
    CampaignGameNumber = number;
    ASSERT_EQ(ApplyCampaignFeatures(1), 1);
  }
  // Changes owners only. The marks do not follow until UpdateHeldTerritories runs, and the tests
  // below rely on that gap.
  static void Own(std::initializer_list<int> numbers, int seat) {
    for (const int n : numbers) territory[n].owner = static_cast<int8_t>(seat);
  }
};

// For a holding goal the mark is not a yes or no but the turn the holding began, with 0 for no
// holding. The goal is met once gameTurn minus the mark reaches the required turns.
TEST_F(CampaignGoals, HeldTerritoriesCountFromTheTurnTheHoldingBeganAndALossResetsIt) {
  Play(16);  // 18, 17 and 37 for 5 turns
  Own({18, 17}, 0);
  gameTurn = 8;
  UpdateHeldTerritories();
  EXPECT_EQ(IsFeatureSatisfied(OBTAIN_TERRITORY), 0) << "two of three held";

  Own({37}, 0);
  // Updating every turn must not move the mark. It stays at 10, so turn 14 gives 4 turns held and
  // fails, while turn 15 gives 5 and passes.
  for (gameTurn = 10; gameTurn <= 15; ++gameTurn) {
    UpdateHeldTerritories();
    EXPECT_EQ(IsFeatureSatisfied(OBTAIN_TERRITORY), 10);
    EXPECT_EQ(HaveTerritories(OBTAIN_TERRITORY), gameTurn >= 15 ? 1 : 0) << gameTurn;
    EXPECT_EQ(IsCampaignSpecialSatisfied(), gameTurn >= 15 ? 1 : 0) << gameTurn;
  }

  // The query leaves the mark alone; the next update clears it.
  gameTurn = 16;
  Own({17}, 1);
  // The query looks at present ownership as well as the mark; otherwise the old mark of 10 would
  // still count as met at turn 16.
  EXPECT_EQ(HaveTerritories(OBTAIN_TERRITORY), 0);
  EXPECT_EQ(IsFeatureSatisfied(OBTAIN_TERRITORY), 10);
  UpdateHeldTerritories();
  EXPECT_EQ(IsFeatureSatisfied(OBTAIN_TERRITORY), 0);
  Own({17}, 0);
  gameTurn = 17;
  // All three are held again but the mark is 0. Reading that as a start turn would give 17 turns
  // held, so the query must treat the holding as zero turns old.
  EXPECT_EQ(HaveTerritories(OBTAIN_TERRITORY), 0) << "a holding that begins now counts from now";
  UpdateHeldTerritories();
  EXPECT_EQ(IsFeatureSatisfied(OBTAIN_TERRITORY), 17);
}

TEST_F(CampaignGoals, SeaTerritoriesCountOnlyAtSeaAndOnlyForTheCampaignSeat) {
  Play(41);  // 10 sea territories for 10 turns
  // Terrain 0 is sea: 1..10 become sea, 11 and 12 stay land.
  for (int n = 1; n <= 12; ++n) territory[n].baseTerrain = n <= 10 ? 0 : 1;
  Own({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0);
  // Seat 0 now owns eleven territories but only nine at sea, one short of the ten needed.
  Own({11, 12}, 0);
  gameTurn = 3;
  UpdateHeldTerritories();
  EXPECT_EQ(IsFeatureSatisfied(HOLD_OCEAN_TERRITORIES), 0) << "land does not count";
  Own({10}, 0);
  UpdateHeldTerritories();
  EXPECT_EQ(IsFeatureSatisfied(HOLD_OCEAN_TERRITORIES), 3);
  gameTurn = 13;
  // Begun on turn 3, so turn 13 is exactly the tenth turn held.
  EXPECT_EQ(IsCampaignSpecialSatisfied(), 1);

  // In a network game the game master's seat is the campaign's, on every machine.
  netType = 1;
  gameMaster = 1;
  // Seat 1 owns nothing, so the mark earned by seat 0's holding does not help it.
  EXPECT_EQ(HaveTerritories(HOLD_OCEAN_TERRITORIES), 0);
  gameMaster = 0;
  localHumanPlayer = 2;
  EXPECT_EQ(HaveTerritories(HOLD_OCEAN_TERRITORIES), 1);
}

TEST_F(CampaignGoals, ScenarioSevensTerritoryIsNoGoalThatWinsAlone) {
  // Territory 57 lies beyond the forty the fixture sets up, so the world has to grow first.
  world.numTerritories = 60;
  for (int n = 41; n <= 60; ++n) territory[n].numTiles = 1;
  Play(7);  // 57 for 1 turn
  Own({57}, 0);
  gameTurn = 4;
  UpdateHeldTerritories();
  gameTurn = 5;
  EXPECT_EQ(HaveTerritories(OBTAIN_TERRITORY), 1);
  // Meeting a goal and winning by it are separate: this row's holding is met, yet the special
  // victory stays off, unlike in scenario 16.
  EXPECT_EQ(IsCampaignSpecialSatisfied(), 0);
  EXPECT_EQ(HaveTerritories(OBTAIN_TERRITORY + 1), 0) << "not a holding goal";
  CampaignGameNumber = 0;
  ApplyCampaignFeatures(1);
  EXPECT_EQ(HaveTerritories(OBTAIN_TERRITORY), 1) << "a goal that is off is met";
  EXPECT_EQ(IsCampaignSpecialSatisfied(), 0);
}

// Saved flags keep one byte per slot, so a turn above 255 loses its high part. Loading picks the
// latest turn not after gameTurn that has the same low byte: 290 is saved as 34, and at turn 300
// that becomes 34 + 256 = 290.
TEST_F(CampaignGoals, TheSavedLowByteComesBackAsTheLatestTurnNotAfterTheSavedOne) {
  Play(16);
  const struct {
    int stamp, turn, restored;
  } cases[] = {
      {290, 300, 290},  // after turn 255: not "held since turn 34"
      {300, 300, 300},
      {45, 300, 45},    // 301 would be after the game's turn
      {12, 20, 12},
      {256, 300, 0},    // a low byte 0 reads as no holding: counting starts again
      {5, 3, 0},        // a stamp after the game's turn: a damaged file, no holding
  };
  for (const auto& c : cases) {
    CampaignFeatures[16].feature[0].fSatisfied = c.stamp;
    int8_t flags[FEATURES_PER_SCENARIO] = {};
    GetCampaignFlags(flags);
    // The flags are signed bytes, so a low byte above 127 would compare as negative without the
    // cast; 200 would read as -56.
    EXPECT_EQ(static_cast<uint8_t>(flags[0]), c.stamp & 0xFF) << c.stamp;
    // Wiped so that the value checked below can only have come from the flags.
    CampaignFeatures[16].feature[0].fSatisfied = 0;
    // Must be set before SetCampaignFlags, which works out the full turn from it.
    gameTurn = c.turn;
    SetCampaignFlags(flags);
    EXPECT_EQ(IsFeatureSatisfied(OBTAIN_TERRITORY), c.restored) << c.stamp << " at " << c.turn;
  }

  // The other marks come back as they were.
  Play(7);
  // Flags go by slot position in the row; slot 1 of scenario 7 is the pact goal.
  const int8_t flags[FEATURES_PER_SCENARIO] = {0, 1, 0};
  SetCampaignFlags(flags);
  EXPECT_EQ(IsFeatureSatisfied(ESTABLISH_GOOD_PACT), 1);
  EXPECT_EQ(HasPactBeenMade(TARTH), 1);
}

TEST_F(CampaignGoals, APactWithANamedRaceMeetsThePactGoal) {
  Play(7);  // a military or victory pact with the Tarth
  allowAlliances = 1;
  numPlayers = 4;
  const int races[] = {HUMAN, TARTH, MAUG, CHCHT};
  for (int p = 0; p < 4; ++p) {
    player[p].race = static_cast<int8_t>(races[p]);
    player[p].controller = p == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_FIRST_COMPUTER;
  }
  EXPECT_EQ(HasPactBeenMade(TARTH), 0);
  // A race the goal does not name reads as done, so 1 here does not mean a pact exists.
  EXPECT_EQ(HasPactBeenMade(MAUG), 1) << "not named";
  EXPECT_EQ(AreFeaturesSatisfied(), 0);

  MakePact(0, 1, ALLIANCE_NON_AGGRESSION);
  MakePact(0, 2, ALLIANCE_MILITARY);  // the Maug are not named
  MakePact(1, 3, ALLIANCE_MILITARY);  // the campaign seat is not in it
  MakePact(1, 0, ALLIANCE_MILITARY | ALLIANCE_TECHNOLOGY);
  // None of the four pacts so far meets the goal, the combined military and technology value
  // included.
  EXPECT_EQ(IsFeatureSatisfied(ESTABLISH_GOOD_PACT), 0);
  // The campaign seat is the second argument here, so the goal is met whichever side is passed
  // first.
  MakePact(1, 0, ALLIANCE_VICTORY);
  EXPECT_EQ(IsFeatureSatisfied(ESTABLISH_GOOD_PACT), 1);
  EXPECT_EQ(HasPactBeenMade(TARTH), 1);
  EXPECT_EQ(AreFeaturesSatisfied(), 1);
}

TEST_F(CampaignGoals, ResourcesAreTheCampaignSeatsStocksAndTheQueryChangesNothing) {
  BuildFixtureWorld();
  SeatPlayers(2);
  ReadyTerritory(1, 0, 500);
  ReadyTerritory(2, 1, 500);
  Play(13);  // 5000 iron
  SetStock(1, IRON, 4999);
  SetStock(2, IRON, 9000);
  // One short, and the other seat's 9000 must not be added in.
  EXPECT_EQ(AreResourcesObtained(), 0);
  SetStock(1, IRON, 5000);
  EXPECT_EQ(AreResourcesObtained(), 1);
  EXPECT_EQ(Stock(1, IRON), 5000);
  netType = 1;
  gameMaster = 1;
  SetStock(1, IRON, 0);
  EXPECT_EQ(AreResourcesObtained(), 1) << "the game master's seat holds 9000";
  Play(27);  // 3000 steel, 1000 endurium, 250 triidium
  SetStock(2, STEEL, 3000);
  SetStock(2, ENDURIUM, 1000);
  SetStock(2, TRIIDIUM, 249);
  // Steel and endurium are exactly enough and triidium is one short: every listed material has to
  // be reached.
  EXPECT_EQ(AreResourcesObtained(), 0);
  EXPECT_EQ(IsCampaignSpecialSatisfied(), 0);
  SetStock(2, TRIIDIUM, 250);
  EXPECT_EQ(IsCampaignSpecialSatisfied(), 1) << "scenario 27's resources win it";
  Play(16);
  // With no resource goal the answer is 1, so a caller must know that the feature is on before
  // reading this as an achievement.
  EXPECT_EQ(AreResourcesObtained(), 1) << "no resource goal";
}

// The limit counts as exceeded on the named turn itself, not the turn after. Without a time limit
// the answer is 0, the opposite of the goal queries, which read as met when off.
TEST_F(CampaignGoals, TheTimeLimitComesAtItsTurn) {
  Play(14);  // turn 40
  gameTurn = 39;
  EXPECT_EQ(IsTimeLimitExceeded(), 0);
  gameTurn = 40;
  EXPECT_EQ(IsTimeLimitExceeded(), 1);
  Play(13);
  EXPECT_EQ(IsTimeLimitExceeded(), 0);
}

TEST_F(CampaignGoals, EliminationGoalsAndLossListsNameRaces) {
  Play(24);  // eliminate the ChCh't
  EXPECT_EQ(IsRaceInFeature(MUST_ELIMINATE_RACE, CHCHT), 1);
  EXPECT_EQ(IsRaceInFeature(MUST_ELIMINATE_RACE, CYTH), 0);
  EXPECT_EQ(IsRaceInFeature(MUST_ELIMINATE_RACE, 255), 0) << "nobody's race is in no list";
  EXPECT_EQ(IsRaceInFeature(LOSE_IF_PLAYER_ELIMINATED, CHCHT), 0) << "feature off";
  // AreFeaturesSatisfied goes by the goal's mark, which SetFeatureSatisfied sets below.
  EXPECT_EQ(AreFeaturesSatisfied(), 0);
  SetFeatureSatisfied(MUST_ELIMINATE_RACE);
  EXPECT_EQ(AreFeaturesSatisfied(), 1);
  Play(5);
  EXPECT_EQ(IsRaceInFeature(LOSE_IF_PLAYER_ELIMINATED, MAUG), 1);
  EXPECT_EQ(AreFeaturesSatisfied(), 1) << "a loss condition is no goal";
}

// --- restrictions ------------------------------------------------------------------------------

TEST_F(CampaignGoals, TheResearchBanNamesOneTechnologyForItsRaces) {
  Play(15);  // technology 2 for the Humans
  // A technology outside 0..47 is refused even for a race with no ban, while an unknown race such
  // as 255 or -1 is simply not on the list and may research.
  const struct {
    int race, tech, can;
  } cases[] = {{HUMAN, 2, 0}, {HUMAN, 3, 1}, {MAUG, 2, 1}, {255, 2, 1},
               {-1, 2, 1},    {HUMAN, 48, 0}, {HUMAN, -1, 0}};
  for (const auto& c : cases) EXPECT_EQ(CanResearchTech(c.race, c.tech), c.can) << c.race << "/" << c.tech;

  numPlayers = 3;
  const int races[] = {HUMAN, MAUG, static_cast<uint8_t>(RACE_NONE)};
  for (int p = 0; p < 3; ++p) {
    player[p].race = static_cast<int8_t>(races[p]);
    player[p].curTechProject = 2;
  }
  // Same race and same banned project as seat 0, so only the numPlayers bound can spare it.
  player[3].race = HUMAN;  // beyond numPlayers
  player[3].curTechProject = 2;
  // Drops a banned project by setting it to 0; the Maug and the seat without a race keep theirs.
  FixBrokenResearch();
  // Only the Human seat in the game loses its banned project.
  const int projects[] = {0, 2, 2, 2};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(player[p].curTechProject, projects[p]) << p;

  CampaignGameNumber = 0;
  ApplyCampaignFeatures(1);
  EXPECT_EQ(CanResearchTech(HUMAN, 2), 1);
}

TEST_F(CampaignGoals, WithoutAircraftTheAirTypesAreExcludedAndNoSiteIsFound) {
  BuildFixtureWorld();
  SeatPlayers(1);
  ReadyTerritory(1, 0, 500);
  // Shows that the territory has room before the ban, so the -1 further down comes from the
  // scenario and not from a lack of space. Site 0 is valid, hence the test for at least 0.
  EXPECT_GE(FindConstructionSite(&territory[1], AIRPORT1), 0);
  Play(9);
  const int buildings[] = {AIRPORT1, AIRPORT2, FORTBLDG4, MISSILEBLDG1, MISSILEBLDG2};
  for (const int b : buildings) EXPECT_EQ(IsAirBuildingExcluded(b), 1) << b;
  EXPECT_EQ(IsAirBuildingExcluded(HOUSING), 0);
  // The ban reaches beyond planes and missiles to some fort, command and ship types, while the
  // carrier, FORTUNIT1 and SEA_COMMAND below stay allowed.
  const int units[] = {PLANE1, PLANE2, PLANE3, MISSILEUNIT1, MISSILEUNIT2, MISSILEUNIT3,
                       FORTUNIT4, AIR_COMMAND, FLAK_SHIP, SIEGE_CRUISER, SIEGE_MISSILE};
  for (const int u : units) EXPECT_EQ(IsAirUnitExcluded(u), 1) << u;
  for (const int u : {INFANTRY1, SHIP_CARRIER, FORTUNIT1, AAV, SEA_COMMAND}) {
    EXPECT_EQ(IsAirUnitExcluded(u), 0) << u;
  }
  EXPECT_EQ(FindConstructionSite(&territory[1], AIRPORT1), -1);
  // Housing still finds a site, so the ban does not close the territory itself.
  EXPECT_GE(FindConstructionSite(&territory[1], HOUSING), 0);
  Play(8);
  EXPECT_EQ(IsAirBuildingExcluded(AIRPORT1), 0);
  EXPECT_EQ(IsAirUnitExcluded(PLANE1), 0);
}

TEST_F(CampaignGoals, TheChangedShrineGoalEndsOnceNoShrineAndNoRivalCityCenterIsLeft) {
  BuildFixtureWorld();
  SeatPlayers(2);
  ReadyTerritory(1, 0, 500);
  ReadyTerritory(2, 1, 500);
  Play(36);
  // The campaign seat's own City Center stands throughout, to show at the end that it does not
  // hold the game open.
  ASSERT_NE(CreateBuilding(&territory[1], GOVERNMENT, 1, -1), nullptr);
  tagBuilding* rivalCenter = CreateBuilding(&territory[2], GOVERNMENT, 2, -1);
  tagBuilding* shrine = CreateBuilding(&territory[3], SHRINE, 3, -1);
  ASSERT_NE(rivalCenter, nullptr);
  ASSERT_NE(shrine, nullptr);
  EXPECT_EQ(IsTarthSpecialActivated(), 0);
  EXPECT_EQ(IsTarthSpecialGameOver(), 0);
  // This feature's mark acts as a switch: the scenario lists the changed goal from the start, but
  // it takes effect only once marked.
  SetFeatureSatisfied(TARTH_SPECIAL_ALTAR_STRIFE);
  EXPECT_EQ(IsTarthSpecialActivated(), 1);
  EXPECT_EQ(IsTarthSpecialGameOver(), 0);

  // Under the changed goal, a shrine demolished is no shrine destroyed.
  const int before = numDemolishedShrine;
  _DemolishBuilding(&player[0], &territory[3], shrine->position, 0);
  EXPECT_EQ(numDemolishedShrine, before);
  EXPECT_EQ(IsTarthSpecialGameOver(), 0) << "the rival's City Center stands";
  _DemolishBuilding(&player[1], &territory[2], rivalCenter->position, 0);
  // The end needs both conditions: after the shrine alone was gone the rival's City Center still
  // blocked it, and now neither is left.
  EXPECT_EQ(IsTarthSpecialGameOver(), 1) << "the campaign seat's own City Center does not count";
  EXPECT_EQ(IsCampaignSpecialSatisfied(), 1);
}

TEST_F(CampaignGoals, TheCampaignSeatStaysWithTheLastHumanWhenANetworkGameTurnsLocal) {
  // This machine plays seat 0; the game master is the remote human on seat 1.
  BuildFixtureWorld();
  SeatPlayers(3);
  // With seat 2 a computer, seat 0 is the only human left once seat 1 goes.
  player[2].controller = CONTROLLER_FIRST_COMPUTER;
  ReadyTerritory(1, 0, 100);
  ReadyTerritory(2, 1, 100);
  ReadyTerritory(3, 2, 100);
  netGameStarted = 1;
  netType = 1;
  gameMaster = 1;
  EXPECT_EQ(CampaignSeat(), 1);
  // Removing the last remote human turns the game local. gameMaster still meant the departed seat
  // until now, so the campaign seat must move to the local human or the goals would be judged for
  // a dead player.
  KillPlayersStuff(1);
  EXPECT_EQ(netType, 0);
  EXPECT_EQ(CampaignSeat(), 0) << "alone, the local human is the campaign's player";
}

}  // namespace campaign_test
