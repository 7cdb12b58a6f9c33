// A small planet for the landing screen: 20 by 20 tiles in a 4 by 4 grid of territories of 5 by 5
// tiles, numbered row by row from 1, each adjacent to those beside, above and below it, with a
// planet picture painted by terrain (so the map draws as the game draws a generated planet):
//
//    1 sea        2 plains     3 forest     4 sea
//    5 mountains  6 plains     7 swamp      8 plains
//    9 wasteland 10 forest    11 plains    12 mountains
//   13 sea       14 swamp     15 plains    16 sea
//
// The land is one continent (0); each sea is its own (1 to 4). Mountains have ten unbuildable
// settlement tiles; every other land tile is buildable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/ai_services.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/planet_palettes.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/territory_names.h"
#include "screens/landing.h"
#include "screens/race_selection.h"

namespace landing_fixture {

inline constexpr int kGridTerrain[16] = {0, 1, 2, 0, 4, 1, 3, 1, 5, 2, 1, 4, 0, 3, 1, 0};
inline constexpr int kSide = 5;

// The planet picture: one byte a pixel, 32 by 32 a tile, a band by terrain and a light level.
inline std::vector<uint8_t>& Picture() {
  static std::vector<uint8_t> picture;
  return picture;
}

inline void PaintPicture() {
  const int w = world.w * PIXELS_PER_TILE, h = world.h * PIXELS_PER_TILE;
  std::vector<uint8_t>& picture = Picture();
  picture.assign(static_cast<size_t>(w) * h, 0);
  static constexpr int kBand[NUM_BASE_TERRAINS] = {BAND_WATER, BAND_LAND, BAND_WOOD, BAND_MARSH, BAND_STEEP, BAND_DRY};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int t = worldMap[y / PIXELS_PER_TILE][x / PIXELS_PER_TILE].tNum;
      const int terrain = territory[t].baseTerrain;
      // Rolling light: hills on land, swell at sea.
      const int light = terrain == 0 ? 2 + ((x / 9 + y / 13) % 3) : 1 + ((x * 3 / 17 + y * 5 / 23 + (x ^ y) / 31) % 7);
      picture[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(kBand[terrain] + light);
    }
  }
  bitmapWidth = w;
  bitmapHeight = h;
  bitmapSize = w * h;
  displayColor = picture.data();
}

inline void ForgetPicture() {
  if (displayColor == Picture().data()) {
    displayColor = nullptr;
    bitmapWidth = bitmapHeight = bitmapSize = 0;
  }
}

inline void BuildGridWorld() {
  std::memset(territory, 0, sizeof territory);
  std::memset(worldMap, 0, sizeof worldMap);
  world.w = 20;
  world.h = 20;
  world.color = 0;
  world.numTerritories = 16;
  for (int y = 0; y < world.h; ++y) {
    for (int x = 0; x < world.w; ++x) {
      worldMap[y][x].x = static_cast<int8_t>(x);
      worldMap[y][x].y = static_cast<int8_t>(y);
    }
  }
  territory[0].owner = OWNER_NONE;
  for (int t = 1; t <= 16; ++t) {
    tagTer& ter = territory[t];
    const int row = (t - 1) / 4, col = (t - 1) % 4;
    const int terrain = kGridTerrain[t - 1];
    ter.tNum = static_cast<int16_t>(t);
    ter.owner = OWNER_NONE;
    ter.baseTerrain = static_cast<int8_t>(terrain);
    ter.continent = static_cast<int8_t>(terrain == 0 ? 1 + (t == 4) + 2 * (t == 13) + 3 * (t == 16) : 0);
    std::snprintf(ter.name, sizeof ter.name, "%s %d", terrainTypes[terrain], t);
    int n = 0;
    for (int y = row * kSide; y < (row + 1) * kSide; ++y) {
      for (int x = col * kSide; x < (col + 1) * kSide; ++x) {
        worldMap[y][x].tNum = static_cast<int16_t>(t);
        worldMap[y][x].terrainTile = static_cast<int8_t>(terrain == 0 ? CLASS_SEA : CLASS_PLAINS);
        ter.tileList[n++] = TileRefAt(x, y);
      }
    }
    ter.numTiles = static_cast<int8_t>(n);
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      S_TILE& tile = ter.settlement[i];
      tile.x = static_cast<int8_t>(i % SETTLEMENT_SIDE);
      tile.y = static_cast<int8_t>(i / SETTLEMENT_SIDE);
      const bool rock = terrain == TERRAIN_MOUNTAINS && i % 36 < 10;
      tile.groundType = static_cast<int16_t>(terrain == 0 ? GROUND_WATER : rock ? GROUND_UNBUILDABLE : 1);
    }
    ter.settlementTile = 14;
    ter.milBaseTile = 21;
    ter.numBuildingSites = static_cast<int8_t>(NumBuildingSites(&ter));
  }
  for (int t = 1; t <= 16; ++t) {
    const int row = (t - 1) / 4, col = (t - 1) % 4;
    const int around[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
    for (const auto& rc : around) {
      if (rc[0] < 0 || rc[0] > 3 || rc[1] < 0 || rc[1] > 3) continue;
      AddConnection(territory[t], rc[0] * 4 + rc[1] + 1);
      territory[t].adjacentTerritories = static_cast<int8_t>(territory[t].adjacentTerritories + 1);
    }
  }
  InitContinents();
  PaintPicture();
}

// numPlayers seats with their races; seat `local` (if any) is this machine's human, the others
// computers; the race order is `order`.
inline void SetSeats(std::initializer_list<int> order, int local, int skill) {
  numPlayers = static_cast<int32_t>(order.size());
  computerSkill = skill;
  localHumanPlayer = local >= 0 ? local : 0;
  human = &player[localHumanPlayer];
  for (int p = 0; p < NUM_SEATS; ++p) {
    player[p].pNum = static_cast<int8_t>(p);
    player[p].race = static_cast<int8_t>(p < numPlayers ? p : RACE_NONE);
    player[p].controller = p >= numPlayers ? CONTROLLER_EMPTY
                           : p == local    ? CONTROLLER_LOCAL_HUMAN
                                           : CONTROLLER_FIRST_COMPUTER;
    player[p].homeTerritory = 0;
  }
  int i = 0;
  for (int seat : order) raceSelectOrder[i++] = seat;
}

// The screen point in the middle of territory t's middle tile.
inline POINT TerritoryPoint(int t) {
  const int row = (t - 1) / 4, col = (t - 1) % 4;
  const POINT origin = LandingTileOrigin(col * kSide + 2, row * kSide + 2);
  const LandingMapScale s = LandingScale(world.w, world.h);
  return POINT{origin.x + s.size / 2, origin.y + s.size / 2};
}

}  // namespace landing_fixture
