/*
 * Presents a sock::Node through the DirectPlay interface: it checks the caller's arguments,
 * translates flags, identifiers and status codes, and leaves the session work to the node.
 * SocketBackendImpl makes SocketDirectPlay objects, and each of these owns at most one node. An
 * object made without a provider has none until InitializeConnection installs one, and session
 * calls made before that answer DPERR_NOCONNECTION. A node takes its own copy of the settings when
 * it is built, so a later change reaches new nodes only. The settings override is shared by all
 * objects and guarded by its mutex.
 */
#include "platform/net/socket_backend.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/state_reset.h"

namespace plat::dp {
namespace {

using sock::Status;

constexpr const char* kTcpName = "TCP/IP Internet Connection";
constexpr const char* kIpxName = "IPX LAN Connection (UDP)";

std::mutex settingsMutex;
// While this is empty, CurrentSettings calls ReadNetworkSettings for each node that is built.
std::optional<sock::Settings> settingsOverride;

KESTRANE_STATE_RESET(kResetDevices, [] {
  std::lock_guard<std::mutex> lock(settingsMutex);
  settingsOverride.reset();
});

// Returns a copy made under the lock, so the caller can go on using it while another thread
// replaces or clears the override.
sock::Settings CurrentSettings() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  if (settingsOverride) return *settingsOverride;
  return ReadNetworkSettings();
}

// The switch has no default label, so a compiler that checks enumerations can point at a Status
// added without a case. The return after it covers values outside the enumeration.
HRESULT Result(Status s) {
  switch (s) {
    case Status::Ok: return DP_OK;
    case Status::NoMessages: return DPERR_NOMESSAGES;
    case Status::BufferTooSmall: return DPERR_BUFFERTOOSMALL;
    case Status::InvalidParams: return DPERR_INVALIDPARAMS;
    case Status::InvalidPlayer: return DPERR_INVALIDPLAYER;
    case Status::AccessDenied: return DPERR_ACCESSDENIED;
    case Status::PlayerLost: return DPERR_PLAYERLOST;
    case Status::SendTooBig: return DPERR_SENDTOOBIG;
    case Status::CantAddPlayer: return DPERR_CANTADDPLAYER;
    case Status::CantCreatePlayer: return DPERR_CANTCREATEPLAYER;
    case Status::CantCreateSession: return DPERR_CANTCREATESESSION;
    case Status::NoConnection: return DPERR_NOCONNECTION;
    case Status::Timeout: return DPERR_TIMEOUT;
    case Status::NoSessions: return DPERR_NOSESSIONS;
    case Status::AlreadyInitialized: return DPERR_ALREADYINITIALIZED;
    case Status::SessionLost: return DPERR_SESSIONLOST;
    case Status::Generic: return DPERR_GENERIC;
  }
  return DPERR_GENERIC;
}

// Copies the 16 bytes in memory order without swapping any field, so FromWire(ToWire(g)) gives g
// back and identifiers can be compared byte by byte.
sock::Guid ToWire(const GUID& g) {
  sock::Guid out;
  std::memcpy(out.data(), g.bytes, 16);
  return out;
}

GUID FromWire(const sock::Guid& g) {
  GUID out;
  std::memcpy(out.bytes, g.data(), 16);
  return out;
}

// An empty result means that the GUID names no provider of this backend; callers turn that into
// DPERR_UNAVAILABLE.
std::optional<sock::Provider> ProviderOf(const GUID& g) {
  if (g == DPSPGUID_TCPIP) return sock::Provider::Tcp;
  if (g == DPSPGUID_IPX) return sock::Provider::Ipx;
  return std::nullopt;
}

// Counts from the first call, on a clock that changes of the system time do not move. The cast
// keeps the low 32 bits, so the count wraps after 2^32 ms, about 49.7 days; compare two readings
// by their unsigned difference.
uint32_t Ticks() {
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
}

// Adds no lock of its own around node_. InitializeConnection replaces that pointer, so it must not
// run at the same time as another call on the same object.
class SocketDirectPlay final : public DirectPlay {
 public:
  SocketDirectPlay(int level, std::optional<sock::Provider> provider) : level_(level) {
    if (provider) node_ = std::make_unique<sock::Node>(*provider, CurrentSettings());
  }

  int Level() const override { return level_; }
  const sock::Node* node() const { return node_.get(); }

