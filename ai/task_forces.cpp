#include "ai/task_forces.h"

#include <algorithm>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/job_queue.h"
#include "commands/command_layer.h"
#include "commands/world_commands.h"
#include "engine/game/assertion.h"
#include "engine/game/campaign.h"
#include "engine/military/missions.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/state/game_limits.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"

int CanReach(tagArmy* a, tagTer* t) {
  if (a == nullptr || t == nullptr || !IsUnitType(a->type)) return 0;
  const int owner = a->owner;
  if (owner < 0 || owner >= NUM_SEATS) return 0;
  tagTer* start = ResolveTerritory(a->startTerritory);
  if (start == nullptr) return 0;
  const int moves = unitStats[a->type].movePts;
  // A ground unit may board an own transport on the way: the search lets it step onto one.
  int style = StyleOf(a);
  if (style == GROUND) style = GROUND_BOARD_SHIP;
  tagArmy* const outer = movingArmy;
  movingArmy = a;
  FindPathToDst(start, t, moves, style, owner, 0x2000 << owner);
  movingArmy = outer;
  return ReachCost(t, owner) <= moves ? 1 : 0;
}

// Movement, orders, filling and the per-turn run come later: until then no unit uses a force.

int CheckNeedTransport(tagArmy* a, tagTer* t) { return 0; }

TASK_FORCE* FindTransportTF(int pNum, tagTer* t) { return nullptr; }

void ProcessTaskForces(int pNum) {}

void ProcessTaskForce(TASK_FORCE* tf) {}

int DebugTaskForces(int pNum) { return 0; }

void FixTaskForceAssignments(int pNum) {}

std::vector<std::string> ShowTFStats(int pNum) { return {}; }

void MoveTaskForce(TASK_FORCE* tf, int stopShort, int crossOcean) {}

void GiveTaskForceOrders(TASK_FORCE* tf, int mission) {}

tagTer* FindSafeTerritory(tagArmy* army) { return nullptr; }

void FillTaskForce(TASK_FORCE* tf) {}

tagArmy* AllocateUnit(TASK_FORCE* tf, int unitClass) { return nullptr; }

tagArmy* AllocateReinforcements(TASK_FORCE* tf) { return nullptr; }

void FillReserve(int pNum) {}

int IsAvailable(tagArmy* army) { return 0; }

int HasCargo(tagArmy* ship) { return 0; }

int GetBestRequest(TASK_FORCE* tf, const int requests[21]) { return 0; }

int TaskForceStrength(TASK_FORCE* tf, int* maxStr) {
  if (maxStr != nullptr) *maxStr = 0;
  return 0;
}

int GroundAirTaskForceStrength(TASK_FORCE* tf, int* maxStr) {
  if (maxStr != nullptr) *maxStr = 0;
  return 0;
}

// --- goals and their tables --------------------------------------------------------------------

const int8_t tfTemplate[TOTAL_TF_GOALS][16] = {
    {0},                                                                    // NO_TF_GOAL
    {0},                                                                    // RESERVE
    {UC_COLONIZER, UC_TROOPER, UC_ARTILLERY, UC_GENERAL, UC_MEDIC, UC_BOMBER, UC_ACOM},
    {0, UC_TROOPER, UC_ARTILLERY, UC_GENERAL, UC_MEDIC, UC_MISSILE, UC_BOMBER, UC_ACOM},
    {0, UC_SPY},                                                            // LAND_HUNT
    {0, UC_TROOPER, UC_ARTILLERY, UC_GENERAL, UC_MEDIC, UC_BOMBER, UC_ACOM},
    {UC_SPY},                                                               // LAND_SPY
    {UC_COLONIZER, UC_TROOPER, UC_ARTILLERY, UC_GENERAL, UC_MEDIC, UC_BOMBER, UC_ACOM},
    {UC_SPY},                                                               // LAND_SHRINE
    {UC_TRANSPORT, UC_BATTLESHIP, UC_DEST, UC_FSHIP, UC_AEGIS, UC_BOMBER, UC_ACOM},
    {UC_SEA_COLONIZER, UC_BATTLESHIP, UC_DEST, UC_FSHIP, UC_AEGIS, UC_BOMBER, UC_ACOM},
    {0, UC_BATTLESHIP, UC_DEST, UC_FSHIP, UC_AEGIS, UC_MISSILE, UC_BOMBER, UC_ACOM},
    {0, UC_SUB},                                                            // SEA_HUNT
    {0, UC_BATTLESHIP, UC_DEST, UC_FSHIP, UC_AEGIS, UC_BOMBER, UC_ACOM},    // SEA_DEFEND
    {UC_SUB},                                                               // SEA_SPY
    {UC_TRANSPORT, UC_BATTLESHIP, UC_DEST, UC_FSHIP, UC_AEGIS, UC_BOMBER, UC_ACOM},
    {UC_SUB},                                                               // SEA_SHRINE
    {0, UC_SIEGE},                                                          // SEA_BESIEGE
    {0, UC_MISSILE},                                                        // AIR_ATTACK
    {UC_AAV, UC_BOMBER, UC_ACOM},                                           // AMPHIB_ATTACK
    {UC_GENERAL},                                                           // SPECIAL
};

