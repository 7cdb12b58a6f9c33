#include "ai/unit_jobs.h"

#include "ai/job_queue.h"

const int32_t queue2bldg[6] = {0, 0, 0, 0, 0, 0};

int GetQueueType(int) { return 0; }
void RequestArmies(int, tagJob*) {}
int GetBestUnit(int, int) { return 0; }
int GetNextArmyTech(int, int) { return 0; }
int BuildTransportTo(TASK_FORCE*) { return -1; }
tagTer* FindIncompleteUnit(int, tagTer*, int) { return nullptr; }
tagTer* FindBestUnitTerr(int, tagTer*, int) { return nullptr; }
tagTer* FindBestUnitBldgTerr(int, tagTer*, int) { return nullptr; }
int IncompleteUnitInQueue(tagTer*, int) { return 0; }
int CanBuildUnit(tagTer*, int) { return 0; }
int CanDeliverUnit(tagTer*, tagTer*, int, int) { return 1; }
int NeedBuildUnitsBldg(tagTer*, int) { return 0; }
int SumLaborNeeded(tagTer*, int) { return 0; }
tagTer* FindTrainingCenterForArmy(tagArmy*, tagTer*) { return nullptr; }
int CanAffordUnit(int, int) { return 0; }

// Not built yet: a unit job that cannot progress waits.
void ServiceTaskforceJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceCreateUnitJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceBuildUnitJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceMaintainUnitJob(int p, tagJob* job) { BlockJob(p, job); }
