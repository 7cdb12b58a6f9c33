// Computer players' task forces: groups of units with one goal. Only the operations that the
// unit moves use are declared so far; until the task forces are built they find nothing.
#pragma once

struct tagArmy;
struct tagTer;
struct TASK_FORCE;

// Task-force goal that carries units across the sea.
inline constexpr int TRANSPORT_UNITS_TF = 9;

// 1 when a can get to t, by sea transport where needed.
int CanReach(tagArmy* a, tagTer* t);
// 1 when a needs a sea transport to get to t.
int CheckNeedTransport(tagArmy* a, tagTer* t);
// pNum's transport task force bound for t, or null.
TASK_FORCE* FindTransportTF(int pNum, tagTer* t);
// A new task force in pNum's row, or null when the row is full.
TASK_FORCE* CreateTaskForce(int pNum, int rNum, int enemy, tagTer* dst, int goal, int priority);
// Adds army to tf's lowest empty member slot (nothing when it is a member or tf is full).
void AddToTaskForce(TASK_FORCE* tf, tagArmy* army);
// Clears the members of pNum's task forces that are gone; at the start of its turn.
void CleanUpTaskForces(int pNum);
// Runs every task force of pNum.
void ProcessTaskForces(int pNum);
