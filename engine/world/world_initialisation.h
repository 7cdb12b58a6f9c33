// World initialisation: territories, settlements, treasures and shrines.
#pragma once
#include "engine/state/records.h"

int PlaceGoodies();
