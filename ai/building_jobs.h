// Computer players' building jobs and the ministers' claims on buildings. Until they are built
// no building is claimed.
#pragma once

// Gives every unclaimed building of p's territories to the minister of its class.
void MinistersClaimBuildings(int p);
