#include "engine/economy/production.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "commands/command_layer.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production_queue.h"
#include "engine/game/assertion.h"
#include "engine/game/pacts.h"
#include "engine/game/race_abilities.h"
#include "engine/game/random.h"
#include "engine/game/sort_orders.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "platform/state_reset.h"
#include "engine/world/roads.h"
#include "screens/event_log.h"

const int laborTable[11][11] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 50, 100, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 33, 66, 100, 0, 0, 0, 0, 0, 0, 0},
    {0, 25, 50, 75, 100, 0, 0, 0, 0, 0, 0},
    {0, 20, 40, 60, 80, 100, 0, 0, 0, 0, 0},
    {0, 18, 36, 54, 72, 90, 100, 0, 0, 0, 0},
    {0, 15, 30, 45, 60, 75, 90, 100, 0, 0, 0},
    {0, 12, 25, 37, 50, 62, 75, 87, 100, 0, 0},
    {0, 11, 22, 33, 44, 55, 66, 77, 88, 100, 0},
    {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
};

namespace {

constexpr int kSlots = BUILDING_TASK_SLOTS;
constexpr int kTableSide = 10;
constexpr int kTrainMission = 14;
constexpr int kMaxTrainedExperience = 399;  // one point below the elite level
constexpr int kColonistsPerColonizer = 100;
// Terrain yields are summed with two bonuses to start with.
constexpr int kBaseBonuses = 2;
constexpr int kTileDivisor = 20000;

// A terrain task, the material it yields and the bonus code that raises it.
struct TerrainTask {
  int task;
  int material;
  int bonus;
};
constexpr TerrainTask kTerrainTasks[] = {
    {MINE_IRON, IRON, 4},  {MINE_ENDURIUM, ENDURIUM, 6}, {GROW_FOOD, FOOD, 1},
    {MAKE_WOOD, WOOD, 3},  {MAKE_ENERGY, ENERGY, 2},
};

static_assert(kTerrainTasks[0].task == MINE_IRON && kTerrainTasks[1].task == MINE_ENDURIUM &&
              kTerrainTasks[2].task == GROW_FOOD && kTerrainTasks[3].task == MAKE_WOOD &&
              kTerrainTasks[4].task == MAKE_ENERGY);
const TerrainTask* FindTerrainTask(int task) {
  switch (task) {
    case MINE_IRON: return &kTerrainTasks[0];
    case MINE_ENDURIUM: return &kTerrainTasks[1];
    case GROW_FOOD: return &kTerrainTasks[2];
    case MAKE_WOOD: return &kTerrainTasks[3];
    case MAKE_ENERGY: return &kTerrainTasks[4];
    default: return nullptr;
  }
}

int TileYield(const S_TILE& tile, int task) {
  switch (task) {
    case MINE_IRON: return tile.iron;
    case MINE_ENDURIUM: return tile.endurium;
    case GROW_FOOD: return tile.food;
    case MAKE_WOOD: return tile.wood;
    case MAKE_ENERGY: return tile.energy;
    default: return 0;
  }
}

// The material a task other than the terrain tasks adds to the stock, or -1.
int MadeMaterial(int task) {
  switch (task) {
    case BUILD_ELEC: return ELECTRONICS;
    case BUILD_PODS: return ANTI_MATTER_PODS;
    default: {
      const TerrainTask* tt = FindTerrainTask(task);
      return tt != nullptr ? tt->material : -1;
    }
  }
}

bool Knows(const PLAYER* p, int tech) {
  return p != nullptr && IsSeat(p->pNum) && ((technology[tech].whoKnows >> p->pNum) & 1) != 0;
}

int RaceOf(const PLAYER* p) { return p != nullptr ? p->race : -1; }

bool IsOn(const tagBuilding* b) { return (b->flags & BLDG_FLAG_ON) != 0; }
bool IsPaid(const tagBuilding* b) { return (b->flags & BLDG_FLAG_PAID) != 0; }
bool IsComplete(const tagBuilding* b) { return b->laborToComplete == 0; }
bool IsShrineTaskSlot(const tagBuilding* b, int slot) {
  return slot == 1 && (b->type == HIDDEN_SHRINE || b->type == SEA_SHRINE);
}

int SlotLabor(const tagBuilding* b, int slot) { return PACKED_GET(b->laborEachTask, slot); }
void SetSlotLabor(tagBuilding* b, int slot, int labor) { PACKED_SET(b->laborEachTask, slot, labor); }
// The task a slot works on now: a shrine's first slot follows the shrine, the others their
// record.
int PresentTask(const tagBuilding* b, int slot) {
  if (IsShrineTaskSlot(b, slot)) return ShrineRandomTaskValue(b, 1);
  return PACKED_GET(b->availableTasks, slot);
}

bool IsTask(int task) { return task > NO_TASK && task < TOTAL_TASKS; }

// Whether a slot of b makes steel or triidium, the only output the second pass uses.
bool MakesRefinedMetal(const tagBuilding* b) {
  for (int i = 0; i < kSlots; ++i) {
    const int task = PresentTask(b, i);
    if (task == BUILD_STEEL || task == BUILD_TRIIDIUM) return true;
  }
  return false;
}

// Output of one slot of b doing task with workers, before the food bonus of the sea. maxLabor
// is MaxLabor(b), the same for every slot.
int SlotOutput(const PLAYER* p, const tagTer* t, const tagBuilding* b, int slot, int task,
               int workers, int maxLabor, bool potential) {
  if (!IsTask(task)) return 0;
  const BUILD_STATS& stats = buildingStats[b->type];
  int percent = 100;
  if (!potential && stats.energyUpkeep != 0 && IsComplete(b)) {
    percent = std::clamp<int>(t->energySupply, 0, 100);
  }
  const int efficiency =
      IsShrineTaskSlot(b, slot) ? ShrineRandomTaskValue(b, 0) : stats.efficiency[slot];
  const int w = std::clamp(workers, 0, kTableSide);
  const int m = std::clamp(maxLabor, 0, kTableSide);
  int64_t prod = int64_t{laborTable[m][w]} * percent * RaceAbility(RaceOf(p), task) * efficiency /
                 100000;
  if (b->buildingClass == CLASS_SHRINE) {
    prod *= 2;
    if (Knows(p, NATIVE_LANGUAGES)) prod *= 2;
  }
  int out = 0;
  if (FindTerrainTask(task) != nullptr) {
    // The tiles' yield is scaled by the efficiency: none gives nothing, whatever the tiles hold.
    const int tileEfficiency = static_cast<int>(prod / 10);
    if (tileEfficiency != 0) out = CalcTileProduction(t, b->position, task, tileEfficiency, stats.size);
  } else {
    out = static_cast<int>((prod + 9) / 10);
    if (fastProduction && task != CULTURE_PEOPLE && task != RESEARCH_TECH) out *= 2;
  }
  if (workers > 0 && out < 1) out = 1;
  return out;
}

// Food and wood gain from the sea manipulation of t: the increment is a 16-bit value.
int WithSeaBonus(const tagTer* t, int task, int out) {
  if (task != GROW_FOOD && task != MAKE_WOOD) return out;
  const int percent = t->seaManipulation.chFoodBonusPercent;
  return out + static_cast<int16_t>(out * percent / 100);
}

// t's buildings to visit in one pass: switched on and paid, by anchor tile. Taken before the
// pass, so a building that moves its anchor while upgrading is not visited twice.
struct WorkingList {
  tagBuilding* at[SETTLEMENT_TILES];
  int count = 0;

