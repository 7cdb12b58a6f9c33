// The still sprite rows and their painters: the recipe file names every still row once under
// the name the views look it up by, every frame paints with content in the allowed colours, the
// frames the views index exist, buildings fill their footprint at the anchor, race sets keep one
// shape with only the race's colours changing, and contact sheets of all of it can be written
// as PNG files for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/world/world_generation.h"
#include "screens/list_icons.h"
#include "support/screenshot.h"
#include "support/sheet_png.h"
#include "tools/sprite_art.h"
#include "tools/sprite_data.h"

namespace sprite_paint_static_test {

using sprite_art::Frame;
using sprite_art::RowSpec;

const std::string kRecipe = std::string(KESTRANE_SOURCE_DIR) + "/assets/sprites/static.txt";
const char* const kRaceSuffix[7] = {"ch", "cy", "hu", "ma", "re", "ta", "uv"};

// Every row of the recipe, read as the data set tool reads it (lists have row -1).
std::vector<RowSpec> AllSpecs() {
  std::vector<sprite_data::RecipeLine> lines;
  std::string why;
  EXPECT_TRUE(sprite_data::ReadRecipeFile(kRecipe, &lines, &why)) << why;
  std::vector<RowSpec> out;
  for (const sprite_data::RecipeLine& l : lines)
    for (const RowSpec& s : l.rows) out.push_back(s);
  return out;
}

std::map<int, RowSpec> RowsByNumber() {
  std::map<int, RowSpec> out;
  for (const RowSpec& s : AllSpecs())
    if (s.row >= 0) out[s.row] = s;
  return out;
}

bool Paint(const RowSpec& s, int frame, Frame* f, std::string* why) {
  const auto& painters = sprite_art::StaticPainters();
  const auto it = painters.find(s.painter);
  if (it == painters.end()) {
    *why = "no painter " + s.painter;
    return false;
  }
  return it->second(s, frame, f, why);
}

// --- the recipe ---------------------------------------------------------------------------------

std::vector<std::string> ExpectedNames() {
  std::vector<std::string> names = {"blist",   "clist", "flat",     "grey",   "toole22", "toole30", "fonts",
                                    "fontl",   "resleg30", "resback", "dire", "timer",   "roadt",   "roade",
                                    "eventico", "back", "demolish", "unitstat", "frame", "portair", "arrow2",
                                    "iconpltf", "clonctr", "hosp", "flaklnch", "train", "bunker", "platform"};
  auto race = [&](const std::string& set) {
    for (const char* r : kRaceSuffix) names.push_back(set + "_" + r);
  };
  race("sea");
  for (const char* n : {"seafort", "seapowr", "sea_tvg", "sea_wcs", "seafarm", "shri2", "shri3", "airf1", "airf2", "cult1",
                        "cult2", "depot", "fact1", "fact3", "fact4", "farm1", "farm2", "farm3", "fort1", "fort2", "fort3",
                        "mine1", "mine2", "mine3", "port1", "port2", "powr1", "powr2", "powr3", "shri1", "silo1", "silo2",
                        "tech1", "tech2", "tech3"})
    names.push_back(n);
  for (const char* set : {"gov", "hous", "houm", "houl", "cult"}) race(set);
  return names;  // rows 0 to 104
}

TEST(SpritePaintStatic, RecipeNamesEveryStillRowOnceByItsName) {
  const std::vector<RowSpec> specs = AllSpecs();
  std::map<int, int> seen;
  std::map<std::string, int> lists;
  for (const RowSpec& s : specs) {
    if (s.row < 0) {
      lists[s.name] = s.frames;
    } else {
      ++seen[s.row];
    }
  }
  std::set<int> expected;
  for (int r = 0; r <= 104; ++r) expected.insert(r);
  for (int r = 112; r <= 136; ++r) expected.insert(r);
  for (int r = 138; r <= 180; ++r) expected.insert(r);
  for (const auto& [row, count] : seen) {
    EXPECT_EQ(count, 1) << "row " << row;
    EXPECT_TRUE(expected.count(row)) << "row " << row << " belongs to the moving rows";
  }
  for (int r : expected) EXPECT_TRUE(seen.count(r)) << "row " << r << " missing";

  const std::map<int, RowSpec> rows = RowsByNumber();
  const std::vector<std::string> names = ExpectedNames();
  ASSERT_EQ(names.size(), 105u);
  for (int r = 0; r <= 104; ++r) EXPECT_EQ(rows.at(r).name, names[static_cast<size_t>(r)]) << "row " << r;
  const std::vector<std::pair<int, std::string>> later = {
      {112, "work1"},   {117, "work6"},   {118, "gather1"}, {119, "gather2"}, {120, "debris"},  {121, "trees"},
      {122, "wasteld"}, {123, "alien"},   {124, "alien_t"}, {125, "dry"},     {127, "earth"},   {129, "icy"},
      {131, "mars"},    {133, "tropic"},  {134, "trop_t"},  {135, "volcan"},  {136, "volc_t"},  {138, "set_ch"},
      {144, "set_uv"},  {145, "tset_ch"}, {152, "mil1_ch"}, {159, "mil7_ch"}, {166, "mil16_ch"}, {173, "mil32_ch"},
      {179, "mil32_uv"}, {180, "mis32"}};
  for (const auto& [row, name] : later) EXPECT_EQ(rows.at(row).name, name) << "row " << row;

  EXPECT_EQ(lists["flags"], 7);
  EXPECT_EQ(lists["eventic2"], 6);
  EXPECT_EQ(lists["racepic_large"], 7);
  EXPECT_EQ(lists["racepic_small"], 7);
  EXPECT_EQ(lists.size(), 4u);

  // Buildings, forts and construction stages animate; the rest are still.
  for (const auto& [row, s] : rows) {
    const bool animated = (row >= 22 && row <= 104) || (row >= 112 && row <= 117);
    EXPECT_EQ(!s.script.empty(), animated) << s.name;
    if (animated) {
      EXPECT_GT(s.baseSpeed, 0) << s.name;
    }
  }
}

// --- every frame --------------------------------------------------------------------------------

TEST(SpritePaintStatic, EveryFramePaintsContentInAllowedColours) {
  for (const RowSpec& s : AllSpecs()) {
    ASSERT_GT(s.frames, 0) << s.name;
    for (int f = 0; f < s.frames; ++f) {
      SCOPED_TRACE(s.name + " frame " + std::to_string(f));
      Frame frame;
      std::string why;
      ASSERT_TRUE(Paint(s, f, &frame, &why)) << why;
      ASSERT_GT(frame.w, 0);
      ASSERT_GT(frame.h, 0);
      ASSERT_EQ(frame.px.size(), static_cast<size_t>(frame.w) * static_cast<size_t>(frame.h));
      std::set<int> barred;
      for (uint8_t c : frame.px)
        if (c != sprite_art::kTransparent && !sprite_art::AllowedColour(c)) barred.insert(c);
      EXPECT_TRUE(barred.empty()) << "barred colour " << *barred.begin();
      EXPECT_GE(frame.OpaqueCount() * 4, frame.w * frame.h) << frame.OpaqueCount() << " of " << frame.w << "x" << frame.h;
    }
  }
  // A frame past the row is refused, not drawn.
  const RowSpec farm = RowsByNumber().at(50);
  Frame frame;
  std::string why;
  EXPECT_FALSE(Paint(farm, farm.frames, &frame, &why));
  EXPECT_NE(why.find("farm1"), std::string::npos) << why;
}

TEST(SpritePaintStatic, PaintingTwiceGivesTheSameFrames) {
  for (const RowSpec& s : AllSpecs()) {
    for (int f = 0; f < s.frames; f += std::max(1, s.frames / 3)) {
      Frame a, b;
      std::string why;
      ASSERT_TRUE(Paint(s, f, &a, &why)) << why;
      ASSERT_TRUE(Paint(s, f, &b, &why)) << why;
      EXPECT_TRUE(a.w == b.w && a.h == b.h && a.xOff == b.xOff && a.yOff == b.yOff && a.px == b.px) << s.name << " " << f;
    }
  }
}

// The frames the views and dialogs index: (first row, rows, frames at least, largest size).
TEST(SpritePaintStatic, FramesTheViewsIndexExist) {
  struct Need {
    int row, rows, frames, maxW, maxH;
  };
  const Need needs[] = {
      {0, 1, 76, 0, 0},         // blist: icons up to the sea platform's, races added to two
      {1, 1, list_icons::kFrames, 36, 36},  // clist: every frame a list line names
      {2, 1, 2, 0, 0},          // flat plates
      {8, 1, 10, 0, 0},         // resource legend: respic's frames 0 to 9
      {12, 1, 16, 0, 0},        // settlement roads: transRoad gives 0 to 15
      {13, 1, 6, 128, 128},     // road sheets, two per level
      {17, 1, 2, 0, 0},         // experience marks
      {19, 1, 7, 0, 0},         // port, airport, depot, energy, status, shrine, mines
      {21, 1, 1, 0, 0},         // the sea platform
      {22, 83, 11, 0, 0},       // buildings (forts more, below)
      {112, 6, 6, 0, 0},        // scaffolds
      {118, 2, 1, 0, 0},        // unpaid sites
      {120, 1, 6, 0, 0},        // debris
      {121, 1, 8, 0, 0},        // trees
      {122, 1, 28, 0, 0},       // wasteland: r mod 7 + 7 x (0..3)
      {138, 7, 21, 32, 32},     // set: 16 city centre, 20 banner
      {145, 7, 16, 32, 32},     // tset: 0, 4, 8, 12
      {152, 7, 1, 32, 32},      // mil1: medic
      {159, 7, 8, 32, 32},      // mil7: frames 0 to 7
      {166, 7, 7, 32, 32},      // mil16: frames 0 to 6
      {173, 7, 14, 32, 32},     // mil32: frames 0 to 13
      {180, 1, 5, 32, 32},      // mis32: warheads, siege missile, mines
  };
  const std::map<int, RowSpec> rows = RowsByNumber();
  for (const Need& n : needs) {
    for (int r = n.row; r < n.row + n.rows; ++r) {
      const RowSpec& s = rows.at(r);
      EXPECT_GE(s.frames, n.frames) << s.name;
      if (n.maxW == 0) continue;
      for (int f = 0; f < s.frames; ++f) {
        Frame frame;
        std::string why;
        ASSERT_TRUE(Paint(s, f, &frame, &why)) << why;
        EXPECT_LE(frame.w, n.maxW) << s.name << " " << f;
        EXPECT_LE(frame.h, n.maxH) << s.name << " " << f;
        if (r == 13) {
          EXPECT_TRUE(frame.w == 128 && frame.h == 128) << "road sheet " << f;
        }
      }
    }
  }
  for (int r : {24, 35, 53, 54, 55}) EXPECT_EQ(rows.at(r).frames, 19) << rows.at(r).name;
  for (int r = 123; r <= 136; ++r) EXPECT_EQ(rows.at(r).frames, (r - 123) % 2 == 0 ? 12 : 8) << rows.at(r).name;
}

// --- buildings on their footprint ---------------------------------------------------------------

// Footprint sides in tiles of the building rows: two by two and the sea platform, the rest one.
int ExpectedSize(int row) {
  static const std::set<int> two = {25, 42, 43, 49, 50, 51, 56, 64, 69, 115, 116, 117, 119};
  if (row == 27) return 5;
  if (two.count(row) || (row >= 70 && row <= 76) || (row >= 98 && row <= 104)) return 2;
  return 1;
}

// The footprint diamond relative to the anchor: top corner and the side in ground units.
struct Diamond {
  int topX, topY, side;
};
Diamond DiamondOf(int size) {
  if (size == 5) return {200, -150, 250};
  if (size == 2) return {50, -75, 100};
  return {0, -50, 50};
}

bool OpaqueNear(const Frame& f, int ax, int ay, int radius) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (f.At(ax - f.xOff + dx, ay - f.yOff + dy) != sprite_art::kTransparent) return true;
  return false;
}

