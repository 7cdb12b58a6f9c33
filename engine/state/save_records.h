// Head records of a saved game: the header and the general block. Also filled from the
// match-making launch file and by the network state transfer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/game_limits.h"

#pragma pack(push, 2)

// The field sizes add up to 88 + 4 * 4 + 20 + 32 = 156 bytes with no gaps. A field that changes
// size or place shifts all that follows it, and files already written no longer match the record.
struct SAVE_HEADER {
  char szID[88];  // identification text, 87 characters and a zero
  int32_t version;
  int32_t fileType;
  int32_t isMapStored;
  int32_t checksum;
  char szPassword[20];
  int8_t pad[32];
};

// Each int32_t from fastProduction at 30 to aiCheatFlags at 98 starts 2 bytes off a multiple of 4.
// Access them through the struct: a plain int32_t pointer or reference to one may be misaligned.
struct SAVE_GEN_DATA {
  int32_t gameTurn;
  int32_t gameSeed;
  int32_t turnSeed;
  int32_t numPlayers;
  int32_t citiesToWin;
  int32_t numShrinesToWin;
  int32_t numTurnsToWin;
  int8_t gameVictoryType;
  // Named filler that brings fastProduction to the even offset 30. Left out, the compiler would
  // put an unnamed byte here, which setting every field would not fill.
  uint8_t pad29;
  int32_t fastProduction;
  int32_t eventsOn;
  int32_t computerSkill;
  // Eight entries, while the seat arrays below have NUM_SEATS, which their offsets fix at 7; do
  // not share one loop bound between them.
  uint16_t playerNextID[8];
  int32_t randomEventFlags;
  int32_t localHumanPlayer;
  int32_t numContinents;
  int32_t numEvents;
  int32_t autoTimer;
  int32_t sendTo;
  int32_t autoTimerClock;
  int32_t lastPlayerTimer;
  int32_t lastPlayerClock;
  int32_t abilityType;
  int32_t aiCheatFlags;
  int16_t completedVictory[NUM_SEATS];
  int32_t fUseWorldSpecificResources;
  int32_t curGlobalID;
  int32_t CampaignGameNumber;
  int8_t chSkillLevel[NUM_SEATS];
  // chSkillLevel takes 7 bytes from 128, so this byte at 135 completes 8 and shrineTurns starts at
  // 136 without filler.
  int8_t fOriginalPlayers;
  int32_t shrineTurns[NUM_SEATS];
  int8_t CampaignFlags[3];
  uint8_t pad167;
  int32_t allowAlliances;
};

#pragma pack(pop)

// Copying the record as bytes is valid only while it is trivially copyable; a std::string member
// or a virtual method would stop the build here.
static_assert(std::is_standard_layout_v<SAVE_HEADER> && std::is_trivially_copyable_v<SAVE_HEADER>);
static_assert(alignof(SAVE_HEADER) <= 2);
static_assert(sizeof(SAVE_HEADER) == 156);
static_assert(offsetof(SAVE_HEADER, szID) == 0);
static_assert(offsetof(SAVE_HEADER, version) == 88);
static_assert(offsetof(SAVE_HEADER, fileType) == 92);
static_assert(offsetof(SAVE_HEADER, isMapStored) == 96);
static_assert(offsetof(SAVE_HEADER, checksum) == 100);
static_assert(offsetof(SAVE_HEADER, szPassword) == 104);
static_assert(offsetof(SAVE_HEADER, pad) == 124);

static_assert(std::is_standard_layout_v<SAVE_GEN_DATA> &&
              std::is_trivially_copyable_v<SAVE_GEN_DATA>);
static_assert(alignof(SAVE_GEN_DATA) <= 2);
// One more seat would add 2 + 1 + 4 bytes in the three seat arrays, so a changed NUM_SEATS fails
// these checks instead of silently moving saved fields.
static_assert(sizeof(SAVE_GEN_DATA) == 172);
static_assert(offsetof(SAVE_GEN_DATA, gameTurn) == 0);
static_assert(offsetof(SAVE_GEN_DATA, gameSeed) == 4);
static_assert(offsetof(SAVE_GEN_DATA, turnSeed) == 8);
static_assert(offsetof(SAVE_GEN_DATA, numPlayers) == 12);
static_assert(offsetof(SAVE_GEN_DATA, citiesToWin) == 16);
static_assert(offsetof(SAVE_GEN_DATA, numShrinesToWin) == 20);
static_assert(offsetof(SAVE_GEN_DATA, numTurnsToWin) == 24);
static_assert(offsetof(SAVE_GEN_DATA, gameVictoryType) == 28);
static_assert(offsetof(SAVE_GEN_DATA, pad29) == 29);
static_assert(offsetof(SAVE_GEN_DATA, fastProduction) == 30);
static_assert(offsetof(SAVE_GEN_DATA, eventsOn) == 34);
static_assert(offsetof(SAVE_GEN_DATA, computerSkill) == 38);
static_assert(offsetof(SAVE_GEN_DATA, playerNextID) == 42);
static_assert(offsetof(SAVE_GEN_DATA, randomEventFlags) == 58);
static_assert(offsetof(SAVE_GEN_DATA, localHumanPlayer) == 62);
static_assert(offsetof(SAVE_GEN_DATA, numContinents) == 66);
static_assert(offsetof(SAVE_GEN_DATA, numEvents) == 70);
static_assert(offsetof(SAVE_GEN_DATA, autoTimer) == 74);
static_assert(offsetof(SAVE_GEN_DATA, sendTo) == 78);
static_assert(offsetof(SAVE_GEN_DATA, autoTimerClock) == 82);
static_assert(offsetof(SAVE_GEN_DATA, lastPlayerTimer) == 86);
static_assert(offsetof(SAVE_GEN_DATA, lastPlayerClock) == 90);
static_assert(offsetof(SAVE_GEN_DATA, abilityType) == 94);
static_assert(offsetof(SAVE_GEN_DATA, aiCheatFlags) == 98);
static_assert(offsetof(SAVE_GEN_DATA, completedVictory) == 102);
static_assert(offsetof(SAVE_GEN_DATA, fUseWorldSpecificResources) == 116);
static_assert(offsetof(SAVE_GEN_DATA, curGlobalID) == 120);
static_assert(offsetof(SAVE_GEN_DATA, CampaignGameNumber) == 124);
static_assert(offsetof(SAVE_GEN_DATA, chSkillLevel) == 128);
static_assert(offsetof(SAVE_GEN_DATA, fOriginalPlayers) == 135);
static_assert(offsetof(SAVE_GEN_DATA, shrineTurns) == 136);
static_assert(offsetof(SAVE_GEN_DATA, CampaignFlags) == 164);
static_assert(offsetof(SAVE_GEN_DATA, pad167) == 167);
static_assert(offsetof(SAVE_GEN_DATA, allowAlliances) == 168);
