// The constant building tables: what each building type is, costs, needs and produces.
#pragma once
#include <cstdint>

#include "engine/state/building_types.h"
#include "engine/state/enums.h"
#include "engine/state/game_limits.h"
#include "engine/state/queue_record.h"

inline constexpr int BUILDING_UNIT_SLOTS = 10;

// One row per building type. Never leaves memory, so it keeps a natural layout.
struct BUILD_STATS {
  const char* name;
  int16_t critterType;  // settlement sprite
  int8_t icon;
  int8_t buildingClass;
  int8_t maxLabor;  // workers at most
  int8_t size;      // side of the covered square: 1, 2, or 5 for the sea platform
  int16_t laborToBuild;
  int8_t energyUpkeep;                      // per turn while complete and switched on
  int16_t efficiency[BUILDING_TASK_SLOTS];  // percent per task slot
  int8_t tasks[BUILDING_TASK_SLOTS];        // task of each slot before technology gating
  int8_t unitsProd[BUILDING_UNIT_SLOTS];    // UNIT_TYPES it can put in production, 0 = none
  int8_t techPre;                           // TECHNOLOGY_LIST needed to build it, 0 = none
  int8_t toughness;                         // combat strength
  UNIFIED_QUEUE queueType;
  uint32_t dialogSoundID;
};

// The price of a building or a unit, filled on demand.
struct COST {
  int32_t labor;
  int32_t materials[TOTAL_MATERIALS];  // RESOURCES order, index 0 credits
  int32_t tech;                        // TECHNOLOGY_LIST required, 0 = none
};

extern const BUILD_STATS buildingStats[TOTAL_BUILDINGS];
// Materials of each type's price; the iron column is a metal value that any metal can pay.
extern const int32_t buildingCostToBuild[TOTAL_BUILDINGS][TOTAL_MATERIALS];
// Order in which settlement tiles are tried for a new building, centre first.
extern const int8_t centerMost[SETTLEMENT_TILES];

// True for the values 1..47 that name a building type.
constexpr bool IsBuildingType(int type) { return type > NO_BUILDING && type < TOTAL_BUILDINGS; }
