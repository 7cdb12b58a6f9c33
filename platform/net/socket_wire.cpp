/*
 * Turns the transport's messages into bytes and back, with integers written low byte first
 * whatever the machine's own order. On a stream, each Put function appends one length-prefixed
 * frame, SplitFrame finds the frame at the front of the received bytes, and the Get function for
 * its type decodes the body. Datagrams carry a magic number and a kind instead of a length.
 * Decoders read through a checked cursor whose failure sticks, so they can run through their
 * fields and ask once at the end whether everything fitted and nothing was left over. When a
 * decoder returns false, its output may be partly filled and must not be used.
 */
#include "platform/net/socket_wire.h"

#include <algorithm>
#include <cstring>

namespace plat::dp::wire {
namespace {

// --- writing ---

void U8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
// Low byte first: 0x1234 goes out as 0x34, 0x12. Reader::u16 depends on this order.
void U16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Bytes(std::vector<uint8_t>& out, std::span<const uint8_t> b) {
  out.insert(out.end(), b.begin(), b.end());
}
void GuidOut(std::vector<uint8_t>& out, const Guid& g) { Bytes(out, g); }
// Names longer than the limit are cut: the callers refuse them before they get here.
void Name(std::vector<uint8_t>& out, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), kMaxName);
  U16(out, static_cast<uint16_t>(n));
  out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}
// Unlike Name, this cuts nothing. The decoders refuse a blob above kMaxPlayerData, so the caller
// has to keep within that limit.
void Blob(std::vector<uint8_t>& out, std::span<const uint8_t> b) {
  U32(out, static_cast<uint32_t>(b.size()));
  Bytes(out, b);
}

// A frame under construction: the length is filled in when it is done.
class FrameWriter {
 public:
  // The start is kept as an offset, because out may already hold earlier frames and its storage
  // may move as it grows.
  FrameWriter(std::vector<uint8_t>& out, Frame type) : out_(out), start_(out.size()) {
    U32(out_, 0);
    U8(out_, static_cast<uint8_t>(type));
  }
  // The length counts the type byte and the body but not itself: a PlayerAssign frame has 1 + 4 +
  // 4, so 9. It is written only when the writer goes out of scope, so until then the frame starts
  // with a length of 0.
  ~FrameWriter() {
    const uint32_t length = static_cast<uint32_t>(out_.size() - start_ - kFrameHeader);
    for (int i = 0; i < 4; ++i) out_[start_ + i] = static_cast<uint8_t>(length >> (8 * i));
  }
  std::vector<uint8_t>& out() { return out_; }

 private:
  std::vector<uint8_t>& out_;
  size_t start_;
};

// --- reading ---

