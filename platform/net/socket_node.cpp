/*
 * Runs one machine's part in a session over IPv4: it finds sessions with UDP probes, joins the
 * machines by a mesh of TCP connections and carries players and messages across it. The caller's
 * thread searches, opens and closes, while a thread in Run works the peers and sockets. The two
 * meet in state guarded by mu_: callers queue frames in outbox_ and wake the thread through a
 * pipe, and the thread fills inbox_ and signals cv_. A search must have found a session before
 * Join can enter it, and the thread must have ended before callers touch peers_.
 */
#include "platform/net/socket_node.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/state_reset.h"

namespace plat::dp::sock {
namespace {

// 64u << 20 is 67,108,864 bytes. The cap is tested before reading, not for each message, so the
// inbox can end somewhat above it.
constexpr size_t kInboxCap = 64u << 20;    // stop reading connections while this much waits
constexpr size_t kOutboxCap = 64u << 20;   // a peer that lets this much pile up is dropped
constexpr uint32_t kProbeEveryMs = 250;
constexpr uint32_t kSyncSearchMs = 400;
constexpr uint32_t kFoundForMs = 3000;     // an asynchronous search reports answers this recent
constexpr size_t kReadChunk = 65536;
// Used twice in Run, once for writing what is left and once for waiting on the peers' close, so an
// orderly end can take about two seconds.
constexpr uint32_t kCloseFlushMs = 1000;

// Milliseconds of the steady clock, so that a change of the system time neither expires a deadline
// nor makes a peer look silent.
uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// --- fault counters of the process ---
std::atomic<uint64_t> gDatagrams{0};
// The counters are atomic because every node of the process adds to them, each from its own
// thread.
std::atomic<uint64_t> gLost{0};
std::atomic<uint64_t> gDuplicated{0};
std::atomic<bool> gFaultsUsed{false};

// Prints the totals from its destructor, when the process ends normally. It stays silent unless
// some node was built with faults switched on.
struct FaultReport {
  ~FaultReport() {
    if (gFaultsUsed.load()) {
      std::fprintf(stderr, "network faults: %llu datagrams, %llu lost, %llu duplicated\n",
                   static_cast<unsigned long long>(gDatagrams.load()),
                   static_cast<unsigned long long>(gLost.load()),
                   static_cast<unsigned long long>(gDuplicated.load()));
    }
  }
};
FaultReport gFaultReport;

KESTRANE_STATE_RESET(kResetDevices, [] {
  gDatagrams = 0;
  gLost = 0;
  gDuplicated = 0;
  gFaultsUsed = false;
});

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Storing -1 makes a second call on the same descriptor do nothing, so clean-up paths may overlap
// without closing a number the system has since given to another file.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The two arguments differ in byte order: `addr` is already in network order, while `port` is in
// host order and converted here.
sockaddr_in Ipv4(uint32_t addr, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = addr;
  sa.sin_port = htons(port);
  return sa;
}

// Needed because binding to port 0 lets the system choose the number. Returns 0 when the socket
// cannot be asked.
uint16_t LocalPort(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

// The IPv4 addresses a host name or numeric address resolves to (network order).
bool Resolve(const std::string& host, std::vector<uint32_t>& out) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) return false;
  bool any = false;
  for (addrinfo* a = res; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
    const uint32_t addr = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    // Adds to what `out` already holds and leaves out repeats. An address that was there already
    // still counts as a success.
    if (std::find(out.begin(), out.end(), addr) == out.end()) out.push_back(addr);
    any = true;
  }
  freeaddrinfo(res);
  return any;
}

// A system record: the type; for the records that name a player, the player kind (1), the
// player and how many players the session holds after the change.
std::vector<uint8_t> SystemRecord(uint32_t type, uint32_t player, uint32_t players) {
  std::vector<uint8_t> r;
  auto u32 = [&r](uint32_t v) {
    // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(type);
  // A record that names no player is just the 4-byte type; one that names a player is 16 bytes
  // long.
  if (player != 0) {
    u32(1);
    u32(player);
    u32(players);
  }
  return r;
}

// A null application identifier serves as a wildcard when searching and when answering probes.
bool IsNull(const Guid& g) {
  return std::all_of(g.begin(), g.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

FaultCounts ProcessFaultCounts() {
  return FaultCounts{gDatagrams.load(), gLost.load(), gDuplicated.load()};
}

// One connection and what is known of the machine at its other end. While a session runs only the
// I/O thread uses it. Peers are held by pointer, so a Peer& stays valid when peers_ grows during a
// round.
struct Node::Peer {
  int fd = -1;
  bool initiator = false;   // this machine connected
  bool connecting = false;  // the connect has not completed yet
  bool joinHost = false;    // this machine's connection to the host it joins through
  bool hello = false;       // the peer's hello arrived: a machine of the session
  bool welcomed = false;    // joinHost: the welcome arrived
  bool rostered = false;    // its players arrived (each side sends them after its hello)
  // A dead peer stays in the list until the end of Poll, so indexes and references taken earlier
  // in the round hold. Code that walks peers_ has to skip it.
  bool dead = false;
  uint32_t machine = 0;     // known from the hello, or expected by an initiator
  uint32_t addr = 0;        // IPv4, network order
  uint16_t tcpPort = 0;
  uint16_t udpPort = 0;
  // Bytes received that do not yet make up a whole frame.
  std::vector<uint8_t> in;
  std::vector<uint8_t> out;
  // Bytes of `out` before this position have been handed to the kernel; the rest still waits.
  size_t outPos = 0;
  uint64_t lastHeard = 0;
  uint64_t lastSent = 0;
  uint64_t deadline = 0;    // for the hello
  // Datagram numbers count separately for each peer and direction; seqIn means nothing until
  // seqSeen is set.
  uint32_t seqOut = 0;
  uint32_t seqIn = 0;
  bool seqSeen = false;
};

Node::Node(Provider provider, const Settings& settings)
    : provider_(provider), settings_(settings) {
  std::random_device rd;
  // Carried by each probe and repeated in the answers, so that ReadAnswers can pass over replies
  // meant for another node.
  probeNonce_ = rd();
  // An xorshift generator stays at zero once its state is zero, so the lowest bit is forced to 1.
  // Seed 7 gives state 15, and seed 0 gives 1.
  rng_ = (settings_.faults.seed << 1) | 1;
  if (settings_.faults.Any()) gFaultsUsed = true;
}

Node::~Node() {
  Close();
  StopSearch();
}

// The thread must end first, since it uses the peers and sockets that are closed next. With no
// session open each step finds nothing to do. Unread messages are discarded, but the sessions
// found by a search are kept.
void Node::Close() {
  StopThread();
  for (auto& p : peers_) CloseFd(p->fd);
  peers_.clear();
  CloseSockets();
  std::lock_guard<std::mutex> lock(mu_);
  ResetSessionLocked();
}

// The caller holds mu_, and the I/O thread must not be running, because a running thread would go
// on with half-cleared session state.
void Node::ResetSessionLocked() {
  open_ = false;
  sessionLost_ = false;
  join_ = JoinState::None;
  self_ = host_ = 0;
  nextPlayer_ = 1;
  players_.clear();
  reserved_.clear();
  deferred_.clear();
  lostMachines_.clear();
  inbox_.clear();
  inboxBytes_ = 0;
  outbox_.clear();
  for (auto& [request, done] : answered_) done = true;  // a waiting CreatePlayer gives up
  cv_.notify_all();
}

// --- searching (caller's thread) --------------------------------------------------------------

Status Node::BindAddress(const std::string& text) {
  if (text.size() > kMaxAddressText) return Status::InvalidParams;
  const std::vector<NetworkAddress> list = ParseAddressList(text);
  if (list.empty()) return Status::InvalidParams;
  std::vector<uint32_t> resolved;
  if (!Resolve(list.front().host, resolved)) return Status::InvalidParams;
  // Only the first entry of the text is used, and it replaces the whole configured list. The
  // targets and sessions found so far belong to the old addresses, so both are forgotten.
  settings_.addresses = {list.front()};
  targetsResolved_ = false;
  found_.clear();
  return Status::Ok;
}

void Node::SendProbes() {
  // Names are resolved at the first probe and the result is kept, so repeated searches do not wait
  // for the name service again. BindAddress clears the flag.
  if (!targetsResolved_) {
    probeTargets_.clear();
    std::vector<NetworkAddress> list = settings_.addresses;
    if (list.empty()) list.push_back(NetworkAddress{"127.0.0.1", 0});
    if (list.size() > kMaxAddresses) list.resize(kMaxAddresses);
    for (const NetworkAddress& a : list) {
      std::vector<uint32_t> resolved;
      if (!Resolve(a.host, resolved)) continue;  // an entry that does not resolve is skipped
      for (uint32_t addr : resolved) {
        // Without a port, every port a host of this base port may have taken.
        if (a.port != 0) {
          probeTargets_.push_back(Target{addr, a.port, 1});
        } else {
          probeTargets_.push_back(Target{addr, settings_.basePort, kPortsTried});
        }
      }
    }
    targetsResolved_ = true;
  }
  const std::vector<uint8_t> probe =
      wire::MakeProbe(wire::Probe{searchApplication_, probeNonce_});
  for (const Target& t : probeTargets_) {
    // The range stops at the last valid port: starting at 65533 with 8 ports to try, only 65533,
    // 65534 and 65535 are probed.
    for (uint32_t i = 0; i < t.ports && t.port + i <= 65535; ++i) {
      const sockaddr_in sa = Ipv4(t.addr, static_cast<uint16_t>(t.port + i));
      // The result is ignored, because a probe that could not be sent ends like one that nobody
      // answered.
      sendto(searchFd_, probe.data(), probe.size(), MSG_DONTWAIT,
             reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    }
  }
}

void Node::ReadAnswers(uint64_t now) {
  // One byte more than the largest datagram, so that an oversized one shows a length above the
  // limit instead of being cut to a permitted one.
  std::vector<uint8_t> buf(wire::kMaxDatagram + 1);
  // The bound keeps a steady stream of datagrams from holding the caller here past its waiting
  // time.
  for (int i = 0; i < 256; ++i) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(searchFd_, buf.data(), buf.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) break;
    wire::Answer a;
    if (!wire::GetAnswer({buf.data(), static_cast<size_t>(n)}, a)) continue;
    if (a.nonce != probeNonce_) continue;
    if (!IsNull(searchApplication_) && a.application != searchApplication_) continue;
    // Entries are keyed by session, so a later answer from the same one refreshes its entry rather
    // than adding a second.
    FoundSession& s = found_[a.instance];
    s.application = a.application;
    s.instance = a.instance;
    s.name = a.name;
    s.flags = a.flags;
    s.maxPlayers = a.maxPlayers;
    s.currentPlayers = a.currentPlayers;
    s.players = std::move(a.players);
    // The address is the one the answer came from, while the port is the one stated inside it;
    // Join connects to this pair.
    s.hostAddress = from.sin_addr.s_addr;
    s.hostPort = a.tcpPort;
    s.seenMs = now;
  }
}

Status Node::Search(const Guid& application, bool async, uint32_t waitMs,
                    std::vector<FoundSession>& found) {
  found.clear();
  // Answers for another application are of no use to this search. Setting the last probe time to 0
  // makes the next test send probes at once.
  if (application != searchApplication_) {
    searchApplication_ = application;
    found_.clear();
    lastProbeMs_ = 0;
  }
  if (searchFd_ < 0) {
    searchFd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (searchFd_ < 0) return Status::Generic;
    const sockaddr_in any = Ipv4(htonl(INADDR_ANY), 0);
    if (bind(searchFd_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
      CloseFd(searchFd_);
      return Status::Generic;
    }
  }
  const uint64_t start = NowMs();
  uint64_t waitUntil = start;
  // An asynchronous search called again within 250 ms sends nothing and does not wait: after a
  // probe at 1000, a call at 1200 only collects what has arrived, and one at 1250 probes again. A
  // synchronous search probes each time and waits for 400 ms when given 0, and for 10 seconds at
  // most.
  if (!async || start - lastProbeMs_ >= kProbeEveryMs || lastProbeMs_ == 0) {
    SendProbes();
    lastProbeMs_ = start;
    // A synchronous search waits for the answers; an asynchronous one gives those close by a
    // moment to come in with this call rather than the next.
    waitUntil = start + (async ? 20 : (waitMs != 0 ? std::min<uint32_t>(waitMs, 10000)
                                                    : kSyncSearchMs));
  }
  // The answers are read before the time is tested, so even a call that does not wait picks up
  // what is already in the socket.
  for (;;) {
    const uint64_t now = NowMs();
    ReadAnswers(now);
    if (now >= waitUntil) break;
    pollfd pfd{searchFd_, POLLIN, 0};
    poll(&pfd, 1, static_cast<int>(waitUntil - now));
  }
  const uint64_t now = NowMs();
  // A synchronous search reports sessions that answered during this call; an asynchronous one goes
  // back 3000 ms, so at 10000 it takes answers from 7000 on. Older entries stay in found_ and can
  // still be joined.
  const uint64_t since = async ? (now > kFoundForMs ? now - kFoundForMs : 0) : start;
  for (const auto& [guid, s] : found_) {
    if (s.seenMs >= since) found.push_back(s);
  }
  return Status::Ok;
}

// Closes the socket only. Sessions already found remain available to Join and SessionPlayers.
void Node::StopSearch() { CloseFd(searchFd_); }

// --- opening ----------------------------------------------------------------------------------

Status Node::OpenSockets(bool host) {
  // Takes the same port number for UDP and TCP, or neither. The members are set only after every
  // step has worked, so a failed try leaves nothing behind and the next port can be tried.
  auto tryPort = [this](uint16_t port) -> bool {
    int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int tcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (udp < 0 || tcp < 0) {
      CloseFd(udp);
      CloseFd(tcp);
      return false;
    }
    const int one = 1;
    // Lets the listener take its port again while connections of an earlier session are still in
    // TIME_WAIT.
    setsockopt(tcp, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in sa = Ipv4(htonl(INADDR_ANY), port);
    if (bind(udp, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        bind(tcp, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(tcp, 64) != 0) {
      CloseFd(udp);
      CloseFd(tcp);
      return false;
    }
    // Asks for 4 MiB, to hold bursts of datagrams between two rounds of the thread; the system may
    // grant less.
    const int size = 4 << 20;
    setsockopt(udp, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    SetNonBlocking(udp);
    SetNonBlocking(tcp);
    udpFd_ = udp;
    listenFd_ = tcp;
    // Read back rather than copied from `port`: with port 0 the system picks the numbers, and the
    // two can differ.
    udpPort_ = LocalPort(udp);
    tcpPort_ = LocalPort(tcp);
    return true;
  };
  bool ok = false;
  for (uint32_t i = 0; i < kPortsTried && !ok; ++i) {
    // Ends the tries at the top of the port range. A base port of 0 skips the loop altogether.
    if (settings_.basePort + i > 65535 || settings_.basePort == 0) break;
    ok = tryPort(static_cast<uint16_t>(settings_.basePort + i));
  }
  // A joining machine that finds the ports taken is still reachable on ports of its own; only
  // a host must be where the searches look.
  if (!ok && !host) ok = tryPort(0);
  if (!ok) return Status::CantCreateSession;
  int pipeFds[2];
  // Both ends are non-blocking: a caller that writes a wake-up never waits for a full pipe, and
  // the thread's draining loop ends when the pipe is empty.
  if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    CloseSockets();
    return Status::Generic;
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  return Status::Ok;
}

void Node::CloseSockets() {
  CloseFd(udpFd_);
  CloseFd(listenFd_);
  CloseFd(wakeRead_);
  CloseFd(wakeWrite_);
  tcpPort_ = udpPort_ = 0;
}

bool Node::StartThread() {
  // Cleared before the thread exists, or a flag left from the last session would end the new
  // thread at once.
  stopping_ = false;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {  // no thread to be had: the session cannot run
    return false;
  }
  return true;
}

void Node::StopThread(bool abandon) {
  // Lets Close run when no session was ever started, and more than once.
  if (!thread_.joinable()) return;
  abandon_ = abandon;
  // The flags are set before the wake-up byte is written, so the thread sees them when poll
  // returns. The caller must not hold mu_, because the thread may need it before it can end.
  stopping_ = true;
  Wake();
  thread_.join();
}

void Node::Wake() {
  if (wakeWrite_ < 0) return;
  const uint8_t b = 1;
  [[maybe_unused]] ssize_t n = write(wakeWrite_, &b, 1);  // a full pipe wakes the thread anyway
}

bool Node::open() const {
  std::lock_guard<std::mutex> lock(mu_);
  return open_;
}

Status Node::Create(const Guid& application, const std::string& name, uint32_t maxPlayers,
                    uint32_t flags, Guid& instance) {
  if (name.size() > wire::kMaxName) return Status::InvalidParams;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (open_ || join_ == JoinState::Pending) return Status::AlreadyInitialized;
  }
  // The sockets are opened without mu_; nothing else uses them until the thread starts.
  const Status s = OpenSockets(true);
  if (s != Status::Ok) return s;
  {
    std::lock_guard<std::mutex> lock(mu_);
    std::random_device rd;
    // Fills the session identifier with random values 4 bytes at a time, so its size has to be a
    // multiple of 4. For 16 bytes that makes four draws.
    for (size_t i = 0; i < instance_.size(); i += 4) {
      const uint32_t r = rd();
      std::memcpy(instance_.data() + i, &r, 4);
    }
    instance = instance_;
    application_ = application;
    sessionName_ = name;
    sessionFlags_ = flags;
    maxPlayers_ = maxPlayers;
    // The creating machine is number 1 and the host. Number 0 stands for a machine that has none
    // yet, so joining machines are numbered from 2.
    self_ = host_ = 1;
    nextPlayer_ = 1;
    open_ = true;
  }
  nextMachine_ = 2;
  // Started last, since the thread works with the sockets, the session fields and nextMachine_ set
  // above.
  if (!StartThread()) {
    CloseSockets();
    std::lock_guard<std::mutex> lock(mu_);
    ResetSessionLocked();
    return Status::CantCreateSession;
  }
  return Status::Ok;
}

Status Node::Join(const Guid& instance) {
  // Only sessions that a search of this node has found can be joined, because the host's address
  // comes from its answer.
  auto it = found_.find(instance);
  if (it == found_.end()) return Status::NoSessions;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (open_ || join_ == JoinState::Pending) return Status::AlreadyInitialized;
  }
  const Status s = OpenSockets(false);
  if (s != Status::Ok) return s;
  {
    std::lock_guard<std::mutex> lock(mu_);
    instance_ = instance;
    application_ = it->second.application;
    sessionName_ = it->second.name;
    join_ = JoinState::Pending;
    self_ = host_ = 0;
  }
  joinAddr_ = it->second.hostAddress;
  joinPort_ = it->second.hostPort;
  std::unique_lock<std::mutex> lock(mu_);
  // The thread is started with mu_ held. It blocks on its first lock until the wait below releases
  // the mutex, so no change of join_ can slip by before the wait begins.
  if (!StartThread()) join_ = JoinState::Failed;
  // A little of the time is kept for closing what was opened.
  cv_.wait_for(lock, std::chrono::milliseconds(kOpenTimeoutMs - 100),
               [this] { return join_ != JoinState::Pending; });
  if (join_ == JoinState::Done) return Status::Ok;
  // Noted before join_ is overwritten, since afterwards a refusal could not be told from a
  // time-out.
  const bool refused = join_ == JoinState::Failed;
  join_ = JoinState::Failed;  // the thread stops building the mesh
  // The mutex must be free before the thread is joined, because the thread takes it while
  // finishing its round.
  lock.unlock();
  StopThread(true);
  for (auto& p : peers_) CloseFd(p->fd);
  peers_.clear();
  CloseSockets();
  lock.lock();
  ResetSessionLocked();
  return refused ? Status::NoConnection : Status::Timeout;
}

// --- queries ----------------------------------------------------------------------------------

Status Node::GetCaps(Caps& caps) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!open_) return Status::NoConnection;
  caps.guaranteed = provider_ == Provider::Tcp;
  caps.host = self_ == host_;
  caps.timeoutMs = settings_.resendMs;
  // This is the limit for messages that are not guaranteed: over TCP they may fill a frame,
  // otherwise they must fit in one datagram.
  caps.maxMessage = provider_ == Provider::Tcp ? wire::kMaxPayload : wire::kMaxDatagramPayload;
  caps.maxPlayers = maxPlayers_;
  caps.players = static_cast<uint32_t>(players_.size());
  return Status::Ok;
}

Status Node::Players(std::vector<PlayerInfo>& out) const {
  std::lock_guard<std::mutex> lock(mu_);
  out.clear();
  if (!open_) return Status::NoConnection;
  // Players already lost are listed too, until the program receives the record that destroys them.
  for (const auto& [id, p] : players_) out.push_back(PlayerInfo{id, p.name, p.local});
  return Status::Ok;
}

Status Node::SessionPlayers(const Guid& instance, std::vector<PlayerInfo>& out) const {
  out.clear();
  // Reads what the last search kept. No lock is taken, since found_ is used by the caller's thread
  // and not by the I/O thread.
  auto it = found_.find(instance);
  if (it == found_.end()) return Status::NoSessions;
  for (const wire::AnswerPlayer& p : it->second.players) out.push_back(PlayerInfo{p.id, p.name, false});
  return Status::Ok;
}

Status Node::PlayerName(uint32_t id, std::string& name) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = players_.find(id);
  if (it == players_.end()) return Status::InvalidPlayer;
  name = it->second.name;
  return Status::Ok;
}

uint32_t Node::machine() const {
  std::lock_guard<std::mutex> lock(mu_);
  return self_;
}

NodeCounts Node::counts() const {
  std::lock_guard<std::mutex> lock(mu_);
  return counts_;
}

// --- players ----------------------------------------------------------------------------------

std::vector<uint8_t> Node::OwnRosterFrame(bool created) const {
  // The caller holds mu_. A machine lists its own players only, so a newcomer learns the whole
  // session by collecting one roster from each machine.
  wire::Roster r;
  r.created = created;
  for (const auto& [id, p] : players_) {
    if (p.local) r.players.push_back(wire::RosterEntry{id, p.name, p.data});
  }
  std::vector<uint8_t> out;
  wire::PutRoster(out, r);
  return out;
}

// The caller holds mu_, which keeps the frames in the order of the changes they describe. An item
// whose machine is 0 goes to every peer that has said hello.
void Node::Post(Outgoing item) {
  outbox_.push_back(std::move(item));
  Wake();
}

Status Node::CreatePlayer(const std::string& name, std::span<const uint8_t> data,
                          uint32_t& id) {
  if (name.size() > wire::kMaxName || data.size() > wire::kMaxPlayerData) {
    return Status::InvalidParams;
  }
  std::unique_lock<std::mutex> lock(mu_);
  if (!open_) return Status::NoConnection;
  if (self_ == host_) {
    // Identifiers promised to other machines count as taken before their players appear. With a
    // limit of 4, three live players and one reservation already fill the session.
    size_t live = reserved_.size();
    for (const auto& [pid, p] : players_) live += p.lost ? 0 : 1;
    if (maxPlayers_ != 0 && live >= maxPlayers_) return Status::CantAddPlayer;
    // The host numbers its own player directly and has no need to wait for anyone.
    id = nextPlayer_++;
    players_[id] = Player{self_, name, {data.begin(), data.end()}, true, false, {}};
    wire::Roster r{true, {wire::RosterEntry{id, name, {data.begin(), data.end()}}}};
    Outgoing o;
    wire::PutRoster(o.bytes, r);
    Post(std::move(o));
    return Status::Ok;
  }
  const uint32_t request = nextRequest_++;
  requests_[request] = 0;
  answered_[request] = false;
  // The host is told only the name. Name and data wait here until its answer arrives, when the I/O
  // thread builds the player from them.
  pendingNames_[request] = name;
  pendingData_[request].assign(data.begin(), data.end());
  Outgoing o;
  o.machine = host_;
  wire::PutPlayerRequest(o.bytes, wire::PlayerRequest{request, name});
  Post(std::move(o));
  // The wait releases mu_, so the I/O thread can handle the answer. By the time the request is
  // marked answered, a successful player is already in players_ and its data is in place.
  cv_.wait_for(lock, std::chrono::milliseconds(kOpenTimeoutMs),
               [&] { return answered_[request] || !open_; });
  // Both results are read before the entries go. An answer that comes after the time-out finds no
  // entry and is passed over by HandleFrame.
  const bool answered = answered_[request];
  const uint32_t got = requests_[request];
  requests_.erase(request);
  answered_.erase(request);
  pendingNames_.erase(request);
  pendingData_.erase(request);
  if (!answered) return Status::CantCreatePlayer;
  // Zero is the host's refusal because the session is full; kRequestFailed is set by
  // ChooseHostLocked when the host was lost before it answered.
  if (got == 0) return Status::CantAddPlayer;
  if (got == kRequestFailed) return Status::CantCreatePlayer;
  id = got;
  return Status::Ok;
}

Status Node::SetPlayerName(uint32_t id, const std::string& name) {
  if (name.size() > wire::kMaxName) return Status::InvalidParams;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = players_.find(id);
  if (it == players_.end()) return Status::InvalidPlayer;
  // A player belongs to the machine that created it, and only that machine may change the shared
  // name.
  if (!it->second.local) return Status::AccessDenied;
  it->second.name = name;
  Outgoing o;
  wire::PutPlayerName(o.bytes, wire::PlayerName{id, name});
  Post(std::move(o));
  return Status::Ok;
}

Status Node::SetPlayerData(uint32_t id, std::span<const uint8_t> data, bool local) {
  if (data.size() > wire::kMaxPlayerData) return Status::InvalidParams;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = players_.find(id);
  if (it == players_.end()) return Status::InvalidPlayer;
  // Local data is a private note of this machine: it can be attached to any known player, remote
  // ones included, and is not sent. Shared data below can be set only by the player's own machine.
  if (local) {
    it->second.localData.assign(data.begin(), data.end());
    return Status::Ok;
  }
  if (!it->second.local) return Status::AccessDenied;
  it->second.data.assign(data.begin(), data.end());
  Outgoing o;
  wire::PutPlayerData(o.bytes, wire::PlayerData{id, it->second.data});
  Post(std::move(o));
  return Status::Ok;
}

Status Node::GetPlayerData(uint32_t id, std::vector<uint8_t>& data, bool local) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = players_.find(id);
  if (it == players_.end()) return Status::InvalidPlayer;
  // Copied under the lock, since the I/O thread may replace the shared data at any time.
  data = local ? it->second.localData : it->second.data;
  return Status::Ok;
}

// --- sending and receiving --------------------------------------------------------------------

Status Node::Send(uint32_t from, uint32_t to, bool guaranteed, std::span<const uint8_t> data) {
  // Everything goes over the connections except unguaranteed messages of the other provider, and
  // this choice also decides the size limit.
  const bool overMesh = guaranteed || provider_ == Provider::Tcp;
  if (data.size() > (overMesh ? wire::kMaxPayload : wire::kMaxDatagramPayload)) {
    return Status::SendTooBig;
  }
  std::lock_guard<std::mutex> lock(mu_);
  if (sessionLost_) return Status::SessionLost;
  if (!open_) return Status::NoConnection;
  auto sender = players_.find(from);
  if (sender == players_.end() || !sender->second.local) return Status::InvalidPlayer;
  // Players on the same machine get the message straight into the inbox. The caller notifies cv_
  // after the last copy.
  auto queueLocal = [&](uint32_t receiver) {
    inbox_.push_back(Message{from, receiver, 0, {data.begin(), data.end()}});
    inboxBytes_ += data.size();
  };
  Outgoing o;
  o.datagram = !overMesh;
  // The sender gets no copy of its own broadcast. One item goes to each machine, which makes the
  // copies for its players in Deliver: with two local players and one remote machine holding
  // three, one copy is queued here and one item is sent.
  if (to == 0) {
    for (const auto& [id, p] : players_) {
      if (p.local && id != from) queueLocal(id);
    }
  } else {
    auto receiver = players_.find(to);
    if (receiver == players_.end()) return Status::InvalidPlayer;
    if (receiver->second.lost) return Status::PlayerLost;
    if (receiver->second.local) {
      queueLocal(to);
      cv_.notify_all();
      return Status::Ok;
    }
    o.machine = receiver->second.machine;
  }
  cv_.notify_all();
  if (o.datagram) {
    // A datagram is kept as a bare payload, because its sequence number differs from peer to peer
    // and is added in SendDatagram. A frame is the same for all and is built once here.
    o.bytes.assign(data.begin(), data.end());
    o.from = from;
    o.to = to;
  } else {
    wire::PutData(o.bytes, from, to, data);
  }
  Post(std::move(o));
  return Status::Ok;
}

Status Node::Receive(const Filter& filter, uint32_t& from, uint32_t& to, uint8_t* buffer,
                     uint32_t& size) {
  std::lock_guard<std::mutex> lock(mu_);
  // The oldest message that passes the filter is taken; those passed over keep their places for a
  // later call.
  for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
    if (filter.byFrom && it->from != filter.from) continue;
    // Messages addressed to 0 pass this filter whichever player was asked for.
    if (filter.byTo && it->to != filter.to && it->to != 0) continue;
    const uint32_t need = static_cast<uint32_t>(it->bytes.size());
    // The message stays in the inbox, so the caller can come back with a buffer of the size
    // reported. Later messages are not tried in its place, even if they would fit.
    if ((buffer == nullptr && need != 0) || size < need) {
      size = need;
      return Status::BufferTooSmall;
    }
    if (need != 0) std::memcpy(buffer, it->bytes.data(), need);
    size = need;
    from = it->from;
    to = it->to;
    if (!filter.peek) {
      // A lost player is removed only when the record announcing it is taken, so its name and data
      // can be looked up until then. Peeking at the record removes nothing.
      if (it->destroys != 0) {
        auto gone = players_.find(it->destroys);
        if (gone != players_.end() && gone->second.lost) players_.erase(gone);
      }
      inboxBytes_ -= it->bytes.size();
      inbox_.erase(it);
    }
    return Status::Ok;
  }
  return Status::NoMessages;
}

void Node::WaitForMessage(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mu_);
  // Returns at once when something is waiting already. The condition looks at the whole inbox, so
  // a filtered Receive may still find nothing afterwards.
  cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !inbox_.empty(); });
}

