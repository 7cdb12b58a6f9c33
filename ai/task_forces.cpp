#include "ai/task_forces.h"

// Until the task forces are built no unit can use one: nothing is found or created.

int CanReach(tagArmy* a, tagTer* t) { return 0; }

int CheckNeedTransport(tagArmy* a, tagTer* t) { return 0; }

TASK_FORCE* FindTransportTF(int pNum, tagTer* t) { return nullptr; }

TASK_FORCE* CreateTaskForce(int pNum, int rNum, int enemy, tagTer* dst, int goal, int priority) {
  return nullptr;
}

void AddToTaskForce(TASK_FORCE* tf, tagArmy* army) {}

void CleanUpTaskForces(int pNum) {}

void ProcessTaskForces(int pNum) {}