const char* const goalNames[TOTAL_TF_GOALS] = {
    "NO_TF_GOAL",   "RESERVE",         "LAND_EXPAND", "LAND_ATTACK", "LAND_HUNT",   "LAND_DEFEND",
    "LAND_SPY",     "LAND_MINE",       "LAND_SHRINE", "TRANSPORT_UNITS", "SEA_EXPAND",
    "SEA_ATTACK",   "SEA_HUNT",        "SEA_DEFEND",  "SEA_SPY",     "SEA_MINE",    "SEA_SHRINE",
    "SEA_BESIEGE",  "AIR_ATTACK",      "AMPHIB_ATTACK", "SPECIAL",
};

const char* const reasonNames[TOTAL_WHY_GOALS] = {
    "NEED_SPACE", "NEED_FOOD", "NEED_WOOD", "NEED_IRON", "NEED_ENERGY", "NEED_ENDURIUM",
};

const char* const unitClassNames[21] = {
    "UC_NOCLASS", "UC_TROOPER", "UC_ARTILLERY", "UC_BOMBER", "UC_TRANSPORT", "UC_BATTLESHIP",
    "UC_GENERAL", "UC_SPY",     "UC_COLONIZER", "UC_MISSILE", "UC_FORT",     "UC_MEDIC",
    "UC_AAV",     "UC_ACOM",    "UC_DEST",      "UC_SUB",     "UC_SEA_COLONIZER", "UC_AEGIS",
    "UC_FSHIP",   "UC_SIEGE",   "UC_MINE",
};

int IsLandForce(const TASK_FORCE* tf) {
  return tf != nullptr && tf->goal >= LAND_EXPAND_TF && tf->goal <= LAND_MINE_TF ? 1 : 0;
}

int IsAttackForce(const TASK_FORCE* tf) {
  if (tf == nullptr) return 0;
  switch (tf->goal) {
    case LAND_ATTACK_TF:
    case LAND_HUNT_TF:
    case SEA_ATTACK_TF:
    case SEA_HUNT_TF:
    case AIR_ATTACK_TF:
    case AMPHIB_ATTACK_TF:
      return 1;
    default:
      return 0;
  }
}

int IsLandUnitClass(int c) {
  switch (c) {
    case UC_TROOPER:
    case UC_ARTILLERY:
    case UC_GENERAL:
    case UC_SPY:
    case UC_COLONIZER:
    case UC_FORT:
    case UC_MEDIC:
    case UC_MINE:
      return 1;
    default:
      return 0;
  }
}

int IsSeaUnitClass(int c) {
  switch (c) {
    case UC_TRANSPORT:
    case UC_BATTLESHIP:
    case UC_DEST:
    case UC_SUB:
    case UC_SEA_COLONIZER:
    case UC_AEGIS:
    case UC_FSHIP:
    case UC_SIEGE:
      return 1;
    default:
      return 0;
  }
}

int MatchClass(const tagArmy* a, int unitClass) {
  if (a == nullptr) return 0;
  if (unitClass == UC_NOCLASS) return a->aiAssignment != 0 ? 1 : 0;
  if (a->unitClass == unitClass) return 1;
  if (unitClass == UC_SPY && CanSpy(a)) return 1;
  if (a->type == AAV && (unitClass == UC_BATTLESHIP || unitClass == UC_ARTILLERY)) return 1;
  return 0;
}