// --- the I/O thread ---------------------------------------------------------------------------

void Node::Run() {
  bool joining;
  {
    std::lock_guard<std::mutex> lock(mu_);
    joining = join_ == JoinState::Pending;
  }
  // The host and a joining machine run the same loop; the joining one first opens its connection
  // to the host.
  if (joining) StartJoin(NowMs());
  while (!stopping_) Poll();
  if (abandon_) return;  // a join that failed owes nobody anything
  // Closing: what was sent before still goes out, for a moment at most.
  FlushOutgoing();
  // Frames and datagrams posted before the stop were put out just above; what the sockets did not
  // take is written here until this time is reached.
  const uint64_t until = NowMs() + kCloseFlushMs;
  for (;;) {
    std::vector<pollfd> fds;
    for (auto& p : peers_) {
      if (!p->dead && !p->connecting && p->outPos < p->out.size()) {
        fds.push_back(pollfd{p->fd, POLLOUT, 0});
      }
    }
    const uint64_t now = NowMs();
    if (fds.empty() || now >= until) break;
    poll(fds.data(), fds.size(), static_cast<int>(until - now));
    for (auto& p : peers_) {
      if (!p->dead && !p->connecting && p->outPos < p->out.size() && !WritePeer(*p)) {
        p->dead = true;
      }
    }
  }
  // Then each connection ends in order: this side says it is done and reads on until the peer
  // closes too. Closing with bytes unread would reset the connection, and a reset may throw
  // away what the peer has not read yet.
  std::vector<pollfd> open;
  for (auto& p : peers_) {
    if (p->dead || p->connecting) continue;
    shutdown(p->fd, SHUT_WR);
    open.push_back(pollfd{p->fd, POLLIN, 0});
  }
  const uint64_t drainUntil = NowMs() + kCloseFlushMs;
  uint8_t sink[4096];
  while (!open.empty()) {
    const uint64_t now = NowMs();
    if (now >= drainUntil) break;
    if (poll(open.data(), open.size(), static_cast<int>(drainUntil - now)) <= 0) break;
    for (size_t i = 0; i < open.size();) {
      const ssize_t n = open[i].revents != 0 ? recv(open[i].fd, sink, sizeof sink, MSG_DONTWAIT) : -1;
      const bool done = open[i].revents != 0 && (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR));
      if (done) {
        // The last entry takes the place of the finished one, and `i` stays where it is so that
        // the moved entry is looked at next.
        open[i] = open.back();
        open.pop_back();
      } else {
        open[i].revents = 0;
        ++i;
      }
    }
  }
}