TEST(SpritePaintStatic, BuildingFramesFillTheirDiamondAtTheAnchor) {
  for (const auto& [row, s] : RowsByNumber()) {
    if (s.painter != "building" && s.painter != "fort" && s.painter != "construct") continue;
    const int size = s.painter == "fort" ? 1 : s.Int("size", 1);
    EXPECT_EQ(size, ExpectedSize(row)) << s.name;
    const Diamond d = DiamondOf(size);
    // Anchor-relative corners: top, right, bottom, left, pulled 3 pixels inside.
    const int top[2] = {d.topX, d.topY + 3};
    const int right[2] = {d.topX + d.side - 4, d.topY + d.side / 2};
    const int bottom[2] = {d.topX, d.topY + d.side - 3};
    const int left[2] = {d.topX - d.side + 4, d.topY + d.side / 2};
    for (int f = 0; f < s.frames; ++f) {
      SCOPED_TRACE(s.name + " frame " + std::to_string(f));
      Frame frame;
      std::string why;
      ASSERT_TRUE(Paint(s, f, &frame, &why)) << why;
      for (const int* p : {top, right, bottom, left}) EXPECT_TRUE(OpaqueNear(frame, p[0], p[1], 1)) << "corner " << p[0] << "," << p[1];
      // Nothing lies beside the diamond's box or below its bottom corner.
      EXPECT_GE(frame.xOff, d.topX - d.side);
      EXPECT_LE(frame.xOff + frame.w, d.topX + d.side);
      EXPECT_LE(frame.yOff + frame.h, d.topY + d.side);
    }
  }
}

