#include "presentation/satellite_map.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "engine/game/profile.h"
#include "engine/military/combat_phase.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/terrain_relief.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "presentation/dialog_drawing.h"
#include "presentation/game_drawing.h"
#include "presentation/play_window.h"
#include "presentation/relief_map.h"
#include "presentation/sprite_tables.h"
#include "presentation/text_output.h"
#include "presentation/world_view.h"

int32_t satTileSize = 0;
int32_t satTileExtras = 0;
int32_t satTileExtrasY = 0;
char* miniTerBuf = nullptr;
int32_t miniTerW = 0;
int32_t miniTerH = 0;
int32_t satelliteMode = 0;

namespace {

constexpr const char* kMiniTerName = "Mini Ter";
// 1 when the registry did not record the picture's block (its table was full): this module frees
// it then.
int miniTerUnrecorded = 0;

// Colours of the overlay.
constexpr int kColourActive = 255;
constexpr int kColourMarked = 0;
constexpr int kColourViewFrame = 218;
constexpr int kColourDebugText = 255;
constexpr int kColourEditorBorder = 15;
// The first index of the ramp that colours each base terrain (sea, plains, forest, swamp,
// mountains, wasteland), for the plain borders.
constexpr int kTerrainRamp[NUM_BASE_TERRAINS] = {64, 24, 56, 72, 32, 0};
// The editor's fill of each base terrain.
constexpr int kEditorFill[NUM_BASE_TERRAINS] = {15, 158, 153, 179, 196, 207};

// Territory flags the overlay reads.
constexpr int32_t kFlagActive = 0x1;
constexpr int32_t kFlagHighlighted = 0x2;
constexpr int32_t kFlagMarked = 0x4;

// The banner frame of a race's settlement set.
constexpr int kBannerFrame = 20;

uint8_t flagScratch[kFlagScratchBytes];

// --- scale along one axis ----------------------------------------------------------------------

int AxisOrigin(int t, int S, int E) { return SatelliteAxisOrigin(t, S, E); }
int AxisSize(int t, int S, int E) { return t < E ? S + 1 : S; }
int AxisTile(int p, int S, int E) { return SatelliteAxisTile(p, S, E); }

int RowExtras(int E, int rowExtras) { return rowExtras < 0 ? E : rowExtras; }

void Origin(int* x, int* y) {
  if (curDialog == DLG_LANDING) {
    *x = kSatLandingLeft;
    *y = kSatLandingTop;
  } else {
    *x = hotSpot[kSatelliteHotSpot].x;
    *y = hotSpot[kSatelliteHotSpot].y;
  }
}

// --- the picture ------------------------------------------------------------------------------

// Whether the registry still holds the picture's block: a reset of the registry at the end of a
// game frees every block it records, and the pointer must not be used after that.
bool MiniTerAlive() {
  if (miniTerBuf == nullptr) return false;
  if (miniTerUnrecorded != 0) return true;
  for (const MEM_ALLOC& slot : alloc) {
    if (slot.ptr == miniTerBuf && std::strncmp(slot.bufName, kMiniTerName, kAllocNameLength) == 0) return true;
  }
  return false;
}

void FreeMiniTer() {
  if (MiniTerAlive()) {
    if (miniTerUnrecorded != 0) {
      std::free(miniTerBuf);
    } else {
      FreeMem(miniTerBuf);
    }
  }
  miniTerBuf = nullptr;
  miniTerUnrecorded = 0;
  miniTerW = miniTerH = 0;
}

// A picture of w by h bytes: the one there when it has that size, else a new one.
bool MakeMiniTer(int w, int h) {
  if (MiniTerAlive() && miniTerW == w && miniTerH == h) return true;
  FreeMiniTer();
  if (w <= 0 || h <= 0) return false;
  const long bytes = static_cast<long>(w) * h;
  miniTerBuf = static_cast<char*>(AllocMem(kMiniTerName, bytes));
  if (miniTerBuf == nullptr) return false;
  bool recorded = false;
  for (const MEM_ALLOC& slot : alloc) recorded = recorded || slot.ptr == miniTerBuf;
  miniTerUnrecorded = recorded ? 0 : 1;
  miniTerW = w;
  miniTerH = h;
  return true;
}

// Scales the planet picture into the buffer; black where there is no picture of this planet.
void FillMiniTer(const SatelliteScale& s) { ScaleSatellitePicture(miniTerBuf, miniTerW, miniTerH, s); }

// --- drawing helpers ----------------------------------------------------------------------------

bool HaveSurface() { return activeSurface >= 1 && activeSurface < kSurfaceSlots && dib[activeSurface].pOffport != nullptr; }

// The surface the map draws on for the life of the object, with its clip on the map's rectangle:
// the surface over the port being drawn (a screen's menu draws into its own port; the landing
// screen's runs before the play window has a surface), lent a free slot for the while when no
// surface stands over that port, else surface 1. Everything the game's drawing state held is put
// back on leaving, the library's draw clip too.
class SatelliteTarget {
 public:
  SatelliteTarget(int x, int y, int w, int h)
      : surface_(activeSurface), pixels_(surfacePtr), yTable_(yTable), nextLine_(nextLine),
        width_(surfaceWidth), height_(surfaceHeight), clip_(clipArea),
        fast_{fastClpX1, fastClpY1, fastClpX2, fastClpY2} {
    PushDClip();
    Offport* port = gpActiveOffport;
    if (port != nullptr && !(HaveSurface() && dib[activeSurface].pOffport == port)) {
      int n = -1;
      for (int i = 1; i < kSurfaceSlots && n < 0; ++i) {
        if (dib[i].pOffport == port) n = i;
      }
      if (n < 0) n = Lend(port);
      if (n >= 1) SetActiveSurface(n);
    }
    if (!HaveSurface()) SetActiveSurface(kPlaySurface);
    ok_ = HaveSurface();
    if (ok_) {
      // Text is drawn through the library's active port: the same port.
      PushActiveOffport(dib[activeSurface].pOffport);
      pushed_ = true;
      SetClipRect(x, y, w, h);
    }
  }
  ~SatelliteTarget() {
    if (pushed_) PopActiveOffport();
    if (lent_ >= 1) dib[lent_] = SURFACE{};
    activeSurface = surface_;
    surfacePtr = pixels_;
    yTable = yTable_;
    nextLine = nextLine_;
    surfaceWidth = width_;
    surfaceHeight = height_;
    clipArea = clip_;
    fastClpX1 = fast_[0];
    fastClpY1 = fast_[1];
    fastClpX2 = fast_[2];
    fastClpY2 = fast_[3];
    PopDClip();
  }
  SatelliteTarget(const SatelliteTarget&) = delete;
  SatelliteTarget& operator=(const SatelliteTarget&) = delete;
  bool ok() const { return ok_; }

