/*
 * Furnishes fixture planets by writing to shared game state: the territories, the building and
 * queue records, and the seat in player[0]. BuildScreenSettlement and BuildShipyardWorld each lay
 * out a world, then place buildings, then staff them, and only then run FixupBuildingArray and
 * VerifyLaborUnits over the result. BuildResearchSeat builds no world and just resets what seat 0
 * knows and is researching.
 */
#include "support/settlement_screens.h"

#include <utility>
#include <vector>

#include "engine/economy/buildings.h"
#include "engine/economy/labour.h"
#include "engine/economy/production_queue.h"
#include "engine/economy/research.h"
#include "engine/state/globals.h"
#include "engine/military/unit_tables.h"
#include "engine/state/technology_list.h"
#include "engine/state/unit_types.h"
#include "engine/world/map.h"
#include "support/battle_builder.h"
#include "support/labour_fixture.h"
#include "support/settlement_builder.h"

namespace {

// A finished building whose slots hold the tasks its owner may give it, with no workers yet.
tagBuilding* PlaceFinished(int tNum, int type, int where) {
  tagBuilding* b = PlaceSettlementBuilding(tNum, type, where);
  // The slots are filled from what player[0] knows, so BuildScreenSettlement runs InitTech before
  // it places anything. A null from the placement goes back to the caller.
  if (b != nullptr) GetBuildingTasks(&player[0], b);
  return b;
}

// A queue entry holding what has been collected toward it: every credit of the price, and of
// the metal only `metal` (all of it when negative).
void QueueEntry(tagTer* t, int unitType, int metal) {
  UnitList* q = GetQueuePointer(t, LAND_QUEUE);
  if (q == nullptr) return;
  UnitTaskStats entry{};
  entry.chType = static_cast<int8_t>(unitType);
  entry.shTaskLaborToComplete = static_cast<int16_t>(unitStats[unitType].laborToBuild);
  entry.iMaterials[CREDITS] = unitCostToBuild[unitType][CREDITS];
  // With kShortIron the entry holds 10 iron whatever the unit costs; with -1 it holds the full
  // price and waits only for labour.
  entry.iMaterials[IRON] = metal < 0 ? unitCostToBuild[unitType][IRON] : metal;
  q->EnQueue(&entry);
}

// Links both ways and raises the neighbour count at each end, so Connect(2, 4) adds one to
// territory 2 and one to territory 4.
void Connect(int a, int b) {
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    AddConnection(territory[from], to);
    territory[from].adjacentTerritories = static_cast<int8_t>(territory[from].adjacentTerritories + 1);
  }
}

}  // namespace

ScreenSettlement BuildScreenSettlement() {
  // 3 + 4 + 2 + 10 = 19 workers, hence a population of 1900.
  const int workers = kFarmWoodWorkers + kFactoryUnitWorkers + kUniversityWorkers + kIdleWorkers;
  BuildSettlementWorld({.baseTerrain = 1, .owner = 0, .population = 100 * workers, .morale = 100});
  InitTech();
  const int t = kSettlementTer;
  ScreenSettlement s;
  s.ter = &territory[t];

  s.farm = PlaceFinished(t, FARMBLDG1, 31);
  // Slot indexes count from 0 here, so index 2 is the slot the header calls 3; the lock shift of 1
  // below likewise means its slot 2.
  SetWorkers(s.farm, 2, kFarmWoodWorkers);
  s.farm->flags = static_cast<int16_t>(s.farm->flags | (BLDG_FLAG_TASK_LOCK0 << 1));

  s.factory = PlaceFinished(t, FACTORY1, 34);
  SetWorkers(s.factory, 4, kFactoryUnitWorkers);
  // Queue order matters: the entry short of iron goes in first and stands ahead of the paid-up
  // one.
  QueueEntry(s.ter, ARTILLERY1, kShortIron);
  QueueEntry(s.ter, INFANTRY1, -1);

  s.university = PlaceFinished(t, RESEARCH1, 22);
  SetWorkers(s.university, 1, kUniversityWorkers);

  s.site = PlaceSettlementBuilding(t, CULTURE1, 8, {.laborToComplete = 100});

  for (int where = 0; where < 4; ++where) {
    tagBuilding* house = PlaceFinished(t, HOUSING3, where);
    if (where == 0) s.housing = house;
  }
  // All 10 idle workers fit in the first house's 15 places, so the other three stay empty.
  SetWorkers(s.housing, 1, kIdleWorkers);
  FixupBuildingArray();
  VerifyLaborUnits(s.ter);
  return s;
}

tagBuilding* BuildShipyardWorld(int seas) {
  // The first entry becomes territory 1, so the settlement's land is the second one and whatever
  // is pushed next starts at 3.
  std::vector<FixtureTerritory> chain = {{.terrain = 1, .owner = 1, .population = 500},
                                         {.terrain = 1, .owner = 0, .population = 1000}};
  if (seas == 2) {
    chain.push_back({.terrain = 0});
    chain.push_back({.terrain = 0});
    chain.push_back({.terrain = 1});
    chain.push_back({.terrain = 0});
  } else {
    chain.push_back({.terrain = 1});
    chain.push_back({.terrain = 0});
  }
  BuildBattleWorld(chain, 2);
  localHumanPlayer = 0;
  human = &player[0];
  SetSight(2, 0, 4);
  // The row makes 3 the only sea beside 2; the second one is joined to it as well.
  if (seas == 2) Connect(2, 4);
  tagBuilding* yard = PlaceFinished(2, PORTBLDG1, 14);
  if (yard == nullptr) return nullptr;
  SetWorkers(yard, 1, 2);
  FixupBuildingArray();
  // The port is looked for once the yard stands and the second sea is joined, so that both count
  // in the search.
  territory[2].port = static_cast<int16_t>(FindLegalShipSite(&territory[2]));
  VerifyLaborUnits(&territory[2]);
  return yard;
}

void BuildResearchSeat() {
  InitTech();
  PLAYER& seat = player[0];
  TechNodeRef head = seat.headTech;  // a packed field: worked on through a copy
  ClearTechQueue(&head);
  // ClearTechQueue changed only the copy; without writing it back the seat would keep its old
  // queue head.
  seat.headTech = head;
  seat.curTechProject = NO_TECH;
  seat.techBonus = kResearchRate;
}
