#include "ai/army_moves.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ai/ai_services.h"
#include "ai/material_jobs.h"
#include "ai/task_forces.h"
#include "ai/world_analysis.h"
#include "commands/command_layer.h"
#include "commands/world_commands.h"
#include "engine/economy/logistics.h"
#include "engine/economy/materials.h"
#include "engine/game/pacts.h"
#include "engine/military/battle_map.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "platform/state_reset.h"
#include "screens/message_box.h"

namespace {

struct NamedRating {
  const char* name;
  int32_t rating;
};

// Base worth by unit name, in the order the designers listed them (not the type order).
constexpr NamedRating kRatingsByName[] = {
    {"Laser Squad", 18},           {"Shockwave Carrier", 170},     {"Militia", 5},
    {"SAM Trooper", 41},           {"Command Corps", 13},          {"Scout", 15},
    {"Battle Trooper", 80},        {"Scatterpack Warhead", 90},    {"Colonizer", 10},
    {"Assault Trooper", 250},      {"Groundbreaker Warhead", 100}, {"Medic", 10},
    {"Laser Cannon", 42},          {"Supernova Warhead", 125},     {"AAV", 85},
    {"Fusion Cannon", 85},         {"Laser Defense", 60},          {"Air Command", 30},
    {"Disruptor Cannon", 240},     {"Flak Launcher", 55},          {"Destroyer", 140},
    {"Holocaust Cannon", 600},     {"Energy Defense", 240},        {"Attack Submarine", 130},
    {"Turbo Wing Fighter", 45},    {"Anti Matter Defense", 500},   {"Sea Colonizer", 75},
    {"Starflare Bomber", 110},     {"Torpedo Fort", 200},          {"Sea Command", 90},
    {"Supernova Spyjet", 260},     {"Flak Ship", 70},              {"Siege Cruiser", 110},
    {"Sea Transport", 80},         {"Siege Missile", 50},          {"Land Mine", 150},
    {"Shockwave Dreadnought", 160}, {"Sea Mine", 150},             {"No Unit", 0},
};
static_assert(std::size(kRatingsByName) == TOTAL_UNIT_TYPES);

// The list above laid out by type, matched to the unit table by name. A name the list lacks
// rates 0.
std::array<int32_t, TOTAL_UNIT_TYPES> RatingsByUnitName() {
  std::array<int32_t, TOTAL_UNIT_TYPES> table{};
  for (int type = 0; type < TOTAL_UNIT_TYPES; ++type) {
    for (const NamedRating& r : kRatingsByName) {
      if (std::strcmp(r.name, unitStats[type].name) == 0) table[type] = r.rating;
    }
  }
  return table;
}

tagTer* StartOf(const tagArmy* a) { return ResolveTerritory(a->startTerritory); }

int PlanesReachOf(const tagTer* t, int owner) {
  return PackedGet<int8_t>(t->whichPlanesReach, static_cast<size_t>(owner));
}

// 1 when a flying unit of class cls and type would crash at the end of the turn in t.
bool PlaneWouldCrash(int cls, int type, const tagTer* t, int owner) {
  const int reach = PlanesReachOf(t, owner);
  if (cls == UC_BOMBER) return type < reach;
  if (cls == UC_ACOM) return reach > 10;
  return false;
}

// The path list of a stage search. The walk back may record several candidates at each step,
// one step per territory at most, so this many entries always hold it.
constexpr size_t kLongestPathList = size_t{NUM_TERRITORY_RECORDS} * NUM_TERRITORY_RECORDS + 1;
// Room for the walks of ordinary maps; a list that comes back full is walked again with more.
constexpr size_t kFirstPathList = 64;

struct Stage {
  int next = -1;                // number of the territory where the stage ends, -1 none
  std::vector<tagTer*> path;    // ended by null, beginning at the destination's end
};

// The moves a stage search may spend.
constexpr int kStageMoves = 100;

// A search of a seat from a territory as it ended, with what it read besides the map: the
// command revision (every change of an owner or a building within a computer turn is a
// command), the seat's pacts, and the KeepSeatStatistics scope it was made in.
struct KeptReach {
  bool valid = false;
  uint64_t scope = 0;
  uint64_t revision = 0;
  uint32_t pacts = 0;
  int style = 0;
  ReachOutcome outcome;
};
KeptReach keptReaches[NUM_TERRITORY_RECORDS][NUM_SEATS];

KESTRANE_STATE_RESET(kResetState, [] {
  for (auto& row : keptReaches) {
    for (KeptReach& k : row) k.valid = false;
  }
});

// The three pacts a search asks about, toward every other seat.
uint32_t SearchPacts(int owner) {
  uint32_t bits = 0;
  for (int q = 0; q < NUM_SEATS; ++q) {
    if (q == owner || HasAPact(owner, q) == 0) continue;
    const uint32_t three = (HasPactType(owner, q, ALLIANCE_NON_AGGRESSION) != 0 ? 1u : 0u) |
                           (HasPactType(owner, q, ALLIANCE_MILITARY) != 0 ? 2u : 0u) |
                           (HasPactType(owner, q, ALLIANCE_VICTORY) != 0 ? 4u : 0u);
    bits |= three << (3 * q);
  }
  return bits;
}

// FlagReachableTerritories for a stage. A flyer's search (which reads no fuel depot, transport
// or unit) is kept while KeepSeatStatistics lives, and while no command has run and the seat's
// pacts stand it is put back on the records instead of walked again.
void StageSearch(tagTer* start, int style, int owner, int32_t flag) {
  const uint64_t scope = KeptStatisticsScope();
  if (scope == 0 || style != FLYS || worldGen || !IsSeat(owner)) {
    FlagReachableTerritories(start, kStageMoves, style, owner, flag);
    return;
  }
  KeptReach& k = keptReaches[start - territory][owner];
  const uint64_t revision = CommandRevision();
  const uint32_t pacts = SearchPacts(owner);
  if (k.valid && k.scope == scope && k.revision == revision && k.pacts == pacts &&
      k.style == style) {
    ++seatStatisticsCheck.kept;
    if (seatStatisticsCheck.check) {
      FlagReachableTerritories(start, kStageMoves, style, owner, flag);
      ReachOutcome fresh;
      if (!ReadReachOutcome(owner, flag, &fresh) || !(fresh == k.outcome)) {
        ++seatStatisticsCheck.differed;
      }
    }
    PutReachOutcome(start, owner, flag, k.outcome);
    return;
  }
  FlagReachableTerritories(start, kStageMoves, style, owner, flag);
  k.valid = ReadReachOutcome(owner, flag, &k.outcome);
  k.scope = scope;
  k.revision = revision;
  k.pacts = pacts;
  k.style = style;
}

// The reachability search and walk back from t that a stage toward t takes.
Stage FindStage(tagArmy* a, tagTer* start, tagTer* t, int style, int stopShort) {
  Stage stage;
  const int owner = a->owner;
  const int32_t flag = 0x2000 << owner;
  // The marks are the search's scratch in a saved field: they go back as they were once the
  // path is read, so a computer's stage leaves the master's territories as the others' are.
  const TerritoryFlagsKept kept(flag);
  StageSearch(start, style, owner, flag);
  // The walk keeps its last entry for the null end, so a list whose last but one entry is taken
  // may have been cut short: the walk (which clears its own marks) is repeated with twice the
  // room.
  for (size_t size = kFirstPathList;; size = std::min(size * 2, kLongestPathList)) {
    stage.path.assign(size, nullptr);
    stage.next = SearchPathBack(t, start, owner, unitStats[a->type].movePts, stopShort, a->type,
                                stage.path.data(), static_cast<int>(size));
    if (stage.path[size - 2] == nullptr || size == kLongestPathList) break;
  }
  return stage;
}

bool IsSeatNumber(int p) { return p >= 0 && p < NUM_SEATS; }

// The style a's stage toward t searches with: a ground unit bound for the sea boards a ship.
int StageStyle(tagArmy* a, tagTer* t) {
  const int style = StyleOf(a);
  if (style == GROUND && IsSeaTerritory(*t) && CanReach(a, t) != 0) return GROUND_BOARD_SHIP;
  return style;
}

bool UsableMover(const tagArmy* a, const tagTer* t) {
  return a != nullptr && t != nullptr && IsUnitType(a->type) && IsSeatNumber(a->owner) &&
         StartOf(a) != nullptr;
}

}  // namespace

