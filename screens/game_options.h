// The in-game options screen (screen 22), opened from the game functions menu: graphic detail,
// the relief map's borders, the world map's kind, when the event log opens by itself, balloon
// help, sound effects and music with their volumes, video and subtitles. Volumes and balloon help
// act at once so that the player hears and sees the change; the other choices are taken on OK.
// Cancel gives back the volumes of the sounds that were on and balloon help. It changes only
// presentation settings and sends no command. RunGameOptionsDialog and the dispatch routines are
// declared in screens/screens_services.h.
#pragma once

#include <cstdint>

#include "gamelib/gfx/rectangles.h"
#include "screens/screens_services.h"

struct SMenu;

inline constexpr RECT kGameOptionsRect = {95, 26, 545, 293};

enum GameOptionsItem : int32_t {
  GO_DETAIL_LOW = 4,  // 4-6: graphic detail 1, 2, 4
  GO_DETAIL_MEDIUM = 5,
  GO_DETAIL_HIGH = 6,
  GO_BORDERS_FIRST = 7,  // 7-9: border styles 0-2
  GO_BORDERS_LAST = 9,
  GO_MAP_FLAT = 11,
  GO_MAP_RELIEF = 12,
  GO_SOUND = 14,
  GO_MUSIC = 15,
  GO_VIDEO = 16,
  GO_SUBTITLES = 17,
  GO_SOUND_VOLUME = 19,
  GO_MUSIC_VOLUME = 20,
  GO_BALLOON_ON = 22,
  GO_BALLOON_OFF = 23,
  GO_OK = 24,
  GO_CANCEL = 25,
  GO_FILTER_ALWAYS = 27,  // 27-29: event-log filter 2, 1, 0
  GO_FILTER_SOMETIMES = 28,
  GO_FILTER_NEVER = 29,
};

// Slider positions (0 silent .. 100 full) and the sound layer's volumes (hundredths of a
// decibel, -10000 silent .. 0 full).
int32_t OptionsSliderToVolume(int slider);
int OptionsVolumeToSlider(int32_t volume);

// The slider positions kept while sound effects or music are off (50 at start).
extern int prevSfxVolume;
extern int prevMusicVolume;

// 1 when open, 0 when "D024" cannot be loaded (nothing changes then).
int InitGameOptions();
// One poll: 0 while open, else 24 (OK) or 25 (Cancel), the screen closed.
int CheckGameOptions();
void CloseGameOptions();
// The open menu, null when closed.
SMenu* GameOptionsMenu();
