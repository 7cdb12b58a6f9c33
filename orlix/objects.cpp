#include "orlix/objects.h"

#include <deque>
#include <new>

#include "platform/state_reset.h"

namespace orlix {

[[noreturn]] void Raise(int32_t code) { throw OrlixError{code}; }

// --- handles -----------------------------------------------------------------------------------

namespace {

// A handle is the slot index in its low 20 bits and the slot's generation (1 to 4095) in its
// high 12, so it is never 0 and fits wherever the game keeps a 32-bit number. Freed slots are
// reused oldest first, and a slot whose generation would wrap is retired for good, so a dead
// handle never comes back to life.
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kMaxGeneration = (1u << (32 - kIndexBits)) - 1;

struct Slot {
  void* object = nullptr;
  Kind kind = Kind::kNone;
  uint32_t generation = 0;
};

// Slot 0 belongs to the System player for the whole run.
std::vector<Slot> slots(1);
std::deque<uint32_t> freeSlots;
std::vector<Orlix*> liveRoots;

OrlixHandle HandleOf(uint32_t index) { return (slots[index].generation << kIndexBits) | index; }

}  // namespace

OrlixHandle RegisterHandle(Kind kind, void* object) {
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.front();
    freeSlots.pop_front();
  } else {
    if (slots.size() > kIndexMask) Raise(kOrlixNoMemory);
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  Slot& s = slots[index];
  s.object = object;
  s.kind = kind;
  s.generation += 1;
  if (kind == Kind::kRoot) liveRoots.push_back(static_cast<Orlix*>(object));
  return HandleOf(index);
}

void ReleaseHandle(OrlixHandle handle) {
  const uint32_t index = handle & kIndexMask;
  if (index == 0 || index >= slots.size() || HandleOf(index) != handle) return;
  Slot& s = slots[index];
  if (s.kind == Kind::kRoot) std::erase(liveRoots, static_cast<Orlix*>(s.object));
  s.object = nullptr;
  s.kind = Kind::kNone;
  if (s.generation < kMaxGeneration) freeSlots.push_back(index);
}

void* LookUpHandle(OrlixHandle handle, Kind kind) {
  const uint32_t index = handle & kIndexMask;
  if (handle == 0 || index >= slots.size()) return nullptr;
  const Slot& s = slots[index];
  if (s.kind != kind || s.object == nullptr || HandleOf(index) != handle) return nullptr;
  return s.object;
}

// Roots a test left behind go with everything they own; the handle generations stay, so no
// handle of one test answers in the next.
KESTRANE_STATE_RESET(kResetState, [] {
  while (!liveRoots.empty()) delete liveRoots.back();
});

// --- lists -------------------------------------------------------------------------------------

void PList::Clear() {
  while (head_ != nullptr) {
    PLink* n = head_;
    head_ = n->next;
    if (head_ == nullptr) tail_ = nullptr;
    delete n;
  }
  tail_ = nullptr;
}

void PList::Append(PLink* node) {
  node->next = nullptr;
  if (tail_ == nullptr) {
    head_ = tail_ = node;
  } else {
    tail_->next = node;
    tail_ = node;
  }
}

void PList::Prepend(PLink* node) {
  node->next = head_;
  head_ = node;
  if (tail_ == nullptr) tail_ = node;
}

void PList::Remove(PLink* node) {
  PLink* before = nullptr;
  PLink* n = head_;
  while (n != nullptr && n != node) {
    before = n;
    n = n->next;
  }
  if (n == nullptr || node == nullptr) return;
  if (before == nullptr) {
    head_ = n->next;
  } else {
    before->next = n->next;
  }
  if (tail_ == n) tail_ = before;
  delete n;
}

int32_t PList::Count() const {
  int32_t n = 0;
  for (PLink* p = head_; p != nullptr; p = p->next) ++n;
  return n;
}

// --- the tree ----------------------------------------------------------------------------------

Orlix::Orlix(const Guid& app) : application(app) { handle = RegisterHandle(Kind::kRoot, this); }

Orlix::~Orlix() {
  serviceArray = {};
  services.Clear();
  ReleaseHandle(handle);
}

OrlixService::OrlixService(Orlix& root, const Guid& id, std::string n, uint32_t minor,
                           uint32_t major)
    : provider(id), name(std::move(n)), minorVersion(minor), majorVersion(major), owner(&root) {
  handle = RegisterHandle(Kind::kService, this);
}

OrlixService::~OrlixService() {
  ReleaseHandle(handle);
  sessionArray = {};
  // The sessions go before the transport object they were made with.
  sessions.Clear();
  directPlay.reset();
}

OrlixSession::OrlixSession(OrlixService& service, const Guid& id, std::string n, uint32_t f,
                           uint32_t maximum)
    : instance(id), name(std::move(n)), flags(f), maxPlayers(maximum), owner(&service) {
  handle = RegisterHandle(Kind::kSession, this);
}

OrlixSession::~OrlixSession() {
  ReleaseHandle(handle);
  playerArray = {};
  players.Clear();
}

OrlixPlayer::OrlixPlayer(OrlixSession* session, uint32_t identifier, std::string n)
    : id(identifier), name(std::move(n)), owner(session) {
  if (session != nullptr) handle = RegisterHandle(Kind::kPlayer, this);
}

OrlixPlayer::~OrlixPlayer() {
  if (owner != nullptr) ReleaseHandle(handle);
  queue.Clear();
}

OrlixMessage::OrlixMessage(OrlixPlayer& to, const OrlixPlayer& from, const uint8_t* bytes,
                           uint32_t size)
    : sender(from.handle), senderId(from.id), data(bytes, bytes + size), receiver(&to) {
  handle = RegisterHandle(Kind::kMessage, this);
}

OrlixMessage::~OrlixMessage() { ReleaseHandle(handle); }

OrlixPlayer& SystemPlayer() {
  // Made on first use and kept for the whole run; its handle is slot 0's.
  static OrlixPlayer* system = [] {
    auto* p = new OrlixPlayer(nullptr, 0, "System");
    slots[0] = Slot{p, Kind::kPlayer, 1};
    p->handle = HandleOf(0);
    return p;
  }();
  return *system;
}

// --- lookups -----------------------------------------------------------------------------------

OrlixPlayer* FindPlayerById(OrlixSession& session, uint32_t id) {
  for (PLink* n = session.players.First(); n != nullptr; n = n->next) {
    auto& p = static_cast<OrlixPlayer&>(*n->object);
    if (p.id == id) return &p;
  }
  return nullptr;
}

OrlixPlayer& PlayerById(OrlixSession& session, uint32_t id) {
  if (id == 0) return SystemPlayer();
  OrlixPlayer* p = FindPlayerById(session, id);
  if (p == nullptr) Raise(kOrlixUnknownPlayer);
  return *p;
}

bool HasPlayer(const OrlixSession& session, uint32_t id) {
  return FindPlayerById(const_cast<OrlixSession&>(session), id) != nullptr;
}

bool HasSession(const OrlixService& service, const Guid& instance) {
  for (PLink* n = service.sessions.First(); n != nullptr; n = n->next) {
    if (static_cast<OrlixSession&>(*n->object).instance == instance) return true;
  }
  return false;
}

OrlixSession& SessionByInstance(OrlixService& service, const Guid& instance) {
  for (PLink* n = service.sessions.First(); n != nullptr; n = n->next) {
    auto& s = static_cast<OrlixSession&>(*n->object);
    if (s.instance == instance) return s;
  }
  Raise(kOrlixUnknownSession);
}

}  // namespace orlix
