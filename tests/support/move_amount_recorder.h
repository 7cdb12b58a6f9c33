// The move-amount dialog answered without a player, for drivers of the world map's drops: each
// call is recorded in screenStandIns as "RunMoveStuffDialog" with its type, amount available and
// price of one, and answers the number queued there for it (else 0, as Cancel).
#pragma once

#include "screens/move_amount.h"
#include "screens/screens_services.h"

inline int RecordedMoveAmount(int type, int available, int unitCost) {
  return screenStandIns.CallWith("RunMoveStuffDialog", {type, available, unitCost});
}

// Until the next state reset.
inline void RecordMoveAmounts() { moveStuffAnswer = RecordedMoveAmount; }
