// The sprite data set drawn from assets/sprites: what the views index exists and can be seen, the
// art is placed and coloured as its readers expect, and the tool writes the same bytes every time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/economy/building_tables.h"
#include "engine/world/world_generation.h"
#include "presentation/sprite_tables.h"
#include "support/screenshot.h"
#include "support/sheet_png.h"
#include "support/temp_folder.h"
#include "tools/run_program.h"
#include "tools/sprite_art.h"
#include "tools/sprite_data.h"

namespace sprite_data_test {

using sprite_data::BuiltFrame;
using sprite_data::DataSet;

// Draws the data set on the first call and hands every later caller the same constant object, so
// the drawing is paid for once per process. The checks inside are EXPECT because ASSERT returns
// without a value and cannot be used in a lambda that returns one. After a failed build, callers
// still get whatever was filled in.
const DataSet& Built() {
  static const DataSet set = [] {
    DataSet s;
    sprite_data::PainterMap painters;
    std::string error;
    EXPECT_TRUE(sprite_data::AllPainters(&painters, &error)) << error;
    EXPECT_TRUE(sprite_data::BuildDataSet(std::string(KESTRANE_SOURCE_DIR) + "/assets/sprites", painters, &s, &error))
        << error;
    return s;
  }();
  return set;
}

// Index 0 is the transparent pixel, so everything else counts as drawn.
int Opaque(const std::vector<uint8_t>& px) {
  int n = 0;
  for (uint8_t b : px) n += b != 0;
  return n;
}

// The names of the rows, set by set, as the type table lists them.
std::vector<std::string> ExpectedNames() {
  // The place of a suffix here is the race number used throughout these tests, for example hu is 2
  // and ta is 5. The place of a name in the finished list is its row number, so the order of the
  // calls below matters: the first 28 plain names are rows 0 to 27, and the sea set then takes 28
  // to 34.
  const char* races[] = {"ch", "cy", "hu", "ma", "re", "ta", "uv"};
  std::vector<std::string> names;
  auto plain = [&](std::initializer_list<const char*> list) {
    for (const char* n : list) names.push_back(n);
  };
  auto raceSets = [&](std::initializer_list<const char*> list) {
    for (const char* n : list)
      for (const char* r : races) names.push_back(std::string(n) + "_" + r);
  };
  plain({"blist", "clist", "flat", "grey", "toole22", "toole30", "fonts", "fontl", "resleg30", "resback", "dire",
         "timer", "roadt", "roade", "eventico", "back", "demolish", "unitstat", "frame", "portair", "arrow2",
         "iconpltf", "clonctr", "hosp", "flaklnch", "train", "bunker", "platform"});
  raceSets({"sea"});
  plain({"seafort", "seapowr", "sea_tvg", "sea_wcs", "seafarm", "shri2", "shri3", "airf1", "airf2", "cult1",
         "cult2", "depot", "fact1", "fact3", "fact4", "farm1", "farm2", "farm3", "fort1", "fort2", "fort3", "mine1",
         "mine2", "mine3", "port1", "port2", "powr1", "powr2", "powr3", "shri1", "silo1", "silo2", "tech1", "tech2",
         "tech3"});
  raceSets({"gov", "hous", "houm", "houl", "cult", "citiz"});
  plain({"work1", "work2", "work3", "work4", "work5", "work6", "gather1", "gather2", "debris", "trees", "wasteld",
         "alien", "alien_t", "dry", "dry_t", "earth", "earth_t", "icy", "icy_t", "mars", "mars_t", "tropic", "trop_t",
         "volcan", "volc_t", "vehic"});
  raceSets({"set", "tset", "mil1", "mil7", "mil16", "mil32"});
  plain({"mis32", "bomb", "expl1", "expl2", "expl3", "explas", "explpp", "smoke1", "ting", "landmine", "seamine"});
  // The direction varies fastest, so the sixteen names run m1e, m1w, m1n, m1s, m2e and so on, and
  // fill rows 191 to 206.
  for (int m = 1; m <= 4; ++m)
    for (const char* d : {"e", "w", "n", "s"}) names.push_back("m" + std::to_string(m) + d);
  raceSets({"aav", "aav2", "acom", "air1", "air2", "air3", "cmd", "col", "med", "inf1", "inf2", "inf3", "inf4",
            "mili", "sct", "dest", "sub", "scom", "fshp", "siege", "bld", "shp1", "shp2", "shp3", "tnk1", "tnk2",
            "tnk3", "tnk4"});
  plain({"inf1b_hu", "inf2b_hu", "inf3b_hu", "inf4b_hu", "inf1j_ta", "inf2j_ta", "inf3j_ta", "inf4j_ta", "mblasta",
         "mblaste", "mcontroa", "mcontroe", "tnkmuz1", "tnkmuz2", "tnkmuz3", "tnkmuz4", "airmuz1", "airmuz2",
         "airmuz3", "shipmuz1", "shipmuz2", "shipmuz3", "aavmuz", "acommuz", "destmuz", "submuz", "scommuz",
         "fshpmuz", "siegmuz", "bldmuz", "colmuz1"});
  return names;
}

TEST(SpriteDataSet, TwoRunsOfTheToolWriteTheSameBytes) {
  // Each run writes to a folder of its own, so the second cannot pass by finding the first one's
  // output in place.
  TempFolder a, b;
  const std::string dir = std::string(KESTRANE_SOURCE_DIR) + "/assets/sprites";
  for (const TempFolder* f : {&a, &b}) {
    const ProgramRun run = RunProgram({KESTRANE_KASSET_PROGRAM, "sprites", *f / "SPRITENW.DAT", *f / "t.cpp", dir},
                                      std::chrono::seconds(120));
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
  }
  const std::string datA = ReadWholeFile(a / "SPRITENW.DAT"), datB = ReadWholeFile(b / "SPRITENW.DAT");
  EXPECT_GT(datA.size(), 0u);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files in full on a mismatch.
  EXPECT_TRUE(datA == datB) << "the sprite file differs between runs";
  EXPECT_TRUE(ReadWholeFile(a / "t.cpp") == ReadWholeFile(b / "t.cpp")) << "the tables differ between runs";
  // A run that would write the same tables leaves the file as it was, so the build compiles the
  // game's tables again only when they change.
  const auto written = std::filesystem::last_write_time(a / "t.cpp");
  // Same inputs and same output paths as the first run, so the tables come out identical and the
  // time stamp read just before must not move.
  const ProgramRun again = RunProgram({KESTRANE_KASSET_PROGRAM, "sprites", a / "SPRITENW.DAT", a / "t.cpp", dir},
                                      std::chrono::seconds(120));
  ASSERT_TRUE(again.exited && again.exitCode == 0) << again.output;
  EXPECT_EQ(std::filesystem::last_write_time(a / "t.cpp"), written);
  // The program's build draws the same data set as the tool does in here.
  EXPECT_EQ(datA.size(), Built().file.size());
  // The form of std::equal with four iterators also fails on a difference in length. The cast is
  // needed because char may be signed: a byte of 200 would then read as -56 and never equal its
  // unsigned twin.
  EXPECT_TRUE(std::equal(datA.begin(), datA.end(), Built().file.begin(), Built().file.end(),
                         [](char x, uint8_t y) { return static_cast<uint8_t>(x) == y; }));
}

TEST(SpriteDataSet, TheToolWritesNoDataSetWithRowsOrListsMissing) {
  TempFolder folder;
  const std::string dir = std::string(KESTRANE_SOURCE_DIR) + "/assets/sprites";
  // These two files alone give rows 105-111, 137 and 181-433, so the gaps in the expected message
  // are exactly the other rows. The message is searched for as a substring, so further missing
  // lists may follow it.
  WriteWholeFile(folder / "moving.txt", ReadWholeFile(dir + "/moving.txt"));
  WriteWholeFile(folder / "scripts.txt", ReadWholeFile(dir + "/scripts.txt"));
  const ProgramRun run = RunProgram({KESTRANE_KASSET_PROGRAM, "sprites", folder / "S.DAT", folder / "t.cpp", folder.path()},
                                    std::chrono::seconds(120));
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("no recipe gives rows 0-104, 112-136, 138-180, the list flags, the list eventic2"),
            std::string::npos)
      << run.output;
  // The refusal must come before the sprite file is written, or a build could pick up an
  // incomplete one.
  EXPECT_FALSE(std::filesystem::exists(folder / "S.DAT"));
}

