// Acknowledged delivery on the in-process hub's unguaranteed provider, on its virtual clock:
// the send's link states and the receiver's expected tags row by row (against a scripted peer
// that speaks the packets itself), resends on the time-out, losses and copies, machines sending
// to each other, round a cycle and past a lost player, and a long exchange under faults.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orlix/acknowledged.h"
#include "orlix/objects.h"
#include "orlix/orlix.h"
#include "platform/net/hub.h"

namespace acknowledged_test {

namespace dp = plat::dp;
using namespace orlix;

constexpr uint8_t kApplication[16] = {'a', 'c', 'k', 's', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint32_t kLimitMs = 60000;

std::vector<uint8_t> Packet(uint32_t tag, const std::string& payload = "") {
  std::vector<uint8_t> p(4 + payload.size());
  for (int i = 0; i < 4; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(tag >> (8 * i));
  std::memcpy(p.data() + 4, payload.data(), payload.size());
  return p;
}

uint32_t TagOf(const std::vector<uint8_t>& p) {
  return p.size() < 4 ? 0 : static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | p[3] << 24;
}

std::string PayloadOf(const std::vector<uint8_t>& p) {
  return p.size() < 4 ? "" : std::string(p.begin() + 4, p.end());
}

// A machine of the session, reached through the library's exports.
struct Machine {
  int hubRoot = 0;
  OrlixHandle root = 0;
  OrlixHandle service = 0;
  OrlixHandle session = 0;
  OrlixHandle me = 0;
  uint32_t id = 0;
};

// A machine that speaks the protocol's packets itself, straight on the transport, so a test
// decides every packet it sends and sees every packet it gets.
struct ScriptedPeer {
  int hubRoot = 0;
  dp::DirectPlay* object = nullptr;
  dp::DPID id = 0;

  // The next packet from `from`, or false when none waits.
  bool Take(dp::DPID from, std::vector<uint8_t>* packet) {
    packet->resize(70000);
    uint32_t size = static_cast<uint32_t>(packet->size());
    dp::DPID to = 0;
    if (object->Receive(&from, &to, dp::DPRECEIVE_FROMPLAYER, packet->data(), &size) != dp::DP_OK) {
      return false;
    }
    packet->resize(size);
    return true;
  }
  void Send(dp::DPID to, const std::vector<uint8_t>& packet) {
    ASSERT_EQ(object->Send(id, to, 0, packet.data(), static_cast<uint32_t>(packet.size())),
              dp::DP_OK);
  }
};

// The hub with an unguaranteed provider of the given time-out, and the machines on it; the first
// machine hosts the session.
class Network {
 public:
  explicit Network(uint32_t timeoutMs = 100) : hub_(Providers(timeoutMs)) { hub_.Install(); }
  ~Network() {
    for (Machine& m : machines_) Orlix_Cleanup(m.root);
    for (ScriptedPeer& p : peers_) {
      if (p.object != nullptr) p.object->Release();
    }
  }

  dp::Hub& hub() { return hub_; }

  Machine& AddMachine(const char* name) {
    Machine m;
    m.hubRoot = hub_.AddRoot();
    hub_.SetCurrentRoot(m.hubRoot);
    EXPECT_EQ(Orlix_Initialize(&m.root, kApplication), 0);
    const OrlixHandle* services = nullptr;
    const int32_t n = Orlix_FindServices(m.root, &services);
    for (int32_t i = 0; i < n; ++i) {
      if (OrlixService_GetType(services[i]) == 1) m.service = services[i];
    }
    EXPECT_NE(m.service, 0u);
    if (machines_.empty() && peers_.empty()) {
      EXPECT_EQ(OrlixService_CreateSession(m.service, &m.session, "acks", 16), 0);
    } else {
      const OrlixHandle* sessions = nullptr;
      EXPECT_EQ(OrlixService_FindSessions(m.service, &sessions), 1);
      m.session = sessions[0];
      EXPECT_EQ(OrlixSession_Join(m.session), 0);
    }
    EXPECT_EQ(OrlixSession_CreatePlayer(m.session, &m.me, name), 0);
    m.id = Find<OrlixPlayer>(m.me)->id;
    machines_.push_back(m);
    return machines_.back();
  }

  ScriptedPeer& AddScriptedPeer() {
    ScriptedPeer p;
    p.hubRoot = hub_.AddRoot();
    hub_.SetCurrentRoot(p.hubRoot);
    dp::Unknown* made = nullptr;
    EXPECT_EQ(dp::DirectPlayCreate(&dp::DPSPGUID_IPX, &made, nullptr), dp::DP_OK);
    EXPECT_EQ(made->QueryInterface(dp::IID_IDirectPlay3A, reinterpret_cast<void**>(&p.object)),
              dp::DP_OK);
    made->Release();
    dp::DPSESSIONDESC2 d{};
    d.size = sizeof d;
    std::memcpy(d.application.bytes, kApplication, 16);
    dp::GUID instance{};
    EXPECT_EQ(p.object->EnumSessions(
                  &d, 0,
                  [](const dp::DPSESSIONDESC2* s, uint32_t*, uint32_t flags, void* context) {
                    if ((flags & dp::DPESC_TIMEDOUT) == 0) {
                      *static_cast<dp::GUID*>(context) = s->instance;
                    }
                    return false;
                  },
                  &instance, dp::DPENUMSESSIONS_ALL),
              dp::DP_OK);
    d.instance = instance;
    EXPECT_EQ(p.object->Open(&d, dp::DPOPEN_JOIN), dp::DP_OK);
    dp::DPNAME name{sizeof(dp::DPNAME), 0, nullptr, "scripted"};
    EXPECT_EQ(p.object->CreatePlayer(&p.id, &name, nullptr, nullptr, 0, 0), dp::DP_OK);
    peers_.push_back(p);
    return peers_.back();
  }

  // Every machine enumerates the session's players.
  void Enumerate() {
    for (Machine& m : machines_) {
      const OrlixHandle* players = nullptr;
      EXPECT_GT(OrlixSession_FindPlayers(m.session, &players), 0);
    }
  }

  // Machine m's object of the player with that identifier.
  static OrlixHandle PlayerOf(const Machine& m, uint32_t id) {
    const OrlixHandle* players = nullptr;
    const int32_t n = OrlixSession_FindPlayers(m.session, &players);
    for (int32_t i = 0; i < n; ++i) {
      if (Find<OrlixPlayer>(players[i])->id == id) return players[i];
    }
    ADD_FAILURE() << "no player " << id;
    return 0;
  }

  // Takes every waiting message of m: the data messages' bytes, with their senders' identifiers.
  static std::vector<std::pair<uint32_t, std::string>> TakeData(const Machine& m) {
    std::vector<std::pair<uint32_t, std::string>> got;
    OrlixHandle message = 0;
    while (OrlixPlayer_GetMessage(m.me, &message) == 0) {
      OrlixHandle from = 0;
      if (OrlixMessage_GetInfo(message, &from) != 1) continue;
      const void* data = nullptr;
      const int32_t size = OrlixMessage_GetBuffer(message, &data);
      got.emplace_back(Find<OrlixPlayer>(from)->id,
                       std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
    }
    return got;
  }

 private:
  static std::vector<dp::HubProvider> Providers(uint32_t timeoutMs) {
    std::vector<dp::HubProvider> providers = dp::Hub::DefaultProviders();
    for (dp::HubProvider& p : providers) {
      if (!p.guaranteed) p.timeoutMs = timeoutMs;
    }
    return providers;
  }

  dp::Hub hub_;
  std::deque<Machine> machines_;  // deques: the references handed out stay valid
  std::deque<ScriptedPeer> peers_;
};

int32_t SendTo(const Machine& from, OrlixHandle to, const std::string& bytes) {
  return OrlixPlayer_SendMessageGuaranteed(from.me, to, bytes.data(),
                                           static_cast<uint32_t>(bytes.size()));
}

// Spawns on `from` a send of bytes to `to` that must succeed; took is set to the time it took and
// done once it returned.
void SpawnTimedSend(Network& net, const Machine& from, OrlixHandle to, const std::string& bytes, uint32_t& took,
                    bool& done) {
  net.hub().Spawn(from.hubRoot, [&net, &from, to, bytes, &took, &done] {
    const uint32_t start = net.hub().Now();
    EXPECT_EQ(SendTo(from, to, bytes), 0);
    took = net.hub().Now() - start;
    done = true;
  });
}

// Inside a task: polls m's data into got every 10 ms, as the game does, until done.
void TakeDataUntil(Network& net, const Machine& m, const bool& done,
                   std::vector<std::pair<uint32_t, std::string>>& got) {
  while (!done) {
    for (const auto& x : Network::TakeData(m)) got.push_back(x);
    net.hub().Wait(10);
  }
}

// Inside a task: waits on the hub for the next packet from `from` to the scripted peer.
std::vector<uint8_t> AwaitPacket(dp::Hub& hub, ScriptedPeer& peer, dp::DPID from) {
  std::vector<uint8_t> packet;
  const uint32_t start = hub.Now();
  while (!peer.Take(from, &packet)) {
    if (hub.Now() - start > kLimitMs) {
      ADD_FAILURE() << "no packet came";
      return {};
    }
    hub.Wait(1000);
  }
  return packet;
}

// --- the sending side --------------------------------------------------------------------------

TEST(OrlixAcknowledgedSend, SendsCarryTagsOneTwoOneAndEachAcknowledgementCompletesItsSend) {
  Network net;
  Machine& a = net.AddMachine("a");
  ScriptedPeer& b = net.AddScriptedPeer();
  net.Enumerate();
  const OrlixHandle toB = Network::PlayerOf(a, b.id);
  OrlixPlayer& link = *Find<OrlixPlayer>(toB);

  std::vector<int32_t> results;
  std::vector<int32_t> statesAfter;
  net.hub().Spawn(a.hubRoot, [&] {
    for (const char* m : {"one", "two", "three"}) {
      results.push_back(SendTo(a, toB, m));
      statesAfter.push_back(link.linkState);
    }
  });
  std::vector<uint32_t> tags;
  std::vector<std::string> payloads;
  std::vector<int32_t> statesWhileOut;
  net.hub().Spawn(b.hubRoot, [&] {
    for (int i = 0; i < 3; ++i) {
      const std::vector<uint8_t> p = AwaitPacket(net.hub(), b, a.id);
      tags.push_back(TagOf(p));
      payloads.push_back(PayloadOf(p));
      statesWhileOut.push_back(link.linkState);
      b.Send(a.id, Packet(TagOf(p) == 1 ? 3 : 4));
    }
  });
  ASSERT_TRUE(net.hub().Run(kLimitMs));
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(tags, (std::vector<uint32_t>{1, 2, 1}));
  EXPECT_EQ(payloads, (std::vector<std::string>{"one", "two", "three"}));
  // 1 -> 2 (tag 1 out) -> 3 on ack 3; 3 -> 4 (tag 2 out) -> 1 on ack 4; 1 -> 2 -> 3.
  EXPECT_EQ(statesWhileOut, (std::vector<int32_t>{2, 4, 2}));
  EXPECT_EQ(statesAfter, (std::vector<int32_t>{3, 1, 3}));
}

TEST(OrlixAcknowledgedSend, TheSamePacketGoesAgainEachTimeMoreThanTheTimeOutHasPassed) {
  // The copies of an unanswered packet come one time-out and a millisecond apart: a time-out
  // of 0 resends on every millisecond. The same from the link's other idle state (a tag-2
  // packet, waiting in 4), and with the clock wrapping round while the send waits.
  const struct {
    uint32_t timeoutMs;
    uint32_t gapMs;
    int32_t startState;
    uint32_t clock;
  } cases[] = {
      {100, 101, 1, 0}, {7, 8, 1, 0}, {0, 1, 1, 0}, {100, 101, 3, 0}, {100, 101, 1, 0xFFFFFF80u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeoutMs << " from state " << c.startState
                                    << " at " << c.clock);
    Network net(c.timeoutMs);
    if (c.clock != 0) net.hub().SetClock(c.clock);
    Machine& a = net.AddMachine("a");
    ScriptedPeer& b = net.AddScriptedPeer();
    net.Enumerate();
    const OrlixHandle toB = Network::PlayerOf(a, b.id);
    // As an earlier send, completed, leaves it.
    Find<OrlixPlayer>(toB)->linkState = c.startState;
    const uint32_t tag = c.startState == 1 ? 1 : 2;
    const int32_t waiting = c.startState == 1 ? 2 : 4;
    int32_t result = 1;
    net.hub().Spawn(a.hubRoot, [&] { result = SendTo(a, toB, "again"); });
    std::vector<uint32_t> arrivals;
    std::vector<std::vector<uint8_t>> copies;
    net.hub().Spawn(b.hubRoot, [&] {
      for (int i = 0; i < 4; ++i) {
        copies.push_back(AwaitPacket(net.hub(), b, a.id));
        arrivals.push_back(net.hub().Now());
        // Still waiting for its acknowledgement.
        EXPECT_EQ(Find<OrlixPlayer>(toB)->linkState, waiting);
      }
      b.Send(a.id, Packet(tag + 2));
    });
    ASSERT_TRUE(net.hub().Run(kLimitMs));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(arrivals.size(), 4u);
    for (size_t i = 1; i < arrivals.size(); ++i) {
      EXPECT_EQ(arrivals[i] - arrivals[i - 1], c.gapMs);
      EXPECT_EQ(copies[i], copies[0]);
    }
    EXPECT_EQ(copies[0], Packet(tag, "again"));
    EXPECT_EQ(Find<OrlixPlayer>(toB)->linkState, c.startState == 1 ? 3 : 1);
  }
}

TEST(OrlixAcknowledgedSend, AnAcknowledgementThatDoesNotMatchTheStateIsDropped) {
  // Ack 4 in state 2, and a stale repeat of ack 3 in state 4: neither completes the send.
  Network net;
  Machine& a = net.AddMachine("a");
  ScriptedPeer& b = net.AddScriptedPeer();
  net.Enumerate();
  const OrlixHandle toB = Network::PlayerOf(a, b.id);
  OrlixPlayer& link = *Find<OrlixPlayer>(toB);
  int sendsDone = 0;
  net.hub().Spawn(a.hubRoot, [&] {
    EXPECT_EQ(SendTo(a, toB, "first"), 0);
    ++sendsDone;
    EXPECT_EQ(SendTo(a, toB, "second"), 0);
    ++sendsDone;
  });
  net.hub().Spawn(b.hubRoot, [&] {
    EXPECT_EQ(TagOf(AwaitPacket(net.hub(), b, a.id)), 1u);
    b.Send(a.id, Packet(4));
    net.hub().Wait(20);
    EXPECT_EQ(sendsDone, 0);
    EXPECT_EQ(link.linkState, 2);
    // The right one, twice: the copy is still on its way when the next send starts.
    b.Send(a.id, Packet(3));
    b.Send(a.id, Packet(3));
    EXPECT_EQ(TagOf(AwaitPacket(net.hub(), b, a.id)), 2u);
    net.hub().Wait(20);
    EXPECT_EQ(sendsDone, 1);
    EXPECT_EQ(link.linkState, 4);
    b.Send(a.id, Packet(4));
  });
  ASSERT_TRUE(net.hub().Run(kLimitMs));
  EXPECT_EQ(sendsDone, 2);
  EXPECT_EQ(link.linkState, 1);
}

TEST(OrlixAcknowledgedSend, DataFromTheReceiverWhileWaitingIsAcceptedAndTheStateKept) {
  // In either waiting state (2 after an idle 1, 4 after an idle 3).
  for (int32_t startState : {1, 3}) {
    SCOPED_TRACE(startState);
    Network net;
    Machine& a = net.AddMachine("a");
    ScriptedPeer& b = net.AddScriptedPeer();
    net.Enumerate();
    const OrlixHandle toB = Network::PlayerOf(a, b.id);
    OrlixPlayer& link = *Find<OrlixPlayer>(toB);
    link.linkState = startState;
    const uint32_t tag = startState == 1 ? 1 : 2;
    int32_t result = 1;
    net.hub().Spawn(a.hubRoot, [&] { result = SendTo(a, toB, "out"); });
    net.hub().Spawn(b.hubRoot, [&] {
      EXPECT_EQ(TagOf(AwaitPacket(net.hub(), b, a.id)), tag);
      b.Send(a.id, Packet(1, "in"));
      // Acknowledged while a's own send still waits.
      EXPECT_EQ(AwaitPacket(net.hub(), b, a.id), Packet(3));
      EXPECT_EQ(link.linkState, startState + 1);
      EXPECT_EQ(link.expectedTag, 2);
      b.Send(a.id, Packet(tag + 2));
    });
    ASSERT_TRUE(net.hub().Run(kLimitMs));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(link.linkState, startState == 1 ? 3 : 1);
    const auto got = Network::TakeData(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(b.id, std::string("in")));
  }
}

TEST(OrlixAcknowledgedSend, AMalformedAnswerFailsTheSendAndTheLinkThenRefuses) {
  const std::vector<std::vector<uint8_t>> answers = {
      Packet(0), Packet(5), Packet(0xFFFFFFFFu), {3, 0}, {}, Packet(3, "x"), Packet(4, "x")};
  for (const std::vector<uint8_t>& answer : answers) {
    for (int32_t startState : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "tag " << TagOf(answer) << ", " << answer.size()
                                      << " bytes, from state " << startState);
      Network net;
      Machine& a = net.AddMachine("a");
      ScriptedPeer& b = net.AddScriptedPeer();
      net.Enumerate();
      const OrlixHandle toB = Network::PlayerOf(a, b.id);
      Find<OrlixPlayer>(toB)->linkState = startState;
      std::vector<int32_t> results;
      net.hub().Spawn(a.hubRoot, [&] {
        results.push_back(SendTo(a, toB, "m"));
        results.push_back(SendTo(a, toB, "n"));
      });
      net.hub().Spawn(b.hubRoot, [&] {
        AwaitPacket(net.hub(), b, a.id);
        b.Send(a.id, answer);
      });
      ASSERT_TRUE(net.hub().Run(kLimitMs));
      // The failed send leaves its packet out; later sends refuse rather than pair a new packet
      // with an acknowledgement of the old one.
      EXPECT_EQ(results, (std::vector<int32_t>{-8, -8}));
      EXPECT_EQ(Find<OrlixPlayer>(toB)->linkState, startState + 1);
      std::vector<uint8_t> more;
      EXPECT_FALSE(b.Take(a.id, &more)) << "the refused send went out";
    }
  }
}

TEST(OrlixAcknowledgedSend, ASendRefusesBadArgumentsWithoutTouchingTheLink) {
  Network net;
  Machine& a = net.AddMachine("a");
  ScriptedPeer& b = net.AddScriptedPeer();
  net.Enumerate();
  const OrlixHandle toB = Network::PlayerOf(a, b.id);
  EXPECT_EQ(OrlixPlayer_SendMessageGuaranteed(a.me, toB, nullptr, 5), -118);
  const std::vector<uint8_t> big(dp::kMaxMessageSize - 3);
  EXPECT_EQ(OrlixPlayer_SendMessageGuaranteed(a.me, toB, big.data(),
                                              static_cast<uint32_t>(big.size())),
            -130);
  EXPECT_EQ(Find<OrlixPlayer>(toB)->linkState, 1);
  std::vector<uint8_t> none;
  EXPECT_FALSE(b.Take(a.id, &none));
}

// --- the receiving side ------------------------------------------------------------------------

TEST(OrlixAcknowledgedReceive, EachDataPacketIsAcknowledgedAndOnlyTheExpectedTagQueued) {
  Network net;
  Machine& a = net.AddMachine("a");
  ScriptedPeer& b = net.AddScriptedPeer();
  net.Enumerate();
  OrlixPlayer& fromB = *Find<OrlixPlayer>(Network::PlayerOf(a, b.id));
  const struct {
    int32_t expected;  // before the packet
    uint32_t tag;
    uint32_t ack;
    bool queued;
    int32_t next;
  } rows[] = {
      {1, 1, 3, true, 2},   // new
      {2, 1, 3, false, 2},  // copy of the one just taken: its acknowledgement was lost
      {2, 2, 4, true, 1},   // new
      {1, 2, 4, false, 1},  // copy
      {1, 1, 3, true, 2},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(n);
    ASSERT_EQ(fromB.expectedTag, row.expected);
    const std::string payload = "m" + std::to_string(n++);
    b.Send(a.id, Packet(row.tag, payload));
    net.hub().Advance(1);
    const auto got = Network::TakeData(a);
    std::vector<uint8_t> ack;
    ASSERT_TRUE(b.Take(a.id, &ack));
    EXPECT_EQ(ack, Packet(row.ack));
    EXPECT_FALSE(b.Take(a.id, &ack));
    if (row.queued) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].second, payload);
    } else {
      EXPECT_TRUE(got.empty());
    }
    EXPECT_EQ(fromB.expectedTag, row.next);
  }
}

