// Receiving and reading messages over a scripted transport: the queue and its hand-out, the kind
// of each system record and the player it names, records too short for what their type
// promises, data from a player not yet enumerated, the sends' transport calls, names and shared
// data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orlix/objects.h"
#include "orlix/orlix.h"
#include "orlix/orlix_internal.h"
#include "tests/orlix/scripted_transport.h"

namespace messages_test {

using namespace scripted_transport;

const uint8_t kApp[16] = {9, 8, 7};

// A hosted session (guaranteed delivery unless told) with players 1 "Host" (ours) and 2 "Guest".
struct Fixture {
  Script script;
  ScriptedBackend backend{script};
  OrlixHandle root = 0;
  OrlixHandle session = 0;
  OrlixHandle host = 0;
  OrlixHandle guest = 0;

  explicit Fixture(bool guaranteed = true) {
    script.providers = {{dp::DPSPGUID_TCPIP, "TCP/IP Internet Connection"}};
    script.capsFlags = guaranteed ? dp::DPCAPS_GUARANTEEDSUPPORTED : 0;
    script.nextPlayer = 1;
    EXPECT_EQ(Orlix_Initialize(&root, kApp), 0);
    const OrlixHandle* services = nullptr;
    EXPECT_EQ(Orlix_FindServices(root, &services), 1);
    EXPECT_EQ(OrlixService_CreateSession(services[0], &session, "Game", 7), 0);
    EXPECT_EQ(OrlixSession_CreatePlayer(session, &host, "Host"), 0);
    script.players.push_back({2, "Guest"});
    const OrlixHandle* players = nullptr;
    EXPECT_EQ(OrlixSession_FindPlayers(session, &players), 2);
    guest = players[1];
  }
  ~Fixture() { EXPECT_EQ(Orlix_Cleanup(root), 0); }
};

std::vector<uint8_t> Record(uint32_t type, uint32_t player, size_t size = 16) {
  std::vector<uint8_t> r(size, 0);
  for (size_t i = 0; i < 4 && i < size; ++i) r[i] = static_cast<uint8_t>(type >> (8 * i));
  for (size_t i = 0; i < 4 && 8 + i < size; ++i) r[8 + i] = static_cast<uint8_t>(player >> (8 * i));
  return r;
}

std::string BytesOf(OrlixHandle message) {
  const void* data = nullptr;
  const int32_t n = OrlixMessage_GetBuffer(message, &data);
  return n < 0 ? "<error>" : std::string(static_cast<const char*>(data), n);
}

TEST(OrlixMessages, OneQueuedMessageIsHandedOutOnceThenTheQueueIsEmpty) {
  Fixture f;
  f.script.waiting.push_back({2, {'a', 'b', 'c'}});
  OrlixHandle m = 0;
  ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
  EXPECT_EQ(BytesOf(m), "abc");
  OrlixHandle from = 0;
  EXPECT_EQ(OrlixMessage_GetInfo(m, &from), 1);
  EXPECT_EQ(from, f.guest);
  OrlixHandle untouched = 1234;
  EXPECT_EQ(OrlixPlayer_GetMessage(f.host, &untouched), -2);
  EXPECT_EQ(untouched, 1234u);
  EXPECT_EQ(OrlixMessage_GetBuffer(m, nullptr), -117);
  EXPECT_EQ(OrlixPlayer_GetMessage(f.host, &untouched), -2);

  // A null out parameter still hands the message out: the next call deletes it.
  f.script.waiting.push_back({2, {'1'}});
  f.script.waiting.push_back({2, {'2', '2'}});
  ASSERT_EQ(OrlixPlayer_GetMessage(f.host, nullptr), 0);
  ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
  EXPECT_EQ(BytesOf(m), "22");
  EXPECT_EQ(OrlixPlayer_GetMessage(f.host, nullptr), -2);
  // An empty message is a message, with a readable (empty) buffer.
  f.script.waiting.push_back({2, {}});
  ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
  const void* data = nullptr;
  EXPECT_EQ(OrlixMessage_GetBuffer(m, &data), 0);
  EXPECT_NE(data, nullptr);
}

TEST(OrlixMessages, ABigMessageGrowsTheReceiveBlock) {
  Fixture f;
  std::vector<uint8_t> big(5000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  f.script.waiting.push_back({2, big});
  OrlixHandle m = 0;
  ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
  const void* data = nullptr;
  ASSERT_EQ(OrlixMessage_GetBuffer(m, &data), 5000);
  EXPECT_EQ(std::memcmp(data, big.data(), big.size()), 0);
}

TEST(OrlixMessages, EachSystemRecordHasItsKindAndPlayer) {
  Fixture f;
  struct Case {
    std::vector<uint8_t> record;
    int32_t kind;
    bool namesGuest;  // the out parameter gets the guest; otherwise it stays as it was
  };
  const Case cases[] = {
      {Record(0x0003, 2), 2, true},
      {Record(0x0005, 2), 3, true},
      {Record(0x0031, 0, 4), 4, false},
      {Record(0x0101, 0, 4), 5, false},
      {Record(0x0103, 2), 6, true},
      {Record(0x0021, 2), 7, false},       // a type the library does not list
      {Record(0x0003, 2, 11), 7, false},   // too short to hold its player
      {Record(0x0103, 2, 8), 7, false},
      {Record(0x0005, 2, 3), 7, false},    // too short to hold its type
      {{}, 7, false},
      {Record(0x0031, 0, 12), 4, false},   // longer than needed is fine
  };
  for (const Case& c : cases) {
    f.script.waiting.push_back({0, c.record});
    OrlixHandle m = 0;
    ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
    OrlixHandle out = 4321;
    EXPECT_EQ(OrlixMessage_GetInfo(m, &out), c.kind) << c.record.size();
    EXPECT_EQ(out, c.namesGuest ? f.guest : 4321u) << c.kind << " " << c.record.size();
    EXPECT_EQ(OrlixMessage_GetBuffer(m, nullptr), static_cast<int32_t>(c.record.size()));
  }
  // A record naming a player this machine has not enumerated: -5, out untouched.
  f.script.waiting.push_back({0, Record(0x0003, 9)});
  OrlixHandle m = 0;
  ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
  OrlixHandle out = 4321;
  EXPECT_EQ(OrlixMessage_GetInfo(m, &out), -5);
  EXPECT_EQ(out, 4321u);
}

TEST(OrlixMessages, TheSystemCheckAndTheCurrentMessage) {
  Fixture f;
  orlix::OrlixPlayer& host = *orlix::Find<orlix::OrlixPlayer>(f.host);
  EXPECT_THROW(orlix::CurrentMessage(host), orlix::OrlixError);
  struct Case {
    dp::DPID from;
    std::vector<uint8_t> bytes;
    int32_t check;
  };
  const Case cases[] = {
      {2, {1, 2, 3, 4}, -4},           {0, Record(0x0003, 2), 0},
      {0, Record(0x0103, 2), 0},       {0, Record(0x0103, 9), -5},
      {0, Record(0x0103, 2, 9), -3},   {0, Record(0x0077, 2), -3},
      {0, Record(0x0031, 0, 4), 0},
  };
  for (const Case& c : cases) {
    f.script.waiting.push_back({c.from, c.bytes});
    OrlixHandle m = 0;
    ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
    EXPECT_EQ(orlix::CurrentMessage(host), m);
    EXPECT_EQ(orlix::CheckSystemMessage(*orlix::Find<orlix::OrlixMessage>(m)), c.check)
        << c.from << " " << c.bytes.size();
  }
  EXPECT_EQ(OrlixPlayer_GetMessage(f.host, nullptr), -2);
  EXPECT_THROW(orlix::CurrentMessage(host), orlix::OrlixError);
}

TEST(OrlixMessages, DataFromAPlayerWhoJoinedSinceTheLastFindIsKept) {
  Fixture f;
  // Player 3 joined after the last enumeration and sends at once (its join request).
  f.script.players.push_back({3, "Late"});
  f.script.waiting.push_back({3, {'j', 'o', 'i', 'n'}});
  OrlixHandle m = 0;
  ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
  EXPECT_EQ(BytesOf(m), "join");
  OrlixHandle from = 0;
  ASSERT_EQ(OrlixMessage_GetInfo(m, &from), 1);
  char name[16];
  EXPECT_EQ(OrlixPlayer_GetName(from, name, sizeof name), 4);
  EXPECT_STREQ(name, "Late");
  // The array the caller holds is not touched; the next Find lists the new player under the
  // same handle.
  const orlix::OrlixSession* s = orlix::Find<orlix::OrlixSession>(f.session);
  EXPECT_EQ(s->playerArray.count, 2);
  const OrlixHandle* players = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(f.session, &players), 3);
  EXPECT_EQ(players[2], from);

  // A sender that even a fresh enumeration does not know: -5, the bytes are gone, and the
  // message handed out before stays valid until a call gets past the receive step.
  f.script.waiting.push_back({42, {'x'}});
  EXPECT_EQ(OrlixPlayer_GetMessage(f.host, &m), -5);
  EXPECT_EQ(BytesOf(m), "join");
  EXPECT_TRUE(f.script.waiting.empty());
  EXPECT_EQ(OrlixPlayer_GetMessage(f.host, &m), -2);
}

TEST(OrlixMessages, AMessageWhoseSenderWasDeletedStillReads) {
  Fixture f;
  f.script.waiting.push_back({2, {'b', 'y', 'e'}});
  OrlixHandle m = 0;
  ASSERT_EQ(OrlixPlayer_GetMessage(f.host, &m), 0);
  f.script.players.erase(f.script.players.begin() + 1);  // the guest is gone
  const OrlixHandle* players = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(f.session, &players), 1);
  EXPECT_EQ(BytesOf(m), "bye");
  // Still data from a player: the player's handle is dead, never a dangling object.
  OrlixHandle from = 0;
  EXPECT_EQ(OrlixMessage_GetInfo(m, &from), 1);
  EXPECT_EQ(from, f.guest);
  EXPECT_EQ(OrlixPlayer_GetName(from, nullptr, 0), -117);
  EXPECT_EQ(OrlixPlayer_GetMessage(f.host, &m), -2);
}

