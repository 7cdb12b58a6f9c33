// The program on a virtual X server, in a window and full screen: it starts and waits at the
// setup step; the window system's quit (SDL turns SIGTERM into it) asks "Exit Game" with the
// same picture the null display draws for the same run (within 4 per channel); Cancel keeps the
// program up; the second quit's OK ends it with 0. A second copy in the same folder leaves at
// once with 0; one in another folder starts. Skipped where the X tools are not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/headless_hooks.h"
#include "engine/game/startup.h"
#include "engine/game/startup_entry.h"
#include "engine/state/globals.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/null/null_backend.h"
#include "platform/path_translation.h"
#include "support/screenshot.h"
#include "support/temp_folder.h"

namespace kestrane_xvfb_test {

using screenshot::Have;
using screenshot::Image;
using screenshot::Near;
using screenshot::ReadPng;

// Where the pointer rests in both runs, away from the box; the animated cursor around it is not
// compared.
constexpr int kPointerX = 600;
constexpr int kPointerY = 440;
bool NearPointer(int x, int y) {
  return x >= kPointerX - 8 && x < kPointerX + 40 && y >= kPointerY - 8 && y < kPointerY + 40;
}

// --- the reference: the same program on the null display ----------------------------------------

struct NullRun {
  int pumps = 0;
  int phase = 0;
  bool aliveAfterCancel = false;
  Image box;
};
NullRun* nullRun = nullptr;

// Runs inside every pump of the program's loops: a close request, the box captured, Cancel,
// another close request, OK.
void NullScript() {
  NullRun& r = *nullRun;
  ++r.pumps;
  const bool boxUp = curDialog == DLG_MESSAGE;
  switch (r.phase) {
    case 0:
      if (r.pumps > 40) {
        plat::null::MouseMove(kPointerX, kPointerY);
        plat::null::Close();
        r.phase = 1;
        r.pumps = 0;
      }
      break;
    case 1:
      if (boxUp && r.pumps > 40) {
        r.box.width = 640;
        r.box.height = 480;
        r.box.rgb.resize(640 * 480);
        for (int y = 0; y < 480; ++y)
          for (int x = 0; x < 640; ++x) r.box.rgb[static_cast<size_t>(y) * 640 + x] = plat::FramebufferPixelRGB(x, y);
        plat::null::KeyPress(plat::VK_ESCAPE);
        r.phase = 2;
        r.pumps = 0;
      }
      break;
    case 2:
      if (!boxUp && r.pumps > 40) {
        r.aliveAfterCancel = sessionDone == 0;
        plat::null::Close();
        r.phase = 3;
        r.pumps = 0;
      }
      break;
    case 3:
      if (boxUp && r.pumps > 40) {
        plat::null::KeyPress(plat::VK_RETURN);
        r.phase = 4;
      }
      break;
    default:
      break;
  }
  if (const plat::Backend* b = plat::ActiveBackend()) b->pump();
}

class KestraneUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xvfb-run", "import", "xdotool"})
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (cmake/install_deps.sh adds it)";
  }

  // The program's own run on the null display, in a window at 16 bits.
  void RunOnNullDisplay(NullRun* run) {
    const auto old = std::filesystem::current_path();
    TempFolder here;
    std::filesystem::current_path(here.path());
    plat::SetProgramFolder(kGame);
    startupBackend = "null";
    nullRun = run;
    startupTrace = [](const char* step) {
      if (std::string(step) == "CreateWindowExA QuonMainWnd") plat::SetEventPump(NullScript);
    };
    std::string line = "-w";
    EXPECT_EQ(WinMain(1, 0, line.data(), 1), 0);
    EXPECT_EQ(run->phase, 4) << "the script stopped at step " << run->phase;
    nullRun = nullptr;
    plat::CloseBackend();
    plat::SetProgramFolder("");
    std::filesystem::current_path(old);
  }

  // Runs the program under a virtual X server with the script; returns what the shell printed.
  std::string RunUnderX(const std::string& args, const std::string& folder) {
    const bool windowed = args.find("-w") != std::string::npos;
    const std::string out = folder_ / "out.txt";
    // In the sanitizer build the X client libraries that SDL loads leave blocks at exit (a D-Bus
    // connection among them), which the leak checker would turn into exit status 1.
    const std::string script =
        "cd " + folder + "; SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 " + kGame + "/kestrane " + args + " > " + (folder_ / "program.txt") +
        " 2>&1 & pid=$!; "
        "for i in $(seq 1200); do wid=$(xdotool search --onlyvisible --name Kestrane 2>/dev/null | head -1); "
        "[ -n \"$wid\" ] && break; sleep 0.1; done; sleep 1.5; "+
        (windowed ? "xdotool mousemove --window $wid " + std::to_string(kPointerX) + " " + std::to_string(kPointerY)
                  : "xdotool mousemove " + std::to_string(2 * kPointerX) + " " + std::to_string(32 + 2 * kPointerY)) +
        "; sleep 0.5; kill -TERM $pid; sleep 2; "
        "timeout 30 import -window " + (windowed ? std::string("$wid") : std::string("root")) +
        " " + (folder_ / "box.png") + "; "
        "xdotool windowfocus --sync $wid 2>/dev/null; xdotool key Escape; sleep 1; "
        "kill -0 $pid 2>/dev/null && echo alive-after-cancel; "
        "kill -TERM $pid; sleep 2; xdotool windowfocus --sync $wid 2>/dev/null; xdotool key Return; "
        "for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
        "if kill -0 $pid 2>/dev/null; then echo still-running; kill -9 $pid; fi; "
        "wait $pid; echo exit=$?";
    const std::string command =
        "xvfb-run -a -s \"-screen 0 1280x1024x24\" sh -c '" + script + "' > " + out + " 2>&1";
    std::system(command.c_str());
    return ReadWholeFile(out);
  }

  const std::string kGame = std::string(KESTRANE_BINARY_DIR) + "/game";
  TempFolder folder_;
};

