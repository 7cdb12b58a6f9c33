// The painters of the still sprite rows: interface pictures, buildings and forts, construction
// stages, settlement terrain objects, the world map's settlement and army pictures, the race
// flags, the event icons and the race pictures.
//
// Everything on the settlement grid is drawn in one isometric projection: a tile is a 100 by 50
// diamond, ground point (u, v) (u towards the screen's lower right, v towards its lower left)
// lies at x = u - v, y = (u + v) / 2 from the footprint's top corner, and height z lifts it. Boxes
// show three faces: the top lit, the face towards the lower right mid, the face towards the lower
// left dark.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/list_icons.h"
#include "tools/sprite_art.h"

namespace sprite_art {
namespace {

constexpr double kPi = 3.14159265358979323846;

// --- a 3 by 5 pixel font for signs, glyph rows and tool pictures --------------------------------

struct Glyph {
  // One character and its picture: five rows from top to bottom, three columns each, where '#' is
  // a set pixel and anything else stays blank. Text reads columns 0 to 2 without checking the
  // length, so a row string shorter than three would be read past its end.
  char c;
  const char* rows[5];
};

// Holds capitals only, because Text upper-cases what it is given. The order is free, since
// FindGlyph scans from the start, but each of the 40 characters that PaintIface lists for its
// glyph cells needs an entry here, or its cell stays blank.
constexpr Glyph kGlyphs[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {'+', {"...", ".#.", "###", ".#.", "..."}}, {'-', {"...", "...", "###", "...", "..."}},
    {'!', {".#.", ".#.", ".#.", "...", ".#."}}, {'?', {"##.", "..#", ".#.", "...", ".#."}},
};

// Returns a pointer into the constant table, which callers may keep but not free, or null for a
// character without a picture, such as a space. Text treats null as a blank cell.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

// Text at (x, y) (top left), each font pixel a scale by scale square; 4 * scale per letter.
void Text(Frame* f, int x, int y, const std::string& s, uint8_t c, int scale = 1) {
  for (char ch : s) {
    // The cast to unsigned char comes first because toupper is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    const Glyph* g = FindGlyph(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    if (g != nullptr)
      for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
          if (g->rows[r][k] == '#') f->FillRect(x + k * scale, y + r * scale, scale, scale, c);
    // The pen moves on even when no glyph was found, so unknown characters leave a gap instead of
    // closing up. The step is three font pixels plus one of spacing: "AB" at x = 10 and scale 2
    // puts A at 10 and B at 18.
    x += 4 * scale;
  }
}

// The last letter's spacing column is taken off again, so the width is that of the visible pixels:
// three letters at scale 1 give 3 * 4 - 1 = 11. Empty text gives 0 rather than minus one scale,
// which keeps widths computed from it from going negative.
int TextWidth(const std::string& s, int scale = 1) { return s.empty() ? 0 : static_cast<int>(s.size()) * 4 * scale - scale; }

// --- colours ------------------------------------------------------------------------------------

// The three faces of a box and a darker edge.
struct Tone {
  // The order of the fields matters, because tones are written as brace lists throughout the file:
  // top, then the face towards the lower right, then the face towards the lower left, then the
  // edge. Gable, Cylinder and Dome use the same fields as plain light, middle and dark shades.
  uint8_t top, right, left, edge;
};

// Builds the faces from one step of the grey ramp and clamps to its ends, 0 and 31, so any base in
// that range works. Base 10 gives 17, 10, 3 and 0; base 27 gives 31, 27, 20 and 16. Near the ends
// two faces can come out closer together than the usual seven steps.
Tone GreyTone(int base) {
  return {Grey(std::min(31, base + 7)), Grey(base), Grey(std::max(0, base - 7)), Grey(std::max(0, base - 11))};
}
// Takes every second shade of the race's ramp, from light to dark, so a roof in race colours has
// the same lighting as a grey one. The race is passed on as it is; Owner tests for -1 before it
// calls this.
Tone RaceTone(int race) { return {RaceShade(race, 6), RaceShade(race, 4), RaceShade(race, 2), RaceShade(race, 0)}; }
constexpr Tone kBrick{kLightRed, kDarkRed, kDarkBrown, kBlack};
constexpr Tone kWood{kTan, kBrown, kDarkBrown, kBlack};
constexpr Tone kGlass{kCyan, kLightBlue, kBlue, kBlack};
constexpr Tone kLeaf{kLightGreen, kGreen, kDarkBrown, kBlack};

// A race's roof tone, or the given tone outside race sets.
Tone Owner(const RowSpec& spec, Tone other) { return spec.race >= 0 ? RaceTone(spec.race) : other; }

// A small deterministic generator: pictures must not change between runs.
struct Dice {
  // The whole state is this one number, so the sequence depends on nothing but the seed and the
  // calls made so far. Adding, removing or reordering a call to Next changes everything that is
  // drawn after it from the same Dice.
  uint32_t s;
  // The multiplication spreads neighbouring seeds far apart, so that frame 0 and frame 1 of a row
  // do not start with similar states. The arithmetic is meant to wrap, which is well defined for
  // unsigned numbers.
  explicit Dice(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  int Next(int n) {
    // The state advances before the range is looked at, so a call with n of 0 or less still uses
    // up one step although it returns 0.
    s = s * 1103515245u + 12345u;
    // Uses the upper half of the state, because the low bits of a generator with a power-of-two
    // modulus repeat after a few steps. The result lies in 0 to n - 1.
    return n <= 0 ? 0 : static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
  }
};

// --- isometric drawing --------------------------------------------------------------------------

struct Iso {
  // The projection for one picture together with the frame it draws on. The frame is borrowed, not
  // owned, so an Iso must not outlive the Frame handed to Canvas or TerrainCanvas. There is no
  // depth test anywhere: later shapes cover earlier ones, so callers have to draw from back to
  // front, that is by rising u + v.
  Frame* f;
  double ox, oy;  // canvas point of the footprint's top corner
  double n;       // footprint side in ground units (50 a tile)

  // With the top corner at (50, 0), ground point (50, 0) lands on (100, 25) and (50, 50) on (50,
  // 50); a height of 10 lifts the latter to (50, 40). Rounding happens once, here, so two faces
  // that share a ground point also share the pixel and no gap opens between them.
  std::pair<int, int> P(double u, double v, double z = 0) const {
    return {static_cast<int>(std::lround(ox + u - v)), static_cast<int>(std::lround(oy + (u + v) / 2 - z))};
  }
  // The corners must be given in order around the outline; swapping two neighbours would turn the
  // face into a bow tie.
  void Quad(std::pair<int, int> a, std::pair<int, int> b, std::pair<int, int> c, std::pair<int, int> d, uint8_t col) const {
    f->FillPolygon({a, b, c, d}, col);
  }
  // The ground rectangle u0..u1, v0..v1 at height z.
  void Flat(double u0, double v0, double u1, double v1, double z, uint8_t col) const {
    Quad(P(u0, v0, z), P(u1, v0, z), P(u1, v1, z), P(u0, v1, z), col);
  }
  // Draws only the faces a viewer in front can see, the ones at u1 and v1 and the top. The
  // arguments therefore need u0 < u1 and v0 < v1. To stack boxes, pass the height where the lower
  // one ends as z0, as KindBunker does with its second step.
  void Box(double u0, double v0, double u1, double v1, double z0, double h, Tone t) const {
    const double z1 = z0 + h;
    Quad(P(u0, v1, z0), P(u1, v1, z0), P(u1, v1, z1), P(u0, v1, z1), t.left);   // towards lower left
    Quad(P(u1, v0, z0), P(u1, v1, z0), P(u1, v1, z1), P(u1, v0, z1), t.right);  // towards lower right
    Flat(u0, v0, u1, v1, z1, t.top);
    // The nearest upright corner, where both walls meet, gets its line last; drawn earlier, the
    // wall polygons would cover it.
    const auto a = P(u1, v1, z0), b = P(u1, v1, z1);
    f->Line(a.first, a.second, b.first, b.second, t.edge);
  }
  // A roof ridge along u over the box u0..u1, v0..v1 whose walls end at height z.
  void Gable(double u0, double v0, double u1, double v1, double z, double rise, Tone t) const {
    // The ridge runs half way between v0 and v1. The far slope is painted first and the near one
    // after it, then the triangle at u1 that closes the end facing the viewer. The walls are not
    // part of this: the caller draws a Box up to height z before it.
    const double vm = (v0 + v1) / 2;
    Quad(P(u0, v0, z), P(u1, v0, z), P(u1, vm, z + rise), P(u0, vm, z + rise), t.right);
    Quad(P(u0, vm, z + rise), P(u1, vm, z + rise), P(u1, v1, z), P(u0, v1, z), t.top);
    f->FillPolygon({P(u1, v0, z), P(u1, v1, z), P(u1, vm, z + rise)}, t.left);
    const auto a = P(u0, vm, z + rise), b = P(u1, vm, z + rise);
    f->Line(a.first, a.second, b.first, b.second, t.edge);
  }
  // Windows along the two visible walls of a box, lit or dark.
  void Windows(double u0, double v0, double u1, double v1, double z0, double h, bool lit, int rows = 1) const {
    // Meant to be called after the Box with the same rectangle, since the panes are placed on its
    // two visible walls and the wall fill would cover them.
    const uint8_t c = lit ? kGold : Grey(3);
    for (int r = 0; r < rows; ++r) {
      // Spreads the rows evenly and keeps them off the floor and the eaves: two rows on a wall 30
      // high sit at 10 and 20 above z0, one row at 15.
      const double z = z0 + h * (r + 1) / (rows + 1);
      // Panes stand 7 units apart, begin 5 from one end and stop 4 before the other. A wall
      // shorter than 9 units therefore gets none.
      for (double v = v0 + 5; v <= v1 - 4; v += 7) {
        const auto p = P(u1, v, z);
        f->FillRect(p.first - 1, p.second - 2, 2, 3, c);
      }
      for (double u = u0 + 5; u <= u1 - 4; u += 7) {
        const auto p = P(u, v1, z);
        f->FillRect(p.first, p.second - 2, 2, 3, c);
      }
    }
  }
  // An upright cylinder on ground point (u, v), radius r pixels, from z0 up h; shaped by taper
  // (0 straight, > 0 a cooling tower's waist).
  void Cylinder(double u, double v, double r, double z0, double h, Tone t, double taper = 0) const {
    // Works in pixel rows from the bottom up. A row paints just the front half of its rim, and as
    // the next row sits one pixel higher, the curves stack up into the visible wall. The top is
    // closed afterwards with two ellipses.
    const auto base = P(u, v, z0);
    for (int dz = 0; dz <= static_cast<int>(h); ++dz) {
      const double k = h > 0 ? dz / h : 0;
      // The sine is 0 at both ends and 1 half way up, so the taper narrows the middle alone: a
      // taper of 0.3 leaves 70 percent of the radius at the waist and the full radius at foot and
      // mouth.
      const double rr = r * (1 - taper * std::sin(kPi * k));
      const int y = base.second - dz;
      for (int dx = -static_cast<int>(rr); dx <= static_cast<int>(rr); ++dx) {
        const double side = dx / std::max(1.0, rr);
        // Three vertical bands, dark on the left and light on the right, which matches the
        // lower-right faces of the boxes being lighter than the lower-left ones.
        const uint8_t c = side < -0.35 ? t.left : (side < 0.45 ? t.right : t.top);
        // How far the front of the rim lies below the centre line in this column. It is half the
        // height of a true circle because ground circles appear twice as wide as high. The max
        // keeps the square root from a tiny negative value at the outermost columns.
        const int ry = static_cast<int>(std::sqrt(std::max(0.0, 1 - side * side)) * rr / 2);
        f->Put(base.first + dx, y + ry, c);
        // The bottom row also fills the space between the centre line and the rim. Without it a
        // cylinder lower than its own rim depth would show the ground through its foot.
        if (dz == 0)
          for (int yy = 0; yy < ry; ++yy) f->Put(base.first + dx, y + yy, c);
      }
    }
    const double rt = r * (1 - taper * std::sin(kPi));
    f->Ellipse(base.first, base.second - static_cast<int>(h), static_cast<int>(rt), static_cast<int>(rt / 2), t.top);
    // The smaller ellipse inside the lid reads as the mouth of a chimney or tank. Tones with a
    // black edge use their left shade here instead, so a brick stack gets a dark brown mouth
    // rather than a black hole.
    f->Ellipse(base.first, base.second - static_cast<int>(h), std::max(0, static_cast<int>(rt) - 2),
               std::max(0, static_cast<int>(rt / 2) - 1), t.edge == kBlack ? t.left : t.edge);
  }
  // A half dome on ground point (u, v) at height z0.
  void Dome(double u, double v, double r, double z0, Tone t) const {
    const auto c = P(u, v, z0);
    const int ir = static_cast<int>(r);
    for (int dy = -ir; dy <= ir / 2; ++dy)
      for (int dx = -ir; dx <= ir; ++dx) {
        // Doubling the distance below the centre squeezes the lower part to half height, so the
        // dome ends in the same flat ellipse as a cylinder's rim. A dome of radius 10 reaches 10
        // pixels above its centre and 5 below.
        const double yy = dy < 0 ? dy : dy * 2.0;
        if (dx * dx + yy * yy > r * r) continue;
        // Grows towards the upper right, the side the light comes from, and falls towards the
        // lower left; the two thresholds cut the surface into three shades.
        const double light = (dx - dy) / (1.6 * r);
        const uint8_t col = light < -0.25 ? t.left : (light < 0.25 ? t.right : t.top);
        f->Put(c.first + dx, c.second + dy, col);
      }
    f->Put(c.first + ir / 3, c.second - ir * 2 / 3, kWhite);
  }
  // A lattice mast from ground point (u, v): two legs and braces, h high.
  void Lattice(double u, double v, double halfW, double z0, double h, uint8_t col) const {
    // The half width and the height are in pixels, not ground units, and the legs run together to
    // one pixel on either side of the centre. Nothing is filled, so whatever stands behind the
    // mast shows through it.
    const auto b = P(u, v, z0);
    const int x0 = b.first - static_cast<int>(halfW), x1 = b.first + static_cast<int>(halfW);
    const int top = b.second - static_cast<int>(h);
    f->Line(x0, b.second, b.first - 1, top, col);
    f->Line(x1, b.second, b.first + 1, top, col);
    for (int y = b.second - 4; y > top + 2; y -= 6) {
      // The share of the height reached so far; the cross braces shrink with it and stay between
      // the legs. Half way up a mast with a half width of 6 they span 3 pixels to each side.
      const double k = double(b.second - y) / std::max(1.0, h);
      const int w = static_cast<int>(halfW * (1 - k));
      f->Line(b.first - w, y, b.first + w, y - 5, col);
      f->Line(b.first + w, y, b.first - w, y - 5, col);
    }
  }
};

// --- the frame layouts of the settlement grid ---------------------------------------------------

// The diamond of a footprint of `size` tiles relative to the anchor (the bottom corner of the
// anchor tile's box): its top corner and its side in ground units.
struct Footprint {
  // Offsets from the anchor, in canvas pixels; the top corner lies above the anchor, hence the
  // negative topY values.
  int topX, topY;
  double n;
};

Footprint FootprintOf(int size) {
  // The anchor tile is the leftmost tile of the footprint. For size 2 its ground square is u 0 to
  // 50, v 50 to 100, and its bottom corner falls at x = 50 + 50 - 100 = 0, y = -75 + 150 / 2 = 0,
  // the anchor itself. The same sum works for 250 units with (200, -150). Sizes 3 and 4 take the
  // one-tile case at the end.
  if (size >= 5) return {200, -150, 250};
  if (size == 2) return {50, -75, 100};
  return {0, -50, 50};
}

// The canvas of a size: width, height (the anchor comes from the recipe).
Iso Canvas(Frame* out, const RowSpec& spec, int size) {
  // The default canvases just hold the footprint and leave room above it for height. With the
  // anchor at (50, 165), a size 2 footprint has its top corner at (100, 90) and its lowest point
  // at y = 190, the bottom of the canvas. A row can override either measure with its w and h
  // parameters.
  int w = 100, h = 120;
  if (size >= 5) {
    w = 500;
    h = 320;
  } else if (size == 2) {
    w = 200;
    h = 190;
  }
  w = spec.Int("w", w);
  h = spec.Int("h", h);
  // Resetting comes before any drawing, and the returned Iso points at this same frame. A caller
  // that needs two pictures at once therefore needs two frames, as the idle loop in PaintBuilding
  // does.
  out->Reset(w, h, spec.anchorX, spec.anchorY);
  const Footprint fp = FootprintOf(size);
  return Iso{out, double(spec.anchorX + fp.topX), double(spec.anchorY + fp.topY), fp.n};
}

// The name sign in front of a building: a white board on two posts near the front corner.
void Sign(const Iso& iso, const std::string& text) {
  // Rows without a sign parameter pass empty text, which would otherwise leave a blank board on
  // posts.
  if (text.empty()) return;
  const auto p = iso.P(iso.n * 0.97, iso.n * 0.62);
  // Two pixels on either side hold the black border and a white margin: "AB" is 7 wide and gets a
  // board of 11. The height of 9 is the same margin around the five rows of the font.
  const int w = TextWidth(text) + 4, h = 9;
  const int x = p.first - w / 2, y = p.second - h - 4;
  iso.f->FillRect(x + 1, y + h, 1, 4, kDarkBrown);
  iso.f->FillRect(x + w - 2, y + h, 1, 4, kDarkBrown);
  iso.f->FillRect(x, y, w, h, kBlack);
  iso.f->FillRect(x + 1, y + 1, w - 2, h - 2, kWhite);
  Text(iso.f, x + 2, y + 2, text, kBlack);
}

// The ground under a building: paving (or a deck at sea) over the whole footprint.
void Pad(const Iso& iso, uint8_t fill, uint8_t rim) {
  // The rim colour covers the whole diamond first and the fill goes over it two units in, so the
  // border needs no lines of its own. As this covers the footprint, it has to be the first thing
  // drawn.
  iso.Flat(0, 0, iso.n, iso.n, 0, rim);
  iso.Flat(2, 2, iso.n - 2, iso.n - 2, 0, fill);
}

// A smoke puff rising from (x, y) at phase p (0..7): it grows and drifts as it climbs.
void Smoke(Frame* f, int x, int y, int p) {
  for (int k = 0; k < 3; ++k) {
    // Three puffs share one cycle, three steps apart: phase 0 shows them at steps 0, 3 and 6. The
    // remainder makes phase 7 lead back into phase 0, so the plume loops without a jump. From step
    // 0 to 7 a puff climbs 28 pixels and its radius grows from 2 to 5.
    const int q = (p + k * 3) % 8;
    const int r = 2 + q / 2;
    const int px = x + q / 2 + (k == 1 ? 1 : 0), py = y - 3 - q * 4;
    f->Disc(px, py, r, Grey(std::min(31, 16 + q * 2)));
    f->Disc(px - 1, py - 1, std::max(1, r - 2), Grey(std::min(31, 20 + q * 2)));
  }
}

// A beacon that blinks with the phase.
void Beacon(Frame* f, std::pair<int, int> p, bool on) {
  // The point is the foot of the mast, with the lamp on top of it. Mast and lamp cover the same
  // pixels whether on or off, so blinking changes colours but not the outline.
  f->FillRect(p.first, p.second - 3, 1, 3, Grey(6));
  f->FillRect(p.first - 1, p.second - 5, 3, 2, on ? kLightRed : kDarkRed);
}

// Rubble: broken slabs and beams scattered over the pad.
void Rubble(const Iso& iso, uint32_t seed) {
  Dice d(seed);
  // The amount follows the area: a one-tile site of 50 units gets 2500 / 120 + 8 = 28 pieces, a
  // two-by-two site 91.
  const int pieces = static_cast<int>(iso.n * iso.n / 120) + 8;
  for (int i = 0; i < pieces; ++i) {
    // Positions run from 4 to n - 9, which leaves room for the piece itself before the rim of the
    // pad.
    const double u = 4 + d.Next(static_cast<int>(iso.n) - 12), v = 4 + d.Next(static_cast<int>(iso.n) - 12);
    const double s = 2 + d.Next(static_cast<int>(iso.n / 12) + 3);
    // A brick piece takes no roll for its colour, as the right-hand side is evaluated for the grey
    // pieces alone. Changing which pieces are brick therefore also moves the pieces that follow.
    const Tone t = (i % 3 == 0) ? kBrick : GreyTone(10 + d.Next(10));
    iso.Box(u, v, u + s, v + s * 0.7, 0, 1 + d.Next(5), t);
  }
  // A last piece of standing wall with a fallen beam leaning from its top to the ground, drawn
  // after the scattered slabs so that it stays visible among them.
  const double c = iso.n * 0.35;
  iso.Box(c, c, c + iso.n * 0.3, c + 3, 0, iso.n * 0.22, GreyTone(14));
  const auto a = iso.P(c + iso.n * 0.3, c, iso.n * 0.22), b = iso.P(c + iso.n * 0.45, c + 6, 2);
  iso.f->Line(a.first, a.second, b.first, b.second, kDarkBrown);
}

// --- building kinds -----------------------------------------------------------------------------

struct BuildingState {
  // PaintBuilding sets both fields together: frame 0 is unlit with phase -1, frame 1 is lit with
  // phase -1, and frames 2 to 9 are lit with phases 0 to 7. A phase of 0 or more therefore implies
  // lit, and kinds may test the phase alone before drawing smoke.
  bool lit;     // frames 1 to 9
  int phase;    // idle overlay phase 0..7 (frames 2 to 9), -1 for none
};

using KindFn = void (*)(const Iso& iso, const RowSpec& spec, const BuildingState& st);

// Crop rows over a field rectangle, along u.
void Field(const Iso& iso, double u0, double v0, double u1, double v1, uint8_t a, uint8_t b) {
  // The soil goes down first and the crops are strips 2 wide at a pitch of 3, so a unit of soil
  // shows between them. The counter swaps the two colours from row to row.
  iso.Flat(u0, v0, u1, v1, 0, kDarkBrown);
  int k = 0;
  for (double v = v0 + 1; v < v1 - 1; v += 3, ++k) iso.Flat(u0 + 1, v, u1 - 1, v + 2, 0, (k & 1) ? a : b);
}

// Like the other kinds, this draws onto a frame that is already reset and measures in fractions of
// the footprint side, so one function serves several sizes. Fixed numbers such as the 8 here are
// margins that do not grow with the site. The order is ground, then back to front.
void KindFarm(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kDarkBrown, kBrown);
  Field(iso, 3, n * 0.5, n * 0.48, n - 3, kGreen, kLightGreen);
  Field(iso, n * 0.52, n * 0.5, n - 3, n - 3, kGold, kTan);
  Field(iso, n * 0.52, 3, n - 3, n * 0.46, kLightGreen, kGreen);
  // The barn with its silo.
  iso.Box(8, 8, n * 0.36, n * 0.4, 0, n * 0.18, kBrick);
  iso.Gable(8, 8, n * 0.36, n * 0.4, n * 0.18, n * 0.12, kWood);
  iso.Windows(8, 8, n * 0.36, n * 0.4, 0, n * 0.18, st.lit);
  iso.Cylinder(n * 0.42, n * 0.14, n * 0.07, 0, n * 0.42, GreyTone(18));
  iso.Dome(n * 0.42, n * 0.14, n * 0.07, n * 0.42, GreyTone(22));
  // A wind pump whose blades turn while the farm works.
  iso.Lattice(n * 0.9, n * 0.3, 3, 0, n * 0.4, Grey(20));
  const auto hub = iso.P(n * 0.9, n * 0.3, n * 0.4);
  // An eighth of half a turn per phase. Four blades look the same after a quarter turn, which is
  // four phases, so the step from phase 7 back to 0 is as even as the others. At rest the blades
  // stand at angle 0.
  const double turn = (st.phase >= 0 ? st.phase : 0) * kPi / 8;
  for (int k = 0; k < 4; ++k) {
    const double a = turn + k * kPi / 2;
    iso.f->Line(hub.first, hub.second, hub.first + static_cast<int>(8 * std::cos(a)), hub.second + static_cast<int>(8 * std::sin(a)), kWhite);
  }
  iso.f->Put(hub.first, hub.second, kDarkRed);
}

// Three long greenhouses behind one another over a strip of field. They are drawn by rising v, so
// a nearer roof may cover the foot of the one behind; on 100 units they start at 6, 22 and 38 and
// are 12 deep. The glass changes from blue to green when the building is lit.
void KindHydroponic(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kDarkBrown, kBrown);
  Field(iso, 3, n * 0.55, n - 3, n - 3, kGreen, kLightGreen);
  for (int i = 0; i < 3; ++i) {
    const double v0 = 6 + i * n * 0.16;
    iso.Box(6, v0, n * 0.8, v0 + n * 0.12, 0, n * 0.06, GreyTone(20));
    iso.Gable(6, v0, n * 0.8, v0 + n * 0.12, n * 0.06, n * 0.07, st.lit ? Tone{kLightGreen, kCyan, kLightBlue, kBlue} : kGlass);
  }
  iso.Cylinder(n * 0.9, n * 0.2, n * 0.05, 0, n * 0.3, GreyTone(16));
}

// The dome doubles as the working light: leaf green when lit, plain grey when not. Nothing here
// reads the phase, so the idle frames differ from frame 1 just in the lamp post that PaintBuilding
// adds.
void KindFoodRep(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(14), Grey(9));
  Field(iso, n * 0.62, 4, n - 4, n - 4, kGreen, kLightGreen);
  iso.Box(8, 8, n * 0.58, n * 0.75, 0, n * 0.3, GreyTone(20));
  iso.Windows(8, 8, n * 0.58, n * 0.75, 0, n * 0.3, st.lit);
  iso.Dome(n * 0.33, n * 0.42, n * 0.2, n * 0.3, st.lit ? kLeaf : GreyTone(24));
}

