// Observers of the game's sound calls: each sound, music, battle-cry and narrator call reports
// here first (when a test or tool installed the hook), then does its work. Tests of the combat
// replay and of the screens record what would be heard through them.
#pragma once
#include <cstdint>
#include <functional>

struct SoundCallHooks {
  std::function<void(uint32_t sfxID, int loop, int randomPitch, int isStreamed, uint32_t pan,
                     int fadeIn)>
      play;
  std::function<void(uint32_t musicMode, uint32_t sfxID)> startMusic;
  std::function<void(uint32_t soundID, void* userData, uint32_t pan)> startLoopCombat;
  std::function<void(void* userData)> stopLoopCombat;
  std::function<void()> stopAllLoopCombat;
  std::function<void()> endNarrator;
};

extern SoundCallHooks soundCallHooks;
