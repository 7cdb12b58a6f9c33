// The main window: a borderless popup over the whole 640 by 480 screen that owns the game's
// tick (video service, cursor, tooltips, balloon time and the drain of received commands), the
// keyboard accelerators, activation and palette handling and the close request. The play window
// (play_window.h) is its only child.
#pragma once
#include <cstdint>
#include <span>

#include "platform/accelerators.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"

// The one timer of the main and the play window, and its period.
inline constexpr uintptr_t kWindowTimerId = 1;
inline constexpr uint32_t kWindowTickMs = 66;

// --- state -------------------------------------------------------------------------------------
extern int32_t isMinimized;   // 1 after a minimising size message
extern int32_t clientWidth;   // the main window's client size from its last size message
extern int32_t clientHeight;

// --- operations --------------------------------------------------------------------------------
// Sets the screen palette, repaints the main window without erasing and redraws a video.
void MainWndSetPalette();
// Cancels a drag, ends balloon help and closes the tooltip.
void CancelAction();
// Ends a video and the narrator, then CancelAction. The flag is not read.
void CancelAllActions(int flag);
// The close request: asks (before the first turn) or offers to save (later); when the player
// goes on, the game and the session end (gameOver, sessionDone). The program's own end runs from
// the entry point once the loops have returned, never from here.
void MainWndCloseRequest();
// A command from the accelerator table (its number in the low word of wParam).
void MainWndCommand(plat::HWND wnd, plat::WPARAM wParam);

// --- accelerator commands ----------------------------------------------------------------------
// Screens on which a command acts (bit per screen number).
inline constexpr uint8_t kOnWorldMap = 1;     // curDialog 0
inline constexpr uint8_t kOnSettlement = 2;   // curDialog 1
inline constexpr uint8_t kOnMapScreens = kOnWorldMap | kOnSettlement;

struct MainWndCommandRow {
  uint8_t keyFlags;  // plat::FVIRTKEY with FSHIFT and FCONTROL as held
  uint16_t key;      // virtual key
  uint16_t command;
  uint8_t screens;   // kOnWorldMap, kOnSettlement
  bool editorOnly;   // only in the scenario editor (worldGen)
  void (*action)(uint16_t command);
};

// Every accelerator command, in the order of the program's accelerator table.
std::span<const MainWndCommandRow> MainWndCommandTable();
// The row of a command number, or null.
const MainWndCommandRow* FindMainWndCommand(uint16_t command);
