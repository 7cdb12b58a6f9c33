// Runs the command executors of the economy and of the units on a small fixture world with
// arguments taken from the input, as command capsules bring them: 16-bit words, territories by
// number, units by global identifier (or, for the unit steps, any record of the pool). Between
// the calls the production passes run, and the unit orders' passes and the turn reset's unit
// steps, after the orders, missions and retreat thresholds of units were set to any byte, as the
// army-stats command sets them. Whatever the arguments, no fatal assertion may be reached, and
// the pools, lists, cargo links and stocks stay sound. Colonists move between territories as the
// population command moves them, and the whole logistics phase may run between commands: moves
// keep every colonist, and morale stays within 0..100. Event slots may hold anything a damaged
// saved game could (type, territory, timer), black-market deals any arguments, and the
// random-event step runs at any turn: slots of unknown types are freed and the logs emptied.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "engine/game/global_ids.h"
#include "engine/economy/logistics.h"
#include "engine/economy/production_queue.h"
#include "engine/game/random_events.h"
#include "engine/military/end_of_turn.h"
#include "engine/military/missions.h"
#include "engine/military/movement.h"
#include "engine/military/units.h"
#include "engine/state/globals.h"
#include "engine/state/packed_arrays.h"
#include "engine/world/map.h"
#include "support/game_state_reset.h"
#include "support/production_fixture.h"
#include "support/unit_checks.h"
#include "fuzz_common.h"

namespace {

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

bool CarriesCargo(const tagArmy& a) { return a.type == SHIP_TRANSPORT || a.type == SIEGE_CRUISER; }

// Cargo links go both ways: a carrier's slots name live units that name it back, and a unit
// aboard something is listed by it.
void CheckCargo() {
  for (const tagArmy& a : armies) {
    if (a.type == NO_UNIT) continue;
    for (int slot = 0; slot < 3; ++slot) {
      const tagArmy* c = ResolveArmy(PACKED_GET(a.cargo, slot));
      if (c == nullptr) continue;
      Check(c->type != NO_UNIT);
      if (CarriesCargo(a)) {
        Check(ResolveArmy(PACKED_GET(c->cargo, 0)) == &a);
      } else {
        Check(slot == 0 && FindArmyOnboard(c, &a));
      }
    }
  }
}

// At most one seat's minefield lies in a territory.
void CheckMines() {
  for (int t = 1; t <= world.numTerritories; ++t) {
    const uint32_t mined = static_cast<uint32_t>(territory[t].isMined);
    Check((mined & (mined - 1)) == 0 && mined < (1u << NUM_SEATS));
  }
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

// The unit steps: a command byte from 0xE0 on picks one of them.
constexpr int kFirstUnitStep = 0xE0;
enum UnitStep { kMove, kDisband, kSetStats, kOrdersPass1, kOrdersPass2, kTurnReset, kUnitSteps };

// A unit as the input names it: a non-negative word is a global identifier, as a command
// brings it; a negative one picks any record of the pool, free ones and one past the end
// included, as a damaged or stale reference might.
tagArmy* UnitArg(int w) {
  if (w >= 0) return FindArmyByGlobalID(w);
  const int index = (-w) % (ARMY_POOL_SIZE + 1);
  return armies + index;
}

tagTer* TerritoryArg(int w) {
  return w >= 0 && w < NUM_TERRITORY_RECORDS ? &territory[w] : nullptr;
}

// A population move (0xD0) and the logistics phase (0xD1).
constexpr int kMovePopulationStep = 0xD0;
constexpr int kLogisticsStep = 0xD1;
// An event slot written as a saved game may bring it (0xD2), the random-event step at any turn
// (0xD3), a black-market deal with any arguments (0xD4).
constexpr int kEventSlotStep = 0xD2;
constexpr int kRandomEventsStep = 0xD3;
constexpr int kDealStep = 0xD4;

void WriteEventSlot(const std::function<int()>& word) {
  const int slot = (word() & 0x7FFF) % RANDOM_EVENT_SLOTS;
  RND_EVENT& ev = randomEvent[slot];
  ev.type = word();
  ev.t = TerRef{static_cast<uint32_t>(static_cast<uint16_t>(word()))};
  // A saved game holds a 32-bit timer: two words give every value, the extremes included.
  const int high = word();
  const int low = word();
  ev.timer = static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | static_cast<uint16_t>(low));
}

void RunRandomEvents(const std::function<int()>& word) {
  gameTurn = word();
  eventsOn = word() & 1;
  CreateRandomEvents();
  // Every slot left is one a handler knows, naming nothing or a territory of the planet.
  for (const RND_EVENT& ev : randomEvent) {
    Check(ev.type >= 0 && ev.type < RANDOM_EVENT_TYPES);
  }
  for (const auto& log : skirLog) {
    for (const SKIR_LOG& e : log) Check(e.whoDid == -1);
  }
}

int TotalPopulation() {
  int total = 0;
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) total += territory[t].population;
  return total;
}

