// The helpers the ministers lend to other departments: how many forts a seat wants in a territory
// and the first technology on the way to another.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "ai/computer_player.h"
#include "ai/economy_ministers.h"
#include "ai/war_ministers.h"
#include "ai/world_analysis.h"
#include "engine/economy/research.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/analysis_fixture.h"

namespace {

int V16(int value) { return value; }

// --- forts wanted ----------------------------------------------------------------------------------

TEST(GetParanoid, StyleForceBalanceAndFortsAlreadyThere) {
  constexpr int kSeat = 2;
  tagTer& t = territory[5];
  const struct {
    const char* name;
    int style, forts, own, enemyMax, expected;
  } cases[] = {
      {"minimal", MINIMAL_DEFENSE, 0, 100, 100, 1},
      {"normal", NORMAL_DEFENSE, 0, 100, 100, 2},
      {"paranoid", PARANOID_DEFENSE, 0, 100, 50, 3},
      {"an equal enemy adds nothing", NORMAL_DEFENSE, 0, 100, 100, 2},
      {"a stronger enemy adds one", NORMAL_DEFENSE, 0, 100, 101, 3},
      {"more forts than the style raise the count", MINIMAL_DEFENSE, 4, 100, 0, 4},
      {"fewer forts than the style leave it", PARANOID_DEFENSE, 1, 100, 0, 3},
      {"forts and a stronger enemy", NORMAL_DEFENSE, 4, 0, 1, 5},
      {"an unknown style counts as the nearest", 7, 0, 0, 0, 3},
      {"an unknown low style too", -9, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    defenseStyle[kSeat] = c.style;
    PACKED_SET(t.ai.nBuildings, CLASS_FORT, static_cast<int16_t>(c.forts));
    t.ai.fTotalStr = c.own;
    t.ai.eMaxTotalStr = c.enemyMax;
    EXPECT_EQ(GetParanoid(kSeat, &t), c.expected);
  }
  EXPECT_EQ(GetParanoid(kSeat, nullptr), 0);
  EXPECT_EQ(GetParanoid(-1, &t), 0);
  EXPECT_EQ(GetParanoid(NUM_SEATS, &t), 0);
}

// The fort count is the one the world analysis takes from the buildings standing in t.
TEST(GetParanoid, CountsTheFortsTheAnalysisFound) {
  BuildAnalysisWorld();
  UseFixtureRatings();
  defenseStyle[kAnalysisSeat] = MINIMAL_DEFENSE;
  for (int where : {3, 5, 9}) ASSERT_NE(PlaceAnalysisBuilding(1, FORTBLDG1, where), nullptr);
  AnalyzeWorld(kAnalysisSeat);
  const int forts = PACKED_GET(territory[1].ai.nBuildings, CLASS_FORT);
  ASSERT_EQ(forts, 3);
  const int own = territory[1].ai.fTotalStr;
  const int enemyMax = territory[1].ai.eMaxTotalStr;
  ASSERT_LE(enemyMax, own) << "territory 1 lies away from the enemy";
  // A minimal style alone wants one fort; the three standing there are kept.
  EXPECT_EQ(GetParanoid(kAnalysisSeat, &territory[1]), 3);
  RestoreAnalysisRatings();
}

// --- the way to a technology -------------------------------------------------------------------

class FirstLegalTech : public ::testing::Test {
 protected:
  static constexpr int kSeat = 1;
  void SetUp() override { InitTech(); }
  // p learns these, in order, as the game would: each opens what it completes.
  static void Learn(std::initializer_list<int> techs) {
    for (int t : techs) DiscoverTech(kSeat, &technology[t]);
  }
};

TEST_F(FirstLegalTech, TheTablesPutTheGatewaysAtLevelsTwoAndFour) {
  // The sending-on below depends on these levels; a change of the tables should show here.
  EXPECT_EQ(V16(technology[CHAOS_COMPUTERS].level), 2);
  EXPECT_EQ(V16(technology[CORTEX_SCANNER].level), 4);
  EXPECT_EQ(V16(technology[ZERO_FRICTION_HULLS].level), 3);
  EXPECT_EQ(V16(technology[NATIVE_LANGUAGES].level), 5);
}

TEST_F(FirstLegalTech, LeadsThroughGatewaysAndPrerequisites) {
  const std::vector<int> chaosOpen = {NUCLEAR_FUSION, ELECTRONIC_TECH};
  const std::vector<int> cortexOpen = {NUCLEAR_FUSION, ELECTRONIC_TECH, CHAOS_COMPUTERS, FLAK,
                                       ROCKETRY, ANTI_MATTER_CONTAINMENT, TARGETTING_COMPUTERS};
  const struct {
    const char* name;
    std::vector<int> known;
    int asked, expected;
  } cases[] = {
      {"an open technology is itself", {}, METALLURGY, METALLURGY},
      {"level 2 goes by its first unknown prerequisite", {}, FUSION_CANNON, METALLURGY},
      {"the first prerequisite already known is skipped", {METALLURGY}, FUSION_CANNON,
       NUCLEAR_FUSION},
      {"level 3 without Chaos Computers: Chaos Computers", chaosOpen, ZERO_FRICTION_HULLS,
       CHAOS_COMPUTERS},
      {"level 3, Chaos Computers not yet open: the way to it", {}, ZERO_FRICTION_HULLS,
       NUCLEAR_FUSION},
      {"with Chaos Computers, level 5: Cortex Scanner", cortexOpen, NATIVE_LANGUAGES,
       CORTEX_SCANNER},
      {"with Chaos Computers, level 5, Cortex Scanner far: the way to it",
       {NUCLEAR_FUSION, ELECTRONIC_TECH, CHAOS_COMPUTERS}, CLOAKING, FLAK},
      {"level 4 is not sent to Cortex Scanner",
       {NUCLEAR_FUSION, ELECTRONIC_TECH, CHAOS_COMPUTERS}, IONIC_WEAPONS, ADVANCED_MEDICINE},
      {"level 5 without Chaos Computers: the way to Chaos Computers", {NUCLEAR_FUSION},
       NATIVE_LANGUAGES, ELECTRONIC_TECH},
      {"a known technology with nothing left below it", {METALLURGY}, METALLURGY, NO_TECH},
      {"nothing", {}, NO_TECH, NO_TECH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InitTech();
    for (int t : c.known) DiscoverTech(kSeat, &technology[t]);
    EXPECT_EQ(GetFirstLegalTech(kSeat, static_cast<TECHNOLOGY_LIST>(c.asked)), c.expected);
  }
}

TEST_F(FirstLegalTech, GivesNothingWhenNoStepIsOpen) {
  // Time Dilation has no prerequisites and opens only when everything else is known.
  Learn({NUCLEAR_FUSION, ELECTRONIC_TECH, CHAOS_COMPUTERS, FLAK, ROCKETRY,
         ANTI_MATTER_CONTAINMENT, TARGETTING_COMPUTERS, CORTEX_SCANNER});
  EXPECT_EQ(GetFirstLegalTech(kSeat, TIME_DILATION), NO_TECH);

  // A seat for which nothing is open (another seat's knowledge does not count).
  EXPECT_EQ(GetFirstLegalTech(kSeat + 1, ZERO_FRICTION_HULLS), NUCLEAR_FUSION);
  for (TECH& t : technology) t.whoCanBuild = 0;
  EXPECT_EQ(GetFirstLegalTech(kSeat + 1, ZERO_FRICTION_HULLS), NO_TECH);

  for (int bad : {-1, static_cast<int>(TOTAL_TECHNOLOGIES), 100}) {
    EXPECT_EQ(GetFirstLegalTech(kSeat, static_cast<TECHNOLOGY_LIST>(bad)), NO_TECH);
  }
  EXPECT_EQ(GetFirstLegalTech(-1, METALLURGY), NO_TECH);
  EXPECT_EQ(GetFirstLegalTech(NUM_SEATS, METALLURGY), NO_TECH);
}

// Prerequisites that run in a circle end the search instead of recursing without end.
TEST_F(FirstLegalTech, APrerequisiteCircleEnds) {
  const TECH savedA = technology[AUTOMATION];
  const TECH savedB = technology[HOVERWAY];
  technology[AUTOMATION].requires_[0] = HOVERWAY;
  technology[HOVERWAY].requires_[0] = AUTOMATION;
  EXPECT_EQ(GetFirstLegalTech(kSeat, AUTOMATION), NO_TECH);
  technology[AUTOMATION] = savedA;
  technology[HOVERWAY] = savedB;
}

}  // namespace
