#include "ai/task_forces.h"

#include "ai/ai_services.h"
#include "engine/military/reachability.h"
#include "engine/military/unit_rule_helpers.h"
#include "engine/military/unit_tables.h"
#include "engine/state/game_limits.h"
#include "engine/state/globals.h"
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

// Until the task forces are built no unit can use one: nothing is found or created.

int CheckNeedTransport(tagArmy* a, tagTer* t) { return 0; }

TASK_FORCE* FindTransportTF(int pNum, tagTer* t) { return nullptr; }

TASK_FORCE* CreateTaskForce(int pNum, int rNum, int enemy, tagTer* dst, int goal, int priority) {
  return nullptr;
}

void AddToTaskForce(TASK_FORCE* tf, tagArmy* army) {}

void CleanUpTaskForces(int pNum) {}

void ProcessTaskForces(int pNum) {}

void DisbandTaskForce(TASK_FORCE* tf) {}

tagArmy* GetTaskForceLeader(TASK_FORCE* tf) { return nullptr; }

int TaskForceStrength(TASK_FORCE* tf) { return 0; }

int TaskForceAtDestination(TASK_FORCE* tf) { return 0; }

void MoveTaskForce(TASK_FORCE* tf, int stopShort, int crossOcean) {}

void GiveTaskForceOrders(TASK_FORCE* tf, int mission) {}

TASK_FORCE* FindTFTarget(int pNum, int goal, tagTer* t) {
  if (pNum < 0 || pNum >= NUM_SEATS || t == nullptr) return nullptr;
  const TerRef dst = TerRefOf(t);
  for (TASK_FORCE& tf : taskForce[pNum]) {
    if (tf.goal == goal && tf.dst == dst) return &tf;
  }
  return nullptr;
}
