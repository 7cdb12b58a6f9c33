#include "ai/settle_forces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "ai/ai_services.h"
#include "ai/building_jobs.h"
#include "ai/continents.h"
#include "ai/facilities.h"
#include "ai/special_forces.h"
#include "ai/task_forces.h"
#include "engine/economy/labour.h"
#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/military/missions.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"

namespace {

// What ScoreTerritory looks for, by reason: the building whose best site is valued, and the
// labour task that site is valued for (-1: none).
constexpr std::array<int, TOTAL_WHY_GOALS> bType = {HOUSING,   FARMBLDG1, FARMBLDG1,
                                                    MINEBLDG1, POWER1,    MINEBLDG1};
constexpr std::array<int, TOTAL_WHY_GOALS> rType = {-1,        GROW_FOOD,   MAKE_WOOD,
                                                    MINE_IRON, MAKE_ENERGY, MINE_ENDURIUM};

// A seat knows a territory well from this sight level on.
constexpr int KNOWN_WELL = 3;
// Route levels 0..2 reach a territory; 3 does not.
constexpr int UNREACHABLE = 3;
constexpr int64_t NO_CANDIDATE = -1000000;
constexpr int64_t FRIENDLY_BORDER_BONUS = 1000000;
constexpr int64_t NEAR_BONUS = 100000;

bool Populated(const tagTer& t) { return t.population > 0; }

bool KnowsWell(const tagTer& t, int pNum) { return PACKED_GET(t.whoSees, pNum) >= KNOWN_WELL; }

bool HasBuildingOfClass(const tagTer* t, int buildingClass) {
  return FindBuilding(t, buildingClass, 0) >= 0;
}

// 1 when pNum may settle or defend a territory of owner: nobody's, its own, or a military
// ally's.
bool OwnerWelcomes(int pNum, int owner) {
  return owner == -1 || owner == pNum ||
         (IsSeat(owner) && HasPactType(pNum, owner, ALLIANCE_MILITARY) != 0);
}

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

// Each real neighbour of t (territories 1..numTerritories in its connections), in number order.
template <typename Visit>
void ForEachNeighbour(const tagTer& t, Visit visit) {
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    if (IsConnected(t, n) && territory[n].numTiles != 0) visit(territory[n]);
  }
}

// Every member of tf leaves it; the slot keeps its goal and destination.
void EmptyTaskForce(TASK_FORCE* tf) {
  for (int i = 0; i < TASK_FORCE_MEMBERS; ++i) {
    tagArmy* a = GetTaskForceLeader(tf);
    if (a == nullptr) return;
    RemoveArmyFromTaskForce(a);
  }
}

// Whether one of the seat's armies could join tf now (the search the filling job makes, with the
// territories' marks left as they were).
bool EscortAtHand(TASK_FORCE* tf) {
  const TerritoryFlagsKept kept;
  return AllocateReinforcements(tf) != nullptr;
}

}  // namespace

int ScoreTerritory(tagTer* t, int method, int pNum) {
  if (!IsTerritoryRecord(t) || !IsSeat(pNum) || method < 0 || method >= TOTAL_WHY_GOALS) return 0;
  int64_t value = 0;
  if (KnowsWell(*t, pNum)) {
    int spot = -1;
    int siteValue = 0;
    FindBestTile(t, bType[method], rType[method], &spot, &siteValue);
    if (spot >= 0) value = siteValue;
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      const S_TILE tile = PACKED_GET(t->settlement, i);
      if (tile.bonus != 0) ++value;
      if (BuildingAt(t, i) != nullptr) ++value;
    }
    for (int m = 0; m < TOTAL_MATERIALS; ++m) value += PACKED_GET(t->materials, m);
  }
  if (HasBuildingOfClass(t, CLASS_SEA_PLATFORM)) value += 100;
  if (HasBuildingOfClass(t, CLASS_CITY_CENTER)) {
    value += gameVictoryType == MANIFEST_DESTINY ? 100 : 5;
  }
  if (PACKED_GET(t->shrinePresent, pNum) > 0) value += gameVictoryType == ALTAR_STRIFE ? 200 : 5;
  if (IsSeaTerritory(*t)) {
    ForEachNeighbour(*t, [&](const tagTer& n) {
      if (!IsSeaTerritory(n) && KnowsWell(n, pNum) && HasBuildingOfClass(&n, CLASS_PORT)) {
        value += 100;
      }
    });
  }
  value -= t->ai.eMaxTotalStr;
  return ClampToInt(value);
}

int FindFriendlyBorder(int pNum, tagTer* t) {
  if (!IsTerritoryRecord(t) || !IsSeat(pNum)) return 0;
  int found = 0;
  ForEachNeighbour(*t, [&](const tagTer& n) {
    if (!IsSeaTerritory(n) && n.owner == pNum && Populated(n)) found = 1;
  });
  return found;
}

