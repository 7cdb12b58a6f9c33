#include "engine/game/global_ids.h"

#include <cstdio>

#include "engine/game/debug_aids.h"
#include "engine/state/globals.h"
#include "platform/state_reset.h"

uint32_t curGlobalID = 0;

namespace {

// A record is live while it has a type; free records are zero throughout.
bool IdentifierInUse(uint16_t id) {
  for (const tagBuilding& b : building) {
    if (b.type != 0 && b.globalID == id) return true;
  }
  for (const tagArmy& a : armies) {
    if (a.type != 0 && a.globalID == id) return true;
  }
  return false;
}

}  // namespace

uint16_t GetGlobalID() {
  for (;;) {
    // Past 2^32 the counter stays in the 16-bit cycle.
    if (++curGlobalID == 0) curGlobalID = 0x10000;
    const auto id = static_cast<uint16_t>(curGlobalID & 0xFFFF);
    if (id == 0) continue;  // 0 names no record
    // A loaded game may carry a counter below identifiers its records hold, so the pools are
    // checked before the counter first wraps as well as after.
    if (!IdentifierInUse(id)) return id;
  }
}

void KeepCounterUpTo(uint16_t id) {
  const auto ahead = static_cast<uint16_t>(id - static_cast<uint16_t>(curGlobalID & 0xFFFF));
  if (ahead != 0 && ahead < 0x8000) curGlobalID += ahead;
}

tagBuilding* FindBuildingByGlobalID(int buildID) {
  const auto id = static_cast<uint16_t>(buildID & 0xFFFF);
  for (tagBuilding& b : building) {
    if (b.globalID == id) return &b;
  }
  char text[80];
  std::snprintf(text, sizeof text, "NULL building from FindBuildingByGlobalID, looking for: %X",
                static_cast<unsigned>(id));
  DebugMessage(text);
  return nullptr;
}

tagArmy* FindArmyByGlobalID(int armyID) {
  const auto id = static_cast<uint16_t>(armyID & 0xFFFF);
  for (tagArmy& a : armies) {
    if (a.globalID == id) return &a;
  }
  char text[80];
  std::snprintf(text, sizeof text, "NULL army from FindArmyByGlobalID, looking for: %X",
                static_cast<unsigned>(id));
  DebugMessage(text);
  return nullptr;
}

KESTRANE_STATE_RESET(kResetState, [] {
  curGlobalID = 0;
});
