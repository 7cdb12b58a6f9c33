#include "tools/head_faces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/little_endian_writer.h"

namespace {

// Colour ramps of 16 shades, darkest first; a ramp's entries are 16 * ramp .. 16 * ramp + 15.
enum Ramp : int {
  kBack = 0,    // the backdrop
  kSkin = 1,    // face and hide
  kFeature = 2, // the species' own parts: chitin, horn, crest, hair of the dome, fronds
  kIris = 3,
  kEyeWhite = 4,
  kMouth = 5,   // inside of the mouth
  kTeeth = 6,
  kCloth = 7,
  kMetal = 8,   // crowns, badges, goggles
  kHair = 9,
  kGlow = 10,   // glowing eyes and third eyes
  kLip = 11,
  kRamps = 12,
};

struct Rgb {
  int r, g, b;
};

// A point of a polygon; any numbers make one.
struct Pt {
  double x, y;
  template <typename A, typename B>
  Pt(A a, B b) : x(static_cast<double>(a)), y(static_cast<double>(b)) {}
};

uint32_t Mix(Rgb c, double t) {
  // From a fifth of the colour up to the colour, then a little towards white.
  auto channel = [t](int v) {
    double x = v * (0.18 + 0.92 * std::min(t, 0.85) / 0.85);
    if (t > 0.85) x += (255.0 - x) * (t - 0.85) / 0.15 * 0.45;
    return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(x)), 0, 255));
  };
  return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

Rgb Jitter(Rgb c, int head, int amount) {
  // A small, fixed change of colour per head, so heads of one species differ but stay alike.
  static const int kDr[9] = {0, 1, -1, 2, -2, 1, 0, -1, 2};
  static const int kDg[9] = {0, -1, 1, 0, 1, 2, -2, -1, 1};
  static const int kDb[9] = {0, 1, 0, -1, 2, -1, 1, -2, 0};
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  return Rgb{clamp(c.r + kDr[head] * amount), clamp(c.g + kDg[head] * amount), clamp(c.b + kDb[head] * amount)};
}

class Canvas {
 public:
  Canvas() : px_(kHeadSize * kHeadSize, 0) {}
  std::vector<uint8_t>& pixels() { return px_; }

  void Put(int x, int y, int index) {
    if (x >= 0 && y >= 0 && x < kHeadSize && y < kHeadSize) px_[static_cast<size_t>(y * kHeadSize + x)] = static_cast<uint8_t>(index);
  }
  int Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < kHeadSize && y < kHeadSize ? px_[static_cast<size_t>(y * kHeadSize + x)] : 0;
  }

  static int Shade(int ramp, double t) { return ramp * 16 + std::clamp(static_cast<int>(std::lround(t * 15.0)), 0, 15); }

  // A shape lit as a rounded body: lit from the upper left, `flat` 0 for a ball, 1 for no relief.
  void Ellipse(double cx, double cy, double rx, double ry, int ramp, double bright = 1.0, double flat = 0.0) {
    const int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    const int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
        const double d = nx * nx + ny * ny;
        if (d > 1.0) continue;
        const double nz = std::sqrt(1.0 - d);
        double light = -0.42 * nx - 0.5 * ny + 0.76 * nz;
        light = flat + (1.0 - flat) * std::clamp(light, 0.0, 1.0);
        Put(x, y, Shade(ramp, 0.12 + 0.88 * light * bright));
      }
    }
  }
  void FlatEllipse(double cx, double cy, double rx, double ry, int index) {
    const int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    const int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
        if (nx * nx + ny * ny <= 1.0) Put(x, y, index);
      }
  }
  // A filled polygon, shaded from top (t0) to bottom (t1) in one ramp.
  void Polygon(const std::vector<Pt>& pts, int ramp, double t0, double t1) {
    double top = 1e9, bottom = -1e9;
    for (const Pt& p : pts) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y) {
      const double sy = y + 0.5;
      std::vector<double> xs;
      for (size_t i = 0; i < pts.size(); ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % pts.size()];
        if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      const double t = bottom > top ? t0 + (t1 - t0) * (sy - top) / (bottom - top) : t0;
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = static_cast<int>(std::lround(xs[i])); x < static_cast<int>(std::lround(xs[i + 1])); ++x) Put(x, y, Shade(ramp, t));
    }
  }
  void Line(double x0, double y0, double x1, double y1, double width, int index) {
    const double len = std::max(1.0, std::hypot(x1 - x0, y1 - y0));
    const int steps = static_cast<int>(len * 2);
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      FlatEllipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, index);
    }
  }
  // A quadratic curve from a over control c to b, `width` thick.
  void Curve(double ax, double ay, double cx, double cy, double bx, double by, double width, int index) {
    for (int i = 0; i <= 60; ++i) {
      const double t = i / 60.0, u = 1 - t;
      FlatEllipse(u * u * ax + 2 * u * t * cx + t * t * bx, u * u * ay + 2 * u * t * cy + t * t * by, width / 2, width / 2, index);
    }
  }

 private:
  std::vector<uint8_t> px_;
};

