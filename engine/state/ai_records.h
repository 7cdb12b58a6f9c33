// Computer-player records kept inside the seats and territories and in the tables saved with
// the game. Their meanings belong to the computer players; their layouts are file formats.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/state/game_limits.h"
#include "engine/state/references.h"

// TOTAL_MINISTERS sizes the minister array in ENEMY_AI, so an entry added before it enlarges that
// record by 90 bytes and trips its size check.
enum MINISTERS : int8_t {
  DEFENSE_MIN = 0,
  WAR_MIN = 1,
  GOVERNMENT_MIN = 2,
  ECONOMIC_MIN = 3,
  TECH_MIN = 4,
  LABOR_MIN = 5,
  TOTAL_MINISTERS = 6,
};

// Declared ahead because MinisterPassHandler takes a pointer to it before the struct is defined.
struct MINISTER;

// Signatures of the handlers an ENEMY_AI block names. Each signature has one fixed table of
// functions, built with the computer players; the block stores rows of those tables. The rows
// are never trusted from a file or a state transfer: after every load they are filled again from
// the seat's controller (its computer-player row).
using AiPlayerHandler = void (*)(int player);  // InitAI, President
using AiChatHandler = void (*)(int ai, int from, int category, int index);
using AiCustomHandler = void (*)(int ai, int from, char* text);
using AiEventHandler = void (*)(int player, int event, int a, int b, int c, int d, int culprit,
                                int other);
using MinisterPassHandler = void (*)(int player, MINISTER* minister);

using AiPlayerHandlerIndex = HandlerIndex<AiPlayerHandler>;
using AiChatHandlerIndex = HandlerIndex<AiChatHandler>;
using AiCustomHandlerIndex = HandlerIndex<AiCustomHandler>;
using AiEventHandlerIndex = HandlerIndex<AiEventHandler>;
using MinisterPassHandlerIndex = HandlerIndex<MinisterPassHandler>;

#pragma pack(push, 2)

// Packed to 2 bytes, the fields follow one another without gaps: 2 bytes of id and priority, 16 of
// handler rows, 48 for the two 12-entry arrays, 8 for four shorts and 16 for vars make 90.
// Reordering or widening a field changes the layout and must fail the checks below.
struct MINISTER {
  int8_t id;        // MINISTERS
  int8_t priority;  // default priority of the jobs it spawns, 0..50
  // The four pass handlers share one signature and so one function table. Each takes 4 bytes as a
  // table row, which keeps the record the same size whatever the pointer width.
  MinisterPassHandlerIndex ai1;
  MinisterPassHandlerIndex ai2;
  MinisterPassHandlerIndex ai3;
  MinisterPassHandlerIndex ai4;
  int16_t myStuff[12];
  int16_t myNeeds[12];
  int16_t availablePower;
  int16_t upkeepPower;
  int16_t myLabor;
  int16_t nextBuilding;
  int16_t vars[8];
};

// The size is 4 bytes for name, 20 for five handler rows and 6 * 90 for the ministers, 564 in all.
// The handler fields hold rows from different tables, so a row is meaningful only with its own
// field's signature.
struct ENEMY_AI {
  int32_t name;  // row of the persona in the computer-player table (was its name text)
  AiPlayerHandlerIndex InitAI;
  AiPlayerHandlerIndex President;
  AiChatHandlerIndex GetChat;
  AiCustomHandlerIndex GetCustom;
  AiEventHandlerIndex GetEvent;
  // Record m starts at byte 24 + 90 * m; index 4, for instance, starts at 384.
  MINISTER minister[TOTAL_MINISTERS];
};

