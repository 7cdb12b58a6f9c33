/*
 * Drains the message queue and offers each message to the filter, which puts special keys,
 * characters and mouse buttons into the rings. What the filter declines is translated and
 * dispatched; translating a key-down is what produces the WM_CHAR that the filter takes on a later
 * turn. Activation is noted before the filter runs, because bActive decides whether a pump that
 * finds the queue empty returns or blocks.
 */
#include "gamelib/input/event_pump.h"

#include <cstdlib>

#include "gamelib/gfx/display_startup.h"
#include "gamelib/input/keyboard.h"
#include "gamelib/input/mouse.h"

int32_t glProcessSystemEvents = 1;
int32_t bActive = 0;
int32_t bRunInBackground = 0;
int32_t bApplicationRunning = 0;
int32_t gInputState = 0;

namespace {

// The activation handler of the library's own window is not part of this program, so the pump
// keeps bActive in step with the system's activation messages itself.
void NoteActivation(const plat::MSG& msg) {
  if (msg.message == plat::WM_ACTIVATEAPP) bActive = msg.wParam != 0 ? 1 : 0;
}

void TranslateAndDispatch(const plat::MSG& msg) {
  plat::TranslateMessage(&msg);
  plat::DispatchMessage(&msg);
}

}  // namespace

bool IsMouseButtonMessage(uint32_t message) {
  switch (message) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONUP:
    case plat::WM_LBUTTONDBLCLK:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_RBUTTONUP:
    case plat::WM_RBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

int32_t GLProcessWindowEvent(plat::HWND hWnd, uint32_t message, plat::WPARAM wParam,
                             plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_MOVE:
      // Moves of other windows must not shift the screen port's origin. The 0 returned lets the
      // window procedure see the move too.
      if (hWnd != 0 && hWnd == GameHWnd)
        AdjustMainOffportWindowLink(hWnd, plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      return 0;
    case plat::WM_KEYDOWN:
    case plat::WM_SYSKEYDOWN: {
      const int32_t code = SpecialKeyCode(static_cast<uint32_t>(wParam));
      if (code == 0) return 0;  // the system makes characters of it
      StoreKey(code);
      return 1;
    }
    case plat::WM_CHAR:
      // A zero character is dropped yet still counts as taken, so it is not dispatched.
      if (wParam != 0) StoreKey(static_cast<int32_t>(wParam & 0xFF));
      return 1;
    default:
      if (!IsMouseButtonMessage(message)) return 0;
      StoreMouseEvent(message, static_cast<int32_t>(wParam), plat::GET_X_LPARAM(lParam),
                      plat::GET_Y_LPARAM(lParam));
      return 1;
  }
}

void ProcessSystemEventsEx(int32_t) {
  plat::MSG msg;
  if (plat::PeekMessage(&msg, plat::PM_REMOVE)) {
    do {
      NoteActivation(msg);
      // In a do-while, continue goes to the condition, so a taken message skips dispatching and
      // the next one is fetched.
      if (GLProcessWindowEvent(msg.hwnd, msg.message, msg.wParam, msg.lParam)) continue;
      if (msg.message == plat::WM_QUIT) std::exit(0);
      TranslateAndDispatch(msg);
    } while (plat::PeekMessage(&msg, plat::PM_REMOVE));
    // A call that handled messages returns even while inactive; the wait below is left to a call
    // that finds the queue empty.
    return;
  }
  if (bRunInBackground) return;
  while (!bActive) {
    // GetMessage gives 0 for WM_QUIT. Messages fetched in this loop bypass the filter, so keys and
    // clicks arriving here do not enter the rings.
    if (!plat::GetMessage(&msg)) std::exit(0);
    NoteActivation(msg);
    TranslateAndDispatch(msg);
  }
}

void ProcessSystemEvents() {
  if (glProcessSystemEvents) ProcessSystemEventsEx(0);
}

void WaitForSystemEvent() {
  plat::MSG msg;
  if (!plat::GetMessage(&msg)) std::exit(0);
  NoteActivation(msg);
  if (GLProcessWindowEvent(msg.hwnd, msg.message, msg.wParam, msg.lParam)) return;
  TranslateAndDispatch(msg);
}
