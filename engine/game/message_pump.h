// The window-message pump that every wait of the game runs.
#pragma once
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
// Destroys the modeless dialog, if any.
void ClearModelessDialog();
