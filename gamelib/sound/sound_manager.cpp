#include "gamelib/sound/sound_manager.h"

#include "gamelib/core/error_log.h"
#include "gamelib/core/file_layer.h"
#include "gamelib/sound/wave_reader.h"

int32_t glSndState = 0;

namespace {

// A streamed sound's ring: 1.2 seconds.
constexpr uint32_t kStreamPercentOfSecond = 120;

// The library's entry keeps the master buffer in its handle slot.
void SetEntryBuffer(KVLibDataEntry* entry, GLSndBuffer* pSnd) { entry->handle = static_cast<KVLibData>(pSnd); }
MPHandle HandleOf(GLSndBuffer* pSnd) { return reinterpret_cast<MPHandle>(pSnd); }

bool Playing(GLSndBuffer* p) { return (GLSnd_DSGetStatus(p) & plat::DSBSTATUS_PLAYING) != 0; }

// True when a stopped buffer carried the free-when-stopped mark, which it now no longer does.
// The mark stands for one user's reference: a master that stays loaded for its duplicates is
// given back for that user once, not at every walk. The timer thread sets the mark under the
// buffer's mutex, so it is read and cleared under it too.
bool TakeFreeMark(GLSndBuffer* p) {
  if (plat::WaitForSingleObject(p->hMutex, plat::INFINITE) != plat::WAIT_OBJECT_0) return false;
  const bool marked = (p->info & GLSND_INFO_FREE_WHEN_STOPPED) && !Playing(p);
  if (marked) p->info &= ~GLSND_INFO_FREE_WHEN_STOPPED;
  plat::ReleaseMutex(p->hMutex);
  return marked;
}

// Visits every listed buffer; act may give the buffer back. The successor is taken first; when
// acting gave back the successor too (a duplicate's master), the walk starts again from the
// head, where every buffer already given back is gone.
template <typename Act>
void WalkBuffers(Act act) {
  if (gpSndList == nullptr) return;
  GLListNode* node = gpSndList->pHead;
  while (node != nullptr) {
    GLListNode* next = node->pNext;
    act(reinterpret_cast<GLSndBuffer*>(node));
    if (next != nullptr && !GLSndBufferIsLive(reinterpret_cast<GLSndBuffer*>(next))) next = gpSndList->pHead;
    node = next;
  }
}

GLSndBuffer* Counted(MPHandle hLib, uint32_t id, int32_t options) {
  return static_cast<GLSndBuffer*>(
      GetKvLibDataHandleEx(hLib, GLSND_WAVE_TYPE, static_cast<intptr_t>(id), KVLIB_ID_VALUE, options));
}

}  // namespace

GLSndBuffer* GLSndEntryBuffer(const KVLibDataEntry* entry) {
  return entry == nullptr ? nullptr : static_cast<GLSndBuffer*>(entry->handle);
}

int32_t InitGLSnd(int32_t exclusive, const plat::WAVEFORMATEX* pPreferredFormat) {
  if (glSndState == 0) {
    if (GLSnd_DSInit(exclusive, pPreferredFormat)) glSndState = GLSND_STATE_READY | GLSND_STATE_ON;
    KVLibRegisterTranslator(GLSND_WAVE_TYPE, KVLibWAVETranslator);
    if (glSndState != 0 && gpSndList == nullptr) gpSndList = GLList_Alloc(0, 0);
  }
  return glSndState != 0 ? 1 : 0;
}

void ShutdownGLSnd() {
  GLSndDeallocAll();
  if (gpSndList != nullptr) DeallocMPPtr(gpSndList);
  gpSndList = nullptr;
  GLSnd_DSShutdown();
  glSndState = 0;
}

void GLSndSetState(int32_t state) {
  if (!(glSndState & GLSND_STATE_READY)) return;
  if (state == GLSND_STATE_ON)
    glSndState |= GLSND_STATE_ON;
  else
    glSndState &= ~GLSND_STATE_ON;
}

GLSndBuffer* GLSndGetKvLibWAVE(MPHandle hLib, uint32_t id) {
  if (!(glSndState & GLSND_STATE_ON)) return nullptr;
  GLSndBuffer* master = Counted(hLib, id, KVLIB_ADD_REF);
  if (master == nullptr) return nullptr;
  if (gLastDEPtr == nullptr || gLastDEPtr->refCount < 2) return master;
  GLSndBuffer* dup = GLSnd_DSDuplicate(master);
  if (dup == nullptr) return nullptr;
  dup->info &= ~GLSND_INFO_LIBRARY_MASTER;
  return dup;
}

GLSndBuffer* GLSndGetKvLibWAVEStreamed(MPHandle hLib, uint32_t id) {
  if (!(glSndState & GLSND_STATE_ON)) return nullptr;
  GLSndBuffer* master = Counted(hLib, id, KVLIB_ADD_REF | KVLIB_STREAM);
  if (master == nullptr) return nullptr;
  if (gLastDEPtr == nullptr || gLastDEPtr->refCount != 1) debugfail(__LINE__, "sound_manager");
  return master;
}

