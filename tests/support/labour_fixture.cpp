/*
 * Writes building, territory and worker values straight into the global records.
 * ClearBuildingRecords comes first, because PlaceBuildingRecord takes the first free record and
 * does not look at what the tile already refers to. The worker functions then read or change the
 * five slots of a placed building.
 */
#include "support/labour_fixture.h"

#include <cstring>

#include "engine/economy/building_tables.h"
#include "engine/economy/labour.h"
#include "engine/state/globals.h"

void ClearBuildingRecords() {
  std::memset(building, 0, sizeof building);
  for (int t = 0; t < NUM_TERRITORY_RECORDS; ++t) {
    for (int k = 0; k < SETTLEMENT_TILES; ++k) territory[t].settlement[k].building = NO_BUILDING_REF;
  }
}

tagBuilding* PlaceBuildingRecord(int tNum, int type, int where, int laborToComplete) {
  int index = 1;  // record 0 stays free, as a live pool would keep it
  while (index < BUILDING_POOL_SIZE && building[index].type != NO_BUILDING) ++index;
  // A full pool gives nullptr and leaves the tile unchanged.
  if (index >= BUILDING_POOL_SIZE) return nullptr;
  tagBuilding* b = &building[index];
  std::memset(b, 0, sizeof *b);
  // Ids follow the record index: the first building, in record 1, gets 101.
  b->globalID = static_cast<uint16_t>(index + 100);
  b->type = static_cast<int8_t>(type);
  b->buildingClass = buildingStats[type].buildingClass;
  b->flags = BLDG_FLAG_ON | BLDG_FLAG_PAID;
  b->position = static_cast<int8_t>(where);
  b->tNum = static_cast<int16_t>(tNum);
  b->laborToComplete = static_cast<int16_t>(laborToComplete);
  // An unfinished building offers only CONSTRUCTION in slot 0; a finished one leaves slot 0 at 0
  // and takes slots 1 to 4 from its type.
  int8_t tasks[5] = {0, 0, 0, 0, 0};
  if (laborToComplete != 0) {
    tasks[0] = CONSTRUCTION;
  } else {
    for (int i = 1; i < 5; ++i) tasks[i] = buildingStats[type].tasks[i];
  }
  std::memcpy(reinterpret_cast<char*>(b) + offsetof(tagBuilding, availableTasks), tasks,
              sizeof tasks);
  territory[tNum].settlement[where].building = BuildingRefOf(b);
  return b;
}

void SetPeople(int tNum, int owner, int population, int morale) {
  territory[tNum].owner = static_cast<int8_t>(owner);
  territory[tNum].population = static_cast<int16_t>(population);
  territory[tNum].morale = static_cast<int8_t>(morale);
}

SlotWorkers WorkersOf(const tagBuilding* b) {
  SlotWorkers w;
  int32_t labor[5];
  // The packed record may hold these 32-bit counts unaligned, so they are copied out rather than
  // read through a pointer.
  std::memcpy(labor, reinterpret_cast<const char*>(b) + offsetof(tagBuilding, laborEachTask),
              sizeof labor);
  int8_t tasks[5];
  std::memcpy(tasks, reinterpret_cast<const char*>(b) + offsetof(tagBuilding, availableTasks),
              sizeof tasks);
  for (int i = 0; i < 5; ++i) {
    w.labor[i] = labor[i];
    w.task[i] = tasks[i];
  }
  return w;
}

void SetWorkers(tagBuilding* b, int slot, int workers) {
  int32_t labor[5];
  char* field = reinterpret_cast<char*>(b) + offsetof(tagBuilding, laborEachTask);
  std::memcpy(labor, field, sizeof labor);
  labor[slot] = workers;
  std::memcpy(field, labor, sizeof labor);
}
