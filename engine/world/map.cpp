/*
 * Derives a territory's tile list, border bits and neighbour bits from the owner number on the
 * world-map tiles, and answers questions about neighbours, owners and buildings. TempTileList
 * fills the list from worldMap; SortTileList and MakeConnections then work from that list, and the
 * terrain and coast tests rely on the connections. After tiles change hands, rebuild the list
 * before the connections, for the neighbouring territories too.
 */
#include "engine/world/map.h"

#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"

namespace {

constexpr int kConnectionWords = 7;
constexpr int kBitsPerWord = 16;

bool IsTerritoryNumber(int u) { return u >= 0 && u < NUM_TERRITORY_RECORDS; }

// Buildings of the class from tile first on, optionally only complete or also switched on.
int FindBuildingWhere(const tagTer* t, int buildingClass, int first, bool complete, bool active) {
  if (!IsTerritoryRecord(t) || first >= SETTLEMENT_TILES) return -1;
  // A negative first starts at tile 0. To visit every match, pass the last result + 1; after a hit
  // on the last tile the check above ends the walk with -1.
  for (int i = first < 0 ? 0 : first; i < SETTLEMENT_TILES; ++i) {
    const tagBuilding* b = BuildingAt(t, i);
    if (b == nullptr || b->buildingClass != buildingClass) continue;
    if (complete && b->laborToComplete != 0) continue;
    if (active && (b->flags & BLDG_FLAG_ON) == 0) continue;
    return i;
  }
  return -1;
}

}  // namespace

// --- the tiles of a territory -----------------------------------------------------------------

TILE* ListedTile(const tagTer& t, int i) {
  if (i < 0 || i >= ListedTileCount(t)) return nullptr;
  return ResolveTile(t.tileList[i]);
}

TILE* SettlementMapTile(const tagTer& t) { return ListedTile(t, t.settlementTile); }

// Lists tiles row by row, left to right. settlementTile is a place in this list, so a rebuild
// after tiles changed hands can make it mean another tile.
void TempTileList(int t) {
  tagTer& ter = territory[t];
  const int w = PlanetWidth();
  const int h = PlanetHeight();
  int count = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (worldMap[y][x].tNum != t) continue;
      // The list holds 48 tiles; generation never gives a territory more.
      if (count == MAX_TILES_PER_TERRITORY) continue;
      worldMap[y][x].x = static_cast<int8_t>(x);
      worldMap[y][x].y = static_cast<int8_t>(y);
      ter.tileList[count++] = TileRefAt(x, y);
    }
  }
  // Clears what a longer earlier list left behind, as the whole array is saved.
  for (int i = count; i < MAX_TILES_PER_TERRITORY; ++i) ter.tileList[i] = TileRef{0};
  ter.numTiles = static_cast<int8_t>(count);
}

void SortTileList(int t) {
  TempTileList(t);
  const tagTer& ter = territory[t];
  for (int i = 0; i < ListedTileCount(ter); ++i) {
    TILE* tile = ListedTile(ter, i);
    // SE is bit 128, the sign bit of int8_t, so a stored border can be negative; test its bits,
    // not its size.
    tile->border = static_cast<int8_t>(GetBorder(TileColumn(tile), TileRow(tile), t));
  }
}

int GetBorder(int x, int y, int tNum) {
  // Neighbours in bit order: N, W, S, E, NW, NE, SW, SE.
  static constexpr int kDx[8] = {0, -1, 0, 1, -1, 1, -1, 1};
  static constexpr int kDy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
  int border = 0;
  for (int i = 0; i < 8; ++i) {
    const int nx = x + kDx[i];
    const int ny = y + kDy[i];
    // A corner neighbour that is off both ways follows the west or north rule.
    if (nx < 0 || ny < 0) continue;
    // Beyond the east or south edge counts as foreign. With its own territory at N, W and NW, the
    // bottom right tile gets 4 + 8 + 32 + 64 + 128 = 236, while a top left tile among its own gets
    // 0.
    if (!OnMap(nx, ny) || worldMap[ny][nx].tNum != tNum) border |= 1 << i;
  }
  return border;
}

// --- neighbours -------------------------------------------------------------------------------

void AddConnection(tagTer& t, int u) {
  if (!IsTerritoryNumber(u)) return;
  // The cast stops a word with bit 15 set from being sign-extended. Territory 37 is word 2, bit 5,
  // as 37 = 2 * 16 + 5.
  const auto word = static_cast<uint16_t>(PACKED_GET(t.connections, u / kBitsPerWord));
  PACKED_SET(t.connections, u / kBitsPerWord, word | (1u << (u % kBitsPerWord)));
}

void MakeConnections(int t) {
  tagTer& ter = territory[t];
  // AddConnection only sets bits, so former neighbours must be cleared first.
  for (int w = 0; w < kConnectionWords; ++w) PACKED_SET(ter.connections, w, 0);
  for (int i = 0; i < ListedTileCount(ter); ++i) {
    const TILE* tile = ListedTile(ter, i);
    if (tile == nullptr) continue;
    const int x = TileColumn(tile);
    const int y = TileRow(tile);
    for (int d = 0; d < 4; ++d) {
      const int u = TileOwner(x + walkX[d], y + walkY[d]);
      if (u < 0 || u == t) continue;
      AddConnection(ter, u);
    }
  }
}

int TerritoryTouchesTerrain(const tagTer* t, int terrain) {
  if (!IsTerritoryRecord(t)) return 0;
  for (int n = 1; n <= MAX_TERRITORY_NUMBER; ++n) {
    if (!IsConnected(*t, n)) continue;
    const tagTer& other = territory[n];
    if (IsRealTerritory(other) && other.baseTerrain == terrain) return 1;
  }
  return 0;
}

// Answers 1 only for a sea territory with a real land neighbour; a land territory on the shore
// gives 0.
int IsCoastalTerritory(const tagTer* t) {
  if (!IsTerritoryRecord(t) || !IsSeaTerritory(*t)) return 0;
  for (int n = 1; n <= MAX_TERRITORY_NUMBER; ++n) {
    if (!IsConnected(*t, n)) continue;
    const tagTer& other = territory[n];
    if (IsRealTerritory(other) && !IsSeaTerritory(other)) return 1;
  }
  return 0;
}

// --- owners -----------------------------------------------------------------------------------

PLAYER* OwnerOf(const tagTer* t) {
  if (t == nullptr || !IsSeat(t->owner)) return nullptr;
  return &player[t->owner];
}

// --- the settlement grid ----------------------------------------------------------------------

int FindBuilding(const tagTer* t, int buildingClass, int first) {
  return FindBuildingWhere(t, buildingClass, first, false, false);
}

int FindCompletedBuilding(const tagTer* t, int buildingClass, int first) {
  return FindBuildingWhere(t, buildingClass, first, true, false);
}

// A building still under construction is passed over even when its on flag is set.
int FindActiveBuilding(const tagTer* t, int buildingClass, int first) {
  return FindBuildingWhere(t, buildingClass, first, true, true);
}
