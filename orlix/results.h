// The network library's results: its own conditions (-1 to -8) and the transport's failures
// translated into -100 to -136, or -150 for a failure the table does not name.
#pragma once
#include <cstdint>

namespace orlix {

// The library's own conditions.
inline constexpr int32_t kOrlixOk = 0;
inline constexpr int32_t kOrlixNoMemory = -1;          // an object, copy, array or block
inline constexpr int32_t kOrlixNoMessage = -2;         // nothing waiting
inline constexpr int32_t kOrlixUnknownSystemType = -3; // a system message of an unknown type
inline constexpr int32_t kOrlixNotSystemMessage = -4;  // a data message given to the system check
inline constexpr int32_t kOrlixUnknownPlayer = -5;     // identifier not in the session's list
inline constexpr int32_t kOrlixUnknownSession = -6;    // instance not in the service's list
inline constexpr int32_t kOrlixNotTcpIp = -7;          // binding a service that is not TCP/IP
inline constexpr int32_t kOrlixProtocolError = -8;     // a packet tag outside 1 to 4

// The transport's failures, in the alphabetical order of their names.
inline constexpr int32_t kOrlixAccessDenied = -100;
inline constexpr int32_t kOrlixActivePlayer = -101;
inline constexpr int32_t kOrlixAlreadyInitialized = -102;
inline constexpr int32_t kOrlixAppNotStarted = -103;
inline constexpr int32_t kOrlixBufferTooLarge = -104;
inline constexpr int32_t kOrlixBufferTooSmall = -105;
inline constexpr int32_t kOrlixBusy = -106;
inline constexpr int32_t kOrlixCantAddPlayer = -107;
inline constexpr int32_t kOrlixCantCreateGroup = -108;
inline constexpr int32_t kOrlixCantCreatePlayer = -109;
inline constexpr int32_t kOrlixCantCreateProcess = -110;
inline constexpr int32_t kOrlixCantCreateSession = -111;
inline constexpr int32_t kOrlixCapsNotAvailable = -112;
inline constexpr int32_t kOrlixException = -113;
inline constexpr int32_t kOrlixGeneric = -114;
inline constexpr int32_t kOrlixInvalidFlags = -115;
inline constexpr int32_t kOrlixInvalidInterface = -116;
inline constexpr int32_t kOrlixInvalidObject = -117;   // also every null, deleted or foreign handle
inline constexpr int32_t kOrlixInvalidParams = -118;
inline constexpr int32_t kOrlixInvalidPlayer = -119;
inline constexpr int32_t kOrlixNoCaps = -120;
inline constexpr int32_t kOrlixNoConnection = -121;
inline constexpr int32_t kOrlixNoInterface = -122;
inline constexpr int32_t kOrlixNoMessages = -123;      // never leaves the library: -2 instead
inline constexpr int32_t kOrlixNoNameServerFound = -124;
inline constexpr int32_t kOrlixNoPlayers = -125;
inline constexpr int32_t kOrlixNoSessions = -126;
inline constexpr int32_t kOrlixNotLobbied = -127;
inline constexpr int32_t kOrlixOutOfMemory = -128;
inline constexpr int32_t kOrlixPlayerLost = -129;
inline constexpr int32_t kOrlixSendTooBig = -130;
inline constexpr int32_t kOrlixSessionLost = -131;
inline constexpr int32_t kOrlixTimeout = -132;
inline constexpr int32_t kOrlixUnavailable = -133;     // no level-3 transport: the game tells the user
inline constexpr int32_t kOrlixUnknownApplication = -134;
inline constexpr int32_t kOrlixUnsupported = -135;
inline constexpr int32_t kOrlixUserCancel = -136;
inline constexpr int32_t kOrlixOtherFailure = -150;

// A failing operation throws its code; every export catches it (orlix/exports.cpp), so nothing
// of it crosses the library's boundary.
struct OrlixError {
  int32_t code;
};
[[noreturn]] void Raise(int32_t code);

}  // namespace orlix
