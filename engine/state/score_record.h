// A seat's score, byte-copied into saved games.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 2)

struct SCORE_STRUCT {
  // Unsigned, so taking 100 points for a shrine from a score of 60 wraps round to a huge number;
  // compare first or calculate in a wider signed type.
  uint32_t iScore;
  int8_t chNumDestroyedShrines;  // each costs 100 points
  uint8_t pad5;
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<SCORE_STRUCT> &&
              std::is_trivially_copyable_v<SCORE_STRUCT>);
static_assert(alignof(SCORE_STRUCT) <= 2);
static_assert(sizeof(SCORE_STRUCT) == 6);
static_assert(offsetof(SCORE_STRUCT, iScore) == 0);
static_assert(offsetof(SCORE_STRUCT, chNumDestroyedShrines) == 4);
static_assert(offsetof(SCORE_STRUCT, pad5) == 5);
