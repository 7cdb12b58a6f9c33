#include "engine/economy/research.h"

// Placeholder until the research rules are written: the project is left unchanged.

void _SetResearch(int pNum, int choice) {}

void InitTech() {}
void TimeDilation() {}
