/*
 * Turns a map whose tiles already name their owners into territory records, then into settlement
 * grids and shrines. ValidateWorld and InitWorld both reset a record, sort its tile list, set
 * borders, make connections and then look for the base and settlement sites, in that order,
 * because the site search reads the list and the borders. InitSettlements needs those sites and a
 * drawn picture, from which it tells water from land before rolling ground and computing yields.
 * PlaceGoodies comes last, since it reads the sea shelf mark and adds to the shrine count that
 * InitSettlements sets. Draws come from one synchronised generator, so adding, dropping or moving
 * one changes the rolls after it.
 */
#include "engine/world/world_initialisation.h"

#include <cstring>

#include "ai/ai_services.h"
#include "commands/command_layer.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/roads.h"
#include "engine/world/terrain_relief.h"
#include "engine/world/territory_names.h"
#include "presentation/presentation_services.h"

// InitSettlements zeroes this even when it only recomputes yields. Both stages of PlaceGoodies add
// to it, so shrines from the event stage count towards the victory target.
int shrine = 0;

namespace {

constexpr int kSettlementBlock = 5;       // picture pixels per settlement tile, each way
constexpr int kWaterPixelLimit = 10;      // more water pixels than this make a water tile
constexpr int kMinBuildingSites = 8;      // fewer land tiles and the water is painted over
// Bands are eight colours wide: 64 to 71 is water, and ForceNonWater moves such pixels into 48 to
// 55.
constexpr int kWaterBand = 64;
constexpr int kLandBand = 48;

// The number is the record's position in the territory array, so t must point into that array; a
// pointer to a copy would give a meaningless number.
int TerNumber(const tagTer* t) { return static_cast<int>(t - territory); }

bool HasPicture() { return displayColor != nullptr && bitmapWidth > 0; }

// Row of the per-terrain tables; a value outside them counts as sea.
int TerrainRow(int baseTerrain) {
  return baseTerrain >= TERRAIN_SEA && baseTerrain < NUM_BASE_TERRAINS ? baseTerrain : TERRAIN_SEA;
}

bool IsWasteland(const tagTer& t) { return t.baseTerrain == TERRAIN_WASTELAND; }

// Writes every planet tile's position and clears its roads; raises numTerritories to the highest
// owner plus one. 0 when a tile names an owner the territory table cannot hold.
int ScanPlanetTiles() {
  // The count only ever rises in the scan: with 50 territories, a tile owned by 57 raises it to
  // 58. A bad owner makes the result 0 but does not stop the loop, so the remaining tiles still
  // get their positions and cleared roads.
  if (world.numTerritories < 0 || world.numTerritories > MAX_TERRITORY_NUMBER) return 0;
  int ok = 1;
  for (int y = 0; y < PlanetHeight(); ++y) {
    for (int x = 0; x < PlanetWidth(); ++x) {
      TILE& tile = worldMap[y][x];
      tile.x = static_cast<int8_t>(x);
      tile.y = static_cast<int8_t>(y);
      tile.roads = 0;
      if (tile.tNum > HIGHEST_TILE_OWNER) {
        ok = 0;  // numTerritories would pass the end of the table
      } else if (tile.tNum >= world.numTerritories) {
        world.numTerritories = static_cast<int16_t>(tile.tNum + 1);
      }
    }
  }
  return ok;
}

// Base terrain is the one field carried across the wipe. The tile count is wiped too, so
// SortTileList must run before numTiles is tested. The -1 values mean "no site yet", because 0 is
// a valid index into the tile list.
void ResetTerritory(int t) {
  tagTer& ter = territory[t];
  const int8_t baseTerrain = ter.baseTerrain;
  std::memset(&ter, 0, sizeof ter);
  ter.baseTerrain = baseTerrain;
  ter.owner = OWNER_NONE;
  ter.milBaseTile = -1;
  ter.settlementTile = -1;
  ter.tNum = static_cast<int16_t>(t);
  ter.morale = 100;
}

uint8_t& Pixel(int x, int y) { return displayColor[static_cast<long>(y) * bitmapWidth + x]; }

// Clearing the low three bits leaves the band, so 67 becomes 64 and counts as water, while 72 does
// not.
bool IsWaterPixel(uint8_t v) { return (v & ~7) == kWaterBand; }

void SetYields(S_TILE& tile, const int yields[NUM_YIELDS]) {
  tile.food = static_cast<int16_t>(yields[Y_FOOD]);
  tile.wood = static_cast<int16_t>(yields[Y_WOOD]);
  tile.energy = static_cast<int16_t>(yields[Y_ENERGY]);
  tile.iron = static_cast<int16_t>(yields[Y_IRON]);
  tile.endurium = static_cast<int16_t>(yields[Y_ENDURIUM]);
}

void ComputeYields(tagTer& t) {
  // Row 0 of the effects table is 100 percent throughout, so a disabled option or an unknown
  // colour leaves the yields unscaled.
  int colour = fUseWorldSpecificResources ? world.color : 0;
  if (colour < 0 || colour >= NUM_PLANET_COLOURS) colour = 0;
  const int* effect = worldColorProductionEffects[colour];
  const int* base = terBaseProduction[TerrainRow(t.baseTerrain)];
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    int c[NUM_TILE_COUNTERS] = {};
    // Counting reads only ground types, and this loop writes only yields, so tiles can be updated
    // in place without disturbing the neighbours still to come.
    CountTiles(&t, k % SETTLEMENT_SIDE, k / SETTLEMENT_SIDE, c);
    S_TILE tile = t.settlement[k];
    int yields[NUM_YIELDS] = {};
    if (tile.groundType == GROUND_UNBUILDABLE) {
      // Worthless ground without marks yields nothing, even at sea.
    } else if (IsSeaTerritory(t)) {
      // Sea yields are fixed and skip the planet colour percentages.
      yields[Y_FOOD] = 2000;
      yields[Y_ENERGY] = 3600;
    } else {
      const int sums[NUM_YIELDS] = {
          250 * c[0] + 50 * c[1] + 150 * c[2] + 100 * c[3] + 50 * c[4] + 300 * c[6] + 150 * c[7],
          50 * c[0] + 25 * c[1] + 250 * c[2] + 300 * c[3] + 25 * c[4] + 150 * c[7],
          75 * c[0] + 300 * c[1] + 100 * c[2] + 150 * c[3] + 50 * c[4] + 25 * c[6] + 75 * c[7],
          50 * c[0] + 100 * c[1] + 75 * c[2] + 100 * c[3] + 300 * c[4] + 150 * c[7],
          25 * c[0] + 50 * c[1] + 75 * c[2] + 125 * c[3] + 100 * c[4] + 25 * c[7],
      };
      // Scaling comes last and drops fractions. An inner plains tile with Clear ground all round
      // has c[0] = 10, so food is 800 + 2500 = 3300, or 6600 at 200 percent. In a corner of the
      // same grid c[0] and c[7] are both 5, giving 800 + 1250 + 750 = 2800.
      for (int i = 0; i < NUM_YIELDS; ++i) yields[i] = (base[i] + sums[i]) * effect[i] / 100;
    }
    SetYields(tile, yields);
    t.settlement[k] = tile;
  }
}

