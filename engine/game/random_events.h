// Random events and the black-market log.
#pragma once
#include "engine/state/records.h"

void CreateRandomEvents();
void ClearSkirLog();
