// A unit marker dragged on the world map of the real program on a virtual X server: a new game set
// up by hand on the flat map reaches its first turn; the colonizer's stack marker (the frame of
// the marker art that shows a general, spy, colonizer or medic) is found on the map by its
// picture; pressed and moved with the button held, the marker's picture follows the pointer
// (shots "moved-1" and "moved-2"); released where it was pressed, the map is as it was after the
// press. Skipped where the X tools are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/game/profile.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"
#include "support/xvfb_game.h"

namespace kestrane_xvfb_map_mouse_test {

using screenshot::Image;
using screenshot::ReadPng;

using namespace xvfb_game;

constexpr int kMarker = 16;
constexpr int kSpecialistFrame = 4;

// The marker frame of each race as the play palette shows it: 0xRRGGBB a pixel, -1 transparent.
using Marker = std::array<int64_t, kMarker * kMarker>;

// Reads the marker art's recipe: the races' colours, the static colours and the frame's shape.
std::vector<Marker> SpecialistMarkers() {
  std::ifstream in(std::string(KESTRANE_SOURCE_DIR) + "/assets/art/UI01.txt");
  std::vector<std::array<int, 3>> races;
  std::vector<std::pair<char, int64_t>> colours;
  std::vector<std::string> shape;
  std::string line;
  bool inShape = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (inShape) {
      if (word == "end") break;
      shape.push_back(line);
    } else if (word == "race") {
      int r = 0;
      std::array<int, 3> rgb{};
      words >> r >> rgb[0] >> rgb[1] >> rgb[2];
      races.push_back(rgb);
    } else if (word == "colour") {
      std::string name, index;
      words >> name >> index;
      int64_t rgb = -1;
      if (index != "none") {
        int r = 0, g = 0, b = 0;
        words >> r >> g >> b;
        rgb = (r << 16) | (g << 8) | b;
      }
      colours.emplace_back(name[0], rgb);
    } else if (word == "shape") {
      int n = -1;
      words >> n;
      inShape = n == kSpecialistFrame;
    }
  }
  std::vector<Marker> markers;
  if (shape.size() != static_cast<size_t>(kMarker)) return markers;
  for (const std::array<int, 3>& race : races) {
    Marker m{};
    for (int y = 0; y < kMarker; ++y) {
      for (int x = 0; x < kMarker; ++x) {
        const char c = x < static_cast<int>(shape[y].size()) ? shape[y][x] : '.';
        int64_t rgb = -1;
        if (c >= '0' && c <= '7') {
          const int s = c - '0';
          rgb = (race[0] * (3 + s) / 10) << 16 | (race[1] * (3 + s) / 10) << 8 | (race[2] * (3 + s) / 10);
        } else {
          for (const auto& [name, value] : colours)
            if (name == c) rgb = value;
        }
        m[static_cast<size_t>(y * kMarker + x)] = rgb;
      }
    }
    markers.push_back(m);
  }
  return markers;
}

bool Close(uint32_t a, int64_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -12 || d > 12) return false;
  }
  return true;
}

// The share (0..1) of the marker's opaque pixels that the shot shows at (x, y).
double Match(const Image& shot, const Marker& m, int x, int y) {
  int opaque = 0, same = 0;
  for (int j = 0; j < kMarker; ++j)
    for (int i = 0; i < kMarker; ++i) {
      const int64_t want = m[static_cast<size_t>(j * kMarker + i)];
      if (want < 0) continue;
      ++opaque;
      if (x + i >= 0 && y + j >= 0 && x + i < shot.width && y + j < shot.height && Close(shot.At(x + i, y + j), want)) ++same;
    }
  return opaque == 0 ? 0.0 : static_cast<double>(same) / opaque;
}

// Whether the shot shows every opaque pixel of the marker at (x, y); gives up at the first that
// differs, so that a search of the whole map stays quick in a sanitizer build.
bool Whole(const Image& shot, const Marker& m, int x, int y) {
  if (x < 0 || y < 0 || x + kMarker > shot.width || y + kMarker > shot.height) return false;
  for (int j = 0; j < kMarker; ++j)
    for (int i = 0; i < kMarker; ++i) {
      const int64_t want = m[static_cast<size_t>(j * kMarker + i)];
      if (want >= 0 && !Close(shot.At(x + i, y + j), want)) return false;
    }
  return true;
}

// Where the map area shows a marker whole: its top-left corner and race, or false.
bool FindMarker(const Image& shot, const std::vector<Marker>& markers, int* mx, int* my, int* race) {
  for (int y = 0; y + kMarker <= kMapBottom; ++y)
    for (int x = 0; x + kMarker <= shot.width; ++x)
      for (size_t r = 0; r < markers.size(); ++r)
        if (Whole(shot, markers[r], x, y)) {
          *mx = x;
          *my = y;
          *race = static_cast<int>(r);
          return true;
        }
  return false;
}

// Pixels of the map area that differ, away from the pointer at (px, py) (the animated cursor).
int MapDiffering(const Image& a, const Image& b, int px, int py) {
  int n = 0;
  for (int y = 0; y < kMapBottom; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (x >= px - 8 && x < px + 40 && y >= py - 8 && y < py + 40) continue;
      n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    }
  return n;
}

