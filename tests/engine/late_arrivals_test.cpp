// Races that land in the middle of a campaign game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "engine/economy/buildings.h"
#include "engine/game/campaign.h"
#include "engine/game/debug_aids.h"
#include "engine/game/late_arrivals.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "screens/event_log.h"
#include "support/event_recorder.h"
#include "support/fixture_world.h"
#include "support/production_fixture.h"
#include "support/state_image.h"

namespace late_arrivals_test {

// Outlives each test, so a test that counts these texts clears the list first.
std::vector<std::string> debugTexts;
void CollectDebug(const char* text) { debugTexts.emplace_back(text); }

// Tally of one seat's units, filled by UnitsOf from a single walk of the unit pool.
struct SeatUnits {
  int total = 0;
  int colonizers = 0;
  int seasoned = 0;  // with the arrival's 200 experience
  std::vector<int> territories;
};

// Walks the whole pool, where type 0 marks a free record. One territory number is stored per unit,
// so a caller can check that every unit stands on the landing site.
SeatUnits UnitsOf(int seat) {
  SeatUnits u;
  for (const tagArmy& a : armies) {
    const int type = a.type;
    const int owner = a.owner;
    if (type == 0 || owner != seat) continue;
    ++u.total;
    u.colonizers += type == COLONIZER;
    u.seasoned += a.experience == LATE_TROOP_EXPERIENCE;
    u.territories.push_back(TerRefNumber(ByValue(a.curTerritory)));
  }
  return u;
}

// Adds up the starting troops listed for one arrival, either the colonizers or all the others, so
// the expected counts follow the table instead of being typed in.
int Troops(int entry, bool colonizers) {
  int n = 0;
  for (const ARMY_COUNT& c : LateArrivalData[entry].StartingTroops) {
    if ((c.eType == COLONIZER) == colonizers) n += c.iCount;
  }
  return n;
}

// Looks tile by tile through the settlement, because many tiles hold no building and BuildingAt
// then gives null.
bool HasBuilding(int t, int type) {
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    const tagBuilding* b = BuildingAt(&territory[t], where);
    if (b != nullptr && b->type == type) return true;
  }
  return false;
}

// Turns on the features the table lists for the scenario, one bit per attribute. An attribute of 0
// would set bit 0, so that bit is masked off at the end.
void PlayScenario(int number) {
  CampaignGameNumber = number;
  uint32_t bits = 0;
  for (const CAMPAIGN_FEATURE& f : CampaignFeatures[number].feature) bits |= 1u << f.attribute;
  fCampaignFeaturesFlags = static_cast<int32_t>(bits & ~1u);
}

// Three land territories 1-2-3 and a sea (4), four seats: 0 and 1 hold territories 1 and 3,
// seats 2 and 3 are both Uva Mosk.
class LateArrivalTest : public ::testing::Test {
 protected:
  // Territory 2 gets no owner here, which leaves it as the free land an arrival can take.
  void SetUp() override {
    BuildFixtureWorld();
    SeatPlayers(4);
    player[2].race = UVAMOSK;
    player[3].race = UVAMOSK;
    ReadyTerritory(1, 0, 300);
    ReadyTerritory(3, 1, 300);
    localHumanPlayer = 0;
    computerSkill = 3;
  }
  EventRecorder log_;
};

