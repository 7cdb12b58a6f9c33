#include "engine/world/terrain_relief.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/world/build_cancel.h"
#include "presentation/presentation_services.h"
#include "screens/message_box.h"
#include "screens/screens_services.h"
#include "platform/state_reset.h"

// --- tables -----------------------------------------------------------------------------------

const int16_t oceanTable[64] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2,  //
    -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -4, -4, -5, -6,
};
const int16_t flatTable[64] = {
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  //
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  //
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  //
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
};
const int16_t hillTable[64] = {
    1,  1,  1,  1,  1,  1,  2,  2,  1,  1,  1,  1,  1,  1,  2,  2,   //
    2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,   //
    4,  4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  8,  8,  9,  9,  10,  //
    -2, -2, -2, -2, -3, -3, -3, -3, -4, -4, -4, -5, -5, -5, -6, -6,
};
const int16_t mountainTable[64] = {
    1,  1,  2,  2,  2,  3,  3,  3,  3,  4,  4,  5,  5,  6,  6,  7,   //
    3,  4,  4,  5,  5,  6,  6,  7,  7,  7,  8,  8,  8,  9,  9,  9,   //
    7,  7,  8,  8,  8,  9,  9,  9,  10, 10, 11, 11, 11, 12, 12, 12,  //
    -3, -4, -4, -5, -5, -6, -6, -7, -7, -7, -8, -8, -8, -9, -9, -9,
};
const int16_t wastelandTable[64] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,  //
    1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 2, 3,  //
    1, 1, 1, 2, 2, 2, 3, 3, 1, 2, 2, 2, 3, 3, 4, 8,  //
    4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1, 1, -1, -1, -1,
};

const TERRAIN tileTypes[NUM_TERRAIN_CLASSES] = {
    {-5, 40, 40, 64, 3, 4, 1, oceanTable},         // sea
    {2, 10, 0, 8, 8, 16, 16, oceanTable},          // swamp
    {1, 2, 0, 8, 1, 2, 16, flatTable},             // forest
    {1, 1, 0, 8, 1, 2, 16, flatTable},             // plains
    {1, 25, 16, 56, 6, 8, 4, hillTable},           // hills
    {1, 150, 32, 48, 8, 16, 0, mountainTable},     // mountains
    {2, 80, 0, 40, 14, 16, 0, wastelandTable},     // wasteland
};

const int16_t numSplash[NUM_TERRAIN_CLASSES][NUM_SPLASH_PASSES] = {
    {0, 0, 0, 0, 0}, {0, 8, 12, 0, 32}, {0, 8, 8, 32, 0}, {0, 8, 24, 4, 0},
    {0, 0, 4, 0, 0}, {0, 8, 8, 4, 0},   {70, 1, 0, 0, 0},
};
const int16_t sizeSplash[NUM_TERRAIN_CLASSES][NUM_SPLASH_PASSES] = {
    {0, 0, 0, 0, 0}, {0, 16, 16, 0, 16}, {0, 16, 16, 16, 0}, {0, 12, 16, 8, 0},
    {0, 0, 8, 0, 0}, {0, 8, 8, 8, 0},    {8, 28, 0, 0, 0},
};
const int16_t densitySplash[NUM_TERRAIN_CLASSES][NUM_SPLASH_PASSES] = {
    {0, 0, 0, 0, 0},  {0, 25, 45, 0, 45}, {0, 10, 65, 90, 0}, {0, 80, 65, 65, 0},
    {0, 0, 30, 0, 0}, {0, 25, 45, 15, 0}, {95, 55, 0, 0, 0},
};
const uint8_t splashColor[NUM_SPLASH_PASSES] = {32, 24, 40, 56, 72};

const int16_t chanceTable[3][3] = {
    {10, 30, 20},    // dx -1: dy -1, 0, 1
    {30, 100, 100},  // dx 0
    {20, 100, 100},  // dx 1
};

// --- state ------------------------------------------------------------------------------------

int bitmapWidth = 0;
int bitmapHeight = 0;
int bitmapSize = 0;
uint8_t* worldViewBuffer = nullptr;
uint8_t* displayHeight = nullptr;
uint8_t* displayColor = nullptr;

