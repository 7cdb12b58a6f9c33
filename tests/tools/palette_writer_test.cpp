/*
 * Follows palettes from text source to record bytes to colour matching. Two tests call the builder
 * and the source reader directly. The fixture test runs one text through the asset command twice,
 * into a library and into a single file, and requires the same bytes from both. The library is
 * registered before its palette is looked up and removed after the last use of the handle.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamelib/gfx/palettes.h"
#include "tools/asset_command.h"
#include "tools/palette_writer.h"
#include "tools/library_test_fixture.h"

namespace palette_writer_test {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PaletteWriter, RecordImageFieldByField) {
  Bytes image;
  ASSERT_TRUE(BuildPalette({{1, 2, 3, 0}, {250, 128, 0, 1}}, &image));
  // An 8-byte header, then red, green, blue and flags for each entry. The count is little-endian
  // at bytes 2 and 3: two entries give 2, 0, while 256 give 0, 1.
  EXPECT_EQ(image, (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 1, 2, 3, 0, 250, 128, 0, 1}));
  ASSERT_TRUE(BuildPalette(std::vector<PaletteColor>(256), &image));
  EXPECT_EQ(image.size(), 8u + 4 * 256);
  EXPECT_EQ(image[3], 1);  // 256 entries
  // The image still holds the 256-entry result here, so the refusal must also clear it.
  EXPECT_FALSE(BuildPalette(std::vector<PaletteColor>(257), &image));
  EXPECT_TRUE(image.empty());
}

TEST(PaletteWriter, SourcesReadLineByLine) {
  TempFolder dir;
  WriteText(dir / "good.txt", "# greys\n0 0 0\r\n\n  255 255 255 1\n12 34 56\n");
  std::vector<PaletteColor> colors;
  std::string error;
  ASSERT_TRUE(ReadPaletteSource(dir / "good.txt", &colors, &error)) << error;
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_EQ(colors[1].red, 255);
  EXPECT_EQ(colors[1].flags, 1);
  EXPECT_EQ(colors[2].blue, 56);

  for (const char* bad : {"1 2\n", "1 2 3 4 5\n", "256 0 0\n", "-1 0 0\n", "1 2 x\n", "1 2 3a\n"}) {
    SCOPED_TRACE(bad);
    WriteText(dir / "bad.txt", std::string("0 0 0\n") + bad);
    EXPECT_FALSE(ReadPaletteSource(dir / "bad.txt", &colors, &error));
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;
  }
  EXPECT_FALSE(ReadPaletteSource(dir / "missing.txt", &colors, &error));
}

class PaletteCommand : public ResourceLibraryTest {};

// A palette written by the tool, loaded from a library, serves as a palette handle.
TEST_F(PaletteCommand, LibraryPalettesLoadAsPaletteHandles) {
  WriteText(folder_ / "pal.txt", "0 0 0\n200 10 10\n10 200 10 1\n10 10 200\n");
  std::string message;
  ASSERT_EQ(RunAssetCommand({"library", folder_ / "p.cam", "--palette", "PL01/menu=" + folder_ / "pal.txt"}, &message), 0)
      << message;
  MPHandle lib = AddKvLibDesciptor((folder_ / "p.cam").c_str());
  ASSERT_NE(lib, nullptr);
  MPHandle pal = KvLibMemHandle(GetKvLibDataHandleEx(lib, FourCharCode("PALT"), FourCharCode("PL01"), KVLIB_ID_VALUE, 0));
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(KVPaletteUsableCount(pal), 4);
  const auto* p = static_cast<const KVPalette*>(LockMPHandle(pal, 1));
  EXPECT_EQ(FindColorMatch(190, 20, 20, p), 1);
  // Entry 2 matches exactly but carries flag 1. Of the rest black is nearest, at squared distance
  // 40200 against 72200 for red or blue.
  EXPECT_EQ(FindColorMatch(10, 200, 10, p), 0);  // the green entry takes no part in matching
  LockMPHandle(pal, 0);

  ASSERT_EQ(RunAssetCommand({"palette", folder_ / "one.palt", folder_ / "pal.txt"}, &message), 0) << message;
  EXPECT_EQ(ReadAll(folder_ / "one.palt"), HandleBytes(pal));
  RemoveKvLibDesciptor(lib);

  WriteText(folder_ / "bad.txt", "1 2 3 4 5\n");
  // Exit code 1 means a source that was refused, 2 a command line that was malformed.
  EXPECT_EQ(RunAssetCommand({"palette", folder_ / "x.palt", folder_ / "bad.txt"}, &message), 1);
  EXPECT_NE(message.find("bad.txt:1:"), std::string::npos) << message;
  EXPECT_EQ(RunAssetCommand({"palette", folder_ / "x.palt"}, &message), 2);
  EXPECT_EQ(RunAssetCommand({"library", folder_ / "q.cam", "--palette", "nonsense"}, &message), 2);
}

}  // namespace palette_writer_test