TEST_F(LateArrivalTest, ScenarioEightLandsItsRaceAtTheStepBeforeItsArrivalTurn) {
  PlayScenario(8);  // entry 0 arrives at turn 20
  // The turn must match exactly: 18 is one too early, and 20, the arrival turn itself, is already
  // too late.
  for (const int turn : {1, 18, 20}) {
    gameTurn = turn;
    LateArrival();
    EXPECT_EQ(numPlayers, 4) << turn;
  }
  gameTurn = 19;
  LateArrival();
  ASSERT_EQ(numPlayers, 5);
  const PLAYER& p = player[4];
  EXPECT_EQ(ByValue(p.race), CHCHT);
  EXPECT_EQ(ByValue(p.controller), CONTROLLER_FIRST_COMPUTER);
  EXPECT_EQ(ByValue(p.pNum), 4);
  EXPECT_EQ(ByValue(p.sendTo), 127);
  EXPECT_EQ(ByValue(p.taxRate), 2);
  EXPECT_EQ(ByValue(p.homeTerritory), 2) << "zone 2 is the only one on this planet";
  EXPECT_EQ(ByValue(chSkillLevel[4]), 3);
  EXPECT_EQ(Credits(4), 10000);
  // Seats 2 and 3 share the race, yet the pact goes to seat 2 alone and is readable from both
  // sides.
  EXPECT_EQ(HasPactType(2, 4, ALLIANCE_MILITARY), 1) << "the first Uva Mosk seat";
  EXPECT_EQ(HasPactType(4, 2, ALLIANCE_MILITARY), 1);
  EXPECT_EQ(HasAPact(3, 4), 0);
  EXPECT_EQ(HasAPact(0, 4), 0);

  const tagTer& t = territory[2];
  EXPECT_EQ(ByValue(t.owner), 4);
  EXPECT_EQ(ByValue(t.energySupply), 100);
  EXPECT_EQ(ByValue(t.population), 200) << "two colonizers";
  EXPECT_EQ(ByValue(t.orgPopulation), 200);
  // Material numbers start at 1 and this array at 0, hence the m - 1 below.
  const int materials[] = {5000, 3000, 100, 500, 500, 0, 0, 20, 10, 10};
  for (int m = 1; m < TOTAL_MATERIALS; ++m) EXPECT_EQ(Stock(2, m), materials[m - 1]) << m;
  EXPECT_TRUE(HasBuilding(2, HOUSING3));
  EXPECT_TRUE(HasBuilding(2, GOVERNMENT));

  const SeatUnits units = UnitsOf(4);
  // The two colonizers were turned into 200 people, so the units are the table's other troops and
  // nothing more.
  EXPECT_EQ(units.total, Troops(0, false));
  EXPECT_EQ(units.colonizers, 0);
  EXPECT_EQ(units.seasoned, units.total) << "every unit arrives with 200 experience";
  for (const int where : units.territories) EXPECT_EQ(where, 2);

  for (const TECH& tech : technology) {
    // whoKnows holds one bit per seat, and bit 4 is the newcomer's.
    const bool known = (tech.whoKnows & (1 << 4)) != 0;
    EXPECT_EQ(known, tech.level == 1) << tech.name << ": up to level 1, and 0 is nothing";
  }
  ASSERT_EQ(log_.Count(E_LATE_ARRIVING_RACE), 1);
  EXPECT_EQ(log_.Of(E_LATE_ARRIVING_RACE)[0].seat, 0) << "told to the local human";
  EXPECT_EQ(log_.Of(E_LATE_ARRIVING_RACE)[0].a, raceNames[CHCHT]);
  EXPECT_EQ(log_.Of(E_LATE_ARRIVING_RACE)[0].b, "T2");
}

TEST_F(LateArrivalTest, NothingArrivesWithoutTheFeature) {
  const struct {
    int number;
    uint32_t bits;
  } cases[] = {{0, 0xFFFFFFFFu}, {8, 0}, {43, 0xFFFFFFFFu}, {9, 1u << LATE_ARRIVAL}};
  // Turn 19 would bring scenario 8's race, so in that case the cleared flags alone hold it back.
  // Scenario 9 shows the reverse: the feature bit is set and still nobody comes.
  gameTurn = 19;
  const StateImage before = TakeStateImage();
  for (const auto& c : cases) {
    CampaignGameNumber = c.number;
    fCampaignFeaturesFlags = static_cast<int32_t>(c.bits);
    LateArrival();
    EXPECT_EQ(numPlayers, 4) << c.number;
  }
  // The loop changed these two after the first image was taken. They go back to 0 so that the
  // comparison sees only what LateArrival did.
  CampaignGameNumber = 0;
  fCampaignFeaturesFlags = 0;
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
}

TEST_F(LateArrivalTest, ColonizersOnAFreeZoneBecomePeopleAndTechLevelZeroKnowsNothing) {
  PlayScenario(14);  // entry 1 arrives at turn 25; its first zone is territory 1
  // Takes the first zone away from seat 0, which makes it free for the landing.
  ReadyTerritory(1, -1, 0);
  player[2].race = HUMAN;
  gameTurn = 24;
  LateArrival();
  ASSERT_EQ(numPlayers, 5);
  EXPECT_EQ(ByValue(territory[1].owner), 4);
  // Seven colonizers become 100 people each on land that had none.
  EXPECT_EQ(ByValue(territory[1].population), 700);
  EXPECT_EQ(UnitsOf(4).colonizers, 0);
  EXPECT_EQ(Credits(4), 700);
  EXPECT_EQ(HasPactType(2, 4, ALLIANCE_MILITARY), 1) << "seat 2 is the human race";
  for (const TECH& tech : technology) {
    EXPECT_EQ(tech.whoKnows & (1 << 4), 0) << tech.name << ": only level 0, which is nothing";
  }
}

