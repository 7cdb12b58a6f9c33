// World generation: cuts the tile map into territories, gives them base terrains, floods oceans
// and hands the partitioned map to world initialisation and the relief builder.
//
// Every draw comes from the synchronised game generator, in the order written here, so that
// every machine builds the same planet from the same seeds.
#pragma once
#include <array>
#include <cstdint>

#include "engine/state/records.h"
#include "engine/world/map.h"
#include "engine/world/planet_palettes.h"

// Territory-count limits of a new planet.
inline constexpr int MIN_TERRITORY_SIZE = 12;
inline constexpr int MAX_START_TERRITORIES = 104;

// A planet rejected this many times in a row ends generation with gameOver set (see GenWorld).
inline constexpr int MAX_WORLD_ATTEMPTS = 1000;

// Size of the ocean being flooded and the territories it may still take.
extern int oceanSize;
extern int maxOceanSize;

// Builds the whole planet. Leaves gameOver set when the player cancelled, or when no usable
// planet came out of MAX_WORLD_ATTEMPTS tries.
void GenWorld();

// Every entry of the 40 by 40 map: x, y its own position, tNum unassigned, border 0.
void ClearWorldMap();

// The number of territories a new planet starts with, from its size and territory size.
int StartTerritoryCount();

// Places the 4-column base block of territory tNum; lowers numTerritories when it cannot.
void PlaceMilBase(int tNum);

// Grows the territories over the rest of the planet. 0 when the leftover tiles would need a
// territory number above HIGHEST_TILE_OWNER (the planet is then unusable), else 1.
int FillWorld();
int LooseTryNeighbor(int x, int y, int d);
int DesperateTryNeighbor(int x, int y, int d);

// Gives base terrains, floods oceans and makes sure every player finds habitable land.
// 0 when the planet has fewer real territories than players (it cannot be made playable).
int SetTerritories();
void FillOcean(int t);

// Gives every unassigned map entry to territory 0 and clears every numTiles.
void CleanUpWorld();

// The play-screen palette (blue, green, red, reserved per entry). The planet colours sit at
// entries 16 to 79; the fixed interface colours at 10 to 15 and 144 to 255.
extern PLANET_RGBQUAD pfinalPal[256];
inline constexpr int FIXED_PALETTE_LOW_FIRST = 10;
inline constexpr int FIXED_PALETTE_LOW_SIZE = 6;
inline constexpr int FIXED_PALETTE_FIRST = 144;
inline constexpr int FIXED_PALETTE_SIZE = 112;
extern const std::array<PLANET_RGBQUAD, FIXED_PALETTE_LOW_SIZE> fixedPalLow;
extern const std::array<PLANET_RGBQUAD, FIXED_PALETTE_SIZE> fixedPal;

// Installs the planet colours of world.color and the fixed colours into pfinalPal and makes the
// palette visible.
void RealizeWorldPalette();

// Helpers for the editor and the computer players.
int TileTouchesTerritory(int x, int y, int t);
int PickNeighborTerritory(int t);
// Gives every map entry of territory oldT to newT and moves the tile counts with them. 0, and
// nothing changed, when newT would hold more tiles than its tile list (48), else 1.
int MapReplace(int oldT, int newT);
