#include "ai/task_forces.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/job_queue.h"
#include "ai/attack_forces.h"
#include "ai/sea_transport.h"
#include "ai/settle_forces.h"
#include "ai/special_forces.h"
#include "ai/unit_jobs.h"
#include "commands/command_layer.h"
#include "commands/world_commands.h"
#include "engine/game/assertion.h"
#include "engine/game/campaign.h"
#include "engine/game/computer_player_hooks.h"
#include "engine/military/missions.h"
#include "engine/military/unit_medium.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/reachability.h"
#include "engine/economy/materials.h"
#include "engine/game/debug_aids.h"
#include "engine/world/map.h"
#include "ai/computer_player.h"
#include "ai/feelings.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/state/game_limits.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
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
  // The search marks the territories and their costs in the records: a question must leave the
  // saved state as it found it, so both are put back once the answer is read.
  const int flag = 0x2000 << owner;
  const TerritoryFlagsKept kept(flag);
  std::array<int16_t, NUM_TERRITORY_RECORDS> costs{};
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    costs[n] = PACKED_GET(territory[n].costToReach, owner);
  }
  tagArmy* const outer = movingArmy;
  movingArmy = a;
  FindPathToDst(start, t, moves, style, owner, flag);
  movingArmy = outer;
  const int reached = ReachCost(t, owner) <= moves ? 1 : 0;
  for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) {
    PACKED_SET(territory[n].costToReach, owner, costs[n]);
  }
  return reached;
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

// Forts and mines stand on the ground too.
int IsLandUnitClass(int c) {
  const UnitMedium medium = MediumOfClass(c);
  return medium == UnitMedium::kLand || medium == UnitMedium::kFixed ? 1 : 0;
}

int IsSeaUnitClass(int c) { return MediumOfClass(c) == UnitMedium::kSea ? 1 : 0; }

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

// 1 when member slot m holds a request -c for a unit of class c: an empty slot (no unit record)
// whose identifier reads -1..-20. A found unit with an identifier of 32768 or more reads back
// negative too, and is a member.
bool IsRequest(const TASK_FORCE* tf, int m) {
  const int id = PACKED_GET(tf->armyID, m);
  return id < 0 && id >= -(TOTAL_UNIT_CLASSES - 1) && PACKED_GET(tf->army, m).IsNull();
}

void ClearMemberSlot(TASK_FORCE* tf, int m) {
  PACKED_SET(tf->armyID, m, int16_t{0});
  PACKED_SET(tf->army, m, NO_ARMY_REF);
}

bool InTransit(const tagArmy* a) { return (a->flags & ARMY_IN_TRANSIT) != 0; }

// Seat pNum's live units by ascending global identifier: the order every pool walk of the
// forces takes, the same on every machine whatever the pool order.
std::vector<tagArmy*> UnitsOf(int pNum) {
  int order[ARMY_POOL_SIZE];
  const int n = UsedUnitsByGlobalID(order);
  std::vector<tagArmy*> units;
  units.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    tagArmy* a = &armies[order[i]];
    if (a->type != NO_UNIT && a->owner == pNum) units.push_back(a);
  }
  return units;
}

// The force the army's assignment names, or null when it names none.
TASK_FORCE* AssignedForce(const tagArmy* a) {
  const int slot = a->aiAssignment - 1;
  if (a->owner < 0 || a->owner >= NUM_SEATS || slot < 0 || slot >= TASK_FORCES_PER_SEAT) {
    return nullptr;
  }
  return &taskForce[a->owner][slot];
}

// 1 when member slot m of tf names a (by record or, for a slot whose record is unset, by
// identifier).
bool SlotNames(const TASK_FORCE* tf, int m, const tagArmy* a) {
  const ArmyRef ref = PACKED_GET(tf->army, m);
  if (ref == ArmyRefOf(a)) return MemberId(tf, m) == a->globalID;
  return ref.IsNull() && a->globalID != 0 && MemberId(tf, m) == a->globalID;
}

