// The seam between the command layer and whatever carries capsules between machines.
//
// The command layer sends and takes capsules only through NetSendCapsule, IsNetQueueEmpty and
// NetReceiveCapsule, which forward to the installed transport. Until a network service is
// installed nothing is sent or received: no network game can start, so every Send function of
// the command layer runs its executor at once on this machine. Tests install a scripted
// transport in its place.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "commands/capsule.h"

// A peer as the transport names it; the handle travels in `capNetOrigin` and in `playerRefs`.
using NetPeer = uint32_t;
// No peer: as a destination, the master from a slave and every other machine from the master;
// as a sender, unknown.
inline constexpr NetPeer kNoPeer = 0;

class NetTransport {
 public:
  virtual ~NetTransport() = default;
  // Hands one message to the network for dest (kNoPeer: see above); true when it was accepted.
  virtual bool Send(NetPeer dest, std::span<const uint8_t> message) = 0;
  // Takes the oldest received message and its sender; false when none is waiting.
  virtual bool Receive(std::vector<uint8_t>* message, NetPeer* sender) = 0;
  // True on the machine that hosts the session: only it takes capsules meant for the master
  // alone (destination 255).
  virtual bool IsHost() const = 0;
};

// Installs the transport that carries capsules (null: none). The caller keeps it alive while it
// is installed; a message found but not yet taken is forgotten.
void InstallNetTransport(NetTransport* transport);
NetTransport* InstalledNetTransport();

// Sends the capsule's 90-byte image to dest; 0 when the transport accepted it, -1 otherwise
// (no transport, no capsule, or a refusal).
int NetSendCapsule(const _capsule* cap, NetPeer dest);
// 1 when no capsule is waiting. Otherwise 0, and the next capsule is held until it is taken.
// Messages that are not capsules (any length but 90 bytes) and, except on the host, capsules
// for the master alone are passed over and dropped.
int IsNetQueueEmpty();
// Takes the next waiting capsule, its `capNetOrigin` set to the sender's handle; nothing when
// none is waiting.
std::optional<_capsule> NetReceiveCapsule();
