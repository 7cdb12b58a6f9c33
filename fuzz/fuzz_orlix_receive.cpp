// The network library's receiving on the in-process hub's unguaranteed provider: whatever a peer
// sends, as packets of the library's own protocol, reaches OrlixPlayer_GetMessage and a
// guaranteed send waiting for its acknowledgement; whatever a system record holds reaches
// OrlixMessage_GetInfo. Nothing may read past a packet, queue a copy twice, or wait for ever.
//
// Input: one byte choosing the road (bit 0: into a waiting send, else into the receive step),
// then packets, each a length byte and that many bytes (cut short at the end). On the receive
// road every packet is also handed to GetInfo as a system record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orlix/acknowledged.h"
#include "orlix/objects.h"
#include "orlix/orlix.h"
#include "platform/net/hub.h"

namespace {

namespace dp = plat::dp;
using namespace orlix;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr uint8_t kApplication[16] = {'f', 'u', 'z', 'z', 'o', 'r', 'l', 'i', 'x'};

std::vector<std::vector<uint8_t>> SplitPackets(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> packets;
  size_t at = 0;
  while (at < size && packets.size() < 64) {
    const size_t n = data[at++];
    const size_t take = n < size - at ? n : size - at;
    packets.emplace_back(data + at, data + at + take);
    at += take;
  }
  return packets;
}

// Takes every message of `me`, reading each one as the game does.
void TakeAll(OrlixHandle me) {
  for (int guard = 0; guard < 1000; ++guard) {
    OrlixHandle message = 0;
    const int32_t r = OrlixPlayer_GetMessage(me, &message);
    if (r == -2) return;
    if (r < 0) continue;  // a protocol error takes the bad packet with it
    OrlixHandle player = 0;
    const int32_t kind = OrlixMessage_GetInfo(message, &player);
    Check((kind >= 1 && kind <= 7) || kind == -5);
    const void* bytes = nullptr;
    const int32_t n = OrlixMessage_GetBuffer(message, &bytes);
    Check(n >= 0 && bytes != nullptr);
    volatile uint8_t sink = 0;
    for (int32_t i = 0; i < n; ++i) sink = sink ^ static_cast<const uint8_t*>(bytes)[i];
  }
  Check(false);  // the queue never ran dry
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool intoSend = (data[0] & 1) != 0;
  const std::vector<std::vector<uint8_t>> packets = SplitPackets(data + 1, size - 1);

  dp::Hub hub;
  hub.Install();
  const int hostRoot = hub.AddRoot();
  const int peerRoot = hub.AddRoot();

  hub.SetCurrentRoot(hostRoot);
  OrlixHandle root = 0;
  Check(Orlix_Initialize(&root, kApplication) == 0);
  const OrlixHandle* services = nullptr;
  const int32_t count = Orlix_FindServices(root, &services);
  OrlixHandle ipx = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (OrlixService_GetType(services[i]) == 1) ipx = services[i];
  }
  OrlixHandle session = 0;
  OrlixHandle me = 0;
  Check(OrlixService_CreateSession(ipx, &session, "fuzz", 4) == 0);
  Check(OrlixSession_CreatePlayer(session, &me, "host") == 0);

  // The peer speaks straight on the transport.
  hub.SetCurrentRoot(peerRoot);
  dp::Unknown* made = nullptr;
  dp::DirectPlay* peer = nullptr;
  Check(dp::DirectPlayCreate(&dp::DPSPGUID_IPX, &made, nullptr) == dp::DP_OK);
  Check(made->QueryInterface(dp::IID_IDirectPlay3A, reinterpret_cast<void**>(&peer)) == dp::DP_OK);
  made->Release();
  dp::DPSESSIONDESC2 d{};
  d.size = sizeof d;
  std::memcpy(d.application.bytes, kApplication, 16);
  Check(peer->EnumSessions(
            &d, 0,
            [](const dp::DPSESSIONDESC2* s, uint32_t*, uint32_t flags, void* context) {
              if ((flags & dp::DPESC_TIMEDOUT) == 0) *static_cast<dp::GUID*>(context) = s->instance;
              return false;
            },
            &d.instance, dp::DPENUMSESSIONS_ALL) == dp::DP_OK);
  Check(peer->Open(&d, dp::DPOPEN_JOIN) == dp::DP_OK);
  dp::DPID peerId = 0;
  const dp::DPNAME name{sizeof(dp::DPNAME), 0, nullptr, "peer"};
  Check(peer->CreatePlayer(&peerId, &name, nullptr, nullptr, 0, 0) == dp::DP_OK);

  const OrlixHandle* players = nullptr;
  Check(OrlixSession_FindPlayers(session, &players) == 2);
  const OrlixHandle toPeer = players[0] == me ? players[1] : players[0];
  const uint32_t hostId = Find<OrlixPlayer>(me)->id;

  if (intoSend) {
    int32_t result = 1;
    hub.Spawn(hostRoot, [&] {
      const uint8_t bytes[] = {'s', 'e', 'n', 'd'};
      result = OrlixPlayer_SendMessageGuaranteed(me, toPeer, bytes, sizeof bytes);
    });
    hub.Spawn(peerRoot, [&] {
      for (const std::vector<uint8_t>& p : packets) {
        peer->Send(peerId, hostId, 0, p.data(), static_cast<uint32_t>(p.size()));
        hub.Wait(1);
      }
      // Whatever came before, the peer then leaves: the send must end.
      hub.Wait(1);
      peer->Close();
    });
    Check(hub.Run(600000));
    Check(result <= 0);
    const int32_t state = Find<OrlixPlayer>(toPeer)->linkState;
    Check(result == 0 ? state == 3 : (state == 2 || state == 1));
    TakeAll(me);
  } else {
    for (const std::vector<uint8_t>& p : packets) {
      peer->Send(peerId, hostId, 0, p.data(), static_cast<uint32_t>(p.size()));
    }
    hub.Advance(1);
    TakeAll(me);
    // The same bytes as system records.
    OrlixPlayer& host = *Find<OrlixPlayer>(me);
    for (const std::vector<uint8_t>& p : packets) {
      QueueMessage(host, SystemPlayer(), p.data(), static_cast<uint32_t>(p.size()));
    }
    TakeAll(me);
  }

  peer->Release();
  Check(Orlix_Cleanup(root) == 0);
  return 0;
}
