// Shared between the GDI's own files (gdi.cpp, gdi_drawing.cpp, gdi_text.cpp): the object and
// device-context records, the pixel surfaces they draw on and the conversions between formats.
// Not for code outside platform/.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi.h"

namespace plat {

struct StockFont;

struct GdiObject {
  enum class Kind { Bitmap, Palette, Pen, Brush, Font, Region } kind;
  bool stock = false;  // a stock object: never freed
  // Bitmaps.
  int width = 0;
  int height = 0;
  int bitCount = 0;
  bool topDown = true;
  bool is565 = false;         // 16-bit layout
  bool deviceBitmap = false;  // screen-compatible: 8-bit pixels are hardware palette indices
  int pitch = 0;
  std::unique_ptr<uint8_t[]> pixels;
  std::array<RGBQUAD, 256> colors{};
  int selectedIn = 0;
  // Palettes.
  std::vector<PALETTEENTRY> entries;
  // Pens and brushes: the style (PS_* or BS_*), width and colour; a pattern brush keeps its own
  // bitmap (a copy).
  int style = 0;
  int penWidth = 1;
  COLORREF color = 0;
  GdiObject* pattern = nullptr;
  // Fonts.
  const StockFont* font = nullptr;
  // Regions: one rectangle.
  RECT rect{0, 0, 0, 0};

  uint8_t* Row(int y) {
    return pixels.get() + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * pitch;
  }
};

struct DeviceContext {
  enum class Kind { Screen, Window, Memory } kind;
  HWND hwnd = 0;
  GdiObject* bitmap = nullptr;
  GdiObject* palette = nullptr;
  GdiObject* pen = nullptr;    // null: the black stock pen
  GdiObject* brush = nullptr;  // null: the white stock brush
  GdiObject* font = nullptr;   // null: the system font
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  POINT position{0, 0};
  bool hasClip = false;
  RECT clip{0, 0, 0, 0};  // in the DC's coordinates
};

namespace gdi {

bool ValidDC(HDC dc);
bool ValidObject(HGDIOBJ o);
GdiObject* NewObject(GdiObject::Kind kind);
bool IsScreenDC(HDC dc);
// The stock objects (made on first use).
GdiObject* Stock(int index);
GdiObject* PenOf(HDC dc);
GdiObject* BrushOf(HDC dc);
GdiObject* FontOf(HDC dc);

// A pixel surface that the calls read or write: a bitmap, or the framebuffer.
struct Surface {
  uint8_t* base = nullptr;  // pixel (0, 0) of the area
  int pitch = 0;            // negative for bottom-up bitmaps
  int width = 0;
  int height = 0;
  int bitCount = 0;
  bool is565 = false;
  const RGBQUAD* colors = nullptr;  // 8-bit colour table; null: the hardware palette
  bool screen = false;

  uint8_t* RowAt(int y) const { return base + static_cast<ptrdiff_t>(y) * pitch; }
};

bool SurfaceOf(HDC dc, Surface* s);
Surface SurfaceOfBitmap(GdiObject* b);
// The part of the surface the DC may touch (a window's rectangle cut to the screen, a
// bitmap's size), and the DC's (0, 0) in the surface.
POINT AreaOf(HDC dc, const Surface& s, RECT* area);
// The area cut to the DC's clip rectangle (which is in the DC's coordinates).
RECT DcClip(HDC dc, const RECT& area, POINT org);

uint32_t ReadRGB(const Surface& s, const uint8_t* row, int x, const PALETTEENTRY* hw);
uint8_t Nearest(uint32_t rgb, const std::array<uint32_t, 256>& table);
std::array<uint32_t, 256> TableOf(const Surface& s, const PALETTEENTRY* hw);
void WriteRGB(const Surface& s, uint8_t* row, int x, uint32_t rgb,
              const std::array<uint32_t, 256>& destTable);
uint16_t To16(uint32_t rgb, bool is565);
// Copies w by h pixels between surfaces of any of the offered formats.
void CopyPixels(const Surface& d, int dx, int dy, const Surface& s, int sx, int sy, int w, int h);
GdiObject* MakeBitmap(int width, int height, int bitCount, bool topDown, bool is565);

// A raw pixel value of the surface's format.
uint32_t GetRaw(const Surface& s, int x, int y);
void PutRaw(const Surface& s, int x, int y, uint32_t value);

// Where one drawing call may write: the DC's surface, the area cut to its clip (surface
// coordinates) and the DC's origin. Holds the window and framebuffer locks while it lives when
// the DC draws on the screen, and marks the screen changed when it goes.
class DrawTarget {
 public:
  explicit DrawTarget(HDC dc);
  ~DrawTarget();
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;

  bool ok = false;
  HDC dc;
  Surface s;
  RECT clip{0, 0, 0, 0};
  POINT org{0, 0};
  std::array<PALETTEENTRY, 256> hw{};
  std::array<uint32_t, 256> table{};  // the 8-bit colours the surface shows

  // The raw pixel value the device shows for a colour.
  uint32_t Resolve(COLORREF color) const;
  // The colour a raw value shows, as 0x00RRGGBB.
  uint32_t ShownRGB(uint32_t raw) const;
  // Fills [l, r) by [t, b) (surface coordinates, cut to the clip here) with a brush.
  void FillWithBrush(RECT r, GdiObject* brush, uint32_t rop);
  void FillSolid(RECT r, uint32_t raw);

 private:
  std::unique_lock<std::recursive_mutex> windows_;
  std::unique_lock<std::recursive_mutex> framebuffer_;
};

RECT Intersect(const RECT& a, const RECT& b);
inline bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace gdi
}  // namespace plat