struct Look {
  Rgb back, skin, feature, iris, eyeWhite, mouth, teeth, cloth, metal, hair, glow, lip;
};

// Clothing colours of the nine heads of a species.
const Rgb kClothColours[9] = {{150, 40, 50},  {40, 70, 150}, {50, 120, 70},  {120, 100, 40}, {90, 50, 130},
                       {40, 110, 120}, {130, 70, 40}, {90, 90, 100},  {150, 120, 150}};

Look LookOf(int species, int head) {
  Look k{};
  k.back = Jitter({60, 70, 95}, head, 6);
  k.eyeWhite = {235, 232, 220};
  k.mouth = {120, 30, 40};
  k.teeth = {240, 236, 215};
  k.cloth = kClothColours[head];
  k.metal = {230, 190, 70};
  k.hair = Jitter({90, 60, 35}, head, 18);
  k.glow = {120, 230, 255};
  k.iris = {70, 110, 160};
  switch (species) {
    case 0:  // ChCh't: green-brown chitin, amber compound eyes
      k.skin = Jitter({120, 140, 50}, head, 12);
      k.feature = Jitter({90, 70, 30}, head, 10);
      k.iris = {230, 150, 30};
      k.mouth = {90, 40, 20};
      k.back = Jitter({70, 60, 40}, head, 6);
      break;
    case 1:  // Cyth: grey-blue, heavy-lidded
      k.skin = Jitter({120, 135, 160}, head, 10);
      k.feature = Jitter({95, 100, 140}, head, 8);
      k.iris = {80, 60, 120};
      k.back = Jitter({45, 50, 70}, head, 5);
      break;
    case 2: {  // Human: skin tones and hair
      static const Rgb kTones[9] = {{225, 180, 150}, {170, 120, 85}, {240, 200, 170}, {120, 80, 55}, {205, 160, 120},
                                    {235, 190, 160}, {150, 100, 70}, {215, 170, 135}, {190, 140, 100}};
      static const Rgb kHair[9] = {{70, 50, 30}, {20, 20, 20}, {180, 140, 70}, {30, 25, 20}, {140, 60, 30},
                                   {160, 160, 160}, {40, 30, 25}, {110, 80, 40}, {60, 40, 30}};
      k.skin = kTones[head];
      k.hair = kHair[head];
      k.feature = kHair[head];
      k.lip = {200, 110, 100};
      break;
    }
    case 3:  // Maug: pale teal skin, pink brain dome, brass goggles
      k.skin = Jitter({140, 185, 165}, head, 10);
      k.feature = Jitter({225, 150, 170}, head, 8);
      k.iris = {40, 40, 60};
      k.metal = {200, 150, 70};
      k.back = Jitter({50, 70, 70}, head, 5);
      break;
    case 4:  // Re'lu: violet, a glowing third eye and crest
      k.skin = Jitter({150, 110, 190}, head, 10);
      k.feature = Jitter({230, 200, 255}, head, 6);
      k.iris = {255, 230, 120};
      k.glow = {255, 240, 150};
      k.back = Jitter({40, 30, 70}, head, 5);
      break;
    case 5:  // Tarth: red-brown hide, bone horns and tusks, iron helmet
      k.skin = Jitter({150, 80, 55}, head, 10);
      k.feature = Jitter({225, 210, 170}, head, 6);
      k.metal = {150, 150, 160};
      k.iris = {200, 40, 30};
      k.back = Jitter({70, 45, 40}, head, 5);
      break;
    case 6:  // Uva Mosk: bulbous purple-green, leaf fronds
      k.skin = Jitter({120, 90, 150}, head, 10);
      k.feature = Jitter({90, 160, 60}, head, 10);
      k.iris = {60, 160, 60};
      k.back = Jitter({45, 65, 45}, head, 5);
      break;
    case 7:  // narrator: a hooded shape with glowing eyes
      k.skin = {80, 70, 100};
      k.feature = {60, 45, 90};
      k.glow = {150, 255, 220};
      k.cloth = {60, 45, 90};
      k.back = {20, 20, 35};
      break;
    default:  // dealer: orange skin, dark hat and scarf, a gold tooth
      k.skin = Jitter({220, 140, 70}, head, 12);
      k.feature = Jitter({55, 45, 40}, head, 8);
      k.iris = {120, 200, 60};
      k.back = Jitter({55, 40, 45}, head, 5);
      break;
  }
  if (k.lip.r == 0 && k.lip.g == 0 && k.lip.b == 0) k.lip = Rgb{k.skin.r * 3 / 4, k.skin.g * 3 / 5, k.skin.b * 3 / 5};
  return k;
}

std::array<uint32_t, 256> PaletteOf(const Look& k) {
  std::array<uint32_t, 256> pal{};
  const Rgb ramps[kRamps] = {k.back, k.skin, k.feature, k.iris, k.eyeWhite, k.mouth,
                             k.teeth, k.cloth, k.metal, k.hair, k.glow, k.lip};
  for (int r = 0; r < kRamps; ++r)
    for (int s = 0; s < 16; ++s) pal[static_cast<size_t>(r * 16 + s)] = Mix(ramps[r], s / 15.0);
  pal[255] = 0xFFFFFF;
  return pal;
}

