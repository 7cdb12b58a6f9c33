/*
 * Provides fixed blocks, movable blocks behind handles, reference counts, a pool record and linked
 * lists. A fixed block has a header just before its address; a movable one is reached through a
 * slot table guarded by mpMutex, and its address holds only while it is locked. Both kinds take
 * their storage from malloc and are counted by capacity in bytesHeld. Reference counts sit in the
 * first bytes of a movable block. The pool functions keep a record and its cached globals but hand
 * out no memory, and the lists link caller-owned nodes without any locking.
 */
#include "gamelib/core/memory_handles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "gamelib/core/error_log.h"
#include "platform/system_queries.h"

// With 32-bit pointers the cast in MakeHandle would drop the generation, and stale handles could
// no longer be told from current ones.
static_assert(sizeof(void*) == 8, "handles carry a generation in the upper half of the value");

namespace {

// --- memory figures ---------------------------------------------------------------------------

constexpr uint64_t kMaxReported = 0x7FFFFFFF;

using plat::MemoryFigures;
using plat::ReadMemoryFigures;

// The cap keeps figures positive when they are stored in signed 32-bit fields: 8 GB is reported as
// 2147483647.
uint32_t Capped(uint64_t v) { return static_cast<uint32_t>(std::min(v, kMaxReported)); }

// --- accounting ---------------------------------------------------------------------------------

std::atomic<int64_t> bytesHeld{0};
std::atomic<int64_t> peakHeld{0};

void CountHeld(int64_t delta) {
  // fetch_add gives the value before the change, so the delta is added again to get the new total.
  // Atomics are used because fixed blocks are counted without mpMutex.
  const int64_t now = bytesHeld.fetch_add(delta) + delta;
  int64_t peak = peakHeld.load();
  // A failed exchange reloads `peak`, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (now > peak && !peakHeld.compare_exchange_weak(peak, now)) {
  }
}

// --- fixed blocks -----------------------------------------------------------------------------

constexpr uint32_t kPtrMagic = 0x4D505054;  // marks a live fixed block

// Sits just before every fixed block; 16 bytes keep the block aligned for any use.
struct alignas(16) PtrHeader {
  // The size in use, which ResizeMPPtr may lower and raise again.
  int32_t size;
  // The size at allocation. It does not change afterwards, and it is what gets subtracted when the
  // block is freed.
  int32_t capacity;
  uint32_t magic;
  uint32_t unused;
};

// Looks at the 16 bytes before the address, so those must be readable. An address without the mark
// gives null, which callers treat as no block.
PtrHeader* HeaderOf(const void* p) {
  if (p == nullptr) return nullptr;
  auto* h = reinterpret_cast<PtrHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) -
                                         sizeof(PtrHeader));
  return h->magic == kPtrMagic ? h : nullptr;
}

// --- movable blocks ---------------------------------------------------------------------------

struct HandleSlot {
  // Owned by the slot and released by DeallocMPHandle or replaced by ResizeSlot.
  uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t capacity = 0;  // what `data` holds room for; a locked block resizes only within it
  // Part of each handle given out for this slot; it moves on when the block is freed, so older
  // handles stop matching.
  uint32_t generation = 1;
  uint8_t lockCount = 0;
  bool purgeable = false;
  bool live = false;
};

// The sound timer's thread locks and frees blocks too.
std::mutex mpMutex;
// May reallocate when a handle is made, so a HandleSlot pointer must not be kept across NewHandle;
// an index may.
std::vector<HandleSlot> slots;
// Indices of dead slots, reused last-freed first before the table grows.
std::vector<uint32_t> freeSlots;

MPHandle MakeHandle(uint32_t index, uint32_t generation) {
  // Slot 0 in generation 1 gives 0x0000000100000001. The added 1 keeps the low half from being
  // zero.
  const uint64_t v = (static_cast<uint64_t>(generation) << 32) | (static_cast<uint64_t>(index) + 1);
  return reinterpret_cast<MPHandle>(static_cast<uintptr_t>(v));
}

// The live slot of a handle, or null. mpMutex is held.
HandleSlot* SlotOf(MPHandle h) {
  if (h == nullptr) return nullptr;
  const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
  // A low half of 0 wraps to a huge 64-bit index, which the size test below rejects.
  const uint64_t index = (v & 0xFFFFFFFFu) - 1;
  const uint32_t generation = static_cast<uint32_t>(v >> 32);
  if (index >= slots.size()) return nullptr;
  HandleSlot& s = slots[index];
  return s.live && s.generation == generation ? &s : nullptr;
}

