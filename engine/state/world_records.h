// The world-map tile and the planet record, byte-copied into saved games and transfers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 2)

struct TILE {
  int8_t x;            // column
  int8_t y;            // row
  int16_t tNum;        // owning territory
  int8_t border;       // neighbour tile in another territory: 1 N, 2 W, 4 S, 8 E, 16 NW, 32 NE,
                       // 64 SW, 128 SE
  int8_t terrainTile;
  int8_t roads;
  uint8_t pad7;
  int16_t temp;
};

struct WORLD {
  int32_t randSeed1;
  int32_t randSeed2;
  int16_t numTerritories;
  int8_t w;
  int8_t h;
  int8_t color;              // planet type 0..5
  int8_t percentTerrain[6];  // index 0 ocean
  int8_t terSize;
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<TILE> && std::is_trivially_copyable_v<TILE>);
static_assert(alignof(TILE) <= 2);
static_assert(sizeof(TILE) == 10);
static_assert(offsetof(TILE, x) == 0);
static_assert(offsetof(TILE, y) == 1);
static_assert(offsetof(TILE, tNum) == 2);
static_assert(offsetof(TILE, border) == 4);
static_assert(offsetof(TILE, terrainTile) == 5);
static_assert(offsetof(TILE, roads) == 6);
static_assert(offsetof(TILE, pad7) == 7);
static_assert(offsetof(TILE, temp) == 8);

static_assert(std::is_standard_layout_v<WORLD> && std::is_trivially_copyable_v<WORLD>);
static_assert(alignof(WORLD) <= 2);
static_assert(sizeof(WORLD) == 20);
static_assert(offsetof(WORLD, randSeed1) == 0);
static_assert(offsetof(WORLD, randSeed2) == 4);
static_assert(offsetof(WORLD, numTerritories) == 8);
static_assert(offsetof(WORLD, w) == 10);
static_assert(offsetof(WORLD, h) == 11);
static_assert(offsetof(WORLD, color) == 12);
static_assert(offsetof(WORLD, percentTerrain) == 13);
static_assert(offsetof(WORLD, terSize) == 19);
