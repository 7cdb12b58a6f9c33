// What a transport holds: the cargo queries that the reachability search (boarding) and the
// unit rules share. They only read records, so they sit on the game state alone.
#pragma once
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/state/unit_types.h"

inline constexpr int CARGO_SLOTS = 3;

// Index of the first empty cargo slot of a, -1 when all three hold something.
inline int FreeCargoSlot(const tagArmy* a) {
  for (int i = 0; i < CARGO_SLOTS; ++i) {
    if (PACKED_GET(a->cargo, i).IsNull()) return i;
  }
  return -1;
}

// The first sea transport with a free cargo slot, starting at army and following nextArmy.
inline tagArmy* FindTransport(tagArmy* army) {
  tagArmy* a = army;
  // A list never holds more than the pool; the bound also stops a damaged chain.
  for (int n = 0; a != nullptr && n < ARMY_POOL_SIZE; ++n) {
    if (a->type == SHIP_TRANSPORT && FreeCargoSlot(a) >= 0) return a;
    a = ResolveArmy(a->nextArmy);
  }
  return nullptr;
}
