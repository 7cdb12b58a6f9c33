#include "ai/building_jobs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/job_queue.h"
#include "ai/material_jobs.h"
#include "ai/settle_forces.h"
#include "ai/task_forces.h"
#include "ai/war_ministers.h"
#include "commands/world_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/game/campaign.h"
#include "engine/game/pacts.h"
#include "engine/military/battle_map.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"

const int32_t task2goal[TOTAL_TASKS] = {
    NEED_SPACE, NEED_SPACE, NEED_SPACE,    NEED_IRON,  NEED_ENDURIUM, NEED_SPACE,
    NEED_SPACE, NEED_SPACE, NEED_SPACE,    NEED_SPACE, NEED_SPACE,    NEED_SPACE,
    NEED_FOOD,  NEED_WOOD,  NEED_SPACE,    NEED_SPACE, NEED_SPACE,    NEED_SPACE,
    NEED_SPACE, NEED_SPACE, NEED_SPACE,    NEED_SPACE,
};

// clang-format off
const int32_t northDef[SETTLEMENT_TILES] = {
     7,  8,  9,  9,  8,  7,
     5,  6,  7,  7,  6,  5,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
    -5, -6, -7, -7, -6, -5,
    -7, -8, -9, -9, -8, -7,
};
const int32_t southDef[SETTLEMENT_TILES] = {
    -7, -8, -9, -9, -8, -7,
    -5, -6, -7, -7, -6, -5,
     0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,
     5,  6,  7,  7,  6,  5,
     7,  8,  9,  9,  8,  7,
};
const int32_t eastDef[SETTLEMENT_TILES] = {
    -7, -5,  0,  0,  5,  7,
    -8, -6,  0,  0,  6,  8,
    -9, -7,  0,  0,  7,  9,
    -9, -7,  0,  0,  7,  9,
    -8, -6,  0,  0,  6,  8,
    -7, -5,  0,  0,  5,  7,
};
const int32_t westDef[SETTLEMENT_TILES] = {
     7,  5,  0,  0, -5, -7,
     8,  6,  0,  0, -6, -8,
     9,  7,  0,  0, -7, -9,
     9,  7,  0,  0, -7, -9,
     8,  6,  0,  0, -8, -8,
     7,  5,  0,  0, -7, -7,
};
// clang-format on

