#include "engine/world/world_generation.h"

#include "engine/game/headless_hooks.h"

// Placeholder: planets are not generated yet. A headless driver may build one.
void GenWorld() {
  if (gameHooks.generateWorld) gameHooks.generateWorld();
}
