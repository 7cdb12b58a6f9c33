// The intro's helpers: the web-site launcher with a stand-in browser opener on PATH (the address
// as one argument, never through a shell), the still pictures read from the sprite file, the
// full-screen wait and the intro window's life.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/allocation_registry.h"
#include "engine/game/headless_hooks.h"
#include "engine/game/intro.h"
#include "engine/game/message_pump.h"
#include "engine/game/startup.h"
#include "engine/game/startup_entry.h"
#include "engine/state/globals.h"
#include "engine/world/planet_palettes.h"
#include "gamelib/input/keyboard.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/null/null_backend.h"
#include "platform/files.h"
#include "platform/path_translation.h"
#include "platform/windows.h"
#include "presentation/presentation_services.h"
#include "support/game_start_up.h"
#include "support/null_backend_harness.h"
#include "presentation/dialog_drawing.h"
#include "support/temp_folder.h"

namespace intro_test {

struct Box {
  std::string title, text;
  int style;
};

// The current folder and PATH of one test, both put back after it.
class InFolder {
 public:
  InFolder() : old_(std::filesystem::current_path()) {
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    plat::SetCurrentDirectoryA(folder_.path().c_str());
  }
  ~InFolder() {
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::current_path(old_);
  }
  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::filesystem::path old_;
  std::string oldPath_;
};

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    gameHooks.userMessage = [this](const char* title, const char* text, int style, int) {
      boxes_.push_back({title, text, style});
      return answer_;
    };
    std::filesystem::create_directories(here_.folder() / "bin");
  }
  // A browser opener that writes its arguments, one a line, where the test can read them.
  void InstallOpener() {
    const std::string script = here_.folder() / "bin/xdg-open";
    WriteWholeFile(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" +
                               (here_.folder() / "opened.txt") + ".part\"\n/bin/mv \"" +
                               (here_.folder() / "opened.txt") + ".part\" \"" +
                               (here_.folder() / "opened.txt") + "\"\n");
    chmod(script.c_str(), 0755);
  }
  std::string Opened() {
    for (int i = 0; i < 300; ++i) {
      if (std::filesystem::exists(here_.folder() / "opened.txt")) return ReadWholeFile(here_.folder() / "opened.txt");
      plat::SleepMs(10);
    }
    return "";
  }

  InFolder here_;
  std::vector<Box> boxes_;
  int answer_ = 1;
};

TEST_F(Launcher, OkGivesTheAddressToTheBrowserAndEndsTheProgram) {
  InstallOpener();
  setenv("PATH", (here_.folder() / "bin").c_str(), 1);
  // An address a shell would act on reaches the browser as it stands.
  halvorenNetworkAddress = "http://example.invalid/a b;touch pwned&x=$(id)";
  RunHalvorenNetwork();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, "Confirm Quitting Kestrane 2");
  EXPECT_EQ(boxes_[0].text, "Quit Kestrane 2 and run your Web Browser?");
  EXPECT_EQ(Opened(), halvorenNetworkAddress + "\n");
  EXPECT_FALSE(std::filesystem::exists(here_.folder() / "pwned"));
  EXPECT_EQ(sessionDone, 1);
  EXPECT_EQ(gameOver, 1);
  // The probe page is gone.
  EXPECT_FALSE(std::filesystem::exists(here_.folder() / "kestrane.htm"));
}

TEST_F(Launcher, CancelStartsNothingAndKeepsTheGame) {
  InstallOpener();
  setenv("PATH", (here_.folder() / "bin").c_str(), 1);
  // A page of the player's that has the probe's name is asked about, not emptied or deleted.
  WriteWholeFile(here_.folder() / "kestrane.htm", "<p>mine</p>");
  answer_ = 2;
  RunHalvorenNetwork();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, "Confirm Quitting Kestrane 2");
  plat::SleepMs(200);
  EXPECT_FALSE(std::filesystem::exists(here_.folder() / "opened.txt"));
  EXPECT_EQ(sessionDone, 0);
  EXPECT_EQ(gameOver, 0);
  EXPECT_EQ(ReadWholeFile(here_.folder() / "kestrane.htm"), "<p>mine</p>");
}

TEST_F(Launcher, WithoutABrowserTheBoxGivesTheAddress) {
  setenv("PATH", (here_.folder() / "bin").c_str(), 1);  // nothing there
  RunHalvorenNetwork();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, "Error Starting Browser");
  EXPECT_NE(boxes_[0].text.find(halvorenNetworkAddress), std::string::npos);
  EXPECT_EQ(boxes_[0].style, 4);
  EXPECT_EQ(sessionDone, 0);
}

// Still pictures on the null display, in a folder with a sprite file of two frames side by side.
class StillPictures : public NullBackendTest {
 protected:
  void SetUp() override {
    NullBackendTest::SetUp();
    // Frame 0: 4 by 3 of index 20 at offset 0; frame 1: 6 by 5 of index 30 at offset 12 (larger
    // than the first).
    std::string file(12, static_cast<char>(20));
    file += std::string(30, static_cast<char>(30));
    WriteWholeFile(here_.folder() / "SPRITENW.DAT", file);
    ASSERT_EQ(InitFirstInstance(1), 1);
    hMainWnd = plat::CreateWindowExA(0, "QuonMainWnd", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0,
                                     640, 480, 0, 0, 1, nullptr);
    ASSERT_NE(hMainWnd, 0);
  }
  InFolder here_;
  objcel cels_[3] = {{0, 0, 4, 3, nullptr, 0}, {0, 0, 6, 5, nullptr, 12}, {0, 0, 0, 0, nullptr, 0}};
};

