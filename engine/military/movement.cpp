#include "engine/military/movement.h"

#include <cstring>

#include "engine/economy/buildings.h"
#include "engine/game/pacts.h"
#include "engine/state/globals.h"
#include "engine/state/unit_types.h"
#include "presentation/presentation_services.h"

tagTer* searchStart = nullptr;
tagTer* dstT = nullptr;
int32_t bestCostToGoal = 10000;

namespace {

// Costs of a search run for no seat; indexed by territory number.
int16_t scratchCost[NUM_TERRITORY_RECORDS];

// Costs are stored in 16 bits; a larger budget could not be told apart from overflow.
constexpr int kMaxMoves = 30000;

bool IsSeat(int p) { return p >= 0 && p < NUM_SEATS; }

int TerritoryIndex(const tagTer* t) { return static_cast<int>(t - territory); }

int GetCost(const tagTer* t, int pNum) {
  if (!IsSeat(pNum)) return scratchCost[TerritoryIndex(t)];
  int16_t costs[NUM_SEATS];
  std::memcpy(costs, t->costToReach, sizeof costs);
  return costs[pNum];
}

void PutCost(tagTer* t, int pNum, int cost) {
  if (!IsSeat(pNum)) {
    scratchCost[TerritoryIndex(t)] = static_cast<int16_t>(cost);
    return;
  }
  int16_t costs[NUM_SEATS];
  std::memcpy(costs, t->costToReach, sizeof costs);
  costs[pNum] = static_cast<int16_t>(cost);
  std::memcpy(t->costToReach, costs, sizeof costs);
}

bool IsMilitaryAlly(int pNum, int owner) {
  return IsSeat(pNum) && IsSeat(owner) && owner != pNum &&
         HasPactType(pNum, owner, ALLIANCE_MILITARY) != 0;
}

// Owned by the searching seat (for no seat: unowned, as the owner byte compares) or an ally.
bool IsFriendly(int pNum, int owner) { return owner == pNum || IsMilitaryAlly(pNum, owner); }

bool IsSea(const tagTer* t) { return t->baseTerrain == 0; }

bool StepIsLegal(const tagTer* t, const tagTer* t1, int style, int pNum) {
  if (IsSea(t1)) {
    switch (style) {
      case FLOATS:
      case FLYS:
      case AMPHIB:
        break;
      case GROUND_BOARD_SHIP:
        // Boarding needs a transport with a free slot in an own sea territory. The unit rules
        // do not yet say whether one is there, so boarding is refused until they do.
        return false;
      default:
        return false;
    }
  } else if (style == FLOATS) {
    return false;
  }
  const int owner = t1->owner;
  if (IsSeat(pNum) && IsSeat(owner) && owner != pNum) {
    if (HasPactType(pNum, owner, ALLIANCE_NON_AGGRESSION)) return false;
    if (HasPactType(pNum, owner, ALLIANCE_MILITARY) && !HasPactType(pNum, owner, ALLIANCE_VICTORY) &&
        FindCompletedBuilding(t1, CLASS_CITY_CENTER, 0) >= 0) {
      return false;
    }
  }
  return true;
}

int StepCost(const tagTer* t, const tagTer* t1, int cost, int style, int pNum) {
  if (worldGen) return cost;
  int next = cost;
  const bool bothLand = !IsSea(t) && !IsSea(t1);
  if (style == FLYS) {
    next += 1;
  } else if (IsFriendly(pNum, t->owner) && IsFriendly(pNum, t1->owner) &&
             (style == FLOATS || style == AMPHIB || bothLand)) {
    next += 1;
  } else if (t->owner == pNum || t == searchStart || IsMilitaryAlly(pNum, t->owner)) {
    next += 2;
  } else if (IsNoOwner(t->owner)) {
    next += 5;
  } else {
    next += 1000;  // whoever enters foreign land stops there
  }
  if (t1->owner == pNum && (style == AMPHIB || style == GROUND) &&
      FindCompletedBuilding(t1, CLASS_DEPOT, 0) >= 0) {
    next = next > 0 ? next - 1 : 0;
  }
  return next;
}

void StartSearch(tagTer* s, tagTer* d, int moves, int moveStyle, int player, int flag) {
  UnFlagAllTerritories(flag);
  SetMoveCost(UNREACHED_COST, player);
  searchStart = s;
  dstT = d;
  bestCostToGoal = 10000;
  if (s == nullptr || moves == 0) return;
  if (moves > kMaxMoves) moves = kMaxMoves;
  RecursiveFlagNext(s, 0, moves, moveStyle, player, flag);
}

}  // namespace

void FlagReachableTerritories(tagTer* t, int moves, int moveStyle, int player, int flag) {
  StartSearch(t, nullptr, moves, moveStyle, player, flag);
}

void FindPathToDst(tagTer* s, tagTer* d, int moves, int moveStyle, int player, int flag) {
  StartSearch(s, d, moves, moveStyle, player, flag);
}

void SetMoveCost(int howMuch, int pNum) {
  int last = world.numTerritories;
  if (last > MAX_TERRITORY_NUMBER) last = MAX_TERRITORY_NUMBER;
  for (int t = 0; t <= last; ++t) PutCost(&territory[t], pNum, howMuch);
}

void RecursiveFlagNext(tagTer* t, int enterCost, int moves, int style, int pNum, int flag) {
  if (enterCost <= moves) {
    t->flags = t->flags | flag;
    PutCost(t, pNum, enterCost);
  }
  if (t == dstT) {
    if (enterCost < bestCostToGoal) bestCostToGoal = enterCost;
    return;
  }
  if (enterCost >= bestCostToGoal || enterCost >= moves) return;
  int16_t words[7];
  std::memcpy(words, t->connections, sizeof words);
  for (int w = 0; w < 7; ++w) {
    const auto bits = static_cast<uint16_t>(words[w]);
    if (bits == 0) continue;
    for (int b = 0; b < 16; ++b) {
      if (((bits >> b) & 1) == 0) continue;
      tagTer* t1 = &territory[w * 16 + b];
      if (t1->flags & TER_FLAG_NOT_REAL) continue;
      if (!StepIsLegal(t, t1, style, pNum)) continue;
      const int next = StepCost(t, t1, enterCost, style, pNum);
      if (next <= moves && next < bestCostToGoal && next < GetCost(t1, pNum)) {
        RecursiveFlagNext(t1, next, moves, style, pNum, flag);
      }
    }
  }
}

int ReachCost(const tagTer* t, int pNum) {
  if (t == nullptr || t < territory || t >= territory + NUM_TERRITORY_RECORDS) return UNREACHED_COST;
  return GetCost(t, pNum);
}
