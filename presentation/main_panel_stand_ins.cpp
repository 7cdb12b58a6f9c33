/*
 * Holds the record of calls to unbuilt views, emptied on state reset.
 */
#include "presentation/main_panel_stand_ins.h"

#include "platform/state_reset.h"

StandInRecord viewStandIns;

KESTRANE_STATE_RESET(kResetState, [] {
  viewStandIns = StandInRecord{};
});
