/*
 * Runs the turns of task forces that perform shaman dances, seek shrines, besiege from the sea,
 * lay mines or train. A behaviour usually picks a territory through one of the searches below,
 * stores it in tf->dst and then calls MoveTaskForce, which works from that field; with no target
 * left, the force is disbanded. The searches scan the territories by number or weigh a target's
 * neighbours, and return null when nothing qualifies. Training works per member instead, and also
 * occupies a siege force that is still too small to sail.
 */
#include "ai/special_forces.h"

#include <algorithm>
#include <cstdint>

#include "ai/ai_services.h"
#include "ai/army_moves.h"
#include "ai/force_helpers.h"
#include "ai/sea_transport.h"
#include "ai/settle_forces.h"
#include "ai/task_forces.h"
#include "ai/unit_jobs.h"
#include "commands/world_commands.h"
#include "engine/military/missions.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/state/building_types.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

using force_detail::Balance;
using force_detail::BestNeighbour;
using force_detail::EnemyHeldDst;
using force_detail::InTransit;
using force_detail::kNoScore;
using force_detail::OpenTo;

namespace {

// Training ends here: more experience teaches nothing.
constexpr int kFullyTrained = 399;

int ShrineStatus(const tagTer& t, int owner) { return PACKED_GET(t.shrinePresent, owner); }

int TilesWithoutBonus(const tagTer& t) {
  int n = 0;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    const int8_t bonus = t.settlement[i].bonus;
    if (bonus == 0) ++n;
  }
  return n;
}

}  // namespace

// --- behaviours --------------------------------------------------------------------------------

void SpecialForces(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  // Given before the target is chosen, so the order concerns where the members stand now, not the
  // territory picked below.
  GiveTaskForceOrders(tf, MISSION_SHAMAN_DANCE);
  tagTer* dst = ShamanTarget(tf);
  tf->dst = TerRefOf(dst);
  if (dst != nullptr && dst->owner == tf->owner) {
    MoveTaskForce(tf, GO_TO_DST, CO_NOT);
  } else {
    DisbandTaskForce(tf);
  }
}

void FindShrines(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  GiveTaskForceOrders(tf, MISSION_SPY);
  GiveTaskForceOrders(tf, MISSION_SILENT_RUNNING);
  tagArmy* leader = GetTaskForceLeader(tf);
  // A force without a leader keeps its slot, goal and destination instead of being disbanded.
  if (leader == nullptr) return;
  // Searched afresh each turn, so once a territory's status is no longer -1 the force turns to the
  // next cheapest one.
  tagTer* dst = ShrineTarget(tf, leader);
  tf->dst = TerRefOf(dst);
  if (dst != nullptr && IsSeat(tf->owner) && ShrineStatus(*dst, tf->owner) == -1) {
    MoveTaskForce(tf, GO_TO_DST, CO_NOT);
  } else {
    DisbandTaskForce(tf);
  }
}

void SeaBesiege(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  tagTer* target = EnemyHeldDst(tf);
  if (target == nullptr) {
    DisbandTaskForce(tf);
    return;
  }
  if (FindUnitInTF(tf, SIEGE_CRUISER) == nullptr) {
    // The force waits for its cruiser with its slot and goal; the others serve elsewhere.
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      tagArmy* a = TaskForceMember(tf, m);
      if (a != nullptr && !InTransit(a)) RemoveArmyFromTaskForce(a);
    }
    return;
  }
  tagTer* site = FindLaunchSite(tf);
  if (site == nullptr) {
    DisbandTaskForce(tf);
    return;
  }
  // At least two members are required: an answer of 0 or 1 becomes 2, while 5 stays 5 and a force
  // of three goes on training.
  tf->data[0] = std::max(ReinforceTaskForce(tf, site), 2);
  if (TaskForceSize(tf) < tf->data[0]) {
    TrainUnits(tf);
    return;
  }
  // tf->dst is lent to the launch site for the move and the arrival test. The real target must be
  // back before LaunchMissiles, which reads it through EnemyHeldDst, and before next turn, which
  // would otherwise take the site for the target.
  tf->dst = TerRefOf(site);
  MoveTaskForce(tf, GO_TO_DST, CO_NOT);
  const bool atSite = TaskForceAtDestination(tf) != 0;
  tf->dst = TerRefOf(target);
  if (atSite) LaunchMissiles(tf);
}

