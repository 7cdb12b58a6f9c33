// A race's picture in a child window, on the game's own display started as the program starts
// it, in a folder with a sprite file: the picture in the narrator's colours with its frame, a
// record that reaches past the file's end drawing nothing, and the four slots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/game/headless_hooks.h"
#include "engine/game/message_pump.h"
#include "engine/game/startup.h"
#include "engine/game/startup_entry.h"
#include "engine/world/world_generation.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/null/null_backend.h"
#include "platform/path_translation.h"
#include "platform/windows.h"
#include "presentation/dialog_drawing.h"
#include "presentation/sprite_tables.h"
#include "presentation/videos.h"
#include "support/game_start_up.h"
#include "support/temp_folder.h"

namespace videos_race_picture_test {

constexpr int kNarratorIndex = 10;  // drawn with colour 80 + 10

class RacePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    // Race 0: 8 by 6 of the narrator's colour 10 at offset 0; race 1: 8 by 6 at offset 48, where
    // the file holds only 20 more bytes (of the same colour, which a short read would show).
    WriteWholeFile(folder_ / "SPRITENW.DAT", std::string(68, static_cast<char>(80 + kNarratorIndex)));
    ASSERT_NO_FATAL_FAILURE(StartGameOnNullBackend());
    racePicLarge_cels = cels_;
  }
  void TearDown() override {
    EndGameOnNullBackend();
    std::filesystem::current_path(old_);
  }
  static bool Near(uint32_t got, const NarratorColour& c) {
    const int want[3] = {c.blue, c.green, c.red};
    for (int i = 0; i < 3; ++i) {
      const int d = static_cast<int>((got >> (8 * i)) & 255) - want[i];
      if (d > 8 || d < -8) return false;
    }
    return true;
  }

  TempFolder folder_;
  std::filesystem::path old_;
  objcel cels_[3] = {{0, 0, 8, 6, nullptr, 0}, {0, 0, 8, 6, nullptr, 48}, {0, 0, 0, 0, nullptr, 0}};
};

TEST_F(RacePicture, ThePictureShowsInTheNarratorsColoursAndARecordPastTheFileDrawsNothing) {
  const uint64_t before = plat::null::FramebufferHash();
  ShowStillRacePict(hMainWnd, 100, 50, 0, 1);
  ASSERT_NE(stillRaceWnd[0], 0);
  EXPECT_EQ(stillRacePar[0], hMainWnd);
  EXPECT_EQ(plat::GetDlgCtrlID(stillRaceWnd[0]), 455);
  for (int i = 0; i < kNarratorColours; ++i) {
    EXPECT_EQ(pfinalPal[kNarratorFirstColour + i].rgbRed, kNarratorPalette[i].red) << i;
  }
  plat::UpdateWindow(stillRaceWnd[0]);
  const NarratorColour& inside = kNarratorPalette[kNarratorIndex];
  for (int y = 51; y < 55; ++y)
    for (int x = 101; x < 107; ++x) EXPECT_TRUE(Near(plat::FramebufferPixelRGB(x, y), inside)) << x << "," << y;
  EXPECT_FALSE(Near(plat::FramebufferPixelRGB(100, 50), inside)) << "framed";
  EXPECT_NE(plat::null::FramebufferHash(), before);

  // The same parent keeps its slot and window, which moves.
  const plat::HWND window = stillRaceWnd[0];
  ShowStillRacePict(hMainWnd, 200, 60, 0, 1);
  EXPECT_EQ(stillRaceWnd[0], window);
  RECT r;
  ASSERT_TRUE(plat::GetWindowRect(window, &r));
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 60);

  // A window that has gone frees its slot; the record past the file's end leaves the new window
  // empty.
  plat::DestroyWindow(window);
  ShowStillRacePict(hMainWnd, 300, 50, 1, 1);
  ASSERT_NE(stillRaceWnd[0], 0);
  EXPECT_NE(stillRaceWnd[0], window);
  plat::UpdateWindow(stillRaceWnd[0]);
  for (int x = 300; x < 308; ++x) EXPECT_FALSE(Near(plat::FramebufferPixelRGB(x, 51), inside)) << x;

  // The small set: a window of the picture's size that stands empty, though the file holds the
  // record's pixels.
  racePicSmall_cels = cels_;
  plat::DestroyWindow(stillRaceWnd[0]);
  ShowStillRacePict(hMainWnd, 400, 50, 0, 0);
  ASSERT_NE(stillRaceWnd[0], 0);
  ASSERT_TRUE(plat::GetWindowRect(stillRaceWnd[0], &r));
  EXPECT_EQ(r.right - r.left, 8);
  EXPECT_EQ(r.bottom - r.top, 6);
  plat::UpdateWindow(stillRaceWnd[0]);
  for (int y = 50; y < 56; ++y)
    for (int x = 400; x < 408; ++x) EXPECT_FALSE(Near(plat::FramebufferPixelRGB(x, y), inside)) << x << "," << y;

  // A race outside the seven, or a missing set, shows nothing new.
  ShowStillRacePict(hMainWnd, 0, 0, 7, 1);
  ShowStillRacePict(hMainWnd, 0, 0, -1, 1);
  racePicLarge_cels = nullptr;
  ShowStillRacePict(hMainWnd, 0, 0, 0, 1);
  EXPECT_EQ(stillRaceWnd[1], 0);
}

}  // namespace videos_race_picture_test
