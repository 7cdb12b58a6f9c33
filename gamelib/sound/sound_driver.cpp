/*
 * Runs sound buffers on top of DirectSound. Each buffer record gets a mixer buffer and a mutex and
 * is entered in a registry; later calls find the mutex through that registry and hold it while
 * they touch the mixer's buffer. Buffers with a timer are also serviced by a periodic callback
 * that moves fades, refills streams from their reader and notices stops. The driver must be
 * started before buffers are made or played, as those calls give up while gpds is null. Freed
 * records pass through a ring before their memory is released.
 */
#include "gamelib/sound/sound_driver.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/gfx/display_startup.h"
#include "gamelib/input/com_library.h"
#include "platform/timers.h"

plat::IDirectSound* gpds = nullptr;
plat::IDirectSoundBuffer* pPrimaryDSB = nullptr;
GLListHeader* gpSndList = nullptr;

namespace {

// The buffers made and not yet freed. The timer thread asks too.
std::mutex liveMutex;
std::unordered_set<const GLSndBuffer*> liveBuffers;

void AddLive(const GLSndBuffer* p) {
  std::lock_guard<std::mutex> lock(liveMutex);
  liveBuffers.insert(p);
}

void RemoveLive(const GLSndBuffer* p) {
  std::lock_guard<std::mutex> lock(liveMutex);
  liveBuffers.erase(p);
}

// The mutex of a live buffer, or null.
plat::HMUTEX LiveMutex(const GLSndBuffer* p) {
  // The pointer is followed only after its address is found in the set, so a stale one is not
  // read. The registry lock ends with this call and is not held during the wait for the buffer's
  // own mutex.
  std::lock_guard<std::mutex> lock(liveMutex);
  return liveBuffers.count(p) ? p->hMutex : nullptr;
}

// Holds a live buffer's mutex for the length of an operation; waits for it (the main thread)
// or only tries it (the timer thread).
class BufferLock {
 public:
  explicit BufferLock(GLSndBuffer* p, uint32_t waitMs = plat::INFINITE) {
    mutex_ = p == nullptr ? nullptr : LiveMutex(p);
    // held_ is false for a null or freed buffer, a timeout or a failed wait, and then the
    // destructor releases nothing.
    held_ = mutex_ != nullptr && plat::WaitForSingleObject(mutex_, waitMs) == plat::WAIT_OBJECT_0;
  }
  ~BufferLock() {
    if (held_) plat::ReleaseMutex(mutex_);
  }
  BufferLock(const BufferLock&) = delete;
  BufferLock& operator=(const BufferLock&) = delete;
  explicit operator bool() const { return held_; }

 private:
  plat::HMUTEX mutex_;
  bool held_;
};

void FreeRecord(GLSndBuffer* p) { DeallocMPPtr(p); }

// Records of freed buffers wait here, cleared, before their memory goes back: a buffer made
// soon after must not take the address of one just freed, which a menu item or a caller may
// still hold and ask about. Only the main thread makes and frees buffers.
constexpr size_t kRetiredRecords = 256;
// A plain ring, not a container: it outlives static destruction, so records still waiting at
// exit stay reachable rather than looking leaked.
GLSndBuffer* retiredRecords[kRetiredRecords];
size_t nextRetired = 0;

// The record must already be out of the sound list, since clearing wipes its links. The 257th
// record retired lands in slot 0 again and frees the first.
void RetireRecord(GLSndBuffer* p) {
  std::memset(static_cast<void*>(p), 0, sizeof(*p));
  GLSndBuffer*& slot = retiredRecords[nextRetired];
  if (slot != nullptr) FreeRecord(slot);
  slot = p;
  nextRetired = (nextRetired + 1) % kRetiredRecords;
}

void FreeRetiredRecords() {
  for (GLSndBuffer*& p : retiredRecords) {
    if (p != nullptr) FreeRecord(p);
    p = nullptr;
  }
  nextRetired = 0;
}

// One call on the mixer's buffer under the buffer's mutex: 1 when it succeeded.
template <typename Call>
int32_t OnBuffer(GLSndBuffer* p, Call call) {
  BufferLock lock(p);
  return lock && plat::SUCCEEDED(call(p->pDSB)) ? 1 : 0;
}

// Expects the caller to hold the buffer's mutex. A failed status query counts as not playing.
bool IsPlaying(GLSndBuffer* p) {
  uint32_t status = 0;
  return p->pDSB != nullptr && plat::SUCCEEDED(p->pDSB->GetStatus(&status)) && (status & plat::DSBSTATUS_PLAYING);
}

void LogServices(const char* line) {
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("%s", line);
}

}  // namespace

