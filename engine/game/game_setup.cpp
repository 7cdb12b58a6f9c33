#include "engine/game/game_setup.h"

#include "engine/game/headless_hooks.h"
#include "platform/state_reset.h"

int chMSGameType = 0;

// Placeholder for the setup screens: a headless driver answers, otherwise the session ends.
int GetGameOptions() {
  if (gameHooks.getGameOptions) return gameHooks.getGameOptions();
  return 0;
}

KESTRANE_STATE_RESET(kResetState, [] {
  chMSGameType = 0;
});
