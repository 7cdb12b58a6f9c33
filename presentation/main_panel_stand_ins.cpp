#include "presentation/main_panel_stand_ins.h"

#include "platform/state_reset.h"

StandInRecord viewStandIns;

void SelectBuilding() { viewStandIns.Call("SelectBuilding"); }

void DemolishBuilding() { viewStandIns.Call("DemolishBuilding"); }

KESTRANE_STATE_RESET(kResetState, [] {
  viewStandIns = StandInRecord{};
});