TEST_F(LateArrivalTest, AllZonesTakenLandsOnTheFirstWithoutBuildingsAndColonizersAsUnits) {
  PlayScenario(14);
  player[2].race = HUMAN;
  gameTurn = 24;
  // Counts the used building records, type 0 being a free one, before the landing.
  const int buildingsBefore = [] {
    int n = 0;
    for (const tagBuilding& b : building) n += b.type != 0;
    return n;
  }();
  LateArrival();
  ASSERT_EQ(numPlayers, 5);
  EXPECT_EQ(ByValue(territory[1].owner), 0) << "still seat 0's";
  EXPECT_EQ(ByValue(territory[1].population), 300);
  int buildingsAfter = 0;
  for (const tagBuilding& b : building) buildingsAfter += b.type != 0;
  EXPECT_EQ(buildingsAfter, buildingsBefore);
  const SeatUnits units = UnitsOf(4);
  EXPECT_EQ(units.colonizers, 7) << "colonizers come as units on another's territory";
  // On another seat's land the seven colonizers stay units, so they come on top of the table's
  // other troops.
  EXPECT_EQ(units.total, Troops(1, false) + 7);
  EXPECT_EQ(units.seasoned, units.total);
  for (const int where : units.territories) EXPECT_EQ(where, 1);
  EXPECT_EQ(ByValue(player[4].homeTerritory), 1);
}

TEST_F(LateArrivalTest, TheLandingSiteIsTheFirstFreeZoneOnThePlanetElseTheFirstZone) {
  // Entry 6's zones are 8, 25, 5 and 3; entry 3's are all beyond this planet.
  FixtureWorldOptions options;
  options.landCount = 7;
  BuildFixtureWorld(options);
  ASSERT_GE(world.numTerritories, 8);
  // Each case gives the owned zones, the unreal ones, the planet's size and the expected site.
  // With 8 owned, 25 is beyond the planet and 5 is next. With all owned, the fallback is the first
  // zone, 8; if that one is unreal or off the planet, the answer is 0 and no later zone is tried.
  const struct {
    std::vector<int> owned;
    std::vector<int> unreal;
    int numTerritories;
    int site;
  } cases[] = {
      {{}, {}, 8, 8},         {{8}, {}, 8, 5},      {{8, 5}, {}, 8, 3},
      {{8, 5, 3}, {}, 8, 8},  {{8, 5, 3}, {8}, 8, 0}, {{}, {8}, 8, 5},
      {{}, {}, 7, 5},         {{5, 3}, {}, 7, 0},
  };
  for (const auto& c : cases) {
    // Owners and flags set by one case would leak into the next without a new world.
    BuildFixtureWorld(options);
    world.numTerritories = static_cast<int16_t>(c.numTerritories);
    for (const int t : c.owned) territory[t].owner = 1;
    for (const int t : c.unreal) territory[t].flags = territory[t].flags | TER_FLAG_NOT_REAL;
    EXPECT_EQ(PickLandingSite(6), c.site) << c.owned.size() << " " << c.unreal.size() << " "
                                          << c.numTerritories;
  }
  EXPECT_EQ(PickLandingSite(3), 0);
  for (const int bad : {-1, 10, 1000}) EXPECT_EQ(PickLandingSite(bad), 0);
}

TEST_F(LateArrivalTest, AnArrivalWithNowhereToLandOrNoFreeSeatIsSkippedWithANote) {
  const DebugReceiver previous = SetDebugReceiver(&CollectDebug);
  debugTexts.clear();
  PlayScenario(22);  // entry 4 at turn 20 (no zone here), entry 5 at turn 30 (zone 3)
  gameTurn = 19;
  StateImage before = TakeStateImage();
  LateArrival();
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  EXPECT_EQ(debugTexts.size(), 1u);

  // Seven seats leave no room for another player, so entry 5 is skipped although its zone exists.
  SeatPlayers(7);
  gameTurn = 29;
  before = TakeStateImage();
  LateArrival();
  EXPECT_EQ(FirstDifference(before, TakeStateImage()), "");
  EXPECT_EQ(debugTexts.size(), 2u);
  // Put back before the ASSERT below, which would leave the test at once on failure.
  SetDebugReceiver(previous);

  SeatPlayers(4);
  // The turn is still 29, so the entry just refused for want of a seat now lands.
  LateArrival();
  ASSERT_EQ(numPlayers, 5) << "the later pair of the scenario";
  EXPECT_EQ(ByValue(player[4].race), TARTH);
  EXPECT_EQ(ByValue(player[4].homeTerritory), 3);
}

}  // namespace late_arrivals_test
