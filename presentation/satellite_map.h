// The satellite map: the whole planet drawn small, in the main panel (hot spot 1 of the play
// window, 145 by 145 pixels) during play and in the landing screen's map rectangle during setup.
// It shows the planet picture scaled down by whole pixels per tile, territory borders, land the
// local seat knows little of, owner flags and the frame of what the map view shows, and it turns
// points back into world tiles. Screens with a small map of their own draw the same overlay in
// other modes.
//
// Scale: S pixels per tile is the smaller of area width / world width and area height / world
// height. The pixels left over along each axis widen the first tiles of that axis by one pixel:
// E columns (area width - world width x S) and, for a world whose height differs from its width,
// as many rows as the area's height leaves over (area height - world height x S).
#pragma once
#include <cstdint>

struct objcel;

// The landing screen's map rectangle (260 by 260 pixels).
inline constexpr int kSatLandingLeft = 340;
inline constexpr int kSatLandingTop = 44;
inline constexpr int kSatLandingRight = 600;
inline constexpr int kSatLandingBottom = 304;
inline constexpr int kSatLandingSide = kSatLandingRight - kSatLandingLeft;

// Overlay modes of DrawSatelliteWorldView.
enum SatelliteMode : int32_t {
  SAT_MODE_PANEL = 0,       // main panel: fog, borders, view frame, owners' flags
  SAT_MODE_FRAME_ONLY = 1,  // only the view frame
  SAT_MODE_BATTLES = 2,     // highlighted and marked territories, banners where the seat fights
  SAT_MODE_BANNERS = 3,     // highlighted and marked territories, owners' banners
  SAT_MODE_DEBUG = 4,       // the territories' debug numbers on a plain grid
  SAT_MODE_NOTHING = 5,
  SAT_MODE_TERRAIN = 6,     // editor: territories filled by base terrain
};

extern int32_t satTileSize;     // S of the last layout
extern int32_t satTileExtras;   // columns one pixel wider
extern int32_t satTileExtrasY;  // rows one pixel taller
// The scaled planet picture of the last layout, 8-bit, miniTerW x miniTerH bytes (registry
// block "Mini Ter"); null when there is none.
extern char* miniTerBuf;
extern int32_t miniTerW;
extern int32_t miniTerH;
// The main panel's overlay mode.
extern int32_t satelliteMode;

// The scale for an area of areaW x areaH pixels and a world of w x h tiles; all 0 when either
// is empty.
struct SatelliteScale {
  int size = 0;       // S
  int extras = 0;     // leftover columns
  int rowExtras = 0;  // leftover rows
};
SatelliteScale SatelliteScaleFor(int areaW, int areaH, int w, int h);
// Along one axis with S pixels a tile and the first E tiles one wider: the offset of tile t from
// the map's edge, and the tile at offset p (-1 for a negative offset or without a scale).
int SatelliteAxisOrigin(int t, int S, int E);
int SatelliteAxisTile(int p, int S, int E);

// Lays the map out: on the landing screen over the landing rectangle (hot spot 1 moves there),
// otherwise with layout 0 over the panel's 145 by 145 (hot spot 1 takes that size); another
// layout leaves everything as it is. Then (re)makes the picture at the area's size.
void InitSatelliteView(int layout);
// Frees the picture.
void EndSatelliteView();
// The planet picture scaled by s into dst, w x h bytes (the area s was computed for), laid out as
// the overlay lays out tiles; black where there is no picture of this planet. Screens with a
// small map of their own keep their picture this way.
void ScaleSatellitePicture(char* dst, int w, int h, const SatelliteScale& s);
// A picture made by ScaleSatellitePicture (null: none) and the overlay of mode at scale s, in the
// area (x, y, w, h) of the port being drawn, clipped to the area. The overlay's tiles are placed
// from hot spot 1: it must stand at the area.
void DrawSatelliteArea(int x, int y, int w, int h, const char* picture, const SatelliteScale& s, int mode);
// The picture and the overlay: on the landing screen in mode 3 over the landing rectangle, else
// with layout 0 in the panel's rectangle in satelliteMode. The clip is restored afterwards.
void DrawSatellite();

// A tile's top-left pixel in the play window (origin: the landing rectangle on the landing
// screen, else hot spot 1), for scale S with E leftover columns; rowExtras is the leftover rows
// (-1: the same as E). The second form also gives the tile's width and height.
void GetSatelliteCoord(int tx, int ty, int* sx, int* sy, int S, int E, int rowExtras = -1);
void GetSatelliteCoordandTile(int tx, int ty, int* sx, int* sy, int* w, int* h, int S, int E,
                              int rowExtras = -1);
// The tile under a point relative to hot spot 1, by the scale of hot spot 1's size; the answer
// may lie off the planet (-1 for a point left of or above the map, or without a scale).
void GetSatelliteTile(int px, int py, int* tx, int* ty);

// The overlay of mode over the active surface (x, y: the map's corner, used by mode 4's plain
// grid); nothing without a drawing surface. The flag is not read.
void DrawSatelliteWorldView(int x, int y, int S, int E, int mode, int flag, int rowExtras = -1);

// The scratch buffer DrawFlag reads a flag frame into.
inline constexpr int kFlagScratchBytes = 4096;
// Reads the frame's pixels from the sprite file, translates them and blits them transparent with
// their left edge at x and their bottom at row bottom. 0, with nothing drawn, for a frame without
// size, one larger than the scratch buffer, or one that cannot be read whole.
int DrawFlag(const objcel* frame, int x, int bottom);

// The debug numbers of the territories over hot spot 1 (mode 4), invalidated in the play window.
void DrawDebugSatellite();
