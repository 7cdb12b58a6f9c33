// The world map layer: the planet's tile grid, the tiles, borders and neighbours of each
// territory, its owner, and the buildings on its settlement grid. Generation, initialisation,
// relief, roads, movement, buildings and the computer players all reach the map through these,
// so every bound (the 40 by 40 grid, the 48-entry tile list, the 112 territory records, the 36
// settlement tiles) is checked in one place, whatever a saved game put in the records.
//
// This layer sits directly on the game-state tables: it draws from no generator, pumps no
// messages and calls nothing above engine/state.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/records.h"

// --- terrains ---------------------------------------------------------------------------------

// Base terrains of a territory (tagTer::baseTerrain). Their names are terrainTypes of
// territory_names.h; the terrain mix world.percentTerrain is indexed by them.
enum BASE_TERRAINS : int8_t {
  TERRAIN_SEA = 0,
  TERRAIN_PLAINS = 1,
  TERRAIN_FOREST = 2,
  TERRAIN_SWAMP = 3,
  TERRAIN_MOUNTAINS = 4,
  TERRAIN_WASTELAND = 5,
};
inline constexpr int NUM_BASE_TERRAINS = 6;
// Plains to mountains, in that order: the terrains a repaired territory may get.
inline constexpr int NUM_HABITABLE_TERRAINS = TERRAIN_MOUNTAINS - TERRAIN_PLAINS + 1;

// Terrain classes of a map tile's picture (TILE::terrainTile).
enum TERRAIN_CLASSES : int8_t {
  CLASS_SEA = 0,
  CLASS_SWAMP = 1,
  CLASS_FOREST = 2,
  CLASS_PLAINS = 3,
  CLASS_HILLS = 4,
  CLASS_MOUNTAINS = 5,
  CLASS_WASTELAND = 6,
};
inline constexpr int NUM_TERRAIN_CLASSES = 7;

constexpr bool IsSeaTerritory(const tagTer& t) { return t.baseTerrain == TERRAIN_SEA; }
// The territory's base terrain is one of the six (a damaged record may hold anything).
constexpr bool HasBaseTerrain(const tagTer& t) {
  return t.baseTerrain >= TERRAIN_SEA && t.baseTerrain < NUM_BASE_TERRAINS;
}

// --- directions and borders -------------------------------------------------------------------

// Generation's walk directions: 0 north, 1 south, 2 east, 3 west.
inline constexpr int walkX[4] = {0, 0, 1, -1};
inline constexpr int walkY[4] = {-1, 1, 0, 0};

// Initialisation's neighbour offsets: north, west, east, south.
inline constexpr int xOff[4] = {0, -1, 1, 0};
inline constexpr int yOff[4] = {-1, 0, 0, 1};

// Bits of TILE::border, one per neighbour tile in another territory.
inline constexpr int BORDER_N = 1;
inline constexpr int BORDER_W = 2;
inline constexpr int BORDER_S = 4;
inline constexpr int BORDER_E = 8;
inline constexpr int BORDER_NW = 16;
inline constexpr int BORDER_NE = 32;
inline constexpr int BORDER_SW = 64;
inline constexpr int BORDER_SE = 128;

// tNum of a map tile that no territory has taken yet.
inline constexpr int16_t TILE_UNASSIGNED = -1;

// The highest territory number that may own map tiles. World initialisation raises
// numTerritories to the highest owner plus one, and the table ends at 111.
inline constexpr int HIGHEST_TILE_OWNER = MAX_TERRITORY_NUMBER - 1;

// --- the planet -------------------------------------------------------------------------------
// The generator's inner loops ask these for every tile, so they are inline.

// The planet's columns and rows, held to the 40 by 40 map whatever world.w and world.h say.
inline int PlanetWidth() { return std::clamp<int>(world.w, 0, MAX_WORLD_SIZE); }
inline int PlanetHeight() { return std::clamp<int>(world.h, 0, MAX_WORLD_SIZE); }
// 1 when (x, y) lies on the planet, else 0.
inline int OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < PlanetWidth() && y < PlanetHeight() ? 1 : 0;
}
// The map entry of planet tile (x, y), or null off the planet.
inline TILE* TileAt(int x, int y) { return OnMap(x, y) ? &worldMap[y][x] : nullptr; }
// The territory record owning planet tile (x, y), or -1 for an unassigned tile, one off the
// planet, or a number outside the table.
inline int TileOwner(int x, int y) {
  const TILE* tile = TileAt(x, y);
  const int t = tile != nullptr ? tile->tNum : -1;
  return t >= 0 && t < NUM_TERRITORY_RECORDS ? t : -1;
}
// Column and row of a worldMap entry.
inline int TileColumn(const TILE* tile) {
  return static_cast<int>(tile - &worldMap[0][0]) % MAX_WORLD_SIZE;
}
inline int TileRow(const TILE* tile) {
  return static_cast<int>(tile - &worldMap[0][0]) / MAX_WORLD_SIZE;
}

