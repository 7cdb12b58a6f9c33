#include "engine/military/end_of_turn.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "commands/command_layer.h"
#include "engine/game/assertion.h"
#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/game/scenario_status.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/visibility.h"
#include "platform/state_reset.h"
#include "presentation/presentation_services.h"
#include "screens/event_log.h"

namespace {

constexpr int kVeteranExperience = 100;
constexpr int kEliteExperience = 400;  // the elite level starts above this
constexpr int kMaxDamage = 100;        // a unit with this much damage is dead

// whichPlanesReach: the lowest plane type that may end the turn in a territory.
constexpr int8_t kEveryPlane = PLANE1;        // air commands too
constexpr int8_t kNoPlaneReach = PLANE3 + 1;  // nothing flies there
constexpr int kAirCommandReach = PLANE2;      // air commands need this or better

constexpr int kDepotRange = 4;
constexpr int kFuelDepotRange = 5;  // with neutrionic fuel

bool IsMilitaryAlly(int seat, int other) {
  return IsSeat(seat) && IsSeat(other) && HasPactType(seat, other, ALLIANCE_MILITARY) != 0;
}

bool IsAirUnit(const tagArmy* a) { return ClassOf(a) == UC_BOMBER || a->type == AIR_COMMAND; }

// A unit that holds ground: it moves on the surface and is not on a covert mission.
bool IsSurfaceUnit(const tagArmy* a) {
  const int style = StyleOf(a);
  return (style == GROUND || style == FLOATS || style == AMPHIB) && !UnitSpying(a);
}

// A plane or air command that cannot end its turn in t: its type is below what reaches t.
bool OutOfRange(const tagArmy* a, const tagTer* t) {
  if (!IsSeat(a->owner)) return false;
  const int reach = PACKED_GET(t->whichPlanesReach, a->owner);
  if (ClassOf(a) == UC_BOMBER) return a->type < reach;
  return a->type == AIR_COMMAND && reach > kAirCommandReach;
}

void Crash(tagArmy* a, tagTer* t) {
  LogEvent(a->owner, E_PLANE_CRASH, UnitNameArg(a), TerArg(t));
  DeleteUnit(a);
}

// Moves a unit of t into one of t's lists, from whichever of them holds it.
void MoveWithin(tagArmy* a, tagTer* t, ArmyList dst) {
  ArmyList from{};
  if (ListOfUnit(a, &from) && from.t == t) ReLinkArmy(a, t, from, dst);
}

// A siege cruiser whose link names no missile that names it back gets a new missile.
void ArmCruiser(tagArmy* cruiser) {
  const tagArmy* missile = LiveUnit(ResolveArmy(PACKED_GET(cruiser->cargo, 0)));
  if (missile != nullptr && missile->type == SIEGE_MISSILE &&
      PACKED_GET(missile->cargo, 0) == ArmyRefOf(cruiser)) {
    return;
  }
  PACKED_SET(cruiser->cargo, 0, NO_ARMY_REF);
  tagArmy* fresh = SyncCreateUnit(ResolveTerritory(cruiser->curTerritory), cruiser->owner,
                                  SIEGE_MISSILE);
  // Creation pairs the missile with the first cruiser without one, which is this one: the walk
  // goes by ascending identifier. Pair it here should creation have found none.
  if (fresh != nullptr && PACKED_GET(fresh->cargo, 0).IsNull() &&
      PACKED_GET(cruiser->cargo, 0).IsNull()) {
    PACKED_SET(fresh->cargo, 0, ArmyRefOf(cruiser));
    PACKED_SET(cruiser->cargo, 0, ArmyRefOf(fresh));
  }
}

void RenewUnit(tagArmy* a, const TrainingCenterMap& centers) {
  KASSERT(a->damage < kMaxDamage);
  const bool covert = UnitSpying(a) != 0;
  a->flags = static_cast<int16_t>((a->flags & ~ARMY_FLAG_COVERT) | (covert ? ARMY_FLAG_COVERT : 0));
  a->movesLeft = unitStats[a->type].movePts;
  a->startTerritory = a->curTerritory;
  a->homeTerritory = a->curTerritory;
  if (a->type == SIEGE_CRUISER) ArmCruiser(a);
  if (a->damage != 0 && !covert) a->mission = MISSION_REPAIR;
  // AssignDefaultMission, with the centers looked up once for the whole walk: with its moves
  // renewed the unit has not moved, so Train is legal exactly when it can train.
  if (a->mission == MISSION_NONE && CanTrainWith(a, centers)) a->mission = MISSION_TRAIN;
}

// Every unit in use, by ascending identifier; units created on the way wait for the next call.
// The map the renewals share while a TrainingCentersKept lives (made at the first that asks).
int centersKeptDepth = 0;
bool sharedCentersMapped = false;
TrainingCenterMap sharedCenters;

// The training centers for one renewal: the shared map while one is kept, else *own, made here.
const TrainingCenterMap& CentersForRenewal(TrainingCenterMap* own) {
  if (centersKeptDepth == 0) {
    MapTrainingCenters(own);
    return *own;
  }
  if (!sharedCentersMapped) {
    MapTrainingCenters(&sharedCenters);
    sharedCentersMapped = true;
    return sharedCenters;
  }
  ++trainingCentersCheck.kept;
  if (trainingCentersCheck.check) {
    MapTrainingCenters(own);
    if (!std::equal(std::begin(own->has), std::end(own->has), std::begin(sharedCenters.has))) {
      ++trainingCentersCheck.differed;
    }
  }
  return sharedCenters;
}

void RenewAllUnits() {
  int order[ARMY_POOL_SIZE];
  uint16_t ids[ARMY_POOL_SIZE];
  const int n = UsedUnitsByGlobalID(order);
  for (int i = 0; i < n; ++i) ids[i] = armies[order[i]].globalID;
  TrainingCenterMap own;
  const TrainingCenterMap& centers = CentersForRenewal(&own);
  for (int i = 0; i < n; ++i) {
    tagArmy* a = &armies[order[i]];
    if (UnitSnap{a, ids[i]}.Alive()) RenewUnit(a, centers);
  }
}

int StackCategory(const tagTer* t, tagArmy* a, bool landCategories) {
  const int category =
      landCategories || !IsSeaTerritory(*t) ? GetLandUnitType(a) : GetSeaUnitType(a);
  return category >= 0 && category < NUM_STACK_CATEGORIES ? category : 0;
}

// The unit an overstacked category gives up first: the lowest level, then type, then experience,
// then identifier.
bool GoesFirst(const tagArmy* a, const tagArmy* b) {
  if (a->level != b->level) return a->level < b->level;
  if (a->type != b->type) return a->type < b->type;
  if (a->experience != b->experience) return a->experience < b->experience;
  return a->globalID < b->globalID;
}

// While the units of the category in list (all of them, or only seat's when onlySeat) exceed
// limit, deletes seat's unit of that category that goes first.
void TrimStack(tagTer* t, ArmyList list, int category, int seat, bool onlySeat, int limit,
               bool landCategories) {
  for (;;) {
    int count = 0;
    tagArmy* pick = nullptr;
    ForEachInList(list, [&](tagArmy* a) {
      if (StackCategory(t, a, landCategories) != category) return;
      if (onlySeat && a->owner != seat) return;
      ++count;
      if (a->owner == seat && (pick == nullptr || GoesFirst(a, pick))) pick = a;
    });
    if (count <= limit || pick == nullptr) return;
    LogEvent(pick->owner, E_UNIT_OVERSTACK, UnitNameArg(pick), TerArg(t));
    DeleteUnit(pick);
  }
}

}  // namespace

