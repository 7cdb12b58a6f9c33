// The socket backend of the transport on real loopback sockets: several machines in one
// process, each a DirectPlay object with its own I/O thread, on a free base port.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/dp.h"
#include "platform/net/socket_backend.h"
#include "platform/net/socket_raw.h"
#include "platform/net/socket_wire.h"

namespace net_socket_test {

using namespace plat::dp;
using Clock = std::chrono::steady_clock;

GUID RandomGuid() {
  std::random_device rd;
  GUID g;
  for (auto& b : g.bytes) b = static_cast<uint8_t>(rd());
  return g;
}

uint64_t ElapsedMs(Clock::time_point since) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

struct Received {
  DPID from = 0;
  DPID to = 0;
  std::vector<uint8_t> bytes;
  uint32_t SystemType() const {
    uint32_t t = 0;
    if (bytes.size() >= 4) std::memcpy(&t, bytes.data(), 4);
    return t;
  }
  uint32_t SystemPlayer() const {
    uint32_t p = 0;
    if (bytes.size() >= 12) std::memcpy(&p, bytes.data() + kSysPlayerOffset, 4);
    return p;
  }
  uint32_t Number() const {  // the counter the tests put at the front of their messages
    uint32_t n = 0;
    if (bytes.size() >= 4) std::memcpy(&n, bytes.data(), 4);
    return n;
  }
};

std::vector<uint8_t> Numbered(uint32_t n, size_t size) {
  std::vector<uint8_t> b(std::max<size_t>(size, 4), static_cast<uint8_t>(n * 7));
  std::memcpy(b.data(), &n, 4);
  return b;
}

class NetSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.port = sock::FreeBasePort();
    ASSERT_NE(settings_.port, 0);
    settings_.keepAliveMs = 50;
    settings_.lostAfterMs = 600;
    SetSocketSettings(&settings_);
    app_ = RandomGuid();
  }
  void TearDown() override {
    for (DirectPlay* dp : machines_) dp->Release();
    SetSocketSettings(nullptr);
  }
  void UseSettings() { SetSocketSettings(&settings_); }

  DirectPlay* NewMachine(const GUID& provider = DPSPGUID_TCPIP) {
    DirectPlay* dp = nullptr;
    EXPECT_EQ(SocketBackend()->CreateDirectPlay(&provider, 3, &dp), DP_OK);
    if (dp != nullptr) machines_.push_back(dp);
    return dp;
  }
  void Release(DirectPlay* dp) {
    machines_.erase(std::find(machines_.begin(), machines_.end(), dp));
    dp->Release();
  }

  DPSESSIONDESC2 Description() const {
    DPSESSIONDESC2 d{};
    d.size = sizeof d;
    d.application = app_;
    return d;
  }

  // Hosts a session and makes its first player.
  DPID Host(DirectPlay* dp, const char* name, uint32_t maxPlayers = 7) {
    DPSESSIONDESC2 d = Description();
    d.flags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST;
    d.maxPlayers = maxPlayers;
    d.name = "Kestrane session";
    EXPECT_EQ(dp->Open(&d, DPOPEN_CREATE), DP_OK);
    return NewPlayer(dp, name);
  }

  DPID NewPlayer(DirectPlay* dp, const char* name) {
    DPNAME n{sizeof(DPNAME), 0, nullptr, name};
    DPID id = 0;
    EXPECT_EQ(dp->CreatePlayer(&id, &n, nullptr, nullptr, 0, 0), DP_OK);
    return id;
  }

  // Searches as the join screen does, again and again, until the session answers.
  bool Find(DirectPlay* dp, GUID& instance, uint32_t withinMs = 2000) {
    const auto start = Clock::now();
    struct Ctx {
      GUID instance;
      bool found = false;
    } ctx;
    while (ElapsedMs(start) < withinMs) {
      DPSESSIONDESC2 d = Description();
      auto cb = [](const DPSESSIONDESC2* s, uint32_t*, uint32_t flags, void* c) {
        if (flags & DPESC_TIMEDOUT) return false;
        auto* x = static_cast<Ctx*>(c);
        x->instance = s->instance;
        x->found = true;
        return true;
      };
      EXPECT_EQ(dp->EnumSessions(&d, 0, cb, &ctx,
                                 DPENUMSESSIONS_ALL | DPENUMSESSIONS_ASYNC |
                                     DPENUMSESSIONS_RETURNSTATUS),
                DP_OK);
      if (ctx.found) {
        instance = ctx.instance;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  DPID Join(DirectPlay* dp, const char* name) {
    GUID instance;
    EXPECT_TRUE(Find(dp, instance));
    DPSESSIONDESC2 d = Description();
    d.instance = instance;
    EXPECT_EQ(dp->Open(&d, DPOPEN_JOIN | DPOPEN_RETURNSTATUS), DP_OK);
    return NewPlayer(dp, name);
  }

  static std::map<DPID, std::string> Players(DirectPlay* dp) {
    std::map<DPID, std::string> out;
    auto cb = [](DPID id, uint32_t, const DPNAME* n, uint32_t, void* c) {
      (*static_cast<std::map<DPID, std::string>*>(c))[id] = n->longName ? n->longName : "";
      return true;
    };
    EXPECT_EQ(dp->EnumPlayers(nullptr, cb, &out, 0), DP_OK);
    return out;
  }

  // Until the machine lists count players (announcements travel on their own connections).
  static bool WaitForPlayers(DirectPlay* dp, size_t count, uint32_t ms = 2000) {
    const auto start = Clock::now();
    while (Players(dp).size() != count) {
      if (ElapsedMs(start) >= ms) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // The next message within ms, or false.
  static bool Next(DirectPlay* dp, Received& r, uint32_t ms = 2000,
                   uint32_t flags = DPRECEIVE_ALL, DPID fromFilter = 0) {
    const auto start = Clock::now();
    for (;;) {
      DPID from = fromFilter;
      DPID to = 0;
      uint32_t size = 0;
      HRESULT hr = dp->Receive(&from, &to, flags, nullptr, &size);
      if (hr == DP_OK) {  // an empty message fits no buffer at all
        r.bytes.clear();
        r.from = from;
        r.to = to;
        return true;
      }
      if (hr == DPERR_BUFFERTOOSMALL) {
        r.bytes.assign(size, 0);
        from = fromFilter;
        hr = dp->Receive(&from, &to, flags, r.bytes.data(), &size);
        EXPECT_EQ(hr, DP_OK);
        r.from = from;
        r.to = to;
        return true;
      }
      EXPECT_EQ(hr, DPERR_NOMESSAGES);
      const uint64_t spent = ElapsedMs(start);
      if (spent >= ms) return false;
      dp->WaitForMessage(static_cast<uint32_t>(std::min<uint64_t>(ms - spent, 50)));
    }
  }

  // System messages until one of the type comes (others are skipped), within ms.
  static bool NextSystem(DirectPlay* dp, uint32_t type, Received& r, uint32_t ms = 2000) {
    const auto start = Clock::now();
    while (ElapsedMs(start) < ms) {
      if (!Next(dp, r, static_cast<uint32_t>(ms - std::min<uint64_t>(ms, ElapsedMs(start))),
                DPRECEIVE_FROMPLAYER, DPID_SYSMSG)) {
        return false;
      }
      if (r.SystemType() == type) return true;
    }
    return false;
  }

  sock::Settings settings_;
  GUID app_{};
  std::vector<DirectPlay*> machines_;
};

TEST_F(NetSocket, ProvidersComeInOrderWithTheirCaps) {
  struct Seen {
    std::vector<std::string> names;
    std::vector<GUID> ids;
  } seen;
  ASSERT_EQ(SocketBackend()->EnumerateProviders(
                [](const GUID& id, const char* name, uint32_t, uint32_t, void* c) {
                  static_cast<Seen*>(c)->names.push_back(name);
                  static_cast<Seen*>(c)->ids.push_back(id);
                  return true;
                },
                &seen),
            DP_OK);
  ASSERT_EQ(seen.names.size(), 2u);
  EXPECT_EQ(seen.names[0], "TCP/IP Internet Connection");
  EXPECT_EQ(seen.names[1], "IPX LAN Connection (UDP)");
  EXPECT_TRUE(seen.ids[0] == DPSPGUID_TCPIP);
  EXPECT_TRUE(seen.ids[1] == DPSPGUID_IPX);

  settings_.resendMs = 77;
  UseSettings();
  const struct {
    GUID provider;
    uint32_t flags;
  } cases[] = {{DPSPGUID_TCPIP, DPCAPS_GUARANTEEDSUPPORTED}, {DPSPGUID_IPX, 0}};
  for (const auto& c : cases) {
    DirectPlay* dp = NewMachine(c.provider);
    DPCAPS caps{};
    caps.size = sizeof caps;
    EXPECT_EQ(dp->GetCaps(&caps, 0), DPERR_NOCONNECTION);
    Host(dp, "Kestrane 2 Host");
    EXPECT_EQ(dp->GetCaps(&caps, 0), DP_OK);
    EXPECT_EQ(caps.flags & DPCAPS_GUARANTEEDSUPPORTED, c.flags);
    EXPECT_EQ(caps.timeout, 77u);
    Release(dp);
  }
}

TEST_F(NetSocket, SearchFindsTheSessionAndEveryMachineListsEveryPlayerByName) {
  DirectPlay* host = NewMachine();
  const DPID hostPlayer = Host(host, "Kestrane 2 Host", 4);
  ASSERT_NE(hostPlayer, 0u);

  const char* names[] = {"Kestrane 2 Player A", "Kestrane 2 Player B", "Kestrane 2 Player C"};
  std::vector<DirectPlay*> joiners;
  std::vector<DPID> ids{hostPlayer};
  for (const char* name : names) {
    DirectPlay* dp = NewMachine();
    const auto start = Clock::now();
    GUID instance;
    ASSERT_TRUE(Find(dp, instance, 2000));
    EXPECT_LT(ElapsedMs(start), 2000u);
    // A session's players can be listed before joining, from the host's answer.
    std::map<DPID, std::string> before;
    ASSERT_EQ(dp->EnumPlayers(
                  &instance,
                  [](DPID id, uint32_t, const DPNAME* n, uint32_t, void* c) {
                    (*static_cast<std::map<DPID, std::string>*>(c))[id] = n->longName;
                    return true;
                  },
                  &before, DPENUMPLAYERS_SESSION),
              DP_OK);
    EXPECT_EQ(before.size(), ids.size());
    EXPECT_EQ(before[hostPlayer], "Kestrane 2 Host");
    DPSESSIONDESC2 d = Description();
    d.instance = instance;
    ASSERT_EQ(dp->Open(&d, DPOPEN_JOIN | DPOPEN_RETURNSTATUS), DP_OK);
    const DPID id = NewPlayer(dp, name);
    ASSERT_NE(id, 0u);
    EXPECT_GT(id, ids.back());  // the host hands out rising identifiers
    ids.push_back(id);
    joiners.push_back(dp);
    // The host hears of the new player from its machine; the next search should see it.
    ASSERT_TRUE(WaitForPlayers(host, ids.size()));
  }

  // Every machine lists all four by name (the last joiner's announcement may still travel).
  std::vector<DirectPlay*> all{host};
  all.insert(all.end(), joiners.begin(), joiners.end());
  for (DirectPlay* dp : all) {
    ASSERT_TRUE(WaitForPlayers(dp, 4));
    std::map<DPID, std::string> players = Players(dp);
    EXPECT_EQ(players[ids[0]], "Kestrane 2 Host");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(players[ids[i + 1]], names[i]);
  }

  // The host announced each later player to the machines already there.
  Received r;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(NextSystem(host, DPSYS_CREATEPLAYERORGROUP, r));
    EXPECT_EQ(r.SystemPlayer(), ids[i]);
    EXPECT_EQ(r.bytes.size(), kSysPlayerRecordSize);
    EXPECT_EQ(r.to, DPID_ALLPLAYERS);
  }

  // The session holds four: a fifth player is refused by the host, from any machine.
  DPNAME n{sizeof(DPNAME), 0, nullptr, "one too many"};
  DPID extra = 0;
  EXPECT_EQ(joiners[1]->CreatePlayer(&extra, &n, nullptr, nullptr, 0, 0), DPERR_CANTADDPLAYER);
  EXPECT_EQ(host->CreatePlayer(&extra, &n, nullptr, nullptr, 0, 0), DPERR_CANTADDPLAYER);

  // Renaming reaches the others as 0x0103 with the new name in their lists.
  DPNAME renamed{sizeof(DPNAME), 0, nullptr, "Kestrane 2 Former Host"};
  ASSERT_EQ(host->SetPlayerName(hostPlayer, &renamed, DPSET_GUARANTEED), DP_OK);
  ASSERT_TRUE(NextSystem(joiners[2], DPSYS_SETPLAYERORGROUPNAME, r));
  EXPECT_EQ(r.SystemPlayer(), hostPlayer);
  EXPECT_EQ(Players(joiners[2])[hostPlayer], "Kestrane 2 Former Host");
  EXPECT_EQ(joiners[2]->SetPlayerName(hostPlayer, &renamed, 0), DPERR_ACCESSDENIED);
}

TEST_F(NetSocket, MessagesArriveOncePerSenderInOrderOverTheMesh) {
  DirectPlay* host = NewMachine();
  const DPID h = Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine();
  const DPID pa = Join(a, "A");
  DirectPlay* b = NewMachine();
  const DPID pb = Join(b, "B");
  for (DirectPlay* dp : {host, a, b}) ASSERT_TRUE(WaitForPlayers(dp, 3));

  constexpr uint32_t kCount = 3000;
  std::thread sendA([&] {
    for (uint32_t i = 0; i < kCount; ++i) {
      ASSERT_EQ(a->Send(pa, h, DPSEND_GUARANTEED, Numbered(i, 90).data(), 90), DP_OK);
    }
  });
  for (uint32_t i = 0; i < kCount; ++i) {
    // b's messages go to everybody, interleaved with a's on the host.
    ASSERT_EQ(b->Send(pb, DPID_ALLPLAYERS, DPSEND_GUARANTEED, Numbered(i, 90).data(), 90),
              DP_OK);
  }
  sendA.join();

  std::map<DPID, uint32_t> next;
  Received r;
  uint32_t got = 0;
  while (got < 2 * kCount && Next(host, r, 3000, DPRECEIVE_ALL)) {
    if (r.from == DPID_SYSMSG) continue;
    ASSERT_EQ(r.bytes.size(), 90u);
    ASSERT_EQ(r.Number(), next[r.from]) << "from " << r.from;
    ++next[r.from];
    ++got;
  }
  EXPECT_EQ(next[pa], kCount);
  EXPECT_EQ(next[pb], kCount);
  // a got b's broadcasts too, and nothing of its own.
  uint32_t fromB = 0;
  while (Next(a, r, 500)) {
    if (r.from == DPID_SYSMSG) continue;
    ASSERT_EQ(r.from, pb);
    ASSERT_EQ(r.Number(), fromB++);
  }
  EXPECT_EQ(fromB, kCount);
}

TEST_F(NetSocket, SizesAndPlayersASendIsRefusedFor) {
  DirectPlay* host = NewMachine();
  const DPID h = Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine();
  const DPID pa = Join(a, "A");
  ASSERT_TRUE(WaitForPlayers(host, 2));
  std::vector<uint8_t> big(kMaxMessageSize + 1);
  EXPECT_EQ(host->Send(h, pa, DPSEND_GUARANTEED, big.data(), kMaxMessageSize + 1),
            DPERR_SENDTOOBIG);
  EXPECT_EQ(host->Send(h, pa, DPSEND_GUARANTEED, big.data(), kMaxMessageSize), DP_OK);
  EXPECT_EQ(host->Send(h, 999, 0, big.data(), 1), DPERR_INVALIDPLAYER);
  EXPECT_EQ(host->Send(pa, h, 0, big.data(), 1), DPERR_INVALIDPLAYER);  // not this machine's
  EXPECT_EQ(host->Send(h, pa, 0, nullptr, 0), DP_OK);                  // empty messages go too

  Received r;
  ASSERT_TRUE(Next(a, r, 2000, DPRECEIVE_FROMPLAYER, h));
  EXPECT_EQ(r.bytes.size(), kMaxMessageSize);
  ASSERT_TRUE(Next(a, r, 2000, DPRECEIVE_FROMPLAYER, h));
  EXPECT_EQ(r.bytes.size(), 0u);

  // A buffer too small keeps the message and says how much it needs.
  ASSERT_EQ(host->Send(h, pa, 0, big.data(), 10), DP_OK);
  const auto start = Clock::now();
  DPID from = 0, to = 0;
  uint32_t size = 4;
  uint8_t small[4];
  HRESULT hr;
  while ((hr = a->Receive(&from, &to, DPRECEIVE_ALL, small, &size)) == DPERR_NOMESSAGES &&
         ElapsedMs(start) < 2000) {
    size = 4;
  }
  EXPECT_EQ(hr, DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 10u);
  ASSERT_TRUE(Next(a, r));
  EXPECT_EQ(r.bytes.size(), 10u);

  // Shared data travels with the player; local data stays.
  const uint8_t shared[3] = {1, 2, 3};
  EXPECT_EQ(a->SetPlayerData(pa, shared, 3, DPSET_GUARANTEED), DP_OK);
  EXPECT_EQ(host->SetPlayerData(pa, shared, 3, DPSET_REMOTE), DPERR_ACCESSDENIED);
  std::vector<uint8_t> got(8);
  uint32_t gotSize = 0;
  const auto wait = Clock::now();
  do {
    gotSize = 8;
    ASSERT_EQ(host->GetPlayerData(pa, got.data(), &gotSize, DPGET_REMOTE), DP_OK);
  } while (gotSize != 3 && ElapsedMs(wait) < 2000);
  ASSERT_EQ(gotSize, 3u);
  EXPECT_EQ(got[2], 3);
}

}  // namespace net_socket_test
