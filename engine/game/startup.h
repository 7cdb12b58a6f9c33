// Start-up and the orderly ends of a game and of the program.
#pragma once

// Ends the current game's resources; with disconnect, also leaves the network game.
void GameExit(int disconnect);
// The orderly end of the program.
void AppExit();
