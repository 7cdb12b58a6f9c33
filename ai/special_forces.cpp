#include "ai/special_forces.h"

// Not built yet: the forces do nothing.
void SpecialForces(TASK_FORCE*) {}
void FindShrines(TASK_FORCE*) {}
void SeaBesiege(TASK_FORCE*) {}
void LayMines(TASK_FORCE*) {}
void TrainUnits(TASK_FORCE*) {}
tagTer* ShamanTarget(TASK_FORCE*) { return nullptr; }
tagTer* ShrineTarget(TASK_FORCE*, tagArmy*) { return nullptr; }
tagTer* FindLaunchSite(TASK_FORCE*) { return nullptr; }
tagTer* GetMineTarget(TASK_FORCE*) { return nullptr; }
tagTer* FindArmyTrainingSite(tagArmy*) { return nullptr; }
void LaunchMissiles(TASK_FORCE*) {}
int IsArmyObsolete(int, tagArmy*) { return 0; }
