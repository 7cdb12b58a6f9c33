// The unit list answered without a player, for drivers of the commands that open it: each call is
// recorded in screenStandIns as "RunUnitListDialog" with the building's settlement tile (-1 for
// none, the editor's full list), and answers the number queued there for it (else 0, as Cancel).
#pragma once

#include "engine/state/building_record.h"
#include "screens/screens_services.h"
#include "screens/unit_list.h"

inline int RecordedUnitList(tagBuilding* bld) {
  return screenStandIns.CallWith("RunUnitListDialog", {bld != nullptr ? static_cast<int>(bld->position) : -1});
}

// Until the next state reset.
inline void RecordUnitLists() { unitListAnswer = RecordedUnitList; }