namespace {

LandRequestRoutine landRequest = RequestTerritory;

constexpr int kSeaShrineCorners[4] = {0, 5, 30, 35};

bool IsSeatNumber(int p) { return p >= 0 && p < NUM_SEATS; }

bool SeatKnows(int p, int tech) {
  if (!IsSeatNumber(p) || tech <= 0 || tech >= TOTAL_TECHNOLOGIES) return false;
  return ((technology[tech].whoKnows >> p) & 1) != 0;
}

int ClassOfType(int type) { return IsBuildingType(type) ? buildingStats[type].buildingClass : 0; }

// Territory number n, or null for anything that names no territory record.
tagTer* TerritoryNumber(int n) {
  return n >= 1 && n <= MAX_TERRITORY_NUMBER ? &territory[n] : nullptr;
}

int BuildingsOfClass(const tagTer* t, int cls) { return PACKED_GET(t->ai.nBuildings, cls); }

// Whether FindConstructionSite would find a tile for the type in t. The Sea Shrine's corner is
// drawn from the game generator, which a computer player's search must never move: for it any
// corner the draw could settle on will do.
bool HasConstructionSite(const tagTer* t, int type) {
  if (type != SEA_SHRINE) return KeptConstructionSite(t, type) != -1;
  if (!IsTerritoryRecord(t) || IsAirBuildingExcluded(type) || !IsSeaTerritory(*t)) return false;
  if (CountBuildings(t, CLASS_SHRINE) > 0) return false;
  for (const int corner : kSeaShrineCorners) {
    if (BuildingAt(t, corner) == nullptr && IsLegalBuildSite(t, SEA_SHRINE, corner) != SITE_OCCUPIED) {
      return true;
    }
  }
  return false;
}

int64_t Square(int64_t v) { return v * v; }

// The worth of a farm or mine site: its main yield squared and its side yield, less half the
// squares of the yields the building would cover up.
int64_t CropScore(int64_t main, int64_t side, int64_t others) {
  return Square(main) + side - others / 2;
}

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Asks for every material of cost that p lacks and tells whether the price can be paid now.
bool GatherMaterials(int p, const tagJob* job, tagTer* t, COST* cost) {
  const int shipping = CostToCollectMaterials(t, cost->materials);
  if (shipping != -1) cost->materials[CREDITS] += shipping;
  const auto minister = static_cast<MINISTERS>(job->minister);
  bool ready = true;
  for (int m = CREDITS; m < TOTAL_MATERIALS; ++m) {
    const int amount = cost->materials[m];
    if (amount == 0) continue;
    SpawnGetMaterialJob(p, minister, job->priority, m, amount, 1);
    if (m == CREDITS) {
      const int credits = PACKED_GET(player[p].materials, CREDITS);
      if (credits < amount) ready = false;
    } else if (HaveMaterial(p, m, amount) == 0) {
      ready = false;
    }
  }
  return ready;
}

// The building a BUILD_BLDG job looks after (territory data[0], tile data[1]) and its territory,
// while p holds it; otherwise the job is finished and null comes back.
tagBuilding* JobBuilding(int p, tagJob* job, tagTer** t) {
  if (job == nullptr) return nullptr;
  *t = TerritoryNumber(job->data[0]);
  tagBuilding* b = *t != nullptr ? BuildingAt(*t, job->data[1]) : nullptr;
  if (b == nullptr || !IsSeatNumber(p) || (*t)->owner != p) {
    job->done = 1;
    return nullptr;
  }
  return b;
}

// Search flag of seat p in tagTer::flags.
int32_t SearchFlag(int p) { return static_cast<int32_t>(512u << p); }

// The search flags of p on every territory record, to be put back when a search ends.
std::array<bool, NUM_TERRITORY_RECORDS> SaveSearchFlags(int p) {
  std::array<bool, NUM_TERRITORY_RECORDS> saved{};
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) saved[n] = (territory[n].flags & SearchFlag(p)) != 0;
  return saved;
}

void SetSearchFlags(int p, const std::array<bool, NUM_TERRITORY_RECORDS>& flags) {
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    if (flags[n]) {
      territory[n].flags |= SearchFlag(p);
    } else {
      territory[n].flags &= ~SearchFlag(p);
    }
  }
}

void ClearSearchFlags(int p) { SetSearchFlags(p, {}); }

bool IsEnemyHeld(const tagTer* t, int p) {
  const int owner = t->owner;
  if (owner == p) return false;
  return !IsSeatNumber(owner) || HasPactType(p, owner, 2) == 0;
}

// The records t is connected to, 1 and up in number order (real territories or not), read from
// its connection bits, until visit returns true; whether it did.
template <typename Visit>
bool AnyConnected(const tagTer& t, Visit visit) {
  constexpr int kWordBits = 16;
  static_assert(NUM_TERRITORY_RECORDS == 7 * kWordBits);
  for (int w = 0; w < 7; ++w) {
    unsigned bits = static_cast<uint16_t>(PACKED_GET(t.connections, w));
    if (w == 0) bits &= ~1u;  // record 0 is never a territory
    while (bits != 0) {
      const int n = w * kWordBits + std::countr_zero(bits);
      bits &= bits - 1;
      if (visit(n)) return true;
    }
  }
  return false;
}

// Depth first through empty territories, marking each with p's search flag.
// marked, when given, collects the numbers of the territories the search marks.
bool EnemyFrontSearch(tagTer* t, int p, std::vector<int>* marked = nullptr) {
  if (t->population > 0) return IsEnemyHeld(t, p);
  t->flags |= SearchFlag(p);
  if (marked != nullptr) marked->push_back(static_cast<int>(t - territory));
  return AnyConnected(*t, [p, marked](int n) {
    tagTer* next = &territory[n];
    if ((next->flags & SearchFlag(p)) != 0) return false;
    return EnemyFrontSearch(next, p, marked);
  });
}

