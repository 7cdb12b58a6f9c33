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

// One packet into block (from *from with DPRECEIVE_FROMPLAYER; *from gets the sender): false
// when nothing waits. ReceiveInto's step without raising for an empty queue, as a waiting send
// asks many times a millisecond.
bool TryReceive(DirectPlay& directPlay, DPID* from, uint32_t flags, std::vector<uint8_t>& block,
                uint32_t* size) {
  if (block.empty()) block.resize(64);
  const DPID asked = *from;
  for (;;) {
    *from = asked;
    DPID to = 0;
    uint32_t got = static_cast<uint32_t>(block.size());
    const HRESULT hr = directPlay.Receive(from, &to, flags, block.data(), &got);
    if (hr == dp::DPERR_NOMESSAGES) return false;
    if (hr == dp::DPERR_BUFFERTOOSMALL && got > block.size()) {
      block.resize(got);
      continue;
    }
    RaiseOnFailure(hr);
    *size = got;
    return true;
  }
}

bool TryReceive(DirectPlay& directPlay, DPID peer, std::vector<uint8_t>& block, uint32_t* size) {
  return TryReceive(directPlay, &peer, dp::DPRECEIVE_FROMPLAYER, block, size);
}

// The players of the session's array other than `local`, for the receive step.
template <class F> void ForEachArrayPeer(const OrlixSession& session, const OrlixPlayer& local,
                                         F&& visit) {
  const HandleArray& players = session.playerArray;
  for (int32_t i = 0; i < players.count; ++i) {
    OrlixPlayer* peer = Find<OrlixPlayer>(players.entries[i]);
    if (peer == nullptr || peer == &local) continue;
    if (!visit(*peer)) return;
  }
}

uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// The player of the session that a destroy record names, or null for another record.
OrlixPlayer* DestroyedPlayer(OrlixSession& session, const std::vector<uint8_t>& record,
                             uint32_t size) {
  if (size < dp::kSysPlayerOffset + 4 || ReadU32(record.data()) != dp::DPSYS_DESTROYPLAYERORGROUP) {
    return nullptr;
  }
  return FindPlayerById(session, ReadU32(record.data() + dp::kSysPlayerOffset));
}

// Takes every packet still waiting from `peer`, a player the transport reports destroyed, so
// that its last data is queued before the news of its end. Raises the first failure other than
// "nothing more".
void DrainPeer(OrlixPlayer& local, OrlixPlayer& peer);

// Takes one system message, if one waits, into local's queue, after the last data of the player
// it reports destroyed (unless that is `except`, which the caller drains itself). Returns whether
// one came; the record stays in `record` for the caller.
bool TakeSystemMessage(OrlixPlayer& local, DirectPlay& directPlay, std::vector<uint8_t>& record,
                       uint32_t* size, const OrlixPlayer* except, OrlixPlayer** destroyed) {
  *destroyed = nullptr;
  if (!TryReceive(directPlay, dp::DPID_SYSMSG, record, size)) return false;
  OrlixPlayer* gone = DestroyedPlayer(*local.owner, record, *size);
  *destroyed = gone;
  if (gone == nullptr || gone == &local || gone == except) return true;
  int32_t failure = kOrlixOk;
  try {
    DrainPeer(local, *gone);
  } catch (const OrlixError& e) {
    failure = e.code;
  }
  QueueMessage(local, SystemPlayer(), record.data(), *size);
  if (failure != kOrlixOk) Raise(failure);
  return true;
}

// What one packet from the receiver of a waiting send did.
enum class FromReceiver { kNothing, kTaken, kAcknowledged };

// One wait of a send: the packet, where it goes, and what the receiver has sent meanwhile.
class SendWait {
 public:
  SendWait(OrlixPlayer& sender, OrlixPlayer& receiver, DirectPlay& directPlay, uint32_t awaited)
      : sender_(sender), receiver_(receiver), directPlay_(directPlay), awaited_(awaited) {}

