// The asset tool's art commands, run as the build runs them: tiles from picture files, image
// sets from text in both versions, tile groups and pictures, all put into a library and read
// back through the library's translators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/gfx/drawing_ports.h"
#include "gamelib/gfx/image_sets.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/gfx/tile_groups.h"
#include "gamelib/gfx/tiles.h"
#include "gamelib/res/resource_library.h"
#include "tools/art_writers.h"
#include "run_program.h"
#include "support/temp_folder.h"

namespace art_commands_test {

using Bytes = std::vector<uint8_t>;

// Runs the asset tool as a separate process with args after the program's path. Returns what it
// printed, and the status through code: -1 when it did not exit normally, which no expected status
// matches.
std::string Kasset(const std::vector<std::string>& args, int* code) {
  std::vector<std::string> all = {KESTRANE_KASSET_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  const ProgramRun run = RunProgram(all);
  *code = run.exited ? run.exitCode : -1;
  return run.output;
}

// A 4 x 2 grey TGA, bottom row first: indices 10-13 over 20-23, index 255 at (1, 0).
Bytes GreyTga() {
  return {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 8, 0, 20, 21, 22, 23, 10, 255, 12, 13};
}

// Follows one small picture through the whole chain: source files, a tool command for each
// resource, one library, then the game's own readers. The later commands take the earlier ones'
// output files, so their order matters.
TEST(ArtCommands, ResourcesMadeByTheToolLoadAndDraw) {
  TempFolder f;
  const Bytes tga = GreyTga();
  WriteWholeFile(f / "grey.tga", std::string(tga.begin(), tga.end()));
  WriteWholeFile(f / "pal.txt", "255 0 0\n0 255 0\n0 0 255\n");
  // Two sets share type 7: a parent with tile 1 at (5, 6) and an empty second frame, and child 1
  // with tile 2 at (0, 0). The tile numbers are the ids the library command gives the two tiles
  // below.
  WriteWholeFile(f / "image.txt",
                 "image IM01\nset 7 rate 50\nlist 1 2 dx 3 rect 0 1 2 3 4\nframe 0 0 1 5 6\nframe 0 1 empty 0 0\n"
                 "set 7 child 1\nlist 1 1\nframe 0 0 2 0 0\n");
  int code = 0;
  // Prints the tool's own output when a command fails, since the status alone would not tell why.
  const auto ok = [&](const std::vector<std::string>& args) {
    const std::string out = Kasset(args, &code);
    EXPECT_EQ(code, 0) << out;
  };
  ok({"tile", f / "solid.tile", f / "grey.tga", "--origin", "1,2", "--effect", "3", "--palette", f / "pal.txt"});
  ok({"tile", f / "runs.tile", f / "grey.tga", "--type", "3"});
  ok({"image", f / "v2.imag", f / "image.txt"});
  ok({"image", f / "v1.imag", f / "image.txt", "--version", "1"});
  ok({"group", f / "group.tilg", "--palette", f / "pal.txt", f / "solid.tile", f / "runs.tile"});
  ok({"picture", f / "grey.pict", f / "grey.tga"});
  ok({"library", f / "art.cam", "TILE/1/solid=" + f / "solid.tile", "TILE/2/runs=" + f / "runs.tile",
      "IMAG/IM01/v2=" + f / "v2.imag", "IMAG/IM02/v1=" + f / "v1.imag", "TILG/GR01/group=" + f / "group.tilg",
      "PICT/PI01/grey=" + f / "grey.pict"});
  // The two refusals have different statuses: 1 for an input file whose content is wrong, 2 for an
  // option value the tool does not take.
  Kasset({"image", f / "bad.imag", f / "pal.txt"}, &code);
  EXPECT_EQ(code, 1) << "a palette is no image description";
  Kasset({"tile", f / "x.tile", f / "grey.tga", "--type", "4"}, &code);
  EXPECT_EQ(code, 2);

  // The library manager starts first because starting it empties the translators; the picture code
  // is set up after it.
  ASSERT_EQ(InitKvLibProcessing(4, 1), 1);
  InitGLPict(0);
  SetOffscreenAllocation(8);
  MPHandle lib = AddKvLibDesciptor((f / "art.cam").c_str());
  ASSERT_NE(lib, nullptr);
  // Packs a four-letter id into the number the library looks up. Tiles use plain numbers instead,
  // because image frames must be able to name them.
  const auto code4 = [](const char* s) { return KVLibCode(s[0], s[1], s[2], s[3]); };
  MPHandle solid = KvLibMemHandle(GetKvLibDataHandleEx(lib, TILE_TYPE_CODE, 1, 0, 0));
  auto* t = static_cast<TileHdr*>(LockMPHandle(solid, 1));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TileXOrigin(t), 1);
  EXPECT_EQ(TileYOrigin(t), 2);
  EXPECT_EQ(TileBlitEffect(t), 3);
  int32_t v = 0;
  // Column 0 of row 1 is 20, the first pixel stored in the bottom-up file, so the tool has turned
  // the rows top first.
  EXPECT_EQ(GetTilePixelValue(t, 0, 1, &v), 1);
  EXPECT_EQ(v, 20);
  EXPECT_EQ(PointTILEPalette(t, 0)->colorCount, 3);
  LockMPHandle(solid, 0);
  auto* runs = static_cast<TileHdr*>(LockMPHandle(KvLibMemHandle(GetKvLibDataHandleEx(lib, TILE_TYPE_CODE, 2, 0, 0)), 1));
  ASSERT_NE(runs, nullptr);
  EXPECT_EQ(TileType(runs), TILE_PRLE);
  // A return of 0 means there is no pixel here, unlike the 1 returned for a stored pixel above.
  EXPECT_EQ(GetTilePixelValue(runs, 1, 0, &v), 0) << "index 255 is left out of the runs";

  // Both libraries' entries come from the same text, so every expectation but the animation rate
  // holds for version 2 (IM01) and version 1 (IM02) alike.
  for (const char* id : {"IM01", "IM02"}) {
    SCOPED_TRACE(id);
    MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, code4(id), 0, 0));
    auto* img = static_cast<ImageDef*>(LockMPHandle(h, 1));
    ASSERT_NE(img, nullptr);
    // The count takes in the parent as well as its one child.
    EXPECT_EQ(ImgGetChildSetDefCount(img, 7), 2);
    int32_t x = 0, y = 0;
    EXPECT_EQ(ImgGetFrame(img, 7, 0, 0, 0, &x, &y), 1u) << "frames name tiles by 24-bit ids";
    EXPECT_EQ(y, 6);
    // The empty frame comes back as a flag above the 24 id bits, with no tile id in it. The
    // offsets are not wanted, so null is passed for both.
    EXPECT_EQ(ImgGetFrame(img, 7, 0, 0, 1, nullptr, nullptr), 0x40000000u);
    // The rate of 50 survives only in version 2; version 1 reads back as 0.
    EXPECT_EQ(ImgSetAnimBaseRate(ImgGetSetDef(img, 7)), std::string(id) == "IM01" ? 50 : 0);
    // The rectangle is the union of both sets' tiles. The parent's spans 5 - 1 = 4 to 8 across and
    // 6 - 2 = 4 to 6 down; the child's, with no origin given, spans 0 to 4 and 0 to 2.
    RECT r;
    EXPECT_EQ(ImgGetRect(img, 7, 0, 0, &r), 1);
    // The parent's tile (4 x 2, origin (1, 2)) at (5, 6) and the child's at (0, 0).
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(r.bottom, 6);
    LockMPHandle(h, 0);
  }

  MPHandle g = KvLibMemHandle(GetKvLibDataHandleEx(lib, TILG_TYPE_CODE, code4("GR01"), 0, 0));
  ASSERT_NE(LoadTILGTile2(g, 1), nullptr);
  // Entry 1 is the second line of pal.txt, pure green.
  EXPECT_EQ(KVPaletteEntries(GetTILGPalettePtr(g))[1].green, 255);

  // A picture comes back as the drawing port itself, so it needs neither KvLibMemHandle nor a
  // lock.
  auto* pict = static_cast<Offport*>(GetKvLibDataHandleEx(lib, PICT_TYPE_CODE, code4("PI01"), 0, 0));
  ASSERT_NE(pict, nullptr);
  EXPECT_EQ(pict->width, 4);
  EXPECT_EQ(pict->base[0], 10) << "the still was written as an IFF picture and read back";
  ShutdownKvLibProcessing();
}

