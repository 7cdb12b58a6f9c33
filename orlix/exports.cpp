// The 24 exported functions. Each one resolves its handles (a null, deleted or foreign handle is
// kOrlixInvalidObject), runs its operation and catches whatever the operation raises, so only a
// result code ever crosses the library's boundary.
#include <cstring>
#include <new>

#include "orlix/orlix.h"
#include "orlix/orlix_internal.h"

namespace {

using namespace orlix;

// Runs body and turns whatever it throws into its return value. The lookups sit inside the body,
// as arguments of the operation, so a failed Resolve is caught here too. A body that ends normally
// passes its own int32_t through unchanged, which lets the query functions hand back the
// operation's result directly while the others return kOrlixOk once nothing was raised.
template <class F> int32_t Guarded(F&& body) noexcept {
  try {
    return body();
  } catch (const OrlixError& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    // Covers plain allocations such as new Orlix or the array in RebuildArray; a full handle table
    // arrives as an OrlixError with the same code.
    return kOrlixNoMemory;
  } catch (...) {
    // Without this last handler any other exception would reach the noexcept boundary and end the
    // process through std::terminate.
    return kOrlixOtherFailure;
  }
}

// A player of a session: the System player, which belongs to none, has only a name.
OrlixPlayer& SessionPlayer(OrlixHandle handle) {
  OrlixPlayer& p = Resolve<OrlixPlayer>(handle);
  if (p.owner == nullptr) Raise(kOrlixInvalidObject);
  return p;
}

// Refuses only null; an empty string passes on to the operation.
void RequireText(const char* text) {
  if (text == nullptr) Raise(kOrlixInvalidParams);
}

}  // namespace

