#include "ai/feelings.h"

void EndWarsWithDeadPlayers(int p) {}

int CheckDesperateWars(int p) { return 0; }

void ConsiderEndWars(int p) {}

void ConsiderStartWars(int p) {}