  // Takes one packet from the receiver.
  FromReceiver TakeFromReceiver() {
    uint32_t size = 0;
    if (!TryReceive(directPlay_, receiver_.id, block_, &size)) return FromReceiver::kNothing;
    const uint32_t tag = PacketTag(block_.data(), size);
    if (tag == kTagData1 || tag == kTagData2) {
      // The receiver is sending to this machine at the same time.
      AcceptPacket(sender_, block_.data(), size, tag, receiver_);
    } else if (tag == awaited_) {
      return FromReceiver::kAcknowledged;
    }
    // Otherwise an acknowledgement of an earlier packet, repeated or late: dropped.
    return FromReceiver::kTaken;
  }

  // Takes one packet from each other player the session holds: data is accepted as the receive
  // step would, stray acknowledgements and malformed packets are dropped (they are no failure of
  // this send). Without this, machines sending round a cycle, each waiting for one that itself
  // waits for the next, would wait for ever. Returns whether anything came.
  bool TakeFromOthers() {
    bool took = false;
    sender_.owner->players.ForEach<OrlixPlayer>([&](OrlixPlayer& peer) {
      if (&peer == &sender_ || &peer == &receiver_) return;
      uint32_t size = 0;
      if (!TryReceive(directPlay_, peer.id, block_, &size)) return;
      took = true;
      uint32_t tag = 0;
      try {
        tag = PacketTag(block_.data(), size);
      } catch (const OrlixError&) {
        return;
      }
      if (tag == kTagData1 || tag == kTagData2) AcceptPacket(sender_, block_.data(), size, tag, peer);
    });
    return took;
  }

  // A system message, queued for the sender's player. Returns whether one came; sets
  // *receiverGone when it reports the receiver destroyed.
  bool TakeSystem(bool* receiverGone) {
    std::vector<uint8_t> record;
    uint32_t size = 0;
    OrlixPlayer* gone = nullptr;
    try {
      if (!TakeSystemMessage(sender_, directPlay_, record, &size, &receiver_, &gone)) return false;
    } catch (const OrlixError& e) {
      // Another player's last packets, read out before the news of its end, were malformed:
      // the news is queued all the same, and this send is none the worse.
      if (e.code != kOrlixProtocolError) throw;
      return true;
    }
    int32_t failure = kOrlixOk;
    if (gone == &receiver_) {
      // Everything it sent came before this: read it out, the acknowledgement perhaps among it.
      try {
        for (FromReceiver r; (r = TakeFromReceiver()) != FromReceiver::kNothing;) {
          if (r == FromReceiver::kAcknowledged) acknowledged_ = true;
        }
      } catch (const OrlixError& e) {
        failure = e.code;
      }
      *receiverGone = true;
    }
    if (gone == &receiver_ || gone == nullptr || gone == &sender_) {
      QueueMessage(sender_, SystemPlayer(), record.data(), size);
    }
    if (failure != kOrlixOk && !acknowledged_) Raise(failure);
    return true;
  }

  // Whatever else waits comes from a player the session does not hold yet: it is looked up once
  // more, and a packet that still has no player is dropped, so that nothing waits unread while
  // the send waits in the transport. Returns whether anything waits.
  bool TakeUnknown() {
    DPID from = 0;
    uint32_t size = 0;
    if (!TryReceive(directPlay_, &from, dp::DPRECEIVE_ALL | dp::DPRECEIVE_PEEK, block_, &size)) {
      return false;
    }
    OrlixSession& session = *sender_.owner;
    if (from != dp::DPID_SYSMSG && from != sender_.id && FindPlayerById(session, from) == nullptr) {
      AddNewPlayers(session);
    }
    const OrlixPlayer* known = FindPlayerById(session, from);
    if (from != dp::DPID_SYSMSG && (known == nullptr || known == &sender_)) {
      TryReceive(directPlay_, from, block_, &size);
    }
    return true;
  }

  bool acknowledged() const { return acknowledged_; }

