// The defence and war ministers: their turns (which spawn nothing until they are built) and the
// helpers other departments call.
#pragma once

struct tagTer;

void GetDefenseMinisterJobs(int p);
void GetWarMinisterJobs(int p);

// How many forts p wants in t: 1, 2 or 3 by p's defence style (minimal, normal, paranoid), at
// least the forts t already holds, one more when the enemy's greatest possible strength in t
// exceeds p's own there. Reads t's analysis block. 0 for no territory or no seat.
int GetParanoid(int p, tagTer* t);

// Asks for land for the reason (WHY_GOAL): without a LAND_EXPAND_TF, one to the best land
// territory to settle; then, without a SEA_EXPAND_TF, one to the best sea-shelf territory. The
// forces take the priority (kept within 16 bits).
void RequestTerritory(int p, int priority, int reason);