  tagBuilding** begin() { return at; }
  tagBuilding** end() { return at + count; }
};
WorkingList WorkingBuildings(const tagTer* t) {
  WorkingList list;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    tagBuilding* b = BuildingAt(t, i);
    if (b != nullptr && IsOn(b) && IsPaid(b)) list.at[list.count++] = b;
  }
  return list;
}

// Sends workers of b's construction slot home while one less would finish as soon.
void SendSpareBuildersHome(tagTer* t, tagBuilding* b, int slot) {
  for (int n = 0; n < kTableSide * kSlots; ++n) {
    const int labor = SlotLabor(b, slot);
    if (labor <= 0 || IsBuildTaskDifferent(b, slot, labor, labor - 1)) return;
    if (!MoveLaborToHousingNoNet(t, b, slot)) return;
  }
}

// Moves workers of b's upgrade slot to its other slots while one less would finish as soon.
void SpreadSpareUpgraders(tagBuilding* b, int slot) {
  for (int n = 0; n < kTableSide * kSlots; ++n) {
    if (PACKED_GET(b->availableTasks, slot) != UPGRADE) return;
    const int labor = SlotLabor(b, slot);
    if (labor <= 0 || IsBuildTaskDifferent(b, slot, labor, labor - 1)) return;
    SetSlotLabor(b, slot, labor - 1);
    DistributeLabor(b, TotalLabor(b) + 1);
    if (SlotLabor(b, slot) == labor) return;  // the worker found no other place
  }
}

void ReportCompletion(tagTer* t, tagBuilding* b) {
  const int owner = t->owner;
  if (gameVictoryType == MANIFEST_DESTINY && b->type == GOVERNMENT) {
    // A new city matters to the race for the most cities: only the local player hears of it.
    const int local = localHumanPlayer;
    const int race = player[owner].race;
    const char* raceName = race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "";
    if (owner == local) {
      LogEvent(local, E_WE_BLD_CITY, reinterpret_cast<intptr_t>(t));
    } else {
      const EVENT_LIST event = IsSeat(local) && HasPactType(local, owner, ALLIANCE_VICTORY)
                                   ? E_FRD_BLD_CITY
                                   : E_OPP_BLD_CITY;
      LogEventEx(local, event, reinterpret_cast<intptr_t>(raceName), reinterpret_cast<intptr_t>(t),
                 0, 0, owner, t->tNum);
    }
    return;
  }
  const intptr_t name = reinterpret_cast<intptr_t>(buildingStats[b->type].name);
  if ((b->flags & BLDG_FLAG_COMPLETED_ONCE) != 0) {
    LogEvent(owner, E_BUILD_REDONE, name, reinterpret_cast<intptr_t>(t));
    return;
  }
  LogEvent(owner, E_BUILD_DONE, name, reinterpret_cast<intptr_t>(t));
  b->flags = static_cast<int16_t>(b->flags | BLDG_FLAG_COMPLETED_ONCE);
  if (b->buildingClass == CLASS_RESEARCH && player[owner].curTechProject == NO_TECH) {
    LogEvent(owner, E_TECH_STARTED, reinterpret_cast<intptr_t>(t));
  }
}

