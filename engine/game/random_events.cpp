#include "engine/game/random_events.h"

#include <algorithm>
#include <cstring>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/game/random.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

constexpr int kHitLabor = 50;
constexpr int kDamagedWorkers = 4;  // what a building under repair still takes

bool IsEventType(int type) { return type >= RND_PLAGUE && type <= RND_NATIVE_JOIN; }

}  // namespace

void CutToRepairCrew(tagTer* t, tagBuilding* b) {
  for (int slot = BUILDING_TASK_SLOTS - 1; slot >= 0; --slot) {
    while (TotalLabor(b) > kDamagedWorkers && PACKED_GET(b->laborEachTask, slot) > 0) {
      const int before = TotalLabor(b);
      // A building that houses people itself may take its own worker back: that is no move.
      if (!MoveLaborToHousingNoNet(t, b, slot) || TotalLabor(b) >= before) return;
    }
  }
}

// Placeholder until the events are written: the turn step serves no slot yet.
void CreateRandomEvents() {}
void ClearSkirLog() {}

int StartEvent(int type) { return StartCustomEvent(type, nullptr, 0); }

int StartCustomEvent(int type, tagTer* t, int timer) {
  if (!IsEventType(type)) return 0;
  for (RND_EVENT& ev : randomEvent) {
    if (ev.type != 0) continue;
    std::memset(&ev, 0, sizeof ev);
    ev.type = type;
    ev.t = TerRefOf(t);
    ev.timer = timer;
    return 1;
  }
  return 0;
}

void EndEvent(RND_EVENT* ev) {
  if (ev != nullptr) std::memset(ev, 0, sizeof *ev);
}

int DamageSettlement(tagTer* pTerritory, int iDamagePercent) {
  PLAYER* owner = OwnerOf(pTerritory);
  if (!IsTerritoryRecord(pTerritory) || owner == nullptr) return 0;
  int64_t totalWork = 0;
  int64_t damage = 0;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    tagBuilding* b = BuildingAt(pTerritory, where);
    if (b == nullptr) continue;
    COST cost;
    GetBuildingCost(owner, b->type, pTerritory->baseTerrain, &cost);
    const int full = cost.labor;
    totalWork += std::max(0, full - b->laborToComplete);
    while (b->laborToComplete < full) {
      if (MyRandom(100) >= iDamagePercent) break;
      const bool wasFinished = b->laborToComplete == 0;
      const int before = b->laborToComplete;
      b->laborToComplete = static_cast<int16_t>(std::min(before + kHitLabor, full));
      damage += b->laborToComplete - before;
      if (wasFinished) {
        CutToRepairCrew(pTerritory, b);
        GetBuildingTasks(owner, b);
      }
    }
  }
  int level = 0;
  if (damage > 0 && totalWork > 0) {
    level = static_cast<int>(std::min<int64_t>(damage * 100 / totalWork / 20 + 1, DAMAGE_LEVELS - 1));
  }
  VerifyLaborUnits(pTerritory);
  return level;
}
