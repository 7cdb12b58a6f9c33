// The relief map: the world map drawn as a raised landscape. Each 32 by 32 pixel tile of the
// planet picture is turned into a 64 by 32 pixel diamond (east runs down and right, north up
// and right) and every pixel is lifted by its height byte. Tiles are painted from the front of
// the screen to the back as column runs under a per-column occlusion line, so a tall tile behind
// a nearer one shows only above it. The territory layers of the flat map are placed on top with
// this view's tile projection.
#pragma once
#include <cstdint>

#include "presentation/window_hooks.h"  // MapScrollState

struct tagTer;

// Scroll position in tile units and its limits; the drawn map area in pixels.
extern int32_t _3DScrollLeft;
extern int32_t _3DScrollTop;
extern int32_t _3DMinScrollX;
extern int32_t _3DMaxScrollX;
extern int32_t _3DMinScrollY;
extern int32_t _3DMaxScrollY;
extern int32_t _3DMapW;
extern int32_t _3DMapH;
// The border style _3DBorderStyle is the flat map's (presentation/world_view.h): 0 no borders on
// the relief, 1 darkening lines, 2 lines in index 0.

// Lays out the view over the active surface's width by 320 pixels: the map area centred there as
// hot spot 0, the scroll limits and the scroll bars' amounts (a page across is the area's width
// in tiles, a page down 10; to the end is the largest scroll).
void Init3DWorldView();
// What the scroll bars take from this view: its scroll amounts, first column and position (no
// room is kept for the bars).
MapScrollState ReliefScrollState();
// Screen point of tile (tx, ty): the bottom corner of its flat diamond in play-window pixels.
void Get3DWorldScreenCoord(int tx, int ty, int* sx, int* sy);
// The tile of the flat diamond under a point relative to hot spot 0; heights are not looked at,
// so a click on a raised mountain picks the ground tile under the point. The answer may lie off
// the planet.
void Get3DWorldTile(int px, int py, int* tx, int* ty);
// Draws the view into surface 1.
void Draw3DWorld();
// Steps the border style 0 -> 1 -> 2 -> 0 and redraws the map and the satellite map (world map
// screen only).
void Change3DBorder();

// One tile, its block of the planet picture given by the colour and height bytes of its top-left
// pixel (rows bitmapWidth apart). (x0, y0) is the diamond's left corner: it covers x0..x0 + 62
// and y0 - 15..y0 + 16 before the lift. Uses the active surface and the column-run clip.
void Draw3DTile(int x0, int y0, const uint8_t* colour, const uint8_t* height);
// The road piece of the road bits at the road level painted over the ground colours.
void Draw3DTileWithRoad(int x0, int y0, const uint8_t* colour, const uint8_t* height, int roads,
                        int level);
// Every colour amount shades brighter within its group of 8, at most to the group's brightest.
void Highlight3DTile(int x0, int y0, const uint8_t* colour, const uint8_t* height, int amount);
void Highlight3DTileWithRoad(int x0, int y0, const uint8_t* colour, const uint8_t* height,
                             int roads, int level, int amount);
// The colour a highlight of amount shows for index c.
int HighlightedColour(int c, int amount);
// A tile's bottom (bit 4) and right (bit 8) border edges along its lifted pixels, in the
// current border style.
void Draw3DBorder(int x0, int y0, int bits, const uint8_t* height);
// The town layer of a territory at its settlement tile's relief point.
void Draw3DWorldCity(tagTer* ter);
