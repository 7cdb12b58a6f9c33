// The largest game the tables hold, written straight into the records: a 40 by 40 planet of 111
// territories in runs of about 14 tiles (every tenth one sea), seven seats, 1200 buildings and
// 560 units. Shared by the benchmarks that need a full planet (saving and loading, the computer
// players' world analysis).
#pragma once
#include <cstdio>

#include "engine/economy/building_tables.h"
#include "engine/economy/buildings.h"
#include "engine/military/unit_tables.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

inline constexpr int kLargestSide = MAX_WORLD_SIZE;
inline constexpr int kLargestTerritories = MAX_TERRITORY_NUMBER;

inline int FirstBuildingTypeOfSize(int size) {
  for (int type = 1; type < TOTAL_BUILDINGS; ++type) {
    if (buildingStats[type].size == size) return type;
  }
  return 1;
}

// The planet: territories, tiles and the connections between neighbouring territories, all on
// continent 0. Every seventh territory from 7 on is unowned, the rest spread over the seats.
inline void BuildLargestPlanet() {
  world = WORLD{};
  world.randSeed1 = 12345;
  world.randSeed2 = 67890;
  world.numTerritories = kLargestTerritories;
  world.w = kLargestSide;
  world.h = kLargestSide;
  world.percentTerrain[0] = 10;
  world.percentTerrain[1] = 90;
  world.terSize = 2;
  for (int n = 1; n <= kLargestTerritories; ++n) {
    tagTer& t = territory[n];
    t = tagTer{};
    std::snprintf(t.name, sizeof t.name, "Territory %d", n);
    t.tNum = static_cast<int16_t>(n);
    t.owner = static_cast<int8_t>(n % 8 == 7 ? -1 : n % NUM_SEATS);
    t.baseTerrain = static_cast<int8_t>(n % 10 == 0 ? 0 : 1 + n % 5);
    t.continent = 0;
    t.settlementTile = static_cast<int8_t>(SETTLEMENT_TILE_NONE);
    t.milBaseTile = static_cast<int8_t>(SETTLEMENT_TILE_NONE);
    t.population = 500;
    t.morale = 80;
    for (int m = 0; m < TOTAL_MATERIALS; ++m) t.materials[m] = 100 + m;
  }
  // Runs of about 14 tiles, row by row.
  for (int row = 0; row < kLargestSide; ++row) {
    for (int col = 0; col < kLargestSide; ++col) {
      const int i = row * kLargestSide + col;
      const int n = i * kLargestTerritories / (kLargestSide * kLargestSide) + 1;
      TILE& tile = worldMap[row][col];
      tile = TILE{};
      tile.x = static_cast<int8_t>(col);
      tile.y = static_cast<int8_t>(row);
      tile.tNum = static_cast<int16_t>(n);
      tile.terrainTile = static_cast<int8_t>(1 + i % (NUM_TERRAIN_CLASSES - 1));
      tagTer& t = territory[n];
      t.tileList[t.numTiles] = TileRefAt(col, row);
      t.numTiles = static_cast<int8_t>(t.numTiles + 1);
    }
  }
  for (int n = 1; n <= kLargestTerritories; ++n) MakeConnections(n);
}

// Seven seats: seat 0 the local human, the others computer players.
inline void SeatLargestGame() {
  numPlayers = NUM_SEATS;
  localHumanPlayer = 0;
  for (int p = 0; p < NUM_SEATS; ++p) {
    PLAYER& s = player[p];
    s.pNum = static_cast<int8_t>(p);
    s.controller = p == 0 ? CONTROLLER_LOCAL_HUMAN : CONTROLLER_FIRST_COMPUTER;
    s.race = static_cast<int8_t>(p);
    s.homeTerritory = static_cast<int16_t>(p + 1);
    s.taxRate = 2;
    s.materials[0] = 5000;
    std::snprintf(s.szPlayerName, sizeof s.szPlayerName, "Seat %d", p);
    chSkillLevel[p] = 2;
  }
  human = &player[0];
}

// Every building record in use, on the settlement tiles of the territories in turn.
inline void PlaceLargestGameBuildings() {
  const int type = FirstBuildingTypeOfSize(1);
  for (int i = 0; i < BUILDING_POOL_SIZE; ++i) {
    tagBuilding& b = building[i];
    b = tagBuilding{};
    b.globalID = static_cast<uint16_t>(i + 1);
    b.type = static_cast<int8_t>(type);
    b.buildingClass = buildingStats[type].buildingClass;
    b.whoBuilt = static_cast<int8_t>(i % NUM_SEATS);
    b.tNum = static_cast<int16_t>(i % kLargestTerritories + 1);
    b.position = static_cast<int8_t>(i / kLargestTerritories % SETTLEMENT_TILES);
    b.laborToComplete = 10;
    territory[b.tNum].settlement[b.position].building = BuildingRefOf(&b);
  }
  FixupBuildingArray();
}

// Every army record in use, spread over the territories and the seats.
inline void PlaceLargestGameArmies() {
  for (int i = 0; i < ARMY_POOL_SIZE; ++i) {
    tagArmy& a = armies[i];
    a = tagArmy{};
    const int n = i % kLargestTerritories + 1;
    // Ground units on land, warships at sea: no unit needs a transport.
    const int type = territory[n].baseTerrain == 0 ? DESTROYER : INFANTRY1 + i % 8;
    a.globalID = static_cast<uint16_t>(BUILDING_POOL_SIZE + i + 1);
    a.type = static_cast<int8_t>(type);
    a.unitClass = unitStats[type].unitClass;
    a.owner = static_cast<int8_t>(i % NUM_SEATS);
    std::snprintf(a.name, sizeof a.name, "Unit %d", i);
    a.startTerritory = TerRefFromNumber(n);
    a.curTerritory = TerRefFromNumber(n);
    a.homeTerritory = TerRefFromNumber(n);
    a.movesLeft = unitStats[type].movePts;
    // At the head of its territory's defenders.
    tagTer& t = territory[n];
    a.nextArmy = t.defenders;
    if (tagArmy* next = ResolveArmy(t.defenders)) next->prevArmy = ArmyRefOf(&a);
    t.defenders = ArmyRefOf(&a);
  }
  FixupArmyArray();
}