// The unit table is constant-initialised, so it is complete before this runs.
const std::array<int32_t, TOTAL_UNIT_TYPES> AIArmyRatingTable = RatingsByUnitName();

int FortUnitOfBuilding(int buildingType) {
  // The land forts sit in the same order as their units; the sea fort is a unit of its own.
  if (buildingType >= FORTBLDG1 && buildingType <= FORTBLDG3) {
    return FORTUNIT1 + (buildingType - FORTBLDG1);
  }
  if (buildingType == SEA_FORT_BLDG) return SEA_FORT_UNIT;
  return NO_UNIT;
}

int ArmyRating(const tagArmy* army) {
  if (army == nullptr) return 0;
  const int type = army->type;
  if (type < 0 || type >= TOTAL_UNIT_TYPES) return 0;
  return ArmyAccuracy(army) * AIArmyRatingTable[type] / 100;
}

int UnitTypeRating(int owner, int type) {
  tagArmy a{};
  a.type = static_cast<int8_t>(type);
  a.owner = static_cast<int8_t>(owner);
  return ArmyRating(&a);
}

int FlyerReach(tagArmy* a, tagTer* t) {
  if (!UsableMover(a, t)) return 0;
  tagTer* start = StartOf(a);
  const int owner = a->owner;
  const Stage stage = FindStage(a, start, t, StyleOf(a), 0);
  if (stage.next < 0) return 0;
  const int cls = ClassOf(a);
  if (cls == UC_MISSILE && stage.next != t->tNum) return 0;
  if (PlaneWouldCrash(cls, a->type, t, owner)) return 0;
  return 1;
}

