// Players: creation, names, shared data, the four sends, and receiving into a player's queue
// with the reading of each message's kind and bytes.
#include <algorithm>
#include <cstring>
#include <string>

#include "orlix/orlix_internal.h"

namespace orlix {

namespace dp = plat::dp;

namespace {

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

dp::DPNAME NameRecord(const char* name) {
  dp::DPNAME n{};
  n.size = sizeof n;
  n.longName = name;
  return n;
}

// A send's bytes must exist when there are any, and fit the transport's largest message (so that
// the acknowledged packet's size cannot overflow either).
void CheckPayload(const void* data, uint32_t size) {
  if (data == nullptr && size > 0) Raise(kOrlixInvalidParams);
  if (size > dp::kMaxMessageSize) Raise(kOrlixSendTooBig);
}

// Where the message's player stands in its record, for the kinds that name one.
struct SystemKind {
  uint32_t type;
  int32_t kind;
  bool namesPlayer;
};
constexpr SystemKind kSystemKinds[] = {
    {dp::DPSYS_CREATEPLAYERORGROUP, 2, true},  {dp::DPSYS_DESTROYPLAYERORGROUP, 3, true},
    {dp::DPSYS_SESSIONLOST, 4, false},         {dp::DPSYS_HOST, 5, false},
    {dp::DPSYS_SETPLAYERORGROUPNAME, 6, true},
};
constexpr int32_t kOtherSystemKind = 7;

// The entry for the message's type, or null for an unlisted type or a record too short to
// hold what its type promises (the type, and for kinds naming a player the player at 8).
const SystemKind* KindOfRecord(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < dp::kSysShortRecordSize) return nullptr;
  const uint32_t type = ReadU32(bytes, 0);
  for (const SystemKind& k : kSystemKinds) {
    if (k.type != type) continue;
    if (k.namesPlayer && bytes.size() < dp::kSysPlayerOffset + 4) return nullptr;
    return &k;
  }
  return nullptr;
}

}  // namespace

// --- receiving ---------------------------------------------------------------------------------

uint32_t ReceiveInto(DirectPlay& directPlay, DPID* from, DPID* to, std::vector<uint8_t>& block,
                     uint32_t flags) {
  if (block.empty()) block.resize(1);
  const DPID fromIn = *from;
  const DPID toIn = *to;
  for (;;) {
    *from = fromIn;
    *to = toIn;
    uint32_t size = static_cast<uint32_t>(block.size());
    const HRESULT hr = directPlay.Receive(from, to, flags, block.data(), &size);
    if (hr == dp::DPERR_BUFFERTOOSMALL && size > block.size()) {
      block.resize(size);
      continue;
    }
    if (hr == dp::DPERR_NOMESSAGES) Raise(kOrlixNoMessage);
    RaiseOnFailure(hr);
    return size;
  }
}

OrlixMessage& QueueMessage(OrlixPlayer& receiver, const OrlixPlayer& sender, const uint8_t* bytes,
                           uint32_t size) {
  return *receiver.queue.AppendObject(
      std::make_unique<OrlixMessage>(receiver, sender, bytes, size));
}

namespace {

// The receive step of a session with guaranteed delivery: the next message for this machine.
void ReceiveGuaranteed(OrlixPlayer& player) {
  OrlixSession& session = *player.owner;
  std::vector<uint8_t> block;
  DPID from = 0;
  DPID to = 0;
  const uint32_t size = ReceiveInto(DirectPlayOf(session), &from, &to, block, dp::DPRECEIVE_ALL);
  OrlixPlayer* sender = from == dp::DPID_SYSMSG ? &SystemPlayer() : FindPlayerById(session, from);
  if (sender == nullptr) {
    // A player who joined since the last enumeration: its first data (a join request) must not
    // be lost, so the players are looked up once more before the bytes are given up.
    AddNewPlayers(session);
    sender = FindPlayerById(session, from);
  }
  if (sender == nullptr) Raise(kOrlixUnknownPlayer);
  QueueMessage(player, *sender, block.data(), size);
}

}  // namespace

int32_t GetMessage(OrlixPlayer& player, OrlixHandle* out) {
  OrlixSession& session = *player.owner;
  try {
    if (session.guaranteed) {
      ReceiveGuaranteed(player);
    } else {
      PullPending(player);
    }
  } catch (const OrlixError& e) {
    if (e.code != kOrlixNoMessage) throw;
  }
  if (player.queue.First() != nullptr && player.handedOut) {
    player.queue.Remove(player.queue.First());
    player.handedOut = false;
  }
  if (player.queue.First() == nullptr) Raise(kOrlixNoMessage);
  player.handedOut = true;
  if (out != nullptr) *out = static_cast<OrlixMessage&>(*player.queue.First()->object).handle;
  return kOrlixOk;
}

int32_t GetInfo(const OrlixMessage& message, OrlixHandle* out) {
  if (message.senderId != 0) {
    if (out != nullptr) *out = message.sender;
    return 1;
  }
  const SystemKind* k = KindOfRecord(message.data);
  if (k == nullptr) return kOtherSystemKind;
  if (k->namesPlayer) {
    const OrlixPlayer& p = PlayerById(*message.receiver->owner, ReadU32(message.data, 8));
    if (out != nullptr) *out = p.handle;
  }
  return k->kind;
}

int32_t GetBuffer(const OrlixMessage& message, const void** out) {
  static const uint8_t kNothing = 0;
  if (out != nullptr) *out = message.data.empty() ? &kNothing : message.data.data();
  return static_cast<int32_t>(message.data.size());
}

