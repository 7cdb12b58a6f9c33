#include "engine/military/units.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "commands/command_layer.h"
#include "engine/economy/buildings.h"
#include "engine/game/assertion.h"
#include "engine/game/debug_aids.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/unit_tables.h"
#include "engine/economy/logistics.h"
#include "engine/economy/labour.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
#include "ai/ai_services.h"
#include "engine/game/computer_player_hooks.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "presentation/presentation_services.h"
#include "platform/state_reset.h"

tagArmy* freeArmies = nullptr;

namespace {

constexpr int8_t kOrdersCombatSupport = 26;
constexpr int kNameIdMask = 0x3ff;
constexpr int kColonistsPerColonizer = 100;


bool IsFree(const tagArmy* a) { return a->type == NO_UNIT; }

ArmyRef HeadRef(ArmyList list) { return list.invaders ? list.t->invaders : list.t->defenders; }

void SetHeadRef(ArmyList list, ArmyRef r) {
  if (list.invaders) {
    list.t->invaders = r;
  } else {
    list.t->defenders = r;
  }
}

bool SameList(ArmyList a, ArmyList b) { return a.t == b.t && a.invaders == b.invaders; }

ArmyRef Cargo(const tagArmy* a, int slot) { return PACKED_GET(a->cargo, slot); }
void SetCargo(tagArmy* a, int slot, ArmyRef r) { PACKED_SET(a->cargo, slot, r); }

// Links every free record into the free list in array order.
void RelinkFreeRecords() {
  freeArmies = nullptr;
  tagArmy* last = nullptr;
  for (tagArmy& a : armies) {
    if (!IsFree(&a)) continue;
    a.prevArmy = ArmyRefOf(last);
    a.nextArmy = NO_ARMY_REF;
    if (last != nullptr) {
      last->nextArmy = ArmyRefOf(&a);
    } else {
      freeArmies = &a;
    }
    last = &a;
  }
}

void PushFront(ArmyList list, tagArmy* army) {
  tagArmy* head = ResolveArmy(HeadRef(list));
  army->prevArmy = NO_ARMY_REF;
  army->nextArmy = ArmyRefOf(head);
  if (head != nullptr) head->prevArmy = ArmyRefOf(army);
  SetHeadRef(list, ArmyRefOf(army));
}

void Unlink(ArmyList list, tagArmy* army) {
  tagArmy* prev = ResolveArmy(army->prevArmy);
  tagArmy* next = ResolveArmy(army->nextArmy);
  if (prev != nullptr) {
    prev->nextArmy = army->nextArmy;
  } else {
    SetHeadRef(list, army->nextArmy);
  }
  if (next != nullptr) next->prevArmy = army->prevArmy;
  army->nextArmy = NO_ARMY_REF;
  army->prevArmy = NO_ARMY_REF;
}

bool IsRealTerritoryRecord(const tagTer* t) { return IsTerritoryRecord(t) && IsRealTerritory(*t); }

// Stacking category of a unit counted in t.
int StackCategory(const tagTer* t, tagArmy* army) {
  const int category = IsSeaTerritory(*t) ? GetSeaUnitType(army) : GetLandUnitType(army);
  return category >= 0 && category < NUM_STACK_CATEGORIES ? category : 0;
}

int StackLimit(const tagTer* t, int category) {
  return IsSeaTerritory(*t) ? seaStackingLimit[category] : landStackingLimit[category];
}

// A cruiser and its siege missile point to each other. The partner a new one gets depends on
// the state alone: the first unit of the other kind (by ascending identifier) of the same owner
// in t's two lists that has no partner yet. Every machine creates the pair through the same
// commands, whatever order they arrive in, so every machine links them alike.
tagArmy* UnpairedPartner(tagTer* t, int owner, int partnerType) {
  tagArmy* best = nullptr;
  for (const ArmyList list : {DefendersOf(t), InvadersOf(t)}) {
    tagArmy* a = ResolveArmy(HeadRef(list));
    for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
      if (a->type == partnerType && a->owner == owner && Cargo(a, 0).IsNull() &&
          (best == nullptr || a->globalID < best->globalID)) {
        best = a;
      }
      a = ResolveArmy(a->nextArmy);
    }
  }
  return best;
}

