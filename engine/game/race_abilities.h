// Race abilities: the ability table for the races in play.
#pragma once
#include "engine/state/records.h"

void InitAbilities();