TEST(OrlixAcknowledgedReceive, MalformedPacketsAreProtocolErrorsAndStrayAcknowledgementsDropped) {
  Network net;
  Machine& a = net.AddMachine("a");
  ScriptedPeer& b = net.AddScriptedPeer();
  net.Enumerate();
  // Each bad packet fails one receive and is gone; the data behind it is taken by the next.
  const std::vector<std::vector<uint8_t>> bad = {{}, {1, 0, 0}, Packet(0), Packet(5),
                                                 Packet(4, "tail")};
  for (const std::vector<uint8_t>& packet : bad) {
    SCOPED_TRACE(packet.size());
    b.Send(a.id, packet);
    net.hub().Advance(1);
    OrlixHandle message = 0;
    EXPECT_EQ(OrlixPlayer_GetMessage(a.me, &message), -8);
  }
  // Late acknowledgements in front of data are passed over in the same receive.
  b.Send(a.id, Packet(3));
  b.Send(a.id, Packet(4));
  b.Send(a.id, Packet(1, "after"));
  net.hub().Advance(1);
  const auto got = Network::TakeData(a);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, "after");
}

TEST(OrlixAcknowledgedReceive, ADestroyedPlayersLastDataComesBeforeTheNewsOfItsEnd) {
  Network net;
  Machine& a = net.AddMachine("a");
  ScriptedPeer& b = net.AddScriptedPeer();
  net.Enumerate();
  OrlixHandle message = 0;
  while (OrlixPlayer_GetMessage(a.me, &message) == 0) {
  }
  for (uint32_t i = 0; i < 3; ++i) b.Send(a.id, Packet(i % 2 + 1, "last" + std::to_string(i)));
  net.hub().Advance(1);
  net.hub().Crash(b.hubRoot);
  net.hub().Advance(1);
  std::vector<std::string> seen;
  while (OrlixPlayer_GetMessage(a.me, &message) == 0) {
    OrlixHandle player = 0;
    const int32_t kind = OrlixMessage_GetInfo(message, &player);
    const void* data = nullptr;
    const int32_t size = OrlixMessage_GetBuffer(message, &data);
    seen.push_back(kind == 1 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                             : "kind " + std::to_string(kind));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"last0", "last1", "last2", "kind 3"}));
}

