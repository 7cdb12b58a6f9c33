// The defence and war ministers' turns: the jobs they spawn. Until they are built they spawn
// nothing.
#pragma once

void GetDefenseMinisterJobs(int p);
void GetWarMinisterJobs(int p);