TEST(SpritePaintStatic, FortTurretTakesSixteenFacingsAndFramesDiffer) {
  const std::map<int, RowSpec> rows = RowsByNumber();
  for (int r : {24, 35, 53, 54, 55}) {
    std::vector<std::vector<uint8_t>> seen;
    for (int f = 2; f <= 17; ++f) {
      Frame frame;
      std::string why;
      ASSERT_TRUE(Paint(rows.at(r), f, &frame, &why)) << why;
      for (const auto& other : seen) EXPECT_NE(other, frame.px) << rows.at(r).name << " facing " << f - 2;
      seen.push_back(frame.px);
    }
  }
  // The settlement view draws the turning turret (frames 2-17) over the working fort (frame 1)
  // at one anchor: every pixel of the working fort lies under each turret frame, so no second,
  // resting gun shows beside the turning one.
  for (int r : {24, 35, 53, 54, 55}) {
    Frame still;
    std::string why;
    ASSERT_TRUE(Paint(rows.at(r), 1, &still, &why)) << why;
    for (int f = 2; f <= 17; ++f) {
      Frame turret;
      ASSERT_TRUE(Paint(rows.at(r), f, &turret, &why)) << why;
      int uncovered = 0;
      for (int y = 0; y < still.h; ++y)
        for (int x = 0; x < still.w; ++x)
          if (still.At(x, y) != sprite_art::kTransparent &&
              turret.At(x + still.xOff - turret.xOff, y + still.yOff - turret.yOff) == sprite_art::kTransparent)
            ++uncovered;
      EXPECT_EQ(uncovered, 0) << rows.at(r).name << " shows beside the turret at facing " << f - 2;
    }
  }
  // A building's switched-off and working frames differ, and its idle frames move. The idle
  // frames run as a sprite over the working frame at the same anchor, so they cover it.
  for (const auto& [row, s] : rows) {
    if (s.painter != "building") continue;
    Frame off, on;
    std::string why;
    ASSERT_TRUE(Paint(s, 0, &off, &why) && Paint(s, 1, &on, &why)) << why;
    EXPECT_NE(off.px, on.px) << s.name;
    std::set<std::vector<uint8_t>> idle;
    for (int f = 2; f <= 9; ++f) {
      Frame frame;
      ASSERT_TRUE(Paint(s, f, &frame, &why)) << why;
      idle.insert(frame.px);
      int uncovered = 0;
      for (int y = 0; y < on.h; ++y)
        for (int x = 0; x < on.w; ++x)
          if (on.At(x, y) != sprite_art::kTransparent &&
              frame.At(x + on.xOff - frame.xOff, y + on.yOff - frame.yOff) == sprite_art::kTransparent)
            ++uncovered;
      EXPECT_EQ(uncovered, 0) << s.name << " working frame shows beside idle frame " << f;
    }
    EXPECT_GE(idle.size(), 2u) << s.name << " has no idle animation";
  }
  // Likewise a working building site under its swinging crane (frames 2-5).
  for (int r = 112; r <= 117; ++r) {
    Frame on;
    std::string why;
    ASSERT_TRUE(Paint(rows.at(r), 1, &on, &why)) << why;
    for (int f = 2; f <= 5; ++f) {
      Frame crane;
      ASSERT_TRUE(Paint(rows.at(r), f, &crane, &why)) << why;
      int uncovered = 0;
      for (int y = 0; y < on.h; ++y)
        for (int x = 0; x < on.w; ++x)
          if (on.At(x, y) != sprite_art::kTransparent &&
              crane.At(x + on.xOff - crane.xOff, y + on.yOff - crane.yOff) == sprite_art::kTransparent)
            ++uncovered;
      EXPECT_EQ(uncovered, 0) << rows.at(r).name << " working frame shows beside crane frame " << f;
    }
  }
}

