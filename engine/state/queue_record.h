// Production-queue entry as stored in saved games, and the queue kinds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/enums.h"
#include "engine/state/references.h"

// The five production queues of a territory; 0 = a building type without a queue.
enum UNIFIED_QUEUE : int32_t {
  NO_QUEUE = 0,
  LAND_QUEUE = 1,
  SEA_QUEUE = 2,
  AIR_QUEUE = 3,
  MISSILE_QUEUE = 4,
  SPECIAL_QUEUE = 5,
};

inline constexpr int NUM_PRODUCTION_QUEUES = 5;
inline constexpr int MAX_QUEUE_ENTRIES = 127;  // a saved queue's count is one signed byte

#pragma pack(push, 2)

struct UnitTaskStats {
  int8_t chType;  // UNIT_TYPES 1..38
  uint8_t pad1;
  int16_t shTaskLaborToComplete;
  int32_t iMaterials[TOTAL_MATERIALS];
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<UnitTaskStats> &&
              std::is_trivially_copyable_v<UnitTaskStats>);
static_assert(alignof(UnitTaskStats) <= 2);
static_assert(sizeof(UnitTaskStats) == 48);
static_assert(offsetof(UnitTaskStats, chType) == 0);
static_assert(offsetof(UnitTaskStats, pad1) == 1);
static_assert(offsetof(UnitTaskStats, shTaskLaborToComplete) == 2);
static_assert(offsetof(UnitTaskStats, iMaterials) == 4);