TEST_F(StillPictures, AStillIsAChildWindowAsHighAsItsFirstFrameAndLeavesNoBuffer) {
  const plat::HWND still = ShowBigStillPict(hMainWnd, 30, 40, 10, cels_, nullptr, 0, 0, "text");
  ASSERT_NE(still, 0);
  RECT r;
  ASSERT_TRUE(plat::GetWindowRect(still, &r));
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 10);
  EXPECT_EQ(r.bottom - r.top, 3);
  EXPECT_EQ(plat::GetDlgCtrlID(still), kStillPictureId);
  EXPECT_EQ(plat::GetParent(still), hMainWnd);
  EXPECT_EQ(numAllocs, 0);
  EXPECT_EQ(ShowBigStillPict(hMainWnd, 0, 0, 10, nullptr, nullptr, 0, 0, nullptr), 0);
  // Its window takes its drawing surface with it.
  plat::DestroyWindow(still);
}

TEST_F(StillPictures, AStaticPictureWaitsItsTimeOrUntilAKeyAndThenGoes) {
  const uint32_t start = plat::GetTickCount();
  PlayStaticPic(cels_, nullptr, 500, nullptr);
  const uint32_t waited = plat::GetTickCount() - start;
  EXPECT_GE(waited, 500u);
  EXPECT_LT(waited, 600u);
  EXPECT_EQ(plat::GetDlgItem(hMainWnd, kStillPictureId), 0);
  EXPECT_EQ(fullScreenVideoMode, 0);

  plat::null::KeyPress(plat::VK_SPACE);
  const uint32_t again = plat::GetTickCount();
  PlayStaticPic(cels_, nullptr, -1, nullptr);
  EXPECT_LT(plat::GetTickCount() - again, 100u);
  EXPECT_EQ(plat::GetDlgItem(hMainWnd, kStillPictureId), 0);
}

TEST_F(StillPictures, TheIntroWindowTicksAndForgetsItselfWhenDestroyed) {
  CreateIntroWnd();
  ASSERT_NE(hIntroWnd, 0);
  const plat::HWND intro = hIntroWnd;
  RECT r;
  ASSERT_TRUE(plat::GetWindowRect(intro, &r));
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(r.bottom - r.top, 480);
  EXPECT_EQ(plat::GetWindowLongA(intro, plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST,
            static_cast<intptr_t>(plat::WS_EX_TOPMOST));
  Drain();
  Step(70);
  bool ticked = false;
  for (const plat::MSG& m : Drain()) ticked |= m.hwnd == intro && m.message == plat::WM_TIMER;
  EXPECT_TRUE(ticked);
  CreateIntroWnd();  // there is one already
  EXPECT_EQ(hIntroWnd, intro);
  DestroyIntroWnd();
  EXPECT_EQ(hIntroWnd, 0);
  EXPECT_FALSE(plat::IsWindow(intro));
}

TEST_F(StillPictures, TheIntroWindowBuffersKeysForPollingUnlessMessagesAreHeldBack) {
  CreateIntroWnd();
  ASSERT_NE(hIntroWnd, 0);
  InitGLKeys();
  KFlush();
  plat::SendMessageA(hIntroWnd, plat::WM_CHAR, 'x', 0);
  EXPECT_EQ(KRdy(), 1);
  KFlush();
  dontProcessMessages = 1;
  plat::SendMessageA(hIntroWnd, plat::WM_CHAR, 'x', 0);
  EXPECT_EQ(KRdy(), 0);
  dontProcessMessages = 0;
  ShutdownGLKeys();
  DestroyIntroWnd();
}

// A still on the game's own display, started as the program starts it: both frames side by side,
// cut to the first frame's height, in the colours handed in; the buffer fits the larger frame.
class StillOnTheGameDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string file(12, static_cast<char>(20));
    file += std::string(30, static_cast<char>(30));
    WriteWholeFile(here_.folder() / "SPRITENW.DAT", file);
    ASSERT_NO_FATAL_FAILURE(StartGameOnNullBackend());
  }
  void TearDown() override {
    EndGameOnNullBackend();
  }
  InFolder here_;
};

TEST_F(StillOnTheGameDisplay, TwoFramesShowSideBySideInTheirColours) {
  objcel cels[3] = {{0, 0, 4, 3, nullptr, 0}, {0, 0, 6, 5, nullptr, 12}, {0, 0, 0, 0, nullptr, 0}};
  PLANET_RGBQUAD colours[11] = {};
  colours[0] = PLANET_RGBQUAD{0, 0, 255, 0};   // index 20: red
  colours[10] = PLANET_RGBQUAD{255, 0, 0, 0};  // index 30: blue
  const plat::HWND still = ShowBigStillPict(hMainWnd, 100, 50, 10, cels, colours, 20, 11, nullptr);
  ASSERT_NE(still, 0);
  plat::UpdateWindow(still);
  const auto rgb = [](int x, int y) { return plat::FramebufferPixelRGB(x, y); };
  const auto near = [](uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16}) {
      const int d = static_cast<int>((got >> shift) & 255) - static_cast<int>((want >> shift) & 255);
      if (d > 8 || d < -8) return false;
    }
    return true;
  };
  for (int y = 50; y < 53; ++y) {
    for (int x = 100; x < 104; ++x) EXPECT_TRUE(near(rgb(x, y), 0xFF0000)) << x << "," << y;
    for (int x = 104; x < 110; ++x) EXPECT_TRUE(near(rgb(x, y), 0x0000FF)) << x << "," << y;
  }
  // Nothing below the first frame's height or right of the window.
  EXPECT_FALSE(near(rgb(105, 53), 0x0000FF));
  EXPECT_FALSE(near(rgb(110, 50), 0x0000FF));
  EXPECT_EQ(plat::null::FramebufferHash(), 6828034072781574603ull);
  EXPECT_EQ(numAllocs, 0);
  plat::DestroyWindow(still);
}

}  // namespace intro_test