void Construct(PLAYER* p, tagTer* t, tagBuilding* b, int slot, int out, int workers) {
  b->laborToComplete = static_cast<int16_t>(std::max(b->laborToComplete - out, 0));
  if (b->laborToComplete != 0) {
    if ((b->flags & (BLDG_FLAG_TASK_LOCK0 << slot)) == 0) SendSpareBuildersHome(t, b, slot);
    return;
  }
  GetBuildingTasks(p, b);
  if (!IsComputerController(p->controller)) {
    DistributeLabor(b, workers);
  } else {
    for (int i = 0; i < kSlots; ++i) SetSlotLabor(b, i, 0);
    SetSlotLabor(b, PACKED_GET(b->availableTasks, 1) != NO_TASK ? 1 : 0, workers);
  }
  ReportCompletion(t, b);
}

void Upgrade(PLAYER* p, tagTer* t, tagBuilding* b, int slot, int out) {
  b->laborTowardsUpgrade = static_cast<int16_t>(b->laborTowardsUpgrade + out);
  if (UpgradeCost(b) <= b->laborTowardsUpgrade) {
    const int oldType = b->type;
    const int nextType = oldType + 1;
    if (buildingStats[oldType].size == 2 && buildingStats[nextType].size == 1) {
      RemoveBuildingMark(t, b->position % SETTLEMENT_SIDE, b->position / SETTLEMENT_SIDE, 2);
      b->position = static_cast<int8_t>(GetBestUpgradeTile(t, b));
      MarkBuildingLocation(t, b, b->position, 1);
    }
    LogEvent(t->owner, E_UPGRADE_DONE, reinterpret_cast<intptr_t>(buildingStats[oldType].name),
             reinterpret_cast<intptr_t>(t), reinterpret_cast<intptr_t>(buildingStats[nextType].name));
    b->type = static_cast<int8_t>(nextType);
    b->laborTowardsUpgrade = 0;
    GetBuildingTasks(p, b);
    VerifyLaborUnits(t);
    if (!CanUpgradeBuilding(b)) DistributeLabor(b, TotalLabor(b));
    ConnectBuildings(t);
  }
  if ((b->flags & (BLDG_FLAG_TASK_LOCK0 << slot)) == 0) SpreadSpareUpgraders(b, slot);
}

// What one pass gathers before it is applied.
struct PassSums {
  int16_t materials[TOTAL_MATERIALS] = {};
  int units[NUM_PRODUCTION_QUEUES + 1] = {};
  int trade = 0, culture = 0, research = 0;
  int steel = 0, triidium = 0;
  int colonists = 0, experience = 0, healing = 0;
};

void AddOutput(PassSums& sums, int task, int out) {
  const int material = MadeMaterial(task);
  if (material > 0) {
    sums.materials[material] = static_cast<int16_t>(sums.materials[material] + out);
    return;
  }
  switch (task) {
    case TRADE: sums.trade += out; break;
    case CULTURE_PEOPLE: sums.culture += out; break;
    case RESEARCH_TECH: sums.research += out; break;
    case CLONE: sums.colonists += out; break;
    case TRAIN_UNITS: sums.experience += out; break;
    case HEAL_MILITIA: sums.healing += out; break;
    default: break;
  }
}

int MaterialOf(const tagTer* t, int m) { return PACKED_GET(t->materials, m); }
void AddMaterial(tagTer* t, int m, int amount) {
  PACKED_SET(t->materials, m, MaterialOf(t, m) + amount);
}

// Iron into steel and endurium into triidium, bringing in what the territory lacks first.
void ConvertMetals(tagTer* t, const PassSums& sums) {
  if (!IsSeat(t->owner)) return;
  const int pairs[2][3] = {{IRON, STEEL, sums.steel}, {ENDURIUM, TRIIDIUM, sums.triidium}};
  for (const auto& pair : pairs) {
    const int from = pair[0];
    const int to = pair[1];
    const int wanted = pair[2];
    if (wanted <= 0) continue;
    if (MaterialOf(t, from) < wanted) {
      int remainder = 0;
      int cost = 0;
      CollectMaterial(t, t->owner, from, wanted - MaterialOf(t, from), 1, &remainder, &cost);
    }
    const int made = std::min(wanted, MaterialOf(t, from));
    AddMaterial(t, from, -made);
    AddMaterial(t, to, made);
  }
}

