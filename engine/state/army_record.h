// The unit (army) record, byte-copied into saved games and state transfers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/game_limits.h"
#include "engine/state/references.h"
#include "engine/state/unit_types.h"

// Bits of tagArmy::flags.
inline constexpr int16_t ARMY_FLAG_COVERT = 0x1;      // on a covert mission at the turn's start
// A separate bit from ARMY_FLAG_COVERT, so one unit can carry both: 0x1 | 0x2 = 0x3. Test it with
// a mask, not by comparing the whole of flags.
inline constexpr int16_t ARMY_FLAG_IN_TRANSIT = 0x2;  // carried for its task force

#pragma pack(push, 2)

// Field order, widths and the two-byte packing are the stored format, so moving or resizing a
// field changes how existing saves are read. Links to other records are references rather than
// pointers, because an address means nothing once the bytes are copied elsewhere. A zeroed record
// is a free one, since type is then 0.
struct tagArmy {
  uint16_t globalID;
  int16_t flags;
  int16_t temp;
  int8_t type;       // UNIT_TYPES; 0 = free record
  int8_t unitClass;  // UNIT_CLASSES
  int8_t owner;
  int8_t minister;
  int8_t movesLeft;
  // Fills the 25 bytes from offset 11 to 35, so changing ARMY_NAME_SIZE moves every field from
  // orders on. Used as a C string it holds 24 characters and the terminator.
  char name[ARMY_NAME_SIZE];  // text: plain char, so string functions apply
  int8_t orders;
  int8_t mission;
  int8_t retreat;
  // Named filler that puts experience on the even offset 40.
  uint8_t pad39;
  int16_t experience;
  int16_t level;
  int16_t damage;
  BuildingRef homeBuilding;
  int16_t xPos;
  int16_t yPos;
  // The added 1 lets a zeroed record mean no task force: slot 0 is stored as 1.
  int16_t aiAssignment;  // task-force slot + 1, 0 = none
  TerRef startTerritory;
  TerRef curTerritory;
  TerRef homeTerritory;
  TerRef dst;
  ArmyRef cargo[3];
  ArmyRef nextArmy;
  ArmyRef prevArmy;
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<tagArmy> && std::is_trivially_copyable_v<tagArmy>);
// Four-byte fields such as homeBuilding, at offset 46, are not on a multiple of four, which needs
// alignment capped at two.
static_assert(alignof(tagArmy) <= 2);
static_assert(sizeof(tagArmy) == 92);
static_assert(offsetof(tagArmy, globalID) == 0);
static_assert(offsetof(tagArmy, flags) == 2);
static_assert(offsetof(tagArmy, temp) == 4);
static_assert(offsetof(tagArmy, type) == 6);
static_assert(offsetof(tagArmy, unitClass) == 7);
static_assert(offsetof(tagArmy, owner) == 8);
static_assert(offsetof(tagArmy, minister) == 9);
static_assert(offsetof(tagArmy, movesLeft) == 10);
static_assert(offsetof(tagArmy, name) == 11);
static_assert(offsetof(tagArmy, orders) == 36);
static_assert(offsetof(tagArmy, mission) == 37);
static_assert(offsetof(tagArmy, retreat) == 38);
static_assert(offsetof(tagArmy, pad39) == 39);
static_assert(offsetof(tagArmy, experience) == 40);
static_assert(offsetof(tagArmy, level) == 42);
static_assert(offsetof(tagArmy, damage) == 44);
static_assert(offsetof(tagArmy, homeBuilding) == 46);
static_assert(offsetof(tagArmy, xPos) == 50);
static_assert(offsetof(tagArmy, yPos) == 52);
static_assert(offsetof(tagArmy, aiAssignment) == 54);
static_assert(offsetof(tagArmy, startTerritory) == 56);
static_assert(offsetof(tagArmy, curTerritory) == 60);
static_assert(offsetof(tagArmy, homeTerritory) == 64);
static_assert(offsetof(tagArmy, dst) == 68);
static_assert(offsetof(tagArmy, cargo) == 72);
static_assert(offsetof(tagArmy, nextArmy) == 84);
static_assert(offsetof(tagArmy, prevArmy) == 88);