void LayMines(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  // Chosen once and then kept across turns, unlike the shaman and shrine targets.
  if (tf->dst.IsNull()) tf->dst = TerRefOf(GetMineTarget(tf));
  if (tf->dst.IsNull()) {
    DisbandTaskForce(tf);
    return;
  }
  // Tested before moving, so a force that arrives through this turn's move gets its mining order
  // next turn at the earliest.
  if (TaskForceAtDestination(tf) != 0) {
    GiveTaskForceOrders(tf, MISSION_MINE_TERRITORY);
    DisbandTaskForce(tf);
  } else {
    MoveTaskForce(tf, GO_TO_DST, CO_NOT);
  }
}

void TrainUnits(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = TaskForceMember(tf, m);
    if (a == nullptr || InTransit(a)) continue;
    if (tf->goal == RESERVE_TF && IsArmyObsolete(tf->owner, a) != 0) {
      RemoveArmyFromTaskForce(a);
      SendDisbandUnit(a);
      continue;
    }
    if (a->unitClass == UC_MISSILE) continue;
    // Experience 398 still looks for a training site; 399 goes straight to the safe territory
    // below.
    if (a->experience < kFullyTrained) {
      if (tagTer* site = FindArmyTrainingSite(a)) {
        StageTo(a, site, 0);
        if (CanTrain(a) != 0) {
          a->mission = MISSION_TRAIN;
          SendArmyStats(a, 0);
        }
        // A member with a site stays committed to it even when CanTrain refuses this turn; only
        // those without a site seek safety.
        continue;
      }
    }
    if (tagTer* safe = FindSafeTerritory(a)) StageTo(a, safe, 0);
  }
}

// --- target searches ---------------------------------------------------------------------------

tagTer* ShamanTarget(TASK_FORCE* tf) {
  if (tf == nullptr || !IsSeat(tf->owner)) return nullptr;
  tagTer* best = nullptr;
  int64_t bestScore = 0;
  // The owner's territories in ascending number, the order of its ring.
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* t = &territory[n];
    if (t->owner != tf->owner || !IsRealTerritory(*t)) continue;
    if (t->population <= 0 || TFCanReach(tf, t, 1) == 0) continue;
    int64_t score = TilesWithoutBonus(*t);
    // The bonus outranks any tile count: 2 plain tiles reachable with argument 0 score 1000002 and
    // beat 7 tiles reachable only with argument 1. A count of 0 gets no bonus and never beats the
    // starting 0, so such a territory is not chosen.
    if (score > 0 && TFCanReach(tf, t, 0) != 0) score += 1000000;
    if (score > bestScore) {
      bestScore = score;
      best = t;
    }
  }
  return best;
}

tagTer* ShrineTarget(TASK_FORCE* tf, tagArmy* a) {
  if (tf == nullptr || a == nullptr || !IsSeat(tf->owner)) return nullptr;
  tagTer* start = ResolveTerritory(a->startTerritory);
  tagTer* best = nullptr;
  int lowest = 1000000;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || ShrineStatus(*t, tf->owner) != -1) continue;
    if (TFCanReach(tf, t, 1) == 0) continue;
    // CostToReach gives 1000 when out of reach, still below the starting 1000000. A territory that
    // passed TFCanReach can therefore win at 1000 if nothing cheaper exists, the lowest number
    // first.
    const int cost = CostToReach(start, t, tf->owner, StyleOf(a));
    if (cost < lowest) {
      lowest = cost;
      best = t;
    }
  }
  return best;
}

tagTer* FindLaunchSite(TASK_FORCE* tf) {
  if (tf == nullptr) return nullptr;
  const tagTer* target = EnemyHeldDst(tf);
  if (target == nullptr) return nullptr;
  // Weighs the strengths in the neighbouring territory itself, not those in the target.
  return BestNeighbour(tf, *target,
                       [](tagTer* t) { return Balance(t->ai.fDefenseStr, t->ai.eMaxTotalStr); });
}