int MinisterOfClass(int type, int cls) {
  if (type == GOVERNMENT) return WAR_MIN;
  switch (cls) {
    case CLASS_FARM:
    case CLASS_MINE:
    case CLASS_POWER: return ECONOMIC_MIN;
    case CLASS_FACTORY:
    case CLASS_PORT:
    case CLASS_AIRPORT:
    case CLASS_CITY_CENTER:
    case CLASS_MISSILE:
    case CLASS_DEPOT:
    case CLASS_TRAINING: return WAR_MIN;
    case CLASS_RESEARCH: return TECH_MIN;
    case CLASS_CULTURE:
    case CLASS_CLONING:
    case CLASS_HOSPITAL:
    case CLASS_HOUSING: return LABOR_MIN;
    case CLASS_SHRINE: return type == SEA_SHRINE ? ECONOMIC_MIN : TECH_MIN;
    default: return DEFENSE_MIN;
  }
}

}  // namespace

LandRequestRoutine ReplaceLandRequest(LandRequestRoutine routine) {
  LandRequestRoutine old = landRequest;
  landRequest = routine != nullptr ? routine : RequestTerritory;
  return old;
}

// --- the two services ---------------------------------------------------------------------------

void ServiceCreateBldgJob(int p, tagJob* job) {
  if (job == nullptr) return;
  if (!IsSeatNumber(p)) {
    job->done = 1;
    return;
  }
  int type = job->data[0];
  const int tNum = job->data[1];
  const int reason = job->data[2];
  const auto minister = static_cast<MINISTERS>(job->minister);
  const int priority = job->priority;
  if (!IsBuildingType(type)) {
    job->done = 1;
    return;
  }

  // A building of the class already under way is finished before another is begun.
  const int cls = ClassOfType(type);
  tagBuilding* incomplete = tNum == -1 ? FindIncompleteBuildingInEmpire(cls)
                                       : FindIncompleteBuilding(TerritoryNumber(tNum), cls);
  if (incomplete != nullptr) {
    SpawnBuildBldgJob(p, minister, priority, incomplete->tNum, incomplete->position, 1);
    job->done = 1;
    return;
  }

  tagTer* t = FindBestBuildingTerritory(p, type, tNum, reason);
  if (t == nullptr && buildingStats[type].size == 2) {
    // A large building that fits nowhere may still be replaced by a known higher level.
    for (int next = type + 1; next < TOTAL_BUILDINGS; ++next) {
      if (ClassOfType(next) != cls) break;
      const int pre = buildingStats[next].techPre;
      if (pre != 0 && !SeatKnows(p, pre)) continue;
      t = FindBestBuildingTerritory(p, next, tNum, reason);
      if (t != nullptr) {
        type = next;
        break;
      }
    }
  }

  if (t == nullptr) {
    if (cls == CLASS_FARM && type != SEA_FARM) {
      SpawnCreateBldgJob(p, minister, priority, SEA_FARM, -1, GROW_FOOD, 1);
    } else if (cls == CLASS_POWER && type != SEA_POWER) {
      SpawnCreateBldgJob(p, minister, priority, SEA_POWER, -1, MAKE_ENERGY, 1);
    } else if (tNum == -1) {
      const int goal = reason >= 0 && reason < TOTAL_TASKS ? task2goal[reason] : NEED_SPACE;
      landRequest(p, priority, goal);
    }
    job->done = 1;
    return;
  }

  if (IsSeaTerritory(*t) && cls != CLASS_FORT && FindBuilding(t, CLASS_FORT, 0) == -1) {
    // Nothing is built at sea before a fort guards the place.
    SpawnCreateBldgJob(p, minister, priority, SEA_FORT_BLDG, t->tNum, reason, 1);
    BlockJob(p, job);
    return;
  }

  COST cost{};
  GetBuildingCost(&player[p], type, t->baseTerrain, &cost);
  if (cost.tech != 0 && !SeatKnows(p, cost.tech)) {
    SpawnLearnTechJob(p, minister, priority, cost.tech, 1);
    BlockJob(p, job);
    return;
  }
  if (!GatherMaterials(p, job, t, &cost)) {
    BlockJob(p, job);
    return;
  }
  tagBuilding* b = StartAIBuilding(p, t, type, reason);
  if (b == nullptr) {
    // The start was refused although the empire holds the price: the materials cannot be brought
    // to the site, or no record or tile is free. The job waits for next turn; ending it would let
    // the material requests it just reopened ask for the same building again within this pass,
    // for ever.
    BlockJob(p, job);
    return;
  }
  b->minister = minister;
  SpawnBuildBldgJob(p, minister, priority, b->tNum, b->position, 1);
  job->done = 1;
}

