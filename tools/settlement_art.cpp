/*
 * Turns a text recipe for settlement screen art into palette-indexed pictures and adds them to a
 * resource library's contents as tiles and one image resource. The reader fills a recipe with sets
 * and technology drawings, the painters turn each set into pictures by direction and frame, and
 * AddSettlementArt numbers the tiles and lists them in the image. The recipe is the state these
 * stages share: it is read first, then its separate drawings file if it names one, and only then
 * painted. Set order matters from end to end, because a picks set takes its pictures from a set
 * drawn before it.
 */
#include "tools/settlement_art.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "tools/art_writers.h"
#include "tools/drawn_text.h"
#include "tools/palette_writer.h"
#include "tools/sprite_art.h"

// File-local helpers sit in a named namespace: the tools compile in unity batches.
namespace settlement_art {

using sprite_art::Frame;
using sprite_art::Grey;
using sprite_art::RaceShade;
using sprite_art::kTransparent;

constexpr double kPi = 3.14159265358979323846;
// The colonists statement takes no size of its own, so its sets get this side for both width and
// height.
constexpr int kFigureSide = 20;

bool Fail(std::string* error, int line, const std::string& why) {
  *error = "line " + std::to_string(line) + ": " + why;
  return false;
}

// Reads one real number and leaves *v alone on failure. The stream must be at its end after the
// number, so "12" is taken and "12x" is refused, as is a value outside lo to hi.
bool Number(const std::string& s, double lo, double hi, double* v) {
  std::istringstream in(s);
  double d = 0;
  if (!(in >> d) || !in.eof() || d < lo || d > hi) return false;
  *v = d;
  return true;
}

// Tries the fixed names first, then greyN, then raceR.S and last a bare palette index. *c is
// written only when a form matches.
bool Colour(const std::string& s, uint8_t* c) {
  static const struct {
    const char* name;
    uint8_t index;
  } kNames[] = {{"white", sprite_art::kWhite},         {"black", sprite_art::kBlack},
                {"tan", sprite_art::kTan},             {"brown", sprite_art::kBrown},
                {"darkbrown", sprite_art::kDarkBrown}, {"lightblue", sprite_art::kLightBlue},
                {"blue", sprite_art::kBlue},           {"lightred", sprite_art::kLightRed},
                {"darkred", sprite_art::kDarkRed},     {"lightgreen", sprite_art::kLightGreen},
                {"green", sprite_art::kGreen},         {"gold", sprite_art::kGold},
                {"violet", sprite_art::kViolet},       {"cyan", sprite_art::kCyan}};
  for (const auto& n : kNames) {
    if (s == n.name) {
      *c = n.index;
      return true;
    }
  }
  int64_t a = 0, b = 0;
  if (s.rfind("grey", 0) == 0 && ParseDrawnNumber(s.substr(4), 0, 31, &a)) {
    *c = Grey(static_cast<int>(a));
    return true;
  }
  // For "race2.5" the dot is at 5, so the race is the one character from 4 and the shade is what
  // follows the dot. With the prefix matched the first dot cannot come before 4, so dot - 4 does
  // not wrap.
  const size_t dot = s.find('.');
  if (s.rfind("race", 0) == 0 && dot != std::string::npos && ParseDrawnNumber(s.substr(4, dot - 4), 0, 6, &a) &&
      ParseDrawnNumber(s.substr(dot + 1), 0, 7, &b)) {
    *c = RaceShade(static_cast<int>(a), static_cast<int>(b));
    return true;
  }
  // A bare number is accepted only from 144 to 245; colours outside that range have to be written
  // by name, as a grey or as a race shade.
  if (ParseDrawnNumber(s, 144, 245, &a)) {
    *c = static_cast<uint8_t>(a);
    return true;
  }
  return false;
}

// Reads one statement of a technology's drawing (w holds its words) into d.
bool ReadShape(const std::vector<std::string>& w, TechDrawing* d, std::string* why) {
  if (w[0] == "back") {
    if (w.size() != 3 || !Colour(w[1], &d->backTop) || !Colour(w[2], &d->backBottom)) {
      *why = "back takes two colours";
      return false;
    }
    return true;
  }
  // The count leaves out the shape's name and its closing colour, hence the + 2 in the word check
  // below. Inside reads s.v by fixed positions without checking its length, so a count changed
  // here must be changed there too.
  static const struct {
    const char* name;
    TechShape::Kind kind;
    size_t numbers;
  } kShapes[] = {{"rect", TechShape::kRect, 4}, {"disc", TechShape::kDisc, 3},    {"ring", TechShape::kRing, 4},
                 {"ellipse", TechShape::kEllipse, 4}, {"line", TechShape::kLine, 5}, {"arc", TechShape::kArc, 6},
                 {"orbit", TechShape::kOrbit, 6}};
  TechShape shape;
  if (w[0] == "poly") {
    // Eight words are the least: "poly", the colour and three x, y pairs. The even count keeps
    // each x with its y. Unlike the other shapes, poly has its colour second, because its list of
    // points has no fixed length.
    if (w.size() < 8 || (w.size() - 2) % 2 != 0 || !Colour(w[1], &shape.colour)) {
      *why = "poly takes a colour and three or more points";
      return false;
    }
    shape.kind = TechShape::kPoly;
    for (size_t k = 2; k < w.size(); ++k) {
      double v = 0;
      // Points may lie outside the 100 by 100 square, so an outline can run off the picture;
      // DrawShapes cuts it at the square's edge.
      if (!Number(w[k], -50, 150, &v)) {
        *why = "a point is a number from -50 to 150: " + w[k];
        return false;
      }
      shape.v.push_back(v);
    }
    d->shapes.push_back(shape);
    return true;
  }
  for (const auto& s : kShapes) {
    if (w[0] != s.name) continue;
    if (w.size() != s.numbers + 2 || !Colour(w.back(), &shape.colour)) {
      *why = std::string(s.name) + " takes " + std::to_string(s.numbers) + " numbers and a colour";
      return false;
    }
    shape.kind = s.kind;
    for (size_t k = 1; k <= s.numbers; ++k) {
      double v = 0;
      if (!Number(w[k], -400, 400, &v)) {
        *why = "not a number: " + w[k];
        return false;
      }
      shape.v.push_back(v);
    }
    d->shapes.push_back(shape);
    return true;
  }
  *why = "unknown shape \"" + w[0] + "\"";
  return false;
}

// How many sets a statement gives, from its set on.
uint32_t SetCount(const SettlementArtSet& s) {
  // The sets of one statement are numbered on from s.set. For picks the count is the length of the
  // list, so the list must be complete before this is asked.
  switch (s.kind) {
    case SettlementArtSet::kTechPictures: return kTechnologies;
    case SettlementArtSet::kTaskFaces: return kSettlementRaces;
    case SettlementArtSet::kPicks: return static_cast<uint32_t>(s.picks.size());
    default: return 1;
  }
}

// The directions and frames of set `set` as the sets before `before` give it; false when none of
// them gives it (or a picks statement does: picks are taken from drawn sets only).
bool SetShape(const SettlementArtRecipe& recipe, size_t before, uint32_t set, int* directions, int* frames) {
  for (size_t i = 0; i < before; ++i) {
    const SettlementArtSet& s = recipe.sets[i];
    // The first test keeps the unsigned subtraction from wrapping. With s.set 500 and a count of
    // 3, sets 500 to 502 match and 503 does not.
    if (set < s.set || set - s.set >= SetCount(s)) continue;
    *frames = 1;
    // These shapes must agree with what DrawSettlementArt builds for each kind, since its picks
    // index the drawn pictures on the strength of this answer.
    switch (s.kind) {
      case SettlementArtSet::kBuildings:
        *directions = 1;
        *frames = sprite_art::kBuildingPictures;
        return true;
      case SettlementArtSet::kColonists: *directions = kSettlementRaces; return true;
      case SettlementArtSet::kTechIcons: *directions = kTechnologies; return true;
      // These kinds have one direction per art state, so the answer is right only once the states
      // statement has been read.
      case SettlementArtSet::kTechPictures:
      case SettlementArtSet::kTreeItem:
      case SettlementArtSet::kTaskFaces: *directions = recipe.states; return true;
      case SettlementArtSet::kPicks: return false;
    }
  }
  return false;
}

// Reads "N" or "A-B" (each 0 to 255) onto picks.
bool ReadPicks(const std::string& word, std::vector<int>* picks) {
  int64_t a = 0, b = 0;
  // A dash makes an inclusive range: "3-6" adds 3, 4, 5 and 6, "4-4" adds one number and "6-3" is
  // refused. Numbers are added to what picks already holds, in the order written and with repeats
  // kept.
  const size_t dash = word.find('-');
  if (dash == std::string::npos) {
    if (!ParseDrawnNumber(word, 0, 255, &a)) return false;
    picks->push_back(static_cast<int>(a));
    return true;
  }
  if (!ParseDrawnNumber(word.substr(0, dash), 0, 255, &a) || !ParseDrawnNumber(word.substr(dash + 1), 0, 255, &b) ||
      b < a) {
    return false;
  }
  for (int64_t n = a; n <= b; ++n) picks->push_back(static_cast<int>(n));
  return true;
}

// Reads the recipe's statements; with drawingsOnly only the drawings (the rest is another image's).
bool ReadStatements(const std::string& text, SettlementArtRecipe* recipe, bool drawingsOnly, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // The drawing being read, or null between drawings. While it is set, lines go to ReadShape and
  // no other statement is recognised.
  TechDrawing* open = nullptr;
  std::set<uint32_t> sets;
  // Claims count set numbers from first on and returns false at the first one already claimed, so
  // overlapping ranges are caught as well as equal first numbers.
  auto addSets = [&](uint32_t first, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k)
      if (!sets.insert(first + k).second) return false;
    return true;
  };
  for (const SettlementArtSet& s : recipe->sets) addSets(s.set, SetCount(s));
  while (std::getline(in, line)) {
    // Blank and # lines count too, so the numbers in messages match the file's own lines.
    ++lineNo;
    const std::vector<std::string> w = DrawnWords(line);
    if (w.empty() || w[0][0] == '#') continue;
    std::string why;
    int64_t a = 0, b = 0, c = 0;
    if (open != nullptr) {
      if (w[0] == "end" && w.size() == 1) {
        open = nullptr;
      } else if (!ReadShape(w, open, &why)) {
        return Fail(error, lineNo, why);
      }
      continue;
    }
    // Technologies count from 1 in the text and from 0 in recipe->drawings. Words after the number
    // are accepted and ignored.
    if (w[0] == "tech" && w.size() >= 2 && ParseDrawnNumber(w[1], 1, kTechnologies, &a)) {
      open = &recipe->drawings[a - 1];
      // The mark lives in the recipe and not in this call, so a technology drawn in the recipe and
      // again in its drawings file is also refused.
      if (open->given) return Fail(error, lineNo, "technology " + w[1] + " is drawn twice");
      open->given = true;
      continue;
    }
    if (drawingsOnly) continue;  // another image's recipe: only its drawings are taken
    SettlementArtSet set;
    uint32_t count = 1;
    // Tile numbers count up from this one, and the upper limit leaves 4096 numbers above it. Zero
    // is refused here because later code uses it for "none": firstTile 0 means the statement is
    // absent, and tile word 0 means no tile has been found to reuse.
    if (w[0] == "tiles" && w.size() == 2 && ParseDrawnNumber(w[1], 1, kDrawnMax24 - 4096, &a)) {
      recipe->firstTile = static_cast<uint32_t>(a);
      continue;
    } else if (w[0] == "states" && w.size() == 2 && ParseDrawnNumber(w[1], 1, 6, &a)) {
      recipe->states = static_cast<int>(a);
      continue;
    } else if (w[0] == "drawings" && w.size() == 2) {
      // Only the name is kept here; AddSettlementArt resolves it against the recipe's own folder
      // and reads the file afterwards.
      recipe->drawingsFile = w[1];
      continue;
    } else if (w[0] == "buildings" && w.size() == 4 && ParseDrawnNumber(w[1], 0, kDrawnMax24, &a) &&
               ParseDrawnNumber(w[2], 16, 256, &b) && ParseDrawnNumber(w[3], 16, 256, &c)) {
      set = {SettlementArtSet::kBuildings, static_cast<uint32_t>(a), static_cast<int>(b), static_cast<int>(c), "", false};
    } else if (w[0] == "colonists" && w.size() == 3 && ParseDrawnNumber(w[1], 0, kDrawnMax24, &a) &&
               (w[2] == "worker" || w[2] == "open" || w[2] == "off" || w[2] == "marked")) {
      set = {SettlementArtSet::kColonists, static_cast<uint32_t>(a), kFigureSide, kFigureSide, w[2], false};
    } else if (w[0] == "tech-icons" && w.size() == 3 && ParseDrawnNumber(w[1], 0, kDrawnMax24, &a) &&
               ParseDrawnNumber(w[2], 16, 128, &b)) {
      // Icons are square, so the one size given serves as both width and height.
      set = {SettlementArtSet::kTechIcons, static_cast<uint32_t>(a), static_cast<int>(b), static_cast<int>(b), "", false};
    } else if (w[0] == "tech-pictures" && w.size() == 4 && ParseDrawnNumber(w[1], 0, kDrawnMax24 - kTechnologies, &a) &&
               ParseDrawnNumber(w[2], 32, 320, &b) && ParseDrawnNumber(w[3], 32, 240, &c)) {
      set = {SettlementArtSet::kTechPictures, static_cast<uint32_t>(a), static_cast<int>(b), static_cast<int>(c), "", false};
      count = kTechnologies;
    } else if (w[0] == "tree-item" && w.size() == 6 && ParseDrawnNumber(w[1], 0, kDrawnMax24, &a) &&
               (w[2] == "left" || w[2] == "right") &&
               (w[3] == "queued" || w[3] == "known" || w[3] == "available" || w[3] == "unavailable") &&
               ParseDrawnNumber(w[4], 120, 320, &b) && ParseDrawnNumber(w[5], 50, 80, &c)) {
      set = {SettlementArtSet::kTreeItem, static_cast<uint32_t>(a), static_cast<int>(b), static_cast<int>(c), w[3],
             w[2] == "right"};
    } else if (w[0] == "task-faces" && w.size() == 5 && ParseDrawnNumber(w[1], 0, kDrawnMax24 - kSettlementRaces, &a) &&
               (w[2] == "building" || w[2] == "queue") && ParseDrawnNumber(w[3], 24, 96, &b) &&
               ParseDrawnNumber(w[4], 24, 96, &c)) {
      set = {SettlementArtSet::kTaskFaces, static_cast<uint32_t>(a), static_cast<int>(b), static_cast<int>(c), w[2], false};
      count = kSettlementRaces;
    } else if (w[0] == "picks" && w.size() >= 5 && ParseDrawnNumber(w[1], 0, kDrawnMax24 - 256, &a) &&
               ParseDrawnNumber(w[2], 0, kDrawnMax24, &b) && (w[3] == "direction" || w[3] == "frame")) {
      set = {SettlementArtSet::kPicks, static_cast<uint32_t>(a), 0, 0, "", false};
      set.from = static_cast<uint32_t>(b);
      set.byFrame = w[3] == "frame";
      set.line = lineNo;
      for (size_t k = 4; k < w.size(); ++k)
        if (!ReadPicks(w[k], &set.picks)) return Fail(error, lineNo, "cannot read the pick \"" + w[k] + "\"");
      // The first set number was limited to kDrawnMax24 - 256, so this cap keeps the last picked
      // set in range too.
      if (set.picks.size() > 256) return Fail(error, lineNo, "more than 256 picks");
      count = static_cast<uint32_t>(set.picks.size());
    } else {
      return Fail(error, lineNo, "cannot read \"" + line + "\"");
    }
    // The statements that reach this point all carry their first set number in w[1], which the
    // message relies on; tiles, states and drawings have already moved on to the next line.
    if (!addSets(set.set, count)) return Fail(error, lineNo, "set " + w[1] + " is given twice");
    recipe->sets.push_back(set);
  }
  if (open != nullptr) return Fail(error, lineNo, "a tech drawing without its end");
  if (drawingsOnly) return true;
  // Picks are checked once every statement is read: "states" may come after them.
  for (size_t i = 0; i < recipe->sets.size(); ++i) {
    const SettlementArtSet& s = recipe->sets[i];
    if (s.kind != SettlementArtSet::kPicks) continue;
    int directions = 0, frames = 0;
    // Passing i limits the search to sets given earlier, so picks cannot name a later set or
    // themselves.
    if (!SetShape(*recipe, i, s.from, &directions, &frames))
      return Fail(error, s.line, "set " + std::to_string(s.from) + " is not drawn before the picks");
    // The limit is one past the last number. With "states 6" a tree item has directions 0 to 5, so
    // a pick of direction 6 is refused, and so is frame 1, because it has a single frame.
    const int limit = s.byFrame ? frames : directions;
    for (int n : s.picks)
      if (n >= limit)
        return Fail(error, s.line, "set " + std::to_string(s.from) + " has no " + (s.byFrame ? "frame " : "direction ") +
                                       std::to_string(n));
  }
  return true;
}