// --- record helpers ----------------------------------------------------------------------------

namespace {

// The seat row and slot of a record inside the table.
bool Locate(const TASK_FORCE* tf, int* row, int* slot) {
  const TASK_FORCE* first = &taskForce[0][0];
  if (tf < first || tf >= first + NUM_SEATS * TASK_FORCES_PER_SEAT) return false;
  const auto index = static_cast<int>(tf - first);
  *row = index / TASK_FORCES_PER_SEAT;
  *slot = index % TASK_FORCES_PER_SEAT;
  return true;
}

int SlotOf(const TASK_FORCE* tf) {
  int row = 0;
  int slot = 0;
  KASSERT(Locate(tf, &row, &slot));
  return slot;
}

// The 16-bit identifier of member slot m, read as the unsigned number unit identifiers are.
uint16_t MemberId(const TASK_FORCE* tf, int m) {
  return static_cast<uint16_t>(PACKED_GET(tf->armyID, m));
}

// The unit in member slot m while it still is the one recorded there: alive, the same
// identifier and still the force's owner. A slot whose unit is gone reads as empty.
tagArmy* Member(const TASK_FORCE* tf, int m) {
  tagArmy* a = ResolveArmy(PACKED_GET(tf->army, m));
  if (a == nullptr || a->type == NO_UNIT) return nullptr;
  if (MemberId(tf, m) == 0 || a->globalID != MemberId(tf, m) || a->owner != tf->owner) {
    return nullptr;
  }
  return a;
}

void ClearMemberSlot(TASK_FORCE* tf, int m) {
  PACKED_SET(tf->armyID, m, int16_t{0});
  PACKED_SET(tf->army, m, NO_ARMY_REF);
}

bool InTransit(const tagArmy* a) { return (a->flags & ARMY_IN_TRANSIT) != 0; }

// The force the army's assignment names, or null when it names none.
TASK_FORCE* AssignedForce(const tagArmy* a) {
  const int slot = a->aiAssignment - 1;
  if (a->owner < 0 || a->owner >= NUM_SEATS || slot < 0 || slot >= TASK_FORCES_PER_SEAT) {
    return nullptr;
  }
  return &taskForce[a->owner][slot];
}

// Takes one unit out of its force (no cargo cascade).
void LeaveForce(tagArmy* army) {
  if (army->aiAssignment == 0) return;
  if (TASK_FORCE* tf = AssignedForce(army)) {
    // A force that no longer lists the unit (a transport force disbanded or reused while the unit
    // was its cargo in transit) is simply left as it is.
    const ArmyRef self = ArmyRefOf(army);
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      const bool named = PACKED_GET(tf->army, m) == self ||
                         (PACKED_GET(tf->army, m).IsNull() && MemberId(tf, m) == army->globalID &&
                          army->globalID != 0);
      if (named) {
        ClearMemberSlot(tf, m);
        break;
      }
    }
  }
  army->aiAssignment = 0;
  army->flags = static_cast<int16_t>(army->flags & ~ARMY_IN_TRANSIT);
}

// 1 when six or more members need the support unit supportType (pred) and none of the members
// is one.
template <typename Pred>
int NeedsSupport(TASK_FORCE* tf, int supportType, Pred pred) {
  if (tf == nullptr) return 0;
  int n = 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    const tagArmy* a = Member(tf, m);
    if (a == nullptr) continue;
    if (a->type == supportType) return 0;
    if (pred(a)) ++n;
  }
  return n >= 6 ? 1 : 0;
}

}  // namespace

// --- the table ---------------------------------------------------------------------------------

int GetTaskForce(int pNum) {
  if (pNum < 0 || pNum >= NUM_SEATS) return -1;
  int best = -1;
  int lowest = 100000;
  for (int slot = 1; slot < TASK_FORCES_PER_SEAT; ++slot) {
    const int priority = taskForce[pNum][slot].priority;
    if (priority < lowest) {
      lowest = priority;
      best = slot;
    }
  }
  return best;
}

