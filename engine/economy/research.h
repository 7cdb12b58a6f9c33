// Research: the executor that the set-research command runs.
#pragma once

// Makes choice the current research project of seat pNum.
void _SetResearch(int pNum, int choice);

// Sets up the technologies for a new game.
void InitTech();
// The time-dilation bonus of every turn from the second on.
void TimeDilation();
