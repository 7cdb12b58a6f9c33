// Buildings: the building pool, where a building may stand, prices and upgrade checks, and the
// executors that the construction, creation and demolition commands run.
//
// Every function here takes its arguments as they come from a command (and so, in a network
// game, from another machine): a type, tile, territory or seat out of range is refused with the
// function's failure result, and a tile's building reference that no longer names a live record
// of that tile counts as no building.
#pragma once
#include <cstdint>

#include "engine/economy/building_tables.h"
#include "engine/world/map.h"

struct PLAYER;
struct tagTer;
struct tagBuilding;
struct S_TILE;

// Marks in the high byte of S_TILE::groundType.
inline constexpr int TILE_PART_MASK = 0xF000;      // building part code (1..6)
inline constexpr int TILE_PLATFORM_MASK = 0x0F00;  // platform bits
inline constexpr int TILE_PLATFORM_FREE = 0x0100;  // free building site on a sea platform
inline constexpr int TILE_PLATFORM_USED = 0x0200;  // platform site with a building on it

// Reasons of IsLegalBuildSite (0 = legal).
inline constexpr int SITE_LEGAL = 0;
inline constexpr int SITE_OFF_GRID = 1;  // also: no such type, tile or territory
inline constexpr int SITE_OCCUPIED = 2;
inline constexpr int SITE_WATER = 3;
inline constexpr int SITE_SECOND_CITY = 4;
inline constexpr int SITE_NO_SEA_NEIGHBOUR = 5;
inline constexpr int SITE_WORTHLESS = 6;
inline constexpr int SITE_NOT_FOR_PLATFORM = 7;
inline constexpr int SITE_SECOND_PLATFORM = 8;
inline constexpr int SITE_SEA_ONLY = 9;
inline constexpr int SITE_SECOND_SHRINE = 10;

// --- pool -----------------------------------------------------------------------------------

// Heads of the free and used lists through nextBuilding/prevBuilding. In memory only.
extern tagBuilding* freeBuildings;
extern tagBuilding* usedBuildings;

// Empties the building pool and links every record, in index order, into the free list.
void InitBuildingArray();
// After loading: rebuilds both lists from the records' types.
void FixupBuildingArray();
// The head of the free list, moved to the head of the used list; null when only one record is
// left free (the last record is never handed out).
tagBuilding* AllocBuilding();
// Unlinks b from the used list, zeroes it and puts it at the head of the free list. b must be
// in the used list.
void FreeBuilding(tagBuilding* b);

// --- prices and upgrades --------------------------------------------------------------------

// Price of a new building of type for p (null p prices a first City Center). terrain is unused.
// An unknown type costs nothing.
void GetBuildingCost(const PLAYER* p, int type, int terrain, COST* cost);
// Price of the existing City Center b, from the count of cities it was started with.
void GetCityCost(const tagBuilding* b, COST* cost);
// Number of City Centers in the pool whose territory belongs to seat pNum.
int NumCities(int pNum);
// Labour to upgrade b to the next type, or -1 when it cannot be upgraded.
int UpgradeCost(const tagBuilding* b);
// 1 when b may be upgraded to the next type by its territory's owner, else 0.
int CanUpgradeBuilding(const tagBuilding* b);

// --- queries (tiles of t in index order) ----------------------------------------------------
// BuildingAt, FindBuilding and the other lookups of a single settlement tile are in the map
// layer (engine/world/map.h).

int CountBuildings(const tagTer* t, int buildingClass);
int CountBuildingType(const tagTer* t, int type);
// 1 when a tile a building of type anchored at where would cover has a bonus.
int BonusCovered(const tagTer* t, int type, int where);
int CanBuildOnPlatform(int type);
int CanBuildOnlyOnSea(int type);
// Tiles a building type covers along one side: 1, 2, or 5 for the sea platform (0 for none).
int BuildingSize(int type);

// --- placement and construction -------------------------------------------------------------

// 0 when a building of type may stand anchored at where, else one of the SITE_ reasons.
int IsLegalBuildSite(const tagTer* t, int type, int where);
// IsLegalBuildSite's answer for every tile of t, the territory's part asked once; whether any
// tile is legal.
bool BuildSiteAnswers(const tagTer* t, int type, int answers[SETTLEMENT_TILES]);
// The tile where a new building of type would go in t, or -1. May draw from the game generator
// (the corner of a sea shrine).
int FindConstructionSite(const tagTer* t, int type);
// First populated territory of pNum with a site for type, or null.
tagTer* FindConstructionTerritory(int pNum, int type);
// 1 when t has a site for type or a building was sent for demolition to make one, else 0.
int MakeRoomForBldg(tagTer* t, int type);

// Starts a building of type at settlement tile where of t, paid by t's owner, with identifier
// gid. Returns the new building, or null when the territory, site, pool or price refuses it.
tagBuilding* _StartConstruction(tagTer* t, int type, int where, int16_t gid);
// Sends the start-construction command for the best site of t; null when there is none.
tagBuilding* AutoStartConstruction(tagTer* t, int type);
// Creates a finished, paid building with identifier gid; where -1 (0xFFFF) lets the rule find a
// site. Returns the new building or null.
tagBuilding* CreateBuilding(tagTer* t, int type, int16_t gid, int16_t where);
// Fills a freshly allocated record for a building of type anchored at where in t.
void InitBuilding(tagTer* t, tagBuilding* b, int type, int where, int labor);
// Anchors b at where and writes the marks of a building of that size on the covered tiles.
void MarkBuildingLocation(tagTer* t, tagBuilding* b, int where, int size);
// Clears the marks of the size by size square anchored at column x, row y, and the anchor's
// building reference.
void RemoveBuildingMark(tagTer* t, int x, int y, int size);
// Number of the sea territory where ships built in t appear, or 0.
int FindLegalShipSite(const tagTer* t);

// --- demolition -----------------------------------------------------------------------------

// Removes the building anchored at where and refunds half its price to p and t. p is null for
// an unowned territory (the scenario editor refunds nothing). upgrade is not used.
void _DemolishBuilding(PLAYER* p, tagTer* t, int where, int upgrade);
// Removes the building anchored at tile num without refund; 1, or 0 when there is none.
int _DeleteBuilding(tagTer* t, int num);
// Remembers that p demolished the shrine of t this turn.
void FlagShrineDestruction(const PLAYER* p, tagTer* t);
// Charges the penalties for the shrines demolished this turn.
void PenalizeShrineDemolisher();
// The penalty of seat pNum for demolishing the shrine of t.
void PlayerDestroyedShrine(int pNum, tagTer* t);
