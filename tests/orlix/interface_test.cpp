// The exported interface over a scripted transport: handles checked at every export, the Find
// calls' reconciliation (same handles for the same children, pruning, arrays that survive a
// failure with their count), names, the version, and what a search, creation, join and binding
// ask of the transport.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "orlix/objects.h"
#include "orlix/orlix.h"
#include "tests/orlix/scripted_transport.h"

namespace interface_test {

using namespace scripted_transport;

const uint8_t kApp[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const dp::GUID kOtherProvider = {{0xEE, 1, 2, 3}};

std::vector<OrlixHandle> Entries(const OrlixHandle* array, int32_t n) {
  return std::vector<OrlixHandle>(array, array + n);
}

// A root over the scripted transport with its services found; TCP/IP is the first service.
struct Fixture {
  Script script;
  ScriptedBackend backend{script};
  OrlixHandle root = 0;
  const OrlixHandle* services = nullptr;
  int32_t serviceCount = 0;

  Fixture() {
    script.providers = {{dp::DPSPGUID_TCPIP, "TCP/IP Internet Connection"},
                        {dp::DPSPGUID_IPX, "IPX LAN Connection (UDP)"},
                        {dp::DPSPGUID_SERIAL, "Serial"},
                        {dp::DPSPGUID_MODEM, "Modem"},
                        {kOtherProvider, "Carrier pigeon"}};
    EXPECT_EQ(Orlix_Initialize(&root, kApp), 0);
    serviceCount = Orlix_FindServices(root, &services);
    EXPECT_EQ(serviceCount, 5);
  }
  ~Fixture() { EXPECT_EQ(Orlix_Cleanup(root), 0); }
  OrlixHandle Tcp() const { return services[0]; }
  // A hosted session on TCP/IP with its players found.
  OrlixHandle Host(const char* name = "Game") {
    OrlixHandle session = 0;
    EXPECT_EQ(OrlixService_CreateSession(Tcp(), &session, name, 7), 0);
    return session;
  }
};

std::string NameOf(int32_t (*get)(OrlixHandle, char*, int32_t), OrlixHandle h) {
  char buffer[64];
  const int32_t n = get(h, buffer, sizeof buffer);
  return n < 0 ? "<" + std::to_string(n) + ">" : std::string(buffer);
}

TEST(OrlixInterface, VersionAndCleanupOfNothing) {
  EXPECT_EQ(Orlix_GetVersion(0), 1);
  EXPECT_EQ(Orlix_GetVersion(0xDEADBEEF), 1);
  EXPECT_EQ(Orlix_Cleanup(0), 0);
  EXPECT_EQ(Orlix_Initialize(nullptr, kApp), -118);
  OrlixHandle root = 77;
  EXPECT_EQ(Orlix_Initialize(&root, nullptr), -118);
  // A root's handle dies with it: a second cleanup is refused, not a double free.
  ASSERT_EQ(Orlix_Initialize(&root, kApp), 0);
  EXPECT_NE(root, 0u);
  EXPECT_EQ(Orlix_Cleanup(root), 0);
  EXPECT_EQ(Orlix_Cleanup(root), -117);
}

TEST(OrlixInterface, ANameBufferGetsWhatFitsAndTheResultIsTheWholeLength) {
  Fixture f;
  const std::string full = "TCP/IP Internet Connection";
  struct Case {
    int32_t size;
    std::string written;  // what the buffer holds after the call ("#" untouched)
  };
  for (const Case& c : {Case{64, full}, Case{4, "TCP"}, Case{1, ""}, Case{0, "#"},
                        Case{-5, "#"}}) {
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    buffer[1] = '\0';
    EXPECT_EQ(OrlixService_GetName(f.Tcp(), buffer, c.size), static_cast<int32_t>(full.size()))
        << c.size;
    EXPECT_EQ(std::string(buffer), c.written) << c.size;
  }
  EXPECT_EQ(OrlixService_GetName(f.Tcp(), nullptr, 0), static_cast<int32_t>(full.size()));
  EXPECT_EQ(OrlixService_GetName(f.Tcp(), nullptr, 8), -118);
}

TEST(OrlixInterface, ServiceTypesFollowTheProvider) {
  Fixture f;
  std::vector<int32_t> types;
  for (int32_t i = 0; i < f.serviceCount; ++i) types.push_back(OrlixService_GetType(f.services[i]));
  EXPECT_EQ(types, (std::vector<int32_t>{2, 1, 3, 4, 0}));
}

// Every export that takes a handle, with the kind of handle it asks for, called with the given
// handle in that place.
struct HandleCall {
  const char* name;
  const char* kind;
  std::function<int32_t(OrlixHandle)> call;
};

std::vector<HandleCall> EveryHandleCall() {
  static char buffer[16];
  static const OrlixHandle* array;
  static OrlixHandle out;
  static const void* data;
  static const uint8_t bytes[4] = {1, 2, 3, 4};
  return {
      {"FindServices", "root", [](OrlixHandle h) { return Orlix_FindServices(h, &array); }},
      {"Service_GetName", "service",
       [](OrlixHandle h) { return OrlixService_GetName(h, buffer, 16); }},
      {"Service_GetType", "service", [](OrlixHandle h) { return OrlixService_GetType(h); }},
      {"ConnectToIPAddress", "service",
       [](OrlixHandle h) { return OrlixService_ConnectToIPAddress(h, "127.0.0.1"); }},
      {"FindSessions", "service",
       [](OrlixHandle h) { return OrlixService_FindSessions(h, &array); }},
      {"CreateSession", "service",
       [](OrlixHandle h) { return OrlixService_CreateSession(h, &out, "x", 2); }},
      {"Session_GetName", "session",
       [](OrlixHandle h) { return OrlixSession_GetName(h, buffer, 16); }},
      {"FindPlayers", "session",
       [](OrlixHandle h) { return OrlixSession_FindPlayers(h, &array); }},
      {"Join", "session", [](OrlixHandle h) { return OrlixSession_Join(h); }},
      {"CreatePlayer", "session",
       [](OrlixHandle h) { return OrlixSession_CreatePlayer(h, &out, "x"); }},
      {"Player_GetName", "player",
       [](OrlixHandle h) { return OrlixPlayer_GetName(h, buffer, 16); }},
      {"SetName", "player", [](OrlixHandle h) { return OrlixPlayer_SetName(h, "x"); }},
      {"BroadcastGuaranteed", "player",
       [](OrlixHandle h) { return OrlixPlayer_BroadcastMessageGuaranteed(h, bytes, 4); }},
      {"BroadcastDatagram", "player",
       [](OrlixHandle h) { return OrlixPlayer_BroadcastMessageDatagram(h, bytes, 4); }},
      {"SendGuaranteed", "player",
       [](OrlixHandle h) { return OrlixPlayer_SendMessageGuaranteed(h, h, bytes, 4); }},
      {"SendDatagram", "player",
       [](OrlixHandle h) { return OrlixPlayer_SendMessageDatagram(h, h, bytes, 4); }},
      {"GetMessage", "player", [](OrlixHandle h) { return OrlixPlayer_GetMessage(h, &out); }},
      {"SetData", "player", [](OrlixHandle h) { return OrlixPlayer_SetData(h, bytes, 4); }},
      {"GetData", "player", [](OrlixHandle h) { return OrlixPlayer_GetData(h, &data); }},
      {"GetInfo", "message", [](OrlixHandle h) { return OrlixMessage_GetInfo(h, &out); }},
      {"GetBuffer", "message", [](OrlixHandle h) { return OrlixMessage_GetBuffer(h, &data); }},
  };
}

TEST(OrlixInterface, EveryExportRefusesNullDeletedAndForeignHandles) {
  Fixture f;
  const OrlixHandle session = f.Host();
  OrlixHandle player = 0;
  ASSERT_EQ(OrlixSession_CreatePlayer(session, &player, "Anna"), 0);
  // A message: a system record naming player 0, the System player.
  f.script.waiting.push_back({0, {0x03, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
  OrlixHandle message = 0;
  ASSERT_EQ(OrlixPlayer_GetMessage(player, &message), 0);
  OrlixHandle system = 0;
  ASSERT_EQ(OrlixMessage_GetInfo(message, &system), 2);
  ASSERT_NE(system, 0u);

  const std::vector<std::pair<std::string, OrlixHandle>> holders = {
      {"root", f.root}, {"service", f.Tcp()}, {"session", session}, {"player", player},
      {"message", message}};
  for (const HandleCall& c : EveryHandleCall()) {
    EXPECT_EQ(c.call(0), -117) << c.name << " null";
    EXPECT_EQ(c.call(0x7FFFFFFF), -117) << c.name << " never made";
    for (const auto& [kind, h] : holders) {
      if (kind != c.kind) {
        EXPECT_EQ(c.call(h), -117) << c.name << " given a " << kind;
      }
    }
    // The System player has a name and nothing else: it belongs to no session.
    if (std::string(c.kind) == "player" && std::string(c.name) != "Player_GetName") {
      EXPECT_EQ(c.call(system), -117) << c.name << " given the System player";
    }
  }
  EXPECT_EQ(NameOf(OrlixPlayer_GetName, system), "System");
  // The message dies with the next GetMessage; its handle with it.
  EXPECT_EQ(OrlixPlayer_GetMessage(player, nullptr), -2);
  for (const HandleCall& c : EveryHandleCall()) {
    if (std::string(c.kind) == "message") {
      EXPECT_EQ(c.call(message), -117) << c.name;
    }
  }
  // A deleted root: everything below answers -117 too.
  const OrlixHandle root = f.root;
  ASSERT_EQ(Orlix_Cleanup(root), 0);
  f.root = 0;
  for (const HandleCall& c : EveryHandleCall()) {
    for (const auto& [kind, h] : holders) {
      if (kind == c.kind) {
        EXPECT_EQ(c.call(h), -117) << c.name << " given a deleted " << kind;
      }
    }
  }
}

TEST(OrlixInterface, ASecondFindServicesKillsEveryHandleBelowTheRoot) {
  Fixture f;
  const OrlixHandle oldTcp = f.Tcp();
  const OrlixHandle session = f.Host();
  OrlixHandle player = 0;
  ASSERT_EQ(OrlixSession_CreatePlayer(session, &player, "Anna"), 0);
  f.script.waiting.push_back({0, {0x31, 0, 0, 0}});
  OrlixHandle message = 0;
  ASSERT_EQ(OrlixPlayer_GetMessage(player, &message), 0);

  const OrlixHandle* again = nullptr;
  ASSERT_EQ(Orlix_FindServices(f.root, &again), 5);
  EXPECT_EQ(OrlixService_GetType(oldTcp), -117);
  EXPECT_EQ(OrlixSession_GetName(session, nullptr, 0), -117);
  EXPECT_EQ(OrlixPlayer_GetName(player, nullptr, 0), -117);
  EXPECT_EQ(OrlixPlayer_SendMessageDatagram(player, player, "x", 1), -117);
  EXPECT_EQ(OrlixMessage_GetBuffer(message, nullptr), -117);
  // The new services answer, under new handles; their transport objects were released.
  EXPECT_EQ(OrlixService_GetType(again[0]), 2);
  for (int32_t i = 0; i < 5; ++i) EXPECT_NE(again[i], oldTcp);
  EXPECT_EQ(f.script.objectsLive, 0);
}

TEST(OrlixInterface, FindSessionsKeepsHandlesOrderAndFirstNamesAndPrunesTheUnreported) {
  Fixture f;
  f.script.sessions = {{Instance(1), "Alpha"}, {Instance(2), "Beta"}, {Instance(3), "Gamma"}};
  const OrlixHandle* first = nullptr;
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &first), 3);
  const std::vector<OrlixHandle> handles = Entries(first, 3);
  EXPECT_EQ(NameOf(OrlixSession_GetName, handles[0]), "Alpha");

  // Same children again, one renamed on its host: same handles, same order, first name kept.
  f.script.sessions[0].name = "Renamed";
  const OrlixHandle* second = nullptr;
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &second), 3);
  EXPECT_EQ(Entries(second, 3), handles);
  EXPECT_EQ(NameOf(OrlixSession_GetName, handles[0]), "Alpha");

  // Beta gone, Delta new: Beta's handle dies, Delta is appended after the survivors.
  f.script.sessions = {{Instance(4), "Delta"}, {Instance(3), "Gamma"}, {Instance(1), "Alpha"}};
  const OrlixHandle* third = nullptr;
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &third), 3);
  const std::vector<OrlixHandle> now = Entries(third, 3);
  EXPECT_EQ(now[0], handles[0]);
  EXPECT_EQ(now[1], handles[2]);
  EXPECT_EQ(NameOf(OrlixSession_GetName, now[2]), "Delta");
  EXPECT_EQ(OrlixSession_GetName(handles[1], nullptr, 0), -117);
}