// Takes one unit out of its force (no cargo cascade). Cargo in transit is listed by its own force
// as well as by the transport force its assignment names, so every slot of the row that names the
// unit is cleared: afterwards no force lists it.
void LeaveForce(tagArmy* army) {
  if (army->aiAssignment == 0) return;
  if (army->owner >= 0 && army->owner < NUM_SEATS) {
    for (TASK_FORCE& tf : taskForce[army->owner]) {
      for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
        if (SlotNames(&tf, m, army)) ClearMemberSlot(&tf, m);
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
  int row = 0;
  int slot = 0;
  KASSERT(Locate(tf, &row, &slot));
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = Member(tf, m);
    if (a == nullptr || a->aiAssignment != slot + 1) continue;
    a->aiAssignment = 0;
    if (!InTransit(a)) continue;
    // Cargo on loan goes back to the force it came from while that still lists it; left with
    // the flag and a freed slot's number it would wait for a ship forever.
    a->flags = static_cast<int16_t>(a->flags & ~ARMY_IN_TRANSIT);
    const int from = PACKED_GET(tf->transit, m);
    if (from >= 1 && from <= TASK_FORCES_PER_SEAT && from != slot + 1) {
      TASK_FORCE* own = &taskForce[row][from - 1];
      if (own->goal != NO_TF_GOAL && FindArmyInTF(own, a) >= 0) a->aiAssignment = static_cast<int16_t>(from);
    }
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
    // is compared as the number it is. A slot naming no unit (as a load may leave it) is cleared;
    // a request names none and stays.
    const bool used = MemberId(tf, m) != 0 || !PACKED_GET(tf->army, m).IsNull();
    if (used && !IsRequest(tf, m) && Member(tf, m) == nullptr) {
      ClearMemberSlot(tf, m);
    }
  }
}

void CleanUpTaskForces(int pNum) {
  if (pNum < 0 || pNum >= NUM_SEATS) return;
  for (TASK_FORCE& tf : taskForce[pNum]) RemoveDeadTaskForceMembers(&tf);
}

namespace {

// Units that boarded a transport no force of theirs wants, waiting to be disbanded.
struct PendingDisband {
  uint16_t globalID;
  int owner;
};
std::vector<PendingDisband> strangeCargo;

// Embark hands units that board another force's transport here.
[[maybe_unused]] const bool strangeCargoInstalled =
    (computerPlayerHooks.strangeCargo = StrangeCargo, true);

}  // namespace

void StrangeCargo(tagArmy* ship, tagArmy* army) {
  // Boarding runs on every machine; the forces are kept where the computer turns run, and the
  // disband command reaches the others from there.
  if (!IsGameMaster() || ship == nullptr || army == nullptr || ship == army) return;
  if (ship->aiAssignment == army->aiAssignment) return;
  // Only a computer seat's own units are its forces' business: a seat taken over by a person
  // keeps whatever assignments were left on its units.
  const int owner = army->owner;
  if (owner < 0 || owner >= NUM_SEATS || ship->owner != owner ||
      !IsComputerController(player[owner].controller)) {
    return;
  }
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
    // Boarding happens inside a move or a creation that goes on using the unit, so the disband
    // is sent once that is over.
    strangeCargo.push_back({army->globalID, army->owner});
  }
}

void DisbandStrangeCargo() {
  std::vector<PendingDisband> pending;
  pending.swap(strangeCargo);
  for (const PendingDisband& p : pending) {
    if (p.owner < 0 || p.owner >= NUM_SEATS) continue;
    // A unit that has found a force since, or is no longer the seat's, stays.
    for (tagArmy* a : UnitsOf(p.owner)) {
      if (a->globalID == p.globalID && a->aiAssignment == 0) SendDisbandUnit(a);
    }
  }
}

void ForgetStrangeCargo() { strangeCargo.clear(); }

// --- one force ---------------------------------------------------------------------------------

tagArmy* TaskForceMember(TASK_FORCE* tf, int m) {
  if (tf == nullptr || m < 0 || m >= TASK_FORCE_MEMBERS) return nullptr;
  return Member(tf, m);
}

