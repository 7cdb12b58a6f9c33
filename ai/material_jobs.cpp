#include "ai/material_jobs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "ai/ai_services.h"
#include "ai/computer_player.h"
#include "ai/facilities.h"
#include "ai/job_queue.h"
#include "commands/command_layer.h"
#include "commands/world_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/game/pacts.h"
#include "engine/military/missions.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/technology_list.h"
#include "platform/state_reset.h"

// By material: credits, food, energy, wood, iron, steel, endurium, triidium, electronics,
// anti-matter pods, art.
const BUILDING_TASKS material2task[TOTAL_MATERIALS] = {
    TRADE,       GROW_FOOD,     MAKE_ENERGY,    MAKE_WOOD,  MINE_IRON,  BUILD_STEEL,
    MINE_ENDURIUM, BUILD_TRIIDIUM, BUILD_ELEC, BUILD_PODS, CREATE_ART,
};
const MINISTERS material2minister[TOTAL_MATERIALS] = {
    WAR_MIN,      LABOR_MIN, ECONOMIC_MIN, ECONOMIC_MIN, ECONOMIC_MIN, WAR_MIN,
    ECONOMIC_MIN, WAR_MIN,   TECH_MIN,     ECONOMIC_MIN, LABOR_MIN,
};
const int material2tech[TOTAL_MATERIALS] = {
    NO_TECH,       NO_TECH,       NO_TECH,         NO_TECH,
    NO_TECH,       METALLURGY,    ENDURIUM_TECH,   TRIIDIUM_TECH,
    ELECTRONIC_TECH, ANTI_MATTER_CONTAINMENT, NO_TECH,
};
const int task2bldg[TOTAL_TASKS] = {
    NO_BUILDING,      // NO_TASK
    FORTBLDG1,        // DEFEND_ME: Laser Defense
    NO_BUILDING,      // CONSTRUCTION
    MINEBLDG1,        // MINE_IRON: Surface Mine
    MINEBLDG1,        // MINE_ENDURIUM
    RESEARCH1,        // RESEARCH_TECH: University
    RESEARCH1,        // BUILD_ELEC
    CULTURE1,         // CULTURE_PEOPLE: Cultural Center
    CULTURE3,         // CREATE_ART: Art Complex
    FACTORY1,         // BUILD_STEEL
    FACTORY1,         // BUILD_TRIIDIUM
    NO_BUILDING,      // BUILD_UNITS
    FARMBLDG1,        // GROW_FOOD
    FARMBLDG1,        // MAKE_WOOD
    FACTORY1,         // TRADE
    POWER1,           // MAKE_ENERGY: Nuclear Plant
    POWER1,           // BUILD_PODS
    CLONING_CENTER,   // CLONE
    MILITARY_CENTER,  // TRAIN_UNITS
    HOSPITAL,         // HEAL_MILITIA
    HOUSING,          // HOUSE_PEOPLE
    NO_BUILDING,      // UPGRADE
};
const BUILDING_TASKS backup_tasks[NUM_BACKUP_TASKS] = {
    CULTURE_PEOPLE, TRADE,        MINE_IRON,   MINE_ENDURIUM, RESEARCH_TECH,
    BUILD_ELEC,     CREATE_ART,   BUILD_STEEL, BUILD_TRIIDIUM, BUILD_UNITS,
    GROW_FOOD,      MAKE_WOOD,    MAKE_ENERGY, BUILD_PODS,    CLONE,
    HEAL_MILITIA,   TRAIN_UNITS,  UPGRADE,     CONSTRUCTION,
};

namespace {

bool SeatInRange(int p) { return p >= 0 && p < NUM_SEATS; }
bool MaterialInRange(int m) { return m >= 0 && m < TOTAL_MATERIALS; }

int SaturatingSum(int a, int b) {
  const int64_t sum = int64_t{a} + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int>(sum);
}

int CreditsOf(int p) { return SeatInRange(p) ? PACKED_GET(player[p].materials, CREDITS) : 0; }

tagTer* TerritoryOfBuilding(const tagBuilding* b) {
  return ResolveTerritory(TerRefFromNumber(b->tNum));
}

// Stock plus expected change of every material for seat p.
struct OnHand {
  int amount[TOTAL_MATERIALS] = {};
};

OnHand OnHandOf(const PLAYER_STATS& stats) {
  OnHand on;
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    on.amount[m] = SaturatingSum(stats.materials[m], stats.newMaterials[m]);
  }
  return on;
}

OnHand FreshMaterialsOnHand(int p) {
  PLAYER_STATS stats{};
  GetPlayerStats(&stats, p);
  return OnHandOf(stats);
}