uint8_t* RawAlloc(int32_t size) {
  // Asks for at least one byte, since malloc(0) may return null and that would look like a
  // failure. The contents are not initialised.
  return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(size, 1))));
}

// Expects mpMutex to be held. The new block is unlocked, not purgeable and has uninitialised
// contents.
MPHandle NewHandle(int32_t size) {
  if (size < 0) return nullptr;
  // Taken before a slot is chosen, so running out of memory leaves the table and the free list
  // unchanged.
  uint8_t* data = RawAlloc(size);
  if (data == nullptr) return nullptr;
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    // Index plus 1 has to fit in 32 bits.
    if (slots.size() >= 0xFFFFFFFEu) {
      std::free(data);
      return nullptr;
    }
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  CountHeld(size);
  HandleSlot& s = slots[index];
  s.data = data;
  s.size = size;
  s.capacity = size;
  s.lockCount = 0;
  s.purgeable = false;
  s.live = true;
  // The generation is not reset for a reused slot; it is the one DeallocMPHandle left, which keeps
  // the new handle different from the old.
  return MakeHandle(index, s.generation);
}

// mpMutex is held. Returns false when the block cannot take the new size.
bool ResizeSlot(HandleSlot& s, int32_t newSize) {
  if (newSize < 0) return false;
  if (s.lockCount > 0) {
    // A locked block must stay where it is.
    if (newSize > s.capacity) return false;
    s.size = newSize;
    return true;
  }
  // An unlocked block always moves, so that an address kept past its unlock is caught early.
  uint8_t* moved = RawAlloc(newSize);
  // The old block is still in place, so a failed resize loses nothing.
  if (moved == nullptr) return false;
  // Counted before the old block is taken off, because both exist for a moment: going from 100 to
  // 150 bytes can raise the peak by 150, not 50.
  CountHeld(newSize);
  // Copies only what both sizes share; bytes gained by growing are not initialised.
  std::memcpy(moved, s.data, static_cast<size_t>(std::min(s.size, newSize)));
  std::free(s.data);
  CountHeld(-static_cast<int64_t>(s.capacity));
  s.data = moved;
  s.size = newSize;
  s.capacity = newSize;
  return true;
}

}  // namespace

// --- start-up and plain fixed blocks ------------------------------------------------------------

int32_t InitGLMMgr(int32_t wantMemSize, int32_t minMem) {
  const uint32_t available = ExGetMaxMem(2);
  // A minimum of 0 or less skips the test. The available figure is capped at 0x7FFFFFFF, so any
  // positive minimum can be compared with it.
  if (minMem > 0 && available < static_cast<uint32_t>(minMem)) return 0;
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Memory Manager inited, max memory: %u\r\n", available);
  return 1;
}

void ShutDownGLMem() {
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Memory Manager shutdown\r\n");
}

uint32_t ExGetMaxMem(int32_t type) {
  if (type == 1) return 0;
  const MemoryFigures m = ReadMemoryFigures();
  // Type 0 asks for physical memory; types other than 0 and 1 get the virtual figure.
  return Capped(type == 0 ? m.availablePhysical : m.availableVirtual);
}

void* PGetMem(int32_t len) {
  // The largest length accepted is 0x7FFFFFFC, because adding 3 to anything higher would overflow.
  if (len < 1 || len > 0x7FFFFFFC) return nullptr;
  // Rounds up to a multiple of 4, so 5 becomes 8 and 8 stays 8; GetMPPtrSize then reports the
  // rounded size.
  return AllocMPPtr((len + 3) & ~3);
}

void* ExGetMem(int32_t len) { return PGetMem(len); }

// Releases what PGetMem and ExGetMem return, since both take their blocks from AllocMPPtr.
void ExFreeMem(void* ptr) { DeallocMPPtr(ptr); }

void* ExGetDOSMem(int32_t len) { return nullptr; }

// --- handles and pointers -----------------------------------------------------------------------

MPHandle AllocMPHandle(int32_t size) {
  std::lock_guard<std::mutex> lock(mpMutex);
  return NewHandle(size);
}