TEST(OrlixAcknowledgedSend, APlayerDestroyedWhileASendWaitsHasItsLastDataQueuedBeforeItsEnd) {
  // b sends three messages and dies while a's send waits: for another receiver p, which then
  // acknowledges, or as that send's own receiver, which never does. Either way a queues b's
  // three messages, then the news of its end, and only a send to b itself fails.
  for (bool bIsReceiver : {false, true}) {
    SCOPED_TRACE(bIsReceiver);
    Network net;
    Machine& a = net.AddMachine("a");
    ScriptedPeer& b = net.AddScriptedPeer();
    ScriptedPeer& p = net.AddScriptedPeer();
    net.Enumerate();
    OrlixHandle message = 0;
    while (OrlixPlayer_GetMessage(a.me, &message) == 0) {
    }
    ScriptedPeer& receiver = bIsReceiver ? b : p;
    const OrlixHandle to = Network::PlayerOf(a, receiver.id);
    int32_t result = 1;
    net.hub().Spawn(a.hubRoot, [&] { result = SendTo(a, to, "out"); });
    // b's last packets and its end come at one moment, with no turn for a in between.
    net.hub().Spawn(p.hubRoot, [&] {
      EXPECT_EQ(TagOf(AwaitPacket(net.hub(), receiver, a.id)), 1u);
      for (uint32_t i = 0; i < 3; ++i) b.Send(a.id, Packet(i % 2 + 1, "last" + std::to_string(i)));
      net.hub().Crash(b.hubRoot);
      net.hub().Wait(5);
      if (!bIsReceiver) p.Send(a.id, Packet(3));
    });
    ASSERT_TRUE(net.hub().Run(kLimitMs)) << "the send waits for ever";
    EXPECT_EQ(result, bIsReceiver ? -129 : 0);
    std::vector<std::string> seen;
    while (OrlixPlayer_GetMessage(a.me, &message) == 0) {
      OrlixHandle player = 0;
      const int32_t kind = OrlixMessage_GetInfo(message, &player);
      const void* data = nullptr;
      const int32_t size = OrlixMessage_GetBuffer(message, &data);
      if (kind == 1) {
        seen.emplace_back(static_cast<const char*>(data), static_cast<size_t>(size));
      } else {
        seen.push_back("kind " + std::to_string(kind) + " of " +
                       (Find<OrlixPlayer>(player)->id == b.id ? "b" : "another"));
      }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"last0", "last1", "last2", "kind 3 of b"}));
  }
}