// --- drawing ---------------------------------------------------------------------------------------

// Whether the point (x, y) of the 100 by 100 square lies in the shape.
bool Inside(const TechShape& s, double x, double y) {
  const std::vector<double>& v = s.v;
  switch (s.kind) {
    // The right and bottom edges are left out, so two rectangles that share an edge do not both
    // claim the points on it.
    case TechShape::kRect: return x >= v[0] && x < v[0] + v[2] && y >= v[1] && y < v[1] + v[3];
    case TechShape::kDisc: return std::hypot(x - v[0], y - v[1]) <= v[2];
    case TechShape::kRing: {
      const double d = std::hypot(x - v[0], y - v[1]);
      // v[2] is the radius of the ring's middle line and v[3] its thickness: a radius of 20 with
      // thickness 4 covers distances 18 to 22.
      return d <= v[2] + v[3] / 2 && d >= v[2] - v[3] / 2;
    }
    case TechShape::kEllipse: {
      // Radii below 0.5 are raised to it, which keeps a zero or negative radius from reaching the
      // division.
      const double dx = (x - v[0]) / std::max(0.5, v[2]), dy = (y - v[1]) / std::max(0.5, v[3]);
      return dx * dx + dy * dy <= 1;
    }
    case TechShape::kLine: {
      const double ax = v[0], ay = v[1], bx = v[2], by = v[3];
      const double lx = bx - ax, ly = by - ay, len2 = lx * lx + ly * ly;
      // t is the place on the segment nearest the point, held between its two ends, so the line
      // gets round ends. A segment of no length has t 0 and becomes a disc as wide as the line.
      const double t = len2 > 0 ? std::clamp(((x - ax) * lx + (y - ay) * ly) / len2, 0.0, 1.0) : 0;
      return std::hypot(x - (ax + t * lx), y - (ay + t * ly)) <= v[4] / 2;
    }
    case TechShape::kArc: {
      const double d = std::hypot(x - v[0], y - v[1]);
      if (d > v[2] + v[3] / 2 || d < v[2] - v[3] / 2) return false;
      // y grows downwards, so it is subtracted the other way round: 0 degrees points right, 90
      // points up and angles run anticlockwise.
      double a = std::atan2(v[1] - y, x - v[0]) * 180 / kPi;
      // The end and the point's angle are raised by full turns until neither is below the start,
      // so an arc may pass through 0. From 300 to 60 the end becomes 420: a point at 30 becomes
      // 390 and is in, one at 200 becomes 560 and is out.
      double a0 = v[4], a1 = v[5];
      while (a1 < a0) a1 += 360;
      while (a < a0) a += 360;
      return a <= a1;
    }
    case TechShape::kOrbit: {
      const double a = v[5] * kPi / 180, c = std::cos(a), sn = std::sin(a);
      const double dx = x - v[0], dy = y - v[1];
      // Turns the point into the tilted ellipse's own axes. A positive tilt in v[5] raises the
      // right-hand end, the same sense as the arc's angles.
      const double u = dx * c - dy * sn, w = dx * sn + dy * c;
      const double rx = std::max(0.5, v[2]), ry = std::max(0.5, v[3]);
      // k is 1 on the ellipse itself, below 1 inside it and above 1 outside.
      const double k = std::sqrt(u * u / (rx * rx) + w * w / (ry * ry));
      // The smaller radius turns k back into a rough distance, so the band is v[4] thick across
      // the short axis and thicker along the long one. With radii 40 and 10 and thickness 4, k may
      // differ from 1 by 0.2: 8 to 12 on the short axis, 32 to 48 on the long.
      return std::abs(k - 1) * std::min(rx, ry) <= v[4] / 2;
    }
    case TechShape::kPoly: {
      bool in = false;
      const size_t n = v.size() / 2;
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
        // Counts the edges crossed on the way right from the point; an odd number means inside, so
        // where an outline overlaps itself a hole can appear. The first test passes only for edges
        // whose ends differ in y, so the division is never by zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
      }
      return in;
    }
  }
  return false;
}

