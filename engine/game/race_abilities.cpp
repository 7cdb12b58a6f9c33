#include "engine/game/race_abilities.h"

#include <algorithm>
#include <cstring>

#include "engine/game/debug_aids.h"
#include "engine/state/globals.h"

// Columns: ChCh't, Cyth, Human, Maug, Re'lu, Tarth, Uva Mosk, neutral.
const int16_t startAbility[ABILITY_ROWS][ABILITY_COLUMNS] = {
    { 100,  100,  100,  100,  100,  100,  100,  100},  //  0 task NO_TASK
    { 100,  100,  100,  100,  100,  100,  100,  100},  //  1 task DEFEND_ME
    { 120,  100,  100,  100,  100,  100,  100,  100},  //  2 task CONSTRUCTION
    { 100,  100,  100,  100,  100,  100,  150,  100},  //  3 task MINE_IRON
    { 100,  100,  100,  100,  100,  100,  150,  100},  //  4 task MINE_ENDURIUM
    {  75,  100,  100,  125,  100,  100,  100,  100},  //  5 task RESEARCH_TECH
    { 100,  100,  100,  125,  100,  100,  100,  100},  //  6 task BUILD_ELEC
    { 100,  100,  100,  100,  100,  100,  100,  100},  //  7 task CULTURE_PEOPLE
    { 100,  100,  150,   80,  100,  100,  100,  100},  //  8 task CREATE_ART
    { 100,  100,  100,  110,  100,  100,  100,  100},  //  9 task BUILD_STEEL
    { 100,  100,  100,  110,  100,  100,  100,  100},  // 10 task BUILD_TRIIDIUM
    { 110,  100,  100,  110,  100,  100,  100,  100},  // 11 task BUILD_UNITS
    { 100,  100,  100,  100,  100,  150,  125,  100},  // 12 task GROW_FOOD
    { 100,  100,  100,  100,  100,  100,  150,  100},  // 13 task MAKE_WOOD
    { 100,  100,  130,  100,  100,  100,  100,  100},  // 14 task TRADE
    { 100,  100,  100,  100,  100,  100,  150,  100},  // 15 task MAKE_ENERGY
    { 100,  100,  100,  100,  100,  100,  100,  100},  // 16 task BUILD_PODS
    { 100,  100,  100,  100,  100,  100,  100,  100},  // 17 task CLONE
    { 100,  100,  100,  100,  100,  100,  125,  100},  // 18 task TRAIN_UNITS
    { 100,  100,  100,  100,  100,  100,  100,  100},  // 19 task HEAL_MILITIA
    { 100,  100,  100,  100,  100,  100,  100,  100},  // 20 task HOUSE_PEOPLE
    { 100,  100,  100,  100,  100,  100,  100,  100},  // 21 task UPGRADE
    { 100,  100,  100,  100,  100,  100,  100,  100},  // 22 territory morale
    {  80,   80,   80,   80,   80,   80,   80,   80},  // 23 unused
    { 200,  100,  100,  100,  100,  100,  100,  100},  // 24 labour and population capacity, housing
    { 150,  100,  100,  100,  100,  100,  100,  100},  // 25 population growth
    {  70,   75,  120,  100,  100,  100,   80,  100},  // 26 taxes
    {  20,    0,   20,   30,   20,   20,   10,   20},  // 27 morale under a new owner, revolts
    {  10,    0,   10,   15,   10,   10,   10,   10},  // 28 unused
    {   0,    0,    0,    0,    0,    2,    0,    0},  // 29 attack strength
    {  -1,    0,    0,   -2,    0,    2,    0,    0},  // 30 defence strength
    {   0,    4,    0,    0,    0,    0,    0,    0},  // 31 mind-blast strength
    {   0,    0,    0,    0,    9,    0,    0,    0},  // 32 mind-control strength
    {   0,    0,  100,    0,    0,    0,    0,    0},  // 33 berserk
    {   0,    0,    0,    0,    0,    1,    0,    0},  // 34 juggernaut
    {   0,    0,    0,    0,    0,    1,    0,    0},  // 35 attack strength
    {   0,    0,    0,    0,   -1,    2,    0,    0},  // 36 defence strength
    {   1,    0,    0,    0,    0,    0,    0,    0},  // 37 attack strength
    {   0,    0,    0,    0,    0,    1,    0,    0},  // 38 defence strength
    {   0,    0,    0,    0,    0,   -1,    0,    0},  // 39 attack strength
    {   0,    0,    0,    0,    0,   -2,    0,    0},  // 40 defence strength
    {   0,    0,    0,    0,    0,    0,    0,    0},  // 41 attack strength
    {   0,    0,    0,    0,    0,    0,    0,    0},  // 42 defence strength
    {   0,    0,    0,    0,   -1,    1,    0,    0},  // 43 attack strength
    {   0,    0,    0,    0,   -1,    1,    0,    0},  // 44 defence strength
    {   0,    0,    0,    0,    0,    0,   20,    0},  // 45 accuracy
    {  -1,    0,    0,    0,    0,    0,    0,    0},  // 46 speed
    {   0,    0,    0,    0,    1,    0,    0,    0},  // 47 mission legality
    {   0,    0,    0,    0,    0,   20,    0,    0},  // 48 chance of a spy being caught
    {   0,    0,    0,    0,    0,    0,   10,    0},  // 49 chance of a spy being caught
    {  20,   20,   20,   35,   20,   20,   20,   20},  // 50 unit orders
    { 100,  100,  150,  100,  100,  100,  100,  100},  // 51 scandals
    {   0,    0,    0,    0,    1,    0,    0,    0},  // 52 satellite sight of all territories
    {   0,    0,   -1,    0,    0,    0,    0,    0},  // 53 transport path cost
    {   0,    0,    0,    0,    0,    0,    1,    0},  // 54 spying by unit type
    {   0,    0,    0,    0,    0,    0,    0,    0},  // 55 jump research
    {   0,    1,    0,    0,    0,    0,    0,    0},  // 56 mission legality
    {   0,    0,    0,    0,    0,    0,   50,    0},  // 57 mission legality and unit orders
    {   0,    0,    0,    1,    0,    0,    0,    0},  // 58 mission legality
    {   1,    0,    0,    0,    0,    0,    0,    0},  // 59 mission legality
    { 100,  100,  120,  100,  100,  100,   70,  100},  // 60 upkeep
    { 100,   50,  100,  100,  100,  100,  100,  100},  // 61 food upkeep
};

