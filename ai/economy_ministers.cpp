#include "ai/economy_ministers.h"

#include <cstdint>
#include <cstring>

#include "ai/ai_services.h"
#include "ai/building_jobs.h"
#include "ai/computer_player.h"
#include "ai/continents.h"
#include "ai/job_queue.h"
#include "ai/task_forces.h"
#include "ai/war_ministers.h"
#include "commands/world_commands.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/research.h"
#include "engine/game/race_abilities.h"
#include "engine/military/missions.h"
#include "engine/state/ai_records.h"
#include "engine/state/building_types.h"
#include "engine/state/enums.h"
#include "engine/state/game_limits.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

const TECHNOLOGY_LIST economicTechPreference[] = {
    METALLURGY,        NUCLEAR_FUSION,      AUTOMATION,    HOVERWAY,
    MOLECULAR_BONDING, ADVANCED_STRUCTURES, ENDURIUM_TECH, ANTI_MATTER_CONTAINMENT,
    TRIIDIUM_TECH,     SUB_SPACE_SCANNER,   TRANSPORTERS,  NO_TECH,
};
const TECHNOLOGY_LIST laborTechPreference[] = {
    SYNTHETIC_FERTILIZER, CLONING, HOVERWAY, FOOD_REPLICATION, TRANSPORTERS, NO_TECH,
};
const TECHNOLOGY_LIST techTechPreference[] = {
    CHAOS_COMPUTERS, CORTEX_SCANNER, ELECTRONIC_TECH, NO_TECH,
};

namespace {

// Race ability rows the civil ministers read: housing capacity, and morale (a race with 0 there
// never riots, so culture means nothing to it).
constexpr int kHousingAbilityRow = 24;
constexpr int kMoraleAbilityRow = 27;

// Fixed priorities of the standing demands. Negative ones wait behind everything urgent and
// climb while they stay blocked.
constexpr int kPlagueHospitalPriority = 50000;
constexpr int kMoralePriority = 9000;
constexpr int kFoodPriority = 10000;
constexpr int kFoodAmount = 100;
constexpr int kFoodStockpilePriority = -4000;
constexpr int kArtStockpilePriority = -5000;
constexpr int kEnergyPriority = 8000;
constexpr int kEnergyAmount = 100;
constexpr int kEconBuildingPriority = -1000;
constexpr int kTechBuildingPriority = -500;
constexpr int kElectronicsStockpilePriority = -2000;
constexpr int kCityPriority = -1000;

struct Stockpile {
  int material;
  int priority;
};
constexpr Stockpile kEconomicStockpiles[] = {
    {ENERGY, -2000}, {WOOD, -3000}, {IRON, -2000}, {ANTI_MATTER_PODS, -2000}};

int Priority(int p, MINISTERS minister) { return player[p].ai.minister[minister].priority; }

// Calls visit for each territory of p's ring that p still holds, in ring order. The ring is
// linked afresh when it was last linked for another seat or turn, so a minister called outside
// the computer turn still walks p's own land. Nothing for a seat out of range.
template <typename Visit>
void ForEachMyTerritory(int p, Visit visit) {
  if (!IsSeat(p)) return;
  if (lastPlayerLinked != p || lastTurnLinked != gameTurn) LinkMyTerritories(&player[p], tLoop);
  tagTer* ring[TER_LINK_NODES];
  const int n = OwnRingTerritories(p, ring);
  for (int i = 0; i < n; ++i) visit(ring[i]);
}

bool PopulatedLand(const tagTer* t) { return !IsSeaTerritory(*t) && t->population > 0; }

// Fewer job places than people: room for another working building.
bool HasRoomForBuildings(const tagTer* t) { return CountJobs(t) * 100 < t->population; }

bool Accepts(int p, int type, const tagTer* t, int reason) {
  return FindBestBuildingTerritory(p, type, t->tNum, reason) != nullptr;
}

int PresenceOn(int p, const tagTer* t) {
  const int c = static_cast<uint8_t>(t->continent);
  if (c >= MAX_CONTINENTS) return NO_PRESENCE;
  return PACKED_GET(continent[c].presence, p);
}

}  // namespace

// --- helpers -----------------------------------------------------------------------------------

int NeedMoreSpace(tagTer* t) {
  if (t == nullptr) return 0;
  if (gameTurn == 1 || t->population <= 0) return 1;
  return TerMaxPop(t) / 2 <= t->population ? 1 : 0;
}

void QueueHospitals(int p) {
  ForEachMyTerritory(p, [p](const tagTer* t) {
    if (!PopulatedLand(t) || CountBuildings(t, CLASS_HOSPITAL) > 0) return;
    if ((t->flags & TER_FLAG_PLAGUE) != 0) {
      SpawnCreateBldgJob(p, LABOR_MIN, kPlagueHospitalPriority, HOSPITAL, t->tNum, HEAL_MILITIA,
                         1);
    } else {
      SpawnCreateBldgJob(p, LABOR_MIN, Priority(p, LABOR_MIN), HOSPITAL, t->tNum, HEAL_MILITIA, 0);
    }
  });
}

