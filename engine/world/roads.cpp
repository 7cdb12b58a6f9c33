#include "engine/world/roads.h"

#include <array>
#include <bit>
#include <cstdint>

#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {

// The world queue keeps each position at most once (queued[][]), so it never holds more than
// every map tile; a position popped later uses its latest cost, which gives the same costs as
// keeping duplicates.
constexpr int PATH_QUEUE_SIZE = MAX_WORLD_SIZE * MAX_WORLD_SIZE + 1;

struct PathPos {
  int16_t x;
  int16_t y;
};

PathPos pathQueue[PATH_QUEUE_SIZE];
int head = 0;
int tail = 0;
bool queued[MAX_WORLD_SIZE][MAX_WORLD_SIZE];

tagTer* searchTerritory = nullptr;
int searchEndPos = 0;
int searchMaxWeight = UNVISITED_COST;

constexpr int16_t BUILDING_RIGHT_HALF_MARK = 0x20;  // upper byte of a size 2 building's right half

// The territory owning a world tile, or null for a tile outside every territory.
tagTer* TileTerritory(int x, int y) {
  const int tNum = worldMap[y][x].tNum;
  if (tNum < 1 || tNum > LastTerritoryNumber()) return nullptr;
  return &territory[tNum];
}

bool OwnedByLocalHuman(const tagTer* t) { return t != nullptr && t->owner == localHumanPlayer; }

// The map position of t's settlement, false when t has no settlement tile on the planet.
bool SettlementPosition(const tagTer* t, int* x, int* y) {
  const TILE* tile = SettlementMapTile(*t);
  if (tile == nullptr) return false;
  *x = TileColumn(tile);
  *y = TileRow(tile);
  return OnMap(*x, *y);
}

bool InGrid(int x, int y) { return x >= 0 && y >= 0 && x < SETTLEMENT_SIDE && y < SETTLEMENT_SIDE; }

}  // namespace

// --- world map ------------------------------------------------------------------------------

void ClearWorldRoads() {
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    for (int i = 0; i < ListedTileCount(territory[t]); ++i) {
      TILE* tile = ListedTile(territory[t], i);
      if (tile != nullptr) tile->roads = 0;
    }
  }
}

void FixWorldRoads() {
  ClearWorldRoads();
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) FillRoads(&territory[t]);
}

void FillRoads(tagTer* t) {
  if (t == nullptr || !OwnedByLocalHuman(t) || t->population <= 0 || t->numTiles <= 0 ||
      IsSeaTerritory(*t)) {
    return;
  }
  int sx = 0;
  int sy = 0;
  if (!SettlementPosition(t, &sx, &sy)) return;
  const int last = LastTerritoryNumber();
  for (int u = 1; u <= last; ++u) {
    if (!IsConnected(*t, u)) continue;
    const tagTer* other = &territory[u];
    if (other == t || other->owner != t->owner || other->population <= 0 ||
        IsSeaTerritory(*other)) {
      continue;
    }
    int dx = 0;
    int dy = 0;
    if (!SettlementPosition(other, &dx, &dy)) continue;
    WorldFindPath(sx, sy, dx, dy);
    WorldTraceBack(sx, sy, dx, dy);
  }
}

int OnWorld(int x, int y) {
  if (!OnMap(x, y)) return 0;
  const tagTer* t = TileTerritory(x, y);
  return OwnedByLocalHuman(t) && t->population > 0 ? 1 : 0;
}

int GetTileWeight(int x, int y) {
  const TILE* tile = TileAt(x, y);
  if (tile == nullptr) return 0;
  const int terrain = tile->terrainTile;
  // An unknown class costs as much as wasteland.
  if (terrain < 0 || terrain > NUM_TERRAIN_CLASSES) return tileWeights[CLASS_WASTELAND];
  return tileWeights[terrain];
}

