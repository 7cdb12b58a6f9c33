// Helpers shared by the dialogs of several screens: the default push button, centring a dialog
// on the screen, numbers with thousands separators, and the player-name dialog.
#pragma once
#include <cstdint>

#include "platform/dialogs.h"
#include "platform/messages.h"

// Gives the dialog's previous default button the plain push-button style, makes `id` the
// default button and focuses it.
void SetDefPushButton(plat::HWND dialog, int id);
// Moves the window, keeping its size and place in the Z order, to x = (screen width - width) / 2,
// y = (screen height - height) / 3.
void ShowCenteredDialog(plat::HWND window);
// The same, except that a window wider than the screen less 450 pixels goes to
// x = screen width - width - 225.
void ShowOffCenteredDialog(plat::HWND window);
// `value` in decimal with a comma between groups of three digits and a leading "-" when
// negative; `buffer` holds at least kFormatNumberSize bytes. Returns buffer.
inline constexpr int kFormatNumberSize = 16;
char* FormatNumber(int32_t value, char* buffer);

// The dialogs' paper: an erase with the paper pattern, static controls filled with the paper.
// Answers the message for the dialog procedure (what it returns for WM_ERASEBKGND and
// WM_CTLCOLORSTATIC); 0 for every other message, which it leaves to the procedure.
plat::INT_PTR PaperDialogPaint(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam);

// The player-name dialog (template 100): shows the profile's name in edit 14, focused, centred;
// OK keeps at most 30 characters of it as the player's name. Paper background and statics.
plat::INT_PTR PlayerNameDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                               plat::LPARAM lParam);
