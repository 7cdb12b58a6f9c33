// Missions and battle orders.
#pragma once
#include "engine/state/records.h"

void ProcessUnitOrders(int pass);
