// Settlements set up by hand for the settlement and combat views and their mouse handlers: a
// fixture planet with one settlement territory whose grid a test fills tile by tile with
// terrain, roads, bonuses and buildings (size 1, 2 by 2, the sea platform and buildings on its
// sites), each building carrying the marks the rules write on the tiles it covers, and the
// remembered copies a seat without sight is shown. Records are written straight into the pools
// and tiles, so nothing depends on the construction rules or their prices.
#pragma once
#include <vector>

struct tagBuilding;
struct tagTer;

// The territory the builder fills: 2 of the planet (territory 1 is a neighbour owned by seat 1,
// territory 3 an empty sea).
inline constexpr int kSettlementTer = 2;

struct SettlementWorld {
  int baseTerrain = 1;    // of the settlement territory: 0 sea, 1 plains ... 5 wasteland
  int owner = 0;          // seat, -1 nobody
  int population = 1000;  // people (100 to a worker)
  int morale = 100;
  int worldColor = 0;     // world.color, 0..6
  int seats = 2;          // seats 0..seats-1 play races 0..seats-1
  int groundKind = 0;     // every land tile's terrain byte to start with (sea: water)
};

// Builds the planet; the local seat is 0 and sees the settlement live (sight 4), the scenario
// editor is off. The building and unit pools start empty.
void BuildSettlementWorld(const SettlementWorld& options = {});

// A building as the builder places it.
struct SettlementBuilding {
  int workers = 0;          // on its first working slot (on the construction slot when unfinished)
  int laborToComplete = 0;  // above 0: under construction
  bool paid = true;         // flag 2
  bool active = true;       // flag 4
  int whoBuilt = -1;        // -1: the owner's race for the per-race types, else 0
};

// Terrain byte, road bits and bonus of one tile (the marks in the high byte are kept).
void SetTileGround(int tNum, int tile, int kind);
void SetTileRoads(int tNum, int tile, int roads);
void SetTileBonus(int tNum, int tile, int bonus);

// A building of type anchored at tile where (the bottom-left tile of a 2 by 2 one), with the
// marks on every covered tile. Null when it does not fit on the grid or the pool is full.
tagBuilding* PlaceSettlementBuilding(int tNum, int type, int where, const SettlementBuilding& b = {});
// The sea platform anchored at where (covering the 5 by 5 square above and right of it), with its
// five free building sites and its corner mark. Null when it does not fit.
tagBuilding* PlaceSeaPlatform(int tNum, int where);
// The five sites of a platform anchored at anchor, in the order the mouse handlers walk them
// (top middle, right middle, left middle, bottom middle, centre): anchor - 22, - 8, - 12, + 2,
// - 10.
int PlatformSiteTile(int anchor, int site);
std::vector<int> PlatformSiteTiles(int anchor);
// A building on site (0..4, as above) of the platform anchored at anchor.
tagBuilding* PlaceOnPlatformSite(int tNum, int anchor, int site, int type,
                                 const SettlementBuilding& b = {});

// The local seat's sight of the territory (whoSees): 4 live, 3 scouted, below that remembered.
void SetSight(int tNum, int seat, int level);
// Copies the live grid into the remembered fields of every tile (ground, roads, each building's
// type, builder, labour to complete and workers) and the territory's population and idle people,
// as the turn does for a seat that sees the territory. A building's copy is kept on the tile the
// view draws it from: a size-1 building's anchor, the top-right tile of a 2 by 2 building
// (anchor - 5), the platform's top-left corner (anchor - 24).
void RememberSettlement(int tNum);
// One remembered building anchored at where (kept on its drawing tile as above), whatever stands
// there now.
void RememberBuilding(int tNum, int where, int type, int laborToComplete = 0, int whoBuilt = 0,
                      std::vector<int> workers = {});
// Forgets the live buildings (pool records and marks), keeping the remembered copies: what a seat
// that lost sight sees of a settlement that changed since.
void ClearLiveBuildings(int tNum);

// A full settlement for the drawing goldens and the benchmark: on plains, every kind of
// building (2 by 2 farm, mine, factory, city center; housing, power, research, culture, forts,
// a Museum under construction, an unpaid one), roads, bonuses, wooded, rough, rocky and
// worthless tiles, yields that differ by tile, workers in every building and idle people. Returns
// the territory.
tagTer* BuildFixtureSettlement(int worldColor = 2);

// A planet picture for the fixture world (20 by 20 tiles, so 640 by 640 pixels): rolling hills in
// the plains ramp with darker patches, so that the settlement's relief has slopes, shades and
// dithering to show. Replaces any picture there was (the picture's owner frees it); false when
// the memory could not be had.
bool PaintFixturePlanetPicture();
