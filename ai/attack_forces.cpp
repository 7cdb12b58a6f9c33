#include "ai/attack_forces.h"

// Not built yet: the forces do nothing.
void AttackTerritory(TASK_FORCE*) {}
void SneakAttack(TASK_FORCE*) {}
void AirAttack(TASK_FORCE*) {}
tagTer* FindAttackPoint(TASK_FORCE*) { return nullptr; }
tagTer* AcquireTarget(TASK_FORCE*) { return nullptr; }
void SetAttackForceMission(TASK_FORCE*) {}
void AskForSoften(TASK_FORCE*) {}
void PummelSomeone(TASK_FORCE*) {}
int LaunchSites(int, TER_LINK*) { return 0; }
int IsNearTarget(TASK_FORCE*) { return 0; }
int IsNearSeaTarget(TASK_FORCE*) { return 0; }
