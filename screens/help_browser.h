// The help browser (screen 18, template "D026"): a modal screen that walks the help tree
// (screens/help_tree.h). A page with children lists them; a leaf shows its title, its second
// block and its body. A page may show two pictures (its own, and the selected child's) and has
// its advisor speak through the screen's head presenter. The play port is kept while the browser
// is up and put back when it closes.
//
// ShowHelp, RunHelpScreenDialog, InitHelp and the screen's dispatch routines are declared in
// screens/screens_services.h for the other layers.
#pragma once

#include <cstdint>

#include "platform/windows.h"
#include "screens/help_tree.h"

struct SMenu;
struct SMenuItem;
struct objcel;

// Items of "D026".
enum HelpScreenItem : int32_t {
  HSI_BACKGROUND = 1,
  HSI_TITLE = 2,
  HSI_FILM = 3,  // the film's area, also the advisor's still picture
  HSI_SUBTITLE = 4,
  HSI_CLOSE = 5,
  HSI_UP = 6,
  HSI_OPEN = 7,
  HSI_PREVIOUS = 8,
  HSI_NEXT = 9,
  HSI_PICTURE = 10,        // the page's picture
  HSI_CHILD_PICTURE = 11,  // the selected child's picture
  HSI_SCROLL_BAR = 12,
  HSI_LIST = 13,
  HSI_TEXT = 14,
};

// Where both pictures are drawn, centred.
inline constexpr RECT kHelpPictureRect = {66, 36, 214, 184};
// The tab-stop width of the browser's texts.
inline constexpr int32_t kHelpTabStop = 12;

// The screen's life cycle. Init answers 0 (nothing changed) when the template or the saved-screen
// port cannot be had; Check answers HSI_CLOSE when Close was pressed, else 0.
int InitHelpScreen(HELP_MENU* node);
int CheckHelpScreen();
void CloseHelpScreen();

// Shows a page: its children listed with row `sel` selected, or its texts; its pictures, its
// buttons, its film.
void InitHelpText(HELP_MENU* node, int sel);
void ShowHelpPicture(HELP_MENU* node, int sel);
int32_t ListMessageHandler(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);
int32_t BackgroundItemProc(SMenuItem* item, int32_t message, int32_t iParam, intptr_t lParam);

// A 148 by 148 child window 8 pixels inside the dialog's item 43; 0 when the dialog has no such
// item or the window cannot be made. Nothing calls it.
plat::HWND CreatePictureWindow(plat::HWND dialog);
// Does nothing.
void ShowData(objcel* cel);

// What the open browser shows (for tests and tools): its menu (null when closed), the page, the
// frames of the two pictures (-1 none), the text item's text.
SMenu* HelpScreenMenu();
HELP_MENU* HelpScreenPage();
int HelpPictureFrame(int which);
const char* HelpScreenText();
// Whether a film was prepared for the page shown.
bool HelpScreenHasFilm();
// The copy of the play port the browser keeps from its first opening on (null before it).
const uint8_t* HelpSavedScreen();
