// The territory record and its settlement tiles, byte-copied into saved games and state
// transfers. Only the first TERRITORY_SAVED_SIZE bytes are saved; the tail from `healing` on
// (TERRITORY_EXTRA) is rebuilt after loading.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/ai_records.h"
#include "engine/state/enums.h"
#include "engine/state/game_limits.h"
#include "engine/state/none_values.h"
#include "engine/state/references.h"

// Bits of tagTer::flags.
inline constexpr int32_t TER_FLAG_SELECTED = 0x1;
inline constexpr int32_t TER_FLAG_SELECTED2 = 0x2;
inline constexpr int32_t TER_FLAG_TREASURE = 0x10;     // treasure or artifact still to be found
inline constexpr int32_t TER_FLAG_PLAGUE = 0x20;
inline constexpr int32_t TER_FLAG_CROP_PLAGUE = 0x40;  // this turn
inline constexpr int32_t TER_FLAG_NOT_REAL = 0x100;
// The reach searches' marks, one bit per seat from 0x2000 up: scratch, rebuilt as a turn begins.
inline constexpr uint32_t TER_FLAGS_REACH_MARKS = 0x000FE000u;
// The bits a loaded game keeps; bits 0..3 and 16..31 describe the picture and the session.
inline constexpr uint32_t TER_FLAGS_LOADED = 0x0000FFF0u;
// The bits a saved game holds: what a loaded game keeps, less the reach marks, so that a game
// saved, loaded and saved again gives the same file.
inline constexpr uint32_t TER_FLAGS_SAVED = TER_FLAGS_LOADED & ~TER_FLAGS_REACH_MARKS;

inline constexpr int TERRITORY_SAVED_SIZE = 2482;
inline constexpr int TERRITORY_EXTRA = 298;
inline constexpr int TERRITORY_OLD_SAVED_SIZE = 2458;  // oldest saves: everything before the queues

#pragma pack(push, 2)

struct S_TILE {
  int8_t x;
  int8_t y;
  int16_t groundType;  // low byte terrain kind; bits 8-11 platform; bits 12-15 building part
  int8_t bonus;
  uint8_t pad5;
  int16_t energy;
  int16_t food;
  int16_t wood;
  int16_t iron;
  int16_t endurium;
  int8_t roads;
  uint8_t pad17;
  int16_t temp;
  BuildingRef building;  // building anchored here
  int8_t prevBldgType;
  int8_t prevWhoBuilt;
  int8_t origBldgType;
  int8_t origLaborToComplete;
  int8_t orgRoads;
  uint8_t pad29;
  int32_t orgLaborEachTask[5];
  int16_t orgGroundType;
};

// Effects of sea-manipulation buildings on a territory this turn.
struct SEA_MANIPULATION {
  int8_t chFoodBonusPercent;
  int8_t chShipSinkPercent;
  int8_t chPlaneDownPercent;
  uint8_t chSatelliteBlockList;  // seat mask
  uint8_t chManipulationSource;  // seat mask
  int8_t fFloodHere;
};

