#include "ai/unit_jobs.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/computer_player.h"
#include "ai/job_queue.h"
#include "ai/material_jobs.h"
#include "ai/sea_transport.h"
#include "ai/task_forces.h"
#include "engine/game/global_ids.h"
#include "commands/world_commands.h"
#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "engine/economy/production_queue.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

const int32_t queue2bldg[6] = {NO_BUILDING, FACTORY1, PORTBLDG1, AIRPORT1, MISSILEBLDG1, GOVERNMENT};

namespace {

bool SeatInRange(int p) { return p >= 0 && p < NUM_SEATS; }

// A territory number as a job or a force carries it: the record, or null for -1, 0 or anything
// outside the planet.
tagTer* TerritoryOfNumber(int n) {
  if (n < 1 || n > LastTerritoryNumber()) return nullptr;
  tagTer* t = &territory[n];
  return IsRealTerritory(*t) ? t : nullptr;
}

int NumberOf(const tagTer* t) { return t != nullptr ? t->tNum : -1; }

// The minister a job names, as the spawns take it.
MINISTERS MinisterOf(const tagJob* job) { return static_cast<MINISTERS>(job->minister); }

bool Knows(int p, int unitType) {
  const int tech = unitStats[unitType].techPre;
  return tech == NO_TECH || SeatKnowsTech(p, tech) != 0;
}

// The first type of the list whose technology p knows, else the last one.
int FirstKnown(int p, std::initializer_list<int> types) {
  int last = NO_UNIT;
  for (int type : types) {
    last = type;
    if (Knows(p, type)) return type;
  }
  return last;
}

// Cargo that travels with a transport force but belongs to a force of its own: the carrier's
// member slot remembers where it came from.
bool OnLoan(const TASK_FORCE* tf, int m) { return PACKED_GET(tf->transit, m) != 0; }

bool InTransit(const tagArmy* a) { return (a->flags & ARMY_IN_TRANSIT) != 0; }

// The type a force orders for a place of the class: the best one of the class the seat can
// build, when a unit of it would be taken for that place. A spy jet counts as a spy but not as a
// submarine, and a transport (a seat's only ship before it knows a warship) not as a warship;
// those places take a submarine, or the first of the warships, whose technology the request then
// asks for.
int TypeToOrder(int pNum, int unitClass) {
  const int best = GetBestUnit(pNum, unitClass);
  if (best == NO_UNIT) return NO_UNIT;
  tagArmy probe{};
  probe.type = static_cast<int8_t>(best);
  probe.unitClass = unitStats[best].unitClass;
  probe.owner = static_cast<int8_t>(pNum);
  if (MatchClass(&probe, unitClass)) return best;
  if (unitClass == UC_SUB) return SUBMARINE;
  if (unitClass == UC_BATTLESHIP) return AAV;
  return NO_UNIT;
}

// The seat's force a FILL_TASKFORCE job names, or null for a slot outside the row.
TASK_FORCE* ForceOfJob(int pNum, const tagJob* job) {
  if (!SeatInRange(pNum) || job == nullptr) return nullptr;
  const int slot = job->data[0];
  if (slot < 0 || slot >= TASK_FORCES_PER_SEAT) return nullptr;
  return &taskForce[pNum][slot];
}

// The territories of the ring of the seat whose turn runs, in walk order.
template <typename Visit>
tagTer* FirstInRing(Visit visit) {
  tagTer* ring[TER_LINK_NODES];
  const int n = RingTerritories(tLoop, tLoopLength, ring, TER_LINK_NODES);
  for (int i = 0; i < n; ++i) {
    if (ring[i] != nullptr && visit(ring[i])) return ring[i];
  }
  return nullptr;
}

UnitList* QueueFor(tagTer* t, int unitType) {
  const int q = GetQueueType(unitType);
  return q == NO_QUEUE ? nullptr : GetQueuePointer(t, q);
}

bool ProducesQueue(const tagBuilding* b, int qType) {
  return IsBuildingType(b->type) && buildingStats[b->type].queueType == qType;
}

}  // namespace

// --- types and classes ----------------------------------------------------------------------

int GetQueueType(int unitType) {
  if (!IsUnitType(unitType)) return NO_QUEUE;
  return QueueOfUnitClass(unitStats[unitType].unitClass);
}

