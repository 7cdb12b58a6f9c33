// Continents: the connected land masses and sea areas of the planet, numbered when the world is
// created, and the computer players' static record of each.
#pragma once
#include <cstdint>

#include "ai/ai_services.h"

// Number of continents that SetContinents found.
extern int32_t numContinents;

// Numbers the connected areas into every territory's continent (255 for none); their count.
// Areas beyond the 32 records keep 255.
int SetContinents();
// Rebuilds the continent records and the territories' adjacent-continent sets.
void InitContinents();
// Shrine knowledge of every seat back to unknown (none on open sea and wasteland), spy counters
// cleared.
void ResetSpecialAIFields();