// Analysis block of a territory, rebuilt every analysis; not saved.
struct AI_TERRITORY {
  // The byte is signed, so a stored 255 reads back as -1. Compare with -1, or convert to uint8_t
  // before comparing with 255.
  int8_t rNum;  // region 0..31, 255 = none
  // Makes the gap explicit, so that nBuildings starts at the even offset 2.
  uint8_t pad1;
  int16_t nBuildings[NUM_BUILDING_CLASSES];
  int16_t fUnitsPresent[NUM_UNIT_CLASSES];
  // Falls at offset 86, which is not a multiple of 4. Default packing would push it to 88 and
  // shift everything after it; the 2-byte packing prevents that.
  int32_t fDefenseStr;
  int32_t fGroundStr;
  int32_t fTotalStr;
  int32_t fMaxGroundStr;
  int32_t fMaxTotalStr;
  int32_t fConstructGroundStr;
  int32_t fConstructTotalStr;
  // The e fields follow the order of the f fields but have no counterpart to the two fConstruct
  // values, so one block cannot be copied over the other as a whole.
  int16_t eUnitsPresent[NUM_UNIT_CLASSES];
  int32_t eDefenseStr;
  int32_t eGroundStr;
  int32_t eTotalStr;
  int32_t eMaxGroundStr;
  int32_t eMaxTotalStr;
  int16_t fValue;
  int16_t eValue;
  int32_t strategicFlags;
  int16_t distToMe;
  int16_t distToEnemy;
};

// Sizes three parallel arrays in TASK_FORCE. One more member adds 2 + 4 + 4 = 10 bytes to each
// record and changes the size of the saved table.
inline constexpr int TASK_FORCE_MEMBERS = 16;

// A fixed slot in a table of NUM_SEATS * TASK_FORCES_PER_SEAT records. Test goal before using the
// rest, since 0 marks the slot as free.
struct TASK_FORCE {
  int32_t goal;    // TF_GOAL; 0 = slot free
  int32_t reason;  // WHY_GOAL
  int16_t enemy;
  int16_t owner;
  int16_t rNum;
  int16_t priority;
  TerRef dst;
  int32_t data[4];
  // Entry i here, in army and in transit belongs to the same member, so adding, removing or moving
  // a member must treat all three arrays alike. The identifier is what a load relies on; the
  // reference beside it is derived.
  int16_t armyID[TASK_FORCE_MEMBERS];  // members' global identifiers
  ArmyRef army[TASK_FORCE_MEMBERS];    // rebuilt from armyID after loading
  int32_t transit[TASK_FORCE_MEMBERS];
};

// A computer player's feeling towards a seat (both its present and its stable feelings) lies in
// FEELING_MIN..FEELING_MAX.
inline constexpr int32_t FEELING_MIN = -50;
inline constexpr int32_t FEELING_MAX = 50;

// A computer-player job, or the head node of a seat's job list.
struct tagJob {
  // The head node has this same type, and the first job's prevJob refers to it. A job can
  // therefore be unlinked through its previous node without a special case for the first in the
  // list.
  int32_t jobType;   // JOB_TYPE
  int32_t minister;  // MINISTERS
  int32_t priority;
  int32_t blocked;
  int32_t done;
  JobRef nextJob;
  JobRef prevJob;    // previous job, or the head node
  // Ten 4-byte values from offset 28 bring the record to 68 bytes.
  int32_t data[10];
};

// One record per continent in a table of MAX_CONTINENTS. Several arrays are sized by NUM_SEATS, so
// a change in the number of seats changes this layout as well.
struct AI_CONTINENT {
  int16_t cNum;
  int16_t cType;  // 1 land, 0 sea
  int16_t terrainTypes;
  int16_t nTer;
  int32_t adjacentContinents;
  int32_t adjacentLandContinents;
  int16_t eTer;
  int16_t fTer;
  int16_t neuTer;
  int16_t score;
  int32_t presence[NUM_SEATS];                              // PRESENCE per seat
  // A two-dimensional table laid flat, with 21 building classes per owner. Owner 2 with class 5 is
  // entry 2 * 21 + 5 = 47, at byte 52 + 47 * 2 = 146. The factor must equal NUM_BUILDING_CLASSES.
  int16_t nBuildings[NUM_SEATS * NUM_BUILDING_CLASSES];     // owner * 21 + building class
  int32_t groundStr[NUM_SEATS];
  int32_t totalStr[NUM_SEATS];
  int32_t fConstructGroundStr;
  int32_t fConstructTotalStr;
  int32_t eGroundStr;
  int32_t eTotalStr;
};

#pragma pack(pop)

