// The race selection screen and its command's executor.
#include "screens/race_selection.h"

#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "screens/screens_services.h"

int raceSelectOrder[NUM_SEATS] = {};
int numRacesSelected = 0;

// Placeholders until the screen stands. Without a screen nobody can choose, which ends the game
// as a quit would.
void SelectRaces() {
  if (gameHooks.selectRaces) {
    gameHooks.selectRaces();
    return;
  }
  gameOver = 1;
}

void SelectRace(int pNum, int race) {
  if (pNum < 0 || pNum >= NUM_SEATS || race < 0 || race >= NUM_PLAYABLE_RACES) return;
  player[pNum].race = static_cast<int8_t>(race);
}

void InvalidateRaceSelect() {}
void DrawRaceSelect() {}
void DisableRaceSelect(bool flag) {}

KESTRANE_STATE_RESET(kResetState, [] {
  for (int& s : raceSelectOrder) s = 0;
  numRacesSelected = 0;
});
