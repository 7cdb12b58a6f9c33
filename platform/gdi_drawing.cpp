// GDI drawing: stock objects, pens and brushes, colour matching, lines, rectangles, pattern
// blits, stretching, device bitmaps, clipping and the DC's origin.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/stock_font.h"
#include "platform/windows_internal.h"

namespace plat {
namespace gdi {
namespace {

// Coordinates are computed in 64 bits and cut to the surface before they become ints again, so
// that hostile coordinates neither overflow nor loop for long.
using i64 = int64_t;

// Edges in surface coordinates, half-open: right and bottom lie one past the last pixel. A DC
// coordinate plus the DC's origin may not fit 32 bits, so callers add in this type and hand the
// result to CutTo.
struct Rect64 {
  i64 left, top, right, bottom;
};

RECT CutTo(const Rect64& r, const RECT& clip) {
  RECT out;
  out.left = static_cast<int32_t>(std::max<i64>(r.left, clip.left));
  out.top = static_cast<int32_t>(std::max<i64>(r.top, clip.top));
  out.right = static_cast<int32_t>(std::min<i64>(r.right, clip.right));
  out.bottom = static_cast<int32_t>(std::min<i64>(r.bottom, clip.bottom));
  if (out.right < out.left) out.right = out.left;
  if (out.bottom < out.top) out.bottom = out.top;
  return out;
}

// Swaps the red and blue ends, because COLORREF keeps red in the low byte while matching and
// conversion work on 0xRRGGBB. The top byte is dropped, so the kind of colour must be read before
// this call: 0x02563412 becomes 0x123456.
uint32_t ToRGB(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
COLORREF FromRGB(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }
uint32_t EntryRGB(const PALETTEENTRY& e) {
  return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
}

// Sum of the squared channel differences. No root is taken, since results are only compared with
// each other. The largest value is 3 * 255 * 255 = 195075, well inside an int.
int Distance(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 255) - static_cast<int>((b >> 16) & 255);
  const int dg = static_cast<int>((a >> 8) & 255) - static_cast<int>((b >> 8) & 255);
  const int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr + dg * dg + db * db;
}

// The 20 colours a palettised device keeps whatever the game realises.
uint8_t NearestStatic(uint32_t rgb, const std::array<uint32_t, 256>& table) {
  int best = 0;
  int bestD = std::numeric_limits<int>::max();
  for (int i = 0; i < 256; ++i) {
    // Jumps over entries 10 to 245, so the scan covers 0 to 9 and 246 to 255. The strict
    // comparison below keeps the lowest index among equals.
    if (i == 10) i = 246;
    const int d = Distance(rgb, table[i]);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// A shift by 32 on a 32-bit value is undefined, so that depth is answered apart. 8 bits give 0xFF
// and 16 bits give 0xFFFF.
uint32_t AllOnes(int bitCount) {
  return bitCount >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bitCount) - 1;
}

// Converts raw pixels of one surface into raw pixels of a target's format.
class Converter {
 public:
  Converter(const Surface& src, const DrawTarget& dst) : src_(src), dst_(dst) {
    srcTable_ = TableOf(src, dst.hw.data());
    // Raw values may pass through untouched only if both sides read them alike: equal depth, the
    // same 16-bit layout and, at 8 bits, identical colour tables. Two 8-bit surfaces with
    // different tables still need their indices translated.
    same_ = src.bitCount == dst.s.bitCount && (src.bitCount != 16 || src.is565 == dst.s.is565) &&
            (src.bitCount != 8 || srcTable_ == dst.table);
    if (!same_ && src.bitCount == 8) {
      for (int i = 0; i < 256; ++i) {
        const uint32_t rgb = srcTable_[i];
        // An index that shows the same colour on both sides is kept before any search. When a
        // table holds a colour twice, say at 3 and 40, pixel 40 stays 40, where a nearest search
        // might settle on the other entry.
        lut_[i] = dst.s.bitCount == 8 && dst.table[i] == rgb ? static_cast<uint32_t>(i) : FromColour(rgb);
      }
    }
  }

  // Indexed sources cost one lookup in the table built by the constructor. Deeper sources are
  // matched pixel by pixel, and the last colour and its result are remembered, so a run of equal
  // pixels needs one search of the palette.
  uint32_t operator()(uint32_t raw) {
    if (same_) return raw;
    if (src_.bitCount == 8) return lut_[raw & 255];
    uint32_t rgb;
    if (src_.bitCount == 16)
      rgb = Pixel16ToRGB(static_cast<uint16_t>(raw), src_.is565);
    else
      rgb = raw & 0xFFFFFF;
    // haveLast_ is needed because lastRgb_ starts at 0, which is also black. Without it a first
    // black pixel would return the initial raw value 0 without being matched.
    if (rgb == lastRgb_ && haveLast_) return lastRaw_;
    haveLast_ = true;
    lastRgb_ = rgb;
    lastRaw_ = FromColour(rgb);
    return lastRaw_;
  }

 private:
  uint32_t FromColour(uint32_t rgb) const {
    switch (dst_.s.bitCount) {
      case 8: return Nearest(rgb, dst_.table);
      case 16: return To16(rgb, dst_.s.is565);
      default: return rgb;
    }
  }

  // Both are references, so the source surface and the target must outlive the converter. A
  // converter is built for one pair and reads its tables once; a later palette change is not
  // picked up.
  const Surface& src_;
  const DrawTarget& dst_;
  std::array<uint32_t, 256> srcTable_{};
  std::array<uint32_t, 256> lut_{};
  bool same_ = false;
  bool haveLast_ = false;
  uint32_t lastRgb_ = 0;
  uint32_t lastRaw_ = 0;
};

GdiObject* MakeStock(GdiObject::Kind kind, int style, COLORREF color) {
  GdiObject* o = NewObject(kind);
  o->stock = true;
  o->style = style;
  o->color = color;
  return o;
}

// The colours of the palette a DC has before one is selected: the static colours.
GdiObject* MakeDefaultPalette() {
  GdiObject* p = NewObject(GdiObject::Kind::Palette);
  p->stock = true;
  static constexpr uint8_t kStatics[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (const auto& c : kStatics) p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
  return p;
}

// Built once on first use and shared from then on, so the same index gives the same handle each
// time. Slot 9 has no stock object and stays null.
std::array<GdiObject*, DEFAULT_GUI_FONT + 1>& StockObjects() {
  static std::array<GdiObject*, DEFAULT_GUI_FONT + 1> objects{};
  static std::once_flag once;
  std::call_once(once, [] {
    auto brush = [](uint8_t v) { return MakeStock(GdiObject::Kind::Brush, BS_SOLID, RGB(v, v, v)); };
    objects[WHITE_BRUSH] = brush(255);
    objects[LTGRAY_BRUSH] = brush(192);
    objects[GRAY_BRUSH] = brush(128);
    objects[DKGRAY_BRUSH] = brush(64);
    objects[BLACK_BRUSH] = brush(0);
    objects[NULL_BRUSH] = MakeStock(GdiObject::Kind::Brush, BS_NULL, 0);
    objects[WHITE_PEN] = MakeStock(GdiObject::Kind::Pen, PS_SOLID, RGB(255, 255, 255));
    objects[BLACK_PEN] = MakeStock(GdiObject::Kind::Pen, PS_SOLID, RGB(0, 0, 0));
    objects[NULL_PEN] = MakeStock(GdiObject::Kind::Pen, PS_NULL, 0);
    auto font = [](const StockFont& f) {
      GdiObject* o = MakeStock(GdiObject::Kind::Font, 0, 0);
      o->font = &f;
      return o;
    };
    objects[OEM_FIXED_FONT] = font(FixedStockFont());
    objects[ANSI_FIXED_FONT] = font(FixedStockFont());
    objects[ANSI_VAR_FONT] = font(VariableStockFont());
    objects[SYSTEM_FONT] = font(SystemStockFont());
    // The aliases copy a slot already filled, so they must come after the font they share. Both
    // indices then yield the same object, not two equal ones.
    objects[DEVICE_DEFAULT_FONT] = objects[SYSTEM_FONT];
    objects[DEFAULT_PALETTE] = MakeDefaultPalette();
    objects[SYSTEM_FIXED_FONT] = font(FixedStockFont());
    objects[DEFAULT_GUI_FONT] = objects[ANSI_VAR_FONT];
  });
  return objects;
}

// Brush pixels as raw values of a target's format, tiled from the DC's (0, 0).
struct BrushPixels {
  int w = 0, h = 0;
  std::vector<uint32_t> values;
};

// Returns false for a missing or null brush, which tells the caller to leave the target as it is.
// A solid brush becomes a 1 by 1 tile, so the caller needs a single tiling loop for both kinds. A
// pattern is converted here, once per fill, because its raw values depend on the target's format
// and current palette.
bool PixelsOf(const DrawTarget& t, GdiObject* brush, BrushPixels* out) {
  if (!brush || brush->style == static_cast<int>(BS_NULL)) return false;
  if (brush->style == static_cast<int>(BS_PATTERN) && brush->pattern) {
    GdiObject* b = brush->pattern;
    const Surface src = SurfaceOfBitmap(b);
    Converter convert(src, t);
    out->w = b->width;
    out->h = b->height;
    out->values.resize(static_cast<size_t>(b->width) * static_cast<size_t>(b->height));
    for (int y = 0; y < b->height; ++y)
      for (int x = 0; x < b->width; ++x)
        out->values[static_cast<size_t>(y) * static_cast<size_t>(b->width) + static_cast<size_t>(x)] =
            convert(GetRaw(src, x, y));
    return true;
  }
  out->w = out->h = 1;
  out->values.assign(1, t.Resolve(brush->color));
  return true;
}

// The remainder in C++ takes the sign of the dividend, which would index before the tile: -1 % 8
// is -1 and becomes 7 here. m must be positive.
int PositiveMod(i64 a, int m) {
  const i64 r = a % m;
  return static_cast<int>(r < 0 ? r + m : r);
}

// A copy of a bitmap's pixels for a pattern brush.
GdiObject* CopyBitmap(GdiObject* b) {
  // The copy is made with the same size, depth and row direction, so the block of pitch times
  // height bytes can be copied whole without reordering rows. The colour table and the device flag
  // must follow, since they decide how 8-bit pixels are read.
  GdiObject* c = MakeBitmap(b->width, b->height, b->bitCount, b->topDown, b->is565);
  if (!c) return nullptr;
  std::memcpy(c->pixels.get(), b->pixels.get(), static_cast<size_t>(b->pitch) * static_cast<size_t>(b->height));
  c->colors = b->colors;
  c->deviceBitmap = b->deviceBitmap;
  return c;
}

int RegionType(const RECT& r) { return IsEmpty(r) ? NULLREGION : SIMPLEREGION; }

}  // namespace

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The DC's clip is stored relative to its own (0, 0); org moves it to surface coordinates before
// it is cut to the area. With no clip set, the area alone limits drawing.
RECT DcClip(HDC dc, const RECT& area, POINT org) {
  if (!dc->hasClip) return area;
  const Rect64 c{i64{dc->clip.left} + org.x, i64{dc->clip.top} + org.y, i64{dc->clip.right} + org.x,
                 i64{dc->clip.bottom} + org.y};
  return CutTo(c, area);
}

GdiObject* Stock(int index) {
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return StockObjects()[static_cast<size_t>(index)];
}
// A null field in the DC stands for the default object, so drawing code goes through these helpers
// instead of reading the field.
GdiObject* PenOf(HDC dc) { return dc->pen ? dc->pen : Stock(BLACK_PEN); }
GdiObject* BrushOf(HDC dc) { return dc->brush ? dc->brush : Stock(WHITE_BRUSH); }
GdiObject* FontOf(HDC dc) { return dc->font ? dc->font : Stock(SYSTEM_FONT); }

Surface SurfaceOfBitmap(GdiObject* b) {
  Surface s;
  s.bitCount = b->bitCount;
  s.is565 = b->is565;
  s.width = b->width;
  s.height = b->height;
  s.base = b->Row(0);
  // A bottom-up bitmap gets a negative pitch, so stepping to the next row moves backwards in
  // memory and callers can count y from the top for either direction. The surface only borrows the
  // pixels and colours; the bitmap must outlive it.
  s.pitch = b->topDown ? b->pitch : -b->pitch;
  // A null colour table marks the pixels as hardware palette indices. Resolve and the conversions
  // treat such a surface differently from a DIB section with its own table.
  s.colors = b->deviceBitmap ? nullptr : b->colors.data();
  return s;
}

// There is no range check: x and y must already be clipped to the surface. The 16 and 32-bit cases
// use memcpy, which avoids reading bytes through a wider pointer type. At 24 bits the bytes are
// put together as 0xRRGGBB, the form the colour helpers use.
uint32_t GetRaw(const Surface& s, int x, int y) {
  const uint8_t* row = s.RowAt(y);
  switch (s.bitCount) {
    case 8: return row[x];
    case 16: {
      uint16_t p;
      std::memcpy(&p, row + 2 * x, 2);
      return p;
    }
    case 24: return uint32_t{row[3 * x]} | (uint32_t{row[3 * x + 1]} << 8) | (uint32_t{row[3 * x + 2]} << 16);
    default: {
      uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      return p;
    }
  }
}

// The counterpart of GetRaw, also without a range check. Bits above the surface's depth are cut
// off, so the value must already be in the target's format.
void PutRaw(const Surface& s, int x, int y, uint32_t value) {
  uint8_t* row = s.RowAt(y);
  switch (s.bitCount) {
    case 8: row[x] = static_cast<uint8_t>(value); break;
    case 16: {
      const auto p = static_cast<uint16_t>(value);
      std::memcpy(row + 2 * x, &p, 2);
      break;
    }
    case 24:
      row[3 * x] = static_cast<uint8_t>(value);
      row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
      break;
    default: std::memcpy(row + 4 * x, &value, 4); break;
  }
}

DrawTarget::DrawTarget(HDC d)
    : dc(d),
      windows_(detail::WindowMutex(), std::defer_lock),
      framebuffer_(FramebufferMutex(), std::defer_lock) {
  // Each early return leaves ok false, and callers must test it before using the surface or clip.
  if (!ValidDC(dc)) return;
  if (IsScreenDC(dc)) {
    // Both locks are taken before the surface and area are looked up, and are held until this
    // object is destroyed. The order is windows first, then framebuffer, as in StretchBlt; taking
    // them the other way round in one place could deadlock two threads. DCs that are not on the
    // screen take neither.
    windows_.lock();
    framebuffer_.lock();
  }
  if (!SurfaceOf(dc, &s)) return;
  RECT area;
  org = AreaOf(dc, s, &area);
  clip = DcClip(dc, area, org);
  GetHardwarePalette(0, 256, hw.data());
  table = TableOf(s, hw.data());
  ok = true;
}

// This body runs before the lock members are destroyed, so the framebuffer is marked while its
// lock is still held.
DrawTarget::~DrawTarget() {
  if (ok && s.screen) MarkFramebufferDirty();
}

// Turns a COLORREF into a raw pixel for this target. The top byte picks the path: 1 looks up an
// entry of the logical palette, 2 searches that palette on a hardware-palette device, and the rest
// go to the switch at the end. Deeper targets finish at the switch too, once an index has been
// replaced by its colour.
uint32_t DrawTarget::Resolve(COLORREF color) const {
  const uint32_t kind = color >> 24;
  uint32_t rgb = ToRGB(color);
  const GdiObject* pal = dc->palette;
  if (kind == 1) {
    const uint32_t i = color & 0xFFFF;
    // A surface with its own colour table takes the index as it stands; the DC's logical palette
    // plays no part.
    if (s.bitCount == 8 && s.colors) return i & 255;
    if (pal && i < pal->entries.size())
      rgb = EntryRGB(pal->entries[i]);
    else if (s.bitCount == 8)
      return i & 255;
    else
      rgb = table[i & 255];
    // A logical index is also the right device index only while the hardware entry shows the same
    // colour. If logical entry 40 is red and hardware entry 40 is red, 40 is kept; if another
    // palette has been loaded, the nearest hardware colour is searched for.
    if (s.bitCount == 8) return i < 256 && table[i] == rgb ? i : Nearest(rgb, table);
  } else if (kind == 2 && pal && s.bitCount == 8 && !s.colors && !pal->entries.empty()) {
    const uint32_t j = GetNearestPaletteIndex(const_cast<GdiObject*>(pal), color & 0xFFFFFF);
    rgb = EntryRGB(pal->entries[j]);
    return j < 256 && table[j] == rgb ? j : Nearest(rgb, table);
  }
  switch (s.bitCount) {
    // A plain RGB colour on a hardware-palette device is limited to the static entries, so it does
    // not depend on what lies in entries 10 to 245. A DIB section's own table is searched in full.
    case 8: return s.colors ? Nearest(rgb, table) : NearestStatic(rgb, table);
    case 16: return To16(rgb, s.is565);
    default: return rgb;
  }
}

uint32_t DrawTarget::ShownRGB(uint32_t raw) const {
  switch (s.bitCount) {
    case 8: return table[raw & 255];
    case 16: return Pixel16ToRGB(static_cast<uint16_t>(raw), s.is565);
    default: return raw & 0xFFFFFF;
  }
}

// Clips the rectangle itself, so callers may pass one reaching past the clip, but it must be in
// surface coordinates and raw must be in the surface's format.
void DrawTarget::FillSolid(RECT r, uint32_t raw) {
  r = Intersect(r, clip);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) PutRaw(s, x, y, raw);
}

void DrawTarget::FillWithBrush(RECT r, GdiObject* brush, uint32_t rop) {
  r = Intersect(r, clip);
  if (IsEmpty(r)) return;
  if (rop == DSTINVERT) {
    // The raw bits are flipped, so at 8 bits the index is inverted, not the colour: 5 becomes 250.
    // Doing it twice restores the pixels.
    const uint32_t mask = AllOnes(s.bitCount);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) PutRaw(s, x, y, GetRaw(s, x, y) ^ mask);
    return;
  }
  if (rop == BLACKNESS || rop == WHITENESS) {
    const uint32_t rgb = rop == WHITENESS ? 0xFFFFFF : 0;
    // At 8 bits the search covers the whole table, not just the static entries. This branch and
    // the one above return before the brush is looked at, so they work with a null brush.
    const uint32_t raw = s.bitCount == 8 ? Nearest(rgb, table) : s.bitCount == 16 ? To16(rgb, s.is565) : rgb;
    FillSolid(r, raw);
    return;
  }
  BrushPixels p;
  if (!PixelsOf(*this, brush, &p)) return;
  const bool invert = rop == PATINVERT;
  for (int y = r.top; y < r.bottom; ++y) {
    // Tiling is measured from the DC's origin and not from the rectangle's corner, so neighbouring
    // fills join without a seam. With org.x at 100 and a tile 8 wide, surface column 110 takes
    // tile column 2.
    const uint32_t* row = p.values.data() + static_cast<size_t>(PositiveMod(i64{y} - org.y, p.h)) * static_cast<size_t>(p.w);
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t v = row[PositiveMod(i64{x} - org.x, p.w)];
      PutRaw(s, x, y, invert ? GetRaw(s, x, y) ^ v : v);
    }
  }
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int index) { return Stock(index); }

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_NULL && style != PS_INSIDEFRAME) return nullptr;
  if (width < 0 || width > 64) return nullptr;
  GdiObject* p = NewObject(GdiObject::Kind::Pen);
  p->style = style;
  // Width 0 means one pixel. LineTo and Rectangle rely on a width of at least 1.
  p->penWidth = std::max(width, 1);
  p->color = color;
  return p;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  GdiObject* b = NewObject(GdiObject::Kind::Brush);
  b->style = static_cast<int>(BS_SOLID);
  b->color = color;
  return b;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  if (!ValidObject(bitmap) || bitmap->kind != GdiObject::Kind::Bitmap || !bitmap->pixels) return nullptr;
  // The copy is made before the brush exists, so a failure here leaves no half-made brush behind.
  // The brush then points at the copy, and the caller's bitmap is not referenced again.
  GdiObject* copy = CopyBitmap(bitmap);
  if (!copy) return nullptr;
  GdiObject* b = NewObject(GdiObject::Kind::Brush);
  b->style = static_cast<int>(BS_PATTERN);
  b->pattern = copy;
  return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_NULL: {
      GdiObject* b = NewObject(GdiObject::Kind::Brush);
      b->style = static_cast<int>(BS_NULL);
      return b;
    }
    default: return nullptr;
  }
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!ValidDC(dc)) return CLR_INVALID;
  const COLORREF old = dc->textColor;
  dc->textColor = color;
  return old;
}
COLORREF GetTextColor(HDC dc) { return ValidDC(dc) ? dc->textColor : CLR_INVALID; }

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (!ValidDC(dc)) return CLR_INVALID;
  const COLORREF old = dc->bkColor;
  dc->bkColor = color;
  return old;
}
COLORREF GetBkColor(HDC dc) { return ValidDC(dc) ? dc->bkColor : CLR_INVALID; }

