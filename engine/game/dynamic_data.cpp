/*
 * Puts the lists that territories and players refer to into their empty starting state.
 */
#include "engine/game/dynamic_data.h"

#include "ai/ai_services.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/state/globals.h"

void InitDynamicData() {
  InitAllJobs();
  for (auto& t : territory) {
    t.pQLandQueue = UnitListRef{0};
    t.pQSeaQueue = UnitListRef{0};
    t.pQAirQueue = UnitListRef{0};
    t.pQMissileQueue = UnitListRef{0};
    t.pQSpecialQueue = UnitListRef{0};
  }
  for (auto& p : player) p.headTech = TechNodeRef{0};
  // The references are zeroed first, so no record still names a list when the lists are released.
  ReleaseAllUnitLists();
  ReleaseAllTechQueues();
}
