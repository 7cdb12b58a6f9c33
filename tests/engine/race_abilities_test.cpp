#include <gtest/gtest.h>

#include <cstring>

#include "engine/game/race_abilities.h"
#include "engine/state/globals.h"

namespace {

// Rows read by the tests, named after what the rules use them for.
constexpr int kConstruction = 2;
constexpr int kMineIron = 3;
constexpr int kResearch = 5;
constexpr int kCreateArt = 8;
constexpr int kUpgrade = 21;
constexpr int kCapacity = 24;
constexpr int kTaxes = 26;
constexpr int kNewOwnerMorale = 27;
constexpr int kAttack = 29;
constexpr int kDefence = 30;
constexpr int kMindControl = 32;
constexpr int kSpeed = 46;
constexpr int kUnitOrders = 50;
constexpr int kTransportCost = 53;
constexpr int kUpkeep = 60;
constexpr int kFoodUpkeep = 61;

class RaceAbilities : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(chSkillLevel, 2, sizeof chSkillLevel); }
  // A seat in play with a race and a skill level.
  static void Seat(int seat, int race, int skill, int controller = CONTROLLER_LOCAL_HUMAN) {
    player[seat].controller = static_cast<int8_t>(controller);
    player[seat].race = static_cast<int8_t>(race);
    chSkillLevel[seat] = static_cast<int8_t>(skill);
  }
  static void Build(int type) {
    abilityType = type;
    InitAbilities();
  }
};

TEST_F(RaceAbilities, EachRuleGivesTheDocumentedValues) {
  struct Case {
    int type;
    int race;
    int row;
    int value;
  };
  const Case cases[] = {
      // The races as they are.
      {STANDARD_ABILITY, CHCHT, kConstruction, 120},
      {STANDARD_ABILITY, CHCHT, kResearch, 75},
      {STANDARD_ABILITY, CHCHT, kCapacity, 200},
      {STANDARD_ABILITY, CYTH, kFoodUpkeep, 50},
      {STANDARD_ABILITY, CYTH, kNewOwnerMorale, 0},
      {STANDARD_ABILITY, HUMAN, kCreateArt, 150},
      {STANDARD_ABILITY, HUMAN, kTransportCost, -1},
      {STANDARD_ABILITY, MAUG, kDefence, -2},
      {STANDARD_ABILITY, MAUG, kUnitOrders, 35},
      {STANDARD_ABILITY, RELU, kMindControl, 9},
      {STANDARD_ABILITY, TARTH, kAttack, 2},
      {STANDARD_ABILITY, UVAMOSK, kMineIron, 150},
      {STANDARD_ABILITY, UVAMOSK, kUpkeep, 70},
      // Every race takes the best of the seven: the largest value, or the smallest where less
      // is better (morale on a new owner, speed penalty, transport cost, food upkeep).
      {BEST_ABILITY, HUMAN, kConstruction, 120},
      {BEST_ABILITY, MAUG, kFoodUpkeep, 50},
      {BEST_ABILITY, CHCHT, kResearch, 125},
      {BEST_ABILITY, UVAMOSK, kTaxes, 120},
      {BEST_ABILITY, TARTH, kNewOwnerMorale, 0},
      {BEST_ABILITY, CYTH, kSpeed, -1},
      {BEST_ABILITY, RELU, kTransportCost, -1},
      {BEST_ABILITY, CHCHT, kDefence, 2},
      {BEST_ABILITY, HUMAN, kMindControl, 9},
      {BEST_ABILITY, CYTH, kUpkeep, 120},
      // Every race plays the neutral column.
      {NO_ABILITY, CHCHT, kConstruction, 100},
      {NO_ABILITY, UVAMOSK, kMineIron, 100},
      {NO_ABILITY, CYTH, kFoodUpkeep, 100},
      {NO_ABILITY, TARTH, kAttack, 0},
      {NO_ABILITY, CYTH, kNewOwnerMorale, 20},
      {NO_ABILITY, MAUG, kUnitOrders, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.type << " race " << c.race << " row " << c.row);
    Build(c.type);
    EXPECT_EQ(ability[c.row][c.race], c.value);
  }
}

TEST_F(RaceAbilities, BestAndNoneGiveEveryRaceTheSameTable) {
  for (int type : {BEST_ABILITY, NO_ABILITY}) {
    Build(type);
    for (int row = 0; row < ABILITY_ROWS; ++row) {
      for (int race = 1; race < NUM_PLAYABLE_RACES; ++race) {
        ASSERT_EQ(ability[row][race], ability[row][CHCHT]) << "rule " << type << " row " << row;
      }
    }
  }
  // Without abilities every task works at exactly 100 percent.
  Build(NO_ABILITY);
  for (int row = FIRST_TASK_ABILITY_ROW; row <= LAST_TASK_ABILITY_ROW; ++row) {
    EXPECT_EQ(ability[row][HUMAN], 100) << "row " << row;
  }
}

