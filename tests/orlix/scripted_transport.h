// A transport backend whose answers a test writes down: the providers, the sessions and players
// each enumeration reports (and where it fails), the caps, the messages waiting, and the result
// of each send. It records the calls the library makes, so a test sees flags and order.
#pragma once
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/net/dp.h"

namespace scripted_transport {

namespace dp = plat::dp;
using plat::HRESULT;

struct ScriptedSession {
  dp::GUID instance;
  std::string name;
  uint32_t maxPlayers = 8;
};

// Besides those a test lists, CreatePlayer adds entries of this kind.
struct ScriptedPlayer {
  dp::DPID id;
  std::string name;
};

// No receiver is kept: Receive reports 0 as the receiver of each message.
struct Waiting {
  dp::DPID from;
  std::vector<uint8_t> bytes;
};

struct Sent {
  dp::DPID from;
  dp::DPID to;
  uint32_t flags;
  std::vector<uint8_t> bytes;
};

// The backend and its objects hold references to one Script and read it at each call. It must
// outlive them, and a test may change an answer between calls.
struct Script {
  std::vector<std::pair<dp::GUID, std::string>> providers;
  // Returned after the providers are reported, even when the callback stopped early.
  HRESULT enumerateResult = dp::DP_OK;
  int levelOffered = 3;          // 2: no level-3 interface
  std::vector<ScriptedSession> sessions;
  bool sessionsTimeOutOnly = false;  // the search calls back only with the time-out flag
  std::vector<ScriptedPlayer> players;
  // Compared with the count reported so far, so -1 never matches. With three players, 0 fails
  // before the first, 2 after two, 3 after the last, and 4 not at all.
  int playersFailAfter = -1;     // report this many players, then fail
  HRESULT playersFailure = dp::DPERR_GENERIC;
  HRESULT openResult = dp::DP_OK;
  HRESULT connectResult = dp::DP_OK;  // the answer of InitializeConnection
  uint32_t capsFlags = dp::DPCAPS_GUARANTEEDSUPPORTED;
  uint32_t capsTimeout = 50;
  dp::DPID nextPlayer = 100;
  // A receiver without an entry here gets DP_OK.
  std::map<dp::DPID, HRESULT> sendResults;  // answer of a send to that receiver
  std::deque<Waiting> waiting;
  // What the library did.
  std::vector<uint32_t> enumSessionFlags;
  std::vector<uint32_t> openFlags;
  std::vector<Sent> sent;
  int objectsMade = 0;
  // Falls as objects are deleted while objectsMade only grows, so a test can tell a leaked object
  // from one never made.
  int objectsLive = 0;
};

class ScriptedDirectPlay final : public dp::DirectPlay {
 public:
  ScriptedDirectPlay(Script& s, int level) : s_(s), level_(level) {
    ++s_.objectsMade;
    ++s_.objectsLive;
  }
  ~ScriptedDirectPlay() override { --s_.objectsLive; }
  int Level() const override { return level_; }
  HRESULT InitializeConnection(const void*, uint32_t) override { return s_.connectResult; }
  HRESULT EnumSessions(dp::DPSESSIONDESC2* d, uint32_t, dp::EnumSessionsCallback cb, void* ctx,
                       uint32_t flags) override {
    // Recorded before the stop flag is looked at, so calls that only stop a search are seen as
    // well.
    s_.enumSessionFlags.push_back(flags);
    if ((flags & dp::DPENUMSESSIONS_STOPASYNC) != 0) return dp::DP_OK;
    uint32_t timeout = 0;
    if (!s_.sessionsTimeOutOnly) {
      for (const ScriptedSession& ss : s_.sessions) {
        dp::DPSESSIONDESC2 r{};
        r.size = sizeof r;
        r.instance = ss.instance;
        // Echoes the application asked for, so each scripted session seems to belong to the
        // caller's program.
        r.application = d->application;
        r.maxPlayers = ss.maxPlayers;
        // Points into the script's own string, so a callback that keeps the name must copy it.
        r.name = ss.name.c_str();
        // A callback that answers false ends the search without the closing time-out call.
        if (!cb(&r, &timeout, 0, ctx)) return dp::DP_OK;
      }
    }
    // The search makes one pass inside this call and ends with a null record. The callback's
    // answer and any change to the timeout are ignored.
    cb(nullptr, &timeout, dp::DPESC_TIMEDOUT, ctx);
    return dp::DP_OK;
  }
  HRESULT Open(dp::DPSESSIONDESC2*, uint32_t flags) override {
    s_.openFlags.push_back(flags);
    return s_.openResult;
  }
  HRESULT Close() override { return dp::DP_OK; }
  HRESULT GetCaps(dp::DPCAPS* caps, uint32_t) override {
    caps->flags = s_.capsFlags;
    caps->timeout = s_.capsTimeout;
    return dp::DP_OK;
  }
  HRESULT EnumPlayers(const dp::GUID*, dp::EnumPlayersCallback cb, void* ctx,
                      uint32_t) override {
    int reported = 0;
    for (const ScriptedPlayer& p : s_.players) {
      if (reported == s_.playersFailAfter) return s_.playersFailure;
      dp::DPNAME n{sizeof n, 0, nullptr, p.name.c_str()};
      if (!cb(p.id, dp::DPPLAYERTYPE_PLAYER, &n, 0, ctx)) return dp::DP_OK;
      ++reported;
    }
    // The loop tests only before a player is reported, so a failure after the last one, or with an
    // empty list, is caught here.
    if (reported == s_.playersFailAfter) return s_.playersFailure;
    return dp::DP_OK;
  }
  HRESULT CreatePlayer(dp::DPID* id, const dp::DPNAME* name, void*, const void*, uint32_t,
                       uint32_t) override {
    *id = s_.nextPlayer++;
    // The new player shows up in later EnumPlayers calls. The name must not be null, since a
    // string is built from it.
    s_.players.push_back({*id, name->longName});
    return dp::DP_OK;
  }
  HRESULT SetPlayerName(dp::DPID, const dp::DPNAME*, uint32_t) override { return dp::DP_OK; }
  HRESULT SetPlayerData(dp::DPID, const void*, uint32_t, uint32_t) override { return dp::DP_OK; }
  HRESULT GetPlayerData(dp::DPID, void*, uint32_t* size, uint32_t) override {
    *size = 0;
    return dp::DP_OK;
  }
  HRESULT Send(dp::DPID from, dp::DPID to, uint32_t flags, const void* data,
               uint32_t size) override {
    const auto* b = static_cast<const uint8_t*>(data);
    // The bytes are copied and logged before the result is looked up, so a send that is answered
    // with a failure is still recorded.
    s_.sent.push_back({from, to, flags, std::vector<uint8_t>(b, b + size)});
    const auto r = s_.sendResults.find(to);
    return r == s_.sendResults.end() ? dp::DP_OK : r->second;
  }
  HRESULT Receive(dp::DPID* from, dp::DPID* to, uint32_t, void* data, uint32_t* size) override {
    if (s_.waiting.empty()) return dp::DPERR_NOMESSAGES;
    const Waiting& w = s_.waiting.front();
    // A short buffer leaves the message queued and reports the size needed. With room for 10 and a
    // message of 25, size becomes 25, and a second call with 25 bytes receives it.
    if (*size < w.bytes.size()) {
      *size = static_cast<uint32_t>(w.bytes.size());
      return dp::DPERR_BUFFERTOOSMALL;
    }
    *from = w.from;
    *to = 0;
    *size = static_cast<uint32_t>(w.bytes.size());
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (!w.bytes.empty()) std::memcpy(data, w.bytes.data(), w.bytes.size());
    // Popped last, because w refers to the front element.
    s_.waiting.pop_front();
    return dp::DP_OK;
  }
  // The clock stands still and waiting returns at once, so tests never sleep, but no timeout can
  // run out by this clock.
  uint32_t TickCount() override { return 0; }
  void WaitForMessage(uint32_t) override {}