// A size of 0 still gives a real block, which has to be freed; null means a negative size or no
// memory.
void* AllocMPPtr(int32_t size) {
  if (size < 0) return nullptr;
  void* raw = std::malloc(sizeof(PtrHeader) + static_cast<size_t>(std::max(size, 1)));
  if (raw == nullptr) return nullptr;
  CountHeld(size);
  auto* h = static_cast<PtrHeader*>(raw);
  h->size = size;
  h->capacity = size;
  h->magic = kPtrMagic;
  h->unused = 0;
  // One header further on, which is where HeaderOf expects the caller's address to be.
  return h + 1;
}

// A lock does not hold the block back: it is freed even with a count above 0, and addresses from
// LockMPHandle end with it. Unknown and stale handles are ignored.
void DeallocMPHandle(MPHandle mp) {
  std::lock_guard<std::mutex> lock(mpMutex);
  HandleSlot* s = SlotOf(mp);
  if (s == nullptr) return;
  std::free(s->data);
  // Uses the capacity, as a locked resize may have left the size smaller than what was counted.
  CountHeld(-static_cast<int64_t>(s->capacity));
  s->data = nullptr;
  s->live = false;
  s->size = s->capacity = 0;
  // A handle of generation 1 stops matching here, before the slot is given out again as generation
  // 2.
  ++s->generation;
  // Generation 0 stays unused, so a small plain number is not mistaken for a handle.
  if (s->generation == 0) s->generation = 1;
  freeSlots.push_back(static_cast<uint32_t>(s - slots.data()));
}

void DeallocMPPtr(void* p) {
  PtrHeader* h = HeaderOf(p);
  if (h == nullptr) return;
  // The mark is removed while the header still belongs to this block.
  h->magic = 0;
  CountHeld(-static_cast<int64_t>(h->capacity));
  std::free(h);
}

// A non-zero `lock` adds a lock and returns the address; 0 takes one off and returns null. Locks
// nest, so after two locks the block can move only when both are taken off.
void* LockMPHandle(MPHandle in, int32_t lock) {
  std::lock_guard<std::mutex> guard(mpMutex);
  HandleSlot* s = SlotOf(in);
  if (s == nullptr) return nullptr;
  if (lock == 0) {
    if (s->lockCount > 0) --s->lockCount;
    return nullptr;
  }
  // Stops at 255, because wrapping to 0 would let ResizeSlot move a block that is in use.
  if (s->lockCount < 255) ++s->lockCount;
  return s->data;
}

int32_t GetMPHandleSize(MPHandle mp) {
  std::lock_guard<std::mutex> lock(mpMutex);
  HandleSlot* s = SlotOf(mp);
  // An unknown handle and an empty block both give 0; IsMPHandle tells them apart.
  return s != nullptr ? s->size : 0;
}

int32_t GetMPPtrSize(const void* p) {
  PtrHeader* h = HeaderOf(p);
  return h != nullptr ? h->size : 0;
}

// Returns 0 for success and 1 for failure, the reverse of InsertMPHandle. Success on an unlocked
// block changes its address, so it has to be locked again to be used.
int32_t ResizeMPHandle(MPHandle mp, int32_t newSize) {
  std::lock_guard<std::mutex> lock(mpMutex);
  HandleSlot* s = SlotOf(mp);
  if (s == nullptr) return 1;
  return ResizeSlot(*s, newSize) ? 0 : 1;
}

int32_t ResizeMPPtr(void* p, int32_t newSize) {
  PtrHeader* h = HeaderOf(p);
  // A fixed block is resized where it lies.
  if (h == nullptr || newSize < 0 || newSize > h->capacity) return 1;
  h->size = newSize;
  return 0;
}

MPHandle MPDuplicateHandle(MPHandle mp) {
  std::lock_guard<std::mutex> lock(mpMutex);
  HandleSlot* s = SlotOf(mp);
  // An empty block is not copied and gives null, just like an unknown handle.
  if (s == nullptr || s->size == 0) return nullptr;
  const int32_t size = s->size;
  const uint32_t index = static_cast<uint32_t>(s - slots.data());
  MPHandle copy = NewHandle(size);  // may grow the slot table: `s` is stale after this
  // Looks both blocks up afresh, the source by index. The bytes are copied whole, so a reference
  // count at the front comes along, while locks and the purge flag do not.
  if (copy != nullptr) std::memcpy(SlotOf(copy)->data, slots[index].data, static_cast<size_t>(size));
  return copy;
}