int S(int ramp, double t) { return Canvas::Shade(ramp, t); }

// The backdrop: a vertical gradient with a soft light behind the head.
void Backdrop(Canvas& c) {
  for (int y = 0; y < kHeadSize; ++y)
    for (int x = 0; x < kHeadSize; ++x) {
      const double d = std::hypot(x - 100.0, y - 80.0) / 140.0;
      c.Put(x, y, S(kBack, 0.55 - 0.35 * d - 0.1 * y / 200.0));
    }
}

void Shoulders(Canvas& c, double width = 92) {
  c.Ellipse(100, 235, width, 70, kCloth, 1.0, 0.2);
}

// An open or shut eye with its white, iris and pupil.
void Eye(Canvas& c, double x, double y, double rx, double ry, bool shut, int irisRamp = kIris, double lid = 0.0) {
  if (shut) {
    c.Ellipse(x, y, rx + 1, ry + 1, kSkin, 0.8);
    c.Curve(x - rx, y, x, y + ry * 0.7, x + rx, y, 2, S(kSkin, 0.1));
    return;
  }
  c.FlatEllipse(x, y, rx + 1, ry + 1, S(kSkin, 0.15));
  c.Ellipse(x, y, rx, ry, kEyeWhite, 1.0, 0.5);
  c.Ellipse(x + rx * 0.1, y + ry * 0.05, ry * 0.75, ry * 0.75, irisRamp, 1.0, 0.3);
  c.FlatEllipse(x + rx * 0.1, y + ry * 0.05, ry * 0.35, ry * 0.35, S(kBack, 0.0));
  c.FlatEllipse(x - rx * 0.15, y - ry * 0.3, 1.5, 1.5, 255);
  if (lid > 0) {
    // A heavy lid over the upper part of the eye.
    c.Polygon({{x - rx - 2, y - ry - 2}, {x + rx + 2, y - ry - 2}, {x + rx + 2, y - ry + 2 * ry * lid}, {x - rx - 2, y - ry + 2 * ry * lid}}, kSkin, 0.45, 0.35);
    c.Line(x - rx, y - ry + 2 * ry * lid, x + rx, y - ry + 2 * ry * lid, 2, S(kSkin, 0.12));
  }
}

// A mouth at (x, y): a line when closed, else an opening `mouth` steps tall with teeth above.
void Mouth(Canvas& c, double x, double y, double w, int mouth, double scale = 1.0, double droop = 0.0, bool teeth = true) {
  if (mouth == 0) {
    c.Curve(x - w, y + droop, x, y - droop * 0.6 + 1.5, x + w, y + droop, 3, S(kLip, 0.2));
    return;
  }
  const double h = (2.5 + 3.2 * mouth) * scale;
  const double ww = w * (1.0 - 0.06 * mouth);
  c.FlatEllipse(x, y + h * 0.35, ww + 2, h / 2 + 2, S(kLip, 0.35));
  c.FlatEllipse(x, y + h * 0.35, ww, h / 2, S(kMouth, 0.2));
  c.FlatEllipse(x, y + h * 0.35 + h * 0.3, ww * 0.6, h * 0.22, S(kMouth, 0.55));
  if (teeth) c.Polygon({{x - ww * 0.8, y - h * 0.1}, {x + ww * 0.8, y - h * 0.1}, {x + ww * 0.7, y + h * 0.12}, {x - ww * 0.7, y + h * 0.12}}, kTeeth, 0.9, 0.7);
}

// Rank marks: the leader's circlet is drawn by each species; advisors wear 1 to 3 pips.
void Pips(Canvas& c, int head) {
  if (head < 1 || head > 3) return;
  for (int i = 0; i < head; ++i) c.Ellipse(62 + i * 11, 186, 4, 4, kMetal, 1.0);
}

