// Computer players' special-purpose task forces (shamans, shrine seekers, sea sieges, mine
// layers) and the training every force does while it waits for its full strength.
#pragma once

struct tagArmy;
struct tagTer;
struct TASK_FORCE;

// --- behaviours (one turn of a force) ----------------------------------------------------------
// Shamans dance in the player's populated territory with the most tiles still without a bonus.
void SpecialForces(TASK_FORCE* tf);
// Spies explore the nearest territory whose shrine status the owner does not know.
void FindShrines(TASK_FORCE* tf);
// Siege cruisers sail to a launch site next to the target and fire their missiles at it.
void SeaBesiege(TASK_FORCE* tf);
// A colonizer or transport ship mines one of the owner's territories, then the force ends.
void LayMines(TASK_FORCE* tf);
// Members train at a training centre or wait in the safest own territory; the reserve disbands
// its obsolete units.
void TrainUnits(TASK_FORCE* tf);

// --- target searches ---------------------------------------------------------------------------
// The owner's populated territory, reachable by the force, with the most tiles without a bonus;
// null when none.
tagTer* ShamanTarget(TASK_FORCE* tf);
// The cheapest territory for a to reach whose shrine status tf's owner does not know, or null.
tagTer* ShrineTarget(TASK_FORCE* tf, tagArmy* a);
// The neighbour of tf's target from which the siege can fire most safely, or null.
tagTer* FindLaunchSite(TASK_FORCE* tf);
// The owner's unmined territory (land or sea by the leader) that most needs mines, or null.
tagTer* GetMineTarget(TASK_FORCE* tf);
// The safest territory where a can train and that a can reach, or null.
tagTer* FindArmyTrainingSite(tagArmy* a);

// --- acts and tests ----------------------------------------------------------------------------
// Every siege cruiser of tf sends its missile at tf's destination while the enemy holds it.
void LaunchMissiles(TASK_FORCE* tf);
// 1 when a reserve unit of pNum should be disbanded: a better type of its class can be built and
// a same-class member of pNum's other forces outranks it while none is weaker or equal.
int IsArmyObsolete(int pNum, tagArmy* a);
