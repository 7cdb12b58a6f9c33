// The program's own start-up and end for tests that need the whole game on its display: the null
// backend, the build's data folder as the program's folder, the first instance, the main window
// and the game's start; and the end putting all of it back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/game/message_pump.h"
#include "engine/game/startup.h"
#include "engine/game/startup_entry.h"
#include "gamelib/gfx_display_fixture.h"
#include "platform/backend.h"
#include "platform/path_translation.h"
#include "platform/windows.h"

// Fails the test (call it through ASSERT_NO_FATAL_FAILURE) when a step of the start-up fails.
inline void StartGameOnNullBackend() {
  startupBackend = "null";
  plat::SetProgramFolder(std::string(KESTRANE_BINARY_DIR) + "/game");
  ASSERT_EQ(InitFirstInstance(1), 1);
  ASSERT_EQ(DisplayMainWindow(1), 0);
  ASSERT_EQ(InitKavorGame(1, hMainWnd), 1);
}

// The game's end when it was started, then the main window, the backend, the program folder and
// the library's drawing state.
inline void EndGameOnNullBackend(bool started = true) {
  if (started) ShutdownKavorGame();
  if (hMainWnd != 0) plat::DestroyWindow(hMainWnd);
  hMainWnd = 0;
  plat::CloseBackend();
  plat::SetProgramFolder("");
  // The library's display settings (its pixel depth above all) outlive the game's end: put them
  // back as before the start, or the next test's windows find a display that is gone.
  ResetDrawingState();
}
