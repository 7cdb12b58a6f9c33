// Scenario status and surrender: the executor that the surrender command runs.
#pragma once

// Takes seat who out of the game on this machine: its units, buildings and territories go.
void _Surrender(int who);
