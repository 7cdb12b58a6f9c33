// The unit pictures of the army screen and the unit lists (UL01), the selection rings over them
// (SL01) and the rank badges (AW01), read back from the library the build writes: every picture
// the unit list's picture choice or the army screen's ring choice can ask for is there, is a
// 32 by 32 cell, shows its unit in its owner's race ramp, and the rings sit where the unit stands.
// The recipe reader refuses recipes that do not hold together.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/military/unit_tables.h"
#include "engine/state/globals.h"
#include "gamelib/gfx_art_fixture.h"
#include "presentation/game_drawing.h"
#include "presentation/game_library.h"
#include "screens/unit_list.h"
#include "support/sheet_png.h"
#include "tools/sprite_art.h"
#include "tools/unit_pictures.h"

namespace unit_pictures_test {

const std::string kMainLibrary = KESTRANE_BINARY_DIR "/game/kestkav.cam";
constexpr int kSide = kUnitCell;
constexpr int kRaces = 7;

bool InRamp(int index, int race) { return index >= 144 + 8 * race && index < 152 + 8 * race; }
int RampOf(int index) { return index >= 144 && index < 144 + 8 * kRaces ? (index - 144) / 8 : -1; }

// One cell read back from a tile: palette indices, -1 where transparent.
struct Cell {
  int w = 0, h = 0;
  std::vector<int> px;
  std::vector<uint32_t> colours;  // the tile's palette as 0xRRGGBB
  bool present = false;

  int At(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
  int Opaque() const { return static_cast<int>(std::count_if(px.begin(), px.end(), [](int c) { return c >= 0; })); }
  std::set<int> Ramps() const {
    std::set<int> ramps;
    for (int c : px)
      if (RampOf(c) >= 0) ramps.insert(RampOf(c));
    return ramps;
  }
  // The opaque pixels' box: left, top, right, bottom (inclusive); right < 0 when blank.
  std::array<int, 4> Box() const {
    std::array<int, 4> b = {w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (At(x, y) >= 0) b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
    return b;
  }
};

class UnitPictures : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    StartInMemory(8);
    ASSERT_NE(AddKvLibDesciptor(kMainLibrary.c_str()), nullptr) << "the build writes " << kMainLibrary;
    for (const char* id : {"UL01", "SL01", "AW01"}) {
      MPHandle h = LoadCountedResource(kResImageSet, KVLibCode(id[0], id[1], id[2], id[3]));
      ASSERT_NE(h, nullptr) << id;
      handles_[id] = h;
    }
    savedRace_ = player[0].race;
  }
  void TearDown() override {
    player[0].race = savedRace_;
    for (auto& [id, h] : handles_) {
      LockMPHandle(h, 0);
      ReleaseResource(h);
    }
    ArtTest::TearDown();
  }

  ImageDef* Image(const char* id) { return static_cast<ImageDef*>(LockMPHandle(handles_.at(id), 1)); }

  Cell Read(const char* id, uint32_t set, int dir) {
    Cell cell;
    MPHandle tile = ImgGetTileEx(Image(id), set, dir, 0);
    if (tile == nullptr) return cell;
    const auto* t = static_cast<const TileHdr*>(LockMPHandle(tile, 1));
    cell.present = true;
    cell.w = TileWidth(t);
    cell.h = TileHeight(t);
    for (int y = 0; y < cell.h; ++y) {
      for (int x = 0; x < cell.w; ++x) {
        int32_t v = 0;
        cell.px.push_back(GetTilePixelValue(t, x, y, &v) ? v : -1);
      }
    }
    if (TilePaletteCount(t) > 0) {
      const KVPalette* pal = PointTILEPalette(const_cast<TileHdr*>(t), 0);
      const KVRGB* e = KVPaletteEntries(const_cast<KVPalette*>(pal));
      for (int i = 0; i < pal->colorCount; ++i) cell.colours.push_back(uint32_t{e[i].red} << 16 | uint32_t{e[i].green} << 8 | e[i].blue);
    }
    LockMPHandle(tile, 0);
    return cell;
  }