TEST(OrlixInterface, AnEmptyFindDeletesEveryChildAndReturnsAValidEmptyArray) {
  Fixture f;
  f.script.sessions = {{Instance(1), "Alpha"}, {Instance(2), "Beta"}};
  const OrlixHandle* array = nullptr;
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &array), 2);
  const std::vector<OrlixHandle> old = Entries(array, 2);
  // A search that only ever times out reports nothing, as does an empty list.
  for (const bool timeOutOnly : {true, false}) {
    f.script.sessionsTimeOutOnly = timeOutOnly;
    f.script.sessions = timeOutOnly ? f.script.sessions : std::vector<ScriptedSession>{};
    const OrlixHandle* empty = nullptr;
    EXPECT_EQ(OrlixService_FindSessions(f.Tcp(), &empty), 0);
    EXPECT_NE(empty, nullptr);
    for (OrlixHandle h : old) EXPECT_EQ(OrlixSession_GetName(h, nullptr, 0), -117);
  }
  // The same for players and for services.
  const OrlixHandle session = f.Host();
  f.script.players = {};
  const OrlixHandle* players = nullptr;
  EXPECT_EQ(OrlixSession_FindPlayers(session, &players), 0);
  EXPECT_NE(players, nullptr);
  f.script.providers.clear();
  const OrlixHandle* services = nullptr;
  EXPECT_EQ(Orlix_FindServices(f.root, &services), 0);
  EXPECT_NE(services, nullptr);
}