Node::Peer* Node::PeerByMachine(uint32_t machine) {
  for (auto& p : peers_) {
    if (!p->dead && p->hello && p->machine == machine) return p.get();
  }
  return nullptr;
}

// Starts a connection without waiting for it and never returns null. If it fails at once, the peer
// comes back marked dead and the caller has to check for that.
Node::Peer* Node::ConnectTo(uint32_t addr, uint16_t port, uint64_t now) {
  auto peer = std::make_unique<Peer>();
  peer->initiator = true;
  peer->connecting = true;
  peer->addr = addr;
  peer->tcpPort = port;
  peer->lastHeard = peer->lastSent = now;
  peer->deadline = now + kOpenTimeoutMs;
  if (inspecting_) {  // nothing leaves a node under inspection
    peer->connecting = false;
    peers_.push_back(std::move(peer));
    return peers_.back().get();
  }
  peer->fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (peer->fd >= 0) {
    const int one = 1;
    setsockopt(peer->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in sa = Ipv4(addr, port);
    // EINPROGRESS is the usual result on a non-blocking socket; Poll learns how the attempt ended
    // when the socket becomes writable.
    if (connect(peer->fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 &&
        errno != EINPROGRESS) {
      CloseFd(peer->fd);
    }
  }
  if (peer->fd < 0) peer->dead = true;
  peers_.push_back(std::move(peer));
  return peers_.back().get();
}

void Node::StartJoin(uint64_t now) {
  Peer* p = ConnectTo(joinAddr_, joinPort_, now);
  p->joinHost = true;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Machine number 0 asks the host for a number. The hello can be queued before the connection
    // is up, as Poll writes nothing until then.
    wire::PutHello(p->out, wire::Hello{application_, instance_, 0, tcpPort_, udpPort_});
  }
  // Ends the wait in Join at once instead of letting it run into its time-out.
  if (p->dead) {
    std::lock_guard<std::mutex> lock(mu_);
    join_ = JoinState::Failed;
    cv_.notify_all();
  }
}

void Node::CheckJoinDone() {
  std::lock_guard<std::mutex> lock(mu_);
  // Called after each step that may complete the join. A join that Join has given up on is no
  // longer pending, so it cannot be turned into an open session here.
  if (join_ != JoinState::Pending) return;
  bool welcomed = false;
  for (auto& p : peers_) {
    if (p->dead) continue;
    if (p->joinHost) welcomed = p->welcomed;
    // Open returns with every player of the session listed.
    if (p->initiator && (!p->hello || !p->rostered)) return;
  }
  if (!welcomed) return;
  join_ = JoinState::Done;
  open_ = true;
  cv_.notify_all();
}

// Must be called without mu_, because a failed write leads to DropPeer, which locks it. For a peer
// still connecting the frame is only queued.
void Node::SendFrameTo(Peer& p, const std::vector<uint8_t>& frame) {
  if (p.dead || inspecting_) return;
  p.out.insert(p.out.end(), frame.begin(), frame.end());
  if (!p.connecting && !WritePeer(p)) DropPeer(p, false);
}

void Node::SendDatagram(Peer& p, uint32_t from, uint32_t to, std::span<const uint8_t> payload) {
  if (p.dead || p.udpPort == 0 || inspecting_) return;
  std::vector<uint8_t> d;
  // The number goes up even if the datagram is then lost on purpose, so the receiver sees a gap as
  // on a real network. Both copies of a doubled datagram carry the same number.
  wire::PutDataDatagram(d, from, to, ++p.seqOut, payload);
  auto chance = [this] {
    // xorshift64*: the fault injection's own generator, seeded from the settings
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // Keeps the upper 53 bits and scales them by 2^-53, which gives a value from 0 up to but not
    // including 1. A rate of 0 therefore never strikes, and a rate of 1 strikes each time.
    return static_cast<double>((rng_ * 2685821657736338717ull) >> 11) * 0x1.0p-53;
  };
  int copies = 1;
  if (settings_.faults.Any()) {
    ++gDatagrams;
    // Doubling is drawn only for datagrams that were not lost: with loss 0.1 and duplicate 0.05,
    // about 0.9 * 0.05 = 4.5 percent are doubled.
    if (chance() < settings_.faults.loss) {
      ++gLost;
      copies = 0;
    } else if (chance() < settings_.faults.duplicate) {
      ++gDuplicated;
      copies = 2;
    }
  }
  const sockaddr_in sa = Ipv4(p.addr, p.udpPort);
  for (int i = 0; i < copies; ++i) {
    sendto(udpFd_, d.data(), d.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&sa),
           sizeof sa);
  }
}

