/*
 * Draws the world map in layers onto the play surface: the planet picture, then the shown tiles
 * with selection, borders and roads, then icons, names, units or materials, and cities territory
 * by territory. InitWorldView sets the map hot spot and visible tile counts that DrawWorld uses,
 * so it has to run first and again when the surface or planet size changes. Territory layers find
 * their place through LayerAnchor and LayerScreenCoord, which go by the shared mapLayerProjection;
 * a ReliefLayerScope swaps that for a while, so the same routines serve a relief view with other
 * offsets.
 */
#include "presentation/world_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/game/debug_aids.h"
#include "engine/game/dialog_helpers.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "gamelib/gfx/drawing_ports.h"
#include "platform/state_reset.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/unit_markers.h"

// Scroll positions count whole tiles, not pixels. They may be negative: DrawPlanetPicture then
// leaves a gap at the top or left.
int32_t scrollTop = 0;
int32_t scrollLeft = 0;
int32_t visTilesW = 0;
int32_t visTilesH = 0;
// Pixels taken off the map's width and height in both the clip rectangle and the planet picture;
// InitWorldView sets them to 0.
int32_t leftScrollSize = 0;
int32_t bottomScrollSize = 0;
int32_t scrollPageLR = 0;
int32_t scrollPageTB = 0;
// Planet size less one page, in tiles. Negative when the planet is smaller than the area: 15 tiles
// across under a 20-tile page gives -5.
int32_t scrollRight = 0;
int32_t scrollBottom = 0;
// 0 draws borders only for a territory with TER_FLAG_SELECTED, 2 gives plain land borders colour
// 0, and other values use kDarkenColour for them.
int32_t _3DBorderStyle = 1;
// Nonzero replaces icons, names and unit markers with material figures; cities are drawn either
// way.
int32_t resourcesVisible = 0;
MapLayerProjection mapLayerProjection;

namespace {

constexpr int kTile = kWorldTilePixels;

// Road technologies: the first gives level 1, the second level 2.
constexpr int kFirstRoadTech = HOVERWAY;
constexpr int kSecondRoadTech = TRANSPORTERS;

// Colours of the map layers.
constexpr int kActiveBorderColour = 255;
constexpr int kHighlightBorderColour = 11;
constexpr int kSeaBorderColour = 64;
constexpr int kDarkenColour = -1;
constexpr int kTextColour = 255;

// "portair" frames.
constexpr int kPortIcon = 0;
constexpr int kAirportIcon = 1;
constexpr int kDepotIcon = 2;
constexpr int kEnergyIcon = 3;
constexpr int kStatusIcon = 4;
constexpr int kShrineIcon = 5;
constexpr int kMinesIcon = 6;
// "set" frames.
constexpr int kCityCentreFrame = 16;
constexpr int kBannerFrame = 20;

// The production icon rows: the material of row k and its frame of the resource legend.
struct MaterialRow {
  int material;
  int legendFrame;
};
// The row index k also picks the place in kFigureDx and kFigureDy, so the three tables must keep
// the same order.
constexpr MaterialRow kMaterialRows[10] = {
    {FOOD, 2},  {WOOD, 0},     {ENERGY, 1},      {IRON, 9},        {ENDURIUM, 4},
    {ANTI_MATTER_PODS, 8}, {STEEL, 7}, {TRIIDIUM, 3}, {ELECTRONICS, 5}, {ART_OBJECTS, 6},
};
// Where figure k sits from the base tile, in tiles.
constexpr int kFigureDx[10] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 3};
// Figures 8 and 9 sit at (0, 2) and (3, 2). The gap includes (2, 2), spot 2 + 4 * 2 = 10, where
// the colonists are picked.
constexpr int kFigureDy[10] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2};

const HOTSPOT& MapArea() { return hotSpot[kMapHotSpot]; }

