// The planet size and custom planet screens on the null display with the stand-in library's
// "D015" and "D016": the terrain shares balanced over the sliders that are not locked, the Sea
// share's ceiling, the picture of the world's type and size class, a damaged world record read
// safely, the side length and type taken on OK and nothing on Cancel, the size choices, and both
// screens hashed at 8 and 16 bits. Clicks go through scripted input into the screens' own loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <random>
#include <string>

#include "engine/state/globals.h"
#include "engine/world/planet_choice.h"
#include "gamelib/ui/scroll_bar.h"
#include "gamelib/ui/smenu_messages.h"
#include "presentation/presentation_services.h"
#include "screens/help_closer.h"
#include "screens/help_tree.h"
#include "screens/message_box_fixture.h"
#include "screens/planet_screens.h"
#include "screens/screens_services.h"

namespace planet_screens_test {

using Shares = std::array<int, 6>;

class PlanetScreensTest : public screen_fixture::ScreenTest {
 protected:
  void TearDown() override {
    ClosePlanetOptions();
    ClosePlanetSize();
    hIntroWnd = 0;
    ScreenTest::TearDown();
  }

  // The display at `depth`, as during game setup: no play window yet, the screens show in the
  // intro window and no screen is current.
  void StartSetup(int depth = 16, bool withLibrary = true) {
    Start(depth, withLibrary);
    hIntroWnd = hWorldMap;
    hWorldMap = 0;
    curDialog = DLG_NONE;
  }

  // At 8 bits game setup has put the planet colours (entries 10-245 of planetsPal) into the
  // screen palette before these screens open; the pictures are drawn for that palette.
  void InstallSetupPalette() {
    if (palette == nullptr) return;
    auto* p = static_cast<KVPalette*>(LockMPHandle(palette, 1));
    std::vector<plat::PALETTEENTRY> entries;
    for (size_t i = 10; i < 246; ++i) {
      const PLANET_RGBQUAD& c = planetsPal[i];
      KVPaletteEntries(p)[i] = KVRGB{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
      entries.push_back(plat::PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0});
    }
    LockMPHandle(palette, 0);
    plat::SetHardwarePalette(10, static_cast<int>(entries.size()), entries.data());
  }

  static void SetWorld(int side, int type, const Shares& shares) {
    world.w = world.h = static_cast<int8_t>(side);
    world.color = static_cast<int8_t>(type);
    for (int i = 0; i < 6; ++i) world.percentTerrain[i] = static_cast<int8_t>(shares[static_cast<size_t>(i)]);
  }

  static SMenuItem* Item(int id) { return FindSMenuItemID(PlanetOptionsMenu(), id); }
  static int Value(int id) { return Item(id) != nullptr ? Item(id)->value : -1; }
  // The slider as a player's drag leaves it, then the balance the screen runs for it.
  static void Move(int id, int value) {
    SMScrollBarInfo info{SB_INFO_POS, value, 0, 0, 0};
    SendSMenuItemMessage(PlanetOptionsMenu(), id, SM_BY_ID, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info));
    AdjustThermometers(id);
  }
  static void Lock(int sliderId, bool locked) {
    SendSMenuItemMessage(PlanetOptionsMenu(), sliderId + 1, SM_BY_ID, SMM_CHECK, locked ? 1 : 0, 0);
  }
  // The shares the screen keeps, after checking that every slider shows its own.
  static Shares Kept() {
    const PlanetOptionsShown shown = PlanetOptionsState();
    Shares s{};
    for (int i = 0; i < 6; ++i) {
      s[static_cast<size_t>(i)] = shown.percent[i];
      EXPECT_EQ(Value(ThermIdx2ID(i)), shown.percent[i]) << "slider of terrain " << i;
    }
    return s;
  }
  static int Sum(const Shares& s) { return std::accumulate(s.begin(), s.end(), 0); }

