#include "ai/economy_ministers.h"

void GetLaborMinisterJobs(int p) {}

void GetEconomicMinisterJobs(int p) {}

void GetTechMinisterJobs(int p) {}

void GetGovernmentMinisterJobs(int p) {}