void ApplyPass(tagTer* t, PLAYER* p, const PassSums& sums, int whichTasks) {
  for (int q = LAND_QUEUE; q <= SPECIAL_QUEUE; ++q) {
    if (sums.units[q] > 0) ProduceUnits(t, q, sums.units[q]);
  }
  if (p != nullptr) PACKED_SET(p->materials, CREDITS, PACKED_GET(p->materials, CREDITS) + sums.trade);
  if (sums.colonists > 0) {
    const int grown = std::min(t->population + sums.colonists, MaxPop(t));
    t->population = static_cast<int16_t>(std::clamp<int>(grown, t->population, INT16_MAX));
  }
  TrainUnits(t, sums.experience);
  t->healing = static_cast<int16_t>(t->healing + sums.healing);
  if (p != nullptr) p->techBonus = static_cast<int16_t>(p->techBonus + sums.research);
  for (int m = 1; m < TOTAL_MATERIALS; ++m) AddMaterial(t, m, sums.materials[m]);
  if (whichTasks == 2) ConvertMetals(t, sums);
}

void ApplyForecast(tagTer* t, const PassSums& sums) {
  int32_t produced[TOTAL_MATERIALS];
  std::memcpy(produced, t->produced, sizeof produced);
  for (int m = 1; m < TOTAL_MATERIALS; ++m) produced[m] += sums.materials[m];
  produced[IRON] -= sums.steel;
  produced[STEEL] += sums.steel;
  produced[ENDURIUM] -= sums.triidium;
  produced[TRIIDIUM] += sums.triidium;
  std::memcpy(t->produced, produced, sizeof produced);
}

void TrainList(tagArmy* a, int exp) {
  for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
    if (a->mission == kTrainMission) {
      // Training never makes a unit elite, nor takes its elite status away.
      if (a->experience < kMaxTrainedExperience) {
        a->experience = static_cast<int16_t>(std::min(a->experience + exp, kMaxTrainedExperience));
      }
      a->level = static_cast<int16_t>(GetLevel(a->experience));
    }
    a = ResolveArmy(a->nextArmy);
  }
}

// The sea territory where ships built in t appear: t's port when it is a real sea neighbour,
// else the best site found now (and kept as the port). 0 when there is none.
int ShipSite(tagTer* t) {
  const int port = t->port;
  if (port > 0 && port <= MAX_TERRITORY_NUMBER && IsConnected(*t, port) &&
      IsSeaTerritory(territory[port]) && IsRealTerritory(territory[port])) {
    return port;
  }
  t->port = static_cast<int16_t>(FindLegalShipSite(t));
  return t->port;
}

constexpr EVENT_LIST kEmptyQueueEvent[NUM_PRODUCTION_QUEUES + 1] = {
    E_EMPTY_LAND_QUEUE, E_EMPTY_LAND_QUEUE, E_EMPTY_SEA_QUEUE, E_EMPTY_AIR_QUEUE,
    E_EMPTY_MISSILE_QUEUE, E_EMPTY_SPECIAL_QUEUE,
};

int UnitTypeOf(const UnitTaskStats& entry) { return IsUnitType(entry.chType) ? entry.chType : 0; }

}  // namespace

// --- one building ---------------------------------------------------------------------------

void BuildingProduction(PLAYER* p, tagTer* t, int which, int* tasks, int potential) {
  const tagBuilding* b = BuildingAt(t, which);
  if (b == nullptr || tasks == nullptr) return;
  if (!potential && !IsOn(b)) {
    std::fill(tasks, tasks + kSlots, 0);
    return;
  }
  const BUILD_STATS& stats = buildingStats[b->type];
  int maxLabor = -1;  // worked out for the first slot that has workers
  const int potentialWorkers = potential ? std::min(int{stats.maxLabor}, MaxPop(t)) : 0;
  for (int i = 0; i < kSlots; ++i) {
    const int workers = potential ? potentialWorkers : SlotLabor(b, i);
    if (!potential && workers <= 0) {
      // The labour table gives nothing to a slot without workers, whatever its task.
      tasks[i] = 0;
      continue;
    }
    int task = potential ? stats.tasks[i] : PACKED_GET(b->availableTasks, i);
    if (IsShrineTaskSlot(b, i)) task = ShrineRandomTaskValue(b, 1);
    if (maxLabor < 0) maxLabor = MaxLabor(b);
    tasks[i] = WithSeaBonus(t, task, SlotOutput(p, t, b, i, task, workers, maxLabor, potential != 0));
  }
}

int PartialProduction(PLAYER* p, tagTer* t, int which, int taskNum, int labor) {
  const tagBuilding* b = BuildingAt(t, which);
  if (b == nullptr || !IsOn(b) || taskNum < 0 || taskNum >= kSlots) return 0;
  return SlotOutput(p, t, b, taskNum, PresentTask(b, taskNum), labor, MaxLabor(b), false);
}