// Frames name tiles and sets have types in 24 bits: an id that does not fit is refused rather
// than cut to another id.
TEST(ArtCommands, ImageTextRefusesIdsBeyondTwentyFourBits) {
  ImageSpec spec;
  std::string why;
  ASSERT_TRUE(ParseImageSource("image 1\nset 16777215 child 2\nlist 1 2\nframe 0 0 16777215 0 0\nframe 0 1 3d:5 0 0\n",
                               &spec, &why))
      << why;
  // The child number sits in the top byte and the type in the low 24 bits: 2 and 16777215 give
  // 0x02FFFFFF.
  EXPECT_EQ(spec.sets[0].setType, 0x02FFFFFFu);
  EXPECT_EQ(spec.sets[0].lists[0].frameList[0].word, 0xFFFFFFu);
  // The 3d: prefix sets a flag above the id bits, so id 5 becomes 0x10000005.
  EXPECT_EQ(spec.sets[0].lists[0].frameList[1].word, 0x10000005u);
  // 16777216 is the first number past 24 bits, and a four-letter code needs 32. Set types, plain
  // frames and 3d: frames are each tried, as the limit must hold for all three.
  for (const char* text : {"image 1\nset CURS\n", "image 1\nset 16777216\n",
                           "image 1\nset 7\nlist 1 1\nframe 0 0 TL01 0 0\n",
                           "image 1\nset 7\nlist 1 1\nframe 0 0 16777216 0 0\n",
                           "image 1\nset 7\nlist 1 1\nframe 0 0 3d:OB01 0 0\n"}) {
    EXPECT_FALSE(ParseImageSource(text, &spec, &why)) << text;
  }
}

}  // namespace art_commands_test
