#include "screens/screens_services.h"

#include <cstdio>

#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"

// Placeholders until the screens are built: no screen opens, so each answers as its player
// would by leaving it (cancel, back, or quit).

int RunMultiSetupDialog() { return 4; }

int RunMasterNetgameDialog() { return 6; }

int RunJoinGameDialog() { return 6; }

// A headless driver may answer the save screen; its answer is kept here until the next call.
char* RunSaveGameDialog(const char* name, int* isMap) {
  if (isMap != nullptr) *isMap = 0;
  if (!gameHooks.saveGameDialog) return nullptr;
  const char* chosen = gameHooks.saveGameDialog(name, isMap);
  if (chosen == nullptr) return nullptr;
  static char path[280];
  std::snprintf(path, sizeof(path), "%s", chosen);
  return path;
}

