// The save and load screens. The save screen names the file a game is saved under, in the folder
// of the kind of game, and deletes old files; the load screen lists the saved games of one kind
// and loads the chosen one. Both show over the start background (opened for them when it is not
// already the current screen). RunSaveGameDialog, RunLoadGameDialog and the screen table's
// routines are declared in screens/screens_services.h.
//
// A name typed or listed becomes a path that is written and deleted, so only a plain file name
// is taken: see SaveNameAccepted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gamelib/gfx/rectangles.h"
#include "screens/screens_services.h"

struct SMenu;
struct SMenuItem;

// Where both screens show.
inline constexpr RECT kSaveLoadRect = {112, 26, 531, 418};

// The longest path either screen builds, with its terminator.
inline constexpr int kSavePathSize = 260;

// Save screen items.
enum SaveGameItem : int32_t {
  SAVE_LIST = 3,
  SAVE_SCROLL = 4,
  SAVE_SAVE = 5,
  SAVE_DELETE = 6,
  SAVE_CANCEL = 7,
  SAVE_SCENARIO = 8,
  SAVE_SCENARIO_CAPTION = 9,
  SAVE_MAP = 10,
  SAVE_MAP_CAPTION = 11,
  SAVE_NAME = 15,
};

// Load screen items; the kinds 0 to 3 are the radio items 7 to 10.
enum LoadGameItem : int32_t {
  LOAD_LIST = 3,
  LOAD_SCROLL = 4,
  LOAD_LOAD = 5,
  LOAD_CANCEL = 6,
  LOAD_SINGLE = 7,
  LOAD_CAMPAIGN = 8,
  LOAD_NETWORK = 9,
  LOAD_CUSTOM = 10,
  LOAD_CAPTION = 11,
};

// Kinds of saved game the load screen lists.
enum SavedGameKind : int32_t {
  SAVED_SINGLE = 0,
  SAVED_CAMPAIGN = 1,
  SAVED_NETWORK = 2,
  SAVED_CUSTOM = 3,
};

// Folders (relative to the current folder) and extensions of the files the screens list.
inline constexpr const char* kMapFolder = "maps\\";
inline constexpr const char* kMapExtension = ".MAP";

// The folder campaign scenarios are loaded from (load kind 1), ending in a separator. A setting:
// "campaign\" unless changed with SetCampaignFolder.
const char* CampaignFolder();
// Takes folder when it fits (with a separator added when it has none); an empty or null folder
// gives back the default. False when refused (too long).
bool SetCampaignFolder(const char* folder);

// Whether `name` may be used as a saved game's name: a plain file name that keeps the file in its
// folder. Refused: empty, a path separator ('\' or '/'), "..", a drive prefix or any ':', control
// characters, the wildcard and reserved characters * ? " < > |.
bool SaveNameAccepted(const char* name);
// folder + name + extension into out (size bytes); false, with out empty, when the name is
// refused or the path does not fit in size bytes.
bool MakeSavePath(const char* folder, const char* name, const char* extension, char* out, size_t size);

// --- the save screen ---------------------------------------------------------------------------
// Opens the screen with defaultFilename's base name offered (null or none: "MyGame"); 0 when it
// cannot be opened.
int InitSaveGame(const char* defaultFilename);
// One poll: 0 while the screen stays open, else 5 (saved: the path in SaveGameFile()) or 7
// (cancelled), the screen closed.
int CheckSaveGame();
void CloseSaveGame();
// (DrawSaveGame, InvalidateSaveGame and DisableSaveGame, the screen table's routines, are
// declared in screens/screens_services.h.)
SMenu* SaveGameMenu();
// The path chosen (or offered), the folder and extension in use, and whether a map is saved.
const char* SaveGameFile();
const char* SaveGameFolder();
const char* SaveGameExtension();
int SaveGameIsMap();

// --- the load screen ---------------------------------------------------------------------------
// 0 when the screen cannot be opened.
int InitLoadGame();
// One poll: 0 while the screen stays open, else 5 (load LoadGameFile()) or 6 (cancelled), the
// screen closed.
int CheckLoadGame();
void CloseLoadGame();
// (DrawLoadGame, InvalidateLoadGame and DisableLoadGame: screens/screens_services.h.)
SMenu* LoadGameMenu();
const char* LoadGameFile();
const char* LoadGameFolder();
const char* LoadGameExtension();
int LoadGameKind();

// The item procedures of the two lists: the save screen's copies the selected entry into the name;
// the load screen's turns a double click on the list into Load.
int32_t SaveGameListProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
int32_t LoadGameListProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