// Reads from a span, every step checked; after the first failure every read fails.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  bool ok() const { return ok_; }
  // Reports 0 after a failure, so a size taken from a broken message never looks usable.
  size_t left() const { return ok_ ? in_.size() - pos_ : 0; }
  bool done() const { return ok_ && pos_ == in_.size(); }

  uint8_t u8() {
    if (!need(1)) return 0;
    return in_[pos_++];
  }
  uint16_t u16() {
    if (!need(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t u32() {
    if (!need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  // Returns a view into the input, not a copy; it lasts only as long as the buffer under it.
  std::span<const uint8_t> bytes(size_t n) {
    if (!need(n)) return {};
    auto s = in_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void guid(Guid& g) {
    auto s = bytes(g.size());
    if (ok_) std::memcpy(g.data(), s.data(), g.size());
  }
  // The length is checked against the limit before any text is taken, and s is left as it was on
  // failure.
  void name(std::string& s) {
    const uint16_t n = u16();
    if (n > kMaxName) {
      ok_ = false;
      return;
    }
    auto b = bytes(n);
    if (ok_) s.assign(reinterpret_cast<const char*>(b.data()), b.size());
  }
  void blob(std::vector<uint8_t>& v, uint32_t limit) {
    const uint32_t n = u32();
    if (n > limit) {
      ok_ = false;
      return;
    }
    auto b = bytes(n);
    if (ok_) v.assign(b.begin(), b.end());
  }
  // A count of entries each at least min bytes long: refused when the bytes left cannot hold
  // them, so a forged count never sizes an allocation.
  uint32_t count(uint32_t raw, size_t min) {
    if (!ok_) return 0;
    // Dividing avoids the overflow that raw * min could cause. The count field itself has already
    // been read when left() is asked, so with 20 bytes after it and a min of 6, a count of 3
    // passes and 4 fails. The 0 returned on failure keeps the caller's loop from running.
    if (min != 0 && raw > left() / min) {
      ok_ = false;
      return 0;
    }
    return raw;
  }
  void fail() { ok_ = false; }

 private:
  bool need(size_t n) {
    // pos_ never passes the end of in_, so the subtraction cannot wrap, whereas pos_ + n could for
    // a huge n.
    if (!ok_ || in_.size() - pos_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Smallest encoded size of each list entry, used to check counts. A machine entry has a fixed
// size; a roster entry is at least 10 bytes (identifier, length of an empty name, length of an
// empty blob) and an answer's player at least 6. A field added to an entry has to be added here
// too.
constexpr size_t kMachineEntryBytes = 4 + 1 + kAddressBytes + 2 + 2;
constexpr size_t kRosterEntryMin = 4 + 2 + 4;
constexpr size_t kAnswerPlayerMin = 4 + 2;
constexpr size_t kDatagramHead = 5;

void PutAddress(std::vector<uint8_t>& out, const MachineAddress& a) {
  U8(out, a.family);
  Bytes(out, a.bytes);
  U16(out, a.tcpPort);
  U16(out, a.udpPort);
}

void GetAddress(Reader& r, MachineAddress& a) {
  a.family = r.u8();
  // Any other family fails the whole message. The address field takes kAddressBytes for both
  // families, which keeps machine entries at a fixed size.
  if (r.ok() && a.family != 4 && a.family != 6) r.fail();
  auto b = r.bytes(kAddressBytes);
  if (r.ok()) std::memcpy(a.bytes.data(), b.data(), kAddressBytes);
  a.tcpPort = r.u16();
  a.udpPort = r.u16();
}

void DatagramHeadOut(std::vector<uint8_t>& out, Datagram kind) {
  U32(out, kDatagramMagic);
  U8(out, static_cast<uint8_t>(kind));
}

// r must be a fresh reader over the same datagram. The kind is checked through a separate reader,
// so r still stands at the start and has to skip the 5-byte head; afterwards it points at the
// first field of the body.
bool DatagramBody(std::span<const uint8_t> datagram, Datagram want, Reader& r) {
  Datagram kind{};
  if (!DatagramKind(datagram, kind) || kind != want) return false;
  r.bytes(kDatagramHead);
  return r.ok();
}

}  // namespace

// --- frames -----------------------------------------------------------------------------------

void PutHello(std::vector<uint8_t>& out, const Hello& m) {
  // f is never used by name: it writes the length and type now and fills in the length on return,
  // so it must exist before the first field is appended.
  FrameWriter f(out, Frame::Hello);
  GuidOut(out, m.application);
  GuidOut(out, m.instance);
  U32(out, m.machine);
  U16(out, m.tcpPort);
  U16(out, m.udpPort);
}

void PutWelcome(std::vector<uint8_t>& out, const Welcome& m) {
  FrameWriter f(out, Frame::Welcome);
  U32(out, m.machine);
  U32(out, m.host);
  U32(out, m.maxPlayers);
  U32(out, m.flags);
  U32(out, m.nextPlayer);
  Name(out, m.name);
  U32(out, static_cast<uint32_t>(m.machines.size()));
  for (const MachineEntry& e : m.machines) {
    U32(out, e.machine);
    PutAddress(out, e.address);
  }
}

void PutRoster(std::vector<uint8_t>& out, const Roster& m) {
  FrameWriter f(out, Frame::Roster);
  U8(out, m.created ? 1 : 0);
  U32(out, static_cast<uint32_t>(m.players.size()));
  for (const RosterEntry& e : m.players) {
    U32(out, e.id);
    Name(out, e.name);
    Blob(out, e.data);
  }
}

void PutPlayerRequest(std::vector<uint8_t>& out, const PlayerRequest& m) {
  FrameWriter f(out, Frame::PlayerRequest);
  U32(out, m.request);
  Name(out, m.name);
}

void PutPlayerAssign(std::vector<uint8_t>& out, const PlayerAssign& m) {
  FrameWriter f(out, Frame::PlayerAssign);
  U32(out, m.request);
  U32(out, m.player);
}

void PutPlayerName(std::vector<uint8_t>& out, const PlayerName& m) {
  FrameWriter f(out, Frame::PlayerName);
  U32(out, m.id);
  Name(out, m.name);
}

void PutPlayerData(std::vector<uint8_t>& out, const PlayerData& m) {
  FrameWriter f(out, Frame::PlayerData);
  U32(out, m.id);
  Blob(out, m.data);
}

// The payload has no length of its own; the receiver takes whatever the frame holds after the two
// identifiers. Nothing may therefore be added behind it.
void PutData(std::vector<uint8_t>& out, uint32_t from, uint32_t to,
             std::span<const uint8_t> payload) {
  FrameWriter f(out, Frame::Data);
  U32(out, from);
  U32(out, to);
  Bytes(out, payload);
}

void PutKeepAlive(std::vector<uint8_t>& out) { FrameWriter f(out, Frame::KeepAlive); }

void PutHostClaim(std::vector<uint8_t>& out, const HostClaim& m) {
  FrameWriter f(out, Frame::Host);
  U32(out, m.nextPlayer);
}

// Leaves the stream untouched: after Whole, the caller moves on by frame.size. With a length of 9,
// it waits for 13 bytes, then gives a body of 8 and a size of 13. The body is a view into stream.
// The type byte is cast unchecked, so the caller has to cope with values that name no frame.
Split SplitFrame(std::span<const uint8_t> stream, FrameView& frame) {
  if (stream.size() < kFrameHeader) return Split::NeedMore;
  Reader r(stream);
  const uint32_t length = r.u32();
  // A length of 0 would leave no room for the type byte. The upper limit is tested before asking
  // for more, so an oversized length is refused at once instead of making the caller gather bytes
  // for it.
  if (length == 0 || length > kMaxFrame) return Split::Bad;
  if (stream.size() - kFrameHeader < length) return Split::NeedMore;
  frame.type = static_cast<Frame>(stream[kFrameHeader]);
  frame.body = stream.subspan(kFrameHeader + 1, length - 1);
  frame.size = kFrameHeader + length;
  return Split::Whole;
}

bool GetHello(std::span<const uint8_t> body, Hello& m) {
  Reader r(body);
  r.guid(m.application);
  r.guid(m.instance);
  m.machine = r.u32();
  m.tcpPort = r.u16();
  m.udpPort = r.u16();
  return r.done();
}

bool GetWelcome(std::span<const uint8_t> body, Welcome& m) {
  Reader r(body);
  m.machine = r.u32();
  m.host = r.u32();
  m.maxPlayers = r.u32();
  m.flags = r.u32();
  m.nextPlayer = r.u32();
  r.name(m.name);
  const uint32_t n = r.count(r.u32(), kMachineEntryBytes);
  if (n >= kMaxMachines) r.fail();  // the list leaves out the host and the joiner
  m.machines.clear();
  if (r.ok()) m.machines.reserve(n);
  // A read that fails midway still pushes the broken entry and then ends the loop; the final
  // done() rejects the message.
  for (uint32_t i = 0; i < n && r.ok(); ++i) {
    MachineEntry e;
    e.machine = r.u32();
    GetAddress(r, e.address);
    m.machines.push_back(e);
  }
  return r.done();
}

bool GetRoster(std::span<const uint8_t> body, Roster& m) {
  Reader r(body);
  const uint8_t created = r.u8();
  // Only 0 and 1 are accepted, so each meaning has a single encoding.
  if (created > 1) r.fail();
  m.created = created == 1;
  const uint32_t n = r.count(r.u32(), kRosterEntryMin);
  m.players.clear();
  if (r.ok()) m.players.reserve(n);
  for (uint32_t i = 0; i < n && r.ok(); ++i) {
    RosterEntry e;
    e.id = r.u32();
    r.name(e.name);
    r.blob(e.data, kMaxPlayerData);
    m.players.push_back(std::move(e));
  }
  return r.done();
}

bool GetPlayerRequest(std::span<const uint8_t> body, PlayerRequest& m) {
  Reader r(body);
  m.request = r.u32();
  r.name(m.name);
  return r.done();
}

bool GetPlayerAssign(std::span<const uint8_t> body, PlayerAssign& m) {
  Reader r(body);
  m.request = r.u32();
  m.player = r.u32();
  return r.done();
}

bool GetPlayerName(std::span<const uint8_t> body, PlayerName& m) {
  Reader r(body);
  m.id = r.u32();
  r.name(m.name);
  return r.done();
}

bool GetPlayerData(std::span<const uint8_t> body, PlayerData& m) {
  Reader r(body);
  m.id = r.u32();
  r.blob(m.data, kMaxPlayerData);
  return r.done();
}

bool GetData(std::span<const uint8_t> body, Data& m) {
  Reader r(body);
  m.from = r.u32();
  m.to = r.u32();
  // An empty payload is allowed. The payload stays a view into body, so it must be used or copied
  // before that buffer changes.
  if (!r.ok() || r.left() > kMaxPayload) return false;
  m.payload = r.bytes(r.left());
  return r.done();
}

bool GetKeepAlive(std::span<const uint8_t> body) { return body.empty(); }

bool GetHostClaim(std::span<const uint8_t> body, HostClaim& m) {
  Reader r(body);
  m.nextPlayer = r.u32();
  return r.done();
}

// --- datagrams --------------------------------------------------------------------------------

std::vector<uint8_t> MakeProbe(const Probe& m) {
  std::vector<uint8_t> out;
  DatagramHeadOut(out, Datagram::Probe);
  GuidOut(out, m.application);
  U32(out, m.nonce);
  return out;
}

std::vector<uint8_t> MakeAnswer(const Answer& m) {
  std::vector<uint8_t> out;
  DatagramHeadOut(out, Datagram::Answer);
  U32(out, m.nonce);
  GuidOut(out, m.application);
  GuidOut(out, m.instance);
  U32(out, m.flags);
  U32(out, m.maxPlayers);
  U32(out, m.currentPlayers);
  U16(out, m.tcpPort);
  Name(out, m.name);
  // How many players fit is known only after the loop, so two bytes are reserved here and filled
  // in at the end.
  const size_t countAt = out.size();
  U16(out, 0);
  uint16_t n = 0;
  for (const AnswerPlayer& p : m.players) {
    // Works out the entry's exact size, with the name cut as Name cuts it, before writing
    // anything, so no entry is left half written. The loop stops at the first one that does not
    // fit: the list is then a leading part of the players and may be shorter than currentPlayers
    // says.
    const size_t need = 4 + 2 + std::min<size_t>(p.name.size(), kMaxName);
    if (out.size() + need > kMaxDatagram || n == 0xFFFF) break;
    U32(out, p.id);
    Name(out, p.name);
    ++n;
  }
  out[countAt] = static_cast<uint8_t>(n);
  out[countAt + 1] = static_cast<uint8_t>(n >> 8);
  return out;
}

// Does not check the payload's size; GetDataDatagram refuses more than kMaxDatagramPayload, so the
// sender has to respect that limit.
void PutDataDatagram(std::vector<uint8_t>& out, uint32_t from, uint32_t to, uint32_t sequence,
                     std::span<const uint8_t> payload) {
  DatagramHeadOut(out, Datagram::Data);
  U32(out, from);
  U32(out, to);
  U32(out, sequence);
  Bytes(out, payload);
}

bool DatagramKind(std::span<const uint8_t> datagram, Datagram& kind) {
  Reader r(datagram);
  const uint32_t magic = r.u32();
  const uint8_t k = r.u8();
  if (!r.ok() || magic != kDatagramMagic) return false;
  // A range test, so the kinds from Probe to Data must stay without gaps. Only the head is
  // examined here; the body is left to the Get function of that kind.
  if (k < static_cast<uint8_t>(Datagram::Probe) || k > static_cast<uint8_t>(Datagram::Data)) {
    return false;
  }
  kind = static_cast<Datagram>(k);
  return true;
}

bool GetProbe(std::span<const uint8_t> datagram, Probe& m) {
  Reader r(datagram);
  if (!DatagramBody(datagram, Datagram::Probe, r)) return false;
  r.guid(m.application);
  m.nonce = r.u32();
  return r.done();
}

bool GetAnswer(std::span<const uint8_t> datagram, Answer& m) {
  Reader r(datagram);
  if (!DatagramBody(datagram, Datagram::Answer, r)) return false;
  m.nonce = r.u32();
  r.guid(m.application);
  r.guid(m.instance);
  m.flags = r.u32();
  m.maxPlayers = r.u32();
  m.currentPlayers = r.u32();
  m.tcpPort = r.u16();
  r.name(m.name);
  // The 16-bit count is checked against the bytes left before reserve, just as for the frames'
  // lists.
  const uint32_t n = r.count(r.u16(), kAnswerPlayerMin);
  m.players.clear();
  if (r.ok()) m.players.reserve(n);
  for (uint32_t i = 0; i < n && r.ok(); ++i) {
    AnswerPlayer p;
    p.id = r.u32();
    r.name(p.name);
    m.players.push_back(std::move(p));
  }
  return r.done();
}

bool GetDataDatagram(std::span<const uint8_t> datagram, DataDatagram& m) {
  Reader r(datagram);
  if (!DatagramBody(datagram, Datagram::Data, r)) return false;
  m.from = r.u32();
  m.to = r.u32();
  m.sequence = r.u32();
  // Whatever follows the three numbers is payload, possibly nothing. It remains a view into
  // datagram.
  if (!r.ok() || r.left() > kMaxDatagramPayload) return false;
  m.payload = r.bytes(r.left());
  return r.done();
}

}  // namespace plat::dp::wire