void CheckMorale() {
  for (int t = 1; t <= world.numTerritories; ++t) {
    Check(territory[t].morale >= 0 && territory[t].morale <= 100);
  }
}

void RunPopulationMove(const std::function<int()>& word) {
  tagTer* s = TerritoryArg(word());
  tagTer* d = TerritoryArg(word());
  const int num = word();
  const int redistribute = word();
  const int shBuilding = word();
  const int shTask = word();
  const int before = TotalPopulation();
  const int credits = s != nullptr && IsSeat(s->owner) ? PACKED_GET(player[s->owner].materials, CREDITS) : 0;
  const int moved = _MovePopulation(s, d, num, redistribute, shBuilding, shTask);
  Check(TotalPopulation() == before);
  if (moved) {
    Check(PACKED_GET(player[s->owner].materials, CREDITS) == credits - (num + 3) / 4);
  }
}

// A few units to start from: troopers, a colonizer, a transport with a passenger, planes, a
// siege cruiser with its missile, a scout in another seat's land, a missile, and ships that hunt
// and hide. The seats know what the missions ask for.
void PlaceStartingUnits() {
  for (const int tech : {PROXIMITY_DETECTORS, UNCLOAKING, ADVANCED_CLOAKING, TARGETTING_COMPUTERS}) {
    technology[tech].whoKnows = 0x7;
  }
  CreateUnit(&territory[1], 0, INFANTRY1, 1);
  CreateUnit(&territory[1], 0, COLONIZER, 2);
  CreateUnit(&territory[2], 1, INFANTRY2, 3);
  CreateUnit(&territory[2], 1, PLANE1, 4);
  CreateUnit(&territory[6], 1, SHIP_TRANSPORT, 5);
  CreateUnit(&territory[6], 1, INFANTRY1, 6);
  CreateUnit(&territory[6], 1, SIEGE_CRUISER, 7);
  CreateUnit(&territory[3], 0, PLANE2, 8);
  CreateUnit(&territory[2], 0, SCOUT, 9);
  CreateUnit(&territory[1], 0, MISSILEUNIT1, 10);
  CreateUnit(&territory[6], 0, SUBMARINE, 11);
  CreateUnit(&territory[6], 1, DESTROYER, 12);
  CreateUnit(&territory[4], 1, SEA_COLONIZER, 13);
  CreateUnit(&territory[5], 0, COLONIZER, 14);
  territory[4].isSeaShelf = 1;
}

// The turn reset's unit steps, as the turn loop runs them.
void ResetTurnUnits() {
  MarkPlaneRanges();
  for (int t = 1; t <= world.numTerritories; ++t) {
    ResetUnits(&territory[t]);
    FixOverstacking(&territory[t]);
  }
}

void RunUnitStep(int step, const std::function<int()>& word) {
  switch (step % kUnitSteps) {
    case kMove: {
      tagArmy* a = UnitArg(word());
      tagTer* dst = TerritoryArg(word());
      const int home = word();
      _MoveUnit(a, dst, home == 0 ? nullptr : TerritoryArg(home));
      break;
    }
    case kDisband:
      _DisbandUnit(UnitArg(word()));
      break;
    case kSetStats: {
      tagArmy* a = LiveUnit(UnitArg(word()));
      const int stats = word();
      const int retreat = word();
      if (a == nullptr) break;
      a->orders = static_cast<int8_t>(stats);
      a->mission = static_cast<int8_t>(stats >> 8);
      a->retreat = static_cast<int8_t>(retreat);
      break;
    }
    case kOrdersPass1:
      ProcessUnitOrders(1);
      break;
    case kOrdersPass2:
      ProcessUnitOrders(2);
      break;
    case kTurnReset:
      ResetTurnUnits();
      break;
    default:
      break;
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
  PlaceStartingUnits();
  for (int steps = 0; pos < size && steps < 64; ++steps) {
    const int cmd = byte();
    if (cmd == kMovePopulationStep) {
      RunPopulationMove([&] { return word(EconomyArg::kAmount); });
    } else if (cmd == kLogisticsStep) {
      LogisticsPhase();
    } else if (cmd == kEventSlotStep) {
      WriteEventSlot([&] { return word(EconomyArg::kAmount); });
    } else if (cmd == kRandomEventsStep) {
      RunRandomEvents([&] { return word(EconomyArg::kAmount); });
    } else if (cmd == kDealStep) {
      const int who = word(EconomyArg::kAmount);
      const int where = word(EconomyArg::kAmount);
      const int what = word(EconomyArg::kAmount);
      AddSkirLog(who, where, what, word(EconomyArg::kAmount));
    } else if (cmd >= kFirstUnitStep) {
      RunUnitStep(cmd - kFirstUnitStep, [&] { return word(EconomyArg::kId); });
    } else {
      RunEconomyStep(cmd, word);
    }
    CheckUnits();
    CheckCargo();
    Check(FirstUncleanFreeRecord() < 0);
    CheckMines();
    CheckStocks();
    CheckMorale();
  }
  return 0;
}