TEST(SpriteDataSet, RowsCarryTheTableNamesInTheToolAndInTheGame) {
  const std::vector<std::string> expected = ExpectedNames();
  // The loop indexes this list by row, so a wrong length has to stop the test here.
  ASSERT_EQ(expected.size(), static_cast<size_t>(kNumCritters));
  for (int r = 0; r < kNumCritters; ++r) {
    const size_t i = static_cast<size_t>(r);
    EXPECT_EQ(Built().rows[i].name, expected[i]) << "row " << r;
    // Tool and game are checked separately against the same list: Built() is what the recipes give
    // now, while critterNames and CritterFrameCount are what was compiled into the game.
    EXPECT_EQ(std::string(critterNames[r]), expected[i]) << "row " << r << " of the game's table";
    EXPECT_EQ(CritterFrameCount(r), static_cast<int>(Built().rows[i].frames.size())) << "row " << r;
  }
  // Colonists are flagged, nothing else is.
  for (int r = 0; r < kNumCritters; ++r) EXPECT_EQ(critters[r].flags, (r >= 105 && r <= 111) ? 8 : 0) << r;
}

// The game's frame tables describe the sprite file the tool draws: every frame of every row and
// list at the same place and size, unloaded, each array ended by a frame of width 0.
TEST(SpriteDataSet, TheGamesFrameTablesMatchTheSpriteFile) {
  const DataSet& set = Built();
  // An ASSERT in here leaves only the lambda, so one bad row or list does not keep the others from
  // being compared. The null check has to come first, since the game's array is indexed straight
  // after it.
  auto same = [](const objcel* game, const std::vector<BuiltFrame>& built, const std::string& what) {
    ASSERT_NE(game, nullptr) << what;
    for (size_t k = 0; k < built.size(); ++k) {
      const objcel& g = game[k];
      const BuiltFrame& b = built[k];
      ASSERT_TRUE(g.xOff == b.xOff && g.yOff == b.yOff && g.w == b.w && g.h == b.h && g.offset == b.offset)
          << what << " frame " << k << ": the game has " << g.w << "x" << g.h << " at " << g.offset << ", the file "
          << b.w << "x" << b.h << " at " << b.offset;
      EXPECT_EQ(g.pixelData, nullptr) << what << " frame " << k;
    }
    // One past the last built frame is the end marker. For a row with no frames it is the first
    // element, so even an empty row needs an array behind its pointer.
    EXPECT_EQ(game[built.size()].w, 0) << what << " ends after its frames";
  };
  for (int r = 0; r < kNumCritters; ++r) same(critters[r].baseObjcel, set.rows[static_cast<size_t>(r)].frames, "row " + std::to_string(r));
  const std::pair<objcel*, const char*> lists[] = {
      {flags_cels, "flags"}, {eventic2_cels, "eventic2"}, {racePicLarge_cels, "racepic_large"}, {racePicSmall_cels, "racepic_small"}};
  for (const auto& [cels, name] : lists) same(cels, set.lists.at(name), name);
}