TEST_F(KestraneUnderX, InAWindowTheQuitAsksExitGameCancelKeepsItAndOkEndsWithZero) {
  NullRun reference;
  RunOnNullDisplay(&reference);
  ASSERT_EQ(reference.box.width, 640);
  EXPECT_TRUE(reference.aliveAfterCancel);

  TempFolder here;
  const std::string printed = RunUnderX("-w", here.path());
  EXPECT_NE(printed.find("alive-after-cancel"), std::string::npos) << printed;
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed;
  Image shot;
  ASSERT_TRUE(ReadPng(folder_ / "box.png", &shot)) << printed;
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  int bad = 0, differs = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (NearPointer(x, y)) continue;
      if (!Near(shot.At(x, y), reference.box.At(x, y))) ++bad;
      if (reference.box.At(x, y) != reference.box.At(0, 0)) ++differs;
    }
  EXPECT_EQ(bad, 0);
  EXPECT_GT(differs, 10000) << "the reference shows a box, not an empty screen";
}

TEST_F(KestraneUnderX, FullScreenShowsTheSameBoxScaledTwice) {
  NullRun reference;
  RunOnNullDisplay(&reference);
  ASSERT_EQ(reference.box.width, 640);

  TempFolder here;
  const std::string printed = RunUnderX("", here.path());
  EXPECT_NE(printed.find("exit=0"), std::string::npos) << printed;
  Image shot;
  ASSERT_TRUE(ReadPng(folder_ / "box.png", &shot)) << printed;
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 1024);
  int bad = 0;
  for (int y = 0; y < 480; y += 3)
    for (int x = 0; x < 640; x += 3) {
      if (NearPointer(x, y)) continue;
      if (!Near(shot.At(2 * x, 32 + 2 * y), reference.box.At(x, y))) {
        if (++bad <= 5) ADD_FAILURE() << "at " << x << "," << y << std::hex << " 0x" << shot.At(2 * x, 32 + 2 * y) << " 0x" << reference.box.At(x, y);
      }
    }
  EXPECT_EQ(bad, 0);
}

TEST_F(KestraneUnderX, ASecondCopyInTheSameFolderLeavesWithZeroOneElsewhereStarts) {
  TempFolder here, elsewhere;
  const std::string script =
      "SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}; export SDL_AUDIODRIVER; cd " + here.path() + "; " + kGame + "/kestrane -w & first=$!; sleep 2; " +
      kGame + "/kestrane -w; echo second=$?; "
      "cd " + elsewhere.path() + "; " + kGame + "/kestrane -w & third=$!; sleep 2; "
      "kill -0 $third 2>/dev/null && echo third-running; kill -9 $first $third; wait";
  const std::string out = folder_ / "copies.txt";
  std::system(("xvfb-run -a -s \"-screen 0 1280x1024x24\" sh -c '" + script + "' > " + out + " 2>&1").c_str());
  const std::string printed = ReadWholeFile(out);
  EXPECT_NE(printed.find("second=0"), std::string::npos) << printed;
  EXPECT_NE(printed.find("third-running"), std::string::npos) << printed;
}

}  // namespace kestrane_xvfb_test
