// Acknowledged delivery over the transport's unguaranteed messages (see acknowledged.h).
#include "orlix/acknowledged.h"

#include <cstring>
#include <limits>
#include <vector>

namespace orlix {

namespace dp = plat::dp;

namespace {

void WriteTag(uint8_t* at, uint32_t tag) {
  at[0] = static_cast<uint8_t>(tag);
  at[1] = static_cast<uint8_t>(tag >> 8);
  at[2] = static_cast<uint8_t>(tag >> 16);
  at[3] = static_cast<uint8_t>(tag >> 24);
}

// One packet from `peer` into block: false when nothing from it waits.
bool TryReceive(DirectPlay& directPlay, DPID peer, std::vector<uint8_t>& block, uint32_t* size) {
  DPID from = peer;
  DPID to = 0;
  try {
    *size = ReceiveInto(directPlay, &from, &to, block, dp::DPRECEIVE_FROMPLAYER);
  } catch (const OrlixError& e) {
    if (e.code == kOrlixNoMessage) return false;
    throw;
  }
  return true;
}

// The players of the session's array other than `local` and `except`, for the polls.
template <class F> void ForEachPeer(const OrlixSession& session, const OrlixPlayer& local,
                                    const OrlixPlayer* except, F&& visit) {
  const HandleArray& players = session.playerArray;
  for (int32_t i = 0; i < players.count; ++i) {
    OrlixPlayer* peer = Find<OrlixPlayer>(players.entries[i]);
    if (peer == nullptr || peer == &local || peer == except) continue;
    if (!visit(*peer)) return;
  }
}

// While a send waits for its acknowledgement, the other players' packets are taken in too: one
// from each per pass, data accepted as the receive step would, stray acknowledgements dropped.
// Otherwise machines sending round a cycle (each waiting for one that itself waits for the next)
// would wait for ever. A malformed packet from one of them is dropped: it is no failure of this
// send. Returns whether anything came.
bool TakeFromOthers(OrlixPlayer& local, const OrlixPlayer& receiver, DirectPlay& directPlay,
                    std::vector<uint8_t>& block) {
  bool took = false;
  ForEachPeer(*local.owner, local, &receiver, [&](OrlixPlayer& peer) {
    uint32_t size = 0;
    if (!TryReceive(directPlay, peer.id, block, &size)) return true;
    took = true;
    uint32_t tag = 0;
    try {
      tag = PacketTag(block.data(), size);
    } catch (const OrlixError&) {
      return true;
    }
    if (tag == kTagData1 || tag == kTagData2) AcceptPacket(local, block.data(), size, tag, peer);
    return true;
  });
  return took;
}

// Takes every packet still waiting from `peer` (a player the transport reports destroyed), so
// that its last data is queued before the message of its end. Raises the first failure other
// than "nothing more".
void DrainPeer(OrlixPlayer& local, OrlixPlayer& peer) {
  for (;;) {
    try {
      PullFromPeer(local, peer);
    } catch (const OrlixError& e) {
      if (e.code == kOrlixNoMessage) return;
      throw;
    }
  }
}

uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// The player of the array that a destroy record names, or null.
OrlixPlayer* DestroyedPeer(OrlixPlayer& local, const std::vector<uint8_t>& record, uint32_t size) {
  if (size < dp::kSysPlayerOffset + 4 || ReadU32(record.data()) != dp::DPSYS_DESTROYPLAYERORGROUP) {
    return nullptr;
  }
  const uint32_t id = ReadU32(record.data() + dp::kSysPlayerOffset);
  OrlixPlayer* found = nullptr;
  ForEachPeer(*local.owner, local, nullptr, [&](OrlixPlayer& peer) {
    if (peer.id != id) return true;
    found = &peer;
    return false;
  });
  return found;
}

}  // namespace

uint32_t PacketTag(const uint8_t* packet, uint32_t size) {
  if (packet == nullptr || size < kTagBytes) Raise(kOrlixProtocolError);
  const uint32_t tag = ReadU32(packet);
  if (tag < kTagData1 || tag > kTagAck2) Raise(kOrlixProtocolError);
  if ((tag == kTagAck1 || tag == kTagAck2) && size != kTagBytes) Raise(kOrlixProtocolError);
  return tag;
}

void AcceptPacket(OrlixPlayer& local, const uint8_t* packet, uint32_t size, uint32_t tag,
                  OrlixPlayer& peer) {
  if (size < kTagBytes || (tag != kTagData1 && tag != kTagData2)) Raise(kOrlixProtocolError);
  // Queued before it is acknowledged: a message that cannot be stored is then never
  // acknowledged, and the peer sends it again.
  if (tag == static_cast<uint32_t>(peer.expectedTag)) {
    QueueMessage(local, peer, packet + kTagBytes, size - kTagBytes);
    peer.expectedTag = tag == kTagData1 ? 2 : 1;
  }
  uint8_t ack[kTagBytes];
  WriteTag(ack, tag == kTagData1 ? kTagAck1 : kTagAck2);
  const HRESULT hr = DirectPlayOf(*local.owner).Send(local.id, peer.id, 0, ack, kTagBytes);
  // A peer that is gone needs no acknowledgement; what it sent before it went is still taken.
  if (hr == dp::DPERR_PLAYERLOST) return;
  RaiseOnFailure(hr);
}

void PullFromPeer(OrlixPlayer& local, OrlixPlayer& peer) {
  DirectPlay& directPlay = DirectPlayOf(*local.owner);
  std::vector<uint8_t> block;
  for (;;) {
    uint32_t size = 0;
    if (!TryReceive(directPlay, peer.id, block, &size)) Raise(kOrlixNoMessage);
    const uint32_t tag = PacketTag(block.data(), size);
    if (tag == kTagData1 || tag == kTagData2) {
      AcceptPacket(local, block.data(), size, tag, peer);
      return;
    }
    // A late or repeated acknowledgement: nothing waits for it any more.
  }
}

void PullPending(OrlixPlayer& local) {
  OrlixSession& session = *local.owner;
  DirectPlay& directPlay = DirectPlayOf(session);
  bool found = false;

  std::vector<uint8_t> record;
  uint32_t size = 0;
  if (TryReceive(directPlay, dp::DPID_SYSMSG, record, &size)) {
    found = true;
    // A destroyed player's last data comes before the news of its end, as it was sent.
    int32_t failure = kOrlixOk;
    if (OrlixPlayer* gone = DestroyedPeer(local, record, size)) {
      try {
        DrainPeer(local, *gone);
      } catch (const OrlixError& e) {
        failure = e.code;
      }
    }
    QueueMessage(local, SystemPlayer(), record.data(), size);
    if (failure != kOrlixOk) Raise(failure);
  }

  int32_t failure = kOrlixOk;
  ForEachPeer(session, local, nullptr, [&](OrlixPlayer& peer) {
    try {
      PullFromPeer(local, peer);
      found = true;
    } catch (const OrlixError& e) {
      if (e.code == kOrlixNoMessage) return true;
      failure = e.code;
      return false;
    }
    return true;
  });
  if (failure != kOrlixOk) Raise(failure);
  if (!found) Raise(kOrlixNoMessage);
}

void SendAcknowledged(OrlixPlayer& sender, OrlixPlayer& receiver, const uint8_t* data,
                      uint32_t size) {
  OrlixSession& session = *sender.owner;
  DirectPlay& directPlay = DirectPlayOf(session);
  // A send that failed while its packet was out left the link waiting for an acknowledgement
  // that may still come for the old packet; the link is not used again until an enumeration
  // makes the player anew.
  if (receiver.linkState != 1 && receiver.linkState != 3) Raise(kOrlixProtocolError);
  if (data == nullptr && size > 0) Raise(kOrlixInvalidParams);
  if (size > dp::kMaxMessageSize - kTagBytes) Raise(kOrlixSendTooBig);

  const uint32_t tag = receiver.linkState == 1 ? kTagData1 : kTagData2;
  const uint32_t awaited = tag == kTagData1 ? kTagAck1 : kTagAck2;
  std::vector<uint8_t> packet(size + kTagBytes);
  WriteTag(packet.data(), tag);
  if (size > 0) std::memcpy(packet.data() + kTagBytes, data, size);
  const uint32_t packetSize = static_cast<uint32_t>(packet.size());
  RaiseOnFailure(directPlay.Send(sender.id, receiver.id, 0, packet.data(), packetSize));
  receiver.linkState = tag == kTagData1 ? 2 : 4;

  const uint32_t timeout = session.timeoutMs;
  uint32_t noted = directPlay.TickCount();
  bool receiverLost = false;
  std::vector<uint8_t> block;
  for (;;) {
    if (!receiverLost && directPlay.TickCount() - noted > timeout) {
      const HRESULT hr = directPlay.Send(sender.id, receiver.id, 0, packet.data(), packetSize);
      // The receiver is gone (left, or silent past the keep-alive): what it sent before may
      // still hold the acknowledgement, so that is read out before the send gives up.
      if (hr == dp::DPERR_PLAYERLOST) {
        receiverLost = true;
      } else {
        RaiseOnFailure(hr);
      }
      noted = directPlay.TickCount();
    }

    uint32_t got = 0;
    if (TryReceive(directPlay, receiver.id, block, &got)) {
      const uint32_t t = PacketTag(block.data(), got);
      if (t == kTagData1 || t == kTagData2) {
        // The receiver is sending to this machine at the same time.
        AcceptPacket(sender, block.data(), got, t, receiver);
      } else if (t == awaited) {
        receiver.linkState = awaited == kTagAck1 ? 3 : 1;
        return;
      }
      // Otherwise an acknowledgement of an earlier packet, repeated or late: dropped.
      continue;
    }
    if (receiverLost) Raise(kOrlixPlayerLost);
    if (TakeFromOthers(sender, receiver, directPlay, block)) continue;

    // Nothing came: wait in the transport until something may have, or the resend is due
    // (the first millisecond at which more than the time-out has passed).
    const uint32_t elapsed = directPlay.TickCount() - noted;
    if (elapsed > timeout) continue;
    const uint32_t remaining = timeout - elapsed;
    directPlay.WaitForMessage(remaining == std::numeric_limits<uint32_t>::max() ? remaining
                                                                                : remaining + 1);
  }
}

}  // namespace orlix
