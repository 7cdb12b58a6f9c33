// Map navigation: the scroll positions of the three map views and their limits, the active
// territory (marked by flags bit 0x1; bit 0x2 marks the territories highlighted during a drag),
// stepping through the local seat's territories, and the switch between the world map and the
// settlement view.
//
// CenterOnPos, ToggleSettlementView and UnFlagAllTerritories are declared in
// presentation/presentation_services.h, where the engine finds them.
#pragma once
#include <cstdint>

#include "presentation/presentation_services.h"
// The settlement view's scroll position (setScrollLeft, setScrollTop) and the size of the back
// buffer it scrolls over (backBufW, backBufH).
#include "presentation/settlement_ground.h"

// 1 while the view switches: the play window's tick does nothing meanwhile.
extern int32_t loadingSprites;

// Flat map: each value at least 0, then at most the world's size less the visible tiles.
void SetMapScroll(int left, int top);
// Relief map: each value held to its limits (the lower one first).
void Set3DMapScroll(int left, int top);
// Settlement view: each value at most the back buffer less the map area's width or height
// (without the scroll bars), then at least 0.
void SetSettlementScroll(int left, int top);
// Moves the world map (screens 0 and 34 only) by amount tiles: direction 0 left, 1 right, 2 up,
// 3 down, in the projection in use, and redraws the map and the satellite map. The new scroll
// value along the moved axis, 0 on other screens.
int ScrollMap(int direction, int amount);

// Makes territory t active (clearing the drag highlights and the old mark); in the scenario
// editor another seat's territory makes that seat the local one. A change, or force, redraws the
// map, the satellite map and the panel's figures.
void ActivateTerritory(int t, int force);
// Clears flags bit 0x2 on territories 0..numTerritories.
void UnhighlightAllTerritories();
// Tab and Shift+Tab: the next or previous territory of the local seat, wrapping.
void NextTerritory();
void PreviousTerritory();
// Opens the active territory's settlement when the local seat sees it well enough (or goes back
// from it), else says why not.
void TryToZoomIntoTerritory();

// Invalidates (without erasing) the play-window rectangle of a map tile, or of every tile of a
// territory.
void InvalidateWorldTile(int tx, int ty);
void InvalidateWorldTerritory(int t);

// The play window's scroll and navigation rows go to the functions above unless a test has put
// its own handler in a row.
