// Results of the transport's calls (dp.h). Failures are negative, success is DP_OK (0). The
// numbers are the transport's own; callers compare with these names, never with literals.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace plat::dp {

using plat::FAILED;
using plat::HRESULT;
using plat::SUCCEEDED;

constexpr HRESULT DP_OK = 0;

// One failure per condition, numbered in the alphabetical order of the names.
constexpr HRESULT kResultBase = MakeHresult(0x8A4B0000u);
constexpr HRESULT DPERR_ACCESSDENIED = kResultBase + 1;       // not this machine's player
constexpr HRESULT DPERR_ACTIVEPLAYER = kResultBase + 2;
constexpr HRESULT DPERR_ALREADYINITIALIZED = kResultBase + 3; // open twice, connection set twice
constexpr HRESULT DPERR_APPNOTSTARTED = kResultBase + 4;
constexpr HRESULT DPERR_BUFFERTOOLARGE = kResultBase + 5;     // shared data above the limit
constexpr HRESULT DPERR_BUFFERTOOSMALL = kResultBase + 6;     // the size in/out holds the need
constexpr HRESULT DPERR_BUSY = kResultBase + 7;
constexpr HRESULT DPERR_CANTADDPLAYER = kResultBase + 8;      // the session is full
constexpr HRESULT DPERR_CANTCREATEGROUP = kResultBase + 9;
constexpr HRESULT DPERR_CANTCREATEPLAYER = kResultBase + 10;
constexpr HRESULT DPERR_CANTCREATEPROCESS = kResultBase + 11;
constexpr HRESULT DPERR_CANTCREATESESSION = kResultBase + 12;
constexpr HRESULT DPERR_CAPSNOTAVAILABLE = kResultBase + 13;
constexpr HRESULT DPERR_EXCEPTION = kResultBase + 14;
constexpr HRESULT DPERR_GENERIC = kResultBase + 15;
constexpr HRESULT DPERR_INVALIDFLAGS = kResultBase + 16;
constexpr HRESULT DPERR_INVALIDINTERFACE = kResultBase + 17;
constexpr HRESULT DPERR_INVALIDOBJECT = kResultBase + 18;
constexpr HRESULT DPERR_INVALIDPARAMS = kResultBase + 19;
constexpr HRESULT DPERR_INVALIDPLAYER = kResultBase + 20;     // no such player in the session
constexpr HRESULT DPERR_NOCAPS = kResultBase + 21;
constexpr HRESULT DPERR_NOCONNECTION = kResultBase + 22;      // no session open, or no provider
constexpr HRESULT DPERR_NOINTERFACE = kResultBase + 23;       // that interface level is not offered
constexpr HRESULT DPERR_NOMESSAGES = kResultBase + 24;        // nothing to receive
constexpr HRESULT DPERR_NONAMESERVERFOUND = kResultBase + 25;
constexpr HRESULT DPERR_NOPLAYERS = kResultBase + 26;
constexpr HRESULT DPERR_NOSESSIONS = kResultBase + 27;        // no such session to join
constexpr HRESULT DPERR_NOTLOBBIED = kResultBase + 28;
constexpr HRESULT DPERR_OUTOFMEMORY = kResultBase + 29;
constexpr HRESULT DPERR_PLAYERLOST = kResultBase + 30;        // the receiver has left or was lost
constexpr HRESULT DPERR_SENDTOOBIG = kResultBase + 31;        // above kMaxMessageSize
constexpr HRESULT DPERR_SESSIONLOST = kResultBase + 32;       // this machine is out of its session
constexpr HRESULT DPERR_TIMEOUT = kResultBase + 33;
constexpr HRESULT DPERR_UNAVAILABLE = kResultBase + 34;       // no such provider / cannot be made
constexpr HRESULT DPERR_UNKNOWNAPPLICATION = kResultBase + 35;
constexpr HRESULT DPERR_UNSUPPORTED = kResultBase + 36;
constexpr HRESULT DPERR_USERCANCEL = kResultBase + 37;
// The object system's answer to a creation asked to aggregate an outer object.
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x8A4B0100u);
// The status of an open or enumeration that was asked to return its status and has not finished
// (no backend here answers it: joins finish or fail). Deliberately not among kNamedResults.
constexpr HRESULT DPERR_CONNECTING = MakeHresult(0x8A4B0200u);

struct NamedResult {
  HRESULT result;
  const char* name;
};

// Every failure above except DPERR_CONNECTING, the 37 DPERR_ names in alphabetical order and
// then CLASS_E_NOAGGREGATION.
inline constexpr int kNamedResultCount = 38;
extern const NamedResult kNamedResults[kNamedResultCount];

// The name of a result ("DP_OK", "DPERR_...", "CLASS_E_NOAGGREGATION", "DPERR_CONNECTING"), or
// null for a value none of them has.
const char* ResultName(HRESULT result);

}  // namespace plat::dp
