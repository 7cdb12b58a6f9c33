#include "ai/building_jobs.h"

#include "ai/job_queue.h"

void MinistersClaimBuildings(int p) {}

// Not built yet: a building job that cannot progress waits.
void ServiceCreateBldgJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceBuildBldgJob(int p, tagJob* job) { BlockJob(p, job); }
