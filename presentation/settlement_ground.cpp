#include "presentation/settlement_ground.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/game/random.h"
#include "engine/game/startup.h"
#include "engine/state/territory_record.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "platform/state_reset.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"

Offport* gpBackBufOffport = nullptr;
int32_t maxBackBufW = 0;
int32_t maxBackBufH = 0;
int32_t backBufW = 0;
int32_t backBufH = 0;
int32_t setYTable[kSetYTableRows] = {};
int32_t setCX = 0;
int32_t setCY = 0;
int32_t setWorldX = 0;
int32_t setWorldY = 0;
int32_t setScrollLeft = 0;
int32_t setScrollTop = 0;
int32_t rands[kGroundRands] = {};
int32_t whichRand = 0;
const uint8_t terrainColor[NUM_BASE_TERRAINS] = {64, 24, 56, 72, 32, 0};

// The buffer's port is freed by FreeBackBuf (at game exit, and by the tests that make one); a
// reset only forgets it, as the display it was made for may already be gone.
KESTRANE_STATE_RESET(kResetState, [] {
  gpBackBufOffport = nullptr;
  maxBackBufW = maxBackBufH = 0;
  backBufW = backBufH = 0;
  std::fill(std::begin(setYTable), std::end(setYTable), 0);
  setCX = setCY = 0;
  setWorldX = setWorldY = 0;
  setScrollLeft = setScrollTop = 0;
  std::fill(std::begin(rands), std::end(rands), 0);
  whichRand = 0;
});

namespace {

constexpr int kTileW = kSettlementTileW;
constexpr int kTileH = kSettlementTileH;
constexpr int kHalfW = kTileW / 2;
constexpr int kHalfH = kTileH / 2;
constexpr int kWorldPixelsPerTile = 32;  // of the planet picture
constexpr int kCellsPerTile = 5;         // planet pixels along each side of a settlement tile
constexpr int kBlock = kCellsPerTile + 2;
constexpr int kCellStepX = 10;           // a cell's isometric half width and half height
constexpr int kCellStepY = 5;
constexpr int kHeightScale = 8;          // a height byte lifts its cell this many pixels
constexpr int kRandWrap = 101;           // the dithering starts over past this entry
constexpr int kFlatShade = 3;

// Slopes a higher side neighbour raises into a cell's five nearest rows (or columns), from the
// edge inward: the smallest difference that moves each, and the share of it (in tenths).
constexpr int kSlopeMinimum[5] = {2, 3, 4, 5, 10};
constexpr int kSlopeTenths[5] = {5, 4, 3, 2, 1};
// Chances in 128 that a pixel of those rows takes the neighbour's colour.
constexpr int kDitherChance[5] = {60, 50, 40, 30, 20};

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The port the current surface draws into: the numbered active surface's, or the back buffer's
// after FakeSettlementSurface.
const Offport* CurrentPort() {
  if (activeSurface >= 1 && activeSurface < kSurfaceSlots && dib[activeSurface].pOffport != nullptr &&
      surfacePtr == dib[activeSurface].pixels) {
    return dib[activeSurface].pOffport;
  }
  if (gpBackBufOffport != nullptr && surfacePtr != nullptr && surfacePtr == gpBackBufOffport->base) {
    return gpBackBufOffport;
  }
  return nullptr;
}

// How palette indices are written to the current surface: as they are at 8 bits, as sprite
// palette words at 16; no surface of another depth is drawn on.
struct SurfaceColours {
  int depth = 0;
  const KVRGB16* words = nullptr;

