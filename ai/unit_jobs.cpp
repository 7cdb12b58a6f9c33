#include "ai/unit_jobs.h"

#include "ai/job_queue.h"

// Not built yet: a unit job that cannot progress waits.
void ServiceTaskforceJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceCreateUnitJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceBuildUnitJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceMaintainUnitJob(int p, tagJob* job) { BlockJob(p, job); }
