// One machine of the socket transport: the session search, the TCP connections to every other
// machine of its session, the UDP datagrams of the unguaranteed service, its players and the
// queue of what it received.
//
// The caller's thread searches, opens, sends and receives; one I/O thread per open session
// polls the sockets. The two meet only in the node's queues (what to send, what was received,
// the player list), under one lock; the I/O thread touches nothing else of the caller's.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/network_settings.h"
#include "platform/net/socket_wire.h"

namespace plat::dp::sock {

using wire::Guid;

// What a node call answers; the backend turns these into the transport's results.
enum class Status {
  Ok,
  NoMessages,
  BufferTooSmall,
  InvalidParams,
  InvalidPlayer,
  AccessDenied,
  PlayerLost,
  SendTooBig,
  CantAddPlayer,
  CantCreatePlayer,
  CantCreateSession,
  NoConnection,
  Timeout,
  NoSessions,
  AlreadyInitialized,
  SessionLost,
  Generic,
};

enum class Provider { Tcp, Ipx };

// The settings of network.ini (network_settings.h).
using Settings = NetworkSettings;

// Counters of the fault injection over the whole process (printed to stderr at exit when any
// fault was configured).
struct FaultCounts {
  uint64_t datagrams = 0;   // data datagrams the unguaranteed service was asked to send
  uint64_t lost = 0;
  uint64_t duplicated = 0;
};
FaultCounts ProcessFaultCounts();

// System message types (their records are dp.h's).
constexpr uint32_t kSysCreatePlayer = 0x0003;
constexpr uint32_t kSysDestroyPlayer = 0x0005;
constexpr uint32_t kSysSessionLost = 0x0031;
constexpr uint32_t kSysHost = 0x0101;
constexpr uint32_t kSysSetPlayerName = 0x0103;

// Connection limits.
constexpr uint32_t kPortsTried = 8;
constexpr uint32_t kOpenTimeoutMs = 5000;
constexpr uint32_t kMaxAddressText = 255;  // an address given to InitializeConnection
constexpr size_t kMaxAddresses = kMaxSearchAddresses;

struct FoundSession {
  Guid application{};
  Guid instance{};
  std::string name;
  uint32_t flags = 0;
  uint32_t maxPlayers = 0;
  uint32_t currentPlayers = 0;
  std::vector<wire::AnswerPlayer> players;
  uint32_t hostAddress = 0;  // IPv4, network order
  uint16_t hostPort = 0;     // the host's TCP port
  uint64_t seenMs = 0;
};

struct PlayerInfo {
  uint32_t id = 0;
  std::string name;
  bool local = false;
};

struct Caps {
  bool guaranteed = false;
  bool host = false;
  uint32_t timeoutMs = 0;
  uint32_t maxMessage = 0;
  uint32_t maxPlayers = 0;
  uint32_t players = 0;
};

// What a node counted, for tests and diagnostics.
struct NodeCounts {
  uint64_t staleDatagrams = 0;    // older than the newest taken from their peer
  uint64_t strayDatagrams = 0;    // from no peer, or not understood
  uint64_t peersDropped = 0;      // for breaking the protocol
  uint64_t peersLost = 0;         // closed or silent
};

class Node {
 public:
  Node(Provider provider, const Settings& settings);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Provider provider() const { return provider_; }

  // Replaces the search list by one address ("host" or "host:port"); InvalidParams when it is
  // too long or does not resolve (to an IPv4 address).
  Status BindAddress(const std::string& text);

  // Searching for sessions of an application (all zero: of any). A synchronous search probes
  // and waits waitMs (0: a default); an asynchronous one probes (at most every quarter second)
  // and answers at once with what has answered recently.
  Status Search(const Guid& application, bool async, uint32_t waitMs,
                std::vector<FoundSession>& found);
  void StopSearch();

