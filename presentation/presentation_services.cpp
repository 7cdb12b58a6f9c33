#include "presentation/presentation_services.h"

#include "engine/game/headless_hooks.h"
#include "presentation/combat_view_hooks.h"
#include "presentation/sound_call_hooks.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"
#include "platform/windows.h"

// The operations below are placeholders until the presentation is built: nothing is shown or
// heard. The combat replay's sprite effects go to their hooks when a test or tool installed them.

int32_t isCombatReplay = 0;
int32_t fullScreenVideoMode = 0;
int32_t updateAnims = 0;
int32_t allowPatternFill = 0;
int32_t dontProcessMessages = 0;
int32_t loopVideos = 0;

CombatViewHooks combatViewHooks;
SoundCallHooks soundCallHooks;

namespace {

// Calls a sprite-effect hook when one is installed.
template <typename Hook, typename... Args>
void Forward(const Hook& hook, Args... args) {
  if (hook) hook(args...);
}

}  // namespace


void SetWarriorMotion(WARRIOR* w, int speed) {
  Forward(combatViewHooks.setWarriorMotion, w, speed);
}

void CreateShot(WARRIOR* w) {
  Forward(combatViewHooks.createShot, w);
}

void CreateHit(WARRIOR* target, WARRIOR* shooter, int critter) {
  Forward(combatViewHooks.createHit, target, shooter, critter);
}

void CreateBldgHit(BLDG* b, int shooterType) {
  Forward(combatViewHooks.createBldgHit, b, shooterType);
}

void CreateMindBlastShot(WARRIOR* w) {
  Forward(combatViewHooks.createMindBlastShot, w);
}

void CreateMindBlastHit(WARRIOR* target, WARRIOR* shooter) {
  Forward(combatViewHooks.createMindBlastHit, target, shooter);
}

void CreateMindControlShot(WARRIOR* w) {
  Forward(combatViewHooks.createMindControlShot, w);
}

void CreateMindControlHit(WARRIOR* target, WARRIOR* shooter) {
  Forward(combatViewHooks.createMindControlHit, target, shooter);
}

void CreateJuggernautHit(WARRIOR* w) {
  Forward(combatViewHooks.createJuggernautHit, w);
}

void CreateJuggernautYell(WARRIOR* w) {
  Forward(combatViewHooks.createJuggernautYell, w);
}

void StopJuggernautYell(WARRIOR* w) {
  Forward(combatViewHooks.stopJuggernautYell, w);
}

void CreateMineBlast(WARRIOR* w) {
  Forward(combatViewHooks.createMineBlast, w);
}

void CreateBoom(int x, int y, int size) {
  Forward(combatViewHooks.createBoom, x, y, size);
}

void DestroyAnim(WARRIOR* w, int isMindBlast) {
  Forward(combatViewHooks.destroyAnim, w, isMindBlast);
}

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
  combatViewHooks = CombatViewHooks{};
  soundCallHooks = SoundCallHooks{};
  isCombatReplay = 0;
  fullScreenVideoMode = 0;
  updateAnims = 0;
  allowPatternFill = 0;
  dontProcessMessages = 0;
  loopVideos = 0;
});
