// The in-game options screen ("D024") on the null display: the items each setting opens with, the
// choices OK takes and Cancel drops, the volume scale of the sliders, the volumes and balloon
// help that act at once and what Cancel gives back of them, a sound switched off and on again,
// a missing template, and the screen hashed at 8 and 16 bits. Clicks come from scripted input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/scroll_bar.h"
#include "gamelib/ui/tooltips.h"
#include "platform/null/null_backend.h"
#include "presentation/sound_effects.h"
#include "presentation/world_view.h"
#include "screens/game_options.h"
#include "screens/message_box_fixture.h"

namespace game_options_test {

using screen_fixture::ScreenTest;

class GameOptionsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    graphicDetail = 2;
    _3DBorderStyle = 0;
    worldMapMode = 0;
    fEventLogFilter = FILTER_SOMETIMES;
    soundOn = musicOn = videoOn = subTitlesOn = 1;
    SoundFx_SetSFXVolume(-5000);
    SoundFx_SetMusicVolume(-5000);
    SetTTipState(0);
  }
  void TearDown() override {
    CloseGameOptions();
    ScreenTest::TearDown();
  }
  void Open(int depth = 16) {
    ASSERT_NO_FATAL_FAILURE(Start(depth));
    ASSERT_EQ(InitGameOptions(), 1);
    ASSERT_EQ(curDialog, DLG_GAME_OPTIONS);
  }

  static SMenuItem* Item(int32_t id) { return FindSMenuItemID(GameOptionsMenu(), id); }
  static bool Checked(int32_t id) { return Item(id) != nullptr && (Item(id)->flags & SM_FLAG_CHECKED) != 0; }
  static bool Grey(int32_t id) { return Item(id) != nullptr && (Item(id)->flags & SM_FLAG_DISABLED) != 0; }
  static int Value(int32_t id) { return Item(id) != nullptr ? Item(id)->value : -1; }

  // Polls the open screen after a scripted action until it answers or a few polls pass.
  int After(std::function<void()> action) { return PollAfter(std::move(action), GameOptionsMenu, CheckGameOptions); }
  int Click(int32_t id) {
    EXPECT_TRUE(OnScreen(ItemRect(GameOptionsMenu(), id))) << id;
    return After(ClickItemOf(GameOptionsMenu, id));
  }
  // A click on a slider's track at `fraction` of its length.
  int ClickTrack(int32_t id, double fraction) {
    return After(input->ClickAt([id, fraction] {
      SMenu* menu = GameOptionsMenu();
      RECT track{};
      GetSMenuScrollbarPartRect(menu, FindSMenuItemID(menu, id), SB_PART_TRACK, &track);
      const int x = track.left + static_cast<int>(fraction * (track.right - track.left - 1));
      return RECT{x, track.top, x + 1, track.bottom};
    }));
  }
};

// Each setting opens with its item checked: detail 1, 2, other; borders 0, 1, other; the map
// kind; filter 0, 1, other; balloon help on and off.
TEST_F(GameOptionsTest, EachSettingOpensWithItsItemChecked) {
  struct Case {
    int detail, borders, map, filter, balloon;
    int32_t items[5];
  };
  const Case cases[] = {
      {2, 0, 0, 1, 0, {5, 7, 11, 28, 23}},
      {1, 1, 1, 0, 1, {4, 8, 12, 29, 22}},
      {4, 2, 3, 2, 0, {6, 9, 12, 27, 23}},
      {3, 7, 0, 5, 1, {6, 9, 11, 27, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.detail << " " << c.borders << " " << c.map << " " << c.filter);
    graphicDetail = static_cast<int8_t>(c.detail);
    _3DBorderStyle = c.borders;
    worldMapMode = static_cast<int8_t>(c.map);
    fEventLogFilter = c.filter;
    SetTTipState(c.balloon);
    ASSERT_NO_FATAL_FAILURE(Open());
    int checkedRadios = 0;
    for (int32_t id : {4, 5, 6, 7, 8, 9, 11, 12, 22, 23, 27, 28, 29}) checkedRadios += Checked(id) ? 1 : 0;
    EXPECT_EQ(checkedRadios, 5);
    for (int32_t id : c.items) EXPECT_TRUE(Checked(id)) << id;
    TearDown();
    SetUp();
  }
}

// The choices are taken only on OK; Cancel leaves every setting as it was.
TEST_F(GameOptionsTest, OkTakesTheChoicesAndCancelDropsThem) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ASSERT_NO_FATAL_FAILURE(Open());
    for (int32_t id : {int32_t{GO_DETAIL_HIGH}, 9, int32_t{GO_MAP_RELIEF}, int32_t{GO_FILTER_NEVER}, int32_t{GO_VIDEO}, int32_t{GO_SUBTITLES}}) {
      EXPECT_EQ(Click(id), 0);
    }
    EXPECT_EQ(graphicDetail, 2) << "nothing is taken before OK";
    EXPECT_EQ(videoOn, 1);
    EXPECT_EQ(Click(ok ? GO_OK : GO_CANCEL), ok ? GO_OK : GO_CANCEL);
    EXPECT_EQ(GameOptionsMenu(), nullptr);
    EXPECT_EQ(curDialog, DLG_SETTLEMENT);
    EXPECT_EQ(graphicDetail, ok ? 4 : 2);
    EXPECT_EQ(_3DBorderStyle, ok ? 2 : 0);
    EXPECT_EQ(worldMapMode, ok ? 1 : 0);
    EXPECT_EQ(fEventLogFilter, ok ? FILTER_NEVER : FILTER_SOMETIMES);
    EXPECT_EQ(videoOn, ok ? 0 : 1);
    EXPECT_EQ(subTitlesOn, ok ? 0 : 1);
    EXPECT_EQ(soundOn, 1);
    EXPECT_EQ(musicOn, 1);
    TearDown();
    SetUp();
  }
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Click(GO_DETAIL_LOW), 0);
  EXPECT_EQ(Click(GO_BORDERS_FIRST + 1), 0);
  EXPECT_EQ(Click(GO_FILTER_ALWAYS), 0);
  EXPECT_EQ(Click(GO_OK), GO_OK);
  EXPECT_EQ(graphicDetail, 1);
  EXPECT_EQ(_3DBorderStyle, 1);
  EXPECT_EQ(fEventLogFilter, FILTER_ALWAYS);
}

