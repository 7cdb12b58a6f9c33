// Start-up and the orderly ends of a game and of the program.
#pragma once

// Ends the current game's resources; with disconnect, also leaves the network game.
void GameExit(int disconnect);
// The orderly end of the program.
void AppExit();
// Creates the intro window if there is none; destroys it.
void CreateIntroWnd();
void DestroyIntroWnd();
// Chooses animation detail from the machine's memory size.
void TestMemory();
