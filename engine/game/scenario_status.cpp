#include "engine/game/scenario_status.h"

#include "engine/economy/production_queue.h"
#include "engine/game/race_abilities.h"
#include "engine/state/globals.h"
#include "engine/world/map.h"

namespace {
constexpr int kNewOwnerMorale = 80;
constexpr int kLoyalMorale = 100;
constexpr int kNewOwnerMoraleRow = 27;
}  // namespace

// Placeholder until the surrender rule is written: the seat stays in the game.

void _Surrender(int who) {}

void TestHumanSurrender() {}
void SelectHumanTech() {}

void SetNewTerritoryOwner(tagTer* t, int owner) {
  if (!IsTerritoryRecord(t)) return;
  const bool seat = IsSeat(owner);
  t->peopleStarved = 0;
  t->population = 0;
  t->localTax = 0;
  t->fCircularQueue = 0;
  t->owner = seat ? static_cast<int8_t>(owner) : OWNER_NONE;
  // What the old owner had ordered goes with the old owner: the queues start empty.
  CreateTerritoryQueues(t);
  if (seat) {
    const bool loyal = SeatAbility(owner, kNewOwnerMoraleRow) != 0;
    t->morale = static_cast<int8_t>(loyal ? kLoyalMorale : kNewOwnerMorale);
  }
}