int ArmyCanReach(tagArmy* a, tagTer* t, int oceanOK) {
  if (!UsableMover(a, t)) return 0;
  tagTer* start = StartOf(a);
  const int level = KeptTransportPath(start, t, a->owner);
  if (level >= 3 && CanSpy(a) == 0) return 0;
  const int style = StyleOf(a);
  if (style == FLYS) return FlyerReach(a, t);
  const bool sameContinent = start->continent == t->continent;
  if (level < 2 && sameContinent) return 1;
  if (style == GROUND && level < 3 && !IsSeaTerritory(*t)) {
    if (oceanOK == 0) return 0;
    if (sameContinent) return 1;
    const int from = static_cast<uint8_t>(start->continent);
    const int to = static_cast<uint8_t>(t->continent);
    if (from < MAX_CONTINENTS && to < MAX_CONTINENTS) {
      const int32_t adjacent = continent[from].adjacentLandContinents;
      if ((static_cast<uint32_t>(adjacent) >> to & 1u) != 0) return 1;
    }
    return 0;
  }
  if (style == AMPHIB) return 1;
  return 0;
}

tagTer* GetMove(tagArmy* a, tagTer* t) {
  if (!UsableMover(a, t)) return a != nullptr ? StartOf(a) : nullptr;
  tagTer* start = StartOf(a);
  movingArmy = a;
  const Stage stage = FindStage(a, start, t, StageStyle(a, t), 0);
  movingArmy = nullptr;
  tagTer* next = ResolveTerritory(TerRefFromNumber(stage.next));
  return next != nullptr ? next : start;
}

namespace {

constexpr const char* SZ_PLANE_CRASH_TITLE = "WARNING!  WARNING!  PLANE CRASH!";
constexpr const char* SZ_PLANE_CRASH_TEXT =
    "If you move your airplane unit to this territory, it will crash at the end of the turn."
    "Do you still feel like moving it?";
constexpr int kPlaneCrashStyle = 6;
constexpr int kPlaneCrashArt = 13;
constexpr int kCancelAnswer = 2;

// No stage: a computer's unit that needs a ship waits for one in a transport task force.
void JoinTransport(tagArmy* a, tagTer* t) {
  const int owner = a->owner;
  if (!IsComputerController(player[owner].controller)) return;
  if (CheckNeedTransport(a, t) == 0) return;
  TASK_FORCE* tf = FindTransportTF(owner, t);
  if (tf == nullptr) {
    const int priority = player[owner].ai.minister[WAR_MIN].priority;
    tf = CreateTaskForce(owner, -1, -1, t, TRANSPORT_UNITS_TF, priority);
  }
  if (tf == nullptr) return;
  a->flags = static_cast<int16_t>(a->flags | ARMY_FLAG_IN_TRANSIT);
  AddToTaskForce(tf, a);
}

// 1 when the stage may go ahead; 0 when the plane would crash and the move is dropped.
int ClearForLanding(tagArmy* a, tagTer* stageT) {
  const int owner = a->owner;
  if (!PlaneWouldCrash(ClassOf(a), a->type, stageT, owner)) return 1;
  if (IsComputerController(player[owner].controller)) return 0;
  if (stageT == ResolveTerritory(a->curTerritory)) return 0;
  if (owner != localHumanPlayer) return 1;
  if (UserMessage(SZ_PLANE_CRASH_TITLE, SZ_PLANE_CRASH_TEXT, kPlaneCrashStyle, nullptr,
                  kPlaneCrashArt) == kCancelAnswer) {
    a->dst = NO_TER_REF;
    return 0;
  }
  return 1;
}

int StageWithSearch(tagArmy* a, tagTer* t, int stopShort) {
  tagTer* start = StartOf(a);
  const Stage stage = FindStage(a, start, t, StageStyle(a, t), stopShort);
  tagTer* stageT = ResolveTerritory(TerRefFromNumber(stage.next));
  if (stage.next < 0 || stageT == nullptr) {
    JoinTransport(a, t);
    return 0;
  }
  if (ClassOf(a) == UC_MISSILE && stageT != t) return 0;
  if (ClearForLanding(a, stageT) == 0) return 0;
  tagTer* home = start;
  for (tagTer* entry : stage.path) {
    if (entry == nullptr) break;
    if (entry->owner == a->owner) {
      home = entry;
      break;
    }
  }
  return SendMoveUnit(a, stageT, home);
}

}  // namespace

