// The scenario table and the queries the other rules read it through.
#include <gtest/gtest.h>

#include "engine/game/campaign.h"
#include "engine/state/enums.h"
#include "engine/state/globals.h"

namespace {

void PlayScenario(int number, uint32_t featureBits) {
  CampaignGameNumber = number;
  fCampaignFeaturesFlags = static_cast<int32_t>(featureBits);
}

uint32_t BitsOfRow(int number) {
  uint32_t bits = 0;
  for (const CAMPAIGN_FEATURE& f : CampaignFeatures[number].feature) {
    const int a = f.attribute;
    if (a != NO_CAMPAIGN_FEATURE) bits |= 1u << a;
  }
  return bits;
}

// The rows whose details other rules read as lists: every count must fit in the fifteen
// details, and the races, territories and materials they name must be real values.
TEST(CampaignTable, ListsInEveryRowFitTheirDetailsAndNameRealValues) {
  int lateArrivalRows = 0;
  for (int s = 1; s <= CAMPAIGN_SCENARIOS; ++s) {
    for (const CAMPAIGN_FEATURE& f : CampaignFeatures[s].feature) {
      const int a = f.attribute;
      const int fSatisfied = f.fSatisfied;
      EXPECT_EQ(fSatisfied, 0) << s;
      EXPECT_GE(a, NO_CAMPAIGN_FEATURE);
      EXPECT_LE(a, HOLD_OCEAN_TERRITORIES);
      switch (a) {
        case ESTABLISH_GOOD_PACT:
        case LOSE_IF_PLAYER_ELIMINATED:
        case MUST_ELIMINATE_RACE: {
          const int n = f.detail[0];
          ASSERT_GE(n, 1) << s;
          ASSERT_LT(n, CAMPAIGN_FEATURE_DETAILS) << s;
          for (int i = 1; i <= n; ++i) {
            EXPECT_GE(f.detail[i], CHCHT) << s;
            EXPECT_LE(f.detail[i], UVAMOSK) << s;
          }
          break;
        }
        case OBTAIN_TERRITORY: {
          const int n = f.detail[1];
          ASSERT_GE(n, 1) << s;
          ASSERT_LE(n + 2, CAMPAIGN_FEATURE_DETAILS) << s;
          for (int i = 0; i < n; ++i) EXPECT_GT(f.detail[2 + i], 0) << s;
          break;
        }
        case CANT_RESEARCH_TECH: {
          const int n = f.detail[0];
          ASSERT_GE(n, 1) << s;
          ASSERT_LE(n + 2, CAMPAIGN_FEATURE_DETAILS) << s;
          EXPECT_GE(f.detail[n + 1], 0) << s;
          EXPECT_LE(f.detail[n + 1], 47) << s;
          break;
        }
        case LATE_ARRIVAL: {
          ++lateArrivalRows;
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
  EXPECT_EQ(lateArrivalRows, 7) << "scenarios 8, 14, 17, 20, 22, 32 and 40";
}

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

  const SCENARIO_LIST& s42 = CampaignFeatures[42];
  EXPECT_EQ(s42.feature[0].attribute, OBTAIN_TERRITORY);
  EXPECT_EQ(s42.feature[0].detail[1], 13);
  EXPECT_EQ(s42.feature[0].detail[14], 14) << "the last of the thirteen territories";

  const SCENARIO_LIST& s40 = CampaignFeatures[40];
  const int pairs[][2] = {{7, 10}, {8, 20}, {9, 30}};
  EXPECT_EQ(s40.feature[0].detail[0], 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s40.feature[0].detail[1 + 2 * i], pairs[i][0]);
    EXPECT_EQ(s40.feature[0].detail[2 + 2 * i], pairs[i][1]);
  }
}

TEST(CampaignQueries, FeaturesAreOnlyOnInACampaignWithTheirBitSet) {
  PlayScenario(14, BitsOfRow(14));
  EXPECT_NE(IsFeatureOn(TIME_LIMIT), 0);
  EXPECT_NE(IsFeatureOn(LATE_ARRIVAL), 0);
  EXPECT_EQ(IsFeatureOn(NO_AIR_UNITS), 0);
  EXPECT_EQ(IsFeatureOn(NO_CAMPAIGN_FEATURE), 0);
  EXPECT_EQ(CampaignFeatureIndex(TIME_LIMIT), 0);
  EXPECT_EQ(CampaignFeatureIndex(COMPUTER_CANT_WIN), 1);
  EXPECT_EQ(CampaignFeatureIndex(LATE_ARRIVAL), 2);
  ASSERT_NE(CampaignFeature(LATE_ARRIVAL), nullptr);
  EXPECT_EQ(CampaignFeature(LATE_ARRIVAL)->detail[2], 25);
  EXPECT_EQ(CampaignFeature(NO_AIR_UNITS), nullptr);

  // A saved game whose bits name a feature its scenario does not list: on, but no row.
  PlayScenario(14, BitsOfRow(14) | 1u << COLONISTS_CANT_REPRODUCE);
  EXPECT_NE(IsFeatureOn(COLONISTS_CANT_REPRODUCE), 0);
  EXPECT_EQ(CampaignFeatureIndex(COLONISTS_CANT_REPRODUCE), -1);
  EXPECT_EQ(CampaignFeature(COLONISTS_CANT_REPRODUCE), nullptr);

  // Bits beyond the features and every bit without a campaign mean nothing.
  PlayScenario(19, 0xFFFFFFFFu);
  EXPECT_NE(IsFeatureOn(COLONISTS_CANT_REPRODUCE), 0);
  EXPECT_EQ(IsFeatureOn(HOLD_OCEAN_TERRITORIES + 1), 0);
  EXPECT_EQ(IsFeatureOn(31), 0);
  EXPECT_EQ(IsFeatureOn(-1), 0);
}

TEST(CampaignQueries, AScenarioNumberOutsideTheTableReadsAsNoCampaign) {
  const struct {
    int number;
    int current;
  } cases[] = {{0, 0}, {1, 1}, {42, 42}, {43, 0}, {-1, 0}, {1000000, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) {
    PlayScenario(c.number, 0xFFFFFFFFu);
    EXPECT_EQ(CurrentCampaignGame(), c.current) << c.number;
    EXPECT_EQ(IsFeatureOn(LATE_ARRIVAL) != 0, c.current != 0) << c.number;
    EXPECT_EQ(CampaignFeature(LATE_ARRIVAL), nullptr) << c.number;
  }
}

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

}  // namespace
