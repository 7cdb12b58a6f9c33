#include "engine/game/dialog_helpers.h"

#include <cstring>

#include "engine/game/startup.h"
#include "platform/windows.h"

namespace {

// Dialog and button messages.
constexpr uint32_t kGetDefaultId = plat::WM_USER + 0;
constexpr uint32_t kSetDefaultId = plat::WM_USER + 1;
constexpr uint16_t kHasDefaultId = 0x534B;
constexpr uint32_t kButtonSetStyle = 0x00F4;
constexpr plat::WPARAM kPushButtonStyle = 0;
constexpr plat::WPARAM kDefaultPushButtonStyle = 1;
constexpr int kOffCentreRoom = 450;
constexpr int kOffCentreMargin = 225;

void MoveKeepingSize(plat::HWND window, int x, int y) {
  plat::SetWindowPos(window, 0, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
}

}  // namespace

void SetDefPushButton(plat::HWND dialog, int id) {
  const auto previous = static_cast<uintptr_t>(plat::SendMessageA(dialog, kGetDefaultId, 0, 0));
  if (plat::HIWORD(previous) == kHasDefaultId) {
    const plat::HWND old = plat::GetDlgItem(dialog, plat::LOWORD(previous));
    if (old != 0) plat::SendMessageA(old, kButtonSetStyle, kPushButtonStyle, 1);
  }
  plat::SendMessageA(dialog, kSetDefaultId, static_cast<plat::WPARAM>(id), 0);
  const plat::HWND button = plat::GetDlgItem(dialog, id);
  if (button != 0) {
    plat::SendMessageA(button, kButtonSetStyle, kDefaultPushButtonStyle, 1);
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
  const int x = width > screenWidth - kOffCentreRoom ? screenWidth - width - kOffCentreMargin
                                                     : (screenWidth - width) / 2;
  MoveKeepingSize(window, x, (screenHeight - height) / 3);
}

char* FormatNumber(int32_t value, char* buffer) {
  if (buffer == nullptr) return buffer;
  // Widened so that the most negative value has a magnitude too.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  char reversed[kFormatNumberSize];
  int n = 0, digits = 0;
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