  static SurfaceColours Current() {
    SurfaceColours c;
    const Offport* port = CurrentPort();
    if (port == nullptr || surfacePtr == nullptr || yTable == nullptr) return c;
    if (port->depth == 8) {
      c.depth = 8;
    } else if (port->depth == 16) {
      c.words = SpritePaletteWords(port);
      if (c.words != nullptr) c.depth = 16;
    }
    return c;
  }
  int Pixel(int index) const { return depth == 16 ? words[static_cast<uint8_t>(index)] : static_cast<uint8_t>(index); }
};

void PutPixel(const SurfaceColours& colours, int x, int y, int pixel) {
  uint8_t* row = surfacePtr + yTable[y];
  if (colours.depth == 8) {
    row[x] = static_cast<uint8_t>(pixel);
  } else {
    const auto word = static_cast<uint16_t>(pixel);
    std::memcpy(row + 2 * x, &word, 2);
  }
}

// A line on the current surface inside its clip (Bresenham, both end points drawn).
void SurfaceLine(int x1, int y1, int x2, int y2, int colour) {
  const SurfaceColours colours = SurfaceColours::Current();
  if (colours.depth == 0) return;
  const int left = std::max<int>(clipArea.left, 0);
  const int top = std::max<int>(clipArea.top, 0);
  const int right = std::min<int>(clipArea.right, surfaceWidth);
  const int bottom = std::min<int>(clipArea.bottom, surfaceHeight);
  if (std::max(x1, x2) < left || std::min(x1, x2) >= right || std::max(y1, y2) < top || std::min(y1, y2) >= bottom) return;
  const int pixel = colours.Pixel(colour);
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    if (x >= left && x < right && y >= top && y < bottom) PutPixel(colours, x, y, pixel);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Fills the whole buffer (the faked surface) with one palette index.
void FillBuffer(const SurfaceColours& colours, int index) {
  const int pixel = colours.Pixel(index);
  for (int y = 0; y < backBufH; ++y) {
    uint8_t* row = surfacePtr + setYTable[y];
    if (colours.depth == 8) {
      std::memset(row, pixel, static_cast<size_t>(backBufW));
    } else {
      const auto word = static_cast<uint16_t>(pixel);
      for (int x = 0; x < backBufW; ++x) std::memcpy(row + 2 * x, &word, 2);
    }
  }
}

int TerrainByte(const S_TILE& tile) { return tile.groundType & 0xFF; }

// Visits the grid's tiles a diagonal at a time from the back, left to right on screen within a
// diagonal: 0; 6, 1; 12, 7, 2; ... 35.
template <typename Visit>
void ForEachTileInDrawingOrder(Visit visit) {
  for (int d = 0; d <= 2 * (kSettlementSide - 1); ++d) {
    for (int q = std::min(d, kSettlementSide - 1); q >= std::max(0, d - (kSettlementSide - 1)); --q) {
      visit(d - q, q);
    }
  }
}

// Paints one settlement tile's 25 cells, the front ones first, with the top vertex of its
// diamond at (x, y); (mx, my) is the planet pixel left of and above its first one.
void PaintGroundTile(int x, int y, int mx, int my, int detail) {
  uint8_t colours[kBlock][kBlock];
  int heights[kBlock][kBlock];
  ReadGroundBlock(mx, my, colours, heights);
  int cellHeights[kGroundCell][kGroundCell];
  uint8_t cellColours[kGroundCell][kGroundCell];
  for (int r = kCellsPerTile - 1; r >= 0; --r) {
    for (int c = kCellsPerTile - 1; c >= 0; --c) {
      GroundCellHeights(heights, c + 1, r + 1, detail, cellHeights);
      GroundCellColours(colours, c + 1, r + 1, detail, cellColours);
      _Draw3DPixel(x + (c - r) * kCellStepX, y + (r + c) * kCellStepY, kGroundCell, &cellHeights[0][0],
                   &cellColours[0][0]);
    }
  }
}

}  // namespace

// --- projection ---------------------------------------------------------------------------------

void GetBufCoord(int p, int q, int* x, int* y) {
  if (x != nullptr) *x = (p - q) * kHalfW + setCX - kHalfW;
  if (y != nullptr) *y = (p + q) * kHalfH + setCY;
}

void GetSettlementScreenCoord(int p, int q, int* sx, int* sy) {
  int x = 0, y = 0;
  GetBufCoord(p, q, &x, &y);
  if (sx != nullptr) *sx = x - setScrollLeft + hotSpot[kMapHotSpot].x;
  if (sy != nullptr) *sy = y - setScrollTop + hotSpot[kMapHotSpot].y;
}

// The diamond edges through the top vertex are the lines x / 2 + y = 50k and y - x / 2 = 50k;
// halving x exactly (working in doubled units) puts every pixel in the diamond that holds it,
// odd columns left of the vertex included.
void GetBufTile(int x, int y, int* p, int* q) {
  if (p != nullptr) *p = FloorDiv(x + 2 * y, 2 * kTileH);
  if (q != nullptr) *q = FloorDiv(2 * y - x, 2 * kTileH);
}

void GetSettlementTile(int sx, int sy, int* p, int* q) {
  GetBufTile(sx + setScrollLeft - setCX, sy + setScrollTop - setCY, p, q);
}

// --- the back buffer ----------------------------------------------------------------------------

int AllocBackBuf() {
  if (gpBackBufOffport != nullptr) return 1;
  // A run without a main window (a headless game) opens no view, so it needs no buffer and must
  // not end for the want of one; every user of the buffer checks that it exists.
  if (hMainWnd == 0) return 1;
  const int w = screenWidth;
  const int h = std::min<int>(screenHeight, kBackBufMaxH);
  Offport* port = w > 0 && h > 0 ? AllocateOffport2(w, h, 0) : nullptr;
  if (port == nullptr) port = AllocateOffport2(640, 480, 0);
  if (port == nullptr) return 0;
  gpBackBufOffport = port;
  maxBackBufW = port->width;
  maxBackBufH = std::min<int>(port->height, kBackBufMaxH);
  return 1;
}

void FreeBackBuf() {
  if (gpBackBufOffport != nullptr) {
    // Nothing may go on drawing into freed pixels.
    if (gpBackBufOffport->base != nullptr && surfacePtr == gpBackBufOffport->base) {
      surfacePtr = nullptr;
      yTable = nullptr;
      surfaceWidth = surfaceHeight = 0;
    }
    DisposeOffport2(gpBackBufOffport);
  }
  gpBackBufOffport = nullptr;
  maxBackBufW = maxBackBufH = 0;
  backBufW = backBufH = 0;
  std::fill(std::begin(setYTable), std::end(setYTable), 0);
}

void SetupBackBuf(int worldX, int worldY, int w, int h) {
  backBufW = std::clamp(w, 0, static_cast<int>(maxBackBufW));
  backBufH = std::clamp(h, 0, static_cast<int>(maxBackBufH));
  const int32_t step = gpBackBufOffport != nullptr ? gpBackBufOffport->rowBytes : 0;
  for (int y = 0; y < kSetYTableRows; ++y) setYTable[y] = y < backBufH ? y * step : 0;
  setCX = backBufW / 2;
  setCY = backBufH / 2 - 150;
  setWorldX = worldX;
  setWorldY = worldY;
}

void FakeSettlementSurface() {
  if (gpBackBufOffport == nullptr || gpBackBufOffport->base == nullptr) return;
  activeSurface = 0;
  surfacePtr = gpBackBufOffport->base;
  yTable = setYTable;
  surfaceWidth = backBufW;
  surfaceHeight = backBufH;
  nextLine = gpBackBufOffport->rowBytes;
  clipArea = RECT{0, 0, backBufW, backBufH};
  fastClpX1 = 0;
  fastClpY1 = 0;
  fastClpX2 = backBufW;
  fastClpY2 = backBufH;
}

// --- the permanent layer ------------------------------------------------------------------------

void DrawSettlementPermanent(tagTer* t) {
  if (t == nullptr || gpBackBufOffport == nullptr) return;
  // The buffer's pixels are there while it is the library's active port (the caller has made it
  // so; a port that needs a lock gets it here too).
  PushActiveOffport(gpBackBufOffport);
  if (gpBackBufOffport->base != nullptr) {
    FakeSettlementSurface();
    DrawSettlementBackgroundOf(t);
    if (t->baseTerrain == TERRAIN_WASTELAND) {
      DrawHighlightAround(t, kOutlineColour);
    } else {
      ForEachTileInDrawingOrder([&](int p, int q) {
        const S_TILE& tile = t->settlement[q * kSettlementSide + p];
        if (TerrainByte(tile) == kGroundWaterByte || tile.groundType == kGroundWorthless) return;
        int x = 0, y = 0;
        GetBufCoord(p, q, &x, &y);
        DrawSTileHighlight(x, y, kOutlineColour);
      });
    }
  }
  PopActiveOffport();
}

void DrawSTileHighlight(int sx, int sy, int colour) {
  SurfaceLine(sx, sy + kHalfH, sx + kHalfW, sy, colour);
  SurfaceLine(sx + kHalfW, sy, sx + kTileW, sy + kHalfH, colour);
  SurfaceLine(sx + kTileW, sy + kHalfH, sx + kHalfW, sy + kTileH, colour);
  SurfaceLine(sx + kHalfW, sy + kTileH, sx, sy + kHalfH, colour);
}

void DrawHighlightAround(tagTer* t, int colour) {
  if (t == nullptr) return;
  auto worthless = [&](int p, int q) { return TerrainByte(t->settlement[q * kSettlementSide + p]) == kGroundWorthless; };
  constexpr int kLast = kSettlementSide - 1;
  ForEachTileInDrawingOrder([&](int p, int q) {
    const int kind = TerrainByte(t->settlement[q * kSettlementSide + p]);
    int x = 0, y = 0;
    GetBufCoord(p, q, &x, &y);
    if (kind != kGroundWorthless && kind != kGroundWet && kind != kGroundWaterByte) {
      DrawSTileHighlight(x, y, kOutlineColour);
      return;
    }
    if (kind != kGroundWorthless) return;
    const int left = x, top = y, right = x + kTileW, bottom = y + kTileH;
    const int midX = x + kHalfW, midY = y + kHalfH;
    if (p == 0 || !worthless(p - 1, q)) SurfaceLine(left, midY, midX, top, colour);        // upper left
    if (q == kLast || !worthless(p, q + 1)) SurfaceLine(left, midY, midX, bottom, colour); // lower left
    if (q == 0 || !worthless(p, q - 1)) SurfaceLine(midX, top, right, midY, colour);       // upper right
    if (p == kLast || !worthless(p + 1, q)) SurfaceLine(right, midY, midX, bottom, colour); // lower right
  });
}


void DrawSettlementBackground() { DrawSettlementBackgroundOf(activeSettlement); }

void DrawSettlementBackgroundOf(const tagTer* t) {
  if (gpBackBufOffport == nullptr || gpBackBufOffport->base == nullptr || backBufW <= 0 || backBufH <= 0) return;
  FakeSettlementSurface();
  const SurfaceColours colours = SurfaceColours::Current();
  if (colours.depth == 0) return;
  const int detail = std::max<int>(graphicDetail, 0);
  if (detail == 0) {
    const int base = t != nullptr && HasBaseTerrain(*t) ? static_cast<int>(t->baseTerrain) : static_cast<int>(TERRAIN_SEA);
    FillBuffer(colours, terrainColor[base] | kFlatShade);
    return;
  }
  FillBuffer(colours, 0);
  ClearHighestY(backBufH);
  SetRands();
  // Rows of tiles from the one under the buffer's bottom-left corner upward; each row runs to the
  // right, one tile (p + 1, q - 1) at a time, which is 5 planet pixels right and 5 up.
  int p = 0, q = 0;
  GetBufTile(-setCX, backBufH - setCY, &p, &q);
  int rowX = 0, rowY = 0;
  GetBufCoord(p, q, &rowX, &rowY);
  rowX += kHalfW;
  while (rowY > -kHalfH * 2) {
    int mx = p * kCellsPerTile + setWorldX * kWorldPixelsPerTile - 1;
    int my = q * kCellsPerTile + setWorldY * kWorldPixelsPerTile - 1;
    for (int x = rowX; x <= backBufW + kHalfW && mx < bitmapWidth - 3 && my >= 0;
         x += kTileW, mx += kCellsPerTile, my -= kCellsPerTile) {
      if (mx >= -1 && my < bitmapHeight - 3) PaintGroundTile(x, rowY, mx, my, detail);
    }
    if (rowX >= -kHalfW) {
      --p;
      rowX -= kHalfW;
    } else {
      --q;
      rowX += kHalfW;
    }
    rowY -= kHalfH;
  }
}

// --- relief helpers -----------------------------------------------------------------------------

void ClearHighestY(int value) { std::fill(std::begin(highestY), std::end(highestY), value); }

void SetRands() {
  for (int32_t& r : rands) r = LocalRand() & 0x7F;
  whichRand = 0;
}

void ReadGroundBlock(int mx, int my, uint8_t colours[7][7], int heights[7][7]) {
  for (int r = 0; r < kBlock; ++r) {
    for (int c = 0; c < kBlock; ++c) {
      const int x = mx + c;
      const int y = my + r;
      colours[r][c] = 0;
      heights[r][c] = 0;
      if (x < 0 || y < 0 || x >= bitmapWidth || y >= bitmapHeight) continue;
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(bitmapWidth) + static_cast<size_t>(x);
      if (displayColor != nullptr) colours[r][c] = displayColor[at];
      if (displayHeight != nullptr) heights[r][c] = displayHeight[at] * kHeightScale;
    }
  }
}

void GroundCellHeights(const int heights[7][7], int bx, int by, int detail, int out[kGroundCell][kGroundCell]) {
  const int h = heights[by][bx];
  for (int r = 0; r < kGroundCell; ++r)
    for (int c = 0; c < kGroundCell; ++c) out[r][c] = h;
  if (detail < 2) return;
  const int up = heights[by - 1][bx] - h;
  const int down = heights[by + 1][bx] - h;
  const int left = heights[by][bx - 1] - h;
  const int right = heights[by][bx + 1] - h;
  for (int k = 0; k < 5; ++k) {
    // The amount a neighbour d higher raises the k-th row (or column) from its side.
    auto rise = [k](int d) -> int {
      if (d < kSlopeMinimum[k]) return 0;
      return static_cast<int8_t>(d * kSlopeTenths[k] / 10);
    };
    const int fromUp = rise(up), fromDown = rise(down), fromLeft = rise(left), fromRight = rise(right);
    for (int i = 0; i < kGroundCell; ++i) {
      out[k][i] += fromUp;
      out[kGroundCell - 1 - k][i] += fromDown;
      out[i][k] += fromLeft;
      out[i][kGroundCell - 1 - k] += fromRight;
    }
  }
}

void GroundCellColours(const uint8_t colours[7][7], int bx, int by, int detail,
                       uint8_t out[kGroundCell][kGroundCell]) {
  const uint8_t c0 = colours[by][bx];
  for (int r = 0; r < kGroundCell; ++r)
    for (int c = 0; c < kGroundCell; ++c) out[r][c] = c0;
  if (detail < 3) return;
  // Pixel (r, c) of a side's five rows (or columns) takes the neighbour's colour when its chance,
  // by the distance k from the edge, beats the next random value.
  auto dither = [&](uint8_t neighbour, auto pixels) {
    if (whichRand < 0 || whichRand > kRandWrap) whichRand = 0;
    if (neighbour != c0) {
      pixels([&](int r, int c, int k) {
        if (kDitherChance[k] > rands[whichRand++]) out[r][c] = neighbour;
      });
    }
    if (whichRand > kRandWrap) whichRand = 0;
  };
  constexpr int kLast = kGroundCell - 1;
  dither(colours[by - 1][bx], [](auto each) {  // upper: rows 0 to 4
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < kGroundCell; ++c) each(r, c, r);
  });
  dither(colours[by + 1][bx], [](auto each) {  // lower: rows 9 down to 5, from the last pixel back
    for (int i = kGroundCell * kGroundCell - 1; i >= kGroundCell * 5; --i) each(i / kGroundCell, i % kGroundCell, kLast - i / kGroundCell);
  });
  dither(colours[by][bx - 1], [](auto each) {  // left: columns 0 to 4 of each row
    for (int r = 0; r < kGroundCell; ++r)
      for (int c = 0; c < 5; ++c) each(r, c, c);
  });
  dither(colours[by][bx + 1], [](auto each) {  // right: columns 9 down to 5 of each row
    for (int r = 0; r < kGroundCell; ++r)
      for (int c = kLast; c >= 5; --c) each(r, c, kLast - c);
  });
}