tagTer* GetMineTarget(TASK_FORCE* tf) {
  if (tf == nullptr || !IsSeat(tf->owner)) return nullptr;
  const tagArmy* leader = GetTaskForceLeader(tf);
  if (leader == nullptr) return nullptr;
  bool wantSea = false;
  // The leader's type decides the ground: a transport mines sea, a colonizer land, and any other
  // leader yields null, which makes LayMines disband the force.
  if (leader->type == SHIP_TRANSPORT) {
    wantSea = true;
  } else if (leader->type != COLONIZER) {
    return nullptr;
  }
  tagTer* best = nullptr;
  int bestScore = 0;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* t = &territory[n];
    if (t->owner != tf->owner || !IsRealTerritory(*t) || t->isMined != 0) continue;
    if (IsSeaTerritory(*t) != wantSea) continue;
    const int score = ScoreTerritory(t, NEED_SPACE, tf->owner);
    // Equal scores pass, so among ties the highest number wins, and a score of 0 is still
    // accepted. Negative scores are refused: a worth of 3 against an enemy strength of 10 gives
    // -7.
    if (score < bestScore) continue;
    // Mines among the people only where a culture building keeps them content.
    if (t->population > 0 && FindCompletedBuilding(t, CLASS_CULTURE, 0) < 0) continue;
    // Raised only after the culture test, so a refused populated territory does not shut out
    // lower-scoring ones.
    bestScore = score;
    best = t;
  }
  return best;
}

tagTer* FindArmyTrainingSite(tagArmy* a) {
  if (a == nullptr || !IsSeat(a->owner)) return nullptr;
  tagTer* best = nullptr;
  int64_t bestScore = kNoScore;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* t = &territory[n];
    if (!IsRealTerritory(*t) || !OpenTo(a->owner, *t)) continue;
    if (FindTrainingCenterForArmy(a, t) == nullptr || ArmyCanReach(a, t, 1) == 0) continue;
    const int64_t score = Balance(t->ai.fTotalStr, t->ai.eMaxTotalStr);
    if (score > bestScore) {
      bestScore = score;
      best = t;
    }
  }
  return best;
}

// --- acts and tests ----------------------------------------------------------------------------

void LaunchMissiles(TASK_FORCE* tf) {
  if (tf == nullptr) return;
  for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
    tagArmy* a = TaskForceMember(tf, m);
    if (a == nullptr || a->type != SIEGE_CRUISER) continue;
    // Only cargo slot 0 is looked at, so a cruiser sends at most one missile per call.
    tagArmy* missile = ResolveArmy(PACKED_GET(a->cargo, 0));
    if (missile == nullptr || missile == a || missile->type == NO_UNIT) continue;
    // An earlier missile may have changed the target's hands.
    tagTer* target = EnemyHeldDst(tf);
    if (target == nullptr) return;
    StageTo(missile, target, 0);
  }
}

int IsArmyObsolete(int pNum, tagArmy* a) {
  if (a == nullptr || !IsSeat(pNum)) return 0;
  // Unit types are compared by number: an army already of the best type, or a higher one, is not
  // obsolete.
  if (GetBestUnit(pNum, a->unitClass) <= a->type) return 0;
  const int rating = ArmyRating(a);
  bool stronger = false;
  for (int slot = 1; slot < TASK_FORCES_PER_SEAT; ++slot) {
    TASK_FORCE* tf = &taskForce[pNum][slot];
    if (tf->goal == NO_TF_GOAL || tf->goal == RESERVE_TF) continue;
    for (int m = 0; m < TASK_FORCE_MEMBERS; ++m) {
      const tagArmy* other = TaskForceMember(tf, m);
      if (other == nullptr || other == a || other->unitClass != a->unitClass) continue;
      // One peer that is no stronger settles it. With a rating of 20, peers of 25 and 30 make the
      // army obsolete, but a further peer of 20 keeps it.
      if (ArmyRating(other) <= rating) return 0;
      stronger = true;
    }
  }
  // Without a single peer of its class in the other active forces the answer is 0, so TrainUnits
  // does not disband the last of a kind.
  return stronger ? 1 : 0;
}