// The least number of frames of each group of rows, by the frames the views and scripts ask for.
struct MinFrames {
  // Both ends of the range are included.
  int first, last, frames;
};
// Ranges may overlap, and then each entry is checked and the larger number decides: rows 22 to 104
// need 11 frames, but 24, 35 and 53 to 55 need 19. A row that no entry covers has no minimum here.
constexpr MinFrames kMinFrames[] = {
    {2, 2, 2},       {8, 8, 10},      {12, 12, 16},    {13, 13, 6},     {19, 19, 7},     {1, 1, 70},
    {22, 104, 11},   {24, 24, 19},    {35, 35, 19},    {53, 55, 19},    {105, 111, 14},  {112, 117, 6},
    {118, 119, 1},   {120, 120, 6},   {121, 121, 8},   {122, 122, 28},  {123, 135, 12},  {124, 136, 8},
    {137, 137, 8},   {138, 144, 21},  {145, 151, 16},  {152, 158, 1},   {159, 165, 8},   {166, 172, 7},
    {173, 179, 14},  {180, 180, 5},   {181, 181, 8},   {182, 186, 24},  {187, 187, 8},   {188, 188, 6},
    {189, 190, 8},   {191, 206, 4},   {207, 410, 42},  {411, 414, 8},   {415, 433, 16},
};