// The shapes drawn into the square of `side` pixels whose top left is (x0, y0).
void DrawShapes(const TechDrawing& d, Frame* f, int x0, int y0, int side) {
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Each pixel is tested at its centre. With side 50 the first pixel stands for 1 and the last
      // for 99 of the 100 units.
      const double ux = (x + 0.5) * 100.0 / side, uy = (y + 0.5) * 100.0 / side;
      uint8_t c = kTransparent;
      // The last shape that covers the point wins, so later statements paint over earlier ones.
      // Where no shape covers it, the frame keeps its background.
      for (const TechShape& s : d.shapes)
        if (Inside(s, ux, uy)) c = s.colour;
      if (c != kTransparent) f->Put(x0 + x, y0 + y, c);
    }
  }
}

// Two colours mixed by an ordered dither: t 0 all a, 1 all b.
uint8_t Dither(uint8_t a, uint8_t b, double t, int x, int y) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The thresholds run from 0.5 to 15.5. With t 0.5 the left side is 8, which beats the entries 0
  // to 7, so half the pixels of each 4 by 4 block take b. The pattern follows x and y, so the
  // result is the same on every run.
  return t * 16 > kBayer[y & 3][x & 3] + 0.5 ? b : a;
}

// A raised bevel around the rectangle: light top and left, dark bottom and right, black outside.
void Bevel(Frame* f, int x, int y, int w, int h, uint8_t light, uint8_t dark) {
  f->FillRect(x, y, w, 1, sprite_art::kBlack);
  f->FillRect(x, y + h - 1, w, 1, sprite_art::kBlack);
  f->FillRect(x, y, 1, h, sprite_art::kBlack);
  f->FillRect(x + w - 1, y, 1, h, sprite_art::kBlack);
  f->FillRect(x + 1, y + 1, w - 2, 1, light);
  f->FillRect(x + 1, y + 1, 1, h - 2, light);
  // Drawn after the light lines, so the two corners where light and dark meet come out dark.
  f->FillRect(x + 1, y + h - 2, w - 2, 1, dark);
  f->FillRect(x + w - 2, y + 1, 1, h - 2, dark);
}