int TaskForceSize(TASK_FORCE* tf) {
  if (tf == nullptr) return 0;
  int n = 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    // An empty slot or one in transit does not count: read before the unit is looked up.
    if (MemberId(tf, m) == 0 || PACKED_GET(tf->transit, m) != 0) continue;
    if (Member(tf, m) != nullptr) ++n;
  }
  return n;
}

int FindArmyInTF(TASK_FORCE* tf, const tagArmy* army) {
  if (tf == nullptr || army == nullptr) return -1;
  // A slot holds the army only under its identifier: the others are passed over unread.
  const uint16_t id = army->globalID;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    if (MemberId(tf, m) == id && Member(tf, m) == army) return m;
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

namespace {

// The transport and siege forces judge a ship by whether it can fetch the cargo and put it (or
// its guns) ashore at the destination: by where the ship is, not by the ship.
bool ShipServes(TASK_FORCE* tf, tagTer* here, tagTer* dst) {
  if (tf->goal == TRANSPORT_UNITS_TF) {
    return FindStagePoint(tf, here, LoadingCargo(tf)) != nullptr &&
           FindLandingPoint(tf, here, dst) != nullptr;
  }
  return FindLandingPoint(tf, here, dst) != nullptr;
}

bool JudgedByPlace(const TASK_FORCE* tf) {
  return tf->goal == TRANSPORT_UNITS_TF || tf->goal == SEA_BESIEGE_TF;
}

// ShipServes per territory for one scan of candidates, in which neither the force's members nor
// the world change, answered without its searches: a place from which no stage or landing point
// can be found at all is told apart first, the others get one search of their own (CrossingPlaces).
// ShipServes's searches leave travel costs in the territory records: when the last searches the
// plain scan would have run were left out here and no search came after them, Finish runs the
// last of them again, so that the costs left are the same.
class ShipServesMemo {
 public:
  ShipServesMemo(TASK_FORCE* tf, tagTer* dst)
      : tf_(tf), dst_(dst),
        places_(tf, tf->goal == TRANSPORT_UNITS_TF ? LoadingCargo(tf) : nullptr, dst) {
    std::fill(std::begin(answer_), std::end(answer_), kUnknown);
  }
  bool Serves(tagTer* here) {
    if (!IsTerritoryRecord(here)) return ShipServes(tf_, here, dst_);
    int8_t& answer = answer_[here - territory];
    bool& searches = searches_[here - territory];
    if (answer == kUnknown) {
      const bool transport = tf_->goal == TRANSPORT_UNITS_TF;
      searches = transport ? places_.StageSearches(here) : places_.LandingSearches(here);
      if (!searches) {
        answer = 0;  // nothing is priced: found nothing, searched nothing
      } else if ((transport && places_.NoStagePoint(here)) || places_.NoLandingPoint(here)) {
        answer = 0;
        LeaveOut(here);
      } else {
        answer = places_.ShipFinds(here, transport) ? 1 : 0;
        LeaveOut(here);
      }
    } else if (searches) {
      LeaveOut(here);
    }
    return answer == 1;
  }
  void Finish() {
    if (leftOut_ != nullptr && MoveCostResets(tf_->owner) == leftOutAt_) {
      places_.RepeatLastSearches(leftOut_, tf_->goal == TRANSPORT_UNITS_TF);
    }
  }

 private:
  void LeaveOut(tagTer* here) {
    leftOut_ = here;
    leftOutAt_ = MoveCostResets(tf_->owner);
  }
  static constexpr int8_t kUnknown = -1;
  TASK_FORCE* tf_;
  tagTer* dst_;
  CrossingPlaces places_;
  int8_t answer_[NUM_TERRITORY_RECORDS];
  bool searches_[NUM_TERRITORY_RECORDS] = {};
  tagTer* leftOut_ = nullptr;
  uint64_t leftOutAt_ = 0;
};

int ScoreTFArmyWith(TASK_FORCE* tf, tagArmy* army, ShipServesMemo* memo) {
  if (tf == nullptr || army == nullptr) return -1;
  tagTer* dst = ResolveTerritory(tf->dst);
  if (dst == nullptr) return -1;
  tagTer* here = ResolveTerritory(army->curTerritory);
  bool usable = false;
  if (JudgedByPlace(tf)) {
    usable = memo != nullptr ? memo->Serves(here) : ShipServes(tf, here, dst);
  } else {
    usable = ArmyCanReach(army, dst, 1) != 0;
  }
  if (!usable) return -1;
  int score = ArmyRating(army);
  if (ArmyCanReach(army, dst, 0)) score += 100000;
  const bool lacking = (army->type == MEDIC && TFNeedsMedic(tf)) ||
                       (army->type == GENERAL && TFNeedsGeneral(tf)) ||
                       (army->type == AIR_COMMAND && TFNeedsACom(tf)) ||
                       (army->type == SEA_COMMAND && TFNeedsSCom(tf));
  if (lacking) score += 10000;
  return score;
}

}  // namespace

int ScoreTFArmy(TASK_FORCE* tf, tagArmy* army) { return ScoreTFArmyWith(tf, army, nullptr); }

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


// --- filling -----------------------------------------------------------------------------------

int HasCargo(tagArmy* ship) {
  if (ship == nullptr) return 0;
  for (int i = 0; i < 3; ++i) {
    const tagArmy* c = ResolveArmy(PACKED_GET(ship->cargo, i));
    // A siege cruiser's missile is its armament, not cargo.
    if (c != nullptr && c != ship && c->type != NO_UNIT && c->type != SIEGE_MISSILE) return 1;
  }
  return 0;
}

int IsAvailable(tagArmy* army) {
  if (army == nullptr) return 0;
  if (InTransit(army) || HasCargo(army)) return 0;
  if (army->aiAssignment == 0) return 1;
  TASK_FORCE* tf = AssignedForce(army);
  if (tf == nullptr) return 1;
  if (tf->goal == RESERVE_TF) return 1;
  return TaskForceSize(tf) > tf->data[0] ? 1 : 0;
}

namespace {

// The candidate of the classes with the strictly highest score of 0 or more, or null.
tagArmy* BestCandidate(TASK_FORCE* tf, const int* classes, int count) {
  if (tf == nullptr || count <= 0) return nullptr;
  tagArmy* best = nullptr;
  int bestScore = -1;
  tagTer* dst = ResolveTerritory(tf->dst);
  std::optional<ShipServesMemo> memo;
  if (dst != nullptr && JudgedByPlace(tf)) memo.emplace(tf, dst);
  for (tagArmy* a : UnitsOf(tf->owner)) {
    if (FindArmyInTF(tf, a) >= 0 || !IsAvailable(a)) continue;
    for (int k = 0; k < count; ++k) {
      if (!MatchClass(a, classes[k])) continue;
      const int score = ScoreTFArmyWith(tf, a, memo ? &*memo : nullptr);
      if (score >= 0 && score > bestScore) {
        best = a;
        bestScore = score;
      }
    }
  }
  if (memo) memo->Finish();
  return best;
}

// How many reinforcement classes the goal's template lists.
int ReinforcementCount(int goal) {
  if (goal < 0 || goal >= TOTAL_TF_GOALS) return 0;
  int n = 0;
  while (n < 15 && tfTemplate[goal][n + 1] != 0) ++n;
  return n;
}

bool ValidForce(const TASK_FORCE* tf) {
  int row = 0;
  int slot = 0;
  return tf != nullptr && Locate(tf, &row, &slot) && tf->goal > NO_TF_GOAL &&
         tf->goal < TOTAL_TF_GOALS;
}

}  // namespace

tagArmy* AllocateUnit(TASK_FORCE* tf, int unitClass) {
  return BestCandidate(tf, &unitClass, 1);
}

tagArmy* AllocateReinforcements(TASK_FORCE* tf) {
  if (!ValidForce(tf)) return nullptr;
  const int n = ReinforcementCount(tf->goal);
  int classes[15] = {};
  for (int k = 0; k < n; ++k) classes[k] = tfTemplate[tf->goal][k + 1];
  return BestCandidate(tf, classes, n);
}

void FillTaskForce(TASK_FORCE* tf) {
  if (!ValidForce(tf)) return;
  RemoveDeadTaskForceMembers(tf);
  const int leaderClass = tfTemplate[tf->goal][0];
  if (leaderClass != 0 && FindUCInTF(tf, leaderClass) == nullptr) {
    // No reinforcement joins a force that has no leader yet.
    tagArmy* leader = AllocateUnit(tf, leaderClass);
    if (leader == nullptr) return;
    AddToTaskForce(tf, leader);
  }
  while (TaskForceSize(tf) < tf->data[0]) {
    tagArmy* a = AllocateReinforcements(tf);
    if (a == nullptr || FindArmyInTF(tf, a) >= 0) break;
    AddToTaskForce(tf, a);
    // A full record takes nobody more, whatever the wanted size says.
    if (FindArmyInTF(tf, a) < 0) break;
  }
}

void FillReserve(int pNum) {
  if (pNum < 0 || pNum >= NUM_SEATS) return;
  TASK_FORCE* reserve = &taskForce[pNum][0];
  if (reserve->goal != RESERVE_TF) return;
  for (tagArmy* a : UnitsOf(pNum)) {
    if (a->unitClass == UC_MISSILE) continue;
    TASK_FORCE* named = a->aiAssignment != 0 ? AssignedForce(a) : nullptr;
    if (named != nullptr && FindArmyInTF(named, a) >= 0) continue;
    int free = -1;
    for (int m = 0; m < TASK_FORCE_MEMBERS && free < 0; ++m) {
      if (Member(reserve, m) == nullptr) free = m;
    }
    if (free < 0) return;
    // An assignment naming a force that no longer lists the unit (its transport force went
    // while it was cargo) is stale: the unit joins the reserve as an ordinary member.
    if (a->aiAssignment != 0) RemoveArmyFromTaskForce(a);
    AddToTaskForceSlot(reserve, a, free);
  }
}

int GetBestRequest(TASK_FORCE* tf, const int requests[21]) {
  if (!ValidForce(tf) || requests == nullptr) return 0;
  int best = 0;
  int bestValue = 0;
  const int n = ReinforcementCount(tf->goal);
  for (int k = 0; k < n; ++k) {
    const int c = tfTemplate[tf->goal][k + 1];
    int value = 0;
    switch (c) {
      case UC_MEDIC:
        value = requests[UC_MEDIC] == 0 && TFNeedsMedic(tf) ? 10000 : -1;
        break;
      case UC_GENERAL:
        value = TFNeedsGeneral(tf) ? 10000 : -1;
        break;
      case UC_ACOM:
        value = TFNeedsACom(tf) ? 10000 : -1;
        break;
      case UC_AEGIS:
        value = TFNeedsSCom(tf) ? 10000 : -1;
        break;
      default:
        value = 16 - requests[c];
        break;
    }
    if (best == 0 || value > bestValue) {
      best = c;
      bestValue = value;
    }
  }
  return best;
}

// --- strengths ---------------------------------------------------------------------------------

namespace {

// Summed member ratings and, in *maxStr, the ratings of the best units the requests in the
// member slots (-c for class c) would bring; members and requests failing keep are left out.
template <typename MemberTest, typename ClassTest>
int StrengthWithRequests(TASK_FORCE* tf, int* maxStr, MemberTest keepMember, ClassTest keepClass) {
  int sum = 0;
  int requested = 0;
  if (tf != nullptr) {
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      const int id = PACKED_GET(tf->armyID, m);
      if (const tagArmy* a = Member(tf, m)) {
        if (keepMember(a)) sum += ArmyRating(a);
      } else if (IsRequest(tf, m) && keepClass(-id)) {
        requested += UnitTypeRating(tf->owner, GetBestUnit(tf->owner, -id));
      }
    }
  }
  if (maxStr != nullptr) *maxStr = requested;
  return sum;
}

}  // namespace