// --- race sets ----------------------------------------------------------------------------------

int RampOf(uint8_t c) { return c >= 144 && c < 200 ? (c - 144) / 8 : -1; }

TEST(SpritePaintStatic, RaceSetsShareOneShapeAndChangeOnlyRaceColours) {
  std::map<std::string, std::vector<RowSpec>> sets;
  for (const RowSpec& s : AllSpecs())
    if (s.race >= 0) sets[s.setName].push_back(s);
  ASSERT_EQ(sets.size(), 12u);  // sea, gov, hous, houm, houl, cult, set, tset, mil1, mil7, mil16, mil32
  for (const auto& [name, rows] : sets) {
    ASSERT_EQ(rows.size(), 7u) << name;
    bool coloured = false;
    for (int f = 0; f < rows[0].frames; ++f) {
      SCOPED_TRACE(name + " frame " + std::to_string(f));
      Frame frames[7];
      std::string why;
      for (int r = 0; r < 7; ++r) ASSERT_TRUE(Paint(rows[static_cast<size_t>(r)], f, &frames[r], &why)) << why;
      for (int r = 1; r < 7; ++r) {
        ASSERT_EQ(frames[r].w, frames[0].w);
        ASSERT_EQ(frames[r].h, frames[0].h);
        ASSERT_EQ(frames[r].xOff, frames[0].xOff);
        ASSERT_EQ(frames[r].yOff, frames[0].yOff);
      }
      for (size_t i = 0; i < frames[0].px.size(); ++i) {
        const bool differs = std::any_of(frames + 1, frames + 7, [&](const Frame& o) { return o.px[i] != frames[0].px[i]; });
        for (int r = 0; r < 7; ++r) {
          const uint8_t c = frames[r].px[i];
          ASSERT_EQ(c == sprite_art::kTransparent, frames[0].px[i] == sprite_art::kTransparent) << "pixel " << i << " race " << r;
          // A pixel that changes with the race is in the race's ramp; no race shows another's.
          if (differs) {
            ASSERT_EQ(RampOf(c), r) << "pixel " << i << " colour " << int(c);
          }
          if (RampOf(c) >= 0) {
            ASSERT_EQ(RampOf(c), r) << "pixel " << i << " colour " << int(c);
          }
        }
        coloured = coloured || differs;
      }
    }
    EXPECT_TRUE(coloured) << name << " is not in race colours";
  }
  // The lists by race (flags, race pictures): frame r is race r's, in its ramp alone.
  for (const RowSpec& s : AllSpecs()) {
    if (s.row >= 0 || s.name == "eventic2") continue;
    ASSERT_EQ(s.frames, 7) << s.name;
    for (int r = 0; r < 7; ++r) {
      Frame f;
      std::string why;
      ASSERT_TRUE(Paint(s, r, &f, &why)) << why;
      std::set<int> ramps;
      for (uint8_t c : f.px)
        if (RampOf(c) >= 0) ramps.insert(RampOf(c));
      EXPECT_EQ(ramps, std::set<int>{r}) << s.name << " frame " << r;
    }
  }
}

