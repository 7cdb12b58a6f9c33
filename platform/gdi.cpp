/*
 * Implements device contexts, bitmaps, palettes and block copies in software, on top of a shared
 * framebuffer and heap-allocated pixel buffers. Handles are plain pointers recorded in two global
 * sets, and the public calls check them there before use. Drawing turns a DC into a Surface (base
 * pointer, signed pitch, format, colour table), works out its origin and clip, then moves pixels
 * through CopyPixels or WriteRGB. An 8-bit surface without a colour table of its own takes its
 * colours from the hardware palette, which RealizePalette fills from the selected logical palette.
 * Objects count the DCs they are selected into, and DeleteObject refuses while that count is above
 * zero.
 */
#include "platform/gdi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/display.h"
#include "platform/gdi_internal.h"
#include "platform/state_reset.h"
#include "platform/windows.h"
#include "platform/windows_internal.h"

namespace plat {

namespace gdi {
namespace {

// The mutex is not recursive, so nothing that holds it may call ValidDC, ValidObject, NewDC,
// NewObject or DeleteObject; the lock scopes below are kept short for that reason.
struct GdiState {
  std::mutex mutex;  // guards the sets below
  std::set<DeviceContext*> dcs;
  std::set<GdiObject*> objects;
  uint32_t systemPaletteUse = SYSPAL_STATIC;
};

// The state is allocated once and never freed, so it stays usable while other static objects are
// destroyed at exit.
GdiState& G() {
  static GdiState* g = new GdiState;
  return *g;
}

// The caller owns the DC until ReleaseDC or DeleteDC. It must be in the set before it is handed
// out, or ValidDC would reject it.
HDC NewDC(DeviceContext::Kind kind, HWND hwnd) {
  auto* dc = new DeviceContext{kind, hwnd};
  std::lock_guard<std::mutex> lock(G().mutex);
  G().dcs.insert(dc);
  return dc;
}

// Drops the DC's hold on the objects selected into it.
void ReleaseSelected(DeviceContext* dc) {
  // The palette is left out because SelectPalette does not count its selections; DeleteObject
  // clears palette pointers from the DCs instead.
  for (GdiObject* o : {dc->bitmap, dc->pen, dc->brush, dc->font})
    if (o) --o->selectedIn;
}

}  // namespace

// Only looks the pointer up in the set and never dereferences it, so a null or already deleted
// handle gives false without reading freed memory.
bool ValidDC(HDC dc) {
  std::lock_guard<std::mutex> lock(G().mutex);
  return dc && G().dcs.count(dc) > 0;
}

bool ValidObject(HGDIOBJ o) {
  std::lock_guard<std::mutex> lock(G().mutex);
  return o && G().objects.count(o) > 0;
}

// Registers the object before its fields are filled in. A creator that fails after this point has
// to go through DeleteObject, or the entry would stay in the set.
GdiObject* NewObject(GdiObject::Kind kind) {
  auto* o = new GdiObject{kind};
  std::lock_guard<std::mutex> lock(G().mutex);
  G().objects.insert(o);
  return o;
}

// Reads the DC without checking it, so callers validate first. Window and screen DCs both draw
// into the one framebuffer; they differ only in origin and clip.
bool IsScreenDC(HDC dc) {
  return dc->kind == DeviceContext::Kind::Screen || dc->kind == DeviceContext::Kind::Window;
}

// Describes the pixels behind a DC, or returns false when there are none: a window whose rectangle
// cannot be had, or a DC with no bitmap selected. The result holds raw pointers, so it must not
// outlive the bitmap, and for the screen BitBlt takes the framebuffer lock before calling.
bool SurfaceOf(HDC dc, Surface* s) {
  if (IsScreenDC(dc)) {
    // The whole framebuffer; a window DC is cut to the window by its origin and clip.
    RECT r;
    if (dc->kind == DeviceContext::Kind::Window && !detail::WindowScreenRect(dc->hwnd, &r))
      return false;
    const PixelFormat f = GetDisplayFormat();
    s->screen = true;
    s->bitCount = f.depth;
    s->is565 = f.greenMask == 0x07E0;
    s->pitch = FramebufferPitch();
    s->base = FramebufferBits();
    s->width = kScreenWidth;
    s->height = kScreenHeight;
    // A null colour table tells ReadRGB and TableOf to use the hardware palette.
    s->colors = nullptr;
    return true;
  }
  GdiObject* b = dc->bitmap;
  if (!b || !b->pixels) return false;
  s->bitCount = b->bitCount;
  s->is565 = b->is565;
  s->width = b->width;
  s->height = b->height;
  s->base = b->Row(0);
  // Row y is found at base + y * pitch with y counted from the top. A bottom-up bitmap has its top
  // row last in memory, so its pitch is negative and stepping down the picture steps back in
  // memory.
  s->pitch = b->topDown ? b->pitch : -b->pitch;
  s->colors = b->deviceBitmap ? nullptr : b->colors.data();
  return true;
}

// The window's origin on the screen for a window DC, else (0, 0).
static POINT OriginOf(HDC dc, RECT* clip) {
  if (dc->kind == DeviceContext::Kind::Window) {
    RECT r;
    if (detail::WindowScreenRect(dc->hwnd, &r)) {
      *clip = r;
      return POINT{r.left, r.top};
    }
  }
  return POINT{0, 0};
}

// The part of a surface a DC may touch (a window's rectangle cut to the screen) and the
// origin of the DC's coordinates in it.
POINT AreaOf(HDC dc, const Surface& s, RECT* clip) {
  *clip = RECT{0, 0, s.width, s.height};
  // The clip is set to the whole surface first because OriginOf overwrites it only for a window.
  const POINT origin = OriginOf(dc, clip);
  if (IsScreenDC(dc)) {
    // A window may hang over the screen's edge. One at left -20 gets a clip starting at 0 but
    // keeps its origin of -20, so its own column 20 still lands on screen column 0.
    clip->right = std::min<int32_t>(clip->right, kScreenWidth);
    clip->bottom = std::min<int32_t>(clip->bottom, kScreenHeight);
    clip->left = std::max<int32_t>(clip->left, 0);
    clip->top = std::max<int32_t>(clip->top, 0);
  }
  return origin;
}

// Gives the pixel as 0xRRGGBB whatever the surface's format. There is no bounds check, so x must
// already be clipped.
uint32_t ReadRGB(const Surface& s, const uint8_t* row, int x, const PALETTEENTRY* hw) {
  switch (s.bitCount) {
    case 8: {
      const uint8_t i = row[x];
      if (s.colors) return (uint32_t{s.colors[i].rgbRed} << 16) | (uint32_t{s.colors[i].rgbGreen} << 8) | s.colors[i].rgbBlue;
      return (uint32_t{hw[i].peRed} << 16) | (uint32_t{hw[i].peGreen} << 8) | hw[i].peBlue;
    }
    case 16: {
      uint16_t p;
      // Copied bytewise, as a row pointer carries no alignment promise for a 16-bit read.
      std::memcpy(&p, row + 2 * x, 2);
      return Pixel16ToRGB(p, s.is565);
    }
    case 24: return (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
    default: {
      uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      return p & 0xFFFFFF;
    }
  }
}

// Picks the table entry with the smallest squared distance in red, green and blue. The comparison
// is strict, so among equal distances the lowest index wins, and an exact match ends the search
// early.
uint8_t Nearest(uint32_t rgb, const std::array<uint32_t, 256>& table) {
  int best = 0;
  int bestD = 0x7FFFFFFF;
  const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  for (int i = 0; i < 256; ++i) {
    const int dr = r - static_cast<int>((table[i] >> 16) & 255);
    const int dg = g - static_cast<int>((table[i] >> 8) & 255);
    const int db = b - static_cast<int>(table[i] & 255);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

// The inverse of ReadRGB. destTable matters only for 8-bit surfaces, where the colour becomes the
// index of the nearest entry.
void WriteRGB(const Surface& s, uint8_t* row, int x, uint32_t rgb,
              const std::array<uint32_t, 256>& destTable) {
  const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  switch (s.bitCount) {
    case 8: row[x] = Nearest(rgb, destTable); break;
    case 16: {
      // Low bits are cut off, not rounded. 0xFF8040 has r 255, g 128, b 64: in 5-6-5 that is 31,
      // 32, 8, giving 0xFC08; in 5-5-5 it is 31, 16, 8, giving 0x7E08.
      const uint16_t p = s.is565 ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                                 : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      std::memcpy(row + 2 * x, &p, 2);
      break;
    }
    case 24:
      row[3 * x] = static_cast<uint8_t>(b);
      row[3 * x + 1] = static_cast<uint8_t>(g);
      row[3 * x + 2] = static_cast<uint8_t>(r);
      break;
    default: {
      const uint32_t p = rgb & 0xFFFFFF;
      std::memcpy(row + 4 * x, &p, 4);
      break;
    }
  }
}

// Flattens either kind of colour source to 0xRRGGBB, so two 8-bit surfaces can be compared and
// matched no matter where their colours come from. For deeper surfaces the result is not used to
// interpret pixels.
std::array<uint32_t, 256> TableOf(const Surface& s, const PALETTEENTRY* hw) {
  std::array<uint32_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    if (s.colors)
      t[i] = (uint32_t{s.colors[i].rgbRed} << 16) | (uint32_t{s.colors[i].rgbGreen} << 8) | s.colors[i].rgbBlue;
    else
      t[i] = (uint32_t{hw[i].peRed} << 16) | (uint32_t{hw[i].peGreen} << 8) | hw[i].peBlue;
  }
  return t;
}

// Must pack exactly as the 16-bit case of WriteRGB does, so that a colour comes out the same by
// the table path and by the pixel path.
uint16_t To16(uint32_t rgb, bool is565) {
  const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  return is565 ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
               : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// Copies w by h pixels between surfaces of any of the offered formats.
void CopyPixels(const Surface& d, int dx, int dy, const Surface& s, int sx, int sy, int w, int h) {
  // The hardware palette is read once for the whole copy, so both tables and the per-pixel path
  // see the same colours. Coordinates are not checked here; callers clip before calling.
  std::array<PALETTEENTRY, 256> hw{};
  GetHardwarePalette(0, 256, hw.data());
  const auto srcTable = TableOf(s, hw.data());
  const auto dstTable = TableOf(d, hw.data());
  auto srow = [&](int y) { return s.base + static_cast<ptrdiff_t>(sy + y) * s.pitch; };
  auto drow = [&](int y) { return d.base + static_cast<ptrdiff_t>(dy + y) * d.pitch; };

  // Raw bytes may be copied only if they mean the same on both sides: equal depth, the same green
  // width at 16 bits, and identical tables at 8 bits. With differing tables the same index would
  // show another colour.
  if (s.bitCount == d.bitCount && (s.bitCount != 16 || s.is565 == d.is565) &&
      (s.bitCount != 8 || srcTable == dstTable)) {
    const int bytes = s.bitCount / 8;
    // memmove rather than memcpy, since both surfaces can be the same one and the spans of a row
    // may overlap.
    for (int y = 0; y < h; ++y)
      std::memmove(drow(y) + dx * bytes, srow(y) + sx * bytes, static_cast<size_t>(w * bytes));
    return;
  }
  if (s.bitCount == 8 && d.bitCount == 8) {
    // Each colour of the source's table goes to the nearest colour the destination shows.
    std::array<uint8_t, 256> map{};
    // An index whose colour is equal on both sides is kept. If white sits at both 15 and 255,
    // Nearest would turn 255 into 15; this test leaves it at 255.
    for (int i = 0; i < 256; ++i) map[i] = srcTable[i] == dstTable[i] ? static_cast<uint8_t>(i) : Nearest(srcTable[i], dstTable);
    for (int y = 0; y < h; ++y) {
      const uint8_t* sp = srow(y) + sx;
      uint8_t* dp = drow(y) + dx;
      for (int x = 0; x < w; ++x) dp[x] = map[sp[x]];
    }
    return;
  }
  if (s.bitCount == 8 && d.bitCount == 16) {
    std::array<uint16_t, 256> map{};
    // Converting the 256 table colours once turns the per-pixel work into a lookup.
    for (int i = 0; i < 256; ++i) map[i] = To16(srcTable[i], d.is565);
    for (int y = 0; y < h; ++y) {
      const uint8_t* sp = srow(y) + sx;
      uint8_t* dp = drow(y) + 2 * dx;
      for (int x = 0; x < w; ++x) std::memcpy(dp + 2 * x, &map[sp[x]], 2);
    }
    return;
  }
  if (s.bitCount == 16 && d.bitCount == 16) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* sp = srow(y) + 2 * sx;
      uint8_t* dp = drow(y) + 2 * dx;
      for (int x = 0; x < w; ++x) {
        uint16_t p;
        std::memcpy(&p, sp + 2 * x, 2);
        uint16_t q;
        // Worked both ways: 0xFC08 in 5-6-5 becomes 0x7E08. Going back, 0x7E08 becomes 0xFC28,
        // because green 16 of 31 widens to 33 of 63. Repeating the high bit keeps full green full,
        // 31 becoming 63.
        if (s.is565)  // 5-6-5 to 5-5-5: drop green's low bit
          q = static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x001F));
        else  // 5-5-5 to 5-6-5: green's new low bit repeats its high bit
          q = static_cast<uint16_t>(((p & 0x7FE0) << 1) | ((p >> 4) & 0x0020) | (p & 0x001F));
        std::memcpy(dp + 2 * x, &q, 2);
      }
    }
    return;
  }
  // The remaining pairs, those with a 24- or 32-bit side and 16-bit to 8-bit, go through 0xRRGGBB
  // pixel by pixel. An 8-bit destination is the slow case, as each pixel searches the table.
  for (int y = 0; y < h; ++y) {
    const uint8_t* sp = srow(y);
    uint8_t* dp = drow(y);
    for (int x = 0; x < w; ++x) WriteRGB(d, dp, dx + x, ReadRGB(s, sp, sx + x, hw.data()), dstTable);
  }
}

// The largest bitmap made: far beyond any picture of the game, small enough that a hostile size
// fails here rather than in the allocator.
constexpr size_t kMaxBitmapBytes = size_t{64} << 20;

GdiObject* MakeBitmap(int width, int height, int bitCount, bool topDown, bool is565) {
  // Bounding both sides first keeps the row size and the product below within range. At 8 bits,
  // 8192 by 8192 is exactly the 64 MiB limit and passes; at 16 bits the same size is refused.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  if (static_cast<size_t>(DibRowBytes(width, bitCount)) * static_cast<size_t>(height) > kMaxBitmapBytes)
    return nullptr;
  GdiObject* b = NewObject(GdiObject::Kind::Bitmap);
  b->width = width;
  b->height = height;
  b->bitCount = bitCount;
  b->topDown = topDown;
  b->is565 = is565;
  b->pitch = DibRowBytes(width, bitCount);
  const size_t bytes = static_cast<size_t>(b->pitch) * static_cast<size_t>(height);
  b->pixels.reset(new (std::nothrow) uint8_t[bytes]);
  // The allocation reports failure as null instead of throwing. The object is already registered,
  // so DeleteObject takes it out of the set again.
  if (!b->pixels) {
    DeleteObject(b);
    return nullptr;
  }
  std::memset(b->pixels.get(), 0, bytes);
  // The table starts as a grey ramp, entry i being (i, i, i), until a creator or SetDIBColorTable
  // supplies colours.
  for (int i = 0; i < 256; ++i)
    b->colors[i] = RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
  return b;
}

}  // namespace gdi

