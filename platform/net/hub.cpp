/*
 * Simulates several machines, called roots, with a message transport and a millisecond clock of
 * their own, all inside one process. Every object shares one Hub::State: a message to another
 * object goes through Post, which applies silence, faults and delay, then either straight to
 * Deliver or into a queue that AdvanceTo empties as the clock reaches each due time. Deliver
 * numbers the arrival and the receiving object files it in its inbox until Receive takes it. Tasks
 * are cooperative fibers resumed in turn by Run; a wait inside a task yields to Run, while a wait
 * outside one moves the clock itself. An object needs a provider before Open, and a join finds
 * only sessions from that object's last EnumSessions.
 */
#include "platform/net/hub.h"

#include <ucontext.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <queue>
#include <set>
#include <stdexcept>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro and Clang through __has_feature below. When
// it is on, each switch between stacks has to be reported to it, or it misreads a task's stack.
#define KESTRANE_HUB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRANE_HUB_ASAN 1
#endif
#endif
#ifdef KESTRANE_HUB_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace plat::dp {

namespace {

// Each started task takes this much heap (1 MiB) for its stack. It does not grow, so task bodies
// must keep recursion and local arrays within it.
constexpr size_t kTaskStackSize = 1u << 20;
// Earlier orders two times only while they lie less than 2^31 ms apart. Capping a wait at 2^30 ms,
// about 12 days, keeps its end comparable with the clock.
constexpr uint32_t kLongestWait = 1u << 30;
// Bounds how often the destructor resumes a cancelled task that catches the unwinding and waits
// again; without a bound such a task would hold the destructor for ever.
constexpr int kCancelAttempts = 64;

// Before `b` on the wrapping clock.
bool Earlier(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// Writes little-endian whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The vector
// must already hold at + 4 bytes, as nothing is grown or checked here.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Builds the record for an event about one player. The count is the one after the event, so
// callers change the session first and count afterwards. Fields not written stay zero.
std::vector<uint8_t> SystemRecord(uint32_t type, DPID player, uint32_t playersAfter) {
  std::vector<uint8_t> record(kSysPlayerRecordSize, 0);
  PutU32(record, 0, type);
  PutU32(record, 4, DPPLAYERTYPE_PLAYER);
  PutU32(record, kSysPlayerOffset, player);
  PutU32(record, 12, playersAfter);
  return record;
}

// For events that name no player, such as a lost session or a new host; everything after the type
// stays zero.
std::vector<uint8_t> ShortRecord(uint32_t type) {
  std::vector<uint8_t> record(kSysShortRecordSize, 0);
  PutU32(record, 0, type);
  return record;
}

// Thrown out of a wait when the hub is destroyed with the task still waiting.
struct TaskCancelled {};

}  // namespace

class HubObject;

// For a system message `from` and `to` stay unused: Receive reports DPID_SYSMSG and
// DPID_ALLPLAYERS in their place.
struct HubMessage {
  DPID from = 0;
  DPID to = 0;
  bool system = false;
  bool detected = false;  // the others' verdict on a lost machine: passes its silence
  DPID about = 0;  // the player a destroy record names
  // Stamped by Deliver, so it numbers arrivals and not sends: a delayed message ranks by the
  // moment it got through.
  uint64_t order = 0;
  std::vector<uint8_t> bytes;
};

// A player who left stays in the session's map with `gone` set. That lets Send tell a lost player
// from an unknown id, and lets members still read his name and data until they have received his
// destroy record.
struct HubPlayer {
  DPID id = 0;
  int owner = -1;  // object slot
  std::string name;
  std::vector<uint8_t> data;
  bool gone = false;
};

// Sessions are never taken out of State::sessions, only marked not alive, because objects keep
// indices into that vector in session_ and found_.
struct HubSession {
  GUID instance{};
  GUID application{};
  std::string name;
  uint32_t flags = 0;
  uint32_t maxPlayers = 0;
  int provider = 0;
  int host = -1;              // object slot
  std::vector<int> members;   // object slots, in the order they came
  std::map<DPID, HubPlayer> players;
  // Ids are not reused within a session. They start at 1 because a zero in HubMessage::about means
  // that no player is named.
  DPID nextId = 1;
  bool alive = true;

  uint32_t ActivePlayers() const {
    uint32_t n = 0;
    for (const auto& [id, player] : players) n += player.gone ? 0 : 1;
    return n;
  }
};

struct HubRoot {
  std::string address;
  // Set by Crash and not taken back, whereas `silent` ends when EndSilence runs.
  bool dead = false;
  bool silent = false;
};

// `from` and `to` are object slots here, not roots and not player ids.
struct HubInFlight {
  uint32_t due;
  uint64_t order;
  int from;
  int to;
  HubMessage message;
};

// std::priority_queue keeps its greatest element on top, so calling the later item greater brings
// the earliest to the top. Equal due times fall back to the order of posting. Across the clock's
// wrap, due 0xFFFFFFF0 still comes out before due 0x10.
struct HubInFlightLater {
  bool operator()(const HubInFlight& a, const HubInFlight& b) const {
    if (a.due != b.due) return Earlier(b.due, a.due);
    return a.order > b.order;
  }
};

// What is under way from one object to another. `lastDue` means something only while `inFlight` is
// above zero; Post uses the two to keep messages of one pair in order.
struct HubChannel {
  uint32_t lastDue = 0;
  uint32_t inFlight = 0;
};

struct HubTask {
  int root = 0;
  std::function<void()> body;
  ucontext_t context{};
  std::unique_ptr<char[]> stack;
  bool started = false;
  bool done = false;
  bool waiting = false;
  uint32_t waitStart = 0;
  uint32_t waitMs = 0;
  HubObject* waitObject = nullptr;  // null: any object of the task's root
  bool cancelled = false;
  // An exception cannot travel from one stack to another, so TaskEntry parks it here and Run
  // throws it again on its own stack.
  std::exception_ptr error;
  void* fakeStack = nullptr;
};

// Held by shared pointer from the hub and from each object, so an object may outlive the hub;
// `destroyed` then tells it to leave the rest of the state alone.
struct Hub::State {
  std::vector<HubProvider> providers;
  std::vector<HubRoot> roots;
  std::vector<HubObject*> objects;  // by slot; null once released
  std::vector<std::unique_ptr<HubSession>> sessions;
  std::map<std::pair<int, int>, HubChannel> channels;
  std::priority_queue<HubInFlight, std::vector<HubInFlight>, HubInFlightLater> inFlight;
  std::vector<std::pair<uint32_t, int>> silenceEnds;  // when, root
  struct Fate {
    HubFate fate;
    uint32_t delayMs;
  };
  std::map<std::pair<int, int>, std::deque<Fate>> fates;  // by sending and receiving root
  HubSwitches switches;
  HubFaults faults;
  // State of NextRandom. SetFaults sets it from the seed, so the same seed and the same traffic
  // give the same faults.
  uint64_t random = 1;
  HubCounters counters;
  std::vector<HubCall> calls;
  uint32_t now = 0;
  uint32_t lostAfterMs = 5000;
  // The root for calls made outside tasks; a running task uses its own root instead.
  int currentRoot = 0;
  // One rising counter both for in-flight items and for arrivals. Only comparisons matter, so gaps
  // in the arrival numbers are harmless.
  uint64_t order = 0;
  bool destroyed = false;

  // Tasks are held by pointer because a body may spawn more while it runs: the vector may then
  // move its elements, but references to a HubTask on the suspended stacks must stay valid.
  std::vector<std::unique_ptr<HubTask>> tasks;
  // Index of the task whose stack is executing, or -1 while the scheduler or a caller outside the
  // tasks runs. Run and WaitHere branch on it.
  int running = -1;
  ucontext_t schedulerContext{};
  void* schedulerFakeStack = nullptr;
  const void* schedulerStackBottom = nullptr;
  size_t schedulerStackSize = 0;

