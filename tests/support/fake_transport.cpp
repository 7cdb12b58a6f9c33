/*
 * Plays the other machines of a session from a queue of entries. The Queue functions and the
 * helpers built on them stamp each entry with the current send and poll gates, and Receive
 * delivers the front entry once both are met. Send feeds the same mechanism, since every message
 * it records can release the next entry. Only the front entry is looked at, so one that is held
 * back also delays those behind it.
 */
#include "support/fake_transport.h"

#include <gtest/gtest.h>

#include <utility>

FakeTransport::FakeTransport(bool host) : host_(host) { InstallNetTransport(this); }

FakeTransport::~FakeTransport() {
  // Another transport may have been installed since; that one stays.
  if (InstalledNetTransport() == this) InstallNetTransport(nullptr);
}

bool FakeTransport::Send(NetPeer dest, std::span<const uint8_t> message) {
  // A refused message is not recorded, so it neither releases a waiting entry nor resets the count
  // of idle polls.
  if (refuse_sends_) return false;
  sent_.push_back({dest, std::vector<uint8_t>(message.begin(), message.end())});
  idle_polls_ = 0;
  return true;
}

bool FakeTransport::Receive(std::vector<uint8_t>* message, NetPeer* sender) {
  ++polls_;
  // polls_ already includes this call, so an entry held for 3 polls can arrive on the fourth at
  // the earliest, and one held for 0 on the first.
  if (!script_.empty() && sent_.size() >= script_.front().afterSends &&
      polls_ > script_.front().afterPolls) {
    idle_polls_ = 0;
    Entry entry = std::move(script_.front());
    script_.pop_front();
    // The message to reflect did not exist when the entry was queued, so its bytes are made now.
    // An entry waiting for 2 sends reflects sent_[1], the second message.
    if (entry.reflectSent) {
      _capsule cap = SentCapsule(entry.afterSends - 1);
      entry.reflectSent(cap);
      cap.capDestination = CAP_DEST_ALL;
      const CapsuleImage image = EncodeCapsule(cap);
      entry.bytes.assign(image.begin(), image.end());
    }
    *message = std::move(entry.bytes);
    *sender = entry.from;
    return true;
  }
  // Counts polls in a row that delivered nothing; a send or a delivery starts the count again. At
  // the limit the exception breaks out of the caller's wait loop, which returning false would let
  // run on.
  if (++idle_polls_ >= idle_poll_limit_) {
    idle_polls_ = 0;
    ADD_FAILURE() << "a wait outlasted its script: " << script_.size()
                  << " entries held back, " << sent_.size() << " messages sent";
    throw ScriptExhausted();
  }
  return false;
}

_capsule FakeTransport::SentCapsule(std::size_t i) const {
  _capsule cap{};
  // An index out of range fails the test but still returns a zeroed capsule, so the caller carries
  // on.
  EXPECT_LT(i, sent_.size());
  if (i < sent_.size()) {
    EXPECT_TRUE(DecodeCapsule(sent_[i].bytes, &cap));
  }
  return cap;
}

std::vector<int> FakeTransport::SentCodes() const {
  std::vector<int> codes;
  for (std::size_t i = 0; i < sent_.size(); ++i) codes.push_back(SentCapsule(i).capType);
  return codes;
}

void FakeTransport::QueueBytes(NetPeer from, std::vector<uint8_t> bytes) {
  script_.push_back({from, std::move(bytes), gate_, poll_gate_, {}});
}

void FakeTransport::QueueSentTo(NetPeer from, NetPeer peer, const std::vector<SentMessage>& stream) {
  for (const SentMessage& m : stream) {
    // A message sent to kNoPeer was meant for everyone, so it belongs in this peer's share too.
    if (m.dest == kNoPeer || m.dest == peer) QueueBytes(from, m.bytes);
  }
}

void FakeTransport::QueueCapsule(NetPeer from, const _capsule& cap) {
  const CapsuleImage image = EncodeCapsule(cap);
  QueueBytes(from, std::vector<uint8_t>(image.begin(), image.end()));
}

_capsule FakeTransport::Scripted(bool fromMaster, int code) const {
  _capsule cap{};
  cap.capGameNum = game_number_;
  cap.capOrigin = fromMaster ? CAP_ORIGIN_MASTER : 0;
  cap.capDestination = CAP_DEST_ALL;
  cap.capType = static_cast<uint8_t>(code);
  cap.capLength = kCapsuleSize;
  return cap;
}

void FakeTransport::QueueGeneric(NetPeer from, bool fromMaster, int code, const C_GENERIC& words) {
  _capsule cap = Scripted(fromMaster, code);
  WriteGeneric(cap, words);
  QueueCapsule(from, cap);
}

// The second word names the command being answered and the third carries the result, so a waiting
// sender can match the answer to its command.
void FakeTransport::Acknowledge(NetPeer master, int masterSeat, int code, int resultWord) {
  QueueGeneric(master, true, 66,
               C_GENERIC{static_cast<uint16_t>(masterSeat), static_cast<uint16_t>(code),
                         static_cast<uint16_t>(resultWord), 0, 0, 0});
}

void FakeTransport::Refuse(NetPeer master, int masterSeat, int code, int resultWord) {
  QueueGeneric(master, true, 67,
               C_GENERIC{static_cast<uint16_t>(masterSeat), static_cast<uint16_t>(code),
                         static_cast<uint16_t>(resultWord), 0, 0, 0});
}

void FakeTransport::Reflect(NetPeer master, const _capsule& cap) {
  _capsule reflected = cap;
  reflected.capDestination = CAP_DEST_ALL;
  QueueCapsule(master, reflected);
}

void FakeTransport::ReflectSent(NetPeer master, std::function<void(_capsule&)> edit) {
  // Receive takes the sent message at afterSends - 1, and with a gate of 0 that unsigned index
  // would wrap around.
  if (gate_ == 0) {
    ADD_FAILURE() << "ReflectSent needs an AwaitSend before it: nothing has been sent to reflect";
    return;
  }
  // Receive recognises a reflection by its edit function being set, so an empty one is replaced by
  // one that changes nothing.
  if (!edit) edit = [](_capsule&) {};
  script_.push_back({master, {}, gate_, poll_gate_, std::move(edit)});
}

void FakeTransport::BarrierArrival(NetPeer from, int seat, int turn, int32_t value) {
  // The value travels as two 16-bit words, low word first: -2 is 0xFFFFFFFE and goes out as 0xFFFE
  // and 0xFFFF. Going through unsigned keeps the shift from dragging the sign along.
  const auto bits = static_cast<uint32_t>(value);
  QueueGeneric(from, false, 51,
               C_GENERIC{static_cast<uint16_t>(seat), static_cast<uint16_t>(turn),
                         static_cast<uint16_t>(bits & 0xFFFF), static_cast<uint16_t>(bits >> 16),
                         0, 0});
}

void FakeTransport::BarrierRelease(NetPeer master, int masterSeat, int turn) {
  QueueGeneric(master, true, 52,
               C_GENERIC{static_cast<uint16_t>(masterSeat), static_cast<uint16_t>(turn), 0, 0,
                         0, 0});
}

std::vector<FakeTransport::SentSummary> FakeTransport::SentSummaries() const {
  std::vector<SentSummary> out;
  for (std::size_t i = 0; i < sent_.size(); ++i) {
    const _capsule cap = SentCapsule(i);
    // The item is read through the generic view whatever the capsule's code is.
    out.push_back({cap.capType, sent_[i].dest, ReadGeneric(cap).dItem});
  }
  return out;
}
