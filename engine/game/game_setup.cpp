#include "engine/game/game_setup.h"

#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/state/globals.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/state_reset.h"

int chMSGameType = 0;
int loadNetGame = 0;
int loadMultiRaces = 0;

// Placeholder for the setup screens: a headless driver answers. A program with a window and no
// driver keeps its windows alive, pumping, until the player ends the session; a run without
// either ends the session at once.
int GetGameOptions() {
  if (gameHooks.getGameOptions) return gameHooks.getGameOptions();
  if (hMainWnd == 0) return 0;
  while (!sessionDone) {
    if (plat::QueuedMessageCount() == 0) plat::SleepMs(5);
    CheckMessages();
  }
  return 0;
}

KESTRANE_STATE_RESET(kResetState, [] {
  chMSGameType = 0;
  loadNetGame = 0;
  loadMultiRaces = 0;
});
