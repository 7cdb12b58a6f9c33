// World generation.
#pragma once
#include "engine/state/records.h"

void GenWorld();