void PushWeight(int x, int y) {
  if (!OnMap(x, y) || queued[y][x]) return;
  queued[y][x] = true;
  pathQueue[tail] = PathPos{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  tail = (tail + 1) % PATH_QUEUE_SIZE;
}

int PopWeight(int* x, int* y) {
  if (head == tail) return 0;
  const PathPos pos = pathQueue[head];
  head = (head + 1) % PATH_QUEUE_SIZE;
  queued[pos.y][pos.x] = false;
  *x = pos.x;
  *y = pos.y;
  return 1;
}

void WorldFindPath(int sx, int sy, int dx, int dy) {
  for (int y = 0; y < MAX_WORLD_SIZE; ++y) {
    for (int x = 0; x < MAX_WORLD_SIZE; ++x) {
      worldMap[y][x].temp = UNVISITED_COST;
      queued[y][x] = false;
    }
  }
  head = 0;
  tail = 0;
  if (!OnMap(sx, sy)) return;
  worldMap[sy][sx].temp = 0;
  PushWeight(sx, sy);
  int best = UNVISITED_COST;
  int x = 0;
  int y = 0;
  while (PopWeight(&x, &y)) {
    const int w = worldMap[y][x].temp;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + xMove[d];
      const int ny = y + yMove[d];
      if (!OnWorld(nx, ny)) continue;
      const int c = w + GetTileWeight(nx, ny);
      if (c >= best) continue;
      if (nx == dx && ny == dy) {
        best = c;  // the goal keeps its unvisited cost; the trace starts from its neighbours
      } else if (c < worldMap[ny][nx].temp) {
        worldMap[ny][nx].temp = static_cast<int16_t>(c);
        PushWeight(nx, ny);
      }
    }
  }
}

void WorldTraceBack(int sx, int sy, int dx, int dy) {
  if (!OnMap(dx, dy)) return;
  int x = dx;
  int y = dy;
  int cost = worldMap[y][x].temp;
  while (cost > 0) {
    int chosen = -1;
    int chosenCost = cost;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + xMove[d];
      const int ny = y + yMove[d];
      if (!OnMap(nx, ny) || !OwnedByLocalHuman(TileTerritory(nx, ny))) continue;
      const int c = worldMap[ny][nx].temp;
      if (c < chosenCost) {
        chosen = d;
        chosenCost = c;
      }
    }
    if (chosen < 0) return;
    const int nx = x + xMove[chosen];
    const int ny = y + yMove[chosen];
    const bool last = worldMap[ny][nx].roads != 0;  // joins a road laid before
    worldMap[y][x].roads = static_cast<int8_t>(worldMap[y][x].roads | connectBit[chosen]);
    worldMap[ny][nx].roads = static_cast<int8_t>(worldMap[ny][nx].roads | prevConnectBit[chosen]);
    if (last) return;
    x = nx;
    y = ny;
    cost = chosenCost;
  }
}

// --- settlements ----------------------------------------------------------------------------

void ConnectBuildings(tagTer* t) {
  if (t == nullptr) return;
  for (int k = 0; k < SETTLEMENT_TILES; ++k) t->settlement[k].roads = 0;
  if (IsSeaTerritory(*t)) return;
  const int start = FindBuilding(t, CLASS_HOUSING, 0);
  if (start < 0 || start >= SETTLEMENT_TILES) return;
  int last = -1;
  for (int k = SETTLEMENT_TILES - 1; k >= 0 && last < 0; --k) {
    if (k != start && BuildingAt(t, k) != nullptr) last = k;
  }
  for (int k = 0; k < last; ++k) {
    if (k == start || BuildingAt(t, k) == nullptr) continue;
    // The trace reads only the tiles cheaper than its end, and those hold their least costs after
    // either walk; the next fill writes every tile's cost again.
    SettlementLeastCosts(t, start, k);
    SettlementTraceBack(t, k);
  }
  // The last fill's costs stay on the tiles (they are saved with the game): the full walk.
  if (last >= 0) {
    SettlementFill(t, start, last);
    SettlementTraceBack(t, last);
  }
}

