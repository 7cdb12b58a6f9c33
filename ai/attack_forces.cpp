#include "ai/attack_forces.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/computer_player.h"
#include "ai/force_helpers.h"
#include "ai/special_forces.h"
#include "ai/task_forces.h"
#include "commands/world_commands.h"
#include "engine/game/pacts.h"
#include "engine/game/random.h"
#include "engine/game/victory.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/state/technology_list.h"
#include "engine/world/map.h"

using force_detail::Balance;
using force_detail::BestNeighbour;
using force_detail::EnemyHeldDst;

namespace {

// The spies that scout a target: a sea target needs submarines.
int SpyGoalFor(const tagTer& target) { return IsSeaTerritory(target) ? SEA_SPY_TF : LAND_SPY_TF; }


// How attractive t is as a missile target to a force of count missiles; draws from the local
// generator for a populated territory.
int64_t StrikeScore(const tagTer& t, int owner, int count) {
  int64_t score = 0;
  if (t.population > 0) {
    const int roll = LocalRand() % 10 + 1;
    score = int64_t{roll} * count - t.population / 100;
  }
  if (AtWar(owner, t.owner)) score += 50;
  if (gameVictoryType == MANIFEST_DESTINY) score += 10 * int64_t{cities[t.owner]};
  if (gameVictoryType == ALTAR_STRIFE) score += 10 * int64_t{shrines[t.owner]};
  for (int k = 0; k < NUM_BUILDING_CLASSES; ++k) {
    const int64_t n = PACKED_GET(t.ai.nBuildings, k);
    if (k == CLASS_CITY_CENTER) {
      score += 50 * n;
    } else if (k == CLASS_FORT) {
      score -= 5 * n * n;
    } else {
      score += 15 * n;
    }
  }
  return score;
}

// Every member that passes the filter can get to tf's destination this turn.
template <typename Filter>
int MembersNear(TASK_FORCE* tf, Filter counts) {
  if (tf == nullptr) return 0;
  tagTer* dst = ResolveTerritory(tf->dst);
  if (dst == nullptr) return 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = TaskForceMember(tf, m);
    if (a != nullptr && counts(a) && CanReach(a, dst) == 0) return 0;
  }
  return 1;
}

}  // namespace

// --- behaviours --------------------------------------------------------------------------------

void AttackTerritory(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  tagTer* target = EnemyHeldDst(tf);
  if (target == nullptr) {
    DisbandTaskForce(tf);
    return;
  }
  const int owner = tf->owner;
  const int spyGoal = SpyGoalFor(*target);
  if (FindTFTarget(owner, spyGoal, target) == nullptr) {
    // The spies may take this force's own slot when it is the least important; then it is gone.
    if (CreateTaskForce(owner, -1, tf->enemy, target, spyGoal, tf->priority) == tf) return;
  }
  tf->data[0] = TASK_FORCE_MEMBERS;
  if (TaskForceSize(tf) < ReinforceTaskForce(tf, target)) {
    TrainUnits(tf);
    return;
  }
  tagTer* point = FindAttackPoint(tf);
  if (point == nullptr) {
    DisbandTaskForce(tf);
    return;
  }
  tf->dst = TerRefOf(point);
  if (TaskForceAtDestination(tf) != 0) {
    GiveTaskForceOrders(tf, MISSION_NONE);
    // The combat settings are for the target: its mines are the ones the storm runs into.
    tf->dst = TerRefOf(target);
    SetAttackForceMission(tf);
    MoveTaskForce(tf, GO_TO_DST, CO_ATTACK);
  } else {
    MoveTaskForce(tf, GO_TO_DST, CO_NOT);
    tf->dst = TerRefOf(target);
  }
}

void SneakAttack(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  GiveTaskForceOrders(tf, MISSION_SPY);
  GiveTaskForceOrders(tf, MISSION_SILENT_RUNNING);
  tf->dst = TerRefOf(AcquireTarget(tf));
  tagTer* target = EnemyHeldDst(tf);
  if (target == nullptr) {
    DisbandTaskForce(tf);
    return;
  }
  MoveTaskForce(tf, GO_TO_DST, CO_NOT);
  tf->data[0] = std::max(ReinforceTaskForce(tf, target), 2);
  if (TaskForceSize(tf) >= tf->data[0] && TaskForceAtDestination(tf) != 0) {
    GiveTaskForceOrders(tf, MISSION_NONE);
    SetAttackForceMission(tf);
  }
}

void AirAttack(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  if (EnemyHeldDst(tf) == nullptr) {
    DisbandTaskForce(tf);
    return;
  }
  tf->data[0] = 4;
  if (TaskForceSize(tf) >= 4) MoveTaskForce(tf, GO_TO_DST, CO_ATTACK);
}

// --- target searches ---------------------------------------------------------------------------

tagTer* FindAttackPoint(TASK_FORCE* tf) {
  if (tf == nullptr) return nullptr;
  const tagTer* target = ResolveTerritory(tf->dst);
  if (target == nullptr) return nullptr;
  return BestNeighbour(tf, *target, [tf](tagTer* t) {
    int64_t score = Balance(t->ai.fTotalStr, t->ai.eMaxTotalStr);
    // Ground that needs no crossing of the ocean is worth far more than any balance.
    if (TFCanReach(tf, t, 0) != 0) score += 100000;
    return score;
  });
}