  HRESULT InitializeConnection(const void* address, uint32_t flags) override {
    if (level_ < 3) return DPERR_UNSUPPORTED;
    if (node_) return DPERR_ALREADYINITIALIZED;
    if (flags != 0) return DPERR_INVALIDFLAGS;
    if (address == nullptr) return DPERR_INVALIDPARAMS;
    // The size is derived from the address itself, so it is bounded on both sides before the
    // parser is told to read that many bytes.
    const uint32_t size = CompoundAddressSize(address);
    if (size < 8 || size > kMaxAddressSize) return DPERR_INVALIDPARAMS;
    ParsedAddress parsed;
    if (!ParseCompoundAddress(address, size, &parsed)) return DPERR_INVALIDPARAMS;
    const std::optional<sock::Provider> provider = ProviderOf(parsed.provider);
    if (!provider) return DPERR_UNAVAILABLE;
    // The node is prepared aside and moved into node_ only once its address was accepted. After a
    // bad host the object still has no provider, and the call can be repeated with another
    // address.
    auto node = std::make_unique<sock::Node>(*provider, CurrentSettings());
    // An empty host text keeps the search addresses of the settings.
    if (parsed.host[0] != '\0') {
      const Status s = node->BindAddress(parsed.host);
      if (s != Status::Ok) return Result(s);
    }
    node_ = std::move(node);
    return DP_OK;
  }

  HRESULT EnumSessions(DPSESSIONDESC2* description, uint32_t timeoutMs,
                       EnumSessionsCallback callback, void* context, uint32_t flags) override {
    if (description == nullptr || description->size != sizeof(DPSESSIONDESC2)) {
      return DPERR_INVALIDPARAMS;
    }
    if (!node_) return DPERR_NOCONNECTION;
    // Handled before the callback is checked, because stopping a search needs no callback.
    if (flags & DPENUMSESSIONS_STOPASYNC) {
      node_->StopSearch();
      return DP_OK;
    }
    if (callback == nullptr) return DPERR_INVALIDPARAMS;
    // The results are copies, so no lock of the node is held while the callback runs.
    std::vector<sock::FoundSession> found;
    const Status s = node_->Search(ToWire(description->application),
                                   (flags & DPENUMSESSIONS_ASYNC) != 0, timeoutMs, found);
    if (s != Status::Ok) return Result(s);
    for (const sock::FoundSession& f : found) {
      // Full sessions are left out unless all are asked for: 4 of 4 players is skipped, 3 of 4 is
      // reported. A maximum of 0 means no limit, so such a session is never counted as full.
      if (!(flags & DPENUMSESSIONS_ALL) && f.maxPlayers != 0 && f.currentPlayers >= f.maxPlayers) {
        continue;
      }
      DPSESSIONDESC2 d{};
      d.size = sizeof d;
      d.flags = f.flags;
      d.instance = FromWire(f.instance);
      d.application = FromWire(f.application);
      d.maxPlayers = f.maxPlayers;
      d.currentPlayers = f.currentPlayers;
      // Points into `found`, so the name is valid during the callback only; a callback that wants
      // to keep it must copy it.
      d.name = f.name.c_str();
      uint32_t timeout = timeoutMs;
      // A callback that returns false ends the enumeration at once, without the closing
      // DPESC_TIMEDOUT call.
      if (!callback(&d, &timeout, 0, context)) return DP_OK;
    }
    uint32_t timeout = timeoutMs;
    callback(nullptr, &timeout, DPESC_TIMEDOUT, context);
    return DP_OK;
  }

  HRESULT Open(DPSESSIONDESC2* description, uint32_t flags) override {
    if (description == nullptr || description->size != sizeof(DPSESSIONDESC2)) {
      return DPERR_INVALIDPARAMS;
    }
    if (!node_) return DPERR_NOCONNECTION;
    // Creating is tested first, so it wins when both open flags are set.
    if (flags & DPOPEN_CREATE) {
      const std::string name = description->name != nullptr ? description->name : "";
      if (name.size() > kMaxNameLength) return DPERR_INVALIDPARAMS;
      uint32_t max = description->maxPlayers;
      // Zero and anything above the limit both become kMaxSessionPlayers, so a session created
      // here has a player limit that is not zero.
      if (max == 0 || max > kMaxSessionPlayers) max = kMaxSessionPlayers;
      sock::Guid instance{};
      const Status s = node_->Create(ToWire(description->application), name, max,
                                     description->flags, instance);
      if (s != Status::Ok) return Result(s);
      description->instance = FromWire(instance);
      return DP_OK;
    }
    if (flags & DPOPEN_JOIN) return Result(node_->Join(ToWire(description->instance)));
    return DPERR_INVALIDFLAGS;
  }

  // The node itself is kept, so the object can search and open again with the same provider.
  HRESULT Close() override {
    if (node_) node_->Close();
    return DP_OK;
  }

