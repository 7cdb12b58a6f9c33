// Computer players' material jobs and the placing of their workers. Until they are built no
// worker is moved.
#pragma once

struct TER_LINK;

// Sends every worker of the ring's territories back to housing.
void EmpireLaborToHousing(int p, TER_LINK* ring);
