// The network library's object tree: a root with its services, each service with its sessions,
// each session with its players, each player with the messages queued for it. Every child lives
// in its parent's intrusive list and is deleted with it; the caller only ever holds 32-bit
// handles (index and generation) that the handle table turns back into objects, so a deleted
// or foreign handle is refused instead of followed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orlix/orlix.h"
#include "orlix/results.h"
#include "orlix/transport.h"

namespace orlix {

// --- handles -----------------------------------------------------------------------------------

enum class Kind : uint8_t { kNone, kRoot, kService, kSession, kPlayer, kMessage };

// A new handle for object (never 0). Raises kOrlixNoMemory when the table is full.
OrlixHandle RegisterHandle(Kind kind, void* object);
// Makes the handle dead; later lookups of it fail.
void ReleaseHandle(OrlixHandle handle);
// The live object of that kind behind the handle, or null.
void* LookUpHandle(OrlixHandle handle, Kind kind);

class Orlix;
class OrlixService;
class OrlixSession;
class OrlixPlayer;
class OrlixMessage;

template <class T> struct KindOf;
template <> struct KindOf<Orlix> { static constexpr Kind value = Kind::kRoot; };
template <> struct KindOf<OrlixService> { static constexpr Kind value = Kind::kService; };
template <> struct KindOf<OrlixSession> { static constexpr Kind value = Kind::kSession; };
template <> struct KindOf<OrlixPlayer> { static constexpr Kind value = Kind::kPlayer; };
template <> struct KindOf<OrlixMessage> { static constexpr Kind value = Kind::kMessage; };

// The object behind a handle of T's kind, or null.
template <class T> T* Find(OrlixHandle handle) {
  return static_cast<T*>(LookUpHandle(handle, KindOf<T>::value));
}
// The same, raising kOrlixInvalidObject for a null, dead or foreign handle.
template <class T> T& Resolve(OrlixHandle handle) {
  T* object = Find<T>(handle);
  if (object == nullptr) Raise(kOrlixInvalidObject);
  return *object;
}

// --- lists -------------------------------------------------------------------------------------

// Base of every object that stands in a list; deleting it through this base deletes it all.
class Linkable {
 public:
  virtual ~Linkable() = default;
  Linkable(const Linkable&) = delete;
  Linkable& operator=(const Linkable&) = delete;

 protected:
  Linkable() = default;
};

// A list node; it owns its object.
struct PLink {
  explicit PLink(std::unique_ptr<Linkable> o) : object(std::move(o)) {}
  std::unique_ptr<Linkable> object;
  PLink* next = nullptr;
};

// A singly linked list of owned nodes with head and tail.
class PList {
 public:
  PList() = default;
  ~PList() { Clear(); }
  PList(const PList&) = delete;
  PList& operator=(const PList&) = delete;

  void Clear();                // deletes every node with its object
  void Append(PLink* node);    // takes the node
  void Prepend(PLink* node);   // takes the node
  PLink* First() const { return head_; }
  PLink* Last() const { return tail_; }
  PLink* Next(const PLink* node) const { return node == nullptr ? head_ : node->next; }
  // Unlinks and deletes the node with its object; a node of another list changes nothing.
  void Remove(PLink* node);
  // Removes every node whose object answers true.
  template <class F> void RemoveIf(F&& doomed);

  // Appends a new node holding object and returns the object.
  template <class T> T* AppendObject(std::unique_ptr<T> object) {
    T* raw = object.get();
    Append(new PLink(std::move(object)));
    return raw;
  }
  // Visits every object as T, in list order.
  template <class T, class F> void ForEach(F&& visit) const {
    for (PLink* n = head_; n != nullptr; n = n->next) visit(static_cast<T&>(*n->object));
  }
  int32_t Count() const;

 private:
  PLink* head_ = nullptr;
  PLink* tail_ = nullptr;
};

template <class F> void PList::RemoveIf(F&& doomed) {
  PLink* n = head_;
  while (n != nullptr) {
    PLink* following = n->next;
    if (doomed(*n->object)) Remove(n);
    n = following;
  }
}

// The array of handles a Find call hands out, with its own count: the two are replaced together
// or not at all, so a failed Find leaves the previous array and count as they were.
struct HandleArray {
  std::unique_ptr<OrlixHandle[]> entries;  // never null once built, even with no entries
  int32_t count = 0;
  const OrlixHandle* data() const { return entries.get(); }
};

// --- the tree ----------------------------------------------------------------------------------

class Orlix {
 public:
  explicit Orlix(const Guid& application);
  ~Orlix();
  Orlix(const Orlix&) = delete;
  Orlix& operator=(const Orlix&) = delete;