// The maps show a unit by its type's picture row and frame: the row set (plus the race) and the
// frame the unit table gives each type that can stand on a map.
TEST(SpritePaintStatic, UnitPicturesFollowTheUnitTable) {
  const std::map<int, RowSpec> rows = RowsByNumber();
  struct Shown {
    const char* unit;
    int row, frame;
  };
  const Shown shown[] = {
      {"inf1", 166, 1},     {"inf2", 166, 2},     {"inf3", 166, 3},    {"inf4", 166, 4},      {"cannon1", 173, 8},
      {"cannon2", 173, 9},  {"cannon3", 173, 10}, {"cannon4", 173, 11}, {"fighter", 173, 0},   {"bomber", 173, 1},
      {"spyjet", 173, 2},   {"transport", 173, 4}, {"dread", 173, 5},  {"carrier", 173, 6},   {"general", 166, 0},
      {"warhead1", 180, 0}, {"warhead2", 180, 1}, {"warhead3", 180, 2}, {"scout", 166, 6},     {"colonizer", 173, 13},
      {"medic", 152, 0},    {"aav", 159, 0},      {"acom", 159, 1},    {"dest", 159, 2},      {"sub", 159, 3},
      {"seacol", 159, 7},   {"scom", 159, 5},     {"flak", 159, 4},    {"siege", 159, 6},     {"siegemissile", 180, 3},
      {"mine", 180, 4}};
  for (const Shown& s : shown) {
    const int last = s.row == 180 ? 180 : s.row + 6;
    for (int r = s.row; r <= last; ++r) {
      std::vector<std::string> units;
      std::string list = rows.at(r).Str("units", "");
      for (size_t at = 0; at <= list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        units.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
      ASSERT_LT(s.frame, static_cast<int>(units.size())) << rows.at(r).name;
      EXPECT_EQ(units[static_cast<size_t>(s.frame)], s.unit) << rows.at(r).name << " frame " << s.frame;
    }
  }
}

// --- pictures whose parts are read by position --------------------------------------------------

TEST(SpritePaintStatic, RoadPiecesShowTheirRoadBits) {
  const std::map<int, RowSpec> rows = RowsByNumber();
  // World map sheets: piece b at (b & 3, b >> 2); the middle of each edge is road exactly for
  // its bit (1 north, 2 east, 4 south, 8 west).
  for (int sheet = 0; sheet < 6; ++sheet) {
    Frame f;
    std::string why;
    ASSERT_TRUE(Paint(rows.at(13), sheet, &f, &why)) << why;
    for (int b = 0; b < 16; ++b) {
      const int px = (b & 3) * 32, py = (b >> 2) * 32;
      const int probes[4][2] = {{16, 1}, {30, 16}, {16, 30}, {1, 16}};
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(f.At(px + probes[k][0], py + probes[k][1]) != 0, (b & (1 << k)) != 0) << "sheet " << sheet << " piece " << b << " edge " << k;
      EXPECT_NE(f.At(px + 16, py + 16), 0);
    }
  }
  // Settlement pieces: frame f holds bits f / 2, plus west for an odd f; north is the upper
  // right edge, east the lower right, south the lower left, west the upper left.
  const int mids[4][2] = {{25, -37}, {25, -13}, {-25, -13}, {-25, -37}};  // anchor-relative
  for (int f = 0; f < 16; ++f) {
    Frame frame;
    std::string why;
    ASSERT_TRUE(Paint(rows.at(12), f, &frame, &why)) << why;
    const int bits = (f >> 1) | ((f & 1) << 3);
    for (int k = 0; k < 4; ++k) {
      const int x = mids[k][0] * 8 / 10, y = -25 + (mids[k][1] + 25) * 8 / 10;  // 80 % of the way out
      EXPECT_EQ(frame.At(x - frame.xOff, y - frame.yOff) != 0, (bits & (1 << k)) != 0) << "frame " << f << " edge " << k;
    }
  }
}

TEST(SpritePaintStatic, PicturesOfOneRowAreTellApart) {
  const std::map<int, RowSpec> rows = RowsByNumber();
  // The clist frames a list line can show; the others no rule derives.
  std::set<int> listed;
  for (int type = 1; type < TOTAL_BUILDINGS; ++type)
    for (int race = 0; race < list_icons::kRaces; ++race) {
      listed.insert(list_icons::Frame(list_icons::Line::Building, type, race));
      listed.insert(list_icons::Frame(list_icons::Line::Emblem, race));
    }
  listed.insert(list_icons::Frame(list_icons::Line::ConstructionSite));
  for (int r : {8, 19, 1, 159, 173, 180}) {
    std::vector<std::vector<uint8_t>> seen;
    for (int f = 0; f < rows.at(r).frames; ++f) {
      Frame frame;
      std::string why;
      ASSERT_TRUE(Paint(rows.at(r), f, &frame, &why)) << why;
      if (r == 1 && listed.count(f) == 0) continue;
      if (r == 173 && (f == 3 || f == 7 || f == 12)) continue;              // frames no unit type shows
      for (const auto& other : seen) EXPECT_NE(other, frame.px) << rows.at(r).name << " frame " << f;
      seen.push_back(frame.px);
    }
  }
}

// Icon numbers that add the builder's race step through the races in that race's colours: the
// list dialogs add it for the art complex and city centre (both lists), and in clist three times
// for housing, four times for SeaHabs (75 + 4 race), and once for the race emblems at 63 and the
// sea platforms from 109. Icons that add no race wear none.
TEST(SpritePaintStatic, IconsThatAddARaceWearThatRace) {
  const std::map<int, RowSpec> rows = RowsByNumber();
  struct Series {
    int row, first, step;
    bool sameShape;
  };
  const Series series[] = {{1, 4, 1, true},  {1, 20, 1, true}, {1, 40, 3, true},  {1, 41, 3, true}, {1, 42, 3, true},
                           {1, 75, 4, true}, {1, 63, 1, false}, {1, list_icons::kFirstSeaPlatform, 1, true},
                           {0, 4, 1, true},  {0, 20, 1, true}};
  auto paint = [&](int row, int frame) {
    Frame f;
    std::string why;
    EXPECT_TRUE(Paint(rows.at(row), frame, &f, &why)) << why;
    return f;
  };
  auto ramps = [](const Frame& f) {
    std::set<int> out;
    for (uint8_t c : f.px)
      if (RampOf(c) >= 0) out.insert(RampOf(c));
    return out;
  };
  auto mask = [](const Frame& f) {
    std::vector<bool> m;
    for (uint8_t c : f.px) m.push_back(c != sprite_art::kTransparent);
    return m;
  };
  for (const Series& s : series) {
    const Frame first = paint(s.row, s.first);
    for (int race = 0; race < 7; ++race) {
      const int icon = s.first + s.step * race;
      SCOPED_TRACE(rows.at(s.row).name + " icon " + std::to_string(icon));
      const Frame f = paint(s.row, icon);
      EXPECT_EQ(ramps(f), std::set<int>{race});
      if (s.sameShape) {
        EXPECT_EQ(mask(f), mask(first));
      }
    }
  }
  for (int icon : {2, 13, 14, 39, 61, 70, 71, 72, 75}) EXPECT_TRUE(ramps(paint(0, icon)).empty()) << "blist " << icon;
  for (int icon : {2, 13, 14, 39, 61, 70, 71, 72, 100, 101, 102, 103, 104, 105, 106, 107, 108})
    EXPECT_TRUE(ramps(paint(1, icon)).empty()) << "clist " << icon;
  // blist adds no race to housing: one neutral picture per kind.
  for (int icon : {40, 41, 42}) EXPECT_TRUE(ramps(paint(0, icon)).empty()) << "blist " << icon;
}

// --- contact sheets -----------------------------------------------------------------------------

using sheet_png::WriteIndexedPng;
using sheet_png::SheetRgb;

// Frames laid out row after row (one sprite row a line, wrapping at `width`), 1 the gutter.
struct Sheet {
  int width;
  int x = 0, y = 0, lineH = 0, h = 0;
  struct Placed {
    int x, y;
    Frame f;
  };
  std::vector<Placed> placed;
  void Add(const Frame& f) {
    if (x > 0 && x + f.w > width) NewLine();
    placed.push_back({x, y, f});
    x += f.w + 3;
    lineH = std::max(lineH, f.h);
    h = std::max(h, y + lineH);
  }
  void NewLine() {
    if (x == 0) return;
    y += lineH + 3;
    x = 0;
    lineH = 0;
  }
  std::vector<uint8_t> Pixels() const {
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(h), 1);
    for (const Placed& p : placed)
      for (int yy = 0; yy < p.f.h; ++yy)
        for (int xx = 0; xx < p.f.w; ++xx) px[static_cast<size_t>(p.y + yy) * width + p.x + xx] = p.f.At(xx, yy);
    return px;
  }
};

