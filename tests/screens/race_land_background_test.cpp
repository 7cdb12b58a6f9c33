// The race and landing background and the world-building screen on the null display with the
// stand-in library: the race pictures (movie, else still, a number that is no race keeping what
// is shown), the progress bar's redraws, ends and clamping, the percentage and caption, the stop
// and help items, missing templates, and the world-building screen hashed at both depths.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/state/globals.h"
#include "gamelib/gfx/pictures.h"
#include "gamelib/movie/movies.h"
#include "gamelib/movie/smacker_movies.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/ui/smenu.h"
#include "screens/help_closer.h"
#include "screens/help_tree.h"
#include "screens/message_box_fixture.h"
#include "screens/race_land_background.h"
#include "screens/screens_services.h"
#include "screens/start_menu_palette.h"

namespace race_land_background_test {

using screen_fixture::ScreenTest;

constexpr const char* kAnimationLibrary = KESTRANE_BINARY_DIR "/game/kestanim.cam";

class RaceLandBackgroundTest : public ScreenTest {
 protected:
  void TearDown() override {
    CloseBuildWorld();
    CloseRaceLandBG();
    start_menu_palette::ForgetSetupPalette();
    ScreenTest::TearDown();
  }
  // The display, the library and the background open, the local human of race `race`; at 8 bits
  // under the setup palette the game has installed by then.
  void Open(int depth, int race = 2) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    if (depth == 8) {
      ASSERT_NO_FATAL_FAILURE(start_menu_palette::InstallSetupPalette(palette, window));
    }
    localHumanPlayer = 0;
    player[0].race = static_cast<int8_t>(race);
    ASSERT_EQ(InitRaceLandBG(), 1);
    ASSERT_EQ(curDialog, DLG_RACELAND_BG);
  }
  static SMenuItem* Picture() { return FindSMenuItemID(gpRaceLandBG, RLBG_RACE_PICTURE); }
  // A hash of the play port's pixels in r.
  uint64_t AreaHash(const RECT& r) const {
    uint64_t sum = 1469598103934665603ull;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) sum = (sum ^ PortPixel(x, y)) * 1099511628211ull;
    return sum;
  }
};

// Without the animation library every race shows its still, set race + 1004 of "RL01", each a
// picture of its own; a number that is no race leaves the shown picture alone.
TEST_F(RaceLandBackgroundTest, WithoutItsMovieARaceShowsItsStill) {
  Open(16);
  std::set<uint64_t> seen;
  for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
    SCOPED_TRACE(race);
    EXPECT_EQ(ShowRaceAnimPicture(race), 0);
    ShowRace(race);
    ASSERT_NE(Picture(), nullptr);
    EXPECT_EQ(Picture()->artKind, SM_ART_IMAG);
    EXPECT_EQ(Picture()->artID, kRaceStillArt);
    EXPECT_EQ(Picture()->part, race + kRaceStillFirstSet);
    InvalidateRaceLandBG();
    DrawRaceLandBG();
    RECT r{};
    GetSMenuItemGlobalRect(Picture(), &r);
    EXPECT_TRUE(seen.insert(AreaHash(r)).second) << "the same picture as another race";
  }
  for (int notARace : {-1, 7, 255}) {
    SCOPED_TRACE(notARace);
    ShowRace(notARace);
    EXPECT_EQ(ShowRaceStillPicture(notARace), 0);
    EXPECT_EQ(Picture()->artID, kRaceStillArt);
    EXPECT_EQ(Picture()->part, NUM_PLAYABLE_RACES - 1 + kRaceStillFirstSet);
  }
}

// With the animation library the race's movie is shown, and asking again keeps it.
TEST_F(RaceLandBackgroundTest, ARaceWithItsMovieShowsTheMovie) {
  Open(16);
  InitGLPict(0);
  ASSERT_EQ(InitGLMovie(), 1);
  ASSERT_EQ(SMK_InitGLMovie(), 1);
  ASSERT_NE(AddKvLibDesciptor(kAnimationLibrary), nullptr) << kAnimationLibrary;
  for (int race = 0; race < NUM_PLAYABLE_RACES; ++race) {
    SCOPED_TRACE(race);
    ShowRace(race);
    EXPECT_EQ(Picture()->artKind, SM_ART_PICT);
    EXPECT_EQ(Picture()->artID, RaceAnimArt(race));
    EXPECT_NE(GetSMenuItemMovie(Picture()), nullptr);
    EXPECT_EQ(ShowRaceAnimPicture(race), 1);
  }
  // The still replaces the movie when asked for.
  EXPECT_EQ(ShowRaceStillPicture(3), 1);
  EXPECT_EQ(Picture()->artKind, SM_ART_IMAG);
  EXPECT_EQ(Picture()->part, 3 + kRaceStillFirstSet);
  CloseRaceLandBG();
  ShutdownGLMovie();
}

// Only multiples of five redraw; others are kept for the next redraw. Progress outside 0..100 is
// shown as its nearest end.
TEST_F(RaceLandBackgroundTest, ProgressRedrawsAtMultiplesOfFiveAndClamps) {
  Open(16);
  ASSERT_EQ(InitBuildWorld(), 1);
  EXPECT_EQ(curDialog, DLG_BUILDWORLD);
  DrawBuildWorld();
  const uint64_t start = Hash();
  SetBuildWorldProgress(3);
  EXPECT_EQ(BuildWorldProgress(), 3);
  EXPECT_EQ(Hash(), start) << "3 % redrew the screen";
  SetBuildWorldProgress(5);
  const uint64_t five = Hash();
  EXPECT_NE(five, start);
  SetBuildWorldProgress(10);
  EXPECT_NE(Hash(), five);
  SetBuildWorldProgress(250);
  EXPECT_EQ(BuildWorldProgress(), 100);
  SetBuildWorldProgress(-40);
  EXPECT_EQ(BuildWorldProgress(), 0);
  EXPECT_EQ(BuildBarRight(250), kBuildBarRight);
  EXPECT_EQ(BuildBarRight(-40), kBuildBarLeft);
  CloseBuildWorld();
  EXPECT_EQ(curDialog, DLG_RACELAND_BG);
}