void Node::FlushOutgoing() {
  std::vector<Outgoing> items;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The queue is taken whole under the lock and sent without it. Callers are not held up by the
    // sockets, and DropPeer can lock mu_ when a write fails.
    items.swap(outbox_);
  }
  for (const Outgoing& o : items) {
    for (size_t i = 0; i < peers_.size(); ++i) {
      Peer& p = *peers_[i];
      // A peer without a hello is passed over and misses nothing about existing players:
      // HandleHello sends it the roster as it stands at that moment.
      if (p.dead || !p.hello) continue;
      if (o.machine != 0 && p.machine != o.machine) continue;
      if (o.datagram) {
        SendDatagram(p, o.from, o.to, o.bytes);
      } else {
        SendFrameTo(p, o.bytes);
      }
    }
  }
}

// Writes as much as the socket takes. Returns false when the connection has failed or more than
// kOutboxCap is still waiting; the caller then drops the peer.
bool Node::WritePeer(Peer& p) {
  while (p.outPos < p.out.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE could
    // end the process.
    const ssize_t n = send(p.fd, p.out.data() + p.outPos, p.out.size() - p.outPos,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR) continue;
      return false;
    }
    p.outPos += static_cast<size_t>(n);
    p.lastSent = NowMs();
  }
  if (p.outPos == p.out.size()) {
    p.out.clear();
    p.outPos = 0;
  } else if (p.outPos > (1u << 20)) {
    // The part already sent is cut off only once it exceeds 1 MiB, so that small writes do not
    // move the rest of the buffer each time.
    p.out.erase(p.out.begin(), p.out.begin() + static_cast<std::ptrdiff_t>(p.outPos));
    p.outPos = 0;
  }
  return p.out.size() - p.outPos <= kOutboxCap;
}