TEST(SpritePaintStatic, ContactSheetsAreWrittenAndReadBack) {
  // One sheet per family, under the build folder, for looking at the pictures.
  struct Family {
    const char* file;
    int first, last, width;
    const char* painter;  // lists: this painter's lists
    int onlyFrame = -1;   // one frame of each row (buildings: the first idle frame, the working
                          // building as it is seen with its sprite running), or all
  };
  const Family families[] = {{"interface", 0, 21, 1400, nullptr},   {"buildings", 22, 69, 1800, nullptr},
                             {"race_buildings", 70, 104, 1800, nullptr}, {"construction", 112, 119, 1400, nullptr},
                             {"terrain", 120, 136, 1400, nullptr},  {"stills", 138, 180, 1000, nullptr},
                             {"lists", -1, -1, 1000, "*"},              {"buildings_working", 22, 119, 1200, nullptr, 2}};
  const std::vector<RowSpec> specs = AllSpecs();
  const std::string folder = std::string(KESTRANE_BINARY_DIR) + "/sprite_sheets";
  std::filesystem::create_directories(folder);
  for (const Family& fam : families) {
    Sheet sheet{fam.width};
    const RowSpec* probeRow = nullptr;
    for (const RowSpec& s : specs) {
      const bool in = fam.painter != nullptr ? s.row < 0 : (s.row >= fam.first && s.row <= fam.last);
      if (!in) continue;
      if (probeRow == nullptr) probeRow = &s;
      for (int f = 0; f < s.frames; ++f) {
        if (fam.onlyFrame >= 0 && f != fam.onlyFrame) continue;
        Frame frame;
        std::string why;
        ASSERT_TRUE(Paint(s, f, &frame, &why)) << why;
        sheet.Add(frame);
      }
      if (fam.onlyFrame < 0) sheet.NewLine();
    }
    ASSERT_NE(probeRow, nullptr) << fam.file;
    const std::string path = folder + "/" + fam.file + ".png";
    const std::vector<uint8_t> px = sheet.Pixels();
    ASSERT_TRUE(WriteIndexedPng(path, sheet.width, sheet.h, px)) << path;
    // The file reads back with every pixel in its palette colour.
    screenshot::Image image;
    ASSERT_TRUE(screenshot::ReadPng(path, &image)) << path;
    ASSERT_EQ(image.width, sheet.width);
    ASSERT_EQ(image.height, sheet.h);
    const Sheet::Placed& first = sheet.placed.front();
    int checked = 0;
    for (int y = 0; y < first.f.h; ++y)
      for (int x = 0; x < first.f.w; ++x) {
        const uint8_t c = first.f.At(x, y);
        if (c == 0) continue;
        ASSERT_EQ(image.At(first.x + x, first.y + y), SheetRgb(c)) << fam.file << " " << x << "," << y;
        ++checked;
      }
    EXPECT_GT(checked, 0) << fam.file;
  }
}