  // Answers a value from 0 up to but not including 1: the top 53 bits of the mixed number, as many
  // as a double holds exactly, divided by 2^53.
  double NextRandom() {
    // splitmix64
    uint64_t z = (random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
  }

  int RootOfTask() const {
    return running >= 0 ? tasks[static_cast<size_t>(running)]->root : currentRoot;
  }

  void Record(int root, const char* call, uint32_t flags, int level) {
    calls.push_back(HubCall{root, call, flags, level});
  }

  // Sends between object slots. Only with `faulty` set can scheduled fates and random faults touch
  // the message; silence applies to both kinds unless the message is `detected`.
  void Post(int from, int to, HubMessage message, bool faulty);
  void Deliver(int to, HubMessage message);
  void AdvanceTo(uint32_t when);
  bool NextEvent(uint32_t* when) const;
  void Leave(HubObject* object, bool sessionLostToo);
  void EndSilence(int root);
  bool RootHasFresh(int root) const;
  void WaitHere(HubObject* object, uint32_t ms);
  bool TaskReady(const HubTask& task) const;
  void Resume(size_t index);
  void Yield();
  static void TaskEntry();
};

namespace {
// Carries the state into a new task's entry function, since makecontext portably passes only int
// arguments. Resume sets it just before the first switch, and TaskEntry reads it first thing.
thread_local Hub::State* enteringState = nullptr;
}

// One endpoint of the transport, living on one root and known to the hub by its slot. Players,
// names and shared data live in the session that all members see; the inbox, the private data and
// the last search belong to the object.
class HubObject final : public DirectPlay {
 public:
  HubObject(std::shared_ptr<Hub::State> state, int slot, int root, int level, int provider)
      : state_(std::move(state)), slot_(slot), root_(root), level_(level), provider_(provider) {}
  // The object leaves its session while its slot still points to it. After that the slot is null,
  // and messages still in flight to it are dropped by Deliver. Once the hub is gone there is no
  // session to leave.
  ~HubObject() override {
    if (!state_->destroyed) {
      Close();
      state_->objects[static_cast<size_t>(slot_)] = nullptr;
    }
  }

  int Level() const override { return level_; }
  int Root() const { return root_; }
  int Slot() const { return slot_; }
  // A message waits that arrived after the last receive that found nothing.
  bool Fresh() const {
    // The last message of a queue has its highest arrival number, so one look per sender is
    // enough. back() relies on inbox_ holding no empty queue, which Receive ensures by erasing a
    // queue it has emptied.
    for (const auto& [sender, waiting] : inbox_) {
      if (waiting.back().order > seen_) return true;
    }
    return false;
  }
  bool Dead() const { return state_->destroyed || state_->roots[static_cast<size_t>(root_)].dead; }

  HRESULT InitializeConnection(const void* address, uint32_t flags) override;
  HRESULT EnumSessions(DPSESSIONDESC2* description, uint32_t timeoutMs,
                       EnumSessionsCallback callback, void* context, uint32_t flags) override;
  HRESULT Open(DPSESSIONDESC2* description, uint32_t flags) override;
  HRESULT Close() override;
  HRESULT GetCaps(DPCAPS* caps, uint32_t flags) override;
  HRESULT EnumPlayers(const GUID* instance, EnumPlayersCallback callback, void* context,
                      uint32_t flags) override;
  HRESULT CreatePlayer(DPID* player, const DPNAME* name, void* event, const void* data,
                       uint32_t size, uint32_t flags) override;
  HRESULT SetPlayerName(DPID player, const DPNAME* name, uint32_t flags) override;
  HRESULT SetPlayerData(DPID player, const void* data, uint32_t size, uint32_t flags) override;
  HRESULT GetPlayerData(DPID player, void* data, uint32_t* size, uint32_t flags) override;
  HRESULT Send(DPID from, DPID to, uint32_t flags, const void* data, uint32_t size) override;
  HRESULT Receive(DPID* from, DPID* to, uint32_t flags, void* data, uint32_t* size) override;
  uint32_t TickCount() override { return state_->now; }
  void WaitForMessage(uint32_t ms) override;

  // What the hub does to the object.
  void Arrive(HubMessage message);
  void DropInbox() { inbox_.clear(); }
  // The inbox is left alone, so messages that arrived before the session ended can still be
  // received.
  void Detach() { session_ = -1; local_.clear(); }
  void MarkSessionLost() { sessionLost_ = true; }
  // Keeps a gone player visible to this object in EnumPlayers and GetPlayerData until Receive
  // hands out his destroy record, so that the caller's view changes in step with its messages.
  void ExpectDestroy(DPID player) { awaitingDestroy_.insert(player); }
  const std::vector<DPID>& LocalPlayers() const { return local_; }
  int SessionIndex() const { return session_; }

 private:
  HubSession* Session() const {
    return session_ < 0 ? nullptr : state_->sessions[static_cast<size_t>(session_)].get();
  }
  bool IsLocal(DPID player) const {
    return std::find(local_.begin(), local_.end(), player) != local_.end();
  }
  // A message is exposed to faults only if neither the provider nor the send flags guarantee it.
  // Needs a bound provider, which an open session implies.
  bool Faulty(uint32_t sendFlags) const {
    return !state_->providers[static_cast<size_t>(provider_)].guaranteed &&
           (sendFlags & DPSEND_GUARANTEED) == 0;
  }
  void SendTo(const HubPlayer& receiver, DPID from, const void* data, uint32_t size, bool faulty);
  // Success means that Session() is not null and provider_ is valid, which callers rely on.
  // Without a session the flag separates one that was lost from one that was never opened or was
  // closed.
  HRESULT SessionCheck() const {
    if (Dead()) return DPERR_SESSIONLOST;
    if (session_ < 0) return sessionLost_ ? DPERR_SESSIONLOST : DPERR_NOCONNECTION;
    return DP_OK;
  }

