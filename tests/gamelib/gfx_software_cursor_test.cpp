// The software cursor: show nesting, animation on the virtual clock, removal through the
// callback or the update rectangles, the save-under port, and a scene of image sets and the
// cursor that must give the same bytes every time.
#include <gtest/gtest.h>

#include "gamelib/core/crc32.h"
#include "gamelib/gfx/software_cursor.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/clock_and_random.h"
#include "gfx_art_fixture.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kSet = 1000;

// A cursor of `frames` frames, frame f a (2 + f) x 3 block of index 40 + f, animated every
// 100 ms; tile 200 + f.
LibraryContents CursorLibrary(int frames) {
  std::vector<Bytes> tiles;
  for (int f = 0; f < frames; ++f) {
    TileImage image{2 + f, 3, 1, false, std::vector<uint16_t>(static_cast<size_t>(3 * (2 + f)), static_cast<uint16_t>(40 + f))};
    Bytes tile;
    EXPECT_TRUE(BuildTile(image, TileSpec{}, &tile));
    tiles.push_back(tile);
  }
  return CursorLibraryOf(kSet, tiles);
}

struct Calls {
  int removes = 0;
  int moves = 0;
  int32_t answer = 0;
  intptr_t lastX = -1, lastY = -1;
};

int32_t Record(intptr_t user, int32_t op, intptr_t a, intptr_t b) {
  auto* calls = reinterpret_cast<Calls*>(user);
  if (op == GL_CURSOR_REMOVE) {
    ++calls->removes;
    return calls->answer;
  }
  ++calls->moves;
  calls->lastX = a;
  calls->lastY = b;
  return 0;
}

class SoftwareCursor : public ArtTest {
 protected:
  void Begin(int frames = 4) {
    port_ = StartWithPort(8, false, 64, 48);
    ASSERT_NE(port_, nullptr);
    // The library clock well past its start, whatever earlier tests did with it.
    InitGLClock();
    Step(1000);
    URSetMax(0, 0, 64, 48);
    URSetOrigin(0, 0);
    URClear(0);
    MPHandle lib = OpenLibrary(CursorLibrary(frames));
    image_ = KvLibMemHandle(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, 1, 0, 0));
    ASSERT_NE(image_, nullptr);
    GLCursorActivate(port_);
    GLSetCursorIMAG(image_);
    GLCursorSetCallback(Record, reinterpret_cast<intptr_t>(&calls_));
    plat::SetCursorPos(10, 10);
  }
  void TearDown() override {
    ShutdownGLCursor();
    ArtTest::TearDown();
  }
  Offport* port_ = nullptr;
  MPHandle image_ = nullptr;
  Calls calls_;
};

TEST_F(SoftwareCursor, ShowNestsAndTheLastHideRemoves) {
  Begin();
  EXPECT_EQ(GLCursorShow(1), 1);
  EXPECT_EQ(GLCursorShow(1), 2);
  EXPECT_EQ(GLCursorShow(0), 1);
  EXPECT_EQ(calls_.removes, 0);
  EXPECT_EQ(GLCursorShow(0), 0);
  EXPECT_EQ(calls_.removes, 1);
  // Setting the same image again changes nothing.
  GLSetCursorImageSet(kSet);
  GLCursorUpdate();
  const int32_t frame = sgCursorFrame;
  EXPECT_EQ(GLSetCursorIMAG(image_), image_);
  EXPECT_EQ(sgCursorFrame, frame);
}

TEST_F(SoftwareCursor, FramesStepAtTheSetsRateOnTheVirtualClock) {
  Begin();
  GLCursorShow(1);
  GLCursorUpdate();  // the first step: the timer starts at 0
  EXPECT_EQ(sgCursorFrame, 1);
  GLCursorDraw(0, 0);  // drawn again by its owner
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    Step(99);
    EXPECT_EQ(GLCursorUpdate(), 0) << "not yet, and the mouse stands still";
    Step(1);
    EXPECT_EQ(GLCursorUpdate(), 1);
    seen.push_back(sgCursorFrame);
    EXPECT_EQ(GLCursorUpdate(), 0) << "a step does not step again at once";
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 0, 1}));
  // A removal clears the step time: the next update steps without waiting.
  GLCursorRemove();
  EXPECT_EQ(sgCursorTimer, 0u);
  EXPECT_EQ(GLCursorUpdate(), 1);
  EXPECT_EQ(sgCursorFrame, 2);
  plat::SetCursorPos(30, 20);
  EXPECT_EQ(GLCursorUpdate(), 1);
  EXPECT_EQ(calls_.lastX, 30);
  EXPECT_EQ(calls_.lastY, 20);
}

TEST_F(SoftwareCursor, RemovalAddsTheRectangleUnlessTheOwnerRepairsIt) {
  Begin();
  GLCursorShow(1);
  GLCursorUpdate();
  GLCursorDraw(0, 0);
  URClear(0);
  calls_.answer = 1;
  GLCursorRemove();
  EXPECT_EQ(URCount(0), 0);
  calls_.answer = 0;
  GLCursorRemove();
  ASSERT_EQ(URCount(0), 1);
  RECT r;
  URGetRect(0, 0, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 10 + sgCursorRect.right - sgCursorRect.left);
}