namespace {

// The lighting pass's scratch values: the slope length of the last lit land pixel and the
// shadow height along the current row.
int lenNorm = 0;
int shadowHeight = 0;

constexpr uint8_t kBandMask = 0xF8;
constexpr uint8_t kLightMask = 0x07;

// The height map of a build in progress. The "Height Map" block is twice bitmapSize bytes so
// that it holds one 16-bit height per pixel now and, packed, becomes the front half of the
// finished picture.
int16_t* Heights() { return reinterpret_cast<int16_t*>(displayHeight); }

int16_t& HeightAt(int x, int y) { return Heights()[y * bitmapWidth + x]; }
uint8_t& ColorAt(int x, int y) { return displayColor[y * bitmapWidth + x]; }

bool OnPicture(int x, int y) {
  return x >= 0 && x < bitmapWidth && y >= 0 && y < bitmapHeight;
}

// Heights are 16-bit: a sum past the range wraps, as the stored value always has.
int16_t Wrap16(int value) { return static_cast<int16_t>(value); }

// A stale or damaged terrain class would index past the tables; it draws as sea.
int ClassOf(int tileX, int tileY) {
  const int c = worldMap[tileY][tileX].terrainTile;
  return (c >= 0 && c < NUM_TERRAIN_CLASSES) ? c : CLASS_SEA;
}

}  // namespace

// --- building the picture ---------------------------------------------------------------------

void FreeWorldView() {
  if (worldViewBuffer != nullptr) {
    // A finished picture is one block; displayHeight and displayColor point into it.
    FreeMem(worldViewBuffer);
  } else {
    // A build that stopped early (cancel or out of memory) may still hold both working maps.
    FreeMem(displayHeight);
    FreeMem(displayColor);
  }
  worldViewBuffer = nullptr;
  displayHeight = nullptr;
  displayColor = nullptr;
}

void Make3DMap() {
  SetBuildWorldCaption("Preparing Long Range Scan");
  FreeWorldView();
  bitmapWidth = PlanetWidth() * PIXELS_PER_TILE;
  bitmapHeight = PlanetHeight() * PIXELS_PER_TILE;
  bitmapSize = bitmapWidth * bitmapHeight;

  displayHeight = static_cast<uint8_t*>(AllocMem("Height Map", 2L * bitmapSize));
  displayColor = static_cast<uint8_t*>(AllocMem("Color Map", bitmapSize));
  if (displayHeight == nullptr || displayColor == nullptr) {
    UserMessage("Out of Memory (RAM) Error",
                "Not enough Memory for world map.\n\nTry playing on a smaller world.",
                MB_STYLE_OK_ONLY, nullptr, 0);
    gameOver = 1;
    FreeWorldView();
    return;
  }

  SetTilePicts();
  std::fill_n(Heights(), bitmapSize, static_cast<int16_t>(-1));
  std::fill_n(displayColor, bitmapSize, static_cast<uint8_t>(0));

  if (gameOver) return;
  AddHills();
  if (gameOver) return;
  FlattenSettlements();
  if (gameOver) return;
  CalculateBaseColors();
  if (gameOver) return;
  SplashColors();
  if (gameOver) return;

  SetBuildWorldCaption("Scanning Terrain");
  if (!gameOver) CalculateLighting();
  SetBuildWorldCaption("Detaching Colony Ship");
  AddRivers();
  if (gameOver) return;

  PackDisplayHeight();
  worldViewBuffer = displayHeight;
  SetBuildWorldCaption("Colonists Descending Towards Planet");
}