// Scroll positions far off any planet (a damaged profile or save) show no tile; the arithmetic
// of pixels from tiles stays well inside int for everything closer.
constexpr int kFarthestScroll = 1 << 16;
bool ScrollInRange() {
  return scrollLeft >= -kFarthestScroll && scrollLeft <= kFarthestScroll && scrollTop >= -kFarthestScroll &&
         scrollTop <= kFarthestScroll;
}

// The right and bottom edges are exclusive: x == m.x + m.w is already outside.
bool InsideMapArea(int x, int y) {
  const HOTSPOT& m = MapArea();
  return x >= m.x && y >= m.y && x < m.x + m.w && y < m.y + m.h;
}

// The race of ter's owner, or -1 for no owner or a race outside the seven.
int OwnerRace(const tagTer* ter) {
  // The owner is tested before it indexes player, since an unowned territory has no entry there.
  if (!IsSeat(ter->owner)) return -1;
  const int race = player[ter->owner].race;
  return race >= 0 && race < kNumRaces ? race : -1;
}

bool LocalSeatValid() { return IsSeat(localHumanPlayer); }

// The picture of a race set's row for race (null outside the seven races).
const objcel* RaceFrame(int firstRow, int race, int frame) {
  // Race pictures lie in consecutive rows from firstRow, one for each race, so a race out of range
  // would reach another set's row.
  if (race < 0 || race >= kNumRaces) return nullptr;
  return CritterFrame(firstRow + race, frame);
}

// The territory's name, which a damaged record may leave without its end.
void TerritoryName(const tagTer* ter, char* out, size_t size) {
  // size must be at least 1. The copy stops at the end of the name field and leaves one byte of
  // out for the closing zero.
  const size_t n = std::min(size - 1, sizeof ter->name);
  std::memcpy(out, ter->name, n);
  out[n] = 0;
}

// Layer shifts: the flat map's and the relief's.
void Shift(int flatDx, int flatDy, int reliefDx, int reliefDy, int* sx, int* sy) {
  // Adds to the point instead of setting it, so repeated calls accumulate; DrawSpecialIcons relies
  // on this.
  if (mapLayerProjection.relief != 0) {
    *sx += reliefDx;
    *sy += reliefDy;
  } else {
    *sx += flatDx;
    *sy += flatDy;
  }
}

// The screen point of the anchor tile; false when the territory has no such tile.
bool AnchorPoint(const tagTer* ter, int which, int dx, int dy, int* sx, int* sy) {
  int tx = 0, ty = 0;
  if (!LayerAnchor(ter, which, dx, dy, &tx, &ty)) return false;
  LayerScreenCoord(tx, ty, sx, sy);
  return true;
}

bool HasCompleted(const tagTer* ter, int buildingClass) {
  return FindCompletedBuilding(ter, buildingClass, 0) >= 0;
}

int LocalBit(int32_t mask) {
  // The seat is checked before the shift, so a missing local player gives 0 and not a shift by an
  // invalid count.
  return LocalSeatValid() && ((mask >> localHumanPlayer) & 1) != 0 ? 1 : 0;
}

bool RevealAll() { return worldGen != 0 || debugVar2 != 0; }

// The copy of the planet picture for the shown tiles, clipped to the picture.
void DrawPlanetPicture() {
  if (displayColor == nullptr || bitmapWidth <= 0 || bitmapHeight <= 0) return;
  const HOTSPOT& m = MapArea();
  int srcX = scrollLeft * kTile, srcY = scrollTop * kTile;
  int dstX = m.x, dstY = m.y;
  int w = m.w - leftScrollSize, h = m.h - bottomScrollSize;
  // With scrollLeft at -2 the source would start two tiles before the picture. The target moves
  // right by two tiles, the width loses two, and the source starts at 0.
  if (srcX < 0) {
    dstX -= srcX;
    w += srcX;
    srcX = 0;
  }
  if (srcY < 0) {
    dstY -= srcY;
    h += srcY;
    srcY = 0;
  }
  // Limits the copy to what the picture has left after the source corner. A view wholly past the
  // picture gives a size of 0 or less and draws nothing.
  w = std::min(w, bitmapWidth - srcX);
  h = std::min(h, bitmapHeight - srcY);
  if (w <= 0 || h <= 0) return;
  ClipBlit(displayColor + static_cast<size_t>(srcY) * bitmapWidth + srcX, dstX, dstY, w, h, bitmapWidth, 1);
}

