// Saving and loading games.
#pragma once
#include "engine/state/records.h"

// Kinds of file the saved-game header names; only SAVE_GAME is ever written or read.
enum KESTRANE_FILETYPE : int32_t {
  SAVE_GAME = 0,
  KS2_MAP_FILE = 1,
  NEW_GAME = 2,
  ERROR_ARGS = 3,
  ERROR_FILES = 4,
  ERROR_DATA = 5,
  ERROR_VERSION = 6,
};

// Writes the game to name, or to a name the player chooses when name is null; 1 on success.
int SaveGame(const char* name, int retry, int backup);
// Loads a saved game; 1 on success.
int DoLoadGameData(const char* fileName, int resetNet);