 private:
  Script& s_;
  int level_;
};

// Installed for as long as it lives. The destructor installs null, not the backend before it, so
// two lifetimes must not overlap.
class ScriptedBackend final : public dp::Backend {
 public:
  explicit ScriptedBackend(Script& s) : s_(s) { dp::InstallBackend(this); }
  ~ScriptedBackend() override { dp::InstallBackend(nullptr); }
  const char* Name() const override { return "scripted"; }
  HRESULT EnumerateProviders(dp::EnumProvidersCallback cb, void* ctx) override {
    for (const auto& [id, name] : s_.providers) {
      if (!cb(id, name.c_str(), 1, 0, ctx)) break;
    }
    return s_.enumerateResult;
  }
  HRESULT CheckCreate(const dp::GUID*) override { return dp::DP_OK; }
  HRESULT CreateDirectPlay(const dp::GUID*, int level, dp::DirectPlay** out) override {
    // With levelOffered at 2, a request for level 3 is refused, nothing is counted and out is left
    // untouched. Otherwise the caller owns the new object.
    if (level > s_.levelOffered) return dp::DPERR_NOINTERFACE;
    *out = new ScriptedDirectPlay(s_, level);
    return dp::DP_OK;
  }
  uint32_t TickCount() override { return 0; }

 private:
  Script& s_;
};

// Different n give different ids, and the fixed last byte keeps even Instance(0) from being the
// all-zero id.
inline dp::GUID Instance(uint8_t n) {
  dp::GUID g{};
  g.bytes[0] = n;
  g.bytes[15] = 0xA5;
  return g;
}

}  // namespace scripted_transport