void DrawTileLayer() {
  for (int row = 0; row < visTilesH; ++row) {
    for (int col = 0; col < visTilesW; ++col) {
      const int tx = scrollLeft + col, ty = scrollTop + row;
      const TILE* tile = TileAt(tx, ty);
      if (tile == nullptr) continue;
      const int t = TileOwner(tx, ty);
      if (t < 0) continue;
      tagTer* ter = &territory[t];
      int x = 0, y = 0;
      GetWorldScreenCoord(tx, ty, &x, &y);
      // The rectangle is inset one pixel on each side, which keeps it off the outermost pixels
      // where DrawBorder puts its lines.
      if ((ter->flags & (TER_FLAG_SELECTED | TER_FLAG_SELECTED2)) != 0) {
        ClipRect(x + 1, y + 1, kTile - 2, kTile - 2, 2, 0);
      }
      // The cast keeps the top border bit from being sign-extended into higher bits of the int.
      const int bits = static_cast<uint8_t>(tile->border);
      if (bits != 0) DrawBorder(x, y, ter, bits);
      // Roads show only in the local player's own territories. Level 0 is drawn too, with the
      // first pair of sheets.
      if (LocalSeatValid() && ter->owner == localHumanPlayer && tile->roads != 0) {
        DrawRoad(x, y, static_cast<uint8_t>(tile->roads), GetRoadTech());
      }
    }
  }
}

}  // namespace

// --- projections --------------------------------------------------------------------------------

ReliefLayerScope::ReliefLayerScope(void (*screenCoord)(int tx, int ty, int* sx, int* sy))
    : saved_(mapLayerProjection) {
  // The previous projection is already saved by the initializer, so nested scopes unwind correctly
  // as long as they end in reverse order.
  mapLayerProjection.relief = 1;
  mapLayerProjection.screenCoord = screenCoord;
}

ReliefLayerScope::~ReliefLayerScope() { mapLayerProjection = saved_; }

void LayerScreenCoord(int tx, int ty, int* sx, int* sy) {
  // With no function set, the flat map's coordinates apply, even if the relief flag is on.
  if (mapLayerProjection.screenCoord != nullptr) {
    mapLayerProjection.screenCoord(tx, ty, sx, sy);
  } else {
    GetWorldScreenCoord(tx, ty, sx, sy);
  }
}

// --- the view ----------------------------------------------------------------------------------

void InitWorldView(int layout) {
  (void)layout;
  const int areaW = std::max(surfaceWidth, 0);
  const int areaH = kMapAreaHeight;
  leftScrollSize = 0;
  bottomScrollSize = 0;
  // Whole tiles only, and no more than the planet has: an area 20 and a half tiles wide shows 20
  // tiles, or 15 on a planet 15 wide.
  const int shownW = std::min(areaW / kTile * kTile, PlanetWidth() * kTile);
  const int shownH = std::min(areaH / kTile * kTile, PlanetHeight() * kTile);
  visTilesW = shownW / kTile;
  visTilesH = shownH / kTile;
  HOTSPOT& m = hotSpot[kMapHotSpot];
  m.x = 0;
  m.y = 0;
  m.w = shownW;
  m.h = shownH;
  m.active = 1;
  // Pages come from the area and not from the tiles shown, so they can exceed visTilesW on a small
  // planet.
  scrollPageLR = areaW / kTile;
  scrollPageTB = areaH / kTile;
  scrollRight = PlanetWidth() - scrollPageLR;
  scrollBottom = PlanetHeight() - scrollPageTB;
}

