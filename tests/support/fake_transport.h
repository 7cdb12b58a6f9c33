// A transport for tests: it records every message the machine under test sends and delivers the
// capsules that scripted peers "send" to it, in the order they were queued.
//
// A script entry can be held back until the machine under test has sent a given number of
// messages (AwaitSend), so that answers arrive only after the command they answer has left.
// A wait that outlasts its script (it keeps polling while nothing more can arrive) fails the test:
// the fake records a failure and throws ScriptExhausted, which ends the wait and the test.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

#include "commands/capsule.h"
#include "commands/transport.h"

class FakeTransport : public NetTransport {
 public:
  // Thrown out of a wait that keeps polling after its script has run out.
  struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("a wait outlasted its script") {}
  };

  struct SentMessage {
    NetPeer dest;
    std::vector<uint8_t> bytes;
  };

  // Polls of an empty (or held back) script in a row, with nothing sent between them, that count
  // as a wait with nothing to wait for. A drain of the queue polls once; a wait polls on and on.
  static constexpr int kIdlePollLimit = 1000;

  // Installs itself as the transport; host says whether this machine hosts the session.
  explicit FakeTransport(bool host);
  // Uninstalls itself.
  ~FakeTransport() override;
  FakeTransport(const FakeTransport&) = delete;
  FakeTransport& operator=(const FakeTransport&) = delete;

  bool Send(NetPeer dest, std::span<const uint8_t> message) override;
  bool Receive(std::vector<uint8_t>* message, NetPeer* sender) override;
  bool IsHost() const override { return host_; }
  NetPeer MasterPeer() const override { return host_ ? kNoPeer : master_; }

  // --- the session ---
  // On a joined machine, the peer that the session names as the master (kNoPeer: none found).
  void SetMasterPeer(NetPeer master) { master_ = master; }
  // A hand-over: this machine becomes the host (or stops being it).
  void SetHost(bool host) { host_ = host; }

  // --- what the machine under test sent ---
  const std::vector<SentMessage>& sent() const { return sent_; }
  // The i-th sent message read back as a capsule (every sent message is one).
  _capsule SentCapsule(std::size_t i) const;
  std::vector<int> SentCodes() const;
  // Each sent capsule as its code, destination and item word: what a table of cases compares.
  struct SentSummary {
    int code;
    NetPeer dest;
    int item;
    bool operator==(const SentSummary&) const = default;
  };
  std::vector<SentSummary> SentSummaries() const;
  // Makes the next sends fail (the transport refuses them), or succeed again.
  void RefuseSends(bool refuse) { refuse_sends_ = refuse; }
  // A test whose machine drains an empty queue many times over (a long run of ticks) raises the
  // number of idle polls taken for a stuck wait.
  void SetIdlePollLimit(int polls) { idle_poll_limit_ = polls; }

  // --- the script ---
  // The game number written into scripted capsules (the session's `multiGameNumber`).
  void SetGameNumber(uint8_t number) { game_number_ = number; }
  // What is queued from now on is held back until one more message has been sent than the
  // entries queued before waited for.
  void AwaitSend() { ++gate_; }
  // What is queued from now on is also held back until the machine under test has polled the
  // transport at least polls times in all (a peer that answers late, while a wait goes on).
  void HoldForPolls(int polls) { poll_gate_ = polls; }
  // Any message, of any length, from peer from.
  void QueueBytes(NetPeer from, std::vector<uint8_t> bytes);
  // Of the messages another transport sent, in order, those to everyone or to peer, as from
  // peer from (a slave's share of what its master sent).
  void QueueSentTo(NetPeer from, NetPeer peer, const std::vector<SentMessage>& stream);
  // A capsule exactly as given.
  void QueueCapsule(NetPeer from, const _capsule& cap);
  // A generic capsule built by a peer: origin CAP_ORIGIN_MASTER when fromMaster, else 0;
  // destination CAP_DEST_ALL.
  void QueueGeneric(NetPeer from, bool fromMaster, int code, const C_GENERIC& words);
  // The master's answers to a command of code: acknowledgement (66) or refusal (67), from seat
  // master, with the result word in dData1.
  void Acknowledge(NetPeer master, int masterSeat, int code, int resultWord = 0);
  void Refuse(NetPeer master, int masterSeat, int code, int resultWord = 0);
  // The master's reflection of an accepted capsule: the capsule as it was sent, addressed to
  // every machine.
  void Reflect(NetPeer master, const _capsule& cap);
  // The master's reflection of the message whose sending releases the entry (the one the last
  // AwaitSend waits for), after edit (the identifier the master writes into a creation, say).
  void ReflectSent(NetPeer master, std::function<void(_capsule&)> edit = {});
  // A slave's arrival at a turn barrier (51): seat, turn and its random value.
  void BarrierArrival(NetPeer from, int seat, int turn, int32_t value);
  // The master's release of a turn barrier (52).
  void BarrierRelease(NetPeer master, int masterSeat, int turn);

  // Script entries not yet delivered.
  std::size_t Remaining() const { return script_.size(); }

 private:
  struct Entry {
    NetPeer from;
    std::vector<uint8_t> bytes;
    std::size_t afterSends;  // delivered once this many messages have been sent
    int afterPolls = 0;      // and once the transport has been polled more often than this
    // When set, the bytes are made from sent message afterSends - 1 when the entry comes due.
    std::function<void(_capsule&)> reflectSent;
  };

  _capsule Scripted(bool fromMaster, int code) const;

  bool host_;
  NetPeer master_ = kNoPeer;
  bool refuse_sends_ = false;
  uint8_t game_number_ = 1;
  std::size_t gate_ = 0;
  int idle_polls_ = 0;
  int idle_poll_limit_ = kIdlePollLimit;
  int polls_ = 0;
  int poll_gate_ = 0;
  std::deque<Entry> script_;
  std::vector<SentMessage> sent_;
};