namespace {

// Rows where a smaller value serves the race better; the best-ability rule takes their minimum.
constexpr int kLowerIsBetter[] = {22, 27, 28, 46, 48, 51, 53, 61};

// Skill levels 0..4 move the efficiencies by these points; 2 is the standard game.
constexpr int kSkillDelta[] = {-20, -10, 0, 10, 20};

bool IsAbilityRow(int row) { return row >= 0 && row < ABILITY_ROWS; }
bool IsRaceColumn(int race) { return race >= 0 && race < NUM_PLAYABLE_RACES; }

int16_t BestOverRaces(int row) {
  const int16_t* values = startAbility[row];
  if (IsLowerAbilityBetter(row)) {
    const int16_t best = *std::min_element(values, values + NUM_PLAYABLE_RACES);
    return std::min<int16_t>(best, 100);
  }
  const int16_t best = *std::max_element(values, values + NUM_PLAYABLE_RACES);
  return std::max<int16_t>(best, 0);
}

}  // namespace

int IsLowerAbilityBetter(int row) {
  return std::find(std::begin(kLowerIsBetter), std::end(kLowerIsBetter), row) !=
                 std::end(kLowerIsBetter)
             ? 1
             : 0;
}

void InitAbilities() {
  std::memset(ability, 0, sizeof ability);
  for (int row = 0; row < ABILITY_ROWS; ++row) {
    for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
      switch (abilityType) {
        case STANDARD_ABILITY:
          ability[row][race] = startAbility[row][race];
          break;
        case BEST_ABILITY:
          ability[row][race] = BestOverRaces(row);
          break;
        case NO_ABILITY:
          ability[row][race] = startAbility[row][NEUTRAL_ABILITY_COLUMN];
          break;
        default:
          // An unknown rule from a saved game or another machine: play without abilities
          // rather than with an empty table.
          ability[row][race] = startAbility[row][NEUTRAL_ABILITY_COLUMN];
          break;
      }
    }
  }

  for (int seat = 0; seat < NUM_SEATS; ++seat) {
    if (player[seat].controller < 1) continue;
    const int skill = chSkillLevel[seat];
    // Skill levels arrive in saved games and from other machines; one out of range plays as
    // the standard level instead of stopping the game.
    if (skill < 0 || skill > 4) {
      DebugMessageF("InitAbilities: seat %d has skill level %d; played as standard", seat, skill);
      continue;
    }
    if (kSkillDelta[skill] != 0) AdjustProduction(player[seat].race, kSkillDelta[skill]);
  }
}

void AdjustProduction(int race, int delta) {
  if (!IsRaceColumn(race)) return;
  for (int row = FIRST_TASK_ABILITY_ROW; row <= LAST_TASK_ABILITY_ROW; ++row) {
    ability[row][race] = static_cast<int16_t>(ability[row][race] + delta);
  }
  ability[TAX_ABILITY_ROW][race] = static_cast<int16_t>(ability[TAX_ABILITY_ROW][race] + delta);
}

int RaceAbility(int race, int row) {
  if (!IsAbilityRow(row)) return 0;
  if (!IsRaceColumn(race)) return startAbility[row][NEUTRAL_ABILITY_COLUMN];
  return ability[row][race];
}

int SeatAbility(int seat, int row) {
  if (seat < 0 || seat >= NUM_SEATS) return RaceAbility(-1, row);
  return RaceAbility(player[seat].race, row);
}
