#include "engine/world/world_initialisation.h"

#include "engine/game/headless_hooks.h"

// Placeholder: treasures, artifacts and shrines are not placed yet.
int PlaceGoodies() {
  if (gameHooks.placeGoodies) return gameHooks.placeGoodies();
  return 1;
}