// Trivially copyable means the record can be moved as raw bytes; standard layout makes the
// offsetof checks below well defined.
static_assert(std::is_standard_layout_v<MINISTER> && std::is_trivially_copyable_v<MINISTER>);
// Fails if the 2-byte packing is lost. Without it the 4-byte fields would raise the alignment and
// bring in padding.
static_assert(alignof(MINISTER) <= 2);
static_assert(sizeof(MINISTER) == 90);
static_assert(offsetof(MINISTER, id) == 0);
static_assert(offsetof(MINISTER, priority) == 1);
static_assert(offsetof(MINISTER, ai1) == 2);
static_assert(offsetof(MINISTER, ai2) == 6);
static_assert(offsetof(MINISTER, ai3) == 10);
static_assert(offsetof(MINISTER, ai4) == 14);
static_assert(offsetof(MINISTER, myStuff) == 18);
static_assert(offsetof(MINISTER, myNeeds) == 42);
static_assert(offsetof(MINISTER, availablePower) == 66);
static_assert(offsetof(MINISTER, upkeepPower) == 68);
static_assert(offsetof(MINISTER, myLabor) == 70);
static_assert(offsetof(MINISTER, nextBuilding) == 72);
static_assert(offsetof(MINISTER, vars) == 74);

static_assert(std::is_standard_layout_v<ENEMY_AI> && std::is_trivially_copyable_v<ENEMY_AI>);
static_assert(alignof(ENEMY_AI) <= 2);
// Also catches a change inside MINISTER, whose size counts six times here.
static_assert(sizeof(ENEMY_AI) == 564);
static_assert(offsetof(ENEMY_AI, name) == 0);
static_assert(offsetof(ENEMY_AI, InitAI) == 4);
static_assert(offsetof(ENEMY_AI, President) == 8);
static_assert(offsetof(ENEMY_AI, GetChat) == 12);
static_assert(offsetof(ENEMY_AI, GetCustom) == 16);
static_assert(offsetof(ENEMY_AI, GetEvent) == 20);
static_assert(offsetof(ENEMY_AI, minister) == 24);

static_assert(std::is_standard_layout_v<AI_TERRITORY> &&
              std::is_trivially_copyable_v<AI_TERRITORY>);
static_assert(alignof(AI_TERRITORY) <= 2);
static_assert(sizeof(AI_TERRITORY) == 188);
static_assert(offsetof(AI_TERRITORY, rNum) == 0);
static_assert(offsetof(AI_TERRITORY, pad1) == 1);
static_assert(offsetof(AI_TERRITORY, nBuildings) == 2);
static_assert(offsetof(AI_TERRITORY, fUnitsPresent) == 44);
// 44 + 21 unit classes * 2 bytes = 86, so a change to NUM_UNIT_CLASSES shows up here first.
static_assert(offsetof(AI_TERRITORY, fDefenseStr) == 86);
static_assert(offsetof(AI_TERRITORY, fGroundStr) == 90);
static_assert(offsetof(AI_TERRITORY, fTotalStr) == 94);
static_assert(offsetof(AI_TERRITORY, fMaxGroundStr) == 98);
static_assert(offsetof(AI_TERRITORY, fMaxTotalStr) == 102);
static_assert(offsetof(AI_TERRITORY, fConstructGroundStr) == 106);
static_assert(offsetof(AI_TERRITORY, fConstructTotalStr) == 110);
static_assert(offsetof(AI_TERRITORY, eUnitsPresent) == 114);
static_assert(offsetof(AI_TERRITORY, eDefenseStr) == 156);
static_assert(offsetof(AI_TERRITORY, eGroundStr) == 160);
static_assert(offsetof(AI_TERRITORY, eTotalStr) == 164);
static_assert(offsetof(AI_TERRITORY, eMaxGroundStr) == 168);
static_assert(offsetof(AI_TERRITORY, eMaxTotalStr) == 172);
static_assert(offsetof(AI_TERRITORY, fValue) == 176);
static_assert(offsetof(AI_TERRITORY, eValue) == 178);
static_assert(offsetof(AI_TERRITORY, strategicFlags) == 180);
static_assert(offsetof(AI_TERRITORY, distToMe) == 184);
static_assert(offsetof(AI_TERRITORY, distToEnemy) == 186);

