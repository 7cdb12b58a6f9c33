/*
 * Names territories from per-terrain lists, falling back to a numbered terrain word. The used
 * marks and counters carry over from call to call, so InitNameTable has to run before a new world
 * is named; the state reset runs it too.
 */
#include "engine/world/territory_names.h"

#include <cstdio>
#include <cstring>

#include "engine/game/assertion.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"

const char* const terrainTypes[NUM_BASE_TERRAINS] = {"Sea",   "Plains",    "Forest",
                                                     "Swamp", "Mountains", "Wasteland"};
short numEach[NUM_BASE_TERRAINS];

void InitNameTable() {
  for (NAME_TABLE& list : nameTable) {
    for (int i = 0; i < list.numEntries; ++i) list.table[i].used = 0;
  }
  for (short& count : numEach) count = 0;
}

void SelectTerritoryName(int t) {
  KASSERT(t >= 0 && t < NUM_TERRITORY_RECORDS);
  const int k = territory[t].baseTerrain;
  KASSERT(k >= 0 && k < NUM_BASE_TERRAINS);
  ++numEach[k];

  const NAME_TABLE& list = nameTable[k];
  const int i = MyRandom(list.numEntries, "SelectTerritoryName");

  // The whole field is written, so the bytes after the terminator are zero in saved games.
  char name[TERRITORY_NAME_SIZE] = {};
  // The counter rises even when a list name is taken: if two Forest territories got list names and
  // the third draws a used one, it becomes "Forest #3".
  if (list.numEntries == 0 || list.table[i].used) {
    std::snprintf(name, sizeof name, "%s #%d", terrainTypes[k], numEach[k]);
  } else {
    std::snprintf(name, sizeof name, "%s", list.table[i].name);
    list.table[i].used = 1;
  }
  std::memcpy(territory[t].name, name, sizeof name);
}

KESTRANE_STATE_RESET(kResetRecords, [] {
  InitNameTable();
});