int32_t GLSndBufferIsLive(const GLSndBuffer* pSnd) {
  std::lock_guard<std::mutex> lock(liveMutex);
  return liveBuffers.count(pSnd) ? 1 : 0;
}

// --- start and end ----------------------------------------------------------------------------

int32_t GLSnd_DSInit(int32_t exclusive, const plat::WAVEFORMATEX* pPreferredFormat) {
  if (!InitMSCOMLibrary()) {
    ErrorMsg("Failed to initialize COM library\r\n");
    return 0;
  }
  LogServices("Initializing Direct Sound:");
  bool ok = false;
  if (plat::FAILED(plat::DirectSoundCreate(&gpds))) {
    gpds = nullptr;
    ErrorMsg("Direct Sound:Failed to initialize DirectSound object\r\n");
  } else if (plat::FAILED(gpds->Initialize(nullptr))) {
    ErrorMsg("Direct Sound: SetCooperativeLevel failed\r\n");
  } else if (plat::FAILED(gpds->SetCooperativeLevel(GameHWnd, exclusive ? plat::DSSCL_EXCLUSIVE : plat::DSSCL_NORMAL))) {
    ErrorMsg("Direct Sound: Cannot create primary buffer\r\n");
  } else {
    // DirectSound wants size and format left zero for a primary buffer; the format is set
    // afterwards.
    plat::DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = plat::DSBCAPS_PRIMARYBUFFER;
    if (plat::SUCCEEDED(gpds->CreateSoundBuffer(&desc, &pPrimaryDSB, nullptr))) {
      // A refused format is only logged, and the start goes on without it.
      if (pPreferredFormat != nullptr) {
        LogServices(plat::SUCCEEDED(pPrimaryDSB->SetFormat(pPreferredFormat))
                        ? "\r\n(DirectSound) Primary buffer successfully set to preferred format.\r\n"
                        : "\r\nWarning: (DirectSound) Primary buffer could not be set to preferred format.\r\n");
      }
      // Looping the primary buffer keeps the mixer running between sounds.
      if (plat::FAILED(pPrimaryDSB->Play(0, 0, plat::DSBPLAY_LOOPING))) {
        ErrorMsg("Direct Sound: Error starting primary buffer\r\n");
        pPrimaryDSB->Release();
        pPrimaryDSB = nullptr;
      } else {
        LogServices("SUCCESSFUL\r\n");
        ok = true;
      }
    } else {
      pPrimaryDSB = nullptr;
    }
  }
  if (!ok) {
    if (gpds != nullptr) gpds->Release();
    gpds = nullptr;
    CloseMSCOMLibrary();
    return 0;
  }
  return 1;
}

// The primary buffer goes before the object that made it. COM is closed only while gpds is set, so
// a second call does not close it twice.
void GLSnd_DSShutdown() {
  FreeRetiredRecords();
  if (pPrimaryDSB != nullptr) {
    pPrimaryDSB->Stop();
    pPrimaryDSB->Release();
    pPrimaryDSB = nullptr;
  }
  if (gpds != nullptr) {
    gpds->Release();
    gpds = nullptr;
    CloseMSCOMLibrary();
  }
}

// --- making and freeing buffers -----------------------------------------------------------------

