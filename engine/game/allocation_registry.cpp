/*
 * Hands out zeroed heap blocks and keeps a fixed table of them, so that what the game modules
 * still hold can be freed in one sweep. AllocMem fills the first free slot, FreeMem empties it
 * again, and InitMemAlloc runs FreeMem over the recorded blocks, which leaves pointers kept
 * elsewhere dangling.
 */
#include "engine/game/allocation_registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/game/debug_aids.h"
#include "platform/state_reset.h"

MEM_ALLOC alloc[kMaxAllocs];
int numAllocs = 0;

void* AllocMem(const char* name, long size) {
  if (name == nullptr) name = "";
  // A zero-byte request still yields a distinct block, so callers can record and free it.
  void* block = nullptr;
  int error = 0;
  if (size >= 0) {
    errno = 0;
    block = std::calloc(size > 0 ? static_cast<size_t>(size) : 1u, 1u);
    // Read at once, before another library call can change errno.
    error = errno;
  } else {
    error = EINVAL;
  }
  if (block == nullptr) {
    DebugMessageF("Memory Allocation of %s buffer of %ld bytes failed! Error code %#08x", name,
                  size, static_cast<unsigned>(error));
    return nullptr;
  }

  for (MEM_ALLOC& slot : alloc) {
    if (slot.ptr != nullptr) continue;
    slot.ptr = block;
    slot.size = size;
    slot.active = 1;
    // strncpy adds no terminator when the name has 15 or more characters, so the next line sets
    // it.
    std::strncpy(slot.bufName, name, kAllocNameLength);
    slot.bufName[kAllocNameLength] = '\0';
    ++numAllocs;
    return block;
  }
  DebugMessage("Too many Allocations to record!");
  return block;
}

int FreeMem(void* ptr) {
  if (ptr == nullptr) return 0;
  for (MEM_ALLOC& slot : alloc) {
    if (slot.ptr != ptr) continue;
    std::free(ptr);
    // Nulling ptr is what marks the slot free for AllocMem.
    slot = MEM_ALLOC{};
    --numAllocs;
    if (numAllocs < 0) DebugMessage("Number of allocations and de-allocations doesn't match!");
    return 1;
  }
  return 0;
}

void InitMemAlloc() {
  for (MEM_ALLOC& slot : alloc) {
    if (slot.ptr != nullptr) FreeMem(slot.ptr);
  }
}

long RecordedAllocBytes() {
  long total = 0;
  for (const MEM_ALLOC& slot : alloc) {
    if (slot.ptr != nullptr) total += slot.size;
  }
  return total;
}

void memstatus(const char* text) {}

void PrintMemoryAllocs() {}

void CheesyHeapCheck(const char* text) {
  DebugMessage(text);
  constexpr size_t kStep = 4096;
  constexpr size_t kLimit = 4u * 1024u * 1024u;
  // Sizes run 16, 4112, 8208 and so on below 4 MiB, with one block held at a time.
  for (size_t size = 16; size < kLimit; size += kStep) {
    void* block = std::malloc(size);
    // Touch both ends so the exercise reaches the pages, not just the bookkeeping.
    if (block != nullptr) {
      static_cast<volatile char*>(block)[0] = 0;
      static_cast<volatile char*>(block)[size - 1] = 0;
    }
    std::free(block);
  }
}

KESTRANE_STATE_RESET(kResetPools, [] {
  InitMemAlloc();
});