bool HoldsShrine(const tagTer* t) { return FindCompletedBuilding(t, CLASS_SHRINE, 0) >= 0; }

bool NeighbourHoldsShrine(tagTer* t) {
  const int last = LastTerritoryNumber();
  // Starts at 1, so a shrine in territory 0 never blocks a neighbour.
  for (int u = 1; u <= last; ++u) {
    if (TerritoriesAreAdjacent(t, &territory[u]) && HoldsShrine(&territory[u])) return true;
  }
  return false;
}

// Whether t may receive a shrine at all: a real, unowned territory that is land or a shelf sea.
bool CanHoldGoodies(const tagTer& t) {
  if (t.numTiles == 0 || !HasPicture() || (t.flags & TER_FLAG_NOT_REAL)) return false;
  if (IsSeaTerritory(t) && t.isSeaShelf == 0) return false;
  return IsNoOwner(t.owner);
}

}  // namespace

// Stops at the first territory without a site, leaving later records as they were. Territories
// without tiles are marked not real and do not fail the planet.
int ValidateWorld() {
  if (!ScanPlanetTiles()) return 0;
  for (int t = 0; t <= LastTerritoryNumber(); ++t) {
    ResetTerritory(t);
    SortTileList(t);
    tagTer* ter = &territory[t];
    if (ter->numTiles > 0) {
      SetTerritoryBorder(ter);
      MakeConnections(t);
      if (!FindBaseLocation(ter)) return 0;
      if (!FindSettlementTile(ter)) return 0;
    } else {
      ter->flags = ter->flags | TER_FLAG_NOT_REAL;
    }
  }
  return 1;
}