void PaintChChT(Canvas& c, int head, int mouth, bool shut) {
  const double wide = 1.0 + 0.03 * (head % 3);
  Shoulders(c, 80);
  c.Ellipse(100, 170, 22, 20, kFeature, 0.8);  // segmented neck
  c.Ellipse(100, 158, 26, 10, kFeature, 0.9);
  // Antennae, curling out of the brow.
  const double spread = 8 + 3 * (head % 4);
  c.Curve(88, 50, 70 - spread, 10, 48 - spread, 22, 4, S(kFeature, 0.45));
  c.Curve(112, 50, 130 + spread, 10, 152 + spread, 22, 4, S(kFeature, 0.45));
  c.Ellipse(48 - spread, 22, 6, 6, kFeature, 1.0);
  c.Ellipse(152 + spread, 22, 6, 6, kFeature, 1.0);
  // A long, narrow chitin head, widest at the eyes.
  c.Polygon({{100, 38}, {138 * wide - 38 * (wide - 1), 70}, {128, 118}, {112, 150}, {88, 150}, {72, 118}, {62 - 38 * (wide - 1), 70}}, kSkin, 0.75, 0.35);
  c.Ellipse(100, 82, 40 * wide, 46, kSkin, 1.0, 0.1);
  // Plates: a ridge down the brow.
  c.Line(100, 42, 100, 96, 3, S(kSkin, 0.3));
  // Compound eyes, faceted; shut eyes get their lids of chitin.
  for (int side = -1; side <= 1; side += 2) {
    const double ex = 100 + side * 26 * wide, ey = 80;
    if (shut) {
      c.Ellipse(ex, ey, 17, 20, kFeature, 0.7);
      c.Line(ex - 14, ey, ex + 14, ey, 2, S(kFeature, 0.1));
      continue;
    }
    c.Ellipse(ex, ey, 17, 21, kIris, 1.0);
    for (int fy = -20; fy <= 20; fy += 5)
      for (int fx = -16; fx <= 16; fx += 5) {
        const double dx = fx + ((fy / 5) % 2 ? 2.5 : 0);
        if ((dx * dx) / (17.0 * 17.0) + (fy * fy) / (21.0 * 21.0) < 0.85) c.Put(static_cast<int>(ex + dx), static_cast<int>(ey + fy), S(kIris, 0.15));
      }
    c.FlatEllipse(ex - side * 4 - 5, ey - 9, 3, 4, 255);
  }
  // Mandibles on either side of the mouth; they part as it opens.
  const double open = mouth * 4.0;
  c.Polygon({{84, 118}, {78 - open * 0.7, 138}, {86 - open * 0.5, 154 + open * 0.3}, {94 - open * 0.2, 140}}, kFeature, 0.7, 0.3);
  c.Polygon({{116, 118}, {122 + open * 0.7, 138}, {114 + open * 0.5, 154 + open * 0.3}, {106 + open * 0.2, 140}}, kFeature, 0.7, 0.3);
  if (mouth > 0) {
    c.FlatEllipse(100, 134 + mouth, 6 + mouth * 2.2, 3 + mouth * 2.6, S(kMouth, 0.15));
    c.FlatEllipse(100, 136 + mouth * 1.5, 3 + mouth, 1.5 + mouth, S(kMouth, 0.45));
  } else {
    c.Line(94, 134, 106, 134, 2, S(kMouth, 0.1));
  }
  if (head == 0) {
    // The queen's crest: three gold spikes on the brow.
    for (int i = -1; i <= 1; ++i) c.Polygon({{100 + i * 14 - 5, 46 - (i == 0 ? 2 : 0)}, {100 + i * 14, 24 - (i == 0 ? 8 : 0)}, {100 + i * 14 + 5, 46 - (i == 0 ? 2 : 0)}}, kMetal, 1.0, 0.5);
  }
  Pips(c, head);
}

void PaintCyth(Canvas& c, int head, int mouth, bool shut) {
  Shoulders(c, 88);
  c.Ellipse(100, 165, 20, 30, kSkin, 0.8);
  // A great domed skull over a long, narrow face; veins stand out on the dome.
  const double dome = 56 + 2 * (head % 3);
  c.Ellipse(100, 68, dome, 50, kSkin, 1.0);
  c.Polygon({{62, 80}, {138, 80}, {122, 150}, {110, 162}, {90, 162}, {78, 150}}, kSkin, 0.7, 0.3);
  c.Ellipse(100, 112, 34, 46, kSkin, 0.95, 0.1);
  c.Curve(70, 40, 82, 28, 96, 36, 2, S(kFeature, 0.5));
  c.Curve(130, 34, 118, 48, 108, 30, 2, S(kFeature, 0.5));
  c.Curve(62, 62, 74, 48, 86, 56, 2, S(kFeature, 0.45));
  // Ridges across the brow.
  for (int i = 0; i < 3; ++i) c.Curve(74, 82 + i * 5, 100, 76 + i * 5, 126, 82 + i * 5, 2, S(kSkin, 0.3));
  // Drooping eyes under heavy lids.
  Eye(c, 84, 102, 10, 7, shut, kIris, 0.55);
  Eye(c, 116, 102, 10, 7, shut, kIris, 0.55);
  // Sagging pouches beneath them.
  c.Curve(76, 112, 84, 117, 93, 112, 2, S(kSkin, 0.3));
  c.Curve(107, 112, 116, 117, 124, 112, 2, S(kSkin, 0.3));
  c.Line(100, 104, 97, 126, 3, S(kSkin, 0.35));  // a thin nose
  // A downturned mouth.
  Mouth(c, 100, 140, 13, mouth, 0.9, 4.0, false);
  if (head == 0) c.Curve(60, 58, 100, 32, 140, 58, 5, S(kMetal, 0.8));
  Pips(c, head);
}

