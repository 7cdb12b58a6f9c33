#include "engine/game/startup.h"

#include "commands/network_services.h"
#include "engine/game/allocation_registry.h"
#include "engine/state/globals.h"
#include "engine/world/terrain_relief.h"
#include "presentation/presentation_services.h"

void GameExit(int disconnect) {
  inGame = 0;
  CleanUpNetSave();
  if (disconnect && netType != 0) DisconnectPlayer(localHumanPlayer, 0);
  EndVideo();
  UnloadAllSprites();
  // The planet picture is a registry block; free it through its owner so its pointers clear.
  FreeWorldView();
  InitMemAlloc();
  if (disconnect) NetShutdown();
}

// The windows, pictures and library shut-down that the orderly end runs come with the
// presentation; what exists of it runs here.
void AppExit() { GameExit(1); }

// Placeholders until the windows exist.
void CreateIntroWnd() {}
void DestroyIntroWnd() {}
void TestMemory() {}