// Waits for a file the shell writes, giving up when the shell has ended.
bool WaitForFile(const std::string& path, int seconds, const std::atomic<bool>& ended) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (std::filesystem::exists(path)) return true;
    if (ended) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(KestraneMapMouseUnderX, TheColonizerMarkerFollowsTheDragAndAReleaseWhereItBeganLeavesTheMap) {
  if (const std::string tool = MissingTool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  const std::vector<Marker> markers = SpecialistMarkers();
  ASSERT_EQ(markers.size(), 7u) << "the marker art's recipe was not read";
  TempFolder here;
  const std::string dir = here.path();
  WriteFlatMapProfile(dir);

  const auto shot = [&](const std::string& name) { return Shot(dir + "/" + name); };
  // The pointer rests at the bottom left of the panel while the map is shot; the test then names
  // the drag's points in drag.sh (or an empty file when there is no marker to drag), which the
  // shell waits for up to 300 s.
  const std::string script =
      StartGame(dir, dir + "/program.txt") +
      PlayToFirstTurn() + "xdotool mousemove --window $wid 20 470; sleep 1; " +
      shot("turn") + "for i in $(seq 3000); do [ -f " + dir + "/drag.sh ] && break; sleep 0.1; done; . " + dir +
      "/drag.sh; " + EndGame();
  const std::string out = dir + "/out.txt";
  std::atomic<bool> ended{false};
  std::thread x([&] {
    RunUnderXvfb(script, out);
    ended = true;
  });

  Image turn;
  int mx = 0, my = 0, race = -1;
  bool found = false;
  if (WaitForFile(dir + "/turn.png", 300, ended)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    found = ReadPng(dir + "/turn.png", &turn) && FindMarker(turn, markers, &mx, &my, &race);
  }
  // The press on the marker's middle, two moves, and the release where the press was; a shot
  // after each step.
  const int px = mx + 8, py = my + 8;
  const int ax = std::min(px + 40, 600), ay = std::max(py - 30, 30);
  const int bx = std::max(px - 50, 30), by = std::min(py + 40, 290);
  std::string drag;
  if (found) {
    const auto to = [](int x, int y) { return "xdotool mousemove --window $wid " + std::to_string(x) + " " + std::to_string(y) + "; sleep 0.7; "; };
    // The drag first visits the map's far corner, so that it leaves the home territory whatever
    // the planet: a release in the territory of a drag that never left it is a click on the
    // marker, which opens the army screen.
    const int fx = px < 320 ? 600 : 30, fy = py < 160 ? 290 : 30;
    drag = to(px, py) + "xdotool mousedown 1; sleep 0.7; " + shot("pressed") + to(fx, fy) + to(ax, ay) + shot("moved-1") +
           to(bx, by) + shot("moved-2") + to(px, py) + "xdotool mouseup 1; sleep 1; " + shot("released");
  }
  {
    std::ofstream f(dir + "/drag.sh.part");
    f << drag << "\n";
  }
  std::filesystem::rename(dir + "/drag.sh.part", dir + "/drag.sh");
  x.join();
  // KESTRANE_PNG_FOLDER keeps the shots (the test's own folder goes when it ends).
  if (const char* keep = std::getenv("KESTRANE_PNG_FOLDER")) {
    for (const char* name : {"turn", "pressed", "moved-1", "moved-2", "released"}) {
      std::error_code ignored;
      std::filesystem::copy_file(dir + "/" + name + ".png", std::string(keep) + "/map-mouse-" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }
  const std::string printed = ReadWholeFile(out);
  ASSERT_TRUE(found) << "no colonizer marker on the first turn's map\n" << printed << ReadWholeFile(dir + "/program.txt");
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed << ReadWholeFile(dir + "/program.txt");

  Image pressed, moved1, moved2, released;
  ASSERT_TRUE(ReadPng(dir + "/pressed.png", &pressed)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/moved-1.png", &moved1)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/moved-2.png", &moved2)) << printed;
  ASSERT_TRUE(ReadPng(dir + "/released.png", &released)) << printed;
  const Marker& m = markers[static_cast<size_t>(race)];
  // The picture hangs centred on the pointer; the pointer itself covers part of its lower right.
  EXPECT_GT(Match(moved1, m, ax - 8, ay - 8), 0.6) << "the marker at the first point";
  EXPECT_GT(Match(moved2, m, bx - 8, by - 8), 0.6) << "the marker at the second point";
  EXPECT_LT(Match(moved2, m, ax - 8, ay - 8), 0.3) << "the first point put back";
  EXPECT_LT(Match(pressed, m, ax - 8, ay - 8), 0.3) << "nothing there before the move";
  EXPECT_TRUE(Whole(moved2, m, mx, my)) << "the marker itself stays on the map";
  EXPECT_EQ(MapDiffering(released, pressed, px, py), 0) << "the map after the release";
}

}  // namespace kestrane_xvfb_map_mouse_test