void PaintHuman(Canvas& c, int head, int mouth, bool shut) {
  Shoulders(c, 95);
  // Collar and uniform.
  c.Polygon({{70, 170}, {100, 200}, {130, 170}, {125, 200}, {75, 200}}, kCloth, 0.9, 0.6);
  c.Ellipse(100, 160, 20, 28, kSkin, 0.75);
  // Hair behind the head.
  c.Ellipse(100, 78, 50, 52, kHair, 0.8);
  // Ears, face.
  c.Ellipse(55, 100, 8, 13, kSkin, 0.8);
  c.Ellipse(145, 100, 8, 13, kSkin, 0.8);
  c.Ellipse(100, 100, 44, 56, kSkin, 1.0, 0.1);
  // Hair over the brow, in three cuts.
  if (head % 3 == 0) c.Polygon({{56, 80}, {62, 48}, {100, 32}, {138, 48}, {144, 80}, {130, 60}, {90, 58}}, kHair, 0.9, 0.4);
  else if (head % 3 == 1) c.Polygon({{56, 86}, {60, 44}, {100, 30}, {140, 44}, {144, 86}, {138, 64}, {62, 64}}, kHair, 0.9, 0.4);
  else c.Polygon({{58, 72}, {70, 44}, {100, 36}, {130, 44}, {142, 72}, {100, 56}}, kHair, 0.9, 0.4);
  // Brows, eyes, nose.
  c.Line(72, 83, 92, 81, 3, S(kHair, 0.2));
  c.Line(108, 81, 128, 83, 3, S(kHair, 0.2));
  Eye(c, 82, 95, 9, 5.5, shut);
  Eye(c, 118, 95, 9, 5.5, shut);
  c.Polygon({{100, 96}, {94, 122}, {106, 122}}, kSkin, 0.7, 0.4);
  c.Line(95, 123, 105, 123, 2, S(kSkin, 0.3));
  Mouth(c, 100, 136, 13, mouth, 1.0, -1.0);
  if (head == 4 || head == 7) c.Ellipse(100, 150, 26, 10, kHair, 0.5);  // a beard
  if (head == 0) {
    // The commander's gold collar badges.
    c.Ellipse(78, 186, 6, 6, kMetal, 1.0);
    c.Ellipse(122, 186, 6, 6, kMetal, 1.0);
  }
  Pips(c, head);
}

void PaintMaug(Canvas& c, int head, int mouth, bool shut) {
  Shoulders(c, 90);
  c.Ellipse(100, 160, 26, 24, kSkin, 0.75);
  // A wide, flat face under a vast brain dome.
  c.Ellipse(100, 120, 52, 36, kSkin, 1.0, 0.1);
  c.Ellipse(100, 62, 60 + 2 * (head % 3), 46, kFeature, 1.0);
  // The dome's folds.
  for (int i = 0; i < 4; ++i) c.Curve(58 + i * 24, 40, 66 + i * 24, 62, 58 + i * 24, 86, 2, S(kFeature, 0.4));
  c.Curve(48, 62, 100, 44, 152, 62, 2, S(kFeature, 0.4));
  // Round brass goggles; the eyes show through the lenses.
  for (int side = -1; side <= 1; side += 2) {
    const double ex = 100 + side * 24;
    c.Ellipse(ex, 112, 17, 17, kMetal, 1.0);
    c.FlatEllipse(ex, 112, 12.5, 12.5, S(kEyeWhite, 0.9));
    if (shut) {
      c.FlatEllipse(ex, 112, 12.5, 12.5, S(kSkin, 0.6));
      c.Line(ex - 10, 113, ex + 10, 113, 2, S(kSkin, 0.15));
    } else {
      c.Ellipse(ex, 113, 7, 7, kIris, 1.0, 0.4);
      c.FlatEllipse(ex - 4, 108, 2, 2, 255);
    }
  }
  c.Line(93, 112, 107, 112, 3, S(kMetal, 0.6));
  // Whisker-feelers beside a small mouth.
  c.Curve(80, 134, 60, 136, 44, 150, 2, S(kSkin, 0.25));
  c.Curve(120, 134, 140, 136, 156, 150, 2, S(kSkin, 0.25));
  Mouth(c, 100, 138, 11, mouth, 0.85, 0.0, false);
  if (head == 0) c.Ellipse(100, 24, 9, 9, kMetal, 1.0);  // the council jewel atop the dome
  Pips(c, head);
}

