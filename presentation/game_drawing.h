// The game's own drawing layer over the library's ports and blitters: the application palette
// (the game palette with the system's static colours kept in place), the numbered drawing
// surfaces 1 to 9 with one active surface and its clip, and the clipped primitives every view
// and screen draws with. Coordinates are pixels of the active surface; rectangles are
// half-open. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/world/planet_palettes.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "platform/gdi.h"

// --- palettes ---------------------------------------------------------------------------------
//
// An 8-bit colour index is a ramp (bits 3 to 7) and a shade (bits 0 to 2, 0 darkest). Entries 0
// to 9 and 246 to 255 are the system's static colours: 0 black, 255 white.

inline constexpr int kStaticColoursLow = 10;    // entries 0..9
inline constexpr int kStaticColoursHighFirst = 246;  // entries 246..255
inline constexpr int kShadeBits = 0x07;
inline constexpr int kRampBits = 0xF8;

// The static colours as the system keeps them: the ten first entries, then the ten last.
extern const std::array<plat::PALETTEENTRY, 20> kSystemStaticColours;

// The game palette before any planet is coloured: every ramp of the play screens with the static
// colours at both ends. Start-up copies entries 10 to 245 into pfinalPal (blue, green, red order).
extern const std::array<PLANET_RGBQUAD, 256> planetsPal;

// A LOGPALETTE with room for all 256 entries.
struct LogPalette256 {
  uint16_t palVersion;
  uint16_t palNumEntries;
  plat::PALETTEENTRY palPalEntry[256];
};

extern LogPalette256 logicalPalette;
extern plat::PALETTEENTRY SysPal[20];
extern plat::HPALETTE hPalApp;
extern plat::HPALETTE hPalOld;
// The main window's device context, taken once by SetMainPalette.
extern plat::HDC mainWndHDC;
// The sprite palette: pfinalPal as a library palette record, for 8-bit art on deeper ports.
extern KVPalette* gpKestraneSpritePalette;

void ClearSystemPalette();
void GetSysColors();
void MatchPalettes();
void SetMainPalette();
// Selects and realises hPalApp in dc (and puts the previous palette back); 0 without either.
int ReloadCurrentPalette(plat::HDC dc);
// SetMainPalette, then ReloadCurrentPalette(dc).
int LoadPalette(plat::HDC dc);
int FixupKSPalette();
// The sprite palette as pixel words of the 16-bit port's format (collapsed on first use);
// null when there is no sprite palette.
const KVRGB16* SpritePaletteWords(const Offport* port);
// Makes a new pfinalPal visible: the application palette, a repaint of the main window and the
// sprite and text palettes. LoadPalette's result.
int SetRGBPalette();
void DebugDrawPalette(int x, int y);

// --- surfaces ---------------------------------------------------------------------------------

inline constexpr int kSurfaceSlots = 10;  // slot 0 is never handed out
inline constexpr int kYTableRows = 1024;  // so a surface has at most 1023 rows
inline constexpr int kHighestYColumns = 1280;
inline constexpr int kPlaySurface = 1;

struct SURFACE {
  uint8_t* pixels;
  int32_t* yTable;
  int32_t nextLine;
  int32_t w;
  int32_t h;
  int32_t isCustom;  // the caller owns the port
  Offport* pOffport;  // null: slot free
};

extern SURFACE dib[kSurfaceSlots];
extern int32_t yTables[kSurfaceSlots][kYTableRows];

extern int32_t activeSurface;
extern uint8_t* surfacePtr;
extern int32_t* yTable;
extern int32_t nextLine;
extern int32_t surfaceWidth;
extern int32_t surfaceHeight;
extern RECT clipArea;
extern int32_t fastClpX1;
extern int32_t fastClpY1;
extern int32_t fastClpX2;
extern int32_t fastClpY2;
extern int32_t highestY[kHighestYColumns];
// The 640 by 480 play port that the play and intro windows show (slot 1).
extern Offport* gpPlayOffport;
// The pixel bits of the bitmap LoadDIB made last (inside the program's resources).
extern const uint8_t* DIBits;

// Orientation 65535 builds a top-down table (returns rowStep); anything smaller bottom-up
// (returns -rowStep). Entries above height are 0.
int32_t CreateYTable(int32_t* table, int32_t rowStep, int32_t height, int32_t orientation);
// Builds slot n over port (null: a new port of w rounded up to 4 by h; a given port keeps its own
// size). 0 when the port cannot be made or locked, or its height does not fit the line table;
// the slot is then free.
int BuildWinGSurface(int n, int w, int h, Offport* port);
// Points slot n at the (locked) port: its pixels, size and a top-down line table; isCustom when
// the caller owns the port. Nothing is locked or checked.
void FillSurfaceSlot(int n, Offport* port, int32_t isCustom);
void DestroyWinGSurface(int n);
// The lowest free slot 1..9, or -1.
int GetFreeSurface();
void SetActiveSurface(int n);
void SetClipRect(int x, int y, int w, int h);

// --- primitives -------------------------------------------------------------------------------
// Colours are palette indices: written as they are on 8-bit ports, mapped through the sprite
// palette on deeper ones.

// Unclipped runs into the library's current port (the library's draw clip still applies).
void HLine(int x, int y, int w, int colour);
void VLine(int x, int y, int h, int colour);
void ClipHLine(int x, int y, int w, int colour);
void ClipVLine(int x, int y, int h, int colour);
// Colour -1 darkens the run instead of painting it.
void ClipHighlightHLine(int x, int y, int w, int colour);
void ClipHighlightVLine(int x, int y, int h, int colour);
// Style 0 a plain frame, 2 a bevel (raised for colour 0, sunken otherwise). Edges the clip cut
// off are not drawn.
void ClipHollowRect(int x, int y, int w, int h, int colour, int style);
// Mode 1 fills; mode 0 lightens by colour (>= 0) or darkens by -colour (deeper ports only).
// 0 when nothing of the rectangle is inside the clip.
int ClipRect(int x, int y, int w, int h, int colour, int mode);
void ClipLine(int x1, int y1, int x2, int y2, int colour);
// A line that darkens what lies under it.
void ClipBorderLine(int x1, int y1, int x2, int y2, int colour);
void DrawRoundBorder(int x, int y, int w, int h, int inside);
// 8-bit pixels, rowBytes apart, to (x, y); solid 0 leaves index 255 out. 1 when drawn.
int ClipBlit(const uint8_t* pixels, int x, int y, int w, int h, int rowBytes, int solid);
// Copies (x, y, x + w, y + h) of the active surface to (0, 0) of destPort; 0 for a negative size.
int ClipGetBlock(Offport* destPort, int x, int y, int w, int h);
void WinGPatternFill(const uint8_t* pattern, const RECT* rect, int pw, int ph);
// One vertical run ending at row y below the occlusion line highestY (relief renderers).
void DrawColumnRun8(int x, int y, int height, int colour);
void DrawColumnRun16(int x, int y, int height, int colour);
// Lowers the shade of each pixel of the line by 4 (not below 0) on an 8-bit surface.
void ShadeClipLine(int x1, int y1, int x2, int y2, int colour, int clipLeft, int clipTop, int clipRight,
                   int clipBottom);