using namespace gdi;

// The system palette's use goes back to keeping the static colours. (Objects and DCs belong to
// whoever made them; the stock objects never change.)
KESTRANE_STATE_RESET(kResetDevices, [] { G().systemPaletteUse = SYSPAL_STATIC; });

// Each successful call makes a new DC, which the caller must give back with ReleaseDC. Window 0
// means the whole screen.
HDC GetDC(HWND hwnd) {
  if (hwnd == 0) return NewDC(DeviceContext::Kind::Screen, 0);
  if (!IsWindow(hwnd)) return nullptr;
  return NewDC(DeviceContext::Kind::Window, hwnd);
}

// The window argument is ignored, as the DC knows its own. Memory DCs are refused with 0 and
// belong to DeleteDC. The selection counts are dropped first, since a count left behind would keep
// DeleteObject from ever freeing the object.
int ReleaseDC(HWND, HDC dc) {
  if (!ValidDC(dc) || dc->kind == DeviceContext::Kind::Memory) return 0;
  ReleaseSelected(dc);
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    G().dcs.erase(dc);
  }
  delete dc;
  return 1;
}

// The given DC is only checked, not copied from. The new DC has nothing to draw on until a bitmap
// is selected into it.
HDC CreateCompatibleDC(HDC dc) {
  if (dc && !ValidDC(dc)) return nullptr;
  return NewDC(DeviceContext::Kind::Memory, 0);
}