 private:
  // A free slot over the (locked, active) port, or -1.
  int Lend(Offport* port) {
    if (port->base == nullptr || port->height <= 0 || port->height >= kYTableRows) return -1;
    const int n = GetFreeSurface();
    if (n < 1) return -1;
    FillSurfaceSlot(n, port, 1);
    lent_ = n;
    return n;
  }

  int32_t surface_;
  uint8_t* pixels_;
  int32_t* yTable_;
  int32_t nextLine_;
  int32_t width_;
  int32_t height_;
  RECT clip_;
  int32_t fast_[4];
  int lent_ = -1;
  bool pushed_ = false;
  bool ok_ = false;
};

int LocalSeat() { return IsSeat(localHumanPlayer) ? static_cast<int>(localHumanPlayer) : -1; }

int LocalSees(const tagTer& ter) {
  const int seat = LocalSeat();
  return seat < 0 ? 0 : ter.whoSees[seat];
}

int BaseTerrain(const tagTer& ter) {
  const int b = ter.baseTerrain;
  return b >= 0 && b < NUM_BASE_TERRAINS ? b : TERRAIN_SEA;
}

// A seat's race, -1 for a seat or race outside the tables.
int SeatRace(int seat) {
  if (!IsSeat(seat)) return -1;
  const int race = player[seat].race;
  return race >= 0 && race < NUM_PLAYABLE_RACES ? race : -1;
}

struct Grid {
  int x, y;  // the plain grid's corner (mode 4)
  int S, E, Ey;
  bool plain;
};

// The rectangle of entry i of ter's tile list; false for an entry naming no tile of the planet.
bool TileRect(const Grid& g, const tagTer& ter, int i, int* sx, int* sy, int* w, int* h, const TILE** tile) {
  const TILE* t = ListedTile(ter, i);
  if (t == nullptr) return false;
  const int tx = TileColumn(t), ty = TileRow(t);
  if (OnMap(tx, ty) == 0) return false;
  if (g.plain) {
    *sx = g.x + tx * g.S;
    *sy = g.y + ty * g.S;
    *w = *h = g.S;
  } else {
    GetSatelliteCoordandTile(tx, ty, sx, sy, w, h, g.S, g.E, g.Ey);
  }
  *tile = t;
  return true;
}

// Shades (mode 0 of ClipRect) or fills (mode 1) every tile of ter.
void FillTerritory(const Grid& g, const tagTer& ter, int colour, int fillMode) {
  for (int i = 0; i < ListedTileCount(ter); ++i) {
    int sx = 0, sy = 0, w = 0, h = 0;
    const TILE* tile = nullptr;
    if (TileRect(g, ter, i, &sx, &sy, &w, &h, &tile)) ClipRect(sx, sy, w, h, colour, fillMode);
  }
}

// Each edge runs once over the tile's own width or height, so the one pixel wider tiles of the
// first columns and rows keep single-pixel edges on their far sides like the rest (a second run
// over S pixels would add nothing on the near sides and a line inside them on the far sides).
void DrawTileBorder(int sx, int sy, int w, int h, int bits, int colour) {
  if ((bits & BORDER_N) != 0) ClipHLine(sx, sy, w, colour);
  if ((bits & BORDER_W) != 0) ClipVLine(sx, sy, h, colour);
  if ((bits & BORDER_S) != 0) ClipHLine(sx, sy + h - 1, w, colour);
  if ((bits & BORDER_E) != 0) ClipVLine(sx + w - 1, sy, h, colour);
  if ((bits & BORDER_NW) != 0) ClipRect(sx, sy, 1, 1, colour, 1);
  if ((bits & BORDER_NE) != 0) ClipRect(sx + w - 1, sy, 1, 1, colour, 1);
  if ((bits & BORDER_SW) != 0) ClipRect(sx, sy + h - 1, 1, 1, colour, 1);
  if ((bits & BORDER_SE) != 0) ClipRect(sx + w - 1, sy + h - 1, 1, 1, colour, 1);
}

// The border of ter: colour as given, or -1 for the plain border colour (none with border
// style 0, index 0 with style 2, else the terrain's ramp).
void BorderTerritory(const Grid& g, const tagTer& ter, int colour) {
  if (colour < 0) {
    if (_3DBorderStyle == 0) return;
    colour = _3DBorderStyle == 2 ? 0 : kTerrainRamp[BaseTerrain(ter)];
  }
  for (int i = 0; i < ListedTileCount(ter); ++i) {
    int sx = 0, sy = 0, w = 0, h = 0;
    const TILE* tile = nullptr;
    if (!TileRect(g, ter, i, &sx, &sy, &w, &h, &tile)) continue;
    const int bits = static_cast<uint8_t>(tile->border);
    if (bits != 0) DrawTileBorder(sx, sy, w, h, bits, colour);
  }
}

// The debug number of mode 4 in the row above the settlement tile: its baseline on the tile's top
// edge.
void DebugNumber(const Grid& g, const tagTer& ter) {
  const TILE* tile = SettlementMapTile(ter);
  if (tile == nullptr) return;
  const int tx = TileColumn(tile), ty = TileRow(tile);
  if (OnMap(tx, ty) == 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(ter.debug));
  TextOutA(g.x + tx * g.S, g.y + ty * g.S, text, kColourDebugText);
}

void Overlay(const Grid& g, const tagTer& ter, int mode) {
  const int32_t flags = ter.flags;
  switch (mode) {
    case SAT_MODE_PANEL:
      if (BaseTerrain(ter) != TERRAIN_SEA && LocalSees(ter) < 2) FillTerritory(g, ter, -2, 0);
      BorderTerritory(g, ter, (flags & kFlagActive) != 0 ? kColourActive : -1);
      break;
    case SAT_MODE_BATTLES:
    case SAT_MODE_BANNERS:
      if ((flags & kFlagHighlighted) != 0) {
        FillTerritory(g, ter, 3, 0);
      } else if ((flags & kFlagMarked) != 0) {
        FillTerritory(g, ter, -3, 0);
      }
      BorderTerritory(g, ter,
                      (flags & kFlagHighlighted) != 0 ? kColourActive : (flags & kFlagMarked) != 0 ? kColourMarked : -1);
      break;
    case SAT_MODE_DEBUG:
      if (ter.debug != 0) {
        FillTerritory(g, ter, ter.debug & 0xFF, 1);
        DebugNumber(g, ter);
      }
      BorderTerritory(g, ter, kColourMarked);
      break;
    case SAT_MODE_TERRAIN:
      if (worldGen != 0) FillTerritory(g, ter, kEditorFill[BaseTerrain(ter)], 1);
      BorderTerritory(g, ter, kColourEditorBorder);
      break;
    default: break;
  }
}

// The part of the world the map view shows.
void ViewFrame(const Grid& g) {
  const int w = PlanetWidth(), h = PlanetHeight();
  if (worldMapMode == 1) {
    int tx[4] = {}, ty[4] = {};
    const int px[4] = {0, 0, _3DMapW, _3DMapW};
    const int py[4] = {0, _3DMapH, 0, _3DMapH};
    int sx[4] = {}, sy[4] = {};
    for (int i = 0; i < 4; ++i) {
      Get3DWorldTile(px[i], py[i], &tx[i], &ty[i]);
      GetSatelliteCoord(tx[i], ty[i], &sx[i], &sy[i], g.S, g.E, g.Ey);
    }
    // Corners: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right of the map area.
    ClipLine(sx[1], sy[1], sx[0], sy[0], kColourViewFrame);
    ClipLine(sx[1], sy[1], sx[3], sy[3], kColourViewFrame);
    ClipLine(sx[2], sy[2], sx[0], sy[0], kColourViewFrame);
    ClipLine(sx[2], sy[2], sx[3], sy[3], kColourViewFrame);
    return;
  }
  if (visTilesW >= w && visTilesH >= h) return;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  GetSatelliteCoord(scrollLeft, scrollTop, &x1, &y1, g.S, g.E, g.Ey);
  GetSatelliteCoord(scrollLeft + visTilesW, scrollTop + visTilesH, &x2, &y2, g.S, g.E, g.Ey);
  ClipHollowRect(x1, y1, x2 - x1, y2 - y1, kColourViewFrame, 0);
}

// A loaded picture blitted transparent at (x, y) plus its offset; its width, 0 when none.
int DrawBanner(int race, int x, int y) {
  const objcel* cel = CritterFrame(kCritterSet + race, kBannerFrame);
  if (cel == nullptr || cel->pixelData == nullptr || cel->w <= 0 || cel->h <= 0) return 0;
  ClipBlit(cel->pixelData, x + cel->xOff, y + cel->yOff, cel->w, cel->h, cel->w, 0);
  return cel->w;
}

// Race r's frame of the flag list, null when the list is shorter.
const objcel* RaceFlag(int race) {
  if (flags_cels == nullptr) return nullptr;
  for (int i = 0; i <= race; ++i) {
    if (flags_cels[i].w == 0) return nullptr;
  }
  return &flags_cels[race];
}

void Flags(const Grid& g, int mode) {
  const int last = LastTerritoryNumber();
  const int seat = LocalSeat();
  for (int t = 1; t <= last; ++t) {
    const tagTer& ter = territory[t];
    const TILE* tile = SettlementMapTile(ter);
    if (tile == nullptr) continue;
    const int tx = TileColumn(tile), ty = TileRow(tile);
    if (OnMap(tx, ty) == 0) continue;
    int px = 0, py = 0;
    GetSatelliteCoord(tx, ty, &px, &py, g.S, g.E, g.Ey);
    if (mode == SAT_MODE_BATTLES) {
      if (seat < 0) continue;
      const BATTLE* battle = IsBattleHere(t, seat);
      if (battle == nullptr) continue;
      for (int s = 0; s < NUM_SEATS; ++s) {
        const bool fights = battle->idDef == s || battle->idInv == s || (battle->participants & (1u << s)) != 0;
        if (!fights) continue;
        const int race = SeatRace(s);
        if (race >= 0) px += DrawBanner(race, px, py);
      }
      continue;
    }
    if (!IsSeat(ter.owner)) continue;
    if (gameTurn != 0 && LocalSees(ter) < 1) continue;
    const int race = SeatRace(ter.owner);
    if (race < 0) continue;
    if (mode == SAT_MODE_BANNERS) {
      DrawBanner(race, px, py);
    } else {
      DrawFlag(RaceFlag(race), px, py);
    }
  }
}

void DrawIn(int x, int y, int w, int h, int mode) {
  SatelliteTarget clip(x, y, w, h);
  if (!clip.ok()) return;
  if (MiniTerAlive() && miniTerW == w && miniTerH == h) {
    ClipBlit(reinterpret_cast<const uint8_t*>(miniTerBuf), x, y, w, h, w, 1);
  }
  DrawSatelliteWorldView(x, y, satTileSize, satTileExtras, mode, 0, satTileExtrasY);
}

}  // namespace