void SetTilePicts() {
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) {
    const tagTer& ter = territory[t];
    for (int i = 0; i < ListedTileCount(ter); ++i) {
      TILE* tile = ListedTile(ter, i);
      if (tile == nullptr) continue;
      int8_t cls = CLASS_SEA;
      switch (ter.baseTerrain) {
        case TERRAIN_PLAINS:
          cls = (MyRandom(16) == 0) ? CLASS_HILLS : CLASS_PLAINS;
          break;
        case TERRAIN_FOREST:
          cls = (MyRandom(8) == 0) ? CLASS_HILLS : CLASS_FOREST;
          break;
        case TERRAIN_SWAMP: cls = CLASS_SWAMP; break;
        case TERRAIN_MOUNTAINS: cls = CLASS_MOUNTAINS; break;
        case TERRAIN_WASTELAND: cls = CLASS_WASTELAND; break;
        default: cls = CLASS_SEA; break;
      }
      tile->terrainTile = cls;
    }
  }

  // Mountains crowding a settlement would leave no room to build: most of the ring south and
  // east of it softens to hills, the settlement tile itself is always plains.
  const int w = PlanetWidth();
  const int h = PlanetHeight();
  for (int t = 0; t <= last; ++t) {
    const tagTer& ter = territory[t];
    if (IsSeaTerritory(ter)) continue;
    TILE* home = SettlementMapTile(ter);
    if (home == nullptr) continue;
    const int sx = TileColumn(home);
    const int sy = TileRow(home);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = sx + dx;
        const int y = sy + dy;
        if (x < 0 || x >= w || y < 0 || y >= h) continue;
        const int roll = MyRandom(100);
        if (roll < chanceTable[dx + 1][dy + 1] && worldMap[y][x].terrainTile == CLASS_MOUNTAINS) {
          worldMap[y][x].terrainTile = CLASS_HILLS;
        }
      }
    }
    home->terrainTile = CLASS_PLAINS;
  }
}

void AddHills() {
  const int w = PlanetWidth();
  const int h = PlanetHeight();
  for (int ty = 0; ty < h; ++ty) {
    for (int tx = 0; tx < w; ++tx) {
      const int16_t base = tileTypes[ClassOf(tx, ty)].baseHeight;
      for (int y = ty * PIXELS_PER_TILE; y < (ty + 1) * PIXELS_PER_TILE; ++y) {
        std::fill_n(&HeightAt(tx * PIXELS_PER_TILE, y), PIXELS_PER_TILE, base);
      }
    }
  }

  for (int ty = 0; ty < h; ++ty) {
    if ((ty & 1) == 0) {
      if (EarlyExit()) return;
      SetBuildWorldProgress(ty * 50 / h);
    }
    for (int tx = 0; tx < w; ++tx) {
      if ((tx & 15) == 0) ServiceVideo();
      const TERRAIN& type = tileTypes[ClassOf(tx, ty)];
      for (int k = 0; k < type.numHills; ++k) {
        int u = MyRandom(31);
        u += PIXELS_PER_TILE * tx;
        int v = MyRandom(31);
        v += PIXELS_PER_TILE * ty;
        int peak = type.hillTable[MyRandom(64)] * 8;
        int sign = 1;
        if (peak < 0) {
          sign = -1;
          peak = -peak;
        }
        int slope = MyRandom(16);
        slope += type.minSlope;
        if (slope > type.maxSlope) slope = type.maxSlope;
        const int radius = ((peak / 8) * 16) / slope;
        const int y0 = std::max(v - radius, 0);
        const int y1 = std::min(v + radius, bitmapHeight);
        const int x0 = std::max(u - radius, 0);
        const int x1 = std::min(u + radius, bitmapWidth);
        for (int py = y0; py < y1; ++py) {
          const int b = 8 * std::abs(py - v);
          for (int px = x0; px < x1; ++px) {
            const int a = 8 * std::abs(px - u);
            const int d = (std::max(a, b) + std::min(a, b) / 2) * slope / 16;
            if (d < peak) {
              int16_t& height = HeightAt(px, py);
              height = Wrap16(height + (peak - std::max<int>(d, type.rockiness)) * sign);
            }
          }
        }
      }
    }
  }
}

