// The network transport: a DirectPlay-shaped API (providers, reference-counted objects at
// interface level 3 or 2, sessions, players, messages) over a backend chosen at run time: the
// socket backend by default, the in-process hub (hub.h) in tests.
//
// Everything is called on one thread per object; callbacks run inside the call that takes them.
// Results are the constants of dp_results.h. Records carry their size in the first field; a
// record whose size field is not sizeof the record is refused with DPERR_INVALIDPARAMS.
//
// Message and system-record bytes are little-endian. Limits (kMax...) are enforced on every
// call; a peer's input above them is dropped by the backend, never passed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/net/dp_results.h"
#include "platform/win_types.h"

namespace plat::dp {

// --- identifiers ---------------------------------------------------------------------------

struct GUID {
  uint8_t bytes[16];
  friend bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(a.bytes, b.bytes, 16) == 0;
  }
  friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
};

inline constexpr GUID GUID_NULL = {};

// Service providers. The socket backend offers TCP/IP and IPX (in that order); serial and modem
// are known by identifier only (the hub can offer a provider under the modem identifier).
inline constexpr GUID DPSPGUID_IPX = {{0x4B, 0x53, 0x50, 0x31, 0x49, 0x50, 0x58, 0x00,
                                       0x9A, 0x21, 0x3C, 0x55, 0x0E, 0x71, 0x62, 0x01}};
inline constexpr GUID DPSPGUID_TCPIP = {{0x4B, 0x53, 0x50, 0x32, 0x54, 0x43, 0x50, 0x00,
                                         0x9A, 0x21, 0x3C, 0x55, 0x0E, 0x71, 0x62, 0x02}};
inline constexpr GUID DPSPGUID_SERIAL = {{0x4B, 0x53, 0x50, 0x33, 0x53, 0x45, 0x52, 0x00,
                                          0x9A, 0x21, 0x3C, 0x55, 0x0E, 0x71, 0x62, 0x03}};
inline constexpr GUID DPSPGUID_MODEM = {{0x4B, 0x53, 0x50, 0x34, 0x4D, 0x44, 0x4D, 0x00,
                                         0x9A, 0x21, 0x3C, 0x55, 0x0E, 0x71, 0x62, 0x04}};

// Interfaces asked of QueryInterface.
inline constexpr GUID IID_IDirectPlay2A = {{0x4B, 0x49, 0x49, 0x44, 0x44, 0x50, 0x32, 0x00,
                                            0x51, 0x0C, 0x7E, 0x19, 0xA4, 0x33, 0x80, 0x02}};
inline constexpr GUID IID_IDirectPlay3A = {{0x4B, 0x49, 0x49, 0x44, 0x44, 0x50, 0x33, 0x00,
                                            0x51, 0x0C, 0x7E, 0x19, 0xA4, 0x33, 0x80, 0x03}};
inline constexpr GUID IID_IDirectPlayLobby2A = {{0x4B, 0x49, 0x49, 0x44, 0x4C, 0x42, 0x32, 0x00,
                                                 0x51, 0x0C, 0x7E, 0x19, 0xA4, 0x33, 0x80, 0x12}};

// Address element types of a compound address.
inline constexpr GUID DPAID_ServiceProvider = {{0x4B, 0x41, 0x49, 0x44, 0x53, 0x50, 0x00, 0x00,
                                                0x27, 0x6D, 0x11, 0xE0, 0x5B, 0x90, 0x4A, 0x01}};
inline constexpr GUID DPAID_INet = {{0x4B, 0x41, 0x49, 0x44, 0x49, 0x4E, 0x45, 0x54,
                                     0x27, 0x6D, 0x11, 0xE0, 0x5B, 0x90, 0x4A, 0x02}};

using DPID = uint32_t;
constexpr DPID DPID_SYSMSG = 0;      // the sender of system messages
constexpr DPID DPID_ALLPLAYERS = 0;  // the receiver "every other player of the session"

// --- limits --------------------------------------------------------------------------------

constexpr uint32_t kMaxMessageSize = 64u * 1024u;     // Send above it: DPERR_SENDTOOBIG
constexpr uint32_t kMaxPlayerDataSize = 64u * 1024u;  // SetPlayerData above: DPERR_BUFFERTOOLARGE
// Player and session names, without the NUL; a longer one: DPERR_INVALIDPARAMS.
constexpr uint32_t kMaxNameLength = 255;
constexpr uint32_t kMaxSessionPlayers = 1024;         // a larger maximum is taken as this one
constexpr uint32_t kMaxAddressSize = 1024;            // a compound address, in bytes