void ClonePeople(int p) {
  if (!IsSeat(p)) return;
  const bool caresForMorale = SeatAbility(p, kMoraleAbilityRow) != 0;
  ForEachMyTerritory(p, [p, caresForMorale](tagTer* t) {
    if (!PopulatedLand(t)) return;
    if (MaxPop(t) > t->population) {
      // More people without culture would only riot.
      if (caresForMorale && CountBuildings(t, CLASS_CULTURE) == 0) return;
      SpawnPopulationJob(p, LABOR_MIN, Priority(p, LABOR_MIN), t->tNum, 0);
    } else if (t->population >= TerMaxPop(t)) {
      // The land holds no more: the Cloning Center only costs upkeep now.
      const int where = FindBuilding(t, CLASS_CLONING, 0);
      if (where >= 0) SendDemolishBuilding(t, where, 0);
    }
  });
}

void QueueCultureCenters(int p) {
  const int wanted = fastProduction != 0 ? 1 : 2;
  ForEachMyTerritory(p, [p, wanted](const tagTer* t) {
    SpawnMaintainMoraleJob(p, LABOR_MIN, kMoralePriority, t->tNum, 1);
    if (PopulatedLand(t) && CountBuildings(t, CLASS_CULTURE) < wanted) {
      SpawnCreateBldgJob(p, LABOR_MIN, Priority(p, LABOR_MIN), CULTURE1, t->tNum, CULTURE_PEOPLE,
                         0);
    }
  });
}

void QueueHousing(int p) {
  if (!IsSeat(p)) return;
  const int housingScale = SeatAbility(p, kHousingAbilityRow) * 15;
  int territories = 0;
  bool crowded = true;
  ForEachMyTerritory(p, [&](tagTer* t) {
    ++territories;
    if (PopulatedLand(t) && TerMaxPop(t) > CountBuildings(t, CLASS_HOUSING) * housingScale &&
        MaxPop(t) / 2 < t->population) {
      SpawnCreateBldgJob(p, LABOR_MIN, Priority(p, LABOR_MIN), HOUSING, t->tNum, HOUSE_PEOPLE, 0);
    }
    if (NeedMoreSpace(t) == 0) crowded = false;
  });
  // A seat without land is out of the game; there is nothing to make room for.
  if (territories > 0 && crowded) RequestTerritory(p, Priority(p, LABOR_MIN), NEED_SPACE);
}

void QueueEconBuildings(int p) {
  ForEachMyTerritory(p, [p](const tagTer* t) {
    if (!HasRoomForBuildings(t)) return;
    const auto queue = [p, t](int type, int reason) {
      if (Accepts(p, type, t, reason)) {
        SpawnCreateBldgJob(p, ECONOMIC_MIN, kEconBuildingPriority, type, t->tNum, reason, 0);
      }
    };
    switch (t->baseTerrain) {
      case TERRAIN_SEA:
        queue(SEA_POWER, MAKE_ENERGY);
        queue(SEA_FARM, GROW_FOOD);
        break;
      case TERRAIN_PLAINS:
        queue(FARMBLDG1, GROW_FOOD);
        break;
      case TERRAIN_FOREST:
        queue(FARMBLDG1, MAKE_WOOD);
        if (SeatKnowsTech(p, ENDURIUM_TECH) != 0) queue(MINEBLDG1, MINE_ENDURIUM);
        break;
      case TERRAIN_SWAMP:
        queue(POWER1, MAKE_ENERGY);
        break;
      case TERRAIN_MOUNTAINS:
        queue(MINEBLDG1, MINE_IRON);
        break;
      default:
        break;
    }
  });
}

void QueueTechBuildings(int p) {
  ForEachMyTerritory(p, [p](const tagTer* t) {
    if (!HasRoomForBuildings(t)) return;
    // A Tech Lab where no University finds a site: it takes less ground.
    const int type = Accepts(p, RESEARCH1, t, TRADE)   ? RESEARCH1
                     : Accepts(p, RESEARCH2, t, TRADE) ? RESEARCH2
                                                       : NO_BUILDING;
    if (type != NO_BUILDING) {
      SpawnCreateBldgJob(p, TECH_MIN, kTechBuildingPriority, type, t->tNum, TRADE, 0);
    }
  });
}