// Block row r = s - 1 - i (the front row first) has its column c at x = ox - s + i + c and
// y = oy + s / 2 - floor(i / 2) plus half of c (rounded up on even i, down on odd), so the rows
// interleave into a diamond twice as wide as high. The occlusion line keeps what the nearer
// rows covered.
void _Draw3DPixel(int ox, int oy, int s, const int* heights, const uint8_t* colours) {
  if (heights == nullptr || colours == nullptr || s <= 0) return;
  const SurfaceColours surface = SurfaceColours::Current();
  if (surface.depth == 0) return;
  for (int i = 0; i < s; ++i) {
    const int r = s - 1 - i;
    const int baseY = oy + s / 2 - i / 2;
    for (int c = 0; c < s; ++c) {
      const int x = ox - s + i + c;
      const int y = baseY + ((i % 2 == 0) ? (c + 1) / 2 : c / 2);
      const int at = r * s + c;
      if (surface.depth == 16) {
        DrawColumnRun16(x, y, heights[at], surface.Pixel(colours[at]));
      } else {
        DrawColumnRun8(x, y, heights[at], colours[at]);
      }
    }
  }
}

// --- filters ------------------------------------------------------------------------------------

void SmearLight() {
  const SurfaceColours surface = SurfaceColours::Current();
  if (surface.depth != 8 || surfaceWidth < 3 || surfaceHeight < 3) return;
  const int w = surfaceWidth;
  // Each row reads the rows around it as they were before the pass.
  std::vector<uint8_t> above(static_cast<size_t>(w)), here(static_cast<size_t>(w));
  std::memcpy(above.data(), surfacePtr + yTable[0], static_cast<size_t>(w));
  std::memcpy(here.data(), surfacePtr + yTable[1], static_cast<size_t>(w));
  for (int y = 1; y < surfaceHeight - 1; ++y) {
    uint8_t* row = surfacePtr + yTable[y];
    const uint8_t* below = surfacePtr + yTable[y + 1];
    whichRand = LocalRand() & 63;
    for (int x = 1; x < w - 1; ++x) {
      const int shade = here[static_cast<size_t>(x)] & kShadeBits;
      const int sum = 11 * shade + (here[static_cast<size_t>(x - 1)] & kShadeBits) +
                      (here[static_cast<size_t>(x + 1)] & kShadeBits) + (above[static_cast<size_t>(x)] & kShadeBits) +
                      (below[x] & kShadeBits) + (rands[whichRand] & 7);
      if (++whichRand > kRandWrap) whichRand = 0;
      row[x] = static_cast<uint8_t>((here[static_cast<size_t>(x)] & kRampBits) | (sum / 16));
    }
    above.swap(here);
    std::memcpy(here.data(), below, static_cast<size_t>(w));
  }
}

