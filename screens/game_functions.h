// Two small menus of the play screens. The game functions menu (screen 78) offers load, save,
// quit, options and going back to play; the main panel acts on the choice. The save prompt
// (screen 40) asks whether to save the game before a new game or the end of the program, and
// offers the help browser meanwhile. RunGameFuncDialog, RunExitSaveDialog and the dispatch
// routines are declared in screens/screens_services.h.
#pragma once

#include <cstdint>

#include "gamelib/gfx/rectangles.h"
#include "screens/screens_services.h"

struct SMenu;

inline constexpr RECT kGameFuncRect = {132, 9, 340, 209};
inline constexpr RECT kExitSaveRect = {0, 0, 640, 480};

enum GameFuncItem : int32_t {
  GF_LOAD = 3,
  GF_SAVE = 4,
  GF_QUIT = 5,
  GF_OPTIONS = 6,
  GF_RESUME = 7,
};

enum ExitSaveItem : int32_t {
  ES_BACKGROUND = 1,
  ES_SAVE = 2,
  ES_DONT_SAVE = 3,
  ES_CANCEL = 4,
  ES_HELP = 5,
};

// The prompt's answers.
enum ExitSaveAnswer : int {
  ES_ANSWER_SAVE = 1,
  ES_ANSWER_CANCEL = 2,
  ES_ANSWER_DONT_SAVE = 7,
};

// The question, and where it is written (centred line by line from the top of the box).
extern const char* const SZ_EXITSAVE;
inline constexpr RECT kExitSaveQuestionRect = {255, 84, 461, 238};
// The menu palette's text colour the question is written in.
inline constexpr uint32_t kExitSaveQuestionColour = 48;

// Life cycles, for the Run routines and for tests that poll them. Init: 1 when open, 0 when the
// template cannot be loaded. Check: 0 while open, else the answer with the menu closed.
int InitGameFunc();
int CheckGameFunc();
void CloseGameFunc();
SMenu* GameFuncMenu();

int InitExitSave();
int CheckExitSave();
void CloseExitSave();
SMenu* ExitSaveMenu();