// Pixels stay palette indexes with kTransparent among them; that value is replaced only when
// AddSettlementArt makes the tiles.
ArtPicture FromFrame(const Frame& f) { return ArtPicture{f.w, f.h, f.px}; }

// A 20 by 20 colonist figure as the settlement view draws its colonists, standing.
ArtPicture Colonist(int race, const std::string& variant) {
  sprite_art::RowSpec spec;
  spec.race = race;
  spec.frames = 14;
  spec.anchorX = 4;
  spec.anchorY = 14;
  spec.params = {{"w", "9"}, {"h", "15"}};
  Frame fig;
  std::string why;
  sprite_art::MovingPainters().at("colonist")(spec, 0, &fig, &why);
  Frame out;
  out.Reset(kFigureSide, kFigureSide, 0, 0);
  // Centres the figure across and leaves two rows free under it: one 9 wide and 15 high starts at
  // 5, 3 and ends on row 17.
  const int ox = (kFigureSide - fig.w) / 2, oy = kFigureSide - 2 - fig.h;
  // Takes coordinates of the output picture. Callers ask for places beyond the figure, so this
  // relies on Frame::At giving kTransparent there.
  auto figAt = [&](int x, int y) { return fig.At(x - ox, y - oy); };
  // True for a transparent pixel that touches the figure on a side or a corner, so the outline
  // lies around the figure and covers none of it.
  auto edge = [&](int x, int y) {
    if (figAt(x, y) != kTransparent) return false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (figAt(x + dx, y + dy) != kTransparent) return true;
    return false;
  };
  if (variant == "marked") {
    // A gold glow two pixels wide around the figure and a light disc under its feet.
    out.Ellipse(kFigureSide / 2, kFigureSide - 3, 7, 2, sprite_art::kWhite);
    // Of the 5 by 5 neighbourhood the limit of 3 drops only the four corners, which rounds the
    // glow. It also gilds the pixels under the figure, so this pass has to come before the one
    // that draws the figure itself.
    for (int y = 0; y < kFigureSide; ++y)
      for (int x = 0; x < kFigureSide; ++x)
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx)
            if (std::abs(dx) + std::abs(dy) <= 3 && figAt(x + dx, y + dy) != kTransparent) out.Put(x, y, sprite_art::kGold);
  }
  for (int y = 0; y < kFigureSide; ++y) {
    for (int x = 0; x < kFigureSide; ++x) {
      const uint8_t c = figAt(x, y);
      // Only outline pixels are set for this variant, so the inside of the figure stays
      // see-through.
      if (variant == "open") {
        // An empty place: the figure's outline in the race's light shade, dotted.
        if (edge(x, y) && (x + y) % 2 == 0) out.Put(x, y, RaceShade(race, 6));
        continue;
      }
      if (c != kTransparent) {
        uint8_t v = c;
        if (variant == "off" && c != RaceShade(race, 3)) {
          // Switched off: the figure in dark greys (its hair keeps the race's shade).
          v = c == sprite_art::kTan ? Grey(13) : (c == RaceShade(race, 5) ? Grey(9) : Grey(5));
        }
        out.Put(x, y, v);
      } else if (edge(x, y) && variant != "marked") {
        out.Put(x, y, variant == "off" ? Grey(2) : sprite_art::kBlack);
      }
    }
  }
  return FromFrame(out);
}

