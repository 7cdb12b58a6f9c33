// Planet pictures of the recipe language: a globe of the asked radius on night sky, its sea and
// ice caps in the shares asked, every ground in the entries its band names with the band's colour
// at the flat light level, a grid when asked; and the planet lines the compiler refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/recipe_pictures.h"
#include "tools/resource_library_writer.h"

namespace planet_recipe_test {

// A decoded 8-bit solid tile: its indices and its palette (red, green, blue a entry).
struct Tile {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> rgb;
  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

Tile Decode(const std::vector<uint8_t>& bytes) {
  Tile t;
  EXPECT_EQ(U16(bytes, 0), 1u) << "a solid tile";
  t.height = static_cast<int>(U16(bytes, 2));
  t.width = static_cast<int>(U16(bytes, 4));
  t.pixels.assign(bytes.begin() + 26, bytes.begin() + 26 + t.width * t.height);
  const size_t palette = U32(bytes, 22) + 8;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) t.rgb.push_back(bytes[palette + 4 * i + k]);
  return t;
}

std::vector<Tile> Compile(const std::string& recipe) {
  LibraryContents contents;
  std::string error;
  EXPECT_TRUE(CompileRecipePictures(recipe, &contents, &error)) << error;
  std::vector<Tile> tiles;
  for (const LibraryType& type : contents.types)
    if (type.type == FourCharCode("TILE"))
      for (const LibraryResource& r : type.resources) tiles.push_back(Decode(r.bytes));
  return tiles;
}

// Grounds in entries 16..79, eight each: peak 16, dry 24, steep 32, meadow 40, land 48, wood 56,
// water 64, marsh 72.
const std::string kBands =
    "image PLNT\ncolours 256\n"
    "band peak 16 240 240 240\nband dry 24 170 160 90\nband steep 32 120 105 85\n"
    "band meadow 40 110 170 70\nband land 48 80 140 60\nband wood 56 35 95 40\n"
    "band water 64 30 80 170\nband marsh 72 85 110 70\n";

bool InBlock(int v, int first) { return v >= first && v < first + 8; }

TEST(PlanetRecipe, AGlobeOfItsRadiusWithItsSeaAndIceOnNightSky) {
  const std::vector<Tile> tiles = Compile(kBands +
                                          "planet 1 1 145 40 5 60 0\n"
                                          "planet 2 2 145 69 5 60 0\n"
                                          "planet 3 3 145 69 5 0 20\n");
  ASSERT_EQ(tiles.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Tile& t = tiles[static_cast<size_t>(k)];
    ASSERT_EQ(t.width, 145);
    ASSERT_EQ(t.height, 145);
    const int radius = k == 0 ? 40 : 69;
    int globe = 0, water = 0, sky = 0, stars = 0, other = 0;
    for (int y = 0; y < 145; ++y)
      for (int x = 0; x < 145; ++x) {
        const int v = t.At(x, y);
        const int dx = x - 72, dy = y - 72;
        if (dx * dx + dy * dy > (radius + 1) * (radius + 1)) {
          // Outside the globe: night sky and a few stars.
          if (v == 0) ++sky;
          else if (v == 255) ++stars;
          else ++other;
        } else if (dx * dx + dy * dy < (radius - 1) * (radius - 1)) {
          ++globe;
          if (v < 16 || v >= 80) ++other;
          if (InBlock(v, 64)) ++water;
        }
      }
    EXPECT_EQ(other, 0);
    EXPECT_GT(stars, 0);
    EXPECT_GT(sky, 20 * stars);
    const double sea = 100.0 * water / globe;
    if (k < 2) {
      EXPECT_NEAR(sea, 60.0, 5.0);
    } else {
      EXPECT_EQ(water, 0);
      // The ice caps: the globe's top is peak (ice), its middle is not.
      EXPECT_TRUE(InBlock(t.At(72, 72 - radius + 3), 16));
      EXPECT_FALSE(InBlock(t.At(72, 72), 16));
    }
    // Lit from the upper left: the upper-left limb is lighter than the lower-right one.
    const int lit = t.At(72 - radius / 2, 72 - radius / 2) & 7, dark = t.At(72 + radius / 2, 72 + radius / 2) & 7;
    EXPECT_GT(lit, dark);
  }
}

TEST(PlanetRecipe, BandsColourTheirEightEntriesAroundTheFlatLevel) {
  const std::vector<Tile> tiles = Compile(kBands + "planet 1 1 64 30 9 50 10 grid\nplanet 2 2 64 30 9 50 10\n");
  ASSERT_EQ(tiles.size(), 2u);
  const Tile& t = tiles[0];
  // Entry first + 3 is the band's colour; entry first darkens it to 40 percent; first + 7 whitens.
  const auto entry = [&](int i) { return std::vector<int>{t.rgb[3 * i], t.rgb[3 * i + 1], t.rgb[3 * i + 2]}; };
  EXPECT_EQ(entry(64 + 3), (std::vector<int>{30, 80, 170}));
  EXPECT_EQ(entry(64), (std::vector<int>{12, 32, 68}));
  EXPECT_EQ(entry(48 + 3), (std::vector<int>{80, 140, 60}));
  EXPECT_GT(entry(48 + 7)[0], 80);
  // The grid draws its lines in the peak's entries over a globe that is otherwise the same.
  int gridPeak = 0, plainPeak = 0, differ = 0;
  for (size_t i = 0; i < t.pixels.size(); ++i) {
    gridPeak += InBlock(t.pixels[i], 16) ? 1 : 0;
    plainPeak += InBlock(tiles[1].pixels[i], 16) ? 1 : 0;
    if (t.pixels[i] != tiles[1].pixels[i]) {
      ++differ;
      EXPECT_TRUE(InBlock(t.pixels[i], 16)) << i;
    }
  }
  EXPECT_GT(gridPeak, plainPeak + 200);
  EXPECT_EQ(differ, gridPeak - plainPeak);
}

TEST(PlanetRecipe, PlanetLinesThatCannotBeDrawnAreRefused) {
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"image PLNT\ncolours 256\nplanet 1 1 145 40 5 60 0\n", "line 3: no band for"},
      {"image PLNT\ncolours 64\nband water 8 0 0 0\nplanet 1 1 145 40 5 60 0\n", "line 4: a planet needs colours 256"},
      {kBands + "planet 1 1 145 73 5 60 0\n", "line 11: planet takes"},
      {kBands + "planet 1 1 145 40 5 101 0\n", "line 11: planet takes"},
      {kBands + "planet 1 1 145 40 5 60 0 rings\n", "line 11: planet takes"},
      {"image PLNT\ncolours 256\nband lava 16 0 0 0\n", "line 3: band takes"},
      {"image PLNT\ncolours 256\nband peak 250 0 0 0\n", "line 3: band takes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LibraryContents contents;
    std::string error;
    EXPECT_FALSE(CompileRecipePictures(c.text, &contents, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

}  // namespace planet_recipe_test