TEST(OrlixMessages, SendsUseTheTransportsFlagsAndCheckTheirBytes) {
  Fixture f;
  const char payload[] = "capsule";
  EXPECT_EQ(OrlixPlayer_SendMessageDatagram(f.host, f.guest, payload, 7), 0);
  EXPECT_EQ(OrlixPlayer_BroadcastMessageDatagram(f.host, payload, 7), 0);
  EXPECT_EQ(OrlixPlayer_SendMessageGuaranteed(f.host, f.guest, payload, 7), 0);
  EXPECT_EQ(OrlixPlayer_BroadcastMessageGuaranteed(f.host, payload, 7), 0);
  ASSERT_EQ(f.script.sent.size(), 4u);
  const std::pair<dp::DPID, uint32_t> expected[] = {{2, 0}, {0, 0}, {2, 1}, {0, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.script.sent[i].from, 1u);
    EXPECT_EQ(f.script.sent[i].to, expected[i].first) << i;
    EXPECT_EQ(f.script.sent[i].flags, expected[i].second) << i;
    EXPECT_EQ(std::string(f.script.sent[i].bytes.begin(), f.script.sent[i].bytes.end()),
              "capsule");
  }
  // Failures come back translated; bytes that are missing or too big never reach the transport.
  f.script.sendResults[2] = dp::DPERR_PLAYERLOST;
  EXPECT_EQ(OrlixPlayer_SendMessageGuaranteed(f.host, f.guest, payload, 7), -129);
  EXPECT_EQ(OrlixPlayer_SendMessageDatagram(f.host, f.guest, nullptr, 7), -118);
  EXPECT_EQ(OrlixPlayer_SendMessageGuaranteed(f.host, f.guest, payload, 0xFFFFFFFFu), -130);
  EXPECT_EQ(OrlixPlayer_BroadcastMessageGuaranteed(f.host, payload, dp::kMaxMessageSize + 1),
            -130);
  EXPECT_EQ(f.script.sent.size(), 5u);
  // A receiver of another session is foreign, for every send that names one.
  OrlixHandle otherSession = 0;
  const orlix::OrlixSession* s = orlix::Find<orlix::OrlixSession>(f.session);
  ASSERT_EQ(OrlixService_CreateSession(s->owner->handle, &otherSession, "Other", 2), 0);
  OrlixHandle stranger = 0;
  ASSERT_EQ(OrlixSession_CreatePlayer(otherSession, &stranger, "Stranger"), 0);
  const size_t sentBefore = f.script.sent.size();
  EXPECT_EQ(OrlixPlayer_SendMessageDatagram(f.host, stranger, payload, 7), -117);
  EXPECT_EQ(OrlixPlayer_SendMessageGuaranteed(f.host, stranger, payload, 7), -117);
  EXPECT_EQ(f.script.sent.size(), sentBefore);
}

