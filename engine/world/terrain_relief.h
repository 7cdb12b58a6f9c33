// Terrain relief: the picture of the planet, 32 by 32 pixels per world tile.
//
// Make3DMap gives every world tile a terrain class and grows a height map and a colour map from
// it (hills, flattened settlement sites, colour splashes, light and shadow, rivers). The finished
// picture is one registry block, worldViewBuffer: bitmapSize bytes of packed height (0..31) and
// then bitmapSize colour bytes, which displayColor points at. The views draw from it, small maps
// are scaled from it, and settlement set-up reads its water pixels, so every draw below comes
// from the synchronised generator in a fixed order and the same seed always paints the same
// planet.
#pragma once
#include <cstdint>

#include "engine/world/map.h"
#include "engine/world/planet_palettes.h"

inline constexpr int PIXELS_PER_TILE = 32;

struct TERRAIN {
  int16_t baseHeight;
  int16_t numHills;
  int16_t minHeight;  // kept with the table; the relief does not use it
  int16_t maxHeight;
  int16_t minSlope;
  int16_t maxSlope;
  int16_t rockiness;
  const int16_t* hillTable;  // 64 entries
};

extern const TERRAIN tileTypes[NUM_TERRAIN_CLASSES];
extern const int16_t oceanTable[64];
extern const int16_t flatTable[64];
extern const int16_t hillTable[64];
extern const int16_t mountainTable[64];
extern const int16_t wastelandTable[64];

// Splash passes 0..4 by terrain class: count, size and density in percent.
inline constexpr int NUM_SPLASH_PASSES = 5;
extern const int16_t numSplash[NUM_TERRAIN_CLASSES][NUM_SPLASH_PASSES];
extern const int16_t sizeSplash[NUM_TERRAIN_CLASSES][NUM_SPLASH_PASSES];
extern const int16_t densitySplash[NUM_TERRAIN_CLASSES][NUM_SPLASH_PASSES];
extern const uint8_t splashColor[NUM_SPLASH_PASSES];

// Percent chance that a mountain tile next to a settlement tile turns to hills, by
// [dx + 1][dy + 1].
extern const int16_t chanceTable[3][3];

// Picture size in pixels: the planet's w and h times 32.
extern int bitmapWidth;
extern int bitmapHeight;
extern int bitmapSize;

// The finished picture (null until the first build, and after FreeWorldView).
extern uint8_t* worldViewBuffer;
// Packed heights, one byte per pixel; while a build runs, the 16-bit height map instead. After a
// finished build it is worldViewBuffer.
extern uint8_t* displayHeight;
// Colour bytes, one per pixel (band in the upper five bits, light 0..7 in the low three); after a
// finished build it points into worldViewBuffer.
extern uint8_t* displayColor;

// Builds the picture of the current planet. Frees any picture built before (finished or left
// partial by a cancel), so re-rolling a planet never piles up registry blocks. Leaves gameOver
// set when memory ran out (nothing built) or the player cancelled (a partial picture).
void Make3DMap();

// The steps of Make3DMap, in order.
void SetTilePicts();
void AddHills();
void FlattenSettlements();
void CalculateBaseColors();
void SplashColors();
void ColorSplash(int x, int y, int color, int size, int density);
void CalculateLighting();
// Light 0..7 of a pixel from its height and those two pixels east and north of it. Carries the
// slope length of the last land pixel and the shadow along the row from one call to the next;
// CalculateLighting starts every build and every row afresh.
int GetLight(int height, int east, int north);
int GetColor(int height, int lenNorm);
void AddRivers();
void PackDisplayHeight();

// Copies the colour picture scaled to `size` pixels per tile into dst, rows dstW bytes apart,
// spreading extraPixels more rows and columns over the picture. Nothing when there is no picture
// or no dst.
void ScaleTerrain(char* dst, int size, int dstW, int extraPixels);

// Releases the picture and clears the picture pointers. Releasing the game's run-time resources
// calls it; Make3DMap calls it before building.
void FreeWorldView();

