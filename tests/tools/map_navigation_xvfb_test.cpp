// The program on a virtual X server with the flat map chosen in the profile: on the landing
// screen the right button held over the map shows the balloon with the territory's text beside
// the pointer (shot "balloon"); in the first turn two presses of an arrow key move the map area
// by two tiles, 64 pixels. Skipped where the X tools are not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/game/profile.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"

namespace map_navigation_xvfb_test {

using screenshot::Have;
using screenshot::Image;
using screenshot::ReadPng;

constexpr int kNewGameX = 225, kNewGameY = 223;  // start menu: New Game
constexpr int kHumanX = 398, kHumanY = 133;      // race screen: Human
constexpr int kRaceOkX = 471, kRaceOkY = 437;    // race screen: OK
constexpr int kLandX = 536, kLandY = 386;        // landing screen: Land Here
constexpr int kRestX = 430, kRestY = 120;        // a point of the landing map
constexpr int kMapBottom = 320;
constexpr int kBarLeft = 176, kBarRight = 325, kBarRow = 365;
constexpr int kSatX = 486, kSatY = 325, kSatSide = 145;
constexpr int kShift = 64;

bool Close(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -8 || d > 8) return false;
  }
  return true;
}

int CountClose(const Image& shot, int left, int top, int right, int bottom, uint32_t rgb) {
  int n = 0;
  for (int y = top; y < bottom && y < shot.height; ++y)
    for (int x = left; x < right && x < shot.width; ++x) n += Close(shot.At(x, y), rgb) ? 1 : 0;
  return n;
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
  const std::string game = std::string(KESTRANE_BINARY_DIR) + "/game";
  const auto click = [](int x, int y) {
    return "xdotool mousemove --window $wid " + std::to_string(x) + " " + std::to_string(y) + " click 1; ";
  };
  const auto shot = [&](const std::string& name) { return "import -window $wid " + dir + "/" + name + ".png; "; };
  const auto colours = [](int w, int h, int x, int y) {
    return "$(import -window $wid png:- | convert - -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
           std::to_string(x) + "+" + std::to_string(y) + " +repage -format %k info: 2>/dev/null || echo 0)";
  };
  const std::string waitForMap = "for i in $(seq 120); do [ " + colours(261, 261, 340, 44) +
                                 " -gt 80 ] && break; sleep 1; done; ";
  const std::string turnIsUp = "[ " + colours(kBarRight - kBarLeft, 1, kBarLeft, kBarRow) + " -le 1 ]";
  const std::string landWhenAsked = "for i in $(seq 60); do " + click(kLandX, kLandY) + "sleep 2; " + turnIsUp +
                                    " && break; done; ";
  const std::string waitForTurn = "for i in $(seq 60); do [ " + colours(kSatSide, kSatSide, kSatX, kSatY) +
                                  " -gt 40 ] && break; sleep 1; done; sleep 2; ";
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
      "cd " + dir + "; ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 " + game + "/kestrane -w > " + dir +
      "/program.txt 2>&1 & pid=$!; "
      "for i in $(seq 100); do wid=$(xdotool search --name Kestrane 2>/dev/null | head -1); "
      "[ -n \"$wid\" ] && break; sleep 0.1; done; sleep 4; xdotool windowfocus --sync $wid 2>/dev/null; " +
      click(kNewGameX, kNewGameY) + "sleep 3; " + click(kHumanX, kHumanY) + "sleep 0.5; " + click(kRaceOkX, kRaceOkY) +
      waitForMap + rest + landWhenAsked + waitForTurn + "xdotool windowfocus --sync $wid 2>/dev/null; " + keys +
      "kill -TERM $pid; "
      "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
      "if kill -0 $pid 2>/dev/null; then echo still-running; kill -9 $pid; fi; "
      "wait $pid; echo exit=$?";
  const std::string out = dir + "/out.txt";
  std::system(("xvfb-run -a -s \"-screen 0 1024x768x24\" sh -c '" + script + "' > " + out + " 2>&1").c_str());
  return ReadWholeFile(out);
}

TEST(MapNavigationUnderX, TheLandingBalloonShowsAndArrowKeysMoveTheMapTwoTiles) {
  for (const char* tool : {"xvfb-run", "import", "convert", "xdotool"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string dir = here.path();
  // A profile with the name typed and the flat map chosen.
  RestoreProfileStartValues();
  worldMapMode = 0;
  std::snprintf(playerName, sizeof playerName, "%s", "Tester");
  PLAYER_PROFILE profile = playerProfile;
  GetProfileSettings(&profile);
  uint8_t bytes[PROFILE_FILE_SIZE];
  EncodeProfile(profile, bytes);
  {
    std::ofstream f(dir + "/" + PROFILE_FILE_NAME, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  RestoreProfileStartValues();

  const std::string printed = RunTheGame(dir);
  const std::string program = ReadWholeFile(dir + "/program.txt");
  // The test's folder goes when it ends: KESTRANE_PNG_FOLDER keeps the shots elsewhere.
  if (const char* keep = std::getenv("KESTRANE_PNG_FOLDER")) {
    for (const char* name : {"balloon", "after-balloon", "map0", "map1", "map2", "map3"}) {
      std::ifstream from(dir + "/" + name + ".png", std::ios::binary);
      std::ofstream to(std::string(keep) + "/map_navigation_xvfb-" + name + ".png", std::ios::binary);
      to << from.rdbuf();
    }
  }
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
