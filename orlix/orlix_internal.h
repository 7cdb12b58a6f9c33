// Operations shared inside the library: the services and sessions (services.cpp), players and
// receiving (players.cpp) and acknowledged delivery (acknowledged.cpp). Each raises its failure
// code (orlix/results.h); the exports catch it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "orlix/objects.h"
#include "orlix/results_table.h"
#include "orlix/transport.h"

namespace orlix {

// --- services and sessions ---------------------------------------------------------------------

// 1 IPX, 2 TCP/IP, 3 serial, 4 modem, 0 any other provider.
int32_t ServiceType(const OrlixService& service);
// Gives the service its transport object (level 3 where offered, else level 2) unless it has one.
void EnsureDirectPlay(OrlixService& service);
// Ends the service's background session search, if one runs.
void StopSessionEnumeration(OrlixService& service);
// Reads the session's guaranteed-delivery flag and resend period from the transport's caps.
void ReadCaps(OrlixSession& session);
// The transport object of the session's service; raises the no-connection code without one.
DirectPlay& DirectPlayOf(OrlixSession& session);
// Enumerates the session's players once and appends the ones the list does not hold yet,
// without pruning or touching the array the caller holds; failures are swallowed (the caller
// then finds the player still missing).
void AddNewPlayers(OrlixSession& session);

// The Find calls: each reconciles its parent's list with what the transport reports, stores
// the new array with its count and returns the count (orlix/objects.h).
int32_t FindServices(Orlix& root, const OrlixHandle** out);
int32_t FindSessions(OrlixService& service, const OrlixHandle** out);
int32_t FindPlayers(OrlixSession& session, const OrlixHandle** out);
void ConnectToIPAddress(OrlixService& service, const char* address);
OrlixSession& CreateSession(OrlixService& service, const char* name, uint32_t maxPlayers);
void JoinSession(OrlixSession& session);

// --- players -----------------------------------------------------------------------------------

OrlixPlayer& CreatePlayer(OrlixSession& session, const char* name);
// Copies name into buffer, cut to size - 1 characters and terminated; writes nothing for a size
// of 0 or less. Returns the whole name's length.
int32_t CopyName(const std::string& name, char* buffer, int32_t size);
void SetName(OrlixPlayer& player, const char* name);
void SetData(OrlixPlayer& player, const void* data, uint32_t size);
int32_t GetData(OrlixPlayer& player, const void** out);
void SendDatagram(OrlixPlayer& from, OrlixPlayer& to, const void* data, uint32_t size);
void BroadcastDatagram(OrlixPlayer& from, const void* data, uint32_t size);
void SendGuaranteed(OrlixPlayer& from, OrlixPlayer& to, const void* data, uint32_t size);
void BroadcastGuaranteed(OrlixPlayer& from, const void* data, uint32_t size);

// --- receiving ---------------------------------------------------------------------------------

// The one receive step: takes a message matching flags (DPRECEIVE_...) into block, growing it
// as the transport asks, and returns its size. *from and *to are in/out as the transport has
// them. Nothing waiting raises kOrlixNoMessage; other failures their translated code.
uint32_t ReceiveInto(DirectPlay& directPlay, DPID* from, DPID* to, std::vector<uint8_t>& block,
                     uint32_t flags);
// Appends a copy of the bytes to receiver's queue as a message from sender.
OrlixMessage& QueueMessage(OrlixPlayer& receiver, const OrlixPlayer& sender, const uint8_t* bytes,
                           uint32_t size);

// Takes in what waits for the player, drops the message handed out before and hands out the
// oldest queued one (kOrlixNoMessage when none).
int32_t GetMessage(OrlixPlayer& player, OrlixHandle* out);
// The message's kind, 1 to 7, and for kinds 1, 2, 3 and 6 its player through out.
int32_t GetInfo(const OrlixMessage& message, OrlixHandle* out);
int32_t GetBuffer(const OrlixMessage& message, const void** out);

// The message OrlixPlayer_GetMessage last handed out; raises kOrlixNoMessage when none is.
OrlixHandle CurrentMessage(OrlixPlayer& player);
// For a system message of a known type, 0 (a name change also looks up its player:
// kOrlixUnknownPlayer when absent); kOrlixNotSystemMessage for a data message,
// kOrlixUnknownSystemType for any other type. Returns the code rather than raising it.
int32_t CheckSystemMessage(const OrlixMessage& message);

// --- acknowledged delivery (acknowledged.cpp) ---------------------------------------------------

// Delivers one data packet to receiver and waits for its acknowledgement.
void SendAcknowledged(OrlixPlayer& sender, OrlixPlayer& receiver, const uint8_t* data,
                      uint32_t size);
// The receive step of OrlixPlayer_GetMessage in a session without guaranteed delivery: at most
// one system message and one data packet per other player; kOrlixNoMessage when nothing came.
void PullPending(OrlixPlayer& local);

}  // namespace orlix
