// Feeds capsules from any peer into a started network game on the small world of the network
// tests (three seats, units and buildings of two of them), through the transport and the
// dispatcher that the machine's part chooses. Whatever arrives, nothing may crash or overrun,
// no dispatch may wait for an answer that cannot come, the pools, lists, references and
// identifiers stay sound after every capsule, and after the last one the world saves, reads
// back and saves to the same bytes. (A save and a reload take some fifty times as long as a
// capsule, so they run once an input.)
//
// Input: one byte of set-up, then capsules. Set-up bit 0: this machine is a slave (else the
// master); bit 1: the slave plays seat 2 (else seat 1). A capsule: the sending peer (a byte
// taken modulo 9: 0 the master, 1..6 the peer of that seat, 7 a stranger, 8 no peer), the
// origin byte, the destination byte, the code, a length n (taken modulo 69) and n bytes of
// payload; the rest of the payload is zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "commands/capsule.h"
#include "commands/command_layer.h"
#include "commands/network_services.h"
#include "commands/transport.h"
#include "engine/game/headless_hooks.h"
#include "engine/state/globals.h"
#include "fuzz_common.h"
#include "platform/clock.h"
#include "support/net_world_fixture.h"

namespace {

// Receives never wait: a dispatch that polls an empty queue this often in a row is waiting for
// an answer that nobody will send.
constexpr int kIdlePollLimit = 10000;

class FuzzTransport : public NetTransport {
 public:
  explicit FuzzTransport(bool host) : host_(host) { InstallNetTransport(this); }
  ~FuzzTransport() override { InstallNetTransport(nullptr); }
  FuzzTransport(const FuzzTransport&) = delete;
  FuzzTransport& operator=(const FuzzTransport&) = delete;

  bool Send(NetPeer, std::span<const uint8_t> message) override {
    Check(message.size() == kCapsuleSize);  // this machine sends capsules only
    idlePolls_ = 0;
    return true;
  }
  bool Receive(std::vector<uint8_t>* message, NetPeer* sender) override {
    if (queue_.empty()) {
      Check(++idlePolls_ < kIdlePollLimit);
      return false;
    }
    idlePolls_ = 0;
    *message = std::move(queue_.front().bytes);
    *sender = queue_.front().from;
    queue_.pop_front();
    return true;
  }
  bool IsHost() const override { return host_; }
  NetPeer MasterPeer() const override { return host_ ? kNoPeer : kMasterPeer; }

  void Queue(NetPeer from, std::vector<uint8_t> bytes) { queue_.push_back({from, std::move(bytes)}); }
  void Clear() { queue_.clear(); }

 private:
  struct Message {
    NetPeer from;
    std::vector<uint8_t> bytes;
  };
  bool host_;
  int idlePolls_ = 0;
  std::deque<Message> queue_;
};

std::string folder;

NetPeer SenderPeer(uint8_t selector) {
  const int who = selector % 9;
  if (who == 0) return kMasterPeer;
  if (who <= 6) return SeatPeer(who);
  return who == 7 ? kStrangerPeer : kNoPeer;
}

// The world saves, reads back and saves to the same bytes; its pools hold before and after.
void CheckWorld() {
  Check(PoolFault() == nullptr);
  const std::vector<uint8_t> saved = SavedGameBytes(folder);
  Check(!saved.empty());
  Check(SaveAndReload(folder));
  Check(PoolFault() == nullptr);
  Check(SavedGameBytes(folder) == saved);
}

}  // namespace

// The run works in a folder of its own (the saved games, the debug sink's file), removed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterOwnFolder("kestrane-fuzz-dispatch");
  folder = ".";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  BuildNetWorld();
  // Pauses (a surrender's, the re-synching box's) move a virtual clock, not the run's time.
  plat::UseVirtualClock(true);
  gameHooks.userMessage = [](const char*, const char*, int, int) { return 1; };
  const bool slave = (data[0] & 1) != 0;
  const int seat = slave ? ((data[0] & 2) != 0 ? 2 : 1) : 0;
  FuzzTransport transport(!slave);
  JoinNetGame(seat);
  for (int p = 1; p < NUM_SEATS; ++p) playerRefs[p] = SeatPeer(p);

  size_t pos = 1;
  const auto byte = [&]() -> uint8_t { return pos < size ? data[pos++] : 0; };
  for (int capsules = 0; pos < size && capsules < 16; ++capsules) {
    const NetPeer from = SenderPeer(byte());
    _capsule cap{};
    cap.capGameNum = static_cast<uint8_t>(multiGameNumber);
    cap.capOrigin = byte();
    cap.capDestination = byte();
    cap.capType = byte();
    cap.capLength = kCapsuleSize;
    const size_t n = byte() % (kCapsuleDataSize + 1);
    for (size_t i = 0; i < n; ++i) cap.capData[i] = byte();
    const CapsuleImage image = EncodeCapsule(cap);
    transport.Queue(from, std::vector<uint8_t>(image.begin(), image.end()));
    // One capsule was queued; what the transport passes over is dropped, not left for later.
    for (int tries = 0; tries < 2 && RetrieveNetCapsule() != 0; ++tries) {
    }
    transport.Clear();
    Check(inDispatchMessage == 0);
    Check(PoolFault() == nullptr);
  }
  CheckWorld();
  ResetCommandLayer();
  return 0;
}