bool DeleteDC(HDC dc) {
  if (!ValidDC(dc)) return false;
  ReleaseSelected(dc);
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    G().dcs.erase(dc);
  }
  delete dc;
  return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!ValidDC(dc) || !ValidObject(object)) return nullptr;
  // The slot is what gets counted and replaced, while old is what the caller receives. They are
  // separate because for pens, brushes and fonts the answer comes from PenOf, BrushOf or FontOf
  // rather than straight from the slot.
  GdiObject** slot = nullptr;
  GdiObject* old = nullptr;
  switch (object->kind) {
    case GdiObject::Kind::Palette: return nullptr;  // SelectPalette does that
    case GdiObject::Kind::Region:
      // As SelectClipRgn; the answer is the region's kind, not an object.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, object)));
    case GdiObject::Kind::Bitmap:
      // Screen and window DCs draw into the framebuffer, so a bitmap can be selected only into a
      // memory DC.
      if (dc->kind != DeviceContext::Kind::Memory) return nullptr;
      slot = &dc->bitmap;
      old = dc->bitmap;
      break;
    case GdiObject::Kind::Pen:
      slot = &dc->pen;
      old = PenOf(dc);
      break;
    case GdiObject::Kind::Brush:
      slot = &dc->brush;
      old = BrushOf(dc);
      break;
    case GdiObject::Kind::Font:
      slot = &dc->font;
      old = FontOf(dc);
      break;
  }
  // Dropping the old count before raising the new one also covers selecting the same object again:
  // its count goes from 1 to 0 and back to 1.
  if (*slot) --(*slot)->selectedIn;
  *slot = object;
  ++object->selectedIn;
  return old;
}