int CalcTileProduction(const tagTer* t, int sTile, int taskType, int efficiency, int size) {
  const TerrainTask* tt = FindTerrainTask(taskType);
  if (!IsTerritoryRecord(t) || tt == nullptr || size <= 0 || sTile < 0 || sTile >= SETTLEMENT_TILES) {
    return 0;
  }
  int64_t amount = 0;
  int bonuses = kBaseBonuses;
  const int x = sTile % SETTLEMENT_SIDE;
  const int y = sTile / SETTLEMENT_SIDE;
  for (int row = y; row > y - size; --row) {
    for (int col = x; col < x + size; ++col) {
      if (row < 0 || row >= SETTLEMENT_SIDE || col < 0 || col >= SETTLEMENT_SIDE) continue;
      const S_TILE tile = t->settlement[row * SETTLEMENT_SIDE + col];
      amount += TileYield(tile, taskType);
      if (tile.bonus == tt->bonus) ++bonuses;
    }
  }
  const int64_t eff = fastProduction ? int64_t{efficiency} * 2 : efficiency;
  return static_cast<int32_t>(eff * bonuses * amount / (int64_t{size} * size * kTileDivisor));
}

int TotalUnitLabor(tagTer* t, int queue) {
  KASSERT(queue >= LAND_QUEUE && queue <= SPECIAL_QUEUE && IsTerritoryRecord(t) &&
          OwnerOf(t) != nullptr);
  int total = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b == nullptr || buildingStats[b->type].queueType != queue) continue;
    int out[kSlots] = {};
    BuildingProduction(OwnerOf(t), t, i, out, 0);
    total += out[4];
  }
  return total;
}

int TotalTaskLabor(tagTer* t, int task) {
  KASSERT(IsTask(task) && IsTerritoryRecord(t) && OwnerOf(t) != nullptr);
  int total = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b == nullptr) continue;
    int out[kSlots] = {};
    BuildingProduction(OwnerOf(t), t, i, out, 0);
    for (int s = 0; s < kSlots; ++s) {
      if (PresentTask(b, s) == task) {
        total += out[s];
        break;
      }
    }
  }
  return total;
}

void GetUnitCost(const PLAYER* p, int type, COST* cost) {
  (void)p;
  if (cost == nullptr) return;
  std::memset(cost, 0, sizeof *cost);
  if (!IsUnitType(type)) return;
  cost->labor = unitStats[type].laborToBuild;
  std::memcpy(cost->materials, unitCostToBuild[type], sizeof cost->materials);
  cost->tech = unitStats[type].techPre;
}

// --- the pass -------------------------------------------------------------------------------

namespace {

// Adds one slot's output to the sums of the pass that uses it: the refining of metals to
// second's, every other product to first's (either may be null for a pass not being summed).
// Construction, upgrades and art are work that only an applied pass does.
void SumSlotOutput(PassSums* first, PassSums* second, const tagBuilding* b, int task, int out) {
  switch (task) {
    case CONSTRUCTION:
    case UPGRADE:
    case CREATE_ART:
      break;
    case BUILD_STEEL:
      if (second != nullptr) second->steel += out;
      break;
    case BUILD_TRIIDIUM:
      if (second != nullptr) second->triidium += out;
      break;
    case BUILD_UNITS:
      if (first != nullptr) {
        const int queue = buildingStats[b->type].queueType;
        KASSERT(queue >= LAND_QUEUE && queue <= SPECIAL_QUEUE && IsComplete(b));
        first->units[queue] += out;
      }
      break;
    default:
      if (first != nullptr) AddOutput(*first, task, out);
      break;
  }
}

}  // namespace

void ProcessTerritoryBuildings(tagTer* t, int logisticsPhase, int whichTasks) {
  if (!IsTerritoryRecord(t) || (whichTasks != 1 && whichTasks != 2)) return;
  PLAYER* p = OwnerOf(t);
  const bool apply = logisticsPhase != 0 && p != nullptr;
  if (apply) VerifyLaborUnits(t);
  PassSums sums;
  PassSums* first = whichTasks == 1 ? &sums : nullptr;
  PassSums* second = whichTasks == 2 ? &sums : nullptr;
  for (tagBuilding* b : WorkingBuildings(t)) {
    // The second pass only refines metals; the output of any other building goes unused there.
    if (whichTasks == 2 && !MakesRefinedMetal(b)) continue;
    const int workers = TotalLabor(b);
    int out[kSlots] = {};
    BuildingProduction(p, t, b->position, out, 0);
    for (int i = 0; i < kSlots; ++i) {
      const int task = PresentTask(b, i);
      const bool work = apply && whichTasks == 1;
      if (task == CONSTRUCTION) {
        if (work) Construct(p, t, b, i, out[i], workers);
      } else if (task == UPGRADE) {
        if (work && UpgradeCost(b) != -1) Upgrade(p, t, b, i, out[i]);
      } else if (task == CREATE_ART) {
        if (work && MyRandom(100, "CREATE_ART") < out[i]) {
          AddMaterial(t, ART_OBJECTS, 1);
          LogEvent(t->owner, E_MASTERPIECE, reinterpret_cast<intptr_t>(t));
        }
      } else {
        SumSlotOutput(first, second, b, task, out[i]);
      }
    }
  }
  if (apply) {
    ApplyPass(t, p, sums, whichTasks);
  } else if (logisticsPhase == 0) {
    ApplyForecast(t, sums);
  }
  if (whichTasks == 1 && (logisticsPhase == 0 || apply)) {
    t->trade = static_cast<int16_t>(sums.trade);
    t->culture = static_cast<int16_t>(sums.culture);
    t->research = static_cast<int16_t>(sums.research);
  }
}