TEST(SpriteDataSet, EveryIndexedFrameExistsAndIsAtLeastAQuarterOpaque) {
  const DataSet& set = Built();
  for (const MinFrames& m : kMinFrames) {
    // Terrain rows alternate: rough sets at odd rows from 123, tree sets at even rows from 124.
    const int step = (m.first >= 123 && m.first <= 136) ? 2 : 1;
    for (int r = m.first; r <= m.last; r += step)
      EXPECT_GE(set.rows[static_cast<size_t>(r)].frames.size(), static_cast<size_t>(m.frames)) << "row " << r;
  }
  // Unlike the rows, the lists must have exactly these lengths.
  const std::pair<const char*, size_t> lists[] = {{"flags", 7}, {"eventic2", 6}, {"racepic_large", 7}, {"racepic_small", 7}};
  for (const auto& [name, count] : lists) EXPECT_EQ(set.lists.at(name).size(), count) << name;
  int faint = 0;
  auto check = [&](const std::string& what, const std::vector<BuiltFrame>& frames) {
    for (size_t k = 0; k < frames.size(); ++k) {
      const BuiltFrame& f = frames[k];
      const int opaque = Opaque(sprite_data::FramePixels(set, f));
      // Multiplying by four keeps the quarter in whole numbers: a 10 by 10 frame with 24 pixels
      // drawn gives 96 < 100 and is faint, one with 25 is not. The count goes up only for faint
      // frames and goes on past 20, so the messages are limited while the final check still sees
      // the full total.
      if (opaque * 4 < f.w * f.h && ++faint <= 20)
        ADD_FAILURE() << what << " frame " << k << ": " << opaque << " of " << f.w * f.h << " pixels drawn";
    }
  };
  for (int r = 0; r < kNumCritters; ++r) check("row " + std::to_string(r), set.rows[static_cast<size_t>(r)].frames);
  for (const auto& [name, frames] : set.lists) check(name, frames);
  EXPECT_EQ(faint, 0);
}

TEST(SpriteDataSet, NoFrameUsesAColourSpritesMayNotUse) {
  const DataSet& set = Built();
  std::map<int, int> barred;
  // Goes over the raw bytes of the file and not frame by frame, so every byte written is covered
  // whichever frame it belongs to. Zero is skipped because it means transparent. The map is
  // ordered, so the message names the lowest barred index.
  for (uint8_t b : set.file)
    if (b != 0 && !sprite_art::AllowedColour(b)) ++barred[b];
  EXPECT_TRUE(barred.empty()) << "first barred index " << (barred.empty() ? 0 : barred.begin()->first);
}

// The opaque extent of a frame relative to its anchor.
struct Extent {
  // Starts inside out, so that the first opaque pixel sets all four sides. A frame with nothing
  // drawn keeps these values, with left greater than right. Right and bottom are exclusive.
  int left = 1 << 20, right = -(1 << 20), top = 1 << 20, bottom = -(1 << 20);
};
Extent ExtentOf(const DataSet& set, const BuiltFrame& f) {
  const std::vector<uint8_t> px = sprite_data::FramePixels(set, f);
  Extent e;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x)
      if (px[static_cast<size_t>(y * f.w + x)] != 0) {
        // Adding the frame's offset turns a pixel position into one measured from the anchor. A
        // full 4 by 4 frame with xOff -2 and yOff -3 gives left -2, right 2, top -3 and bottom 1.
        e.left = std::min(e.left, x + f.xOff);
        e.right = std::max(e.right, x + f.xOff + 1);
        e.top = std::min(e.top, y + f.yOff);
        e.bottom = std::max(e.bottom, y + f.yOff + 1);
      }
  return e;
}

TEST(SpriteDataSet, BuildingFramesSpanTheirGroundAtTheAnchor) {
  const DataSet& set = Built();
  // The anchor is the bottom corner of the building's first tile (tile box corner + (50, 50)):
  // a size 1 building covers x -50..50 and rests on y 0; 2 by 2 from (-50, -75) over 200 by 100;
  // the platform from (-50, -150) over 500 by 250.
  std::map<int, int> sizeOfRow;
  for (const BUILD_STATS& b : buildingStats) {
    if (b.critterType < 22 || b.critterType > 104) continue;
    // A building of a race set names only the first row of its set, and the other six must be
    // filled in from it. Those first rows are 28 and every seventh row from 70, so 70, 77, 84, 91
    // and 98 within the range kept above.
    const bool raceSet = b.critterType == 28 || (b.critterType >= 70 && (b.critterType - 70) % 7 == 0);
    for (int k = 0; k < (raceSet ? 7 : 1); ++k) sizeOfRow[b.critterType + k] = b.size;
  }
  // With an empty map the loop below would check nothing and the test would pass.
  ASSERT_FALSE(sizeOfRow.empty());
  const int tol = 6;
  for (const auto& [row, size] : sizeOfRow) {
    const std::vector<BuiltFrame>& frames = set.rows[static_cast<size_t>(row)].frames;
    ASSERT_GE(frames.size(), 2u) << "row " << row;
    // The far edges follow from the start and extent given above: size 5 ends at -50 + 500 = 450
    // and -150 + 250 = 100, size 2 at -50 + 200 = 150 and -75 + 100 = 25. Any other size is
    // measured as a single tile. The top edge is not compared.
    const int left = -50, right = size == 5 ? 450 : size == 2 ? 150 : 50;
    const int bottom = size == 5 ? 100 : size == 2 ? 25 : 0;
    for (int k : {0, 1}) {
      const Extent e = ExtentOf(set, frames[static_cast<size_t>(k)]);
      EXPECT_NEAR(e.left, left, tol) << "row " << row << " frame " << k;
      EXPECT_NEAR(e.right, right, tol) << "row " << row << " frame " << k;
      EXPECT_NEAR(e.bottom, bottom, tol) << "row " << row << " frame " << k;
    }
  }
}

