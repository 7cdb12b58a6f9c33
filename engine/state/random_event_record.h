// A running random event, byte-copied into saved games.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/references.h"

#pragma pack(push, 2)

struct RND_EVENT {
  int32_t type;     // 0 = free slot
  TerRef t;         // struck territory, none: the handler picks one
  int32_t timer;    // turns left
  int32_t data[4];
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<RND_EVENT> && std::is_trivially_copyable_v<RND_EVENT>);
static_assert(alignof(RND_EVENT) <= 2);
static_assert(sizeof(RND_EVENT) == 28);
static_assert(offsetof(RND_EVENT, type) == 0);
static_assert(offsetof(RND_EVENT, t) == 4);
static_assert(offsetof(RND_EVENT, timer) == 8);
static_assert(offsetof(RND_EVENT, data) == 12);