int GetBestUnit(int pNum, int unitClass) {
  if (!SeatInRange(pNum)) return NO_UNIT;
  switch (unitClass) {
    case UC_TROOPER:
      return FirstKnown(pNum, {INFANTRY4, INFANTRY3, INFANTRY2, INFANTRY1});
    case UC_ARTILLERY:
      return FirstKnown(pNum, {ARTILLERY4, ARTILLERY3, ARTILLERY2, ARTILLERY1});
    case UC_BOMBER:
      return FirstKnown(pNum, {PLANE3, PLANE2, PLANE1});
    case UC_TRANSPORT:
      return SHIP_TRANSPORT;
    case UC_BATTLESHIP:
      return FirstKnown(pNum, {SHIP_CARRIER, SHIP_BATTLESHIP, AAV, SHIP_TRANSPORT});
    case UC_GENERAL:
      return GENERAL;
    case UC_SPY:
      if (Knows(pNum, PLANE3)) return PLANE3;
      if (CanSpyByType(pNum, INFANTRY1) == 0) return SCOUT;
      return GetBestUnit(pNum, UC_TROOPER);
    case UC_COLONIZER:
      return COLONIZER;
    case UC_MISSILE:
      return FirstKnown(pNum, {MISSILEUNIT3, MISSILEUNIT2, MISSILEUNIT1});
    case UC_MEDIC:
      return MEDIC;
    case UC_AAV:
      return AAV;
    case UC_ACOM:
      return AIR_COMMAND;
    case UC_DEST:
      return DESTROYER;
    case UC_SUB:
      return FirstKnown(pNum, {PLANE3, SUBMARINE});
    case UC_SEA_COLONIZER:
      return SEA_COLONIZER;
    case UC_AEGIS:
      return SEA_COMMAND;
    case UC_FSHIP:
      return FLAK_SHIP;
    case UC_SIEGE:
      return SIEGE_CRUISER;
    default:
      // No class, forts, mines and anything out of range: nothing to order.
      return NO_UNIT;
  }
}

int GetNextArmyTech(int pNum, int unitType) {
  if (!SeatInRange(pNum)) return NO_TECH;
  switch (unitType) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 9: case 10: case 12: case 13: case 16:
    case 17:
      break;
    default:
      return NO_TECH;
  }
  const int tech = unitStats[unitType + 1].techPre;
  if (tech == NO_TECH || SeatKnowsTech(pNum, tech) != 0) return NO_TECH;
  return tech;
}

// --- filling task forces ---------------------------------------------------------------------

void RequestArmies(int pNum, tagJob* job) {
  TASK_FORCE* tf = ForceOfJob(pNum, job);
  if (tf == nullptr) return;
  const int goal = tf->goal;
  if (goal <= NO_TF_GOAL || goal >= TOTAL_TF_GOALS) return;
  const MINISTERS minister = MinisterOf(job);
  const int priority = job->priority;
  int dest = NumberOf(ResolveTerritory(tf->dst));
  const TerritoryFlagsKept kept;

  const int leaderClass = tfTemplate[goal][0];
  if (leaderClass != UC_NOCLASS && FindUCInTF(tf, leaderClass) == nullptr) {
    // Nothing else is ordered until the force has its leader.
    if (goal == TRANSPORT_UNITS_TF && leaderClass == UC_TRANSPORT) dest = BuildTransportTo(tf);
    SpawnCreateUnitJob(pNum, minister, priority, TypeToOrder(pNum, leaderClass), dest, 1);
    return;
  }

  int requests[TOTAL_UNIT_CLASSES] = {};
  int total = 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = TaskForceMember(tf, m);
    // Cargo on loan is its own force's business.
    if (a == nullptr || OnLoan(tf, m)) continue;
    const int cls = ClassOf(a);
    tagArmy* better = AllocateUnit(tf, cls);
    // A member on its way aboard a ship stays listed with the ship's force until it lands, and a
    // ship with units aboard keeps its place (leaving, it would take them out of their forces).
    const bool aboard = InTransit(a) || HasCargo(a) != 0;
    if (better != nullptr && ArmyRating(better) > ArmyRating(a) && !aboard) {
      // The weaker unit goes back to the reserve (when there is one) and the better one takes
      // its slot.
      RemoveArmyFromTaskForce(a);
      TASK_FORCE* reserve = &taskForce[pNum][0];
      if (reserve->goal == RESERVE_TF) AddToTaskForce(reserve, a);
      AddToTaskForceSlot(tf, better, m);
    } else {
      const int best = TypeToOrder(pNum, cls);
      const bool order = better != nullptr
                             ? better->type != best
                             : (a->type != best || GetLevel(a->experience) == 0);
      if (order) SpawnCreateUnitJob(pNum, minister, priority, best, dest, 1);
    }
    requests[cls] += 1;
    total += 1;
  }

  const int wanted = std::clamp<int>(tf->data[0], 0, TASK_FORCE_MEMBERS);
  while (total < wanted) {
    const int cls = GetBestRequest(tf, requests);
    if (cls <= UC_NOCLASS || cls >= TOTAL_UNIT_CLASSES) break;
    SpawnCreateUnitJob(pNum, minister, priority, TypeToOrder(pNum, cls), dest, 1);
    requests[cls] += 1;
    total += 1;
  }
}

