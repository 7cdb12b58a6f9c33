/*
 * Turns a text recipe into library resources: each picture or planet record becomes one tile, and
 * an image gets one set that points at it. The compile function walks the text line by line,
 * keeping a palette and the first palette entry of each planet ground, which later records draw
 * with. Panels are filled pixel by pixel from a shape test. Planets are drawn from hashed noise,
 * so the same seed gives the same globe. Tiles are held back and reach the caller's contents once
 * the whole text has compiled.
 */
#include "tools/recipe_pictures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "tools/art_writers.h"
#include "tools/asset_command.h"

namespace {

// Splitting on whitespace also drops a carriage return at the line's end, so text with CRLF lines
// parses the same. A '#' cuts the line wherever it stands, even inside a word.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  const size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The whole word must be a decimal number in low..high: "12x", "+5" and an empty word fail. On
// failure *v keeps its old value. A high below low refuses every number, which the callers use
// when the palette is too small.
bool Number(const std::string& s, int64_t low, int64_t high, int64_t* v) {
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < low || n > high) return false;
  *v = n;
  return true;
}

// Which pixels of a w by h field a shape covers, the field's middle at (cx, cy).
bool Covers(const std::string& shape, int x, int y, int w, int h) {
  // Working in doubled coordinates keeps the middle exact in integers when a side is even: in a
  // width of 64, columns 31 and 32 get dx2 of -1 and 1.
  const int cx2 = w - 1, cy2 = h - 1;  // doubled centre
  const int dx2 = 2 * x - cx2, dy2 = 2 * y - cy2;
  const int r2 = std::min(w, h) / 2 - 8;  // radius in pixels of the shape
  const int ax = std::abs(dx2), ay = std::abs(dy2);
  // The radius in the same doubled units as dx2 and dy2: a 64 by 64 field has r2 = 32 - 8 = 24 and
  // rr = 48.
  const int rr = 2 * r2;
  if (shape == "disc") return dx2 * dx2 + dy2 * dy2 <= rr * rr;
  if (shape == "ring") {
    const int d = dx2 * dx2 + dy2 * dy2;
    // Eight doubled units make the ring four pixels thick.
    return d <= rr * rr && d >= (rr - 8) * (rr - 8);
  }
  if (shape == "diamond") return ax + ay <= rr;
  if (shape == "square") return ax <= rr * 3 / 4 && ay <= rr * 3 / 4;
  if (shape == "cross") return (ax <= 5 && ay <= rr) || (ay <= 5 && ax <= rr);
  if (shape == "plus") return (ax <= 9 && ay <= rr) || (ay <= 9 && ax <= rr);
  // Stripes three pixels high, every other one drawn. The test on ay comes first, so dy2 + rr is
  // not negative when it is divided.
  if (shape == "bars") return ay <= rr && ax <= rr && ((dy2 + rr) / 6) % 2 == 0;
  // The half width grows from 0 at the top row of the shape to rr at the bottom, as y runs
  // downwards.
  if (shape == "triangle") return dy2 <= rr && dy2 >= -rr && ax <= (dy2 + rr) / 2;
  // A stem and a dot: with rr = 48 the stem covers dy2 from -48 to 16 and the dot from 32 to 48.
  if (shape == "bang") return (ax <= 4 && dy2 >= -rr && dy2 <= rr / 3) || (ax <= 4 && dy2 >= rr * 2 / 3 && dy2 <= rr);
  return false;  // none
}

// Must hold the same names that Covers tests. A name listed here without a case there would pass
// the check and draw nothing, as "none" does on purpose.
const char* const kShapes[] = {"none", "disc", "ring", "diamond", "square", "cross", "plus", "bars", "triangle", "bang"};

// --- planets ------------------------------------------------------------------------------------

