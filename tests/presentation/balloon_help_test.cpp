// Balloon help over the landing screen's map on the fixture planet (4 by 4 territories): the rest
// that brings the balloon up, moves that only count down, the option switched off, input that
// ends it, its place near the screen's edges, its picture at both depths, and the point a mouse
// message is passed on with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/game/message_pump.h"
#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"
#include "engine/world/world_generation.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "presentation/balloon_help.h"
#include "presentation/game_drawing.h"
#include "screens/landing.h"
#include "screens/landing_fixture.h"
#include "screens/screens_services.h"
#include "screens/message_box_fixture.h"
#include "support/game_state_reset.h"

namespace balloon_help_test {

using namespace landing_fixture;

class BalloonHelpTest : public screen_fixture::ScreenTest {
 protected:
  void TearDown() override {
    EndBalloonHelp();
    CloseLanding();
    inPickTerritory = 0;
    ForgetPicture();
    ScreenTest::TearDown();
  }

  // The landing screen open over the fixture planet with balloon help asked for (the right
  // button held), the cursor at territory t; the main window active.
  void Open(int depth, int t = 6) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    ASSERT_TRUE(RegisterClassOnce("QuonBalloonWnd", BalloonWndProc));
    hIntroWnd = hWorldMap;
    hWorldMap = 0;
    curDialog = DLG_RACELAND_BG;
    BuildGridWorld();
    SetSeats({0, 1}, 0, 0);
    for (int i = 1; i <= 16; ++i) SortTileList(i);
    // The play palette from its start, whatever an earlier test left in the entries the planet
    // does not colour.
    std::memcpy(pfinalPal, planetsPal.data(), sizeof pfinalPal);
    RealizeWorldPalette();
    inPickTerritory = 1;
    ASSERT_EQ(InitLanding(), 1);
    DrawLanding();
    plat::SetActiveWindow(window);
    landing.inBalloonHelp = 1;
    MoveTo(TerritoryPoint(t));
  }

  static void MoveTo(POINT p) { plat::SetCursorPos(p.x, p.y); }
  static RECT BalloonRect() {
    RECT r{};
    plat::GetWindowRect(hWndBalloon, &r);
    return r;
  }
};

// Five ticks at rest bring up the balloon with the landing map's text for the territory under
// the cursor, once; the timer starts again.
TEST_F(BalloonHelpTest, FiveTicksAtRestShowTheLandingText) {
  ASSERT_NO_FATAL_FAILURE(Open(16));
  IncBalloonHelpTime();  // the first tick finds the cursor somewhere new
  for (int tick = 1; tick < kBalloonRestTicks; ++tick) {
    IncBalloonHelpTime();
    EXPECT_EQ(hWndBalloon, 0) << tick;
    EXPECT_EQ(mouseStillTimer, tick);
  }
  IncBalloonHelpTime();
  ASSERT_NE(hWndBalloon, 0);
  EXPECT_EQ(balloonIsOn, 1);
  EXPECT_EQ(mouseStillTimer, 0);
  ASSERT_NE(balloonText, nullptr);
  EXPECT_EQ(std::string(balloonText),
            "Plains 6\nTerrain Type: Plains\n\n36 building sites\n4 adjacent land territories\n\nWe may land here.\n");
  const POINT at = TerritoryPoint(6);
  EXPECT_EQ(startP.x, at.x);
  EXPECT_EQ(startP.y, at.y);
  EXPECT_EQ(plat::GetParent(hWndBalloon), window);
  // The corner is half a 32-pixel cursor below and right of the point.
  const RECT r = BalloonRect();
  EXPECT_EQ(r.left, at.x + 16);
  EXPECT_EQ(r.top, at.y + 16);
  const plat::HWND shown = hWndBalloon;
  for (int tick = 0; tick < 10; ++tick) IncBalloonHelpTime();
  EXPECT_EQ(hWndBalloon, shown) << "a shown balloon is not made again";
  EXPECT_EQ(mouseStillTimer, 0);

  EndBalloonHelp();
  EXPECT_EQ(hWndBalloon, 0);
  EXPECT_EQ(balloonIsOn, 0);
  EXPECT_EQ(startP.x, -1);
  EXPECT_FALSE(plat::IsWindow(shown));
}

// A cursor that moves a pixel each tick only counts the rest down (never below 0); off the map
// or with balloon help not asked for there is no text, and so no balloon.
TEST_F(BalloonHelpTest, MovesCountDownAndNoTextMeansNoBalloon) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  for (int tick = 0; tick < 4; ++tick) IncBalloonHelpTime();
  EXPECT_EQ(mouseStillTimer, 3);
  POINT p = TerritoryPoint(6);
  for (int tick = 0; tick < 12; ++tick) {
    p.x += 1;
    MoveTo(p);
    IncBalloonHelpTime();
    EXPECT_EQ(mouseStillTimer, std::max(2 - tick, 0)) << tick;
  }
  EXPECT_EQ(hWndBalloon, 0);

  MoveTo(POINT{5, 5});
  for (int tick = 0; tick < 6; ++tick) IncBalloonHelpTime();
  EXPECT_EQ(hWndBalloon, 0) << "off the map";
  EXPECT_EQ(mouseStillTimer, 0);
  MoveTo(TerritoryPoint(6));
  landing.inBalloonHelp = 0;
  for (int tick = 0; tick < 6; ++tick) IncBalloonHelpTime();
  EXPECT_EQ(hWndBalloon, 0) << "balloon help not asked for";
}

