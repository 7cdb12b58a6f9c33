// The in-game options screen.
#include "screens/game_options.h"

#include "engine/game/profile.h"
#include "engine/state/globals.h"
#include "gamelib/ui/smenu.h"
#include "gamelib/ui/smenu_messages.h"
#include "gamelib/ui/tooltips.h"
#include "platform/state_reset.h"
#include "presentation/screen_dispatch.h"
#include "presentation/sound_effects.h"
#include "presentation/world_view.h"

// Lets the player change graphics, map, event filter, sound and tooltip settings during play.
// Opening copies the current settings into one shared set of choices and shows them on the
// controls; each poll then updates that set. Most choices reach the game's globals only on OK, but
// volume and tooltip changes take effect at once so they can be judged, and cancel has to put
// those back. The two values here are slider positions, used to place a slider when its sound is
// off.
int prevSfxVolume = 50;
int prevMusicVolume = 50;

namespace {

constexpr uint32_t kOptionsTemplate = 0x34323044;  // "D024"
constexpr int kSilentSlider = 0;
constexpr int32_t kSilentVolume = -10000;

// The choices while the screen is open; taken on OK.
struct Choices {
  // Takes the values 1, 2 and 4 for low, medium and high; there is no 3.
  int detail = 0;
  int borders = 0;
  int view = 0;
  int filter = 0;
  int balloon = 0;
  // The tooltip state found at opening, kept because balloon is applied as soon as it is clicked.
  int oldBalloon = 0;
  // Both volumes are recorded at opening and not updated when a slider moves, which is what lets
  // cancel restore them.
  int sfxVolume = 0;  // slider units
  int musicVolume = 0;
  int sfx = 0;
  int music = 0;
  int video = 0;
  int subtitles = 0;
};
Choices choices;

InterfaceScreen& Screen() {
  static InterfaceScreen screen;
  return screen;
}

void Check(int32_t id, int flag) {
  SendSMenuItemMessage(Screen().menu(), id, SM_BY_ID, SMM_CHECK, flag != 0 ? 1 : 0, 0);
}
bool IsChecked(int32_t id) { return SendSMenuItemMessage(Screen().menu(), id, SM_BY_ID, SMM_IS_CHECKED, 0, 0) != 0; }
void Grey(int32_t id, bool grey) {
  SendSMenuItemMessage(Screen().menu(), id, SM_BY_ID, SMM_DISABLE, grey ? 1 : 0, 0);
}
int SliderValue(int32_t id) {
  // With the screen closed or the item not found, the slider reads as 0, which converts to the
  // silent volume.
  const SMenuItem* item = Screen().IsOpen() ? FindSMenuItemID(Screen().menu(), id) : nullptr;
  return item != nullptr ? item->value : kSilentSlider;
}
void SetSliderValue(int32_t id, int value) {
  SMScrollBarInfo info{SB_INFO_POS, value, 0, 0, 0};
  SendSMenuItemMessage(Screen().menu(), id, SM_BY_ID, SMM_SB_SET_INFO, 0, reinterpret_cast<intptr_t>(&info));
}

// Any detail other than 1 or 2 ticks the high button, so a stored value outside the known set
// still shows a choice.
int DetailItem(int detail) { return detail == 1 ? GO_DETAIL_LOW : detail == 2 ? GO_DETAIL_MEDIUM : GO_DETAIL_HIGH; }
int BordersItem(int borders) { return borders == 0 ? 7 : borders == 1 ? 8 : 9; }
int FilterItem(int filter) { return filter == 0 ? GO_FILTER_NEVER : filter == 1 ? GO_FILTER_SOMETIMES : GO_FILTER_ALWAYS; }

void SetStartingValues() {
  Choices& c = choices;
  c.detail = graphicDetail;
  c.borders = _3DBorderStyle;
  c.view = worldMapMode;
  c.filter = fEventLogFilter;
  c.balloon = c.oldBalloon = GetTTipState() != 0 ? 1 : 0;
  // While sound is off the device volume may be the silent one, which would put the slider at 0.
  // The remembered position is shown instead; music works the same way.
  c.sfxVolume = soundOn != 0 ? OptionsVolumeToSlider(SoundFx_GetSFXVolume()) : prevSfxVolume;
  c.musicVolume = musicOn != 0 ? OptionsVolumeToSlider(SoundFx_GetMusicVolume()) : prevMusicVolume;
  c.sfx = soundOn != 0 ? 1 : 0;
  c.music = musicOn != 0 ? 1 : 0;
  c.video = videoOn != 0 ? 1 : 0;
  c.subtitles = subTitlesOn != 0 ? 1 : 0;

  Check(DetailItem(c.detail), 1);
  Check(BordersItem(c.borders), 1);
  Check(c.view != 0 ? GO_MAP_RELIEF : GO_MAP_FLAT, 1);
  Check(FilterItem(c.filter), 1);
  Check(c.balloon != 0 ? GO_BALLOON_ON : GO_BALLOON_OFF, 1);

  SetSliderValue(GO_SOUND_VOLUME, c.sfxVolume);
  Grey(GO_SOUND_VOLUME, c.sfx == 0);
  SetSliderValue(GO_MUSIC_VOLUME, c.musicVolume);
  Grey(GO_MUSIC_VOLUME, c.music == 0);
  Check(GO_SOUND, c.sfx);
  Check(GO_MUSIC, c.music);
  Check(GO_VIDEO, c.video);
  Check(GO_SUBTITLES, c.subtitles);
}

void RealizeChoices() {
  const Choices& c = choices;
  // Volumes and tooltips are missing from this routine because they were already applied while the
  // screen was up.
  graphicDetail = static_cast<int8_t>(c.detail);
  _3DBorderStyle = c.borders;
  worldMapMode = static_cast<int8_t>(c.view);
  fEventLogFilter = c.filter;
  soundOn = static_cast<int8_t>(c.sfx);
  musicOn = static_cast<int8_t>(c.music);
  videoOn = static_cast<int8_t>(c.video);
  subTitlesOn = static_cast<int8_t>(c.subtitles);
}

void UnrealizeChoices() {
  const Choices& c = choices;
  SetTTipState(c.oldBalloon);
  // The sound and music switches still hold their values from before the screen opened, since only
  // OK writes them. A volume is therefore put back only if its sound was on at that time.
  if (soundOn != 0) SoundFx_SetSFXVolume(OptionsSliderToVolume(c.sfxVolume));
  if (musicOn != 0) SoundFx_SetMusicVolume(OptionsSliderToVolume(c.musicVolume));
}

}  // namespace

