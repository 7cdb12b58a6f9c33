// The sound driver: the mixer's buffers as the library's sound buffers. Each buffer has its own
// mutex; buffers that need servicing while they play (streamed sounds, fades, stopped
// callbacks) have a 50 ms timer whose callback runs on the timer thread and only ever tries the
// mutex, so that thread never waits for the main thread.
//
// Buffers are made, played and freed on the main thread. A registry of live buffers stands
// behind every call: a call on a buffer that has been freed touches nothing and answers 0 (or
// null), so pointers that callers keep past a free are harmless.
#pragma once

#include <cstdint>

#include "gamelib/core/buffered_reader.h"
#include "gamelib/core/memory_handles.h"
#include "platform/sound.h"
#include "platform/sync.h"

struct GLSndBuffer;
// Answers non-zero when the stopped buffer may be freed.
using GLSndBufferCallback = int32_t (*)(GLSndBuffer* pSnd);

struct GLSndStreamInfo {
  BReadID bp;                // reader of a streamed sound, null otherwise
  int32_t dataStart;         // reader position of the first sample byte
  int32_t dataLength;        // bytes of sample data
  uint32_t nextWriteOffset;  // where the next refill writes into the buffer
};

// info bits.
enum : int32_t {
  GLSND_INFO_LIBRARY_MASTER = 0x1,     // the master of a 'WAVE' resource: the library's
  GLSND_INFO_FREE_WHEN_STOPPED = 0x2,  // given back by GLSndDeallocFreeStopped once stopped
};

struct GLSndBuffer {
  GLListNode link;  // place in gpSndList
  uint32_t size;
  int32_t info;
  uint32_t lastPlay;  // tick count of the last start
  uint32_t freq;      // free for the caller
  uint32_t vol;       // free for the caller
  plat::WAVEFORMATEX* pSourceWave;  // not set by the driver
  GLSndBuffer* pMaster;             // itself, or the buffer a duplicate was made from
  uint32_t isPaused;                // 1 until the first start; the timer waits for it
  uint32_t isLooped;
  intptr_t userData;
  GLSndStreamInfo streamInfo;
  plat::IDirectSoundBuffer* pDSB;
  plat::HMUTEX hMutex;
  uint32_t timerCallbackID;
  // The running fade, in hundredths of a decibel (two's complement); timeFade 0: none.
  uint32_t startVol;
  uint32_t destVol;
  uint32_t startTimeFade;
  uint32_t timeFade;
  int32_t stopWhenDoneFading;
  GLSndBufferCallback pfStoppedCallback;
};

// allocFlags of GLSnd_DSAllocBuffer.
enum : int32_t {
  GLSND_ALLOC_STREAMED = 0x1,  // not static
  GLSND_ALLOC_TIMER = 0x2,     // serviced every 50 ms
};

constexpr uint32_t GLSND_TIMER_PERIOD_MS = 50;

extern plat::IDirectSound* gpds;
extern plat::IDirectSoundBuffer* pPrimaryDSB;
extern GLListHeader* gpSndList;

// 1 when the driver started; 0 after the error box of the step that failed.
int32_t GLSnd_DSInit(int32_t exclusive, const plat::WAVEFORMATEX* pPreferredFormat);
void GLSnd_DSShutdown();
GLSndBuffer* GLSnd_DSAllocBuffer(uint32_t size, int32_t allocFlags, const plat::WAVEFORMATEX* pwfx);
int32_t GLSnd_DSDeallocBuffer(GLSndBuffer* pSnd);
int32_t GLSnd_DSPlay(GLSndBuffer* pSnd, int32_t loop);
int32_t GLSnd_DSStop(GLSndBuffer* pSnd);
// DSBSTATUS bits, 0 on failure.
uint32_t GLSnd_DSGetStatus(GLSndBuffer* pSnd);
int32_t GLSnd_DSSetVolume(GLSndBuffer* pSnd, int32_t value);
int32_t GLSnd_DSGetVolume(GLSndBuffer* pSnd, int32_t* value);
int32_t GLSnd_DSSetPan(GLSndBuffer* pSnd, int32_t value);
int32_t GLSnd_DSGetPan(GLSndBuffer* pSnd, int32_t* value);
int32_t GLSnd_DSSetFrequency(GLSndBuffer* pSnd, uint32_t value);
int32_t GLSnd_DSGetFrequency(GLSndBuffer* pSnd, uint32_t* pValue);
// Streamed: how much of the sample data has been read into the buffer; else the play cursor.
int32_t GLSnd_DSGetPosition(GLSndBuffer* pSnd, uint32_t* position);
// Streamed: the stream goes on from `position` bytes into its data (held to the data) and
// plays from there; else the play cursor moves.
int32_t GLSnd_DSSetPosition(GLSndBuffer* pSnd, int32_t position);
// Writes into the ring from offset: the whole buffer, or less as the reader's remaining data and
// ssize (when not negative) allow; from the reader, or zeros without one. Bytes written.
int32_t GLSnd_DSFillBuffer(GLSndBuffer* pSnd, uint32_t offset, int32_t ssize, BReadID bp,
                           const plat::WAVEFORMATEX* pSourceFormat);
// A buffer of its own sharing the source's samples: own mutex, no timer, no stream.
GLSndBuffer* GLSnd_DSDuplicate(GLSndBuffer* pSrc);
int32_t GLSnd_DSFade(GLSndBuffer* pSnd, int32_t finalVol, uint32_t mSec, int32_t stopWhenDone);
// Only buffers with a timer take a callback (0 otherwise).
int32_t GLSnd_DSSetStoppedCallback(GLSndBuffer* pSnd, GLSndBufferCallback pfStoppedCallback);

// The 50 ms service of one buffer (the timer's callback; user is the buffer). A stopped
// callback that answers non-zero marks the buffer to be freed on the main thread.
void GLSndBufferTimeFunc(uint32_t uTimerID, uint32_t uMsg, uintptr_t dwUser, uintptr_t dw1, uintptr_t dw2);
void GLSndBufferFadeTimeFunc(GLSndBuffer* pSnd);
void GLSndBufferStreamTimeFunc(GLSndBuffer* pSnd);

// 1 while the buffer has been made and not yet freed.
int32_t GLSndBufferIsLive(const GLSndBuffer* pSnd);