GLSndBuffer* GLSnd_DSAllocBuffer(uint32_t size, int32_t allocFlags, const plat::WAVEFORMATEX* pwfx) {
  if (gpds == nullptr || pwfx == nullptr) return nullptr;
  auto* p = static_cast<GLSndBuffer*>(AllocMPPtr(sizeof(GLSndBuffer)));
  if (p == nullptr) return nullptr;
  std::memset(p, 0, sizeof(*p));
  // A fresh buffer is its own master. GLSnd_DSDuplicate copies this field, so a duplicate of a
  // duplicate still points to the first buffer.
  p->pMaster = p;
  plat::DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = plat::DSBCAPS_CTRLFREQUENCY | plat::DSBCAPS_CTRLPAN | plat::DSBCAPS_CTRLVOLUME |
                 ((allocFlags & GLSND_ALLOC_STREAMED) ? 0 : plat::DSBCAPS_STATIC);
  desc.dwBufferBytes = size;
  desc.lpwfxFormat = pwfx;
  if (plat::FAILED(gpds->CreateSoundBuffer(&desc, &p->pDSB, nullptr))) {
    if (GLErrLogLevel & GL_LOG_SOUND_BUFFERS)
      WriteErrLog("Unable to allocate sound buffer:size = %u, format = %d, sample rate = %u\r\n", size,
                  pwfx->wFormatTag, pwfx->nSamplesPerSec);
    FreeRecord(p);
    return nullptr;
  }
  p->size = size;
  // Keeps the timer callback idle until GLSnd_DSPlay first starts the buffer.
  p->isPaused = 1;
  // Created already owned, so that a tick arriving before the set-up is finished fails to take it
  // and leaves the record alone.
  p->hMutex = plat::CreateMutexA(nullptr, true, nullptr);
  if (p->hMutex == nullptr) {
    p->pDSB->Release();
    FreeRecord(p);
    return nullptr;
  }
  if (gpSndList != nullptr) GLList_Attach(gpSndList, &p->link, nullptr);
  AddLive(p);
  // timeBeginPeriod must be matched by timeEndPeriod: at once when no timer could be made,
  // otherwise in GLSnd_DSDeallocBuffer. Without a timer the buffer is still returned, with
  // timerCallbackID 0.
  if ((allocFlags & GLSND_ALLOC_TIMER) && plat::timeBeginPeriod(GLSND_TIMER_PERIOD_MS) == plat::TIMERR_NOERROR) {
    p->timerCallbackID = plat::timeSetEvent(GLSND_TIMER_PERIOD_MS, 10, GLSndBufferTimeFunc,
                                            reinterpret_cast<uintptr_t>(p), plat::TIME_PERIODIC);
    if (p->timerCallbackID == 0) plat::timeEndPeriod(GLSND_TIMER_PERIOD_MS);
    p->pfStoppedCallback = nullptr;
  }
  plat::ReleaseMutex(p->hMutex);
  return p;
}

// Answers 0 for null, an already freed buffer or a failed wait, so a second free does nothing. The
// record itself goes last, because every step before it still reads its fields.
int32_t GLSnd_DSDeallocBuffer(GLSndBuffer* pSnd) {
  const plat::HMUTEX mutex = pSnd == nullptr ? nullptr : LiveMutex(pSnd);
  if (mutex == nullptr || plat::WaitForSingleObject(mutex, plat::INFINITE) != plat::WAIT_OBJECT_0) return 0;
  // Gone from the registry first: a tick that starts now finds nothing to do.
  RemoveLive(pSnd);
  if (pSnd->timerCallbackID != 0) {
    // A tick in progress cannot take the mutex we hold; none follows the kill.
    plat::timeKillEvent(pSnd->timerCallbackID);
    plat::timeEndPeriod(GLSND_TIMER_PERIOD_MS);
    pSnd->timerCallbackID = 0;
  }
  plat::CloseHandle(mutex);
  // The buffer owns its stream reader; duplicates are given none, so it is closed once.
  if (pSnd->streamInfo.bp != nullptr) BReadCloseEx(pSnd->streamInfo.bp, 1);
  if (pSnd->pDSB != nullptr) pSnd->pDSB->Release();
  // Detaches only a node that is in the list. A sole node has both links null, so the head is
  // compared as well.
  if (gpSndList != nullptr && (pSnd->link.pPrev != nullptr || pSnd->link.pNext != nullptr ||
                               gpSndList->pHead == &pSnd->link))
    GLList_Remove(gpSndList, &pSnd->link);
  RetireRecord(pSnd);
  return 1;
}

// Copies the whole record while the source is locked, then replaces what must not be shared. The
// new record is published last, once complete, so its mutex need not start out owned.
GLSndBuffer* GLSnd_DSDuplicate(GLSndBuffer* pSrc) {
  if (gpds == nullptr) return nullptr;
  BufferLock lock(pSrc);
  if (!lock) return nullptr;
  auto* p = static_cast<GLSndBuffer*>(AllocMPPtr(sizeof(GLSndBuffer)));
  if (p == nullptr) return nullptr;
  std::memcpy(p, pSrc, sizeof(*p));
  p->link = GLListNode{nullptr, nullptr};
  p->pDSB = nullptr;
  if (plat::FAILED(gpds->DuplicateSoundBuffer(pSrc->pDSB, &p->pDSB))) {
    FreeRecord(p);
    return nullptr;
  }
  p->hMutex = plat::CreateMutexA(nullptr, false, nullptr);
  if (p->hMutex == nullptr) {
    p->pDSB->Release();
    FreeRecord(p);
    return nullptr;
  }
  // Its own buffer: freeing it leaves the source as it was.
  p->timerCallbackID = 0;
  p->streamInfo = GLSndStreamInfo{nullptr, 0, 0, 0};
  p->pfStoppedCallback = nullptr;
  p->timeFade = 0;
  // Whoever let the source go did not let go of this one: its new user still holds it.
  p->info &= ~GLSND_INFO_FREE_WHEN_STOPPED;
  if (gpSndList != nullptr) GLList_Attach(gpSndList, &p->link, nullptr);
  AddLive(p);
  return p;
}

