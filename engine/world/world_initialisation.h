// World initialisation: turns the partitioned tile map into playable territories (records,
// military base and settlement sites, names, first roads, continents), fills every settlement
// grid with ground, bonuses and base yields, and places the shrines and artifacts of a new game.
//
// Every draw comes from the synchronised game generator in the order written here.
#pragma once
#include <cstdint>

#include "engine/state/records.h"
#include "engine/world/bonuses.h"
#include "engine/world/map.h"

// Ground codes of a settlement tile (low byte of S_TILE::groundType); 255 is water.
inline constexpr int NUM_GROUND_CODES = 7;
inline constexpr const char* SZ_TILE_TYPES[NUM_GROUND_CODES] = {
    "Clear", "Rough", "Lightly Wooded", "Densely Wooded", "Rocky", "Worthless", "Wet",
};

// Ground code by base terrain and a draw of 10.
inline constexpr uint8_t groundTypeTable[NUM_BASE_TERRAINS][10] = {
    {255, 255, 255, 255, 255, 255, 255, 255, 255, 255},  // sea
    {0, 0, 0, 0, 0, 0, 1, 2, 2, 4},                      // plains
    {0, 0, 2, 2, 3, 3, 3, 3, 1, 4},                      // forest
    {0, 1, 1, 1, 1, 1, 1, 2, 2, 2},                      // swamp
    {0, 0, 1, 1, 2, 4, 4, 4, 4, 4},                      // mountains
    {0, 0, 0, 1, 4, 4, 4, 4, 4, 4},                      // wasteland
};

// Columns of the yield tables.
enum YIELD_COLUMNS { Y_FOOD = 0, Y_WOOD, Y_ENERGY, Y_IRON, Y_ENDURIUM, NUM_YIELDS };

// Base yield of a settlement tile by base terrain (sea tiles have fixed yields instead).
inline constexpr int terBaseProduction[NUM_BASE_TERRAINS][NUM_YIELDS] = {
    {0, 0, 900, 0, 0},        // sea, unused
    {800, 300, 150, 300, 100},  // plains
    {600, 800, 400, 600, 100},  // forest
    {400, 250, 600, 200, 100},  // swamp
    {400, 200, 150, 800, 100},  // mountains
    {0, 0, 0, 0, 0},            // wasteland
};

// Percent applied to the yields by planet colour.
inline constexpr int NUM_PLANET_COLOURS = 7;
inline constexpr int worldColorProductionEffects[NUM_PLANET_COLOURS][NUM_YIELDS] = {
    {100, 100, 100, 100, 100}, {200, 100, 100, 30, 30},   {100, 100, 50, 100, 100},
    {100, 30, 100, 100, 100},  {50, 100, 100, 100, 100},  {100, 100, 200, 200, 200},
    {100, 100, 100, 30, 200},
};

// Counters of CountTiles: ground codes 0..6 (water counts as 6), 7 off the grid.
inline constexpr int NUM_TILE_COUNTERS = 9;

// Shrines placed since the last InitSettlements.
extern int shrine;

// Rebuild every territory record from the map and find its base and settlement sites; 0 when a
// territory has no room for them or a tile belongs to a territory number the table cannot hold.
int ValidateWorld();
// The same on the finished map, plus names, first roads and continents.
int InitWorld();
int FindBaseLocation(tagTer* t);
int FindSettlementTile(tagTer* t);
// Index of map tile (x, y) in t's tileList, or -1.
int FindTileInTerritory(const tagTer* t, int x, int y);
void SetTerritoryBorder(tagTer* t);

// Sets up every settlement grid; with initTypes 0 only the yields are computed again.
void InitSettlements(int initTypes);
// Rolls ground codes and bonuses of t's 36 tiles; the number that are not water by the picture.
int SetSTileBuildable(tagTer* t);
// Water pixels in the 5 by 5 block of settlement tile (tileX, tileY) of the map tile whose
// picture starts at pixel (mapX, mapY).
int CountWater(int mapX, int mapY, int tileX, int tileY);
// Recolours every water pixel of t's settlement blocks as land.
void ForceNonWater(tagTer* t);
// Adds the 3 by 3 neighbourhood of settlement tile (x, y), centre twice, into count[0..8].
void CountTiles(const tagTer* t, int x, int y, int count[NUM_TILE_COUNTERS]);

// Places the shrines and artifacts of a new game; 1 (the planet is kept).
int PlaceGoodies();

// 1 when an orthogonal neighbour on the planet is a sea tile.
int TileTouchesOcean(const TILE* tile);