// The grounds of a planet, lowest first after water, as the band records name them.
enum Ground : int { kWater, kMarsh, kLand, kWood, kMeadow, kDry, kSteep, kPeak, kGroundCount };
// Indexed by Ground, so the order must follow the enum; band records are matched against these
// names.
const char* const kGroundNames[kGroundCount] = {"water", "marsh", "land", "wood", "meadow", "dry", "steep", "peak"};
// Where each ground begins among the land, lowest first, as a share of the land's heights.
constexpr double kGroundFrom[kGroundCount] = {0.0, 0.0, 0.08, 0.38, 0.62, 0.77, 0.88, 0.95};
// An ordered dither of the light, so the eight levels blend into a smooth globe.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Light level l of a ground colour: 3 is the colour itself, below it darkens towards 40 percent,
// above it whitens by 14 percent of the headroom a step.
uint8_t ShadeChannel(int base, int light) {
  // Integer steps of 20 percent: a base of 200 gives 80 at light 0 and 200 at light 3. Above that,
  // light 7 gives 200 + 55 * 4 * 14 / 100 = 230, so the result stays within a byte.
  if (light <= 3) return static_cast<uint8_t>(base * (40 + 20 * light) / 100);
  return static_cast<uint8_t>(base + (255 - base) * (light - 3) * 14 / 100);
}

// Scrambles the bits of h so that neighbouring inputs give unrelated results. Unsigned arithmetic
// wraps, which the multiplications rely on. Zero maps to zero.
uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

// A lattice value in [0, 1) for the point (x, y, z) of the field that seed draws.
double Lattice(uint32_t seed, int x, int y, int z) {
  // The coordinates are folded in one after another, so swapping x and y gives another value.
  // Negative coordinates wrap to unsigned, which is well defined.
  uint32_t h = Mix(seed ^ Mix(static_cast<uint32_t>(x) * 0x9E3779B1U));
  h = Mix(h ^ static_cast<uint32_t>(y) * 0x85EBCA77U);
  h = Mix(h ^ static_cast<uint32_t>(z) * 0xC2B2AE3DU);
  // Keeps the top 24 bits and divides by 2 to the 24th, so the result stays below 1.
  return (h >> 8) / 16777216.0;
}

// Eases t from 0 to 1 with zero slope at both ends, so noise cells join without visible creases;
// 0.25 becomes 0.15625.
double Smooth(double t) { return t * t * (3 - 2 * t); }

// Blends the eight lattice values around the point, along x, then y, then z. Floor rather than
// truncation keeps the fractions in range below zero: -0.3 lies in cell -1 at 0.7.
double ValueNoise(uint32_t seed, double x, double y, double z) {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
  const double tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
  double c[2][2];
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k) {
      const double a = Lattice(seed, ix, iy + j, iz + k), b = Lattice(seed, ix + 1, iy + j, iz + k);
      c[j][k] = a + (b - a) * tx;
    }
  const double near = c[0][0] + (c[1][0] - c[0][0]) * ty, far = c[0][1] + (c[1][1] - c[0][1]) * ty;
  return near + (far - near) * tz;
}

// Height of the globe's point (x, y, z) (a unit vector): four octaves of value noise.
double Height(uint32_t seed, double x, double y, double z) {
  // The weights 1, 0.5, 0.25 and 0.125 add up to 1.875, and dividing by that total brings the sum
  // back to the range of a single octave. Sampling in three dimensions leaves no seam where the
  // longitude wraps.
  double sum = 0, weight = 1, total = 0, f = 2.4;
  for (int octave = 0; octave < 4; ++octave) {
    sum += weight * ValueNoise(seed + static_cast<uint32_t>(octave) * 101U, x * f + 7.3, y * f + 3.1, z * f + 5.7);
    total += weight;
    weight *= 0.5;
    f *= 2.1;
  }
  return sum / total;
}

// The values of one planet record, already range checked by the parser; DrawPlanet relies on the
// radius being at least 2 and at most half the side.
struct PlanetRecipe {
  int side = 0;
  int radius = 0;
  uint32_t seed = 0;
  int sea = 0;  // percent
  int ice = 0;  // percent
  bool grid = false;
};