void Node::AcceptPeers(uint64_t now) {
  // At most 64 connections are taken in one round, so that existing peers get their turn; the rest
  // wait in the listen queue.
  for (int i = 0; i < 64; ++i) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto peer = std::make_unique<Peer>();
    peer->fd = fd;
    peer->addr = from.sin_addr.s_addr;
    peer->lastHeard = peer->lastSent = now;
    // An accepted connection is nobody's until its hello arrives. Poll closes it if that has not
    // happened by this time.
    peer->deadline = now + kOpenTimeoutMs;
    peers_.push_back(std::move(peer));
  }
}

// `broke` tells a peer that sent something invalid from one that went away, and selects the
// counter. Call it without mu_, which it locks. The peer is only marked here; Poll removes it at
// the end of the round.
void Node::DropPeer(Peer& p, bool broke) {
  if (p.dead) return;
  p.dead = true;
  std::lock_guard<std::mutex> lock(mu_);
  CloseFd(p.fd);  // under the lock, so that whoever sees it closed sees it counted
  if (broke) {
    ++counts_.peersDropped;
  } else if (p.hello) {
    ++counts_.peersLost;
  }
  // While joining, losing any connection this machine opened fails the whole join, since the mesh
  // would lack a machine.
  if (join_ == JoinState::Pending && (p.initiator || p.joinHost)) {
    join_ = JoinState::Failed;
    cv_.notify_all();
  }
  if (p.hello && p.machine != 0) LosePeerLocked(p);
}

void Node::LoseSession() {
  for (auto& p : peers_) {
    p->dead = true;
    CloseFd(p->fd);
  }
  std::lock_guard<std::mutex> lock(mu_);
  if (sessionLost_) return;
  sessionLost_ = true;
  if (join_ == JoinState::Pending) join_ = JoinState::Failed;
  // Tells the program through the inbox, so messages that arrived before the loss can still be
  // received first.
  QueueSystemLocked(kSysSessionLost, 0);
  stopping_ = true;
}

void Node::QueueSystemLocked(uint32_t type, uint32_t player) {
  // Counts the players left after the change, so a caller that loses a player must mark it lost
  // before queuing the record.
  uint32_t live = 0;
  for (const auto& [id, pl] : players_) live += pl.lost ? 0 : 1;
  Message m;
  m.bytes = SystemRecord(type, player, live);
  // Links the record to the player, so that Receive can remove the player when the record is
  // taken.
  if (type == kSysDestroyPlayer) m.destroys = player;
  inboxBytes_ += m.bytes.size();
  inbox_.push_back(std::move(m));
  cv_.notify_all();
}

void Node::LosePeerLocked(Peer& p) {
  if (!open_) return;
  // Another connection may still name the same machine (a stale one being replaced): only the
  // last connection to go loses it.
  for (auto& q : peers_) {
    if (q.get() != &p && !q->dead && q->hello && q->machine == p.machine) return;
  }
  // HandleHello refuses a hello that names a machine in this set, so a lost machine cannot come
  // back under its old number.
  lostMachines_.insert(p.machine);
  for (auto& [id, pl] : players_) {
    if (pl.machine == p.machine && !pl.lost && !pl.local) {
      // Marked rather than erased: the entry has to outlive this call until Receive hands out the
      // record.
      pl.lost = true;
      QueueSystemLocked(kSysDestroyPlayer, id);
    }
  }
  for (auto it = reserved_.begin(); it != reserved_.end();) {
    // Identifiers promised to the lost machine will not be used, so the room they held in the
    // player count is given back.
    it = it->second == p.machine ? reserved_.erase(it) : std::next(it);
  }
  if (p.machine == host_) ChooseHostLocked();
}

void Node::ChooseHostLocked() {
  auto alive = [this](uint32_t machine) {
    if (machine == self_) return true;
    for (auto& q : peers_) {
      if (!q->dead && q->hello && q->machine == machine) return true;
    }
    return false;
  };
  uint32_t chosen = 0;
  // Machines with the same view of the session reach the same choice without exchanging a message.
  // If player 1 went with the old host, player 2 is on machine 3 and player 3 on machine 2,
  // machine 3 becomes host.
  for (const auto& [id, pl] : players_) {  // by identifier, lowest first
    if (!pl.lost && alive(pl.machine)) {
      chosen = pl.machine;
      break;
    }
  }
  // Without a live player to go by, the lowest machine number still connected is taken, this one
  // included.
  if (chosen == 0) {
    chosen = self_;
    for (auto& q : peers_) {
      if (!q->dead && q->hello && q->machine < chosen) chosen = q->machine;
    }
  }
  host_ = chosen;
  uint32_t highest = 0;
  for (const auto& [id, pl] : players_) highest = std::max(highest, id);
  // The new host numbers players from above the highest it knows, so that it does not give out an
  // identifier already in use.
  nextPlayer_ = std::max(nextPlayer_, highest + 1);
  // Requests waiting on the old host will not be answered.
  for (auto& [request, done] : answered_) {
    if (!done) {
      done = true;
      requests_[request] = kRequestFailed;
    }
  }
  cv_.notify_all();
  if (host_ == self_) {
    QueueSystemLocked(kSysHost, 0);
    Outgoing o;
    wire::PutHostClaim(o.bytes, wire::HostClaim{nextPlayer_});
    outbox_.push_back(std::move(o));  // sent by this thread's next flush
    // These machines asked before this one had noticed the loss of the old host; now it can answer
    // them.
    for (auto [machine, request] : deferred_) AssignLocked(machine, request);
    deferred_.clear();
  }
}

