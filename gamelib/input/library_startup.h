// Start-up helpers the library offers for programs without a start-up of their own. The game
// starts the pieces itself; these remain for tools.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

// Opens the display on the program's main window (the library's own window start-up is not
// part of this build), checks memory, makes the pool, starts the blitters, then the clock,
// keyboard and mouse; 0 at the first failure.
int32_t InitGL(int32_t x, int32_t y, int32_t depth, int32_t exclusive, int32_t maxMem,
               int32_t minMem);
void ShutdownGL();
// Stores the instance, show mode, application name (default "KVGame") and title (default
// "Kavorheim Game") and makes the program's folder the current folder; 1.
int32_t InitGLApp(plat::HINSTANCE hInstance, int32_t nCmdShow, const char* name, const char* title);

extern plat::HINSTANCE glAppInstance;
extern int32_t glAppCmdShow;
extern const char* glAppName;
extern const char* glAppTitle;
