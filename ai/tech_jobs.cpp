#include "ai/tech_jobs.h"

#include "ai/job_queue.h"

// Not built yet: a job that cannot progress waits.
void ServiceLearnTechJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceMaintainMoraleJob(int p, tagJob* job) { BlockJob(p, job); }
void ServicePopulationJob(int p, tagJob* job) { BlockJob(p, job); }
void ServiceHealPlagueJob(int p, tagJob* job) { BlockJob(p, job); }

int FinishTechNextTurn(int) { return 0; }
