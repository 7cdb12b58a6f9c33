// What the socket transport puts on the wire: the frames of the TCP connections between the
// machines of a session, and the UDP datagrams (session probes and their answers, and the data
// of the unguaranteed service). Every number is little-endian. Nothing a peer sends is trusted:
// each decoder checks every length and count against the bytes it was given before it reads or
// allocates, and answers false for anything malformed.
//
// A frame is  u32 length | u8 type | body,  the length counting the type byte and the body.
// A datagram is  u32 magic | u8 kind | body.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat::dp::wire {

using Guid = std::array<uint8_t, 16>;

constexpr uint32_t kMaxPayload = 65536;       // largest data message on the TCP mesh
constexpr uint32_t kMaxName = 255;            // session and player names, in bytes
constexpr uint32_t kMaxPlayerData = 65536;    // a player's shared data
constexpr uint32_t kMaxFrame = kMaxPayload + 64;  // type byte and body, the largest allowed
constexpr size_t kFrameHeader = 4;            // the length in front of every frame
constexpr uint32_t kDatagramMagic = 0x3153534Bu;  // "KSS1"
constexpr size_t kMaxDatagram = 65507;        // what one UDP datagram over IPv4 carries
constexpr size_t kDataDatagramHeader = 17;    // magic, kind, from, to, sequence
constexpr uint32_t kMaxDatagramPayload = kMaxDatagram - kDataDatagramHeader;
constexpr uint32_t kAddressBytes = 16;        // an IPv4 (mapped) or IPv6 address
constexpr uint32_t kMaxMachines = 256;        // machines of one session

enum class Frame : uint8_t {
  Hello = 1,          // first frame of either side of every connection
  Welcome = 2,        // the host's answer to a joining machine
  Roster = 3,         // players of the sending machine
  PlayerRequest = 4,  // a joining machine asks the host for a player identifier
  PlayerAssign = 5,   // the host's answer
  PlayerName = 6,     // the sending machine renamed one of its players
  PlayerData = 7,     // the sending machine set one of its players' shared data
  Data = 8,           // a message from one of the sending machine's players
  KeepAlive = 9,      // nothing else was sent for a while
  Host = 10,          // the sending machine has taken over as host
};

enum class Datagram : uint8_t {
  Probe = 1,   // a search for sessions of one application
  Answer = 2,  // a host's description of its session
  Data = 3,    // a message of the unguaranteed service
};

// A machine's place on the network: its address as the host saw it, and its two ports.
struct MachineAddress {
  uint8_t family = 0;  // 4 or 6
  std::array<uint8_t, kAddressBytes> bytes{};  // IPv4 in the first four bytes
  uint16_t tcpPort = 0;
  uint16_t udpPort = 0;
};

struct Hello {
  Guid application{};
  Guid instance{};
  uint32_t machine = 0;  // 0: a machine asking the host to join; else the sender's number
  uint16_t tcpPort = 0;  // where the sender accepts connections from later machines
  uint16_t udpPort = 0;  // where the sender takes datagrams
};

struct MachineEntry {
  uint32_t machine = 0;
  MachineAddress address;
};

struct Welcome {
  uint32_t machine = 0;  // the joining machine's number
  uint32_t host = 0;     // the host's machine number
  uint32_t maxPlayers = 0;
  uint32_t flags = 0;
  uint32_t nextPlayer = 0;  // lowest player identifier not yet handed out
  std::string name;
  std::vector<MachineEntry> machines;  // every other machine, for the joiner to connect to
};

struct RosterEntry {
  uint32_t id = 0;
  std::string name;
  std::vector<uint8_t> data;
};

struct Roster {
  bool created = false;  // players made just now (announced), not those a newcomer learns of
  std::vector<RosterEntry> players;
};

struct PlayerRequest {
  uint32_t request = 0;
  std::string name;
};

struct PlayerAssign {
  uint32_t request = 0;
  uint32_t player = 0;  // 0 when refused
};

struct PlayerName {
  uint32_t id = 0;
  std::string name;
};

struct PlayerData {
  uint32_t id = 0;
  std::vector<uint8_t> data;
};

struct Data {
  uint32_t from = 0;
  uint32_t to = 0;  // 0: every player of the receiving machine but the sender
  std::span<const uint8_t> payload;
};