bool DeleteObject(HGDIOBJ object) {
  if (!ValidObject(object)) return false;
  // Stock objects are shared, so deleting one reports success and leaves it alone.
  if (object->stock) return true;
  if (object->selectedIn > 0) return false;  // still selected into a DC
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    G().objects.erase(object);
    // Palette selections are not counted and so cannot block deletion. Instead, each DC still
    // holding this palette loses it, which keeps RealizePalette from reading freed entries.
    for (DeviceContext* dc : G().dcs)
      if (dc->palette == object) dc->palette = nullptr;
  }
  // A pattern belongs to the object that refers to it and goes with it. The recursive call takes
  // the mutex again, so it has to stay outside the locked block above.
  if (object->pattern) DeleteObject(object->pattern);
  delete object;
  return true;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!ValidDC(dc)) return 0;
  const PixelFormat f = GetDisplayFormat();
  int bits = f.depth;
  // A memory DC answers for its bitmap's depth, which may differ from the display's; the
  // palette-related answers below follow that depth.
  if (dc->kind == DeviceContext::Kind::Memory && dc->bitmap) bits = dc->bitmap->bitCount;
  switch (index) {
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case NUMCOLORS: return bits == 8 ? 20 : -1;
    case RASTERCAPS: return bits == 8 ? RC_PALETTE : 0;
    case SIZEPALETTE: return bits == 8 ? 256 : 0;
    case NUMRESERVED: return bits == 8 ? 20 : 0;
    default: return 0;
  }
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, uint32_t usage, void** bits, void*,
                         uint32_t) {
  // Cleared before any check, so each failing return leaves the caller with a null pixel pointer.
  if (bits) *bits = nullptr;
  if (!info || (dc && !ValidDC(dc)) || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biHeight == 0) return nullptr;
  bool is565 = false;
  // With BI_BITFIELDS three colour masks stand where the colour table would begin. Only the
  // layouts the pixel code can handle are accepted: 5-6-5 or 5-5-5 at 16 bits, and 8-8-8 at 32.
  // Plain BI_RGB at 16 bits is taken as 5-5-5.
  if (h.biCompression == BI_BITFIELDS) {
    if (h.biBitCount != 16 && h.biBitCount != 32) return nullptr;
    uint32_t masks[3];
    std::memcpy(masks, info->bmiColors, sizeof masks);
    if (h.biBitCount == 16) {
      if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
        is565 = true;
      else if (!(masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F))
        return nullptr;
    } else if (!(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) {
      return nullptr;
    }
  } else if (h.biCompression != BI_RGB) {
    return nullptr;
  }
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // A negative height marks a top-down bitmap; the size itself is stored positive.
  GdiObject* b = MakeBitmap(h.biWidth, height, h.biBitCount, h.biHeight < 0, is565);
  if (!b) return nullptr;
  if (h.biBitCount == 8 && h.biCompression == BI_RGB) {
    // A biClrUsed of 0 stands for a full table of 256, and larger values are capped there. With 16
    // colours, entries 0 to 15 are copied and 16 to 255 become black.
    const uint32_t n = h.biClrUsed == 0 ? 256 : std::min<uint32_t>(h.biClrUsed, 256);
    std::memcpy(b->colors.data(), info->bmiColors, n * sizeof(RGBQUAD));
    for (uint32_t i = n; i < 256; ++i) b->colors[i] = RGBQUAD{0, 0, 0, 0};
  }
  // The pointer leads straight into the bitmap's own memory and is good until DeleteObject. For a
  // bottom-up bitmap it points at the bottom row.
  if (bits) *bits = b->pixels.get();
  return b;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (dc && !ValidDC(dc)) return nullptr;
  // A memory DC with a bitmap passes on that bitmap's format, colours and device flag. Without
  // one, the new bitmap takes the display's format.
  if (dc && dc->kind == DeviceContext::Kind::Memory && dc->bitmap) {
    GdiObject* src = dc->bitmap;
    GdiObject* b = MakeBitmap(width, height, src->bitCount, true, src->is565);
    if (b) {
      b->colors = src->colors;
      b->deviceBitmap = src->deviceBitmap;
    }
    return b;
  }
  const PixelFormat f = GetDisplayFormat();
  GdiObject* b = MakeBitmap(width, height, f.depth, true, f.greenMask == 0x07E0);
  // At 8 bits this flag makes SurfaceOf leave the colour table null, so the bitmap's indices
  // follow the hardware palette like the screen's.
  if (b) b->deviceBitmap = true;
  return b;
}

uint32_t SetDIBColorTable(HDC dc, uint32_t start, uint32_t count, const RGBQUAD* colors) {
  if (!ValidDC(dc) || !dc->bitmap || !colors || dc->bitmap->bitCount != 8 ||
      dc->bitmap->deviceBitmap || start >= 256)
    return 0;
  // start is below 256 here, so the subtraction cannot wrap. A start of 250 with a count of 10
  // sets 6 entries and returns 6.
  count = std::min<uint32_t>(count, 256 - start);
  std::memcpy(dc->bitmap->colors.data() + start, colors, count * sizeof(RGBQUAD));
  return count;
}

uint32_t GetDIBColorTable(HDC dc, uint32_t start, uint32_t count, RGBQUAD* colors) {
  if (!ValidDC(dc) || !dc->bitmap || !colors || dc->bitmap->bitCount != 8 || start >= 256)
    return 0;
  count = std::min<uint32_t>(count, 256 - start);
  std::memcpy(colors, dc->bitmap->colors.data() + start, count * sizeof(RGBQUAD));
  return count;
}

// Works in three ways. Without a pixel buffer and with a bit count of 0 it describes the bitmap in
// the header; without a buffer but with a format it supplies the masks or colour table; with a
// buffer it converts rows and returns how many. The two queries return 1.
int GetDIBits(HDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info,
              uint32_t usage) {
  if (!ValidDC(dc) || !ValidObject(bitmap) || bitmap->kind != GdiObject::Kind::Bitmap || !info ||
      usage != DIB_RGB_COLORS)
    return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (!bits) {
    if (h.biBitCount == 0) {
      h.biWidth = bitmap->width;
      h.biHeight = bitmap->height;
      h.biPlanes = 1;
      h.biBitCount = static_cast<uint16_t>(bitmap->bitCount);
      // A 16-bit bitmap is reported with masks, since the depth alone does not tell 5-6-5 from
      // 5-5-5. A second call with this header then fetches them.
      h.biCompression = bitmap->bitCount == 16 ? BI_BITFIELDS : BI_RGB;
      h.biSizeImage = static_cast<uint32_t>(DibRowBytes(bitmap->width, bitmap->bitCount) * bitmap->height);
      h.biClrUsed = 0;
      h.biClrImportant = 0;
      return 1;
    }
    if (h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)) {
      uint32_t masks[3];
      if (h.biBitCount == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
      } else if (bitmap->bitCount == 16 && bitmap->is565) {
        masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
      } else {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
      }
      std::memcpy(info->bmiColors, masks, sizeof masks);
      return 1;
    }
    if (h.biBitCount == 8) {
      std::array<PALETTEENTRY, 256> hw{};
      GetHardwarePalette(0, 256, hw.data());
      for (int i = 0; i < 256; ++i)
        info->bmiColors[i] = bitmap->deviceBitmap
                                 ? RGBQUAD{hw[i].peBlue, hw[i].peGreen, hw[i].peRed, 0}
                                 : bitmap->colors[i];
    }
    return 1;
  }
  // Rows converted into the caller's format.
  const int bc = h.biBitCount;
  if (bc != 8 && bc != 16 && bc != 24 && bc != 32) return 0;
  bool is565 = false;
  if (h.biCompression == BI_BITFIELDS && bc == 16) {
    uint32_t masks[3];
    std::memcpy(masks, info->bmiColors, sizeof masks);
    // Only the green mask is looked at, as it is enough to tell the two 16-bit layouts apart;
    // without masks the output is 5-5-5.
    is565 = masks[1] == 0x07E0;
  }
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const int w = std::min(h.biWidth, bitmap->width);
  // Only rows that both the bitmap and the caller's header hold.
  const int64_t available = static_cast<int64_t>(std::min(height, bitmap->height)) - start;
  // Computed in 64 bits so that a start past the end goes negative instead of wrapping. For 100
  // rows, a start of 90 and 20 requested lines, 10 are available and 10 are delivered.
  if (available <= 0) return 0;
  lines = static_cast<uint32_t>(std::min<int64_t>(lines, available));
  const Surface s = SurfaceOfBitmap(bitmap);
  Surface d;
  d.bitCount = bc;
  d.is565 = is565;
  d.width = w;
  d.height = static_cast<int>(lines);
  // The row step follows the caller's width even when the bitmap is narrower; the pixels beyond
  // the bitmap's width are then left untouched.
  const int rowBytes = DibRowBytes(h.biWidth, bc);
  auto* out = static_cast<uint8_t*>(bits);
  if (bc == 8) {
    // 8-bit rows come with the colour table they index: an 8-bit bitmap's own (its indices then
    // stay as they are), or the screen's palette for a deeper one.
    std::array<PALETTEENTRY, 256> hw{};
    GetHardwarePalette(0, 256, hw.data());
    for (int i = 0; i < 256; ++i)
      info->bmiColors[i] = bitmap->bitCount == 8 && !bitmap->deviceBitmap
                               ? bitmap->colors[i]
                               : RGBQUAD{hw[i].peBlue, hw[i].peGreen, hw[i].peRed, 0};
  }
  // Line i of the output is bitmap row start + i counted from the bottom, unless top-down.
  for (uint32_t i = 0; i < lines; ++i) {
    const int srcY = h.biHeight < 0 ? static_cast<int>(start + i)
                                    : bitmap->height - 1 - static_cast<int>(start + i);
    d.base = out + static_cast<ptrdiff_t>(i) * rowBytes;
    d.pitch = rowBytes;
    if (bc == 8) {
      // The destination uses the table just written to the caller's header. For an 8-bit source
      // both tables are then equal, and CopyPixels takes its plain byte copy.
      d.colors = reinterpret_cast<const RGBQUAD*>(info->bmiColors);
    }
    CopyPixels(d, 0, 0, s, 0, srcY, w, 1);
  }
  return static_cast<int>(lines);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // One to 256 entries are accepted. They are copied, so the caller may discard its structure
  // afterwards.
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return nullptr;
  GdiObject* p = NewObject(GdiObject::Kind::Palette);
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return p;
}

