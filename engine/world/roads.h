// Roads on the world map and in settlements.
//
// Both maps use cheapest paths over tile costs: a search writes the cost of reaching each tile
// into its `temp`, then a trace walks back from the goal and sets road bits on the way. World
// roads depend on who the local human is, so every machine keeps its own; they only change
// pictures.
#pragma once
#include <cstdint>

#include "engine/state/records.h"
#include "engine/world/map.h"

// Road bits of TILE::roads and S_TILE::roads.
inline constexpr int8_t ROAD_NORTH = 1;
inline constexpr int8_t ROAD_EAST = 2;
inline constexpr int8_t ROAD_SOUTH = 4;
inline constexpr int8_t ROAD_WEST = 8;

// Directions 0 north, 1 east, 2 south, 3 west. A step from A to B in direction d sets
// connectBit[d] on A and prevConnectBit[d] on B.
inline constexpr int8_t connectBit[4] = {1, 2, 4, 8};
inline constexpr int8_t prevConnectBit[4] = {4, 8, 1, 2};
inline constexpr int xMove[4] = {0, 1, 0, -1};
inline constexpr int yMove[4] = {-1, 0, 1, 0};

// Cost of a tile that a search has not reached.
inline constexpr int16_t UNVISITED_COST = 32767;

// World tile costs by terrainTile (the terrain classes, then one unused entry).
inline constexpr int tileWeights[NUM_TERRAIN_CLASSES + 1] = {10, 4, 3, 2, 3, 5, 30, 0};
// Settlement tile costs by ground code (0 Clear .. 6 Wet).
inline constexpr int searchWeightTable[7] = {2, 4, 5, 8, 10, 35, 2};
inline constexpr int WATER_ROAD_COST = 25;
inline constexpr int ROAD_TILE_COST = 1;

// --- world map ----------------------------------------------------------------------------
// Clears every road and lays the roads between the local human's peopled territories.
void FixWorldRoads();
// Clears the road bits of every listed tile of territories 1..numTerritories.
void ClearWorldRoads();
// Lays a road from t's settlement tile to that of every neighbour that qualifies.
void FillRoads(tagTer* t);
// Writes into every reachable tile's temp the cheapest cost from (sx, sy).
void WorldFindPath(int sx, int sy, int dx, int dy);
// Walks back from (dx, dy) over the costs of the last search, setting road bits.
void WorldTraceBack(int sx, int sy, int dx, int dy);
// 1 when (x, y) lies on the planet in a peopled territory of the local human.
int OnWorld(int x, int y);
// Cost of entering the world tile (x, y).
int GetTileWeight(int x, int y);
// The world search queue.
void PushWeight(int x, int y);
int PopWeight(int* x, int* y);

// --- settlements --------------------------------------------------------------------------
// Rebuilds t's settlement roads: every building is joined to the first housing building.
void ConnectBuildings(tagTer* t);
// Fills the temp of t's settlement tiles with path costs from tile start toward tile end.
void SettlementFill(tagTer* t, int start, int end);
// The costs a trace toward end reads, for less work than SettlementFill: every tile cheaper than
// end holds the cost SettlementFill leaves there, every other tile at least end's cost.
void SettlementLeastCosts(tagTer* t, int start, int end);
void SettlementRoadRecurse(int pos, int weight);
// Walks back from tile end over the costs of the last fill, setting road bits.
void SettlementTraceBack(tagTer* t, int end);