int SetBkMode(HDC dc, int mode) {
  // 0 is not a valid mode, so it can report an error without being mistaken for a previous mode.
  if (!ValidDC(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}
int GetBkMode(HDC dc) { return ValidDC(dc) ? dc->bkMode : 0; }

int SetStretchBltMode(HDC dc, int mode) {
  if (!ValidDC(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}
int GetStretchBltMode(HDC dc) { return ValidDC(dc) ? dc->stretchMode : 0; }

bool MoveToEx(HDC dc, int x, int y, POINT* previous) {
  if (!ValidDC(dc)) return false;
  if (previous) *previous = dc->position;
  dc->position = POINT{x, y};
  return true;
}

bool LineTo(HDC dc, int x, int y) {
  DrawTarget t(dc);
  if (!t.ok) return false;
  const POINT from = dc->position;
  // The position moves before the pen is examined, so a null pen or a line wholly outside the clip
  // still advances it. It stays put only when the target could not be set up.
  dc->position = POINT{x, y};
  GdiObject* pen = PenOf(dc);
  if (pen->style == PS_NULL) return true;
  const uint32_t raw = t.Resolve(pen->color);
  const int width = pen->penWidth;
  // An even width cannot be centred: width 4 covers one pixel before the point and two after it,
  // while width 3 covers one on each side.
  const int before = (width - 1) / 2;  // a wide pen's square reaches this far left and up

  // The line's points in surface coordinates: step k of n along the longer axis, the other
  // axis rounded to the nearest pixel; the end point (step n) is left out.
  const i64 x0 = i64{from.x} + t.org.x, y0 = i64{from.y} + t.org.y;
  const i64 dx = i64{x} - from.x, dy = i64{y} - from.y;
  const i64 n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  if (n == 0) return true;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const i64 major0 = xMajor ? x0 : y0;
  const i64 majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const i64 minor0 = xMajor ? y0 : x0;
  const i64 minorDelta = xMajor ? dy : dx;
  // Only the steps whose point can touch the clip along the longer axis are visited.
  const i64 lo = xMajor ? t.clip.left : t.clip.top;
  const i64 hi = xMajor ? t.clip.right : t.clip.bottom;
  i64 kFirst, kLast;  // inclusive
  if (majorStep > 0) {
    // Solves for the steps whose position lies within the clip widened by the pen's width, which
    // allows for the reach of the square. With a clip of 0 to 640, width 1 and a start at -1000
    // going right, steps 999 to 1641 are visited. When the line runs backwards the roles of lo and
    // hi swap, as k then grows towards lo.
    kFirst = lo - width - major0;
    kLast = hi + width - major0;
  } else {
    kFirst = major0 - hi - width;
    kLast = major0 - lo + width;
  }
  kFirst = std::max<i64>(kFirst, 0);
  kLast = std::min<i64>(kLast, n - 1);
  for (i64 k = kFirst; k <= kLast; ++k) {
    const i64 major = major0 + k * majorStep;
    // Rounded half away from the start: floor((2 k d + n) / 2n) with the sign carried.
    const i64 num = 2 * k * (minorDelta < 0 ? -minorDelta : minorDelta) + n;
    // Adding n before dividing by 2n rounds to the nearest pixel. From (0, 0) to (5, 2), n is 5
    // and steps 0 to 4 give offsets 0, 0, 1, 1, 2. The sign is put back afterwards, so lines going
    // up and down round alike.
    const i64 off = num / (2 * n);
    const i64 minor = minor0 + (minorDelta < 0 ? -off : off);
    const i64 px = xMajor ? major : minor;
    const i64 py = xMajor ? minor : major;
    if (width == 1) {
      // The test is needed even after the steps were limited, because that range has a margin and
      // says nothing about the shorter axis.
      if (px >= t.clip.left && px < t.clip.right && py >= t.clip.top && py < t.clip.bottom)
        PutRaw(t.s, static_cast<int>(px), static_cast<int>(py), raw);
    } else {
      t.FillSolid(CutTo(Rect64{px - before, py - before, px - before + width, py - before + width}, t.clip), raw);
    }
  }
  return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DrawTarget t(dc);
  if (!t.ok) return false;
  i64 l = std::min(left, right), r = std::max(left, right);
  i64 tp = std::min(top, bottom), b = std::max(top, bottom);
  l += t.org.x, r += t.org.x, tp += t.org.y, b += t.org.y;
  GdiObject* pen = PenOf(dc);
  GdiObject* brush = BrushOf(dc);
  if (pen->style == PS_NULL) {
    t.FillWithBrush(CutTo(Rect64{l, tp, r - 1, b - 1}, t.clip), brush, PATCOPY);
    return true;
  }
  if (r <= l || b <= tp) return true;
  const uint32_t raw = t.Resolve(pen->color);
  const i64 w = pen->penWidth;
  // When the borders meet or overlap no inside is left, so the whole rectangle takes the pen's
  // colour. A rectangle 10 wide with a pen of 5 is such a case.
  if (r - l <= 2 * w || b - tp <= 2 * w) {
    t.FillSolid(CutTo(Rect64{l, tp, r, b}, t.clip), raw);
    return true;
  }
  t.FillWithBrush(CutTo(Rect64{l + w, tp + w, r - w, b - w}, t.clip), brush, PATCOPY);
  t.FillSolid(CutTo(Rect64{l, tp, r, tp + w}, t.clip), raw);
  t.FillSolid(CutTo(Rect64{l, b - w, r, b}, t.clip), raw);
  // The side bands run only between the top and bottom bands, so no border pixel is painted twice.
  // For (0, 0, 10, 8) with a pen of 2 the inside is 2..8 by 2..6 and the left band is 0..2 by
  // 2..6.
  t.FillSolid(CutTo(Rect64{l, tp + w, l + w, b - w}, t.clip), raw);
  t.FillSolid(CutTo(Rect64{r - w, tp + w, r, b - w}, t.clip), raw);
  return true;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!rect || !ValidObject(brush) || brush->kind != GdiObject::Kind::Brush) return 0;
  DrawTarget t(dc);
  if (!t.ok) return 0;
  const Rect64 r{i64{rect->left} + t.org.x, i64{rect->top} + t.org.y, i64{rect->right} + t.org.x,
                 i64{rect->bottom} + t.org.y};
  // The edges are not sorted, unlike in Rectangle: with left 10 and right 4 the cut is empty,
  // nothing is painted and the call still returns 1.
  t.FillWithBrush(CutTo(r, t.clip), brush, PATCOPY);
  return 1;
}

bool PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop) {
  if (rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS)
    return false;
  DrawTarget t(dc);
  if (!t.ok) return false;
  i64 l = i64{x} + t.org.x, tp = i64{y} + t.org.y;
  i64 r = l + w, b = tp + h;
  // A negative width puts the far edge before x: x 10 and w -4 give 10 and 6, which become 6..10,
  // so column 10 itself is not touched.
  if (r < l) std::swap(l, r);
  if (b < tp) std::swap(tp, b);
  t.FillWithBrush(CutTo(Rect64{l, tp, r, b}, t.clip), BrushOf(dc), rop);
  return true;
}

bool StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                uint32_t rop) {
  // Handled before the source is checked, so src may be null for these two operations.
  if (rop == BLACKNESS || rop == WHITENESS) return PatBlt(dest, x, y, w, h, rop);
  if (rop != SRCCOPY || !ValidDC(dest) || !ValidDC(src)) return false;
  // The source may be the screen while the destination is not.
  std::unique_lock<std::recursive_mutex> windows(detail::WindowMutex(), std::defer_lock);
  std::unique_lock<std::recursive_mutex> lock(FramebufferMutex(), std::defer_lock);
  // The mutexes are recursive because DrawTarget locks them again when the destination is on the
  // screen too. They must be taken before it, so that both places keep the same order.
  if (IsScreenDC(src)) {
    windows.lock();
    lock.lock();
  }
  DrawTarget t(dest);
  if (!t.ok) return false;
  Surface s;
  if (!SurfaceOf(src, &s)) return false;
  RECT sarea;
  const POINT sorg = AreaOf(src, s, &sarea);
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
  i64 dl = i64{x} + t.org.x, dt = i64{y} + t.org.y, dw = w, dh = h;
  i64 sl = i64{sx} + sorg.x, st = i64{sy} + sorg.y, sww = sw, shh = sh;
  // The signs must be compared before the sizes are made positive below. Two negative sizes cancel
  // out and give no mirroring.
  const bool mirrorX = (dw < 0) != (sww < 0);
  const bool mirrorY = (dh < 0) != (shh < 0);
  if (dw < 0) dl += dw, dw = -dw;
  if (dh < 0) dt += dh, dh = -dh;
  if (sww < 0) sl += sww, sww = -sww;
  if (shh < 0) st += shh, shh = -shh;
  const RECT r = CutTo(Rect64{dl, dt, dl + dw, dt + dh}, t.clip);
  if (IsEmpty(r)) return true;
  Converter convert(s, t);
  // The source column for each visible destination column is worked out once and reused for every
  // row. -1 marks a column outside the source, and its destination pixels keep their content.
  std::vector<int> columns(static_cast<size_t>(r.right - r.left));
  for (int px = r.left; px < r.right; ++px) {
    // Counted from the unclipped left edge, so clipping hides part of the picture without shifting
    // or rescaling it. Stretching 2 columns to 5 gives source columns 0, 0, 0, 1, 1, and mirrored
    // 1, 1, 0, 0, 0.
    const i64 i = px - dl;
    const i64 k = (mirrorX ? dw - 1 - i : i) * sww / dw;
    const i64 c = sl + k;
    columns[static_cast<size_t>(px - r.left)] = c >= sarea.left && c < sarea.right ? static_cast<int>(c) : -1;
  }
  for (int py = r.top; py < r.bottom; ++py) {
    const i64 j = py - dt;
    const i64 row = st + (mirrorY ? dh - 1 - j : j) * shh / dh;
    if (row < sarea.top || row >= sarea.bottom) continue;
    for (int px = r.left; px < r.right; ++px) {
      const int c = columns[static_cast<size_t>(px - r.left)];
      if (c >= 0) PutRaw(t.s, px, py, convert(GetRaw(s, c, static_cast<int>(row))));
    }
  }
  return true;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  DrawTarget t(dc);
  if (!t.ok) return CLR_INVALID;
  const i64 px = i64{x} + t.org.x, py = i64{y} + t.org.y;
  // GetRaw does not check its coordinates, so a point outside the clip has to be turned away here.
  if (px < t.clip.left || px >= t.clip.right || py < t.clip.top || py >= t.clip.bottom) return CLR_INVALID;
  return FromRGB(t.ShownRGB(GetRaw(t.s, static_cast<int>(px), static_cast<int>(py))));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  DrawTarget t(dc);
  if (!t.ok) return CLR_INVALID;
  const i64 px = i64{x} + t.org.x, py = i64{y} + t.org.y;
  if (px < t.clip.left || px >= t.clip.right || py < t.clip.top || py >= t.clip.bottom) return CLR_INVALID;
  const uint32_t raw = t.Resolve(color);
  PutRaw(t.s, static_cast<int>(px), static_cast<int>(py), raw);
  // Reads the colour back from the raw value, so the caller learns what the device shows, which
  // can differ from the colour asked for.
  return FromRGB(t.ShownRGB(raw));
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  DrawTarget t(dc);
  if (!t.ok) return CLR_INVALID;
  // Resolves and converts back without writing a pixel, so the answer follows the same matching as
  // drawing does.
  return FromRGB(t.ShownRGB(t.Resolve(color)));
}

// Drawing calls write straight to the surface, so no batch is waiting to be sent.
bool GdiFlush() { return true; }

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, uint32_t init, const void* bits,
                       const BITMAPINFO* info, uint32_t usage) {
  if (!header || (dc && !ValidDC(dc))) return nullptr;
  // This value has no positive counterpart in 32 bits, so the negation below would overflow.
  if (header->biHeight == std::numeric_limits<int32_t>::min()) return nullptr;
  const int width = header->biWidth;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // Without the flag, or with bits or info missing, the bitmap is still created but no pixels are
  // converted into it.
  const bool fill = (init & CBM_INIT) != 0 && bits && info;
  // The source description is checked before anything is made.
  int srcBits = 0, srcW = 0, srcH = 0;
  bool srcTopDown = false, src565 = false;
  std::array<uint32_t, 256> srcColours{};
  if (fill) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biWidth > 16384 ||
        h.biHeight == 0 || h.biHeight < -16384 || h.biHeight > 16384)
      return nullptr;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return nullptr;
    srcBits = h.biBitCount;
    srcW = h.biWidth;
    srcH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    srcTopDown = h.biHeight < 0;
    if (srcBits == 1 || srcBits == 4 || srcBits == 8) {
      if (h.biCompression != BI_RGB) return nullptr;
      const uint32_t most = 1u << srcBits;
      // The count is capped at what the depth can index, so a large biClrUsed cannot run past the
      // table. With 4 bits and 0 colours given, 16 are read. Entries not supplied stay black.
      const uint32_t n = h.biClrUsed == 0 ? most : std::min(h.biClrUsed, most);
      std::vector<PALETTEENTRY> pal;
      if (usage == DIB_PAL_COLORS) {
        const GdiObject* p = dc && dc->palette ? dc->palette : Stock(DEFAULT_PALETTE);
        pal = p->entries;
      }
      for (uint32_t i = 0; i < n; ++i) {
        if (usage == DIB_RGB_COLORS) {
          const RGBQUAD q = info->bmiColors[i];
          srcColours[i] = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
        } else {
          uint16_t index;
          // In this mode the table holds 16-bit palette indices, two bytes each, instead of
          // RGBQUADs. An index beyond the palette gives black.
          std::memcpy(&index, reinterpret_cast<const uint8_t*>(info->bmiColors) + 2 * i, 2);
          srcColours[i] = index < pal.size() ? EntryRGB(pal[index]) : 0;
        }
      }
    } else if (srcBits == 16 || srcBits == 32) {
      if (h.biCompression == BI_BITFIELDS) {
        uint32_t masks[3];
        std::memcpy(masks, info->bmiColors, sizeof masks);
        // The green mask alone tells the two 16-bit layouts apart: 0x07E0 is 5-6-5 and 0x03E0 is
        // 5-5-5. Without masks, 16-bit pixels are read as 5-5-5.
        if (srcBits == 16 && masks[1] == 0x07E0)
          src565 = true;
        else if (srcBits == 16 ? masks[1] != 0x03E0 : masks[1] != 0xFF00)
          return nullptr;
      } else if (h.biCompression != BI_RGB) {
        return nullptr;
      }
    } else if (srcBits != 24 || h.biCompression != BI_RGB) {
      return nullptr;
    }
  }
  const PixelFormat f = GetDisplayFormat();
  GdiObject* b = MakeBitmap(width, height, f.depth, true, f.greenMask == 0x07E0);
  if (!b) return nullptr;
  // Makes SurfaceOfBitmap leave the colour table null, so 8-bit pixels are read as hardware
  // palette indices.
  b->deviceBitmap = true;
  if (!fill) return b;

  // Rows convert into the screen's format: indexed sources through their colour table, an
  // 8-bit screen by nearest colour of the hardware palette (its own index when that shows the
  // same colour).
  std::array<PALETTEENTRY, 256> hw{};
  GetHardwarePalette(0, 256, hw.data());
  std::array<uint32_t, 256> hwTable{};
  for (int i = 0; i < 256; ++i) hwTable[i] = EntryRGB(hw[i]);
  auto toDevice = [&](uint32_t rgb) -> uint32_t {
    if (b->bitCount == 8) return Nearest(rgb, hwTable);
    return To16(rgb, b->is565);
  };
  std::array<uint32_t, 256> lut{};
  if (srcBits <= 8)
    for (int i = 0; i < (1 << srcBits); ++i)
      lut[i] = b->bitCount == 8 && hwTable[i] == srcColours[i] ? static_cast<uint32_t>(i) : toDevice(srcColours[i]);
  const Surface d = SurfaceOfBitmap(b);
  // Source rows are stepped by their padded length, not by the pixels used: 3 pixels at 24 bits
  // fill 9 bytes but take 12.
  const int rowBytes = DibRowBytes(srcW, srcBits);
  const auto* in = static_cast<const uint8_t*>(bits);
  // The bitmap's size comes from header and the source's from info, so only the part both have is
  // copied, aligned at the top left. Pixels beyond it are not written here.
  const int rows = std::min(height, srcH), cols = std::min(width, srcW);
  // No 24-bit colour equals this starting value, so the first pixel is always converted.
  uint32_t lastRgb = 0xFFFFFFFF, lastRaw = 0;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = in + static_cast<ptrdiff_t>(srcTopDown ? y : srcH - 1 - y) * rowBytes;
    for (int x = 0; x < cols; ++x) {
      uint32_t raw;
      if (srcBits <= 8) {
        // Packed pixels run from the high bits down. At 4 bits, x 3 is the low half of byte 1; at
        // 1 bit, x 10 is byte 1 shifted right by 5.
        uint32_t index;
        if (srcBits == 8)
          index = row[x];
        else if (srcBits == 4)
          index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        else
          index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        raw = lut[index];
      } else {
        uint32_t rgb;
        if (srcBits == 16) {
          uint16_t p;
          std::memcpy(&p, row + 2 * x, 2);
          rgb = Pixel16ToRGB(p, src565);
        } else if (srcBits == 24) {
          rgb = (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
        } else {
          uint32_t p;
          std::memcpy(&p, row + 4 * x, 4);
          rgb = p & 0xFFFFFF;
        }
        if (rgb != lastRgb) {
          lastRgb = rgb;
          lastRaw = toDevice(rgb);
        }
        raw = lastRaw;
      }
      PutRaw(d, x, y, raw);
    }
  }
  return b;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  GdiObject* r = NewObject(GdiObject::Kind::Region);
  // The edges are sorted, so corners given in either order make the same region.
  r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return r;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int GetClipBox(HDC dc, RECT* rect) {
  if (!rect) return ERROR;
  DrawTarget t(dc);
  if (!t.ok) return ERROR;
  // The clip is held in surface coordinates, so the origin is taken off again to answer in the
  // DC's own.
  const Rect64 r{i64{t.clip.left} - t.org.x, i64{t.clip.top} - t.org.y, i64{t.clip.right} - t.org.x,
                 i64{t.clip.bottom} - t.org.y};
  *rect = RECT{static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
               static_cast<int32_t>(r.bottom)};
  return RegionType(*rect);
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (!ValidDC(dc)) return ERROR;
  if (!region) {
    dc->hasClip = false;
    return SIMPLEREGION;
  }
  if (!ValidObject(region) || region->kind != GdiObject::Kind::Region) return ERROR;
  dc->hasClip = true;
  // The rectangle is copied, so the region can be changed or deleted afterwards without affecting
  // the DC.
  dc->clip = region->rect;
  RECT box;
  return GetClipBox(dc, &box);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!ValidDC(dc)) return ERROR;
  RECT r{left, top, right, bottom};
  if (IsEmpty(r)) r = RECT{left, top, left, top};
  // hasClip must be read before it is set on the next line, or an unused old rectangle would be
  // intersected. This call can only narrow an existing clip: 0..100 with 50..200 leaves 50..100.
  // An inverted rectangle was made empty above and so hides everything.
  dc->clip = dc->hasClip ? Intersect(dc->clip, r) : r;
  dc->hasClip = true;
  RECT box;
  return GetClipBox(dc, &box);
}