// Shared by the surface mine and the drill: a mast of height h with a winding wheel on top. The
// wheel's size follows the height, so a mast of 45 has a ring of radius 7.
void KindMineHead(const Iso& iso, double u, double v, double h, const BuildingState& st) {
  iso.Lattice(u, v, h * 0.28, 0, h, kDarkBrown);
  const auto top = iso.P(u, v, h);
  iso.f->Disc(top.first, top.second, static_cast<int>(h * 0.12) + 1, Grey(6));
  iso.f->Ring(top.first, top.second, static_cast<int>(h * 0.12) + 2, Grey(20));
  const int spoke = st.phase >= 0 ? st.phase : 0;
  // An eighth of a full turn per phase, so the single spoke is back at its start after the eight
  // idle frames.
  const double a = spoke * kPi / 4;
  const int r = static_cast<int>(h * 0.12) + 2;
  iso.f->Line(top.first, top.second, top.first + static_cast<int>(r * std::cos(a)), top.second + static_cast<int>(r * std::sin(a)), Grey(26));
}

void KindSurfaceMine(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kTan, kBrown);
  // The open pit: terraces stepping down.
  for (int k = 0; k < 4; ++k) {
    // The four flats overlap and shift towards the viewer: on 100 units they cover 35 to 57, 39 to
    // 65, 43 to 73 and 47 to 81 on both axes. They all lie at height 0; the depth comes from the
    // alternating browns, and the order matters because each covers most of the last.
    const double m = n * (0.45 + 0.08 * k);
    iso.Flat(n * 0.35 + k * 4, n * 0.35 + k * 4, m + n * 0.12, m + n * 0.12, 0, k % 2 ? kBrown : kDarkBrown);
  }
  KindMineHead(iso, n * 0.22, n * 0.22, n * 0.45, st);
  iso.Box(n * 0.05, n * 0.3, n * 0.2, n * 0.45, 0, n * 0.12, GreyTone(16));
  iso.Windows(n * 0.05, n * 0.3, n * 0.2, n * 0.45, 0, n * 0.12, st.lit);
  // Ore carts on the rim.
  iso.Box(n * 0.7, n * 0.12, n * 0.82, n * 0.2, 0, n * 0.05, kWood);
}

void KindDrill(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kTan, kBrown);
  iso.Box(n * 0.45, n * 0.2, n * 0.9, n * 0.7, 0, n * 0.28, GreyTone(15));
  iso.Windows(n * 0.45, n * 0.2, n * 0.9, n * 0.7, 0, n * 0.28, st.lit);
  // The mast is taller than the footprint is wide and stands in front of the hall, so it is drawn
  // after it. On a one-tile canvas this is the part that needs the free space above the pad.
  KindMineHead(iso, n * 0.3, n * 0.45, n * 1.1, st);
}

void KindMagnet(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(12), Grey(7));
  iso.Box(n * 0.3, n * 0.3, n * 0.7, n * 0.7, 0, n * 0.16, GreyTone(14));
  const auto c = iso.P(n * 0.5, n * 0.5, n * 0.6);
  for (int k = 0; k < 3; ++k) {
    // Each pass paints a violet ellipse and then a smaller one of colour 0 over its middle, which
    // leaves a ring. On 50 units the outer half width is 17 and the inner 14. The next pair sits 6
    // pixels lower and covers part of the one above.
    iso.f->Ellipse(c.first, c.second + k * 6, static_cast<int>(n * 0.34), static_cast<int>(n * 0.12), kViolet);
    iso.f->Ellipse(c.first, c.second + k * 6, static_cast<int>(n * 0.28), static_cast<int>(n * 0.08), 0);
  }
  iso.f->FillRect(c.first - 1, c.second, 3, static_cast<int>(n * 0.35), Grey(20));
  iso.f->Disc(c.first, c.second - 3, 3, st.lit ? kCyan : kBlue);
}

void KindFactory(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  // Tells the two-by-two factory from the one-tile one by the side of the footprint, 100 against
  // 50. It selects the teeth, the stacks and a relatively lower hall.
  const bool two = n > 60;
  Pad(iso, Grey(12), Grey(7));
  const double u1 = two ? n * 0.85 : n * 0.9, v1 = n * 0.8;
  const double h = n * (two ? 0.2 : 0.28);
  iso.Box(6, 6, u1, v1, 0, h, kBrick);
  iso.Windows(6, 6, u1, v1, 0, h, st.lit);
  // Sawtooth roof: slopes rising towards the lower right, glazed upright faces.
  const int teeth = two ? 5 : 3;
  // One tooth's share of the roof: on a one-tile site (45 - 6) / 3 = 13 units. The slope climbs by
  // half of that and the glazed face drops straight back to the wall height, so the next tooth
  // starts level again. Teeth are drawn by rising u, from back to front.
  const double step = (u1 - 6) / teeth;
  for (int i = 0; i < teeth; ++i) {
    const double a = 6 + i * step, b = a + step;
    iso.Quad(iso.P(a, 6, h), iso.P(b, 6, h + step * 0.5), iso.P(b, v1, h + step * 0.5), iso.P(a, v1, h), Grey(20));
    iso.Quad(iso.P(b, 6, h), iso.P(b, v1, h), iso.P(b, v1, h + step * 0.5), iso.P(b, 6, h + step * 0.5), st.lit ? kGold : kLightBlue);
  }
  // Stacks.
  const int stacks = two ? 2 : 1;
  for (int i = 0; i < stacks; ++i) {
    // The stacks stand near the back edge but are painted after the roof, with their foot at wall
    // height, so the teeth do not cover them. The extra unit of radius keeps them from becoming a
    // single line on a small site.
    const double u = n * 0.15 + i * n * 0.2, v = n * 0.12;
    iso.Cylinder(u, v, n * 0.04 + 1, h, n * 0.35, kBrick);
    if (st.phase >= 0) {
      const auto t = iso.P(u, v, h + n * 0.35);
      // The second plume runs three phases ahead, otherwise both stacks would puff in step.
      Smoke(iso.f, t.first, t.second, (st.phase + i * 3) % 8);
    }
  }
}

void KindReplicator(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(12), Grey(7));
  iso.Box(6, 6, n * 0.9, n * 0.8, 0, n * 0.3, GreyTone(22));
  iso.Windows(6, 6, n * 0.9, n * 0.8, 0, n * 0.3, st.lit, 2);
  iso.Dome(n * 0.45, n * 0.4, n * 0.22, n * 0.3, Tone{kCyan, kLightBlue, kBlue, kBlack});
  const auto t = iso.P(n * 0.45, n * 0.4, n * 0.3 + n * 0.44);
  // The rule used for most beacons in this file: without an idle phase the lamp follows the lit
  // flag, dark in frame 0 and on in frame 1; during the idle frames it is on in the even phases.
  Beacon(iso.f, t, st.phase < 0 ? st.lit : (st.phase % 2 == 0));
}

void KindPowerNuclear(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(12), Grey(7));
  iso.Box(n * 0.55, n * 0.5, n * 0.95, n * 0.9, 0, n * 0.2, GreyTone(16));
  iso.Windows(n * 0.55, n * 0.5, n * 0.95, n * 0.9, 0, n * 0.2, st.lit);
  // The taper of 0.3 gives the tower its waist. The height of 0.9 is repeated below for the
  // plumes, so both have to change together or the steam would leave the mouth.
  iso.Cylinder(n * 0.3, n * 0.3, n * 0.24, 0, n * 0.9, GreyTone(22), 0.3);
  if (st.phase >= 0) {
    const auto t = iso.P(n * 0.3, n * 0.3, n * 0.9);
    // Two plumes half a cycle apart, so one is dense while the other thins out and the steam looks
    // continuous.
    Smoke(iso.f, t.first - 2, t.second, st.phase);
    Smoke(iso.f, t.first + 4, t.second, (st.phase + 4) % 8);
  }
}

void KindPowerFusion(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(12), Grey(7));
  iso.Box(6, 6, n * 0.9, n * 0.85, 0, n * 0.16, GreyTone(16));
  iso.Windows(6, 6, n * 0.9, n * 0.85, 0, n * 0.16, st.lit);
  iso.Dome(n * 0.45, n * 0.45, n * 0.3, n * 0.16, GreyTone(24));
  // The stack rises from the ground beside the dome, and its height of 0.7 is used again as the
  // start of the smoke.
  iso.Cylinder(n * 0.82, n * 0.14, n * 0.05 + 1, 0, n * 0.7, GreyTone(18));
  if (st.phase >= 0) {
    const auto t = iso.P(n * 0.82, n * 0.14, n * 0.7);
    Smoke(iso.f, t.first, t.second, st.phase);
  }
  const auto g = iso.P(n * 0.45, n * 0.45, n * 0.3);
  iso.f->Ring(g.first, g.second - static_cast<int>(n * 0.12), static_cast<int>(n * 0.08), st.lit ? kCyan : kBlue);
}

void KindPowerAntimatter(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(10), Grey(5));
  iso.Box(n * 0.2, n * 0.2, n * 0.8, n * 0.8, 0, n * 0.18, GreyTone(12));
  const auto c = iso.P(n * 0.5, n * 0.5, n * 0.55);
  // A radius in pixels: the containment sphere is drawn straight on the screen, not in the ground
  // projection, because a sphere looks round from any direction.
  const int r = static_cast<int>(n * 0.2);
  iso.f->Disc(c.first, c.second, r, kViolet);
  iso.f->Disc(c.first + r / 3, c.second - r / 3, r / 2, st.lit ? kCyan : kLightBlue);
  for (int k = 0; k < 2; ++k) {
    const int p = st.phase >= 0 ? st.phase : 0;
    // The last term groups as ((p + k * 4) % 8) / 2, so the half height runs through 3 to 6 while
    // the width stays put. The second ellipse is half a cycle ahead: in phase 3 the two are 4 and
    // 6 high.
    iso.f->Ellipse(c.first, c.second, r + 6 + k * 3, 3 + (p + k * 4) % 8 / 2, 0);
  }
  iso.f->Ring(c.first, c.second, r + 4, kGold);
  iso.f->Line(c.first - r - 6, c.second + 1, c.first + r + 6, c.second - 1, kGold);
  iso.Box(n * 0.15, n * 0.15, n * 0.22, n * 0.22, n * 0.18, n * 0.3, GreyTone(18));
  iso.Box(n * 0.78, n * 0.15, n * 0.85, n * 0.22, n * 0.18, n * 0.3, GreyTone(18));
}

void KindTidal(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kBlue, kLightBlue);
  iso.Box(n * 0.1, n * 0.1, n * 0.9, n * 0.55, 0, n * 0.22, GreyTone(18));
  iso.Windows(n * 0.1, n * 0.1, n * 0.9, n * 0.55, 0, n * 0.22, st.lit);
  // Turbines in the water in front.
  const int p = st.phase >= 0 ? st.phase : 0;
  for (int i = 0; i < 3; ++i) {
    const auto c = iso.P(n * (0.25 + 0.25 * i), n * 0.78, 4);
    iso.f->Ring(c.first, c.second, 4, Grey(24));
    // Neighbouring rotors stand an eighth of a turn apart so that they do not move in step. A
    // blade is a line through the hub and looks the same after half a turn, which is exactly eight
    // phases.
    const double a = (p + i * 2) * kPi / 8;
    iso.f->Line(c.first - static_cast<int>(4 * std::cos(a)), c.second - static_cast<int>(4 * std::sin(a)),
                c.first + static_cast<int>(4 * std::cos(a)), c.second + static_cast<int>(4 * std::sin(a)), kWhite);
  }
}

void KindVortex(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kBlue, kLightBlue);
  const auto c = iso.P(n * 0.5, n * 0.5, 0);
  // The largest ellipse comes first, so each smaller one leaves a band of the last visible: on 50
  // units the half axes are 20 by 10, 15 by 7, 10 by 4 and 5 by 1.
  for (int k = 0; k < 4; ++k)
    iso.f->Ellipse(c.first, c.second, static_cast<int>(n * 0.4) - k * 5, static_cast<int>(n * 0.2) - k * 3, (k & 1) ? kBlue : kCyan);
  iso.Box(n * 0.44, n * 0.44, n * 0.56, n * 0.56, 0, n * 0.7, GreyTone(20));
  const auto t = iso.P(n * 0.5, n * 0.5, n * 0.7);
  iso.f->Disc(t.first, t.second, 4, st.lit ? kCyan : kLightBlue);
  // The ring swells from radius 5 to 8 and starts again, twice within the eight idle frames.
  if (st.phase >= 0) iso.f->Ring(t.first, t.second, 5 + st.phase % 4, kWhite);
}

void KindWeather(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(14), Grey(8));
  iso.Box(n * 0.55, n * 0.2, n * 0.9, n * 0.8, 0, n * 0.25, GreyTone(18));
  iso.Windows(n * 0.55, n * 0.2, n * 0.9, n * 0.8, 0, n * 0.25, st.lit);
  // The mast is open lattice work, so it is drawn after the station's hall, and the dish after the
  // mast whose tip it hides. The dish and the beacon use the projected top of the mast, 0.9 of the
  // side, as their origin.
  iso.Lattice(n * 0.3, n * 0.4, 5, 0, n * 0.9, Grey(22));
  const auto t = iso.P(n * 0.3, n * 0.4, n * 0.9);
  iso.f->Ellipse(t.first, t.second, 9, 4, kWhite);
  iso.f->Ellipse(t.first + 1, t.second + 1, 6, 2, Grey(20));
  Beacon(iso.f, {t.first, t.second - 4}, st.phase < 0 ? st.lit : st.phase % 2 == 0);
}

void KindKelp(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kBlue, kLightBlue);
  // Four beds of 0.15 at a pitch of 0.22 of the side, which leaves water showing between them.
  for (int i = 0; i < 4; ++i) iso.Flat(4, 4 + i * n * 0.22, n * 0.7, 4 + i * n * 0.22 + n * 0.15, 0, (i & 1) ? kGreen : kLightGreen);
  iso.Box(n * 0.74, n * 0.1, n * 0.95, n * 0.45, 0, n * 0.2, GreyTone(20));
  iso.Windows(n * 0.74, n * 0.1, n * 0.95, n * 0.45, 0, n * 0.2, st.lit);
  for (int i = 0; i < 6; ++i) {
    const auto p = iso.P(8 + i * 6, n * 0.3 + (i % 3) * 6, 0);
    iso.f->Line(p.first, p.second, p.first + 1, p.second - 5, kGreen);
  }
}

void KindClone(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(16), Grey(10));
  iso.Box(6, 6, n * 0.9, n * 0.85, 0, n * 0.22, GreyTone(24));
  iso.Windows(6, 6, n * 0.9, n * 0.85, 0, n * 0.22, st.lit);
  // Growth vats: glass cylinders with green fluid.
  for (int i = 0; i < 3; ++i) {
    const double u = n * (0.25 + 0.22 * i);
    iso.Cylinder(u, n * 0.35, 5, n * 0.22, n * 0.3, Tone{kLightGreen, kGreen, kGreen, kBlack});
    // The rise groups as ((st.phase + i) % 5) * 4, so the bubbles of the three vats are at
    // different heights: phase 0 puts them at 3, 7 and 11 above the vat floor. Without a phase
    // they all rest at 8.
    const auto b = iso.P(u, n * 0.35, n * 0.22 + (st.phase >= 0 ? 3 + (st.phase + i) % 5 * 4 : 8));
    iso.f->Put(b.first, b.second, kWhite);
  }
}

void KindHospital(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(18), Grey(10));
  iso.Box(6, 6, n * 0.9, n * 0.85, 0, n * 0.42, GreyTone(27));
  iso.Windows(6, 6, n * 0.9, n * 0.85, 0, n * 0.42, st.lit, 2);
  // A red cross on the roof and on the front wall.
  const auto c = iso.P(n * 0.48, n * 0.45, n * 0.42);
  iso.f->FillRect(c.first - 6, c.second - 2, 13, 4, kLightRed);
  iso.f->FillRect(c.first - 2, c.second - 5, 4, 10, kLightRed);
  const auto w = iso.P(n * 0.9, n * 0.45, n * 0.3);
  iso.f->FillRect(w.first - 3, w.second - 1, 7, 3, kLightRed);
  iso.f->FillRect(w.first - 1, w.second - 3, 3, 7, kLightRed);
  Beacon(iso.f, iso.P(n * 0.2, n * 0.2, n * 0.42), st.phase < 0 ? st.lit : st.phase % 2 == 0);
}