int SatelliteAxisOrigin(int t, int S, int E) {
  const int wide = (S + 1) * E;
  return t < E ? (S + 1) * t : (t - E) * S + wide;
}

int SatelliteAxisTile(int p, int S, int E) {
  if (S <= 0 || p < 0) return -1;
  const int wide = (S + 1) * E;
  return p <= wide ? p / (S + 1) : (p - wide) / S + E;
}

SatelliteScale SatelliteScaleFor(int areaW, int areaH, int w, int h) {
  SatelliteScale s;
  if (areaW <= 0 || areaH <= 0 || w <= 0 || h <= 0) return s;
  s.size = std::min(areaW / w, areaH / h);
  s.extras = areaW - w * s.size;
  s.rowExtras = areaH - h * s.size;
  return s;
}

void ScaleSatellitePicture(char* dst, int areaW, int areaH, const SatelliteScale& s) {
  if (dst == nullptr || areaW <= 0 || areaH <= 0) return;
  std::memset(dst, 0, static_cast<size_t>(areaW) * areaH);
  const int w = PlanetWidth(), h = PlanetHeight();
  if (displayColor == nullptr || s.size <= 0 || w <= 0 || h <= 0) return;
  if (bitmapWidth != w * PIXELS_PER_TILE || bitmapHeight != h * PIXELS_PER_TILE) return;
  if (s.extras == s.rowExtras) {
    // At most w x S + E columns and h x S + E rows: the area itself.
    ScaleTerrain(dst, s.size, areaW, s.extras);
    return;
  }
  // The scaler spreads one leftover count over rows and columns alike. Scale with the columns'
  // count into a buffer tall enough for that many extra rows, then take each row of the map
  // from the same place in its tile row.
  const int scaledRows = h * s.size + s.extras;
  std::vector<char> scaled(static_cast<size_t>(areaW) * scaledRows, 0);
  ScaleTerrain(scaled.data(), s.size, areaW, s.extras);
  for (int y = 0; y < areaH; ++y) {
    const int ty = AxisTile(y, s.size, s.rowExtras);
    if (ty < 0 || ty >= h) continue;
    const int within = y - AxisOrigin(ty, s.size, s.rowExtras);
    const int from = std::min(AxisOrigin(ty, s.size, s.extras) + std::min(within, AxisSize(ty, s.size, s.extras) - 1),
                              scaledRows - 1);
    std::memcpy(dst + static_cast<ptrdiff_t>(y) * areaW, &scaled[static_cast<size_t>(from) * areaW],
                static_cast<size_t>(areaW));
  }
}