// --- records -------------------------------------------------------------------------------

// Session flags.
constexpr uint32_t DPSESSION_KEEPALIVE = 0x00000004;
constexpr uint32_t DPSESSION_MIGRATEHOST = 0x00000040;

struct DPSESSIONDESC2 {
  uint32_t size;            // sizeof(DPSESSIONDESC2)
  uint32_t flags;           // DPSESSION_...
  GUID instance;            // the session; Open(create) writes the new session's
  GUID application;         // GUID_NULL in EnumSessions: every application
  uint32_t maxPlayers;      // 0: kMaxSessionPlayers
  uint32_t currentPlayers;  // filled by EnumSessions
  const char* name;         // NUL-terminated; held by the caller (callbacks: valid during the call)
  const char* password;     // unused, null
  uint32_t user[4];         // unused, zero
};

// Caps flags.
constexpr uint32_t DPCAPS_GUARANTEEDSUPPORTED = 0x00000040;
// GetCaps flags: 0 asks the caps of unguaranteed messages.
constexpr uint32_t DPGETCAPS_GUARANTEED = 0x00000001;

struct DPCAPS {
  uint32_t size;            // sizeof(DPCAPS)
  uint32_t flags;           // DPCAPS_...
  uint32_t maxBufferSize;   // kMaxMessageSize
  uint32_t maxQueueSize;
  uint32_t maxPlayers;
  uint32_t hundredBaud;
  uint32_t latency;         // milliseconds
  uint32_t maxLocalPlayers;
  uint32_t headerLength;
  uint32_t timeout;         // milliseconds: the resend period the caller should use
};

struct DPNAME {
  uint32_t size;            // sizeof(DPNAME)
  uint32_t flags;           // 0
  const char* shortName;    // ignored on input; null on output
  const char* longName;     // the player's name; null for none (an empty name)
};

struct DPCOMPOUNDADDRESSELEMENT {
  GUID type;                // DPAID_...
  uint32_t size;            // bytes at data
  const void* data;
};

// --- flags ---------------------------------------------------------------------------------

// EnumSessions.
constexpr uint32_t DPENUMSESSIONS_AVAILABLE = 0x00000001;
constexpr uint32_t DPENUMSESSIONS_ALL = 0x00000002;
constexpr uint32_t DPENUMSESSIONS_ASYNC = 0x00000010;
constexpr uint32_t DPENUMSESSIONS_STOPASYNC = 0x00000020;
constexpr uint32_t DPENUMSESSIONS_RETURNSTATUS = 0x00000080;
// EnumSessions callback flags.
constexpr uint32_t DPESC_TIMEDOUT = 0x00000001;

// Open.
constexpr uint32_t DPOPEN_JOIN = 0x00000001;
constexpr uint32_t DPOPEN_CREATE = 0x00000002;
constexpr uint32_t DPOPEN_RETURNSTATUS = 0x00000080;

// EnumPlayers.
constexpr uint32_t DPENUMPLAYERS_ALL = 0x00000000;
constexpr uint32_t DPENUMPLAYERS_LOCAL = 0x00000008;
constexpr uint32_t DPENUMPLAYERS_REMOTE = 0x00000010;
constexpr uint32_t DPENUMPLAYERS_SESSION = 0x00000080;
constexpr uint32_t DPPLAYERTYPE_PLAYER = 1;

// Send.
constexpr uint32_t DPSEND_GUARANTEED = 0x00000001;

// Receive.
constexpr uint32_t DPRECEIVE_ALL = 0x00000001;
constexpr uint32_t DPRECEIVE_TOPLAYER = 0x00000002;
constexpr uint32_t DPRECEIVE_FROMPLAYER = 0x00000004;
constexpr uint32_t DPRECEIVE_PEEK = 0x00000008;

// SetPlayerName, SetPlayerData.
constexpr uint32_t DPSET_REMOTE = 0x00000000;
constexpr uint32_t DPSET_LOCAL = 0x00000001;
constexpr uint32_t DPSET_GUARANTEED = 0x00000002;
// GetPlayerData.
constexpr uint32_t DPGET_REMOTE = 0x00000000;
constexpr uint32_t DPGET_LOCAL = 0x00000001;