TEST(OrlixInterface, FindPlayersKeepsHandlesAndACreatedPlayerJoinsTheArrayAtTheNextFind) {
  Fixture f;
  const OrlixHandle session = f.Host();
  f.script.players = {{1, "Host"}, {2, "Guest"}};
  const OrlixHandle* first = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(session, &first), 2);
  const std::vector<OrlixHandle> two = Entries(first, 2);
  EXPECT_EQ(NameOf(OrlixPlayer_GetName, two[1]), "Guest");

  OrlixHandle mine = 0;
  ASSERT_EQ(OrlixSession_CreatePlayer(session, &mine, "Mine"), 0);
  EXPECT_EQ(Entries(first, 2), two);  // the array held is untouched until the next Find
  const OrlixHandle* second = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(session, &second), 3);
  EXPECT_EQ(Entries(second, 3), (std::vector<OrlixHandle>{two[0], two[1], mine}));
  EXPECT_EQ(NameOf(OrlixPlayer_GetName, mine), "Mine");
  // The session kept its array and count together.
  const orlix::OrlixSession* s = orlix::Find<orlix::OrlixSession>(session);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->playerArray.count, 3);
  EXPECT_EQ(s->playerArray.data(), second);
}

TEST(OrlixInterface, AFailedFindKeepsTheOldArrayWithItsCount) {
  Fixture f;
  const OrlixHandle session = f.Host();
  f.script.players = {{1, "A"}, {2, "B"}, {3, "C"}};
  const OrlixHandle* array = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(session, &array), 3);
  const OrlixHandle* held = array;
  const std::vector<OrlixHandle> three = Entries(array, 3);

  // The enumeration reports a new player, then fails: its code, nothing pruned, nothing rebuilt.
  f.script.players = {{4, "D"}, {1, "A"}};
  f.script.playersFailAfter = 1;
  f.script.playersFailure = dp::DPERR_SESSIONLOST;
  EXPECT_EQ(OrlixSession_FindPlayers(session, &array), -131);
  EXPECT_EQ(array, held);
  const orlix::OrlixSession* s = orlix::Find<orlix::OrlixSession>(session);
  EXPECT_EQ(s->playerArray.data(), held);
  EXPECT_EQ(s->playerArray.count, 3);
  for (OrlixHandle h : three) EXPECT_GT(OrlixPlayer_GetName(h, nullptr, 0), 0);

  // The next good Find reconciles: C and B are gone, D (made during the failure) stays.
  f.script.playersFailAfter = -1;
  ASSERT_EQ(OrlixSession_FindPlayers(session, &array), 2);
  EXPECT_EQ(Entries(array, 2)[0], three[0]);
  EXPECT_EQ(NameOf(OrlixPlayer_GetName, Entries(array, 2)[1]), "D");
  EXPECT_EQ(OrlixPlayer_GetName(three[2], nullptr, 0), -117);
}