void GLSndDeallocBuffer(GLSndBuffer* pSnd) {
  if (!GLSndBufferIsLive(pSnd)) return;
  GLSnd_DSStop(pSnd);
  GLSndBuffer* master = pSnd->pMaster;
  if (master != pSnd) GLSnd_DSDeallocBuffer(pSnd);
  if (!GLSndBufferIsLive(master)) return;
  if (master->info & GLSND_INFO_LIBRARY_MASTER)
    DisposeKvLibDataHandleEx(HandleOf(master), 1);
  else
    GLSnd_DSDeallocBuffer(master);
}

void GLSndStopAll() {
  WalkBuffers([](GLSndBuffer* p) { GLSnd_DSStop(p); });
}

void GLSndDeallocAll() {
  WalkBuffers([](GLSndBuffer* p) { GLSndDeallocBuffer(p); });
}

void GLSndDeallocOld(uint32_t when, int32_t onlyStopped) {
  WalkBuffers([&](GLSndBuffer* p) {
    if (p->lastPlay < when && (!onlyStopped || !Playing(p))) GLSndDeallocBuffer(p);
  });
}

void GLSndDeallocFreeStopped() {
  WalkBuffers([](GLSndBuffer* p) {
    if (TakeFreeMark(p)) GLSndDeallocBuffer(p);
  });
}

intptr_t KVLibWAVETranslator(MPHandle lib, uint32_t, intptr_t, KVLibDataEntry* entry, int32_t msg) {
  if (entry == nullptr) return 0;
  if (msg == KVLIB_MSG_DISPOSE) {
    if (GLSndBuffer* p = GLSndEntryBuffer(entry)) GLSnd_DSDeallocBuffer(p);
    ClearKvLibDataHandle(entry);
    return 1;
  }
  if (msg != KVLIB_MSG_LOAD && msg != KVLIB_MSG_LOAD_STREAM) return 0;
  const bool streamed = msg == KVLIB_MSG_LOAD_STREAM;
  const auto answer = reinterpret_cast<intptr_t>(entry);
  ClearKvLibDataHandle(entry);
  // A streamed sound is read later on the timer thread: through a handle of its own, never the
  // library's shared one.
  if (entry->offset < 0 || !KvLibDataInFile(lib, entry->offset, entry->size)) return answer;
  const int32_t fd = streamed ? CreateKvLibFilePointer(lib, 1) : OpenKvLibFile(lib);
  if (fd == -1) return answer;
  if (PLSeek(fd, entry->offset, P_SEEK_SET) != entry->offset) {
    if (streamed) PClose(fd);
    return answer;
  }
  const BReadStreamDesc desc{BREAD_FILE_HANDLE, reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), entry->size};
  plat::WAVEFORMATEX* format = nullptr;
  int32_t dataPos = 0, dataLength = 0;
  BReadID bp = OpenWAVEFile(&desc, BREAD_DESCRIPTOR, &format, &dataPos, &dataLength);
  if (bp == nullptr) {
    if (streamed) PClose(fd);
    return answer;
  }
  GLSndBuffer* pSnd = nullptr;
  if (streamed) {
    uint32_t size = static_cast<uint32_t>(static_cast<uint64_t>(format->nAvgBytesPerSec) * kStreamPercentOfSecond / 100);
    if (format->nBlockAlign > 0) size -= size % format->nBlockAlign;
    pSnd = GLSnd_DSAllocBuffer(size, GLSND_ALLOC_STREAMED | GLSND_ALLOC_TIMER, format);
    if (pSnd != nullptr) {
      plat::WaitForSingleObject(pSnd->hMutex, plat::INFINITE);
      pSnd->streamInfo = GLSndStreamInfo{bp, dataPos, dataLength, 0};
      // The ring starts full, so the sound is heard from its first play on.
      const int32_t written = GLSnd_DSFillBuffer(pSnd, 0, -1, bp, format);
      pSnd->streamInfo.nextWriteOffset = static_cast<uint32_t>(written) % pSnd->size;
      plat::ReleaseMutex(pSnd->hMutex);
    } else {
      BReadCloseEx(bp, 1);
    }
  } else {
    pSnd = dataLength > 0 ? GLSnd_DSAllocBuffer(static_cast<uint32_t>(dataLength), 0, format) : nullptr;
    if (pSnd != nullptr && GLSnd_DSFillBuffer(pSnd, 0, dataLength, bp, format) < dataLength) {
      GLSnd_DSDeallocBuffer(pSnd);
      pSnd = nullptr;
    }
    BReadCloseEx(bp, 0);
  }
  DeallocMPPtr(format);
  if (pSnd != nullptr) {
    pSnd->info |= GLSND_INFO_LIBRARY_MASTER;
    SetEntryBuffer(entry, pSnd);
  }
  return answer;
}
