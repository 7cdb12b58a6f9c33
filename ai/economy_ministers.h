// The economic, government, labour and technology ministers: their turns (which spawn nothing
// until they are built) and the helpers other departments call.
#pragma once

#include "engine/state/technology_list.h"

void GetLaborMinisterJobs(int p);
void GetEconomicMinisterJobs(int p);
void GetTechMinisterJobs(int p);
void GetGovernmentMinisterJobs(int p);

// The technology p should research now to get on toward tech, or 0 when there is none (tech
// out of range, p no seat, or no unknown prerequisite on the way is open to p). Beyond the level
// of Chaos Computers p is first sent to Chaos Computers, and beyond that of Cortex Scanner to
// Cortex Scanner, while p does not know them.
int GetFirstLegalTech(int p, TECHNOLOGY_LIST tech);