int BuildTransportTo(TASK_FORCE* tf) {
  if (tf == nullptr) return -1;
  tagTer* cargo = LoadingCargo(tf);
  tagTer* dst = ResolveTerritory(tf->dst);
  if (cargo == nullptr || dst == nullptr) return -1;
  const TerritoryFlagsKept kept;
  return FirstCrossingStart(tf, cargo, dst);
}

// --- tests on one territory ------------------------------------------------------------------

int IncompleteUnitInQueue(tagTer* t, int unitType) {
  const UnitList* queue = QueueFor(t, unitType);
  if (queue == nullptr) return 0;
  UnitTaskStats entries[MAX_QUEUE_ENTRIES];
  const int count = queue->Entries(entries, MAX_QUEUE_ENTRIES);
  for (int i = 0; i < count; ++i) {
    if (entries[i].chType == unitType) return 1;
  }
  return 0;
}

int CanBuildUnit(tagTer* t, int unitType) {
  const int q = GetQueueType(unitType);
  if (t == nullptr || q == NO_QUEUE) return 0;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    const tagBuilding* b = BuildingAt(t, where);
    if (b != nullptr && b->laborToComplete == 0 && ProducesQueue(b, q)) return 1;
  }
  return 0;
}

namespace {

// The answers of one unit request's searches, by territory: whether a unit made there can be
// delivered, and where the producer of its queue could be raised. The searches only read the
// world, so an answer worked out once holds for all of them: the request opens the memo before
// its first search and closes it before anything it does could change an answer.
class UnitSearchMemo {
 public:
  UnitSearchMemo(const tagTer* dst, int unitType) : dst_(dst), unitType_(unitType) {
    std::fill(&answer_[0][0], &answer_[0][0] + std::size(answer_) * std::size(answer_[0]), -1);
    std::fill(std::begin(site_), std::end(site_), kUnknownSite);
    std::fill(std::begin(build_), std::end(build_), int8_t{-1});
    const int q = GetQueueType(unitType);
    producer_ = q == NO_QUEUE ? NO_BUILDING : queue2bldg[q];
    open_ = this;
  }
  ~UnitSearchMemo() { Close(); }
  UnitSearchMemo(const UnitSearchMemo&) = delete;
  UnitSearchMemo& operator=(const UnitSearchMemo&) = delete;
  void Close() {
    if (open_ == this) open_ = nullptr;
    depots_.reset();
  }
  // The answer's place in the open memo, or null when no memo for this question is open.
  static int* DeliverySlot(const tagTer* src, const tagTer* dst, int unitType, int oceanOK) {
    UnitSearchMemo* memo = open_;
    if (memo == nullptr || memo->dst_ != dst || memo->unitType_ != unitType) return nullptr;
    const int n = src->tNum;
    if (n < 0 || n >= NUM_TERRITORY_RECORDS) return nullptr;
    // Only a walking unit's answer depends on whether it may cross the sea.
    const int sea = StyleOf(unitType) == GROUND && oceanOK != 0 ? 1 : 0;
    return &memo->answer_[sea][n];
  }
  // The same for whether t can build a unit of the type now.
  static int8_t* BuildSlot(const tagTer* t, int unitType) {
    UnitSearchMemo* memo = open_;
    if (memo == nullptr || memo->unitType_ != unitType) return nullptr;
    const int n = t->tNum;
    if (n < 0 || n >= NUM_TERRITORY_RECORDS) return nullptr;
    return &memo->build_[n];
  }
  // The same for the construction site of a building of the type in t.
  static int* SiteSlot(const tagTer* t, int buildingType) {
    UnitSearchMemo* memo = open_;
    if (memo == nullptr || memo->producer_ != buildingType) return nullptr;
    const int n = t->tNum;
    if (n < 0 || n >= NUM_TERRITORY_RECORDS) return nullptr;
    return &memo->site_[n];
  }
  static constexpr int kUnknownSite = -2;