bool GetDCOrgEx(HDC dc, POINT* origin) {
  if (!origin || !ValidDC(dc)) return false;
  if (dc->kind != DeviceContext::Kind::Window) {
    *origin = POINT{0, 0};
    return true;
  }
  std::lock_guard<std::recursive_mutex> lock(detail::WindowMutex());
  RECT r;
  if (!detail::WindowScreenRect(dc->hwnd, &r)) return false;
  *origin = POINT{r.left, r.top};
  return true;
}

uint32_t GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  if (!ValidObject(palette) || palette->kind != GdiObject::Kind::Palette || palette->entries.empty())
    return CLR_INVALID;
  const auto n = static_cast<uint32_t>(palette->entries.size());
  // An index colour is not searched for but limited to the last entry: 300 in a palette of 256
  // gives 255. The empty palette was refused above, so n - 1 cannot wrap.
  if ((color >> 24) == 1) return std::min<uint32_t>(color & 0xFFFF, n - 1);
  const uint32_t rgb = ToRGB(color);
  uint32_t best = 0;
  int bestD = std::numeric_limits<int>::max();
  for (uint32_t i = 0; i < n; ++i) {
    const int d = Distance(rgb, EntryRGB(palette->entries[i]));
    if (d < bestD) {
      bestD = d;
      best = i;
      // Nothing can be closer than an exact match, so the search ends at the first one.
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace plat