int InitWorld() {
  scrollTop = 0;
  scrollLeft = 0;
  if (!ScanPlanetTiles()) return 0;
  InitNameTable();
  for (int t = 0; t <= LastTerritoryNumber(); ++t) {
    ResetTerritory(t);
    // The name has to be chosen after the reset, which would otherwise wipe whatever is stored in
    // the record.
    SelectTerritoryName(t);
    SortTileList(t);
    tagTer* ter = &territory[t];
    if (ter->numTiles > 0) {
      SetTerritoryBorder(ter);
      MakeConnections(t);
      if (!FindBaseLocation(ter)) return 0;
      if (!FindSettlementTile(ter)) return 0;
      FillRoads(ter);
    } else {
      ter->flags = ter->flags | TER_FLAG_NOT_REAL;
    }
  }
  numContinents = SetContinents();
  InitContinents();
  return 1;
}

// Takes the first tile in list order that has border 0 and an eastern neighbour of the same
// territory with border 0. The base is the tile up and left of it: (5,7) with (6,7) gives base
// (4,6). TER_FLAG_NOT_REAL is set first and cleared only on success.
int FindBaseLocation(tagTer* t) {
  t->flags = t->flags | TER_FLAG_NOT_REAL;
  const int tNum = TerNumber(t);
  const int w = PlanetWidth();
  const int h = PlanetHeight();
  for (int i = 0; i < ListedTileCount(*t); ++i) {
    const TILE* tile = ListedTile(*t, i);
    if (tile == nullptr) continue;
    const int x = TileColumn(tile);
    const int y = TileRow(tile);
    // The base block is four columns wide, from x - 1 to x + 2, so these limits keep it within the
    // planet's width and keep the row above on the map.
    if (x < 1 || x >= w - 2 || y < 1 || y >= h) continue;
    const TILE& here = worldMap[y][x];
    const TILE& east = worldMap[y][x + 1];
    if (here.border != 0 || east.tNum != tNum || east.border != 0) continue;
    // The map says this tile belongs here, so a miss means the tile list disagrees with the map.
    // That fails the territory at once instead of trying the next candidate.
    if (FindTileInTerritory(t, x + 1, y) < 0) return 0;
    const int base = FindTileInTerritory(t, x - 1, y - 1);
    if (base < 0) return 0;
    t->milBaseTile = static_cast<int8_t>(base);
    t->flags = t->flags & ~TER_FLAG_NOT_REAL;
    return 1;
  }
  return t->numTiles == 0 ? 1 : 0;
}

int FindSettlementTile(tagTer* t) {
  if (t->flags & TER_FLAG_NOT_REAL) return 1;
  const TILE* base = ListedTile(*t, t->milBaseTile);
  if (base == nullptr) return 0;
  // One column right and two rows down from the base, directly below the tile that
  // FindBaseLocation accepted: base (4,6) gives (5,8).
  const int index = FindTileInTerritory(t, TileColumn(base) + 1, TileRow(base) + 2);
  if (index < 0) return 0;
  t->settlementTile = static_cast<int8_t>(index);
  return 1;
}

int FindTileInTerritory(const tagTer* t, int x, int y) {
  if (x < 0 || y < 0 || x >= MAX_WORLD_SIZE || y >= MAX_WORLD_SIZE) return -1;
  const TileRef wanted = TileRefAt(x, y);
  for (int i = 0; i < ListedTileCount(*t); ++i) {
    if (t->tileList[i].value == wanted.value) return i;
  }
  return -1;
}

void SetTerritoryBorder(tagTer* t) {
  const int tNum = TerNumber(t);
  for (int i = 0; i < ListedTileCount(*t); ++i) {
    TILE* tile = ListedTile(*t, i);
    if (tile != nullptr) {
      tile->border = static_cast<int8_t>(GetBorder(TileColumn(tile), TileRow(tile), tNum));
    }
  }
}

void InitSettlements(int initTypes) {
  shrine = 0;
  // All records are checked and flagged before the first one is set up. Records beyond the last
  // territory are flagged not real as well.
  bool setUp[NUM_TERRITORY_RECORDS] = {};
  for (int i = 0; i < NUM_TERRITORY_RECORDS; ++i) {
    tagTer& t = territory[i];
    setUp[i] = i <= LastTerritoryNumber() && t.numTiles > 0 && HasPicture() &&
               (t.flags & TER_FLAG_NOT_REAL) == 0 && SettlementMapTile(t) != nullptr;
    if (!setUp[i]) t.flags = t.flags | TER_FLAG_NOT_REAL;
  }
  for (int i = 0; i < NUM_TERRITORY_RECORDS; ++i) {
    if (!setUp[i]) continue;
    tagTer& t = territory[i];
    if (initTypes) {
      t.healing = 0;
      t.isSeaShelf = IsCoastalTerritory(&t) ? 1 : 0;
      if (!IsSeaTerritory(t)) {
        // Land is rolled once to count its dry tiles and again below for the final grid, even when
        // the first count was enough, so both rolls are part of the draw order. With 5 dry tiles
        // the picture is repainted and the second roll returns 36.
        t.numBuildingSites = static_cast<int8_t>(SetSTileBuildable(&t));
        if (t.numBuildingSites < kMinBuildingSites) ForceNonWater(&t);
      }
      t.numBuildingSites = static_cast<int8_t>(SetSTileBuildable(&t));
    }
    ComputeYields(t);
  }
}

