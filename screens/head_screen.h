// The head screen (screen 8): one talking-head film played over the game, a race's leader, an
// advisor or the narrator speaking with subtitles. It closes when the film has played out (a
// second later), or at once when the player clicks or presses a key; with a text given by the
// caller it stays after the film until the player does. The screen's presenter prepares and
// plays the film (presentation/headfilm/head_presenter.h).
//
// The executors reach it through executorHooks.runHeadScreenDialog, whose default is
// RunHeadScreen (screens/screens_services.h). Main thread only.
#pragma once

#include <cstdint>

#include "gamelib/gfx/rectangles.h"
#include "screens/screens_services.h"

struct SMenu;

// Where the screen shows: its origin is (377, 0).
inline constexpr RECT kHeadScreenRect = {377, 0, 603, 300};

// Items of the template.
enum HeadScreenItem : int32_t {
  HEAD_BACKGROUND = 1,
  HEAD_SUBTITLE = 2,
  HEAD_STILL_FIRST = 3,  // 3-11: the speakers' stills, C Y H M R T U N S
  HEAD_STILL_LAST = 11,
};

// Where the stills wait until the presenter places one.
inline constexpr RECT kHeadStillParked = {10000, 10000, 10400, 10400};

// The film ids the screen keeps: at most 8 characters, in capitals.
inline constexpr int kHeadFilmIdChars = 8;

// The speaker of an id's first letter (C Y H M R T U N S give 0 to 8; case does not matter), or
// -1 when it names none.
int HeadScreenSpeaker(const char* code);

// Opens the screen for film `code` (null overrideText: the film's own subtitle). 1 when it
// opened; 0 when the id names no speaker, the template cannot be loaded or the screen is open.
int InitHeadScreen(const char* code, const char* overrideText);
// One poll: 0 while the screen stays; 1 when it closed because the film had played out or the
// first mouse button was pressed; the key's code when a key closed it.
int CheckHeadScreen();
void CloseHeadScreen();
// Draw, Invalidate and Disable are declared with the dispatch routines in screens_services.h.

// What the open screen holds, for tests: its menu (null when closed), the film id, the speaker,
// whether its film is playing.
SMenu* HeadScreenMenu();
const char* HeadScreenFilm();
int HeadScreenRace();
bool HeadScreenFilmPlaying();
