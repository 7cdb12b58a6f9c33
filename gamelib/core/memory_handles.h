// Library memory: fixed blocks (MP pointers), movable blocks behind handles (MP handles),
// reference-counted handles, the pool record, and the doubly linked list.
//
// A movable block is reached only through LockMPHandle; while its lock count is 0 it may move
// (every resize of an unlocked block moves it, so a stale address shows up at once under the
// sanitizer). A locked block never moves: resizing it works only in place, and growing it beyond
// its first allocation fails. A freed handle is recognised as such: locking it gives null and
// the other calls treat it as unknown. All calls are thread-safe.
#pragma once

#include <cstdint>

struct MPHandleTag;
// A movable block; null is no block.
using MPHandle = MPHandleTag*;
// A movable block that begins with MPRefType.
using MPRefHandle = MPHandle;

struct MPRefType {
  int16_t refCount;
};

// --- start-up and plain fixed blocks ---------------------------------------------------------

// 1 when at least `minMem` bytes of memory are available (logged under bit 0x10), else 0.
int32_t InitGLMMgr(int32_t wantMemSize, int32_t minMem);
void ShutDownGLMem();
// 0 for type 1, the available physical memory for type 0, the available virtual memory for any
// other type; capped at 0x7FFFFFFF, as every caller keeps it in a 32-bit value.
uint32_t ExGetMaxMem(int32_t type);
// A fixed block of `len` bytes rounded up to a multiple of 4; null for len < 1. These are MP
// pointers: DeallocMPPtr, GetMPPtrSize and ResizeMPPtr accept them.
void* PGetMem(int32_t len);
void* ExGetMem(int32_t len);
void ExFreeMem(void* ptr);
void* ExGetDOSMem(int32_t len);

// --- handles and pointers ---------------------------------------------------------------------

MPHandle AllocMPHandle(int32_t size);
void* AllocMPPtr(int32_t size);
void DeallocMPHandle(MPHandle mp);
void DeallocMPPtr(void* p);
// lock != 0: adds a lock and returns the block's address (null for a null or freed handle);
// lock == 0: takes a lock away and returns null.
void* LockMPHandle(MPHandle in, int32_t lock);
// Sizes in bytes; 0 for null or unknown.
int32_t GetMPHandleSize(MPHandle mp);
int32_t GetMPPtrSize(const void* p);
// 0 on success, 1 on failure; contents are kept up to the smaller size.
int32_t ResizeMPHandle(MPHandle mp, int32_t newSize);
int32_t ResizeMPPtr(void* p, int32_t newSize);
MPHandle MPDuplicateHandle(MPHandle mp);
MPHandle CopyToMPHandle(const void* p, int32_t size);
// Grows the block by `size` and moves the bytes from `offset` on up by `size`; 1, or 0 when the
// block cannot grow or `offset` lies outside it.
int32_t InsertMPHandle(MPHandle mp, int32_t offset, int32_t size);
// 1 for a live movable block, 0 for null, a freed handle or any other value.
int32_t IsMPHandle(MPHandle in);
int32_t GetMPHandleLockState(MPHandle in);
int32_t GetMPHandlePurgeState(MPHandle in);
void SetMPHandlePurgeState(MPHandle in, int32_t flag);
void MoveMPHandleLow(MPHandle in);
void SetMPHandleUserInfo(MPHandle mp, int32_t val);
int32_t CompactMP(int32_t need);
int32_t GetMPHandleUserInfo(MPHandle mp);

// Bytes held in movable and fixed blocks now, and the most held at once since the last
// ResetMPPeakBytes (which starts the high-water mark again from what is held now). Tests and
// fuzz targets bound what a reader of outside data allocates with them.
int64_t GetMPBytesHeld();
int64_t GetMPPeakBytes();
void ResetMPPeakBytes();

// Reference counts live in the block's first 16 bits.
int32_t DeallocMPRefHandle(MPRefHandle mrh);
void AddRefMPRefHandle(MPRefHandle mrh);
int32_t SetMPRefHandleCount(MPRefHandle mrh, int32_t value);
int32_t GetMPRefHandleCount(MPRefHandle mrh);

// --- the pool record (bookkeeping only) -------------------------------------------------------

using MPUserFreeProc = int32_t (*)(int32_t need);

struct MemPoolHandle {
  void* ptr;
  int32_t len;
  int16_t flags;
  int16_t user;
};

struct MemPool {
  void* start;
  int32_t len;
  int32_t handleSetCount;
  int32_t info;
  MPUserFreeProc userFree;
  int32_t freeHint;
  MemPoolHandle handleSets[1];
};

struct MemPoolReport {
  int32_t totalMem;
  int32_t freeMem;
  int32_t largestBlock;
  int32_t dataHandleCount;
  int32_t spaceHandleCount;
  int32_t setsInUse;
};

extern MemPool* activeMemPool;
extern void* memPoolStartPtr;
extern void* memPoolEndPtr;
extern int32_t memPoolMaxHandleSets;
extern MemPoolHandle* memPoolHandleSets;
extern int32_t MPFreeHint;

MemPool* AllocNewMemPool(int32_t size, int32_t maxHandles);
MemPool* ActivateMemPool(MemPool* memPool);
MemPool* GetActiveMemPool();
void DeallocMemPool(MemPool* memPool);
MPUserFreeProc MPSetUserFreeProc(MPUserFreeProc proc);
int32_t MPSetFreeHint(int32_t hint);
uint32_t GetTotalMPFree();
uint32_t GetLargestMPBlock();
int32_t GetMPReport(MemPoolReport* mpReport);

// --- lists --------------------------------------------------------------------------------------

// A listed record begins with this node.
struct GLListNode {
  GLListNode* pPrev;
  GLListNode* pNext;
};

struct GLListHeader {
  GLListNode* pHead;
  GLListNode* pTail;
  int32_t type;
};

void GLList_Init(GLListHeader* pHeader, int32_t type);
// A fixed block (MP pointer) holding an initialised header followed by `extra` bytes.
GLListHeader* GLList_Alloc(int32_t type, int32_t extra);
// Inserts pSrc at the tail (pDest null) or just before pDest; returns pSrc.
GLListNode* GLList_Attach(GLListHeader* pHeader, GLListNode* pSrc, GLListNode* pDest);
void GLList_Remove(GLListHeader* pHeader, GLListNode* pNode);
GLListNode* GLList_FindItemIndexed(GLListHeader* pHeader, int32_t index);
int32_t GLList_NodeCount(const GLListHeader* pHeader);