int TaskForceStrength(TASK_FORCE* tf, int* maxStr) {
  return StrengthWithRequests(
      tf, maxStr, [](const tagArmy*) { return true; }, [](int) { return true; });
}

int GroundAirTaskForceStrength(TASK_FORCE* tf, int* maxStr) {
  return StrengthWithRequests(
      tf, maxStr, [](const tagArmy* a) { return StyleOf(a) != FLOATS; },
      [](int c) { return IsSeaUnitClass(c) == 0; });
}

// --- movement and orders -----------------------------------------------------------------------

int CheckNeedTransport(tagArmy* a, tagTer* t) {
  if (a == nullptr || t == nullptr || !IsUnitType(a->type) || InTransit(a)) return 0;
  if (StyleOf(a) != GROUND || IsSeaTerritory(*t)) return 0;
  tagTer* cur = ResolveTerritory(a->curTerritory);
  if (cur == nullptr || a->owner < 0 || a->owner >= NUM_SEATS) return 0;
  if (FindTransportPath(cur, t, a->owner) != 2) return 0;
  const int from = static_cast<uint8_t>(cur->continent);
  const int to = static_cast<uint8_t>(t->continent);
  if (from == to) return 1;
  if (from >= MAX_CONTINENTS || to >= MAX_CONTINENTS) return 0;
  return (static_cast<uint32_t>(continent[to].adjacentLandContinents) >> from & 1u) != 0 ? 1 : 0;
}