void ServiceBuildBldgJob(int p, tagJob* job) {
  tagTer* t = nullptr;
  tagBuilding* b = JobBuilding(p, job, &t);
  if (b == nullptr) return;
  PLAYER* pl = &player[p];
  const int where = b->position;

  if (b->laborToComplete != 0) {
    const int slot = GetTask(b, CONSTRUCTION);
    if (slot >= 0) {
      const int workers = PACKED_GET(b->laborEachTask, slot);
      const int done = PartialProduction(pl, t, where, slot, workers);
      if (done < b->laborToComplete && FindLabor(p, t) != 0 && AIMoveHousingLabor(t, b, slot) != 0) {
        return;
      }
    }
    BlockJob(p, job);
    return;
  }

  if (CanUpgradeBuilding(b) != 0) {
    const int slot = GetTask(b, UPGRADE);
    if (slot >= 0) {
      const int workers = PACKED_GET(b->laborEachTask, slot);
      const int64_t reach = int64_t{b->laborTowardsUpgrade} + PartialProduction(pl, t, where, slot, workers);
      if (UpgradeCost(b) > reach && FindLabor(p, t) != 0 && AIMoveHousingLabor(t, b, slot) != 0) {
        return;
      }
    }
    BlockJob(p, job);
    return;
  }

  const int cls = b->buildingClass;
  if (cls == CLASS_FORT) {
    ReplaceFortJob(p, job);
    return;
  }
  const int next = b->type + 1;
  if (next >= TOTAL_BUILDINGS || cls == CLASS_SEA_MANIPULATION || cls == CLASS_SHRINE ||
      ClassOfType(next) != cls) {
    job->done = 1;
    return;
  }
  const int pre = buildingStats[next].techPre;
  if (pre == 0 || SeatKnows(p, pre)) {
    job->done = 1;
    return;
  }
  SpawnLearnTechJob(p, static_cast<MINISTERS>(job->minister), job->priority, pre, 1);
  BlockJob(p, job);
}

// --- forts ----------------------------------------------------------------------------------------

int GetBestReplacement(int p, tagTer* t, int type) {
  if (t == nullptr || IsSeaTerritory(*t)) return type;
  switch (type) {
    case FORTBLDG1:  // Laser Defense
      if (SeatKnows(p, ANTI_MATTER_DEFENSE)) return FORTBLDG3;
      if (SeatKnows(p, ENERGY_DEFENSE)) return FORTBLDG2;
      return type;
    case FORTBLDG4:  // Flak Launcher
    case FORTBLDG2:  // Energy Defense
      return SeatKnows(p, ANTI_MATTER_DEFENSE) ? FORTBLDG3 : type;
    default: return type;
  }
}

int GetBestTech(int p, tagTer* t, int type) {
  if (t == nullptr || IsSeaTerritory(*t)) return 0;
  switch (type) {
    case FORTBLDG1:
      if (!SeatKnows(p, ENERGY_DEFENSE)) return ENERGY_DEFENSE;
      if (!SeatKnows(p, ANTI_MATTER_DEFENSE)) return ANTI_MATTER_DEFENSE;
      return 0;
    case FORTBLDG4:
    case FORTBLDG2: return SeatKnows(p, ANTI_MATTER_DEFENSE) ? 0 : ANTI_MATTER_DEFENSE;
    default: return 0;
  }
}

