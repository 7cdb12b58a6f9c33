// The recipe statements the race pictures are drawn with: filled ellipses, polygons and wide
// lines in still recipes, still recipes made image sets (one set a still, numbered by its code),
// and a movie that sways a still of a recipe beside it. Faulty statements are refused with their
// line. The game's race art keeps to the setup palette's colours.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/game_drawing.h"
#include "support/temp_folder.h"
#include "tools/movie_writer.h"
#include "tools/resource_library_writer.h"
#include "tools/still_writer.h"

namespace race_art_test {

uint8_t At(const StillPicture& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; }

TEST(RaceArt, EllipsesPolygonsAndLinesFillWhatTheyCover) {
  std::vector<StillPicture> pictures;
  std::string why;
  ASSERT_TRUE(ReadStillRecipe("still 1004 40 40\n"
                              "ellipse 1 20 10 10 4\n"
                              "poly 2 0 20 20 20 0 39\n"
                              "line 3 24 24 38 38 3\n",
                              &pictures, &why))
      << why;
  const StillPicture& p = pictures.at(0);
  struct Probe {
    int x, y, index;
  };
  for (const Probe& c : {Probe{20, 10, 1}, Probe{11, 10, 1}, Probe{20, 6, 1}, Probe{20, 4, 0}, Probe{9, 10, 0},
                         Probe{1, 21, 2}, Probe{5, 30, 2}, Probe{15, 30, 0}, Probe{24, 24, 3}, Probe{31, 31, 3},
                         Probe{32, 31, 3}, Probe{38, 24, 0}}) {
    EXPECT_EQ(At(p, c.x, c.y), c.index) << c.x << "," << c.y;
  }
  const char* const faulty[] = {"still 1004 8 8\npoly 1 0 0 5 5\n", "still 1004 8 8\nellipse 1 4 4 0 3\n",
                                "still 1004 8 8\nline 1 0 0 5 5 0\n", "still 1004 8 8\npoly 300 0 0 5 5 0 5\n"};
  for (const char* text : faulty) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ReadStillRecipe(text, &pictures, &why));
    EXPECT_EQ(why.rfind("line 2:", 0), 0u) << why;
  }
}

TEST(RaceArt, AStillRecipeBecomesAnImageOfNumberedSets) {
  TempFolder folder;
  WriteWholeFile(folder / "stills.txt", "still 1004 4 4\nfill 5\nstill 1010 6 2\nfill 7\n");
  LibraryContents contents;
  std::string message;
  ASSERT_TRUE(AddStillImageSets(folder / "stills.txt", FourCharCode("RL01"), "races", 0x100000, &contents, &message))
      << message;
  std::vector<uint32_t> tiles, images;
  for (const LibraryType& t : contents.types) {
    for (const LibraryResource& r : t.resources) {
      if (t.type == FourCharCode("TILE")) tiles.push_back(r.id);
      if (t.type == FourCharCode("IMAG")) images.push_back(r.id);
    }
  }
  EXPECT_EQ(tiles, (std::vector<uint32_t>{0x100000 + 1004, 0x100000 + 1010}));
  EXPECT_EQ(images, (std::vector<uint32_t>{FourCharCode("RL01")}));

  WriteWholeFile(folder / "named.txt", "still I003 4 4\nfill 5\n");
  LibraryContents other;
  EXPECT_FALSE(AddStillImageSets(folder / "named.txt", FourCharCode("RL01"), "races", 0x100000, &other, &message));
  EXPECT_NE(message.find("not a set number"), std::string::npos) << message;
}