void PaintRelu(Canvas& c, int head, int mouth, bool shut) {
  Shoulders(c, 85);
  c.Ellipse(100, 165, 16, 30, kSkin, 0.75);
  // A glowing crest rising from a smooth, tall head.
  c.Polygon({{100, 6}, {116, 50}, {100, 44}, {84, 50}}, kFeature, 1.0, 0.6);
  c.Ellipse(100, 90, 42, 64, kSkin, 1.0, 0.1);
  // Three eyes: the two seeing eyes, wide and glowing, and the third in the brow.
  for (int side = -1; side <= 1; side += 2) {
    const double ex = 100 + side * 20;
    if (shut) {
      c.Curve(ex - 11, 96, ex, 101, ex + 11, 96, 2, S(kSkin, 0.15));
    } else {
      c.FlatEllipse(ex, 96, 13, 8, S(kSkin, 0.1));
      c.Ellipse(ex, 96, 12, 7, kGlow, 1.0, 0.5);
      c.FlatEllipse(ex, 96, 3, 6, S(kBack, 0.05));
    }
  }
  c.FlatEllipse(100, 62, 10, 13, S(kSkin, 0.15));
  if (shut) c.Line(92, 62, 108, 62, 2, S(kSkin, 0.1));
  else {
    c.Ellipse(100, 62, 9, 12, kGlow, 1.0, 0.6);
    c.FlatEllipse(100, 62, 3, 5, S(kIris, 0.2));
  }
  // Faint lines of light down the cheeks; no nose.
  c.Curve(72, 108, 70, 130, 80, 146, 2, S(kFeature, 0.7));
  c.Curve(128, 108, 130, 130, 120, 146, 2, S(kFeature, 0.7));
  Mouth(c, 100, 132, 10, mouth, 0.9, 0.0, false);
  if (head == 0) for (int i = -2; i <= 2; ++i) c.Ellipse(100 + i * 12, 34 + std::abs(i) * 4, 3.5, 3.5, kGlow, 1.0);
  Pips(c, head);
}

void PaintTarth(Canvas& c, int head, int mouth, bool shut) {
  Shoulders(c, 100);
  // Armoured shoulders.
  c.Ellipse(40, 190, 34, 22, kMetal, 0.9);
  c.Ellipse(160, 190, 34, 22, kMetal, 0.9);
  // A massive, square head on a thick neck.
  c.Ellipse(100, 160, 44, 30, kSkin, 0.75);
  c.Polygon({{46, 60}, {154, 60}, {160, 130}, {138, 168}, {62, 168}, {40, 130}}, kSkin, 0.8, 0.35);
  c.Ellipse(100, 100, 56, 52, kSkin, 1.0, 0.2);
  // Horns sweeping up from the temples.
  c.Polygon({{52, 60}, {20, 40}, {14, 6}, {34, 32}, {62, 46}}, kFeature, 0.9, 0.5);
  c.Polygon({{148, 60}, {180, 40}, {186, 6}, {166, 32}, {138, 46}}, kFeature, 0.9, 0.5);
  // An iron helmet band and a heavy brow over small, hard eyes.
  c.Polygon({{48, 44}, {152, 44}, {156, 66}, {44, 66}}, kMetal, 1.0, 0.45);
  for (int i = 0; i < 5; ++i) c.Ellipse(58 + i * 21, 55, 3, 3, kMetal, 1.0);
  c.Polygon({{56, 74}, {144, 74}, {140, 88}, {60, 88}}, kSkin, 0.55, 0.3);
  Eye(c, 78, 94, 7, 4.5, shut);
  Eye(c, 122, 94, 7, 4.5, shut);
  // A broad, flat nose.
  c.Ellipse(100, 114, 14, 9, kSkin, 0.75);
  c.FlatEllipse(94, 116, 3, 2, S(kSkin, 0.1));
  c.FlatEllipse(106, 116, 3, 2, S(kSkin, 0.1));
  // A wide jaw; tusks rise from it either side of the mouth.
  Mouth(c, 100, 136, 20, mouth, 1.15, 0.0, true);
  const double drop = mouth * 3.2;
  c.Polygon({{72, 140 + drop}, {66, 116 + drop}, {80, 138 + drop}}, kFeature, 1.0, 0.6);
  c.Polygon({{128, 140 + drop}, {134, 116 + drop}, {120, 138 + drop}}, kFeature, 1.0, 0.6);
  // Scars on the older warriors.
  if (head % 2 == 1) c.Line(124, 70, 138, 110, 2, S(kSkin, 0.25));
  if (head == 0) for (int i = -1; i <= 1; ++i) c.Polygon({{100 + i * 26 - 7, 44}, {100 + i * 26, 26}, {100 + i * 26 + 7, 44}}, kMetal, 1.0, 0.6);
  Pips(c, head);
}

