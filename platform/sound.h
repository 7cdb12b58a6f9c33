// A software sound mixer with the behaviour of the Windows sound-buffer interface: a primary
// buffer whose format sets the output rate, static or streamed secondary buffers, duplicates
// that share their master's samples but keep their own cursor and settings, play and write
// cursors, two-part locks, volume and pan in hundredths of a decibel, and frequency (played
// resampled). Buffers hold PCM of 8 or 16 bits, 1 or 2 channels, 100 to 100,000 Hz; any other
// format is refused.
//
// The mix runs under the mixer's own short lock and calls nothing outside it. The output
// device pulls it: SDL2's audio callback, or on the null backend a consumer that takes samples
// as the clock moves (on the virtual clock: exactly as far as the clock has moved) and can
// capture them for tests.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace plat {

struct WAVEFORMATEX {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;  // extra format bytes that follow (none for PCM)
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct DSBUFFERDESC {
  uint32_t dwSize;
  uint32_t dwFlags;
  uint32_t dwBufferBytes;
  uint32_t dwReserved;
  const WAVEFORMATEX* lpwfxFormat;
};

// Buffer capabilities.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_STATIC = 0x2;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;
constexpr uint32_t DSSCL_EXCLUSIVE = 3;
constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 100000;
constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = MakeHresult(0x8878000A);
constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeHresult(0x8878001E);
constexpr HRESULT DSERR_INVALIDPARAM = MakeHresult(0x80070057);
constexpr HRESULT DSERR_INVALIDCALL = MakeHresult(0x88780032);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeHresult(0x88780046);
constexpr HRESULT DSERR_BADFORMAT = MakeHresult(0x88780064);
constexpr HRESULT DSERR_NODRIVER = MakeHresult(0x88780078);
constexpr HRESULT DSERR_ALREADYINITIALIZED = MakeHresult(0x88780082);
constexpr HRESULT DSERR_BUFFERLOST = MakeHresult(0x88780096);
constexpr HRESULT DSERR_UNINITIALIZED = MakeHresult(0x887800AA);
constexpr HRESULT DSERR_OUTOFMEMORY = MakeHresult(0x8007000E);


// True for the formats a buffer takes: PCM, 1 or 2 channels, 8 or 16 bits, 100 to 100,000 Hz,
// with a block alignment of channels × bits / 8.
bool SoundFormatSupported(const WAVEFORMATEX& format);

struct SoundVoice;

class IDirectSoundBuffer {
 public:
  HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write);
  HRESULT GetFormat(WAVEFORMATEX* format);
  HRESULT GetVolume(int32_t* volume);
  HRESULT GetPan(int32_t* pan);
  HRESULT GetFrequency(uint32_t* frequency);
  HRESULT GetStatus(uint32_t* status);
  // Hands out the region [offset, offset + bytes) of the ring, as one part or, when it wraps,
  // two; what is written there reaches the buffer at Unlock. One lock at a time.
  HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
               uint32_t* bytes2, uint32_t flags);
  HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags);
  HRESULT SetCurrentPosition(uint32_t position);
  // Primary buffer only: the output format (needs the priority or exclusive level).
  HRESULT SetFormat(const WAVEFORMATEX* format);
  HRESULT SetVolume(int32_t volume);
  HRESULT SetPan(int32_t pan);
  HRESULT SetFrequency(uint32_t frequency);
  HRESULT Stop();
  HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
  HRESULT Restore();
  // Frees the buffer; a duplicate's samples stay while another buffer shares them.
  uint32_t Release();

 private:
  friend struct SoundAccess;
  explicit IDirectSoundBuffer(SoundVoice* voice) : voice_(voice) {}
  ~IDirectSoundBuffer() = default;
  SoundVoice* voice_;
};

class IDirectSound {
 public:
  // Opens the output device.
  HRESULT Initialize(const void* deviceGuid);
  HRESULT SetCooperativeLevel(intptr_t window, uint32_t level);
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer);
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate);
  // Closes the device. Buffers still held stop sounding; their calls fail until released.
  uint32_t Release();

 private:
  friend struct SoundAccess;
  IDirectSound() = default;
  ~IDirectSound() = default;
};

// The mixer object (one at a time: DSERR_ALLOCATED while another exists), not yet initialised.
HRESULT DirectSoundCreate(IDirectSound** object);

// Which device the next Initialize opens: "null", "sdl2", or "" to follow the display backend
// that is open (no backend: no device).
void SetSoundOutput(std::string_view name);

// Mixes `frames` stereo frames of 16-bit output from the playing buffers, as the device would
// take them; for benchmarks and tests that drive the mix themselves. Nothing is sent anywhere.
void MixSoundForTest(int16_t* out, uint32_t frames);
// The output rate now (the primary format's), 0 without an initialised mixer.
uint32_t SoundOutputRate();

}  // namespace plat