// The caller holds mu_, and this machine must be the host. The answer always goes out: with player
// 0, meaning refused, when the session is full. A machine already lost gets none.
void Node::AssignLocked(uint32_t machine, uint32_t request) {
  if (lostMachines_.count(machine) != 0) return;
  wire::PlayerAssign a{request, 0};
  size_t live = reserved_.size();
  for (const auto& [pid, pl] : players_) live += pl.lost ? 0 : 1;
  if (maxPlayers_ == 0 || live < maxPlayers_) {
    a.player = nextPlayer_++;
    // Holds the place until the player's roster arrives. Without it, two requests handled in a row
    // could both be given the last free place.
    reserved_[a.player] = machine;
  }
  Outgoing o;
  o.machine = machine;
  wire::PutPlayerAssign(o.bytes, a);
  outbox_.push_back(std::move(o));  // the thread flushes its outbox after every round
}

// Takes messages that HandleFrame or HandleDatagram has already checked. A broadcast is turned
// into one inbox entry for each local player, so receivers can be filtered by player.
void Node::Deliver(uint32_t from, uint32_t to, std::span<const uint8_t> data) {
  std::lock_guard<std::mutex> lock(mu_);
  if (to == 0) {
    for (const auto& [id, p] : players_) {
      if (p.local) {
        inbox_.push_back(Message{from, id, 0, {data.begin(), data.end()}});
        inboxBytes_ += data.size();
      }
    }
  } else {
    inbox_.push_back(Message{from, to, 0, {data.begin(), data.end()}});
    inboxBytes_ += data.size();
  }
  cv_.notify_all();
}

wire::Answer Node::AnswerLocked() const {
  wire::Answer a;
  a.application = application_;
  a.instance = instance_;
  a.flags = sessionFlags_;
  a.maxPlayers = maxPlayers_;
  a.tcpPort = tcpPort_;
  a.name = sessionName_;
  for (const auto& [id, p] : players_) {
    // Lost players stay in players_ for a while, but must not fill places or be listed in what
    // searches show.
    if (p.lost) continue;
    ++a.currentPlayers;
    a.players.push_back(wire::AnswerPlayer{id, p.name});
  }
  return a;
}

void Node::HandleDatagram(std::span<const uint8_t> d, uint32_t addr, uint16_t port,
                          uint64_t now) {
  // A peer is known by its address and the UDP port it gave in its hello, not by anything inside
  // the datagram.
  Peer* sender = nullptr;  // the peer registered at the source address, if any
  for (auto& p : peers_) {
    if (!p->dead && p->hello && p->addr == addr && p->udpPort == port) sender = p.get();
  }
  auto stray = [this] {
    std::lock_guard<std::mutex> lock(mu_);
    ++counts_.strayDatagrams;
  };
  wire::Datagram kind{};
  if (!wire::DatagramKind(d, kind)) {
    // A datagram that cannot be read costs a registered peer its connection; from any other source
    // it is merely counted.
    if (sender != nullptr) {
      DropPeer(*sender, true);
    } else {
      stray();
    }
    return;
  }
  if (kind == wire::Datagram::Probe) {
    wire::Probe probe;
    if (!wire::GetProbe(d, probe)) return stray();
    if (!IsNull(probe.application) && probe.application != application_) return;
    std::vector<uint8_t> answer;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Only the host answers, so a search finds each session once however many machines are in
      // it.
      if (!open_ || self_ != host_) return;
      wire::Answer a = AnswerLocked();
      // Repeats the probe's number, by which the searching node recognizes answers to its own
      // probes.
      a.nonce = probe.nonce;
      answer = wire::MakeAnswer(a);
    }
    if (inspecting_) return;
    const sockaddr_in sa = Ipv4(addr, port);
    sendto(udpFd_, answer.data(), answer.size(), MSG_DONTWAIT,
           reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    return;
  }
  if (kind != wire::Datagram::Data) return stray();
  wire::DataDatagram m;
  if (!wire::GetDataDatagram(d, m)) {
    if (sender != nullptr) {
      DropPeer(*sender, true);
    } else {
      stray();
    }
    return;
  }
  if (sender == nullptr) return stray();
  bool valid;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto from = players_.find(m.from);
    valid = from != players_.end() && from->second.machine == sender->machine;
    // Not an error of the sender: datagrams and connections are separate paths, so one sent
    // earlier can turn up after the loss was noticed.
    if (valid && from->second.lost) return;  // late, after the peer was lost
    if (valid && m.to != 0) {
      auto to = players_.find(m.to);
      valid = to != players_.end() && to->second.local;
    }
  }
  if (!valid) {
    DropPeer(*sender, true);
    return;
  }
  // A datagram overtaken by a later one is counted and dropped, which keeps unguaranteed messages
  // from going back in time. The first one from a peer is accepted whatever its number.
  if (sender->seqSeen && wire::SequenceOlder(m.sequence, sender->seqIn)) {
    std::lock_guard<std::mutex> lock(mu_);
    ++counts_.staleDatagrams;
    return;
  }
  sender->seqSeen = true;
  sender->seqIn = m.sequence;
  Deliver(m.from, m.to, m.payload);
}

void Node::ReadDatagrams(uint64_t now) {
  std::vector<uint8_t> buf(wire::kMaxDatagram + 1);
  for (int i = 0; i < 256; ++i) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Tested before each datagram, so reading stops soon after the inbox passes its cap.
      if (inboxBytes_ > kInboxCap) return;  // left in the socket; the kernel drops the rest
    }
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(udpFd_, buf.data(), buf.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return;
    HandleDatagram({buf.data(), static_cast<size_t>(n)}, from.sin_addr.s_addr,
                   ntohs(from.sin_port), now);
  }
}

// Returns false when the connection must be dropped. The reply is built under mu_ but sent after
// its release, because SendFrameTo may need the lock to drop the peer.
bool Node::HandleHello(Peer& p, const wire::Hello& h, uint64_t now) {
  std::vector<uint8_t> reply;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A hello for another session is refused, for example when an old answer led a machine to a
    // port now used by a new session.
    if (h.application != application_ || h.instance != instance_) return false;
    if (p.initiator) {
      // The machine this machine connected to answers with its own number.
      if (p.joinHost) {
        // A joining machine learns the host's number here, and the host must have one. On other
        // connections the number is known from the welcome and has to match.
        if (h.machine == 0) return false;
        p.machine = h.machine;
      } else if (h.machine != p.machine) {
        return false;
      }
      p.udpPort = h.udpPort;
      p.hello = true;
      return true;
    }
    if (h.machine == 0) {
      // A machine joining through this one: only the host takes it in, while there is room.
      if (!open_ || self_ != host_) return false;
      size_t machines = 1;
      // Counts this machine and each one that has said hello; connections still without a hello
      // take no place.
      for (auto& q : peers_) machines += !q->dead && q->hello ? 1 : 0;
      if (machines >= wire::kMaxMachines) return false;
      // Numbers only go up during a session, so a newcomer is never mistaken for a machine that
      // left.
      p.machine = nextMachine_++;
      p.tcpPort = h.tcpPort;
      p.udpPort = h.udpPort;
      wire::PutHello(reply, wire::Hello{application_, instance_, self_, tcpPort_, udpPort_});
      wire::Welcome w;
      w.machine = p.machine;
      w.host = self_;
      w.maxPlayers = maxPlayers_;
      w.flags = sessionFlags_;
      w.nextPlayer = nextPlayer_;
      w.name = sessionName_;
      for (auto& q : peers_) {
        // Lists the machines the newcomer still has to connect to: not the newcomer itself, and
        // not this host, to which it is connected already.
        if (q->dead || !q->hello || q.get() == &p) continue;
        wire::MachineEntry e;
        e.machine = q->machine;
        e.address.family = 4;
        std::memcpy(e.address.bytes.data(), &q->addr, 4);
        e.address.tcpPort = q->tcpPort;
        e.address.udpPort = q->udpPort;
        w.machines.push_back(e);
      }
      wire::PutWelcome(reply, w);
    } else {
      if (h.machine == self_ || lostMachines_.count(h.machine) != 0) return false;
      for (auto& q : peers_) {
        // Two live connections for one machine would deliver each broadcast to it twice.
        if (q.get() != &p && !q->dead && q->hello && q->machine == h.machine) return false;
      }
      if (self_ == 0) return false;  // not yet a machine of the session: it has no number
      p.machine = h.machine;
      p.tcpPort = h.tcpPort;
      p.udpPort = h.udpPort;
      // Every machine keeps track of the highest number seen, so whichever becomes host later does
      // not give out one in use.
      nextMachine_ = std::max(nextMachine_, h.machine + 1);
      wire::PutHello(reply, wire::Hello{application_, instance_, self_, tcpPort_, udpPort_});
    }
    p.hello = true;
    // The roster travels in the same reply, behind the hello and any welcome, which is the order
    // HandleFrame expects. It is marked as not created, so the receiver lists these players
    // without announcing them as new.
    const std::vector<uint8_t> roster = OwnRosterFrame(false);
    reply.insert(reply.end(), roster.begin(), roster.end());
  }
  (void)now;
  SendFrameTo(p, reply);
  return !p.dead;
}