// Slider positions 0 to 100 map to -10000 to 0 in steps of 100: position 50 gives (100 - 50) *
// -100 = -5000.
int32_t OptionsSliderToVolume(int slider) { return (100 - slider) * -100; }

// Reverses OptionsSliderToVolume exactly for multiples of 100. The division truncates toward zero,
// so a volume in between goes to the louder step: -4950 / 100 is -49, giving 51.
int OptionsVolumeToSlider(int32_t volume) { return volume / 100 + 100; }

SMenu* GameOptionsMenu() { return Screen().menu(); }

int InitGameOptions() {
  if (!Screen().Open(DLG_GAME_OPTIONS, kOptionsTemplate, &kGameOptionsRect)) return 0;
  SetStartingValues();
  return 1;
}

void DrawGameOptions() {
  if (Screen().IsOpen()) Screen().Draw();
}

void InvalidateGameOptions() {
  if (Screen().IsOpen()) InvalidateInterfaceRect(&kGameOptionsRect);
}

void DisableGameOptions(bool flag) { Screen().Disable(flag); }

void CloseGameOptions() { Screen().Close(); }

int CheckGameOptions() {
  InterfaceScreen& screen = Screen();
  const int item = screen.Poll(DrawGameOptions);
  // The open check comes after the poll because the screen may have closed during it, and the
  // cases below send messages to its menu.
  if (item < GO_DETAIL_LOW || item > GO_FILTER_NEVER || !screen.IsOpen()) return 0;
  Choices& c = choices;
  switch (item) {
    case GO_DETAIL_LOW: c.detail = 1; break;
    case GO_DETAIL_MEDIUM: c.detail = 2; break;
    case GO_DETAIL_HIGH: c.detail = 4; break;
    case 7:
    case 8:
    case 9: c.borders = item - GO_BORDERS_FIRST; break;
    case GO_MAP_FLAT: c.view = 0; break;
    case GO_MAP_RELIEF: c.view = 1; break;
    case GO_FILTER_ALWAYS: c.filter = FILTER_ALWAYS; break;
    case GO_FILTER_SOMETIMES: c.filter = FILTER_SOMETIMES; break;
    case GO_FILTER_NEVER: c.filter = FILTER_NEVER; break;
    case GO_SOUND:
      c.sfx = IsChecked(GO_SOUND) ? 1 : 0;
      if (c.sfx == 0) {
        // The position is saved before muting, and the slider itself is left where it stands.
        // Ticking the box again can then read the old volume straight from the slider.
        prevSfxVolume = SliderValue(GO_SOUND_VOLUME);
        SoundFx_SetSFXVolume(kSilentVolume);
      } else {
        SoundFx_SetSFXVolume(OptionsSliderToVolume(SliderValue(GO_SOUND_VOLUME)));
      }
      Grey(GO_SOUND_VOLUME, c.sfx == 0);
      InvalidateGameOptions();
      break;
    case GO_MUSIC:
      c.music = IsChecked(GO_MUSIC) ? 1 : 0;
      if (c.music == 0) {
        prevMusicVolume = SliderValue(GO_MUSIC_VOLUME);
        SoundFx_SetMusicVolume(kSilentVolume);
      } else {
        SoundFx_SetMusicVolume(OptionsSliderToVolume(SliderValue(GO_MUSIC_VOLUME)));
      }
      Grey(GO_MUSIC_VOLUME, c.music == 0);
      InvalidateGameOptions();
      break;
    case GO_VIDEO: c.video = IsChecked(GO_VIDEO) ? 1 : 0; break;
    case GO_SUBTITLES: c.subtitles = IsChecked(GO_SUBTITLES) ? 1 : 0; break;
    case GO_SOUND_VOLUME: SoundFx_SetSFXVolume(OptionsSliderToVolume(SliderValue(GO_SOUND_VOLUME))); break;
    case GO_MUSIC_VOLUME: SoundFx_SetMusicVolume(OptionsSliderToVolume(SliderValue(GO_MUSIC_VOLUME))); break;
    case GO_BALLOON_ON:
    case GO_BALLOON_OFF:
      c.balloon = item == GO_BALLOON_ON ? 1 : 0;
      SetTTipState(c.balloon);
      break;
    case GO_OK:
      // The choices are committed before closing; the caller learns only which button ended the
      // screen.
      RealizeChoices();
      CloseGameOptions();
      return GO_OK;
    case GO_CANCEL:
      // Clears up only what was applied live. The other choices are simply dropped, and the next
      // opening overwrites them from the globals.
      UnrealizeChoices();
      CloseGameOptions();
      return GO_CANCEL;
    default: break;
  }
  return 0;
}

int RunGameOptionsDialog() {
  return RunInterfaceScreen(InitGameOptions, DrawGameOptions, CheckGameOptions, CloseGameOptions, GO_CANCEL);
}

KESTRANE_STATE_RESET(kResetDevices - 1, [] {
  Screen().Close();
  // The choices and remembered positions live outside the screen object, so closing it does not
  // reset them.
  choices = Choices{};
  prevSfxVolume = 50;
  prevMusicVolume = 50;
});
