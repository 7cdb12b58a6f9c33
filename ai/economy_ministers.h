// The economic, government, labour and technology ministers' turns: the jobs they spawn. Until
// they are built they spawn nothing.
#pragma once

void GetLaborMinisterJobs(int p);
void GetEconomicMinisterJobs(int p);
void GetTechMinisterJobs(int p);
void GetGovernmentMinisterJobs(int p);
