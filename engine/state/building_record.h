// The building record, byte-copied into saved games and state transfers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/building_types.h"
#include "engine/state/enums.h"
#include "engine/state/references.h"

// Bits of tagBuilding::flags.
inline constexpr int16_t BLDG_FLAG_PAID = 0x2;          // price settled, all materials collected
inline constexpr int16_t BLDG_FLAG_ON = 0x4;            // switched on: works and uses energy
inline constexpr int16_t BLDG_FLAG_COMPLETED_ONCE = 0x40;
// The five task slots use the bits 0x100 to 0x1000; slot 3, for example, is 0x100 << 3 = 0x800.
inline constexpr int16_t BLDG_FLAG_TASK_LOCK0 = 0x100;  // task slot i locked: 0x100 << i

#pragma pack(push, 2)

// Records lie 290 bytes apart in the pool, so even a field at a multiple of four is not aligned in
// every record: laborEachTask is at byte 24 in record 0 but at 290 + 24 = 314 in record 1.
// Elements of the int32_t arrays are therefore to be read and written with PACKED_GET and
// PACKED_SET, not through pointers.
struct tagBuilding {
  uint16_t globalID;
  int16_t flags;
  int8_t type;           // BUILDINGS; 0 = free record
  int8_t buildingClass;
  int8_t whoBuilt;       // RACES whose style it shows
  // Row 2, column 3 gives 2 * 6 + 3 = 15; the last tile is 35, which fits a signed byte.
  int8_t position;       // anchor tile index row * 6 + column
  int16_t tNum;
  int16_t upgradeLabor;
  int16_t cityNum;
  int8_t minister;       // computer-player bookkeeping
  int8_t Using;          // computer-player bookkeeping
  int16_t port;
  int16_t temp;
  int16_t laborToComplete;
  int16_t laborTowardsUpgrade;
  int32_t laborEachTask[5];
  int8_t availableTasks[5];
  int8_t taskQueue[4];
  // taskQueue ends at offset 52, so this byte puts taskLaborToComplete on the even offset 54.
  uint8_t pad53;
  int16_t taskLaborToComplete[4];
  int32_t materials[TOTAL_MATERIALS];
  // 44 equals the 4 entries of taskQueue times the 11 materials, but it is a literal: a change to
  // TOTAL_MATERIALS resizes materials and not this array.
  int32_t queueMaterials[44];
  // Clearing the pool zeroes both links too, so the lists must be relinked before they are used
  // again.
  BuildingRef nextBuilding;  // free or used list
  BuildingRef prevBuilding;
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<tagBuilding> && std::is_trivially_copyable_v<tagBuilding>);
static_assert(alignof(tagBuilding) <= 2);
static_assert(sizeof(tagBuilding) == 290);
static_assert(offsetof(tagBuilding, globalID) == 0);
static_assert(offsetof(tagBuilding, flags) == 2);
static_assert(offsetof(tagBuilding, type) == 4);
static_assert(offsetof(tagBuilding, buildingClass) == 5);
static_assert(offsetof(tagBuilding, whoBuilt) == 6);
static_assert(offsetof(tagBuilding, position) == 7);
static_assert(offsetof(tagBuilding, tNum) == 8);
static_assert(offsetof(tagBuilding, upgradeLabor) == 10);
static_assert(offsetof(tagBuilding, cityNum) == 12);
static_assert(offsetof(tagBuilding, minister) == 14);
static_assert(offsetof(tagBuilding, Using) == 15);
static_assert(offsetof(tagBuilding, port) == 16);
static_assert(offsetof(tagBuilding, temp) == 18);
static_assert(offsetof(tagBuilding, laborToComplete) == 20);
static_assert(offsetof(tagBuilding, laborTowardsUpgrade) == 22);
static_assert(offsetof(tagBuilding, laborEachTask) == 24);
static_assert(offsetof(tagBuilding, availableTasks) == 44);
static_assert(offsetof(tagBuilding, taskQueue) == 49);
static_assert(offsetof(tagBuilding, pad53) == 53);
static_assert(offsetof(tagBuilding, taskLaborToComplete) == 54);
static_assert(offsetof(tagBuilding, materials) == 62);
static_assert(offsetof(tagBuilding, queueMaterials) == 106);
static_assert(offsetof(tagBuilding, nextBuilding) == 282);
static_assert(offsetof(tagBuilding, prevBuilding) == 286);
