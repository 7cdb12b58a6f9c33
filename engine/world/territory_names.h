// Territory names: a constant list of names for each base terrain, handed out at random while
// a world is built. Once a drawn name is taken, the territory gets the terrain's name and a
// running number instead.
#pragma once

#include "engine/world/map.h"

// Longest name that fits a territory record's name field with its terminator.
inline constexpr int kMaxTerritoryNameLength = 24;

// One entry of a name list; only the used mark changes during a game.
struct TER_NAME {
  short used;
  const char* name;
};

struct NAME_TABLE {
  short numEntries;
  TER_NAME* table;
};

// Indexed by base terrain.
extern NAME_TABLE nameTable[NUM_BASE_TERRAINS];
extern const char* const terrainTypes[NUM_BASE_TERRAINS];
// Territories of each base terrain named since the last InitNameTable.
extern short numEach[NUM_BASE_TERRAINS];

// Clears every used mark and the counters; called when a world is initialised.
void InitNameTable();
// Names territory t after its base terrain, drawing from the synchronised generator.
void SelectTerritoryName(int t);
