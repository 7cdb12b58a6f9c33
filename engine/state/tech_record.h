// Technology records: the in-memory technology, its saved image, and research-queue nodes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/game_limits.h"
#include "engine/state/references.h"
#include "engine/state/technology_list.h"

// One technology of the table `technology`. Never copied as bytes: saved games keep only the
// three changing fields, as FILE_TECH.
struct TECH {
  int16_t whoKnows;      // seat mask
  int16_t whoCanBuild;   // seat mask: open to research
  int16_t displayIndex;
  int16_t amountInvested[NUM_SEATS];
  const char* name;
  int32_t dialogID;      // item in the technology tree screen
  const char* techDescript;
  int16_t level;         // tree level 1..8
  int16_t cost;
  int16_t requires_[4];  // prerequisites, 0 = none ("requires" is a keyword)
  int16_t alignment;     // 1 or -1: picture variant of its box
  int16_t x;
  int16_t y;
};

#pragma pack(push, 2)

// Node of a seat's research queue, held in a fixed pool.
struct tagTech {
  int32_t techNum;
  TechNodeRef nextTech;
};

// Saved image of one technology.
struct FILE_TECH {
  int16_t whoKnows;
  int16_t whoCanBuild;
  int16_t amountInvested[NUM_SEATS];
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<tagTech> && std::is_trivially_copyable_v<tagTech>);
static_assert(alignof(tagTech) <= 2);
static_assert(sizeof(tagTech) == 8);
static_assert(offsetof(tagTech, techNum) == 0);
static_assert(offsetof(tagTech, nextTech) == 4);

static_assert(std::is_standard_layout_v<FILE_TECH> && std::is_trivially_copyable_v<FILE_TECH>);
static_assert(alignof(FILE_TECH) <= 2);
static_assert(sizeof(FILE_TECH) == 18);
static_assert(offsetof(FILE_TECH, whoKnows) == 0);
static_assert(offsetof(FILE_TECH, whoCanBuild) == 2);
static_assert(offsetof(FILE_TECH, amountInvested) == 4);