MPHandle CopyToMPHandle(const void* p, int32_t size) {
  if (size <= 0 || p == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mpMutex);
  MPHandle copy = NewHandle(size);
  if (copy != nullptr) std::memcpy(SlotOf(copy)->data, p, static_cast<size_t>(size));
  return copy;
}

// Opens a gap of `size` bytes at `offset`, where an offset equal to the block's size appends.
// Returns 1 when done.
int32_t InsertMPHandle(MPHandle mp, int32_t offset, int32_t size) {
  std::lock_guard<std::mutex> lock(mpMutex);
  HandleSlot* s = SlotOf(mp);
  if (s == nullptr || size < 0 || offset < 0 || offset > s->size) return 0;
  const int32_t oldSize = s->size;
  // Written as a subtraction so that the test itself cannot overflow.
  if (size > 0x7FFFFFFF - oldSize) return 0;
  // Has to come before the move, which needs the larger block. A locked block succeeds only if the
  // sum fits its capacity.
  if (!ResizeSlot(*s, oldSize + size)) return 0;
  // With 10 bytes, offset 4 and size 3, bytes 4 to 9 move to 7 to 12. The gap is not cleared, so
  // the caller fills it.
  std::memmove(s->data + offset + size, s->data + offset, static_cast<size_t>(oldSize - offset));
  return 1;
}

int32_t IsMPHandle(MPHandle in) {
  std::lock_guard<std::mutex> lock(mpMutex);
  return SlotOf(in) != nullptr ? 1 : 0;
}

int32_t GetMPHandleLockState(MPHandle in) {
  std::lock_guard<std::mutex> lock(mpMutex);
  HandleSlot* s = SlotOf(in);
  return s != nullptr ? s->lockCount : 0;
}

int32_t GetMPHandlePurgeState(MPHandle in) {
  std::lock_guard<std::mutex> lock(mpMutex);
  HandleSlot* s = SlotOf(in);
  // Reported as 0x100, not 1. The flag is only kept and reported; no block is freed because of it.
  return s != nullptr && s->purgeable ? 0x100 : 0;
}

void SetMPHandlePurgeState(MPHandle in, int32_t flag) {
  std::lock_guard<std::mutex> lock(mpMutex);
  HandleSlot* s = SlotOf(in);
  if (s != nullptr && s->purgeable != (flag != 0)) s->purgeable = flag != 0;
}

void MoveMPHandleLow(MPHandle in) {}
void SetMPHandleUserInfo(MPHandle mp, int32_t val) {}
int32_t CompactMP(int32_t need) { return 0; }
int32_t GetMPHandleUserInfo(MPHandle mp) { return 0; }

int64_t GetMPBytesHeld() { return bytesHeld.load(); }
int64_t GetMPPeakBytes() { return peakHeld.load(); }
// The next peak is measured from what is held now, not from zero.
void ResetMPPeakBytes() { peakHeld.store(bytesHeld.load()); }

// --- reference counts -----------------------------------------------------------------------------

namespace {

// The block's leading count, or null when the handle is unknown or too small. mpMutex is held.
uint8_t* CountOf(MPRefHandle mrh) {
  HandleSlot* s = SlotOf(mrh);
  // The whole MPRefType must fit, or reading the count could run past the block.
  if (s == nullptr || s->size < static_cast<int32_t>(sizeof(MPRefType))) return nullptr;
  return s->data;
}

int16_t ReadCount(const uint8_t* p) {
  int16_t v;
  // Copied as bytes, which needs neither alignment nor a matching type at the start of the block.
  std::memcpy(&v, p, sizeof(v));
  return v;
}

void WriteCount(uint8_t* p, int32_t value) {
  // The count has 16 bits, so it has to stay at or below 32767 to read back as written.
  const int16_t v = static_cast<int16_t>(value);
  std::memcpy(p, &v, sizeof(v));
}

}  // namespace

int32_t DeallocMPRefHandle(MPRefHandle mrh) {
  int32_t count;
  {
    std::lock_guard<std::mutex> lock(mpMutex);
    uint8_t* p = CountOf(mrh);
    if (p == nullptr) return 0;
    // New blocks are not initialised, so a count must have been written before this, for example
    // by SetMPRefHandleCount.
    count = ReadCount(p) - 1;
    WriteCount(p, count);
  }
  if (count < 1) {
    // Called after the guard's scope has ended: DeallocMPHandle takes mpMutex itself, and locking
    // a std::mutex twice in one thread is undefined.
    DeallocMPHandle(mrh);
    return 0;
  }
  return count;
}