namespace {

// A working building's output as a forecast found it, with what it was found under: the
// owner and territory it was worked out for, the building's switches and its workers.
struct KeptOutput {
  uint16_t generation;
  int16_t flags;
  const PLAYER* owner;
  const tagTer* where;
  int32_t labor[std::size(tagBuilding{}.laborEachTask)];
  int out[kSlots];
};
int outputsKeptDepth = 0;
uint64_t (*outputsRevision)() = nullptr;
bool outputsSeen = false;
uint64_t outputsSeenAt = 0;
uint16_t outputsGeneration = 0;
KeptOutput keptOutputs[BUILDING_POOL_SIZE];

bool SameOutputs(const int* a, const int* b) { return std::equal(a, a + kSlots, b); }

// BuildingProduction(p, t, b->position, out, 0) for a building of t's working list (so standing
// at its anchor in t), kept while a BuildingOutputsKept lives.
void WorkingOutput(PLAYER* p, tagTer* t, tagBuilding* b, int* out) {
  const std::ptrdiff_t i = b - building;
  if (outputsKeptDepth == 0 || i < 0 || i >= BUILDING_POOL_SIZE) {
    BuildingProduction(p, t, b->position, out, 0);
    return;
  }
  const uint64_t revision = outputsRevision();
  if (!outputsSeen || revision != outputsSeenAt) {
    if (++outputsGeneration == 0) {
      for (KeptOutput& k : keptOutputs) k.generation = 0;
      outputsGeneration = 1;
    }
    outputsSeen = true;
    outputsSeenAt = revision;
  }
  KeptOutput& k = keptOutputs[i];
  if (k.generation == outputsGeneration && k.flags == b->flags && k.owner == p && k.where == t &&
      std::memcmp(k.labor, b->laborEachTask, sizeof k.labor) == 0) {
    std::copy(k.out, k.out + kSlots, out);
    ++buildingOutputsCheck.kept;
    if (buildingOutputsCheck.check) {
      int fresh[kSlots] = {};
      BuildingProduction(p, t, b->position, fresh, 0);
      if (!SameOutputs(fresh, k.out)) ++buildingOutputsCheck.differed;
    }
    return;
  }
  BuildingProduction(p, t, b->position, out, 0);
  k.generation = outputsGeneration;
  k.flags = b->flags;
  k.owner = p;
  k.where = t;
  std::memcpy(k.labor, b->laborEachTask, sizeof k.labor);
  std::copy(out, out + kSlots, k.out);
}

}  // namespace

BuildingOutputsCheck buildingOutputsCheck;

BuildingOutputsKept::BuildingOutputsKept(uint64_t (*revision)()) {
  if (outputsKeptDepth++ == 0) {
    outputsRevision = revision;
    outputsSeen = false;
  }
}

BuildingOutputsKept::~BuildingOutputsKept() {
  if (--outputsKeptDepth == 0) {
    outputsRevision = nullptr;
    outputsSeen = false;
  }
}

namespace {

// A territory's last kept forecast: its working buildings with their outputs, and the sums.
struct KeptForecast {
  uint64_t token = 0;
  const PLAYER* owner = nullptr;
  int count = 0;
  tagBuilding* at[SETTLEMENT_TILES] = {};
  int32_t labor[SETTLEMENT_TILES][std::size(tagBuilding{}.laborEachTask)] = {};
  int out[SETTLEMENT_TILES][kSlots] = {};
  PassSums first;
  PassSums second;
};
KeptForecast keptForecasts[NUM_TERRITORY_RECORDS];
uint64_t forecastTokens = 0;

void ApplyForecasts(tagTer* t, const PassSums& first, const PassSums& second) {
  ApplyForecast(t, first);
  t->trade = static_cast<int16_t>(first.trade);
  t->culture = static_cast<int16_t>(first.culture);
  t->research = static_cast<int16_t>(first.research);
  ApplyForecast(t, second);
}

}  // namespace