// The bar's right end at 50 and 100 %, none at 0; the percentage is written at every value.
TEST_F(RaceLandBackgroundTest, TheBarEndsWhereItsPercentageSays) {
  Open(16);
  ASSERT_EQ(InitBuildWorld(), 1);
  SetBuildWorldProgress(100);
  // The bar's bottom row lies under the percentage's rectangle: nothing else is drawn there.
  const int row = kBuildBarBottom - 1;
  const uint32_t bar = PortPixel(kBuildBarLeft + 1, row);
  struct Case {
    int percent;
    int end;  // the first column after the bar
  };
  for (const Case& c : {Case{50, 466}, Case{100, 591}, Case{0, kBuildBarLeft}, Case{1, 344}}) {
    SCOPED_TRACE(c.percent);
    SetBuildWorldProgress(c.percent);
    InvalidateBuildWorld();
    DrawBuildWorld();
    EXPECT_EQ(BuildBarRight(c.percent), c.end);
    for (int x = kBuildBarLeft; x < c.end; ++x) ASSERT_EQ(PortPixel(x, row), bar) << x;
    for (int x = c.end; x < kBuildBarRight; ++x) ASSERT_NE(PortPixel(x, row), bar) << x;
    // The percentage's text: pixels in its rectangle that the same screen without it lacks.
    int written = 0;
    for (int y = kBuildBarTop; y < 342; ++y)
      for (int x = 440; x < 500; ++x) written += PortPixel(x, y) != PortPixel(x, row + 6) && PortPixel(x, y) != bar;
    EXPECT_GT(written, 10) << "no percentage";
  }
}

// The caption is written, and replaced at once by another.
TEST_F(RaceLandBackgroundTest, TheCaptionShowsAtOnce) {
  Open(16);
  ASSERT_EQ(InitBuildWorld(), 1);
  DrawBuildWorld();
  const RECT caption{329, 277, 602, 323};
  const uint64_t none = AreaHash(caption);
  SetBuildWorldCaption("Launching Colony Ship");
  EXPECT_STREQ(BuildWorldCaption(), "Launching Colony Ship");
  const uint64_t launching = AreaHash(caption);
  EXPECT_NE(launching, none);
  SetBuildWorldCaption("Scanning Terrain");
  EXPECT_NE(AreaHash(caption), launching);
  SetBuildWorldCaption(nullptr);
  EXPECT_EQ(AreaHash(caption), none);
}

// Stop answers 5; help opens the browser at "Terrain Info" and answers 0; a closed screen answers 0.
TEST_F(RaceLandBackgroundTest, StopAnswersFiveAndHelpOpensTheBrowser) {
  Open(16);
  ASSERT_EQ(InitBuildWorld(), 1);
  DrawBuildWorld();
  const int before = helpBrowserRecord.opened;
  const RECT help{356, 372, 466, 402};
  const RECT stop{482, 372, 592, 402};
  input->Click((help.left + help.right) / 2, (help.top + help.bottom) / 2);
  help_closer::CloseHelpWhenItOpens(input.get());
  int answer = 0;
  for (int poll = 0; poll < 10 && answer == 0; ++poll) answer = CheckBuildWorld();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(helpBrowserRecord.opened, before + 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, TerrainInfoHelpPage());
  input->Click((stop.left + stop.right) / 2, (stop.top + stop.bottom) / 2);
  for (int poll = 0; poll < 10 && answer == 0; ++poll) answer = CheckBuildWorld();
  EXPECT_EQ(answer, 5);
  CloseBuildWorld();
  EXPECT_EQ(CheckBuildWorld(), 0);
}

// Without the templates nothing opens and nothing is drawn or checked.
TEST_F(RaceLandBackgroundTest, MissingTemplatesOpenNothing) {
  Start(16, false);
  EXPECT_EQ(InitRaceLandBG(), 0);
  EXPECT_EQ(gpRaceLandBG, nullptr);
  EXPECT_EQ(InitBuildWorld(), 0);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  SetBuildWorldProgress(40);
  EXPECT_EQ(BuildWorldProgress(), 40);
  EXPECT_EQ(CheckBuildWorld(), 0);
  ShowRace(2);
  DrawRaceLandBG();
  DrawBuildWorld();
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
}

// The world-building screen at 50 % while the colony ship launches, over a Human's picture, at 8
// bits (under the setup palette) and 16 bits.
TEST_F(RaceLandBackgroundTest, WorldBuildingAtHalfLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, "build-8", 0x8aef9be16fa8ad35ull},
      {16, "build-16", 0x09ff3648eb4c8c8bull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Open(c.depth, 2);
    ASSERT_EQ(InitBuildWorld(), 1);
    SetBuildWorldCaption("Launching Colony Ship");
    SetBuildWorldProgress(50);
    ExpectHash(c.hash, c.label);
    CloseBuildWorld();
    CloseRaceLandBG();
    TearDown();
    SetUp();
  }
}

}  // namespace race_land_background_test
