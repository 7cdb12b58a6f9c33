// The library's message pump and message filter. The filter takes special keys, typed
// characters and mouse button messages into the key and mouse rings (keyboard.h, mouse.h);
// the pump empties the queue through it and waits while the program is in the background.
#pragma once
#include <cstdint>

#include "platform/messages.h"

// Set: the input queries pump messages themselves. The game clears it at start-up.
extern int32_t glProcessSystemEvents;
// The program is in the foreground. The pump follows WM_ACTIVATEAPP; the screens may set it.
extern int32_t bActive;
// Never set by the game: the pump then does not wait in the background.
extern int32_t bRunInBackground;
extern int32_t bApplicationRunning;
// Bit 0x1 keyboard started, 0x2 mouse started.
extern int32_t gInputState;

// A press, release or double click of the left or right mouse button: what the filter takes
// into the mouse ring.
bool IsMouseButtonMessage(uint32_t message);
// 1 when the filter took the message (the caller must not dispatch it), else 0.
int32_t GLProcessWindowEvent(plat::HWND hWnd, uint32_t message, plat::WPARAM wParam,
                             plat::LPARAM lParam);
// Empties the queue through the filter; a WM_QUIT ends the program with exit code 0. With the
// queue empty, blocks (dispatching) until the program is active again, unless it may run in the
// background. `options` is not used.
void ProcessSystemEventsEx(int32_t options);
// ProcessSystemEventsEx(0) while glProcessSystemEvents is set.
void ProcessSystemEvents();
// Waits for the next message and handles it as the pump does: activation noted, the filter
// first, a WM_QUIT ends the program with exit code 0. For waits that must not spin.
void WaitForSystemEvent();
