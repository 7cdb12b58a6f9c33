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
namespace sock = plat::dp::sock;
namespace wire = plat::dp::wire;
using Clock = std::chrono::steady_clock;

// Each byte takes the low eight bits of one random_device draw. SetUp draws a new value as each
// test's application identifier, so the searches here ask for this test's sessions alone; other
// tests use it for an identifier that matches nothing.
GUID RandomGuid() {
  std::random_device rd;
  GUID g;
  for (auto& b : g.bytes) b = static_cast<uint8_t>(rd());
  return g;
}

// The clock is steady, so a change of the system time cannot stretch or shorten a timeout. Parts
// of a millisecond are cut off, and since must not lie in the future, or the negative count would
// turn into a huge unsigned one.
uint64_t ElapsedMs(Clock::time_point since) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// One message as Next took it from a machine's queue. SystemType and Number read the same first
// four bytes, so the sender decides which one means anything: the first two readers are for
// messages from DPID_SYSMSG, Number for those the tests send with Numbered.
struct Received {
  DPID from = 0;
  DPID to = 0;
  std::vector<uint8_t> bytes;
  uint32_t SystemType() const {
    uint32_t t = 0;
    if (bytes.size() >= 4) std::memcpy(&t, bytes.data(), 4);
    return t;
  }
  // A record under 12 bytes gives 0 rather than reading past its end. That bound covers the four
  // bytes copied only while kSysPlayerOffset is at most 8. The memcpy avoids an unaligned read.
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

// Writes each word lowest byte first whatever the machine's own order, then tail bytes of 'n' as
// filler. Bytes({0x80000000u}, 1) gives 00 00 00 80 and one 'n', five bytes in all.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words, size_t tail = 0) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  out.resize(out.size() + tail, 'n');
  return out;
}

// A message that carries its counter in front, where Received::Number finds it. Sizes under 4 are
// raised to 4 so the counter fits. The rest is the low byte of n * 7: for n = 40 that is 280,
// stored as 24.
std::vector<uint8_t> Numbered(uint32_t n, size_t size) {
  std::vector<uint8_t> b(std::max<size_t>(size, 4), static_cast<uint8_t>(n * 7));
  std::memcpy(b.data(), &n, 4);
  return b;
}

class NetSocket : public ::testing::Test {
 protected:
  // A failed ASSERT in here keeps the test body from running, but TearDown still runs; it copes
  // because machines_ is then empty.
  void SetUp() override {
    settings_.basePort = sock::FreeBasePort();
    ASSERT_NE(settings_.basePort, 0);
    // Twelve keep-alive intervals fit into the 600 ms of silence that counts as a loss, so a late
    // one does no harm, while tests that wait for a loss still end quickly.
    settings_.keepAliveMs = 50;
    settings_.lostAfterMs = 600;
    // The settings are set for the whole process and not per machine, so they must be in place
    // before a test creates its first machine.
    SetSocketSettings(&settings_);
    app_ = RandomGuid();
  }
  void TearDown() override {
    // Machines that a test released itself have left machines_ by now, so none is released twice.
    // The settings are withdrawn only after the last machine has gone, because settings_ dies with
    // the fixture.
    for (DirectPlay* dp : machines_) dp->Release();
    SetSocketSettings(nullptr);
  }
  // Called again after a test has changed settings_, and before it creates the machines the change
  // is meant for.
  void UseSettings() { SetSocketSettings(&settings_); }

  // Creates an object bound to the provider and puts it in machines_, which makes TearDown release
  // it. It returns a value, so it can use only EXPECT: the fatal ASSERT macros need a function
  // returning void. After a failure the caller gets null.
  DirectPlay* NewMachine(const GUID& provider = DPSPGUID_TCPIP) {
    DirectPlay* dp = nullptr;
    EXPECT_EQ(SocketBackend()->CreateDirectPlay(&provider, 3, &dp), DP_OK);
    if (dp != nullptr) machines_.push_back(dp);
    return dp;
  }
  // Makes a machine vanish in the middle of a test. dp must be in machines_, since erasing the end
  // iterator is undefined. It is taken off the list first, so TearDown does not release it a
  // second time.
  void Release(DirectPlay* dp) {
    machines_.erase(std::find(machines_.begin(), machines_.end(), dp));
    dp->Release();
  }