ArtPicture BuildingPicture(int frame, int w, int h) {
  Frame f;
  f.Reset(w, h, 0, 0);
  sprite_art::PaintBuildingPicture(&f, frame);
  return FromFrame(f);
}

// The colours of a research tree item by its state: light, mid, dark.
struct ItemTone {
  uint8_t light, mid, dark;
};
// The reader admits four state words, so the last return is the one for "unavailable".
ItemTone ItemToneOf(const std::string& state) {
  if (state == "queued") return {sprite_art::kWhite, sprite_art::kGold, sprite_art::kBrown};
  if (state == "known") return {sprite_art::kLightGreen, sprite_art::kGreen, sprite_art::kDarkBrown};
  if (state == "available") return {sprite_art::kCyan, sprite_art::kLightBlue, sprite_art::kBlue};
  return {Grey(14), Grey(8), Grey(3)};  // not available
}

// A research tree item's shape: a full-height square well for the technology's icon at one end
// and a narrower band for the name running to the other end. Items on the tree lie closer
// together than their full height, so everything outside the shape stays transparent and a
// neighbour's name shows through.
constexpr int kTreeBandTop = 13;
constexpr int kTreeBandBottom = 41;  // the band's last row
bool InTreeItem(const SettlementArtSet& s, int x, int y) {
  // Answers false outside the picture as well, so onEdge can ask about neighbours beyond the
  // border and the picture's own border counts as an edge.
  if (x < 0 || y < 0 || x >= s.w || y >= s.h) return false;
  // The reader's limits, width from 120 and height up to 80, make this the height, so the well is
  // as wide as the item is high.
  const int square = std::min(s.h, s.w);
  const bool inWell = s.right ? x >= s.w - square : x < square;
  return inWell || (y >= kTreeBandTop && y <= kTreeBandBottom);
}

