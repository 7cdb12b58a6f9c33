// The turn's event log: what the rules report to the player at this machine. Each entry keeps
// its formatted text and the talking-head film chosen for it; the log is saved with the game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Event codes; saved games store the value.
enum EVENT_LIST : int32_t {
  E_NO_EVENT = 0,
  E_UNIT_NOT_PAID = 1,
  E_UNIT_NOT_FED = 2,
  E_UNIT_DISBAND = 3,
  E_UNIT_VETERAN = 4,
  E_UNIT_ELITE = 5,
  E_UNIT_SUPPRESSING = 6,
  E_UNIT_SPYING = 7,
  E_CAUGHT_SPYING = 8,
  E_CAUGHT_SPY_MACHINE = 9,
  E_CAUGHT_SPY = 10,
  E_UNIT_STOLE_TECH = 11,
  E_UNIT_SAWTECH = 12,
  E_SUBVERTER_CAUGHT = 13,
  E_CAUGHT_SUBVERSION = 14,
  E_UNIT_SUBVERTING = 15,
  E_ENEMY_SUBVERTING = 16,
  E_UNIT_SHAMAN = 17,
  E_ENEMY_POISONING = 18,
  E_UNIT_POISONING = 19,
  E_UNIT_ROBBING = 20,
  E_ENEMY_ROBBED = 21,
  E_UNIT_SABOTAGE = 22,
  E_ENEMY_SABOTAGE = 23,
  E_MISSILE_SABOTAGE = 24,
  E_MISSILE_BOMBARDED = 25,
  E_UNIT_COLONIZED = 26,
  E_UNIT_RECOLONIZE = 27,
  E_UNIT_REPAIRED = 28,
  E_UNIT_TRANSFERED = 29,
  E_UNIT_CANT_TRANSFER = 30,
  E_UNIT_GIVEN_TO_ME = 31,
  E_PLANE_CRASH = 32,
  E_UNIT_OVERSTACK = 33,
  E_WE_FIGHT = 34,
  E_ARMIES_BOUNCE = 35,
  E_WON_INVASION = 36,
  E_DEFENDED_TER = 37,
  E_LOST_TER = 38,
  E_LOST_INVASION = 39,
  E_LOST_INV2INV = 40,
  E_TOOK_HOME_TER = 41,
  E_LOST_HOME_TER = 42,
  E_DEF_MISSILE = 43,
  E_INV_MISSILE = 44,
  E_DEF_MINE = 45,
  E_INV_MINE = 46,
  E_MIND_CTRL_WON = 47,
  E_MIND_CTRL_LOST = 48,
  E_WON_NEUTRAL = 49,
  E_NEED_FOOD = 50,
  E_NEED_ENERGY = 51,
  E_MAX_POP = 52,
  E_MAX_POP_HOUSING = 53,
  E_NEW_TECH = 54,
  E_TECH_STARTED = 55,
  E_ALLIANCE_TECH = 56,
  E_TQ_EMPTY = 57,
  E_BACKSTAB = 58,
  E_SHIPMENT = 59,
  E_BLOCKADE = 60,
  E_MASTERPIECE = 61,
  E_BUILD_DONE = 62,
  E_BUILD_REDONE = 63,
  E_BUILD_START = 64,
  E_OPP_BLD_CITY = 65,
  E_FRD_BLD_CITY = 66,
  E_WE_BLD_CITY = 67,
  E_UNIT_BUILT = 68,
  E_EMPTY_LAND_QUEUE = 69,
  E_EMPTY_SEA_QUEUE = 70,
  E_EMPTY_AIR_QUEUE = 71,
  E_EMPTY_MISSILE_QUEUE = 72,
  E_EMPTY_SPECIAL_QUEUE = 73,
  E_CANT_QUEUE = 74,
  E_UPGRADE_DONE = 75,
  E_NATIVE_SHRINE = 76,
  E_FRIEND_SHRINE = 77,
  E_ENEMY_SHRINE = 78,
  E_TREASURE = 79,
  E_WE_KILL_SHRINE = 80,
  E_OTHER_KILL_SHRINE = 81,
  E_ARTIFACT = 82,
  E_BLD_BROKE = 83,
  E_RIOT = 84,
  E_DEFECT = 85,
  E_ENEMY_DEFECT = 86,
  E_ENEMY_TECH = 87,
  E_COL_UNHAPPY = 88,
  E_ALMOST_RIOT = 89,
  E_UNIT_QUITS = 90,
  E_NEW_TURN = 91,
  E_SKIRINEEN_PLOT = 92,
  E_PLAGUE = 93,
  E_PLAGUE_DONE = 94,
  E_PLAGUE_SPREAD = 95,
  E_PLAGUE_MORE = 96,
  E_CROP_PLAGUE = 97,
  E_QUAKE = 98,
  E_RND_FLOOD = 99,
  E_NO_SATELLITE = 100,
  E_ROUGH_SEAS = 101,
  E_NO_AIR = 102,
  E_BONUS_GONE = 103,
  E_SAW_HURRICANE = 104,
  E_HURRICANE_STRUCK = 105,
  E_SAW_SEA_BEAST = 106,
  E_SEA_BEAST_ATTACKED = 107,
  E_HAPPY_COL = 108,
  E_NEW_BONUS = 109,
  E_NATIVE_JOIN = 110,
  E_GOOD_GROWTH = 111,
  E_LOYAL_TROOPS = 112,
  E_GOOD_FOOD = 113,
  E_MAKE_PACT = 114,
  E_BREAK_PACT = 115,
  E_FLOOD = 116,
  E_CAUSED_FLOOD = 117,
  E_SINK_SHIP_FOE = 118,
  E_SINK_SHIP_FRIEND = 119,
  E_SUNK_OWN_SHIP = 120,
  E_SHIP_SUNK = 121,
  E_OPP_CRUSHED = 122,
  E_OPP_QUIT = 123,
  E_WE_LOSE_MILITARY = 124,
  E_WE_LOSE_CITIES = 125,
  E_WE_WON = 126,
  E_TIE = 127,
  E_ALLIANCE_WON = 128,
  E_SHRINE_LOSS = 129,
  E_WE_LOSE_SHRINES = 130,
  E_WE_WON_SHRINES = 131,
  E_OPP_ACHIEVE_SHRINES = 132,
  E_WE_ACHIEVE_SHRINES = 133,
  E_HUMAN_TIME_LIMIT = 135,
  E_RELU_TIME_LIMIT = 136,
  E_TARTH_TIME_LIMIT = 137,
  E_CHCHT_ELIMINATED_MAUG = 138,
  E_HUMAN_OBTAIN_RESOURCE = 139,
  E_RELU_OBTAIN_RESOURCE = 140,
  E_FAILED_ESTABLISH_PACT = 141,
  E_TARTH_CHANGE_CONDITIONS = 142,
  E_ANY = 143,
  E_SHRINE_VICTORY_IMMINENT = 144,
  E_OTHER_VICTORY_IMMINENT = 145,
  E_LATE_ARRIVING_RACE = 146,
  E_UNDEFENDED_LOSS = 147,
  E_DISARM_MINE_SUCCESS = 148,
  E_DISARM_MINE_FAILURE = 149,
  E_OPPONENT_DISARMED_MINES = 150,
};

