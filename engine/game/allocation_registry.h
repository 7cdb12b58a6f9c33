// The allocation registry: named, zero-filled heap blocks of the game modules.
//
// Every block is recorded with a short name so that the whole set can be released at the end
// of a game. The registry is a fixed table; a block allocated while it is full is still handed
// out but is not recorded (FreeMem will not know it).
#pragma once

inline constexpr int kMaxAllocs = 64;
inline constexpr int kAllocNameLength = 15;

// One registry slot. It never leaves memory, so it holds a native pointer.
struct MEM_ALLOC {
  short active;                        // 1 while the slot records a block
  char bufName[kAllocNameLength + 1];  // the block's name, zero-terminated
  void* ptr;                           // the block; null marks a free slot
  long size;                           // size in bytes
};

extern MEM_ALLOC alloc[kMaxAllocs];
extern int numAllocs;  // recorded blocks

// Allocates size zeroed bytes and records the block under name (its first 15 characters).
// Returns null when the heap refuses.
void* AllocMem(const char* name, long size);
// Frees a recorded block and returns 1; returns 0 and leaves ptr alone when it is null or
// not recorded.
int FreeMem(void* ptr);
// Frees every recorded block.
void InitMemAlloc();

// Total size of the recorded blocks.
long RecordedAllocBytes();

// Reporting hooks, kept for their call sites.
void memstatus(const char* text);
void PrintMemoryAllocs();
// Exercises the heap with a ladder of allocations.
void CheesyHeapCheck(const char* text);