  // The picture items of a screen that stand in sight, by id.
  static std::vector<int> PicturesInSight(SMenu* menu, int first, int last) {
    std::vector<int> shown;
    for (int id = first; id <= last; ++id)
      if (OnScreen(ItemRect(menu, id))) shown.push_back(id);
    return shown;
  }

  // A click on an item of the open custom screen, when the action runs.
  std::function<void()> ClickOptions(int id) {
    return input->ClickAt([id] { return ItemRect(PlanetOptionsMenu(), id); });
  }
  std::function<void()> ClickSize(int id) {
    return input->ClickAt([id] { return ItemRect(PlanetSizeMenu(), id); });
  }
  // A click on a slider's track at `fraction` of its length (0 the low end, 1 the high end).
  std::function<void()> ClickTrack(int id, double fraction) {
    return input->ClickAt([id, fraction] {
      SMenu* menu = PlanetOptionsMenu();
      RECT track{};
      GetSMenuScrollbarPartRect(menu, FindSMenuItemID(menu, id), SB_PART_TRACK, &track);
      const int x = track.left + static_cast<int>(fraction * (track.right - track.left - 1));
      return RECT{x, track.top, x + 1, track.bottom};
    });
  }
  // A click on one part of a slider (an arrow, the thumb).
  std::function<void()> ClickPart(int id, int part) {
    return input->ClickAt([id, part] {
      SMenu* menu = PlanetOptionsMenu();
      RECT r{};
      GetSMenuScrollbarPartRect(menu, FindSMenuItemID(menu, id), part, &r);
      return r;
    });
  }
  // Polls the open custom screen until it answers or `polls` pass.
  static int PollOptions(int polls = 8) {
    int answer = 0;
    for (int i = 0; i < polls && answer == 0; ++i) answer = CheckPlanetOptions();
    return answer;
  }
};

