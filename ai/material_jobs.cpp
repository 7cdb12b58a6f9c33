#include "ai/material_jobs.h"

void EmpireLaborToHousing(int p, TER_LINK* ring) {}