  // Opening a session: as its host, or joining one the search found. Join returns when this
  // machine is connected to every machine of the session, or fails within kOpenTimeoutMs.
  Status Create(const Guid& application, const std::string& name, uint32_t maxPlayers,
                uint32_t flags, Guid& instance);
  Status Join(const Guid& instance);
  // Leaves the session: the other machines lose this one's players.
  void Close();
  bool open() const;

  Status GetCaps(Caps& caps) const;
  // Players of the open session, by identifier; a lost player stays until its destroy message
  // has been received.
  Status Players(std::vector<PlayerInfo>& out) const;
  // Players of a found session, as its host last answered.
  Status SessionPlayers(const Guid& instance, std::vector<PlayerInfo>& out) const;

  Status CreatePlayer(const std::string& name, std::span<const uint8_t> data, uint32_t& id);
  Status SetPlayerName(uint32_t id, const std::string& name);
  // Shared data goes to every machine (a player of this machine only); local data stays here.
  Status SetPlayerData(uint32_t id, std::span<const uint8_t> data, bool local);
  Status GetPlayerData(uint32_t id, std::vector<uint8_t>& data, bool local) const;
  Status PlayerName(uint32_t id, std::string& name) const;

  // to 0: every player but the sender. guaranteed sends go over the connections on both
  // services.
  Status Send(uint32_t from, uint32_t to, bool guaranteed, std::span<const uint8_t> data);

  // Takes the oldest message matching the filters (from 0 with fromFilter: system messages).
  // buffer too small: BufferTooSmall with size set, the message kept. peek leaves it queued.
  struct Filter {
    bool byFrom = false;
    bool byTo = false;
    bool peek = false;
    uint32_t from = 0;
    uint32_t to = 0;
  };
  Status Receive(const Filter& filter, uint32_t& from, uint32_t& to, uint8_t* buffer,
                 uint32_t& size);
  // Waits until something is queued or ms passed (for callers that would otherwise spin).
  void WaitForMessage(uint32_t ms);

  // For the fuzz target: a node holding a session without sockets or thread takes the bytes
  // as they would come from the network, on this thread, and throws away what it would send.
  enum class Inject {
    NewConnection,     // a connection just accepted by the host (its hello comes first)
    SessionPeer,       // machine 2 of the session, with player 2, talking to the host
    HostToJoiner,      // the host answering this machine's join
    PeerDatagram,      // a datagram from machine 2's registered address
    StrangerDatagram,  // a datagram from an address no machine registered
  };
  static Guid InspectionApplication();
  static Guid InspectionInstance();
  void InjectForFuzzing(Inject where, std::span<const uint8_t> bytes);

  NodeCounts counts() const;
  uint32_t machine() const;
  uint16_t tcpPort() const { return tcpPort_; }
  uint16_t udpPort() const { return udpPort_; }

 private:
  struct Peer;
  struct Player {
    uint32_t machine = 0;
    std::string name;
    std::vector<uint8_t> data;
    bool local = false;
    bool lost = false;
    std::vector<uint8_t> localData;
  };
  struct Message {
    uint32_t from = 0;
    uint32_t to = 0;        // 0: for any player of this machine
    uint32_t destroys = 0;  // a destroy message: the player leaves the list when it is taken
    std::vector<uint8_t> bytes;
  };
  struct Outgoing {
    bool datagram = false;
    uint32_t machine = 0;  // 0: every peer
    std::vector<uint8_t> bytes;  // a whole frame; for a datagram, the payload
    uint32_t from = 0;
    uint32_t to = 0;
  };
  enum class JoinState { None, Pending, Done, Failed };

  // caller side
  Status OpenSockets(bool host);
  void CloseSockets();
  void ResetSessionLocked();
  bool StartThread();
  void StopThread(bool abandon = false);
  void Wake();
  void SendProbes();
  void ReadAnswers(uint64_t now);
  void Post(Outgoing item);  // under mu_

