// Runs the economy's command executors on a small fixture world with arguments taken from the
// input, as command capsules bring them: 16-bit words, territories by number. Between the calls
// the production passes run. Whatever the arguments, no fatal assertion may be reached, and the
// pools, lists and stocks stay sound.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/economy/buildings.h"
#include "engine/economy/materials.h"
#include "engine/economy/production.h"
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

// The input read as a capsule stream: one byte of command, then 16-bit words.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return pos_ < size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int16_t Word() {
    const uint8_t lo = Byte();
    const uint8_t hi = Byte();
    return static_cast<int16_t>(lo | (hi << 8));
  }
  // A territory as a capsule names it: its number, which the command layer turns into a record
  // only inside the table.
  tagTer* Territory() {
    const uint16_t n = static_cast<uint16_t>(Word());
    return n < NUM_TERRITORY_RECORDS ? &territory[n] : nullptr;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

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
  Reader in(data, size);
  for (int steps = 0; in.More() && steps < 64; ++steps) {
    switch (in.Byte() % 8) {
      case 0: {
        tagTer* t = in.Territory();
        const int p = in.Word();
        _QueueUnit(t, p, in.Word());
        break;
      }
      case 1: {
        tagTer* t = in.Territory();
        const int p = in.Word();
        const int uq = in.Word();
        _UnQueueUnit(t, p, uq, in.Word());
        break;
      }
      case 2: {
        tagTer* s = in.Territory();
        tagTer* d = in.Territory();
        int32_t amounts[TOTAL_MATERIALS];
        for (int32_t& a : amounts) a = in.Word();
        _TransferMaterials(s, d, amounts);
        break;
      }
      case 3: {
        tagTer* s = in.Territory();
        tagTer* d = in.Territory();
        const int type = in.Word();
        const int amount = in.Word();
        _SellMaterials(s, d, type, amount, in.Word());
        break;
      }
      case 4: {
        tagTer* t = in.Territory();
        const int type = in.Word();
        const int where = in.Word();
        _StartConstruction(t, type, where, in.Word());
        break;
      }
      case 5: {
        tagTer* t = in.Territory();
        const int who = in.Word();
        const int type = in.Word();
        CreateUnit(t, who, type, in.Word());
        break;
      }
      case 6:
        ProcessBuildings(1, 1);
        ProcessBuildings(2, 1);
        break;
      default:
        BuildingsCollectMaterials();
        break;
    }
    CheckUnits();
    CheckStocks();
  }
  return 0;
}
