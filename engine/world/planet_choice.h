// The planet chosen before a new game: size, terrain mix, territory size and planet type.
#pragma once
#include <cstdint>

#include "engine/state/records.h"

// Planet-size choice of the setup screens (WORLD_TYPES), kept between games.
extern int32_t optionWorldSize;

// Tiles per side of the standard sizes, by WORLD_TYPES.
inline constexpr int NUM_STANDARD_SIZES = 4;
inline constexpr int worldSize[NUM_STANDARD_SIZES] = {20, 25, 35, 40};

// Terrain mixes in percent by terrain (index 0 ocean), one row per standard size and a fifth,
// mostly ocean, that some huge planets use instead.
inline constexpr int NUM_TERRAIN_MIXES = 5;
inline constexpr int HUGE_ALTERNATIVE_MIX = 4;
inline constexpr int8_t defPercentTerrain[NUM_TERRAIN_MIXES][6] = {
    {25, 27, 13, 13, 17, 5},  // small
    {36, 21, 11, 11, 14, 7},  // medium
    {42, 18, 11, 9, 12, 8},   // large
    {42, 16, 13, 9, 11, 9},   // huge
    {60, 13, 10, 6, 9, 2},    // huge, mostly ocean
};

// Planet types: a standard planet draws one of the first six, a custom planet may be any.
inline constexpr int NUM_STANDARD_PLANET_TYPES = 6;
inline constexpr int NUM_PLANET_TYPES = 7;

// Limits of a custom planet read from outside (the launch file).
inline constexpr int MIN_WORLD_SIDE = 20;
inline constexpr int MAX_CUSTOM_SEA_PERCENT = 75;
inline constexpr int MIN_TERRITORY_TILES = 12;
inline constexpr int MAX_TERRITORY_TILES = 20;

// Planets above this many tiles need this many megabytes of memory.
inline constexpr int LARGE_WORLD_TILES = 900;
inline constexpr int LARGE_WORLD_MEGABYTES = 12;

// Sets up world for standard size 0..3: side length, planet type, terrain mix and territory
// size, drawing from the machine-local generator.
void SetStandardPlanet(int size);

// Copies a custom planet into world (type, side length as width and height, terrain mix,
// territory size), holding each value to what the map and the generator can take.
void SetCustomPlanet(const WORLD& planet);

// Memory of this machine in megabytes (physical bytes >> 20, plus 1), or machineMegabytesOverride
// when that is above 0 (tests set it; the program leaves it 0).
int MachineMegabytes();
extern int32_t machineMegabytesOverride;


// 1 when the planet fits the memory, or the player chose to go on anyway; 0 when the player
// chose to go back for a smaller planet.
int TestMemoryForWorldMap();
int TestMemoryForWorldMap(int megabytes);

// The planet step of the setup machine; returns the next setup state.
int GetPlanetType();