  // I/O thread
  void Run();
  void Poll();
  void FlushOutgoing();
  void ReadDatagrams(uint64_t now);
  void HandleDatagram(std::span<const uint8_t> d, uint32_t addr, uint16_t port, uint64_t now);
  void AcceptPeers(uint64_t now);
  bool ReadPeer(Peer& p, uint64_t now);
  void ConsumeStream(Peer& p, std::span<const uint8_t> bytes, uint64_t now);
  bool WritePeer(Peer& p);
  bool HandleFrame(Peer& p, const wire::FrameView& f, uint64_t now);
  bool HandleHello(Peer& p, const wire::Hello& h, uint64_t now);
  void StartJoin(uint64_t now);
  Peer* ConnectTo(uint32_t addr, uint16_t port, uint64_t now);
  void CheckJoinDone();
  void DropPeer(Peer& p, bool broke);
  void LoseSession();
  void LosePeerLocked(Peer& p);
  void ChooseHostLocked();
  void AssignLocked(uint32_t machine, uint32_t request);
  void QueueSystemLocked(uint32_t type, uint32_t player);
  void Deliver(uint32_t from, uint32_t to, std::span<const uint8_t> data);
  void SendFrameTo(Peer& p, const std::vector<uint8_t>& frame);
  void SendDatagram(Peer& p, uint32_t from, uint32_t to, std::span<const uint8_t> payload);
  std::vector<uint8_t> OwnRosterFrame(bool created) const;  // under mu_
  Peer* PeerByMachine(uint32_t machine);
  wire::Answer AnswerLocked() const;

  const Provider provider_;
  Settings settings_;
  Guid application_{};  // set before the I/O thread starts, read-only while it runs
  Guid searchApplication_{};

  // caller-side search state (only the caller's thread touches these)
  int searchFd_ = -1;
  uint64_t lastProbeMs_ = 0;
  uint32_t probeNonce_ = 0;
  struct Target {
    uint32_t addr = 0;      // IPv4, network order
    uint16_t port = 0;      // the first port probed
    uint32_t ports = 1;     // how many from there
  };
  std::vector<Target> probeTargets_;
  bool targetsResolved_ = false;
  std::map<Guid, FoundSession> found_;

  // sockets of the open session: made by the caller before the thread starts, then the
  // thread's alone
  int udpFd_ = -1;
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  uint16_t tcpPort_ = 0;
  uint16_t udpPort_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  bool abandon_ = false;  // stop without flushing (set before the thread is told to stop)

  // the I/O thread's own
  bool inspecting_ = false;  // fed by InjectForFuzzing: no sockets at all
  std::vector<std::unique_ptr<Peer>> peers_;
  uint32_t nextMachine_ = 2;
  uint64_t rng_ = 1;
  uint32_t joinAddr_ = 0;
  uint16_t joinPort_ = 0;

  // shared, under mu_
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
  bool sessionLost_ = false;
  JoinState join_ = JoinState::None;
  Guid instance_{};
  std::string sessionName_;
  uint32_t sessionFlags_ = 0;
  uint32_t maxPlayers_ = 0;
  uint32_t self_ = 0;   // this machine's number
  uint32_t host_ = 0;   // the host's machine number
  uint32_t nextPlayer_ = 1;
  std::map<uint32_t, Player> players_;
  std::map<uint32_t, uint32_t> reserved_;  // host: identifiers handed out, not yet announced
  std::map<uint32_t, uint32_t> requests_;  // joiner: request number to the identifier (0: no)
  std::map<uint32_t, bool> answered_;
  std::map<uint32_t, std::string> pendingNames_;
  std::map<uint32_t, std::vector<uint8_t>> pendingData_;
  std::set<uint32_t> lostMachines_;  // machines that left: never taken back
  std::vector<std::pair<uint32_t, uint32_t>> deferred_;  // requests sent here before hosting
  static constexpr uint32_t kRequestFailed = 0xFFFFFFFFu;
  uint32_t nextRequest_ = 1;
  std::deque<Message> inbox_;
  size_t inboxBytes_ = 0;
  std::vector<Outgoing> outbox_;
  NodeCounts counts_;
};

}  // namespace plat::dp::sock
