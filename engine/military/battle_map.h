// The battle map and its warriors: the strengths a unit brings to a battle.
#pragma once

struct tagArmy;

// Attack strength of a unit: its type's, doubled for a trooper ordered to fight berserk or as a
// juggernaut when its race can, plus its race's bonus for the unit's class; halved while its
// owner's army is unpaid or hungry; at least 1.
int ArmyAttackStr(const tagArmy* army);
