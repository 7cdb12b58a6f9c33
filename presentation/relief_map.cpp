#include "presentation/relief_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "platform/state_reset.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/presentation_services.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/unit_markers.h"
#include "presentation/world_view.h"

int32_t _3DScrollLeft = 0;
int32_t _3DScrollTop = 0;
int32_t _3DMinScrollX = 0;
int32_t _3DMaxScrollX = 0;
int32_t _3DMinScrollY = 0;
int32_t _3DMaxScrollY = 0;
int32_t _3DMapW = 0;
int32_t _3DMapH = 0;

KESTRANE_STATE_RESET(kResetState, [] {
  _3DScrollLeft = _3DScrollTop = 0;
  _3DMinScrollX = _3DMaxScrollX = _3DMinScrollY = _3DMaxScrollY = 0;
  _3DMapW = _3DMapH = 0;
});

namespace {

constexpr int kTile = PIXELS_PER_TILE;  // 32 pixels a side in the planet picture
// A diamond is twice as wide as it is high: a tile steps 32 pixels across and 16 down.
constexpr int kHalfTile = kTile / 2;
// How much brighter the active territory's tiles are.
constexpr int kHighlight = 2;
// Town layer pictures: "set" frames and the "portair" status mark; the population's colour.
constexpr int kCityCentreFrame = 16;
constexpr int kBannerFrame = 20;
constexpr int kStatusIcon = 4;
constexpr int kTextColour = 255;

// Division rounding down, also for negative numerators (the view scrolls into negative columns).
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The port of the active surface, or null.
Offport* SurfacePort() {
  if (activeSurface < 1 || activeSurface >= kSurfaceSlots) return nullptr;
  return dib[activeSurface].pOffport;
}

// The top-left pixel of a 32 by 32 road piece, rows rowBytes apart; pixels null for none.
struct RoadPiece {
  const uint8_t* pixels = nullptr;
  int rowBytes = 0;
};

// What each colour index of the picture shows on the active surface: the index (highlighted or
// not) at 8 bits, the sprite palette's word of it at 16.
struct TileColours {
  bool deep = false;
  uint8_t index[256];
  uint16_t word[256];
};

// false when the active surface cannot take tiles (no port, or a depth other than 8 or 16).
bool PrepareColours(int amount, TileColours* out) {
  const Offport* port = SurfacePort();
  if (port == nullptr || (port->depth != 8 && port->depth != 16)) return false;
  for (int c = 0; c < 256; ++c) out->index[c] = static_cast<uint8_t>(HighlightedColour(c, amount));
  out->deep = port->depth == 16;
  if (out->deep) {
    const KVRGB16* pal = SpritePaletteWords(port);
    if (pal == nullptr) return false;
    for (int c = 0; c < 256; ++c) out->word[c] = pal[out->index[c]];
  }
  return true;
}

// Paints one tile's pixels as lifted column runs, front row first. Road pixels other than 255
// take the place of the ground colour.
void PaintTile(int x0, int y0, const uint8_t* colour, const uint8_t* height, const RoadPiece& road,
               const TileColours& colours) {
  if (colour == nullptr || height == nullptr) return;
  const ptrdiff_t stride = bitmapWidth;
  // Row r counts from the tile's bottom row; column c from its left.
  for (int r = 0; r < kTile; ++r) {
    const ptrdiff_t source = (kTile - 1 - r) * stride;
    const uint8_t* ground = colour + source;
    const uint8_t* lift = height + source;
    const uint8_t* roads =
        road.pixels != nullptr ? road.pixels + static_cast<ptrdiff_t>(kTile - 1 - r) * road.rowBytes : nullptr;
    for (int c = 0; c < kTile; ++c) {
      int index = ground[c];
      if (roads != nullptr && roads[c] != 255) index = roads[c];
      const int x = x0 + r + c;
      const int y = y0 + ((c - r + 1) >> 1);
      // A run whose top is at or below the occlusion line is hidden by what is in front.
      if (x >= 0 && x < kHighestYColumns && y - lift[c] >= highestY[x]) continue;
      if (colours.deep) {
        DrawColumnRun16(x, y, lift[c], colours.word[index]);
      } else {
        DrawColumnRun8(x, y, lift[c], colours.index[index]);
      }
    }
  }
}

void PaintTile(int x0, int y0, const uint8_t* colour, const uint8_t* height, const RoadPiece& road,
               int amount) {
  TileColours colours;
  if (PrepareColours(amount, &colours)) PaintTile(x0, y0, colour, height, road, colours);
}

// The road piece of the road bits at a level, from the flat map's road sheet (its variant chosen
// by the parity of x0 * y0 * roads); none when the sheet is missing or too small for the piece.
RoadPiece FindRoadPiece(int x0, int y0, int roads, int level) {
  const objcel* sheet = RoadSheet(x0, y0, roads, level);
  if (sheet == nullptr || sheet->pixelData == nullptr) return RoadPiece{};
  const int pieceX = (roads & 3) * kTile;
  const int pieceY = ((roads >> 2) & 3) * kTile;
  if (sheet->w < pieceX + kTile || sheet->h < pieceY + kTile) return RoadPiece{};
  return RoadPiece{sheet->pixelData + static_cast<ptrdiff_t>(pieceY) * sheet->w + pieceX, sheet->w};
}

// Whether the planet picture holds every tile of the planet.
bool PictureCoversPlanet() {
  if (displayColor == nullptr || displayHeight == nullptr) return false;
  const int w = PlanetWidth() * kTile;
  const int h = PlanetHeight() * kTile;
  return bitmapWidth >= w && bitmapHeight >= h &&
         static_cast<int64_t>(bitmapSize) >= static_cast<int64_t>(bitmapWidth) * h;
}

}  // namespace