// --- the tiles of a territory -----------------------------------------------------------------

// Entries of t's tileList in use: numTiles held to the 48 entries the list has.
inline int ListedTileCount(const tagTer& t) {
  return std::clamp<int>(t.numTiles, 0, MAX_TILES_PER_TERRITORY);
}
// The map tile that entry i of t's tileList names, or null for an entry past the list in use or
// a reference outside the map.
TILE* ListedTile(const tagTer& t, int i);
// The map tile of t's settlement (entry settlementTile of its tileList), or null when it has none.
TILE* SettlementMapTile(const tagTer& t);

// Lists t's tiles in row-major order into tileList, writing each tile's own x and y, and sets
// numTiles. SortTileList also sets each listed tile's border.
void TempTileList(int t);
void SortTileList(int t);
// Border bits of tile (x, y) relative to territory tNum. A neighbour off the planet to the west
// or north never counts as a border, one to the east or south always does.
int GetBorder(int x, int y, int tNum);

// --- neighbours -------------------------------------------------------------------------------

// True when territory u is in t's connections (bit u mod 16 of word u div 16); false for a
// number outside the table.
inline bool IsConnected(const tagTer& t, int u) {
  if (u < 0 || u >= NUM_TERRITORY_RECORDS) return false;
  const auto word = static_cast<uint16_t>(PACKED_GET(t.connections, u / 16));
  return ((word >> (u % 16)) & 1) != 0;
}
// Real neighbours of t in number order, read from the bits of its connections, until fn
// returns true; whether it did. Record 0 is never a neighbour.
template <typename Fn>
bool AnyNeighbour(const tagTer* t, Fn fn) {
  constexpr int kWordBits = 16;
  constexpr int kWords = (NUM_TERRITORY_RECORDS + kWordBits - 1) / kWordBits;
  for (int w = 0; w < kWords; ++w) {
    unsigned bits = static_cast<uint16_t>(PACKED_GET(t->connections, w));
    if (w == 0) bits &= ~1u;
    while (bits != 0) {
      const int u = w * kWordBits + std::countr_zero(bits);
      bits &= bits - 1;
      if (u >= NUM_TERRITORY_RECORDS) return false;
      if (IsRealTerritory(territory[u]) && fn(&territory[u])) return true;
    }
  }
  return false;
}
// Real neighbours of t in number order.
template <typename Fn>
void ForEachNeighbour(const tagTer* t, Fn fn) {
  AnyNeighbour(t, [&](tagTer* n) {
    fn(n);
    return false;
  });
}
// Puts territory u into t's connections; numbers outside the table are ignored.
void AddConnection(tagTer& t, int u);
// Rebuilds t's connections from the orthogonal neighbours of the tiles in its tileList.
void MakeConnections(int t);
// 1 when a real neighbour of t has that base terrain.
int TerritoryTouchesTerrain(const tagTer* t, int terrain);
// 1 for a sea territory with a real land neighbour.
int IsCoastalTerritory(const tagTer* t);

// --- owners -----------------------------------------------------------------------------------

constexpr bool IsSeat(int pNum) { return pNum >= 0 && pNum < NUM_SEATS; }
// The seat record that owns t, or null for an unowned territory, a stray owner byte or no t.
PLAYER* OwnerOf(const tagTer* t);

// --- the settlement grid ----------------------------------------------------------------------

// These two sit under nearly every rule and computer-player loop, so they are inline and read
// the records directly.

// Whether t is one of the territory records 1..111 (a pointer to the start of one of them).
inline bool IsTerritoryRecord(const tagTer* t) {
  // Below record 1 (null included) the unsigned offset wraps past the end of the range.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(&territory[1]);
  return offset < (NUM_TERRITORY_RECORDS - 1) * sizeof(tagTer) && offset % sizeof(tagTer) == 0;
}
// The building anchored at settlement tile where of t, or null: none, a tile out of range, or a
// reference that does not name a live record standing on that tile.
inline tagBuilding* BuildingAt(const tagTer* t, int where) {
  if (!IsTerritoryRecord(t) || where < 0 || where >= SETTLEMENT_TILES) return nullptr;
  tagBuilding* b = ResolveBuilding(t->settlement[where].building);
  // A reference left behind by a freed or reused record names nothing here.
  if (b == nullptr || b->type == NO_BUILDING || b->tNum != t->tNum || b->position != where) {
    return nullptr;
  }
  return b;
}
// First settlement tile from first on with a building of the class; -1 when none.
int FindBuilding(const tagTer* t, int buildingClass, int first);
// The same for complete buildings only.
int FindCompletedBuilding(const tagTer* t, int buildingClass, int first);
// The same for complete buildings that are switched on.
int FindActiveBuilding(const tagTer* t, int buildingClass, int first);