// A research tree item's background in the state's colours: the icon's sunken well in the square
// and the state's sign at the band's far end, below the queue number.
ArtPicture TreeItem(const SettlementArtSet& s) {
  Frame f;
  f.Reset(s.w, s.h, 0, 0);
  const ItemTone t = ItemToneOf(s.variant);
  auto inside = [&](int x, int y) { return InTreeItem(s, x, y); };
  auto onEdge = [&](int x, int y) {
    return inside(x, y) && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
  };
  // The plate, lighter at the top; a black rim round the shape and a raised bevel inside it.
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      if (!inside(x, y)) continue;
      // The blend starts at 0.35 and reaches 1 halfway down, since 0.35 + 1.3 * 0.5 = 1; the lower
      // half is plain mid colour.
      uint8_t c = Dither(t.light, t.mid, std::min(1.0, 0.35 + 1.3 * y / s.h), x, y);
      // The order of the tests decides the corners: the rim comes first, and a pixel next to both
      // a light and a dark side is light.
      if (onEdge(x, y))
        c = sprite_art::kBlack;
      else if (onEdge(x, y - 1) || onEdge(x - 1, y))
        c = t.light;
      else if (onEdge(x, y + 1) || onEdge(x + 1, y))
        c = t.dark;
      f.Put(x, y, c);
    }
  // The well: the icon (46 by 46) goes at left + 4 (at the right end: left + w - 51), top + 4.
  const int well = s.right ? s.w - 54 : 0;
  // The 48 pixels include a one-pixel rim on each side, which leaves 46 for the icon. Dark above
  // and left with light below and right is the reverse of the plate's bevel, so the well looks
  // sunken.
  f.FillRect(well + 3, 3, 48, 48, Grey(2));
  f.FillRect(well + 3, 3, 48, 1, sprite_art::kBlack);
  f.FillRect(well + 3, 3, 1, 48, sprite_art::kBlack);
  f.FillRect(well + 3, 50, 48, 1, t.light);
  f.FillRect(well + 50, 3, 1, 48, t.light);
  // The sign, 7 by 7, at the band's far end under the queue number, whose digits reach down to
  // top + 30.
  const int gx = s.right ? 9 : s.w - 17, gy = kTreeBandBottom - 8;
  // With the band's last row at 41 the sign covers rows 33 to 39, just clear of the bevel on row
  // 40 and the rim on row 41.
  if (s.variant == "known") {  // a tick
    // The tick is drawn twice, one row apart, to make its strokes two pixels thick.
    for (int k = 0; k < 2; ++k) {
      f.Line(gx, gy + 2 + k, gx + 2, gy + 4 + k, sprite_art::kWhite);
      f.Line(gx + 2, gy + 4 + k, gx + 6, gy + k, sprite_art::kWhite);
    }
  } else if (s.variant == "queued") {  // a clock
    f.Disc(gx + 3, gy + 3, 3, sprite_art::kWhite);
    f.Ring(gx + 3, gy + 3, 3, sprite_art::kBrown);
    f.Line(gx + 3, gy + 3, gx + 3, gy + 1, sprite_art::kBlack);
    f.Line(gx + 3, gy + 3, gx + 5, gy + 3, sprite_art::kBlack);
  } else if (s.variant == "available") {  // a plus
    f.FillRect(gx + 2, gy, 3, 7, sprite_art::kWhite);
    f.FillRect(gx, gy + 2, 7, 3, sprite_art::kWhite);
  } else {  // a padlock
    f.Ring(gx + 3, gy + 2, 2, Grey(20));
    f.FillRect(gx, gy + 3, 7, 4, Grey(20));
    f.FillRect(gx + 3, gy + 4, 1, 2, sprite_art::kBlack);
  }
  return FromFrame(f);
}

// A colony assistant task button face in art state `state` (0 normal, 1 highlighted, 2 disabled,
// 3 to 5 the same checked): a race-coloured button showing a workplace (building tasks) or a unit
// with the marks of a queue (unit queues).
ArtPicture TaskFace(const SettlementArtSet& s, int race, int state) {
  // State 4, for example, is checked and highlighted: it is at least 3, and 4 % 3 is 1.
  const bool checked = state >= 3, lit = state % 3 == 1, disabled = state % 3 == 2;
  Frame f;
  f.Reset(s.w, s.h, 0, 0);
  const int shade = lit ? 5 : 3;
  f.FillRect(0, 0, s.w, s.h, RaceShade(race, shade));
  if (checked) {
    // Pressed in: dark top and left, and a gold rim.
    Bevel(&f, 0, 0, s.w, s.h, RaceShade(race, 0), RaceShade(race, 6));
    // The gold rim is two pixels wide and starts at 2, directly inside the two-pixel ring that
    // Bevel has drawn.
    f.FillRect(2, 2, s.w - 4, 2, sprite_art::kGold);
    f.FillRect(2, s.h - 4, s.w - 4, 2, sprite_art::kGold);
    f.FillRect(2, 2, 2, s.h - 4, sprite_art::kGold);
    f.FillRect(s.w - 4, 2, 2, s.h - 4, sprite_art::kGold);
  } else {
    Bevel(&f, 0, 0, s.w, s.h, RaceShade(race, 7), RaceShade(race, 1));
  }
  const int inner = std::min(s.w, s.h) - 10;
  // A dark window in the button that the picture stands out against.
  const int d = checked ? 1 : 0;
  // The window moves one pixel right and down on a checked button, as the picture does below, so
  // the contents shift together when it is pressed.
  f.FillRect(5 + d, 5 + d, s.w - 10, s.h - 10, Grey(lit ? 9 : 6));
  f.FillRect(5 + d, 5 + d, s.w - 10, 1, RaceShade(race, 0));
  f.FillRect(5 + d, 5 + d, 1, s.h - 10, RaceShade(race, 0));
  Frame pic;
  if (s.variant == "building") {
    // A workplace: the factory with its chimneys, on the race's button.
    pic.Reset(inner + 4, inner + 4, 0, 0);
    sprite_art::PaintBuildingPicture(&pic, 13, false);
  } else {
    pic.Reset(inner, inner, 0, 0);
    Frame unit;
    unit.Reset(32, 24, 0, 0);
    sprite_art::PaintUnitPicture(&unit, "inf2", race);
    // The 32 by 24 unit stands on the bottom edge, two pixels right of centre. With inner 40 it
    // starts at 6, 16, below the queue slots in rows 1 to 6.
    const int ux = (inner - 32) / 2 + 2, uy = inner - 24;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x)
        if (unit.At(x, y) != kTransparent) pic.Put(ux + x, uy + y, unit.At(x, y));
    // Three waiting slots behind it: the queue.
    for (int k = 0; k < 3; ++k) {
      // The slots are 4 by 6 and start at columns 1, 6 and 11. The first has a gold inside, the
      // other two a grey one.
      pic.FillRect(1 + k * 5, 1, 4, 6, sprite_art::kBlack);
      pic.FillRect(2 + k * 5, 2, 2, 4, k == 0 ? sprite_art::kGold : Grey(24));
    }
  }
  const int ix = (s.w - pic.w) / 2 + (checked ? 1 : 0), iy = (s.h - pic.h) / 2 + (checked ? 1 : 0);
  // Only the painted pixels are copied, so the dark window shows around the picture.
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x)
      if (pic.At(x, y) != kTransparent) f.Put(ix + x, iy + y, pic.At(x, y));
  // This must come last to grey the rim, the window and the picture alike. The button's fill
  // covered the whole frame, so there are no transparent pixels here that need keeping.
  if (disabled) {
    // Greyed: every colour becomes a grey of about its lightness, dimmed.
    for (uint8_t& c : f.px) {
      // The value for colours that none of the tests below catches.
      int g = 10;
      // The ramps hold eight shades each, which become greys 4 to 18 in steps of 2: shade 3 gives
      // 4 + 3 * 2 = 10.
      if (c >= sprite_art::kRampFirst && c < sprite_art::kGreyFirst) g = 4 + ((c - sprite_art::kRampFirst) % 8) * 2;
      else if (c >= sprite_art::kGreyFirst && c <= sprite_art::kGreyLast) g = (c - sprite_art::kGreyFirst) / 2 + 4;
      else if (c == sprite_art::kWhite || c == sprite_art::kGold) g = 20;
      else if (c == sprite_art::kBlack) g = 2;
      c = Grey(g);
    }
  }
  return FromFrame(f);
}

}  // namespace settlement_art