int HighlightedColour(int c, int amount) {
  c &= 0xFF;
  if (amount <= 0) return c;
  return (c & kRampBits) | std::min((c & kShadeBits) + amount, kShadeBits);
}

void Draw3DTile(int x0, int y0, const uint8_t* colour, const uint8_t* height) {
  PaintTile(x0, y0, colour, height, RoadPiece{}, 0);
}

void Highlight3DTile(int x0, int y0, const uint8_t* colour, const uint8_t* height, int amount) {
  PaintTile(x0, y0, colour, height, RoadPiece{}, amount);
}

void Draw3DTileWithRoad(int x0, int y0, const uint8_t* colour, const uint8_t* height, int roads,
                        int level) {
  PaintTile(x0, y0, colour, height, FindRoadPiece(x0, y0, roads, level), 0);
}

void Highlight3DTileWithRoad(int x0, int y0, const uint8_t* colour, const uint8_t* height,
                             int roads, int level, int amount) {
  PaintTile(x0, y0, colour, height, FindRoadPiece(x0, y0, roads, level), amount);
}

void Draw3DBorder(int x0, int y0, int bits, const uint8_t* height) {
  if (_3DBorderStyle == 0 || height == nullptr) return;
  const ptrdiff_t stride = bitmapWidth;
  auto line = [](int x1, int y1, int x2, int y2) {
    if (_3DBorderStyle == 2) {
      ClipLine(x1, y1, x2, y2, 0);
    } else {
      ClipBorderLine(x1, y1, x2, y2, 0);
    }
  };
  if ((bits & BORDER_S) != 0) {
    const uint8_t* bottom = height + (kTile - 1) * stride;
    for (int i = 0; i < kTile - 1; ++i) {
      line(x0 + i, y0 + i / 2 - bottom[i], x0 + i + 1, y0 + i / 2 - bottom[i + 1]);
    }
  }
  if ((bits & BORDER_E) != 0) {
    // The rightmost column, i rows above the bottom row.
    auto lift = [&](int i) { return height[(kTile - 1 - i) * stride + kTile - 1]; };
    for (int i = 0; i < kTile - 1; ++i) {
      const int y = y0 + kHalfTile - i / 2;
      line(x0 + kTile + i, y - lift(i), x0 + kTile + 1 + i, y - lift(i + 1));
    }
  }
}

// --- layout and coordinates ---------------------------------------------------------------------