void PaintUvaMosk(Canvas& c, int head, int mouth, bool shut) {
  Shoulders(c, 92);
  c.Ellipse(100, 168, 24, 22, kFeature, 0.6);
  // Leaf fronds fanning out behind a round, bulbous head.
  const int fronds = 5 + head % 3;
  for (int i = 0; i < fronds; ++i) {
    const double a = 3.14159 * (0.12 + 0.76 * i / (fronds - 1));
    const double tx = 100 - std::cos(a) * 96, ty = 96 - std::sin(a) * 90;
    const double px = -std::sin(a) * 12, py = std::cos(a) * 12;
    c.Polygon({{100 + px, 96 + py}, {(100 + tx) / 2 + px * 1.6, (96 + ty) / 2 + py * 1.6}, {tx, ty}, {(100 + tx) / 2 - px * 1.6, (96 + ty) / 2 - py * 1.6}, {100 - px, 96 - py}}, kFeature, 0.85, 0.5);
    c.Line(100, 96, tx, ty, 2, S(kFeature, 0.3));
  }
  c.Ellipse(100, 104, 52, 56, kSkin, 1.0);
  // Bumps like fruit skin, lighter and darker.
  static const int kBumps[8][2] = {{70, 70}, {128, 66}, {60, 118}, {140, 120}, {88, 56}, {116, 142}, {80, 146}, {136, 92}};
  for (const auto& b : kBumps) c.Ellipse(b[0], b[1], 6, 6, kSkin, 1.05);
  // Wide-set eyes with green irises.
  Eye(c, 76, 98, 11, 9, shut);
  Eye(c, 124, 98, 11, 9, shut);
  // Mossy whiskers and a slit mouth.
  c.Curve(74, 128, 62, 132, 56, 144, 3, S(kFeature, 0.45));
  c.Curve(126, 128, 138, 132, 144, 144, 3, S(kFeature, 0.45));
  Mouth(c, 100, 132, 18, mouth, 0.95, -1.5, false);
  if (head == 0) {
    // A wreath of sprouting buds.
    for (int i = -3; i <= 3; ++i) c.Ellipse(100 + i * 13, 52 + std::abs(i) * 3.5, 4.5, 4.5, kMetal, 1.0);
  }
  Pips(c, head);
}

void PaintNarrator(Canvas& c, int head, int mouth, bool shut) {
  // A deep hood over a shadowed face; only the eyes and mouth catch the light.
  c.Ellipse(100, 240, 100, 80, kCloth, 0.8, 0.1);
  c.Polygon({{30, 200}, {44, 70}, {100, 14 + head}, {156, 70}, {170, 200}}, kFeature, 0.9, 0.35);
  c.Ellipse(100, 110, 44, 58, kFeature, 0.25, 0.6);
  c.Ellipse(100, 112, 34, 48, kSkin, 0.45, 0.2);
  for (int side = -1; side <= 1; side += 2) {
    if (shut) {
      c.Line(100 + side * 15 - 7, 100, 100 + side * 15 + 7, 100, 2, S(kGlow, 0.3));
    } else {
      c.Ellipse(100 + side * 15, 100, 7, 4, kGlow, 1.0, 0.5);
      c.FlatEllipse(100 + side * 15, 100, 3, 2.5, 255);
    }
  }
  c.Curve(60, 40, 100, 30, 140, 40, 3, S(kMetal, 0.6));  // a thread of gold on the hood's rim
  Mouth(c, 100, 134, 10, mouth, 0.85, 0.0, false);
}

void PaintDealer(Canvas& c, int head, int mouth, bool shut) {
  Shoulders(c, 96);
  // A scarf wound high about the neck.
  c.Ellipse(100, 168, 46, 20, kCloth, 0.9);
  // A long, sharp face.
  c.Ellipse(56, 96, 7, 16, kSkin, 0.8);
  c.Ellipse(144, 96, 7, 16, kSkin, 0.8);
  c.Polygon({{58, 70}, {142, 70}, {136, 130}, {100, 164}, {64, 130}}, kSkin, 0.85, 0.4);
  c.Ellipse(100, 96, 42, 44, kSkin, 1.0, 0.15);
  // The wide-brimmed hat, pulled low.
  c.Ellipse(100, 62, 78, 13, kFeature, 0.9, 0.4);
  c.Polygon({{62, 62}, {70, 18}, {130, 18}, {138, 62}}, kFeature, 0.9, 0.45);
  c.Polygon({{64, 50}, {136, 50}, {137, 58}, {63, 58}}, kCloth, 0.8, 0.6);
  // One sly eye and a patch over the other.
  Eye(c, 82, 90, 9, 5, shut, kIris, 0.3);
  c.FlatEllipse(118, 90, 11, 8, S(kBack, 0.05));
  c.Line(60, 74, 140, 104, 2, S(kBack, 0.05));
  c.Polygon({{100, 92}, {92, 118}, {104, 118}}, kSkin, 0.7, 0.4);
  // A thin moustache over a grin with a gold tooth.
  c.Curve(82, 126, 100, 120, 118, 126, 3, S(kFeature, 0.2));
  Mouth(c, 100, 134, 16, mouth, 1.0, -2.5, true);
  if (mouth > 0) c.Polygon({{104, 134 - (2.5 + 3.2 * mouth) * 0.1}, {110, 134 - (2.5 + 3.2 * mouth) * 0.1}, {109, 134 + (2.5 + 3.2 * mouth) * 0.12}, {105, 134 + (2.5 + 3.2 * mouth) * 0.12}}, kMetal, 1.0, 0.8);
  else c.FlatEllipse(108, 136, 2.5, 1.5, S(kMetal, 0.9));
  Pips(c, head);
}

}  // namespace

int HeadSpeciesOf(char letter) {
  for (int i = 0; i < kHeadSpecies; ++i)
    if (kHeadLetters[i] == letter) return i;
  return -1;
}