int UnitSpying(const tagArmy* army) {
  switch (army->mission) {
    case MISSION_SPY:
    case MISSION_SUBVERT:
    case MISSION_POISON_LAND:
    case MISSION_STEAL_TECH:
    case MISSION_STEAL_RESOURCES:
    case MISSION_SABOTAGE:
    case MISSION_SILENT_RUNNING:
    case MISSION_HUNT:
    case MISSION_DISARM_MINES:
      return 1;
    default:
      return 0;
  }
}

int CombatInvaders(const tagTer* t) {
  if (worldGen) return 0;
  int found = 0;
  ForEachInList(InvadersOf(const_cast<tagTer*>(t)), [&](const tagArmy* a) {
    if (!UnitSpying(a) && a->owner != t->owner && !IsMilitaryAlly(t->owner, a->owner)) found = 1;
  });
  return found;
}

int FriendlyGroundUnits(const tagTer* t, int who) {
  tagTer* ter = const_cast<tagTer*>(t);
  bool mine = false;
  bool any = false;
  bool several = false;
  int holder = 0;
  for (const ArmyList list : {InvadersOf(ter), DefendersOf(ter)}) {
    ForEachInList(list, [&](const tagArmy* a) {
      if (!IsSurfaceUnit(a)) return;
      mine = mine || a->owner == who;
      if (any && a->owner != holder) several = true;
      if (!any) holder = a->owner;
      any = true;
    });
  }
  if (t->owner == who && mine) return 1;
  if (several || !any) return 0;
  return holder == who && (t->population == 0 || t->owner == who);
}

