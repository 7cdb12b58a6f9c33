// The window-message pump that every wait of the game runs.
#pragma once
#include <cstdint>

#include "platform/accelerators.h"
#include "platform/messages.h"

// The modeless dialog that takes its own messages, if one is open.
extern plat::HWND modelessDialog;
// The main window, which owns the accelerator table.
extern plat::HWND hMainWnd;
// The main window's accelerator table (made at start-up), or null.
extern plat::HACCEL hAccel;

// Handles at most one pending message; 1 when it was the quit message, else 0.
int CheckMessages();
// For loops that poll for input: rests a few milliseconds when no message is waiting, so that a
// screen or a wait left open does not keep a processor busy. Nothing on the virtual clock, whose
// time moves only when a test moves it.
void IdleWait();
// Pumps messages for ms milliseconds of the library clock (virtual in tests), resting restMs
// whenever none waits; eachPass (null: nothing) runs after every pump, for a screen that keeps
// drawing or animating meanwhile. Ends early when the session ends.
void PumpMessagesFor(uint32_t ms, void (*eachPass)() = nullptr, uint32_t restMs = 5);
// Destroys the modeless dialog, if any.
void ClearModelessDialog();