// --- machines together -------------------------------------------------------------------------

TEST(OrlixAcknowledgedDelivery, ALostPacketIsSentAgainAfterTheTimeOutAndQueuedOnce) {
  Network net;
  Machine& a = net.AddMachine("a");
  Machine& b = net.AddMachine("b");
  net.Enumerate();
  const OrlixHandle toB = Network::PlayerOf(a, b.id);
  net.hub().SetFaults({1.0, 0, 0, 0, 1});  // the first packet is lost
  uint32_t took = 0;
  bool done = false;
  SpawnTimedSend(net, a, toB, "payload", took, done);
  std::vector<std::pair<uint32_t, std::string>> got;
  net.hub().Spawn(b.hubRoot, [&] {
    net.hub().Wait(50);
    net.hub().SetFaults({});
    TakeDataUntil(net, b, done, got);
  });
  ASSERT_TRUE(net.hub().Run(kLimitMs));
  EXPECT_EQ(net.hub().Counters().lost, 1u);
  EXPECT_GE(took, 101u);
  for (const auto& m : Network::TakeData(b)) got.push_back(m);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::make_pair(a.id, std::string("payload")));
}

TEST(OrlixAcknowledgedDelivery, ALostAcknowledgementBringsACopyThatIsAcknowledgedNotQueued) {
  Network net;
  Machine& a = net.AddMachine("a");
  Machine& b = net.AddMachine("b");
  net.Enumerate();
  const OrlixHandle toB = Network::PlayerOf(a, b.id);
  uint32_t took = 0;
  bool done = false;
  SpawnTimedSend(net, a, toB, "once", took, done);
  std::vector<std::pair<uint32_t, std::string>> got;
  net.hub().Spawn(b.hubRoot, [&] {
    // The packet is there; its acknowledgement is lost.
    net.hub().SetFaults({1.0, 0, 0, 0, 1});
    got = Network::TakeData(b);
    net.hub().SetFaults({});
    TakeDataUntil(net, b, done, got);
  });
  ASSERT_TRUE(net.hub().Run(kLimitMs));
  EXPECT_EQ(net.hub().Counters().lost, 1u);
  EXPECT_GE(took, 101u);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, "once");
  EXPECT_TRUE(Network::TakeData(b).empty());
  EXPECT_EQ(Find<OrlixPlayer>(Network::PlayerOf(b, a.id))->expectedTag, 2);
}