TASK_FORCE* FindTransportTF(int pNum, tagTer* t) {
  if (pNum < 0 || pNum >= NUM_SEATS || t == nullptr) return nullptr;
  for (TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal != TRANSPORT_UNITS_TF) continue;
    const tagTer* dst = ResolveTerritory(tf.dst);
    if (dst == nullptr || dst->continent != t->continent || TransportTFFull(&tf)) continue;
    tagArmy* ship = FindUnitInTF(&tf, SHIP_TRANSPORT);
    if (ship == nullptr) return &tf;
    if (FindStagePoint(&tf, ResolveTerritory(ship->curTerritory), t) != nullptr) return &tf;
  }
  return nullptr;
}

void MoveTaskForce(TASK_FORCE* tf, int stopShort, int crossOcean) {
  if (tf == nullptr) return;
  tagTer* dst = ResolveTerritory(tf->dst);
  if (dst == nullptr) return;
  const int goal = tf->goal;
  const int16_t priority = tf->priority;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = Member(tf, m);
    if (a == nullptr) continue;
    if (InTransit(a) && goal != TRANSPORT_UNITS_TF) continue;
    const int c = a->unitClass;
    const bool aboard = !PACKED_GET(a->cargo, 0).IsNull() && c != UC_TRANSPORT && c != UC_SIEGE;
    if (aboard && IsComputerController(player[a->owner].controller) && CanReach(a, dst) == 0) {
      continue;
    }
    bool moves = true;
    switch (crossOcean) {
      case CO_NOT:
        moves = c != UC_MISSILE;
        break;
      case CO_SHIPS_ONLY:
        moves = IsLandUnitClass(c) == 0;
        break;
      case CO_NON_SHIPS_ONLY:
        moves = IsLandUnitClass(c) != 0;
        break;
      default:
        break;
    }
    if (!moves) continue;
    StageTo(a, dst, stopShort == STOP_SHORT ? 1 : 0);
    // A unit that has to wait for a ship joins a transport force, and creating one may take
    // this very slot: the rest of the old force is not moved by the new one's rules.
    if (tf->goal != goal || tf->priority != priority || tf->dst != TerRefOf(dst)) return;
  }
}