TASK_FORCE* CreateTaskForce(int pNum, int rNum, int enemy, tagTer* dst, int goal, int priority) {
  if (pNum < 0 || pNum >= NUM_SEATS || goal <= NO_TF_GOAL || goal >= TOTAL_TF_GOALS) {
    return nullptr;
  }
  if (IsFeatureOn(7) && (goal == AIR_ATTACK_TF || goal == SEA_BESIEGE_TF)) return nullptr;
  const int slot = goal == RESERVE_TF ? 0 : GetTaskForce(pNum);
  if (slot < 0) return nullptr;
  TASK_FORCE* tf = &taskForce[pNum][slot];
  DisbandTaskForce(tf);
  *tf = TASK_FORCE{};
  tf->enemy = static_cast<int16_t>(enemy);
  tf->goal = goal;
  tf->rNum = static_cast<int16_t>(rNum);
  tf->dst = TerRefOf(dst);
  // Job priorities run past 16 bits; a wrapped value would turn the most urgent force into the
  // first one displaced.
  tf->priority = static_cast<int16_t>(std::clamp(priority, -32768, 32767));
  tf->owner = static_cast<int16_t>(pNum);
  tf->data[0] = 1;
  SpawnTaskforceJob(pNum, WAR_MIN, priority, slot, 1);
  return tf;
}

void DisbandTaskForce(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  const int slot = SlotOf(tf);
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = Member(tf, m);
    // A unit on loan keeps the assignment of its own force.
    if (a != nullptr && !InTransit(a) && a->aiAssignment == slot + 1) a->aiAssignment = 0;
  }
  *tf = TASK_FORCE{};
}

// --- membership --------------------------------------------------------------------------------

void AddToTaskForce(TASK_FORCE* tf, tagArmy* army) {
  if (tf == nullptr || army == nullptr || FindArmyInTF(tf, army) >= 0) return;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    if (Member(tf, m) == nullptr) {
      AddToTaskForceSlot(tf, army, m);
      return;
    }
  }
}

void AddToTaskForceSlot(TASK_FORCE* tf, tagArmy* army, int m) {
  if (tf == nullptr || army == nullptr || m < 0 || m >= TASK_FORCE_MEMBERS) return;
  // The slot remembers the force a unit on loan came from; an ordinary member clears what an
  // earlier loan left there, or it would never be counted.
  if (InTransit(army)) {
    PACKED_SET(tf->transit, m, int32_t{army->aiAssignment});
  } else {
    RemoveArmyFromTaskForce(army);
    PACKED_SET(tf->transit, m, int32_t{0});
  }
  army->aiAssignment = static_cast<int16_t>(SlotOf(tf) + 1);
  PACKED_SET(tf->armyID, m, static_cast<int16_t>(army->globalID));
  PACKED_SET(tf->army, m, ArmyRefOf(army));
}

void RemoveArmyFromTaskForce(tagArmy* army) {
  if (army == nullptr || army->aiAssignment == 0) return;
  LeaveForce(army);
  if (army->type != SHIP_TRANSPORT) return;
  for (int i = 0; i < 3; ++i) {
    tagArmy* cargo = ResolveArmy(PACKED_GET(army->cargo, i));
    if (cargo != nullptr && cargo != army && cargo->type != NO_UNIT) LeaveForce(cargo);
  }
}

void RemoveDeadTaskForceMembers(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    // Identifiers are unsigned: one from 32768 on reads back negative from the 16-bit slot and
    // is compared as the number it is. A slot naming no unit (as a load may leave it) is cleared.
    const bool used = MemberId(tf, m) != 0 || !PACKED_GET(tf->army, m).IsNull();
    if (used && Member(tf, m) == nullptr) {
      ClearMemberSlot(tf, m);
    }
  }
}

void CleanUpTaskForces(int pNum) {
  if (pNum < 0 || pNum >= NUM_SEATS) return;
  for (TASK_FORCE& tf : taskForce[pNum]) RemoveDeadTaskForceMembers(&tf);
}