tagTer* SearchWorldForResource(int pNum, int reason, int searchOcean) {
  if (!IsSeat(pNum)) return nullptr;
  tagTer* best = nullptr;
  int64_t bestScore = NO_CANDIDATE;
  const int last = LastTerritoryNumber();
  for (int n = 1; n <= last; ++n) {
    tagTer& t = territory[n];
    if (t.numTiles == 0 || t.baseTerrain == TERRAIN_WASTELAND) continue;
    if (searchOcean != 0 ? !(IsSeaTerritory(t) && t.isSeaShelf != 0) : IsSeaTerritory(t)) continue;
    if (!OwnerWelcomes(pNum, t.owner) || Populated(t)) continue;
    const int dist = t.ai.distToMe;
    if (dist >= UNREACHABLE) continue;
    int64_t score = ScoreTerritory(&t, reason, pNum);
    if (FindFriendlyBorder(pNum, &t) != 0) score += FRIENDLY_BORDER_BONUS;
    if (dist < 2) score += NEAR_BONUS;
    if (score > bestScore) {
      bestScore = score;
      best = &t;
    }
  }
  return best;
}

void ColonizeTerritory(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  const int owner = tf->owner;
  tagTer* dst = ResolveTerritory(tf->dst);
  if (dst == nullptr || Populated(*dst) || dst->ai.distToMe >= UNREACHABLE ||
      !IsSeat(owner) || !OwnerWelcomes(owner, dst->owner)) {
    DisbandTaskForce(tf);
    return;
  }
  const bool land = tf->goal == LAND_EXPAND_TF;
  if (FindUnitInTF(tf, land ? COLONIZER : SEA_COLONIZER) == nullptr) {
    // The filling job finds a new colonist for the force as it stands.
    EmptyTaskForce(tf);
    return;
  }
  tf->data[0] = ReinforceTaskForce(tf, dst);
  // A target other seats' armies can reach asks for an escort (any other seat's army counts,
  // even a neighbour's colonist at peace). The force waits for it only while the seat has an
  // army that could join; a young seat has none and may not build any for many turns, and its
  // colonist would sit at home the whole time.
  if (TaskForceSize(tf) < tf->data[0] && EscortAtHand(tf)) {
    TrainUnits(tf);
  } else {
    MoveTaskForce(tf, GO_TO_DST, CO_NOT);
  }
  if (TaskForceAtDestination(tf) != 0) {
    GiveTaskForceOrders(tf, land ? MISSION_BUILD_SETTLEMENT : MISSION_BUILD_PLATFORM);
    DisbandTaskForce(tf);
  }
}

void DefendTerritory(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  const int owner = tf->owner;
  tagTer* dst = ResolveTerritory(tf->dst);
  if (dst == nullptr || !IsSeat(owner)) {
    DisbandTaskForce(tf);
    return;
  }
  const int held = dst->owner;
  if (held != -1 && !(held != owner && IsSeat(held) &&
                      HasPactType(owner, held, ALLIANCE_MILITARY) != 0)) {
    if (held != owner) {
      DisbandTaskForce(tf);
      return;
    }
    if (Populated(*dst) && CalcDefFronts(dst, owner) == 0) {
      DisbandTaskForce(tf);
      return;
    }
  }
  tf->data[0] = std::max(ReinforceTaskForce(tf, dst), 2);
  // Each mission goes to the members it is legal for; a later one replaces an earlier one.
  GiveTaskForceOrders(tf, MISSION_PATROL);
  GiveTaskForceOrders(tf, MISSION_UNDERWATER_SEARCH);
  GiveTaskForceOrders(tf, MISSION_UNCLOAK);
  MoveTaskForce(tf, GO_TO_DST, CO_NOT);
}

void Explore(TASK_FORCE* tf) {
  const int last = LastTerritoryNumber();
  if (tf == nullptr || last == 0) return;
  tf->dst = TerRefFromNumber(1 + LocalRand() % last);
  MoveTaskForce(tf, GO_TO_DST, CO_NOT);
}

int TerritoryStrength(tagTer* t) {
  if (t == nullptr) return 0;
  return ClampToInt(int64_t{t->ai.eDefenseStr} + t->ai.eGroundStr);
}

int TerritoryBordersRegion(tagTer* t, int rNum) {
  if (t == nullptr || rNum < 0 || rNum >= MAX_REGIONS) return 0;
  if (static_cast<uint8_t>(t->ai.rNum) == rNum) return 1;
  const int n = TerRefNumber(TerRefOf(t));
  if (n == 0) return 0;
  const auto word = static_cast<uint16_t>(region[rNum].connections[n / 16]);
  return (word >> (n % 16)) & 1;
}

int ValidateEnemy(TASK_FORCE* tf) {
  if (tf == nullptr) return -1;
  const int owner = tf->owner;
  const int enemy = tf->enemy;
  if (owner < 0 || owner >= NUM_SEATS) return -1;
  const bool inUse = enemy >= 0 && enemy < NUM_SEATS && IsPlayedSeat(player[enemy].controller);
  if (inUse && ((atWarWith[owner] >> enemy) & 1) != 0) return enemy;
  const int chosen = QuorEnemy(owner);
  tf->enemy = static_cast<int16_t>(chosen);
  return chosen;
}