TEST(OrlixAcknowledgedDelivery, MachinesSendingToEachOtherOrRoundACycleAllComplete) {
  // Two machines sending to each other at once; three sending round a cycle, each waiting for
  // one that waits for the next: each must take in its sender's packet while it waits itself.
  for (int machines : {2, 3}) {
    SCOPED_TRACE(machines);
    Network net;
    std::vector<Machine*> m;
    for (int i = 0; i < machines; ++i) m.push_back(&net.AddMachine(("m" + std::to_string(i)).c_str()));
    net.Enumerate();
    std::vector<int32_t> results(static_cast<size_t>(machines), 1);
    std::vector<std::vector<std::pair<uint32_t, std::string>>> got(static_cast<size_t>(machines));
    int done = 0;
    for (int i = 0; i < machines; ++i) {
      const Machine& from = *m[static_cast<size_t>(i)];
      const Machine& to = *m[static_cast<size_t>((i + 1) % machines)];
      const OrlixHandle target = Network::PlayerOf(from, to.id);
      net.hub().Spawn(from.hubRoot, [&, i, target] {
        results[static_cast<size_t>(i)] = SendTo(from, target, "from m" + std::to_string(i));
        ++done;
        // Then it polls, as the game does, until the others are done too.
        for (;;) {
          for (const auto& x : Network::TakeData(from)) got[static_cast<size_t>(i)].push_back(x);
          if (done == machines) break;
          net.hub().Wait(10);
        }
      });
    }
    ASSERT_TRUE(net.hub().Run(kLimitMs)) << "the sends wait for ever";
    EXPECT_EQ(results, std::vector<int32_t>(static_cast<size_t>(machines), 0));
    for (int i = 0; i < machines; ++i) {
      const int before = (i + machines - 1) % machines;
      const auto& mine = got[static_cast<size_t>(i)];
      ASSERT_EQ(mine.size(), 1u) << i;
      EXPECT_EQ(mine[0], std::make_pair(m[static_cast<size_t>(before)]->id,
                                        "from m" + std::to_string(before)));
    }
  }
}