void KindTraining(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kTan, kBrown);
  // An oval running track and an obstacle course.
  const auto c = iso.P(n * 0.65, n * 0.65);
  iso.f->Ellipse(c.first, c.second, static_cast<int>(n * 0.42), static_cast<int>(n * 0.2), kLightRed);
  iso.f->Ellipse(c.first, c.second, static_cast<int>(n * 0.34), static_cast<int>(n * 0.14), kGreen);
  // Hurdles stand along the front of the track and are drawn after it. The track itself is two
  // ellipses, the green field laid over the red lane so that just a band of red remains.
  for (int i = 0; i < 4; ++i) iso.Box(n * (0.5 + 0.08 * i), n * 0.62, n * (0.5 + 0.08 * i) + 2, n * 0.68, 0, 6, kWood);
  // Barracks with a flag.
  iso.Box(6, 6, n * 0.6, n * 0.3, 0, n * 0.14, Tone{kGreen, kDarkBrown, kBlack, kBlack});
  iso.Gable(6, 6, n * 0.6, n * 0.3, n * 0.14, n * 0.08, GreyTone(14));
  iso.Windows(6, 6, n * 0.6, n * 0.3, 0, n * 0.14, st.lit);
  const auto p = iso.P(n * 0.08, n * 0.5, 0);
  iso.f->FillRect(p.first, p.second - 34, 1, 34, Grey(24));
  // The flag moves down by one pixel in the odd phases. That leaves its top row clear in half of
  // the idle frames, which is why PaintBuilding trims that row off the working frame.
  const int wave = st.phase >= 0 ? st.phase % 2 : 0;
  iso.f->FillRect(p.first + 1, p.second - 34 + wave, 10, 6, kLightRed);
}

void KindBunker(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kBrown, kDarkBrown);
  iso.Box(8, 8, n - 8, n - 8, 0, n * 0.16, GreyTone(13));
  // The second step starts where the first one ends, at 0.16 of the side, and is set in by 6 more
  // units.
  iso.Box(14, 14, n - 14, n - 14, n * 0.16, n * 0.08, GreyTone(11));
  // The firing slits lie half way up the lower wall, one on each visible face. The left one turns
  // gold when lit and serves as the bunker's working light, since nothing else here changes.
  const auto a = iso.P(n - 8, n * 0.35, n * 0.08), b = iso.P(n - 8, n * 0.7, n * 0.08);
  iso.f->Line(a.first, a.second, b.first, b.second, kBlack);
  const auto c = iso.P(n * 0.35, n - 8, n * 0.08), d = iso.P(n * 0.7, n - 8, n * 0.08);
  iso.f->Line(c.first, c.second, d.first, d.second, st.lit ? kGold : kBlack);
  iso.Flat(n * 0.8, 2, n - 2, n * 0.3, 0, kGreen);
}

void KindPlatform(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  iso.Flat(0, 0, n, n, 0, kBlue);
  for (int i = 0; i < 12; ++i) {
    // Scatters the wave strokes without a Dice: multiplying by 37 and 61 and taking the remainder
    // jumps about the surface but gives the same result on each call. On 250 units stroke 7 has u
    // = 10 + 259 % 230 = 39. The side must be larger than 20, or the remainder would be taken by
    // zero.
    const double u = 10 + (i * 37) % static_cast<int>(n - 20), v = 10 + (i * 61) % static_cast<int>(n - 20);
    iso.Flat(u, v, u + 14, v + 2, 0, kLightBlue);
  }
  // The height of the deck's upper side. The slab reaches from 14 to 18 and is drawn after the
  // legs, so it hides their tops. Legs are placed just around the rim, 16 of the 25 grid points,
  // because the slab covers the middle.
  const double deck = 18;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (i == 0 || j == 0 || i == 4 || j == 4) iso.Cylinder(20 + i * (n - 40) / 4, 20 + j * (n - 40) / 4, 4, 0, deck, GreyTone(12));
  iso.Box(10, 10, n - 10, n - 10, deck - 4, 4, GreyTone(16));
  for (double u = 30; u < n - 20; u += 50) {
    const auto a = iso.P(u, 12, deck), b = iso.P(u, n - 12, deck);
    iso.f->Line(a.first, a.second, b.first, b.second, Grey(14));
  }
  for (double v = 30; v < n - 20; v += 50) {
    const auto a = iso.P(12, v, deck), b = iso.P(n - 12, v, deck);
    iso.f->Line(a.first, a.second, b.first, b.second, Grey(14));
  }
  // The corners blink in two diagonal pairs, and the pair drawn with the inverted value shows the
  // opposite state to this one.
  const bool on = st.phase < 0 ? st.lit : st.phase % 2 == 0;
  Beacon(iso.f, iso.P(12, 12, deck), on);
  Beacon(iso.f, iso.P(n - 12, 12, deck), !on);
  Beacon(iso.f, iso.P(12, n - 12, deck), !on);
  Beacon(iso.f, iso.P(n - 12, n - 12, deck), on);
}

void KindSeaHab(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  // The domes wear the race's colours; rows without a race fall back to grey, which is how the
  // neutral icon of the building list is drawn.
  const Tone own = Owner(spec, GreyTone(20));
  Pad(iso, Grey(14), Grey(8));
  iso.Box(8, 8, n - 8, n - 8, 0, n * 0.12, GreyTone(18));
  iso.Dome(n * 0.38, n * 0.42, n * 0.24, n * 0.12, own);
  iso.Dome(n * 0.7, n * 0.7, n * 0.16, n * 0.12, own);
  iso.Windows(8, 8, n - 8, n - 8, 0, n * 0.12, st.lit);
  Beacon(iso.f, iso.P(n * 0.38, n * 0.42, n * 0.12 + n * 0.5), st.phase < 0 ? st.lit : st.phase % 2 == 0);
}

void KindCulture(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(20), Grey(12));
  iso.Box(8, 8, n * 0.88, n * 0.8, 0, n * 0.26, GreyTone(25));
  iso.Windows(8, 8, n * 0.88, n * 0.8, 0, n * 0.26, st.lit);
  iso.Dome(n * 0.48, n * 0.44, n * 0.22, n * 0.26, Tone{kGold, kTan, kBrown, kBlack});
  for (int i = 0; i < 4; ++i) {
    // Four pillars in front of the lower-right wall, at 0.2 to 0.71 of the side. They are drawn
    // after hall and dome because they stand nearest to the viewer.
    const double v = n * (0.2 + 0.17 * i);
    iso.Box(n * 0.88, v, n * 0.88 + 3, v + 3, 0, n * 0.26, GreyTone(28));
  }
}

void KindMuseum(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(20), Grey(12));
  iso.Box(10, 8, n * 0.8, n * 0.86, 0, n * 0.3, GreyTone(26));
  iso.Gable(10, 8, n * 0.8, n * 0.86, n * 0.3, n * 0.14, GreyTone(22));
  // A colonnade along the front.
  for (int i = 0; i < 6; ++i) {
    // Six columns spread over 0.74 of the side: on 50 units they stand 7.4 apart, from 10 to 47.
    // The flat strip drawn after them lies at their full height and reads as the lintel they
    // carry.
    const double v = 10 + i * (n * 0.74) / 5;
    iso.Box(n * 0.84, v, n * 0.84 + 3, v + 3, 0, n * 0.3, GreyTone(30));
  }
  iso.Flat(n * 0.8, 6, n * 0.88, n * 0.88, n * 0.3, Grey(28));
  iso.Windows(10, 8, n * 0.8, n * 0.86, 0, n * 0.3, st.lit);
}

void KindDepot(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(12), Grey(7));
  iso.Cylinder(n * 0.3, n * 0.3, n * 0.18, 0, n * 0.3, Tone{kWhite, Grey(24), Grey(16), Grey(8)});
  iso.Cylinder(n * 0.7, n * 0.35, n * 0.14, 0, n * 0.24, Tone{kWhite, Grey(24), Grey(16), Grey(8)});
  iso.Cylinder(n * 0.45, n * 0.72, n * 0.14, 0, n * 0.24, Tone{kGold, kTan, kBrown, kDarkBrown});
  // The pipe joins the two rear tanks at half their heights and is painted after them, so that it
  // runs across their walls.
  const auto a = iso.P(n * 0.3, n * 0.3, n * 0.15), b = iso.P(n * 0.7, n * 0.35, n * 0.12);
  iso.f->Line(a.first, a.second, b.first, b.second, Grey(6));
  Beacon(iso.f, iso.P(n * 0.3, n * 0.3, n * 0.3 + 2), st.phase < 0 ? st.lit : st.phase % 2 == 0);
}

void KindAirfield(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  // One painter serves both rows, and the kind tells them apart: the airbase gets a third hangar
  // and darker buildings.
  const bool base = spec.Str("kind", "") == "airbase";
  Pad(iso, kGreen, kDarkBrown);
  // The runway along u with its centre line and lights.
  iso.Flat(2, n * 0.55, n - 2, n * 0.82, 0, Grey(8));
  for (double u = 8; u < n - 8; u += 10) iso.Flat(u, n * 0.68, u + 5, n * 0.69 + 1, 0, kWhite);
  for (double u = 6; u < n - 4; u += 12) {
    // Without a phase the lamps follow the lit flag together. In the idle frames one pair in four
    // is on: the lamps at u = 6, 18 and 30 have numbers 0, 1 and 2, and adding the phase moves the
    // lit pair one place towards smaller u per frame, which gives a running light.
    const bool on = st.phase < 0 ? st.lit : ((static_cast<int>(u) / 12 + st.phase) % 4 == 0);
    const auto p = iso.P(u, n * 0.55);
    iso.f->Put(p.first, p.second, on ? kGold : Grey(16));
    const auto q = iso.P(u, n * 0.82);
    iso.f->Put(q.first, q.second, on ? kGold : Grey(16));
  }
  // Hangars (curved roofs) and the control tower.
  const int hangars = base ? 3 : 2;
  for (int i = 0; i < hangars; ++i) {
    // Hangars start at 0.08, 0.36 and 0.64 of the side and are 0.22 deep, so the third still ends
    // before the control tower at 0.9.
    const double u0 = n * (0.08 + 0.28 * i);
    iso.Box(u0, n * 0.12, u0 + n * 0.22, n * 0.42, 0, n * 0.1, base ? GreyTone(12) : GreyTone(18));
    iso.Gable(u0, n * 0.12, u0 + n * 0.22, n * 0.42, n * 0.1, n * 0.08, base ? GreyTone(10) : GreyTone(20));
  }
  const double tu = n * 0.9, tv = n * 0.3;
  iso.Box(tu - 4, tv - 4, tu + 4, tv + 4, 0, n * 0.4, GreyTone(22));
  // The cab is wider than the shaft below it and starts at its top. Its glass is gold on the upper
  // face while the field is lit, and plain blue glass otherwise.
  iso.Box(tu - 7, tv - 7, tu + 7, tv + 7, n * 0.4, n * 0.08, st.lit ? Tone{kGold, kCyan, kLightBlue, kBlack} : kGlass);
  Beacon(iso.f, iso.P(tu, tv, n * 0.48), st.phase < 0 ? st.lit : st.phase % 2 == 0);
  // A plane on the apron.
  const auto pl = iso.P(n * 0.5, n * 0.48, 2);
  iso.f->FillRect(pl.first - 8, pl.second, 17, 2, Grey(26));
  iso.f->FillRect(pl.first - 1, pl.second - 4, 3, 10, Grey(24));
}

void KindShipyard(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  // The shipyard and the hydroport share this painter; the second has grey walls and a grey hull
  // in place of wood and brick.
  const bool hydro = spec.Str("kind", "") == "hydroport";
  Pad(iso, Grey(12), Grey(7));
  iso.Flat(n * 0.45, 2, n - 2, n - 2, 0, kBlue);
  iso.Flat(n * 0.5, n * 0.25, n - 2, n * 0.7, 0, kLightBlue);
  // A hull in the dock.
  iso.Box(n * 0.55, n * 0.38, n * 0.95, n * 0.56, 0, n * 0.08, hydro ? GreyTone(20) : kBrick);
  iso.Box(n * 0.7, n * 0.42, n * 0.82, n * 0.52, n * 0.08, n * 0.08, GreyTone(24));
  // The warehouse and a dock crane.
  iso.Box(4, 4, n * 0.4, n * 0.55, 0, n * 0.22, hydro ? GreyTone(18) : kWood);
  iso.Windows(4, 4, n * 0.4, n * 0.55, 0, n * 0.22, st.lit);
  iso.Lattice(n * 0.42, n * 0.2, 3, 0, n * 0.75, kGold);
  const auto t = iso.P(n * 0.42, n * 0.2, n * 0.75);
  // Up and down again over the eight phases: 0, 2, 4, 6, 8, 6, 4, 2 pixels. Returning the way it
  // came lets the loop close without a jump. The jib's tip and the hanging cable both add this
  // value and so stay joined.
  const int swing = st.phase >= 0 ? (st.phase < 4 ? st.phase : 8 - st.phase) * 2 : 0;
  iso.f->Line(t.first - 8, t.second + 2, t.first + 22, t.second - 4 + swing, kGold);
  iso.f->Line(t.first + 18, t.second - 3 + swing, t.first + 18, t.second + 12 + swing, Grey(4));
}

void KindStoneRing(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  const std::string kind = spec.Str("kind", "");
  const bool sea = kind == "shrine_sea";
  Pad(iso, sea ? kBlue : kGreen, sea ? kLightBlue : kDarkBrown);
  const double c = n / 2, r = n * 0.34;
  iso.Flat(c - r * 0.5, c - r * 0.5, c + r * 0.5, c + r * 0.5, 0, sea ? Grey(16) : kTan);
  const int stones = n > 60 ? 10 : 8;
  // Back stones first so front ones overlap them.
  std::vector<std::pair<double, int>> order;
  for (int i = 0; i < stones; ++i) {
    const double a = 2 * kPi * i / stones;
    // The sum of cosine and sine grows with u + v and so measures how near a stone is to the
    // viewer. The index travels along because the stone's place and height are computed from it
    // again below.
    order.push_back({std::cos(a) + std::sin(a), i});
  }
  std::sort(order.begin(), order.end());
  for (const auto& o : order) {
    const double a = 2 * kPi * o.second / stones;
    const double u = c + r * std::cos(a), v = c + r * std::sin(a);
    // Three slightly different heights, taken from the stone's index and not from the sorted
    // position, so that a stone keeps its height if the drawing order changes.
    iso.Box(u - 3, v - 3, u + 3, v + 3, 0, n * 0.2 + (o.second % 3) * 2, GreyTone(18));
  }
  iso.Box(c - 4, c - 4, c + 4, c + 4, 0, n * 0.08, GreyTone(22));
  const auto g = iso.P(c, c, n * 0.08 + 4);
  // In the idle frames the light on the altar shrinks at phases 0, 3 and 6. An unlit shrine shows
  // no light at all, because of the test on the next line.
  const bool glow = st.phase < 0 ? st.lit : st.phase % 3 != 0;
  if (st.lit) iso.f->Disc(g.first, g.second, glow ? 4 : 2, kViolet);
}

void KindMissileBase(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  const bool silo = spec.Str("kind", "") == "silo";
  Pad(iso, Grey(11), Grey(6));
  iso.Box(4, 4, n * 0.4, n * 0.5, 0, n * 0.16, GreyTone(15));
  iso.Windows(4, 4, n * 0.4, n * 0.5, 0, n * 0.16, st.lit);
  if (silo) {
    for (int i = 0; i < 2; ++i) {
      const auto h = iso.P(n * (0.55 + 0.22 * i), n * 0.65);
      iso.f->Ellipse(h.first, h.second, 9, 4, Grey(20));
      // The first of the two hatches shows black, as if open, while the base is lit; the second
      // stays closed.
      iso.f->Ellipse(h.first, h.second, 6, 2, i == 0 && st.lit ? kBlack : Grey(14));
    }
    Beacon(iso.f, iso.P(n * 0.2, n * 0.2, n * 0.16), st.phase < 0 ? st.lit : st.phase % 2 == 0);
  } else {
    // A missile upright on its gantry.
    iso.Lattice(n * 0.72, n * 0.4, 4, 0, n * 0.8, Grey(18));
    const auto b = iso.P(n * 0.62, n * 0.55, 0);
    // The missile is drawn in screen pixels upwards from its projected foot. Nose, band and fins
    // are all measured from this height or the foot, so changing it keeps the parts together.
    const int h = static_cast<int>(n * 0.75);
    iso.f->FillRect(b.first - 2, b.second - h, 5, h, kWhite);
    iso.f->FillRect(b.first - 2, b.second - h / 3, 5, 2, kLightRed);
    iso.f->FillPolygon({{b.first - 3, b.second - h}, {b.first + 3, b.second - h}, {b.first, b.second - h - 6}}, kLightRed);
    iso.f->FillPolygon({{b.first - 5, b.second}, {b.first - 2, b.second - 8}, {b.first - 2, b.second}}, Grey(14));
    iso.f->FillPolygon({{b.first + 6, b.second}, {b.first + 3, b.second - 8}, {b.first + 3, b.second}}, Grey(14));
  }
}

void KindTechLab(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(14), Grey(8));
  iso.Box(6, 6, n * 0.9, n * 0.8, 0, n * 0.34, Tone{kWhite, Grey(24), Grey(16), Grey(8)});
  iso.Windows(6, 6, n * 0.9, n * 0.8, 0, n * 0.34, st.lit, 2);
  // A dish on the roof, turning through the idle frames.
  const auto c = iso.P(n * 0.4, n * 0.4, n * 0.34 + 8);
  iso.f->FillRect(c.first, c.second, 1, 8, Grey(10));
  // The dish swings there and back: 0, 1, 2, 3, 4, 3, 2, 1. Half of that is added to the ellipses,
  // so the visible height changes by two pixels at most. At rest it holds position 1, near the
  // start of the movement.
  const int tilt = st.phase >= 0 ? (st.phase < 4 ? st.phase : 8 - st.phase) : 1;
  iso.f->Ellipse(c.first, c.second - 2, 8, 3 + tilt / 2, Grey(28));
  iso.f->Ellipse(c.first + 1, c.second - 3, 5, 1 + tilt / 2, Grey(18));
  iso.f->Line(c.first, c.second - 2, c.first + 5, c.second - 9, Grey(10));
}

void KindCollective(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, Grey(14), Grey(8));
  iso.Box(8, 8, n - 8, n - 8, 0, n * 0.12, GreyTone(18));
  iso.Windows(8, 8, n - 8, n - 8, 0, n * 0.12, st.lit);
  iso.Dome(n * 0.32, n * 0.3, n * 0.17, n * 0.12, kGlass);
  iso.Dome(n * 0.68, n * 0.36, n * 0.15, n * 0.12, kGlass);
  iso.Dome(n * 0.48, n * 0.66, n * 0.19, n * 0.12, kGlass);
  const auto a = iso.P(n * 0.32, n * 0.3, n * 0.3), b = iso.P(n * 0.48, n * 0.66, n * 0.3);
  iso.f->Line(a.first, a.second, b.first, b.second, st.lit ? kCyan : kBlue);
  // A spark runs along the link from the first dome to the third. The multiplication comes before
  // the division so that integer arithmetic keeps the steps; phase 7 reaches seven eighths of the
  // way and phase 0 starts again at the first dome.
  if (st.phase >= 0) iso.f->Disc(a.first + (b.first - a.first) * st.phase / 8, a.second + (b.second - a.second) * st.phase / 8, 1, kWhite);
}

void KindUniversity(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  Pad(iso, kGreen, kDarkBrown);
  iso.Flat(n * 0.55, n * 0.55, n * 0.95, n * 0.95, 0, kLightGreen);
  iso.Box(6, 6, n * 0.5, n * 0.8, 0, n * 0.22, kBrick);
  iso.Gable(6, 6, n * 0.5, n * 0.8, n * 0.22, n * 0.1, GreyTone(12));
  iso.Windows(6, 6, n * 0.5, n * 0.8, 0, n * 0.22, st.lit, 2);
  iso.Box(n * 0.55, 6, n * 0.92, n * 0.45, 0, n * 0.2, kBrick);
  iso.Windows(n * 0.55, 6, n * 0.92, n * 0.45, 0, n * 0.2, st.lit);
  // The clock tower.
  iso.Box(n * 0.22, n * 0.36, n * 0.32, n * 0.46, n * 0.22, n * 0.32, kBrick);
  iso.Dome(n * 0.27, n * 0.41, n * 0.07, n * 0.54, GreyTone(22));
  const auto c = iso.P(n * 0.32, n * 0.41, n * 0.46);
  iso.f->Disc(c.first, c.second, 2, kWhite);
}

void KindCityCenter(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  const Tone own = Owner(spec, GreyTone(20));
  Pad(iso, Grey(20), Grey(12));
  // A plaza, two wings and the central tower under a dome.
  iso.Flat(n * 0.55, n * 0.55, n * 0.92, n * 0.92, 0, Grey(24));
  // Just the roofs of the wings carry the race's colour; the walls stay grey so that the windows
  // keep their contrast.
  const Tone wing{own.top, Grey(22), Grey(15), Grey(8)};
  iso.Box(6, 6, n * 0.45, n * 0.75, 0, n * 0.2, wing);
  iso.Windows(6, 6, n * 0.45, n * 0.75, 0, n * 0.2, st.lit, 2);
  iso.Box(n * 0.5, 6, n * 0.9, n * 0.45, 0, n * 0.2, wing);
  iso.Windows(n * 0.5, 6, n * 0.9, n * 0.45, 0, n * 0.2, st.lit, 2);
  // Drawn after the wings because it stands between them and overlaps both. The dome uses the
  // tower's centre, 0.425, and its full height.
  iso.Box(n * 0.3, n * 0.3, n * 0.55, n * 0.55, 0, n * 0.55, GreyTone(25));
  iso.Windows(n * 0.3, n * 0.3, n * 0.55, n * 0.55, 0, n * 0.55, st.lit, 4);
  iso.Dome(n * 0.425, n * 0.425, n * 0.14, n * 0.55, own);
  // The race's banner on the plaza.
  const auto p = iso.P(n * 0.75, n * 0.75);
  iso.f->FillRect(p.first, p.second - 40, 1, 40, Grey(6));
  // The banner dips by one pixel in the odd phases; both halves use the same offset, so the two
  // colours stay together.
  const int wave = st.phase >= 0 ? st.phase % 2 : 0;
  iso.f->FillRect(p.first + 1, p.second - 40 + wave, 12, 8, own.top);
  iso.f->FillRect(p.first + 1, p.second - 36 + wave, 12, 4, own.left);
}

