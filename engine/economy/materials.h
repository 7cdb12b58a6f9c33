// Materials, costs and transport.
#pragma once
#include "engine/state/records.h"

void LogShipments();
void ClearShipmentLog();