MapScrollState WorldViewScrollState() {
  MapScrollState s;
  s.leftScrollSize = leftScrollSize;
  s.bottomScrollSize = bottomScrollSize;
  s.scrollPageLR = scrollPageLR;
  s.scrollPageTB = scrollPageTB;
  s.scrollRight = scrollRight;
  s.scrollBottom = scrollBottom;
  return s;
}

void GetWorldTile(int px, int py, int* tx, int* ty) {
  *tx = px / kTile + scrollLeft;
  *ty = py / kTile + scrollTop;
}

void GetWorldScreenCoord(int tx, int ty, int* sx, int* sy) {
  *sx = (tx - scrollLeft) * kTile + MapArea().x;
  *sy = (ty - scrollTop) * kTile + MapArea().y;
}

void DrawWorld() {
  SetActiveSurface(kPlaySurface);
  if (dib[kPlaySurface].pOffport == nullptr) return;
  const HOTSPOT& m = MapArea();
  // Names, figures and markers are drawn for territories outside the view as well; this rectangle
  // is what cuts them off.
  SetClipRect(m.x, m.y, m.w - leftScrollSize, m.h - bottomScrollSize);
  // Text goes through the library, into the port the surface draws on.
  if (!ScrollInRange()) return;
  // Needs the matching PopActiveOffport at the end. The early returns stand before this line, and
  // a new one below it would have to pop first.
  PushActiveOffport(dib[kPlaySurface].pOffport);
  SetFont(0);
  DrawPlanetPicture();
  DrawTileLayer();
  // The marker art stays loaded over all the territories' markers.
  std::optional<MarkerArtHold> markerArt;
  if (resourcesVisible == 0) markerArt.emplace();
  // Territory numbers start at 1; the loop includes the last number and skips records that are not
  // real territories.
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) {
    tagTer* ter = &territory[t];
    if (!IsRealTerritory(*ter)) continue;
    DrawTerritoryIcons(ter);
    DrawSpecialIcons(ter);
    DrawTerritoryName(ter);
    if (resourcesVisible == 0) {
      DrawWorldMilUnits(ter);
    } else if (LocalVisibility(ter) >= 2) {
      DrawWorldResources(ter);
    }
    // Drawn last for each territory, so the city covers that territory's icons, name and markers
    // where they overlap.
    DrawWorldCity(ter);
  }
  SetFont(defaultFont);
  PopActiveOffport();
}

int GetRoadTech() {
  if (!LocalSeatValid()) return 0;
  const auto knows = [](int tech) { return ((technology[tech].whoKnows >> localHumanPlayer) & 1) != 0; };
  // The higher technology is tested first and is enough by itself, whether or not the first one is
  // known.
  if (knows(kSecondRoadTech)) return 2;
  if (knows(kFirstRoadTech)) return 1;
  return 0;
}

void DrawBorder(int x, int y, tagTer* ter, int bits) {
  if (ter == nullptr) return;
  const bool active = (ter->flags & TER_FLAG_SELECTED) != 0;
  if (_3DBorderStyle == 0 && !active) return;
  // The sea colour is the starting value and stays only for an unselected sea territory.
  // TER_FLAG_SELECTED wins over TER_FLAG_SELECTED2, and either wins over the land colour.
  int colour = kSeaBorderColour;
  if (active) {
    colour = kActiveBorderColour;
  } else if ((ter->flags & TER_FLAG_SELECTED2) != 0) {
    colour = kHighlightBorderColour;
  } else if (!IsSeaTerritory(*ter)) {
    colour = _3DBorderStyle == 2 ? 0 : kDarkenColour;
  }
  if (bits & BORDER_W) ClipHighlightVLine(x, y, kTile, colour);
  if (bits & BORDER_E) ClipHighlightVLine(x + kTile - 1, y, kTile, colour);
  if (bits & BORDER_N) ClipHighlightHLine(x, y, kTile, colour);
  if (bits & BORDER_S) ClipHighlightHLine(x, y + kTile - 1, kTile, colour);
  // The diagonal bits mark a single corner pixel, while the four side bits above draw the full
  // tile edge.
  if (bits & BORDER_NW) ClipHighlightHLine(x, y, 1, colour);
  if (bits & BORDER_NE) ClipHighlightHLine(x + kTile - 1, y, 1, colour);
  if (bits & BORDER_SW) ClipHighlightHLine(x, y + kTile - 1, 1, colour);
  if (bits & BORDER_SE) ClipHighlightHLine(x + kTile - 1, y + kTile - 1, 1, colour);
}