extern "C" {

// On success the caller owns the new root through its handle until Orlix_Cleanup. The output is
// zeroed before the allocation, so a failure there leaves 0, which Orlix_Cleanup accepts.
int32_t Orlix_Initialize(OrlixHandle* root, const uint8_t* application) {
  return Guarded([&] {
    if (root == nullptr || application == nullptr) Raise(kOrlixInvalidParams);
    *root = 0;
    Guid app;
    // Copies exactly sizeof app.bytes bytes, so the caller's buffer must hold that many but needs
    // no alignment and may go away after the call.
    std::memcpy(app.bytes, application, sizeof app.bytes);
    *root = (new Orlix(app))->handle;
    return kOrlixOk;
  });
}

int32_t Orlix_Cleanup(OrlixHandle root) {
  return Guarded([&] {
    if (root == 0) return kOrlixOk;
    // Deletes the whole tree below the root: services, their sessions, players and queued
    // messages, each releasing its handle. A second cleanup with the same non-zero handle
    // therefore gives kOrlixInvalidObject.
    delete &Resolve<Orlix>(root);
    return kOrlixOk;
  });
}

// Ignores its handle, so it answers even for a null or dead one.
int32_t Orlix_GetVersion(OrlixHandle) { return 1; }

// The array of handles belongs to the root, not to the caller: it is freed with the root or when a
// later rebuild replaces it.
int32_t Orlix_FindServices(OrlixHandle root, const OrlixHandle** services) {
  return Guarded([&] { return FindServices(Resolve<Orlix>(root), services); });
}

int32_t OrlixService_GetName(OrlixHandle service, char* buffer, int32_t size) {
  return Guarded([&] { return CopyName(Resolve<OrlixService>(service).name, buffer, size); });
}

int32_t OrlixService_GetType(OrlixHandle service) {
  return Guarded([&] { return ServiceType(Resolve<OrlixService>(service)); });
}

int32_t OrlixService_ConnectToIPAddress(OrlixHandle service, const char* address) {
  return Guarded([&] {
    OrlixService& s = Resolve<OrlixService>(service);
    RequireText(address);
    ConnectToIPAddress(s, address);
    return kOrlixOk;
  });
}

int32_t OrlixService_FindSessions(OrlixHandle service, const OrlixHandle** sessions) {
  return Guarded([&] { return FindSessions(Resolve<OrlixService>(service), sessions); });
}

// The service is resolved before the name is checked, so a dead handle together with a null name
// gives kOrlixInvalidObject, not kOrlixInvalidParams.
int32_t OrlixService_CreateSession(OrlixHandle service, OrlixHandle* session, const char* name,
                                   uint32_t maxPlayers) {
  return Guarded([&] {
    OrlixService& s = Resolve<OrlixService>(service);
    RequireText(name);
    // Kept in a local first, so a raise leaves the caller's *session untouched; a null session
    // pointer only skips the output, and the session still exists.
    const OrlixHandle made = CreateSession(s, name, maxPlayers).handle;
    if (session != nullptr) *session = made;
    return kOrlixOk;
  });
}

int32_t OrlixSession_GetName(OrlixHandle session, char* buffer, int32_t size) {
  return Guarded([&] { return CopyName(Resolve<OrlixSession>(session).name, buffer, size); });
}

int32_t OrlixSession_FindPlayers(OrlixHandle session, const OrlixHandle** players) {
  return Guarded([&] { return FindPlayers(Resolve<OrlixSession>(session), players); });
}

int32_t OrlixSession_Join(OrlixHandle session) {
  return Guarded([&] {
    JoinSession(Resolve<OrlixSession>(session));
    return kOrlixOk;
  });
}

int32_t OrlixSession_CreatePlayer(OrlixHandle session, OrlixHandle* player, const char* name) {
  return Guarded([&] {
    OrlixSession& s = Resolve<OrlixSession>(session);
    RequireText(name);
    const OrlixHandle made = CreatePlayer(s, name).handle;
    if (player != nullptr) *player = made;
    return kOrlixOk;
  });
}

// Uses Resolve rather than SessionPlayer, so the System player's handle works here. Once that
// player exists its handle is generation 1 in slot 0, (1 << 20) | 0 = 0x100000, which is not the
// null handle.
int32_t OrlixPlayer_GetName(OrlixHandle player, char* buffer, int32_t size) {
  return Guarded([&] { return CopyName(Resolve<OrlixPlayer>(player).name, buffer, size); });
}

int32_t OrlixPlayer_SetName(OrlixHandle player, const char* name) {
  return Guarded([&] {
    OrlixPlayer& p = SessionPlayer(player);
    RequireText(name);
    SetName(p, name);
    return kOrlixOk;
  });
}

int32_t OrlixPlayer_BroadcastMessageGuaranteed(OrlixHandle from, const void* data,
                                               uint32_t size) {
  return Guarded([&] {
    BroadcastGuaranteed(SessionPlayer(from), data, size);
    return kOrlixOk;
  });
}

int32_t OrlixPlayer_BroadcastMessageDatagram(OrlixHandle from, const void* data, uint32_t size) {
  return Guarded([&] {
    BroadcastDatagram(SessionPlayer(from), data, size);
    return kOrlixOk;
  });
}

int32_t OrlixPlayer_SendMessageGuaranteed(OrlixHandle from, OrlixHandle to, const void* data,
                                          uint32_t size) {
  return Guarded([&] {
    // Either lookup may run first, as C++ leaves the order of arguments open; both raise the same
    // code, so the result does not depend on it. The System player is refused as a receiver too.
    SendGuaranteed(SessionPlayer(from), SessionPlayer(to), data, size);
    return kOrlixOk;
  });
}

int32_t OrlixPlayer_SendMessageDatagram(OrlixHandle from, OrlixHandle to, const void* data,
                                        uint32_t size) {
  return Guarded([&] {
    SendDatagram(SessionPlayer(from), SessionPlayer(to), data, size);
    return kOrlixOk;
  });
}

int32_t OrlixPlayer_GetMessage(OrlixHandle player, OrlixHandle* message) {
  return Guarded([&] { return GetMessage(SessionPlayer(player), message); });
}

int32_t OrlixPlayer_SetData(OrlixHandle player, const void* data, uint32_t size) {
  return Guarded([&] {
    SetData(SessionPlayer(player), data, size);
    return kOrlixOk;
  });
}

int32_t OrlixPlayer_GetData(OrlixHandle player, const void** data) {
  return Guarded([&] { return GetData(SessionPlayer(player), data); });
}

int32_t OrlixMessage_GetInfo(OrlixHandle message, OrlixHandle* player) {
  return Guarded([&] { return GetInfo(Resolve<OrlixMessage>(message), player); });
}

// A message is deleted with the queue of the player that received it, so after that player is gone
// its handle gives kOrlixInvalidObject.
int32_t OrlixMessage_GetBuffer(OrlixHandle message, const void** data) {
  return Guarded([&] { return GetBuffer(Resolve<OrlixMessage>(message), data); });
}

}  // extern "C"