int StageTo(tagArmy* a, tagTer* t, int stopShort) {
  if (a == nullptr || t == nullptr) return 0;
  if (ResolveTerritory(a->curTerritory) == t) return 1;
  if (!UsableMover(a, t)) return 0;
  movingArmy = a;
  const int result = StageWithSearch(a, t, stopShort);
  movingArmy = nullptr;
  return result;
}

tagTer* FindSafeRetreat(tagTer* t, tagArmy* a) {
  if (a == nullptr || !IsSeatNumber(a->owner)) return nullptr;
  tagTer* last = nullptr;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* u = &territory[n];
    if (u == t || !IsRealTerritory(*u)) continue;
    // Another seat's territory is no retreat (the move would be an attack), a military ally's is.
    if (!IsNoOwner(u->owner) && IsFriendlyOwner(a->owner, u->owner) == 0) continue;
    if (CanReach(a, u) != 0) last = u;
  }
  return last;
}

// --- spy and defence helpers ---------------------------------------------------------------------

namespace {

// The spy missions in the order a leader tries them at its destination.
constexpr int kSpyMissions[] = {MISSION_DISARM_MINES, MISSION_POISON_LAND, MISSION_SUBVERT,
                                MISSION_SABOTAGE,     MISSION_STEAL_RESOURCES, MISSION_STEAL_TECH};

bool IsLiveArmy(const tagArmy& a) { return a.type != NO_UNIT; }

// The race of seat p, or -1 for no seat.
int RaceOf(int p) { return IsSeatNumber(p) ? player[p].race : -1; }

// The leader of tf starts the first spy mission open to it against race; 1 when one was given.
int StartSpyMission(TASK_FORCE* tf, int race) {
  const tagArmy* leader = GetTaskForceLeader(tf);
  if (leader == nullptr) return 0;
  const int mission = FirstSpyMission(leader, race);
  if (mission == MISSION_NONE) return 0;
  GiveTaskForceOrders(tf, mission);
  return 1;
}

// Where a spy task force's destination is, when pNum may attack it there: a land territory that
// another seat holds and pNum sees well enough.
tagTer* SpyTarget(int pNum, const TASK_FORCE& tf) {
  tagTer* t = ResolveTerritory(tf.dst);
  if (t == nullptr || !IsRealTerritory(*t) || IsSeaTerritory(*t)) return nullptr;
  if (!IsSeatNumber(t->owner) || t->owner == pNum || t->whoSees[pNum] < 2) return nullptr;
  return t;
}

int64_t SpyDefence(const tagTer& t) { return int64_t{t.ai.eGroundStr} + t.ai.eDefenseStr; }

// Whether army a stands aboard a carrier (and so goes wherever the carrier goes).
bool IsAboard(const tagArmy& a) {
  const tagArmy* carrier = ResolveArmy(PACKED_GET(a.cargo, 0));
  return carrier != nullptr && carrier != &a && FindArmyOnboard(carrier, &a) != 0;
}

// Largest count of colonists one move carries.
constexpr int kMostPeoplePerMove = 0x3FFF;

// t's people into pNum's other housed territories, each filled up to what its housing holds.
void RehousePeople(int pNum, tagTer* t) {
  for (int n = 1; n <= LastTerritoryNumber() && t->population > 0; ++n) {
    tagTer* u = &territory[n];
    if (u == t || u->owner != pNum || !IsRealTerritory(*u)) continue;
    if (FindBuilding(u, CLASS_HOUSING, 0) < 0) continue;
    while (t->population > 0) {
      const int room = MaxPop(u) - u->population;
      const int count = std::min({room, static_cast<int>(t->population), kMostPeoplePerMove});
      if (count <= 0 || SendMovePopulation(t, u, count, 0, -1, -1) == 0) break;
    }
  }
}

void DemolishHousing(tagTer* t) {
  for (int where = 0; where < SETTLEMENT_TILES; ++where) {
    const tagBuilding* b = BuildingAt(t, where);
    if (b != nullptr && b->buildingClass == CLASS_HOUSING) SendDemolishBuilding(t, where, 0);
  }
}

}  // namespace