// Each level has two sheets, and the second is used when x, y and roads are all odd. With x 33, y
// 65, roads 3 and level 2 the frame is 1 + 4 = 5; with x 32 it is 4.
const objcel* RoadSheet(int x, int y, int roads, int level) {
  // The product's parity, without forming the product (far coordinates would overflow it).
  const int frame = (x & y & roads & 1) + level * 2;
  return CritterFrame(kCritterRoade, frame);
}

void DrawRoad(int x, int y, int roads, int level) {
  const objcel* sheet = RoadSheet(x, y, roads, level);
  if (sheet == nullptr) {
    DebugMessage("Null Road Pointer.");
    return;
  }
  // The sheet is a grid of 4 by 4 pieces: bits 0 and 1 give the column, bits 2 and 3 the row.
  // Roads 6 is column 2, row 1; higher bits are ignored here.
  const int pieceX = (roads & 3) * kTile;
  const int pieceY = ((roads >> 2) & 3) * kTile;
  // A sheet too small for the piece has nothing to show for it.
  if (sheet->w < pieceX + kTile || sheet->h < pieceY + kTile) return;
  ClipBlit(sheet->pixelData + static_cast<size_t>(pieceY) * sheet->w + pieceX, x, y, kTile, kTile, sheet->w, 0);
}

// --- territory layers ----------------------------------------------------------------------------

int LocalVisibility(const tagTer* ter) {
  // Without a valid local seat nothing counts as seen. Callers want 2 or more for most details and
  // exactly 4 for the current population.
  if (ter == nullptr || !LocalSeatValid()) return 0;
  return ter->whoSees[localHumanPlayer];
}

int ShownPopulation(const tagTer* ter) {
  // Below visibility 4 the player gets orgPopulation instead of the current number, except while
  // worldGen is set.
  if (LocalVisibility(ter) == 4 || worldGen != 0) return ter->population;
  return ter->orgPopulation;
}

int TownFrame(int population) {
  // Upper limits are inclusive: 300 gives frame 0, 301 and 1000 give 4, 2000 gives 8 and 2001
  // gives 12.
  if (population < 301) return 0;
  if (population < 1001) return 4;
  if (population < 2001) return 8;
  return 12;
}

bool LayerAnchor(const tagTer* ter, int which, int dx, int dy, int* tx, int* ty) {
  if (ter == nullptr) return false;
  // The entries are bytes: 255 (none) and anything past the list name no tile.
  const int entry = static_cast<uint8_t>(which);
  // On false, tx and ty are left untouched. On true they may still lie off the planet or the view,
  // since dx and dy are added without a check.
  if (entry >= ListedTileCount(*ter)) return false;
  const TILE* tile = ListedTile(*ter, entry);
  if (tile == nullptr) return false;
  *tx = TileColumn(tile) + dx;
  *ty = TileRow(tile) + dy;
  return true;
}

const objcel* OwnerRacePicture(int firstRow, const tagTer* ter, int frame) {
  if (ter == nullptr) return nullptr;
  return RaceFrame(firstRow, OwnerRace(ter), frame);
}

