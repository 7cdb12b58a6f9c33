// Views the main panel's buttons open that are not built yet. Each records its call in
// viewStandIns and does nothing else.
#pragma once
#include <cstdint>

#include "screens/screens_services.h"

extern StandInRecord viewStandIns;

// The settlement view's building placement and demolition.
void SelectBuilding();
void DemolishBuilding();
