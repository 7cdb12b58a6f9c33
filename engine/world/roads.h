// Roads on the world map and in settlements.
#pragma once
#include "engine/state/records.h"

void FixWorldRoads();
