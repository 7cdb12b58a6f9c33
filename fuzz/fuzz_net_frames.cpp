// The socket transport's frame and datagram readers. The input's first byte chooses where the
// rest arrives at a machine of a session: on a connection just accepted by the host, from
// another machine of the session, from the host to a joining machine, or as a datagram from a
// machine's registered address or from a stranger. With its top bit set, a well-formed hello
// goes first, so that the input reaches the frames that follow one.
//
// The decoders are also run on the raw bytes: whatever one accepts must encode back to the
// very same bytes, so no field is read from outside what was checked and nothing is dropped.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/socket_node.h"
#include "platform/net/socket_wire.h"

namespace {

using namespace plat::dp;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckFrameRoundTrip(std::span<const uint8_t> bytes) {
  wire::FrameView f;
  if (wire::SplitFrame(bytes, f) != wire::Split::Whole) return;
  Check(f.size <= bytes.size() && f.size <= wire::kFrameHeader + wire::kMaxFrame);
  const std::span<const uint8_t> whole = bytes.first(f.size);
  std::vector<uint8_t> again;
  switch (f.type) {
    case wire::Frame::Hello: {
      wire::Hello m;
      if (wire::GetHello(f.body, m)) wire::PutHello(again, m);
      break;
    }
    case wire::Frame::Welcome: {
      wire::Welcome m;
      if (wire::GetWelcome(f.body, m)) wire::PutWelcome(again, m);
      break;
    }
    case wire::Frame::Roster: {
      wire::Roster m;
      if (wire::GetRoster(f.body, m)) wire::PutRoster(again, m);
      break;
    }
    case wire::Frame::PlayerRequest: {
      wire::PlayerRequest m;
      if (wire::GetPlayerRequest(f.body, m)) wire::PutPlayerRequest(again, m);
      break;
    }
    case wire::Frame::PlayerAssign: {
      wire::PlayerAssign m;
      if (wire::GetPlayerAssign(f.body, m)) wire::PutPlayerAssign(again, m);
      break;
    }
    case wire::Frame::PlayerName: {
      wire::PlayerName m;
      if (wire::GetPlayerName(f.body, m)) wire::PutPlayerName(again, m);
      break;
    }
    case wire::Frame::PlayerData: {
      wire::PlayerData m;
      if (wire::GetPlayerData(f.body, m)) wire::PutPlayerData(again, m);
      break;
    }
    case wire::Frame::Data: {
      wire::Data m;
      if (wire::GetData(f.body, m)) wire::PutData(again, m.from, m.to, m.payload);
      break;
    }
    case wire::Frame::KeepAlive:
      if (wire::GetKeepAlive(f.body)) wire::PutKeepAlive(again);
      break;
    case wire::Frame::Host: {
      wire::HostClaim m;
      if (wire::GetHostClaim(f.body, m)) wire::PutHostClaim(again, m);
      break;
    }
    default:
      return;
  }
  if (!again.empty()) Check(std::equal(again.begin(), again.end(), whole.begin(), whole.end()));
}

void CheckDatagramRoundTrip(std::span<const uint8_t> bytes) {
  wire::Datagram kind{};
  if (!wire::DatagramKind(bytes, kind)) return;
  std::vector<uint8_t> again;
  switch (kind) {
    case wire::Datagram::Probe: {
      wire::Probe m;
      if (wire::GetProbe(bytes, m)) again = wire::MakeProbe(m);
      break;
    }
    case wire::Datagram::Answer: {
      wire::Answer m;
      if (wire::GetAnswer(bytes, m) && bytes.size() <= wire::kMaxDatagram) {
        again = wire::MakeAnswer(m);
      }
      break;
    }
    case wire::Datagram::Data: {
      wire::DataDatagram m;
      if (wire::GetDataDatagram(bytes, m)) {
        wire::PutDataDatagram(again, m.from, m.to, m.sequence, m.payload);
      }
      break;
    }
  }
  if (!again.empty()) Check(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::span<const uint8_t> rest(data + 1, size - 1);
  CheckFrameRoundTrip(rest);
  CheckDatagramRoundTrip(rest);

  static sock::Node node(sock::Provider::Ipx, sock::Settings{});
  const auto where = static_cast<sock::Node::Inject>((mode & 0x0F) % 5);
  std::vector<uint8_t> input;
  if (mode & 0x80) {
    wire::Hello h;
    h.application = sock::Node::InspectionApplication();
    h.instance = sock::Node::InspectionInstance();
    // A joining machine (0) or another machine of the session; the host answers as machine 1.
    h.machine = where == sock::Node::Inject::HostToJoiner ? 1 : (mode & 0x40) ? 0 : 5;
    h.tcpPort = 1;
    h.udpPort = 2;
    wire::PutHello(input, h);
  }
  input.insert(input.end(), rest.begin(), rest.end());
  node.InjectForFuzzing(where, input);
  return 0;
}