void StrangeCargo(tagArmy* ship, tagArmy* army) {
  // Boarding runs on every machine; the forces are kept where the computer turns run, and the
  // disband command reaches the others from there.
  if (!IsGameMaster() || ship == nullptr || army == nullptr) return;
  TASK_FORCE* tf = ship->aiAssignment != 0 ? AssignedForce(ship) : nullptr;
  bool joins = false;
  if (tf != nullptr && tf->goal != NO_TF_GOAL) {
    const int c = army->unitClass;
    const bool ground = c == UC_TROOPER || c == UC_ARTILLERY || c == UC_GENERAL;
    joins = ((tf->goal == LAND_ATTACK_TF || tf->goal == TRANSPORT_UNITS_TF) && ground) ||
            (tf->goal == LAND_HUNT_TF && CanSpy(army));
  }
  RemoveArmyFromTaskForce(army);
  if (joins) {
    AddToTaskForce(tf, army);
  } else {
    SendDisbandUnit(army);
  }
}

// --- one force ---------------------------------------------------------------------------------

tagArmy* TaskForceMember(TASK_FORCE* tf, int m) {
  if (tf == nullptr || m < 0 || m >= TASK_FORCE_MEMBERS) return nullptr;
  return Member(tf, m);
}

int TaskForceSize(TASK_FORCE* tf) {
  if (tf == nullptr) return 0;
  int n = 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    if (Member(tf, m) != nullptr && PACKED_GET(tf->transit, m) == 0) ++n;
  }
  return n;
}

int FindArmyInTF(TASK_FORCE* tf, const tagArmy* army) {
  if (tf == nullptr || army == nullptr) return -1;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    if (Member(tf, m) == army) return m;
  }
  return -1;
}

tagArmy* FindUnitInTF(TASK_FORCE* tf, int unitType) {
  if (tf == nullptr) return nullptr;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = Member(tf, m);
    if (a != nullptr && a->type == unitType) return a;
  }
  return nullptr;
}

tagArmy* FindUCInTF(TASK_FORCE* tf, int unitClass) {
  if (tf == nullptr) return nullptr;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = Member(tf, m);
    if (a != nullptr && MatchClass(a, unitClass)) return a;
  }
  return nullptr;
}

tagArmy* GetTaskForceLeader(TASK_FORCE* tf) {
  if (tf == nullptr) return nullptr;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    if (tagArmy* a = Member(tf, m)) return a;
  }
  return nullptr;
}

tagArmy* GetBestArmyInTF(TASK_FORCE* tf) {
  if (tf == nullptr) return nullptr;
  tagArmy* best = nullptr;
  int bestRating = 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = Member(tf, m);
    if (a == nullptr) continue;
    const int rating = ArmyRating(a);
    if (best == nullptr || rating > bestRating) {
      best = a;
      bestRating = rating;
    }
  }
  return best;
}

int TaskForceStrength(TASK_FORCE* tf) {
  if (tf == nullptr) return 0;
  int sum = 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    const tagArmy* a = Member(tf, m);
    if (a == nullptr) continue;
    // Cargo already aboard a carrier adds nothing to the transport force's own strength.
    if (tf->goal == TRANSPORT_UNITS_TF && a->unitClass != UC_TRANSPORT &&
        !PACKED_GET(a->cargo, 0).IsNull()) {
      continue;
    }
    sum += ArmyRating(a);
  }
  return sum;
}

int TFNeedsMedic(TASK_FORCE* tf) {
  return NeedsSupport(tf, MEDIC, [](const tagArmy* a) { return a->unitClass != UC_MISSILE; });
}

int TFNeedsGeneral(TASK_FORCE* tf) {
  return NeedsSupport(tf, GENERAL,
                      [](const tagArmy* a) { return StyleOf(a) == GROUND || StyleOf(a) == AMPHIB; });
}

int TFNeedsACom(TASK_FORCE* tf) {
  return NeedsSupport(tf, AIR_COMMAND, [](const tagArmy* a) {
    return StyleOf(a) == FLYS && a->unitClass != UC_MISSILE;
  });
}

int TFNeedsSCom(TASK_FORCE* tf) {
  return NeedsSupport(tf, SEA_COMMAND,
                      [](const tagArmy* a) { return StyleOf(a) == FLOATS || StyleOf(a) == AMPHIB; });
}

