/*
 * Implements the pixel canvas that sprite painters draw on, and the lookup of their parameters.
 * Reset sizes and clears a frame, the drawing calls then write colour indices into it row by row,
 * and CropToOpaque can trim the result. Shapes may run over the edge: FillRect clips its own
 * bounds, and the other shapes reach the pixels through Put, which drops what lies outside.
 */
#include "tools/sprite_art.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sprite_art {

void Frame::Reset(int width, int height, int anchorX, int anchorY) {
  // Negative sizes become an empty canvas, which keeps the pixel count below from wrapping to a
  // huge size_t.
  w = std::max(0, width);
  h = std::max(0, height);
  xOff = -anchorX;
  yOff = -anchorY;
  px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kTransparent);
}

bool Frame::CropToOpaque() {
  // The box starts inside out, so the first opaque pixel sets all four edges and x1 stays -1 if
  // there is none.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (At(x, y) != kTransparent) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return false;
  if (x0 == 0 && y0 == 0 && x1 == w - 1 && y1 == h - 1) return true;
  Frame c;
  c.w = x1 - x0 + 1;
  c.h = y1 - y0 + 1;
  // Moving the corner by the columns and rows cut keeps the anchor in place: xOff -10 with 3 empty
  // columns on the left becomes -7.
  c.xOff = xOff + x0;
  c.yOff = yOff + y0;
  c.px.resize(static_cast<size_t>(c.w) * static_cast<size_t>(c.h));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      c.px[static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x)] = At(x0 + x, y0 + y);
  *this = std::move(c);
  return true;
}

void Frame::Put(int x, int y, uint8_t c) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = c;
}

uint8_t Frame::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return kTransparent;
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

void Frame::FillRect(int x, int y, int width, int height, uint8_t c) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(w, x + width), y1 = std::min(h, y + height);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) px[static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(xx)] = c;
}

void Frame::Line(int x0, int y0, int x1, int y1, uint8_t c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // Bresenham's integer line: err holds the distance from the ideal line for both axes, so one
  // loop serves every slope. Both end points are drawn, and equal ones give a single pixel.
  int err = dx + dy;
  for (;;) {
    Put(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Frame::FillPolygon(const std::vector<std::pair<int, int>>& points, uint8_t c) {
  if (points.size() < 3) return;
  int top = h, bottom = -1;
  for (const auto& p : points) {
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, h - 1);
  std::vector<double> xs;
  for (int y = top; y <= bottom; ++y) {
    const double yc = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& a = points[i];
      const auto& b = points[(i + 1) % points.size()];
      // The points are whole numbers and yc ends in .5, so no vertex lies on the scan line and a
      // horizontal edge is not counted. Each row therefore gets an even number of crossings, which
      // pair up below.
      if ((a.second <= yc && b.second > yc) || (b.second <= yc && a.second > yc)) {
        xs.push_back(a.first + (yc - a.second) * (b.first - a.first) / double(b.second - a.second));
      }
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // The right end is exclusive: crossings at 2.0 and 5.0 fill columns 2, 3 and 4, so polygons
      // sharing an edge don't overlap there.
      for (int x = static_cast<int>(xs[i] + 0.5); x < static_cast<int>(xs[i + 1] + 0.5); ++x) Put(x, y, c);
    }
  }
}

void Frame::Disc(int cx, int cy, int r, uint8_t c) { Ellipse(cx, cy, r, r, c); }

void Frame::Ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
  if (rx < 0 || ry < 0) return;
  // Using r * (r + 1) in place of r squared rounds the shape out. With both radii 2 the limit is
  // 6: (2, 1) gives 5 and is drawn, (2, 2) gives 8 and is not. A zero radius still draws a line or
  // a single pixel.
  const long rx2 = static_cast<long>(rx) * rx + rx, ry2 = static_cast<long>(ry) * ry + ry;
  for (int y = -ry; y <= ry; ++y)
    for (int x = -rx; x <= rx; ++x)
      if (static_cast<long>(x) * x * ry2 + static_cast<long>(y) * y * rx2 <= rx2 * ry2) Put(cx + x, cy + y, c);
}

void Frame::Ring(int cx, int cy, int r, uint8_t c) {
  // Midpoint circle: one eighth is stepped and mirrored into the other seven. A negative radius
  // fails the loop test at once and draws nothing.
  int x = r, y = 0, err = 1 - r;
  while (x >= y) {
    const int pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : pts) Put(cx + p[0], cy + p[1], c);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

int Frame::OpaqueCount() const {
  return static_cast<int>(std::count_if(px.begin(), px.end(), [](uint8_t v) { return v != kTransparent; }));
}

int RowSpec::Int(const std::string& key, int def) const {
  const auto it = params.find(key);
  if (it == params.end() || it->second.empty()) return def;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  // The whole value must be a number: "12x" gives def, not 12.
  return (end && *end == '\0') ? static_cast<int>(v) : def;
}

std::string RowSpec::Str(const std::string& key, const std::string& def) const {
  const auto it = params.find(key);
  // A key present with an empty value returns "", whereas Int returns def for it.
  return it == params.end() ? def : it->second;
}

}  // namespace sprite_art