void FlattenSettlements() {
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) {
    const tagTer& ter = territory[t];
    if (IsSeaTerritory(ter)) continue;
    const TILE* home = SettlementMapTile(ter);
    if (home == nullptr) continue;
    const int x0 = TileColumn(home) * PIXELS_PER_TILE;
    const int y0 = TileRow(home) * PIXELS_PER_TILE;
    if (!OnPicture(x0 + 16, y0 + 16)) continue;
    const int level = std::max<int>(HeightAt(x0 + 16, y0 + 16), 2);
    for (int y = y0 - 10; y < y0 + 42; ++y) {
      for (int x = x0 - 10; x < x0 + 42; ++x) {
        if (!OnPicture(x, y)) continue;
        int16_t& height = HeightAt(x, y);
        const bool inside = x >= x0 && x <= x0 + 32 && y >= y0 && y <= y0 + 32;
        if (inside) {
          if (height >= 1) height = static_cast<int16_t>(level);
        } else if (height > 0) {
          // The rim blends towards the site's level, fading out over ten pixels.
          const int fx = 10 * (x < x0 ? x0 - x : (x > x0 + 32 ? x - (x0 + 32) : 0));
          const int fy = 10 * (y < y0 ? y0 - y : (y > y0 + 32 ? y - (y0 + 32) : 0));
          const int f = std::max(fx, fy);
          height = Wrap16(height + ((100 - f) * (level - height)) / 100);
        }
      }
    }
  }
}

void CalculateBaseColors() {
  const int16_t* heights = Heights();
  for (int i = 0; i < bitmapSize; ++i) {
    displayColor[i] = heights[i] > 0 ? BAND_LAND : BAND_WATER;
  }
}

void SplashColors() {
  const int w = PlanetWidth();
  const int h = PlanetHeight();
  for (int p = 0; p < NUM_SPLASH_PASSES; ++p) {
    for (int ty = 0; ty < h; ++ty) {
      if ((ty & 1) == 0) {
        if (EarlyExit()) return;
        SetBuildWorldProgress(ty * 10 / h + 10 * p + 50);
      }
      for (int tx = 0; tx < w; ++tx) {
        if ((tx & 15) == 0) ServiceVideo();
        const int cls = ClassOf(tx, ty);
        int count = numSplash[cls][p];
        int size = sizeSplash[cls][p];
        const int density = densitySplash[cls][p];
        // Fewer, larger splashes now and then, so that no two tiles look alike.
        for (int i = 0; i < 2; ++i) {
          if (MyRandom(2) == 1) break;
          count = std::max(count / 2, 1);
          size *= 2;
        }
        for (int n = 0; n < count; ++n) {
          const int ox = MyRandom(64);
          const int oy = MyRandom(64);
          int splashSize = size / 2;
          if (size / 2 != 0) splashSize += MyRandom(size / 2);
          int splashDensity = density / 2;
          if (density / 2 != 0) splashDensity += MyRandom(density / 2);
          ColorSplash(PIXELS_PER_TILE * tx + ox - 16, PIXELS_PER_TILE * ty + oy - 16,
                      splashColor[p], splashSize, splashDensity);
        }
      }
    }
  }
}

void ColorSplash(int x, int y, int color, int size, int density) {
  const int q = size / 2;
  // Only pixels on the picture draw, so the square is clipped first.
  const int y0 = std::max(y - q, 0);
  const int y1 = std::min(y + q, bitmapHeight);
  const int x0 = std::max(x - q, 0);
  const int x1 = std::min(x + q, bitmapWidth);
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      const int roll = MyRandom(100);
      if (roll >= density) continue;
      uint8_t& pixel = ColorAt(px, py);
      if (pixel == BAND_WATER) continue;
      const int ax = std::abs(px - x);
      const int ay = std::abs(py - y);
      if (std::max(ax, ay) + std::min(ax, ay) / 2 <= q) pixel = static_cast<uint8_t>(color);
    }
  }
}

int GetLight(int height, int east, int north) {
  int light = 0;
  int pixelShadow = 0;
  if (height > 0) {
    int a = MyRandom(9);
    a += (north - height) - 5;
    int b = MyRandom(9);
    b += (east - height) - 5;
    const int aa = std::abs(a);
    const int ab = std::abs(b);
    lenNorm = std::max(aa, ab) + std::min(aa, ab) / 2;
    if (lenNorm < 1) lenNorm = 1;
    const int na = a * 100 / lenNorm;
    const int nb = b * 100 / lenNorm;
    const int p = 141 - nb;
    const int q = -141 - na;
    const int v = std::max(p, q) + std::min(p, q) / 2;
    light = v / 150 + 3 - (east - height) / 16;
    pixelShadow = height;
  } else {
    // Deeper water is darker; the quarter is taken rounding down.
    const int quarter = (height >= 0) ? height / 4 : -((-height + 3) / 4);
    light = std::clamp(quarter + 7, 0, 5);
    light += MyRandom(2);
    pixelShadow = 0;
  }
  if (std::max(height, 0) < shadowHeight) {
    light -= (shadowHeight - pixelShadow) / 8;
  } else {
    shadowHeight = pixelShadow;
  }
  shadowHeight -= 24;
  return std::clamp(light, 0, 7);
}