OrlixHandle CurrentMessage(OrlixPlayer& player) {
  if (!player.handedOut || player.queue.First() == nullptr) Raise(kOrlixNoMessage);
  return static_cast<OrlixMessage&>(*player.queue.First()->object).handle;
}

int32_t CheckSystemMessage(const OrlixMessage& message) {
  if (message.senderId != 0) return kOrlixNotSystemMessage;
  const SystemKind* k = KindOfRecord(message.data);
  if (k == nullptr) return kOrlixUnknownSystemType;
  if (k->type == dp::DPSYS_SETPLAYERORGROUPNAME &&
      !HasPlayer(*message.receiver->owner, ReadU32(message.data, 8))) {
    return kOrlixUnknownPlayer;
  }
  return kOrlixOk;
}

// --- players -----------------------------------------------------------------------------------

OrlixPlayer& CreatePlayer(OrlixSession& session, const char* name) {
  const dp::DPNAME n = NameRecord(name);
  DPID id = 0;
  RaiseOnFailure(DirectPlayOf(session).CreatePlayer(&id, &n, nullptr, nullptr, 0, 0));
  // The array the caller holds stays that of the last enumeration; the next one reports the
  // new player with the others.
  return *session.players.AppendObject(std::make_unique<OrlixPlayer>(&session, id, name));
}

int32_t CopyName(const std::string& name, char* buffer, int32_t size) {
  if (size > 0) {
    if (buffer == nullptr) Raise(kOrlixInvalidParams);
    const size_t n = std::min(name.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(name.size());
}

void SetName(OrlixPlayer& player, const char* name) {
  const dp::DPNAME n = NameRecord(name);
  std::string copy(name);  // made first: a failed copy leaves the transport's name unchanged too
  RaiseOnFailure(DirectPlayOf(*player.owner).SetPlayerName(player.id, &n, dp::DPSET_GUARANTEED));
  player.name = std::move(copy);
}

void SetData(OrlixPlayer& player, const void* data, uint32_t size) {
  if (data == nullptr && size > 0) Raise(kOrlixInvalidParams);
  RaiseOnFailure(
      DirectPlayOf(*player.owner).SetPlayerData(player.id, data, size, dp::DPSET_GUARANTEED));
}

int32_t GetData(OrlixPlayer& player, const void** out) {
  DirectPlay& directPlay = DirectPlayOf(*player.owner);
  std::vector<uint8_t>& block = player.sharedData;
  if (block.empty()) block.resize(1);
  for (;;) {
    uint32_t size = static_cast<uint32_t>(block.size());
    const HRESULT hr = directPlay.GetPlayerData(player.id, block.data(), &size, 0);
    if (hr == dp::DPERR_BUFFERTOOSMALL && size > block.size()) {
      block.resize(size);
      continue;
    }
    RaiseOnFailure(hr);
    if (out != nullptr) *out = block.data();
    return static_cast<int32_t>(size);
  }
}

// --- sends -------------------------------------------------------------------------------------

// The receiver must be a player of the sender's session.
void CheckSameSession(const OrlixPlayer& from, const OrlixPlayer& to) {
  if (from.owner != to.owner) Raise(kOrlixInvalidObject);
}

void SendDatagram(OrlixPlayer& from, OrlixPlayer& to, const void* data, uint32_t size) {
  CheckSameSession(from, to);
  CheckPayload(data, size);
  RaiseOnFailure(DirectPlayOf(*from.owner).Send(from.id, to.id, 0, data, size));
}

void BroadcastDatagram(OrlixPlayer& from, const void* data, uint32_t size) {
  CheckPayload(data, size);
  RaiseOnFailure(DirectPlayOf(*from.owner).Send(from.id, dp::DPID_ALLPLAYERS, 0, data, size));
}

void SendGuaranteed(OrlixPlayer& from, OrlixPlayer& to, const void* data, uint32_t size) {
  CheckSameSession(from, to);
  CheckPayload(data, size);
  OrlixSession& session = *from.owner;
  if (session.guaranteed) {
    RaiseOnFailure(
        DirectPlayOf(session).Send(from.id, to.id, dp::DPSEND_GUARANTEED, data, size));
  } else {
    SendAcknowledged(from, to, static_cast<const uint8_t*>(data), size);
  }
}

void BroadcastGuaranteed(OrlixPlayer& from, const void* data, uint32_t size) {
  CheckPayload(data, size);
  OrlixSession& session = *from.owner;
  if (session.guaranteed) {
    RaiseOnFailure(DirectPlayOf(session).Send(from.id, dp::DPID_ALLPLAYERS,
                                              dp::DPSEND_GUARANTEED, data, size));
    return;
  }
  // One receiver that fails (lost, gone) must not keep the data from the ones after it: every
  // receiver is tried, and the first failure is the result.
  const std::vector<OrlixHandle> receivers(session.playerArray.data(),
                                           session.playerArray.data() + session.playerArray.count);
  int32_t firstFailure = kOrlixOk;
  for (const OrlixHandle h : receivers) {
    OrlixPlayer* to = Find<OrlixPlayer>(h);
    if (to == nullptr || to == &from) continue;
    try {
      SendAcknowledged(from, *to, static_cast<const uint8_t*>(data), size);
    } catch (const OrlixError& e) {
      if (firstFailure == kOrlixOk) firstFailure = e.code;
    }
  }
  if (firstFailure != kOrlixOk) Raise(firstFailure);
}

}  // namespace orlix