TEST(OrlixAcknowledgedDelivery, ABroadcastGoesOnPastALostPlayerToTheRest) {
  // A player that crashed fails its send at once; one that fell silent, when the keep-alive
  // gives it up. Either way the players after it get the data, and the broadcast reports the loss.
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    Network net;
    Machine& a = net.AddMachine("a");
    Machine& b = net.AddMachine("b");
    Machine& c = net.AddMachine("c");
    Machine& d = net.AddMachine("d");
    net.Enumerate();
    net.hub().SetLostAfterMs(3000);
    if (silent) {
      net.hub().Silence(c.hubRoot);
    } else {
      net.hub().Crash(c.hubRoot);
    }
    int32_t result = 1;
    uint32_t took = 0;
    bool done = false;
    net.hub().Spawn(a.hubRoot, [&] {
      const uint32_t start = net.hub().Now();
      const std::string bytes = "to all";
      result = OrlixPlayer_BroadcastMessageGuaranteed(a.me, bytes.data(),
                                                      static_cast<uint32_t>(bytes.size()));
      took = net.hub().Now() - start;
      done = true;
    });
    std::map<uint32_t, std::vector<std::pair<uint32_t, std::string>>> got;
    for (Machine* r : {&b, &d}) {
      net.hub().Spawn(r->hubRoot, [&, r] { TakeDataUntil(net, *r, done, got[r->id]); });
    }
    ASSERT_TRUE(net.hub().Run(kLimitMs)) << "the broadcast waits for ever";
    EXPECT_EQ(result, -129);
    for (Machine* r : {&b, &d}) {
      ASSERT_EQ(got[r->id].size(), 1u);
      EXPECT_EQ(got[r->id][0], std::make_pair(a.id, std::string("to all")));
    }
    if (silent) {
      EXPECT_GE(took, 3000u);
      EXPECT_LE(took, 3000u + 2 * 101u);
    }
  }
}