void InitSatelliteView(int layout) {
  int areaW = 0, areaH = 0;
  HOTSPOT& spot = hotSpot[kSatelliteHotSpot];
  if (curDialog == DLG_LANDING) {
    areaW = areaH = kSatLandingSide;
    spot.x = kSatLandingLeft;
    spot.y = kSatLandingTop;
    spot.w = areaW;
    spot.h = areaH;
  } else if (layout == 0) {
    areaW = areaH = kSatelliteSize;
    spot.w = areaW;
    spot.h = areaH;
  } else {
    return;
  }
  const SatelliteScale s = SatelliteScaleFor(areaW, areaH, PlanetWidth(), PlanetHeight());
  satTileSize = s.size;
  satTileExtras = s.extras;
  satTileExtrasY = s.rowExtras;
  if (MakeMiniTer(areaW, areaH)) FillMiniTer(s);
}

void EndSatelliteView() { FreeMiniTer(); }

void DrawSatellite() {
  if (curDialog == DLG_LANDING) {
    DrawIn(kSatLandingLeft, kSatLandingTop, kSatLandingSide, kSatLandingSide, SAT_MODE_BANNERS);
  } else if (screenLayout == 0) {
    const HOTSPOT& spot = hotSpot[kSatelliteHotSpot];
    DrawIn(spot.x, spot.y, spot.w, spot.h, satelliteMode);
  }
}

