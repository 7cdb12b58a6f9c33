// The socket backend of the transport (dp.h): two providers over the machine's sockets.
//
//   "TCP/IP Internet Connection": every message over the TCP connections that join each pair of
//   machines of a session, so guaranteed delivery comes from the provider (caps 0x40).
//   "IPX LAN Connection (UDP)": messages without DPSEND_GUARANTEED go as UDP datagrams, which
//   may be lost or duplicated but never arrive behind a later one from the same machine
//   (caps 0); everything else still goes over the connections.
//
// Sessions are found by probing the configured addresses; a host listens on the first free of
// eight ports from the base port. The settings come from network.ini of the current folder,
// read when the backend is first used.
#pragma once

#include "platform/net/dp.h"
#include "platform/net/socket_node.h"

namespace plat::dp {

// Settings for the objects made from now on, in place of network.ini (tests; null: the file).
void SetSocketSettings(const sock::Settings* settings);

// The node behind a socket DirectPlay object, for tests that look at what it counted; null for
// an object of another backend or one without a provider yet.
const sock::Node* SocketNodeOf(DirectPlay* object);

}  // namespace plat::dp
