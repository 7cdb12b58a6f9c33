// Races that land in the middle of a campaign game.
#pragma once
#include "engine/state/records.h"

void LateArrival();