 private:
  OrlixPlayer& sender_;
  OrlixPlayer& receiver_;
  DirectPlay& directPlay_;
  const uint32_t awaited_;
  std::vector<uint8_t> block_;
  bool acknowledged_ = false;
};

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

namespace {

// PullFromPeer's work: false when nothing (more) waits from the peer.
bool PullOne(OrlixPlayer& local, OrlixPlayer& peer, std::vector<uint8_t>& block) {
  DirectPlay& directPlay = DirectPlayOf(*local.owner);
  for (;;) {
    uint32_t size = 0;
    if (!TryReceive(directPlay, peer.id, block, &size)) return false;
    const uint32_t tag = PacketTag(block.data(), size);
    if (tag == kTagData1 || tag == kTagData2) {
      AcceptPacket(local, block.data(), size, tag, peer);
      return true;
    }
    // A late or repeated acknowledgement: nothing waits for it any more.
  }
}

void DrainPeer(OrlixPlayer& local, OrlixPlayer& peer) {
  std::vector<uint8_t> block;
  while (PullOne(local, peer, block)) {
  }
}

}  // namespace

void PullFromPeer(OrlixPlayer& local, OrlixPlayer& peer) {
  std::vector<uint8_t> block;
  if (!PullOne(local, peer, block)) Raise(kOrlixNoMessage);
}

void PullPending(OrlixPlayer& local) {
  OrlixSession& session = *local.owner;
  DirectPlay& directPlay = DirectPlayOf(session);
  std::vector<uint8_t> record;
  uint32_t size = 0;
  OrlixPlayer* gone = nullptr;
  bool found = TakeSystemMessage(local, directPlay, record, &size, nullptr, &gone);
  if (found && (gone == nullptr || gone == &local)) {
    QueueMessage(local, SystemPlayer(), record.data(), size);
  }

  // One data packet from each other player of the array; a failing peer ends the step, and
  // what was queued before stays queued.
  std::vector<uint8_t> block;
  int32_t failure = kOrlixOk;
  ForEachArrayPeer(session, local, [&](OrlixPlayer& peer) {
    try {
      if (PullOne(local, peer, block)) found = true;
    } catch (const OrlixError& e) {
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
  SendWait wait(sender, receiver, directPlay, awaited);
  for (;;) {
    if (!receiverLost && directPlay.TickCount() - noted > timeout) {
      const HRESULT hr = directPlay.Send(sender.id, receiver.id, 0, packet.data(), packetSize);
      // The receiver is gone (it left, or stayed silent past the keep-alive): what it sent
      // before may still hold the acknowledgement, so that is read out before the send fails.
      if (hr == dp::DPERR_PLAYERLOST) {
        receiverLost = true;
      } else {
        RaiseOnFailure(hr);
      }
      noted = directPlay.TickCount();
    }

    const FromReceiver r = wait.TakeFromReceiver();
    if (r == FromReceiver::kAcknowledged) break;
    if (r == FromReceiver::kTaken) continue;
    if (receiverLost) Raise(kOrlixPlayerLost);

    // While it waits, the send takes in everything else that comes for this machine: the
    // transport's wait ends at once while anything is left unread.
    bool receiverGone = false;
    if (wait.TakeSystem(&receiverGone)) {
      if (wait.acknowledged()) break;
      if (receiverGone) Raise(kOrlixPlayerLost);
      continue;
    }
    if (wait.TakeFromOthers() || wait.TakeUnknown()) continue;

    // Nothing came: wait in the transport until something may have, or the resend is due
    // (the first millisecond at which more than the time-out has passed).
    const uint32_t elapsed = directPlay.TickCount() - noted;
    if (elapsed > timeout) continue;
    const uint32_t remaining = timeout - elapsed;
    directPlay.WaitForMessage(remaining == std::numeric_limits<uint32_t>::max() ? remaining
                                                                                : remaining + 1);
  }
  receiver.linkState = awaited == kTagAck1 ? 3 : 1;
}

}  // namespace orlix