  std::map<std::string, MPHandle> handles_;
  int8_t savedRace_ = 0;
};

// The unit list's picture of a unit type for an owner of the race (set 0: none).
GLArtDef UnitPic(int type, int race) {
  player[0].race = static_cast<int8_t>(race);
  GLArtDef art{};
  GetUnitPic(&art, 0, type);
  return art;
}

// The army screen's selection ring for a unit picture: its set and direction.
std::pair<uint32_t, int> RingFor(const GLArtDef& art, int type) {
  const int frame = unitStats[type].frame;
  switch (art.set) {
    case 9032: return {8032, frame};
    case 9033: return {8033, frame};
    case 9016:
    case 9001: return {8001, 0};
    case 9007: return {8007, frame};
    default: return {0, 0};
  }
}

bool Raceless(int type) { return unitStats[type].unitClass == UC_MISSILE || unitStats[type].unitClass == UC_MINE; }

TEST_F(UnitPictures, EveryUnitTypeShowsItsOwnPictureInItsOwnersRamp) {
  std::map<std::pair<uint32_t, int>, int> typeAt;  // (set, dir) of race 0 -> first type there
  for (int type = 1; type < TOTAL_UNIT_TYPES; ++type) {
    SCOPED_TRACE(unitStats[type].name);
    std::vector<std::vector<int>> byRace;
    for (int race = 0; race < kRaces; ++race) {
      SCOPED_TRACE(race);
      const GLArtDef art = UnitPic(type, race);
      if (unitStats[type].unitClass == UC_FORT) {
        EXPECT_EQ(art.set, 0u) << "a fort has no list picture";
        continue;
      }
      const Cell cell = Read("UL01", art.set, art.dir);
      ASSERT_TRUE(cell.present) << "set " << art.set << " direction " << art.dir;
      ASSERT_EQ(cell.w, kSide);
      ASSERT_EQ(cell.h, kSide);
      EXPECT_GT(cell.Opaque(), 60) << "a unit, not a speck";
      const std::set<int> ramps = cell.Ramps();
      if (Raceless(type)) {
        EXPECT_TRUE(ramps.empty()) << "missiles and mines wear no race";
      } else {
        EXPECT_EQ(ramps, std::set<int>{race}) << "drawn in the owner's ramp alone";
        // On deeper ports the tile's own palette gives the colours: the play palette's ramp.
        ASSERT_EQ(cell.colours.size(), 256u);
        const auto& q = planetsPal[static_cast<size_t>(148 + 8 * race)];
        EXPECT_EQ(cell.colours[static_cast<size_t>(148 + 8 * race)],
                  uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue);
      }
      byRace.push_back(cell.px);
      if (race == 0) typeAt.emplace(std::make_pair(art.set, art.dir), type);
    }
    if (!Raceless(type) && unitStats[type].unitClass != UC_FORT) {
      for (int race = 1; race < kRaces; ++race) EXPECT_NE(byRace[static_cast<size_t>(race)], byRace[0]) << race;
    }
  }
  // Types that share a picture are the ones the unit table gives one frame (militia and scout,
  // the mines); every other pair of types looks different.
  std::map<std::vector<int>, std::vector<int>> byPicture;
  for (const auto& [at, type] : typeAt) byPicture[Read("UL01", at.first, at.second).px].push_back(type);
  EXPECT_EQ(byPicture.size(), typeAt.size());
  for (const auto& [picture, types] : byPicture) EXPECT_EQ(types.size(), 1u) << unitStats[types[0]].name << " looks like " << unitStats[types.back()].name;
  // Types 23 and 24 are the militia and the scout, 37 and 38 the land and the sea mine.
  const GLArtDef militia = UnitPic(23, 0), scout = UnitPic(24, 0), land = UnitPic(37, 0), sea = UnitPic(38, 0);
  EXPECT_EQ(std::make_pair(militia.set, militia.dir), std::make_pair(scout.set, scout.dir));
  EXPECT_EQ(std::make_pair(land.set, land.dir), std::make_pair(sea.set, sea.dir));
}

TEST_F(UnitPictures, EveryDirectionOfEverySetIsACellAndTheUnusedFramesAreDrawnToo) {
  const std::pair<uint32_t, int> sets[] = {{9001, 7}, {9007, 56}, {9016, 49}, {9032, 98}, {9033, 5}};
  for (const auto& [set, directions] : sets) {
    for (int dir = 0; dir <= directions; ++dir) {
      SCOPED_TRACE(std::to_string(set) + " direction " + std::to_string(dir));
      const Cell cell = Read("UL01", set, dir);
      if (dir == directions) {
        EXPECT_FALSE(cell.present) << "no more directions than the unit list asks for";
        continue;
      }
      ASSERT_TRUE(cell.present);
      EXPECT_EQ(cell.w, kSide);
      EXPECT_EQ(cell.h, kSide);
      EXPECT_GT(cell.Opaque(), 60);
    }
  }
}

TEST_F(UnitPictures, SelectionRingsSurroundWhereTheUnitStands) {
  for (int type = 1; type < TOTAL_UNIT_TYPES; ++type) {
    if (unitStats[type].unitClass == UC_FORT) continue;
    SCOPED_TRACE(unitStats[type].name);
    const GLArtDef art = UnitPic(type, 3);
    const auto [set, dir] = RingFor(art, type);
    const Cell ring = Read("SL01", set, dir);
    ASSERT_TRUE(ring.present) << "set " << set << " direction " << dir;
    ASSERT_EQ(ring.w, kSide);
    ASSERT_EQ(ring.h, kSide);
    EXPECT_GT(ring.Opaque(), 30);
    EXPECT_LT(ring.Opaque(), kSide * kSide / 4) << "a ring, transparent elsewhere";
    for (int c : ring.px) EXPECT_TRUE(c < 0 || c == sprite_art::kLightGreen || c == sprite_art::kGreen) << c;
    // Around the unit's lowest row: the ring reaches below it and spans it from side to side.
    const Cell unit = Read("UL01", art.set, art.dir);
    const auto u = unit.Box(), r = ring.Box();
    int feetLeft = kSide, feetRight = -1;
    for (int x = 0; x < kSide; ++x) {
      if (unit.At(x, u[3]) >= 0) {
        feetLeft = std::min(feetLeft, x);
        feetRight = std::max(feetRight, x);
      }
    }
    EXPECT_GE(r[3], u[3]) << "below the feet";
    EXPECT_LE(r[1], u[3]) << "and up around them";
    EXPECT_LE(r[0], feetLeft);
    EXPECT_GE(r[2], feetRight);
  }
  // Each ring set has exactly the directions the choice can give.
  const std::pair<uint32_t, int> sets[] = {{8001, 1}, {8007, 8}, {8032, 14}, {8033, 5}};
  for (const auto& [set, directions] : sets) {
    EXPECT_TRUE(Read("SL01", set, directions - 1).present) << set;
    EXPECT_FALSE(Read("SL01", set, directions).present) << set;
  }
}

TEST_F(UnitPictures, RankBadgesSitInTheTopCornerAndGrow) {
  int previous = 0;
  std::set<std::vector<int>> seen;
  for (uint32_t set : {1003u, 1004u, 1005u}) {
    SCOPED_TRACE(set);
    const Cell badge = Read("AW01", set, 0);
    ASSERT_TRUE(badge.present);
    ASSERT_EQ(badge.w, kSide);
    ASSERT_EQ(badge.h, kSide);
    const auto b = badge.Box();
    EXPECT_GE(b[0], kSide / 2) << "in the right half";
    EXPECT_LT(b[3], kSide / 2) << "in the top half";
    EXPECT_GT(badge.Opaque(), previous) << "each rank shows more than the one below";
    previous = badge.Opaque();
    EXPECT_TRUE(seen.insert(badge.px).second);
  }
}

// A contact sheet of every picture with its ring and the badges on the build folder, for looking
// at the art: one line a set and race, the rings below, three times the size.
TEST_F(UnitPictures, AContactSheetIsWritten) {
  constexpr int kScale = 3, kPitch = kSide + 2, kPerLine = 14;
  struct Line {
    const char* id;
    uint32_t set;
    int first, count;
    uint32_t ringSet = 0;
    bool ringPerFrame = false;
  };
  std::vector<Line> lines;
  for (int race = 0; race < kRaces; ++race) {
    lines.push_back({"UL01", 9016, race * 7, 7, 8001, false});
    lines.push_back({"UL01", 9001, race, 1, 8001, false});
    lines.push_back({"UL01", 9007, race * 8, 8, 8007, true});
    lines.push_back({"UL01", 9032, race * 14, 14, 8032, true});
  }
  lines.push_back({"UL01", 9033, 0, 5, 8033, true});
  lines.push_back({"AW01", 1003, 0, 1});
  lines.push_back({"AW01", 1004, 0, 1});
  lines.push_back({"AW01", 1005, 0, 1});
  const int w = kPerLine * kPitch * kScale, h = static_cast<int>(lines.size()) * kPitch * kScale;
  std::vector<uint32_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h), 0x5A6E82u);
  auto put = [&](const Cell& cell, int col, int row) {
    for (int y = 0; y < cell.h; ++y)
      for (int x = 0; x < cell.w; ++x) {
        const int c = cell.At(x, y);
        if (c < 0) continue;
        const auto& q = planetsPal[static_cast<size_t>(c)];
        const uint32_t v = uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue;
        for (int sy = 0; sy < kScale; ++sy)
          for (int sx = 0; sx < kScale; ++sx)
            rgb[static_cast<size_t>(((row * kPitch + y) * kScale + sy) * w + (col * kPitch + x) * kScale + sx)] = v;
      }
  };
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    for (int k = 0; k < line.count; ++k) {
      if (line.ringSet != 0) put(Read("SL01", line.ringSet, line.ringPerFrame ? k : 0), k, static_cast<int>(l));
      const Cell cell = Read(line.id, line.set, line.first + k);
      ASSERT_TRUE(cell.present) << line.set << " " << line.first + k;
      put(cell, k, static_cast<int>(l));
    }
  }
  const std::string folder = std::string(KESTRANE_BINARY_DIR) + "/sprite_sheets";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/unit_pictures.png";
  ASSERT_TRUE(sheet_png::WriteRgbPng(path, w, h, rgb)) << path;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST(UnitPictureRecipe, RecipesThatDoNotHoldTogetherAreRefusedAtTheirLine) {
  const std::string head = "tiles 100\nring-tiles 200\n";
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"units 1 race 2 each inf1 robot\n", "line 3: no unit picture \"robot\""},
      {"units 1 race 2 each inf1 militia+robot\n", "line 3: no unit picture \"robot\""},
      {"units 1 race 2 each inf1\nunits 1 plain 3 each mine\n", "line 4: set 1 is given twice"},
      {"units 1 race 2 each inf1\nunits 3 plain 2 one mine\n", "line 4: ring set 2 is given both one ring and a ring a frame"},
      {"units 1 race 2 each inf1\nunits 3 plain 2 each mine warhead1\n", "line 4: ring set 2 is given two frame counts"},
      {"units 1 race 2 every inf1\n", "line 3: cannot read \"units 1 race 2 every inf1\""},
      {"", "line 2: no units statement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UnitPictureRecipe recipe;
    std::string why;
    EXPECT_FALSE(ReadUnitPictureRecipe(head + c.text, &recipe, &why));
    EXPECT_EQ(why, c.why);
  }
  UnitPictureRecipe recipe;
  std::string why;
  EXPECT_FALSE(ReadUnitPictureRecipe("tiles 100\nunits 1 race 2 each inf1\n", &recipe, &why));
  EXPECT_EQ(why, "line 2: no tiles or ring-tiles statement");
}