TEST(OrlixInterface, AnOldRecordedErrorDoesNotFailAGoodFind) {
  Fixture f;
  f.script.sessions = {{Instance(1), "Alpha"}};
  // What a callback that ran out of memory leaves behind.
  orlix::Find<orlix::Orlix>(f.root)->recordedError = -1;
  const OrlixHandle* array = nullptr;
  EXPECT_EQ(OrlixService_FindSessions(f.Tcp(), &array), 1);
  orlix::Find<orlix::Orlix>(f.root)->recordedError = -1;
  const OrlixHandle session = array[0];
  f.script.players = {{1, "A"}};
  EXPECT_EQ(OrlixSession_FindPlayers(session, &array), 1);
  orlix::Find<orlix::Orlix>(f.root)->recordedError = -1;
  EXPECT_EQ(Orlix_FindServices(f.root, &array), 5);
}

TEST(OrlixInterface, AFailingProviderEnumerationStillDeletesTheOldServices) {
  Fixture f;
  const OrlixHandle old = f.Tcp();
  const OrlixHandle* array = f.services;
  f.script.enumerateResult = dp::DPERR_OUTOFMEMORY;
  const OrlixHandle* out = array;
  EXPECT_EQ(Orlix_FindServices(f.root, &out), -128);
  EXPECT_EQ(out, array);
  EXPECT_EQ(OrlixService_GetType(old), -117);
}

