// The game's message box: a modal form that returns the player's answer, and a polled form that
// a caller keeps open while it goes on working. Boxes nest; the last opened is current.
#pragma once

struct HELP_MENU;

// Styles of UserMessage and types of InitMessage.
inline constexpr int MB_STYLE_OK_ONLY = 4;
inline constexpr int MB_TYPE_NO_BUTTONS = 0;
inline constexpr int MB_TYPE_CANCEL_ONLY = 1;
inline constexpr int MB_TYPE_OK_ONLY = 10402;

// Modal box. Style 4 shows OK only, any other style OK and Cancel. help is the help node of the
// Help button (null: the help overview); art the picture number. 1 for OK, 2 for Cancel or when
// the box cannot be opened.
int UserMessage(const char* title, const char* text, int style, HELP_MENU* help, int art);

// Opens a polled box: type 10402 OK only, 1 Cancel only, 0 no buttons, others both. 1 when
// open, 0 when it cannot be opened. curDialog is DLG_MESSAGE while a box is current.
int InitMessage(int type, const char* title, const char* text, HELP_MENU* help, int art);
void DrawMessage();
// Polls the current box once, pumping system events: 3 OK, 4 Cancel, else 0.
int CheckMessage();
void CloseMessage();
void InvalidateMessage();