void Pair(tagArmy* a, tagArmy* b) {
  SetCargo(a, 0, ArmyRefOf(b));
  SetCargo(b, 0, ArmyRefOf(a));
}

// Clears every link between carrier and unit: the carrier's slots naming the unit and the
// unit's cargo[0].
void TakeOff(tagArmy* carrier, tagArmy* unit) {
  const ArmyRef r = ArmyRefOf(unit);
  for (int slot = 0; slot < CARGO_SLOTS; ++slot) {
    if (Cargo(carrier, slot) == r) SetCargo(carrier, slot, NO_ARMY_REF);
  }
  SetCargo(unit, 0, NO_ARMY_REF);
}

// have + add, but never above limit; a value already above it is kept.
int32_t AddUpTo(int32_t have, int32_t add, int32_t limit) {
  const int64_t sum = int64_t{have} + add;
  return static_cast<int32_t>(std::min<int64_t>(sum, std::max(have, limit)));
}

bool CarriesCargo(const tagArmy* a) { return a->type == SHIP_TRANSPORT || a->type == SIEGE_CRUISER; }

// Cargo never carries anything itself, so a carrier's cargo is followed one level deep only;
// the bound keeps a damaged record that names a carrier as cargo from recursing.
void DeleteUnitAndCargo(tagArmy* army, int depth) {
  if (army == nullptr || IsFree(army)) return;
  if (CarriesCargo(army)) {
    for (int slot = 0; slot < CARGO_SLOTS; ++slot) {
      tagArmy* c = ResolveArmy(Cargo(army, slot));
      SetCargo(army, slot, NO_ARMY_REF);
      if (c == nullptr || c == army || IsFree(c)) continue;
      if (depth == 0) {
        // Its link back to army is cleared first, so it leaves nothing to take it off.
        if (ResolveArmy(Cargo(c, 0)) == army) SetCargo(c, 0, NO_ARMY_REF);
        DeleteUnitAndCargo(c, depth + 1);
      }
    }
  } else if (tagArmy* carrier = ResolveArmy(Cargo(army, 0)); carrier != nullptr) {
    // A siege missile leaves its cruiser's cargo[0] so; a link its carrier does not share is
    // simply dropped.
    TakeOff(carrier, army);
  }
  ArmyList list{};
  KASSERT(ListOfUnit(army, &list));
  DeleteArmy(army, list);
}

void FormatName(tagArmy* army, int who, int type, int16_t gid) {
  const int race = player[who].race;
  const char* raceName = race >= 0 && race < NUM_PLAYABLE_RACES ? raceNames[race] : "Unknown";
  // Cut to 24 characters; the rest of the record's name stays zero, as every machine has it.
  char name[ARMY_NAME_SIZE] = {};
  std::snprintf(name, sizeof name, "%s %s #%d", raceName, SZ_SHORT_UNIT_NAMES[type],
                static_cast<uint16_t>(gid) & kNameIdMask);
  std::memcpy(army->name, name, sizeof name);
}

}  // namespace

// --- pool and lists ---------------------------------------------------------------------------

tagArmy* ListHead(ArmyList list) { return list.t == nullptr ? nullptr : ResolveArmy(HeadRef(list)); }

void InitArmyArray() {
  std::memset(armies, 0, sizeof armies);
  RelinkFreeRecords();
}

void FixupArmyArray() {
  for (tagArmy& a : armies) {
    if (IsFree(&a)) std::memset(&a, 0, sizeof a);
  }
  RelinkFreeRecords();
  ValidateArmyArray(0);
}

void ValidateArmyArray(int notUsed) {
  (void)notUsed;
  // ArmyRefOf is none for anything but a record boundary inside the pool.
  if (freeArmies != nullptr && !ArmyRefOf(freeArmies).IsNull() && IsFree(freeArmies)) return;
  RelinkFreeRecords();
}