uint32_t GetPaletteEntries(HPALETTE palette, uint32_t start, uint32_t count, PALETTEENTRY* entries) {
  if (!ValidObject(palette) || palette->kind != GdiObject::Kind::Palette) return 0;
  const auto n = static_cast<uint32_t>(palette->entries.size());
  // A null buffer asks for the palette's size, whatever start and count say.
  if (!entries) return n;
  if (start >= n) return 0;
  count = std::min(count, n - start);
  std::memcpy(entries, palette->entries.data() + start, count * sizeof(PALETTEENTRY));
  return count;
}

// Changes the logical palette only. The screen shows the new colours after the next RealizePalette
// on a DC that holds it.
uint32_t SetPaletteEntries(HPALETTE palette, uint32_t start, uint32_t count,
                           const PALETTEENTRY* entries) {
  if (!ValidObject(palette) || palette->kind != GdiObject::Kind::Palette || !entries) return 0;
  const auto n = static_cast<uint32_t>(palette->entries.size());
  if (start >= n) return 0;
  count = std::min(count, n - start);
  std::memcpy(palette->entries.data() + start, entries, count * sizeof(PALETTEENTRY));
  return count;
}

// A null palette is allowed and simply deselects. No count is kept here; DeleteObject relies on
// that and clears the pointer itself.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool) {
  if (!ValidDC(dc)) return nullptr;
  if (palette && (!ValidObject(palette) || palette->kind != GdiObject::Kind::Palette)) return nullptr;
  GdiObject* old = dc->palette;
  dc->palette = palette;
  return old;
}