void AddRefMPRefHandle(MPRefHandle mrh) {
  std::lock_guard<std::mutex> lock(mpMutex);
  if (uint8_t* p = CountOf(mrh)) WriteCount(p, ReadCount(p) + 1);
}

int32_t SetMPRefHandleCount(MPRefHandle mrh, int32_t value) {
  std::lock_guard<std::mutex> lock(mpMutex);
  uint8_t* p = CountOf(mrh);
  if (p == nullptr) return 0;
  const int32_t old = ReadCount(p);
  // Only stores the value; setting 0 does not free the block.
  WriteCount(p, value);
  return old;
}

int32_t GetMPRefHandleCount(MPRefHandle mrh) {
  std::lock_guard<std::mutex> lock(mpMutex);
  uint8_t* p = CountOf(mrh);
  return p != nullptr ? ReadCount(p) : 0;
}

// --- the pool record ------------------------------------------------------------------------------

MemPool* activeMemPool = nullptr;
// This and the four globals below copy fields of the active pool. ActivateMemPool loads them, so a
// change made directly in the record shows here only after the pool is activated again.
void* memPoolStartPtr = nullptr;
void* memPoolEndPtr = nullptr;
int32_t memPoolMaxHandleSets = 0;
MemPoolHandle* memPoolHandleSets = nullptr;
int32_t MPFreeHint = 0;

MemPool* AllocNewMemPool(int32_t size, int32_t maxHandles) {
  auto* pool = static_cast<MemPool*>(AllocMPPtr(sizeof(MemPool)));
  if (pool == nullptr) return nullptr;
  // Zeroed before activation, which reads these fields: start is null and the length 0, so both
  // cached pointers come out null.
  std::memset(pool, 0, sizeof(MemPool));
  // The new pool becomes the active one at once. A pool that was active before is not freed, so
  // its owner must still hold it.
  ActivateMemPool(pool);
  if (GLErrLogLevel & GL_LOG_SERVICES) WriteErrLog("Native memory manager memory pool inited.\r\n");
  return pool;
}

MemPool* ActivateMemPool(MemPool* memPool) {
  // Returned so that a caller can switch pools for a while and then put the old one back; null as
  // argument leaves no pool active.
  MemPool* previous = activeMemPool;
  activeMemPool = memPool;
  if (memPool != nullptr) {
    memPoolStartPtr = memPool->start;
    memPoolEndPtr = static_cast<uint8_t*>(memPool->start) + memPool->len;
    memPoolMaxHandleSets = memPool->handleSetCount;
    memPoolHandleSets = memPool->handleSets;
    MPFreeHint = memPool->freeHint;
  } else {
    memPoolStartPtr = nullptr;
    memPoolEndPtr = nullptr;
    memPoolMaxHandleSets = 0;
    memPoolHandleSets = nullptr;
    MPFreeHint = 0;
  }
  return previous;
}

MemPool* GetActiveMemPool() { return activeMemPool; }

void DeallocMemPool(MemPool* memPool) {
  // Null stands for the active pool.
  if (memPool == nullptr) memPool = activeMemPool;
  if (memPool == nullptr) return;
  // Comes before the free so that the globals do not keep pointing into a released record.
  if (memPool == activeMemPool) ActivateMemPool(nullptr);
  DeallocMPPtr(memPool);
}

MPUserFreeProc MPSetUserFreeProc(MPUserFreeProc proc) {
  // The procedure belongs to the active pool, so null can mean that there is no pool as well as
  // that none was set.
  if (activeMemPool == nullptr) return nullptr;
  MPUserFreeProc old = activeMemPool->userFree;
  activeMemPool->userFree = proc;
  return old;
}

int32_t MPSetFreeHint(int32_t hint) {
  const int32_t old = MPFreeHint;
  MPFreeHint = hint;
  // Written to the record too, or the next activation of this pool would bring the old hint back.
  if (activeMemPool != nullptr) activeMemPool->freeHint = hint;
  return old;
}

uint32_t GetTotalMPFree() { return ExGetMaxMem(2); }

uint32_t GetLargestMPBlock() { return ExGetMaxMem(2); }