int DetectsShrine(const tagTer* t, int type) {
  if (IsSeaTerritory(*t)) {
    if (type == SUBMARINE) return 100;
    return type == SEA_COMMAND ? 50 : 0;
  }
  if (StyleOf(type) != FLYS) return 100;
  return type == AIR_COMMAND ? 50 : 0;
}

void CheckDiscovery(tagTer* t, int who, int type) {
  // An unowned territory's people (who = -1) look for nothing.
  if (!IsTerritoryRecord(t) || !IsSeat(who)) return;
  const int32_t bit = 1 << who;
  if (FindBuilding(t, CLASS_SHRINE, 0) >= 0 && (t->shrineDetected & bit) == 0 &&
      MyRandom(100) < DetectsShrine(t, type)) {
    t->shrineDetected |= bit;
    LogEvent(who, E_NATIVE_SHRINE, TerArg(t));
    for (int p = 0; p < NUM_SEATS; ++p) {
      if (p == who || !HasPactType(who, p, ALLIANCE_INTELLIGENCE)) continue;
      t->shrineDetected |= 1 << p;
      if (gameVictoryType == ALTAR_STRIFE) {
        const EVENT_LIST event =
            HasPactType(p, who, ALLIANCE_VICTORY) ? E_FRIEND_SHRINE : E_ENEMY_SHRINE;
        LogEventEx(p, event, SeatRaceArg(who), TerArg(t), 0, 0, who, 0);
      }
    }
  }
  if ((t->flags & TER_FLAG_TREASURE) != 0 && (t->shrineDetected & bit) != 0 &&
      StyleOf(type) != FLYS) {
    FindArtifact(t, who);
  }
}

void MarkDepotRange(tagTer* t, int who) {
  if (!IsTerritoryRecord(t) || !IsSeat(who)) return;
  const int range = SeatKnowsTech(who, NEUTRIONIC_FUEL) ? kFuelDepotRange : kDepotRange;
  FlagReachableTerritories(t, range, FLYS, who, 0x2000 << who);
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& ter = territory[n];
    const int cost = PACKED_GET(ter.costToReach, who);
    if (cost < 0 || cost > range) continue;
    // Fuel left on arrival: none lets only the longest-range type land, one more also the next.
    const int spare = range - cost;
    const int reach = spare == 0 ? int{PLANE3} : (spare == 1 ? int{PLANE2} : kEveryPlane);
    if (reach < PACKED_GET(ter.whichPlanesReach, who)) PACKED_SET(ter.whichPlanesReach, who, reach);
  }
}