void GiveTaskForceOrders(TASK_FORCE* tf, int mission) {
  if (tf == nullptr) return;
  const int race = SeatRace(tf->owner);
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = Member(tf, m);
    if (a == nullptr || !IsLegalMission(a, mission, race)) continue;
    a->mission = static_cast<int8_t>(mission);
    SendArmyStats(a, 0);
  }
}

tagTer* FindSafeTerritory(tagArmy* army) {
  if (army == nullptr || army->owner < 0 || army->owner >= NUM_SEATS) return nullptr;
  tagTer* best = nullptr;
  int bestScore = -1000000;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* t = &territory[n];
    if (t->owner != army->owner || !IsRealTerritory(*t)) continue;
    if (!ArmyCanReach(army, t, 1)) continue;
    const int score = t->ai.fTotalStr - t->ai.eMaxTotalStr;
    if (score > bestScore) {
      best = t;
      bestScore = score;
    }
  }
  return best;
}

// --- the turn and the checks -------------------------------------------------------------------

void ProcessTaskForce(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  RemoveDeadTaskForceMembers(tf);
  switch (tf->goal) {
    case NO_TF_GOAL:
      DisbandTaskForce(tf);
      break;
    case RESERVE_TF:
      TrainUnits(tf);
      break;
    case LAND_EXPAND_TF:
    case SEA_EXPAND_TF:
      ColonizeTerritory(tf);
      break;
    case LAND_ATTACK_TF:
    case SEA_ATTACK_TF:
    case AMPHIB_ATTACK_TF:
      AttackTerritory(tf);
      break;
    case LAND_HUNT_TF:
    case SEA_HUNT_TF:
      SneakAttack(tf);
      break;
    case LAND_DEFEND_TF:
    case SEA_DEFEND_TF:
      DefendTerritory(tf);
      break;
    case LAND_SPY_TF:
    case SEA_SPY_TF:
      SpyOnTerritory(tf);
      break;
    case LAND_MINE_TF:
    case SEA_MINE_TF:
      LayMines(tf);
      break;
    case LAND_SHRINE_TF:
    case SEA_SHRINE_TF:
      FindShrines(tf);
      break;
    case TRANSPORT_UNITS_TF:
      GetShipAndCross(tf);
      break;
    case SEA_BESIEGE_TF:
      SeaBesiege(tf);
      break;
    case AIR_ATTACK_TF:
      AirAttack(tf);
      break;
    case SPECIAL_TF:
      SpecialForces(tf);
      break;
    default:
      // A goal no game writes (the loader refuses them): the slot is freed.
      DisbandTaskForce(tf);
      break;
  }
}

