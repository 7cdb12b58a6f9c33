/*
 * Plays effects, streamed music and looping combat sounds through GLSnd buffers. Effects, music
 * and combat loops all start in SoundFx_StartSound, which loads a buffer, sets its pan, volume and
 * pitch, plays it and marks it to be freed once stopped. sgSoundPrefs holds the on flag, volumes
 * and current music; sgLoopCombats ties a running loop to its caller's userData. SoundFx_Init must
 * succeed with sound on before anything is heard, since starts return early while the flag is 0.
 * Suspending copies the settings and closes the library; resuming reopens it and continues the
 * music where it stood.
 */
#include "presentation/sound_effects.h"

#include "engine/game/random.h"
#include "engine/state/globals.h"
#include "engine/state/player_record.h"
#include "gamelib/res/resource_library.h"
#include "gamelib/sound/sound_driver.h"
#include "gamelib/sound/sound_manager.h"
#include "platform/state_reset.h"
#include "presentation/sound_call_hooks.h"

namespace {

// Takes exactly four letters plus the terminating zero, so a literal of another length does not
// compile.
constexpr uint32_t Code(const char (&c)[5]) { return KVLibCode(c[0], c[1], c[2], c[3]); }

// Both volumes are 0 here, so volumes set before SoundFx_Init are lost and must be set again after
// it.
constexpr SoundPrefs kSoundOff{0, 0, 0, 0, kNoMusic, nullptr, kNoMusic, 0};
constexpr int kRaces = 7;
constexpr int kPitchSteps = 31;  // offsets of -15 to +15 percent
constexpr int kPitchMiddle = 15;

// The primary buffer's format: 16-bit stereo at 22050 samples a second.
constexpr plat::WAVEFORMATEX kPrimaryFormat{plat::WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};

template <typename Hook, typename... Args>
void Report(const Hook& hook, Args... args) {
  // Calling an empty std::function throws, hence the test.
  if (hook) hook(args...);
}

// Between SoundFx_Suspend and SoundFx_Resume: a second suspension must not overwrite the kept
// settings with the suspended (silent) ones.
bool suspended = false;

bool SoundOn() { return sgSoundPrefs.isSoundOn != 0; }

// Clearing userData is what makes the slot free again; clearing soundPtr keeps a second call from
// freeing the buffer twice.
void FreeLoopCombat(LoopCombats& slot) {
  if (slot.soundPtr != nullptr) GLSndDeallocBuffer(slot.soundPtr);
  slot = LoopCombats{nullptr, nullptr};
}

void FreeLoopCombats() {
  for (LoopCombats& slot : sgLoopCombats) FreeLoopCombat(slot);
}

// Stops everything that sounds; the buffers marked to be freed go at the next start.
void StopAllSounds() {
  GLSndStopAll();
  FreeLoopCombats();
}

int OpenLibrary() { return InitGLSnd(1, &kPrimaryFormat) ? 0 : -1; }

}  // namespace

SoundPrefs sgSoundPrefs = kSoundOff;
SoundPrefs sgSuspendedPrefs = kSoundOff;
LoopCombats sgLoopCombats[kLoopCombatSlots] = {};

// Indexed by 3 * race + step for entries 0 to 20; the battle pieces follow at 21 to 23. Reordering
// rows changes which race hears what.
const uint32_t sgRandomMusicTable[kRandomMusicCount] = {
    Code("S000"), Code("S001"), Code("S002"),  // race 0
    Code("S006"), Code("S007"), Code("S008"),  // race 1
    Code("S009"), Code("S010"), Code("S011"),  // race 2
    Code("S012"), Code("S013"), Code("S014"),  // race 3
    Code("S016"), Code("S017"), Code("S018"),  // race 4
    Code("S019"), Code("S020"), Code("S021"),  // race 5
    Code("S022"), Code("S023"), Code("S024"),  // race 6
    Code("S003"), Code("S004"), Code("S005"),  // battle
};
const uint32_t kTitleMusicID = Code("S015");

int32_t DelayLoopCallback(GLSndBuffer*) { return 0; }

// Starting with sound off counts as success and returns 0; only a library that fails to open gives
// -1, and then the on flag stays 0.
int SoundFx_Init(int isSoundOn) {
  sgSoundPrefs = kSoundOff;
  if (!isSoundOn) return 0;
  if (OpenLibrary() != 0) return -1;
  sgSoundPrefs.isSoundOn = 1;
  return 0;
}

void SoundFx_Shutdown() {
  if (!SoundOn()) return;
  FreeLoopCombats();
  GLSndDeallocAll();
  ShutdownGLSnd();
  sgSoundPrefs.isSoundOn = 0;
  sgSoundPrefs.musicBuffer = nullptr;
  sgSoundPrefs.musicSfxID = kNoMusic;
}

// The order matters: the music's id and position are saved into sgSoundPrefs first, then copied,
// and only then does the shutdown clear the on flag, so the copy still says sound was on.
void SoundFx_Suspend() {
  if (suspended) return;
  suspended = true;
  SoundFx_MusicSuspend();
  sgSuspendedPrefs = sgSoundPrefs;
  SoundFx_Shutdown();
  FreeLoopCombats();
}