// While KeepSeatStatistics is alive: each territory's part of its owner's statistics and each
// seat's materials on hand, with the revisions they were worked out at. A part holds while no
// command has run and its territory has not been worked; a seat's sum while neither has anywhere.
// Between worker moves alone (the upkeep revision standing) a part is worked out again with the
// upkeep kept beside it.
struct KeptPart {
  bool valid = false;
  uint64_t revision = 0;
  uint32_t work = 0;
  uint32_t upkeepWork = 0;
  int owner = 0;
  PLAYER_STATS part{};
  TerritoryUpkeep upkeep;
};
struct KeptOnHand {
  bool valid = false;
  uint64_t revision = 0;
  uint64_t work = 0;
  OnHand on;
};
// A seat's whole statistics, held as its materials on hand are, with the sum of its
// territories' parts: each territory summed, its part as summed and the work it was summed at.
// While no command runs the seat holds the same territories, and a part changes only with work
// counted in its territory.
struct KeptStats {
  bool valid = false;
  uint64_t revision = 0;
  uint64_t work = 0;
  PLAYER_STATS stats{};
  PLAYER_STATS parts{};
  int count = 0;
  int16_t summed[NUM_TERRITORY_RECORDS] = {};
  uint32_t summedWork[NUM_TERRITORY_RECORDS] = {};
  PLAYER_STATS summedPart[NUM_TERRITORY_RECORDS] = {};
};
// A seat's unit figures: only a command adds, removes or hands over a unit (working a territory
// does none of these).
struct KeptUnits {
  bool valid = false;
  uint64_t revision = 0;
  SeatUnits units;
};
int keepDepth = 0;
uint64_t keepScope = 0;
uint64_t keepScopes = 0;  // how many have begun
KeptPart keptParts[NUM_TERRITORY_RECORDS];
KeptOnHand keptOnHand[NUM_SEATS];
KeptStats keptStats[NUM_SEATS];
KeptUnits keptUnits[NUM_SEATS];
// Route levels between two territories for a seat (FindTransportPath), with the command revision
// and the seat's military allies they were worked out under: the levels read the territories'
// owners, continents and links, which within a computer turn only commands change, and the
// seat's military pacts.
struct KeptRoute {
  uint64_t revision = 0;
  uint32_t allies = 0;
  int level = 0;
};
std::unordered_map<uint32_t, KeptRoute> keptRoutes;
// Construction sites by territory and building type, with the command revision they were found
// at: a site reads the territory's grid, buildings and neighbours, which within a computer turn
// only commands change.
struct KeptSite {
  uint64_t revision = 0;
  int site = -1;
};
std::unordered_map<uint32_t, KeptSite> keptSites;
// Whether a territory has a housed worker, with the revisions it was found at: only the workers'
// slots decide it, which within a computer turn only commands and the work counted in the
// territory move.
struct KeptHoused {
  bool valid = false;
  uint64_t revision = 0;
  uint32_t work = 0;
  bool housed = false;
};
KeptHoused keptHoused[NUM_TERRITORY_RECORDS];

void ForgetKeptCandidates();

void ForgetKeptStatistics() {
  for (KeptPart& k : keptParts) k.valid = false;
  for (KeptOnHand& k : keptOnHand) k.valid = false;
  for (KeptStats& k : keptStats) k.valid = false;
  for (KeptUnits& k : keptUnits) k.valid = false;
  for (KeptHoused& k : keptHoused) k.valid = false;
  keptRoutes.clear();
  keptSites.clear();
  ForgetKeptCandidates();
}