void ReplaceFortJob(int p, tagJob* job) {
  tagTer* t = nullptr;
  tagBuilding* b = JobBuilding(p, job, &t);
  if (b == nullptr) return;
  const int oldType = b->type;
  const int where = b->position;
  const auto minister = static_cast<MINISTERS>(job->minister);
  const int newType = GetBestReplacement(p, t, oldType);
  if (newType == oldType) {
    const int tech = GetBestTech(p, t, oldType);
    if (tech == 0) {
      job->done = 1;
      return;
    }
    SpawnLearnTechJob(p, minister, job->priority, tech, 1);
    BlockJob(p, job);
    return;
  }

  // The old fort's materials are half recovered when it comes down.
  COST cost{};
  GetBuildingCost(&player[p], newType, t->baseTerrain, &cost);
  COST old{};
  GetBuildingCost(&player[p], oldType, t->baseTerrain, &old);
  for (int m = CREDITS + 1; m < TOTAL_MATERIALS; ++m) {
    cost.materials[m] = std::max(0, cost.materials[m] - old.materials[m] / 2);
  }
  // The old fort's materials come back into t, so the new fort can be paid for once the old one
  // is down when the reduced price can be paid in t now (the credits it gives back only help).
  // A fort pulled down for a start that is then refused would be lost.
  const COST reduced = cost;
  if (!GatherMaterials(p, job, t, &cost) || CanAfford(&player[p], t, &reduced) != 0) {
    BlockJob(p, job);
    return;
  }
  // The job stays open: it now looks after the new fort on the same tile.
  if (SendDemolishBuilding(t, where, 0) == 0 || SendStartConstruction(t, newType, where) == nullptr) {
    BlockJob(p, job);
  }
}

// --- territories and tiles ------------------------------------------------------------------------

tagTer* FindBestBuildingTerritory(int p, int type, int tNum, int reason) {
  if (!IsSeatNumber(p) || !IsBuildingType(type)) return nullptr;
  if (tNum != -1) {
    tagTer* t = TerritoryNumber(tNum);
    if (t == nullptr || t->owner != p || t->population <= 0) return nullptr;
    return HasConstructionSite(t, type) ? t : nullptr;
  }
  tagTer* ring[TER_LINK_NODES];
  const int count = OwnRingTerritories(p, ring);
  tagTer* best = nullptr;
  int bestScore = NO_SITE_SCORE;
  for (int i = 0; i < count; ++i) {
    tagTer* t = ring[i];
    if (t->population <= 0) continue;
    int spot = -1;
    int value = 0;
    const int score = FindBestTile(t, type, reason, &spot, &value);
    if (spot != -1 && score > bestScore) {
      best = t;
      bestScore = score;
    }
  }
  return best;
}

tagBuilding* StartAIBuilding(int p, tagTer* t, int type, int reason) {
  if (!IsSeatNumber(p) || !IsBuildingType(type)) return nullptr;
  int spot = -1;
  int value = 0;
  if (t != nullptr) {
    FindBestTile(t, type, reason, &spot, &value);
  } else {
    tagTer* ring[TER_LINK_NODES];
    const int count = OwnRingTerritories(p, ring);
    int bestScore = NO_SITE_SCORE;
    for (int i = 0; i < count; ++i) {
      int tile = -1;
      const int score = FindBestTile(ring[i], type, reason, &tile, &value);
      if (tile != -1 && score > bestScore) {
        t = ring[i];
        spot = tile;
        bestScore = score;
      }
    }
  }
  if (t == nullptr || spot == -1) return nullptr;
  return SendStartConstruction(t, type, spot);
}