int FirstSpyMission(const tagArmy* leader, int race) {
  if (leader == nullptr) return MISSION_NONE;
  for (const int mission : kSpyMissions) {
    if (IsLegalMission(leader, mission, race) != 0) return mission;
  }
  return MISSION_NONE;
}

void SpyOnTerritory(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  GiveTaskForceOrders(tf, MISSION_SPY);
  GiveTaskForceOrders(tf, MISSION_SILENT_RUNNING);
  const tagTer* dst = ResolveTerritory(tf->dst);
  const int enemy = tf->enemy;
  if (dst == nullptr || !IsSeatNumber(enemy) || dst->owner != enemy) {
    DisbandTaskForce(tf);
    return;
  }
  MoveTaskForce(tf, 0, 0);
  if (TaskForceAtDestination(tf) != 0) StartSpyMission(tf, RaceOf(enemy));
}

int CountTotalSpyStrength(int pNum) {
  if (!IsSeatNumber(pNum)) return 0;
  int64_t total = 0;
  for (TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal == LAND_SPY_TF) total += TaskForceStrength(&tf);
  }
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

int AttackWithSpys(int pNum) {
  if (!IsSeatNumber(pNum)) return 0;
  const int64_t strength = CountTotalSpyStrength(pNum);
  tagTer* target = nullptr;
  for (const TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal != LAND_SPY_TF) continue;
    tagTer* t = SpyTarget(pNum, tf);
    if (t != nullptr && SpyDefence(*t) < strength) {
      target = t;
      break;
    }
  }
  if (target == nullptr) return 0;
  const int64_t defence = SpyDefence(*target);
  int64_t arrived = 0;
  for (TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal != LAND_SPY_TF) continue;
    tf.dst = TerRefOf(target);
    // The target's holder becomes the force's enemy too, so that its own turns keep it there.
    tf.enemy = target->owner;
    MoveTaskForce(&tf, 0, 0);
    if (TaskForceAtDestination(&tf) != 0) arrived += TaskForceStrength(&tf);
  }
  if (arrived < defence) return 0;
  const int race = RaceOf(target->owner);
  for (TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal == LAND_SPY_TF && TaskForceAtDestination(&tf) != 0) StartSpyMission(&tf, race);
  }
  return 1;
}

int TerritoryPresence(int pNum, tagTer* t, int owner) {
  if (t == nullptr || !IsSeatNumber(pNum) || !IsSeatNumber(owner)) return 0;
  for (const tagArmy& a : armies) {
    if (IsLiveArmy(a) && a.owner == owner && WhereSeeArmy(&a, pNum) == t) return 1;
  }
  return 0;
}

TASK_FORCE* RequestDefenseForce(int pNum, tagTer* t, int ally) {
  if (t == nullptr || !IsRealTerritory(*t) || !IsSeatNumber(pNum) || !IsSeatNumber(ally)) return nullptr;
  if (ally == pNum || HasPactType(pNum, ally, ALLIANCE_MILITARY) == 0) return nullptr;
  const int goal = IsSeaTerritory(*t) ? SEA_DEFEND_TF : LAND_DEFEND_TF;
  // The force belongs to the ally it defends; the asking seat's defence priority sets its rank.
  TASK_FORCE* tf = FindTFTarget(ally, goal, t);
  if (tf != nullptr) return tf;
  const int priority = player[pNum].ai.minister[DEFENSE_MIN].priority;
  return CreateTaskForce(ally, -1, -1, t, goal, priority);
}

void AbandonTerritory(int pNum, tagTer* t) {
  if (t == nullptr || !IsTerritoryRecord(t) || !IsSeatNumber(pNum)) return;
  // Listed first: every move or disbanding changes the lists of t.
  std::vector<tagArmy*> standing;
  for (tagArmy& a : armies) {
    if (IsLiveArmy(a) && a.owner == pNum && ResolveTerritory(a.curTerritory) == t && !IsAboard(a)) {
      standing.push_back(&a);
    }
  }
  for (tagArmy* a : standing) {
    // A unit that has nowhere to go, or whose move is not sent, is given up with the territory.
    tagTer* retreat = FindSafeRetreat(t, a);
    if (retreat == nullptr || StageTo(a, retreat, 0) == 0) SendDisbandUnit(a);
  }
  // Another seat's people and buildings are never touched.
  if (t->owner != pNum) return;
  RehousePeople(pNum, t);
  DemolishHousing(t);
}
