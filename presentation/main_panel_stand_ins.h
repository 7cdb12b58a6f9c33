// Views the main panel's buttons open that are not built yet. Each records its call in
// viewStandIns and does nothing else. (The build and demolish buttons' SelectBuilding and
// DemolishBuilding are the settlement view's mouse, presentation/settlement_mouse.h.)
#pragma once
#include <cstdint>

#include "presentation/settlement_mouse.h"
#include "screens/screens_services.h"

extern StandInRecord viewStandIns;