// --- playing ----------------------------------------------------------------------------------------

int32_t GLSnd_DSPlay(GLSndBuffer* pSnd, int32_t loop) {
  if (gpds == nullptr) return 0;
  BufferLock lock(pSnd);
  if (!lock) return 0;
  if (IsPlaying(pSnd)) {
    if (plat::FAILED(pSnd->pDSB->SetCurrentPosition(0))) return 0;
    pSnd->lastPlay = plat::timeGetTime();
    return 1;
  }
  if (plat::FAILED(pSnd->pDSB->Play(0, 0, loop ? plat::DSBPLAY_LOOPING : 0))) return 0;
  pSnd->lastPlay = plat::timeGetTime();
  pSnd->isPaused = 0;
  pSnd->isLooped = loop ? 1 : 0;
  return 1;
}

// Leaves isPaused as it is, so for a buffer that has been started a later tick can find it stopped
// and run the callback.
int32_t GLSnd_DSStop(GLSndBuffer* pSnd) {
  if (gpds == nullptr) return 0;
  return OnBuffer(pSnd, [](plat::IDirectSoundBuffer* b) { return b->Stop(); });
}

uint32_t GLSnd_DSGetStatus(GLSndBuffer* pSnd) {
  BufferLock lock(pSnd);
  uint32_t status = 0;
  if (!lock || plat::FAILED(pSnd->pDSB->GetStatus(&status))) return 0;
  return status;
}

int32_t GLSnd_DSSetVolume(GLSndBuffer* pSnd, int32_t value) {
  return OnBuffer(pSnd, [&](plat::IDirectSoundBuffer* b) { return b->SetVolume(value); });
}
int32_t GLSnd_DSGetVolume(GLSndBuffer* pSnd, int32_t* value) {
  return OnBuffer(pSnd, [&](plat::IDirectSoundBuffer* b) { return b->GetVolume(value); });
}
int32_t GLSnd_DSSetPan(GLSndBuffer* pSnd, int32_t value) {
  return OnBuffer(pSnd, [&](plat::IDirectSoundBuffer* b) { return b->SetPan(value); });
}
int32_t GLSnd_DSGetPan(GLSndBuffer* pSnd, int32_t* value) {
  return OnBuffer(pSnd, [&](plat::IDirectSoundBuffer* b) { return b->GetPan(value); });
}
int32_t GLSnd_DSSetFrequency(GLSndBuffer* pSnd, uint32_t value) {
  return OnBuffer(pSnd, [&](plat::IDirectSoundBuffer* b) { return b->SetFrequency(value); });
}
int32_t GLSnd_DSGetFrequency(GLSndBuffer* pSnd, uint32_t* pValue) {
  return OnBuffer(pSnd, [&](plat::IDirectSoundBuffer* b) { return b->GetFrequency(pValue); });
}

int32_t GLSnd_DSGetPosition(GLSndBuffer* pSnd, uint32_t* position) {
  BufferLock lock(pSnd);
  if (!lock || position == nullptr) return 0;
  if (pSnd->streamInfo.bp != nullptr) {
    // Counts what was read into the ring, not what was heard. A reader standing before dataStart
    // gives 0.
    const int32_t at = BReadGetPos(pSnd->streamInfo.bp) - pSnd->streamInfo.dataStart;
    *position = static_cast<uint32_t>(std::max(at, 0));
    return 1;
  }
  return plat::SUCCEEDED(pSnd->pDSB->GetCurrentPosition(position, nullptr)) ? 1 : 0;
}