 private:
  static UnitSearchMemo* open_;
  const tagTer* dst_;
  int unitType_;
  int producer_;
  int answer_[2][NUM_TERRITORY_RECORDS];  // -1 not worked out yet
  int site_[NUM_TERRITORY_RECORDS];
  int8_t build_[NUM_TERRITORY_RECORDS];  // -1 not worked out yet
  // The reach searches share one reading of the fuel depots while the memo is open.
  std::optional<DepotsKept> depots_{std::in_place};
};
UnitSearchMemo* UnitSearchMemo::open_ = nullptr;

int ConstructionSite(const tagTer* t, int buildingType) {
  int* known = UnitSearchMemo::SiteSlot(t, buildingType);
  if (known != nullptr && *known != UnitSearchMemo::kUnknownSite) return *known;
  const int site = KeptConstructionSite(t, buildingType);
  if (known != nullptr) *known = site;
  return site;
}

int WorkOutDelivery(tagTer* src, tagTer* dst, int unitType, int oceanOK) {
  if (StyleOf(unitType) == FLOATS) return GetSafePort(src, dst->tNum) != nullptr ? 1 : 0;
  // A unit that does not exist yet: as if it stood in src, fresh.
  tagArmy probe{};
  probe.type = static_cast<int8_t>(unitType);
  probe.unitClass = unitStats[unitType].unitClass;
  probe.owner = src->owner;
  probe.movesLeft = unitStats[unitType].movePts;
  const TerRef here = TerRefFromNumber(src->tNum);
  probe.startTerritory = here;
  probe.curTerritory = here;
  probe.homeTerritory = here;
  // Only a flyer's answer takes a reach search, which marks the territories; the others read
  // route levels and continents alone.
  std::optional<TerritoryFlagsKept> kept;
  if (StyleOf(&probe) == FLYS) kept.emplace();
  return ArmyCanReach(&probe, dst, oceanOK);
}

}  // namespace

int CanDeliverUnit(tagTer* src, tagTer* dst, int unitType, int oceanOK) {
  if (src == nullptr || dst == nullptr) return 1;
  if (!IsUnitType(unitType)) return 0;
  int* known = UnitSearchMemo::DeliverySlot(src, dst, unitType, oceanOK);
  if (known != nullptr && *known >= 0) return *known;
  const int answer = WorkOutDelivery(src, dst, unitType, oceanOK);
  if (known != nullptr) *known = answer;
  return answer;
}

int NeedBuildUnitsBldg(tagTer* t, int qType) {
  if (t == nullptr) return 1;
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    const tagBuilding* b = BuildingAt(t, where);
    if (b != nullptr && ProducesQueue(b, qType) && TotalLabor(b) < MaxLabor(b)) return 0;
  }
  return 1;
}

int SumLaborNeeded(tagTer* t, int unitType) {
  const UnitList* queue = QueueFor(t, unitType);
  if (queue == nullptr) return 0;
  UnitTaskStats entries[MAX_QUEUE_ENTRIES];
  const int count = queue->Entries(entries, MAX_QUEUE_ENTRIES);
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += entries[i].shTaskLaborToComplete;
    if (entries[i].chType == unitType) return sum;
  }
  return 0;
}

tagTer* FindTrainingCenterForArmy(tagArmy* a, tagTer* t) {
  if (a == nullptr || t == nullptr || !IsUnitType(a->type)) return nullptr;
  const int owner = a->owner;
  const auto hasCenter = [owner](const tagTer* u) {
    return !IsSeaTerritory(*u) && u->owner == owner && FindBuilding(u, CLASS_TRAINING, 0) >= 0;
  };
  if (!IsSeaTerritory(*t) && t->owner == owner) return hasCenter(t) ? t : nullptr;
  if (StyleOf(a) != FLOATS) return nullptr;
  // The first neighbour in number order with a centre, read from the connection bits.
  const int last = LastTerritoryNumber();
  tagTer* found = nullptr;
  AnyNeighbour(t, [&](tagTer* u) {
    if (u - territory > last) return true;
    if (!hasCenter(u)) return false;
    found = u;
    return true;
  });
  return found;
}

