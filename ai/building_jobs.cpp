#include "ai/building_jobs.h"

void MinistersClaimBuildings(int p) {}