int32_t GLSnd_DSSetPosition(GLSndBuffer* pSnd, int32_t position) {
  BufferLock lock(pSnd);
  if (!lock) return 0;
  GLSndStreamInfo& s = pSnd->streamInfo;
  if (s.bp == nullptr)
    return plat::SUCCEEDED(pSnd->pDSB->SetCurrentPosition(static_cast<uint32_t>(std::max(position, 0)))) ? 1 : 0;
  // The stream goes on only from inside its own data.
  position = std::clamp(position, 0, s.dataLength);
  BReadSetPos(s.bp, s.dataStart + position, P_SEEK_SET);
  uint32_t play = 0, write = 0;
  if (plat::FAILED(pSnd->pDSB->GetCurrentPosition(&play, &write))) return 0;
  // Free space runs from the write cursor round to the play cursor: all of it when they meet.
  const uint32_t space = play < write ? pSnd->size - (write - play) : play > write ? play - write : pSnd->size;
  // With size 1000, play 200 and write 300, space is 1000 - 100 = 900. The call takes the same
  // mutex again on this thread, so the mutex has to be recursive, as Windows mutexes are.
  const int32_t written = GLSnd_DSFillBuffer(pSnd, write, static_cast<int32_t>(space), s.bp, nullptr);
  pSnd->pDSB->SetCurrentPosition(write);
  uint32_t next = write + static_cast<uint32_t>(written);
  // One subtraction is enough, as write lies inside the ring and written is at most its size: 300
  // + 900 = 1200 becomes 200.
  if (next >= pSnd->size) next -= pSnd->size;
  s.nextWriteOffset = next;
  return 1;
}

int32_t GLSnd_DSFillBuffer(GLSndBuffer* pSnd, uint32_t offset, int32_t ssize, BReadID bp,
                           const plat::WAVEFORMATEX*) {
  BufferLock lock(pSnd);
  if (!lock) return 0;
  int64_t amount = pSnd->size;
  if (bp != nullptr) amount = std::min<int64_t>(amount, BReadRemainingSize(bp));
  if (ssize >= 0) amount = std::min<int64_t>(amount, ssize);
  if (amount <= 0) return 0;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // Starts as buffer lost so that the loop runs. A lost buffer is restored and tried once more;
  // any other result ends the loop.
  plat::HRESULT hr = plat::DSERR_BUFFERLOST;
  for (int attempt = 0; attempt < 2 && hr == plat::DSERR_BUFFERLOST; ++attempt) {
    hr = pSnd->pDSB->Lock(offset, static_cast<uint32_t>(amount), &part1, &bytes1, &part2, &bytes2, 0);
    if (hr == plat::DSERR_BUFFERLOST) pSnd->pDSB->Restore();
  }
  if (plat::FAILED(hr)) return 0;
  uint32_t written1 = bytes1, written2 = bytes2;
  if (bp != nullptr) {
    // The lock gives two parts when the range passes the end of the ring: 300 bytes at offset 900
    // of 1000 are 100 and 200. After a short first read the second part is skipped, so no gap is
    // left in the middle of the sound.
    const int32_t got1 = BRead(bp, part1, static_cast<int32_t>(bytes1));
    written1 = static_cast<uint32_t>(std::max(got1, 0));
    written2 = 0;
    if (written1 == bytes1 && bytes2 > 0) written2 = static_cast<uint32_t>(std::max(BRead(bp, part2, static_cast<int32_t>(bytes2)), 0));
  } else {
    std::memset(part1, 0, bytes1);
    if (bytes2 > 0) std::memset(part2, 0, bytes2);
  }
  // Unlock is told the bytes really written, not the bytes locked.
  pSnd->pDSB->Unlock(part1, written1, part2, written2);
  return static_cast<int32_t>(written1 + written2);
}

// Only records the fade; the timer callback moves the volume. It starts from the present volume,
// so a new fade can take over from a running one.
int32_t GLSnd_DSFade(GLSndBuffer* pSnd, int32_t finalVol, uint32_t mSec, int32_t stopWhenDone) {
  BufferLock lock(pSnd);
  int32_t volume = 0;
  if (!lock || plat::FAILED(pSnd->pDSB->GetVolume(&volume))) return 0;
  pSnd->startVol = static_cast<uint32_t>(volume);
  pSnd->destVol = static_cast<uint32_t>(finalVol);
  pSnd->startTimeFade = plat::timeGetTime();
  pSnd->timeFade = mSec;
  pSnd->stopWhenDoneFading = stopWhenDone;
  return 1;
}