  std::shared_ptr<Hub::State> state_;
  int slot_;
  int root_;
  int level_;
  int provider_;  // -1: none yet
  // The address given to InitializeConnection. Empty means that a search takes hosts at any
  // address.
  std::string boundHost_;
  int session_ = -1;
  bool sessionLost_ = false;
  // Indices into State::sessions. Joining, and listing the players of a session not joined, look
  // only here.
  std::vector<int> found_;  // sessions of the last search
  std::vector<DPID> local_;
  std::set<DPID> awaitingDestroy_;
  // What DPSET_LOCAL stored: this object's private notes on any player, neither sent nor shown to
  // others.
  std::map<DPID, std::vector<uint8_t>> localData_;
  // Waiting messages, one queue per sender; `order` tells arrival across queues.
  std::map<DPID, std::deque<HubMessage>> inbox_;
  uint64_t seen_ = 0;  // the hub's arrival count at the last receive that found nothing
};

// --- channels and the clock ----------------------------------------------------------------

void Hub::State::Post(int from, int to, HubMessage message, bool faulty) {
  // Counted once per call, before anything can drop the message: a duplicated message adds one
  // here and up to two to `delivered`.
  ++counters.sent;
  HubObject* sender = objects[static_cast<size_t>(from)];
  HubObject* receiver = objects[static_cast<size_t>(to)];
  if (receiver == nullptr) return;
  // Silence on either side swallows the message. News of a departure has to pass, or the receiver
  // would keep the gone player in awaitingDestroy_ with no record coming to remove him.
  if (!message.detected) {
    bool silent = roots[static_cast<size_t>(receiver->Root())].silent ||
                  (sender != nullptr && roots[static_cast<size_t>(sender->Root())].silent);
    if (silent) {
      ++counters.lost;
      return;
    }
  }
  int copies = 1;
  uint32_t delay = 0;
  // Fates are looked up by root, not by object, so they apply to whichever objects of the two
  // machines talk next.
  auto chosen = sender != nullptr ? fates.find({sender->Root(), receiver->Root()}) : fates.end();
  // A scheduled fate replaces the random faults for this message and is used up by it. A message
  // that cannot fail leaves the queue of fates untouched.
  if (faulty && chosen != fates.end() && !chosen->second.empty()) {
    Fate fate = chosen->second.front();
    chosen->second.pop_front();
    switch (fate.fate) {
      case HubFate::kLose:
        ++counters.lost;
        return;
      case HubFate::kDuplicate:
        copies = 2;
        ++counters.duplicated;
        break;
      case HubFate::kDelay:
        delay = fate.delayMs;
        ++counters.delayed;
        break;
    }
  } else if (faulty) {
    // A number is drawn only for a fault whose chance is above zero, so switching one kind off
    // also changes which numbers the later draws get.
    if (faults.loss > 0 && NextRandom() < faults.loss) {
      ++counters.lost;
      return;
    }
    if (faults.duplicate > 0 && NextRandom() < faults.duplicate) {
      copies = 2;
      ++counters.duplicated;
    }
    if (faults.delay > 0 && NextRandom() < faults.delay) {
      // A maximum of zero counts as 1, so a delayed message is late by at least 1 ms. With a
      // maximum of 40, a draw of 0.5 gives 1 + 20 = 21 ms and the highest draws give 40.
      uint32_t most = std::max<uint32_t>(faults.maxDelayMs, 1);
      delay = 1 + static_cast<uint32_t>(NextRandom() * most);
      if (delay > most) delay = most;
      ++counters.delayed;
    }
  }
  HubChannel& channel = channels[{from, to}];
  uint32_t due = now + delay;
  // A message may not overtake an earlier one of the same pair. If one posted at 100 is due at
  // 150, another posted at 110 without delay is moved from 110 to 150, and its higher order number
  // keeps it second.
  if (channel.inFlight > 0 && Earlier(due, channel.lastDue)) due = channel.lastDue;
  for (int copy = 0; copy < copies; ++copy) {
    // Immediate delivery needs an empty channel as well as no delay; otherwise the message queues
    // behind what is under way. Each copy but the last is a real copy, and the last one takes the
    // original's bytes.
    if (channel.inFlight == 0 && due == now) {
      Deliver(to, copy + 1 < copies ? message : std::move(message));
    } else {
      ++channel.inFlight;
      channel.lastDue = due;
      inFlight.push(HubInFlight{due, ++order, from, to,
                                copy + 1 < copies ? message : std::move(message)});
    }
  }
}

// The last step of every route into an inbox. A released object or a crashed root drops the
// message here without counting it as lost.
void Hub::State::Deliver(int to, HubMessage message) {
  HubObject* receiver = objects[static_cast<size_t>(to)];
  if (receiver == nullptr || receiver->Dead()) return;
  ++counters.delivered;
  message.order = ++order;
  receiver->Arrive(std::move(message));
}

// Finds the earliest moment at which a message falls due or a silence ends. `when` is written only
// if there is one. Waits of tasks are not included; Run adds those itself.
bool Hub::State::NextEvent(uint32_t* when) const {
  bool any = false;
  auto consider = [&](uint32_t t) {
    if (!any || Earlier(t, *when)) *when = t;
    any = true;
  };
  if (!inFlight.empty()) consider(inFlight.top().due);
  for (const auto& [t, root] : silenceEnds) consider(t);
  return any;
}

// Moves from event to event rather than straight to `when`, so each delivery happens with `now` at
// its due time and anything it triggers is timed from there.
void Hub::State::AdvanceTo(uint32_t when) {
  for (;;) {
    uint32_t next = 0;
    if (!NextEvent(&next) || Earlier(when, next)) break;
    // An event can already be overdue after SetClock has jumped ahead. It is then handled at the
    // present time, as this loop does not turn the clock back.
    if (Earlier(now, next)) now = next;
    while (!inFlight.empty() && !Earlier(now, inFlight.top().due)) {
      HubInFlight item = inFlight.top();
      inFlight.pop();
      HubChannel& channel = channels[{item.from, item.to}];
      // Taken off the count before delivery, so a channel that has run empty lets the next message
      // through at once.
      if (channel.inFlight > 0) --channel.inFlight;
      Deliver(item.to, std::move(item.message));
    }
    // Messages due at the same moment have been delivered before a silent machine is given up.
    // After an erase the index stays, because the next entry has moved into its place.
    for (size_t i = 0; i < silenceEnds.size();) {
      if (!Earlier(now, silenceEnds[i].first)) {
        int root = silenceEnds[i].second;
        silenceEnds.erase(silenceEnds.begin() + static_cast<std::ptrdiff_t>(i));
        EndSilence(root);
      } else {
        ++i;
      }
    }
  }
  if (Earlier(now, when)) now = when;
}

// The object leaves its session: its players are destroyed for the others (after what it sent
// them), a host hands over, and a session without members ends.
void Hub::State::Leave(HubObject* object, bool sessionLostToo) {
  int index = object->SessionIndex();
  if (index < 0) return;
  HubSession& session = *sessions[static_cast<size_t>(index)];
  int slot = object->Slot();
  // Taken out of the members first, so the object gets no destroy records about its own players
  // and cannot be chosen as the next host.
  session.members.erase(std::remove(session.members.begin(), session.members.end(), slot),
                        session.members.end());
  std::vector<DPID> leaving = object->LocalPlayers();
  // All leaving players are marked before counting, so each record carries the final number: if
  // two of five leave, both records say 3.
  for (DPID id : leaving) session.players[id].gone = true;
  uint32_t left = session.ActivePlayers();
  for (DPID id : leaving) {
    for (int member : session.members) {
      objects[static_cast<size_t>(member)]->ExpectDestroy(id);
      HubMessage message;
      message.system = true;
      message.detected = true;
      message.about = id;
      message.bytes = SystemRecord(DPSYS_DESTROYPLAYERORGROUP, id, left);
      // Posted from the leaver's slot so that it queues behind the leaver's delayed messages: the
      // others get his last words before his destroy record.
      Post(slot, member, std::move(message), false);
    }
  }
  object->Detach();
  // The object's own notice goes straight to Deliver, since it comes from its own machine and not
  // over a channel.
  if (sessionLostToo) {
    object->MarkSessionLost();
    HubMessage lost;
    lost.system = true;
    lost.bytes = ShortRecord(DPSYS_SESSIONLOST);
    Deliver(slot, std::move(lost));
  }
  // Must come before the host is replaced, because that takes the front of `members`.
  if (session.members.empty()) {
    session.alive = false;
    return;
  }
  if (session.host != slot) return;
  if ((session.flags & DPSESSION_MIGRATEHOST) == 0) {
    // Nobody takes over: the session ends for everyone.
    for (int member : session.members) {
      HubObject* other = objects[static_cast<size_t>(member)];
      HubMessage lost;
      lost.system = true;
      lost.detected = true;
      lost.bytes = ShortRecord(DPSYS_SESSIONLOST);
      Post(slot, member, std::move(lost), false);
      // The other members are out at once, even if the record waits behind delayed messages. Their
      // calls that need a session answer DPERR_SESSIONLOST from here on, while Receive still gets
      // the record.
      other->Detach();
      other->MarkSessionLost();
    }
    session.members.clear();
    session.alive = false;
    return;
  }
  // The machine of the lowest remaining player takes over; without players, the oldest member.
  int next = session.members.front();
  // The map runs in rising id order, so the first player still present has the lowest id: with 1
  // gone and 2 and 4 left, the owner of 2 becomes host.
  for (const auto& [id, player] : session.players) {
    if (!player.gone) {
      next = player.owner;
      break;
    }
  }
  session.host = next;
  HubMessage host;
  host.system = true;
  host.detected = true;
  host.bytes = ShortRecord(DPSYS_HOST);
  Post(slot, next, std::move(host), false);
}

// The others give up on a silent machine. Its traffic flows again, but its objects have been put
// out of their sessions and find a session-lost record, so they have to join anew.
void Hub::State::EndSilence(int root) {
  roots[static_cast<size_t>(root)].silent = false;
  for (HubObject* object : objects) {
    if (object != nullptr && object->Root() == root && object->SessionIndex() >= 0) {
      Leave(object, true);
    }
  }
}

bool Hub::State::RootHasFresh(int root) const {
  for (HubObject* object : objects) {
    if (object != nullptr && object->Root() == root && object->Fresh()) return true;
  }
  return false;
}

// --- tasks ---------------------------------------------------------------------------------

bool Hub::State::TaskReady(const HubTask& task) const {
  if (task.done) return false;
  // A task that has not started, is not waiting or is cancelled can run at once; a cancelled one
  // has to run in order to unwind.
  if (!task.started || !task.waiting || task.cancelled) return true;
  bool message = task.waitObject != nullptr ? task.waitObject->Fresh()
                                            : RootHasFresh(task.root);
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms. A
  // wait of 0 counts as 1 ms, because a task looping on zero waits would otherwise be ready in
  // every pass and Run would never move the clock.
  return message || now - task.waitStart >= std::max<uint32_t>(task.waitMs, 1);
}

// First function on a task's own stack. No exception may leave it, as there is no caller's frame
// below to catch it: a cancellation ends here quietly and anything else is kept for Run.
void Hub::State::TaskEntry() {
  Hub::State* state = enteringState;
#ifdef KESTRANE_HUB_ASAN
  // Also learns the bounds of the scheduler's stack, which the switches back to it have to name.
  __sanitizer_finish_switch_fiber(nullptr, &state->schedulerStackBottom,
                                  &state->schedulerStackSize);
#endif
  HubTask& task = *state->tasks[static_cast<size_t>(state->running)];
  try {
    task.body();
  } catch (const TaskCancelled&) {
  } catch (...) {
    task.error = std::current_exception();
  }
  task.done = true;
#ifdef KESTRANE_HUB_ASAN
  // A null first argument tells the sanitizer that this fiber will not be resumed, so it can
  // release the fiber's fake stack.
  __sanitizer_start_switch_fiber(nullptr, state->schedulerStackBottom,
                                 state->schedulerStackSize);
#endif
  // Returning resumes the scheduler (uc_link).
}

// Runs one task until it waits or ends; both bring control back to the line after swapcontext. To
// be called from the scheduler's stack only.
void Hub::State::Resume(size_t index) {
  HubTask& task = *tasks[index];
  running = static_cast<int>(index);
  if (!task.started) {
    task.started = true;
    task.stack.reset(new char[kTaskStackSize]);
    getcontext(&task.context);
    task.context.uc_stack.ss_sp = task.stack.get();
    task.context.uc_stack.ss_size = kTaskStackSize;
    // Where control goes when TaskEntry returns. swapcontext below fills schedulerContext anew at
    // each switch, so it always names the latest call of Resume.
    task.context.uc_link = &schedulerContext;
    makecontext(&task.context, &Hub::State::TaskEntry, 0);
    enteringState = this;
  }
  // Cleared before the switch, so a task that comes back without waiting again is not taken for a
  // waiting one.
  task.waiting = false;
#ifdef KESTRANE_HUB_ASAN
  __sanitizer_start_switch_fiber(&schedulerFakeStack, task.stack.get(), kTaskStackSize);
#endif
  swapcontext(&schedulerContext, &task.context);
#ifdef KESTRANE_HUB_ASAN
  __sanitizer_finish_switch_fiber(schedulerFakeStack, nullptr, nullptr);
#endif
  running = -1;
}

// Goes back to the scheduler from the running task's stack and returns when the task is next
// resumed. `running` must name the calling task.
void Hub::State::Yield() {
  HubTask& task = *tasks[static_cast<size_t>(running)];
#ifdef KESTRANE_HUB_ASAN
  __sanitizer_start_switch_fiber(&task.fakeStack, schedulerStackBottom, schedulerStackSize);
#endif
  swapcontext(&task.context, &schedulerContext);
#ifdef KESTRANE_HUB_ASAN
  __sanitizer_finish_switch_fiber(task.fakeStack, &schedulerStackBottom, &schedulerStackSize);
#endif
  // Thrown on the task's own stack, so the destructors in its body run on the way out to
  // TaskEntry.
  if (task.cancelled) throw TaskCancelled{};
}

// Waits for a message for `object` (null: for any object of the current root) or `ms`.
void Hub::State::WaitHere(HubObject* object, uint32_t ms) {
  ms = std::min(ms, kLongestWait);
  int root = RootOfTask();
  auto ready = [&] { return object != nullptr ? object->Fresh() : RootHasFresh(root); };
  if (running >= 0) {
    HubTask& task = *tasks[static_cast<size_t>(running)];
    // A cancelled task goes back to the hub at every wait (and unwinds when resumed), even one
    // that swallowed the unwinding and waits again.
    if (task.cancelled) {
      Yield();
      return;
    }
    // A message that is already fresh ends the wait before it starts, without giving other tasks a
    // turn.
    if (ready()) return;
    task.waiting = true;
    task.waitStart = now;
    task.waitMs = ms;
    task.waitObject = object;
    Yield();
    return;
  }
  if (ready()) return;
  // Outside a task nobody else moves the clock, so the wait does it, event by event, and stops at
  // the first fresh message. At 100 with a wait of 50 and a message due at 120 it ends at 120,
  // otherwise at 150. Tasks do not run meanwhile.
  uint32_t end = now + std::max<uint32_t>(ms, 1);
  while (!ready() && Earlier(now, end)) {
    uint32_t next = end;
    uint32_t event = 0;
    if (NextEvent(&event) && Earlier(event, next)) next = event;
    // An overdue event would give a step of zero or less. One millisecond ahead makes progress,
    // and AdvanceTo handles the overdue event on the way.
    if (!Earlier(now, next)) next = now + 1;
    AdvanceTo(next);
  }
}

// --- the object ----------------------------------------------------------------------------

void HubObject::Arrive(HubMessage message) {
  // System messages share one queue under DPID_SYSMSG, whichever machine caused them.
  DPID sender = message.system ? DPID_SYSMSG : message.from;
  inbox_[sender].push_back(std::move(message));
}

void HubObject::WaitForMessage(uint32_t ms) {
  if (state_->destroyed) return;
  state_->WaitHere(this, ms);
}

HRESULT HubObject::InitializeConnection(const void* address, uint32_t flags) {
  if (Dead()) return DPERR_SESSIONLOST;
  // Recorded before the checks, so refused calls appear in the list as well.
  state_->Record(root_, "InitializeConnection", flags, level_);
  if (level_ < 3) return DPERR_UNSUPPORTED;
  // A provider given to CreateDirectPlay counts as a connection too, so such an object is refused
  // here.
  if (provider_ >= 0) return DPERR_ALREADYINITIALIZED;
  if (flags != 0) return DPERR_INVALIDFLAGS;
  uint32_t size = CompoundAddressSize(address);
  ParsedAddress parsed;
  // The size is checked against the limit before anything is parsed. A failure here or in the
  // search below leaves the object unbound, so the call can be repeated.
  if (size > kMaxAddressSize || !ParseCompoundAddress(address, size, &parsed)) {
    return DPERR_INVALIDPARAMS;
  }
  for (size_t i = 0; i < state_->providers.size(); ++i) {
    if (state_->providers[i].id == parsed.provider) {
      provider_ = static_cast<int>(i);
      boundHost_ = parsed.host;
      return DP_OK;
    }
  }
  return DPERR_UNAVAILABLE;
}

// Answers from the hub's own table of sessions: nothing is sent and no time passes. The callback
// gets each match and then a null description with DPESC_TIMEDOUT, unless it returned false
// earlier.
HRESULT HubObject::EnumSessions(DPSESSIONDESC2* description, uint32_t timeoutMs,
                                EnumSessionsCallback callback, void* context, uint32_t flags) {
  if (Dead()) return DPERR_SESSIONLOST;
  state_->Record(root_, "EnumSessions", flags, level_);
  if (provider_ < 0) return DPERR_NOCONNECTION;
  if (description == nullptr || description->size != sizeof(DPSESSIONDESC2)) {
    return DPERR_INVALIDPARAMS;
  }
  // Stopping needs no callback, so it is answered before the callback is checked, and the results
  // of the last search stay.
  if ((flags & DPENUMSESSIONS_STOPASYNC) != 0) return DP_OK;
  if (callback == nullptr) return DPERR_INVALIDPARAMS;
  const HubProvider& provider = state_->providers[static_cast<size_t>(provider_)];
  if ((flags & DPENUMSESSIONS_ASYNC) != 0 && provider.synchronousSearchOnly) {
    return DPERR_UNSUPPORTED;
  }
  GUID wanted = description->application;
  // Each search replaces the last one's results; a session found only earlier can no longer be
  // joined.
  found_.clear();
  uint32_t timeout = timeoutMs != 0 ? timeoutMs : provider.timeoutMs;
  if (!state_->switches.searchOnlyTimesOut) {
    for (size_t i = 0; i < state_->sessions.size(); ++i) {
      HubSession& session = *state_->sessions[i];
      if (!session.alive || session.provider != provider_) continue;
      if (wanted != GUID_NULL && session.application != wanted) continue;
      HubObject* host = state_->objects[static_cast<size_t>(session.host)];
      if (host == nullptr) continue;
      const HubRoot& hostRoot = state_->roots[static_cast<size_t>(host->Root())];
      // A session is found through its host, so one whose host is silent or dead stays hidden even
      // if other members can still be reached.
      if (hostRoot.silent || hostRoot.dead) continue;
      if (!boundHost_.empty() && hostRoot.address != boundHost_) continue;
      uint32_t players = session.ActivePlayers();
      if ((flags & DPENUMSESSIONS_ALL) == 0 && players >= session.maxPlayers) continue;
      // Noted before the callback runs, so a join made from inside the callback finds it.
      found_.push_back(static_cast<int>(i));
      // A copy, so the pointer handed to the callback stays valid even if the session is renamed
      // during the call. It ends with this round of the loop, so a callback must copy what it
      // wants to keep.
      std::string name = session.name;
      DPSESSIONDESC2 found{};
      found.size = sizeof found;
      found.flags = session.flags;
      found.instance = session.instance;
      found.application = session.application;
      found.maxPlayers = session.maxPlayers;
      found.currentPlayers = players;
      found.name = name.c_str();
      if (!callback(&found, &timeout, 0, context)) return DP_OK;
    }
  }
  callback(nullptr, &timeout, DPESC_TIMEDOUT, context);
  return DP_OK;
}

// Creates or joins, with DPOPEN_CREATE winning if both flags are set. No player is made and nobody
// is told; that happens in CreatePlayer.
HRESULT HubObject::Open(DPSESSIONDESC2* description, uint32_t flags) {
  if (Dead()) return DPERR_SESSIONLOST;
  state_->Record(root_, "Open", flags, level_);
  if (description == nullptr || description->size != sizeof(DPSESSIONDESC2)) {
    return DPERR_INVALIDPARAMS;
  }
  if (session_ >= 0) return DPERR_ALREADYINITIALIZED;
  if (provider_ < 0) return DPERR_NOCONNECTION;
  if ((flags & DPOPEN_CREATE) != 0) {
    if (FAILED(state_->switches.hostResult)) return state_->switches.hostResult;
    const char* name = description->name != nullptr ? description->name : "";
    if (std::strlen(name) > kMaxNameLength) return DPERR_INVALIDPARAMS;
    auto session = std::make_unique<HubSession>();
    size_t index = state_->sessions.size();
    session->instance = GUID{{0x4B, 0x48, 0x55, 0x42}};
    for (size_t i = 0; i < 8; ++i) {
      // The session's index plus one, little-endian, makes the instance unique within this hub:
      // the third session has 3 in byte 8 and zeros after it.
      session->instance.bytes[8 + i] = static_cast<uint8_t>((index + 1) >> (8 * i));
    }
    session->application = description->application;
    session->name = name;
    session->flags = description->flags;
    uint32_t most = description->maxPlayers;
    // Zero asks for no particular limit and gets the largest one, as does a number above it.
    session->maxPlayers = most == 0 || most > kMaxSessionPlayers ? kMaxSessionPlayers : most;
    session->provider = provider_;
    session->host = slot_;
    session->members.push_back(slot_);
    // The creator learns the new session's instance through its own description.
    description->instance = session->instance;
    state_->sessions.push_back(std::move(session));
    session_ = static_cast<int>(index);
    sessionLost_ = false;
    return DP_OK;
  }
  if ((flags & DPOPEN_JOIN) != 0) {
    if (FAILED(state_->switches.joinResult)) return state_->switches.joinResult;
    for (int index : found_) {
      HubSession& session = *state_->sessions[static_cast<size_t>(index)];
      if (session.instance != description->instance) continue;
      // The session ended after the search, so the join fails as if it had not been found.
      if (!session.alive) break;
      session.members.push_back(slot_);
      session_ = index;
      sessionLost_ = false;
      // Destroy records of an earlier session do not concern this one, whose ids start at 1 again
      // and could be mistaken for the old ones.
      awaitingDestroy_.clear();
      return DP_OK;
    }
    return DPERR_NOSESSIONS;
  }
  return DPERR_INVALIDFLAGS;
}

// Succeeds with or without a session. The provider and the last search are kept, so the object can
// open again; clearing sessionLost_ makes later calls answer DPERR_NOCONNECTION instead.
HRESULT HubObject::Close() {
  if (state_->destroyed) return DP_OK;
  if (session_ >= 0) state_->Leave(this, false);
  inbox_.clear();
  awaitingDestroy_.clear();
  sessionLost_ = false;
  return DP_OK;
}

HRESULT HubObject::GetCaps(DPCAPS* caps, uint32_t flags) {
  if (Dead()) return DPERR_SESSIONLOST;
  state_->Record(root_, "GetCaps", flags, level_);
  if (caps == nullptr || caps->size != sizeof(DPCAPS)) return DPERR_INVALIDPARAMS;
  // Needed before the lines below, which use provider_ as an index and follow Session() without a
  // test.
  if (HRESULT hr = SessionCheck(); FAILED(hr)) return hr;
  const HubProvider& provider = state_->providers[static_cast<size_t>(provider_)];
  *caps = DPCAPS{};
  caps->size = sizeof(DPCAPS);
  caps->flags = provider.guaranteed ? DPCAPS_GUARANTEEDSUPPORTED : 0;
  caps->maxBufferSize = kMaxMessageSize;
  caps->maxPlayers = Session()->maxPlayers;
  caps->maxLocalPlayers = Session()->maxPlayers;
  caps->timeout = provider.timeoutMs;
  return DP_OK;
}

HRESULT HubObject::EnumPlayers(const GUID* instance, EnumPlayersCallback callback,
                               void* context, uint32_t flags) {
  if (Dead()) return DPERR_SESSIONLOST;
  state_->Record(root_, "EnumPlayers", flags, level_);
  if (callback == nullptr) return DPERR_INVALIDPARAMS;
  struct Entry {
    DPID id;
    std::string name;
  };
  // Ids and names are copied out before the first callback, because a callback may create players
  // or close the session and so change the map being walked.
  std::vector<Entry> entries;
  if ((flags & DPENUMPLAYERS_SESSION) != 0) {
    if (instance == nullptr) return DPERR_INVALIDPARAMS;
    HubSession* session = nullptr;
    for (int index : found_) {
      HubSession& candidate = *state_->sessions[static_cast<size_t>(index)];
      // Only sessions of this object's last search qualify, and only while they live, so the
      // caller need not be a member.
      if (candidate.instance == *instance && candidate.alive) session = &candidate;
    }
    if (session == nullptr) return DPERR_NOSESSIONS;
    for (const auto& [id, player] : session->players) {
      if (player.gone) continue;
      if (entries.size() >= kMaxSessionPlayers) break;
      entries.push_back(Entry{id, player.name});
    }
  } else {
    if (HRESULT hr = SessionCheck(); FAILED(hr)) return hr;
    for (const auto& [id, player] : Session()->players) {
      // A player who left is still listed until this object has received his destroy record.
      // Sessions looked at from outside skip such players, as no record is due there.
      if (player.gone && awaitingDestroy_.count(id) == 0) continue;
      bool local = player.owner == slot_;
      if ((flags & DPENUMPLAYERS_LOCAL) != 0 && !local) continue;
      if ((flags & DPENUMPLAYERS_REMOTE) != 0 && local) continue;
      entries.push_back(Entry{id, player.name});
    }
  }
  for (const Entry& entry : entries) {
    DPNAME name{};
    name.size = sizeof name;
    name.longName = entry.name.c_str();
    if (!callback(entry.id, DPPLAYERTYPE_PLAYER, &name, 0, context)) break;
  }
  return DP_OK;
}

// All checks come before the first change, so a refused call uses up no id and leaves no half-made
// player.
HRESULT HubObject::CreatePlayer(DPID* player, const DPNAME* name, void* /*event*/,
                                const void* data, uint32_t size, uint32_t /*flags*/) {
  if (player == nullptr || (data == nullptr && size != 0)) return DPERR_INVALIDPARAMS;
  if (HRESULT hr = SessionCheck(); FAILED(hr)) return hr;
  const char* text = name != nullptr && name->longName != nullptr ? name->longName : "";
  if (std::strlen(text) > kMaxNameLength) return DPERR_INVALIDPARAMS;
  if (size > kMaxPlayerDataSize) return DPERR_BUFFERTOOLARGE;
  HubSession& session = *Session();
  if (session.ActivePlayers() >= session.maxPlayers) return DPERR_CANTADDPLAYER;
  DPID id = session.nextId++;
  HubPlayer& made = session.players[id];
  made.id = id;
  made.owner = slot_;
  made.name = text;
  if (size != 0) made.data.assign(static_cast<const uint8_t*>(data),
                                  static_cast<const uint8_t*>(data) + size);
  local_.push_back(id);
  // Counted after the insertion, so the others are told a number that includes the new player.
  uint32_t count = session.ActivePlayers();
  for (int member : session.members) {
    // The caller learns the id through `player`, so only the other members get a record.
    if (member == slot_) continue;
    HubMessage message;
    message.system = true;
    message.bytes = SystemRecord(DPSYS_CREATEPLAYERORGROUP, id, count);
    state_->Post(slot_, member, std::move(message), false);
  }
  *player = id;
  return DP_OK;
}

// The name changes in the shared session at once; the record only tells the others to look again.
// An unknown or departed player is reported before the question of ownership.
HRESULT HubObject::SetPlayerName(DPID player, const DPNAME* name, uint32_t /*flags*/) {
  if (HRESULT hr = SessionCheck(); FAILED(hr)) return hr;
  HubSession& session = *Session();
  auto found = session.players.find(player);
  if (found == session.players.end() || found->second.gone) return DPERR_INVALIDPLAYER;
  if (!IsLocal(player)) return DPERR_ACCESSDENIED;
  const char* text = name != nullptr && name->longName != nullptr ? name->longName : "";
  if (std::strlen(text) > kMaxNameLength) return DPERR_INVALIDPARAMS;
  found->second.name = text;
  for (int member : session.members) {
    if (member == slot_) continue;
    HubMessage message;
    message.system = true;
    message.bytes = SystemRecord(DPSYS_SETPLAYERORGROUPNAME, player, session.ActivePlayers());
    state_->Post(slot_, member, std::move(message), false);
  }
  return DP_OK;
}

HRESULT HubObject::SetPlayerData(DPID player, const void* data, uint32_t size, uint32_t flags) {
  if (data == nullptr && size != 0) return DPERR_INVALIDPARAMS;
  if (size > kMaxPlayerDataSize) return DPERR_BUFFERTOOLARGE;
  if (HRESULT hr = SessionCheck(); FAILED(hr)) return hr;
  HubSession& session = *Session();
  auto found = session.players.find(player);
  if (found == session.players.end() || found->second.gone) return DPERR_INVALIDPLAYER;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> copy(bytes, bytes + size);
  // Private data may be kept on any present player, own or not. Shared data below may be set only
  // by the player's own object.
  if ((flags & DPSET_LOCAL) != 0) {
    localData_[player] = std::move(copy);
    return DP_OK;
  }
  if (!IsLocal(player)) return DPERR_ACCESSDENIED;
  // The other members see the new data at their next GetPlayerData; no message announces it.
  found->second.data = std::move(copy);
  return DP_OK;
}

HRESULT HubObject::GetPlayerData(DPID player, void* data, uint32_t* size, uint32_t flags) {
  if (size == nullptr) return DPERR_INVALIDPARAMS;
  if (HRESULT hr = SessionCheck(); FAILED(hr)) return hr;
  HubSession& session = *Session();
  auto found = session.players.find(player);
  // The data of a departed player stays readable until his destroy record has been received, which
  // lets a caller look him up while handling the record.
  if (found == session.players.end() ||
      (found->second.gone && awaitingDestroy_.count(player) == 0)) {
    return DPERR_INVALIDPLAYER;
  }
  static const std::vector<uint8_t> kNothing;
  const std::vector<uint8_t>* held = &found->second.data;
  if ((flags & DPGET_LOCAL) != 0) {
    auto local = localData_.find(player);
    // No private data yet is not an error: it reads as zero bytes.
    held = local == localData_.end() ? &kNothing : &local->second;
  }
  uint32_t needed = static_cast<uint32_t>(held->size());
  // The size works both ways. With 24 bytes held and 16 offered, nothing is copied and *size
  // becomes 24. A null buffer asks for the size alone, whatever *size says.
  if (needed > *size || (data == nullptr && needed != 0)) {
    *size = needed;
    return DPERR_BUFFERTOOSMALL;
  }
  if (needed != 0) std::memcpy(data, held->data(), needed);
  *size = needed;
  return DP_OK;
}

void HubObject::SendTo(const HubPlayer& receiver, DPID from, const void* data, uint32_t size,
                       bool faulty) {
  HubMessage message;
  message.from = from;
  message.to = receiver.id;
  if (size != 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    message.bytes.assign(bytes, bytes + size);
  }
  // A message to a player of the same object does not cross the network, so it skips silence,
  // faults and delay. Post is not there to count it as sent, so it is counted here.
  if (receiver.owner == slot_) {
    ++state_->counters.sent;
    state_->Deliver(slot_, std::move(message));
  } else {
    state_->Post(slot_, receiver.owner, std::move(message), faulty);
  }
}

HRESULT HubObject::Send(DPID from, DPID to, uint32_t flags, const void* data, uint32_t size) {
  if (size > kMaxMessageSize) return DPERR_SENDTOOBIG;
  if (data == nullptr && size != 0) return DPERR_INVALIDPARAMS;
  if (HRESULT hr = SessionCheck(); FAILED(hr)) return hr;
  if (!IsLocal(from)) return DPERR_INVALIDPLAYER;
  HubSession& session = *Session();
  bool faulty = Faulty(flags);
  if (to == DPID_ALLPLAYERS) {
    // Each receiver gets a message of its own, with its own luck. Other players of the sending
    // object are included, only the sending player is not. Delivery just queues, so the map does
    // not change during the loop.
    for (const auto& [id, player] : session.players) {
      if (id != from && !player.gone) SendTo(player, from, data, size, faulty);
    }
    return DP_OK;
  }
  auto found = session.players.find(to);
  if (found == session.players.end()) return DPERR_INVALIDPLAYER;
  if (found->second.gone) return DPERR_PLAYERLOST;
  SendTo(found->second, from, data, size, faulty);
  return DP_OK;
}

// Hands out the oldest matching arrival. If the buffer is too small, or with DPRECEIVE_PEEK, the
// message stays where it is and the next call finds it again.
HRESULT HubObject::Receive(DPID* from, DPID* to, uint32_t flags, void* data, uint32_t* size) {
  if (size == nullptr) return DPERR_INVALIDPARAMS;
  if ((flags & DPRECEIVE_FROMPLAYER) != 0 && from == nullptr) return DPERR_INVALIDPARAMS;
  if ((flags & DPRECEIVE_TOPLAYER) != 0 && to == nullptr) return DPERR_INVALIDPARAMS;
  if (Dead()) return DPERR_SESSIONLOST;
  bool byReceiver = (flags & DPRECEIVE_TOPLAYER) != 0 && (flags & DPRECEIVE_ALL) == 0;
  bool bySender = (flags & DPRECEIVE_FROMPLAYER) != 0 && (flags & DPRECEIVE_ALL) == 0;
  auto matches = [&](const HubMessage& message) {
    // System messages pass any filter by receiver, since they are meant for the whole object.
    return !byReceiver || message.system || message.to == *to;
  };
  std::deque<HubMessage>* queue = nullptr;
  size_t position = 0;
  uint64_t best = 0;
  for (auto& [sender, waiting] : inbox_) {
    if (bySender && sender != *from) continue;
    for (size_t i = 0; i < waiting.size(); ++i) {
      if (!matches(waiting[i])) continue;
      // With heads 7 and 5 in two queues the one numbered 5 is taken, so arrival order holds
      // across senders.
      if (queue == nullptr || waiting[i].order < best) {
        queue = &waiting;
        position = i;
        best = waiting[i].order;
      }
      break;  // later ones of this sender arrived later
    }
  }
  if (queue == nullptr) {
    // What has arrived so far no longer counts as fresh, even messages the filter passed over. If
    // the counter stands at 41 here, the next wait ends only with a message numbered 42 or more.
    seen_ = state_->order;
    return DPERR_NOMESSAGES;
  }
  HubMessage& message = (*queue)[position];
  uint32_t needed = static_cast<uint32_t>(message.bytes.size());
  if (needed > *size || (data == nullptr && needed != 0)) {
    *size = needed;
    return DPERR_BUFFERTOOSMALL;
  }
  if (needed != 0) std::memcpy(data, message.bytes.data(), needed);
  *size = needed;
  if (from != nullptr) *from = message.system ? DPID_SYSMSG : message.from;
  if (to != nullptr) *to = message.system ? DPID_ALLPLAYERS : message.to;
  if ((flags & DPRECEIVE_PEEK) == 0) {
    // With the destroy record taken, the player disappears from EnumPlayers and GetPlayerData too.
    if (message.system && message.about != 0) awaitingDestroy_.erase(message.about);
    // Read before the erase, which ends the life of `message`.
    DPID sender = message.system ? DPID_SYSMSG : message.from;
    queue->erase(queue->begin() + static_cast<std::ptrdiff_t>(position));
    if (queue->empty()) inbox_.erase(sender);
  }
  return DP_OK;
}

// --- the hub -------------------------------------------------------------------------------

std::vector<HubProvider> Hub::DefaultProviders() {
  HubProvider tcp;
  tcp.id = DPSPGUID_TCPIP;
  tcp.name = "TCP/IP Internet Connection";
  // Messages of a guaranteed provider are never faulty, so SetFaults and ScheduleFate have no
  // effect on them.
  tcp.guaranteed = true;
  tcp.timeoutMs = 500;
  HubProvider ipx;
  ipx.id = DPSPGUID_IPX;
  ipx.name = "IPX LAN Connection (UDP)";
  ipx.guaranteed = false;
  ipx.timeoutMs = 100;
  return {tcp, ipx};
}

HubProvider Hub::ModemProvider() {
  HubProvider modem;
  modem.id = DPSPGUID_MODEM;
  modem.name = "Modem Connection";
  modem.guaranteed = false;
  modem.timeoutMs = 100;
  // Makes EnumSessions refuse DPENUMSESSIONS_ASYNC with DPERR_UNSUPPORTED.
  modem.synchronousSearchOnly = true;
  return modem;
}

Hub::Hub(std::vector<HubProvider> providers) : state_(std::make_shared<State>()) {
  state_->providers = std::move(providers);
  // currentRoot starts at 0, so a first root has to exist before any object is made.
  AddRoot();
}

// Tasks are unwound while the state still works, so objects they release can leave their sessions
// properly. Only then is the state marked destroyed, after which objects that live on answer
// DPERR_SESSIONLOST.
Hub::~Hub() {
  // Tasks still waiting unwind from their wait; the stack of one that keeps waiting is freed
  // with what is left on it.
  for (size_t i = 0; i < state_->tasks.size(); ++i) {
    HubTask& task = *state_->tasks[i];
    // A task that never started has no stack, so there is nothing to unwind.
    if (!task.started || task.done) continue;
    task.cancelled = true;
    for (int attempt = 0; attempt < kCancelAttempts && !task.done; ++attempt) state_->Resume(i);
  }
  state_->tasks.clear();
  state_->destroyed = true;
  if (ActiveBackend() == this) InstallBackend(nullptr);
}

void Hub::Install() { InstallBackend(this); }

int Hub::AddRoot(const char* address) {
  HubRoot root;
  // Without an address the name comes from the count before adding: the first root becomes "root1"
  // although its index is 0.
  root.address = address != nullptr ? address : "root" + std::to_string(state_->roots.size() + 1);
  state_->roots.push_back(std::move(root));
  return static_cast<int>(state_->roots.size()) - 1;
}

int Hub::RootCount() const { return static_cast<int>(state_->roots.size()); }
// An unknown root makes at() throw before anything changes. Inside a task the setting has no
// effect on that task, whose own root takes precedence.
void Hub::SetCurrentRoot(int root) {
  (void)state_->roots.at(static_cast<size_t>(root));
  state_->currentRoot = root;
}
int Hub::CurrentRoot() const { return state_->RootOfTask(); }

// The machine's players leave at once and the others are told without delay. Use Silence for a
// machine whose loss is noticed only after a while.
void Hub::Crash(int root) {
  (void)state_->roots.at(static_cast<size_t>(root));
  for (HubObject* object : state_->objects) {
    if (object != nullptr && object->Root() == root) {
      state_->Leave(object, false);
      object->DropInbox();
    }
  }
  state_->roots[static_cast<size_t>(root)].dead = true;
}

// From now on traffic in both directions is lost, but the machine keeps its sessions until the
// time is up. At 1000 with the initial 5000 ms that is at 6000; a later SetLostAfterMs does not
// move it.
void Hub::Silence(int root) {
  (void)state_->roots.at(static_cast<size_t>(root));
  state_->roots[static_cast<size_t>(root)].silent = true;
  state_->silenceEnds.emplace_back(state_->now + state_->lostAfterMs, root);
}

void Hub::SetLostAfterMs(uint32_t ms) { state_->lostAfterMs = ms; }
HubSwitches& Hub::Switches() { return state_->switches; }

void Hub::SetFaults(const HubFaults& faults) {
  state_->faults = faults;
  state_->random = faults.seed;
}

// Settles what happens to the next messages between the two roots, one entry per message in the
// order scheduled. Guaranteed messages pass without using an entry.
void Hub::ScheduleFate(int fromRoot, int toRoot, HubFate fate, uint32_t delayMs) {
  (void)state_->roots.at(static_cast<size_t>(fromRoot));
  (void)state_->roots.at(static_cast<size_t>(toRoot));
  state_->fates[{fromRoot, toRoot}].push_back(State::Fate{fate, delayMs});
}

// Puts raw bytes in front of each object of the root that is in a session, past silence and
// faults. Bytes above the message limit are cut off. As no player is named in `about`, receiving
// it does not change which players are visible.
void Hub::InjectSystemMessage(int root, const void* bytes, uint32_t size) {
  (void)state_->roots.at(static_cast<size_t>(root));
  size = std::min(size, kMaxMessageSize);
  for (HubObject* object : state_->objects) {
    if (object == nullptr || object->Root() != root || object->SessionIndex() < 0) continue;
    HubMessage message;
    message.system = true;
    const auto* from = static_cast<const uint8_t*>(bytes);
    if (size != 0) message.bytes.assign(from, from + size);
    ++state_->counters.sent;
    state_->Deliver(object->Slot(), std::move(message));
  }
}

// Renames each living session of that name and tells nobody; a later search shows the new name.
bool Hub::RenameSession(const std::string& from, const std::string& to) {
  bool renamed = false;
  for (auto& session : state_->sessions) {
    if (session->alive && session->name == from) {
      session->name = to;
      renamed = true;
    }
  }
  return renamed;
}

const HubCounters& Hub::Counters() const { return state_->counters; }
const std::vector<HubCall>& Hub::Calls() const { return state_->calls; }
void Hub::ClearCalls() { state_->calls.clear(); }
uint32_t Hub::Now() const { return state_->now; }
uint32_t Hub::TickCount() { return state_->now; }
// Jumps without handling what falls due in between; the next AdvanceTo catches up with it.
void Hub::SetClock(uint32_t now) { state_->now = now; }
void Hub::Advance(uint32_t ms) { state_->AdvanceTo(state_->now + ms); }

// Only queues the body; it starts in Run. A task spawned by a running task is reached in the same
// pass, as Run reads the list's size anew at each step.
void Hub::Spawn(int root, std::function<void()> body) {
  (void)state_->roots.at(static_cast<size_t>(root));
  auto task = std::make_unique<HubTask>();
  task->root = root;
  task->body = std::move(body);
  state_->tasks.push_back(std::move(task));
}

// Resumes ready tasks in the order they were spawned until all are done, and moves the clock only
// when none can run. False means that the limit came first; the tasks stay, and another call
// continues them.
bool Hub::Run(uint32_t limitMs) {
  State& s = *state_;
  if (s.running >= 0) throw std::logic_error("Hub::Run called from inside a task");
  uint32_t start = s.now;
  for (;;) {
    bool unfinished = false;
    bool ran = false;
    for (size_t i = 0; i < s.tasks.size(); ++i) {
      HubTask& task = *s.tasks[i];
      if (task.done) continue;
      unfinished = true;
      if (!s.TaskReady(task)) continue;
      s.Resume(i);
      ran = true;
      if (task.error) {
        std::exception_ptr error = task.error;
        task.error = nullptr;
        std::rethrow_exception(error);
      }
    }
    if (!unfinished) break;
    if (ran) continue;
    // Everybody waits: on to the next moment something can happen.
    uint32_t next = 0;
    bool any = s.NextEvent(&next);
    for (const auto& task : s.tasks) {
      if (task->done || !task->waiting) continue;
      // Ends of waits are moments of interest too: the clock goes to the earliest of them or of
      // the transport's events.
      uint32_t end = task->waitStart + std::max<uint32_t>(task->waitMs, 1);
      if (!any || Earlier(end, next)) next = end;
      any = true;
    }
    // An overdue event must not hold the clock in place, so time moves on by at least 1 ms.
    if (!any || !Earlier(s.now, next)) next = s.now + 1;
    // Checked before moving: started at 1000 with a limit of 500, an event at 1500 is still
    // handled, while one at 1501 ends the run with the clock where it was.
    if (next - start > limitMs) return false;
    s.AdvanceTo(next);
  }
  s.tasks.clear();
  return true;
}

void Hub::Wait(uint32_t ms) { state_->WaitHere(nullptr, ms); }

HRESULT Hub::EnumerateProviders(EnumProvidersCallback callback, void* context) {
  for (const HubProvider& provider : state_->providers) {
    if (!callback(provider.id, provider.name.c_str(), provider.major, provider.minor, context)) {
      break;
    }
  }
  return DP_OK;
}

// Tells whether a creation would be accepted, without making an object. A null provider passes,
// since it can be chosen later.
HRESULT Hub::CheckCreate(const GUID* provider) {
  if (FAILED(state_->switches.createResult)) return state_->switches.createResult;
  if (provider == nullptr) return DP_OK;
  for (const HubProvider& known : state_->providers) {
    if (known.id == *provider) return DP_OK;
  }
  return DPERR_UNAVAILABLE;
}

HRESULT Hub::CreateDirectPlay(const GUID* provider, int level, DirectPlay** out) {
  if (out == nullptr) return DPERR_INVALIDPARAMS;
  *out = nullptr;
  if (level == 3 && state_->switches.levelTwoOnly) return DPERR_NOINTERFACE;
  if (level != 2 && level != 3) return DPERR_NOINTERFACE;
  // Stays -1 without a provider; the object then has to go through InitializeConnection, which
  // needs level 3, before it can search or open.
  int index = -1;
  if (provider != nullptr) {
    for (size_t i = 0; i < state_->providers.size(); ++i) {
      if (state_->providers[i].id == *provider) index = static_cast<int>(i);
    }
    if (index < 0) return DPERR_UNAVAILABLE;
  }
  // A slot is not given out again after its object is released, so a message still in flight to
  // the old object cannot reach a new one.
  int slot = static_cast<int>(state_->objects.size());
  // The object belongs for good to the root that is current now: the running task's, or the one
  // set by SetCurrentRoot.
  auto* made = new (std::nothrow) HubObject(state_, slot, state_->RootOfTask(), level, index);
  if (made == nullptr) return DPERR_OUTOFMEMORY;
  state_->objects.push_back(made);
  *out = made;
  return DP_OK;
}

}  // namespace plat::dp
