// Image sets drawn in text: the frames' pixels with their recolourings, drawings that do not
// hold together, and the asset tool writing one into a library the same way twice.
#include "tools/drawn_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drawn_art_fixture.h"
#include "support/temp_folder.h"

namespace drawn_image_test {

// Follows the text format for an animated image from parsing to library resources. The tests parse
// a drawing, read its frames back as palette indices, add it to library contents, and give the
// parser broken drawings that it must refuse with a fitting message. This drawing serves both the
// parsing test and the asset tool test, and the parsing test's expected numbers all derive from
// it.
constexpr const char* kBlink =
    "# a light that blinks\n"
    "set 7 rate 100\n"
    "tiles 500\n"
    "origin 1 2\n"
    "colour . none\n"
    "colour k 0 0 0 0\n"
    "colour r 249 255 0 0\n"
    "colour g 250 0 255 0\n"
    "picture\n"
    ".k.\n"
    "krk\n"
    "end\n"
    "frame\n"
    "frame r=g\n";

TEST(DrawnImage, FramesAreThePictureWithTheirRecolourings) {
  DrawnImage d;
  std::string error;
  ASSERT_TRUE(ParseDrawnImage(kBlink, &d, &error)) << error;
  EXPECT_EQ(d.setType, 7u);
  EXPECT_EQ(d.rate, 100);
  EXPECT_EQ(d.firstTile, 500u);
  EXPECT_EQ(d.originX, 1);
  EXPECT_EQ(d.originY, 2);
  ASSERT_EQ(d.frames.size(), 2u);
  // Pixels run row by row: ".k." gives 255, 0, 255 and "krk" gives 0, 249, 0, with a blank pixel
  // reading as 255.
  EXPECT_EQ(DrawnFramePixels(d, 0), (std::vector<uint16_t>{255, 0, 255, 0, 249, 0}));
  // The recolouring r=g moves only the pixel drawn with r, from index 249 to 250.
  EXPECT_EQ(DrawnFramePixels(d, 1), (std::vector<uint16_t>{255, 0, 255, 0, 250, 0}));

  LibraryContents contents;
  ASSERT_TRUE(AddDrawnImage(d, FourCharCode("BLNK"), "Blink", &contents, &error)) << error;
  ASSERT_EQ(contents.types.size(), 2u);
  std::vector<uint32_t> tiles;
  for (const LibraryType& t : contents.types)
    if (t.type == FourCharCode("TILE"))
      for (const LibraryResource& r : t.resources) tiles.push_back(r.id);
  // Each frame takes its own tile, numbered on from the 500 of the tiles statement.
  EXPECT_EQ(tiles, (std::vector<uint32_t>{500, 501}));
}

TEST(DrawnImage, DrawingsThatDoNotHoldTogetherNameTheirLine) {
  const std::string head = "set 7 rate 100\ntiles 500\ncolour . none\ncolour k 0 0 0 0\n";
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {head + "picture\n.k\nkx\nend\nframe\n", "line 7: no colour for 'x'"},
      {head + "picture\n.k\nk\nend\nframe\n", "line 7: a row of another width"},
      {head + "picture\n.k\nend\n", "no frame"},
      {head + "picture\n.k\n", "the picture has no end"},
      {head + "picture\n.k\nend\nframe k=z\n", "line 8: a recolouring"},
      {head + "colour w 255 255 255 255\n", "line 5: colour takes"},
      {head + "colour g 0 0 255 0\n", "line 5: index 0 has another colour for 'k'"},
      {head + "sparkle\n", "line 5: unknown statement sparkle"},
      {"tiles 500\ncolour k 0 0 0 0\npicture\nk\nend\nframe\n", "needs set and tiles"},
      {head + "frame\n", "no picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DrawnImage d;
    std::string error;
    EXPECT_FALSE(ParseDrawnImage(c.text, &d, &error));
    // Matches a fragment, so the rest of the wording may change freely.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(DrawnImage, TheAssetToolWritesTheSameLibraryTwice) {
  TempFolder folder;
  std::string source;
  ASSERT_NO_FATAL_FAILURE(
      ExpectDrawnArtWritesAlikeTwice(folder, "blink.txt", kBlink, "--drawn", "BLNK", "Blink", &source));
}

}  // namespace drawn_image_test