// The planet's pixels: palette indices, night sky around the globe.
std::vector<uint16_t> DrawPlanet(const PlanetRecipe& p, const int (&firstOf)[kGroundCount]) {
  // Works in two passes. The first finds the height, position and light of each globe pixel; the
  // second picks colours. They cannot be merged, because the water line and the ground limits are
  // ranks among all the heights. The caller must have set every firstOf entry.
  const int n = p.side;
  std::vector<uint16_t> px(static_cast<size_t>(n) * n, 0);
  const double c = (n - 1) / 2.0, r = p.radius;
  // The globe turns by the seed and leans a little towards the light.
  const double turn = (Mix(p.seed) % 6283) / 1000.0, lean = 0.35;
  const double ct = std::cos(turn), st = std::sin(turn), cl = std::cos(lean), sl = std::sin(lean);
  const double lx = -0.55, ly = -0.62, lz = 0.56;  // towards the light, normalised below
  const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  // One globe pixel kept between the passes; at is its index in px.
  struct Point {
    size_t at;
    double height, lat, lon, light;
  };
  std::vector<Point> points;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double nx = (x - c) / r, ny = (y - c) / r, d = nx * nx + ny * ny;
      const size_t at = static_cast<size_t>(y) * n + x;
      if (d > 1.0) {
        // About one sky pixel in 181 is a star, chosen by hashing its position with the seed, so a
        // recipe redraws the same sky.
        if (Mix(p.seed * 31U + static_cast<uint32_t>(at)) % 181 == 0) px[at] = 255;
        continue;
      }
      // The point on the front half of the unit sphere, with z towards the viewer.
      const double nz = std::sqrt(1.0 - d);
      // Into the globe's own frame: lean about the x axis, then turn about the pole.
      const double y1 = ny * cl - nz * sl, z1 = ny * sl + nz * cl;
      const double gx = nx * ct + z1 * st, gz = -nx * st + z1 * ct;
      // Uses the unturned normal, so the light stays at the upper left whichever way the globe is
      // turned.
      const double light = (nx * lx + ny * ly + nz * lz) / ll;
      // The latitude takes -y1 because rows run downwards. The clamp keeps a rounding error from
      // giving asin a value outside its domain.
      points.push_back(Point{at, Height(p.seed, gx, y1, gz), std::asin(std::clamp(-y1, -1.0, 1.0)),
                             std::atan2(gz, gx), light});
    }
  // The water line: the height below which the sea's share of the globe lies.
  std::vector<double> heights;
  for (const Point& q : points) heights.push_back(q.height);
  std::sort(heights.begin(), heights.end());
  // Counts the visible globe pixels: 1000 points with a sea of 70 give 700, so the land starts at
  // heights[700].
  const size_t seaCount = heights.size() * static_cast<size_t>(p.sea) / 100;
  // The height where each ground begins: the land's heights cut by the shares above.
  double from[kGroundCount];
  for (int g = 0; g < kGroundCount; ++g) {
    const size_t land = heights.size() - seaCount;
    // Continuing with 300 land points, wood begins at 700 + 0.38 * 300, which is heights[814].
    const size_t k = seaCount + std::min(land, static_cast<size_t>(kGroundFrom[g] * static_cast<double>(land)));
    // With a sea of 100 there is no land and k is past the end; 2.0 lies above every height, so
    // all points stay water.
    from[g] = k < heights.size() ? heights[k] : 2.0;
  }
  // The latitude where ice begins, in radians: an ice of 20 gives 0.8 of a quarter turn, or 72
  // degrees.
  const double iceLat = (1.0 - p.ice / 100.0) * (3.14159265358979 / 2);
  for (const Point& q : points) {
    int ground = kWater;
    if (p.sea == 0 || q.height >= from[kMarsh]) {
      // The limits in from never decrease, so the climb stops at the highest ground the point
      // reaches.
      ground = kMarsh;
      while (ground + 1 < kGroundCount && q.height >= from[ground + 1]) ++ground;
    }
    // Comes after the height test, so ice covers water as well as land.
    if (p.ice > 0 && std::abs(q.lat) >= iceLat) ground = kPeak;
    const int x = static_cast<int>(q.at % static_cast<size_t>(n)), y = static_cast<int>(q.at / static_cast<size_t>(n));
    const double dither = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
    // A light of 0.5 gives 3.6 before the dither, so ten of the sixteen cells draw level 4 and six
    // draw level 3. The side facing away goes negative and is clamped to 0.
    const int light = std::clamp(static_cast<int>(std::floor(q.light * 6.0 + 0.6 + dither)), 0, 7);
    int index = firstOf[ground] + light;
    if (p.grid) {
      // Lines every 30 degrees, lit as the ground under them is.
      const double step = 3.14159265358979 / 6, w = 0.02;
      // The remainder is the signed distance to the nearest multiple of the step, so a line is
      // centred on its angle.
      const double a = std::remainder(q.lat, step), b = std::remainder(q.lon, step);
      // Meridians crowd together towards the poles, so their width in longitude is divided by the
      // cosine: 0.028 becomes 0.056 at 60 degrees. The floor of 0.2 stops it growing without
      // limit.
      if (std::abs(a) < w || std::abs(b) < w * 1.4 / std::max(0.2, std::cos(q.lat))) index = firstOf[kPeak] + light;
    }
    px[q.at] = static_cast<uint16_t>(index);
  }
  return px;
}

}  // namespace