struct tagTer {
  char name[TERRITORY_NAME_SIZE];  // text: plain char, so string functions apply
  uint8_t pad25;
  int16_t tNum;
  int32_t flags;
  int8_t owner;        // -1 nobody
  int8_t baseTerrain;  // 0 sea
  int8_t continent;    // 255 none
  uint8_t pad35;
  int16_t debug;
  int8_t localTax;
  int8_t morale;
  int8_t foodConsumed;
  int8_t peopleStarved;
  int16_t trade;
  int16_t culture;
  int16_t research;
  int16_t population;
  int16_t growthRate;
  int8_t laborUnits;
  int8_t energySupply;
  int8_t orgSad;
  uint8_t pad55;
  int16_t orgPopulation;
  int32_t materials[TOTAL_MATERIALS];
  int8_t whoSees[NUM_SEATS];
  int8_t whichPlanesReach[NUM_SEATS];
  int8_t settlementTile;
  int8_t milBaseTile;
  ArmyRef defenders;
  ArmyRef invaders;
  int8_t numTiles;
  uint8_t pad127;
  TileRef tileList[MAX_TILES_PER_TERRITORY];
  S_TILE settlement[SETTLEMENT_TILES];
  int16_t connections[7];  // bit b of word w: territory 16 * w + b is a neighbour
  int8_t adjacentTerritories;
  int8_t numBuildingSites;
  int32_t adjacentContinents;
  int32_t adjacentLandContinents;
  int32_t isMined;
  int32_t isSeaShelf;
  int32_t shrineDetected;
  int32_t spiesPresent[NUM_SEATS][NUM_SEATS];
  int32_t shrinePresent[NUM_SEATS];
  SEA_MANIPULATION seaManipulation;
  UnitListRef pQLandQueue;
  UnitListRef pQSeaQueue;
  UnitListRef pQAirQueue;
  UnitListRef pQMissileQueue;
  UnitListRef pQSpecialQueue;
  int8_t fCircularQueue;
  uint8_t pad2479;
  int16_t port;
  // --- not saved from here on ---
  int16_t healing;
  AI_TERRITORY ai;
  int16_t costToReach[NUM_SEATS];
  int32_t need[TOTAL_MATERIALS];
  int32_t produced[TOTAL_MATERIALS];
  TerRef supplier;
  int16_t costToImport;
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<S_TILE> && std::is_trivially_copyable_v<S_TILE>);
static_assert(alignof(S_TILE) <= 2);
static_assert(sizeof(S_TILE) == 52);
static_assert(offsetof(S_TILE, x) == 0);
static_assert(offsetof(S_TILE, y) == 1);
static_assert(offsetof(S_TILE, groundType) == 2);
static_assert(offsetof(S_TILE, bonus) == 4);
static_assert(offsetof(S_TILE, pad5) == 5);
static_assert(offsetof(S_TILE, energy) == 6);
static_assert(offsetof(S_TILE, food) == 8);
static_assert(offsetof(S_TILE, wood) == 10);
static_assert(offsetof(S_TILE, iron) == 12);
static_assert(offsetof(S_TILE, endurium) == 14);
static_assert(offsetof(S_TILE, roads) == 16);
static_assert(offsetof(S_TILE, pad17) == 17);
static_assert(offsetof(S_TILE, temp) == 18);
static_assert(offsetof(S_TILE, building) == 20);
static_assert(offsetof(S_TILE, prevBldgType) == 24);
static_assert(offsetof(S_TILE, prevWhoBuilt) == 25);
static_assert(offsetof(S_TILE, origBldgType) == 26);
static_assert(offsetof(S_TILE, origLaborToComplete) == 27);
static_assert(offsetof(S_TILE, orgRoads) == 28);
static_assert(offsetof(S_TILE, pad29) == 29);
static_assert(offsetof(S_TILE, orgLaborEachTask) == 30);
static_assert(offsetof(S_TILE, orgGroundType) == 50);

static_assert(std::is_standard_layout_v<SEA_MANIPULATION> && sizeof(SEA_MANIPULATION) == 6);
static_assert(offsetof(SEA_MANIPULATION, chFoodBonusPercent) == 0);
static_assert(offsetof(SEA_MANIPULATION, chShipSinkPercent) == 1);
static_assert(offsetof(SEA_MANIPULATION, chPlaneDownPercent) == 2);
static_assert(offsetof(SEA_MANIPULATION, chSatelliteBlockList) == 3);
static_assert(offsetof(SEA_MANIPULATION, chManipulationSource) == 4);
static_assert(offsetof(SEA_MANIPULATION, fFloodHere) == 5);

static_assert(std::is_standard_layout_v<tagTer> && std::is_trivially_copyable_v<tagTer>);
static_assert(alignof(tagTer) <= 2);
// A record that counts as a land or sea territory: it has tiles and is not a placeholder.
inline bool IsRealTerritory(const tagTer& t) {
  return t.numTiles > 0 && (t.flags & TER_FLAG_NOT_REAL) == 0;
}

