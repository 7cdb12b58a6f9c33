// display_check on a virtual X server: the screenshot shows the card scaled twice between black
// bars (or unscaled in a window), at both depths, and a click on the screen arrives as a press
// at the framebuffer pixel under it. Skipped where the X tools are not installed.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/display_card.h"

namespace {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

bool ReadPng(const std::string& path, Image* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(static_cast<size_t>(out->width) * out->height);
  for (size_t i = 0; i < out->rgb.size(); ++i)
    out->rgb[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  return true;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    if (d > 4 || d < -4) return false;
  }
  return true;
}

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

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
        ? "import -window \"$(xdotool search --name Kestrane | head -1)\" " + png
        : "import -window root " + png;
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