int SetSTileBuildable(tagTer* t) {
  const TILE* site = SettlementMapTile(*t);
  if (site == nullptr || !HasPicture()) return 0;
  const int mapX = PIXELS_PER_TILE * TileColumn(site);
  const int mapY = PIXELS_PER_TILE * TileRow(site);
  const int row = TerrainRow(t->baseTerrain);
  int sites = 0;
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    S_TILE tile = t->settlement[k];
    tile.x = static_cast<int8_t>(k % SETTLEMENT_SIDE);
    tile.y = static_cast<int8_t>(k / SETTLEMENT_SIDE);
    int ground = GROUND_WATER;
    // A block has 25 pixels, so 10 water pixels still make land and 11 make water. Water tiles
    // take no draw at all.
    if (CountWater(mapX, mapY, tile.x, tile.y) <= kWaterPixelLimit) {
      ++sites;
      if (row == TERRAIN_WASTELAND) {
        // Wasteland gets usable ground on about one tile in 36; other terrains lose about one in
        // 72 to worthless ground.
        if (MyRandom(36) == 0) {
          ground = groundTypeTable[TERRAIN_WASTELAND][MyRandom(10)];
        } else {
          ground = GROUND_UNBUILDABLE;
        }
      } else if (MyRandom(72) == 0) {
        ground = GROUND_UNBUILDABLE;
      } else {
        ground = groundTypeTable[row][MyRandom(10)];
      }
    }
    int bonus = 0;
    if (ground != GROUND_WATER && ground != GROUND_UNBUILDABLE) {
      // Only ground codes 0..4 carry a bonus; Wet ground (from the editor) rolls for none.
      if (MyRandom(16) == 0 && ground < 5) bonus = bonuses[ground];
    }
    tile.groundType = static_cast<int16_t>(ground);
    tile.bonus = static_cast<int8_t>(bonus);
    t->settlement[k] = tile;
  }
  return sites;
}

int CountWater(int mapX, int mapY, int tileX, int tileY) {
  if (!HasPicture()) return 0;
  const int x0 = mapX + kSettlementBlock * tileX;
  const int y0 = mapY + kSettlementBlock * tileY;
  int water = 0;
  for (int y = y0; y < y0 + kSettlementBlock; ++y) {
    for (int x = x0; x < x0 + kSettlementBlock; ++x) {
      // Pixels off the picture are skipped, so they count as dry.
      if (x < 0 || y < 0 || x >= bitmapWidth || y >= bitmapHeight) continue;
      if (IsWaterPixel(Pixel(x, y))) ++water;
    }
  }
  return water;
}

void ForceNonWater(tagTer* t) {
  const TILE* site = SettlementMapTile(*t);
  if (site == nullptr || !HasPicture()) return;
  const int mapX = PIXELS_PER_TILE * TileColumn(site);
  const int mapY = PIXELS_PER_TILE * TileRow(site);
  for (int k = 0; k < SETTLEMENT_TILES; ++k) {
    const int x0 = mapX + kSettlementBlock * (k % SETTLEMENT_SIDE);
    const int y0 = mapY + kSettlementBlock * (k / SETTLEMENT_SIDE);
    for (int y = y0; y < y0 + kSettlementBlock; ++y) {
      for (int x = x0; x < x0 + kSettlementBlock; ++x) {
        if (x >= bitmapWidth || y >= bitmapHeight) continue;
        uint8_t& v = Pixel(x, y);
        // Keeps the shade within the band: 67 becomes 51. The change is made in the shared
        // picture, so a later CountWater on this block finds no water.
        if (IsWaterPixel(v)) v = static_cast<uint8_t>((v % 8) + kLandBand);
      }
    }
  }
}