TEST(OrlixAcknowledgedDelivery, TenThousandMessagesEachWayBetweenFourMachinesUnderFaults) {
  // Every machine broadcasts 10,000 numbered messages while taking in the others', with 30 % of
  // the packets lost and 10 % doubled: each machine must get each other's messages once, in order.
  constexpr uint32_t kMessages = 10000;
  constexpr int kMachines = 4;
  Network net(20);
  std::vector<Machine*> m;
  for (int i = 0; i < kMachines; ++i) m.push_back(&net.AddMachine(("m" + std::to_string(i)).c_str()));
  net.Enumerate();
  for (Machine* x : m) Network::TakeData(*x);
  net.hub().SetFaults({0.3, 0.1, 0, 0, 7});

  // next[r][s]: the number machine r expects next from machine s.
  std::map<uint32_t, std::map<uint32_t, uint32_t>> next;
  std::vector<std::string> faults;
  int finished = 0;
  auto take = [&](const Machine& r) {
    for (const auto& [from, bytes] : Network::TakeData(r)) {
      uint32_t number = 0;
      std::memcpy(&number, bytes.data(), sizeof number);
      uint32_t& want = next[r.id][from];
      if (want == 0) want = 1;
      if (number != want && faults.size() < 10) {
        faults.push_back(std::to_string(r.id) + " from " + std::to_string(from) + ": got " +
                         std::to_string(number) + ", wanted " + std::to_string(want));
      }
      want = number + 1;
    }
  };
  auto complete = [&](const Machine& r) {
    for (const Machine* s : m) {
      if (s != &r && next[r.id][s->id] != kMessages + 1) return false;
    }
    return true;
  };
  std::vector<int32_t> failures;
  for (Machine* x : m) {
    net.hub().Spawn(x->hubRoot, [&, x] {
      for (uint32_t n = 1; n <= kMessages; ++n) {
        std::string bytes(90, static_cast<char>(n));
        std::memcpy(bytes.data(), &n, sizeof n);
        const int32_t r = OrlixPlayer_BroadcastMessageGuaranteed(
            x->me, bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (r != 0) failures.push_back(r);
        take(*x);
      }
      // Keeps answering until every machine has everything: a copy may still come for an
      // acknowledgement that was lost.
      bool counted = false;
      while (finished < kMachines) {
        take(*x);
        if (!counted && complete(*x)) {
          counted = true;
          ++finished;
        }
        net.hub().Wait(5);
      }
    });
  }
  ASSERT_TRUE(net.hub().Run(0xF0000000u));
  EXPECT_TRUE(failures.empty()) << failures.size() << " sends failed, first " << failures[0];
  EXPECT_TRUE(faults.empty()) << faults[0];
  for (const Machine* r : m) EXPECT_TRUE(complete(*r)) << r->id;
  EXPECT_GT(net.hub().Counters().lost, 10000u);
  EXPECT_GT(net.hub().Counters().duplicated, 3000u);
}

}  // namespace acknowledged_test