uint32_t RealizePalette(HDC dc) {
  if (!ValidDC(dc) || !dc->palette) return GDI_ERROR;
  if (!IsScreenDC(dc) || GetDisplayFormat().depth != 8) return 0;
  const bool statics = G().systemPaletteUse == SYSPAL_STATIC;
  // While the static colours are kept, the first and last ten hardware entries are not touched. A
  // palette of 100 colours then sets entries 10 to 99, and its first ten are skipped rather than
  // shifted up.
  const int first = statics ? 10 : 0;
  const int last = statics ? 245 : 255;
  const int n = static_cast<int>(dc->palette->entries.size());
  std::array<PALETTEENTRY, 256> hw{};
  GetHardwarePalette(0, 256, hw.data());
  uint32_t changed = 0;
  for (int i = first; i <= last && i < n; ++i) {
    PALETTEENTRY e = dc->palette->entries[static_cast<size_t>(i)];
    // The flags are instructions, not colour. Left in, they would make equal colours differ in the
    // comparison below and inflate the returned count.
    e.peFlags = 0;
    if (std::memcmp(&hw[i], &e, sizeof e) != 0) ++changed;
    hw[i] = e;
  }
  SetHardwarePalette(0, 256, hw.data());
  return changed;
}

// Returns the previous setting, or 0 when the DC or the value is refused. Nothing on the screen
// changes until a palette is realized.
uint32_t SetSystemPaletteUse(HDC dc, uint32_t use) {
  if (!ValidDC(dc) || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC)) return 0;
  const uint32_t old = G().systemPaletteUse;
  G().systemPaletteUse = use;
  return old;
}