// A settlement drawn the way the settlement view places its pictures: tile (p, q)'s box at
// ((p - q) x 50 + 300, (p + q) x 25 + 60), roads and terrain objects at the box's point
// (50, 50), buildings (their working frame with their sprite's frame over it) at their anchor
// tile's, back to front. Written beside the contact sheets;
// each building's pixels must stay over its own tiles.
TEST(SpritePaintStatic, SettlementSceneKeepsBuildingsOnTheirTiles) {
  const std::map<int, RowSpec> rows = RowsByNumber();
  const int W = 700, H = 420;
  std::vector<uint8_t> px(static_cast<size_t>(W) * H, 0);
  std::vector<int> owner(px.size(), -1);  // which building drew a pixel
  auto box = [](int p, int q) { return std::pair<int, int>{(p - q) * 50 + 300, (p + q) * 25 + 60}; };
  auto blit = [&](const Frame& f, int x, int y, int who) {
    for (int yy = 0; yy < f.h; ++yy)
      for (int xx = 0; xx < f.w; ++xx) {
        const uint8_t c = f.At(xx, yy);
        const int sx = x + f.xOff + xx, sy = y + f.yOff + yy;
        if (c == 0 || sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
        px[static_cast<size_t>(sy) * W + sx] = c;
        owner[static_cast<size_t>(sy) * W + sx] = who;
      }
  };
  auto frameOf = [&](int row, int f) {
    Frame frame;
    std::string why;
    EXPECT_TRUE(Paint(rows.at(row), f, &frame, &why)) << why;
    return frame;
  };
  // Ground: grass diamonds.
  for (int q = 0; q < 6; ++q)
    for (int p = 0; p < 6; ++p) {
      const auto [x, y] = box(p, q);
      for (int yy = 0; yy < 50; ++yy) {
        const int half = yy < 25 ? yy * 2 : (49 - yy) * 2;
        for (int xx = 50 - half; xx < 50 + half; ++xx)
          px[static_cast<size_t>(y + yy) * W + x + xx] = ((p + q) & 1) ? sprite_art::kGreen : sprite_art::kLightGreen;
      }
    }
  // A road along the back row (q = 0), east to west: road bits 2 and 8 through transRoad.
  const int transRoad[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
  for (int p = 0; p < 6; ++p) {
    const auto [x, y] = box(p, 0);
    blit(frameOf(12, transRoad[(p > 0 ? 8 : 0) | (p < 5 ? 2 : 0)]), x + 50, y + 50, -1);
  }
  // Buildings: (row, anchor p, q, size), listed back to front.
  struct Placed {
    int row, p, q, size;
  };
  const Placed buildings[] = {{77, 3, 1, 1}, {61, 5, 1, 1}, {50, 0, 3, 2}, {53, 2, 2, 1}, {72, 3, 4, 2}, {128, 5, 5, 0}, {84, 0, 5, 1}};
  for (const Placed& b : buildings) {
    const auto [x, y] = box(b.p, b.q);
    if (b.size == 0) {  // a terrain object: a dense wood
      blit(frameOf(b.row, 5), x + 50, y + 50, -1);
      continue;
    }
    // The working frame, then the building's sprite over it: an idle frame, a fort's turret.
    blit(frameOf(b.row, 1), x + 50, y + 50, b.row);
    blit(frameOf(b.row, b.row == 53 ? 2 + 6 : 2), x + 50, y + 50, b.row);
  }
  // Every building pixel lies above one of its tiles' diamonds (the columns it may rise over)
  // and not below its footprint.
  for (const Placed& b : buildings) {
    if (b.size == 0) continue;
    const auto [ax, ay] = box(b.p, b.q);
    const int left = ax - 0, right = ax + 100 + (b.size - 1) * 100;
    const int bottom = ay + 50 + (b.size - 1) * 25;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (owner[static_cast<size_t>(y) * W + x] != b.row) continue;
        ASSERT_TRUE(x >= left && x < right && y < bottom) << rows.at(b.row).name << " at " << x << "," << y;
      }
  }
  const std::string folder = std::string(KESTRANE_BINARY_DIR) + "/sprite_sheets";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(WriteIndexedPng(folder + "/settlement_scene.png", W, H, px));
}

}  // namespace sprite_paint_static_test