TEST_F(RaceAbilities, SkillLevelMovesTasksAndTaxesOfTheSeatsRace) {
  struct Case {
    int skill;
    int delta;
  };
  const Case cases[] = {{0, -20}, {1, -10}, {2, 0}, {3, 10}, {4, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skill " << c.skill);
    Seat(0, CHCHT, c.skill);
    Build(STANDARD_ABILITY);
    for (int row = FIRST_TASK_ABILITY_ROW; row <= LAST_TASK_ABILITY_ROW; ++row) {
      EXPECT_EQ(ability[row][CHCHT], startAbility[row][CHCHT] + c.delta) << "row " << row;
    }
    EXPECT_EQ(ability[kTaxes][CHCHT], 70 + c.delta);
    // Rows outside the tasks and taxes keep the table, and other races are untouched.
    EXPECT_EQ(ability[kCapacity][CHCHT], 200);
    EXPECT_EQ(ability[kDefence][CHCHT], -1);
    EXPECT_EQ(ability[kConstruction][CYTH], 100);
  }
}

TEST_F(RaceAbilities, OnlySeatsInPlayAreAdjusted) {
  Seat(0, CYTH, 0, CONTROLLER_FIRST_COMPUTER);  // a computer counts
  Seat(1, HUMAN, 4, CONTROLLER_EMPTY);          // nobody plays it
  Seat(2, MAUG, 4, -1);                         // unclaimed during a network load
  Seat(3, TARTH, 4, CONTROLLER_REMOTE_HUMAN);
  Build(NO_ABILITY);
  EXPECT_EQ(ability[kUpgrade][CYTH], 80);
  EXPECT_EQ(ability[kUpgrade][HUMAN], 100);
  EXPECT_EQ(ability[kUpgrade][MAUG], 100);
  EXPECT_EQ(ability[kUpgrade][TARTH], 120);
  EXPECT_EQ(ability[kTaxes][TARTH], 120);
}

TEST_F(RaceAbilities, RebuildingDoesNotStackSkillAdjustments) {
  // The table is rebuilt after every load; a second build must not apply the skill again.
  Seat(0, HUMAN, 4);
  Build(STANDARD_ABILITY);
  Build(STANDARD_ABILITY);
  EXPECT_EQ(ability[kCreateArt][HUMAN], 170);
  EXPECT_EQ(ability[kTaxes][HUMAN], 140);
  // A change of rule replaces the whole table.
  Build(NO_ABILITY);
  EXPECT_EQ(ability[kCreateArt][HUMAN], 120);
  EXPECT_EQ(ability[kTransportCost][HUMAN], 0);
}

TEST_F(RaceAbilities, BadValuesFromOutsideAreHarmless) {
  // A skill level or a race out of range (a corrupt save, another machine) leaves the table as
  // the rule builds it instead of stopping the game or writing outside the table.
  Seat(0, HUMAN, 7);
  Seat(1, CYTH, -3);
  Seat(2, static_cast<int8_t>(RACE_NONE), 0);
  Seat(3, 9, 4);
  Build(STANDARD_ABILITY);
  EXPECT_EQ(ability[kCreateArt][HUMAN], 150);
  EXPECT_EQ(ability[kFoodUpkeep][CYTH], 50);
  for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
    EXPECT_EQ(ability[kConstruction][race], startAbility[kConstruction][race]) << race;
  }
  // An unknown rule plays without abilities.
  Build(9);
  EXPECT_EQ(ability[kConstruction][CHCHT], 100);

  AdjustProduction(7, 50);
  AdjustProduction(-1, 50);
  EXPECT_EQ(ability[kConstruction][UVAMOSK], 100);
}

TEST_F(RaceAbilities, LookupsBySeatAndRace) {
  Seat(4, UVAMOSK, 2);
  Seat(5, static_cast<int8_t>(RACE_NONE), 2);
  Build(STANDARD_ABILITY);
  EXPECT_EQ(SeatAbility(4, kMineIron), 150);
  EXPECT_EQ(RaceAbility(UVAMOSK, kUpkeep), 70);
  // No race, no seat: the neutral value; no row: 0.
  EXPECT_EQ(SeatAbility(5, kMineIron), 100);
  EXPECT_EQ(SeatAbility(-1, kUnitOrders), 20);
  EXPECT_EQ(SeatAbility(NUM_SEATS, kTaxes), 100);
  EXPECT_EQ(RaceAbility(SKIRINEEN, kNewOwnerMorale), 20);
  EXPECT_EQ(RaceAbility(HUMAN, ABILITY_ROWS), 0);
  EXPECT_EQ(RaceAbility(HUMAN, -1), 0);
}

}  // namespace
