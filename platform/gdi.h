// A small GDI: device contexts for windows, the screen and memory, DIB sections and
// screen-compatible bitmaps, logical palettes and their realisation, and BitBlt between them
// across depths (8 to 8 through the source's colour table and the realised palette, 8 to 16,
// 16 to 16 between 5-5-5 and 5-6-5, and back to 8 by nearest colour).
//
// A window's device context draws into the framebuffer inside the window's rectangle. BitBlt
// onto it takes the framebuffer lock and reads no drawing state of the game, so any thread may
// copy to a window (film players do); every other call belongs to the main thread.
#pragma once
#include <cstdint>

#include "platform/messages.h"
#include "platform/win_types.h"

namespace plat {

struct DeviceContext;
using HDC = DeviceContext*;
struct GdiObject;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HPALETTE = GdiObject*;
using HPEN = GdiObject*;
using HBRUSH = GdiObject*;
using HFONT = GdiObject*;
using HRGN = GdiObject*;

// Colours: 0x00BBGGRR. The top byte says how a palettised device reads them: 0 the nearest of
// the 20 static colours, 1 an index into the DC's logical palette, 2 the nearest colour of that
// palette. Deeper devices take the red, green and blue as they are.
using COLORREF = uint32_t;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr COLORREF PALETTERGB(uint8_t r, uint8_t g, uint8_t b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF PALETTEINDEX(uint16_t i) { return 0x01000000u | i; }
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct SIZE {
  int32_t cx;
  int32_t cy;
};

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t DIB_PAL_COLORS = 1;

// Raster operations.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Pen styles (solid, null and inside-frame are offered).
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Brush styles (solid, null and pattern are offered).
constexpr uint32_t BS_SOLID = 0;
constexpr uint32_t BS_NULL = 1;
constexpr uint32_t BS_HOLLOW = BS_NULL;
constexpr uint32_t BS_HATCHED = 2;
constexpr uint32_t BS_PATTERN = 3;

struct LOGBRUSH {
  uint32_t lbStyle;
  COLORREF lbColor;
  uintptr_t lbHatch;  // BS_PATTERN: the HBITMAP
};

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stretch modes (every mode copies the nearest source pixel).
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// CreateDIBitmap.
constexpr uint32_t CBM_INIT = 4;

// Region results.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// DrawTextA formats.
constexpr uint32_t DT_TOP = 0x0000;
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_EXPANDTABS = 0x0040;
constexpr uint32_t DT_TABSTOP = 0x0080;
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_EXTERNALLEADING = 0x0200;
constexpr uint32_t DT_CALCRECT = 0x0400;
constexpr uint32_t DT_NOPREFIX = 0x0800;

struct TEXTMETRICA {
  int32_t tmHeight;
  int32_t tmAscent;
  int32_t tmDescent;
  int32_t tmInternalLeading;
  int32_t tmExternalLeading;
  int32_t tmAveCharWidth;
  int32_t tmMaxCharWidth;
  int32_t tmWeight;
  int32_t tmOverhang;
  int32_t tmDigitizedAspectX;
  int32_t tmDigitizedAspectY;
  uint8_t tmFirstChar;
  uint8_t tmLastChar;
  uint8_t tmDefaultChar;
  uint8_t tmBreakChar;
  uint8_t tmItalic;
  uint8_t tmUnderlined;
  uint8_t tmStruckOut;
  uint8_t tmPitchAndFamily;
  uint8_t tmCharSet;
};

// GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int RC_PALETTE = 0x0100;

constexpr uint32_t SYSPAL_STATIC = 1;
constexpr uint32_t SYSPAL_NOSTATIC = 2;
constexpr uint32_t GDI_ERROR = 0xFFFFFFFFu;

struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};

struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // negative: top-down rows
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};

// The colour table follows the header: callers allocate room for 256 entries (or, with
// BI_BITFIELDS, three 32-bit masks in their place).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct LOGPALETTE {
  uint16_t palVersion;  // 0x300
  uint16_t palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow
};

// Device contexts.
HDC GetDC(HWND hwnd);  // 0: the whole screen
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
bool DeleteObject(HGDIOBJ object);
int GetDeviceCaps(HDC dc, int index);

// Bitmaps. A DIB section's pixels stay where `bits` points for its life.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, uint32_t usage, void** bits,
                         void* section, uint32_t offset);
// A bitmap in the screen's format (its pixels belong to GDI).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The colour table of the 8-bit DIB section selected into a memory DC.
uint32_t SetDIBColorTable(HDC dc, uint32_t start, uint32_t count, const RGBQUAD* colors);
uint32_t GetDIBColorTable(HDC dc, uint32_t start, uint32_t count, RGBQUAD* colors);
// With bits null: fills the header (bit count 0 asks for the format; with BI_BITFIELDS at 16
// or 32 bits the three masks follow the header). With bits: copies `lines` rows from `start`
// (counted from the bottom for a bottom-up header) converted to the header's format, never
// more rows than the bitmap and the header both hold; 8-bit rows also fill the colour table
// (an 8-bit bitmap's own, so its indices come back unchanged). Returns the rows copied (with
// bits null, non-zero on success), 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, void* bits,
              BITMAPINFO* info, uint32_t usage);

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* palette);
uint32_t GetPaletteEntries(HPALETTE palette, uint32_t start, uint32_t count,
                           PALETTEENTRY* entries);  // entries null: the entry count