namespace {

// SettlementRoadRecurse's walk on a copy of what it reads: each tile's cost to enter (-1 for a
// tile never entered), worked out once per fill, as the tiles do not change while it runs, and
// the costs reached so far. The walk visits the same tiles in the same order and leaves the same
// costs.
struct FillWalk {
  int16_t temp[SETTLEMENT_TILES];
  int8_t enter[SETTLEMENT_TILES];
  int end = 0;
  int maxWeight = UNVISITED_COST;
};

// Each tile's neighbours in xMove order, -1 off the grid.
using NeighbourTable = std::array<std::array<int8_t, 4>, SETTLEMENT_TILES>;
constexpr NeighbourTable MakeNeighbours() {
  NeighbourTable table{};
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    const int x = k % SETTLEMENT_SIDE;
    const int y = k / SETTLEMENT_SIDE;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + xMove[d];
      const int ny = y + yMove[d];
      const bool inGrid = nx >= 0 && ny >= 0 && nx < SETTLEMENT_SIDE && ny < SETTLEMENT_SIDE;
      table[k][d] = static_cast<int8_t>(inGrid ? ny * SETTLEMENT_SIDE + nx : -1);
    }
  }
  return table;
}
constexpr NeighbourTable kNeighbours = MakeNeighbours();

int EnterCost(const S_TILE& tile) {
  if (((tile.groundType >> 8) & 0xFF) == BUILDING_RIGHT_HALF_MARK) return -1;
  if (tile.roads != 0) return ROAD_TILE_COST;
  if (IsWaterGround(tile.groundType)) return WATER_ROAD_COST;
  const int code = GroundKind(tile.groundType);
  // A code outside the table costs as much as worthless ground.
  return code < 7 ? searchWeightTable[code] : searchWeightTable[5];
}

void FillRecurse(FillWalk& w, int pos, int weight) {
  w.temp[pos] = static_cast<int16_t>(weight);
  if (pos == w.end) {
    w.maxWeight = weight;
    return;
  }
  for (int d = 0; d < 4; ++d) {
    const int n = kNeighbours[pos][d];
    if (n < 0 || w.enter[n] < 0) continue;
    const int cost = weight + w.enter[n];
    if (cost < w.temp[n] && cost < w.maxWeight) FillRecurse(w, n, cost);
  }
}

}  // namespace

void SettlementFill(tagTer* t, int start, int end) {
  if (t == nullptr) return;
  for (int k = 0; k < SETTLEMENT_TILES; ++k) t->settlement[k].temp = UNVISITED_COST;
  searchTerritory = t;
  searchEndPos = end;
  searchMaxWeight = UNVISITED_COST;
  if (start < 0 || start >= SETTLEMENT_TILES) return;
  static_assert(SETTLEMENT_TILES * 35 < UNVISITED_COST, "no cost of a walk reaches the mark");
  FillWalk w;
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    w.temp[k] = UNVISITED_COST;
    w.enter[k] = static_cast<int8_t>(EnterCost(t->settlement[k]));
  }
  w.end = end;
  FillRecurse(w, start, 0);
  for (int k = 0; k < SETTLEMENT_TILES; ++k) t->settlement[k].temp = w.temp[k];
  searchMaxWeight = w.maxWeight;
}