void Sharpen() {
  const SurfaceColours surface = SurfaceColours::Current();
  if (surface.depth != 8 || surfaceWidth < 3 || surfaceHeight < 3) return;
  const int w = surfaceWidth;
  const int h = surfaceHeight;
  // Decisions read the picture as it was before the pass.
  std::vector<uint8_t> before(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) std::memcpy(&before[static_cast<size_t>(y) * w], surfacePtr + yTable[y], static_cast<size_t>(w));
  auto ramp = [&](int x, int y) { return before[static_cast<size_t>(y) * w + x] & kRampBits; };
  constexpr int kKept[3] = {64, 16, 32};
  for (int y = 1; y < h - 1; ++y) {
    uint8_t* row = surfacePtr + yTable[y];
    for (int x = 1; x < w - 1; ++x) {
      const int own = ramp(x, y);
      const int shade = before[static_cast<size_t>(y) * w + x] & kShadeBits;
      auto neighboursWith = [&](auto test) {
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if ((dx != 0 || dy != 0) && test(ramp(x + dx, y + dy))) ++n;
        return n;
      };
      const bool kept = std::find(std::begin(kKept), std::end(kKept), own) != std::end(kKept);
      if (!kept) {
        for (int target : kKept) {
          if (neighboursWith([&](int r) { return r == target; }) > 4) {
            row[x] = static_cast<uint8_t>(target | shade);
            break;
          }
        }
      } else if (neighboursWith([&](int r) { return r != own; }) > 4) {
        row[x] = static_cast<uint8_t>(ramp(x - 1, y - 1) | shade);
      }
    }
  }
}
