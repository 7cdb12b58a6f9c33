// Computer players' attack task forces: storming an enemy territory, hunting in its unsettled
// land, missile strikes, and the combat settings their members fight with.
#pragma once

struct tagArmy;
struct tagTer;
struct TASK_FORCE;
struct TER_LINK;

// --- behaviours (one turn of a force) ----------------------------------------------------------
// Land, sea and amphibious attack: spies first, train up to strength, march to an attack point
// next to the target, then storm it. Disbands once the target is no longer the enemy's.
void AttackTerritory(TASK_FORCE* tf);
// Land and sea hunting: spies sneak into the enemy's weakest unsettled territory and fight there.
void SneakAttack(TASK_FORCE* tf);
// Missile strike: waits for four missiles, then they fly at the target every turn.
void AirAttack(TASK_FORCE* tf);

// --- target searches ---------------------------------------------------------------------------
// The neighbour of tf's target from which the whole force can strike best, or null.
tagTer* FindAttackPoint(TASK_FORCE* tf);
// The enemy's unsettled territory of tf's kind (land or sea) with the least enemy strength that
// the force reaches without crossing the ocean, or null.
tagTer* AcquireTarget(TASK_FORCE* tf);

// --- combat settings ---------------------------------------------------------------------------
// Retreat, combat orders and mission of every member for the assault, sent to all machines.
void SetAttackForceMission(TASK_FORCE* tf);

// --- provided for the war minister; not called by the game itself ------------------------------
// Asks for a sea siege and a missile strike against tf's target unless such forces exist.
void AskForSoften(TASK_FORCE* tf);
// Picks a missile target within range of the force and sends it there.
void PummelSomeone(TASK_FORCE* tf);
// The territories of pNum's ring (walked by its length) holding a missile base.
int LaunchSites(int pNum, TER_LINK* ring);
// 1 when every member that does not float can get to tf's destination this turn.
int IsNearTarget(TASK_FORCE* tf);
// 1 when every member can get to tf's destination this turn.
int IsNearSeaTarget(TASK_FORCE* tf);