// Returning false means that the peer broke the protocol, and ConsumeStream then drops it. The
// order is fixed: a hello first, then a welcome on the connection to the host, then the other
// frames.
bool Node::HandleFrame(Peer& p, const wire::FrameView& f, uint64_t now) {
  using wire::Frame;
  if (!p.hello) {
    if (f.type != Frame::Hello) return false;
    wire::Hello h;
    if (!wire::GetHello(f.body, h)) return false;
    if (!HandleHello(p, h, now)) return false;
    // Not needed for the connection to the host, where the join cannot be complete before the
    // welcome.
    if (p.initiator && !p.joinHost) CheckJoinDone();
    return true;
  }
  if (p.joinHost && !p.welcomed) {
    // The host's hello is followed by the welcome before anything else.
    if (f.type != Frame::Welcome) return false;
    wire::Welcome w;
    if (!wire::GetWelcome(f.body, w)) return false;
    // The number given must be real and differ from the host's, and the host named must be the
    // machine that sent the welcome.
    if (w.machine == 0 || w.machine == w.host || w.host != p.machine) return false;
    for (size_t i = 0; i < w.machines.size(); ++i) {
      const wire::MachineEntry& e = w.machines[i];
      if (e.machine == 0 || e.machine == w.machine || e.machine == w.host ||
          e.address.family != 4 || e.address.tcpPort == 0) {
        return false;
      }
      // The whole list is checked before any field is changed or a connection opened, so a bad
      // welcome leaves no partly built mesh.
      for (size_t j = 0; j < i; ++j) {
        if (w.machines[j].machine == e.machine) return false;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Join may have timed out in the meantime; its closing must not meet new session values.
      if (join_ != JoinState::Pending) return false;
      self_ = w.machine;
      host_ = w.host;
      maxPlayers_ = w.maxPlayers;
      sessionFlags_ = w.flags;
      sessionName_ = w.name;
      nextPlayer_ = std::max<uint32_t>(w.nextPlayer, 1);
    }
    p.welcomed = true;
    nextMachine_ = std::max(nextMachine_, w.machine + 1);
    std::vector<uint8_t> hello;
    wire::PutHello(hello, wire::Hello{application_, instance_, w.machine, tcpPort_, udpPort_});
    for (const wire::MachineEntry& e : w.machines) {
      nextMachine_ = std::max(nextMachine_, e.machine + 1);
      uint32_t addr;
      std::memcpy(&addr, e.address.bytes.data(), 4);
      // This adds to peers_, yet `p` stays valid, because the list holds pointers and the peers
      // themselves do not move.
      Peer* q = ConnectTo(addr, e.address.tcpPort, now);
      // The number this peer's hello must bear; HandleHello compares the two.
      q->machine = e.machine;
      if (q->dead) return false;
      // This machine now has its own number and introduces itself with it. The bytes wait in the
      // buffer until Poll sees the connection completed.
      q->out = hello;
    }
    // Does not finish the join yet even when no other machine is listed: the host's roster comes
    // after the welcome.
    CheckJoinDone();
    return true;
  }
  switch (f.type) {
    case Frame::Roster: {
      wire::Roster r;
      if (!wire::GetRoster(f.body, r)) return false;
      {
        std::lock_guard<std::mutex> lock(mu_);
        for (wire::RosterEntry& e : r.players) {
          // Identifiers are unique in the session, so a second player under a known one is
          // refused, and so is 0, which is used for addressing everyone.
          if (e.id == 0 || players_.count(e.id) != 0) return false;
          auto res = reserved_.find(e.id);
          if (res != reserved_.end()) {
            // On the host, a promised identifier may be used only by the machine that asked for
            // it. The reservation is then removed, so the player is not counted twice against the
            // limit.
            if (res->second != p.machine) return false;
            reserved_.erase(res);
          }
          nextPlayer_ = std::max(nextPlayer_, e.id + 1);
          players_[e.id] = Player{p.machine, e.name, std::move(e.data), false, false, {}};
          // Only a newly created player is announced to the program; those that were there before
          // the join are simply listed.
          if (r.created) QueueSystemLocked(kSysCreatePlayer, e.id);
        }
      }
      p.rostered = true;
      CheckJoinDone();
      return true;
    }
    case Frame::PlayerRequest: {
      wire::PlayerRequest q;
      if (!wire::GetPlayerRequest(f.body, q)) return false;
      std::lock_guard<std::mutex> lock(mu_);
      if (self_ != host_) {
        // The asker already counts this machine as host, which has not yet seen the old one
        // go: answered once it takes over.
        if (deferred_.size() >= wire::kMaxMachines) return false;
        deferred_.emplace_back(p.machine, q.request);
        return true;
      }
      AssignLocked(p.machine, q.request);
      return true;
    }
    case Frame::PlayerAssign: {
      wire::PlayerAssign a;
      if (!wire::GetPlayerAssign(f.body, a)) return false;
      std::vector<uint8_t> roster;
      {
        std::lock_guard<std::mutex> lock(mu_);
        // Only the host gives out identifiers, so an assignment from another machine is a protocol
        // error.
        if (p.machine != host_) return false;
        auto req = answered_.find(a.request);
        if (req == answered_.end() || req->second) return true;  // a request given up on
        if (a.player != 0) {
          if (players_.count(a.player) != 0 || a.player == kRequestFailed) return false;
          const std::string& name = pendingNames_[a.request];
          const std::vector<uint8_t>& data = pendingData_[a.request];
          players_[a.player] = Player{self_, name, data, true, false, {}};
          nextPlayer_ = std::max(nextPlayer_, a.player + 1);
          wire::PutRoster(roster, wire::Roster{true, {wire::RosterEntry{a.player, name, data}}});
        }
        requests_[a.request] = a.player;
        // The player was added under this same lock, so CreatePlayer cannot wake and return an
        // identifier that players_ does not know yet.
        req->second = true;
        cv_.notify_all();
      }
      // Every machine hears of the player from this one, before any data it sends.
      if (!roster.empty()) {
        // Sent after mu_ is released, because SendFrameTo locks it if it has to drop a peer.
        for (size_t i = 0; i < peers_.size(); ++i) {
          if (!peers_[i]->dead && peers_[i]->hello) SendFrameTo(*peers_[i], roster);
        }
      }
      return true;
    }
    case Frame::PlayerName: {
      wire::PlayerName n;
      if (!wire::GetPlayerName(f.body, n)) return false;
      std::lock_guard<std::mutex> lock(mu_);
      auto it = players_.find(n.id);
      // A machine may rename only the players it owns; the same test guards their data below.
      if (it == players_.end() || it->second.machine != p.machine) return false;
      it->second.name = n.name;
      QueueSystemLocked(kSysSetPlayerName, n.id);
      return true;
    }
    case Frame::PlayerData: {
      wire::PlayerData d;
      if (!wire::GetPlayerData(f.body, d)) return false;
      std::lock_guard<std::mutex> lock(mu_);
      auto it = players_.find(d.id);
      if (it == players_.end() || it->second.machine != p.machine) return false;
      it->second.data = std::move(d.data);
      return true;
    }
    case Frame::Data: {
      wire::Data d;
      if (!wire::GetData(f.body, d)) return false;
      {
        std::lock_guard<std::mutex> lock(mu_);
        auto from = players_.find(d.from);
        // A connection keeps its order, so the roster that introduced the sender came before its
        // messages. An unknown or foreign sender is therefore a fault of the peer, not a matter of
        // timing.
        if (from == players_.end() || from->second.machine != p.machine || from->second.lost) {
          return false;
        }
        if (d.to != 0) {
          auto to = players_.find(d.to);
          if (to == players_.end() || !to->second.local) return false;
        }
      }
      Deliver(d.from, d.to, d.payload);
      return true;
    }
    case Frame::KeepAlive:
      return wire::GetKeepAlive(f.body);
    case Frame::Host: {
      wire::HostClaim h;
      if (!wire::GetHostClaim(f.body, h)) return false;
      std::lock_guard<std::mutex> lock(mu_);
      host_ = p.machine;
      nextPlayer_ = std::max(nextPlayer_, h.nextPlayer);
      for (auto [machine, request] : deferred_) {  // not this machine's to answer after all
        Outgoing o;
        o.machine = machine;
        wire::PutPlayerAssign(o.bytes, wire::PlayerAssign{request, 0});
        outbox_.push_back(std::move(o));
      }
      deferred_.clear();
      return true;
    }
    default:
      return false;
  }
}

bool Node::ReadPeer(Peer& p, uint64_t now) {
  uint8_t chunk[kReadChunk];
  // At most 16 reads of 65536 bytes, 1 MiB in all, are made for one peer in a round, so that a
  // busy one does not shut out the others.
  for (int reads = 0; reads < 16; ++reads) {
    const ssize_t n = recv(p.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    // Zero bytes means that the peer has closed its side; the caller drops it as lost.
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR) continue;
      return false;
    }
    p.lastHeard = now;
    ConsumeStream(p, {chunk, static_cast<size_t>(n)}, now);
    // The peer was already dropped while its frames were handled. True keeps the caller from
    // treating this as a second failure.
    if (p.dead) return true;
    // A read that did not fill the buffer has most likely emptied the socket, which saves one more
    // call.
    if (static_cast<size_t>(n) < sizeof chunk) break;
  }
  return true;
}

