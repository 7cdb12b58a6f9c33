/*
 * Writes a row of small territories straight into the global map and territory tables, so that
 * rule tests work on a planet whose numbers they know. BuildFixtureWorld picks the chain, sizes
 * and clears the map, builds the territories and joins neighbours last. LandSeatsInFixtureWorld
 * reads the territory count this leaves behind and the caller's numPlayers, so both must be set
 * before it runs.
 */
#include "support/fixture_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

constexpr int kSide = 5;  // each territory is a 5 by 5 square of map tiles

// Joins one way only, so the caller makes a second call with the numbers swapped. The count goes
// up on each call, even for a pair already joined.
void Connect(int a, int b) {
  AddConnection(territory[a], b);
  territory[a].adjacentTerritories = static_cast<int8_t>(territory[a].adjacentTerritories + 1);
}

// The chain the default options describe: landCount plains territories and a sea after them.
std::vector<FixtureTerritory> DefaultChain(int landCount) {
  // One place of the eight is kept for the sea: a landCount of 0 gives one land territory and a
  // sea, 12 gives seven and a sea.
  const int land = std::clamp(landCount, 1, kMaxFixtureTerritories - 1);
  std::vector<FixtureTerritory> chain(static_cast<size_t>(land + 1));
  chain.back().terrain = 0;
  return chain;
}

void SetYields(S_TILE& tile, int food, int energy, int wood, int iron, int endurium) {
  tile.food = static_cast<int16_t>(food);
  tile.energy = static_cast<int16_t>(energy);
  tile.wood = static_cast<int16_t>(wood);
  tile.iron = static_cast<int16_t>(iron);
  tile.endurium = static_cast<int16_t>(endurium);
}

// Wipes the whole record first, adjacency count included, so it must run before Connect touches
// the territory.
void BuildTerritory(int t, const FixtureTerritory& spec) {
  tagTer& ter = territory[t];
  std::memset(&ter, 0, sizeof ter);
  ter.tNum = static_cast<int16_t>(t);
  ter.owner = static_cast<int8_t>(spec.owner >= 0 && spec.owner < NUM_SEATS ? spec.owner
                                                                             : OWNER_NONE);
  ter.baseTerrain = static_cast<int8_t>(spec.terrain);
  ter.continent = static_cast<int8_t>(spec.continent);
  ter.population = static_cast<int16_t>(spec.population);
  ter.morale = static_cast<int8_t>(spec.morale);
  std::snprintf(ter.name, sizeof ter.name, "Fixture %d", t);
  int n = 0;
  for (int y = 0; y < kSide; ++y) {
    // Territory 2 takes columns 5 to 9 of rows 0 to 4.
    for (int x = (t - 1) * kSide; x < t * kSide; ++x) {
      worldMap[y][x].tNum = static_cast<int16_t>(t);
      // The reference is the flat map index plus one, so the tile at 0, 0 is stored as 1 and
      // differs from the zeroed entries after the 25 used ones.
      ter.tileList[n++] = TileRef{static_cast<uint32_t>(y * MAX_WORLD_SIZE + x + 1)};
    }
  }
  ter.numTiles = static_cast<int8_t>(n);
  const bool sea = spec.terrain == TERRAIN_SEA;
  for (int i = 0; i < SETTLEMENT_TILES; ++i) {
    S_TILE tile = ter.settlement[i];
    tile.x = static_cast<int8_t>(i % SETTLEMENT_SIDE);
    tile.y = static_cast<int8_t>(i / SETTLEMENT_SIDE);
    tile.groundType = static_cast<int16_t>(sea ? GROUND_WATER : 1);
    SetYields(tile, spec.food, spec.energy, spec.wood, spec.iron, spec.endurium);
    ter.settlement[i] = tile;
  }
  // A listed tile replaces all five yields: one that names only food loses the territory's wood
  // and iron. An index outside the grid is skipped.
  for (const FixtureTile& own : spec.tiles) {
    if (own.index < 0 || own.index >= SETTLEMENT_TILES) continue;
    S_TILE tile = ter.settlement[own.index];
    SetYields(tile, own.food, own.energy, own.wood, own.iron, own.endurium);
    tile.bonus = static_cast<int8_t>(own.bonus);
    ter.settlement[own.index] = tile;
  }
  ter.settlementTile = 14;
  ter.milBaseTile = 21;
}

}  // namespace

void BuildFixtureWorld(const FixtureWorldOptions& options) {
  std::vector<FixtureTerritory> chain =
      options.territories.empty() ? DefaultChain(options.landCount) : options.territories;
  if (chain.size() > static_cast<size_t>(kMaxFixtureTerritories)) {
    chain.resize(static_cast<size_t>(kMaxFixtureTerritories));
  }
  const int count = static_cast<int>(chain.size());
  // Wide enough for the whole row; never narrower than the first fixtures' 20 by 20.
  world.w = static_cast<int16_t>(std::max(20, count * kSide));
  world.h = 20;
  world.numTerritories = static_cast<int16_t>(count);
  // Clearing must come before the territories number their tiles, or it would erase those numbers.
  for (int y = 0; y < world.h; ++y) {
    for (int x = 0; x < world.w; ++x) {
      TILE& tile = worldMap[y][x];
      tile.x = static_cast<int8_t>(x);
      tile.y = static_cast<int8_t>(y);
      tile.tNum = 0;
    }
  }
  for (int t = 1; t <= count; ++t) BuildTerritory(t, chain[static_cast<size_t>(t - 1)]);
  for (int t = 1; t < count; ++t) {
    Connect(t, t + 1);
    Connect(t + 1, t);
  }
}

// Terrain and owner are not looked at: in the default world of three lands and a sea, seat 3 gets
// the sea and seat 4 gets -1.
void LandSeatsInFixtureWorld() {
  for (int p = 0; p < numPlayers && p < NUM_SEATS; ++p) {
    const int t = p + 1;
    player[p].homeTerritory = static_cast<int16_t>(t <= world.numTerritories ? t : -1);
  }
}
