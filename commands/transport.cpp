/*
 * Encodes outgoing capsules for the installed transport and sifts the messages it receives.
 * IsNetQueueEmpty does the reading, discarding messages until one passes and parking that one in
 * pending. NetReceiveCapsule then empties the slot, so asking repeatedly whether the queue is
 * empty loses no capsule.
 */
#include "commands/transport.h"

namespace {

NetTransport* installed = nullptr;
// A capsule found by IsNetQueueEmpty and not yet taken by NetReceiveCapsule.
std::optional<_capsule> pending;

}  // namespace

void InstallNetTransport(NetTransport* transport) {
  installed = transport;
  // A capsule still held here would carry a sender handle that belongs to the previous transport.
  pending.reset();
}

NetTransport* InstalledNetTransport() { return installed; }

int NetSendCapsule(const _capsule* cap, NetPeer dest) {
  if (installed == nullptr || cap == nullptr) return -1;
  const CapsuleImage image = EncodeCapsule(*cap);
  return installed->Send(dest, image) ? 0 : -1;
}

int IsNetQueueEmpty() {
  if (installed == nullptr) return 1;
  if (pending) return 0;
  std::vector<uint8_t> message;
  NetPeer sender = kNoPeer;
  while (installed->Receive(&message, &sender)) {
    _capsule cap{};
    if (!DecodeCapsule(message, &cap)) continue;
    if (cap.capDestination == CAP_DEST_MASTER && !installed->IsHost()) continue;
    cap.capNetOrigin = sender;
    pending = cap;
    return 0;
  }
  return 1;
}

std::optional<_capsule> NetReceiveCapsule() {
  if (IsNetQueueEmpty()) return std::nullopt;
  std::optional<_capsule> cap = pending;
  pending.reset();
  return cap;
}
