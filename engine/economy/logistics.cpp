#include "engine/economy/logistics.h"

#include <algorithm>

#include "engine/economy/labour.h"
#include "engine/game/race_abilities.h"
#include "engine/world/map.h"

namespace {

constexpr int kPlatformPopulation = 2000;

int HousingRoom(int type) {
  switch (type) {
    case HOUSING: return 500;
    case HOUSING2: return 1000;
    case HOUSING3:
    case SEA_HOUSING: return 1500;
    default: return 0;
  }
}

}  // namespace

// Placeholder: these steps are not written yet; each leaves the game as it is.
void LogisticsPhase() {}
void CleanUpBuildings() {}
void UpdateBuildingTasks() {}
void CalcMorale(int logisticsPhase) {}

int TerMaxPop(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  if (IsSeaTerritory(*t) && FindBuilding(t, CLASS_SEA_PLATFORM, 0) >= 0) return kPlatformPopulation;
  int n = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    if (GroundKind(t->settlement[i].groundType) < GROUND_UNBUILDABLE) ++n;
  }
  return (n * 139 + 50) / 100 * 100;
}

int MaxPop(const tagTer* t) {
  if (!IsTerritoryRecord(t)) return 0;
  int room = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b == nullptr || b->laborToComplete != 0 || (b->flags & BLDG_FLAG_PAID) == 0) continue;
    room += HousingRoom(b->type);
  }
  const PLAYER* owner = OwnerOf(t);
  if (owner != nullptr) room = room * RaceAbility(owner->race, HOUSING_ABILITY_ROW) / 100;
  return std::min(room, TerMaxPop(t));
}