TEST(SpriteDataSet, RaceSetsShareOneShapeAndUseOnlyTheirRacesRamp) {
  const DataSet& set = Built();
  int sets = 0;
  // Stops while seven rows still fit, because each set found is read from first to first + 6.
  for (int first = 0; first + 6 < kNumCritters; ++first) {
    const std::string& name = set.rows[static_cast<size_t>(first)].name;
    // A set is found by the suffix of its first race. The length test comes first, since size() -
    // 3 on a shorter name would wrap round to a huge position.
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "_ch") != 0) continue;
    ++sets;
    const std::vector<BuiltFrame>& base = set.rows[static_cast<size_t>(first)].frames;
    for (int race = 0; race < 7; ++race) {
      const std::vector<BuiltFrame>& frames = set.rows[static_cast<size_t>(first + race)].frames;
      ASSERT_EQ(frames.size(), base.size()) << name << " race " << race;
      for (size_t k = 0; k < frames.size(); ++k) {
        const BuiltFrame &f = frames[k], &b = base[k];
        // This has to be an ASSERT: the pixel loop below walks both frames with one index, which
        // only works when they have the same size.
        ASSERT_TRUE(f.w == b.w && f.h == b.h && f.xOff == b.xOff && f.yOff == b.yOff)
            << name << " race " << race << " frame " << k << " is placed or sized differently";
        const std::vector<uint8_t> px = sprite_data::FramePixels(set, f), bp = sprite_data::FramePixels(set, b);
        int shapeDiffers = 0, foreign = 0;
        for (size_t i = 0; i < px.size(); ++i) {
          // Compares which pixels are drawn and not their colours, since the colours are meant to
          // differ between races.
          shapeDiffers += (px[i] != 0) != (bp[i] != 0);
          const int c = px[i];
          // The 56 ramp colours are seven groups of eight in race order, so an offset of 17 from
          // the first belongs to race 17 / 8 = 2. Colours outside the ramps are open to all races
          // and are not counted.
          if (c >= sprite_art::kRampFirst && c < sprite_art::kRampFirst + 56 && (c - sprite_art::kRampFirst) / 8 != race)
            ++foreign;
        }
        EXPECT_EQ(shapeDiffers, 0) << name << " race " << race << " frame " << k;
        EXPECT_EQ(foreign, 0) << name << " race " << race << " frame " << k << " uses another race's ramp";
      }
    }
  }
  // Keeps the test from passing when the suffix search finds no sets.
  EXPECT_GE(sets, 2);
  // Rows of one race outside a set (berserk Human, juggernaut Tarth) keep to that race's ramp too.
  for (int row = 403; row <= 410; ++row) {
    const std::string& name = set.rows[static_cast<size_t>(row)].name;
    const int race = name.ends_with("_hu") ? 2 : 5;
    for (const BuiltFrame& f : set.rows[static_cast<size_t>(row)].frames)
      for (uint8_t c : sprite_data::FramePixels(set, f))
        if (c >= sprite_art::kRampFirst && c < sprite_art::kRampFirst + 56) {
          ASSERT_EQ((c - sprite_art::kRampFirst) / 8, race) << name;
        }
  }
}

// One cell step per facing (0 north-east ... 7 north), in 24.8 fixed point.
constexpr int kStepX[8] = {4096, 8192, 4096, 0, -4096, -8192, -4096, 0};
// Y grows downwards, so the northern facings are negative. Divided by 256, a diagonal step is 16
// pixels across and 8 down or up, a step along x is 32 and one along y is 16, so neither the
// lengths nor the angles between facings are equal.
constexpr int kStepY[8] = {-2048, 0, 2048, 4096, 2048, 0, -2048, -4096};