// --- the transport calls of search, creation, join and binding --------------------------------

TEST(OrlixInterface, SearchCreateJoinAndBindAtLevelThree) {
  Fixture f;
  f.script.sessions = {{Instance(1), "Alpha"}};
  const OrlixHandle* array = nullptr;
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &array), 1);
  ASSERT_EQ(OrlixSession_Join(array[0]), 0);
  // A background search with status, stopped by the join (whatever Open answered).
  EXPECT_EQ(f.script.enumSessionFlags, (std::vector<uint32_t>{0x92, 0x22}));
  EXPECT_EQ(f.script.openFlags, std::vector<uint32_t>{0x81});

  // A join still connecting is -150 and leaves the session not joined: players are then asked
  // of the session's host.
  f.script.sessions = {{Instance(1), "Alpha"}, {Instance(2), "Beta"}};
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &array), 2);
  f.script.openResult = dp::DPERR_CONNECTING;
  EXPECT_EQ(OrlixSession_Join(array[1]), -150);
  EXPECT_FALSE(orlix::Find<orlix::OrlixSession>(array[1])->joined);
  EXPECT_TRUE(orlix::Find<orlix::OrlixSession>(array[0])->joined);
  f.script.openResult = dp::DP_OK;

  // Creation stops a running search first and opens with create.
  f.script.enumSessionFlags.clear();
  f.script.openFlags.clear();
  ASSERT_EQ(OrlixService_FindSessions(f.services[1], &array), 2);
  OrlixHandle created = 0;
  ASSERT_EQ(OrlixService_CreateSession(f.services[1], &created, "Mine", 7), 0);
  EXPECT_EQ(f.script.enumSessionFlags, (std::vector<uint32_t>{0x92, 0x22}));
  EXPECT_EQ(f.script.openFlags, std::vector<uint32_t>{0x2});
  EXPECT_EQ(NameOf(OrlixSession_GetName, created), "Mine");
  // A created session is never reported by a search: the next one deletes it.
  ASSERT_EQ(OrlixService_FindSessions(f.services[1], &array), 2);
  EXPECT_EQ(OrlixSession_GetName(created, nullptr, 0), -117);

  // Binding TCP/IP replaces the service's object; other services are refused with -7 and get no
  // object.
  const int made = f.script.objectsMade;
  EXPECT_EQ(OrlixService_ConnectToIPAddress(f.Tcp(), "192.0.2.7"), 0);
  EXPECT_EQ(f.script.objectsMade, made + 1);
  for (int32_t i = 1; i < f.serviceCount; ++i) {
    EXPECT_EQ(OrlixService_ConnectToIPAddress(f.services[i], "192.0.2.7"), -7) << i;
  }
  EXPECT_EQ(f.script.objectsMade, made + 1);
  EXPECT_EQ(OrlixService_ConnectToIPAddress(f.Tcp(), nullptr), -118);
}