void MarkPlaneRanges() {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    for (int p = 0; p < NUM_SEATS; ++p) PACKED_SET(territory[n].whichPlanesReach, p, kNoPlaneReach);
  }
  // Two airfields in one territory give the same range as one.
  for (int n = 1; n <= last; ++n) {
    tagTer* t = &territory[n];
    if (IsSeat(t->owner) && (FindCompletedBuilding(t, CLASS_AIRPORT, 0) >= 0 ||
                             FindCompletedBuilding(t, CLASS_DEPOT, 0) >= 0)) {
      MarkDepotRange(t, t->owner);
    }
  }
  int order[ARMY_POOL_SIZE];
  const int count = UsedUnitsByGlobalID(order);
  for (int i = 0; i < count; ++i) {
    const tagArmy& a = armies[order[i]];
    if (a.type == SHIP_CARRIER) MarkDepotRange(ResolveTerritory(a.curTerritory), a.owner);
  }
}

int AssignDefaultMission(tagArmy* army) {
  if (!IsLegalMission(army, MISSION_TRAIN, SeatRace(army->owner))) return 0;
  army->mission = MISSION_TRAIN;
  return 1;
}

TrainingCentersCheck trainingCentersCheck;

KESTRANE_STATE_RESET(kResetState, [] {
  trainingCentersCheck = TrainingCentersCheck{};
  centersKeptDepth = 0;
  sharedCentersMapped = false;
});

TrainingCentersKept::TrainingCentersKept() {
  if (centersKeptDepth++ == 0) sharedCentersMapped = false;
}

TrainingCentersKept::~TrainingCentersKept() {
  if (--centersKeptDepth == 0) sharedCentersMapped = false;
}

void ResetUnits(tagTer* t) {
  if (!IsTerritoryRecord(t)) return;
  UnitSnap snap[ARMY_POOL_SIZE];

  // Hostile invaders outlasted the battle: the defenders lost (only missiles can be left).
  if (CombatInvaders(t)) {
    const int n = SnapList(DefendersOf(t), snap);
    for (int i = 0; i < n; ++i) {
      tagArmy* a = snap[i].a;
      if (!snap[i].Alive()) continue;
      if (UnitSpying(a)) {
        MoveWithin(a, t, InvadersOf(t));
      } else {
        DeleteUnit(a);
      }
    }
  }

  // Invaders: planes out of range crash; whoever holds the ground takes the territory.
  int n = SnapList(InvadersOf(t), snap);
  for (int i = 0; i < n; ++i) {
    tagArmy* a = snap[i].a;
    if (!snap[i].Alive()) continue;
    const int owner = a->owner;
    CheckDiscovery(t, owner, a->type);
    if (!worldGen && IsAirUnit(a) && !UnitSpying(a) && OutOfRange(a, t)) {
      Crash(a, t);
      continue;
    }
    if (owner != t->owner && !FriendlyGroundUnits(t, owner)) continue;
    MoveWithin(a, t, DefendersOf(t));
    if (owner != t->owner) {
      SetNewTerritoryOwner(t, owner);
      t->isMined = 0;
    }
  }

  // Defenders: planes out of range crash (covert ones too); planes without ground under them and
  // other seats' covert units go over to the invaders.
  n = SnapList(DefendersOf(t), snap);
  for (int i = 0; i < n; ++i) {
    tagArmy* a = snap[i].a;
    if (!snap[i].Alive()) continue;
    const int owner = a->owner;
    CheckDiscovery(t, owner, a->type);
    if (IsAirUnit(a)) {
      if (!worldGen && OutOfRange(a, t)) {
        Crash(a, t);
      } else if (!FriendlyGroundUnits(t, owner) && !(t->population > 0 && t->owner == owner)) {
        MoveWithin(a, t, InvadersOf(t));
      }
    } else if (UnitSpying(a) && owner != t->owner && !FriendlyGroundUnits(t, owner)) {
      MoveWithin(a, t, InvadersOf(t));
    }
  }

  RenewAllUnits();

  // The colonists look for the shrine on their own.
  if (t->population > 0) {
    CheckDiscovery(t, t->owner, IsSeaTerritory(*t) ? int{SUBMARINE} : int{COLONIZER});
  }
}

