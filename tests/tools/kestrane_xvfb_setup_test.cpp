// A new game set up by hand on a virtual X server, as a player does it: the program in a window
// shows the start menu with the name selected; "Tester" typed over it and New Game clicked open
// the race screen; a race and OK lead through the world building to the landing screen; Land
// Here starts the first turn. The window system's quit (SIGTERM) then ends the game without the
// question asked before the first turn, the program exits with 0 and the profile keeps the name.
// Skipped where the X tools are not installed.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/game/profile.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"

namespace kestrane_xvfb_setup_test {

using screenshot::Have;
using screenshot::Image;
using screenshot::ReadPng;

// Where the player clicks, in window pixels (the screens' own rectangles).
constexpr int kNewGameX = 225, kNewGameY = 223;    // start menu: New Game
constexpr int kHumanX = 398, kHumanY = 133;        // race screen: Human
constexpr int kRaceOkX = 471, kRaceOkY = 437;      // race screen: OK
constexpr int kLandX = 536, kLandY = 386;          // landing screen: Land Here

// The colours of a rectangle of a shot.
size_t ColoursIn(const Image& shot, int left, int top, int right, int bottom) {
  std::set<uint32_t> seen;
  for (int y = top; y < bottom && y < shot.height; ++y)
    for (int x = left; x < right && x < shot.width; ++x) seen.insert(shot.At(x, y));
  return seen.size();
}

// Pixels that differ between two shots of the same size.
int Differing(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
  return n;
}

TEST(KestraneSetupUnderX, TypedNameNewGameRaceAndLandingReachTheFirstTurnAndQuitKeepsTheName) {
  for (const char* tool : {"xvfb-run", "import", "convert", "xdotool"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string game = std::string(KESTRANE_BINARY_DIR) + "/game";
  const std::string dir = here.path();
  const auto click = [](int x, int y) {
    return "xdotool mousemove --window $wid " + std::to_string(x) + " " + std::to_string(y) + " click 1; ";
  };
  const auto shot = [&](const char* name) { return "import -window $wid " + dir + "/" + name + ".png; "; };
  // The computer seats' races and the planet take a while (longer in a sanitizer build): wait,
  // up to two minutes, until the landing map's many colours show in the map area.
  const auto mapColours =
      "$(import -window $wid png:- | convert - -crop 261x261+340+44 +repage -format %k info: 2>/dev/null || echo 0)";
  const std::string waitForMap = std::string("for i in $(seq 120); do [ ") + mapColours +
                                 " -gt 80 ] && break; sleep 1; done; ";
  // Land Here answers only on the human's turn (computer colonies may land first): press it
  // until the landing map is gone.
  const std::string landWhenAsked = "for i in $(seq 60); do " + click(kLandX, kLandY) + "sleep 2; [ " +
                                    mapColours + " -lt 40 ] && break; done; ";
  const std::string script =
      "cd " + dir + "; ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 " + game + "/kestrane -w > " + dir +
      "/program.txt 2>&1 & pid=$!; "
      "for i in $(seq 100); do wid=$(xdotool search --name Kestrane 2>/dev/null | head -1); "
      "[ -n \"$wid\" ] && break; sleep 0.1; done; sleep 4; " +
      shot("start") + "xdotool windowfocus --sync $wid 2>/dev/null; xdotool type --delay 40 Tester; sleep 0.5; " +
      click(kNewGameX, kNewGameY) + "sleep 3; " + shot("race") + click(kHumanX, kHumanY) + "sleep 0.5; " +
      click(kRaceOkX, kRaceOkY) + waitForMap + shot("landing") + landWhenAsked + "sleep 3; kill -TERM $pid; "
      "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
      "if kill -0 $pid 2>/dev/null; then echo still-running; kill -9 $pid; fi; "
      "wait $pid; echo exit=$?";
  const std::string out = dir + "/out.txt";
  std::system(("xvfb-run -a -s \"-screen 0 1024x768x24\" sh -c '" + script + "' > " + out + " 2>&1").c_str());
  const std::string printed = ReadWholeFile(out);
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << ReadWholeFile(dir + "/program.txt");

  Image start, race, landing;
  ASSERT_TRUE(ReadPng(dir + "/start.png", &start)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/race.png", &race)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/landing.png", &landing)) << printed;
  for (const Image* s : {&start, &race, &landing}) {
    ASSERT_EQ(s->width, 640);
    ASSERT_EQ(s->height, 480);
    // An empty window shows one or two colours; the race screen, flat art in the setup palette's
    // colours, some 25 to 35.
    EXPECT_GT(ColoursIn(*s, 0, 0, 640, 480), 20u) << "a screen, not an empty window";
  }
  // Each step shows another screen: most of the picture changes.
  EXPECT_GT(Differing(start, race), 640 * 480 / 3);
  EXPECT_GT(Differing(race, landing), 640 * 480 / 5);
  // The landing screen's map area holds a planet's many colours.
  EXPECT_GT(ColoursIn(landing, 340, 44, 601, 305), 30u);

  // The quit on the first turn asked nothing (the game ended), and the name was kept.
  const std::string profile = ReadWholeFile(dir + "/KS2.PRF");
  ASSERT_EQ(profile.size(), sizeof(PLAYER_PROFILE)) << printed;
  const char* name = profile.data() + offsetof(PLAYER_PROFILE, pName);
  EXPECT_STREQ(name, "Tester");
}

}  // namespace kestrane_xvfb_setup_test