// --- searches over the ring ------------------------------------------------------------------

tagTer* FindIncompleteUnit(int unitType, tagTer* dest, int oceanOK) {
  return FirstInRing([&](tagTer* t) {
    return IncompleteUnitInQueue(t, unitType) && CanDeliverUnit(t, dest, unitType, oceanOK);
  });
}

namespace {

// CanBuildUnit, asked once per territory while a request's memo is open.
bool CanBuildUnitNow(tagTer* t, int unitType) {
  int8_t* known = UnitSearchMemo::BuildSlot(t, unitType);
  if (known != nullptr && *known >= 0) return *known != 0;
  const int answer = CanBuildUnit(t, unitType);
  if (known != nullptr) *known = static_cast<int8_t>(answer != 0 ? 1 : 0);
  return answer != 0;
}

}  // namespace

tagTer* FindBestUnitTerr(int unitType, tagTer* dest, int oceanOK) {
  tagTer* best = nullptr;
  int shortest = 10000;
  FirstInRing([&](tagTer* t) {
    if (!CanBuildUnitNow(t, unitType) || !CanDeliverUnit(t, dest, unitType, oceanOK)) return false;
    const UnitList* queue = QueueFor(t, unitType);
    const int length = queue != nullptr ? queue->Length() : 0;
    if (length < shortest) {
      shortest = length;
      best = t;
    }
    return false;
  });
  return best;
}

tagTer* FindBestUnitBldgTerr(int unitType, tagTer* dest, int oceanOK) {
  const int q = GetQueueType(unitType);
  if (q == NO_QUEUE) return nullptr;
  // None of the producing buildings is a sea shrine, so the site search draws nothing.
  const int type = queue2bldg[q];
  return FirstInRing([&](tagTer* t) {
    return ConstructionSite(t, type) != -1 && CanDeliverUnit(t, dest, unitType, oceanOK);
  });
}

// --- the services ----------------------------------------------------------------------------

void ServiceTaskforceJob(int p, tagJob* job) {
  if (job == nullptr) return;
  TASK_FORCE* tf = ForceOfJob(p, job);
  if (tf != nullptr && tf->goal != NO_TF_GOAL && tf->goal != RESERVE_TF) {
    const TerritoryFlagsKept kept;  // the unit choice searches too
    FillTaskForce(tf);
    RequestArmies(p, job);
    if (TaskForceSize(tf) < tf->data[0]) {
      BlockJob(p, job);
      return;
    }
  }
  job->done = 1;
}

void ServiceCreateUnitJob(int p, tagJob* job) {
  if (job == nullptr) return;
  const int unitType = job->data[0];
  const int q = GetQueueType(unitType);
  if (!SeatInRange(p) || q == NO_QUEUE) {
    job->done = 1;  // nothing any territory could produce
    return;
  }
  tagTer* dest = TerritoryOfNumber(job->data[1]);
  const int destNumber = NumberOf(dest);
  const MINISTERS minister = MinisterOf(job);
  const int priority = job->priority;

  UnitSearchMemo answers(dest, unitType);  // the searches ask each territory once
  tagTer* t = FindIncompleteUnit(unitType, dest, 0);
  if (t == nullptr) t = FindIncompleteUnit(unitType, dest, 1);
  if (t != nullptr) {
    SpawnBuildUnitJob(p, minister, priority, t->tNum, unitType, destNumber, 1);
    job->done = 1;
    return;
  }

  t = FindBestUnitTerr(unitType, dest, 0);
  if (t == nullptr) t = FindBestUnitTerr(unitType, dest, 1);
  if (t == nullptr) {
    tagTer* site = FindBestUnitBldgTerr(unitType, dest, 0);
    if (site == nullptr) site = FindBestUnitBldgTerr(unitType, dest, 1);
    if (site != nullptr) {
      SpawnCreateBldgJob(p, minister, priority, queue2bldg[q], site->tNum, BUILD_UNITS, 1);
    }
    BlockJob(p, job);
    return;
  }
  answers.Close();

  COST cost;
  GetUnitCost(&player[p], unitType, &cost);
  if (cost.tech != NO_TECH && SeatKnowsTech(p, cost.tech) == 0) {
    SpawnLearnTechJob(p, minister, priority, cost.tech, 1);
    BlockJob(p, job);
    return;
  }
  const int shipping = CostToCollectMaterials(t, cost.materials);
  if (shipping != -1) cost.materials[CREDITS] += shipping;
  bool haveAll = true;
  for (int m = 0; m < TOTAL_MATERIALS; ++m) {
    const int amount = cost.materials[m];
    if (amount == 0) continue;
    SpawnGetMaterialJob(p, minister, priority, m, amount, 1);
    if (m != CREDITS && HaveMaterial(p, m, amount) == 0) haveAll = false;
  }
  const int credits = PACKED_GET(player[p].materials, CREDITS);
  if (credits < cost.materials[CREDITS]) haveAll = false;
  if (!haveAll) {
    BlockJob(p, job);
    return;
  }

  // A refusal at execution (money or people gone short) ends the request too: the next
  // FILL_TASKFORCE pass asks again if the force still wants the unit.
  if (SendQueueUnit(t, &player[p], unitType) == 0) {
    SpawnBuildUnitJob(p, minister, priority, t->tNum, unitType, destNumber, 1);
  }
  job->done = 1;
}

