// Services, sessions and player lists over the transport: providers, the transport object of a
// service, binding to a host, session search, creation and joining, caps, and the enumerations
// that keep each parent's list in step with what the transport reports.
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "orlix/orlix_internal.h"

namespace orlix {

namespace dp = plat::dp;

namespace {

constexpr uint32_t kCreatedSessionFlags = dp::DPSESSION_KEEPALIVE | dp::DPSESSION_MIGRATEHOST;

// What an enumeration callback works on; a failure inside it is kept in the root.
struct Enumeration {
  Orlix* root;
  OrlixService* service;
  OrlixSession* session;
  int32_t counted;
};

// Runs body; a failure is recorded in the root and stops the enumeration.
template <class F> bool Recorded(Orlix& root, F&& body) {
  try {
    body();
    return true;
  } catch (const OrlixError& e) {
    root.recordedError = e.code;
  } catch (const std::bad_alloc&) {
    root.recordedError = kOrlixNoMemory;
  }
  return false;
}

bool OnProvider(const Guid& provider, const char* name, uint32_t major, uint32_t minor,
                void* context) {
  auto& e = *static_cast<Enumeration*>(context);
  return Recorded(*e.root, [&] {
    e.root->services.AppendObject(std::make_unique<OrlixService>(
        *e.root, provider, name != nullptr ? name : "", minor, major));
    ++e.counted;
  });
}

bool OnSession(const dp::DPSESSIONDESC2* d, uint32_t* timeout, uint32_t flags, void* context) {
  if ((flags & dp::DPESC_TIMEDOUT) != 0 || d == nullptr) return false;
  auto& e = *static_cast<Enumeration*>(context);
  return Recorded(*e.root, [&] {
    OrlixService& service = *e.service;
    OrlixSession* session = nullptr;
    if (HasSession(service, d->instance)) {
      // Known sessions keep their object, their handle and their first name and limits.
      session = &SessionByInstance(service, d->instance);
    } else {
      session = service.sessions.AppendObject(std::make_unique<OrlixSession>(
          service, d->instance, d->name != nullptr ? d->name : "", d->flags, d->maxPlayers));
    }
    session->seen = true;
    ++e.counted;
  });
}

bool OnPlayer(DPID id, uint32_t type, const dp::DPNAME* name, uint32_t flags, void* context) {
  auto& e = *static_cast<Enumeration*>(context);
  return Recorded(*e.root, [&] {
    OrlixSession& session = *e.session;
    OrlixPlayer* player = FindPlayerById(session, id);
    if (player == nullptr) {
      const char* n = name != nullptr && name->longName != nullptr ? name->longName : "";
      player = session.players.AppendObject(std::make_unique<OrlixPlayer>(&session, id, n));
    }
    player->seen = true;
    ++e.counted;
  });
}

// Only appends players not yet known; nothing is marked or counted.
bool OnNewPlayer(DPID id, uint32_t type, const dp::DPNAME* name, uint32_t flags, void* context) {
  auto& e = *static_cast<Enumeration*>(context);
  return Recorded(*e.root, [&] {
    if (FindPlayerById(*e.session, id) != nullptr) return;
    const char* n = name != nullptr && name->longName != nullptr ? name->longName : "";
    e.session->players.AppendObject(std::make_unique<OrlixPlayer>(e.session, id, n));
  });
}

HRESULT EnumerateSessionPlayers(OrlixSession& session, dp::EnumPlayersCallback callback,
                                Enumeration& e) {
  DirectPlay& directPlay = DirectPlayOf(session);
  if (session.joined) return directPlay.EnumPlayers(nullptr, callback, &e, dp::DPENUMPLAYERS_ALL);
  return directPlay.EnumPlayers(&session.instance, callback, &e, dp::DPENUMPLAYERS_SESSION);
}

// A new transport object at interface level iid, or the failing step's result.
HRESULT CreateAt(const Guid& provider, const Guid& iid, TransportPtr<DirectPlay>& out) {
  dp::Unknown* first = nullptr;
  HRESULT hr = dp::DirectPlayCreate(&provider, &first, nullptr);
  if (hr < 0) return hr;
  void* asked = nullptr;
  hr = first->QueryInterface(iid, &asked);
  first->Release();
  if (hr >= 0) out.reset(static_cast<DirectPlay*>(asked));
  return hr;
}

// Raises the code of any answer but success; a success status other than plain success (a
// call asked to return its status that has not finished) is not a usable answer either.
void RaiseUnlessOk(HRESULT hr) {
  if (hr != dp::DP_OK) Raise(hr < 0 ? MapResult(hr) : kOrlixOtherFailure);
}

dp::DPSESSIONDESC2 Description() {
  dp::DPSESSIONDESC2 d{};
  d.size = sizeof d;
  return d;
}

// Steps 1 to 3 of a reconciliation happen in the Find call; these are 4 to 6.
// Services are not pruned: their list was cleared before the enumeration.
template <class T>
int32_t FinishFind(Orlix& root, HRESULT enumerated, PList& list, HandleArray& array,
                   const OrlixHandle** out) {
  if (enumerated < 0) Raise(MapResult(enumerated));
  if (root.recordedError != 0) Raise(root.recordedError);
  if constexpr (!std::is_same_v<T, OrlixService>) {
    list.RemoveIf([](const Linkable& child) { return !static_cast<const T&>(child).seen; });
  }
  RebuildArray<T>(array, list);
  if (out != nullptr) *out = array.data();
  return array.count;
}

}  // namespace

int32_t ServiceType(const OrlixService& service) {
  if (service.provider == dp::DPSPGUID_IPX) return 1;
  if (service.provider == dp::DPSPGUID_TCPIP) return 2;
  if (service.provider == dp::DPSPGUID_SERIAL) return 3;
  if (service.provider == dp::DPSPGUID_MODEM) return 4;
  return 0;
}

void EnsureDirectPlay(OrlixService& service) {
  if (service.directPlay) return;
  if (CreateAt(service.provider, dp::IID_IDirectPlay3A, service.directPlay) >= 0) return;
  RaiseOnFailure(CreateAt(service.provider, dp::IID_IDirectPlay2A, service.directPlay));
}

DirectPlay& DirectPlayOf(OrlixSession& session) {
  if (!session.owner->directPlay) Raise(kOrlixNoConnection);
  return *session.owner->directPlay;
}

void StopSessionEnumeration(OrlixService& service) {
  if (!service.asyncEnumerating) return;
  dp::DPSESSIONDESC2 d = Description();
  d.application = service.owner->application;
  Enumeration e{service.owner, &service, nullptr, 0};
  // Whatever it answers, the search is over for this service.
  (void)service.directPlay->EnumSessions(&d, 0, OnSession, &e,
                                         dp::DPENUMSESSIONS_ALL | dp::DPENUMSESSIONS_STOPASYNC);
  service.asyncEnumerating = false;
}

void ReadCaps(OrlixSession& session) {
  dp::DPCAPS caps{};
  caps.size = sizeof caps;
  RaiseOnFailure(DirectPlayOf(session).GetCaps(&caps, 0));
  session.guaranteed = (caps.flags & dp::DPCAPS_GUARANTEEDSUPPORTED) != 0;
  session.timeoutMs = caps.timeout;
}

void AddNewPlayers(OrlixSession& session) {
  Orlix& root = *session.owner->owner;
  const int32_t kept = root.recordedError;
  Enumeration e{&root, session.owner, &session, 0};
  try {
    (void)EnumerateSessionPlayers(session, OnNewPlayer, e);
  } catch (const OrlixError&) {
  }
  root.recordedError = kept;
}

// --- the Find calls ----------------------------------------------------------------------------

int32_t FindServices(Orlix& root, const OrlixHandle** out) {
  root.services.Clear();
  root.recordedError = 0;
  Enumeration e{&root, nullptr, nullptr, 0};
  const HRESULT hr = dp::DirectPlayEnumerateA(OnProvider, &e);
  return FinishFind<OrlixService>(root, hr, root.services, root.serviceArray, out);
}

int32_t FindSessions(OrlixService& service, const OrlixHandle** out) {
  Orlix& root = *service.owner;
  service.sessions.ForEach<OrlixSession>([](OrlixSession& s) { s.seen = false; });
  root.recordedError = 0;
  dp::DPSESSIONDESC2 d = Description();
  d.application = root.application;
  EnsureDirectPlay(service);
  uint32_t flags = dp::DPENUMSESSIONS_ALL;
  // A modem search cannot run in the background.
  if (service.directPlay->Level() == 3 && ServiceType(service) != 4) {
    flags |= dp::DPENUMSESSIONS_ASYNC | dp::DPENUMSESSIONS_RETURNSTATUS;
    service.asyncEnumerating = true;
  }
  Enumeration e{&root, &service, nullptr, 0};
  const HRESULT hr = service.directPlay->EnumSessions(&d, 0, OnSession, &e, flags);
  return FinishFind<OrlixSession>(root, hr, service.sessions, service.sessionArray, out);
}

int32_t FindPlayers(OrlixSession& session, const OrlixHandle** out) {
  Orlix& root = *session.owner->owner;
  session.players.ForEach<OrlixPlayer>([](OrlixPlayer& p) { p.seen = false; });
  root.recordedError = 0;
  Enumeration e{&root, session.owner, &session, 0};
  const HRESULT hr = EnumerateSessionPlayers(session, OnPlayer, e);
  return FinishFind<OrlixPlayer>(root, hr, session.players, session.playerArray, out);
}

// --- binding, creation, joining ------------------------------------------------------------------

void ConnectToIPAddress(OrlixService& service, const char* address) {
  if (ServiceType(service) != 2) Raise(kOrlixNotTcpIp);
  EnsureDirectPlay(service);
  if (service.directPlay->Level() != 3) Raise(kOrlixUnavailable);
  const dp::DPCOMPOUNDADDRESSELEMENT elements[2] = {
      {dp::DPAID_ServiceProvider, sizeof(Guid), &dp::DPSPGUID_TCPIP},
      {dp::DPAID_INet, static_cast<uint32_t>(std::strlen(address) + 1), address},
  };
  dp::Unknown* made = nullptr;
  RaiseOnFailure(dp::DirectPlayLobbyCreateA(nullptr, &made, nullptr, nullptr, 0));
  void* asked = nullptr;
  const HRESULT queried = made->QueryInterface(dp::IID_IDirectPlayLobby2A, &asked);
  made->Release();
  RaiseOnFailure(queried);
  TransportPtr<dp::Lobby> lobby(static_cast<dp::Lobby*>(asked));

  uint32_t size = 0;
  const HRESULT sized = lobby->CreateCompoundAddress(elements, 2, nullptr, &size);
  if (sized != dp::DPERR_BUFFERTOOSMALL) Raise(sized < 0 ? MapResult(sized) : kOrlixOtherFailure);
  std::vector<uint8_t> block(size);
  RaiseOnFailure(lobby->CreateCompoundAddress(elements, 2, block.data(), &size));

  // The old object goes, and with it any search it was running.
  service.directPlay.reset();
  service.asyncEnumerating = false;
  TransportPtr<DirectPlay> connected;
  RaiseOnFailure(CreateAt(dp::GUID_NULL, dp::IID_IDirectPlay3A, connected));
  // An object that could not be connected is not kept: the service's next operation makes a
  // fresh one from its provider instead of failing on it for ever.
  RaiseOnFailure(connected->InitializeConnection(block.data(), 0));
  service.directPlay = std::move(connected);
}

OrlixSession& CreateSession(OrlixService& service, const char* name, uint32_t maxPlayers) {
  Orlix& root = *service.owner;
  dp::DPSESSIONDESC2 d = Description();
  d.flags = kCreatedSessionFlags;
  d.application = root.application;
  d.maxPlayers = maxPlayers;
  d.name = name;
  EnsureDirectPlay(service);
  if (service.directPlay->Level() == 3) StopSessionEnumeration(service);
  RaiseOnFailure(service.directPlay->Open(&d, dp::DPOPEN_CREATE));
  // A created session keeps an all-zero instance: no search reports it.
  auto session =
      std::make_unique<OrlixSession>(service, Guid{}, name, kCreatedSessionFlags, maxPlayers);
  session->joined = true;
  ReadCaps(*session);
  return *service.sessions.AppendObject(std::move(session));
}

void JoinSession(OrlixSession& session) {
  OrlixService& service = *session.owner;
  DirectPlay& directPlay = DirectPlayOf(session);
  dp::DPSESSIONDESC2 d = Description();
  d.instance = session.instance;
  HRESULT hr;
  if (directPlay.Level() == 3) {
    hr = directPlay.Open(&d, dp::DPOPEN_JOIN | dp::DPOPEN_RETURNSTATUS);
    StopSessionEnumeration(service);
  } else {
    hr = directPlay.Open(&d, dp::DPOPEN_JOIN);
  }
  RaiseUnlessOk(hr);
  ReadCaps(session);
  session.joined = true;
}

}  // namespace orlix