// --- system messages -----------------------------------------------------------------------
// Received from DPID_SYSMSG. A u32 type at offset 0; the records that name a player carry its
// identifier as a u32 at offset 8 (kSysPlayerOffset) and are kSysPlayerRecordSize bytes:
//   0 type, 4 player type (DPPLAYERTYPE_PLAYER), 8 player, 12 players in the session after it.
// DPSYS_SESSIONLOST and DPSYS_HOST are the type alone (4 bytes).
constexpr uint32_t DPSYS_CREATEPLAYERORGROUP = 0x0003;   // a player joined (not sent for own ones)
constexpr uint32_t DPSYS_DESTROYPLAYERORGROUP = 0x0005;  // a player left or was lost
constexpr uint32_t DPSYS_SESSIONLOST = 0x0031;           // this machine lost its session
constexpr uint32_t DPSYS_HOST = 0x0101;                  // this machine became the host
constexpr uint32_t DPSYS_SETPLAYERORGROUPNAME = 0x0103;  // a player of another machine renamed
constexpr uint32_t kSysPlayerOffset = 8;
constexpr uint32_t kSysPlayerRecordSize = 16;
constexpr uint32_t kSysShortRecordSize = 4;

// --- objects -------------------------------------------------------------------------------

// Reference counted as COM objects are: made with one reference, freed by the Release that
// drops the last. QueryInterface adds a reference to what it returns.
class Unknown {
 public:
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  uint32_t AddRef();
  uint32_t Release();

 protected:
  Unknown() = default;
  virtual ~Unknown() = default;
  Unknown(const Unknown&) = delete;
  Unknown& operator=(const Unknown&) = delete;

 private:
  uint32_t references_ = 1;
};

// Answers true to go on, false to stop.
using EnumProvidersCallback = bool (*)(const GUID& provider, const char* name, uint32_t major,
                                       uint32_t minor, void* context);
// `description` is null when `flags` holds DPESC_TIMEDOUT (the end of what this call found;
// the answer to it is not used).
using EnumSessionsCallback = bool (*)(const DPSESSIONDESC2* description, uint32_t* timeout,
                                      uint32_t flags, void* context);
using EnumPlayersCallback = bool (*)(DPID player, uint32_t playerType, const DPNAME* name,
                                     uint32_t flags, void* context);

// A DirectPlay object. The level-3 and level-2 interfaces offer the same calls, except that
// InitializeConnection answers DPERR_UNSUPPORTED at level 2. QueryInterface gives the object
// itself for the IID of its own level and DPERR_NOINTERFACE for any other.
class DirectPlay : public Unknown {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  virtual int Level() const = 0;  // 3 or 2

  // Sets the provider and its address of an object made for GUID_NULL, from a compound address
  // (Lobby::CreateCompoundAddress) whose first element names the provider; flags 0. An
  // object that already has a provider answers DPERR_ALREADYINITIALIZED; an address that is not
  // well formed, DPERR_INVALIDPARAMS; an unknown provider, DPERR_UNAVAILABLE.
  virtual HRESULT InitializeConnection(const void* address, uint32_t flags) = 0;

  // Sessions of `description->application` (GUID_NULL: all), each reported once per call, then
  // one call with DPESC_TIMEDOUT unless the callback stopped (the answer to that last call is
  // not used: the call ends). DPENUMSESSIONS_ALL lists full sessions too. Without
  // DPENUMSESSIONS_ASYNC the call searches for `timeoutMs` (0: the provider's default) before
  // reporting; with it the call reports at once what has been found so far and the search goes
  // on in the background until a call with DPENUMSESSIONS_STOPASYNC (which calls back nothing
  // and answers DP_OK; it is allowed while a session is open). A session whose host stops
  // answering drops out of the list. An object bound by InitializeConnection to a host address
  // searches that host only. DPERR_NOCONNECTION without a provider.
  virtual HRESULT EnumSessions(DPSESSIONDESC2* description, uint32_t timeoutMs,
                               EnumSessionsCallback callback, void* context, uint32_t flags) = 0;

  // DPOPEN_CREATE: hosts a new session (flags, application, maxPlayers and name of
  // `description`; its instance is written back). DPOPEN_JOIN: joins the session
  // `description->instance` found by this object's last search (DPERR_NOSESSIONS when it is not
  // known or has gone). With DPOPEN_RETURNSTATUS the call never shows anything and returns
  // when the join is complete or has failed. Returns only when the session is usable.
  virtual HRESULT Open(DPSESSIONDESC2* description, uint32_t flags) = 0;
  // Leaves the session: this machine's players are destroyed for the others. Release closes too.
  virtual HRESULT Close() = 0;

