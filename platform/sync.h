// Mutex objects in the Win32 shape: recursive for their owner, waited for with or without a
// limit, and closeable. A handle is a number, never an address: a closed handle is recognised
// (waits on it fail at once) and is never handed out again, so a stale copy cannot reach
// another mutex. A thread waiting when the mutex is closed wakes and fails.
#pragma once
#include <cstdint>

namespace plat {

struct MutexTag;
using HMUTEX = MutexTag*;

constexpr uint32_t INFINITE = 0xFFFFFFFFu;
constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_ABANDONED = 0x80;
constexpr uint32_t WAIT_TIMEOUT = 0x102;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// A new mutex, owned by the calling thread when initialOwner is set; null on failure. Names
// are not supported: a named mutex would be shared between processes.
HMUTEX CreateMutexA(void* security, bool initialOwner, const char* name);
// WAIT_OBJECT_0 once the calling thread owns it (again), WAIT_TIMEOUT when ms passed first
// (0 only tries), WAIT_FAILED for a closed or unknown handle.
uint32_t WaitForSingleObject(HMUTEX mutex, uint32_t ms);
// Gives up one level of ownership; false when the caller does not own it.
bool ReleaseMutex(HMUTEX mutex);
// Closes the handle; whoever waits for it fails. False for a closed or unknown handle.
bool CloseHandle(HMUTEX mutex);

}  // namespace plat
