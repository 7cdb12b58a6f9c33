// display_check on a virtual X server: the screenshot shows the card scaled twice between black
// bars (or unscaled in a window), at both depths, and a click on the screen arrives as a press
// at the framebuffer pixel under it. Skipped where the X tools are not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "tools/display_card.h"

namespace {

using screenshot::Have;
using screenshot::Image;
using screenshot::Near;
using screenshot::ReadPng;

class DisplayCheckUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xvfb-run", "import", "xdotool"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  }
  // Runs display_check with `args`, screenshots it and clicks at (clickX, clickY) on the
  // screen; returns what it printed.
  std::string Run(const std::string& args, bool windowOnly, int clickX, int clickY, Image* shot) {
    const std::string png = folder_ / "shot.png", out = folder_ / "out.txt";
    const std::string grab = windowOnly
        ? "timeout 30 import -window \"$(xdotool search --onlyvisible --name Kestrane | head -1)\" " + png
        : "timeout 30 import -window root " + png;
    const std::string script =
        std::string(KESTRANE_BINARY_DIR) + "/display_check -t 8 " + args + " > " + out +
        " 2>&1 & pid=$!; for i in $(seq 50); do grep -q \"card shown\" " + out +
        " 2>/dev/null && break; sleep 0.1; done; sleep 0.7; " + grab + "; xdotool mousemove " +
        std::to_string(clickX) + " " + std::to_string(clickY) +
        " click 1; sleep 0.5; kill $pid; wait";
    const std::string command = "xvfb-run -a -s \"-screen 0 1280x1024x24\" sh -c '" + script + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(ReadPng(png, shot)) << "no screenshot";
    return ReadWholeFile(out);
  }
  TempFolder folder_;
};

TEST_F(DisplayCheckUnderX, FullScreenShowsEachPixelTwiceBetweenBlackBarsAtBothDepths) {
  for (int depth : {16, 8}) {
    Image shot;
    const std::string printed = Run(depth == 8 ? "-8" : "", false, 642, 544, &shot);
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 1024);
    int bad = 0;
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 640; x += 5) {
        const uint32_t want = DisplayCardRGB(x, y, depth);
        for (int d = 0; d < 4; ++d)
          if (!Near(shot.At(2 * x + (d & 1), 32 + 2 * y + (d >> 1)), want)) ++bad;
      }
    EXPECT_EQ(bad, 0) << "at " << depth << " bits";
    for (int x = 0; x < 1280; x += 9) {
      EXPECT_EQ(shot.At(x, 5), 0u);
      EXPECT_EQ(shot.At(x, 1000), 0u);
    }
    EXPECT_NE(printed.find("left press 321 256"), std::string::npos) << printed;
  }
}

TEST_F(DisplayCheckUnderX, AWindowShowsTheCardUnscaled) {
  Image shot;
  Run("-w", true, 0, 0, &shot);
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  int bad = 0;
  for (int y = 0; y < 480; y += 3)
    for (int x = 0; x < 640; x += 3)
      if (!Near(shot.At(x, y), DisplayCardRGB(x, y, 16))) ++bad;
  EXPECT_EQ(bad, 0);
}

}  // namespace