int SoundFx_Resume() {
  if (!suspended) return 0;
  suspended = false;
  if (sgSuspendedPrefs.isSoundOn && OpenLibrary() != 0) return -1;
  sgSoundPrefs = sgSuspendedPrefs;
  // The buffer from before the suspension went with the closed library; SoundFx_MusicResume loads
  // a new one.
  sgSoundPrefs.musicBuffer = nullptr;
  SoundFx_MusicResume();
  return 0;
}

// Returns null when sound is off, the load fails or play fails. With loadOnly the buffer comes
// back unplayed and unmarked, so the caller must play it and set the flag itself. Otherwise the
// pointer may go stale once the sound has stopped, because a later start frees it.
GLSndBuffer* SoundFx_StartSound(uint32_t sfxID, int loop, int randomPitch, int isStreamed,
                                uint32_t pan, int /*fadeIn*/, int loadOnly) {
  if (!SoundOn()) return nullptr;
  GLSndDeallocFreeStopped();
  GLSndBuffer* buffer = isStreamed ? GLSndGetKvLibWAVEStreamed(nullptr, sfxID)
                                   : GLSndGetKvLibWAVE(nullptr, sfxID);
  if (buffer == nullptr) return nullptr;
  GLSnd_DSSetPan(buffer, static_cast<int32_t>(pan));
  GLSnd_DSSetVolume(buffer, isStreamed ? sgSoundPrefs.musicVol : sgSoundPrefs.soundFxVol);
  if (randomPitch) {
    uint32_t frequency = 0;
    if (GLSnd_DSGetFrequency(buffer, &frequency)) {
      const int r = LocalRand() % kPitchSteps;
      const int64_t f = static_cast<int64_t>(frequency);
      // Signed 64-bit arithmetic lets the offset go negative. At 22050, r = 0 gives 22050 + 3307 =
      // 25357 and r = 30 gives 18743.
      GLSnd_DSSetFrequency(buffer, static_cast<uint32_t>(f + f * (kPitchMiddle - r) / 100));
    }
  }
  if (loop == 2) GLSnd_DSSetStoppedCallback(buffer, DelayLoopCallback);
  if (loadOnly) return buffer;
  // A streamed sound repeats even when loop is 0.
  if (!GLSnd_DSPlay(buffer, (isStreamed || loop) ? 1 : 0)) {
    GLSndDeallocBuffer(buffer);
    return nullptr;
  }
  buffer->info |= GLSND_INFO_FREE_WHEN_STOPPED;
  return buffer;
}

int SoundFx_Play(uint32_t sfxID, int loop, int randomPitch, int isStreamed, uint32_t pan,
                 int fadeIn) {
  Report(soundCallHooks.play, sfxID, loop, randomPitch, isStreamed, pan, fadeIn);
  if (!SoundOn()) return -1;
  return SoundFx_StartSound(sfxID, loop, randomPitch, isStreamed, pan, fadeIn, 0) != nullptr ? 0
                                                                                             : -1;
}

int SoundFx_StopAll() {
  if (!SoundOn()) return -1;
  StopAllSounds();
  return 0;
}

// Cuts everything at once, effects and combat loops included, with no gradual fade.
int SoundFX_FadeOutAllMusic() { return SoundFx_StopAll(); }

uint32_t SoundFx_DetermineRandomMusicKVID() {
  if (sgSoundPrefs.musicMode == kMusicBattle) {
    return sgRandomMusicTable[kBattleMusicEntry + LocalRand() % 3];
  }
  const int r = LocalRand() % 10;
  // A local seat without one of the seven races (the scenario editor's) has no music of its
  // own: it hears the title music.
  const int race = localHumanPlayer >= 0 && localHumanPlayer < NUM_SEATS
                       ? player[localHumanPlayer].race
                       : -1;
  if (race < 0 || race >= kRaces) return kTitleMusicID;
  // Out of ten draws, 0 to 5 pick the race's first piece, 6 to 8 the second and 9 the third. Race
  // 2 with r = 7 gives entry 7, S010.
  const int step = r == 9 ? 2 : (r >= 6 ? 1 : 0);
  return sgRandomMusicTable[3 * race + step];
}

void SoundFx_StartMusic(uint32_t musicMode, uint32_t sfxID) {
  Report(soundCallHooks.startMusic, musicMode, sfxID);
  if (!SoundOn()) return;
  StopAllSounds();
  // Must be set before the switch, because SoundFx_DetermineRandomMusicKVID reads it to choose
  // between battle and race music.
  sgSoundPrefs.musicMode = static_cast<int32_t>(musicMode);
  uint32_t id = kNoMusic;
  switch (musicMode) {
    case kMusicTitle:
      id = kTitleMusicID;
      break;
    case kMusicGame:
    case kMusicBattle:
      id = SoundFx_DetermineRandomMusicKVID();
      break;
    case kMusicGiven:
      id = sfxID;
      break;
    // An unknown mode leaves kNoMusic: the old sounds stop and nothing new starts.
    default:
      break;
  }
  sgSoundPrefs.musicSfxID = id;
  sgSoundPrefs.musicBuffer = id == kNoMusic ? nullptr : SoundFx_StartSound(id, 1, 0, 1, 0, 0, 0);
}

