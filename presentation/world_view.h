// The flat world map: the planet's tiles at 32 by 32 pixels in the map area of the play window
// (hot spot 0), drawn over the planet picture with, per territory, borders, roads, building and
// status icons, names, unit markers or material figures, and the town picture.
//
// The territory layers are shared with the relief map: they place their pictures with the
// projection mapLayerProjection names (the flat map's unless the relief installed its own).
#pragma once
#include <cstdint>

#include "presentation/presentation_services.h"  // scrollLeft, scrollTop
#include "presentation/window_hooks.h"           // MapScrollState

struct tagTer;
struct objcel;

inline constexpr int kWorldTilePixels = 32;
inline constexpr int kMapAreaHeight = 320;

// --- view state --------------------------------------------------------------------------------
// scrollLeft and scrollTop (the tile at the map area's top-left corner) are defined here.
extern int32_t visTilesW;         // whole tiles shown
extern int32_t visTilesH;
extern int32_t leftScrollSize;    // pixels kept for scroll bars: 0 in this view
extern int32_t bottomScrollSize;
extern int32_t scrollPageLR;      // scroll-bar amounts
extern int32_t scrollPageTB;
extern int32_t scrollRight;
extern int32_t scrollBottom;
extern int32_t _3DBorderStyle;    // 0 only the active border, 1 darkening lines, 2 lines in 0
extern int32_t resourcesVisible;  // material figures instead of unit markers

// The scroll bars' amounts and the map clip of this view.
MapScrollState WorldViewScrollState();

// --- projections for the territory layers -------------------------------------------------------

// How the layers place a picture: the flat map's tile corners and shifts, or the relief's. The
// relief map installs its tile-to-screen function (ReliefLayerScope) while it draws the layers.
struct MapLayerProjection {
  int relief = 0;  // 1: the relief's shifts
  void (*screenCoord)(int tx, int ty, int* sx, int* sy) = nullptr;  // null: GetWorldScreenCoord
};
extern MapLayerProjection mapLayerProjection;

// Installs the relief projection for its lifetime and puts back what was there before.
class ReliefLayerScope {
 public:
  explicit ReliefLayerScope(void (*screenCoord)(int tx, int ty, int* sx, int* sy));
  ~ReliefLayerScope();
  ReliefLayerScope(const ReliefLayerScope&) = delete;
  ReliefLayerScope& operator=(const ReliefLayerScope&) = delete;

 private:
  MapLayerProjection saved_;
};

// Tile (tx, ty) to a play-window point with the current layer projection.
void LayerScreenCoord(int tx, int ty, int* sx, int* sy);

// --- the view ----------------------------------------------------------------------------------

// Lays out the view over the active surface (the layout is not read).
void InitWorldView(int layout);
// Map-area point (relative to hot spot 0) to tile.
void GetWorldTile(int px, int py, int* tx, int* ty);
// Tile to the play-window point of its top-left corner.
void GetWorldScreenCoord(int tx, int ty, int* sx, int* sy);
void DrawWorld();
// The local seat's road level: 2 with the second road technology, 1 with the first, else 0.
int GetRoadTech();
void DrawBorder(int x, int y, tagTer* ter, int bits);
void DrawRoad(int x, int y, int roads, int level);
// The road sheet DrawRoad cuts its piece from (the relief's road tiles use it too); null when the
// sheet is missing.
const objcel* RoadSheet(int x, int y, int roads, int level);
// The flat map has no animations: UpdateWorldAnims (turn_phase.h) only counts the steps.

// --- territory layers (the relief map draws them too) --------------------------------------------
void DrawTerritoryIcons(tagTer* ter);
void DrawSpecialIcons(tagTer* ter);
void DrawTerritoryName(tagTer* ter);
void DrawWorldResources(tagTer* ter);
void DrawWorldCity(tagTer* ter);  // flat map only

// What the town layers show: the population the local seat sees (its own, or in the editor the
// real one; otherwise the one last seen), and the town picture frame for it (0, 4, 8 or 12).
int ShownPopulation(const tagTer* ter);
int TownFrame(int population);
// The local seat's visibility of ter (0..4), 0 for a seat outside the table.
int LocalVisibility(const tagTer* ter);
// The map tile a layer anchors on: entry `which` of ter's tile list (255 or past the list: null),
// moved by (dx, dy); the tile itself need not lie on the planet.
bool LayerAnchor(const tagTer* ter, int which, int dx, int dy, int* tx, int* ty);

// Frame `frame` of the race set starting at firstRow for ter's owner's race; null without an
// owner, for a race outside the seven, or without the picture.
const objcel* OwnerRacePicture(int firstRow, const tagTer* ter, int frame);
// Blits a picture (the frame's offset added) transparent at (x, y) of the active surface,
// clipped to the map area. 0 when nothing was drawn (no frame).
int DrawMapPicture(const objcel* cel, int x, int y);
