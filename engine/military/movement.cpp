#include "engine/military/movement.h"

#include "engine/game/pacts.h"
#include "engine/military/missions.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"

namespace {

constexpr int kSearchAllMoves = 100;
constexpr int kMessagePicture = 9;

int ReachFlag(int pNum) { return 0x2000 << pNum; }

bool IsRealTerritoryRecord(const tagTer* t) {
  return IsTerritoryRecord(t) && IsRealTerritory(*t);
}

// A siege missile may not leave once its cruiser has moved this turn, nor a cruiser once its
// missile has left it.
bool SiegeRuleRefuses(const tagArmy* army) {
  const tagArmy* partner = LiveUnit(ResolveArmy(PACKED_GET(army->cargo, 0)));
  if (partner == nullptr) return false;
  if (army->type == SIEGE_MISSILE) return !(partner->startTerritory == partner->curTerritory);
  if (army->type == SIEGE_CRUISER) return !(partner->curTerritory == army->curTerritory);
  return false;
}

}  // namespace

int _MoveUnit(tagArmy* army, tagTer* dst, tagTer* homeT) {
  army = LiveUnit(army);
  if (army == nullptr || !IsRealTerritoryRecord(dst) || !IsUnitType(army->type) ||
      !IsSeat(army->owner)) {
    return 0;
  }
  if (homeT != nullptr && !IsRealTerritoryRecord(homeT)) return 0;
  tagTer* start = ResolveTerritory(army->startTerritory);
  ArmyList curList{};
  // A unit's list follows its territory's owner at the end of the turn only; after a change of
  // owner it may be in either.
  if (start == nullptr || !ListOfUnit(army, &curList)) return 0;

  const int owner = army->owner;
  const UNIT_STATS& stats = unitStats[army->type];
  const int style = stats.moveStyle == GROUND ? int{GROUND_BOARD_SHIP} : int{stats.moveStyle};
  const int movePts = stats.movePts;
  FindPathToDst(start, dst, movePts, style, owner, ReachFlag(owner));
  const int cost = ReachCost(dst, owner);
  if (movePts < cost) return 0;

  ArmyList dstList{};
  if (dst->owner == owner) {
    if (!RoomForUnit(dst, army->type)) return 0;
    dstList = DefendersOf(dst);
  } else {
    if (style == GROUND_BOARD_SHIP && IsSeaTerritory(*dst)) return 0;
    if (style == FLOATS && !IsSeaTerritory(*dst)) return 0;
    dstList = InvadersOf(dst);
  }

  if (SiegeRuleRefuses(army)) {
    // Every machine refuses; only the player who tried is told why.
    if (owner == localHumanPlayer && player[owner].controller < CONTROLLER_FIRST_COMPUTER) {
      UserMessage(SZ_ADVICE, SZ_ARMIES, MB_STYLE_OK_ONLY, nullptr, kMessagePicture);
    }
    return 0;
  }

  ReLinkArmy(army, dst, curList, dstList);
  if (army->mission == MISSION_REPAIR || (army->mission == MISSION_SUPPRESS && dst->owner != owner)) {
    army->mission = MISSION_NONE;
  }
  if (army->type == SHIP_TRANSPORT || army->type == SIEGE_CRUISER) {
    MoveShipCargo(army, dst, curList, dstList);
  }
  if (style == GROUND_BOARD_SHIP) {
    const tagArmy* carrier = ResolveArmy(PACKED_GET(army->cargo, 0));
    const bool aboard = carrier != nullptr && FindArmyOnboard(carrier, army);
    // Moved to the sea it stands in, it keeps its place aboard: the transport may head the list
    // before it, where a search for a transport from the unit on would not find it.
    const bool staysAboard = aboard && IsSeaTerritory(*dst) && IsArmyInList(carrier, dstList);
    if (!staysAboard) {
      // Off whatever carried it, and aboard a transport of the destination when that is sea.
      if (aboard) {
        Debark(army);
      } else {
        PACKED_SET(army->cargo, 0, NO_ARMY_REF);  // a link its carrier does not share
      }
      if (IsSeaTerritory(*dst)) Embark(army);
    }
  }
  army->movesLeft = static_cast<int8_t>(movePts - cost);
  army->homeTerritory = TerRefOf(homeT != nullptr ? homeT : dst);
  return 1;
}

int SearchPathBack(tagTer* s, tagTer* d, int who, int movePts, int forceMove, int type,
                   tagTer** pathTaken, int pathSize) {
  if (pathTaken == nullptr) pathSize = 0;
  if (!IsRealTerritoryRecord(s) || !IsSeat(who) || !IsUnitType(type)) {
    if (pathSize > 0) pathTaken[0] = nullptr;
    return -1;
  }
  const int flag = ReachFlag(who);
  UnFlagAllTerritories(flag);
  const bool reached = forceMove == 0 && ReachCost(s, who) <= movePts;
  const bool flies = unitStats[type].moveStyle == FLYS;
  const bool spies = CanSpyByType(who, type) != 0;
  const bool human = IsHumanController(player[who].controller);
  int appended = 0;
  bool sawD = false;
  tagTer* cur = s;
  tagTer* best = nullptr;
  for (bool first = true;; first = false) {
    cur->flags = cur->flags | flag;
    best = nullptr;
    int bestCost = ReachCost(cur, who);
    int bestWeight = 0;
    // Real neighbours in number order, read from the connection bits.
    ForEachNeighbour(cur, [&](tagTer* t1) {
      if (t1 == d) {
        if (reached) sawD = true;
        return;
      }
      if (t1 == s || (t1->flags & flag) != 0 || ReachCost(t1, who) >= ReachCost(cur, who)) return;
      const int c = ReachCost(t1, who);
      int weight = c == bestCost ? 1 : (c < bestCost ? 2 : 0);
      if (RoomForUnit(t1, type)) weight += 4;
      if (IsNoOwner(t1->owner) && (human || t1->ai.eTotalStr == 0)) weight += 8;
      if (IsFriendlyOwner(who, t1->owner)) weight += 16;
      if (!flies && !spies && weight < 8) weight = 0;
      if (weight > bestWeight) {
        best = t1;
        bestCost = c;
        bestWeight = weight;
        // The last entry is kept for the end of the list.
        if (appended < pathSize - 1) pathTaken[appended++] = t1;
      }
    });
    if (best == nullptr || (first && reached)) break;
    cur = best;
    if (ReachCost(best, who) <= movePts && RoomForUnit(best, type)) break;
  }
  if (reached) {
    tagTer* path[3] = {s, sawD ? d : best, nullptr};
    for (int i = 0; i < 3 && i < pathSize; ++i) pathTaken[i] = path[i];
    return static_cast<int>(s - territory);
  }
  if (best == nullptr) {
    if (pathSize > 0) pathTaken[0] = nullptr;
    return -1;
  }
  if (pathSize > 0) pathTaken[appended] = nullptr;
  return static_cast<int>(best - territory);
}

int FindClosestTerritory(int who, tagTer* from) {
  if (!IsSeat(who) || !IsRealTerritoryRecord(from)) return -1;
  FlagReachableTerritories(from, kSearchAllMoves, FLYS, who, ReachFlag(who));
  int closest = -1;
  int closestCost = UNREACHED_COST;
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    const tagTer& ter = territory[t];
    if (ter.owner != who || !IsRealTerritory(ter)) continue;
    const int c = ReachCost(&ter, who);
    if (c <= kSearchAllMoves && c < closestCost) {
      closest = t;
      closestCost = c;
    }
  }
  return closest;
}
