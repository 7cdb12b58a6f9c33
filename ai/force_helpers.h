// Small checks shared by the attack and special-purpose task forces. Internal to those modules.
#pragma once
#include <cstdint>

#include "ai/task_forces.h"
#include "engine/military/reachability.h"
#include "engine/state/ai_records.h"
#include "engine/state/army_record.h"
#include "engine/state/globals.h"
#include "engine/state/none_values.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"

namespace force_detail {

inline bool InTransit(const tagArmy* a) { return (a->flags & ARMY_IN_TRANSIT) != 0; }

// tf's target while its enemy still holds it, else null. A force without an enemy seat has no
// target: an unowned territory must not pass for the enemy's.
inline tagTer* EnemyHeldDst(const TASK_FORCE* tf) {
  tagTer* t = ResolveTerritory(tf->dst);
  if (t == nullptr || !IsSeat(tf->enemy) || t->owner != tf->enemy) return nullptr;
  return t;
}

// A territory the force's units may gather in without attacking: unowned, its owner's own or a
// military ally's.
inline bool OpenTo(int owner, const tagTer& t) {
  return IsNoOwner(t.owner) || IsFriendlyOwner(owner, t.owner) != 0;
}

// The balance of strength the staging searches rank by.
inline int64_t Balance(int32_t own, int32_t enemy) { return int64_t{own} - enemy; }

// Start of the staging searches: any real score beats it.
inline constexpr int64_t kNoScore = -1000000;

// The neighbour of target (ascending territory number) where tf's units may gather, that the
// whole force reaches (across the sea where needed), with the strictly highest score(t); null
// when none.
template <typename Score>
tagTer* BestNeighbour(TASK_FORCE* tf, const tagTer& target, Score score) {
  tagTer* best = nullptr;
  int64_t bestScore = kNoScore;
  for (int n = 1; n <= LastTerritoryNumber(); ++n) {
    tagTer* t = &territory[n];
    if (!IsConnected(target, n) || !IsRealTerritory(*t) || !OpenTo(tf->owner, *t)) continue;
    if (TFCanReach(tf, t, 1) == 0) continue;
    const int64_t s = score(t);
    if (s > bestScore) {
      bestScore = s;
      best = t;
    }
  }
  return best;
}

}  // namespace force_detail
