// The player seat record, byte-copied into saved games and state transfers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/ai_records.h"
#include "engine/state/enums.h"
#include "engine/state/game_limits.h"
#include "engine/state/none_values.h"
#include "engine/state/references.h"

#pragma pack(push, 2)

// A zeroed seat is empty because controller is 0, but other zeros are real values: race 0 is
// CHCHT, and homeTerritory 0 is not the lost marker. Code that needs the none values must write
// them after a clear.
struct PLAYER {
  int8_t pNum;
  // A stored 255 reads back as -1 from this signed byte, so tests go through helpers such as
  // IsUnclaimedSeat. For a computer seat, 5 means row 5 - 3 = 2.
  int8_t controller;     // see none_values.h: 0 empty, 1 local, 2 remote, >= 3 computer, 127, 255
  int8_t race;           // RACES; 255 = not chosen
  uint8_t pad3;
  int16_t connectID;
  int16_t homeTerritory; // -1 (0xFFFF) once lost
  int8_t turnFinished;
  int8_t eventFlags;
  int8_t scandalLevel;
  int8_t taxRate;
  int32_t materials[TOTAL_MATERIALS];
  int8_t sendTo;
  int8_t lastMessageType;
  // Only the link to the queue lies in the seat; zeroing the record drops the link without
  // releasing the nodes.
  TechNodeRef headTech;  // research queue
  int8_t curTechProject; // TECHNOLOGY_LIST
  uint8_t pad63;
  int16_t techBonus;
  int32_t skirArmiesUsed;
  // Embedded by value from offset 70 to 633, so a size change in ENEMY_AI moves every later field
  // and fails the offset checks.
  ENEMY_AI ai;
  // Indexed by the other seat. A value of 5 combines ALLIANCE_NON_AGGRESSION (1) and
  // ALLIANCE_INTELLIGENCE (4), so test single bits rather than equality.
  int32_t alliance[NUM_SEATS];     // ALLIANCE_TYPE masks
  int32_t pubAlliance[NUM_SEATS];
  int8_t fSkirineenContacted;
  char szPlayerName[PLAYER_NAME_SIZE];  // text: plain char, so string functions apply
  uint8_t pad723;
  int32_t fHasCheated;
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<PLAYER> && std::is_trivially_copyable_v<PLAYER>);
static_assert(alignof(PLAYER) <= 2);
static_assert(sizeof(PLAYER) == 728);
static_assert(offsetof(PLAYER, pNum) == 0);
static_assert(offsetof(PLAYER, controller) == 1);
static_assert(offsetof(PLAYER, race) == 2);
static_assert(offsetof(PLAYER, pad3) == 3);
static_assert(offsetof(PLAYER, connectID) == 4);
static_assert(offsetof(PLAYER, homeTerritory) == 6);
static_assert(offsetof(PLAYER, turnFinished) == 8);
static_assert(offsetof(PLAYER, eventFlags) == 9);
static_assert(offsetof(PLAYER, scandalLevel) == 10);
static_assert(offsetof(PLAYER, taxRate) == 11);
static_assert(offsetof(PLAYER, materials) == 12);
static_assert(offsetof(PLAYER, sendTo) == 56);
static_assert(offsetof(PLAYER, lastMessageType) == 57);
static_assert(offsetof(PLAYER, headTech) == 58);
static_assert(offsetof(PLAYER, curTechProject) == 62);
static_assert(offsetof(PLAYER, pad63) == 63);
static_assert(offsetof(PLAYER, techBonus) == 64);
static_assert(offsetof(PLAYER, skirArmiesUsed) == 66);
static_assert(offsetof(PLAYER, ai) == 70);
static_assert(offsetof(PLAYER, alliance) == 634);
static_assert(offsetof(PLAYER, pubAlliance) == 662);
static_assert(offsetof(PLAYER, fSkirineenContacted) == 690);
static_assert(offsetof(PLAYER, szPlayerName) == 691);
static_assert(offsetof(PLAYER, pad723) == 723);
static_assert(offsetof(PLAYER, fHasCheated) == 724);