HeadPicture PaintHead(int species, int head, int mouth, bool eyesShut) {
  species = std::clamp(species, 0, kHeadSpecies - 1);
  head = std::clamp(head, 0, kHeadsPerSpecies - 1);
  mouth = std::clamp(mouth, 0, kHeadMouthShapes - 1);
  HeadPicture p;
  p.palette = PaletteOf(LookOf(species, head));
  Canvas c;
  Backdrop(c);
  switch (species) {
    case 0: PaintChChT(c, head, mouth, eyesShut); break;
    case 1: PaintCyth(c, head, mouth, eyesShut); break;
    case 2: PaintHuman(c, head, mouth, eyesShut); break;
    case 3: PaintMaug(c, head, mouth, eyesShut); break;
    case 4: PaintRelu(c, head, mouth, eyesShut); break;
    case 5: PaintTarth(c, head, mouth, eyesShut); break;
    case 6: PaintUvaMosk(c, head, mouth, eyesShut); break;
    case 7: PaintNarrator(c, head, mouth, eyesShut); break;
    default: PaintDealer(c, head, mouth, eyesShut); break;
  }
  p.pixels = std::move(c.pixels());
  return p;
}

std::vector<uint8_t> HeadBitmapBytes(const HeadPicture& picture) {
  std::vector<uint8_t> out;
  out.reserve(kHeadBitmapBytes);
  // File header.
  PutU8(out, 'B');
  PutU8(out, 'M');
  PutU32(out, static_cast<uint32_t>(kHeadBitmapBytes));
  PutU32(out, 0);
  PutU32(out, 14 + 40 + 1024);
  // Information header.
  PutU32(out, 40);
  PutU32(out, kHeadSize);
  PutU32(out, kHeadSize);
  PutU16(out, 1);
  PutU16(out, 8);
  PutU32(out, 0);
  PutU32(out, kHeadSize * kHeadSize);
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, 256);
  PutU32(out, 0);
  for (uint32_t c : picture.palette) {
    PutU8(out, c & 0xFF);
    PutU8(out, (c >> 8) & 0xFF);
    PutU8(out, (c >> 16) & 0xFF);
    PutU8(out, 0);
  }
  for (int y = kHeadSize - 1; y >= 0; --y)
    out.insert(out.end(), picture.pixels.begin() + y * kHeadSize, picture.pixels.begin() + (y + 1) * kHeadSize);
  return out;
}

std::vector<uint8_t> HeadDifferenceBytes(const std::vector<uint8_t>& neutral, const std::vector<uint8_t>& frame) {
  const size_t n = std::min(neutral.size(), frame.size());
  size_t count = 0;
  for (size_t i = 0; i < n; ++i)
    if (neutral[i] != frame[i]) count = i + 1;
  std::vector<uint8_t> out;
  PutU32(out, static_cast<uint32_t>(count));
  for (size_t g = 0; g * 8 < count; ++g) {
    uint8_t mask = 0;
    std::vector<uint8_t> bytes;
    for (int b = 7; b >= 0; --b) {
      const size_t at = g * 8 + static_cast<size_t>(7 - b);
      if (at < count && neutral[at] != frame[at]) {
        mask = static_cast<uint8_t>(mask | (1u << b));
        bytes.push_back(frame[at]);
      }
    }
    out.push_back(mask);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

bool IsSteadyGamePaletteEntry(int index) {
  // The static colours and the low fixed entries (0..15), the fixed colours and the high static
  // colours (144..255); the planet ramps and the narrators' picture ramps between them change.
  return (index >= 0 && index < 16) || (index >= 144 && index < 256);
}

HeadPicture HeadInGamePalette(int species, const std::array<uint32_t, 256>& gamePalette) {
  const HeadPicture own = PaintHead(species, 0, 0, false);
  std::array<uint8_t, 256> nearest{};
  for (size_t c = 0; c < 256; ++c) {
    const int r = static_cast<int>(own.palette[c] >> 16 & 0xFF), g = static_cast<int>(own.palette[c] >> 8 & 0xFF),
              b = static_cast<int>(own.palette[c] & 0xFF);
    long best = -1;
    for (int e = 0; e < 256; ++e) {
      if (!IsSteadyGamePaletteEntry(e)) continue;
      const uint32_t q = gamePalette[static_cast<size_t>(e)];
      const long dr = r - static_cast<long>(q >> 16 & 0xFF), dg = g - static_cast<long>(q >> 8 & 0xFF),
                 db = b - static_cast<long>(q & 0xFF);
      // Green weighs most to the eye, blue least.
      const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (best < 0 || d < best) {
        best = d;
        nearest[c] = static_cast<uint8_t>(e);
      }
    }
  }
  HeadPicture p;
  p.palette = gamePalette;
  p.pixels.resize(own.pixels.size());
  for (size_t i = 0; i < own.pixels.size(); ++i) p.pixels[i] = nearest[own.pixels[i]];
  return p;
}