void KindHouse(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  const Tone own = Owner(spec, kBrick);
  Pad(iso, kGreen, kDarkBrown);
  iso.Flat(n * 0.7, n * 0.3, n * 0.85, n - 2, 0, kTan);
  iso.Box(10, 10, n * 0.7, n * 0.62, 0, n * 0.3, Tone{kTan, Grey(26), Grey(18), Grey(8)});
  iso.Windows(10, 10, n * 0.7, n * 0.62, 0, n * 0.3, st.lit);
  iso.Gable(10, 10, n * 0.7, n * 0.62, n * 0.3, n * 0.22, own);
  const auto d = iso.P(n * 0.7, n * 0.36, 0);
  iso.f->FillRect(d.first - 1, d.second - 8, 3, 7, kDarkBrown);
  // The chimney starts inside the roof, above the eaves at 0.3 of the side, and is drawn after the
  // gable, so its foot seems to come out of the slope. The smoke begins at 0.6, the height where
  // the chimney ends.
  iso.Box(n * 0.15, n * 0.15, n * 0.22, n * 0.22, n * 0.4, n * 0.2, kBrick);
  if (st.phase >= 0) {
    const auto c = iso.P(n * 0.18, n * 0.18, n * 0.6);
    Smoke(iso.f, c.first, c.second, st.phase);
  }
  iso.Cylinder(n * 0.85, n * 0.82, 5, 0, 10, kLeaf);
}

void KindApartment(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  const Tone own = Owner(spec, kBrick);
  Pad(iso, Grey(16), Grey(9));
  iso.Box(8, 8, n * 0.85, n * 0.7, 0, n * 0.8, Tone{Grey(26), Grey(22), Grey(14), Grey(6)});
  iso.Windows(8, 8, n * 0.85, n * 0.7, 0, n * 0.8, st.lit, 5);
  iso.Box(8, 8, n * 0.85, n * 0.7, n * 0.8, 3, own);
  // Balconies in the race's colour.
  for (int k = 1; k <= 4; ++k) iso.Flat(n * 0.85, 10, n * 0.85 + 2, n * 0.68, n * 0.16 * k, own.right);
  Beacon(iso.f, iso.P(n * 0.3, n * 0.3, n * 0.8 + 3), st.phase < 0 ? st.lit : st.phase % 2 == 0);
}

void KindLuxury(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  const Tone own = Owner(spec, GreyTone(22));
  Pad(iso, kGreen, kDarkBrown);
  iso.Flat(n * 0.6, n * 0.62, n * 0.92, n * 0.92, 0, kLightBlue);  // a pool
  // Stepped terraces.
  iso.Box(6, 6, n * 0.78, n * 0.58, 0, n * 0.3, GreyTone(27));
  iso.Windows(6, 6, n * 0.78, n * 0.58, 0, n * 0.3, st.lit, 2);
  iso.Box(10, 10, n * 0.64, n * 0.5, n * 0.3, n * 0.26, GreyTone(28));
  iso.Windows(10, 10, n * 0.64, n * 0.5, n * 0.3, n * 0.26, st.lit);
  iso.Box(14, 14, n * 0.5, n * 0.42, n * 0.56, n * 0.22, GreyTone(29));
  iso.Windows(14, 14, n * 0.5, n * 0.42, n * 0.56, n * 0.22, st.lit);
  // The race colour goes on the parts of the two lower roofs that the next storey leaves free,
  // here u 0.64 to 0.78, and is drawn last so that no storey covers it.
  iso.Flat(n * 0.64, 10, n * 0.78, n * 0.5, n * 0.3, own.top);
  iso.Flat(n * 0.5, 14, n * 0.64, n * 0.42, n * 0.56, own.top);
  iso.Box(14, 14, n * 0.5, n * 0.42, n * 0.78, 3, own);
  iso.Cylinder(n * 0.9, n * 0.3, 5, 0, 12, kLeaf);
}

void KindArtComplex(const Iso& iso, const RowSpec& spec, const BuildingState& st) {
  const double n = iso.n;
  const Tone own = Owner(spec, GreyTone(20));
  Pad(iso, Grey(22), Grey(14));
  iso.Box(6, 6, n * 0.9, n * 0.35, 0, n * 0.18, GreyTone(26));
  iso.Windows(6, 6, n * 0.9, n * 0.35, 0, n * 0.18, st.lit);
  iso.Box(6, n * 0.4, n * 0.35, n * 0.9, 0, n * 0.18, GreyTone(26));
  iso.Windows(6, n * 0.4, n * 0.35, n * 0.9, 0, n * 0.18, st.lit);
  iso.Dome(n * 0.2, n * 0.2, n * 0.12, n * 0.18, own);
  // A sculpture on the plaza: a twisted spire in the race's colours.
  const auto b = iso.P(n * 0.65, n * 0.65, 0);
  iso.f->Ellipse(b.first, b.second, 10, 5, Grey(16));
  for (int k = 0; k < 30; ++k) {
    // The spire is built from single rows whose centre swings five pixels to either side, about
    // once every twelve rows. The colour changes after every four rows, which gives the twist its
    // stripes.
    const int x = b.first + static_cast<int>(5 * std::sin(k * 0.5));
    iso.f->FillRect(x - 2, b.second - 2 - k, 4, 1, (k / 4) % 2 ? own.top : own.left);
  }
  iso.f->Disc(b.first, b.second - 34, 3, st.lit ? kGold : own.right);
}

struct KindEntry {
  const char* name;
  KindFn fn;
};

// The names are what a row's kind parameter and IconFor use, matched exactly. Some painters appear
// under several names and read the kind again to choose a variant, as KindAirfield and
// KindStoneRing do. A new building needs its entry here, otherwise PaintBuilding rejects the row.
constexpr KindEntry kKinds[] = {
    {"farm", KindFarm},           {"hydroponic", KindHydroponic}, {"foodrep", KindFoodRep},
    {"surfacemine", KindSurfaceMine}, {"drill", KindDrill},       {"magnet", KindMagnet},
    {"factory", KindFactory},     {"autofactory", KindFactory},   {"replicator", KindReplicator},
    {"nuclear", KindPowerNuclear}, {"fusion", KindPowerFusion},   {"antimatter", KindPowerAntimatter},
    {"tidal", KindTidal},         {"vortex", KindVortex},         {"weather", KindWeather},
    {"kelp", KindKelp},           {"clone", KindClone},           {"hospital", KindHospital},
    {"training", KindTraining},   {"bunker", KindBunker},         {"platform", KindPlatform},
    {"seahab", KindSeaHab},       {"culture", KindCulture},       {"museum", KindMuseum},
    {"depot", KindDepot},         {"airport", KindAirfield},      {"airbase", KindAirfield},
    {"shipyard", KindShipyard},   {"hydroport", KindShipyard},    {"shrine", KindStoneRing},
    {"shrine_small", KindStoneRing}, {"shrine_sea", KindStoneRing}, {"missilebase", KindMissileBase},
    {"silo", KindMissileBase},    {"techlab", KindTechLab},       {"collective", KindCollective},
    {"university", KindUniversity}, {"citycenter", KindCityCenter}, {"house", KindHouse},
    {"apartment", KindApartment}, {"luxury", KindLuxury},         {"artcomplex", KindArtComplex},
};

// Returns null for an unknown name; PaintBuilding turns that into an error that names the row.
KindFn FindKind(const std::string& name) {
  for (const KindEntry& k : kKinds)
    if (name == k.name) return k.fn;
  return nullptr;
}

// Has false as its single result, so that painters can report and leave in one statement. The
// error pointer may be null, which BuildingIcon makes use of.
bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

bool CheckFrame(const RowSpec& spec, int frame, std::string* error) {
  // Valid frames are 0 to spec.frames - 1. The painters call this before touching the output, so a
  // bad number leaves the frame as it was.
  if (frame < 0 || frame >= spec.frames) return Fail(error, spec.name + ": no frame " + std::to_string(frame));
  return true;
}

// Cuts the frame down to the box around its opaque pixels; the anchor stays where it was.
void CropToContent(Frame* f) { f->CropToOpaque(); }

// A painter whose pictures are placed by their offsets, cut to their content.
template <Painter paint>
bool Cropped(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  // The painter is a template argument, so each wrapped version is an ordinary function that fits
  // the painter table. A failed picture is not cropped, and its error text is passed through
  // unchanged.
  if (!paint(spec, frame, out, error)) return false;
  CropToContent(out);
  return true;
}

// Frames 0 inactive, 1 lit, 2-9 lit with an idle overlay phase, 10 rubble.
bool PaintBuilding(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  const KindFn fn = FindKind(spec.Str("kind", ""));
  // Checked before Canvas is called, so an unknown kind leaves the output frame untouched.
  if (fn == nullptr) return Fail(error, spec.name + ": unknown building kind '" + spec.Str("kind", "") + "'");
  const int size = spec.Int("size", 1);
  const Iso iso = Canvas(out, spec, size);
  if (frame >= 10) {
    Pad(iso, kBrown, kDarkBrown);
    // Taking the race off the row number gives a set of rows that follow each other by race one
    // common seed: row 40 for race 0 and row 41 for race 1 both use 40, so their ruins are
    // identical. Rows without a race count as 0 here.
    Rubble(iso, static_cast<uint32_t>(spec.row - std::max(0, spec.race)));
    return true;
  }
  const BuildingState st{frame >= 1, frame >= 2 ? frame - 2 : -1};
  fn(iso, spec, st);
  if (frame == 1 && spec.Int("alone", 0) == 0) {
    // A working building runs its idle frames as a sprite over this frame at the same place:
    // what moves (blades, jibs, flags) must not stay behind where an idle frame leaves the
    // ground clear, so this frame keeps only the pixels every idle frame covers. (Pictures
    // drawn alone, such as the icons, keep it all.)
    for (int idle = 2; idle <= 9; ++idle) {
      // Each idle frame is painted again on a canvas of the same size and anchor, so index i is
      // the same place in both pictures. Pixels are only ever cleared, and what remains keeps the
      // colours of frame 1. Kinds must therefore draw the same picture whenever they get the same
      // state.
      Frame other;
      const Iso otherIso = Canvas(&other, spec, size);
      fn(otherIso, spec, BuildingState{true, idle - 2});
      for (size_t i = 0; i < out->px.size(); ++i)
        if (other.px[i] == kTransparent) out->px[i] = kTransparent;
    }
  }
  // A lamp post at the right corner: lit while the building works, flickering when idle.
  const auto post = iso.P(iso.n - 4, 4);
  iso.f->FillRect(post.first, post.second - 12, 1, 12, Grey(8));
  // The lamp goes out at phases 1 and 5. It covers the same pixels in either state, so the idle
  // sprite hides the lamp of the frame below.
  const bool lamp = st.lit && (st.phase < 0 || st.phase % 4 != 1);
  iso.f->FillRect(post.first - 1, post.second - 14, 3, 2, lamp ? kGold : Grey(12));
  Sign(iso, spec.Str("sign", ""));
  return true;
}

// --- forts: frames 0 and 1, 2-17 the turret at 16 facings, 18 the ruin ---------------------------

// Screen direction of facing k of `count` (0 north-east, clockwise).
std::pair<double, double> FacingDir(int k, int count) {
  // The angle starts at an eighth of a turn and grows clockwise. Screen y points down, hence the
  // minus, and it is halved because ground distances look half as long in that direction. Facing 0
  // of 16 gives about (0.71, -0.35), to the upper right; facing 6 gives (0, 0.5), straight down.
  const double a = kPi / 4 + 2 * kPi * k / count;
  return {std::sin(a), -0.5 * std::cos(a)};
}

bool PaintFort(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  const std::string kind = spec.Str("kind", "");
  const Iso iso = Canvas(out, spec, 1);
  const double n = iso.n;
  const bool sea = kind == "torpedo";
  // The ruin is handled before anything else, since a wreck has neither light nor gun.
  if (frame >= 18) {
    Pad(iso, sea ? kBlue : kBrown, sea ? kLightBlue : kDarkBrown);
    Rubble(iso, static_cast<uint32_t>(spec.row));
    return true;
  }
  const bool lit = frame >= 1;
  // At rest the gun points at the viewer, over the fort's own floor, so that the turning turret
  // (drawn over the working fort at the same place) hides the resting one whole.
  const int facing = frame >= 2 ? frame - 2 : 6;
  Pad(iso, sea ? kBlue : Grey(10), sea ? kLightBlue : Grey(5));
  // The laser and torpedo forts keep this default; the three tests below replace it for the other
  // kinds.
  Tone wall = GreyTone(14);
  if (kind == "flak") wall = Tone{kTan, kBrown, kDarkBrown, kBlack};
  if (kind == "energy") wall = GreyTone(18);
  if (kind == "antimatter") wall = Tone{kViolet, Grey(14), Grey(8), Grey(2)};
  // An octagonal wall ring, low and thick, with the turret house in the middle.
  iso.Box(6, 6, n - 6, n - 6, 0, n * 0.14, wall);
  iso.Flat(12, 12, n - 12, n - 12, n * 0.14, wall.left);
  iso.Windows(6, 6, n - 6, n - 6, 0, n * 0.14, lit);
  const double turretZ = n * 0.14;
  // The turret's pivot: a little above the wall ring, in the middle of the tile. The barrel and
  // the energy globe are both placed from this point.
  const auto c = iso.P(n / 2, n / 2, turretZ + n * 0.16);
  const std::pair<double, double> dir = FacingDir(facing, 16);
  const double dx = dir.first, dy = dir.second;  // plain names: the lambda below captures them
  const int len = static_cast<int>(n * 0.5);
  const bool behind = dy < 0;  // a barrel pointing away is hidden behind the turret
  // Kept in one place because it has to be drawn either before or after the turret, depending on
  // the facing. It runs once per picture. Facing 0 has a vertical part of about -0.35, so its
  // barrel comes first and the turret covers the breech; at facing 6 the value is 0.5 and the
  // barrel lies over the turret.
  auto barrel = [&] {
    // The direction is already flattened, so barrels pointing sideways come out longer than those
    // pointing up or down: 25 pixels against 12 on a tile of 50 units.
    const int ex = c.first + static_cast<int>(dx * len), ey = c.second + static_cast<int>(dy * len);
    if (kind == "flak") {
      // Three parallel dark barrels two pixels apart, with a light line added between them.
      for (int k = -2; k <= 2; k += 2) iso.f->Line(c.first + k, c.second - 1, ex + k, ey - 1, Grey(4));
      iso.f->Line(c.first, c.second, ex, ey, Grey(20));
    } else if (kind == "torpedo") {
      iso.f->Line(c.first, c.second, ex, ey, Grey(6));
      iso.f->Line(c.first, c.second + 1, ex, ey + 1, Grey(6));
      iso.f->Disc(ex, ey, 2, Grey(2));
    } else {
      iso.f->Line(c.first, c.second, ex, ey, Grey(4));
      iso.f->Line(c.first, c.second - 1, ex, ey - 1, Grey(22));
    }
    const uint8_t tip = kind == "laser" ? kLightRed : kind == "energy" ? kCyan : kind == "antimatter" ? kViolet : kGold;
    iso.f->Disc(ex, ey, 1, lit ? tip : Grey(10));
  };
  if (behind) barrel();
  iso.Cylinder(n / 2, n / 2, n * 0.2, turretZ, n * 0.1, wall);
  // These two kinds carry a glowing globe in place of the dome. The small highlight is the part
  // that brightens when the fort is lit.
  if (kind == "energy" || kind == "antimatter") {
    iso.f->Disc(c.first, c.second - 2, static_cast<int>(n * 0.13), kind == "energy" ? kBlue : kViolet);
    iso.f->Disc(c.first + 2, c.second - 4, static_cast<int>(n * 0.06), lit ? kCyan : kLightBlue);
  } else {
    iso.Dome(n / 2, n / 2, n * 0.16, turretZ + n * 0.1, wall);
  }
  if (!behind) barrel();
  return true;
}

// --- construction stages: scaffolds 30, 60, 90 % tall; frames 0 site, 1 active, 2-5 crane -------

void ConstructPicture(const RowSpec& spec, int frame, Frame* out);

bool PaintConstruct(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  ConstructPicture(spec, frame, out);
  // Trimming needs the crane frames 2 to 5, so rows with five frames or fewer are left whole.
  // ConstructPicture does the drawing for both passes, because calling PaintConstruct from here
  // would trim again.
  if (frame == 1 && spec.frames > 5 && spec.Int("alone", 0) == 0) {
    // A working site runs the crane (frames 2-5) as a sprite over this frame: keep only what
    // each crane frame covers, so that no second jib stays behind.
    for (int crane = 2; crane <= 5; ++crane) {
      Frame other;
      ConstructPicture(spec, crane, &other);
      for (size_t i = 0; i < out->px.size(); ++i)
        if (other.px[i] == kTransparent) out->px[i] = kTransparent;
    }
  }
  return true;
}

void ConstructPicture(const RowSpec& spec, int frame, Frame* out) {
  const int size = spec.Int("size", 1);
  const Iso iso = Canvas(out, spec, size);
  const double n = iso.n;
  Pad(iso, kTan, kBrown);
  // A pile row shares the site's ground and canvas but has no scaffold or crane, and it returns
  // before the stage is read.
  if (spec.Str("kind", "") == "pile") {
    // Materials gathered on an unpaid site: stacked logs, a heap of ore, steel beams.
    const int piles = size == 2 ? 5 : 3;
    const double k = n / 50;  // pile sizes grow with the site
    for (int i = 0; i < piles; ++i) {
      // The piles move along u and alternate between a back and a front row: three piles on 50
      // units stand at (6, 11), (18, 29) and (30, 11).
      const double u = n * (0.12 + 0.72 * i / piles), v = n * ((i & 1) ? 0.58 : 0.22);
      if (i % 3 == 0) {  // stacked logs, ends showing
        for (int l = 0; l < 3; ++l) {
          // Two logs lie 6 apart on the ground, and the third is set half way between them and one
          // log higher, so the stack looks like a pyramid.
          const double lv = v + (l == 2 ? 3 * k : l * 6 * k);
          iso.Box(u, lv, u + 16 * k, lv + 5 * k, l == 2 ? 5 * k : 0, 5 * k, kWood);
          const auto e = iso.P(u + 16 * k, lv + 2.5 * k, (l == 2 ? 5 * k : 0) + 2.5 * k);
          iso.f->Disc(e.first, e.second, static_cast<int>(2 * k), kTan);
        }
      } else if (i % 3 == 1) {  // a heap of ore
        // The heap is a dark outline with a lighter polygon over its right side, drawn in screen
        // pixels around the projected middle of the pile.
        const auto p = iso.P(u + 8 * k, v + 8 * k);
        const int r = static_cast<int>(12 * k);
        iso.f->FillPolygon({{p.first - r, p.second}, {p.first - r / 3, p.second - r}, {p.first + r / 4, p.second - r + 1}, {p.first + r, p.second}}, Grey(10));
        iso.f->FillPolygon({{p.first - r / 3, p.second - r}, {p.first + r / 4, p.second - r + 1}, {p.first + r, p.second}, {p.first + r / 3, p.second}}, Grey(18));
        iso.f->Disc(p.first - 2, p.second - r / 3, 1, kDarkRed);
      } else {  // steel beams
        for (int l = 0; l < 3; ++l) iso.Box(u, v + l * 5 * k, u + 18 * k, v + l * 5 * k + 3 * k, 0, 3 * k, GreyTone(22));
        // One beam lies across the other three, starting at the height where they end.
        iso.Box(u + 2 * k, v, u + 5 * k, v + 13 * k, 3 * k, 3 * k, GreyTone(20));
      }
    }
    // Stakes at the corners and a string between them mark the site.
    for (const auto& [u, v] : std::array<std::pair<double, double>, 4>{{{4, 4}, {n - 4, 4}, {n - 4, n - 4}, {4, n - 4}}}) {
      const auto p = iso.P(u, v);
      iso.f->FillRect(p.first, p.second - 6, 1, 6, kDarkBrown);
    }
    if (frame >= 1) iso.Box(n * 0.45, n * 0.75, n * 0.5, n * 0.8, 0, 8, kBrick);
    return;
  }
  // The height the scaffold would have at 100 percent. Small sites are built relatively higher, 45
  // on 50 units against 60 on 100. A stage of 60 on one tile gives 45 * 60 / 100 = 27.
  const double full = size == 2 ? n * 0.6 : n * 0.9;
  const double h = full * spec.Int("stage", 30) / 100.0;
  const double u0 = 8, v0 = 8, u1 = n * 0.8, v1 = n * 0.8;
  // Walls rising inside the scaffold.
  iso.Box(u0 + 3, v0 + 3, u1 - 3, v1 - 3, 0, h * 0.85, GreyTone(17));
  // Scaffold poles and planks.
  const uint8_t pole = kGold;
  // Four equal steps make five poles. The extra 0.1 allows for rounding in the repeated addition,
  // which could otherwise leave out the pole at the corner.
  for (double u = u0; u <= u1 + 0.1; u += (u1 - u0) / 4) {
    const auto a = iso.P(u, v1), b = iso.P(u, v1, h);
    iso.f->Line(a.first, a.second, b.first, b.second, pole);
  }
  for (double v = v0; v <= v1 + 0.1; v += (v1 - v0) / 4) {
    const auto a = iso.P(u1, v), b = iso.P(u1, v, h);
    iso.f->Line(a.first, a.second, b.first, b.second, pole);
  }
  // Planks begin 8 above the ground and follow every 10 as long as they fit: a height of 27 has
  // them at 8 and 18, one of 13.5 just at 8.
  for (double z = 8; z <= h; z += 10) {
    const auto a = iso.P(u0, v1, z), b = iso.P(u1, v1, z), c = iso.P(u1, v0, z);
    iso.f->Line(a.first, a.second, b.first, b.second, kBrown);
    iso.f->Line(b.first, b.second, c.first, c.second, kBrown);
  }
  // The crane: a mast at the back corner, the jib swinging through frames 2 to 5.
  const double mastH = std::max(h + 20, n * 0.6);
  iso.Lattice(n * 0.9, n * 0.12, 3, 0, mastH, kGold);
  const auto top = iso.P(n * 0.9, n * 0.12, mastH);
  // The idle and the working frame hold the jib in its second position. The crane frames step
  // through facings 7, 9, 11 and 13 of 16, which all point to the left half of the screen.
  const int swing = frame >= 2 ? frame - 2 : 1;
  const auto [dx, dy] = FacingDir(7 + swing * 2, 16);  // over the building, south-west to north
  const int len = static_cast<int>(n * 0.55);
  const int ex = top.first + static_cast<int>(dx * len), ey = top.second + static_cast<int>(dy * len);
  // The jib reaches 10 pixels past the mast on the far side, where the block on the next line acts
  // as its counterweight.
  iso.f->Line(top.first - static_cast<int>(dx * 10), top.second - static_cast<int>(dy * 10), ex, ey, kGold);
  iso.f->FillRect(top.first - static_cast<int>(dx * 10) - 2, top.second - static_cast<int>(dy * 10) - 1, 4, 3, Grey(8));
  // An idle site has its hook drawn in short and empty. Otherwise the cable is 14 or 20 long in
  // turn, so the load goes up and down as the crane swings.
  const int drop = frame == 0 ? 6 : 14 + (swing % 2) * 6;
  iso.f->Line(ex, ey, ex, ey + drop, Grey(4));
  if (frame >= 1) iso.f->FillRect(ex - 3, ey + drop, 7, 3, frame % 2 ? kBrick.right : GreyTone(20).top);
}

