// Runs the economy's command executors on a small fixture world with arguments taken from the
// input, as command capsules bring them: 16-bit words, territories by number. Between the calls
// the production passes run. Whatever the arguments, no fatal assertion may be reached, and the
// pools, lists and stocks stay sound.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/economy/production_queue.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Every unit in use sits in one list of its own territory, and the free list holds the rest.
void CheckUnits() {
  int used = 0;
  for (const tagArmy& a : armies) {
    if (a.type == NO_UNIT) continue;
    ++used;
    tagTer* t = ResolveTerritory(a.curTerritory);
    Check(t != nullptr);
    Check(IsArmyInList(&a, DefendersOf(t)) != IsArmyInList(&a, InvadersOf(t)));
  }
  Check(used < ARMY_POOL_SIZE);
  int free = 0;
  for (const tagArmy* a = freeArmies; a != nullptr && free <= ARMY_POOL_SIZE;
       a = ResolveArmy(a->nextArmy)) {
    Check(a->type == NO_UNIT);
    ++free;
  }
  Check(free == ARMY_POOL_SIZE - used);
}

void CheckStocks() {
  for (int p = 0; p < NUM_SEATS; ++p) Check(PACKED_GET(player[p].materials, CREDITS) >= 0);
  for (int t = 1; t <= world.numTerritories; ++t) {
    for (int m = 1; m < TOTAL_MATERIALS; ++m) Check(PACKED_GET(territory[t].materials, m) >= 0);
    Check(territory[t].population >= 0);
    for (int uq = LAND_QUEUE; uq <= SPECIAL_QUEUE; ++uq) {
      const UnitList* q = GetQueuePointer(&territory[t], uq);
      Check(q == nullptr || q->Length() <= MAX_QUEUE_ENTRIES);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetGameState();
  BuildEconomyWorld();
  territory[1].fCircularQueue = 0x3E;  // every queue repeats
  // The input is a stream of capsules: one byte of command, then 16-bit words.
  size_t pos = 0;
  const auto byte = [&]() -> int { return pos < size ? data[pos++] : 0; };
  const auto word = [&](EconomyArg) {
    const int lo = byte();
    const int hi = byte();
    return static_cast<int>(static_cast<int16_t>(lo | (hi << 8)));
  };
  for (int steps = 0; pos < size && steps < 64; ++steps) {
    RunEconomyStep(byte(), word);
    CheckUnits();
    CheckStocks();
  }
  return 0;
}
