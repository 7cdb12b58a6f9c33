// The settlement view of the real program on a virtual X server: a new game set up by hand reaches
// its first turn on the world map; Tab selects the home territory and the keypad's plus opens its
// settlement (shot "settlement"), whose tiles are outlined in palette entry 11 along the
// projected diamond edges, with the territory's name in the view's top-right corner; a
// shift-click on tile (2, 2) brings up the mineral survey's box (shot "survey"), which Return
// closes again (shot "closed"). KESTRANE_PNG_FOLDER keeps the shots. Skipped where the X tools
// are not installed.
#include <gtest/gtest.h>

#include <string>

#include "engine/game/profile.h"
#include "engine/world/world_generation.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"

namespace settlement_view_under_x_test {

using screenshot::Image;
using screenshot::ReadPng;
using namespace xvfb_game;

// The view as it opens on a 640-pixel play window: a 640 by 320 buffer, not scrolled, tile
// (0, 0)'s top vertex at (320, 10); tile (p, q)'s box starts at ((p - q) * 50 + 270, (p + q) * 25 + 10).
constexpr int kCX = 320, kCY = 10;
int BoxX(int p, int q) { return (p - q) * 50 + kCX - 50; }
int BoxY(int p, int q) { return (p + q) * 25 + kCY; }
// The middle of tile (2, 2).
constexpr int kSurveyX = 320, kSurveyY = 135;
// Where a box shows: the middle of the window.
constexpr int kBoxLeft = 200, kBoxTop = 160, kBoxRight = 440, kBoxBottom = 320;

uint32_t OutlineColour() {
  const PLANET_RGBQUAD c = fixedPalLow[11 - FIXED_PALETTE_LOW_FIRST];
  return static_cast<uint32_t>(c.rgbRed) << 16 | static_cast<uint32_t>(c.rgbGreen) << 8 | c.rgbBlue;
}

// Whether the outline colour shows at (x, y) or next to it (a 5-6-5 screen rounds it).
bool OutlineNear(const Image& shot, int x, int y) {
  return screenshot::CountWithin(shot, x - 1, y - 1, x + 2, y + 2, OutlineColour(), 8) > 0;
}

// Of the points on the four edges of every tile's diamond, the share (percent) with the outline
// colour; and the same share at the points halfway between each tile's middle and its edges.
void EdgeShares(const Image& shot, int* onEdges, int* inside) {
  int edges = 0, edgeHits = 0, middles = 0, middleHits = 0;
  for (int q = 0; q < 6; ++q) {
    for (int p = 0; p < 6; ++p) {
      const int x = BoxX(p, q), y = BoxY(p, q);
      for (int k = 2; k < 24; k += 3) {
        const int points[4][2] = {{x + 50 + 2 * k, y + k}, {x + 100 - 2 * k, y + 25 + k},
                                  {x + 50 - 2 * k, y + 50 - k}, {x + 2 * k, y + 25 - k}};
        for (const auto& pt : points) {
          if (pt[1] < 0 || pt[1] >= 320) continue;
          ++edges;
          edgeHits += OutlineNear(shot, pt[0], pt[1]) ? 1 : 0;
        }
      }
      const int inner[4][2] = {{x + 50, y + 12}, {x + 75, y + 25}, {x + 50, y + 38}, {x + 25, y + 25}};
      for (const auto& pt : inner) {
        ++middles;
        middleHits += OutlineNear(shot, pt[0], pt[1]) ? 1 : 0;
      }
    }
  }
  *onEdges = edges > 0 ? edgeHits * 100 / edges : 0;
  *inside = middles > 0 ? middleHits * 100 / middles : 0;
}

// Pixels of the rectangle where two shots differ by more than `tolerance` in a channel (the
// ground's dithering is drawn anew whenever the view is painted again).
int Differing(const Image& a, const Image& b, int left, int top, int right, int bottom, int tolerance) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += screenshot::Within(a.At(x, y), b.At(x, y), tolerance) ? 0 : 1;
  return n;
}

TEST(SettlementViewUnderX, TabAndPlusOpenTheHomeSettlementAndAShiftClickSurveysATile) {
  if (const std::string tool = MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  TempFolder here;
  const std::string dir = here.path();
  WriteFlatMapProfile(dir, "Tester");
  RestoreProfileStartValues();
  const auto shot = [&](const std::string& name) { return Shot(dir + "/" + name); };
  const std::string script =
      StartGame(dir, dir + "/program.txt") + PlayToFirstTurn() + "xdotool windowfocus --sync $wid 2>/dev/null; " +
      "xdotool mousemove --window $wid 320 400; sleep 0.5; " + shot("world") +
      "xdotool key --window $wid Tab; sleep 1; xdotool key --window $wid KP_Add; sleep 4; " + shot("settlement") +
      "xdotool mousemove --window $wid " + std::to_string(kSurveyX) + " " + std::to_string(kSurveyY) +
      "; sleep 0.5; xdotool keydown shift; xdotool click 1; xdotool keyup shift; sleep 2; " + shot("survey") +
      "xdotool key --window $wid Return; sleep 4; " + shot("closed") + EndGame();
  const std::string printed = RunUnderXvfb(script, dir + "/out.txt");
  const std::string program = ReadWholeFile(dir + "/program.txt");
  KeepShots(dir, "settlement_view_xvfb-", {"world", "settlement", "survey", "closed"});
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << program;

  Image world, settlement, survey, closed;
  ASSERT_TRUE(ReadPng(dir + "/world.png", &world)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/settlement.png", &settlement)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/survey.png", &survey)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/closed.png", &closed)) << printed;
  ASSERT_EQ(settlement.width, 640);

  // The outlines lie on the projected edges and not inside the tiles; the world map shows no such
  // pattern there.
  int onEdges = 0, inside = 0, worldEdges = 0, worldInside = 0;
  EdgeShares(settlement, &onEdges, &inside);
  EdgeShares(world, &worldEdges, &worldInside);
  RecordProperty("outlined", std::to_string(onEdges) + "% of edge points, " + std::to_string(inside) + "% inside");
  // Every new game lands on a territory of its own shape: water tiles and bare worthless ones
  // are not outlined, so a coastal landing outlines fewer edges than an inland one.
  EXPECT_GT(onEdges, 20) << "inside " << inside << "%";
  EXPECT_GT(onEdges, inside + 15) << "the outlines follow the edges, not the tiles' insides";
  EXPECT_LT(inside, 10);
  EXPECT_LT(worldEdges, 10) << "the world map is not the settlement";

  // The name: white text right-aligned in the top-right corner (16 pixels in), where the ground
  // has no white.
  const int nameWhite = screenshot::CountWithin(settlement, 400, 14, 625, 32, 0xFFFFFF, 24);
  EXPECT_GT(nameWhite, 30) << "the territory's name";

  // The survey's box covers the middle of the view, and Return takes it away again.
  const int area = (kBoxRight - kBoxLeft) * (kBoxBottom - kBoxTop);
  const int boxed = Differing(settlement, survey, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, 40);
  const int after = Differing(settlement, closed, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, 40);
  RecordProperty("box", std::to_string(boxed) + " changed, " + std::to_string(after) + " after closing, of " +
                 std::to_string(area));
  EXPECT_GT(boxed, area / 2) << "no box over the view";
  EXPECT_LT(after, area / 5) << "the box stayed";
}

}  // namespace settlement_view_under_x_test
