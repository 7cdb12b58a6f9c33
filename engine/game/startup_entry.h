// The program's entry: WinMain runs the start-up steps, the session loop and the orderly end.
#pragma once
#include "platform/messages.h"
#include "platform/win_types.h"

// The program: 0 after a normal end (and at once for a second copy or an unknown switch), -1
// when the library cannot be started, -2 when AppInit fails, -3 without a main window, -4 when
// the talking-head dictionary cannot be opened.
int WinMain(plat::HINSTANCE hInstance, plat::HINSTANCE hPrevInstance, char* lpszCmdParam,
            int nCmdShow);
// Registers the six window classes; 1.
int InitFirstInstance(plat::HINSTANCE hInstance);
