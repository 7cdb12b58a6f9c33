// What a battle's rules read from outside the battle, copied once when the battle is set up.
//
// A battle is fought in the combat phase and replayed later by the view, after the players may
// have made or broken pacts, learnt technologies, lost the territory or rebuilt it. Both runs read
// these copies instead of the live game records, so the replay repeats the fight draw for draw.
#pragma once
#include <cstdint>

#include "engine/state/game_limits.h"

struct tagTer;

// Per-seat technology bits of BattleSnapshot::knows.
inline constexpr uint8_t SNAP_POWER_CELLS = 0x1;
inline constexpr uint8_t SNAP_PSI_HELMET = 0x2;
inline constexpr uint8_t SNAP_TARGETTING_COMPUTERS = 0x4;
inline constexpr uint8_t SNAP_ADVANCED_STRUCTURES = 0x8;

struct BattleSnapshot {
  uint8_t race[NUM_SEATS];        // RACES of each seat, 255 none
  int8_t skillLevel[NUM_SEATS];   // chSkillLevel, 0..4 (out of range values read as 2)
  uint8_t knows[NUM_SEATS];       // SNAP_ bits
  uint8_t militaryPact[NUM_SEATS][NUM_SEATS];  // HasPactType(i, j, ALLIANCE_MILITARY)
  int8_t owner;                   // the territory's owner, -1 nobody
  int8_t baseTerrain;             // 0 sea, 4 mountain
  uint8_t tileTerrain[SETTLEMENT_TILES];  // cell terrain code of each settlement tile: 0..6, 15
};

// Fills snap from the live records of territory t (null t: no territory, every seat unknown).
// Draws nothing.
void TakeBattleSnapshot(BattleSnapshot* snap, const tagTer* t);

// Queries on a snapshot; a seat outside 0..6 knows nothing, has race 255, skill 2 and no pacts.
int SnapRace(const BattleSnapshot& snap, int seat);
int SnapSkillLevel(const BattleSnapshot& snap, int seat);
int SnapKnows(const BattleSnapshot& snap, int seat, uint8_t bit);
int SnapMilitaryPact(const BattleSnapshot& snap, int a, int b);
// The cell terrain code of a settlement tile (0..35), 7 outside.
int SnapTileTerrain(const BattleSnapshot& snap, int tile);
