// The painters of the sprites that move: colonists, the road vehicle, combat units in eight
// facings, their muzzle flashes, explosions and other effects, and missiles.
//
// Units and vehicles are drawn on the isometric ground: facing f points along the screen step
// of that facing (0 north-east, 1 east, ... 7 north; a ground step of 2 across is 1 down), and a
// small accent marker (kCyan, used for nothing else on them) lies on the ground ahead of each,
// showing where it faces.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sprite_art.h"

namespace sprite_art {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kMarker = kCyan;

// A small deterministic generator for speckled effects (the same frames on every run).
struct Lcg {
  uint32_t s;
  explicit Lcg(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  double Unit() { return static_cast<double>(Next() & 0xffff) / 65536.0; }
};

// Cuts the transparent border off a frame, keeping its anchor; false for an empty frame.
bool Trim(Frame* f, std::string* error) {
  if (f->CropToOpaque()) return true;
  *error = "the frame came out empty";
  return false;
}

int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The race a row is drawn in: its place in a race set, else its "race" parameter, else none.
int RaceOf(const RowSpec& spec) { return spec.race >= 0 ? spec.race : spec.Int("race", -1); }

// Body colours: the race's ramp, or greys for a row of no race.
struct Paint {
  int race;
  uint8_t Shade(int s) const {  // 0 dark .. 7 light
    s = std::clamp(s, 0, 7);
    return race >= 0 ? RaceShade(race, s) : Grey(6 + 3 * s);
  }
};

// Isometric ground drawing around an anchor on a canvas.
struct Ground {
  Frame* f;
  double ax, ay;   // the anchor on the canvas
  double fx, fy;   // screen step of one pixel forward
  double sx, sy;   // ... and of one pixel to the right-hand side
  Ground(Frame* frame, int facing) : f(frame) {
    ax = -frame->xOff;
    ay = -frame->yOff;
    const double a = (facing - 1) * kPi / 4;
    fx = std::cos(a);
    fy = 0.5 * std::sin(a);
    sx = -std::sin(a);
    sy = 0.5 * std::cos(a);
  }
  // Screen point of ground (u forward, v right) at height z.
  std::pair<int, int> P(double u, double v, double z = 0) const {
    return {Round(ax + u * fx + v * sx), Round(ay + u * fy + v * sy - z)};
  }
  void Poly(const std::vector<std::pair<double, double>>& uv, double z, uint8_t c) const {
    std::vector<std::pair<int, int>> pts;
    for (const auto& [u, v] : uv) pts.push_back(P(u, v, z));
    f->FillPolygon(pts, c);
  }
  // A prism: the outline extruded from z0 to z1; its sides facing right in `mid`, those facing
  // left in `dark`, its top in `top`.
  void Prism(const std::vector<std::pair<double, double>>& uv, double z0, double z1, uint8_t dark, uint8_t mid,
             uint8_t top) const {
    const size_t n = uv.size();
    std::vector<std::pair<int, int>> lo, hi;
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
      lo.push_back(P(uv[i].first, uv[i].second, z0));
      hi.push_back(P(uv[i].first, uv[i].second, z1));
      const auto& a = uv[i];
      const auto& b = uv[(i + 1) % n];
      const double ax2 = a.first * fx + a.second * sx, ay2 = a.first * fy + a.second * sy;
      const double bx2 = b.first * fx + b.second * sx, by2 = b.first * fy + b.second * sy;
      area += ax2 * by2 - bx2 * ay2;
    }
    // Sides from the farthest to the nearest, so the near ones cover the far ones.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    auto depth = [&](size_t i) { return lo[i].second + lo[(i + 1) % n].second; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth(a) < depth(b); });
    for (size_t i : order) {
      const size_t j = (i + 1) % n;
      const double ey = lo[j].second - lo[i].second;
      const double nx = area > 0 ? ey : -ey;  // the edge's outward normal across the screen
      f->FillPolygon({lo[i], lo[j], hi[j], hi[i]}, nx > 0 ? mid : dark);
    }
    f->FillPolygon(hi, top);
  }
  void Box(double u0, double u1, double v0, double v1, double z0, double z1, uint8_t dark, uint8_t mid,
           uint8_t top) const {
    Prism({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, z0, z1, dark, mid, top);
  }
  void Seg(double u0, double v0, double z0, double u1, double v1, double z1, uint8_t c) const {
    const auto a = P(u0, v0, z0), b = P(u1, v1, z1);
    f->Line(a.first, a.second, b.first, b.second, c);
  }
  void Dot(double u, double v, double z, int r, uint8_t c) const {
    const auto p = P(u, v, z);
    if (r <= 0) {
      f->Put(p.first, p.second, c);
    } else {
      f->Disc(p.first, p.second, r, c);
    }
  }
  // The facing marker: a small disc on the ground `reach` pixels ahead.
  void Marker(double reach) const { Dot(reach, 0, 0, 1, kMarker); }
  // Whether the front is turned away from the viewer (drawn behind the body).
  bool FacesAway() const { return fy < -0.01; }
};

// --- combat units ---------------------------------------------------------------------------

enum class Kind { kInfantry, kVehicle, kHover, kAircraft, kShip, kSub };

// The shape of one kind of unit (shared by its muzzle flash, which must sit on its gun).
struct Style {
  const char* name;
  Kind kind;
  double len;     // half length
  double wid;     // half width
  double hgt;     // hull height (aircraft: altitude)
  double barrel;  // gun length beyond the turret (0: no gun)
  int gun;        // 0 none, 1 rifle, 2 launcher, 3 heavy, 4 twin, 5 dome
};

constexpr Style kStyles[] = {
    {"inf1", Kind::kInfantry, 0, 0, 0, 6, 1},   {"inf2", Kind::kInfantry, 0, 0, 0, 6, 2},
    {"inf3", Kind::kInfantry, 0, 0, 0, 7, 3},   {"inf4", Kind::kInfantry, 0, 0, 0, 8, 4},
    {"mili", Kind::kInfantry, 0, 0, 0, 5, 1},   {"sct", Kind::kInfantry, 0, 0, 0, 4, 1},
    {"cmd", Kind::kInfantry, 0, 0, 0, 4, 0},    {"med", Kind::kInfantry, 0, 0, 0, 0, 0},
    {"tnk1", Kind::kVehicle, 9, 6, 5, 9, 1},    {"tnk2", Kind::kVehicle, 10, 6, 5, 11, 3},
    {"tnk3", Kind::kVehicle, 10, 7, 6, 12, 4},  {"tnk4", Kind::kVehicle, 12, 8, 6, 14, 3},
    {"col", Kind::kVehicle, 10, 6, 5, 5, 5},    {"aav", Kind::kHover, 10, 7, 5, 10, 1},
    {"aav2", Kind::kHover, 10, 7, 5, 10, 1},    {"air1", Kind::kAircraft, 11, 11, 10, 4, 1},
    {"air2", Kind::kAircraft, 13, 14, 10, 4, 3}, {"air3", Kind::kAircraft, 12, 10, 10, 4, 1},
    {"acom", Kind::kAircraft, 14, 13, 10, 5, 5}, {"dest", Kind::kShip, 20, 6, 4, 9, 1},
    {"sub", Kind::kSub, 19, 5, 2, 6, 1},        {"scom", Kind::kShip, 20, 7, 4, 8, 5},
    {"fshp", Kind::kShip, 18, 7, 4, 8, 4},      {"siege", Kind::kShip, 22, 8, 4, 12, 3},
    {"bld", Kind::kShip, 18, 7, 4, 6, 5},       {"shp1", Kind::kShip, 18, 7, 4, 6, 1},
    {"shp2", Kind::kShip, 23, 8, 5, 12, 3},     {"shp3", Kind::kShip, 24, 9, 3, 7, 0},
};

const Style* FindStyle(const std::string& name) {
  for (const Style& s : kStyles)
    if (name == s.name) return &s;
  return nullptr;
}

// Where a unit's gun ends: ground (u, v) and height.
struct Tip {
  double u, v, z;
};
Tip GunTip(const Style& s) {
  switch (s.kind) {
    case Kind::kInfantry:
      return {3.0 + s.barrel * 0.7, 1.5, 11};
    case Kind::kVehicle:
    case Kind::kHover:
      return {2 + s.barrel, 0, s.hgt + 3};
    case Kind::kAircraft:
      return {s.len + 2, 0, s.hgt};
    case Kind::kShip:
    case Kind::kSub:
      return {s.len * 0.45 + s.barrel * 0.8, 0, s.hgt + 3};
  }
  return {0, 0, 0};
}

double MarkerReach(const Style& s) {
  switch (s.kind) {
    case Kind::kInfantry:
      return 8;
    case Kind::kAircraft:
      return s.len + 6;
    default:
      return s.len + 5;
  }
}

void MuzzleFlash(const Ground& g, Tip t, int big) {
  const auto p = g.P(t.u, t.v, t.z);
  g.f->Disc(p.first, p.second, 1 + big, kGold);
  g.f->Put(p.first, p.second, kWhite);
  if (big) {
    g.f->Put(p.first - 3, p.second, kLightRed);
    g.f->Put(p.first + 3, p.second, kLightRed);
    g.f->Put(p.first, p.second - 3, kLightRed);
  }
}

void DrawInfantry(const Ground& g, const Style& s, const Paint& paint, int phase) {
  const double strides[5] = {0, 2, 0, -2, 0};
  const double stride = strides[phase];
  g.f->Ellipse(Round(g.ax), Round(g.ay), 3, 1, Grey(7));  // shadow
  const uint8_t dark = paint.Shade(1), body = paint.Shade(4), light = paint.Shade(6);
  // Legs, striding, with boots.
  for (int side : {-1, 1}) {
    const double foot = side < 0 ? stride : -stride;
    g.Seg(0, side * 1.0, 7, foot, side * 1.2, 1, dark);
    g.Seg(0, side * 1.6, 7, foot, side * 1.8, 1, dark);
    g.Dot(foot + 0.5, side * 1.5, 0, 0, kBlack);
    g.Dot(foot, side * 1.5, 0, 0, kBlack);
  }
  const double gunZ = phase == 4 ? 11 : 10;
  const Tip tip{3.0 + s.barrel * 0.7, 1.5, gunZ + 1};
  auto gun = [&] {
    if (s.gun == 0 || s.barrel <= 0) return;
    const uint8_t metal = s.gun == 2 ? Grey(16) : Grey(5);
    g.Seg(-1, 1.5, gunZ - 1, tip.u, tip.v, tip.z, metal);
    g.Seg(-1, 1.5, gunZ, tip.u, tip.v, tip.z, metal);
    if (s.gun >= 2) g.Seg(0, 1.5, gunZ + 1, tip.u - 1, tip.v, tip.z + 1, s.gun == 2 ? Grey(20) : Grey(8));
    if (phase == 4) MuzzleFlash(g, tip, 0);
  };
  if (g.FacesAway()) gun();
  // Torso with a belt, a lit and a shaded side.
  const auto hip = g.P(0, 0, 7);
  g.f->FillRect(hip.first - 2, hip.second - 6, 5, 7, body);
  g.f->Line(hip.first + 2, hip.second - 6, hip.first + 2, hip.second, paint.Shade(2));
  g.f->Line(hip.first - 2, hip.second - 6, hip.first - 2, hip.second - 1, light);
  g.f->Line(hip.first - 2, hip.second, hip.first + 2, hip.second, Grey(6));
  if (s.gun == 0 && s.barrel == 0) {  // the medic's cross
    g.f->Line(hip.first - 1, hip.second - 4, hip.first + 1, hip.second - 4, kLightRed);
    g.f->Line(hip.first, hip.second - 5, hip.first, hip.second - 3, kLightRed);
  }
  // Arms reaching for the gun (or hanging).
  const auto shoulder = g.P(0, 1.8, 13);
  const auto hand = (s.gun != 0 && s.barrel > 0) ? g.P(2.5, 1.5, gunZ) : g.P(0, 2.2, 8);
  g.f->Line(shoulder.first, shoulder.second, hand.first, hand.second, body);
  // Head: a helmet in the race's colour over a face turned the way the figure looks.
  const auto head = g.P(0, 0, 16);
  g.f->Disc(head.first, head.second, 2, kTan);
  g.f->Line(head.first - 2, head.second - 1, head.first + 2, head.second - 1, dark);
  g.f->Line(head.first - 1, head.second - 2, head.first + 1, head.second - 2, paint.Shade(3));
  if (g.FacesAway()) {
    g.f->Line(head.first - 1, head.second, head.first + 1, head.second, dark);
  } else {
    const auto eye = g.P(1.5, 0.6, 16);
    g.f->Put(eye.first, eye.second, kBlack);
  }
  if (s.gun == 0 && s.barrel > 0) {  // the commander's banner pole
    g.Seg(-1, -1.5, 7, -1, -1.5, 21, Grey(20));
    const auto top = g.P(-1, -1.5, 21);
    g.f->FillRect(top.first, top.second, 4, 3, kGold);
  }
  if (!g.FacesAway()) gun();
}

void DrawVehicle(const Ground& g, const Style& s, const Paint& paint, int phase, bool hover, bool sea) {
  const double L = s.len, W = s.wid, H = s.hgt;
  g.Poly({{-L - 1, -W - 1}, {L + 1, -W - 1}, {L + 1, W + 1}, {-L - 1, W + 1}}, 0, Grey(4));  // shadow
  if (hover) {
    // The skirt, and spray (sea) or dust around it, stirring as it moves.
    const uint8_t spray = sea ? kLightBlue : Grey(20);
    for (int k = 0; k < 10; ++k) {
      const double a = (k + phase * 0.5) * kPi / 5;
      g.Dot(std::cos(a) * (L + 2), std::sin(a) * (W + 2), 0, 1, spray);
    }
    g.Prism({{-L, -W}, {L - 2, -W}, {L + 1, 0}, {L - 2, W}, {-L, W}}, 0, 2, Grey(5), Grey(8), Grey(12));
    g.Prism({{-L + 1, -W + 1}, {L - 3, -W + 1}, {L - 1, 0}, {L - 3, W - 1}, {-L + 1, W - 1}}, 2, H, paint.Shade(2), paint.Shade(4),
            paint.Shade(6));
  } else {
    // Tracks with their links moving, then the hull.
    g.Box(-L, L, -W, -W + 2.5, 0, 3, Grey(3), Grey(6), Grey(10));
    g.Box(-L, L, W - 2.5, W, 0, 3, Grey(3), Grey(6), Grey(10));
    for (double u = -L + 1 + (phase % 4); u < L; u += 4) {
      g.Dot(u, -W + 1.2, 3, 0, Grey(16));
      g.Dot(u, W - 1.2, 3, 0, Grey(16));
    }
    g.Prism({{-L + 1, -W + 2}, {L - 1, -W + 2}, {L + 1, 0}, {L - 1, W - 2}, {-L + 1, W - 2}}, 2, H, paint.Shade(2), paint.Shade(4),
            paint.Shade(6));
  }
  const double recoil = phase == 4 ? -2 : 0;
  auto barrel = [&] {
    if (s.barrel <= 0 || s.gun == 5) return;
    g.Seg(1, -0.5, H + 3, 2 + s.barrel + recoil, -0.5, H + 3, Grey(6));
    g.Seg(1, 0.5, H + 3, 2 + s.barrel + recoil, 0.5, H + 3, Grey(10));
    if (s.gun == 4) g.Seg(1, 1.8, H + 3, 1 + s.barrel + recoil, 1.8, H + 3, Grey(8));
    if (phase == 4) MuzzleFlash(g, Tip{2 + s.barrel, 0, H + 3}, 1);
  };
  if (g.FacesAway()) barrel();
  if (s.gun == 5) {
    // The colonizer's dome over its cabin, and its load behind.
    g.Box(-L + 2, -1, -W + 2.5, W - 2.5, H, H + 3, kDarkBrown, kBrown, kTan);
    const auto c = g.P(3, 0, H + 2);
    g.f->Ellipse(c.first, c.second, 4, 3, paint.Shade(7));
    g.f->Put(c.first - 1, c.second - 1, kWhite);
  } else {
    g.Prism({{-4, -3}, {2, -3}, {4, 0}, {2, 3}, {-4, 3}}, H, H + 3 + (s.gun == 3 ? 1 : 0), paint.Shade(1), paint.Shade(3),
            paint.Shade(7));
  }
  if (!g.FacesAway()) barrel();
}

void DrawAircraft(const Ground& g, const Style& s, const Paint& paint, int phase) {
  const double L = s.len, W = s.wid, Z = s.hgt;
  // Shadow on the ground, then the plane above it.
  g.Poly({{L * 0.8, 0}, {-L * 0.2, W * 0.8}, {-L * 0.8, W * 0.3}, {-L * 0.8, -W * 0.3}, {-L * 0.2, -W * 0.8}}, 0,
         Grey(7));
  const uint8_t flame = (phase % 2) ? kGold : kLightRed;
  g.Seg(-L, 0, Z, -L - 3 - (phase % 2) * 2, 0, Z, flame);
  g.Seg(-L, 1, Z, -L - 2, 1, Z, kGold);
  if (s.gun == 5) {
    // The flying command post: a broad hull with two engine pods.
    g.Prism({{L, -2}, {L, 2}, {-L, W * 0.5}, {-L, -W * 0.5}}, Z - 2, Z, paint.Shade(1), paint.Shade(3), paint.Shade(5));
    g.Poly({{L * 0.3, 0}, {-L * 0.5, W}, {-L * 0.7, W}, {-L * 0.7, -W}, {-L * 0.5, -W}}, Z, paint.Shade(4));
    g.Dot(-L * 0.4, W * 0.8, Z + 1, 1, Grey(14));
    g.Dot(-L * 0.4, -W * 0.8, Z + 1, 1, Grey(14));
  } else {
    // Swept wings, fuselage and canopy.
    g.Poly({{L * 0.2, 0}, {-L * 0.5, W}, {-L * 0.75, W}, {-L * 0.55, 0}, {-L * 0.75, -W}, {-L * 0.5, -W}}, Z,
           paint.Shade(4));
    g.Poly({{-L * 0.7, 0}, {-L, W * 0.4}, {-L, -W * 0.4}}, Z, paint.Shade(3));
    g.Prism({{L, 0}, {L * 0.4, 1.5}, {-L, 1.5}, {-L, -1.5}, {L * 0.4, -1.5}}, Z - 1, Z + 1, paint.Shade(1), paint.Shade(3),
            paint.Shade(6));
    g.Dot(L * 0.45, 0, Z + 2, 0, kLightBlue);
    g.Dot(L * 0.35, 0, Z + 2, 0, kLightBlue);
    if (s.gun == 3) {  // bomb racks
      g.Dot(-L * 0.3, W * 0.5, Z - 1, 0, Grey(8));
      g.Dot(-L * 0.3, -W * 0.5, Z - 1, 0, Grey(8));
    }
  }
  if (phase == 4) MuzzleFlash(g, GunTip(s), 0);
}

void DrawShip(const Ground& g, const Style& s, const Paint& paint, int phase, bool sub) {
  const double L = s.len, W = s.wid, H = s.hgt;
  // Wake and bow wave, rippling as it sails.
  for (int k = 0; k < 4; ++k) {
    const double u = -L - 2 - k * 2.2 - (phase % 2);
    g.Dot(u, (k % 2 ? 1 : -1) * (W * 0.5 + k * 0.6), 0, 0, kLightBlue);
    g.Dot(u, (k % 2 ? -1 : 1) * (W * 0.5 + k * 0.6), 0, 0, kWhite);
  }
  g.Poly({{L + 2, 0}, {L * 0.6, W + 1.5}, {-L - 1, W + 1}, {-L - 1, -W - 1}, {L * 0.6, -W - 1.5}}, 0, kLightBlue);
  const std::vector<std::pair<double, double>> hull = {{L, 0}, {L * 0.6, W}, {-L, W * 0.85}, {-L, -W * 0.85}, {L * 0.6, -W}};
  if (sub) {
    g.Prism(hull, 0, H, paint.Shade(0), paint.Shade(2), paint.Shade(3));
    g.Box(-3, 4, -1.5, 1.5, H, H + 5, paint.Shade(1), paint.Shade(3), paint.Shade(5));  // conning tower
    g.Seg(2, 0, H + 5, 2, 0, H + 8, Grey(12));                            // periscope
  } else {
    g.Prism(hull, 0, H, Grey(6), Grey(11), paint.Shade(5));
    g.Poly({{L * 0.8, 0}, {L * 0.5, W * 0.6}, {L * 0.5, -W * 0.6}}, H, Grey(22));  // foredeck
    if (s.gun == 0) {
      // The carrier: a flight deck with its island to one side and a plane parked on it.
      g.Poly({{L * 0.7, -W * 0.6}, {L * 0.7, W * 0.6}, {-L * 0.9, W * 0.6}, {-L * 0.9, -W * 0.6}}, H, Grey(14));
      g.Seg(L * 0.6, 0, H, -L * 0.8, 0, H, kWhite);
      g.Box(-L * 0.2, L * 0.15, W * 0.4, W * 0.85, H, H + 6, paint.Shade(1), paint.Shade(4), paint.Shade(6));
      g.Dot(-L * 0.5, -W * 0.2, H + 1, 1, paint.Shade(7));
    } else {
      g.Box(-L * 0.55, L * 0.05, -W * 0.5, W * 0.5, H, H + 5, paint.Shade(1), paint.Shade(4), paint.Shade(7));  // bridge
      g.Seg(-L * 0.25, 0, H + 5, -L * 0.25, 0, H + 10, Grey(14));                                 // mast
      if (s.gun == 5) g.Dot(-L * 0.25, 0, H + 10, 1, kGold);                                      // command dish
    }
  }
  if (s.barrel > 0) {
    const Tip t = GunTip(s);
    const double back = phase == 4 ? 1.5 : 0;
    g.Dot(L * 0.45, 0, H + 2, 2, paint.Shade(3));
    g.Seg(L * 0.45, -0.5, t.z, t.u - back, -0.5, t.z, Grey(6));
    g.Seg(L * 0.45, 0.5, t.z, t.u - back, 0.5, t.z, Grey(10));
    if (s.gun == 4) g.Seg(L * 0.45, 2, t.z, t.u - 2, 2, t.z, Grey(8));
    if (phase == 4) MuzzleFlash(g, t, 1);
  }
}

// A wreck: the unit's outline scorched, broken and smoking.
void DrawWreck(const Ground& g, const Style& s, const Paint& paint) {
  const double L = std::max(4.0, s.len), W = std::max(3.0, s.wid);
  if (s.kind == Kind::kInfantry) {
    // A fallen figure.
    g.f->Ellipse(Round(g.ax), Round(g.ay), 6, 2, Grey(4));
    g.f->Ellipse(Round(g.ax), Round(g.ay) - 1, 4, 1, paint.Shade(2));
    g.f->Disc(Round(g.ax) + 5, Round(g.ay) - 1, 1, paint.Shade(5));
    g.f->Put(Round(g.ax) - 2, Round(g.ay), kDarkRed);
    return;
  }
  Lcg r(static_cast<uint32_t>(L * 31 + W));
  g.Poly({{L, -W}, {L * 0.3, -W * 0.4}, {L, W}, {-L, W}, {-L * 0.4, 0}, {-L, -W}}, 0, Grey(3));
  g.Prism({{L * 0.6, -W * 0.7}, {L * 0.1, W * 0.8}, {-L * 0.7, W * 0.5}, {-L * 0.5, -W * 0.8}}, 0, 3, Grey(2), Grey(5),
          paint.Shade(1));
  for (int k = 0; k < 10; ++k) {
    const double u = (r.Unit() - 0.5) * 2 * L, v = (r.Unit() - 0.5) * 2 * W;
    g.Dot(u, v, 3 + r.Unit() * 3, 0, k % 3 ? Grey(10) : kDarkRed);
  }
  for (int k = 0; k < 4; ++k) g.Dot(-1 + k * 0.5, k * 0.3, 5 + k * 3, 1 + (k > 1), Grey(14 + 3 * k));  // smoke
}

// Sinking: the bow or the back of the hull above the water, bubbles and rings around it.
void DrawSunk(const Ground& g, const Style& s, const Paint& paint) {
  const double L = std::max(5.0, s.len), W = std::max(3.0, s.wid);
  g.Poly({{L, 0}, {0, W * 1.4}, {-L, 0}, {0, -W * 1.4}}, 0, kBlue);
  for (int k = 0; k < 12; ++k) {
    const double a = k * kPi / 6;
    g.Dot(std::cos(a) * L * 0.8, std::sin(a) * W * 1.1, 0, 0, kLightBlue);
  }
  g.Poly({{L * 0.3, 0}, {-L * 0.1, W * 0.5}, {-L * 0.3, 0}, {-L * 0.1, -W * 0.5}}, 0, paint.Shade(2));
  g.Seg(L * 0.1, 0, 0, L * 0.1, 0, 5, paint.Shade(4));
  g.Dot(-L * 0.4, W * 0.3, 2, 0, kWhite);
  g.Dot(-L * 0.5, -W * 0.2, 4, 0, kWhite);
}

bool NeedStyle(const RowSpec& spec, const Style** style, std::string* error) {
  *style = FindStyle(spec.Str("style", ""));
  if (*style == nullptr) {
    *error = "no unit style '" + spec.Str("style", "") + "'";
    return false;
  }
  return true;
}

// Frames: facing f at 5f (standing), 5f + 1 .. 5f + 3 (moving), 5f + 4 (firing); 40 destroyed;
// 41 sunk.
bool PaintUnit(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  const Style* s = nullptr;
  if (!NeedStyle(spec, &s, error)) return false;
  if (frame < 0 || frame > 41) {
    *error = "a unit has frames 0..41";
    return false;
  }
  const int pad = 24;
  out->Reset(spec.Int("w", 40) + 2 * pad, spec.Int("h", 30) + 2 * pad, spec.anchorX + pad, spec.anchorY + pad);
  const Paint paint{RaceOf(spec)};
  const int facing = frame < 40 ? frame / 5 : 1;
  const Ground g(out, facing);
  if (frame == 40) {
    DrawWreck(g, *s, paint);
  } else if (frame == 41) {
    DrawSunk(g, *s, paint);
  } else {
    const int phase = frame % 5;
    switch (s->kind) {
      case Kind::kInfantry:
        DrawInfantry(g, *s, paint, phase);
        break;
      case Kind::kVehicle:
        DrawVehicle(g, *s, paint, phase, false, false);
        break;
      case Kind::kHover:
        DrawVehicle(g, *s, paint, phase, true, std::string(s->name) == "aav2");
        break;
      case Kind::kAircraft:
        DrawAircraft(g, *s, paint, phase);
        break;
      case Kind::kShip:
      case Kind::kSub:
        DrawShip(g, *s, paint, phase, s->kind == Kind::kSub);
        break;
    }
    g.Marker(MarkerReach(*s));
  }
  return Trim(out, error);
}

// Frames 2f and 2f + 1: the flash at the gun tip of the unit style for facing f, then its
// afterglow. The anchor is the unit's, so the flash sits on the gun wherever the unit stands.
bool PaintMuzzle(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  const Style* s = nullptr;
  if (!NeedStyle(spec, &s, error)) return false;
  if (frame < 0 || frame > 15) {
    *error = "a muzzle flash has frames 0..15";
    return false;
  }
  const int pad = 60;
  out->Reset(2 * pad, 2 * pad, pad + spec.anchorX, pad + spec.anchorY);
  const Ground g(out, frame / 2);
  const Tip t = GunTip(*s);
  const auto p = g.P(t.u + 2, t.v, t.z);
  const bool flash = frame % 2 == 0;
  const int r = flash ? 3 : 2;
  out->Disc(p.first, p.second, r, flash ? kGold : kLightRed);
  out->Disc(p.first, p.second, r - 1, flash ? kWhite : kGold);
  if (flash) {
    // Rays along the shot.
    const auto q = g.P(t.u + 7, t.v, t.z);
    out->Line(p.first, p.second, q.first, q.second, kGold);
    out->Put(p.first, p.second - r - 1, kLightRed);
    out->Put(p.first, p.second + r + 1, kLightRed);
  }
  return Trim(out, error);
}

// --- colonists and the road vehicle ------------------------------------------------------------

// Frames: 0 standing, 1-6 working (swinging a pick), 7-12 idle (shifting, waving, looking about),
// 13 unhappy (slumped, head in hands).
bool PaintColonist(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (frame < 0 || frame > 13) {
    *error = "a colonist has frames 0..13";
    return false;
  }
  out->Reset(spec.Int("w", 9) + 6, spec.Int("h", 15) + 4, spec.anchorX + 3, spec.anchorY + 2);
  const Paint paint{RaceOf(spec)};
  const int x = -out->xOff, y = -out->yOff;  // the feet
  const uint8_t cloth = paint.Shade(5), dark = paint.Shade(2), skin = kTan;
  const bool slump = frame == 13;
  const int top = slump ? 2 : 0;
  // Legs.
  int lx = 0, rx = 0;
  if (frame >= 7 && frame <= 12) {
    const int sway[6] = {0, 1, 0, -1, 0, 1};
    lx = rx = sway[frame - 7];
  }
  out->Line(x - 1 + lx, y - 5, x - 2 + lx, y, dark);
  out->Line(x + 1 + rx, y - 5, x + 2 + rx, y, dark);
  // Body.
  out->FillRect(x - 2, y - 10 + top, 5, 6 - top, cloth);
  out->Line(x + 2, y - 10 + top, x + 2, y - 5, dark);
  // Head.
  out->Disc(x, y - 12 + top + (slump ? 1 : 0), 2, skin);
  out->Put(x - 1, y - 14 + top, paint.Shade(3));  // hair
  out->Put(x, y - 14 + top, paint.Shade(3));
  out->Put(x + 1, y - 14 + top, paint.Shade(3));
  if (frame >= 1 && frame <= 6) {
    // Swinging a pick: up over the head, then down to the ground.
    const int swing[6] = {0, 1, 2, 3, 2, 1};
    const int k = swing[frame - 1];
    const int hx = x + 3 + k, hy = y - 12 + 3 * k;
    out->Line(x + 2, y - 9, hx, hy, skin);
    out->Line(hx, hy, hx + 2, hy - 2 + k, kBrown);
    out->Line(hx + 1, hy - 3 + k, hx + 3, hy - 1 + k, Grey(18));
    if (k == 3) out->Put(hx + 3, y, kBrown);  // a clod of earth
  } else if (frame >= 7 && frame <= 12) {
    const int i = frame - 7;
    out->Line(x - 3, y - 9, x - 3, y - 6, skin);
    if (i == 2 || i == 3) {
      out->Line(x + 3, y - 9, x + 4, y - 13 + (i == 3), skin);  // waving
    } else {
      out->Line(x + 3, y - 9, x + 3, y - 6, skin);
    }
    if (i == 4) out->Put(x - 1, y - 12, kBlack);  // looking aside
    if (i == 5) out->Put(x + 1, y - 12, kBlack);
  } else if (slump) {
    out->Line(x - 2, y - 9, x - 1, y - 11, skin);
    out->Line(x + 2, y - 9, x + 1, y - 11, skin);
    out->Put(x, y - 10, kBlue);  // a tear
  } else {
    out->Line(x - 3, y - 9, x - 3, y - 6, skin);
    out->Line(x + 3, y - 9, x + 3, y - 6, skin);
  }
  return Trim(out, error);
}

// Frame k shows the vehicle facing (k + 7) mod 8: a small truck with a load on its bed.
bool PaintRoadVehicle(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  if (frame < 0 || frame > 7) {
    *error = "the road vehicle has frames 0..7";
    return false;
  }
  const int pad = 12;
  out->Reset(spec.Int("w", 20) + 2 * pad, spec.Int("h", 14) + 2 * pad, spec.anchorX + pad, spec.anchorY + pad);
  const Ground g(out, (frame + 7) % 8);
  g.Poly({{-7, -4}, {7, -4}, {7, 4}, {-7, 4}}, 0, Grey(4));
  for (int k = -1; k <= 1; k += 2) {
    g.Dot(4, 3.6 * k, 1, 1, Grey(2));
    g.Dot(-4, 3.6 * k, 1, 1, Grey(2));
  }
  g.Box(-6, 6, -3, 3, 1, 3, Grey(6), Grey(10), Grey(14));             // chassis
  g.Box(2, 6, -3, 3, 3, 7, kDarkRed, kDarkRed, kLightRed);            // cab
  g.Box(3.5, 5.5, -2.5, 2.5, 5, 6, kBlue, kLightBlue, kLightBlue);  // windows
  g.Box(-6, 1, -3, 3, 3, 5, kDarkBrown, kBrown, kGold);                 // load
  g.Marker(10);
  return Trim(out, error);
}

// --- effects -----------------------------------------------------------------------------------

// How far an effect has come in a run of n frames: growing to a peak, then fading.
struct Phase {
  double grow;  // 0..1: size
  double keep;  // 1..0: how much of it is still there
  double heat;  // 1 white hot .. 0 cold smoke
};
Phase EffectPhase(int i, int n) {
  const int peak = std::max(1, (n - 1) / 2);
  Phase p;
  if (i <= peak) {
    p.grow = 0.35 + 0.65 * i / peak;
    p.keep = 1;
  } else {
    p.grow = 1;
    p.keep = 1.0 - 0.5 * (i - peak) / std::max(1, n - 1 - peak);
  }
  p.heat = 1.0 - static_cast<double>(i) / std::max(1, n - 1);
  return p;
}

uint8_t FireColour(double heat, double at) {
  const double h = heat * (1.1 - at * 0.6);
  if (h > 0.8) return kWhite;
  if (h > 0.6) return kGold;
  if (h > 0.4) return kLightRed;
  if (h > 0.25) return kDarkRed;
  return Grey(static_cast<int>(8 + 14 * (1 - h)));
}

// A fixed noise value 0..1 of a canvas pixel, so that a fading effect loses pixels frame by frame
// and never regains them.
double Noise(int x, int y, uint32_t salt) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + salt * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<double>(h & 0xffff) / 65536.0;
}

// A round blob of fire or smoke of radius r around (cx, cy), kept at `keep` density.
void Blob(Frame* f, double cx, double cy, double r, double keep, const Phase& p, Lcg& rnd,
          uint8_t (*colour)(double, double)) {
  const int R = static_cast<int>(std::ceil(r));
  const int x0 = Round(cx), y0 = Round(cy);
  for (int y = -R; y <= R; ++y)
    for (int x = -R; x <= R; ++x) {
      const int px = x0 + x, py = y0 + y;
      const double d = std::sqrt(static_cast<double>(x * x + y * y)) / std::max(0.5, r);
      // A ragged rim and flickering tongues of colour, not rings.
      if (d > 1.0 - 0.2 * Noise(px, py, 1)) continue;
      if (Noise(px, py, 2) > keep) continue;
      const double flicker = rnd.Unit();
      f->Put(px, py, colour(p.heat, std::clamp(d + (flicker - 0.5) * 0.45, 0.0, 1.0)));
    }
}

uint8_t WaterColour(double heat, double at) {
  if (at < 0.3 && heat > 0.3) return kWhite;
  return at < 0.7 ? kLightBlue : kBlue;
}
uint8_t DirtColour(double heat, double at) {
  if (heat > 0.7 && at < 0.4) return kGold;
  return at < 0.6 ? kBrown : kDarkBrown;
}
uint8_t MindColour(double heat, double at) {
  if (at < 0.3) return heat > 0.5 ? kWhite : kViolet;
  return at < 0.7 ? kViolet : Grey(14);
}
uint8_t ControlColour(double heat, double at) {
  if (at < 0.3) return heat > 0.5 ? kWhite : kLightGreen;
  return at < 0.7 ? kGreen : kLightGreen;
}
uint8_t SparkColour(double heat, double at) { return at < 0.4 ? kWhite : (heat > 0.4 ? kGold : kLightRed); }

// Explosions and other effects, centred on the anchor. FRAMES is variants x frames per variant
// (parameter variants, default 1); each variant's run grows and then fades.
bool PaintEffect(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  const std::string kind = spec.Str("kind", "");
  const int variants = std::max(1, spec.Int("variants", 1));
  const int per = spec.frames / variants;
  if (per < 3 || per * variants != spec.frames) {
    *error = "an effect's frames divide into variants of at least 3 frames";
    return false;
  }
  const int variant = frame / per, i = frame % per;
  const double size = spec.Int("size", 10);
  const int pad = static_cast<int>(size * 2) + 8;
  out->Reset(2 * pad, 2 * pad, pad + spec.anchorX, pad + spec.anchorY);
  const double cx = -out->xOff, cy = -out->yOff;
  const Phase p = EffectPhase(i, per);
  Lcg rnd(static_cast<uint32_t>(spec.row * 977 + frame * 131 + 7));
  const double r = size * p.grow;
  if (kind == "explosion") {
    if (variant == 0) {  // a round fireball
      Blob(out, cx, cy, r, p.keep, p, rnd, FireColour);
    } else if (variant == 1) {  // a rising column with a cap
      Blob(out, cx, cy, r * 0.6, p.keep, p, rnd, FireColour);
      Blob(out, cx, cy - r * 0.8, r * 0.75, p.keep, p, rnd, FireColour);
    } else {  // a cluster of bursts
      for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 2 + 0.6;
        Blob(out, cx + std::cos(a) * r * 0.6, cy + std::sin(a) * r * 0.35, r * 0.5, p.keep, p, rnd, FireColour);
      }
    }
  } else if (kind == "bomb") {
    // The bomb drops in, then bursts.
    if (i == 0) {
      out->Ellipse(Round(cx), Round(cy - 6), 2, 3, Grey(6));
      out->Put(Round(cx), Round(cy - 10), Grey(16));
      out->Put(Round(cx) - 1, Round(cy - 10), Grey(16));
      out->Put(Round(cx) + 1, Round(cy - 10), Grey(16));
    } else {
      Blob(out, cx, cy, r, p.keep, p, rnd, FireColour);
    }
  } else if (kind == "debris") {
    Blob(out, cx, cy - r * 0.3, r * 0.8, p.keep * 0.8, Phase{p.grow, p.keep, 0.1}, rnd, FireColour);
    for (int k = 0; k < 8; ++k) {
      const double a = k * kPi / 4 + 0.3;
      out->FillRect(Round(cx + std::cos(a) * r), Round(cy + std::sin(a) * r * 0.6 - r * 0.4), 2, 2,
                    k % 2 ? kDarkBrown : Grey(9));
    }
  } else if (kind == "spark") {
    Blob(out, cx, cy, r * 0.7, p.keep, p, rnd, SparkColour);
    const int len = Round(r);
    for (int k = 0; k < 8; ++k) {
      const double a = k * kPi / 4;
      if (rnd.Unit() > p.keep) continue;
      out->Line(Round(cx), Round(cy), Round(cx + std::cos(a) * len), Round(cy + std::sin(a) * len * 0.7), kGold);
    }
  } else if (kind == "landmine") {
    Blob(out, cx, cy - r * 0.5, r * 0.5, p.keep, p, rnd, FireColour);
    Blob(out, cx, cy, r, p.keep * 0.8, p, rnd, DirtColour);
  } else if (kind == "seamine") {
    Blob(out, cx, cy - r * 0.6, r * 0.55, p.keep, p, rnd, WaterColour);
    Blob(out, cx, cy, r, p.keep * 0.8, p, rnd, WaterColour);
  } else if (kind == "mind" || kind == "control") {
    // Rings of thought: spreading from the caster, or closing in on the target and flaring.
    auto colour = kind == "mind" ? MindColour : ControlColour;
    Blob(out, cx, cy, r * 0.45, p.keep, p, rnd, colour);
    const bool hit = spec.Int("hit", 0) != 0;
    for (int k = 0; k < 3; ++k) {
      const double rr = hit ? r * (1.0 - 0.25 * k) : r * (0.5 + 0.25 * k);
      for (int a = 0; a < 48; ++a) {
        if (rnd.Unit() > p.keep) continue;
        const double t = a * kPi / 24;
        out->Put(Round(cx + std::cos(t) * rr), Round(cy + std::sin(t) * rr * 0.6), colour(p.heat, 0.5));
        out->Put(Round(cx + std::cos(t) * rr), Round(cy + std::sin(t) * rr * 0.6) + 1, colour(p.heat, 0.8));
      }
    }
  } else {
    *error = "no effect kind '" + kind + "'";
    return false;
  }
  return Trim(out, error);
}