void Init3DWorldView() {
  const int w = PlanetWidth();
  const int h = PlanetHeight();
  const int areaW = surfaceWidth;
  _3DMapW = std::min((w + h) * kTile, areaW / kTile * kTile);
  _3DMapH = std::min((w + h) * kHalfTile, kMapAreaHeight);
  HOTSPOT& map = hotSpot[kMapHotSpot];
  map.x = (areaW - _3DMapW) / 2;
  map.y = (kMapAreaHeight - _3DMapH) / 2;
  map.w = _3DMapW;
  map.h = _3DMapH;
  map.active = 1;
  _3DMinScrollX = -h;
  _3DMaxScrollX = w - _3DMapW / kTile;
  _3DMinScrollY = 0;
  _3DMaxScrollY = ((w + h) * kHalfTile - _3DMapH) / kTile;
  scrollPageLR = areaW / kTile;
  scrollPageTB = 10;
  scrollRight = _3DMaxScrollX;
  scrollBottom = _3DMaxScrollY;
}

MapScrollState ReliefScrollState() {
  // The scroll amounts are the flat map's globals, which Init3DWorldView sets for the relief.
  MapScrollState s = WorldViewScrollState();
  s.minScrollX3D = _3DMinScrollX;
  s.scroll3DLeft = _3DScrollLeft;
  s.scroll3DTop = _3DScrollTop;
  return s;
}

void Get3DWorldScreenCoord(int tx, int ty, int* sx, int* sy) {
  const HOTSPOT& map = hotSpot[kMapHotSpot];
  *sx = (tx - ty - _3DScrollLeft) * kTile + map.x;
  *sy = (tx + ty) * kHalfTile - _3DScrollTop * kTile + map.y + kTile;
}

void Get3DWorldTile(int px, int py, int* tx, int* ty) {
  const int64_t x = int64_t{_3DScrollLeft} * kTile + px;
  const int64_t y = int64_t{_3DScrollTop} * kTile + py;
  // Half the across position, towards zero; the tile divisions round down, also left of the
  // planet's first column.
  const int64_t half = x / 2;
  *tx = static_cast<int>(FloorDiv(half + y, kTile));
  *ty = static_cast<int>(FloorDiv(y - half, kTile));
}

// --- the view -----------------------------------------------------------------------------------

namespace {

// The flat map's territory layers placed with this view's projection, over the clip of the map.
void DrawLayers() {
  ReliefLayerScope projection(Get3DWorldScreenCoord);
  // The marker art stays loaded over all the territories' markers.
  std::optional<MarkerArtHold> markerArt;
  if (resourcesVisible == 0) markerArt.emplace();
  SetFont(0);
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    tagTer* ter = &territory[t];
    if (!IsRealTerritory(*ter)) continue;
    DrawTerritoryName(ter);
    if (resourcesVisible == 0) {
      DrawWorldMilUnits(ter);
    } else if (LocalVisibility(ter) >= 2) {
      DrawWorldResources(ter);
    }
    Draw3DWorldCity(ter);
    DrawTerritoryIcons(ter);
    DrawSpecialIcons(ter);
  }
  SetFont(defaultFont);
}

}  // namespace

