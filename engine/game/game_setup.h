// The setup step machine that chooses, creates or loads a game.
#pragma once

// Launch-file game kinds: 1 new game, 2 saved game, 4 map file; bit 16 this machine is master.
extern int chMSGameType;

// A network saved game is being loaded, and the bit mask of the races present in it (bit r: race
// r); only those races can be taken while it loads.
extern int loadNetGame;
extern int loadMultiRaces;

// Runs the setup steps; 1 when a game is ready to play, 0 when the session ends.
int GetGameOptions();