// With the option off the balloon goes at the next tick; a button or a key through the game's
// pump ends it, and so does a move away from where it started, but not a move to that point.
TEST_F(BalloonHelpTest, TheOptionOffAKeyAButtonOrAMoveAwayEndIt) {
  ASSERT_NO_FATAL_FAILURE(Open(8));
  const POINT at = TerritoryPoint(6);
  struct Case {
    const char* what;
    uint32_t message;
    plat::LPARAM lParam;
    bool ends;
  };
  const Case cases[] = {
      {"a move to the start point", plat::WM_MOUSEMOVE, plat::MAKELPARAM(at.x, at.y), false},
      {"a key", plat::WM_KEYDOWN, 0x41, true},
      {"a right release", plat::WM_RBUTTONUP, plat::MAKELPARAM(at.x, at.y), true},
      {"a move away", plat::WM_MOUSEMOVE, plat::MAKELPARAM(at.x + 1, at.y), true},
  };
  for (const Case& c : cases) {
    BeginBalloonHelp();
    ASSERT_EQ(balloonIsOn, 1) << c.what;
    plat::PostMessage(window, c.message, c.message == plat::WM_KEYDOWN ? c.lParam : 0,
                      c.message == plat::WM_KEYDOWN ? 0 : c.lParam);
    for (int i = 0; i < 8 && plat::QueuedMessageCount() > 0; ++i) CheckMessages();
    EXPECT_EQ(balloonIsOn, c.ends ? 0 : 1) << c.what;
    EXPECT_EQ(hWndBalloon == 0, c.ends) << c.what;
    EndBalloonHelp();
  }
  BeginBalloonHelp();
  ASSERT_NE(hWndBalloon, 0);
  balloonHelpEnabled = 0;
  IncBalloonHelpTime();
  EXPECT_EQ(hWndBalloon, 0);
  EXPECT_EQ(balloonIsOn, 0);
  balloonHelpEnabled = 1;

  // A window that goes with the balloon on it takes the balloon along; no handle stays behind.
  const plat::HWND other = RecordingWindow::Create(0, plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 0, 640, 480);
  plat::SetActiveWindow(other);
  BeginBalloonHelp();
  ASSERT_NE(hWndBalloon, 0);
  EXPECT_EQ(plat::GetParent(hWndBalloon), other);
  plat::DestroyWindow(other);
  EXPECT_EQ(hWndBalloon, 0);
  EXPECT_EQ(balloonIsOn, 0);
}

// Near the right and bottom edges the balloon moves left and up to stay inside the window.
TEST_F(BalloonHelpTest, ABalloonAtTheEdgeStaysInsideTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Open(8, 16));
  const POINT corner = TerritoryPoint(16);
  const int right = kLandingMapRight - 2, bottom = kLandingMapBottom - 2;
  for (const POINT& p : {POINT{right, bottom}, POINT{right, corner.y}, POINT{corner.x, bottom}}) {
    MoveTo(p);
    BeginBalloonHelp();
    ASSERT_NE(hWndBalloon, 0);
    const RECT r = BalloonRect();
    EXPECT_LE(r.right, 640);
    EXPECT_LE(r.bottom, 480);
    EXPECT_GT(r.right - r.left, 100) << "the text's width and the margins";
    EXPECT_GT(r.bottom - r.top, 60);
    EndBalloonHelp();
  }
}

// The balloon over the landing map: a black outline, light grey inside, the text centred; the
// screen pinned at both depths. A wrong hash leaves the screen as a PNG.
TEST_F(BalloonHelpTest, TheBalloonOnTheLandingMapLooksAsStored) {
  const struct {
    int depth;
    const char* label;
    uint64_t hash;
  } cases[] = {{8, "balloon-8", 0x474ef05477423837ull}, {16, "balloon-16", 0xfd13db71b1732f57ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (window != 0) {
      TearDown();
      ResetGameState();
      SetUp();
    }
    ASSERT_NO_FATAL_FAILURE(Open(c.depth, 7));
    BeginBalloonHelp();
    ASSERT_NE(hWndBalloon, 0);
    InvalidateLanding();
    DrawLanding();
    for (const plat::MSG& m : Drain()) plat::DispatchMessage(&m);
    const RECT r = BalloonRect();
    EXPECT_EQ(PixelRGB(r.left, r.top + 10), 0u) << "the outline";
    EXPECT_EQ(PixelRGB(r.left + 3, r.top + 3), PixelRGB(r.right - 3, r.bottom - 3)) << "the fill";
    ExpectHash(c.hash, c.label);
  }
}

// A message for a control is passed on to the play window with the point in its coordinates.
TEST_F(BalloonHelpTest, AMouseMessageIsPassedOnInThePlayWindowsCoordinates) {
  ASSERT_NO_FATAL_FAILURE(Start(8));
  ASSERT_TRUE(RegisterClassOnce("QuonBalloonWnd", BalloonWndProc));
  hWorldMap = RecordingWindow::Create(0, plat::WS_CHILD | plat::WS_VISIBLE, window, 10, 20, 600, 400);
  const plat::HWND control = RecordingWindow::Create(0, plat::WS_CHILD | plat::WS_VISIBLE, window, 100, 50, 40, 40);
  RecordingWindow::Log().clear();
  DispatchMouseEvent(control, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(5, 6));
  for (const plat::MSG& m : Drain()) plat::DispatchMessage(&m);
  bool seen = false;
  for (const auto& e : RecordingWindow::Log()) {
    if (e.hwnd != hWorldMap || e.message != plat::WM_LBUTTONDOWN) continue;
    seen = true;
    EXPECT_EQ(plat::GET_X_LPARAM(e.lParam), 95);
    EXPECT_EQ(plat::GET_Y_LPARAM(e.lParam), 36);
    EXPECT_EQ(e.wParam, static_cast<plat::WPARAM>(plat::MK_LBUTTON));
  }
  EXPECT_TRUE(seen);
}

}  // namespace balloon_help_test
