// A new game set up by hand on a virtual X server, as a player does it: the program in a window
// shows the start menu with the name selected; "Tester" typed over it and New Game clicked open
// the race screen; a race and OK lead through the world building to the landing screen, whose
// planet is the satellite map in the map rectangle; Land Here starts the first turn, shown on the
// relief map (the profile's default) with the main panel: the satellite map with the frame of
// what the map shows, the research bar and turn 1. The window system's quit (SIGTERM) then ends
// the game without the question asked before the first turn, the program exits with 0 and the
// profile keeps the name. Started again with the flat map chosen in the profile, the same setup
// leads to the flat map. Skipped where the X tools are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/game/profile.h"
#include "engine/world/world_generation.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"

namespace kestrane_xvfb_setup_test {

using screenshot::Image;
using screenshot::ReadPng;

using namespace xvfb_game;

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

// The turn number's box on the panel.
constexpr int kTurnLeft = 181, kTurnTop = 443, kTurnRight = 223, kTurnBottom = 470;

// Pixels of a rectangle within a 5-6-5 port's rounding of a colour.
int CountClose(const Image& shot, int left, int top, int right, int bottom, uint32_t rgb) {
  return screenshot::CountWithin(shot, left, top, right, bottom, rgb, 8);
}

// Pure black pixels of the map area: the relief leaves the corners outside its diamond black, the
// flat map covers the area with the planet.
int BlackInMap(const Image& shot) { return CountClose(shot, 0, 0, 640, kMapBottom, 0x000000); }

// The view frame's colour: palette index 218.
uint32_t FrameColour() {
  const PLANET_RGBQUAD q = fixedPal[218 - FIXED_PALETTE_FIRST];
  return (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
}

// The turn number's glyph is a "1": the light pixels of the box stand in one narrow, tall block
// with a full-height stem and a foot or flag wider than the stem.
bool ShowsTurnOne(const Image& shot, std::string* why) {
  auto light = [&](int x, int y) {
    const uint32_t c = shot.At(x, y);
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 450;
  };
  int left = 640, right = -1, top = 480, bottom = -1;
  for (int y = kTurnTop; y < kTurnBottom; ++y)
    for (int x = kTurnLeft; x < kTurnRight; ++x)
      if (light(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  *why = "glyph box " + std::to_string(left) + ".." + std::to_string(right) + " x " + std::to_string(top) + ".." +
         std::to_string(bottom);
  if (right < 0) return false;
  const int w = right - left + 1, h = bottom - top + 1;
  if (w > 8 || h < 7 || h < w + 2) return false;
  int stem = 0;
  for (int x = left; x <= right; ++x) {
    int column = 0;
    for (int y = top; y <= bottom; ++y) column += light(x, y) ? 1 : 0;
    stem = std::max(stem, column);
  }
  int widest = 0;
  for (int y = top; y <= bottom; ++y) {
    int row = 0;
    for (int x = left; x <= right; ++x) row += light(x, y) ? 1 : 0;
    widest = std::max(widest, row);
  }
  return stem >= h - 1 && widest >= 2;
}

// One run of the program through the setup: the start menu, "Tester" typed, New Game, a race, the
// landing screen (shot "<prefix>landing") and Land Here until the map is gone, then the first
// turn once the panel's satellite map shows the planet (shot "<prefix>game"), and the window
// system's quit. What the shell printed.
std::string RunThroughSetup(const std::string& dir, const std::string& prefix) {
  const auto shot = [&](const std::string& name) { return Shot(dir + "/" + prefix + name); };
  const std::string script =
      StartGame(dir, dir + "/" + prefix + "program.txt") + shot("start") +
      "xdotool windowfocus --sync $wid 2>/dev/null; xdotool type --delay 40 Tester; sleep 0.5; " +
      Click(kNewGameX, kNewGameY) + "sleep 3; " + shot("race") + Click(kHumanX, kHumanY) + "sleep 0.5; " +
      Click(kRaceOkX, kRaceOkY) + WaitForLandingMap() + shot("landing") + LandWhenAsked() + WaitForFirstTurn() +
      shot("game") + EndGame();
  return RunUnderXvfb(script, dir + "/" + prefix + "out.txt");
}

// The panel of the first turn: the satellite map varied with the view frame in index 218, the
// research bar's first row drawn across, turn 1.
void ExpectFirstTurnPanel(const Image& shot) {
  EXPECT_GT(ColoursIn(shot, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide), 30u) << "the satellite map";
  EXPECT_GT(CountClose(shot, kSatX, kSatY, kSatX + kSatSide, kSatY + kSatSide, FrameColour()), 20) << "the view frame";
  const uint32_t bar = shot.At(kBarLeft, kBarRow);
  int across = 0;
  for (int x = kBarLeft; x < kBarRight; ++x) across += shot.At(x, kBarRow) == bar ? 1 : 0;
  EXPECT_EQ(across, kBarRight - kBarLeft) << "the research bar's row";
  EXPECT_NE(shot.At(kBarLeft + 20, kBarRow - 3), bar) << "the panel around the bar";
  std::string why;
  EXPECT_TRUE(ShowsTurnOne(shot, &why)) << why;
}

TEST(KestraneSetupUnderX, TypedNameNewGameRaceAndLandingReachTheFirstTurnAndQuitKeepsTheName) {
  if (const std::string tool = MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string dir = here.path();
  const std::string printed = RunThroughSetup(dir, "");
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << ReadWholeFile(dir + "/program.txt");

  Image start, race, landing, relief;
  ASSERT_TRUE(ReadPng(dir + "/start.png", &start)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/race.png", &race)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/landing.png", &landing)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/game.png", &relief)) << printed;
  for (const Image* s : {&start, &race, &landing, &relief}) {
    ASSERT_EQ(s->width, 640);
    ASSERT_EQ(s->height, 480);
    // An empty window shows one or two colours; the race screen, flat art in the setup palette's
    // colours, some 25 to 35.
    EXPECT_GT(ColoursIn(*s, 0, 0, 640, 480), 20u) << "a screen, not an empty window";
  }
  // Each step shows another screen: most of the picture changes.
  EXPECT_GT(Differing(start, race), 640 * 480 / 3);
  EXPECT_GT(Differing(race, landing), 640 * 480 / 5);
  // The landing screen's map area holds a planet's many colours: the satellite map, 260 pixels a
  // side from (340, 44), its first and last rows and columns the planet's, the frame around.
  EXPECT_GT(ColoursIn(landing, 340, 44, 600, 304), 30u);
  // The map's edge rows and columns are the planet's, not the frame's: they differ from the
  // frame beside them almost everywhere, and the frame is one colour.
  const auto differ = [&](int x0, int y0, int dx, int dy, int n, int fx, int fy) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += landing.At(x0 + i * dx, y0 + i * dy) != landing.At(fx + i * dx, fy + i * dy) ? 1 : 0;
    return count;
  };
  EXPECT_GT(differ(340, 44, 1, 0, 260, 340, 43), 240) << "row 44 against the frame above";
  EXPECT_GT(differ(340, 303, 1, 0, 260, 340, 304), 240) << "row 303 against the frame below";
  EXPECT_GT(differ(340, 44, 0, 1, 260, 339, 44), 240) << "column 340 against the frame left";
  EXPECT_GT(differ(599, 44, 0, 1, 260, 600, 44), 240) << "column 599 against the frame right";
  EXPECT_EQ(ColoursIn(landing, 340, 304, 600, 305), 1u) << "the frame below";
  EXPECT_EQ(ColoursIn(landing, 600, 44, 601, 304), 1u) << "the frame to the right";

  // The first turn on the relief, centred on the home territory: its many shades. Outside the
  // relief's diamond the map area is black, but that shows only when the home lies near the
  // planet's edge, which a new game's random planet may or may not give.
  EXPECT_GT(ColoursIn(relief, 0, 0, 640, kMapBottom), 50u) << "the relief map";
  ExpectFirstTurnPanel(relief);

  // The quit on the first turn ended the game (Don't Save at the prompt), and the name was kept.
  std::string profile = ReadWholeFile(dir + "/KS2.PRF");
  ASSERT_EQ(profile.size(), sizeof(PLAYER_PROFILE)) << printed;
  const char* name = profile.data() + offsetof(PLAYER_PROFILE, pName);
  EXPECT_STREQ(name, "Tester");

  // Started again with the flat map chosen: the same setup ends on the flat map, which covers
  // the map area with the planet.
  profile[offsetof(PLAYER_PROFILE, worldMapMode)] = 0;
  {
    std::ofstream f(dir + "/KS2.PRF", std::ios::binary | std::ios::trunc);
    f.write(profile.data(), static_cast<std::streamsize>(profile.size()));
  }
  const std::string again = RunThroughSetup(dir, "flat-");
  EXPECT_NE(again.find("exit=0"), std::string::npos) << again << ReadWholeFile(dir + "/flat-program.txt");
  Image flat;
  ASSERT_TRUE(ReadPng(dir + "/flat-game.png", &flat)) << again;
  ASSERT_EQ(flat.width, 640);
  EXPECT_GT(ColoursIn(flat, 0, 0, 640, kMapBottom), 50u) << "the flat map";
  EXPECT_LT(BlackInMap(flat), 640 * kMapBottom / 100) << "no black corners";
  ExpectFirstTurnPanel(flat);
}

}  // namespace kestrane_xvfb_setup_test