void Draw3DWorld() {
  SetActiveSurface(kPlaySurface);
  Offport* port = SurfacePort();
  if (port == nullptr) return;
  PushActiveOffport(port);
  TileColours plain, lit;
  const bool drawable = PrepareColours(0, &plain) && PrepareColours(kHighlight, &lit);
  const HOTSPOT& map = hotSpot[kMapHotSpot];
  SetClipRect(map.x, map.y, _3DMapW, _3DMapH);
  ClipRect(map.x, map.y, _3DMapW, _3DMapH, 0, 1);

  fastClpX1 = std::max(0, map.x);
  fastClpY1 = std::max(0, map.y);
  fastClpX2 = std::min(surfaceWidth, map.x + _3DMapW - 1);
  fastClpY2 = std::min(surfaceHeight, map.y + _3DMapH - 1);
  std::fill(std::begin(highestY), std::end(highestY), fastClpY2);

  if (drawable && PictureCoversPlanet()) {
    const int w = PlanetWidth();
    const int h = PlanetHeight();
    const int roadLevel = GetRoadTech();
    const bool odd = (_3DScrollLeft & 1) != 0;
    const int half = static_cast<int>(FloorDiv(_3DScrollLeft, 2));
    const int row = _3DMapH / kTile + _3DScrollTop;
    int firstX = half + row;
    int firstY = row - half - 1;
    int left = fastClpX1 - (odd ? kTile : 0);
    bool stepColumn = !odd;
    const ptrdiff_t stride = bitmapWidth;
    for (int bandY = fastClpY2; fastClpY1 - kHalfTile <= bandY; bandY -= kHalfTile) {
      int tx = firstX;
      int ty = firstY;
      for (int x = left; x < fastClpX2; x += 2 * kTile, ++tx, --ty) {
        if (tx >= w || ty < 0) break;
        if (ty >= h || tx < 0) continue;
        const TILE& tile = worldMap[ty][tx];
        const ptrdiff_t at = static_cast<ptrdiff_t>(ty) * kTile * stride + tx * kTile;
        const uint8_t* colour = displayColor + at;
        const uint8_t* height = displayHeight + at;
        const int owner = TileOwner(tx, ty);
        const bool active = owner >= 0 && (territory[owner].flags & (TER_FLAG_SELECTED | TER_FLAG_SELECTED2)) != 0;
        const int roads = static_cast<uint8_t>(tile.roads);
        const RoadPiece road = roads != 0 ? FindRoadPiece(x, bandY, roads, roadLevel) : RoadPiece{};
        PaintTile(x, bandY, colour, height, road, active ? lit : plain);
        const int border = static_cast<uint8_t>(tile.border);
        if (_3DBorderStyle != 0 && border != 0) Draw3DBorder(x, bandY, border, height);
      }
      if (stepColumn) {
        --firstX;
        left -= kTile;
      } else {
        --firstY;
        left += kTile;
      }
      stepColumn = !stepColumn;
    }
  }
  DrawLayers();
  PopActiveOffport();
}

void Draw3DWorldCity(tagTer* ter) {
  if (ter == nullptr || !IsSeat(ter->owner)) return;
  int tx = 0, ty = 0;
  if (!LayerAnchor(ter, ter->settlementTile, 0, 0, &tx, &ty)) return;
  int sx = 0, sy = 0;
  Get3DWorldScreenCoord(tx, ty, &sx, &sy);
  const HOTSPOT& map = hotSpot[kMapHotSpot];
  if (sx < map.x || sy < map.y || sx >= map.x + map.w || sy >= map.y + map.h) return;
  const int seen = LocalVisibility(ter);
  const int shown = ShownPopulation(ter);
  if (FindBuilding(ter, CLASS_SEA_PLATFORM, 0) >= 0) {
    DrawMapPicture(CritterFrame(kCritterIconpltf, 0), sx, sy);
  }
  if (FindCompletedBuilding(ter, CLASS_HOUSING, 0) >= 0) {
    if (seen >= 2) DrawMapPicture(OwnerRacePicture(kCritterTset, ter, TownFrame(shown)), sx, sy);
    if (FindCompletedBuilding(ter, CLASS_CITY_CENTER, 0) >= 0) {
      DrawMapPicture(OwnerRacePicture(kCritterSet, ter, kCityCentreFrame), sx, sy);
    }
  }
  if (seen < 2) return;
  DrawMapPicture(OwnerRacePicture(kCritterSet, ter, kBannerFrame), sx - 28, sy - 4);
  if (shown <= 0) return;
  DrawMapPicture(OwnerRacePicture(kCritterCitiz, ter, 0), sx + 32, sy + 6);
  char text[16];
  std::snprintf(text, sizeof text, "%d", shown / 100);
  RightTextOut(sx, sy - 6, 56, text, kTextColour);
  if ((ter->flags & TER_FLAG_PLAGUE) != 0) DrawMapPicture(CritterFrame(kCritterPortair, kStatusIcon), sx + 32, sy + 6);
}

void Change3DBorder() {
  if (curDialog != DLG_WORLD) return;
  _3DBorderStyle = (_3DBorderStyle + 1) % 3;
  RedrawWorldMap();
  RedrawSatellite();
}