// Adds to count without clearing it, so the caller must pass zeroed counters. One call adds 10 in
// all for a tile on the grid: nine cells plus the centre again. Beyond the edge, wasteland counts
// unbuildable ground instead of counter 7, so its surroundings add no yield.
void CountTiles(const tagTer* t, int x, int y, int count[NUM_TILE_COUNTERS]) {
  const int outside = IsWasteland(*t) ? GROUND_UNBUILDABLE : 7;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = x + dx;
      const int cy = y + dy;
      if (cx < 0 || cy < 0 || cx >= SETTLEMENT_SIDE || cy >= SETTLEMENT_SIDE) {
        ++count[outside];
        continue;
      }
      const int ground = GroundKind(t->settlement[cy * SETTLEMENT_SIDE + cx].groundType);
      // Water and any code the table does not know weigh as Wet ground.
      ++count[ground < NUM_GROUND_CODES ? ground : 6];
    }
  }
  if (x >= 0 && y >= 0 && x < SETTLEMENT_SIDE && y < SETTLEMENT_SIDE) {
    const int ground = GroundKind(t->settlement[y * SETTLEMENT_SIDE + x].groundType);
    ++count[ground < NUM_GROUND_CODES ? ground : 6];
  }
}

int PlaceGoodies() {
  // An installed hook replaces the whole placement, including its draws.
  if (gameHooks.placeGoodies) return gameHooks.placeGoodies();
  const int last = LastTerritoryNumber();
  if (eventsOn) {
    for (int t = 0; t <= last; ++t) {
      tagTer& ter = territory[t];
      // Drawn before the eligibility test, so each territory uses this draw whether or not it can
      // hold a shrine.
      if (MyRandom(8) != 0) continue;
      if (!CanHoldGoodies(ter) || IsWasteland(ter)) continue;
      ter.flags = ter.flags | TER_FLAG_TREASURE;
      int type = SEA_SHRINE;
      if (!IsSeaTerritory(ter)) type = MyRandom(4) == 0 ? HIDDEN_SHRINE : SHRINE;
      if (SyncCreateBuilding(&ter, type) != nullptr) ++shrine;
    }
  }
  if (gameVictoryType == ALTAR_STRIFE) {
    const int wanted = numShrinesToWin;
    int first = 0;
    bool stop = false;
    // The rules loosen by pass: the first refuses territories next to a shrine, the second allows
    // them, and the third also opens wasteland. Territory 0 is tried only in the first pass.
    for (int pass = 0; pass < 3 && !stop; ++pass) {
      for (int t = first; t <= last; ++t) {
        tagTer& ter = territory[t];
        if (shrine >= 2 * wanted - 1) continue;
        if (!CanHoldGoodies(ter)) continue;
        if (IsWasteland(ter) && pass != 2) continue;
        if (shrine >= wanted) {
          // Once the target is met, each further candidate may end placement. With 5 wanted, 4
          // players and 5 standing, the chance is 1 in 7; at 8 standing it is 1 in 4. The cap
          // above keeps the argument at numPlayers or more.
          const int n = MyRandom(2 * wanted + numPlayers - shrine - 2);
          if (n == 0) {
            stop = true;
            break;
          }
        }
        if (pass == 0 && NeighbourHoldsShrine(&ter)) continue;
        if (HoldsShrine(&ter)) continue;
        const bool sea = IsSeaTerritory(ter);
        int type = SEA_SHRINE;
        if (!sea) {
          if (pass == 2 && IsWasteland(ter)) {
            type = HIDDEN_SHRINE;
          } else {
            type = MyRandom(4) == 0 ? HIDDEN_SHRINE : SHRINE;
          }
        }
        const bool created = SyncCreateBuilding(&ter, type) != nullptr;
        if (!sea && MyRandom(3) == 0) ter.flags = ter.flags | TER_FLAG_TREASURE;
        if (created) ++shrine;
      }
      // A further pass runs only while the target is unmet, so surplus shrines come from the pass
      // that reached it.
      if (shrine >= wanted) break;
      first = 1;
    }
    // Too few free territories for the shrines the victory asks for: the planet is kept and the
    // victory asks for the shrines that stand, so it stays winnable. Re-rolling instead could
    // go on for ever on a planet size that never has room.
    if (shrine > 0 && shrine < wanted) numShrinesToWin = shrine;
  }
  return 1;
}

// Diagonal sea tiles do not count, and neighbours off the planet are skipped. The search starts
// from the tile's own x and y, which ScanPlanetTiles writes.
int TileTouchesOcean(const TILE* tile) {
  if (tile == nullptr) return 0;
  for (int d = 0; d < 4; ++d) {
    const TILE* next = TileAt(tile->x + xOff[d], tile->y + yOff[d]);
    if (next != nullptr && next->terrainTile == CLASS_SEA) return 1;
  }
  return 0;
}