void ForecastTerritoryBuildingsKeeping(tagTer* t, uint64_t* token, bool again) {
  if (!IsTerritoryRecord(t) || token == nullptr) return;
  PLAYER* p = OwnerOf(t);
  KeptForecast& k = keptForecasts[t - territory];
  if (again && *token != 0 && k.token == *token && k.owner == p) {
    // Every sum is a plain sum of the slots' outputs (the materials' wrapping around 16 bits
    // included): an output that moved adds its difference. A building whose workers stayed
    // gives what it gave.
    for (int n = 0; n < k.count; ++n) {
      tagBuilding* b = k.at[n];
      if (std::memcmp(k.labor[n], b->laborEachTask, sizeof k.labor[n]) == 0) continue;
      std::memcpy(k.labor[n], b->laborEachTask, sizeof k.labor[n]);
      int out[kSlots] = {};
      WorkingOutput(p, t, b, out);
      for (int i = 0; i < kSlots; ++i) {
        if (out[i] == k.out[n][i]) continue;
        SumSlotOutput(&k.first, &k.second, b, PresentTask(b, i), out[i] - k.out[n][i]);
        k.out[n][i] = out[i];
      }
    }
    ApplyForecasts(t, k.first, k.second);
    return;
  }
  k.count = 0;
  k.first = PassSums{};
  k.second = PassSums{};
  for (tagBuilding* b : WorkingBuildings(t)) {
    int* out = k.out[k.count];
    std::memcpy(k.labor[k.count], b->laborEachTask, sizeof k.labor[k.count]);
    k.at[k.count++] = b;
    std::fill(out, out + kSlots, 0);
    WorkingOutput(p, t, b, out);
    for (int i = 0; i < kSlots; ++i) {
      const int task = PresentTask(b, i);
      if (out[i] == 0 && task != BUILD_UNITS) continue;
      SumSlotOutput(&k.first, &k.second, b, task, out[i]);
    }
  }
  k.owner = p;
  k.token = *token = ++forecastTokens;
  ApplyForecasts(t, k.first, k.second);
}

void ForecastTerritoryBuildings(tagTer* t) {
  if (!IsTerritoryRecord(t)) return;
  PLAYER* p = OwnerOf(t);
  PassSums first;   // every task but the refining of metals
  PassSums second;  // the refining of metals
  for (tagBuilding* b : WorkingBuildings(t)) {
    int out[kSlots] = {};
    WorkingOutput(p, t, b, out);
    for (int i = 0; i < kSlots; ++i) {
      const int task = PresentTask(b, i);
      // Nothing made adds nothing; a unit slot is still summed, for the producer's own check.
      if (out[i] == 0 && task != BUILD_UNITS) continue;
      SumSlotOutput(&first, &second, b, task, out[i]);
    }
  }
  ApplyForecast(t, first);
  t->trade = static_cast<int16_t>(first.trade);
  t->culture = static_cast<int16_t>(first.culture);
  t->research = static_cast<int16_t>(first.research);
  ApplyForecast(t, second);
}

KESTRANE_STATE_RESET(kResetState, [] {
  buildingOutputsCheck = BuildingOutputsCheck{};
  for (KeptForecast& k : keptForecasts) k.token = 0;
});

void ProcessBuildings(int whichPhase, int logisticsPhase) {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    if (IsSeat(territory[n].owner)) ProcessTerritoryBuildings(&territory[n], logisticsPhase, whichPhase);
  }
}

// --- units ----------------------------------------------------------------------------------

