#include "support/fixture_world.h"

#include <cstdio>
#include <cstring>

#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

void Connect(int a, int b) {
  AddConnection(territory[a], b);
  territory[a].adjacentTerritories = static_cast<int8_t>(territory[a].adjacentTerritories + 1);
}

}  // namespace

void BuildFixtureWorld(const FixtureWorldOptions& options) {
  const int land = options.landCount < 1 ? 1 : (options.landCount > 3 ? 3 : options.landCount);
  const int count = land + 1;
  world.w = 20;
  world.h = 20;
  world.numTerritories = static_cast<int16_t>(count);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      TILE& tile = worldMap[y][x];
      tile.x = static_cast<int8_t>(x);
      tile.y = static_cast<int8_t>(y);
      tile.tNum = 0;
    }
  }
  for (int t = 1; t <= count; ++t) {
    tagTer& ter = territory[t];
    std::memset(&ter, 0, sizeof ter);
    ter.tNum = static_cast<int16_t>(t);
    ter.owner = OWNER_NONE;
    ter.baseTerrain = static_cast<int8_t>(t <= land ? 1 : 0);
    std::snprintf(ter.name, sizeof ter.name, "Fixture %d", t);
    int n = 0;
    for (int y = 0; y < 5; ++y) {
      for (int x = (t - 1) * 5; x < t * 5; ++x) {
        worldMap[y][x].tNum = static_cast<int16_t>(t);
        ter.tileList[n++] = TileRef{static_cast<uint32_t>(y * MAX_WORLD_SIZE + x + 1)};
      }
    }
    ter.numTiles = static_cast<int8_t>(n);
    for (int i = 0; i < SETTLEMENT_TILES; ++i) {
      S_TILE tile = ter.settlement[i];
      tile.x = static_cast<int8_t>(i % SETTLEMENT_SIDE);
      tile.y = static_cast<int8_t>(i / SETTLEMENT_SIDE);
      tile.groundType = static_cast<int16_t>(t <= land ? 1 : GROUND_WATER);
      ter.settlement[i] = tile;
    }
    ter.settlementTile = 14;
    ter.milBaseTile = 21;
  }
  for (int t = 1; t < count; ++t) {
    Connect(t, t + 1);
    Connect(t + 1, t);
  }
}

void LandSeatsInFixtureWorld() {
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
    const int t = p + 1;
    player[p].homeTerritory = static_cast<int16_t>(t <= world.numTerritories ? t : -1);
  }
}
