#include "ai/task_forces.h"

// Until the task forces are built no unit can use one: nothing is found or created.

int CanReach(tagArmy* a, tagTer* t) { return 0; }

int CheckNeedTransport(tagArmy* a, tagTer* t) { return 0; }

TASK_FORCE* FindTransportTF(int pNum, tagTer* t) { return nullptr; }

TASK_FORCE* CreateTaskForce(int pNum, int rNum, int enemy, tagTer* dst, int goal, int priority) {
  return nullptr;
}

void AddToTaskForce(TASK_FORCE* tf, tagArmy* army) {}

void DisbandTaskForce(TASK_FORCE* tf) {}

tagArmy* GetTaskForceLeader(TASK_FORCE* tf) { return nullptr; }

int TaskForceStrength(TASK_FORCE* tf) { return 0; }

int TaskForceAtDestination(TASK_FORCE* tf) { return 0; }

void MoveTaskForce(TASK_FORCE* tf, int stopShort, int crossOcean) {}

void GiveTaskForceOrders(TASK_FORCE* tf, int mission) {}

TASK_FORCE* FindTFTarget(int pNum, int goal, tagTer* t) { return nullptr; }