int FindBestTile(tagTer* t, int type, int reason, int* spot, int* bestSpotValue) {
  int bestSpot = -1;
  int64_t bestValue = NO_SITE_SCORE;
  int bestYield = 0;
  int sites[SETTLEMENT_TILES];
  // The defence grid only reads (its search marks go back as they were): a territory without a
  // legal tile does without it.
  if (t != nullptr && IsBuildingType(type) && BuildSiteAnswers(t, type, sites)) {
    int defenseBonus[SETTLEMENT_TILES];
    CalcDefGrid(t, defenseBonus);
    const int cls = ClassOfType(type);
    const int size = buildingStats[type].size;
    const int terrain = t->baseTerrain;
    const int research = BuildingsOfClass(t, CLASS_RESEARCH);
    for (const int8_t tile : centerMost) {
      if (sites[tile] != SITE_LEGAL) continue;
      const int64_t food = CalcTileProduction(t, tile, GROW_FOOD, 100, size);
      const int64_t wood = CalcTileProduction(t, tile, MAKE_WOOD, 100, size);
      const int64_t energy = CalcTileProduction(t, tile, MAKE_ENERGY, 100, size);
      const int64_t iron = CalcTileProduction(t, tile, MINE_IRON, 100, size);
      const int64_t endurium = int64_t{CalcTileProduction(t, tile, MINE_ENDURIUM, 100, size)} * 4;
      const int64_t q = Square(food) + Square(wood) + Square(energy) + Square(iron) + Square(endurium);
      const int64_t d = defenseBonus[tile];
      const int64_t plain = 5000 - q - 50 * d;
      int64_t score = plain;
      int64_t value = 0;
      switch (cls) {
        case CLASS_FARM: {
          // A farm's site is weighed by its crop, and by the other crop a little.
          const int64_t rest = Square(energy) + Square(iron) + Square(endurium);
          const bool forWood = reason == MAKE_WOOD;
          value = forWood ? wood : food;
          score = CropScore(value, forWood ? food : wood, rest);
          break;
        }
        case CLASS_MINE: {
          const int64_t rest = Square(energy) + Square(food) + Square(wood);
          const bool forEndurium = reason == MINE_ENDURIUM;
          value = forEndurium ? endurium : iron;
          score = CropScore(value, forEndurium ? iron : endurium, rest);
          break;
        }
        case CLASS_POWER:
          score = Square(energy) -
                  (Square(food) + Square(wood) + Square(iron) + Square(endurium)) / 2 +
                  100 * research;
          value = energy;
          break;
        case CLASS_FACTORY:
          score = plain + 1000 * BuildingsOfClass(t, CLASS_MINE) + (terrain == 4 ? 500 : 0);
          break;
        case CLASS_RESEARCH:
          if (research < 2) {
            const int power = BuildingsOfClass(t, CLASS_POWER);
            score = (power != 0 ? 5000 + ((1000 * power) >> research) : 0) +
                    (terrain == 3 ? 500 : 0) - q - 50 * d;
          } else {
            score = NO_SITE_SCORE;
          }
          break;
        case CLASS_CULTURE:
          if (BuildingsOfClass(t, CLASS_CULTURE) != 0) score = NO_SITE_SCORE;
          break;
        case CLASS_PORT: {
          // The reason of a port names the continent it should serve.
          const bool serves =
              reason >= 0 && reason < 32 &&
              (((static_cast<uint32_t>(t->adjacentLandContinents) |
                 static_cast<uint32_t>(t->adjacentContinents)) >> reason) & 1u) != 0;
          score = serves ? plain - (terrain == 3 ? 500 : terrain == 4 ? 250 : 0) : NO_SITE_SCORE;
          break;
        }
        case CLASS_AIRPORT: score = plain - (terrain == 3 ? 500 : terrain == 4 ? 250 : 0); break;
        case CLASS_MISSILE:
          if (BuildingsOfClass(t, CLASS_MISSILE) != 0) score = NO_SITE_SCORE;
          break;
        case CLASS_CLONING:
          if (BuildingsOfClass(t, CLASS_CLONING) != 0) score = NO_SITE_SCORE;
          break;
        case CLASS_FORT:
          if (GetParanoid(t->owner, t) > BuildingsOfClass(t, CLASS_FORT)) {
            score = type == FORTBLDG4 ? -q - 100 * d : -q + 100 * d;
          } else {
            score = NO_SITE_SCORE;
          }
          break;
        default: break;
      }
      // The first legal tile is taken whatever it scores, so a named territory always gets one.
      if (bestSpot == -1 || score > bestValue) {
        bestSpot = tile;
        bestValue = score;
        bestYield = ClampToInt(value);
      }
    }
  }
  if (spot != nullptr) *spot = bestSpot;
  if (bestSpotValue != nullptr) *bestSpotValue = bestYield;
  if (bestValue == NO_SITE_SCORE) return NO_SITE_SCORE;

  int happy = 0;
  int sad = 0;
  GetHappySadPeople(t, &happy, &sad);
  int jobs = 0;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    const tagBuilding* b = BuildingAt(t, where);
    if (b != nullptr && b->buildingClass != CLASS_HOUSING) jobs += MaxLabor(b);
  }
  return ClampToInt(bestValue + 100 * (int64_t{happy} - jobs));
}