static_assert(std::is_standard_layout_v<TASK_FORCE> && std::is_trivially_copyable_v<TASK_FORCE>);
static_assert(alignof(TASK_FORCE) <= 2);
static_assert(sizeof(TASK_FORCE) == 196);
// 196 bytes * 7 seats * 50 task forces = 68600. This guards the limits as well as the struct,
// since a changed limit alters the table even when the record stays the same.
static_assert(sizeof(TASK_FORCE) * NUM_SEATS * TASK_FORCES_PER_SEAT == 68600);
static_assert(offsetof(TASK_FORCE, goal) == 0);
static_assert(offsetof(TASK_FORCE, reason) == 4);
static_assert(offsetof(TASK_FORCE, enemy) == 8);
static_assert(offsetof(TASK_FORCE, owner) == 10);
static_assert(offsetof(TASK_FORCE, rNum) == 12);
static_assert(offsetof(TASK_FORCE, priority) == 14);
static_assert(offsetof(TASK_FORCE, dst) == 16);
static_assert(offsetof(TASK_FORCE, data) == 20);
static_assert(offsetof(TASK_FORCE, armyID) == 36);
// 36 + 16 identifiers * 2 bytes = 68; the 4-byte references then end at 132, where transit starts.
static_assert(offsetof(TASK_FORCE, army) == 68);
static_assert(offsetof(TASK_FORCE, transit) == 132);

static_assert(std::is_standard_layout_v<tagJob> && std::is_trivially_copyable_v<tagJob>);
static_assert(alignof(tagJob) <= 2);
static_assert(sizeof(tagJob) == 68);
static_assert(offsetof(tagJob, jobType) == 0);
static_assert(offsetof(tagJob, minister) == 4);
static_assert(offsetof(tagJob, priority) == 8);
static_assert(offsetof(tagJob, blocked) == 12);
static_assert(offsetof(tagJob, done) == 16);
static_assert(offsetof(tagJob, nextJob) == 20);
static_assert(offsetof(tagJob, prevJob) == 24);
static_assert(offsetof(tagJob, data) == 28);

static_assert(std::is_standard_layout_v<AI_CONTINENT> &&
              std::is_trivially_copyable_v<AI_CONTINENT>);
static_assert(alignof(AI_CONTINENT) <= 2);
static_assert(sizeof(AI_CONTINENT) == 418);
// 418 bytes * 32 continents = 13376, so MAX_CONTINENTS is fixed by this check too.
static_assert(sizeof(AI_CONTINENT) * MAX_CONTINENTS == 13376);
static_assert(offsetof(AI_CONTINENT, cNum) == 0);
static_assert(offsetof(AI_CONTINENT, cType) == 2);
static_assert(offsetof(AI_CONTINENT, terrainTypes) == 4);
static_assert(offsetof(AI_CONTINENT, nTer) == 6);
static_assert(offsetof(AI_CONTINENT, adjacentContinents) == 8);
static_assert(offsetof(AI_CONTINENT, adjacentLandContinents) == 12);
static_assert(offsetof(AI_CONTINENT, eTer) == 16);
static_assert(offsetof(AI_CONTINENT, fTer) == 18);
static_assert(offsetof(AI_CONTINENT, neuTer) == 20);
static_assert(offsetof(AI_CONTINENT, score) == 22);
static_assert(offsetof(AI_CONTINENT, presence) == 24);
static_assert(offsetof(AI_CONTINENT, nBuildings) == 52);
// 52 + 7 seats * 21 classes * 2 bytes = 346, the end of the flattened building counts.
static_assert(offsetof(AI_CONTINENT, groundStr) == 346);
static_assert(offsetof(AI_CONTINENT, totalStr) == 374);
static_assert(offsetof(AI_CONTINENT, fConstructGroundStr) == 402);
static_assert(offsetof(AI_CONTINENT, fConstructTotalStr) == 406);
static_assert(offsetof(AI_CONTINENT, eGroundStr) == 410);
// The last 4-byte field ends at 418, the full record size, so there is no padding at the end.
static_assert(offsetof(AI_CONTINENT, eTotalStr) == 414);
