/*
 * Builds battles by writing records directly: BuildBattleWorld empties the pools and lays out the
 * planet, so it must run before anything is placed. Buildings then go through PlaceBattleBuilding,
 * which marks their tiles and rebuilds the pool's lists, and units through PlaceBattleUnit, which
 * serves invaders and defenders alike. FillSettlement relies on those tile marks to keep its
 * buildings from overlapping.
 */
#include "support/battle_builder.h"

#include <cstring>

#include "engine/economy/buildings.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "support/labour_fixture.h"
#include "support/production_fixture.h"
#include "support/unit_fixture.h"

namespace {

// Settlement tiles a building of size anchored at where would cover, or an empty list when it
// does not fit on the grid.
std::vector<int> CoveredTiles(int where, int size) {
  std::vector<int> tiles;
  const int col = where % SETTLEMENT_SIDE;
  const int row = where / SETTLEMENT_SIDE;
  // The anchor is the bottom-left tile, so a building grows to the right and towards lower rows.
  // Size 2 at column 0, row 1 covers columns 0 and 1 of rows 1 and 0; at row 0 it would need row
  // -1 and does not fit.
  if (col + size > SETTLEMENT_SIDE || row - (size - 1) < 0) return tiles;
  for (int r = row; r > row - size; --r) {
    for (int c = col; c < col + size; ++c) tiles.push_back(r * SETTLEMENT_SIDE + c);
  }
  return tiles;
}

// A tile without a building of its own may still carry part marks or be water, so all three are
// checked.
bool TileIsFree(const tagTer& t, int index) {
  const S_TILE tile = t.settlement[index];
  return tile.building.IsNull() && (tile.groundType & TILE_PART_MASK) == 0 &&
         !IsWaterGround(tile.groundType);
}

tagArmy* PlaceBattleUnit(int tNum, const BattleUnit& unit, bool invader) {
  tagArmy* a = PlaceUnitRecord(tNum, unit.owner, unit.type, invader, unit.gid);
  if (a == nullptr) return nullptr;
  a->orders = static_cast<int8_t>(unit.orders);
  a->retreat = static_cast<int8_t>(unit.retreat);
  a->damage = static_cast<int16_t>(unit.damage);
  a->experience = static_cast<int16_t>(unit.experience);
  if (invader) {
    int from = unit.from;
    // Takes the territory before, or the one after for the first: 3 gives 2, and 1 gives 2, so a
    // chain needs at least two territories for this default.
    if (from == 0) from = tNum > 1 ? tNum - 1 : tNum + 1;
    a->startTerritory = TerRefFromNumber(from);
    a->homeTerritory = TerRefFromNumber(from);
  }
  return a;
}

}  // namespace

void BuildBattleWorld(std::vector<FixtureTerritory> chain, int seats) {
  if (chain.empty()) {
    chain = {{.terrain = 1, .owner = 1, .population = 500},
             {.terrain = 1, .owner = 0, .population = 1000},
             {.terrain = 1}};
  }
  // A world built again starts from empty pools.
  InitArmyArray();
  ClearBuildingRecords();
  InitBuildingArray();
  FixtureWorldOptions options;
  options.territories = chain;
  BuildFixtureWorld(options);
  SeatPlayers(seats);
  for (int t = 1; t <= world.numTerritories; ++t) {
    ReadyTerritory(t, territory[t].owner, territory[t].population, 100);
  }
}

tagBuilding* PlaceBattleBuilding(int tNum, int type, int where, int workers,
                                 int laborToComplete) {
  tagTer* t = &territory[tNum];
  tagBuilding* b = PlaceBuildingRecord(tNum, type, where, laborToComplete);
  if (b == nullptr) return nullptr;
  const int owner = t->owner;
  // Unowned ground has no seat to index player with, so race 0 stands in.
  b->whoBuilt = static_cast<int8_t>(owner >= 0 && owner < NUM_SEATS ? player[owner].race : 0);
  MarkBuildingLocation(t, b, where, BuildingSize(type));
  // Workers go into slot 0 while labour is still to be done and into slot 1 once the building is
  // finished.
  if (workers > 0) SetWorkers(b, laborToComplete != 0 ? 0 : 1, workers);
  FixupBuildingArray();
  return b;
}

// Adds one bit and keeps the other seats' mines: seat 2 sets the value 4.
void PlaceMinefield(int tNum, int seat) { territory[tNum].isMined |= 1 << seat; }

tagArmy* PlaceInvader(int tNum, const BattleUnit& unit) { return PlaceBattleUnit(tNum, unit, true); }

tagArmy* PlaceDefender(int tNum, const BattleUnit& unit) {
  return PlaceBattleUnit(tNum, unit, false);
}

int FillSettlement(int tNum, int workersEach) {
  static constexpr int kTypes[] = {
      GOVERNMENT, FORTBLDG1, FORTBLDG2, FORTBLDG3, FORTBLDG4, BUNKER,    HOSPITAL, POWER1,
      SHRINE,     FACTORY1,  FARMBLDG1, MINEBLDG1, HOUSING,   RESEARCH1, CULTURE1, FORTBLDG2,
      FORTBLDG1,  FORTBLDG3, FORTBLDG4, POWER2,    HOUSING,   FACTORY2,  FARMBLDG2, DEPOTBLDG,
      HOUSING,    FORTBLDG1, FORTBLDG2, HOUSING,   FARMBLDG1, HOUSING,   FORTBLDG4, HOUSING,
  };
  const tagTer& t = territory[tNum];
  int placed = 0;
  int next = 0;
  for (int where = SETTLEMENT_TILES - 1; where >= 0; --where) {
    // Walk the types in turn; one that does not fit here waits for the next tile.
    for (int attempt = 0; attempt < static_cast<int>(std::size(kTypes)); ++attempt) {
      const int type = kTypes[(next + attempt) % std::size(kTypes)];
      const std::vector<int> tiles = CoveredTiles(where, BuildingSize(type));
      bool fits = !tiles.empty();
      // t refers to the live territory, so the marks of buildings placed earlier in this loop
      // already count here.
      for (const int index : tiles) fits = fits && TileIsFree(t, index);
      if (!fits) continue;
      // A full pool ends the filling early; the count covers what was placed until then.
      if (PlaceBattleBuilding(tNum, type, where, workersEach) == nullptr) return placed;
      ++placed;
      // The next tile starts after the type just used. With next at 4 and entries 4 and 5 not
      // fitting, entry 6 is placed and next becomes 7; after entry 31 it wraps to 0.
      next = (next + attempt + 1) % static_cast<int>(std::size(kTypes));
      break;
    }
  }
  return placed;
}