// A slider position v is the volume (100 - v) * -100; a volume V reads back as V / 100 + 100. The
// screen opens at the volume read back, and a moved slider sets its volume at once.
TEST_F(GameOptionsTest, SlidersSetTheirVolumesAtOnceOnTheScale) {
  struct Case {
    int slider;
    int32_t volume;
  };
  for (const Case& c : {Case{50, -5000}, Case{0, -10000}, Case{100, 0}, Case{75, -2500}, Case{19, -8100}}) {
    EXPECT_EQ(OptionsSliderToVolume(c.slider), c.volume) << c.slider;
    EXPECT_EQ(OptionsVolumeToSlider(c.volume), c.slider) << c.volume;
  }
  SoundFx_SetSFXVolume(-2500);
  SoundFx_SetMusicVolume(-7000);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Value(GO_SOUND_VOLUME), 75);
  EXPECT_EQ(Value(GO_MUSIC_VOLUME), 30);
  EXPECT_FALSE(Grey(GO_SOUND_VOLUME));
  EXPECT_EQ(ClickTrack(GO_SOUND_VOLUME, 0.05), 0);
  ASSERT_NE(Value(GO_SOUND_VOLUME), 75);
  EXPECT_EQ(SoundFx_GetSFXVolume(), OptionsSliderToVolume(Value(GO_SOUND_VOLUME)));
  EXPECT_EQ(ClickTrack(GO_MUSIC_VOLUME, 0.95), 0);
  ASSERT_NE(Value(GO_MUSIC_VOLUME), 30);
  EXPECT_EQ(SoundFx_GetMusicVolume(), OptionsSliderToVolume(Value(GO_MUSIC_VOLUME)));
  // OK keeps what the sliders set.
  const int32_t sfx = SoundFx_GetSFXVolume();
  EXPECT_EQ(Click(GO_OK), GO_OK);
  EXPECT_EQ(SoundFx_GetSFXVolume(), sfx);
}

// Music off silences it and greys its slider, which keeps its place; on again plays it at the
// slider's volume. The same for the effects.
TEST_F(GameOptionsTest, ASoundOffAndOnAgainKeepsItsSlider) {
  SoundFx_SetMusicVolume(-3000);
  SoundFx_SetSFXVolume(-4000);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Click(GO_MUSIC), 0);
  EXPECT_FALSE(Checked(GO_MUSIC));
  EXPECT_EQ(SoundFx_GetMusicVolume(), -10000);
  EXPECT_TRUE(Grey(GO_MUSIC_VOLUME));
  EXPECT_EQ(Value(GO_MUSIC_VOLUME), 70);
  EXPECT_EQ(prevMusicVolume, 70);
  EXPECT_EQ(Click(GO_MUSIC), 0);
  EXPECT_TRUE(Checked(GO_MUSIC));
  EXPECT_EQ(SoundFx_GetMusicVolume(), -3000);
  EXPECT_FALSE(Grey(GO_MUSIC_VOLUME));

  EXPECT_EQ(Click(GO_SOUND), 0);
  EXPECT_EQ(SoundFx_GetSFXVolume(), -10000);
  EXPECT_TRUE(Grey(GO_SOUND_VOLUME));
  EXPECT_EQ(prevSfxVolume, 60);
  EXPECT_EQ(Click(GO_OK), GO_OK);
  EXPECT_EQ(soundOn, 0);
  EXPECT_EQ(musicOn, 1);
  // Opened again with the effects off: their slider shows the kept place, greyed.
  ASSERT_EQ(InitGameOptions(), 1);
  EXPECT_EQ(Value(GO_SOUND_VOLUME), 60);
  EXPECT_TRUE(Grey(GO_SOUND_VOLUME));
  EXPECT_FALSE(Checked(GO_SOUND));
}