uint32_t SetPaletteEntries(HPALETTE palette, uint32_t start, uint32_t count,
                           const PALETTEENTRY* entries);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
// Realising the selected palette of a window or screen DC in the 8-bit mode loads it into the
// hardware palette (recolouring the whole screen): all 256 entries, or entries 10 to 245 while
// the system keeps its 20 static colours. Returns the entries that changed.
uint32_t RealizePalette(HDC dc);
uint32_t SetSystemPaletteUse(HDC dc, uint32_t use);
uint32_t GetSystemPaletteUse(HDC dc);
uint32_t GetSystemPaletteEntries(HDC dc, uint32_t start, uint32_t count, PALETTEENTRY* entries);

// Copies a w by h block; SRCCOPY, BLACKNESS, WHITENESS and the pattern operations of PatBlt
// are offered. The copy is clipped to both sides and to the destination's clip.
bool BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop);

// Every drawing call below works in the DC's coordinates (a window DC's (0, 0) is the window's
// top-left), stays inside the DC's surface and honours its clip rectangle. Colours of pens,
// brushes and text are matched to the device when drawn (see COLORREF above).

// Pens, brushes and stock objects. A pattern brush keeps its own copy of the bitmap (which may
// be deleted afterwards); it is tiled from the DC's (0, 0). Objects still selected into a DC
// cannot be deleted; deleting a stock object does nothing and succeeds.
HPEN CreatePen(int style, int width, COLORREF color);  // PS_SOLID, PS_NULL, PS_INSIDEFRAME
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);  // BS_SOLID, BS_NULL, BS_PATTERN
HGDIOBJ GetStockObject(int index);
// A new DC has the black pen, the white brush, the system font, black text on an opaque white
// background and no clip.

// Text colour and background.
COLORREF SetTextColor(HDC dc, COLORREF color);  // returns the previous one, CLR_INVALID on error
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // TRANSPARENT or OPAQUE; returns the previous one, 0 on error
int GetBkMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// Lines with the selected pen; LineTo leaves its end point undrawn and moves the current
// position there.
bool MoveToEx(HDC dc, int x, int y, POINT* previous);
bool LineTo(HDC dc, int x, int y);
// Outline with the pen on the rectangle's edge pixels (right and bottom exclusive), the inside
// filled with the brush. With the null pen the filled area is one pixel narrower and shorter.
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
// Fills [left, right) by [top, bottom) with the brush; no pen. Returns 1, 0 on error.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// PATCOPY (the selected brush), PATINVERT (destination xor brush), DSTINVERT, BLACKNESS and
// WHITENESS over a w by h block; negative sizes extend left or up from (x, y).
bool PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop);
// Scales (sx, sy, sw, sh) of the source onto (x, y, w, h) by nearest pixel (SRCCOPY; BLACKNESS
// and WHITENESS ignore the source). A negative width or height on one side only mirrors.
bool StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                uint32_t rop);
// One pixel: the colour it shows (CLR_INVALID outside the DC or its clip), or set to the
// device's match of a colour (returning that match).
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
bool GdiFlush();

// A bitmap in the format of the DC's device (the screen's: at 8 bits its pixels are hardware
// palette indices), of the header's width and height; with CBM_INIT its pixels are converted
// from `bits` as `info` describes them (1, 4, 8, 16, 24 or 32 bits; DIB_PAL_COLORS reads the
// colour table as indices into the DC's palette). Sizes of 0, negative or too large are refused.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, uint32_t init, const void* bits,
                       const BITMAPINFO* info, uint32_t usage);

// Text in the selected stock font (fonts are the stock ones: the system font and a smaller
// variable-pitch one). DrawTextA returns the height of the text (with DT_VCENTER or DT_BOTTOM
// the offset of its bottom from rect's top), 0 on error; DT_CALCRECT only measures, setting
// rect's right and bottom. `count` -1: up to the terminating zero. '&' underlines the next
// character unless DT_NOPREFIX ("&&" shows one '&'). A word longer than the width stays whole.
int DrawTextA(HDC dc, const char* text, int count, RECT* rect, uint32_t format);
// Draws with the text's top-left at (x, y).
bool TextOutA(HDC dc, int x, int y, const char* text, int count);
bool GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);
bool GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// Clipping: one rectangle per DC, in the DC's coordinates. The calls return NULLREGION,
// SIMPLEREGION or ERROR.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int SelectClipRgn(HDC dc, HRGN region);  // region null: no clip
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// The clip cut to the DC's surface (a window's own rectangle, a bitmap's size).
int GetClipBox(HDC dc, RECT* rect);

// The screen position of the DC's (0, 0): a window DC's window's top-left, else (0, 0).
bool GetDCOrgEx(HDC dc, POINT* origin);
// The entry of the palette nearest to the colour's red, green and blue (the first of equals);
// CLR_INVALID for a bad palette.
uint32_t GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
// The colour the DC's device shows for a colour.
COLORREF GetNearestColor(HDC dc, COLORREF color);

// Row bytes of a DIB: rows are padded to 4 bytes.
inline int DibRowBytes(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

}  // namespace plat