void DrawSatelliteArea(int x, int y, int w, int h, const char* picture, const SatelliteScale& s, int mode) {
  SatelliteTarget clip(x, y, w, h);
  if (!clip.ok()) return;
  if (picture != nullptr) ClipBlit(reinterpret_cast<const uint8_t*>(picture), x, y, w, h, w, 1);
  DrawSatelliteWorldView(x, y, s.size, s.extras, mode, 0, s.rowExtras);
}

void GetSatelliteCoord(int tx, int ty, int* sx, int* sy, int S, int E, int rowExtras) {
  int ox = 0, oy = 0;
  Origin(&ox, &oy);
  *sx = AxisOrigin(tx, S, E) + ox;
  *sy = AxisOrigin(ty, S, RowExtras(E, rowExtras)) + oy;
}

void GetSatelliteCoordandTile(int tx, int ty, int* sx, int* sy, int* w, int* h, int S, int E, int rowExtras) {
  GetSatelliteCoord(tx, ty, sx, sy, S, E, rowExtras);
  *w = AxisSize(tx, S, E);
  *h = AxisSize(ty, S, RowExtras(E, rowExtras));
}

void GetSatelliteTile(int px, int py, int* tx, int* ty) {
  const HOTSPOT& spot = hotSpot[kSatelliteHotSpot];
  const SatelliteScale s = SatelliteScaleFor(spot.w, spot.h, PlanetWidth(), PlanetHeight());
  *tx = AxisTile(px, s.size, s.extras);
  *ty = AxisTile(py, s.size, s.rowExtras);
}

