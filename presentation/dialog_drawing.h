// Drawing inside the program's dialogs with GDI: the paper-pattern background, raised and sunken
// outlines, a progress bar, framed paper panels, game pictures in list items and controls (shown
// through a borrowed drawing surface), and the bitmaps made from the program's bitmap resources.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "presentation/game_drawing.h"

// The paper pattern (bitmap resource 2), 128 by 64, tiled over every dialog.
inline constexpr int kPaperWidth = 128;
inline constexpr int kPaperHeight = 64;
extern plat::HBITMAP dialogPaper;
// A memory DC compatible with the main window, for copies out of bitmaps.
extern plat::HDC compatHDC;
// A pattern brush made from bitmap resource 55.
extern plat::HBRUSH hGrayBrush;
// (The start-up makes and frees these three for the process.)

// One frame of a sprite type: its size, its pixels once loaded, and where its pixels lie in the
// sprite file (w times h bytes, rows of w, untranslated).
struct objcel {
  int16_t xOff;
  int16_t yOff;
  int16_t w;
  int16_t h;
  uint8_t* pixelData;  // null while not loaded
  int32_t offset;
};

inline constexpr const char* kSpriteFileName = "SPRITENW.DAT";
// The cell buffer of a list item's picture: callers keep cells within 50 by 50.
inline constexpr int kListCellBytes = 2500;

// A polyline through points with a one-pixel pen of the colour; the DC's pen is put back afterwards.
void GDILines(plat::HDC dc, plat::COLORREF colour, std::initializer_list<plat::POINT> points);
// A one-pixel outline just inside rect: dark grey left and top and white right and bottom when
// sunken, the reverse when raised.
void GDIOutlineDraw(plat::HDC dc, const RECT* rect, int sunken);
// Tiles the pattern over rect, aligned to the DC's origin; with pattern fills switched off
// ("-p"), light grey over rect and one more column and row.
void PatternFill(plat::HDC dc, plat::HBITMAP pattern, const RECT* rect, int pw, int ph);
// The static-control colour handler: the paper behind the control, transparent text; the null
// brush.
plat::HBRUSH FillStatic(plat::HDC dc, plat::HWND control, plat::HBITMAP pattern);
// The button colour handler: null (default colours) for controls 1 to 9, else transparent text
// and hGrayBrush.
plat::HBRUSH ColorButton(plat::HDC dc, plat::HWND control);
// The dialog erase handler: paper over the update rectangle and a sunken outline; 1.
int PatternErase(plat::HWND dialog);
// A progress bar of percent (cut to 0..100) in colour with the text centred on it.
void GDIStatusBar(plat::HDC dc, const RECT* rect, plat::COLORREF colour, int percent, const char* text);
// Owner-draws a list item: its background (state -1 leaves it), the frame centred in a cell of
// cellW by cellH at the item's top-left, and the caption right of the cell.
void ShowListBoxPic(const plat::DRAWITEMSTRUCT* dis, int state, objcel* cel, const char* caption, int cellW, int cellH,
                    uint32_t format);
// A picture at the top-left of a control, outlined sunken, the rest of the control papered.
void GDIShowPic(plat::HWND control, plat::HDC dc, objcel* cel);
void GDIButtonDraw(const plat::DRAWITEMSTRUCT* dis, const uint8_t* pixels, int w, int h);
void GDIBlit(plat::HDC dc, plat::HBITMAP bitmap, int x, int y, int w, int h);
void GDIStretch(plat::HDC dc, plat::HBITMAP bitmap, int dw, int dh, int sw, int sh);

// The framed paper panel control (CustomWnd, CustomPaint) is in presentation/balloon_help.h.

// --- bitmaps from resources -------------------------------------------------------------------

// The parts of a bitmap resource (a BITMAPINFOHEADER, its colour table, then the rows).
struct DIBResource {
  plat::BITMAPINFOHEADER header;
  const uint8_t* bits;  // inside the resource's bytes
  size_t bitsBytes;     // what the rows take
};
// Checks a bitmap resource: a header of at least 40 bytes inside the data, 1, 4 or 8 bits per
// pixel without compression, a positive size of at most 4096 by 4096, a colour table of
// biClrUsed entries (2^bits when 0; more is refused) and every row inside the data. 1 and the
// parts when it is sound, else 0.
int ParseDIBResource(const uint8_t* data, size_t size, DIBResource* out);
// A device bitmap of a bitmap resource's bytes in the colours of pfinalPal, made on dc; DIBits
// points at its rows. Null (DIBits unchanged) when the resource is not sound.
plat::HBITMAP LoadDIBFromBytes(plat::HDC dc, const uint8_t* data, size_t size);
// Where LoadDIB finds a program bitmap resource's bytes (false: none). The start-up installs
// it; without one LoadDIB reads the program's resources itself.
using ProgramBitmapFinder = bool (*)(int resourceId, const uint8_t** data, size_t* size);
void SetProgramBitmapFinder(ProgramBitmapFinder finder);
// The program's bitmap resource as a device bitmap for the window's DC; null when it is missing
// or not sound.
plat::HBITMAP LoadDIB(plat::HWND window, int resourceId);
