// Computer-player facilities that the turn reaches only in part: the opening book and the
// ratings of enemies. Until they are built the book stays closed and nothing is rated.
#pragma once
#include <cstdint>

#include "engine/state/enums.h"

// The material reserve of the minister accounting; nothing in play writes it, so it stays 0.
extern int32_t reserve[TOTAL_MATERIALS];

// Opens p's opening book in turn 0, closes it otherwise.
void ChooseBook(int p);
// Fills enemyRate and enemyTarg for p.
void RateEnemies(int p);
