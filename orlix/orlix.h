// The network library's exported interface: 24 plain functions over opaque 32-bit handles.
// Every function returns zero or a positive value on success and a negative code on failure
// (orlix/results.h); nothing else ever reaches the caller. A handle is never 0; a null,
// deleted or foreign handle (a session given where a player is asked for) answers
// kOrlixInvalidObject (-117).
#pragma once
#include <cstdint>

#if defined(ORLIX_BUILDING)
#define ORLIX_EXPORT __attribute__((visibility("default")))
#else
#define ORLIX_EXPORT
#endif

extern "C" {

typedef uint32_t OrlixHandle;

// Root: one per application identifier (16 bytes).
ORLIX_EXPORT int32_t Orlix_Initialize(OrlixHandle* root, const uint8_t* application);
ORLIX_EXPORT int32_t Orlix_Cleanup(OrlixHandle root);
ORLIX_EXPORT int32_t Orlix_GetVersion(OrlixHandle root);
ORLIX_EXPORT int32_t Orlix_FindServices(OrlixHandle root, const OrlixHandle** services);

// Services: one per provider of the transport.
ORLIX_EXPORT int32_t OrlixService_GetName(OrlixHandle service, char* buffer, int32_t size);
ORLIX_EXPORT int32_t OrlixService_GetType(OrlixHandle service);
ORLIX_EXPORT int32_t OrlixService_ConnectToIPAddress(OrlixHandle service, const char* address);
ORLIX_EXPORT int32_t OrlixService_FindSessions(OrlixHandle service, const OrlixHandle** sessions);
ORLIX_EXPORT int32_t OrlixService_CreateSession(OrlixHandle service, OrlixHandle* session,
                                                const char* name, uint32_t maxPlayers);

// Sessions.
ORLIX_EXPORT int32_t OrlixSession_GetName(OrlixHandle session, char* buffer, int32_t size);
ORLIX_EXPORT int32_t OrlixSession_FindPlayers(OrlixHandle session, const OrlixHandle** players);
ORLIX_EXPORT int32_t OrlixSession_Join(OrlixHandle session);
ORLIX_EXPORT int32_t OrlixSession_CreatePlayer(OrlixHandle session, OrlixHandle* player,
                                               const char* name);

// Players.
ORLIX_EXPORT int32_t OrlixPlayer_GetName(OrlixHandle player, char* buffer, int32_t size);
ORLIX_EXPORT int32_t OrlixPlayer_SetName(OrlixHandle player, const char* name);
ORLIX_EXPORT int32_t OrlixPlayer_BroadcastMessageGuaranteed(OrlixHandle from, const void* data,
                                                            uint32_t size);
ORLIX_EXPORT int32_t OrlixPlayer_BroadcastMessageDatagram(OrlixHandle from, const void* data,
                                                          uint32_t size);
ORLIX_EXPORT int32_t OrlixPlayer_SendMessageGuaranteed(OrlixHandle from, OrlixHandle to,
                                                       const void* data, uint32_t size);
ORLIX_EXPORT int32_t OrlixPlayer_SendMessageDatagram(OrlixHandle from, OrlixHandle to,
                                                     const void* data, uint32_t size);
ORLIX_EXPORT int32_t OrlixPlayer_GetMessage(OrlixHandle player, OrlixHandle* message);
ORLIX_EXPORT int32_t OrlixPlayer_SetData(OrlixHandle player, const void* data, uint32_t size);
ORLIX_EXPORT int32_t OrlixPlayer_GetData(OrlixHandle player, const void** data);

// Messages.
ORLIX_EXPORT int32_t OrlixMessage_GetInfo(OrlixHandle message, OrlixHandle* player);
ORLIX_EXPORT int32_t OrlixMessage_GetBuffer(OrlixHandle message, const void** data);

}  // extern "C"
