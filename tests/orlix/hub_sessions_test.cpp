// The library over the in-process hub: several machines in one process on a virtual clock.
// Services and their types, what a search, creation, join and binding ask of the transport at
// each interface level, sessions coming and going, and players and messages between machines:
// every system record's kind and player, data from a player not enumerated yet, and guaranteed
// broadcasts that meet a lost receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "orlix/objects.h"
#include "orlix/orlix.h"
#include "platform/net/hub.h"

namespace hub_sessions_test {

namespace dp = plat::dp;

const uint8_t kApp[16] = {0x4B, 0x45, 0x53, 0x54, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const dp::GUID kUnknownProvider = {{0x77, 0x66, 0x55}};

// One machine: a root on its hub root, its services, and what it hosts or joined.
struct Machine {
  int hubRoot = 0;
  OrlixHandle root = 0;
  const OrlixHandle* services = nullptr;
  int32_t serviceCount = 0;
  OrlixHandle service = 0;
  OrlixHandle session = 0;
  OrlixHandle player = 0;
};

class HubTest : public ::testing::Test {
 protected:
  explicit HubTest(std::vector<dp::HubProvider> providers = dp::Hub::DefaultProviders())
      : hub_(std::move(providers)) {
    hub_.Install();
  }
  ~HubTest() override {
    for (Machine& m : machines_) Orlix_Cleanup(m.root);
  }

  // A new machine with its services found; service `index` is the one it works with.
  Machine& AddMachine(int index, const char* address = nullptr) {
    machines_.emplace_back();
    Machine& m = machines_.back();
    m.hubRoot = hub_.AddRoot(address);
    hub_.SetCurrentRoot(m.hubRoot);
    EXPECT_EQ(Orlix_Initialize(&m.root, kApp), 0);
    m.serviceCount = Orlix_FindServices(m.root, &m.services);
    EXPECT_GT(m.serviceCount, index);
    m.service = m.services[index];
    return m;
  }

  void Host(Machine& m, const char* player = "Host", uint32_t maximum = 7) {
    hub_.SetCurrentRoot(m.hubRoot);
    ASSERT_EQ(OrlixService_CreateSession(m.service, &m.session, "Game", maximum), 0);
    ASSERT_EQ(OrlixSession_CreatePlayer(m.session, &m.player, player), 0);
    const OrlixHandle* players = nullptr;
    ASSERT_EQ(OrlixSession_FindPlayers(m.session, &players), 1);
  }

  // Searches until `count` sessions are listed (the background search needs time to hear the
  // hosts) and returns them.
  std::vector<OrlixHandle> Search(Machine& m, int32_t count) {
    hub_.SetCurrentRoot(m.hubRoot);
    const OrlixHandle* sessions = nullptr;
    int32_t n = 0;
    for (int round = 0; round < 100; ++round) {
      n = OrlixService_FindSessions(m.service, &sessions);
      if (n == count) break;
      Pause(20);
    }
    EXPECT_EQ(n, count);
    return n > 0 ? std::vector<OrlixHandle>(sessions, sessions + n) : std::vector<OrlixHandle>{};
  }

  void Join(Machine& m, const char* player) {
    const std::vector<OrlixHandle> found = Search(m, 1);
    ASSERT_EQ(found.size(), 1u);
    m.session = found[0];
    ASSERT_EQ(OrlixSession_Join(m.session), 0);
    ASSERT_EQ(OrlixSession_CreatePlayer(m.session, &m.player, player), 0);
  }

  std::vector<OrlixHandle> Players(Machine& m) {
    const OrlixHandle* players = nullptr;
    const int32_t n = OrlixSession_FindPlayers(m.session, &players);
    EXPECT_GE(n, 0);
    return n > 0 ? std::vector<OrlixHandle>(players, players + n) : std::vector<OrlixHandle>{};
  }

  std::vector<std::string> Names(Machine& m) {
    std::vector<std::string> names;
    for (OrlixHandle p : Players(m)) {
      char name[32];
      OrlixPlayer_GetName(p, name, sizeof name);
      names.push_back(name);
    }
    return names;
  }

  // The next message's kind and player (0 when none is named); kind -2 when none came within
  // `ms` of virtual time.
  std::pair<int32_t, OrlixHandle> NextMessage(Machine& m, uint32_t ms = 2000,
                                              std::string* bytes = nullptr) {
    const uint32_t start = hub_.Now();
    for (;;) {
      OrlixHandle message = 0;
      const int32_t r = OrlixPlayer_GetMessage(m.player, &message);
      if (r == 0) {
        OrlixHandle who = 0;
        const int32_t kind = OrlixMessage_GetInfo(message, &who);
        if (bytes != nullptr) {
          const void* data = nullptr;
          const int32_t n = OrlixMessage_GetBuffer(message, &data);
          bytes->assign(static_cast<const char*>(data), n > 0 ? n : 0);
        }
        return {kind, who};
      }
      if (r != -2) return {r, 0};
      if (hub_.Now() - start >= ms) return {-2, 0};
      Pause(5);
    }
  }

  // Lets time pass: inside tasks by waiting (the other tasks run meanwhile), outside them by
  // moving the clock.
  void Pause(uint32_t ms) {
    if (inTasks_) {
      hub_.Wait(ms);
    } else {
      hub_.Advance(ms);
    }
  }
  bool RunTasks(uint32_t limitMs) {
    inTasks_ = true;
    const bool finished = hub_.Run(limitMs);
    inTasks_ = false;
    return finished;
  }

  std::vector<dp::HubCall> CallsNamed(const std::string& name) {
    std::vector<dp::HubCall> out;
    for (const dp::HubCall& c : hub_.Calls()) {
      if (c.call == name) out.push_back(c);
    }
    return out;
  }

  dp::Hub hub_;
  std::deque<Machine> machines_;
  bool inTasks_ = false;
};

// --- services, search, creation, join, binding ---------------------------------------------

class HubWithMoreProviders : public HubTest {
 protected:
  static std::vector<dp::HubProvider> Providers() {
    std::vector<dp::HubProvider> p = dp::Hub::DefaultProviders();
    p.push_back(dp::Hub::ModemProvider());
    dp::HubProvider other;
    other.id = kUnknownProvider;
    other.name = "Carrier pigeon";
    p.push_back(other);
    return p;
  }
  HubWithMoreProviders() : HubTest(Providers()) {}
};

TEST_F(HubWithMoreProviders, TypesNamesAndBindingOfEachService) {
  Machine& m = AddMachine(0);
  ASSERT_EQ(m.serviceCount, 4);
  std::vector<int32_t> types;
  for (int32_t i = 0; i < 4; ++i) types.push_back(OrlixService_GetType(m.services[i]));
  EXPECT_EQ(types, (std::vector<int32_t>{2, 1, 4, 0}));
  char name[64];
  EXPECT_EQ(OrlixService_GetName(m.services[1], name, sizeof name),
            static_cast<int32_t>(std::strlen("IPX LAN Connection (UDP)")));
  EXPECT_STREQ(name, "IPX LAN Connection (UDP)");

  // Binding anything but TCP/IP is refused before a transport object is made.
  for (int32_t i = 1; i < 4; ++i) {
    EXPECT_EQ(OrlixService_ConnectToIPAddress(m.services[i], "root1"), -7) << i;
    EXPECT_FALSE(orlix::Find<orlix::OrlixService>(m.services[i])->directPlay) << i;
  }
  EXPECT_TRUE(CallsNamed("InitializeConnection").empty());
}

TEST_F(HubWithMoreProviders, TheModemSearchesSynchronouslyAtLevelThree) {
  Machine host = AddMachine(2);
  Host(host);
  Machine& m = AddMachine(2);
  hub_.ClearCalls();
  Search(m, 1);
  const auto searches = CallsNamed("EnumSessions");
  ASSERT_FALSE(searches.empty());
  for (const dp::HubCall& c : searches) {
    EXPECT_EQ(c.flags, 0x2u);
    EXPECT_EQ(c.level, 3);
  }
}

TEST_F(HubTest, AtLevelThreeTheSearchRunsInTheBackgroundUntilTheJoin) {
  Machine& host = AddMachine(0);
  Host(host);
  Machine& guest = AddMachine(0);
  hub_.ClearCalls();
  Join(guest, "Guest");
  const auto searches = CallsNamed("EnumSessions");
  ASSERT_GE(searches.size(), 2u);
  for (size_t i = 0; i + 1 < searches.size(); ++i) EXPECT_EQ(searches[i].flags, 0x92u);
  EXPECT_EQ(searches.back().flags, 0x22u);
  const auto opens = CallsNamed("Open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].flags, 0x81u);
  EXPECT_EQ(opens[0].level, 3);
  // In the order this machine met them: its own player first.
  EXPECT_EQ(Names(guest), (std::vector<std::string>{"Guest", "Host"}));
}

TEST_F(HubTest, AtLevelTwoOnlySearchIsSynchronousAndBindingIsUnavailable) {
  hub_.Switches().levelTwoOnly = true;
  Machine& host = AddMachine(0);
  Host(host);
  Machine& guest = AddMachine(0);
  Join(guest, "Guest");
  for (const dp::HubCall& c : hub_.Calls()) EXPECT_EQ(c.level, 2) << c.call;
  for (const dp::HubCall& c : CallsNamed("EnumSessions")) EXPECT_EQ(c.flags, 0x2u);
  std::vector<uint32_t> openFlags;
  for (const dp::HubCall& c : CallsNamed("Open")) openFlags.push_back(c.flags);
  EXPECT_EQ(openFlags, (std::vector<uint32_t>{0x2, 0x1}));
  EXPECT_EQ(Names(host), (std::vector<std::string>{"Host", "Guest"}));
  Machine& third = AddMachine(0);
  EXPECT_EQ(OrlixService_ConnectToIPAddress(third.service, "root0"), -133);
}

TEST_F(HubTest, BindingToAHostSearchesThatHostOnly) {
  Machine& a = AddMachine(0);
  Host(a, "A");
  Machine& b = AddMachine(0, "host-b");
  Host(b, "B");
  Machine& guest = AddMachine(0);
  hub_.SetCurrentRoot(guest.hubRoot);
  ASSERT_EQ(OrlixService_ConnectToIPAddress(guest.service, "host-b"), 0);
  Join(guest, "Guest");
  EXPECT_EQ(Names(guest), (std::vector<std::string>{"Guest", "B"}));
}

TEST_F(HubTest, ASearchThatOnlyTimesOutDeletesEverySession) {
  Machine& host = AddMachine(0);
  Host(host);
  Machine& guest = AddMachine(0);
  const std::vector<OrlixHandle> found = Search(guest, 1);
  ASSERT_EQ(found.size(), 1u);
  hub_.Switches().searchOnlyTimesOut = true;
  const OrlixHandle* sessions = nullptr;
  EXPECT_EQ(OrlixService_FindSessions(guest.service, &sessions), 0);
  EXPECT_NE(sessions, nullptr);
  EXPECT_EQ(OrlixSession_Join(found[0]), -117);
}

TEST_F(HubTest, ASessionOnlyFoundListsItsPlayersAsItsHostReportsThem) {
  Machine& host = AddMachine(0);
  Host(host, "Host");
  Machine& guest = AddMachine(0);
  const std::vector<OrlixHandle> found = Search(guest, 1);
  ASSERT_EQ(found.size(), 1u);
  hub_.ClearCalls();
  const OrlixHandle* players = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(found[0], &players), 1);
  char name[16];
  OrlixPlayer_GetName(players[0], name, sizeof name);
  EXPECT_STREQ(name, "Host");
  const auto enumerations = CallsNamed("EnumPlayers");
  ASSERT_EQ(enumerations.size(), 1u);
  EXPECT_EQ(enumerations[0].flags, 0x80u);
  // Once joined, the session's own players, with flags 0.
  const OrlixHandle hostPlayer = players[0];
  ASSERT_EQ(OrlixSession_Join(found[0]), 0);
  hub_.ClearCalls();
  ASSERT_EQ(OrlixSession_FindPlayers(found[0], &players), 1);
  EXPECT_EQ(players[0], hostPlayer);
  EXPECT_EQ(CallsNamed("EnumPlayers").at(0).flags, 0u);
}

TEST_F(HubTest, ASessionRenamedOnItsHostKeepsItsFirstNameHere) {
  Machine& host = AddMachine(0);
  Host(host);
  Machine& guest = AddMachine(0);
  const std::vector<OrlixHandle> before = Search(guest, 1);
  ASSERT_TRUE(hub_.RenameSession("Game", "Renamed"));
  const std::vector<OrlixHandle> after = Search(guest, 1);
  EXPECT_EQ(after, before);
  char name[16];
  EXPECT_EQ(OrlixSession_GetName(after[0], name, sizeof name), 4);
  EXPECT_STREQ(name, "Game");
  // Another machine meeting it for the first time records the new name.
  Machine& late = AddMachine(0);
  const std::vector<OrlixHandle> seenLate = Search(late, 1);
  EXPECT_EQ(OrlixSession_GetName(seenLate[0], name, sizeof name), 7);
  EXPECT_STREQ(name, "Renamed");
}

TEST_F(HubTest, ACreatedSessionDiesAtTheNextSearchOfItsService) {
  Machine& host = AddMachine(0);
  Host(host);
  const OrlixHandle* sessions = nullptr;
  EXPECT_GE(OrlixService_FindSessions(host.service, &sessions), 0);
  EXPECT_EQ(OrlixSession_GetName(host.session, nullptr, 0), -117);
  EXPECT_EQ(OrlixPlayer_GetName(host.player, nullptr, 0), -117);
}

TEST_F(HubTest, FailuresOfTheTransportComeBackTranslated) {
  Machine& m = AddMachine(0);
  hub_.Switches().hostResult = dp::DPERR_CANTCREATESESSION;
  OrlixHandle session = 0;
  EXPECT_EQ(OrlixService_CreateSession(m.service, &session, "Game", 7), -111);
  EXPECT_EQ(session, 0u);
  hub_.Switches().hostResult = dp::DP_OK;
  Host(m);
  Machine& guest = AddMachine(0);
  const std::vector<OrlixHandle> found = Search(guest, 1);
  ASSERT_EQ(found.size(), 1u);
  hub_.Switches().joinResult = dp::DPERR_CONNECTING;
  EXPECT_EQ(OrlixSession_Join(found[0]), -150);
  EXPECT_FALSE(orlix::Find<orlix::OrlixSession>(found[0])->joined);
  hub_.Switches().joinResult = dp::DP_OK;
  // A full session refuses the player: the session allows 2, host and one guest.
  Machine& h2 = AddMachine(1);
  Host(h2, "Host", 2);
  Machine& g1 = AddMachine(1);
  Join(g1, "One");
  Machine& g2 = AddMachine(1);
  const std::vector<OrlixHandle> full = Search(g2, 1);
  ASSERT_EQ(full.size(), 1u);
  // Joining a full session works; its host refuses the player.
  ASSERT_EQ(OrlixSession_Join(full[0]), 0);
  OrlixHandle p = 0;
  EXPECT_EQ(OrlixSession_CreatePlayer(full[0], &p, "Two"), -107);
  EXPECT_EQ(p, 0u);
}

// --- players and messages ------------------------------------------------------------------

TEST_F(HubTest, EverySystemRecordHasItsKindAndNamesItsPlayer) {
  hub_.SetLostAfterMs(500);
  Machine& host = AddMachine(0);
  Host(host);
  Machine& guest = AddMachine(0);
  Join(guest, "Guest");
  Machine& third = AddMachine(0);
  Join(third, "Third");
  // The host learns of both players by kind 2; a player created since the last enumeration is
  // -5 until the players are enumerated again.
  std::vector<OrlixHandle> players = Players(host);
  ASSERT_EQ(players.size(), 3u);
  EXPECT_EQ(NextMessage(host), std::make_pair(2, players[1]));
  EXPECT_EQ(NextMessage(host), std::make_pair(2, players[2]));
  EXPECT_EQ(NextMessage(host, 50).first, -2);

  // A rename elsewhere is kind 6; the held name stays the first one.
  ASSERT_EQ(OrlixPlayer_SetName(guest.player, "Guest (away)"), 0);
  EXPECT_EQ(NextMessage(host), std::make_pair(6, players[1]));
  EXPECT_EQ(Names(host)[1], "Guest");
  char name[32];
  OrlixPlayer_GetName(guest.player, name, sizeof name);
  EXPECT_STREQ(name, "Guest (away)");

  // The host's machine dies: the guests see kind 3 for it, and the lowest of them becomes host.
  hub_.Crash(host.hubRoot);
  // The guest's list holds its own player first, then the others as it met them.
  std::vector<OrlixHandle> guestView = Players(guest);
  ASSERT_EQ(guestView.size(), 3u);
  std::vector<std::pair<int32_t, OrlixHandle>> seen;
  for (auto next = NextMessage(guest); next.first > 0; next = NextMessage(guest, 200)) {
    seen.push_back(next);
  }
  const auto has = [&](std::pair<int32_t, OrlixHandle> want) {
    return std::find(seen.begin(), seen.end(), want) != seen.end();
  };
  EXPECT_TRUE(has({2, guestView[2]})) << "the third player's creation";
  EXPECT_TRUE(has({3, guestView[1]})) << "the host's destruction";
  EXPECT_TRUE(has({5, 0})) << "this machine became the host";

  // A machine that falls silent loses its session after the keep-alive: kind 4.
  Players(third);
  hub_.Silence(third.hubRoot);
  bool lost = false;
  for (auto next = NextMessage(third, 3000); next.first > 0; next = NextMessage(third, 3000)) {
    if (next.first == 4) {
      EXPECT_EQ(next.second, 0u);
      lost = true;
      break;
    }
  }
  EXPECT_TRUE(lost);
}

TEST_F(HubTest, UnlistedAndShortSystemRecordsAreKindSevenOnBothReceivePaths) {
  struct Case {
    std::vector<uint8_t> record;
    int32_t kind;
  };
  const Case cases[] = {
      {{0x21, 0, 0, 0}, 7},                                    // a type the library does not list
      {{0x03, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, 7},               // creation without its player
      {{0x05, 0, 0}, 7},                                       // not even a whole type
      {{0x03, 0x01, 0, 0, 1, 0, 0, 0}, 7},                     // a rename without its player
      {{0x01, 0x01, 0, 0}, 5},                                 // this machine became the host
  };
  for (int provider : {0, 1}) {  // guaranteed receive, then the library's own
    Machine& host = AddMachine(provider);
    Host(host);
    for (const Case& c : cases) {
      hub_.InjectSystemMessage(host.hubRoot, c.record.data(),
                               static_cast<uint32_t>(c.record.size()));
      OrlixHandle message = 0;
      ASSERT_EQ(OrlixPlayer_GetMessage(host.player, &message), 0) << provider;
      OrlixHandle out = 999;
      EXPECT_EQ(OrlixMessage_GetInfo(message, &out), c.kind) << provider << " " << c.record.size();
      EXPECT_EQ(out, 999u);
      EXPECT_EQ(OrlixMessage_GetBuffer(message, nullptr), static_cast<int32_t>(c.record.size()));
    }
  }
}

TEST_F(HubTest, DataFromAPlayerNotYetEnumeratedIsDelivered) {
  Machine& host = AddMachine(0);  // TCP/IP: guaranteed delivery
  Host(host);
  Machine& guest = AddMachine(0);
  Join(guest, "Guest");
  const OrlixHandle* guestPlayers = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(guest.session, &guestPlayers), 2);
  // The join request goes out at once; the host has not enumerated its players since.
  ASSERT_EQ(guestPlayers[0], guest.player);
  ASSERT_EQ(OrlixPlayer_SendMessageGuaranteed(guest.player, guestPlayers[1], "join", 4), 0);
  std::string bytes;
  std::pair<int32_t, OrlixHandle> next = NextMessage(host, 2000, &bytes);
  if (next.first == -5) next = NextMessage(host, 2000, &bytes);  // the creation record
  ASSERT_EQ(next.first, 1);
  EXPECT_EQ(bytes, "join");
  char name[16];
  OrlixPlayer_GetName(next.second, name, sizeof name);
  EXPECT_STREQ(name, "Guest");
  EXPECT_EQ(Players(host)[1], next.second);
}

TEST_F(HubTest, MessagesBetweenTwoMachinesOnEachProvider) {
  for (int provider : {0, 1}) {
    Machine& host = AddMachine(provider);
    Host(host);
    Machine& guest = AddMachine(provider);
    Join(guest, "Guest");
    const std::vector<OrlixHandle> hostView = Players(host);
    const std::vector<OrlixHandle> guestView = Players(guest);
    ASSERT_EQ(hostView.size(), 2u);
    ASSERT_EQ(guestView.size(), 2u);
    while (NextMessage(host, 50).first > 0) {
    }
    while (NextMessage(guest, 50).first > 0) {
    }
    // Guaranteed: each way, one message, then nothing.
    hub_.Spawn(guest.hubRoot, [&] {
      EXPECT_EQ(OrlixPlayer_SendMessageGuaranteed(guest.player, guestView[1], "to host", 7), 0);
    });
    hub_.Spawn(host.hubRoot, [&] {
      EXPECT_EQ(OrlixPlayer_BroadcastMessageGuaranteed(host.player, "to all", 6), 0);
      std::string bytes;
      const auto got = NextMessage(host, 2000, &bytes);
      EXPECT_EQ(got, std::make_pair(1, hostView[1])) << provider;
      EXPECT_EQ(bytes, "to host");
    });
    ASSERT_TRUE(RunTasks(10000)) << provider;
    std::string bytes;
    EXPECT_EQ(NextMessage(guest, 2000, &bytes), std::make_pair(1, guestView[1])) << provider;
    EXPECT_EQ(bytes, "to all");
    EXPECT_EQ(NextMessage(guest, 300).first, -2) << provider;
    EXPECT_EQ(NextMessage(host, 300).first, -2) << provider;
  }
}

TEST_F(HubTest, SharedDataAndNamesAcrossMachines) {
  Machine& host = AddMachine(0);
  Host(host);
  Machine& guest = AddMachine(0);
  Join(guest, "Guest");
  const std::vector<OrlixHandle> guestView = Players(guest);
  ASSERT_EQ(guestView.size(), 2u);
  const OrlixHandle hostSeenByGuest = guestView[1];

  // Nothing stored yet: size 0 and a readable buffer.
  const void* data = nullptr;
  EXPECT_EQ(OrlixPlayer_GetData(hostSeenByGuest, &data), 0);
  EXPECT_NE(data, nullptr);
  // The host stores 300 bytes; the guest's one-byte block grows to take them.
  std::string stored(300, '\0');
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(OrlixPlayer_SetData(host.player, stored.data(), 300), 0);
  int32_t size = 0;
  for (int round = 0; round < 100 && size != 300; ++round) {
    size = OrlixPlayer_GetData(hostSeenByGuest, &data);
    Pause(5);
  }
  ASSERT_EQ(size, 300);
  EXPECT_EQ(std::string(static_cast<const char*>(data), 300), stored);
  // Shorter data later: the size says how much of the block counts.
  ASSERT_EQ(OrlixPlayer_SetData(host.player, "xy", 2), 0);
  for (int round = 0; round < 100 && size != 2; ++round) {
    size = OrlixPlayer_GetData(hostSeenByGuest, &data);
    Pause(5);
  }
  ASSERT_EQ(size, 2);
  EXPECT_EQ(std::string(static_cast<const char*>(data), 2), "xy");
  EXPECT_EQ(OrlixPlayer_SetData(host.player, nullptr, 4), -118);

  // Renaming another machine's player fails and keeps the name held here.
  EXPECT_EQ(OrlixPlayer_SetName(hostSeenByGuest, "Usurper"), -100);
  char name[16];
  EXPECT_EQ(OrlixPlayer_GetName(hostSeenByGuest, name, sizeof name), 4);
  EXPECT_STREQ(name, "Host");
}

TEST_F(HubTest, AGuaranteedBroadcastByTheOnlyPlayerSendsNothing) {
  Machine& host = AddMachine(1);  // IPX: the library's own protocol
  Host(host);
  const uint64_t sent = hub_.Counters().sent;
  EXPECT_EQ(OrlixPlayer_BroadcastMessageGuaranteed(host.player, "alone", 5), 0);
  EXPECT_EQ(hub_.Counters().sent, sent);
}

TEST_F(HubTest, AGuaranteedBroadcastGoesOnPastALostReceiver) {
  hub_.SetLostAfterMs(500);
  Machine& host = AddMachine(1);  // IPX: one acknowledged send per receiver
  Host(host);
  std::vector<Machine*> guests;
  for (const char* name : {"One", "Two", "Three"}) {
    Machine& g = AddMachine(1);
    Join(g, name);
    guests.push_back(&g);
  }
  const std::vector<OrlixHandle> hostView = Players(host);
  ASSERT_EQ(hostView.size(), 4u);
  for (Machine* g : guests) {
    Players(*g);
    while (NextMessage(*g, 50).first > 0) {
    }
  }
  // The second guest's machine dies after the host enumerated it.
  hub_.Crash(guests[1]->hubRoot);
  int32_t result = 0;
  hub_.Spawn(host.hubRoot, [&] {
    result = OrlixPlayer_BroadcastMessageGuaranteed(host.player, "turn", 4);
  });
  for (Machine* g : {guests[0], guests[2]}) {
    hub_.Spawn(g->hubRoot, [&, g] {
      std::string bytes;
      int32_t kind = 0;
      do {
        kind = NextMessage(*g, 5000, &bytes).first;
      } while (kind > 1);  // the lost player's destruction may come first
      EXPECT_EQ(kind, 1);
      EXPECT_EQ(bytes, "turn");
    });
  }
  ASSERT_TRUE(RunTasks(30000));
  EXPECT_EQ(result, -129);
}

}  // namespace hub_sessions_test
