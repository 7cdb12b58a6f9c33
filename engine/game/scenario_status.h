// Scenario status and surrender: the executor that the surrender command runs.
#pragma once

// Takes seat who out of the game on this machine: its units, buildings and territories go.
void _Surrender(int who);

struct tagTer;
// The local human's surrender prompt when his home territory has fallen.
void TestHumanSurrender();
// Completes the local human's research choice.
void SelectHumanTech();
// Gives t to owner (-1 nobody).
void SetNewTerritoryOwner(tagTer* t, int owner);