  HRESULT GetCaps(DPCAPS* caps, uint32_t flags) override {
    if (caps == nullptr || caps->size != sizeof(DPCAPS)) return DPERR_INVALIDPARAMS;
    if (!node_) return DPERR_NOCONNECTION;
    sock::Caps c;
    const Status s = node_->GetCaps(c);
    if (s != Status::Ok) return Result(s);
    const bool guaranteedAsked = (flags & DPGETCAPS_GUARANTEED) != 0;
    *caps = DPCAPS{};
    // Clearing the structure also wiped the size the caller had set, so it is put back.
    caps->size = sizeof(DPCAPS);
    caps->flags = c.guaranteed ? DPCAPS_GUARANTEEDSUPPORTED : 0;
    // Asking for guaranteed caps gives the full message size, since guaranteed messages go over
    // the connections. Otherwise the provider's own limit applies, cut to kMaxMessageSize.
    caps->maxBufferSize = guaranteedAsked ? kMaxMessageSize : std::min(c.maxMessage, kMaxMessageSize);
    caps->maxPlayers = c.maxPlayers;
    caps->maxLocalPlayers = c.maxPlayers;
    caps->latency = 1;
    caps->timeout = c.timeoutMs;
    return DP_OK;
  }

  HRESULT EnumPlayers(const GUID* instance, EnumPlayersCallback callback, void* context,
                      uint32_t flags) override {
    if (callback == nullptr) return DPERR_INVALIDPARAMS;
    if (!node_) return DPERR_NOCONNECTION;
    std::vector<sock::PlayerInfo> players;
    // With this flag the players come from the last search's answers, so the session need not be
    // joined but must be named. Without it they are those of the open session, and `instance` must
    // be null.
    if (flags & DPENUMPLAYERS_SESSION) {
      if (instance == nullptr) return DPERR_INVALIDPARAMS;
      const Status s = node_->SessionPlayers(ToWire(*instance), players);
      if (s != Status::Ok) return Result(s);
      if (players.size() > kMaxSessionPlayers) players.resize(kMaxSessionPlayers);
    } else {
      if (instance != nullptr) return DPERR_INVALIDPARAMS;
      const Status s = node_->Players(players);
      if (s != Status::Ok) return Result(s);
    }
    for (const sock::PlayerInfo& p : players) {
      // The two filters are applied one after the other, so setting both leaves no player to
      // report.
      if ((flags & DPENUMPLAYERS_LOCAL) && !p.local) continue;
      if ((flags & DPENUMPLAYERS_REMOTE) && p.local) continue;
      DPNAME name{sizeof(DPNAME), 0, nullptr, p.name.c_str()};
      if (!callback(p.id, DPPLAYERTYPE_PLAYER, &name,
                    p.local ? DPENUMPLAYERS_LOCAL : DPENUMPLAYERS_REMOTE, context)) {
        break;
      }
    }
    return DP_OK;
  }

  HRESULT CreatePlayer(DPID* player, const DPNAME* name, void* /*event*/, const void* data,
                       uint32_t size, uint32_t /*flags*/) override {
    if (player == nullptr || (data == nullptr && size != 0)) return DPERR_INVALIDPARAMS;
    if (size > kMaxPlayerDataSize) return DPERR_BUFFERTOOLARGE;
    if (!node_) return DPERR_NOCONNECTION;
    const std::string text = name != nullptr && name->longName != nullptr ? name->longName : "";
    if (text.size() > kMaxNameLength) return DPERR_INVALIDPARAMS;
    uint32_t id = 0;
    // On a machine that is not the host this call blocks until the host has answered the request
    // or the node's time-out has passed.
    const Status s =
        node_->CreatePlayer(text, {static_cast<const uint8_t*>(data), size}, id);
    if (s != Status::Ok) return Result(s);
    *player = id;
    return DP_OK;
  }

  HRESULT SetPlayerName(DPID player, const DPNAME* name, uint32_t /*flags*/) override {
    if (!node_) return DPERR_NOCONNECTION;
    const std::string text = name != nullptr && name->longName != nullptr ? name->longName : "";
    if (text.size() > kMaxNameLength) return DPERR_INVALIDPARAMS;
    return Result(node_->SetPlayerName(player, text));
  }

  HRESULT SetPlayerData(DPID player, const void* data, uint32_t size, uint32_t flags) override {
    if (data == nullptr && size != 0) return DPERR_INVALIDPARAMS;
    if (size > kMaxPlayerDataSize) return DPERR_BUFFERTOOLARGE;
    if (!node_) return DPERR_NOCONNECTION;
    return Result(node_->SetPlayerData(player, {static_cast<const uint8_t*>(data), size},
                                       (flags & DPSET_LOCAL) != 0));
  }