TEST(OrlixMessages, AGuaranteedBroadcastByTheOnlyPlayerSendsNothing) {
  Fixture f(false);
  f.script.players = {{1, "Host"}};
  const OrlixHandle* players = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(f.session, &players), 1);
  EXPECT_EQ(OrlixPlayer_BroadcastMessageGuaranteed(f.host, "x", 1), 0);
  EXPECT_TRUE(f.script.sent.empty());
}

TEST(OrlixMessages, NamesAreKeptHereAndRenamesGoToTheSession) {
  Fixture f;
  EXPECT_EQ(OrlixPlayer_SetName(f.host, "Host (leaving)"), 0);
  char name[32];
  EXPECT_EQ(OrlixPlayer_GetName(f.host, name, sizeof name), 14);
  EXPECT_STREQ(name, "Host (leaving)");
  EXPECT_EQ(OrlixPlayer_SetName(f.host, nullptr), -118);
  EXPECT_EQ(OrlixPlayer_GetName(f.host, name, sizeof name), 14);
  // A player renamed elsewhere keeps its first name here.
  f.script.players[1].name = "Renamed";
  const OrlixHandle* players = nullptr;
  ASSERT_EQ(OrlixSession_FindPlayers(f.session, &players), 2);
  EXPECT_EQ(OrlixPlayer_GetName(f.guest, name, sizeof name), 5);
  EXPECT_STREQ(name, "Guest");
}

}  // namespace messages_test
