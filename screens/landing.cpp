// The landing-site selection screen and its command's executor.
#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "screens/screens_services.h"

// Placeholders until the screen stands. Without a screen nobody can choose, which ends the game
// as a quit would.
void SelectHomeTerritories() {
  if (gameHooks.selectHomeTerritories) {
    gameHooks.selectHomeTerritories();
    return;
  }
  gameOver = 1;
}

void SelectHome(int pNum, int tNum) {
  if (pNum < 0 || pNum >= NUM_SEATS || tNum < 1 || tNum > LastTerritoryNumber()) return;
  player[pNum].homeTerritory = static_cast<int16_t>(tNum);
  territory[tNum].owner = static_cast<int8_t>(pNum);
}

void InvalidateLanding() {}
void DrawLanding() {}
void DisableLanding(bool flag) {}
