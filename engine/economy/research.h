// Research: the executor that the set-research command runs.
#pragma once

// Makes choice the current research project of seat pNum.
void _SetResearch(int pNum, int choice);
