// The command capsule: the one 90-byte message that carries every command between machines,
// and the views of its 68-byte payload.
//
// The capsule keeps its wire layout (little-endian, packed to 2 bytes). It is never cast to or
// from a byte buffer: EncodeCapsule and DecodeCapsule walk its fields, and the payload views are
// read from and written into `capData` the same way. The payload stays bytes in the capsule, so
// a capsule passes through a machine exactly as it arrived whichever view its code uses.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "engine/state/world_records.h"

inline constexpr std::size_t kCapsuleSize = 90;
inline constexpr std::size_t kCapsuleDataSize = 68;

// `capOrigin` of a capsule built on the master.
inline constexpr uint8_t CAP_ORIGIN_MASTER = 255;
// `capDestination`: every machine (every command) or the master alone (join request, state check).
inline constexpr uint8_t CAP_DEST_ALL = 254;
inline constexpr uint8_t CAP_DEST_MASTER = 255;

#pragma pack(push, 2)

struct _capsule {
  uint8_t capGameNum;      // session number of the game; 0 in the join request
  uint8_t capOrigin;       // CAP_ORIGIN_MASTER, or the low byte of the sending seat's connectID
  uint8_t capDestination;  // CAP_DEST_ALL, CAP_DEST_MASTER, or a slave's index (game start)
  uint8_t capPad3;
  uint32_t capNetOrigin;   // the transport's handle of the sending peer, written on receipt
  uint8_t capType;         // command code
  uint8_t capPad9;
  uint32_t capSequenceNum;  // never set
  uint32_t capLength;       // always kCapsuleSize
  uint16_t capCheck;        // never set
  uint16_t capCompl;        // never set
  uint8_t capData[kCapsuleDataSize];  // one of the views below, as wire bytes
};

// Most commands: the issuing seat, an item and four data words.
struct C_GENERIC {
  uint16_t dPlayerNum;
  uint16_t dItem;
  uint16_t dData1;
  uint16_t dData2;
  uint16_t dData3;
  uint16_t dData4;
};

// Chat, unit names and player names: at most 59 characters, always NUL-terminated.
struct C_TEXTDATA {
  uint16_t dPlayerNum;
  uint16_t dData;
  char text[60];
};

// Coded blocks of the saved-game and state streams.
struct C_ALLDATA {
  uint16_t dPlayerNum;
  uint8_t buf[64];
};

// The game start sent to each joined machine.
struct C_GAMESTART {
  uint32_t dSeed;
  uint16_t dAiCheatFlags;  // never written
  uint16_t dATimerClock;
  uint16_t dLPlayerClock;
  int8_t dPlayerNum;  // the seat the receiving machine plays
  int8_t dRace[7];
  int8_t dController[7];  // a remote human is sent as a local one (1)
  int8_t dNumPlayers;
  int8_t dCitiesToWin;
  int8_t dComputerSkill;
  int8_t dUseEvents;
  int8_t dAbilityType;
  int8_t dFastProduction;
  int8_t dATimer;
  int8_t dLPlayerTimer;
  uint8_t reserved33;  // written as 0, ignored on receipt
  int8_t dLoadGame;
  int8_t dGameVictoryType;
  int8_t dNumShrinesToWin;
  int8_t dNumTurnsToWin;
  int8_t dLoadRaces;  // bit mask of the races in the saved game
  uint8_t pad39;
  WORLD dWorld;
  int8_t chSkillLevel[7];  // never written; the receiver gives every seat dComputerSkill
  uint8_t pad67;
};

// The per-turn checksums of the game state, one CRC-32 per kind of record.
struct tagGameCRCList {
  uint32_t GenDataCRC;
  uint32_t PlayersCRC;
  uint32_t TechCRC;
  uint32_t BuildingsCRC;
  uint32_t ArmiesCRC;
  uint32_t TerritoriesCRC;
  uint32_t RandomCRC;
};

// The state check a slave sends at the end of a turn: its seat, the turn and its checksums.
struct C_STATECHECK {
  uint16_t dPlayerNum;
  uint16_t dItem;
  tagGameCRCList crcList;
};

#pragma pack(pop)

// --- layout ------------------------------------------------------------------------------------

template <typename T>
constexpr bool kIsWireRecord =
    std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T> && alignof(T) <= 2;

static_assert(kIsWireRecord<_capsule>);
static_assert(sizeof(_capsule) == kCapsuleSize);
static_assert(offsetof(_capsule, capGameNum) == 0);
static_assert(offsetof(_capsule, capOrigin) == 1);
static_assert(offsetof(_capsule, capDestination) == 2);
static_assert(offsetof(_capsule, capPad3) == 3);
static_assert(offsetof(_capsule, capNetOrigin) == 4);
static_assert(offsetof(_capsule, capType) == 8);
static_assert(offsetof(_capsule, capPad9) == 9);
static_assert(offsetof(_capsule, capSequenceNum) == 10);
static_assert(offsetof(_capsule, capLength) == 14);
static_assert(offsetof(_capsule, capCheck) == 18);
static_assert(offsetof(_capsule, capCompl) == 20);
static_assert(offsetof(_capsule, capData) == 22);

static_assert(kIsWireRecord<C_GENERIC>);
static_assert(sizeof(C_GENERIC) == 12);
static_assert(offsetof(C_GENERIC, dPlayerNum) == 0);
static_assert(offsetof(C_GENERIC, dItem) == 2);
static_assert(offsetof(C_GENERIC, dData1) == 4);
static_assert(offsetof(C_GENERIC, dData2) == 6);
static_assert(offsetof(C_GENERIC, dData3) == 8);
static_assert(offsetof(C_GENERIC, dData4) == 10);

