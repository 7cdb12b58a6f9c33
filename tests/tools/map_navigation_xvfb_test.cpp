// The program on a virtual X server with the flat map chosen in the profile: on the landing
// screen the right button held over the map shows the balloon with the territory's text beside
// the pointer (shot "balloon"); in the first turn two presses of an arrow key move the map area
// by two tiles, 64 pixels. Skipped where the X tools are not installed.
#include <gtest/gtest.h>

#include <string>

#include "engine/game/profile.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"

namespace map_navigation_xvfb_test {

using screenshot::Image;
using screenshot::ReadPng;

using namespace xvfb_game;

constexpr int kRestX = 430, kRestY = 120;  // a point of the landing map
constexpr int kShift = 64;

// Pixels of a rectangle within a 5-6-5 port's rounding of a colour.
int CountClose(const Image& shot, int left, int top, int right, int bottom, uint32_t rgb) {
  return screenshot::CountWithin(shot, left, top, right, bottom, rgb, 8);
}

// Of the map area's pixels that a move by dx columns keeps on screen, the share (in percent)
// where `after` shows what `before` showed dx columns further right.
int ShiftedShare(const Image& before, const Image& after, int dx) {
  int same = 0, total = 0;
  for (int y = 0; y < kMapBottom; y += 2) {
    for (int x = 0; x < 640; ++x) {
      const int from = x + dx;
      if (from < 0 || from >= 640) continue;
      ++total;
      same += after.At(x, y) == before.At(from, y) ? 1 : 0;
    }
  }
  return total > 0 ? same * 100 / total : 0;
}

std::string RunTheGame(const std::string& dir) {
  const auto shot = [&](const std::string& name) { return Shot(dir + "/" + name); };
  const std::string rest = "xdotool mousemove --window $wid " + std::to_string(kRestX) + " " + std::to_string(kRestY) +
                           "; sleep 0.5; xdotool mousedown 3; sleep 1.5; " + shot("balloon") +
                           "xdotool mouseup 3; sleep 1; " + shot("after-balloon");
  // The pointer rests in the middle of the map, away from the edges that scroll it.
  const std::string keys = "xdotool mousemove --window $wid 320 160; sleep 1; " + shot("map0") +
                           "xdotool key --window $wid Right; sleep 0.4; xdotool key --window $wid Right; sleep 1.5; " +
                           shot("map1") +
                           "xdotool key --window $wid Left; sleep 0.4; xdotool key --window $wid Left; sleep 1.5; " +
                           shot("map2") +
                           "xdotool key --window $wid Left; sleep 0.4; xdotool key --window $wid Left; sleep 1.5; " +
                           shot("map3");
  const std::string script =
      StartGame(dir, dir + "/program.txt") + "xdotool windowfocus --sync $wid 2>/dev/null; " +
      Click(kNewGameX, kNewGameY) + "sleep 3; " + Click(kHumanX, kHumanY) + "sleep 0.5; " + Click(kRaceOkX, kRaceOkY) +
      WaitForLandingMap() + rest + LandWhenAsked() + WaitForFirstTurn() +
      "xdotool windowfocus --sync $wid 2>/dev/null; " + keys + EndGame();
  return RunUnderXvfb(script, dir + "/out.txt");
}

TEST(MapNavigationUnderX, TheLandingBalloonShowsAndArrowKeysMoveTheMapTwoTiles) {
  if (const std::string tool = MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string dir = here.path();
  // A profile with the name typed and the flat map chosen.
  WriteFlatMapProfile(dir, "Tester");
  RestoreProfileStartValues();

  const std::string printed = RunTheGame(dir);
  const std::string program = ReadWholeFile(dir + "/program.txt");
  KeepShots(dir, "map_navigation_xvfb-", {"balloon", "after-balloon", "map0", "map1", "map2", "map3"});
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << program;

  // The balloon: light grey with a black outline, below and right of the pointer, and gone once
  // the button is let go.
  Image balloon, after;
  ASSERT_TRUE(ReadPng(dir + "/balloon.png", &balloon)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/after-balloon.png", &after)) << printed;
  ASSERT_EQ(balloon.width, 640);
  const int grey = CountClose(balloon, kRestX, kRestY, 640, 480, 0xC0C0C0);
  EXPECT_GT(grey, 4000) << "the balloon's fill";
  EXPECT_LT(CountClose(after, kRestX, kRestY, 640, 480, 0xC0C0C0), grey / 4) << "the balloon is gone";

  // Two presses move the map by 64 pixels: right when the map can go right, else left.
  Image map0, map1, map2, map3;
  ASSERT_TRUE(ReadPng(dir + "/map0.png", &map0)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/map1.png", &map1)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/map2.png", &map2)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/map3.png", &map3)) << printed;
  const int right = ShiftedShare(map0, map1, kShift);
  const int back = ShiftedShare(map1, map2, -kShift);
  const int left = ShiftedShare(map2, map3, -kShift);
  RecordProperty("shifted", std::to_string(right) + "/" + std::to_string(back) + "/" + std::to_string(left));
  EXPECT_TRUE((right > 90 && back > 90) || left > 90)
      << "right " << right << "%, back " << back << "%, left " << left << "%";
  // The same map throughout, moved by whole tiles only: never by one tile alone.
  EXPECT_LT(ShiftedShare(map0, map1, 32), 60);
}

}  // namespace map_navigation_xvfb_test