int GetColor(int height, int slopeLength) {
  if (height < 0) return BAND_WATER;
  if (height >= 640) return BAND_PEAK;
  return slopeLength <= 100 ? 0 : BAND_STEEP;
}

void CalculateLighting() {
  // The slope length carries from one land pixel to the next water pixel, and so from one build
  // to the next: start every build from the same value, so a planet rebuilt after a load gets
  // the picture it had when it was made.
  lenNorm = 0;
  shadowHeight = 0;
  for (int y = 0; y < bitmapHeight; ++y) {
    if ((y & 15) == 0) {
      if (EarlyExit()) return;
      SetBuildWorldProgress(y * 100 / bitmapHeight);
    }
    ServiceVideo();
    shadowHeight = 0;
    for (int x = bitmapWidth - 1; x >= 0; --x) {
      uint8_t& pixel = ColorAt(x, y);
      // The light is worked out in 16 bits, like the height it starts from.
      int16_t h = HeightAt(x, y);
      if ((pixel & kBandMask) == BAND_WOOD) {
        // Tree tops: a few pixels of woodland stand out and throw short shadows.
        if (MyRandom(6) == 0) {
          int bump = MyRandom(8);
          bump += 32;
          h = Wrap16(h + bump);
        }
      }
      const int east = (x < bitmapWidth - 2) ? HeightAt(x + 2, y) : h;
      const int north = (y >= 2) ? HeightAt(x, y - 2) : h;
      int light = GetLight(h, east, north);
      int band = GetColor(h, lenNorm);
      if (band == 0) band = pixel & kBandMask;
      if (band == BAND_STEEP && light >= 3) light -= MyRandom(2);
      pixel = static_cast<uint8_t>(band + light);
    }
  }
}

void AddRivers() {
  const int16_t* heights = Heights();
  for (int y = 0; y < bitmapHeight; ++y) {
    if ((y & 15) == 0) {
      if (EarlyExit()) return;
      SetBuildWorldProgress(y * 100 / bitmapHeight);
    }
    ServiceVideo();
    for (int x = 0; x < bitmapWidth; ++x) {
      // Wasteland is dry: only one pixel in 300 there may even try.
      if (ClassOf(x / PIXELS_PER_TILE, y / PIXELS_PER_TILE) == CLASS_WASTELAND) {
        if (MyRandom(300) != 0) continue;
      }
      if (heights[y * bitmapWidth + x] != 1) continue;
      if (MyRandom(40) != 0) continue;

      // Every step turns the current pixel to water and only ever moves to a pixel that is not
      // water yet, so the walk ends within bitmapSize steps.
      int cx = x;
      int cy = y;
      int c = heights[cy * bitmapWidth + cx];
      for (;;) {
        int bestX = -1;
        int bestY = -1;
        int best = 0;
        for (int ny = cy - 1; ny <= cy + 1; ++ny) {
          for (int nx = cx - 1; nx <= cx + 1; ++nx) {
            if ((nx == cx && ny == cy) || !OnPicture(nx, ny)) continue;
            const int nh = heights[ny * bitmapWidth + nx];
            if (nh <= c - 2) continue;
            if (bestX >= 0 && nh < best) continue;
            if ((ColorAt(nx, ny) & kBandMask) == BAND_WATER) continue;
            bestX = nx;
            bestY = ny;
            best = nh;
          }
        }
        if (bestX < 0 || best <= 0) break;
        const auto toWater = [](uint8_t& p) {
          p = static_cast<uint8_t>(BAND_WATER | (p & kLightMask));
        };
        toWater(ColorAt(cx, cy));
        if (cx + 1 < bitmapWidth) toWater(ColorAt(cx + 1, cy));
        if (cy + 1 < bitmapHeight) toWater(ColorAt(cx, cy + 1));
        if (cx + 1 < bitmapWidth && cy + 1 < bitmapHeight) toWater(ColorAt(cx + 1, cy + 1));
        if (cx > 0) {
          uint8_t& left = ColorAt(cx - 1, cy);
          if ((left & kLightMask) > 0) left = static_cast<uint8_t>(left - 1);
        }
        cx = bestX;
        cy = bestY;
        c = best;
      }
    }
  }
  SetBuildWorldProgress(100);
}

