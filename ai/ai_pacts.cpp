#include "ai/ai_pacts.h"

int BreakAIPacts(int p) { return 0; }

int ProposeAIPacts(int p) { return 0; }
