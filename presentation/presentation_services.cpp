#include "presentation/presentation_services.h"

#include "engine/game/headless_hooks.h"
#include "presentation/sound_call_hooks.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "platform/windows.h"

// The operations below are placeholders until the presentation is built: nothing is shown or
// heard. (The combat replay's sprite effects are presentation/combat_view.cpp's.)

int32_t fullScreenVideoMode = 0;
int32_t updateAnims = 0;
int32_t allowPatternFill = 0;
int32_t dontProcessMessages = 0;
int32_t loopVideos = 0;

SoundCallHooks soundCallHooks;

namespace {

// Calls a sprite-effect hook when one is installed.
template <typename Hook, typename... Args>
void Forward(const Hook& hook, Args... args) {
  if (hook) hook(args...);
}

}  // namespace

int SoundFx_Init(int isSoundOn) { return isSoundOn ? -1 : 0; }

void SoundFx_Shutdown() {}

GLSndBuffer* SoundFx_StartSound(uint32_t sfxID, int loop, int randomPitch, int isStreamed,
                                uint32_t pan, int fadeIn, int loadOnly) {
  return nullptr;
}

// Nothing is heard yet: each call is only told to its observer.
int SoundFx_Play(uint32_t sfxID, int loop, int randomPitch, int isStreamed, uint32_t pan,
                 int fadeIn) {
  Forward(soundCallHooks.play, sfxID, loop, randomPitch, isStreamed, pan, fadeIn);
  return -1;
}

void SoundFx_StartMusic(uint32_t musicMode, uint32_t sfxID) {
  Forward(soundCallHooks.startMusic, musicMode, sfxID);
}

void SoundFx_StartLoopCombat(uint32_t soundID, void* userData, uint32_t pan) {
  Forward(soundCallHooks.startLoopCombat, soundID, userData, pan);
}

void SoundFx_StopLoopCombat(void* userData) { Forward(soundCallHooks.stopLoopCombat, userData); }

void SoundFx_StopAllLoopCombat() { Forward(soundCallHooks.stopAllLoopCombat); }

void EndNarrator() { Forward(soundCallHooks.endNarrator); }

void SoundFx_SetSFXVolume(int32_t volume) {}

void SoundFx_SetMusicVolume(int32_t volume) {}

void ServiceVideo() {}

void EndVideo() {}

// No video plays here: the request is told to the stand-in hook, which answers whether it played.
int PlayFullScreenVideo(uint32_t id, int border, const char* subTitle) {
  return gameHooks.fullScreenVideo ? gameHooks.fullScreenVideo(id) : 0;
}

// Still pictures are not shown yet; each one asked for is told to the stand-in hook.
void PlayStillPic(uint32_t id, int timeLimit, const char* text) {
  if (gameHooks.stillPicture) gameHooks.stillPicture(id, timeLimit, text);
}

int PlayFinalVideo(int eventCode) { return 0; }

void LoadSmackerDLL() {}

void FreeSmackerDLL() {}


int PrepareHeadFilm(const char* id) { return 0; }

KESTRANE_STATE_RESET(kResetHooks, [] {
  soundCallHooks = SoundCallHooks{};
  fullScreenVideoMode = 0;
  updateAnims = 0;
  allowPatternFill = 0;
  dontProcessMessages = 0;
  loopVideos = 0;
});
