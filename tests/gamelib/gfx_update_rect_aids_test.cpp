/*
 * Tests the clip that URClipRect derives from a stored update rectangle, and the debug aids that
 * frame rectangles on the screen or log the mouse position. The rectangle list, the draw clip and
 * the debug settings are globals, so the fixture sets up an empty list over a 640 x 480 area and
 * clears the debug settings afterwards. Tests add rectangles to list 0, then check the clip edges,
 * screen pixels, virtual clock or log.
 */
#include <gtest/gtest.h>

#include "gamelib/gfx/debug_aids.h"
#include "gamelib/gfx/update_rectangles.h"
#include "gamelib/input/mouse.h"
#include "gfx_display_fixture.h"
#include "platform/windows.h"

namespace {

class UpdateRectAids : public GfxDisplayTest {
 protected:
  void SetUp() override {
    GfxDisplayTest::SetUp();
    URSetMax(0, 0, 640, 480);
    URSetOrigin(0, 0);
    URClear(0);
  }
  void TearDown() override {
    // One test shrinks the area and others set debug flags; left in place, these would carry over
    // into later tests.
    URSetMax(0, 0, 640, 480);
    URClear(0);
    glGameDebugFlags = 0;
    glGameDebugUpdateRate = 0;
    GfxDisplayTest::TearDown();
  }
  static RECT Clip() { return RECT{_dcleft, _dctop, _dcright, _dcbottom}; }
  static bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

TEST_F(UpdateRectAids, ClipsWidenToGroupsOfFourWithinTheArea) {
  const RECT added[] = {{5, 2, 13, 9}, {634, 20, 637, 30}, {300, 300, 304, 310}};
  for (const RECT& r : added) URAdd(&r, 0);
  ASSERT_EQ(URCount(0), 3);
  EXPECT_EQ(URClipRect(0, 0), 1);
  // Only left and right widen to multiples of 4: 5 goes down to 4 and 13 up to 16, while top 2 and
  // bottom 9 stay.
  EXPECT_TRUE(Same(Clip(), RECT{4, 2, 16, 9}));
  EXPECT_EQ(URClipRect(1, 0), 1);
  EXPECT_TRUE(Same(Clip(), RECT{632, 20, 640, 30}));  // rounded out, then cut to the area
  EXPECT_EQ(URClipRect(2, 0), 1);
  EXPECT_TRUE(Same(Clip(), RECT{300, 300, 304, 310}));

  EXPECT_EQ(URClipRect(3, 0), 0);  // no such rectangle: the clip closes
  EXPECT_TRUE(Same(Clip(), RECT{0, 0, 0, 0}));
  EXPECT_EQ(URClipRect(0, 5), 0);
  // A rectangle that no longer touches the area closes the clip too.
  URSetMax(400, 400, 640, 480);
  EXPECT_EQ(URClipRect(0, 0), 0);
  EXPECT_TRUE(Same(Clip(), RECT{0, 0, 0, 0}));
}

TEST_F(UpdateRectAids, HandedOutRectanglesAreFramedOnlyWhenAsked) {
  Start(16);
  const RECT r = {100, 100, 140, 120};
  URAdd(&r, 0);
  RECT got = {};
  const uint32_t before = plat::GetTickCount();
  URGetRect(0, 0, &got);
  EXPECT_EQ(PixelRGB(100, 100), 0u);
  EXPECT_EQ(plat::GetTickCount(), before);

  glGameDebugFlags = 0x1;
  glGameDebugUpdateRate = 40;
  Offport* active = gpActiveOffport;
  URGetRect(0, 0, &got);
  EXPECT_EQ(PixelRGB(100, 100), 0xFF00FFu);  // the frame's corners, inside the rectangle
  // Right and bottom are exclusive, so (139, 119) is the last pixel framed and (140, 120) must
  // stay black.
  EXPECT_EQ(PixelRGB(139, 119), 0xFF00FFu);
  EXPECT_EQ(PixelRGB(120, 110), 0u);
  EXPECT_EQ(PixelRGB(140, 120), 0u);
  EXPECT_GE(plat::GetTickCount() - before, 40u);  // it waited for the frame to be seen
  EXPECT_EQ(gpActiveOffport, active);

  // Rectangles are framed as they are added, too.
  const RECT added = {300, 300, 310, 305};
  URAdd(&added, 0);
  // Added rectangles are framed in green, handed-out ones in magenta.
  EXPECT_EQ(PixelRGB(300, 300), 0x00FF00u);
}

TEST_F(UpdateRectAids, MousePositionIsLoggedOnlyWhenAsked) {
  Start(16);
  LogTo(0);
  plat::SetCursorPos(123, 45);
  GLDebugWriteMousePos();
  EXPECT_EQ(Log(), "");
  glGameDebugFlags = 0x4;
  GLDebugWriteMousePos();
  EXPECT_EQ(Log(), "Mouse Pos:123, 45\r\n");
}

}  // namespace
