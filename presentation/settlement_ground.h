// The settlement ground: the off-screen back buffer the settlement and combat views paint their
// ground into once when they open, the projection between the 6 by 6 settlement grid and buffer
// (or screen) pixels, and the relief renderer that turns the planet picture's colour and height
// bytes under the territory into lit, sloping, dithered isometric ground.
//
// Tile (p, q) of the grid (tile index q * 6 + p) is a diamond of 100 by 50 pixels; p runs down
// to the right on screen, q down to the left. Each settlement tile covers 5 by 5 pixels of the
// planet picture and each of those pixels becomes an isometric cell of 20 by 10 buffer pixels,
// lifted by its height. Main thread only.
#pragma once

#include <cstdint>

struct tagTer;
struct Offport;

// --- sizes --------------------------------------------------------------------------------------
inline constexpr int kSettlementSide = 6;                 // tiles along each axis of the grid
inline constexpr int kSettlementTiles = kSettlementSide * kSettlementSide;
inline constexpr int kSettlementTileW = 100;              // a tile's diamond box
inline constexpr int kSettlementTileH = 50;
inline constexpr int kSetYTableRows = 1280;               // the buffer has at most this many rows
inline constexpr int kBackBufMaxH = 1280;
inline constexpr int kGroundRands = 192;                  // entries of `rands`
inline constexpr int kGroundCell = 10;                    // a cell is 10 by 10 heights and colours
inline constexpr int kOutlineColour = 11;                 // the tile outlines' palette index

// Terrain bytes of a settlement tile that the outlines look at (low byte of groundType).
inline constexpr int kGroundWorthless = 5;
inline constexpr int kGroundWet = 6;
inline constexpr int kGroundWaterByte = 255;

// --- the back buffer and the view's layout ------------------------------------------------------
extern Offport* gpBackBufOffport;   // allocated by AllocBackBuf, freed by FreeBackBuf
extern int32_t maxBackBufW;         // the allocated size
extern int32_t maxBackBufH;
extern int32_t backBufW;            // the part the current view uses
extern int32_t backBufH;
// Byte offset of each buffer row (row times the port's row step) below backBufH; 0 beyond.
extern int32_t setYTable[kSetYTableRows];
// Buffer position of tile (0, 0)'s top vertex: backBufW / 2 and backBufH / 2 - 150.
extern int32_t setCX;
extern int32_t setCY;
// The world tile of the shown territory's settlement tile.
extern int32_t setWorldX;
extern int32_t setWorldY;
// The view's scroll offset in buffer pixels.
extern int32_t setScrollLeft;
extern int32_t setScrollTop;
// Random values 0..127 from the machine-local generator, refilled for every relief pass, and the
// next one to use.
extern int32_t rands[kGroundRands];
extern int32_t whichRand;
// The first palette index of the ramp that colours each base terrain in the flat fill.
extern const uint8_t terrainColor[6];  // by base terrain, sea to wasteland

// --- projection ---------------------------------------------------------------------------------
// Top-left of tile (p, q)'s 100 by 50 box in buffer pixels. The diamond's vertices are then
// left (x, y + 25), top (x + 50, y), right (x + 100, y + 25) and bottom (x + 50, y + 50).
void GetBufCoord(int p, int q, int* x, int* y);
// The same point on the play surface: minus the scroll, plus the map hot spot's top-left.
void GetSettlementScreenCoord(int p, int q, int* sx, int* sy);
// The tile under a point given relative to (setCX, setCY). The answer may lie outside 0..5.
void GetBufTile(int x, int y, int* p, int* q);
// The tile under a point of the map hot spot (relative to its top-left).
void GetSettlementTile(int sx, int sy, int* p, int* q);

// --- the back buffer ----------------------------------------------------------------------------
// Allocates the buffer at the screen's width by its height (at most 1280 rows) and the default
// depth, falling back to 640 by 480; 1 when a buffer exists, else 0. A second call keeps the
// buffer it has. Without a main window (a headless run) no view opens: 1 without a buffer.
int AllocBackBuf();
// Frees the buffer (at game exit); the sizes go back to 0.
void FreeBackBuf();
// Lays out the buffer for the settlement at world tile (worldX, worldY) shown w by h pixels (cut
// to the allocated size): the line table, setCX/setCY and the world position.
void SetupBackBuf(int worldX, int worldY, int w, int h);
// Makes the buffer the target of the surface primitives (surfacePtr, yTable, the clips) without
// taking a numbered surface slot: activeSurface becomes 0, so the primitives that draw through a
// slot's port (ClipLine, ClipRect, ClipBlit) draw nothing meanwhile; the column runs, the outlines
// here and direct pixel writes go into the buffer. Nothing without a buffer.
void FakeSettlementSurface();

// --- the permanent layer ------------------------------------------------------------------------
// Paints territory t's ground into the buffer and outlines its tiles in index 11: every tile
// that is not water and not bare worthless ground, or, on wasteland, only the border around the
// worthless tiles. Nothing without a territory or a buffer.
void DrawSettlementPermanent(tagTer* t);
// The four edges of the diamond whose box starts at (sx, sy) on the current surface (the back
// buffer after FakeSettlementSurface, or the active numbered surface), clipped.
void DrawSTileHighlight(int sx, int sy, int colour);
// Outlines in buffer coordinates: tiles that are not worthless, wet or water whole in index 11;
// of a worthless tile in `colour` the edges on the grid's border or facing a tile that is not
// worthless.
void DrawHighlightAround(tagTer* t, int colour);
// Paints the ground of the whole buffer at the options' detail for activeSettlement: 0 a flat
// fill in the base terrain's colour; 1 flat cells at their heights; 2 sloping cells; 3 and up
// sloping cells with their neighbours' colours dithered into the edges.
void DrawSettlementBackground();
// The same for territory t (its base terrain colours the flat fill).
void DrawSettlementBackgroundOf(const tagTer* t);

// --- relief helpers -----------------------------------------------------------------------------
// Sets every entry of the column-run occlusion line (highestY) to value.
void ClearHighestY(int value);
// Refills rands from LocalRand and starts at entry 0.
void SetRands();
// The 7 by 7 block of planet pixels from (mx, my) (a settlement tile's 5 by 5 and a border of
// one): colours, and heights times 8. Pixels outside the picture read 0 in both.
void ReadGroundBlock(int mx, int my, uint8_t colours[7][7], int heights[7][7]);
// The 10 by 10 heights of the cell of block pixel (bx, by) (1..5 each) at a detail: its height,
// and from detail 2 the slopes its higher side neighbours raise into its edges.
void GroundCellHeights(const int heights[7][7], int bx, int by, int detail,
                       int out[kGroundCell][kGroundCell]);
// The 10 by 10 colours of that cell: its colour, and from detail 3 its side neighbours' colours
// dithered into the edges (drawing from rands).
void GroundCellColours(const uint8_t colours[7][7], int bx, int by, int detail,
                       uint8_t out[kGroundCell][kGroundCell]);
// Draws a cell of s by s heights and colours as an isometric patch of column runs whose top
// vertex is near (ox, oy), back rows last, on the current surface (colours are palette indices;
// mapped through the sprite palette on a 16-bit surface).
void _Draw3DPixel(int ox, int oy, int s, const int* heights, const uint8_t* colours);

// --- filters the system provides (no caller uses them) ------------------------------------------
// Softens the shades of the current surface's interior pixels, keeping each pixel's ramp.
void SmearLight();
// Evens out stray pixels of the ramps 64, 16 and 32 in the current surface's interior.
void Sharpen();