// --- settlement terrain objects -----------------------------------------------------------------

struct WorldColours {
  // The brace lists in ColoursOf follow this order of fields, so a new field has to be added to
  // all seven lists in the same place.
  uint8_t leaf, leafLight, trunk, rock, rockLight, ground, water;
};

// The number comes from a row's world parameter. Zero and any unknown value take the default, so a
// missing parameter gives a usable picture.
WorldColours ColoursOf(int world) {
  switch (world) {
    case 1: return {kGreen, kLightGreen, kTan, Grey(14), Grey(22), kGreen, kLightBlue};        // tropic
    case 2: return {kDarkRed, kLightRed, kDarkBrown, kBrown, kTan, kDarkRed, kBrown};           // mars
    case 3: return {Grey(20), kWhite, kDarkBrown, kLightBlue, kWhite, kCyan, kLightBlue};       // icy
    case 4: return {kGreen, kLightGreen, kBrown, kBrown, kTan, kTan, kLightBlue};               // dry
    case 5: return {Grey(6), Grey(12), kBlack, Grey(4), Grey(12), kDarkRed, kLightRed};         // volcanic
    case 6: return {kViolet, kCyan, kDarkBrown, kViolet, kLightBlue, kViolet, kCyan};           // alien
    default: return {kGreen, kLightGreen, kDarkBrown, Grey(12), Grey(20), kGreen, kLightBlue};  // earth
  }
}

Iso TerrainCanvas(Frame* out, const RowSpec& spec) {
  out->Reset(spec.Int("w", 100), spec.Int("h", 90), spec.anchorX, spec.anchorY);
  // The same projection as a one-tile footprint: the anchor is the tile's bottom corner and the
  // top corner lies 50 above it. Changing it here alone would shift plants and rocks against the
  // buildings.
  return Iso{out, double(spec.anchorX), double(spec.anchorY - 50), 50};
}

void Tree(const Iso& iso, double u, double v, double h, int world) {
  const WorldColours c = ColoursOf(world);
  // The foot of the trunk. Everything else is measured upwards from it in screen pixels, so a tree
  // stands upright and its height is not foreshortened.
  const auto b = iso.P(u, v);
  const int ih = static_cast<int>(h);
  if (world == 3 || world == 0) {  // conifers (snowy on ice)
    iso.f->FillRect(b.first, b.second - ih / 4, 2, ih / 4 + 1, c.trunk);
    iso.f->FillPolygon({{b.first - ih / 3, b.second - ih / 4}, {b.first + 1, b.second - ih}, {b.first + ih / 3 + 2, b.second - ih / 4}}, c.leaf);
    // The right half of the cone is painted over the full one in the lighter colour, which puts
    // the light on the same side as on the buildings.
    iso.f->FillPolygon({{b.first + 1, b.second - ih}, {b.first + ih / 3 + 2, b.second - ih / 4}, {b.first + 2, b.second - ih / 4}}, c.leafLight);
  } else if (world == 1) {  // palms
    iso.f->Line(b.first, b.second, b.first + 2, b.second - ih, c.trunk);
    iso.f->Line(b.first + 1, b.second, b.first + 3, b.second - ih, c.trunk);
    // Five fronds leave the top of the trunk, the outer ones ending higher than the middle one.
    // Each is drawn three times, a pixel lower every time, to give it thickness.
    for (int k = -2; k <= 2; ++k)
      for (int t = 0; t < 3; ++t)
        iso.f->Line(b.first + 2, b.second - ih + t - 1, b.first + 2 + k * 4, b.second - ih + 4 - std::abs(k) + t, (k & 1) ? c.leaf : c.leafLight);
  } else if (world == 4) {  // cacti
    iso.f->FillRect(b.first - 2, b.second - ih, 5, ih, c.leaf);
    iso.f->FillRect(b.first - 6, b.second - ih * 2 / 3, 3, ih / 3, c.leaf);
    iso.f->FillRect(b.first - 5, b.second - ih / 3 - 2, 4, 3, c.leaf);
    iso.f->FillRect(b.first + 4, b.second - ih * 3 / 4, 3, ih / 3, c.leaf);
    iso.f->FillRect(b.first + 2, b.second - ih / 2 - 2, 3, 3, c.leaf);
    iso.f->FillRect(b.first + 1, b.second - ih, 1, ih, c.leafLight);
  } else {  // round crowns
    // Worlds without a shape of their own end up here, such as mars, the volcanic and the alien
    // one; they differ just by their colours.
    iso.f->FillRect(b.first, b.second - ih / 2, 2, ih / 2 + 1, c.trunk);
    iso.f->Disc(b.first, b.second - ih * 2 / 3, ih / 3 + 1, c.leaf);
    iso.f->Disc(b.first + 1, b.second - ih * 2 / 3 - 1, ih / 6 + 1, c.leafLight);
  }
}

void Rock(const Iso& iso, double u, double v, int r, int world) {
  const WorldColours c = ColoursOf(world);
  const auto b = iso.P(u, v);
  // The body is raised by half its radius, so the stone sits on its ground point instead of being
  // centred on it. The highlight goes to the upper right.
  iso.f->Ellipse(b.first, b.second - r / 2, r, r * 2 / 3, c.rock);
  iso.f->Ellipse(b.first + r / 3, b.second - r * 2 / 3, r / 2, r / 3, c.rockLight);
}

void Tuft(const Iso& iso, double u, double v, uint8_t col) {
  const auto b = iso.P(u, v);
  // Five blades from one point; the middle one is 4 pixels tall and the outermost 2.
  for (int k = -2; k <= 2; ++k) iso.f->Line(b.first, b.second, b.first + k, b.second - 4 + std::abs(k), col);
}

void Puddle(const Iso& iso, double u, double v, int r, uint8_t col) {
  const auto b = iso.P(u, v);
  // Half as high as wide, the shape a flat circle has in this projection.
  iso.f->Ellipse(b.first, b.second, r, r / 2, col);
}

// A patch of the world's ground under an object, so that it reads as a clump on the tile.
void Patch(const Iso& iso, double u, double v, double r, uint8_t col) {
  iso.Flat(u - r, v - r, u + r, v + r, 0, col);
}

bool PaintTerrain(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  const std::string kind = spec.Str("kind", "");
  const int world = spec.Int("world", 0);
  const WorldColours c = ColoursOf(world);
  const Iso iso = TerrainCanvas(out, spec);
  // Seeds each frame on its own, so repainting one frame gives the same picture whichever others
  // were painted before. Multiplying the row by 97 keeps the seeds of neighbouring rows apart as
  // long as a row has fewer than 97 frames.
  Dice d(static_cast<uint32_t>(spec.row * 97 + frame));
  if (kind == "trees") {
    // 0-3 light, 4-7 dense; 2-3 and 6-7 anywhere on the tile, the others clear of the roads
    // that run from the centre to the middle of each edge.
    const bool dense = frame >= 4, anywhere = (frame % 4) >= 2;
    std::vector<std::pair<double, double>> spots;
    // Ten places near the corners of the tile, with no coordinate between 14 and 36. The shift of
    // up to 2 added below therefore stays out of the road strips, which take up 17 to 33.
    const std::pair<double, double> corners[] = {{8, 8}, {42, 8}, {8, 42}, {42, 42}, {14, 4}, {4, 14}, {36, 46}, {46, 36}, {42, 14}, {14, 42}};
    const int count = dense ? 10 : 7;
    for (int i = 0; i < count; ++i) {
      // Starting at the frame number makes the light frames, which use 7 of the 10 places, leave
      // different ones empty.
      auto s = corners[(i + frame) % 10];
      s.first += d.Next(5) - 2;
      s.second += d.Next(5) - 2;
      spots.push_back(s);
    }
    if (anywhere) {
      const int extra = dense ? 5 : 2;
      // Extra trees in the middle of the tile, from 18 to 32 on both axes, where a road would
      // otherwise run.
      for (int i = 0; i < extra; ++i) spots.push_back({18 + d.Next(15), 18 + d.Next(15)});
    }
    // Sorted by distance from the back, so that a nearer tree covers the one behind it.
    std::sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a.first + a.second < b.first + b.second; });
    // Undergrowth under the trees, kept off the road strips when the trees are: the four
    // corners of the tile between the roads, and patches around each tree.
    for (const auto& q : {std::pair<double, double>{1, 1}, {33, 1}, {1, 33}, {33, 33}}) {
      iso.Flat(q.first, q.second, q.first + 16, q.second + 16, 0, c.ground);
      for (int k = 0; k < 6; ++k) {
        const auto p = iso.P(q.first + 2 + d.Next(12), q.second + 2 + d.Next(12));
        iso.f->Put(p.first, p.second, c.leafLight);
      }
    }
    for (const auto& s : spots) {
      const double r = 8;
      // The patch around a tree reaches 8 units each way and could spill onto a road. A tree at 14
      // would cover 6 to 22 and is cut to 17; one at 36 would start at 28 and is moved up to 33.
      // The limits 1 and 49 on the fill keep the patch inside the tile.
      double u0 = s.first - r, u1 = s.first + r, v0 = s.second - r, v1 = s.second + r;
      if (!anywhere) {
        const auto clear = [](double* a0, double* a1, double mid) {
          if (mid < 25) *a1 = std::min(*a1, 17.0);
          else *a0 = std::max(*a0, 33.0);
        };
        clear(&u0, &u1, s.first);
        clear(&v0, &v1, s.second);
      }
      iso.Flat(std::max(1.0, u0), std::max(1.0, v0), std::min(49.0, u1), std::min(49.0, v1), 0, c.ground);
    }
    // A separate pass, after all the ground patches are down; in a single loop a later patch would
    // be painted over the foot of an earlier tree.
    for (const auto& s : spots) Tree(iso, s.first, s.second, dense ? 20 + d.Next(8) : 15 + d.Next(5), world);
    return true;
  }
  if (kind == "debris") {
    // Wreckage: scrap, a crater, burnt beams.
    Puddle(iso, 25, 25, 18 + frame, Grey(6));
    Puddle(iso, 25, 25, 12 + frame, Grey(10));
    // A later frame has more scrap and, as above, a larger crater, so the frames of this kind
    // differ in amount as well as in position.
    for (int i = 0; i < 6 + frame; ++i) {
      const double u = 10 + d.Next(30), v = 10 + d.Next(30);
      iso.Box(u, v, u + 3 + d.Next(5), v + 2 + d.Next(3), 0, 1 + d.Next(5), i % 2 ? GreyTone(14) : kBrick);
    }
    const auto a = iso.P(12 + frame * 3, 30), b = iso.P(30, 14 + frame * 2, 10);
    iso.f->Line(a.first, a.second, b.first, b.second, kDarkBrown);
    iso.f->Line(a.first + 1, a.second, b.first + 1, b.second, kBlack);
    return true;
  }
  if (kind == "waste") {
    // 4 styles by 7 variants: craters, dead stumps, sludge pools, cracked rock.
    const int style = frame / 7, variant = frame % 7;
    Patch(iso, 25, 25, 16, style == 2 ? Grey(10) : kBrown);
    for (int i = 0; i < 3 + variant % 3; ++i) {
      const double u = 10 + d.Next(30), v = 10 + d.Next(30);
      if (style == 0) {
        Puddle(iso, u, v, 7 + d.Next(4), kDarkBrown);
        Puddle(iso, u, v, 4, Grey(6));
      } else if (style == 1) {
        const auto p = iso.P(u, v);
        iso.f->FillRect(p.first - 1, p.second - 8, 3, 8, kDarkBrown);
        iso.f->Line(p.first, p.second - 6, p.first + 4, p.second - 10, kDarkBrown);
        iso.f->Line(p.first, p.second - 4, p.first - 4, p.second - 7, kBlack);
      } else if (style == 2) {
        Puddle(iso, u, v, 8 + d.Next(3), kGreen);
        Puddle(iso, u + 1, v, 4, kLightGreen);
      } else {
        // The world number 4 is fixed, so these rocks are brown in any world.
        Rock(iso, u, v, 4 + d.Next(3), 4);
        const auto p = iso.P(u, v + 6);
        iso.f->Line(p.first - 6, p.second, p.first + 6, p.second + 2, kBlack);
      }
    }
    return true;
  }
  // The frames are tested in rising order, so each comparison relies on the ones before it: the
  // test for 5 or less, for example, sees just frames 4 and 5.
  if (kind == "rough") {
    // 0 rock, 1 wasteland, 2-3 plains, 4-5 forest, 6-7 swamp, 8-11 rocky.
    if (frame == 0) {
      Rock(iso, 25, 25, 14, world);
      Rock(iso, 36, 20, 7, world);
    } else if (frame == 1) {
      Patch(iso, 25, 25, 14, kBrown);
      for (int i = 0; i < 5; ++i) Rock(iso, 12 + d.Next(26), 12 + d.Next(26), 3, world);
      Tuft(iso, 20, 30, kDarkBrown);
    } else if (frame <= 3) {
      Patch(iso, 25, 25, 13, c.ground);
      for (int i = 0; i < 8; ++i) Tuft(iso, 12 + d.Next(26), 12 + d.Next(26), c.leafLight);
      Rock(iso, 20 + frame * 3, 22, 5, world);
    } else if (frame <= 5) {
      Patch(iso, 25, 25, 14, c.ground);
      for (int i = 0; i < 4; ++i) {
        const auto p = iso.P(12 + d.Next(26), 12 + d.Next(26));
        iso.f->Disc(p.first, p.second - 4, 5, c.leaf);
        iso.f->Disc(p.first + 1, p.second - 5, 2, c.leafLight);
      }
      const auto s = iso.P(30, 34);
      iso.f->FillRect(s.first - 2, s.second - 3, 5, 3, c.trunk);
    } else if (frame <= 7) {
      Patch(iso, 25, 25, 14, kDarkBrown);
      // The water is laid over the mud patch and the reeds are drawn last, so they stand in it;
      // each is a thin stem with a brown head.
      Puddle(iso, 22, 26, 16, c.water);
      Puddle(iso, 34, 18, 8, c.water);
      for (int i = 0; i < 7; ++i) {
        const auto p = iso.P(10 + d.Next(30), 10 + d.Next(30));
        iso.f->Line(p.first, p.second, p.first + d.Next(3) - 1, p.second - 9, kGreen);
        iso.f->FillRect(p.first, p.second - 9, 1, 3, kBrown);
      }
    } else {
      // From three rocks in frame 8 to six in frame 11.
      for (int i = 0; i < 3 + (frame - 8); ++i) Rock(iso, 12 + d.Next(26), 12 + d.Next(26), 6 + d.Next(6), world);
    }
    return true;
  }
  return Fail(error, spec.name + ": unknown terrain kind '" + kind + "'");
}

// --- small pictures of the world map: settlements and armies ------------------------------------

// A figure standing with its feet at (x, y), h tall.
void Figure(Frame* f, int x, int y, int h, uint8_t body, uint8_t head, uint8_t legs) {
  // The body parts are fractions of the height, with whole-number division. The lower limit of 2
  // keeps the head visible on very small figures, where a seventh would round to 1 or 0.
  const int hr = std::max(2, h / 7);
  f->Disc(x, y - h + hr, hr, head);
  f->FillRect(x - h / 5, y - h + 2 * hr + 1, 2 * (h / 5) + 1, h / 2 - hr + 1, body);
  f->FillRect(x - h / 5 - 2, y - h + 2 * hr + 2, 2, h / 3, body);  // arms
  f->FillRect(x + h / 5 + 1, y - h + 2 * hr + 2, 2, h / 3, body);
  f->FillRect(x - h / 5, y - h / 2 + 1, h / 6 + 1, h / 2 - 1, legs);
  f->FillRect(x + h / 5 - h / 6, y - h / 2 + 1, h / 6 + 1, h / 2 - 1, legs);
}

// A hull seen from the side (bow to the right), deck at y.
void Hull(Frame* f, int x0, int x1, int y, int depth, uint8_t side, uint8_t deck) {
  // The deck line is longer at the bow than the keel, which makes the stem lean forward; the stern
  // is nearly upright.
  f->FillPolygon({{x0, y}, {x1 + 3, y}, {x1 - 3, y + depth}, {x0 + 2, y + depth}}, side);
  f->FillRect(x0, y, x1 - x0 + 2, 1, deck);
}

