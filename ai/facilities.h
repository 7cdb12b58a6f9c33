// Computer-player facilities that the turn reaches only in part: the opening book and the
// ratings of enemies. Until they are built the book stays closed and nothing is rated.
#pragma once

// Opens p's opening book in turn 0, closes it otherwise.
void ChooseBook(int p);
// Fills enemyRate and enemyTarg for p.
void RateEnemies(int p);