void ServiceBuildUnitJob(int p, tagJob* job) {
  if (job == nullptr) return;
  const int unitType = job->data[1];
  const int destNumber = NumberOf(TerritoryOfNumber(job->data[2]));
  tagTer* t = TerritoryOfNumber(job->data[0]);
  // A territory lost since the unit was queued is no longer ours to staff.
  if (!SeatInRange(p) || t == nullptr || t->owner != p || !IncompleteUnitInQueue(t, unitType)) {
    job->done = 1;
    return;
  }
  const int q = GetQueueType(unitType);
  const bool floats = StyleOf(unitType) == FLOATS;
  tagTer* port = nullptr;
  if (floats) {
    port = GetSafePort(t, destNumber);
    if (port == nullptr) {
      BlockJob(p, job);
      return;
    }
  }

  if (SumLaborNeeded(t, unitType) <= TotalUnitLabor(t, q)) {
    // Enough hands already: only the ship's harbour may still need to be named.
    if (floats && t->port != port->tNum) SendSetPort(t, port->tNum);
    BlockJob(p, job);
    return;
  }
  if (FindLabor(p, t) != 0 && BuildUnitsLabor(p, t, static_cast<UNIFIED_QUEUE>(q)) != 0) {
    return;  // one more worker on the queue: worth another look this pass
  }
  if (NeedBuildUnitsBldg(t, q) != 0) {
    SpawnCreateBldgJob(p, MinisterOf(job), job->priority, queue2bldg[q], t->tNum, BUILD_UNITS,
                       1);
  }
  BlockJob(p, job);
}

void ServiceMaintainUnitJob(int p, tagJob* job) {
  if (job == nullptr) return;
  const int id = job->data[0];
  tagArmy* army = id > 0 && id <= UINT16_MAX ? FindArmyByGlobalID(id) : nullptr;
  if (army == nullptr || army->type == NO_UNIT || army->owner != p) {
    job->done = 1;
    return;
  }
  const MINISTERS minister = MinisterOf(job);
  const int tech = GetNextArmyTech(p, army->type);
  if (tech != NO_TECH) SpawnLearnTechJob(p, minister, job->priority, tech, 1);

  tagTer* centre = FindTrainingCenterForArmy(army, ResolveTerritory(army->curTerritory));
  if (centre == nullptr || CanTrain(army) == 0) {
    job->done = 1;
    return;
  }
  if (CountTerrProduction(centre, TRAIN_UNITS, 0) >= 399 - army->experience) {
    BlockJob(p, job);
    return;
  }
  int placed = AssignTaskLabor(p, nullptr, TRAIN_UNITS, 1, 1, 0);
  if (placed == 0) placed = AssignTaskLabor(p, nullptr, TRAIN_UNITS, 1, 1, 10000);
  if (placed == 0) BlockJob(p, job);
}

// --- nothing calls it ------------------------------------------------------------------------

int CanAffordUnit(int pNum, int unitType) {
  if (unitType == COLONIZER || unitType == SEA_COLONIZER) return 1;
  if (!SeatInRange(pNum)) return 0;
  PLAYER_STATS stats{};
  GetPlayerStats(&stats, pNum);
  const int credits = stats.materials[CREDITS] + stats.newMaterials[CREDITS];
  const int food = stats.materials[FOOD] + stats.newMaterials[FOOD];
  return credits >= 500 && food >= 100 ? 1 : 0;
}