void FixOverstacking(tagTer* t) {
  if (!IsTerritoryRecord(t)) return;
  const int owner = t->owner;
  UnitSnap snap[ARMY_POOL_SIZE];

  // Ground invaders that are no ally's do not outlast the turn in an owned territory.
  if (IsSeat(owner)) {
    const int n = SnapList(InvadersOf(t), snap);
    for (int i = 0; i < n; ++i) {
      tagArmy* a = snap[i].a;
      if (snap[i].Alive() && !IsAirUnit(a) && !UnitSpying(a) && a->owner != owner &&
          !IsMilitaryAlly(a->owner, owner)) {
        DeleteUnit(a);
      }
    }
  }

  // Only the owner's units defend: an ally's and covert units join the invaders, others go.
  const int n = SnapList(DefendersOf(t), snap);
  for (int i = 0; i < n; ++i) {
    tagArmy* a = snap[i].a;
    if (!snap[i].Alive() || a->owner == owner) continue;
    if (!UnitSpying(a) && !IsMilitaryAlly(a->owner, owner)) {
      DeleteUnit(a);
    } else {
      MoveWithin(a, t, InvadersOf(t));
    }
  }

  const bool sea = IsSeaTerritory(*t);
  for (int c = 0; c < NUM_STACK_CATEGORIES; ++c) {
    TrimStack(t, DefendersOf(t), c, owner, false,
              sea ? seaStackingLimit[c] : landStackingLimit[c], false);
  }

  if (sea) {
    ForEachInList(DefendersOf(t), [](const tagArmy* a) {
      if (StyleOf(a) != GROUND) return;
      const tagArmy* ship = ResolveArmy(PACKED_GET(a->cargo, 0));
      KASSERT(ship != nullptr && ship->type == SHIP_TRANSPORT && FindArmyOnboard(ship, a));
    });
  }

  // Each seat's invaders are counted apart, by the land categories whatever the terrain.
  for (int p = 0; p < NUM_SEATS; ++p) {
    for (int c = 0; c < NUM_STACK_CATEGORIES; ++c) {
      TrimStack(t, InvadersOf(t), c, p, true, landStackingLimit[c], true);
    }
  }
}

int GetLevel(int experience) {
  if (experience < kVeteranExperience) return 0;
  return experience <= kEliteExperience ? 1 : 2;
}

int UsedUnitsByGlobalID(int* order) {
  // The last order handed out still holds when every unit in use is in it: units deleted since
  // only drop out. The turn reset asks once per territory, mostly with nothing created between.
  static int lastCount = 0;
  static int lastIndex[ARMY_POOL_SIZE];
  static uint16_t lastId[ARMY_POOL_SIZE];
  int used = 0;
  for (const tagArmy& a : armies) used += a.type != NO_UNIT ? 1 : 0;
  int n = 0;
  for (int i = 0; i < lastCount; ++i) {
    const tagArmy& a = armies[lastIndex[i]];
    if (a.type != NO_UNIT && a.globalID == lastId[i]) order[n++] = lastIndex[i];
  }
  // Nothing created or deleted since: the kept order is the answer as it stands.
  if (n == used && n == lastCount) return n;
  if (n != used) {
    n = 0;
    for (int i = 0; i < ARMY_POOL_SIZE; ++i) {
      if (armies[i].type != NO_UNIT) order[n++] = i;
    }
    std::sort(order, order + n, [](int a, int b) {
      const uint16_t ia = armies[a].globalID;
      const uint16_t ib = armies[b].globalID;
      return ia != ib ? ia < ib : a < b;
    });
  }
  lastCount = n;
  for (int i = 0; i < n; ++i) {
    lastIndex[i] = order[i];
    lastId[i] = armies[order[i]].globalID;
  }
  return n;
}
