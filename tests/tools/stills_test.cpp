// The cinematics library's still pictures: every card the start-up and the end show is in the
// built library under its code, decodes through the library's picture reader to the pixels and
// colours its recipe draws, and the tool writes the same bytes every time; recipes with faults
// are refused with their line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/palettes.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/res/resource_library.h"
#include "support/temp_folder.h"
#include "tools/asset_command.h"
#include "tools/still_writer.h"

namespace stills_test {

const std::string kBuilt = std::string(KESTRANE_BINARY_DIR) + "/game/gamedata/KESTRANE/kestcine.cam";
const std::string kRecipe = std::string(KESTRANE_SOURCE_DIR) + "/assets/stills.txt";

TEST(Stills, EveryCardDecodesToWhatItsRecipeDraws) {
  std::vector<StillPicture> pictures;
  std::string why;
  ASSERT_TRUE(ReadStillRecipe(ReadWholeFile(kRecipe), &pictures, &why)) << why;
  ASSERT_EQ(InitKvLibProcessing(4, 1), 1);
  InitGLPict(0);
  SetOffscreenAllocation(8);
  MPHandle lib = AddKvLibDesciptor(kBuilt.c_str());
  ASSERT_NE(lib, nullptr) << kBuilt;
  std::vector<std::string> codes;
  for (const StillPicture& p : pictures) {
    SCOPED_TRACE(p.code);
    codes.push_back(p.code);
    auto* pict = static_cast<Offport*>(GetKvLibDataHandleEx(
        lib, PICT_TYPE_CODE, KVLibCode(p.code[0], p.code[1], p.code[2], p.code[3]), 0, 0));
    ASSERT_NE(pict, nullptr);
    ASSERT_EQ(pict->width, 640);
    ASSERT_EQ(pict->height, 480);
    ASSERT_EQ(pict->depth, 8);
    int wrong = 0, colours = 0;
    std::vector<bool> used(256, false);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint8_t v = pict->base[static_cast<size_t>(y) * pict->rowBytes + x];
        if (v != p.pixels[static_cast<size_t>(y) * 640 + x]) ++wrong;
        if (!used[v]) ++colours;
        used[v] = true;
      }
    EXPECT_EQ(wrong, 0);
    // A picture, not a blank: many colours.
    EXPECT_GE(colours, 8);
    KVRGB entries[256];
    ASSERT_GT(ReadKVPaletteEntries(pict->palette, entries), 0);
    int paletteWrong = 0;
    for (int i = 0; i < 256; ++i) {
      const uint32_t rgb = (uint32_t{entries[i].red} << 16) | (uint32_t{entries[i].green} << 8) | entries[i].blue;
      if (used[static_cast<size_t>(i)] && rgb != p.palette[static_cast<size_t>(i)]) ++paletteWrong;
    }
    EXPECT_EQ(paletteWrong, 0);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"I003", "I004", "I005", "I000", "I001", "I002"}));
  ShutdownKvLibProcessing();
}

TEST(Stills, TheToolWritesTheSameBytesTwice) {
  TempFolder f;
  std::string message;
  ASSERT_EQ(RunAssetCommand({"stills", f / "a.cam", kRecipe}, &message), 0) << message;
  ASSERT_EQ(RunAssetCommand({"stills", f / "b.cam", kRecipe}, &message), 0) << message;
  const std::string a = ReadWholeFile(f / "a.cam");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, ReadWholeFile(f / "b.cam"));
  // The built cinematics library holds the videos too: the manifest test compares it whole.
}

TEST(Stills, ARecipeWithAFaultIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"fill 3\n", "line 1"},
      {"still I00 4 4\n", "line 1"},
      {"still I000 0 4\n", "line 1"},
      {"still I000 2000 4\n", "line 1"},
      {"still I000 4 4\ncolour 256 0 0 0\n", "line 2"},
      {"still I000 4 4\n# note\nsmudge 3\n", "line 3"},
      {"still I000 4 4\nrect 1 0 0 2\n", "line 2"},
      {"still I000 4 4\nfill 1 2\n", "line 2"},
      {"still I000 4 4\nring 1 2 2 0 1 1 behind\n", "line 2"},
      {"# nothing\n", "no still"},
      {"still I000 4 4\ntext 1 0 0 1 A?\n", "line 2"},
      {"still I000 4 4\ntext 1 0 0 0 A\n", "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<StillPicture> pictures;
    std::string why;
    EXPECT_FALSE(ReadStillRecipe(c.text, &pictures, &why));
    EXPECT_NE(why.find(c.line), std::string::npos) << why;
  }
  // Shapes are cut to the picture.
  std::vector<StillPicture> pictures;
  std::string why;
  ASSERT_TRUE(ReadStillRecipe("still I000 4 3\nrect 7 -2 1 100 1\ndisc 9 0 0 1\n", &pictures, &why)) << why;
  EXPECT_EQ(pictures[0].pixels, (std::vector<uint8_t>{9, 9, 0, 0, 9, 7, 7, 7, 0, 0, 0, 0}));
  // A ring's near half: only the rows below its centre.
  ASSERT_TRUE(ReadStillRecipe("still I000 5 5\nring 3 2 2 0 2 1 front\n", &pictures, &why)) << why;
  EXPECT_EQ(pictures[0].pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0,  //
                                                      0, 0, 0, 0, 0,  //
                                                      0, 0, 0, 0, 0,  //
                                                      0, 3, 3, 3, 0,  //
                                                      0, 0, 3, 0, 0}));
  // Block letters: 5 by 7 cells a character, a cell SCALE pixels, a column between characters;
  // '_' is a space, lower case prints as capitals.
  ASSERT_TRUE(ReadStillRecipe("still I000 13 7\ntext 4 0 0 1 i_l\n", &pictures, &why)) << why;
  const std::vector<std::string> rows = {"#####.......#", "..#.........#", "..#.........#", "..#.........#",
                                         "..#.........#", "..#.........#", "#####.......#"};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x)
      EXPECT_EQ(pictures[0].pixels[static_cast<size_t>(y) * 13 + x], rows[y][x] == '#' ? 4 : 0) << x << "," << y;
  ASSERT_TRUE(ReadStillRecipe("still I000 10 14\ntext 4 0 0 2 T\n", &pictures, &why)) << why;
  EXPECT_EQ(pictures[0].pixels[0], 4);
  EXPECT_EQ(pictures[0].pixels[9], 4);
  EXPECT_EQ(pictures[0].pixels[13 * 10 + 5], 4);
  EXPECT_EQ(pictures[0].pixels[13 * 10 + 3], 0);
}

// The start background is in the main library: its picture as its recipe draws it, and its
// colours as a palette under the same code.
TEST(Stills, TheStartBackgroundAndItsPaletteAreInTheMainLibrary) {
  const std::string mainLibrary = std::string(KESTRANE_BINARY_DIR) + "/game/kestkav.cam";
  std::vector<StillPicture> pictures;
  std::string why;
  ASSERT_TRUE(ReadStillRecipe(ReadWholeFile(std::string(KESTRANE_SOURCE_DIR) + "/assets/menus/start_background.txt"),
                              &pictures, &why))
      << why;
  ASSERT_EQ(pictures.size(), 1u);
  ASSERT_EQ(InitKvLibProcessing(4, 1), 1);
  InitGLPict(0);
  SetOffscreenAllocation(8);
  MPHandle lib = AddKvLibDesciptor(mainLibrary.c_str());
  ASSERT_NE(lib, nullptr) << mainLibrary;
  const uint32_t code = KVLibCode('D', '0', '0', '9');
  auto* pict = static_cast<Offport*>(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, code, 0, 0));
  ASSERT_NE(pict, nullptr);
  ASSERT_EQ(pict->width, 640);
  ASSERT_EQ(pict->height, 480);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (pict->base[static_cast<size_t>(y) * pict->rowBytes + x] != pictures[0].pixels[static_cast<size_t>(y) * 640 + x])
        ++wrong;
  EXPECT_EQ(wrong, 0);
  MPHandle palette = KvLibMemHandle(GetKvLibDataHandleEx(lib, KVLibCode('P', 'A', 'L', 'T'), code, 0, 0));
  ASSERT_NE(palette, nullptr);
  KVRGB entries[256];
  ASSERT_EQ(ReadKVPaletteEntries(palette, entries), 256);
  for (int i = 0; i < 256; ++i) {
    const uint32_t rgb = (uint32_t{entries[i].red} << 16) | (uint32_t{entries[i].green} << 8) | entries[i].blue;
    EXPECT_EQ(rgb, pictures[0].palette[static_cast<size_t>(i)]) << i;
  }
  ShutdownKvLibProcessing();
}

}  // namespace stills_test