tagArmy* AllocArmy(ArmyList list) {
  ValidateArmyArray(0);
  if (list.t == nullptr || freeArmies == nullptr) return nullptr;
  tagArmy* head = freeArmies;
  tagArmy* next = ResolveArmy(head->nextArmy);
  if (next == nullptr || !IsFree(next)) {
    // A single record left is never handed out; a successor outside the pool or in use means
    // the list is broken.
    if (!head->nextArmy.IsNull()) DebugMessage("freeArmies[6] is invalid.");
    return nullptr;
  }
  freeArmies = next;
  next->prevArmy = NO_ARMY_REF;
  PushFront(list, head);
  return head;
}

void DeleteArmy(tagArmy* army, ArmyList list) {
  ValidateArmyArray(0);
  KASSERT(army != nullptr && list.t != nullptr && IsArmyInList(army, list));
  Unlink(list, army);
  std::memset(army, 0, sizeof *army);
  army->nextArmy = ArmyRefOf(freeArmies);
  if (freeArmies != nullptr) freeArmies->prevArmy = ArmyRefOf(army);
  freeArmies = army;
}

int ReLinkArmy(tagArmy* army, tagTer* dst, ArmyList srcList, ArmyList dstList) {
  ValidateArmyArray(0);
  if (SameList(srcList, dstList)) return 1;
  KASSERT(army != nullptr && srcList.t != nullptr && dstList.t != nullptr &&
          IsArmyInList(army, srcList));
  Unlink(srcList, army);
  PushFront(dstList, army);
  army->curTerritory = TerRefOf(dst);
  return 1;
}

int IsArmyInList(const tagArmy* army, ArmyList list) {
  if (army == nullptr || list.t == nullptr) return 0;
  const tagArmy* a = ResolveArmy(HeadRef(list));
  // A list never holds more than the pool; the bound also stops a damaged chain.
  for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
    if (a == army) return 1;
    a = ResolveArmy(a->nextArmy);
  }
  return 0;
}

int ArmiesLeftToAllocate() {
  int n = 0;
  for (const tagArmy& a : armies) n += IsFree(&a) ? 1 : 0;
  return n > 0 ? n - 1 : 0;
}

// --- units ------------------------------------------------------------------------------------

int RoomForUnit(tagTer* t, int type) {
  if (!IsRealTerritoryRecord(t) || !IsUnitType(type)) return 0;
  const UNIT_STATS& stats = unitStats[type];
  if (!worldGen && stats.unitClass == UC_MISSILE && type != SIEGE_MISSILE &&
      FindCompletedBuilding(t, CLASS_MISSILE, 0) < 0) {
    return 0;
  }
  const bool sea = IsSeaTerritory(*t);
  if (sea && stats.moveStyle == GROUND) return FindTransport(ListHead(DefendersOf(t))) != nullptr;
  if (!sea && stats.moveStyle == FLOATS) return 0;
  tagArmy probe{};  // the categories go by class
  probe.unitClass = stats.unitClass;
  const int category = StackCategory(t, &probe);
  int count = 0;
  tagArmy* a = ListHead(DefendersOf(t));
  for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
    if (StackCategory(t, a) == category) ++count;
    a = ResolveArmy(a->nextArmy);
  }
  return count < StackLimit(t, category) ? 1 : 0;
}