void PackDisplayHeight() {
  const int16_t* heights = Heights();
  int top = 0;
  for (int i = 0; i < bitmapSize; ++i) top = std::max<int>(top, heights[i]);
  if (top < 127) top = 127;

  bool mountains = false;
  bool wasteland = false;
  const int last = LastTerritoryNumber();
  for (int t = 0; t <= last; ++t) {
    if (territory[t].baseTerrain == TERRAIN_MOUNTAINS) mountains = true;
    if (territory[t].baseTerrain == TERRAIN_WASTELAND) wasteland = true;
  }
  // Wasteland without mountains would scale its rubble up to full mountain height.
  if (!mountains && wasteland) {
    top = MyRandom(400);
    top += 900;
  }

  // Packing in place is safe: byte i is written only after the 16-bit height i (bytes 2i and
  // 2i + 1) has been read, and no later height lies below byte i.
  for (int i = 0; i < bitmapSize; ++i) {
    const int packed = (heights[i] * 127 / top) / 4;
    displayHeight[i] = static_cast<uint8_t>(std::max(packed, 0));
  }

  uint8_t* colors = displayHeight + bitmapSize;
  std::memcpy(colors, displayColor, static_cast<size_t>(bitmapSize));
  FreeMem(displayColor);
  displayColor = colors;
}

// --- scaled copies ----------------------------------------------------------------------------

void ScaleTerrain(char* dst, int size, int dstW, int extraPixels) {
  if (displayColor == nullptr || dst == nullptr || size <= 0) return;
  const int w = bitmapWidth / PIXELS_PER_TILE;
  const int h = bitmapHeight / PIXELS_PER_TILE;
  const int step = PIXELS_PER_TILE / size;
  const int rem = PIXELS_PER_TILE % size;
  const int extra = std::max(extraPixels, 0);

  // The source column of each output pixel, the same for every row: regular pixels advance the
  // source by step and one more on a remainder overflow; after regular pixel 1, 1 + size, ... an
  // extra pixel half a step further right fills a column, until the row's allowance is spent.
  std::vector<int> columns;
  columns.reserve(static_cast<size_t>(w) * size + extra);
  {
    int sx = 0;
    int acc = 0;
    int extraLeft = extra;
    int phase = 0;  // the pixel's number modulo size
    for (int i = 0; i < w * size; ++i) {
      columns.push_back(sx);
      if (phase == 1 && extraLeft > 0) {
        columns.push_back(sx + step / 2);
        --extraLeft;
      }
      if (++phase == size) phase = 0;
      sx += step;
      acc += rem;
      if (acc >= size) {
        ++sx;
        acc -= size;
      }
    }
  }
  const auto scaleRow = [&](char* out, int sy) {
    const uint8_t* src = displayColor + static_cast<size_t>(sy) * bitmapWidth;
    for (const int sx : columns) *out++ = static_cast<char>(src[sx]);
  };

  int sy = 0;
  int acc = 0;
  int extraLeft = extra;
  int outRow = 0;
  for (int r = 0; r < h * size; ++r) {
    scaleRow(dst + static_cast<ptrdiff_t>(outRow) * dstW, sy);
    // Extra rows never land on a number that is 1 modulo size themselves, so only regular rows
    // can be followed by one.
    if (outRow % size == 1 && extraLeft > 0) {
      ++outRow;
      scaleRow(dst + static_cast<ptrdiff_t>(outRow) * dstW, sy + step / 2);
      --extraLeft;
    }
    ++outRow;
    sy += step;
    acc += rem;
    if (acc >= size) {
      ++sy;
      acc -= size;
    }
  }
}

KESTRANE_STATE_RESET(kResetViews, [] {
  // The planet picture's owner frees it, so that its pointers clear with it.
  FreeWorldView();
});
