#include "engine/game/headless_hooks.h"

GameHooks gameHooks;

void NoteStep(const char* step) {
  if (gameHooks.trace) gameHooks.trace(step);
}
