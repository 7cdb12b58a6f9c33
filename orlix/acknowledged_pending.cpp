// Weak stand-ins for acknowledged delivery (acknowledged.cpp), so that the library links before
// that module is in: its definitions replace these. Meanwhile a session without guaranteed
// delivery refuses guaranteed sends and receives nothing.
#include "orlix/orlix_internal.h"

namespace orlix {

__attribute__((weak)) void SendAcknowledged(OrlixPlayer&, OrlixPlayer&, const uint8_t*,
                                            uint32_t) {
  Raise(kOrlixUnsupported);
}

__attribute__((weak)) void PullPending(OrlixPlayer&) { Raise(kOrlixNoMessage); }

}  // namespace orlix