static_assert(kIsWireRecord<C_TEXTDATA>);
static_assert(sizeof(C_TEXTDATA) == 64);
static_assert(offsetof(C_TEXTDATA, dPlayerNum) == 0);
static_assert(offsetof(C_TEXTDATA, dData) == 2);
static_assert(offsetof(C_TEXTDATA, text) == 4);

static_assert(kIsWireRecord<C_ALLDATA>);
static_assert(sizeof(C_ALLDATA) == 66);
static_assert(offsetof(C_ALLDATA, dPlayerNum) == 0);
static_assert(offsetof(C_ALLDATA, buf) == 2);

static_assert(kIsWireRecord<C_GAMESTART>);
static_assert(sizeof(C_GAMESTART) == kCapsuleDataSize);
static_assert(offsetof(C_GAMESTART, dSeed) == 0);
static_assert(offsetof(C_GAMESTART, dAiCheatFlags) == 4);
static_assert(offsetof(C_GAMESTART, dATimerClock) == 6);
static_assert(offsetof(C_GAMESTART, dLPlayerClock) == 8);
static_assert(offsetof(C_GAMESTART, dPlayerNum) == 10);
static_assert(offsetof(C_GAMESTART, dRace) == 11);
static_assert(offsetof(C_GAMESTART, dController) == 18);
static_assert(offsetof(C_GAMESTART, dNumPlayers) == 25);
static_assert(offsetof(C_GAMESTART, dCitiesToWin) == 26);
static_assert(offsetof(C_GAMESTART, dComputerSkill) == 27);
static_assert(offsetof(C_GAMESTART, dUseEvents) == 28);
static_assert(offsetof(C_GAMESTART, dAbilityType) == 29);
static_assert(offsetof(C_GAMESTART, dFastProduction) == 30);
static_assert(offsetof(C_GAMESTART, dATimer) == 31);
static_assert(offsetof(C_GAMESTART, dLPlayerTimer) == 32);
static_assert(offsetof(C_GAMESTART, reserved33) == 33);
static_assert(offsetof(C_GAMESTART, dLoadGame) == 34);
static_assert(offsetof(C_GAMESTART, dGameVictoryType) == 35);
static_assert(offsetof(C_GAMESTART, dNumShrinesToWin) == 36);
static_assert(offsetof(C_GAMESTART, dNumTurnsToWin) == 37);
static_assert(offsetof(C_GAMESTART, dLoadRaces) == 38);
static_assert(offsetof(C_GAMESTART, pad39) == 39);
static_assert(offsetof(C_GAMESTART, dWorld) == 40);
static_assert(offsetof(C_GAMESTART, chSkillLevel) == 60);
static_assert(offsetof(C_GAMESTART, pad67) == 67);

static_assert(kIsWireRecord<tagGameCRCList>);
static_assert(sizeof(tagGameCRCList) == 28);
static_assert(offsetof(tagGameCRCList, GenDataCRC) == 0);
static_assert(offsetof(tagGameCRCList, PlayersCRC) == 4);
static_assert(offsetof(tagGameCRCList, TechCRC) == 8);
static_assert(offsetof(tagGameCRCList, BuildingsCRC) == 12);
static_assert(offsetof(tagGameCRCList, ArmiesCRC) == 16);
static_assert(offsetof(tagGameCRCList, TerritoriesCRC) == 20);
static_assert(offsetof(tagGameCRCList, RandomCRC) == 24);

static_assert(kIsWireRecord<C_STATECHECK>);
static_assert(sizeof(C_STATECHECK) == 32);
static_assert(offsetof(C_STATECHECK, dPlayerNum) == 0);
static_assert(offsetof(C_STATECHECK, dItem) == 2);
static_assert(offsetof(C_STATECHECK, crcList) == 4);

// --- the wire image ----------------------------------------------------------------------------

using CapsuleImage = std::array<uint8_t, kCapsuleSize>;

// The capsule's 90-byte wire image. The two padding bytes of the header go out as zeros.
CapsuleImage EncodeCapsule(const _capsule& cap);
// Fills *cap from a received message; false (and *cap untouched) unless it is exactly 90 bytes.
// The header's padding reads as zero whatever the message holds; the payload is kept as it came.
bool DecodeCapsule(std::span<const uint8_t> message, _capsule* cap);

// --- payload views -----------------------------------------------------------------------------
//
// A Write function stores the view's bytes at the start of `capData` and leaves the rest of the
// payload as it is (a fresh capsule is all zeros, so the rest goes out as zeros). A Read function
// decodes the view from the payload; padding in a view reads as zero.

C_GENERIC ReadGeneric(const _capsule& cap);
void WriteGeneric(_capsule& cap, const C_GENERIC& view);

// The text always comes back NUL-terminated at its last byte (capsule offset 85), whatever
// another machine sent.
C_TEXTDATA ReadTextData(const _capsule& cap);
void WriteTextData(_capsule& cap, const C_TEXTDATA& view);
// Copies at most 59 characters of text (null: none) into view.text, zero-fills the rest and puts
// the terminating NUL at text[59] in every case.
void CopyCapsuleText(C_TEXTDATA& view, const char* text);

C_ALLDATA ReadAllData(const _capsule& cap);
void WriteAllData(_capsule& cap, const C_ALLDATA& view);

C_GAMESTART ReadGameStart(const _capsule& cap);
void WriteGameStart(_capsule& cap, const C_GAMESTART& view);

C_STATECHECK ReadStateCheck(const _capsule& cap);
void WriteStateCheck(_capsule& cap, const C_STATECHECK& view);
