// What the dispatch and the play window call of the combat view (presentation/combat_view.h),
// without the view's own includes.
#pragma once
#include <cstdint>

struct BATTLE;

// The battle replayed (null when none) and the pause switch of its replay.
extern BATTLE* activeBattle;
extern int32_t combatPaused;

// The dispatch's routines of screen 2.
void InvalidateViewCombat();
void DrawViewCombat();
void DisableViewCombat(bool flag);
int CheckViewCombat();

// One tick of the play window's timer while the view is current and not paused.
void UpdateCombatAnimations();