// --- lookups --------------------------------------------------------------------------------------

tagBuilding* FindIncompleteBuilding(tagTer* t, int bClass) {
  if (t == nullptr || !IsTerritoryRecord(t)) return nullptr;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    tagBuilding* b = BuildingAt(t, where);
    if (b != nullptr && b->buildingClass == bClass && b->laborToComplete != 0) return b;
  }
  return nullptr;
}

tagBuilding* FindIncompleteBuildingInEmpire(int bClass) {
  tagTer* ring[TER_LINK_NODES];
  const int count = RingTerritories(tLoop, tLoopLength, ring, TER_LINK_NODES);
  for (int i = 0; i < count; ++i) {
    if (tagBuilding* b = FindIncompleteBuilding(ring[i], bClass)) return b;
  }
  return nullptr;
}

void MinistersClaimBuildings(int p) {
  if (!IsSeatNumber(p)) return;
  for (int n = 1; n <= MAX_TERRITORY_NUMBER; ++n) {
    tagTer* t = &territory[n];
    if (t->owner != p) continue;
    for (int where = 0; where < SETTLEMENT_TILES; ++where) {
      tagBuilding* b = BuildingAt(t, where);
      if (b == nullptr || b->minister != 0) continue;
      b->minister = static_cast<int8_t>(MinisterOfClass(b->type, b->buildingClass));
    }
  }
}

// --- the defence grid -----------------------------------------------------------------------------

void CalcDefGrid(tagTer* t, int* defenseBonus) {
  const int dirs = t != nullptr ? CalcDefFronts(t, t->owner) : 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    int v = 0;
    if ((dirs & 1) != 0) v = std::max<int>(v, northDef[i]);
    if ((dirs & 4) != 0) v = std::max<int>(v, southDef[i]);
    if ((dirs & 2) != 0) v = std::max<int>(v, eastDef[i]);
    if ((dirs & 8) != 0) v = std::max<int>(v, westDef[i]);
    defenseBonus[i] = v;
  }
}

int CalcDefFronts(tagTer* t, int p) {
  if (t == nullptr || !IsSeatNumber(p)) return 0;
  const auto saved = SaveSearchFlags(p);
  int result = 0;
  // Each neighbour's search starts from no marks: the marks of the one before are taken off.
  ClearSearchFlags(p);
  std::vector<int> marked;
  AnyConnected(*t, [&](int n) {
    for (const int m : marked) territory[m].flags &= ~SearchFlag(p);
    marked.clear();
    tagTer* neighbour = &territory[n];
    // Two fronts on one side are still one side.
    if (EnemyFrontSearch(neighbour, p, &marked)) result |= AttackDir(neighbour, t, 0);
    return false;
  });
  SetSearchFlags(p, saved);
  return result;
}

int EnemyFront(tagTer* t, int p) {
  if (t == nullptr || !IsSeatNumber(p)) return 0;
  const auto saved = SaveSearchFlags(p);
  ClearSearchFlags(p);
  const bool front = EnemyFrontSearch(t, p);
  SetSearchFlags(p, saved);
  return front ? 1 : 0;
}
