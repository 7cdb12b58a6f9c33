/*
 * Repacks the unit and building pools in place. The order matters: the new positions are worked
 * out first, every reference is rewritten through them while the records still stand in their old
 * places, and only then do the records move. The free lists and sort orders are rebuilt last, from
 * the final layout.
 */
#include "support/pool_compaction.h"

#include <array>
#include <cstring>
#include <vector>

#include "ai/ai_services.h"
#include "engine/economy/buildings.h"
#include "engine/game/sort_orders.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"

namespace {

// newIndex[old] for every used record of a pool of N, the used ones packed at the front in the
// reverse of their present order; -1 for free records.
template <typename Record, size_t N>
std::array<int, N> ReversedPacking(const Record (&pool)[N]) {
  // Walking from the end gives the last used record position 0: with records 0, 2 and 5 in use, 5
  // goes to 0, 2 to 1 and 0 to 2.
  std::array<int, N> newIndex;
  newIndex.fill(-1);
  int next = 0;
  for (size_t i = N; i-- > 0;) {
    if (pool[i].type != 0) newIndex[i] = next++;
  }
  return newIndex;
}

// An empty reference, one out of range and one to a free record all become the empty reference 0.
template <typename T, size_t N>
Ref<T> Remap(Ref<T> r, const std::array<int, N>& newIndex) {
  const int old = RefIndex(r);
  if (old < 0 || old >= static_cast<int>(N) || newIndex[static_cast<size_t>(old)] < 0) {
    return Ref<T>{0};
  }
  return RefFromIndex<T>(static_cast<size_t>(newIndex[static_cast<size_t>(old)]));
}

template <typename Record, size_t N>
void Permute(Record (&pool)[N], const std::array<int, N>& newIndex) {
  std::vector<Record> moved(N);
  // Positions that receive no record stay all zero, so the free records behind the packed ones
  // carry nothing over.
  std::memset(static_cast<void*>(moved.data()), 0, sizeof(Record) * N);
  for (size_t i = 0; i < N; ++i) {
    if (newIndex[i] >= 0) moved[static_cast<size_t>(newIndex[i])] = pool[i];
  }
  std::memcpy(static_cast<void*>(pool), moved.data(), sizeof(Record) * N);
}

}  // namespace

void CompactPools() {
  const auto armyIndex = ReversedPacking(armies);
  const auto buildingIndex = ReversedPacking(building);
  // Taken as an index now, because after Permute the pointer would address another record.
  const int movingOld = RefIndex(ArmyRefOf(movingArmy));

  for (tagTer& t : territory) {
    t.defenders = Remap(t.defenders, armyIndex);
    t.invaders = Remap(t.invaders, armyIndex);
    for (int k = 0; k < SETTLEMENT_TILES; ++k) {
      // The tile is changed in a copy and stored back whole.
      S_TILE tile = t.settlement[k];
      tile.building = Remap(tile.building, buildingIndex);
      t.settlement[k] = tile;
    }
  }
  for (tagArmy& a : armies) {
    if (a.type == NO_UNIT) continue;
    for (int slot = 0; slot < 3; ++slot) {
      PACKED_SET(a.cargo, slot, Remap(PACKED_GET(a.cargo, slot), armyIndex));
    }
    a.nextArmy = Remap(a.nextArmy, armyIndex);
    a.prevArmy = Remap(a.prevArmy, armyIndex);
    a.homeBuilding = Remap(a.homeBuilding, buildingIndex);
  }
  for (auto& seat : taskForce) {
    for (TASK_FORCE& tf : seat) {
      for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
        PACKED_SET(tf.army, m, Remap(PACKED_GET(tf.army, m), armyIndex));
      }
    }
  }

  Permute(armies, armyIndex);
  Permute(building, buildingIndex);
  movingArmy = movingOld >= 0 && armyIndex[static_cast<size_t>(movingOld)] >= 0
                   ? &armies[armyIndex[static_cast<size_t>(movingOld)]]
                   : nullptr;
  // Permute has zeroed the free records, links included, so their lists must be built anew.
  FixupArmyArray();
  FixupBuildingArray();
  SortArrays();
}