void ProcessTaskForces(int pNum) {
  if (pNum < 0 || pNum >= NUM_SEATS) return;
  DisbandStrangeCargo();
  DebugTaskForces(pNum);
  FillReserve(pNum);
  for (TASK_FORCE& tf : taskForce[pNum]) ProcessTaskForce(&tf);
  DisbandStrangeCargo();
}

namespace {


// Keeps a unit not in transit in one slot only: the first slot of the force its assignment names;
// every other slot of the row naming it is cleared. Without such a slot it has no assignment.
void FixOne(int pNum, tagArmy* a) {
  TASK_FORCE* named = a->aiAssignment != 0 ? AssignedForce(a) : nullptr;
  bool kept = false;
  for (TASK_FORCE& tf : taskForce[pNum]) {
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      if (!SlotNames(&tf, m, a)) continue;
      if (&tf == named && !kept) {
        kept = true;
        continue;
      }
      ClearMemberSlot(&tf, m);
    }
  }
  if (!kept) a->aiAssignment = 0;
}

}  // namespace

void FixTaskForceAssignments(int pNum) {
  if (pNum < 0 || pNum >= NUM_SEATS) return;
  for (tagArmy* a : UnitsOf(pNum)) {
    // Cargo in transit is listed by its own force and by its transport's on purpose.
    if (!InTransit(a)) FixOne(pNum, a);
  }
}

int DebugTaskForces(int pNum) {
  if (pNum < 0 || pNum >= NUM_SEATS) return 0;
  // Mostly no unit is listed twice: one pass over the forces' slots shows it, and only then are
  // the seat's units walked (the walk repairs as it goes, so it counts afresh for each unit).
  {
    uint8_t listedAt[ARMY_POOL_SIZE] = {};
    bool twice = false;
    static constexpr int16_t kNoIds[TASK_FORCE_MEMBERS] = {};
    for (const TASK_FORCE& tf : taskForce[pNum]) {
      if (std::memcmp(tf.armyID, kNoIds, sizeof kNoIds) == 0) continue;  // no slot names a member
      for (int m = 0; m < TASK_FORCE_MEMBERS && !twice; ++m) {
        if (MemberId(&tf, m) == 0) continue;  // an empty slot names no member
        const tagArmy* a = Member(&tf, m);
        if (a == nullptr) continue;
        const std::ptrdiff_t i = a - armies;
        if (i < 0 || i >= ARMY_POOL_SIZE || ++listedAt[i] >= 2) twice = true;
      }
      if (twice) break;
    }
    if (!twice) return 0;
  }
  int duplicates = 0;
  for (tagArmy* a : UnitsOf(pNum)) {
    if (InTransit(a)) continue;
    int listed = 0;
    for (const TASK_FORCE& tf : taskForce[pNum]) {
      for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
        if (Member(&tf, m) == a) ++listed;
      }
    }
    if (listed < 2) continue;
    // A unit listed twice would be moved by two forces; it stays with the one it names.
    ++duplicates;
    DebugMessageF("DebugTaskForces: %s (unit %u) listed %d times by seat %d; repaired", a->name,
                  static_cast<unsigned>(a->globalID), listed, pNum);
    FixOne(pNum, a);
  }
  return duplicates;
}

