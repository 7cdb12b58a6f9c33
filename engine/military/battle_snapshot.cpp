/*
 * Copies what a battle needs to know about seats, pacts, technology and terrain into one plain
 * record, and answers questions about that record. TakeBattleSnapshot fills the seat tables before
 * it looks at the territory, so a null territory still leaves a usable record. The Snap queries
 * read only the record they are given and return a fixed fallback for a seat or tile out of range.
 */
#include "engine/military/battle_snapshot.h"

#include <cstring>

#include "engine/game/pacts.h"
#include "engine/military/missions.h"
#include "engine/state/globals.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"

namespace {

// The cell terrain of a settlement tile as the battle map lays it: plain water is 6, water under
// platform marks keeps its low nibble (15), land its terrain kind.
uint8_t CellTerrainOf(int16_t groundType) {
  if (groundType == GROUND_WATER) return 6;
  // The mask drops the mark bits above the low nibble, so 0x4003 gives 3.
  return static_cast<uint8_t>(groundType & 0xF);
}

}  // namespace

void TakeBattleSnapshot(BattleSnapshot* snap, const tagTer* t) {
  std::memset(snap, 0, sizeof *snap);
  for (int p = 0; p < NUM_SEATS; ++p) {
    snap->race[p] = static_cast<uint8_t>(player[p].race);
    snap->skillLevel[p] = chSkillLevel[p];
    uint8_t bits = 0;
    if (SeatKnowsTech(p, POWER_CELLS)) bits |= SNAP_POWER_CELLS;
    if (SeatKnowsTech(p, PSI_HELMET)) bits |= SNAP_PSI_HELMET;
    if (SeatKnowsTech(p, TARGETTING_COMPUTERS)) bits |= SNAP_TARGETTING_COMPUTERS;
    if (SeatKnowsTech(p, ADVANCED_STRUCTURES)) bits |= SNAP_ADVANCED_STRUCTURES;
    snap->knows[p] = bits;
    for (int q = 0; q < NUM_SEATS; ++q) {
      // A seat's entry with itself is 0, so asking about two equal seats reports no pact.
      snap->militaryPact[p][q] = p != q && HasPactType(p, q, ALLIANCE_MILITARY) ? 1 : 0;
    }
  }
  snap->owner = -1;
  // Filled before the null check, so that a battle without a territory reads water and not the 0
  // left by memset.
  for (int i = 0; i < SETTLEMENT_TILES; ++i) snap->tileTerrain[i] = 6;
  if (t == nullptr) return;
  snap->owner = IsSeat(t->owner) ? t->owner : -1;
  snap->baseTerrain = t->baseTerrain;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const S_TILE tile = t->settlement[i];
    snap->tileTerrain[i] = CellTerrainOf(tile.groundType);
  }
}

int SnapRace(const BattleSnapshot& snap, int seat) { return IsSeat(seat) ? snap.race[seat] : 255; }

int SnapSkillLevel(const BattleSnapshot& snap, int seat) {
  if (!IsSeat(seat)) return 2;
  const int level = snap.skillLevel[seat];
  return level >= 0 && level <= 4 ? level : 2;
}

int SnapKnows(const BattleSnapshot& snap, int seat, uint8_t bit) {
  return IsSeat(seat) && (snap.knows[seat] & bit) != 0 ? 1 : 0;
}

int SnapMilitaryPact(const BattleSnapshot& snap, int a, int b) {
  return IsSeat(a) && IsSeat(b) ? snap.militaryPact[a][b] : 0;
}

int SnapTileTerrain(const BattleSnapshot& snap, int tile) {
  return tile >= 0 && tile < SETTLEMENT_TILES ? snap.tileTerrain[tile] : 7;
}