// The facing whose step the frame's marker (relative to the anchor) lies nearest in direction; -1
// without a marker.
int MarkerFacing(const DataSet& set, const BuiltFrame& f) {
  const std::vector<uint8_t> px = sprite_data::FramePixels(set, f);
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x)
      if (px[static_cast<size_t>(y * f.w + x)] == sprite_art::kCyan) {
        // Sums the centres of the marker's pixels, hence the half; divided by the count below,
        // this gives the marker's middle measured from the anchor.
        sx += x + f.xOff + 0.5;
        sy += y + f.yOff + 0.5;
        ++n;
      }
  if (n == 0) return -1;
  sx /= n;
  sy /= n;
  int best = -1;
  double bestCos = -2;
  for (int d = 0; d < 8; ++d) {
    // The cosine of the angle between marker and step. Dividing by both lengths matters because
    // the steps are not equally long: for a marker at (16, 8) the bare products are 512 for facing
    // 1 and 320 for facing 2, though facing 2 is exactly its direction. The cosines are about 0.89
    // and 1.
    const double c = (sx * kStepX[d] + sy * kStepY[d]) / (std::hypot(sx, sy) * std::hypot(kStepX[d], kStepY[d]));
    if (c > bestCos) {
      bestCos = c;
      best = d;
    }
  }
  return best;
}

TEST(SpriteDataSet, UnitsAndTheRoadVehicleShowTheirFacingByTheirMarker) {
  const DataSet& set = Built();
  for (int row = 207; row <= 410; ++row) {
    const std::vector<BuiltFrame>& frames = set.rows[static_cast<size_t>(row)].frames;
    ASSERT_EQ(frames.size(), 42u) << row;
    // Frames come in fives per facing, so frame 17 must face 17 / 5 = 3. Frame 40 is the wreck,
    // and frame 41 is covered only by the count.
    for (int k = 0; k < 40; ++k)
      EXPECT_EQ(MarkerFacing(set, frames[static_cast<size_t>(k)]), k / 5) << "row " << row << " frame " << k;
    EXPECT_EQ(MarkerFacing(set, frames[40]), -1) << "a wreck faces nowhere";
  }
  const std::vector<BuiltFrame>& vehicle = set.rows[137].frames;
  ASSERT_EQ(vehicle.size(), 8u);
  // The vehicle's frames start one facing earlier than the units' do: frame 0 shows facing 7,
  // frame 1 facing 0 and frame 7 facing 6.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(MarkerFacing(set, vehicle[static_cast<size_t>(k)]), (k + 7) % 8) << k;
}

TEST(SpriteDataSet, MuzzleFlashesSitAtTheFrontOfTheirUnits) {
  const DataSet& set = Built();
  // Each flash row and the first row of the unit set that fires it.
  const std::pair<int, int> flashes[] = {{415, 375}, {416, 382}, {417, 389}, {418, 396}, {419, 228}, {420, 235},
                                         {421, 242}, {422, 354}, {423, 361}, {424, 368}, {425, 207}, {426, 221},
                                         {427, 312}, {428, 319}, {429, 326}, {430, 333}, {431, 340}, {432, 347},
                                         {433, 256}};
  for (const auto& [flashRow, unitRow] : flashes) {
    for (int f = 0; f < 8; ++f) {
      // A unit has five frames per facing and a flash two, so 5 * f and 2 * f are the first frame
      // of facing f in each. Only the first race's unit row is measured; the shape test above
      // holds the rest of the set to the same outline.
      const Extent unit = ExtentOf(set, set.rows[static_cast<size_t>(unitRow)].frames[static_cast<size_t>(5 * f)]);
      const Extent flash = ExtentOf(set, set.rows[static_cast<size_t>(flashRow)].frames[static_cast<size_t>(2 * f)]);
      const int grow = 4;
      // An overlap test between two boxes, with the unit's box grown by four pixels on each side.
      // A flash just off the muzzle still passes, and one that floats free of its unit does not.
      EXPECT_TRUE(flash.left < unit.right + grow && flash.right > unit.left - grow && flash.top < unit.bottom + grow &&
                  flash.bottom > unit.top - grow)
          << "row " << flashRow << " facing " << f << " flashes away from its unit";
      const int centre = flash.left + flash.right;  // twice the flash's centre, from the anchor
      // Facings 3 and 7 step straight down and up and have no front side along x, so only the
      // overlap is checked for them.
      if (kStepX[f] != 0) {
        EXPECT_EQ(centre > 0, kStepX[f] > 0) << "row " << flashRow << " facing " << f << " flashes behind its unit";
      }
    }
  }
}

