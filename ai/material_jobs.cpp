#include "ai/material_jobs.h"

#include "ai/job_queue.h"

void EmpireLaborToHousing(int p, TER_LINK* ring) {}

// Not built yet: a material job that cannot progress waits.
void ServiceGetMaterialJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceStockpileJob(int p, tagJob* job) { BlockJob(p, job); }