  // Caps of the open session (DPERR_NOCONNECTION without one). flags 0: of unguaranteed
  // messages, whose `timeout` is the resend period; DPGETCAPS_GUARANTEED: of guaranteed ones.
  // DPCAPS_GUARANTEEDSUPPORTED is set when the provider delivers guaranteed messages itself.
  virtual HRESULT GetCaps(DPCAPS* caps, uint32_t flags) = 0;

  // With `instance` null and flags 0 (DPENUMPLAYERS_ALL): every player of the open session,
  // by rising identifier, including players destroyed whose DPSYS_DESTROYPLAYERORGROUP this
  // object has not yet received. With DPENUMPLAYERS_SESSION and the instance of a session
  // found by the last search: that session's players, as its host reports them (at most
  // kMaxSessionPlayers). The name passed to the callback lives during the call only.
  virtual HRESULT EnumPlayers(const GUID* instance, EnumPlayersCallback callback, void* context,
                              uint32_t flags) = 0;

  // A player of this machine. The host hands out non-zero identifiers, rising over the
  // session's life; DPERR_CANTADDPLAYER when the session holds its maximum. A null long name
  // is the empty name; one above kMaxNameLength, DPERR_INVALIDPARAMS. `event` is ignored;
  // `data` (may be null) becomes the player's shared data. The other machines receive
  // DPSYS_CREATEPLAYERORGROUP.
  virtual HRESULT CreatePlayer(DPID* player, const DPNAME* name, void* event, const void* data,
                               uint32_t size, uint32_t flags) = 0;
  // Renames a player of this machine (DPERR_ACCESSDENIED for another machine's); the other
  // machines receive DPSYS_SETPLAYERORGROUPNAME.
  virtual HRESULT SetPlayerName(DPID player, const DPNAME* name, uint32_t flags) = 0;
  // Shared data of a player of this machine, seen by every machine (DPSET_REMOTE), or kept
  // on this machine only (DPSET_LOCAL). DPERR_BUFFERTOOLARGE above kMaxPlayerDataSize;
  // DPERR_ACCESSDENIED for another machine's player with DPSET_REMOTE.
  virtual HRESULT SetPlayerData(DPID player, const void* data, uint32_t size,
                                uint32_t flags) = 0;
  // Copies the player's data (DPGET_REMOTE: the shared data; DPGET_LOCAL: what this machine
  // kept) into `data` (*size bytes available) and sets *size to its length. When it does not fit
  // (a null `data` fits only empty data), answers DPERR_BUFFERTOOSMALL with the size needed in
  // *size. DPERR_INVALIDPLAYER for a player the session does not hold.
  virtual HRESULT GetPlayerData(DPID player, void* data, uint32_t* size, uint32_t flags) = 0;

  // From a player of this machine to one player, or to DPID_ALLPLAYERS (every player of the
  // session but the sender). Without DPSEND_GUARANTEED a message may be lost, duplicated or
  // delayed where the provider does so, but never overtakes an earlier one of the same sender
  // to the same receiver; with it, it arrives once, in order per sender.
  // DPERR_SENDTOOBIG above kMaxMessageSize; DPERR_PLAYERLOST when the receiver has left or was
  // lost; DPERR_INVALIDPLAYER for a sender not of this machine or a receiver never in the
  // session; DPERR_SESSIONLOST after the session was lost. A message of 0 bytes is delivered.
  virtual HRESULT Send(DPID from, DPID to, uint32_t flags, const void* data, uint32_t size) = 0;

  // Takes the oldest waiting message for this machine's players:
  //   DPRECEIVE_ALL: any; DPRECEIVE_FROMPLAYER: only from *from (DPID_SYSMSG: system
  //   messages); DPRECEIVE_TOPLAYER: only to *to; DPRECEIVE_PEEK: copies without taking.
  // A system message is queued once per machine, from the moment the session is open, with
  // receiver DPID_ALLPLAYERS; DPRECEIVE_TOPLAYER takes it for any player. Data to a machine's
  // player waits in one queue per machine, in arrival order.
  // Writes the sender and receiver to *from and *to and the size to *size. When the message
  // does not fit *size bytes at `data`, answers DPERR_BUFFERTOOSMALL with the size needed in
  // *size and keeps the message. DPERR_NOMESSAGES when nothing matches.
  virtual HRESULT Receive(DPID* from, DPID* to, uint32_t flags, void* data, uint32_t* size) = 0;