bool ReadSettlementArtRecipe(const std::string& text, SettlementArtRecipe* recipe, std::string* error) {
  *recipe = SettlementArtRecipe{};
  if (!settlement_art::ReadStatements(text, recipe, false, error)) return false;
  // The reader refuses 0 as a first tile, so 0 here can only mean that the statement is absent.
  if (recipe->firstTile == 0) return settlement_art::Fail(error, 0, "no tiles statement");
  if (recipe->sets.empty()) return settlement_art::Fail(error, 0, "no set");
  return true;
}

// Adds drawings to a recipe that is already read and keeps the rest of it. It must run after
// ReadSettlementArtRecipe, which starts by clearing the recipe.
bool ReadTechDrawings(const std::string& text, SettlementArtRecipe* recipe, std::string* error) {
  return settlement_art::ReadStatements(text, recipe, true, error);
}

ArtPicture DrawTechnology(const TechDrawing& d, int w, int h, bool scene) {
  using namespace settlement_art;
  Frame f;
  f.Reset(w, h, 0, 0);
  // The background runs from backTop in the first row to backBottom in the last. The max keeps a
  // picture one row high from dividing by zero.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.Put(x, y, Dither(d.backTop, d.backBottom, double(y) / std::max(1, h - 1), x, y));
  // An icon's drawing sits in a centred square with at least 3 pixels of margin: at 46 by 46 the
  // side is 40 and starts at 3, 3.
  int side = std::min(w, h) - 6, x0 = (w - side) / 2, y0 = (h - side) / 2;
  if (scene) {
    // The larger picture: a night sky with stars over a floor lit from the subject.
    uint32_t s = static_cast<uint32_t>(d.backTop) * 2654435761u + d.backBottom;
    // The star positions come from a generator seeded with the two background colours, so a
    // drawing gives the same sky on every run. A 320 by 240 picture gets 76800 / 90 = 853 draws,
    // some of which may fall on the same pixel.
    for (int k = 0; k < w * h / 90; ++k) {
      s = s * 1103515245u + 12345u;
      // The lowest bits of such a generator repeat after very few steps, so the position is taken
      // from bit 8 upwards.
      const int x = static_cast<int>((s >> 8) % static_cast<uint32_t>(w));
      s = s * 1103515245u + 12345u;
      const int y = static_cast<int>((s >> 8) % static_cast<uint32_t>(h * 2 / 3));
      f.Put(x, y, k % 3 == 0 ? sprite_art::kWhite : Grey(22));
    }
    f.Ellipse(w / 2, h - 10, w * 2 / 5, 6, Grey(6));
    f.Ellipse(w / 2, h - 10, w * 2 / 5 - 4, 4, Grey(10));
    // The subject's square starts at row 3 and ends 5 rows above the bottom, so its foot stands
    // over the lit floor.
    side = h - 8;
    x0 = (w - side) / 2;
    y0 = 3;
  }
  // The shapes go over the sky and floor, and the bevel comes last so that no shape covers the
  // frame.
  DrawShapes(d, &f, x0, y0, side);
  Bevel(&f, 0, 0, w, h, Grey(28), Grey(6));
  return FromFrame(f);
}

std::vector<ArtSetPictures> DrawSettlementArt(const SettlementArtRecipe& recipe) {
  using namespace settlement_art;
  std::vector<ArtSetPictures> out;
  // A menu picture shows the same picture in every art state.
  auto menuPicture = [&](uint32_t set, const ArtPicture& p) {
    // One direction per art state, each with a single frame. The copies are identical, which is
    // what lets AddSettlementArt store the tile once.
    ArtSetPictures a;
    a.setType = set;
    a.directions.assign(static_cast<size_t>(recipe.states), {p});
    out.push_back(std::move(a));
  };
  // Sets are drawn in recipe order, and the directions and frames built here must match SetShape,
  // or picks that passed the reader's check would index past the end.
  for (const SettlementArtSet& s : recipe.sets) {
    switch (s.kind) {
      case SettlementArtSet::kBuildings: {
        ArtSetPictures a;
        a.setType = s.set;
        a.directions.resize(1);
        // Buildings are the one kind with several frames, all in direction 0.
        for (int k = 0; k < sprite_art::kBuildingPictures; ++k) a.directions[0].push_back(BuildingPicture(k, s.w, s.h));
        out.push_back(std::move(a));
        break;
      }
      case SettlementArtSet::kColonists: {
        ArtSetPictures a;
        a.setType = s.set;
        for (int r = 0; r < kSettlementRaces; ++r) a.directions.push_back({Colonist(r, s.variant)});
        out.push_back(std::move(a));
        break;
      }
      case SettlementArtSet::kTechIcons: {
        ArtSetPictures a;
        a.setType = s.set;
        for (const TechDrawing& d : recipe.drawings) a.directions.push_back({DrawTechnology(d, s.w, s.h, false)});
        out.push_back(std::move(a));
        break;
      }
      case SettlementArtSet::kTechPictures:
        // Each technology gets a set of its own here, while the icons above share one set with a
        // direction per technology.
        for (int t = 0; t < kTechnologies; ++t)
          menuPicture(s.set + static_cast<uint32_t>(t), DrawTechnology(recipe.drawings[t], s.w, s.h, true));
        break;
      case SettlementArtSet::kPicks: {
        // The sets picked from are drawn already: the reader wants them before the picks.
        const size_t from = static_cast<size_t>(
            std::find_if(out.begin(), out.end(), [&](const ArtSetPictures& a) { return a.setType == s.from; }) - out.begin());
        // Each pick becomes a set: picks 2 and 5 with first set 900 give sets 900 and 901. The
        // source is held as an index because push_back may move the elements of out.
        for (size_t k = 0; k < s.picks.size(); ++k) {
          ArtSetPictures a;
          a.setType = s.set + static_cast<uint32_t>(k);
          a.picked = true;
          a.pickedFrom = s.from;
          a.pickedDirection = s.byFrame ? 0 : s.picks[k];
          a.pickedFrame = s.byFrame ? s.picks[k] : 0;
          // Copied out before a is added, so the source is read while out is unchanged. The index
          // that was not picked is 0, so a frame pick comes from the first direction.
          a.directions.assign(1, {out[from].directions[static_cast<size_t>(a.pickedDirection)][static_cast<size_t>(a.pickedFrame)]});
          out.push_back(std::move(a));
        }
        break;
      }
      case SettlementArtSet::kTreeItem: menuPicture(s.set, TreeItem(s)); break;
      case SettlementArtSet::kTaskFaces:
        // One set per race, and within it one direction per art state.
        for (int r = 0; r < kSettlementRaces; ++r) {
          ArtSetPictures a;
          a.setType = s.set + static_cast<uint32_t>(r);
          for (int state = 0; state < recipe.states; ++state) a.directions.push_back({TaskFace(s, r, state)});
          out.push_back(std::move(a));
        }
        break;
    }
  }
  return out;
}

