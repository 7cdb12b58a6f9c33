#include "presentation/main_panel_stand_ins.h"

#include "platform/state_reset.h"

StandInRecord viewStandIns;
int32_t showFlatBuildings = 0;

void ToggleFlatBuildings() {
  viewStandIns.Call("ToggleFlatBuildings");
  showFlatBuildings = showFlatBuildings == 0 ? 1 : 0;
}

KESTRANE_STATE_RESET(kResetState, [] {
  viewStandIns = StandInRecord{};
  showFlatBuildings = 0;
});