// One unit picture on a w by h canvas, in race colours r.
void UnitPicture(Frame* f, const std::string& what, int r) {
  const uint8_t hi = RaceShade(r, 6), mid = RaceShade(r, 4), lo = RaceShade(r, 2), dark = RaceShade(r, 0);
  // Sizes are taken from the frame, so the same code draws the small map picture and larger ones.
  // The units are picked by name: the branches for known names return, and whatever is left
  // becomes a vehicle at the end.
  const int w = f->w, h = f->h;
  const int gy = h - 3;  // ground line
  auto tracks = [&](int x0, int x1) {
    f->FillRect(x0, gy - 3, x1 - x0, 4, Grey(6));
    for (int x = x0 + 2; x < x1 - 1; x += 4) f->Disc(x, gy - 1, 1, Grey(18));
  };
  if (what == "medic" || what == "general" || what == "militia" || what == "scout" || what.rfind("inf", 0) == 0) {
    // Three figures for inf3 and inf4, two for the other infantry names, one for the single
    // persons.
    const int n = what == "inf3" || what == "inf4" ? 3 : what.rfind("inf", 0) == 0 ? 2 : 1;
    for (int i = 0; i < n; ++i) {
      // Figures stand 9 apart around the middle: on a width of 32, two of them are at 11 and 20
      // and three at 7, 16 and 25. Every second one is 2 pixels shorter and has its feet one pixel
      // higher, so it seems to stand a step behind.
      const int x = w / 2 + (i - (n - 1) / 2.0) * 9, fh = h - 6 - (i % 2) * 2;
      Figure(f, x, gy - (i % 2), fh, mid, kTan, lo);
      // Weapons: a rifle for troopers, a longer launcher for the heavier ones.
      if (what.rfind("inf", 0) == 0 || what == "militia") {
        const int len = what == "inf2" || what == "inf4" ? 9 : 6;
        f->FillRect(x + 2, gy - fh * 2 / 3, len, 2, Grey(4));
      }
    }
    // Assault troopers wear armour: helmets and shoulder plates.
    if (what == "inf4") {
      for (int i = 0; i < n; ++i) {
        // Repeats the position and height formulas of the loop above; the two have to stay the
        // same, or helmets and shoulder plates would miss their figures.
        const int x = w / 2 + (i - (n - 1) / 2.0) * 9, fh = h - 6 - (i % 2) * 2, top = gy - (i % 2) - fh;
        const int hr = std::max(2, fh / 7);
        f->FillRect(x - hr, top, 2 * hr + 1, hr, Grey(22));
        f->FillRect(x - fh / 5 - 2, top + 2 * hr + 1, 2 * (fh / 5) + 5, 2, Grey(14));
      }
    }
    if (what == "medic") {
      f->FillRect(w / 2 - 2, gy - h / 2 + 1, 5, 1, kWhite);  // a red cross on the chest
      f->FillRect(w / 2 - 2, gy - h / 2, 5, 3, kWhite);
      f->FillRect(w / 2 - 2, gy - h / 2 + 1, 5, 1, kLightRed);
      f->FillRect(w / 2, gy - h / 2 - 1, 1, 5, kLightRed);
    }
    if (what == "general") f->FillRect(w / 2 - 1, gy - h + 4, 3, 3, kGold);
    if (what == "scout") f->FillRect(w / 2 - 6, gy - h / 2, 4, 3, Grey(4));
    if (what == "militia") f->FillRect(w / 2 - 5, gy - 3, 10, 1, kBrown);
    return;
  }
  if (what.rfind("cannon", 0) == 0) {
    // The type is the digit at the end of the name, so the name must end in one. It lengthens the
    // barrel from 9 to 18 pixels, and from type 3 on also makes it thicker.
    const int k = what.back() - '0';
    tracks(3, w - 6);
    f->FillRect(5, gy - 8, w - 12, 5, mid);
    f->FillRect(8, gy - 12, w - 18, 4, hi);
    const int len = 6 + 3 * k;
    f->FillRect(w / 2, gy - 11, len, 2 + (k >= 3 ? 1 : 0), Grey(4));
    f->FillRect(w / 2 + len - 2, gy - 12, 3, 4, k == 4 ? kViolet : k == 3 ? kCyan : kGold);
    return;
  }
  if (what == "fighter" || what == "bomber" || what == "spyjet" || what == "acom") {
    const int cy = h / 2;
    // The bomber differs by its longer wings; the other planes share a shape and get their own
    // mark at the end of this branch. All of them fly to the right.
    const int span = what == "bomber" ? w - 4 : w - 10;
    f->FillPolygon({{w / 2 - 2, cy - span / 2}, {w / 2 + 4, cy}, {w / 2 - 2, cy + span / 2}, {w / 2 - 6, cy}}, lo);
    f->FillRect(3, cy - 2, w - 6, 4, mid);
    f->FillPolygon({{w - 3, cy - 2}, {w + 1, cy}, {w - 3, cy + 2}}, hi);
    f->FillRect(3, cy - 5, 3, 10, lo);
    f->FillRect(w - 10, cy - 1, 4, 2, kLightBlue);
    if (what == "spyjet") f->FillRect(3, cy - 1, w - 8, 2, Grey(4));
    if (what == "acom") f->Disc(w / 2, cy, 3, kGold);
    return;
  }
  if (what == "transport" || what == "dread" || what == "carrier" || what == "dest" || what == "sub" || what == "seacol" ||
      what == "flak" || what == "scom" || what == "siege" || what == "ship") {
    // The ships share one deck height, which follows from the canvas; every superstructure below
    // is measured upwards from it.
    const int deck = h / 2 + 2;
    f->FillRect(0, gy - 1, w, 3, kBlue);
    Hull(f, 2, w - 5, deck, gy - deck, mid, hi);
    if (what == "sub") {
      // Water is painted again over the hull, and a low body with a tower put on top, so the boat
      // looks submerged up to its deck.
      f->FillRect(0, deck, w, gy - deck, kBlue);
      f->Ellipse(w / 2, deck, w / 2 - 3, 3, lo);
      f->FillRect(w / 2 - 2, deck - 6, 5, 5, mid);
      return;
    }
    if (what == "carrier") {
      f->FillRect(2, deck - 2, w - 6, 2, Grey(10));
    } else if (what == "transport") {
      // The bridge aft; amidships the open hold, crates stacked in it and above the deck.
      f->FillRect(4, deck - 6, 5, 6, lo);
      f->FillRect(5, deck - 5, 3, 1, kLightBlue);
      f->FillRect(11, deck, w - 20, 3, dark);
      f->FillRect(12, deck - 3, 4, 4, kBrown);
      f->FillRect(17, deck - 3, 4, 4, kTan);
      f->FillRect(14, deck - 6, 5, 3, kTan);
      f->FillRect(12, deck - 2, 4, 1, kDarkBrown);
      f->FillRect(17, deck - 2, 4, 1, kBrown);
    } else {
      f->FillRect(w / 2 - 5, deck - 5, 9, 5, lo);
    }
    if (what == "dread" || what == "siege" || what == "dest") f->FillRect(w / 2 + 4, deck - 4, 8, 2, Grey(4));
    // The dreadnought's second turret aft, its tower a storey higher.
    if (what == "dread") {
      f->FillRect(w / 2 - 11, deck - 3, 4, 3, lo);
      f->FillRect(w / 2 - 16, deck - 3, 6, 2, Grey(4));
      f->FillRect(w / 2 - 3, deck - 8, 5, 3, hi);
    }
    if (what == "siege") f->FillRect(w / 4, deck - 8, 3, 8, kWhite);
    if (what == "flak") for (int k = 0; k < 3; ++k) f->Line(w / 2 + k * 2, deck - 4, w / 2 + 4 + k * 2, deck - 9, Grey(4));
    if (what == "scom") f->Ring(w / 2, deck - 8, 3, kGold);
    if (what == "seacol") f->Disc(w / 2, deck - 6, 3, kWhite);
    return;
  }
  if (what == "aav") {
    f->Ellipse(w / 2, gy - 2, w / 2 - 2, 3, Grey(16));
    f->FillRect(5, gy - 9, w - 10, 6, mid);
    f->FillRect(9, gy - 12, w - 18, 3, hi);
    f->FillRect(w / 2, gy - 11, 9, 2, Grey(4));
    return;
  }
  if (what == "colonizer") {
    tracks(4, w - 4);
    f->FillRect(5, gy - 12, w - 10, 9, mid);
    f->Ellipse(w / 2, gy - 12, w / 2 - 6, 5, hi);
    f->FillRect(w - 10, gy - 10, 4, 3, kLightBlue);
    return;
  }
  if (what.rfind("warhead", 0) == 0 || what == "siegemissile") {
    // The digit at the end of the name, with the siege missile treated as type 4. It chooses the
    // colour of the nose and, for type 3, a darker body.
    const int k = what == "siegemissile" ? 4 : what.back() - '0';
    const int y = h / 2;
    f->FillRect(4, y - 2, w - 12, 5, k == 3 ? Grey(24) : Grey(28));
    f->FillPolygon({{w - 8, y - 2}, {w - 1, y}, {w - 8, y + 3}}, k == 1 ? kLightRed : k == 2 ? kBrown : k == 3 ? kViolet : kGold);
    f->FillPolygon({{4, y - 2}, {1, y - 6}, {8, y - 2}}, Grey(14));
    f->FillPolygon({{4, y + 3}, {1, y + 7}, {8, y + 3}}, Grey(14));
    f->FillRect(1, y, 3, 1, kGold);
    return;
  }
  if (what == "mine") {
    const int cx = w / 2, cy = h / 2 + 2;
    for (int k = 0; k < 8; ++k) {
      const double a = k * kPi / 4;
      f->Line(cx, cy, cx + static_cast<int>(9 * std::cos(a)), cy + static_cast<int>(9 * std::sin(a)), Grey(8));
    }
    f->Disc(cx, cy, 6, Grey(12));
    f->Disc(cx - 2, cy - 2, 2, Grey(24));
    f->Put(cx, cy, kLightRed);
    return;
  }
  // Anything else: a generic armoured vehicle.
  tracks(3, w - 3);
  // Reached by any name the tests above do not know, including the empty one that PaintStill
  // passes for a frame past the end of its list.
  f->FillRect(4, gy - 9, w - 8, 6, mid);
  f->FillRect(8, gy - 12, w - 16, 3, dark);
}

// A small town: houses of the race, more for a larger town.
void Town(Frame* f, int houses, int r) {
  const uint8_t roof = RaceShade(r, 5), roofDark = RaceShade(r, 3);
  // House positions in the order in which a town grows, each being the middle of the house's
  // bottom edge. There are twelve, so callers must not ask for more houses than that.
  static const int spots[][2] = {{12, 26}, {22, 27}, {6, 20}, {18, 19}, {27, 20}, {10, 13}, {22, 12}, {4, 28}, {28, 29}, {15, 9}, {16, 30}, {3, 12}};
  // Runs backwards so that the first and most central house is painted last and stays uncovered.
  for (int i = houses - 1; i >= 0; --i) {
    const int x = spots[i][0], y = spots[i][1];
    // In towns of more than six houses the first one becomes a larger building, 9 high instead of
    // 5 and one pixel wider on each side.
    const int hw = 4 + (i == 0 && houses > 6 ? 1 : 0), hh = i == 0 && houses > 6 ? 9 : 5;
    f->FillRect(x - hw, y - hh, hw * 2 + 1, hh, Grey(26));
    f->FillRect(x, y - hh, hw + 1, hh, Grey(18));
    f->FillPolygon({{x - hw - 1, y - hh}, {x, y - hh - 4}, {x + hw + 2, y - hh}}, roof);
    f->FillPolygon({{x, y - hh - 4}, {x + hw + 2, y - hh}, {x + 1, y - hh}}, roofDark);
    f->Put(x - 2, y - 3, kGold);
  }
}

bool PaintStill(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  const std::string kind = spec.Str("kind", "");
  // Rows without a race use the colours of race 0 for towns and banners. The unit pictures handle
  // that case differently, further down.
  const int r = std::max(0, spec.race);
  if (kind == "set") {
    // Has to be tested before the range below, which would otherwise take frame 20 for a city
    // centre.
    if (frame == 20) {  // the banner: a pole with the race's flag
      out->Reset(16, 24, 0, 24);
      out->FillRect(1, 0, 2, 24, Grey(22));
      out->FillRect(0, 23, 5, 1, Grey(10));
      out->FillRect(3, 1, 12, 9, RaceShade(r, 5));
      out->FillRect(3, 6, 12, 4, RaceShade(r, 2));
      out->Disc(8, 5, 2, kGold);
      return true;
    }
    if (frame >= 16) {  // the city centre: a domed tower on a plinth
      out->Reset(24, 24, 12, 24);
      out->FillRect(2, 19, 20, 5, Grey(14));
      out->FillRect(4, 8, 16, 12, Grey(26));
      out->FillRect(12, 8, 8, 12, Grey(18));
      for (int y = 10; y < 18; y += 3)
        for (int x = 6; x < 19; x += 4) out->Put(x, y, kGold);
      out->Ellipse(12, 8, 7, 6, RaceShade(r, 5));
      out->FillRect(5, 9, 15, 1, Grey(26));
      out->Ellipse(14, 6, 2, 2, RaceShade(r, 7));
      out->FillRect(11, 0, 2, 3, Grey(20));
      return true;
    }
    out->Reset(32, 32, 0, 32);
    // Frames 0 to 15 show towns of 2 to 9 houses, and the count starts again at frame 8.
    Town(out, 2 + frame % 8, r);
    return true;
  }
  if (kind == "tset") {  // towns by size: 0, 4, 8, 12 the four sizes, the frames between them variants
    out->Reset(32, 32, 0, 32);
    const int size = frame / 4;
    // Four entries for the frames 0 to 15; a row of this kind must not have more frames, since the
    // index is not checked.
    const int houses[] = {3, 5, 8, 12};
    // The three variants of a size have one house less than its first frame: 3 houses in frame 0,
    // 2 in frames 1 to 3.
    Town(out, houses[size] - (frame % 4 == 0 ? 0 : 1), r);
    if (size >= 2) out->FillRect(0, 30, 32, 2, Grey(16));
    return true;
  }
  if (kind == "units") {
    const std::string list = spec.Str("units", "");
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
      const size_t comma = list.find(',', start);
      // When no comma is left, the length becomes larger than the rest of the text and substr
      // stops at its end, so the last name needs no special case. Empty text gives one empty name.
      names.push_back(list.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    out->Reset(spec.Int("w", 32), spec.Int("h", 24), spec.anchorX, spec.anchorY);
    // A frame past the end of the list draws the generic vehicle. Rows without a race use the
    // colours of race 2.
    UnitPicture(out, frame < static_cast<int>(names.size()) ? names[static_cast<size_t>(frame)] : "", spec.race >= 0 ? r : 2);
    return true;
  }
  return Fail(error, spec.name + ": unknown still kind '" + kind + "'");
}

// --- interface pictures -------------------------------------------------------------------------

// What a building icon shows: the building kind (with its fort kind), its size, and the race
// whose colours it wears (-1 none). clist also holds the race emblems and the construction site
// (screens/list_icons.h).
struct IconArt {
  // Either a name from the building table or one of three that BuildingIcon handles itself:
  // "fort", "emblem" and "site". The fort field counts just for the first of these. Both are
  // string literals, so nothing has to be freed.
  const char* kind;
  int size = 1;
  int race = -1;
  const char* fort = "laser";
};

IconArt IconFor(int icon, IconSet set) {
  const bool clist = set == IconSet::kColonyList;
  // The tests run through the icon numbers in rising order and each relies on the earlier ones
  // having returned. "icon <= 10" thus means 4 to 10, the art complexes of races 0 to 6, and icon
  // 7 is race 3. Moving a line changes the meaning of the ones after it.
  if (icon <= 1) return {icon == 0 ? "airport" : "airbase", 2};
  if (icon == 2) return {"culture"};
  if (icon == 3) return {"museum"};
  if (icon <= 10) return {"artcomplex", 2, icon - 4};
  if (icon == 11) return {"autofactory"};
  if (icon == 12) return {"replicator"};
  if (icon == 13) return {"factory", 2};
  if (icon == 14) return {"farm", 2};
  if (icon == 15) return {"hydroponic", 2};
  if (icon == 16) return {"foodrep"};
  if (icon <= 19) return {"fort", 1, -1, icon == 17 ? "laser" : icon == 18 ? "energy" : "antimatter"};
  if (icon <= 26) return {"citycenter", 2, icon - 20};
  if (icon == 27) return {"surfacemine", 2};
  if (icon == 28) return {"drill"};
  if (icon == 29) return {"magnet"};
  if (icon == 30) return {"shipyard"};
  if (icon == 31) return {"hydroport"};
  if (icon == 32) return {"nuclear"};
  if (icon == 33) return {"fusion"};
  if (icon == 34) return {"antimatter"};
  if (icon == 35) return {"missilebase"};
  if (icon == 36) return {"silo"};
  if (icon == 37) return {"techlab"};
  if (icon == 38) return {"collective"};
  if (icon == 39) return {"university", 2};
  if (icon <= 60) {  // housing, apartments, luxury housing; in clist and the pictures three a race
    // Three icons to a race, in the order house, apartment, luxury: icon 47 is 7 past the start, 7
    // % 3 = 1 an apartment and 7 / 3 = 2 its race. The building list has no owner to show, so
    // there the race is -1.
    const int k = (icon - 40) % 3;
    return {k == 0 ? "house" : k == 1 ? "apartment" : "luxury", 1, set != IconSet::kBuildList ? (icon - 40) / 3 : -1};
  }
  if (icon == 61) return {"depot"};
  if (icon == 62) return {"shrine", 2};
  if (clist) {
    // The colony list gives some numbers above 62 another meaning, so its own cases come before
    // the shared ones below.
    if (icon >= list_icons::kFirstEmblem && icon < list_icons::kFirstEmblem + list_icons::kRaces)
      return {"emblem", 1, icon - list_icons::kFirstEmblem};
    if (icon == list_icons::kConstructionSite) return {"site"};
    // The buildings whose icons would fall on the emblems, the site or one another have their
    // own frames past the SeaHabs.
    switch (icon) {
      case list_icons::kCloningCenter: return {"clone"};
      case list_icons::kBunker: return {"bunker"};
      case list_icons::kHiddenShrine: return {"shrine_small"};
      case list_icons::kShrine: return {"shrine", 2};
      case list_icons::kSeaShrine: return {"shrine_sea"};
      case list_icons::kTorpedoFort: return {"fort", 1, -1, "torpedo"};
      case list_icons::kTidalPlant: return {"tidal"};
      case list_icons::kVortexGenerator: return {"vortex"};
      case list_icons::kWeatherStation: return {"weather"};
      default: break;
    }
    // An open-ended range, so it has to follow the switch with its individual frames. The distance
    // from the first platform is the race, limited to 6.
    if (icon >= list_icons::kFirstSeaPlatform) return {"platform", 5, std::min(6, icon - list_icons::kFirstSeaPlatform)};
    if (icon == 72) return {"fort", 1, -1, "flak"};  // the flak launcher, the hospital and the
    if (icon == 73) return {"hospital"};                // training centre sit 8 past their
    if (icon == 74) return {"training", 2};             // building-list icons
  }
  if (icon == 63) return {"clone"};
  if (icon == 64) return {"fort", 1, -1, "flak"};
  if (icon == 65) return {"hospital"};
  if (icon == 66) return {"training", 2};
  if (icon == 67) return {"bunker"};
  if (icon == 68) return {"shrine_small"};
  if (icon == 69) return {"shrine_sea"};
  if (icon == 70) return {"kelp"};
  if (icon == 71) return {"fort", 1, -1, "torpedo"};
  if (icon == 72) return {"tidal"};
  if (icon == 73) return {"vortex"};
  if (icon == 74) return {"weather"};
  // The building table gives the sea platform and the SeaHab one icon, 75: the SeaHab on its
  // deck, neutral in blist. clist adds the builder four times over for SeaHabs (75 + 4 race).
  if (set == IconSet::kPictures) return {"seahab", 1, std::min(6, icon - 75)};  // 75 + builder
  if (icon == 75) return {"seahab", 1, clist ? 0 : -1};
  // In steps of four: icon 83 gives (83 - 75) / 4 = 2. Numbers beyond the last race stay at 6.
  return {"seahab", 1, std::min(6, (icon - 75) / 4)};  // SeaHabs by race, four apart
}

// A building icon by its icon number, in race r's colours where the icon is a race's.
void BuildingIcon(Frame* f, int icon, IconSet set, bool onPlate = true) {
  const int w = f->w, h = f->h;
  // A border in the given colour with a dark face inside it. Nothing is drawn when the caller
  // wants the picture without its plate, so the background stays as it was.
  auto plate = [&](uint8_t c) {
    if (!onPlate) return;
    f->FillRect(0, 0, w, h, c);
    f->FillRect(1, 1, w - 2, h - 2, Grey(6));
  };
  // The icon of a building draws the building itself, small, on a framed plate.
  const IconArt art = IconFor(icon, set);
  const std::string kind = art.kind, fort = art.fort;
  const int size = art.size;
  int race = art.race;
  if (race > 6) race = 6;
  plate(race >= 0 ? RaceShade(race, 3) : Grey(16));
  if (kind == "emblem") {
    const int cx = w / 2, cy = h / 2;
    f->Disc(cx, cy, w / 2 - 3, RaceShade(race, 5));
    f->Ring(cx, cy, w / 2 - 3, RaceShade(race, 1));
    // Each race's emblem has its own sign inside the disc.
    const int k = w / 6;
    switch (race) {
      case 0: for (int i = -1; i <= 1; ++i) f->Line(cx - k, cy + i * k, cx + k, cy + i * k, RaceShade(race, 0)); break;
      case 1: f->Ring(cx, cy, k, RaceShade(race, 0)); f->Disc(cx, cy, k / 2, RaceShade(race, 0)); break;
      case 2: f->FillPolygon({{cx, cy - k - 2}, {cx + k + 2, cy + k}, {cx - k - 2, cy + k}}, RaceShade(race, 0)); break;
      case 3: f->FillRect(cx - k, cy - k, 2 * k + 1, 2 * k + 1, RaceShade(race, 0)); break;
      case 4: f->Line(cx - k, cy - k, cx + k, cy + k, RaceShade(race, 0)); f->Line(cx - k, cy + k, cx + k, cy - k, RaceShade(race, 0)); break;
      case 5: f->FillPolygon({{cx, cy - k - 2}, {cx + k + 2, cy}, {cx, cy + k + 2}, {cx - k - 2, cy}}, RaceShade(race, 0)); break;
      default: f->Disc(cx - k, cy, k / 2 + 1, RaceShade(race, 0)); f->Disc(cx + k, cy, k / 2 + 1, RaceShade(race, 0)); break;
    }
    f->Put(cx - w / 5, cy - h / 5, RaceShade(race, 7));
    return;
  }
  // Draw the building into a temporary frame and shrink it onto the plate.
  Frame big;
  RowSpec s;
  s.row = 0;
  s.race = race;
  // Frames 0 to 10 must be valid for the frame check in PaintBuilding to accept frame 1. The
  // "alone" parameter set below keeps that frame whole, as no idle sprite will run over an icon.
  s.frames = 11;
  s.params["kind"] = kind == "fort" ? fort : kind;
  s.params["size"] = std::to_string(size);
  s.params["alone"] = "1";
  s.anchorX = 50;
  // Chosen so that the footprint's lowest corner meets the bottom of the default canvas: one tile
  // ends at 120, two by two at 165 + 25 = 190, and the platform at 220 + 100 = 320.
  s.anchorY = size >= 5 ? 220 : size == 2 ? 165 : 120;
  if (kind == "site") {
    // A site with its scaffold half up.
    s.frames = 6;
    s.params["stage"] = "60";
    PaintConstruct(s, 0, &big, nullptr);
  } else if (kind == "fort") {
    PaintFort(s, 1, &big, nullptr);
  } else {
    PaintBuilding(s, 1, &big, nullptr);
  }
  // The picture's bounding box, scaled to fit inside the plate's border.
  int x0 = big.w, y0 = big.h, x1 = -1, y1 = -1;
  for (int y = 0; y < big.h; ++y)
    for (int x = 0; x < big.w; ++x)
      if (big.At(x, y) != kTransparent) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return;
  // Source pixels per icon pixel; the 4 leaves two free pixels on every side for the border. The
  // icon must therefore be larger than 4 by 4.
  const double sx = double(x1 - x0 + 1) / (w - 4), sy = double(y1 - y0 + 1) / (h - 4);
  // The larger ratio is used for both directions, which keeps the proportions and lets the other
  // side end short. Content of 80 by 60 on a 44 by 44 icon has ratios 2 and 1.5, so it becomes 40
  // by 30 at offset (2, 7).
  const double k = std::max(sx, sy);
  const int ow = static_cast<int>((x1 - x0 + 1) / k), oh = static_cast<int>((y1 - y0 + 1) / k);
  const int ox = (w - ow) / 2, oy = (h - oh) / 2;
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      // Takes the nearest source pixel instead of averaging, because the values are palette
      // numbers and a mean of two would be some unrelated colour. Transparent pixels are skipped
      // so that the plate shows around the building.
      const uint8_t c = big.At(x0 + static_cast<int>(x * k), y0 + static_cast<int>(y * k));
      if (c != kTransparent) f->Put(ox + x, oy + y, c);
    }
}