  HRESULT GetPlayerData(DPID player, void* data, uint32_t* size, uint32_t flags) override {
    if (size == nullptr) return DPERR_INVALIDPARAMS;
    if (!node_) return DPERR_NOCONNECTION;
    std::vector<uint8_t> bytes;
    const Status s = node_->GetPlayerData(player, bytes, (flags & DPGET_LOCAL) != 0);
    if (s != Status::Ok) return Result(s);
    const uint32_t need = static_cast<uint32_t>(bytes.size());
    // Tells the caller the length needed: with 12 bytes stored and *size at 8, *size becomes 12
    // and nothing is copied. Empty data succeeds even with a null buffer.
    if ((data == nullptr && need != 0) || *size < need) {
      *size = need;
      return DPERR_BUFFERTOOSMALL;
    }
    if (need != 0) std::memcpy(data, bytes.data(), need);
    *size = need;
    return DP_OK;
  }

  HRESULT Send(DPID from, DPID to, uint32_t flags, const void* data, uint32_t size) override {
    if (data == nullptr && size != 0) return DPERR_INVALIDPARAMS;
    // The general limit only; the node applies a lower one to messages that travel as datagrams.
    if (size > kMaxMessageSize) return DPERR_SENDTOOBIG;
    if (!node_) return DPERR_NOCONNECTION;
    return Result(node_->Send(from, to, (flags & DPSEND_GUARANTEED) != 0,
                              {static_cast<const uint8_t*>(data), size}));
  }

  HRESULT Receive(DPID* from, DPID* to, uint32_t flags, void* data, uint32_t* size) override {
    if (size == nullptr || from == nullptr || to == nullptr) return DPERR_INVALIDPARAMS;
    if (!node_) return DPERR_NOCONNECTION;
    sock::Node::Filter filter;
    filter.byFrom = (flags & DPRECEIVE_FROMPLAYER) != 0;
    filter.byTo = (flags & DPRECEIVE_TOPLAYER) != 0;
    filter.peek = (flags & DPRECEIVE_PEEK) != 0;
    // `from` and `to` are both input and output: they hold the players to filter by on entry and
    // those of the message on success. On failure they keep the caller's values.
    filter.from = *from;
    filter.to = *to;
    uint32_t gotFrom = 0;
    uint32_t gotTo = 0;
    const Status s =
        node_->Receive(filter, gotFrom, gotTo, static_cast<uint8_t*>(data), *size);
    if (s != Status::Ok) return Result(s);
    *from = gotFrom;
    *to = gotTo;
    return DP_OK;
  }

  uint32_t TickCount() override { return Ticks(); }

  void WaitForMessage(uint32_t ms) override {
    if (node_) {
      node_->WaitForMessage(ms);
    } else {
      // Without a node nothing can arrive, but sleeping keeps a caller that waits in a loop from
      // spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }

 private:
  int level_;
  std::unique_ptr<sock::Node> node_;
};

class SocketBackendImpl final : public Backend {
 public:
  const char* Name() const override { return "sockets"; }

  HRESULT EnumerateProviders(EnumProvidersCallback callback, void* context) override {
    if (!callback(DPSPGUID_TCPIP, kTcpName, 1, 0, context)) return DP_OK;
    callback(DPSPGUID_IPX, kIpxName, 1, 0, context);
    return DP_OK;
  }

  HRESULT CheckCreate(const GUID* provider) override {
    // A null provider is accepted because an object may be created without one and get it from
    // InitializeConnection.
    if (provider == nullptr || ProviderOf(*provider)) return DP_OK;
    return DPERR_UNAVAILABLE;
  }

  HRESULT CreateDirectPlay(const GUID* provider, int level, DirectPlay** out) override {
    if (out == nullptr) return DPERR_INVALIDPARAMS;
    *out = nullptr;
    if (level != 3 && level != 2) return DPERR_NOINTERFACE;
    std::optional<sock::Provider> p;
    if (provider != nullptr) {
      p = ProviderOf(*provider);
      if (!p) return DPERR_UNAVAILABLE;
    }
    auto* made = new (std::nothrow) SocketDirectPlay(level, p);
    if (made == nullptr) return DPERR_OUTOFMEMORY;
    *out = made;
    return DP_OK;
  }

  uint32_t TickCount() override { return Ticks(); }
};

}  // namespace

// Keeps a copy, so the caller's structure may go away after the call.
void SetSocketSettings(const sock::Settings* settings) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  if (settings != nullptr) {
    settingsOverride = *settings;
  } else {
    settingsOverride.reset();
  }
}

// The result is null for a null object as well. The node still belongs to the object and must not
// be used after the object is gone.
const sock::Node* SocketNodeOf(DirectPlay* object) {
  auto* s = dynamic_cast<SocketDirectPlay*>(object);
  return s != nullptr ? s->node() : nullptr;
}

Backend* SocketBackend() {
  static SocketBackendImpl backend;
  return &backend;
}

}  // namespace plat::dp
