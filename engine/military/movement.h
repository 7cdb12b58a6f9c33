// Movement and reachability.
#pragma once
#include "engine/state/records.h"

void FlagReachableTerritories(tagTer* t, int moves, int moveStyle, int player, int flag);