TEST(OrlixInterface, AFailedBindingLeavesNoObjectAndTheNextSearchMakesAFreshOne) {
  Fixture f;
  f.script.sessions = {{Instance(1), "Alpha"}};
  const OrlixHandle* array = nullptr;
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &array), 1);
  const int made = f.script.objectsMade;
  f.script.connectResult = dp::DPERR_ALREADYINITIALIZED;
  EXPECT_EQ(OrlixService_ConnectToIPAddress(f.Tcp(), "192.0.2.7"), -102);
  // The old object was released and the unconnected new one was not kept.
  EXPECT_EQ(f.script.objectsMade, made + 1);
  EXPECT_EQ(f.script.objectsLive, 0);
  EXPECT_FALSE(orlix::Find<orlix::OrlixService>(f.Tcp())->directPlay);
  // The service still searches, with an object made afresh from its provider.
  f.script.enumSessionFlags.clear();
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &array), 1);
  EXPECT_EQ(f.script.objectsMade, made + 2);
  EXPECT_EQ(f.script.objectsLive, 1);
  EXPECT_EQ(f.script.enumSessionFlags, std::vector<uint32_t>{0x92});
  // A later binding that works replaces that object in turn.
  f.script.connectResult = dp::DP_OK;
  EXPECT_EQ(OrlixService_ConnectToIPAddress(f.Tcp(), "192.0.2.7"), 0);
  EXPECT_EQ(f.script.objectsLive, 1);
  EXPECT_TRUE(orlix::Find<orlix::OrlixService>(f.Tcp())->directPlay);
}

TEST(OrlixInterface, AtLevelTwoSearchIsSynchronousAndBindingIsUnavailable) {
  Fixture f;
  f.script.levelOffered = 2;
  f.script.sessions = {{Instance(1), "Alpha"}};
  const OrlixHandle* array = nullptr;
  ASSERT_EQ(OrlixService_FindSessions(f.Tcp(), &array), 1);
  ASSERT_EQ(OrlixSession_Join(array[0]), 0);
  OrlixHandle created = 0;
  ASSERT_EQ(OrlixService_CreateSession(f.services[1], &created, "Mine", 7), 0);
  EXPECT_EQ(f.script.enumSessionFlags, std::vector<uint32_t>{0x2});
  EXPECT_EQ(f.script.openFlags, (std::vector<uint32_t>{0x1, 0x2}));
  EXPECT_EQ(OrlixService_ConnectToIPAddress(f.Tcp(), "192.0.2.7"), -133);
}

TEST(OrlixInterface, TheModemSearchesSynchronouslyEvenAtLevelThree) {
  Fixture f;
  const OrlixHandle* array = nullptr;
  ASSERT_EQ(OrlixService_FindSessions(f.services[3], &array), 0);
  OrlixHandle created = 0;
  ASSERT_EQ(OrlixService_CreateSession(f.services[3], &created, "Dial", 2), 0);
  // No background search, so nothing to stop.
  EXPECT_EQ(f.script.enumSessionFlags, std::vector<uint32_t>{0x2});
}

TEST(OrlixInterface, CapsDecideGuaranteedDeliveryAndTheResendPeriod) {
  Fixture f;
  f.script.capsFlags = 0;
  f.script.capsTimeout = 120;
  const OrlixHandle session = f.Host();
  const orlix::OrlixSession* s = orlix::Find<orlix::OrlixSession>(session);
  EXPECT_FALSE(s->guaranteed);
  EXPECT_EQ(s->timeoutMs, 120u);
  EXPECT_EQ(s->flags, 0x44u);
  EXPECT_TRUE(s->joined);
  f.script.capsFlags = dp::DPCAPS_GUARANTEEDSUPPORTED | 0x2;
  EXPECT_TRUE(orlix::Find<orlix::OrlixSession>(f.Host("Other"))->guaranteed);
}

}  // namespace interface_test