  // The transport's clock: milliseconds since the backend was first used, wrapping at 2^32
  // (compare by unsigned difference). The hub's is virtual.
  virtual uint32_t TickCount() = 0;
  // Blocks until a message arrives for this object or `ms` milliseconds have passed on
  // TickCount (a wait of 0 lasts at least 1 ms when nothing comes). A Receive that answers
  // DPERR_NOMESSAGES marks every message then waiting as seen: the wait returns at once while a
  // message that arrived after that answer waits, and otherwise ignores the messages the
  // caller's filter passed over, so a caller waiting for one sender does not spin on another's.
  // The hub runs its other roots meanwhile.
  virtual void WaitForMessage(uint32_t ms) = 0;

 protected:
  DirectPlay() = default;
};

// The lobby object: packs addresses.
class Lobby : public Unknown {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  // Packs `count` elements into `buffer`. When *size is smaller than needed (a null buffer
  // counts as 0 bytes), answers DPERR_BUFFERTOOSMALL with the size needed in *size; otherwise
  // writes the address and sets *size to its length. DPERR_INVALIDPARAMS for no elements, an
  // element without data, or an address above kMaxAddressSize.
  HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, uint32_t count,
                                void* buffer, uint32_t* size);

 private:
  friend HRESULT DirectPlayLobbyCreateA(const GUID*, Unknown**, Unknown*, void*, uint32_t);
  Lobby() = default;
};

// --- entry points --------------------------------------------------------------------------

// Calls `callback` once per provider of the active backend, in its order, until it answers
// false.
HRESULT DirectPlayEnumerateA(EnumProvidersCallback callback, void* context);
// An object for `provider` (null or GUID_NULL: one that InitializeConnection gives a provider
// later). Ask it for IID_IDirectPlay3A or IID_IDirectPlay2A with QueryInterface: the answer is
// a new DirectPlay object at that level (DPERR_NOINTERFACE when the backend does not offer the
// level), and the first object can be released. CLASS_E_NOAGGREGATION when `outer` is not null;
// DPERR_UNAVAILABLE for a provider the backend does not offer.
HRESULT DirectPlayCreate(const GUID* provider, Unknown** out, Unknown* outer);
// A lobby object; ask it for IID_IDirectPlayLobby2A. CLASS_E_NOAGGREGATION when `outer` is not
// null. `provider`, `data` and `size` are unused (null, null, 0).
HRESULT DirectPlayLobbyCreateA(const GUID* provider, Unknown** out, Unknown* outer, void* data,
                               uint32_t size);

// A compound address as CreateCompoundAddress packs it, read back: false when it is not well
// formed (the backends' InitializeConnection). An address starts with its whole size as a u32:
// CompoundAddressSize reads it (check it against kMaxAddressSize before reading further).
struct ParsedAddress {
  GUID provider;                  // the first element, which must be DPAID_ServiceProvider
  char host[kMaxNameLength + 1];  // the DPAID_INet text, "" when there is none
};
bool ParseCompoundAddress(const void* address, size_t size, ParsedAddress* out);
uint32_t CompoundAddressSize(const void* address);

// --- backends ------------------------------------------------------------------------------

// What a transport provides. Objects made by a backend must be released before it is replaced.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  virtual HRESULT EnumerateProviders(EnumProvidersCallback callback, void* context) = 0;
  // DirectPlayCreate's answer for the provider (null: none yet): DP_OK or a failure.
  virtual HRESULT CheckCreate(const GUID* provider) = 0;
  // The QueryInterface of what DirectPlayCreate made: a new object at `level` (3 or 2).
  virtual HRESULT CreateDirectPlay(const GUID* provider, int level, DirectPlay** out) = 0;
  // The clock of DirectPlay::TickCount, also before any object exists.
  virtual uint32_t TickCount() = 0;
};

// Makes `backend` the active one (null: the default, the socket backend). The caller keeps
// ownership. Tests install a hub and put the default back when done.
void InstallBackend(Backend* backend);
// The installed backend, else the socket backend.
Backend* ActiveBackend();
// The socket backend, one per process, made on first use (platform/net/socket_backend.*).
Backend* SocketBackend();

}  // namespace plat::dp