  OrlixHandle handle = 0;
  Guid application{};
  PList services;
  HandleArray serviceArray;
  int32_t recordedError = 0;  // a failure inside an enumeration callback, for its Find call
};

class OrlixService final : public Linkable {
 public:
  OrlixService(Orlix& owner, const Guid& provider, std::string name, uint32_t minor,
               uint32_t major);
  ~OrlixService() override;

  OrlixHandle handle = 0;
  Guid provider{};
  std::string name;
  uint32_t minorVersion = 0;
  uint32_t majorVersion = 0;
  // The transport object, made on first need: at level 3 where the platform has it, else 2.
  TransportPtr<DirectPlay> directPlay;
  bool asyncEnumerating = false;
  PList sessions;
  HandleArray sessionArray;
  Orlix* owner = nullptr;
};

class OrlixSession final : public Linkable {
 public:
  OrlixSession(OrlixService& owner, const Guid& instance, std::string name, uint32_t flags,
               uint32_t maxPlayers);
  ~OrlixSession() override;

  OrlixHandle handle = 0;
  Guid instance{};  // all zero for a session this machine created
  std::string name;
  uint32_t flags = 0;
  bool seen = true;
  uint32_t maxPlayers = 0;
  bool guaranteed = false;  // the caps report guaranteed delivery: the own protocol stays off
  uint32_t timeoutMs = 0;   // resend period of the own protocol
  PList players;
  HandleArray playerArray;
  bool joined = false;
  OrlixService* owner = nullptr;
};

class OrlixPlayer final : public Linkable {
 public:
  OrlixPlayer(OrlixSession* owner, uint32_t id, std::string name);
  ~OrlixPlayer() override;

  OrlixHandle handle = 0;
  uint32_t id = 0;
  std::string name;
  bool seen = true;
  std::vector<uint8_t> sharedData;  // the last shared data read (OrlixPlayer_GetData)
  PList queue;                      // messages received for this player, oldest first
  bool handedOut = false;           // the queue's first message went to the caller
  // This machine's acknowledged sending towards the player: 1 idle (next tag 1), 2 tag 1 out,
  // 3 idle (next tag 2), 4 tag 2 out.
  int32_t linkState = 1;
  // The tag the next new data packet from the player must carry, 1 or 2.
  int32_t expectedTag = 1;
  OrlixSession* owner = nullptr;  // none for the System player
};

class OrlixMessage final : public Linkable {
 public:
  OrlixMessage(OrlixPlayer& receiver, const OrlixPlayer& sender, const uint8_t* bytes,
               uint32_t size);
  ~OrlixMessage() override;

  OrlixHandle handle = 0;
  // The sender by handle and identifier: a sender deleted while its message waits leaves a
  // dead handle, never a dangling pointer.
  OrlixHandle sender = 0;
  uint32_t senderId = 0;
  std::vector<uint8_t> data;
  OrlixPlayer* receiver = nullptr;
};

// The sender of every system message: identifier 0, name "System", in no session.
OrlixPlayer& SystemPlayer();

// --- lookups -----------------------------------------------------------------------------------

// Identifier 0 gives the System player; an identifier not in the list raises kOrlixUnknownPlayer.
OrlixPlayer& PlayerById(OrlixSession& session, uint32_t id);
OrlixPlayer* FindPlayerById(OrlixSession& session, uint32_t id);  // null when absent (0 too)
bool HasPlayer(const OrlixSession& session, uint32_t id);
bool HasSession(const OrlixService& service, const Guid& instance);
// Raises kOrlixUnknownSession when absent.
OrlixSession& SessionByInstance(OrlixService& service, const Guid& instance);

// Replaces array with one entry per object of list, in list order. On failure (kOrlixNoMemory)
// the previous array and count stay.
template <class T> void RebuildArray(HandleArray& array, const PList& list) {
  const int32_t n = list.Count();
  std::unique_ptr<OrlixHandle[]> fresh(new OrlixHandle[n > 0 ? n : 1]);
  int32_t i = 0;
  list.ForEach<T>([&](const T& child) { fresh[i++] = child.handle; });
  array.entries = std::move(fresh);
  array.count = n;
}

}  // namespace orlix
