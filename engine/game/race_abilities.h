// Race abilities: the table of 62 values that sets the races apart, and the working copy
// `ability` that the rules of production, logistics, combat, espionage and research read.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

// Columns of startAbility: the seven races by RACES value, then the neutral column used when
// abilities are switched off.
inline constexpr int ABILITY_COLUMNS = 8;
inline constexpr int NEUTRAL_ABILITY_COLUMN = 7;

// Rows 0..21 are percent efficiencies indexed by BUILDING_TASKS; row 26 scales taxes. These are
// the rows a skill level moves.
inline constexpr int FIRST_TASK_ABILITY_ROW = 0;
inline constexpr int LAST_TASK_ABILITY_ROW = 21;
inline constexpr int TAX_ABILITY_ROW = 26;

extern const int16_t startAbility[ABILITY_ROWS][ABILITY_COLUMNS];

// 1 for the rows where a smaller value serves the race better.
int IsLowerAbilityBetter(int row);

// Rebuilds `ability` from startAbility, the ability rule `abilityType` and the skill level of
// every seat in play. Run after each new game is set up and after each load.
void InitAbilities();

// Adds delta to every task efficiency and to the tax row of one race. A race outside 0..6 is
// ignored.
void AdjustProduction(int race, int delta);

// The working value of one row for a race. A row outside the table gives 0; a race outside
// 0..6 (no race chosen, a corrupt record) gives the neutral value, so callers never index out
// of the table.
int RaceAbility(int race, int row);
// The same for the race a seat plays; a seat outside 0..6 gives the neutral value.
int SeatAbility(int seat, int row);