// Turns the byte stream back into frames, however the network has cut it. With two frames of 10
// bytes and 3 bytes of a third, both are handled and the 3 bytes stay in `in` for the next read.
void Node::ConsumeStream(Peer& p, std::span<const uint8_t> bytes, uint64_t now) {
  p.in.insert(p.in.end(), bytes.begin(), bytes.end());
  size_t pos = 0;
  for (;;) {
    wire::FrameView f;
    const wire::Split s = wire::SplitFrame({p.in.data() + pos, p.in.size() - pos}, f);
    if (s == wire::Split::NeedMore) break;
    if (s == wire::Split::Bad || !HandleFrame(p, f, now)) {
      DropPeer(p, true);
      return;
    }
    pos += f.size;
    if (p.dead) return;
  }
  // Handled frames are removed together at the end, so the buffer does not move while a frame in
  // it is being read.
  p.in.erase(p.in.begin(), p.in.begin() + static_cast<std::ptrdiff_t>(pos));
}

// Fixed identifiers, so that prepared input can name the application and session that
// InjectForFuzzing sets up.
Guid Node::InspectionApplication() {
  Guid g;
  for (size_t i = 0; i < g.size(); ++i) g[i] = static_cast<uint8_t>(0xA0 + i);
  return g;
}

Guid Node::InspectionInstance() {
  Guid g;
  for (size_t i = 0; i < g.size(); ++i) g[i] = static_cast<uint8_t>(0x10 + i);
  return g;
}

void Node::InjectForFuzzing(Inject where, std::span<const uint8_t> bytes) {
  if (thread_.joinable()) return;  // only a node without a session of its own
  // Stays set afterwards: from here on this node sends nothing and opens no connection, so it
  // should not be used for a real session.
  inspecting_ = true;
  const uint64_t now = NowMs();
  constexpr uint32_t kPeerAddress = 0x0100007Fu;  // 127.0.0.1 in network order
  constexpr uint16_t kPeerUdpPort = 40000;
  {
    std::lock_guard<std::mutex> lock(mu_);
    application_ = InspectionApplication();
    instance_ = InspectionInstance();
    sessionName_ = "inspection";
    maxPlayers_ = 8;
    // Sets up the state each kind of input would meet: a join that is still waiting for the host,
    // or an open session on the host. In the latter, player 2 exists unless the input comes from a
    // new connection.
    if (where == Inject::HostToJoiner) {
      join_ = JoinState::Pending;
      self_ = host_ = 0;
    } else {
      open_ = true;
      self_ = host_ = 1;
      nextPlayer_ = 3;
      players_[1] = Player{1, "host", {}, true, false, {}};
      if (where != Inject::NewConnection) players_[2] = Player{2, "peer", {}, false, false, {}};
    }
  }
  nextMachine_ = 3;
  auto peer = std::make_unique<Peer>();
  peer->addr = kPeerAddress;
  peer->lastHeard = peer->lastSent = now;
  peer->deadline = now + kOpenTimeoutMs;
  if (where == Inject::HostToJoiner) {
    peer->initiator = true;
    peer->joinHost = true;
  } else if (where != Inject::NewConnection) {
    peer->hello = true;
    peer->machine = 2;
    peer->udpPort = kPeerUdpPort;
  }
  peers_.push_back(std::move(peer));
  Peer& p = *peers_.back();
  switch (where) {
    case Inject::NewConnection:
    case Inject::SessionPeer:
    case Inject::HostToJoiner:
      ConsumeStream(p, bytes, now);
      break;
    case Inject::PeerDatagram:
      HandleDatagram(bytes, kPeerAddress, kPeerUdpPort, now);
      break;
    case Inject::StrangerDatagram:
      // A port one higher than the registered one, so the lookup by address and port finds no
      // peer.
      HandleDatagram(bytes, kPeerAddress, kPeerUdpPort + 1, now);
      break;
  }
  FlushOutgoing();
  // These peers have no sockets, so clearing the list is enough.
  peers_.clear();
  std::lock_guard<std::mutex> lock(mu_);
  ResetSessionLocked();
}

// One round of the I/O thread: wait, take the wake-up, send, read, accept, then look at the time
// of each peer. Dead peers are removed at the very end, which keeps the indexes used in between
// correct.
void Node::Poll() {
  bool inboxFull;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // With a full inbox neither datagrams nor connections are read. The data backs up in the
    // kernel, and over TCP this slows the senders down.
    inboxFull = inboxBytes_ > kInboxCap;
  }
  std::vector<pollfd> fds;
  fds.push_back(pollfd{wakeRead_, POLLIN, 0});
  fds.push_back(pollfd{udpFd_, static_cast<short>(inboxFull ? 0 : POLLIN), 0});
  fds.push_back(pollfd{listenFd_, POLLIN, 0});
  const size_t first = fds.size();
  // Fixed before any peer is added in this round: fds[first + i] belongs to peers_[i] for these
  // only, and later ones wait for the next poll.
  const size_t count = peers_.size();
  for (size_t i = 0; i < count; ++i) {
    Peer& p = *peers_[i];
    short events = 0;
    if (!inboxFull && !p.connecting) events |= POLLIN;
    if (p.connecting || p.outPos < p.out.size()) events |= POLLOUT;
    // poll ignores a negative descriptor, which keeps a dead peer's slot in place.
    fds.push_back(pollfd{p.dead ? -1 : p.fd, events, 0});
  }
  // Half the keep-alive time, held between 5 and 100 ms: 500 gives 100, 60 gives 30 and 6 gives 5.
  // With a full inbox the wait is 10 ms, since Receive does not wake the thread when it makes
  // room.
  const int timeout = static_cast<int>(std::clamp<uint32_t>(settings_.keepAliveMs / 2, 5, 100));
  const int polled = poll(fds.data(), fds.size(), inboxFull ? 10 : timeout);
  const uint64_t now = NowMs();
  // Without its own sockets this machine is out of the session for good.
  if ((polled < 0 && errno != EINTR) || ((fds[1].revents | fds[2].revents) & (POLLERR | POLLNVAL))) {
    LoseSession();
    return;
  }

  if (fds[0].revents & POLLIN) {
    uint8_t drain[256];
    while (read(wakeRead_, drain, sizeof drain) > 0) {
    }
  }
  // Leaves the queued items to Run, which sends them when closing or drops them when a join was
  // abandoned.
  if (stopping_) return;
  FlushOutgoing();
  if (fds[1].revents & POLLIN) ReadDatagrams(now);
  if (fds[2].revents & POLLIN) AcceptPeers(now);
  for (size_t i = 0; i < count; ++i) {
    Peer& p = *peers_[i];
    const short re = fds[first + i].revents;
    if (p.dead || re == 0) continue;
    if (p.connecting) {
      int err = 0;
      socklen_t len = sizeof err;
      // Becoming writable does not mean that the connect worked; the socket's error value tells
      // the outcome.
      getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0 || (re & (POLLERR | POLLHUP))) {
        DropPeer(p, false);
        continue;
      }
      if (!(re & POLLOUT)) continue;
      p.connecting = false;
      // The silence is counted from the moment the connection stands, not from the start of the
      // attempt.
      p.lastHeard = p.lastSent = now;
    }
    // A hang-up or error is read as well, so that bytes which arrived before it are still handled
    // before the peer is dropped.
    if (re & (POLLIN | POLLHUP | POLLERR)) {
      if (!ReadPeer(p, now)) {
        DropPeer(p, false);
        continue;
      }
    }
    if (!p.dead && p.outPos < p.out.size() && !WritePeer(p)) DropPeer(p, false);
  }

  // Keep-alives, silent peers and hellos that never came.
  for (size_t i = 0; i < peers_.size(); ++i) {
    Peer& p = *peers_[i];
    if (p.dead) continue;
    // Until the hello, and on the joining side the welcome, the opening deadline applies instead
    // of the silence limit, and no keep-alive is sent.
    if (!p.hello || (p.joinHost && !p.welcomed)) {
      if (now >= p.deadline) DropPeer(p, false);
      continue;
    }
    // While the inbox is full this machine reads nothing, so silence proves nothing.
    if (inboxFull) p.lastHeard = now;
    if (now - p.lastHeard >= settings_.lostAfterMs) {
      DropPeer(p, false);
      continue;
    }
    if (now - p.lastSent >= settings_.keepAliveMs && p.outPos == p.out.size()) {
      std::vector<uint8_t> k;
      wire::PutKeepAlive(k);
      SendFrameTo(p, k);
    }
  }
  FlushOutgoing();  // what losing a host queued
  // Removal comes last because it destroys the peers, and references or indexes from earlier in
  // the round would no longer hold.
  peers_.erase(std::remove_if(peers_.begin(), peers_.end(),
                              [](const std::unique_ptr<Peer>& p) { return p->dead; }),
               peers_.end());
}

}  // namespace plat::dp::sock