static_assert(sizeof(tagTer) == 2780);
static_assert(sizeof(tagTer) - TERRITORY_SAVED_SIZE == TERRITORY_EXTRA);
static_assert(offsetof(tagTer, name) == 0);
static_assert(offsetof(tagTer, pad25) == 25);
static_assert(offsetof(tagTer, tNum) == 26);
static_assert(offsetof(tagTer, flags) == 28);
static_assert(offsetof(tagTer, owner) == 32);
static_assert(offsetof(tagTer, baseTerrain) == 33);
static_assert(offsetof(tagTer, continent) == 34);
static_assert(offsetof(tagTer, pad35) == 35);
static_assert(offsetof(tagTer, debug) == 36);
static_assert(offsetof(tagTer, localTax) == 38);
static_assert(offsetof(tagTer, morale) == 39);
static_assert(offsetof(tagTer, foodConsumed) == 40);
static_assert(offsetof(tagTer, peopleStarved) == 41);
static_assert(offsetof(tagTer, trade) == 42);
static_assert(offsetof(tagTer, culture) == 44);
static_assert(offsetof(tagTer, research) == 46);
static_assert(offsetof(tagTer, population) == 48);
static_assert(offsetof(tagTer, growthRate) == 50);
static_assert(offsetof(tagTer, laborUnits) == 52);
static_assert(offsetof(tagTer, energySupply) == 53);
static_assert(offsetof(tagTer, orgSad) == 54);
static_assert(offsetof(tagTer, pad55) == 55);
static_assert(offsetof(tagTer, orgPopulation) == 56);
static_assert(offsetof(tagTer, materials) == 58);
static_assert(offsetof(tagTer, whoSees) == 102);
static_assert(offsetof(tagTer, whichPlanesReach) == 109);
static_assert(offsetof(tagTer, settlementTile) == 116);
static_assert(offsetof(tagTer, milBaseTile) == 117);
static_assert(offsetof(tagTer, defenders) == 118);
static_assert(offsetof(tagTer, invaders) == 122);
static_assert(offsetof(tagTer, numTiles) == 126);
static_assert(offsetof(tagTer, pad127) == 127);
static_assert(offsetof(tagTer, tileList) == 128);
static_assert(offsetof(tagTer, settlement) == 320);
static_assert(offsetof(tagTer, connections) == 2192);
static_assert(offsetof(tagTer, adjacentTerritories) == 2206);
static_assert(offsetof(tagTer, numBuildingSites) == 2207);
static_assert(offsetof(tagTer, adjacentContinents) == 2208);
static_assert(offsetof(tagTer, adjacentLandContinents) == 2212);
static_assert(offsetof(tagTer, isMined) == 2216);
static_assert(offsetof(tagTer, isSeaShelf) == 2220);
static_assert(offsetof(tagTer, shrineDetected) == 2224);
static_assert(offsetof(tagTer, spiesPresent) == 2228);
static_assert(offsetof(tagTer, shrinePresent) == 2424);
static_assert(offsetof(tagTer, seaManipulation) == 2452);
static_assert(offsetof(tagTer, pQLandQueue) == 2458);
static_assert(offsetof(tagTer, pQLandQueue) == TERRITORY_OLD_SAVED_SIZE);
static_assert(offsetof(tagTer, pQSeaQueue) == 2462);
static_assert(offsetof(tagTer, pQAirQueue) == 2466);
static_assert(offsetof(tagTer, pQMissileQueue) == 2470);
static_assert(offsetof(tagTer, pQSpecialQueue) == 2474);
static_assert(offsetof(tagTer, fCircularQueue) == 2478);
static_assert(offsetof(tagTer, pad2479) == 2479);
static_assert(offsetof(tagTer, port) == 2480);
static_assert(offsetof(tagTer, healing) == 2482);
static_assert(offsetof(tagTer, healing) == TERRITORY_SAVED_SIZE);
static_assert(offsetof(tagTer, ai) == 2484);
static_assert(offsetof(tagTer, costToReach) == 2672);
static_assert(offsetof(tagTer, need) == 2686);
static_assert(offsetof(tagTer, produced) == 2730);
static_assert(offsetof(tagTer, supplier) == 2774);
static_assert(offsetof(tagTer, costToImport) == 2778);