void SoundFx_MusicSuspend() {
  if (!SoundOn() || sgSoundPrefs.musicBuffer == nullptr) return;
  StopAllSounds();
  uint32_t position = 0;
  // The buffer still exists after StopAllSounds, as marked buffers are freed only at the next
  // start, so it can still be queried.
  GLSnd_DSGetPosition(sgSoundPrefs.musicBuffer, &position);
  sgSoundPrefs.musicLastSfxID = sgSoundPrefs.musicSfxID;
  sgSoundPrefs.musicLastLocation = position;
  GLSnd_DSStop(sgSoundPrefs.musicBuffer);
  sgSoundPrefs.musicBuffer = nullptr;
  sgSoundPrefs.musicSfxID = kNoMusic;
}

void SoundFx_MusicResume() {
  if (!SoundOn()) return;
  StopAllSounds();
  if (sgSoundPrefs.musicLastSfxID == kNoMusic) return;
  const uint32_t id = sgSoundPrefs.musicLastSfxID;
  // Loaded without playing so that the position can be set before the first sample is heard.
  GLSndBuffer* buffer = SoundFx_StartSound(id, 1, 0, 1, 0, 0, 1);
  if (buffer == nullptr) {
    sgSoundPrefs.musicBuffer = nullptr;
    sgSoundPrefs.musicSfxID = kNoMusic;
    return;
  }
  GLSnd_DSSetPosition(buffer, static_cast<int32_t>(sgSoundPrefs.musicLastLocation));
  // Forgotten once used, so a second resume does not restart the piece.
  sgSoundPrefs.musicLastSfxID = kNoMusic;
  if (!GLSnd_DSPlay(buffer, 1)) {
    GLSndDeallocBuffer(buffer);
    sgSoundPrefs.musicBuffer = nullptr;
    sgSoundPrefs.musicSfxID = kNoMusic;
    return;
  }
  buffer->info |= GLSND_INFO_FREE_WHEN_STOPPED;
  sgSoundPrefs.musicBuffer = buffer;
  sgSoundPrefs.musicSfxID = id;
}

void SoundFx_StartLoopCombat(uint32_t soundID, void* userData, uint32_t pan) {
  Report(soundCallHooks.startLoopCombat, soundID, userData, pan);
  // A null userData marks a free slot, so it cannot serve as a key.
  if (!SoundOn() || userData == nullptr) return;
  for (LoopCombats& slot : sgLoopCombats) {
    if (slot.userData == userData) {
      // One loop per userData: a repeated call only moves the pan and ignores soundID.
      GLSnd_DSSetPan(slot.soundPtr, static_cast<int32_t>(pan));
      return;
    }
  }
  // When every slot is taken the loop ends without starting anything.
  for (LoopCombats& slot : sgLoopCombats) {
    if (slot.userData != nullptr) continue;
    GLSndBuffer* buffer = SoundFx_StartSound(soundID, 1, 1, 0, pan, 0, 0);
    if (buffer == nullptr) return;
    slot = LoopCombats{userData, buffer};
    return;
  }
}

void SoundFx_StopLoopCombat(void* userData) {
  Report(soundCallHooks.stopLoopCombat, userData);
  if (userData == nullptr) return;
  for (LoopCombats& slot : sgLoopCombats) {
    if (slot.userData == userData) FreeLoopCombat(slot);
  }
}

void SoundFx_StopAllLoopCombat() {
  Report(soundCallHooks.stopAllLoopCombat);
  FreeLoopCombats();
}

int32_t SoundFx_GetMusicVolume() { return sgSoundPrefs.musicVol; }

void SoundFx_SetMusicVolume(int32_t volume) {
  sgSoundPrefs.musicVol = volume;
  // Written to the kept copy too, so a volume changed during a suspension survives SoundFx_Resume.
  sgSuspendedPrefs.musicVol = volume;
  if (SoundOn() && sgSoundPrefs.musicBuffer != nullptr) {
    GLSnd_DSSetVolume(sgSoundPrefs.musicBuffer, volume);
  }
}

int32_t SoundFx_GetSFXVolume() { return sgSoundPrefs.soundFxVol; }

// Applies to effects started from now on; those already playing keep their volume.
void SoundFx_SetSFXVolume(int32_t volume) {
  sgSoundPrefs.soundFxVol = volume;
  sgSuspendedPrefs.soundFxVol = volume;
}

KESTRANE_STATE_RESET(kResetState, [] {
  sgSoundPrefs = kSoundOff;
  sgSuspendedPrefs = kSoundOff;
  for (LoopCombats& slot : sgLoopCombats) slot = LoopCombats{nullptr, nullptr};
  // Left true, it would make the next SoundFx_Suspend return at once.
  suspended = false;
});