tagTer* AcquireTarget(TASK_FORCE* tf) {
  if (tf == nullptr || !IsSeat(tf->enemy)) return nullptr;
  if (tf->goal != LAND_HUNT_TF && tf->goal != SEA_HUNT_TF) return nullptr;
  const bool wantSea = tf->goal == SEA_HUNT_TF;
  tagTer* best = nullptr;
  int64_t lowest = 1000000;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || t->owner != tf->enemy || IsSeaTerritory(*t) != wantSea) continue;
    if (t->population != 0 || TFCanReach(tf, t, 0) == 0) continue;
    if (t->ai.eTotalStr < lowest) {
      lowest = t->ai.eTotalStr;
      best = t;
    }
  }
  return best;
}

// --- combat settings ---------------------------------------------------------------------------

void SetAttackForceMission(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  const int race = SeatRace(tf->owner);
  const tagTer* dst = ResolveTerritory(tf->dst);
  const bool mined = dst != nullptr && dst->isMined != 0;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = TaskForceMember(tf, m);
    if (a == nullptr) continue;
    // A unit on its way to another race keeps what it was told.
    if (a->mission >= MISSION_TRANSFER_FIRST && a->mission <= MISSION_TRANSFER_LAST) continue;
    a->retreat = 100;
    int orders = ORDERS_ATTACK_UNITS;
    if (mined && IsLegalOrders(a, ORDERS_AVOID_MINES, race) != 0) {
      orders = ORDERS_AVOID_MINES;
    } else if (IsLegalOrders(a, ORDERS_JUGGERNAUT, race) != 0) {
      orders = ORDERS_JUGGERNAUT;
    } else if (m >= 4 && IsLegalOrders(a, ORDERS_BERSERK, race) != 0) {
      // The first four slots hold the force's core; they never fight to the last.
      orders = ORDERS_BERSERK;
    }
    a->orders = static_cast<int8_t>(orders);
    if (UnitSpying(a) != 0) a->mission = MISSION_NONE;
    SendArmyStats(a, 0);
  }
}

// --- provided for the war minister ---------------------------------------------------------------

void AskForSoften(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  tagTer* target = EnemyHeldDst(tf);
  if (target == nullptr) return;
  // Copied first: a new force may take this one's slot.
  const int owner = tf->owner;
  const int enemy = tf->enemy;
  const int priority = tf->priority;
  for (const int goal : {SEA_BESIEGE_TF, AIR_ATTACK_TF}) {
    if (FindTFTarget(owner, goal, target) == nullptr) {
      CreateTaskForce(owner, 0, enemy, target, goal, priority);
    }
  }
}

void PummelSomeone(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  const int owner = tf->owner;
  int count = 0;
  tagArmy* last = nullptr;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    if (tagArmy* a = TaskForceMember(tf, m)) {
      ++count;
      last = a;
    }
  }
  const int r = (LocalRand() & 3) + 4;
  const bool search =
      last != nullptr && IsSeat(owner) &&
      (r <= count || (count >= 4 && (tf->data[1] >= 5 || LaunchSites(owner, tLoop) == 1)));
  tagTer* best = nullptr;
  if (search) {
    // The search flags and the reach tests mark the territories; both are put back afterwards.
    std::array<int32_t, NUM_TERRITORY_RECORDS> savedFlags{};
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) savedFlags[n] = territory[n].flags;
    constexpr int kInRange = 0x8000000;
    int range = unitStats[MISSILEUNIT1].movePts;
    if (SeatKnowsTech(owner, NEUTRIONIC_FUEL) != 0) ++range;
    FlagReachableTerritories(ResolveTerritory(last->startTerritory), range, FLYS, owner, kInRange);
    std::array<bool, NUM_TERRITORY_RECORDS> inRange{};
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) inRange[n] = (territory[n].flags & kInRange) != 0;
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) territory[n].flags = savedFlags[n];

    const TerRef home = tf->dst;
    int64_t bestScore = 0;
    for (int n = 1; n <= LastTerritoryNumber(); ++n) {
      tagTer* t = &territory[n];
      if (!IsRealTerritory(*t) || !inRange[n] || PackedGet<int8_t>(t->whoSees, owner) < 1) continue;
      if (!IsSeat(t->owner) || t->owner == owner) continue;
      if (HasPactType(owner, t->owner, ALLIANCE_VICTORY) != 0) continue;
      const int64_t score = StrikeScore(*t, owner, count);
      if (score < bestScore) continue;
      tf->dst = TerRefOf(t);
      if (IsNearTarget(tf) != 0) {
        bestScore = score;
        best = t;
      }
      tf->dst = home;
    }
    for (int n = 0; n < NUM_TERRITORY_RECORDS; ++n) territory[n].flags = savedFlags[n];
  }
  tf->data[1] += 1;
  if (best != nullptr) {
    tf->dst = TerRefOf(best);
    // The strike force is missiles: they are the members that must fly.
    MoveTaskForce(tf, GO_TO_DST, CO_ATTACK);
    tf->data[1] = 0;
    tf->data[2] = 1;
  } else {
    tf->data[2] = 0;
  }
}

int LaunchSites(int pNum, TER_LINK* ring) {
  if (ring == nullptr || !IsSeat(pNum)) return 0;
  std::array<tagTer*, TER_LINK_NODES> listed{};
  const int n = RingTerritories(ring, tLoopLength, listed.data(), TER_LINK_NODES);
  int sites = 0;
  for (int i = 0; i < n; ++i) {
    const tagTer* t = listed[i];
    if (t != nullptr && t->owner == pNum && FindBuilding(t, CLASS_MISSILE, 0) >= 0) ++sites;
  }
  return sites;
}

int IsNearTarget(TASK_FORCE* tf) {
  return MembersNear(tf, [](const tagArmy* a) { return StyleOf(a) != FLOATS; });
}

int IsNearSeaTarget(TASK_FORCE* tf) {
  return MembersNear(tf, [](const tagArmy*) { return true; });
}