inline constexpr int EVENT_LOG_SIZE = 50;
inline constexpr int EVENT_BUFFER_SIZE = 3072;  // bytes of text, each entry's text with its NUL

#pragma pack(push, 2)

// One entry of the log. text and head are 32-bit references, 0 for none: text is the offset of
// the entry's text in the log's text store plus 1; head names the film chosen for the entry.
struct EVENT_LOG {
  int32_t type;       // EVENT_LIST
  uint32_t text;
  uint32_t head;
  int32_t exData[2];  // the two extra values of LogEventEx (0 through LogEvent)
};

#pragma pack(pop)

static_assert(std::is_standard_layout_v<EVENT_LOG> && std::is_trivially_copyable_v<EVENT_LOG>);
static_assert(alignof(EVENT_LOG) <= 2);
static_assert(sizeof(EVENT_LOG) == 20);
static_assert(offsetof(EVENT_LOG, type) == 0);
static_assert(offsetof(EVENT_LOG, text) == 4);
static_assert(offsetof(EVENT_LOG, head) == 8);
static_assert(offsetof(EVENT_LOG, exData) == 12);

extern EVENT_LOG eventLog[EVENT_LOG_SIZE];
extern int32_t numEvents;  // entries 0 to numEvents - 1 are in use

// Logs an event for a seat. For the local human seat the entry's text is formatted with a to d
// (numbers, texts or record pointers, as the event's text expects); on the master a computer
// seat's event goes to its event hook instead. The new entry's index, or -1 when nothing was
// logged.
int LogEvent(int player, EVENT_LIST event, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0,
             intptr_t d = 0);
// The same, with two more values kept in the entry's exData (a territory, a seat, a technology).
void LogEventEx(int player, EVENT_LIST event, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                int culprit, int other);
// Empties the log: no entries, an empty and zeroed text store.
void DoClearEventLog();
// Appends an entry of code event with an already formatted text: its first len characters, or
// fewer when text ends earlier (the saved-game reader uses it). The new entry's index, or -1 when
// there is no room: 50 entries, or a text that would not leave one byte of the store free. (Until
// the entries can be weighed against each other, nothing is evicted to make room.)
int SaveEventText(const char* text, int event, int len);
// The text of entry index, NUL-terminated; "" for an entry out of range, not in use or without a
// text.
const char* GetEventText(int index);
// Bytes of the text store in use, NULs included.
int EventTextBytesUsed();
// At the start of the turn phase: an end-of-game entry enters the local player into the
// high-score table; the event log or the research tree may open.
void TurnStartEventLog();
// At the end of a game: the campaign scenario's defeat or victory screen.
void EndGame();