// Records take effect in the order they stand: colours and bands must come before the pictures
// that use them, while the image record may come anywhere. Every failure returns before contents
// is touched.
bool CompileRecipePictures(std::string_view text, LibraryContents* contents, std::string* error) {
  ImageSpec image;
  std::vector<PaletteColor> palette;
  std::vector<LibraryResource> tiles;
  int lineNo = 0;
  const auto fail = [&](const std::string& why) {
    error->assign("line ");
    error->append(std::to_string(lineNo));
    error->append(": ");
    error->append(why);
    return false;
  };
  // -1 marks a ground that has no band record yet; a planet record refuses to draw until none is
  // left.
  int firstOf[kGroundCount];
  std::fill(std::begin(firstOf), std::end(firstOf), -1);
  // One tile in the palette as it stands, shown as set `set` of the image.
  const auto AddPicture = [&](int64_t set, int64_t tile, const TileImage& img) {
    TileSpec spec;
    if (!palette.empty()) spec.palettes.push_back(palette);
    char name[16];
    // A set number is at most 16777215, so the name takes at most nine characters and fits both
    // this buffer and the library's name field.
    std::snprintf(name, sizeof name, "p%lld", static_cast<long long>(set));
    LibraryResource r{static_cast<uint32_t>(tile), name, {}};
    // Returns before anything is stored, so tiles and image.sets stay in step.
    if (!BuildTile(img, spec, &r.bytes)) return false;
    tiles.push_back(std::move(r));
    ImageSetSpec s;
    s.setType = static_cast<uint32_t>(set);
    ImageFrameListSpec list;
    list.parts = 1;
    list.frames = 1;
    list.frameList.push_back(ImageFrameSpec{0, 0, static_cast<uint32_t>(tile)});
    s.lists.push_back(list);
    image.sets.push_back(std::move(s));
    return true;
  };
  size_t at = 0;
  // The test includes text.size(), so a final newline yields one more empty line, which is
  // skipped. Setting at past the end stops the loop after a last line without a newline.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string> w = Words(text.substr(at, end - at));
    at = end + 1;
    // Counted before blank and comment lines are skipped, so messages give the true line of the
    // text.
    ++lineNo;
    if (w.empty()) continue;
    if (w[0] == "image") {
      if (w.size() != 2 || w[1].size() != 4) return fail("image takes a four-character id");
      image.id = FourCharCode(w[1]);
    } else if (w[0] == "colours") {
      int64_t n = 0;
      if (w.size() != 2 || !Number(w[1], 1, 256, &n)) return fail("colours takes a count from 1 to 256");
      // Starts a fresh palette, discarding colours set by earlier records.
      palette.assign(static_cast<size_t>(n), PaletteColor{});
    } else if (w[0] == "colour") {
      int64_t i = 0, r = 0, g = 0, b = 0;
      // Without a colours record the upper limit is -1, so every index is refused.
      if (w.size() != 5 || !Number(w[1], 0, static_cast<int64_t>(palette.size()) - 1, &i) ||
          !Number(w[2], 0, 255, &r) || !Number(w[3], 0, 255, &g) || !Number(w[4], 0, 255, &b)) {
        return fail("colour takes an index below the colour count and red, green, blue from 0 to 255");
      }
      palette[static_cast<size_t>(i)] = PaletteColor{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
    } else if (w[0] == "band") {
      int64_t first = 0, r = 0, g = 0, b = 0;
      int ground = -1;
      for (int k = 0; k < kGroundCount; ++k)
        if (w.size() > 1 && w[1] == kGroundNames[k]) ground = k;
      // The upper limit leaves room for all eight levels: 248 with 256 colours, and negative, so
      // always refused, with fewer than eight.
      if (w.size() != 6 || ground < 0 || !Number(w[2], 0, static_cast<int64_t>(palette.size()) - 8, &first) ||
          !Number(w[3], 0, 255, &r) || !Number(w[4], 0, 255, &g) || !Number(w[5], 0, 255, &b)) {
        return fail("band takes a ground (water, marsh, land, wood, meadow, dry, steep, peak), a first entry with "
                    "eight colours from it, and red, green, blue from 0 to 255");
      }
      firstOf[ground] = static_cast<int>(first);
      for (int light = 0; light < 8; ++light) {
        palette[static_cast<size_t>(first + light)] =
            PaletteColor{ShadeChannel(static_cast<int>(r), light), ShadeChannel(static_cast<int>(g), light),
                         ShadeChannel(static_cast<int>(b), light), 0};
      }
    } else if (w[0] == "planet") {
      int64_t set = 0, tile = 0, side = 0, radius = 0, seed = 0, sea = 0, ice = 0;
      // The side is parsed before the radius because its value sets the radius limit; a side of 65
      // allows 32.
      if ((w.size() != 8 && !(w.size() == 9 && w[8] == "grid")) || !Number(w[1], 0, 0xFFFFFF, &set) ||
          !Number(w[2], 1, 0xFFFFFF, &tile) || !Number(w[3], 8, 256, &side) || !Number(w[4], 2, side / 2, &radius) ||
          !Number(w[5], 0, 0xFFFFFFFF, &seed) || !Number(w[6], 0, 100, &sea) || !Number(w[7], 0, 100, &ice)) {
        return fail("planet takes SET TILE SIDE RADIUS SEED SEA ICE [grid], the radius at most half the side");
      }
      // The sky uses entry 0 and the stars entry 255.
      if (palette.size() < 256) return fail("a planet needs colours 256");
      for (int k = 0; k < kGroundCount; ++k)
        if (firstOf[k] < 0) return fail(std::string("no band for ").append(kGroundNames[k]));
      const PlanetRecipe recipe{static_cast<int>(side), static_cast<int>(radius), static_cast<uint32_t>(seed),
                                static_cast<int>(sea), static_cast<int>(ice), w.size() == 9};
      TileImage img;
      img.width = img.height = static_cast<int32_t>(side);
      img.pixels = DrawPlanet(recipe, firstOf);
      if (!AddPicture(set, tile, img)) return fail("the tile cannot be built");
    } else if (w[0] == "picture") {
      int64_t set = 0, tile = 0, width = 0, height = 0, back = 0, edge = 0, ink = 0;
      if (w.size() != 9 || !Number(w[1], 0, 0xFFFFFF, &set) || !Number(w[2], 1, 0xFFFFFF, &tile) ||
          !Number(w[3], 8, 256, &width) || !Number(w[4], 8, 256, &height) || !Number(w[5], 0, 255, &back) ||
          !Number(w[6], 0, 255, &edge) || !Number(w[8], 0, 255, &ink)) {
        return fail("picture takes SET TILE W H BACK EDGE SHAPE INK");
      }
      // Covers treats an unknown name like "none", so a misspelt shape has to be caught here.
      bool known = false;
      for (const char* s : kShapes) known = known || w[7] == s;
      if (!known) return fail(std::string("unknown shape ").append(w[7]));
      TileImage img;
      img.width = static_cast<int32_t>(width);
      img.height = static_cast<int32_t>(height);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // The border is tested first, so a shape never draws over it.
          const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
          const int64_t c = border ? edge : Covers(w[7], x, y, static_cast<int>(width), static_cast<int>(height)) ? ink : back;
          img.pixels.push_back(static_cast<uint16_t>(c));
        }
      }
      if (!AddPicture(set, tile, img)) return fail("the tile cannot be built");
    } else {
      return fail(std::string("unknown record ").append(w[0]));
    }
  }
  lineNo = 0;
  if (image.id == 0) return fail("no image id");
  if (image.sets.empty()) return fail("no pictures");
  LibraryResource imag{image.id, "pictures", {}};
  if (!BuildImage(image, 2, &imag.bytes)) return fail("the image cannot be built");
  AddLibraryResource(contents, FourCharCode("IMAG"), std::move(imag));
  for (LibraryResource& t : tiles) AddLibraryResource(contents, FourCharCode("TILE"), std::move(t));
  return true;
}

bool ReadRecipePictures(const std::string& path, LibraryContents* contents, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, &bytes, &why)) {
    *error = std::string(path).append(": ").append(why);
    return false;
  }
  const std::string text(bytes.begin(), bytes.end());
  // The path goes in front of the line and reason; the new message is built in full before it
  // replaces the old one it contains.
  if (!CompileRecipePictures(text, contents, error)) {
    *error = std::string(path).append(": ").append(*error);
    return false;
  }
  return true;
}