TEST(RaceArt, AMovieSwaysAStillAndTakesItsPalette) {
  TempFolder folder;
  WriteWholeFile(folder / "figure.txt", "still 1006 4 4\ncolour 9 10 20 30\nfill 9\n");
  WriteWholeFile(folder / "movie.txt",
                 "size 12 12\nframes 8\nbackground 1\nstill figure.txt 1006 2 2 0 4 8\ncolour 1 200 0 0\n");
  MovieRecipe recipe;
  std::string why;
  ASSERT_TRUE(ReadMovieRecipe(folder / "movie.txt", &recipe, &why)) << why;
  EXPECT_EQ(recipe.palette[9], 0x0A141Eu);
  EXPECT_EQ(recipe.palette[1], 0xC80000u);
  // Down by half the sway at a quarter of the period, the whole sway at half, back at the end.
  const int expectedTop[] = {2, 3, 4, 5, 6, 5, 4, 3};
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(f);
    const MovieFrame frame = RenderMovieFrame(recipe, f);
    int top = -1;
    for (int y = 0; y < 12 && top < 0; ++y)
      if (frame.pixels[static_cast<size_t>(y) * 12 + 3] == 9) top = y;
    EXPECT_EQ(top, expectedTop[f]);
  }
  WriteWholeFile(folder / "missing.txt", "still figure.txt 2000 0 0 0 0 0\n");
  EXPECT_FALSE(ReadMovieRecipe(folder / "missing.txt", &recipe, &why));
  EXPECT_NE(why.find("no still 2000"), std::string::npos) << why;
}

// The race art as the program shows it at 8 bits: nothing installs its own palette there, so its
// indices show in the setup palette's colours (planetsPal). Every entry the backdrop, the race
// stills and every frame of the race movies use holds in the picture's own palette the setup
// palette's colour of that entry, so that 8 and 16 bits show the same picture.
bool SameAsSetup(uint32_t rgb, int entry) {
  const PLANET_RGBQUAD c = planetsPal[static_cast<size_t>(entry)];
  return rgb == (static_cast<uint32_t>(c.rgbRed) << 16 | static_cast<uint32_t>(c.rgbGreen) << 8 | c.rgbBlue);
}

// The entries of `pixels` whose colour in `palette` is not the setup palette's; `used` counts the
// entries used.
template <typename Palette>
std::vector<int> Mismatches(const std::vector<uint8_t>& pixels, const Palette& palette, int* used) {
  std::array<bool, 256> seen{};
  for (uint8_t i : pixels) seen[i] = true;
  std::vector<int> wrong;
  *used = 0;
  for (int i = 0; i < 256; ++i) {
    if (!seen[static_cast<size_t>(i)]) continue;
    ++*used;
    if (!SameAsSetup(palette[static_cast<size_t>(i)], i)) wrong.push_back(i);
  }
  return wrong;
}

TEST(RaceArt, TheRacePicturesAreDrawnInTheSetupPalettesColours) {
  const std::string races = std::string(KESTRANE_SOURCE_DIR) + "/assets/races/";
  struct Recipe {
    const char* file;
    std::vector<std::string> codes;
  };
  const Recipe stills[] = {{"backdrop.txt", {"0001"}},
                           {"race_stills.txt", {"1004", "1005", "1006", "1007", "1008", "1009", "1010"}}};
  for (const Recipe& r : stills) {
    std::vector<StillPicture> pictures;
    std::string why;
    ASSERT_TRUE(ReadStillRecipe(ReadWholeFile(races + r.file), &pictures, &why)) << r.file << ": " << why;
    std::vector<std::string> codes;
    for (const StillPicture& p : pictures) {
      SCOPED_TRACE(std::string(r.file) + " " + p.code);
      codes.push_back(p.code);
      int used = 0;
      EXPECT_EQ(Mismatches(p.pixels, p.palette, &used), std::vector<int>{}) << "entries off the setup palette";
      EXPECT_GT(used, 8) << "a picture of a few colours is no race picture";
    }
    EXPECT_EQ(codes, r.codes);
  }
  for (const char* movie : {"ACHT", "ACYT", "AHUM", "AMUG", "AREL", "ATAR", "AUVA"}) {
    SCOPED_TRACE(movie);
    MovieRecipe recipe;
    std::string why;
    ASSERT_TRUE(ReadMovieRecipe(races + movie + ".txt", &recipe, &why)) << why;
    for (int32_t f = 0; f < recipe.frames; ++f) {
      const MovieFrame frame = RenderMovieFrame(recipe, f);
      int used = 0;
      EXPECT_EQ(Mismatches(frame.pixels, frame.palette, &used), std::vector<int>{}) << "frame " << f;
    }
  }
}

}  // namespace race_art_test