bool AddSettlementArt(const std::string& recipePath, const std::string& gamePalettePath, uint32_t id,
                      const std::string& name, LibraryContents* contents, std::string* message) {
  SettlementArtRecipe recipe;
  if (!AddDrawnTextFile(
          recipePath, [&](const std::string& text, std::string* why) { return ReadSettlementArtRecipe(text, &recipe, why); },
          message)) {
    return false;
  }
  // The drawings file is found relative to the recipe, wherever the tool is started. Its drawings
  // join those already in the recipe.
  if (!recipe.drawingsFile.empty()) {
    const std::string path = (std::filesystem::path(recipePath).parent_path() / recipe.drawingsFile).string();
    if (!AddDrawnTextFile(path, [&](const std::string& text, std::string* why) { return ReadTechDrawings(text, &recipe, why); },
                          message)) {
      return false;
    }
  }
  // This check waits until both files are read, since a drawing may come from either. Recipes
  // without technology sets need no drawings at all.
  for (const SettlementArtSet& s : recipe.sets) {
    if (s.kind != SettlementArtSet::kTechIcons && s.kind != SettlementArtSet::kTechPictures) continue;
    for (int t = 0; t < kTechnologies; ++t) {
      if (!recipe.drawings[t].given) {
        *message = recipePath + ": technology " + std::to_string(t + 1) + " has no drawing\n";
        return false;
      }
    }
  }
  std::vector<PaletteColor> palette;
  std::string why;
  // why stays empty when the file reads well but has the wrong number of entries, and that is how
  // the message below tells the two cases apart.
  if (!ReadPaletteSource(gamePalettePath, &palette, &why) || palette.size() != 256) {
    *message = gamePalettePath + ": " + (why.empty() ? "the game palette has 256 entries" : why) + "\n";
    return false;
  }
  ImageSpec image;
  image.id = id;
  uint32_t tile = recipe.firstTile;
  // Tile names are this stem, a dot and the tile's offset from the first. Eight characters and the
  // dot leave six digits within the 15 that a library name may have.
  const std::string stem = name.substr(0, 8);
  const std::vector<ArtSetPictures> drawn = DrawSettlementArt(recipe);
  for (const ArtSetPictures& a : drawn) {
    ImageSetSpec set;
    set.setType = a.setType;
    // The lookup below finds its set because drawn keeps the recipe's order, in which the reader
    // requires the source to come before its picks.
    if (a.picked) {
      // The picked picture's own tile, already in the image.
      const auto from = std::find_if(image.sets.begin(), image.sets.end(),
                                     [&](const ImageSetSpec& b) { return b.setType == a.pickedFrom; });
      ImageFrameListSpec list;
      list.parts = 1;
      list.frames = 1;
      list.frameList.push_back(from->lists[static_cast<size_t>(a.pickedDirection)].frameList[static_cast<size_t>(a.pickedFrame)]);
      set.lists.push_back(std::move(list));
      image.sets.push_back(std::move(set));
      continue;
    }
    for (const std::vector<ArtPicture>& frames : a.directions) {
      ImageFrameListSpec list;
      list.parts = 1;
      list.frames = static_cast<uint16_t>(frames.size());
      for (const ArtPicture& p : frames) {
        // A picture repeated across art states is stored once.
        const size_t k = list.frameList.size();
        uint32_t use = 0;
        // Frame k is compared only with frame k of the first direction, so this needs the
        // directions of a set to have equal frame counts. Comparing pixels alone is enough because
        // the pictures of a set share one size. A tree item with six states stores one tile and
        // reuses it five times.
        if (!set.lists.empty() && p.px == a.directions.front()[k].px) use = set.lists.front().frameList[k].word;
        if (use == 0) {
          TileImage t;
          t.width = p.w;
          t.height = p.h;
          t.pixels.reserve(p.px.size());
          for (uint8_t c : p.px) t.pixels.push_back(c == sprite_art::kTransparent ? kDrawnLeftOut : c);
          // The number moves on only after the tile is added, so tiles are numbered without gaps
          // from firstTile.
          if (!AddDrawnTile(t, 0, 0, palette, tile, stem + "." + std::to_string(tile - recipe.firstTile), contents)) {
            *message = recipePath + ": set " + std::to_string(a.setType) + " cannot be made a tile\n";
            return false;
          }
          use = tile++;
        }
        list.frameList.push_back(ImageFrameSpec{0, 0, use});
      }
      set.lists.push_back(std::move(list));
    }
    image.sets.push_back(std::move(set));
  }
  // The image goes in last, once each of its frames has the number of a tile that has been added.
  if (!AddDrawnImageResource(image, id, name, contents, &why)) {
    *message = recipePath + ": " + why + "\n";
    return false;
  }
  return true;
}