void ProduceUnits(tagTer* t, int queue, int availLabor) {
  UnitList* q = GetQueuePointer(t, queue);
  PLAYER* p = OwnerOf(t);
  if (q == nullptr || p == nullptr) return;

  // An unpaid head (back from a circular queue) pays and collects what it lacks before any work.
  if (q->ResetIterance()) {
    const int type = q->Type();
    int32_t materials[TOTAL_MATERIALS];
    q->Materials(materials);
    if (!UnitEntryIsPaid(type, materials)) {
      const intptr_t name = reinterpret_cast<intptr_t>(unitStats[type].name);
      const bool colonizer = type == COLONIZER || type == SEA_COLONIZER;
      // A colonizer's colonists are part of its price: it waits for them before it collects,
      // so an entry holding its whole price has always had its colonists.
      if (colonizer && t->population <= kColonistsPerColonizer) {
        LogEvent(t->owner, E_CANT_QUEUE, reinterpret_cast<intptr_t>(t), name);
        return;
      }
      COST cost;
      GetUnitCost(p, type, &cost);
      // The credits of the price come first, as when an entry is queued, and only all at once:
      // an entry that never paid them would make its units for nothing.
      const int owed = cost.materials[CREDITS] - materials[CREDITS];
      const int treasury = PACKED_GET(p->materials, CREDITS);
      if (owed > 0 && treasury >= owed) {
        PACKED_SET(p->materials, CREDITS, treasury - owed);
        materials[CREDITS] += owed;
      }
      const int missing = CollectRequiredResources(t, &cost, materials);
      q->SetMaterials(materials);
      if (missing != 0 || !UnitEntryIsPaid(type, materials)) {
        LogEvent(t->owner, E_CANT_QUEUE, reinterpret_cast<intptr_t>(t), name);
        return;
      }
      q->SetLabor(cost.labor);
      if (colonizer) {
        t->population = static_cast<int16_t>(t->population - kColonistsPerColonizer);
        VerifyLaborUnits(t);
      }
    }
  }

  bool finishedOne = false;
  // Every entry but one left at the head without labour takes at least one point of labour or
  // stops the loop; the bound only guards a damaged queue.
  const int rounds = availLabor + MAX_QUEUE_ENTRIES + 1;
  for (int round = 0; availLabor > 0 && round < rounds; ++round) {
    UnitTaskStats entry{};
    if (!q->DeQueue(&entry)) break;
    const int spent = std::min<int>(entry.shTaskLaborToComplete, availLabor);
    entry.shTaskLaborToComplete = static_cast<int16_t>(entry.shTaskLaborToComplete - spent);
    availLabor -= spent;
    if (entry.shTaskLaborToComplete > 0) {
      q->ResetIterance();
      q->Insert(&entry);
      break;
    }
    const int type = UnitTypeOf(entry);
    tagTer* site = t;
    if (type != 0 && unitStats[type].moveStyle == FLOATS) {
      const int port = ShipSite(t);
      site = port != 0 ? &territory[port] : nullptr;
    }
    tagArmy* unit = site != nullptr ? SyncCreateUnit(site, t->owner, type) : nullptr;
    if (unit == nullptr) {
      q->ResetIterance();
      q->Insert(&entry);
      break;
    }
    finishedOne = true;
    const intptr_t name = reinterpret_cast<intptr_t>(unitStats[type].name);
    LogEvent(t->owner, E_UNIT_BUILT, name, reinterpret_cast<intptr_t>(t));
    if ((t->fCircularQueue & (1 << queue)) == 0) continue;
    if (_QueueUnit(t, t->owner, type) != 0) {
      LogEvent(t->owner, E_CANT_QUEUE, reinterpret_cast<intptr_t>(t), name);
      UnitTaskStats unpaid{};
      unpaid.chType = static_cast<int8_t>(type);
      unpaid.shTaskLaborToComplete = static_cast<int16_t>(unitStats[type].laborToBuild);
      q->ResetIterance();
      q->Insert(&unpaid);
      break;
    }
    LogEvent(t->owner, E_BUILD_START, name, reinterpret_cast<intptr_t>(t));
  }
  if (finishedOne && q->Length() == 0) {
    LogEvent(t->owner, kEmptyQueueEvent[queue], reinterpret_cast<intptr_t>(t));
  }
}

void TrainUnits(tagTer* t, int exp) {
  if (!IsTerritoryRecord(t)) return;
  TrainList(ListHead(DefendersOf(t)), exp);
  if (!IsSeat(t->owner)) return;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* sea = &territory[n];
    if (sea != t && IsConnected(*t, n) && IsSeaTerritory(*sea) && sea->owner == t->owner) {
      TrainList(ListHead(DefendersOf(sea)), exp);
    }
  }
}

int GetBestUpgradeTile(const tagTer* t, const tagBuilding* b) {
  int tasks[2] = {NO_TASK, NO_TASK};
  switch (b->buildingClass) {
    case CLASS_FARM: tasks[0] = GROW_FOOD; tasks[1] = MAKE_WOOD; break;
    case CLASS_MINE: tasks[0] = MINE_IRON; tasks[1] = MINE_ENDURIUM; break;
    case CLASS_POWER: tasks[0] = MAKE_ENERGY; break;
    default: return b->position;
  }
  const int anchor = b->position;
  int best = anchor;
  int bestScore = 0;
  for (const int tile : {anchor, anchor + 1, anchor - SETTLEMENT_SIDE, anchor - SETTLEMENT_SIDE + 1}) {
    int score = 0;
    for (const int task : tasks) score += CalcTileProduction(t, tile, task, 100, 1);
    if (score > bestScore) {
      best = tile;
      bestScore = score;
    }
  }
  return best;
}

void BuildingsCollectMaterials() {
  SortBuildings();
  for (const int index : buildingSortOrder) {
    if (index < 0 || index >= BUILDING_POOL_SIZE) continue;
    tagBuilding* b = &building[index];
    if (!IsBuildingType(b->type) || !IsOn(b) || IsPaid(b)) continue;
    tagTer* t = ResolveTerritory(TerRefFromNumber(b->tNum));
    if (t == nullptr || OwnerOf(t) == nullptr) continue;
    COST cost;
    if (b->type == GOVERNMENT) {
      GetCityCost(b, &cost);
    } else {
      GetBuildingCost(OwnerOf(t), b->type, t->baseTerrain, &cost);
    }
    int32_t materials[TOTAL_MATERIALS];
    std::memcpy(materials, b->materials, sizeof materials);
    if (CollectRequiredResources(t, &cost, materials) == 0) {
      b->flags = static_cast<int16_t>(b->flags | BLDG_FLAG_PAID);
      std::memset(materials, 0, sizeof materials);
    }
    std::memcpy(b->materials, materials, sizeof materials);
  }
}