// The pictures of the ten materials: 0 wood, 1 energy, 2 food, 3 triidium, 4 endurium,
// 5 electronics, 6 art objects, 7 steel, 8 anti-matter pods, 9 iron.
void Material(Frame* f, int m) {
  const int w = f->w, h = f->h, cx = w / 2, cy = h / 2;
  // The number is the frame of the "resource" pictures. Values past 8 fall to the last case, so
  // that one also catches anything out of range.
  switch (m) {
    case 0:  // logs
      for (int k = 0; k < 3; ++k) {
        // Two logs lie flush above each other; the third, on top, is shorter and moved 4 to the
        // right.
        const int y = cy + 6 - k * 6, x = cx - 9 + (k == 2 ? 4 : 0);
        f->FillRect(x, y - 2, k == 2 ? 11 : 18, 5, kBrown);
        f->Ellipse(x + (k == 2 ? 11 : 18), y, 2, 2, kTan);
        f->Put(x + (k == 2 ? 11 : 18), y, kDarkBrown);
      }
      break;
    case 1:  // a lightning bolt
      f->FillPolygon({{cx + 3, 2}, {cx - 7, cy + 2}, {cx, cy + 2}, {cx - 4, h - 2}, {cx + 8, cy - 3}, {cx + 1, cy - 3}, {cx + 6, 2}}, kGold);
      f->Line(cx + 3, 3, cx - 5, cy + 1, kWhite);
      break;
    case 2:  // an ear of grain and an apple
      f->Line(cx - 4, h - 3, cx - 4, 4, kGreen);
      for (int y = 5; y < cy + 3; y += 3) {
        f->Ellipse(cx - 6, y, 1, 2, kGold);
        f->Ellipse(cx - 2, y + 1, 1, 2, kGold);
      }
      f->Disc(cx + 5, cy + 5, 6, kLightRed);
      f->Disc(cx + 3, cy + 3, 2, kWhite);
      f->Line(cx + 5, cy - 1, cx + 7, cy - 4, kGreen);
      break;
    case 3:  // triidium: a faceted green crystal
      f->FillPolygon({{cx, 3}, {cx + 8, cy}, {cx, h - 3}, {cx - 8, cy}}, kGreen);
      f->FillPolygon({{cx, 3}, {cx + 8, cy}, {cx, cy}}, kLightGreen);
      f->Line(cx, 3, cx, h - 3, kCyan);
      break;
    case 4:  // endurium: a blue-violet crystal cluster
      f->FillPolygon({{cx - 2, 3}, {cx + 4, cy + 8}, {cx - 8, cy + 8}}, kViolet);
      f->FillPolygon({{cx + 6, 8}, {cx + 10, cy + 9}, {cx + 1, cy + 9}}, kBlue);
      f->Line(cx - 2, 4, cx - 1, cy + 6, kCyan);
      f->FillRect(cx - 10, cy + 8, 21, 3, Grey(10));
      break;
    case 5:  // electronics: a chip with pins
      f->FillRect(cx - 8, cy - 8, 17, 17, Grey(6));
      f->FillRect(cx - 5, cy - 5, 11, 11, Grey(14));
      for (int k = -6; k <= 6; k += 3) {
        f->FillRect(cx + k, cy - 11, 1, 3, kGold);
        f->FillRect(cx + k, cy + 9, 1, 3, kGold);
        f->FillRect(cx - 11, cy + k, 3, 1, kGold);
        f->FillRect(cx + 9, cy + k, 3, 1, kGold);
      }
      break;
    case 6:  // art objects: a framed picture
      f->FillRect(cx - 10, cy - 8, 21, 17, kGold);
      f->FillRect(cx - 8, cy - 6, 17, 13, kLightBlue);
      f->FillPolygon({{cx - 8, cy + 6}, {cx - 2, cy - 2}, {cx + 3, cy + 6}}, kGreen);
      f->Disc(cx + 4, cy - 2, 2, kGold);
      break;
    case 7:  // steel: stacked ingots
      for (int k = 0; k < 3; ++k) {
        // Two ingots side by side and a third above the joint, half an ingot in and 6 pixels
        // higher. It is drawn last so that it overlaps both.
        const int x = cx - 10 + (k == 2 ? 5 : k * 10), y = cy + (k == 2 ? -3 : 3);
        f->FillPolygon({{x, y + 5}, {x + 2, y}, {x + 9, y}, {x + 11, y + 5}}, Grey(20));
        f->FillRect(x + 2, y, 7, 1, Grey(28));
      }
      break;
    case 8:  // anti-matter pods: a glowing capsule
      f->Ellipse(cx, cy, 6, 11, Grey(12));
      f->Ellipse(cx, cy, 4, 8, kViolet);
      f->Disc(cx - 1, cy - 3, 2, kCyan);
      f->FillRect(cx - 6, cy - 1, 13, 2, Grey(20));
      break;
    default:  // iron: a heap of ore
      f->FillPolygon({{cx - 12, h - 4}, {cx - 2, cy - 6}, {cx + 3, cy - 3}, {cx + 12, h - 4}}, Grey(10));
      f->Disc(cx - 3, cy + 4, 3, kDarkRed);
      f->Disc(cx + 4, cy + 7, 2, kBrown);
      f->Disc(cx - 1, cy - 2, 2, Grey(18));
      break;
  }
}

// A road piece of a 32 by 32 flat map tile for the road bits (1 north, 2 east, 4 south, 8 west).
void RoadPiece(Frame* f, int px, int py, int bits, int level, int variant) {
  const uint8_t edge = level == 0 ? kDarkBrown : level == 1 ? Grey(10) : Grey(4);
  const uint8_t fill = level == 0 ? kTan : level == 1 ? Grey(18) : Grey(9);
  // Half the width of the surface, not counting the middle pixel: 3 gives a track 7 wide, 4 a road
  // 9 wide. The edge adds one pixel on each side.
  const int half = level == 0 ? 3 : 4;
  const int c = 16;
  // Rectangles cut to the piece, so that no piece reaches into its neighbours.
  auto rect = [&](int x0, int y0, int x1, int y1, int grow, uint8_t col) {
    // The ends are sorted and widened, then cut to 0 to 31. With a growth of 5 the southern arm
    // covers x 11 to 21 and y 11 to 31. Without the cut it would run into the next piece on the
    // same sheet.
    const int l = std::max(0, std::min(x0, x1) - grow), t = std::max(0, std::min(y0, y1) - grow);
    const int r = std::min(31, std::max(x0, x1) + grow), b = std::min(31, std::max(y0, y1) + grow);
    f->FillRect(px + l, py + t, r - l + 1, b - t + 1, col);
  };
  auto arm = [&](int x0, int y0, int x1, int y1) { rect(x0, y0, x1, y1, half + 1, edge); };
  auto core = [&](int x0, int y0, int x1, int y1) { rect(x0, y0, x1, y1, half, fill); };
  const int ends[4][2] = {{c, 0}, {31, c}, {c, 31}, {0, c}};
  // No connections: a single square of road, so the tile still shows that something was built.
  if (bits == 0) {
    arm(c, c, c, c);
    core(c, c, c, c);
    return;
  }
  // The edges of all arms come first and the surfaces after them in a second loop. In one loop the
  // edge of a later arm would cut across the surface of an earlier one at the crossing.
  for (int k = 0; k < 4; ++k)
    if (bits & (1 << k)) arm(c, c, ends[k][0], ends[k][1]);
  for (int k = 0; k < 4; ++k)
    if (bits & (1 << k)) core(c, c, ends[k][0], ends[k][1]);
  // Markings: a paved road's dashed centre line, a gravel road's stones, a track's ruts.
  for (int k = 0; k < 4; ++k) {
    if (!(bits & (1 << k))) continue;
    const int ex = ends[k][0], ey = ends[k][1];
    // Marks at 2, 6, 10 and 14 sixteenths of the way from the centre to the edge, so the spacing
    // carries on evenly into the neighbouring tile.
    for (int t = 2; t < 16; t += 4) {
      const int x = c + (ex - c) * t / 16, y = c + (ey - c) * t / 16;
      if (level == 2) f->Put(px + x, py + y, variant ? kGold : kWhite);
      else if (level == 1) f->Put(px + x + (t & 2 ? 1 : -1), py + y + (variant ? 1 : 0), Grey(26));
      else f->Put(px + x, py + y, kBrown);
    }
  }
}

// A settlement road piece: the 100 by 50 diamond with arms from the centre to the middle of
// each edge with a road (north the upper right edge, east the lower right, south the lower left,
// west the upper left).
void SettlementRoad(Frame* f, int bits) {
  // With the top corner at (50, 0) the diamond fills a canvas of 100 by 50 exactly.
  const Iso iso{f, 50, 0, 50};
  const double mids[4][2] = {{0, 25}, {25, 50}, {50, 25}, {25, 0}};
  // In ground units: north edge v = 0, east u = 50, south v = 50, west u = 0.
  const double c = 25, hw = 6;
  auto arm = [&](int k, double widen, uint8_t col) {
    // The table holds v before u, hence the swapped indexes. For the northern arm u equals the
    // centre, so it is widened to 19 to 31, while v runs from 0 to 25. The clamping to 0 to 50
    // keeps the widened outline on the tile.
    const double u = mids[k][1], v = mids[k][0];
    // mids as (v, u): north (u 25, v 0) etc.
    const double u0 = std::min(c, u) - (u == c ? hw + widen : widen), u1 = std::max(c, u) + (u == c ? hw + widen : widen);
    const double v0 = std::min(c, v) - (v == c ? hw + widen : widen), v1 = std::max(c, v) + (v == c ? hw + widen : widen);
    iso.Flat(std::max(0.0, u0), std::max(0.0, v0), std::min(50.0, u1), std::min(50.0, v1), 0, col);
  };
  // The middle is painted whatever the bits are, so a road without neighbours is still a visible
  // patch. As with the flat pieces, all dark outlines go down before any surface.
  iso.Flat(c - hw - 1, c - hw - 1, c + hw + 1, c + hw + 1, 0, Grey(8));
  for (int k = 0; k < 4; ++k)
    if (bits & (1 << k)) arm(k, 1, Grey(8));
  iso.Flat(c - hw, c - hw, c + hw, c + hw, 0, Grey(15));
  for (int k = 0; k < 4; ++k)
    if (bits & (1 << k)) arm(k, 0, Grey(15));
  for (int k = 0; k < 4; ++k) {
    if (!(bits & (1 << k))) continue;
    const double u = mids[k][1], v = mids[k][0];
    // Three dashes on each arm, at 30, 60 and 90 percent of the way out.
    for (double t = 0.3; t < 1; t += 0.3) {
      const auto p = iso.P(c + (u - c) * t, v == c ? c : c + (v - c) * t);
      f->FillRect(p.first - 1, p.second, 2, 1, kWhite);
    }
  }
}

void ToolPicture(Frame* f, int k) {
  const int w = f->w, h = f->h;
  f->FillRect(0, 0, w, h, Grey(10));
  f->FillRect(1, 1, w - 2, h - 2, Grey(20));
  const int m = w / 2;
  // The number wraps after eight, so rows with more tools repeat the pictures.
  switch (k % 8) {
    case 0:  // hammer
      f->Line(4, h - 4, m + 2, m - 2, kBrown);
      f->Line(5, h - 4, m + 3, m - 2, kBrown);
      f->FillRect(m - 2, 3, w / 2, h / 4, Grey(6));
      break;
    case 1:  // wrench
      f->Line(4, h - 4, w - 7, 6, Grey(8));
      f->Line(5, h - 4, w - 6, 6, Grey(8));
      f->Ring(w - 6, 5, 3, Grey(8));
      break;
    case 2:  // magnifier
      f->Ring(m - 2, m - 2, w / 4, Grey(4));
      f->Line(m + w / 6, m + w / 6, w - 4, h - 4, kBrown);
      break;
    case 3:  // bulldozer blade
      f->FillRect(4, m, w - 8, h / 4, kGold);
      f->FillRect(3, m - 3, 3, h / 4 + 6, Grey(6));
      break;
    case 4:  // arrow up
      f->FillPolygon({{m, 3}, {w - 4, m}, {4, m}}, kGreen);
      f->FillRect(m - 2, m, 5, h / 2 - 3, kGreen);
      break;
    case 5:  // arrow down
      f->FillPolygon({{m, h - 4}, {w - 4, m}, {4, m}}, kLightRed);
      f->FillRect(m - 2, 3, 5, h / 2 - 3, kLightRed);
      break;
    case 6:  // question
      // The scale follows the height of the picture but is at least 1, since a scale of 0 would
      // draw nothing.
      Text(f, m - 3, 3, "?", kBlue, std::max(1, h / 7));
      break;
    default:  // cross
      f->Line(4, 4, w - 5, h - 5, kDarkRed);
      f->Line(w - 5, 4, 4, h - 5, kDarkRed);
      f->Line(5, 4, w - 4, h - 5, kDarkRed);
      f->Line(w - 4, 4, 5, h - 5, kDarkRed);
      break;
  }
}

// An arrow in facing k of 8 (0 north-east, clockwise), centred.
void Arrow(Frame* f, int k, uint8_t col) {
  const auto [dx, dy0] = FacingDir(k, 8);
  // FacingDir halves the vertical part for the ground; doubling it again makes the arrow point at
  // true screen angles. Facing 0 thus becomes 45 degrees, equal parts right and up.
  const double dy = dy0 * 2;  // a screen direction, not a ground one
  const double len = std::hypot(dx, dy);
  const double ux = dx / len, uy = dy / len;
  const int cx = f->w / 2, cy = f->h / 2, r = f->w / 2 - 2;
  const int tx = cx + static_cast<int>(ux * r), ty = cy + static_cast<int>(uy * r);
  const int bx = cx - static_cast<int>(ux * r), by = cy - static_cast<int>(uy * r);
  // Three lines start side by side across the tail and meet at the tip. The pair (-uy, ux) is the
  // direction turned by a right angle, and the arrow head below uses it as well, 5 pixels back
  // from the tip and 5 to each side.
  for (int t = -1; t <= 1; ++t) f->Line(bx + static_cast<int>(-uy * t), by + static_cast<int>(ux * t), tx, ty, col);
  const int hx = cx + static_cast<int>(ux * (r - 5)), hy = cy + static_cast<int>(uy * (r - 5));
  f->FillPolygon({{tx, ty}, {hx + static_cast<int>(-uy * 5), hy + static_cast<int>(ux * 5)}, {hx - static_cast<int>(-uy * 5), hy - static_cast<int>(ux * 5)}}, col);
}

// The event log's icons: 0 warning, 1 question, 2 growth, 3 decline, 4 battle, 5 defence,
// 6 plague, 7 money, 8 research, 9 a new town, 10 energy, 11 a message.
void EventIcon(Frame* f, int k) {
  const int w = f->w, h = f->h, m = w / 2;
  f->FillRect(0, 0, w, h, Grey(4));
  f->FillRect(1, 1, w - 2, h - 2, Grey(14));
  switch (k % 12) {
    case 0:
      f->FillPolygon({{m, 3}, {w - 3, h - 4}, {2, h - 4}}, kGold);
      // Groups as (3 * w) / 64 + 1, so a picture 32 wide has text at scale 2 and one of 64 at
      // scale 4.
      Text(f, m - 1, 11, "!", kBlack, 3 * w / 64 + 1);
      break;
    case 1:
      f->Disc(m, h / 2, m - 4, kBlue);
      Text(f, m - 4, h / 2 - 6, "?", kWhite, 3 * w / 64 + 1);
      break;
    case 2:
      f->FillPolygon({{m, 3}, {w - 5, m}, {m + 4, m}, {m + 4, h - 4}, {m - 4, h - 4}, {m - 4, m}, {4, m}}, kGreen);
      break;
    case 3:
      f->FillPolygon({{m, h - 3}, {w - 5, m}, {m + 4, m}, {m + 4, 4}, {m - 4, 4}, {m - 4, m}, {4, m}}, kDarkRed);
      break;
    case 4:
      f->Line(5, 5, w - 6, h - 6, Grey(28));
      f->Line(6, 5, w - 5, h - 6, Grey(28));
      f->Line(w - 6, 5, 5, h - 6, Grey(28));
      f->Line(w - 5, 5, 6, h - 6, Grey(28));
      f->FillRect(4, h - 9, 7, 2, kGold);
      f->FillRect(w - 11, h - 9, 7, 2, kGold);
      break;
    case 5:
      f->FillPolygon({{4, 4}, {w - 5, 4}, {w - 5, h / 2}, {m, h - 3}, {4, h / 2}}, kBlue);
      f->FillRect(m - 1, 6, 3, h - 12, kWhite);
      f->FillRect(7, h / 2 - 4, w - 14, 3, kWhite);
      break;
    case 6:
      f->Disc(m, h / 2 - 2, m - 6, Grey(28));
      f->Disc(m - 4, h / 2 - 3, 2, kBlack);
      f->Disc(m + 4, h / 2 - 3, 2, kBlack);
      f->FillRect(m - 5, h / 2 + 6, 11, 4, Grey(28));
      f->FillRect(m - 3, h / 2 + 6, 1, 4, kBlack);
      f->FillRect(m + 1, h / 2 + 6, 1, 4, kBlack);
      break;
    case 7:
      for (int i = 0; i < 3; ++i) {
        // The coins are stacked upwards, four pixels apart, each with a smaller lighter ellipse
        // for its face; going from the bottom up lets every coin cover the back of the one below.
        f->Ellipse(m, h - 8 - i * 4, m - 5, 3, kGold);
        f->Ellipse(m, h - 9 - i * 4, m - 7, 2, kTan);
      }
      break;
    case 8:
      f->FillRect(m - 2, 4, 5, 9, kWhite);
      f->FillPolygon({{m - 2, 12}, {m + 3, 12}, {w - 5, h - 4}, {4, h - 4}}, kWhite);
      f->FillPolygon({{m - 5, h / 2 + 3}, {m + 6, h / 2 + 3}, {w - 6, h - 5}, {5, h - 5}}, kLightGreen);
      break;
    case 9:
      f->FillRect(7, h / 2, w - 14, h / 2 - 4, kTan);
      f->FillPolygon({{4, h / 2 + 1}, {m, 5}, {w - 4, h / 2 + 1}}, kDarkRed);
      f->FillRect(m - 2, h - 11, 5, 7, kDarkBrown);
      break;
    case 10:
      f->FillPolygon({{m + 3, 2}, {m - 7, m + 2}, {m, m + 2}, {m - 4, h - 2}, {m + 8, m - 3}, {m + 1, m - 3}, {m + 6, 2}}, kGold);
      break;
    default:
      f->FillRect(4, 8, w - 8, h - 16, kWhite);
      f->Line(4, 8, m, h / 2 + 2, Grey(10));
      f->Line(w - 5, 8, m, h / 2 + 2, Grey(10));
      break;
  }
}