TEST(UnitPictureRecipe, RaceSetsRepeatThePicturesPerRaceAndPairsStandSideBySide) {
  UnitPictureRecipe recipe;
  std::string why;
  ASSERT_TRUE(ReadUnitPictureRecipe("tiles 100\nring-tiles 200\n"
                                    "units 5 race 6 one militia militia+scout\n"
                                    "units 7 plain 8 each mine\n",
                                    &recipe, &why))
      << why;
  ASSERT_EQ(recipe.sets.size(), 2u);
  const UnitPictureSet& troops = recipe.sets[0];
  EXPECT_EQ(troops.Directions(), 14);
  EXPECT_EQ(recipe.sets[1].Directions(), 1);
  // Direction 2 r + k: picture k in race r.
  auto ramps = [](const std::vector<uint8_t>& cell) {
    std::set<int> r;
    for (uint8_t c : cell)
      if (RampOf(c) >= 0) r.insert(RampOf(c));
    return r;
  };
  EXPECT_EQ(ramps(UnitPictureCell(troops, 5)), std::set<int>{2});
  EXPECT_EQ(ramps(UnitPictureCell(troops, 13)), std::set<int>{6});
  EXPECT_TRUE(UnitPictureCell(troops, 14).empty());
  // The pair spreads wider than either unit alone.
  auto width = [](const std::vector<uint8_t>& cell) {
    int left = kSide, right = -1;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (cell[static_cast<size_t>(y * kSide + x)] != 0) left = std::min(left, x), right = std::max(right, x);
    return right - left;
  };
  EXPECT_GT(width(UnitPictureCell(troops, 1)), width(UnitPictureCell(troops, 0)) + 8);
  // One ring for the whole set; none beyond it, none for a set the recipe does not name.
  const std::vector<UnitRingSet> rings = UnitRingSets(recipe);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].set, 6u);
  EXPECT_EQ(rings[0].directions, 1);
  EXPECT_FALSE(UnitRingCell(recipe, 6, 0).empty());
  EXPECT_TRUE(UnitRingCell(recipe, 6, 1).empty());
  EXPECT_TRUE(UnitRingCell(recipe, 9, 0).empty());
}

}  // namespace unit_pictures_test
