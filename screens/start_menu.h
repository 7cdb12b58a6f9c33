// The three screens at the beginning of every game: the start background (a full-screen picture
// that stays behind every screen before a game begins), the start menu (the player's name and
// what to do) and the start sub-menu (a strip of the variants of one choice). The setup steps of
// the engine turn the item each returns into their next step. The Run, Init and Close routines
// the engine calls are declared in screens/screens_services.h.
#pragma once

#include <cstdint>

#include "gamelib/gfx/rectangles.h"

struct SMenu;
struct SMenuItem;

// Where the three show on the 640 by 480 screen.
inline constexpr RECT kGameStartBGRect = {0, 0, 640, 480};
inline constexpr RECT kGameStartRect = {53, 13, 585, 476};
inline constexpr RECT kGameStartSubRect = {102, 345, 534, 476};

// Start-menu items.
enum GameStartItem : int32_t {
  GSI_NAME = 3,
  GSI_SINGLE_DEMO = 4,
  GSI_MULTI_DEMO = 5,
  GSI_NEW_GAME = 6,
  GSI_AGAIN = 7,
  GSI_HIGH_SCORES = 8,
  GSI_EDITOR = 9,
  GSI_LOAD = 10,
  GSI_WEB_SITE = 11,
  GSI_QUIT = 12,
};

// Sub-menu items: 2 to 16 the variants, labelled by id; 17 leaves.
inline constexpr int32_t kGameStartSubFirst = 2;
inline constexpr int32_t kGameStartSubLast = 16;
inline constexpr int32_t kGameStartSubLeave = 17;
// Where the variants a mode does not offer go.
inline constexpr RECT kGameStartSubHidden = {10000, 10000, 10200, 10040};

// The start screens' labels: 0-12 the start menu's, 13-27 the sub-menu's (items 2 to 16), 28
// "Load Game", 29 the territory caption.
inline constexpr int kGameStartTextCount = 30;
extern const char* const SZ_GAMESTART[kGameStartTextCount];

// The label of sub-menu item `id` (" " for an id without one).
const char* GameStartSubLabel(int32_t id);
// The sub-menu items a mode shows and where (relative to the sub-menu); count 0 for mode 45 and
// for a number that is no mode.
struct GameStartSubPlace {
  int32_t id;
  RECT rect;
};
int GameStartSubPlaces(int mode, const GameStartSubPlace** places);

// The background's Check: it takes no input.
int CheckGameStartBG();

// The start menu's and sub-menu's life cycle, for the Run routines and for tests that poll them.
int InitGameStart();
// One poll: the item 4 to 12 that closed the menu (the name taken into playerName), else 0.
int CheckGameStart();
void CloseGameStart();
// 0 for a number that is no sub-menu mode (44 to 47) or when "D008" cannot be loaded.
int InitGameStartSub(int whichDialog);
int CheckGameStartSub();
void CloseGameStartSub();

// The open menus (null when closed).
SMenu* GameStartBGMenu();
SMenu* GameStartMenu();
SMenu* GameStartSubMenu();

// The sub-menu's variants: the default button, then its label centred.
int32_t GameStartSubItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