void DrawSatelliteWorldView(int x, int y, int S, int E, int mode, int flag, int rowExtras) {
  (void)flag;
  if (!HaveSurface() || S <= 0) return;
  const Grid g{x, y, S, E, RowExtras(E, rowExtras), mode == SAT_MODE_DEBUG};
  const int last = LastTerritoryNumber();
  for (int t = 1; t <= last; ++t) Overlay(g, territory[t], mode);
  if ((mode == SAT_MODE_PANEL || mode == SAT_MODE_FRAME_ONLY) && curDialog == DLG_WORLD) ViewFrame(g);
  if (mode == SAT_MODE_PANEL || mode == SAT_MODE_BATTLES || mode == SAT_MODE_BANNERS) Flags(g, mode);
}

int DrawFlag(const objcel* frame, int x, int bottom) {
  if (frame == nullptr || frame->w <= 0 || frame->h <= 0 || frame->offset < 0) return 0;
  const int32_t bytes = static_cast<int32_t>(frame->w) * frame->h;
  if (bytes > kFlagScratchBytes) return 0;
  const int32_t fd = POpenData(kSpriteFileName);
  if (fd < 0) return 0;
  const bool whole = PLSeek(fd, frame->offset, 0) == frame->offset && PRead(fd, flagScratch, bytes) == bytes;
  PClose(fd);
  if (!whole) return 0;
  objcel copy = *frame;
  copy.pixelData = flagScratch;
  TranslateSprite(&copy);
  return ClipBlit(flagScratch, x, bottom - frame->h, frame->w, frame->h, frame->w, 0);
}

void DrawDebugSatellite() {
  const HOTSPOT& spot = hotSpot[kSatelliteHotSpot];
  {
    SatelliteTarget clip(spot.x, spot.y, spot.w, spot.h);
    if (!clip.ok()) return;
    const SatelliteScale s = SatelliteScaleFor(spot.w, spot.h, PlanetWidth(), PlanetHeight());
    if (MiniTerAlive() && miniTerW == spot.w && miniTerH == spot.h) {
      ClipBlit(reinterpret_cast<const uint8_t*>(miniTerBuf), spot.x, spot.y, spot.w, spot.h, spot.w, 1);
    }
    DrawSatelliteWorldView(spot.x, spot.y, s.size, s.extras, SAT_MODE_DEBUG, 0, s.rowExtras);
  }
  if (hWorldMap != 0) {
    const RECT r{spot.x, spot.y, spot.x + spot.w, spot.y + spot.h};
    plat::InvalidateRect(hWorldMap, &r, false);
  }
}

// The registry frees its blocks in its own reset; the picture's pointer goes first.
KESTRANE_STATE_RESET(kResetViews, [] {
  FreeMiniTer();
  satTileSize = satTileExtras = satTileExtrasY = 0;
  satelliteMode = 0;
});
