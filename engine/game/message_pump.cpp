#include "engine/game/message_pump.h"

#include "engine/state/globals.h"
#include "presentation/presentation_services.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/state_reset.h"

plat::HWND modelessDialog = 0;
plat::HWND hMainWnd = 0;
plat::HACCEL hAccel = nullptr;

namespace {

bool IsDismissInput(uint32_t m) {
  return m == plat::WM_KEYDOWN || m == plat::WM_SYSKEYDOWN || m == plat::WM_LBUTTONDOWN;
}

// Input that ends a balloon wherever the mouse is: a button pressed or released, a key pressed.
bool EndsBalloonWherever(uint32_t m) {
  return m == plat::WM_LBUTTONDOWN || m == plat::WM_LBUTTONUP || m == plat::WM_RBUTTONDOWN ||
         m == plat::WM_RBUTTONUP || m == plat::WM_KEYDOWN || m == plat::WM_SYSKEYDOWN;
}

// The modeless dialog takes the messages meant for it or its controls (its keys included).
bool DialogTakes(const plat::MSG& msg) {
  plat::MSG copy = msg;
  return plat::IsDialogMessageA(modelessDialog, &copy);
}

// A modal dialog's own loop ends with the session, as every wait of the game does.
[[maybe_unused]] const bool kDialogsEndWithTheSession =
    (plat::SetDialogSessionEnded([] { return sessionDone != 0; }), true);
// The main window's accelerator keys become its commands and type no character.
bool AcceleratorTakes(const plat::MSG& msg) {
  return hAccel != nullptr && plat::TranslateAcceleratorA(hMainWnd, hAccel, &msg) != 0;
}

}  // namespace

void IdleWait() {
  constexpr uint32_t kIdleMs = 4;
  if (plat::UsingVirtualClock() || plat::QueuedMessageCount() != 0) return;
  plat::SleepMs(kIdleMs);
}

void PumpMessagesFor(uint32_t ms, void (*eachPass)(), uint32_t restMs) {
  const uint32_t start = plat::GetTickCount();
  while (sessionDone == 0 && plat::GetTickCount() - start < ms) {
    if (plat::QueuedMessageCount() == 0) plat::SleepMs(restMs);
    CheckMessages();
    if (eachPass != nullptr) eachPass();
  }
}

int CheckMessages() {
  // With a main window its 66 ms timer ticks; without one (a headless run) every poll of the
  // pump stands for a tick, so received commands are still dispatched.
  if (hMainWnd == 0) MainWndTimer();
  plat::MSG msg;
  if (!plat::PeekMessage(&msg, plat::PM_REMOVE)) return 0;
  if (msg.message == plat::WM_QUIT) {
    sessionDone = 1;
    gameOver = 1;
    return 1;
  }
  if (fullScreenVideoMode && IsDismissInput(msg.message)) {
    // The press ends the video and is dropped; the next message is handled in its place.
    EndVideo();
    fullScreenVideoMode = 0;
    if (!plat::GetMessage(&msg)) {
      sessionDone = 1;
      gameOver = 1;
      return 1;
    }
  }
  if (balloonIsOn) {
    if (EndsBalloonWherever(msg.message)) {
      EndBalloonHelp();
    } else if (msg.message == plat::WM_MOUSEMOVE &&
               (plat::GET_X_LPARAM(msg.lParam) != startP.x ||
                plat::GET_Y_LPARAM(msg.lParam) != startP.y)) {
      EndBalloonHelp();
    }
  }
  if (modelessDialog != 0 && DialogTakes(msg)) return 0;
  if (AcceleratorTakes(msg)) return 0;
  plat::TranslateMessage(&msg);
  plat::DispatchMessage(&msg);
  return 0;
}

void ClearModelessDialog() {
  if (modelessDialog == 0) return;
  plat::SetWindowProc(modelessDialog, nullptr);
  modelessDialog = 0;
}

KESTRANE_STATE_RESET(kResetState, [] {
  modelessDialog = 0;
  hMainWnd = 0;
});