bool PaintIface(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  const std::string kind = spec.Str("kind", "");
  const int w = spec.Int("w", 32), h = spec.Int("h", 32);
  // Building icons fill their plate and leave here, before the shared code that follows and its
  // cropping.
  if (kind == "blist" || kind == "clist") {
    out->Reset(w, h, spec.anchorX, spec.anchorY);
    BuildingIcon(out, frame, kind == "clist" ? IconSet::kColonyList : IconSet::kBuildList);
    return true;
  }
  if (kind == "flat" || kind == "grey") {
    // A flat plate for a building of one tile (frame 0) or of two by two (frame 1).
    const int size = frame == 0 ? 1 : 2;
    const Footprint fp = FootprintOf(size);
    const int cw = size == 1 ? 100 : 200, ch = size == 1 ? 50 : 100;
    // These anchors put the top corner of the diamond on the upper edge of the canvas: 50 - 50 = 0
    // for one tile and 75 - 75 = 0 for two by two. The canvas is thus exactly as large as the
    // plate.
    const int ax = 50, ay = size == 1 ? 50 : 75;
    out->Reset(cw, ch, ax, ay);
    const Iso iso{out, double(ax + fp.topX), double(ay + fp.topY), fp.n};
    const bool grey = kind == "grey";
    iso.Flat(0, 0, fp.n, fp.n, 0, grey ? Grey(8) : kDarkBrown);
    iso.Flat(3, 3, fp.n - 3, fp.n - 3, 0, grey ? Grey(16) : kTan);
    if (grey)
      for (double u = 6; u < fp.n - 4; u += 6) {
        const auto a = iso.P(u, 4), b = iso.P(u, fp.n - 4);
        out->Line(a.first, a.second, b.first, b.second, Grey(12));
      }
    return true;
  }
  out->Reset(w, h, spec.anchorX, spec.anchorY);
  if (kind == "tool") {
    ToolPicture(out, frame);
  } else if (kind == "font") {
    // Glyphs 0-9 then A-Z then + - ! ?
    static const char kOrder[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-!?";
    // The frame number picks the character, so the order of this string is part of the sheet's
    // layout and must match whoever looks glyphs up by number. Its 40 characters are the reason
    // for the remainder below.
    const int scale = spec.Int("scale", 1);
    out->FillRect(0, 0, w, h, Grey(2));
    Text(out, (w - 3 * scale) / 2, (h - 5 * scale) / 2, std::string(1, kOrder[frame % 40]), kWhite, scale);
  } else if (kind == "resource") {
    Material(out, frame);
  } else if (kind == "resback") {
    out->FillRect(0, 0, w, h, Grey(4));
    out->FillRect(1, 1, w - 2, h - 2, Grey(12));
    out->FillRect(2, 2, w - 4, h - 4, Grey(8));
  } else if (kind == "dire") {
    out->Disc(w / 2, h / 2, w / 2 - 1, Grey(10));
    Arrow(out, frame, kGold);
  } else if (kind == "arrow") {
    out->Disc(w / 2, h / 2, w / 2 - 1, Grey(22));
    Arrow(out, frame, kGreen);
  } else if (kind == "timer") {
    // A clock face with the hand at frame / frames of a turn.
    out->Disc(w / 2, h / 2, w / 2 - 1, kWhite);
    out->Ring(w / 2, h / 2, w / 2 - 1, Grey(4));
    // The frame check has already ensured that spec.frames is at least 1. Sine for x and minus
    // cosine for y start the hand at the top and turn it clockwise; a quarter of the frames brings
    // it to the right.
    const double a = 2 * kPi * frame / spec.frames;
    out->Line(w / 2, h / 2, w / 2 + static_cast<int>((w / 2 - 3) * std::sin(a)), h / 2 - static_cast<int>((h / 2 - 3) * std::cos(a)), kDarkRed);
    out->Disc(w / 2, h / 2, 1, kBlack);
  } else if (kind == "roadt") {
    // Frame f: road bits f / 2, plus the west road for an odd f.
    SettlementRoad(out, ((frame >> 1) & 7) | ((frame & 1) << 3));
  } else if (kind == "roade") {
    // Two sheets per road level; the piece of road bits b at column b & 3, row b >> 2.
    const int level = frame / 2, variant = frame % 2;
    // Draws all 16 combinations onto one sheet of 128 by 128: bits 6, east and south, go to column
    // 2, row 1, at (64, 32).
    for (int b = 0; b < 16; ++b) RoadPiece(out, (b & 3) * 32, (b >> 2) * 32, b, level, variant);
  } else if (kind == "event") {
    EventIcon(out, frame);
  } else if (kind == "back") {
    // A chequered pattern of 4 by 4 cells in two close greys, with single lighter specks. It is
    // computed from the position alone, so it needs no generator and is the same on every run.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out->Put(x, y, Grey(6 + ((x / 4 + y / 4) % 2) * 2 + ((x * 7 + y * 3) % 5 == 0)));
  } else if (kind == "demolish") {
    // A wrecking ball on its chain.
    out->Line(2, 1, w / 2, h / 2, Grey(6));
    out->Line(3, 1, w / 2 + 1, h / 2, Grey(16));
    out->Disc(w / 2 + 3, h / 2 + 4, w / 4, Grey(4));
    out->Disc(w / 2 + 1, h / 2 + 2, w / 10, Grey(16));
    out->FillRect(0, 0, 6, 3, kGold);
  } else if (kind == "chevron") {
    // One chevron for the first experience level, two for the second.
    const int n = frame + 1;
    out->FillRect(0, 0, w, h, Grey(4));
    for (int k = 0; k < n; ++k) {
      const int y = 2 + k * 4;
      for (int t = 0; t < 2; ++t) {
        out->Line(1, y + t, w / 2, y + 3 + t, kGold);
        out->Line(w / 2, y + 3 + t, w - 2, y + t, kGold);
      }
    }
  } else if (kind == "frame") {
    // Three nested outlines make a border 3 pixels thick, gold for frame 0 and white for the
    // others. The grey bars above and below are a fifth of the height each and begin inside that
    // border.
    const uint8_t c = frame == 0 ? kGold : kWhite;
    for (int t = 0; t < 3; ++t) {
      out->FillRect(t, t, w - 2 * t, 1, c);
      out->FillRect(t, h - 1 - t, w - 2 * t, 1, c);
      out->FillRect(t, t, 1, h - 2 * t, c);
      out->FillRect(w - 1 - t, t, 1, h - 2 * t, c);
    }
    for (int k = 4; k < w - 4; k += 6) out->FillRect(k, 3, 3, 2, Grey(8));
    out->FillRect(3, 3, w - 6, h / 5, Grey(8));
    out->FillRect(3, h - 3 - h / 5, w - 6, h / 5, Grey(8));
  } else if (kind == "portair") {
    // 0 port, 1 airport, 2 fuel depot, 3 energy shortage, 4 status mark, 5 shrine, 6 mines.
    out->FillRect(0, 0, w, h, Grey(4));
    // The two warning marks have a red ground; the other signs a grey one.
    out->FillRect(1, 1, w - 2, h - 2, frame == 3 || frame == 4 ? kDarkRed : Grey(18));
    const int m = w / 2;
    switch (frame) {
      case 0:  // an anchor
        out->FillRect(m - 1, 3, 2, h - 6, kBlue);
        out->FillRect(m - 4, 5, 8, 2, kBlue);
        out->Line(3, h - 7, m, h - 3, kBlue);
        out->Line(w - 4, h - 7, m, h - 3, kBlue);
        out->Ring(m, 3, 1, kBlue);
        break;
      case 1:  // a plane
        out->FillRect(m - 1, 2, 2, h - 4, kBlue);
        out->FillRect(2, m - 2, w - 4, 3, kBlue);
        out->FillRect(m - 3, h - 4, 6, 2, kBlue);
        break;
      case 2:  // a fuel drum
        out->FillRect(m - 4, 3, 9, h - 6, kLightRed);
        out->FillRect(m - 4, 6, 9, 1, kDarkRed);
        out->FillRect(m - 4, h - 7, 9, 1, kDarkRed);
        out->FillRect(m + 2, 2, 2, 2, Grey(6));
        break;
      case 3:  // a lightning bolt on red: the energy shortage
        out->FillPolygon({{m + 2, 1}, {m - 5, m + 1}, {m, m + 1}, {m - 3, h - 1}, {m + 5, m - 2}, {m + 1, m - 2}, {m + 4, 1}}, kGold);
        break;
      case 4:  // the status mark
        Text(out, m - 1, 3, "!", kWhite, 2);
        break;
      case 5:  // a shrine: two standing stones under a lintel
        out->FillRect(3, 5, 3, h - 7, Grey(8));
        out->FillRect(w - 6, 5, 3, h - 7, Grey(8));
        out->FillRect(2, 3, w - 4, 3, Grey(6));
        out->Disc(m, h - 5, 2, kViolet);
        break;
      default:  // a mine with spikes
        for (int k = 0; k < 8; ++k) {
          const double a = k * kPi / 4;
          out->Line(m, m, m + static_cast<int>(6 * std::cos(a)), m + static_cast<int>(6 * std::sin(a)), Grey(4));
        }
        out->Disc(m, m, 4, Grey(6));
        out->Put(m, m, kLightRed);
        break;
    }
  } else if (kind == "iconpltf") {
    // The sea platform on the world map: a deck on legs over the water.
    out->FillRect(0, h - 4, w, 4, kBlue);
    // The legs are drawn before the deck, which covers their upper ends, and after the water, so
    // that they stand in it.
    for (int x = 3; x < w - 2; x += 6) out->FillRect(x, h - 10, 2, 8, Grey(10));
    out->FillRect(1, h - 13, w - 2, 4, Grey(20));
    out->FillRect(1, h - 10, w - 2, 1, Grey(8));
    out->FillRect(w / 2 - 4, h - 19, 8, 6, Grey(24));
    out->Disc(w / 2, h - 19, 3, kLightBlue);
  } else {
    return Fail(error, spec.name + ": unknown interface kind '" + kind + "'");
  }
  // Pictures placed by their offsets lose their empty margins; sheets, icon plates and glyph
  // cells keep their size.
  if (kind == "resource" || kind == "dire" || kind == "timer" || kind == "roadt" || kind == "demolish" || kind == "arrow" ||
      kind == "iconpltf")
    CropToContent(out);
  return true;
}

// --- race flags, event icons and race pictures (frame = race where a list is by race) -----------

bool PaintFlag(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  // The race comes from the frame number, not from the row, and starts again after seven.
  const int w = spec.Int("w", 12), h = spec.Int("h", 12), r = frame % 7;
  out->Reset(w, h, spec.anchorX, spec.anchorY);
  out->FillRect(0, 0, 1, h, Grey(24));
  // Two thirds of the height in the light shade, then the middle third again in the dark one. With
  // a height of 12 that is four light rows, four dark ones and four where just the pole remains.
  out->FillRect(1, 0, w - 1, h * 2 / 3, RaceShade(r, 5));
  out->FillRect(1, h / 3, w - 1, h / 3, RaceShade(r, 2));
  out->Put(w / 2, h / 6, RaceShade(r, 7));
  return true;
}

bool PaintEventic(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  const int w = spec.Int("w", 32), h = spec.Int("h", 32);
  out->Reset(w, h, spec.anchorX, spec.anchorY);
  out->FillRect(0, 0, w, h, Grey(4));
  out->FillRect(1, 1, w - 2, h - 2, Grey(12));
  const int m = w / 2;
  // The numbers are fixed meanings, not races; whatever is above 4 shows the unowned territory.
  switch (frame) {
    case 0:  // research: a flask
      out->FillRect(m - 2, 4, 5, 9, kWhite);
      out->FillPolygon({{m - 2, 12}, {m + 3, 12}, {m + 11, h - 4}, {m - 10, h - 4}}, kWhite);
      out->FillPolygon({{m - 5, 19}, {m + 6, 19}, {m + 10, h - 5}, {m - 9, h - 5}}, kLightGreen);
      out->Disc(m - 1, 22, 1, kWhite);
      out->Disc(m + 3, 25, 1, kWhite);
      break;
    case 1:  // a battle: crossed swords
      out->Line(5, 5, w - 6, h - 6, Grey(28));
      out->Line(w - 6, 5, 5, h - 6, Grey(28));
      out->FillRect(4, h - 9, 6, 2, kGold);
      out->FillRect(w - 10, h - 9, 6, 2, kGold);
      break;
    case 2:  // trade: coins
      for (int k = 0; k < 3; ++k) {
        out->Ellipse(m, h - 8 - k * 4, 9, 3, kGold);
        out->Ellipse(m, h - 9 - k * 4, 7, 2, kTan);
      }
      break;
    case 3:  // the game style: a globe
      out->Disc(m, h / 2, m - 4, kBlue);
      out->FillPolygon({{m - 6, 8}, {m + 2, 10}, {m, 18}, {m - 8, 16}}, kGreen);
      out->FillPolygon({{m + 4, 17}, {m + 10, 19}, {m + 6, 25}}, kGreen);
      out->Ring(m, h / 2, m - 4, kWhite);
      break;
    case 4:  // a disaster: a flame
      out->FillPolygon({{m, 3}, {m + 10, h - 6}, {m - 10, h - 6}}, kLightRed);
      out->FillPolygon({{m, 12}, {m + 5, h - 6}, {m - 5, h - 6}}, kGold);
      break;
    default:  // an unowned territory: a white flag on a grey pole
      out->FillRect(m - 8, 4, 2, h - 8, Grey(20));
      out->FillRect(m - 6, 5, 14, 10, kWhite);
      Text(out, m - 1, 7, "?", Grey(8));
      break;
  }
  return true;
}

// A race's portrait: each race has its own head; the picture is in the race's ramp over a grey
// backdrop.
bool PaintRacePic(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (!CheckFrame(spec, frame, error)) return false;
  const int w = spec.Int("w", 61), h = spec.Int("h", 59), r = frame % 7;
  out->Reset(w, h, spec.anchorX, spec.anchorY);
  // Darkens towards the top: the grey runs from step 4 in the first row up to 13 in the last. The
  // multiplication precedes the division, as y / h alone would be 0 throughout.
  for (int y = 0; y < h; ++y) out->FillRect(0, y, w, 1, Grey(4 + 10 * y / h));
  const uint8_t skin = RaceShade(r, 5), shade = RaceShade(r, 3), dark = RaceShade(r, 1), light = RaceShade(r, 7);
  // The centre of the head and its half width and height, all as fractions of the picture, so one
  // drawing serves several sizes. For 61 by 59 they are (30, 26), 18 and 20.
  const int cx = w / 2, cy = h * 9 / 20, rx = w * 3 / 10, ry = h * 7 / 20;
  // Shoulders.
  out->Ellipse(cx, h, w * 9 / 20, h / 4, shade);
  // The neck goes over the shoulders, and the head that follows overlaps the neck by two pixels so
  // that no gap shows between them.
  out->FillRect(cx - w / 12, cy + ry - 2, w / 6, h / 8, skin);
  switch (r) {
    case 0:  // Chcht: an insect's head, antennae and mandibles
      out->Ellipse(cx, cy, rx * 4 / 5, ry, skin);
      out->Line(cx - rx / 3, cy - ry, cx - rx, cy - ry - h / 8, dark);
      out->Line(cx + rx / 3, cy - ry, cx + rx, cy - ry - h / 8, dark);
      out->Ellipse(cx - rx / 2, cy - ry / 4, rx / 3, ry / 3, dark);
      out->Ellipse(cx + rx / 2, cy - ry / 4, rx / 3, ry / 3, dark);
      out->FillPolygon({{cx - rx / 3, cy + ry / 2}, {cx - rx / 8, cy + ry + 2}, {cx - rx / 2, cy + ry}}, dark);
      out->FillPolygon({{cx + rx / 3, cy + ry / 2}, {cx + rx / 8, cy + ry + 2}, {cx + rx / 2, cy + ry}}, dark);
      break;
    case 1:  // Cyth: a bulbous head with tentacles below
      out->Ellipse(cx, cy - ry / 4, rx, ry * 3 / 4, skin);
      // Five tentacles, the second and fourth three pixels longer. The bit test also works for the
      // negative index, because -1 & 1 is 1.
      for (int k = -2; k <= 2; ++k) out->FillRect(cx + k * rx / 3 - 1, cy + ry / 3, 3, ry * 2 / 3 + (k & 1) * 3, shade);
      out->Disc(cx - rx / 3, cy - ry / 4, rx / 6 + 1, light);
      out->Disc(cx + rx / 3, cy - ry / 4, rx / 6 + 1, light);
      break;
    case 2:  // Human: an oval face with hair
      out->Ellipse(cx, cy, rx * 3 / 4, ry, skin);
      out->Ellipse(cx, cy - ry * 2 / 3, rx * 3 / 4, ry / 2, dark);
      out->Disc(cx - rx / 3, cy - ry / 8, 1 + w / 60, kBlack);
      out->Disc(cx + rx / 3, cy - ry / 8, 1 + w / 60, kBlack);
      out->FillRect(cx - rx / 4, cy + ry / 2, rx / 2, 1 + h / 60, dark);
      break;
    case 3:  // Maug: a heavy jaw and horns
      out->FillRect(cx - rx, cy - ry / 2, 2 * rx, ry * 3 / 2, skin);
      out->FillPolygon({{cx - rx, cy - ry / 2}, {cx - rx - w / 10, cy - ry - h / 10}, {cx - rx / 2, cy - ry / 2}}, light);
      out->FillPolygon({{cx + rx, cy - ry / 2}, {cx + rx + w / 10, cy - ry - h / 10}, {cx + rx / 2, cy - ry / 2}}, light);
      out->FillRect(cx - rx / 2, cy, rx / 3, ry / 5 + 1, kGold);
      out->FillRect(cx + rx / 6, cy, rx / 3, ry / 5 + 1, kGold);
      out->FillRect(cx - rx * 2 / 3, cy + ry / 2, rx * 4 / 3, ry / 4 + 1, dark);
      break;
    case 4:  // Relu: a tall narrow cranium
      out->Ellipse(cx, cy - ry / 3, rx / 2, ry + ry / 3, skin);
      out->Ellipse(cx, cy - ry, rx / 3, ry / 2, light);
      out->FillRect(cx - rx / 3, cy, rx * 2 / 3, 1 + h / 40, dark);
      break;
    case 5:  // Tarth: a craggy stone head
      out->FillPolygon({{cx - rx, cy + ry}, {cx - rx, cy - ry / 2}, {cx - rx / 3, cy - ry}, {cx + rx / 2, cy - ry}, {cx + rx, cy - ry / 3}, {cx + rx, cy + ry}}, skin);
      out->Line(cx - rx / 2, cy - ry / 2, cx, cy, dark);
      out->Line(cx + rx / 2, cy - ry / 3, cx + rx / 4, cy + ry / 2, dark);
      out->FillRect(cx - rx / 2, cy - ry / 6, rx / 4 + 1, 2, kGold);
      out->FillRect(cx + rx / 4, cy - ry / 6, rx / 4 + 1, 2, kGold);
      break;
    default:  // Uvamosk: a blob with three eyes on stalks
      out->Ellipse(cx, cy + ry / 4, rx, ry * 3 / 4, skin);
      for (int k = -1; k <= 1; ++k) {
        // The middle eye stands higher than the outer two, by a twelfth of the picture's height.
        const int ex = cx + k * rx / 2, ey = cy - ry * 3 / 4 - (k == 0 ? h / 12 : 0);
        out->Line(ex, cy, ex, ey, shade);
        out->Disc(ex, ey, 1 + w / 30, light);
        out->Put(ex, ey, kBlack);
      }
      break;
  }
  // One pixel of gold frame for each started hundred of width: 1 at a width of 61, 3 at 250. It is
  // drawn last, over shoulders and horns that reach the border.
  for (int t = 0; t < 1 + w / 100; ++t) {
    out->FillRect(t, t, w - 2 * t, 1, kGold);
    out->FillRect(t, h - 1 - t, w - 2 * t, 1, kGold);
    out->FillRect(t, t, 1, h - 2 * t, kGold);
    out->FillRect(w - 1 - t, t, 1, h - 2 * t, kGold);
  }
  return true;
}

}  // namespace

// Draws on the frame as it is, without resetting or cropping it, so the caller chooses the size
// first and clears what should not show through. The race is used directly as a colour ramp and
// must not be the -1 that rows use for "none".
void PaintUnitPicture(Frame* f, const std::string& what, int race) { UnitPicture(f, what, race); }

// The frame argument is an icon number in the numbering of the pictures, where housing has three
// icons a race and SeaHabs follow from 75 by race. As above, the size of the given frame decides
// the size of the picture.
void PaintBuildingPicture(Frame* f, int frame, bool plate) { BuildingIcon(f, frame, IconSet::kPictures, plate); }

// Tells whether a name has a drawing of its own. UnitPicture accepts anything and falls back to a
// plain vehicle, so a mistyped name would go unnoticed without this test. The list repeats the
// names tested there and has to be extended together with them.
bool IsUnitPictureName(const std::string& what) {
  static const char* const kNames[] = {
      "medic",    "general",  "militia", "scout",  "inf1",    "inf2",      "inf3",         "inf4",
      "cannon1",  "cannon2",  "cannon3", "cannon4", "fighter", "bomber",    "spyjet",       "acom",
      "transport", "dread",   "carrier", "dest",   "sub",     "seacol",    "flak",         "scom",
      "siege",    "ship",     "aav",     "colonizer", "warhead1", "warhead2", "warhead3", "siegemissile",
      "mine"};
  for (const char* name : kNames)
    if (what == name) return true;
  return false;
}

const std::map<std::string, Painter>& StaticPainters() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The interface painter is not wrapped in Cropped because it decides by kind what to
  // trim; flags, event icons and race pictures keep their full size.
  static const std::map<std::string, Painter> painters = {
      {"building", Cropped<PaintBuilding>}, {"fort", Cropped<PaintFort>}, {"construct", Cropped<PaintConstruct>},
      {"terrain", Cropped<PaintTerrain>},   {"still", Cropped<PaintStill>}, {"iface", PaintIface},
      {"flag", PaintFlag},         {"eventic", PaintEventic}, {"racepic", PaintRacePic},
  };
  return painters;
}

}  // namespace sprite_art