tagArmy* CreateUnit(tagTer* t, int who, int type, int16_t gid) {
  if (!IsRealTerritoryRecord(t) || !IsSeat(who) || !IsUnitType(type)) return nullptr;
  const UNIT_STATS& stats = unitStats[type];
  const ArmyList list = t->owner == who ? DefendersOf(t) : InvadersOf(t);
  if (!RoomForUnit(t, type)) return nullptr;
  const bool boards = IsSeaTerritory(*t) && stats.moveStyle == GROUND;
  // The carrier must stand in the unit's own list, where Embark looks for it; for a unit that
  // joins the invaders that is not the list RoomForUnit counted.
  if (boards && FindTransport(ListHead(list)) == nullptr) return nullptr;
  tagArmy* army = AllocArmy(list);
  if (army == nullptr) return nullptr;

  army->globalID = static_cast<uint16_t>(gid);
  army->flags = 0;
  army->type = static_cast<int8_t>(type);
  army->unitClass = stats.unitClass;
  army->owner = static_cast<int8_t>(who);
  army->movesLeft = stats.movePts;
  army->orders = 0;
  army->mission = 0;
  army->experience = 0;
  army->level = 0;
  army->aiAssignment = 0;
  army->retreat = 100;
  FormatName(army, who, type, gid);
  army->startTerritory = TerRefOf(t);
  army->curTerritory = TerRefOf(t);
  army->homeTerritory = TerRefOf(t);

  if (boards) Embark(army);

  if (type == SIEGE_MISSILE || type == SIEGE_CRUISER) {
    tagArmy* partner = UnpairedPartner(t, who, type == SIEGE_MISSILE ? SIEGE_CRUISER : SIEGE_MISSILE);
    if (partner != nullptr) {
      Pair(army, partner);
    } else if (type == SIEGE_CRUISER && localHumanPlayer == gameMaster) {
      // The missile comes through its own command on every machine and pairs itself there.
      SendCreateUnit(t, who, SIEGE_MISSILE);
    }
  }

  switch (stats.unitClass) {
    case UC_GENERAL:
    case UC_MEDIC:
    case UC_ACOM:
    case UC_AEGIS:
    case UC_TRANSPORT:
      army->orders = kOrdersCombatSupport;
      break;
    default:
      break;
  }
  if (worldGen && type != SIEGE_MISSILE) ResetUnits(t);
  return army;
}

void DeleteUnit(tagArmy* army) { DeleteUnitAndCargo(army, 0); }

void _DisbandUnit(tagArmy* army) {
  army = LiveUnit(army);
  ArmyList list{};
  if (army == nullptr || !ListOfUnit(army, &list) || !IsSeat(army->owner)) return;
  tagTer* t = list.t;
  const int type = army->type;
  if (type == COLONIZER || type == SEA_COLONIZER) {
    const bool platformless = IsSeaTerritory(*t) && FindBuilding(t, CLASS_SEA_PLATFORM, 0) < 0;
    if (!platformless) {
      // People come back up to what housing holds, but a colony above that keeps its people.
      const int population = t->population;
      const int grown = std::min(population + kColonistsPerColonizer, MaxPop(t));
      t->population = static_cast<int16_t>(std::max(population, grown));
      _AutoAssignLabor(t, 1, nullptr, 0, 0);
    }
  }
  // Half the price comes back: credits to the owner, materials to the territory.
  PLAYER* owner = &player[army->owner];
  COST cost;
  GetUnitCost(owner, type, &cost);
  PACKED_SET(owner->materials, CREDITS,
             AddUpTo(PACKED_GET(owner->materials, CREDITS), cost.materials[CREDITS] / 2, INT32_MAX));
  for (int m = FOOD; m < TOTAL_MATERIALS; ++m) {
    PACKED_SET(t->materials, m,
               AddUpTo(PACKED_GET(t->materials, m), cost.materials[m] / 2, MAX_MATERIAL_STOCK));
  }
  DeleteUnit(army);
}

void MakeRoomForUnit(tagTer* t, int type) {
  if (!IsRealTerritoryRecord(t) || !IsUnitType(type) || RoomForUnit(t, type)) return;
  tagArmy probe{};
  probe.unitClass = unitStats[type].unitClass;
  const int category = StackCategory(t, &probe);
  tagArmy* a = ListHead(DefendersOf(t));
  for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
    if (StackCategory(t, a) == category) {
      RemoveArmyFromTaskForce(a);
      DeleteUnit(a);
      return;
    }
    a = ResolveArmy(a->nextArmy);
  }
}