  // The common start of every description: all fields zero but the size and this test's
  // application. Callers add flags and a name to host, or an instance to join.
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
    // Open writes the new session's identifier back into the description. When a test hosts
    // several sessions, instance_ holds the one hosted last.
    instance_ = d.instance;
    return NewPlayer(dp, name);
  }

  // Returns 0 when the creation fails, which is why callers compare the result with 0. On a
  // machine that joined, the identifier comes from the session's host, so the call needs a host
  // that answers.
  DPID NewPlayer(DirectPlay* dp, const char* name) {
    DPNAME n{sizeof(DPNAME), 0, nullptr, name};
    DPID id = 0;
    EXPECT_EQ(dp->CreatePlayer(&id, &n, nullptr, nullptr, 0, 0), DP_OK);
    return id;
  }

  // Searches as the join screen does, again and again, until the session answers.
  bool Find(DirectPlay* dp, GUID& instance, uint32_t withinMs = 2000) {
    // Each round starts an asynchronous search that returns at once, so an answer to one round is
    // usually reported in a later one; ctx therefore lives outside the loop. If several sessions
    // answer, the last one reported wins. On a timeout the caller's instance is left as it was.
    const auto start = Clock::now();
    struct Ctx {
      GUID instance;
      bool found = false;
    } ctx;
    while (ElapsedMs(start) < withinMs) {
      DPSESSIONDESC2 d = Description();
      auto cb = [](const DPSESSIONDESC2* s, uint32_t*, uint32_t flags, void* c) {
        // The call that marks the end of a search is sorted out by its flag before anything is
        // read from s, as it describes no session.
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
      // Gives the answers time to arrive and keeps the loop from flooding the host: a full 2000 ms
      // makes at most about 200 rounds.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The whole way into a session: search, open with the instance found, create a player. It
  // returns when this machine has its player, not when the others have heard of it, so tests
  // follow it with WaitForPlayers before they rely on another machine's list.
  DPID Join(DirectPlay* dp, const char* name) {
    GUID instance;
    EXPECT_TRUE(Find(dp, instance));
    DPSESSIONDESC2 d = Description();
    d.instance = instance;
    EXPECT_EQ(dp->Open(&d, DPOPEN_JOIN | DPOPEN_RETURNSTATUS), DP_OK);
    return NewPlayer(dp, name);
  }

  // A snapshot of the machine's list at this moment. The callback captures nothing and so converts
  // to a plain function pointer; the map reaches it through the context argument.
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
    // The count must match exactly. A list that is longer keeps the loop waiting until it shrinks
    // or the time is up, which lets tests also check that players have gone.
    while (Players(dp).size() != count) {
      if (ElapsedMs(start) >= ms) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // The next message within ms, or false.
  static bool Next(DirectPlay* dp, Received& r, uint32_t ms = 2000,
                   uint32_t flags = DPRECEIVE_ALL, DPID fromFilter = 0) {
    // Takes a message in two steps: a Receive without a buffer reports the size, a second one with
    // a buffer of that size takes the message. Nobody else may read from dp in between, or the
    // second call could meet a different message. The queue is looked at once even when ms is 0.
    const auto start = Clock::now();
    for (;;) {
      DPID from = fromFilter;
      DPID to = 0;
      uint32_t size = 0;
      HRESULT hr = dp->Receive(&from, &to, flags, nullptr, &size);
      // This first call had no buffer, so success means a message of no bytes, and it is already
      // off the queue. A second Receive would take the following message.
      if (hr == DP_OK) {  // an empty message fits no buffer at all
        r.bytes.clear();
        r.from = from;
        r.to = to;
        return true;
      }
      if (hr == DPERR_BUFFERTOOSMALL) {
        r.bytes.assign(size, 0);
        // from carries the filter in and the sender out, so it is set again before the second
        // call; otherwise that call might filter by what the first one wrote.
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
      // Waits in slices of at most 50 ms and then looks at the queue again, so a wake-up for a
      // message the filter rejects does no harm. With 2000 ms allowed and 1990 spent, the slice is
      // 10. spent is below ms here, so the subtraction cannot wrap.
      dp->WaitForMessage(static_cast<uint32_t>(std::min<uint64_t>(ms - spent, 50)));
    }
  }

  // System messages until one of the type comes (others are skipped), within ms.
  static bool NextSystem(DirectPlay* dp, uint32_t type, Received& r, uint32_t ms = 2000) {
    // The filter leaves players' messages in the queue, but system messages of other types are
    // taken and lost. A test that needs two types must therefore ask for them in the order they
    // arrive.
    const auto start = Clock::now();
    while (ElapsedMs(start) < ms) {
      // Time can run out between the loop's check and this line. The min then makes the remainder
      // 0 instead of a wrapped, huge number: with ms 10 and 11 elapsed it is 10 - 10, and Next
      // looks just once.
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
  GUID instance_{};
  // Each entry stands for one reference the fixture owns; Release and TearDown are the two places
  // that give it up.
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

  // An odd value on purpose of the check below: GetCaps must report this resend time as its
  // timeout, so a fixed default would show.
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
    // Capabilities belong to an open session here: the same call fails before Host and succeeds
    // after it.
    EXPECT_EQ(dp->GetCaps(&caps, 0), DPERR_NOCONNECTION);
    Host(dp, "Kestrane 2 Host");
    EXPECT_EQ(dp->GetCaps(&caps, 0), DP_OK);
    // Masking first makes the check work both ways: TCP/IP must have the flag, and the IPX
    // provider, whose expected value is 0, must not.
    EXPECT_EQ(caps.flags & DPCAPS_GUARANTEEDSUPPORTED, c.flags);
    EXPECT_EQ(caps.timeout, 77u);
    // Ends this provider's session before the next one is hosted, instead of leaving both to
    // TearDown.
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
    // The joiner has no session yet, so the instance it finds can come only from the host's answer
    // over the network.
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
    // Holds only because the previous round waited until the host listed its new player. Without
    // that wait the answer could still be one player short.
    EXPECT_EQ(before.size(), ids.size());
    EXPECT_EQ(before[hostPlayer], "Kestrane 2 Host");
    DPSESSIONDESC2 d = Description();
    d.instance = instance;
    ASSERT_EQ(dp->Open(&d, DPOPEN_JOIN | DPOPEN_RETURNSTATUS), DP_OK);
    // Open returns with the mesh up and every player already there listed.
    EXPECT_EQ(Players(dp).size(), ids.size());
    const DPID id = NewPlayer(dp, name);
    ASSERT_NE(id, 0u);
    // Hand-over depends on this order: a later test expects the lowest identifier to become host
    // and new ones to keep rising.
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
    // The three announcements must come in joining order. NextSystem skips other types but takes
    // every creation message it meets, so a repeated or swapped one would fail on the identifier.
    ASSERT_TRUE(NextSystem(host, DPSYS_CREATEPLAYERORGROUP, r));
    EXPECT_EQ(r.SystemPlayer(), ids[i]);
    EXPECT_EQ(r.bytes.size(), kSysPlayerRecordSize);
    EXPECT_EQ(r.to, DPID_ALLPLAYERS);
  }

  // The session holds four: a fifth player is refused by the host, from any machine.
  DPNAME n{sizeof(DPNAME), 0, nullptr, "one too many"};
  DPID extra = 0;
  // The host and three joiners fill maxPlayers = 4. The joiner cannot decide this itself: it asks
  // the host, and the refusal comes back as the result of the call.
  EXPECT_EQ(joiners[1]->CreatePlayer(&extra, &n, nullptr, nullptr, 0, 0), DPERR_CANTADDPLAYER);
  EXPECT_EQ(host->CreatePlayer(&extra, &n, nullptr, nullptr, 0, 0), DPERR_CANTADDPLAYER);

  // Renaming reaches the others as 0x0103 with the new name in their lists.
  DPNAME renamed{sizeof(DPNAME), 0, nullptr, "Kestrane 2 Former Host"};
  ASSERT_EQ(host->SetPlayerName(hostPlayer, &renamed, DPSET_GUARANTEED), DP_OK);
  ASSERT_TRUE(NextSystem(joiners[2], DPSYS_SETPLAYERORGROUPNAME, r));
  EXPECT_EQ(r.SystemPlayer(), hostPlayer);
  // Read after the message was taken from the queue, at which point the list must already show the
  // new name.
  EXPECT_EQ(Players(joiners[2])[hostPlayer], "Kestrane 2 Former Host");
  // A name can be changed only by the machine that owns the player, and hostPlayer lives on
  // another one.
  EXPECT_EQ(joiners[2]->SetPlayerName(hostPlayer, &renamed, 0), DPERR_ACCESSDENIED);
}

TEST_F(NetSocket, HostsTakeTheEightPortsFromTheBaseAndSearchesFindThemAll) {
  std::vector<uint16_t> ports;
  for (int i = 0; i < 8; ++i) {
    DirectPlay* dp = NewMachine();
    Host(dp, "Kestrane 2 Host");
    // The node is the socket side of the DirectPlay object; the tests go through it for the ports
    // actually bound and for the counters.
    const sock::Node* node = SocketNodeOf(dp);
    ports.push_back(node->tcpPort());
    EXPECT_EQ(node->udpPort(), node->tcpPort());
  }
  // The first host gets the base port itself and the eighth gets base + 7. Each keeps its port
  // because all eight stay open until TearDown.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ports[i], settings_.basePort + i);
  DirectPlay* ninth = NewMachine();
  DPSESSIONDESC2 d = Description();
  // With the eight ports taken, creating a session must fail instead of moving on to a port that
  // searches do not try.
  EXPECT_EQ(ninth->Open(&d, DPOPEN_CREATE), DPERR_CANTCREATESESSION);

  // A synchronous search waits for the answers and reports each session once, then the end.
  struct Seen {
    int sessions = 0;
    int ends = 0;
  } seen;
  DirectPlay* searcher = NewMachine();
  // Without the asynchronous flag the call blocks for its 500 ms and makes its callbacks before it
  // returns, so seen can be checked right afterwards.
  ASSERT_EQ(searcher->EnumSessions(
                &d, 500,
                [](const DPSESSIONDESC2* s, uint32_t*, uint32_t flags, void* c) {
                  auto* x = static_cast<Seen*>(c);
                  if (flags & DPESC_TIMEDOUT) {
                    ++x->ends;
                    return false;
                  }
                  EXPECT_STREQ(s->name, "Kestrane session");
                  ++x->sessions;
                  return true;
                },
                &seen, DPENUMSESSIONS_ALL),
            DP_OK);
  // Exactly eight: a session that was reported twice would raise the count just as a missing one
  // would lower it.
  EXPECT_EQ(seen.sessions, 8);
  EXPECT_EQ(seen.ends, 1);
}

TEST_F(NetSocket, ABoundAddressReplacesTheSearchList) {
  DirectPlay* host = NewMachine();
  Host(host, "Kestrane 2 Host");
  const uint16_t port = SocketNodeOf(host)->udpPort();
  settings_.addresses = {{"192.0.2.1", 0}};  // nowhere: only the bound address can find it
  UseSettings();

  Unknown* made = nullptr;
  ASSERT_EQ(DirectPlayLobbyCreateA(nullptr, &made, nullptr, nullptr, 0), DP_OK);
  Lobby* lobby = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IDirectPlayLobby2A, reinterpret_cast<void**>(&lobby)),
            DP_OK);
  // QueryInterface gave lobby a reference of its own, so the first one can go here; lobby's is
  // released at the end of the test.
  made->Release();
  // Builds a compound address from the provider and an internet address text. The first call, with
  // no buffer, must fail and report the size; the second fills a buffer of that size. The text's
  // length includes its closing zero byte.
  auto address = [&](const std::string& text) {
    const DPCOMPOUNDADDRESSELEMENT e[2] = {
        {DPAID_ServiceProvider, 16, &DPSPGUID_TCPIP},
        {DPAID_INet, static_cast<uint32_t>(text.size() + 1), text.c_str()}};
    uint32_t size = 0;
    EXPECT_EQ(lobby->CreateCompoundAddress(e, 2, nullptr, &size), DPERR_BUFFERTOOSMALL);
    std::vector<uint8_t> out(size);
    EXPECT_EQ(lobby->CreateCompoundAddress(e, 2, out.data(), &size), DP_OK);
    return out;
  };
  // An object created without a provider, for InitializeConnection to bind later. It goes into
  // machines_ like the others, so TearDown releases it.
  auto unbound = [&](int level) {
    DirectPlay* dp = nullptr;
    EXPECT_EQ(SocketBackend()->CreateDirectPlay(nullptr, level, &dp), DP_OK);
    machines_.push_back(dp);
    return dp;
  };

  DirectPlay* plain = unbound(3);
  DPSESSIONDESC2 d = Description();
  EXPECT_EQ(plain->EnumSessions(&d, 0, [](const DPSESSIONDESC2*, uint32_t*, uint32_t, void*) {
    return false;
  }, nullptr, 0), DPERR_NOCONNECTION);  // no provider yet
  // InitializeConnection is refused to an object created at level 2, whatever the address; the
  // remaining calls use level 3.
  EXPECT_EQ(unbound(2)->InitializeConnection(address("127.0.0.1").data(), 0), DPERR_UNSUPPORTED);
  EXPECT_EQ(plain->InitializeConnection(address("no.such.host.invalid").data(), 0),
            DPERR_INVALIDPARAMS);
  // The same object has just failed with a name that does not resolve. Getting the parameter error
  // again, and not DPERR_ALREADYINITIALIZED, shows that a failed attempt leaves it unbound.
  EXPECT_EQ(plain->InitializeConnection(address(std::string(300, 'a')).data(), 0),
            DPERR_INVALIDPARAMS);

  DirectPlay* bound = unbound(3);
  ASSERT_EQ(bound->InitializeConnection(address("127.0.0.1:" + std::to_string(port)).data(), 0),
            DP_OK);
  // After one success the binding is final, even for an address that would be valid by itself.
  EXPECT_EQ(bound->InitializeConnection(address("127.0.0.1").data(), 0),
            DPERR_ALREADYINITIALIZED);
  GUID instance;
  EXPECT_TRUE(Find(bound, instance));
  EXPECT_TRUE(instance == instance_);
  DirectPlay* listed = NewMachine();  // searches the settings' list alone
  // The counterpart of the search above: with the list pointing nowhere, a machine without a bound
  // address must find nothing. The 600 ms are spent in full when the test passes.
  EXPECT_FALSE(Find(listed, instance, 600));
  lobby->Release();
}

TEST_F(NetSocket, MessagesArriveOncePerSenderInOrderOverTheMesh) {
  DirectPlay* host = NewMachine();
  const DPID h = Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine();
  const DPID pa = Join(a, "A");
  DirectPlay* b = NewMachine();
  const DPID pb = Join(b, "B");
  // Everyone must know all three players before the traffic starts, or an early send could name a
  // player the sender does not list yet.
  for (DirectPlay* dp : {host, a, b}) ASSERT_TRUE(WaitForPlayers(dp, 3));

  constexpr uint32_t kCount = 3000;
  // Runs beside the loop below so that two machines send at the same time. The lambda uses the
  // test's locals by reference, so the thread is joined before they go out of scope.
  std::thread sendA([&] {
    for (uint32_t i = 0; i < kCount; ++i) {
      // The temporary vector lives until the end of the full statement, so its bytes are valid
      // throughout Send.
      ASSERT_EQ(a->Send(pa, h, DPSEND_GUARANTEED, Numbered(i, 90).data(), 90), DP_OK);
    }
  });
  for (uint32_t i = 0; i < kCount; ++i) {
    // b's messages go to everybody, interleaved with a's on the host.
    ASSERT_EQ(b->Send(pb, DPID_ALLPLAYERS, DPSEND_GUARANTEED, Numbered(i, 90).data(), 90),
              DP_OK);
  }
  // The host reads nothing until both senders are done, so up to 6000 messages wait in its queue.
  // Sending must not depend on the receiving program reading.
  sendA.join();

  // The number expected next from each sender; a sender seen for the first time starts at 0. Order
  // is required within one sender only, and how the two streams mix is left open.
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
  // Ends when nothing has come for 500 ms, so a surplus message would be met as well and fail on
  // its number or its sender.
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
  // One byte over the limit, so the same buffer serves the refused send and the largest one
  // allowed.
  std::vector<uint8_t> big(kMaxMessageSize + 1);
  EXPECT_EQ(host->Send(h, pa, DPSEND_GUARANTEED, big.data(), kMaxMessageSize + 1),
            DPERR_SENDTOOBIG);
  EXPECT_EQ(host->Send(h, pa, DPSEND_GUARANTEED, big.data(), kMaxMessageSize), DP_OK);
  EXPECT_EQ(host->Send(h, 999, 0, big.data(), 1), DPERR_INVALIDPLAYER);
  EXPECT_EQ(host->Send(pa, h, 0, big.data(), 1), DPERR_INVALIDPLAYER);  // not this machine's
  EXPECT_EQ(host->Send(h, pa, 0, nullptr, 0), DP_OK);                  // empty messages go too

  Received r;
  // The two messages must come in the order they were sent, the guaranteed one of full size first
  // and the empty one second, although the empty one was sent without the guarantee.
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
    // size carries the room in and the need out, so it is set back before each try; otherwise a
    // later call might be told of a buffer that is not four bytes long.
    size = 4;
  }
  EXPECT_EQ(hr, DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 10u);
  // The refused Receive left the message in the queue, so Next still finds all ten bytes.
  ASSERT_TRUE(Next(a, r));
  EXPECT_EQ(r.bytes.size(), 10u);

  // Shared data travels with the player; local data stays.
  const uint8_t shared[3] = {1, 2, 3};
  EXPECT_EQ(a->SetPlayerData(pa, shared, 3, DPSET_GUARANTEED), DP_OK);
  // Even for a player it lists, the host may not write shared data when another machine owns that
  // player.
  EXPECT_EQ(host->SetPlayerData(pa, shared, 3, DPSET_REMOTE), DPERR_ACCESSDENIED);
  std::vector<uint8_t> got(8);
  uint32_t gotSize = 0;
  const auto wait = Clock::now();
  // The data travels on its own, so the host is asked until it shows three bytes. The call must
  // succeed even before they arrive. gotSize is in and out, and so goes back to the buffer's 8
  // before each call.
  do {
    gotSize = 8;
    ASSERT_EQ(host->GetPlayerData(pa, got.data(), &gotSize, DPGET_REMOTE), DP_OK);
  } while (gotSize != 3 && ElapsedMs(wait) < 2000);
  ASSERT_EQ(gotSize, 3u);
  EXPECT_EQ(got[2], 3);
}

// --- lost machines and the host's hand-over --------------------------------------------------

TEST_F(NetSocket, AClosedMachinesPlayerIsDestroyedAfterItsLastDataAndStaysListedTillThen) {
  DirectPlay* host = NewMachine();
  const DPID h = Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine();
  const DPID pa = Join(a, "A");
  ASSERT_TRUE(WaitForPlayers(host, 2));
  for (uint32_t i = 0; i < 100; ++i) {
    ASSERT_EQ(a->Send(pa, h, DPSEND_GUARANTEED, Numbered(i, 90).data(), 90), DP_OK);
  }
  Release(a);  // closes its connections: lost at once

  // Nothing has been read yet; sends to the lost player fail as soon as it is lost, while it is
  // still listed.
  const auto start = Clock::now();
  HRESULT hr;
  // The host may accept a few sends before it notices the closed connection, so the test repeats
  // until the result changes. These go to the lost machine and do not disturb the count of
  // received messages below.
  while ((hr = host->Send(h, pa, DPSEND_GUARANTEED, "x", 1)) == DP_OK && ElapsedMs(start) < 1000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(hr, DPERR_PLAYERLOST);
  EXPECT_LT(ElapsedMs(start), 1000u);
  // The player is lost for sending but stays in the list, because its destroy message still waits
  // behind the hundred unread ones.
  EXPECT_EQ(Players(host).count(pa), 1u);

  uint32_t data = 0;
  Received r;
  bool destroyed = false;
  while (!destroyed && Next(host, r, 2000)) {
    if (r.from == DPID_SYSMSG) {
      if (r.SystemType() != DPSYS_DESTROYPLAYERORGROUP) continue;
      EXPECT_EQ(r.SystemPlayer(), pa);
      EXPECT_EQ(data, 100u) << "the destroy message came before the player's last data";
      destroyed = true;
    } else {
      ASSERT_EQ(r.from, pa);
      // Compares and then counts in one step. The macro evaluates its arguments once, so data ends
      // as the number of messages taken.
      ASSERT_EQ(r.Number(), data++);
    }
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Players(host).count(pa), 0u);  // gone once the message was taken
  EXPECT_EQ(host->Send(h, pa, 0, "x", 1), DPERR_INVALIDPLAYER);
}

TEST_F(NetSocket, TheLowestRemainingPlayerTakesOverALostHostAfterItsLastData) {
  DirectPlay* host = NewMachine();
  const DPID h = Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine();
  const DPID pa = Join(a, "A");
  DirectPlay* b = NewMachine();
  const DPID pb = Join(b, "B");
  // The rest of the test takes for granted that a holds the lowest identifier left once the host
  // has gone.
  ASSERT_LT(pa, pb);
  for (DirectPlay* dp : {host, a, b}) ASSERT_TRUE(WaitForPlayers(dp, 3));
  for (uint32_t i = 0; i < 100; ++i) {
    ASSERT_EQ(host->Send(h, DPID_ALLPLAYERS, DPSEND_GUARANTEED, Numbered(i, 90).data(), 90),
              DP_OK);
  }
  Release(host);

  for (DirectPlay* dp : {a, b}) {
    uint32_t data = 0;
    bool destroyed = false;
    bool hosting = false;
    Received r;
    // Machine a may wait up to 2000 ms for the message that makes it host. After that, and for b
    // throughout, 300 ms of quiet ends the loop; b must get no such message, so waiting longer
    // would only cost time.
    while (Next(dp, r, dp == a && !hosting ? 2000 : 300)) {
      if (r.from != DPID_SYSMSG) {
        ASSERT_FALSE(destroyed);
        ASSERT_EQ(r.Number(), data++);
      } else if (r.SystemType() == DPSYS_DESTROYPLAYERORGROUP) {
        EXPECT_EQ(r.SystemPlayer(), h);
        destroyed = true;
      } else if (r.SystemType() == DPSYS_HOST) {
        // The order is fixed: the old host's data, then its player's destruction, then the new
        // role.
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(r.bytes.size(), kSysShortRecordSize);
        hosting = true;
      }
    }
    EXPECT_EQ(data, 100u);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(hosting, dp == a) << "only the machine of the lowest identifier becomes host";
  }

  // The session lives on: the new host hands out the next identifiers and the others find it.
  DPNAME n{sizeof(DPNAME), 0, nullptr, "late"};
  DPID late = 0;
  // b asks the new host for this identifier, so the call proves both that a answers requests and
  // that b knows whom to ask.
  ASSERT_EQ(b->CreatePlayer(&late, &n, nullptr, nullptr, 0, 0), DP_OK);
  // The new host must go on above the identifiers already given out; starting again would produce
  // one that is in use.
  EXPECT_GT(late, pb);
  Received r;
  ASSERT_TRUE(NextSystem(a, DPSYS_CREATEPLAYERORGROUP, r));
  EXPECT_EQ(r.SystemPlayer(), late);
  ASSERT_EQ(b->Send(late, pa, DPSEND_GUARANTEED, Numbered(7, 90).data(), 90), DP_OK);
  ASSERT_TRUE(Next(a, r, 2000, DPRECEIVE_FROMPLAYER, late));
  EXPECT_EQ(r.Number(), 7u);
  DirectPlay* c = NewMachine();
  const DPID pc = Join(c, "C");
  EXPECT_GT(pc, late);
}

TEST_F(NetSocket, QuietMachinesStayConnectedThroughKeepAlives) {
  settings_.keepAliveMs = 50;
  // Six keep-alive intervals fit into the 300 ms, and the sleep below is long enough for a loss to
  // occur several times over if they did not count.
  settings_.lostAfterMs = 300;
  UseSettings();
  DirectPlay* host = NewMachine();
  Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine();
  Join(a, "A");
  ASSERT_TRUE(WaitForPlayers(host, 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // four times LostAfterMs
  Received r;
  // A loss would have put its message in the queue during the sleep, so a short look is enough.
  EXPECT_FALSE(NextSystem(host, DPSYS_DESTROYPLAYERORGROUP, r, 10));
  EXPECT_FALSE(NextSystem(a, DPSYS_DESTROYPLAYERORGROUP, r, 10));
  EXPECT_EQ(Players(a).size(), 2u);
}

TEST_F(NetSocket, AJoinFailsWithinItsTimeWhenTheHostHasGone) {
  DirectPlay* host = NewMachine();
  Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine();
  GUID instance;
  // The search has to succeed while the host is alive: the join below must fail on a session the
  // machine knows, not on an unknown one.
  ASSERT_TRUE(Find(a, instance));
  Release(host);
  DPSESSIONDESC2 d = Description();
  d.instance = instance;
  const auto start = Clock::now();
  const HRESULT hr = a->Open(&d, DPOPEN_JOIN | DPOPEN_RETURNSTATUS);
  // Which of the two errors comes depends on whether the connection is refused or just stays
  // unanswered, so both are accepted.
  EXPECT_TRUE(hr == DPERR_NOCONNECTION || hr == DPERR_TIMEOUT) << hr;
  EXPECT_LE(ElapsedMs(start), 5100u);
  EXPECT_EQ(a->Send(1, 2, 0, "x", 1), DPERR_NOCONNECTION);
  d.instance = RandomGuid();
  // An instance that no search ever reported is a different failure from a known session whose
  // host is gone.
  EXPECT_EQ(a->Open(&d, DPOPEN_JOIN), DPERR_NOSESSIONS);
  // The object is as before: it hosts a session of its own.
  d = Description();
  d.name = "again";
  EXPECT_EQ(a->Open(&d, DPOPEN_CREATE), DP_OK);
}

// --- the unguaranteed service -----------------------------------------------------------------

TEST_F(NetSocket, IpxDatagramsAreLostAndDuplicatedByTheFaultsButNeverReordered) {
  // The fixed seed belongs to the fault settings. With a loss rate of 0.2, about 100 of the 500
  // datagrams should go missing; the bounds at the end, 50 and 10, leave wide room for chance.
  ASSERT_TRUE(ParseFaults("loss=0.2,dup=0.1,seed=7", &settings_.faults));
  UseSettings();
  DirectPlay* host = NewMachine(DPSPGUID_IPX);
  const DPID h = Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine(DPSPGUID_IPX);
  const DPID pa = Join(a, "A");
  ASSERT_TRUE(WaitForPlayers(host, 2));
  // The counters cover the whole process, so other tests may have raised them already; only
  // differences from this point count.
  const sock::FaultCounts before = sock::ProcessFaultCounts();
  constexpr uint32_t kCount = 500;
  for (uint32_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(a->Send(pa, h, 0, Numbered(i, 94).data(), 94), DP_OK);
  }
  // Guaranteed sends still arrive, over the connection.
  ASSERT_EQ(a->Send(pa, h, DPSEND_GUARANTEED, Numbered(kCount, 8).data(), 8), DP_OK);
  uint32_t received = 0;
  uint32_t repeats = 0;
  // Signed and wider than the counter, so that -1 lies below the first number, 0, and that number
  // is not taken for a repeat.
  int64_t last = -1;
  Received r;
  bool guaranteed = false;
  while (Next(host, r, 500, DPRECEIVE_FROMPLAYER, pa)) {
    if (r.bytes.size() == 8) {
      guaranteed = true;
      continue;
    }
    // An equal number is a duplicate and a larger one may skip what was lost; a smaller one would
    // mean the order was broken.
    ASSERT_GE(static_cast<int64_t>(r.Number()), last);
    repeats += static_cast<int64_t>(r.Number()) == last ? 1 : 0;
    last = r.Number();
    ++received;
  }
  EXPECT_TRUE(guaranteed);
  const sock::FaultCounts after = sock::ProcessFaultCounts();
  const uint64_t lost = after.lost - before.lost;
  const uint64_t duplicated = after.duplicated - before.duplicated;
  // The guaranteed message must not appear in this count, since it did not travel as a datagram.
  EXPECT_EQ(after.datagrams - before.datagrams, kCount);
  EXPECT_GT(lost, 50u);
  EXPECT_GT(duplicated, 10u);
  // The faults must account for every difference. With 100 lost and 45 duplicated, for example,
  // 500 - 100 + 45 = 445 must have arrived.
  EXPECT_EQ(received, kCount - lost + duplicated);
  EXPECT_EQ(repeats, duplicated);
}

// --- the wire -----------------------------------------------------------------------------------

// Reads a frame's body as a Message and writes it again into out; false when it does not read.
template <typename Message, bool (*Get)(std::span<const uint8_t>, Message&),
          void (*Put)(std::vector<uint8_t>&, const Message&)>
bool Reencode(std::span<const uint8_t> body, std::vector<uint8_t>& out) {
  Message m;
  // A refused body leaves out untouched, so the caller sees either a complete copy or none.
  if (!Get(body, m)) return false;
  Put(out, m);
  return true;
}

// Each frame with every field in use: it must read back the same, and with any byte missing or
// one too many its reader must refuse it.
TEST(NetSocketWire, EveryFrameReadsBackAndEveryShortenedOrLengthenedOneIsRefused) {
  wire::Guid g1, g2;
  // The two identifiers share no byte value, 1 to 16 against 200 down to 185, so a reader that
  // swapped them or shifted a field would not give back the same bytes.
  for (int i = 0; i < 16; ++i) {
    g1[i] = static_cast<uint8_t>(i + 1);
    g2[i] = static_cast<uint8_t>(200 - i);
  }
  wire::Welcome welcome{7, 1, 8, 0x44, 12, "session", {}};
  for (uint32_t m = 2; m < 5; ++m) {
    // Address and ports differ from entry to entry, so entries that were mixed up or read twice
    // would show in the comparison.
    wire::MachineEntry e;
    e.machine = m;
    e.address.family = 4;
    e.address.bytes[0] = 127;
    e.address.bytes[3] = static_cast<uint8_t>(m);
    e.address.tcpPort = static_cast<uint16_t>(1000 + m);
    e.address.udpPort = static_cast<uint16_t>(2000 + m);
    welcome.machines.push_back(e);
  }
  // One entry has a name and data, the other neither, so the empty forms of both variable parts
  // are covered too.
  const wire::Roster roster{true, {{3, "Kestrane 2 Player", {1, 2, 3}}, {9, "", {}}}};
  const std::vector<uint8_t> payload = {9, 8, 7, 6, 5};
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
    // A plain function pointer lets frames of different types share one table; each entry is a
    // Reencode made for its own message type, reader and writer.
    bool (*read)(std::span<const uint8_t>, std::vector<uint8_t>&);  // re-encodes what it read
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto put, auto read) {
    Case c{what, {}, read};
    put(c.frame);
    cases.push_back(std::move(c));
  };
  add("hello", [&](auto& o) { wire::PutHello(o, wire::Hello{g1, g2, 5, 1234, 5678}); },
      Reencode<wire::Hello, wire::GetHello, wire::PutHello>);
  add("welcome", [&](auto& o) { wire::PutWelcome(o, welcome); },
      Reencode<wire::Welcome, wire::GetWelcome, wire::PutWelcome>);
  add("roster", [&](auto& o) { wire::PutRoster(o, roster); }, Reencode<wire::Roster, wire::GetRoster, wire::PutRoster>);
  add("player request", [&](auto& o) { wire::PutPlayerRequest(o, {4, "Kestrane 2 Player"}); },
      Reencode<wire::PlayerRequest, wire::GetPlayerRequest, wire::PutPlayerRequest>);
  add("player assign", [&](auto& o) { wire::PutPlayerAssign(o, {4, 17}); },
      Reencode<wire::PlayerAssign, wire::GetPlayerAssign, wire::PutPlayerAssign>);
  add("player name", [&](auto& o) { wire::PutPlayerName(o, {17, "Former Host"}); },
      Reencode<wire::PlayerName, wire::GetPlayerName, wire::PutPlayerName>);
  add("player data", [&](auto& o) { wire::PutPlayerData(o, {17, {4, 5, 6, 7}}); },
      Reencode<wire::PlayerData, wire::GetPlayerData, wire::PutPlayerData>);
  add("host", [&](auto& o) { wire::PutHostClaim(o, {40}); },
      Reencode<wire::HostClaim, wire::GetHostClaim, wire::PutHostClaim>);
  for (const Case& c : cases) {
    wire::FrameView f;
    ASSERT_EQ(wire::SplitFrame(c.frame, f), wire::Split::Whole) << c.what;
    EXPECT_EQ(f.size, c.frame.size()) << c.what;
    std::vector<uint8_t> again;
    ASSERT_TRUE(c.read(f.body, again)) << c.what;
    // Comparing bytes instead of fields needs no equality operator for the messages, and also
    // catches a value that is read correctly but written back differently.
    EXPECT_EQ(again, c.frame) << c.what;
    for (size_t cut = 0; cut < f.body.size(); ++cut) {
      std::vector<uint8_t> sink;
      EXPECT_FALSE(c.read(f.body.first(cut), sink)) << c.what << " cut to " << cut;
      // The prefix holds the length, the type byte and cut bytes of the body, so the longest is
      // one byte short. f is used again here while the loop still reads f.body, so the loop relies
      // on SplitFrame leaving f alone when it answers NeedMore.
      EXPECT_EQ(wire::SplitFrame(std::span(c.frame).first(wire::kFrameHeader + 1 + cut), f),
                wire::Split::NeedMore);
    }
    // f.body is only a view into the frame, so the extra byte is added to a copy.
    std::vector<uint8_t> longer(f.body.begin(), f.body.end());
    longer.push_back(0);
    std::vector<uint8_t> sink;
    EXPECT_FALSE(c.read(longer, sink)) << c.what << " with a byte too many";
  }
  // Data carries whatever follows its two players; a keep-alive nothing at all.
  std::vector<uint8_t> data;
  wire::PutData(data, 3, 0, payload);
  wire::FrameView f;
  ASSERT_EQ(wire::SplitFrame(data, f), wire::Split::Whole);
  wire::Data d;
  ASSERT_TRUE(wire::GetData(f.body, d));
  EXPECT_EQ(std::vector<uint8_t>(d.payload.begin(), d.payload.end()), payload);
  // The two players take four bytes each, so 7 bytes are one too few. A cut after the eighth would
  // merely give a shorter payload, which is valid.
  EXPECT_FALSE(wire::GetData(f.body.first(7), d));
  // The body used here is the data frame's, which is not empty, and that alone must make it fail.
  EXPECT_FALSE(wire::GetKeepAlive(f.body));

  // Lengths: what a frame may claim is bounded before anything waits for it.
  const struct {
    uint32_t length;
    wire::Split split;
  } lengths[] = {{0, wire::Split::Bad},
                 {1, wire::Split::Whole},
                 {wire::kMaxFrame, wire::Split::NeedMore},
                 {wire::kMaxFrame + 1, wire::Split::Bad},
                 {0x80000000u, wire::Split::Bad},
                 {0xFFFFFFFFu, wire::Split::Bad}};
  for (const auto& l : lengths) {
    // The length counts the type byte but not itself. These five bytes are therefore a whole frame
    // for length 1 and an incomplete one for the maximum. 0xFFFFFFFF matters because adding the
    // four length bytes in 32 bits would wrap to 3 and look short.
    std::vector<uint8_t> head = Bytes({l.length});
    head.push_back(static_cast<uint8_t>(wire::Frame::KeepAlive));
    EXPECT_EQ(wire::SplitFrame(head, f), l.split) << l.length;
  }
}

TEST(NetSocketWire, DatagramsReadBackAndShortOnesAreRefused) {
  wire::Answer answer;
  answer.nonce = 99;
  answer.name = "Kestrane session";
  answer.maxPlayers = 7;
  answer.currentPlayers = 2;
  answer.tcpPort = 28150;
  answer.players = {{1, "Kestrane 2 Host"}, {2, "Kestrane 2 Player"}};
  const std::vector<uint8_t> a = wire::MakeAnswer(answer);
  wire::Answer back;
  ASSERT_TRUE(wire::GetAnswer(a, back));
  EXPECT_EQ(back.players.size(), 2u);
  EXPECT_EQ(back.players[1].name, "Kestrane 2 Player");
  // Writing what was read must give the same bytes, which also checks the fields not compared one
  // by one.
  EXPECT_EQ(wire::MakeAnswer(back), a);
  for (size_t cut = 0; cut < a.size(); ++cut) {
    EXPECT_FALSE(wire::GetAnswer(std::span(a).first(cut), back)) << cut;
  }
  // A host with more players than a datagram holds answers with those that fit.
  wire::Answer crowded = answer;
  // Each entry needs 4 + 2 + 255 = 261 bytes, so 400 of them make 104400, more than a UDP datagram
  // can hold.
  crowded.players.assign(400, wire::AnswerPlayer{5, std::string(255, 'p')});
  const std::vector<uint8_t> cut = wire::MakeAnswer(crowded);
  EXPECT_LE(cut.size(), wire::kMaxDatagram);
  ASSERT_TRUE(wire::GetAnswer(cut, back));
  EXPECT_LT(back.players.size(), 400u);
  // Adds one more entry of the same 261 bytes to the result: it must not fit, or the writer
  // stopped too early.
  EXPECT_GT(cut.size() + 4 + 2 + 255, wire::kMaxDatagram) << "room was left for another";

  std::vector<uint8_t> d;
  wire::PutDataDatagram(d, 3, 4, 0xFFFFFFFFu, std::vector<uint8_t>{1, 2});
  wire::DataDatagram m;
  ASSERT_TRUE(wire::GetDataDatagram(d, m));
  EXPECT_EQ(m.sequence, 0xFFFFFFFFu);
  EXPECT_EQ(m.payload.size(), 2u);
  wire::Datagram kind;
  for (size_t n : {0, 3, 4}) EXPECT_FALSE(wire::DatagramKind(std::span(d).first(n), kind)) << n;
  // The payload may have any length, so a cut is noticed only when it falls in the fields before
  // it, as 16 bytes does.
  EXPECT_FALSE(wire::GetDataDatagram(std::span(d).first(16), m));
  // The sequence wraps: 0 is newer than 0xFFFFFFFF, and a number is not older than itself.
  EXPECT_TRUE(wire::SequenceOlder(0xFFFFFFFFu, 0));
  EXPECT_FALSE(wire::SequenceOlder(0, 0xFFFFFFFFu));
  EXPECT_FALSE(wire::SequenceOlder(5, 5));
}

// --- a peer that breaks the rules ---------------------------------------------------------------

// A machine written by hand: joins through the host's port and then sends what it is told to.
class RawPeer {
 public:
  // Plays the joining side by hand: connect, send a hello, wait for the host's hello and then its
  // welcome, and keep the machine number from the welcome. Any step that fails ends it with false.
  // udpPort is where this peer's datagrams will come from, so tests pass the port of a real
  // socket.
  bool Join(uint16_t port, const GUID& app, const GUID& instance, uint16_t udpPort,
            uint16_t tcpPort = 1) {
    if (!conn_.Connect(port, 2000)) return false;
    std::vector<uint8_t> hello;
    wire::Hello h;
    std::memcpy(h.application.data(), app.bytes, 16);
    std::memcpy(h.instance.data(), instance.bytes, 16);
    h.udpPort = udpPort;
    h.tcpPort = tcpPort;  // where later machines will connect to it
    wire::PutHello(hello, h);
    if (!conn_.Send(hello)) return false;
    std::vector<uint8_t> body;
    if (!Frame(wire::Frame::Hello, body)) return false;
    if (!Frame(wire::Frame::Welcome, body)) return false;
    wire::Welcome w;
    if (!wire::GetWelcome(body, w)) return false;
    machine_ = w.machine;
    return true;
  }
  // Joins a machine of the session, as a machine that the host welcomed does.
  bool MeshTo(uint16_t port, const GUID& app, const GUID& instance, uint32_t machine) {
    // Differs from Join in two ways: the hello carries the number the host has already given, and
    // no welcome is awaited, because only the host sends one.
    if (!conn_.Connect(port, 2000)) return false;
    wire::Hello h;
    std::memcpy(h.application.data(), app.bytes, 16);
    std::memcpy(h.instance.data(), instance.bytes, 16);
    h.machine = machine;
    h.tcpPort = 1;
    std::vector<uint8_t> hello;
    wire::PutHello(hello, h);
    std::vector<uint8_t> body;
    return conn_.Send(hello) && Frame(wire::Frame::Hello, body);
  }
  // Sends the request without waiting, so that a test can look for the answer separately, or check
  // that none comes, with Assignment.
  bool SendPlayerRequest(uint32_t request, const char* name) {
    std::vector<uint8_t> out;
    wire::PutPlayerRequest(out, wire::PlayerRequest{request, name});
    return conn_.Send(out);
  }
  // The next assignment within ms; false when none came.
  bool Assignment(wire::PlayerAssign& a, uint32_t ms) {
    std::vector<uint8_t> body;
    return Frame(wire::Frame::PlayerAssign, body, ms) && wire::GetPlayerAssign(body, a);
  }
  // Asks the host for a player and announces it, as a machine does.
  uint32_t NewPlayer(const char* name) {
    // Returns 0 as soon as a step fails. The request number is always 1, which is enough because
    // the answer is awaited before anything else is asked. The roster at the end tells the host
    // that the player now exists, as a real machine would.
    std::vector<uint8_t> out;
    wire::PutPlayerRequest(out, wire::PlayerRequest{1, name});
    if (!conn_.Send(out)) return 0;
    std::vector<uint8_t> body;
    wire::PlayerAssign a;
    if (!Frame(wire::Frame::PlayerAssign, body) || !wire::GetPlayerAssign(body, a)) return 0;
    out.clear();
    wire::PutRoster(out, wire::Roster{true, {wire::RosterEntry{a.player, name, {}}}});
    return conn_.Send(out) ? a.player : 0;
  }
  bool Send(const std::vector<uint8_t>& bytes) { return conn_.Send(bytes); }
  bool ClosedWithin(uint32_t ms) { return conn_.ClosedWithin(ms); }
  uint32_t machine() const { return machine_; }

 private:
  bool Frame(wire::Frame type, std::vector<uint8_t>& body, uint32_t ms = 2000) {
    // Looks for a whole frame in the bytes already there before reading more, since one read may
    // bring several. Frames of other types are thrown away, so callers must wait for types in the
    // order they arrive.
    const auto start = Clock::now();
    while (ElapsedMs(start) < ms) {
      wire::FrameView f;
      if (wire::SplitFrame(in_, f) == wire::Split::Whole) {
        const bool match = f.type == type;
        // The view points into in_, so the body is copied out before the erase moves the remaining
        // bytes.
        body.assign(f.body.begin(), f.body.end());
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(f.size));
        if (match) return true;
        continue;
      }
      if (!conn_.Receive(in_, 50)) return false;
    }
    return false;
  }
  sock::RawConnection conn_;
  // Bytes received but not yet used. They stay from one call to the next, so a frame that came
  // together with an earlier one is not lost.
  std::vector<uint8_t> in_;
  uint32_t machine_ = 0;
};

// A frame with a hand-made body: u32 length, type, body.
std::vector<uint8_t> HandFrame(wire::Frame type, const std::vector<uint8_t>& body) {
  // The length includes the type byte, so an empty body gives length 1 and five bytes in all. The
  // body goes in unchecked, which lets the tests build frames the normal writers would not.
  std::vector<uint8_t> out = Bytes({static_cast<uint32_t>(body.size() + 1)});
  out.push_back(static_cast<uint8_t>(type));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST_F(NetSocket, APeerBreakingTheProtocolIsDroppedAndTheSessionGoesOn) {
  DirectPlay* host = NewMachine(DPSPGUID_IPX);
  const DPID h = Host(host, "Kestrane 2 Host");
  const sock::Node* node = SocketNodeOf(host);
  ASSERT_NE(node, nullptr);
  const uint16_t tcp = node->tcpPort();

  std::vector<uint8_t> rosterHead = {1};  // announced players
  // Joins a roster's flag, its count and the entry bytes without comparing them, so the count can
  // claim far more entries than follow.
  auto withCount = [](uint8_t created, uint32_t count, std::vector<uint8_t> rest) {
    std::vector<uint8_t> b = {created};
    std::vector<uint8_t> n = Bytes({count});
    b.insert(b.end(), n.begin(), n.end());
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
  };
  // A well-formed entry of 13 bytes: player 900, a name length of 3 in two bytes, the name, and a
  // data length of 0 in four.
  std::vector<uint8_t> oneEntry = Bytes({900});
  oneEntry.push_back(3);
  oneEntry.push_back(0);
  oneEntry.insert(oneEntry.end(), {'a', 'b', 'c'});
  const std::vector<uint8_t> noData = Bytes({0});
  oneEntry.insert(oneEntry.end(), noData.begin(), noData.end());
  std::vector<uint8_t> longName = Bytes({901});
  longName.push_back(200);  // a name of 200 bytes, of which 10 are there
  longName.push_back(0);
  longName.resize(longName.size() + 10, 'x');

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a million-player roster", HandFrame(wire::Frame::Roster, withCount(1, 1000000, oneEntry))},
      {"a name past its frame", HandFrame(wire::Frame::Roster, withCount(1, 1, longName))},
      {"a frame claiming 2 GiB", Bytes({0x80000000u}, 1)},
      {"a frame of no length", Bytes({0})},
      {"data claiming another machine's player",
       HandFrame(wire::Frame::Data, Bytes({h, h}, 4))},
      {"data from a player nobody made", HandFrame(wire::Frame::Data, Bytes({777, h}, 4))},
      {"an unknown frame type", HandFrame(static_cast<wire::Frame>(99), {})},
      {"a second hello", HandFrame(wire::Frame::Hello, std::vector<uint8_t>(40))},
  };
  // The expected total, raised by one for each case, so a peer that was dropped twice or not at
  // all fails at its own case.
  uint64_t dropped = node->counts().peersDropped;
  for (const auto& c : cases) {
    sock::RawDatagramSocket udp;
    RawPeer peer;
    ASSERT_TRUE(peer.Join(tcp, app_, instance_, udp.port())) << c.what;
    // The peer first becomes an ordinary member with a player, so the drop has to clean up a real
    // machine and not just an unfinished connection.
    ASSERT_NE(peer.NewPlayer("raw"), 0u) << c.what;
    ASSERT_TRUE(peer.Send(c.bytes)) << c.what;
    EXPECT_TRUE(peer.ClosedWithin(1000)) << c.what;
    EXPECT_EQ(node->counts().peersDropped, ++dropped) << c.what;
  }
  // Nothing of theirs stayed: the host lists itself and the raw players it has not yet been
  // told are destroyed.
  const std::map<DPID, std::string> players = Players(host);
  // Player 900 came as a complete entry under a false count, so its absence shows that nothing of
  // a bad roster is kept, not even the part that reads well.
  EXPECT_EQ(players.count(900), 0u);
  EXPECT_EQ(players.count(901), 0u);
  EXPECT_EQ(players.at(h), "Kestrane 2 Host");

  // A foreign application identifier, or a session that is not this one, is refused at hello.
  for (const GUID& wrongApp : {RandomGuid(), app_}) {
    // The first round pairs a wrong application with the right session, the second the right
    // application with a wrong session, so each check is tested alone.
    const GUID wrongInstance = wrongApp == app_ ? RandomGuid() : instance_;
    sock::RawConnection conn;
    ASSERT_TRUE(conn.Connect(tcp, 2000));
    wire::Hello hello;
    std::memcpy(hello.application.data(), wrongApp.bytes, 16);
    std::memcpy(hello.instance.data(), wrongInstance.bytes, 16);
    std::vector<uint8_t> out;
    wire::PutHello(out, hello);
    ASSERT_TRUE(conn.Send(out));
    EXPECT_TRUE(conn.ClosedWithin(1000));
  }
  // Probes: a foreign application gets no answer, this one does.
  sock::RawDatagramSocket prober;
  wire::Probe probe;
  std::memcpy(probe.application.data(), RandomGuid().bytes, 16);
  ASSERT_TRUE(prober.SendTo(node->udpPort(), wire::MakeProbe(probe)));
  std::vector<uint8_t> answer;
  // Silence is the expected result, so this wait runs its full 300 ms when the test passes.
  EXPECT_FALSE(prober.Receive(answer, 300));
  std::memcpy(probe.application.data(), app_.bytes, 16);
  ASSERT_TRUE(prober.SendTo(node->udpPort(), wire::MakeProbe(probe)));
  ASSERT_TRUE(prober.Receive(answer, 1000));
  wire::Answer a;
  ASSERT_TRUE(wire::GetAnswer(answer, a));
  EXPECT_EQ(a.name, "Kestrane session");

  // Once their destroy messages are taken, the host still works: a real machine joins and
  // talks.
  Received r;
  // Dropped players stay listed until their destroy messages are taken, so without this loop the
  // count of two below would never be reached.
  while (Next(host, r, 100)) {
  }
  DirectPlay* j = NewMachine(DPSPGUID_IPX);
  const DPID pj = Join(j, "J");
  ASSERT_TRUE(WaitForPlayers(host, 2)) << "only the host and J";
  ASSERT_EQ(j->Send(pj, h, DPSEND_GUARANTEED, "ok", 2), DP_OK);
  EXPECT_TRUE(Next(host, r, 2000, DPRECEIVE_FROMPLAYER, pj));
}

TEST_F(NetSocket, DatagramsAreCheckedAgainstTheirSendersAddressAndSequence) {
  DirectPlay* host = NewMachine(DPSPGUID_IPX);
  const DPID h = Host(host, "Kestrane 2 Host");
  const sock::Node* node = SocketNodeOf(host);
  const uint16_t hostUdp = node->udpPort();

  sock::RawDatagramSocket udp;
  RawPeer peer;
  ASSERT_TRUE(peer.Join(node->tcpPort(), app_, instance_, udp.port()));
  const uint32_t raw = peer.NewPlayer("raw");
  ASSERT_NE(raw, 0u);
  ASSERT_TRUE(WaitForPlayers(host, 2));

  // Sequence numbers 5, 3, 5, 6: the 3 is older than the newest taken and is dropped; the
  // repeated 5 is a duplicate, which the unguaranteed service passes on.
  for (uint32_t seq : {5u, 3u, 5u, 6u}) {
    std::vector<uint8_t> d;
    const std::vector<uint8_t> payload = Bytes({seq});
    // The payload repeats the sequence number, so the received numbers show exactly which
    // datagrams got through.
    wire::PutDataDatagram(d, raw, h, seq, payload);
    ASSERT_TRUE(udp.SendTo(hostUdp, d));
  }
  std::vector<uint32_t> got;
  Received r;
  while (Next(host, r, 300, DPRECEIVE_FROMPLAYER, raw)) got.push_back(r.Number());
  EXPECT_EQ(got, (std::vector<uint32_t>{5, 5, 6}));
  // Only the 3 counts as stale. The second 5 is equal to the newest and not older, so it is
  // delivered and not counted.
  EXPECT_EQ(node->counts().staleDatagrams, 1u);

  // Datagrams of 0 and 3 bytes, and data from an address no machine registered, are ignored.
  sock::RawDatagramSocket stranger;
  const uint64_t stray = node->counts().strayDatagrams;
  ASSERT_TRUE(stranger.SendTo(hostUdp, {}));
  ASSERT_TRUE(stranger.SendTo(hostUdp, std::vector<uint8_t>{1, 2, 3}));
  std::vector<uint8_t> d;
  // Names a real player and the next sequence number, so only the sender's address speaks against
  // it.
  wire::PutDataDatagram(d, raw, h, 7, Bytes({7}));
  ASSERT_TRUE(stranger.SendTo(hostUdp, d));
  const auto start = Clock::now();
  // The host's I/O thread raises the counter some time after the sends, so the test polls instead
  // of reading it once.
  while (node->counts().strayDatagrams < stray + 3 && ElapsedMs(start) < 1000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(node->counts().strayDatagrams, stray + 3);
  EXPECT_FALSE(Next(host, r, 100, DPRECEIVE_FROMPLAYER, raw));
  // The stranger used the raw peer's player number, and the peer must not be dropped for what came
  // from another address.
  EXPECT_EQ(node->counts().peersDropped, 0u);

  // From the peer's own address, a 3-byte datagram breaks the protocol: the peer is dropped and
  // its player destroyed.
  ASSERT_TRUE(udp.SendTo(hostUdp, std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(peer.ClosedWithin(1000));
  EXPECT_EQ(node->counts().peersDropped, 1u);
  ASSERT_TRUE(NextSystem(host, DPSYS_DESTROYPLAYERORGROUP, r));
  EXPECT_EQ(r.SystemPlayer(), raw);
}

TEST_F(NetSocket, ADatagramClaimingAnotherMachinesPlayerDropsItsSender) {
  DirectPlay* host = NewMachine(DPSPGUID_IPX);
  const DPID h = Host(host, "Kestrane 2 Host");
  const sock::Node* node = SocketNodeOf(host);
  DirectPlay* a = NewMachine(DPSPGUID_IPX);
  const DPID pa = Join(a, "A");
  sock::RawDatagramSocket udp;
  RawPeer peer;
  ASSERT_TRUE(peer.Join(node->tcpPort(), app_, instance_, udp.port()));
  ASSERT_NE(peer.NewPlayer("raw"), 0u);
  ASSERT_TRUE(WaitForPlayers(host, 3));
  std::vector<uint8_t> d;
  // The frame is sound and comes from a registered address; its one flaw is that pa belongs to
  // machine A and not to the sender.
  wire::PutDataDatagram(d, pa, h, 1, Bytes({1}));
  ASSERT_TRUE(udp.SendTo(node->udpPort(), d));
  EXPECT_TRUE(peer.ClosedWithin(1000));
  Received r;
  EXPECT_FALSE(Next(host, r, 100, DPRECEIVE_FROMPLAYER, pa));
  // A, whose player was named, is still there.
  ASSERT_EQ(a->Send(pa, h, 0, Numbered(9, 4).data(), 4), DP_OK);
  ASSERT_TRUE(Next(host, r, 1000, DPRECEIVE_FROMPLAYER, pa));
  EXPECT_EQ(r.Number(), 9u);
}

TEST_F(NetSocket, AJoinRequestThatReachesTheNextHostEarlyIsAnsweredWhenItTakesOver) {
  // The hand-written peers send no keep-alives, so the fixture's 600 ms could drop them before the
  // host is released.
  settings_.lostAfterMs = 5000;
  UseSettings();
  DirectPlay* host = NewMachine();
  const DPID h = Host(host, "Kestrane 2 Host");
  DirectPlay* a = NewMachine();
  const DPID pa = Join(a, "A");
  // A machine that already counts A as host asks A for a player while A still has the host.
  sock::RawDatagramSocket udp;
  RawPeer toHost;
  ASSERT_TRUE(toHost.Join(SocketNodeOf(host)->tcpPort(), app_, instance_, udp.port()));
  RawPeer toA;
  // Uses the machine number the host gave to toHost, so A sees both connections as belonging to
  // one machine of the session.
  ASSERT_TRUE(toA.MeshTo(SocketNodeOf(a)->tcpPort(), app_, instance_, toHost.machine()));
  ASSERT_TRUE(toA.SendPlayerRequest(5, "early"));
  wire::PlayerAssign assign;
  EXPECT_FALSE(toA.Assignment(assign, 200)) << "A answered for a host it is not";
  Release(host);
  // The request is not sent again, so this answer can come only from A having kept it until it
  // became host.
  ASSERT_TRUE(toA.Assignment(assign, 2000));
  EXPECT_EQ(assign.request, 5u);
  // A has never been host before, yet the new identifier must lie above both those the old host
  // gave out.
  EXPECT_GT(assign.player, std::max(h, pa));
}

TEST_F(NetSocket, AJoinThatAMachineNeverAnswersFailsWithinFiveSeconds) {
  settings_.lostAfterMs = 20000;  // the silent machine stays in the session throughout
  UseSettings();
  DirectPlay* host = NewMachine();
  Host(host, "Kestrane 2 Host");
  sock::RawSilentListener silent;
  ASSERT_NE(silent.port(), 0);
  sock::RawDatagramSocket udp;
  RawPeer mute;
  // The last argument is the port where later machines are told to connect to this peer, so the
  // joiner will try to reach the silent listener.
  ASSERT_TRUE(mute.Join(SocketNodeOf(host)->tcpPort(), app_, instance_, udp.port(), silent.port()));

  DirectPlay* j = NewMachine();
  GUID instance;
  ASSERT_TRUE(Find(j, instance));
  DPSESSIONDESC2 d = Description();
  d.instance = instance;
  const auto start = Clock::now();
  const HRESULT hr = j->Open(&d, DPOPEN_JOIN | DPOPEN_RETURNSTATUS);
  EXPECT_TRUE(hr == DPERR_TIMEOUT || hr == DPERR_NOCONNECTION) << hr;
  EXPECT_LE(ElapsedMs(start), 5000u);
  // The lower bound shows that the join really waited for the missing answer and did not fail
  // early for some other reason.
  EXPECT_GE(ElapsedMs(start), 4000u);
  // The mute peer made no player and the failed join must leave none behind, so only the host's
  // own is listed.
  EXPECT_EQ(Players(host).size(), 1u);
}

TEST_F(NetSocket, ASilentPeerIsLostAfterLostAfterMs) {
  DirectPlay* host = NewMachine();
  Host(host, "Kestrane 2 Host");
  const sock::Node* node = SocketNodeOf(host);
  sock::RawDatagramSocket udp;
  RawPeer peer;
  ASSERT_TRUE(peer.Join(node->tcpPort(), app_, instance_, udp.port()));
  const uint32_t raw = peer.NewPlayer("quiet");
  ASSERT_NE(raw, 0u);
  const auto start = Clock::now();  // the peer says nothing from now on
  Received r;
  // The loss is due after the fixture's 600 ms, and the extra second allows for a slow machine.
  ASSERT_TRUE(NextSystem(host, DPSYS_DESTROYPLAYERORGROUP, r, settings_.lostAfterMs + 1000));
  EXPECT_EQ(r.SystemPlayer(), raw);
  // The peer's last bytes went out inside NewPlayer, a little before start was taken, so the loss
  // may be measured slightly early; the 50 ms cover that gap.
  EXPECT_GE(ElapsedMs(start) + 50, settings_.lostAfterMs);
  EXPECT_TRUE(peer.ClosedWithin(500));
}

}  // namespace net_socket_test
