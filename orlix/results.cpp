/*
 * Turns the transport's result values into the library's own codes through one constant table. A
 * failing transport call normally passes through RaiseOnFailure, which has MapResult search the
 * table and then throws the code found. Code that must judge a status itself calls MapResult
 * directly.
 */
#include "orlix/results_table.h"

#include <algorithm>

namespace orlix {

namespace {

using namespace plat::dp;

// Every failure of the transport the library names, with its code.
constexpr ResultCode kTable[] = {
    {DPERR_ACCESSDENIED, kOrlixAccessDenied},
    {DPERR_ACTIVEPLAYER, kOrlixActivePlayer},
    {DPERR_ALREADYINITIALIZED, kOrlixAlreadyInitialized},
    {DPERR_APPNOTSTARTED, kOrlixAppNotStarted},
    {DPERR_BUFFERTOOLARGE, kOrlixBufferTooLarge},
    {DPERR_BUFFERTOOSMALL, kOrlixBufferTooSmall},
    {DPERR_BUSY, kOrlixBusy},
    {DPERR_CANTADDPLAYER, kOrlixCantAddPlayer},
    {DPERR_CANTCREATEGROUP, kOrlixCantCreateGroup},
    {DPERR_CANTCREATEPLAYER, kOrlixCantCreatePlayer},
    {DPERR_CANTCREATEPROCESS, kOrlixCantCreateProcess},
    {DPERR_CANTCREATESESSION, kOrlixCantCreateSession},
    {DPERR_CAPSNOTAVAILABLE, kOrlixCapsNotAvailable},
    {DPERR_EXCEPTION, kOrlixException},
    {DPERR_GENERIC, kOrlixGeneric},
    {DPERR_INVALIDFLAGS, kOrlixInvalidFlags},
    {DPERR_INVALIDINTERFACE, kOrlixInvalidInterface},
    {DPERR_INVALIDOBJECT, kOrlixInvalidObject},
    {DPERR_INVALIDPARAMS, kOrlixInvalidParams},
    {CLASS_E_NOAGGREGATION, kOrlixInvalidParams},
    {DPERR_INVALIDPLAYER, kOrlixInvalidPlayer},
    {DPERR_NOCAPS, kOrlixNoCaps},
    {DPERR_NOCONNECTION, kOrlixNoConnection},
    {DPERR_NOINTERFACE, kOrlixNoInterface},
    {DPERR_NOMESSAGES, kOrlixNoMessages},
    {DPERR_NONAMESERVERFOUND, kOrlixNoNameServerFound},
    {DPERR_NOPLAYERS, kOrlixNoPlayers},
    {DPERR_NOSESSIONS, kOrlixNoSessions},
    {DPERR_NOTLOBBIED, kOrlixNotLobbied},
    {DPERR_OUTOFMEMORY, kOrlixOutOfMemory},
    {DPERR_PLAYERLOST, kOrlixPlayerLost},
    {DPERR_SENDTOOBIG, kOrlixSendTooBig},
    {DPERR_SESSIONLOST, kOrlixSessionLost},
    {DPERR_TIMEOUT, kOrlixTimeout},
    {DPERR_UNAVAILABLE, kOrlixUnavailable},
    {DPERR_UNKNOWNAPPLICATION, kOrlixUnknownApplication},
    {DPERR_UNSUPPORTED, kOrlixUnsupported},
    {DPERR_USERCANCEL, kOrlixUserCancel},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const ResultCode> ResultTable() { return kTable; }

int32_t MapResult(HRESULT result) {
  // Success has no row in the table; without this test it would come out as kOrlixOtherFailure
  // (-150).
  if (result == DP_OK) return kOrlixOk;
  // Rows need no order, as the search is linear. Two results may share a code: DPERR_INVALIDPARAMS
  // and CLASS_E_NOAGGREGATION both give -118.
  const auto hit = std::find_if(std::begin(kTable), std::end(kTable),
                                [&](const ResultCode& r) { return r.result == result; });
  return hit == std::end(kTable) ? kOrlixOtherFailure : hit->code;
}

void RaiseOnFailure(HRESULT result) {
  // Tests the sign, not equality with DP_OK: a positive status passes here, though MapResult would
  // give -150 for it. DPERR_TIMEOUT is thrown as -132.
  if (result < 0) Raise(MapResult(result));
}

}  // namespace orlix