int TFCanReach(TASK_FORCE* tf, tagTer* t, int oceanOK) {
  if (tf == nullptr) return 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = Member(tf, m);
    if (a != nullptr && !InTransit(a) && !ArmyCanReach(a, t, oceanOK)) return 0;
  }
  return 1;
}

namespace {

// 1 when tf has a destination and a member, and every member passes the test.
template <typename Test>
int EveryMemberAtDestination(TASK_FORCE* tf, Test passes) {
  if (tf == nullptr || tf->dst.IsNull()) return 0;
  bool any = false;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    const tagArmy* a = Member(tf, m);
    if (a == nullptr) continue;
    any = true;
    if (!passes(*a, tf->dst)) return 0;
  }
  return any ? 1 : 0;
}

}  // namespace

int TaskForceAtDestination(TASK_FORCE* tf) {
  return EveryMemberAtDestination(tf, [](const tagArmy& a, TerRef dst) {
    return a.unitClass == UC_MISSILE || a.curTerritory == dst;
  });
}

int TaskForceStartedAtDestination(TASK_FORCE* tf) {
  return EveryMemberAtDestination(tf, [](const tagArmy& a, TerRef dst) {
    return a.curTerritory == dst || a.startTerritory == dst;
  });
}

int ScoreTFArmy(TASK_FORCE* tf, tagArmy* army) {
  if (tf == nullptr || army == nullptr) return -1;
  tagTer* dst = ResolveTerritory(tf->dst);
  if (dst == nullptr) return -1;
  // The transport and siege forces judge a ship by the sea-transport searches, which are not
  // here yet: no ship is taken for them.
  if (tf->goal == TRANSPORT_UNITS_TF || tf->goal == SEA_BESIEGE_TF) return -1;
  if (!ArmyCanReach(army, dst, 1)) return -1;
  int score = ArmyRating(army);
  if (ArmyCanReach(army, dst, 0)) score += 100000;
  const bool lacking = (army->type == MEDIC && TFNeedsMedic(tf)) ||
                       (army->type == GENERAL && TFNeedsGeneral(tf)) ||
                       (army->type == AIR_COMMAND && TFNeedsACom(tf)) ||
                       (army->type == SEA_COMMAND && TFNeedsSCom(tf));
  if (lacking) score += 10000;
  return score;
}

int ReinforceTaskForce(TASK_FORCE* tf, tagTer* t) {
  if (tf == nullptr) return 0;
  int size = TaskForceSize(tf);
  if (t == nullptr) return size;
  const int64_t enemyStr = int64_t{t->ai.eDefenseStr} + t->ai.eMaxTotalStr;
  const int64_t myStr = int64_t{TaskForceStrength(tf)} + t->ai.fDefenseStr;
  const int64_t relativeStr = myStr + enemyStr <= 0 ? 0 : (enemyStr - myStr) * 100 / (myStr + enemyStr);
  if (relativeStr > 10) {
    size = TASK_FORCE_MEMBERS;
  } else if (const tagArmy* best = GetBestArmyInTF(tf)) {
    if (enemyStr + ArmyRating(best) - myStr < 0) --size;
  }
  return std::clamp(size, 1, TASK_FORCE_MEMBERS);
}

// --- a seat's row ------------------------------------------------------------------------------

TASK_FORCE* FindTaskForce(int pNum, int goal) {
  if (pNum < 0 || pNum >= NUM_SEATS) return nullptr;
  for (TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal == goal) return &tf;
  }
  return nullptr;
}

TASK_FORCE* FindTFTarget(int pNum, int goal, tagTer* t) {
  if (pNum < 0 || pNum >= NUM_SEATS || t == nullptr) return nullptr;
  const TerRef dst = TerRefOf(t);
  for (TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal == goal && tf.dst == dst) return &tf;
  }
  return nullptr;
}

TASK_FORCE* FindTFEnemy(int pNum, int goal, int enemy) {
  if (pNum < 0 || pNum >= NUM_SEATS) return nullptr;
  for (TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal == goal && tf.enemy == enemy) return &tf;
  }
  return nullptr;
}

int CountNumTaskForces(int pNum, int goal) {
  if (pNum < 0 || pNum >= NUM_SEATS) return 0;
  int n = 0;
  for (const TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal == goal) ++n;
  }
  return n;
}