int DangerForUnit(tagTer* t, int type) {
  if (!IsTerritoryRecord(t) || !IsUnitType(type)) return 0;
  const SEA_MANIPULATION sm = t->seaManipulation;
  if (unitStats[type].moveStyle == FLYS) return sm.chPlaneDownPercent != 0 ? 1 : 0;
  return type != SUBMARINE && sm.chShipSinkPercent != 0 ? 1 : 0;
}

tagArmy* LiveUnit(tagArmy* army) {
  return !ArmyRefOf(army).IsNull() && !IsFree(army) ? army : nullptr;
}

int ListOfUnit(tagArmy* army, ArmyList* list) {
  if (LiveUnit(army) == nullptr) return 0;
  tagTer* t = ResolveTerritory(army->curTerritory);
  if (t == nullptr) return 0;
  for (const ArmyList candidate : {DefendersOf(t), InvadersOf(t)}) {
    if (IsArmyInList(army, candidate)) {
      if (list != nullptr) *list = candidate;
      return 1;
    }
  }
  return 0;
}


// --- transports -------------------------------------------------------------------------------

tagArmy* FindTaskForceTransport(tagArmy* army, int aiAssignment) {
  tagArmy* a = army;
  for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
    if (a->type == SHIP_TRANSPORT && a->aiAssignment == aiAssignment && FreeCargoSlot(a) >= 0) {
      return a;
    }
    a = ResolveArmy(a->nextArmy);
  }
  return nullptr;
}

int FindCargoSlot(const tagArmy* ship) {
  KASSERT(ship != nullptr && ship->type == SHIP_TRANSPORT);
  return FreeCargoSlot(ship);
}

int FindArmyOnboard(const tagArmy* ship, const tagArmy* a) {
  if (ship == nullptr || a == nullptr) return 0;
  const ArmyRef r = ArmyRefOf(a);
  for (int i = 0; i < CARGO_SLOTS; ++i) {
    if (Cargo(ship, i) == r) return 1;
  }
  return 0;
}

int Embark(tagArmy* army) {
  KASSERT(army != nullptr);
  // Aboard already: the carrier it names lists it.
  const tagArmy* carrier = ResolveArmy(Cargo(army, 0));
  if (carrier != nullptr && carrier->type == SHIP_TRANSPORT && FindArmyOnboard(carrier, army)) {
    return 1;
  }
  tagArmy* ship = FindTransport(army);
  KASSERT(ship != nullptr);
  const int slot = FindCargoSlot(ship);
  army->dst = NO_TER_REF;
  SetCargo(army, 0, ArmyRefOf(ship));
  SetCargo(ship, slot, ArmyRefOf(army));
  // A computer player's unit aboard another force's transport joins that force or goes; only
  // the machine running the computer turns acts, through the disband command.
  if (computerPlayerHooks.strangeCargo) computerPlayerHooks.strangeCargo(ship, army);
  return 1;
}

int Debark(tagArmy* army) {
  KASSERT(army != nullptr);
  tagArmy* carrier = ResolveArmy(Cargo(army, 0));
  KASSERT(carrier != nullptr && FindArmyOnboard(carrier, army));
  TakeOff(carrier, army);
  return 1;
}

void MoveShipCargo(tagArmy* ship, tagTer* dst, ArmyList srcList, ArmyList dstList) {
  if (ship == nullptr) return;
  for (int slot = 0; slot < CARGO_SLOTS; ++slot) {
    tagArmy* c = LiveUnit(ResolveArmy(Cargo(ship, slot)));
    if (c == nullptr) continue;
    // Cargo travels in its carrier's list; one left behind in the other list by a change of
    // owner this turn moves from there.
    ArmyList from = srcList;
    if (!IsArmyInList(c, from) && !ListOfUnit(c, &from)) continue;
    ReLinkArmy(c, dst, from, dstList);
  }
}

KESTRANE_STATE_RESET(kResetRecords, [] {
  InitArmyArray();
});
