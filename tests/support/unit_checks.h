// Checks of the unit pool shared by the tests and the fuzz targets.
#pragma once
#include <cstring>

#include "engine/state/globals.h"

// Free records hold nothing but their free-list links: allocation hands them out as they are.
// The index of the first one that does, or -1.
inline int FirstUncleanFreeRecord() {
  for (const tagArmy& a : armies) {
    if (a.type != NO_UNIT) continue;
    tagArmy copy = a;
    copy.nextArmy = NO_ARMY_REF;
    copy.prevArmy = NO_ARMY_REF;
    const tagArmy zero{};
    if (std::memcmp(&copy, &zero, sizeof copy) != 0) return static_cast<int>(&a - armies);
  }
  return -1;
}
