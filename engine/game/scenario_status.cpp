#include "engine/game/scenario_status.h"

// Placeholder until the surrender rule is written: the seat stays in the game.

void _Surrender(int who) {}

void TestHumanSurrender() {}
void SelectHumanTech() {}
void SetNewTerritoryOwner(tagTer* t, int owner) {}