std::vector<std::string> ShowTFStats(int pNum) {
  std::vector<std::string> lines;
  if (pNum < 0 || pNum >= NUM_SEATS) return lines;
  char line[256];
  for (TASK_FORCE& tf : taskForce[pNum]) {
    const int goal = tf.goal;
    if (goal == NO_TF_GOAL) continue;
    const tagTer* dst = ResolveTerritory(tf.dst);
    const int enemy = tf.enemy;
    const int enemyRace = enemy >= 0 && enemy < NUM_SEATS ? SeatRace(enemy) : -1;
    const int reason = tf.reason;
    const int wanted = tf.data[0];
    std::snprintf(line, sizeof line, "%s    %s    %s    %s   Size: %d/%d",
                  goal > 0 && goal < TOTAL_TF_GOALS ? goalNames[goal] : "?",
                  dst != nullptr ? dst->name : "No Destination",
                  enemyRace >= 0 && enemyRace < NUM_PLAYABLE_RACES ? raceNames[enemyRace]
                                                                   : "No Enemy",
                  reason >= 0 && reason < TOTAL_WHY_GOALS ? reasonNames[reason] : "?",
                  TaskForceSize(&tf), wanted);
    lines.emplace_back(line);
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      const int id = PACKED_GET(tf.armyID, m);
      if (id == 0) continue;
      const tagArmy* a = Member(&tf, m);
      if (a == nullptr && IsRequest(&tf, m)) {
        std::snprintf(line, sizeof line, "    (%s) ", unitClassNames[-id]);
      } else if (a == nullptr) {
        std::snprintf(line, sizeof line, "     Dead Unit  ");
      } else {
        const tagTer* start = ResolveTerritory(a->startTerritory);
        const tagTer* cur = ResolveTerritory(a->curTerritory);
        std::snprintf(line, sizeof line, "     %s  %s  %s%s", a->name,
                      start != nullptr ? start->name : "", cur != nullptr ? cur->name : "",
                      InTransit(a) ? "  IN_TRANSIT" : "");
      }
      lines.emplace_back(line);
    }
  }
  return lines;
}

void VerifyWarTaskForces(int pNum) {
  if (pNum < 0 || pNum >= NUM_SEATS) return;
  if (atWarWith[pNum] == 0) {
    for (TASK_FORCE& tf : taskForce[pNum]) {
      if (IsAttackForce(&tf)) DisbandTaskForce(&tf);
    }
    return;
  }
  for (int i = 0; i < NUM_SEATS; ++i) {
    const bool enemy = ((atWarWith[pNum] >> i) & 1) != 0 && i != pNum &&
                       IsPlayedSeat(player[i].controller);
    if (!enemy) {
      EndWar(pNum, i);
      continue;
    }
    const auto& row = taskForce[pNum];
    const bool attacked = std::any_of(std::begin(row), std::end(row), [i](const TASK_FORCE& tf) {
      return IsAttackForce(&tf) && tf.enemy == i;
    });
    if (attacked) continue;
    DebugMessage("VerifyWarTaskForces: Create an ATTACK force");
    CreateTaskForce(pNum, -1, i, nullptr, LAND_ATTACK_TF, 100);
  }
}
