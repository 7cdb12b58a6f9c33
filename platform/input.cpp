/*
 * Turns raw key, text, mouse and focus events into messages on the window queue. A key or mouse
 * event first updates the asynchronous key table or the cursor position. The code then reads that
 * state back to choose the target window and build the flags, so the update has to come first.
 * Finished key, text and mouse messages leave through PostInput, while close and focus changes use
 * PostMessage. The last unpaired button press is remembered between calls so that a second press
 * can become a double click.
 */
#include "platform/input.h"

#include <atomic>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/windows.h"
#include "platform/windows_internal.h"

namespace plat {
namespace {

std::atomic<bool> appFocus{false};

// First half of a possible double click. The point is in screen coordinates, so a window that
// moves between the presses does not distort the distance.
struct LastPress {
  HWND hwnd = 0;
  MouseButton button = MouseButton::Left;
  uint32_t time = 0;
  POINT pt = {0, 0};
  bool valid = false;
};
LastPress lastPress;

bool Down(uint32_t vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// Reads the live key table, so callers must record a button change first: a left press then
// carries MK_LBUTTON and its release does not.
WPARAM MouseFlags() {
  WPARAM f = 0;
  if (Down(VK_LBUTTON)) f |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) f |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) f |= MK_MBUTTON;
  if (Down(VK_SHIFT)) f |= MK_SHIFT;
  if (Down(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

HWND KeyTarget() {
  if (HWND f = GetFocus()) return f;
  if (HWND a = GetActiveWindow()) return a;
  return detail::MainWindow();
}

// The window that hears the pointer, and the point in its client coordinates.
HWND MouseTarget(int x, int y, POINT* client) {
  // A window holding the capture gets the pointer wherever it is; the hit test runs only without
  // one.
  HWND target = GetCapture();
  if (!target) target = WindowFromPoint(POINT{x, y});
  // A disabled window is passed over unless it has the capture. On a 0 return *client is left
  // unwritten, so callers must stop there.
  if (!target || (!IsWindowEnabled(target) && !GetCapture())) return 0;
  *client = POINT{x, y};
  ScreenToClient(target, client);
  return target;
}

void PostInput(HWND hwnd, uint32_t message, WPARAM w, LPARAM l, std::string_view text,
               bool coalesce) {
  detail::Enqueue(MSG{hwnd, message, w, l, GetTickCount(), detail::CursorPosition()}, text,
                  coalesce);
}

uint32_t GenericKey(uint32_t vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

void PostActivate(HWND hwnd, void* active) {
  PostMessage(hwnd, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

}  // namespace

void InputKey(uint32_t vk, bool down, std::string_view text) {
  vk = GenericKey(vk & 0xFF);
  // Must be read before SetAsyncKey below, or a first press would look like an auto-repeat.
  const bool wasDown = Down(vk);
  detail::SetAsyncKey(vk, down);
  if (vk == VK_SHIFT) detail::SetAsyncKey(VK_LSHIFT, down);
  if (vk == VK_CONTROL) detail::SetAsyncKey(VK_LCONTROL, down);
  if (vk == VK_MENU) detail::SetAsyncKey(VK_LMENU, down);
  const bool alt = Down(VK_MENU) || (vk == VK_MENU && !down);
  const bool ctrl = Down(VK_CONTROL);
  // Alt (without Ctrl, which makes it the AltGr shift) and F10 are the system keys.
  const bool sys = vk == VK_F10 || (alt && !ctrl) || vk == VK_MENU;
  // Alt held with F gives WM_SYSKEYDOWN. With Ctrl held as well it is WM_KEYDOWN, though bit 29
  // below is still set for Alt.
  const uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  uint32_t lp = 1;  // repeat count
  if (alt && vk != VK_MENU) lp |= 1u << 29;
  // Bit 30 tells a repeat from a first press: a held key without Alt sends 0x40000001, and its
  // release sends 0xC0000001.
  if (down && wasDown) lp |= 1u << 30;
  if (!down) lp |= (1u << 30) | (1u << 31);
  PostInput(KeyTarget(), message, vk, static_cast<LPARAM>(lp), down ? text : std::string_view{},
            false);
}

void InputText(std::string_view text) {
  const HWND target = KeyTarget();
  // The cast through uint8_t stops sign extension, so byte 0xE9 arrives as 0xE9 and not as a huge
  // wParam.
  for (char c : text)
    PostInput(target, WM_CHAR, static_cast<uint8_t>(c), 1, {}, false);
}

void InputMouseMove(int x, int y) {
  detail::SetCursorPosition(x, y);
  const POINT p = detail::CursorPosition();
  POINT client;
  const HWND target = MouseTarget(p.x, p.y, &client);
  if (!target) return;
  // Moves may coalesce: only the newest position matters while no other message has been queued in
  // between.
  PostInput(target, WM_MOUSEMOVE, MouseFlags(), MAKELPARAM(client.x, client.y), {}, true);
}

void InputMouseButton(MouseButton button, bool down, int x, int y) {
  detail::SetCursorPosition(x, y);
  const POINT p = detail::CursorPosition();
  const uint32_t vk = button == MouseButton::Left    ? VK_LBUTTON
                      : button == MouseButton::Right ? VK_RBUTTON
                                                     : VK_MBUTTON;
  // Recorded before the target is looked up, so a release over no window still clears the button.
  detail::SetAsyncKey(vk, down);
  POINT client;
  const HWND target = MouseTarget(p.x, p.y, &client);
  if (!target) return;
  const uint32_t base = button == MouseButton::Left    ? WM_LBUTTONDOWN
                        : button == MouseButton::Right ? WM_RBUTTONDOWN
                                                       : WM_MBUTTONDOWN;
  // The up and double-click numbers follow each down number: 0x0201, 0x0202, 0x0203 for the left
  // button.
  uint32_t message = down ? base : base + 1;
  if (down) {
    const uint32_t now = GetTickCount();
    const int half = kDoubleClickBox / 2;
    // The unsigned time difference stays right when the tick count wraps past zero.
    const bool second = lastPress.valid && lastPress.hwnd == target && lastPress.button == button &&
                        now - lastPress.time <= kDoubleClickMs &&
                        std::abs(p.x - lastPress.pt.x) <= half &&
                        std::abs(p.y - lastPress.pt.y) <= half;
    if (second && (detail::WindowClassStyle(target) & CS_DBLCLKS)) {
      message = base + 2;
      lastPress.valid = false;  // a third press starts a new pair
    } else {
      // A press that completes no pair becomes the first half of the next one, as does a second
      // press on a class without CS_DBLCLKS.
      lastPress = LastPress{target, button, now, p, true};
    }
  }
  PostInput(target, message, MouseFlags(), MAKELPARAM(client.x, client.y), {}, false);
}

void InputClose() {
  if (HWND main = detail::MainWindow()) PostMessage(main, WM_CLOSE, 0, 0);
}

void InputFocus(bool active) {
  // exchange returns the previous value, so a repeated report of the same state sends nothing.
  if (appFocus.exchange(active) == active) return;
  detail::ForEachTopLevel(PostActivate, active ? reinterpret_cast<void*>(1) : nullptr);
  if (!active) {
    // Keys held when the focus went are released.
    for (uint32_t vk = 1; vk < 256; ++vk) detail::SetAsyncKey(vk, false);
  }
}

bool AppHasFocus() { return appFocus.load(); }

std::string Utf8ToWindows1252(std::string_view s) {
  // Code points 0x80-0x9F of Windows-1252 hold these characters.
  static constexpr uint16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else {
      // A stray continuation byte or an invalid lead byte is skipped alone.
      ++i;
      continue;
    }
    // A sequence cut off by the end of the input is dropped and ends the conversion.
    if (i + n > s.size()) break;
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      const auto cc = static_cast<uint8_t>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += n;
    if (!ok) continue;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    // The index gives the byte: E2 82 AC decodes to 0x20AC, found at index 0, so 0x80 is written.
    // Zero entries mark unassigned bytes.
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] != 0 && kHigh[k] == cp) out.push_back(static_cast<char>(0x80 + k));
  }
  return out;
}

}  // namespace plat