struct HostClaim {
  uint32_t nextPlayer = 0;
};

struct Probe {
  Guid application{};
  uint32_t nonce = 0;
};

struct AnswerPlayer {
  uint32_t id = 0;
  std::string name;
};

struct Answer {
  uint32_t nonce = 0;
  Guid application{};
  Guid instance{};
  uint32_t flags = 0;
  uint32_t maxPlayers = 0;
  uint32_t currentPlayers = 0;
  uint16_t tcpPort = 0;
  std::string name;
  std::vector<AnswerPlayer> players;
};

struct DataDatagram {
  uint32_t from = 0;
  uint32_t to = 0;
  uint32_t sequence = 0;
  std::span<const uint8_t> payload;
};

// --- frames -----------------------------------------------------------------------------------

// Appends one whole frame (length, type, body) to out.
void PutHello(std::vector<uint8_t>& out, const Hello& m);
void PutWelcome(std::vector<uint8_t>& out, const Welcome& m);
void PutRoster(std::vector<uint8_t>& out, const Roster& m);
void PutPlayerRequest(std::vector<uint8_t>& out, const PlayerRequest& m);
void PutPlayerAssign(std::vector<uint8_t>& out, const PlayerAssign& m);
void PutPlayerName(std::vector<uint8_t>& out, const PlayerName& m);
void PutPlayerData(std::vector<uint8_t>& out, const PlayerData& m);
void PutData(std::vector<uint8_t>& out, uint32_t from, uint32_t to, std::span<const uint8_t> payload);
void PutKeepAlive(std::vector<uint8_t>& out);
void PutHostClaim(std::vector<uint8_t>& out, const HostClaim& m);

// Finding frames in a connection's byte stream.
enum class Split { NeedMore, Whole, Bad };
struct FrameView {
  Frame type{};
  std::span<const uint8_t> body;  // after the type byte
  size_t size = 0;                // bytes of the stream the frame takes, header included
};
// Looks at the front of a stream: Whole with the frame when it is all there, NeedMore when it is
// not yet, Bad when the length is 0 or above kMaxFrame (checked as soon as its four bytes are
// there, so a frame claiming gigabytes is refused before anything waits for it).
Split SplitFrame(std::span<const uint8_t> stream, FrameView& frame);

// Each decoder takes a frame's body and answers false when it is malformed: too short, longer
// than its contents, a count or length that the bytes cannot hold, a name above kMaxName.
bool GetHello(std::span<const uint8_t> body, Hello& m);
bool GetWelcome(std::span<const uint8_t> body, Welcome& m);
bool GetRoster(std::span<const uint8_t> body, Roster& m);
bool GetPlayerRequest(std::span<const uint8_t> body, PlayerRequest& m);
bool GetPlayerAssign(std::span<const uint8_t> body, PlayerAssign& m);
bool GetPlayerName(std::span<const uint8_t> body, PlayerName& m);
bool GetPlayerData(std::span<const uint8_t> body, PlayerData& m);
bool GetData(std::span<const uint8_t> body, Data& m);  // payload points into body
bool GetKeepAlive(std::span<const uint8_t> body);
bool GetHostClaim(std::span<const uint8_t> body, HostClaim& m);

// --- datagrams --------------------------------------------------------------------------------

std::vector<uint8_t> MakeProbe(const Probe& m);
// The answer is cut to fit one datagram: players that do not fit are left out.
std::vector<uint8_t> MakeAnswer(const Answer& m);
void PutDataDatagram(std::vector<uint8_t>& out, uint32_t from, uint32_t to, uint32_t sequence,
                     std::span<const uint8_t> payload);

// The kind of a datagram, or false when it is too short or lacks the magic.
bool DatagramKind(std::span<const uint8_t> datagram, Datagram& kind);
bool GetProbe(std::span<const uint8_t> datagram, Probe& m);
bool GetAnswer(std::span<const uint8_t> datagram, Answer& m);
bool GetDataDatagram(std::span<const uint8_t> datagram, DataDatagram& m);

// Whether sequence number a is older than b, across the wrap.
inline bool SequenceOlder(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace plat::dp::wire