// Frames 0-3: a missile flying along its direction (east: screen south-east, west: north-west,
// north: north-east, south: south-west) with its exhaust flickering.
bool PaintMissile(const RowSpec& spec, int frame, Frame* out, std::string* error) {
  const std::string dir = spec.Str("dir", "");
  const int facing = dir == "east" ? 2 : dir == "west" ? 6 : dir == "north" ? 0 : dir == "south" ? 4 : -1;
  if (facing < 0) {
    *error = "a missile flies east, west, north or south";
    return false;
  }
  const int pad = 12;
  out->Reset(spec.Int("w", 20) + 2 * pad, spec.Int("h", 12) + 2 * pad, spec.anchorX + pad, spec.anchorY + pad);
  const Ground g(out, facing);
  const int model = std::clamp(spec.Int("model", 1), 1, 4);
  const double L = 6 + model, W = 1.0 + model * 0.3;
  const uint8_t body = model == 4 ? Grey(22) : model == 3 ? kLightGreen : model == 2 ? Grey(16) : kTan;
  // Smoke trail and flame behind, flickering frame by frame.
  for (int k = 0; k < 4; ++k) g.Dot(-L - 4 - k * 2.5, ((frame + k) % 2) ? 0.8 : -0.8, 3, k < 2 ? 1 : 0, Grey(18 + 3 * k));
  const double flame = 4 + (frame % 2) * 2 + (frame == 2 ? 1 : 0);
  g.Poly({{-L, -W - 1}, {-L - flame, 0}, {-L, W + 1}}, 3, kLightRed);
  g.Poly({{-L, -W}, {-L - flame * 0.6, 0}, {-L, W}}, 3, kGold);
  g.Dot(-L - 1, 0, 3, 0, kWhite);
  g.Prism({{L, 0}, {L - 2.5, W}, {-L, W}, {-L, -W}, {L - 2.5, -W}}, 2, 4, Grey(5), Grey(9), body);
  g.Poly({{-L + 3, W}, {-L, W + 2.5}, {-L, W}}, 3, Grey(8));
  g.Poly({{-L + 3, -W}, {-L, -W - 2.5}, {-L, -W}}, 3, Grey(8));
  g.Poly({{L, 0}, {L - 2.5, W}, {L - 2.5, -W}}, 4, kDarkRed);  // warhead
  return Trim(out, error);
}

}  // namespace

const std::map<std::string, Painter>& MovingPainters() {
  static const std::map<std::string, Painter> painters = {
      {"colonist", PaintColonist}, {"vehicle", PaintRoadVehicle}, {"unit", PaintUnit},
      {"muzzle", PaintMuzzle},     {"effect", PaintEffect},       {"missile", PaintMissile},
  };
  return painters;
}

}  // namespace sprite_art