TEST(SpriteDataSet, EffectsGrowThenFade) {
  const DataSet& set = Built();
  struct Run {
    // Variants are runs of equal length stored one after another in the row: 24 frames with 3
    // variants make runs of 8, and variant 1 starts at frame 8.
    int row, variants;
  };
  const Run runs[] = {{181, 1}, {182, 3}, {183, 3}, {184, 3}, {185, 3}, {186, 3}, {187, 1}, {188, 1},
                      {189, 1}, {190, 1}, {411, 1}, {412, 1}, {413, 1}, {414, 1}};
  for (const Run& run : runs) {
    const std::vector<BuiltFrame>& frames = set.rows[static_cast<size_t>(run.row)].frames;
    const size_t per = frames.size() / static_cast<size_t>(run.variants);
    // The peak may be neither the first nor the last frame, which takes at least three.
    ASSERT_GE(per, 3u) << run.row;
    for (int v = 0; v < run.variants; ++v) {
      std::vector<int> opaque;
      for (size_t k = 0; k < per; ++k) opaque.push_back(Opaque(sprite_data::FramePixels(set, frames[v * per + k])));
      // max_element gives the first of equal maxima. Counts of 5, 9, 9, 4 put the peak at 1, and
      // the second 9 is then judged as part of the fade, where staying equal is allowed.
      const size_t peak = static_cast<size_t>(std::max_element(opaque.begin(), opaque.end()) - opaque.begin());
      EXPECT_GT(peak, 0u) << "row " << run.row << " variant " << v << " starts at its largest";
      EXPECT_LT(peak, per - 1) << "row " << run.row << " variant " << v << " ends at its largest";
      for (size_t k = 1; k < per; ++k) {
        if (k <= peak) {
          EXPECT_GE(opaque[k], opaque[k - 1]) << "row " << run.row << " variant " << v << " frame " << k;
        } else {
          EXPECT_LE(opaque[k], opaque[k - 1]) << "row " << run.row << " variant " << v << " frame " << k;
        }
      }
    }
  }
}

TEST(SpriteDataSet, TheGamesTablesPointIntoTheScriptPool) {
  const DataSet& set = Built();
  // The word-by-word comparison indexes the built pool up to the game's length, so the two lengths
  // have to agree first.
  ASSERT_EQ(spriteScriptPoolWords, static_cast<int32_t>(set.pool.size()));
  for (int32_t i = 0; i < spriteScriptPoolWords; ++i) ASSERT_EQ(spriteScriptPool[i], set.pool[static_cast<size_t>(i)]) << i;
  for (int r = 0; r < kNumCritters; ++r) {
    const int32_t at = set.rows[static_cast<size_t>(r)].scriptPosition;
    // Compares addresses, not contents: the game's row must point at its script's first word
    // inside the pool, or be null where the data set has -1.
    EXPECT_EQ(critters[r].script, at < 0 ? nullptr : spriteScriptPool + at) << "row " << r;
    EXPECT_EQ(critters[r].baseSpeed, set.rows[static_cast<size_t>(r)].baseSpeed) << "row " << r;
  }
  // Each moving family runs the script its rows need.
  EXPECT_EQ(set.rows[105].script, "citiz");
  EXPECT_EQ(set.rows[137].script, "vehic");
  EXPECT_EQ(set.rows[207].script, "unit_muzzle");
  // Rows 207 and 270 are both units but run different scripts. The first of them is paired with a
  // flash row in the muzzle test above, the second is not.
  EXPECT_EQ(set.rows[270].script, "unit");
  EXPECT_EQ(set.rows[184].script, "explosion");
  EXPECT_EQ(set.rows[415].script, "muzzle");
  EXPECT_EQ(set.rows[191].script, "missile");
}

// --- contact sheets of the moving families -----------------------------------------------------

using sheet_png::SheetRgb;
using sheet_png::WriteRgbPng;

