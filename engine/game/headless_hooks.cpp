/*
 * Holds the one hook table, and a state reset empties it.
 */
#include "engine/game/headless_hooks.h"
#include "platform/state_reset.h"

GameHooks gameHooks;

void NoteStep(const char* step) {
  if (gameHooks.trace) gameHooks.trace(step);
}

KESTRANE_STATE_RESET(kResetHooks, [] {
  gameHooks = GameHooks{};
});
