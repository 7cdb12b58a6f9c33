// Images of many sets drawn in text: each set's frame lists (pictures and recoloured copies), the
// tiles numbered on across sets, sheets that do not hold together, and the asset tool writing one
// into a library the same way twice.
#include "tools/drawn_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drawn_art_fixture.h"
#include "support/temp_folder.h"
#include "tools/asset_command.h"

namespace drawn_sheet_test {

// Exercises the format that draws several image sets in one text, from parsing through library
// contents to the asset tool's command line. A picture is itself the first frame list of its set,
// and each list statement adds another copy of it, recoloured or plain. This sheet therefore holds
// two lists in set 4001 and three in set 3000, and the expected pixels, origins and tile ids below
// all follow from that.
constexpr const char* kLamps =
    "# two lamps, unlit and lit, and a face in two colourings\n"
    "tiles 900\n"
    "colour . none\n"
    "colour k 0 0 0 0\n"
    "colour d 144 66 12 12\n"
    "colour l 151 220 40 40\n"
    "set 4001\n"
    "picture\n"
    ".k.\n"
    "kdk\n"
    "end\n"
    "list d=l\n"
    "set 3000\n"
    "origin 1 2\n"
    "picture\n"
    "dd\n"
    "end\n"
    "list d=l\n"
    "list\n";

TEST(DrawnSheet, SetsHoldTheirListsAndTilesNumberOnAcrossSets) {
  DrawnSheet sheet;
  std::string error;
  ASSERT_TRUE(ParseDrawnSheet(kLamps, &sheet, &error)) << error;
  ASSERT_EQ(sheet.sets.size(), 2u);
  // Sets keep the order of the text, not of their numbers, so 4001 comes before 3000.
  EXPECT_EQ(sheet.sets[0].type, 4001u);
  EXPECT_EQ(sheet.sets[1].type, 3000u);
  ASSERT_EQ(sheet.sets[0].lists.size(), 2u);
  ASSERT_EQ(sheet.sets[1].lists.size(), 3u);
  EXPECT_EQ(DrawnSheetPixels(sheet, sheet.sets[0].lists[0]), (std::vector<uint16_t>{255, 0, 255, 0, 144, 0}));
  // The recolouring d=l changes index 144 to 151 and leaves the blank and k pixels alone.
  EXPECT_EQ(DrawnSheetPixels(sheet, sheet.sets[0].lists[1]), (std::vector<uint16_t>{255, 0, 255, 0, 151, 0}));
  // A plain list repeats the set's picture; the origin holds for the pictures after it.
  EXPECT_EQ(DrawnSheetPixels(sheet, sheet.sets[1].lists[2]), (std::vector<uint16_t>{144, 144}));
  // The origin statement comes later, under set 3000, so the pictures of set 4001 stay at 0, 0.
  EXPECT_EQ(sheet.sets[0].lists[0].originX, 0);
  EXPECT_EQ(sheet.sets[1].lists[1].originX, 1);
  EXPECT_EQ(sheet.sets[1].lists[1].originY, 2);

  LibraryContents contents;
  ASSERT_TRUE(AddDrawnSheet(sheet, FourCharCode("LAMP"), "Lamps", &contents, &error)) << error;
  std::vector<uint32_t> tiles, images;
  for (const LibraryType& t : contents.types) {
    for (const LibraryResource& r : t.resources) {
      if (t.type == FourCharCode("TILE")) tiles.push_back(r.id);
      if (t.type == FourCharCode("IMAG")) images.push_back(r.id);
    }
  }
  // Five lists take five tiles from 900 on: 900 and 901 for set 4001, then 902 to 904 for set
  // 3000. The ids are compared unsorted, so their order in the library contents counts too.
  EXPECT_EQ(tiles, (std::vector<uint32_t>{900, 901, 902, 903, 904}));
  // Both sets go into a single image resource, whose id is the four-character code itself.
  EXPECT_EQ(images, (std::vector<uint32_t>{FourCharCode("LAMP")}));
}

TEST(DrawnSheet, SheetsThatDoNotHoldTogetherNameTheirLine) {
  const std::string head = "tiles 10\ncolour . none\ncolour k 0 0 0 0\n";
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {head + "picture\nk\nend\n", "line 4: a picture before any set"},
      {head + "set 1\nlist\n", "line 5: a list before a picture of its set"},
      {head + "set 1\npicture\nk\nend\nset 2\nlist\n", "line 9: a list before a picture of its set"},
      {head + "set 1\nset 2\npicture\nk\nend\n", "line 5: a set without a frame list"},
      {head + "set 1\npicture\nk\nend\nset 1\n", "line 8: set 1 a second time"},
      {head + "set 1\npicture\nkx\nend\n", "line 6: no colour for 'x'"},
      {head + "set 1\npicture\nkk\nk\nend\n", "line 7: a row of another width"},
      {head + "set 1\npicture\nend\n", "line 6: an empty picture"},
      {head + "set 1\npicture\nk\n", "the picture has no end"},
      {head + "set 1\npicture\nk\nend\nlist k=z\n", "line 8: a recolouring"},
      {head + "colour w 255 255 255 255\n", "line 4: colour takes"},
      {head + "colour g 0 0 255 0\n", "line 4: index 0 has another colour for 'k'"},
      {head + "set 1\n", "a set without a frame list"},
      {head, "no set"},
      {"colour k 0 0 0 0\nset 1\npicture\nk\nend\n", "a sheet needs tiles"},
      {head + "glow\n", "line 4: unknown statement glow"},
      {"tiles 16777215\ncolour k 0 0 0 0\nset 1\npicture\nk\nend\nlist\n", "tile ids beyond 2^24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DrawnSheet sheet;
    std::string error;
    EXPECT_FALSE(ParseDrawnSheet(c.text, &sheet, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(DrawnSheet, TheAssetToolWritesTheSameLibraryTwice) {
  TempFolder folder;
  std::string source;
  // The helper fills in source, which the command below needs, so a fatal failure inside it has to
  // end this test as well.
  ASSERT_NO_FATAL_FAILURE(
      ExpectDrawnArtWritesAlikeTwice(folder, "lamps.txt", kLamps, "--sheet", "LAMP", "Lamps", &source));
  std::string message;
  // A second image whose tiles take the same numbers would give the game one picture for both.
  EXPECT_EQ(RunAssetCommand({"library", folder / "d.cam", "--sheet", "LAMP/Lamps=" + source, "--sheet",
                             "LMP2/Lamps2=" + source},
                            &message),
            1);
  EXPECT_NE(message.find("two resources of type TILE with id 900"), std::string::npos) << message;
}

}  // namespace drawn_sheet_test
