// Saving and loading games: the player-facing operations over the saved-game file.
#pragma once
#include <cstdint>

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

// The messages of saving and loading, by their place in SZ_FILEIO.
enum FILEIO_MESSAGE : int {
  FIO_SAVE_ERROR_TITLE = 0,       // "Save Game Error"
  FIO_SAVE_RETRY = 1,             // question after a failed save
  FIO_CANNOT_OPEN = 2,            // "Could not open file %s."
  FIO_LOAD_ERROR_TITLE = 3,       // "Load Game Error"
  FIO_NOT_A_SAVED_GAME = 4,       // "%s is not a valid saved game. ..."
  FIO_CORRUPT = 5,                // "%s is corrupt. ..."
  FIO_TOO_FEW_SHRINES = 6,        // question before saving a scenario short of shrines
  FIO_NEWER_VERSION = 7,          // "%s is a savefile from a newer version ..."
  FIO_DELETE_TITLE = 8,           // the save screen's texts
  FIO_DELETE_QUESTION = 9,
  FIO_SAVE_TITLE = 10,
  FIO_OVERWRITE_QUESTION = 11,
  FIO_MESSAGE_COUNT = 12,
};
extern const char* const SZ_FILEIO[FIO_MESSAGE_COUNT];

// Short race names for default file names, by race.
extern const char* const szRaceAbbr[7];

// Set when a game has been loaded; the session reads and clears it.
extern int32_t newGameLoaded;

// Folders (in the current folder) and extensions of the kinds of saved game.
inline constexpr const char* SINGLE_SAVE_FOLDER = "saves\\";
inline constexpr const char* SINGLE_SAVE_EXTENSION = ".SAV";
inline constexpr const char* NETWORK_SAVE_FOLDER = "msaves\\";
inline constexpr const char* NETWORK_SAVE_EXTENSION = ".MSV";
inline constexpr const char* CAMPAIGN_SAVE_FOLDER = "campaign\\";
inline constexpr const char* CUSTOM_SAVE_FOLDER = "custom\\";
inline constexpr const char* SCENARIO_EXTENSION = ".SCE";

// Creates each of the four save folders that is missing; false when one cannot be made.
bool EnsureSaveFolders();
// The name the file about to be replaced is kept under, for the kind of game being played.
void GetBackupName(char* out, int size);

// Outside a network game every save starts a new random sequence: the synchronised generator is
// reseeded from a new turnSeed, which the file keeps and a load reseeds from, so a loaded game
// draws as the game that saved it. In a network game nothing is drawn, so the per-turn check file
// leaves the machines in step. SaveGame does this before it writes; a program that writes the
// sections itself calls it first to save as the game does.
void StartSavedRandomSequence();
// Writes the game to name, or to a name the player chooses when name is null; 1 on success, 0
// on failure or when the player declined. With retry a failure asks whether to try again; with
// backup the file replaced is kept under the backup name. A failed write leaves the file and the
// backup as they were.
int SaveGame(const char* name, int retry, int backup);
// Save mode: the save screen's chosen path (valid until the next call) or null. Load mode: the
// platform's open-file dialog over the main window, offering saved games (*.SAV) or all files;
// the chosen path (valid until the next call) or null when cancelled.
const char* GetFileName(int isSave);