// Least costs from start in cost order, stopping once no tile left is cheaper than end: every
// tile cheaper than end holds its least cost, as after the full walk, and every other tile holds
// at least end's cost (the mark when never reached). Each tile leaves the open set settled, as
// every step costs at least 1.
void SettlementLeastCosts(tagTer* t, int start, int end) {
  if (t == nullptr || start < 0 || start >= SETTLEMENT_TILES || end < 0 ||
      end >= SETTLEMENT_TILES) {
    return;
  }
  int16_t cost[SETTLEMENT_TILES];
  int8_t enter[SETTLEMENT_TILES];
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    cost[k] = UNVISITED_COST;
    enter[k] = static_cast<int8_t>(EnterCost(t->settlement[k]));
  }
  static_assert(SETTLEMENT_TILES <= 64, "the open set is one word");
  cost[start] = 0;
  uint64_t open = uint64_t{1} << start;
  while (open != 0) {
    int pos = -1;
    for (uint64_t m = open; m != 0; m &= m - 1) {
      const int k = std::countr_zero(m);
      if (pos < 0 || cost[k] < cost[pos]) pos = k;
    }
    if (cost[pos] >= cost[end]) break;
    open &= ~(uint64_t{1} << pos);
    for (int d = 0; d < 4; ++d) {
      const int n = kNeighbours[pos][d];
      if (n < 0 || enter[n] < 0) continue;
      const int c = cost[pos] + enter[n];
      if (c < cost[n]) {
        cost[n] = static_cast<int16_t>(c);
        open |= uint64_t{1} << n;
      }
    }
  }
  for (int k = 0; k < SETTLEMENT_TILES; ++k) t->settlement[k].temp = cost[k];
  searchTerritory = t;
  searchEndPos = end;
  searchMaxWeight = cost[end];
}

// Depth first: along one chain the costs only rise, so no tile repeats and the depth stays
// below the 36 tiles of the grid.
void SettlementRoadRecurse(int pos, int weight) {
  tagTer* t = searchTerritory;
  t->settlement[pos].temp = static_cast<int16_t>(weight);
  if (pos == searchEndPos) {
    searchMaxWeight = weight;
    return;
  }
  const int x = pos % SETTLEMENT_SIDE;
  const int y = pos / SETTLEMENT_SIDE;
  for (int d = 0; d < 4; ++d) {
    const int nx = x + xMove[d];
    const int ny = y + yMove[d];
    if (!InGrid(nx, ny)) continue;
    const int n = ny * SETTLEMENT_SIDE + nx;
    const S_TILE tile = t->settlement[n];
    if (((tile.groundType >> 8) & 0xFF) == BUILDING_RIGHT_HALF_MARK) continue;
    int cost = 0;
    if (tile.roads != 0) {
      cost = weight + ROAD_TILE_COST;
    } else if (IsWaterGround(tile.groundType)) {
      cost = weight + WATER_ROAD_COST;
    } else {
      const int code = GroundKind(tile.groundType);
      // A code outside the table costs as much as worthless ground.
      cost = weight + (code < 7 ? searchWeightTable[code] : searchWeightTable[5]);
    }
    if (cost < t->settlement[n].temp && cost < searchMaxWeight) SettlementRoadRecurse(n, cost);
  }
}

void SettlementTraceBack(tagTer* t, int end) {
  if (t == nullptr || end < 0 || end >= SETTLEMENT_TILES) return;
  int pos = end;
  int cost = t->settlement[pos].temp;
  while (cost > 0) {
    const int x = pos % SETTLEMENT_SIDE;
    const int y = pos / SETTLEMENT_SIDE;
    int chosen = -1;
    int chosenCost = cost;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + xMove[d];
      const int ny = y + yMove[d];
      if (!InGrid(nx, ny)) continue;
      const int c = t->settlement[ny * SETTLEMENT_SIDE + nx].temp;
      if (c < chosenCost) {
        chosen = d;
        chosenCost = c;
      }
    }
    if (chosen < 0) return;
    const int n = (y + yMove[chosen]) * SETTLEMENT_SIDE + x + xMove[chosen];
    const bool last = t->settlement[n].roads != 0;
    t->settlement[pos].roads = static_cast<int8_t>(t->settlement[pos].roads | connectBit[chosen]);
    t->settlement[n].roads = static_cast<int8_t>(t->settlement[n].roads | prevConnectBit[chosen]);
    if (last) return;
    pos = n;
    cost = chosenCost;
  }
}
