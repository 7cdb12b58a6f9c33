// Wave output: a stream of caller-owned sample blocks played in order through the sound
// mixer, with a notice for each block the output has finished.
//
// The device is a voice of the mixer (sound.h). When the game's own sound is shut down the
// open call opens the output device for it (the one the mixer would open), and the close
// releases it again; while the mixer is up the stream plays beside its buffers.
//
// Blocks are queued by waveOutWrite and played one after another, resampled to the output
// rate. A block is done when the output has taken its last byte (a block of 0 bytes as soon as
// the one before it is done); its header then gets WHDR_DONE and the callback receives
// MM_WOM_DONE with the header as its first parameter. The callback runs on a thread of the
// device's own, one notice at a time and in the order the blocks were written; it must not
// call the wave-out functions on its own device other than to read headers.
//
// On the null output on the virtual clock (clock.h), the output takes samples exactly as far as
// the clock has moved, and AdvanceVirtualClock returns only after the notices of every block
// finished by then have been delivered.
#pragma once
#include <cstdint>

#include "platform/sound.h"
#include "platform/timers.h"  // MMRESULT, MMSYSERR_INVALPARAM

namespace plat {

struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;
using MMRESULT = uint32_t;

// A block of samples. lpData and the header stay the caller's and must stay valid from
// waveOutPrepareHeader to waveOutUnprepareHeader.
struct WAVEHDR {
  char* lpData;
  uint32_t dwBufferLength;
  uint32_t dwBytesRecorded;
  uintptr_t dwUser;  // the caller's own value, untouched
  uint32_t dwFlags;
  uint32_t dwLoops;
  WAVEHDR* lpNext;
  uintptr_t reserved;
};

constexpr uint32_t WHDR_DONE = 0x1;
constexpr uint32_t WHDR_PREPARED = 0x2;
constexpr uint32_t WHDR_INQUEUE = 0x10;

constexpr uint32_t WAVE_MAPPER = 0xFFFFFFFFu;  // whichever output fits the format
constexpr uint32_t CALLBACK_NULL = 0x00000;
constexpr uint32_t CALLBACK_FUNCTION = 0x30000;
constexpr uint32_t WAVE_FORMAT_QUERY = 0x1;

// Callback messages.
constexpr uint32_t MM_WOM_OPEN = 0x3BB;
constexpr uint32_t MM_WOM_CLOSE = 0x3BC;
constexpr uint32_t MM_WOM_DONE = 0x3BD;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

// device, message, instance value, first and second message parameter.
using WAVEOUTPROC = void (*)(HWAVEOUT, uint32_t, uintptr_t, uintptr_t, uintptr_t);

// Opens the stream for PCM of a format the mixer plays (SoundFormatSupported). `device` is
// WAVE_MAPPER or 0 (the only output). With CALLBACK_FUNCTION, `callback` is a WAVEOUTPROC;
// it receives MM_WOM_OPEN before this returns and MM_WOM_CLOSE from waveOutClose. With
// WAVE_FORMAT_QUERY only the format is checked. One stream at a time (MMSYSERR_ALLOCATED).
MMRESULT waveOutOpen(HWAVEOUT* out, uint32_t device, const WAVEFORMATEX* format,
                     uintptr_t callback, uintptr_t instance, uint32_t flags);
// Stops taking samples where the stream is, or goes on from there.
MMRESULT waveOutPause(HWAVEOUT wo);
MMRESULT waveOutRestart(HWAVEOUT wo);
MMRESULT waveOutPrepareHeader(HWAVEOUT wo, WAVEHDR* hdr, uint32_t size);
// WAVERR_STILLPLAYING while the block is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT wo, WAVEHDR* hdr, uint32_t size);
// Queues a prepared block at the end of the stream.
MMRESULT waveOutWrite(HWAVEOUT wo, WAVEHDR* hdr, uint32_t size);
// Ends the stream: every queued block is marked done and its notice delivered before this
// returns (called from the callback itself: delivered after it). A paused stream stays paused.
MMRESULT waveOutReset(HWAVEOUT wo);
// WAVERR_STILLPLAYING while blocks are queued. No callback runs after this returns.
MMRESULT waveOutClose(HWAVEOUT wo);
uint32_t waveOutGetNumDevs();

}  // namespace plat
