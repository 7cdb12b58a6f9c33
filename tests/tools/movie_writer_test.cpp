// The stand-in movies: kasset writes the asset recipe's movie the same twice, as a file or as a
// 'PICT' of type 6, and refuses recipes it cannot make, naming the line.
#include <gtest/gtest.h>

#include "gamelib/gfx/pictures.h"
#include "run_program.h"
#include "support/temp_folder.h"
#include "tools/asset_command.h"
#include "tools/movie_writer.h"

namespace movie_writer_test {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path) {
  Bytes b;
  std::string why;
  EXPECT_TRUE(ReadInputFile(path, &b, &why)) << path << ": " << why;
  return b;
}

TEST(MovieWriter, KassetWritesTheAssetMovieTheSameTwice) {
  TempFolder dir;
  const std::string recipe = KESTRANE_SOURCE_DIR "/assets/movie.txt";
  for (const char* name : {"ONE.SMK", "TWO.SMK"}) {
    const ProgramRun run = RunProgram({KESTRANE_KASSET_PROGRAM, "movie", dir / name, recipe});
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
  }
  const Bytes one = ReadAll(dir / "ONE.SMK");
  ASSERT_GT(one.size(), 1000u);
  EXPECT_EQ(one, ReadAll(dir / "TWO.SMK"));
  // An AVI of the recipe's five frames: the movie player, not the name, decides what it is.
  EXPECT_EQ(std::string(one.begin(), one.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(one.begin() + 8, one.begin() + 12), "AVI ");

  const ProgramRun pict = RunProgram({KESTRANE_KASSET_PROGRAM, "movie", dir / "movie.pict", recipe, "--pict"});
  ASSERT_TRUE(pict.exited && pict.exitCode == 0) << pict.output;
  const Bytes wrapped = ReadAll(dir / "movie.pict");
  ASSERT_EQ(wrapped.size(), one.size() + 4);
  EXPECT_EQ(wrapped[0], PICT_MOVIE);
  EXPECT_EQ(wrapped[1] | wrapped[2] | wrapped[3], 0);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), wrapped.begin() + 4));
}

TEST(MovieWriter, RefusesRecipesItCannotMake) {
  TempFolder dir;
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case c : {Case{"size 0 10\n", "line 1"}, Case{"# fine\nsize 64 48\nrate 500\n", "line 3"},
                       Case{"colour 256 1 2 3\n", "line 1"}, Case{"square 3 0 0 4 4 1\n", "line 1"},
                       Case{"frames 2\nblink 1\n", "line 2"}, Case{"tone 20000 22050 1\n", "tone"},
                       Case{"tone 440 22050 3\n", "tone"}}) {
    SCOPED_TRACE(c.text);
    WriteWholeFile(dir / "r.txt", c.text);
    std::string message;
    EXPECT_EQ(RunAssetCommand({"movie", dir / "out.smk", dir / "r.txt"}, &message), 1);
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
  std::string message;
  EXPECT_EQ(RunAssetCommand({"movie", dir / "out.smk"}, &message), 2);
  EXPECT_EQ(RunAssetCommand({"movie", dir / "out.smk", dir / "r.txt", "--pic"}, &message), 2);
}

TEST(MovieWriter, RecipeShapesMoveAndAreCutToThePicture) {
  MovieRecipe r;
  r.width = 8;
  r.height = 4;
  r.background = 7;
  r.shapes = {MovieShape{1, 0, 0, 8, 1, 0, 0}, MovieShape{2, 6, 1, 3, 2, 1, 1}};
  const MovieFrame f0 = RenderMovieFrame(r, 0);
  const MovieFrame f1 = RenderMovieFrame(r, 1);
  // Row 0 is the strip; the square covers (6..7, 1..2) and then (7, 2..3), cut at the edges.
  const Bytes want0 = {1, 1, 1, 1, 1, 1, 1, 1, 7, 7, 7, 7, 7, 7, 2, 2, 7, 7, 7, 7, 7, 7, 2, 2, 7, 7, 7, 7, 7, 7, 7, 7};
  const Bytes want1 = {1, 1, 1, 1, 1, 1, 1, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 2, 7, 7, 7, 7, 7, 7, 7, 2};
  EXPECT_EQ(f0.pixels, want0);
  EXPECT_EQ(f1.pixels, want1);
  EXPECT_EQ(f0.palette[7], 0x070707u);
  // The tone lasts the movie: 5 frames at 15 a second of 11025 Hz stereo.
  r.toneHz = 440;
  r.toneRate = 11025;
  r.toneChannels = 2;
  EXPECT_EQ(MovieToneSamples(r).size(), 2u * 11025 * 5 / 15);
}

}  // namespace movie_writer_test
