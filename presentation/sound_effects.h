// Sound effects and music: the game's policy over the library's sound buffers. Effects play at
// the effect volume, one looping streamed music track at the music volume, and up to two looping
// battle cries keyed by their caller. The music is chosen by mode and race. All game sound can be
// suspended (the talking heads do it around a voiced film) and brought back with the music at
// the place it had reached.
//
// Each call that the screens and the combat replay make reports to soundCallHooks first.
#pragma once

#include <cstdint>

struct GLSndBuffer;

// The settings: the current record and the one kept while the sound is suspended.
struct SoundPrefs {
  int32_t isSoundOn;            // the sound library is open
  int32_t soundFxVol;           // hundredths of a decibel: 0 full, -10000 silent
  int32_t musicVol;
  int32_t musicMode;            // mode of the last SoundFx_StartMusic
  uint32_t musicSfxID;          // the playing music, kNoMusic for none
  GLSndBuffer* musicBuffer;     // its buffer
  uint32_t musicLastSfxID;      // music to bring back after a suspension, kNoMusic for none
  uint32_t musicLastLocation;   // where to bring it back
};
extern SoundPrefs sgSoundPrefs;
extern SoundPrefs sgSuspendedPrefs;

struct LoopCombats {
  void* userData;         // the caller's key; null: the slot is free
  GLSndBuffer* soundPtr;
};
inline constexpr int kLoopCombatSlots = 2;
extern LoopCombats sgLoopCombats[kLoopCombatSlots];

inline constexpr uint32_t kNoMusic = 0xFFFFFFFFu;
// Race r (0 to 6) owns entries 3r to 3r + 2; entries 21 to 23 are the battle music.
inline constexpr int kRandomMusicCount = 24;
inline constexpr int kBattleMusicEntry = 21;
extern const uint32_t sgRandomMusicTable[kRandomMusicCount];
extern const uint32_t kTitleMusicID;  // "S015"

// Music modes.
enum : uint32_t {
  kMusicTitle = 1,
  kMusicGame = 2,    // the local player's race
  kMusicBattle = 3,
  kMusicGiven = 4,   // the id given
};

// Opens the sound library when isSoundOn; 0, or -1 when it cannot be opened (sound stays off).
int SoundFx_Init(int isSoundOn);
void SoundFx_Shutdown();
// Suspends the music, keeps the settings, closes the library and frees the battle cries; a
// second suspension before the resumption does nothing.
void SoundFx_Suspend();
// Reopens the library as it was and brings the music back; -1 when it cannot be reopened.
int SoundFx_Resume();
// Plays a sound effect (pan -10000 left to 10000 right, as an unsigned value); 0, or -1 when
// sound is off or the sound cannot start. fadeIn has no effect.
int SoundFx_Play(uint32_t sfxID, int loop, int randomPitch, int isStreamed, uint32_t pan,
                 int fadeIn);
// Starts a sound (streamed sounds at the music volume, others at the effect volume; with
// randomPitch up to 15 percent off pitch either way; loop 2 installs DelayLoopCallback); with
// loadOnly it is made ready and not played. The buffer, or null.
GLSndBuffer* SoundFx_StartSound(uint32_t sfxID, int loop, int randomPitch, int isStreamed,
                                uint32_t pan, int fadeIn, int loadOnly);
// Stops every sound and frees the battle cries; -1 when sound is off, else 0.
int SoundFx_StopAll();
int SoundFX_FadeOutAllMusic();
// Starts looping music: mode 1 the title music, mode 2 the music of the local player's race,
// mode 3 a battle replay's music, mode 4 the given id.
void SoundFx_StartMusic(uint32_t musicMode, uint32_t sfxID);
// The music of the current mode (2 or 3) drawn from sgRandomMusicTable with the local generator.
uint32_t SoundFx_DetermineRandomMusicKVID();
// Remembers the playing music and its place and stops it; the resumption plays it on from there.
void SoundFx_MusicSuspend();
void SoundFx_MusicResume();
// Two looping battle cries keyed by the caller's pointer: a key that holds a slot only changes
// its pan; a third cry is ignored.
void SoundFx_StartLoopCombat(uint32_t soundID, void* userData, uint32_t pan);
void SoundFx_StopLoopCombat(void* userData);
void SoundFx_StopAllLoopCombat();
// Volumes in hundredths of a decibel; -10000 silences. Both records take them; the music's
// applies to the playing music at once, the effects' to sounds started later.
int32_t SoundFx_GetMusicVolume();
void SoundFx_SetMusicVolume(int32_t volume);
int32_t SoundFx_GetSFXVolume();
void SoundFx_SetSFXVolume(int32_t volume);
// A stopped-sound callback that does nothing: 0.
int32_t DelayLoopCallback(GLSndBuffer* pSnd);
