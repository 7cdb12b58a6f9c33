/*
 * Exercises the global drawing clip: setting it, cutting rectangles to it, narrowing it with
 * sub-clips, and saving and restoring it on a fixed-depth stack. SetSubDClip replaces the current
 * clip, so a caller that wants the old one back must push first and pop afterwards. The fixture
 * empties the stack and sets a 640 by 480 clip before each test.
 */
#include <gtest/gtest.h>

#include "gamelib/gfx/blitters.h"
#include "gamelib/gfx/draw_clip.h"

namespace gfx_draw_clip_test {

RECT Current() { return RECT{_dcleft, _dctop, _dcright, _dcbottom}; }

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class DrawClip : public testing::Test {
 protected:
  void SetUp() override {
    ResetDClipStack();
    const RECT screen = {0, 0, 640, 480};
    SetDClip(&screen);
  }
  void TearDown() override { ResetDClipStack(); }
};

TEST_F(DrawClip, SetCutAndClose) {
  const RECT r = {10, 20, 30, 40};
  EXPECT_EQ(SetDClip(&r), 1);
  EXPECT_TRUE(Same(Current(), r));
  EXPECT_TRUE(Same(GLDClipRect, r));

  // Each edge is cut separately: left 0 rises to 10 and right 100 drops to 30, while 25 and 35
  // already fit.
  RECT cut = {0, 25, 100, 35};
  EXPECT_EQ(ClipToDClip(&cut), 1);
  EXPECT_TRUE(Same(cut, RECT{10, 25, 30, 35}));
  RECT outside = {30, 20, 50, 40};  // starts on the exclusive right edge
  EXPECT_EQ(ClipToDClip(&outside), 0);

  // Zero width makes the result 0, yet the rectangle is still remembered in GLDClipRect, as the
  // check after the null clip shows.
  const RECT flat = {5, 5, 5, 9};
  EXPECT_EQ(SetDClip(&flat), 0);

  // A null clip shuts all drawing out but leaves the remembered rectangle.
  EXPECT_EQ(SetDClip(nullptr), 0);
  EXPECT_TRUE(Same(Current(), RECT{0, 0, 0, 0}));
  EXPECT_TRUE(Same(GLDClipRect, flat));
  RECT any = {0, 0, 10, 10};
  EXPECT_EQ(ClipToDClip(&any), 0);
}

TEST_F(DrawClip, SubClipsNestAndPopBack) {
  const RECT inner = {100, 100, 200, 200};
  PushDClip();
  EXPECT_EQ(SetSubDClip(&inner), 1);
  EXPECT_TRUE(Same(Current(), inner));

  PushDClip();
  // The sub-clip is cut to the current clip, not the screen: top 50 becomes 100 and right 400
  // becomes 200.
  const RECT straddling = {150, 50, 400, 160};
  EXPECT_EQ(SetSubDClip(&straddling), 1);
  EXPECT_TRUE(Same(Current(), RECT{150, 100, 200, 160}));

  // Outside the current clip: the empty cut is still set, and drawing stops.
  PushDClip();
  const RECT away = {500, 500, 600, 600};
  EXPECT_EQ(SetSubDClip(&away), 0);
  RECT any = {0, 0, 640, 480};
  EXPECT_EQ(ClipToDClip(&any), 0);

  PopDClip();
  EXPECT_TRUE(Same(Current(), RECT{150, 100, 200, 160}));
  PopDClip();
  EXPECT_TRUE(Same(Current(), inner));
  PopDClip();
  EXPECT_TRUE(Same(Current(), RECT{0, 0, 640, 480}));
}

TEST_F(DrawClip, TwentySavedClipsAtMost) {
  for (int i = 0; i < kDClipStackDepth; ++i) PushDClip();
  // The exit happens in the death test's child process, so this process still has a full stack and
  // the pops below all succeed.
  EXPECT_EXIT(PushDClip(), testing::ExitedWithCode(1), "debug_chk");
  for (int i = 0; i < kDClipStackDepth; ++i) PopDClip();
  EXPECT_EXIT(PopDClip(), testing::ExitedWithCode(1), "debug_chk");
}

TEST_F(DrawClip, BlitterShutdownForgetsSavedClips) {
  PushDClip();
  // Shutdown empties the stack, so the pop fails as on an empty one despite the push above.
  ShutDownKVBlitter();
  EXPECT_EXIT(PopDClip(), testing::ExitedWithCode(1), "debug_chk");
}

}  // namespace gfx_draw_clip_test
