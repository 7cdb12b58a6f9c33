// Acknowledged delivery: an alternating-bit stop-and-wait protocol between each pair of players,
// run over the transport's unguaranteed messages in sessions whose provider does not guarantee
// delivery itself.
//
// Every packet starts with a 4-byte little-endian tag: 1 or 2 for data (the caller's bytes
// follow), 3 to acknowledge a tag-1 packet, 4 a tag-2 packet (exactly 4 bytes). Each side keeps,
// in its object of the peer, the link state of its sends to the peer (1 idle, next tag 1; 2 tag 1
// out; 3 idle, next tag 2; 4 tag 2 out) and the tag the peer's next new data must carry. Copies
// of data already taken are acknowledged again and dropped, so each pair's messages are queued
// once, in the order they were sent.
//
// SendAcknowledged and PullPending are declared with the rest of the library's operations
// (orlix/orlix_internal.h); the steps below are theirs, exposed for the tests.
#pragma once
#include <cstdint>

#include "orlix/orlix_internal.h"

namespace orlix {

inline constexpr uint32_t kTagBytes = 4;
inline constexpr uint32_t kTagData1 = 1;
inline constexpr uint32_t kTagData2 = 2;
inline constexpr uint32_t kTagAck1 = 3;  // acknowledges a tag-1 packet
inline constexpr uint32_t kTagAck2 = 4;  // acknowledges a tag-2 packet

// The tag of a received packet: raises kOrlixProtocolError for a packet too short to hold one,
// a tag outside 1 to 4, or an acknowledgement carrying bytes after its tag.
uint32_t PacketTag(const uint8_t* packet, uint32_t size);

// Acknowledges a received data packet (tag 1 or 2) of peer and, unless it is a copy of one
// already taken, queues its bytes after the tag for local as a message from peer.
void AcceptPacket(OrlixPlayer& local, const uint8_t* packet, uint32_t size, uint32_t tag,
                  OrlixPlayer& peer);

// Takes packets from peer until one data packet has been accepted; stray acknowledgements are
// dropped on the way. Raises kOrlixNoMessage when nothing (more) waits from peer.
void PullFromPeer(OrlixPlayer& local, OrlixPlayer& peer);

}  // namespace orlix
