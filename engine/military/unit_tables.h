// The constant unit tables: what each unit type is, costs and fights with, and how many units of
// a kind one territory may hold.
#pragma once
#include <cstdint>

#include "engine/state/enums.h"
#include "engine/state/unit_types.h"

// One row per unit type. Never leaves memory, so it keeps a natural layout.
struct UNIT_STATS {
  const char* name;
  int16_t cmbtCritter;   // battle-view pictures
  int16_t cmbtCritter2;
  int16_t critterType;   // map sprite
  int8_t frame;
  int8_t unitClass;      // UNIT_CLASSES
  int16_t laborToBuild;
  int8_t upkeep;
  int8_t techPre;        // TECHNOLOGY_LIST needed to build it, 0 = none
  int8_t movePts;
  int8_t moveStyle;      // MOVEMENT_STYLES
  uint8_t attStr;
  uint8_t defStr;
  uint8_t speed;
  uint8_t rof;
  uint8_t range;
  uint32_t shootSoundID;
};

extern const UNIT_STATS unitStats[TOTAL_UNIT_TYPES];
extern const char* const SZ_SHORT_UNIT_NAMES[TOTAL_UNIT_TYPES];
// Materials of each type's price, RESOURCES order; the iron column is a metal value.
extern const int32_t unitCostToBuild[TOTAL_UNIT_TYPES][TOTAL_MATERIALS];

// How many units of each stacking category (GetLandUnitType and GetSeaUnitType of the
// presentation services) one territory's defenders may hold.
inline constexpr int NUM_STACK_CATEGORIES = 4;
extern const int32_t landStackingLimit[NUM_STACK_CATEGORIES];
extern const int32_t seaStackingLimit[NUM_STACK_CATEGORIES];

// True for the values 1..38 that name a unit type.
constexpr bool IsUnitType(int type) { return type > NO_UNIT && type < TOTAL_UNIT_TYPES; }

// 1 when some building type lists the unit type among what it can put in production.
int IsProducedUnitType(int type);
