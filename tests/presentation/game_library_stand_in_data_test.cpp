// The stand-in library the build writes: the static fonts that start-up loads into the text
// slots, the menus' and the tooltips' palettes, and the game's pointer, an animated image set,
// all read back from game/kestkav.cam as the game reads them.
#include <gtest/gtest.h>

#include "gamelib/gfx_art_fixture.h"
#include "gamelib/text/fonts.h"
#include "presentation/game_library.h"
#include "presentation/presentation_services.h"
#include "presentation/text_output.h"

namespace game_library_stand_in_data_test {

constexpr uint32_t kCursorSet = 1000;

class StandInData : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    ASSERT_NE(AddKvLibDesciptor(KESTRANE_BINARY_DIR "/game/kestkav.cam"), nullptr) << "the build writes game/kestkav.cam";
  }
  void TearDown() override {
    UnloadAllSprites();
    ShutdownGLFont();
    ArtTest::TearDown();
  }
};

TEST_F(StandInData, StartUpLoadsTheStaticFontsIntoTheirSlots) {
  StartInMemory(16);
  ASSERT_EQ(InitGLFont(40, 40), 1);  // after the library manager, which empties the translators
  PreloadSprites();
  ASSERT_NE(sgKavFonts[0], nullptr) << "SM09";
  ASSERT_NE(sgKavFonts[1], nullptr) << "KS02";
  EXPECT_EQ(defaultFont, 0) << "a 640-pixel screen";
  EXPECT_EQ(curFont, 0);

  int heights[2] = {};
  for (int slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    FSetFont(sgKavFonts[slot]);
    ASSERT_EQ(FGetFont(), sgKavFonts[slot]) << "within the glyph buffers the game sets up";
    FFontInfoRec info{};
    FGetFontInfo(&info);
    heights[slot] = info.ascent + info.descent;
    EXPECT_GT(heights[slot], 0);
    EXPECT_LE(heights[slot], 2 * fontH) << "about the static fonts' nominal height";
    FSetFont(nullptr);
  }
  EXPECT_EQ(tallestChar, heights[0]);
  EXPECT_LT(heights[0], heights[1]) << "KS02 is the larger font";
  EXPECT_GT(FindStringWidth("Population 12/40"), 40);

  // Released by the unloading, and loaded again by the next start.
  UnloadAllSprites();
  EXPECT_EQ(sgKavFonts[0], nullptr);
  EXPECT_EQ(sgKavFonts[1], nullptr);
  PreloadSprites();
  EXPECT_NE(sgKavFonts[0], nullptr);
}

TEST_F(StandInData, TheMenuAndTooltipPalettesHoldTheToolkitsColours) {
  for (const char* id : {"MENU", "TTIP"}) {
    SCOPED_TRACE(id);
    MPHandle h = LoadCountedResource(kResPalette, KVLibCode(id[0], id[1], id[2], id[3]));
    ASSERT_NE(h, nullptr);
    const auto* pal = static_cast<const KVPalette*>(LockMPHandle(h, 1));
    EXPECT_EQ(pal->colorCount, 256);
    EXPECT_EQ(pal->info & 0xF, 0) << "colours, not collapsed words";
    const KVRGB* e = KVPaletteEntries(const_cast<KVPalette*>(pal));
    // The system's static colours at both ends.
    EXPECT_EQ(e[0].red + e[0].green + e[0].blue, 0);
    EXPECT_EQ(e[255].red & e[255].green & e[255].blue, 255);
    // Text (entry 48) stands out from the frame it is written on (entry 32).
    const int text = e[48].red + e[48].green + e[48].blue;
    const int frame = e[32].red + e[32].green + e[32].blue;
    EXPECT_GT(text - frame, 300);
    LockMPHandle(h, 0);
    ReleaseResource(h);
  }
}

// The pointer: set 1000 of four frames at a set rate, the tip at the image's position, and a
// tip that changes colour from frame to frame while the rest stays; drawn at 8 and 16 bits.
TEST_F(StandInData, ThePointerIsAnAnimatedArrowWithItsTipAtThePosition) {
  struct Case {
    int depth;
  } cases[] = {{8}, {16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    Offport* port = StartWithPort(c.depth, false, 32, 32);
    ASSERT_NE(port, nullptr);
    InitKVBlitter(c.depth << 16 | 8);
    MPHandle h = LoadCountedResource(kResImageSet, KVLibCode('C', 'R', 'S', 'R'));
    ASSERT_NE(h, nullptr);
    auto* image = static_cast<ImageDef*>(LockMPHandle(h, 1));
    ImageSetDef* set = ImgGetSetDef(image, kCursorSet);
    ASSERT_NE(set, nullptr);
    EXPECT_GT(ImgSetAnimBaseRate(set), 0);
    ImageFrameListHeader* list = ImgGetFrameList(image, kCursorSet, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ImgFrameListFrames(list), 4);

    RECT r{};
    ASSERT_EQ(ImgGetRect(image, kCursorSet, 0, 0, &r), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_GE(r.right - r.left, 8);
    EXPECT_GE(r.bottom - r.top, 12);

    // The tip pixel (1, 2) over the four frames, and an outline and a body pixel that stay.
    std::vector<uint32_t> tips;
    uint32_t outline = 0, body = 0;
    for (int frame = 0; frame < 4; ++frame) {
      EXPECT_NE(ImgGetTileEx(image, kCursorSet, 0, frame), nullptr) << frame;
      std::memset(port->base, 0x7F, static_cast<size_t>(port->rowBytes) * port->height);
      ImgDraw(image, kCursorSet, 0, frame, 10, 10, -1);
      tips.push_back(Pixel(port, 11, 12));
      if (frame == 0) {
        outline = Pixel(port, 10, 10);
        body = Pixel(port, 13, 17);
      }
      EXPECT_EQ(Pixel(port, 10, 10), outline);
      EXPECT_EQ(Pixel(port, 13, 17), body);
      EXPECT_EQ(Pixel(port, 15, 11), c.depth == 8 ? 0x7Fu : 0x7F7Fu) << "left out beside the arrow";
    }
    EXPECT_EQ(outline, 0u) << "black";
    EXPECT_NE(body, outline);
    EXPECT_NE(tips[0], tips[1]);
    EXPECT_NE(tips[1], tips[2]);
    EXPECT_EQ(tips[1], tips[3]) << "a pulse: up and back down";
    if (c.depth == 8) {
      EXPECT_EQ(tips, (std::vector<uint32_t>{3, 251, 246, 251})) << "static colours";
    } else {
      EXPECT_EQ(tips[1], 0xFFE0u) << "yellow in 5-6-5";
    }
    LockMPHandle(h, 0);
    ReleaseResource(h);
    for (Offport* p : ports_) DisposeOffport2(p);
    ports_.clear();
    ResetDrawingState();  // the next depth starts its own display
  }
}

}  // namespace game_library_stand_in_data_test
