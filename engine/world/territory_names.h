// Territory names: a constant list of names for each base terrain, handed out at random while
// a world is built. Once a drawn name is taken, the territory gets the terrain's name and a
// running number instead.
#pragma once

inline constexpr int kNumBaseTerrains = 6;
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

// Indexed by base terrain: 0 sea, 1 plains, 2 forest, 3 swamp, 4 mountains, 5 wasteland.
extern NAME_TABLE nameTable[kNumBaseTerrains];
extern const char* const terrainTypes[kNumBaseTerrains];
// Territories of each base terrain named since the last InitNameTable.
extern short numEach[kNumBaseTerrains];

// Clears every used mark and the counters; called when a world is initialised.
void InitNameTable();
// Names territory t after its base terrain, drawing from the synchronised generator.
void SelectTerritoryName(int t);