TEST_F(SoftwareCursor, SaveUnderHoldsExactlyTheCursorRectangle) {
  Begin();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) port_->base[y * port_->rowBytes + x] = static_cast<uint8_t>(x + 64 * (y % 3));
  GLCursorShow(1);   // drawn at (0, 0), nothing saved
  GLCursorUpdate();  // frame 1 (3 x 3) at (10, 10), not drawn yet
  GLCursorErase();   // nothing saved: nothing copied
  EXPECT_EQ(Pixel(port_, 0, 0), 40u);
  GLCursorDraw(1, 1);
  ASSERT_NE(sgpCursorBits, nullptr);
  EXPECT_EQ(sgCursorBitsFull, 1);
  EXPECT_EQ(sgpCursorBits->width, 3);
  EXPECT_EQ(sgpCursorBits->height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(sgpCursorBits, x, y), static_cast<uint32_t>(10 + x + 64 * ((10 + y) % 3)));
  EXPECT_EQ(Pixel(port_, 12, 12), 41u);
  GLCursorErase();
  EXPECT_EQ(Pixel(port_, 12, 12), static_cast<uint32_t>(12 + 64 * 0));
  Step(100);
  GLCursorUpdate();  // frame 2: 4 x 3, wider than the save-under
  GLCursorDraw(1, 1);
  ASSERT_NE(sgpCursorBits, nullptr);
  EXPECT_EQ(sgpCursorBits->width, 4) << "replaced by a port as large as the new cursor";
}

// Image sets and the cursor drawn into a 16-bit port: the same bytes on every run, and the
// bytes recorded when the scene was made.
TEST_F(SoftwareCursor, SceneGivesTheSameBytesEveryTime) {
  const auto run = [this]() {
    ResetDrawingState();
    ShutdownGLCursor();
    ShutdownKvLibProcessing();
    InitKvLibProcessing(10, 1);
    port_ = StartWithPort(16, false, 96, 64);
    LibraryContents contents = CursorLibrary(3);
    // A packed 8-bit tile with a palette and a transparent one, drawn by an image of two sets.
    TileImage ring{8, 8, 1, false, {}};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ring.pixels.push_back((x - 4) * (x - 4) + (y - 4) * (y - 4) < 12 ? static_cast<uint16_t>(16 * x + y) : 255);
    TileSpec packed;
    packed.type = TILE_PRLE;
    packed.xorigin = 4;
    packed.yorigin = 4;
    packed.palettes = {RampPalette()};
    Bytes a, b;
    EXPECT_TRUE(BuildTile(ring, packed, &a));
    packed.type = TILE_TRANSPARENT;
    EXPECT_TRUE(BuildTile(ring, packed, &b));
    contents.types[1].resources.push_back({300, "ring", a});
    contents.types[1].resources.push_back({301, "ring2", b});
    for (auto& r : contents.types[1].resources)
      if (r.id >= 200 && r.id < 300) {
        // Cursor tiles need a palette on a 16-bit port.
        TileImage img{2, 2, 1, false, {1, 2, 3, 4}};
        TileSpec s;
        s.palettes = {RampPalette(8)};
        EXPECT_TRUE(BuildTile(img, s, &r.bytes));
      }
    ImageSpec scene;
    ImageSetSpec parent;
    parent.setType = 5;
    ImageFrameListSpec fl;
    fl.parts = 2;
    fl.frames = 1;
    fl.frameList = {ImageFrameSpec{0, 0, 300}, ImageFrameSpec{6, 3, 301}};
    parent.lists = {fl};
    ImageSetSpec child = parent;
    child.setType = 5 | 1u << 24;
    child.lists[0].dx = 20;
    child.lists[0].dy = 5;
    scene.sets = {parent, child};
    Bytes sceneBytes;
    EXPECT_TRUE(BuildImage(scene, 2, &sceneBytes));
    contents.types[0].resources.push_back({2, "scene", sceneBytes});
    MPHandle lib = OpenLibrary(contents);
    MPHandle h = KvLibMemHandle(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, 2, 0, 0));
    auto* img = static_cast<ImageDef*>(LockMPHandle(h, 1));
    EXPECT_NE(img, nullptr);
    if (img == nullptr) return uint32_t{0};
    for (int i = 0; i < 6; ++i) ImgDraw(img, 5, 0, 0, 10 + 13 * i, 12 + 7 * (i % 3), -1);
    LockMPHandle(h, 0);
    image_ = KvLibMemHandle(GetKvLibDataHandleEx(lib, IMAG_TYPE_CODE, 1, 0, 0));
    GLCursorActivate(port_);
    GLSetCursorIMAG(image_);
    plat::SetCursorPos(50, 40);
    GLCursorShow(1);
    GLCursorUpdate();
    GLCursorDraw(0, 1);
    ActivateOffport(nullptr);
    return CalculateBufferCRC(port_->base, static_cast<uint32_t>(port_->rowBytes * port_->height));
  };
  const uint32_t first = run();
  EXPECT_EQ(run(), first);
  EXPECT_EQ(first, 0xf65afd74u) << std::hex << first;
}

}  // namespace