// Every frame of the rows given, one row of the sheet per sprite row, each frame in a cell of
// its own with its anchor marked, enlarged `scale` times. Written under the build folder for
// looking at the pictures; each must read back as drawn.
TEST(SpriteDataSet, MovingContactSheetsAreWrittenAndReadBack) {
  const DataSet& set = Built();
  struct Family {
    // The sheet's name without folder or extension; both are added when it is written.
    const char* file;
    std::vector<int> rows;
  };
  const Family families[] = {
      {"moving_colonists", {105, 106, 107, 108, 109, 110, 111}},
      {"moving_vehicle_missiles", {137, 191, 192, 193, 194, 195, 199, 203}},
      {"moving_infantry", {249, 263, 270, 277, 284, 291, 298, 305, 403, 410}},
      {"moving_vehicles", {207, 214, 256, 375, 382, 389, 396}},
      {"moving_aircraft", {221, 228, 235, 242}},
      {"moving_ships", {312, 319, 326, 333, 340, 347, 354, 361, 368}},
      {"moving_effects", {181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 411, 412, 413, 414}},
      {"moving_muzzles", {415, 419, 422, 425, 426, 427, 428, 429, 430, 431, 432, 433}},
  };
  const std::string folder = std::string(KESTRANE_BINARY_DIR) + "/sprite_sheets";
  std::filesystem::create_directories(folder);
  const int scale = 2;
  for (const Family& fam : families) {
    // Cells as wide and tall as the family's largest extent around the anchor.
    int left = 0, right = 1, top = 0, bottom = 1, columns = 0;
    for (int row : fam.rows)
      for (const BuiltFrame& f : set.rows[static_cast<size_t>(row)].frames) {
        left = std::min(left, static_cast<int>(f.xOff));
        top = std::min(top, static_cast<int>(f.yOff));
        right = std::max(right, f.xOff + f.w);
        bottom = std::max(bottom, f.yOff + f.h);
        columns = std::max(columns, static_cast<int>(set.rows[static_cast<size_t>(row)].frames.size()));
      }
    // The extra two leave a border one pixel wide on each side of the cell, before enlargement.
    const int cellW = right - left + 2, cellH = bottom - top + 2;
    const int w = columns * cellW * scale, h = static_cast<int>(fam.rows.size()) * cellH * scale;
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h), SheetRgb(1));
    // Takes a position in unscaled sheet pixels and fills the matching block of scale by scale. It
    // does not test bounds, so callers have to stay within the cells that w and h were computed
    // from.
    auto put = [&](int x, int y, uint32_t c) {
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          rgb[static_cast<size_t>(y * scale + dy) * static_cast<size_t>(w) + static_cast<size_t>(x * scale + dx)] = c;
    };
    // The first opaque pixel drawn is remembered with its colour, to be looked up in the file
    // afterwards. Its position is kept in enlarged pixels, as the image is read that way.
    uint32_t probe = 0;
    int probeX = -1, probeY = -1;
    for (size_t line = 0; line < fam.rows.size(); ++line) {
      const std::vector<BuiltFrame>& frames = set.rows[static_cast<size_t>(fam.rows[line])].frames;
      for (size_t k = 0; k < frames.size(); ++k) {
        // The anchor's place on the sheet. Taking away left and top moves the family's outermost
        // pixel to just inside the border: with left at -10 and cells 22 wide, the anchor of the
        // second cell is at 22 + 1 + 10 = 33.
        const int cx = static_cast<int>(k) * cellW + 1 - left, cy = static_cast<int>(line) * cellH + 1 - top;
        for (int y = top; y < bottom; ++y)
          for (int x = left; x < right; ++x) put(cx + x, cy + y, SheetRgb(0));
        const BuiltFrame& f = frames[k];
        const std::vector<uint8_t> px = sprite_data::FramePixels(set, f);
        for (int y = 0; y < f.h; ++y)
          for (int x = 0; x < f.w; ++x) {
            const uint8_t c = px[static_cast<size_t>(y * f.w + x)];
            // Transparent pixels leave the cell's background showing and must not become the
            // probe.
            if (c == 0) continue;
            put(cx + f.xOff + x, cy + f.yOff + y, SheetRgb(c));
            if (probeX < 0) {
              probe = SheetRgb(c);
              probeX = (cx + f.xOff + x) * scale;
              probeY = (cy + f.yOff + y) * scale;
            }
          }
        // As bottom is exclusive, this is the cell's last line, in the border, where no frame
        // reaches. The mark can therefore never cover the probe pixel.
        put(cx, cy + bottom, 0xFF00FFu);  // the anchor's column, under the cell
      }
    }
    const std::string path = folder + "/" + fam.file + ".png";
    ASSERT_TRUE(WriteRgbPng(path, w, h, rgb)) << path;
    screenshot::Image image;
    ASSERT_TRUE(screenshot::ReadPng(path, &image)) << path;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    // Still -1 if the whole family drew nothing, so this must hold before the position is used to
    // read the image.
    ASSERT_GE(probeX, 0) << fam.file;
    EXPECT_EQ(image.At(probeX, probeY), probe) << fam.file;
    // The opposite corner of the same enlarged block, which shows that the pixel was enlarged in
    // both directions.
    EXPECT_EQ(image.At(probeX + scale - 1, probeY + scale - 1), probe) << fam.file;
  }
}

}  // namespace sprite_data_test
