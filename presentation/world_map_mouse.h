// The world map's mouse (also under the army screen, which shows the map above it): a click picks
// a territory and the marker under the point, a drag carries a unit stack, colonists or a
// material figure, and the drop gives the order: units move through StageTo, colonists through
// SendMovePopulation, materials through SendTransferMaterials or the trade screen.
//
// Markers of a territory are found from its base tile (the milBaseTile entry of its tile list):
// the clicked tile's offset (dx, dy) from it, 0 <= dx < 4 and 0 <= dy < 3, is the spot
// dx + 4 * dy (0..11); the point's height inside the tile splits a spot into an upper half (0..15)
// and a lower one.
#pragma once
#include <cstdint>

struct tagArmy;
struct tagTer;

// What FindWorldSprite answers besides a territory number (spot 10) and -1 (nothing).
inline constexpr int kSpriteResourceBase = 0xF000;  // + spot 0..9: a material figure
inline constexpr int kSpriteOwnStack = 1000;        // + stack kind 0..4: an own stack
inline constexpr int kSpriteLoadedTransports = 1005;  // stack kind 1 at sea, a transport loaded
inline constexpr int kSpriteForeignRace = 9000;     // + n: the n-th race with foreign units here
inline constexpr int kSpotColonists = 10;

// --- drag state (each set when its drag starts) ---------------------------------------------------
extern int32_t movePopSource;      // territory whose colonists are dragged, 0 for none
extern int32_t resourceDrag;       // the material dragged
extern int32_t resourceSourceTer;  // and its territory
extern int32_t armyStackDrag;      // the stack kind dragged
extern int32_t armySourceTer;      // and its territory
// The unit single-unit orders act on (the army screen sets it), the spot clicked last and the
// unit index within it.
extern tagArmy* selectedArmy;
extern int32_t stackSpotSelected;
extern int32_t stackIndexSelected;

// The marker at the point (mx, my: relative to hot spot 0) on tile (x, y): a material figure
// (kSpriteResourceBase + spot) while the map shows materials, the territory number on spot 10, an
// own stack (1000..1005) or foreign units (9000 + n), else -1. A figure or the colonists of
// another seat's territory count only with allowEnemy. A new spot, or one of another territory,
// starts stackIndexSelected from 0.
int FindWorldSprite(int x, int y, int mx, int my, int allowEnemy);
// The territory under a play-window point: the map tile on hot spot 0 (flat or relief), the
// satellite tile on hot spot 1, the shown territory on the army screen's rows (13..15); 0 anywhere
// else and for a tile off the planet or of no territory.
int GetTerr(int x, int y);

// The mouse on hot spot 0 of the world map and the army screen: (x, y) in the play window, (rx, ry)
// relative to the hot spot.
void MouseDownOnWorldMap(int x, int y, int rx, int ry, int keys);
void RightMouseDownOnWorldMap(int x, int y, int rx, int ry);
void MouseDblClkOnWorldMap(int rx, int ry);

// Drop routines of the drags started above (play-window points).
void DropWorldMapArmy(int x, int y);
// Colonists of movePopSource onto a territory of hot spot 0 or 1; the buildings screen and the
// colony assistant drop theirs here too.
void DropPopulation(int x, int y);
void DropResource(int x, int y);

// Orders every unit of the dragged stack (armyStackDrag of armySourceTer) to territory ter.
void DropArmyStack(int ter);
// Orders selectedArmy (isAlt 0), or every unit of its kind and owner in its list (isAlt 1), to
// territory dst. The army screen calls it once for each of its selected units.
void DropArmy(int dst, int isAlt);
// The next viewable unit of selectedArmy's kind in the active territory, wrapping to the first.
void SelectNextArmy();