uint32_t GetSystemPaletteUse(HDC dc) { return ValidDC(dc) ? G().systemPaletteUse : 0; }

uint32_t GetSystemPaletteEntries(HDC dc, uint32_t start, uint32_t count, PALETTEENTRY* entries) {
  if (!ValidDC(dc)) return 0;
  if (!entries) return 256;
  if (start >= 256) return 0;
  count = std::min<uint32_t>(count, 256 - start);
  GetHardwarePalette(static_cast<int>(start), static_cast<int>(count), entries);
  return count;
}

bool BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, uint32_t rop) {
  if (!ValidDC(dest)) return false;
  if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT) return PatBlt(dest, x, y, w, h, rop);
  const bool fill = rop == BLACKNESS || rop == WHITENESS;
  // Blackness and whiteness need no source, so src is not checked for them. Of the operations that
  // do read a source, only a plain copy is supported.
  if (!fill && (rop != SRCCOPY || !ValidDC(src))) return false;
  if (w <= 0 || h <= 0) return true;

  // The framebuffer is shared with the presenting thread and with film players.
  const bool touchesScreen = IsScreenDC(dest) || (!fill && IsScreenDC(src));
  // Both locks are created unlocked, so a copy between memory DCs takes neither. When the screen
  // is involved, the window lock comes before the framebuffer lock, and other code taking both
  // must keep that order to avoid a deadlock. They are taken before SurfaceOf, which reads window
  // rectangles and the framebuffer pointer, and held until return.
  std::unique_lock<std::recursive_mutex> windows(detail::WindowMutex(), std::defer_lock);
  std::unique_lock<std::recursive_mutex> lock(FramebufferMutex(), std::defer_lock);
  if (touchesScreen) {
    windows.lock();
    lock.lock();
  }

  Surface d;
  if (!SurfaceOf(dest, &d)) return false;
  RECT dclip;
  const POINT dorg = AreaOf(dest, d, &dclip);
  dclip = DcClip(dest, dclip, dorg);
  // Destination rectangle in the surface's own coordinates.
  int dx = x + dorg.x, dy = y + dorg.y;

  if (fill) {
    RECT r = {dx, dy, dx + w, dy + h};
    r.left = std::max(r.left, dclip.left);
    r.top = std::max(r.top, dclip.top);
    r.right = std::min(r.right, dclip.right);
    r.bottom = std::min(r.bottom, dclip.bottom);
    if (r.left >= r.right || r.top >= r.bottom) return true;
    std::array<uint32_t, 256> table{};
    std::array<PALETTEENTRY, 256> hw{};
    GetHardwarePalette(0, 256, hw.data());
    // On an 8-bit surface white and black are not fixed indices, so WriteRGB looks up the nearest
    // entry in this table.
    table = TableOf(d, hw.data());
    const uint32_t rgb = rop == WHITENESS ? 0xFFFFFF : 0;
    for (int yy = r.top; yy < r.bottom; ++yy) {
      uint8_t* row = d.base + static_cast<ptrdiff_t>(yy) * d.pitch;
      for (int xx = r.left; xx < r.right; ++xx) WriteRGB(d, row, xx, rgb, table);
    }
    if (IsScreenDC(dest)) MarkFramebufferDirty();
    return true;
  }

  Surface s;
  if (!SurfaceOf(src, &s)) return false;
  RECT sclip;
  const POINT sorg = AreaOf(src, s, &sclip);
  int ssx = sx + sorg.x, ssy = sy + sorg.y;
  // Cut the block to both sides, moving the two corners together.
  auto cut = [&](int& a, int& b, int& len, int lo, int hi, int lo2, int hi2) {
    // With a destination start of -5, a source start of 0 and a length of 100, the length becomes
    // 95, the source starts at 5 and the destination at 0. Moving both starts equally keeps each
    // pixel paired with its source. The source's low edge is treated the same way, then the length
    // is cut to the nearer high edge.
    if (a < lo) { len -= lo - a; b += lo - a; a = lo; }
    if (b < lo2) { len -= lo2 - b; a += lo2 - b; b = lo2; }
    len = std::min({len, hi - a, hi2 - b});
  };
  cut(dx, ssx, w, dclip.left, dclip.right, sclip.left, sclip.right);
  cut(dy, ssy, h, dclip.top, dclip.bottom, sclip.top, sclip.bottom);
  // The cut can leave a zero or negative length when the areas do not meet. That counts as
  // success, with nothing drawn and the framebuffer not marked.
  if (w <= 0 || h <= 0) return true;
  CopyPixels(d, dx, dy, s, ssx, ssy, w, h);
  if (IsScreenDC(dest)) MarkFramebufferDirty();
  return true;
}

}  // namespace plat
