// The planet colours: one 64-entry palette per planet colour 0..6.
//
// The relief picture stores a colour byte per pixel: a band (16, 24, ... 72) in the upper five
// bits and a light level 0..7 in the low three. Bands 16 to 72 with their eight light levels are
// exactly palette entries 16 to 79, so entry i of a planet palette is the colour of picture byte
// 16 + i. Entries are in the play-screen palette's order (blue, green, red, reserved), so they
// copy straight into it.
#pragma once
#include <array>
#include <cstdint>
#include <span>

struct PLANET_RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};

inline constexpr int NUM_PLANET_COLORS = 7;         // world.color 0..6
inline constexpr int PLANET_PALETTE_SIZE = 64;
// Where the planet colours sit in the game palette.
inline constexpr int PLANET_PALETTE_FIRST_ENTRY = 16;

// Picture bands. Splash passes 0..4 paint 32, 24, 40, 56 and 72.
inline constexpr int BAND_PEAK = 16;
inline constexpr int BAND_DRY = 24;
inline constexpr int BAND_STEEP = 32;
inline constexpr int BAND_MEADOW = 40;
inline constexpr int BAND_LAND = 48;
inline constexpr int BAND_WOOD = 56;
inline constexpr int BAND_WATER = 64;
inline constexpr int BAND_MARSH = 72;

extern const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal0Pal;  // temperate
extern const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal1Pal;  // jungle
extern const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal2Pal;  // ice
extern const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal3Pal;  // desert
extern const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal4Pal;  // red dust
extern const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal5Pal;  // volcanic
extern const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal6Pal;  // violet

// The palette of planet colour `color`; colours outside 0..6 get palette 0, so a damaged planet
// record still draws.
std::span<const PLANET_RGBQUAD, PLANET_PALETTE_SIZE> PlanetPalette(int color);

// The colour of picture byte `value` (16..79) on planet colour `color`; bytes outside the planet
// range give black.
PLANET_RGBQUAD PlanetPixelColor(int color, int value);