// The balancing rule: an even part from every slider that is not locked, the rest from the first
// with a share in terrain order, nothing when every other slider is locked; the Sea share never
// passes 75, not even when balancing gives it more.
TEST_F(PlanetScreensTest, MovingASliderBalancesTheOthersThatAreNotLocked) {
  StartSetup();
  struct Case {
    const char* what;
    Shares start;
    int moved;  // terrain index
    int to;
    std::vector<int> locked;  // terrain indices
    Shares expected;
  };
  const Case cases[] = {
      {"plains +10 takes 2 from each other", {30, 20, 15, 15, 10, 10}, 1, 30, {}, {28, 30, 13, 13, 8, 8}},
      {"plains +7 takes 1 each, then 2 from the first share", {30, 20, 15, 15, 10, 10}, 1, 27, {}, {27, 27, 14, 14, 9, 9}},
      {"the rest skips an empty share", {0, 20, 15, 15, 25, 25}, 1, 27, {}, {0, 27, 11, 14, 24, 24}},
      {"plains -7 gives 1 each, then 2 to the first share", {30, 20, 15, 15, 10, 10}, 1, 13, {}, {33, 13, 16, 16, 11, 11}},
      {"every other slider locked: no move", {30, 20, 15, 15, 10, 10}, 1, 40, {0, 2, 3, 4, 5}, {30, 20, 15, 15, 10, 10}},
      {"locked sliders keep their share", {30, 20, 15, 15, 10, 10}, 4, 16, {0, 1, 2}, {30, 20, 15, 12, 16, 7}},
      {"balancing never lifts the sea above 75", {70, 20, 5, 5, 0, 0}, 1, 0, {2, 3, 4, 5}, {75, 15, 5, 5, 0, 0}},
      {"a share cannot fall below 0", {50, 46, 1, 1, 1, 1}, 1, 66, {}, {34, 66, 0, 0, 0, 0}},
      {"a move smaller than the others' number comes off the first share", {30, 20, 15, 15, 10, 10}, 1, 23, {},
       {27, 23, 15, 15, 10, 10}},
      {"the rest runs on past a share it empties", {10, 20, 2, 2, 30, 36}, 1, 45, {}, {0, 45, 0, 0, 24, 31}},
      {"the sea at its ceiling passes the rest on", {75, 25, 0, 0, 0, 0}, 1, 0, {}, {75, 0, 10, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWorld(25, 0, c.start);
    ASSERT_EQ(InitPlanetOptions(), 1);
    for (int i : c.locked) Lock(ThermIdx2ID(i), true);
    Move(ThermIdx2ID(c.moved), c.to);
    const Shares kept = Kept();
    EXPECT_EQ(kept, c.expected);
    EXPECT_EQ(Sum(kept), Sum(c.start));
    ClosePlanetOptions();
  }
}

// However the sliders are moved and locked, the shares keep their sum, stay within 0..100 and the
// Sea share within 0..75.
TEST_F(PlanetScreensTest, SharesKeepTheirSumWhateverIsMovedAndLocked) {
  StartSetup();
  SetWorld(30, 1, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  std::mt19937 draw(7);
  for (int step = 0; step < 400; ++step) {
    const int moved = static_cast<int>(draw() % 6);
    for (int i = 0; i < 6; ++i) Lock(ThermIdx2ID(i), i != moved && draw() % 4 == 0);
    Move(ThermIdx2ID(moved), static_cast<int>(draw() % (moved == 0 ? 76 : 101)));
    const Shares kept = Kept();
    ASSERT_EQ(Sum(kept), 100) << "step " << step;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(kept[static_cast<size_t>(i)] >= 0 && kept[static_cast<size_t>(i)] <= 100);
    ASSERT_LE(kept[0], kMaxSeaShare) << "step " << step;
  }
}

// Dragged by the player: the Sea slider pulled to its end comes back to 75 and the others give
// up the difference; a lock box greys its slider, which balancing then leaves alone.
TEST_F(PlanetScreensTest, TheSeaSliderStopsAt75AndALockGreysItsSlider) {
  StartSetup();
  SetWorld(25, 0, {30, 20, 15, 15, 10, 10});
  ASSERT_EQ(InitPlanetOptions(), 1);
  DrawPlanetOptions();
  input->AfterPolls(1, ClickTrack(41, 1.0));
  EXPECT_EQ(PollOptions(), 0);
  EXPECT_EQ(Value(41), kMaxSeaShare);
  EXPECT_EQ(Kept(), (Shares{75, 11, 6, 6, 1, 1}));

  input->AfterPolls(1, ClickOptions(45));
  EXPECT_EQ(PollOptions(), 0);
  EXPECT_EQ(ThermIsLocked(44), 1);
  EXPECT_NE(Item(44)->flags & SM_FLAG_DISABLED, 0);
  Move(47, 16);
  EXPECT_EQ(Kept(), (Shares{69, 11, 16, 4, 0, 0}));
  input->AfterPolls(1, ClickOptions(45));
  EXPECT_EQ(PollOptions(), 0);
  EXPECT_EQ(ThermIsLocked(44), 0);
  EXPECT_EQ(Item(44)->flags & SM_FLAG_DISABLED, 0);
}

// The world's side length picks the size class of the picture; its type picks the picture's row
// and the choice checked (type 2 checks item 37), and only that one picture is in sight.
TEST_F(PlanetScreensTest, OpeningShowsTheWorldsSizeClassAndType) {
  StartSetup();
  struct Case {
    int side, type, sizeClass, checked;
  };
  const Case cases[] = {{20, 0, 0, 31}, {24, 1, 0, 32}, {25, 2, 1, 37}, {34, 3, 2, 34},
                        {35, 4, 3, 35}, {40, 5, 3, 36}, {40, 6, 3, 33}, {30, 2, 2, 37}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " tiles, type " + std::to_string(c.type));
    SetWorld(c.side, c.type, {36, 21, 11, 11, 14, 7});
    ASSERT_EQ(InitPlanetOptions(), 1);
    EXPECT_EQ(curDialog, DLG_CUSTOM_PLANET);
    const PlanetOptionsShown shown = PlanetOptionsState();
    EXPECT_EQ(shown.size, c.sizeClass);
    EXPECT_EQ(shown.color, c.type);
    const int picture = ColorSizeMap[c.type][c.sizeClass];
    EXPECT_EQ(PicturesInSight(PlanetOptionsMenu(), kPlanetFirstPicture, kPlanetLastPicture), std::vector<int>{picture});
    const RECT at = ItemRect(PlanetOptionsMenu(), picture);
    EXPECT_EQ(at.left, 123 + 53);
    EXPECT_EQ(at.top, 13 + 113);
    EXPECT_EQ(at.right - at.left, 145);
    for (int id = kPlanetFirstType; id <= kPlanetLastType; ++id)
      EXPECT_EQ(IsSMenuItemChecked(Item(id)) != 0, id == c.checked) << "item " << id;
    EXPECT_EQ(Kept(), (Shares{36, 21, 11, 11, 14, 7}));
    ClosePlanetOptions();
    EXPECT_EQ(curDialog, DLG_NONE);
  }
}

// A world left full of 0xFF (an abandoned network load) opens as the smallest class of type 0
// with empty shares, instead of picking a picture outside the table; Cancel leaves it as it was.
TEST_F(PlanetScreensTest, AWorldOf0xFFOpensWithinTheTablesAndCancelKeepsIt) {
  StartSetup();
  std::memset(&world, 0xFF, sizeof world);
  WORLD before;
  std::memcpy(&before, &world, sizeof world);
  input->AfterPolls(2, [] {
    const PlanetOptionsShown shown = PlanetOptionsState();
    EXPECT_EQ(shown.size, 0);
    EXPECT_EQ(shown.color, 0);
    for (int p : shown.percent) EXPECT_EQ(p, 0);
    EXPECT_EQ(PicturesInSight(PlanetOptionsMenu(), kPlanetFirstPicture, kPlanetLastPicture), std::vector<int>{2});
    EXPECT_NE(IsSMenuItemChecked(FindSMenuItemID(PlanetOptionsMenu(), 31)), 0);
  });
  input->AfterPolls(3, ClickOptions(kPlanetCancel));
  Watchdog();
  EXPECT_EQ(RunPlanetOptionsDialog(), kPlanetCancel);
  EXPECT_EQ(std::memcmp(&before, &world, sizeof world), 0);
  EXPECT_EQ(curDialog, DLG_NONE);
}

// OK takes the type, the side slider's length (v / 5 + 20 tiles a side) and the shares; Cancel
// takes nothing, whatever was changed.
TEST_F(PlanetScreensTest, OkTakesThePlanetAndCancelLeavesTheWorldAlone) {
  StartSetup();
  struct Case {
    int slider;
    int side;
  };
  for (const Case c : {Case{100, 40}, Case{0, 20}, Case{52, 30}}) {
    SCOPED_TRACE(c.slider);
    SetWorld(25, 0, {30, 20, 15, 15, 10, 10});
    input->AfterPolls(1, ClickOptions(34));
    input->AfterPolls(8, [c] {
      SMScrollBarInfo info{SB_INFO_POS, c.slider, 0, 0, 0};
      SendSMenuItemMessage(PlanetOptionsMenu(), kPlanetSideSlider, SM_BY_ID, SMM_SB_SET_INFO, 0,
                           reinterpret_cast<intptr_t>(&info));
      Move(44, 30);
    });
    input->AfterPolls(10, ClickOptions(kPlanetOk));
    Watchdog();
    EXPECT_EQ(RunPlanetOptionsDialog(), kPlanetOk);
    EXPECT_EQ(world.w, c.side);
    EXPECT_EQ(world.h, c.side);
    EXPECT_EQ(world.color, 3);
    const Shares taken{world.percentTerrain[0], world.percentTerrain[1], world.percentTerrain[2],
                       world.percentTerrain[3], world.percentTerrain[4], world.percentTerrain[5]};
    EXPECT_EQ(taken, (Shares{28, 30, 13, 13, 8, 8}));
  }

  SetWorld(35, 4, {30, 20, 15, 15, 10, 10});
  WORLD before;
  std::memcpy(&before, &world, sizeof world);
  input->AfterPolls(1, ClickOptions(37));
  input->AfterPolls(8, ClickTrack(kPlanetSideSlider, 0.0));
  input->AfterPolls(16, [] { Move(41, 60); });
  input->AfterPolls(18, ClickOptions(kPlanetCancel));
  Watchdog();
  EXPECT_EQ(RunPlanetOptionsDialog(), kPlanetCancel);
  EXPECT_EQ(std::memcmp(&before, &world, sizeof world), 0);
}

// Each type choice shows its type's picture (item - 31: 33 gives type 2, 37 type 6); the side
// slider picks the size class by its thresholds 26, 51 and 76.
TEST_F(PlanetScreensTest, TypeChoicesAndTheSideSliderPickThePicture) {
  StartSetup();
  SetWorld(25, 0, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  for (int id = kPlanetFirstType; id <= kPlanetLastType; ++id) {
    SCOPED_TRACE(id);
    input->AfterPolls(1, ClickOptions(id));
    EXPECT_EQ(PollOptions(), 0);
    EXPECT_EQ(PlanetOptionsState().color, id - kPlanetFirstType);
    EXPECT_EQ(PicturesInSight(PlanetOptionsMenu(), kPlanetFirstPicture, kPlanetLastPicture),
              std::vector<int>{ColorSizeMap[id - kPlanetFirstType][1]});
  }
  EXPECT_EQ(PlanetOptionsState().color, 6);
  // Where the click leaves the slider decides the class: below 26, 51 and 76.
  for (const double at : {0.0, 0.2, 0.3, 0.45, 0.55, 0.7, 0.8, 1.0}) {
    SCOPED_TRACE(at);
    input->AfterPolls(1, ClickTrack(kPlanetSideSlider, at));
    EXPECT_EQ(PollOptions(), 0);
    const int v = Value(kPlanetSideSlider);
    const int sizeClass = v < 26 ? 0 : v < 51 ? 1 : v < 76 ? 2 : 3;
    if (at == 0.0) {
      EXPECT_EQ(v, 0);
    } else if (at == 1.0) {
      EXPECT_EQ(v, 100);
    }
    EXPECT_EQ(PlanetOptionsState().size, sizeClass) << "value " << v;
    EXPECT_EQ(PicturesInSight(PlanetOptionsMenu(), kPlanetFirstPicture, kPlanetLastPicture),
              std::vector<int>{ColorSizeMap[6][sizeClass]});
  }
}

// A step of the side slider's arrows across each threshold: 25 and 26, 50 and 51, 75 and 76 fall
// in different size classes, whichever way the slider moves.
TEST_F(PlanetScreensTest, TheSideSliderChangesClassAt26And51And76) {
  StartSetup();
  SetWorld(40, 4, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  struct Case {
    int from, part, to, sizeClass;
  };
  const Case cases[] = {
      {25, SB_PART_ARROW2, 26, 1}, {26, SB_PART_ARROW1, 25, 0}, {50, SB_PART_ARROW2, 51, 2},
      {51, SB_PART_ARROW1, 50, 1}, {75, SB_PART_ARROW2, 76, 3}, {76, SB_PART_ARROW1, 75, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    SMScrollBarInfo info{SB_INFO_POS, c.from, 0, 0, 0};
    SendSMenuItemMessage(PlanetOptionsMenu(), kPlanetSideSlider, SM_BY_ID, SMM_SB_SET_INFO, 0,
                         reinterpret_cast<intptr_t>(&info));
    input->AfterPolls(1, ClickPart(kPlanetSideSlider, c.part));
    EXPECT_EQ(PollOptions(), 0);
    ASSERT_EQ(Value(kPlanetSideSlider), c.to);
    EXPECT_EQ(PlanetOptionsState().size, c.sizeClass);
    EXPECT_EQ(PlanetOptionsState().color, 4);
    EXPECT_EQ(PicturesInSight(PlanetOptionsMenu(), kPlanetFirstPicture, kPlanetLastPicture),
              std::vector<int>{ColorSizeMap[4][c.sizeClass]});
  }
}

// The kept picture comes back on the next opening and gives way to the world's.
TEST_F(PlanetScreensTest, TheShownPictureIsKeptBetweenOpenings) {
  StartSetup();
  SetWorld(40, 5, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  ClosePlanetOptions();
  SetWorld(40, 5, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  EXPECT_EQ(PicturesInSight(PlanetOptionsMenu(), kPlanetFirstPicture, kPlanetLastPicture), std::vector<int>{25});
  ClosePlanetOptions();
  SetWorld(20, 1, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  EXPECT_EQ(PicturesInSight(PlanetOptionsMenu(), kPlanetFirstPicture, kPlanetLastPicture), std::vector<int>{6});
}

// Both checks keep the windows off the input while they pump, and give it back on every return:
// nothing clicked, an item acted on, OK and Cancel.
TEST_F(PlanetScreensTest, ChecksKeepInputFromTheWindowsOnlyWhileTheyPoll) {
  StartSetup();
  SetWorld(25, 0, {36, 21, 11, 11, 14, 7});
  dontProcessMessages = 0;
  std::vector<int> seenInside;
  const auto seen = [&seenInside] { seenInside.push_back(dontProcessMessages); };
  ASSERT_EQ(InitPlanetOptions(), 1);
  input->AfterPolls(0, seen);
  EXPECT_EQ(CheckPlanetOptions(), 0);
  EXPECT_EQ(dontProcessMessages, 0);
  input->AfterPolls(0, seen);
  input->AfterPolls(0, ClickOptions(33));
  EXPECT_EQ(PollOptions(), 0);
  EXPECT_EQ(PlanetOptionsState().color, 2);
  EXPECT_EQ(dontProcessMessages, 0);
  input->AfterPolls(0, seen);
  input->AfterPolls(0, ClickOptions(kPlanetOk));
  EXPECT_EQ(PollOptions(), kPlanetOk);
  EXPECT_EQ(dontProcessMessages, 0);

  ASSERT_EQ(InitPlanetSize(), 1);
  input->AfterPolls(0, seen);
  input->AfterPolls(0, ClickSize(kPlanetSizeCancel));
  int answer = 0;
  for (int i = 0; i < 8 && answer == 0; ++i) {
    answer = CheckPlanetSize();
    EXPECT_EQ(dontProcessMessages, 0);
  }
  EXPECT_EQ(answer, kPlanetSizeCancel);
  EXPECT_EQ(seenInside, (std::vector<int>{1, 1, 1, 1}));
}

// Help opens the "Terrain Info" page and the screen stays.
TEST_F(PlanetScreensTest, HelpOpensTerrainInfo) {
  StartSetup();
  SetWorld(25, 0, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  input->AfterPolls(1, ClickOptions(kPlanetHelp));
  help_closer::CloseHelpWhenItOpens(input.get());
  EXPECT_EQ(PollOptions(), 0);
  EXPECT_EQ(helpBrowserRecord.opened, 1);
  EXPECT_EQ(helpBrowserRecord.lastNode, TerrainInfoHelp());
  EXPECT_EQ(TerrainInfoHelp(), FindHelpPage("Terrain Info"));
  EXPECT_EQ(curDialog, DLG_CUSTOM_PLANET);
  EXPECT_NE(PlanetOptionsMenu(), nullptr);
}

// The size screen opens with the remembered choice and its picture; a choice shows its own
// (custom: the custom picture) and is kept in optionWorldSize; OK answers 12, Cancel 13.
TEST_F(PlanetScreensTest, TheSizeScreenShowsAndKeepsTheChoice) {
  StartSetup();
  optionWorldSize = WT_LARGE;
  ASSERT_EQ(InitPlanetSize(), 1);
  EXPECT_EQ(curDialog, DLG_PLANET);
  EXPECT_NE(IsSMenuItemChecked(FindSMenuItemID(PlanetSizeMenu(), 9)), 0);
  EXPECT_EQ(PicturesInSight(PlanetSizeMenu(), kPlanetSizeFirstPicture, kPlanetSizeCustomPicture), std::vector<int>{4});
  for (int choice = WT_CUSTOM; choice >= WT_SMALL; --choice) {
    SCOPED_TRACE(choice);
    input->AfterPolls(1, ClickSize(kPlanetSizeFirstChoice + choice));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(CheckPlanetSize(), 0);
    EXPECT_EQ(optionWorldSize, choice);
    const int picture = kPlanetSizeFirstPicture + choice;
    EXPECT_EQ(PicturesInSight(PlanetSizeMenu(), kPlanetSizeFirstPicture, kPlanetSizeCustomPicture),
              std::vector<int>{picture});
    const RECT at = ItemRect(PlanetSizeMenu(), picture);
    EXPECT_EQ(at.left, 123 + 47);
    EXPECT_EQ(at.top, 13 + 96);
    EXPECT_EQ(at.bottom - at.top, 145);
  }
  ClosePlanetSize();
  EXPECT_EQ(curDialog, DLG_NONE);

  optionWorldSize = WT_HUGE;
  input->AfterPolls(1, ClickSize(kPlanetSizeOk));
  Watchdog();
  EXPECT_EQ(RunPlanetSizeDialog(), kPlanetSizeOk);
  EXPECT_EQ(optionWorldSize, WT_HUGE);
  input->AfterPolls(1, ClickSize(kPlanetSizeFirstChoice + WT_MEDIUM));
  input->AfterPolls(8, input->KeyAction(plat::VK_ESCAPE));
  Watchdog();
  EXPECT_EQ(RunPlanetSizeDialog(), kPlanetSizeCancel);
  EXPECT_EQ(optionWorldSize, WT_MEDIUM);
  EXPECT_EQ(curDialog, DLG_NONE);
}

// A box opened over the custom screen disables it through the dispatch and gives it back enabled
// and current when it closes; the screen's own rows draw and disable nothing once it is closed.
TEST_F(PlanetScreensTest, ABoxOverTheCustomScreenDisablesItUntilItCloses) {
  StartSetup();
  SetWorld(25, 0, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  ASSERT_EQ(InitMessage(MB_TYPE_OK_ONLY, "Memory", "Not enough memory for so large a planet.", nullptr, 0), 1);
  EXPECT_NE(PlanetOptionsMenu()->info & SM_INFO_DISABLED, 0);
  // A click on a type while the box is up does nothing.
  input->AfterPolls(1, ClickOptions(35));
  EXPECT_EQ(PollOptions(), 0);
  EXPECT_EQ(PlanetOptionsState().color, 0);
  CloseMessage();
  EXPECT_EQ(curDialog, DLG_CUSTOM_PLANET);
  EXPECT_EQ(PlanetOptionsMenu()->info & SM_INFO_DISABLED, 0);
  input->AfterPolls(1, ClickOptions(35));
  EXPECT_EQ(PollOptions(), 0);
  EXPECT_EQ(PlanetOptionsState().color, 4);
  ClosePlanetOptions();
  const uint64_t closed = Hash();
  InvalidatePlanetOptions();
  DrawPlanetOptions();
  DisablePlanetOptions(true);
  EXPECT_EQ(Hash(), closed);
  EXPECT_EQ(CheckPlanetOptions(), 0);
}

// Without their templates neither screen opens: the Cancel answers, nothing changed.
TEST_F(PlanetScreensTest, WithoutTheirTemplatesTheScreensAnswerCancel) {
  StartSetup(16, /*withLibrary=*/false);
  SetWorld(25, 3, {36, 21, 11, 11, 14, 7});
  WORLD before;
  std::memcpy(&before, &world, sizeof world);
  optionWorldSize = WT_HUGE;
  EXPECT_EQ(RunPlanetSizeDialog(), kPlanetSizeCancel);
  EXPECT_EQ(RunPlanetOptionsDialog(), kPlanetCancel);
  EXPECT_EQ(optionWorldSize, WT_HUGE);
  EXPECT_EQ(std::memcmp(&before, &world, sizeof world), 0);
  EXPECT_EQ(curDialog, DLG_NONE);
}

// Every planet picture of the custom screen is a globe on night sky: within a type the globe
// grows with the size class, and the seven types differ in colour.
TEST_F(PlanetScreensTest, EachTypeAndSizeClassHasItsOwnPlanet) {
  StartSetup(16);
  SetWorld(20, 0, {36, 21, 11, 11, 14, 7});
  ASSERT_EQ(InitPlanetOptions(), 1);
  // A globe's area and its colours, counted in 8 levels a channel.
  struct Globe {
    int area = 0;
    std::vector<int> colours = std::vector<int>(512);
  };
  Globe globes[kNumPlanetColours][kNumPlanetSizeClasses];
  for (int type = 0; type < kNumPlanetColours; ++type)
    for (int size = 0; size < kNumPlanetSizeClasses; ++size) {
      SetPlanet(size, type);
      DrawPlanetOptions();
      const RECT at = ItemRect(PlanetOptionsMenu(), ColorSizeMap[type][size]);
      ASSERT_EQ(at.right - at.left, 145);
      Globe& g = globes[type][size];
      for (int y = at.top; y < at.bottom; ++y)
        for (int x = at.left; x < at.right; ++x) {
          const uint32_t rgb = PixelRGB(x, y);
          if (rgb == 0 || rgb == 0xFFFFFF) continue;  // night sky and stars
          ++g.area;
          ++g.colours[(rgb >> 21 & 7) << 6 | (rgb >> 13 & 7) << 3 | (rgb >> 5 & 7)];
        }
      if (size > 0) {
        EXPECT_GT(g.area, globes[type][size - 1].area * 5 / 4) << type << " " << size;
      }
    }
  // Two types share less than two fifths of their colours (alike ones would share most).
  for (int a = 0; a < kNumPlanetColours; ++a)
    for (int b = a + 1; b < kNumPlanetColours; ++b) {
      const Globe &p = globes[a][3], &q = globes[b][3];
      double shared = 0;
      for (size_t i = 0; i < p.colours.size(); ++i)
        shared += std::min(static_cast<double>(p.colours[i]) / p.area, static_cast<double>(q.colours[i]) / q.area);
      EXPECT_LT(shared, 0.4) << "types " << a << " and " << b << " look alike";
    }
}

// Both screens as the player first sees them, drawn into the play port and copied to the screen,
// at 8 bits (in the setup palette) and 16 bits. A wrong hash leaves the screen as a PNG.
TEST_F(PlanetScreensTest, BothScreensLookAsStored) {
  struct Case {
    int depth;
    bool custom;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {
      {8, false, "size-8", 0x92806cbe8f9e2e2cull},
      {16, false, "size-16", 0x8522b49bd4c17dbdull},
      {8, true, "custom-8", 0x9cd5544c30513f28ull},
      {16, true, "custom-16", 0x58fd618afd90af19ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartSetup(c.depth);
    InstallSetupPalette();
    if (c.custom) {
      SetWorld(35, 3, {36, 21, 11, 11, 14, 7});
      ASSERT_EQ(InitPlanetOptions(), 1);
      DrawPlanetOptions();
      ClosePlanetOptions();
      // Shown as the player meets it again: the kept picture gives way to the world's.
      SetWorld(30, 1, {36, 21, 11, 11, 14, 7});
      ASSERT_EQ(InitPlanetOptions(), 1);
      InvalidateInterfaceDialog();
      DrawInterfaceDialog();
    } else {
      optionWorldSize = WT_MEDIUM;
      ASSERT_EQ(InitPlanetSize(), 1);
      InvalidateInterfaceDialog();
      DrawInterfaceDialog();
    }
    ExpectHash(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace planet_screens_test