void QueueCities(int p) {
  if (!IsSeat(p)) return;
  ForEachMyTerritory(p, [p](const tagTer* t) {
    if (CountBuildings(t, CLASS_CITY_CENTER) > 0) return;
    const int works = CountBuildings(t, CLASS_FACTORY) + CountBuildings(t, CLASS_PORT) +
                      CountBuildings(t, CLASS_AIRPORT);
    if (works < 3 && PresenceOn(p, t) != SETTLED_CONTINENT) return;
    // Sited as a trading place; the job itself stands for building units.
    if (Accepts(p, GOVERNMENT, t, TRADE)) {
      SpawnCreateBldgJob(p, GOVERNMENT_MIN, kCityPriority, GOVERNMENT, t->tNum, BUILD_UNITS, 0);
    }
  });
  // Cities win a manifest-destiny game, so there the request never lapses; elsewhere one city
  // is enough to keep it quiet. Territory -1 lets the job find the best place.
  if (NumCities(p) == 0 || gameVictoryType == MANIFEST_DESTINY) {
    SpawnCreateBldgJob(p, GOVERNMENT_MIN, URGENT_JOB_PRIORITY, GOVERNMENT, -1, BUILD_UNITS, 1);
  }
}

// --- the four turns ----------------------------------------------------------------------------

void GetLaborMinisterJobs(int p) {
  if (!IsSeat(p)) return;
  if (eventsOn != 0) QueueHospitals(p);
  ClonePeople(p);
  if (SeatAbility(p, kMoraleAbilityRow) != 0) QueueCultureCenters(p);
  QueueHousing(p);
  SpawnGetMaterialJob(p, LABOR_MIN, kFoodPriority, FOOD, kFoodAmount, 1);
  SpawnStockpileJob(p, LABOR_MIN, kFoodStockpilePriority, FOOD, 0);
  SpawnStockpileJob(p, LABOR_MIN, kArtStockpilePriority, ART_OBJECTS, 0);
  RequestTech(p, LABOR_MIN, laborTechPreference);
}

void GetEconomicMinisterJobs(int p) {
  if (!IsSeat(p)) return;
  SpawnGetMaterialJob(p, ECONOMIC_MIN, kEnergyPriority, ENERGY, kEnergyAmount, 1);
  for (const Stockpile& s : kEconomicStockpiles) {
    SpawnStockpileJob(p, ECONOMIC_MIN, s.priority, s.material, 0);
  }
  QueueEconBuildings(p);
  RequestTech(p, ECONOMIC_MIN, economicTechPreference);
}

void GetTechMinisterJobs(int p) {
  if (!IsSeat(p)) return;
  int tech = player[p].curTechProject;
  // A project out of the table (a damaged record) counts as none.
  if (tech <= NO_TECH || tech >= TOTAL_TECHNOLOGIES || SeatKnowsTech(p, tech) != 0) {
    tech = NextAvailTech(&player[p], 1);
  }
  if (tech != NO_TECH) SpawnLearnTechJob(p, TECH_MIN, Priority(p, TECH_MIN), tech, 0);
  QueueTechBuildings(p);
  SpawnStockpileJob(p, TECH_MIN, kElectronicsStockpilePriority, ELECTRONICS, 0);
  RequestTech(p, TECH_MIN, techTechPreference);
}

void GetGovernmentMinisterJobs(int p) { QueueCities(p); }

// --- the way to a technology ---------------------------------------------------------------------

namespace {

bool IsTechnology(int tech) { return tech > NO_TECH && tech < TOTAL_TECHNOLOGIES; }

bool SeatKnows(int p, int tech) { return ((technology[tech].whoKnows >> p) & 1) != 0; }

bool OpenTo(int p, int tech) { return ((technology[tech].whoCanBuild >> p) & 1) != 0; }

// The technology tech stands for on p's way: the gateway technology p still lacks, if tech lies
// beyond it.
int Gateway(int p, int tech) {
  const int level = technology[tech].level;
  if (level > technology[CHAOS_COMPUTERS].level && !SeatKnows(p, CHAOS_COMPUTERS)) {
    return CHAOS_COMPUTERS;
  }
  if (level > technology[CORTEX_SCANNER].level && !SeatKnows(p, CORTEX_SCANNER)) {
    return CORTEX_SCANNER;
  }
  return tech;
}

// tech's first prerequisite that p does not know, or 0.
int FirstUnknownPrerequisite(int p, int tech) {
  int16_t req[4];
  std::memcpy(req, technology[tech].requires_, sizeof req);
  for (int16_t r : req) {
    if (IsTechnology(r) && !SeatKnows(p, r)) return r;
  }
  return NO_TECH;
}

}  // namespace

int GetFirstLegalTech(int p, TECHNOLOGY_LIST tech) {
  if (p < 0 || p >= NUM_SEATS) return NO_TECH;
  int t = tech;
  // Each step goes down to a prerequisite; the bound ends a walk in a table whose prerequisites
  // run in a circle.
  for (int step = 0; step < TOTAL_TECHNOLOGIES; ++step) {
    if (!IsTechnology(t)) return NO_TECH;
    t = Gateway(p, t);
    if (OpenTo(p, t)) return t;
    t = FirstUnknownPrerequisite(p, t);
  }
  return NO_TECH;
}