int DrawMapPicture(const objcel* cel, int x, int y) {
  if (cel == nullptr) return 0;
  // The picture's own offsets shift it from the given point, so callers pass an anchor and not the
  // top left corner.
  return ClipBlit(cel->pixelData, x + cel->xOff, y + cel->yOff, cel->w, cel->h, cel->w, 0);
}

void DrawTerritoryIcons(tagTer* ter) {
  if (ter == nullptr || resourcesVisible != 0 || LocalVisibility(ter) < 2) return;
  int sx = 0, sy = 0;
  if (!AnchorPoint(ter, ter->settlementTile, -1, 0, &sx, &sy)) return;
  // The test is on the unshifted anchor, one tile left of the settlement. If that point is outside
  // the map area, the whole icon group is left out.
  if (!InsideMapArea(sx, sy)) return;
  Shift(0, 16, -4, -16, &sx, &sy);
  // The icons fill a 2 by 2 grid of 16-pixel steps: port and airport on top, depot and energy
  // warning below. An absent icon leaves its cell empty, so the others keep their places.
  if (HasCompleted(ter, CLASS_PORT)) DrawMapPicture(CritterFrame(kCritterPortair, kPortIcon), sx, sy);
  if (HasCompleted(ter, CLASS_AIRPORT)) DrawMapPicture(CritterFrame(kCritterPortair, kAirportIcon), sx + 16, sy);
  if (HasCompleted(ter, CLASS_DEPOT)) DrawMapPicture(CritterFrame(kCritterPortair, kDepotIcon), sx, sy + 16);
  if (IsSeat(ter->owner) && ter->energySupply < 100 && worldGen == 0) {
    DrawMapPicture(CritterFrame(kCritterPortair, kEnergyIcon), sx + 16, sy + 16);
  }
}

void DrawSpecialIcons(tagTer* ter) {
  if (ter == nullptr || resourcesVisible != 0) return;
  int sx = 0, sy = 0;
  if (!AnchorPoint(ter, ter->settlementTile, 2, 0, &sx, &sy)) return;
  Shift(0, 16, -4, -16, &sx, &sy);
  const bool shrine = FindBuilding(ter, CLASS_SHRINE, 0) >= 0 && (LocalBit(ter->shrineDetected) != 0 || RevealAll());
  if (shrine) DrawMapPicture(CritterFrame(kCritterPortair, kShrineIcon), sx, sy);
  // This shift comes on top of the first, so the mines icon lies 32 pixels below the anchor on the
  // flat map and at (-8, -32) on the relief. It runs without a shrine too, which keeps the place
  // fixed.
  Shift(0, 16, -4, -16, &sx, &sy);
  // While everything is revealed, any seat's bit is enough; otherwise the local player's own bit
  // must be set.
  const bool mined = RevealAll() ? ter->isMined != 0 : LocalBit(ter->isMined) != 0;
  if (mined) DrawMapPicture(CritterFrame(kCritterPortair, kMinesIcon), sx, sy);
}

void DrawTerritoryName(tagTer* ter) {
  if (ter == nullptr || resourcesVisible != 0) return;
  int sx = 0, sy = 0;
  // The flat map puts the name one tile below the settlement, the relief on the settlement tile
  // itself.
  const int dy = mapLayerProjection.relief != 0 ? 0 : 1;
  if (!AnchorPoint(ter, ter->settlementTile, 0, dy, &sx, &sy)) return;
  char name[sizeof ter->name + 1];
  TerritoryName(ter, name, sizeof name);
  CenteredTextOut(sx, sy, 128, 32, name, kTextColour);
}

