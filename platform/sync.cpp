/*
 * Recursive mutexes are kept in a registry keyed by number, so a handle is looked up and not
 * dereferenced. Waiting, releasing and closing hold the registry lock just long enough to get the
 * object's shared pointer, then work under the object's own lock. A blocked waiter therefore holds
 * up no other handle, and its object outlives a close.
 */
#include "platform/sync.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/clock.h"

namespace plat {
namespace {

struct MutexObject {
  std::mutex m;
  std::condition_variable cv;
  std::thread::id owner;
  uint32_t depth = 0;
  bool closed = false;
};

// Handles are counted up from 1 and never reused.
struct Registry {
  std::mutex m;
  std::unordered_map<uintptr_t, std::shared_ptr<MutexObject>> objects;
  uintptr_t next = 1;
};

// Allocated once and not destroyed, so calls made during program exit still find a live registry.
Registry& R() {
  static Registry* r = new Registry;
  return *r;
}

std::shared_ptr<MutexObject> Find(HMUTEX h) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.m);
  auto it = r.objects.find(reinterpret_cast<uintptr_t>(h));
  return it == r.objects.end() ? nullptr : it->second;
}

}  // namespace

HMUTEX CreateMutexA(void*, bool initialOwner, const char* name) {
  if (name != nullptr) return nullptr;
  auto object = std::make_shared<MutexObject>();
  if (initialOwner) {
    object->owner = std::this_thread::get_id();
    object->depth = 1;
  }
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.m);
  const uintptr_t id = r.next++;
  r.objects.emplace(id, std::move(object));
  return reinterpret_cast<HMUTEX>(id);
}

uint32_t WaitForSingleObject(HMUTEX h, uint32_t ms) {
  std::shared_ptr<MutexObject> o = Find(h);
  if (!o) return WAIT_FAILED;
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(o->m);
  // Closed counts as available so that waiters wake; the check after the wait turns that into
  // WAIT_FAILED.
  auto available = [&] { return o->closed || o->depth == 0 || o->owner == me; };
  if (ms == INFINITE) {
    o->cv.wait(lock, available);
  } else if (ms == 0 || UsingVirtualClock()) {
    // Time does not pass on its own on the virtual clock: a limited wait only tries.
    if (!available()) return WAIT_TIMEOUT;
  } else if (!o->cv.wait_for(lock, std::chrono::milliseconds(ms), available)) {
    return WAIT_TIMEOUT;
  }
  if (o->closed) return WAIT_FAILED;
  o->owner = me;
  ++o->depth;
  return WAIT_OBJECT_0;
}

bool ReleaseMutex(HMUTEX h) {
  std::shared_ptr<MutexObject> o = Find(h);
  if (!o) return false;
  std::lock_guard<std::mutex> lock(o->m);
  if (o->depth == 0 || o->owner != std::this_thread::get_id()) return false;
  // An owner that waited twice has depth 2: its first release leaves 1 and wakes nobody, its
  // second frees the mutex.
  if (--o->depth == 0) {
    o->owner = {};
    o->cv.notify_all();
  }
  return true;
}

bool CloseHandle(HMUTEX h) {
  std::shared_ptr<MutexObject> o;
  {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.m);
    auto it = r.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == r.objects.end()) return false;
    o = std::move(it->second);
    r.objects.erase(it);
  }
  // The handle is already unregistered, so new waits fail in Find while threads already waiting
  // are woken here.
  std::lock_guard<std::mutex> lock(o->m);
  o->closed = true;
  o->cv.notify_all();
  return true;
}

}  // namespace plat