// With effects off the slider shows the kept place (50 at first), greyed.
TEST_F(GameOptionsTest, EffectsOffShowTheKeptPlaceGreyed) {
  soundOn = 0;
  SoundFx_SetSFXVolume(-10000);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Value(GO_SOUND_VOLUME), 50);
  EXPECT_TRUE(Grey(GO_SOUND_VOLUME));
  EXPECT_FALSE(Checked(GO_SOUND));
  EXPECT_FALSE(Grey(GO_MUSIC_VOLUME));
}

// Cancel gives back the effects' volume only when they were on at entry, the music's likewise,
// and balloon help as it was; with effects off at entry the volume set meanwhile stays with the
// sound layer while the effects stay off.
TEST_F(GameOptionsTest, CancelGivesBackTheVolumesOfSoundsThatWereOnAndBalloonHelp) {
  // On at entry.
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(Checked(GO_BALLOON_OFF));
  EXPECT_EQ(Click(GO_BALLOON_ON), 0);
  EXPECT_EQ(GetTTipState(), 1) << "balloon help switches at once";
  EXPECT_EQ(ClickTrack(GO_SOUND_VOLUME, 0.9), 0);
  EXPECT_EQ(ClickTrack(GO_MUSIC_VOLUME, 0.1), 0);
  EXPECT_NE(SoundFx_GetSFXVolume(), -5000);
  EXPECT_NE(SoundFx_GetMusicVolume(), -5000);
  EXPECT_EQ(Click(GO_CANCEL), GO_CANCEL);
  EXPECT_EQ(SoundFx_GetSFXVolume(), -5000);
  EXPECT_EQ(SoundFx_GetMusicVolume(), -5000);
  EXPECT_EQ(GetTTipState(), 0);
  TearDown();
  SetUp();

  // On at entry, silenced during the screen: Cancel gives the sounds back their volumes, since
  // they stay on.
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Click(GO_SOUND), 0);
  EXPECT_EQ(Click(GO_MUSIC), 0);
  EXPECT_EQ(SoundFx_GetSFXVolume(), -10000);
  EXPECT_EQ(SoundFx_GetMusicVolume(), -10000);
  EXPECT_EQ(Click(GO_CANCEL), GO_CANCEL);
  EXPECT_EQ(soundOn, 1);
  EXPECT_EQ(musicOn, 1);
  EXPECT_EQ(SoundFx_GetSFXVolume(), -5000);
  EXPECT_EQ(SoundFx_GetMusicVolume(), -5000);
  TearDown();
  SetUp();

  // Effects off at entry: switched on during the screen, then cancelled.
  soundOn = 0;
  SoundFx_SetSFXVolume(-10000);
  SetTTipState(1);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(Checked(GO_BALLOON_ON));
  EXPECT_EQ(Click(GO_BALLOON_OFF), 0);
  EXPECT_EQ(GetTTipState(), 0);
  EXPECT_EQ(Click(GO_SOUND), 0);
  EXPECT_EQ(SoundFx_GetSFXVolume(), -5000) << "on again at the slider's place";
  EXPECT_EQ(Click(GO_CANCEL), GO_CANCEL);
  EXPECT_EQ(soundOn, 0);
  EXPECT_EQ(SoundFx_GetSFXVolume(), -5000);
  EXPECT_EQ(GetTTipState(), 1);
}

// Without "D024" the run answers Cancel and nothing changes.
TEST_F(GameOptionsTest, WithoutItsTemplateTheRunAnswersCancel) {
  ASSERT_NO_FATAL_FAILURE(Start(16, /*withLibrary=*/false));
  EXPECT_EQ(RunGameOptionsDialog(), GO_CANCEL);
  EXPECT_EQ(curDialog, DLG_SETTLEMENT);
  EXPECT_EQ(graphicDetail, 2);
  EXPECT_EQ(SoundFx_GetSFXVolume(), -5000);
  // With it, the run answers by its buttons.
  TearDown();
  SetUp();
  ASSERT_NO_FATAL_FAILURE(Start(16));
  input->AfterPolls(2, input->ClickAt([] { return ItemRect(GameOptionsMenu(), GO_DETAIL_LOW); }));
  input->AfterPolls(5, input->ClickAt([] { return ItemRect(GameOptionsMenu(), GO_OK); }));
  input->AfterPolls(300, [] {
    ADD_FAILURE() << "the screen was never answered";
    sessionDone = 1;
  });
  EXPECT_EQ(RunGameOptionsDialog(), GO_OK);
  EXPECT_EQ(graphicDetail, 1);
}

// The screen over a cleared play port, effects off (their slider greyed), at 8 and 16 bits. A
// wrong hash leaves the screen as a PNG.
TEST_F(GameOptionsTest, TheScreenLooksAsStored) {
  struct Case {
    int depth;
    const char* label;
    uint64_t hash;
  };
  const Case cases[] = {{8, "game-options-8", 0x201aba084593f9fdull}, {16, "game-options-16", 0x7d09cfd5552b640aull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    soundOn = 0;
    ASSERT_NO_FATAL_FAILURE(Open(c.depth));
    DrawGameOptions();
    ExpectScreen(c.hash, c.label);
    TearDown();
    SetUp();
  }
}

}  // namespace game_options_test
