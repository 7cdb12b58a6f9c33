/*
 * Builds the seven planet palettes at compile time and looks colours up in them. Each planet
 * supplies eight base colours, which MakePalette passes through Shade at eight light levels to get
 * its 64 entries. PlanetPalette picks a table by planet colour, and PlanetPixelColor turns a
 * picture byte into an index into that table. The tables are constant, so lookups need no setup
 * call and may come in any order.
 */
#include "engine/world/planet_palettes.h"

namespace {

// Channels are int so that Shade can multiply them without narrowing. The order is red first,
// unlike PLANET_RGBQUAD.
struct Rgb {
  int r;
  int g;
  int b;
};

// The eight bands of one planet, from BAND_PEAK to BAND_MARSH, each at light level 3: the level
// of flat, unshadowed ground.
using BandColors = std::array<Rgb, 8>;

constexpr int kFlatLight = 3;

// Light levels below the flat level darken towards 40 percent; levels above it whiten by 14
// percent of the remaining headroom per step, so sunlit slopes read as lit and not as a
// different ground.
constexpr int Shade(int base, int light) {
  // A channel of 170 gives 68, 102, 136 and 170 at levels 0 to 3, so the flat level returns the
  // base colour unchanged.
  if (light <= kFlatLight) return base * (40 + 20 * light) / 100;
  // The same 170 has 85 of headroom; level 7 adds 85 * 4 * 14 / 100 = 47 and gives 217. The top
  // level uses 56 percent of the headroom, so a channel cannot pass 255 and the cast to uint8_t
  // loses nothing.
  return base + (255 - base) * (light - kFlatLight) * 14 / 100;
}

constexpr std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> MakePalette(const BandColors& bands) {
  std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> palette{};
  for (int band = 0; band < 8; ++band) {
    for (int light = 0; light < 8; ++light) {
      const Rgb& c = bands[static_cast<size_t>(band)];
      // The index must match the picture byte less 16: water is row 6, so at level 3 it lands in
      // entry 51, which is byte 67. Reordering the rows of a BandColors table would recolour the
      // wrong ground.
      palette[static_cast<size_t>(band * 8 + light)] =
          PLANET_RGBQUAD{static_cast<uint8_t>(Shade(c.b, light)),
                         static_cast<uint8_t>(Shade(c.g, light)),
                         static_cast<uint8_t>(Shade(c.r, light)), 0};
    }
  }
  return palette;
}

// Band order: peak, dry, steep, meadow, land, wood, water, marsh.
constexpr BandColors kTemperate = {{{235, 235, 240}, {170, 160, 90}, {120, 105, 85},
                                    {110, 170, 70}, {80, 140, 60}, {35, 95, 40},
                                    {30, 80, 170}, {85, 110, 70}}};
constexpr BandColors kJungle = {{{220, 240, 220}, {150, 170, 60}, {100, 95, 60},
                                 {70, 190, 70}, {40, 150, 50}, {15, 90, 30},
                                 {20, 110, 120}, {70, 100, 40}}};
// Pale ground has little headroom, so its lit slopes differ less: the meadow's red of 215 reaches
// only 237 at level 7.
constexpr BandColors kIce = {{{250, 250, 255}, {190, 200, 210}, {120, 125, 140},
                              {215, 225, 235}, {170, 185, 195}, {70, 100, 90},
                              {25, 50, 110}, {140, 160, 170}}};
constexpr BandColors kDesert = {{{245, 235, 210}, {215, 180, 110}, {150, 110, 70},
                                 {190, 170, 100}, {200, 165, 105}, {110, 120, 60},
                                 {40, 130, 160}, {140, 120, 70}}};
constexpr BandColors kRedDust = {{{230, 200, 190}, {180, 110, 60}, {120, 60, 40},
                                  {160, 120, 70}, {165, 80, 50}, {90, 70, 40},
                                  {70, 40, 100}, {110, 70, 60}}};
// The peak here is orange, where the other planets have near-white ones.
constexpr BandColors kVolcanic = {{{230, 90, 30}, {110, 100, 90}, {60, 55, 55},
                                   {120, 130, 70}, {85, 80, 70}, {50, 70, 40},
                                   {45, 90, 105}, {90, 80, 40}}};
constexpr BandColors kViolet = {{{240, 220, 255}, {170, 120, 190}, {100, 70, 120},
                                 {150, 90, 170}, {120, 70, 140}, {60, 30, 90},
                                 {30, 140, 120}, {80, 100, 110}}};

}  // namespace

// The extern declarations in the header give these constants external linkage, which const alone
// would not. With constinit they are ready before any dynamic initialiser runs.
constinit const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal0Pal = MakePalette(kTemperate);
constinit const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal1Pal = MakePalette(kJungle);
constinit const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal2Pal = MakePalette(kIce);
constinit const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal3Pal = MakePalette(kDesert);
constinit const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal4Pal = MakePalette(kRedDust);
constinit const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal5Pal = MakePalette(kVolcanic);
constinit const std::array<PLANET_RGBQUAD, PLANET_PALETTE_SIZE> pal6Pal = MakePalette(kViolet);

// The span views one of the static tables, so it stays valid for the whole program and the caller
// owns nothing.
std::span<const PLANET_RGBQUAD, PLANET_PALETTE_SIZE> PlanetPalette(int color) {
  switch (color) {
    case 1: return pal1Pal;
    case 2: return pal2Pal;
    case 3: return pal3Pal;
    case 4: return pal4Pal;
    case 5: return pal5Pal;
    case 6: return pal6Pal;
    default: return pal0Pal;
  }
}

PLANET_RGBQUAD PlanetPixelColor(int color, int value) {
  const int index = value - PLANET_PALETTE_FIRST_ENTRY;
  // This test must come before the lookup, as indexing a span does not promise a bounds check.
  // Byte 15 gives -1 and byte 80 gives 64, the first values rejected on either side.
  if (index < 0 || index >= PLANET_PALETTE_SIZE) return PLANET_RGBQUAD{0, 0, 0, 0};
  return PlanetPalette(color)[static_cast<size_t>(index)];
}