bool Same(const PLAYER_STATS& a, const PLAYER_STATS& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(const OnHand& a, const OnHand& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
template <typename T>
bool Same(const T& a, const T& b) {
  return a == b;
}

// One kept answer more, compared with a fresh one when checking.
template <typename T, typename Fresh>
void NoteKept(const T& kept, Fresh fresh) {
  ++seatStatisticsCheck.kept;
  if (!seatStatisticsCheck.check) return;
  const T now = fresh();
  if (!Same(kept, now)) ++seatStatisticsCheck.differed;
}

const PLAYER_STATS& KeptPartOf(tagTer* t) {
  KeptPart& k = keptParts[t - territory];
  const uint64_t revision = CommandRevision();
  const uint32_t work = TerritoryWorkRevision(t);
  const uint32_t upkeepWork = TerritoryUpkeepRevision(t);
  const auto fresh = [t] {
    PLAYER_STATS part{};
    CalcTerritoryProduction(t, &part);
    return part;
  };
  if (k.valid && k.revision == revision && k.owner == t->owner) {
    if (k.work == work) {
      NoteKept(k.part, fresh);
      return k.part;
    }
    if (k.upkeepWork == upkeepWork && k.upkeep.valid) {
      k.part = PLAYER_STATS{};
      CalcTerritoryProductionKeeping(t, &k.part, &k.upkeep);
      k.work = work;
      NoteKept(k.part, fresh);
      return k.part;
    }
  }
  k.part = PLAYER_STATS{};
  k.upkeep = TerritoryUpkeep{};
  CalcTerritoryProductionKeeping(t, &k.part, &k.upkeep);
  k.valid = true;
  k.revision = revision;
  k.work = work;
  k.upkeepWork = upkeepWork;
  k.owner = t->owner;
  return k.part;
}

// HasHousedWorkers, kept while KeepSeatStatistics is alive.
bool HousedWorkers(tagTer* t) {
  if (keepDepth == 0 || !IsTerritoryRecord(t)) return HasHousedWorkers(t);
  KeptHoused& k = keptHoused[t - territory];
  const uint64_t revision = CommandRevision();
  const uint32_t work = TerritoryWorkRevision(t);
  if (k.valid && k.revision == revision && k.work == work) {
    NoteKept(k.housed, [t] { return HasHousedWorkers(t); });
    return k.housed;
  }
  k.housed = HasHousedWorkers(t);
  k.valid = true;
  k.revision = revision;
  k.work = work;
  return k.housed;
}

SeatUnits KeptUnitsOf(int p) {
  if (!SeatInRange(p)) return SeatUnitsOf(p);
  KeptUnits& k = keptUnits[p];
  const uint64_t revision = CommandRevision();
  if (k.valid && k.revision == revision) {
    NoteKept(k.units, [p] { return SeatUnitsOf(p); });
    return k.units;
  }
  k.units = SeatUnitsOf(p);
  k.valid = true;
  k.revision = revision;
  return k.units;
}

// The fields GetPlayerStatsFromParts sums from each part, added (sign 1) or taken away (-1).
void AddToParts(PLAYER_STATS* sum, const PLAYER_STATS& part, int sign) {
  sum->numTerritories += sign * part.numTerritories;
  sum->population += sign * part.population;
  sum->taxes += sign * part.taxes;
  sum->trade += sign * part.trade;
  sum->researchAmount += sign * part.researchAmount;
  for (int i = 0; i < TOTAL_MATERIALS; ++i) {
    sum->materials[i] += sign * part.materials[i];
    sum->newMaterials[i] += sign * part.newMaterials[i];
  }
}

// Seat p's statistics from the kept parts; p is a seat and KeepSeatStatistics is alive.
const PLAYER_STATS& KeptStatsOf(int p) {
  KeptStats& k = keptStats[p];
  const uint64_t revision = CommandRevision();
  const uint64_t work = AllTerritoryWork();
  const auto fresh = [p] {
    PLAYER_STATS stats{};
    GetPlayerStats(&stats, p);
    return stats;
  };
  if (k.valid && k.revision == revision && k.work == work) {
    NoteKept(k.stats, fresh);
    return k.stats;
  }
  if (k.valid && k.revision == revision) {
    // Work was counted somewhere: the parts of the seat's territories it touched are summed anew.
    for (int i = 0; i < k.count; ++i) {
      tagTer* t = &territory[k.summed[i]];
      const uint32_t now = TerritoryWorkRevision(t);
      if (now == k.summedWork[i]) continue;
      AddToParts(&k.parts, k.summedPart[i], -1);
      k.summedPart[i] = KeptPartOf(t);
      AddToParts(&k.parts, k.summedPart[i], 1);
      k.summedWork[i] = now;
    }
    GetPlayerStatsFromPartsSum(&k.stats, p, k.parts, KeptUnitsOf);
    k.work = work;
    NoteKept(k.stats, fresh);
    return k.stats;
  }
  // The territories GetPlayerStatsFromParts sums.
  k.parts = PLAYER_STATS{};
  k.count = 0;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if ((t->flags & TER_FLAG_NOT_REAL) != 0 || t->owner != p) continue;
    const int i = k.count++;
    k.summed[i] = static_cast<int16_t>(n);
    k.summedWork[i] = TerritoryWorkRevision(t);
    k.summedPart[i] = KeptPartOf(t);
    AddToParts(&k.parts, k.summedPart[i], 1);
  }
  GetPlayerStatsFromPartsSum(&k.stats, p, k.parts, KeptUnitsOf);
  k.valid = true;
  k.revision = revision;
  k.work = work;
  return k.stats;
}

OnHand MaterialsOnHand(int p) {
  if (!SeatInRange(p)) return OnHand{};
  if (keepDepth == 0) return FreshMaterialsOnHand(p);
  KeptOnHand& k = keptOnHand[p];
  const uint64_t revision = CommandRevision();
  const uint64_t work = AllTerritoryWork();
  if (k.valid && k.revision == revision && k.work == work) {
    NoteKept(k.on, [p] { return FreshMaterialsOnHand(p); });
    return k.on;
  }
  k.on = OnHandOf(KeptStatsOf(p));
  k.valid = true;
  k.revision = revision;
  k.work = work;
  return k.on;
}

int MetalValueOf(const OnHand& on) {
  const int64_t value =
      (2 * int64_t{on.amount[TRIIDIUM]} + on.amount[ENDURIUM] + on.amount[STEEL]) * 5 +
      on.amount[IRON];
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

// One worker on task anywhere in p's empire: first from the buildings' own territories, then
// bringing people in where that is allowed. True when production rose.
bool PlaceOneWorker(int p, int task) {
  return AssignTaskLaborOrImport(p, nullptr, task, 1, 1, 10000) > 0;
}

// The metals in the order a metal demand tries them, with what each needs before it is made.
struct MetalStep {
  RESOURCES metal;
  int tech;
  RESOURCES input;  // a material that must be on hand, or CREDITS for none
};
constexpr MetalStep kMetalOrder[] = {
    {TRIIDIUM, TRIIDIUM_TECH, ENDURIUM},
    {ENDURIUM, ENDURIUM_TECH, CREDITS},
    {STEEL, METALLURGY, IRON},
};

bool CanMake(int p, const MetalStep& step, const OnHand& on) {
  if (SeatKnowsTech(p, step.tech) == 0) return false;
  return step.input == CREDITS || on.amount[step.input] >= 1;
}

// Blocks the job and asks for a building that offers the metal's task, on behalf of the metal's
// minister.
void RequestMetalBuilding(int p, tagJob* job, RESOURCES metal) {
  const int priority = job->priority;
  BlockJob(p, job);
  const int task = material2task[metal];
  SpawnCreateBldgJob(p, material2minister[metal], priority, task2bldg[task], -1, task, 1);
}

}  // namespace

SeatStatisticsCheck seatStatisticsCheck;

KESTRANE_STATE_RESET(kResetState, [] {
  seatStatisticsCheck = SeatStatisticsCheck{};
  keepScope = 0;
  keepScopes = 0;
  for (KeptHoused& k : keptHoused) k.valid = false;
  keptRoutes.clear();
  keptSites.clear();
});

KeepSeatStatistics::KeepSeatStatistics() : routes_(CommandRevision), outputs_(CommandRevision) {
  if (keepDepth++ == 0) {
    keepScope = ++keepScopes;
    ForgetKeptStatistics();
    routeLevelsCheck = RouteLevelsCheck{.check = seatStatisticsCheck.check};
    buildingOutputsCheck = BuildingOutputsCheck{.check = seatStatisticsCheck.check};
  }
}

KeepSeatStatistics::~KeepSeatStatistics() {
  if (--keepDepth == 0) {
    keepScope = 0;
    ForgetKeptStatistics();
    seatStatisticsCheck.kept += routeLevelsCheck.kept + buildingOutputsCheck.kept;
    seatStatisticsCheck.differed += routeLevelsCheck.differed + buildingOutputsCheck.differed;
    routeLevelsCheck = RouteLevelsCheck{};
    buildingOutputsCheck = BuildingOutputsCheck{};
  }
}

uint64_t KeptStatisticsScope() { return keepScope; }

int SeatStatistics(PLAYER_STATS* stats, int p) {
  if (stats == nullptr || !SeatInRange(p) || keepDepth == 0) return GetPlayerStats(stats, p);
  *stats = KeptStatsOf(p);
  return stats->researchETA;
}

PLAYER_STATS TerritoryStatistics(tagTer* t) {
  PLAYER_STATS part{};
  if (keepDepth == 0 || !IsTerritoryRecord(t)) {
    CalcTerritoryProduction(t, &part);
    return part;
  }
  return KeptPartOf(t);
}

int KeptTransportPath(const tagTer* s, const tagTer* d, int pNum) {
  if (keepDepth == 0 || !SeatInRange(pNum) || !IsTerritoryRecord(s) || !IsTerritoryRecord(d)) {
    return FindTransportPath(s, d, pNum);
  }
  uint32_t allies = 0;
  for (int q = 0; q < NUM_SEATS; ++q) {
    // No pact at all toward q (the usual case) holds no military one.
    if (q != pNum && HasAPact(pNum, q) != 0 && HasPactType(pNum, q, ALLIANCE_MILITARY) != 0) {
      allies |= 1u << q;
    }
  }
  const uint32_t key = static_cast<uint32_t>(s - territory) << 16 |
                       static_cast<uint32_t>(d - territory) << 3 | static_cast<uint32_t>(pNum);
  const uint64_t revision = CommandRevision();
  const auto found = keptRoutes.find(key);
  if (found != keptRoutes.end() && found->second.revision == revision &&
      found->second.allies == allies) {
    NoteKept(found->second.level, [s, d, pNum] { return FindTransportPath(s, d, pNum); });
    return found->second.level;
  }
  const int level = FindTransportPath(s, d, pNum);
  keptRoutes[key] = KeptRoute{revision, allies, level};
  return level;
}

int KeptConstructionSite(const tagTer* t, int type) {
  // A sea shrine's corner may be drawn: it is always looked for afresh.
  if (keepDepth == 0 || !IsTerritoryRecord(t) || type < 0 || type > UINT8_MAX ||
      type == SEA_SHRINE) {
    return FindConstructionSite(t, type);
  }
  const uint32_t key = static_cast<uint32_t>(t - territory) << 8 | static_cast<uint32_t>(type);
  const uint64_t revision = CommandRevision();
  const auto found = keptSites.find(key);
  if (found != keptSites.end() && found->second.revision == revision) {
    NoteKept(found->second.site, [t, type] { return FindConstructionSite(t, type); });
    return found->second.site;
  }
  const int site = FindConstructionSite(t, type);
  keptSites[key] = KeptSite{revision, site};
  return site;
}

int MaterialOnHand(int p, int m) {
  if (!MaterialInRange(m)) return 0;
  return MaterialsOnHand(p).amount[m];
}

int MetalValue(int p) { return MetalValueOf(MaterialsOnHand(p)); }

// --- the material services -------------------------------------------------------------------

void ServiceGetMaterialJob(int p, tagJob* job) {
  if (job == nullptr) return;
  const int m = job->data[0];
  const int demand = job->data[1];
  if (!MaterialInRange(m)) {
    BlockJob(p, job);
    return;
  }
  if (m == IRON) {
    ServiceMetalsJob(p, job);
    return;
  }
  if (MaterialOnHand(p, m) >= demand) {
    BlockJob(p, job);
    return;
  }
  const int task = material2task[m];
  if (PlaceOneWorker(p, task)) return;

  // What the job cannot place it asks for, on behalf of its own minister and priority.
  const MINISTERS minister = static_cast<MINISTERS>(job->minister);
  const int priority = job->priority;
  BlockJob(p, job);
  const int tech = material2tech[m];
  if (tech != NO_TECH && SeatKnowsTech(p, tech) == 0) {
    SpawnLearnTechJob(p, minister, priority, tech, 1);
  } else if (NeedBuilding(p, static_cast<BUILDING_TASKS>(task), nullptr) != 0) {
    SpawnCreateBldgJob(p, minister, priority, task2bldg[task], -1, task, 1);
  }
}

void ServiceMetalsJob(int p, tagJob* job) {
  if (job == nullptr) return;
  const OnHand on = MaterialsOnHand(p);
  if (MetalValueOf(on) >= job->data[1]) {
    BlockJob(p, job);
    return;
  }
  for (const MetalStep& step : kMetalOrder) {
    if (!CanMake(p, step, on)) continue;
    const int task = material2task[step.metal];
    if (PlaceOneWorker(p, task)) return;
    if (NeedBuilding(p, static_cast<BUILDING_TASKS>(task), nullptr) != 0) {
      RequestMetalBuilding(p, job, step.metal);
    }
  }
  if (PlaceOneWorker(p, MINE_IRON)) return;
  if (NeedBuilding(p, MINE_IRON, nullptr) != 0) RequestMetalBuilding(p, job, IRON);
  BlockJob(p, job);
}

void ServiceStockpileJob(int p, tagJob* job) {
  if (job == nullptr) return;
  const int m = job->data[0];
  if (!MaterialInRange(m)) {
    BlockJob(p, job);
    return;
  }
  if (m == IRON) StockpileMetals(p, job);
  if (!PlaceOneWorker(p, material2task[m])) BlockJob(p, job);
}

void StockpileMetals(int p, tagJob* job) {
  if (job == nullptr) return;
  const OnHand on = MaterialsOnHand(p);
  for (const MetalStep& step : kMetalOrder) {
    if (CanMake(p, step, on) && PlaceOneWorker(p, material2task[step.metal])) return;
  }
  if (!PlaceOneWorker(p, MINE_IRON)) BlockJob(p, job);
}

// --- labour placement ------------------------------------------------------------------------

void EmpireLaborToHousing(int, TER_LINK* ring) {
  tagTer* list[TER_LINK_NODES];
  const int n = RingTerritories(ring, tLoopLength, list, TER_LINK_NODES);
  for (int i = 0; i < n; ++i) SendResetAllLabor(list[i]);
}

namespace {

// The records FindBestProducer has tagged since the last clear, so that a clear touches only
// those. A full pool walk takes over when the list has overflowed.
int taggedBuildings[BUILDING_POOL_SIZE];
int taggedCount = 0;
bool taggedOverflow = false;

void ClearTag(tagBuilding& b) {
  const int16_t flags = b.flags;
  if ((flags & AI_BLDG_TRIED_TAG) != 0) {
    b.flags = static_cast<int16_t>(flags & ~AI_BLDG_TRIED_TAG);
  }
}

void NoteTagged(const tagBuilding* b) {
  if (taggedCount < BUILDING_POOL_SIZE) {
    taggedBuildings[taggedCount++] = static_cast<int>(b - building);
  } else {
    taggedOverflow = true;
  }
}

}  // namespace

void ClearAIBldgTags() {
  if (taggedOverflow) {
    for (tagBuilding& b : building) ClearTag(b);
  } else {
    for (int i = 0; i < taggedCount; ++i) ClearTag(building[taggedBuildings[i]]);
  }
  taggedCount = 0;
  taggedOverflow = false;
}

namespace {

// What a labour search reads of a building offering its task besides its switch, its tag and
// its workers: the slot of the task, the building's territory, its most workers, whether it
// offers an upgrade and whether its unit queue is busy (for a search other than BUILD_UNITS).
// Workers and people moving change none of these: the tasks and the most workers follow the
// building's type, state and owner, and only commands fill or empty a queue.
// (No member initialisers: the lists hold a pool's worth of these, filled as they are read.)
struct ProducerFacts {
  tagTer* t;
  int slot;
  int maxLabor;
  bool upgrades;
  bool busy;
  bool operator==(const ProducerFacts&) const = default;
};

// The records one labour search may take producers from: every live building in a territory of
// the seat (only in the target territory when there is one), in pool order. A search builds it
// once and then walks it for each producer it looks for, in place of the whole pool. What the
// search runs meanwhile only moves workers and people, which neither builds, pulls down nor hands
// a territory over, so no record can become a candidate while the list is held; the full checks
// still run on each listed record. In a network game other seats' commands may run inside a
// command's wait, so there the list stays unbuilt and every look walks the whole pool.
class ProducerCandidates {
 public:
  // The whole pool, for a single look.
  ProducerCandidates() = default;
  ProducerCandidates(int pNum, tagTer* tTarget) {
    if (NetworkGameStarted()) return;
    whole_ = false;
    // A record's territory is the one its number names, 1..MAX_TERRITORY_NUMBER.
    bool wanted[NUM_TERRITORY_RECORDS] = {};
    for (int n = 1; n <= MAX_TERRITORY_NUMBER; ++n) {
      const tagTer& t = territory[n];
      wanted[n] = t.owner == pNum && (tTarget == nullptr || &t == tTarget);
    }
    for (int i = 0; i < BUILDING_POOL_SIZE; ++i) {
      const tagBuilding& b = building[i];
      const int n = b.tNum;
      if (!IsBuildingType(b.type) || n < 1 || n > MAX_TERRITORY_NUMBER || !wanted[n]) continue;
      index_[count_++] = static_cast<int16_t>(i);
    }
  }
  // Those of from in t: from, a seat's list, holds the buildings of the seat's territories, so
  // this is the list of that seat in t alone.
  ProducerCandidates(const ProducerCandidates& from, const tagTer* t) : whole_(from.whole_) {
    if (whole_) return;
    const std::ptrdiff_t n = t - territory;
    if (n < 1 || n > MAX_TERRITORY_NUMBER) return;
    for (int i = 0; i < from.count_; ++i) {
      if (building[from.index_[i]].tNum == n) index_[count_++] = from.index_[i];
    }
  }
  // Those of from that offer task. A building's tasks change only when it is built, finished,
  // upgraded or damaged, or its owner learns, none of which a labour search does.
  // What one more worker would yield is kept per listed building: it reads the building's type,
  // switch and tasks, its territory's ground and energy and the owner's race and knowledge, and a
  // labour search changes only where workers and people are.
  ProducerCandidates(const ProducerCandidates& from, int task) : whole_(from.whole_) {
    if (whole_) return;
    for (int i = 0; i < from.count_; ++i) {
      if (GetTask(&building[from.index_[i]], task) >= 0) index_[count_++] = from.index_[i];
    }
    keepsWorth_ = true;
    std::fill(worthKnown_, worthKnown_ + count_, uint8_t{0});
    std::fill(factsKnown_, factsKnown_ + count_, uint8_t{0});
  }
  // Copies take the listed part alone.
  ProducerCandidates(const ProducerCandidates& o) { *this = o; }
  ProducerCandidates& operator=(const ProducerCandidates& o) {
    whole_ = o.whole_;
    keepsWorth_ = o.keepsWorth_;
    count_ = o.count_;
    std::copy(o.index_, o.index_ + count_, index_);
    if (keepsWorth_) {
      std::copy(o.worthKnown_, o.worthKnown_ + count_, worthKnown_);
      std::copy(o.worth_, o.worth_ + count_, worth_);
      std::copy(o.factsKnown_, o.factsKnown_ + count_, factsKnown_);
      std::copy(o.facts_, o.facts_ + count_, facts_);
    }
    return *this;
  }
  bool operator==(const ProducerCandidates& o) const {
    return whole_ == o.whole_ && count_ == o.count_ &&
           std::equal(index_, index_ + count_, o.index_);
  }
  // visit(b, i): i numbers the listed buildings for Worth (-1 when the whole pool is walked).
  template <typename Visit>
  void ForEach(Visit visit) const {
    if (whole_) {
      for (tagBuilding& b : building) visit(b, -1);
    } else {
      for (int i = 0; i < count_; ++i) visit(building[index_[i]], i);
    }
  }
  // worth() for the i-th listed building, worked out once when the list keeps it.
  template <typename Worth>
  int WorthOf(int i, Worth worth) const {
    if (!keepsWorth_ || i < 0) return worth();
    if (worthKnown_[i] == 0) {
      worth_[i] = worth();
      worthKnown_[i] = 1;
    } else if (seatStatisticsCheck.check) {
      ++seatStatisticsCheck.kept;
      if (worth_[i] != worth()) ++seatStatisticsCheck.differed;
    }
    return worth_[i];
  }
  // facts() for the i-th listed building, worked out once when the list keeps worths: the
  // facts a search reads that no labour search changes (see ProducerFacts).
  template <typename Work>
  const ProducerFacts& FactsOf(int i, Work facts) const {
    if (!keepsWorth_ || i < 0) {
      loose_ = facts();
      return loose_;
    }
    if (factsKnown_[i] == 0) {
      facts_[i] = facts();
      factsKnown_[i] = 1;
    } else if (seatStatisticsCheck.check) {
      ++seatStatisticsCheck.kept;
      if (!(facts_[i] == facts())) ++seatStatisticsCheck.differed;
    }
    return facts_[i];
  }

 private:
  bool whole_ = true;
  bool keepsWorth_ = false;
  int count_ = 0;
  int16_t index_[BUILDING_POOL_SIZE];
  mutable uint8_t worthKnown_[BUILDING_POOL_SIZE];
  mutable int worth_[BUILDING_POOL_SIZE];
  mutable uint8_t factsKnown_[BUILDING_POOL_SIZE];
  mutable ProducerFacts facts_[BUILDING_POOL_SIZE];
  mutable ProducerFacts loose_;  // the facts of a building of an unkept list, for one look
};
static_assert(BUILDING_POOL_SIZE <= INT16_MAX);

// A seat's candidates anywhere in its empire, kept while KeepSeatStatistics is alive and no
// command has run: only a command builds, pulls down or hands over (working a territory does
// none of these).
struct KeptCandidates {
  bool valid = false;
  uint64_t revision = 0;
  ProducerCandidates list;
};
KeptCandidates keptCandidates[NUM_SEATS];

// A seat's candidates that offer one task, with what one more worker would yield in each, kept
// the same way: every empire-wide labour search for the task until the next command walks them
// (the worth of a building holds through the workers' moves, as above).
struct KeptTaskCandidates {
  bool valid = false;
  uint64_t revision = 0;
  ProducerCandidates list;
};
KeptTaskCandidates keptTaskCandidates[NUM_SEATS][TOTAL_TASKS];

void ForgetKeptCandidates() {
  for (KeptCandidates& k : keptCandidates) k.valid = false;
  for (auto& seat : keptTaskCandidates) {
    for (KeptTaskCandidates& k : seat) k.valid = false;
  }
}

// The candidates of one labour search for pNum (in tTarget when given): the kept list when it
// may be used, else *fresh, built here.
const ProducerCandidates& SearchCandidates(int pNum, tagTer* tTarget, ProducerCandidates* fresh) {
  if (keepDepth == 0 || !SeatInRange(pNum) || NetworkGameStarted()) {
    *fresh = ProducerCandidates(pNum, tTarget);
    return *fresh;
  }
  KeptCandidates& k = keptCandidates[pNum];
  const uint64_t revision = CommandRevision();
  if (k.valid && k.revision == revision) {
    NoteKept(k.list, [pNum] { return ProducerCandidates(pNum, nullptr); });
  } else {
    k.list = ProducerCandidates(pNum, nullptr);
    k.valid = true;
    k.revision = revision;
  }
  if (tTarget == nullptr) return k.list;
  // One territory's candidates are the seat's in that territory.
  *fresh = ProducerCandidates(k.list, static_cast<const tagTer*>(tTarget));
  NoteKept(*fresh, [pNum, tTarget] { return ProducerCandidates(pNum, tTarget); });
  return *fresh;
}

// The candidates of one labour search for task: the seat's kept list for the task when the
// search spans the empire and the list may be kept, else *fresh, built here.
const ProducerCandidates& TaskCandidates(int pNum, tagTer* tTarget, int task,
                                         ProducerCandidates* fresh) {
  if (tTarget != nullptr || keepDepth == 0 || !SeatInRange(pNum) || task < 0 ||
      task >= TOTAL_TASKS || NetworkGameStarted()) {
    ProducerCandidates seat;
    *fresh = ProducerCandidates(SearchCandidates(pNum, tTarget, &seat), task);
    return *fresh;
  }
  KeptTaskCandidates& k = keptTaskCandidates[pNum][task];
  const uint64_t revision = CommandRevision();
  if (k.valid && k.revision == revision) {
    NoteKept(k.list, [pNum, task] {
      return ProducerCandidates(ProducerCandidates(pNum, nullptr), task);
    });
    return k.list;
  }
  ProducerCandidates seat;
  k.list = ProducerCandidates(SearchCandidates(pNum, nullptr, &seat), task);
  k.valid = true;
  k.revision = revision;
  return k.list;
}

// The best producer of task for pNum among the candidates, by the rules of a search that may
// take a building offering an upgrade (canUpgrade 1) or not (0): [0] and [1] of *best, worked
// out in one walk. Tags nothing. With housedOnly, a building that a move from housing could give
// no worker (HousedWorkers) is passed over.
void BestProducersAmong(const ProducerCandidates& candidates, int pNum, int task, tagTer* tTarget,
                        bool both, tagBuilding* best[2], int canUpgradeAlone,
                        bool housedOnly = false) {
  int bestWorth[2] = {-1, -1};
  best[0] = best[1] = nullptr;
  // Whether a territory has housed workers, asked once per territory of the walk (it moves no
  // worker): -1 while not asked.
  int8_t housedIn[NUM_TERRITORY_RECORDS];
  if (housedOnly) std::fill(std::begin(housedIn), std::end(housedIn), int8_t{-1});
  const auto housed = [&](tagTer* t) {
    const std::ptrdiff_t n = t - territory;
    if (n < 0 || n >= NUM_TERRITORY_RECORDS) return HousedWorkers(t);
    int8_t& known = housedIn[n];
    if (known < 0) {
      known = HousedWorkers(t) ? 1 : 0;
    } else if (seatStatisticsCheck.check) {
      ++seatStatisticsCheck.kept;
      if ((known != 0) != HousedWorkers(t)) ++seatStatisticsCheck.differed;
    }
    return known != 0;
  };
  const auto offer = [&](int k, tagBuilding& b, int worth) {
    if (worth <= -1) return;
    // Ties go to the lowest identifier, so that the choice is the same on every machine whatever
    // the pool order.
    if (best[k] == nullptr || worth > bestWorth[k] ||
        (worth == bestWorth[k] && b.globalID < best[k]->globalID)) {
      best[k] = &b;
      bestWorth[k] = worth;
    }
  };
  candidates.ForEach([&](tagBuilding& b, int listed) {
    const int type = b.type;
    if (!IsBuildingType(type)) return;
    const int flags = b.flags;
    if ((flags & BLDG_FLAG_ON) == 0 || (flags & AI_BLDG_TRIED_TAG) != 0) return;
    // The cheap tests first: most buildings offer other tasks, and most of the pool belongs to
    // other seats.
    if (listed < 0 && GetTask(&b, task) < 0) return;
    const ProducerFacts& facts = candidates.FactsOf(listed, [&] {
      ProducerFacts f{nullptr, -1, 0, false, false};
      f.slot = GetTask(&b, task);
      f.t = TerritoryOfBuilding(&b);
      if (f.slot < 0 || f.t == nullptr) return f;
      f.maxLabor = MaxLabor(&b);
      f.upgrades = GetTask(&b, UPGRADE) >= 0;
      if (task != BUILD_UNITS) {
        const UnitList* queue = GetQueuePointer(f.t, buildingStats[type].queueType);
        f.busy = queue != nullptr && queue->Length() > 0;
      }
      return f;
    });
    const int slot = facts.slot;
    if (slot < 0) return;
    tagTer* t = facts.t;
    if (t == nullptr || t->owner != pNum || (tTarget != nullptr && t != tTarget)) return;
    if (b.buildingClass != CLASS_HOUSING && TotalLabor(&b) >= facts.maxLabor) return;
    // Both questions only read; the territory's answer is known after its first building.
    if (housedOnly && !housed(t) && !MovesWithinItsHousing(&b)) return;
    const bool withoutUpgrade = (both || canUpgradeAlone == 0) && !facts.upgrades;
    const bool withUpgrade = both || canUpgradeAlone != 0;
    if (!withoutUpgrade && !withUpgrade) return;
    const int worth = candidates.WorthOf(
        listed, [&] { return PartialProduction(&player[pNum], t, b.position, slot, 1); });
    // A producer busy with its unit queue is the last resort for other work.
    if (withoutUpgrade) offer(0, b, facts.busy ? -1 : worth);
    if (withUpgrade) offer(1, b, facts.busy ? 0 : worth);
  });
}

tagBuilding* TagBest(tagBuilding* best) {
  if (best != nullptr) {
    best->flags = static_cast<int16_t>(best->flags | AI_BLDG_TRIED_TAG);
    NoteTagged(best);
  }
  return best;
}

tagBuilding* BestProducerAmong(const ProducerCandidates& candidates, int pNum, int task,
                               tagTer* tTarget, int canUpgrade) {
  if (!SeatInRange(pNum)) return nullptr;
  tagBuilding* best[2];
  BestProducersAmong(candidates, pNum, task, tTarget, false, best, canUpgrade);
  return TagBest(best[canUpgrade != 0 ? 1 : 0]);
}

// BestProducerAmong without an upgrade offer, else with one: the two searches in one walk.
tagBuilding* BestProducerEitherWay(const ProducerCandidates& candidates, int pNum, int task,
                                   tagTer* tTarget, bool housedOnly = false) {
  if (!SeatInRange(pNum)) return nullptr;
  tagBuilding* best[2];
  BestProducersAmong(candidates, pNum, task, tTarget, true, best, 0, housedOnly);
  return TagBest(best[0] != nullptr ? best[0] : best[1]);
}

// Whether BestProducerEitherWay would take any producer. Tags nothing.
bool AnyProducerEitherWay(const ProducerCandidates& candidates, int pNum, int task,
                          tagTer* tTarget) {
  if (!SeatInRange(pNum)) return false;
  tagBuilding* best[2];
  BestProducersAmong(candidates, pNum, task, tTarget, true, best, 0);
  return best[0] != nullptr || best[1] != nullptr;
}

int BuildUnitsLaborAmong(const ProducerCandidates& candidates, int p, tagTer* t,
                         UNIFIED_QUEUE qType, int canUpgrade) {
  // Every producer taken is tagged, so the walk ends.
  for (tagBuilding* b = BestProducerAmong(candidates, p, BUILD_UNITS, t, canUpgrade); b != nullptr;
       b = BestProducerAmong(candidates, p, BUILD_UNITS, t, canUpgrade)) {
    if (buildingStats[b->type].queueType != qType) continue;
    if (AIMoveHousingLabor(TerritoryOfBuilding(b), b, GetTask(b, BUILD_UNITS)) != 0) return 1;
  }
  return 0;
}

}  // namespace

tagBuilding* FindBestProducer(int pNum, int task, tagTer* tTarget, int canUpgrade) {
  return BestProducerAmong(ProducerCandidates(), pNum, task, tTarget, canUpgrade);
}

int FillCriticalBuildingWithLabor(tagBuilding* b, int task, int required, int* maxLabor,
                                  int* importBudget) {
  if (b == nullptr || !IsBuildingType(b->type) || maxLabor == nullptr || importBudget == nullptr) {
    return 0;
  }
  const int slot = GetTask(b, task);
  if (slot < 0) return 0;
  tagTer* t = TerritoryOfBuilding(b);
  if (t == nullptr || !SeatInRange(t->owner)) return 0;
  const int owner = t->owner;
  // Without housed workers the first move fails and sends nothing; without the budget to bring
  // people in, the fill ends there.
  if (*importBudget < 25 && !MovesWithinItsHousing(b) && !HousedWorkers(t)) return 0;
  PLAYER* p = &player[owner];
  const int where = b->position;
  int labor = PACKED_GET(b->laborEachTask, slot);
  const int base = PartialProduction(p, t, where, slot, labor);
  int total = 0;
  while (*maxLabor > 0 && total < required) {
    if (AIMoveHousingLabor(t, b, slot) != 0) {
      *maxLabor -= 1;
      labor += 1;
      total = PartialProduction(p, t, where, slot, labor) - base;
      continue;
    }
    if (*importBudget < 25 || TotalLabor(b) >= MaxLabor(b) || reserve[CREDITS] < 25) break;
    tagTer* spare = FindSpareLabor(owner, t, tLoop);
    if (spare == nullptr || SendMovePopulation(spare, t, 100, 0, -1, -1) == 0) break;
    *importBudget -= 25;
  }
  return total;
}

namespace {

// *found, when given, tells whether any producer was taken.
int AssignTaskLaborAmong(const ProducerCandidates& candidates, int pNum, tagTer* t, int task,
                         int requiredAmount, int maxLabor, int importBudget,
                         bool* found = nullptr) {
  ClearAIBldgTags();
  // Without the budget to bring people in, a producer that no housed worker can reach is filled
  // with nothing and changes nothing (FillCriticalBuildingWithLabor): the walk passes it over and
  // takes the next, as it would after trying it.
  const bool housedOnly = importBudget < 25;
  int produced = 0;
  bool took = false;
  while (requiredAmount > 0 && maxLabor >= 1) {
    tagBuilding* b = BestProducerEitherWay(candidates, pNum, task, t, housedOnly);
    if (b == nullptr) {
      // One passed over was found all the same.
      if (housedOnly && !took && found != nullptr) {
        *found = *found || AnyProducerEitherWay(candidates, pNum, task, t);
      }
      break;
    }
    took = true;
    if (found != nullptr) *found = true;
    const int amount = FillCriticalBuildingWithLabor(b, task, requiredAmount, &maxLabor,
                                                     &importBudget);
    requiredAmount -= amount;
    produced += amount;
  }
  ClearAIBldgTags();  // the tags are the search's own: the records go back as they were
  return produced;
}

}  // namespace

int AssignTaskLabor(int pNum, tagTer* t, int task, int requiredAmount, int maxLabor,
                    int importBudget) {
  ProducerCandidates fresh;
  const ProducerCandidates& candidates = TaskCandidates(pNum, t, task, &fresh);
  return AssignTaskLaborAmong(candidates, pNum, t, task, requiredAmount, maxLabor, importBudget);
}

int AssignTaskLaborOrImport(int pNum, tagTer* t, int task, int requiredAmount, int maxLabor,
                            int importBudget) {
  // Both searches look at the same buildings: the first only moves workers.
  ProducerCandidates fresh;
  const ProducerCandidates& candidates = TaskCandidates(pNum, t, task, &fresh);
  bool found = false;
  const int produced =
      AssignTaskLaborAmong(candidates, pNum, t, task, requiredAmount, maxLabor, 0, &found);
  if (produced > 0) return produced;
  // A first search that took no producer changed nothing: the second would find none either,
  // as the budget counts only once one is taken.
  if (!found) return produced;
  return AssignTaskLaborAmong(candidates, pNum, t, task, requiredAmount, maxLabor, importBudget);
}

tagTer* FindSpareLabor(int pNum, tagTer* dst, TER_LINK* ring) {
  if (!SeatInRange(pNum) || dst == nullptr) return nullptr;
  if (dst->population >= 400 && CreditsOf(pNum) < 401) return nullptr;
  tagTer* list[TER_LINK_NODES];
  const int n = RingTerritories(ring, tLoopLength, list, TER_LINK_NODES);
  for (int i = 0; i < n; ++i) {
    tagTer* s = list[i];
    // People never move into the territory they come from, nor out of another seat's.
    if (s == dst || s->owner != pNum) continue;
    if (s->population > 300 && (s->flags & TER_FLAG_PLAGUE) == 0 && CountHousingLabor(s) > 0) {
      return s;
    }
  }
  return nullptr;
}

int FindLabor(int p, tagTer* t) {
  if (t == nullptr) return 0;
  if (CountHousingLabor(t) > 0) return 1;
  tagTer* spare = FindSpareLabor(p, t, tLoop);
  if (spare == nullptr) return 0;
  if (MaxPop(t) < t->population + 100 || CreditsOf(p) < 25) return 0;
  return SendMovePopulation(spare, t, 100, 0, -1, -1) != 0 ? 1 : 0;
}

int GetBuildUnitsLabor(int p, tagTer* t, UNIFIED_QUEUE qType, int canUpgrade) {
  return BuildUnitsLaborAmong(ProducerCandidates(), p, t, qType, canUpgrade);
}

int BuildUnitsLabor(int p, tagTer* t, UNIFIED_QUEUE qType) {
  ClearAIBldgTags();
  ProducerCandidates fresh;
  const ProducerCandidates& candidates = TaskCandidates(p, t, BUILD_UNITS, &fresh);
  int moved = BuildUnitsLaborAmong(candidates, p, t, qType, 0);
  if (moved == 0) moved = BuildUnitsLaborAmong(candidates, p, t, qType, 1);
  ClearAIBldgTags();
  return moved;
}

// --- facilities nothing calls ----------------------------------------------------------------

int CountHousingLabor(int, TER_LINK* ring) {
  tagTer* list[TER_LINK_NODES];
  const int n = RingTerritories(ring, tLoopLength, list, TER_LINK_NODES);
  bool inRing[NUM_TERRITORY_RECORDS] = {};
  for (int i = 0; i < n; ++i) {
    const int tNum = list[i]->tNum;
    if (tNum > 0 && tNum < NUM_TERRITORY_RECORDS) inRing[tNum] = true;
  }
  int sum = 0;
  for (tagBuilding& b : building) {
    const int tNum = b.tNum;
    if (!IsBuildingType(b.type) || b.buildingClass != CLASS_HOUSING) continue;
    if (tNum <= 0 || tNum >= NUM_TERRITORY_RECORDS || !inRing[tNum]) continue;
    const int slot = GetTask(&b, HOUSE_PEOPLE);
    if (slot >= 0) sum += PACKED_GET(b.laborEachTask, slot);
  }
  return sum;
}

void ForceUsefulLabor(int p) {
  if (!SeatInRange(p)) return;
  // The seat's territories in ascending number, as its ring holds them.
  for (int n = 1; n <= MAX_TERRITORY_NUMBER; ++n) {
    tagTer* t = &territory[n];
    if (t->owner != p) continue;
    for (const BUILDING_TASKS task : backup_tasks) AssignTaskLabor(p, t, task, 10000, 10000, 0);
  }
}
