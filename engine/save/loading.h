// Loading saved games and reading their seats.
#pragma once
#include <cstdint>

// Loads a saved game; 1 on success. resetNet is 1 for a local load (the file's local seat takes
// this machine, other humans become computer players) and 0 for a network install. A file that
// cannot be opened, is newer or is no saved game leaves the game as it was; a damaged one sets
// gameOver.
int DoLoadGameData(const char* fileName, int resetNet);
// Rebuilds the free and used lists of the building and army pools after a load.
void FixupGlobals();
// The seats of a saved game: one bit (1 << race) in *races per seat played (controller above 0)
// with a race 0..6, and their count; 0 when the seats cannot be read, -1 after a message when
// the file cannot be opened. The seats read are copied into the game's seats (each keeps its
// own research queue).
int GetNumSavedPlayers(const char* fileName, uint8_t* races);
// The race of the saved game's local human seat, or -1 (after a message when the file cannot
// be opened).
int CheckGameMaster(const char* fileName);
