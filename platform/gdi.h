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

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t DIB_PAL_COLORS = 1;

constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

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

// Copies a w by h block; only SRCCOPY, BLACKNESS and WHITENESS are offered. The copy is
// clipped to both sides.
bool BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop);

// Row bytes of a DIB: rows are padded to 4 bytes.
inline int DibRowBytes(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

}  // namespace plat