void DrawWorldResources(tagTer* ter) {
  if (ter == nullptr || resourcesVisible == 0 || LocalVisibility(ter) < 2) return;
  const bool relief = mapLayerProjection.relief != 0;
  for (int k = 0; k < 10; ++k) {
    int sx = 0, sy = 0;
    // Ending the whole loop is right here: the lookup depends only on milBaseTile, so if it fails
    // for one figure it fails for all ten.
    if (!AnchorPoint(ter, ter->milBaseTile, kFigureDx[k], kFigureDy[k], &sx, &sy)) return;
    const MaterialRow& row = kMaterialRows[k];
    const int32_t amount = PACKED_GET(ter->materials, row.material);
    if (amount == 0) continue;
    const objcel* legend = CritterFrame(kCritterResleg30, row.legendFrame);
    if (relief) {
      DrawMapPicture(legend, sx, sy);
    } else {
      DrawMapPicture(legend, sx + 16, sy + 32);
    }
    if (k == 1 && (ter->flags & TER_FLAG_CROP_PLAGUE) != 0) {
      const objcel* mark = CritterFrame(kCritterPortair, kStatusIcon);
      if (relief) {
        DrawMapPicture(mark, sx - 32, sy - 16);
      } else {
        DrawMapPicture(mark, sx - 16, sy + 16);
      }
    }
    char text[kFormatNumberSize];
    FormatNumber(amount, text);
    if (relief) {
      CenteredTextOut(sx - 16, sy - 32, 32, 32, text, kTextColour);
    } else {
      CenteredTextOut(sx, sy, 32, 32, text, kTextColour);
    }
  }
}

void DrawWorldCity(tagTer* ter) {
  if (ter == nullptr || !IsSeat(ter->owner)) return;
  int sx = 0, sy = 0;
  if (!AnchorPoint(ter, ter->settlementTile, 0, 0, &sx, &sy)) return;
  if (!InsideMapArea(sx, sy)) return;
  const int seen = LocalVisibility(ter);
  const int shown = ShownPopulation(ter);
  // A sea platform takes the place of town and city centre, and it is drawn at any visibility.
  if (FindBuilding(ter, CLASS_SEA_PLATFORM, 0) >= 0) {
    DrawMapPicture(CritterFrame(kCritterIconpltf, 0), sx + 16, sy + 40);
  } else if (HasCompleted(ter, CLASS_HOUSING)) {
    // Only the town picture needs visibility 2; a completed city centre below shows without it,
    // but only where housing is completed.
    if (seen >= 2) DrawMapPicture(OwnerRacePicture(kCritterTset, ter, TownFrame(shown)), sx, sy + 32);
    if (HasCompleted(ter, CLASS_CITY_CENTER)) {
      DrawMapPicture(OwnerRacePicture(kCritterSet, ter, kCityCentreFrame), sx + 16, sy + 40);
    }
  }
  // From here on the owner's banner and the population need visibility 2.
  if (seen < 2) return;
  DrawMapPicture(OwnerRacePicture(kCritterSet, ter, kBannerFrame), sx - 14, sy + 40);
  if (shown > 0) {
    DrawMapPicture(OwnerRacePicture(kCritterCitiz, ter, 0), sx + 42, sy + 24);
    char text[16];
    // Hundreds, rounded down: 1250 shows 12, and a population of 1 to 99 shows 0 beside the
    // citizen picture.
    std::snprintf(text, sizeof text, "%d", shown / 100);
    RightTextOut(sx + 32, sy + 2, 28, text, kTextColour);
    // Uses the same point as the citizen picture and is drawn after it, so the mark lies on top.
    if ((ter->flags & TER_FLAG_PLAGUE) != 0) DrawMapPicture(CritterFrame(kCritterPortair, kStatusIcon), sx + 42, sy + 24);
  }
}

// Repeats the starting values of the variables defined at the top; a new one, or a changed
// default, has to be entered in both places.
KESTRANE_STATE_RESET(kResetState, [] {
  scrollTop = 0;
  scrollLeft = 0;
  visTilesW = visTilesH = 0;
  leftScrollSize = bottomScrollSize = 0;
  scrollPageLR = scrollPageTB = 0;
  scrollRight = scrollBottom = 0;
  _3DBorderStyle = 1;
  resourcesVisible = 0;
  mapLayerProjection = MapLayerProjection{};
});
