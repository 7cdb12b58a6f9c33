#include "gamelib/gfx/drawing_primitives.h"

#include <algorithm>
#include <cstdlib>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/colour_tables.h"
#include "gamelib/gfx/draw_clip.h"
#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"

namespace {

constexpr uint32_t kRGBFlag = 0x80000000u;
constexpr int32_t kDarken = 1;
constexpr int32_t kLighten = 2;
constexpr int32_t kBlend = 3;

// Cuts the rectangle to the draw clip and to the active port, and points the blitter at its
// top-left corner; false when nothing is left or no port is active. The port's own bounds keep
// a clip wider than the port from writing outside its pixels.
bool PrepareRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  const Offport* port = gpActiveOffport;
  if (port == nullptr || _dbase == nullptr) return false;
  left = std::max({left, _dcleft, 0});
  top = std::max({top, _dctop, 0});
  right = std::min({right, _dcright, port->width});
  bottom = std::min({bottom, _dcbottom, port->height});
  if (left >= right || top >= bottom) return false;
  BSetPoint(left, top);
  return true;
}

void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t pixel, int32_t depth) {
  uint32_t pattern = pixel;
  if (depth == 8) {
    pattern = (pixel & 0xFF) * 0x01010101u;
  } else if (depth == 16) {
    pattern = (pixel & 0xFFFF) * 0x00010001u;
  }
  BVFill(bottom - top, (right - left) * _dbytesper, pattern);
}

// Bresenham's walk along the major axis u from u1 to u2 (u1 < u2), the minor axis v moving by
// sv; each run is a stretch [from, to) of u at one v, handed to run(from, to, v).
template <typename Run>
void MajorAxisRuns(int32_t u1, int32_t v1, int32_t u2, int32_t du, int32_t dv, int32_t sv, Run run) {
  int32_t d = 2 * dv - du;
  int32_t v = v1, from = u1;
  for (int32_t u = u1 + 1; u <= u2; ++u) {
    if (d < 0) {
      d += 2 * dv;
    } else {
      run(from, u, v);
      v += sv;
      from = u;
      d += 2 * (dv - du);
    }
  }
  run(from, u2 + 1, v);
}

// A line as runs: stretches of pixels in one column (steep lines) or one row (flat lines), each
// handed to draw(left, top, right, bottom). Stepping starts from the end with the smaller major
// coordinate, so both directions give the same pixels.
template <typename Draw>
void LineRuns(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Draw draw) {
  // Coordinates are 16-bit values.
  x1 = static_cast<int16_t>(x1);
  y1 = static_cast<int16_t>(y1);
  x2 = static_cast<int16_t>(x2);
  y2 = static_cast<int16_t>(y2);
  if (x1 == x2) {
    draw(x1, std::min(y1, y2), x1 + 1, std::max(y1, y2) + 1);
    return;
  }
  if (y1 == y2) {
    draw(std::min(x1, x2), y1, std::max(x1, x2) + 1, y1 + 1);
    return;
  }
  const int32_t dx = std::abs(x2 - x1);
  const int32_t dy = std::abs(y2 - y1);
  if (dy > dx) {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    MajorAxisRuns(y1, x1, y2, dy, dx, x2 > x1 ? 1 : -1,
                  [&draw](int32_t from, int32_t to, int32_t x) { draw(x, from, x + 1, to); });
  } else {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    MajorAxisRuns(x1, y1, x2, dx, dy, y2 > y1 ? 1 : -1,
                  [&draw](int32_t from, int32_t to, int32_t y) { draw(from, y, to, y + 1); });
  }
}

}  // namespace

void DRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) {
  if (!PrepareRect(left, top, right, bottom)) return;
  const Offport* port = gpActiveOffport;
  const uint32_t pixel = (color & kRGBFlag) ? RGBToPixel(port, color) : color;
  Fill(left, top, right, bottom, pixel, port->depth);
}

void DFrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) {
  DRect(left, top, right, top + 1, color);
  DRect(right - 1, top, right, bottom, color);
  DRect(left, bottom - 1, right, bottom, color);
  DRect(left, top, left + 1, bottom, color);
}

void DEffectRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t value1, uint32_t value2,
                 int32_t effect) {
  if (!PrepareRect(left, top, right, bottom)) return;
  const Offport* port = gpActiveOffport;
  const int32_t rows = bottom - top;
  const int32_t columns = right - left;
  if (port->depth == 8) {
    if (effect == 0) Fill(left, top, right, bottom, value1, 8);
    return;
  }
  if (port->depth != 16) return;
  switch (effect) {
    case 0:
      Fill(left, top, right, bottom, value1, 16);
      break;
    case kDarken:
      if (value1 <= 7) B1Effect16(rows, columns, static_cast<int32_t>(value1));
      break;
    case kLighten:
      if (value1 <= 7) B2Effect16(rows, columns, static_cast<int32_t>(value1));
      break;
    case kBlend:
      if (value1 >= static_cast<uint32_t>(kPercentTableCount) || pt16PercentTableBase == nullptr) break;
      pt16PercentTable = pt16PercentTableBase + value1 * kPercentTableEntries;
      if (port->pixFormat == PIXFORMAT_555) {
        B3Effect16a(rows, columns, value2);
      } else {
        B3Effect16b(rows, columns, value2);
      }
      break;
    default:
      break;
  }
}

void DLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
  LineRuns(x1, y1, x2, y2, [color](int32_t l, int32_t t, int32_t r, int32_t b) { DRect(l, t, r, b, color); });
}

void DEffectLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value1, uint32_t value2, int32_t effect) {
  LineRuns(x1, y1, x2, y2, [=](int32_t l, int32_t t, int32_t r, int32_t b) {
    DEffectRect(l, t, r, b, value1, value2, effect);
  });
}