int32_t GLSnd_DSSetStoppedCallback(GLSndBuffer* pSnd, GLSndBufferCallback pfStoppedCallback) {
  BufferLock lock(pSnd);
  if (!lock || pSnd->timerCallbackID == 0) return 0;
  pSnd->pfStoppedCallback = pfStoppedCallback;
  return 1;
}

// --- the 50 ms service ----------------------------------------------------------------------------

void GLSndBufferFadeTimeFunc(GLSndBuffer* pSnd) {
  // Unsigned subtraction stays right when the tick count wraps to 0.
  const uint32_t elapsed = plat::timeGetTime() - pSnd->startTimeFade;
  const auto start = static_cast<int32_t>(pSnd->startVol);
  const auto dest = static_cast<int32_t>(pSnd->destVol);
  int32_t volume = dest;
  if (elapsed < pSnd->timeFade) {
    const float perMs = static_cast<float>(dest - start) / static_cast<float>(pSnd->timeFade);
    // From 0 to -1000 over 500 ms, perMs is -2, so after 250 ms the volume is -500.
    volume = start + static_cast<int32_t>(static_cast<float>(elapsed) * perMs);
  }
  pSnd->pDSB->SetVolume(volume);
  if (volume == dest) {
    pSnd->startVol = pSnd->destVol = pSnd->startTimeFade = pSnd->timeFade = 0;
    if (pSnd->stopWhenDoneFading) pSnd->pDSB->Stop();
  }
}

// Expects the buffer's mutex held and a stream reader set. Refills the ring from the last write
// position up to the play cursor; when the two meet, nothing is written.
void GLSndBufferStreamTimeFunc(GLSndBuffer* pSnd) {
  GLSndStreamInfo& s = pSnd->streamInfo;
  uint32_t play = 0;
  if (plat::FAILED(pSnd->pDSB->GetCurrentPosition(&play, nullptr)) || play == s.nextWriteOffset) return;
  const uint32_t space = play < s.nextWriteOffset ? pSnd->size - (s.nextWriteOffset - play) : play - s.nextWriteOffset;
  int32_t written;
  // When less data remains than there is space, only that much is written; a later tick then
  // rewinds a looped sound or goes on with silence.
  if (BReadRemainingSize(s.bp) > 0) {
    written = GLSnd_DSFillBuffer(pSnd, s.nextWriteOffset, static_cast<int32_t>(space), s.bp, nullptr);
  } else if (pSnd->isLooped) {
    BReadSetPos(s.bp, s.dataStart, P_SEEK_SET);
    written = GLSnd_DSFillBuffer(pSnd, s.nextWriteOffset, static_cast<int32_t>(space), s.bp, nullptr);
  } else {
    // Zeros overwrite old samples that would otherwise be heard again as the ring comes round.
    written = GLSnd_DSFillBuffer(pSnd, s.nextWriteOffset, static_cast<int32_t>(space), nullptr, nullptr);
  }
  s.nextWriteOffset += static_cast<uint32_t>(written);
  if (s.nextWriteOffset >= pSnd->size) s.nextWriteOffset -= pSnd->size;
}

void GLSndBufferTimeFunc(uint32_t, uint32_t, uintptr_t dwUser, uintptr_t, uintptr_t) {
  auto* pSnd = reinterpret_cast<GLSndBuffer*>(dwUser);
  // Zero wait: a buffer busy on the main thread misses this tick and is left for the next.
  BufferLock lock(pSnd, 0);
  if (!lock || pSnd->isPaused) return;
  if (pSnd->timeFade != 0) GLSndBufferFadeTimeFunc(pSnd);
  if (pSnd->streamInfo.bp != nullptr) GLSndBufferStreamTimeFunc(pSnd);
  // A callback that answers 0 stays set and is asked again on later ticks while the buffer is not
  // playing.
  if (pSnd->pfStoppedCallback != nullptr && !IsPlaying(pSnd)) {
    // Freeing touches the sound list and the library's tables, which belong to the main
    // thread: the buffer is only marked, and the main thread gives it back.
    if (pSnd->pfStoppedCallback(pSnd) != 0 && GLSndBufferIsLive(pSnd)) {
      // The callback may have freed the buffer itself, so the registry was asked before this
      // write. Clearing the pointer keeps the callback from being run again.
      pSnd->pfStoppedCallback = nullptr;
      pSnd->info |= GLSND_INFO_FREE_WHEN_STOPPED;
    }
  }
}
