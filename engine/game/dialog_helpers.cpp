/*
 * Holds the window handling and number formatting that several dialogs share, and the dialog that
 * edits the player's name. The placing functions work out a position from the window's current
 * size and leave the move to MoveKeepingSize. PlayerNameDialog passes the messages it does not
 * handle to PaperDialogPaint, which gives it the common paper look.
 */
#include "engine/game/dialog_helpers.h"

#include <cstring>

#include "engine/game/profile.h"
#include "engine/game/startup.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"

namespace {

constexpr int kOffCentreRoom = 450;
constexpr int kOffCentreMargin = 225;
constexpr int kNameEdit = 14;
// The profile keeps 30 characters of a name, whatever the edit holds.
constexpr int kNameCharacters = 30;

void MoveKeepingSize(plat::HWND window, int x, int y) {
  // The two flags make the call ignore the zero size and the zero insert-after window.
  plat::SetWindowPos(window, 0, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
}

}  // namespace

void SetDefPushButton(plat::HWND dialog, int id) {
  const auto previous = static_cast<uintptr_t>(plat::SendMessageA(dialog, plat::DM_GETDEFID, 0, 0));
  // DM_GETDEFID answers with DC_HASDEFID in the high word and the button's id in the low word;
  // without that mark there is no old button to restyle.
  if (plat::HIWORD(previous) == plat::DC_HASDEFID) {
    const plat::HWND old = plat::GetDlgItem(dialog, plat::LOWORD(previous));
    if (old != 0) plat::SendMessageA(old, plat::BM_SETSTYLE, plat::BS_PUSHBUTTON, 1);
  }
  plat::SendMessageA(dialog, plat::DM_SETDEFID, static_cast<plat::WPARAM>(id), 0);
  const plat::HWND button = plat::GetDlgItem(dialog, id);
  if (button != 0) {
    plat::SendMessageA(button, plat::BM_SETSTYLE, plat::BS_DEFPUSHBUTTON, 1);
    plat::SetFocus(button);
  }
}

void ShowCenteredDialog(plat::HWND window) {
  RECT r;
  if (!plat::GetWindowRect(window, &r)) return;
  const int width = r.right - r.left, height = r.bottom - r.top;
  MoveKeepingSize(window, (screenWidth - width) / 2, (screenHeight - height) / 3);
}

void ShowOffCenteredDialog(plat::HWND window) {
  RECT r;
  if (!plat::GetWindowRect(window, &r)) return;
  const int width = r.right - r.left, height = r.bottom - r.top;
  // On a screen 1024 wide the limit is 574: a window 600 wide goes to x = 199, one 500 wide is
  // centred at 262.
  const int x = width > screenWidth - kOffCentreRoom ? screenWidth - width - kOffCentreMargin
                                                     : (screenWidth - width) / 2;
  MoveKeepingSize(window, x, (screenHeight - height) / 3);
}

char* FormatNumber(int32_t value, char* buffer) {
  if (buffer == nullptr) return buffer;
  // Widened so that the most negative value has a magnitude too.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  // Digits come out lowest first: -1234567 is gathered as "765,432,1" and copied backwards behind
  // the sign. The longest result, "-2,147,483,648", takes 15 bytes with its terminator.
  char reversed[kFormatNumberSize];
  int n = 0, digits = 0;
  // The body runs once even for zero, which therefore gives "0" and not an empty text.
  do {
    if (digits != 0 && digits % 3 == 0) reversed[n++] = ',';
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  int out = 0;
  if (value < 0) buffer[out++] = '-';
  while (n > 0) buffer[out++] = reversed[--n];
  buffer[out] = '\0';
  return buffer;
}

plat::INT_PTR PaperDialogPaint(plat::HWND dialog, uint32_t message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_ERASEBKGND) return PatternErase(dialog);
  if (message == plat::WM_CTLCOLORSTATIC) {
    return reinterpret_cast<plat::INT_PTR>(
        FillStatic(reinterpret_cast<plat::HDC>(wParam), static_cast<plat::HWND>(lParam), dialogPaper));
  }
  return 0;
}

plat::INT_PTR PlayerNameDialog(plat::HWND dialog, uint32_t message, plat::WPARAM wParam,
                               plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_INITDIALOG:
      plat::SetDlgItemTextA(dialog, kNameEdit, playerName);
      plat::SetFocus(plat::GetDlgItem(dialog, kNameEdit));
      ShowCenteredDialog(dialog);
      return 0;  // the focus is set
    case plat::WM_COMMAND:
      if (plat::LOWORD(wParam) == plat::IDOK) {
        char name[kNameCharacters + 1] = {};
        plat::GetDlgItemTextA(dialog, kNameEdit, name, sizeof(name));
        // The whole field is cleared because a shorter name would otherwise leave the tail of the
        // former one, and the copy below brings no terminator.
        std::memset(playerName, 0, sizeof(playerName));
        std::memcpy(playerName, name, std::strlen(name));
        plat::EndDialog(dialog, plat::IDOK);
        return 1;
      }
      if (plat::LOWORD(wParam) == plat::IDCANCEL) {
        plat::EndDialog(dialog, plat::IDCANCEL);
        return 1;
      }
      return 0;
    default:
      return PaperDialogPaint(dialog, message, wParam, lParam);
  }
}