int32_t GetMPReport(MemPoolReport* mpReport) {
  if (mpReport == nullptr) return 0;
  const MemoryFigures m = ReadMemoryFigures();
  // Capped before the cast, as larger figures would turn negative in the report's signed fields.
  mpReport->totalMem = static_cast<int32_t>(Capped(m.totalVirtual));
  mpReport->freeMem = static_cast<int32_t>(Capped(m.availableVirtual));
  mpReport->largestBlock = mpReport->freeMem;
  mpReport->dataHandleCount = 0;
  mpReport->spaceHandleCount = 0;
  mpReport->setsInUse = 0;
  return 0;
}

// --- lists ----------------------------------------------------------------------------------------

void GLList_Init(GLListHeader* pHeader, int32_t type) {
  // Head and tail are both null in an empty list, and the other list functions rely on that. Nodes
  // already linked are dropped, not freed.
  pHeader->pHead = nullptr;
  pHeader->pTail = nullptr;
  pHeader->type = type;
}

GLListHeader* GLList_Alloc(int32_t type, int32_t extra) {
  // Refuses an `extra` that would overflow the sum. The extra bytes follow the header and are left
  // uninitialised; the header is a fixed block, so DeallocMPPtr releases it.
  if (extra < 0 || extra > 0x7FFFFFFF - static_cast<int32_t>(sizeof(GLListHeader))) return nullptr;
  auto* header = static_cast<GLListHeader*>(
      AllocMPPtr(static_cast<int32_t>(sizeof(GLListHeader)) + extra));
  if (header != nullptr) GLList_Init(header, type);
  return header;
}

// Puts pSrc before pDest, or at the end when pDest is null. The node must not be in a list
// already, as its old neighbours would still point to it.
GLListNode* GLList_Attach(GLListHeader* pHeader, GLListNode* pSrc, GLListNode* pDest) {
  if (pDest == nullptr) {
    if (pHeader->pTail != nullptr) {
      pHeader->pTail->pNext = pSrc;
      pSrc->pPrev = pHeader->pTail;
      pSrc->pNext = nullptr;
      pHeader->pTail = pSrc;
    } else {
      pSrc->pPrev = nullptr;
      pSrc->pNext = nullptr;
      pHeader->pHead = pSrc;
      pHeader->pTail = pSrc;
    }
    return pSrc;
  }
  pSrc->pNext = pDest;
  // Must read pDest's old predecessor before pDest->pPrev is replaced two steps later: putting B
  // before C in A, C links A to B first, then C back to B.
  pSrc->pPrev = pDest->pPrev;
  if (pDest->pPrev != nullptr) pDest->pPrev->pNext = pSrc;
  pDest->pPrev = pSrc;
  // Inserting before the first node makes the new node the head; the tail cannot change on this
  // path.
  if (pHeader->pHead == pDest) pHeader->pHead = pSrc;
  return pSrc;
}

void GLList_Remove(GLListHeader* pHeader, GLListNode* pNode) {
  // A missing neighbour means the node is at that end, so the header is corrected instead.
  // Removing the only node leaves both ends null.
  if (pNode->pNext != nullptr) {
    pNode->pNext->pPrev = pNode->pPrev;
  } else {
    pHeader->pTail = pNode->pPrev;
  }
  if (pNode->pPrev != nullptr) {
    pNode->pPrev->pNext = pNode->pNext;
  } else {
    pHeader->pHead = pNode->pNext;
  }
  // Clears the links so that the node can be attached again. A loop that removes nodes must fetch
  // pNext beforehand. The node itself is not freed.
  pNode->pPrev = nullptr;
  pNode->pNext = nullptr;
}

GLListNode* GLList_FindItemIndexed(GLListHeader* pHeader, int32_t index) {
  // Indices start at 0: index 2 takes two steps from the head, and one past the end gives null.
  if (index < 0) return nullptr;
  GLListNode* node = pHeader->pHead;
  while (node != nullptr && index-- > 0) node = node->pNext;
  return node;
}

int32_t GLList_NodeCount(const GLListHeader* pHeader) {
  // Counted afresh by walking the list, as the header keeps no total, so the cost grows with the
  // length.
  int32_t count = 0;
  for (const GLListNode* node = pHeader->pHead; node != nullptr; node = node->pNext) ++count;
  return count;
}
