// The settlement view: one territory's 6 by 6 settlement grid in the play window's map area.
// The ground is painted once into the back buffer when the view opens (settlement_ground.h);
// every frame copies it and draws on top the terrain objects, roads, resource marks, buildings
// with their construction stages, the colonists working in them, the vehicles on the roads, the
// territory's name and population and, when asked, the potential yield of each free tile. The
// combat view draws the same way with the buildings as they stood when the battle began.
//
// Tiles: index t = q * 6 + p (p the column, q the row). The groundType word of a tile: low byte
// the terrain (0 clear, 1 rough, 2 lightly wooded, 3 densely wooded, 4 rocky, 5 worthless, 6 wet,
// 255 water); bits 8..11 1 for a free sea-platform site, 2 for a site with a building; bits
// 12..15 the part of a building standing there (a size-1 building 3; a 2 by 2 building anchored
// at a: 1 at a, 2 at a + 1, 3 at a - 6, 4 at a - 5; the sea platform anchored at a: 6 at a - 24).
// Only the anchor tile holds the building.
//
// Everything read from a tile, a building or the world (sprite rows, bonus codes, road bits,
// terrain bytes, the world colour) may come from a saved game: a value outside its table draws
// nothing.
//
// The remembered and combat views draw through temporary building records local to the call;
// they never take an entry of the building pool.
#pragma once
#include <cstdint>

#include "presentation/presentation_services.h"  // activeSettlement, GetConstructionType

struct S_TILE;
struct objcel;
struct tagBuilding;
struct tagTer;
struct BATTLE;

// --- tables ------------------------------------------------------------------------------------

// The tiles back to front by diagonal (p + q ascending) and, within a diagonal, left to right on
// screen. tilePriority is its inverse: the drawing position of each tile. The sprites of the tile
// at position i take priorities 100 i to 100 i + 99.
extern const int tileOrder[36];
extern const int tilePriority[36];
// Road bits of a tile (4 bits) to the frame of the road pieces.
extern const int transRoad[16];
// Tile bonus (0..10) to the frame of the resource legend.
extern const int resFrames[11];
// Worthless-ground objects: per world colour (0..6), the object row by base-terrain column
// (0 sea, mountains and wasteland; 1 plains; 2 swamp; 3 forest), 1-based.
extern const int terrainMatrix[7][4];
// Terrain object rows by world colour (0..6): the rough ground and the trees.
extern const int roughSets[7];
extern const int treeSets[7];

// --- state -------------------------------------------------------------------------------------

// 1: buildings are drawn as flat labelled plates in place of their art.
extern int32_t showFlatBuildings;

// Building flags as the view reads them.
inline constexpr int kViewBldgPaid = 2;
inline constexpr int kViewBldgActive = 4;
inline constexpr int kViewBldgSite = 32;  // a temporary record shown as a construction site

// Sprite rows the view uses.
inline constexpr int kFlatPlateRow = 2;
inline constexpr int kEnergyIconRow = 19;   // frame 3: the energy-shortage mark
inline constexpr int kWastelandRow = 122;
inline constexpr int kRoadRow = 12;
inline constexpr int kResourceLegendRow = 8;
inline constexpr int kColonistRow = 105;    // + race
inline constexpr int kConstructionRow = 112;  // 112..114 paid stages, 115..117 for 2 by 2
inline constexpr int kGatheringRow = 118;   // unpaid: 118 size 1, 119 for 2 by 2

// --- opening the views -------------------------------------------------------------------------

// Opens the settlement view on world tile (x, y) (layout is not used): the territory there (or
// none), the settlement sprite phase, the back buffer set up and painted for it, the view's
// hot spot and scroll, the sprites born. Ends with surface 1 active.
void InitSettlementView(int layout, int x, int y);
// Opens the combat view on territory t at world tile (x, y): the combat sprite phase, a 600 by
// 400 view at (22, 24), the ground painted, every sprite cleared, the battle's sprites born and
// stepped once. The battle is not used here.
void InitCombatView(int x, int y, tagTer* t, BATTLE* battle);
// The territory is shown live (the local seat's sight is 4, or the scenario editor runs); else
// the remembered copies kept in its tiles are shown.
bool SettlementViewIsLive(const tagTer* t);

// --- sprites -----------------------------------------------------------------------------------

// Rebuilds every sprite of the view: buildings' animations, colonists, vehicles.
void BirthSettlementSprites();
// The colonists of building b, the group's front colonist at (sx, sy) with the given priority
// and the next lower ones behind; up to `sad` idle colonists fill the free places after the
// workers. Returns how many idle colonists it showed.
int BirthLaborSprites(tagBuilding* b, int priority, int sx, int sy, int sad);
// A point on a sea-platform site moved onto the platform's deck: where = the platform's anchor
// tile minus the site's tile. Other values move nothing.
void OffsetPlatformObjects(int* x, int* y, int where);

// --- drawing -----------------------------------------------------------------------------------

// Draws one frame of the view into the active surface (the caller has activated the play surface
// and pushed its port).
void DrawSettlement();
// One animation tick of the settlement or combat view: vehicles move, every sprite steps once
// (whatever frames says), the frame is drawn and its changed area shown.
void UpdateSettlementAnims(int frames);
// Flat plates on or off: in the settlement view with a rebirth and a redraw, in the combat view
// with a redraw; elsewhere nothing.
void ToggleFlatBuildings();
// Rebirths the sprites and draws a frame on surface 1.
void RedrawSettlementRoads();

// Helpers of the frame; (sx, sy) is the top-left of a tile's 100 by 50 box on the play surface.
void DrawSTileRoads(int sx, int sy, int roads);
void DrawSTileTerrain(int sx, int sy, int type, int roads, int order);
void DrawSTileBonus(int sx, int sy, int bonus);
void DrawSTileBuilding(int sx, int sy, const objcel* cel, int bldgType, const tagBuilding* b);
// The frame building b shows now, or null when it has none to show.
const objcel* GetBldgObjcel(const tagBuilding* b);
void DrawEnergyShortage(int sx, int sy, const tagBuilding* b);
// The building of a tile as remembered, or as it stood when the battle began.
void DrawOrigBldg(const S_TILE* sTile, int sx, int sy, int terNum, int tileNum);
void DrawCombatBldg(const S_TILE* sTile, int sx, int sy, int terNum, int tileNum);
// The territory's name and, where it may be shown, its population.
void DrawSettlementStats(const tagTer* t);

